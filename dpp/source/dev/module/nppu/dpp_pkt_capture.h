// Packet capture operations the PBU and the ODMA share, declared once per block.
#ifndef DPP_PKT_CAPTURE_H
#define DPP_PKT_CAPTURE_H

#include "npsdk_types.h"

// The capture control word (capture memory index 1).
typedef u32 dpp_pkt_capture_ctrl;

// Token pasting turns one block name into seventeen u32-returning prototypes; for example
// DPP_CAPTURE_DECLARE(pbu) yields dpp_pbu_pkt_capture_start(u32 dev_id, u32 n) through
// dpp_pbu_pkt_capture_filter_dport_set(u32 dev_id, u32 port). The expansion already ends in a
// semicolon, so an invocation at file scope needs none after it. blk must be a single identifier
// token. The count comes back through num rather than the return value, and ranges are passed as
// first/last or start/end pairs.
#define DPP_CAPTURE_DECLARE(blk)                                                                 \
  u32 dpp_##blk##_pkt_capture_start(u32 dev_id, u32 n);                                          \
  u32 dpp_##blk##_pkt_capture_stop(u32 dev_id);                                                  \
  u32 dpp_##blk##_pkt_capture_mode_set(u32 dev_id, u32 mode);                                    \
  u32 dpp_##blk##_pkt_capture_cnt(u32 dev_id, u32 *num);                                         \
  u32 dpp_##blk##_pkt_capture_cnt_print(u32 dev_id);                                             \
  u32 dpp_##blk##_pkt_capture_dbg_print(u32 dev_id);                                             \
  u32 dpp_##blk##_pkt_capture_print_one(u32 dev_id, u32 slice);                                  \
  u32 dpp_##blk##_pkt_capture_print(u32 dev_id, u32 first, u32 last);                            \
  u32 dpp_##blk##_pkt_capture_print_all(u32 dev_id);                                             \
  u32 dpp_##blk##_pkt_capture_filter_set_bit(u32 dev_id, u32 n, u32 mode);                       \
  u32 dpp_##blk##_pkt_capture_filter_set(u32 dev_id, u32 start, u32 end, u32 mode);              \
  u32 dpp_##blk##_pkt_capture_filter_clr_bit(u32 dev_id, u32 n);                                 \
  u32 dpp_##blk##_pkt_capture_filter_clr(u32 dev_id, u32 start, u32 end);                        \
  u32 dpp_##blk##_pkt_capture_filter_clr_all(u32 dev_id);                                        \
  u32 dpp_##blk##_pkt_capture_filter_mask_set(u32 dev_id, u32 start, u32 end, u32 mask, u32 value); \
  u32 dpp_##blk##_pkt_capture_filter_pkt_mask_set(u32 dev_id, u32 start, u32 end, u32 mask, u32 value); \
  u32 dpp_##blk##_pkt_capture_filter_dport_set(u32 dev_id, u32 port);

#endif
