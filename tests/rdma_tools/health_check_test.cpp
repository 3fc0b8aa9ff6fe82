// The register health check against the provider stand-in: the command's
// steps and results, the two lookups, and the rules of the three blocks on
// register values written field by field. Built as a build given the real
// register map runs the check: every rule of the file in the tree.
#include "rdma_test_support.h"

#include "health_check.h"
#include "qyrdma.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

// block_of() cuts the output at these exact strings, so each must match the printed title
// character for character.
const char kRxTitle[] = "*******************************************RX HEALTH CHECK*************************"
			"***************************************";
const char kTxTitle[] = "*********************************************TX HEALTH*****************************"
			"***************************************";
const char kCqpTitle[] = "********************************************CQP HEALTH*****************************"
			 "***************************************";
const char kSmmuTitle[] = "********************************************SMMU CHECK*****************************"
			  "***************************************";

// One section header: name framed by before and after dashes. The counts are part of the expected
// text.
struct section {
	const char *name;
	int before;
	int after;
};

// Listed in print order. quiet_block() walks them in this order, and the provider-failure test
// uses the sixth RX header.
const section kRxSections[] = {{"np_statictics", 55, 54},  {"rdmarx_pkt_proc", 37, 71}, {"rdmarx_qpc_cache", 37, 69},
			       {"srqc_cache", 37, 75},     {"tx_qpc_cache", 37, 73},    {"cqc_cache", 37, 77}};
const section kTxSections[] = {{"tx_doorbell_mgr", 37, 71},     {"rdmatx_wqe_parse_top", 37, 65},
			       {"rdmatx_ack_sys_top", 38, 67},  {"rdmatx_txwindow_top", 38, 65},
			       {"rdmatx_qpc_top", 38, 70},      {"rdmatx_aeq_top", 38, 69},
			       {"dcqcn/rtt_token_top", 38, 65}};
const section kCqpSections[] = {{"axi_interface", 37, 72},         {"read_wqe_proc", 37, 72},
				{"read_configuration_proc", 37, 62}, {"write_configuration_proc", 37, 61},
				{"cqe_gen_proc", 37, 73},         {"common_configuration", 37, 65}};

std::string header(const section &s)
{
	return std::string(s.before, '-') + s.name + std::string(s.after, '-') + "\n";
}

// Register values built field by field, then handed to the stand-in.
class Registers {
public:
	// Sets bits hi..lo at addr and leaves the other bits of the stored word alone. For hi=11, lo=4
	// the mask is ((1<<8)-1)<<4 = 0xff0, so v=0x80 is stored as 0x800. Bits of v wider than the
	// field are dropped by the mask. The full-width case gets its own mask because a 32-bit shift
	// of 1u is undefined. Repeated calls on one address accumulate in the same entry.
	Registers &field(uint64_t addr, unsigned hi, unsigned lo, uint32_t v)
	{
		const uint32_t mask = hi - lo == 31 ? 0xffffffffu : ((1u << (hi - lo + 1)) - 1) << lo;
		uint32_t &r = regs_[addr];
		r = (r & ~mask) | ((v << lo) & mask);
		return *this;
	}
	// Writes each stored register to the test provider. Addresses never passed to field() are not
	// written.
	void apply() const
	{
		for (const auto &[addr, v] : regs_)
			jrdma_test_set_register(addr, v);
	}

private:
	// One word per address, built up by field().
	std::map<uint64_t, uint32_t> regs_;
};

// The 25 keys the TX rules look up in the extra list, all holding 0.
std::vector<health_ext_entry> all_extra_keys(uint64_t without = 0)
{
	// With the default of 0 nothing is skipped, since 0 is not among these keys. Every entry's
	// value is 0.
	const uint64_t keys[] = {0x620660b240, 0x620660b248, 0x620660b250, 0x620660b258, 0x620660b26c,
				 0x62065f0b58, 0x62065f0ae0, 0x62065f07b8, 0x62065f0824, 0x62065f0880,
				 0x62065f08dc, 0x62065f0938, 0x62065f0994, 0x62065f0a68, 0x62065f0f0c,
				 0x62065f0f10, 0x62065f0f14, 0x62065f0f18, 0x62065f0f1c, 0x62065f0f24,
				 0x62065f0f28, 0x62065f10f8, 0x62065f10fc, 0xc40cbe1e18, 0xc40cc164d8};
	std::vector<health_ext_entry> list;
	for (uint64_t k : keys)
		if (k != without)
			list.push_back(health_ext_entry{k, 0, 0});
	return list;
}

// Every register at the value of a quiet engine: the non-zero expectations,
// the FIFO-empty flags, the ready patterns and the offsets the sum rules
// expect.
Registers healthy()
{
	Registers r;
	// RX
	r.field(0x620547768c, 9, 0, 0x3fe).field(0x6205400cb0, 8, 0, 0x81).field(0x6205460060, 12, 0, 0x1ffd);
	r.field(0x62054201d0, 11, 0, 0x7ff).field(0x620542094c, 7, 0, 0xfe).field(0x6205440ca8, 11, 4, 0x80);
	r.field(0x62054408ec, 11, 0, 0x7ff).field(0x62054408ec, 28, 24, 1).field(0x62054408f0, 26, 24, 1);
	r.field(0x6205460f70, 30, 16, 0x7fd).field(0x6205460f4c, 11, 0, 0x800).field(0x6205460e8c, 31, 24, 3);
	r.field(0x62054608d8, 25, 12, 0x3fd);
	// These groups of addresses get single flag bits set to 1 in the positions the quiet rules
	// expect.
	for (uint64_t a : {0x62054776a4, 0x6205477600, 0x6205477604, 0x6205477658, 0x620547766c, 0x6205477680,
			   0x62054776b8})
		r.field(a, 18, 18, 1);
	for (uint64_t a : {0x6205477610, 0x6205477614, 0x6205477618, 0x620547761c, 0x6205477620})
		r.field(a, 8, 8, 1);
	for (uint64_t a : {0x620547761c, 0x6205477618, 0x6205477614})
		r.field(a, 24, 24, 1);
	for (uint64_t a : {0x6205401078, 0x6205401088, 0x6205401098, 0x6205400ca8, 0x6205400c98})
		r.field(a, 23, 23, 1).field(a, 21, 21, 1).field(a, 17, 17, 1);
	r.field(0x6205400ca8, 19, 19, 1);
	// 0xffff + 1 is 0 in 16 bits.
	r.field(0x6205400c08, 15, 0, 0xffff);
	// TX
	r.field(0x62065f1220, 31, 0, 0x1111).field(0x62065f0fe4, 15, 0, 0x80).field(0x62065f0fdc, 10, 0, 0x1e0);
	r.field(0x62065f1028, 31, 0, 0x100).field(0x62065f122c, 21, 0, 0xc0000);
	r.field(0x62065e802c, 31, 0, 0x11111111).field(0x62065e8030, 31, 0, 0x1111111).field(0x62065e8034, 31, 0, 0x1111);
	r.field(0x6206623168, 0, 0, 1).field(0x620662316c, 0, 0, 1);
	r.field(0x62065f0314, 31, 16, 0xf8).field(0x62065e8128, 31, 16, 0x80).field(0x620660b33c, 11, 0, 0x800);
	// CQP
	r.field(0x6204400918, 11, 0, 0xfc0).field(0x6204400f7c, 5, 0, 0xc).field(0x6204400c0c, 7, 0, 0xff);
	r.field(0x6204400fb4, 21, 16, 0xc).field(0x6204401418, 29, 28, 3);
	return r;
}

// Passes the list's pointer and length to the provider as its extra entries.
void set_extra(const std::vector<health_ext_entry> &list)
{
	jrdma_test_set_health_ext(list.data(), list.size());
}

// Runs the tool's main with "compare_reg qydev0 <mode>". capture() returns the status and the text
// written to stdout and stderr.
Outcome compare_reg(const char *mode = "unwork")
{
	Argv args{"qyrdma", "compare_reg", "qydev0", mode};
	return capture([&] { return qyrdma_main(args.argc(), args.argv()); });
}

// The text from one title up to the next title (or the end).
std::string block_of(const std::string &out, const char *title)
{
	// Returns an empty string when the title is absent, so a missing block compares unequal to any
	// quiet text.
	const size_t start = out.find(title);
	if (start == std::string::npos)
		return "";
	size_t end = std::string::npos;
	for (const char *t : {kRxTitle, kTxTitle, kCqpTitle, kSmmuTitle}) {
		// Searching from start + 1 skips the title found at start. The nearest later title of any
		// kind ends the block, or the output's end if there is none.
		const size_t p = out.find(t, start + 1);
		if (p != std::string::npos && p > start)
			end = std::min(end, p);
	}
	return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The text a block prints when no rule fires: the title, then each section header followed by an
// empty line. When rx_values is given, it replaces the first section's empty line.
std::string quiet_block(const char *title, const section *sections, size_t n, const std::string &rx_values = "")
{
	std::string text = std::string(title) + "\n";
	for (size_t i = 0; i < n; ++i) {
		text += header(sections[i]);
		if (i == 0 && !rx_values.empty())
			text += rx_values; // the RX value section ends without an empty line
		else
			text += "\n";
	}
	return text;
}

class HealthCheckTest : public rdma_test::RdmaToolTest {};

TEST_F(HealthCheckTest, QuietEngineReportsNothing)
{
	// The value lines print each count in hex and decimal: 0x1234 appears as 0d4660 and 10 as
	// 0d10.
	healthy().field(0x62065f08b0, 31, 0, 0x1234).field(0x62065f0854, 31, 0, 0x1234).field(0x6205400088, 31, 0, 10).apply();
	set_extra(all_extra_keys());
	// The mode word does not change the output: "anything" prints the same as "work" and "unwork".
	for (const char *mode : {"unwork", "work", "anything"}) {
		SCOPED_TRACE(mode);
		const Outcome r = compare_reg(mode);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		const std::string expected =
			quiet_block(kRxTitle, kRxSections, std::size(kRxSections),
				    "reg1:rdma_tx_pkt_cnt:[0x62065f08b0][31:0]: val = 0x00001234[0d4660].\n"
				    "reg2:rdma_rx_pkt_cnt:[0x6205400088][31:0]: val = 0x0000000a[0d10].\n") +
			quiet_block(kTxTitle, kTxSections, std::size(kTxSections)) +
			quiet_block(kCqpTitle, kCqpSections, std::size(kCqpSections)) + kSmmuTitle + "\n";
		EXPECT_EQ(r.out, expected);
	}
	// Three runs make twelve requests, four per run.
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_HEALTH_CHECK), 12u);
}

// Keeps only report lines: those containing "compare err" or starting with "reg" or "err,".
// Section headers and titles start with '*' or '-', so they are dropped.
std::vector<std::string> compare_lines(const std::string &block)
{
	std::vector<std::string> lines;
	for (const std::string &l : rdma_test::split_lines(block))
		if (l.find("compare err") != std::string::npos || l.find("reg") == 0 || l.find("err,") == 0)
			lines.push_back(l);
	return lines;
}

TEST_F(HealthCheckTest, AllZeroRxReportsTheNonZeroAndFlagRules)
{
	// No registers are written, so every rule sees zeros.
	const Outcome r = compare_reg();
	ASSERT_EQ(r.status, 0);
	const std::string rx = block_of(r.out, kRxTitle);
	// No "can not find" line means every RX rule found its address in the returned list.
	EXPECT_EQ(rx.find("can not find"), std::string::npos);
	std::vector<std::string> lines = compare_lines(rx);
	// The two value lines, 15 non-zero expectations, 31 flags that expect 1
	// and the three lines of the index rule (0 is not 0 + 1).
	ASSERT_EQ(lines.size(), 2u + 15u + 31u + 3u);
	// Even at zero, the first value line prints before any rule report.
	EXPECT_EQ(lines[0], "reg1:rdma_tx_pkt_cnt:[0x62065f08b0][31:0]: val = 0x00000000[0d0].");
	const std::vector<std::string> expected_some = {
		"pld_cache_index_sfifo_status:[0x6205477654][15:0]: val = 0x00000000.",
		"reg1 != reg2 + 1, compare err!",
		"mul_copy_index_sfifo_status:[0x620547768c][9:0]:Expectation val=0x000003fe, Actual "
		"val=0x00000000.compare err",
		"mul_cache_two_prio_uni_fifo_empty:[0x62054776a4][18:18]:Expectation val=0x00000001, Actual "
		"val=0x00000000.compare err",
		"cEQ_INTERRUPT_CTRL_REG0:[0x62054608d8][25:12]:Expectation val=0x000003fd, Actual val=0x00000000.compare "
		"err",
		"cQ_CEQE_CTRL_REG0:[0x6205460f70][30:16]:Expectation val=0x000007fd, Actual val=0x00000000.compare err",
	};
	for (const std::string &l : expected_some)
		EXPECT_NE(rx.find(l), std::string::npos) << l;

	const std::string cqp = block_of(r.out, kCqpTitle);
	EXPECT_EQ(cqp.find("can not find"), std::string::npos);
	const std::vector<std::string> cqp_lines = compare_lines(cqp);
	// With all zeros only the five CQP rules that expect non-zero ready or state patterns report,
	// in this order.
	const std::vector<std::string> cqp_expected = {
		"rd_con_ready_status:[0x6204400918][11:0]:Expectation val=0x00000fc0, Actual val=0x00000000.compare err",
		"we_con_mrte_arbiter_out_fifo_state:[0x6204400f7c][5:0]:Expectation val=0x0000000c, Actual "
		"val=0x00000000.compare err",
		"we_con_top_ready_state:[0x6204400c0c][7:0]:Expectation val=0x000000ff, Actual val=0x00000000.compare "
		"err",
		"we_con_mrte_req_arbiter_fifo_state:[0x6204400fb4][21:16]:Expectation val=0x0000000c, Actual "
		"val=0x00000000.compare err",
		"cqe_gen_errorcode:[0x6204401418][29:28]:Expectation val=0x00000003, Actual val=0x00000000.compare err",
	};
	EXPECT_EQ(cqp_lines, cqp_expected);
}

TEST_F(HealthCheckTest, RxSumsWrapAndChainRule)
{
	Registers r = healthy();
	// 0x80 + 0x80 + 4 + 1 = 0x105, 0x05 in 8 bits.
	r.field(0x62054004f4, 7, 0, 0x80).field(0x62054004f8, 7, 0, 0x80);
	r.field(0x6205401060, 23, 16, 4).field(0x6205401060, 15, 8, 1).field(0x6205400068, 23, 16, 5);
	// Only cnp_ring_rd_last_cnt becomes 1 while the other four fields stay 0, so the all-equal
	// rule reports with all five values.
	r.field(0x6205420268, 23, 20, 1); // one of the five ring counters differs
	r.apply();
	set_extra(all_extra_keys());
	std::string rx = block_of(compare_reg().out, kRxTitle);
	EXPECT_EQ(rx.find("icrc_proc_eop_cnt"), std::string::npos);
	EXPECT_NE(rx.find("reg1:cnp_ring_rd_last_cnt:[0x6205420268][23:20]: val = 0x00000001.\n"
			  "reg2:db_ring_rd_last_cnt:[0x6205420268][19:16]: val = 0x00000000.\n"
			  "reg3:cq_ring_rd_last_cnt:[0x6205420268][15:12]: val = 0x00000000.\n"
			  "reg4:tx_ring_rd_last_cnt:[0x6205420268][11:8]: val = 0x00000000.\n"
			  "reg5:rx_ring_rd_last_cnt:[0x6205420268][7:4]: val = 0x00000000.\n"
			  "reg1 = reg2 = reg3 = reg4 = reg5 not hold , compare err\n"),
		  std::string::npos);

	// r still holds the earlier fields, so only the sum target changes. 6 is not 0x05, so the sum
	// rule reports with its five operands.
	r.field(0x6205400068, 23, 16, 6).apply();
	rx = block_of(compare_reg().out, kRxTitle);
	EXPECT_NE(rx.find("reg1:icrc_proc_eop_cnt:[0x6205400068][23:16]: val = 0x00000006.\n"
			  "reg2:mul_copy_check_unicast_vld_cnt:[0x6205401060][23:16]: val = 0x00000004.\n"
			  "reg3:mul_copy_check_multicast_vld_cnt:[0x6205401060][15:8]: val = 0x00000001.\n"
			  "reg4:rtt_t4_cnt:[0x62054004f4][7:0]: val = 0x00000080.\n"
			  "reg5:cnp_cnt:[0x62054004f8][7:0]: val = 0x00000080.\n"
			  "reg1 != reg2 + reg3 +reg4 + reg5, compare err\n"),
		  std::string::npos);
}

// A failing pair in the block form leaves its value texts without a line
// end, so the next report continues the line.
TEST_F(HealthCheckTest, RxBlockPairRunsOntoTheNextLine)
{
	// 0x6205440914[15:8] becomes 2 while 0x620544091c[7:0] stays 0. The expected text shows the
	// pair's values followed directly by the next rule's title on the same line.
	healthy().field(0x6205440914, 15, 8, 2).field(0x6205440940, 23, 16, 1).apply();
	set_extra(all_extra_keys());
	const std::string rx = block_of(compare_reg().out, kRxTitle);
	EXPECT_NE(rx.find("rd_srqc_axi_resp_cycle_cnt(SMMU)(a1) compare err, reg1!=reg2\n"
			  "reg1:[0x6205440914][15:8]: val = 0x00000002.reg2:[0x620544091c][7:0]: val = 0x00000000."
			  "wr_srqc_axi_req_cnt(SMMU)(a1) compare err, reg1!=reg2\n"),
		  std::string::npos);
}

TEST_F(HealthCheckTest, TxIndexRuleBranches)
{
	// reg1 is 0x620660b340[31:17] and reg2 is [16:0]. With reg1 at 0x7fff, reg2 must be 0x8000 to
	// pass. reg1 = reg2 = 5 also passes, while 5 against 6 reports through the other message.
	const struct {
		uint32_t reg1;
		uint32_t reg2;
		const char *report;
	} cases[] = {
		{0x7fff, 0x8000, nullptr},
		{5, 5, nullptr},
		{0x7fff, 0x7fff,
		 "reg1:32k_index_cnt:[0x620660b340][31:0]:Actual val=0x00007fff.compare err\n"
		 "reg2:32k_index_cnt:[0x620660b340][16:0]:Expectation val=0x8000, Actual val=0x00007fff.compare err\n"},
		{5, 6,
		 "reg1:32k_index_cnt:[0x620660b340][31:0]:Actual val=0x00000005, reg2:[0x620660b340][16:0]:Actual "
		 "val=0x00000006. compare err\n(reg2 + 0x8000) != (reg1 + 0x8000). compare err!\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.reg1);
		// Calls the fixture's SetUp again for each case before the new registers are written.
		SetUp();
		// The 15-bit field holds 0x7fff exactly, and the 17-bit field holds 0x8000.
		healthy().field(0x620660b340, 31, 17, c.reg1).field(0x620660b340, 16, 0, c.reg2).apply();
		set_extra(all_extra_keys());
		const std::string tx = block_of(compare_reg().out, kTxTitle);
		const std::string expected = quiet_block(kTxTitle, kTxSections, std::size(kTxSections));
		if (c.report == nullptr) {
			EXPECT_EQ(tx, expected);
		} else {
			// Only the prefix is compared: title, first TX header, then the report, which is
			// printed right after that header.
			const std::string head = std::string(kTxTitle) + "\n" + header(kTxSections[0]);
			EXPECT_EQ(tx.substr(0, head.size() + std::string(c.report).size()), head + c.report);
		}
	}
}

TEST_F(HealthCheckTest, TxSumsWrapAtTheirWidth)
{
	// [31:16] = 0 with [15:0] = 0xff08 holds: 0 - 0xf8 in 16 bits.
	healthy().field(0x62065f0314, 31, 16, 0).field(0x62065f0314, 15, 0, 0xff08).field(0x620660b33c, 11, 0, 0x300)
		.field(0x620660b33c, 22, 12, 0x500).apply();
	// 0x300 + 0x500 = 0x800, so the qpc index sum holds and the whole TX block equals the quiet
	// text.
	set_extra(all_extra_keys());
	EXPECT_EQ(block_of(compare_reg().out, kTxTitle), quiet_block(kTxTitle, kTxSections, std::size(kTxSections)));

	// 0xfff + 0x7ff is 0x7fe in 12 bits: the rule reports with its six
	// context lines.
	healthy().field(0x620660b33c, 11, 0, 0xfff).field(0x620660b33c, 22, 12, 0x7ff).field(0x620660b3a0, 31, 0, 9)
		.apply();
	// The db_cnt context line shows the 9 written to 0x620660b3a0, which confirms the context
	// values are read from the registers.
	const std::string tx = block_of(compare_reg().out, kTxTitle);
	EXPECT_NE(tx.find("compare err! (reg1 + reg2) != 0x800\n"
			  "qpc_index_cpu_cnt, [0x620660b33c][11:0]:Actual val=0x00000fff.\n"
			  "qpc_index_cpu_cnt, [0x620660b33c][22:12]:Actual val=0x000007ff.\n"
			  "schedule_cnt++_cnt                       0x620660b240[31: 0]         0x00000000\n"
			  "ack_cnt++_cnt                            0x620660b244[31: 0]         0x00000000\n"
			  "db_cnt++_cnt                             0x620660b3a0[31: 0]         0x00000009\n"
			  "rtt_cnt-- _cnt                           0x620660b39c[31: 0]         0x00000000\n"
			  "sq_exit_cnt -- _cnt                      0x620660b254[31: 0]         0x00000000\n"
			  "doorbell_cnt--_cnt                       0x620660b250[31: 0]         0x00000000\n"),
		  std::string::npos);
}

TEST_F(HealthCheckTest, TxMissingExtraKeys)
{
	healthy().apply();
	// A missing extra key reads as 0xffffffff, as HealthLookup shows, so the [7:0] field becomes
	// 0xff. Each of the two rules that look up 0x620660b240 prints the lookup error before its
	// report.
	set_extra(all_extra_keys(0x620660b240));
	std::string tx = block_of(compare_reg().out, kTxTitle);
	EXPECT_NE(tx.find("error: can not find reg value ex by addr:620660b240\n"
			  "tx_rd_wqe__rpble_axi_err_cnt:[0x620660b240][7:0]:Expectation val=0x00000000, Actual "
			  "val=0x000000ff.compare err\n"),
		  std::string::npos);
	EXPECT_NE(tx.find("error: can not find reg value ex by addr:620660b240\n"
			  "tx_rd_wqe__rpble_err_state:[0x620660b248][7:0]:Expectation val=0x000000ff, Actual "
			  "val=0x00000000.compare err\n"),
		  std::string::npos);

	// With 0xc40cc164d8 missing, the qpc_index_sub_err report shows 0xffffffff and is followed by
	// its context lines.
	set_extra(all_extra_keys(0xc40cc164d8));
	tx = block_of(compare_reg().out, kTxTitle);
	EXPECT_NE(tx.find("error: can not find reg value ex by addr:c40cc164d8\n"
			  "compare err! reg1 != 0.\n"
			  "reg1: qpc_index_sub_err, [0x620660b26c][31:0]:Actual val=0xffffffff.\n"
			  "schedule_cnt++_cnt "),
		  std::string::npos);
}

TEST_F(HealthCheckTest, CqpStateRuleAndSumWrap)
{
	// 0x88 at 0x6204400404[7:0] is the state the rule reports. The other three fields are the sum
	// operands described below.
	healthy()
		.field(0x6204400404, 7, 0, 0x88)
		.field(0x620440140c, 31, 0, 0x0001ffff)
		.field(0x6204400410, 15, 0, 0xffff)
		.field(0x6204401408, 15, 0, 0xffff)
		.apply();
	set_extra(all_extra_keys());
	const std::string cqp = block_of(compare_reg().out, kCqpTitle);
	// 0xffff + 1 is 0 in 16 bits, so only the state line reports.
	const std::vector<std::string> lines = compare_lines(cqp);
	EXPECT_EQ(lines, std::vector<std::string>{
				 "err,reg1 == 0x88. reg1:cqp_manage_fsm_status    0x6204400404[7:0]= 0x00000088"});
}

TEST_F(HealthCheckTest, ProviderFailureEndsTheSequence)
{
	// The first request succeeds and the second returns 61.
	jrdma_test_queue_result(JRDMA_OP_HEALTH_CHECK, 0);
	jrdma_test_queue_result(JRDMA_OP_HEALTH_CHECK, 61);
	const Outcome r = compare_reg();
	// The tool exits with status 1 and reports the provider's code. RX output reaches its last
	// section header, but the TX title never prints and no third request is made.
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "ERROR - qyrdma exit! Error code: 61\n");
	EXPECT_NE(r.out.find(kRxTitle), std::string::npos);
	EXPECT_NE(r.out.find(header(kRxSections[5])), std::string::npos);
	EXPECT_EQ(r.out.find(kTxTitle), std::string::npos);
	EXPECT_EQ(r.out.find(kSmmuTitle), std::string::npos);
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_HEALTH_CHECK), 2u);
}

TEST_F(HealthCheckTest, CountMismatchAfterTheRules)
{
	// Every register-list request now reports 300 values. RX expects 322, and the mismatch is the
	// last text of the RX block, printed after its rules. The run still exits 0 and reaches the
	// SMMU block.
	jrdma_test_set_health_values_read(JVQY_HEALTH_MODE_REGS, 300);
	const Outcome r = compare_reg();
	EXPECT_EQ(r.status, 0);
	const std::string mismatch = "Error: count mismatch, expected 322, got 300\n"
				     "Please check dmesg [check_health_err] for more information\n";
	const std::string rx = block_of(r.out, kRxTitle);
	ASSERT_GE(rx.size(), mismatch.size());
	EXPECT_EQ(rx.substr(rx.size() - mismatch.size()), mismatch);
	// The CQP call uses the same mode: its 173 values are short too.
	EXPECT_NE(r.out.find("Error: count mismatch, expected 173, got 300\n"), std::string::npos);
	EXPECT_NE(r.out.find(kSmmuTitle), std::string::npos);
}

TEST_F(HealthCheckTest, SmmuEventsAndCountsBeyondTheBuffers)
{
	const uint16_t ids[] = {5, 17};
	// Each event id gets its own line right after the SMMU title.
	jrdma_test_set_smmu_events(ids, 2);
	Outcome r = compare_reg();
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find(std::string(kSmmuTitle) + "\nSMMU event{5} err:\nSMMU event{17} err:\n"), std::string::npos);

	// A provider that claims more than the buffers hold: 50 entries and 128
	// ids are read, no more.
	std::vector<health_ext_entry> ext(50, health_ext_entry{1, 0, 0});
	set_extra(ext);
	// Claims 51 entries against a 50-entry buffer and 200 ids against 128. Only what the buffers
	// hold is read, and each overrun prints one error line.
	jrdma_test_set_health_ext_count(JVQY_HEALTH_MODE_REGS_EXT, 51);
	std::vector<uint16_t> many(128, 7);
	jrdma_test_set_smmu_events(many.data(), many.size());
	jrdma_test_set_health_ext_count(JVQY_HEALTH_MODE_SMMU, 200);
	r = compare_reg();
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("Error: extra count 51 above the 50 entries of the buffer, only 50 read\n"),
		  std::string::npos);
	EXPECT_NE(r.out.find("Error: SMMU event count 200 above the 128 ids of the buffer, only 128 read\n"),
		  std::string::npos);
	const std::string smmu = block_of(r.out, kSmmuTitle);
	// The title, one further line, and one line per id read: 128 ids, not the 200 claimed.
	EXPECT_EQ(rdma_test::split_lines(smmu).size(), 1u + 1u + 128u);
}

TEST_F(HealthCheckTest, CommandLineAndRequests)
{
	// Two words and four words after the program name both fail argument checking. The tool prints
	// usage and exits with code -1.
	for (const std::vector<std::string> &words :
	     {std::vector<std::string>{"./qyrdma", "compare_reg", "qydev0"},
	      std::vector<std::string>{"./qyrdma", "compare_reg", "qydev0", "unwork", "x"}}) {
		Argv args(words);
		const Outcome r = capture([&] { return qyrdma_main(args.argc(), args.argv()); });
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "Usage: ./qyrdma compare_reg <rdma_dev> <work/unwork>\n");
		EXPECT_EQ(r.err, "ERROR - qyrdma exit! Error code: -1\n");
	}
	// A bad command line fails before any device listing is requested.
	EXPECT_EQ(ibv_fake_list_calls(), 0u);

	ASSERT_EQ(compare_reg().status, 0);
	jvqy_health_check_req last{};
	// The final request of a run is the SMMU one. It carries no register list, only the extra
	// buffer.
	jrdma_test_last_request(JRDMA_OP_HEALTH_CHECK, &last, sizeof(last));
	EXPECT_EQ(last.mode, JVQY_HEALTH_MODE_SMMU);
	EXPECT_EQ(last.reg_num, 0u);
	EXPECT_EQ(last.reg_addrs, nullptr);
	EXPECT_NE(last.ext_buf, nullptr);
}

TEST(HealthLookup, FirstLastAndMissingAddresses)
{
	// values[i] = i + 100, so each returned value identifies its index: the last of 322 entries,
	// index 321, returns 421.
	std::vector<uint32_t> values(kRxHealthRegs.size());
	for (size_t i = 0; i < values.size(); ++i)
		values[i] = static_cast<uint32_t>(i + 100);
	// The count argument is 16 bits wide, and 322 fits.
	const auto n = static_cast<uint16_t>(kRxHealthRegs.size());
	ASSERT_EQ(n, 322u);
	EXPECT_EQ(kRxHealthRegs.front(), 0x6205400060u);
	EXPECT_EQ(kRxHealthRegs.back(), 0x63302005f0u);
	EXPECT_EQ(kTxHealthRegs.size(), 350u);
	EXPECT_EQ(kCqpHealthRegs.size(), 173u);
	const Outcome r = capture([&] {
		EXPECT_EQ(get_reg_value_by_addr(kRxHealthRegs.data(), values.data(), 0x6205400060, n), 100u);
		EXPECT_EQ(get_reg_value_by_addr(kRxHealthRegs.data(), values.data(), 0x63302005f0, n), 421u);
		EXPECT_EQ(get_reg_value_by_addr(kRxHealthRegs.data(), values.data(), 0x6205440ccc, n),
			  values[std::find(kRxHealthRegs.begin(), kRxHealthRegs.end(), 0x6205440cccu) -
				 kRxHealthRegs.begin()]);
		// An address not in the list returns 0xffffffff and prints an error. A count of 0 finds
		// nothing, even for the first address.
		EXPECT_EQ(get_reg_value_by_addr(kRxHealthRegs.data(), values.data(), 0x6205400064, n), 0xffffffffu);
		EXPECT_EQ(get_reg_value_by_addr(kRxHealthRegs.data(), values.data(), 0x6205400060, 0), 0xffffffffu);
		// Key 7 appears twice and the first match wins, giving 1. A count of 1 limits the search
		// to the first entry, so key 8 is not found.
		const health_ext_entry ext[] = {{7, 1, 0}, {8, 2, 0}, {7, 3, 0}};
		EXPECT_EQ(get_reg_value_by_addr_ex(ext, 7, 3), 1u);
		EXPECT_EQ(get_reg_value_by_addr_ex(ext, 8, 1), 0xffffffffu);
		return 0;
	});
	EXPECT_EQ(r.out, "error: can not find reg value by addr:6205400064\n"
			 "error: can not find reg value by addr:6205400060\n"
			 "error: can not find reg value ex by addr:8\n");
}

} // namespace
