// PPU diagnostics: dynamic breakpoints, the software debugger, dumps and the
// message frame of a stopped ME, PPU settings, tables and counters.
#include "dpp_ppu_diag.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "dpp_dbg.h"
#include "dpp_dev.h"
#include "dpp_download.h"
#include "dpp_module_comm.h"
#include "dpp_ppu.h"
#include "plix_comm.h"
#include "plix_comm_container.h"

namespace {

// Module path printed in every failure banner of this file.
constexpr const char *P = "dpp/source/diag/dpp_ppu_diag";
// Stop-table polls, each preceded by a 10 ms sleep, so about 60 ms pass before the poll gives up.
constexpr u32 kPollTries = 6;
// Reads of the debug-valid flag during start, with 50 ms between them: 102 reads and 101 sleeps, a
// little over 5 s.
constexpr u32 kValidReads = 102;
// Packets the send loop injects before it reports that no breakpoint was hit.
constexpr u32 kSendPasses = 256;

// Runs a call; on failure traces the banner naming the callee and returns its code.
#define DIAG_CALL(callee, expr) DIAG_CALL_F(__func__, callee, expr)
// The same inside a lambda, where __func__ would name the lambda.
#define DIAG_CALL_F(func, callee, expr)                                                      \
  do {                                                                                       \
    if (u32 rc_ = (expr)) return dpp_comm::call_fail(P, __LINE__, func, callee, dev_id, rc_); \
  } while (0)

// A software-debugger breakpoint: the PC zero-extended, then the tree's link.
struct SoftBpNode {
  // Stored as u64 but keyed through its low word. p_key points here, and softbp_pc reads a u32
  // from it, which on this little-endian host is the PC.
  u64 pc_addr;
  // Embedded tree link. Clear recovers the enclosing node from it by subtracting its offset, so
  // the whole node is freed, never the link alone.
  PLIX_COMM_RB_NODE rb;
};

// Commands of the software debugger act only on devices that exist.
bool softdbg_dev_ok(u32 dev_id) {
  // Number of devices. An id is accepted when its low four bits are below this number.
  const u32 n = dpp_dev_number_get();
  // Only the low nibble is compared. With 4 devices, dev_id 3 passes and 4 fails, and 0x13 passes
  // as 3.
  if ((dev_id & 0xFu) + 1 > n) {
    PLIX_COMM_PRINT("dev_id is out of range, must be in [0,%d].\n", static_cast<int>(n) - 1);
    return false;
  }
  return true;
}

bool softdbg_dev_pc_ok(u32 dev_id, u32 pc_addr) {
  // Checks the device first, then that the PC is in 0..DPP_SOFTDBG_PC_MAX. Both failures only
  // print, and the callers then return 0.
  if (!softdbg_dev_ok(dev_id)) return false;
  if (pc_addr > DPP_SOFTDBG_PC_MAX) {
    PLIX_COMM_PRINT("pc_addr is out of range, must be in [0,%d].\n", static_cast<int>(DPP_SOFTDBG_PC_MAX));
    return false;
  }
  return true;
}

// Polls the stop table until some cluster reports a stopped ME.
// Returns 0 with the table filled, or the failing code (banner traced), or 1.
u32 stop_table_poll(u32 dev_id, const char *func, DPP_DBG_PC_TABLE_T *table) {
  // Each try sleeps first, so even an ME that has already stopped costs 10 ms.
  for (u32 i = 0; i < kPollTries; ++i) {
    plix_comm_sleep(10);
    *table = DPP_DBG_PC_TABLE_T{};
    if (u32 rc = dpp_dbg_pc_addr_get(dev_id, table))
      return dpp_comm::call_fail(P, __LINE__, func, "dpp_dbg_pc_addr_get", dev_id, rc);
    // word[0] holds one bit per cluster that has a stopped ME. Any set bit ends the poll.
    if (table->word[0] != 0) return 0;
  }
  PLIX_COMM_PRINT("get PPU interrupt fail, please check the problem!\n");
  // No banner in this case. The 1 tells the caller that nothing stopped within the six polls.
  return 1;
}

// Calls fn(cluster, me, pc) for each stopped ME of an in-use cluster, in
// ascending order; stops at the first non-zero result.
template <typename Fn>
u32 stopped_me_walk(u32 dev_id, const DPP_DBG_PC_TABLE_T &t, Fn fn) {
  // The table is read as follows: word[0] holds the cluster bits, word[1 + c] the ME bits of
  // cluster c, and word[7 + 8c + m] the PC of ME m. For example, cluster 1 ME 3 takes its PC from
  // word[18].
  for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
    // A cluster not in use is skipped even when its stop bit is set.
    if (dpp_ppu_cls_use_get(dev_id, c) == 0 || ((t.word[0] >> c) & 1u) == 0) continue;
    for (u32 m = 0; m < DPP_PPU_ME_NUM; ++m) {
      if (((t.word[1 + c] >> m) & 1u) == 0) continue;
      // A non-zero result from the callback ends the walk and is returned unchanged.
      if (u32 rc = fn(c, m, t.word[7 + 8 * c + m])) return rc;
    }
  }
  return 0;
}

// The name is left-justified in 37 columns; args carry their own newline.
void help_line(const char *name, const char *args) { PLIX_COMM_PRINT("%-37s%s", name, args); }

struct HelpRow {
  const char *name;
  const char *args;
};

// Prints the heading, one line per row, then the closing rule and a blank line.
void help_print(const char *head, const HelpRow *rows, size_t n) {
  PLIX_COMM_PRINT("%s", head);
  for (size_t i = 0; i < n; ++i) help_line(rows[i].name, rows[i].args);
  PLIX_COMM_PRINT("=======================================================================\n\n");
}

// Rule and heading shared by the two breakpoint listings. The rule also frames the memory and
// register dumps.
constexpr const char *kListRule = "--------------------------------------------------------\n";
constexpr const char *kListHead = "|   no.  |     pc_addr    |           instruction      |\n";
// Row: index, PC, then the instruction's high word and low word.
constexpr const char *kListRow = "    %d           0x%08x             %08x %08x\n";

// Nodes come from ic_comm_malloc_memory, so they are released through its matching free.
void softbp_node_free(SoftBpNode *node) { ic_comm_free_memory(node); }

// The PC a tree element carries.
u32 softbp_pc(const PLIX_COMM_DLINK_NODE *elem) {
  // elem->data points back at the tree node, as set in dpp_softdbg_bp_set, and that node's key
  // points at the node's own pc_addr.
  const auto *rb = static_cast<const PLIX_COMM_RB_NODE *>(elem->data);
  return *static_cast<const u32 *>(rb->p_key);
}

}  // namespace

extern "C" {

// ============================ dynamic breakpoints ============================

u32 dpp_dbg_dyna_bp_set(u32 dev_id, u32 pc_addr) {
  // Before the list or the loader sees it: only a PC of the memories is kept.
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, pc_addr, 0, DPP_PPU_INSTR_NUM - 1)) return rc;
  // The device's list of dynamic breakpoints. A null list is reported as a null pointer.
  PLIX_COMM_DLINK_HEAD *list = dpp_dbg_mgr_dev_bp_get(dev_id);
  if (list == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  // Set when the PC is already listed. The command then returns 0 without reading the instruction
  // or setting the breakpoint again.
  u32 exists = 0;
  DIAG_CALL("plix_comm_double_link_insert_cmp", plix_comm_double_link_insert_cmp(list, &pc_addr, &exists));
  if (exists) return 0;
  u32 low = 0, high = 0;
  // The instruction is taken from the loader's local copy, so the listing can show the code at the
  // breakpoint.
  DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc_addr, &low, &high));
  // An allocation failure returns 1 without a banner.
  auto *info = static_cast<DPP_DYNA_BP_INFO_T *>(ic_comm_malloc_memory(sizeof(DPP_DYNA_BP_INFO_T)));
  if (info == nullptr) return 1;
  info->pc_addr = pc_addr;
  info->instr_high = high;
  info->instr_low = low;
  auto *node = static_cast<PLIX_COMM_DLINK_NODE *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_DLINK_NODE)));
  if (node == nullptr) {
    ic_comm_free_memory(info);
    return 1;
  }
  // The node's data is the info record; dpp_dbg_dyna_bp_prt_all reads the PC and the two
  // instruction words from it.
  node->data = info;
  node->prev = nullptr;
  node->next = nullptr;
  // The list is kept sorted. From here on the list owns both info and node.
  if (u32 rc = plix_comm_double_link_insert_sort(node, list, nullptr, nullptr)) {
    // The list refused the node, so nothing owns it but us.
    ic_comm_free_memory(info);
    ic_comm_free_memory(node);
    return dpp_comm::call_fail(P, __LINE__, __func__, "plix_comm_double_link_insert_sort", dev_id, rc);
  }
  // The breakpoint is set last, once the list holds its record.
  DIAG_CALL("dpp_dbg_soft_bp_set", dpp_dbg_soft_bp_set(dev_id, pc_addr));
  return 0;
}

u32 dpp_dbg_dyna_bp_clr(u32 dev_id, u32 pc_addr) {
  // The breakpoint is cleared first; then every ME stopped in an in-use cluster is stepped over.
  DIAG_CALL("dpp_dbg_soft_bp_clr", dpp_dbg_soft_bp_clr(dev_id, pc_addr));
  u32 clusters = 0;
  // One bit per cluster with a host interrupt pending.
  DIAG_CALL("dpp_ppu_host_interrupt_get", dpp_ppu_host_interrupt_get(dev_id, &clusters));
  // No interrupt is only traced; the PC is still removed from the list below.
  if (clusters == 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "There is no interrupt in PPU!\n");
  } else {
    for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
      if (dpp_ppu_cls_use_get(dev_id, c) == 0 || ((clusters >> c) & 1u) == 0) continue;
      u32 mes = 0;
      // One bit per interrupted ME of the cluster. Each set ME is stepped over, and the first
      // failed step ends the command before the list is touched.
      DIAG_CALL("dpp_ppu_cls_me_int_sta_get", dpp_ppu_cls_me_int_sta_get(dev_id, c, &mes));
      for (u32 m = 0; m < DPP_PPU_ME_NUM; ++m)
        if ((mes >> m) & 1u) DIAG_CALL("dpp_dbg_step_over", dpp_dbg_step_over(dev_id, c, m));
    }
  }
  PLIX_COMM_DLINK_HEAD *list = dpp_dbg_mgr_dev_bp_get(dev_id);
  if (list == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  // Removes the PC's record and releases its data with dpp_node_data_free.
  DIAG_CALL("plix_comm_double_link_del_pos", plix_comm_double_link_del_pos(list, &pc_addr, dpp_node_data_free));
  return 0;
}

u32 dpp_dbg_dyna_bp_release(u32 dev_id) {
  DIAG_CALL("dpp_dbg_dynamic_bp_release", dpp_dbg_dynamic_bp_release(dev_id));
  return 0;
}

u32 dpp_dbg_dyna_bp_prt(u32 dev_id) {
  DPP_DBG_PC_TABLE_T table{};
  // Needs a stopped ME within the poll. Otherwise it returns 1 or the poll's failure, and no table
  // is printed.
  if (u32 rc = stop_table_poll(dev_id, __func__, &table)) return rc;
  constexpr const char *rule = " ---------------------------------------------------------------------------\n";
  PLIX_COMM_PRINT("%s", rule);
  PLIX_COMM_PRINT("|  no.  | cluster_id |  me_id  |     pc_addr    |        instruction        |\n");
  PLIX_COMM_PRINT("%s", rule);
  // Rows are numbered from 1, in the walk's cluster-then-ME order.
  int row = 0;
  const char *func = __func__;
  return stopped_me_walk(dev_id, table, [&](u32 c, u32 m, u32 pc) -> u32 {
    u32 low = 0, high = 0;
    // The instruction comes from the loader's local copy at the ME's PC. A failed read stops the
    // table after the rows already printed.
    if (u32 rc = dpp_loader_local_instr_get(dev_id, pc, &low, &high))
      return dpp_comm::call_fail(P, __LINE__, func, "dpp_loader_local_instr_get", dev_id, rc);
    PLIX_COMM_PRINT("|  %-3d  |     %d      |   %-3d   |   0x%08x   |   0x%08x 0x%08x   |\n", ++row,
                    static_cast<int>(c), static_cast<int>(m), pc, high, low);
    PLIX_COMM_PRINT("%s", rule);
    return 0;
  });
}

u32 dpp_dbg_dyna_bp_prt_all(u32 dev_id) {
  PLIX_COMM_DLINK_HEAD *list = dpp_dbg_mgr_dev_bp_get(dev_id);
  if (list == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  // An empty list prints nothing, not even the table frame.
  if (list->count == 0) return 0;
  PLIX_COMM_PRINT("%s", kListRule);
  PLIX_COMM_PRINT("%s", kListHead);
  PLIX_COMM_PRINT("%s", kListRule);
  int i = 0;
  // Rows are numbered from 0, in the list's sorted order.
  for (const PLIX_COMM_DLINK_NODE *n = list->first; n != nullptr; n = n->next, ++i) {
    // The instruction words come from the record saved when the breakpoint was set, not from a
    // fresh read.
    const auto *info = static_cast<const DPP_DYNA_BP_INFO_T *>(n->data);
    PLIX_COMM_PRINT(kListRow, i, info->pc_addr, info->instr_high, info->instr_low);
  }
  PLIX_COMM_PRINT("%s", kListRule);
  return 0;
}

u32 dpp_dbg_dyna_bp_exc(u32 dev_id, u32 cluster_id, u32 me_id, u32 pc_addr) {
  // The real instruction at pc_addr is put back in the cluster before the ME is told to continue.
  DIAG_CALL("dpp_dbg_bp_real_instr_set", dpp_dbg_bp_real_instr_set(dev_id, cluster_id, pc_addr));
  DIAG_CALL("dpp_dbg_continue_execute", dpp_dbg_continue_execute(dev_id, cluster_id, me_id));
  return 0;
}

u32 dpp_dbg_dyna_bp_exc_all(u32 dev_id, u32 pc_addr) {
  DPP_DBG_PC_TABLE_T table{};
  if (u32 rc = stop_table_poll(dev_id, __func__, &table)) return rc;
  const char *func = __func__;
  // Only MEs stopped at pc_addr are resumed; MEs stopped elsewhere are left as they are.
  return stopped_me_walk(dev_id, table, [&](u32 c, u32 m, u32 pc) -> u32 {
    if (pc != pc_addr) return 0;
    // A resume failure is traced inside dpp_dbg_dyna_bp_exc and again here, and it ends the walk.
    if (u32 rc = dpp_dbg_dyna_bp_exc(dev_id, c, m, pc_addr))
      return dpp_comm::call_fail(P, __LINE__, func, "dpp_dbg_dyna_bp_exc", dev_id, rc);
    return 0;
  });
}

u32 dpp_dbg_intr_prt(u32 dev_id) {
  u32 c = 0, m = 0, pc = 0, low = 0, high = 0;
  // Reads the cluster, ME and PC that the debugger reports as interrupted.
  DIAG_CALL("dpp_dbg_interrupt_read", dpp_dbg_interrupt_read(dev_id, &c, &m, &pc));
  DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc, &low, &high));
  // The PC prints in decimal here, unlike the hex of the listings.
  PLIX_COMM_PRINT("cluster_id=%d me_id=%d pc_addr=%d instruction[H:0x%08x L:0x%08x]\n", static_cast<int>(c),
                  static_cast<int>(m), static_cast<int>(pc), high, low);
  return 0;
}

u32 dpp_dbg_dyna_help(void) {
  static constexpr HelpRow rows[] = {
      {"dpp_dbg_dyna_bp_set", "(dev_id, pc_addr) \n"},
      {"dpp_dbg_dyna_bp_clr", "(dev_id, pc_addr) \n"},
      {"dpp_dbg_dyna_bp_prt", "(dev_id) \n"},
      {"dpp_dbg_dyna_bp_prt_all", "(dev_id) \n"},
      {"dpp_dbg_dyna_bp_exc", "(dev_id, cluster_id, me_id, pc_addr) \n"},
      {"dpp_dbg_dyna_bp_exc_all", "(dev_id, pc_addr) \n"},
      {"dpp_dbg_dyna_mem_prt",
       "(dev_id, cluster_id, me_id, type) \n    type:0-both, 1-pkt_mem, 2-key_mem, other-invalid\n"},
      {"dpp_dbg_dyna_reg_prt", "(dev_id, cluster_id, me_id) \n"},
      {"dpp_dbg_intr_prt", "(dev_id) \n"},
  };
  help_print("======================show dynamic breakpoint cmd======================\n", rows,
             sizeof rows / sizeof rows[0]);
  return 0;
}

// ============================ software debugger ============================

u32 dpp_softdbg_int_check_return(u32 dev_id, u32 *hit) {
  // Gives the PPU 10 ms to stop before it is checked.
  plix_comm_sleep(10);
  u32 empty = 0;
  DIAG_CALL("dpp_ppu_empty_get", dpp_ppu_empty_get(dev_id, &empty));
  // An empty PPU means the packet passed through without stopping, so hit is 0.
  if (empty) {
    PLIX_COMM_PRINT("PPU is empty\n");
    if (hit) *hit = 0;
    return 0;
  }
  u32 c = 0, m = 0, pc = 0;
  // The debugger has said why nothing stopped.
  if (dpp_dbg_interrupt_read(dev_id, &c, &m, &pc) != 0) return 0;
  u32 low = 0, high = 0;
  DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc, &low, &high));
  PLIX_COMM_PRINT("breakpoint in cluster(%d) me(%d) at 0x%08x: %08x %08x. \n", static_cast<int>(c),
                  static_cast<int>(m), pc, high, low);
  // hit is optional. When the caller passes it, 1 here ends the send loop.
  if (hit) *hit = 1;
  return 0;
}

// The same check, without reporting the hit.
u32 dpp_softdbg_int_check(u32 dev_id) { return dpp_softdbg_int_check_return(dev_id, nullptr); }

u32 dpp_softdbg_sts(u32 dev_id) {
  // The manager's global start flag, set by dpp_softdbg_start. While it is clear, nothing is
  // checked.
  if (dpp_dbg_mgr_start_get() == 0) {
    PLIX_COMM_PRINT("dpp soft debug is closed.\n");
    return 0;
  }
  PLIX_COMM_PRINT("dpp soft debug is runing.\n");
  // While running, the status also reports whether an ME is stopped now.
  DIAG_CALL("dpp_softdbg_int_check", dpp_softdbg_int_check(dev_id));
  return 0;
}

u32 dpp_softdbg_bp_set(u32 dev_id, u32 pc_addr) {
  // A bad device or PC only prints, and the command returns 0.
  if (!softdbg_dev_pc_ok(dev_id, pc_addr)) return 0;
  PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(dev_id);
  // No allocation is made without a tree. A missing tree and a failed allocation both end as a
  // null-pointer report.
  auto *node = tree ? static_cast<SoftBpNode *>(ic_comm_malloc_memory(sizeof(SoftBpNode))) : nullptr;
  if (node == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  *node = SoftBpNode{};
  node->pc_addr = pc_addr;
  node->rb.p_key = &node->pc_addr;  // the low word on this little-endian host
  // The list node's data points back at the tree node, which softbp_pc follows to reach the key.
  node->rb.list_node.data = &node->rb;
  PLIX_COMM_RB_NODE *found = nullptr;
  const u32 rc = plix_comm_rb_insert(tree, &node->rb, &found);
  // A duplicate PC frees the new node and succeeds; the tree keeps the existing one.
  if (rc == PLIX_ERR_RB_KEY_EXIST) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "a break point is already exist at [0x%x].\n", pc_addr);
    softbp_node_free(node);
    return 0;
  }
  // Any other insert failure also frees the node, since the tree did not take it.
  if (rc != 0) {
    softbp_node_free(node);
    return dpp_comm::call_fail(P, __LINE__, __func__, "plix_comm_rb_insert", dev_id, rc);
  }
  // Hardware is programmed only while debugging runs. Otherwise dpp_softdbg_start loads every PC
  // of the tree when it starts.
  if (dpp_dbg_mgr_start_get()) DIAG_CALL("dpp_dbg_break_point_set", dpp_dbg_break_point_set(dev_id, pc_addr));
  u32 low = 0, high = 0;
  // The instruction is read only for the confirmation line.
  DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc_addr, &low, &high));
  PLIX_COMM_PRINT("set a break point at [0x%x]: %08x %08x. \n", pc_addr, high, low);
  return 0;
}

u32 dpp_softdbg_bp_clr(u32 dev_id, u32 pc_addr) {
  if (!softdbg_dev_pc_ok(dev_id, pc_addr)) return 0;
  PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(dev_id);
  if (tree == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  PLIX_COMM_RB_NODE *removed = nullptr;
  // Deletes by key; removed receives the tree node that held the key.
  const u32 rc = plix_comm_rb_delete(tree, &pc_addr, &removed);
  // A missing breakpoint only prints, and the command returns 0.
  if (rc == PLIX_ERR_RB_KEY_NOT_EXIST) {
    PLIX_COMM_PRINT(" the break point is not exist at [0x%x].\n", pc_addr);
    return 0;
  }
  if (rc != 0) return dpp_comm::call_fail(P, __LINE__, __func__, "plix_comm_rb_delete", dev_id, rc);
  if (removed == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  // removed points at the rb member. Subtracting that member's offset gives back the SoftBpNode
  // allocated by dpp_softdbg_bp_set.
  softbp_node_free(reinterpret_cast<SoftBpNode *>(reinterpret_cast<u8 *>(removed) - offsetof(SoftBpNode, rb)));
  // The hardware breakpoint is removed only while debugging runs, as in set.
  if (dpp_dbg_mgr_start_get()) DIAG_CALL("dpp_dbg_break_point_clr", dpp_dbg_break_point_clr(dev_id, pc_addr));
  u32 low = 0, high = 0;
  DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc_addr, &low, &high));
  PLIX_COMM_PRINT("clear a break point at [0x%x]: %08x %08x.\n", pc_addr, high, low);
  return 0;
}

}  // extern "C"

namespace {
// Applies one to every PC from 0 through DPP_SOFTDBG_ALL_PC_MAX in order. The first failing PC
// stops the pass, and the PCs before it stay changed.
u32 softdbg_all(u32 dev_id, const char *func, const char *callee, u32 (*one)(u32, u32)) {
  for (u32 pc = 0; pc <= DPP_SOFTDBG_ALL_PC_MAX; ++pc)
    if (u32 rc = one(dev_id, pc)) return dpp_comm::call_fail(P, __LINE__, func, callee, dev_id, rc);
  return 0;
}
}  // namespace

extern "C" {

u32 dpp_softdbg_all_bp_set(u32 dev_id) {
  return softdbg_all(dev_id, __func__, "dpp_softdbg_bp_set", dpp_softdbg_bp_set);
}

u32 dpp_softdbg_all_bp_clr(u32 dev_id) {
  return softdbg_all(dev_id, __func__, "dpp_softdbg_bp_clr", dpp_softdbg_bp_clr);
}

u32 dpp_softdbg_bp_prt(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(dev_id);
  if (tree == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  PLIX_COMM_PRINT("%s", kListRule);
  PLIX_COMM_PRINT("%s", kListHead);
  PLIX_COMM_PRINT("%s", kListRule);
  int i = 0;
  // Walks the tree's linked list in order. Each row's instruction comes from a fresh loader read,
  // and a failed read stops the listing after the rows already printed.
  for (const PLIX_COMM_DLINK_NODE *n = tree->list.first; n != nullptr; n = n->next, ++i) {
    const u32 pc = softbp_pc(n);
    u32 low = 0, high = 0;
    DIAG_CALL("dpp_loader_local_instr_get", dpp_loader_local_instr_get(dev_id, pc, &low, &high));
    PLIX_COMM_PRINT(kListRow, i, pc, high, low);
  }
  PLIX_COMM_PRINT("%s", kListRule);
  return 0;
}

u32 dpp_softdbg_start(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  u32 loaded = 0;
  (void)dpp_download_is_load_mc(dev_id, &loaded);
  if (loaded == 0) {
    PLIX_COMM_PRINT("soft debug start is fail, please download mcode first!!!\n");
    return 0;
  }
  PLIX_COMM_PRINT("soft debug is start, please wait a moment...\n");
  u32 valid = 0;
  // The start may already report valid, in which case the wait below is skipped.
  DIAG_CALL("dpp_dbg_debug_start", dpp_dbg_debug_start(dev_id, &valid));
  // Reads the flag up to 102 times. The 102nd miss prints a failure and returns 0 without touching
  // the breakpoints.
  for (u32 reads = 0; valid == 0;) {
    DIAG_CALL("dpp_ppu_debug_valid_get", dpp_ppu_debug_valid_get(dev_id, &valid));
    if (valid) break;
    if (++reads == kValidReads) {
      PLIX_COMM_PRINT("soft debug start is fail!!!\n");
      return 0;
    }
    plix_comm_sleep(50);
  }
  PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(dev_id);
  if (tree == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  // Every breakpoint recorded while debugging was stopped is loaded into hardware now, before the
  // start flag is set.
  for (const PLIX_COMM_DLINK_NODE *n = tree->list.first; n != nullptr; n = n->next)
    DIAG_CALL("dpp_dbg_break_point_set", dpp_dbg_break_point_set(dev_id, softbp_pc(n)));
  // From here on, dpp_softdbg_bp_set and dpp_softdbg_bp_clr program the hardware directly.
  dpp_dbg_dbg_mgr_start_set(1);
  PLIX_COMM_PRINT("soft debug start is OK, please send a packet into PPU.\n");
  return 0;
}

u32 dpp_softdbg_stop(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // Stops the ME the manager holds as current, not one chosen by the caller.
  DIAG_CALL("dpp_dbg_debug_stop",
            dpp_dbg_debug_stop(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get()));
  PLIX_COMM_PRINT("soft debug stop is OK.\n");
  return 0;
}

u32 dpp_softdbg_pkt_send(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // Injects one debug packet, then reports where it stopped, if it stopped at all.
  DIAG_CALL("dpp_ppu_debug_send_pkt_set", dpp_ppu_debug_send_pkt_set(dev_id));
  DIAG_CALL("dpp_softdbg_int_check", dpp_softdbg_int_check(dev_id));
  return 0;
}

u32 dpp_softdbg_pkt_send_loop(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // Sends up to 256 packets. An empty PPU or an unreadable interrupt counts as no hit, and the
  // next packet is sent.
  for (u32 i = 0; i < kSendPasses; ++i) {
    u32 hit = 0;
    DIAG_CALL("dpp_ppu_debug_send_pkt_set", dpp_ppu_debug_send_pkt_set(dev_id));
    DIAG_CALL("dpp_softdbg_int_check_return", dpp_softdbg_int_check_return(dev_id, &hit));
    // The first hit ends the loop with 0; after all passes without a hit the loop returns 1.
    if (hit) return 0;
  }
  PLIX_COMM_PRINT("256 times over, can`t get interrupt!\n");
  return 1;
}

u32 dpp_softdbg_step_into(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // Steps the manager's current ME, then reports the new stop.
  DIAG_CALL("dpp_dbg_step_into", dpp_dbg_step_into(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get()));
  DIAG_CALL("dpp_softdbg_int_check", dpp_softdbg_int_check(dev_id));
  return 0;
}

u32 dpp_softdbg_step_over(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  DIAG_CALL("dpp_dbg_step_over", dpp_dbg_step_over(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get()));
  DIAG_CALL("dpp_softdbg_int_check", dpp_softdbg_int_check(dev_id));
  return 0;
}

u32 dpp_softdbg_help(void) {
  static constexpr HelpRow rows[] = {
      {"dpp_softdbg_sts", "(dev_id) \n"},
      {"dpp_softdbg_bp_set", "(dev_id, pc_addr) \n"},
      {"dpp_softdbg_bp_clr", "(dev_id, pc_addr) \n"},
      {"dpp_softdbg_bp_prt", "(dev_id) \n"},
      {"dpp_softdbg_start", "(dev_id) \n"},
      {"dpp_softdbg_stop", "(dev_id) \n"},
      {"dpp_softdbg_pkt_send", "(dev_id) \n"},
      {"dpp_softdbg_step_into", "(dev_id) \n"},
      {"dpp_softdbg_step_over", "(dev_id) \n"},
      {"dpp_softdbg_mem_prt", "(dev_id, type)\n    type:0-both, 1-pkt_mem, 2-key_mem, other-invalid\n"},
      {"dpp_softdbg_reg_prt", "(dev_id) \n"},
  };
  help_print("======================show softdbg breakpoint cmd======================\n", rows,
             sizeof rows / sizeof rows[0]);
  return 0;
}

// ============================ micro-engine dumps ============================

}  // extern "C"

namespace {

// Register-group selectors passed to dpp_dbg_regmap_reg_read.
constexpr u32 kGroupFlags = 32, kGroupSpr = 33, kGroupPktMem = 34, kGroupRsp = 35, kGroupKeyMem = 36;
// Word counts each group read must return; any other count is refused.
constexpr u32 kPktMemWords = 128, kKeyMemWords = 20, kSprWords = 32, kRspWords = 32;

// One register group of an ME: the reader may report up to the map's maximum,
// so the buffer holds that much whatever the caller expects.
struct GroupRead {
  // Sized to the map's maximum, so a read that reports more words than expected still fits.
  u32 words[DPP_DBG_REGMAP_MAX_WORDS];
  // Number of words the reader reported, compared with the expected count.
  u32 count;
};

// Reads a group into g (zeroed first). 0; the reader's code after the banner;
// or 1 after trace_fmt when the count is not the expected one.
u32 group_read(u32 dev_id, u32 cluster_id, u32 me_id, u32 group, u32 expected, const char *trace_fmt,
               const char *func, GroupRead *g) {
  *g = GroupRead{};
  if (u32 rc = dpp_dbg_regmap_reg_read(dev_id, cluster_id, me_id, group, g->words, &g->count))
    return dpp_comm::call_fail(P, __LINE__, func, "dpp_dbg_regmap_reg_read", dev_id, rc);
  // A count that differs in either direction traces trace_fmt with the count and returns 1, so a
  // partial group is never printed.
  if (g->count != expected) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, trace_fmt, static_cast<int>(g->count));
    return 1;
  }
  return 0;
}

// Count message shared by the packet-memory and key-memory reads.
constexpr const char *kPktCountFmt = "pkt_mem reg read value number[%d] is invalid.\n";

u32 mem_prt(u32 dev_id, u32 cluster_id, u32 me_id, u32 type, bool dyna, const char *func) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // A type above 2 is traced and returns 0 without reading.
  if (type > 2) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "type is invalid, it must be: 0-both, 1-pkt_mem, 2-key_mem, other-invalid.\n");
    return 0;
  }
  GroupRead pkt, key;
  // Both groups are read whatever the type, so a bad key-memory read ends even a type 1 dump.
  if (u32 rc = group_read(dev_id, cluster_id, me_id, kGroupPktMem, kPktMemWords, kPktCountFmt, func, &pkt)) return rc;
  if (u32 rc = group_read(dev_id, cluster_id, me_id, kGroupKeyMem, kKeyMemWords, kPktCountFmt, func, &key)) return rc;
  // The two callers differ only in a trailing blank on each line.
  const char *pkt_fmt = dyna ? "pkt_mem 0x%02x: %08x %08x %08x %08x \n" : "pkt_mem 0x%02x: %08x %08x %08x %08x\n";
  const char *key_fmt = dyna ? "key_mem 0x%02x: %08x %08x %08x %08x \n" : "key_mem 0x%02x: %08x %08x %08x %08x\n";
  PLIX_COMM_PRINT("%s", kListRule);
  if (type != 2) {
    // Four words per line, labelled with the byte offset i * 4. The fifth line (i = 16) shows
    // 0x40, and 128 words give 32 lines.
    for (u32 i = 0; i < kPktMemWords; i += 4)
      PLIX_COMM_PRINT(pkt_fmt, i * 4, pkt.words[i], pkt.words[i + 1], pkt.words[i + 2], pkt.words[i + 3]);
    PLIX_COMM_PRINT("%s", kListRule);
    // Type 1 ends after the packet memory; type 0 goes on to the key memory.
    if (type == 1) return 0;
  }
  // Twenty key words make five lines, at offsets 0x00 to 0x40.
  for (u32 i = 0; i < kKeyMemWords; i += 4)
    PLIX_COMM_PRINT(key_fmt, i * 4, key.words[i], key.words[i + 1], key.words[i + 2], key.words[i + 3]);
  PLIX_COMM_PRINT("%s", kListRule);
  return 0;
}

// 16 lines pairing register i with register i + 16.
void reg_pairs(const char *fmt, const GroupRead &g) {
  for (int i = 0; i < 16; ++i) PLIX_COMM_PRINT(fmt, i, g.words[i], i + 16, g.words[i + 16]);
}

}  // namespace

extern "C" {

u32 dpp_dbg_dyna_mem_prt(u32 dev_id, u32 cluster_id, u32 me_id, u32 type) {
  return mem_prt(dev_id, cluster_id, me_id, type, true, __func__);
}

u32 dpp_softdbg_mem_prt(u32 dev_id, u32 type) {
  // Uses the ME the debug manager holds as current.
  return mem_prt(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), type, false, __func__);
}

u32 dpp_dbg_dyna_reg_prt(u32 dev_id, u32 cluster_id, u32 me_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  GroupRead spr, rsp;
  // The SPR and RSP groups must each return 32 words; no flags are shown here.
  if (u32 rc = group_read(dev_id, cluster_id, me_id, kGroupSpr, kSprWords,
                          "SRP and FLAGS reg read value number[%d] is invalid.\n", __func__, &spr))
    return rc;
  if (u32 rc = group_read(dev_id, cluster_id, me_id, kGroupRsp, kRspWords, "RSP reg read value number[%d] is invalid.\n",
                          __func__, &rsp))
    return rc;
  PLIX_COMM_PRINT("%s", kListRule);
  reg_pairs("SPR[%2d]: 0x%08x\t\tSPR[%2d]: 0x%08x\n", spr);
  PLIX_COMM_PRINT("%s", kListRule);
  reg_pairs("RSP[%2d]: 0x%08x\t\tRSP[%2d]: 0x%08x\n", rsp);
  PLIX_COMM_PRINT("%s", kListRule);
  return 0;
}

u32 dpp_softdbg_reg_prt(u32 dev_id) {
  if (!softdbg_dev_ok(dev_id)) return 0;
  // One buffer serves all three reads, since group_read zeroes it each time.
  GroupRead g;
  if (u32 rc = group_read(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), kGroupSpr, kSprWords,
                          "SRP reg read value number[%d] is invalid.\n", __func__, &g))
    return rc;
  PLIX_COMM_PRINT("%s", kListRule);
  reg_pairs("SPR[%2d]: 0x%08x        SPR[%2d]: 0x%08x\n", g);
  // The flags group is a single word.
  if (u32 rc = group_read(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), kGroupFlags, 1,
                          "FLAGS reg read value number[%d] is invalid.\n", __func__, &g))
    return rc;
  PLIX_COMM_PRINT("%s", kListRule);
  // Only the upper 16 bits of the flags word are shown.
  PLIX_COMM_PRINT("FLAGS: 0x%08x\n", g.words[0] >> 16);
  PLIX_COMM_PRINT("%s", kListRule);
  if (u32 rc = group_read(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), kGroupRsp, kRspWords,
                          "RSP reg read value number[%d] is invalid.\n", __func__, &g))
    return rc;
  reg_pairs("RSP[%2d]: 0x%08x        RSP[%2d]: 0x%08x\n", g);
  PLIX_COMM_PRINT("%s", kListRule);
  return 0;
}

// ============================ message-frame decode ============================

}  // extern "C"

namespace {

// Protocol bits derived from word 30 of packet memory; they select which rows print.
constexpr u32 kMfMpls = 1, kMfIpv4 = 2, kMfIpv6 = 4;
// Which command prints a row: the software debugger, the dynamic command, or both.
constexpr u8 kMfSoft = 1, kMfDyna = 2, kMfBoth = 3;

struct MfField {
  const char *name;
  u8 word, hi, lo;     // the value's upper (or only) part
  u8 word2, hi2, lo2;  // its continuation into the next word; word2 0: none
  u32 flags;           // word-30 flags that select the row; 0: always
  // Layout of the row: a blank line before it, a blank line after it, and the column width of its
  // name.
  u8 blank_before, blank_after, width;
  // Tested against kMfSoft or kMfDyna to decide which command prints the row.
  u8 who;
};

// Rows in print order, taken from the included table.
constexpr MfField kMfFields[] = {
#include "dpp_ppu_mf_table.inc"
};

u32 bits_of(u32 word, u32 hi, u32 lo) {
  // hi must not be below lo. A width of 32 or more keeps the whole shifted word, because shifting
  // 1u by 32 is undefined.
  const u32 width = hi - lo + 1;
  const u32 v = word >> lo;
  // For example, word 0xABCD1234 with hi 15 and lo 8 gives width 8 and the value 0x12.
  return width >= 32 ? v : v & ((1u << width) - 1u);
}

u32 mf_value(const u32 *w, const MfField &f) {
  u32 v = bits_of(w[f.word], f.hi, f.lo);
  // The continuation is appended below the upper part: an upper part of 0x3 with a 4-bit
  // continuation of 0x5 gives 0x35. Bits pushed above 32 are lost.
  if (f.word2 != 0) v = (v << (f.hi2 - f.lo2 + 1)) | bits_of(w[f.word2], f.hi2, f.lo2);
  return v;
}

u32 mf_flags(u32 w30) {
  u32 f = 0;
  // Any of bits 15, 14, 3 and 2 marks MPLS, bit 12 or 1 marks IPv4, and bit 11 or 0 marks IPv6.
  // Several can be set at once.
  if (w30 & (1u << 15 | 1u << 14 | 1u << 3 | 1u << 2)) f |= kMfMpls;
  if (w30 & (1u << 12 | 1u << 1)) f |= kMfIpv4;
  if (w30 & (1u << 11 | 1u << 0)) f |= kMfIpv6;
  return f;
}

u32 mf_prt(u32 dev_id, u32 cluster_id, u32 me_id, u8 who, const char *func) {
  GroupRead pkt;
  if (u32 rc = group_read(dev_id, cluster_id, me_id, kGroupPktMem, kPktMemWords, kPktCountFmt, func, &pkt)) return rc;
  // The flags are computed once from word 30, before any row is printed.
  const u32 set = mf_flags(pkt.words[30]);
  for (const MfField &f : kMfFields) {
    // A row needs its who bit and, if it has flags, at least one flag in common with the frame's.
    if ((f.who & who) == 0 || (f.flags != 0 && (f.flags & set) == 0)) continue;
    // The name is padded to the row's own width with %-*s.
    PLIX_COMM_PRINT("%s%-*s: 0x%08x\n%s", f.blank_before ? "\n" : "", static_cast<int>(f.width), f.name,
                    mf_value(pkt.words, f), f.blank_after ? "\n" : "");
  }
  return 0;
}

// Highest bit of the first 64 packet-memory words: 64 * 32 - 1.
constexpr u32 kMfTopBit = 2047;

}  // namespace

extern "C" {

u32 dpp_softdbg_mf_prt(u32 dev_id) {
  return mf_prt(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), kMfSoft, __func__);
}

u32 dpp_dbg_dyna_mf_prt(u32 dev_id, u32 cluster_id, u32 me_id) {
  return mf_prt(dev_id, cluster_id, me_id, kMfDyna, __func__);
}

u32 dpp_dbg_dyna_mf_prt_by_bit(u32 dev_id, u32 high_bit, u32 low_bit) {
  GroupRead pkt;
  // Always reads the manager's current ME.
  if (u32 rc = group_read(dev_id, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get(), kGroupPktMem,
                          kPktMemWords, kPktCountFmt, __func__, &pkt))
    return rc;
  const char *func = __func__;
  // Traces both values and returns the invalid-index status.
  auto refuse = [&](u32 v0, u32 v1) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, P, __LINE__, v0, v1, func);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  };
  // The high and low bits must each lie in 0..2047.
  if (high_bit > kMfTopBit) return refuse(high_bit, kMfTopBit);
  if (low_bit > kMfTopBit) return refuse(low_bit, kMfTopBit);
  // A range reads from the high bit down; wider than 32 bits it keeps the
  // lowest 32, and a range given upside down is refused like a single bit.
  if (high_bit <= low_bit) return refuse(high_bit, low_bit + 1);
  u32 value = 0;
  // Counts b from min(high_bit, low_bit + 31) down to low_bit, so at most 32 bits are read; high
  // 40 with low 4 reads bits 35..4. Bit b lies in word 63 - b/32 at position b%32, so bit 0 is the
  // lowest bit of word 63 and bit 2047 the top bit of word 0.
  for (u32 b = std::min(high_bit, low_bit + 31) + 1; b-- > low_bit;)
    value = value << 1 | ((pkt.words[63 - b / 32] >> (b % 32)) & 1u);
  PLIX_COMM_PRINT("value: 0x%x\n", value);
  return 0;
}

}  // extern "C"

// The commands below keep the C linkage of their declarations in the header;
// the block is outside extern "C" because its helpers are templates.

// ============================ PPU configuration, status and tables ============================

namespace {

// Clusters whose use flag is set, in order.
template <typename Fn>
u32 clusters_in_use(u32 dev_id, Fn fn) {
  for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
    if (dpp_ppu_cls_use_get(dev_id, c) == 0) continue;
    // The callback's first non-zero result ends the pass.
    if (u32 rc = fn(c)) return rc;
  }
  return 0;
}

// The instruction commands' memory selector (cluster_id in the help): only
// the memories that exist reach the driver.
u32 instr_mem_check(u32 dev_id, u32 mem, const char *func) {
  // mem must lie in 0..DPP_PPU_INSTR_MEM_NUM - 1.
  return dpp_comm::check_dev_index(P, __LINE__, func, dev_id, mem, 0, DPP_PPU_INSTR_MEM_NUM - 1);
}

// One instruction row of a memory, read into a zeroed buffer.
u32 instr_row_read(u32 dev_id, u32 mem, u32 pc, const char *func, u32 *words) {
  std::fill(words, words + DPP_PPU_INSTR_ROW_WORDS, 0u);
  // A row holds four instructions, and the row index is pc >> 2 kept to 13 bits. For example, pc
  // 0x1235 is row 0x48D, slot 1.
  if (u32 rc = dpp_ppu_instr_ind_reg_read(dev_id, mem, (pc >> 2) & 0x1FFFu, words))
    return dpp_comm::call_fail(P, __LINE__, func, "dpp_ppu_instr_ind_reg_read", dev_id, rc);
  return 0;
}

// The rows and PCs the "all" fill covers: the loader keeps the rows above.
constexpr u32 kAllInstrRows = 8166;
constexpr u32 kAllInstrPcs = DPP_SOFTDBG_ALL_PC_MAX + 1;

}  // namespace

u32 diag_dpp_ppu_me_busy_threshold_set(u32 dev_id, u32 cluster_id, u32 threshold) {
  DIAG_CALL("dpp_ppu_me_busy_threshold_set", dpp_ppu_me_busy_threshold_set(dev_id, cluster_id, threshold));
  return 0;
}

u32 diag_dpp_ppu_me_busy_threshold_prt(u32 dev_id) {
  const char *func = __func__;
  // One line per in-use cluster. A failed read ends the command after the lines already printed.
  return clusters_in_use(dev_id, [&](u32 c) -> u32 {
    u32 threshold = 0;
    DIAG_CALL_F(func, "dpp_ppu_me_busy_threshold_get", dpp_ppu_me_busy_threshold_get(dev_id, c, &threshold));
    PLIX_COMM_PRINT("ppu_cluster[%d]_me_busy_threshold   :  %d\n", static_cast<int>(c), static_cast<int>(threshold));
    return 0;
  });
}

u32 diag_dpp_ppu_cls_is_me_not_idle_prt(u32 dev_id) {
  const char *func = __func__;
  return clusters_in_use(dev_id, [&](u32 c) -> u32 {
    // One value per ME, zeroed before the read.
    u32 state[DPP_PPU_ME_NUM] = {};
    DIAG_CALL_F(func, "dpp_ppu_cls_is_me_not_idle_get", dpp_ppu_cls_is_me_not_idle_get(dev_id, c, state));
    // The driver's last word is ME 0.
    for (u32 me = 0; me < DPP_PPU_ME_NUM; ++me)
      PLIX_COMM_PRINT("ppu_cluster[%d]_me[%d]_not_idle   :  %d\n", static_cast<int>(c), static_cast<int>(me),
                      static_cast<int>(state[DPP_PPU_ME_NUM - 1 - me]));
    return 0;
  });
}

u32 diag_dpp_ppu_cos_meter_cfg_set(u32 dev_id, u32 cos, u32 cbs, u32 pbs, u32 green_action, u32 yellow_action,
                                   u32 red_action, u32 cir, u32 pir, u32 car_en) {
  // Brace initialization fills the fields in their declared order, so this list must follow the
  // struct's order.
  const DPP_PPU_COS_METER_CFG_T cfg{cbs, pbs, green_action, yellow_action, red_action, cir, pir, car_en};
  DIAG_CALL("dpp_ppu_cos_meter_cfg_set", dpp_ppu_cos_meter_cfg_set(dev_id, cos, &cfg));
  return 0;
}

namespace {
// Register ids passed directly to dpp_comm::reg_wr.
constexpr u32 kRegCosMeterCfgH = 2065, kRegCosMeterCfgL = 2066;

u32 cos_meter_half_set(u32 dev_id, u32 reg, u32 index, const u32 *fields, const char *func) {
  // index must lie in 0..7 before the write.
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, func, dev_id, index, 0, 7)) return rc;
  // fields are written in argument order: the high half takes five values, the low half three.
  return dpp_comm::reg_wr(P, __LINE__, func, dev_id, reg, index, fields);
}
}  // namespace

u32 diag_dpp_ppu_cos_meter_cfgh_set(u32 dev_id, u32 index, u32 v0, u32 v1, u32 v2, u32 v3, u32 v4) {
  const u32 fields[] = {v0, v1, v2, v3, v4};
  return cos_meter_half_set(dev_id, kRegCosMeterCfgH, index, fields, __func__);
}

u32 diag_dpp_ppu_cos_meter_cfgl_set(u32 dev_id, u32 index, u32 v0, u32 v1, u32 v2) {
  const u32 fields[] = {v0, v1, v2};
  return cos_meter_half_set(dev_id, kRegCosMeterCfgL, index, fields, __func__);
}

u32 diag_dpp_ppu_cos_meter_cfg_prt(u32 dev_id, u32 cos) {
  DPP_PPU_COS_METER_CFG_T cfg{};
  DIAG_CALL("dpp_ppu_cos_meter_cfg_get", dpp_ppu_cos_meter_cfg_get(dev_id, cos, &cfg));
  // Labels are padded to one width, and each value prints in both hex and decimal.
  const std::pair<const char *, u32> rows[] = {
      {"cbs           ", cfg.cbs},          {"pbs           ", cfg.pbs},
      {"green_action  ", cfg.green_action}, {"yellow_action ", cfg.yellow_action},
      {"red_action    ", cfg.red_action},   {"cir           ", cfg.cir},
      {"pir           ", cfg.pir},          {"car_en        ", cfg.car_en},
  };
  PLIX_COMM_PRINT("--------------COS %d--------------\n", static_cast<int>(cos));
  for (const auto &[name, v] : rows) PLIX_COMM_PRINT("%s: 0x%08x[%d]\n", name, v, static_cast<int>(v));
  return 0;
}

namespace {
// A getter of one word and the line that shows it.
u32 word_prt(u32 dev_id, const char *func, const char *callee, u32 (*getter)(u32, u32 *), const char *fmt) {
  u32 v = 0;
  // A failing getter is traced under callee's name, and nothing is printed.
  if (u32 rc = getter(dev_id, &v)) return dpp_comm::call_fail(P, __LINE__, func, callee, dev_id, rc);
  PLIX_COMM_PRINT(fmt, static_cast<int>(v));
  return 0;
}
// Turns the getter's name into a string for the banner, so the callee name always matches the
// call. dev_id must be in scope.
#define DIAG_WORD_PRT(getter, fmt) word_prt(dev_id, __func__, #getter, getter, fmt)
}  // namespace

u32 diag_dpp_ppu_ipv4_ipid_start_value_prt(u32 dev_id) {
  return DIAG_WORD_PRT(dpp_ppu_ipv4_ipid_start_value_get, "PPU_IPV4_IPID_START_VALUE : %d\n");
}

u32 diag_dpp_ppu_ipv4_ipid_end_value_prt(u32 dev_id) {
  return DIAG_WORD_PRT(dpp_ppu_ipv4_ipid_end_value_get, "PPU_IPV4_IPID_END_VALUE : %d\n");
}

u32 diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_prt(u32 dev_id) {
  return DIAG_WORD_PRT(dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_get, "ppu_isu_fwft_mf_fifo_prog_full_assert is %d\n");
}

u32 diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_prt(u32 dev_id) {
  return DIAG_WORD_PRT(dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_get, "ppu_isu_fwft_mf_fifo_prog_full_negate is %d\n");
}

u32 dpp_ppu_empty_prt(u32 dev_id) {
  u32 empty = 0;
  DIAG_CALL("dpp_ppu_empty_get", dpp_ppu_empty_get(dev_id, &empty));
  PLIX_COMM_PRINT(empty != 0 ? "PPU is empty\n" : "PPU is not empty\n");
  return 0;
}

u32 diag_dpp_ppu_instr_set(u32 dev_id, u32 cluster_id, u32 pc, u32 high, u32 low) {
  // The memory selector is checked before the row is read.
  if (u32 rc = instr_mem_check(dev_id, cluster_id, __func__)) return rc;
  u32 words[DPP_PPU_INSTR_ROW_WORDS];
  // Read-modify-write, so the row's other three instructions are kept.
  if (u32 rc = instr_row_read(dev_id, cluster_id, pc, __func__, words)) return rc;
  const u32 slot = pc & 3u;
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, slot, 0, 3)) return rc;
  // Slot s holds the low word at 2s and the high word at 2s + 1. For example, pc 0x1235 writes
  // words 2 and 3 of row 0x48D.
  words[2 * slot] = low;
  words[2 * slot + 1] = high;
  DIAG_CALL("dpp_ppu_instr_ind_reg_write", dpp_ppu_instr_ind_reg_write(dev_id, cluster_id, (pc >> 2) & 0x1FFFu, words));
  return 0;
}

u32 diag_dpp_ppu_all_instrmem_write_with_soft_buff(u32 dev_id, u32 high, u32 low) {
  // Four copies of the instruction, each low word then high word.
  const u32 row[DPP_PPU_INSTR_ROW_WORDS] = {low, high, low, high, low, high, low, high};
  // Writes rows 0..8165 with the same row.
  for (u32 r = 0; r < kAllInstrRows; ++r)
    DIAG_CALL("dpp_ppu_instr_ind_reg_all_instrmem_write", dpp_ppu_instr_ind_reg_all_instrmem_write(dev_id, r, row));
  // The debugger restores instructions from the loader's copy: keep it equal.
  for (u32 pc = 0; pc < kAllInstrPcs; ++pc)
    DIAG_CALL("dpp_loader_local_instr_add", dpp_loader_local_instr_add(dev_id, pc, low, high));
  return 0;
}

u32 diag_dpp_ppu_dbg_valid_prt(u32 dev_id) {
  u32 valid = 0;
  DIAG_CALL("dpp_reg_read", dpp_reg_read(dev_id, 550, 0, 0, &valid));
  PLIX_COMM_PRINT("ppu_debug_vld : 0x%08x\n", valid);
  return 0;
}

u32 diag_dpp_ppu_instr_prt(u32 dev_id, u32 cluster_id, u32 instr_addr) {
  // instr_addr must lie in 0..DPP_PPU_INSTR_NUM - 1, and the memory selector is checked after it.
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, instr_addr, 0, DPP_PPU_INSTR_NUM - 1))
    return rc;
  if (u32 rc = instr_mem_check(dev_id, cluster_id, __func__)) return rc;
  u32 words[DPP_PPU_INSTR_ROW_WORDS];
  if (u32 rc = instr_row_read(dev_id, cluster_id, instr_addr, __func__, words)) return rc;
  const u32 slot = instr_addr & 3u;
  // The high word prints before the low word.
  PLIX_COMM_PRINT("pc: 0x%08x, instr:  0x%08x 0x%08x.\n", instr_addr, words[2 * slot + 1], words[2 * slot]);
  return 0;
}

u32 diag_dpp_ppu_sdt_tbl_prt(u32 dev_id, u32 cluster_id, u32 tbl_no) {
  // The cluster must lie in 0..DPP_PPU_CLUSTER_NUM - 1 and the table in 0..255.
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, cluster_id, 0, DPP_PPU_CLUSTER_NUM - 1))
    return rc;
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, tbl_no, 0, 255)) return rc;
  u32 entry[2] = {};
  DIAG_CALL("dpp_ppu_sdt_tbl_read", dpp_ppu_sdt_tbl_read(dev_id, cluster_id, tbl_no, entry));
  PLIX_COMM_PRINT("sdt: 0x%08x 0x%08x\n", entry[0], entry[1]);
  return 0;
}

u32 diag_dpp_ppu_dup_tbl_prt(u32 dev_id, u32 index) {
  u32 item_vld = 0, flownum_vld = 0, start_pc = 0, flow_num = 0;
  // All four fields of one entry come from a single read.
  DIAG_CALL("dpp_ppu_dup_tbl_read", dpp_ppu_dup_tbl_read(dev_id, index, &item_vld, &flownum_vld, &start_pc, &flow_num));
  PLIX_COMM_PRINT("======dup tbl item[ %d ]======\n", static_cast<int>(index));
  PLIX_COMM_PRINT("item_vld    : %d\n", static_cast<int>(item_vld));
  PLIX_COMM_PRINT("flownum_vld : %d\n", static_cast<int>(flownum_vld));
  PLIX_COMM_PRINT("flow_num    : %d\n", static_cast<int>(flow_num));
  PLIX_COMM_PRINT("start_pc    : 0x%08x\n\n", start_pc);
  return 0;
}

u32 diag_dpp_ppu_current_bp_addr_prt(u32 dev_id, u32 cluster_id, u32 me_id) {
  u32 bp_addr = 0;
  DIAG_CALL("dpp_ppu_current_bp_addr_get", dpp_ppu_current_bp_addr_get(dev_id, cluster_id, me_id, &bp_addr));
  PLIX_COMM_PRINT("cluster: %d, me: %d, bp_addr: 0x%08x\n", static_cast<int>(cluster_id), static_cast<int>(me_id),
                  bp_addr);
  return 0;
}

u32 diag_dpp_ppu_ppu_cop_thash_rsk_set(u32 dev_id, u32 k0, u32 k1, u32 k2, u32 k3, u32 k4, u32 k5, u32 k6, u32 k7,
                                       u32 k8, u32 k9) {
  // Bits 31..0 come first, and word 9 holds them.
  const DPP_PPU_COP_THASH_RSK_T key{{k9, k8, k7, k6, k5, k4, k3, k2, k1, k0}};
  DIAG_CALL("dpp_ppu_ppu_cop_thash_rsk_set", dpp_ppu_ppu_cop_thash_rsk_set(dev_id, &key));
  return 0;
}

u32 diag_dpp_ppu_ppu_cop_thash_rsk_prt(u32 dev_id) {
  // Labels follow the storage order, where word 0 is bits 319..288. So k0, stored in word 9, shows
  // as rsk_031_000.
  static constexpr const char *kLabels[10] = {"rsk_319_288", "rsk_287_256", "rsk_255_224", "rsk_223_192",
                                              "rsk_191_160", "rsk_159_128", "rsk_127_096", "rsk_095_064",
                                              "rsk_063_032", "rsk_031_000"};
  DPP_PPU_COP_THASH_RSK_T key{};
  DIAG_CALL("dpp_ppu_ppu_cop_thash_rsk_get", dpp_ppu_ppu_cop_thash_rsk_get(dev_id, &key));
  for (u32 i = 0; i < 10; ++i) PLIX_COMM_DBGCNT32_PRINT(kLabels[i], key.word[i]);
  return 0;
}

// ============================ PPU exception and counter reports ============================

namespace {

// A counter of a driver record: its label, where it lies, and its width.
struct CntField {
  const char *name;
  // Byte offset of the field within the record.
  size_t offset;
  bool wide;  // u64, else u32
};
// The width must match the field's declared type; CNT32 on a u64 field would read only four of its
// bytes.
#define CNT64(T, f) CntField{#f, offsetof(T, f), true}
#define CNT32(T, f) CntField{#f, offsetof(T, f), false}

// Copies through memcpy, so a field is read correctly at any alignment; a 32-bit field is widened
// to 64 bits.
u64 cnt_value(const void *record, const CntField &f) {
  const auto *p = static_cast<const u8 *>(record) + f.offset;
  if (f.wide) {
    u64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  u32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Prints in table order, choosing the 64-bit or 32-bit print by each field's flag.
template <size_t N>
void cnt_print(const void *record, const CntField (&fields)[N]) {
  for (const CntField &f : fields) {
    if (f.wide)
      PLIX_COMM_DBGCNT64_PRINT(f.name, cnt_value(record, f));
    else
      PLIX_COMM_DBGCNT32_PRINT(f.name, static_cast<u32>(cnt_value(record, f)));
  }
}

using MeCnt = DPP_PPU_ME_SUB_CNT_T;
// ME counters in print order, all of them 64-bit.
constexpr CntField kMeSubCnt[] = {
    CNT64(MeCnt, mex_me_pkt_in_sop_cnt),        CNT64(MeCnt, mex_me_pkt_in_eop_cnt),
    CNT64(MeCnt, mex_me_pkt_in_vld_cnt),        CNT64(MeCnt, me_mex_pkt_out_sop_cnt),
    CNT64(MeCnt, me_mex_pkt_out_eop_cnt),       CNT64(MeCnt, me_mex_pkt_out_vld_cnt),
    CNT64(MeCnt, me_mex_i_key_out_sop_cnt),     CNT64(MeCnt, me_mex_i_key_out_eop_cnt),
    CNT64(MeCnt, me_mex_i_key_out_vld_cnt),     CNT64(MeCnt, me_mex_e_key_out_sop_cnt),
    CNT64(MeCnt, me_mex_e_key_out_eop_cnt),     CNT64(MeCnt, me_mex_e_key_out_vld_cnt),
    CNT64(MeCnt, me_mex_demux_ise_key_vld_cnt), CNT64(MeCnt, me_mex_demux_ese_key_vld_cnt),
    CNT64(MeCnt, me_mex_demux_sta_key_vld_cnt), CNT64(MeCnt, me_mex_demux_cop_key_vld_cnt),
    CNT64(MeCnt, mex_me_demux_ise_rsp_vld_cnt), CNT64(MeCnt, mex_me_demux_ese_rsp_vld_cnt),
    CNT64(MeCnt, mex_me_demux_sta_rsp_vld_cnt), CNT64(MeCnt, mex_me_demux_cop_rsp_vld_cnt),
};

using ClsCnt = DPP_PPU_CLS_SUB_CNT_T;
// Also the field list that the cross-cluster sum walks, so every entry must name a field of the
// cluster record.
constexpr CntField kClsSubCnt[] = {
    CNT64(ClsCnt, ppu_mf_cnt_rx),        CNT64(ClsCnt, ppu_mf_cnt_tx),        CNT32(ClsCnt, ppu_ise_key_out_cnt),
    CNT32(ClsCnt, ppu_ise_rsp_in_cnt),   CNT32(ClsCnt, ppu_ese_key_out_cnt),  CNT32(ClsCnt, ppu_ese_rsp_in_cnt),
    CNT64(ClsCnt, ppu_cop_key_out_cnt),  CNT64(ClsCnt, ppu_cop_rsp_in_cnt),   CNT32(ClsCnt, ppu_stat_key_out_cnt),
    CNT32(ClsCnt, ppu_stat_rsp_in_cnt),  CNT32(ClsCnt, ppu_debug_refresh_cnt),
};

// The cluster's flow-control counters print in another order than they lie.
using ClsFc = DPP_PPU_CLS_FC_CNT_T;
constexpr CntField kClsFcCnt[] = {
    CNT32(ClsFc, ise_cluster_key_fc_cnt),  CNT32(ClsFc, cluster_ise_rsp_fc_cnt),
    CNT32(ClsFc, ese_cluster_key_fc_cnt),  CNT32(ClsFc, cluster_ese_rsp_fc_cnt),
    CNT32(ClsFc, stat_cluster_cmd_fc_cnt), CNT32(ClsFc, cluster_stat_rsp_fc_cnt),
};

using TopFc = DPP_PPU_TOP_FC_CNT_T;
// Top-level flow-control counters: ten 64-bit ones, then six 32-bit ones.
constexpr CntField kTopFcCnt[] = {
    CNT64(TopFc, ppu_to_pktrx_uc_fc_cnt),           CNT64(TopFc, ppu_to_pktrx_mc_fc_cnt),
    CNT64(TopFc, ppu_rcv_se_mc_srh_fc_cnt),         CNT64(TopFc, ppu_to_se_mc_rsp_fc_cnt),
    CNT64(TopFc, ppu_rcv_pbu_rd_req_fc_cnt),        CNT64(TopFc, ppu_rcv_pbu_logic_ptr_req_fc_cnt),
    CNT64(TopFc, ppu_to_pbu_logic_ptr_rsp_fc_cnt),  CNT64(TopFc, ppu_rcv_pbu_wb_fc_cnt),
    CNT64(TopFc, ppu_rcv_odma_mccnt_wr_fc_cnt),     CNT64(TopFc, ppu_rcv_odma_para_fc_cnt),
    CNT32(TopFc, ise_cluster_key_fc_cnt),           CNT32(TopFc, cluster_ise_rsp_fc_cnt),
    CNT32(TopFc, ese_cluster_key_fc_cnt),           CNT32(TopFc, cluster_ese_rsp_fc_cnt),
    CNT32(TopFc, stat_cluster_cmd_fc_cnt),          CNT32(TopFc, cluster_stat_rsp_fc_cnt),
};

using Car = DPP_PPU_CAR_CNT_T;
// The four CAR colour and drop counters.
constexpr CntField kCarCnt[] = {
    CNT64(Car, car_green_vld_cnt), CNT64(Car, car_yellow_vld_cnt),
    CNT64(Car, car_red_vld_cnt),   CNT64(Car, car_drop_vld_cnt),
};

#undef CNT64
#undef CNT32

// Names of the top-level counter slots (0 and 1 are never printed).
constexpr const char *kTopSlotName[DPP_PPU_TOP_CNT_NUM] = {
    nullptr,
    nullptr,
    "ppu_to_pbu_logic_ptr_req_cnt",
    "ppu_rcv_pbu_logic_ptr_rsp_cnt",
    "ppu_to_pbu_mcode_ptr_req_cnt",
    "ppu_rcv_pbu_mcode_ptr_rsp_cnt",
    "ppu_to_odma_mccnt_wr_cnt",
    "ppu_rcv_odma_mccnt_rsp_cnt",
    "pktrx_ppu_desc_cnt",
    "ppu_to_pbu_rd_req_cnt",
    "ppu_rcv_pbu_rd_rsp_cnt",
    "ppu_to_pbu_wb_cnt",
    "ppu_rcv_pbu_wb_rsp_cnt",
    "ppu_to_odma_pkt_cnt",
    "ppu_rcv_pktrx_mc_cnt",
    "ppu_rcv_pktrx_mcloop_cnt",
    "ppu_rcv_pktrx_uc_cnt",
    "ppu_rcv_pktrx_uc_bufnumis0_cnt",
    "isu_ppu_demux_mc_cnt",
    "isu_ppu_demux_mc_bufnumis0_cnt",
    "isu_ppu_demux_mc_srcportis0_cnt",
    "isu_ppu_demux_mc_srcportis1_cnt",
    "isu_ppu_demux_uc_cnt",
    "isu_ppu_demux_uc_bufnumis0_cnt",
    "isu_ppu_demux_uc_srcportis0_cnt",
    "isu_ppu_demux_uc_srcportis1_cnt",
    "ppu_wb_cnt",
    "ppu_to_pbu_wb_bufnumis0_cnt",
    "ppu_to_pbu_wb_srcportis0_cnt",
    "ppu_to_pbu_wb_srcportis1_cnt",
    "ppu_to_pbu_wb_halt_send_type_cnt",
    "ppu_to_pbu_wb_mf_type_cnt",
    "ppu_to_pbu_wb_halt_continue_end_cnt",
    "ppu_to_pbu_wb_dup_flag_cnt",
    "ppu_to_pbu_wb_last_flag_cnt",
    "ppu_to_pbu_wb_dis_flag_cnt",
    "ppu_rcv_pbu_reorder_halt_send_type_cnt",
    "ppu_rcv_pbu_reorder_mf_type_cnt",
    "ppu_rcv_pbu_reorder_halt_continue_end_cnt",
    "ppu_to_pktrx_mcloop_cnt",
};

// Slots 14..38 in order, then the request/response pairs.
constexpr u8 kTopSlotOrderTail[] = {11, 8, 12, 3, 4, 6, 9, 13, 2, 5, 7, 10, 39};

// The summary's lines: label and slot.
constexpr std::pair<const char *, u8> kTopSummary[] = {
    {"ppu_rcv_pktrx_uc_cnt", 16},          {"ppu_rcv_pktrx_mc_cnt", 14},
    {"ppu_to_pbu_rd_req_cnt", 9},          {"ppu_rcv_pbu_rd_rsp_cnt", 10},
    {"ppu_to_pbu_wb_total_cnt", 26},       {"ppu_to_pbu_wb_exception_disc_cnt", 35},
    {"ppu_to_pbu_wb_dupflag_cnt", 33},     {"ppu_rcv_pbu_wb_rsp_cnt", 12},
    {"ppu_to_odma_pkt_cnt", 13},           {"ppu_rcv_pktrx_mcloop_cnt", 15},
    {"ppu_to_pbu_mcode_ptr_req_cnt", 4},   {"ppu_rcv_pbu_mcode_ptr_rsp_cnt", 5},
    {"ppu_to_pbu_logic_ptr_req_cnt", 2},   {"ppu_rcv_pbu_logic_ptr_rsp_cnt", 3},
};

constexpr const char *kExcpRule = " -----------------------------\n";
// Closing rule of the write-back table, shorter than the table's 142-dash frame.
constexpr const char *kWbRuleShort = " -------------------------------------------------------------------------------\n";

}  // namespace

u32 diag_dpp_ppu_me_excp_prt_all(u32 dev_id) {
  // Legend of the exception bits, printed before the table.
  PLIX_COMM_PRINT("bit0: illegal instr,            bit1: rsp drop\n");
  PLIX_COMM_PRINT("bit2: memory overflow,          bit3: busy   \n");
  PLIX_COMM_PRINT("bit4: error flownum,            bit5: duptable invalid \n");
  PLIX_COMM_PRINT("%s", kExcpRule);
  PLIX_COMM_PRINT("| cluster |  me  | exception  |\n");
  PLIX_COMM_PRINT("%s", kExcpRule);
  const char *func = __func__;
  return clusters_in_use(dev_id, [&](u32 c) -> u32 {
    for (u32 me = 0; me < DPP_PPU_ME_NUM; ++me) {
      u32 excp = 0;
      // Failures here are traced without the device.
      if (u32 rc = dpp_ppu_me_drr_excp_get(dev_id, c, me, &excp))
        return dpp_comm::call_fail_nodev(P, __LINE__, func, "dpp_ppu_me_drr_excp_get", rc);
      // Only MEs with a non-zero exception word get a row.
      if (excp == 0) continue;
      PLIX_COMM_PRINT("|    %d    |  %2d  | 0x%08x |\n", static_cast<int>(c), static_cast<int>(me), excp);
      PLIX_COMM_PRINT("%s", kExcpRule);
    }
    return 0;
  });
}

u32 diag_dpp_ppu_cls_me_excp_top_cnt_prt(u32 dev_id) {
  // The driver prints the table itself.
  DIAG_CALL("dpp_ppu_stat_wb_excp_cnt_prt", dpp_ppu_stat_wb_excp_cnt_prt(dev_id));
  return 0;
}

u32 diag_dpp_ppu_stat_wb_excp_cnt_prt(u32 dev_id) {
  // The rule is a space followed by 142 dashes.
  const std::string rule = " " + std::string(142, '-') + "\n";
  PLIX_COMM_PRINT("%s", rule.c_str());
  PLIX_COMM_PRINT("| cluster |  me  |       code0        |       code1        |       code2        |       code3        "
                  "|       code4        |       code5        |\n");
  PLIX_COMM_PRINT("%s", rule.c_str());
  const char *func = __func__;
  if (u32 rc = clusters_in_use(dev_id, [&](u32 c) -> u32 {
        for (u32 me = 0; me < DPP_PPU_ME_NUM; ++me) {
          DPP_PPU_WB_EXCP_CNT_T cnt{};
          // Six codes per ME come from one read. A failure ends the pass with the rows already
          // printed, and the closing rule is not printed.
          DIAG_CALL_F(func, "dpp_ppu_cls_me_stat_wb_excp_cnt_get", dpp_ppu_cls_me_stat_wb_excp_cnt_get(dev_id, c, me, &cnt));
          auto v = [&](u32 i) { return static_cast<unsigned long long>(cnt.code[i]); };
          PLIX_COMM_PRINT("|    %d    |  %2d  | 0x%016llx | 0x%016llx | 0x%016llx | 0x%016llx | 0x%016llx | 0x%016llx |\n",
                          static_cast<int>(c), static_cast<int>(me), v(0), v(1), v(2), v(3), v(4), v(5));
        }
        return 0;
      }))
    return rc;
  PLIX_COMM_PRINT("%s", kWbRuleShort);
  return 0;
}

u32 diag_dpp_ppu_cls_me_top_cnt_prt(u32 dev_id, u32 cluster_id) {
  // Each ME of the given cluster is read and printed before the next, so a failure stops after the
  // earlier MEs.
  for (u32 me = 0; me < DPP_PPU_ME_NUM; ++me) {
    DPP_PPU_ME_SUB_CNT_T cnt{};
    DIAG_CALL("dpp_ppu_me_sub_cnt_get", dpp_ppu_me_sub_cnt_get(dev_id, cluster_id, me, &cnt));
    PLIX_COMM_PRINT("ME%d: ----------------------------------\n", static_cast<int>(me));
    cnt_print(&cnt, kMeSubCnt);
  }
  return 0;
}

u32 diag_dpp_ppu_cls_cnt_prt(u32 dev_id, u32 cluster_id) {
  DPP_PPU_CLS_SUB_CNT_T sub{};
  DPP_PPU_CLS_FC_CNT_T fc{};
  // Both records are read before anything is printed.
  DIAG_CALL("dpp_ppu_cls_sub_cnt_get", dpp_ppu_cls_sub_cnt_get(dev_id, cluster_id, &sub));
  DIAG_CALL("dpp_ppu_cls_fc_cnt_get", dpp_ppu_cls_fc_cnt_get(dev_id, cluster_id, &fc));
  cnt_print(&sub, kClsSubCnt);
  cnt_print(&fc, kClsFcCnt);
  return 0;
}

u32 diag_dpp_ppu_cls_all_cnt_prt(u32 dev_id) {
  // Running totals over every in-use cluster.
  DPP_PPU_CLS_SUB_CNT_T total{};
  const char *func = __func__;
  if (u32 rc = clusters_in_use(dev_id, [&](u32 c) -> u32 {
        DPP_PPU_CLS_SUB_CNT_T sub{};
        DIAG_CALL_F(func, "dpp_ppu_cls_sub_cnt_get", dpp_ppu_cls_sub_cnt_get(dev_id, c, &sub));
        // Each total keeps its field's width: the 32-bit ones wrap.
        for (const CntField &f : kClsSubCnt) {
          u8 *at = reinterpret_cast<u8 *>(&total) + f.offset;
          if (f.wide) {
            const u64 v = cnt_value(&total, f) + cnt_value(&sub, f);
            std::memcpy(at, &v, sizeof v);
          } else {
            // Wraps at 32 bits: 0xFFFFFFF0 plus 0x20 stores 0x10.
            const u32 v = static_cast<u32>(cnt_value(&total, f) + cnt_value(&sub, f));
            std::memcpy(at, &v, sizeof v);
          }
        }
        return 0;
      }))
    return rc;
  cnt_print(&total, kClsSubCnt);
  return 0;
}

u32 diag_dpp_ppu_cls_top_cnt_prt(u32 dev_id) {
  DPP_PPU_TOP_CNT_T top{};
  DPP_PPU_CAR_CNT_T car{};
  // Names filled by the configuration read for cluster 0.
  char names[DPP_PPU_WB_EXCP_NUM][DPP_PPU_WB_EXCP_NAME_LEN] = {};
  DPP_PPU_WB_EXCP_CNT_T excp{};
  DIAG_CALL("dpp_ppu_ppu_top_cnt_get", dpp_ppu_ppu_top_cnt_get(dev_id, &top));
  DIAG_CALL("dpp_ppu_ppu_car_cnt_get", dpp_ppu_ppu_car_cnt_get(dev_id, &car));
  DIAG_CALL("dpp_ppu_cls_stat_wb_excp_cfg_get",
            dpp_ppu_cls_stat_wb_excp_cfg_get(dev_id, 0, names[0], names[1], names[2], names[3], names[4], names[5]));
  DIAG_CALL("dpp_ppu_cls_ppu_stat_wb_excp_cnt_get", dpp_ppu_cls_ppu_stat_wb_excp_cnt_get(dev_id, &excp));
  // Slots 16 and 14 are the ones printed as the unicast and multicast receive counts; their sum is
  // the total.
  const u64 uc = top.slot[16], mc = top.slot[14];
  // The sum would exceed 2^64 - 1, so both values are traced and the command is refused before
  // anything prints.
  if (uc > UINT64_MAX - mc) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[val0=0x%016llx] INVALID] [val1=0x%016llx] ! FUNCTION :%s !\n",
                              P, __LINE__, static_cast<unsigned long long>(uc), static_cast<unsigned long long>(mc),
                              __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  PLIX_COMM_DBGCNT64_PRINT("ppu_rcv_pktrx_total_cnt", uc + mc);
  for (const auto &[label, slot] : kTopSummary) PLIX_COMM_DBGCNT64_PRINT(label, top.slot[slot]);
  cnt_print(&car, kCarCnt);
  for (u32 i = 0; i < DPP_PPU_WB_EXCP_NUM; ++i) {
    // Each name is cut at the buffer's end, whether or not the driver terminated it.
    names[i][DPP_PPU_WB_EXCP_NAME_LEN - 1] = '\0';
    char label[64];
    // At most 31 name characters follow the 9-character prefix, so the label fits in 64 bytes.
    std::snprintf(label, sizeof label, "ppu_excp_%.31s", names[i]);
    PLIX_COMM_DBGCNT64_PRINT(label, excp.code[i]);
  }
  return 0;
}

u32 diag_dpp_ppu_ppu_fc_cnt_prt(u32 dev_id) {
  DPP_PPU_TOP_FC_CNT_T fc{};
  DIAG_CALL("dpp_ppu_ppu_top_fc_cnt_get", dpp_ppu_ppu_top_fc_cnt_get(dev_id, &fc));
  cnt_print(&fc, kTopFcCnt);
  return 0;
}

u32 diag_dpp_ppu_ppu_top_cnt_prt(u32 dev_id) {
  DPP_PPU_TOP_CNT_T top{};
  DIAG_CALL("dpp_ppu_ppu_top_cnt_get", dpp_ppu_ppu_top_cnt_get(dev_id, &top));
  // The flow-control report prints between the read and the slot lines.
  DIAG_CALL("diag_dpp_ppu_ppu_fc_cnt_prt", diag_dpp_ppu_ppu_fc_cnt_prt(dev_id));
  // Slots 14..38 print in order, then the tail list; slots 0 and 1 are never printed.
  for (u32 slot = 14; slot <= 38; ++slot) PLIX_COMM_DBGCNT64_PRINT(kTopSlotName[slot], top.slot[slot]);
  for (u8 slot : kTopSlotOrderTail) PLIX_COMM_DBGCNT64_PRINT(kTopSlotName[slot], top.slot[slot]);
  return 0;
}

u32 diag_dpp_ppu_cnt_prt(u32 dev_id) {
  // Four reports in this order; the first failure stops the rest.
  DIAG_CALL("diag_dpp_ppu_cls_me_excp_top_cnt_prt", diag_dpp_ppu_cls_me_excp_top_cnt_prt(dev_id));
  DIAG_CALL("diag_dpp_ppu_cls_top_cnt_prt", diag_dpp_ppu_cls_top_cnt_prt(dev_id));
  DIAG_CALL("diag_dpp_ppu_ppu_top_cnt_prt", diag_dpp_ppu_ppu_top_cnt_prt(dev_id));
  DIAG_CALL("diag_dpp_ppu_cls_all_cnt_prt", diag_dpp_ppu_cls_all_cnt_prt(dev_id));
  return 0;
}

extern "C" {

// ============================ microcode information and help ============================

u32 diag_dpp_download_info_prt(u32 dev_id) {
  // The low four bits of dev_id, checked against 0..15.
  const u32 slot = dev_id & 0xFu;
  if (u32 rc = plix_comm_index_check(slot, 0, 15)) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, P, __LINE__, slot, 0u, 15u, __func__);
    return rc;
  }
  const DPP_DOWNLOAD_INFO_T *info = dpp_download_get_info(dev_id);
  // No info for the device is reported as a null pointer.
  if (info == nullptr) return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  PLIX_COMM_PRINT("device  : %d\n", static_cast<int>(info->device));
  PLIX_COMM_PRINT("MemAddr : 0x%08x, MemSize:0x%08x\n", info->mem_addr, info->mem_size);
  return 0;
}

u32 diag_dpp_mcode_version(u32 dev_id) {
  u32 entry[DPP_PKTRX_UDF_WORDS] = {};
  // Entry 10 of the UDF table carries the version and the build time.
  DIAG_CALL("dpp_pktrx_udf_table_get", dpp_pktrx_udf_table_get(dev_id, 10, entry));
  constexpr const char *rule = "========================================================\n";
  PLIX_COMM_PRINT("%s", rule);
  // The version is the top byte, the next byte, then the low 16 bits, so 0x01020003 prints 1.2.3.
  PLIX_COMM_PRINT("     NP-MCODE Version       :  %d.%d.%d\n", static_cast<int>(entry[0] >> 24),
                  static_cast<int>((entry[0] >> 16) & 0xFFu), static_cast<int>(entry[0] & 0xFFFFu));
  // Four bytes, top first: the two-digit year after 20, then month, day and hour.
  PLIX_COMM_PRINT("     NP-MCODE CompileTime   :  20%02d-%02d-%02d-%02d:00:00\n", static_cast<int>(entry[1] >> 24),
                  static_cast<int>((entry[1] >> 16) & 0xFFu), static_cast<int>((entry[1] >> 8) & 0xFFu),
                  static_cast<int>(entry[1] & 0xFFu));
  PLIX_COMM_PRINT("%s", rule);
  return 0;
}

u32 diag_dpp_mcode_feature_prt(u32 dev_id, u32 index) {
  // index must lie in 0..5.
  if (u32 rc = dpp_comm::check_dev_index(P, __LINE__, __func__, dev_id, index, 0, 5)) return rc;
  u64 feature = 0;
  DIAG_CALL("dpp_mcode_feature_get", dpp_mcode_feature_get(dev_id, index, &feature));
  // %16llx pads with blanks, not zeros.
  PLIX_COMM_PRINT("MCODE FEATRUE[%d] : 0x%16llx\n", static_cast<int>(index), static_cast<unsigned long long>(feature));
  return 0;
}

u32 dpp_ppu_help(void) {
  static constexpr HelpRow ppu_rows[] = {
      {"diag_dpp_ppu_dbg_valid_prt", "(dev_id) \n"},
      {"diag_dpp_ppu_instr_prt", "(dev_id, cluster_id, instr_addr)\n"},
      {"diag_dpp_ppu_sdt_tbl_prt", "(dev_id, cluster_id, tbl_no)\n"},
      {"diag_dpp_ppu_dup_tbl_prt", "(dev_id, cluster_id, index)\n"},
      {"diag_dpp_ppu_current_bp_addr_prt", "(dev_id, cluster_id, me_id)\n"},
      {"diag_dpp_ppu_me_excp_prt_all", "(dev_id)\n"},
      {"diag_dpp_ppu_cls_me_top_cnt_prt", "(dev_id, cluster_id)\n"},
      {"diag_dpp_ppu_cls_cnt_prt", "(dev_id, cluster_id)\n"},
      {"diag_dpp_ppu_cls_me_excp_top_cnt_prt", "(dev_id)\n"},
      {"diag_dpp_ppu_cls_all_cnt_prt", "(dev_id)\n"},
      {"diag_dpp_ppu_cls_top_cnt_prt", "(dev_id)\n"},
      {"diag_dpp_ppu_ppu_fc_cnt_prt", "(dev_id)\n"},
      {"diag_dpp_ppu_ppu_top_cnt_prt", "(dev_id)\n"},
      {"diag_dpp_ppu_cnt_prt", "(dev_id)\n"},
  };
  PLIX_COMM_PRINT("======================show PPU dialog cmd==============================\n");
  for (const HelpRow &r : ppu_rows) {
    // This one name is followed by two more blanks than the others.
    const int width = std::string_view(r.name) == "diag_dpp_ppu_instr_prt" ? 39 : 37;
    PLIX_COMM_PRINT("%-*s%s", width, r.name, r.args);
  }
  PLIX_COMM_PRINT("=======================================================================\n\n");
  // The dynamic-breakpoint and software-debugger tables follow, then the version command.
  dpp_dbg_dyna_help();
  dpp_softdbg_help();
  PLIX_COMM_PRINT("======================show mcode version cmd===========================\n");
  help_line("diag_dpp_mcode_version", "(dev_id)\n");
  PLIX_COMM_PRINT("=======================================================================\n");
  return 0;
}


}  // extern "C"
