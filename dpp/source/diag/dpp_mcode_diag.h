// Microcode diagnostics (np_mcode): a packet capture aimed at the inner
// headers the microcode parses (PKTRX and PBU capture filters, the
// header-mode capture cycle, slice prints) and the microcode's drop and upcall
// statistics, as commands of the NP SDK debug shell. Every command takes the
// device id first and returns 0 or a status code.
#ifndef DPP_MCODE_DIAG_H
#define DPP_MCODE_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// One reason row: PPU statistics counter index and its text (UTF-8).
typedef struct mcode_reason_row {
  u32 index;
  char text[256];
} MCODE_REASON_ROW_T;

extern const MCODE_REASON_ROW_T dropInfo[71];
extern const MCODE_REASON_ROW_T mcode_drop_info_v1[94];
extern const MCODE_REASON_ROW_T mcode_drop_info_v2[112];
extern const MCODE_REASON_ROW_T mcode_pkt_info[27];

// ---- capture filters and the header-mode capture cycle ----
u32 mcode_pktrx_pkt_capture_filter_set_bit(u32 dev_id, u32 bit, u32 filter_mode);
u32 mcode_pbu_pkt_capture_filter_set_bit(u32 dev_id, u32 bit, u32 filter_mode, u32 unused);
u32 mcode_pktrx_pkt_capture_filter_sport_set(u32 dev_id, u32 port);
u32 mcode_pbu_pkt_capture_filter_dport_set(u32 dev_id, u32 port);
u32 mcode_cap_pktrx_filter_sport_set(u32 dev_id, u32 port);
u32 mcode_cap_pbu_filter_dport_set(u32 dev_id, u32 port);
u32 mcode_cap_pktrx_filter_dmac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode);
u32 mcode_cap_pktrx_filter_smac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode);
u32 mcode_cap_pbu_filter_dmac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode);
u32 mcode_cap_pbu_filter_smac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode);
u32 mcode_cap_pktrx_filter_mac_offset_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 offset);
u32 mcode_cap_pbu_filter_mac_offset_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 offset);
u32 mcode_cap_pbu_filter_mf_offset_set(u32 dev_id, u32 value, u32 offset);
u32 mcode_cap_start(u32 dev_id, u32 pkt_num);
u32 mcode_cap_smac_start(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 pkt_num, u32 seconds);
u32 mcode_cap_dmac_start(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 pkt_num, u32 seconds);

// ---- slice prints ----
u32 mcode_pktrx_pkt_capture_print_one(u32 dev_id, u32 slice);
u32 mcode_pktrx_pkt_capture_print(u32 dev_id, u32 first, u32 last);
u32 mcode_pktrx_pkt_capture_print_all(u32 dev_id);
u32 dpp_mcode_pbu_pkt_capture_print_one(u32 dev_id, u32 slice);
u32 dpp_mcode_pbu_pkt_capture_print(u32 dev_id, u32 first, u32 last);
u32 dpp_mcode_pbu_pkt_capture_print_all(u32 dev_id);
u32 mcode_cap_pktrx_print(u32 dev_id);
u32 mcode_cap_pbu_print(u32 dev_id, u32 decode);
u32 mcode_cap_odma_print(u32 dev_id);

// ---- drop and packet statistics ----
u32 mcode_stat_ppu_cnt_prt(u32 dev_id, u32 index, u32 cnt_mode, u32 rd_flag);
u32 mcode_dropstat(u32 dev_id, u32 rd_flag);
u32 mcode_drop_stat(u32 dev_id, u32 rd_flag, u32 drop_ver);
u32 mcode_pkt_stat(u32 dev_id, u32 rd_flag);
u32 mcode_diag_drop_stat_wr_tbl_cfg(u32 dev_id, u32 port, u32 pkt_field, u32 cfg_byte, u32 match_type, u32 cfg_flag);
u32 mcode_diag_switch(u32 dev_id, u32 on);

#ifdef __cplusplus
}
#endif

#endif
