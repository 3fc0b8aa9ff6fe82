// OAM diagnostics: staging buffers, helps, global configuration, ageing and
// background flows, RFC 2544 entries, configuration and counter prints.
#include "dpp_oam_diag.h"

#include <array>
#include <cstring>

#include "dpp_oam.h"
#include "dpp_oam_diag_internal.h"
#include "dpp_stat_se_drv.h"

using namespace dpp_oam_diag;

namespace {

// Thirty-two staged words of the background-flow packet. They are filled four at a time by
// diag_dpp_pkt_value_set0..7 and copied by diag_dpp_oam_back_flow_set; they are shared by all
// devices and kept between calls.
std::array<u32, 32> pkt_value{};
// Sixteen staged words of the RFC 2544 packet, filled eight at a time by the two 2544 pkt_set
// commands and read by diag_dpp_oam_2544_sigadd.
std::array<u32, 16> g_packet_buf{};

// kTstFlows is the number of flow rows diag_dpp_oam_debug_valid_num_prt scans, k2544Entries the
// number of RFC 2544 entries scanned, and kSessionMax the highest global session id accepted.
constexpr u32 kTstFlows = 10;
constexpr u32 k2544Entries = 256;
constexpr u32 kSessionMax = 0xFFF;

// Each of these three matches both the Ethernet and the TP variant of one packet type.
bool ccm_type(u32 t) { return t == DPP_ETH_CCM_PKT_TYPE || t == DPP_TP_CCM_PKT_TYPE; }
bool bfd_type(u32 t) { return t == DPP_BFD_PKT_TYPE || t == DPP_TP_BFD_PKT_TYPE; }
bool tst_type(u32 t) { return t == DPP_ETH_TST_PKT_TYPE || t == DPP_TP_TST_PKT_TYPE; }

// The MA-check type that belongs to a packet type (Ethernet CCM, AIS, CSF -> 0;
// their TP twins -> 1), if it has one.
bool ma_type_of(u32 pkt_type, u32 *oam_type) {
  switch (pkt_type) {
    case DPP_ETH_CCM_PKT_TYPE: case DPP_ETH_AIS_PKT_TYPE: case DPP_ETH_CSF_PKT_TYPE: *oam_type = 0; return true;
    case DPP_TP_CCM_PKT_TYPE: case DPP_TP_AIS_PKT_TYPE: case DPP_TP_CSF_PKT_TYPE: *oam_type = 1; return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- staging
#define PKT_VALUE_SET(n)                                                   \
  extern "C" u32 diag_dpp_pkt_value_set##n(u32 w0, u32 w1, u32 w2, u32 w3) { \
    pkt_value[4 * (n)] = w0;                                               \
    pkt_value[4 * (n) + 1] = w1;                                           \
    pkt_value[4 * (n) + 2] = w2;                                           \
    pkt_value[4 * (n) + 3] = w3;                                           \
    return 0;                                                              \
  }
// Defines diag_dpp_pkt_value_set0 to set7. Set n writes words 4n to 4n + 3, so set3 fills words 12
// to 15 and the eight commands together cover all 32.
PKT_VALUE_SET(0)
PKT_VALUE_SET(1)
PKT_VALUE_SET(2)
PKT_VALUE_SET(3)
PKT_VALUE_SET(4)
PKT_VALUE_SET(5)
PKT_VALUE_SET(6)
PKT_VALUE_SET(7)

namespace {
// Copies eight words into g_packet_buf starting at first. Callers pass only 0 or 8, which keeps
// the copy inside the sixteen words.
void stage_2544(u32 first, std::array<u32, 8> words) {
  for (u32 i = 0; i < 8; ++i) g_packet_buf[first + i] = words[i];
}
}  // namespace

// The first parameter is unused because the buffer is shared by all devices. pkt_set0 fills words
// 0..7 and pkt_set1 words 8..15.
extern "C" u32 diag_dpp_oam_2544_pkt_set0(u32, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6, u32 w7) {
  stage_2544(0, {w0, w1, w2, w3, w4, w5, w6, w7});
  return 0;
}

extern "C" u32 diag_dpp_oam_2544_pkt_set1(u32, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6, u32 w7) {
  stage_2544(8, {w0, w1, w2, w3, w4, w5, w6, w7});
  return 0;
}

// Read access to the two staging buffers, 32 words and 16 words long.
extern "C" const u32 *diag_dpp_oam_pkt_value(void) { return pkt_value.data(); }
extern "C" const u32 *diag_dpp_oam_2544_pkt_buf(void) { return g_packet_buf.data(); }

// ---------------------------------------------------------------- helps
namespace {

// Prints the title banner, then each group of lines, with a blank line between groups and none
// before the first.
void help(const char *title, std::initializer_list<std::initializer_list<const char *>> groups) {
  PLIX_COMM_PRINT("------------------%s HELP---------------------\n", title);
  bool first = true;
  for (const auto &g : groups) {
    if (!first) PLIX_COMM_PRINT("\n");
    first = false;
    for (const char *line : g) PLIX_COMM_PRINT("%s\n", line);
  }
}

}  // namespace

// Lists the four sub-help commands of this file. No help command uses its device id.
extern "C" u32 dpp_oam_help(u32) {
  help("OAM", {{"dpp_oam_global_help(PLIX_UINT32 dev_id)", "dpp_oam_config_help(PLIX_UINT32 dev_id)",
                "dpp_oam_int_help(PLIX_UINT32 dev_id)", "dpp_oam_dbg_help(PLIX_UINT32 dev_id)"}});
  return 0;
}

// The groups are base addresses and info prints; grading, totals and global enables; per-session
// enables; and fast-switch enables.
extern "C" u32 dpp_oam_global_help(u32) {
  help("OAM GLOBAL SET",
       {{"diag_dpp_oam_odma_lm_baseadder_set(PLIX_UINT32 dev_id,PLIX_UINT32 base_addr1,PLIX_UINT32 "
         "base_addr2,PLIX_UINT32 base_addr3)",
         "diag_dpp_oam_lm_baseadder_set(PLIX_UINT32 dev_id,PLIX_UINT32 base_addr,PLIX_UINT32 num)",
         "diag_dpp_oam_stat_baseadder_set(PLIX_UINT32 dev_id,PLIX_UINT32 ddr_addr_page,PLIX_UINT32 "
         "cs,PLIX_UINT32 base_addr,PLIX_UINT32 bank)",
         "diag_dpp_oam_global_info_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_base_haddr_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type)"},
        {"diag_dpp_oam_grading_set(PLIX_UINT32 dev_id,PLIX_UINT32 grand_type_chk,PLIX_UINT32 "
         "grand_type_tx,PLIX_UINT32 grand_type_ma,PLIX_UINT32 grand_type_pkt)",
         "diag_dpp_oam_session_grading_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_total_num_set(PLIX_UINT32 dev_id,PLIX_UINT32 tx_num, PLIX_UINT32 chk_num,PLIX_UINT32 "
         "ma_chk_num)",
         "diag_dpp_oam_total_num_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_global_en_set(PLIX_UINT32 dev_id,PLIX_UINT8 tx_enable, PLIX_UINT8 rx_enable, PLIX_UINT8 "
         "ma_rx_enable, PLIX_UINT8 tst_enable,PLIX_UINT8 bfd_enable, PLIX_UINT8 tx_2544_enable)",
         "diag_dpp_oam_global_en_prt(PLIX_UINT32 dev_id)"},
        {"diag_dpp_oam_txtbl_enable(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 oam_id,PLIX_UINT32 "
         "tx_enable)",
         "diag_dpp_oam_rxtbl_enable(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 oam_id,PLIX_UINT32 "
         "rx_enable)"},
        {"diag_dpp_oam_rxtbl_fst_enable(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 oam_id,PLIX_UINT32 "
         "fst_enable)",
         "diag_dpp_oam_rxtbl_fst_mutienable(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT16 "
         "start_oamid,PLIX_UINT16 end_oamid,PLIX_UINT32 fst_enable)",
         "diag_dpp_oam_ma_chkcfg_fst_enable(PLIX_UINT32 dev_id,PLIX_UINT32 oam_type,PLIX_UINT32 "
         "oam_id,PLIX_UINT32 fst_enable)",
         "diag_dpp_oam_ma_chkcfg_fst_mutienable(PLIX_UINT32 dev_id,PLIX_UINT32 oam_type,PLIX_UINT16 "
         "start_oamid,PLIX_UINT16 end_oamid,PLIX_UINT32 fst_enable)"}});
  return 0;
}

// diag_dpp_oam_pkt_prt is no command anywhere, so its line is left out.
extern "C" u32 dpp_oam_config_help(u32) {
  // The first group lists configuration prints, the second counter reads.
  help("OAM CONFIG",
       {{"diag_dpp_oam_pkt_type_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_gsession_id_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 session_id)",
         "diag_dpp_oam_txcfg_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 session_id)",
         "diag_dpp_oam_chkcfg_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 session_id)",
         "diag_dpp_oam_ma_chkcfg_prt(PLIX_UINT32 dev_id,PLIX_UINT32 oam_type,PLIX_UINT32 session_id)",
         "diag_dpp_oam_ma_config_chkcfg_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT32 session_id)",
         "diag_dpp_oam_bfd_debug_stat_prt(PLIX_UINT32 dev_id,PLIX_UINT32 session_id)",
         "diag_dpp_oam_lm_cnt_prt(PLIX_UINT32 dev_id,PLIX_UINT16 pkt_type,PLIX_UINT16 oamid)",
         "diag_dpp_oam_tst_cfg_prt(PLIX_UINT32 dev_id,PLIX_UINT32 index)"},
        {"diag_dpp_oam_tst_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT16 index)",
         "diag_dpp_oam_stat_tst_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT16 start_index,PLIX_UINT16 end_index)",
         "diag_dpp_oam_rxtx_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type,PLIX_UINT16 oamid)",
         "diag_dpp_oam_stat_rx_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT32 start_oamid,PLIX_UINT16 end_oamid)",
         "diag_dpp_oam_stat_tx_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT32 start_oamid,PLIX_UINT16 end_oamid)",
         "diag_dpp_oam_stat_txrx_cnt_get(PLIX_UINT32 dev_id,PLIX_UINT32 start_oamid,PLIX_UINT16 end_oamid)"}});
  return 0;
}

extern "C" u32 dpp_oam_int_help(u32) {
  help("OAM INT",
       {{"diag_dpp_oam_int_open(PLIX_UINT32 dev_id)", "diag_dpp_oam_int_close(PLIX_UINT32 dev_id)"},
        {"diag_dpp_oam_int0_region_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int1_region_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int0_regist_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int1_regist_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int0_persen_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int1_persen_status_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int0_bitmap_status_prt(PLIX_UINT32 dev_id,PLIX_UINT32 pkt_type, PLIX_UINT32 session_id)",
         "diag_dpp_oam_int1_bitmap_status_prt(PLIX_UINT32 dev_id,PLIX_UINT32 oam_type, PLIX_UINT32 groupid)"},
        {"diag_dpp_oam_int0_get_prt(PLIX_UINT32 dev_id)", "diag_dpp_oam_int1_get_prt(PLIX_UINT32 dev_id)",
         "diag_dpp_oam_int0_ram_get_prt(PLIX_UINT32 dev_id,PLIX_UINT32 start_oamid,PLIX_UINT32 end_oamid)",
         "diag_dpp_oam_int1_ram_get_prt(PLIX_UINT32 dev_id,PLIX_UINT32 start_oamid,PLIX_UINT32 end_oamid)"}});
  return 0;
}

// The debug counters' own reports are no commands of this system; only the
// packet shows are listed.
extern "C" u32 dpp_oam_dbg_help(u32) {
  help("OAM DBG", {{"diag_dpp_oam_pktrx_pkt_show(PLIX_UINT32 dev_id,PLIX_UINT32 clr_flag)",
                    "diag_dpp_oam_odma_pkt_show(PLIX_UINT32 dev_id,PLIX_UINT32 clr_flag)"}});
  return 0;
}

// ---------------------------------------------------------------- global configuration
extern "C" u32 diag_dpp_oam_odma_lm_baseadder_set(u32 dev_id, u32 base_addr1, u32 base_addr2, u32 base_addr3) {
  // The three addresses pass straight to the driver, and diag_dpp_oam_odma_lm_baseadder_prt reads
  // them back in the same order.
  DIAG_CALL("dpp_oam_odma_lm_eram_addr_set", dpp_oam_odma_lm_eram_addr_set(dev_id, base_addr1, base_addr2, base_addr3));
  return 0;
}

// The three base addresses come from one call and are printed afterwards, in argument order.
extern "C" u32 diag_dpp_oam_odma_lm_baseadder_prt(u32 dev_id) {
  u32 a[3] = {};
  DIAG_CALL("dpp_oam_odma_lm_eram_addr_get", dpp_oam_odma_lm_eram_addr_get(dev_id, &a[0], &a[1], &a[2]));
  print_rows({{"==base_addr1  =   0x%x\n", a[0]}, {"==base_addr2  =   0x%x\n", a[1]}, {"==base_addr3  =   0x%x\n", a[2]}});
  return 0;
}

extern "C" u32 diag_dpp_oam_lm_baseadder_set(u32 dev_id, u32 base_addr, u32 num) {
  DIAG_CALL("dpp_oam_lm_addr_set", dpp_oam_lm_addr_set(dev_id, base_addr, num));
  return 0;
}

extern "C" u32 diag_dpp_oam_lm_baseadder_prt(u32 dev_id) {
  u32 addr = 0;
  DIAG_CALL("dpp_oam_lm_addr_get", dpp_oam_lm_addr_get(dev_id, &addr));
  PLIX_COMM_PRINT("==eram_addr  =   0x%x\n", addr);
  return 0;
}

// Only the first two values after dev_id reach the driver, as base address and mode; the last two
// are accepted and ignored. The mode read back decides how diag_dpp_oam_global_info_prt labels the
// address and which memory stat_sum reads.
extern "C" u32 diag_dpp_oam_stat_baseadder_set(u32 dev_id, u32 base_addr, u32 mode, u32, u32) {
  DIAG_CALL("dpp_oam_stat_addr_set", dpp_oam_stat_addr_set(dev_id, base_addr, mode));
  return 0;
}

// flag is the mode given to diag_dpp_oam_stat_baseadder_set.
extern "C" u32 diag_dpp_oam_stat_addr_prt(u32 dev_id) {
  u32 addr = 0, flag = 0;
  DIAG_CALL("dpp_oam_stat_addr_get", dpp_oam_stat_addr_get(dev_id, &addr, &flag));
  print_rows({{"==stat_addr              0x%x\n", addr}, {"==stat_addr_flag         0x%x\n", flag}});
  return 0;
}

extern "C" u32 diag_dpp_oam_grading_set(u32 dev_id, u32 grand_type_chk, u32 grand_type_tx, u32 grand_type_ma,
                                        u32 grand_type_pkt) {
  // g is value-initialised, so any field not assigned here reaches the driver as zero. The
  // argument order (chk, tx, ma, pkt) differs from the order of the assignments below.
  DPP_OAM_GRADING_TYPE_T g{};
  g.tx_grading = grand_type_tx;
  g.chk_grading = grand_type_chk;
  g.ma_chk_grading = grand_type_ma;
  g.pkt_grading = grand_type_pkt;
  DIAG_CALL("dpp_oam_grading_type_set", dpp_oam_grading_type_set(dev_id, &g));
  return 0;
}

namespace {

// Reads every getter of a list in order, stopping at the first failure; then
// prints one line per value.
struct Getter {
  // name is the getter's name for failure reports; fmt prints its one value through a single %x.
  const char *name;
  u32 (*get)(u32, u32 *);
  const char *fmt;
};
// N is deduced from the array, so v has one slot per getter and a list can grow without changes
// here.
template <size_t N>
u32 read_and_print(const char *func, u32 dev_id, const Getter (&list)[N]) {
  u32 v[N] = {};
  for (size_t i = 0; i < N; ++i)
    DIAG_CALL_F(func, list[i].name, list[i].get(dev_id, &v[i]));
  for (size_t i = 0; i < N; ++i) PLIX_COMM_PRINT(list[i].fmt, v[i]);
  return 0;
}
// #fn turns the getter into its own name string, so a list entry always reports failures under the
// function it calls.
#define GETTER(fn, fmt) {#fn, fn, fmt}

}  // namespace

// Reads the four grading types in the order tx, chk, ma, pkt and prints them only after all four
// reads.
extern "C" u32 diag_dpp_oam_session_grading_prt(u32 dev_id) {
  static constexpr Getter list[] = {
      GETTER(dpp_oam_tx_session_grading_get, "==grad_type_tx   = 0x%x\n"),
      GETTER(dpp_oam_chk_session_grading_get, "==grad_type_chk  = 0x%x\n"),
      GETTER(dpp_oam_ma_chk_session_grading_get, "==grad_type_ma   = 0x%x\n"),
      GETTER(dpp_oam_pkt_session_grading_get, "==grad_type_pkt  = 0x%x\n"),
  };
  return read_and_print(__func__, dev_id, list);
}

extern "C" u32 diag_dpp_oam_total_num_set(u32 dev_id, u32 tx_num, u32 chk_num, u32 ma_chk_num) {
  DIAG_CALL("dpp_oam_total_num_set", dpp_oam_total_num_set(dev_id, tx_num, chk_num, ma_chk_num));
  return 0;
}

// Prints check, MA and transmit counts, which is not the argument order of
// diag_dpp_oam_total_num_set.
extern "C" u32 diag_dpp_oam_total_num_prt(u32 dev_id) {
  static constexpr Getter list[] = {
      GETTER(dpp_oam_total_chk_num_get, "==num_chk   =  0x%x\n"),
      GETTER(dpp_oam_total_ma_chk_num_get, "==num_ma    =  0x%x\n"),
      GETTER(dpp_oam_total_tx_num_get, "==num_tx    =  0x%x\n"),
  };
  return read_and_print(__func__, dev_id, list);
}

extern "C" u32 diag_dpp_oam_global_en_set(u32 dev_id, u8 tx_enable, u8 rx_enable, u8 ma_rx_enable, u8 tst_enable,
                                          u8 bfd_enable, u8 tx_2544_enable) {
  // The record is filled by position, so the arguments must follow the member order of
  // DPP_OAM_GLOBAL_EN_T.
  const DPP_OAM_GLOBAL_EN_T en{tx_enable, rx_enable, ma_rx_enable, tst_enable, bfd_enable, tx_2544_enable};
  DIAG_CALL("dpp_oam_global_en_set", dpp_oam_global_en_set(dev_id, &en));
  return 0;
}

// Six enables, all read before any is printed; the BFD line comes from the BFD debug enable
// getter.
extern "C" u32 diag_dpp_oam_global_en_prt(u32 dev_id) {
  static constexpr Getter list[] = {
      GETTER(dpp_oam_global_chk_en_get, "==enable_chk   =  0x%x\n"),
      GETTER(dpp_oam_global_ma_chk_en_get, "==enable_ma    =  0x%x\n"),
      GETTER(dpp_oam_global_tx_en_get, "==enable_tx    =  0x%x\n"),
      GETTER(dpp_oam_global_tst_rx_en_get, "==enable_tstrx =  0x%x\n"),
      GETTER(dpp_oam_global_bfd_debug_en_get, "==en_bfd_debug =  0x%x\n"),
      GETTER(dpp_oam_global_2544_en_get, "==enable_2544  =  0x%x\n"),
  };
  return read_and_print(__func__, dev_id, list);
}

// Writes the check and transmit base addresses for DPP_BFD_PKT_TYPE only, then the first-check
// time.
extern "C" u32 diag_dpp_oam_bfd_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 first_chk_time) {
  DIAG_CALL("dpp_oam_chk_base_haddr_set", dpp_oam_chk_base_haddr_set(dev_id, DPP_BFD_PKT_TYPE, chk_addr));
  DIAG_CALL("dpp_oam_tx_base_haddr_set", dpp_oam_tx_base_haddr_set(dev_id, DPP_BFD_PKT_TYPE, tx_addr));
  DIAG_CALL("dpp_oam_bfd_first_chk_time_set", dpp_oam_bfd_first_chk_time_set(dev_id, first_chk_time));
  return 0;
}

// A one-entry list still goes through read_and_print, so the read finishes before the print.
extern "C" u32 diag_dpp_oam_bfd_first_chk_time_prt(u32 dev_id) {
  static constexpr Getter list[] = {GETTER(dpp_oam_bfd_first_chk_time_get, "==chk_th   =  0x%x\n")};
  return read_and_print(__func__, dev_id, list);
}

namespace {
// Sets the check and transmit bases for pkt_type and the MA-check base for oam_type. The two
// public callers pair each CCM type with the oam_type that ma_type_of gives it: Ethernet 0, TP 1.
u32 ccm_baseaddr_set(const char *func, u32 dev_id, u32 pkt_type, u32 oam_type, u32 chk_addr, u32 tx_addr,
                     u32 ma_addr) {
  DIAG_CALL_F(func, "dpp_oam_chk_base_haddr_set", dpp_oam_chk_base_haddr_set(dev_id, pkt_type, chk_addr));
  DIAG_CALL_F(func, "dpp_oam_tx_base_haddr_set", dpp_oam_tx_base_haddr_set(dev_id, pkt_type, tx_addr));
  DIAG_CALL_F(func, "dpp_oam_ma_chk_base_haddr_set", dpp_oam_ma_chk_base_haddr_set(dev_id, oam_type, ma_addr));
  return 0;
}
}  // namespace

extern "C" u32 diag_dpp_oam_tpoam_ccm_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 ma_addr) {
  return ccm_baseaddr_set(__func__, dev_id, DPP_TP_CCM_PKT_TYPE, 1, chk_addr, tx_addr, ma_addr);
}

extern "C" u32 diag_dpp_oam_ethoam_ccm_baseaddr_set(u32 dev_id, u32 chk_addr, u32 tx_addr, u32 ma_addr) {
  return ccm_baseaddr_set(__func__, dev_id, DPP_ETH_CCM_PKT_TYPE, 0, chk_addr, tx_addr, ma_addr);
}

extern "C" u32 diag_dpp_oam_base_haddr_prt(u32 dev_id, u32 pkt_type) {
  u32 chk = 0, tx = 0, ma = 0, oam_type = 0;
  DIAG_CALL("dpp_oam_chk_base_haddr_get", dpp_oam_chk_base_haddr_get(dev_id, pkt_type, &chk));
  DIAG_CALL("dpp_oam_tx_base_haddr_get", dpp_oam_tx_base_haddr_get(dev_id, pkt_type, &tx));
  // Only the Ethernet and TP CCM, AIS and CSF types have an MA-check base; for any other type it
  // is neither read nor printed.
  const bool has_ma = ma_type_of(pkt_type, &oam_type);
  if (has_ma) DIAG_CALL("dpp_oam_ma_chk_base_haddr_get", dpp_oam_ma_chk_base_haddr_get(dev_id, oam_type, &ma));
  print_rows({{"==base_addr_chk  =  0x%x\n", chk}, {"==base_addr_tx   =  0x%x\n", tx}});
  if (has_ma) PLIX_COMM_PRINT("==base_addr_ma   =  0x%x\n", ma);
  return 0;
}

extern "C" u32 diag_dpp_oam_txtbl_set(u32 dev_id, u32 oam_id, u32 tx_en, u32 pkt_type, u32 pkt_len, u32 period) {
  // Value-initialised, so every field other than the four given is zero in the record handed to
  // dpp_oam_txcfg_set.
  DPP_OAM_TXCFG_T cfg{};
  cfg.tx_en = tx_en;
  cfg.pkt_type = pkt_type;
  cfg.pkt_len = pkt_len;
  cfg.period = period;
  DIAG_CALL("dpp_oam_txcfg_set", dpp_oam_txcfg_set(dev_id, oam_id, &cfg));
  return 0;
}

namespace {

// Read the session's record, change one field, write it back; a failing read
// leaves the session alone.
template <typename Rec, typename Get, typename Set>
u32 modify(const char *func, u32 dev_id, const char *get_name, Get get, const char *set_name, Set set,
           u32 Rec::*field, u32 value) {
  // The setter gets only the record read back with one field changed, so every other field is
  // written with the value it was read with. Example: diag_dpp_oam_rxtbl_enable(dev, type, 7, 1)
  // reads session 7's check record, sets chk_en to 1 and writes the record back.
  Rec rec{};
  DIAG_CALL_F(func, get_name, get(&rec));
  rec.*field = value;
  DIAG_CALL_F(func, set_name, set(&rec));
  return 0;
}

// Binds modify to the check-configuration getter and setter of one session. The setter call takes
// no packet type, only the session id and the record.
u32 chkcfg_modify(const char *func, u32 dev_id, u32 pkt_type, u32 oam_id, u32 DPP_OAM_CHKCFG_T::*field, u32 v) {
  return modify<DPP_OAM_CHKCFG_T>(
      func, dev_id, "dpp_oam_chkcfg_get",
      [&](DPP_OAM_CHKCFG_T *c) { return dpp_oam_chkcfg_get(dev_id, pkt_type, oam_id, c); }, "dpp_oam_chkcfg_set",
      [&](const DPP_OAM_CHKCFG_T *c) { return dpp_oam_chkcfg_set(dev_id, oam_id, c); }, field, v);
}

}  // namespace

extern "C" u32 diag_dpp_oam_txtbl_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 tx_enable) {
  return modify<DPP_OAM_TXCFG_T>(
      __func__, dev_id, "dpp_oam_txcfg_get",
      [&](DPP_OAM_TXCFG_T *c) { return dpp_oam_txcfg_get(dev_id, pkt_type, oam_id, c); }, "dpp_oam_txcfg_set",
      [&](const DPP_OAM_TXCFG_T *c) { return dpp_oam_txcfg_set(dev_id, oam_id, c); }, &DPP_OAM_TXCFG_T::tx_en,
      tx_enable);
}

// Changes only chk_en in the session's check record.
extern "C" u32 diag_dpp_oam_rxtbl_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 rx_enable) {
  return chkcfg_modify(__func__, dev_id, pkt_type, oam_id, &DPP_OAM_CHKCFG_T::chk_en, rx_enable);
}

extern "C" u32 diag_dpp_oam_rxtbl_fst_enable(u32 dev_id, u32 pkt_type, u32 oam_id, u32 fst_enable) {
  return chkcfg_modify(__func__, dev_id, pkt_type, oam_id, &DPP_OAM_CHKCFG_T::fst_swch_en, fst_enable);
}

// The MA-check record is read with oam_type but written back with only the session id.
extern "C" u32 diag_dpp_oam_ma_chkcfg_fst_enable(u32 dev_id, u32 oam_type, u32 oam_id, u32 fst_enable) {
  return modify<DPP_OAM_MA_CHKCFG_T>(
      __func__, dev_id, "dpp_oam_ma_chkcfg_get",
      [&](DPP_OAM_MA_CHKCFG_T *c) { return dpp_oam_ma_chkcfg_get(dev_id, oam_type, oam_id, c); },
      "dpp_oam_ma_chkcfg_set", [&](const DPP_OAM_MA_CHKCFG_T *c) { return dpp_oam_ma_chkcfg_set(dev_id, oam_id, c); },
      &DPP_OAM_MA_CHKCFG_T::ma_fst_swch_en, fst_enable);
}

extern "C" u32 diag_dpp_oam_rxtbl_fst_mutienable(u32 dev_id, u32 pkt_type, u16 start_oamid, u16 end_oamid,
                                                 u32 fst_enable) {
  // for_range drives diag_dpp_oam_rxtbl_fst_enable over start_oamid..end_oamid, with that
  // function's name for its failure reports. Each call is a separate read-modify-write.
  return for_range(__func__, dev_id, start_oamid, end_oamid, "diag_dpp_oam_rxtbl_fst_enable", [&](u64 id) {
    return diag_dpp_oam_rxtbl_fst_enable(dev_id, pkt_type, static_cast<u32>(id), fst_enable);
  });
}

extern "C" u32 diag_dpp_oam_ma_chkcfg_fst_mutienable(u32 dev_id, u32 oam_type, u16 start_oamid, u16 end_oamid,
                                                     u32 fst_enable) {
  return for_range(__func__, dev_id, start_oamid, end_oamid, "diag_dpp_oam_ma_chkcfg_fst_enable", [&](u64 id) {
    return diag_dpp_oam_ma_chkcfg_fst_enable(dev_id, oam_type, static_cast<u32>(id), fst_enable);
  });
}

// The packet-type argument is ignored. Unlike diag_dpp_oam_ma_chkcfg_fst_enable, nothing is read
// first: a fresh record is written with only ma_fst_swch_en set and every other field zero.
extern "C" u32 diag_dpp_oam_ma_config_chkcfg_fst_enable(u32 dev_id, u32, u32 oam_id, u32 fst_enable) {
  DPP_OAM_MA_CONFIG_T c{};
  c.ma_fst_swch_en = fst_enable;
  DIAG_CALL("dpp_oam_ma_config_cfg_set", dpp_oam_ma_config_cfg_set(dev_id, oam_id, &c));
  return 0;
}

// The statistics base prints from its own word: the SMMU1 configuration is read
// into a record of its own, so the read cannot overwrite it.
extern "C" u32 diag_dpp_oam_global_info_prt(u32 dev_id) {
  // All four reads happen before the first heading prints. The three sub-reports called below do
  // their own reads as they print.
  u32 lm = 0, odma[3] = {}, stat = 0, mode = 0;
  DPP_SE_CMMU_SMMU1_CFG_T smmu1{};
  DIAG_CALL("dpp_oam_lm_addr_get", dpp_oam_lm_addr_get(dev_id, &lm));
  DIAG_CALL("dpp_oam_odma_lm_eram_addr_get", dpp_oam_odma_lm_eram_addr_get(dev_id, &odma[0], &odma[1], &odma[2]));
  DIAG_CALL("dpp_oam_stat_addr_get", dpp_oam_stat_addr_get(dev_id, &stat, &mode));
  DIAG_CALL("dpp_se_cmmu_smmu1_cfg_get", dpp_se_cmmu_smmu1_cfg_get(dev_id, &smmu1));

  static constexpr const char *kRule = "-------------------------------------------------------------\n";
  static constexpr const char *kLongRule =
      "---------------------------------------------------------------------------\n";
  PLIX_COMM_PRINT("          GLOBAL_EN_INFO                                     \n%s", kRule);
  DIAG_CALL("diag_dpp_oam_global_en_prt", diag_dpp_oam_global_en_prt(dev_id));
  PLIX_COMM_PRINT("          TOTAL_NUM_INFO                                     \n%s", kRule);
  DIAG_CALL("diag_dpp_oam_total_num_prt", diag_dpp_oam_total_num_prt(dev_id));
  PLIX_COMM_PRINT("          SESSION_GRADING_INFO                               \n%s", kRule);
  DIAG_CALL("diag_dpp_oam_session_grading_prt", diag_dpp_oam_session_grading_prt(dev_id));
  PLIX_COMM_PRINT("                        LM_BASEADDR                                \n%s", kLongRule);
  PLIX_COMM_PRINT("==lm_base_addr    =   0x%x\n", lm);
  PLIX_COMM_PRINT("                        ODMA_ERAM_BASEADDR                                \n%s", kLongRule);
  print_rows({{"==base_addr1      =   0x%x\n", odma[0]},
              {"==base_addr2      =   0x%x\n", odma[1]},
              {"==base_addr3      =   0x%x\n", odma[2]}});
  PLIX_COMM_PRINT("                        STAT_BASEADDR                                \n%s", kLongRule);
  PLIX_COMM_PRINT("==oam_base_addr_flag =   0x%x\n", mode);
  // Mode 1 labels the statistics base as an eRAM address; any other mode labels it a DDR address.
  if (mode == 1)
    PLIX_COMM_PRINT("==stat_eram_base_addr   =   0x%x\n", stat);
  else
    PLIX_COMM_PRINT("==stat_ddr_base_addr    =   0x%x\n", stat);
  return 0;
}

// ---------------------------------------------------------------- ageing, flows, RFC 2544
// The timing-ageing packet image is all zeros: the command stages no packet of
// its own, and the device must never see uninitialised memory.
extern "C" u32 diag_dpp_oam_time_aging_set(u32 dev_id, u16 index, u16 pktlen_len, u32 tx_count, u8 tx_freq,
                                           u16 tx_interval) {
  // The flow is switched off with an all-zero configuration and a zero count before its packet is
  // replaced. It is then switched on with the new settings.
  const DPP_OAM_TIMING_AGING_TXCFG_T off{};
  DIAG_CALL("dpp_oam_timing_aging_txcfg_set", dpp_oam_timing_aging_txcfg_set(dev_id, index, &off, 0));
  std::array<u8, 128> pkt{};
  DIAG_CALL("dpp_oam_timing_aging_pkt_set", dpp_oam_timing_aging_pkt_set(dev_id, index, pktlen_len, pkt.data()));
  // Filled by position: enable 1, tx_freq, tx_interval, 30, then the packet length. tx_count goes
  // as the separate count argument.
  const DPP_OAM_TIMING_AGING_TXCFG_T on{1, tx_freq, tx_interval, 30, pktlen_len};
  DIAG_CALL("dpp_oam_timing_aging_txcfg_set", dpp_oam_timing_aging_txcfg_set(dev_id, index, &on, tx_count));
  return 0;
}

namespace {
// Switches a flow off with its setter, then clears its transmit counter.
template <typename Off>
u32 flow_del(const char *func, u32 dev_id, u32 index, const char *off_name, Off off) {
  DIAG_CALL_F(func, off_name, off());
  // Every delete clears the transmit counter of the same index through dpp_oam_tst_tx_stat_clr,
  // whatever kind of flow it is.
  DIAG_CALL_F(func, "dpp_oam_tst_tx_stat_clr", dpp_oam_tst_tx_stat_clr(dev_id, index));
  return 0;
}
}  // namespace

// The zero-initialised configuration is the same off record that diag_dpp_oam_time_aging_set
// writes before it reprograms a flow.
extern "C" u32 diag_dpp_oam_time_aging_del(u32 dev_id, u16 index) {
  return flow_del(__func__, dev_id, index, "dpp_oam_timing_aging_txcfg_set", [&] {
    const DPP_OAM_TIMING_AGING_TXCFG_T off{};
    return dpp_oam_timing_aging_txcfg_set(dev_id, index, &off, 0);
  });
}

extern "C" u32 diag_dpp_oam_fast_aging_set(u32, u32, u32, u32, u32, u32) { return 0; }

extern "C" u32 diag_dpp_oam_fast_aging_del(u32 dev_id, u16 index) {
  // Four zeros to the fast-ageing setter switch the flow off.
  return flow_del(__func__, dev_id, index, "dpp_oam_fast_aging_txcfg_set",
                  [&] { return dpp_oam_fast_aging_txcfg_set(dev_id, index, 0, 0, 0, 0); });
}

// The whole 32-word staging buffer becomes the 128-byte packet image, each word copied in host
// byte order and echoed as it is copied. pktlen_len is passed on separately.
extern "C" u32 diag_dpp_oam_back_flow_set(u32 dev_id, u16 index, u16 pktlen_len, u32 tx_interval, u32 fast_mode_en) {
  std::array<u8, 128> pkt{};
  for (u32 i = 0; i < pkt_value.size(); ++i) {
    PLIX_COMM_PRINT("PKT%d: 0x%08x\n", i, pkt_value[i]);
    std::memcpy(pkt.data() + 4 * i, &pkt_value[i], 4);
  }
  // Failures in this command report through fail_nodev, which is given no device id.
  if (u32 rc = dpp_oam_backgroud_flow_pkt_set(dev_id, index, pktlen_len, pkt.data()))
    return fail_nodev(__LINE__, __func__, "dpp_oam_backgroud_flow_pkt_set", rc);
  // Filled by position: fast_mode_en, enable 1, tx_interval, pktlen_len. The packet is written
  // before this configuration.
  const DPP_OAM_BACKGROUD_FLOW_TXCFG_T cfg{fast_mode_en, 1, tx_interval, pktlen_len};
  if (u32 rc = dpp_oam_backgroud_flow_txcfg_set(dev_id, index, &cfg))
    return fail_nodev(__LINE__, __func__, "dpp_oam_backgroud_flow_txcfg_set", rc);
  return 0;
}

extern "C" u32 diag_dpp_oam_back_flow_del(u32 dev_id, u16 index) {
  return flow_del(__func__, dev_id, index, "dpp_oam_backgroud_flow_txcfg_set", [&] {
    const DPP_OAM_BACKGROUD_FLOW_TXCFG_T off{};
    return dpp_oam_backgroud_flow_txcfg_set(dev_id, index, &off);
  });
}

extern "C" u32 diag_dpp_oam_2544_sigadd(u32 dev_id, u32 index, u32 speed, u32 pkt_len) {
  // All 64 bytes of the 16-word buffer go to the device. On hosts that are not big-endian the copy
  // is passed through plix_comm_swap first; the staged words themselves stay as they are.
  std::array<u8, 64> pkt{};
  std::memcpy(pkt.data(), g_packet_buf.data(), pkt.size());
  if (!plix_comm_is_big_endian()) plix_comm_swap(pkt.data(), static_cast<u32>(pkt.size()));
  DIAG_CALL("dpp_oam_2544_pkt_set", dpp_oam_2544_pkt_set(dev_id, index, pkt.data(), pkt_len));
  // Filled by position: enable 1, speed, pkt_len. This is written after the packet.
  const DPP_OAM_2544_TXCFG_T cfg{1, speed, pkt_len};
  DIAG_CALL("dpp_oam_2544_txcfg_set", dpp_oam_2544_txcfg_set(dev_id, index, &cfg));
  return 0;
}

// Every index from start_index to end_index gets the same staged packet, speed and length.
extern "C" u32 diag_dpp_oam_2544_mutiadd(u32 dev_id, u32 start_index, u32 end_index, u32 speed, u32 pkt_len) {
  return for_range(__func__, dev_id, start_index, end_index, "diag_dpp_oam_2544_sigadd", [&](u64 i) {
    return diag_dpp_oam_2544_sigadd(dev_id, static_cast<u32>(i), speed, pkt_len);
  });
}

extern "C" u32 diag_dpp_oam_2544_sigdel(u32 dev_id, u32 index) {
  // The configuration is cleared before the transmit counter.
  DIAG_CALL("dpp_oam_2544_txcfg_clr", dpp_oam_2544_txcfg_clr(dev_id, index));
  DIAG_CALL("dpp_oam_2544_tx_stat_clr", dpp_oam_2544_tx_stat_clr(dev_id, index));
  return 0;
}

// Deletes each index of start_index..end_index through diag_dpp_oam_2544_sigdel.
extern "C" u32 diag_dpp_oam_2544_mutidel(u32 dev_id, u32 start_index, u32 end_index) {
  return for_range(__func__, dev_id, start_index, end_index, "diag_dpp_oam_2544_sigdel",
                   [&](u64 i) { return diag_dpp_oam_2544_sigdel(dev_id, static_cast<u32>(i)); });
}

// ---------------------------------------------------------------- configuration and counter prints
extern "C" u32 diag_dpp_oam_pkt_type_prt(u32) {
  static constexpr const char *kNames[] = {
      "DPP_ETH_CCM_PKT_TYPE", "DPP_ETH_TST_PKT_TYPE", "DPP_ETH_AIS_PKT_TYPE", "DPP_ETH_CSF_PKT_TYPE",
      "DPP_TP_CCM_PKT_TYPE",  "DPP_TP_TST_PKT_TYPE",  "DPP_TP_AIS_PKT_TYPE",  "DPP_TP_CSF_PKT_TYPE",
      "DPP_BFD_PKT_TYPE",     "DPP_TP_BFD_PKT_TYPE",  "DPP_ETH_APS_PKT_TYPE", "DPP_TP_APS_PKT_TYPE",
      "DPP_PON_PROTECT_PKT_TYPE"};
  // The value printed beside each name is its position in this list (0 to 12), not a value read
  // from the constant.
  for (u32 i = 0; i < std::size(kNames); ++i) PLIX_COMM_PRINT("==%-27s= 0x%x\n", kNames[i], i);
  return 0;
}

extern "C" u32 diag_dpp_oam_gsession_id_prt(u32 dev_id, u32 pkt_type, u32 session_id) {
  // These getters return the id itself. Each one is range-checked against 0..kSessionMax right
  // after it is read and before the next read.
  const u32 tx = dpp_oam_tx_gsession_id_get(dev_id, pkt_type, session_id);
  DIAG_RANGE(tx, 0, kSessionMax);
  const u32 chk = dpp_oam_chk_gsession_id_get(dev_id, pkt_type, session_id);
  DIAG_RANGE(chk, 0, kSessionMax);
  u32 oam_type = 0, ma = 0;
  const bool has_ma = ma_type_of(pkt_type, &oam_type);
  if (has_ma) {
    ma = dpp_oam_ma_chk_gsession_id_get(dev_id, oam_type, session_id);
    DIAG_RANGE(ma, 0, kSessionMax);
  }
  print_rows({{"==gsession_id_tx = 0x%x\n", tx}, {"==gsession_id_chk = 0x%x\n", chk}});
  if (has_ma) PLIX_COMM_PRINT("==gsession_id_ma = 0x%x\n", ma);
  return 0;
}

extern "C" u32 diag_dpp_oam_txcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id) {
  DPP_OAM_TXCFG_T c{};
  DIAG_CALL("dpp_oam_txcfg_get", dpp_oam_txcfg_get(dev_id, pkt_type, session_id, &c));
  print_rows({{"==tx_en          = 0x%x\n", c.tx_en},
              {"==pkt_type       = 0x%x\n", c.pkt_type},
              {"==period         = 0x%x\n", c.period},
              {"==pkt_len        = 0x%x\n", c.pkt_len},
              {"==bfd_seq_en     = 0x%x\n", c.bfd_seq_en},
              {"==hd_ena_flag    = 0x%x\n", c.hd_ena_flag},
              {"==last_tx_time   = 0x%x\n", c.last_tx_time}});
  // The meaning of type_word depends on the packet type. For CCM types, words 2, 1, 0 are RDI,
  // driving and LM enable; for BFD types, words 1 and 0 are diag and driving; other types print
  // none.
  if (ccm_type(pkt_type))
    print_rows({{"==rdi_value  = 0x%x\n", c.type_word[2]},
                {"==driving    = 0x%x\n", c.type_word[1]},
                {"==lm_en      = 0x%x\n", c.type_word[0]}});
  else if (bfd_type(pkt_type))
    print_rows({{"==diag_value = 0x%x\n", c.type_word[1]}, {"==driving    = 0x%x\n", c.type_word[0]}});
  return 0;
}

extern "C" u32 diag_dpp_oam_chkcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id) {
  DPP_OAM_CHKCFG_T c{};
  DIAG_CALL("dpp_oam_chkcfg_get", dpp_oam_chkcfg_get(dev_id, pkt_type, session_id, &c));
  print_rows({{"==chk_en         =  0x%x\n", c.chk_en},
              {"==pkt_type       =  0x%x\n", c.pkt_type},
              {"==del_flag       =  0x%x\n", c.del_flag},
              {"==ccm_lm_en      =  0x%x\n", c.ccm_lm_en},
              {"==group_id       =  0x%x\n", c.group_id},
              {"==time_out       =  0x%x\n", c.time_out},
              {"==fst_swch_en    =  0x%x\n", c.fst_swch_en},
              {"==fist_chk_flag  =  0x%x\n", c.fist_chk_flag},
              {"==last_chk_time  =  0x%x\n", c.last_chk_time}});
  return 0;
}

namespace {

// The MA-check fields in the order both MA reports print them.
using MaField = u32 DPP_OAM_MA_CHKCFG_T::*;
// Must stay in step with the label tables of both MA reports: print_ma pairs label i with field
// kMaOrder[i], and each label holds one %x.
constexpr MaField kMaOrder[22] = {
    &DPP_OAM_MA_CHKCFG_T::ma_chk_en,          &DPP_OAM_MA_CHKCFG_T::oam_type,
    &DPP_OAM_MA_CHKCFG_T::del_flag,           &DPP_OAM_MA_CHKCFG_T::ais_en,
    &DPP_OAM_MA_CHKCFG_T::csf_en,             &DPP_OAM_MA_CHKCFG_T::err_lvl_en,
    &DPP_OAM_MA_CHKCFG_T::err_megid_en,       &DPP_OAM_MA_CHKCFG_T::err_mepid_en,
    &DPP_OAM_MA_CHKCFG_T::err_frq_en,         &DPP_OAM_MA_CHKCFG_T::ais_interval,
    &DPP_OAM_MA_CHKCFG_T::csf_interval,       &DPP_OAM_MA_CHKCFG_T::err_lvl_interval,
    &DPP_OAM_MA_CHKCFG_T::err_megid_interval, &DPP_OAM_MA_CHKCFG_T::err_mepid_interval,
    &DPP_OAM_MA_CHKCFG_T::err_frq_interval,   &DPP_OAM_MA_CHKCFG_T::ma_fst_swch_en,
    &DPP_OAM_MA_CHKCFG_T::err_lvl_ts,         &DPP_OAM_MA_CHKCFG_T::err_megid_ts,
    &DPP_OAM_MA_CHKCFG_T::err_mepid_ts,       &DPP_OAM_MA_CHKCFG_T::err_frq_ts,
    &DPP_OAM_MA_CHKCFG_T::ais_defect_ts,      &DPP_OAM_MA_CHKCFG_T::csf_defect_ts};

// Prints the first n fields of kMaOrder, so n must be at most 22.
void print_ma(const DPP_OAM_MA_CHKCFG_T &c, const char *const *labels, size_t n) {
  for (size_t i = 0; i < n; ++i) PLIX_COMM_PRINT(labels[i], c.*kMaOrder[i]);
}

}  // namespace

// oam_type picks the MA-check table, 0 for Ethernet and 1 for TP in ma_type_of's mapping.
extern "C" u32 diag_dpp_oam_ma_chkcfg_prt(u32 dev_id, u32 oam_type, u32 session_id) {
  static constexpr const char *kLabels[22] = {
      "==ma_chk_en          = 0x%x\n", "==oam_type           = 0x%x\n", "==del_flag           = 0x%x\n",
      "==ais_en             = 0x%x\n", "==csf_en             = 0x%x\n", "==err_lvl_en         = 0x%x\n",
      "==err_megid_en       = 0x%x\n", "==err_mepid_en       = 0x%x\n", "==err_frq_en         = 0x%x\n",
      "==ais_interval       = 0x%x\n", "==csf_interval       = 0x%x\n", "==err_lvl_interval   = 0x%x\n",
      "==err_megid_interval = 0x%x\n", "==err_mepid_interval = 0x%x\n", "==err_frq_interval   = 0x%x\n",
      "==ma_fst_swch_en     = 0x%x\n", "==err_lvl_ts         = 0x%x\n", "==err_megid_ts       = 0x%x\n",
      "==err_mepid_ts       = 0x%x\n", "==err_frq_ts         = 0x%x\n", "==ais_defect_ts      = 0x%x\n",
      "==csf_defect_ts      = 0x%x\n"};
  DPP_OAM_MA_CHKCFG_T c{};
  DIAG_CALL("dpp_oam_ma_chkcfg_get", dpp_oam_ma_chkcfg_get(dev_id, oam_type, session_id, &c));
  print_ma(c, kLabels, std::size(kLabels));
  return 0;
}

extern "C" u32 diag_dpp_oam_ma_config_chkcfg_prt(u32 dev_id, u32 pkt_type, u32 session_id) {
  // There are only 16 labels, so this report stops at ma_fst_swch_en and leaves out the six
  // timestamp fields.
  static constexpr const char *kLabels[16] = {
      "==ma_chk_en      = 0x%x\n",     "==oam_type       = 0x%x\n",     "==del_flag       = 0x%x\n",
      "==ais_en         = 0x%x\n",     "==csf_en         = 0x%x\n",     "==err_lvl_en     = 0x%x\n",
      "==err_megid_en   = 0x%x\n",     "==err_mepid_en   = 0x%x\n",     "==err_frq_en     = 0x%x\n",
      "==ais_interval   = 0x%x\n",     "==csf_interval   = 0x%x\n",     "==err_lvl_terval = 0x%x\n",
      "==err_megid_interval = 0x%x\n", "==err_mepid_interval = 0x%x\n", "==err_frq_interval   = 0x%x\n",
      "==ma_fst_swch_en     = 0x%x\n"};
  DPP_OAM_MA_CHKCFG_T c{};
  DIAG_CALL("dpp_oam_ma_config_cfg_get", dpp_oam_ma_config_cfg_get(dev_id, pkt_type, session_id, &c));
  print_ma(c, kLabels, std::size(kLabels));
  return 0;
}

// The interval and sequence records come from one driver call and print together.
extern "C" u32 diag_dpp_oam_bfd_debug_stat_prt(u32 dev_id, u32 session_id, u32 pkt_type) {
  DPP_OAM_BFD_DEBUG_INTERVAL_T iv{};
  DPP_OAM_BFD_DEBUG_SEQ_T seq{};
  DIAG_CALL("dpp_oam_bfd_debug_info_get", dpp_oam_bfd_debug_info_get(dev_id, session_id, pkt_type, &iv, &seq));
  print_rows({{"==min_recv_interval  = 0x%x\n", iv.min_recv_interval},
              {"==max_recv_interval  = 0x%x\n", iv.max_recv_interval},
              {"==seqid_lost_cnt     = 0x%x\n", seq.seqid_lost_cnt},
              {"==last_recv_seqid    = 0x%x\n", seq.last_recv_seqid},
              {"==new_send_seqid     = 0x%x\n", seq.new_send_seqid}});
  return 0;
}

extern "C" u32 diag_dpp_oam_lm_cnt_prt(u32 dev_id, u16 pkt_type, u16 oamid) {
  // Only Ethernet and TP CCM sessions have loss-measurement counters; any other type returns 0
  // with nothing printed.
  if (!ccm_type(pkt_type)) return 0;
  DPP_OAM_LM_STAT_T lm{};
  DIAG_CALL("dpp_oam_lm_stat_get", dpp_oam_lm_stat_get(dev_id, pkt_type, oamid, &lm));
  PLIX_COMM_PRINT("\n==oamid       = %d", oamid);
  // These rows start with a newline, and the last one ends without one.
  print_rows({{"\n==lm_rxfci    = 0x%x", lm.lm_rxfci},
              {"\n==lm_txfcf    = 0x%x", lm.lm_txfcf},
              {"\n==lm_rxfcb    = 0x%x", lm.lm_rxfcb},
              {"\n==lm_txfcb    = 0x%x", lm.lm_txfcb}});
  return 0;
}

extern "C" u32 diag_dpp_oam_tst_cfg_prt(u32 dev_id, u32 index) {
  DPP_OAM_TST_TXCFG_T tx{};
  DPP_OAM_TST_CHKCFG_T rx{};
  // Both records are read before either is printed.
  DIAG_CALL("dpp_oam_tst_txcfg_get", dpp_oam_tst_txcfg_get(dev_id, index, &tx));
  DIAG_CALL("dpp_oam_tst_chkcfg_get", dpp_oam_tst_chkcfg_get(dev_id, index, &rx));
  PLIX_COMM_PRINT("---tx_tbl---\n");
  print_rows({{"==tx_en      = 0x%x\n", tx.tx_en},
              {"==fast_tx_en = 0x%x\n", tx.fast_tx_en},
              {"==pkt_len    = 0x%x\n", tx.pkt_len},
              {"==period     = 0x%x\n", tx.period}});
  PLIX_COMM_PRINT("---rx_tbl---\n");
  print_rows({{"==chk_en     = 0x%x\n", rx.chk_en}, {"==session_id = 0x%x\n", rx.session_id}});
  return 0;
}

namespace {
// One TST index's transmit, receive and lost counts.
struct TstCnt {
  u32 tx, rx, lost;
};
// Reads the transmit, receive and lost counts of one TST index into c, in that order.
u32 tst_cnt_read(const char *func, u32 dev_id, u32 index, TstCnt *c) {
  DIAG_CALL_F(func, "dpp_oam_tst_tx_stat_get", dpp_oam_tst_tx_stat_get(dev_id, index, &c->tx));
  DIAG_CALL_F(func, "dpp_oam_tst_rx_stat_get", dpp_oam_tst_rx_stat_get(dev_id, index, &c->rx));
  DIAG_CALL_F(func, "dpp_oam_tst_lost_stat_get", dpp_oam_tst_lost_stat_get(dev_id, index, &c->lost));
  return 0;
}
}  // namespace

// All three counts are read before the index line prints.
extern "C" u32 diag_dpp_oam_tst_cnt_get(u32 dev_id, u16 index) {
  TstCnt c{};
  if (u32 rc = tst_cnt_read(__func__, dev_id, index, &c)) return rc;
  PLIX_COMM_PRINT("==index = %d\n", index);
  print_rows({{"==tx_pkt = 0x%x\n", c.tx}, {"==rx_pkt = 0x%x\n", c.rx}, {"==lost_pkt = 0x%x\n", c.lost}});
  return 0;
}

extern "C" u32 diag_dpp_oam_stat_tst_cnt_get(u32 dev_id, u16 start_index, u16 end_index) {
  TstCnt sum{};
  // The command name is written out inside the lambda because __func__ there names the lambda's
  // operator(), not the command.
  const u32 rc = for_range(__func__, dev_id, start_index, end_index, nullptr, [&](u64 i) -> u32 {
    TstCnt c{};
    if (u32 r = tst_cnt_read("diag_dpp_oam_stat_tst_cnt_get", dev_id, static_cast<u32>(i), &c)) return r;
    PLIX_COMM_PRINT("==index          =  %d\n", static_cast<int>(i));
    print_rows({{"==tx_pkt         =  0x%x\n", c.tx},
                {"==rx_pkt         =  0x%x\n", c.rx},
                {"==lost_pkt       =  0x%x\n", c.lost}});
    // The sums are u32 and wrap modulo 2^32 over a long range.
    sum.tx += c.tx;
    sum.rx += c.rx;
    sum.lost += c.lost;
    return 0;
  });
  // Totals print only when every index succeeded and the range was not empty, that is start_index
  // <= end_index.
  if (rc != 0 || start_index > end_index) return rc;
  print_rows({{"==rx_total_pkt         =  0x%x\n", sum.rx},
              {"==tx_total_pkt         =  0x%x\n", sum.tx},
              {"==lost_total_pkt       =  0x%x\n", sum.lost}});
  return 0;
}

extern "C" u32 diag_dpp_oam_rxtx_cnt_get(u32 dev_id, u32 pkt_type, u16 oamid) {
  // TST types keep their counters per index, so oamid is used as the TST index.
  if (tst_type(pkt_type)) return diag_dpp_oam_tst_cnt_get(dev_id, oamid);
  u64 rx = 0, tx = 0;
  DIAG_CALL("dpp_oam_rx_stat_get", dpp_oam_rx_stat_get(dev_id, pkt_type, oamid, &rx));
  DIAG_CALL("dpp_oam_tx_stat_get", dpp_oam_tx_stat_get(dev_id, pkt_type, oamid, &tx));
  PLIX_COMM_PRINT("==oamid          =  %d\n", oamid);
  PLIX_COMM_PRINT("==rx_pkt         =  0x%llx\n", static_cast<unsigned long long>(rx));
  PLIX_COMM_PRINT("==tx_pkt         =  0x%llx\n", static_cast<unsigned long long>(tx));
  return 0;
}

namespace {

// Chooses which directions stat_sum reads and prints.
enum class Sum { Rx, Tx, TxRx };

// Sums the statistics counters of sessions start..end: receive at 2g + 1,
// transmit at 2g, in the memory the statistics mode names.
u32 stat_sum(const char *func, u32 dev_id, u32 start, u32 end, Sum what) {
  // An inverted range prints the range message and returns 0 without reading anything.
  if (start > end) {
    range_msg(start, end);
    return 0;
  }
  u32 base = 0, mode = 0;
  DIAG_CALL_F(func, "dpp_oam_stat_addr_get", dpp_oam_stat_addr_get(dev_id, &base, &mode));
  u64 rx = 0, tx = 0;
  // Mode 1 (eRAM) reads counter type 0 and mode 0 reads type 2. Any other mode reads nothing, and
  // the totals print as zero.
  if (mode == 0 || mode == 1) {
    const u32 type = mode == 1 ? 0 : 2;
    const bool want_rx = what != Sum::Tx, want_tx = what != Sum::Rx;
    // g is u64, so the loop ends even when end is the largest u32. Example: session 5 uses counter
    // 11 for receive and 10 for transmit; a direction not wanted is skipped, not read.
    for (u64 g = start; g <= end; ++g) {
      for (u32 dir : {1u, 0u}) {
        if ((dir == 1 && !want_rx) || (dir == 0 && !want_tx)) continue;
        u32 w[2] = {};
        const u32 index = static_cast<u32>(2 * g + dir);
        // Each counter comes back as two words, which PLIX_COMM_COUNTER64_BUILD joins into one
        // 64-bit value.
        DIAG_CALL_F(func, "dpp_stat_oam_cnt_get", dpp_stat_oam_cnt_get(dev_id, type, 0, index, 0, w));
        (dir == 1 ? rx : tx) += PLIX_COMM_COUNTER64_BUILD(w[0], w[1]);
      }
    }
  }
  const auto ull = [](u64 v) { return static_cast<unsigned long long>(v); };
  // Tx prints only the transmit total and Rx only the receive total. TxRx prints the receive total
  // and rx + tx, but not the transmit total alone.
  if (what == Sum::Tx) {
    PLIX_COMM_PRINT("====stat tx_total_num = 0x%llx\n", ull(tx));
  } else {
    PLIX_COMM_PRINT("====stat rx_total_num = 0x%llx\n", ull(rx));
    if (what == Sum::TxRx) PLIX_COMM_PRINT("====stat    total_num = 0x%llx\n", ull(rx + tx));
  }
  return 0;
}

}  // namespace

// end_oamid is u16, so the range ends at 65535 at most, while start_oamid is u32.
extern "C" u32 diag_dpp_oam_stat_rx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid) {
  return stat_sum(__func__, dev_id, start_oamid, end_oamid, Sum::Rx);
}

extern "C" u32 diag_dpp_oam_stat_tx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid) {
  return stat_sum(__func__, dev_id, start_oamid, end_oamid, Sum::Tx);
}

extern "C" u32 diag_dpp_oam_stat_txrx_cnt_get(u32 dev_id, u32 start_oamid, u16 end_oamid) {
  return stat_sum(__func__, dev_id, start_oamid, end_oamid, Sum::TxRx);
}

extern "C" u32 diag_dpp_oam_debug_valid_num_prt(u32 dev_id) {
  u32 valid = 0;
  // For each flow row i, three registers are read: one count word, eight control words and three
  // format words.
  for (u32 i = 0; i < kTstFlows; ++i) {
    u32 count[1] = {}, ctrl[8] = {}, fmt[3] = {};
    DPP_REG_RD(dev_id, 1907, i, count);
    DPP_REG_RD(dev_id, 1906, i, ctrl);
    DPP_REG_RD(dev_id, 1908, i, fmt);
    bool on = false;
    // A row counts as valid when any of its first six control words equals exactly 1; the last two
    // control words play no part.
    for (u32 f = 0; f < 6; ++f) on = on || ctrl[f] == 1;
    if (!on) continue;
    ++valid;
    // The format words print in the order 0, 2, 1: fast mode, interval, packet length.
    print_rows({{"****tbl_index      = %d\n", i},
                {"==ddr_self_en      = %d\n", ctrl[0]},
                {"==tm_self_en       = %d\n", ctrl[1]},
                {"==fast_aging_en    = %d\n", ctrl[2]},
                {"==timing_aging_en  = %d\n", ctrl[3]},
                {"==backgroud_flow_en= %d\n", ctrl[4]},
                {"==tst_tx_en        = %d\n", ctrl[5]},
                {"==tx_freq          = %d\n", ctrl[6]},
                {"==seqid_offset     = %d\n", ctrl[7]},
                {"==fast_mode_en     = %d\n", fmt[0]},
                {"==tx_interval      = %d\n", fmt[2]},
                {"==pktlen_len       = %d\n", fmt[1]},
                {"==tx_count         = %d\n", count[0]}});
  }
  // valid counts only the rows printed above.
  PLIX_COMM_PRINT("****total_valid_num = %d\n", valid);
  return 0;
}

// An entry that was never configured reads back as a range refusal (no
// blocks): it is not configured, and the report goes on past it.
extern "C" u32 diag_dpp_oam_2544_valid_num_prt(u32 dev_id) {
  // Each of the 256 entries is read once. A failure other than PLIX_ERR_BELOW_MIN stops the scan
  // through fail, and the total is then not printed.
  u32 valid = 0;
  for (u32 i = 0; i < k2544Entries; ++i) {
    DPP_OAM_2544_TXCFG_T c{};
    const u32 rc = dpp_oam_2544_txcfg_get(dev_id, i, &c);
    if (rc == PLIX_ERR_BELOW_MIN) continue;
    if (rc != 0) return fail(__LINE__, __func__, "dpp_oam_2544_txcfg_get", dev_id, rc);
    // Only bit 0 of tx_en decides whether an entry is counted and printed.
    if ((c.tx_en & 1u) == 0) continue;
    ++valid;
    print_rows({{"==2544_index   = %d\n", i},
                {"==tx_en        = 0x%x\n", c.tx_en},
                {"==tx_speed     = 0x%x\n", c.speed},
                {"==pkt_len      = 0x%x\n", c.pkt_len}});
  }
  PLIX_COMM_PRINT("****total_valid_num = %d\n", valid);
  return 0;
}

extern "C" u32 diag_dpp_oam_tst_pkt_prt(u32 dev_id, u32 index) {
  std::array<u8, 128> pkt{};
  // The full 128-byte buffer is requested and printed, whatever the packet's own length.
  DIAG_CALL("dpp_oam_tst_pkt_get", dpp_oam_tst_pkt_get(dev_id, index, pkt.data(), static_cast<u32>(pkt.size())));
  dpp_oam_fpga_pkt_print(pkt.data(), static_cast<u32>(pkt.size()));
  return 0;
}

namespace {
constexpr u32 kCatchCtrl = 2003;
// Writes clr_flag to the capture control register, runs show, then writes 0 back. clr_flag is
// written as given, so 0 leaves the register at 0 throughout.
u32 pkt_show(const char *func, u32 dev_id, u32 clr_flag, void (*show)(u32)) {
  const u32 on[1] = {clr_flag}, off[1] = {0};
  DPP_REG_WR_F(func, dev_id, kCatchCtrl, 0, on);
  show(dev_id);
  DPP_REG_WR_F(func, dev_id, kCatchCtrl, 0, off);
  return 0;
}
}  // namespace

extern "C" u32 diag_dpp_oam_pktrx_pkt_show(u32 dev_id, u32 clr_flag) {
  // show is dpp_oam_debug_pktrx_pkt_show here and dpp_oam_debug_odma_pkt_show in the next command;
  // both use the same control register.
  return pkt_show(__func__, dev_id, clr_flag, dpp_oam_debug_pktrx_pkt_show);
}

extern "C" u32 diag_dpp_oam_odma_pkt_show(u32 dev_id, u32 clr_flag) {
  return pkt_show(__func__, dev_id, clr_flag, dpp_oam_debug_odma_pkt_show);
}
