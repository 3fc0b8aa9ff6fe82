// PPU diagnostics (np_ppu_diag): dynamic breakpoints in running microcode and
// the software debugger, as commands of the NP SDK debug shell. Every command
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

// ---- microcode information and the command list ----
u32 diag_dpp_download_info_prt(u32 dev_id);
u32 diag_dpp_mcode_version(u32 dev_id);
u32 diag_dpp_mcode_feature_prt(u32 dev_id, u32 index);
u32 dpp_ppu_help(void);

// Registers every shell-callable command of this module with the debug shell.
u32 dpp_ppu_diag_shell_init(void);

#ifdef __cplusplus
}
#endif

#endif
