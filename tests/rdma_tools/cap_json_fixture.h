// Capture configuration files for the tests and the 448-byte records they
// must give, written out by byte offset.
#ifndef TESTS_RDMA_CAP_JSON_FIXTURE_H
#define TESTS_RDMA_CAP_JSON_FIXTURE_H

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace rdma_test {

// Key -> JSON value text, in file order.
using JsonKeys = std::map<std::string, std::string>;

inline std::string hex_string(uint32_t v)
{
	char buf[16];
	std::snprintf(buf, sizeof(buf), "\"%x\"", v);
	return buf;
}

// All 77 keys, each with its own value.
inline JsonKeys full_keys()
{
	JsonKeys k{
		{"channel_select_node0", "\"0x11\""},
		{"channel_select_node1", "\"0x12\""},
		{"channel_open_node0", "\"1\""},
		{"channel_open_node1", "\"2\""},
		{"node0_choose", "\"0x21\""},
		{"node1_choose", "\"0x22\""},
		{"node0_select", "\"0x31\""},
		{"node1_select", "\"0x32\""},
		{"rdmatx_time_wrl2d_node0", "\"0x41\""},
		{"rdmatx_time_wrl2d_node1", "\"0x42\""},
		{"rdmarx_time_wrl2d_node0", "\"0x51\""},
		{"rdmarx_time_wrl2d_node1", "\"0x52\""},
		{"cap_data_start_cap", "\"1\""},
	};
	for (int i = 0; i < 16; ++i) {
		for (int n = 0; n < 2; ++n) {
			k["compare_bit_en" + std::to_string(i) + "_node" + std::to_string(n)] =
				hex_string(0x1000u + 0x10u * i + n);
			k["compare_data" + std::to_string(i) + "_node" + std::to_string(n)] =
				hex_string(0xd0000000u + 0x10u * i + n);
		}
	}
	return k;
}

inline std::string to_json(const JsonKeys &keys)
{
	std::string text = "{\n";
	for (auto it = keys.begin(); it != keys.end(); ++it)
		text += "  \"" + it->first + "\": " + it->second + (std::next(it) == keys.end() ? "\n" : ",\n");
	return text + "}\n";
}

using Record = std::array<uint8_t, 448>;

inline void put32(Record &r, size_t off, uint32_t v)
{
	r[off] = static_cast<uint8_t>(v);
	r[off + 1] = static_cast<uint8_t>(v >> 8);
	r[off + 2] = static_cast<uint8_t>(v >> 16);
	r[off + 3] = static_cast<uint8_t>(v >> 24);
}

// The record full_keys() gives for a position (1 tx, 2 rx, else neither);
// cap_size is left to the caller.
inline Record expected_record(uint8_t position, uint32_t start_cap = 1)
{
	Record r{};
	r[0] = position;
	put32(r, 16, 0x11);
	put32(r, 20, 0x12);
	put32(r, 24, 1);
	put32(r, 28, 2);
	put32(r, 40, 0x31);
	put32(r, 44, 0x32);
	for (uint32_t i = 0; i < 16; ++i) {
		put32(r, 48 + 8 * i, 0x1000u + 0x10u * i);
		put32(r, 52 + 8 * i, 0x1000u + 0x10u * i + 1);
		put32(r, 176 + 8 * i, 0xd0000000u + 0x10u * i);
		put32(r, 180 + 8 * i, 0xd0000000u + 0x10u * i + 1);
	}
	if (position == 1) {
		put32(r, 32, 0x21);
		put32(r, 36, 0x22);
		put32(r, 304, 0x41);
		put32(r, 308, 0x42);
	} else if (position == 2) {
		put32(r, 304, 0x51);
		put32(r, 308, 0x52);
	}
	put32(r, 440, start_cap);
	return r;
}

} // namespace rdma_test

#endif
