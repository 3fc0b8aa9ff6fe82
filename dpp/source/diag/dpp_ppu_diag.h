// PPU diagnostics (np_ppu_diag): dynamic breakpoints in running microcode, the
// software debugger, dumps of a stopped ME, PPU settings, tables and counters,
// as commands of the NP SDK debug shell. Every command
// takes the device id first and returns 0 or a status code.
#ifndef DPP_PPU_DIAG_H
#define DPP_PPU_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Valid software-debugger breakpoint PCs; the rows above hold the hardware's
// initialisation code.
#define DPP_SOFTDBG_PC_MAX 32703u
// The "all" commands stop short of the last rows the loader reserves.
#define DPP_SOFTDBG_ALL_PC_MAX 32663u

typedef struct dpp_dyna_bp_info {
  u32 pc_addr;
  u32 instr_high;
  u32 instr_low;
} DPP_DYNA_BP_INFO_T;

// ---- dynamic breakpoints ----
u32 dpp_dbg_dyna_bp_set(u32 dev_id, u32 pc_addr);
u32 dpp_dbg_dyna_bp_clr(u32 dev_id, u32 pc_addr);
u32 dpp_dbg_dyna_bp_release(u32 dev_id);
u32 dpp_dbg_dyna_bp_prt(u32 dev_id);
u32 dpp_dbg_dyna_bp_prt_all(u32 dev_id);
u32 dpp_dbg_dyna_bp_exc(u32 dev_id, u32 cluster_id, u32 me_id, u32 pc_addr);
u32 dpp_dbg_dyna_bp_exc_all(u32 dev_id, u32 pc_addr);
u32 dpp_dbg_intr_prt(u32 dev_id);
u32 dpp_dbg_dyna_help(void);

// ---- software debugger ----
u32 dpp_softdbg_sts(u32 dev_id);
u32 dpp_softdbg_bp_set(u32 dev_id, u32 pc_addr);
u32 dpp_softdbg_all_bp_set(u32 dev_id);
u32 dpp_softdbg_bp_clr(u32 dev_id, u32 pc_addr);
u32 dpp_softdbg_all_bp_clr(u32 dev_id);
u32 dpp_softdbg_bp_prt(u32 dev_id);
u32 dpp_softdbg_start(u32 dev_id);
u32 dpp_softdbg_stop(u32 dev_id);
u32 dpp_softdbg_pkt_send(u32 dev_id);
u32 dpp_softdbg_pkt_send_loop(u32 dev_id);
u32 dpp_softdbg_step_into(u32 dev_id);
u32 dpp_softdbg_step_over(u32 dev_id);
u32 dpp_softdbg_int_check(u32 dev_id);
u32 dpp_softdbg_int_check_return(u32 dev_id, u32 *hit);
u32 dpp_softdbg_help(void);

// ---- stopped micro-engine dumps (type: 0 both, 1 packet memory, 2 key memory) ----
u32 dpp_dbg_dyna_mem_prt(u32 dev_id, u32 cluster_id, u32 me_id, u32 type);
u32 dpp_softdbg_mem_prt(u32 dev_id, u32 type);
u32 dpp_dbg_dyna_reg_prt(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_softdbg_reg_prt(u32 dev_id);

// ---- message frame of a stopped micro-engine ----
u32 dpp_softdbg_mf_prt(u32 dev_id);
u32 dpp_dbg_dyna_mf_prt(u32 dev_id, u32 cluster_id, u32 me_id);
// Bits high_bit..low_bit (2047..0, word 0 holding the top bits) of the current ME's packet memory.
u32 dpp_dbg_dyna_mf_prt_by_bit(u32 dev_id, u32 high_bit, u32 low_bit);

// ---- PPU settings, status and tables ----
u32 diag_dpp_ppu_me_busy_threshold_set(u32 dev_id, u32 cluster_id, u32 threshold);
u32 diag_dpp_ppu_me_busy_threshold_prt(u32 dev_id);
u32 diag_dpp_ppu_cls_is_me_not_idle_prt(u32 dev_id);
u32 diag_dpp_ppu_cos_meter_cfg_set(u32 dev_id, u32 cos, u32 cbs, u32 pbs, u32 green_action, u32 yellow_action,
                                   u32 red_action, u32 cir, u32 pir, u32 car_en);
// index 0..7; the values are the register's fields in order.
u32 diag_dpp_ppu_cos_meter_cfgh_set(u32 dev_id, u32 index, u32 v0, u32 v1, u32 v2, u32 v3, u32 v4);
u32 diag_dpp_ppu_cos_meter_cfgl_set(u32 dev_id, u32 index, u32 v0, u32 v1, u32 v2);
u32 diag_dpp_ppu_cos_meter_cfg_prt(u32 dev_id, u32 cos);
u32 diag_dpp_ppu_ipv4_ipid_start_value_prt(u32 dev_id);
u32 diag_dpp_ppu_ipv4_ipid_end_value_prt(u32 dev_id);
u32 dpp_ppu_empty_prt(u32 dev_id);
u32 diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_prt(u32 dev_id);
u32 diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_prt(u32 dev_id);
// cluster_id selects the instruction memory.
u32 diag_dpp_ppu_instr_set(u32 dev_id, u32 cluster_id, u32 pc, u32 high, u32 low);
u32 diag_dpp_ppu_all_instrmem_write_with_soft_buff(u32 dev_id, u32 high, u32 low);
u32 diag_dpp_ppu_dbg_valid_prt(u32 dev_id);
u32 diag_dpp_ppu_instr_prt(u32 dev_id, u32 cluster_id, u32 instr_addr);
u32 diag_dpp_ppu_sdt_tbl_prt(u32 dev_id, u32 cluster_id, u32 tbl_no);
u32 diag_dpp_ppu_dup_tbl_prt(u32 dev_id, u32 index);
u32 diag_dpp_ppu_current_bp_addr_prt(u32 dev_id, u32 cluster_id, u32 me_id);
// Ten key words, bits 31..0 first.
u32 diag_dpp_ppu_ppu_cop_thash_rsk_set(u32 dev_id, u32 k0, u32 k1, u32 k2, u32 k3, u32 k4, u32 k5, u32 k6, u32 k7,
                                       u32 k8, u32 k9);
u32 diag_dpp_ppu_ppu_cop_thash_rsk_prt(u32 dev_id);

// ---- exception and counter reports ----
u32 diag_dpp_ppu_me_excp_prt_all(u32 dev_id);
u32 diag_dpp_ppu_cls_me_excp_top_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_stat_wb_excp_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_cls_me_top_cnt_prt(u32 dev_id, u32 cluster_id);
u32 diag_dpp_ppu_cls_cnt_prt(u32 dev_id, u32 cluster_id);
u32 diag_dpp_ppu_cls_all_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_cls_top_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_ppu_fc_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_ppu_top_cnt_prt(u32 dev_id);
u32 diag_dpp_ppu_cnt_prt(u32 dev_id);

// ---- microcode information and the command list ----
u32 diag_dpp_download_info_prt(u32 dev_id);
u32 diag_dpp_mcode_version(u32 dev_id);
u32 diag_dpp_mcode_feature_prt(u32 dev_id, u32 index);
u32 dpp_ppu_help(void);

#ifdef __cplusplus
}
#endif

#endif
