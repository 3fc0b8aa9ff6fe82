// NPPU flow-control detail report and the command helps.
#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_odma.h"
#include "dpp_pbu.h"

#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_report.cpp"

namespace {

using nppu_diag::cnt_lines;
using nppu_diag::text_lines;

}  // namespace

extern "C" {

// Builds one flow-control picture across blocks: pktrx counters and ready states, pbu ready
// states, selected isu debug counters, and then odma counters, in that print order.
u32 diag_dpp_nppu_detail_fc(u32 dev_id) {
  // Array sizes match the records: 2 ready words, 7 pfc words, 8 counters and 20 isu debug words.
  u32 rdy[2] = {}, pfc[7] = {}, fc_cnt[8] = {}, isu[20] = {};
  // All four reads are issued before anything prints.
  DPP_CALL(dev_id, "dpp_pktrx_fc_rdy_get", dpp_pktrx_fc_rdy_get(dev_id, rdy));
  DPP_CALL(dev_id, "dpp_pktrx_pfc_rdy_get", dpp_pktrx_pfc_rdy_get(dev_id, pfc));
  DPP_CALL(dev_id, "dpp_pktrx_stat_fc_cnt_get", dpp_pktrx_stat_fc_cnt_get(dev_id, fc_cnt));
  DPP_CALL(dev_id, "dpp_isu_dbg_cnt_get", dpp_isu_dbg_cnt_get(dev_id, isu));

  PLIX_COMM_PRINT("\n******PKTRX_FC_CNT_START ******\n");
  // Word 0 gets its own label here. Words 1..7 reuse the shared labels from index 1, with the
  // count 7 passed explicitly because the slice is not a whole array.
  PLIX_COMM_DBGCNT32_PRINT("etm_mr_port_rdy_fc_cnt:", fc_cnt[0]);
  cnt_lines(nppu_diag::kPktrxFcCntLabels + 1, fc_cnt + 1, 7);
  PLIX_COMM_PRINT("******PKTRX_FC_CNT_END******\n");

  PLIX_COMM_PRINT("\n******PKTRX_TRPG_RDY_START ******\n");
  // The two ready words print without the bit-span text that fc_pfc_prt adds.
  PLIX_COMM_DBGCNT32_PRINT("pktrx_trpgrx_r1_rdy:", rdy[0]);
  PLIX_COMM_DBGCNT32_PRINT("pktrx_trpgrx_r2_rdy:", rdy[1]);
  cnt_lines(nppu_diag::kPfcRdyLabels, pfc);
  PLIX_COMM_PRINT("******PKTRX_TRPG_RDY_END******\n");

  // The pbu ready states come from that block's own diag command, called through DPP_CALL like a
  // driver getter.
  DPP_CALL(dev_id, "diag_dpp_pbu_fc_rdy_prt", diag_dpp_pbu_fc_rdy_prt(dev_id));

  // Only isu words 11..16 and 19 are printed, each under the shared label at the same index. The
  // other 13 words are read but not shown.
  for (u32 w : {11u, 12u, 13u, 14u, 15u, 16u, 19u}) PLIX_COMM_DBGCNT32_PRINT(nppu_diag::kIsuDbgCntLabels[w], isu[w]);

  // Prints the odma flow-control counters, followed by those not tied to a lif.
  DPP_CALL(dev_id, "diag_dpp_odma_fc_cnt_prt", diag_dpp_odma_fc_cnt_prt(dev_id));
  DPP_CALL(dev_id, "diag_dpp_odma_no_lif_fc_cnt_prt", diag_dpp_odma_no_lif_fc_cnt_prt(dev_id));
  return 0;
}

// ---- helps: the texts are the system's own, spacing and spelling included ----

u32 dpp_nppu_help(u32) {
  // Lists the pktrx, pbu, odma, capture and tsn help commands. Every help command leaves its
  // dev_id parameter unnamed and unused.
  static const char *const lines[] = {"dpp_pktrx_help(dev_id)   \n", "dpp_pbu_help(dev_id)     \n",
                                      "dpp_odma_help(dev_id)    \n", "dpp_nppu_cap_help(dev_id)\n",
                                      "dpp_tsn_help(dev_id)\n"};
  // text_lines prints the lines in array order; each line already ends in a newline.
  text_lines(lines);
  return 0;
}

u32 dpp_pktrx_help(u32) {
  // Grouped into config setters, config prints and counter prints. The final line also annotates
  // the channel ids for the pfu channel command.
  static const char *const lines[] = {
      "----------------pktrx config-----------------------------\n",
      "diag_dpp_pktrx_all_port_en_set(dev_id, start_port, end_port, enable) \n",
      "diag_dpp_pktrx_analogport_en_set(dev_id,analogport_oamtst,analogport_oamtx)\n",
      "diag_dpp_pktrx_max_len_set(dev_id, max_len_en, max_len_th)\n",
      "diag_dpp_pktrx_min_len_set(dev_id, min_len_en, min_len_th)\n",
      "diag_dpp_pktrx_phy_table_set_1(dev_id,port_no,table_vld,ts_mode, port_type,decode_type,l2_offset,mac_hi_16,mac_lw_32)\n",
      "diag_dpp_pktrx_phy_table_set_2(dev_id,port_no,cos_mode,defaut_cos, flownum_type,flowtcam_en,tcam0_mode,tcam1_mode,cos_bit_offset,cos_bit_len)\n",
      "diag_dpp_pktrx_phy_table_set_3(dev_id,port_no,cos_map_vlan_en,cos_map_mpls_en, cos_map_ipv4_en,cos_map_ipv6_en)\n",
      "diag_dpp_pktrx_flowpc_table_set(dev_id,port_no,port_default_flownum,port_table_vld, default_pc)\n",
      "diag_dpp_pktrx_udf_table_set( dev_id,port_no,data0,data1,data2,data3) \n",
      "----------------pktrx config prt--------------------------\n",
      "diag_dpp_pktrx_all_port_en_prt(PLIX_UINT32 dev_id)\n",
      "diag_dpp_pktrx_all_port_tdm_prt( dev_id) \n",
      "diag_dpp_pktrx_analogport_en_prt( dev_id) \n",
      "diag_dpp_pktrx_phy_table_prt( dev_id,  index) \n",
      "diag_dpp_pktrx_flowpc_table_prt( dev_id,  index) \n",
      "diag_dpp_pktrx_udf_table_prt( dev_id,  port_no) \n",
      "diag_dpp_pktrx_tcam_prt( dev_id,  index) \n",
      "diag_dpp_pktrx_max_len_prt( dev_id) \n",
      "diag_dpp_pktrx_min_len_prt( dev_id) \n",
      "diag_dpp_pktrx_vlan_tpid_prt( dev_id) \n",
      "diag_dpp_pktrx_hdlc_type_prt( dev_id) \n",
      "diag_dpp_pktrx_udf_type_prt( dev_id) \n",
      "----------------pktrx cnt prt------------------------------\n",
      "diag_dpp_pktrx_fc_pfc_prt(dev_id) \n",
      "diag_dpp_pktrx_fc_cnt_prt(dev_id) \n",
      "diag_dpp_pktrx_port_cnt_prt(dev_id,  port_id) \n",
      "diag_dpp_pktrx_cnt_prt(dev_id) \n",
      "diag_dpp_pktrx_pfu_total_cnt_prt(dev_id) \n",
      "diag_dpp_pktrx_pfu_channel_cnt_prt(dev_id,  channel_id) channel_id-0:lif0,1:lif1,2:lifc,3:odma,4:oam,5:tm\n"};
  // Prints the pktrx help lines in array order.
  text_lines(lines);
  return 0;
}

u32 dpp_pbu_help(u32) {
  // Lists the pbu threshold setters and prints, then the pointer, idma, peak-clear and ready-state
  // commands.
  static const char *const lines[] = {
      "----------------pbu config------------------------------\n",
      "diag_dpp_pbu_public_th_set(dev_id,idma_public_th,lif_public_th,idma_total_th,lif_total_th,mc_total_th) \n",
      "diag_dpp_pbu_port_th_set_1(dev_id, port_id,idma_th_cos0,idma_th_cos1,idma_th_cos2,idma_th_cos3,idma_th_cos4,idma_th_cos5,idma_th_cos6,idma_th_cos7) \n",
      "diag_dpp_pbu_port_th_set_2(dev_id, port_id,lif_th,lif_prv, idma_prv) \n",
      "diag_dpp_pbu_cos_th_set(dev_id,port_id,cos0_th,cos1_th,...cos7_th)\n",
      "diag_dpp_pbu_cfg_mc_cos_para_set_1(dev_id,cos0_th,cos0_mode,1th,1mode,2th,2mode,3th,3mode) \n",
      "diag_dpp_pbu_cfg_mc_cos_para_set_2(dev_id,cos4_th,cos4_mode,5th,5mode,6th,6mode,7th,7mode) \n",
      "diag_dpp_pbu_public_th_prt(dev_id) \n",
      "diag_dpp_pbu_port_th_prt(dev_id, port_id)\n",
      "diag_dpp_pbu_cos_th_prt(dev_id,  port_id) \n",
      "diag_dpp_pbu_mc_cos_para_print(dev_id)\n",
      "----------------pbu_cnt_prt------------------------------\n",
      "diag_dpp_pbu_ptr_using_prt(dev_id) \n",
      "diag_dpp_idma_cnt_prt(PLIX_UINT32 dev_id)\n",
      "diag_dpp_peak_all_port_clr(dev_id) \n",
      "diag_dpp_pbu_fc_rdy_prt(dev_id)\n"};
  // Prints the pbu help lines in array order.
  text_lines(lines);
  return 0;
}

u32 dpp_odma_help(u32) {
  // Lists the odma aging and token commands, then its counter prints, including the per-lif fc and
  // pfc ones.
  static const char *const lines[] = {
      "----------------odma config----------------------\n",
      "diag_dpp_odma_aging_cfg_set(dev_id,age_en,age_mode,value_time,value_room,out_cnt) \n",
      "diag_dpp_odma_aging_cfg_prt( dev_id) \n",
      "diag_dpp_odma_no_tm_token_set(dev_id, port_no, no_tm_token_value, enable) \n",
      "diag_dpp_odma_no_tm_token_value_prt( dev_id,  port_no) \n",
      "diag_dpp_odma_no_tm_shape_enable_prt( dev_id,  port_no) \n",
      "diag_dpp_odma_tm_token_set(dev_id, port_no, no_tm_token_value, enable) \n",
      "diag_dpp_odma_tm_token_value_prt( dev_id,  port_no) \n",
      "diag_dpp_odma_tm_shape_enable_prt( dev_id,  port_no) \n",
      "----------------odma cnt--------------------------\n",
      "diag_dpp_odma_outport_cnt_prt(dev_id)\n",
      "diag_dpp_odma_cnt_prt( dev_id) \n",
      "diag_dpp_odma_fc_cnt_prt( dev_id) \n",
      "diag_dpp_odma_no_lif_fc_cnt_prt( dev_id) \n",
      "diag_dpp_odma_lif0_fc_cnt_prt( dev_id,  port_id) \n",
      "diag_dpp_odma_lifc_fc_cnt_prt( dev_id,  port_id) \n",
      "diag_dpp_odma_lif1_fc_cnt_prt( dev_id,  port_id) \n",
      "diag_dpp_odma_lif0_pfc_cnt_prt( dev_id,  port_id) \n",
      "diag_dpp_odma_lif1_pfc_cnt_prt( dev_id,  port_id) \n"};
  // Prints the odma help lines in array order.
  text_lines(lines);
  return 0;
}

u32 dpp_nppu_cap_help(u32) {
  // Lists the global capture set, start, stop and clear commands, then the print and filter
  // commands for pktrx, pbu and odma.
  static const char *const lines[] = {
      "----------------nppu capture help----------------\n",
      "diag_dpp_nppu_cap_set( dev_id,  mode) \n",
      "diag_dpp_nppu_cap_start( dev_id,  pkt_num) \n",
      "diag_dpp_nppu_cap_stop( dev_id) \n",
      "diag_dpp_nppu_cap_clr_all( dev_id) \n",
      "diag_dpp_pktrx_cap_print( dev_id) \n",
      "diag_dpp_pktrx_cap_filter_set( dev_id, bit_start_no, bit_end_no, filter_mode) \n",
      "diag_dpp_pktrx_cap_filter_sport_set( dev_id, port) \n",
      "dpp_pktrx_pkt_capture_filter_clr_all( dev_id) \n",
      "diag_dpp_pbu_cap_print( dev_id) \n",
      "diag_dpp_pbu_cap_filter_set( dev_id, bit_start_no, bit_end_no, filter_mode) \n",
      "diag_dpp_pbu_cap_filter_sport_set( dev_id, port) \n",
      "diag_dpp_pbu_cap_filter_dport_set( dev_id, port) \n",
      "dpp_pbu_pkt_capture_filter_clr_all( dev_id) \n",
      "diag_dpp_odma_cap_print( dev_id) \n",
      "diag_dpp_odma_cap_filter_set( dev_id, bit_start_no, bit_end_no, filter_mode) \n",
      "diag_dpp_odma_cap_filter_dport_set( dev_id, port) \n",
      "dpp_odma_pkt_capture_filter_clr_all( dev_id) \n"};
  // Prints the capture help lines in array order.
  text_lines(lines);
  return 0;
}

u32 dpp_tsn_help(u32) {
  // Lists the per-port tsn prints: whole port, basic, bandtime, gcl and status.
  static const char *const lines[] = {"----------------nppu tsn help----------------\n",
                                      "diag_dpp_tsn_port_prt( dev_id,  port) \n",
                                      "diag_dpp_tsn_port_basic_prt( dev_id,  port) \n",
                                      "diag_dpp_tsn_port_bandtime_prt( dev_id,  port) \n",
                                      "diag_dpp_tsn_port_gcl_prt( dev_id,  port) \n",
                                      "diag_dpp_tsn_port_status_prt( dev_id,  port) \n"};
  // Prints the tsn help lines in array order.
  text_lines(lines);
  return 0;
}


}  // extern "C"
