// PBU and IDMA threshold, configuration and counter commands.
#include <cstring>

#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_pbu.h"

// Module path used by nppu_diag::one_value and dpp_comm::call_fail_nodev in this file.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_pbu.cpp"

namespace {

using nppu_diag::cnt_lines;

// Highest port cleared by diag_dpp_peak_all_port_clr. The loop is inclusive, so it covers 119
// ports, 0..118.
constexpr u32 kPbuPortMax = 118;
constexpr u32 kAllPorts = 128;       // ports 0..127 of the all-port prints
// Upper bound for the range check of diag_dpp_pbu_port_ptr_cnt_prt, wider than the 128 ports swept
// by diag_dpp_pbu_ptr_using_prt.
constexpr u32 kPtrPortMax = 196;
// Upper bound given to the range check of the single-port IDMA commands.
constexpr u32 kIdmaPortMax = 128;
// Number of entries diag_dpp_pbu_stat_ifb_data_all_ptr walks, indexes 0..16383.
constexpr u32 kIfbEntries = 16384;
// 32-bit words read and printed per IFB entry, 512 bytes of stack buffer per read.
constexpr u32 kIfbWords = 128;

using nppu_diag::words_of;

// Reads the port's thresholds, replaces words first.., writes them back.
u32 port_th_update(const char *fn, u32 dev_id, u32 port_id, u32 first, std::initializer_list<u32> values) {
  // Read-modify-write: the record is read first so words outside the replaced span keep their
  // hardware values. Example: first 3 with eight values replaces words 3..10 (idma_th_cos0..7 in
  // the print command) and keeps lif_th, lif_prv and idma_prv.
  DPP_PBU_PORT_TH_T th{};
  DPP_CALL_F(fn, dev_id, "dpp_pbu_port_th_get", dpp_pbu_port_th_get(dev_id, port_id, &th));
  u32 *w = words_of(th);
  // Callers keep first plus the value count within the record's 11 words: 0 with 3 values ends at
  // word 2, and 3 with 8 values ends at word 10.
  for (u32 v : values) w[first++] = v;
  DPP_CALL_F(fn, dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, port_id, &th));
  return 0;
}

// Reads the multicast COS record, replaces the thresholds and modes of COS
// first..first+3 from (th, mode) pairs, writes it back.
u32 mc_cos_update(const char *fn, u32 dev_id, u32 first, const u32 (&pairs)[8]) {
  // Thresholds sit in words 0..7 and modes in words 8..15, by COS, as the print command reads
  // them. Example: first 4 puts t4..t7 in words 4..7 and m4..m7 in 12..15, leaving COS 0..3
  // unchanged.
  DPP_PBU_MC_COS_PARA_T para{};
  DPP_CALL_F(fn, dev_id, "dpp_pbu_mc_cos_para_get", dpp_pbu_mc_cos_para_get(dev_id, &para));
  u32 *w = words_of(para);
  for (u32 k = 0; k < 4; ++k) {
    w[first + k] = pairs[2 * k];
    w[8 + first + k] = pairs[2 * k + 1];
  }
  DPP_CALL_F(fn, dev_id, "dpp_pbu_mc_cos_para_set", dpp_pbu_mc_cos_para_set(dev_id, &para));
  return 0;
}

// Pairs a getter with the name handed to DPP_CALL, so a failed read is reported under that name.
struct Getter {
  const char *call;
  u32 (*get)(u32, u32 *);
};

// The three IDMA counters of a port, the totals and their texts.
struct IdmaCnt {
  const char *call;
  u32 (*port_get)(u32, u32, u32 *);
};
const IdmaCnt kIdma[3] = {
    {"dpp_idma_stat_port_to_isu_cnt_get", dpp_idma_stat_port_to_isu_cnt_get},
    {"dpp_idma_stat_port_to_isu_err_cnt_get", dpp_idma_stat_port_to_isu_err_cnt_get},
    {"dpp_idma_stat_port_disc_cnt_get", dpp_idma_stat_port_disc_cnt_get},
};
const Getter kIdmaTotals[3] = {
    {"dpp_idma_stat_to_isu_total_cnt_get", dpp_idma_stat_to_isu_total_cnt_get},
    {"dpp_idma_stat_to_isu_err_total_cnt_get", dpp_idma_stat_to_isu_err_total_cnt_get},
    {"dpp_idma_stat_disc_total_cnt_get", dpp_idma_stat_disc_total_cnt_get},
};
const char *const kIdmaPortFmt[3] = {"port[%d]_idma_output: 0x%x \n", "port[%d]_idma_output_error: 0x%x \n",
                                     "port[%d]_idma_discard: 0x%x \n"};

// Port commands print counters 'which' of one port 0..128.
u32 idma_port_prt(const char *fn, u32 dev_id, u32 port, std::initializer_list<u32> which) {
  // Checked before any counter of the port is read.
  DPP_CHK_RANGE_F(fn, dev_id, port, 0, kIdmaPortMax);
  // which holds kIdma indexes 0..2. Each selected counter is read and printed in the order given.
  for (u32 k : which) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, kIdma[k].call, kIdma[k].port_get(dev_id, port, &v));
    PLIX_COMM_PRINT(kIdmaPortFmt[k], port, v);
  }
  return 0;
}

// Ports 0..127 of one IDMA counter: a block per non-zero port, then the total.
u32 idma_all_port_prt(const char *fn, u32 dev_id, u32 k, const char *port_label, const char *total_header,
                      const char *total_label) {
  // k must be 0..2. A port whose counter is zero prints nothing, so only active ports get a block.
  for (u32 port = 0; port < kAllPorts; ++port) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, kIdma[k].call, kIdma[k].port_get(dev_id, port, &v));
    if (v == 0) continue;
    PLIX_COMM_PRINT("\n******PORT %d******\n", port);
    PLIX_COMM_DBGCNT32_PRINT(port_label, v);
  }
  u32 total = 0;
  // The total comes from the matching kIdmaTotals getter, not from summing the port values printed
  // above.
  DPP_CALL_F(fn, dev_id, kIdmaTotals[k].call, kIdmaTotals[k].get(dev_id, &total));
  PLIX_COMM_PRINT("%s", total_header);
  PLIX_COMM_DBGCNT32_PRINT(total_label, total);
  return 0;
}

u32 total_ptr_lines(const char *fn, u32 dev_id, const char *const (&labels)[4]) {
  // Uses the same record and word order as the totals block of diag_dpp_pbu_ptr_using_prt: total,
  // IDMA public, LIF public, MC total.
  DPP_PBU_STAT_CNT_PARA_T para{};
  DPP_CALL_F(fn, dev_id, "dpp_pbu_stat_cnt_para_get", dpp_pbu_stat_cnt_para_get(dev_id, &para));
  cnt_lines(labels, words_of(para));
  return 0;
}

}  // namespace

extern "C" {

// ---- thresholds and configuration ----

u32 diag_dpp_pbu_public_th_set(u32 dev_id, u32 idma_public_th, u32 lif_public_th, u32 idma_total_th, u32 lif_total_th,
                               u32 mc_total_th) {
  // setters and th are indexed together, so entry i pairs each setter with its argument.
  static const struct {
    const char *call;
    u32 (*set)(u32, u32);
  } setters[5] = {{"dpp_pbu_idma_public_th_set", dpp_pbu_idma_public_th_set},
                  {"dpp_pbu_lif_public_th_set", dpp_pbu_lif_public_th_set},
                  {"dpp_pbu_idma_total_th_set", dpp_pbu_idma_total_th_set},
                  {"dpp_pbu_lif_total_th_set", dpp_pbu_lif_total_th_set},
                  {"dpp_pbu_mc_total_th_set", dpp_pbu_mc_total_th_set}};
  const u32 th[5] = {idma_public_th, lif_public_th, idma_total_th, lif_total_th, mc_total_th};
  for (u32 i = 0; i < 5; ++i) {
    // Stops at the first failing setter and returns call_fail_nodev's result. Earlier setters stay
    // written and later ones are not called. Example: if the LIF total setter fails, both public
    // thresholds and the IDMA total are already set, but the MC total is not.
    if (u32 rc = setters[i].set(dev_id, th[i]))
      return dpp_comm::call_fail_nodev(DPP_MODULE_PATH, __LINE__, __func__, setters[i].call, rc);
  }
  return 0;
}

u32 diag_dpp_pbu_public_th_prt(u32 dev_id) {
  static const Getter getters[5] = {{"dpp_pbu_idma_public_th_get", dpp_pbu_idma_public_th_get},
                                    {"dpp_pbu_lif_public_th_get", dpp_pbu_lif_public_th_get},
                                    {"dpp_pbu_idma_total_th_get", dpp_pbu_idma_total_th_get},
                                    {"dpp_pbu_lif_total_th_get", dpp_pbu_lif_total_th_get},
                                    {"dpp_pbu_mc_total_th_get", dpp_pbu_mc_total_th_get}};
  static const char *const labels[5] = {"pbu idma public th : ", "pbu lif public th : ", "pbu idma total th : ",
                                        "pbu lif total th : ", "pbu mc total th : "};
  u32 th[5] = {};
  // Read in the same order as the setter table, then printed together by cnt_lines.
  for (u32 i = 0; i < 5; ++i) DPP_CALL(dev_id, getters[i].call, getters[i].get(dev_id, &th[i]));
  cnt_lines(labels, th);
  return 0;
}

u32 diag_dpp_pbu_port_th_set_2(u32 dev_id, u32 port_id, u32 lif_th, u32 lif_prv, u32 idma_prv) {
  // Replaces words 0..2 (lif_th, lif_prv, idma_prv); the eight COS thresholds keep their values.
  return port_th_update(__func__, dev_id, port_id, 0, {lif_th, lif_prv, idma_prv});
}

u32 diag_dpp_pbu_port_th_set_1(u32 dev_id, u32 port_id, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5, u32 c6,
                               u32 c7) {
  // The eight COS values go to words 3..10, leaving the first three port words unchanged.
  return port_th_update(__func__, dev_id, port_id, 3, {c0, c1, c2, c3, c4, c5, c6, c7});
}

u32 diag_dpp_pbu_port_th_prt(u32 dev_id, u32 port_id) {
  static const char *const fmts[11] = {"lif_th:   %d \n",       "lif_prv:  %d \n",       "idma_prv: %d \n",
                                       "idma_th_cos0: %d \n", "idma_th_cos1: %d \n", "idma_th_cos2: %d \n",
                                       "idma_th_cos3: %d \n", "idma_th_cos4: %d \n", "idma_th_cos5: %d \n",
                                       "idma_th_cos6: %d \n", "idma_th_cos7: %d \n"};
  DPP_PBU_PORT_TH_T th{};
  DPP_CALL(dev_id, "dpp_pbu_port_th_get", dpp_pbu_port_th_get(dev_id, port_id, &th));
  PLIX_COMM_PRINT("port_id: %d \n", port_id);
  // Word i is printed with fmts[i]: the three port values, then the COS 0..7 thresholds.
  for (u32 i = 0; i < 11; ++i) PLIX_COMM_PRINT(fmts[i], words_of(th)[i]);
  return 0;
}

u32 diag_dpp_pbu_cos_th_set(u32 dev_id, u32 port_id, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5, u32 c6,
                            u32 c7) {
  // Unlike the port threshold commands, this writes the whole record without reading it first, so
  // all eight COS values are always replaced.
  const DPP_PBU_PORT_COS_TH_T th{c0, c1, c2, c3, c4, c5, c6, c7};
  DPP_CALL(dev_id, "dpp_pbu_port_cos_th_set", dpp_pbu_port_cos_th_set(dev_id, port_id, &th));
  return 0;
}

u32 diag_dpp_pbu_cos_th_prt(u32 dev_id, u32 port_id) {
  DPP_PBU_PORT_COS_TH_T th{};
  DPP_CALL(dev_id, "dpp_pbu_port_cos_th_get", dpp_pbu_port_cos_th_get(dev_id, port_id, &th));
  PLIX_COMM_PRINT("port_id: %d \n", port_id);
  for (u32 cos = 0; cos < 8; ++cos) PLIX_COMM_PRINT("cos%d_th: %d \n", cos, words_of(th)[cos]);
  return 0;
}

u32 diag_dpp_pbu_cfg_mc_cos_para_set_1(u32 dev_id, u32 t0, u32 m0, u32 t1, u32 m1, u32 t2, u32 m2, u32 t3, u32 m3) {
  // Sets COS 0..3 from (threshold, mode) pairs; COS 4..7 keep their values.
  return mc_cos_update(__func__, dev_id, 0, {t0, m0, t1, m1, t2, m2, t3, m3});
}

u32 diag_dpp_pbu_cfg_mc_cos_para_set_2(u32 dev_id, u32 t4, u32 m4, u32 t5, u32 m5, u32 t6, u32 m6, u32 t7, u32 m7) {
  return mc_cos_update(__func__, dev_id, 4, {t4, m4, t5, m5, t6, m6, t7, m7});
}

u32 diag_dpp_pbu_mc_cos_para_print(u32 dev_id) {
  DPP_PBU_MC_COS_PARA_T para{};
  DPP_CALL(dev_id, "dpp_pbu_mc_cos_para_get", dpp_pbu_mc_cos_para_get(dev_id, &para));
  const u32 *w = words_of(para);
  for (u32 cos = 0; cos < 8; ++cos) {
    // Per COS the mode line prints before the threshold line, although modes are stored after all
    // the thresholds.
    PLIX_COMM_PRINT("mc_cos%d_mode: %d \n", cos, w[8 + cos]);
    PLIX_COMM_PRINT("mc_cos%d_th  : %d \n", cos, w[cos]);
  }
  return 0;
}

u32 diag_dpp_peak_all_port_clr(u32 dev_id) {
  // Each port has its clear bit raised, held for a 100-microsecond pause, then dropped, so no port
  // the loop reaches is left with the bit set.
  for (u32 port = 0; port <= kPbuPortMax; ++port) {
    DPP_CALL(dev_id, "dpp_pbu_peak_port_cnt_clr_set", dpp_pbu_peak_port_cnt_clr_set(dev_id, port, 1));
    plix_comm_usleep(100);
    DPP_CALL(dev_id, "dpp_pbu_peak_port_cnt_clr_set", dpp_pbu_peak_port_cnt_clr_set(dev_id, port, 0));
  }
  return 0;
}

u32 diag_dpp_pbu_saip_prt(u32 dev_id) {
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_pbu_sa_ip_en_get", dpp_pbu_sa_ip_en_get,
                              "pbu_saip_en:");
}

u32 diag_dpp_pbu_cfg_cnt_mode_prt(u32 dev_id) {
  static const Getter getters[4] = {{"dpp_pbu_cnt_ovfl_mode_get", dpp_pbu_cnt_ovfl_mode_get},
                                    {"dpp_pbu_cnt_rdclr_mode_get", dpp_pbu_cnt_rdclr_mode_get},
                                    {"dpp_idma_cfg_cnt_ovfl_mode_get", dpp_idma_cfg_cnt_ovfl_mode_get},
                                    {"dpp_idma_cfg_cnt_rdclr_mode_get", dpp_idma_cfg_cnt_rdclr_mode_get}};
  static const char *const fmts[4] = {"pbu_cfg_cnt_ovfl_mode: %d \n", "pbu_cfg_cnt_rdclr_mode: %d \n",
                                      "idma_cfg_cnt_ovfl_mode: %d \n", "idma_cfg_cnt_rdclr_mode: %d \n"};
  u32 v[4] = {};
  // All four modes are read first, then printed in the same order as the getters.
  for (u32 i = 0; i < 4; ++i) DPP_CALL(dev_id, getters[i].call, getters[i].get(dev_id, &v[i]));
  for (u32 i = 0; i < 4; ++i) PLIX_COMM_PRINT(fmts[i], v[i]);
  return 0;
}

u32 diag_dpp_pbu_mc_diff_th_prt(u32 dev_id) {
  u32 v = 0;
  DPP_CALL(dev_id, "dpp_pbu_mc_diff_th_get", dpp_pbu_mc_diff_th_get(dev_id, &v));
  PLIX_COMM_PRINT("pbu mc diff th: %d \n", v);
  return 0;
}

u32 diag_dpp_pbu_cfg_peak_port_cnt_clr_en_prt(u32 dev_id, u32 port) {
  u32 v = 0;
  DPP_CALL(dev_id, "dpp_pbu_peak_port_cnt_clr_get", dpp_pbu_peak_port_cnt_clr_get(dev_id, port, &v));
  PLIX_COMM_DBGCNT32_PRINT("pbu_cfg_peak_port_cnt_clr_en:", v);
  return 0;
}

u32 diag_dpp_pbu_init_done_prt(u32 dev_id) {
  u32 ram = 0, fifo = 0;
  // RAM and free-pointer init checks are separate calls, printed as ram then fifo.
  DPP_CALL(dev_id, "dpp_pbu_stat_thram_init_done_check", dpp_pbu_stat_thram_init_done_check(dev_id, &ram));
  DPP_CALL(dev_id, "dpp_pbu_stat_fptr_init_done_check", dpp_pbu_stat_fptr_init_done_check(dev_id, &fifo));
  PLIX_COMM_DBGCNT32_PRINT("pbu_init_ram_done:", ram);
  PLIX_COMM_DBGCNT32_PRINT("pbu_init_fifo_done:", fifo);
  return 0;
}

u32 diag_dpp_pbu_fc_rdy_prt(u32 dev_id) {
  static const char *const labels[4] = {"pbu_oam_send_fc_rdy", "pbu_odma_fc_rdy", "pbu_tm_fc_rdy",
                                        "pbu_idma_cos_rdy"};
  DPP_PBU_FC_RDY_T rdy{};
  DPP_CALL(dev_id, "dpp_pbu_fc_rdy_get", dpp_pbu_fc_rdy_get(dev_id, &rdy));
  cnt_lines(labels, words_of(rdy));
  return 0;
}

u32 diag_dpp_pbu_lif_fc_rdy_prt(u32 dev_id) {
  // From the last record word (CGE0) to the first (IPG1).
  static const char *const labels[5] = {"pbu_ipg1_fc_rdy 27-25", "pbu_ipg0_fc_rdy 24-16", "pbu_xge_fc_rdy   9-8 ",
                                        "pbu_cge1_fc_rdy  7-4 ", "pbu_cge0_fc_rdy  3-0 "};
  DPP_PBU_LIF_FC_RDY_T rdy{};
  DPP_CALL(dev_id, "dpp_pbu_lif_fc_rdy_get", dpp_pbu_lif_fc_rdy_get(dev_id, &rdy));
  // Counts down with test-then-decrement, so i takes 4..0 and the unsigned counter never wraps;
  // labels[4] prints first.
  for (u32 i = 5; i-- > 0;) PLIX_COMM_DBGCNT32_PRINT(labels[i], words_of(rdy)[i]);
  return 0;
}

u32 diag_dpp_pbu_lif_pfc_rdy_prt(u32 dev_id) {
  static const char *const labels[7] = {"pbu_lif_group0_pfc_rdy0  3-0 ", "pbu_lif_group0_pfc_rdy1  7-4 ",
                                        "pbu_lif_group0_pfc_rdy2 11-8 ", "pbu_lif_group0_pfc_rdy3 15-12",
                                        "pbu_lif_group0_pfc_rdy4 19-16", "pbu_lif_group0_pfc_rdy5 23-20",
                                        "pbu_lif_group0_pfc_rdy6 27-24"};
  u32 w[12] = {};
  // The getter fills a 12-word buffer. The seven labels name the group 0 fields from bits 3-0 up
  // to 27-24.
  DPP_CALL(dev_id, "dpp_pbu_lif_pfc_rdy_get", dpp_pbu_lif_pfc_rdy_get(dev_id, w));
  cnt_lines(labels, w);
  return 0;
}

u32 diag_dpp_pbu_pktrx_mr_pfc_rdy_prt(u32 dev_id) {
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_pbu_pktrx_mr_pfc_get", dpp_pbu_pktrx_mr_pfc_get,
                              "pbu_mr_pfc 7:0 ");
}

u32 diag_dpp_pbu_fc_pfc_rdy_prt(u32 dev_id) {
  // Runs the four ready prints in order: general FC, LIF FC, LIF PFC, then MR PFC.
  DPP_CALL(dev_id, "diag_dpp_pbu_fc_rdy_prt", diag_dpp_pbu_fc_rdy_prt(dev_id));
  DPP_CALL(dev_id, "diag_dpp_pbu_lif_fc_rdy_prt", diag_dpp_pbu_lif_fc_rdy_prt(dev_id));
  DPP_CALL(dev_id, "diag_dpp_pbu_lif_pfc_rdy_prt", diag_dpp_pbu_lif_pfc_rdy_prt(dev_id));
  DPP_CALL(dev_id, "diag_dpp_pbu_pktrx_mr_pfc_rdy_prt", diag_dpp_pbu_pktrx_mr_pfc_rdy_prt(dev_id));
  return 0;
}

u32 diag_dpp_pbu_pfc_delay_time_prt(u32 dev_id) {
  u32 high = 0, low = 0;
  // One call fills both the high and the low delay time.
  DPP_CALL(dev_id, "dpp_pbu_pfc_delay_time_get", dpp_pbu_pfc_delay_time_get(dev_id, &high, &low));
  PLIX_COMM_PRINT("PBU PFC DELAY HIGH TIME IS 0x%08x.\n", high);
  PLIX_COMM_PRINT("PBU PFC DELAY LOW  TIME IS 0x%08x.\n", low);
  return 0;
}

// ---- counters ----

u32 diag_dpp_pbu_stat_ifb_data_ptr(u32 dev_id, u32 index) {
  u32 data[kIfbWords];
  // Zeroed so any word the read does not fill prints as 0.
  std::memset(data, 0, sizeof(data));
  DPP_CALL(dev_id, "dpp_pbu_stat_memid_3_read", dpp_pbu_stat_memid_3_read(dev_id, index, data));
  PLIX_COMM_PRINT("data[%d]:", index);
  // Printed from data[127] down to data[0], after the index label, all on one line.
  for (u32 i = kIfbWords; i-- > 0;) PLIX_COMM_PRINT("0x%08x ", data[i]);
  PLIX_COMM_PRINT("\n");
  return 0;
}

u32 diag_dpp_pbu_stat_ifb_data_all_ptr(u32 dev_id) {
  // The return value is discarded, so a failing index does not stop the walk and all 16384 entries
  // are attempted.
  for (u32 index = 0; index < kIfbEntries; ++index) (void)diag_dpp_pbu_stat_ifb_data_ptr(dev_id, index);
  return 0;
}

u32 diag_dpp_pbu_port_ptr_cnt_prt(u32 dev_id, u32 port) {
  // The port is checked against 0..kPtrPortMax before either counter is read.
  DPP_CHK_RANGE(dev_id, port, 0, kPtrPortMax);
  DPP_PBU_PORT_PTR_CNT_T cnt{};
  u32 pub = 0;
  DPP_CALL(dev_id, "dpp_pbu_stat_port_ptr_cnt_get", dpp_pbu_stat_port_ptr_cnt_get(dev_id, port, &cnt));
  DPP_CALL(dev_id, "dpp_pbu_stat_port_public_ptr_cnt_get", dpp_pbu_stat_port_public_ptr_cnt_get(dev_id, port, &pub));
  // Peak and current come from one record; the public count comes from its own getter.
  PLIX_COMM_PRINT("port[%d]_ptr peak cnt: 0x%x \n", port, cnt.peak_cnt);
  PLIX_COMM_PRINT("port[%d]_ptr current cnt: 0x%x \n", port, cnt.cur_cnt);
  PLIX_COMM_PRINT("port[%d] public ptr cnt: 0x%x \n", port, pub);
  return 0;
}

u32 diag_dpp_pbu_ptr_using_prt(u32 dev_id) {
  for (u32 port = 0; port < kAllPorts; ++port) {
    DPP_PBU_PORT_PTR_CNT_T cnt{};
    u32 pub = 0;
    DPP_CALL(dev_id, "dpp_pbu_stat_port_ptr_cnt_get", dpp_pbu_stat_port_ptr_cnt_get(dev_id, port, &cnt));
    DPP_CALL(dev_id, "dpp_pbu_stat_port_public_ptr_cnt_get",
             dpp_pbu_stat_port_public_ptr_cnt_get(dev_id, port, &pub));
    // Ports with zero peak and zero current are skipped even when their public count is nonzero.
    if (cnt.peak_cnt == 0 && cnt.cur_cnt == 0) continue;
    PLIX_COMM_PRINT("\n******PORT %d******\n", port);
    PLIX_COMM_DBGCNT32_PRINT("port ptr using : ", cnt.cur_cnt);
    PLIX_COMM_DBGCNT32_PRINT("peak_port_cnt : ", cnt.peak_cnt);
    PLIX_COMM_DBGCNT32_PRINT("port_public_ptr_cnt :", pub);
  }
  static const char *const labels[4] = {"pbu_ptr_total_cnt:", "pbu_ptr_idma_pub_cnt:", "pbu_ptr_lif_pub_cnt:",
                                        "pbu_ptr_mc_total_cnt:"};
  DPP_PBU_STAT_CNT_PARA_T para{};
  DPP_CALL(dev_id, "dpp_pbu_stat_cnt_para_get", dpp_pbu_stat_cnt_para_get(dev_id, &para));
  // The totals block is printed after the port loop on every call, even when no port printed.
  PLIX_COMM_PRINT("\n******Total Ptr Status******\n");
  cnt_lines(labels, words_of(para));
  return 0;
}

u32 diag_dpp_pbu_other_cnt_prt(u32 dev_id) {
// NPPU_PBU_CNT(x) expands to {"dpp_pbu_stat_x_get", dpp_pbu_stat_x_get}, keeping each name and
// function in step.
#define NPPU_PBU_CNT(stem) {"dpp_pbu_stat_" #stem "_get", dpp_pbu_stat_##stem##_get}
  static const Getter getters[16] = {
      NPPU_PBU_CNT(ifb_req_vld_cnt),       NPPU_PBU_CNT(ifb_rsp_vld_cnt),      NPPU_PBU_CNT(odma_recy_ptr_cnt),
      NPPU_PBU_CNT(mcode_pf_req_cnt),      NPPU_PBU_CNT(mcode_pf_rsp_cnt),     NPPU_PBU_CNT(logic_pf_req_cnt),
      NPPU_PBU_CNT(logic_pf_rsp_cnt),      NPPU_PBU_CNT(ppu_use_ptr_pulse_cnt), NPPU_PBU_CNT(ppu_wb_vld_cnt),
      NPPU_PBU_CNT(ppu_reorder_para_cnt),  NPPU_PBU_CNT(se_dpi_key_vld_cnt),   NPPU_PBU_CNT(se_dpi_rsp_vld_cnt),
      NPPU_PBU_CNT(odma_ifb_rd1_cnt),      NPPU_PBU_CNT(odma_ifb_rd2_cnt),     NPPU_PBU_CNT(mcode_pf_no_rsp_cnt),
      NPPU_PBU_CNT(logic_pf_no_rsp_cnt)};
#undef NPPU_PBU_CNT
  // labels[i] names getters[i], though some texts differ from the getter stems; for example,
  // ppu_reorder_para_cnt prints as ppu_reorder_para_vld_cnt.
  static const char *const labels[16] = {
      "ifb_req_vld_cnt:",       "ifb_rsp_vld_cnt:",        "odma_recy_ptr_cnt:",     "mcode_pf_req_cnt:",
      "mcode_pf_rsp_cnt:",      "logic_pf_req_cnt:",       "logic_pf_rsp_cnt:",      "ppu_use_ptr_pulse_cnt:",
      "ppu_wb_vld_cnt:",        "ppu_reorder_para_vld_cnt:", "se_dpi_key_vld_cnt:",  "se_dpi_rsp_data_vld_cnt:",
      "odma_pbu_ifb_rd1_cnt:",  "odma_pbu_ifb_rd2_cnt:",   "mcode_pf_no_rsp_cnt:",   "logic_pf_no_rsp_cnt:"};
  u32 v[16] = {};
  for (u32 i = 0; i < 16; ++i) DPP_CALL(dev_id, getters[i].call, getters[i].get(dev_id, &v[i]));
  cnt_lines(labels, v);
  return 0;
}

u32 diag_dpp_pbu_total_ptr_cnt_prt(u32 dev_id) {
  static const char *const labels[4] = {"pbu_ptr_total_cnt", "pbu_ptr_idma_pub_cnt", "pbu_ptr_lif_pub_cnt",
                                        "pbu_ptr_mc_total_cnt"};
  // Same record and order as the totals in diag_dpp_pbu_ptr_using_prt, with labels lacking the
  // trailing colon.
  return total_ptr_lines(__func__, dev_id, labels);
}

// The initializer list picks kIdma entries. This command prints all three counters of the port,
// while the next two print only error (1) or discard (2).
u32 diag_dpp_pbu_idma_output_cnt_prt(u32 dev_id, u32 port) { return idma_port_prt(__func__, dev_id, port, {0, 1, 2}); }
u32 diag_dpp_pbu_idma_output_err_cnt_prt(u32 dev_id, u32 port) { return idma_port_prt(__func__, dev_id, port, {1}); }
u32 diag_dpp_pbu_idma_discard_cnt_prt(u32 dev_id, u32 port) { return idma_port_prt(__func__, dev_id, port, {2}); }

u32 diag_dpp_idma_cnt_prt(u32 dev_id) {
  for (u32 port = 0; port < kAllPorts; ++port) {
    u32 v[3] = {};
    for (u32 k = 0; k < 3; ++k) DPP_CALL(dev_id, kIdma[k].call, kIdma[k].port_get(dev_id, port, &v[k]));
    // A port with all three counters at zero prints nothing; otherwise only its nonzero counters
    // get lines.
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
    PLIX_COMM_PRINT("\n************************PORT %d**************************\n", port);
    if (v[0] != 0) PLIX_COMM_PRINT("idma_output_cnt:0x%08x\n", v[0]);
    if (v[1] != 0) PLIX_COMM_PRINT("idma_output_error_cnt: 0x%08x\n", v[1]);
    if (v[2] != 0) PLIX_COMM_PRINT("port idma discard_cnt: 0x%08x\n", v[2]);
  }
  static const char *const labels[3] = {"idma_output_total_cnt : ", "idma_output_err_total_cnt : ",
                                        "idma_disc_total_cnt : "};
  u32 t[3] = {};
  // Totals are read from their own getters and printed on every call, zero or not.
  for (u32 k = 0; k < 3; ++k) DPP_CALL(dev_id, kIdmaTotals[k].call, kIdmaTotals[k].get(dev_id, &t[k]));
  PLIX_COMM_PRINT("************************IDMA_ALL_CNT**************************\n");
  cnt_lines(labels, t);
  return 0;
}

u32 diag_dpp_pbu_idma_all_port_output_err_cnt_prt(u32 dev_id) {
  // k = 1 selects the to-ISU error counter and its total.
  return idma_all_port_prt(__func__, dev_id, 1, "idma_output_error cnt : ", "\n******IDMA_ALLPORT_ERROR:**********\n",
                           "output_err_total_cnt : ");
}

u32 diag_dpp_pbu_idma_all_port_disc_cnt_prt(u32 dev_id) {
  // k = 2 selects the discard counter and its total.
  return idma_all_port_prt(__func__, dev_id, 2, "port idma discard cnt : ", "\n******IDMA_ALLPORT_DISC******\n",
                           "idma_disc_total_cnt : ");
}

}  // extern "C"
