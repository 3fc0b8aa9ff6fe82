/*
 * Captures MP data through the jrdma provider calls into a text dump. run_main checks for root,
 * parses the options, checks the output directory and installs the stop signals. capture() opens
 * the device, starts the capture, maps the provider buffer, then repeats fetch-and-write passes.
 * mp_run's clean-up closes the file, unmaps, clears and frees the capture, closes the device and
 * frees the list, and it runs once whatever step failed. Signals only set a flag that is polled
 * between steps. geteuid, usleep and sigaction go through replaceable hooks.
 */
#include "mp_data_cap.h"

#include "rdma_common.h"

#include <jrdma/jrdma.h>

#include <fcntl.h>
#include <getopt.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr size_t kGroupBytes = 64;
// Whole 64-byte groups in one buffer; datanum is divided by this to count passes.
constexpr size_t kGroups = JVQY_MP_BUFFER_BYTES / kGroupBytes;
constexpr uint64_t kMaxPasses = 65535;
constexpr useconds_t kPassPauseUs = 1500;
constexpr int kStatusUsage = 1;
// The results pass through rdma::exit_status, so open and output failures both exit 1, a close
// failure 3, a mapping failure 4 and a missing device list 255.
constexpr int kStatusNoList = 255;
constexpr int kResultOpenFailed = 1;
constexpr int kResultOutputFailed = 1;
constexpr int kResultCloseFailed = 3;
constexpr int kResultMapFailed = 4;

uid_t default_geteuid() { return ::geteuid(); }
int default_usleep(useconds_t usec) { return ::usleep(usec); }
const mp_data_cap_hooks kDefaultHooks{default_geteuid, default_usleep, ::sigaction};
// The hooks in effect; mp_data_cap_set_hooks replaces them, and null restores the defaults.
mp_data_cap_hooks g_hooks = kDefaultHooks;

// The handler only records the signal; main runs the clean-up at its next
// step, never in the middle of a provider call or a file write.
volatile sig_atomic_t g_caught_signal = 0;

// When several signals arrive, the last one is the one reported.
void handle_mp_data_end(int signo) { g_caught_signal = signo; }

void print_usage(const char *prog)
{
	std::printf("Usage: %s\n", prog);
	std::puts("  -d, --ibdev=<dev>                use IB device <dev>");
	std::puts("  -q, --qpn=<qpn1,qpn2,qpn3,qpn4>   qpns for rdma data capture.A maximum of 4 qpns from different "
		  "GQPs can be configured.split qpns use ,");
	std::puts("  -n, --datanum=<datanum>   mp data group number.default value:1280");
	std::puts("  -w, --output=<output_file.txt>   output file for rdma data capture");
	std::puts("  -h, --help                       print a help text and exit");
	std::puts("  example: ./mp_data_cap -d <dev> -q <qpn1,qpn2...,qpn4> -n <datanum> -w <output_file.txt>");
}

// dirname works on a copy because it may modify its argument. A bare "out.txt" checks ".", which
// exists. The result is false, with a message, when the directory is missing or is not a
// directory.
bool is_dir_exist(const char *path)
{
	std::string copy = path;
	const char *dir = dirname(copy.data());
	struct stat st {};
	if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
		std::fprintf(stderr, "filepathdirname %s not exist!\n", dir);
		return false;
	}
	return true;
}

struct options {
	const char *ibdev = nullptr;
	const char *output = nullptr;
	int64_t datanum = 0;
};

// The list is split at commas into QPNs, appended after those of any earlier -q. It stops silently
// at JVQY_MP_MAX_QPN. A non-numeric token becomes 0, and strtok_r skips empty tokens, so "1,,2"
// adds two. The list is copied because strtok_r writes terminators into it.
void add_qpns(jvqy_mp_capture_req &params, const char *list)
{
	std::string words = list;
	char *save = nullptr;
	for (char *tok = strtok_r(words.data(), ",", &save); tok != nullptr; tok = strtok_r(nullptr, ",", &save)) {
		if (params.qpn_num >= JVQY_MP_MAX_QPN)
			return;
		params.qpn[params.qpn_num++] = static_cast<uint32_t>(std::strtoul(tok, nullptr, 10));
	}
}

// Returns -1 to go on, else the status to exit with.
int parse_options(int argc, char **argv, const char *prog, options &opt, jvqy_mp_capture_req &params)
{
	static const option kLongOptions[] = {
		{"help", no_argument, nullptr, 'h'},
		{"ibdev", required_argument, nullptr, 'd'},
		{"qpn", required_argument, nullptr, 'q'},
		{"datanum", required_argument, nullptr, 'n'},
		{"output", required_argument, nullptr, 'w'},
		{nullptr, 0, nullptr, 0},
	};
	optind = 0; // full re-initialisation, so that every run parses afresh
	for (;;) {
		const int c = getopt_long(argc, argv, "hDd:q:n:w:", kLongOptions, nullptr);
		switch (c) {
		case -1:
			// -1 tells the caller to go on; a status of 0 or more tells it to exit.
			return -1;
		case 'h':
			print_usage(prog);
			return 0;
		case 'd':
			opt.ibdev = optarg;
			break;
		case 'q':
			add_qpns(params, optarg);
			break;
		case 'n':
			// The value is cut to 32 bits before the sign check. With a 64-bit long, "4294967295"
			// becomes -1 and is refused, and a non-numeric word becomes 0.
			opt.datanum = static_cast<int32_t>(std::strtol(optarg, nullptr, 10));
			if (opt.datanum < 0) {
				// A negative count would wrap into a huge number of passes.
				std::printf("ERROR - datanum %s can not be negative!\n", optarg);
				print_usage(prog);
				return kStatusUsage;
			}
			break;
		case 'w':
			opt.output = optarg;
			break;
		default:
			std::puts("ERROR - Unknown option.");
			print_usage(prog);
			return kStatusUsage;
		}
	}
}

// ---- the decoded views of one group ----

struct mp_bits {
	// A field is given by its word index among a group's 16 words, its lowest bit and its width.
	uint8_t word;
	uint8_t lo;
	uint8_t width;
};

struct mp_line {
	// The format has exactly count %04x conversions; the fields past count are passed as 0 and
	// left unused.
	const char *format;
	mp_bits fields[5];
	int count;
};

// Words 0 to 3, decoded the same way at the head of both layouts.
const mp_line kHeadLines[] = {
	{"delta_data=0x%04x,        num_QP_perQP=0x%04x,       num_vf_acQPS=0x%04x,       pkt_cnt=0x%04x\n",
	 {{0, 0, 32}, {1, 0, 16}, {1, 16, 16}, {2, 0, 11}}, 4},
	{"num_QP_perQP_scal=0x%04x, num_vf_acQPS_scal=0x%04x,  QP_type=0x%04x,            RTT_num=0x%04x\n",
	 {{2, 11, 5}, {2, 16, 4}, {2, 20, 1}, {2, 21, 2}}, 4},
	{"Flag_newRTT=0x%04x,       CNP_num=0x%04x,            tx_token=0x%04x,           rx_token=0x%04x\n",
	 {{2, 23, 1}, {2, 24, 8}, {3, 0, 16}, {3, 16, 16}}, 4},
};

const char kBurstLine[] =
	"burst_congestion=0x%04x,  CNT=0x%04x,                token_period=0x%04x,       rtt_period=0x%04x\n";

const mp_line kDcqcnLines[] = {
	kHeadLines[0], kHeadLines[1], kHeadLines[2],
	{kBurstLine, {{4, 0, 4}, {4, 4, 28}, {5, 0, 16}, {5, 16, 5}}, 4},
	{"rsv=0x%04x,               token_loaned_QP_tx=0x%04x, token_step_tx=0x%04x,      deactivation_flag=0x%04x\n",
	 {{5, 21, 11}, {6, 0, 12}, {6, 12, 18}, {6, 30, 1}}, 4},
	{"updata_flag=0x%04x,       token_step_rx=0x%04x,      token_loaned_QP_rx=0x%04x, read_flg=0x%04x,      "
	 "rsv=0x%04x\n",
	 {{6, 31, 1}, {7, 0, 18}, {7, 18, 12}, {7, 30, 1}, {7, 31, 1}}, 5},
	{"Rc=0x%04x,               Rt=0x%04x,                 alpha=0x%04x,              time_alpha=0x%04x\n",
	 {{8, 0, 32}, {9, 0, 32}, {10, 0, 16}, {10, 16, 16}}, 4},
	{"BC=0x%04x,                T=0x%04x,                  couter=0x%04x,             RatioStep=0x%04x\n",
	 {{11, 0, 16}, {11, 16, 16}, {12, 0, 32}, {13, 0, 32}}, 4},
	{"time_T=0x%04x,            i=0x%04x,                  CNP_resi=0x%04x,           state_congetion=0x%04x\n",
	 {{14, 0, 16}, {14, 16, 16}, {15, 0, 8}, {15, 8, 3}}, 4},
	{"rsv=0x%04x,               S=0x%04x,                  rsv=0x%04x,                time_ac=0x%04x\n",
	 {{15, 11, 1}, {15, 12, 2}, {15, 14, 2}, {15, 16, 16}}, 4},
};

const mp_line kRttLines[] = {
	kHeadLines[0], kHeadLines[1], kHeadLines[2],
	{"T1-1=0x%04x,              T2-1=0x%04x,               T4-1=0x%04x,               T5-1=0x%04x\n",
	 {{4, 0, 16}, {4, 16, 16}, {5, 0, 16}, {5, 16, 16}}, 4},
	{"T1-2=0x%04x,              T2-2=0x%04x,               T4-2=0x%04x,               T5-2=0x%04x\n",
	 {{6, 0, 16}, {6, 16, 16}, {7, 0, 16}, {7, 16, 16}}, 4},
	{kBurstLine, {{8, 0, 4}, {8, 4, 28}, {9, 0, 16}, {9, 16, 5}}, 4},
	{"token_loaned_QP_tx=0x%04x,token_step_tx=0x%04x,      deactivation_flag=0x%04x,  updata_flag=0x%04x\n",
	 {{10, 0, 12}, {10, 12, 18}, {10, 30, 1}, {10, 31, 1}}, 4},
	{"token_step_rx=0x%04x,     token_loaned_QP_rx=0x%04x, read_flg=0x%04x\n",
	 {{11, 0, 18}, {11, 18, 12}, {11, 30, 1}}, 3},
	{"rate_old=0x%04x,          prev_rtt=0x%04x,           rtt_diff_old=0x%04x,        ai_count=0x%04x\n",
	 {{12, 0, 32}, {13, 0, 16}, {13, 16, 16}, {14, 0, 16}}, 4},
	{"state_congetion=0x%04x,   time_ac=0x%04x,\n", {{15, 8, 3}, {15, 16, 16}}, 2},
};

// The layout of a code type: DCQCN for 1 and 6, RTT for 0, 2, 3 and 4.
const mp_line *layout_of(uint8_t code_type, size_t *lines)
{
	switch (code_type) {
	case 1:
	case 6:
		*lines = std::size(kDcqcnLines);
		return kDcqcnLines;
	case 0:
	case 2:
	case 3:
	case 4:
		*lines = std::size(kRttLines);
		return kRttLines;
	default:
		return nullptr;
	}
}

// Width 32 is handled apart because shifting a 32-bit 1 by 32 is undefined. For {2, 11, 5} the
// result is (w[2] >> 11) & 0x1f.
unsigned bits_of(const uint32_t *w, const mp_bits &b)
{
	const uint32_t mask = b.width >= 32 ? 0xFFFFFFFFu : (1u << b.width) - 1;
	return (w[b.word] >> b.lo) & mask;
}

// Writes one group: its label, four lines of four raw words and the decoded
// record. False for a code type without a layout, after the first word.
bool write_group(FILE *out, unsigned gqp, size_t offset, const uint8_t *group, uint8_t code_type)
{
	// The group number counts from the start of the whole buffer, not from the start of this GQP's
	// portion.
	std::fprintf(out, "L2D[%u] group:%u\n", gqp, static_cast<unsigned>(offset / kGroupBytes));
	uint32_t w[16];
	for (int i = 0; i < 16; ++i)
		w[i] = rdma::le32(group + 4 * i);
	size_t lines = 0;
	const mp_line *layout = layout_of(code_type, &lines);
	for (int row = 0; row < 4; ++row) {
		// Each row is labelled with its address in the mapped buffer.
		std::fprintf(out, "%p: ", static_cast<const void *>(group + 16 * row));
		for (int col = 0; col < 4; ++col) {
			std::fprintf(out, "0x%08x ", w[4 * row + col]);
			// The check sits inside the loop, so with an unknown code type the label and the first
			// word are written before the message goes to stdout.
			if (layout == nullptr) {
				std::printf("mcode_type:%d not valid!\n", code_type);
				return false;
			}
		}
		std::fputc('\n', out);
	}
	for (size_t i = 0; i < lines; ++i) {
		const mp_line &l = layout[i];
		unsigned v[5] = {};
		for (int f = 0; f < l.count; ++f)
			v[f] = bits_of(w, l.fields[f]);
		std::fprintf(out, l.format, v[0], v[1], v[2], v[3], v[4]);
	}
	return true;
}

// One pass over the buffer. Each GQP's portion is rounded up to whole
// groups; a group that would pass the end of the buffer is not written.
int jvqy_write_mp_data(FILE *out, const jvqy_mp_capture_resp &resp, const uint8_t *buf)
{
	// A gqp_num of 0 writes nothing and succeeds.
	const unsigned n = std::min<unsigned>(resp.gqp_num, JVQY_MP_MAX_QPN);
	if (n == 0)
		return 0;
	// c carries over between GQPs, so each portion is rounded up to whole groups. If the buffer
	// were 640 bytes and n were 3, the portion would be 213 bytes: GQP 0 gets groups 0 to 3, GQP 1
	// groups 4 to 7, and GQP 2 only groups 8 and 9, cut off by the buffer's end.
	const size_t portion = JVQY_MP_BUFFER_BYTES / n;
	size_t c = 0;
	for (unsigned i = 0; i < n; ++i) {
		const size_t start = c;
		for (; c - start < portion && c + kGroupBytes <= JVQY_MP_BUFFER_BYTES; c += kGroupBytes)
			if (!write_group(out, i, c, buf + c, resp.code_type))
				return -1;
	}
	return 0;
}

// One run's state; the clean-up undoes only what exists, once.
struct mp_run {
	ibv_device **orig_dev_list = nullptr;
	ibv_context *ctx = nullptr;
	// Set only after jvqy_mp_capture succeeds, so the clear and the free run only for a started
	// capture.
	bool captured = false;
	jvqy_mp_gqps cap_gqps{};
	std::optional<rdma::Mapping> mmap_va;
	FILE *file = nullptr;
	int ret = 0;

	// Clean-up runs in reverse order of setup, resetting each member so that a second call does
	// nothing. A failed capture free or device close overwrites ret.
	void mp_cap_free()
	{
		if (file != nullptr) {
			std::fclose(file);
			file = nullptr;
		}
		// Unmapped while the device context is still open.
		mmap_va.reset();
		if (ctx != nullptr) {
			if (captured) {
				jvqy_mp_capture_clear(ctx, &cap_gqps);
				if (const int code = jvqy_cap_free(ctx, JVQY_FREE_MP_CAPTURE); code != 0) {
					std::fprintf(stderr, "cap free %d\n", code);
					ret = code;
				}
				captured = false;
			}
			if (ibv_close_device(ctx) != 0) {
				std::fputs("Failed to close device\n", stderr);
				ret = kResultCloseFailed;
			}
			ctx = nullptr;
		}
		if (orig_dev_list != nullptr) {
			ibv_free_device_list(orig_dev_list);
			orig_dev_list = nullptr;
		}
	}
	~mp_run() { mp_cap_free(); }

	// A stop signal seen between steps ends the run through the clean-up.
	bool stopped() const
	{
		// Read once, so the test and the message use the same value.
		const int signo = g_caught_signal;
		if (signo == 0)
			return false;
		std::printf("caught signal %d, start cap free!\n", signo);
		return true;
	}
};

int open_output(const char *path)
{
	// Opened without following a link: the tool runs as root and the name
	// may point into a directory that others can write.
	return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// From the device lookup to the last pass; the caller cleans up.
void capture(mp_run &run, const options &opt, jvqy_mp_capture_req &params)
{
	// A missing -d is reported the same way as no devices.
	if (opt.ibdev == nullptr) {
		std::fputs("No IB devices found\n", stderr);
		run.ret = -1;
		return;
	}
	ibv_device *dev = rdma::find_device(run.orig_dev_list, opt.ibdev);
	if (dev == nullptr) {
		std::fprintf(stderr, "ERROR - IB device '%s' wasn't found\n", opt.ibdev);
		run.ret = -1;
		return;
	}
	run.ctx = ibv_open_device(dev);
	if (run.ctx == nullptr) {
		std::fputs("ERROR - Failed to open device\n", stderr);
		run.ret = kResultOpenFailed;
		return;
	}
	// Only the query's return code is used, as a check that the device answers.
	ibv_device_attr attr{};
	if (const int c = ibv_query_device(run.ctx, &attr); c != 0) {
		std::fprintf(stderr, "ERROR - ibv_query_device (%d) %s\n", c, opt.ibdev);
		run.ret = c;
		return;
	}
	// The stop flag is checked before the capture starts and before every pass, never in the
	// middle of one.
	if (run.stopped())
		return;
	jvqy_mp_capture_resp resp{};
	if (const int code = jvqy_mp_capture(run.ctx, &params, &resp); code != 0) {
		std::printf("ret=%d, jvqy_mp_capture failed!\n", code);
		run.ret = code;
		return;
	}
	run.captured = true;
	std::printf("jvqy_mp_capture info:mccode_type=%d(1:DCQCN,2:RTT,3:BASERTT,4:PID,6:TELURA),gqp_num=%d\n",
		    resp.code_type, resp.gqp_num);
	// The answer holds four ids at most, one per requested QPN.
	resp.gqp_num = std::min<uint8_t>(resp.gqp_num, JVQY_MP_MAX_QPN);
	// cap_gqps keeps the GQP ids so that the clean-up can clear exactly this capture.
	run.cap_gqps.num = resp.gqp_num;
	for (unsigned i = 0; i < resp.gqp_num; ++i) {
		std::printf("index=%d,gqpid=%u\n", i, resp.gqp[i]);
		run.cap_gqps.gqp[i] = resp.gqp[i];
	}
	run.mmap_va.emplace(run.ctx, resp.mmap_offset, JVQY_MP_BUFFER_BYTES);
	if (!run.mmap_va->ok()) {
		std::fputs("Failed to mmap for mp cap\n", stderr);
		run.ret = kResultMapFailed;
		return;
	}
	const int fd = open_output(opt.output);
	// On success fdopen owns fd; when it fails, fd is closed here.
	run.file = fd >= 0 ? fdopen(fd, "w") : nullptr;
	if (run.file == nullptr) {
		if (fd >= 0)
			close(fd);
		std::printf("can not open file:%s\n", opt.output);
		run.ret = kResultOutputFailed;
		return;
	}
	// If kGroups were 1000, datanum 0 or 999 would give 1 pass, datanum 1000 would give 2, and any
	// count is capped at 65535 passes.
	const uint64_t passes = std::min<uint64_t>(static_cast<uint64_t>(opt.datanum) / kGroups + 1, kMaxPasses);
	for (uint64_t pass = 0; pass < passes; ++pass) {
		if (run.stopped())
			return;
		// ret is 0 on entry to each pass, so after |= it holds the fetch's code.
		run.ret |= jvqy_mp_get_data(run.ctx, 0);
		if (run.ret != 0) {
			std::printf("ret=%d, jvqy_mp_get_data failed!\n", run.ret);
			return;
		}
		// The pause between the fetch and reading the buffer; its return is ignored.
		g_hooks.usleep_fn(kPassPauseUs);
		run.ret |= jvqy_write_mp_data(run.file, resp, run.mmap_va->data());
		if (run.ret != 0) {
			std::printf("ret=%d, jvqy_write_mp_data failed!\n", run.ret);
			return;
		}
	}
	// stdio buffers the writes, so an error may surface only at the flush or in the stream's error
	// flag.
	if (std::fflush(run.file) != 0 || std::ferror(run.file)) {
		std::printf("can not write file:%s\n", opt.output);
		run.ret = kResultOutputFailed;
	}
}

int run_main(int argc, char **argv)
{
	// argv[0] may be missing when argc is 0; base_name then gives "".
	const char *prog = rdma::base_name(argc > 0 ? argv[0] : nullptr);
	if (g_hooks.geteuid_fn() != 0) {
		std::fprintf(stderr, "Error: %s must be run as root.\n", prog);
		return kStatusUsage;
	}
	jvqy_mp_capture_req params{};
	params.use_l2d = 1;
	options opt;
	// A status of 0 or more means exit now: 0 after help, 1 after a bad option or a negative
	// datanum.
	if (const int status = parse_options(argc, argv, prog, opt, params); status >= 0)
		return status;
	if (opt.output == nullptr) {
		std::puts("ERROR - output_file not config!");
		return kStatusUsage;
	}
	if (!is_dir_exist(opt.output)) {
		std::printf("ERROR - output_file:%s not exist!\n", opt.output);
		return kStatusUsage;
	}
	// Cleared so that a flag left by an earlier in-process run cannot stop this one.
	g_caught_signal = 0;
	// Declared before run so that it is destroyed after it: the old handlers come back only after
	// the clean-up.
	rdma::StopSignals signals;
	if (!signals.install(handle_mp_data_end, g_hooks.sigaction_fn)) {
		std::puts("Error setting up signal handler.");
		return kStatusUsage;
	}
	mp_run run;
	run.orig_dev_list = ibv_get_device_list(nullptr);
	if (run.orig_dev_list == nullptr) {
		std::perror("ERROR - Failed to get IB devices list");
		// Returned before any capture; run's destructor then finds nothing to free.
		return kStatusNoList;
	}
	capture(run, opt, params);
	// The clean-up runs explicitly so that close and free failures reach ret before ret is
	// returned.
	run.mp_cap_free();
	return run.ret;
}

} // namespace

void mp_data_cap_set_hooks(const mp_data_cap_hooks *hooks)
{
	// The hooks are copied; null restores the defaults.
	g_hooks = hooks != nullptr ? *hooks : kDefaultHooks;
}

int mp_data_cap_main(int argc, char **argv)
{
	const int result = run_main(argc, argv);
	// Both streams are flushed before the status is returned, also when the tool runs inside
	// another process.
	std::fflush(stdout);
	std::fflush(stderr);
	return rdma::exit_status(result);
}
