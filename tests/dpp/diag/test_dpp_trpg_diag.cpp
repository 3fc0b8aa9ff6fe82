// TRPG diagnostics over the TRPG driver stand-in and the register model.
#include <string>
#include <vector>

#include "dpp_diag_shell.h"
#include "dpp_test_util.h"
#include "npsdk_fake.h"
#include "dpp_blk_drv.h"
#include "dpp_trpg_diag.h"

namespace {

namespace fake = npsdk::fake;
// Register numbers in the model that `poke` and `fail_access` target. Each one is paired below
// with the diag command that reads it.
constexpr u32 kRxStatus = 837, kTxStatus = 860, kRxData = 844, kTxInfo = 873, kRxInfo = 845;

// Each test starts on a core that `NpModuleTest` has reset, so the console capture, register
// journal, fake stores and call log are all empty.
class TrpgDiagTest : public NpModuleTest {
 protected:
  // Drains the console capture. Each call returns only what was printed since the previous call,
  // which lets a test compare the output of one command at a time.
  static std::string prints() { return take_prints(); }
  // Writes a model register on device 0. In these tests `m` is a port or RAM number and `n` is a
  // row or word offset.
  static void poke(u32 reg, u32 m, u32 n, std::vector<u32> fields) { npsdk::reg_poke(0, reg, m, n, fields); }
  // The word a fake's setter left for a port (0 when never written).
  static u32 entry(const std::string &store, std::vector<u32> key) {
    // `peek` gives an empty vector for a key the fake never stored, so an unwritten port reads as
    // 0 here.
    const std::vector<u32> w = fake::peek(store, 0, key);
    return w.empty() ? 0 : w[0];
  }
  // Returns the first argument of each logged call to `fn`, in call order. This shows exactly
  // where a per-port loop stopped.
  static std::vector<u64> ports_of(const std::string &fn) {
    std::vector<u64> ports;
    for (const auto &c : fake::calls())
      if (c.name == fn) ports.push_back(c.args.at(0));
    return ports;
  }
  static size_t count(const std::string &s, const std::string &what) {
    size_t n = 0;
    // The search restarts one character past each hit, so overlapping matches are counted: `"aaa"`
    // holds `"aa"` twice.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// The 14 port numbers the per-port commands accept. Loops over all ports are checked against this
// list: ports 10 to 15 and 17 to 23 are skipped, and so is 27.
const u32 kValid[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 24, 25, 26};

// ---------------------------------------------------------------- status words and history

TEST_F(TrpgDiagTest, StatusWordDecodedByPortGroup) {
  struct Case {
    u32 port;
    bool tx;
    u32 word;
    const char *text;
  };
  // The same word 0x210 decodes differently for port 0 and port 1 because the field layout depends
  // on the port's group. Port 0 prints cmac fields and port 1 does not, and port 24's TX fields
  // are named acc_ rather than xmac_.
  const Case cases[] = {
      {0, false, 0x210,
       "PORT_NO: 0, PORT RX STATUS INFO: \n\tram_depth(used)    : 0\n\tram_full           : 0\n"
       "\tram_empty          : 1\n\tcmac_work_status   : 0\n\txmac_work_status   : 0\n\txmac_rx_rst        : 0\n"
       "\tcmac_rx_rst        : 0\n\txmac_rx_rdy        : 1\n\tcmac_rx_rdy        : 0\n\tpcs_mode           : 0\n"},
      {1, false, 0x210,
       "PORT_NO: 1, PORT RX STATUS INFO: \n\tram_depth(used)    : 2\n\tram_full           : 0\n"
       "\tram_empty          : 0\n\txmac_work_status   : 0\n\txmac_rx_rst        : 1\n\txmac_rx_rdy        : 0\n"
       "\tpcs_mode           : 0\n"},
      {8, true, 0x1FE000 | 0x7,
       "PORT_NO: 8, PORT TX STATUS INFO: \n\twhole_pkt_cnt      : 255\n\tram_depth(used)    : 0\n"
       "\tram_full           : 0\n\tram_empty          : 0\n\txmac_work_status   : 1\n\txmac_tx_rst        : 1\n"
       "\txmac_tx_rdy        : 1\n"},
      {24, true, 0x7,
       "PORT_NO: 24, PORT TX STATUS INFO: \n\twhole_pkt_cnt      : 0\n\tram_depth(used)    : 0\n"
       "\tram_full           : 0\n\tram_empty          : 0\n\tacc_work_status    : 1\n\tacc_tx_rst         : 1\n"
       "\tacc_tx_rdy         : 1\n"},
  };
  for (const Case &c : cases) {
    // Tags any failure with the port, since the four cases share the same assertions.
    SCOPED_TRACE(c.port);
    // RX and TX words live in different registers, indexed by port with offset 0.
    poke(c.tx ? kTxStatus : kRxStatus, c.port, 0, {c.word});
    const u32 rc = c.tx ? diag_dpp_trpg_tx_port_status_info_prt(0, c.port)
                        : diag_dpp_trpg_rx_port_status_info_prt(0, c.port);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(prints(), c.text);
  }
  // Port 2's TX word names bit 4 and bit 3 as the RX word does.
  poke(kTxStatus, 2, 0, {0x18});
  // Word 0x18 sets only bits 3 and 4, so exactly the two ready lines checked below read 1.
  ASSERT_EQ(diag_dpp_trpg_tx_port_status_info_prt(0, 2), 0u);
  const std::string out = prints();
  EXPECT_NE(out.find("\txmac_tx_rdy        : 1\n\tcmac_tx_rdy        : 1\n"), std::string::npos);
}

TEST_F(TrpgDiagTest, InvalidPortsAreRefusedBeforeAnyAccess) {
  // Ports 10, 23 and 27 lie just outside the accepted ranges 0..9, 16 and 24..26.
  for (u32 port : {10u, 23u, 27u}) {
    EXPECT_EQ(diag_dpp_trpg_rx_port_status_info_prt(0, port), 1u);
    EXPECT_EQ(diag_dpp_trpg_port_stat_cnt_clr(0, port), 1u);
    EXPECT_EQ(diag_dpp_trpg_port_packet_en_prt(0, port), 1u);
  }
  // An empty journal and an empty call log show the port check comes before any register or driver
  // access.
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_TRUE(fake::calls().empty());
  // The trace prints the refused port in hex: 10 appears as 0xa.
  EXPECT_NE(traces().find("[Error:PORT_NO[0xa] INVALID]! FUNCTION :diag_dpp_trpg_rx_port_status_info_prt !"),
            std::string::npos);
  // 16 and 26 are the edges of the accepted upper ports, and both pass.
  EXPECT_EQ(diag_dpp_trpg_rx_port_status_info_prt(0, 16), 0u);
  EXPECT_EQ(diag_dpp_trpg_rx_port_status_info_prt(0, 26), 0u);
}

TEST_F(TrpgDiagTest, HistoryPrintAndClear) {
  // Register 863 holds the TX maximum length for port 5, which the print reads back as 1518.
  poke(863, 5, 0, {1518});
  ASSERT_EQ(diag_dpp_trpg_tx_pkt_history_max_len_prt(0, 5), 0u);
  ASSERT_EQ(diag_dpp_trpg_rx_ram_history_max_depth_clr(0, 5), 0u);
  EXPECT_EQ(prints(), "PORT_NO: 5, PORT TX PKT HISTORY MAX LENGTH:1518\nPORT_NO: 5, PORT RX RAM HISTORY MAX DEPTH CLEAR\n");
  std::vector<u32> writes;
  // Only writes to register 839 are kept. The clear is expected to write 1 and then 0 there.
  for (const auto &a : npsdk::journal())
    if (a.op == npsdk::Op::Write && a.reg == 839) writes.push_back(a.fields.at(0));
  EXPECT_EQ(writes, (std::vector<u32>{1, 0}));

  // A failed first write skips the second and prints nothing.
  npsdk::journal_clear();
  // Arms a failure with code 0x77 on register 843. The command must return that code unchanged.
  npsdk::fail_access(1, 0x77, 843);
  EXPECT_EQ(diag_dpp_trpg_rx_pkt_history_min_len_clr(0, 5), 0x77u);
  // One recorded write to 843 and empty output mean the second write and the print never ran.
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 843), 1u);
  EXPECT_EQ(prints(), "");
}

TEST_F(TrpgDiagTest, PortStatusStopsAtTheFailingStep) {
  // Register 863 is read by the TX history step, so the combined report fails in the middle.
  npsdk::fail_access(1, 0x55, 863);
  EXPECT_EQ(diag_dpp_trpg_port_status_info_prt(0, 3), 0x55u);
  const std::string trace = traces();
  const std::string out = prints();
  // The TX RAM depth was printed before the failing step.
  EXPECT_NE(out.find("PORT TX RAM HISTORY MAX DEPTH:0\n"), std::string::npos);
  // `find` equal to `rfind` means "MAX LENGTH" appears at most once: the TX length line is
  // missing.
  EXPECT_EQ(out.find("MAX LENGTH"), out.rfind("MAX LENGTH"));  // only the RX one
  EXPECT_NE(trace.find("!-- diag_dpp_trpg_port_status_info_prt Call diag_dpp_trpg_tx_pkt_history_max_len_prt Fail!"),
            std::string::npos);
}

TEST_F(TrpgDiagTest, AllPortClearTouchesTheValidPortsOnly) {
  // Every one of the 32 counters starts at 7, so any port the clear skips still reads 7
  // afterwards.
  for (u32 p = 0; p < 32; ++p) fake::poke64("trpg.rx_pkt_num", 0, {p}, 7);
  ASSERT_EQ(diag_dpp_trpg_all_port_stat_cnt_clr(0), 0u);
  for (u32 p = 0; p < 32; ++p) {
    bool valid = false;
    // A port counts as valid only if it appears in `kValid`. Those ports must read 0 and all
    // others must keep 7.
    for (u32 v : kValid) valid |= v == p;
    EXPECT_EQ(fake::peek64("trpg.rx_pkt_num", 0, {p}), valid ? 0u : 7u) << p;
  }
}

// ---------------------------------------------------------------- self check and rate meter

// The value the core's generator returns next is r: seed it with r's predecessor.
u32 xorshift_before(u32 r) {
  // Inverts `y = x ^ (x << k)` by fixed-point iteration. Each round fixes k more low bits, so
  // 32/k+1 rounds cover all 32: for k = 5 that is 7 rounds, or 35 bits.
  auto undo_left = [](u32 y, int k) {
    u32 x = y;
    for (int i = 0; i < 32 / k + 1; ++i) x = y ^ (x << k);
    return x;
  };
  // The mirror of `undo_left` for right shifts. Each round fixes k more high bits; k = 17 needs 2
  // rounds, or 34 bits.
  auto undo_right = [](u32 y, int k) {
    u32 x = y;
    for (int i = 0; i < 32 / k + 1; ++i) x = y ^ (x >> k);
    return x;
  };
  // The forward step shifts left 13, right 17, then left 5. Undoing runs in reverse order: left 5,
  // right 17, left 13.
  return undo_left(undo_right(undo_left(r, 5), 17), 13);
}

TEST_F(TrpgDiagTest, RegCheckPassesAndLeavesPortsDisabled) {
  // The seed makes the generator's next value 200, which fixes the water levels the check leaves
  // behind.
  npsdk::random_seed(xorshift_before(200));
  // A passing check prints nothing and returns 0.
  ASSERT_EQ(dpp_trpg_reg_check(0), 0u);
  EXPECT_EQ(prints(), "");
  for (u32 p : kValid) {
    // The check must leave all four enables of every valid port at 0.
    for (const char *store : {"trpg.packet_en", "trpg.loopback_en", "trpg.rx_fc_en", "trpg.tx_fc_en"})
      EXPECT_EQ(fake::peek(store, 0, {p}), std::vector<u32>{0}) << store << " " << p;
    EXPECT_EQ(entry("trpg.rx_af_level", {p}), 14u);  // 200 mod 31
    EXPECT_EQ(entry("trpg.tx_af_level", {p}), 13u);  // 200 mod 187
  }
}

TEST_F(TrpgDiagTest, RegCheckReportsAStuckEnable) {
  // `hold` keeps port 16's packet enable at its stored value, so the readback after the check's
  // write disagrees there.
  fake::hold("trpg.packet_en", 0, {16});
  EXPECT_EQ(dpp_trpg_reg_check(0), 1u);
  // The failure message has no trailing newline, and the return value is 1.
  EXPECT_EQ(prints(), "TRPG port enable setting failed => port_no : 16");
  // Ports 0..9 were read back before port 16, nothing after it.
  EXPECT_EQ(ports_of("dpp_trpg_port_packet_en_get"), (std::vector<u64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16}));
}

TEST_F(TrpgDiagTest, RateMeterUsesTheNominalWindow) {
  // The TX packet counter grows by 2 500 000 a second, the byte counter not at all.
  fake::poke("trpg.tx_pkt_num", 0, {3}, {0, 0, 2500000});
  fake::poke("trpg.tx_byte_num", 0, {3}, {0, 1, 0});
  // A count of 2 gives two reports of one second each; the simulated clock must stand at 2 000 000
  // µs afterwards.
  ASSERT_EQ(diag_dpp_trpg_pps_ptr(0, 3, 2), 0u);
  EXPECT_EQ(prints(),
            "cost_time 1.000000\nportNo 3 TX MPPS is 2.500000Mpps\nportNo 3 TX MBPS is 0.000000Mbps\n"
            "portNo 3 RX MPPS is 0.000000Mpps\nportNo 3 RX MBPS is 0.000000Mbps\n"
            "cost_time 1.000000\nportNo 3 TX MPPS is 2.500000Mpps\nportNo 3 TX MBPS is 0.000000Mbps\n"
            "portNo 3 RX MPPS is 0.000000Mpps\nportNo 3 RX MBPS is 0.000000Mbps\n");
  EXPECT_EQ(npsdk::now_us(), 2000000u);
  // Counts of 0 and 101 are refused, each with its own return code.
  EXPECT_EQ(diag_dpp_trpg_pps_ptr(0, 3, 0), 0x1205u);
  EXPECT_EQ(diag_dpp_trpg_pps_ptr(0, 3, 101), 0x1206u);
}

// ---------------------------------------------------------------- one-line prints and setters

TEST_F(TrpgDiagTest, RangeSetterTouchesValidPortsOfTheRange) {
  // Ports 8 to 20 with value 0x101: only the valid ports 8, 9 and 16 in that span reach the
  // driver, each with 1.
  ASSERT_EQ(diag_dpp_trpg_all_port_packet_en_set(0, 8, 20, 0x101), 0u);
  EXPECT_EQ(fake::call_lines(), (std::vector<std::string>{"dpp_trpg_port_packet_en_set(0,8,1)",
                                                          "dpp_trpg_port_packet_en_set(0,9,1)",
                                                          "dpp_trpg_port_packet_en_set(0,16,1)"}));
  fake::calls_clear();
  // An end of 32 is refused with no driver call. A start above the end returns 0 and also makes no
  // call.
  EXPECT_EQ(diag_dpp_trpg_all_port_packet_en_set(0, 0, 32, 1), 0x1206u);
  EXPECT_EQ(diag_dpp_trpg_all_port_inner_loopback_en_set(0, 5, 4, 1), 0u);
  EXPECT_TRUE(fake::calls().empty());
}

TEST_F(TrpgDiagTest, ValuePrintsAtTheirThresholds) {
  struct Case {
    const char *store;
    u32 value;
    u32 (*cmd)(u32, u32);
    const char *text;
  };
  // Each case sits on one side of a print threshold. The token bucket speed is the add number
  // times 8 over 100: 100 gives 800/100, and 0x7FFF gives 262136/100.
  const Case cases[] = {
      {"trpg.rx_af_level", 187, diag_dpp_trpg_rx_port_ram_almost_full_level_prt, "PORT_NO: 4, ALMOST FULL WATER LEVEL: 187\n"},
      {"trpg.rx_af_level", 188, diag_dpp_trpg_rx_port_ram_almost_full_level_prt, "PORT_NO: 4, ALMOST FULL WATER LEVEL OVERFLOW: 188\n"},
      {"trpg.tx_fc_add_num", 100, diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt, "PORT_NO: 4, TOKEN BUCKET FC SPEED: 800/100 Gbps\n"},
      {"trpg.tx_fc_add_num", 0x7FFF, diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt,
       "PORT_NO: 4, TOKEN BUCKET FC SPEED: 262136/100 Gbps\n"},
      {"trpg.tx_fc_add_num", 0x8000, diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt,
       "PORT_NO: 4, TOKEN BUCKET ADD NUM OVERFLOW: 32768\n"},
      {"trpg.rx_fc_max_num", 0x7FFF, diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt,
       "PORT_NO: 4, TOKEN BUCKET MAX NUM OVERFLOW: 32767\n"},
      {"trpg.rx_fc_max_num", 0x8000, diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt, "PORT_NO: 4, TOKEN BUCKET MAX NUM: 32768\n"},
      {"trpg.rx_fc_clk", 2048, diag_dpp_trpg_rx_port_token_bucket_fc_clk_prt, "PORT_NO: 4, TOKEN BUCKET CLK NUM OVERFLOW: 2048\n"},
      {"trpg.rx_ram_test_en", 1, diag_dpp_trpg_rx_port_ram_test_en_prt, "PORT_NO: 4, CPU READ AND WRITE RAM\n"},
      {"trpg.rx_ram_test_en", 2, diag_dpp_trpg_rx_port_ram_test_en_prt, "PORT_NO: 4, LOGIC READ AND WRITE RAM\n"},
      {"trpg.ms_status", 1, diag_dpp_trpg_extlport_ms_status_prt, "EXTERNAL PORT_NO: 4, MS STATUS: master\n"},
      {"trpg.rx_byte_num", 5, diag_dpp_trpg_rx_port_pkt_byte_num_prt, "PORT_NO: 4, Rx pkt byte num: 21474836485\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Every store is written for port 4 with a second word of 5. For the 64-bit byte count both
    // words are 5, so the print shows 5·2^32+5 = 21474836485.
    fake::poke(c.store, 0, {4}, {c.value, 5});
    EXPECT_EQ(c.cmd(0, 4), 0u);
    EXPECT_EQ(prints(), c.text);
  }
  // The ETM level and the TOD interrupt mask are global stores keyed by an empty index.
  fake::poke("trpg.etm_af_level", 0, {}, {8});
  fake::poke("trpg.tod_int_mask", 0, {}, {2});
  ASSERT_EQ(diag_dpp_trpg_tx_etm_port_ram_almost_full_level_prt(0), 0u);
  ASSERT_EQ(diag_dpp_trpg_tx_glb_tod_update_interrupt_mask_prt(0), 0u);
  // A level of 8 is reported as overflow, and a mask value of 2 prints as disabled.
  EXPECT_EQ(prints(), "ALMOST FULL WATER LEVEL OVERFLOW: 8\nINTERRUPT MASK DISENABLED\n");
}

TEST_F(TrpgDiagTest, PortChecksOfTheInternalAndExternalPrints) {
  // Port 9 is valid for the main commands but refused as an internal port. Port 10 is refused as
  // an external port. Neither reaches the driver.
  EXPECT_EQ(diag_dpp_trpg_rx_intlport_pfc_en_prt(0, 9), 0x1205u);
  EXPECT_EQ(diag_dpp_trpg_extlport_ms_en_prt(0, 10), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());
  // Port 20 is outside `kValid` but accepted as an internal port, with exactly one driver read.
  ASSERT_EQ(diag_dpp_trpg_rx_intlport_pfc_en_prt(0, 20), 0u);
  EXPECT_EQ(fake::call_lines(), std::vector<std::string>{"dpp_trpg_rx_intlport_pfc_en_get(0,20)"});
  EXPECT_EQ(prints(), "INTERNAL PORT_NO: 20, PFC DISENABLED\n");
}

TEST_F(TrpgDiagTest, MasterSlaveAndPauseThresholdChecks) {
  // Registers 4239 and 4244 are set for port 2, and 4238 and 4243 both to 1. With these, the first
  // print gives the partner and the indicator.
  poke(4239, 2, 0, {3});
  poke(4244, 2, 0, {3});
  poke(4238, 2, 0, {1});
  poke(4243, 2, 0, {1});
  ASSERT_EQ(diag_dpp_trpg_extlport_ms_config_prt(0, 2), 0u);
  // Clearing 4243 alone makes the second print report that the RX and TX indicators differ.
  poke(4243, 2, 0, {0});
  ASSERT_EQ(diag_dpp_trpg_extlport_ms_config_prt(0, 2), 0u);
  EXPECT_EQ(prints(),
            "EXTERNAL PORT_NO: 2, PARTNER PORT: 3, MS INDICATOR: 1\n"
            "EXTERNAL PORT_NO: 2, The ms indicator of the Rx port is different from that of the Tx port.\n");
  // Registers 4240 and 825 both hold 50 for port 1. Equal levels trigger the warning line before
  // the values are printed.
  poke(4240, 1, 0, {50});
  poke(4241, 1, 0, {20});
  poke(825, 1, 0, {50});
  ASSERT_EQ(diag_dpp_trpg_rx_extlport_pause_threshold_prt(0, 1), 0u);
  EXPECT_EQ(prints(),
            "EXTERNAL PORT_NO: 1, UP WATER LEVEL IS NOT LITTER THAN ALMOST FULL WATER LEVEL\n"
            "EXTERNAL PORT_NO: 1, UP WATER LEVEL: 50, ALMOST FULL WATER LEVEL: 50\n");
}

TEST_F(TrpgDiagTest, PacketTotalsOverTheValidPorts) {
  // 0xFFFFFFFF plus 1 on port 26 totals 4294967296, which shows the RX sum does not wrap at 32
  // bits.
  fake::poke64("trpg.rx_pkt_num", 0, {9}, 0xFFFFFFFF);
  fake::poke64("trpg.rx_pkt_num", 0, {26}, 1);
  fake::poke64("trpg.tx_pkt_num", 0, {16}, 4);
  ASSERT_EQ(diag_dpp_trpg_port_pkt_total_cnt_prt(0), 0u);
  const std::string out = prints();
  const std::string total = "Total rx pkt num: 4294967296, Total Tx pkt num: 4\n";
  EXPECT_EQ(out.substr(out.size() - total.size()), total);
  // One per-port line for each of the 14 valid ports.
  EXPECT_EQ(count(out, ", Rx pkt num: "), 14u);
}

TEST_F(TrpgDiagTest, TodTableReadsUnderTestMode) {
  // The 64-bit value prints in lowercase hex with all 16 digits.
  fake::poke64("trpg.tod", 0, {7}, 0x0123456789ABCDEFull);
  ASSERT_EQ(diag_dpp_trpg_tx_glb_tod_prt(0, 7), 0u);
  EXPECT_EQ(prints(), "FLOWID: 7, TODTIME: 0x0123456789abcdef\n");
  // The read is wrapped in switching the TOD RAM test mode on and then off.
  EXPECT_EQ(fake::call_lines(), (std::vector<std::string>{"dpp_trpg_tx_glb_tod_ram_test_en_set(0,1)",
                                                          "dpp_trpg_tx_glb_tod_get(0,7)",
                                                          "dpp_trpg_tx_glb_tod_ram_test_en_set(0,0)"}));
  fake::calls_clear();
  // Flow id 2048 is refused before test mode is switched on; valid flows are 0 to 2047.
  EXPECT_EQ(diag_dpp_trpg_tx_glb_tod_prt(0, 2048), 0x1206u);
  EXPECT_TRUE(fake::calls().empty());

  ASSERT_EQ(diag_dpp_trpg_tx_glb_tod_all_prt(0), 0u);
  const std::string all = prints();
  // The full dump prints every flow from 0 to 2047.
  EXPECT_EQ(count(all, "flow_id_"), 2048u);
  EXPECT_NE(all.find("flow_id_7: 0123456789abcdef\n"), std::string::npos);
}

// A failed read still gives the RAM back to the logic; the read's code wins.
TEST_F(TrpgDiagTest, FailedReadsSwitchTestModeOff) {
  // The third TOD read fails with 0x99, so two flows are printed before the dump returns that
  // code.
  fake::fail("dpp_trpg_tx_glb_tod_get", 3, 0x99);
  EXPECT_EQ(diag_dpp_trpg_tx_glb_tod_all_prt(0), 0x99u);
  EXPECT_EQ(count(prints(), "flow_id_"), 2u);
  // Test mode is back at 0 even though the read failed.
  EXPECT_EQ(fake::peek("trpg.tod_ram_test_en", 0, {}), std::vector<u32>{0});

  // The armed failure on the RX data register lets the row dump fail midway; the per-port test
  // mode must still end at 0.
  npsdk::fail_access(10, 0x98, kRxData);
  EXPECT_EQ(diag_dpp_trpg_rx_port_data_ram_row_prt(0, 16, 1), 0x98u);
  EXPECT_EQ(fake::peek("trpg.rx_ram_test_en", 0, {16}), std::vector<u32>{0});
  EXPECT_NE(traces().find("Call dpp_reg_read Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- RAM dumps

TEST_F(TrpgDiagTest, DataRowPrintsHighestWordFirst) {
  for (u32 w = 0; w < 64; ++w) poke(kRxData, 10, 64 + w, {0x100 + w});  // port 16 is RAM 10
  ASSERT_EQ(diag_dpp_trpg_rx_port_data_ram_row_prt(0, 16, 1), 0u);
  std::string expect = "======== PORT_NO : 16 RX DATA_RAM ========\nrownum 1:\n\t";
  for (int w = 63; w >= 0; --w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x  ", 0x100 + w);
    expect += buf;
    // Words run from 63 down to 0, eight to a line. After word 56, 48 and so on a new indented
    // line starts, and word 0 ends the dump with a newline only.
    expect += w == 0 ? "\n" : (w % 8 == 0 ? "\n\t" : "");
  }
  EXPECT_EQ(prints(), expect);
  EXPECT_EQ(fake::peek("trpg.rx_ram_test_en", 0, {16}), std::vector<u32>{0});
  // Row 32 is refused. TX port 10 fails earlier, when the port is mapped to its RAM, and that
  // error code passes straight through.
  EXPECT_EQ(diag_dpp_trpg_rx_port_data_ram_row_prt(0, 16, 32), 0x1206u);
  EXPECT_EQ(diag_dpp_trpg_tx_port_data_ram_row_prt(0, 10, 0), PLIX_ERR_ABOVE_MAX);
  EXPECT_NE(traces().find("Call dpp_trpg_port_num2ram_num Fail!"), std::string::npos);
}

TEST_F(TrpgDiagTest, InfoRowsDecodeTheirFields) {
  // Row 5 of this register starts at index 5*4, so words 1 and 2 of the row are at indices 21 and
  // 22.
  poke(kTxInfo, 2, 5 * 4 + 1, {0xAB000000});  // port 2 is RAM 2
  poke(kTxInfo, 2, 5 * 4 + 2, {0xC});
  ASSERT_EQ(diag_dpp_trpg_tx_port_info_ram_row_prt(0, 2, 5), 0u);
  // `flow_id` spans a word boundary: 0xC from word 2 above 0xAB from the top byte of word 1 gives
  // 0xCAB = 3243.
  EXPECT_EQ(prints(),
            "======== PORT_NO : 2 TX INFO_RAM ========\nrownum 5:\n\t"
            "evid      :    0x0000\n\tepid      :    0x00\n\tvfid      :    0x000\n\tqid       :    0\n\t"
            "pd_len    :    0\n\tmty       :    0\n\tlast      :    0\n\tctrl_vld  :    0\n\tport      :    0\n\t"
            "err       :    0\n\tflow_id   :    3243\n");

  // Setting the top nine bits of word 0 and the low seven of word 1 fills `evid`, `epid` and
  // `vfid` with all ones.
  poke(kRxInfo, 11, 0, {0xFF800000});  // port 24 is RAM 11
  poke(kRxInfo, 11, 1, {0x7F});
  ASSERT_EQ(diag_dpp_trpg_rx_port_info_ram_row_prt(0, 24, 0), 0u);
  const std::string hi = prints();
  EXPECT_NE(hi.find("qid       :    0\n\tevid      :    0xffff\n\tepid      :    0x1f\n\tvfid      :    0x7ff\n\t"),
            std::string::npos);
  EXPECT_NE(hi.find("tod_time  :    0x0000000000000000\n\tport_id    :    0\n"), std::string::npos);

  // Port 3 uses a different RX info layout, with a timestamp and no qid or port_id fields.
  ASSERT_EQ(diag_dpp_trpg_rx_port_info_ram_row_prt(0, 3, 0), 0u);
  const std::string lo = prints();
  EXPECT_NE(lo.find("timestamp :    0x"), std::string::npos);
  EXPECT_EQ(lo.find("qid"), std::string::npos);
  EXPECT_EQ(lo.find("port_id"), std::string::npos);
}

TEST_F(TrpgDiagTest, WordCommands) {
  // The data RAM store is keyed by port and word; word 2047 is accepted.
  fake::poke("trpg.rx_data_ram", 0, {0, 2047}, {0xDEADBEEF});
  ASSERT_EQ(diag_dpp_trpg_rx_port_data_ram_word_prt(0, 0, 2047), 0u);
  // Info RAM word 256 is refused.
  EXPECT_EQ(diag_dpp_trpg_rx_port_info_ram_word_prt(0, 0, 256), 0x1206u);
  fake::poke("trpg.etm_data_ram", 0, {9}, {0x5});
  ASSERT_EQ(diag_dpp_trpg_tx_etm_port_data_ram_word_prt(0, 9), 0u);
  EXPECT_EQ(prints(),
            "PORT_NO: 0, RX_DATA_RAM WORD NUM: 2047, DATA: deadbeef\n"
            "PORT_NO : ETM, DATA_RAM WORD NUM: 9, DATA: 00000005\n");
  EXPECT_EQ(fake::count("dpp_trpg_tx_etm_port_ram_test_en_set"), 0u);  // the ETM word needs no test mode
}

TEST_F(TrpgDiagTest, EtmInfoDumpEndsWithABlankLine) {
  // ETM row 1 starts at index 4. From bit 22, bits 7 up and the low bits, the dump decodes sop 1,
  // port 3 and pd_len 9.
  poke(875, 0, 4, {1u << 22 | 3u << 7 | 9});
  ASSERT_EQ(diag_dpp_trpg_tx_etm_port_info_ram_row_prt(0, 1), 0u);
  EXPECT_EQ(prints(),
            "======== PORT_NO : ETM TX INFO_RAM ========\nrownum 1:\n\tpd_len    :    9\n\tport      :    3\n\t"
            "mty       :    0\n\teop       :    0\n\tsop       :    1\n\terr       :    0\n\t");
  ASSERT_EQ(diag_dpp_trpg_tx_etm_port_info_ram_prt(0), 0u);
  const std::string all = prints();
  // The full ETM dump prints 8 rows and ends with an indented blank line.
  EXPECT_EQ(count(all, "rownum "), 8u);
  EXPECT_EQ(all.substr(all.size() - 3), "\n\t\n");
}

// ---------------------------------------------------------------- reports and help

TEST_F(TrpgDiagTest, GroupReports) {
  ASSERT_EQ(diag_dpp_trpg_rx_tx_port(0), 0u);
  const std::string out = prints();
  // The report opens with its heading and port 0's two lines; each port block ends with an empty
  // line.
  EXPECT_EQ(out.rfind("TRPG Rx&Tx PORT:\n\tPORT_NO: 0, PORT DISENABLED\n\tPORT_NO: 0, PORT LOOK DISENABLED\n\n", 0), 0u);
  EXPECT_EQ(count(out, "PORT LOOK DISENABLED\n\n"), 14u);
  ASSERT_EQ(diag_dpp_trpg_rx_intlport(0), 0u);
  // The internal-port report covers exactly ports 16, 24, 25 and 26.
  EXPECT_EQ(prints(),
            "TRPG RX INTLPORT:\n\tINTERNAL PORT_NO: 16, PFC DISENABLED\n\n\tINTERNAL PORT_NO: 24, PFC DISENABLED\n\n"
            "\tINTERNAL PORT_NO: 25, PFC DISENABLED\n\n\tINTERNAL PORT_NO: 26, PFC DISENABLED\n\n");
}

TEST_F(TrpgDiagTest, ReportStopsAtTheFailingItem) {
  // A failing packet enable read with 0x31: three port blocks complete, and the fourth stops after
  // its leading tab.
  fake::fail("dpp_trpg_port_packet_en_get", 4, 0x31);
  EXPECT_EQ(diag_dpp_trpg_rx_tx_port(0), 0x31u);
  const std::string trace = traces();
  const std::string out = prints();
  EXPECT_EQ(count(out, "PORT LOOK DISENABLED\n\n"), 3u);
  EXPECT_EQ(out.substr(out.size() - 3), "\n\n\t");
  EXPECT_NE(trace.find("!-- diag_dpp_trpg_rx_tx_port Call diag_dpp_trpg_port_packet_en_prt Fail!"),
            std::string::npos);
}

TEST_F(TrpgDiagTest, FullReportAndHelp) {
  ASSERT_EQ(diag_dpp_trpg(0), 0u);
  const std::string out = prints();
  // The full report opens with its banner, then the RX and TX port group.
  EXPECT_EQ(out.rfind("-------------------------------------------------\n\t\tDiag dpp trpg\n"
                      "-------------------------------------------------\n\nTRPG Rx&Tx PORT:\n",
                      0),
            0u);
  // No external-port RX section appears in the full report.
  EXPECT_EQ(out.find("TRPG RX EXTLPORT:\n"), std::string::npos);
  EXPECT_NE(out.find("\tLOGIC READ AND WRITE RAM\n\nTRPG TX TOD_TIME:\n\tINTERRUPT MASK ENABLED\n"
                     "\tLOGIC READ AND WRITE RAM\n"),
            std::string::npos);
  ASSERT_EQ(dpp_trpg_help(0), 0u);
  // Help lists nine entry points, one per line, each indented by a tab.
  EXPECT_EQ(prints(),
            "-------------------------------------------------\n\t\tdpp trpg help\n"
            "-------------------------------------------------\n\n\tdiag_dpp_trpg(dev_id)\n"
            "\tdiag_dpp_trpg_rx_tx_port(dev_id)\n\tdiag_dpp_trpg_rx_tx_extlport(dev_id)\n"
            "\tdiag_dpp_trpg_rx_port(dev_id)\n\tdiag_dpp_trpg_rx_extlport(dev_id)\n"
            "\tdiag_dpp_trpg_rx_intlport(dev_id)\n\tdiag_dpp_trpg_tx_port(dev_id)\n"
            "\tdiag_dpp_trpg_tx_etm_port(dev_id)\n\tdiag_dpp_trpg_tx_tod(dev_id)\n");
}

TEST_F(TrpgDiagTest, CommandsRunFromTheShell) {
  // Registers the diag commands with the shell so they can be called by name.
  ASSERT_EQ(dpp_trpg_diag_shell_init(), 0u);
  u32 result = 0;
  // The shell takes hex arguments: 0x1f covers ports 0 to 31, and this range is accepted.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_trpg_all_port_packet_en_set 0 0 0x1f 1", &result), 0u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(npsdk::shell_run("diag_dpp_trpg_port_packet_en_prt 0 16", &result), 0u);
  EXPECT_EQ(prints(), "PORT_NO: 16, PORT ENABLED\n");
  // `shell_run` returns 0 because the command ran; the command's own refusal of port 17 arrives in
  // `result` as 1.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_trpg_port_packet_en_prt 0 17", &result), 0u);
  EXPECT_EQ(result, 1u);
}

}  // namespace
