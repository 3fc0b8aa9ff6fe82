// OAM diagnostics over the real OAM module and the core's OAM models.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dpp_diag_shell.h"
#include "dpp_oam.h"
#include "dpp_pbu.h"
#include "npsdk_fake.h"
#include "dpp_oam_diag.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

class OamDiagTest : public NpModuleTest {
 protected:
  // The staging buffers and session bases are zeroed before npsdk::reset() and capture_begin(), so
  // later checks on capture start after this clearing. Shell registration comes last, because
  // run() and shell_call need the commands registered.
  void SetUp() override {
    NpModuleTest::SetUp();
    // The staging buffers are process-wide; each test starts from zeros.
    for (auto set : {diag_dpp_pkt_value_set0, diag_dpp_pkt_value_set1, diag_dpp_pkt_value_set2,
                     diag_dpp_pkt_value_set3, diag_dpp_pkt_value_set4, diag_dpp_pkt_value_set5,
                     diag_dpp_pkt_value_set6, diag_dpp_pkt_value_set7})
      set(0, 0, 0, 0);
    // The staging test shows set1 storing its eight trailing arguments in 2544 buffer words 8..15,
    // with its leading argument stored in none of them. Both setters are zeroed so the whole
    // buffer starts empty.
    diag_dpp_oam_2544_pkt_set0(0, 0, 0, 0, 0, 0, 0, 0, 0);
    diag_dpp_oam_2544_pkt_set1(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // So are the module's session bases.
    for (u32 t = 0; t < 16; ++t) {
      dpp_oam_tx_base_haddr_set(0, t, 0);
      dpp_oam_chk_base_haddr_set(0, t, 0);
    }
    // The MA check base is indexed only by 0 and 1 here.
    dpp_oam_ma_chk_base_haddr_set(0, 0, 0);
    dpp_oam_ma_chk_base_haddr_set(0, 1, 0);
    npsdk::reset();
    npsdk::capture_begin();
    dpp_oam_diag_shell_init();
  }
  // Only what the commands print, without the module's traces.
  static std::string prints() { return captured_at(0); }
  // The 0xDEAD sentinel stays in result if the command never writes it. The EXPECT checks only
  // that the shell parsed and dispatched the line; the command's own return is what run() gives
  // back.
  static u32 run(const std::string &line) {
    u32 result = 0xDEAD;
    EXPECT_EQ(npsdk::shell_run(line, &result), 0u) << line;
    return result;
  }
  // Unlike prints(), this returns the whole capture since the last capture_begin(), module traces
  // included; later tests look for "Call ... Fail!" trace text through it.
  static std::string out() { return npsdk::captured_text(); }
  static bool has(const std::string &text) { return out().find(text) != std::string::npos; }
  // Each write in the journal adds one, since the bool comparison converts to 0 or 1.
  static size_t writes() {
    size_t n = 0;
    for (const auto &a : npsdk::journal()) n += a.op == Op::Write;
    return n;
  }
};

// Reads every field of register reg at the given row on device 0.
std::vector<u32> peek(u32 reg, u32 row = 0) { return npsdk::reg_peek(0, reg, 0, row); }

// ---------------------------------------------------------------- staging and helps
TEST_F(OamDiagTest, StagingFillsOnlyItsOwnWordsAndTheShellTruncatesNarrowArguments) {
  // Set k fills packet-value words 4k..4k+3, so set7 fills words 28..31 of the 32-word buffer.
  EXPECT_EQ(run("diag_dpp_pkt_value_set7 1 2 3 0xdeadbeef"), 0u);
  const u32 *pv = diag_dpp_oam_pkt_value();
  // Words 0..27 stay zero, so set7 writes none of the lower sets' words.
  for (u32 i = 0; i < 28; ++i) EXPECT_EQ(pv[i], 0u) << i;
  EXPECT_EQ((std::vector<u32>{pv[28], pv[29], pv[30], pv[31]}), (std::vector<u32>{1, 2, 3, 0xdeadbeef}));

  // The leading 7 lands in no buffer word; 10..17 fill words 8..15, and words 0..7 stay zero.
  EXPECT_EQ(run("diag_dpp_oam_2544_pkt_set1 7 10 11 12 13 14 15 16 17"), 0u);
  const u32 *pb = diag_dpp_oam_2544_pkt_buf();
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(pb[i], 0u);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(pb[8 + i], 10 + i);
  // Staging only fills host buffers, so the journal holds no device access.
  EXPECT_TRUE(npsdk::journal().empty());

  // PLIX_UINT8 arguments keep their low byte.
  EXPECT_EQ(run("diag_dpp_oam_global_en_set 0 0x101 0 0 0 0 0"), 0u);
  // 0x101 narrowed to a PLIX_UINT8 keeps 0x01, so the first field reads 1, not 0x101.
  EXPECT_EQ(peek(1848), std::vector<u32>{1});
}

TEST_F(OamDiagTest, HelpsPrintTheirListsWithoutTouchingTheDevice) {
  for (const char *h : {"dpp_oam_help", "dpp_oam_global_help", "dpp_oam_config_help", "dpp_oam_int_help",
                        "dpp_oam_dbg_help"})
    EXPECT_EQ(run(std::string(h) + " 3"), 0u) << h;
  // Help commands only print, so nothing reaches the device journal.
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_TRUE(has("------------------OAM HELP---------------------\ndpp_oam_global_help(PLIX_UINT32 dev_id)\n"));
  EXPECT_TRUE(has("------------------OAM INT HELP---------------------\ndiag_dpp_oam_int_open(PLIX_UINT32 "
                  "dev_id)\ndiag_dpp_oam_int_close(PLIX_UINT32 dev_id)\n\ndiag_dpp_oam_int0_region_status_prt("));
  // Every command a help names is a command of the shell.
  const std::string text = out();
  // Each "diag_dpp_" hit is cut at the next '(' to get a command name, which is called with a
  // single 0 argument. The shell must return 0, meaning it knows the name. Moving `at` past the
  // name keeps one hit from being counted twice; repeated names are counted each time.
  size_t named = 0;
  for (size_t at = 0; (at = text.find("diag_dpp_", at)) != std::string::npos; ++named) {
    const std::string name = text.substr(at, text.find('(', at) - at);
    u32 r = 0;
    EXPECT_EQ(npsdk::shell_call(name, {0}, &r), 0u) << name;
    at += name.size();
  }
  // More than 40 names must be found, so a help text that printed almost nothing cannot pass.
  EXPECT_GT(named, 40u);
}

// ---------------------------------------------------------------- ranges
TEST_F(OamDiagTest, EmptyRangesReportAndSucceedWithoutDeviceAccess) {
  // In every line the start index is above the end (5>3, 9>2), so each command must refuse the
  // range, print the notice, and still return 0.
  for (const char *line : {"diag_dpp_oam_rxtbl_fst_mutienable 0 0 5 3 1", "diag_dpp_oam_ma_chkcfg_fst_mutienable 0 0 5 3 1",
                           "diag_dpp_oam_2544_mutiadd 0 9 2 100 64", "diag_dpp_oam_2544_mutidel 0 9 2",
                           "diag_dpp_oam_stat_tst_cnt_get 0 5 3"}) {
    // Capture restarts for each command, so has() sees only that command's notice.
    npsdk::capture_begin();
    EXPECT_EQ(run(line), 0u) << line;
    EXPECT_TRUE(has("\n (start_index:")) << line;
  }
  // Only the last command's output remains, showing indexes printed as two digits: 5 becomes "05".
  EXPECT_TRUE(has("\n (start_index:05) > (end_index:03)\n"));
  EXPECT_TRUE(npsdk::journal().empty());
}

TEST_F(OamDiagTest, RangeCommandStopsAtTheFirstFailingIndex) {
  // Indexes 254..257 are added one at a time, and the call returns the failing index's code,
  // 0x1206. Index 255 still reads back enabled, so the failure came after it and the loop stopped
  // there.
  EXPECT_EQ(diag_dpp_oam_2544_mutiadd(0, 254, 257, 100, 64), 0x1206u);
  DPP_OAM_2544_TXCFG_T c{};
  EXPECT_EQ(dpp_oam_2544_txcfg_get(0, 255, &c), 0u);
  EXPECT_EQ(c.tx_en, 1u);
  EXPECT_TRUE(has("diag_dpp_oam_2544_mutiadd Call diag_dpp_oam_2544_sigadd Fail!"));
}

// ---------------------------------------------------------------- global configuration
TEST_F(OamDiagTest, StatisticsBaseSelectsTheMemoryOrChangesNothing) {
  // Base 0x1000 with mode 1 is stored in the stat OAM state.
  EXPECT_EQ(run("diag_dpp_oam_stat_baseadder_set 0 0x1000 1"), 0u);
  EXPECT_EQ(npsdk::stat_oam(0).eram_baddr, 0x1000u);
  EXPECT_EQ(npsdk::stat_oam(0).mode, 1u);
  // Mode 2, with two extra arguments, still returns 0 but leaves the earlier base and mode in
  // place.
  EXPECT_EQ(run("diag_dpp_oam_stat_baseadder_set 0 0x2000 2 9 9"), 0u);
  EXPECT_EQ(npsdk::stat_oam(0).eram_baddr, 0x1000u);
  EXPECT_EQ(npsdk::stat_oam(0).mode, 1u);
}

TEST_F(OamDiagTest, GlobalInfoPrintsTheStatisticsBaseFromItsOwnWord) {
  ASSERT_EQ(dpp_oam_stat_addr_set(0, 0x4400, 1), 0u);
  ASSERT_EQ(dpp_oam_lm_addr_set(0, 0x77, 4), 0u);
  ASSERT_EQ(dpp_oam_odma_lm_eram_addr_set(0, 1, 2, 3), 0u);
  npsdk::set_smmu1_cfg(0, DPP_SE_CMMU_SMMU1_CFG_T{0xAAAA, 0xBBBB, 1, 2});
  // The report that follows shows the argument order as (tx, chk, ma): num_tx 5, num_chk 6, num_ma
  // 7.
  ASSERT_EQ(diag_dpp_oam_total_num_set(0, 5, 6, 7), 0u);
  npsdk::capture_begin();
  EXPECT_EQ(diag_dpp_oam_global_info_prt(0), 0u);
  EXPECT_TRUE(has("==num_chk   =  0x6\n==num_ma    =  0x7\n==num_tx    =  0x5\n"));
  EXPECT_TRUE(has("                        LM_BASEADDR                                \n"
                  "---------------------------------------------------------------------------\n"
                  "==lm_base_addr    =   0x77\n"));
  EXPECT_TRUE(has("==base_addr1      =   0x1\n==base_addr2      =   0x2\n==base_addr3      =   0x3\n"));
  // The flag 0x1 and base 0x4400 come from the dpp_oam_stat_addr_set call above.
  EXPECT_TRUE(has("==oam_base_addr_flag =   0x1\n==stat_eram_base_addr   =   0x4400\n"));
  // rfind(...,0) is a prefix test, so this checks that the report's last driver call is not
  // dpp_stat_oam_en_get.
  EXPECT_EQ(npsdk::driver_calls().back().rfind("dpp_stat_oam_en_get", 0), std::string::npos);

  // A failing read ends the report before anything is printed.
  npsdk::capture_begin();
  // The first driver call fails with 0x777; the trace shows that call is dpp_oam_lm_addr_get.
  npsdk::fail_driver(1, 0x777);
  EXPECT_EQ(diag_dpp_oam_global_info_prt(0), 0x777u);
  EXPECT_NE(traces().find("\n PLIX  dpp/source/diag/dpp_oam_diag:L [ErrorCode:0x777] !-- "
                          "diag_dpp_oam_global_info_prt Call dpp_oam_lm_addr_get Fail!\n"),
            std::string::npos);
  // The failure comes before any line is printed, so the print stream stays empty and only the
  // trace records it.
  EXPECT_EQ(prints(), "");
}

TEST_F(OamDiagTest, BaseAddressesAndSessionIdsPrintTheMaLineOnlyForMaTypes) {
  // The third argument, 99, never shows up in the type-8 output below; type 8 prints chk and tx
  // only.
  ASSERT_EQ(diag_dpp_oam_bfd_baseaddr_set(0, 0x10, 0x20, 99), 0u);
  ASSERT_EQ(diag_dpp_oam_ethoam_ccm_baseaddr_set(0, 0x30, 0x40, 0x50), 0u);
  EXPECT_EQ(diag_dpp_oam_base_haddr_prt(0, 8), 0u);
  EXPECT_EQ(out(), "==base_addr_chk  =  0x10\n==base_addr_tx   =  0x20\n");
  npsdk::capture_begin();
  // Type 2 prints a third, MA line: 0x50 from the ethoam CCM call, while its own chk and tx are
  // still 0.
  EXPECT_EQ(diag_dpp_oam_base_haddr_prt(0, 2), 0u);
  EXPECT_EQ(out(), "==base_addr_chk  =  0x0\n==base_addr_tx   =  0x0\n==base_addr_ma   =  0x50\n");

  npsdk::capture_begin();
  // Each printed id is base plus session: 0x20+3=0x23 for tx and 0x10+3=0x13 for chk.
  EXPECT_EQ(diag_dpp_oam_gsession_id_prt(0, 8, 3), 0u);
  EXPECT_EQ(out(), "==gsession_id_tx = 0x23\n==gsession_id_chk = 0x13\n");
  npsdk::capture_begin();
  // For type 0 the bases come from the CCM call: 0x40+3, 0x30+3 and 0x50+3.
  EXPECT_EQ(diag_dpp_oam_gsession_id_prt(0, 0, 3), 0u);
  EXPECT_EQ(out(), "==gsession_id_tx = 0x43\n==gsession_id_chk = 0x33\n==gsession_id_ma = 0x53\n");
  npsdk::capture_begin();
  // 4090 is itself below 0xfff, but the sum 0x20+4090=0x101a exceeds it. The refusal names that
  // sum and the call returns 0x1206.
  EXPECT_EQ(diag_dpp_oam_gsession_id_prt(0, 8, 4090), 0x1206u);
  EXPECT_TRUE(has("[Error:VALUE[0x101a] INVALID] [min=0x0,max=0xfff] ! FUNCTION :diag_dpp_oam_gsession_id_prt !"));
}

TEST_F(OamDiagTest, ReadModifyWriteChangesOneFieldAndAFailedReadChangesNothing) {
  // The later read-back shows 64 as pkt_len and 3 as period.
  ASSERT_EQ(diag_dpp_oam_txtbl_set(0, 7, 1, 0, 64, 3), 0u);
  // The snapshot is taken with tx_en 1; the re-enable below restores that state, so the final
  // comparison shows the failed call changed nothing.
  const std::vector<u32> before = peek(2008, 7);
  EXPECT_EQ(diag_dpp_oam_txtbl_enable(0, 0, 7, 0), 0u);
  DPP_OAM_TXCFG_T c{};
  ASSERT_EQ(dpp_oam_txcfg_get(0, 0, 7, &c), 0u);
  EXPECT_EQ(c.tx_en, 0u);
  EXPECT_EQ(c.pkt_len, 64u);
  EXPECT_EQ(c.period, 3u);

  ASSERT_EQ(diag_dpp_oam_txtbl_enable(0, 0, 7, 1), 0u);
  npsdk::journal_clear();
  // An access to register 2008 fails with 0x1301. writes() stays 0, so the failure hits the read
  // and the write half never runs.
  npsdk::fail_access(1, 0x1301, 2008);
  EXPECT_EQ(diag_dpp_oam_txtbl_enable(0, 0, 7, 0), 0x1301u);
  EXPECT_EQ(writes(), 0u);
  EXPECT_EQ(peek(2008, 7), before);

  // Sessions 2..4 are checked under type 8. The multi-enable below must set fst_swch_en on each
  // while keeping the other fields, since the get still reads back through type 8.
  for (u32 id = 2; id <= 4; ++id) {
    DPP_OAM_CHKCFG_T k{};
    k.pkt_type = 8;
    k.chk_en = 1;
    ASSERT_EQ(dpp_oam_chkcfg_set(0, id, &k), 0u);
  }
  EXPECT_EQ(diag_dpp_oam_rxtbl_fst_mutienable(0, 8, 2, 4, 1), 0u);
  for (u32 id = 2; id <= 4; ++id) {
    DPP_OAM_CHKCFG_T k{};
    ASSERT_EQ(dpp_oam_chkcfg_get(0, 8, id, &k), 0u);
    EXPECT_EQ(k.fst_swch_en, 1u) << id;
  }
}

// ---------------------------------------------------------------- flows and RFC 2544
TEST_F(OamDiagTest, TimingAgeingHandsTheDeviceAZeroedImage) {
  // Flow 1 owns image rows 8..15 (eight rows per flow), preloaded with 9s to prove the set zeroes
  // them.
  for (u32 row = 8; row < 16; ++row) npsdk::mem_preload(0, DPP_OAM_TBL_TST_PKT, row, {9, 9, 9, 9});
  EXPECT_EQ(diag_dpp_oam_time_aging_set(0, 1, 128, 50, 3, 7), 0u);
  for (u32 row = 8; row < 16; ++row) EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TST_PKT, row), std::vector<u32>(4, 0));
  // The listing test confirms the argument order (flow, length, count, frequency, interval). Here
  // 50 lands in 1907, 128 and 7 in 1908, and 3 with a constant 30 in 1906; the listing prints that
  // 30 as seqid_offset.
  EXPECT_EQ(peek(1906, 1), (std::vector<u32>{0, 0, 0, 1, 0, 0, 3, 30}));
  EXPECT_EQ(peek(1907, 1), std::vector<u32>{50});
  EXPECT_EQ(peek(1908, 1), (std::vector<u32>{0, 128, 7}));

  npsdk::journal_clear();
  // Flow 10 is refused with 0x1206 before any write reaches the device.
  EXPECT_EQ(diag_dpp_oam_time_aging_set(0, 10, 64, 1, 1, 1), 0x1206u);
  EXPECT_EQ(writes(), 0u);
}

TEST_F(OamDiagTest, BackgroundFlowPrintsTheStagedWordsEvenWhenTheDeviceStepFails) {
  diag_dpp_pkt_value_set0(0x11223344, 2, 3, 4);
  // Flow 12 is refused, but the 32 staged words are printed first, as the ordering checks below
  // confirm.
  EXPECT_EQ(diag_dpp_oam_back_flow_set(0, 12, 64, 5, 1), 0x1206u);
  const std::string text = out();
  // Output opens with the words as eight-digit hex, starting with the value staged by set0.
  EXPECT_EQ(text.find("PKT0: 0x11223344\nPKT1: 0x00000002\n"), 0u);
  EXPECT_NE(text.find("PKT31: 0x00000000\n"), std::string::npos);
  EXPECT_LT(text.find("PKT31"), text.find("Call dpp_oam_backgroud_flow_pkt_set Fail!"));
  // Any captured line carrying this trace must have no dev value attached.
  for (const auto &l : npsdk::captured())
    if (l.text.find("diag_dpp_oam_back_flow_set Call") != std::string::npos) {
      EXPECT_FALSE(l.dev.has_value());
    }

  npsdk::capture_begin();
  // Flow 2 is accepted; its image starts at row 16 (2×8), and word 0 there holds the staged
  // 0x11223344.
  EXPECT_EQ(diag_dpp_oam_back_flow_set(0, 2, 64, 5, 1), 0u);
  EXPECT_EQ(peek(1908, 2), (std::vector<u32>{1, 64, 5}));
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TST_PKT, 16)[0], 0x11223344u);
  // Delete zeroes all eight fields of row 2 in 1906.
  EXPECT_EQ(diag_dpp_oam_back_flow_del(0, 2), 0u);
  EXPECT_EQ(peek(1906, 2), std::vector<u32>(8, 0));
}

TEST_F(OamDiagTest, FastAgeingSetDoesNothingAndDeleteClearsTheFlow) {
  // The command accepts its arguments and returns 0, yet records no device access.
  EXPECT_EQ(run("diag_dpp_oam_fast_aging_set 1 2 3 4 5 6"), 0u);
  EXPECT_TRUE(npsdk::journal().empty());
  // Row 4 is preset to 77 so the delete's zeroing is visible.
  npsdk::reg_poke(0, 1990, 0, 4, {77});
  EXPECT_EQ(diag_dpp_oam_fast_aging_del(0, 4), 0u);
  EXPECT_EQ(peek(1990, 4), std::vector<u32>{0});
}

// Entries never configured read back as range refusals; the report goes on past them.
TEST_F(OamDiagTest, Rfc2544ReportSkipsEntriesNeverConfigured) {
  // Arguments are (index, speed, length): 1000 prints as 0x3e8 and 64 as 0x40.
  ASSERT_EQ(diag_dpp_oam_2544_sigadd(0, 3, 1000, 64), 0u);
  ASSERT_EQ(diag_dpp_oam_2544_sigadd(0, 200, 100, 200), 0x1206u);  // the image holds 64 bytes at most
  ASSERT_EQ(diag_dpp_oam_2544_sigadd(0, 201, 100, 60), 0u);
  npsdk::capture_begin();
  // Index 200 never got an entry, so the listing skips it and counts only 3 and 201.
  EXPECT_EQ(diag_dpp_oam_2544_valid_num_prt(0), 0u);
  EXPECT_EQ(prints(),
            "==2544_index   = 3\n==tx_en        = 0x1\n==tx_speed     = 0x3e8\n==pkt_len      = 0x40\n"
            "==2544_index   = 201\n==tx_en        = 0x1\n==tx_speed     = 0x64\n==pkt_len      = 0x3c\n"
            "****total_valid_num = 2\n");

  ASSERT_EQ(diag_dpp_oam_2544_sigdel(0, 3), 0u);
  npsdk::capture_begin();
  // After index 3 is deleted, an access to 2011 is failed. The report returns that code before the
  // total line is printed.
  npsdk::fail_access(5, 0x1301, 2011);
  EXPECT_EQ(diag_dpp_oam_2544_valid_num_prt(0), 0x1301u);
  EXPECT_EQ(out().find("total_valid_num"), std::string::npos);
}

// ---------------------------------------------------------------- test bench
class OamDiagBenchTest : public OamDiagTest {
 protected:
  // Reads a port's thresholds, expecting the read itself to succeed.
  static DPP_PBU_PORT_TH_T th(u32 port) {
    DPP_PBU_PORT_TH_T t{};
    EXPECT_EQ(dpp_pbu_port_th_get(0, port, &t), 0u);
    return t;
  }
  // Three fields must equal t and the two cos thresholds 8·t; for t=1024 that means 8192.
  static void expect_th(u32 port, u32 t) {
    const DPP_PBU_PORT_TH_T got = th(port);
    EXPECT_EQ((std::vector<u32>{got.lif_th, got.lif_prv, got.idma_prv, got.idma_th_cos0, got.idma_th_cos7}),
              (std::vector<u32>{t, t, t, 8 * t, 8 * t}))
        << port;
  }
};

TEST_F(OamDiagBenchTest, ThresholdZeroMeans1024AndEveryBlockIsSetUp) {
  // Interrupts are closed first, so the zeroed register 1883 checked below shows the init reopened
  // them.
  ASSERT_EQ(dpp_oam_int_close(0), 0u);
  EXPECT_EQ(run("diag_dpp_temp_init 0"), 0u);
  // Threshold 0 becomes 1024 on these ports, while ports 10 and 118 stay unset.
  for (u32 port : {0u, 9u, 113u, 114u, 24u, 25u, 26u}) expect_th(port, 1024);
  EXPECT_EQ(th(10).lif_th, 0u);
  EXPECT_EQ(th(118).lif_th, 0u);
  for (u32 port = 0; port < 10; ++port) {
    EXPECT_EQ(npsdk::fake::peek("trpg.packet_en", 0, {port}), std::vector<u32>{1}) << port;
    EXPECT_EQ(npsdk::fake::peek("pktrx.fc_mode", 0, {port}), std::vector<u32>{2}) << port;
  }
  for (u32 port : {113u, 114u, 118u}) EXPECT_EQ(npsdk::fake::peek("pktrx.fc_mode", 0, {port}), std::vector<u32>{2});
  // The port enable is called exactly 119 times.
  EXPECT_EQ(npsdk::fake::count("dpp_pktrx_port_en_set"), 119u);
  EXPECT_EQ(peek(1883), std::vector<u32>(8, 0));
  for (u32 reg : {1848u, 1852u, 1905u, 1877u, 1951u}) EXPECT_EQ(peek(reg), std::vector<u32>{1}) << reg;
}

TEST_F(OamDiagBenchTest, GivenThresholdAndAFailurePartWay) {
  EXPECT_EQ(diag_dpp_temp_init(500), 0u);
  expect_th(26, 500);

  // The fake is reset so the failing run starts from a blank device.
  npsdk::reset();
  npsdk::capture_begin();
  // The 4th packet-enable call fails. Port 3's threshold was already set, its packet_en stays
  // unwritten, and port 4 is never reached.
  npsdk::fake::fail("dpp_trpg_port_packet_en_set", 4, 0x77);
  EXPECT_EQ(diag_dpp_temp_init(0), 0x77u);
  expect_th(3, 1024);
  EXPECT_EQ(th(4).lif_th, 0u);
  EXPECT_TRUE(npsdk::fake::peek("trpg.packet_en", 0, {3}).empty());
  // Only the last matching captured line decides the result: it must carry no dev value.
  bool traced = false;
  for (const auto &l : npsdk::captured())
    if (l.text.find("diag_dpp_temp_init Call dpp_trpg_port_packet_en_set Fail!") != std::string::npos)
      traced = !l.dev.has_value();
  EXPECT_TRUE(traced);
}

// ---------------------------------------------------------------- prints
TEST_F(OamDiagTest, PacketTypesPrintInOneColumn) {
  // Types print one per line with names padded to one column, CCM first at 0x0.
  EXPECT_EQ(diag_dpp_oam_pkt_type_prt(0), 0u);
  const std::string text = out();
  EXPECT_EQ(text.find("==DPP_ETH_CCM_PKT_TYPE       = 0x0\n"), 0u);
  EXPECT_NE(text.find("==DPP_TP_BFD_PKT_TYPE        = 0x9\n"), std::string::npos);
  EXPECT_NE(text.find("==DPP_PON_PROTECT_PKT_TYPE   = 0xc\n"), std::string::npos);
}

TEST_F(OamDiagTest, StatisticsSumsInEramAndDdrMode) {
  struct Case {
    u32 mode, type;
  };
  // The same counters are tried in mode 1 with type 0 and in mode 0 with type 2; both must print
  // identical sums.
  for (const Case c : {Case{1, 0}, Case{0, 2}}) {
    npsdk::reset();
    npsdk::capture_begin();
    ASSERT_EQ(dpp_oam_stat_addr_set(0, 0x100, c.mode), 0u);
    // tx(0) rx(0) tx(1) rx(1) at indexes 0..3; words are (high, low).
    npsdk::stat_cnt_preload(0, c.type, 0, {0, 1});
    // Index 1 is rx(0), high 1 and low 2, so rx total = 0x100000002+8 = 0x10000000a and tx = 1+4 =
    // 5. The total is 0x10000000f; index 5 lies outside sessions 0..1 and is not summed.
    npsdk::stat_cnt_preload(0, c.type, 1, {1, 2});
    npsdk::stat_cnt_preload(0, c.type, 2, {0, 4});
    npsdk::stat_cnt_preload(0, c.type, 3, {0, 8});
    npsdk::stat_cnt_preload(0, c.type, 5, {0, 0x100});
    EXPECT_EQ(diag_dpp_oam_stat_txrx_cnt_get(0, 0, 1), 0u);
    EXPECT_EQ(diag_dpp_oam_stat_rx_cnt_get(0, 0, 1), 0u);
    EXPECT_EQ(diag_dpp_oam_stat_tx_cnt_get(0, 0, 1), 0u);
    EXPECT_EQ(out(),
              "====stat rx_total_num = 0x10000000a\n====stat    total_num = 0x10000000f\n"
              "====stat rx_total_num = 0x10000000a\n====stat tx_total_num = 0x5\n")
        << c.mode;
  }
  npsdk::capture_begin();
  // With this stat configuration the counters read as zero; both sums print 0x0 and the call
  // returns 0.
  npsdk::set_stat_oam(0, npsdk::StatOam{0, 0, 2, 0, 0, 0, 0});
  EXPECT_EQ(diag_dpp_oam_stat_txrx_cnt_get(0, 0, 1), 0u);
  EXPECT_EQ(out(), "====stat rx_total_num = 0x0\n====stat    total_num = 0x0\n");

  npsdk::capture_begin();
  npsdk::set_stat_oam(0, npsdk::StatOam{0, 0, 1, 0, 0, 0, 0});
  // The third driver call fails with 0x55. Sums print only after every read, so no "====" line
  // appears.
  npsdk::fail_driver(3, 0x55);
  EXPECT_EQ(diag_dpp_oam_stat_rx_cnt_get(0, 0, 3), 0x55u);
  EXPECT_EQ(out().find("===="), std::string::npos);
}

TEST_F(OamDiagTest, TstCountersAndTheTstBranchOfTheSessionCounters) {
  // Session 2 holds tx 3, rx 2, lost 1 across 1990..1992; session 3 has only tx 0x10.
  npsdk::reg_poke(0, 1990, 0, 2, {3});
  npsdk::reg_poke(0, 1991, 0, 2, {2});
  npsdk::reg_poke(0, 1992, 0, 2, {1});
  npsdk::reg_poke(0, 1990, 0, 3, {0x10});
  EXPECT_EQ(diag_dpp_oam_rxtx_cnt_get(0, 5, 2), 0u);
  EXPECT_EQ(out(), "==index = 2\n==tx_pkt = 0x3\n==rx_pkt = 0x2\n==lost_pkt = 0x1\n");
  npsdk::capture_begin();
  // For range 2..3 the tx total is 3+0x10 = 0x13, while rx 2 and lost 1 come from session 2 alone.
  EXPECT_EQ(diag_dpp_oam_stat_tst_cnt_get(0, 2, 3), 0u);
  EXPECT_NE(out().find("==index          =  3\n==tx_pkt         =  0x10\n"), std::string::npos);
  EXPECT_NE(out().find("==rx_total_pkt         =  0x2\n==tx_total_pkt         =  0x13\n"
                       "==lost_total_pkt       =  0x1\n"),
            std::string::npos);
}

TEST_F(OamDiagTest, ConfiguredTstFlowsAreListed) {
  // No flow is configured, so only the zero total prints.
  EXPECT_EQ(diag_dpp_oam_debug_valid_num_prt(0), 0u);
  EXPECT_EQ(out(), "****total_valid_num = 0\n");
  // Flow 6 with length 64, count 9, frequency 2 and interval 5 is listed with those values.
  ASSERT_EQ(diag_dpp_oam_time_aging_set(0, 6, 64, 9, 2, 5), 0u);
  npsdk::capture_begin();
  EXPECT_EQ(diag_dpp_oam_debug_valid_num_prt(0), 0u);
  EXPECT_EQ(out(),
            "****tbl_index      = 6\n==ddr_self_en      = 0\n==tm_self_en       = 0\n==fast_aging_en    = 0\n"
            "==timing_aging_en  = 1\n==backgroud_flow_en= 0\n==tst_tx_en        = 0\n==tx_freq          = 2\n"
            "==seqid_offset     = 30\n==fast_mode_en     = 0\n==tx_interval      = 5\n==pktlen_len       = 64\n"
            "==tx_count         = 9\n****total_valid_num = 1\n");
}

TEST_F(OamDiagTest, LmCountersOnlyForCcmTypes) {
  // Type 8 is not a CCM type: nothing prints and no driver call is made.
  EXPECT_EQ(diag_dpp_oam_lm_cnt_prt(0, 8, 1), 0u);
  EXPECT_EQ(out(), "");
  EXPECT_TRUE(npsdk::driver_calls().empty());
  ASSERT_EQ(dpp_oam_lm_addr_set(0, 0x40, 1), 0u);
  // With the LM base at 0x40, oamid 1's four words print in order, with no trailing newline.
  npsdk::smmu0_preload(0, 0x40, 1, {1, 2, 3, 4});
  EXPECT_EQ(diag_dpp_oam_lm_cnt_prt(0, 0, 1), 0u);
  EXPECT_EQ(out(), "\n==oamid       = 1\n==lm_rxfci    = 0x1\n==lm_txfcf    = 0x2\n==lm_rxfcb    = 0x3\n==lm_txfcb    = 0x4");
}

TEST_F(OamDiagTest, PacketShowsBracketTheCatchControl) {
  npsdk::reg_poke(0, 1988, 0, 31, {0xabcd0123});
  EXPECT_EQ(run("diag_dpp_oam_pktrx_pkt_show 0 1"), 0u);
  EXPECT_EQ(out().find("==oam_to_pktrx_catch_pkt is :\nabcd0123 "), 0u);
  std::vector<u32> ctrl;
  // Only two journal entries touch 2003, field 0 first 1 then 0, so the catch control is set
  // before the dump and cleared after.
  for (const auto &a : npsdk::journal())
    if (a.reg == 2003) ctrl.push_back(a.fields.at(0));
  EXPECT_EQ(ctrl, (std::vector<u32>{1, 0}));
  // The odma show fails on its access to 2003 and returns that code.
  npsdk::fail_access(1, 0x1301, 2003);
  EXPECT_EQ(diag_dpp_oam_odma_pkt_show(0, 1), 0x1301u);
}

// ---------------------------------------------------------------- interrupts
std::map<u32, u32> g_persen;
// Stands in for PCIe reads: the word index is (addr-0x706800)/4, e.g. 0x70680C gives 3. Unset
// indexes read 0 and every read succeeds.
u32 persen_fun(u32, u32 addr, u32, u32 *out) {
  const u32 index = (addr - 0x706800) / 4;
  auto it = g_persen.find(index);
  *out = it == g_persen.end() ? 0 : it->second;
  return 0;
}

class OamDiagIntTest : public OamDiagTest {
 protected:
  void SetUp() override {
    OamDiagTest::SetUp();
    g_persen.clear();
    npsdk::set_pcie_read_fun(0, persen_fun);
    // Interrupts are closed, then the journal is cleared, so write-order checks see only the
    // command under test.
    ASSERT_EQ(dpp_oam_int_close(0), 0u);
    npsdk::journal_clear();
  }
  // All eight fields of 1883 at zero count as open.
  static bool opened() { return peek(1883) == std::vector<u32>(8, 0); }
};

TEST_F(OamDiagIntTest, EmptyRegionPrintsFlagsAndRegionThenOpens) {
  // The third field, bfd per the field order given below, is set; the region is zero, so no
  // session walk follows.
  npsdk::reg_poke(0, 1878, 0, 0, {0, 0, 1, 0, 0, 0});
  EXPECT_EQ(diag_dpp_oam_int0_get_prt(0), 0u);
  EXPECT_EQ(out(),
            "==bfd_int       =  0x1\n==tpbfd_int     =  0x0\n==ethoam_int    =  0x0\n==tpoam_int     =  0x0\n"
            "==int0_region     = 0x0\n");
  EXPECT_TRUE(opened());
  // Masked first, cleared, opened last.
  std::vector<u32> regs;
  for (const auto &a : npsdk::journal())
    if (a.op == Op::Write) regs.push_back(a.reg);
  // 1883 is written, then 1881, then 1883 again.
  EXPECT_EQ(regs, (std::vector<u32>{1883, 1881, 1883}));
}

TEST_F(OamDiagIntTest, WalkDescendsToTheFlaggedSessionsOnly) {
  // Region bit 0, regist bit 3 and persen 3 bit 4 lead to session 3·32+4=100. That session sits in
  // row 25 (100/4) at bits 0..6, which hold 0x2B.
  npsdk::reg_poke(0, 1886, 0, 0, {0x1});
  npsdk::reg_poke(0, 1884, 0, 0, {0x8});
  g_persen[3] = 0x10;
  // 0x7F sits in session 101's bits 7..13, but its persen bit is clear, so it must not print.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT0, 25, {0x2B | 0x7Fu << 7});
  EXPECT_EQ(diag_dpp_oam_int0_get_prt(0), 0u);
  EXPECT_NE(out().find("==int0_region     = 0x1\n==int0_regist_0     = 0x8\n==int0_persen_3     = 0x10\n"
                       "oamid =100 = 0x2b\n"),
            std::string::npos);
  EXPECT_EQ(out().find("oamid =101"), std::string::npos);
  // The bitmap read of sessions 100..103 asked for session 100 alone.
  bool asked = false;
  for (const auto &a : npsdk::journal())
    if (a.op == Op::Write && a.reg == 1843) asked = asked || (a.fields == std::vector<u32>{1, 1, 0, 25});
  EXPECT_TRUE(asked);
  EXPECT_TRUE(opened());
}

TEST_F(OamDiagIntTest, Group1WalkPrintsTwelveBitsPerGroup) {
  // Region bit 3 and regist row 3 bit 31 give persen 3·32+31=127. Its bit 31 names session
  // 127·32+31=4095.
  npsdk::reg_poke(0, 1887, 0, 0, {0x8});
  npsdk::reg_poke(0, 1885, 0, 3, {0x80000000});
  // persen 127 through the group-1 window
  npsdk::set_pcie_read_fun(0, [](u32, u32 addr, u32, u32 *out) -> u32 {
    *out = addr == 0x707000 + 4 * 127 ? 0x80000000u : 0u;
    return 0;
  });
  // Session 4095 is the last of its row: bits 36..47 of the row.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT1, 1023, {0x00000FFFu, 0xABCu << 4});
  EXPECT_EQ(diag_dpp_oam_int1_get_prt(0), 0u);
  EXPECT_NE(out().find("==tpma_int   = 0x0\n==ethma_int  = 0x0\n==int1_region     = 0x8\n==int1_regist_3     = "
                       "0x80000000\n==int1_persen_127     = 0x80000000\noamid =4095 = 0xabc\n"),
            std::string::npos)
      << out();
  EXPECT_TRUE(opened());
}

TEST_F(OamDiagIntTest, FailuresPartWayLeaveTheInterruptsOpen) {
  // The clear fails: reported and returned, interrupts open again.
  npsdk::fail_access(1, 0x1301, 1881);
  EXPECT_EQ(diag_dpp_oam_int0_get_prt(0), 0x1301u);
  EXPECT_TRUE(opened());

  // A summary read fails: the walk goes on and still opens.
  ASSERT_EQ(dpp_oam_int_close(0), 0u);
  npsdk::capture_begin();
  // Region bits 0 and 1 select regist rows 0 and 1. Row 0's read fails and prints 0x0, row 1 still
  // prints 0x1, and the call returns 0.
  npsdk::reg_poke(0, 1887, 0, 0, {0x3});
  npsdk::reg_poke(0, 1885, 0, 1, {0x1});
  npsdk::fail_access(1, 0x1301, 1885);
  EXPECT_EQ(diag_dpp_oam_int1_get_prt(0), 0u);
  EXPECT_NE(out().find("==int1_regist_0     = 0x0\n==int1_regist_1     = 0x1\n"), std::string::npos);
  EXPECT_NE(out().find("Call dpp_oam_int1_regist_status_get Fail!"), std::string::npos);
  EXPECT_TRUE(opened());
}

TEST_F(OamDiagIntTest, SessionBitsOfBfdAndCcmSessions) {
  // Session 5 is row 1 at bits 7..13. 0x2B = 0b101011: bits 2..5 give diag_value 0xa, and the low
  // two bits are both set.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT0, 1, {0x2Bu << 7});
  EXPECT_EQ(diag_dpp_oam_int0_bitmap_status_prt(0, 8, 5), 0u);
  EXPECT_EQ(out(), "\n==diag_value  = 0xa\n==diag_intr   = 0x1\n==dloc_intr   = 0x1");
  npsdk::capture_begin();
  EXPECT_EQ(diag_dpp_oam_int0_bitmap_status_prt(0, 0, 5), 0u);
  EXPECT_EQ(out(), "\n==current_loc_intr   = 0x1\n==current_rdi_intr   = 0x0\n==sticky_loc_intr    = 0x1"
                   "\n==sticky_rdi_intr    = 0x1");
}

TEST_F(OamDiagIntTest, MaGroupBitsAndTheRefusedType) {
  // Session 1 uses bits 12..23 of row 0; 0x801 sets only bits 0 and 11 of its group.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT1, 0, {0x801u << 12, 0});
  EXPECT_EQ(diag_dpp_oam_int1_bitmap_status_prt(0, 0, 1), 0u);
  EXPECT_EQ(out().find("\n==sticky_err_lvl_intr   = 0x1\n==sticky_err_megid_intr = 0x0"), 0u);
  EXPECT_NE(out().find("\n==current_csf_intr      = 0x1"), std::string::npos);
  npsdk::capture_begin();
  // Type 2 is refused with 0x1206 before any bit prints.
  EXPECT_EQ(diag_dpp_oam_int1_bitmap_status_prt(0, 2, 1), 0x1206u);
  EXPECT_EQ(out().find("==sticky"), std::string::npos);
}

TEST_F(OamDiagIntTest, RamDumpClampsToTheSessionsAndReportsFailedReads) {
  // Session 4094 sits in row 1023 at bits 14..20. The end 0xFFFFFFFF is clamped, so the dump stops
  // at session 4095.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT0, 1023, {0x55u << 14});
  EXPECT_EQ(diag_dpp_oam_int0_ram_get_prt(0, 4094, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(out(),
            "==bfd_int     = 0x0\n==tpbfd_int   = 0x0\n==ethoam_int  = 0x0\n==tpoam_int   = 0x0\n"
            "==oamid =4094  , int0_bitmap = 0x55\n==oamid =4095  , int0_bitmap = 0x0\n");
  npsdk::capture_begin();
  // The second access to 1843 fails: session 1 is skipped, sessions 0 and 2 still print, and the
  // failure code is returned.
  npsdk::fail_access(2, 0x1301, 1843);
  EXPECT_EQ(diag_dpp_oam_int1_ram_get_prt(0, 0, 2), 0x1301u);
  EXPECT_EQ(out().find("==oamid =1 "), std::string::npos);
  EXPECT_NE(out().find("==oamid =0  , int1_bitmap = 0x0\n"), std::string::npos);
  EXPECT_NE(out().find("==oamid =2  , int1_bitmap = 0x0\n"), std::string::npos);
  EXPECT_NE(out().find("Call dpp_oam_int1_bitmap_status_get Fail!"), std::string::npos);
}

TEST_F(OamDiagIntTest, StatusFlagsPrintEachSourceUnderItsOwnName) {
  npsdk::reg_poke(0, 1878, 0, 0, {1, 0, 1, 0, 1, 0});  // tpma, ethma, bfd, ethoam, tpbfd, tpoam
  EXPECT_EQ(diag_dpp_oam_int_prt(0), 0u);
  EXPECT_EQ(out(), "==bfd_int       =  0x1\n==tpbfd_int     =  0x1\n==ethoam_int    =  0x0\n==tpoam_int     =  0x0\n"
                   "==ethma_int     =  0x0\n==tpma_int      =  0x1\n");
  npsdk::capture_begin();
  // Start 3 is above end 2, so no session is listed, only the two MA flags.
  EXPECT_EQ(diag_dpp_oam_int1_ram_get_prt(0, 3, 2), 0u);
  EXPECT_EQ(out(), "==tpma_int   = 0x1\n==ethma_int  = 0x0\n");
}

TEST_F(OamDiagIntTest, SummaryWordPrintsReadEverythingFirst) {
  // Only row 2 holds 0x44; all four words print.
  npsdk::reg_poke(0, 1884, 0, 2, {0x44});
  EXPECT_EQ(diag_dpp_oam_int0_regist_status_prt(0), 0u);
  EXPECT_EQ(out(), "==int0_regist_0 = 0x0\n==int0_regist_1 = 0x0\n==int0_regist_2 = 0x44\n==int0_regist_3 = 0x0\n");
  npsdk::capture_begin();
  // With no PCIe read hook, the persen print returns 1 without printing any persen line.
  npsdk::set_pcie_read_fun(0, nullptr);
  EXPECT_EQ(diag_dpp_oam_int1_persen_status_prt(0), 1u);
  EXPECT_EQ(out().find("==int1_persen"), std::string::npos);
}

}  // namespace
