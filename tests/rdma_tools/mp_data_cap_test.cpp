// mp_data_cap against the provider stand-in: options, the root check through
// its seam, the passes and GQP portions of the output file, the decoded
// records, and a clean-up that runs once, also after a stop signal.
#include "rdma_test_support.h"

#include "mp_data_cap.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using rdma_test::Argv;
using rdma_test::capture;
using rdma_test::Outcome;

// This is the expected decoded text of group 0 when the capture's code type is 1 or 6. The golden
// output of GroupsDecodeByCodeType appends it after the four hex dump lines.
const char kDcqcnRecord[] =
	"delta_data=0x9e3779b9,        num_QP_perQP=0xf372,       num_vf_acQPS=0x3c6e,       pkt_cnt=0x052b\n"
	"num_QP_perQP_scal=0x000d, num_vf_acQPS_scal=0x0006,  QP_type=0x0000,            RTT_num=0x0001\n"
	"Flag_newRTT=0x0001,       CNP_num=0x00da,            tx_token=0xe6e4,           rx_token=0x78dd\n"
	"burst_congestion=0x000d,  CNT=0x1715609,                token_period=0xda56,       rtt_period=0x000c\n"
	"rsv=0x05aa,               token_loaned_QP_tx=0x040f, token_step_tx=0x13845,      deactivation_flag=0x0001\n"
	"updata_flag=0x0000,       token_step_rx=0x3cdc8,      token_loaned_QP_rx=0x0c6e, read_flg=0x0001,      rsv=0x0001\n"
	"Rc=0x8ff34781,               Rt=0x2e2ac13a,                 alpha=0x3af3,              time_alpha=0xcc62\n"
	"BC=0xb4ac,                T=0x6a99,                  couter=0x8d12e65,             RatioStep=0xa708a81e\n"
	"time_T=0x21d7,            i=0x4540,                  CNP_resi=0x0090,           state_congetion=0x0003\n"
	"rsv=0x0001,               S=0x0001,                  rsv=0x0002,                time_ac=0xe377\n"
	;
// This is the expected decoded text of group 0 for code types 0, 2, 3 and 4, built from the same
// sixteen words as the DCQCN record.
const char kRttRecord[] =
	"delta_data=0x9e3779b9,        num_QP_perQP=0xf372,       num_vf_acQPS=0x3c6e,       pkt_cnt=0x052b\n"
	"num_QP_perQP_scal=0x000d, num_vf_acQPS_scal=0x0006,  QP_type=0x0000,            RTT_num=0x0001\n"
	"Flag_newRTT=0x0001,       CNP_num=0x00da,            tx_token=0xe6e4,           rx_token=0x78dd\n"
	"T1-1=0x609d,              T2-1=0x1715,               T4-1=0xda56,               T5-1=0xb54c\n"
	"T1-2=0x540f,              T2-2=0x5384,               T4-2=0xcdc8,               T5-2=0xf1bb\n"
	"burst_congestion=0x0001,  CNT=0x8ff3478,                token_period=0xc13a,       rtt_period=0x000a\n"
	"token_loaned_QP_tx=0x0af3,token_step_tx=0xc623,      deactivation_flag=0x0001,  updata_flag=0x0001\n"
	"token_step_rx=0x1b4ac,     token_loaned_QP_rx=0x0aa6, read_flg=0x0001\n"
	"rate_old=0x8d12e65,          prev_rtt=0xa81e,           rtt_diff_old=0xa708,        ai_count=0x21d7\n"
	"state_congetion=0x0003,   time_ac=0xe377,\n"
	;

// The usage text goes to stdout on its own for --help. For an unknown option it follows the
// "Unknown option" line, and for a negative datanum it follows that error.
const char kUsage[] =
	"Usage: mp_data_cap\n"
	"  -d, --ibdev=<dev>                use IB device <dev>\n"
	"  -q, --qpn=<qpn1,qpn2,qpn3,qpn4>   qpns for rdma data capture.A maximum of 4 qpns from different GQPs can be "
	"configured.split qpns use ,\n"
	"  -n, --datanum=<datanum>   mp data group number.default value:1280\n"
	"  -w, --output=<output_file.txt>   output file for rdma data capture\n"
	"  -h, --help                       print a help text and exit\n"
	"  example: ./mp_data_cap -d <dev> -q <qpn1,qpn2...,qpn4> -n <datanum> -w <output_file.txt>\n";

// The state read by the hooks installed in SetUp is reset before each case: the effective uid that
// fake_geteuid answers, the number of pauses so far, and the signal to raise (0 for none).
uid_t g_euid = 0;
unsigned g_pauses = 0;
int g_raise_on_pause = 0;

uid_t fake_geteuid() { return g_euid; }

// Each pass of mp_data_cap pauses once, so g_pauses counts passes, as PassCounts checks. The
// signal is raised only on the first pause, which places the stop in the middle of the first pass.
int fake_usleep(useconds_t)
{
	++g_pauses;
	if (g_raise_on_pause != 0 && g_pauses == 1)
		std::raise(g_raise_on_pause);
	return 0;
}

// The buffer: word i of the 81,920 bytes holds i, except group 0, which
// holds the words of the decoded fixture.
std::vector<uint8_t> mp_buffer()
{
	// The buffer is 81,920 bytes, which is 20,480 words, or 1280 groups of 16 words (64 bytes
	// each). Past group 0, word i holds i, so group 640 starts with word 10,240 = 0x2800.
	std::vector<uint8_t> b(JVQY_MP_BUFFER_BYTES);
	for (size_t i = 0; i < b.size() / 4; ++i) {
		uint32_t v = static_cast<uint32_t>(i);
		// Group 0 holds word i = 0x9e3779b9 × (i + 1), wrapped to 32 bits. For example, word 1 is
		// 0x3c6ef372, the second value of the expected dump.
		if (i < 16)
			v = static_cast<uint32_t>(0x9e3779b9u * (i + 1));
		std::memcpy(&b[4 * i], &v, 4);
	}
	return b;
}

// Every GQP slot gets id 0x100 + i, so GQP index 0 prints as gqpid=256. The default offset is 0.
// The "mapping fails" case passes offset 1, which the program cannot map.
void script_capture(uint8_t code_type, uint8_t gqp_num, uint64_t offset = 0)
{
	jvqy_mp_capture_resp resp{};
	resp.code_type = code_type;
	resp.gqp_num = gqp_num;
	for (int i = 0; i < JVQY_MP_MAX_QPN; ++i)
		resp.gqp[i] = static_cast<uint16_t>(0x100 + i);
	resp.mmap_offset = offset;
	const std::vector<uint8_t> buf = mp_buffer();
	jrdma_test_set_mp_capture(&resp, buf.data(), buf.size());
}

std::vector<uint8_t> free_kinds()
{
	std::vector<uint8_t> kinds(8);
	kinds.resize(jrdma_test_free_kinds(kinds.data(), kinds.size()));
	return kinds;
}

// The labels of the output file, as (GQP index, group) pairs.
std::vector<std::pair<unsigned, unsigned>> labels_of(const std::string &text)
{
	std::vector<std::pair<unsigned, unsigned>> labels;
	for (const std::string &l : rdma_test::split_lines(text)) {
		unsigned gqp = 0;
		unsigned group = 0;
		if (std::sscanf(l.c_str(), "L2D[%u] group:%u", &gqp, &group) == 2)
			labels.emplace_back(gqp, group);
	}
	return labels;
}

// SetUp resets the seam state and installs fake geteuid and usleep alongside the real sigaction.
// It scripts a default capture: code type 1 over one GQP. Tests that loop over cases call SetUp
// again to start each case afresh. TearDown removes the hooks by passing nullptr.
class MpDataCapTest : public rdma_test::RdmaToolTest {
protected:
	void SetUp() override
	{
		rdma_test::RdmaToolTest::SetUp();
		g_euid = 0;
		g_pauses = 0;
		g_raise_on_pause = 0;
		const mp_data_cap_hooks hooks{fake_geteuid, fake_usleep, ::sigaction};
		mp_data_cap_set_hooks(&hooks);
		script_capture(1, 1);
	}
	void TearDown() override
	{
		mp_data_cap_set_hooks(nullptr);
		rdma_test::RdmaToolTest::TearDown();
	}
	// The program path is put in front as argv[0]. The Argv built from the words outlives the
	// captured call to mp_data_cap_main.
	Outcome run(std::vector<std::string> words)
	{
		words.insert(words.begin(), "/usr/bin/mp_data_cap");
		Argv args(std::move(words));
		return capture([&] { return mp_data_cap_main(args.argc(), args.argv()); });
	}
	Outcome run_to_file(std::vector<std::string> extra = {})
	{
		std::vector<std::string> words{"-d", "qydev0", "-q", "9", "-w", out_path};
		words.insert(words.end(), extra.begin(), extra.end());
		return run(words);
	}
	// dir is declared before out_path, and members are built in declaration order. So the scratch
	// directory exists before dir.path builds the output path.
	rdma_test::ScratchDir dir;
	std::string out_path = dir.path("mp.txt");
};

// The root check comes before option parsing. The unknown -D prints no usage, and the device list
// is never requested.
TEST_F(MpDataCapTest, NotRootIsRefusedBeforeOptions)
{
	g_euid = 1000;
	const Outcome r = run({"-D"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "Error: mp_data_cap must be run as root.\n");
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// -D and -x both print the unknown-option line and the usage on stdout. getopt also reports -x on
// stderr. --help exits 0. A missing -w, a missing parent directory and a negative count are all
// refused before any device list is requested.
TEST_F(MpDataCapTest, OptionErrors)
{
	Outcome r = run({"-D"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, std::string("ERROR - Unknown option.\n") + kUsage);
	r = run({"-x"});
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("invalid option"), std::string::npos);
	EXPECT_EQ(r.out, std::string("ERROR - Unknown option.\n") + kUsage);
	r = run({"--help"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, kUsage);
	r = run({"-d", "qydev0"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "ERROR - output_file not config!\n");
	r = run({"-w", dir.path("no/such/mp.txt")});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "filepathdirname " + dir.path("no/such") + " not exist!\n");
	EXPECT_EQ(r.out, "ERROR - output_file:" + dir.path("no/such/mp.txt") + " not exist!\n");
	// A negative count would wrap into an endless number of passes.
	r = run({"-w", out_path, "-n", "-1"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, std::string("ERROR - datanum -1 can not be negative!\n") + kUsage);
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// The request record is compared on 24 bytes: byte 0 is 1, each qpn is a 4-byte word from offset
// 4, and byte 20 is the qpn count. Qpns past four are dropped, repeated -q options append, and
// --qpn and -q mix. For example, "--qpn=7,8" then "9,10,11" keeps 7, 8, 9, 10.
TEST_F(MpDataCapTest, QpnsAndRequestRecord)
{
	const struct {
		std::vector<std::string> words;
		std::vector<uint32_t> qpns;
	} cases[] = {
		{{"-q", "1,2,3,4,5"}, {1, 2, 3, 4}},
		{{"-q", "1", "-q", "2"}, {1, 2}},
		{{"--qpn=7,8", "-q", "9,10,11"}, {7, 8, 9, 10}},
	};
	for (const auto &c : cases) {
		std::vector<std::string> words{"-d", "qydev0", "-w", out_path};
		words.insert(words.end(), c.words.begin(), c.words.end());
		ASSERT_EQ(run(words).status, 0);
		uint8_t req[sizeof(jvqy_mp_capture_req)] = {};
		ASSERT_EQ(jrdma_test_last_request(JRDMA_OP_MP_CAPTURE, req, sizeof(req)), sizeof(req));
		uint8_t expected[24] = {1};
		for (size_t i = 0; i < c.qpns.size(); ++i)
			std::memcpy(expected + 4 + 4 * i, &c.qpns[i], 4);
		expected[20] = static_cast<uint8_t>(c.qpns.size());
		EXPECT_EQ(std::memcmp(req, expected, sizeof(expected)), 0);
	}
}

// The passes come to datanum / 1280 + 1. A missing count, 0 and 1279 give one pass, 1280 gives
// two, and 2560 gives three. Each pass makes one get_data call, one pause, and writes 1280 labels.
TEST_F(MpDataCapTest, PassCounts)
{
	const struct {
		const char *datanum;
		unsigned passes;
	} cases[] = {{nullptr, 1}, {"0", 1}, {"1279", 1}, {"1280", 2}, {"2560", 3}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.datanum != nullptr ? c.datanum : "none");
		SetUp();
		const Outcome r = c.datanum != nullptr ? run_to_file({"-n", c.datanum}) : run_to_file();
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_MP_GET_DATA), c.passes);
		EXPECT_EQ(g_pauses, c.passes);
		EXPECT_EQ(labels_of(rdma_test::read_file(out_path)).size(), 1280u * c.passes);
	}
}

// Each GQP takes its portion of the buffer rounded up to whole groups; with
// three GQPs the last portion stops at the end of the buffer.
TEST_F(MpDataCapTest, PortionsPerGqp)
{
	// Each GQP gets ceil(1280 / n) groups, and the last one takes the rest. With three GQPs that
	// is 427, 427, then 1280 − 854 = 426. At most four GQPs are used, so six GQPs give the same
	// split as four.
	const struct {
		uint8_t gqps;
		std::vector<unsigned> groups;
	} cases[] = {{1, {1280}}, {2, {640, 640}}, {3, {427, 427, 426}}, {4, {320, 320, 320, 320}}, {6, {320, 320, 320, 320}}};
	for (const auto &c : cases) {
		SCOPED_TRACE(static_cast<int>(c.gqps));
		SetUp();
		script_capture(2, c.gqps);
		const Outcome r = run_to_file();
		EXPECT_EQ(r.status, 0);
		const auto labels = labels_of(rdma_test::read_file(out_path));
		unsigned next = 0;
		size_t at = 0;
		// Each label must be the GQP index and a running group number. The numbering continues
		// across GQPs instead of restarting: with two GQPs, GQP 1 starts at group 640.
		for (unsigned g = 0; g < c.groups.size(); ++g) {
			for (unsigned k = 0; k < c.groups[g]; ++k, ++at, ++next) {
				ASSERT_LT(at, labels.size());
				ASSERT_EQ(labels[at], std::make_pair(g, next));
			}
		}
		EXPECT_EQ(at, labels.size());
		// The clear gets the GQP ids of the answer, four at most.
		jvqy_mp_gqps cleared{};
		jrdma_test_last_request(JRDMA_OP_MP_CAPTURE_CLEAR, &cleared, sizeof(cleared));
		// The clear names as many GQPs as the answer had, capped at four, so six gives 4. Its
		// first id is the scripted 0x100.
		EXPECT_EQ(cleared.num, std::min<uint8_t>(c.gqps, 4));
		EXPECT_EQ(cleared.gqp[0], 0x100);
	}
}

// The text from a label up to the next label is returned, or an empty string if the label is
// absent. With no later label, end is npos and substr takes the rest of the file.
std::string group_text(const std::string &file, unsigned gqp, unsigned group)
{
	const std::string label = "L2D[" + std::to_string(gqp) + "] group:" + std::to_string(group) + "\n";
	const size_t start = file.find(label);
	if (start == std::string::npos)
		return "";
	const size_t end = file.find("L2D[", start + label.size());
	// Addresses differ run to run.
	return std::regex_replace(file.substr(start, end - start), std::regex("0x[0-9a-f]+: "), "ADDR: ");
}

// Code types 1 and 6 use the DCQCN layout. Types 0, 2, 3 and 4 use the RTT layout. Stdout lists
// each GQP index with its decimal id: 0x100 is 256 and 0x101 is 257. Group 0 is dumped four words
// per line before its record.
TEST_F(MpDataCapTest, GroupsDecodeByCodeType)
{
	const struct {
		uint8_t code_type;
		const char *record;
	} cases[] = {{1, kDcqcnRecord}, {6, kDcqcnRecord}, {0, kRttRecord}, {2, kRttRecord}, {3, kRttRecord}, {4, kRttRecord}};
	for (const auto &c : cases) {
		SCOPED_TRACE(static_cast<int>(c.code_type));
		SetUp();
		script_capture(c.code_type, 2);
		const Outcome r = run_to_file();
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, "jvqy_mp_capture info:mccode_type=" + std::to_string(c.code_type) +
					 "(1:DCQCN,2:RTT,3:BASERTT,4:PID,6:TELURA),gqp_num=2\n"
					 "index=0,gqpid=256\nindex=1,gqpid=257\n");
		const std::string file = rdma_test::read_file(out_path);
		EXPECT_EQ(group_text(file, 0, 0), std::string("L2D[0] group:0\n"
							       "ADDR: 0x9e3779b9 0x3c6ef372 0xdaa66d2b 0x78dde6e4 \n"
							       "ADDR: 0x1715609d 0xb54cda56 0x5384540f 0xf1bbcdc8 \n"
							       "ADDR: 0x8ff34781 0x2e2ac13a 0xcc623af3 0x6a99b4ac \n"
							       "ADDR: 0x08d12e65 0xa708a81e 0x454021d7 0xe3779b90 \n") +
						  c.record);
		// The second GQP's first group is the buffer's group 640.
		EXPECT_EQ(group_text(file, 1, 640).substr(0, 68),
			  "L2D[1] group:640\nADDR: 0x00002800 0x00002801 0x00002802 0x00002803 \n");
	}
}

// Code types 5 and 7 have no layout, so the write returns -1 and the exit status is 255.
// regex_match must match the whole file, so the file ends after the first dumped word. Only one
// get_data call is made despite three passes being asked for, and the capture is still freed.
TEST_F(MpDataCapTest, CodeTypeWithoutLayout)
{
	for (uint8_t code_type : {5, 7}) {
		SCOPED_TRACE(static_cast<int>(code_type));
		SetUp();
		script_capture(code_type, 1);
		const Outcome r = run_to_file({"-n", "2560"});
		EXPECT_EQ(r.status, 255);
		EXPECT_NE(r.out.find("mcode_type:" + std::to_string(code_type) + " not valid!\nret=-1, jvqy_write_mp_data failed!\n"),
			  std::string::npos);
		EXPECT_TRUE(std::regex_match(rdma_test::read_file(out_path),
					     std::regex("L2D\\[0\\] group:0\n0x[0-9a-f]+: 0x9e3779b9 ")));
		EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_MP_GET_DATA), 1u);
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_MP_CAPTURE});
	}
}

// SIGINT is raised on the first pause, and the run still exits 0 after announcing the clean-up.
// The capture is cleared once and freed once, the same as in an unsignalled run.
TEST_F(MpDataCapTest, CleanUpRunsOnceAfterAStopSignal)
{
	g_raise_on_pause = SIGINT;
	const Outcome r = run_to_file({"-n", "5000"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("caught signal 2, start cap free!\n"), std::string::npos);
	// The pass under way finished its write; no further pass started.
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_MP_GET_DATA), 1u);
	EXPECT_EQ(labels_of(rdma_test::read_file(out_path)).size(), 1280u);
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_MP_CAPTURE_CLEAR), 1u);
	EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_MP_CAPTURE});

	// Without a signal the clean-up is the same, once.
	SetUp();
	EXPECT_EQ(run_to_file().status, 0);
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_MP_CAPTURE_CLEAR), 1u);
	EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_MP_CAPTURE});
}

// Each failure maps to an exit status. A null out means stdout is not checked. freed lists
// JVQY_FREE_MP_CAPTURE only for failures after the capture succeeded. For example, a failed close
// exits 3, not with the close's code 5.
TEST_F(MpDataCapTest, FailuresAndTheirStatuses)
{
	const struct {
		const char *name;
		void (*arrange)();
		std::vector<std::string> words;
		int status;
		const char *out;
		const char *err;
		std::vector<uint8_t> freed;
	} cases[] = {
		{"no device name", [] {}, {}, 255, "", "No IB devices found\n", {}},
		{"device not listed", [] {}, {"-d", "qydev9"}, 255, "", "ERROR - IB device 'qydev9' wasn't found\n", {}},
		{"open fails", [] { ibv_fake_fail_open("qydev0"); }, {"-d", "qydev0"}, 1, "", "ERROR - Failed to open device\n", {}},
		{"query fails", [] { ibv_fake_set_query_result(19); }, {"-d", "qydev0"}, 19, "",
		 "ERROR - ibv_query_device (19) qydev0\n", {}},
		{"capture fails", [] { jrdma_test_set_result(JRDMA_OP_MP_CAPTURE, 22); }, {"-d", "qydev0"}, 22,
		 "ret=22, jvqy_mp_capture failed!\n", "", {}},
		{"mapping fails", [] { script_capture(1, 1, 1); }, {"-d", "qydev0"}, 4, nullptr,
		 "Failed to mmap for mp cap\n", {JVQY_FREE_MP_CAPTURE}},
		{"get data fails", [] { jrdma_test_set_result(JRDMA_OP_MP_GET_DATA, 3); }, {"-d", "qydev0"}, 3, nullptr, "",
		 {JVQY_FREE_MP_CAPTURE}},
		{"free fails", [] { jrdma_test_set_result(JRDMA_OP_CAP_FREE, 9); }, {"-d", "qydev0"}, 9, nullptr,
		 "cap free 9\n", {JVQY_FREE_MP_CAPTURE}},
		{"close fails", [] { ibv_fake_set_close_result(5); }, {"-d", "qydev0"}, 3, nullptr,
		 "Failed to close device\n", {JVQY_FREE_MP_CAPTURE}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		SetUp();
		c.arrange();
		std::vector<std::string> words = c.words;
		words.insert(words.end(), {"-q", "9", "-w", out_path});
		const Outcome r = run(words);
		EXPECT_EQ(r.status, c.status);
		if (c.out != nullptr) {
			EXPECT_EQ(r.out, c.out);
		}
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(free_kinds(), c.freed);
	}
}

TEST_F(MpDataCapTest, NoDeviceList)
{
	// ENOSYS from the device list shows up through its system message, and the run exits 255.
	ibv_fake_fail_device_list(ENOSYS);
	const Outcome r = run_to_file();
	EXPECT_EQ(r.status, 255);
	EXPECT_EQ(r.err, "ERROR - Failed to get IB devices list: Function not implemented\n");
}

// An output that cannot be opened fails the run, and a link in its place is
// not followed.
TEST_F(MpDataCapTest, OutputThatCannotBeOpened)
{
	const std::string target = dir.write("target.txt", "keep");
	ASSERT_EQ(symlink(target.c_str(), out_path.c_str()), 0);
	Outcome r = run_to_file();
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.out.find("can not open file:" + out_path + "\n"), std::string::npos);
	EXPECT_EQ(rdma_test::read_file(target), "keep");
	EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_MP_CAPTURE});

	SetUp();
	ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0755), 0);
	r = run({"-d", "qydev0", "-q", "9", "-w", dir.path("sub")});
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.out.find("can not open file:" + dir.path("sub") + "\n"), std::string::npos);
}

} // namespace
