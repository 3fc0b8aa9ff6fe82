/*
 * Reads or sets the provider's log-trace switch on the device named by -d. run parses the options,
 * refuses -g together with -s, and makes a read the default when no -s is given. jvqy_ops then
 * opens the device, queries its attributes, does the read or the write, and closes the device. The
 * outcome becomes a code from 1 to 6, or 255 for usage and lookup errors, before rdma::exit_status
 * turns it into the process status.
 */
#include "rdma_log_switch.h"

#include "rdma_common.h"

#include <jrdma/jrdma.h>

#include <getopt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kStatusUsage = 255;
constexpr int kResultOpen = 1;
constexpr int kResultQuery = 2;
constexpr int kResultClose = 3;
constexpr int kResultGet = 5;
constexpr int kResultSet = 6;
// The value preset before a read, outside the 0 and 1 that the usage lists.
constexpr uint32_t kSwitchUnread = 2;

struct switch_request {
	bool get_log_switch = false;
	bool set_log_switch = false;
	uint8_t g_log_set = 0;
	std::string ibdev;
	bool have_ibdev = false;
};

void usage(const char *prog)
{
	std::printf("Usage: %s             print the ca ops info\n", prog);
	std::puts("");
	std::puts("Options:");
	std::puts("  -d, --ib-dev=<dev>     use IB device <dev>");
	std::puts("  -s, --log-set=<switch> set log trace switch (0:close, 1:open)");
	std::puts("  -g, --log-get          get log trace switch (0:close, 1:open)");
	std::puts("  -h, --help             print a help text and exit");
}

// Returns -1 to go on, else the status to exit with.
int parse_options(int argc, char **argv, switch_request &req)
{
	static const option long_options[] = {
		{"ib-dev", required_argument, nullptr, 'd'},
		{"log-set", required_argument, nullptr, 's'},
		{"log-get", no_argument, nullptr, 'g'},
		{"help", no_argument, nullptr, 'h'},
		{nullptr, 0, nullptr, 0},
	};
	optind = 0; // full re-initialisation, so that every run parses afresh
	for (;;) {
		const int c = getopt_long(argc, argv, "d:s:gh", long_options, nullptr);
		switch (c) {
		case -1:
			return -1;
		case 'd':
			req.ibdev = optarg;
			req.have_ibdev = true;
			break;
		case 's': {
			// The remainder by 256 wraps first, so 257 becomes 1 and is accepted, while 2 is
			// refused.
			const unsigned long v = std::strtoul(optarg, nullptr, 0) % 256;
			if (v > 1) {
				usage(argv[0]);
				return kStatusUsage;
			}
			req.g_log_set = static_cast<uint8_t>(v);
			req.set_log_switch = true;
			break;
		}
		case 'g':
			req.get_log_switch = true;
			break;
		default: // -h and every unlisted option
			usage(argv[0]);
			return kStatusUsage;
		}
	}
}

int jvqy_ops(ibv_device *dev, const switch_request &req)
{
	ibv_context *ctx = ibv_open_device(dev);
	if (ctx == nullptr) {
		std::fputs("Failed to open device\n", stderr);
		return kResultOpen;
	}
	int result = 0;
	uint32_t value = kSwitchUnread;
	if (rdma::query_device_attrs(ctx) != 0) {
		std::fputs("Failed to query device props\n", stderr);
		result = kResultQuery;
	} else if (req.get_log_switch) {
		if (jvqy_get_log_trace_switch(ctx, &value) != 0) {
			std::fputs("Get log trace switch failed\n", stderr);
			result = kResultGet;
		} else {
			std::printf("log trace switch:%d\n", value);
		}
	} else if (jvqy_set_log_trace_switch(ctx, req.g_log_set) != 0) {
		std::fputs("Set log trace switch failed\n", stderr);
		result = kResultSet;
	} else {
		// No newline follows; the flush in rdma_log_switch_main writes the text out.
		std::fputs("log trace switch set succ", stdout);
	}
	// Close is always attempted, and its failure replaces the result with 3.
	if (ibv_close_device(ctx) != 0) {
		std::fputs("Failed to close device", stderr);
		result = kResultClose;
	}
	return result;
}

int run(int argc, char **argv)
{
	switch_request req;
	if (const int status = parse_options(argc, argv, req); status >= 0)
		return status;
	if (req.get_log_switch && req.set_log_switch) {
		std::fputs("Get and Set log trace switch together failed\n", stderr);
		return kStatusUsage;
	}
	// Without -s the run reads the switch, even when -g was not given.
	if (!req.set_log_switch)
		req.get_log_switch = true;
	ibv_device **list = ibv_get_device_list(nullptr);
	if (list == nullptr) {
		std::perror("Failed to get IB devices list");
		return kStatusUsage;
	}
	// A missing -d and an unknown device both end with 255, after the list is freed.
	int status = kStatusUsage;
	if (!req.have_ibdev) {
		std::fputs("No IB devices found\n", stderr);
	} else if (ibv_device *dev = rdma::find_device(list, req.ibdev.c_str()); dev == nullptr) {
		std::fprintf(stderr, "IB device '%s' wasn't found\n", req.ibdev.c_str());
	} else {
		status = jvqy_ops(dev, req);
	}
	ibv_free_device_list(list);
	return status;
}

} // namespace

int rdma_log_switch_main(int argc, char **argv)
{
	const int result = run(argc, argv);
	std::fflush(stdout);
	std::fflush(stderr);
	return rdma::exit_status(result);
}
