// qyrdma's frame: usage, dispatch, the device lookup and the mapping of
// handler results to messages and exit statuses.
#include "rdma_test_support.h"

#include "qyrdma.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <cerrno>
#include <cstdio>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

// The exact usage text that qyrdma prints on stdout when the object is missing, when it is help,
// or when it is unknown. The tests compare it byte for byte, so any change to the tool's usage
// text must be copied here.
const char kUsage[] =
	"Usage: qyrdma <object> [options]\n"
	"Objects:\n"
	"    [help|cc_basic_info|rx_read_qpc|tx_read_qpc|read_cqc|read_ceqc|read_aeqc|rx_read_srqc|read_mrte|"
	"addr_space_table_info|addr_space_queue_info|compare_reg]\n"
	"Examples:\n"
	"    qyrdma cc_basic_info <rdma_dev>\n"
	"    qyrdma rx_read_qpc <rdma_dev> <rx_qpn>\n"
	"    qyrdma tx_read_qpc <rdma_dev> <tx_qpn>\n"
	"    qyrdma read_cqc <rdma_dev> <cqn>\n"
	"    qyrdma read_ceqc <rdma_dev> <ceqn>\n"
	"    qyrdma read_aeqc <rdma_dev>\n"
	"    qyrdma rx_read_srqc <rdma_dev> <srqn>\n"
	"    qyrdma read_mrte <rdma_dev> <key>\n"
	"    qyrdma addr_space_table_info  <rdma_dev> <object_type> <object_entry_idx> <object_num>\n"
	"    qyrdma addr_space_queue_info  <rdma_dev> <object_type> <qp_idx> <object_entry_idx> <object_num>\n"
	"    qyrdma compare_reg <rdma_dev> <work/unwork>\n";

// Runs the real entry point qyrdma_main on the given words and collects its status, stdout and
// stderr in one Outcome.
Outcome qyrdma(Argv args)
{
	return capture([&] { return qyrdma_main(args.argc(), args.argv()); });
}

class QyrdmaTest : public rdma_test::RdmaToolTest {};

TEST_F(QyrdmaTest, NoObjectPrintsUsageAndFails)
{
	// With no object the usage still goes to stdout, but the internal code is -1 and the process
	// status becomes 1.
	const Outcome r = qyrdma({"qyrdma"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, kUsage);
	EXPECT_EQ(r.err, "ERROR - qyrdma exit! Error code: -1\n");
}

TEST_F(QyrdmaTest, HelpPrintsUsage)
{
	const Outcome r = qyrdma({"qyrdma", "help"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, kUsage);
	EXPECT_EQ(r.err, "");
}

// Names are case-sensitive; an unknown object is a failure.
TEST_F(QyrdmaTest, UnknownObjectFails)
{
	// HELP differs from help only in case. No devices are listed, so dispatch rejects the name
	// before any device lookup starts.
	const Outcome r = qyrdma({"qyrdma", "HELP"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, kUsage);
	EXPECT_EQ(r.err, "ERROR - Unknown command: HELP\n");
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// A handler in the shape of the object readers: looks the device up, asks
// the provider, prints, and answers the provider's code.
int cc_probe(rdma_cmd_ctx *ctx)
{
	// The callback gets the opened ibv_context, and its return value is the provider code that
	// ProviderCodesBecomeMessages maps to text. It prints only on success, so a failing code
	// leaves stdout empty.
	return rdma_open_device_by_name(ctx, [](ibv_context *dev) {
		jvqy_cc_basic_info info{};
		const int ret = jvqy_get_cc_basic_info(dev, &info);
		if (ret == 0)
			std::printf("active_gqp_cnt: %u\n", info.active_gqp_cnt);
		return ret;
	});
}

int health_probe(rdma_cmd_ctx *ctx)
{
	// The third argument kRdmaHealthOpen changes the codes. In LookupFailures an open failure
	// gives -1 here but 1 for probe, and a close failure gives -1 here but 3 after a successful
	// probe.
	return rdma_open_device_by_name(ctx, [](ibv_context *) { return 0; }, kRdmaHealthOpen);
}

// Replaces the tool's own table in qyrdma_run, so lookup and dispatch can be tested without the
// object readers. The null row ends the table.
const rdma_cmd_row kProbeTable[] = {
	{"probe", cc_probe},
	{"health", health_probe},
	{nullptr, nullptr},
};

Outcome probe(Argv args)
{
	return capture([&] { return qyrdma_run(kProbeTable, args.argc(), args.argv()); });
}

TEST_F(QyrdmaTest, LookupFindsOpensAndClosesTheNamedDevice)
{
	jvqy_cc_basic_info info{};
	info.active_gqp_cnt = 7;
	jrdma_test_set_cc_basic_info(&info);
	const Outcome r = probe({"qyrdma", "probe", "qydev0"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "active_gqp_cnt: 7\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(ibv_fake_open_calls(), 1u);
}

// One row of the lookup table: a trace label, the argv, a function that primes the fakes before
// the run, and the expected stderr.
struct LookupFailure {
	const char *name;
	std::vector<std::string> args;
	void (*arrange)();
	const char *err;
};

TEST_F(QyrdmaTest, LookupFailures)
{
	// Several messages have no trailing newline, so the exit line follows them directly. The
	// strings must match exactly, gaps included.
	const LookupFailure cases[] = {
		{"no device name", {"qyrdma", "probe"}, [] {},
		 "ERROR - Please input IB device nameERROR - qyrdma exit! Error code: -1\n"},
		{"no device list", {"qyrdma", "probe", "qydev0"}, [] { ibv_fake_fail_device_list(ENOSYS); },
		 "ERROR - Failed to get IB devices listERROR - qyrdma exit! Error code: -1\n"},
		{"device not listed", {"qyrdma", "probe", "qydev"}, [] {},
		 "ERROR - IB device 'qydev' wasn't found\nERROR - qyrdma exit! Error code: -1\n"},
		{"open fails", {"qyrdma", "probe", "qydev0"}, [] { ibv_fake_fail_open("qydev0"); },
		 "ERROR - Failed to open device\nERROR - qyrdma exit! Error code: 1\n"},
		{"health open fails", {"qyrdma", "health", "qydev0"}, [] { ibv_fake_fail_open("qydev0"); },
		 "ERROR - Failed to open device\nERROR - qyrdma exit! Error code: -1\n"},
		{"health close fails", {"qyrdma", "health", "qydev0"}, [] { ibv_fake_set_close_result(EIO); },
		 "Failed to close deviceERROR - qyrdma exit! Error code: -1\n"},
	};
	for (const LookupFailure &c : cases) {
		SCOPED_TRACE(c.name);
		// Resets the fakes for each row, so a failure set up in one case does not carry into the
		// next.
		SetUp();
		c.arrange();
		const Outcome r = probe(Argv(c.args));
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, c.err);
		// On every failure path the provider is never called, and no device list or context is
		// left open.
		EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_CC_BASIC_INFO), 0u);
		EXPECT_EQ(ibv_fake_lists_outstanding(), 0);
		EXPECT_EQ(ibv_fake_contexts_outstanding(), 0);
	}
}

TEST_F(QyrdmaTest, CloseFailureAfterOutputKeepsOutputAndGivesThree)
{
	// The close fails only after the callback has printed. The output is kept and the code becomes
	// 3, yet the status is still 1.
	ibv_fake_set_close_result(EIO);
	const Outcome r = probe({"qyrdma", "probe", "qydev0"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "active_gqp_cnt: 0\n");
	EXPECT_EQ(r.err, "Failed to close deviceERROR - qyrdma exit! Error code: 3\n");
}

TEST_F(QyrdmaTest, ProviderCodesBecomeMessages)
{
	// A few codes get fixed messages. Any other code, including negative ones and 256, falls back
	// to the generic exit line. The status is 1 in every case, so 256 does not wrap to 0.
	const struct {
		int code;
		const char *err;
	} cases[] = {
		{12, "ERROR - Out of memory\n"},
		{14, "ERROR - Invalid pointer\n"},
		{22, "ERROR - Invalid argument\n"},
		{75, "ERROR - Resourse num out of boundary\n"},
		{95, "ERROR - Operation not supported\n"},
		{7, "ERROR - qyrdma exit! Error code: 7\n"},
		{-5, "ERROR - qyrdma exit! Error code: -5\n"},
		{256, "ERROR - qyrdma exit! Error code: 256\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		jrdma_test_set_result(JRDMA_OP_CC_BASIC_INFO, c.code);
		const Outcome r = probe({"qyrdma", "probe", "qydev0"});
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, c.err);
	}
}

} // namespace
