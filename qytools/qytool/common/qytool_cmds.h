// Handlers of the command table's rows, each defined in its command area.
#pragma once

#include "qytool.h"

// Each handler receives the one context filled by qytool_init: ctx->dev holds the device word
// unless the row takes none, and ctx->argc and ctx->argv hold only the words after it.
int qyts_do_bl1(qytool_cmd_ctx *ctx);
int do_fw_update(qytool_cmd_ctx *ctx);
int do_fw_repair(qytool_cmd_ctx *ctx);
int qytool_log_get(qytool_cmd_ctx *ctx);
int do_mts_diag(qytool_cmd_ctx *ctx);
int do_mts_dpu_stat(qytool_cmd_ctx *ctx);
int qytool_do_gregs(qytool_cmd_ctx *ctx);
int qytool_do_regsmem(qytool_cmd_ctx *ctx);
int qytool_do_hwread(qytool_cmd_ctx *ctx);
// Ends the process itself with status 0 or 1 instead of returning to qytool_init.
int qytool_sn_mac_addr_send(qytool_cmd_ctx *ctx);
int qytool_mac_addr_get(qytool_cmd_ctx *ctx);
// Its row has no help text, so qytool_show_usage leaves it out of the full listing.
int qytool_qyvara_reset_process(qytool_cmd_ctx *ctx);
int qyts_do_fput(qytool_cmd_ctx *ctx);
int qytool_ras_einj(qytool_cmd_ctx *ctx);
int qytool_linkInfo_get(qytool_cmd_ctx *ctx);
int qytool_print_riscv_bb(qytool_cmd_ctx *ctx);
int qytool_show_os_status(qytool_cmd_ctx *ctx);
int qyts_do_flash(qytool_cmd_ctx *ctx);
int qytool_set_vf_status(qytool_cmd_ctx *ctx);
int qytool_sn_get(qytool_cmd_ctx *ctx);
int qynvme_process_cmd(qytool_cmd_ctx *ctx);
int qytool_temp_get(qytool_cmd_ctx *ctx);
int qytool_rdmacfg(qytool_cmd_ctx *ctx);
int qytool_bar_test(qytool_cmd_ctx *ctx);
