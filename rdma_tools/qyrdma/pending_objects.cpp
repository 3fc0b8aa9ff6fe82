// Object rows whose readers are not built yet: each reports that its object
// is not available, which main turns into "Operation not supported" and exit
// status 1. A reader replaces its handler here when it is built.
#include "qyrdma.h"

#include <cerrno>
#include <cstdio>

namespace {

int object_not_available(rdma_cmd_ctx *ctx)
{
	std::fprintf(stderr, "ERROR - Object %s is not available\n", ctx->argv[1]);
	return EOPNOTSUPP;
}

} // namespace

int cmd_get_cc_basic_info(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_rx_qpc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_tx_qpc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_cqc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_ceqc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_aeqc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_rx_srqc(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_query_rdma_mrte(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_get_addr_space_table_info(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_get_addr_space_queue_info(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
int cmd_rdma_health_check(rdma_cmd_ctx *ctx) { return object_not_available(ctx); }
