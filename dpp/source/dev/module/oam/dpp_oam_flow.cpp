// OAM flow slots 0..9: TST test flows and the generated flows (TM and DDR self
// tests, fast and timed aging, background flow) with their shared templates.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "dpp_oam_internal.h"

namespace {

// Eight fields indexed by FlowField, so the enum order must stay the same as this field order.
constexpr u32 kRegFlowCtrl = 1906;  // ddr_self, tm_self, fast_aging, timing_aging, backgroud, tst_tx, tx_freq, seqid_offset
// Transmit count of a slot, written as a single word at the slot's row.
constexpr u32 kRegTxCount = 1907;
constexpr u32 kRegTxCfg = 1908;     // fast_mode_en, pktlen_len, tx_interval
constexpr u32 kRegTstChk = 1909;    // session_id, chk_en
// Slots 0 to 9 share registers 1906 to 1909, each indexed by slot.
constexpr u32 kMaxSlot = 9;
constexpr u32 kRowBytes = 16;
constexpr u32 kRowsPerSlot = 8;
// A slot owns eight 16-byte rows; a longer template would run into the next slot.
constexpr u32 kSlotPktMax = kRowBytes * kRowsPerSlot;
// Length bound for the TST flows and for the DDR, fast-aging, timing-aging and background
// templates.
constexpr u32 kGenPktMax = 256;
// Bound for the TM self-test template; above 128 bytes only its length reaches 1908, and the
// template write still refuses it.
constexpr u32 kTmPktMax = 2048;
// Bound for the background flow's length field written by backgroud_flow_txcfg_set; its template
// setter uses kGenPktMax instead.
constexpr u32 kBgPktMax = 2048;

// Values 0 to 7 are the field positions in register 1906 and in the ctrl row read by slot_get.
enum FlowField : u32 { kDdrSelf, kTmSelf, kFastAging, kTimingAging, kBackgroud, kTstTx, kTxFreq, kSeqidOffset };

#define FLOW_CHK_SLOT(dev, index) DPP_CHK_RANGE(dev, index, 0, kMaxSlot)

// Writes tx_count (when given), then the 1906 row with only the given fields set.
u32 flow_ctrl(const char *func, u32 dev_id, u32 index, const u32 *tx_count, std::initializer_list<std::pair<FlowField, u32>> set) {
  // tx_count goes to 1907 first; if that write fails, 1906 is left as it was.
  if (tx_count != nullptr) {
    if (u32 rc = dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, kRegTxCount, index, tx_count)) return rc;
  }
  // Every field not named in set is written 0: tm_self_test_txcfg_set(dev, 3, 1, n) writes {0, 1,
  // 0, 0, 0, 0, 0, 0}, turning off the DDR, aging, background and TST enables of slot 3 along with
  // tx_freq and seqid_offset. A field named twice keeps its last value.
  u32 f[8] = {};
  for (const auto &[field, value] : set) f[field] = value;
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, kRegFlowCtrl, index, f);
}

u32 tx_cfg(const char *func, u32 dev_id, u32 index, u32 fast, u32 len, u32 interval) {
  // Each call writes all three fields, so callers passing 0 overwrite whatever fast mode and
  // interval the slot had.
  const u32 f[3] = {fast, len, interval};
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, kRegTxCfg, index, f);
}

// Generator template setters: optionally the length into 1908 first, then the template.
u32 gen_pkt_set(const char *func, u32 dev_id, u32 index, u32 len, const u8 *pkt, u32 bound, bool write_len) {
  if (pkt == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, index, 0, kMaxSlot)) return rc;
  // bound is 2048 for the TM self test and 256 for the rest. With write_len false (background and
  // timing aging) a 200-byte template passes here, leaves 1908 alone and is then refused by
  // dpp_oam_tst_pkt_set.
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, len, 0, bound)) return rc;
  // A template of 129 to 256 bytes is more than the slot holds: refused before
  // its length reaches 1908, so a refused template changes nothing. (The TM
  // self test's longer lengths keep their order: length written, then the
  // template write refuses them.)
  if (write_len && len <= kGenPktMax) {
    if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, len, 0, kSlotPktMax)) return rc;
  }
  if (write_len) {
    // The length goes in with fast mode and interval 0, replacing the values a txcfg setter may
    // have written.
    if (u32 rc = tx_cfg(func, dev_id, index, 0, len, 0)) return rc;
  }
  const u32 rc = dpp_oam_tst_pkt_set(dev_id, index, pkt, len);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_tst_pkt_set", dev_id, rc) : 0;
}

// The 1908 row of a slot, then its 1906 row with one enable: the TST and
// background flows configure a slot this way.
u32 slot_set(const char *func, u32 dev_id, u32 index, const u32 tx[3], FlowField en_field, u32 en) {
  // 1908 is written before the enable, so a failed 1908 write leaves the slot's enable untouched.
  if (u32 rc = tx_cfg(func, dev_id, index, tx[0], tx[1], tx[2])) return rc;
  // As with every flow_ctrl call, this single enable write zeroes every other 1906 field of the
  // slot.
  return flow_ctrl(func, dev_id, index, nullptr, {{en_field, en}});
}

// Reads the 1906 row, then the 1908 row, of a slot.
u32 slot_get(const char *func, u32 dev_id, u32 index, u32 (&ctrl)[8], u32 (&tx)[3]) {
  if (u32 rc = dpp_comm::reg_rd_row(DPP_OAM_PATH, __LINE__, func, dev_id, kRegFlowCtrl, index, ctrl)) return rc;
  return dpp_comm::reg_rd_row(DPP_OAM_PATH, __LINE__, func, dev_id, kRegTxCfg, index, tx);
}

}  // namespace

extern "C" u32 dpp_oam_tst_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_TST_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  // Lengths up to 256 are accepted into 1908, though the slot's template holds 128 bytes.
  DPP_CHK_RANGE(dev_id, cfg->pkt_len, 0, kGenPktMax);
  // Field order of 1908: fast mode, length, interval.
  const u32 tx[3] = {cfg->fast_tx_en, cfg->pkt_len, cfg->period};
  return slot_set(__func__, dev_id, index, tx, kTstTx, cfg->tx_en);
}

extern "C" u32 dpp_oam_tst_txcfg_get(u32 dev_id, u32 index, DPP_OAM_TST_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  u32 ctrl[8] = {}, tx[3] = {};
  // The struct is filled in its declaration order from 1908 field 0, the kTstTx field of 1906,
  // then 1908 fields 1 and 2.
  if (u32 rc = slot_get(__func__, dev_id, index, ctrl, tx)) return rc;
  *cfg = DPP_OAM_TST_TXCFG_T{tx[0], ctrl[kTstTx], tx[1], tx[2]};
  return 0;
}

extern "C" u32 dpp_oam_tst_txcfg_clr(u32 dev_id, u32 index) {
  FLOW_CHK_SLOT(dev_id, index);
  // Clears all eight 1906 fields, so every flow of the slot stops, then zeroes 1908; 1907 and 1909
  // are not touched.
  if (u32 rc = flow_ctrl(__func__, dev_id, index, nullptr, {})) return rc;
  return tx_cfg(__func__, dev_id, index, 0, 0, 0);
}

extern "C" u32 dpp_oam_tst_chkcfg_set(u32 dev_id, u32 index, const DPP_OAM_TST_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  // 1909 holds session_id first and chk_en second.
  const u32 f[2] = {cfg->session_id, cfg->chk_en};
  DPP_REG_WR(dev_id, kRegTstChk, index, f);
  return 0;
}

extern "C" u32 dpp_oam_tst_chkcfg_get(u32 dev_id, u32 index, DPP_OAM_TST_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  u32 f[2] = {};
  // The struct receives f[1] then f[0], the reverse of the register order.
  DPP_REG_RD(dev_id, kRegTstChk, index, f);
  *cfg = DPP_OAM_TST_CHKCFG_T{f[1], f[0]};
  return 0;
}

extern "C" u32 dpp_oam_tst_chkcfg_clr(u32 dev_id, u32 index) {
  FLOW_CHK_SLOT(dev_id, index);
  const u32 f[2] = {0, 0};
  DPP_REG_WR(dev_id, kRegTstChk, index, f);
  return 0;
}

extern "C" u32 dpp_oam_tst_pkt_set(u32 dev_id, u32 index, const u8 *pkt, u32 len) {
  DPP_CHK_NULL(dev_id, pkt);
  FLOW_CHK_SLOT(dev_id, index);
  DPP_CHK_RANGE(dev_id, len, 0, kSlotPktMax);
  std::array<u8, kSlotPktMax> buf{};
  std::memcpy(buf.data(), pkt, len);
  // Writes ceil(len / 16) rows at table row index * 8 + j: len 20 at slot 2 writes rows 16 and 17,
  // the second holding 4 template bytes and 12 zeros. len 0 writes nothing and returns 0.
  for (u32 j = 0; j * kRowBytes < len; ++j) {
    u32 row[kRowBytes / 4];
    std::memcpy(row, buf.data() + j * kRowBytes, kRowBytes);
    const u32 rc = dpp_oam_write(dev_id, index * kRowsPerSlot + j, 0, DPP_OAM_TBL_TST_PKT, row);
    // The trace shows only full rows and is printed before the write result is checked.
    if ((j + 1) * kRowBytes <= len) PLIX_COMM_PRINT("dpp_oam_write PKT%d: 0x%08x\n", j, row[0]);
    if (rc != 0) return dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, __func__, "dpp_oam_write", dev_id, rc);
  }
  return 0;
}

// Reads back at most the slot's 128 bytes and reverses the bytes of each word
// of what it copied.
extern "C" u32 dpp_oam_tst_pkt_get(u32 dev_id, u32 index, u8 *buf, u32 len) {
  DPP_CHK_NULL(dev_id, buf);
  FLOW_CHK_SLOT(dev_id, index);
  // n caps what is read and copied at 128 bytes, and rows are read for ceil(n / 16) of them.
  const u32 n = std::min(len, kSlotPktMax);
  std::array<u8, kSlotPktMax> tmp{};
  for (u32 j = 0; j * kRowBytes < n; ++j) {
    u32 row[kRowBytes / 4] = {};
    DPP_CALL(dev_id, "dpp_oam_read", dpp_oam_read(dev_id, index * kRowsPerSlot + j, 0, DPP_OAM_TBL_TST_PKT, row));
    std::memcpy(tmp.data() + j * kRowBytes, row, kRowBytes);
  }
  std::memcpy(buf, tmp.data(), n);
  // Only the n bytes copied are swapped; buf past n is untouched.
  plix_comm_swap(buf, n);
  return 0;
}

extern "C" u32 dpp_oam_tm_self_test_txcfg_set(u32 dev_id, u32 index, u32 tm_self_en, u32 tx_count) {
  FLOW_CHK_SLOT(dev_id, index);
  // tx_count reaches 1907 before the enable goes into 1906.
  return flow_ctrl(__func__, dev_id, index, &tx_count, {{kTmSelf, tm_self_en}});
}

extern "C" u32 dpp_oam_ddr_self_test_txcfg_set(u32 dev_id, u32 index, u32 ddr_self_en, u32 seqid_offset,
                                               u32 tx_count) {
  FLOW_CHK_SLOT(dev_id, index);
  return flow_ctrl(__func__, dev_id, index, &tx_count, {{kDdrSelf, ddr_self_en}, {kSeqidOffset, seqid_offset}});
}

extern "C" u32 dpp_oam_fast_aging_txcfg_set(u32 dev_id, u32 index, u32 fast_aging_en, u32 seqid_offset,
                                            u32 tx_count, u32 tx_freq) {
  FLOW_CHK_SLOT(dev_id, index);
  // tx_freq and seqid_offset share 1906 with the enable, so one write sets all three.
  return flow_ctrl(__func__, dev_id, index, &tx_count,
                   {{kFastAging, fast_aging_en}, {kTxFreq, tx_freq}, {kSeqidOffset, seqid_offset}});
}

extern "C" u32 dpp_oam_backgroud_flow_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_BACKGROUD_FLOW_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  // The 2048 bound applies to the length field only; the template is limited separately by its
  // setter.
  DPP_CHK_RANGE(dev_id, cfg->pktlen_len, 0, kBgPktMax);
  const u32 tx[3] = {cfg->fast_mode_en, cfg->pktlen_len, cfg->tx_interval};
  return slot_set(__func__, dev_id, index, tx, kBackgroud, cfg->backgroud_flow_en);
}

extern "C" u32 dpp_oam_backgroud_flow_txcfg_get(u32 dev_id, u32 index, DPP_OAM_BACKGROUD_FLOW_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  u32 ctrl[8] = {}, tx[3] = {};
  // The struct takes 1908 field 0, the kBackgroud field of 1906, then 1908 field 2 before field 1,
  // the reverse of how the setter packs length and interval.
  if (u32 rc = slot_get(__func__, dev_id, index, ctrl, tx)) return rc;
  *cfg = DPP_OAM_BACKGROUD_FLOW_TXCFG_T{tx[0], ctrl[kBackgroud], tx[2], tx[1]};
  return 0;
}

extern "C" u32 dpp_oam_timing_aging_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_TIMING_AGING_TXCFG_T *cfg,
                                              u32 tx_count) {
  DPP_CHK_NULL(dev_id, cfg);
  FLOW_CHK_SLOT(dev_id, index);
  DPP_CHK_RANGE(dev_id, cfg->pktlen_len, 0, kGenPktMax);
  // 1907 is written first, then 1908 with fast mode 0, then 1906 with the enable, tx_freq and
  // seqid_offset.
  DPP_REG_WR(dev_id, kRegTxCount, index, &tx_count);
  if (u32 rc = tx_cfg(__func__, dev_id, index, 0, cfg->pktlen_len, cfg->tx_interval)) return rc;
  return flow_ctrl(__func__, dev_id, index, nullptr,
                   {{kTimingAging, cfg->timing_aging_en}, {kTxFreq, cfg->tx_freq}, {kSeqidOffset, cfg->seqid_offset}});
}

extern "C" u32 dpp_oam_tm_self_test_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt) {
  // The only setter with the 2048 bound; its length lands in 1908 even when the template is then
  // refused.
  return gen_pkt_set(__func__, dev_id, index, len, pkt, kTmPktMax, true);
}

extern "C" u32 dpp_oam_ddr_self_test_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt) {
  return gen_pkt_set(__func__, dev_id, index, len, pkt, kGenPktMax, true);
}

extern "C" u32 dpp_oam_fast_aging_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt) {
  return gen_pkt_set(__func__, dev_id, index, len, pkt, kGenPktMax, true);
}

extern "C" u32 dpp_oam_backgroud_flow_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt) {
  // Background and timing-aging templates leave 1908 alone; their lengths come from their txcfg
  // setters.
  return gen_pkt_set(__func__, dev_id, index, len, pkt, kGenPktMax, false);
}

extern "C" u32 dpp_oam_timing_aging_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt) {
  return gen_pkt_set(__func__, dev_id, index, len, pkt, kGenPktMax, false);
}
