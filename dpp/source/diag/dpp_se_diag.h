// Search-engine diagnostics (np_se_diag): operator commands of the NP SDK
// debug shell over the SE memories and tables. Every command takes u32
// arguments, the device id first (staging commands and a few prints take
// none), and returns 0 or a status code.
#ifndef DPP_SE_DIAG_H
#define DPP_SE_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DIAG_SE_RC_NO_SE_CFG 0xFFFFu   // LPM search without SE configuration
#define DIAG_SE_RC_NO_RES 0x203u       // reserved-space clear without SE configuration
// Same values as DPP_RAM_ERR_ZCELL and DPP_RAM_ERR_ZREG in dpp_ram_diag.h, so a zcell or zreg
// failure carries one code from either header.
#define DIAG_SE_RC_ZCELL_CHECK 0x91001u
#define DIAG_SE_RC_ZREG_CHECK 0x91002u

// ---- helps ----
u32 dpp_se_help(u32 dev_id);
// Each section help validates dev_id first and returns that check's code without printing. On
// success it prints its page and returns 0.
u32 dpp_se_smmu0_help(u32 dev_id);
u32 dpp_se_smmu1_help(u32 dev_id);
u32 dpp_se_as_help(u32 dev_id);
u32 dpp_se_cmmu_help(u32 dev_id);
u32 dpp_se_etcam_help(u32 dev_id);
u32 dpp_se_alg_help(u32 dev_id);
u32 dpp_se_sdt_help(u32 dev_id);
u32 dpp_se_dbg_cnt_help(u32 dev_id);
u32 dpp_se_int_help(u32 dev_id);
u32 dpp_se_tlb_help(u32 dev_id);
u32 dpp_se_res_help(u32 dev_id);

// ---- hash engine ----
void diag_dpp_se_hash_key_data(u32 input0, u32 input1, u32 input2, u32 input3, u32 input4, u32 input5);
// input0..input5 are six key words, the same count diag_dpp_se_hash_key_data takes.
u32 diag_dpp_se_hash_ddr4_item_prt(u32 dev_id, u32 hash_id, u32 table_id, u32 input0, u32 input1, u32 input2,
                                   u32 input3, u32 input4, u32 input5);
u32 diag_dpp_se_hash_zcam_item_prt(u32 dev_id, u32 hash_id, u32 table_id, u32 zcell_idx, u32 input0, u32 input1,
                                   u32 input2, u32 input3, u32 input4, u32 input5);
// First of three calls: key0..key7 here, key8..key11 in _pre_1, then _insert512 with the device,
// hash, table and eight result words rst0..rst7. Neither staging call takes a device id.
u32 diag_dpp_se_hash_insert512_pre(u32 key0, u32 key1, u32 key2, u32 key3, u32 key4, u32 key5, u32 key6, u32 key7);
u32 diag_dpp_se_hash_insert512_pre_1(u32 key8, u32 key9, u32 key10, u32 key11);
u32 diag_dpp_se_hash_insert512(u32 dev_id, u32 hash_id, u32 tbl_id, u32 rst0, u32 rst1, u32 rst2, u32 rst3,
                               u32 rst4, u32 rst5, u32 rst6, u32 rst7);
u32 diag_dpp_se_hash_search(u32 dev_id, u32 hash_id, u32 tbl_id, u32 input0, u32 input1, u32 input2, u32 input3,
                            u32 input4, u32 input5, u32 hw_flag);
// Takes an SDT number and queue id in place of the hash_id and tbl_id of diag_dpp_se_hash_search.
// The six key words and hw_flag are the same.
u32 diag_dpp_dtb_se_hash_get(u32 dev_id, u32 sdt_no, u32 queue_id, u32 input0, u32 input1, u32 input2, u32 input3,
                             u32 input4, u32 input5, u32 hw_flag);
u32 diag_dpp_se_hash_cfg_prt(u32 dev_id, u32 hash_id, u32 bulk_id);
u32 diag_dpp_se_hash_cfg_ex_prt(u32 dev_id, u32 hash_id, u32 bulk_id);
u32 diag_dpp_se_hash_cfg_clr(u32 dev_id);
u32 diag_dpp_hash_zcam_clr(u32 dev_id);
u32 diag_dpp_hash_specify_res_clr(u32 dev_id, u32 hash_id, u32 bulk_id);
u32 diag_dpp_se_hash_stat_prt(u32 dev_id, u32 value);
u32 diag_dpp_se_hash_stat_clr(u32 dev_id, u32 value);

// ---- LPM and ALG zblocks ----
u32 diag_dpp_se_lpm_search(u32 dev_id, u32 v4v6_flag, u32 vpn_id, u32 ip0, u32 ip1, u32 ip2, u32 ip3, u32 mask_len,
                           u32 hw_flag);
// Unlike the commands, returns its result through out, a raw pointer to storage the caller owns.
u32 diag_dpp_se_lpmv6_ip_conv(u32 ip0, u32 ip1, u32 ip2, u32 ip3, u32 mask_len, u32 *out);
// v4v6_flag 0 selects IPv4 and 1 selects IPv6, as the ALG help states.
u32 diag_dpp_se_lpm_cfg_prt(u32 dev_id, u32 v4v6_flag, u32 table_id);
u32 diag_dpp_se_lpm_cfg_ex_prt(u32 dev_id, u32 v4v6_flag, u32 table_id);
u32 diag_dpp_se_lpm_cfg_clr(u32 dev_id);
u32 diag_dpp_se_alg_read512(u32 dev_id, u32 addr);
u32 diag_dpp_se_alg_write512(u32 dev_id, u32 addr, u32 data0, u32 data1);
// This and diag_dpp_se_alg_write512_ex split sixteen data words over two calls: data0..data7 here,
// then data8..data15 with addr. diag_dpp_se_alg_write512 itself takes only data0 and data1.
u32 diag_dpp_se_alg_write512_pre_ex(u32 dev_id, u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                    u32 data6, u32 data7);
u32 diag_dpp_se_alg_write512_ex(u32 dev_id, u32 addr, u32 data8, u32 data9, u32 data10, u32 data11, u32 data12,
                                u32 data13, u32 data14, u32 data15);
u32 diag_dpp_se_alg_read_zblock(u32 dev_id, u32 zgroup, u32 zblock);
u32 diag_dpp_se_zgroup_check(u32 dev_id, u32 pattern, u32 zgroup);
u32 diag_dpp_se_zgroup_check_rd_only(u32 dev_id, u32 zgroup);

// ---- SMMU0 eRAM ----
u32 diag_dpp_se_smmu0_scan(u32 dev_id, u32 start_index, u32 end_index, u32 scan_mode);
// Writes exactly one 128-bit row: base_addr + index, words data0 (most significant) .. data3.
u32 diag_dpp_se_smmu0_wr128(u32 dev_id, u32 base_addr, u32 index, u32 data0, u32 data1, u32 data2, u32 data3);
// Adds number to the arguments of _wr128, which writes exactly one row.
u32 diag_dpp_se_smmu0_wr128_more(u32 dev_id, u32 base_addr, u32 index, u32 number, u32 data0, u32 data1, u32 data2,
                                 u32 data3);
u32 diag_dpp_se_smmu0_rd128(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_rd128_clear(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_rd128_more(u32 dev_id, u32 base_addr, u32 index, u32 number);
u32 diag_dpp_se_smmu0_wr64(u32 dev_id, u32 base_addr, u32 index, u32 data0, u32 data1);
u32 diag_dpp_se_smmu0_rd64(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_rd64_clear(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_wr32(u32 dev_id, u32 base_addr, u32 index, u32 data);
u32 diag_dpp_se_smmu0_rd32(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_rd32_clear(u32 dev_id, u32 base_addr, u32 index);
// The suffixes name an access width, as 128 does for the 128-bit row of _wr128. Of these widths,
// 4, 8 and 16 have only a write declared here.
u32 diag_dpp_se_smmu0_wr1(u32 dev_id, u32 base_addr, u32 index, u32 data);
u32 diag_dpp_se_smmu0_rd1(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_wr2(u32 dev_id, u32 base_addr, u32 index, u32 data);
u32 diag_dpp_se_smmu0_rd2(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu0_wr4(u32 dev_id, u32 base_addr, u32 index, u32 data);
u32 diag_dpp_se_smmu0_wr8(u32 dev_id, u32 base_addr, u32 index, u32 data);
u32 diag_dpp_se_smmu0_wr16(u32 dev_id, u32 base_addr, u32 index, u32 data);
// Addresses rows by SDT number rather than base address. The masked form is split: _wr_dat stages
// four data words and four mask words with no device id, then _wr_more_mask takes the device, SDT,
// index and number.
u32 diag_dpp_se_eram_dir_wr_more(u32 dev_id, u32 sdt_no, u32 index, u32 number, u32 data0, u32 data1, u32 data2,
                                 u32 data3);
u32 diag_dpp_se_eram_dir_wr_dat(u32 data0, u32 data1, u32 data2, u32 data3, u32 mask0, u32 mask1, u32 mask2,
                                u32 mask3);
u32 diag_dpp_se_eram_dir_wr_more_mask(u32 dev_id, u32 sdt_no, u32 index, u32 number);
u32 diag_dpp_se_eram_dir_rd_more(u32 dev_id, u32 sdt_no, u32 index, u32 number);
u32 diag_dpp_se_ddr_dir_rd_more(u32 dev_id, u32 sdt_no, u32 index, u32 number);
u32 diag_dpp_se_smmu0_plcr_mono_prt(u32 dev_id);
u32 diag_dpp_se_smmu0_dma_baddr_prt(u32 dev_id);
u32 diag_dpp_se_smmu0_odma_baddr_prt(u32 dev_id, u32 odma_no);
u32 diag_dpp_se_smmu0_mcast_baddr_prt(u32 dev_id);
u32 diag_dpp_se_smmu0_mcast_tdm_tbl_add(u32 dev_id, u32 group_id, u32 bitmap_hi, u32 bitmap_lo);
u32 diag_dpp_se_smmu0_mcast_data_tbl_add(u32 dev_id, u32 valid, u32 group_id, u32 mc_cnt);
// mc_tbl_type 0 is the TDM multicast table and 1 the data table, per the SMMU0 help.
u32 diag_dpp_se_smmu0_mcast_tbl_prt(u32 dev_id, u32 mc_tbl_type, u32 group_id);
u32 diag_dpp_se_smmu0_block_reset(u32 dev_id, u32 block);

// ---- SMMU1 DDR ----
u32 diag_dpp_se_smmu1_scan(u32 dev_id, u32 start_bank, u32 end_bank, u32 scan_mode);
// data0..data3 form one 128-bit row. _wr128_more takes the same words with number added last.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr128(u32 dev_id, u32 table_id, u32 base_addr, u32 index, u32 data0, u32 data1,
                                         u32 data2, u32 data3);
u32 diag_dpp_se_smmu1_dir_tbl_data_wr128_more(u32 dev_id, u32 table_id, u32 base_addr, u32 index, u32 data0,
                                              u32 data1, u32 data2, u32 data3, u32 number);
// Stages one 256-bit row for the next _wr256 / _wr256_more.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr256_dat(u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                             u32 data6, u32 data7);
// Takes no data words; the row written is the one _wr256_dat staged.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr256(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index);
u32 diag_dpp_se_smmu1_dir_tbl_data_wr256_more(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index,
                                              u32 number);
// These ten words plus data10..data15 of _wr512 make the sixteen words of a 512-bit row. The
// second call also carries the device, table, base, ecc_en and index.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr512_pre(u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                             u32 data6, u32 data7, u32 data8, u32 data9);
u32 diag_dpp_se_smmu1_dir_tbl_data_wr512(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index, u32 data10,
                                         u32 data11, u32 data12, u32 data13, u32 data14, u32 data15);
u32 diag_dpp_se_smmu1_dir_tbl_data_rd128(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu1_dir_tbl_data_rd256(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu1_dir_tbl_data_rd512(u32 dev_id, u32 base_addr, u32 index);
u32 diag_dpp_se_smmu1_rd128_more(u32 dev_id, u32 base_addr, u32 index, u32 number);
u32 diag_dpp_se_smmu1_rd256_more(u32 dev_id, u32 base_addr, u32 index, u32 number);
u32 diag_dpp_se_smmu1_rd512_more(u32 dev_id, u32 base_addr, u32 index, u32 number);
u32 diag_dpp_se_smmu1_cache_en_cfg_prt(u32 dev_id);
u32 diag_dpp_se_smmu1_stat_mode_cfg_prt(u32 dev_id);
u32 diag_dpp_se_smmu1_ser_cache_en_cfg_prt(u32 dev_id);
u32 diag_dpp_se_smmu1_ecc_addr_prt(u32 dev_id);
u32 diag_se_smmu1_cnt_stat_cache_info(u32 dev_id);

// ---- ETCAM ----
u32 diag_dpp_se_etcam_add_pre_value0(u32 dev_id, u32 is_mask, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6,
                                     u32 w7);
// The three add_pre_value calls carry w0..w7, w8..w15 and w16..w19, twenty words in all. Each call
// repeats dev_id and is_mask.
u32 diag_dpp_se_etcam_add_pre_value1(u32 dev_id, u32 is_mask, u32 w8, u32 w9, u32 w10, u32 w11, u32 w12, u32 w13,
                                     u32 w14, u32 w15);
u32 diag_dpp_se_etcam_add_pre_value2(u32 dev_id, u32 is_mask, u32 w16, u32 w17, u32 w18, u32 w19);
// Takes only table, mode and index. The twenty key words reach the ETCAM through the add_pre_value
// calls.
u32 diag_dpp_se_etcam_add(u32 dev_id, u32 table_id, u32 mode, u32 table_index);
u32 diag_dpp_se_etcam_block_full_add(u32 dev_id, u32 block_idx);
// The _80 to _640 forms differ in entry width, matching the ETCAM print modes 3:80bit to 0:640bit.
u32 diag_dpp_se_etcam_block_entry_add_80(u32 dev_id, u32 block_idx, u32 number);
u32 diag_dpp_se_etcam_block_entry_add_160(u32 dev_id, u32 block_idx, u32 number);
u32 diag_dpp_se_etcam_block_entry_add_320(u32 dev_id, u32 block_idx, u32 number);
u32 diag_dpp_se_etcam_block_entry_add_640(u32 dev_id, u32 block_idx, u32 number);
u32 diag_dpp_se_etcam_block_full_random_add(u32 dev_id, u32 block_idx);
u32 diag_dpp_se_etcam_block_mask_add(u32 dev_id, u32 block_idx, u32 index);
u32 diag_dpp_se_etcam_block_tbl_id_prt(u32 dev_id, u32 block_idx);
u32 diag_dpp_se_etcam_block_baddr_prt(u32 dev_id, u32 block_idx);
u32 diag_dpp_se_etcam_table_block_prt(u32 dev_id, u32 table_id);
u32 diag_dpp_se_etcam_table_block_all_prt(u32 dev_id);
// mode 0..3 picks 640, 320, 160 or 80 bits. opr_type 0 shows data and mask, 1 shows x and y, per
// the ETCAM help.
u32 diag_dpp_se_etcam_entry_prt(u32 dev_id, u32 block_idx, u32 index, u32 mode, u32 opr_type);
u32 diag_dpp_se_etcam_tbl_entry_prt(u32 dev_id, u32 table_id, u32 table_index, u32 mode, u32 opr_type);

// ---- SDT and key-scheduler hash ----
u32 diag_dpp_se_sdt_tbl_prt(u32 dev_id, u32 sdt_no);
u32 diag_dpp_se_sdt_tbl_prt_all(u32 dev_id);
// table_type 1 is ERAM, 2 DDR, 3 HASH, 4 LPM, 5 ETCAM and 6 PORTTBL, per the SDT help.
u32 diag_dpp_se_sdt_tbl_prt_type(u32 dev_id, u32 table_type);
// Raw form: one SDT record given as two words, high then low. The typed writers below take named
// fields instead.
u32 diag_dpp_se_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 high_data, u32 low_data);
u32 diag_dpp_se_sdt_info_del(u32 dev_id, u32 sdt_no);
u32 diag_dpp_se_sdt_info_srh(u32 dev_id, u32 sdt_no);
// eram_mode 0..3 selects 1, 32, 64 or 128-bit entries, per the SDT help.
u32 diag_dpp_se_eram_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 eram_mode, u32 eram_base_addr, u32 eram_table_depth,
                                u32 eram_clutch_en);
u32 diag_dpp_se_ddr_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 ddr_base_addr, u32 ddr_share_type, u32 ddr_rw_len,
                               u32 ddr_ecc_en, u32 ddr_clutch_en);
// Carries learn_en, keep_alive, keep_alive_baddr, rsp_mode and hash_clutch_en, which
// _hash_sdt_tbl_wr does not take. diag_dpp_se_kschd_hash_sdt_tbl_wr takes all of them in one call.
u32 diag_dpp_se_hash_sdt_tbl_wr_pre(u32 dev_id, u32 learn_en, u32 keep_alive, u32 keep_alive_baddr, u32 rsp_mode,
                                    u32 hash_clutch_en);
u32 diag_dpp_se_hash_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 hash_id, u32 hash_key_type, u32 hash_key_size,
                                u32 hash_table_id);
u32 diag_dpp_se_lpm_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 lpm_v46_id, u32 rsp_mode, u32 lpm_table_depth,
                               u32 lpm_clutch_en);
u32 diag_dpp_se_etcam_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 etcam_key_mode, u32 etcam_table_id,
                                 u32 no_as_rsp_mode, u32 as_en, u32 as_eram_baddr, u32 as_rsp_mode,
                                 u32 etcam_table_depth);
u32 diag_dpp_se_porttbl_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 porttbl_clutch_en);
u32 diag_dpp_se_sdt_tbl_del(u32 dev_id, u32 sdt_no);
// Takes start_sdt and end_sdt where _sdt_tbl_del takes a single sdt_no.
u32 diag_dpp_se_sdt_tbl_del_range(u32 dev_id, u32 start_sdt, u32 end_sdt);
u32 diag_dpp_se_kschd_hash_sdt_tbl_wr(u32 dev_id, u32 hash_id, u32 hash_table_width, u32 key_size,
                                      u32 hash_table_id, u32 learn_en, u32 keep_alive, u32 keep_alive_baddr,
                                      u32 rsp_mode, u32 hash_clutch_en);
u32 diag_dpp_se_kschd_hash_sdt_prt(u32 dev_id);
// Sixteen key words split over _high (key0..key8) and _low (key9..key15, plus sel_a and sel_b).
u32 diag_dpp_se_kscdh_hash_key_set_high(u32 dev_id, u32 key0, u32 key1, u32 key2, u32 key3, u32 key4, u32 key5,
                                        u32 key6, u32 key7, u32 key8);
u32 diag_dpp_se_kschd_hash_key_set_low(u32 dev_id, u32 key9, u32 key10, u32 key11, u32 key12, u32 key13, u32 key14,
                                       u32 key15, u32 sel_a, u32 sel_b);

// ---- status, TLB, FIFO and resources ----
u32 diag_dpp_se_cfg_se_empty_prt(u32 dev_id);
u32 diag_dpp_stat_cfg_empty_prt(u32 dev_id);
u32 diag_dpp_se_fifo_depth_val_init_prt(u32 dev_id);
u32 diag_dpp_se_cmmu_ddr_read(u32 dev_id, u32 ddr_base_addr, u32 rd_mode, u32 clr_mode, u32 index);
u32 diag_dpp_tlb_entry_cfg_prt(u32 dev_id, u32 entry_id);
u32 diag_dpp_tlb_global_cfg_prt(u32 dev_id);
u32 diag_dpp_tlb_status_prt(u32 dev_id);
u32 diag_dpp_tlb_pa_va_swit_prt(u32 dev_id);
u32 diag_dpp_tlb_va_pa_swit_prt(u32 dev_id);
u32 diag_dpp_va_pa_swit_out_prt(u32 dev_id);
u32 diag_dpp_pa_va_swit_out_prt(u32 dev_id);
// Takes no device or entry id: mask and VA as high/low word pairs and PA as four words. _cfg_set
// then names the entry and its valid, wr_valid and rd_valid flags.
u32 diag_dpp_tlb_entry_cfg_pre(u32 mask_h, u32 mask_l, u32 va_h, u32 va_l, u32 pa_h2, u32 pa_h1, u32 pa_h0,
                               u32 pa_l);
u32 diag_dpp_tlb_entry_cfg_set(u32 dev_id, u32 entry_id, u32 valid, u32 wr_valid, u32 rd_valid);
u32 diag_dpp_tlb_global_cfg_set(u32 dev_id, u32 flags, u32 int_mode);
u32 diag_dpp_se_zblk_serv_cfg_prt(u32 dev_id, u32 zblk_idx);
u32 diag_dpp_se_rd_done_period_prt(u32 dev_id);
// The ERAM, hash, ACL, DDR and LPM resource prints take a type, while _stat_res_prt takes only
// dev_id.
u32 diag_dpp_se_eram_res_prt(u32 dev_id, u32 type);
u32 diag_dpp_se_hash_res_prt(u32 dev_id, u32 type);
u32 diag_dpp_se_acl_res_prt(u32 dev_id, u32 type);
u32 diag_dpp_se_ddr_res_prt(u32 dev_id, u32 type);
u32 diag_dpp_se_lpm_res_prt(u32 dev_id, u32 type);
u32 diag_dpp_se_stat_res_prt(u32 dev_id);
u32 diag_dpp_se_sdt_partner_prt(u32 dev_id, u32 sdt_no);
// These three return void, so they hand no status back to the shell. The first two take no device
// id.
void diag_dpp_reg_filter_en_prt(void);
void diag_dpp_lpm_uninstall_flag_prt(void);
void diag_dpp_reg_filter_flag_prt(u32 dev_id, u32 reg_no);
u32 diag_dpp_acl_index_prt(u32 dev_id, u32 queue_id, u32 eram_sdt, u32 vport);

#ifdef __cplusplus
}
#endif

#endif
