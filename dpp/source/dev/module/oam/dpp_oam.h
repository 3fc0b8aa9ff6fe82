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
u32 dpp_oam_tx_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_tx_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_chk_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_chk_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_ma_chk_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_ma_chk_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_pkt_session_grading_set(u32 dev_id, u32 value);
u32 dpp_oam_pkt_session_grading_get(u32 dev_id, u32 *value);
u32 dpp_oam_total_chk_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_chk_num_get(u32 dev_id, u32 *value);
u32 dpp_oam_total_ma_chk_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_ma_chk_num_get(u32 dev_id, u32 *value);
u32 dpp_oam_total_tx_num_set(u32 dev_id, u32 value);
u32 dpp_oam_total_tx_num_get(u32 dev_id, u32 *value);
// First-check times above 520000 are written as 520000.
u32 dpp_oam_bfd_first_chk_time_set(u32 dev_id, u32 value);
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
u32 dpp_oam_pon_ti_sd_en_get(u32 dev_id, u32 *value);
u32 dpp_oam_pon_ti_los_en_set(u32 dev_id, u32 value);
u32 dpp_oam_pon_ti_los_en_get(u32 dev_id, u32 *value);

// ---- status words ----
u32 dpp_oam_int_ram_init_get(u32 dev_id, u32 *value);
u32 dpp_oam_2544_txinfo_ram_init_get(u32 dev_id, u32 *value);
u32 dpp_oam_pon_regist_status_get(u32 dev_id, u32 *value);
u32 dpp_oam_int0_region_status_get(u32 dev_id, u32 *value);
u32 dpp_oam_int1_region_status_get(u32 dev_id, u32 *value);
u32 dpp_oam_int0_regist_status_get(u32 dev_id, u32 region, u32 *value);  // region 0..3
u32 dpp_oam_int1_regist_status_get(u32 dev_id, u32 region, u32 *value);  // region 0..3

// ---- test-flow counters, flow 0..9 ----
u32 dpp_oam_tst_tx_stat_get(u32 dev_id, u32 index, u32 *value);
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
u32 dpp_oam_read(u32 dev_id, u32 index, u32 mask, u32 tbl_type, u32 *data);
u32 dpp_oam_write(u32 dev_id, u32 index, u32 mask, u32 tbl_type, const u32 *data);
// 0 done, 1 not done within count reads of the status register.
u32 dpp_oam_ind_reg_status_check(u32 dev_id, u32 count);

#ifdef __cplusplus
}
#endif

#endif
