// PKTRX configuration, table, flow-control, microcode configuration and
// counter commands.
#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_ppu.h"

#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_pktrx.cpp"

namespace {

// Highest port the enable setter accepts. It is one above kPrintPortMax, so port 119 can be
// enabled but is never listed by the all-port prints.
constexpr u32 kPortEnMax = 119;   // the port-enable setter
// Last port walked by the all-port prints, which run from 0 up to and including this value, 119
// ports in all.
constexpr u32 kPrintPortMax = 118;  // the all-port prints
// Word count of the physical-port record. Every rec array, the label table and every position used
// by the phy-table setters must stay within words 0..38.
constexpr u32 kPhyWords = 39;

using nppu_diag::cnt_lines;
using nppu_diag::record_prt;

// Labels of the physical-port record, by word; null for the words neither
// printed nor set.
const char *const kPhyLabels[kPhyWords] = {
    "table_vld:", "port_ts_mode:", "port_mode", "port_decode_type(0:Net 1:Fab 2:ODMA 3:TM 4:OAM):",
    "port_l2_offset:", nullptr, "port_base_mac_hi_16:", "port_base_mac_lw_32:",
    "port_cos_map_mode:(0:Exter 1:Inter 2:Default)", "port_flownum_type:(0:PORT 1:FLOW)",
    "port_flowtcam_en:(0:AC 1:T0 2:T1 3:AO)", "port_tcam0_mode:(0:PC 1: COS)", "port_tcam1_mode:(0:PC 1: COS)",
    "port_cos_map_bit_offset:", "port_cos_map_bit_len:", nullptr, "port_cos_map_defaut_cos:",
    "port_cos_map_vlan_en:", "port_cos_map_mpls_en:", "port_cos_map_ipv4_en:", "port_cos_map_ipv6_en:",
    "port_pc_tcam_udf 0 :", "port_pc_tcam_udf 1 :", "port_pc_tcam_udf 2 :", "port_pc_tcam_udf 3 :",
    "port_pc_tcam_udf 4 :", "port_pc_tcam_udf 5 :", "port_pc_tcam_udf 6 :", "port_pc_tcam_udf 7 :",
    "port_pc_tcam_udf 8 :", "port_icu_tcam_udf 0 :", "port_icu_tcam_udf 1 :", "port_icu_tcam_udf 2 :",
    "port_icu_tcam_udf 3 :", "port_icu_tcam_udf 4 :", "port_icu_tcam_udf 5 :", "port_icu_tcam_udf 6 :",
    "port_icu_tcam_udf 7 :", "port_icu_tcam_udf 8 :"};

// Reads the port's record, replaces the named words in order, writes it back.
u32 phy_table_update(const char *fn, u32 dev_id, u32 port_no, std::initializer_list<u32> positions,
                     std::initializer_list<u32> values) {
  u32 rec[kPhyWords] = {};
  // The current record is read first so that every word not named in positions is written back
  // with the value it already had; only the listed words change.
  DPP_CALL_F(fn, dev_id, "dpp_pktrx_phy_table_get", dpp_pktrx_phy_table_get(dev_id, port_no, rec));
  auto v = values.begin();
  // Positions and values are paired by order, so both lists must have the same length and each
  // position must be below kPhyWords. For set_3, positions {17, 18, 19, 20} take the vlan, mpls,
  // ipv4 and ipv6 enables in turn. A position named twice keeps the later value.
  for (u32 pos : positions) rec[pos] = *v++;
  DPP_CALL_F(fn, dev_id, "dpp_pktrx_phy_table_set", dpp_pktrx_phy_table_set(dev_id, port_no, rec));
  return 0;
}

// A line per port of 0..118 whose flag is set.
u32 port_flags_prt(const char *fn, u32 dev_id, const char *call, u32 (*get)(u32, u32, u32 *), const char *fmt) {
  // The flag getter is called for each port 0..118. fn is the caller's __func__, handed to the _F
  // macro in place of this helper's own name.
  for (u32 port = 0; port <= kPrintPortMax; ++port) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, call, get(dev_id, port, &v));
    // Ports with a zero flag produce no line, so a device with every flag clear prints nothing.
    // fmt must take the port number as its only argument.
    if (v != 0) PLIX_COMM_PRINT(fmt, port);
  }
  return 0;
}

// A length limit: the threshold is checked before the enable.
u32 len_set(const char *fn, u32 dev_id, u32 en, u32 th, u32 th_max, const char *call, u32 (*set)(u32, u32, u32)) {
  // Both checks come before the setter call. For example, a minimum threshold of 200 lies outside
  // 0..127, so the setter is not reached.
  DPP_CHK_RANGE_F(fn, dev_id, th, 0, th_max);
  DPP_CHK_RANGE_F(fn, dev_id, en, 0, 1);
  DPP_CALL_F(fn, dev_id, call, set(dev_id, en, th));
  return 0;
}

// Prints one port's raw fc mode word beside a legend of its values. Its result lets the all-port
// walk stop on a failing read.
u32 fc_mode_line(const char *fn, u32 dev_id, u32 port_no) {
  u32 v = 0;
  DPP_CALL_F(fn, dev_id, "dpp_pktrx_port_fc_mode_get", dpp_pktrx_port_fc_mode_get(dev_id, port_no, &v));
  PLIX_COMM_PRINT("port_no: %d, %-53s 0x%08x\n", port_no, " pktrc fc mode: (1-force fc, 2-force no fc, 0/3-rsv) ",
                  v);
  return 0;
}

}  // namespace

namespace nppu_diag {
// Seven labels for the pfc ready record. They are exported so the detail report prints the same
// names.
const char *const kPfcRdyLabels[7] = {"pktrx_trpgrx_cge0_pfc_rdy_0:", "pktrx_trpgrx_cge1_pfc_rdy_1:",
                                      "pktrx_trpgrx_xge_pfc_rdy_2:",  "pktrx_trpgrx_ipg0_pfc_rdy_3:",
                                      "pktrx_trpgrx_ipg0_pfc_rdy_4:", "pktrx_trpgrx_ipg0_pfc_rdy_5:",
                                      "pktrx_trpgrx_ipg1_pfc_rdy_6:"};
// Labels for the eight flow-control counters, shared with the detail report, which prints word 0
// under a label of its own.
const char *const kPktrxFcCntLabels[8] = {
    "tm_port_rdy_fc_cnt:", "odma_port_rdy_fc_cnt:", "oam_send_port_rdy0_fc_cnt:", "oam_send_port_rdy1_fc_cnt:",
    "tm_pfc_rdy0_fc_cnt:", "tm_pfc_rdy1_fc_cnt:",   "tm_pfc_rdy2_fc_cnt:",        "tm_pfc_rdy3_fc_cnt:"};
}  // namespace nppu_diag

namespace {

using nppu_diag::kPfcRdyLabels;

// Labels for the four microcode config words, used by both the whole-record print and the per-word
// print.
const char *const kMcodeCfgLabels[4] = {"pktrx_mcode_glb_cfg_data0:", "pktrx_mcode_glb_cfg_data1:",
                                        "pktrx_mcode_glb_cfg_data2:", "pktrx_mcode_glb_cfg_data3:"};

// Per-port {sop, eop} counter getters, in print order.
struct PortPair {
  // Getter name handed to DPP_CALL alongside the call.
  const char *call;
  // Fills sop, then eop, for the given port.
  u32 (*get)(u32, u32, u32 *, u32 *);
  // Takes port, sop and eop, in that order.
  const char *port_fmt;  // diag_dpp_pktrx_port_cnt_prt
  // Takes port, sop and eop, in that order.
  const char *all_fmt;   // diag_dpp_pktrx_cnt_prt
};
// The order is isch_i, isch_o, parser. The all-port dump relies on index 2 being the parser stage
// when it places its separator.
const PortPair kPortPairs[3] = {
    {"dpp_pktrx_stat_isch_i_port_cnt_get", dpp_pktrx_stat_isch_i_port_cnt_get,
     "port_id-%03d   isch_i_sop: 0x%08x          isch_i_eop: 0x%08x\n",
     "lif0 port_id: %d,  isch_i_sop: 0x%08x  isch_i_eop: 0x%08x\n"},
    {"dpp_pktrx_stat_isch_o_port_cnt_get", dpp_pktrx_stat_isch_o_port_cnt_get,
     "port_id-%03d   isch_o_sop: 0x%08x          isch_o_eop: 0x%08x\n",
     "lif0 port_id: %d,  isch_o_sop: 0x%08x  isch_o_eop: 0x%08x\n"},
    {"dpp_pktrx_stat_parser_port_cnt_get", dpp_pktrx_stat_parser_port_cnt_get,
     "port_id-%03d parser_o_sop: 0x%08x        parser_o_eop: 0x%08x\n",
     "lif0 port_id: %d,  parser_o_sop: 0x%08x  parser_o_eop: 0x%08x\n"},
};

// Fills sop_eop with isch_o sop, isch_o eop, parser sop and parser eop, so the caller must pass
// four entries.
u32 totals(const char *fn, u32 dev_id, u32 sop_eop[4]) {
  DPP_CALL_F(fn, dev_id, "dpp_pktrx_stat_isch_o_cnt_get", dpp_pktrx_stat_isch_o_cnt_get(dev_id, &sop_eop[0], &sop_eop[1]));
  DPP_CALL_F(fn, dev_id, "dpp_pktrx_stat_parser_cnt_get", dpp_pktrx_stat_parser_cnt_get(dev_id, &sop_eop[2], &sop_eop[3]));
  return 0;
}

}  // namespace

extern "C" {

// Reads the single slot number through the shared one_value helper and prints it under its label.
u32 diag_dpp_pktrx_slot_no_prt(u32 dev_id) {
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_slot_no_get", dpp_pktrx_slot_no_get, "dpp_pktrx_slot_no:");
}

u32 diag_dpp_pktrx_l2offset_mode_prt(u32 dev_id) {
  // Unlike port_flags_prt, every port 0..118 gets a line, including those whose mode is zero.
  for (u32 port = 0; port <= kPrintPortMax; ++port) {
    u32 v = 0;
    DPP_CALL(dev_id, "dpp_pktrx_l2offset_mode_get", dpp_pktrx_l2offset_mode_get(dev_id, port, &v));
    PLIX_COMM_PRINT("%-10s %d, %s 0x%08x\n", "PORT NO :", port, "l2offset_mode :", v);
  }
  return 0;
}

// Prints the raw enable word of one port. port_id goes to the getter as given.
u32 diag_dpp_pktrx_port_en_prt(u32 dev_id, u32 port_id) {
  u32 v = 0;
  DPP_CALL(dev_id, "dpp_pktrx_port_en_get", dpp_pktrx_port_en_get(dev_id, port_id, &v));
  PLIX_COMM_PRINT("port_id : %d   %-10s 0x%08x\n", port_id, "port_en :", v);
  return 0;
}

u32 diag_dpp_pktrx_all_port_en_set(u32 dev_id, u32 start_port, u32 end_port, u32 enable) {
  // start_port must lie in 0..119 and end_port in start_port..119, so a reversed range is
  // rejected. The walk is inclusive: 10..12 writes ports 10, 11 and 12 with the same enable value.
  DPP_CHK_RANGE(dev_id, start_port, 0, kPortEnMax);
  DPP_CHK_RANGE(dev_id, end_port, start_port, kPortEnMax);
  for (u64 port = start_port; port <= end_port; ++port)
    DPP_CALL(dev_id, "dpp_pktrx_port_en_set", dpp_pktrx_port_en_set(dev_id, static_cast<u32>(port), enable));
  return 0;
}

// Lists only ports whose enable word is nonzero.
u32 diag_dpp_pktrx_all_port_en_prt(u32 dev_id) {
  return port_flags_prt(__func__, dev_id, "dpp_pktrx_port_en_get", dpp_pktrx_port_en_get, "port: %d  enabled \n");
}

// Lists only ports whose tdm flag word is nonzero.
u32 diag_dpp_pktrx_all_port_tdm_prt(u32 dev_id) {
  return port_flags_prt(__func__, dev_id, "dpp_pktrx_port_tdm_flag_get", dpp_pktrx_port_tdm_flag_get,
                        "port: %d  tdm enabled \n");
}

u32 diag_dpp_pktrx_analogport_en_set(u32 dev_id, u32 analogport_oamtst, u32 analogport_oamtx) {
  // Both flags must be 0 or 1 and are checked before either write. The oamtst flag is then written
  // to entry 3, followed by oamtx to entry 2.
  DPP_CHK_RANGE(dev_id, analogport_oamtst, 0, 1);
  DPP_CHK_RANGE(dev_id, analogport_oamtx, 0, 1);
  DPP_CALL(dev_id, "dpp_pktrx_analogport_en_set", dpp_pktrx_analogport_en_set(dev_id, 3, analogport_oamtst));
  DPP_CALL(dev_id, "dpp_pktrx_analogport_en_set", dpp_pktrx_analogport_en_set(dev_id, 2, analogport_oamtx));
  return 0;
}

u32 diag_dpp_pktrx_analogport_en_prt(u32 dev_id) {
  // The getter fills a four-word record, of which only words 2 and 3 are printed.
  u32 rec[4] = {};
  DPP_CALL(dev_id, "dpp_pktrx_analogport_en_get", dpp_pktrx_analogport_en_get(dev_id, rec));
  PLIX_COMM_DBGCNT32_PRINT("analogport_oamtst_en:", rec[2]);
  PLIX_COMM_DBGCNT32_PRINT("analogport_oamtx_en:", rec[3]);
  return 0;
}

// Thin wrapper that gives fc_mode_line this command's name.
u32 diag_dpp_pktrx_fc_mode_prt(u32 dev_id, u32 port_no) { return fc_mode_line(__func__, dev_id, port_no); }

// The counter is 64 bits wide so that an end of 0xFFFFFFFF ends the walk.
u32 diag_dpp_pktrx_fc_mode_all_port_prt(u32 dev_id, u32 start, u32 end) {
  // A start greater than end prints nothing. Otherwise each port from start to end inclusive gets
  // one line, and the first nonzero result ends the walk and is returned.
  for (u64 port = start; port <= end; ++port)
    if (u32 rc = fc_mode_line(__func__, dev_id, static_cast<u32>(port))) return rc;
  return 0;
}

u32 diag_dpp_pktrx_max_len_set(u32 dev_id, u32 max_len_en, u32 max_len_th) {
  // The threshold must lie in 0..16000 and the enable in 0..1.
  return len_set(__func__, dev_id, max_len_en, max_len_th, 16000, "dpp_pktrx_max_len_set", dpp_pktrx_max_len_set);
}

u32 diag_dpp_pktrx_max_len_prt(u32 dev_id) {
  // record_prt reads the record through the getter and prints one line per label: the enable word,
  // then the threshold.
  static const char *const labels[] = {"pktrx max len en :", "pktrx max len :(default: 16000 ; max : 12160)"};
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_max_len_get", dpp_pktrx_max_len_get, labels);
}

u32 diag_dpp_pktrx_min_len_set(u32 dev_id, u32 min_len_en, u32 min_len_th) {
  // The threshold must lie in 0..127 and the enable in 0..1.
  return len_set(__func__, dev_id, min_len_en, min_len_th, 127, "dpp_pktrx_min_len_set", dpp_pktrx_min_len_set);
}

u32 diag_dpp_pktrx_min_len_prt(u32 dev_id) {
  static const char *const labels[] = {"pktrx min len en :", "pktrx min len :(max : 127)"};
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_min_len_get", dpp_pktrx_min_len_get, labels);
}

u32 diag_dpp_pktrx_vlan_tpid_prt(u32 dev_id) {
  // Both four-word records are read, outer first and then inner, before any line is printed.
  u32 ex[4] = {}, in[4] = {};
  DPP_CALL(dev_id, "dpp_pktrx_ex_vlan_tpid_get", dpp_pktrx_ex_vlan_tpid_get(dev_id, ex));
  DPP_CALL(dev_id, "dpp_pktrx_in_vlan_tpid_get", dpp_pktrx_in_vlan_tpid_get(dev_id, in));
  static const char *const ex_labels[] = {"ex cfg tpid0 :", "ex cfg tpid1 :", "ex cfg tpid2 :", "ex cfg tpid3 :"};
  static const char *const in_labels[] = {"in cfg tpid0 :", "in cfg tpid1 :", "in cfg tpid2 :", "in cfg tpid3 :"};
  // cnt_lines pairs each label with the word at the same index.
  cnt_lines(ex_labels, ex);
  cnt_lines(in_labels, in);
  return 0;
}

u32 diag_dpp_pktrx_hdlc_type_prt(u32 dev_id) {
  // Four labels, so four words of the hdlc record are printed.
  static const char *const labels[] = {"hdlc cfg0 type :", "hdlc cfg0 type :", "hdlc cfg0 type :",
                                       "hdlc cfg0 type :"};
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_hdlc_type_get", dpp_pktrx_hdlc_type_get,
                    labels);
}

u32 diag_dpp_pktrx_udf_type_prt(u32 dev_id) {
  // The l3 record holds 8 words and the l4 record 11, matching the label lists below one for one.
  u32 l3[8] = {}, l4[11] = {};
  DPP_CALL(dev_id, "dpp_pktrx_udf_l3type_get", dpp_pktrx_udf_l3type_get(dev_id, l3));
  DPP_CALL(dev_id, "dpp_pktrx_udf_l4type_get", dpp_pktrx_udf_l4type_get(dev_id, l4));
  static const char *const l3_labels[] = {"cfg l3type0 :", "cfg l3type1 :", "cfg l3type2 :", "cfg l3type3 :",
                                          "cfg l3type4 :", "cfg l3type5 :", "cfg l3type6 :", "cfg l3type7 :"};
  static const char *const l4_labels[] = {"cfg l4type0 :", "cfg l4type1 :", "cfg l4type2 :", "cfg l4type3 :",
                                          "cfg l4type4 :", "cfg l4type5 :", "cfg l4type6 :", "cfg l4type7 :",
                                          "cfg l4type8 :", "cfg l4type9 :", "cfg l4type10:"};
  cnt_lines(l3_labels, l3);
  cnt_lines(l4_labels, l4);
  return 0;
}

// Scheduler records {enable or weight, threshold or selection}.
#define NPPU_SCH_PAIR(stem, l0, l1)                                                      \
  u32 diag_dpp_pktrx_##stem##_set(u32 dev_id, u32 a, u32 b) {                           \
    const u32 rec[2] = {a, b};                                                          \
    DPP_CALL(dev_id, "dpp_pktrx_" #stem "_set", dpp_pktrx_##stem##_set(dev_id, rec));   \
    return 0;                                                                           \
  }                                                                                     \
  u32 diag_dpp_pktrx_##stem##_prt(u32 dev_id) {                                         \
    static const char *const labels[] = {l0, l1};                                       \
    return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_" #stem "_get",     \
                      dpp_pktrx_##stem##_get, labels);                                  \
  }
// Each expansion defines two commands. diag_dpp_pktrx_<stem>_set writes {a, b} as a two-word
// record with no range check, and diag_dpp_pktrx_<stem>_prt prints those two words under l0 and
// l1. For example, sch_wrr yields diag_dpp_pktrx_sch_wrr_set and diag_dpp_pktrx_sch_wrr_prt. The
// two aging stems share labels, so their printouts look alike.
NPPU_SCH_PAIR(sch_first_aging, "pktrx_sch_aging_en:", "pktrx_sch_aging_th:")
NPPU_SCH_PAIR(sch_second_aging, "pktrx_sch_aging_en:", "pktrx_sch_aging_th:")
NPPU_SCH_PAIR(sch_wrr, "sch_wrr1_weight1:", "sch_sp_sel:")
#undef NPPU_SCH_PAIR

u32 diag_dpp_pktrx_phy_table_prt(u32 dev_id, u32 index) {
  // All 39 words are read, but words 5 and 15 have null labels and are skipped, so 37 lines appear
  // between the markers.
  u32 rec[kPhyWords] = {};
  DPP_CALL(dev_id, "dpp_pktrx_phy_table_get", dpp_pktrx_phy_table_get(dev_id, index, rec));
  PLIX_COMM_PRINT("******PKTRX_phyport_table_0_START******\n");
  for (u32 i = 0; i < kPhyWords; ++i)
    if (kPhyLabels[i] != nullptr) PLIX_COMM_DBGCNT32_PRINT(kPhyLabels[i], rec[i]);
  PLIX_COMM_PRINT("******PKTRX_phyport_table_0_END********\n");
  return 0;
}

u32 diag_dpp_pktrx_phy_table_set_1(u32 dev_id, u32 port_no, u32 table_vld, u32 ts_mode, u32 port_type, u32 decode_type,
                                   u32 l2_offset, u32 mac_hi_16, u32 mac_lw_32) {
  // Writes words 0..4, 6 and 7. Word 5 keeps its current value, and the base MAC arrives split
  // into its high 16 and low 32 bits.
  return phy_table_update(__func__, dev_id, port_no, {0, 1, 2, 3, 4, 6, 7},
                          {table_vld, ts_mode, port_type, decode_type, l2_offset, mac_hi_16, mac_lw_32});
}

u32 diag_dpp_pktrx_phy_table_set_2(u32 dev_id, u32 port_no, u32 cos_map_mode, u32 flownum_type, u32 flowtcam_en,
                                   u32 tcam0_mode, u32 tcam1_mode, u32 cos_map_bit_offset, u32 cos_map_bit_len,
                                   u32 cos_map_default_cos) {
  // Writes words 8..14 and 16. Word 15 is left as read.
  return phy_table_update(__func__, dev_id, port_no, {8, 9, 10, 11, 12, 13, 14, 16},
                          {cos_map_mode, flownum_type, flowtcam_en, tcam0_mode, tcam1_mode, cos_map_bit_offset,
                           cos_map_bit_len, cos_map_default_cos});
}

u32 diag_dpp_pktrx_phy_table_set_3(u32 dev_id, u32 port_no, u32 cos_map_vlan_en, u32 cos_map_mpls_en,
                                   u32 cos_map_ipv4_en, u32 cos_map_ipv6_en) {
  // Sets the cos map enables in words 17..20, leaving the rest of the record as read.
  return phy_table_update(__func__, dev_id, port_no, {17, 18, 19, 20},
                          {cos_map_vlan_en, cos_map_mpls_en, cos_map_ipv4_en, cos_map_ipv6_en});
}

u32 diag_dpp_pktrx_phy_table_set_4(u32 dev_id, u32 port_no, u32 u0, u32 u1, u32 u2, u32 u3, u32 u4) {
  // Writes pc tcam udf 0..4 into words 21..25. set_5 continues with udf 5..8 in words 26..29, so
  // the two together cover all nine.
  return phy_table_update(__func__, dev_id, port_no, {21, 22, 23, 24, 25}, {u0, u1, u2, u3, u4});
}
u32 diag_dpp_pktrx_phy_table_set_5(u32 dev_id, u32 port_no, u32 u5, u32 u6, u32 u7, u32 u8) {
  return phy_table_update(__func__, dev_id, port_no, {26, 27, 28, 29}, {u5, u6, u7, u8});
}
u32 diag_dpp_pktrx_phy_table_set_6(u32 dev_id, u32 port_no, u32 u0, u32 u1, u32 u2, u32 u3, u32 u4) {
  // Writes icu tcam udf 0..4 into words 30..34. set_7 carries 5..8 in words 35..38, the last words
  // of the record.
  return phy_table_update(__func__, dev_id, port_no, {30, 31, 32, 33, 34}, {u0, u1, u2, u3, u4});
}
u32 diag_dpp_pktrx_phy_table_set_7(u32 dev_id, u32 port_no, u32 u5, u32 u6, u32 u7, u32 u8) {
  return phy_table_update(__func__, dev_id, port_no, {35, 36, 37, 38}, {u5, u6, u7, u8});
}

u32 diag_dpp_pktrx_flowpc_table_prt(u32 dev_id, u32 index) {
  // Words are printed in the order 3, 2, 1. Word 0 is read but not shown.
  u32 rec[DPP_PKTRX_FLOWPC_WORDS] = {};
  DPP_CALL(dev_id, "dpp_pktrx_flowpc_table_get", dpp_pktrx_flowpc_table_get(dev_id, index, rec));
  PLIX_COMM_PRINT("\n******PKTRX_phyport_table_1_START******\n");
  PLIX_COMM_DBGCNT32_PRINT("port_default_flownum:", rec[3]);
  PLIX_COMM_DBGCNT32_PRINT("port_table_vld:", rec[2]);
  PLIX_COMM_DBGCNT32_PRINT("port_default_pc:", rec[1]);
  PLIX_COMM_PRINT("******PKTRX_phyport_table_1_END******\n");
  return 0;
}

u32 diag_dpp_pktrx_flowpc_table_set(u32 dev_id, u32 port_no, u32 port_default_flownum, u32 port_table_vld,
                                    u32 default_pc) {
  // Unlike the phy-table setters, nothing is read back: the whole record is replaced, with word 0
  // set to zero. The argument order flownum, vld, pc maps to words 3, 2, 1.
  const u32 rec[DPP_PKTRX_FLOWPC_WORDS] = {0, default_pc, port_table_vld, port_default_flownum};
  DPP_CALL(dev_id, "dpp_pktrx_flowpc_table_set", dpp_pktrx_flowpc_table_set(dev_id, port_no, rec));
  return 0;
}

u32 diag_dpp_pktrx_udf_table_prt(u32 dev_id, u32 port_no) {
  u32 rec[DPP_PKTRX_UDF_WORDS] = {};
  // Four user-data words are read and printed under labels 0..3.
  DPP_CALL(dev_id, "dpp_pktrx_udf_table_get", dpp_pktrx_udf_table_get(dev_id, port_no, rec));
  static const char *const labels[] = {"port_based_user_data0:", "port_based_user_data1:", "port_based_user_data2:",
                                       "port_based_user_data3:"};
  PLIX_COMM_PRINT("\n******PKTRX_phyport_table_udf_START******\n");
  cnt_lines(labels, rec);
  PLIX_COMM_PRINT("******PKTRX_phyport_table_udf_START******\n");
  return 0;
}

u32 diag_dpp_pktrx_udf_table_set(u32 dev_id, u32 port_no, u32 data0, u32 data1, u32 data2, u32 data3) {
  // Replaces all four user-data words in one call; there is no partial update.
  const u32 rec[DPP_PKTRX_UDF_WORDS] = {data0, data1, data2, data3};
  DPP_CALL(dev_id, "dpp_pktrx_udf_table_set", dpp_pktrx_udf_table_set(dev_id, port_no, rec));
  return 0;
}

// ---- flow control, microcode configuration, counters ----

u32 diag_dpp_pktrx_fc_pfc_prt(u32 dev_id) {
  // The ready record has 2 words and the pfc record 7. The labels carry bit spans as plain text.
  u32 rdy[2] = {}, pfc[7] = {};
  DPP_CALL(dev_id, "dpp_pktrx_fc_rdy_get", dpp_pktrx_fc_rdy_get(dev_id, rdy));
  DPP_CALL(dev_id, "dpp_pktrx_pfc_rdy_get", dpp_pktrx_pfc_rdy_get(dev_id, pfc));
  static const char *const rdy_labels[] = {"pktrx_trpgrx_r1_rdy  9~0 :", "pktrx_trpgrx_r2_rdy 27~16:"};
  static const char *const pfc_labels[] = {
      "pktrx_trpgrx_cge0_pfc_rdy_0  3~0  :", "pktrx_trpgrx_cge1_pfc_rdy_1  7~4  :",
      "pktrx_trpgrx_xge_pfc_rdy_2   9~8  :", "pktrx_trpgrx_ipg0_pfc_rdy_3  24   :",
      "pktrx_trpgrx_ipg0_pfc_rdy_4 23~20 :", "pktrx_trpgrx_ipg0_pfc_rdy_5 19~16 :",
      "pktrx_trpgrx_ipg1_pfc_rdy_6 27~25 :"};
  PLIX_COMM_PRINT("\n******PKTRX_TRPG_RDY_START ******\n");
  cnt_lines(rdy_labels, rdy);
  cnt_lines(pfc_labels, pfc);
  PLIX_COMM_PRINT("******PKTRX_TRPG_RDY_END******\n");
  return 0;
}

u32 diag_dpp_pktrx_sch_pfc_rdy_prt(u32 dev_id) {
  // Reads the same 7-word pfc record as fc_pfc_prt, but prints it with the shared labels, which
  // carry no bit spans.
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_pfc_rdy_get", dpp_pktrx_pfc_rdy_get,
                    kPfcRdyLabels);
}

u32 diag_dpp_pktrx_fc_cnt_prt(u32 dev_id) {
  // Reads eight flow-control counters and prints them under the labels the detail report also
  // uses.
  u32 rec[8] = {};
  DPP_CALL(dev_id, "dpp_pktrx_stat_fc_cnt_get", dpp_pktrx_stat_fc_cnt_get(dev_id, rec));
  PLIX_COMM_PRINT("\n******PKTRX_FC_CNT_START ******\n");
  cnt_lines(nppu_diag::kPktrxFcCntLabels, rec);
  PLIX_COMM_PRINT("******PKTRX_FC_CNT_END******\n");
  return 0;
}

u32 diag_dpp_pktrx_mcode_glb_cfg_set(u32 dev_id, u32 data0, u32 data1, u32 data2, u32 data3) {
  // All four microcode words are written in one call.
  const u32 rec[4] = {data0, data1, data2, data3};
  DPP_CALL(dev_id, "dpp_pktrx_mcode_glb_cfg_set", dpp_pktrx_mcode_glb_cfg_set(dev_id, rec));
  return 0;
}

u32 dpp_pktrx_mcode_glb_cfg_prt(u32 dev_id) {
  // Reads the four words in one call. diag_dpp_pktrx_mcode_glb_cfg_get reads them with one getter
  // per word and prints under the same labels, so the two outputs can be compared line by line.
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_mcode_glb_cfg_get", dpp_pktrx_mcode_glb_cfg_get,
                    kMcodeCfgLabels);
}

u32 diag_dpp_pktrx_mcode_glb_cfg_get(u32 dev_id) {
  static const struct {
    const char *call;
    u32 (*get)(u32, u32 *);
  } words[4] = {{"dpp_pktrx_mcode_glb_cfg_get_0", dpp_pktrx_mcode_glb_cfg_get_0},
                {"dpp_pktrx_mcode_glb_cfg_get_1", dpp_pktrx_mcode_glb_cfg_get_1},
                {"dpp_pktrx_mcode_glb_cfg_get_2", dpp_pktrx_mcode_glb_cfg_get_2},
                {"dpp_pktrx_mcode_glb_cfg_get_3", dpp_pktrx_mcode_glb_cfg_get_3}};
  u32 rec[4] = {};
  // words[i] supplies both the name and the getter for word i, so rec[i] comes from getter i.
  for (u32 i = 0; i < 4; ++i) DPP_CALL(dev_id, words[i].call, words[i].get(dev_id, &rec[i]));
  cnt_lines(kMcodeCfgLabels, rec);
  return 0;
}

u32 diag_dpp_pktrx_nppu_start_prt(u32 dev_id) {
  // Reads the single nppu start value through one_value and prints it under its label.
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_pktrx_nppu_start_get", dpp_pktrx_nppu_start_get, "pktrx_nppu_start:");
}

u32 diag_dpp_pktrx_port_cnt_prt(u32 dev_id, u32 port_id) {
  // For one port, prints each stage's sop and eop, zeros included, in isch_i, isch_o, parser
  // order.
  for (const PortPair &p : kPortPairs) {
    u32 sop = 0, eop = 0;
    DPP_CALL(dev_id, p.call, p.get(dev_id, port_id, &sop, &eop));
    PLIX_COMM_PRINT(p.port_fmt, port_id, sop, eop);
  }
  u32 t[4] = {};
  // A nonzero result from totals is returned before any total line prints.
  if (u32 rc = totals(__func__, dev_id, t)) return rc;
  PLIX_COMM_PRINT("total     isch_o_total_sop: 0x%08x    isch_o_total_eop: 0x%08x\n", t[0], t[1]);
  PLIX_COMM_PRINT("total   parser_o_total_sop: 0x%08x  parser_o_total_eop: 0x%08x\n", t[2], t[3]);
  return 0;
}

u32 diag_dpp_pktrx_cnt_prt(u32 dev_id) {
  // Ports 0..98 and 113..118 are walked; ports 99..112 are never read.
  static const u32 ranges[2][2] = {{0, 98}, {113, 118}};
  for (const auto &r : ranges) {
    for (u32 port = r[0]; port <= r[1]; ++port) {
      for (u32 k = 0; k < 3; ++k) {
        const PortPair &p = kPortPairs[k];
        u32 sop = 0, eop = 0;
        DPP_CALL(dev_id, p.call, p.get(dev_id, port, &sop, &eop));
        // A stage whose sop and eop are both zero prints nothing for that port.
        if (sop == 0 && eop == 0) continue;
        PLIX_COMM_PRINT(p.all_fmt, port, sop, eop);
        // The separator follows only a parser line. For example, port 5 with isch_i 0/0, isch_o
        // 3/3 and parser 3/3 prints two lines and one separator, while a port with zero parser
        // counts gets no separator.
        if (k == 2) PLIX_COMM_PRINT("=======================================================\n");
      }
    }
  }
  u32 t[4] = {};
  if (u32 rc = totals(__func__, dev_id, t)) return rc;
  PLIX_COMM_PRINT("====================PKTRX_TOTAL_CNT========================\n");
  PLIX_COMM_PRINT("lif0 isch_o_total_sop: 0x%x  isch_o_total_eop: 0x%08x\n", t[0], t[1]);
  PLIX_COMM_PRINT("lif0 parser_o_total_sop: 0x%x  parser_o_total_eop: 0x%08x\n", t[2], t[3]);
  return 0;
}

u32 diag_dpp_pktrx_pfu_total_cnt_prt(u32 dev_id) {
  static const char *const labels[] = {
      "msop_cnt:",          "meop_cnt:",          "max_len_cnt:",           "min_len_cnt:",
      "input_err_cnt:",     "meop_err_cnt:",      "max_len_err_cnt:",       "sngl_err_drop_cnt:",
      "sngl_max_len_drop_cnt:", "sngl_min_len_drop_cnt:", "msop_drop_cnt:", "pre_meop_drop_cnt:",
      "phy_port_tbl_nvld_drop_cnt:"};
  u32 rec[13] = {};
  // aging_total comes from a separate register read. That read is issued after the indirect-read
  // check call and is printed after the 13 pfu counters.
  u32 aging_total = 0;
  DPP_CALL(dev_id, "dpp_pktrx_stat_pfu_cnt_get", dpp_pktrx_stat_pfu_cnt_get(dev_id, rec));
  DPP_CALL(dev_id, "dpp_pktrx_stat_ind_reg_mode_rd_check", dpp_pktrx_stat_ind_reg_mode_rd_check(dev_id, 767, 0));
  DPP_REG_RD(dev_id, 455, 0, &aging_total);
  PLIX_COMM_PRINT("\n******PKTRX_PFU_CNT_START ******\n");
  cnt_lines(labels, rec);
  PLIX_COMM_DBGCNT32_PRINT("pktrx_aging_total_cnt:", aging_total);
  PLIX_COMM_PRINT("******PKTRX_PFU_CNT_END******\n");
  return 0;
}

u32 diag_dpp_pktrx_pfu_channel_cnt_prt(u32 dev_id, u32 channel_id) {
  static const char *const names[8] = {"channel_id_0 :", "channel_id_1 :", "channel_id_2 :", "channel_id_3 :",
                                       "channel_id_4 :", "channel_id_5 :", "channel_id_6 :", "channel_id_7 :"};
  static const char *const ports[8] = {"port0~port9",  "rsv",     "rsv",     "port16~port24",
                                       "port25~port27", "port114", "port113", "port117~port118"};
  static const char *const labels[] = {"isch_i_sop:", "isch_i_eop:", "err_in:", "port_down:", "isch_msop_cnt:",
                                       "isch_meop_cnt:", "isch_meop_err:", "isch_msop_drop:", "isch_pre_msop_drop:",
                                       "sop_drop:", "eop_drop:", "pkt_drop:", "aging_err:", "vld_drop_err:"};
  // channel_id is checked against 0..7 before names and ports, each of eight entries, are indexed.
  DPP_CHK_RANGE(dev_id, channel_id, 0, 7);
  PLIX_COMM_PRINT("%-43s %-43s\n", names[channel_id], ports[channel_id]);
  // Channels 1 and 2, shown as rsv, print only the header line. Counters are read for the other
  // six.
  if (channel_id == 1 || channel_id == 2) return 0;
  // Fourteen words, one per label.
  u32 rec[14] = {};
  DPP_CALL(dev_id, "dpp_pktrx_stat_channel_cnt_get", dpp_pktrx_stat_channel_cnt_get(dev_id, channel_id, rec));
  PLIX_COMM_PRINT("\n******PKTRX_CHANNEL_CNT_START ******\n");
  PLIX_COMM_DBGCNT32_PRINT("channel_id :", channel_id);
  cnt_lines(labels, rec);
  PLIX_COMM_PRINT("******PKTRX_CHANNEL_CNT_END******\n");
  return 0;
}

}  // extern "C"
