/*
 * Runs one data capture on a named RDMA device, from the command line to the output files. run
 * installs the stop-signal handlers, parses the options and the JSON configuration, checks them,
 * picks the free kind from the size and position, and opens the device. capture_on_device then
 * starts the capture, polls until a signal sets g_stop_capture, stops it, maps and writes each
 * chosen node buffer, and frees the capture. g_hooks supplies the sleep and sigaction used by the
 * wait and the install, so a caller can run the loop without waiting. The run's result passes
 * through rdma::exit_status to become the process status.
 */
#include "rdma_data_cap.h"

#include "cap_config.h"
#include "rdma_common.h"

#include <fcntl.h>
#include <getopt.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr unsigned kPollSeconds = 5;
// Sizes are in megabytes. When both nodes are dumped, the size may not exceed kMaxBothNodesSizeMb.
constexpr uint16_t kDefaultSizeMb = 2;
constexpr uint16_t kMaxSizeMb = 1024;
constexpr uint16_t kMaxBothNodesSizeMb = 512;
// 1 is for bad usage, a failed handler install or a failed device open. 255 is for configuration
// and lookup errors. 2 to 5 are for query, close and per-node dump failures.
constexpr int kStatusUsage = 1;
constexpr int kStatusConfig = 255;
constexpr int kResultQuery = 2;
constexpr int kResultClose = 3;
constexpr int kResultNode0 = 4;
constexpr int kResultNode1 = 5;
constexpr size_t kLineBytes = 64;

// Set only by the signal handler; the wait loop reads it.
volatile sig_atomic_t g_stop_capture = 0;

// Starts with the real sleep and sigaction; rdma_data_cap_set_hooks replaces them.
rdma_data_cap_hooks g_hooks{::sleep, ::sigaction};

struct params {
	const char *ibdev = nullptr;
	const char *capposition = nullptr;
	const char *cfgfile = nullptr;
	uint16_t size = 0;
	// Holds up to two output names in -w order. output_files_num counts the filled slots, and any
	// names beyond two are dropped.
	std::array<std::string, 2> output_files;
	uint8_t output_files_num = 0;
};

const int kStopSignals[] = {SIGINT, SIGTSTP, SIGQUIT};

void stop_capture_signal(int)
{
	// The handler only sets the flag. The wait loop sees it at its next check, which comes after
	// at most one sleep.
	g_stop_capture = 1;
}

// Installs the stop handler for the three signals and puts the previous
// handlers back when the run ends, so that an in-process caller keeps its own.
class StopSignals {
public:
	bool install()
	{
		struct sigaction act {};
		act.sa_handler = stop_capture_signal;
		sigemptyset(&act.sa_mask);
		for (size_t i = 0; i < std::size(kStopSignals); ++i) {
			if (g_hooks.sigaction_fn(kStopSignals[i], &act, &old_[i]) != 0)
				return false;
			// Counts the handlers installed so far, so that if a later signal fails the destructor
			// restores only those.
			installed_ = i + 1;
		}
		return true;
	}
	~StopSignals()
	{
		// Restores through the real sigaction, not the hook.
		for (size_t i = 0; i < installed_; ++i)
			::sigaction(kStopSignals[i], &old_[i], nullptr);
	}

private:
	std::array<struct sigaction, std::size(kStopSignals)> old_{};
	size_t installed_ = 0;
};

void show_usage(const char *prog)
{
	std::printf("Usage: %s\n", prog);
	std::puts("  -d, --ibdev=<dev>                use IB device <dev>");
	std::puts("  -b, --capposition=<cap_block>    capture block for rdma data capture");
	std::puts("  -f, --cfgfile=<cap_cfg.json>     config file for rdma data capture");
	std::puts("  -w, --output=<output_file_node0.txt, output_file_node1.txt>   output file for rdma data capture");
	std::puts("  -s, --size=<size>                capture block size in mb, must be a positive power of two "
		  "(default:2,max size 1024)");
	std::puts("  -h, --help                       print a help text and exit");
	std::puts("  example: ./rdma_data_cap -d <dev> -b <cap_block> -s <size> -f <rx_cap_data.json> "
		  "-w <output_filenode0.txt,output_file_node1.txt>");
}

// The configuration must be a regular file: anything else has no JSON text
// to read and may claim a length no allocation can hold.
bool check_file_exist(const char *path)
{
	struct stat st {};
	return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool check_output_dir(const std::string &name)
{
	if (name.empty()) {
		std::fputs("out put file is empty!\n", stderr);
		return false;
	}
	std::string copy = name;
	// dirname may change its argument, so it works on a copy. A bare name such as "out.txt" gives
	// ".", which checks the current directory.
	const char *dir = dirname(copy.data());
	struct stat st {};
	if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
		std::fprintf(stderr, "filepathdirname %s not exist!\n", dir);
		return false;
	}
	return true;
}

bool check_params(params &p)
{
	if (p.capposition == nullptr) {
		std::fputs("block cfg is empty err!\n", stderr);
		return false;
	}
	// Only these four block names pass. "cqp" and "mp" leave cap_position at 0 from parse_options.
	static const char *const kBlocks[] = {"tx", "rx", "cqp", "mp"};
	bool known = false;
	for (const char *block : kBlocks)
		known = known || std::strcmp(p.capposition, block) == 0;
	if (!known) {
		std::fprintf(stderr, "block cfg %s err!\n", p.capposition);
		return false;
	}
	// cfgfile is not null here, because run checks it before this call.
	if (!check_file_exist(p.cfgfile)) {
		std::printf("file %s not exist\n", p.cfgfile);
		return false;
	}
	// Only the directory of the first output name is checked here.
	if (!check_output_dir(p.output_files[0]))
		return false;
	// A run without -s uses 2 MB.
	if (p.size == 0)
		p.size = kDefaultSizeMb;
	return true;
}

void add_output_names(params &p, const char *list)
{
	std::string names = list;
	char *save = nullptr;
	// strtok_r splits a copy, so the option text stays whole. Empty fields are skipped: "a,,b"
	// gives a and b.
	for (char *tok = strtok_r(names.data(), ",", &save); tok != nullptr; tok = strtok_r(nullptr, ",", &save)) {
		// A third name and any later ones are dropped. Repeated -w options fill the same two
		// slots.
		if (p.output_files_num >= p.output_files.size())
			return;
		p.output_files[p.output_files_num++] = tok;
	}
}

bool valid_size(unsigned long mb)
{
	// mb & (mb - 1) is zero only for powers of two. 8 & 7 = 0 passes, while 6 & 5 = 4 fails. 1 is
	// a power of two but is below the minimum.
	return mb >= 2 && mb <= kMaxSizeMb && (mb & (mb - 1)) == 0;
}

// Parses the options into p and cfg. Returns -1 to go on, else the status to
// exit with.
int parse_options(int argc, char **argv, const char *prog, params &p, cap_cfg &cfg)
{
	static const option kLongOptions[] = {
		{"help", no_argument, nullptr, 'h'},
		{"ibdev", required_argument, nullptr, 'd'},
		{"capposition", required_argument, nullptr, 'b'},
		{"size", required_argument, nullptr, 's'},
		{"cfgfile", required_argument, nullptr, 'f'},
		{"output", required_argument, nullptr, 'w'},
		{nullptr, 0, nullptr, 0},
	};
	optind = 0; // full re-initialisation, so that every run parses afresh
	for (;;) {
		const int c = getopt_long(argc, argv, "hd:b:s:f:w:", kLongOptions, nullptr);
		if (c == -1)
			return -1;
		switch (c) {
		case 'h':
			show_usage(prog);
			return 0;
		case 'd':
			p.ibdev = optarg;
			break;
		case 'b':
			p.capposition = optarg;
			// Any position other than tx and rx stores 0. That reads no timing keys, and run
			// refuses it when the size is 2 MB.
			cfg.cap_position = std::strcmp(optarg, "tx") == 0   ? CAP_POSITION_TX
					   : std::strcmp(optarg, "rx") == 0 ? CAP_POSITION_RX
									    : 0;
			break;
		case 's': {
			// Base 0 accepts decimal, hex with 0x, and octal with a leading 0. The remainder by
			// 65536 wraps large values, so 65538 becomes 2 and passes.
			const unsigned long mb = std::strtoul(optarg, nullptr, 0) % 65536;
			if (!valid_size(mb)) {
				show_usage(prog);
				return kStatusUsage;
			}
			p.size = static_cast<uint16_t>(mb);
			break;
		}
		case 'f':
			p.cfgfile = optarg;
			break;
		case 'w':
			add_output_names(p, optarg);
			break;
		// Also covers a missing option argument, which getopt_long reports as '?' with this option
		// string.
		default:
			std::puts("Unknown option.");
			show_usage(prog);
			return kStatusUsage;
		}
	}
}

// The configuration checks that need no device. Returns -1 to go on.
int check_configuration(const params &p, cap_cfg &cfg)
{
	if (!parse_input_json(p.cfgfile, &cfg)) {
		std::puts("parse_input_json err.");
		return kStatusConfig;
	}
	if (cfg.channel_open_node0 == 3 || cfg.channel_open_node1 == 3) {
		std::puts("json cfg error, channel_open_node can not use 3!");
		return kStatusConfig;
	}
	// Both nodes are dumped whenever both bits are set, whatever the other bits say.
	if ((cfg.cap_data_start_cap & 3u) == 3u) {
		// dump_nodes writes node n to output_files[n], so both names are needed.
		if (p.output_files_num != 2) {
			std::printf("json cfg error, outputfilesnum:%u is not 2!\n", p.output_files_num);
			return kStatusConfig;
		}
		if (p.size > kMaxBothNodesSizeMb) {
			std::puts("size is too large when cap_data_start_cap is 0x3,should less than 512!");
			return kStatusConfig;
		}
	}
	return -1;
}

// Writes len / 64 lines, each the address of its first byte and its sixteen
// words. A file that cannot be opened or written fails the dump.
bool write_capture_file(const uint8_t *buf, const std::string &path, size_t len)
{
	// Opened without following a link: the tool runs as root and the name
	// may point into a directory that others can write.
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
	// fdopen takes over the descriptor. The descriptor is closed by hand only when fdopen fails.
	FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
	if (out == nullptr) {
		if (fd >= 0)
			close(fd);
		std::printf("can not open file:%s\n", path.c_str());
		return false;
	}
	bool ok = true;
	// Only whole 64-byte lines are written, and a shorter tail is dropped. For 2 MB that is
	// 2097152 / 64 = 32768 lines.
	for (size_t off = 0; ok && off + kLineBytes <= len; off += kLineBytes) {
		// The printed address is where the line sits in this process's mapping.
		ok = std::fprintf(out, "%p:", static_cast<const void *>(buf + off)) >= 0 &&
		     rdma::print_512bit_groups(out, buf + off) == 0 && std::fputc('\n', out) != EOF;
	}
	// The close result counts too, since buffered output is written at that point.
	ok = std::fclose(out) == 0 && ok;
	if (!ok)
		std::printf("can not write file:%s\n", path.c_str());
	return ok;
}

// Per node: the mapping offset from the start answer, the two messages, and the result returned
// when that node fails.
struct node_dump {
	uint64_t offset;
	const char *map_failed;
	const char *no_name;
	int failure;
};

// Maps and writes the nodes chosen by cap_data_start_cap, node0 first; the
// first failing node ends the dump. Every mapping is gone on return.
int dump_nodes(ibv_context *ctx, const params &p, const cap_cfg &cfg, const jvqy_cap_start_resp &resp)
{
	const node_dump nodes[2] = {
		{resp.node0_offset, "Failed to mmap node0\n", "params.output_files[0] is NULL!\n", kResultNode0},
		{resp.node1_offset, "Failed to mmap node1\n", "params.output_files[1] is NULL!\n", kResultNode1},
	};
	for (int n = 0; n < 2; ++n) {
		// Bit 0 of cap_data_start_cap chooses node 0 and bit 1 chooses node 1, so 0x2 dumps only
		// node 1.
		if ((cfg.cap_data_start_cap & (1u << n)) == 0)
			continue;
		// Maps cap_size bytes, which is p.size shifted left by 20, at the offset the start answer
		// gave for this node.
		const rdma::Mapping buf(ctx, nodes[n].offset, static_cast<size_t>(cfg.cap_size));
		if (!buf.ok()) {
			std::fputs(nodes[n].map_failed, stdout);
			return nodes[n].failure;
		}
		// Checked after mapping. With only one name given, node 1 fails here.
		if (n >= p.output_files_num) {
			std::fputs(nodes[n].no_name, stdout);
			return nodes[n].failure;
		}
		if (!write_capture_file(buf.data(), p.output_files[n], buf.size()))
			return nodes[n].failure;
	}
	return 0;
}

// The device part of the run: from the attribute query to the free. Returns
// the program's result.
int capture_on_device(ibv_context *ctx, const params &p, cap_cfg &cfg, uint8_t free_kind)
{
	if (rdma::query_device_attrs(ctx) != 0) {
		std::puts("Failed to query device props");
		return kResultQuery;
	}
	jvqy_cap_start_resp resp{};
	int result = jvqy_cap_start(ctx, &cfg, &resp);
	if (result != 0) {
		std::printf("ret=%d, jvqy_cap_start err.\n", result);
		return result;
	}
	// Only a stop signal ends this loop.
	while (g_stop_capture != 1) {
		std::puts("Running... Press CTRL+C to stop data capture.");
		std::fflush(stdout);
		g_hooks.sleep_fn(kPollSeconds);
	}
	std::puts("data capture finish.");

	// The stop comes before the dump. A failed stop skips the dump, but the free below still runs.
	result = jvqy_cap_stop(ctx, cfg.cap_position);
	if (result != 0)
		std::printf("ret=%d, jvqy_cap_stop failed!\n", result);
	else
		result = dump_nodes(ctx, p, cfg, resp);

	// Runs on every path after a successful start, with the kind chosen in run.
	const int freed = jvqy_cap_free(ctx, free_kind);
	if (freed != 0) {
		// A buffer the provider could not release is a failure of the run too.
		std::printf("ret=%d, jvqy_cap_free failed!\n", freed);
		if (result == 0)
			result = freed;
	}
	return result;
}

int run(int argc, char **argv)
{
	cap_cfg cfg{};
	params p;
	const char *prog = rdma::base_name(argc > 0 ? argv[0] : nullptr);

	StopSignals signals;
	// Cleared before the install, so a stop left over from an earlier in-process run does not end
	// this one at once.
	g_stop_capture = 0;
	if (!signals.install()) {
		std::puts("Error setting up signal handler.");
		return kStatusUsage;
	}
	// status is 0 after help and 1 after a bad option or size; -1 means go on.
	if (const int status = parse_options(argc, argv, prog, p, cfg); status >= 0)
		return status;
	if (p.cfgfile == nullptr) {
		std::puts("config file for rdma is empty!");
		show_usage(prog);
		return kStatusUsage;
	}
	if (!check_params(p))
		return kStatusUsage;
	std::printf("cap_position:%d,1:tx,2:rx.\n", cfg.cap_position);
	if (const int status = check_configuration(p, cfg); status >= 0)
		return status;
	// Converts megabytes to bytes: 2 << 20 = 2097152.
	cfg.cap_size = static_cast<uint64_t>(p.size) << 20;

	ibv_device **list = ibv_get_device_list(nullptr);
	if (list == nullptr) {
		std::fputs("Failed to get IB devices list", stdout);
		return kStatusConfig;
	}
	// Sizes above 2 MB use the large-capture free for any position. The only smaller valid size, 2
	// MB, needs tx or rx to pick a free kind, and any other position is refused there.
	uint8_t free_kind = JVQY_FREE_LARGE_CAPTURE;
	if (p.size <= 2) {
		if (cfg.cap_position == CAP_POSITION_TX) {
			free_kind = JVQY_FREE_TX_CAPTURE;
		} else if (cfg.cap_position == CAP_POSITION_RX) {
			free_kind = JVQY_FREE_RX_CAPTURE;
		} else {
			std::printf("cap_position:%u err.-b should be use tx/rx.\n", cfg.cap_position);
			ibv_free_device_list(list);
			return kStatusConfig;
		}
	}
	// Checked after the list is fetched, so this path frees the list as well.
	if (p.ibdev == nullptr) {
		std::fputs("No IB devices found\n", stderr);
		ibv_free_device_list(list);
		return kStatusConfig;
	}
	ibv_device *dev = rdma::find_device(list, p.ibdev);
	if (dev == nullptr) {
		std::fprintf(stderr, "IB device '%s' wasn't found\n", p.ibdev);
		ibv_free_device_list(list);
		return kStatusConfig;
	}
	ibv_context *ctx = ibv_open_device(dev);
	if (ctx == nullptr) {
		std::puts("Failed to open device");
		ibv_free_device_list(list);
		return kStatusUsage;
	}
	int result = capture_on_device(ctx, p, cfg, free_kind);
	// A close failure replaces any earlier result with 3.
	if (ibv_close_device(ctx) != 0) {
		std::puts("Failed to close device");
		result = kResultClose;
	}
	ibv_free_device_list(list);
	return result;
}

} // namespace

void rdma_data_cap_set_hooks(const rdma_data_cap_hooks *hooks)
{
	// A null pointer restores the real sleep and sigaction.
	g_hooks = hooks != nullptr ? *hooks : rdma_data_cap_hooks{::sleep, ::sigaction};
}

int rdma_data_cap_main(int argc, char **argv)
{
	const int result = run(argc, argv);
	std::fflush(stdout);
	std::fflush(stderr);
	// The run's result passes through rdma::exit_status before it becomes the status.
	return rdma::exit_status(result);
}
