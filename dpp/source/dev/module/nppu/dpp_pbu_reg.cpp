// PBU and IDMA register settings, thresholds and initialisation. The plain
// accessors are rows of the tables below.
#include <array>
#include <cstring>

#include "dpp_nppu_internal.h"
#include "dpp_pbu.h"

#define DPP_MODULE_PATH DPP_PBU_PATH

namespace {

using nppu::SetRule;

// The ceiling for most thresholds; the LIF public and LIF total thresholds use kLifThMax instead.
constexpr u32 kThMax = 16380;
constexpr u32 kLifThMax = 16384;
constexpr u32 kMaxPort = 118;
constexpr u32 kCosCount = 8;
constexpr u32 kRegPortTh = 517;
constexpr u32 kRegPortCosTh = 518;
// Port 113 is the only port above 55 that has a COS threshold row.
constexpr u32 kCosRowPort113 = 56;
constexpr u32 kMaxCosRowPort = 55;

// ranged() enables the range check in set_reg. any() returns a default SetRule and is used where
// no range is listed.
SetRule ranged(u32 min, u32 max) { return SetRule{true, min, max}; }
SetRule any() { return SetRule{}; }

// Checks value against [min, prev..max]: thresholds never decrease with the COS.
u32 check_rising(const char *func, u32 dev_id, const u32 *th, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    // Example: for {10, 20, 15, ...}, entry 2 must lie in [20, 16380], so 15 fails and its status
    // is returned.
    const u32 min = i == 0 ? 0 : th[i - 1];
    if (u32 rc = dpp_comm::check_dev_index(DPP_PBU_PATH, __LINE__, func, dev_id, th[i], min, kThMax)) return rc;
  }
  return 0;
}

}  // namespace

// stem, register, setter rule
#define DPP_PBU_SET_TABLE(X)                                 \
  X(pbu_sa_ip_en, 481, ranged(0, 1))                          \
  X(pbu_mc_diff_th, 1710, ranged(5, 255))                     \
  X(pbu_crdt_mode, 1718, ranged(0, 1))                        \
  X(pbu_ftm_total_congest_th, 1717, any())                    \
  X(pbu_idma_public_th, 470, ranged(0, kThMax))               \
  X(pbu_lif_public_th, 471, ranged(0, kLifThMax))             \
  X(pbu_idma_total_th, 472, ranged(0, kThMax))                \
  X(pbu_lif_total_th, 473, ranged(0, kLifThMax))              \
  X(pbu_mc_total_th, 474, ranged(0, kThMax))                  \
  X(pbu_cnt_ovfl_mode, 479, ranged(0, 1))                     \
  X(pbu_cnt_rdclr_mode, 1692, ranged(0, 1))                   \
  X(idma_cfg_cnt_ovfl_mode, 456, ranged(0, 1))                \
  X(idma_cfg_cnt_rdclr_mode, 1679, ranged(0, 1))

// getter name, register
#define DPP_PBU_GET_TABLE(X)                        \
  X(pbu_stat_thram_init_done_check, 489)            \
  X(pbu_stat_fptr_init_done_check, 490)             \
  X(pbu_pktrx_mr_pfc_get, 1729)                     \
  X(pbu_stat_ifb_req_vld_cnt_get, 520)              \
  X(pbu_stat_ifb_rsp_vld_cnt_get, 521)              \
  X(pbu_stat_odma_recy_ptr_cnt_get, 522)            \
  X(pbu_stat_mcode_pf_req_cnt_get, 523)             \
  X(pbu_stat_mcode_pf_rsp_cnt_get, 524)             \
  X(pbu_stat_logic_pf_req_cnt_get, 525)             \
  X(pbu_stat_logic_pf_rsp_cnt_get, 526)             \
  X(pbu_stat_ppu_use_ptr_pulse_cnt_get, 527)        \
  X(pbu_stat_ppu_wb_vld_cnt_get, 528)               \
  X(pbu_stat_ppu_reorder_para_cnt_get, 529)         \
  X(pbu_stat_se_dpi_key_vld_cnt_get, 530)           \
  X(pbu_stat_se_dpi_rsp_vld_cnt_get, 531)           \
  X(pbu_stat_odma_ifb_rd1_cnt_get, 532)             \
  X(pbu_stat_odma_ifb_rd2_cnt_get, 533)             \
  X(pbu_stat_mcode_pf_no_rsp_cnt_get, 534)          \
  X(pbu_stat_logic_pf_no_rsp_cnt_get, 535)          \
  X(idma_stat_to_isu_total_cnt_get, 539)            \
  X(idma_stat_to_isu_err_total_cnt_get, 540)        \
  X(idma_stat_disc_total_cnt_get, 541)

// getter name, register (the row is the caller's, unchecked)
#define DPP_PBU_ROW_GET_TABLE(X)                    \
  X(pbu_stat_port_public_ptr_cnt_get, 538)          \
  X(pbu_stat_ifb_data_get, 536)                     \
  X(idma_stat_port_to_isu_cnt_get, 542)             \
  X(idma_stat_port_to_isu_err_cnt_get, 543)         \
  X(idma_stat_port_disc_cnt_get, 544)

// Each row defines an extern "C" pair on row 0 of its register. The set passes the row's rule to
// set_reg, and the get reads through get_reg.
#define DPP_PBU_DEFINE_SETGET(stem, reg, rule)                                          \
  extern "C" u32 dpp_##stem##_set(u32 dev_id, u32 value) {                              \
    return nppu::set_reg(DPP_PBU_PATH, __func__, dev_id, reg, 0, value, rule);          \
  }                                                                                     \
  extern "C" u32 dpp_##stem##_get(u32 dev_id, u32 *value) {                             \
    return nppu::get_reg(DPP_PBU_PATH, __func__, dev_id, reg, 0, value);                \
  }
#define DPP_PBU_DEFINE_GET(name, reg) \
  extern "C" u32 dpp_##name(u32 dev_id, u32 *value) { return nppu::get_reg(DPP_PBU_PATH, __func__, dev_id, reg, 0, value); }
// The row is the caller's and is passed through without a check.
#define DPP_PBU_DEFINE_ROW_GET(name, reg)                                       \
  extern "C" u32 dpp_##name(u32 dev_id, u32 row, u32 *value) {                  \
    return nppu::get_reg(DPP_PBU_PATH, __func__, dev_id, reg, row, value);      \
  }

// These expansions define the functions the header's lists declare, so stems and names must match
// between the two files.
DPP_PBU_SET_TABLE(DPP_PBU_DEFINE_SETGET)
DPP_PBU_GET_TABLE(DPP_PBU_DEFINE_GET)
DPP_PBU_ROW_GET_TABLE(DPP_PBU_DEFINE_ROW_GET)

extern "C" u32 dpp_pbu_all_ftm_crdt_th_set(u32 dev_id, u32 index, const u32 *fields) {
  // index 0..47 selects the row of register 1712, and fields goes to the register layer as is.
  DPP_CHK_RANGE(dev_id, index, 0, 47);
  DPP_CHK_NULL(dev_id, fields);
  DPP_REG_WR(dev_id, 1712, index, fields);
  return 0;
}

extern "C" u32 dpp_pbu_all_ftm_crdt_th_get(u32 dev_id, u32 index, u32 *fields) {
  DPP_CHK_RANGE(dev_id, index, 0, 47);
  DPP_CHK_NULL(dev_id, fields);
  DPP_REG_RD(dev_id, 1712, index, fields);
  return 0;
}

extern "C" u32 dpp_pbu_all_ftm_link_th_set(u32 dev_id, const DPP_PBU_FTM_LINK_TH_T *th) {
  DPP_CHK_NULL(dev_id, th);
  // Each register 1713..1716 takes two fields, odd word first; the second field of 1716 is written
  // as 0.
  const u32 f[4][2] = {{th->w1, th->w0}, {th->w3, th->w2}, {th->w5, th->w4}, {th->w6, 0}};
  for (u32 i = 0; i < 4; ++i) DPP_REG_WR(dev_id, 1713 + i, 0, f[i]);
  return 0;
}

extern "C" u32 dpp_pbu_all_ftm_link_th_get(u32 dev_id, DPP_PBU_FTM_LINK_TH_T *th) {
  DPP_CHK_NULL(dev_id, th);
  u32 f[4][2] = {};
  for (u32 i = 0; i < 4; ++i) DPP_REG_RD(dev_id, 1713 + i, 0, f[i]);
  *th = DPP_PBU_FTM_LINK_TH_T{f[0][1], f[0][0], f[1][1], f[1][0], f[2][1], f[2][0], f[3][0]};
  return 0;
}

// Register 475 + k holds {mode 2k+1, mode 2k, threshold 2k+1, threshold 2k}.
extern "C" u32 dpp_pbu_mc_cos_para_set(u32 dev_id, const DPP_PBU_MC_COS_PARA_T *para) {
  DPP_CHK_NULL(dev_id, para);
  u32 th[kCosCount], mode[kCosCount];
  std::memcpy(th, &para->mc_cos0_th, sizeof th);
  std::memcpy(mode, &para->mc_cos0_mode, sizeof mode);
  for (u32 i = 0; i < kCosCount; ++i) {
    // Every mode and threshold is checked before any write, so a bad entry leaves all four
    // registers untouched.
    DPP_CHK_RANGE(dev_id, mode[i], 0, 1);
    DPP_CHK_RANGE(dev_id, th[i], i == 0 ? 0 : th[i - 1], kThMax);
  }
  for (u32 k = 0; k < 4; ++k) {
    // Example: k = 1 writes {mode3, mode2, th3, th2} to register 476.
    const u32 f[4] = {mode[2 * k + 1], mode[2 * k], th[2 * k + 1], th[2 * k]};
    DPP_REG_WR(dev_id, 475 + k, 0, f);
  }
  return 0;
}

extern "C" u32 dpp_pbu_mc_cos_para_get(u32 dev_id, DPP_PBU_MC_COS_PARA_T *para) {
  DPP_CHK_NULL(dev_id, para);
  u32 th[kCosCount] = {}, mode[kCosCount] = {};
  for (u32 k = 0; k < 4; ++k) {
    u32 f[4] = {};
    DPP_REG_RD(dev_id, 475 + k, 0, f);
    mode[2 * k + 1] = f[0];
    mode[2 * k] = f[1];
    th[2 * k + 1] = f[2];
    th[2 * k] = f[3];
  }
  std::memcpy(&para->mc_cos0_th, th, sizeof th);
  std::memcpy(&para->mc_cos0_mode, mode, sizeof mode);
  return 0;
}

extern "C" u32 dpp_pbu_pfc_delay_time_set(u32 dev_id, u32 high, u32 low) {
  DPP_REG_WR(dev_id, 1719, 0, &high);
  DPP_REG_WR(dev_id, 1720, 0, &low);
  return 0;
}

extern "C" u32 dpp_pbu_pfc_delay_time_get(u32 dev_id, u32 *high, u32 *low) {
  // The pointers are checked together, and the outputs are assigned only after both reads.
  if (high == nullptr || low == nullptr) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_NULL_FMT, DPP_PBU_PATH, __LINE__, __func__);
    return PLIX_PAR_CHK_POINT_NULL;
  }
  u32 h = 0, l = 0;
  DPP_REG_RD(dev_id, 1719, 0, &h);
  DPP_REG_RD(dev_id, 1720, 0, &l);
  *high = h;
  *low = l;
  return 0;
}

extern "C" u32 dpp_pbu_fc_rdy_get(u32 dev_id, DPP_PBU_FC_RDY_T *rdy) {
  DPP_CHK_NULL(dev_id, rdy);
  u32 f[4] = {};
  DPP_REG_RD(dev_id, 1721, 0, f);
  *rdy = DPP_PBU_FC_RDY_T{f[0], f[1], f[2], f[3]};
  return 0;
}

extern "C" u32 dpp_pbu_lif_fc_rdy_get(u32 dev_id, DPP_PBU_LIF_FC_RDY_T *rdy) {
  DPP_CHK_NULL(dev_id, rdy);
  u32 f[5] = {};
  DPP_REG_RD(dev_id, 1722, 0, f);
  *rdy = DPP_PBU_LIF_FC_RDY_T{f[0], f[1], f[2], f[3], f[4]};
  return 0;
}

extern "C" u32 dpp_pbu_lif_pfc_rdy_get(u32 dev_id, u32 words[12]) {
  DPP_CHK_NULL(dev_id, words);
  // One word from each row of register 1725.
  for (u32 r = 0; r < 12; ++r) DPP_REG_RD(dev_id, 1725, r, &words[r]);
  return 0;
}

extern "C" u32 dpp_pbu_int_flag_prt(u32 dev_id) {
  for (u32 reg : {1682u, 1687u, 1688u})
    DPP_CALL(dev_id, "dpp_reg_fields_vld_print", dpp_reg_fields_vld_print(dev_id, reg, 0, 0));
  return 0;
}

DPP_NPPU_NO_BACKUP(pbu)

extern "C" u32 dpp_pbu_global_th_set(u32 dev_id, const DPP_PBU_GLOBAL_TH_T *th) {
  // A null th is traced and returns PLIX_PAR_CHK_POINT_NULL.
  if (th == nullptr) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_NULL_FMT, DPP_PBU_PATH, __LINE__, __func__);
    return PLIX_PAR_CHK_POINT_NULL;
  }
  using Setter = u32 (*)(u32, u32);
  const std::pair<Setter, u32> steps[] = {{dpp_pbu_idma_public_th_set, th->idma_public_th},
                                          {dpp_pbu_lif_public_th_set, th->lif_public_th},
                                          {dpp_pbu_idma_total_th_set, th->idma_total_th},
                                          {dpp_pbu_lif_total_th_set, th->lif_total_th},
                                          {dpp_pbu_mc_total_th_set, th->mc_total_th}};
  // Each setter applies its own range. The first failure is traced and returned, and the
  // thresholds set before it stay in place.
  for (const auto &[set, value] : steps) {
    if (u32 rc = set(dev_id, value)) {
      PLIX_COMM_TRACE_ERROR(PLIX_COMM_CALL_FAIL_FMT, DPP_PBU_PATH, __LINE__, rc, __func__, "dpp_pbu_th_set");
      return rc;
    }
  }
  return 0;
}

extern "C" u32 dpp_pbu_port_th_set(u32 dev_id, u32 port, const DPP_PBU_PORT_TH_T *th) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_NULL(dev_id, th);
  DPP_CHK_RANGE(dev_id, th->lif_th, 0, kThMax);
  DPP_CHK_RANGE(dev_id, th->lif_prv, 0, kThMax);
  DPP_CHK_RANGE(dev_id, th->idma_prv, 0, kThMax);
  u32 cos[kCosCount];
  std::memcpy(cos, &th->idma_th_cos0, sizeof cos);
  // cos7 is checked first so it can bound the rest. Then cos6 down to cos0 must each be at most
  // the one above.
  DPP_CHK_RANGE(dev_id, cos[7], 0, kThMax);
  for (u32 i = 7; i-- > 0;) DPP_CHK_RANGE(dev_id, cos[i], 0, cos[i + 1]);
  u32 f[11];
  // Copies the eleven fields in declaration order: lif_th, lif_prv, idma_prv, then cos0..cos7.
  std::memcpy(f, th, sizeof f);
  DPP_REG_WR(dev_id, kRegPortTh, port, f);
  return 0;
}

extern "C" u32 dpp_pbu_port_th_get(u32 dev_id, u32 port, DPP_PBU_PORT_TH_T *th) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_NULL(dev_id, th);
  u32 f[11] = {};
  DPP_REG_RD(dev_id, kRegPortTh, port, f);
  std::memcpy(th, f, sizeof f);
  return 0;
}

namespace {

// Ports 0..55 own rows 0..55 and port 113 row 56; other ports have no COS thresholds.
bool cos_row(u32 port, u32 *row) {
  // Example: port 40 maps to row 40, port 113 to row 56, and port 60 has no row.
  if (port <= kMaxCosRowPort) *row = port;
  else if (port == 113) *row = kCosRowPort113;
  else return false;
  return true;
}

}  // namespace

extern "C" u32 dpp_pbu_port_cos_th_set(u32 dev_id, u32 port, const DPP_PBU_PORT_COS_TH_T *th) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_NULL(dev_id, th);
  u32 row = 0;
  // Ports without a row return 0 after the trace, so callers see success even though nothing was
  // written.
  if (!cos_row(port, &row)) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_pbu_port_cos_th_set: please check input port:%d !!!!!!\n", port);
    return 0;
  }
  u32 f[kCosCount];
  std::memcpy(f, th, sizeof f);
  // The COS thresholds must not decrease and must stay within 16380.
  if (u32 rc = check_rising(__func__, dev_id, f, kCosCount)) return rc;
  DPP_REG_WR(dev_id, kRegPortCosTh, row, f);
  return 0;
}

extern "C" u32 dpp_pbu_port_cos_th_get(u32 dev_id, u32 port, DPP_PBU_PORT_COS_TH_T *th) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_NULL(dev_id, th);
  u32 row = 0;
  // Returns 0 with *th unchanged when the port has no row.
  if (!cos_row(port, &row)) return 0;
  u32 f[kCosCount] = {};
  DPP_REG_RD(dev_id, kRegPortCosTh, row, f);
  std::memcpy(th, f, sizeof f);
  return 0;
}

extern "C" u32 dpp_pbu_init(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_pbu_sa_ip_en_set", dpp_pbu_sa_ip_en_set(dev_id, 0));
  u32 ram = 0, fifo = 0;
  DPP_CALL(dev_id, "dpp_pbu_stat_thram_init_done_check", dpp_pbu_stat_thram_init_done_check(dev_id, &ram));
  DPP_CALL(dev_id, "dpp_pbu_stat_fptr_init_done_check", dpp_pbu_stat_fptr_init_done_check(dev_id, &fifo));
  // Both failures are printed before init returns 1, and nothing past this point is written.
  if (ram != 1) PLIX_COMM_PRINT("!!!! ERROR:dpp pbu ram init fail !!!!");
  if (fifo != 1) PLIX_COMM_PRINT("!!!! ERROR:dpp pbu fifo init fail !!!!");
  if (ram != 1 || fifo != 1) return 1;
  const u32 four = 4;
  // Writes the value 4 to register 480 before any threshold is set.
  DPP_REG_WR(dev_id, 480, 0, &four);
  // idma_public 4096, lif_public 4096, idma_total 16380, lif_total 16290 and mc_total 1024 all fit
  // their setter ranges.
  const DPP_PBU_GLOBAL_TH_T global{4096, 4096, 16380, 16290, 1024};
  DPP_CALL(dev_id, "dpp_pbu_global_th_set", dpp_pbu_global_th_set(dev_id, &global));
  // lif_th 2036, lif_prv 2000, idma_prv 2000, and all COS thresholds 2100, which does not
  // decrease.
  const DPP_PBU_PORT_TH_T port_th{2036, 2000, 2000, 2100, 2100, 2100, 2100, 2100, 2100, 2100, 2100};
  const DPP_PBU_PORT_COS_TH_T cos_th{1650, 1700, 1750, 1800, 1850, 1900, 1950, 2000};
  // Ports 0..26 all have COS rows, so both settings apply to each.
  for (u32 port = 0; port <= 26; ++port) {
    DPP_CALL(dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, port, &port_th));
    DPP_CALL(dev_id, "dpp_pbu_port_cos_th_set", dpp_pbu_port_cos_th_set(dev_id, port, &cos_th));
  }
  // Ports 118, 113, 114 and 56 get port thresholds; only 113 also gets COS thresholds, since the
  // others have no row.
  DPP_CALL(dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, 118, &port_th));
  DPP_CALL(dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, 113, &port_th));
  DPP_CALL(dev_id, "dpp_pbu_port_cos_th_set", dpp_pbu_port_cos_th_set(dev_id, 113, &cos_th));
  DPP_CALL(dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, 114, &port_th));
  DPP_CALL(dev_id, "dpp_pbu_port_th_set", dpp_pbu_port_th_set(dev_id, 56, &port_th));
  // Runs only after every threshold call succeeds and returns the result of adding init flag 0x02.
  return dpp_comm::init_flag_add(DPP_MODULE_PATH, __LINE__, __func__, dev_id, 0x02u);
}
