// qyrdma's object readers against the provider stand-in: hardware contexts,
// the congestion-control counters and the address-space objects, decoded
// from fixture bytes and compared with golden texts.
#include "rdma_test_support.h"

#include "qyrdma.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

// The fixture bytes of the golden texts: byte i is (i * mul + add) & 0xff.
std::vector<uint8_t> pattern(size_t n, unsigned mul = 0x9d, unsigned add = 0x3b)
{
	std::vector<uint8_t> b(n);
	for (size_t i = 0; i < n; ++i)
		b[i] = static_cast<uint8_t>(i * mul + add);
	return b;
}

std::string golden(const std::string &name)
{
	return rdma_test::read_file(std::string(RDMA_GOLDEN_DIR) + "/" + name + ".txt");
}

// Args is taken by value, so its strings live through the captured call.
Outcome qyrdma(Argv args)
{
	return capture([&] { return qyrdma_main(args.argc(), args.argv()); });
}

// The size returned is not checked; the request starts zeroed.
jvqy_hmc_query_req last_hmc_request()
{
	jvqy_hmc_query_req req{};
	jrdma_test_last_request(JRDMA_OP_HMC_QUERY, &req, sizeof(req));
	return req;
}

class QyrdmaObjectsTest : public rdma_test::RdmaToolTest {};

// Each object name selects a context type, and the id word is read by its prefix. "0x20" is hex,
// and "010" is octal, giving 8. read_aeqc takes no id word and sends 0.
TEST_F(QyrdmaObjectsTest, ContextsDecodeFixtureToGolden)
{
	const struct {
		const char *object;
		const char *id;
		uint32_t type;
		uint32_t expected_id;
	} cases[] = {
		{"tx_read_qpc", "7", 2, 7},    {"rx_read_qpc", "0x20", 1, 0x20}, {"read_cqc", "3", 3, 3},
		{"read_ceqc", "010", 4, 8},    {"read_aeqc", nullptr, 5, 0},     {"rx_read_srqc", "9", 6, 9},
		{"read_mrte", "0xabcd", 7, 0xabcd},
	};
	const std::vector<uint8_t> ctx = pattern(JVQY_HMC_CONTEXT_BYTES);
	jrdma_test_set_hmc_context(ctx.data(), ctx.size());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.object);
		std::vector<std::string> words{"qyrdma", c.object, "qydev0"};
		if (c.id != nullptr)
			words.push_back(c.id);
		const Outcome r = qyrdma(Argv(words));
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, golden(c.object));
		const jvqy_hmc_query_req req = last_hmc_request();
		EXPECT_EQ(req.type, c.type);
		EXPECT_EQ(req.id, c.expected_id);
	}
}

// Fields across two words take their high bits from the next word; a field
// of width 64 is the raw word.
TEST_F(QyrdmaObjectsTest, TwoWordAndWholeWordFields)
{
	// The bytes are little-endian words. Bit 63 of word 0 and bit 0 of word 1 give LSN 0b11 = 3.
	// The six top bits of word 20 and the four low bits of word 21 give ten set bits, 0x3ff. Word
	// 9 is the 64-bit SQ_Address as laid in memory.
	uint8_t ctx[JVQY_HMC_CONTEXT_BYTES] = {};
	ctx[7] = 0x80; // word 0 bit 63
	ctx[8] = 0x01; // word 1 = 1
	const uint8_t sq_address[8] = {0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0xf1};
	std::memcpy(ctx + 9 * 8, sq_address, sizeof(sq_address));
	ctx[20 * 8 + 7] = 0xfc; // word 20 bits 58-63
	ctx[21 * 8] = 0x0f;     // word 21 bits 0-3
	jrdma_test_set_hmc_context(ctx, sizeof(ctx));
	const Outcome r = qyrdma({"qyrdma", "tx_read_qpc", "qydev0", "1"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("\nLSN:0x3\n"), std::string::npos);
	EXPECT_NE(r.out.find("\nSQ_Address:0xf123456789abcdef\n"), std::string::npos);
	EXPECT_NE(r.out.find("\nVHCA_ID:0x3ff\n"), std::string::npos);
	EXPECT_NE(r.out.find("\n8k_index:0x0\n"), std::string::npos);
}

// Ids wider than 32 bits keep their low 32 bits, so 0x100000010 becomes 16, and "-1" becomes
// 0xffffffff. "0" and "qp" are refused after the device is opened, but before any context query.
TEST_F(QyrdmaObjectsTest, ContextIdWords)
{
	const struct {
		const char *word;
		uint32_t id;
	} same[] = {{"0x10", 16}, {"16", 16}, {"0x100000010", 16}, {"-1", 0xffffffff}};
	for (const auto &c : same) {
		SCOPED_TRACE(c.word);
		const Outcome r = qyrdma({"qyrdma", "rx_read_qpc", "qydev0", c.word});
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(last_hmc_request().id, c.id);
	}
	for (const char *word : {"0", "qp"}) {
		SCOPED_TRACE(word);
		SetUp();
		const Outcome r = qyrdma({"qyrdma", "tx_read_qpc", "qydev0", word});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "ERROR - qp_id error\nERROR - qyrdma exit! Error code: -1\n");
		EXPECT_EQ(ibv_fake_open_calls(), 1u);
		EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_HMC_QUERY), 0u);
	}
}

// The usage line names the program word as given, including "./qyrdma". A wrong word count stops
// before the device list is requested.
TEST_F(QyrdmaObjectsTest, ContextWrongWordCountOpensNothing)
{
	const struct {
		std::vector<std::string> words;
		const char *out;
	} cases[] = {
		{{"./qyrdma", "tx_read_qpc", "qydev0"}, "Usage: ./qyrdma tx_read_qpc <devname> [qpn]\n"},
		{{"qyrdma", "read_cqc", "qydev0", "1", "2"}, "Usage: qyrdma read_cqc <devname> [cqn]\n"},
		{{"qyrdma", "read_aeqc", "qydev0", "1"}, "Usage: qyrdma read_aeqc <devname>\n"},
	};
	for (const auto &c : cases) {
		const Outcome r = qyrdma(Argv(c.words));
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "ERROR - qyrdma exit! Error code: -1\n");
	}
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// A failing query prints nothing on stdout. Code 95 is reported through its system message.
TEST_F(QyrdmaObjectsTest, ContextProviderFailurePrintsNoPartialContext)
{
	jrdma_test_set_result(JRDMA_OP_HMC_QUERY, 95);
	const Outcome r = qyrdma({"qyrdma", "read_mrte", "qydev0", "5"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ERROR - Operation not supported\n");
}

// ---- congestion-control counters ----

TEST_F(QyrdmaObjectsTest, CcCountersDecodeFixtureToGolden)
{
	// The fixture bytes fill the whole counters struct. The extra word "ignored" does not change
	// the output.
	const std::vector<uint8_t> bytes = pattern(sizeof(jvqy_cc_basic_info));
	jvqy_cc_basic_info info;
	std::memcpy(&info, bytes.data(), sizeof(info));
	jrdma_test_set_cc_basic_info(&info);
	const Outcome r = qyrdma({"qyrdma", "cc_basic_info", "qydev0", "ignored"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, golden("cc_basic_info"));
}

TEST_F(QyrdmaObjectsTest, CcFailures)
{
	Outcome r = qyrdma({"qyrdma", "cc_basic_info"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "ERROR -Check your cmd, Is qyrdma cc_basic_info <rdma_devname> used?\n"
			 "ERROR - qyrdma exit! Error code: -1\n");
	// The provider's own code is not passed up: 95 becomes 2.
	jrdma_test_set_result(JRDMA_OP_CC_BASIC_INFO, 95);
	r = qyrdma({"qyrdma", "cc_basic_info", "qydev0"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ret=95, jvqy_get_cc_basic_info failed!\nERROR - qyrdma exit! Error code: 2\n");
}

// ---- address-space objects ----

jvqy_object_data_resp answer_fields(uint32_t object_size = 0, uint16_t data_offset = 0)
{
	jvqy_object_data_resp f{};
	f.object_size = object_size;
	f.data_offset = data_offset;
	f.vhca_idx = 3;
	f.src_id = 5;
	return f;
}

std::vector<uint8_t> free_kinds()
{
	std::vector<uint8_t> kinds(16);
	kinds.resize(jrdma_test_free_kinds(kinds.data(), kinds.size()));
	return kinds;
}

// Type names are matched regardless of case ("Cq", "srq"). The cq case's extra word is ignored.
// Each read ends with exactly one free of kind JVQY_FREE_OBJECT_DATA.
TEST_F(QyrdmaObjectsTest, ObjectsDecodeFixtureToGolden)
{
	const struct {
		std::vector<std::string> words;
		std::vector<uint8_t> data;
		uint32_t object_size;
		const char *golden;
	} cases[] = {
		// 100 bytes: one whole line and one partial one (36 bytes left).
		{{"qyrdma", "addr_space_queue_info", "qydev0", "sq", "0x21", "0"}, pattern(100, 0x45, 0x07), 0,
		 "obj_sq_100"},
		// 66 bytes: the 2 bytes left are less than a word.
		{{"qyrdma", "addr_space_table_info", "qydev0", "AH", "4"}, pattern(66, 0x45, 0x07), 0, "obj_ah_66"},
		{{"qyrdma", "addr_space_queue_info", "qydev0", "Cq", "0x21", "0", "1", "extra"},
		 pattern(128, 0x6b, 0x11), 0, "obj_cq_128"},
		{{"qyrdma", "addr_space_queue_info", "qydev0", "RQ", "0x21", "0", "2"}, pattern(128, 0x29, 0x63), 64,
		 "obj_rq_128"},
		{{"qyrdma", "addr_space_queue_info", "qydev0", "srq", "0x21", "0", "2"}, pattern(128, 0x29, 0x63), 64,
		 "obj_srq_128"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.golden);
		SetUp();
		const jvqy_object_data_resp fields = answer_fields(c.object_size);
		jrdma_test_set_object_data(c.data.data(), c.data.size(), &fields);
		const Outcome r = qyrdma(Argv(c.words));
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, golden(c.golden));
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_OBJECT_DATA});
	}
}

// The request record's 16 bytes are little-endian words: the queue id at 0 (0x1234 gives 34 12),
// the type's code at 4, the entry index at 8, and the object number at 12, which defaults to 1.
// The table form has no queue id, so its first word is 0.
TEST_F(QyrdmaObjectsTest, ObjectRequestRecord)
{
	const uint8_t data[64] = {};
	const jvqy_object_data_resp fields = answer_fields();
	jrdma_test_set_object_data(data, sizeof(data), &fields);
	ASSERT_EQ(qyrdma({"qyrdma", "addr_space_queue_info", "qydev0", "tx_window", "0x1234", "7"}).status, 0);
	uint8_t req[sizeof(jvqy_object_data_req)] = {};
	ASSERT_EQ(jrdma_test_last_request(JRDMA_OP_OBJECT_DATA, req, sizeof(req)), sizeof(req));
	const uint8_t expected[16] = {0x34, 0x12, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0};
	EXPECT_EQ(std::memcmp(req, expected, sizeof(expected)), 0);

	ASSERT_EQ(qyrdma({"qyrdma", "addr_space_table_info", "qydev0", "aeq"}).status, 0);
	jrdma_test_last_request(JRDMA_OP_OBJECT_DATA, req, sizeof(req));
	const uint8_t table_expected[16] = {0, 0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
	EXPECT_EQ(std::memcmp(req, table_expected, sizeof(table_expected)), 0);
}

TEST_F(QyrdmaObjectsTest, SrqIndexAndShadow)
{
	const uint8_t data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
	// Data offset 5 is rounded down to 4. The SRQ index takes bytes 4 and 5 (0x55, 0x66), giving
	// 0x6655. The shadow area reads bytes 0 and 1, giving 0x2211.
	jvqy_object_data_resp fields = answer_fields(0, 5); // rounded down to byte 4
	jrdma_test_set_object_data(data, sizeof(data), &fields);
	Outcome r = qyrdma({"qyrdma", "addr_space_queue_info", "qydev0", "SRQP", "1", "0"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("Read data length: 0x8\nSRQ Index: 0x6655\n"), std::string::npos);

	r = qyrdma({"qyrdma", "addr_space_queue_info", "qydev0", "SRQ_DOORBELL_SHADOW", "1"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("Read data length: 0x8\n    SRQ SHADOW AREA: 0x2211\n"), std::string::npos);
}

// Answers that point past the data are refused instead of read.
TEST_F(QyrdmaObjectsTest, AnswersPastTheDataFail)
{
	const uint8_t data[8] = {};
	const struct {
		const char *object;
		jvqy_object_data_resp fields;
		const char *err;
	} cases[] = {
		{"SRQP", answer_fields(0, 8), "Error: data offset 0x8 passes the data length 0x8.\n"},
		{"RQ", answer_fields(0), "Error: object_size cannot be 0.\n"},
		{"SRQ", answer_fields(0), "Error: object_size cannot be 0.\n"},
		{"RQ", answer_fields(4), "Error: element 0 passes the data length 0x8.\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.object);
		SetUp();
		jrdma_test_set_object_data(data, sizeof(data), &c.fields);
		const Outcome r = qyrdma({"qyrdma", "addr_space_queue_info", "qydev0", c.object, "1", "0"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string(c.err) + "ERROR - qyrdma exit! Error code: 5\n");
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_OBJECT_DATA});
	}
}

TEST_F(QyrdmaObjectsTest, ProviderErrorTexts)
{
	const char *const texts[] = {
		"object id not support!",
		"requested dma memory exceeds 2M!",
		"DMA read request src_address is not 32-bit aligned!",
		"cache id verification failed!!",
		"entry idx verification failed!",
		"pble adressing only support object number 1!",
		"two level pble addressing is not supported!",
		"virtual addressing is not supported!",
		"entry idx and object number over limit!",
		"queue id verification failed!",
	};
	// Codes 100 through 109 print texts[code − 100] on stdout, and the same code becomes main's
	// exit code.
	for (int code = 100; code <= 109; ++code) {
		SCOPED_TRACE(code);
		SetUp();
		jrdma_test_set_result(JRDMA_OP_OBJECT_DATA, code);
		const Outcome r = qyrdma({"qyrdma", "addr_space_table_info", "qydev0", "IRD", "1"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "jvqy_get_object_data failed, error code " + std::to_string(code) +
					 ", msg: " + texts[code - 100] + "!\n");
		EXPECT_EQ(r.err, "ret=" + std::to_string(code) + ", jvqy_get_object_data failed!\n" +
					 "ERROR - qyrdma exit! Error code: " + std::to_string(code) + "\n");
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_OBJECT_DATA});
	}
}

// Code 95: the queue reader reports it, the table reader leaves it to main;
// a buffer that cannot be mapped gives 7 or 6. The buffer is freed on every
// path that reached the provider.
TEST_F(QyrdmaObjectsTest, FailuresStillFreeTheBuffer)
{
	const struct {
		const char *name;
		std::vector<std::string> words;
		int code;
		const char *err;
	} cases[] = {
		{"queue 95", {"qyrdma", "addr_space_queue_info", "qydev0", "CEQ", "2"}, 95,
		 "ret=95, jvqy_get_object_data failed!\nERROR - Operation not supported\n"},
		{"table 95", {"qyrdma", "addr_space_table_info", "qydev0", "PBLE_MR", "2"}, 95,
		 "ERROR - Operation not supported\n"},
		{"queue unmappable", {"qyrdma", "addr_space_queue_info", "qydev0", "CEQ", "2"}, 0,
		 "Failed to mmap for get object data\nERROR - qyrdma exit! Error code: 7\n"},
		{"table unmappable", {"qyrdma", "addr_space_table_info", "qydev0", "PBLE_QUEUE", "2"}, 0,
		 "Failed to mmap for get object data\nERROR - qyrdma exit! Error code: 6\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		SetUp();
		// Code 0 lets the request succeed. Data of length 0 then fails the mapping, and the exit
		// code is 7 for the queue reader and 6 for the table reader.
		jrdma_test_set_result(JRDMA_OP_OBJECT_DATA, c.code);
		const jvqy_object_data_resp fields = answer_fields();
		jrdma_test_set_object_data(nullptr, 0, &fields); // data length 0 cannot be mapped
		const Outcome r = qyrdma(Argv(c.words));
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_OBJECT_DATA});
	}
	// A buffer the provider cannot take back fails an otherwise good read.
	SetUp();
	const uint8_t data[4] = {};
	const jvqy_object_data_resp fields = answer_fields();
	jrdma_test_set_object_data(data, sizeof(data), &fields);
	jrdma_test_set_result(JRDMA_OP_CAP_FREE, 14);
	const Outcome r = qyrdma({"qyrdma", "addr_space_queue_info", "qydev0", "CEQ", "2"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "ret=14, jvqy_cap_free failed!\nERROR - Invalid pointer\n");
}

// The usage names the program word as given after "Usage:".
std::string queue_usage(const std::string &prog)
{
	return "Usage:" + prog +
	       " addr_space_queue_info\n"
	       "  <rdma_dev>            Required: Rdma device name.\n"
	       "  <object_type>         Required: Read entry/memory space type, corresponding to object id.\n"
	       "                        Objects:[TX_WINDOW|SQ|RQ|RQ_DOORBELL_SHADOW|SRQP|SRQ|SRQ_DOORBELL_SHADOW|CQ|"
	       "CQ_DOORBELL_SHADOW|CEQ].\n"
	       "  <queue_id>            Required: Waiting to read queue numbers, such as QPN and CQN.0 is invalid "
	       "queue id.\n"
	       "  <object_entry_idx>    Optional: Read the index of the entry.\n"
	       "  <object_num>          Optional: Read the number of entries. Default is 1. Max is 255.\n"
	       "Example: qyrdma addr_space_queue_info  <rdma_dev> <object_type> <queue_id> <object_entry_idx> "
	       "<object_num>\n"
	       "All the object_type are the VHCA device level.\n";
}

// Each command-line error exits 1 before any device list is requested. The RQ case prints a short
// usage that says "qyrdma" whatever argv[0] is. Queue id 0 prints the full usage along with its
// error. 256 is past the maximum object number of 255.
TEST_F(QyrdmaObjectsTest, ObjectCommandLineErrorsOpenNothing)
{
	const std::string exit_line = "ERROR - qyrdma exit! Error code: -1\n";
	const struct {
		const char *name;
		std::vector<std::string> words;
		std::string out;
		std::string err;
	} cases[] = {
		{"too few words", {"q", "addr_space_queue_info", "qydev0", "CQ"}, queue_usage("q"), exit_line},
		{"table too few words",
		 {"q", "addr_space_table_info", "qydev0"},
		 "Usage:q addr_space_table_info\n"
		 "  <rdma_dev>            Required: Rdma device name.\n"
		 "  <object_type>         Required: Read entry/memory space type, corresponding to object id.\n"
		 "                        Objects:[PBLE_MR|PBLE_QUEUE|AH|IRD|AEQ].\n"
		 "  <object_entry_idx>    Optional: Read the index of the entry.\n"
		 "  <object_num>          Optional: Read the number of entries. Default is 1. Max is 255.\n"
		 "Example: qyrdma addr_space_table_info  <rdma_dev> <object_type> <object_entry_idx> <object_num>\n"
		 "All the object_type are the VHCA device level.\n",
		 exit_line},
		{"unknown type", {"q", "addr_space_table_info", "qydev0", "CQ"}, "",
		 "Error: Invalid object_type, should be one of [PBLE_MR|PBLE_QUEUE|AH|IRD|AEQ]!\n" + exit_line},
		{"negative index", {"q", "addr_space_queue_info", "qydev0", "SQ", "1", "-3"}, "",
		 "Error: -3 cannot be negative. Input was: -3\n" + exit_line},
		{"object number 256", {"q", "addr_space_queue_info", "qydev0", "SQ", "1", "0", "256"}, "",
		 "Error: 256 is invaild. Out of range.\n" + exit_line},
		{"RQ needs an index",
		 {"q", "addr_space_queue_info", "qydev0", "RQ", "1"},
		 "Usage:qyrdma addr_space_queue_info  <rdma_dev> <object_type> <queue_id> <object_entry_idx> "
		 "<object_num> (object num is optional, default 1)\n",
		 exit_line},
		{"queue id 0", {"q", "addr_space_queue_info", "qydev0", "CQ", "0"}, queue_usage("q"),
		 "Error: Invalid queue_id!\n" + exit_line},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const Outcome r = qyrdma(Argv(c.words));
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
	}
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

} // namespace
