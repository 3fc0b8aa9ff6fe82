// rdma_data_cap against the provider stand-in and the verbs fake: options,
// configuration combinations, the capture run and its dump files.
#include "cap_json_fixture.h"
#include "rdma_test_support.h"

#include "rdma_data_cap.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

using namespace rdma_test;

// The usage text of rdma_data_cap, printed on stdout for -h and for a rejected size. It must match
// byte for byte.
const char kUsage[] =
	"Usage: rdma_data_cap\n"
	"  -d, --ibdev=<dev>                use IB device <dev>\n"
	"  -b, --capposition=<cap_block>    capture block for rdma data capture\n"
	"  -f, --cfgfile=<cap_cfg.json>     config file for rdma data capture\n"
	"  -w, --output=<output_file_node0.txt, output_file_node1.txt>   output file for rdma data capture\n"
	"  -s, --size=<size>                capture block size in mb, must be a positive power of two "
	"(default:2,max size 1024)\n"
	"  -h, --help                       print a help text and exit\n"
	"  example: ./rdma_data_cap -d <dev> -b <cap_block> -s <size> -f <rx_cap_data.json> "
	"-w <output_filenode0.txt,output_file_node1.txt>\n";

// Printed just before the wait that the interrupt ends.
const char kRunning[] = "Running... Press CTRL+C to stop data capture.\n";

// Virtual time: the wait's sleep delivers the user's interrupt at once.
unsigned g_sleeps;
// The total seconds the tool asked to sleep. Together with g_sleeps this shows one wait of 5
// seconds per capture.
unsigned g_slept_seconds;
// Installed through the hooks in place of sleep. It records the call and raises SIGINT, so the
// tool's handler stops the wait after exactly one sleep. It returns 0, as a full sleep would.
unsigned interrupting_sleep(unsigned seconds)
{
	++g_sleeps;
	g_slept_seconds += seconds;
	raise(SIGINT);
	return 0;
}

// A sigaction hook that refuses only SIGTSTP and passes every other signal to the real sigaction.
// Handlers set up before SIGTSTP are therefore really installed, which lets the last test check
// that they are taken back.
int refuse_sigtstp(int signo, const struct sigaction *act, struct sigaction *old)
{
	if (signo == SIGTSTP) {
		errno = EINVAL;
		return -1;
	}
	return sigaction(signo, act, old);
}

class RdmaDataCapTest : public RdmaToolTest {
protected:
	void SetUp() override
	{
		// Resets the counters and installs the interrupting sleep with the real sigaction. Node 0
		// gets bytes 0..63 and node 1 gets 128 bytes of 0xab as capture contents, so the expected
		// dump lines can be worked out.
		RdmaToolTest::SetUp();
		g_sleeps = 0;
		g_slept_seconds = 0;
		const rdma_data_cap_hooks hooks{interrupting_sleep, ::sigaction};
		rdma_data_cap_set_hooks(&hooks);
		keys = full_keys();
		node0.resize(64);
		for (size_t i = 0; i < node0.size(); ++i)
			node0[i] = static_cast<uint8_t>(i);
		node1.assign(128, 0xab);
		jrdma_test_set_capture_node(0, node0.data(), node0.size());
		jrdma_test_set_capture_node(1, node1.data(), node1.size());
	}
	void TearDown() override
	{
		// Clears the hooks before the base teardown, so the next test starts without them.
		rdma_data_cap_set_hooks(nullptr);
		RdmaToolTest::TearDown();
	}

	// Runs with the configuration in keys; a "CFG" word becomes the
	// configuration path and every "OUT:" a path in the scratch folder.
	Outcome run(std::vector<std::string> words)
	{
		// The configuration file is written fresh from keys on each run, so edits made to keys
		// before run take effect.
		const std::string cfg = dir.write("cfg.json", to_json(keys));
		for (std::string &w : words) {
			if (w == "CFG")
				w = cfg;
			// Loops because one word can hold several markers. For example,
			// "OUT:n0.txt,OUT:n1.txt" becomes two scratch paths joined by a comma.
			for (size_t at; (at = w.find("OUT:")) != std::string::npos;)
				w.replace(at, 4, out(""));
		}
		// Becomes argv[0]. It shows up in getopt's "invalid option" message, which
		// HelpAndOptionErrors expects verbatim.
		words.insert(words.begin(), "/usr/bin/rdma_data_cap");
		Argv args(words);
		return capture([&] { return rdma_data_cap_main(args.argc(), args.argv()); });
	}
	std::string out(const std::string &name) const { return dir.path(name); }
	static std::vector<uint8_t> free_kinds()
	{
		std::vector<uint8_t> kinds(16);
		// Asks for at most 16 freed buffer kinds and shrinks the vector to the count returned.
		kinds.resize(jrdma_test_free_kinds(kinds.data(), kinds.size()));
		return kinds;
	}
	static Record started_record()
	{
		Record r{};
		// Copies the last CAP_START request into a Record and expects all of its bytes to be
		// filled.
		EXPECT_EQ(jrdma_test_last_request(JRDMA_OP_CAP_START, r.data(), r.size()), r.size());
		return r;
	}

	ScratchDir dir;
	JsonKeys keys;
	std::vector<uint8_t> node0, node1;
};

// Replaces the leading address of a dump line, which differs every run.
std::string masked(const std::string &line)
{
	// Only a line of the form 0x, at least one digit or lowercase hex letter, then ':' is changed.
	// For example, "0x7f00:[511:480]..." becomes "PTR:[511:480]...". Anything else, including
	// uppercase hex, is returned as it is.
	if (line.compare(0, 2, "0x") != 0)
		return line;
	size_t end = 2;
	while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) ||
				     (line[end] >= 'a' && line[end] <= 'f')))
		++end;
	if (end == 2 || end == line.size() || line[end] != ':')
		return line;
	return "PTR:" + line.substr(end + 1);
}

// The first 64-byte line of node 0 prints 16 32-bit words, highest bit range first. Within each
// word the bytes are printed highest address first, so bytes 0..3 appear as 03020100 under [31:0].
const char kNode0Line0[] = "PTR:[511:480]3f3e3d3c[479:448]3b3a3938[447:416]37363534[415:384]33323130"
			   "[383:352]2f2e2d2c[351:320]2b2a2928[319:288]27262524[287:256]23222120"
			   "[255:224]1f1e1d1c[223:192]1b1a1918[191:160]17161514[159:128]13121110"
			   "[127:96]0f0e0d0c[95:64]0b0a0908[63:32]07060504[31:0]03020100";
// The form of every line past the provider's contents, which are read as zero.
const char kZeroLine[] = "PTR:[511:480]00000000[479:448]00000000[447:416]00000000[415:384]00000000"
			 "[383:352]00000000[351:320]00000000[319:288]00000000[287:256]00000000"
			 "[255:224]00000000[223:192]00000000[191:160]00000000[159:128]00000000"
			 "[127:96]00000000[95:64]00000000[63:32]00000000[31:0]00000000";

TEST_F(RdmaDataCapTest, TxCaptureOfBothNodesWritesBothFiles)
{
	// Value 3 selects both nodes, so two output names are required.
	keys["cap_data_start_cap"] = "\"3\"";
	const Outcome r = run({"-d", "qydev0", "-b", "tx", "-f", "CFG", "-w", "OUT:n0.txt,OUT:n1.txt", "-w", "OUT:n2.txt"});
	EXPECT_EQ(r.status, 0) << r.out << r.err;
	EXPECT_EQ(r.out, std::string("cap_position:1,1:tx,2:rx.\n") + kRunning + "data capture finish.\n");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(g_sleeps, 1u);
	EXPECT_EQ(g_slept_seconds, 5u);

	// Byte 10 of the start record is 0x20 because the cap size 2 MB is 0x200000, stored low byte
	// first from byte 8: 00 00 20 00.
	Record expected = expected_record(1, 3);
	expected[10] = 0x20; // cap_size 2 MB at byte 8
	EXPECT_EQ(started_record(), expected);
	uint8_t position = 0;
	// The stop request carries one byte, the capture position.
	jrdma_test_last_request(JRDMA_OP_CAP_STOP, &position, 1);
	EXPECT_EQ(position, 1);
	EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_TX_CAPTURE});

	const auto lines0 = split_lines(read_file(out("n0.txt")));
	ASSERT_EQ(lines0.size(), 32768u); // 2 MB of 64-byte lines
	EXPECT_EQ(masked(lines0[0]), kNode0Line0);
	EXPECT_EQ(masked(lines0[1]), kZeroLine);
	EXPECT_EQ(masked(lines0.back()), kZeroLine);
	// stoul with base 16 stops at ':'. Consecutive lines differ by 64, so each line is the next
	// 64-byte chunk.
	const unsigned long a0 = std::stoul(lines0[0], nullptr, 16);
	EXPECT_EQ(std::stoul(lines0[1], nullptr, 16), a0 + 64);

	const auto lines1 = split_lines(read_file(out("n1.txt")));
	ASSERT_EQ(lines1.size(), 32768u);
	EXPECT_NE(lines1[1].find("[31:0]abababab"), std::string::npos);
	EXPECT_EQ(masked(lines1[2]), kZeroLine);
	// Names beyond two are ignored.
	EXPECT_NE(access(out("n2.txt").c_str(), F_OK), 0);
}

TEST_F(RdmaDataCapTest, BufferKindFollowsPositionAndSize)
{
	// Rows of block word, size in MB, expected position byte, freed kind, size byte and dump line
	// count. For 4 MB: 0x400000 gives byte 10 = 0x40 and 4 MB / 64 = 65536 lines. Above 2 MB the
	// large kind is freed instead of the rx kind.
	const struct {
		const char *block;
		const char *size;
		uint8_t position;
		uint8_t kind;
		uint8_t size_byte; // byte 10 of the record: cap_size >> 16
		size_t lines;
	} cases[] = {
		{"tx", "2", 1, JVQY_FREE_TX_CAPTURE, 0x20, 32768},
		{"rx", "2", 2, JVQY_FREE_RX_CAPTURE, 0x20, 32768},
		{"rx", "4", 2, JVQY_FREE_LARGE_CAPTURE, 0x40, 65536},
		// A block word without a position of its own is captured at 0 above 2 MB.
		{"cqp", "4", 0, JVQY_FREE_LARGE_CAPTURE, 0x40, 65536},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.block) + " " + c.size);
		// Resets the fakes and counters and reinstalls the hooks. The paired TearDown clears them
		// at the end of each row.
		SetUp();
		const Outcome r = run({"-d", "qydev0", "-b", c.block, "-s", c.size, "-f", "CFG", "-w", "OUT:n0.txt"});
		EXPECT_EQ(r.status, 0) << r.out << r.err;
		const Record rec = started_record();
		EXPECT_EQ(rec[0], c.position);
		EXPECT_EQ(rec[10], c.size_byte);
		EXPECT_EQ(free_kinds(), std::vector<uint8_t>{c.kind});
		EXPECT_EQ(split_lines(read_file(out("n0.txt"))).size(), c.lines);
		TearDown();
	}
}

TEST_F(RdmaDataCapTest, HelpAndOptionErrors)
{
	// Sizes 3 (not a power of two), 0 and 2048 (above 1024) print the usage on stdout with status
	// 1. A directory path such as /tmp gets the same "not exist" message as a missing file.
	const struct {
		std::vector<std::string> args;
		int status;
		std::string out;
		std::string err;
	} cases[] = {
		{{"-h"}, 0, kUsage, ""},
		{{"-b", "tx", "-f", "CFG", "-s", "3"}, 1, kUsage, ""},
		{{"-b", "tx", "-f", "CFG", "-s", "0"}, 1, kUsage, ""},
		{{"-b", "tx", "-f", "CFG", "-s", "2048"}, 1, kUsage, ""},
		{{"-x"}, 1, std::string("Unknown option.\n") + kUsage, "/usr/bin/rdma_data_cap: invalid option -- 'x'\n"},
		{{"-b", "tx", "-w", "OUT:a"}, 1, std::string("config file for rdma is empty!\n") + kUsage, ""},
		{{"-f", "CFG", "-w", "OUT:a"}, 1, "", "block cfg is empty err!\n"},
		{{"-b", "TX", "-f", "CFG", "-w", "OUT:a"}, 1, "", "block cfg TX err!\n"},
		{{"-b", "tx", "-f", "/nonexistent/cfg.json", "-w", "OUT:a"}, 1, "file /nonexistent/cfg.json not exist\n", ""},
		{{"-b", "tx", "-f", "/tmp", "-w", "OUT:a"}, 1, "file /tmp not exist\n", ""},
		{{"-b", "tx", "-f", "CFG"}, 1, "", "out put file is empty!\n"},
		{{"-b", "tx", "-f", "CFG", "-w", "/nonexistent/a.txt"}, 1, "", "filepathdirname /nonexistent not exist!\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args.back() : ""));
		const Outcome r = run(c.args);
		EXPECT_EQ(r.status, c.status);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
	}
	// Each of these is rejected before the device list is asked for.
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

TEST_F(RdmaDataCapTest, LargestSizeIsAccepted)
{
	// The start fails with 7, so the run stops before the 1 GB dump is written.
	jrdma_test_set_result(JRDMA_OP_CAP_START, 7); // no gigabyte dump
	// "0x400" is accepted as hex. 1024 MB is 0x40000000, whose bytes 8..11 are 00 00 00 40.
	const Outcome r = run({"-d", "qydev0", "-b", "tx", "-s", "0x400", "-f", "CFG", "-w", "OUT:a"});
	EXPECT_EQ(r.status, 7);
	EXPECT_EQ(started_record()[10], 0x00);
	EXPECT_EQ(started_record()[11], 0x40); // 1024 << 20
}

TEST_F(RdmaDataCapTest, ConfigurationCombinationsRefusedBeforeTheDevice)
{
	// Every row exits with 255 after the position line, and before any device lookup. Bits 0 and 1
	// of cap_data_start_cap both set (3, 7 or 0xf) require two output names and a size of at most
	// 512. A channel_open of 3 is refused whether written in decimal or hex.
	const struct {
		const char *name;
		void (*edit)(JsonKeys &);
		std::vector<std::string> extra;
		std::string out;
	} cases[] = {
		{"unreadable configuration", [](JsonKeys &k) { k.erase("node1_select"); }, {},
		 "parse_input_json err.\n"},
		{"channel open 3 on node0", [](JsonKeys &k) { k["channel_open_node0"] = "\"3\""; }, {},
		 "json cfg error, channel_open_node can not use 3!\n"},
		{"channel open 3 on node1", [](JsonKeys &k) { k["channel_open_node1"] = "\"0x3\""; }, {},
		 "json cfg error, channel_open_node can not use 3!\n"},
		{"both nodes with one name", [](JsonKeys &k) { k["cap_data_start_cap"] = "\"3\""; }, {},
		 "json cfg error, outputfilesnum:1 is not 2!\n"},
		{"both nodes above 512 MB", [](JsonKeys &k) { k["cap_data_start_cap"] = "\"3\""; },
		 {"-w", "OUT:b", "-s", "1024"},
		 "size is too large when cap_data_start_cap is 0x3,should less than 512!\n"},
		{"both node bits among others with one name", [](JsonKeys &k) { k["cap_data_start_cap"] = "\"7\""; }, {},
		 "json cfg error, outputfilesnum:1 is not 2!\n"},
		{"both node bits among others above 512 MB", [](JsonKeys &k) { k["cap_data_start_cap"] = "\"0xf\""; },
		 {"-w", "OUT:b", "-s", "1024"},
		 "size is too large when cap_data_start_cap is 0x3,should less than 512!\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Rebuilds keys for each row, so one row's edits don't carry into the next.
		keys = full_keys();
		c.edit(keys);
		std::vector<std::string> args{"-d", "qydev0", "-b", "rx", "-f", "CFG", "-w", "OUT:a"};
		args.insert(args.end(), c.extra.begin(), c.extra.end());
		const Outcome r = run(args);
		EXPECT_EQ(r.status, 255);
		EXPECT_EQ(r.out, "cap_position:2,1:tx,2:rx.\n" + c.out);
	}
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
}

// One row of device and provider failures. start_cap defaults to "1", which is node 0 only, so one
// output name suffices.
struct DeviceCase {
	const char *name;
	std::vector<std::string> args;
	void (*arrange)();
	int status;
	std::string out_tail; // after the position line
	std::string err;
	bool started;
	std::vector<uint8_t> freed;
	const char *start_cap = "\"1\"";
};

TEST_F(RdmaDataCapTest, DeviceAndProviderFailures)
{
	const std::vector<std::string> tx{"-b", "tx", "-f", "CFG", "-w", "OUT:a", "-d", "qydev0"};
	// Appends words to a copy. In "device not listed" a second -d follows the first, and that
	// later name, qydev, is the one looked up.
	auto with = [](std::vector<std::string> a, std::initializer_list<std::string> more) {
		a.insert(a.end(), more);
		return a;
	};
	// Status codes by failure: open 1, query 2, close 3, dump or mmap 4, missing node 1 name 5.
	// Provider codes pass through as the status. A failed start frees nothing, and every failure
	// after a successful start still frees the tx buffer.
	const DeviceCase cases[] = {
		{"no device list", tx, [] { ibv_fake_fail_device_list(ENOSYS); }, 255,
		 "Failed to get IB devices list", "", false, {}},
		{"position without a kind", {"-b", "cqp", "-f", "CFG", "-w", "OUT:a", "-d", "qydev0"}, [] {}, 255,
		 "cap_position:0 err.-b should be use tx/rx.\n", "", false, {}},
		{"no device name", {"-b", "tx", "-f", "CFG", "-w", "OUT:a"}, [] {}, 255, "", "No IB devices found\n",
		 false, {}},
		{"device not listed", with(tx, {"-d", "qydev"}), [] {}, 255, "", "IB device 'qydev' wasn't found\n",
		 false, {}},
		{"open fails", tx, [] { ibv_fake_fail_open("qydev0"); }, 1, "Failed to open device\n", "", false, {}},
		{"attribute query fails", tx, [] { ibv_fake_set_query_result(EIO); }, 2,
		 "Failed to query device props\n", "", false, {}},
		{"start fails", tx, [] { jrdma_test_set_result(JRDMA_OP_CAP_START, 7); }, 7,
		 "ret=7, jvqy_cap_start err.\n", "", true, {}},
		{"stop fails", tx, [] { jrdma_test_set_result(JRDMA_OP_CAP_STOP, 9); }, 9,
		 std::string(kRunning) + "data capture finish.\nret=9, jvqy_cap_stop failed!\n", "", true,
		 {JVQY_FREE_TX_CAPTURE}},
		{"node1 without a name", tx, [] {}, 5,
		 std::string(kRunning) + "data capture finish.\nparams.output_files[1] is NULL!\n", "", true,
		 {JVQY_FREE_TX_CAPTURE}, "\"2\""},
		{"node0 cannot be mapped", tx, [] { jrdma_test_set_capture_offset(0, 1); }, 4,
		 std::string(kRunning) + "data capture finish.\nFailed to mmap node0\n", "", true,
		 {JVQY_FREE_TX_CAPTURE}},
		{"free fails", tx, [] { jrdma_test_set_result(JRDMA_OP_CAP_FREE, 16); }, 16,
		 std::string(kRunning) + "data capture finish.\nret=16, jvqy_cap_free failed!\n", "", true,
		 {JVQY_FREE_TX_CAPTURE}},
		{"close fails", tx, [] { ibv_fake_set_close_result(EIO); }, 3,
		 std::string(kRunning) + "data capture finish.\nFailed to close device\n", "", true,
		 {JVQY_FREE_TX_CAPTURE}},
	};
	for (const DeviceCase &c : cases) {
		SCOPED_TRACE(c.name);
		SetUp();
		keys["cap_data_start_cap"] = c.start_cap;
		c.arrange();
		const Outcome r = run(c.args);
		EXPECT_EQ(r.status, c.status);
		// Only the cqp row's args[1] differs, and its position prints as 0.
		const std::string position = std::string("cap_position:") + (c.args[1] == "tx" ? "1" : "0") +
					     ",1:tx,2:rx.\n";
		EXPECT_EQ(r.out, position + c.out_tail);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_CAP_START), c.started ? 1u : 0u);
		EXPECT_EQ(free_kinds(), c.freed);
		TearDown();
	}
}

// A dump file that cannot be written fails the run; a link in the way is not
// followed.
TEST_F(RdmaDataCapTest, UnwritableDumpFileFails)
{
	// The output path is a symlink to an existing file. The run must fail with 4, leave the
	// target's contents untouched, and still free the rx buffer.
	const std::string victim = dir.write("victim.txt", "keep");
	ASSERT_EQ(symlink(victim.c_str(), out("link.txt").c_str()), 0);
	const Outcome r = run({"-d", "qydev0", "-b", "rx", "-f", "CFG", "-w", "OUT:link.txt"});
	EXPECT_EQ(r.status, 4);
	EXPECT_NE(r.out.find("can not open file:" + out("link.txt") + "\n"), std::string::npos) << r.out;
	EXPECT_EQ(read_file(victim), "keep");
	EXPECT_EQ(free_kinds(), std::vector<uint8_t>{JVQY_FREE_RX_CAPTURE});
}

TEST_F(RdmaDataCapTest, SignalHandlerFailureFails)
{
	// Replaces SetUp's hooks with one that refuses SIGTSTP. The run fails with status 1 before any
	// device lookup.
	const rdma_data_cap_hooks hooks{interrupting_sleep, refuse_sigtstp};
	rdma_data_cap_set_hooks(&hooks);
	const Outcome r = run({"-d", "qydev0", "-b", "rx", "-f", "CFG", "-w", "OUT:a"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "Error setting up signal handler.\n");
	EXPECT_EQ(ibv_fake_list_calls(), 0u);
	// The handler installed before the failure is taken back.
	struct sigaction now {};
	sigaction(SIGINT, nullptr, &now);
	EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace
