// OAM statistics placement, per-session counters, loss-measurement rows and
// BFD debug data, through the statistics and search-engine drivers.
#include "dpp_oam_internal.h"
#include "dpp_stat_se_drv.h"

namespace {

// Stat modes as stored through dpp_stat_oam_en_get and dpp_stat_oam_en_set; any other mode value
// makes the set, get and counter read below do nothing and still return 0.
constexpr u32 kModeDdr = 0;
constexpr u32 kModeEram = 1;
// Memory type codes taken by dpp_stat_oam_cnt_get: dpp_oam_stat_get maps DDR mode 0 to type 2 and
// eRAM mode 1 to type 0.
constexpr u32 kMemTypeDdr = 2;
constexpr u32 kMemTypeEram = 0;
// Number of ODMA LM base addresses, set and read as tables 0, 1 and 2 in that order.
constexpr u32 kOdmaLmTables = 3;

// Reads one 64-bit session counter from the OAM stat memory. The session is first turned into a
// global id for the given table, and each global id owns two adjacent counters. With rd_clr 1 the
// counter is cleared by the read, and a null cnt makes that clear the only effect.
u32 session_counter(const char *func, u32 dev_id, OamTable table, u32 pkt_type, u32 session_id, u32 rd_clr,
                    u64 *cnt) {
  u32 id = 0;
  // A failed id lookup is returned as is, before any counter is touched.
  if (u32 rc = oam_gsession_id(func, dev_id, table, pkt_type, session_id, &id)) return rc;
  // The Tx counter of a global id sits at the even index and the other table's at the odd one: id
  // 5 gives Tx index 10 and Chk index 11.
  const u32 index = table == OamTable::Tx ? 2 * id : 2 * id + 1;
  u32 data[2] = {};
  const u32 rc = dpp_oam_stat_get(dev_id, index, rd_clr, data);
  if (rc != 0) return dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_stat_get", dev_id, rc);
  // The two 32-bit words read are joined into one 64-bit count by PLIX_COMM_COUNTER64_BUILD.
  if (cnt != nullptr) *cnt = PLIX_COMM_COUNTER64_BUILD(data[0], data[1]);
  return 0;
}

// The LM row of a session: (base, tx global id).
u32 lm_row(const char *func, u32 dev_id, u32 pkt_type, u32 session_id, u32 *base, u32 *id) {
  // The row is always indexed by the Tx table's global id, whatever kind of data the caller reads
  // from it.
  if (u32 rc = oam_gsession_id(func, dev_id, OamTable::Tx, pkt_type, session_id, id)) return rc;
  const u32 rc = dpp_oam_lm_addr_get(dev_id, base);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_lm_addr_get", dev_id, rc) : 0;
}

// Reads the four 32-bit words of a session's LM row from the LM eRAM; data must have room for four
// words. Both the LM statistics and the BFD debug data are read through here.
u32 lm_read(const char *func, u32 dev_id, u32 pkt_type, u32 session_id, u32 data[4]) {
  u32 base = 0, id = 0;
  if (u32 rc = lm_row(func, dev_id, pkt_type, session_id, &base, &id)) return rc;
  const u32 rc = dpp_se_smmu0_ind_read(dev_id, base, id, 0, 0, data);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_se_smmu0_ind_read", dev_id, rc) : 0;
}

// Writes four zero words over a session's LM row. LM clear and BFD debug clear both land here, so
// either one also wipes what the other reads.
u32 lm_clear(const char *func, u32 dev_id, u32 pkt_type, u32 session_id) {
  u32 base = 0, id = 0;
  if (u32 rc = lm_row(func, dev_id, pkt_type, session_id, &base, &id)) return rc;
  const u32 zero[4] = {};
  const u32 rc = dpp_se_smmu0_ind_write(dev_id, base, id, 0, zero);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_se_smmu0_ind_write", dev_id, rc) : 0;
}

}  // namespace

// Reads the current flow enables first so that only the mode changes and en0 and en1 are written
// back unchanged; the mode is written before the base address.
extern "C" u32 dpp_oam_stat_addr_set(u32 dev_id, u32 base_addr, u32 mode) {
  u32 en0 = 0, en1 = 0, old_mode = 0;
  DPP_CALL(dev_id, "dpp_stat_oam_en_get", dpp_stat_oam_en_get(dev_id, &en0, &en1, &old_mode));
  if (mode == kModeDdr) {
    DPP_CALL(dev_id, "dpp_stat_oam_en_set", dpp_stat_oam_en_set(dev_id, en0, en1, kModeDdr));
    DPP_CALL(dev_id, "dpp_stat_oam_ddr_baddr_set", dpp_stat_oam_ddr_baddr_set(dev_id, base_addr));
  } else if (mode == kModeEram) {
    DPP_CALL(dev_id, "dpp_stat_oam_en_set", dpp_stat_oam_en_set(dev_id, en0, en1, kModeEram));
    DPP_CALL(dev_id, "dpp_stat_oam_eram_baddr_set", dpp_stat_oam_eram_baddr_set(dev_id, base_addr));
  }
  return 0;
}

// The mode is returned as stored; base_addr is left untouched when that mode is neither DDR nor
// eRAM.
extern "C" u32 dpp_oam_stat_addr_get(u32 dev_id, u32 *base_addr, u32 *mode) {
  DPP_CHK_NULL(dev_id, base_addr);
  DPP_CHK_NULL(dev_id, mode);
  u32 en0 = 0, en1 = 0;
  DPP_CALL(dev_id, "dpp_stat_oam_en_get", dpp_stat_oam_en_get(dev_id, &en0, &en1, mode));
  if (*mode == kModeDdr) DPP_CALL(dev_id, "dpp_stat_oam_ddr_baddr_get", dpp_stat_oam_ddr_baddr_get(dev_id, base_addr));
  if (*mode == kModeEram)
    DPP_CALL(dev_id, "dpp_stat_oam_eram_baddr_get", dpp_stat_oam_eram_baddr_get(dev_id, base_addr));
  return 0;
}

extern "C" u32 dpp_oam_lm_addr_set(u32 dev_id, u32 base_addr, u32 num) {
  DPP_CALL(dev_id, "dpp_stat_oam_lm_eram_baddr_set", dpp_stat_oam_lm_eram_baddr_set(dev_id, base_addr, num));
  return 0;
}

extern "C" u32 dpp_oam_lm_addr_get(u32 dev_id, u32 *base_addr) {
  DPP_CHK_NULL(dev_id, base_addr);
  DPP_CALL(dev_id, "dpp_stat_oam_lm_eram_baddr_get", dpp_stat_oam_lm_eram_baddr_get(dev_id, base_addr));
  return 0;
}

// Each ODMA LM table t, from 0 to 2, gets the address given for it.
extern "C" u32 dpp_oam_odma_lm_eram_addr_set(u32 dev_id, u32 addr0, u32 addr1, u32 addr2) {
  const u32 addr[kOdmaLmTables] = {addr0, addr1, addr2};
  for (u32 t = 0; t < kOdmaLmTables; ++t)
    DPP_CALL(dev_id, "dpp_se_smmu0_odma_baddr_set", dpp_se_smmu0_odma_baddr_set(dev_id, t, addr[t]));
  return 0;
}

extern "C" u32 dpp_oam_odma_lm_eram_addr_get(u32 dev_id, u32 *addr0, u32 *addr1, u32 *addr2) {
  DPP_CHK_NULL(dev_id, addr0);
  DPP_CHK_NULL(dev_id, addr1);
  DPP_CHK_NULL(dev_id, addr2);
  u32 *addr[kOdmaLmTables] = {addr0, addr1, addr2};
  for (u32 t = 0; t < kOdmaLmTables; ++t)
    DPP_CALL(dev_id, "dpp_se_smmu0_odma_baddr_get", dpp_se_smmu0_odma_baddr_get(dev_id, t, addr[t]));
  return 0;
}

// Read-modify-write of the enables: the stored stat mode is read first and written back with the
// new enables so that the mode is kept.
extern "C" u32 dpp_oam_stat_flow_en_set(u32 dev_id, u32 en0, u32 en1) {
  u32 old0 = 0, old1 = 0, mode = 0;
  DPP_CALL(dev_id, "dpp_stat_oam_en_get", dpp_stat_oam_en_get(dev_id, &old0, &old1, &mode));
  DPP_CALL(dev_id, "dpp_stat_oam_en_set", dpp_stat_oam_en_set(dev_id, en0, en1, mode));
  return 0;
}

extern "C" u32 dpp_oam_stat_flow_en_get(u32 dev_id, u32 *en0, u32 *en1) {
  DPP_CHK_NULL(dev_id, en0);
  DPP_CHK_NULL(dev_id, en1);
  u32 mode = 0;
  DPP_CALL(dev_id, "dpp_stat_oam_en_get", dpp_stat_oam_en_get(dev_id, en0, en1, &mode));
  return 0;
}

// index is the raw counter index (2 * id for Tx, 2 * id + 1 for Chk, as built by session_counter),
// and data receives the two words of that counter. rd_clr must be 0 or 1.
extern "C" u32 dpp_oam_stat_get(u32 dev_id, u32 index, u32 rd_clr, u32 data[2]) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, rd_clr, 0, 1);
  u32 base = 0, mode = 0;
  DPP_CALL(dev_id, "dpp_oam_stat_addr_get", dpp_oam_stat_addr_get(dev_id, &base, &mode));
  // With no known mode data is left as the caller passed it, so session_counter builds a count of
  // 0 from its zeroed words.
  if (mode != kModeDdr && mode != kModeEram) return 0;
  const u32 mem_type = mode == kModeDdr ? kMemTypeDdr : kMemTypeEram;
  DPP_CALL(dev_id, "dpp_stat_oam_cnt_get", dpp_stat_oam_cnt_get(dev_id, mem_type, 0, index, rd_clr, data));
  return 0;
}

// Rx statistics use the Chk table, i.e. the odd counter of the session, read without clearing.
extern "C" u32 dpp_oam_rx_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, u64 *cnt) {
  DPP_CHK_NULL(dev_id, cnt);
  return session_counter(__func__, dev_id, OamTable::Chk, pkt_type, session_id, 0, cnt);
}

// Clears by a read with rd_clr 1; the value read is thrown away.
extern "C" u32 dpp_oam_rx_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id) {
  return session_counter(__func__, dev_id, OamTable::Chk, pkt_type, session_id, 1, nullptr);
}

// Tx statistics use the even counter of the session's Tx global id.
extern "C" u32 dpp_oam_tx_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, u64 *cnt) {
  DPP_CHK_NULL(dev_id, cnt);
  return session_counter(__func__, dev_id, OamTable::Tx, pkt_type, session_id, 0, cnt);
}

extern "C" u32 dpp_oam_tx_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id) {
  return session_counter(__func__, dev_id, OamTable::Tx, pkt_type, session_id, 1, nullptr);
}

// The four row words are copied in order into the four fields of the LM record.
extern "C" u32 dpp_oam_lm_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_LM_STAT_T *lm) {
  DPP_CHK_NULL(dev_id, lm);
  u32 w[4] = {};
  if (u32 rc = lm_read(__func__, dev_id, pkt_type, session_id, w)) return rc;
  *lm = DPP_OAM_LM_STAT_T{w[0], w[1], w[2], w[3]};
  return 0;
}

extern "C" u32 dpp_oam_lm_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id) {
  return lm_clear(__func__, dev_id, pkt_type, session_id);
}

// Reads the same LM row as dpp_oam_lm_stat_get and splits it into bit fields. Note that session_id
// comes before pkt_type here. Example: w[2] = 0x1 and w[3] = 0x00080005 give max_recv_interval (1
// << 13) | 1 = 0x2001 and min_recv_interval 0x5.
extern "C" u32 dpp_oam_bfd_debug_info_get(u32 dev_id, u32 session_id, u32 pkt_type, DPP_OAM_BFD_DEBUG_INTERVAL_T *iv,
                                          DPP_OAM_BFD_DEBUG_SEQ_T *seq) {
  DPP_CHK_NULL(dev_id, iv);
  DPP_CHK_NULL(dev_id, seq);
  u32 w[4] = {};
  if (u32 rc = lm_read(__func__, dev_id, pkt_type, session_id, w)) return rc;
  // The 19-bit max interval is built from the low 6 bits of w[2] as its high bits and the top 13
  // bits of w[3] as its low bits.
  iv->max_recv_interval = ((w[2] & 0x3Fu) << 13) | (w[3] >> 19);
  iv->min_recv_interval = w[3] & 0x7FFFFu;
  // w[0] holds the lost count in its upper 16 bits and the last received sequence id in its lower
  // 16 bits.
  seq->seqid_lost_cnt = w[0] >> 16;
  seq->last_recv_seqid = w[0] & 0xFFFFu;
  seq->new_send_seqid = w[1] & 0xFFFFu;
  return 0;
}

// Zeroes the whole LM row, so the session's LM counters are cleared as well.
extern "C" u32 dpp_oam_bfd_debug_info_clr(u32 dev_id, u32 session_id, u32 pkt_type) {
  return lm_clear(__func__, dev_id, pkt_type, session_id);
}
