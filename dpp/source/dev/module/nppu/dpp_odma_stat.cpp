// ODMA statistics counters: one word of statistics memory 1 each.
#include "dpp_nppu_internal.h"
#include "dpp_odma.h"

#define DPP_MODULE_PATH DPP_ODMA_PATH

namespace {

// COS indices run 0..7, so every per-port queue block below takes eight consecutive entries and a
// port's block starts at 8 * port.
constexpr u32 kMaxCos = 7;

// Reads one word of statistics memory 1 at the given entry. A nonzero status from the indirect
// read is reported under the caller's name and passed on through dpp_comm::call_fail; success
// returns 0.
u32 read_entry(const char *func, u32 dev_id, u32 entry, u32 *cnt) {
  const u32 rc = dpp_odma_stat_ind_rd(dev_id, entry, 1, 1, cnt);
  return rc != 0 ? dpp_comm::call_fail(DPP_ODMA_PATH, __LINE__, func, "dpp_odma_stat_ind_rd", dev_id, rc) : 0;
}

// Entry of a queue counter: ports 0..9 share the TSN queue entries, port 16 and
// ports 24..26 have their own; 0 when the port has no known entries.
u32 queue_entry(u32 port, u32 cos, u32 tsn_base, u32 port16_base, u32 port24_base) {
  // Example: port 3, cos 5 with the TX base 572 gives 572 + 24 + 5 = 601.
  if (port <= 9) return tsn_base + 8 * port + cos;
  if (port == 16) return port16_base + cos;
  // The base is still offset by 8 * port, so port 24 starts 192 entries past port24_base. Example:
  // TX base 250, port 24, cos 0 gives 442; port 26, cos 7 gives 465.
  if (port >= 24 && port <= 26) return port24_base + 8 * port + cos;
  // 0 works as the "no entry" mark because every base passed in is nonzero, so a mapped port never
  // yields 0.
  return 0;
}

u32 queue_get(const char *func, u32 dev_id, u32 port, u32 cos, u32 *cnt, u32 tsn_base, u32 port16_base,
              u32 port24_base) {
  if (cnt == nullptr) return dpp_comm::null_point(DPP_ODMA_PATH, __LINE__, func, dev_id);
  // The COS range is checked before the port so that an out-of-range cos is reported even on a
  // valid port.
  if (u32 rc = dpp_comm::check_dev_index(DPP_ODMA_PATH, __LINE__, func, dev_id, cos, 0, kMaxCos)) return rc;
  const u32 entry = queue_entry(port, cos, tsn_base, port16_base, port24_base);
  // Ports 10..15, 17..23 and 27 upward land here and get status 1 after a trace, without touching
  // memory.
  if (entry == 0) {
    PLIX_COMM_TRACE_ERROR("port_no %d is invalid\n", port);
    return 1;
  }
  return read_entry(func, dev_id, entry, cnt);
}

}  // namespace

// name, range of the index, first entry, entries per index
#define DPP_ODMA_STAT_ONE(X)          \
  X(lif0_fc, 0, 47, 0)                \
  X(lifc_fc, 0, 1, 432)               \
  X(lif1_fc, 48, 55, 386)             \
  X(other_fc, 0, 15, 506)             \
  X(other_cnt, 0, 49, 522)

// Each row becomes an extern "C" getter taking index i in [lo, hi] and reading entry base + i.
// Example: lif1_fc accepts i 48..55 with base 386, so i = 48 reads entry 434 and i = 55 reads 441.
#define DPP_ODMA_DEFINE_STAT_ONE(name, lo, hi, base)                       \
  extern "C" u32 dpp_odma_stat_##name##_get(u32 dev_id, u32 i, u32 *cnt) { \
    DPP_CHK_NULL(dev_id, cnt);                                             \
    DPP_CHK_RANGE(dev_id, i, lo, hi);                                      \
    return read_entry(__func__, dev_id, (base) + i, cnt);                  \
  }
// Expands the five rows into five getters of the form dpp_odma_stat_<name>_get.
DPP_ODMA_STAT_ONE(DPP_ODMA_DEFINE_STAT_ONE)

// name, range of the port or queue, first entry
#define DPP_ODMA_STAT_COS(X)        \
  X(lif0_pfc, 47, 48)               \
  X(tsn_queue_tx_cnt, 9, 572)       \
  X(tsn_queue_rx_cnt, 9, 652)

#define DPP_ODMA_DEFINE_STAT_COS(name, hi, base)                                     \
  extern "C" u32 dpp_odma_stat_##name##_get(u32 dev_id, u32 port, u32 cos, u32 *cnt) { \
    DPP_CHK_NULL(dev_id, cnt);                                                       \
    DPP_CHK_RANGE(dev_id, port, 0, hi);                                              \
    DPP_CHK_RANGE(dev_id, cos, 0, kMaxCos);                                          \
    return read_entry(__func__, dev_id, (base) + 8 * port + cos, cnt);               \
  }
DPP_ODMA_STAT_COS(DPP_ODMA_DEFINE_STAT_COS)

extern "C" u32 dpp_odma_stat_queue_tx_cnt_get(u32 dev_id, u32 port, u32 cos, u32 *cnt) {
  // Ports 0..9 read the same entries as dpp_odma_stat_tsn_queue_tx_cnt_get (572..651). Port 16
  // reads 732..739, and ports 24..26 read 442..465.
  return queue_get(__func__, dev_id, port, cos, cnt, 572, 732, 250);
}

// Ports 0..9 match dpp_odma_stat_tsn_queue_rx_cnt_get (652..731). Port 16 reads 740..747, and
// ports 24..26 read 474..497, given 282 + 8 * 24 = 474.
extern "C" u32 dpp_odma_stat_queue_rx_cnt_get(u32 dev_id, u32 port, u32 cos, u32 *cnt) {
  return queue_get(__func__, dev_id, port, cos, cnt, 652, 740, 282);
}
