// OAM block of the NP: register settings and indirect tables.
// Every function takes the device id first and returns a status (0 success).
#ifndef DPP_OAM_H
#define DPP_OAM_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- single-register settings ----
u32 dpp_oam_global_chk_en_set(u32 dev_id, u32 value);
// Each getter mirrors the setter above it: the return value carries only the status, and the
// register value comes back through the pointer.
u32 dpp_oam_global_chk_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_global_ma_chk_en_set(u32 dev_id, u32 value);
u32 dpp_oam_global_ma_chk_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_global_tx_en_set(u32 dev_id, u32 value);
u32 dpp_oam_global_tx_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_global_tst_rx_en_set(u32 dev_id, u32 value);
u32 dpp_oam_global_tst_rx_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_global_2544_en_set(u32 dev_id, u32 value);
u32 dpp_oam_global_2544_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_global_bfd_debug_en_set(u32 dev_id, u32 value);
u32 dpp_oam_global_bfd_debug_en_get(u32 dev_id, u32 *value);
// DPP_OAM_GRADING_TYPE_T, used by dpp_oam_grading_type_set, has one field named after each of
// these four grading settings, so all four can be set in a single call.
u32 dpp_oam_tx_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_tx_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_chk_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_chk_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_ma_chk_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_ma_chk_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_pkt_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_pkt_session_grading_get(u32 dev_id, u32 *value);
// dpp_oam_total_num_set takes tx_num, chk_num and ma_chk_num together, matching these three
// per-count setters.
u32 dpp_oam_total_chk_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_chk_num_get(u32 dev_id, u32 *value);
u32 dpp_oam_total_ma_chk_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_ma_chk_num_get(u32 dev_id, u32 *value);
u32 dpp_oam_total_tx_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_tx_num_get(u32 dev_id, u32 *value);
// First-check times above 520000 are written as 520000.
u32 dpp_oam_bfd_first_chk_time_set(u32 dev_id, u32 value);
// Because values are capped when stored, reading back after setting 600000 yields 520000, not the
// value that was passed.
u32 dpp_oam_bfd_first_chk_time_get(u32 dev_id, u32 *value);
u32 dpp_oam_tpbfd_first_chk_time_set(u32 dev_id, u32 value);
u32 dpp_oam_tpbfd_first_chk_time_get(u32 dev_id, u32 *value);
u32 dpp_oam_ethccm_first_chk_time_set(u32 dev_id, u32 value);
u32 dpp_oam_ethccm_first_chk_time_get(u32 dev_id, u32 *value);
u32 dpp_oam_tpccm_first_chk_time_set(u32 dev_id, u32 value);
u32 dpp_oam_tpccm_first_chk_time_get(u32 dev_id, u32 *value);
u32 dpp_oam_frequency_set(u32 dev_id, u32 value);
u32 dpp_oam_stat_tx_en_set(u32 dev_id, u32 value);
u32 dpp_oam_stat_tx_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_stat_tx_en_prt(u32 dev_id);
u32 dpp_oam_stat_rec_en_set(u32 dev_id, u32 value);
u32 dpp_oam_stat_rec_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_stat_rec_en_prt(u32 dev_id);
u32 dpp_oam_stat_fc_mask_set(u32 dev_id, u32 value);
u32 dpp_oam_stat_fc_mask_get(u32 dev_id, u32 *value);
u32 dpp_oam_stat_fc_mask_prt(u32 dev_id);
u32 dpp_oam_fst_swch_type_set(u32 dev_id, u32 value);
u32 dpp_oam_fst_swch_type_get(u32 dev_id, u32 *value);
u32 dpp_oam_fst_swch_type_prt(u32 dev_id);
// The PON threshold enables keep one byte.
u32 dpp_oam_pon_ti_sd_en_set(u32 dev_id, u32 value);
// The getter's result therefore fits in 0..255.
u32 dpp_oam_pon_ti_sd_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_pon_ti_los_en_set(u32 dev_id, u32 value);
u32 dpp_oam_pon_ti_los_en_get(u32 dev_id, u32 *value);

// ---- status words ----
u32 dpp_oam_int_ram_init_get(u32 dev_id, u32 *value);
// This section declares only getters, so these words are read and never written through this
// interface.
u32 dpp_oam_2544_txinfo_ram_init_get(u32 dev_id, u32 *value);
u32 dpp_oam_pon_regist_status_get(u32 dev_id, u32 *value);
u32 dpp_oam_int0_region_status_get(u32 dev_id, u32 *value);
u32 dpp_oam_int1_region_status_get(u32 dev_id, u32 *value);
// The region-status getters above take no region, while these two select one of the four regions.
u32 dpp_oam_int0_regist_status_get(u32 dev_id, u32 region, u32 *value);  // region 0..3
u32 dpp_oam_int1_regist_status_get(u32 dev_id, u32 region, u32 *value);  // region 0..3

// ---- test-flow counters, flow 0..9 ----
u32 dpp_oam_tst_tx_stat_get(u32 dev_id, u32 index, u32 *value);
// Each counter pairs a getter with a clear that takes the same flow index, so one flow can be
// reset without touching the other nine.
u32 dpp_oam_tst_tx_stat_clr(u32 dev_id, u32 index);
u32 dpp_oam_tst_rx_stat_get(u32 dev_id, u32 index, u32 *value);
u32 dpp_oam_tst_rx_stat_clr(u32 dev_id, u32 index);
u32 dpp_oam_tst_lost_stat_get(u32 dev_id, u32 index, u32 *value);
u32 dpp_oam_tst_lost_stat_clr(u32 dev_id, u32 index);

// ---- triggers: clear a RAM or counter set ----
u32 dpp_oam_groupnum_ram_clr(u32 dev_id);
u32 dpp_oam_index_ram0_clr(u32 dev_id);
u32 dpp_oam_index_ram1_clr(u32 dev_id);
u32 dpp_oam_int0_ram_clr(u32 dev_id);
u32 dpp_oam_int1_ram_clr(u32 dev_id);
u32 dpp_oam_int_clr(u32 dev_id);
u32 dpp_oam_pon_ram_clr(u32 dev_id);
u32 dpp_oam_2544_txinfo_ram_clr(u32 dev_id);
u32 dpp_oam_2544_all_stat_clr(u32 dev_id);
u32 dpp_oam_cnt_clr(u32 dev_id);

// ---- indirect tables ----
// Table types and the 32-bit words one entry moves.
typedef enum dpp_oam_ind_tbl_type {
  // The values are explicit and run consecutively from 0 to 11, and are passed as the u32 tbl_type
  // of dpp_oam_read and dpp_oam_write. The word count in each comment is the minimum size of the
  // data buffer; for example, DPP_OAM_TBL_PON_BITMAP needs u32[16], which is 64 bytes.
  DPP_OAM_TBL_INT0 = 0,          // 1 word, four sessions a row (mask bit per session)
  DPP_OAM_TBL_INT1 = 1,          // 2 words, four sessions a row
  DPP_OAM_TBL_TST_PKT = 2,       // 4 words
  DPP_OAM_TBL_GROUP_NUM = 3,     // 1 word
  DPP_OAM_TBL_TX = 4,            // 2 words
  DPP_OAM_TBL_CHK = 5,           // 2 words
  DPP_OAM_TBL_MA_CHK = 6,        // 5 words
  DPP_OAM_TBL_PON_BITMAP = 7,    // 16 words
  DPP_OAM_TBL_PON_PKT = 8,       // 16 words
  DPP_OAM_TBL_2544_TX_CFG = 9,   // 2 words
  DPP_OAM_TBL_2544_PKT = 10,     // 16 words
  DPP_OAM_TBL_2544_TX_CNT = 11,  // 2 words
} DPP_OAM_IND_TBL_TYPE_E;

// Words one entry of a table type moves; 0 for a type beyond the tables.
u32 dpp_oam_ind_tbl_words(u32 tbl_type);
// data must have room for dpp_oam_ind_tbl_words(tbl_type) words. For the INT0 and INT1 tables,
// which hold four sessions per row, the mask bits pick the sessions within the row at index.
u32 dpp_oam_read(u32 dev_id, u32 index, u32 mask, u32 tbl_type, u32 *data);
// Takes data as const, so the caller's buffer is left unchanged. The same word count and mask
// rules as the read apply.
u32 dpp_oam_write(u32 dev_id, u32 index, u32 mask, u32 tbl_type, const u32 *data);
// 0 done, 1 not done within count reads of the status register.
u32 dpp_oam_ind_reg_status_check(u32 dev_id, u32 count);

// ---- interrupts ----
typedef struct dpp_oam_int_mask {
  // The mask, status and clear-type structures list the same six kinds in three different orders,
  // so fill them by field name and not by position.
  u32 tpma_interrupt_mask;
  u32 ethma_interrupt_mask;
  u32 bfd_interrupt_mask;
  u32 ethoam_interrupt_mask;
  u32 tpbfd_interrupt_mask;
  u32 tpoam_interrupt_mask;
} DPP_OAM_INT_MASK_T;

typedef struct dpp_oam_int_status {
  // The status fields are u8, while the mask and clear-type fields are u32.
  u8 tpma_int;
  u8 ethma_int;
  u8 bfd_int;
  u8 tpbfd_int;
  u8 ethoam_int;
  u8 tpoam_int;
} DPP_OAM_INT_STATUS_T;

typedef struct dpp_oam_int0_clr_type {
  // The BFD kinds come first in this structure, unlike in the mask and status structures.
  u32 bfd_int_clr;
  u32 tpbfd_int_clr;
  u32 ethoam_int_clr;
  u32 tpoam_int_clr;
  u32 tpma_int_clr;
  u32 ethma_int_clr;
} DPP_OAM_INT0_CLR_TYPE_T;

// The setter takes a const pointer and leaves the caller's structure unchanged; the getter fills
// all six fields.
u32 dpp_oam_int_mask_set(u32 dev_id, const DPP_OAM_INT_MASK_T *mask);
u32 dpp_oam_int_mask_get(u32 dev_id, DPP_OAM_INT_MASK_T *mask);
u32 dpp_oam_int_mask_flag_set(u32 dev_id, u32 flag);
u32 dpp_oam_int_open(u32 dev_id);
u32 dpp_oam_int_close(u32 dev_id);
u32 dpp_oam_int_get(u32 dev_id, DPP_OAM_INT_STATUS_T *status);
u32 dpp_oam_int0_handle(u32 dev_id);
u32 dpp_oam_int1_handle(u32 dev_id);
u32 dpp_oam_int_handle(u32 dev_id);
u32 dpp_oam_int0_clr_type_set(u32 dev_id, const DPP_OAM_INT0_CLR_TYPE_T *type);
u32 dpp_oam_int0_clr_type_get(u32 dev_id, DPP_OAM_INT0_CLR_TYPE_T *type);
u32 dpp_oam_int0_clr(u32 dev_id);
// In a parameter, u32 type[2] decays to a pointer, so the 2 is not checked and the caller must
// pass at least two words. INT0 uses a named structure for the same job.
u32 dpp_oam_int1_clr_type_set(u32 dev_id, const u32 type[2]);
u32 dpp_oam_int1_clr_type_get(u32 dev_id, u32 type[2]);
u32 dpp_oam_int1_clr(u32 dev_id);
u32 dpp_oam_int0_persen_status_get(u32 dev_id, u32 index, u32 *status);
u32 dpp_oam_int1_persen_status_get(u32 dev_id, u32 index, u32 *status);
// oam_id and mask address sessions, and INT0 moves one word per entry, so one u32 of status comes
// back.
u32 dpp_oam_int0_bitmap_status_get(u32 dev_id, u32 oam_id, u32 mask, u32 *status);
u32 dpp_oam_int0_bitmap_status_clr(u32 dev_id, u32 oam_id, u32 mask);
// status[2] matches the two words of an INT1 entry. The array decays to a pointer, so two words
// must be available.
u32 dpp_oam_int1_bitmap_status_get(u32 dev_id, u32 oam_id, u32 mask, u32 status[2]);
u32 dpp_oam_int1_bitmap_status_clr(u32 dev_id, u32 oam_id, u32 mask);

// ---- sessions: bases, global ids, tx and check entries, templates ----
typedef enum dpp_oam_pkt_type {
  // ETH kinds take 0 to 3 and TP kinds 4 to 7, with BFD, TP BFD, the two APS kinds and PON
  // protection following through 0xc. These values are what the pkt_type parameters and fields
  // below carry.
  DPP_ETH_CCM_PKT_TYPE = 0,
  DPP_ETH_TST_PKT_TYPE = 1,
  DPP_ETH_AIS_PKT_TYPE = 2,
  DPP_ETH_CSF_PKT_TYPE = 3,
  DPP_TP_CCM_PKT_TYPE = 4,
  DPP_TP_TST_PKT_TYPE = 5,
  DPP_TP_AIS_PKT_TYPE = 6,
  DPP_TP_CSF_PKT_TYPE = 7,
  DPP_BFD_PKT_TYPE = 8,
  DPP_TP_BFD_PKT_TYPE = 9,
  DPP_ETH_APS_PKT_TYPE = 0xa,
  DPP_TP_APS_PKT_TYPE = 0xb,
  DPP_PON_PROTECT_PKT_TYPE = 0xc,
} DPP_OAM_PKT_TYPE_E;

// dpp_oam_txcfg_set takes no pkt_type argument, so the packet type comes from this structure's
// pkt_type field, while the get and clear calls take it explicitly. How type_word is read depends
// on pkt_type, as the field comment shows.
typedef struct dpp_oam_txcfg {
  u32 tx_en;
  u32 pkt_type;
  u32 bfd_seq_en;
  u32 hd_ena_flag;  // read only
  u32 pkt_len;      // 0..16000
  u32 period;
  u32 last_tx_time;  // read only
  u32 type_word[3];  // CCM: lm_en, driving, rdi_value; BFD: driving, diag_value, unused
} DPP_OAM_TXCFG_T;

// As with tx, dpp_oam_chkcfg_set takes the packet type from pkt_type here, while get and clr
// receive it as an argument.
typedef struct dpp_oam_chkcfg {
  u32 pkt_type;
  u32 chk_en;
  u32 del_flag;
  u32 ccm_lm_en;
  u32 fist_chk_flag;  // read only
  u32 fst_swch_en;
  u32 group_id;
  u32 time_out;
  u32 last_chk_time;  // read only
} DPP_OAM_CHKCFG_T;

// Check and tx bases are keyed by pkt_type, but the MA check base is keyed by oam_type.
u32 dpp_oam_chk_base_haddr_set(u32 dev_id, u32 pkt_type, u32 haddr);
u32 dpp_oam_chk_base_haddr_get(u32 dev_id, u32 pkt_type, u32 *haddr);
u32 dpp_oam_tx_base_haddr_set(u32 dev_id, u32 pkt_type, u32 haddr);
u32 dpp_oam_tx_base_haddr_get(u32 dev_id, u32 pkt_type, u32 *haddr);
u32 dpp_oam_ma_chk_base_haddr_set(u32 dev_id, u32 oam_type, u32 haddr);
u32 dpp_oam_ma_chk_base_haddr_get(u32 dev_id, u32 oam_type, u32 *haddr);
// These return the global id itself, or a range code in its place.
u32 dpp_oam_tx_gsession_id_get(u32 dev_id, u32 pkt_type, u32 session_id);
u32 dpp_oam_chk_gsession_id_get(u32 dev_id, u32 pkt_type, u32 session_id);
u32 dpp_oam_ma_chk_gsession_id_get(u32 dev_id, u32 oam_type, u32 session_id);
u32 dpp_oam_txcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_TXCFG_T *cfg);
u32 dpp_oam_txcfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_TXCFG_T *cfg);
u32 dpp_oam_txcfg_clr(u32 dev_id, u32 pkt_type, u32 session_id);
u32 dpp_oam_chkcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_CHKCFG_T *cfg);
u32 dpp_oam_chkcfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_CHKCFG_T *cfg);
// The check clear takes a del_mode, while the tx clear does not.
u32 dpp_oam_chkcfg_clr(u32 dev_id, u32 pkt_type, u32 session_id, u32 del_mode);
u32 dpp_oam_groupnum_get(u32 dev_id, u32 index, u32 *groupnum);
u32 dpp_oam_groupnum_prt(u32 dev_id, u32 index);
// Chip templates hold 128 bytes; the simulated device takes up to 256.
u32 dpp_oam_pkt_set(u32 dev_id, u32 pkt_type, u32 session_id, const u8 *pkt, u32 len);

// ---- statistics, loss measurement, BFD debug ----
typedef struct dpp_oam_lm_stat {
  // Four u32 counters are returned together by dpp_oam_lm_stat_get and reset by
  // dpp_oam_lm_stat_clr.
  u32 lm_rxfci;
  u32 lm_txfcf;
  u32 lm_rxfcb;
  u32 lm_txfcb;
} DPP_OAM_LM_STAT_T;

typedef struct dpp_oam_bfd_debug_interval {
  u32 max_recv_interval;
  u32 min_recv_interval;
} DPP_OAM_BFD_DEBUG_INTERVAL_T;

typedef struct dpp_oam_bfd_debug_seq {
  u32 seqid_lost_cnt;
  u32 last_recv_seqid;
  u32 new_send_seqid;
} DPP_OAM_BFD_DEBUG_SEQ_T;

u32 dpp_oam_stat_addr_set(u32 dev_id, u32 base_addr, u32 mode);
u32 dpp_oam_stat_addr_get(u32 dev_id, u32 *base_addr, u32 *mode);
// num is set here but not returned by the getter, which yields only base_addr.
u32 dpp_oam_lm_addr_set(u32 dev_id, u32 base_addr, u32 num);
u32 dpp_oam_lm_addr_get(u32 dev_id, u32 *base_addr);
u32 dpp_oam_odma_lm_eram_addr_set(u32 dev_id, u32 addr0, u32 addr1, u32 addr2);
u32 dpp_oam_odma_lm_eram_addr_get(u32 dev_id, u32 *addr0, u32 *addr1, u32 *addr2);
u32 dpp_oam_stat_flow_en_set(u32 dev_id, u32 en0, u32 en1);
u32 dpp_oam_stat_flow_en_get(u32 dev_id, u32 *en0, u32 *en1);
// data[2] decays to a pointer, so two u32 words must be available. rd_clr is passed alongside the
// index on every read.
u32 dpp_oam_stat_get(u32 dev_id, u32 index, u32 rd_clr, u32 data[2]);
// Session counts are u64, unlike the u32 test-flow counters.
u32 dpp_oam_rx_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, u64 *cnt);
u32 dpp_oam_rx_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id);
u32 dpp_oam_tx_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, u64 *cnt);
u32 dpp_oam_tx_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id);
u32 dpp_oam_lm_stat_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_LM_STAT_T *lm);
u32 dpp_oam_lm_stat_clr(u32 dev_id, u32 pkt_type, u32 session_id);
// The session number comes before the packet type here.
u32 dpp_oam_bfd_debug_info_get(u32 dev_id, u32 session_id, u32 pkt_type, DPP_OAM_BFD_DEBUG_INTERVAL_T *iv,
                               DPP_OAM_BFD_DEBUG_SEQ_T *seq);
// The clear keeps the same order of session before type as the getter above.
u32 dpp_oam_bfd_debug_info_clr(u32 dev_id, u32 session_id, u32 pkt_type);

// ---- test flows and generated flows, slot 0..9 ----
typedef struct dpp_oam_tst_txcfg {
  // pkt_len here allows at most 256, a far smaller limit than the session tx configuration's
  // 16000.
  u32 fast_tx_en;
  u32 tx_en;
  u32 pkt_len;  // 0..256
  u32 period;
} DPP_OAM_TST_TXCFG_T;

typedef struct dpp_oam_tst_chkcfg {
  // session_id ties a test-flow slot to a session number.
  u32 chk_en;
  u32 session_id;
} DPP_OAM_TST_CHKCFG_T;

// The names keep the spelling backgroud. pktlen_len allows up to 2048 here, against 256 for timing
// aging.
typedef struct dpp_oam_backgroud_flow_txcfg {
  u32 fast_mode_en;
  u32 backgroud_flow_en;
  u32 tx_interval;
  u32 pktlen_len;  // 0..2048
} DPP_OAM_BACKGROUD_FLOW_TXCFG_T;

typedef struct dpp_oam_timing_aging_txcfg {
  u32 timing_aging_en;
  u32 tx_freq;
  u32 tx_interval;
  u32 seqid_offset;
  u32 pktlen_len;  // 0..256
} DPP_OAM_TIMING_AGING_TXCFG_T;

u32 dpp_oam_tst_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_TST_TXCFG_T *cfg);
u32 dpp_oam_tst_txcfg_get(u32 dev_id, u32 index, DPP_OAM_TST_TXCFG_T *cfg);
u32 dpp_oam_tst_txcfg_clr(u32 dev_id, u32 index);
u32 dpp_oam_tst_chkcfg_set(u32 dev_id, u32 index, const DPP_OAM_TST_CHKCFG_T *cfg);
u32 dpp_oam_tst_chkcfg_get(u32 dev_id, u32 index, DPP_OAM_TST_CHKCFG_T *cfg);
u32 dpp_oam_tst_chkcfg_clr(u32 dev_id, u32 index);
// A slot's template holds 128 bytes.
u32 dpp_oam_tst_pkt_set(u32 dev_id, u32 index, const u8 *pkt, u32 len);
// len gives the capacity of buf in bytes.
u32 dpp_oam_tst_pkt_get(u32 dev_id, u32 index, u8 *buf, u32 len);
// These setters take their parameters as separate arguments instead of a structure, with tx_count
// in each.
u32 dpp_oam_tm_self_test_txcfg_set(u32 dev_id, u32 index, u32 tm_self_en, u32 tx_count);
u32 dpp_oam_ddr_self_test_txcfg_set(u32 dev_id, u32 index, u32 ddr_self_en, u32 seqid_offset, u32 tx_count);
u32 dpp_oam_fast_aging_txcfg_set(u32 dev_id, u32 index, u32 fast_aging_en, u32 seqid_offset, u32 tx_count,
                                 u32 tx_freq);
u32 dpp_oam_backgroud_flow_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_BACKGROUD_FLOW_TXCFG_T *cfg);
u32 dpp_oam_backgroud_flow_txcfg_get(u32 dev_id, u32 index, DPP_OAM_BACKGROUD_FLOW_TXCFG_T *cfg);
// tx_count is passed outside the structure.
u32 dpp_oam_timing_aging_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_TIMING_AGING_TXCFG_T *cfg, u32 tx_count);
// Each of these takes len before pkt, the reverse of the other template setters.
u32 dpp_oam_tm_self_test_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt);
u32 dpp_oam_ddr_self_test_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt);
u32 dpp_oam_fast_aging_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt);
u32 dpp_oam_backgroud_flow_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt);
u32 dpp_oam_timing_aging_pkt_set(u32 dev_id, u32 index, u32 len, const u8 *pkt);

// ---- PON, port 0..31 ----
#define DPP_OAM_PON_BITS(X) X(laser_on_en) X(laser_off_en) X(pkt_tx_en) X(master_cfg) X(level_model) X(int_en)
// Expands one name from DPP_OAM_PON_BITS into three prototypes: a per-port set, a per-port get and
// a ponall set without a port. For example, laser_on_en gives dpp_oam_pon_laser_on_en_set,
// dpp_oam_pon_laser_on_en_get and dpp_oam_ponall_laser_on_en_set.
#define DPP_OAM_PON_DECLARE(name)                                      \
  u32 dpp_oam_pon_##name##_set(u32 dev_id, u32 port, u32 en);         \
  u32 dpp_oam_pon_##name##_get(u32 dev_id, u32 port, u32 *en);        \
  u32 dpp_oam_ponall_##name##_set(u32 dev_id, u32 en);
// The six names produce eighteen prototypes. Adding a name to DPP_OAM_PON_BITS adds three more.
// The declaring macro is undefined afterwards, but the list macro stays defined.
DPP_OAM_PON_BITS(DPP_OAM_PON_DECLARE)
#undef DPP_OAM_PON_DECLARE
u32 dpp_oam_pon_pkt_set(u32 dev_id, u32 port, const u8 *pkt, u32 len);
u32 dpp_oam_pon_pkt_get(u32 dev_id, u32 port, u8 *buf, u32 len);
// The clear and print calls take an index, while set and get take a port.
u32 dpp_oam_pon_pkt_clr(u32 dev_id, u32 index);
u32 dpp_oam_pon_pkt_prt(u32 dev_id, u32 index, u32 len);
// status[4] decays to a pointer, so four words must be available for both set and get.
u32 dpp_oam_pon_bitmap_status_set(u32 dev_id, u32 port, const u32 status[4]);
u32 dpp_oam_pon_bitmap_status_get(u32 dev_id, u32 port, u32 status[4]);
u32 dpp_oam_pon_bitmap_status_clr(u32 dev_id, u32 port);

// ---- init, global configuration, backup ----
typedef struct dpp_oam_grading_type {
  u32 tx_grading;
  u32 chk_grading;
  u32 ma_chk_grading;
  u32 pkt_grading;
} DPP_OAM_GRADING_TYPE_T;

typedef struct dpp_oam_global_en {
  // Six flags are passed in one call to dpp_oam_global_en_set.
  u32 tx_enable;
  u32 rx_enable;
  u32 ma_rx_enable;
  u32 tst_enable;
  u32 bfd_enable;
  u32 tx_2544_enable;
} DPP_OAM_GLOBAL_EN_T;

u32 dpp_oam_init(u32 dev_id);
u32 dpp_oam_grading_type_set(u32 dev_id, const DPP_OAM_GRADING_TYPE_T *grading);
u32 dpp_oam_global_en_set(u32 dev_id, const DPP_OAM_GLOBAL_EN_T *en);
u32 dpp_oam_total_num_set(u32 dev_id, u32 tx_num, u32 chk_num, u32 ma_chk_num);
// Backup goes through dpp_oam_glb_mgr_get, which returns valid, size and an image pointer. Restore
// passes the same size and image to dpp_oam_glb_mgr_set, which takes the image as const.
u32 dpp_oam_glb_size_get(u32 dev_id, u32 *size);
// The image block is the caller's; it is released through the SDK's free.
u32 dpp_oam_glb_mgr_get(u32 dev_id, u32 *valid, u32 *size, u8 **image);
u32 dpp_oam_glb_mgr_set(u32 dev_id, u32 size, const u8 *image);
// A 48-bit MAC does not fit a u32, so dmac and smac travel as u64.
u32 dpp_oam_fst_swch_head_set(u32 dev_id, u64 dmac, u64 smac, u32 e_type);
u32 dpp_oam_fst_swch_head_get(u32 dev_id, u64 *dmac, u64 *smac, u32 *e_type);
u32 dpp_oam_fst_swch_head_prt(u32 dev_id);

// ---- MA check configuration ----
typedef struct dpp_oam_ma_chkcfg {
  // Each of the six defect kinds (lvl, megid, mepid, frq, ais, csf) has an enable, an interval and
  // a ts field. For ais and csf, the ts fields are named ais_defect_ts and csf_defect_ts.
  u32 ma_fst_swch_en;
  u32 ma_chk_en;
  u32 oam_type;
  u32 err_lvl_en;
  u32 err_megid_en;
  u32 err_mepid_en;
  u32 err_frq_en;
  u32 ais_en;
  u32 csf_en;
  u32 err_lvl_interval;
  u32 err_megid_interval;
  u32 err_mepid_interval;
  u32 err_frq_interval;
  u32 ais_interval;
  u32 csf_interval;
  u32 del_flag;
  u32 err_lvl_ts;
  u32 err_megid_ts;
  u32 err_mepid_ts;
  u32 err_frq_ts;
  u32 ais_defect_ts;
  u32 csf_defect_ts;
} DPP_OAM_MA_CHKCFG_T;

typedef struct dpp_oam_ma_config {
  // This four-field structure is what dpp_oam_ma_config_cfg_set takes, but
  // dpp_oam_ma_config_cfg_get fills the full DPP_OAM_MA_CHKCFG_T.
  u32 pkt_type;
  u32 en;
  u32 interval;
  u32 ma_fst_swch_en;
} DPP_OAM_MA_CONFIG_T;

u32 dpp_oam_ma_chkcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_MA_CHKCFG_T *cfg);
u32 dpp_oam_ma_chkcfg_get(u32 dev_id, u32 oam_type, u32 session_id, DPP_OAM_MA_CHKCFG_T *cfg);
u32 dpp_oam_ma_chkcfg_clr(u32 dev_id, u32 oam_type, u32 session_id);
u32 dpp_oam_ma_config_cfg_set(u32 dev_id, u32 session_id, const DPP_OAM_MA_CONFIG_T *cfg);
u32 dpp_oam_ma_config_cfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_MA_CHKCFG_T *out);
u32 dpp_oam_ma_config_cfg_clr(u32 dev_id, u32 pkt_type, u32 session_id, u32 del_mode);

// ---- RFC 2544 generator, entry 0..255 ----
typedef struct dpp_oam_2544_txcfg {
  u32 tx_en;
  u32 speed;
  u32 pkt_len;  // 0..16000
} DPP_OAM_2544_TXCFG_T;

// Both return the converted value itself, or a range code in its place.
u32 dpp_oam_speed_2_rr_time(u32 dev_id, u32 speed);
u32 dpp_oam_rr_time_2_speed(u32 dev_id, u32 rr_time);
// index selects one of the 256 generator entries.
u32 dpp_oam_2544_txcfg_set(u32 dev_id, u32 index, const DPP_OAM_2544_TXCFG_T *cfg);
u32 dpp_oam_2544_txcfg_get(u32 dev_id, u32 index, DPP_OAM_2544_TXCFG_T *cfg);
u32 dpp_oam_2544_txcfg_prt(u32 dev_id, u32 index);
u32 dpp_oam_2544_txcfg_clr(u32 dev_id, u32 index);
u32 dpp_oam_2544_pkt_set(u32 dev_id, u32 index, const u8 *pkt, u32 len);
u32 dpp_oam_2544_pkt_get(u32 dev_id, u32 index, u8 *buf, u32 len);
u32 dpp_oam_2544_pkt_clr(u32 dev_id, u32 index);
u32 dpp_oam_2544_pkt_prt(u32 dev_id, u32 index, u32 len);
// The generator's tx count comes back as u64.
u32 dpp_oam_2544_tx_stat_get(u32 dev_id, u32 index, u64 *cnt);
u32 dpp_oam_2544_tx_stat_prt(u32 dev_id, u32 index);
u32 dpp_oam_2544_tx_stat_clr(u32 dev_id, u32 index);

// ---- debug counters, packet catches, FIFO status ----
// A failed read gives the register layer's code in place of the value.
u32 dpp_oam_debug_reg_cnt_read(u32 dev_id, u32 reg);
// row selects the entry within a multi-row register.
u32 dpp_oam_debug_mreg_cnt_read(u32 dev_id, u32 reg, u32 row);
u32 dpp_oam_debug_2544_fs_cnt_rd(u32 dev_id, u32 *out);            // 3 words
// Two counters come back through separate pointers, and dpp_oam_debug_fc_cnt_rd below returns
// three.
u32 dpp_oam_debug_pkt_cnt_rd(u32 dev_id, u32 *a, u32 *b);
u32 dpp_oam_debug_fc_cnt_rd(u32 dev_id, u32 *a, u32 *b, u32 *c);
u32 dpp_oam_debug_detail_pkt_cnt_rd(u32 dev_id, u32 *out);        // 4 words
u32 dpp_oam_debug_detail_ma_cnt_rd(u32 dev_id, u32 *out);         // 11 words
u32 dpp_oam_debug_detail_err_cnt_rd(u32 dev_id, u32 *out);        // 3 words
u32 dpp_oam_debug_detail_stat_cnt_rd(u32 dev_id, u32 *out);       // 8 words
u32 dpp_oam_debug_detail_se_cnt_rd(u32 dev_id, u32 *out);         // 2 words
u32 dpp_oam_debug_detail_stat_fc_cnt_rd(u32 dev_id, u32 *out);    // 2 words
u32 dpp_oam_debug_detail_se_fc_cnt_rd(u32 dev_id, u32 *out);      // 2 words
// These return void, so there is no status to check.
void dpp_oam_debug_pktrx_pkt_show(u32 dev_id);
void dpp_oam_debug_odma_pkt_show(u32 dev_id);
void dpp_oam_debug_detail_fifo_status_show(u32 dev_id);
// Takes no device id: the call prints a packet buffer supplied by the caller.
void dpp_oam_fpga_pkt_print(const u8 *pkt, u32 len);

#ifdef __cplusplus
}
#endif

#endif
