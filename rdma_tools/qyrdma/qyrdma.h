// qyrdma: reads objects of the card's RDMA engine through the provider
// library. main looks the object word up in rdma_cmd_table and turns the
// handler's result into a message and the exit status.
#ifndef RDMA_TOOLS_QYRDMA_H
#define RDMA_TOOLS_QYRDMA_H

#include <infiniband/verbs.h>

#include <functional>

struct jvqy_cc_basic_info;

// The handler context: the process's own vector (argv[1] the object, argv[2]
// the device, argv[3] onward the object's arguments).
struct rdma_cmd_ctx {
	int argc;
	char **argv;
};

struct rdma_cmd_row {
	const char *name;
	int (*handler)(rdma_cmd_ctx *ctx);
};

// Handler results beside the provider's own codes.
enum : int {
	RDMA_RESULT_BAD_COMMAND = -1, // bad command line or device not found
	RDMA_RESULT_OPEN_FAILED = 1,
	RDMA_RESULT_CLOSE_FAILED = 3,
};

// Rows in command order, ended by an empty row.
extern const rdma_cmd_row rdma_cmd_table[];

int qyrdma_main(int argc, char **argv);
// main's work over any table ended by an empty row; returns the exit status.
int qyrdma_run(const rdma_cmd_row *table, int argc, char **argv);
void qyrdma_print_usage();

// How a handler's device lookup reports an open or close failure: the object
// readers answer 1 and 3, the health check -1 for both.
struct rdma_open_variant {
	int open_failed;
	int close_failed;
};
inline constexpr rdma_open_variant kRdmaQueryOpen{RDMA_RESULT_OPEN_FAILED, RDMA_RESULT_CLOSE_FAILED};
inline constexpr rdma_open_variant kRdmaHealthOpen{RDMA_RESULT_BAD_COMMAND, RDMA_RESULT_BAD_COMMAND};

// Finds the device named by argv[2], opens it, runs work on the context, then
// frees the device list and closes the device. Returns work's result, or the
// lookup's own as the variant says.
int rdma_open_device_by_name(rdma_cmd_ctx *ctx, const std::function<int(ibv_context *)> &work,
			     const rdma_open_variant &variant = kRdmaQueryOpen);

// Row handlers.
int cmd_help(rdma_cmd_ctx *ctx);
int cmd_get_cc_basic_info(rdma_cmd_ctx *ctx);
int cmd_query_rdma_rx_qpc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_tx_qpc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_cqc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_ceqc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_aeqc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_rx_srqc(rdma_cmd_ctx *ctx);
int cmd_query_rdma_mrte(rdma_cmd_ctx *ctx);
int cmd_get_addr_space_table_info(rdma_cmd_ctx *ctx);
int cmd_get_addr_space_queue_info(rdma_cmd_ctx *ctx);
int cmd_rdma_health_check(rdma_cmd_ctx *ctx);

// The counters, one line each, on standard output.
void print_cc_basic_info(const jvqy_cc_basic_info *info);

#endif
