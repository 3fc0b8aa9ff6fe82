// NPPU packet capture commands over PKTRX, PBU and ODMA.
#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_odma.h"
#include "dpp_pbu.h"

// three_blocks passes this path to dpp_comm::call_fail as the file the failure is reported from.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_cap.cpp"

namespace {

// One capture operation of one block.
struct BlockStep {
  // The short block name printed on the console line after a failure, e.g. "PBU".
  const char *block;
  // The driver function's name, which call_fail puts in the failure banner.
  const char *call;
  // Called only when two is null. The stop and clear tables fill this, and each of the four tables
  // sets exactly one of the two pointers.
  u32 (*one)(u32 dev_id);
  // Receives the command's argument and takes priority over one whenever it is set. The mode-set
  // and start tables use it.
  u32 (*two)(u32 dev_id, u32 arg);
};

// Runs the three blocks' step in the order PKTRX, PBU, ODMA and stops at the
// first failure: the banner names the failing call, and one console line says
// which block stopped the command, with its code, and that the blocks after it
// were not touched (the blocks before it keep what they did).
u32 three_blocks(const char *fn, u32 dev_id, const BlockStep (&steps)[3], u32 arg) {
  // Always walks the three entries in table order, PKTRX first and ODMA last.
  for (const BlockStep &s : steps) {
    // For the stop and clear tables, arg is 0 and is never used, because their entries go through
    // one.
    const u32 rc = s.two != nullptr ? s.two(dev_id, arg) : s.one(dev_id);
    if (rc != 0) {
      // The banner names the command fn and the failing call, so one shell line identifies both.
      dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, s.call, dev_id, rc);
      PLIX_COMM_PRINT("%s: %s step failed with code 0x%x; the blocks after it were not touched\n", fn, s.block, rc);
      return rc;
    }
  }
  // Returns 0 only when all three blocks returned 0.
  return 0;
}

// Passes the mode unchanged to each block. No range check is made here, so each driver judges the
// value on its own.
const BlockStep kModeSet[3] = {
    {"PKTRX", "dpp_pktrx_pkt_capture_mode_set", nullptr, dpp_pktrx_pkt_capture_mode_set},
    {"PBU", "dpp_pbu_pkt_capture_mode_set", nullptr, dpp_pbu_pkt_capture_mode_set},
    {"ODMA", "dpp_odma_pkt_capture_mode_set", nullptr, dpp_odma_pkt_capture_mode_set},
};
// Passes pkt_num to each block's start call unchanged.
const BlockStep kStart[3] = {
    {"PKTRX", "dpp_pktrx_pkt_capture_start", nullptr, dpp_pktrx_pkt_capture_start},
    {"PBU", "dpp_pbu_pkt_capture_start", nullptr, dpp_pbu_pkt_capture_start},
    {"ODMA", "dpp_odma_pkt_capture_start", nullptr, dpp_odma_pkt_capture_start},
};
// The stop entries take no argument.
const BlockStep kStop[3] = {
    {"PKTRX", "dpp_pktrx_pkt_capture_stop", dpp_pktrx_pkt_capture_stop, nullptr},
    {"PBU", "dpp_pbu_pkt_capture_stop", dpp_pbu_pkt_capture_stop, nullptr},
    {"ODMA", "dpp_odma_pkt_capture_stop", dpp_odma_pkt_capture_stop, nullptr},
};
// The entries that clear every filter of a block.
const BlockStep kClrAll[3] = {
    {"PKTRX", "dpp_pktrx_pkt_capture_filter_clr_all", dpp_pktrx_pkt_capture_filter_clr_all, nullptr},
    {"PBU", "dpp_pbu_pkt_capture_filter_clr_all", dpp_pbu_pkt_capture_filter_clr_all, nullptr},
    {"ODMA", "dpp_odma_pkt_capture_filter_clr_all", dpp_odma_pkt_capture_filter_clr_all, nullptr},
};

}  // namespace

extern "C" {

// __func__ makes every failure trace name the shell command instead of three_blocks.
u32 diag_dpp_nppu_cap_set(u32 dev_id, u32 mode) { return three_blocks(__func__, dev_id, kModeSet, mode); }
u32 diag_dpp_nppu_cap_start(u32 dev_id, u32 pkt_num) { return three_blocks(__func__, dev_id, kStart, pkt_num); }
u32 diag_dpp_nppu_cap_stop(u32 dev_id) { return three_blocks(__func__, dev_id, kStop, 0); }
u32 diag_dpp_nppu_cap_clr_all(u32 dev_id) { return three_blocks(__func__, dev_id, kClrAll, 0); }

// Single-block commands: the arguments go to the one call unchanged.
#define NPPU_CAP_PASS(cmd, callee, params, args)         \
  u32 cmd params {                                       \
    DPP_CALL(dev_id, #callee, callee args);              \
    return 0;                                            \
  }
// Each expansion makes one DPP_CALL, with the callee's name as text, and returns 0 after a
// successful call.
NPPU_CAP_PASS(diag_dpp_pktrx_cap_print, dpp_pktrx_pkt_capture_print_all, (u32 dev_id), (dev_id))
NPPU_CAP_PASS(diag_dpp_odma_cap_print, dpp_odma_pkt_capture_print_all, (u32 dev_id), (dev_id))
NPPU_CAP_PASS(diag_dpp_pktrx_cap_filter_set, dpp_pktrx_pkt_capture_filter_set,
              (u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode),
              (dev_id, bit_start_no, bit_end_no, filter_mode))
NPPU_CAP_PASS(diag_dpp_pktrx_cap_filter_sport_set, dpp_pktrx_pkt_capture_filter_sport_set, (u32 dev_id, u32 port),
              (dev_id, port))
NPPU_CAP_PASS(diag_dpp_pbu_cap_filter_set, dpp_pbu_pkt_capture_filter_set,
              (u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode),
              (dev_id, bit_start_no, bit_end_no, filter_mode))
NPPU_CAP_PASS(diag_dpp_pbu_cap_filter_sport_set, dpp_pbu_pkt_capture_filter_sport_set, (u32 dev_id, u32 port),
              (dev_id, port))
NPPU_CAP_PASS(diag_dpp_pbu_cap_filter_dport_set, dpp_pbu_pkt_capture_filter_dport_set, (u32 dev_id, u32 port),
              (dev_id, port))
NPPU_CAP_PASS(diag_dpp_odma_cap_filter_set, dpp_odma_pkt_capture_filter_set,
              (u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode),
              (dev_id, bit_start_no, bit_end_no, filter_mode))
NPPU_CAP_PASS(diag_dpp_odma_cap_filter_dport_set, dpp_odma_pkt_capture_filter_dport_set, (u32 dev_id, u32 port),
              (dev_id, port))
NPPU_CAP_PASS(diag_dpp_pktrx_cap_clr, dpp_pktrx_pkt_capture_filter_clr_all, (u32 dev_id), (dev_id))
NPPU_CAP_PASS(diag_dpp_pbu_cap_clr, dpp_pbu_pkt_capture_filter_clr_all, (u32 dev_id), (dev_id))
NPPU_CAP_PASS(diag_dpp_odma_cap_clr, dpp_odma_pkt_capture_filter_clr_all, (u32 dev_id), (dev_id))
#undef NPPU_CAP_PASS

u32 diag_dpp_pbu_cap_print(u32 dev_id, u32 decode) {
  // Any nonzero decode value selects the bit-decoding print.
  if (decode != 0) {
    DPP_CALL(dev_id, "dpp_pbu_pkt_capture_print_all_mf_by_bit", dpp_pbu_pkt_capture_print_all_mf_by_bit(dev_id));
  } else {
    DPP_CALL(dev_id, "dpp_pbu_pkt_capture_print_all", dpp_pbu_pkt_capture_print_all(dev_id));
  }
  // Returns 0 after whichever print ran.
  return 0;
}

}  // extern "C"
