// The register health check with the rules file in the tree, built two ways:
// as shipped, where its placeholder registers are never read and their rules
// are skipped with one note, and as a build given the real map, where every
// register is read and every rule runs. Compiled into one test program per
// build; the expectations of each build are rows of one table.
#include "rdma_test_support.h"

#include "health_check.h"
#include "qyrdma.h"

#include <jrdma/jrdma_test.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

const char kNote[] = "Note: 809 of 1068 rules skipped: their registers are placeholders; "
		     "rdma_tools/qyrdma/health_rules.inc must be given the real register map for them\n";

struct build_expectations {
	bool real_map;
	uint16_t rx_regs, tx_regs, cqp_regs;
	// "compare err" lines when every register and extra entry reads all ones.
	size_t all_ones_reports;
};

const build_expectations kBuilds[] = {
	{false, 116, 149, 66, 67},
	{true, 322, 350, 173, 876},
};

// The test program says which build it links (HEALTH_MAP_REAL); the library
// must agree.
#ifndef HEALTH_MAP_REAL
#define HEALTH_MAP_REAL 0
#endif

const build_expectations &this_build()
{
	return kBuilds[HEALTH_MAP_REAL ? 1 : 0];
}

Outcome compare_reg()
{
	Argv args{"qyrdma", "compare_reg", "qydev0", "unwork"};
	return capture([&] { return qyrdma_main(args.argc(), args.argv()); });
}

size_t count_of(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
		++n;
	return n;
}

// Every row of the three maps reads all ones. The extra list stays empty, so
// its lookups read all ones too (after their not-found line).
void all_ones()
{
	for (const auto &map : {kRxHealthMap, kTxHealthMap, kCqpHealthMap})
		for (const hc_map_row &row : map)
			jrdma_test_set_register(row.addr, 0xffffffffu);
}

// One suite name per test program, so that CTest tells the two builds apart.
#if HEALTH_MAP_REAL
#define HEALTH_MAP_SUITE HealthRealMapTest
#else
#define HEALTH_MAP_SUITE HealthMapTest
#endif
class HEALTH_MAP_SUITE : public rdma_test::RdmaToolTest {};

TEST_F(HEALTH_MAP_SUITE, MapsKeepTheirDocumentedSizes)
{
	EXPECT_EQ(kRxHealthMap.size(), 322u);
	EXPECT_EQ(kTxHealthMap.size(), 350u);
	EXPECT_EQ(kCqpHealthMap.size(), 173u);
	EXPECT_EQ(kHealthRealMap, this_build().real_map);
	EXPECT_EQ(kHealthRuleCount, 1068u);
	EXPECT_EQ(kHealthSkippedRules, this_build().real_map ? 0u : 809u);
}

// Each block's request, seen by failing that block's provider call: the
// number of registers asked for, and with placeholders skipped not one made-up
// address among them.
TEST_F(HEALTH_MAP_SUITE, RequestsAskForKnownRegistersOnly)
{
	const struct {
		const char *block;
		int calls_before;
		std::span<const hc_map_row> map;
		uint16_t expected;
		size_t placeholder_rows;
	} blocks[] = {{"RX", 0, kRxHealthMap, this_build().rx_regs, 206},
		      {"TX", 1, kTxHealthMap, this_build().tx_regs, 201},
		      {"CQP", 2, kCqpHealthMap, this_build().cqp_regs, 107}};
	for (const auto &b : blocks) {
		SCOPED_TRACE(b.block);
		jrdma_test_reset();
		for (int i = 0; i < b.calls_before; ++i)
			jrdma_test_queue_result(JRDMA_OP_HEALTH_CHECK, 0);
		jrdma_test_queue_result(JRDMA_OP_HEALTH_CHECK, 61);
		ASSERT_EQ(compare_reg().err, "ERROR - qyrdma exit! Error code: 61\n");
		jvqy_health_check_req req{};
		ASSERT_EQ(jrdma_test_last_request(JRDMA_OP_HEALTH_CHECK, &req, sizeof(req)), sizeof(req));
		ASSERT_EQ(req.reg_num, b.expected);
		size_t placeholders = 0;
		for (uint16_t i = 0; i < req.reg_num; ++i) {
			const auto row = std::find_if(b.map.begin(), b.map.end(),
						      [&](const hc_map_row &m) { return m.addr == req.reg_addrs[i]; });
			ASSERT_NE(row, b.map.end()) << std::hex << req.reg_addrs[i];
			placeholders += row->placeholder ? 1 : 0;
		}
		EXPECT_EQ(placeholders, this_build().real_map ? b.placeholder_rows : 0u);
	}
}

TEST_F(HEALTH_MAP_SUITE, AllOnesEngine)
{
	all_ones();
	const Outcome r = compare_reg();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	// The note comes once, before the first block; the real map has none.
	EXPECT_EQ(count_of(r.out, "rules skipped"), this_build().real_map ? 0u : 1u);
	if (!this_build().real_map) {
		EXPECT_EQ(r.out.substr(0, sizeof(kNote) - 1), kNote);
	}
	EXPECT_EQ(count_of(r.out, "compare err"), this_build().all_ones_reports);
	// Every rule that runs finds its register in the request.
	EXPECT_EQ(count_of(r.out, "can not find reg value by addr"), 0u);
	// Rules on placeholder registers report only where they run; rules on
	// known registers report in both builds.
	for (const char *name : {"qpn_err_cnt:", "rc_rsv_opcode_cnt:"})
		EXPECT_EQ(count_of(r.out, name), this_build().real_map ? 1u : 0u) << name;
	EXPECT_NE(r.out.find("mul_copy_index_sfifo_status:[0x620547768c][9:0]:Expectation val=0x000003fe, Actual "
			     "val=0x000003ff.compare err\n"),
		  std::string::npos);
}

TEST_F(HEALTH_MAP_SUITE, CountMismatchNamesTheRequestedCount)
{
	jrdma_test_set_health_values_read(JVQY_HEALTH_MODE_REGS, 100);
	const Outcome r = compare_reg();
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("Error: count mismatch, expected " + std::to_string(this_build().rx_regs) + ", got 100\n"),
		  std::string::npos);
	EXPECT_NE(r.out.find("Error: count mismatch, expected " + std::to_string(this_build().cqp_regs) + ", got 100\n"),
		  std::string::npos);
}

// A device that cannot be opened runs no block and needs no note.
TEST_F(HEALTH_MAP_SUITE, NoNoteWithoutADevice)
{
	Argv args{"qyrdma", "compare_reg", "qydev9", "unwork"};
	const Outcome r = capture([&] { return qyrdma_main(args.argc(), args.argv()); });
	EXPECT_NE(r.status, 0);
	EXPECT_EQ(r.out.find("rules skipped"), std::string::npos);
}

} // namespace
