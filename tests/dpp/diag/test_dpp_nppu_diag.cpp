// NPPU data-path diagnostics over the real PBU and ODMA modules and the fake
// PKTRX, ISU, TSN port and PTPTM drivers.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dpp_blk_drv.h"
#include "dpp_diag_shell.h"
#include "dpp_nppu_diag.h"
#include "dpp_pbu.h"
#include "dpp_test_util.h"
#include "npsdk_fake.h"

namespace {

namespace fake = npsdk::fake;

// Fixture for the NPPU diagnostics: console text is checked with the label formats below, and
// traces are left out.
class NppuDiag : public NpModuleTest {
 protected:
  // What the commands printed on the console (traces left out).
  static std::string printed() { return captured_at(0); }
  // Counts newlines, i.e. the printed lines.
  static size_t printed_lines() {
    const std::string p = printed();
    return static_cast<size_t>(std::count(p.begin(), p.end(), '\n'));
  }
  // Builds the label-padded-to-40, tab, 8-digit hex line the ODMA and report prints use.
  static std::string tab(const char *label, u32 v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%-40s\t0x%08x\n", label, v);
    return buf;
  }
  // Builds the label-padded-to-40, " : ", 8-digit hex line most other prints use.
  static std::string cnt(const char *label, u32 v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%-40s : 0x%08x\n", label, v);
    return buf;
  }
};

// ---- TSN port schedule ----

struct AlignCase {
  // Each row names the port's oper status, its current base and cycle, the clock's now, the asked
  // base and cycle, and the base time expected to be written.
  const char *what;
  u32 oper_status;
  u64 cur_base, cur_cycle, now, base, cycle, want;
};

TEST_F(NppuDiag, ScheduleBaseTimeAlignment) {
  // Idle ports take the first base + k * cycle after now (100 + 100 = 200 for now 150; a base
  // equal to now also moves: 1000 → 1200). Running rows move the asked base by whole new cycles:
  // 500 + 5 * 200 = 1500, 1150 + 2 * 200 = 1550. Without a running cycle, or with a current base
  // after now, they fall back to the idle rule: 500 + 3 * 200 = 1100.
  const AlignCase cases[] = {
      {"idle, past base moves to the next boundary", 0, 0, 0, 150, 100, 100, 200},
      {"idle, a future base stays", 0, 0, 0, 90, 100, 100, 100},
      {"idle, a base on now moves one cycle", 0, 0, 0, 1000, 1000, 200, 1200},
      {"running, after the running boundary", 5, 0, 300, 1000, 500, 200, 1500},
      {"running, a future base before the boundary", 3, 0, 300, 1000, 1150, 200, 1550},
      {"running, a base beyond the boundary stays", 8, 0, 300, 1000, 5000, 200, 5000},
      {"running with cycle 0 skips the fit", 4, 0, 0, 1000, 500, 200, 1100},
      {"running with a base after now skips the fit", 4, 2000, 300, 1000, 500, 200, 1100},
  };
  for (const AlignCase &c : cases) {
    // Each case starts from a fresh device, so no earlier port state leaks in.
    npsdk::reset();
    fake::poke("tsn_port.oper_status", 0, {2}, {c.oper_status});
    fake::poke64("tsn_port.base_time", 0, {2}, c.cur_base);
    fake::poke64("tsn_port.cycle_time", 0, {2}, c.cur_cycle);
    fake::poke64("ptptm.tsn_real_tod", 0, {1}, c.now);
    // Port 2, enable 1, timer 1; the clock is read from index 1 for this port.
    EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 2, 1, 1, c.base, c.cycle), 0u) << c.what;
    EXPECT_EQ(fake::peek64("tsn_port.base_time", 0, {2}), c.want) << c.what;
    EXPECT_EQ(fake::peek64("tsn_port.cycle_time", 0, {2}), c.cycle) << c.what;
    EXPECT_EQ(fake::peek("tsn_port.timer", 0, {2}), std::vector<u32>{1}) << c.what;
  }
}

TEST_F(NppuDiag, ScheduleStartsIdleAndSwitchesRunningPorts) {
  // Idle: switched off first, then started by init once programmed.
  ASSERT_EQ(diag_dpp_tsn_port_config_set(0, 0, 1, 0, 100, 100), 0u);
  // The port is switched off before the reads, and the cycle time is written before the base time.
  std::vector<std::string> want = {"dpp_tsn_port_oper_status_get(0,0)", "dpp_tsn_port_status_set(0,0,0)",
                                   "dpp_tsn_port_base_time_get(0,0)",   "dpp_tsn_port_cycle_time_get(0,0)",
                                   "dpp_ptptm_tsn_real_tod_time_get(0,0)", "dpp_tsn_port_timer_set(0,0,0)",
                                   "dpp_tsn_port_cycle_time_set(0,0,100)", "dpp_tsn_port_base_time_set(0,0,100)",
                                   "dpp_tsn_port_status_set(0,0,1)",    "dpp_tsn_port_init_set(0,0)"};
  EXPECT_EQ(fake::call_lines(), want);

  // Running: no switch-off, change enable instead of init.
  fake::calls_clear();
  // An oper status of 6 counts as running.
  fake::poke("tsn_port.oper_status", 0, {1}, {6});
  ASSERT_EQ(diag_dpp_tsn_port_config_set(0, 1, 1, 0, 100, 100), 0u);
  // A running port takes one status write (on) and a change enable in place of init.
  EXPECT_EQ(fake::count("dpp_tsn_port_change_en_set"), 1u);
  EXPECT_EQ(fake::count("dpp_tsn_port_init_set"), 0u);
  EXPECT_EQ(fake::count("dpp_tsn_port_status_set"), 1u);

  // Enable 0 programs but starts nothing.
  fake::calls_clear();
  ASSERT_EQ(diag_dpp_tsn_port_config_set(0, 3, 0, 0, 100, 100), 0u);
  EXPECT_EQ(fake::count("dpp_tsn_port_init_set") + fake::count("dpp_tsn_port_change_en_set"), 0u);
}

TEST_F(NppuDiag, ScheduleRefusesBadArgumentsBeforeReading) {
  // A zero cycle is refused with its own code and trace.
  EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 0, 1, 0, 100, 0), PLIX_ERR_VAL_ZERO);
  EXPECT_NE(traces().find("[Error:VAL=0] ! FUNCTION : diag_dpp_tsn_port_config_set!"), std::string::npos);
  // Ports above 3, timer 4 and enable 2 are refused before any driver call.
  EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 4, 1, 0, 100, 100), 0x1206u);
  EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 0, 1, 4, 100, 100), 0x1206u);
  EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 0, 2, 0, 100, 100), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
}

TEST_F(NppuDiag, ScheduleStopsAtTheFirstFailingWrite) {
  // The base time write fails after the timer and cycle writes, so init is never reached.
  fake::fail("dpp_tsn_port_base_time_set", 1, 0x55);
  EXPECT_EQ(diag_dpp_tsn_port_config_set(0, 0, 1, 2, 100, 100), 0x55u);
  EXPECT_EQ(fake::peek("tsn_port.timer", 0, {0}), std::vector<u32>{2});  // written before stays
  EXPECT_EQ(fake::count("dpp_tsn_port_init_set"), 0u);
  EXPECT_NE(traces().find("diag_dpp_tsn_port_config_set Call dpp_tsn_port_base_time_set Fail!"), std::string::npos);
}

TEST_F(NppuDiag, ShellTakesTheWideTimes) {
  ASSERT_EQ(dpp_nppu_diag_shell_init(), 0u);
  // The clock is set above 32 bits so the test shows the shell passes full 64-bit times.
  fake::poke64("ptptm.tsn_real_tod", 0, {0}, 0x100000000ull);
  u32 rc = 1;
  ASSERT_EQ(npsdk::shell_run("diag_dpp_tsn_port_config_set 0 0 1 0 0x200000000 0x100000000", &rc), 0u);
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(fake::peek64("tsn_port.base_time", 0, {0}), 0x200000000ull);
}

TEST_F(NppuDiag, PortPrints) {
  // Port 1 with one entry in gate list 0 and a guard band on COS 7.
  fake::poke("tsn_port.status", 0, {1}, {1});
  fake::poke64("tsn_port.base_time", 0, {1}, 0x1122334455ull);
  fake::poke("tsn_port.gcl_num0", 0, {1}, {1});
  fake::poke("tsn_port.gcl0", 0, {1, 0}, {0xFF, 5000});
  fake::poke("tsn_port.guard_band", 0, {1, 7}, {77});
  ASSERT_EQ(diag_dpp_tsn_port_prt(0, 1), 0u);
  const std::string p = printed();
  EXPECT_EQ(p.find(cnt("status", 1)), 0u);
  // Base time is printed as 16 hex digits.
  EXPECT_NE(p.find("base_time                                : 0x0000001122334455\n"), std::string::npos);
  EXPECT_NE(p.find(cnt("COS7", 77)), std::string::npos);
  EXPECT_NE(p.find(cnt("gcl_num0", 1) + cnt("gcl0_id0 gcl_control", 0xFF) + cnt("gcl0_id0 gcl_internal", 5000) +
                   cnt("gcl_num1", 0)),
            std::string::npos);
  // Eight COS guard-band lines and four gate-list lines: the list-0 count, the entry's two lines,
  // and the list-1 count.
  EXPECT_EQ(printed_lines(), 12u + 8u + 4u);

  npsdk::capture_end();
  npsdk::capture_begin();
  // The status print shows four values in this order; port 4 is refused.
  fake::poke("tsn_port.oper_ram_n", 0, {1}, {2});
  fake::poke("tsn_port.oper_status", 0, {1}, {5});
  ASSERT_EQ(diag_dpp_tsn_port_status_prt(0, 1), 0u);
  EXPECT_EQ(printed(), cnt("oper_status", 5) + cnt("oper_ram_n", 2) + cnt("oper_gate_en", 0) + cnt("oper_exe_time", 0));
  EXPECT_EQ(diag_dpp_tsn_port_gcl_prt(0, 4), 0x1206u);
}

// A list length beyond the list RAM (a corrupt register) is said once and the
// walk stops at the RAM's 256 entries.
TEST_F(NppuDiag, GateListWalkStopsAtTheListRam) {
  // A list length of all ones stands for a corrupt count register.
  fake::poke("tsn_port.gcl_num0", 0, {2}, {0xFFFFFFFF});
  ASSERT_EQ(diag_dpp_tsn_port_gcl_prt(0, 2), 0u);
  EXPECT_EQ(fake::count("dpp_tsn_port_gcl0_control_get"), 256u);
  const std::string p = printed();
  EXPECT_NE(p.find(cnt("gcl_num0", 0xFFFFFFFF) + "gcl_num0 4294967295 is more than the list RAM's 256 entries: printing 256\n"),
            std::string::npos);
  // Two lines for the count and its warning, two per entry, and one for list 1's count.
  EXPECT_EQ(printed_lines(), 2u + 2u * 256u + 1u);
}

// ---- time of day ----

TEST_F(NppuDiag, TimeOfDayPrints) {
  // Port 4 is refused before any read.
  EXPECT_EQ(diag_dpp_ptptm_tsn_real_tod_time_prt(0, 4), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());

  fake::poke("ptptm.tsn2_latch_tod_nanosecond", 0, {}, {1});
  fake::poke("ptptm.tsn2_latch_lower_tod_second", 0, {}, {2});
  fake::poke("ptptm.tsn2_latch_high_tod_second", 0, {}, {3});
  fake::poke("ptptm.tsn2_latch_tod_frac_nanosecond", 0, {}, {4});
  // The nanoseconds are read first, but the print starts with the high seconds.
  ASSERT_EQ(diag_dpp_ptptm_tsn2_latch_tod_time_prt(0), 0u);
  EXPECT_EQ(fake::call_lines().front(), "dpp_ptptm_tsn2_latch_tod_nanosecond_get(0)");
  EXPECT_EQ(printed(), cnt("tod_second_h", 3) + cnt("tod_second_l", 2) + cnt("tod_nanosecond", 1) +
                           cnt("tod_frac_nanosecond", 4));

  // A latch read that fails prints none of the four lines.
  npsdk::capture_end();
  // Capture is restarted so the failed print is checked alone.
  npsdk::capture_begin();
  fake::fail("dpp_ptptm_latch_tod_frac_nanosecond_get", 1, 9);
  EXPECT_EQ(diag_dpp_ptptm_latch_tod_time_prt(0), 9u);
  EXPECT_EQ(printed(), "");

  // The single-field print shows only the high seconds.
  fake::poke("ptptm.tsn3_real_high_tod_second", 0, {}, {0x42});
  npsdk::capture_end();
  npsdk::capture_begin();
  ASSERT_EQ(diag_dpp_ptptm_tsn3_real_high_tod_second_prt(0), 0u);
  EXPECT_EQ(printed(), cnt("tod_second_h", 0x42));
}

// ---- capture ----

TEST_F(NppuDiag, CaptureStartStopsAtTheFailingBlock) {
  // The failure is placed on the PBU step, after the PKTRX was armed.
  npsdk::journal_clear();
  npsdk::fail_access(1, 0x77, 484);  // the PBU capture memory's command
  EXPECT_EQ(diag_dpp_nppu_cap_start(0, 100), 0x77u);
  EXPECT_EQ(fake::peek("pktrx.cap_start", 0, {}), std::vector<u32>{100});  // PKTRX stays armed
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 497) + npsdk::count(npsdk::Op::Read, 497), 0u);  // ODMA untouched
  EXPECT_NE(traces().find("diag_dpp_nppu_cap_start Call dpp_pbu_pkt_capture_start Fail!"), std::string::npos);
  // Besides the trace, the failing block and its code are printed on the console.
  EXPECT_NE(printed().find("diag_dpp_nppu_cap_start: PBU step failed with code 0x77"), std::string::npos);

  // All three: the modules cap the count at 63.
  ASSERT_EQ(diag_dpp_nppu_cap_start(0, 100), 0u);
  // Both the PBU and the second capture block store 63 in the top half of word 4's first word.
  EXPECT_EQ(npsdk::mem_peek(0, 0x7200 + 4, 1)[0] >> 16, 63u);
  EXPECT_EQ(npsdk::mem_peek(0, 0x7400 + 4, 1)[0] >> 16, 63u);
}

TEST_F(NppuDiag, CaptureModeTwoIsRefusedByThePbu) {
  // The PKTRX accepts mode 2 first; the PBU refuses it, and no write is made past it.
  EXPECT_EQ(diag_dpp_nppu_cap_set(0, 2), 0x1206u);
  EXPECT_EQ(fake::count("dpp_pktrx_pkt_capture_mode_set"), 1u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 497), 0u);
}

TEST_F(NppuDiag, CapturePrintsAndFilters) {
  // An empty PBU capture prints its zero-count line and succeeds.
  ASSERT_EQ(diag_dpp_pbu_cap_print(0, 0), 0u);
  EXPECT_EQ(printed(), "dpp pbu capture pkt num is zero! \n");
  ASSERT_EQ(diag_dpp_pktrx_cap_filter_set(0, 1, 2, 3), 0u);
  EXPECT_EQ(fake::peek("pktrx.cap_filter", 0, {}), (std::vector<u32>{1, 2, 3}));
  // Destination port 197 is out of range.
  EXPECT_EQ(diag_dpp_odma_cap_filter_dport_set(0, 197), 0x1206u);
}

// ---- PKTRX TCAM ----

TEST_F(NppuDiag, TcamStagedKeyWordsKeepTheirFields) {
  // The three key setters and three mask setters stage their words, which stay staged until
  // tcam_set writes them out together.
  diag_dpp_pktrx_tcam_key_set_1(0, 1, 133, 0, 0xABCDEF, 0x1FF);
  diag_dpp_pktrx_tcam_key_set_2(0, 0x08, 9, 3, 0x1234, 0x5A);
  diag_dpp_pktrx_tcam_key_set_3(0, 0x11111111, 0x22222222);
  diag_dpp_pktrx_tcam_mask_set_3(0, 0, 0);
  diag_dpp_pktrx_tcam_mask_set_1(0, 0, 0, 0, 0, 0);
  diag_dpp_pktrx_tcam_mask_set_2(0, 0, 0, 0, 0, 0);
  ASSERT_EQ(diag_dpp_pktrx_tcam_set(0, 7, 0, 1, 1, 12), 0u);
  // No mask: X is the key, Y its complement.
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {3, 7 | 0x100}),
            (std::vector<u32>{0x85000000u, 0xABCDEFFFu, 0x08323400u | 0x5Au, 0x11111111u, 0x22222222u}));
  // Key words go to RAM 3 at row | 0x100 (X) and their complements to row (Y).
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {3, 7})[0], ~0x85000000u);
  // Table type 1, COS 12 & 7 = 4, valid.
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {5, 7}), std::vector<u32>{1u << 17 | 1u << 16 | 4u});
  // Flow 511 comes back as 255 at bit 18, 32769 comes back as 1, and with valid 0 bit 16 stays
  // clear.
  ASSERT_EQ(diag_dpp_pktrx_tcam_set(0, 8, 511, 0, 0, 32769), 0u);
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {5, 8}), std::vector<u32>{255u << 18 | 1u});
}

TEST_F(NppuDiag, TcamWriteAndPrintRoundTrip) {
  struct Case {
    u32 index, key_ram, row, result_ram;
  };
  // Indexes 0..255 use key RAM 3 and result RAM 5; indexes 256..511 use RAMs 4 and 6 at row index
  // - 256.
  for (const Case c : {Case{255, 3, 255, 5}, Case{256, 4, 0, 6}, Case{511, 4, 255, 6}}) {
    npsdk::reset();
    npsdk::capture_begin();
    diag_dpp_pktrx_tcam_key_set_1(0, 1, 5, 0x123456, 0x654321, 0x08);
    diag_dpp_pktrx_tcam_key_set_2(0, 0x00, 5, 1, 0x0FA, 0x77);
    diag_dpp_pktrx_tcam_key_set_3(0, 0xDEADBEEF, 0xCAFEF00D);
    diag_dpp_pktrx_tcam_mask_set_1(0, 0, 0, 0xFF, 0, 0);
    diag_dpp_pktrx_tcam_mask_set_2(0, 0, 0, 0, 0, 0);
    diag_dpp_pktrx_tcam_mask_set_3(0, 0xFFFF0000, 0);
    // Flow 0x3C, valid, table type 0, PC 0x1234.
    ASSERT_EQ(diag_dpp_pktrx_tcam_set(0, c.index, 0x3C, 1, 0, 0x1234), 0u);
    EXPECT_EQ(fake::peek("pktrx.ram", 0, {c.key_ram, c.row | 0x100}).size(), 5u) << c.index;
    EXPECT_EQ(fake::peek("pktrx.ram", 0, {c.result_ram, c.row}).size(), 1u) << c.index;
    ASSERT_EQ(diag_dpp_pktrx_tcam_prt(0, c.index), 0u);
    const std::string p = printed();
    // Masked key bits read back as 0; the mask comes back whole.
    EXPECT_NE(p.find(cnt("tcam_key_dmac_h24:", 0x123400)), std::string::npos) << p;
    EXPECT_NE(p.find(cnt("tcam_key_mask_dmac_h24:", 0xFF)), std::string::npos);
    EXPECT_NE(p.find(cnt("tcam_key_mode:", 1) + cnt("tcam_key_port_num:", 5)), std::string::npos);
    EXPECT_NE(p.find(cnt("tcam_key_l3type:", 0x0800)), std::string::npos);
    EXPECT_NE(p.find(cnt("tcam_key_udf_m32:", 0xBEEF)), std::string::npos);
    EXPECT_NE(p.find(cnt("tcam_key_mask_udf_m32:", 0xFFFF0000)), std::string::npos);
    EXPECT_NE(p.find(cnt("tcam_result_flownum:", 0x3C) + cnt("tcam_result_vld:", 1) +
                     cnt("tcam_result_table_type:", 0) + cnt("tcam_result_pc_or_cos:", 0x1234) +
                     cnt("tcam_item_vld:", 1)),
              std::string::npos);
  }
}

TEST_F(NppuDiag, TcamFullyMaskedEntry) {
  // Every key bit is masked: X and Y both come out all zero.
  diag_dpp_pktrx_tcam_key_set_1(0, 1, 0x7F, 0xFFFFFF, 0xFFFFFF, 0xFF);
  diag_dpp_pktrx_tcam_mask_set_1(0, 1, 0x7F, 0xFFFFFF, 0xFFFFFF, 0xFF);
  diag_dpp_pktrx_tcam_mask_set_2(0, 0xFF, 7, 1, 0xFFF, 0xFF);
  diag_dpp_pktrx_tcam_mask_set_3(0, 0xFFFFFFFF, 0xFFFFFFFF);
  ASSERT_EQ(diag_dpp_pktrx_tcam_set(0, 3, 0, 1, 0, 0), 0u);
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {3, 3 | 0x100}), std::vector<u32>(5, 0));
  EXPECT_EQ(fake::peek("pktrx.ram", 0, {3, 3}), std::vector<u32>(5, 0));
  ASSERT_EQ(diag_dpp_pktrx_tcam_prt(0, 3), 0u);
  // A fully masked entry reads back with a zero key and a mask of every field's full width.
  const std::string p = printed();
  EXPECT_NE(p.find(cnt("tcam_key_mode:", 0) + cnt("tcam_key_port_num:", 0) + cnt("tcam_key_dmac_h24:", 0)),
            std::string::npos);
  EXPECT_NE(p.find(cnt("tcam_key_mask_mode:", 1) + cnt("tcam_key_mask_port_num:", 0x7F) +
                   cnt("tcam_key_mask_dmac_h24:", 0xFFFFFF) + cnt("tcam_key_mask_dmac_l24:", 0xFFFFFF) +
                   cnt("tcam_key_mask_l3type:", 0xFFFF) + cnt("tcam_key_mask_priority:", 7) +
                   cnt("tcam_key_mask_cfi:", 1) + cnt("tcam_key_mask_ex_vlanid:", 0xFFF) +
                   cnt("tcam_key_mask_udf_h8:", 0xFF) + cnt("tcam_key_mask_udf_m32:", 0xFFFFFFFF) +
                   cnt("tcam_key_mask_udf_l32:", 0xFFFFFFFF)),
            std::string::npos);
}

TEST_F(NppuDiag, TcamIndexBeyondTheTableIsRefused) {
  // Index 512 is one past the table; every entry point refuses it without a call or a RAM write.
  EXPECT_EQ(diag_dpp_pktrx_tcam_set(0, 512, 0, 1, 0, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_pktrx_tcam_prt(0, 512), 0x1206u);
  EXPECT_EQ(diag_dpp_pktrx_tcam_item_vld_prt(0, 512), 0x1206u);
  const u32 km[10] = {};
  EXPECT_EQ(diag_dpp_pktrx_tcam_xytcam_set(0, 512, km), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(fake::entries("pktrx.ram"), 0u);

  // An index never written reads back as disabled.
  ASSERT_EQ(diag_dpp_pktrx_tcam_item_vld_prt(0, 511), 0u);
  EXPECT_EQ(printed(), "TCAM ITEM INDEX : 511, DISENABLE\n");
}

TEST_F(NppuDiag, TcamWriteFailureLeavesTheEntryDisabled) {
  // The entry is enabled before the failing write.
  dpp_pktrx_tcam_item_enable(0, 9);
  fake::fail("dpp_pktrx_ind_wrt", 3, 0x31);  // the result word
  EXPECT_EQ(diag_dpp_pktrx_tcam_set(0, 9, 0, 1, 0, 0), 0x31u);
  u32 vld = 1;
  dpp_pktrx_tcam_item_vld_get(0, 9, &vld);
  // After the third write fails the entry reads disabled, and only X and Y made it to RAM.
  EXPECT_EQ(vld, 0u);
  EXPECT_EQ(fake::entries("pktrx.ram"), 2u);
}

// ---- PKTRX configuration ----

TEST_F(NppuDiag, AllPortEnableRange) {
  // A one-port range makes exactly one enable call.
  ASSERT_EQ(diag_dpp_pktrx_all_port_en_set(0, 5, 5, 1), 0u);
  EXPECT_EQ(fake::call_lines(), std::vector<std::string>{"dpp_pktrx_port_en_set(0,5,1)"});
  fake::calls_clear();
  // A start after the end is refused with 0x1205; port 120 is past the top.
  EXPECT_EQ(diag_dpp_pktrx_all_port_en_set(0, 5, 4, 1), 0x1205u);
  EXPECT_EQ(diag_dpp_pktrx_all_port_en_set(0, 0, 120, 1), 0x1206u);
  EXPECT_EQ(diag_dpp_pktrx_all_port_en_set(0, 120, 120, 1), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
  // 117..119 enables three ports, though the print below only reaches 118.
  ASSERT_EQ(diag_dpp_pktrx_all_port_en_set(0, 117, 119, 1), 0u);
  EXPECT_EQ(fake::count("dpp_pktrx_port_en_set"), 3u);
  npsdk::capture_end();
  npsdk::capture_begin();
  ASSERT_EQ(diag_dpp_pktrx_all_port_en_prt(0), 0u);  // 119 is past the print's range
  EXPECT_EQ(printed(), "port: 5  enabled \nport: 117  enabled \nport: 118  enabled \n");
}

TEST_F(NppuDiag, FlowControlModeWalkEndsAtTheTopPort) {
  // A walk ending at the top u32 value reads two ports and stops, with no wrap past the top.
  ASSERT_EQ(diag_dpp_pktrx_fc_mode_all_port_prt(0, 0xFFFFFFFE, 0xFFFFFFFF), 0u);
  EXPECT_EQ(fake::count("dpp_pktrx_port_fc_mode_get"), 2u);
  // A start after the end reads no port at all.
  ASSERT_EQ(diag_dpp_pktrx_fc_mode_all_port_prt(0, 5, 4), 0u);
  EXPECT_EQ(fake::count("dpp_pktrx_port_fc_mode_get"), 2u);
}

TEST_F(NppuDiag, LengthSettersCheckTheThresholdFirst) {
  // The range check runs before any driver call: 16001 is above 16000, and 128 is refused as a
  // minimum.
  EXPECT_EQ(diag_dpp_pktrx_max_len_set(0, 2, 16001), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x3e81] INVALID] [min=0x0,max=0x3e80]"), std::string::npos);
  EXPECT_EQ(diag_dpp_pktrx_min_len_set(0, 1, 128), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
  ASSERT_EQ(diag_dpp_pktrx_max_len_set(0, 1, 9600), 0u);
  // The print shows the enable and the length set above.
  ASSERT_EQ(diag_dpp_pktrx_max_len_prt(0), 0u);
  EXPECT_EQ(printed(), cnt("pktrx max len en :", 1) + cnt("pktrx max len :(default: 16000 ; max : 12160)", 9600));
}

TEST_F(NppuDiag, PhyTableSetterKeepsTheOtherWords) {
  // Each of the 39 words starts at 100 + its index, so any touched word shows.
  std::vector<u32> rec(39);
  for (u32 i = 0; i < 39; ++i) rec[i] = 100 + i;
  fake::poke("pktrx.phy_table", 0, {9}, rec);
  // set_3 rewrites only words 17..20 and writes the record back with the rest kept.
  ASSERT_EQ(diag_dpp_pktrx_phy_table_set_3(0, 9, 1, 2, 3, 4), 0u);
  std::vector<u32> want = rec;
  want[17] = 1, want[18] = 2, want[19] = 3, want[20] = 4;
  EXPECT_EQ(fake::peek("pktrx.phy_table", 0, {9}), want);
  ASSERT_EQ(diag_dpp_pktrx_phy_table_set_2(0, 9, 1, 2, 3, 4, 5, 6, 7, 8), 0u);
  // set_2's last value lands in word 16 while word 15 keeps its 115.
  EXPECT_EQ(fake::peek("pktrx.phy_table", 0, {9})[16], 8u);
  EXPECT_EQ(fake::peek("pktrx.phy_table", 0, {9})[15], 115u);

  // A failing read aborts set_1 before its write.
  fake::fail("dpp_pktrx_phy_table_get", 1, 3);
  EXPECT_EQ(diag_dpp_pktrx_phy_table_set_1(0, 9, 0, 0, 0, 0, 0, 0, 0), 3u);
  EXPECT_EQ(fake::count("dpp_pktrx_phy_table_set"), 2u);  // the failed read wrote nothing

  ASSERT_EQ(diag_dpp_pktrx_phy_table_prt(0, 9), 0u);
  EXPECT_EQ(printed_lines(), 2u + 37u);
}

TEST_F(NppuDiag, FlowPcAndAnalogPorts) {
  // The flow/PC entry prints between its start and end banners, and the analog port flags follow.
  ASSERT_EQ(diag_dpp_pktrx_flowpc_table_set(0, 4, 0x11, 1, 0x222), 0u);
  ASSERT_EQ(diag_dpp_pktrx_flowpc_table_prt(0, 4), 0u);
  ASSERT_EQ(diag_dpp_pktrx_analogport_en_set(0, 1, 0), 0u);
  ASSERT_EQ(diag_dpp_pktrx_analogport_en_prt(0), 0u);
  EXPECT_EQ(printed(), "\n******PKTRX_phyport_table_1_START******\n" + cnt("port_default_flownum:", 0x11) +
                           cnt("port_table_vld:", 1) + cnt("port_default_pc:", 0x222) +
                           "******PKTRX_phyport_table_1_END******\n" + cnt("analogport_oamtst_en:", 1) +
                           cnt("analogport_oamtx_en:", 0));
  // An analog port enable of 2 is refused.
  EXPECT_EQ(diag_dpp_pktrx_analogport_en_set(0, 2, 0), 0x1206u);
}

// ---- PKTRX counters ----

TEST_F(NppuDiag, IdleDevicePrintsOnlyTheTotals) {
  // All counters are zero, so only the totals block is printed, though 105 parser port counters
  // are read.
  ASSERT_EQ(diag_dpp_pktrx_cnt_prt(0), 0u);
  EXPECT_EQ(printed(),
            "====================PKTRX_TOTAL_CNT========================\n"
            "lif0 isch_o_total_sop: 0x0  isch_o_total_eop: 0x00000000\n"
            "lif0 parser_o_total_sop: 0x0  parser_o_total_eop: 0x00000000\n");
  EXPECT_EQ(fake::count("dpp_pktrx_stat_parser_port_cnt_get"), 99u + 6u);
}

TEST_F(NppuDiag, BusyPortsPrintTheirLines) {
  // Port 113's parser counters give one line followed by the separator.
  fake::poke("pktrx.parser_port_cnt", 0, {113}, {1, 2});
  fake::poke("pktrx.isch_i_port_cnt", 0, {100}, {5, 5});  // never walked
  ASSERT_EQ(diag_dpp_pktrx_cnt_prt(0), 0u);
  EXPECT_EQ(printed().find("lif0 port_id: 113,  parser_o_sop: 0x00000001  parser_o_eop: 0x00000002\n"
                           "=======================================================\n"),
            0u);
}

TEST_F(NppuDiag, ChannelCounters) {
  // Channel 2 prints its rsv line without reading anything; channel 8 is out of range.
  ASSERT_EQ(diag_dpp_pktrx_pfu_channel_cnt_prt(0, 2), 0u);
  EXPECT_EQ(printed(), "channel_id_2 :                              rsv                                        \n");
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(diag_dpp_pktrx_pfu_channel_cnt_prt(0, 8), 0x1206u);
  ASSERT_EQ(diag_dpp_pktrx_pfu_channel_cnt_prt(0, 3), 0u);
  EXPECT_EQ(printed_lines(), 1u + (1u + 2u + 1u + 14u + 1u));
}

TEST_F(NppuDiag, PfuTotalsReadTheAgingRegister) {
  // The aging total comes from register 455 and is printed by label.
  npsdk::reg_poke(0, 455, 0, 0, {0x99});
  ASSERT_EQ(diag_dpp_pktrx_pfu_total_cnt_prt(0), 0u);
  EXPECT_NE(printed().find(cnt("pktrx_aging_total_cnt:", 0x99)), std::string::npos);
  // The second driver call reads indirect register 767.
  EXPECT_EQ(fake::call_lines()[1], "dpp_pktrx_stat_ind_reg_mode_rd_check(0,767,0)");
}

TEST_F(NppuDiag, MicrocodeConfigurationWordByWord) {
  // Sets all four words, then fails on reading word 2: word 3 is never read and nothing is
  // printed.
  ASSERT_EQ(diag_dpp_pktrx_mcode_glb_cfg_set(0, 1, 2, 3, 4), 0u);
  fake::fail("dpp_pktrx_mcode_glb_cfg_get_2", 1, 6);
  EXPECT_EQ(diag_dpp_pktrx_mcode_glb_cfg_get(0), 6u);
  EXPECT_EQ(fake::count("dpp_pktrx_mcode_glb_cfg_get_3"), 0u);
  EXPECT_EQ(printed(), "");
  ASSERT_EQ(dpp_pktrx_mcode_glb_cfg_prt(0), 0u);
  EXPECT_EQ(printed(), cnt("pktrx_mcode_glb_cfg_data0:", 1) + cnt("pktrx_mcode_glb_cfg_data1:", 2) +
                           cnt("pktrx_mcode_glb_cfg_data2:", 3) + cnt("pktrx_mcode_glb_cfg_data3:", 4));
}

// ---- ISU ----

TEST_F(NppuDiag, SaipSetStopsAtThePbuStep) {
  // Mode 2 is refused before any call.
  EXPECT_EQ(diag_dpp_nppu_saip_set(0, 2), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
  // The PBU step fails after the ISU took the new mode, and ODMA register 500 is never written.
  npsdk::fail_access(1, 0x66, 481);
  EXPECT_EQ(diag_dpp_nppu_saip_set(0, 1), 0x66u);
  EXPECT_EQ(fake::peek("isu.saip", 0, {}), std::vector<u32>{1});  // the ISU keeps the new mode
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 500), 0u);               // ODMA untouched
  // On success the mode reaches both PBU register 481 and ODMA register 500.
  ASSERT_EQ(diag_dpp_nppu_saip_set(0, 1), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 481, 0, 0)[0], 1u);
  EXPECT_EQ(npsdk::reg_peek(0, 500, 0, 0)[0], 1u);
}

TEST_F(NppuDiag, IsuLengthsAndCredit) {
  // Type 9 is refused, and type 6 returns 0 without reading anything.
  EXPECT_EQ(diag_dpp_isu_other_type_len_prt(0, 9), 0x1206u);
  ASSERT_EQ(diag_dpp_isu_other_type_len_prt(0, 6), 0u);
  EXPECT_TRUE(fake::calls().empty());
  // The all-types print never reads type 6; it makes 64 length reads and 3 TDM length reads.
  ASSERT_EQ(diag_dpp_isu_other_all_len_prt(0), 0u);
  for (const auto &c : fake::calls()) {
    if (c.name == "dpp_isu_stat_other_len_get") {
      EXPECT_NE(c.args[0], 6u);
    }
  }
  EXPECT_EQ(fake::count("dpp_isu_stat_other_len_get"), 8u * 8u);
  EXPECT_EQ(fake::count("dpp_isu_stat_other_tdm_len_get"), 3u);

  npsdk::capture_end();
  npsdk::capture_begin();
  // All lif0 lengths are zero, so nothing is printed.
  ASSERT_EQ(diag_dpp_isu_lif0_len_prt(0), 0u);
  EXPECT_EQ(printed(), "");
  // With SAIP mode 1, entry 96, COS 3 prints as the port range 99-111.
  fake::poke("isu.lif1_len", 0, {96, 3}, {7, 8});
  fake::poke("isu.saip", 0, {}, {1});
  ASSERT_EQ(diag_dpp_isu_lif1_len_prt(0), 0u);
  EXPECT_EQ(printed(), "port 99-111  cos: 3,  fake_len: 7  real_len: 8\n");

  // Credit offset and value round-trip through the print.
  ASSERT_EQ(diag_dpp_isu_crdt_set(0, 10, 20), 0u);
  npsdk::capture_end();
  npsdk::capture_begin();
  ASSERT_EQ(diag_dpp_isu_crdt_prt(0), 0u);
  EXPECT_EQ(printed(), cnt("isu_crdt_cfg_cycle_offset:", 10) + cnt("isu_crdt_cfg_cycle_value:", 20));
}

// ---- PBU ----

TEST_F(NppuDiag, PortThresholdOrderingViolationChangesNothing) {
  // The 11 words read back are lif, lif prv and idma prv (from set_2) followed by the eight COS
  // thresholds (from set_1).
  ASSERT_EQ(diag_dpp_pbu_port_th_set_1(0, 3, 10, 20, 30, 40, 50, 60, 70, 80), 0u);
  ASSERT_EQ(diag_dpp_pbu_port_th_set_2(0, 3, 1, 2, 3), 0u);
  const std::vector<u32> before = npsdk::reg_peek(0, 517, 0, 3);
  EXPECT_EQ(before, (std::vector<u32>{1, 2, 3, 10, 20, 30, 40, 50, 60, 70, 80}));
  // COS 3 at 55 above COS 4 at 50 breaks the rising order; the call is refused and no word
  // changes.
  EXPECT_EQ(diag_dpp_pbu_port_th_set_1(0, 3, 10, 20, 30, 55, 50, 60, 70, 80), 0x1206u);
  EXPECT_EQ(npsdk::reg_peek(0, 517, 0, 3), before);
  ASSERT_EQ(diag_dpp_pbu_port_th_prt(0, 3), 0u);
  EXPECT_EQ(printed().rfind("port_id: 3 \nlif_th:   1 \nlif_prv:  2 \nidma_prv: 3 \nidma_th_cos0: 10 \n", 0), 0u);
}

TEST_F(NppuDiag, McCosSecondHalfKeepsTheFirst) {
  // COS 0..3 above the COS 4..7 of a fresh device break the order as a whole.
  EXPECT_EQ(diag_dpp_pbu_cfg_mc_cos_para_set_1(0, 1, 1, 2, 0, 3, 1, 4, 0), 0x1205u);
  // Once the second half is set, the first half passes and the second half is kept.
  ASSERT_EQ(diag_dpp_pbu_cfg_mc_cos_para_set_2(0, 5, 1, 6, 1, 7, 0, 8, 1), 0u);
  ASSERT_EQ(diag_dpp_pbu_cfg_mc_cos_para_set_1(0, 1, 1, 2, 0, 3, 1, 4, 0), 0u);
  DPP_PBU_MC_COS_PARA_T p{};
  ASSERT_EQ(dpp_pbu_mc_cos_para_get(0, &p), 0u);
  EXPECT_EQ(p.mc_cos2_th, 3u);
  EXPECT_EQ(p.mc_cos2_mode, 1u);
  EXPECT_EQ(p.mc_cos7_th, 8u);
  ASSERT_EQ(diag_dpp_pbu_mc_cos_para_print(0), 0u);
  EXPECT_EQ(printed().rfind("mc_cos0_mode: 1 \nmc_cos0_th  : 1 \nmc_cos1_mode: 0 \n", 0), 0u);
}

TEST_F(NppuDiag, PeakClearTakesItsTimeAndEndsCleared) {
  // The clear waits at least 100 µs per port over 119 ports, and every port ends with its clear
  // flag 0.
  const u64 t0 = npsdk::now_us();
  ASSERT_EQ(diag_dpp_peak_all_port_clr(0), 0u);
  EXPECT_GE(npsdk::now_us() - t0, 119u * 100u);
  for (u32 port : {0u, 31u, 118u}) {
    u32 en = 1;
    ASSERT_EQ(dpp_pbu_peak_port_cnt_clr_get(0, port, &en), 0u);
    EXPECT_EQ(en, 0u);
  }
}

TEST_F(NppuDiag, LifReadyPrintsCge0First) {
  // The five words of register 1722 print from last to first, so word 4 (5) is the cge0 line.
  npsdk::reg_poke(0, 1722, 0, 0, {1, 2, 3, 4, 5});
  ASSERT_EQ(diag_dpp_pbu_lif_fc_rdy_prt(0), 0u);
  EXPECT_EQ(printed(), cnt("pbu_cge0_fc_rdy  3-0 ", 5) + cnt("pbu_cge1_fc_rdy  7-4 ", 4) +
                           cnt("pbu_xge_fc_rdy   9-8 ", 3) + cnt("pbu_ipg0_fc_rdy 24-16", 2) +
                           cnt("pbu_ipg1_fc_rdy 27-25", 1));
}

TEST_F(NppuDiag, PublicThresholdsStopAtTheFirstRefusal) {
  // 16381 is refused at the third setter; the earlier total in register 471 stays and register 473
  // is never written.
  EXPECT_EQ(diag_dpp_pbu_public_th_set(0, 100, 200, 16381, 400, 500), 0x1206u);
  EXPECT_EQ(npsdk::reg_peek(0, 471, 0, 0)[0], 200u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 473), 0u);
  EXPECT_NE(traces().find("diag_dpp_pbu_public_th_set Call dpp_pbu_idma_total_th_set Fail!"), std::string::npos);
}

TEST_F(NppuDiag, IdmaPortRangeAndPrints) {
  // Port 128 is the top accepted port; 129 is refused, and 197 is refused by the pointer print.
  ASSERT_EQ(diag_dpp_pbu_idma_output_cnt_prt(0, 128), 0u);
  EXPECT_EQ(printed(), "port[128]_idma_output: 0x0 \nport[128]_idma_output_error: 0x0 \nport[128]_idma_discard: 0x0 \n");
  EXPECT_EQ(diag_dpp_pbu_idma_output_cnt_prt(0, 129), 0x1206u);
  EXPECT_EQ(diag_dpp_pbu_idma_discard_cnt_prt(0, 129), 0x1206u);
  EXPECT_EQ(diag_dpp_pbu_port_ptr_cnt_prt(0, 197), 0x1206u);

  npsdk::capture_end();
  npsdk::capture_begin();
  // A non-zero discard count for port 7 prints its own block before the all-counters block.
  npsdk::reg_poke(0, 544, 0, 7, {0x12});  // discards of port 7
  ASSERT_EQ(diag_dpp_idma_cnt_prt(0), 0u);
  EXPECT_EQ(printed().rfind("\n************************PORT 7**************************\n"
                            "port idma discard_cnt: 0x00000012\n"
                            "************************IDMA_ALL_CNT**************************\n",
                            0),
            0u);
}

TEST_F(NppuDiag, PointerUsageOnAnIdleDevice) {
  // An idle device still prints the four total pointer counters.
  ASSERT_EQ(diag_dpp_pbu_ptr_using_prt(0), 0u);
  EXPECT_EQ(printed(), "\n******Total Ptr Status******\n" + cnt("pbu_ptr_total_cnt:", 0) +
                           cnt("pbu_ptr_idma_pub_cnt:", 0) + cnt("pbu_ptr_lif_pub_cnt:", 0) +
                           cnt("pbu_ptr_mc_total_cnt:", 0));
}

TEST_F(NppuDiag, IfbDataPrintsTheTopWordFirst) {
  // The entry prints from word 127 down to word 0.
  std::vector<u32> entry(128, 0);
  entry[127] = 0xAA;
  entry[0] = 0xBB;
  fake::poke("pbu.memid_3", 0, {5}, entry);
  ASSERT_EQ(diag_dpp_pbu_stat_ifb_data_ptr(0, 5), 0u);
  const std::string p = printed();
  EXPECT_EQ(p.rfind("data[5]:0x000000aa 0x00000000 ", 0), 0u);
  EXPECT_EQ(p.substr(p.size() - 12), "0x000000bb \n");
}

// ---- ODMA ----

TEST_F(NppuDiag, QueuePortValidity) {
  // Port 12 is refused by the command's own check with 1 and no register access; 27 likewise.
  EXPECT_EQ(diag_dpp_odma_queue_rx_cnt_prt(0, 12), 1u);
  EXPECT_NE(traces().find("Error! port_id 12 is invalid\n"), std::string::npos);
  EXPECT_EQ(npsdk::journal().size(), 0u);
  EXPECT_EQ(diag_dpp_odma_queue_tx_cnt_prt(0, 27), 1u);
  // 17 passes the command's own check and is refused by the module.
  EXPECT_EQ(diag_dpp_odma_queue_rx_cnt_prt(0, 17), 1u);
  EXPECT_NE(traces().find("diag_dpp_odma_queue_rx_cnt_prt Call dpp_odma_stat_queue_rx_cnt_get Fail!"),
            std::string::npos);
  // A valid queue port prints eight counter lines.
  ASSERT_EQ(diag_dpp_odma_queue_tx_cnt_prt(0, 16), 0u);
  EXPECT_EQ(printed_lines(), 8u);
}

TEST_F(NppuDiag, CounterPrintHas51Lines) {
  // The ODMA counter print is 51 tab-formatted lines, even when all are zero.
  ASSERT_EQ(diag_dpp_odma_cnt_prt(0), 0u);
  EXPECT_EQ(printed_lines(), 51u);
  EXPECT_EQ(printed().rfind(tab("odma_pbu_rfd_rddat_vld_cnt :", 0), 0), 0u);
  EXPECT_NE(printed().find(tab("slice_ask_fifo_state", 0) + tab("odma_quemng_in_err_cnt", 0)), std::string::npos);
}

TEST_F(NppuDiag, IdleOutportsPrintNothing) {
  // Zero outport counters print nothing; the TDM map prints have no trailing newline.
  ASSERT_EQ(diag_dpp_odma_outport_cnt_prt(0), 0u);
  EXPECT_EQ(printed(), "");
  ASSERT_EQ(diag_dpp_odma_tdm_port_map_prt(0, 1), 0u);
  ASSERT_EQ(diag_dpp_odma_tdm_said_map_prt(0, 1), 0u);
  EXPECT_EQ(printed(), "tdm port map  src_port: 1  dest_port: 0 tdm said map  src_port: 1  said: 0 ");
}

TEST_F(NppuDiag, ShapingEnableGoesBeforeTheToken) {
  // Port 60 is refused before the shaping enable is written.
  EXPECT_EQ(diag_dpp_odma_no_tm_token_set(0, 60, 500, 1), 0x1206u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 507), 0u);
  ASSERT_EQ(diag_dpp_odma_no_tm_token_set(0, 3, 500, 1), 0u);
  ASSERT_EQ(diag_dpp_odma_no_tm_token_value_prt(0, 3), 0u);
  // The token value 500 reads back as 0x1f4.
  EXPECT_EQ(printed(), "port_id: 3, no_tm_token_value:                          0x000001f4\n");
}

TEST_F(NppuDiag, FifoThresholdPrint) {
  // This print uses decimal, not the hex label format.
  npsdk::reg_poke(0, 1826, 0, 0, {77});
  ASSERT_EQ(diag_dpp_odma_pp_prog_full_cfg_n_prt(0), 0u);
  EXPECT_EQ(printed(), "dpp_odma_pp_prog_full_cfg_n_get = 77\n");
}

// ---- report and helps ----

TEST_F(NppuDiag, DetailReport) {
  // The report runs from the PKTRX block to the ODMA flow-control block and has 50 lines.
  ASSERT_EQ(diag_dpp_nppu_detail_fc(0), 0u);
  const std::string p = printed();
  EXPECT_EQ(p.rfind("\n******PKTRX_FC_CNT_START ******\n" + cnt("etm_mr_port_rdy_fc_cnt:", 0), 0), 0u);
  EXPECT_NE(p.find(cnt(" isu_ppu_fifo_fc_cnt: ", 0)), std::string::npos);
  // The ODMA other flow-control block ends the report.
  const std::string tail = tab("ftm2odma_itmd_fc_cnt :", 0);
  EXPECT_EQ(p.substr(p.size() - tail.size()), tail);
  EXPECT_EQ(printed_lines(), 1u + 9u + 1u + 1u + 2u + 7u + 1u + 4u + 7u + 16u + 1u);

  npsdk::capture_end();
  npsdk::capture_begin();
  // A failing ISU read returns its code with no report line printed.
  fake::fail("dpp_isu_dbg_cnt_get", 1, 4);
  EXPECT_EQ(diag_dpp_nppu_detail_fc(0), 4u);
  EXPECT_EQ(printed(), "");
}

TEST_F(NppuDiag, HelpsPrintTheSystemsTexts) {
  // Commands are registered so the help can run through the shell.
  ASSERT_EQ(dpp_nppu_diag_shell_init(), 0u);
  u32 rc = 1;
  ASSERT_EQ(npsdk::shell_run("dpp_tsn_help 0", &rc), 0u);
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(printed(),
            "----------------nppu tsn help----------------\n"
            "diag_dpp_tsn_port_prt( dev_id,  port) \n"
            "diag_dpp_tsn_port_basic_prt( dev_id,  port) \n"
            "diag_dpp_tsn_port_bandtime_prt( dev_id,  port) \n"
            "diag_dpp_tsn_port_gcl_prt( dev_id,  port) \n"
            "diag_dpp_tsn_port_status_prt( dev_id,  port) \n");
  struct HelpCase {
    u32 (*help)(u32);
    size_t lines;
    const char *first;
  };
  // Each help is printed into a fresh capture and checked by its line count and first line.
  for (const HelpCase &h : {HelpCase{dpp_nppu_help, 5, "dpp_pktrx_help(dev_id)   \n"},
                            HelpCase{dpp_pktrx_help, 30, "----------------pktrx config-----------------------------\n"},
                            HelpCase{dpp_pbu_help, 16, "----------------pbu config------------------------------\n"},
                            HelpCase{dpp_odma_help, 19, "----------------odma config----------------------\n"},
                            HelpCase{dpp_nppu_cap_help, 18, "----------------nppu capture help----------------\n"}}) {
    npsdk::capture_end();
    npsdk::capture_begin();
    ASSERT_EQ(h.help(0), 0u);
    EXPECT_EQ(printed_lines(), h.lines) << h.first;
    EXPECT_EQ(printed().rfind(h.first, 0), 0u) << h.first;
  }
  // The capture help's filter-clear names reach the drivers' clears.
  ASSERT_EQ(npsdk::shell_run("dpp_pktrx_pkt_capture_filter_clr_all 0", &rc), 0u);
  // The shell name reaches the driver clear exactly once.
  EXPECT_EQ(fake::count("dpp_pktrx_pkt_capture_filter_clr_all"), 1u);
}

}  // namespace
