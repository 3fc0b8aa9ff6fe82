// rdma_log_switch and vhca_gqps_query against the provider stand-in and the
// verbs fake.
#include "rdma_test_support.h"

#include "rdma_log_switch.h"
#include "rdma_settings.h"
#include "vhca_gqps_query.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

// Expected on stdout for -h, for a -s value the tool rejects, and for an unknown option.
const char kSwitchUsage[] = "Usage: ./rdma_log_switch             print the ca ops info\n"
			    "\n"
			    "Options:\n"
			    "  -d, --ib-dev=<dev>     use IB device <dev>\n"
			    "  -s, --log-set=<switch> set log trace switch (0:close, 1:open)\n"
			    "  -g, --log-get          get log trace switch (0:close, 1:open)\n"
			    "  -h, --help             print a help text and exit\n";

// The program name becomes argv[0]. The lambda captures args by reference, which is safe because
// capture runs it before returning.
Outcome log_switch(std::vector<std::string> words)
{
	words.insert(words.begin(), "./rdma_log_switch");
	Argv args(std::move(words));
	return capture([&] { return rdma_log_switch_main(args.argc(), args.argv()); });
}

class LogSwitchTest : public rdma_test::RdmaToolTest {};

TEST_F(LogSwitchTest, GetIsTheDefault)
{
	jrdma_test_set_log_trace_switch(1);
	// A bare -d and an explicit --log-get both read the switch. The call count after the loop
	// shows that neither form sends a set.
	for (const std::vector<std::string> &words : {std::vector<std::string>{"-d", "qydev0"},
						      std::vector<std::string>{"--ib-dev=qydev0", "--log-get"}}) {
		const Outcome r = log_switch(words);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, "log trace switch:1\n");
		EXPECT_EQ(r.err, "");
	}
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_SET_LOG_TRACE), 0u);
}

TEST_F(LogSwitchTest, SetValues)
{
	const struct {
		const char *word;
		uint32_t before;
		uint32_t after;
	} cases[] = {{"0x1", 0, 1}, {"256", 1, 0}, {"0", 1, 0}, {"1", 0, 1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.word);
		jrdma_test_set_log_trace_switch(c.before);
		const Outcome r = log_switch({"-d", "qydev0", "-s", c.word});
		EXPECT_EQ(r.status, 0);
		// Unlike the get output, the success text has no trailing newline.
		EXPECT_EQ(r.out, "log trace switch set succ");
		EXPECT_EQ(jrdma_test_log_trace_switch(), c.after);
	}
}

// Every case exits with 255 before a device list is asked for, as the list call count at the end
// shows.
TEST_F(LogSwitchTest, RefusedBeforeAnyDevice)
{
	const struct {
		std::vector<std::string> words;
		const char *out;
		const char *err;
	} cases[] = {
		{{"-d", "qydev0", "-s", "2"}, kSwitchUsage, ""},
		{{"-h"}, kSwitchUsage, ""},
		{{"-d", "qydev0", "-g", "-s", "1"}, "", "Get and Set log trace switch together failed\n"},
	};
	for (const auto &c : cases) {
		const Outcome r = log_switch(c.words);
		EXPECT_EQ(r.status, 255);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
	}
	const Outcome r = log_switch({"-x"});
	EXPECT_EQ(r.status, 255);
	EXPECT_EQ(r.out, kSwitchUsage);
	// The wording of the unknown-option message is checked only by substring.
	EXPECT_NE(r.err.find("invalid option"), std::string::npos);
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// Each stage has its own exit status: 255 for list, name and lookup problems, 1 for open, 2 for
// query, 5 for get, 6 for set and 3 for close. The close message has no trailing newline.
TEST_F(LogSwitchTest, Failures)
{
	const struct {
		const char *name;
		void (*arrange)();
		std::vector<std::string> words;
		int status;
		const char *err;
	} cases[] = {
		{"no list", [] { ibv_fake_fail_device_list(ENOSYS); }, {"-d", "qydev0"}, 255,
		 "Failed to get IB devices list: Function not implemented\n"},
		{"no device name", [] {}, {"-g"}, 255, "No IB devices found\n"},
		{"not listed", [] {}, {"-d", "qydev1"}, 255, "IB device 'qydev1' wasn't found\n"},
		{"open", [] { ibv_fake_fail_open("qydev0"); }, {"-d", "qydev0"}, 1, "Failed to open device\n"},
		{"query", [] { ibv_fake_set_query_result(EIO); }, {"-d", "qydev0"}, 2, "Failed to query device props\n"},
		{"get", [] { jrdma_test_set_result(JRDMA_OP_GET_LOG_TRACE, 22); }, {"-d", "qydev0"}, 5,
		 "Get log trace switch failed\n"},
		{"set", [] { jrdma_test_set_result(JRDMA_OP_SET_LOG_TRACE, 22); }, {"-d", "qydev0", "-s", "1"}, 6,
		 "Set log trace switch failed\n"},
		{"close", [] { ibv_fake_set_close_result(EIO); }, {"-d", "qydev0"}, 3, "Failed to close device"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// SetUp runs again for each case to clear the previous case's injected failure and leaked
		// handles. TearDown runs only once, after the last case.
		SetUp();
		c.arrange();
		const Outcome r = log_switch(c.words);
		EXPECT_EQ(r.status, c.status);
		EXPECT_EQ(r.err, c.err);
	}
}

// ---- vhca_gqps_query ----

Outcome gqps_query()
{
	Argv args{"vhca_gqps_query", "ignored"};
	return capture([&] { return vhca_gqps_query_main(args.argc(), args.argv()); });
}

// Copies at most JVQY_MAX_VHCA_GQPS ids but sets gqp_num separately, so a count larger than the
// number of ids stored can be built.
jvqy_active_vhca_gqps gqps_of(uint16_t vhca, std::vector<uint16_t> ids, uint8_t count)
{
	jvqy_active_vhca_gqps g{};
	g.vhca_id = vhca;
	for (size_t i = 0; i < ids.size() && i < JVQY_MAX_VHCA_GQPS; ++i)
		g.gqp[i] = ids[i];
	g.gqp_num = count;
	return g;
}

class GqpsQueryTest : public rdma_test::RdmaToolTest {};

// The device with a different vendor is never queried, which gives three calls for the three
// devices. qydev2 reports a gqp_num of 0 and prints no line.
TEST_F(GqpsQueryTest, CardVendorsOnly)
{
	const ibv_fake_device devs[] = {{"other0", 0x8086, 1},
					{"qydev0", 0x16c3, 1},
					{"qydev1", qy::rdma_settings::card_pci_vendor_id, 2},
					{"qydev2", 0x16c3, 3}};
	ibv_fake_set_devices(devs, std::size(devs));
	const jvqy_active_vhca_gqps one = gqps_of(3, {5}, 1);
	const jvqy_active_vhca_gqps three = gqps_of(0x10, {1, 0x22, 0x333}, 3);
	const jvqy_active_vhca_gqps none = gqps_of(7, {}, 0);
	jrdma_test_set_device_vhca_gqps("qydev0", &one);
	jrdma_test_set_device_vhca_gqps("qydev1", &three);
	jrdma_test_set_device_vhca_gqps("qydev2", &none);
	const Outcome r = gqps_query();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "vhca: 0x3, gqps: [0x5]\nvhca: 0x10, gqps: [0x1,0x22,0x333]\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_ACTIVE_VHCA_GQPS), 3u);
}

TEST_F(GqpsQueryTest, ForeignVendorOnly)
{
	const ibv_fake_device dev{"mlx5_0", 0x15b3, 1};
	ibv_fake_set_devices(&dev, 1);
	const Outcome r = gqps_query();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_ACTIVE_VHCA_GQPS), 0u);
}

// gqp_num says 20, but only the first 16 ids, 0x1 to 0x10, are printed.
TEST_F(GqpsQueryTest, AtMostSixteenGqps)
{
	std::vector<uint16_t> ids;
	for (uint16_t i = 1; i <= 16; ++i)
		ids.push_back(i);
	const jvqy_active_vhca_gqps many = gqps_of(1, ids, 20);
	jrdma_test_set_active_vhca_gqps(&many);
	const Outcome r = gqps_query();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "vhca: 0x1, gqps: [0x1,0x2,0x3,0x4,0x5,0x6,0x7,0x8,0x9,0xa,0xb,0xc,0xd,0xe,0xf,0x10]\n");
}

// The queued error applies only to the first call. The walk stops at qydev0 with status 1, and
// qydev1 is never asked.
TEST_F(GqpsQueryTest, FirstFailureEndsTheWalk)
{
	const ibv_fake_device devs[] = {{"qydev0", 0x16c3, 1}, {"qydev1", 0x16c3, 1}};
	ibv_fake_set_devices(devs, 2);
	jrdma_test_queue_result(JRDMA_OP_ACTIVE_VHCA_GQPS, 5);
	const Outcome r = gqps_query();
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ret=5, jvqy_get_active_vhca_gqps failed!\nget_active_vhca_gqps for dev:qydev0 err!\n");
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_ACTIVE_VHCA_GQPS), 1u);
}

// A failed open or attribute query is reported on stderr and that device is skipped, keeping
// status 0. A failed device list ends the run with 1.
TEST_F(GqpsQueryTest, DevicesThatCannotBeReadAreSkipped)
{
	const ibv_fake_device devs[] = {{"qydev0", 0x16c3, 1}, {"qydev1", 0x16c3, 1}};
	ibv_fake_set_devices(devs, 2);
	ibv_fake_fail_open("qydev0");
	const jvqy_active_vhca_gqps one = gqps_of(2, {9}, 1);
	jrdma_test_set_active_vhca_gqps(&one);
	Outcome r = gqps_query();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "vhca: 0x2, gqps: [0x9]\n");
	EXPECT_EQ(r.err, "Could not open device qydev0\n");

	// Passing nullptr clears the open failure, so only the query failure applies in this run.
	ibv_fake_fail_open(nullptr);
	ibv_fake_set_query_result(EIO);
	r = gqps_query();
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "Could not get device attributes for qydev0\nCould not get device attributes for qydev1\n");

	ibv_fake_fail_device_list(ENOSYS);
	r = gqps_query();
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "Failed to get IB devices list\n");
}

} // namespace
