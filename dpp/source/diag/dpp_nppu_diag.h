// NPPU data-path diagnostics (np_nppu_diag): debug-shell commands of the TSN
// ports, PTP time of day, packet capture, PKTRX, ISU, PBU/IDMA and ODMA. Every
// command takes the device id first and returns 0 or a status code.
#ifndef DPP_NPPU_DIAG_H
#define DPP_NPPU_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- TSN port schedules ----
u32 diag_dpp_tsn_port_config_set(u32 dev_id, u32 port, u32 enable, u32 timer, u64 base_time, u64 cycle_time);
u32 diag_dpp_tsn_port_prt(u32 dev_id, u32 port);
u32 diag_dpp_tsn_port_basic_prt(u32 dev_id, u32 port);
u32 diag_dpp_tsn_port_bandtime_prt(u32 dev_id, u32 port);
u32 diag_dpp_tsn_port_gcl_prt(u32 dev_id, u32 port);
u32 diag_dpp_tsn_port_status_prt(u32 dev_id, u32 port);

// ---- PTP time of day ----
u32 diag_dpp_ptptm_tsn_real_tod_time_prt(u32 dev_id, u32 timer);
u32 diag_dpp_ptptm_tsn0_real_tod_nanosecond_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn0_real_lower_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn0_real_high_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn1_real_tod_nanosecond_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn1_real_lower_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn1_real_high_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn2_real_tod_nanosecond_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn2_real_lower_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn2_real_high_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn3_real_tod_nanosecond_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn3_real_lower_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn3_real_high_tod_second_prt(u32 dev_id);
u32 diag_dpp_ptptm_latch_tod_time_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn0_latch_tod_time_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn1_latch_tod_time_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn2_latch_tod_time_prt(u32 dev_id);
u32 diag_dpp_ptptm_tsn3_latch_tod_time_prt(u32 dev_id);

// ---- packet capture (PKTRX, PBU, ODMA) ----
u32 diag_dpp_nppu_cap_set(u32 dev_id, u32 mode);
// Passes pkt_num unchanged to the PKTRX, PBU and ODMA start calls, in that order. It stops at the
// first failing block and returns that block's code. For example, if the PBU start fails, PKTRX
// keeps capturing and ODMA is never started.
u32 diag_dpp_nppu_cap_start(u32 dev_id, u32 pkt_num);
// Stops PKTRX, then PBU, then ODMA, and takes no count. It stops at the first failure, so a
// failing PBU stop leaves PKTRX stopped and ODMA untouched. It returns 0 only when all three stops
// return 0.
u32 diag_dpp_nppu_cap_stop(u32 dev_id);
// Clears every capture filter of the three blocks, one block at a time. It uses the same order and
// the same stop-at-first-failure rule as the start and stop commands. The single-block clear
// commands further down reach the same three driver calls separately.
u32 diag_dpp_nppu_cap_clr_all(u32 dev_id);
// Prints every PKTRX capture slice through the driver's print-all call. A failing driver call goes
// through DPP_CALL, and a successful one returns 0.
u32 diag_dpp_pktrx_cap_print(u32 dev_id);
// A nonzero decode selects the driver print that decodes by bit (print_all_mf_by_bit), and zero
// selects the plain print-all. Any nonzero value, such as 2, acts like 1.
u32 diag_dpp_pbu_cap_print(u32 dev_id, u32 decode);
// Prints every ODMA capture slice through the driver's print-all call, and returns 0 after a
// successful call.
u32 diag_dpp_odma_cap_print(u32 dev_id);
// Hands bit_start_no, bit_end_no and filter_mode to the PKTRX driver unchanged. This layer checks
// no range, so only the driver decides which bit span and mode are accepted.
u32 diag_dpp_pktrx_cap_filter_set(u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode);
// Hands the port unchanged to the PKTRX source-port capture filter, with no range check at this
// layer.
u32 diag_dpp_pktrx_cap_filter_sport_set(u32 dev_id, u32 port);
// Makes the same unchecked pass-through as the PKTRX bit filter, but to the PBU driver.
u32 diag_dpp_pbu_cap_filter_set(u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode);
// Hands the port unchanged to the PBU source-port filter. PBU is the only block here with both a
// source-port and a destination-port filter command.
u32 diag_dpp_pbu_cap_filter_sport_set(u32 dev_id, u32 port);
// Hands the port unchanged to the PBU destination-port filter.
u32 diag_dpp_pbu_cap_filter_dport_set(u32 dev_id, u32 port);
// Makes the same unchecked bit-span pass-through as the PKTRX and PBU filters, to the ODMA driver.
u32 diag_dpp_odma_cap_filter_set(u32 dev_id, u32 bit_start_no, u32 bit_end_no, u32 filter_mode);
// Hands the port unchanged to the ODMA destination-port filter. ODMA has no source-port filter
// command here.
u32 diag_dpp_odma_cap_filter_dport_set(u32 dev_id, u32 port);
// Clears the PKTRX capture filters only. It makes the same driver call as the PKTRX step of
// diag_dpp_nppu_cap_clr_all, but never touches PBU or ODMA.
u32 diag_dpp_pktrx_cap_clr(u32 dev_id);
// Clears the PBU capture filters only, leaving PKTRX and ODMA filters as they are.
u32 diag_dpp_pbu_cap_clr(u32 dev_id);
// Clears the ODMA capture filters only, leaving PKTRX and PBU filters as they are.
u32 diag_dpp_odma_cap_clr(u32 dev_id);

// ---- PKTRX flow TCAM ----
// Entries 0..511; a key and mask are staged in five words each.
#define DPP_PKTRX_TCAM_ENTRIES 512u
#define DPP_PKTRX_TCAM_KEY_WORDS 5u
u32 diag_dpp_pktrx_tcam_key_set_1(u32 dev_id, u32 mode, u32 port_num, u32 dmac_h24, u32 dmac_l24, u32 l3type_h8);
u32 diag_dpp_pktrx_tcam_key_set_2(u32 dev_id, u32 l3type_l8, u32 priority, u32 cfi, u32 ex_vlanid, u32 udf_h8);
u32 diag_dpp_pktrx_tcam_key_set_3(u32 dev_id, u32 udf_m32, u32 udf_l32);
u32 diag_dpp_pktrx_tcam_mask_set_1(u32 dev_id, u32 mode, u32 port_num, u32 dmac_h24, u32 dmac_l24, u32 l3type_h8);
u32 diag_dpp_pktrx_tcam_mask_set_2(u32 dev_id, u32 l3type_l8, u32 priority, u32 cfi, u32 ex_vlanid, u32 udf_h8);
u32 diag_dpp_pktrx_tcam_mask_set_3(u32 dev_id, u32 udf_m32, u32 udf_l32);
// Writes the X/Y words of one entry from ten words: key 0..4, mask 5..9.
u32 diag_dpp_pktrx_tcam_xytcam_set(u32 dev_id, u32 index, const u32 *key_mask);
u32 diag_dpp_pktrx_tcam_set(u32 dev_id, u32 index, u32 flownum, u32 vld, u32 table_type, u32 pc_or_cos);
u32 diag_dpp_pktrx_tcam_prt(u32 dev_id, u32 index);
u32 diag_dpp_pktrx_tcam_item_vld_prt(u32 dev_id, u32 index);

// ---- PKTRX configuration and tables ----
u32 diag_dpp_pktrx_slot_no_prt(u32 dev_id);
u32 diag_dpp_pktrx_l2offset_mode_prt(u32 dev_id);
u32 diag_dpp_pktrx_port_en_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_pktrx_all_port_en_set(u32 dev_id, u32 start_port, u32 end_port, u32 enable);
u32 diag_dpp_pktrx_all_port_en_prt(u32 dev_id);
u32 diag_dpp_pktrx_all_port_tdm_prt(u32 dev_id);
u32 diag_dpp_pktrx_analogport_en_set(u32 dev_id, u32 analogport_oamtst, u32 analogport_oamtx);
u32 diag_dpp_pktrx_analogport_en_prt(u32 dev_id);
u32 diag_dpp_pktrx_fc_mode_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_pktrx_fc_mode_all_port_prt(u32 dev_id, u32 start, u32 end);
u32 diag_dpp_pktrx_max_len_set(u32 dev_id, u32 max_len_en, u32 max_len_th);
u32 diag_dpp_pktrx_max_len_prt(u32 dev_id);
u32 diag_dpp_pktrx_min_len_set(u32 dev_id, u32 min_len_en, u32 min_len_th);
u32 diag_dpp_pktrx_min_len_prt(u32 dev_id);
u32 diag_dpp_pktrx_vlan_tpid_prt(u32 dev_id);
u32 diag_dpp_pktrx_hdlc_type_prt(u32 dev_id);
u32 diag_dpp_pktrx_udf_type_prt(u32 dev_id);
u32 diag_dpp_pktrx_sch_first_aging_set(u32 dev_id, u32 aging_en, u32 aging_th);
u32 diag_dpp_pktrx_sch_first_aging_prt(u32 dev_id);
u32 diag_dpp_pktrx_sch_second_aging_set(u32 dev_id, u32 aging_en, u32 aging_th);
u32 diag_dpp_pktrx_sch_second_aging_prt(u32 dev_id);
u32 diag_dpp_pktrx_sch_wrr_set(u32 dev_id, u32 wrr1_weight1, u32 sp_sel);
u32 diag_dpp_pktrx_sch_wrr_prt(u32 dev_id);
u32 diag_dpp_pktrx_phy_table_prt(u32 dev_id, u32 index);
u32 diag_dpp_pktrx_phy_table_set_1(u32 dev_id, u32 port_no, u32 table_vld, u32 ts_mode, u32 port_type, u32 decode_type,
                                   u32 l2_offset, u32 mac_hi_16, u32 mac_lw_32);
u32 diag_dpp_pktrx_phy_table_set_2(u32 dev_id, u32 port_no, u32 cos_map_mode, u32 flownum_type, u32 flowtcam_en,
                                   u32 tcam0_mode, u32 tcam1_mode, u32 cos_map_bit_offset, u32 cos_map_bit_len,
                                   u32 cos_map_default_cos);
u32 diag_dpp_pktrx_phy_table_set_3(u32 dev_id, u32 port_no, u32 cos_map_vlan_en, u32 cos_map_mpls_en,
                                   u32 cos_map_ipv4_en, u32 cos_map_ipv6_en);
u32 diag_dpp_pktrx_phy_table_set_4(u32 dev_id, u32 port_no, u32 udf0, u32 udf1, u32 udf2, u32 udf3, u32 udf4);
u32 diag_dpp_pktrx_phy_table_set_5(u32 dev_id, u32 port_no, u32 udf5, u32 udf6, u32 udf7, u32 udf8);
u32 diag_dpp_pktrx_phy_table_set_6(u32 dev_id, u32 port_no, u32 udf0, u32 udf1, u32 udf2, u32 udf3, u32 udf4);
u32 diag_dpp_pktrx_phy_table_set_7(u32 dev_id, u32 port_no, u32 udf5, u32 udf6, u32 udf7, u32 udf8);
u32 diag_dpp_pktrx_flowpc_table_prt(u32 dev_id, u32 index);
u32 diag_dpp_pktrx_flowpc_table_set(u32 dev_id, u32 port_no, u32 port_default_flownum, u32 port_table_vld,
                                    u32 default_pc);
u32 diag_dpp_pktrx_udf_table_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_pktrx_udf_table_set(u32 dev_id, u32 port_no, u32 data0, u32 data1, u32 data2, u32 data3);

// ---- PKTRX flow control, microcode configuration, counters ----
u32 diag_dpp_pktrx_fc_pfc_prt(u32 dev_id);
u32 diag_dpp_pktrx_sch_pfc_rdy_prt(u32 dev_id);
u32 diag_dpp_pktrx_fc_cnt_prt(u32 dev_id);
u32 diag_dpp_pktrx_mcode_glb_cfg_set(u32 dev_id, u32 data0, u32 data1, u32 data2, u32 data3);
u32 dpp_pktrx_mcode_glb_cfg_prt(u32 dev_id);
u32 diag_dpp_pktrx_mcode_glb_cfg_get(u32 dev_id);
u32 diag_dpp_pktrx_nppu_start_prt(u32 dev_id);
u32 diag_dpp_pktrx_port_cnt_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_pktrx_cnt_prt(u32 dev_id);
u32 diag_dpp_pktrx_pfu_total_cnt_prt(u32 dev_id);
u32 diag_dpp_pktrx_pfu_channel_cnt_prt(u32 dev_id, u32 channel_id);

// ---- ISU and the fabric-or-SA-IP mode ----
u32 diag_dpp_nppu_saip_set(u32 dev_id, u32 mode);
// Reads the mode back from the ISU alone. PBU and ODMA, which diag_dpp_nppu_saip_set also writes,
// are not read, so this print shows only the ISU's value.
u32 diag_dpp_nppu_saip_prt(u32 dev_id);
// Uses the same ISU getter as diag_dpp_nppu_saip_prt with a different label. Its label is a
// legend, so 0 means fabric and 1 means SA-IP.
u32 diag_dpp_isu_saip_prt(u32 dev_id);
// Packs the eight values into one eight-word record in parameter order and hands it to the ISU
// driver. It checks no range, so each weight goes to the driver as given.
u32 diag_dpp_isu_dwrr_cfg_set(u32 dev_id, u32 weight_normal_uc, u32 weight_normal_mc, u32 weight_sa_mc, u32 weight_etm,
                              u32 weight_lp_mc, u32 weight_oam, u32 lif_ctrl1, u32 lif_ctrl2);
// Reads back the eight-word record that diag_dpp_isu_dwrr_cfg_set writes. It prints the words
// under labels in the same order as the set command's parameters.
u32 diag_dpp_isu_dwrr_cfg_prt(u32 dev_id);
// Writes cycle_offset and cycle_value as two separate register writes, offset first. Neither value
// is range-checked here.
u32 diag_dpp_isu_crdt_set(u32 dev_id, u32 cycle_offset, u32 cycle_value);
// Reads both credit words through one driver getter and prints them, offset then value.
u32 diag_dpp_isu_crdt_prt(u32 dev_id);
// Prints the single ISU-to-PPU feedback FIFO flow-control word.
u32 diag_dpp_isu_ppu_fifo_fc_prt(u32 dev_id);
// Prints the twenty ISU debug counters, one line each, labelled by kIsuDbgCntLabels.
u32 diag_dpp_isu_stat_cnt_prt(u32 dev_id);
// Prints all eight COS lines of one LIF0 port, including pairs that are zero. port_id is not
// range-checked here.
u32 diag_dpp_isu_lif0_port_len_prt(u32 dev_id, u32 port_id);
// Walks LIF0 ports 0 through 47 and prints only the COS pairs where fake or real length is
// nonzero. It returns the first failing read's code.
u32 diag_dpp_isu_lif0_len_prt(u32 dev_id);
// Prints all eight COS lines of one LIF1 port, including zero pairs, in the same shape as the LIF0
// port print.
u32 diag_dpp_isu_lif1_port_len_prt(u32 dev_id, u32 port_id);
// First reads the ISU SA-IP mode. In SA-IP mode it prints two labelled groups read at port indexes
// 48 and 96. In fabric mode it walks ports 48 through 55 and prints only nonzero pairs.
u32 diag_dpp_isu_lif1_len_prt(u32 dev_id);
// Accepts types 0 through 8. Type 6 prints a pointer to the TDM command and returns 0. Any other
// type prints its nonzero COS pairs under the type's name.
u32 diag_dpp_isu_other_type_len_prt(u32 dev_id, u32 type);
// Reads TDM indexes 0 through 2 and prints only the nonzero pairs.
u32 diag_dpp_isu_other_tdm_len_prt(u32 dev_id);
// Walks types 0 through 8 in order, sending type 6 to the TDM print and every other type to the
// per-type print.
u32 diag_dpp_isu_other_all_len_prt(u32 dev_id);

// ---- PBU and IDMA thresholds and configuration ----
u32 diag_dpp_pbu_public_th_set(u32 dev_id, u32 idma_public_th, u32 lif_public_th, u32 idma_total_th, u32 lif_total_th,
                               u32 mc_total_th);
u32 diag_dpp_pbu_public_th_prt(u32 dev_id);
u32 diag_dpp_pbu_port_th_set_2(u32 dev_id, u32 port_id, u32 lif_th, u32 lif_prv, u32 idma_prv);
u32 diag_dpp_pbu_port_th_set_1(u32 dev_id, u32 port_id, u32 idma_th_cos0, u32 idma_th_cos1, u32 idma_th_cos2,
                               u32 idma_th_cos3, u32 idma_th_cos4, u32 idma_th_cos5, u32 idma_th_cos6,
                               u32 idma_th_cos7);
u32 diag_dpp_pbu_port_th_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_pbu_cos_th_set(u32 dev_id, u32 port_id, u32 cos0_th, u32 cos1_th, u32 cos2_th, u32 cos3_th, u32 cos4_th,
                            u32 cos5_th, u32 cos6_th, u32 cos7_th);
u32 diag_dpp_pbu_cos_th_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_pbu_cfg_mc_cos_para_set_1(u32 dev_id, u32 cos0_th, u32 cos0_mode, u32 cos1_th, u32 cos1_mode,
                                       u32 cos2_th, u32 cos2_mode, u32 cos3_th, u32 cos3_mode);
u32 diag_dpp_pbu_cfg_mc_cos_para_set_2(u32 dev_id, u32 cos4_th, u32 cos4_mode, u32 cos5_th, u32 cos5_mode,
                                       u32 cos6_th, u32 cos6_mode, u32 cos7_th, u32 cos7_mode);
u32 diag_dpp_pbu_mc_cos_para_print(u32 dev_id);
u32 diag_dpp_peak_all_port_clr(u32 dev_id);
u32 diag_dpp_pbu_saip_prt(u32 dev_id);
u32 diag_dpp_pbu_cfg_cnt_mode_prt(u32 dev_id);
u32 diag_dpp_pbu_mc_diff_th_prt(u32 dev_id);
u32 diag_dpp_pbu_cfg_peak_port_cnt_clr_en_prt(u32 dev_id, u32 port);
u32 diag_dpp_pbu_init_done_prt(u32 dev_id);
u32 diag_dpp_pbu_fc_rdy_prt(u32 dev_id);
u32 diag_dpp_pbu_lif_fc_rdy_prt(u32 dev_id);
u32 diag_dpp_pbu_lif_pfc_rdy_prt(u32 dev_id);
u32 diag_dpp_pbu_pktrx_mr_pfc_rdy_prt(u32 dev_id);
u32 diag_dpp_pbu_fc_pfc_rdy_prt(u32 dev_id);
u32 diag_dpp_pbu_pfc_delay_time_prt(u32 dev_id);

// ---- PBU and IDMA counters ----
u32 diag_dpp_pbu_stat_ifb_data_ptr(u32 dev_id, u32 index);
u32 diag_dpp_pbu_stat_ifb_data_all_ptr(u32 dev_id);
u32 diag_dpp_pbu_port_ptr_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_pbu_ptr_using_prt(u32 dev_id);
u32 diag_dpp_pbu_other_cnt_prt(u32 dev_id);
u32 diag_dpp_pbu_total_ptr_cnt_prt(u32 dev_id);
u32 diag_dpp_pbu_idma_output_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_pbu_idma_output_err_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_pbu_idma_discard_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_idma_cnt_prt(u32 dev_id);
u32 diag_dpp_pbu_idma_all_port_output_err_cnt_prt(u32 dev_id);
u32 diag_dpp_pbu_idma_all_port_disc_cnt_prt(u32 dev_id);

// ---- ODMA configuration, counters, FIFO thresholds ----
u32 diag_dpp_odma_saip_prt(u32 dev_id);
u32 diag_dpp_odma_ecc_bypass_prt(u32 dev_id);
u32 diag_dpp_odma_max_pkt_len_prt(u32 dev_id);
u32 diag_dpp_odma_tdm_err_nor_sp_prt(u32 dev_id);
u32 diag_dpp_odma_aging_cfg_set(u32 dev_id, u32 age_en, u32 age_mode, u32 value_time, u32 value_room, u32 out_cnt);
u32 diag_dpp_odma_aging_cfg_prt(u32 dev_id);
u32 diag_dpp_odma_fc_mode_prt(u32 dev_id);
u32 diag_dpp_odma_weight_cfg_prt(u32 dev_id);
u32 diag_dpp_odma_no_tm_token_set(u32 dev_id, u32 port_no, u32 no_tm_token_value, u32 enable);
u32 diag_dpp_odma_tm_token_set(u32 dev_id, u32 port_no, u32 no_tm_token_value, u32 enable);
u32 diag_dpp_odma_no_tm_token_value_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_tm_token_value_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_no_tm_shape_enable_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_tm_shape_enable_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_tdm_port_map_prt(u32 dev_id, u32 src_port);
u32 diag_dpp_odma_tdm_said_map_prt(u32 dev_id, u32 src_port);
u32 diag_dpp_odma_safh_prt(u32 dev_id, u32 src_port);
u32 diag_dpp_odma_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_outport_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_lif0_eop_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_eop_by_index_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_odma_lif1_eop_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_fc_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_lif0_fc_cnt_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_lifc_fc_cnt_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_lif1_fc_cnt_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_lif0_pfc_cnt_prt(u32 dev_id, u32 port_id);
u32 diag_dpp_odma_no_lif_fc_cnt_prt(u32 dev_id);
u32 diag_dpp_odma_tsn_queue_tx_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_odma_tsn_queue_rx_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_odma_queue_rx_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_odma_queue_tx_cnt_prt(u32 dev_id, u32 port);
u32 diag_dpp_odma_ifbcmd_prog_full_cfg_a_prt(u32 dev_id);
u32 diag_dpp_odma_ifbcmd_prog_full_cfg_n_prt(u32 dev_id);
u32 diag_dpp_odma_etm_nor_prog_full_cfg_a_prt(u32 dev_id);
u32 diag_dpp_odma_etm_nor_prog_full_cfg_n_prt(u32 dev_id);
u32 diag_dpp_odma_pp_prog_full_cfg_a_prt(u32 dev_id);
u32 diag_dpp_odma_pp_prog_full_cfg_n_prt(u32 dev_id);
u32 diag_dpp_odma_etm_prog_full_cfg_a_prt(u32 dev_id);
u32 diag_dpp_odma_etm_prog_full_cfg_n_prt(u32 dev_id);
u32 diag_dpp_odma_etm_nrdcnt_prog_full_cfg_a_prt(u32 dev_id);
u32 diag_dpp_odma_etm_nrdcnt_prog_full_cfg_n_prt(u32 dev_id);

// ---- flow-control report and helps ----
u32 diag_dpp_nppu_detail_fc(u32 dev_id);
u32 dpp_nppu_help(u32 dev_id);
u32 dpp_pktrx_help(u32 dev_id);
u32 dpp_pbu_help(u32 dev_id);
u32 dpp_odma_help(u32 dev_id);
u32 dpp_nppu_cap_help(u32 dev_id);
u32 dpp_tsn_help(u32 dev_id);

#ifdef __cplusplus
}
#endif

#endif
