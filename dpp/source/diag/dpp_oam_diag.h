// OAM diagnostics: debug-shell commands over the OAM module. Every command takes
// the device id first (the staging commands of the background-flow image take
// only their four words) and returns 0 or the first failing step's status.
#ifndef DPP_OAM_DIAG_H
#define DPP_OAM_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- staging buffers ----
u32 diag_dpp_pkt_value_set0(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set1(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set2(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set3(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set4(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set5(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set6(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_pkt_value_set7(u32 w0, u32 w1, u32 w2, u32 w3);
u32 diag_dpp_oam_2544_pkt_set0(u32 dev_id, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6, u32 w7);
u32 diag_dpp_oam_2544_pkt_set1(u32 dev_id, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6, u32 w7);
// The staged words, for programs that build on them.
const u32 *diag_dpp_oam_pkt_value(void);      // 32 words
const u32 *diag_dpp_oam_2544_pkt_buf(void);   // 16 words

// ---- helps ----
u32 dpp_oam_help(u32 dev_id);
u32 dpp_oam_global_help(u32 dev_id);
u32 dpp_oam_config_help(u32 dev_id);
u32 dpp_oam_int_help(u32 dev_id);
u32 dpp_oam_dbg_help(u32 dev_id);

// ---- global configuration ----
u32 diag_dpp_oam_odma_lm_baseadder_set(u32 dev_id, u32 base_addr1, u32 base_addr2, u32 base_addr3);
u32 diag_dpp_oam_odma_lm_baseadder_prt(u32 dev_id);
u32 diag_dpp_oam_lm_baseadder_set(u32 dev_id, u32 base_addr, u32 num);
u32 diag_dpp_oam_lm_baseadder_prt(u32 dev_id);
// base_addr and mode (0 DDR, 1 eRAM); the last two arguments are not read.
u32 diag_dpp_oam_stat_baseadder_set(u32 dev_id, u32 base_addr, u32 mode, u32 rsv0, u32 rsv1);
u32 diag_dpp_oam_stat_addr_prt(u32 dev_id);
u32 diag_dpp_oam_grading_set(u32 dev_id, u32 grand_type_chk, u32 grand_type_tx, u32 grand_type_ma,
                             u32 grand_type_pkt);
u32 diag_dpp_oam_session_grading_prt(u32 dev_id);
u32 diag_dpp_oam_total_num_set(u32 dev_id, u32 tx_num, u32 chk_num, u32 ma_chk_num);
u32 diag_dpp_oam_total_num_prt(u32 dev_id);
// Each enable is passed as a u8, while the other commands take u32. The test bench on device 0
// calls this with all six set to 1, right after it opens the OAM interrupts.
u32 diag_dpp_oam_global_en_set(u32 dev_id, u8 tx_enable, u8 rx_enable, u8 ma_rx_enable, u8 tst_enable,
                               u8 bfd_enable, u8 tx_2544_enable);
u32 diag_dpp_oam_global_en_prt(u32 dev_id);
u32 diag_dpp_oam_bfd_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 first_chk_time);
u32 diag_dpp_oam_bfd_first_chk_time_prt(u32 dev_id);
u32 diag_dpp_oam_tpoam_ccm_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 ma_addr);
u32 diag_dpp_oam_ethoam_ccm_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 ma_addr);
u32 diag_dpp_oam_base_haddr_prt(u32 dev_id, u32 pkt_type);
u32 diag_dpp_oam_txtbl_set(u32 dev_id, u32 oam_id, u32 tx_en, u32 pkt_type, u32 pkt_len, u32 period);
u32 diag_dpp_oam_txtbl_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 tx_enable);
u32 diag_dpp_oam_rxtbl_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 rx_enable);
u32 diag_dpp_oam_rxtbl_fst_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 fst_enable);
u32 diag_dpp_oam_rxtbl_fst_mutienable(u32 dev_id, u32 pkt_type, u16 start_oamid, u16 end_oamid, u32 fst_enable);
u32 diag_dpp_oam_ma_chkcfg_fst_enable(u32 dev_id, u32 oam_type, u32 oam_id, u32 fst_enable);
u32 diag_dpp_oam_ma_chkcfg_fst_mutienable(u32 dev_id, u32 oam_type, u16 start_oamid, u16 end_oamid,
                                          u32 fst_enable);
u32 diag_dpp_oam_ma_config_chkcfg_fst_enable(u32 dev_id, u32 rsv, u32 oam_id, u32 fst_enable);
u32 diag_dpp_oam_global_info_prt(u32 dev_id);

// ---- ageing, background flows, RFC 2544, test bench ----
u32 diag_dpp_oam_time_aging_set(u32 dev_id, u16 index, u16 pktlen_len, u32 tx_count, u8 tx_freq,
                                u16 tx_interval);
u32 diag_dpp_oam_time_aging_del(u32 dev_id, u16 index);
u32 diag_dpp_oam_fast_aging_set(u32 dev_id, u32 a1, u32 a2, u32 a3, u32 a4, u32 a5);
u32 diag_dpp_oam_fast_aging_del(u32 dev_id, u16 index);
u32 diag_dpp_oam_back_flow_set(u32 dev_id, u16 index, u16 pktlen_len, u32 tx_interval, u32 fast_mode_en);
u32 diag_dpp_oam_back_flow_del(u32 dev_id, u16 index);
u32 diag_dpp_oam_2544_sigadd(u32 dev_id, u32 index, u32 speed, u32 pkt_len);
u32 diag_dpp_oam_2544_mutiadd(u32 dev_id, u32 start_index, u32 end_index, u32 speed, u32 pkt_len);
u32 diag_dpp_oam_2544_sigdel(u32 dev_id, u32 index);
u32 diag_dpp_oam_2544_mutidel(u32 dev_id, u32 start_index, u32 end_index);
// Brings device 0 into the test-bench state; threshold 0 means 1024.
u32 diag_dpp_temp_init(u32 threshold);

// ---- configuration, counter and packet prints ----
u32 diag_dpp_oam_pkt_type_prt(u32 dev_id);
u32 diag_dpp_oam_gsession_id_prt(u32 dev_id, u32 pkt_type, u32 session_id);
u32 diag_dpp_oam_txcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id);
u32 diag_dpp_oam_chkcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id);
u32 diag_dpp_oam_ma_chkcfg_prt(u32 dev_id, u32 oam_type, u32 session_id);
u32 diag_dpp_oam_ma_config_chkcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id);
u32 diag_dpp_oam_bfd_debug_stat_prt(u32 dev_id, u32 session_id, u32 pkt_type);
u32 diag_dpp_oam_lm_cnt_prt(u32 dev_id, u16 pkt_type, u16 oamid);
u32 diag_dpp_oam_tst_cfg_prt(u32 dev_id, u32 index);
u32 diag_dpp_oam_tst_cnt_get(u32 dev_id, u16 index);
u32 diag_dpp_oam_stat_tst_cnt_get(u32 dev_id, u16 start_index, u16 end_index);
u32 diag_dpp_oam_rxtx_cnt_get(u32 dev_id, u32 pkt_type, u16 oamid);
u32 diag_dpp_oam_stat_rx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid);
u32 diag_dpp_oam_stat_tx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid);
u32 diag_dpp_oam_stat_txrx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid);
u32 diag_dpp_oam_debug_valid_num_prt(u32 dev_id);
u32 diag_dpp_oam_2544_valid_num_prt(u32 dev_id);
u32 diag_dpp_oam_tst_pkt_prt(u32 dev_id, u32 index);
u32 diag_dpp_oam_pktrx_pkt_show(u32 dev_id, u32 clr_flag);
u32 diag_dpp_oam_odma_pkt_show(u32 dev_id, u32 clr_flag);

// ---- interrupts ----
u32 diag_dpp_oam_int_open(u32 dev_id);
// The matching close. The walk commands further down close and reopen the interrupts themselves,
// so they need no call of this around them.
u32 diag_dpp_oam_int_close(u32 dev_id);
// Reads the six interrupt masks with one driver call and prints them only after that call
// succeeds.
u32 diag_dpp_oam_int_mask_prt(u32 dev_id);
// Prints the four group-0 flags in the wide layout, then the ethma and tpma flags, all from one
// status read.
u32 diag_dpp_oam_int_prt(u32 dev_id);
// Prints the six clear-type fields from one dpp_oam_int0_clr_type_get read.
u32 diag_dpp_oam_int_clr_type_prt(u32 dev_id);
// One region word per group. The walk reads regist word r only when bit r of this word is set.
u32 diag_dpp_oam_int0_region_status_prt(u32 dev_id);
u32 diag_dpp_oam_int1_region_status_prt(u32 dev_id);
// Reads all four regist words before printing any, so a failing read ends the command with nothing
// printed.
u32 diag_dpp_oam_int0_regist_status_prt(u32 dev_id);
u32 diag_dpp_oam_int1_regist_status_prt(u32 dev_id);
// The same for the 128 persen words. One persen word covers 32 sessions, as eight nibbles of four
// sessions each.
u32 diag_dpp_oam_int0_persen_status_prt(u32 dev_id);
u32 diag_dpp_oam_int1_persen_status_prt(u32 dev_id);
// pkt_type and session_id are mapped to a global session, which must lie in 0..4095. A CCM type
// prints loc and rdi flags, a BFD type prints diag fields, and any other type prints nothing and
// returns 0.
u32 diag_dpp_oam_int0_bitmap_status_prt(u32 dev_id, u32 pkt_type, u32 session_id);
// oam_type and groupid are mapped through the MA session lookup. An oam_type above 1 still does
// the read but prints nothing.
u32 diag_dpp_oam_int1_bitmap_status_prt(u32 dev_id, u32 oam_type, u32 groupid);
// Walks the region, regist, persen and bitmap words of group 0 with the interrupts closed, and
// reopens them on every way out. Read failures inside the tree are traced and skipped.
u32 diag_dpp_oam_int0_get_prt(u32 dev_id);
// The same walk for group 1, whose sessions print 12-bit MA fields.
u32 diag_dpp_oam_int1_get_prt(u32 dev_id);
// end_oamid is clamped to 4095. A start above the end prints only the group flags and returns 0.
// Every session is tried, and the first failed read's status is returned.
u32 diag_dpp_oam_int0_ram_get_prt(u32 dev_id, u32 start_oamid, u32 end_oamid);
// The same dump for group 1, with 12-bit values.
u32 diag_dpp_oam_int1_ram_get_prt(u32 dev_id, u32 start_oamid, u32 end_oamid);

#ifdef __cplusplus
}
#endif

#endif
