// OAM debug counters, the two packet-catch buffers, the FIFO flags and the
// packet hex dump.
#include <initializer_list>
#include <string>

#include "dpp_oam_internal.h"

namespace {

// Row i of this register holds FIFO flag i for overflow and flag 21 + i for underflow, except rows
// 40 and 41.
constexpr u32 kRegFifo = 1914;
constexpr u32 kRegFifo2544Unfl = 1949;  // row 40
constexpr u32 kRegFifoPonUnfl = 1950;   // row 41
// Matches the 21 names in kFifoNames; both loops in detail_fifo_status_show index that table with
// i below this count.
constexpr u32 kFifoFlags = 21;
constexpr u32 kCatchWords = 32;

const char *const kFifoNames[kFifoFlags] = {
    "int_txoam_stat_fifo",       "int_recoam_stat_fifo_fifo", "int_reclm_stat_fifo_fifo", "int_txlm_stat_fifo",
    "int_bdiinfo_fifo",          "int_recsec_fifo",           "int_timing_chk_info0_fifo", "int_recma_fifo",
    "int_timing_chk_info1_fifo", "int_oam_chk_fifo",          "int_oam_rdinfo_fifo",      "int_lm_cnt_fifo",
    "int_oam_pkt_fifo",          "int_oam_txinst_fifo",       "int_txpkt_data_fifo",      "int_tst_txinst_fifo",
    "int_tstpkt_fifo",           "int_oam_fs_txinst_fifo",    "int_oam_ma_fs_txinst_fifo", "int_pon_protect_pkt_fifo",
    "int_oam_2544_pkt_fifo"};

// Fills out with one word per register, in list order, and always returns 0; a failed read stores
// call_fail's result in that word instead of stopping.
u32 read_group(u32 dev_id, u32 *out, std::initializer_list<u32> regs) {
  for (u32 reg : regs) *out++ = dpp_oam_debug_reg_cnt_read(dev_id, reg);
  return 0;
}

void catch_show(u32 dev_id, u32 reg, const char *title) {
  PLIX_COMM_PRINT("%s", title);
  // Prints rows 31 down to 0 and ends a line after rows 28, 24 and so on down to 0, so each line
  // shows four words.
  for (u32 row = kCatchWords; row-- > 0;) {
    PLIX_COMM_PRINT("%08x ", dpp_oam_debug_mreg_cnt_read(dev_id, reg, row));
    if (row % 4 == 0) PLIX_COMM_PRINT("\n");
  }
  PLIX_COMM_PRINT("\n");
}

void fifo_title(const char *name) {
  // Puts 24 spaces before the title and 33 after it, with a rule of 75 dashes beneath.
  PLIX_COMM_PRINT("%24s%s%33s\n", "", name, "");
  PLIX_COMM_PRINT("%s\n", std::string(75, '-').c_str());
}

}  // namespace

extern "C" u32 dpp_oam_debug_mreg_cnt_read(u32 dev_id, u32 reg, u32 row) {
  u32 f = 0;
  const u32 rc = dpp_reg_read(dev_id, reg, 0, row, &f);
  // On a failed read the value from call_fail is returned in place of the register contents.
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, __func__, "dpp_reg_read", dev_id, rc) : f;
}

// Single-row registers are read as row 0.
extern "C" u32 dpp_oam_debug_reg_cnt_read(u32 dev_id, u32 reg) { return dpp_oam_debug_mreg_cnt_read(dev_id, reg, 0); }

// name, registers in output order
#define DPP_OAM_DEBUG_GROUPS(X)                                                   \
  X(2544_fs_cnt_rd, 1986, 1996, 1997)                                             \
  X(detail_pkt_cnt_rd, 1969, 1970, 1973, 1974)                                    \
  X(detail_ma_cnt_rd, 1979, 1980, 1998, 1999, 2000, 2001, 1978, 1981, 1982, 1983, 1984) \
  X(detail_err_cnt_rd, 1985, 1977, 1976)                                          \
  X(detail_stat_cnt_rd, 1958, 1959, 1961, 1962, 1963, 1993, 1994, 1995)           \
  X(detail_se_cnt_rd, 1965, 1966)                                                 \
  X(detail_stat_fc_cnt_rd, 1960, 1964)                                            \
  X(detail_se_fc_cnt_rd, 1967, 1968)

#define DPP_OAM_DEBUG_DEFINE(name, ...)                          \
  extern "C" u32 dpp_oam_debug_##name(u32 dev_id, u32 *out) {    \
    DPP_CHK_NULL(dev_id, out);                                   \
    return read_group(dev_id, out, {__VA_ARGS__});               \
  }
// Expands to eight functions named dpp_oam_debug_<name>; out must hold as many words as the group
// lists registers, for example 11 for detail_ma_cnt_rd and 2 for detail_se_cnt_rd.
DPP_OAM_DEBUG_GROUPS(DPP_OAM_DEBUG_DEFINE)

extern "C" u32 dpp_oam_debug_pkt_cnt_rd(u32 dev_id, u32 *a, u32 *b) {
  DPP_CHK_NULL(dev_id, a);
  DPP_CHK_NULL(dev_id, b);
  // Registers 1969 and 1973 are also words 0 and 2 of detail_pkt_cnt_rd.
  read_group(dev_id, a, {1969});
  return read_group(dev_id, b, {1973});
}

extern "C" u32 dpp_oam_debug_fc_cnt_rd(u32 dev_id, u32 *a, u32 *b, u32 *c) {
  DPP_CHK_NULL(dev_id, a);
  DPP_CHK_NULL(dev_id, b);
  DPP_CHK_NULL(dev_id, c);
  // Registers are read in the order a, b, c, that is 1971, 1975, then 1972.
  read_group(dev_id, a, {1971});
  read_group(dev_id, b, {1975});
  return read_group(dev_id, c, {1972});
}

extern "C" void dpp_oam_debug_pktrx_pkt_show(u32 dev_id) {
  catch_show(dev_id, 1988, "==oam_to_pktrx_catch_pkt is :\n");
}

extern "C" void dpp_oam_debug_odma_pkt_show(u32 dev_id) { catch_show(dev_id, 1989, "==odma_to_oam_catch_pkt is :\n"); }

extern "C" void dpp_oam_debug_detail_fifo_status_show(u32 dev_id) {
  fifo_title("OAM_INT_FIFO_OVERFLOW");
  for (u32 i = 0; i < kFifoFlags; ++i) {
    const std::string name = std::string(kFifoNames[i]) + "_ovfl";
    // Only bit 0 of each row is shown.
    PLIX_COMM_PRINT("===%-34s:%d\n", name.c_str(), dpp_oam_debug_mreg_cnt_read(dev_id, kRegFifo, i) & 1u);
  }
  fifo_title("OAM_INT_FIFO_UNDERFLOW");
  for (u32 i = 0; i < kFifoFlags; ++i) {
    const u32 row = kFifoFlags + i;
    // Underflow rows run from 21 to 41; rows 40 and 41 are read from registers 1949 and 1950,
    // still at their own row number, and every other row from 1914.
    const u32 reg = row == 40 ? kRegFifo2544Unfl : row == 41 ? kRegFifoPonUnfl : kRegFifo;
    const std::string name = std::string(kFifoNames[i]) + "_unfl";
    PLIX_COMM_PRINT("===%-34s:%d\n", name.c_str(), dpp_oam_debug_mreg_cnt_read(dev_id, reg, row) & 1u);
  }
}

extern "C" void dpp_oam_fpga_pkt_print(const u8 *pkt, u32 len) {
  PLIX_COMM_PRINT("\n==pkt_len = 0x%x\n", len);
  // A null packet prints only the length line and a newline, with no bytes.
  if (pkt == nullptr) len = 0;
  for (u32 i = 0; i < len; ++i) {
    PLIX_COMM_PRINT(" %02x", static_cast<unsigned>(pkt[i]));
    // Eight bytes per line; a length that is not a multiple of 8 leaves a short last line.
    if ((i + 1) % 8 == 0) PLIX_COMM_PRINT("\n");
  }
  PLIX_COMM_PRINT("\n");
}
