/*
 * Dispatches the command line. qyrdma_run looks argv[1] up in a name-to-handler table that ends in
 * a null row, runs the matching handler with argc and argv, and turns a nonzero result into a
 * stderr message and exit status 1. Handlers that need a device go through
 * rdma_open_device_by_name. It resolves argv[2] to an open verbs context, runs the given work on
 * it, then frees the device list and closes the context. The help command and the error paths
 * print the same usage text.
 */
#include "qyrdma.h"

#include "rdma_common.h"

#include <cstdio>
#include <cstring>

// The row with a null name ends the table, and find_row stops there, so new commands go above it;
// the names are the strings matched against argv[1].
const rdma_cmd_row rdma_cmd_table[] = {
	{"help", cmd_help},
	{"cc_basic_info", cmd_get_cc_basic_info},
	{"rx_read_qpc", cmd_query_rdma_rx_qpc},
	{"tx_read_qpc", cmd_query_rdma_tx_qpc},
	{"read_cqc", cmd_query_rdma_cqc},
	{"read_ceqc", cmd_query_rdma_ceqc},
	{"read_aeqc", cmd_query_rdma_aeqc},
	{"rx_read_srqc", cmd_query_rdma_rx_srqc},
	{"read_mrte", cmd_query_rdma_mrte},
	{"addr_space_table_info", cmd_get_addr_space_table_info},
	{"addr_space_queue_info", cmd_get_addr_space_queue_info},
	{"compare_reg", cmd_rdma_health_check},
	{nullptr, nullptr},
};

namespace {

const char *const kUsage[] = {
	"Usage: qyrdma <object> [options]",
	"Objects:",
	"    [help|cc_basic_info|rx_read_qpc|tx_read_qpc|read_cqc|read_ceqc|read_aeqc|rx_read_srqc|read_mrte|"
	"addr_space_table_info|addr_space_queue_info|compare_reg]",
	"Examples:",
	"    qyrdma cc_basic_info <rdma_dev>",
	"    qyrdma rx_read_qpc <rdma_dev> <rx_qpn>",
	"    qyrdma tx_read_qpc <rdma_dev> <tx_qpn>",
	"    qyrdma read_cqc <rdma_dev> <cqn>",
	"    qyrdma read_ceqc <rdma_dev> <ceqn>",
	"    qyrdma read_aeqc <rdma_dev>",
	"    qyrdma rx_read_srqc <rdma_dev> <srqn>",
	"    qyrdma read_mrte <rdma_dev> <key>",
	"    qyrdma addr_space_table_info  <rdma_dev> <object_type> <object_entry_idx> <object_num>",
	"    qyrdma addr_space_queue_info  <rdma_dev> <object_type> <qp_idx> <object_entry_idx> <object_num>",
	"    qyrdma compare_reg <rdma_dev> <work/unwork>",
};

struct result_message {
	int result;
	const char *text;
};

// Results with a message of their own; any other nonzero result gets the generic line with its
// number in print_result.
const result_message kResultMessages[] = {
	{12, "ERROR - Out of memory\n"},
	{14, "ERROR - Invalid pointer\n"},
	{22, "ERROR - Invalid argument\n"},
	{75, "ERROR - Resourse num out of boundary\n"},
	{95, "ERROR - Operation not supported\n"},
};

void print_result(int result)
{
	for (const result_message &m : kResultMessages) {
		if (m.result == result) {
			std::fputs(m.text, stderr);
			return;
		}
	}
	std::fprintf(stderr, "ERROR - qyrdma exit! Error code: %d\n", result);
}

// Scans linearly up to the null-name row; with duplicate names the first row wins, and it returns
// nullptr when nothing matches.
const rdma_cmd_row *find_row(const rdma_cmd_row *table, const char *name)
{
	for (const rdma_cmd_row *row = table; row->name != nullptr; ++row)
		if (std::strcmp(row->name, name) == 0)
			return row;
	return nullptr;
}

} // namespace

void qyrdma_print_usage()
{
	for (const char *line : kUsage)
		std::printf("%s\n", line);
}

int cmd_help(rdma_cmd_ctx *)
{
	qyrdma_print_usage();
	return 0;
}

// Errors before the open return RDMA_RESULT_BAD_COMMAND, and a failed open returns the variant's
// open_failed. Once obtained, the device list is freed on every path, and work runs only with an
// open context.
int rdma_open_device_by_name(rdma_cmd_ctx *ctx, const std::function<int(ibv_context *)> &work,
			     const rdma_open_variant &variant)
{
	if (ctx->argc < 3 || ctx->argv[2] == nullptr) {
		std::fputs("ERROR - Please input IB device name", stderr);
		return RDMA_RESULT_BAD_COMMAND;
	}
	const char *name = ctx->argv[2];
	ibv_device **list = ibv_get_device_list(nullptr);
	if (list == nullptr) {
		std::fputs("ERROR - Failed to get IB devices list", stderr);
		return RDMA_RESULT_BAD_COMMAND;
	}
	ibv_device *dev = rdma::find_device(list, name);
	if (dev == nullptr) {
		std::fprintf(stderr, "ERROR - IB device '%s' wasn't found\n", name);
		ibv_free_device_list(list);
		return RDMA_RESULT_BAD_COMMAND;
	}
	ibv_context *dev_ctx = ibv_open_device(dev);
	if (dev_ctx == nullptr) {
		std::fputs("ERROR - Failed to open device\n", stderr);
		ibv_free_device_list(list);
		return variant.open_failed;
	}
	int result = work(dev_ctx);
	ibv_free_device_list(list);
	if (ibv_close_device(dev_ctx) != 0) {
		// Whatever was printed stays; the close failure outranks the work's result.
		std::fflush(stdout);
		std::fputs("Failed to close device", stderr);
		result = variant.close_failed;
	}
	return result;
}

// The exit status is only 0 or 1; the handler's own result goes to print_result and is never
// returned.
int qyrdma_run(const rdma_cmd_row *table, int argc, char **argv)
{
	rdma_cmd_ctx ctx{argc, argv};
	int status = 0;
	if (argc < 2) {
		qyrdma_print_usage();
		print_result(RDMA_RESULT_BAD_COMMAND);
		status = 1;
	} else if (const rdma_cmd_row *row = find_row(table, argv[1]); row == nullptr) {
		std::fprintf(stderr, "ERROR - Unknown command: %s\n", argv[1]);
		qyrdma_print_usage();
		status = 1;
	} else if (int result = row->handler(&ctx); result != 0) {
		print_result(result);
		status = 1;
	}
	// Both streams are flushed so buffered output is written before the status goes back to main.
	std::fflush(stdout);
	std::fflush(stderr);
	return status;
}

int qyrdma_main(int argc, char **argv) { return qyrdma_run(rdma_cmd_table, argc, argv); }
