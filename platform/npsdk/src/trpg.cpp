// TRPG driver stand-in: every call is one register of regs/trpg.inc, reached
// through the register layer, so faults, scripts and the journal apply.
#include "dpp_reg.h"
#include "dpp_trpg.h"

namespace {

// Read as a 64-bit value by dpp_trpg_tx_glb_tod_get, with the flow id as its first index.
constexpr u32 kTodReg = 8825;
// Per-port counter registers: each packet counter pairs with the byte counter after it, and the
// two *_cnt_clr functions clear each pair together.
constexpr u32 kRxPktNum = 8805, kRxByteNum = 8806, kTxPktNum = 8807, kTxByteNum = 8808;

// Reads instance (m, n) into a two-word buffer and keeps only the low word. *v is left untouched
// when the read fails, and a null v is refused before any register access.
u32 rd32(u32 dev, u32 reg, u32 m, u32 n, u32 *v) {
  if (v == nullptr) return PLIX_ERR_POINT_NULL;
  u32 f[2] = {0, 0};
  const u32 rc = dpp_reg_read(dev, reg, m, n, f);
  if (rc == 0) *v = f[0];
  return rc;
}
// Keeps only the low byte of word 0, so a register holding 0x1A5 yields 0xA5.
u32 rd8(u32 dev, u32 reg, u32 m, u8 *v) {
  if (v == nullptr) return PLIX_ERR_POINT_NULL;
  u32 w = 0;
  const u32 rc = rd32(dev, reg, m, 0, &w);
  if (rc == 0) *v = static_cast<u8>(w);
  return rc;
}
// Word 1 is the high half and word 0 the low half, so f = {0x10, 0x2} gives 0x0000000200000010.
u32 rd64(u32 dev, u32 reg, u32 m, u64 *v) {
  if (v == nullptr) return PLIX_ERR_POINT_NULL;
  u32 f[2] = {0, 0};
  const u32 rc = dpp_reg_read(dev, reg, m, 0, f);
  if (rc == 0) *v = u64{f[1]} << 32 | f[0];
  return rc;
}
// Always writes instance (m, 0), with the second word forced to zero.
u32 wr32(u32 dev, u32 reg, u32 m, u32 v) {
  const u32 f[2] = {v, 0};
  return dpp_reg_write(dev, reg, m, 0, f);
}
// The packet counter is zeroed first. If that write fails, the byte counter is left as it was and
// the error is returned.
u32 clr_pair(u32 dev, u32 port, u32 pkts, u32 bytes) {
  const u32 zero[2] = {0, 0};
  if (u32 rc = dpp_reg_write(dev, pkts, port, 0, zero)) return rc;
  return dpp_reg_write(dev, bytes, port, 0, zero);
}

}  // namespace

extern "C" {

// Each macro is expanded by dpp_trpg_drv.inc into exported functions. Every set variant takes a
// full u32 and writes it as word 0, whatever the width of its get.
#define DPP_TRPG_PORT_U8(name, reg)                                                                    \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u8 *value) { return rd8(dev_id, reg, port_no, value); } \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 port_no, u32 value) { return wr32(dev_id, reg, port_no, value); }
#define DPP_TRPG_PORT_U32(name, reg)                                                                         \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u32 *value) { return rd32(dev_id, reg, port_no, 0, value); } \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 port_no, u32 value) { return wr32(dev_id, reg, port_no, value); }
// Generates a get only: no setter exists for 64-bit port registers.
#define DPP_TRPG_PORT_U64(name, reg) \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u64 *value) { return rd64(dev_id, reg, port_no, value); }
// Global registers are always instance 0.
#define DPP_TRPG_GLB_U8(name, reg)                                                         \
  u32 dpp_trpg_##name##_get(u32 dev_id, u8 *value) { return rd8(dev_id, reg, 0, value); } \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 value) { return wr32(dev_id, reg, 0, value); }
#define DPP_TRPG_GLB_U32(name, reg)                                                             \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 *value) { return rd32(dev_id, reg, 0, 0, value); } \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 value) { return wr32(dev_id, reg, 0, value); }
// ram_num selects the register instance and word_num the word within it.
#define DPP_TRPG_RAM(name, reg)                                                   \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 ram_num, u32 word_num, u32 *word) { \
    return rd32(dev_id, reg, ram_num, word_num, word);                          \
  }
#define DPP_TRPG_ETM_RAM(name, reg) \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 word_num, u32 *word) { return rd32(dev_id, reg, 0, word_num, word); }
#include "dpp_trpg_drv.inc"

u32 dpp_trpg_rx_port_pkt_cnt_clr(u32 dev_id, u32 port_no) { return clr_pair(dev_id, port_no, kRxPktNum, kRxByteNum); }
u32 dpp_trpg_tx_port_pkt_cnt_clr(u32 dev_id, u32 port_no) { return clr_pair(dev_id, port_no, kTxPktNum, kTxByteNum); }
// flow_id is passed as the register's first index.
u32 dpp_trpg_tx_glb_tod_get(u32 dev_id, u32 flow_id, u64 *tod) { return rd64(dev_id, kTodReg, flow_id, tod); }

// Ports 0..9 map to RAM numbers of the same value, and ports 16, 24, 25 and 26 map to 10..13 in
// that order (e.g. 25 gives 11). Any other port returns PLIX_ERR_ABOVE_MAX. dev_id is ignored.
u32 dpp_trpg_port_num2ram_num(u32, u32 port_no, u32 *ram_num) {
  if (ram_num == nullptr) return PLIX_ERR_POINT_NULL;
  static constexpr u32 kInternal[] = {16, 24, 25, 26};
  if (port_no <= 9) {
    *ram_num = port_no;
    return 0;
  }
  for (u32 i = 0; i < 4; ++i)
    if (kInternal[i] == port_no) {
      *ram_num = 10 + i;
      return 0;
    }
  return PLIX_ERR_ABOVE_MAX;
}

}  // extern "C"
