// ODMA register settings, programmable-full thresholds, shaping enables,
// aging and flow-control mode, initialisation and the register counters.
#include "dpp_nppu_internal.h"
#include "dpp_odma.h"

#define DPP_MODULE_PATH DPP_ODMA_PATH

namespace {

using nppu::SetRule;

// ranged(min, max) turns on the rule's first flag and carries the bounds; bare leaves it off and
// carries a mask instead, all 32 bits unless one is given.
SetRule ranged(u32 min, u32 max) { return SetRule{true, min, max}; }
SetRule bare(u32 mask = 0xFFFFFFFFu) { return SetRule{false, 0, 0, mask, false}; }

// Queues 0..59: queues 0..31 live in register 509 bits 0..31, and queues 32..59 in register 510
// bits 0..27.
constexpr u32 kMaxQueue = 59;
constexpr u32 kRegShapLow = 509, kRegShapHigh = 510, kRegTmShap = 511;
constexpr u32 kRegAgeOutCnt = 506;
// Bit 6 of register 506 shares the register with the aging out_cnt value, so any aging
// configuration write also sets the flow-control mode.
constexpr u32 kFcModeBit = 6;
// The bit that dpp_odma_init adds to the module's init flags as its last step.
constexpr u32 kInitBit = 0x04;

// Read-modify-write of one enable bit; a failed read is traced, a failed write
// returned untraced.
u32 bit_set(const char *func, u32 dev_id, u32 reg, u32 bit, u32 en) {
  u32 word = 0;
  if (u32 rc = dpp_comm::reg_rd(DPP_ODMA_PATH, __LINE__, func, dev_id, reg, 0, &word)) return rc;
  // Clears the bit, then ORs in the low bit of en: word 0xA, bit 1, en 0 gives 0x8, and en 2 also
  // clears it.
  word = (word & ~(u32{1} << bit)) | ((en & 1u) << bit);
  return dpp_reg_write(dev_id, reg, 0, 0, &word);
}

u32 bit_get(const char *func, u32 dev_id, u32 reg, u32 bit, u32 *en) {
  // The null output is rejected before any register is read.
  if (en == nullptr) return dpp_comm::null_point(DPP_ODMA_PATH, __LINE__, func, dev_id);
  u32 word = 0;
  if (u32 rc = nppu::get_reg(DPP_ODMA_PATH, func, dev_id, reg, 0, &word)) return rc;
  *en = (word >> bit) & 1u;
  return 0;
}

// The no-TM shaping enable of a queue: bit queue of 509 or bit queue - 32 of 510.
u32 shap_reg(u32 queue) { return queue < 32 ? kRegShapLow : kRegShapHigh; }

// One bit position of register 511 per TM index, the same for set and get.
u32 tm_shap_bit(u32 index) { return 1 - index; }

}  // namespace

// name, register, setter rule, quiet getter
#define DPP_ODMA_SET_TABLE(X)                                        \
  X(fabric_or_saip, 500, ranged(0, 1), false)                        \
  X(exsa_tdm_offset, 1774, bare(1), false)                           \
  X(ecc_bypass, 1775, bare(1), true)                                 \
  X(max_pkt_len, 501, bare(0x7FFF), true)                            \
  X(tdm_err_nor_sp, 1788, bare(), true)                              \
  X(tm_weight, 1827, bare(), false)                                  \
  X(pp_weight, 1828, bare(), false)                                  \
  X(ifbcmd_prog_full_cfg_a, 1829, ranged(0, 127), false)             \
  X(ifbcmd_prog_full_cfg_n, 1830, ranged(0, 127), false)             \
  X(etm_nor_prog_full_cfg_a, 1813, ranged(0, 127), false)            \
  X(etm_nor_prog_full_cfg_n, 1814, ranged(0, 127), false)            \
  X(pp_prog_full_cfg_a, 1825, ranged(0, 255), false)                 \
  X(pp_prog_full_cfg_n, 1826, ranged(0, 255), false)                 \
  X(etm_prog_full_cfg_a, 1817, ranged(0, 255), false)                \
  X(etm_prog_full_cfg_n, 1818, ranged(0, 255), false)                \
  X(etm_nrdcnt_prog_full_cfg_a, 1821, ranged(0, 255), false)         \
  X(etm_nrdcnt_prog_full_cfg_n, 1822, ranged(0, 255), false)

// Each DPP_ODMA_SET_TABLE row yields an extern C setter and getter; the setter applies the row's
// rule through nppu::set_reg, and the getter passes the quiet flag to nppu::get_reg, both at row 0
// of the register.
#define DPP_ODMA_DEFINE_SETGET(name, reg, rule, quiet)                                  \
  extern "C" u32 dpp_odma_##name##_set(u32 dev_id, u32 value) {                         \
    return nppu::set_reg(DPP_ODMA_PATH, __func__, dev_id, reg, 0, value, rule);         \
  }                                                                                     \
  extern "C" u32 dpp_odma_##name##_get(u32 dev_id, u32 *value) {                        \
    return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, reg, 0, value, quiet);        \
  }
DPP_ODMA_SET_TABLE(DPP_ODMA_DEFINE_SETGET)

// name, register, highest row
#define DPP_ODMA_TOKEN_TABLE(X) \
  X(no_tm_token, 507, kMaxQueue) \
  X(tm_token, 508, 1)

#define DPP_ODMA_DEFINE_TOKEN(name, reg, max_row)                                        \
  extern "C" u32 dpp_odma_##name##_set(u32 dev_id, u32 row, u32 token) {                 \
    DPP_CHK_RANGE(dev_id, row, 0, max_row);                                              \
    return dpp_reg_write(dev_id, reg, 0, row, &token);                                   \
  }                                                                                      \
  extern "C" u32 dpp_odma_##name##_get(u32 dev_id, u32 row, u32 *token) {                \
    DPP_CHK_RANGE(dev_id, row, 0, max_row);                                              \
    return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, reg, row, token);              \
  }
DPP_ODMA_TOKEN_TABLE(DPP_ODMA_DEFINE_TOKEN)

extern "C" u32 dpp_odma_cfg_shap_enable_set(u32 dev_id, u32 queue, u32 en) {
  DPP_CHK_RANGE(dev_id, queue, 0, kMaxQueue);
  // queue & 31 is the bit within the chosen register: queue 40 becomes bit 8 of register 510.
  return bit_set(__func__, dev_id, shap_reg(queue), queue & 31, en);
}

extern "C" u32 dpp_odma_cfg_shap_enable_get(u32 dev_id, u32 queue, u32 *en) {
  DPP_CHK_RANGE(dev_id, queue, 0, kMaxQueue);
  return bit_get(__func__, dev_id, shap_reg(queue), queue & 31, en);
}

extern "C" u32 dpp_odma_cfg_tm_shap_enable_set(u32 dev_id, u32 index, u32 en) {
  DPP_CHK_RANGE(dev_id, index, 0, 1);
  // index 0 maps to bit 1 and index 1 to bit 0 of register 511.
  return bit_set(__func__, dev_id, kRegTmShap, tm_shap_bit(index), en);
}

extern "C" u32 dpp_odma_cfg_tm_shap_enable_get(u32 dev_id, u32 index, u32 *en) {
  DPP_CHK_RANGE(dev_id, index, 0, 1);
  return bit_get(__func__, dev_id, kRegTmShap, tm_shap_bit(index), en);
}

// Prints the valid fields of registers 1784 to 1787 in turn.
extern "C" u32 dpp_odma_int_flag_prt(u32 dev_id) {
  for (u32 reg : {1784u, 1785u, 1786u, 1787u})
    DPP_CALL(dev_id, "dpp_reg_fields_vld_print", dpp_reg_fields_vld_print(dev_id, reg, 0, 0));
  return 0;
}

DPP_NPPU_NO_BACKUP(odma)

extern "C" u32 dpp_odma_aging_en_set(u32 dev_id, u32 en) {
  // Writes en as is to register 502, the same register as the first aging field; there is no range
  // check.
  DPP_REG_WR(dev_id, 502, 0, &en);
  return 0;
}

extern "C" u32 dpp_odma_aging_cfg_wr(u32 dev_id, const DPP_ODMA_AGING_CFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  const u32 v[5] = {cfg->odma_age_en, cfg->odma_age_mode, cfg->odma_age_value_time, cfg->odma_age_value_room,
                    cfg->odma_age_out_cnt};
  for (u32 i = 0; i < 5; ++i) DPP_REG_WR(dev_id, 502 + i, 0, &v[i]);
  return 0;
}

extern "C" u32 dpp_odma_aging_cfg_rd(u32 dev_id, DPP_ODMA_AGING_CFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 *out[5] = {&cfg->odma_age_en, &cfg->odma_age_mode, &cfg->odma_age_value_time, &cfg->odma_age_value_room,
                 &cfg->odma_age_out_cnt};
  for (u32 i = 0; i < 5; ++i) DPP_REG_RD(dev_id, 502 + i, 0, out[i]);
  return 0;
}

extern "C" u32 dpp_odma_aging_cfg_set(u32 dev_id, u32 en, u32 mode, u32 value_time, u32 value_room, u32 out_cnt) {
  // Aggregate initialisation relies on the struct's field order matching the parameter order.
  const DPP_ODMA_AGING_CFG_T cfg{en, mode, value_time, value_room, out_cnt};
  DPP_CALL(dev_id, "dpp_odma_aging_cfg_wr", dpp_odma_aging_cfg_wr(dev_id, &cfg));
  return 0;
}

extern "C" u32 dpp_odma_fc_mode_set(u32 dev_id, u32 mode) {
  DPP_CHK_RANGE(dev_id, mode, 0, 1);
  u32 word = 0;
  DPP_REG_RD(dev_id, kRegAgeOutCnt, 0, &word);
  // Mode 1 sets bit 6 and keeps the rest; mode 0 keeps only bits 0..5, so 0x7F becomes 0x3F and
  // any bits above 6 are cleared too.
  word = mode == 1 ? word | (u32{1} << kFcModeBit) : word & 0x3Fu;
  DPP_REG_WR(dev_id, kRegAgeOutCnt, 0, &word);
  return 0;
}

extern "C" u32 dpp_odma_fc_mode_get(u32 dev_id, u32 *mode) {
  return bit_get(__func__, dev_id, kRegAgeOutCnt, kFcModeBit, mode);
}

extern "C" u32 dpp_odma_init(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_odma_fabric_or_saip_set", dpp_odma_fabric_or_saip_set(dev_id, 0));
  // Aging writes register 506 whole with 63, leaving bit 6 clear, so init ends in block
  // flow-control mode.
  DPP_CALL(dev_id, "dpp_odma_aging_cfg_set", dpp_odma_aging_cfg_set(dev_id, 1, 0, 2000000, 1800, 63));
  struct Range {
    u32 first, last, token;
  };
  // Only queues 0..9 and 16..26 are set up; queues 10..15 and 27..59 keep their previous token and
  // shaping bits.
  for (const Range &r : {Range{0, 9, 2000}, Range{16, 26, 3000}}) {
    for (u32 q = r.first; q <= r.last; ++q) {
      DPP_CALL(dev_id, "dpp_odma_no_tm_token_set", dpp_odma_no_tm_token_set(dev_id, q, r.token));
      // Each queue that init sets up is left with shaping disabled.
      DPP_CALL(dev_id, "dpp_odma_cfg_shap_enable_set", dpp_odma_cfg_shap_enable_set(dev_id, q, 0));
    }
  }
  return dpp_comm::init_flag_add(DPP_MODULE_PATH, __LINE__, __func__, dev_id, kInitBit);
}

// Register counters: range check, then the null output, then one read.
extern "C" u32 dpp_odma_quemng_err_cnt_get(u32 dev_id, u32 *cnt) {
  // Queue-manager error count from row 0 of register 1834.
  return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, 1834, 0, cnt);
}

extern "C" u32 dpp_odma_lif0_port_eop_cnt_get(u32 dev_id, u32 port, u32 *cnt) {
  // port 0..47 is the row read from register 1835.
  DPP_CHK_RANGE(dev_id, port, 0, 47);
  return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, 1835, port, cnt);
}

extern "C" u32 dpp_odma_lif1_port_eop_cnt_get(u32 dev_id, u32 port, u32 *cnt) {
  // port 0..7 is the row read from register 1836.
  DPP_CHK_RANGE(dev_id, port, 0, 7);
  return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, 1836, port, cnt);
}

extern "C" u32 dpp_odma_lifc_port_eop_cnt_get(u32 dev_id, u32 i, u32 *cnt) {
  // i selects the register, 1837 or 1838, rather than a row.
  DPP_CHK_RANGE(dev_id, i, 0, 1);
  return nppu::get_reg(DPP_ODMA_PATH, __func__, dev_id, 1837 + i, 0, cnt);
}

extern "C" u32 dpp_odma_stat_dbg_cnt_cfg_set(u32 dev_id, u32 a, u32 b, u32 c) {
  // a and b are limited to 0..1 and c is unchecked; the three go to register 515 as its fields in
  // that order.
  DPP_CHK_RANGE(dev_id, a, 0, 1);
  DPP_CHK_RANGE(dev_id, b, 0, 1);
  const u32 f[3] = {a, b, c};
  DPP_REG_WR(dev_id, 515, 0, f);
  return 0;
}

extern "C" u32 dpp_odma_stat_dbg_cnt_cfg_get(u32 dev_id, u32 *a, u32 *b, u32 *c) {
  // All three outputs are checked for null before register 515 is read, and they are filled only
  // after the read.
  DPP_CHK_NULL(dev_id, a);
  DPP_CHK_NULL(dev_id, b);
  DPP_CHK_NULL(dev_id, c);
  u32 f[3] = {};
  DPP_REG_RD(dev_id, 515, 0, f);
  *a = f[0];
  *b = f[1];
  *c = f[2];
  return 0;
}
