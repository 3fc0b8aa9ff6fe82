// PPU diagnostics run through the debugger and the PPU model: breakpoints, the
// software debugger, dumps, the message frame, settings, tables and counters.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dbg_test_util.h"
#include "dpp_diag_shell.h"
#include "dpp_ppu_diag.h"

namespace {

using npsdk::ppu_instr;
using I = std::pair<u32, u32>;
// The pair of words a breakpoint puts in place of an instruction. Tests compare a PC's contents
// with this pair to tell an armed PC from one holding its real instruction.
const I kTrap{DPP_DBG_TRAP_LOW, DPP_DBG_TRAP_HIGH};

// Each test starts with the debugger initialised and a restarted output capture. Teardown removes
// any software breakpoints the test left in the tree, so later tests begin with an empty tree.
class PpuDiagTest : public McodeTest {
 protected:
  // The capture is restarted only after dpp_dbg_init succeeds, so what a test reads through
  // prints() and traces() comes from its own calls.
  void SetUp() override {
    McodeTest::SetUp();
    ASSERT_EQ(dpp_dbg_init(), 0u);
    npsdk::capture_end();
    npsdk::capture_begin();
  }
  // The tree's nodes are this module's: clear what a test left behind.
  void TearDown() override {
    // The PCs are gathered first and cleared afterwards. Clearing removes nodes from the tree's
    // list, which would change the list while it was being walked.
    std::vector<u32> pcs;
    // Each node's key is its PC, held as a u32. A null tree means there is nothing to clear.
    if (PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(0))
      for (const PLIX_COMM_DLINK_NODE *n = tree->list.first; n != nullptr; n = n->next)
        pcs.push_back(*static_cast<const u32 *>(static_cast<const PLIX_COMM_RB_NODE *>(n->data)->p_key));
    // Marks the software debugger stopped before the clears, so a test that ended mid-run is
    // cleaned up in the same state as one that never started.
    dpp_dbg_dbg_mgr_start_set(0);
    // Every leftover node must clear with code 0. Otherwise the failure is reported against the
    // test that left it behind.
    for (u32 pc : pcs) EXPECT_EQ(dpp_softdbg_bp_clr(0, pc), 0u);
    McodeTest::TearDown();
  }
  // A loaded image whose loader copy and memories agree at these PCs.
  static void load(u32 first_pc, u32 count) {
    // Without is_loaded set, dpp_softdbg_start refuses with "download mcode first", as
    // StartRefusesWithoutMicrocodeOrValidBit shows.
    load_image_pcs(first_pc, count);
    dpp_download_get_info(0)->is_loaded = 1;
  }
  // The pair of words the loaded image holds at pc. Tests use it to show that a PC is back to its
  // real instruction, or that its instruction was handed on when a stopped ME was released.
  static I loaded(u32 pc) { return {test_low(pc), test_high(pc)}; }
  // Taking the prints also empties them. Tests call prints() with no comparison to discard output
  // they do not check.
  static std::string prints() { return take_prints(); }
};

// The rule and header framing both the software and the dynamic breakpoint lists. Rows sit between
// a second rule and a closing one.
const char *const kListRule = "--------------------------------------------------------\n";
const char *const kListHead = "|   no.  |     pc_addr    |           instruction      |\n";

// ---------------------------------------------------------------- software debugger

TEST_F(PpuDiagTest, StopScenarioPrintsEachStep) {
  // PCs 0..63 are loaded. The PPU reports not empty, which is the state the packet and step calls
  // below run in.
  load(0, 64);
  npsdk::ppu_set_empty(0, 0);
  // Set while the debugger is stopped, the breakpoint is only recorded. Memory 0 still holds the
  // loaded instruction until start arms it.
  ASSERT_EQ(dpp_softdbg_bp_set(0, 8), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 8), loaded(8));  // not armed before the run
  ASSERT_EQ(dpp_softdbg_start(0), 0u);
  // Start arms the recorded breakpoint in every instruction memory; memory 1 is sampled here.
  EXPECT_EQ(ppu_instr(0, 1, 8), kTrap);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 1u);
  // The arguments are device, packet count, cluster, ME and PC. The first packet sent stops
  // cluster 2 ME 5 at PC 8. PacketLoopHitsOnTheLastPassOrGivesUp uses a count of 256.
  npsdk::ppu_stop_on_packet(0, 1, 2, 5, 8);
  ASSERT_EQ(dpp_softdbg_pkt_send(0), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 1u);
  // The send records where the break happened. The cluster and ME read here are what the dump
  // commands use as "current".
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 2u);
  EXPECT_EQ(dpp_dbg_mgr_cur_meid_get(), 5u);
  ASSERT_EQ(dpp_softdbg_sts(0), 0u);
  // After the step, no new break is found, which is why the expected output includes the interrupt
  // failure line. Cluster 2's stop bits read 0 on the next line.
  ASSERT_EQ(dpp_softdbg_step_over(0), 0u);
  EXPECT_EQ(npsdk::ppu_me_bits(0, 2), 0u);
  ASSERT_EQ(dpp_softdbg_stop(0), 0u);
  // Stop restores the real instruction in every memory; memory 2 is sampled. It also clears the
  // start flag.
  EXPECT_EQ(ppu_instr(0, 2, 8), loaded(8));
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 0u);
  ASSERT_EQ(dpp_softdbg_sts(0), 0u);
  // The second status call prints "closed" rather than "runing". The breakpoint line appears
  // twice: once from the packet send and once from the step.
  EXPECT_EQ(prints(),
            "set a break point at [0x8]: 00001008 a0000008. \n"
            "soft debug is start, please wait a moment...\n"
            "soft debug start is OK, please send a packet into PPU.\n"
            "breakpoint in cluster(2) me(5) at 0x00000008: 00001008 a0000008. \n"
            "dpp soft debug is runing.\n"
            "breakpoint in cluster(2) me(5) at 0x00000008: 00001008 a0000008. \n"
            "get PPU interrupt fail, please check the problem!\n"
            "soft debug stop is OK.\n"
            "dpp soft debug is closed.\n");
}

TEST_F(PpuDiagTest, BreakpointsWhileRunningAreArmedAndDisarmedAtOnce) {
  load(0, 64);
  ASSERT_EQ(dpp_softdbg_start(0), 0u);
  // While running, a set writes the trap at once and a clear restores the loaded words. PC 20 is
  // printed as 0x14.
  ASSERT_EQ(dpp_softdbg_bp_set(0, 20), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 20), kTrap);
  ASSERT_EQ(dpp_softdbg_bp_clr(0, 20), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 20), loaded(20));
  EXPECT_NE(prints().find("clear a break point at [0x14]: 00001014 a0000014.\n"), std::string::npos);
}

// Software breakpoints take PCs 0..32703 (0x7fbf). PC 32704 is refused with a message, but the
// return code is still 0.
TEST_F(PpuDiagTest, PcRangeEndsAt32703) {
  load(32700, 4);
  struct Case {
    u32 (*fn)(u32, u32);
    u32 pc;
    const char *out;
  } cases[] = {
      {dpp_softdbg_bp_set, 32703, "set a break point at [0x7fbf]: 00001fbf a0007fbf. \n"},
      {dpp_softdbg_bp_set, 32704, "pc_addr is out of range, must be in [0,32703].\n"},
      {dpp_softdbg_bp_clr, 32704, "pc_addr is out of range, must be in [0,32703].\n"},
      {dpp_softdbg_bp_clr, 32703, "clear a break point at [0x7fbf]: 00001fbf a0007fbf.\n"},
      {dpp_softdbg_bp_clr, 32703, " the break point is not exist at [0x7fbf].\n"},
  };
  // The five cases share one breakpoint and run in order. The second clear at 32703 finds nothing
  // left and prints the "not exist" line.
  for (const auto &c : cases) {
    // Each refusal here returns 0, so only the printed text separates success from refusal.
    EXPECT_EQ(c.fn(0, c.pc), 0u) << c.out;
    EXPECT_EQ(prints(), c.out);
  }
}

TEST_F(PpuDiagTest, DoubleSetKeepsOneNodeAndListsInOrder) {
  load(0, 64);
  ASSERT_EQ(dpp_softdbg_bp_set(0, 9), 0u);
  ASSERT_EQ(dpp_softdbg_bp_set(0, 3), 0u);
  // The repeated set keeps the node count at 2. Its message goes to the traces, not to the prints.
  ASSERT_EQ(dpp_softdbg_bp_set(0, 9), 0u);
  // The rows follow PC order, not the order of the sets: PC 3 is listed before PC 9 although PC 9
  // was set first.
  EXPECT_EQ(dpp_dbg_mgr_dev_softbp_rb_get(0)->list.count, 2u);
  EXPECT_NE(traces().find("a break point is already exist at [0x9].\n"), std::string::npos);
  // Discards the set messages so the comparison below covers only the list.
  prints();
  ASSERT_EQ(dpp_softdbg_bp_prt(0), 0u);
  EXPECT_EQ(prints(), std::string(kListRule) + kListHead + kListRule +
                          "    0           0x00000003             00001003 a0000003\n"
                          "    1           0x00000009             00001009 a0000009\n" +
                          kListRule);
  ASSERT_EQ(dpp_softdbg_bp_clr(0, 3), 0u);
  ASSERT_EQ(dpp_softdbg_bp_clr(0, 9), 0u);
  // The output of this call is thrown away by the next prints(). The second call is the one
  // compared, showing that a repeat prints the same empty frame: rule, header, rule, closing rule.
  ASSERT_EQ(dpp_softdbg_bp_prt(0), 0u);  // an empty tree still prints the frame
  prints();
  ASSERT_EQ(dpp_softdbg_bp_prt(0), 0u);
  EXPECT_EQ(prints(), std::string(kListRule) + kListHead + kListRule + kListRule);
}

TEST_F(PpuDiagTest, PacketLoopHitsOnTheLastPassOrGivesUp) {
  load(0, 64);
  npsdk::ppu_set_empty(0, 0);
  ASSERT_EQ(dpp_softdbg_start(0), 0u);
  // Stops on the 256th packet, at cluster 0 ME 1 PC 40 (0x28). The loop therefore hits on its last
  // pass, returns 0, and 256 packets have been sent.
  npsdk::ppu_stop_on_packet(0, 256, 0, 1, 40);
  EXPECT_EQ(dpp_softdbg_pkt_send_loop(0), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 256u);
  EXPECT_NE(prints().find("breakpoint in cluster(0) me(1) at 0x00000028"), std::string::npos);
  // Releases the stopped ME. Otherwise the second loop would find the earlier break.
  ASSERT_EQ(dpp_dbg_continue_execute(0, 0, 1), 0u);
  // With no further stop configured, the second loop sends another 256 packets (512 in all) and
  // returns 1.
  EXPECT_EQ(dpp_softdbg_pkt_send_loop(0), 1u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 512u);
  const std::string out = prints();
  // The final message is 37 characters including its newline, so the last 37 characters of the
  // output must be exactly that line.
  EXPECT_EQ(out.substr(out.size() - 37), "256 times over, can`t get interrupt!\n");
}

TEST_F(PpuDiagTest, StartRefusesWithoutMicrocodeOrValidBit) {
  // Nothing is loaded yet, so start refuses with code 0 and never enables debugging. ppu_debug_en
  // stays 0.
  EXPECT_EQ(dpp_softdbg_start(0), 0u);
  EXPECT_EQ(prints(), "soft debug start is fail, please download mcode first!!!\n");
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  load(0, 4);
  // The valid bit is scripted to read 0, so start keeps polling until it gives up.
  npsdk::ppu_debug_valid_script(0, {0});
  const double t0 = plix_comm_get_ticks_ms();
  EXPECT_EQ(dpp_softdbg_start(0), 0u);
  // The test expects at least 5050 ms to pass (101 waits of 50 ms) before start gives up. The
  // start flag is left at 0 afterwards.
  EXPECT_GE(plix_comm_get_ticks_ms() - t0, 101 * 50.0);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 0u);
  const std::string out = prints();
  // "soft debug start is fail!!!\n" is 28 characters, so it must be the last line printed.
  EXPECT_EQ(out.substr(out.size() - 28), "soft debug start is fail!!!\n");
}

TEST_F(PpuDiagTest, DeviceOutOfRangeDoesNothing) {
  // With one device, only dev_id 0 is accepted. Both calls print the range message and return 0,
  // and no packet reaches device 1.
  npsdk::set_dev_number(1);
  EXPECT_EQ(dpp_softdbg_bp_set(1, 5), 0u);
  EXPECT_EQ(dpp_softdbg_pkt_send(1), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(1), 0u);
  EXPECT_EQ(prints(), "dev_id is out of range, must be in [0,0].\n"
                      "dev_id is out of range, must be in [0,0].\n");
}

TEST_F(PpuDiagTest, FailingCalleeGivesBannerAndItsCode) {
  load(0, 8);
  npsdk::ppu_set_empty(0, 0);
  // From here the named callee returns 0x77. The command passes that code back unchanged and
  // traces a banner naming both the command and the callee.
  npsdk::ppu_fail("dpp_ppu_debug_send_pkt_set", 0x77);
  EXPECT_EQ(dpp_softdbg_pkt_send(0), 0x77u);
  EXPECT_NE(traces().find("dpp/source/diag/dpp_ppu_diag:L [ErrorCode:0x77] !-- dpp_softdbg_pkt_send Call "
                          "dpp_ppu_debug_send_pkt_set Fail!"),
            std::string::npos);
}

// ---------------------------------------------------------------- dynamic breakpoints

TEST_F(PpuDiagTest, DynamicSetTwiceLeavesOneNodeAndOneTrap) {
  load(0, 64);
  ASSERT_EQ(dpp_dbg_dyna_bp_prt_all(0), 0u);
  // Unlike the software list, an empty dynamic list prints nothing at all.
  EXPECT_EQ(prints(), "");  // empty list: not even the header
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 12), 0u);
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 4), 0u);
  // Resets the call counts, so the next line shows that a repeat set of PC 12 writes no
  // instruction memory.
  npsdk::ppu_calls_clear();
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 12), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 2u);
  EXPECT_EQ(ppu_instr(0, 0, 12), kTrap);
  ASSERT_EQ(dpp_dbg_dyna_bp_prt_all(0), 0u);
  // The dynamic list uses the same frame as the software list, and also sorts by PC: 4 before 12.
  EXPECT_EQ(prints(), std::string(kListRule) + kListHead + kListRule +
                          "    0           0x00000004             00001004 a0000004\n"
                          "    1           0x0000000c             0000100c a000000c\n" +
                          kListRule);
}

TEST_F(PpuDiagTest, DynamicStopTableSkipsUnusedClustersAndExecutesMatchingMes) {
  load(0, 64);
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 12), 0u);
  // The arguments are device, cluster, ME and PC. Four MEs are stopped, two of them away from the
  // breakpoint at 12.
  npsdk::ppu_stop_me(0, 0, 3, 12);
  npsdk::ppu_stop_me(0, 1, 0, 16);
  npsdk::ppu_stop_me(0, 4, 7, 12);
  npsdk::ppu_stop_me(0, 5, 2, 12);
  // Mask 0x1F covers clusters 0 to 4. Cluster 5 is therefore missing from the table below although
  // its ME is stopped.
  npsdk::ppu_set_clusters_in_use(0, 0x1F);  // cluster 5 idle
  ASSERT_EQ(dpp_dbg_dyna_bp_prt(0), 0u);
  const char *rule = " ---------------------------------------------------------------------------\n";
  // Table rows are numbered from 1, one per stopped ME in a cluster in use, and each shows that
  // ME's PC and instruction whatever the breakpoint. Cluster 5 ME 2 is absent.
  EXPECT_EQ(prints(), std::string(rule) +
                          "|  no.  | cluster_id |  me_id  |     pc_addr    |        instruction        |\n" + rule +
                          "|  1    |     0      |   3     |   0x0000000c   |   0x0000100c 0xa000000c   |\n" + rule +
                          "|  2    |     1      |   0     |   0x00000010   |   0x00001010 0xa0000010   |\n" + rule +
                          "|  3    |     4      |   7     |   0x0000000c   |   0x0000100c 0xa000000c   |\n" + rule);
  // Releases only the MEs stopped at PC 12 in clusters in use. Cluster 1 ME 0 (stopped at 16)
  // keeps bit value 1, and cluster 5 ME 2 keeps 4, which is 1 << 2.
  ASSERT_EQ(dpp_dbg_dyna_bp_exc_all(0, 12), 0u);
  EXPECT_EQ(npsdk::ppu_me_bits(0, 0), 0u);
  EXPECT_EQ(npsdk::ppu_me_bits(0, 1), 1u);  // stopped elsewhere: left alone
  EXPECT_EQ(npsdk::ppu_me_bits(0, 4), 0u);
  EXPECT_EQ(npsdk::ppu_me_bits(0, 5), 4u);  // idle cluster skipped
  // Cluster 4's ME was released with the loaded instruction at 12 supplied as its real
  // instruction.
  EXPECT_EQ(npsdk::ppu_real_instr(0, 4), std::optional<I>(loaded(12)));
  EXPECT_EQ(ppu_instr(0, 0, 12), kTrap);  // the trap stays
  EXPECT_EQ(prints(), "");
  npsdk::ppu_fail("dpp_ppu_me_continue_set", 0x55);
  // The failing continue comes back as 0x55 from exc_all. The trace names the per-ME call it made.
  EXPECT_EQ(dpp_dbg_dyna_bp_exc_all(0, 16), 0x55u);
  EXPECT_NE(traces().find("!-- dpp_dbg_dyna_bp_exc_all Call dpp_dbg_dyna_bp_exc Fail!"), std::string::npos);
}

TEST_F(PpuDiagTest, DynamicClearReleasesEveryStoppedMeAndDropsTheEntry) {
  load(0, 64);
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 12), 0u);
  npsdk::ppu_stop_me(0, 2, 1, 12);
  npsdk::ppu_stop_me(0, 2, 6, 30);
  // Only cluster 2 ME 1, the ME stopped at the breakpoint PC 12, is listed; ME 6 at PC 30 is not.
  // Both PC and instruction are printed.
  ASSERT_EQ(dpp_dbg_intr_prt(0), 0u);
  EXPECT_EQ(prints(), "cluster_id=2 me_id=1 pc_addr=12 instruction[H:0x0000100c L:0xa000000c]\n");
  // Clearing restores memory 0. Cluster 2's stop bits then read 0, and the breakpoint list is
  // empty.
  ASSERT_EQ(dpp_dbg_dyna_bp_clr(0, 12), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 12), loaded(12));
  EXPECT_EQ(npsdk::ppu_me_bits(0, 2), 0u);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 0u);
  // Nothing stopped: the trace, and the entry is still removed.
  ASSERT_EQ(dpp_dbg_dyna_bp_set(0, 20), 0u);
  ASSERT_EQ(dpp_dbg_dyna_bp_clr(0, 20), 0u);
  EXPECT_NE(traces().find("There is no interrupt in PPU!\n"), std::string::npos);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 0u);
}

TEST_F(PpuDiagTest, DynamicPollGivesUpAfterSixTries) {
  const double t0 = plix_comm_get_ticks_ms();
  // Nothing is stopped, so the print gives up with code 1. The test expects at least 60 ms before
  // the failure line.
  EXPECT_EQ(dpp_dbg_dyna_bp_prt(0), 1u);
  EXPECT_GE(plix_comm_get_ticks_ms() - t0, 60.0);
  EXPECT_EQ(prints(), "get PPU interrupt fail, please check the problem!\n");
}

TEST_F(PpuDiagTest, DynamicPcOutsideTheMemoriesNeverReachesTheLoader) {
  load(0, 64);
  npsdk::ppu_stop_me(0, 1, 2, 12);
  npsdk::ppu_calls_clear();
  // PC 40000 (0x9c40) is above the 0x7fff limit, so the set fails with 0x1206. The trace gives the
  // value and the range, and no node is added.
  EXPECT_EQ(dpp_dbg_dyna_bp_set(0, 40000), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x9c40] INVALID] [min=0x0,max=0x7fff] ! FUNCTION :dpp_dbg_dyna_bp_set !"),
            std::string::npos);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 0u);
  // An invalid PC fails before the loader is asked for an instruction. The error passes back
  // through dyna_bp_exc, and ME 2 of cluster 1 stays stopped (bit value 4).
  EXPECT_EQ(dpp_dbg_dyna_bp_exc(0, 1, 2, 0xFFFFFFFF), 0x1206u);
  EXPECT_NE(traces().find("!-- dpp_dbg_dyna_bp_exc Call dpp_dbg_bp_real_instr_set Fail!"), std::string::npos);
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_local_instr_get"), 0u);
  EXPECT_EQ(npsdk::ppu_me_bits(0, 1), 4u);  // the stopped ME stays stopped
  // Dynamic breakpoints accept PCs up to 32767, above the 32703 limit of software breakpoints.
  EXPECT_EQ(dpp_dbg_dyna_bp_set(0, 32767), 0u);
}

// ---------------------------------------------------------------- micro-engine dumps

class MeDumpTest : public PpuDiagTest {
 protected:
  // Registers 32 to 36 get words reg << 24 | i, so each dumped value shows its register in the top
  // byte and its index in the low bits. For example, word 5 of register 36 is 0x24000005.
  void SetUp() override {
    PpuDiagTest::SetUp();
    const std::pair<u32, u32> counts[] = {{32, 1}, {33, 32}, {34, 128}, {35, 32}, {36, 20}};
    for (auto [reg, n] : counts) {
      // The counts checked here must match what the dumps expect. Changing one with
      // regmap_set_count makes the dumps refuse, as CountMismatchOrBadTypePrintsNothing shows.
      ASSERT_EQ(npsdk::regmap_words(reg), n);  // the model's widths are the dumps' own
      std::vector<u32> w(n);
      for (u32 i = 0; i < n; ++i) w[i] = reg << 24 | i;
      npsdk::regmap_poke(0, 3, 4, reg, w);
    }
    // Register 32 holds one word. 0xABCD1234 lets the flags print show which half it takes.
    npsdk::regmap_poke(0, 3, 4, 32, {0xABCD1234});
  }
};

TEST_F(MeDumpTest, KeyMemoryOnly) {
  // Type 2 dumps register 36's 20 words as key memory, four per line. The offset rises by 0x10
  // each line, from 0x00 to 0x40.
  ASSERT_EQ(dpp_dbg_dyna_mem_prt(0, 3, 4, 2), 0u);
  EXPECT_EQ(prints(), std::string(kListRule) +
                          "key_mem 0x00: 24000000 24000001 24000002 24000003 \n"
                          "key_mem 0x10: 24000004 24000005 24000006 24000007 \n"
                          "key_mem 0x20: 24000008 24000009 2400000a 2400000b \n"
                          "key_mem 0x30: 2400000c 2400000d 2400000e 2400000f \n"
                          "key_mem 0x40: 24000010 24000011 24000012 24000013 \n" +
                          kListRule);
}

TEST_F(MeDumpTest, PacketMemoryOfTheCurrentMe) {
  // softdbg dumps act on the current cluster and ME, set here to cluster 3 ME 4.
  dbg_mgr_cur_info_set(0, 3, 4);
  // Type 1 dumps register 34's 128 words as packet memory. The last line holds words 124 to 127,
  // at offset 124 * 4 = 0x1f0.
  ASSERT_EQ(dpp_softdbg_mem_prt(0, 1), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.find(std::string(kListRule) + "pkt_mem 0x00: 22000000 22000001 22000002 22000003\n"), 0u);
  EXPECT_NE(out.find("pkt_mem 0x1f0: 2200007c 2200007d 2200007e 2200007f\n" + std::string(kListRule)),
            std::string::npos);
  EXPECT_EQ(out.find("key_mem"), std::string::npos);
}

TEST_F(MeDumpTest, CountMismatchOrBadTypePrintsNothing) {
  // Register 36 now reports 19 words against the 20 SetUp checked, so the type 1 dump returns 1.
  npsdk::regmap_set_count(0, 36, 19);
  EXPECT_EQ(dpp_dbg_dyna_mem_prt(0, 3, 4, 1), 1u);  // type 1 still reads the key memory
  EXPECT_NE(traces().find("pkt_mem reg read value number[19] is invalid.\n"), std::string::npos);
  npsdk::ppu_calls_clear();
  // Type 3 is refused with a trace and code 0, before any register is read.
  EXPECT_EQ(dpp_dbg_dyna_mem_prt(0, 3, 4, 3), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_dbg_regmap_reg_read"), 0u);
  EXPECT_NE(traces().find("type is invalid, it must be: 0-both, 1-pkt_mem, 2-key_mem, other-invalid.\n"),
            std::string::npos);
  // Register 35 normally reports 32 words, so a report of 256 is refused as well, and none of the
  // three calls prints anything.
  npsdk::regmap_set_count(0, 35, 256);  // a reader reporting its maximum
  EXPECT_EQ(dpp_dbg_dyna_reg_prt(0, 3, 4), 1u);
  EXPECT_NE(traces().find("RSP reg read value number[256] is invalid.\n"), std::string::npos);
  EXPECT_EQ(prints(), "");
}

TEST_F(MeDumpTest, RegistersWithTheUpperHalfOfFlags) {
  dbg_mgr_cur_info_set(0, 3, 4);
  // SPRs print in two columns, index i beside i + 16. FLAGS shows the upper half of 0xABCD1234 as
  // 0x0000abcd between the SPR and RSP blocks.
  ASSERT_EQ(dpp_softdbg_reg_prt(0), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.find(std::string(kListRule) + "SPR[ 0]: 0x21000000        SPR[16]: 0x21000010\n"), 0u);
  EXPECT_NE(out.find("SPR[15]: 0x2100000f        SPR[31]: 0x2100001f\n" + std::string(kListRule) +
                     "FLAGS: 0x0000abcd\n" + kListRule + "RSP[ 0]: 0x23000000        RSP[16]: 0x23000010\n"),
            std::string::npos);
  ASSERT_EQ(dpp_dbg_dyna_reg_prt(0, 3, 4), 0u);
  // The dynamic register print separates its columns with two tabs where the softdbg print uses
  // spaces.
  EXPECT_NE(prints().find("RSP[ 1]: 0x23000001\t\tRSP[17]: 0x23000011\n"), std::string::npos);
}

// ---------------------------------------------------------------- message frame

class MfTest : public MeDumpTest {
 protected:
  // The 128 words written to register 34, the packet memory the frame prints decode. Each test
  // fills the words it needs, then calls put().
  std::vector<u32> frame = std::vector<u32>(128);
  void put() { npsdk::regmap_poke(0, 3, 4, 34, frame); }
  // Builds an expected line: the name left-aligned to width, then ": 0x" and eight hex digits. A
  // few fields pad to 64, 66 or 67 instead of 68.
  static std::string line(const std::string &name, u32 v, int width = 68) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-*s: 0x%08x\n", width, name.c_str(), v);
    return buf;
  }
  // Counts printed fields by their ": 0x" separator, so whole groups that are present or absent
  // show up as differences in the count.
  static size_t fields(const std::string &out) {
    size_t n = 0;
    for (size_t at = 0; (at = out.find(": 0x", at)) != std::string::npos; ++at) ++n;
    return n;
  }
};

TEST_F(MfTest, KnownFrameDecodesFieldByField) {
  frame[16] = 0xFFFC0001;  // second pointer 0x3fff, discard flag 1
  // 0xABCD >> 1 gives 0x55e6, and bit 0 gives the flag.
  frame[17] = 0x0000ABCD;  // start PC 0x55e6, continue-end flag 1
  frame[24] = 0x0000000A;
  // Word 24's 0xA sits above the top half of word 25, giving 0xA1234, and word 25's low half,
  // 0xBEEF, is the next field.
  frame[25] = 0x1234BEEF;  // stat address 3 continues from word 24
  frame[34] = 0x000000C3;
  // Word 34's 0xC3 sits above the top three bytes of word 35, so the field reads 0xC3456789.
  frame[35] = 0x456789FF;
  // Word 51's halves print as two fields, 0x1111 and 0x2222, each padded to its own width.
  frame[51] = 0x11112222;
  frame[63] = 0xCAFEF00D;
  put();
  dbg_mgr_cur_info_set(0, 3, 4);
  ASSERT_EQ(dpp_softdbg_mf_prt(0), 0u);
  std::string out = prints();
  EXPECT_EQ(out.find(line("MF_BT_PKT_SECOND_PTR", 0x3FFF) + line("MF_BT_PKT_THIRD_PTR", 0) +
                     line("MF_BT_HWD_REG0_RSV", 0) + line("MF_BT_DUP_CAR_DISCARD_FLAG", 1)),
            0u);
  for (const std::string &l :
       {line("MF_BT_PKT_START_PC", 0x55E6), line("MF_BT_HALT_CONTINUE_END_FLAG", 1),
        line("MF_BT_STST_ADDR3", 0xA1234) + line("IMF_BY_RSV0", 0xBEEF), "\n" + line("MF_BT_PKT_COS", 0),
        line("MF_BY_PORT_BasMacL4", 0xC3456789) + "\n" + line("ING_MF_BT_PON_CPU_FLAG", 1),
        line("MF_USER_CFG_RSV_2", 0x1111, 67) + "\n" + line("MF_BY_IPID", 0x2222, 66),
        line("MF_RSV_0", 0xCAFEF00D, 67)})
    EXPECT_NE(out.find(l), std::string::npos) << l;
  // With no group flags set in word 30, 54 of the 327 fields are left out, giving 273.
  EXPECT_EQ(fields(out), 327u - 54u);
  // No word-30 flag: none of the optional groups.
  EXPECT_EQ(out.find("ING_MF_BT_TOS_VALUE"), std::string::npos);
  // These two fields print whether or not word 30 selects any group.
  EXPECT_NE(out.find(line("ING_MF_BT_PPPOX_IPV6", 0) + line("ING_MF_BT_SIP_NOT_UNI", 0)), std::string::npos);

  // The dynamic frame print splits fields into _H and _L halves, names word 25's low half RSVD,
  // and leaves out MF_RSV_0 and MF_HWD5_RSV. It prints 259 fields against the softdbg print's 273.
  ASSERT_EQ(dpp_dbg_dyna_mf_prt(0, 3, 4), 0u);
  out = prints();
  for (const std::string &l :
       {line("MF_BT_STST_ADDR3_H", 0xA) + line("MF_BT_STST_ADDR3_L", 0x1234) + line("RSVD", 0xBEEF),
        line("MF_BY_PORT_BasMacL4_H", 0xC3) + line("MF_BY_PORT_BasMacL4_L", 0x456789),
        line("MF_PORT_CFG_3", 0, 67) + "\n" + line("MF_BY_IPID", 0x1111, 64) + line("MF_ODD_EVEN_S_FLAG", 0, 67),
        line("MF_BT_TS_OPCODE     INVALID", 0)})
    EXPECT_NE(out.find(l), std::string::npos) << l;
  EXPECT_EQ(out.find("MF_RSV_0"), std::string::npos);
  EXPECT_EQ(out.find("MF_HWD5_RSV"), std::string::npos);
  EXPECT_EQ(fields(out), 313u - 54u);
}

TEST_F(MfTest, Word30FlagsSelectTheGroups) {
  // The top byte 0xA5 of word 29 is read both as the IPv4 TOS and as the IPv6 traffic class.
  frame[29] = 0xA5000000;
  frame[30] = (1u << 12) | (1u << 0);  // IPv4 and IPv6 (over PPPoE)
  frame[31] = 0x80010000;
  put();
  dbg_mgr_cur_info_set(0, 3, 4);
  ASSERT_EQ(dpp_softdbg_mf_prt(0), 0u);
  std::string out = prints();
  // Both fields come from word 29, so both read 0xA5 when the IPv4 and IPv6 groups are selected.
  EXPECT_NE(out.find(line("ING_MF_BT_TOS_VALUE", 0xA5) + line("ING_MF_BT_TRAFFIC_CLASS", 0xA5)), std::string::npos);
  EXPECT_EQ(out.find("ING_MF_BT_IPPEXP_VALUE"), std::string::npos);
  // The IPv4 group prints before the IPv6 group.
  EXPECT_LT(out.find("\n" + line("ING_MF_BT_IPV4_OPTION", 1)), out.find("\n" + line("ING_MF_BT_IPV6_DIP_MUL_DHCP_SERVER", 1)));
  // With IPv4 and IPv6 selected, only the 12 MPLS fields are left out. 54 - 12 leaves 42 for the
  // IPv4 and IPv6 groups, matching the 327 - 42 below.
  EXPECT_EQ(fields(out), 327u - 12u);  // all but the MPLS group
  frame[30] = 1u << 2;  // MPLS only
  put();
  ASSERT_EQ(dpp_softdbg_mf_prt(0), 0u);
  out = prints();
  // With MPLS selected, its group is printed and ends with its reserved field followed by a blank
  // line.
  EXPECT_NE(out.find(line("ING_MF_BT_IPPEXP_VALUE", 5)), std::string::npos);
  EXPECT_NE(out.find(line("ING_MF_BT_MPLSOPTION_RSV", 0) + "\n"), std::string::npos);
  EXPECT_EQ(fields(out), 327u - 42u);
}

// Bits run from 2047 at the top of word 0 down to 0 at the bottom of word 63. Word k covers bits
// 2047 - 32k down to 2016 - 32k, so bits 1535..1504 are word 16.
TEST_F(MfTest, ByBitReadsAndRefusals) {
  frame[16] = 0x12345678;
  frame[0] = 0x80000000;
  frame[62] = 0x0000000F;
  frame[63] = 0xF0000000;
  put();
  dbg_mgr_cur_info_set(0, 3, 4);
  struct Case {
    u32 high, low, rc;
    const char *out;
  } cases[] = {
      {1535, 1504, 0, "value: 0x12345678\n"},
      {1535, 1532, 0, "value: 0x1\n"},
      {2047, 2046, 0, "value: 0x2\n"},
      {35, 28, 0, "value: 0xff\n"},     // across words 62 and 63
      {100, 0, 0, "value: 0xf0000000\n"},  // wider than 32: the lowest 32
      {1504, 1504, 0x1205, ""},
      {2048, 0, 0x1205, ""},
      {5, 2048, 0x1205, ""},
      {3, 40, 0x1205, ""},
  };
  for (const auto &c : cases) {
    // Equal bounds, a bound above 2047, and a low bound above the high one are each refused with
    // 0x1205, and nothing is printed.
    EXPECT_EQ(dpp_dbg_dyna_mf_prt_by_bit(0, c.high, c.low), c.rc) << c.high << ".." << c.low;
    if (c.high == 1504) {
      EXPECT_NE(traces().find(":L[Error:VALUE[val0=0x5e0] INVALID] [val1=0x5e1] ! FUNCTION :dpp_dbg_dyna_mf_prt_by_bit"),
                std::string::npos) << traces();
    }
    EXPECT_EQ(prints(), c.out);
  }
  // A packet memory reporting 127 of its 128 words makes both frame commands return 1 with no
  // output.
  npsdk::regmap_set_count(0, 34, 127);
  EXPECT_EQ(dpp_softdbg_mf_prt(0), 1u);
  EXPECT_EQ(dpp_dbg_dyna_mf_prt_by_bit(0, 5, 1), 1u);
  EXPECT_EQ(prints(), "");
}

// ---------------------------------------------------------------- help and shell

TEST_F(PpuDiagTest, HelpTexts) {
  // Each family help prints its commands with padded argument lists, between a titled rule and a
  // closing rule followed by a blank line.
  ASSERT_EQ(dpp_dbg_dyna_help(), 0u);
  EXPECT_EQ(prints(),
            "======================show dynamic breakpoint cmd======================\n"
            "dpp_dbg_dyna_bp_set                  (dev_id, pc_addr) \n"
            "dpp_dbg_dyna_bp_clr                  (dev_id, pc_addr) \n"
            "dpp_dbg_dyna_bp_prt                  (dev_id) \n"
            "dpp_dbg_dyna_bp_prt_all              (dev_id) \n"
            "dpp_dbg_dyna_bp_exc                  (dev_id, cluster_id, me_id, pc_addr) \n"
            "dpp_dbg_dyna_bp_exc_all              (dev_id, pc_addr) \n"
            "dpp_dbg_dyna_mem_prt                 (dev_id, cluster_id, me_id, type) \n"
            "    type:0-both, 1-pkt_mem, 2-key_mem, other-invalid\n"
            "dpp_dbg_dyna_reg_prt                 (dev_id, cluster_id, me_id) \n"
            "dpp_dbg_intr_prt                     (dev_id) \n"
            "=======================================================================\n\n");
  ASSERT_EQ(dpp_softdbg_help(), 0u);
  EXPECT_EQ(prints(),
            "======================show softdbg breakpoint cmd======================\n"
            "dpp_softdbg_sts                      (dev_id) \n"
            "dpp_softdbg_bp_set                   (dev_id, pc_addr) \n"
            "dpp_softdbg_bp_clr                   (dev_id, pc_addr) \n"
            "dpp_softdbg_bp_prt                   (dev_id) \n"
            "dpp_softdbg_start                    (dev_id) \n"
            "dpp_softdbg_stop                     (dev_id) \n"
            "dpp_softdbg_pkt_send                 (dev_id) \n"
            "dpp_softdbg_step_into                (dev_id) \n"
            "dpp_softdbg_step_over                (dev_id) \n"
            "dpp_softdbg_mem_prt                  (dev_id, type)\n"
            "    type:0-both, 1-pkt_mem, 2-key_mem, other-invalid\n"
            "dpp_softdbg_reg_prt                  (dev_id) \n"
            "=======================================================================\n\n");
}

TEST_F(PpuDiagTest, MicrocodeInformation) {
  ASSERT_EQ(diag_dpp_mcode_version(0), 0u);
  const char *rule = "========================================================\n";
  // With no version words poked, the version prints as zeros.
  EXPECT_EQ(prints(), std::string(rule) + "     NP-MCODE Version       :  0.0.0\n"
                                          "     NP-MCODE CompileTime   :  2000-00-00-00:00:00\n" + rule);
  // The first word's top two bytes, 0x02 and 0x03, and its low half, 0x002A = 42, give version
  // 2.3.42.
  npsdk::pktrx_udf_poke(0, 10, {0x0203002A, 0x1A0C1F17, 0, 0});
  ASSERT_EQ(diag_dpp_mcode_version(0), 0u);
  EXPECT_EQ(prints(), std::string(rule) + "     NP-MCODE Version       :  2.3.42\n"
                                          "     NP-MCODE CompileTime   :  2026-12-31-23:00:00\n" + rule);
  // The feature index must be 0..5. Index 6 fails with 0x1206, and the trace gives the range.
  EXPECT_EQ(diag_dpp_mcode_feature_prt(0, 6), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x6] INVALID] [min=0x0,max=0x5] ! FUNCTION :diag_dpp_mcode_feature_prt"),
            std::string::npos);
  ASSERT_EQ(diag_dpp_mcode_feature_prt(0, 5), 0u);
  // The feature value is printed right-aligned in a wide hex field after "0x".
  EXPECT_EQ(prints(), "MCODE FEATRUE[5] : 0x               0\n");
  DPP_DOWNLOAD_INFO_T *info = dpp_download_get_info(1);
  info->device = 1;
  info->mem_addr = 0x1000;
  info->mem_size = 0x20;
  // diag_dpp_download_info_prt prints the device and the memory address and size of the download
  // record.
  ASSERT_EQ(diag_dpp_download_info_prt(17), 0u);  // slot 1
  EXPECT_EQ(prints(), "device  : 1\nMemAddr : 0x00001000, MemSize:0x00000020\n");
}

TEST_F(PpuDiagTest, PpuHelpListsEveryBlock) {
  ASSERT_EQ(dpp_dbg_dyna_help(), 0u);
  ASSERT_EQ(dpp_softdbg_help(), 0u);
  // Holds the two family helps so the PPU help below can be compared against them. dpp_ppu_help
  // prints both unchanged between its own block and the mcode block.
  const std::string family_helps = prints();
  ASSERT_EQ(dpp_ppu_help(), 0u);
  EXPECT_EQ(prints(), "======================show PPU dialog cmd==============================\n"
                      "diag_dpp_ppu_dbg_valid_prt           (dev_id) \n"
                      "diag_dpp_ppu_instr_prt                 (dev_id, cluster_id, instr_addr)\n"
                      "diag_dpp_ppu_sdt_tbl_prt             (dev_id, cluster_id, tbl_no)\n"
                      "diag_dpp_ppu_dup_tbl_prt             (dev_id, cluster_id, index)\n"
                      "diag_dpp_ppu_current_bp_addr_prt     (dev_id, cluster_id, me_id)\n"
                      "diag_dpp_ppu_me_excp_prt_all         (dev_id)\n"
                      "diag_dpp_ppu_cls_me_top_cnt_prt      (dev_id, cluster_id)\n"
                      "diag_dpp_ppu_cls_cnt_prt             (dev_id, cluster_id)\n"
                      "diag_dpp_ppu_cls_me_excp_top_cnt_prt (dev_id)\n"
                      "diag_dpp_ppu_cls_all_cnt_prt         (dev_id)\n"
                      "diag_dpp_ppu_cls_top_cnt_prt         (dev_id)\n"
                      "diag_dpp_ppu_ppu_fc_cnt_prt          (dev_id)\n"
                      "diag_dpp_ppu_ppu_top_cnt_prt         (dev_id)\n"
                      "diag_dpp_ppu_cnt_prt                 (dev_id)\n"
                      "=======================================================================\n\n" +
                          family_helps +
                          "======================show mcode version cmd===========================\n"
                          "diag_dpp_mcode_version               (dev_id)\n"
                          "=======================================================================\n");
}

TEST_F(PpuDiagTest, CommandsRunFromTheShellByName) {
  load(0, 16);
  // Registers the diagnostic commands with the shell, so they can then be run by name with text
  // arguments.
  ASSERT_EQ(dpp_ppu_diag_shell_init(), 0u);
  u32 result = 99;
  // The "0xa" argument is read as hex, giving PC 10, which is printed as [0xa]. result receives
  // the command's own return code.
  ASSERT_EQ(npsdk::shell_run("dpp_softdbg_bp_set 0 0xa", &result), 0u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(npsdk::shell_run("dpp_dbg_dyna_bp_set 0 5", &result), 0u);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 1u);
  // Only the software set prints; the dynamic set through the shell adds its node silently.
  EXPECT_EQ(prints(), "set a break point at [0xa]: 0000100a a000000a. \n");
}

// ---------------------------------------------------------------- settings, status and tables

TEST_F(PpuDiagTest, InstructionPrintReachesTheLastPcAndRefusesTheNext) {
  // A row holds eight words, two per PC, so row 8191 holds PCs 32764..32767. PC 32767 is the last
  // slot, words 0x77 and 0x88.
  npsdk::ppu_row_poke(0, 1, 8191, {1, 2, 3, 4, 5, 6, 0x77, 0x88});
  ASSERT_EQ(diag_dpp_ppu_instr_prt(0, 1, 32767), 0u);
  // The last slot's words are printed second word first: 0x88, then 0x77.
  EXPECT_EQ(prints(), "pc: 0x00007fff, instr:  0x00000088 0x00000077.\n");
  // 32768 (0x8000) is above the 0x7fff limit, so it is refused with 0x1206 and nothing is printed.
  EXPECT_EQ(diag_dpp_ppu_instr_prt(0, 1, 32768), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x8000] INVALID] [min=0x0,max=0x7fff] ! FUNCTION :diag_dpp_ppu_instr_prt !"),
            std::string::npos);
  EXPECT_EQ(prints(), "");
}

TEST_F(PpuDiagTest, InstructionSetChangesOneSlotOfTheRow) {
  npsdk::ppu_row_poke(0, 2, 5, {1, 2, 3, 4, 5, 6, 7, 8});
  // PC 22 is row 5 (22 / 4), slot 2 (22 % 4), so words 4 and 5 change. The fourth argument,
  // 0xAAAA, lands in word 5, and 0xBBBB in word 4.
  ASSERT_EQ(diag_dpp_ppu_instr_set(0, 2, 5 * 4 + 2, 0xAAAA, 0xBBBB), 0u);
  EXPECT_EQ(npsdk::ppu_row(0, 2, 5), (npsdk::InstrRow{1, 2, 3, 4, 0xBBBB, 0xAAAA, 7, 8}));
  EXPECT_EQ(npsdk::ppu_row(0, 1, 5), npsdk::InstrRow{});  // another memory
  EXPECT_EQ(npsdk::loader_instr(0, 22).low, 0u);           // the loader's copy stays
  npsdk::ppu_fail("dpp_ppu_instr_ind_reg_read", 0x55);
  // The set reads the row before writing it back. With the read failing, the call returns 0x55,
  // and the write count stays at the one write from the earlier call.
  EXPECT_EQ(diag_dpp_ppu_instr_set(0, 2, 0, 1, 1), 0x55u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 1u);
}

TEST_F(PpuDiagTest, InstructionCommandsTakeOnlyTheThreeMemories) {
  struct Case {
    const char *cmd;
    u32 mem;
    u32 (*run)(u32 mem);
  };
  // Memory numbers above 2 are refused with 0x1206 before the driver is called. Memory 2 is
  // accepted by both commands.
  const Case cases[] = {
      {"diag_dpp_ppu_instr_set", 3, [](u32 m) { return diag_dpp_ppu_instr_set(0, m, 4, 1, 1); }},
      {"diag_dpp_ppu_instr_prt", 5, [](u32 m) { return diag_dpp_ppu_instr_prt(0, m, 4); }},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.run(c.mem), 0x1206u) << c.cmd;
    EXPECT_NE(traces().find("[Error:VALUE[0x" + std::to_string(c.mem) + "] INVALID] [min=0x0,max=0x2] ! FUNCTION :" +
                            c.cmd + " !"),
              std::string::npos)
        << c.cmd;
    EXPECT_EQ(c.run(2), 0u) << c.cmd;
  }
  // Only the two memory-2 runs reached the driver: one read each, and one write from the set.
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_read"), 2u);  // the memory-2 calls only
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 1u);
}

TEST_F(PpuDiagTest, FillWritesEveryMemoryAndTheLoaderCopyUpToTheReservedRows) {
  // Every memory's rows 0..8165 get the pattern, and the loader copy gets the same words for PCs
  // 0..32663 (8166 * 4 = 32664 PCs). Row 8166 and PC 32664 are left untouched.
  ASSERT_EQ(diag_dpp_ppu_all_instrmem_write_with_soft_buff(0, 0xA1, 0xB2), 0u);
  const npsdk::InstrRow filled{0xB2, 0xA1, 0xB2, 0xA1, 0xB2, 0xA1, 0xB2, 0xA1};
  for (u32 mem = 0; mem < DPP_PPU_INSTR_MEM_NUM; ++mem) {
    EXPECT_EQ(npsdk::ppu_row(0, mem, 0), filled);
    EXPECT_EQ(npsdk::ppu_row(0, mem, 8165), filled);
    EXPECT_EQ(npsdk::ppu_row(0, mem, 8166), npsdk::InstrRow{});
  }
  EXPECT_EQ(npsdk::loader_instr(0, 32663).high, 0xA1u);
  EXPECT_EQ(npsdk::loader_instr(0, 32664).high, 0u);
  // A loader refusal part way stops the fill with its code.
  npsdk::ppu_fail("dpp_loader_local_instr_add", 0x66, 10);
  EXPECT_EQ(diag_dpp_ppu_all_instrmem_write_with_soft_buff(0, 1, 2), 0x66u);
  EXPECT_EQ(npsdk::loader_instr(0, 8).low, 2u);
  EXPECT_EQ(npsdk::loader_instr(0, 9).low, 0xB2u);
}

TEST_F(PpuDiagTest, PerClusterPrintsSkipClustersNotInUse) {
  // Mask 0x24 has bits 2 and 5, so only clusters 2 and 5 print. Cluster 2 reads the default 0, and
  // cluster 5 reads the 77 just set.
  npsdk::ppu_set_clusters_in_use(0, 0x24);  // clusters 2 and 5
  ASSERT_EQ(diag_dpp_ppu_me_busy_threshold_set(0, 5, 77), 0u);
  ASSERT_EQ(diag_dpp_ppu_me_busy_threshold_prt(0), 0u);
  EXPECT_EQ(prints(), "ppu_cluster[2]_me_busy_threshold   :  0\n"
                      "ppu_cluster[5]_me_busy_threshold   :  77\n");
  // The driver's last word is ME 0.
  const u32 state[8] = {1, 0, 0, 0, 0, 0, 0, 9};
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_is_me_not_idle_get", 2, 0, state);
  npsdk::ppu_set_clusters_in_use(0, 0x04);
  ASSERT_EQ(diag_dpp_ppu_cls_is_me_not_idle_prt(0), 0u);
  const std::string out = prints();
  // The print reverses the driver's words: state[7] = 9 appears as ME 0 and state[0] = 1 as ME 7.
  // The first line is 37 characters.
  EXPECT_EQ(out.substr(0, 37), "ppu_cluster[2]_me[0]_not_idle   :  9\n");
  EXPECT_NE(out.find("ppu_cluster[2]_me[7]_not_idle   :  1\n"), std::string::npos);
  EXPECT_EQ(out.find("cluster[5]"), std::string::npos);
  // No cluster in use: nothing printed, nothing read.
  npsdk::ppu_set_clusters_in_use(0, 0);
  npsdk::ppu_calls_clear();
  // With mask 0, the print neither reads nor prints anything, and still returns 0.
  EXPECT_EQ(diag_dpp_ppu_me_busy_threshold_prt(0), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_me_busy_threshold_get"), 0u);
  EXPECT_EQ(prints(), "");
}

TEST_F(PpuDiagTest, CosMeterRoundTripAndRegisterHalves) {
  ASSERT_EQ(diag_dpp_ppu_cos_meter_cfg_set(0, 3, 1, 2, 3, 4, 5, 0x10, 0xFFFFFFFF, 1), 0u);
  ASSERT_EQ(diag_dpp_ppu_cos_meter_cfg_prt(0, 3), 0u);
  // Each value prints in hex and then as a signed decimal in brackets, so pir 0xffffffff shows as
  // [-1].
  EXPECT_EQ(prints(), "--------------COS 3--------------\n"
                      "cbs           : 0x00000001[1]\n"
                      "pbs           : 0x00000002[2]\n"
                      "green_action  : 0x00000003[3]\n"
                      "yellow_action : 0x00000004[4]\n"
                      "red_action    : 0x00000005[5]\n"
                      "cir           : 0x00000010[16]\n"
                      "pir           : 0xffffffff[-1]\n"
                      "car_en        : 0x00000001[1]\n");
  ASSERT_EQ(diag_dpp_ppu_cos_meter_cfgh_set(0, 7, 1, 2, 3, 4, 5), 0u);
  // The high half writes its five words to register 2065 at index 7, and the low half writes three
  // words to register 2066. Index 8 is refused for both with 0x1206.
  EXPECT_EQ(npsdk::reg_peek(0, 2065, 0, 7), (std::vector<u32>{1, 2, 3, 4, 5}));
  ASSERT_EQ(diag_dpp_ppu_cos_meter_cfgl_set(0, 0, 6, 7, 8), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 2066, 0, 0), (std::vector<u32>{6, 7, 8}));
  EXPECT_EQ(diag_dpp_ppu_cos_meter_cfgh_set(0, 8, 1, 2, 3, 4, 5), 0x1206u);
  EXPECT_EQ(diag_dpp_ppu_cos_meter_cfgl_set(0, 8, 1, 2, 3), 0x1206u);
}

TEST_F(PpuDiagTest, ToeplitzKeyTakesItsLowBitsFirst) {
  ASSERT_EQ(dpp_ppu_diag_shell_init(), 0u);
  u32 result = 99;
  // The ten arguments fill a 320-bit key, the first into bits 31..0 and the tenth into bits
  // 319..288. The print starts at the top, so 10 comes first and 1 last.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_ppu_ppu_cop_thash_rsk_set 0 1 2 3 4 5 6 7 8 9 10", &result), 0u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(diag_dpp_ppu_ppu_cop_thash_rsk_prt(0), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "rsk_319_288                              : 0x0000000a\n");
  // The fourth argument, 4, lands in bits 127..96.
  EXPECT_NE(out.find("rsk_127_096                              : 0x00000004\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.rfind("rsk_")), "rsk_031_000                              : 0x00000001\n");
}

TEST_F(PpuDiagTest, TablePrintsAndTheirRangeChecks) {
  const u32 sdt[2] = {0x11, 0x22};
  npsdk::ppu_record_poke(0, "dpp_ppu_sdt_tbl_read", 5, 255, sdt);
  ASSERT_EQ(diag_dpp_ppu_sdt_tbl_prt(0, 5, 255), 0u);
  EXPECT_EQ(prints(), "sdt: 0x00000011 0x00000022\n");
  npsdk::ppu_calls_clear();
  // Cluster 6 and table 256 are both refused with 0x1206 before any table read, so the valid
  // ranges are clusters 0..5 and tables 0..255.
  EXPECT_EQ(diag_dpp_ppu_sdt_tbl_prt(0, 6, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_ppu_sdt_tbl_prt(0, 0, 256), 0x1206u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_sdt_tbl_read"), 0u);
  // Writes index 9 with both valid flags set, start PC 0x300 and flow number 42. The print below
  // lists them in its own order.
  ASSERT_EQ(dpp_ppu_dup_tbl_write(0, 9, 1, 1, 0x300, 42), 0u);
  ASSERT_EQ(diag_dpp_ppu_dup_tbl_prt(0, 9), 0u);
  EXPECT_EQ(prints(), "======dup tbl item[ 9 ]======\n"
                      "item_vld    : 1\n"
                      "flownum_vld : 1\n"
                      "flow_num    : 42\n"
                      "start_pc    : 0x00000300\n\n");
  // No check of its own: the driver's refusal comes back with the banner.
  EXPECT_EQ(diag_dpp_ppu_dup_tbl_prt(0, 64), 0x1206u);
  // Index 64 is refused by the driver's read, and the print returns that driver's code.
  EXPECT_NE(traces().find("diag_dpp_ppu_dup_tbl_prt Call dpp_ppu_dup_tbl_read Fail!"), std::string::npos);
}

TEST_F(PpuDiagTest, SingleValuePrints) {
  // Register 550 holds the debug valid value printed first below.
  npsdk::reg_poke(0, 550, 0, 0, {0x5A});
  const u32 start = 100, end = 200, assert_v = 3, negate_v = 4;
  npsdk::ppu_record_poke(0, "dpp_ppu_ipv4_ipid_start_value_get", 0, 0, start);
  npsdk::ppu_record_poke(0, "dpp_ppu_ipv4_ipid_end_value_get", 0, 0, end);
  npsdk::ppu_record_poke(0, "dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_get", 0, 0, assert_v);
  npsdk::ppu_record_poke(0, "dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_get", 0, 0, negate_v);
  // Stops cluster 1 ME 6 at PC 0x1f0 for the current breakpoint address print further down.
  npsdk::ppu_stop_me(0, 1, 6, 0x1F0);
  // Reports the PPU as not empty, which is what the last case prints.
  npsdk::ppu_set_empty(0, 0);
  struct Case {
    u32 (*fn)(u32);
    const char *out;
  };
  const Case cases[] = {
      {diag_dpp_ppu_dbg_valid_prt, "ppu_debug_vld : 0x0000005a\n"},
      {diag_dpp_ppu_ipv4_ipid_start_value_prt, "PPU_IPV4_IPID_START_VALUE : 100\n"},
      {diag_dpp_ppu_ipv4_ipid_end_value_prt, "PPU_IPV4_IPID_END_VALUE : 200\n"},
      {diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_prt, "ppu_isu_fwft_mf_fifo_prog_full_assert is 3\n"},
      {diag_dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_prt, "ppu_isu_fwft_mf_fifo_prog_full_negate is 4\n"},
      {dpp_ppu_empty_prt, "PPU is not empty\n"},
  };
  // Each command prints one line and returns 0. The cases share no state, so their order does not
  // matter.
  for (const Case &c : cases) {
    EXPECT_EQ(c.fn(0), 0u) << c.out;
    EXPECT_EQ(prints(), c.out);
  }
  npsdk::ppu_set_empty(0, 1);
  ASSERT_EQ(dpp_ppu_empty_prt(0), 0u);
  EXPECT_EQ(prints(), "PPU is empty\n");
  ASSERT_EQ(diag_dpp_ppu_current_bp_addr_prt(0, 1, 6), 0u);
  EXPECT_EQ(prints(), "cluster: 1, me: 6, bp_addr: 0x000001f0\n");
  npsdk::ppu_fail("dpp_ppu_ipv4_ipid_end_value_get", 0x3131);
  // The getter's failure code comes back unchanged, with a banner trace and nothing printed.
  EXPECT_EQ(diag_dpp_ppu_ipv4_ipid_end_value_prt(0), 0x3131u);
  EXPECT_NE(traces().find("diag_dpp_ppu_ipv4_ipid_end_value_prt Call dpp_ppu_ipv4_ipid_end_value_get Fail!"),
            std::string::npos);
  EXPECT_EQ(prints(), "");
}

// ---------------------------------------------------------------- exceptions and counters

const char *const kExcpHead =
    "bit0: illegal instr,            bit1: rsp drop\n"
    "bit2: memory overflow,          bit3: busy   \n"
    "bit4: error flownum,            bit5: duptable invalid \n"
    " -----------------------------\n"
    "| cluster |  me  | exception  |\n"
    " -----------------------------\n";

TEST_F(PpuDiagTest, ExceptionTableListsOnlyMesWithExceptions) {
  ASSERT_EQ(diag_dpp_ppu_me_excp_prt_all(0), 0u);
  // With no ME reporting an exception, only the legend and the table header print.
  EXPECT_EQ(prints(), kExcpHead);
  const u32 word = 0x21;
  // 0x21 sets bits 0 and 5, an illegal instruction and an invalid duptable, in the legend's terms.
  npsdk::ppu_record_poke(0, "dpp_ppu_me_drr_excp_get", 2, 3, word);
  npsdk::ppu_record_poke(0, "dpp_ppu_me_drr_excp_get", 4, 11, word);  // no such ME: never read
  npsdk::ppu_record_poke(0, "dpp_ppu_me_drr_excp_get", 1, 0, word);
  // Mask 0x3D covers clusters 0 and 2..5, so cluster 1's ME is never listed. Only cluster 2 ME 3
  // gets a row, with its own closing rule.
  npsdk::ppu_set_clusters_in_use(0, 0x3D);                            // cluster 1 not in use
  ASSERT_EQ(diag_dpp_ppu_me_excp_prt_all(0), 0u);
  EXPECT_EQ(prints(), std::string(kExcpHead) + "|    2    |   3  | 0x00000021 |\n"
                                               " -----------------------------\n");
  // The third exception read fails. The print stops and returns 0x4242 with a banner trace.
  npsdk::ppu_fail("dpp_ppu_me_drr_excp_get", 0x4242, 3);
  EXPECT_EQ(diag_dpp_ppu_me_excp_prt_all(0), 0x4242u);
  EXPECT_NE(traces().find("[ErrorCode:0x4242] !-- diag_dpp_ppu_me_excp_prt_all Call dpp_ppu_me_drr_excp_get Fail!"),
            std::string::npos);
}

TEST_F(PpuDiagTest, WriteBackExceptionTable) {
  npsdk::ppu_set_clusters_in_use(0, 0x08);
  // The six counts are printed as 64-bit values, so the last one shows all 16 hex digits.
  DPP_PPU_WB_EXCP_CNT_T cnt{{1, 2, 3, 4, 5, 0x123456789ABCDEF0ull}};
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_me_stat_wb_excp_cnt_get", 3, 7, cnt);
  ASSERT_EQ(diag_dpp_ppu_stat_wb_excp_cnt_prt(0), 0u);
  const std::string rule = " " + std::string(142, '-') + "\n";
  const std::string zero = " 0x0000000000000000 |";
  std::string want = rule +
                     "| cluster |  me  |       code0        |       code1        |       code2        |       code3"
                     "        |       code4        |       code5        |\n" +
                     rule;
  // Every ME of a cluster in use gets a row, even when all its counts are zero. MEs 0 to 6 read
  // zeros here.
  for (int me = 0; me < 7; ++me) {
    want += "|    3    |   " + std::to_string(me) + "  |";
    for (int i = 0; i < 6; ++i) want += zero;
    want += "\n";
  }
  want += "|    3    |   7  | 0x0000000000000001 | 0x0000000000000002 | 0x0000000000000003 | 0x0000000000000004 | "
          "0x0000000000000005 | 0x123456789abcdef0 |\n"
          " -------------------------------------------------------------------------------\n";
  EXPECT_EQ(prints(), want);
}

TEST_F(PpuDiagTest, ClusterTotalsKeepEachFieldsWidth) {
  // With no cluster in use the totals still print, all zero, at their own widths: 16 hex digits
  // for 64-bit fields and 8 for 32-bit ones.
  npsdk::ppu_set_clusters_in_use(0, 0);
  ASSERT_EQ(diag_dpp_ppu_cls_all_cnt_prt(0), 0u);
  const std::string none = prints();
  EXPECT_EQ(none.find("ppu_mf_cnt_rx                            : 0x0000000000000000\n"), 0u);
  EXPECT_NE(none.find("ppu_debug_refresh_cnt                    : 0x00000000\n"), std::string::npos);
  // Two clusters: the 64-bit totals carry, the 32-bit ones wrap.
  DPP_PPU_CLS_SUB_CNT_T a{}, b{};
  // 0xFFFFFFFF + 1 carries into a 64-bit total, giving 0x100000000.
  a.ppu_mf_cnt_rx = 0xFFFFFFFFull;
  b.ppu_mf_cnt_rx = 1;
  // 0xFFFFFFFF + 2 wraps in a 32-bit total, giving 0x00000001.
  a.ppu_ise_key_out_cnt = 0xFFFFFFFF;
  b.ppu_ise_key_out_cnt = 2;
  a.ppu_debug_refresh_cnt = 5;
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_sub_cnt_get", 0, 0, a);
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_sub_cnt_get", 4, 0, b);
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_sub_cnt_get", 5, 0, a);  // not in use
  // Mask 0x11 covers clusters 0 and 4, so cluster 5's record is left out of the sums.
  npsdk::ppu_set_clusters_in_use(0, 0x11);
  ASSERT_EQ(diag_dpp_ppu_cls_all_cnt_prt(0), 0u);
  EXPECT_EQ(prints(), "ppu_mf_cnt_rx                            : 0x0000000100000000\n"
                      "ppu_mf_cnt_tx                            : 0x0000000000000000\n"
                      "ppu_ise_key_out_cnt                      : 0x00000001\n"
                      "ppu_ise_rsp_in_cnt                       : 0x00000000\n"
                      "ppu_ese_key_out_cnt                      : 0x00000000\n"
                      "ppu_ese_rsp_in_cnt                       : 0x00000000\n"
                      "ppu_cop_key_out_cnt                      : 0x0000000000000000\n"
                      "ppu_cop_rsp_in_cnt                       : 0x0000000000000000\n"
                      "ppu_stat_key_out_cnt                     : 0x00000000\n"
                      "ppu_stat_rsp_in_cnt                      : 0x00000000\n"
                      "ppu_debug_refresh_cnt                    : 0x00000005\n");
}

TEST_F(PpuDiagTest, ClusterCountersPrintTheFlowControlWordsInTheirOwnOrder) {
  // The six values are printed as 1, 3, 2, 4, 5, 6. The print's order pairs each key count with
  // its response count, unlike the record's order.
  DPP_PPU_CLS_FC_CNT_T fc{1, 2, 3, 4, 5, 6};
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_fc_cnt_get", 2, 0, fc);
  ASSERT_EQ(diag_dpp_ppu_cls_cnt_prt(0, 2), 0u);
  const std::string out = prints();
  EXPECT_NE(out.find("ise_cluster_key_fc_cnt                   : 0x00000001\n"
                     "cluster_ise_rsp_fc_cnt                   : 0x00000003\n"
                     "ese_cluster_key_fc_cnt                   : 0x00000002\n"
                     "cluster_ese_rsp_fc_cnt                   : 0x00000004\n"
                     "stat_cluster_cmd_fc_cnt                  : 0x00000005\n"
                     "cluster_stat_rsp_fc_cnt                  : 0x00000006\n"),
            std::string::npos);
  DPP_PPU_ME_SUB_CNT_T me{};
  me.mex_me_demux_cop_rsp_vld_cnt = 0xC0;
  npsdk::ppu_record_poke(0, "dpp_ppu_me_sub_cnt_get", 2, 7, me);
  ASSERT_EQ(diag_dpp_ppu_cls_me_top_cnt_prt(0, 2), 0u);
  const std::string mes = prints();
  // Each ME's block begins with a "MEn:" rule line.
  EXPECT_EQ(mes.find("ME0: ----------------------------------\nmex_me_pkt_in_sop_cnt "), 0u);
  // The check takes the last line starting with mex_me_demux_cop in ME 7's block, where 0xC0
  // appears as a 64-bit value.
  EXPECT_EQ(mes.substr(mes.find("ME7: ")).substr(mes.substr(mes.find("ME7: ")).rfind("mex_me_demux_cop")),
            "mex_me_demux_cop_rsp_vld_cnt             : 0x00000000000000c0\n");
  // The fourth per-ME read fails, so ME blocks 0 to 2 are printed, ME 3 is not, and the call
  // returns 0x99.
  npsdk::ppu_fail("dpp_ppu_me_sub_cnt_get", 0x99, 4);
  EXPECT_EQ(diag_dpp_ppu_cls_me_top_cnt_prt(0, 2), 0x99u);
  const std::string part = prints();
  EXPECT_NE(part.find("ME2: "), std::string::npos);
  EXPECT_EQ(part.find("ME3: "), std::string::npos);
}

TEST_F(PpuDiagTest, TopSummaryRefusesAnOverflowingReceiveTotal) {
  DPP_PPU_TOP_CNT_T top{};
  // The total adds slot 16 and slot 14. 0xFFFFFFFFFFFFFFF0 + 0x10 would exceed 64 bits, so the
  // print refuses with 0x1205, traces both values, and prints nothing.
  top.slot[16] = 0xFFFFFFFFFFFFFFF0ull;
  top.slot[14] = 0x10;
  npsdk::ppu_record_poke(0, "dpp_ppu_ppu_top_cnt_get", 0, 0, top);
  EXPECT_EQ(diag_dpp_ppu_cls_top_cnt_prt(0), 0x1205u);
  EXPECT_NE(traces().find("[Error:VALUE[val0=0xfffffffffffffff0] INVALID] [val1=0x0000000000000010] ! FUNCTION "
                          ":diag_dpp_ppu_cls_top_cnt_prt !"),
            std::string::npos);
  EXPECT_EQ(prints(), "");
  // 0xFFFFFFFFFFFFFFF0 + 0xF = 0xFFFFFFFFFFFFFFFF, the largest total that passes.
  top.slot[14] = 0xF;
  top.slot[3] = 0x33;
  npsdk::ppu_record_poke(0, "dpp_ppu_ppu_top_cnt_get", 0, 0, top);
  const DPP_PPU_CAR_CNT_T car{1, 2, 3, 4};
  npsdk::ppu_record_poke(0, "dpp_ppu_ppu_car_cnt_get", 0, 0, car);
  // The six exception names come from the driver and are printed after a ppu_excp_ prefix. A
  // 31-character name plus the 9-character prefix fills the 40-column label exactly.
  npsdk::ppu_wb_excp_names(0, {"illegal", "drop", "ovf", "busy", "flow", "a_name_of_exactly_31_characters"});
  const DPP_PPU_WB_EXCP_CNT_T excp{{0, 1, 2, 3, 4, 5}};
  npsdk::ppu_record_poke(0, "dpp_ppu_cls_ppu_stat_wb_excp_cnt_get", 0, 0, excp);
  ASSERT_EQ(diag_dpp_ppu_cls_top_cnt_prt(0), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.find("ppu_rcv_pktrx_total_cnt                  : 0xffffffffffffffff\n"
                     "ppu_rcv_pktrx_uc_cnt                     : 0xfffffffffffffff0\n"
                     "ppu_rcv_pktrx_mc_cnt                     : 0x000000000000000f\n"),
            0u);
  EXPECT_NE(out.find("ppu_rcv_pbu_logic_ptr_rsp_cnt            : 0x0000000000000033\n"
                     "car_green_vld_cnt                        : 0x0000000000000001\n"),
            std::string::npos);
  EXPECT_NE(out.find("car_drop_vld_cnt                         : 0x0000000000000004\n"
                     "ppu_excp_illegal                         : 0x0000000000000000\n"),
            std::string::npos);
  EXPECT_EQ(out.substr(out.rfind("ppu_excp_")),
            "ppu_excp_a_name_of_exactly_31_characters : 0x0000000000000005\n");
  // The summary is 25 lines. Its last six lines are the named exception counts.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 25);
}

TEST_F(PpuDiagTest, TopCountersFollowTheFlowControlCounters) {
  DPP_PPU_TOP_CNT_T top{};
  // Slot i holds i, so each printed value shows which slot the line reads. For example, the mc
  // count is slot 14 (0xe).
  for (u32 i = 0; i < DPP_PPU_TOP_CNT_NUM; ++i) top.slot[i] = i;
  npsdk::ppu_record_poke(0, "dpp_ppu_ppu_top_cnt_get", 0, 0, top);
  ASSERT_EQ(diag_dpp_ppu_ppu_top_cnt_prt(0), 0u);
  std::vector<std::string> lines;
  std::string out = prints();
  for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(out.substr(at, nl - at));
  // The 16 flow control lines print first, then 38 top counter lines.
  ASSERT_EQ(lines.size(), 16u + 38u);
  EXPECT_EQ(lines[0].substr(0, 22), "ppu_to_pktrx_uc_fc_cnt");
  EXPECT_EQ(lines[15].substr(0, 23), "cluster_stat_rsp_fc_cnt");
  EXPECT_EQ(lines[16], "ppu_rcv_pktrx_mc_cnt                     : 0x000000000000000e");
  // A label longer than 40 characters pushes its colon out by one space rather than being cut.
  EXPECT_EQ(lines[40], "ppu_rcv_pbu_reorder_halt_continue_end_cnt : 0x0000000000000026");
  EXPECT_EQ(lines[41], "ppu_to_pbu_wb_cnt                        : 0x000000000000000b");
  EXPECT_EQ(lines[53], "ppu_to_pktrx_mcloop_cnt                  : 0x0000000000000027");
  // The flow control part prints first, so its failure returns 0x71 before any line is printed.
  npsdk::ppu_fail("dpp_ppu_ppu_top_fc_cnt_get", 0x71);
  EXPECT_EQ(diag_dpp_ppu_ppu_top_cnt_prt(0), 0x71u);
  EXPECT_NE(traces().find("diag_dpp_ppu_ppu_top_cnt_prt Call diag_dpp_ppu_ppu_fc_cnt_prt Fail!"), std::string::npos);
  EXPECT_EQ(prints(), "");
}

TEST_F(PpuDiagTest, CounterReportRunsItsPartsInOrderAndStopsAtAFailure) {
  npsdk::ppu_set_clusters_in_use(0, 0x01);
  // Only cluster 0 is in use. The report runs its parts in order: the driver's exception counts,
  // the summary, the top counters, then the cluster totals.
  ASSERT_EQ(diag_dpp_ppu_cnt_prt(0), 0u);
  const std::string out = prints();
  const size_t driver = out.find("wb exception code0"), summary = out.find("ppu_rcv_pktrx_total_cnt"),
               top = out.find("ppu_to_pktrx_uc_fc_cnt"), totals = out.find("ppu_mf_cnt_rx");
  EXPECT_TRUE(driver < summary && summary < top && top < totals) << out;
  // The failing car read stops the summary. The report returns 0x5E, and the top counters after it
  // never print.
  npsdk::ppu_fail("dpp_ppu_ppu_car_cnt_get", 0x5E);
  EXPECT_EQ(diag_dpp_ppu_cnt_prt(0), 0x5Eu);
  EXPECT_NE(traces().find("diag_dpp_ppu_cnt_prt Call diag_dpp_ppu_cls_top_cnt_prt Fail!"), std::string::npos);
  EXPECT_EQ(prints().find("ppu_to_pktrx_uc_fc_cnt"), std::string::npos);
}

}  // namespace
