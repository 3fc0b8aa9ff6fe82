// The capture configuration reader against hand-written records.
#include "cap_json_fixture.h"
#include "rdma_test_support.h"

#include "cap_config.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

using namespace rdma_test;

// Copies the first 448 bytes of cfg into a Record so that a parsed config can be compared byte for
// byte with expected_record().
Record as_bytes(const cap_cfg &cfg)
{
	Record r{};
	std::memcpy(r.data(), &cfg, r.size());
	return r;
}

// One row of the table. position goes into cfg.cap_position before parsing (1 tx, 2 rx, anything
// else neither), edit changes full_keys() before the file is written, and out is the exact stdout
// the reader must print.
struct Case {
	const char *name;
	uint8_t position;
	void (*edit)(JsonKeys &keys);
	std::optional<Record> expected; // nullopt: the reader refuses
	const char *out;
};

// Takes r by value and returns the changed copy, so several little-endian overrides can be nested
// inside one initializer.
Record with(Record r, size_t off, uint32_t v)
{
	put32(r, off, v);
	return r;
}

TEST(CapConfig, ReadsRecordOrRefuses)
{
	const Case cases[] = {
		{"tx, every key", 1, [](JsonKeys &) {}, expected_record(1), ""},
		{"rx ignores the tx keys", 2,
		 [](JsonKeys &k) {
			 // Position 2 still gives the full rx record without these keys, so the rx path never
			 // reads node0_choose or the tx timing key.
			 k.erase("node0_choose");
			 k.erase("rdmatx_time_wrl2d_node1");
		 },
		 expected_record(2), ""},
		{"other blocks read no timing keys", 0,
		 [](JsonKeys &k) {
			 // Position 0 parses with all six choose and timing keys removed, and
			 // expected_record(0) leaves their offsets at zero.
			 for (const char *key : {"node0_choose", "node1_choose", "rdmatx_time_wrl2d_node0",
						 "rdmatx_time_wrl2d_node1", "rdmarx_time_wrl2d_node0",
						 "rdmarx_time_wrl2d_node1"})
				 k.erase(key);
		 },
		 expected_record(0), ""},
		{"keys in any case", 1,
		 [](JsonKeys &k) {
			 // Every key is upper-cased, and node0_select becomes mixed case. Matching must
			 // therefore ignore case entirely, not just accept upper case.
			 JsonKeys upper;
			 for (auto &[key, value] : k) {
				 std::string u = key;
				 std::transform(u.begin(), u.end(), u.begin(), ::toupper);
				 upper[u == "NODE0_SELECT" ? "Node0_Select" : u] = value;
			 }
			 k = upper;
		 },
		 expected_record(1), ""},
		{"hex forms keep the low 32 bits", 1,
		 [](JsonKeys &k) {
			 // "ff" lands at 180 + 8*3 = 204, and "0xFF" at 176 + 8*4 = 208. "100000000" overflows
			 // 32 bits and leaves 0 at offset 16.
			 k["compare_data3_node1"] = "\"ff\"";
			 k["compare_data4_node0"] = "\"0xFF\"";
			 k["channel_select_node0"] = "\"100000000\"";
		 },
		 with(with(with(expected_record(1), 180 + 24, 0xff), 176 + 32, 0xff), 16, 0), ""},
		{"unknown keys are ignored", 1, [](JsonKeys &k) { k["comment"] = "42"; }, expected_record(1), ""},
		{"common key missing", 1, [](JsonKeys &k) { k.erase("compare_data3_node1"); }, std::nullopt, ""},
		{"number instead of string", 1, [](JsonKeys &k) { k["compare_data3_node1"] = "3"; }, std::nullopt, ""},
		{"start key missing", 1, [](JsonKeys &k) { k.erase("cap_data_start_cap"); }, std::nullopt, ""},
		{"tx timing key missing", 1, [](JsonKeys &k) { k.erase("rdmatx_time_wrl2d_node1"); }, std::nullopt,
		 "cap_cfg->cap_position is tx but json cfg err!\n"},
		{"rx timing key missing", 2, [](JsonKeys &k) { k.erase("rdmarx_time_wrl2d_node0"); }, std::nullopt,
		 "cap_cfg->cap_position is rx but json cfg err!\n"},
	};
	ScratchDir dir;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		JsonKeys keys = full_keys();
		c.edit(keys);
		const std::string path = dir.write("cfg.json", to_json(keys));
		cap_cfg cfg{};
		// The reader branches on this field, and expected_record() puts the position at byte 0.
		cfg.cap_position = c.position;
		bool ok = false;
		const Outcome r = capture([&] {
			ok = parse_input_json(path.c_str(), &cfg);
			return 0;
		});
		EXPECT_EQ(ok, c.expected.has_value());
		// Refusals are silent on stdout except for a missing timing key, which prints the
		// position-specific message.
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
		if (c.expected) {
			EXPECT_EQ(as_bytes(cfg), *c.expected);
		}
	}
}

TEST(CapConfig, UnreadableFiles)
{
	ScratchDir dir;
	// Each file must make the reader return false. Only the empty file also writes to stderr.
	const std::string empty = dir.write("empty.json", "");
	const std::string broken = dir.write("broken.json", "{\"cap_data_start_cap\": \"1\",");
	const std::string missing = dir.path("missing.json");
	const struct {
		std::string path;
		std::string out;
		std::string err;
	} cases[] = {
		{empty, empty + " parse fail\n", "Error: fread failed\n"},
		{broken, broken + " parse fail\n", ""},
		{missing, "can not open json:" + missing + "\n", ""},
		{dir.path(""), "can not open json:" + dir.path("") + "\n", ""},
		{"/dev/null", "can not open json:/dev/null\n", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		cap_cfg cfg{};
		bool ok = true;
		const Outcome r = capture([&] {
			ok = parse_input_json(c.path.c_str(), &cfg);
			return 0;
		});
		EXPECT_FALSE(ok);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
	}
}

} // namespace
