// OAM PON protection, ports 0..31: per-port bit registers, the protection
// packet and the bitmap status entries.
#include <algorithm>
#include <array>
#include <cstring>

#include "dpp_oam_internal.h"

namespace {

// Drives the OAM PON protection settings of ports 0..31. Six 32-bit registers hold one bit per
// port; they are changed bit by bit through read-modify-write or written whole. The protection
// packet and the four-word bitmap status of a port are 16-word indirect-table entries indexed by
// port number. They are written zero-padded and read back cut to what the caller asks for.
constexpr u32 kMaxPort = 31;
constexpr u32 kMaxPktIndex = 63;
// A packet entry is 16 words, so at most 64 bytes of a packet are kept or returned.
constexpr u32 kPktBytes = 64;
constexpr u32 kEntryWords = 16;
constexpr u32 kStatusWords = 4;

// Read-modify-write of one port bit: en 1 sets it, en 0 clears it, and any other en writes the
// word back unchanged. Port 5 uses mask 0x20. A failed read returns before the write.
u32 bit_set(const char *func, u32 dev_id, u32 reg, u32 port, u32 en) {
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, port, 0, kMaxPort)) return rc;
  u32 word = 0;
  if (u32 rc = dpp_comm::reg_rd(DPP_OAM_PATH, __LINE__, func, dev_id, reg, 0, &word)) return rc;
  if (en == 1) word |= u32{1} << port;
  if (en == 0) word &= ~(u32{1} << port);
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, reg, 0, &word);
}

// Returns the port's bit of the register as 0 or 1.
u32 bit_get(const char *func, u32 dev_id, u32 reg, u32 port, u32 *en) {
  if (en == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, port, 0, kMaxPort)) return rc;
  u32 word = 0;
  if (u32 rc = dpp_comm::reg_rd(DPP_OAM_PATH, __LINE__, func, dev_id, reg, 0, &word)) return rc;
  *en = (word >> port) & 1u;
  return 0;
}

u32 all_set(const char *func, u32 dev_id, u32 reg, u32 en) {
  // en 1 sets all 32 port bits; any other value clears them all.
  const u32 word = en == 1 ? 0xFFFFFFFFu : 0;
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, reg, 0, &word);
}

}  // namespace

// name, register
#define DPP_OAM_PON_REGS(X) \
  X(laser_on_en, 1931)      \
  X(laser_off_en, 1926)     \
  X(pkt_tx_en, 1927)        \
  X(master_cfg, 1928)       \
  X(level_model, 1929)      \
  X(int_en, 1930)

// Each register row yields a per-port setter, a per-port getter and an all-ports setter, so the
// six rows give eighteen exported functions.
#define DPP_OAM_PON_DEFINE(name, reg)                                              \
  extern "C" u32 dpp_oam_pon_##name##_set(u32 dev_id, u32 port, u32 en) {          \
    return bit_set(__func__, dev_id, reg, port, en);                               \
  }                                                                                \
  extern "C" u32 dpp_oam_pon_##name##_get(u32 dev_id, u32 port, u32 *en) {         \
    return bit_get(__func__, dev_id, reg, port, en);                               \
  }                                                                                \
  extern "C" u32 dpp_oam_ponall_##name##_set(u32 dev_id, u32 en) { return all_set(__func__, dev_id, reg, en); }
DPP_OAM_PON_REGS(DPP_OAM_PON_DEFINE)

extern "C" u32 dpp_oam_pon_pkt_set(u32 dev_id, u32 port, const u8 *pkt, u32 len) {
  DPP_CHK_NULL(dev_id, pkt);
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  std::array<u32, kEntryWords> buf{};
  // A packet shorter than 64 bytes leaves the tail of the entry zero; a longer one is cut at 64
  // bytes.
  std::memcpy(buf.data(), pkt, std::min(len, kPktBytes));
  return oam_entry_write(__func__, dev_id, port, DPP_OAM_TBL_PON_PKT, buf.data());
}

extern "C" u32 dpp_oam_pon_pkt_get(u32 dev_id, u32 port, u8 *buf, u32 len) {
  DPP_CHK_NULL(dev_id, buf);
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  std::array<u32, kEntryWords> words{};
  if (u32 rc = oam_entry_read(__func__, dev_id, port, DPP_OAM_TBL_PON_PKT, words.data())) return rc;
  // At most 64 bytes are copied, however large len is.
  std::memcpy(buf, words.data(), std::min(len, kPktBytes));
  return 0;
}

extern "C" u32 dpp_oam_pon_pkt_clr(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, kMaxPktIndex);
  const std::array<u32, kEntryWords> zero{};
  return oam_entry_write(__func__, dev_id, index, DPP_OAM_TBL_PON_PKT, zero.data());
}

extern "C" u32 dpp_oam_pon_pkt_prt(u32 dev_id, u32 index, u32 len) {
  DPP_CHK_RANGE(dev_id, index, 0, kMaxPktIndex);
  std::array<u8, kPktBytes> pkt{};
  // len only limits what dpp_oam_pon_pkt_get copies. The print always covers all 64 bytes, and
  // bytes past len stay zero from the buffer's initializer.
  DPP_CALL(dev_id, "dpp_oam_pon_pkt_get", dpp_oam_pon_pkt_get(dev_id, index, pkt.data(), len));
  dpp_oam_fpga_pkt_print(pkt.data(), kPktBytes);
  return 0;
}

extern "C" u32 dpp_oam_pon_bitmap_status_set(u32 dev_id, u32 port, const u32 status[4]) {
  DPP_CHK_NULL(dev_id, status);
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  std::array<u32, kEntryWords> buf{};
  // The four status words fill the start of a 16-word entry; the other twelve words are written as
  // zero.
  std::copy_n(status, kStatusWords, buf.begin());
  return oam_entry_write(__func__, dev_id, port, DPP_OAM_TBL_PON_BITMAP, buf.data());
}

extern "C" u32 dpp_oam_pon_bitmap_status_get(u32 dev_id, u32 port, u32 status[4]) {
  DPP_CHK_NULL(dev_id, status);
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  std::array<u32, kEntryWords> buf{};
  if (u32 rc = oam_entry_read(__func__, dev_id, port, DPP_OAM_TBL_PON_BITMAP, buf.data())) return rc;
  // Only the first four words of the entry are returned.
  std::copy_n(buf.begin(), kStatusWords, status);
  return 0;
}

extern "C" u32 dpp_oam_pon_bitmap_status_clr(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  const std::array<u32, kEntryWords> zero{};
  return oam_entry_write(__func__, dev_id, port, DPP_OAM_TBL_PON_BITMAP, zero.data());
}
