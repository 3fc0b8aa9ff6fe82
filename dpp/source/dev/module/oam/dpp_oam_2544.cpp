// OAM RFC 2544 generator, entries 0..255: rate conversion, entries, 64-byte
// templates and 48-bit transmit counters.
#include <algorithm>
#include <array>
#include <cstring>

#include "dpp_oam_internal.h"

namespace {

// One row per entry index holds the five fields in the order listed; txcfg_set writes them and
// txcfg_get reads the same layout back.
constexpr u32 kRegEntry = 2011;  // tx_en, rr_time, 0, blocks, pad
constexpr u32 kMaxIndex = 255;
constexpr u32 kMaxPktLen = 16000;
// Packet length is kept as whole 128-byte blocks plus a pad count: 300 bytes is stored as blocks
// 3, pad 84, and read back as 3 * 128 - 84 = 300.
constexpr u32 kBlock = 128;
constexpr u32 kMaxSpeed = 4000000;
constexpr u32 kMaxRrTime = 40000;
constexpr u32 kPktBytes = 64;
constexpr u32 kPktWords = kPktBytes / 4;

struct Rate {
  u32 speed;
  u32 rr_time;
};
// In each of the fifteen rows speed times rr_time equals kMaxSpeed, so halving rr_time doubles the
// speed; both converters accept exact matches only.
constexpr Rate kRates[] = {{100, 40000},   {200, 20000},   {500, 8000},    {1000, 4000},    {2000, 2000},
                           {5000, 800},    {10000, 400},   {20000, 200},   {50000, 80},     {100000, 40},
                           {200000, 20},   {500000, 8},    {1000000, 4},   {2000000, 2},    {4000000, 1}};

}  // namespace

// A speed within range but missing from the table, such as 300, yields 0, the same result as speed
// 0.
extern "C" u32 dpp_oam_speed_2_rr_time(u32 dev_id, u32 speed) {
  DPP_CHK_RANGE(dev_id, speed, 0, kMaxSpeed);
  for (const Rate &r : kRates)
    if (r.speed == speed) return r.rr_time;
  return 0;
}

// Inverse lookup over the same pairs: rr_time 800 gives 5000, and a value not in the table gives
// 0.
extern "C" u32 dpp_oam_rr_time_2_speed(u32 dev_id, u32 rr_time) {
  DPP_CHK_RANGE(dev_id, rr_time, 0, kMaxRrTime);
  for (const Rate &r : kRates)
    if (r.rr_time == rr_time) return r.speed;
  return 0;
}

// A speed above the table is refused here rather than stored as its range code.
extern "C" u32 dpp_oam_2544_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_2544_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  DPP_CHK_RANGE(dev_id, cfg->pkt_len, 0, kMaxPktLen);
  DPP_CHK_RANGE(dev_id, cfg->speed, 0, kMaxSpeed);
  const u32 blocks = (cfg->pkt_len + kBlock - 1) / kBlock;
  // A length of 0 gives blocks 0 and pad 0, which txcfg_get then refuses; 256 gives blocks 2 and
  // pad 0.
  const u32 pad = cfg->pkt_len % kBlock != 0 ? kBlock - cfg->pkt_len % kBlock : 0;
  // The third field is always written as 0, and the speed goes in as its rr_time.
  const u32 f[5] = {cfg->tx_en, dpp_oam_speed_2_rr_time(dev_id, cfg->speed), 0, blocks, pad};
  DPP_REG_WR(dev_id, kRegEntry, index, f);
  return 0;
}

extern "C" u32 dpp_oam_2544_txcfg_get(u32 dev_id, u32 index, DPP_OAM_2544_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 f[5] = {};
  DPP_REG_RD(dev_id, kRegEntry, index, f);
  // speed is filled before blocks and pad are checked, so a refused entry still leaves cfg->speed
  // updated.
  cfg->speed = dpp_oam_rr_time_2_speed(dev_id, f[1]);
  const u32 blocks = f[3], pad = f[4];
  if (blocks == 0) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_MIN_FMT, DPP_OAM_PATH, __LINE__, 0u, 1u, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  // A pad of exactly 128 still passes and reads back as one block fewer.
  if (pad > kBlock) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_VAL2_FMT, DPP_OAM_PATH, __LINE__, kBlock, pad, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  // Only bit 0 of the first field is reported as tx_en.
  cfg->tx_en = f[0] & 1u;
  cfg->pkt_len = blocks * kBlock - pad;
  return 0;
}

extern "C" u32 dpp_oam_2544_txcfg_prt(u32 dev_id, u32 index) {
  DPP_OAM_2544_TXCFG_T cfg{};
  DPP_CALL(dev_id, "dpp_oam_2544_txcfg_get", dpp_oam_2544_txcfg_get(dev_id, index, &cfg));
  PLIX_COMM_PRINT("==tx_speed = %d\n", cfg.speed);
  PLIX_COMM_PRINT("==pkt_len = %d\n", cfg.pkt_len);
  PLIX_COMM_PRINT("==tx_en = %d\n", cfg.tx_en);
  return 0;
}

// Clears by writing two zero words through the indirect table DPP_OAM_TBL_2544_TX_CFG rather than
// through register 2011.
extern "C" u32 dpp_oam_2544_txcfg_clr(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  const u32 zero[2] = {};
  return oam_entry_write(__func__, dev_id, index, DPP_OAM_TBL_2544_TX_CFG, zero);
}

extern "C" u32 dpp_oam_2544_pkt_set(u32 dev_id, u32 index, const u8 *pkt, u32 len) {
  DPP_CHK_NULL(dev_id, pkt);
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  DPP_CHK_RANGE(dev_id, len, 0, kPktBytes);
  // The zero-filled buffer means a template shorter than 64 bytes is sent with zero bytes after
  // len, and len 0 writes an all-zero template; all 64 bytes then pass through plix_comm_swap
  // before being packed into 16 words.
  std::array<u8, kPktBytes> buf{};
  std::memcpy(buf.data(), pkt, len);
  plix_comm_swap(buf.data(), kPktBytes);
  std::array<u32, kPktWords> words{};
  std::memcpy(words.data(), buf.data(), kPktBytes);
  return oam_entry_write(__func__, dev_id, index, DPP_OAM_TBL_2544_PKT, words.data());
}

extern "C" u32 dpp_oam_2544_pkt_get(u32 dev_id, u32 index, u8 *buf, u32 len) {
  DPP_CHK_NULL(dev_id, buf);
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  std::array<u32, kPktWords> words{};
  DPP_CALL(dev_id, "dpp_oam_read", dpp_oam_read(dev_id, index, 0, DPP_OAM_TBL_2544_PKT, words.data()));
  // Copies the words as read, with no plix_comm_swap, and never more than 64 bytes whatever len
  // asks for.
  std::memcpy(buf, words.data(), std::min(len, kPktBytes));
  return 0;
}

extern "C" u32 dpp_oam_2544_pkt_clr(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  const std::array<u32, kPktWords> zero{};
  return oam_entry_write(__func__, dev_id, index, DPP_OAM_TBL_2544_PKT, zero.data());
}

extern "C" u32 dpp_oam_2544_pkt_prt(u32 dev_id, u32 index, u32 len) {
  std::array<u8, kPktBytes> pkt{};
  DPP_CALL(dev_id, "dpp_oam_2544_pkt_get", dpp_oam_2544_pkt_get(dev_id, index, pkt.data(), len));
  // All 64 bytes are printed; bytes past len stay zero from the buffer's initialisation.
  dpp_oam_fpga_pkt_print(pkt.data(), kPktBytes);
  return 0;
}

extern "C" u32 dpp_oam_2544_tx_stat_get(u32 dev_id, u32 index, u64 *cnt) {
  DPP_CHK_NULL(dev_id, cnt);
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  u32 w[2] = {};
  // The counter is 48 bits: the low 16 bits of word 0 form bits 32 to 47 and word 1 the low 32
  // bits, so w = {0x12345, 0x10} gives 0x234500000010.
  DPP_CALL(dev_id, "dpp_oam_read", dpp_oam_read(dev_id, index, 0, DPP_OAM_TBL_2544_TX_CNT, w));
  *cnt = (u64{w[0] & 0xFFFFu} << 32) + w[1];
  return 0;
}

extern "C" u32 dpp_oam_2544_tx_stat_prt(u32 dev_id, u32 index) {
  u64 cnt = 0;
  DPP_CALL(dev_id, "dpp_oam_2544_tx_stat_get", dpp_oam_2544_tx_stat_get(dev_id, index, &cnt));
  PLIX_COMM_PRINT("==tx_num = 0x%llx\n", static_cast<unsigned long long>(cnt));
  return 0;
}

extern "C" u32 dpp_oam_2544_tx_stat_clr(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, kMaxIndex);
  const u32 zero[2] = {};
  // Clears the counter with the same two-word indirect write that the entry clear uses.
  return oam_entry_write(__func__, dev_id, index, DPP_OAM_TBL_2544_TX_CNT, zero);
}
