// ODMA configuration, counter and FIFO threshold commands.
#include "dpp_nppu_diag_internal.h"
#include "dpp_odma.h"

// Module path passed to nppu_diag::one_value so reports from this file name it; the PBU file
// defines its own path the same way.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_odma.cpp"

namespace {

using nppu_diag::cnt_lines;

// Labels for dpp_odma_stat_other_fc_get indexes 0..15, in index order.
// diag_dpp_odma_no_lif_fc_cnt_prt passes the count 16 on its own, so adding a label means raising
// that count too.
const char *const kOdmaOtherFcLabels[16] = {
    "oam2odma_fc_cnt :",          "odma2isu_tdmmc_fc_cnt :",    "odma2isu_tdmuc_fc_cnt :",  "odma2isu_err_fc_cnt :",
    "pktrx2odma_lpbk_fc_cnt :",   "odma2se_tdm_mc_rsp_fc_cnt :", "se2odma_tdm_mc_key_fc_cnt :", "se2odma_fc_cnt :",
    "odma2ppu_mccnt_wr_fc_cnt :", "odma2ppu_para_fc_cnt :",     "odma2etm_discard_fc_cnt :", "odma2etm_data_fc_cnt :",
    "etm2odma_itmd_fc_cnt :",     "odma2ftm_discard_fc_cnt :",  "odma2ftm_data_fc_cnt :",   "ftm2odma_itmd_fc_cnt :"};

// Label i names index i of dpp_odma_stat_other_cnt_get, for i in 0..49, and diag_dpp_odma_cnt_prt
// passes 50. kOutPorts reuses indexes 1, 3 and 4 of the same counters, which this table labels
// slcmng_oam_out_cnt, slcmng_lpbk_out_cnt and slcmng_etm_out_cnt. Reordering entries changes which
// text appears beside each hardware value.
const char *const g_odma_stat_cnt_str[50] = {
    "odma_pbu_rfd_rddat_vld_cnt :", "slcmng_oam_out_cnt :", "slcmng_queue_out_cnt :", "slcmng_lpbk_out_cnt :",
    "slcmng_etm_out_cnt :", "slcmng_fabric_out_cnt :", "slcmng_lif0c_out_cnt :", "slcmng_ptr_recv_mc_cnt :",
    "slcmng_ptr_recv_total_cnt :", "slcmng_mccnt_rd_cnt :", "quemng_in_oam_cnt :", "quemng_in_hostge_cnt :",
    "quemng_in_lpbk_cnt :", "quemng_in_queue_cnt :", "quemng_in_etm_cnt :", "quemng_in_fabric_cnt :",
    "quemng_in_lif0_cnt :", "pkt_offset_small_cnt(112 < offset <= 256) :", "pbu_odma_mfpara_wr_tm_pulse :",
    "pbu_odma_mfpara_wr2_pulse :", "pbu_odma_mfpara_wr1_pulse :", "odma_recv_err_cnt :", "odma_recv_tdm_cnt :",
    "odma_recv_normal_cnt :", "odma_recv_ppu_dup_cnt :", "dest_port_err_cnt :", "bufum_pktlen_match_err_cnt :",
    "pkt_offset_err_cnt :", "buf_num_err_cnt :", "ppu2odma_err_disc_cnt :", "ppu2odma_Isotonic_ptr_cnt :",
    "isu2odma_err_cnt :", "pktrx2odma_tdm_mc_cnt :", "pktrx_odma_tdmmc_btp_cnt :", "pktrx_odma_tdmmc_nbtp_cnt :",
    "pktrx_odma_tdm_uc_cnt :", "ftm2odma_disc_cnt :", "etm2odma_disc_cnt :", "odma_inqueue_pkt_len_over_max_cnt :",
    "odma_to_etm_mf_cnt :", "odma_to_ftm_mf_cnt :", "etm_para_enq_sop_cnt", "etm_para_deq_sop_cnt",
    "etm_para_enq_rd_cnt", "etm_para_deq_rd_cnt", "ftm_para_enq_sop_cnt", "ftm_para_deq_sop_cnt",
    "ftm_para_enq_rd_cnt", "ftm_para_deq_rd_cnt", "slice_ask_fifo_state"};

using Get = u32 (*)(u32, u32 *);
using IndexGet = u32 (*)(u32, u32, u32 *);
using CosGet = u32 (*)(u32, u32, u32, u32 *);

// Binds this file's module path, so each single-value command below supplies only its name, getter
// and label.
u32 one_value(const char *fn, u32 dev_id, const char *call, Get get, const char *label) {
  return nppu_diag::one_value(DPP_MODULE_PATH, fn, dev_id, call, get, label);
}

// "port_id: %d, %-43s 0x%08x\n" for one queue or index.
u32 port_value(const char *fn, u32 dev_id, u32 port_id, const char *call, IndexGet get, const char *label) {
  u32 v = 0;
  // fn is the calling command's __func__, passed on so a failed read is reported under the diag
  // command's name rather than this helper's.
  DPP_CALL_F(fn, dev_id, call, get(dev_id, port_id, &v));
  // port_id is echoed first, so lines from different ports can be told apart when several commands
  // run in a row.
  PLIX_COMM_PRINT("port_id: %d, %-43s 0x%08x\n", port_id, label, v);
  return 0;
}

// One end-of-packet counter line.
u32 eop_line(const char *fn, u32 dev_id, u32 port, const char *call, IndexGet get, const char *fmt) {
  u32 v = 0;
  DPP_CALL_F(fn, dev_id, call, get(dev_id, port, &v));
  // fmt is the caller's format, with the port taking the first %d and the counter the second.
  PLIX_COMM_PRINT(fmt, port, v);
  return 0;
}

// " port: %d %-20s 0x%08x\n" for one port.
u32 fc_line(const char *fn, u32 dev_id, u32 port, const char *call, IndexGet get, const char *label, bool only_set) {
  u32 v = 0;
  DPP_CALL_F(fn, dev_id, call, get(dev_id, port, &v));
  // With only_set true a counter reading 0 prints nothing. The 48-port sweep uses this so that
  // only ports with flow control show. The single-port commands pass false and always print.
  if (!only_set || v != 0) PLIX_COMM_PRINT(" port: %d %-20s 0x%08x\n", port, label, v);
  return 0;
}

// The eight COS counters of one port.
u32 cos_lines(const char *fn, u32 dev_id, u32 port, const char *call, CosGet get, const char *label) {
  // All eight COS 0..7 are read and printed, zero values included. Lines for COS values before a
  // failing read have already been printed.
  for (u32 cos = 0; cos < 8; ++cos) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, call, get(dev_id, port, cos, &v));
    PLIX_COMM_PRINT(" port: %d  cos: %d %-20s 0x%08x\n", port, cos, label, v);
  }
  return 0;
}

// Counters 0..n-1 with their labels, "%-40s\t0x%08x\n".
u32 indexed_table(const char *fn, u32 dev_id, const char *call, IndexGet get, const char *const *labels, u32 n) {
  // labels must hold at least n entries. Both callers pass a table sized exactly to n: 50 and 16.
  for (u32 i = 0; i < n; ++i) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, call, get(dev_id, i, &v));
    PLIX_COMM_PRINT("%-40s\t0x%08x\n", labels[i], v);
  }
  return 0;
}

// Ports 11..14 and 18..23 and those above 26 have no queue counters.
bool queue_port_refused(u32 port) { return (port >= 11 && port <= 14) || (port >= 18 && port <= 23) || port > 26; }

u32 queue_cnt(const char *fn, u32 dev_id, u32 port, const char *call, CosGet get, const char *label) {
  // Checked before any read, so a refused port touches no hardware. Port 12 prints the error and
  // returns 1, while port 15 or 24 goes on to the eight COS lines. Only the queue rx/tx commands
  // use this filter; the TSN ones do not.
  if (queue_port_refused(port)) {
    PLIX_COMM_TRACE_ERROR("Error! port_id %d is invalid\n", port);
    return 1;
  }
  return cos_lines(fn, dev_id, port, call, get, label);
}

// Where an output port's count comes from: its LIF0 EOP counter, or one of
// the other counters.
struct OutPort {
  // Inclusive port range: {16, 26} covers 11 ports.
  u32 first, last;
  // Otherwise an index into dpp_odma_stat_other_cnt_get, and that one counter is read for every
  // port in the range.
  int other;  // -1: LIF0 EOP counter of the port
};
// Ports 0..9 and 16..26 read their own LIF0 EOP counter, while 113, 114 and 117 take other
// counters 4, 3 and 1. Ports 10..15, 27..112, 115, 116 and those above 117 are never printed by
// the output-port command.
const OutPort kOutPorts[] = {{0, 9, -1}, {16, 26, -1}, {113, 113, 4}, {114, 114, 3}, {117, 117, 1}};

}  // namespace

extern "C" {

u32 diag_dpp_odma_saip_prt(u32 dev_id) {
  // Each of these four commands reads one device-wide value through one_value and prints it beside
  // its label.
  return one_value(__func__, dev_id, "dpp_odma_fabric_or_saip_get", dpp_odma_fabric_or_saip_get, "odma_saip_en:");
}
u32 diag_dpp_odma_ecc_bypass_prt(u32 dev_id) {
  return one_value(__func__, dev_id, "dpp_odma_ecc_bypass_get", dpp_odma_ecc_bypass_get, "ecc_bypass:");
}
u32 diag_dpp_odma_max_pkt_len_prt(u32 dev_id) {
  return one_value(__func__, dev_id, "dpp_odma_max_pkt_len_get", dpp_odma_max_pkt_len_get, "max_pkt_len:");
}
u32 diag_dpp_odma_tdm_err_nor_sp_prt(u32 dev_id) {
  return one_value(__func__, dev_id, "dpp_odma_tdm_err_nor_sp_get", dpp_odma_tdm_err_nor_sp_get, "tdm_err_nor_sp:");
}

u32 diag_dpp_odma_aging_cfg_set(u32 dev_id, u32 age_en, u32 age_mode, u32 value_time, u32 value_room, u32 out_cnt) {
  // Aggregate initialization fills DPP_ODMA_AGING_CFG_T in its field order, so the five arguments
  // must stay in that order, with age_en first and out_cnt last.
  const DPP_ODMA_AGING_CFG_T cfg{age_en, age_mode, value_time, value_room, out_cnt};
  DPP_CALL(dev_id, "dpp_odma_aging_cfg_wr", dpp_odma_aging_cfg_wr(dev_id, &cfg));
  return 0;
}

u32 diag_dpp_odma_aging_cfg_prt(u32 dev_id) {
  static const char *const labels[5] = {"odma_age_en:", "odma_age_mode:", "odma_age_value_time:",
                                        "odma_age_value_room:", "odma_age_out_cnt:"};
  DPP_ODMA_AGING_CFG_T cfg{};
  DPP_CALL(dev_id, "dpp_odma_aging_cfg_rd", dpp_odma_aging_cfg_rd(dev_id, &cfg));
  // The labels are matched to the record's words by position, so they follow the same field order
  // the setter above fills.
  cnt_lines(labels, nppu_diag::words_of(cfg));
  return 0;
}

u32 diag_dpp_odma_fc_mode_prt(u32 dev_id) {
  u32 mode = 0;
  DPP_CALL(dev_id, "dpp_odma_fc_mode_get", dpp_odma_fc_mode_get(dev_id, &mode));
  // Any nonzero mode is reported as packet flow control, and zero as block flow control.
  PLIX_COMM_PRINT(mode != 0 ? "ODMA FC MODE SET AS PKT_FC_MODE\n" : "ODMA FC MODE SET AS BLOCK_FC_MODE\n");
  return 0;
}

u32 diag_dpp_odma_weight_cfg_prt(u32 dev_id) {
  u32 tm = 0, pp = 0;
  DPP_CALL(dev_id, "dpp_odma_tm_weight_get", dpp_odma_tm_weight_get(dev_id, &tm));
  DPP_CALL(dev_id, "dpp_odma_pp_weight_get", dpp_odma_pp_weight_get(dev_id, &pp));
  PLIX_COMM_DBGCNT32_PRINT("odma_tm_weight:", tm);
  PLIX_COMM_DBGCNT32_PRINT("odma_pp_weight:", pp);
  return 0;
}

// The enable goes first: a refused enable leaves the token as it was.
u32 diag_dpp_odma_no_tm_token_set(u32 dev_id, u32 port_no, u32 no_tm_token_value, u32 enable) {
  DPP_CALL(dev_id, "dpp_odma_cfg_shap_enable_set", dpp_odma_cfg_shap_enable_set(dev_id, port_no, enable));
  DPP_CALL(dev_id, "dpp_odma_no_tm_token_set", dpp_odma_no_tm_token_set(dev_id, port_no, no_tm_token_value));
  return 0;
}

u32 diag_dpp_odma_tm_token_set(u32 dev_id, u32 port_no, u32 no_tm_token_value, u32 enable) {
  // Same order as the non-TM command: the TM shaping enable is written before the TM token value.
  DPP_CALL(dev_id, "dpp_odma_cfg_tm_shap_enable_set", dpp_odma_cfg_tm_shap_enable_set(dev_id, port_no, enable));
  DPP_CALL(dev_id, "dpp_odma_tm_token_set", dpp_odma_tm_token_set(dev_id, port_no, no_tm_token_value));
  return 0;
}

u32 diag_dpp_odma_no_tm_token_value_prt(u32 dev_id, u32 port_id) {
  return port_value(__func__, dev_id, port_id, "dpp_odma_no_tm_token_get", dpp_odma_no_tm_token_get,
                    "no_tm_token_value:");
}
u32 diag_dpp_odma_tm_token_value_prt(u32 dev_id, u32 port_id) {
  return port_value(__func__, dev_id, port_id, "dpp_odma_tm_token_get", dpp_odma_tm_token_get, "tm_token_value:");
}
u32 diag_dpp_odma_no_tm_shape_enable_prt(u32 dev_id, u32 port_id) {
  // The enable getters go through port_value, so their output has the same "port_id: N, label
  // 0x..." shape as the token values.
  return port_value(__func__, dev_id, port_id, "dpp_odma_cfg_shap_enable_get", dpp_odma_cfg_shap_enable_get,
                    "no_tm_shape_enabel:");
}
u32 diag_dpp_odma_tm_shape_enable_prt(u32 dev_id, u32 port_id) {
  return port_value(__func__, dev_id, port_id, "dpp_odma_cfg_tm_shap_enable_get", dpp_odma_cfg_tm_shap_enable_get,
                    "tm_shape_enabel:");
}

u32 diag_dpp_odma_tdm_port_map_prt(u32 dev_id, u32 src_port) {
  u32 dest = 0;
  DPP_CALL(dev_id, "dpp_odma_tdm_port_map_get", dpp_odma_tdm_port_map_get(dev_id, src_port, &dest));
  PLIX_COMM_PRINT("tdm port map  src_port: %d  dest_port: %d ", src_port, dest);
  return 0;
}

u32 diag_dpp_odma_tdm_said_map_prt(u32 dev_id, u32 src_port) {
  u32 said = 0;
  DPP_CALL(dev_id, "dpp_odma_tdm_said_map_get", dpp_odma_tdm_said_map_get(dev_id, src_port, &said));
  PLIX_COMM_PRINT("tdm said map  src_port: %d  said: %d ", src_port, said);
  return 0;
}

u32 diag_dpp_odma_safh_prt(u32 dev_id, u32 src_port) {
  u32 w[5] = {};
  // The five out-parameters land in w[0]..w[4] in the same order as the labels below: type,
  // src_sa_id, out_phy_port, offset, multicast_id.
  DPP_CALL(dev_id, "dpp_odma_safh_get", dpp_odma_safh_get(dev_id, src_port, &w[0], &w[1], &w[2], &w[3], &w[4]));
  static const char *const labels[5] = {"odma safh type:", "odma safh src_sa_id:", "odma safh out_phy_port:",
                                        "odma safh offset:", "odma safh multicast_id:"};
  PLIX_COMM_DBGCNT32_PRINT("odma safh src_port:", src_port);
  cnt_lines(labels, w);
  return 0;
}

u32 diag_dpp_odma_cnt_prt(u32 dev_id) {
  // A nonzero code from the 50-counter table is returned at once, so the quemng error counter is
  // read only after the whole table has printed.
  if (u32 rc = indexed_table(__func__, dev_id, "dpp_odma_stat_other_cnt_get", dpp_odma_stat_other_cnt_get,
                             g_odma_stat_cnt_str, 50))
    return rc;
  u32 v = 0;
  DPP_CALL(dev_id, "dpp_odma_quemng_err_cnt_get", dpp_odma_quemng_err_cnt_get(dev_id, &v));
  PLIX_COMM_PRINT("%-40s\t0x%08x\n", "odma_quemng_in_err_cnt", v);
  return 0;
}

u32 diag_dpp_odma_outport_cnt_prt(u32 dev_id) {
  // Only nonzero counts are printed, so an idle device produces no output from this command.
  for (const OutPort &o : kOutPorts) {
    for (u32 port = o.first; port <= o.last; ++port) {
      u32 v = 0;
      if (o.other < 0) {
        DPP_CALL(dev_id, "dpp_odma_lif0_port_eop_cnt_get", dpp_odma_lif0_port_eop_cnt_get(dev_id, port, &v));
      } else {
        // Example: for port 113, o.other is 4, so other counter 4 is read and shown as port 113's
        // output count.
        DPP_CALL(dev_id, "dpp_odma_stat_other_cnt_get",
                 dpp_odma_stat_other_cnt_get(dev_id, static_cast<u32>(o.other), &v));
      }
      if (v != 0) PLIX_COMM_PRINT("===odma_port[%d] output_cnt:0x%x \n", port, v);
    }
  }
  return 0;
}

u32 diag_dpp_odma_lif0_eop_cnt_prt(u32 dev_id) {
  // Covers the ten LIF0 ports 0..9. The first failing port returns its code and later ports are
  // not read.
  for (u32 port = 0; port <= 9; ++port)
    if (u32 rc = eop_line(__func__, dev_id, port, "dpp_odma_lif0_port_eop_cnt_get", dpp_odma_lif0_port_eop_cnt_get,
                          "odma lif0 port: %d  eop_cnt: %d \n"))
      return rc;
  return 0;
}

u32 diag_dpp_odma_eop_by_index_cnt_prt(u32 dev_id, u32 port) {
  // A single caller-chosen port, passed to the getter with no range check here.
  return eop_line(__func__, dev_id, port, "dpp_odma_lif0_port_eop_cnt_get", dpp_odma_lif0_port_eop_cnt_get,
                  "odma lif0 port: %d  eop_cnt: %d \n");
}

u32 diag_dpp_odma_lif1_eop_cnt_prt(u32 dev_id) {
  // LIF1 is swept over ports 0..7 only, eight lines.
  for (u32 port = 0; port <= 7; ++port)
    if (u32 rc = eop_line(__func__, dev_id, port, "dpp_odma_lif1_port_eop_cnt_get", dpp_odma_lif1_port_eop_cnt_get,
                          "odma lif1 port: %d  eop_cnt: %d \n"))
      return rc;
  return 0;
}

u32 diag_dpp_odma_fc_cnt_prt(u32 dev_id) {
  // Sweeps ports 0..47 with only_set true, so only ports whose LIF0 flow-control counter is
  // nonzero print.
  for (u32 port = 0; port < 48; ++port)
    if (u32 rc = fc_line(__func__, dev_id, port, "dpp_odma_stat_lif0_fc_get", dpp_odma_stat_lif0_fc_get,
                         " odma lif0_fc cnt : ", true))
      return rc;
  return 0;
}

u32 diag_dpp_odma_lif0_fc_cnt_prt(u32 dev_id, u32 port_id) {
  return fc_line(__func__, dev_id, port_id, "dpp_odma_stat_lif0_fc_get", dpp_odma_stat_lif0_fc_get,
                 " odma lif0_fc cnt : ", false);
}
u32 diag_dpp_odma_lifc_fc_cnt_prt(u32 dev_id, u32 port_id) {
  return fc_line(__func__, dev_id, port_id, "dpp_odma_stat_lifc_fc_get", dpp_odma_stat_lifc_fc_get,
                 " odma lifc_fc cnt : ", false);
}
u32 diag_dpp_odma_lif1_fc_cnt_prt(u32 dev_id, u32 port_id) {
  return fc_line(__func__, dev_id, port_id, "dpp_odma_stat_lif1_fc_get", dpp_odma_stat_lif1_fc_get,
                 " odma lif1_fc cnt : ", false);
}

u32 diag_dpp_odma_lif0_pfc_cnt_prt(u32 dev_id, u32 port_id) {
  // Eight per-COS PFC lines for the port, with no refused-port check, unlike the queue commands.
  return cos_lines(__func__, dev_id, port_id, "dpp_odma_stat_lif0_pfc_get", dpp_odma_stat_lif0_pfc_get,
                   " odma lif0_pfc cnt : ");
}

u32 diag_dpp_odma_no_lif_fc_cnt_prt(u32 dev_id) {
  return indexed_table(__func__, dev_id, "dpp_odma_stat_other_fc_get", dpp_odma_stat_other_fc_get,
                       kOdmaOtherFcLabels, 16);
}

u32 diag_dpp_odma_tsn_queue_tx_cnt_prt(u32 dev_id, u32 port) {
  // The TSN queue counters skip the refused-port filter that queue_cnt applies.
  return cos_lines(__func__, dev_id, port, "dpp_odma_stat_tsn_queue_tx_cnt_get", dpp_odma_stat_tsn_queue_tx_cnt_get,
                   " odma tsn queue tx cnt : ");
}
u32 diag_dpp_odma_tsn_queue_rx_cnt_prt(u32 dev_id, u32 port) {
  return cos_lines(__func__, dev_id, port, "dpp_odma_stat_tsn_queue_rx_cnt_get", dpp_odma_stat_tsn_queue_rx_cnt_get,
                   " odma tsn queue rx cnt : ");
}
u32 diag_dpp_odma_queue_rx_cnt_prt(u32 dev_id, u32 port) {
  // Goes through queue_cnt, so ports 11..14, 18..23 and those above 26 return 1 without any read.
  return queue_cnt(__func__, dev_id, port, "dpp_odma_stat_queue_rx_cnt_get", dpp_odma_stat_queue_rx_cnt_get,
                   " odma tsn queue rx cnt : ");
}
u32 diag_dpp_odma_queue_tx_cnt_prt(u32 dev_id, u32 port) {
  return queue_cnt(__func__, dev_id, port, "dpp_odma_stat_queue_tx_cnt_get", dpp_odma_stat_queue_tx_cnt_get,
                   " odma tsn queue tx cnt : ");
}

// FIFO programmable-full thresholds: the getter's name, " = ", the value.
#define NPPU_FIFO_PRT(stem)                                                                 \
  u32 diag_dpp_odma_##stem##_prt(u32 dev_id) {                                              \
    u32 v = 0;                                                                              \
    DPP_CALL(dev_id, "dpp_odma_" #stem "_get", dpp_odma_##stem##_get(dev_id, &v));          \
    PLIX_COMM_PRINT("dpp_odma_" #stem "_get = %d\n", v);                                    \
    return 0;                                                                               \
  }
// Each line defines one extern "C" command. For example, NPPU_FIFO_PRT(pp_prog_full_cfg_a) gives
// diag_dpp_odma_pp_prog_full_cfg_a_prt, which reads dpp_odma_pp_prog_full_cfg_a_get and prints
// "dpp_odma_pp_prog_full_cfg_a_get = <value>" in decimal.
NPPU_FIFO_PRT(ifbcmd_prog_full_cfg_a)
NPPU_FIFO_PRT(ifbcmd_prog_full_cfg_n)
NPPU_FIFO_PRT(etm_nor_prog_full_cfg_a)
NPPU_FIFO_PRT(etm_nor_prog_full_cfg_n)
NPPU_FIFO_PRT(pp_prog_full_cfg_a)
NPPU_FIFO_PRT(pp_prog_full_cfg_n)
NPPU_FIFO_PRT(etm_prog_full_cfg_a)
NPPU_FIFO_PRT(etm_prog_full_cfg_n)
NPPU_FIFO_PRT(etm_nrdcnt_prog_full_cfg_a)
NPPU_FIFO_PRT(etm_nrdcnt_prog_full_cfg_n)
#undef NPPU_FIFO_PRT

}  // extern "C"
