// ISU commands and the NPPU-wide fabric-or-SA-IP mode.
#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_odma.h"
#include "dpp_pbu.h"

// one_value and record_prt receive this path and report failing reads from this file.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_isu.cpp"

namespace nppu_diag {
// The labels must follow the word order that dpp_isu_dbg_cnt_get fills. The count of 20 also sets
// how many words record_prt reserves for that getter.
const char *const kIsuDbgCntLabels[20] = {
    " idma_in_isu_vld_cnt: ",  " ppu_in_isu_vld_cnt: ",     " idma_in_isu_err_cnt: ",  " idma_in_isu_tdm_uc_cnt: ",
    " idma_in_isu_tdm_mc_cnt: ", " isu_desc_vld_cnt: ",     " isu_odma_desc_vld_cnt: ", " isu_ppu_desc_vld_cnt: ",
    " isu_odma_err_cnt: ",     " isu_odma_tdmuc_cnt: ",     " isu_odma_tdmmc_cnt: ",   " isu_ppu_fifo_fc_cnt: ",
    " ppu_isu_uc_rdy_cnt: ",   " ppu_isu_mc_rdy_cnt: ",     " odma_tdm_uc_rdy_cnt: ",  " odma_tdm_mc_rdy_cnt: ",
    " odma_tdm_err_rdy_cnt: ", " isu_ppu_loopback_mc: ",    " isu_ppu_sa_mc: ",        " isu_ppu_loopback_rdy_cnt: "};
}  // namespace nppu_diag

namespace {

using nppu_diag::record_prt;

// The number of COS per port. Every length loop here runs cos 0 through 7.
constexpr u32 kCosNum = 8;
// The highest packet type, inclusive, so the valid types are 0 through 8.
constexpr u32 kOtherTypeMax = 8;
// This type has no per-COS length. It is read through the TDM getter by index instead.
constexpr u32 kTdmType = 6;
// The TDM getter is read at indexes 0, 1 and 2.
constexpr u32 kTdmIndexes = 3;

// Indexed by type, with nine entries for types 0 through 8. Entry 6 is never printed, because type
// 6 returns before the name is used.
const char *const kOtherTypeNames[kOtherTypeMax + 1] = {"odma_loop", "sa_mc",  "etm", "sgmii0", "sgmii1",
                                                        "oam_bfd",   "",       "oam_tst", "lp_mc"};

// Takes the port, the COS, then the fake and real lengths.
constexpr const char *kPortLenFmt = "port_id: %d, cos: %d,  fake_len: %d  real_len: %d\n";

using LenGet = u32 (*)(u32, u32, u32, u32 *, u32 *);

// The length pairs of one port's eight COS: every line, or only non-zero ones.
u32 port_len_lines(const char *fn, u32 dev_id, const char *call, LenGet get, u32 port, bool all) {
  // fn and the getter's name are handed to DPP_CALL_F, so a failing read is traced under the
  // calling command.
  for (u32 cos = 0; cos < kCosNum; ++cos) {
    u32 fake = 0, real = 0;
    DPP_CALL_F(fn, dev_id, call, get(dev_id, port, cos, &fake, &real));
    // When all is true, eight lines are always printed. Otherwise a pair is skipped only when both
    // lengths are zero, so fake 0 and real 64 still prints.
    if (all || fake != 0 || real != 0) PLIX_COMM_PRINT(kPortLenFmt, port, cos, fake, real);
  }
  return 0;
}

// One LIF1 pair group of the SA-IP mode, under its own label.
u32 saip_group(const char *fn, u32 dev_id, u32 port, const char *fmt) {
  // Always uses the LIF1 getter at the one port index given. fmt supplies the group label and
  // takes only the COS and the two lengths.
  for (u32 cos = 0; cos < kCosNum; ++cos) {
    u32 fake = 0, real = 0;
    DPP_CALL_F(fn, dev_id, "dpp_isu_stat_lif1_len_get", dpp_isu_stat_lif1_len_get(dev_id, port, cos, &fake, &real));
    // Pairs where both lengths are zero are left out of the group.
    if (fake != 0 || real != 0) PLIX_COMM_PRINT(fmt, cos, fake, real);
  }
  return 0;
}

}  // namespace

extern "C" {

u32 diag_dpp_nppu_saip_set(u32 dev_id, u32 mode) {
  // Only 0 and 1 are accepted.
  DPP_CHK_RANGE(dev_id, mode, 0, 1);
  // The same mode is written to ISU, then PBU, then ODMA.
  DPP_CALL(dev_id, "dpp_isu_saip_set", dpp_isu_saip_set(dev_id, mode));
  DPP_CALL(dev_id, "dpp_pbu_sa_ip_en_set", dpp_pbu_sa_ip_en_set(dev_id, mode));
  DPP_CALL(dev_id, "dpp_odma_fabric_or_saip_set", dpp_odma_fabric_or_saip_set(dev_id, mode));
  return 0;
}

u32 diag_dpp_nppu_saip_prt(u32 dev_id) {
  // The label carries the 0 and 1 legend.
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_saip_get", dpp_isu_saip_get, "isu farbic_or_saip(0-farbic 1-saip): ");
}

u32 diag_dpp_isu_saip_prt(u32 dev_id) {
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_saip_get", dpp_isu_saip_get, "isu_saip: 0-fabric 1-saip");
}

u32 diag_dpp_isu_dwrr_cfg_set(u32 dev_id, u32 weight_normal_uc, u32 weight_normal_mc, u32 weight_sa_mc, u32 weight_etm,
                              u32 weight_lp_mc, u32 weight_oam, u32 lif_ctrl1, u32 lif_ctrl2) {
  // The record's word order is the parameter order, and diag_dpp_isu_dwrr_cfg_prt labels the words
  // in that same order.
  const u32 rec[8] = {weight_normal_uc, weight_normal_mc, weight_sa_mc, weight_etm,
                      weight_lp_mc,     weight_oam,       lif_ctrl1,    lif_ctrl2};
  DPP_CALL(dev_id, "dpp_isu_dwrr_cfg_set", dpp_isu_dwrr_cfg_set(dev_id, rec));
  return 0;
}

u32 diag_dpp_isu_dwrr_cfg_prt(u32 dev_id) {
  static const char *const labels[] = {"isu_weight_normal_uc:", "isu_weight_normal_mc:", "isu_weight_sa_mc:",
                                       "isu_weight_etm:",       "isu_weight_lp_mc:",     "isu_weight_oam:",
                                       "isu_lif_ctrl1:",        "isu_lif_ctrl2:"};
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_dwrr_cfg_get", dpp_isu_dwrr_cfg_get, labels);
}

u32 diag_dpp_isu_crdt_set(u32 dev_id, u32 cycle_offset, u32 cycle_value) {
  // This write and the next are raw register writes with no range check on either value.
  DPP_REG_WR(dev_id, 1744, 0, &cycle_offset);
  DPP_REG_WR(dev_id, 1745, 0, &cycle_value);
  return 0;
}

u32 diag_dpp_isu_crdt_prt(u32 dev_id) {
  static const char *const labels[] = {"isu_crdt_cfg_cycle_offset:", "isu_crdt_cfg_cycle_value:"};
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_crdt_get", dpp_isu_crdt_get, labels);
}

u32 diag_dpp_isu_ppu_fifo_fc_prt(u32 dev_id) {
  return nppu_diag::one_value(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_ppu_fifo_fc_get", dpp_isu_ppu_fifo_fc_get, "isu_ppu_fdbk_fifo_fc:");
}

u32 diag_dpp_isu_stat_cnt_prt(u32 dev_id) {
  return record_prt(DPP_MODULE_PATH, __func__, dev_id, "dpp_isu_dbg_cnt_get", dpp_isu_dbg_cnt_get,
                    nppu_diag::kIsuDbgCntLabels);
}

u32 diag_dpp_isu_lif0_port_len_prt(u32 dev_id, u32 port_id) {
  return port_len_lines(__func__, dev_id, "dpp_isu_stat_lif0_len_get", dpp_isu_stat_lif0_len_get, port_id, true);
}

u32 diag_dpp_isu_lif0_len_prt(u32 dev_id) {
  // Ports 0 through 47, inclusive.
  for (u32 port = 0; port < 48; ++port)
    if (u32 rc = port_len_lines(__func__, dev_id, "dpp_isu_stat_lif0_len_get", dpp_isu_stat_lif0_len_get, port, false))
      return rc;
  return 0;
}

u32 diag_dpp_isu_lif1_port_len_prt(u32 dev_id, u32 port_id) {
  return port_len_lines(__func__, dev_id, "dpp_isu_stat_lif1_len_get", dpp_isu_stat_lif1_len_get, port_id, true);
}

u32 diag_dpp_isu_lif1_len_prt(u32 dev_id) {
  u32 mode = 0;
  // The mode decides which layout follows.
  DPP_CALL(dev_id, "dpp_isu_saip_get", dpp_isu_saip_get(dev_id, &mode));
  if (mode != 0) {
    // The first group reads port index 48. A failure returns before the second group is read.
    if (u32 rc = saip_group(__func__, dev_id, 48, "port 48-95  cos: %d,  fake_len: %d  real_len: %d\n")) return rc;
    // The second group reads port index 96 and prints under its own label.
    return saip_group(__func__, dev_id, 96, "port 99-111  cos: %d,  fake_len: %d  real_len: %d\n");
  }
  // Fabric mode covers ports 48 through 55, inclusive, which is eight ports.
  for (u32 port = 48; port <= 55; ++port)
    if (u32 rc = port_len_lines(__func__, dev_id, "dpp_isu_stat_lif1_len_get", dpp_isu_stat_lif1_len_get, port, false))
      return rc;
  return 0;
}

u32 diag_dpp_isu_other_type_len_prt(u32 dev_id, u32 type) {
  // Rejects any type above 8.
  DPP_CHK_RANGE(dev_id, type, 0, kOtherTypeMax);
  // Type 6 is answered with a pointer to the TDM command, and no read is made.
  if (type == kTdmType) {
    PLIX_COMM_PRINT("pkt_type 6 is tdm, please use diag_dpp_isu_other_tdm_len_prt(dev_id)\n");
    return 0;
  }
  // Each of the eight COS is read separately, and a pair is printed only when a length is nonzero.
  for (u32 cos = 0; cos < kCosNum; ++cos) {
    u32 fake = 0, real = 0;
    DPP_CALL(dev_id, "dpp_isu_stat_other_len_get", dpp_isu_stat_other_len_get(dev_id, type, cos, &fake, &real));
    if (fake != 0 || real != 0)
      PLIX_COMM_PRINT("pkt_type:%s, cos: %d,  fake_len: %d  real_len: %d\n", kOtherTypeNames[type], cos, fake, real);
  }
  return 0;
}

// One line per non-zero TDM pair, in the shape of the other length prints.
u32 diag_dpp_isu_other_tdm_len_prt(u32 dev_id) {
  // Loops over the three TDM indexes, 0 through 2.
  for (u32 i = 0; i < kTdmIndexes; ++i) {
    u32 fake = 0, real = 0;
    DPP_CALL(dev_id, "dpp_isu_stat_other_tdm_len_get", dpp_isu_stat_other_tdm_len_get(dev_id, i, &fake, &real));
    // Uses the same line shape as the per-type print, with an index in place of the COS.
    if (fake != 0 || real != 0) PLIX_COMM_PRINT("pkt_type:tdm, index: %d,  fake_len: %d  real_len: %d\n", i, fake, real);
  }
  return 0;
}

u32 diag_dpp_isu_other_all_len_prt(u32 dev_id) {
  // Loops over types 0 through 8, inclusive, which is nine types.
  for (u32 type = 0; type <= kOtherTypeMax; ++type) {
    if (type == kTdmType) {
      // Type 6 is routed to the TDM print, so the redirect message of the per-type print never
      // appears here.
      DPP_CALL(dev_id, "diag_dpp_isu_other_tdm_len_prt", diag_dpp_isu_other_tdm_len_prt(dev_id));
    } else {
      // Every type reaching this call lies in 0 through 8 and is not 6, so its range check always
      // passes.
      DPP_CALL(dev_id, "diag_dpp_isu_other_type_len_prt", diag_dpp_isu_other_type_len_prt(dev_id, type));
    }
  }
  return 0;
}

}  // extern "C"
