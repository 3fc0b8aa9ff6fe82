// OAM single-register settings. Each exported function is one row of the
// tables below; the generic accessors do the checking, moving and tracing.
#include <algorithm>

#include "dpp_oam_internal.h"

namespace {

using dpp_comm::call_fail;
using dpp_comm::check_dev_index;
using dpp_comm::null_point;

// Exports one function per table row below: setters and getters of single OAM registers, print
// helpers, status getters, per-row status and counters, and write-1 triggers. Each macro row
// expands to a thin extern C wrapper that passes the register number and its Rule to reg_set,
// reg_get or reg_put. These check the value or row, read or write one register field, and trace a
// failed driver call under the calling function's name. Setters and plain getters always use row
// 0; only the row tables pass a row, checked against their highest row.
enum class Rule {
  Any,    // the value as given
  Range,  // refused outside [min, max]
  Clamp,  // values above max written as max
  Byte,   // low 8 bits kept, on write and on read
};

// Holds a setting's register and how reg_set treats a value: min and max matter only for Range,
// and max only for Clamp.
struct OamReg {
  u32 reg;
  Rule rule;
  u32 min;
  u32 max;
};

// Cap for the four first-check-time settings: writing 600000 stores 520000.
constexpr u32 kFirstChkTimeMax = 520000;

// Range refuses an out-of-bounds value before any write. Clamp and Byte adjust the value instead,
// so 0x1234 on a Byte setting writes 0x34, and Any writes the value unchanged.
u32 reg_set(const char *func, u32 dev_id, const OamReg &r, u32 value) {
  if (r.rule == Rule::Range) {
    if (u32 rc = check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, value, r.min, r.max)) return rc;
  }
  u32 field = value;
  if (r.rule == Rule::Clamp) field = std::min(value, r.max);
  if (r.rule == Rule::Byte) field = value & 0xFFu;
  // Setters always write row 0 of the register.
  const u32 rc = dpp_reg_write(dev_id, r.reg, 0, 0, &field);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_write", dev_id, rc);
  return 0;
}

// Row 0 unless the member is a register array; row_max 0 means no row argument.
u32 reg_get(const char *func, u32 dev_id, u32 reg, Rule rule, u32 row, u32 row_max, u32 *out) {
  if (out == nullptr) return null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (row_max != 0) {
    if (u32 rc = check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, row, 0, row_max)) return rc;
  }
  u32 field = 0;
  // The Byte rule masks on read as well, so such a getter returns only the low 8 bits whatever
  // else the register holds.
  const u32 rc = dpp_reg_read(dev_id, reg, 0, row, &field);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_read", dev_id, rc);
  *out = rule == Rule::Byte ? (field & 0xFFu) : field;
  return 0;
}

// Writes a fixed value to a row: counter clears pass 0, and triggers pass 1 to row 0 with row_max
// 0, which skips the row check.
u32 reg_put(const char *func, u32 dev_id, u32 reg, u32 row, u32 row_max, u32 value) {
  if (row_max != 0) {
    if (u32 rc = check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, row, 0, row_max)) return rc;
  }
  const u32 rc = dpp_reg_write(dev_id, reg, 0, row, &value);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_write", dev_id, rc);
  return 0;
}

// Calls a generated getter and prints its value with the row's label; a getter failure is traced
// under the getter's name and returned before anything is printed.
template <typename Getter>
u32 reg_prt(const char *func, const char *getter_name, u32 dev_id, Getter getter, const char *label) {
  u32 value = 0;
  const u32 rc = getter(dev_id, &value);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, getter_name, dev_id, rc);
  PLIX_COMM_PRINT(label, value);
  return 0;
}

}  // namespace

// Settings with a setter and a getter: name, register, rule, min, max.
#define DPP_OAM_SETTINGS(X)                                          \
  X(global_chk_en, 1850, Range, 0, 1)                                \
  X(global_ma_chk_en, 1852, Any, 0, 0)                               \
  X(global_tx_en, 1848, Any, 0, 0)                                   \
  X(global_tst_rx_en, 1905, Any, 0, 0)                               \
  X(global_2544_en, 1951, Any, 0, 0)                                 \
  X(global_bfd_debug_en, 1877, Any, 0, 0)                            \
  X(tx_session_grading, 1857, Range, 0, 7)                           \
  X(chk_session_grading, 1858, Range, 0, 7)                          \
  X(ma_chk_session_grading, 1859, Range, 0, 7)                       \
  X(pkt_session_grading, 1860, Range, 0, 7)                          \
  X(total_chk_num, 1851, Any, 0, 0)                                  \
  X(total_ma_chk_num, 1853, Any, 0, 0)                               \
  X(total_tx_num, 1849, Any, 0, 0)                                   \
  X(bfd_first_chk_time, 516, Clamp, 0, kFirstChkTimeMax)             \
  X(tpbfd_first_chk_time, 1955, Clamp, 0, kFirstChkTimeMax)          \
  X(ethccm_first_chk_time, 1956, Clamp, 0, kFirstChkTimeMax)         \
  X(tpccm_first_chk_time, 1957, Clamp, 0, kFirstChkTimeMax)          \
  X(stat_tx_en, 1854, Any, 0, 0)                                     \
  X(stat_rec_en, 1855, Any, 0, 0)                                    \
  X(stat_fc_mask, 1856, Range, 0, 1)                                 \
  X(fst_swch_type, 1916, Any, 0, 0)                                  \
  X(pon_ti_sd_en, 1932, Byte, 0, 0)                                  \
  X(pon_ti_los_en, 1933, Byte, 0, 0)

// Setter only.
#define DPP_OAM_SET_ONLY(X) X(frequency, 1915, Any, 0, 0)

// Settings with a print line: name, label.
#define DPP_OAM_PRINTS(X)                            \
  X(stat_tx_en, "==tx_enable   = 0x%x\n")            \
  X(stat_rec_en, "==rx_enable   = 0x%x\n")           \
  X(stat_fc_mask, "==fc_mask_flag   = 0x%x\n")       \
  X(fst_swch_type, "==oam_type = 0x%x\n")

// Status words, getter only: name, register.
#define DPP_OAM_STATUS(X)           \
  X(int_ram_init, 1876)             \
  X(2544_txinfo_ram_init, 1948)     \
  X(pon_regist_status, 1924)        \
  X(int0_region_status, 1886)       \
  X(int1_region_status, 1887)

// Register arrays read by row: name, register, highest row.
#define DPP_OAM_ROW_STATUS(X)      \
  X(int0_regist_status, 1884, 3)   \
  X(int1_regist_status, 1885, 3)

// Counters by flow with a clear: name, register, highest row.
#define DPP_OAM_ROW_COUNTERS(X) \
  X(tst_tx_stat, 1990, 9)       \
  X(tst_rx_stat, 1991, 9)       \
  X(tst_lost_stat, 1992, 9)

// Triggers (write 1): name, register.
#define DPP_OAM_TRIGGERS(X)         \
  X(groupnum_ram_clr, 1871)         \
  X(index_ram0_clr, 1872)           \
  X(index_ram1_clr, 1873)           \
  X(int0_ram_clr, 1874)             \
  X(int1_ram_clr, 1875)             \
  X(int_clr, 1880)                  \
  X(pon_ram_clr, 1923)              \
  X(2544_txinfo_ram_clr, 1947)      \
  X(2544_all_stat_clr, 1952)        \
  X(cnt_clr, 1987)

// min and max are consulted only inside reg_set, so Any and Byte rows carry zeros there.
#define DPP_OAM_DEFINE_SET(name, reg, rule, min, max)                           \
  extern "C" u32 dpp_oam_##name##_set(u32 dev_id, u32 value) {                  \
    return reg_set(__func__, dev_id, OamReg{reg, Rule::rule, min, max}, value); \
  }
// The getter ignores min and max: it reads row 0 and applies the mask only for the Byte rule.
#define DPP_OAM_DEFINE_GET(name, reg, rule, min, max)                   \
  extern "C" u32 dpp_oam_##name##_get(u32 dev_id, u32 *value) {         \
    return reg_get(__func__, dev_id, reg, Rule::rule, 0, 0, value);     \
  }
#define DPP_OAM_DEFINE_SETGET(name, reg, rule, min, max) \
  DPP_OAM_DEFINE_SET(name, reg, rule, min, max)          \
  DPP_OAM_DEFINE_GET(name, reg, rule, min, max)
// Each print row names a setting from the settings table and calls that setting's generated
// getter.
#define DPP_OAM_DEFINE_PRT(name, label)                                                             \
  extern "C" u32 dpp_oam_##name##_prt(u32 dev_id) {                                                 \
    return reg_prt(__func__, "dpp_oam_" #name "_get", dev_id, dpp_oam_##name##_get, label);         \
  }
#define DPP_OAM_DEFINE_STATUS(name, reg) DPP_OAM_DEFINE_GET(name, reg, Any, 0, 0)
// The row is checked against 0..row_max, so the interrupt status arrays take rows 0..3.
#define DPP_OAM_DEFINE_ROW_GET(name, reg, row_max)                                   \
  extern "C" u32 dpp_oam_##name##_get(u32 dev_id, u32 row, u32 *value) {             \
    return reg_get(__func__, dev_id, reg, Rule::Any, row, row_max, value);           \
  }
// Flow counters take rows 0..9; clearing writes 0 into the chosen row.
#define DPP_OAM_DEFINE_ROW_COUNTER(name, reg, row_max)                  \
  DPP_OAM_DEFINE_ROW_GET(name, reg, row_max)                            \
  extern "C" u32 dpp_oam_##name##_clr(u32 dev_id, u32 row) {            \
    return reg_put(__func__, dev_id, reg, row, row_max, 0);             \
  }
// The trigger name has no suffix: the groupnum_ram_clr row becomes dpp_oam_groupnum_ram_clr, which
// writes 1 to row 0 of its register.
#define DPP_OAM_DEFINE_TRIGGER(name, reg) \
  extern "C" u32 dpp_oam_##name(u32 dev_id) { return reg_put(__func__, dev_id, reg, 0, 0, 1); }

// The settings expand first, so every getter that a print function calls is already defined above
// it.
DPP_OAM_SETTINGS(DPP_OAM_DEFINE_SETGET)
DPP_OAM_SET_ONLY(DPP_OAM_DEFINE_SET)
DPP_OAM_PRINTS(DPP_OAM_DEFINE_PRT)
DPP_OAM_STATUS(DPP_OAM_DEFINE_STATUS)
DPP_OAM_ROW_STATUS(DPP_OAM_DEFINE_ROW_GET)
DPP_OAM_ROW_COUNTERS(DPP_OAM_DEFINE_ROW_COUNTER)
DPP_OAM_TRIGGERS(DPP_OAM_DEFINE_TRIGGER)
