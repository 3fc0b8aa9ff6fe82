// Microcode debugger (np_debugger): state, trap breakpoints, micro-engine
// control, stop table, debug message server and the chip-download bracket.
#ifndef DPP_DBG_H
#define DPP_DBG_H

#include "dpp_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

// The low and high words of the trap instruction that the trap set and unset levels hand to the
// downloader together with each breakpoint PC.
#define DPP_DBG_TRAP_LOW 0x03FCC0A4u
#define DPP_DBG_TRAP_HIGH 0x2600u

// Process-wide debugger state kept by the debugger source. It holds the session flag, the
// micro-engine last made current, and breakpoint containers per slot, indexed by the device id
// masked with 0xF.
typedef struct dpp_dbg_mgr {
  // Set to 1 only when debug start sees debug-valid, and cleared by a debug stop that succeeds;
  // while it is set, the next start first stops the current ME.
  u32 start_flag;
  u32 cur_dev_id;
  u32 cur_cls_id;
  u32 cur_me_id;
  // Created together with the list of the same slot, and keyed by a 4-byte PC through
  // dpp_softdbg_bp_pc_addr_cmp.
  PLIX_COMM_RB_CFG *softbp_rb[16];
  PLIX_COMM_DLINK_HEAD *dyna_bp_list[16];
} DPP_DBG_MGR_T;

// ---- state ----
u32 dpp_dbg_mgr_start_get(void);
void dpp_dbg_dbg_mgr_start_set(u32 flag);
u32 dpp_dbg_mgr_cur_devid_get(void);
u32 dpp_dbg_mgr_cur_clsid_get(void);
u32 dpp_dbg_mgr_cur_meid_get(void);
// Stores the three ids without checks; step and the stop-table collection call it, and debug start
// reads them back to end an open session.
void dbg_mgr_cur_info_set(u32 dev_id, u32 cluster_id, u32 me_id);
PLIX_COMM_DLINK_HEAD *dpp_dbg_mgr_dev_bp_get(u32 dev_id);
void dpp_dbg_dev_bp_set(u32 dev_id, PLIX_COMM_DLINK_HEAD *list);
PLIX_COMM_RB_CFG *dpp_dbg_mgr_dev_softbp_rb_get(u32 dev_id);
void dpp_dbg_mgr_softbp_rbs_set(u32 dev_id, PLIX_COMM_RB_CFG *tree);
// Compares the first four bytes of each key as unsigned PCs; key_size is not used.
s32 dpp_softdbg_bp_pc_addr_cmp(const void *a, const void *b, u32 key_size);
u32 dpp_dbg_init(void);
// Creates the containers of one slot; a slot that already has both reports 0, and a slot with only
// one of them reports 1.
u32 dpp_dbg_init_single(u32 dev_id);

// ---- breakpoints ----
u32 dpp_dbg_break_point_set(u32 dev_id, u32 pc);
u32 dpp_dbg_break_point_clr(u32 dev_id, u32 pc);
u32 dpp_dbg_break_point_clr_all(u32 dev_id);
u32 dpp_dbg_soft_bp_set(u32 dev_id, u32 pc);
u32 dpp_dbg_soft_bp_clr(u32 dev_id, u32 pc);
u32 dpp_dbg_soft_bp_clr_all(u32 dev_id);
u32 dpp_dbg_trap_instr_set(u32 dev_id, u32 pc);
u32 dpp_dbg_trap_instr_unset(u32 dev_id, u32 pc);
u32 dpp_dbg_dynamic_bp_release(u32 dev_id);

// ---- micro-engines ----
u32 dpp_dbg_debug_start(u32 dev_id, u32 *valid);
u32 dpp_dbg_debug_stop(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_dbg_step_into(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_dbg_step_over(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_dbg_curr_bp_pc_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *pc);
u32 dpp_dbg_bp_real_instr_set(u32 dev_id, u32 cluster_id, u32 pc);
u32 dpp_dbg_setp_execute(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_dbg_continue_execute(u32 dev_id, u32 cluster_id, u32 me_id);
u32 dpp_dbg_reg_read(u32 dev_id, u32 cluster_id, u32 me_id, u32 reg, u32 *words, u32 *count);
u32 dpp_dbg_reg_write(u32 dev_id, u32 cluster_id, u32 reg, const u32 *value);
u32 dpp_dbg_pkt_send(u32 dev_id);
u32 dpp_dbg_pkt_empty_get(u32 dev_id, u32 *empty);

// ---- stop table ----
u32 dpp_dbg_cpu_intr_status_get(u32 dev_id, u32 *status);
u32 dpp_dbg_pc_addr_get(u32 dev_id, DPP_DBG_PC_TABLE_T *out);
// Picks the lowest stopped cluster that is in use and the lowest stopped ME in it; an empty table
// gives 0 and 0.
u32 dpp_dbg_intr_parser(u32 dev_id, const DPP_DBG_PC_TABLE_T *raw, u32 *cluster_id, u32 *me_id);
u32 dpp_dbg_pc_addr_conv(const DPP_DBG_PC_TABLE_T *raw, DPP_DBG_PC_TABLE_T *out);
u32 dpp_dbg_interrupt_read(u32 dev_id, u32 *cluster_id, u32 *me_id, u32 *pc);

// ---- debug message server and its replies ----
u32 dpp_dbg_debugger_server_run(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 *need_reply);
u32 dpp_dbg_debug_start_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag);
u32 dpp_dbg_debug_stop_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply);
u32 dpp_dbg_mcode_load_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag);
u32 dpp_dbg_pkt_empty_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag);
u32 dpp_dbg_chip_version_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag);
u32 dpp_dbg_reg_read_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const u32 *words, u32 count);
u32 dpp_dbg_pc_addr_get_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const DPP_DBG_PC_TABLE_T *table);

// ---- chip-download bracket ----
u32 dpp_dbg_download_start(u32 dev_id, u32 *ok);
u32 dpp_dbg_download_stop(u32 dev_id);

#ifdef __cplusplus
}
#endif

#endif
