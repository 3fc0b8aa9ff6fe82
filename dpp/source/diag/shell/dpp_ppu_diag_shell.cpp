// The stand-in debug shell's registration of the PPU diagnostics: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_ppu_diag.h"
#include "npsdk_sim.h"

using npsdk::shell_register;

// Every command the debug shell reaches by name.
#define DPP_PPU_DIAG_COMMANDS(X) \
  X(dpp_dbg_dyna_bp_set) X(dpp_dbg_dyna_bp_clr) X(dpp_dbg_dyna_bp_release) X(dpp_dbg_dyna_bp_prt) \
  X(dpp_dbg_dyna_bp_prt_all) X(dpp_dbg_dyna_bp_exc) X(dpp_dbg_dyna_bp_exc_all) X(dpp_dbg_intr_prt) \
  X(dpp_dbg_dyna_help) X(dpp_softdbg_sts) X(dpp_softdbg_bp_set) X(dpp_softdbg_all_bp_set) X(dpp_softdbg_bp_clr) \
  X(dpp_softdbg_all_bp_clr) X(dpp_softdbg_bp_prt) X(dpp_softdbg_start) X(dpp_softdbg_stop) X(dpp_softdbg_pkt_send) \
  X(dpp_softdbg_pkt_send_loop) X(dpp_softdbg_step_into) X(dpp_softdbg_step_over) X(dpp_softdbg_int_check) \
  X(dpp_softdbg_help) X(dpp_dbg_dyna_mem_prt) X(dpp_softdbg_mem_prt) X(dpp_dbg_dyna_reg_prt) X(dpp_softdbg_reg_prt) \
  X(dpp_softdbg_mf_prt) X(diag_dpp_download_info_prt) X(diag_dpp_mcode_version) X(diag_dpp_mcode_feature_prt) \
  X(dpp_ppu_help) X(dpp_dbg_dyna_mf_prt) X(dpp_dbg_dyna_mf_prt_by_bit) X(diag_dpp_ppu_me_busy_threshold_set) \
  X(diag_dpp_ppu_me_busy_threshold_prt) X(diag_dpp_ppu_cls_is_me_not_idle_prt) X(diag_dpp_ppu_cos_meter_cfg_set) \
  X(diag_dpp_ppu_cos_meter_cfgh_set) X(diag_dpp_ppu_cos_meter_cfgl_set) X(diag_dpp_ppu_cos_meter_cfg_prt) \
  X(diag_dpp_ppu_ipv4_ipid_start_value_prt) X(diag_dpp_ppu_ipv4_ipid_end_value_prt) X(dpp_ppu_empty_prt) \
  X(diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_prt) X(diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_prt) \
  X(diag_dpp_ppu_instr_set) X(diag_dpp_ppu_all_instrmem_write_with_soft_buff) X(diag_dpp_ppu_dbg_valid_prt) \
  X(diag_dpp_ppu_instr_prt) X(diag_dpp_ppu_sdt_tbl_prt) X(diag_dpp_ppu_dup_tbl_prt) \
  X(diag_dpp_ppu_current_bp_addr_prt) X(diag_dpp_ppu_ppu_cop_thash_rsk_set) X(diag_dpp_ppu_ppu_cop_thash_rsk_prt) \
  X(diag_dpp_ppu_me_excp_prt_all) X(diag_dpp_ppu_cls_me_excp_top_cnt_prt) X(diag_dpp_ppu_stat_wb_excp_cnt_prt) \
  X(diag_dpp_ppu_cls_me_top_cnt_prt) X(diag_dpp_ppu_cls_cnt_prt) X(diag_dpp_ppu_cls_all_cnt_prt) \
  X(diag_dpp_ppu_cls_top_cnt_prt) X(diag_dpp_ppu_ppu_fc_cnt_prt) X(diag_dpp_ppu_ppu_top_cnt_prt) \
  X(diag_dpp_ppu_cnt_prt)

// Registers every name in DPP_PPU_DIAG_COMMANDS with the shell, in list order. It returns 0
// whatever shell_register gives back.
u32 dpp_ppu_diag_shell_init(void) {
// The semicolon belongs in this macro because the list's X(...) entries have no separators between
// them, so each expansion must be a whole statement. Without it, the calls would run together and
// fail to compile.
#define DPP_PPU_DIAG_REGISTER(fn) shell_register(#fn, fn);
  // To add a command, add X(name) to the list above and keep a backslash at the end of every list
  // line except the last. The name must be a function declared through dpp_ppu_diag.h, because the
  // macro takes its address.
  DPP_PPU_DIAG_COMMANDS(DPP_PPU_DIAG_REGISTER)
#undef DPP_PPU_DIAG_REGISTER
  return 0;
}
