// Microcode debugger: state, trap breakpoints, micro-engine control, stop
// table, the debug message server and the chip-download bracket.
#include <cstring>

#include "dpp_dbg_internal.h"

#define P DPP_DEBUGGER_PATH
#define OBQ_NULL_FMT "\n OBQ %s:%d[Error:POINT NULL] ! FUNCTION : %s!\n"
#define OBQ_CALL_FAIL_FMT "\n OBQ  %s:%d [ErrorCode:0x%x] !-- %s Call %s Fail!\n"

using dpp_comm::call_fail;

namespace {

// Matches the 16 entries of each per-slot array in the manager; reset walks all of them.
constexpr u32 kDevSlots = 16;
// Node capacity handed to plix_comm_double_link_init for the list of each slot.
constexpr u32 kListMax = 1000;
// Interrupt-status polls per stop-table collection, each after plix_comm_sleep(10); interrupt_read
// makes up to 6 collections, so it polls up to 300 times before it gives up.
constexpr u32 kPollsPerCollect = 50;
constexpr u32 kTriesPerStop = 6;
// Debug-valid reads before a debug packet is abandoned, with plix_comm_sleep(10) after each miss.
constexpr u32 kPktValidReads = 100;
// Debug-valid reads of the download bracket: the first two run back to back, then
// plix_comm_usleep(10) comes before each of the other 101.
constexpr u32 kDownloadValidReads = 103;
// Highest register index that register reads accept, inclusive, so 37 indexes from 0 to 36 are
// valid.
constexpr u32 kRegMax = 36;
// Returned by the message server while the device manager reports that it is not initialised.
constexpr u32 kDevMgrNotInit = 0x607;
// The debug packet could not be sent: the PPU never reported debug-valid.
constexpr u32 kPktNotSent = 1;

// One manager for the whole process, zero at start; reset_debugger frees its containers and zeroes
// it again.
DPP_DBG_MGR_T g_dbg_mgr;

// Two ids that differ only above bit 3, such as 1 and 17, share slot 1 and so share containers.
u32 slot(u32 dev_id) { return dev_id & 0xFu; }

#define CHECK_DEV() DPP_MCODE_CHECK(P, slot(dev_id), 0, 15)
#define CHECK_CLS(c) DPP_MCODE_CHECK(P, c, 0, DPP_PPU_CLUSTER_NUM - 1)
#define CHECK_ME(m) DPP_MCODE_CHECK(P, m, 0, DPP_PPU_ME_NUM - 1)

// Creates the list and the tree of one slot.
u32 init_slot(u32 dev_id) {
  // If the list allocation fails, nothing is stored and the null-pointer code comes back through
  // the macro.
  auto *list = static_cast<PLIX_COMM_DLINK_HEAD *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_DLINK_HEAD)));
  DPP_MCODE_NULL(P, list);
  auto *tree = static_cast<PLIX_COMM_RB_CFG *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_RB_CFG)));
  // The list is freed here so that a failed tree allocation leaves the slot without either
  // container.
  if (tree == nullptr) {
    ic_comm_free_memory(list);
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, OBQ_NULL_FMT, P, __LINE__, __func__);
    return PLIX_PAR_CHK_POINT_NULL;
  }
  // Both structures are zeroed so the init calls start from cleared memory.
  std::memset(list, 0, sizeof *list);
  std::memset(tree, 0, sizeof *tree);
  // Both inits run whatever the first one returns. Their codes are added, so a failure of either
  // gives a nonzero sum, and both containers are then freed.
  const u32 rc = plix_comm_double_link_init(kListMax, list) + plix_comm_rb_init(tree, 0, 4, dpp_softdbg_bp_pc_addr_cmp);
  if (rc != 0) {
    ic_comm_free_memory(list);
    ic_comm_free_memory(tree);
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, OBQ_CALL_FAIL_FMT, P, __LINE__, rc, __func__, "plix_comm_rb_init");
    return rc;
  }
  // Pointers are stored only after both inits succeed, so this path never leaves a slot with just
  // one container.
  g_dbg_mgr.dyna_bp_list[slot(dev_id)] = list;
  g_dbg_mgr.softbp_rb[slot(dev_id)] = tree;
  return 0;
}

// The state of a slot that already has containers: 0 both, 1 only one.
u32 already_init(u32 s) {
  // Re-initialising a slot that has both containers reports 0 and keeps them. A slot with only
  // one, which the setters below can produce, gives 1 and is left as it is.
  PLIX_COMM_DLINK_HEAD *list = g_dbg_mgr.dyna_bp_list[s];
  PLIX_COMM_RB_CFG *tree = g_dbg_mgr.softbp_rb[s];
  if (list != nullptr && tree != nullptr) {
    PLIX_COMM_TRACE_ERROR("g_dbg_mgr.p_head and g_dbg_mgr.p_head had already init!\n");
    return 0;
  }
  PLIX_COMM_TRACE_ERROR("g_dbg_mgr.p_head[%p] and g_dbg_mgr.p_head[%p] are not synchronized initialized!\n",
                        static_cast<void *>(list), static_cast<void *>(tree));
  return 1;
}

// True when either container exists, so init never overwrites or leaks a pointer already stored.
bool has_any(u32 s) { return g_dbg_mgr.dyna_bp_list[s] != nullptr || g_dbg_mgr.softbp_rb[s] != nullptr; }

// Reply with one flag byte: the request's headers echoed, msg lengths 1 and 17.
u32 flag_reply(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag) {
  // Only supplies dev_id for the check macros, so failures here are traced against device 0.
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  auto *body = static_cast<DPP_DBG_MSG_T *>(dpp_msg_get_msg_body(reply));
  // The debug sub-header of the request is copied first, then the first body byte becomes the low
  // byte of the flag: flag 0x101 sends 0x01.
  std::memcpy(body, dpp_msg_get_msg_body(request), sizeof *body);
  static_cast<u8 *>(dpp_msg_get_dbg_msg_body(body))[0] = static_cast<u8>(flag & 0xFFu);
  body->dbg_msg_len = 1;
  std::memcpy(reply, request, sizeof *reply);
  reply->msg_len = body->dbg_msg_len + static_cast<u32>(sizeof(DPP_DBG_MSG_T));
  return 0;
}

// Reply carrying data words: sub-header fields echoed, lengths from the data.
u32 data_reply(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const void *data, u32 len) {
  const auto *req = static_cast<const DPP_DBG_MSG_T *>(dpp_msg_get_msg_body(request));
  auto *rsp = static_cast<DPP_DBG_MSG_T *>(dpp_msg_get_msg_body(reply));
  // Each setter's code is added up, and any failure is reported once, after all setters ran, as a
  // failed dpp_msg_set_msg_len call on device 0.
  u32 sum = 0;
  sum += dpp_msg_set_dbg_msg_type(rsp, dpp_msg_get_dbg_msg_type(req));
  sum += dpp_msg_set_dbg_msg_value(rsp, dpp_msg_get_dbg_msg_value(req));
  sum += dpp_msg_set_dbg_msg_seq(rsp, dpp_msg_get_dbg_msg_seq(req));
  // len is in bytes: register replies pass 4 bytes per word, and the stop-table reply passes the
  // whole table.
  sum += dpp_msg_set_dbg_msg_len(rsp, len);
  sum += dpp_msg_set_dbg_msg_body(rsp, data, len);
  sum += dpp_msg_set_channel_id(reply, dpp_msg_get_channel_id(request));
  sum += dpp_msg_set_cpu_id(reply, dpp_msg_get_cpu_id(request));
  sum += dpp_msg_set_me_id(reply, dpp_msg_get_me_id(request));
  sum += dpp_msg_set_msg_type(reply, dpp_msg_get_msg_type(request));
  // The outer length is the data plus the debug sub-header; for example, 3 register words give 12
  // plus sizeof(DPP_DBG_MSG_T).
  sum += dpp_msg_set_msg_len(reply, len + static_cast<u32>(sizeof(DPP_DBG_MSG_T)));
  if (sum != 0) return call_fail(P, __LINE__, "data_reply", "dpp_msg_set_msg_len", 0, sum);
  return 0;
}

}  // namespace

namespace dpp_mcode {

void reset_debugger() {
  for (u32 s = 0; s < kDevSlots; ++s) {
    // List nodes are released through dpp_node_data_free before the list head itself is freed.
    if (g_dbg_mgr.dyna_bp_list[s] != nullptr) plix_comm_dlink_release(g_dbg_mgr.dyna_bp_list[s], dpp_node_data_free);
    ic_comm_free_memory(g_dbg_mgr.dyna_bp_list[s]);
    ic_comm_free_memory(g_dbg_mgr.softbp_rb[s]);
  }
  // This also clears the session flag and the current ids, so after a reset debug start does not
  // try to stop an old session.
  std::memset(&g_dbg_mgr, 0, sizeof g_dbg_mgr);
}

}  // namespace dpp_mcode

extern "C" {

// ---------------------------------------------------------------- state

u32 dpp_dbg_mgr_start_get(void) { return g_dbg_mgr.start_flag; }
void dpp_dbg_dbg_mgr_start_set(u32 flag) { g_dbg_mgr.start_flag = flag; }
u32 dpp_dbg_mgr_cur_devid_get(void) { return g_dbg_mgr.cur_dev_id; }
u32 dpp_dbg_mgr_cur_clsid_get(void) { return g_dbg_mgr.cur_cls_id; }
u32 dpp_dbg_mgr_cur_meid_get(void) { return g_dbg_mgr.cur_me_id; }

void dbg_mgr_cur_info_set(u32 dev_id, u32 cluster_id, u32 me_id) {
  g_dbg_mgr.cur_dev_id = dev_id;
  g_dbg_mgr.cur_cls_id = cluster_id;
  g_dbg_mgr.cur_me_id = me_id;
}

PLIX_COMM_DLINK_HEAD *dpp_dbg_mgr_dev_bp_get(u32 dev_id) { return g_dbg_mgr.dyna_bp_list[slot(dev_id)]; }
// These setters overwrite the pointer of the slot without freeing what was there.
void dpp_dbg_dev_bp_set(u32 dev_id, PLIX_COMM_DLINK_HEAD *list) { g_dbg_mgr.dyna_bp_list[slot(dev_id)] = list; }
PLIX_COMM_RB_CFG *dpp_dbg_mgr_dev_softbp_rb_get(u32 dev_id) { return g_dbg_mgr.softbp_rb[slot(dev_id)]; }
void dpp_dbg_mgr_softbp_rbs_set(u32 dev_id, PLIX_COMM_RB_CFG *tree) { g_dbg_mgr.softbp_rb[slot(dev_id)] = tree; }

s32 dpp_softdbg_bp_pc_addr_cmp(const void *a, const void *b, u32 /*key_size*/) {
  u32 x = 0, y = 0;
  // memcpy reads each 4-byte key without needing it to be aligned; for example, keys 0x10 and 0x8
  // compare as 1.
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x > y ? 1 : (x < y ? -1 : 0);
}

u32 dpp_dbg_init(void) {
  // At most 16 slots are prepared, even when more devices are reported.
  const u32 count = dpp_dev_number_get() < kDevSlots ? dpp_dev_number_get() : kDevSlots;
  for (u32 s = 0; s < count; ++s) {
    // The loop stops at the first slot that already has a container. With three devices and slot 1
    // filled, slot 0 is created, 0 is returned and slot 2 stays empty. A failure of init_slot also
    // stops the loop, and earlier slots keep what was prepared.
    if (has_any(s)) return already_init(s);
    if (u32 rc = init_slot(s)) return rc;
  }
  return 0;
}

u32 dpp_dbg_init_single(u32 dev_id) {
  CHECK_DEV();
  if (has_any(slot(dev_id))) return already_init(slot(dev_id));
  return init_slot(slot(dev_id));
}

// ---------------------------------------------------------------- breakpoints

// Each level of the breakpoint chain checks the device and hands on to the
// level below, naming it when it fails.
#define DPP_DBG_BP_LEVEL(name, params, callee, call) \
  u32 name params {                                  \
    CHECK_DEV();                                     \
    DPP_MCODE_CALL(P, callee, call);                 \
    return 0;                                        \
  }

// Set and clear pass the PC down three levels, from break_point to soft_bp to trap_instr, and the
// last level writes or removes the trap pair for that PC through the downloader. Clear-all goes
// down two levels to the downloader's remove-all. A failure is traced at every level it passes
// through, each naming its callee. None of these levels records the PC in the tree or list of the
// slot.
DPP_DBG_BP_LEVEL(dpp_dbg_trap_instr_set, (u32 dev_id, u32 pc), "dpp_download_dbg_trap0_Load",
                 dpp_download_dbg_trap0_Load(dev_id, pc, DPP_DBG_TRAP_LOW, DPP_DBG_TRAP_HIGH))
DPP_DBG_BP_LEVEL(dpp_dbg_trap_instr_unset, (u32 dev_id, u32 pc), "dpp_download_dbg_trap0_unLoad",
                 dpp_download_dbg_trap0_unLoad(dev_id, pc, DPP_DBG_TRAP_LOW, DPP_DBG_TRAP_HIGH))
DPP_DBG_BP_LEVEL(dpp_dbg_soft_bp_set, (u32 dev_id, u32 pc), "dpp_dbg_trap_instr_set", dpp_dbg_trap_instr_set(dev_id, pc))
DPP_DBG_BP_LEVEL(dpp_dbg_soft_bp_clr, (u32 dev_id, u32 pc), "dpp_dbg_trap_instr_unset",
                 dpp_dbg_trap_instr_unset(dev_id, pc))
DPP_DBG_BP_LEVEL(dpp_dbg_soft_bp_clr_all, (u32 dev_id), "dpp_download_dbg_trap0_unLoad_byall",
                 dpp_download_dbg_trap0_unLoad_byall(dev_id))
DPP_DBG_BP_LEVEL(dpp_dbg_break_point_set, (u32 dev_id, u32 pc), "dpp_dbg_soft_bp_set", dpp_dbg_soft_bp_set(dev_id, pc))
DPP_DBG_BP_LEVEL(dpp_dbg_break_point_clr, (u32 dev_id, u32 pc), "dpp_dbg_soft_bp_clr", dpp_dbg_soft_bp_clr(dev_id, pc))
DPP_DBG_BP_LEVEL(dpp_dbg_break_point_clr_all, (u32 dev_id), "dpp_dbg_soft_bp_clr_all", dpp_dbg_soft_bp_clr_all(dev_id))
#undef DPP_DBG_BP_LEVEL

u32 dpp_dbg_dynamic_bp_release(u32 dev_id) {
  CHECK_DEV();
  PLIX_COMM_DLINK_HEAD *list = g_dbg_mgr.dyna_bp_list[slot(dev_id)];
  // A device whose list was never created has nothing to release, so this reports success.
  if (list == nullptr) return 0;
  // The nodes go through dpp_node_data_free, and the slot keeps its list pointer.
  DPP_MCODE_CALL(P, "plix_comm_dlink_release", plix_comm_dlink_release(list, dpp_node_data_free));
  return 0;
}

// ---------------------------------------------------------------- micro-engines

u32 dpp_dbg_curr_bp_pc_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *pc) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  CHECK_ME(me_id);
  DPP_MCODE_NULL(P, pc);
  // The driver fills *pc; here it is only traced and then returned to the caller unchanged.
  DPP_MCODE_CALL(P, "dpp_ppu_current_bp_addr_get", dpp_ppu_current_bp_addr_get(dev_id, cluster_id, me_id, pc));
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_curr_bp_pc_get: ME[%d], Current Bp PcAddr = [ 0x%08x ]. \n",
                            static_cast<int>(me_id), *pc);
  return 0;
}

u32 dpp_dbg_bp_real_instr_set(u32 dev_id, u32 cluster_id, u32 pc) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  // pc must be below DPP_DOWNLOAD_PC_END. The low and high words come from the loader's local copy
  // of the instruction at that PC, not from the chip, and the driver that takes them gets no ME
  // id.
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  u32 low = 0, high = 0;
  DPP_MCODE_CALL(P, "dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc, &low, &high));
  DPP_MCODE_CALL(P, "dpp_ppu_bp_real_instr_set", dpp_ppu_bp_real_instr_set(dev_id, cluster_id, low, high));
  return 0;
}

}  // extern "C"

namespace {
// Moves one ME of a cluster through a driver call taking the one-hot ME mask.
u32 me_move(u32 dev_id, u32 cluster_id, u32 me_id, u32 (*driver)(u32, u32, u32), const char *callee) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  CHECK_ME(me_id);
  // One-hot mask of the ME: ME 3 gives 0x08, and only bits 0 to 7 can be set.
  DPP_MCODE_CALL(P, callee, driver(dev_id, cluster_id, (1u << me_id) & 0xFFu));
  return 0;
}
}  // namespace

extern "C" {

u32 dpp_dbg_setp_execute(u32 dev_id, u32 cluster_id, u32 me_id) {
  return me_move(dev_id, cluster_id, me_id, dpp_ppu_me_step_set, "dpp_ppu_me_step_set");
}

u32 dpp_dbg_continue_execute(u32 dev_id, u32 cluster_id, u32 me_id) {
  return me_move(dev_id, cluster_id, me_id, dpp_ppu_me_continue_set, "dpp_ppu_me_continue_set");
}

}  // extern "C"

namespace {
// Hands the cluster the instruction under the trap, then moves the ME on.
u32 step(u32 dev_id, u32 cluster_id, u32 me_id, bool into) {
  CHECK_CLS(cluster_id);
  CHECK_DEV();
  // Only an ME that exists becomes current: stop and start act on it later.
  CHECK_ME(me_id);
  dbg_mgr_cur_info_set(dev_id, cluster_id, me_id);
  u32 pc = 0;
  // The breakpoint PC of the ME selects which instruction the cluster is given before the ME
  // moves.
  DPP_MCODE_CALL(P, "dpp_dbg_curr_bp_pc_get", dpp_dbg_curr_bp_pc_get(dev_id, cluster_id, me_id, &pc));
  DPP_MCODE_CALL(P, "dpp_dbg_bp_real_instr_set", dpp_dbg_bp_real_instr_set(dev_id, cluster_id, pc));
  // Step into drives dpp_ppu_me_step_set and step over drives dpp_ppu_me_continue_set; the server
  // uses into for sub-type 2 and over for sub-type 4.
  if (into) {
    DPP_MCODE_CALL(P, "dpp_dbg_setp_execute", dpp_dbg_setp_execute(dev_id, cluster_id, me_id));
  } else {
    DPP_MCODE_CALL(P, "dpp_dbg_continue_execute", dpp_dbg_continue_execute(dev_id, cluster_id, me_id));
  }
  return 0;
}
}  // namespace

extern "C" {

u32 dpp_dbg_step_into(u32 dev_id, u32 cluster_id, u32 me_id) { return step(dev_id, cluster_id, me_id, true); }
u32 dpp_dbg_step_over(u32 dev_id, u32 cluster_id, u32 me_id) { return step(dev_id, cluster_id, me_id, false); }

u32 dpp_dbg_debug_stop(u32 dev_id, u32 cluster_id, u32 me_id) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  CHECK_ME(me_id);
  // Every trap of the device is removed before the ME is moved on.
  DPP_MCODE_CALL(P, "dpp_dbg_break_point_clr_all", dpp_dbg_break_point_clr_all(dev_id));
  u32 status = 0;
  DPP_MCODE_CALL(P, "dpp_dbg_cpu_intr_status_get", dpp_dbg_cpu_intr_status_get(dev_id, &status));
  // A nonzero status means some cluster holds a stopped ME, so the given ME is moved on with a
  // step over before debug mode is switched off.
  if (status != 0) DPP_MCODE_CALL(P, "dpp_dbg_step_over", dpp_dbg_step_over(dev_id, cluster_id, me_id));
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 0));
  // The flag is cleared only after every call succeeded; on a failure it stays set, and the next
  // debug start tries this stop again with the current ids.
  g_dbg_mgr.start_flag = 0;
  return 0;
}

u32 dpp_dbg_debug_start(u32 dev_id, u32 *valid) {
  CHECK_DEV();
  DPP_MCODE_NULL(P, valid);
  // An open session is stopped on the ids last made current, not on the device of this call.
  if (g_dbg_mgr.start_flag != 0) {
    DPP_MCODE_CALL(P, "dpp_dbg_debug_stop",
                   dpp_dbg_debug_stop(g_dbg_mgr.cur_dev_id, g_dbg_mgr.cur_cls_id, g_dbg_mgr.cur_me_id));
  }
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 1));
  // Debug-valid is read only once, after this pause.
  plix_comm_sleep(50);
  u32 v = 0;
  DPP_MCODE_CALL(P, "dpp_ppu_debug_valid_get", dpp_ppu_debug_valid_get(dev_id, &v));
  *valid = v & 1u;
  if (*valid != 0) {
    g_dbg_mgr.start_flag = 1;
    return 0;
  }
  // When the PPU does not report valid, debug mode is switched off again and 0 is still returned,
  // so callers must look at *valid rather than at the return code.
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 0));
  return 0;
}

u32 dpp_dbg_reg_read(u32 dev_id, u32 cluster_id, u32 me_id, u32 reg, u32 *words, u32 *count) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  CHECK_ME(me_id);
  DPP_MCODE_CHECK(P, reg, 0, kRegMax);
  DPP_MCODE_NULL(P, words);
  DPP_MCODE_NULL(P, count);
  DPP_MCODE_CALL(P, "dpp_dbg_regmap_reg_read", dpp_dbg_regmap_reg_read(dev_id, cluster_id, me_id, reg, words, count));
  // For register 32 on any device type other than 0, only the upper half of the first word is
  // kept: 0x12340000 becomes 0x1234.
  if (reg == 32 && dpp_dev_get_dev_type(dev_id) != 0) words[0] >>= 16;
  return 0;
}

u32 dpp_dbg_reg_write(u32 dev_id, u32 cluster_id, u32 reg, const u32 *value) {
  CHECK_DEV();
  CHECK_CLS(cluster_id);
  DPP_MCODE_NULL(P, value);
  // No register range or ME is checked here; the register map call gets reg as given.
  DPP_MCODE_CALL(P, "dpp_dbg_regmap_reg_write", dpp_dbg_regmap_reg_write(dev_id, cluster_id, reg, value));
  return 0;
}

u32 dpp_dbg_pkt_send(u32 dev_id) {
  CHECK_DEV();
  // Up to 100 reads are made, and the packet is sent at the first read that shows debug-valid.
  for (u32 n = 0; n < kPktValidReads; ++n) {
    u32 valid = 0;
    DPP_MCODE_CALL(P, "dpp_ppu_debug_valid_get", dpp_ppu_debug_valid_get(dev_id, &valid));
    if (valid != 0) {
      DPP_MCODE_CALL(P, "dpp_ppu_debug_send_pkt_set", dpp_ppu_debug_send_pkt_set(dev_id));
      return 0;
    }
    plix_comm_sleep(10);
  }
  // Nothing was sent: the caller must not take this for success.
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "Error: dpp_dbg_pkt_send get debug valid fail!\n");
  return kPktNotSent;
}

u32 dpp_dbg_pkt_empty_get(u32 dev_id, u32 *empty) {
  CHECK_DEV();
  DPP_MCODE_NULL(P, empty);
  DPP_MCODE_CALL(P, "dpp_ppu_empty_get", dpp_ppu_empty_get(dev_id, empty));
  return 0;
}

// ---------------------------------------------------------------- stop table

u32 dpp_dbg_cpu_intr_status_get(u32 dev_id, u32 *status) {
  CHECK_DEV();
  DPP_MCODE_NULL(P, status);
  u32 v = 0;
  DPP_MCODE_CALL(P, "dpp_ppu_host_interrupt_get", dpp_ppu_host_interrupt_get(dev_id, &v));
  // The status is a cluster bitmap limited to six bits: any value of 0x40 or above is rejected
  // with 1, and *status is left untouched.
  if (v > 63) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "ERROR!PPU interrupt is invalid,ppu_interrupt = 0x%08x \n", v);
    return 1;
  }
  *status = v;
  return 0;
}

u32 dpp_dbg_intr_parser(u32 dev_id, const DPP_DBG_PC_TABLE_T *raw, u32 *cluster_id, u32 *me_id) {
  DPP_MCODE_NULL(P, raw);
  DPP_MCODE_NULL(P, cluster_id);
  DPP_MCODE_NULL(P, me_id);
  *cluster_id = 0;
  *me_id = 0;
  // An empty cluster bitmap leaves both outputs at 0.
  if (raw->word[0] == 0) return 0;
  for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
    // The lowest cluster that is in use and has its bit set is chosen; when none qualifies, the
    // cluster stays 0 and its ME word is still searched.
    if (dpp_ppu_cls_use_get(dev_id, c) != 0 && (raw->word[0] & (1u << c)) != 0) {
      *cluster_id = c;
      break;
    }
  }
  // The lowest ME bit wins: a word[1+c] of 0x30 gives ME 4.
  for (u32 m = 0; m < DPP_PPU_ME_NUM; ++m) {
    if ((raw->word[1 + *cluster_id] & (1u << m)) != 0) {
      *me_id = m;
      break;
    }
  }
  return 0;
}

u32 dpp_dbg_pc_addr_get(u32 dev_id, DPP_DBG_PC_TABLE_T *out) {
  // In the table, word 0 is the stopped-cluster bitmap, word 1+c is the stopped-ME bitmap of
  // cluster c, and word 7+8c+m is the PC of ME m in cluster c, so cluster 2 ME 3 is word 26. The
  // table is zeroed so that unused clusters and quiet MEs read 0.
  DPP_DBG_PC_TABLE_T table = {};
  CHECK_DEV();
  DPP_MCODE_NULL(P, out);
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_pc_addr_get: Get interrupt start......\n");
  u32 status = 0;
  // Up to 50 polls run, each after plix_comm_sleep(10); a failed status read, including a value
  // above 63, ends the collection with its code.
  for (u32 n = 0; n < kPollsPerCollect && status == 0; ++n) {
    plix_comm_sleep(10);
    DPP_MCODE_CALL(P, "dpp_dbg_cpu_intr_status_get", dpp_dbg_cpu_intr_status_get(dev_id, &status));
  }
  // When no stop is seen, the table stays all zero, the parser yields cluster 0 ME 0, that pair
  // becomes current, and 0 is returned.
  if (status == 0) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_pc_addr_get: Get interrupt failed! \n");
  } else {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_pc_addr_get: Get interrupt sucessfully, [0x%08x]!\n", status);
    table.word[0] = status;
    for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
      if (dpp_ppu_cls_use_get(dev_id, c) == 0) continue;
      table.word[1 + c] = 0;
      if ((status & (1u << c)) == 0) continue;
      u32 bits = 0;
      DPP_MCODE_CALL(P, "dpp_ppu_cls_me_int_sta_get", dpp_ppu_cls_me_int_sta_get(dev_id, c, &bits));
      table.word[1 + c] = bits;
      PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_pc_addr_get: Get Cluster[%d] interrupt sucessfully, [0x%08x]!\n",
                                static_cast<int>(c), bits);
      for (u32 m = 0; m < DPP_PPU_ME_NUM; ++m) {
        if ((bits & (1u << m)) == 0) continue;
        u32 pc = 0;
        DPP_MCODE_CALL(P, "dpp_ppu_current_bp_addr_get", dpp_ppu_current_bp_addr_get(dev_id, c, m, &pc));
        table.word[7 + 8 * c + m] = pc;
        PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_dbg_pc_addr_get: Get Bp PcAddr: [0x%08x]!\n", pc);
      }
    }
  }
  u32 cluster = 0, me = 0;
  DPP_MCODE_CALL(P, "dpp_dbg_intr_parser", dpp_dbg_intr_parser(dev_id, &table, &cluster, &me));
  // The first stopped ME is made current so that later steps act on it and a later debug start
  // stops it.
  dbg_mgr_cur_info_set(dev_id, cluster, me);
  std::memcpy(out, &table, sizeof table);
  return 0;
}

u32 dpp_dbg_pc_addr_conv(const DPP_DBG_PC_TABLE_T *raw, DPP_DBG_PC_TABLE_T *out) {
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, raw);
  DPP_MCODE_NULL(P, out);
  // Bitmaps are inverted for the reply: raw cluster bits 0x05 become 0x3A.
  out->word[0] = ~raw->word[0] & 0x3Fu;
  for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c)
    if ((raw->word[0] & (1u << c)) != 0) out->word[1 + c] = ~raw->word[1 + c] & 0xFFu;
  // PCs from word 7 onward are copied unchanged.
  for (u32 w = 7; w < DPP_DBG_PC_TABLE_WORDS; ++w) out->word[w] = raw->word[w];
  return 0;
}

u32 dpp_dbg_interrupt_read(u32 dev_id, u32 *cluster_id, u32 *me_id, u32 *pc) {
  DPP_MCODE_NULL(P, cluster_id);
  DPP_MCODE_NULL(P, me_id);
  DPP_MCODE_NULL(P, pc);
  // Up to 6 collections are made, each of which polls on its own; a collection that finds no
  // stopped cluster is retried.
  for (u32 n = 0; n < kTriesPerStop; ++n) {
    plix_comm_sleep(10);
    DPP_DBG_PC_TABLE_T table = {};
    DPP_MCODE_CALL(P, "dpp_dbg_pc_addr_get", dpp_dbg_pc_addr_get(dev_id, &table));
    if (table.word[0] == 0) continue;
    DPP_MCODE_CALL(P, "dpp_dbg_intr_parser", dpp_dbg_intr_parser(dev_id, &table, cluster_id, me_id));
    *pc = table.word[7 + 8 * *cluster_id + *me_id];
    return 0;
  }
  PLIX_COMM_PRINT("get PPU interrupt fail, please check the problem!\n");
  // After six empty collections, 1 is returned and the three outputs are left untouched.
  return 1;
}

// ---------------------------------------------------------------- chip-download bracket

u32 dpp_dbg_download_start(u32 dev_id, u32 *ok) {
  // There is no device range check here, unlike the other device calls of the debugger.
  DPP_MCODE_NULL(P, ok);
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 1));
  for (u32 n = 0; n < kDownloadValidReads; ++n) {
    if (n >= 2) plix_comm_usleep(10);
    u32 valid = 0;
    if (u32 rc = dpp_ppu_debug_valid_get(dev_id, &valid)) {
      // No download follows a failed start: debug mode must not stay on.
      (void)dpp_ppu_debug_en_set(dev_id, 0);
      return call_fail(P, __LINE__, __func__, "dpp_ppu_debug_valid_get", dev_id, rc);
    }
    if (valid != 0) {
      *ok = 1;
      return 0;
    }
  }
  // After 103 reads without debug-valid, *ok is 0 and debug mode is switched off. 0 is returned
  // unless switching off fails, so callers must look at *ok.
  PLIX_COMM_PRINT("debug start is fail!!!\n");
  *ok = 0;
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 0));
  return 0;
}

u32 dpp_dbg_download_stop(u32 dev_id) {
  // This only switches debug mode off; the session flag and the current ids are not touched.
  DPP_MCODE_CALL(P, "dpp_ppu_debug_en_set", dpp_ppu_debug_en_set(dev_id, 0));
  return 0;
}

// ---------------------------------------------------------------- message server

u32 dpp_dbg_debug_start_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag) {
  return flag_reply(request, reply, flag);
}
u32 dpp_dbg_debug_stop_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply) {
  // A stop reply always carries flag 1.
  return flag_reply(request, reply, 1);
}
u32 dpp_dbg_mcode_load_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag) {
  return flag_reply(request, reply, flag);
}
u32 dpp_dbg_pkt_empty_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag) {
  return flag_reply(request, reply, flag);
}
u32 dpp_dbg_chip_version_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 flag) {
  return flag_reply(request, reply, flag);
}

u32 dpp_dbg_reg_read_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const u32 *words, u32 count) {
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  DPP_MCODE_NULL(P, words);
  // count is in words, from 0 to 255, so the reply carries at most 1020 data bytes.
  DPP_MCODE_CHECK(P, count, 0, 255);
  return data_reply(request, reply, words, 4 * count);
}

u32 dpp_dbg_pc_addr_get_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const DPP_DBG_PC_TABLE_T *table) {
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  DPP_MCODE_NULL(P, table);
  // The whole table goes out as data, sizeof(DPP_DBG_PC_TABLE_T) bytes.
  return data_reply(request, reply, table, sizeof *table);
}

u32 dpp_dbg_debugger_server_run(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, u32 *need_reply) {
  u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  DPP_MCODE_NULL(P, need_reply);
  // The channel id serves as the device id, and the cpu id and ME id of the request name the
  // cluster and the ME.
  dev_id = dpp_msg_get_channel_id(request);
  const u32 cluster = dpp_msg_get_cpu_id(request);
  const u32 me = dpp_msg_get_me_id(request);
  const u32 msg_type = dpp_msg_get_msg_type(request);
  const DPP_DEV_MGR_T *mgr = dpp_dev_mgr_get();
  DPP_MCODE_NULL(P, mgr);
  if (mgr->is_init == 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "ErrorCode[ 0x%x]: Device Manager is not init!!!\n", kDevMgrNotInit);
    return kDevMgrNotInit;
  }
  // Only message type 1 is served; anything else returns 1 without touching *need_reply.
  if (msg_type != 1) {
    PLIX_COMM_TRACE_DEBUG("Error: dpp_dbg_debugger_server_run Get Invalid Message, MsgType = %d\n",
                          static_cast<int>(msg_type));
    return 1;
  }
  // The agent hands over msg_len bytes of body; the sub-header must be in them.
  if (dpp_msg_get_msg_len(request) < sizeof(DPP_DBG_MSG_T)) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%x] INVALID] [min=0x%x] ! FUNCTION :%s !\n", P,
                              __LINE__, dpp_msg_get_msg_len(request), static_cast<u32>(sizeof(DPP_DBG_MSG_T)), __func__);
    return 1;
  }
  const auto *dbg = static_cast<const DPP_DBG_MSG_T *>(dpp_msg_get_msg_body(request));
  const u32 sub = dpp_msg_get_dbg_msg_type(dbg);
  const u32 value = dpp_msg_get_dbg_msg_value(dbg);
  // Sub-types: 0 start, 1 stop, 2 step into, 4 step over, 6 and 7 set and clear a breakpoint at
  // value, 8 clear all, 9 read register value, 11 stop table, 12 send packet, 13 load state, 14
  // empty state, 15 chip version. On a failure, and for 3 and 5, *need_reply is left as the caller
  // set it.
  switch (sub) {
    case 0: {
      u32 valid = 0;
      DPP_MCODE_CALL(P, "dpp_dbg_debug_start", dpp_dbg_debug_start(dev_id, &valid));
      DPP_MCODE_CALL(P, "dpp_dbg_debug_start_rtn", dpp_dbg_debug_start_rtn(request, reply, valid));
      *need_reply = 1;
      return 0;
    }
    case 1:
      // The debug flag of the agent is set before the stop runs, so it stays set even when the
      // stop fails.
      dpp_agent_server_msg_set_dbg_flag(1);
      DPP_MCODE_CALL(P, "dpp_dbg_debug_stop", dpp_dbg_debug_stop(dev_id, cluster, me));
      DPP_MCODE_CALL(P, "dpp_dbg_debug_stop_rtn", dpp_dbg_debug_stop_rtn(request, reply));
      *need_reply = 1;
      return 0;
    case 2:
      DPP_MCODE_CALL(P, "dpp_dbg_step_into", dpp_dbg_step_into(dev_id, cluster, me));
      *need_reply = 0;
      return 0;
    case 3:
    case 5:
      return 0;
    case 4:
      DPP_MCODE_CALL(P, "dpp_dbg_step_over", dpp_dbg_step_over(dev_id, cluster, me));
      *need_reply = 0;
      return 0;
    case 6:
    case 7: {
      // The call runs and is printed before its result is checked, so a failed set or clear is
      // still printed.
      const u32 rc = sub == 6 ? dpp_dbg_break_point_set(dev_id, value) : dpp_dbg_break_point_clr(dev_id, value);
      PLIX_COMM_PRINT(sub == 6 ? "dpp_dbg_break_point_set %d 0x%x\n" : "dpp_dbg_break_point_clr %d 0x%x\n",
                      static_cast<int>(dev_id), value);
      if (rc != 0)
        return call_fail(P, __LINE__, __func__, sub == 6 ? "dpp_dbg_break_point_set" : "dpp_dbg_break_point_clr",
                         dev_id, rc);
      *need_reply = 0;
      return 0;
    }
    case 8:
      DPP_MCODE_CALL(P, "dpp_dbg_break_point_clr_all", dpp_dbg_break_point_clr_all(dev_id));
      PLIX_COMM_PRINT("dpp_dbg_break_point_clr_all\n");
      *need_reply = 0;
      return 0;
    case 9: {
      // value is the register index, and it is range-checked before the buffer of
      // DPP_DBG_REGMAP_MAX_WORDS words is filled.
      DPP_MCODE_CHECK(P, value, 0, kRegMax);
      u32 words[DPP_DBG_REGMAP_MAX_WORDS] = {};
      u32 count = 0;
      DPP_MCODE_CALL(P, "dpp_dbg_reg_read", dpp_dbg_reg_read(dev_id, cluster, me, value, words, &count));
      DPP_MCODE_CALL(P, "dpp_dbg_reg_read_rtn", dpp_dbg_reg_read_rtn(request, reply, words, count));
      *need_reply = 1;
      return 0;
    }
    case 11: {
      // converted starts zeroed, so clusters absent from the raw bitmap report an ME word of 0.
      DPP_DBG_PC_TABLE_T raw = {}, converted = {};
      DPP_MCODE_CALL(P, "dpp_dbg_pc_addr_get", dpp_dbg_pc_addr_get(dev_id, &raw));
      DPP_MCODE_CALL(P, "dpp_dbg_pc_addr_conv", dpp_dbg_pc_addr_conv(&raw, &converted));
      DPP_MCODE_CALL(P, "dpp_dbg_pc_addr_get_rtn", dpp_dbg_pc_addr_get_rtn(request, reply, &converted));
      *need_reply = 1;
      return 0;
    }
    case 12:
      // A packet that was never sent comes back as code 1 through the call-failure banner, and no
      // reply flag is set.
      DPP_MCODE_CALL(P, "dpp_dbg_pkt_send", dpp_dbg_pkt_send(dev_id));
      *need_reply = 0;
      return 0;
    case 13: {
      u32 loaded = 0;
      DPP_MCODE_CALL(P, "dpp_download_is_load_mc", dpp_download_is_load_mc(dev_id, &loaded));
      DPP_MCODE_CALL(P, "dpp_dbg_mcode_load_rtn", dpp_dbg_mcode_load_rtn(request, reply, loaded));
      *need_reply = 1;
      return 0;
    }
    case 14: {
      u32 empty = 0;
      DPP_MCODE_CALL(P, "dpp_dbg_pkt_empty_get", dpp_dbg_pkt_empty_get(dev_id, &empty));
      DPP_MCODE_CALL(P, "dpp_dbg_pkt_empty_rtn", dpp_dbg_pkt_empty_rtn(request, reply, empty));
      *need_reply = 1;
      return 0;
    }
    case 15:
      // The chip version flag is always 0.
      DPP_MCODE_CALL(P, "dpp_dbg_chip_version_rtn", dpp_dbg_chip_version_rtn(request, reply, 0));
      *need_reply = 1;
      return 0;
    // Unknown sub-types, 10 among them, return 1.
    default:
      PLIX_COMM_TRACE_DEBUG("Error: dpp_dbg_debugger_server_run Get Invalid Sub Message, SubMsgType = %d\n",
                            static_cast<int>(sub));
      return 1;
  }
}

}  // extern "C"
