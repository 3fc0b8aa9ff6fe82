// TRPG driver: the per-port settings, counters, status RAMs and the global
// time-of-day table of the block between the ports and the packet processor.
// Every call returns 0 or the register layer's code.
#ifndef NPSDK_DPP_TRPG_H
#define NPSDK_DPP_TRPG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Per-port switches (u8) and levels (u32): a getter and a setter each.
#define DPP_TRPG_PORT_U8(name, reg)                                    \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u8 *value); \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 port_no, u32 value);
#define DPP_TRPG_PORT_U32(name, reg)                                    \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u32 *value); \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 port_no, u32 value);
#define DPP_TRPG_PORT_U64(name, reg) u32 dpp_trpg_##name##_get(u32 dev_id, u32 port_no, u64 *value);
#define DPP_TRPG_GLB_U8(name, reg)                        \
  u32 dpp_trpg_##name##_get(u32 dev_id, u8 *value); \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 value);
#define DPP_TRPG_GLB_U32(name, reg)                        \
  u32 dpp_trpg_##name##_get(u32 dev_id, u32 *value); \
  u32 dpp_trpg_##name##_set(u32 dev_id, u32 value);
#define DPP_TRPG_RAM(name, reg) u32 dpp_trpg_##name##_get(u32 dev_id, u32 ram_num, u32 word_num, u32 *word);
#define DPP_TRPG_ETM_RAM(name, reg) u32 dpp_trpg_##name##_get(u32 dev_id, u32 word_num, u32 *word);
#include "dpp_trpg_drv.inc"
#undef DPP_TRPG_PORT_U8
#undef DPP_TRPG_PORT_U32
#undef DPP_TRPG_PORT_U64
#undef DPP_TRPG_GLB_U8
#undef DPP_TRPG_GLB_U32
#undef DPP_TRPG_RAM
#undef DPP_TRPG_ETM_RAM

u32 dpp_trpg_rx_port_pkt_cnt_clr(u32 dev_id, u32 port_no);
u32 dpp_trpg_tx_port_pkt_cnt_clr(u32 dev_id, u32 port_no);
// One 64-bit entry of the Tx time-of-day table (flow ids 0..2047).
u32 dpp_trpg_tx_glb_tod_get(u32 dev_id, u32 flow_id, u64 *tod);
// The RAM number of a port's data and info RAMs; other ports are refused.
u32 dpp_trpg_port_num2ram_num(u32 dev_id, u32 port_no, u32 *ram_num);

#ifdef __cplusplus
}
#endif

#endif
