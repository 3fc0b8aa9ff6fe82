// Debugger: breakpoints, micro-engine control, stop table, the chip-download
// bracket and the debug message server.
#include "dbg_test_util.h"

namespace {

using npsdk::ppu_instr;
using I = std::pair<u32, u32>;
// The low and high words that a breakpoint writes into an instruction memory, in the same order as
// the pairs ppu_instr returns.
const I kTrap{DPP_DBG_TRAP_LOW, DPP_DBG_TRAP_HIGH};

class DebuggerTest : public McodeTest {
 protected:
  // A loaded image of one row per PC group: loader copy and memories agree.
  void load_rows(u32 first_pc, u32 count) { load_image_pcs(first_pc, count); }
  // The pair load_image_pcs put at pc: low word first, then high, matching ppu_instr.
  static I loaded(u32 pc) { return {test_low(pc), test_high(pc)}; }
};

// ---------------------------------------------------------------- breakpoints

TEST_F(DebuggerTest, BreakpointTrapsEveryPoweredMemoryOnce) {
  // PCs 8 to 11 form one row (pc >> 2 is 2). Memory 1 is powered off, so only memories 0 and 2 may
  // receive the trap at PC 9. PC 8, in the same row, must keep its loaded instruction.
  load_rows(8, 4);
  npsdk::ppu_set_power(0, 1, false);
  ASSERT_EQ(dpp_dbg_break_point_set(0, 9), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 9), kTrap);
  EXPECT_EQ(ppu_instr(0, 2, 9), kTrap);
  EXPECT_EQ(ppu_instr(0, 1, 9), loaded(9));
  EXPECT_EQ(ppu_instr(0, 0, 8), loaded(8));
  npsdk::ppu_calls_clear();
  // A second set at a PC that already holds a breakpoint returns the loader's code 1 and writes no
  // instruction register.
  EXPECT_EQ(dpp_dbg_break_point_set(0, 9), 1u);  // the loader's answer
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  EXPECT_NE(traces().find("!-- dpp_download_dbg_trap0_Load Call dpp_loader_is_bp Fail!"), std::string::npos);
}

TEST_F(DebuggerTest, ClearingOneOfTwoBreakpointsInARowKeepsTheOther) {
  load_rows(8, 4);
  // PCs 8 and 9 share a row, so clearing 8 rewrites that row. The check that PC 9 still holds its
  // trap shows the rewrite keeps the other breakpoint.
  ASSERT_EQ(dpp_dbg_break_point_set(0, 8), 0u);
  ASSERT_EQ(dpp_dbg_break_point_set(0, 9), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 8), kTrap);
  ASSERT_EQ(dpp_dbg_break_point_clr(0, 8), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 8), loaded(8));
  EXPECT_EQ(ppu_instr(0, 2, 9), kTrap);
  // The loader's copy of PC 8 loses its breakpoint mark as well.
  EXPECT_EQ(npsdk::loader_instr(0, 8).mark, 0u);
  npsdk::ppu_calls_clear();
  // Clearing a PC without a breakpoint succeeds and touches no memory.
  EXPECT_EQ(dpp_dbg_break_point_clr(0, 20), 0u);  // no breakpoint there
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  // PC 0x8000 is one past the last valid PC (0x7FFF), so it is refused with 0x1206.
  EXPECT_EQ(dpp_dbg_break_point_set(0, 0x8000), 0x1206u);
}

TEST_F(DebuggerTest, ClearAllRemovesTrapsInTheInitRowsToo) {
  // PC 100 and PC 32710 are each loaded alone, one near each end of the PC range. After clear-all,
  // all three memories must hold the loaded words at both PCs.
  load_rows(100, 1);
  load_rows(32710, 1);
  ASSERT_EQ(dpp_dbg_break_point_set(0, 100), 0u);
  ASSERT_EQ(dpp_dbg_break_point_set(0, 32710), 0u);
  ASSERT_EQ(dpp_dbg_break_point_clr_all(0), 0u);
  for (u32 m = 0; m < 3; ++m) {
    EXPECT_EQ(ppu_instr(0, m, 100), loaded(100));
    EXPECT_EQ(ppu_instr(0, m, 32710), loaded(32710));
  }
  EXPECT_EQ(npsdk::loader_instr(0, 32710).mark, 0u);
}

TEST_F(DebuggerTest, InitCreatesContainersOncePerSlot) {
  // Two devices, so init must build a breakpoint list and a tree for slots 0 and 1.
  npsdk::set_dev_number(2);
  ASSERT_EQ(dpp_dbg_init(), 0u);
  EXPECT_NE(dpp_dbg_mgr_dev_bp_get(1), nullptr);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(1)->max, 1000u);
  PLIX_COMM_RB_CFG *tree = dpp_dbg_mgr_dev_softbp_rb_get(0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->key_size, 4u);
  // The tree compares 4-byte keys as numbers: 5 against 7 gives -1, 7 against 5 gives 1, and equal
  // keys give 0.
  const u32 a = 5, b = 7;
  EXPECT_EQ(tree->cmp(&a, &b, 4), -1);
  EXPECT_EQ(tree->cmp(&b, &a, 4), 1);
  EXPECT_EQ(tree->cmp(&a, &a, 4), 0);
  // A repeated init still returns 0; it only traces that the containers already exist.
  EXPECT_EQ(dpp_dbg_init(), 0u);
  EXPECT_NE(traces().find("g_dbg_mgr.p_head and g_dbg_mgr.p_head had already init!\n"), std::string::npos);
  // A slot with only one container is reported.
  dpp_mcode::reset_debugger();
  // Slot 3 is set up alone. Removing its tree leaves only the list, and init_single then reports
  // 1.
  ASSERT_EQ(dpp_dbg_init_single(3), 0u);
  PLIX_COMM_RB_CFG *t3 = dpp_dbg_mgr_dev_softbp_rb_get(3);
  dpp_dbg_mgr_softbp_rbs_set(3, nullptr);
  EXPECT_EQ(dpp_dbg_init_single(3), 1u);
  // The tree is put back so slot 3 again holds both containers.
  dpp_dbg_mgr_softbp_rbs_set(3, t3);
}

TEST_F(DebuggerTest, InitFailuresFreeWhatWasAllocated) {
  // With an allocation forced to fail, init_single returns 0x1201 and leaves the slot without a
  // list. The matching alloc and free counts show that everything allocated before the failure was
  // released.
  npsdk::fail_alloc(2);
  EXPECT_EQ(dpp_dbg_init_single(0), 0x1201u);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0), nullptr);
  EXPECT_EQ(npsdk::alloc_count(), npsdk::free_count());
}

TEST_F(DebuggerTest, ChipChunksReleaseTheDynamicBreakpointList) {
  ASSERT_EQ(dpp_dbg_init_single(0), 0u);
  // The node and its 8-byte payload both come from ic_comm_malloc_memory, the same allocator the
  // test counts.
  auto *node = static_cast<PLIX_COMM_DLINK_NODE *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_DLINK_NODE)));
  *node = PLIX_COMM_DLINK_NODE{ic_comm_malloc_memory(8), nullptr, nullptr};
  ASSERT_EQ(plix_comm_double_link_insert_last(node, dpp_dbg_mgr_dev_bp_get(0)), 0u);
  const auto words = image_words(4);
  // A begin chunk of 32 bytes (four instructions of two words each) on the chip must leave the
  // slot's breakpoint list empty.
  ASSERT_EQ(dpp_download_process(0, 0, 32, 1, 0, words.data()), 0u);
  EXPECT_EQ(dpp_dbg_mgr_dev_bp_get(0)->count, 0u);
}

// ---------------------------------------------------------------- micro-engines

TEST_F(DebuggerTest, StepHandsTheLoadedInstructionOverAndMovesTheMe) {
  load_rows(40, 4);
  npsdk::ppu_stop_me(0, 2, 5, 41);
  // ME 5 of cluster 2 is stopped at PC 41. Stepping into hands over the instruction loaded at 41
  // and clears the cluster's ME bits. The last call carries cluster 2 and mask 0x20, which is bit
  // 5 for ME 5.
  ASSERT_EQ(dpp_dbg_step_into(0, 2, 5), 0u);
  EXPECT_EQ(npsdk::ppu_real_instr(0, 2), std::optional<I>(loaded(41)));
  EXPECT_EQ(npsdk::ppu_me_bits(0, 2), 0u);
  EXPECT_EQ(npsdk::ppu_calls().back().fn, "dpp_ppu_me_step_set");
  EXPECT_EQ(npsdk::ppu_calls().back().args, (std::vector<u32>{2, 0x20}));
  npsdk::ppu_stop_me(0, 1, 0, 42);
  // Stepping over ends with a continue rather than a step, and records cluster 1 as the current
  // cluster.
  ASSERT_EQ(dpp_dbg_step_over(0, 1, 0), 0u);
  EXPECT_EQ(npsdk::ppu_calls().back().fn, "dpp_ppu_me_continue_set");
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 1u);
}

TEST_F(DebuggerTest, StepRefusesAnMeThatDoesNotExistBeforeRecordingIt) {
  dbg_mgr_cur_info_set(0, 1, 2);
  // ME 8 and cluster 6 are both refused with 0x1206. The current cluster and ME recorded earlier
  // stay 1 and 2.
  EXPECT_EQ(dpp_dbg_step_into(0, 3, 8), 0x1206u);
  EXPECT_EQ(dpp_dbg_step_over(0, 3, 8), 0x1206u);
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 1u);
  EXPECT_EQ(dpp_dbg_mgr_cur_meid_get(), 2u);
  EXPECT_EQ(dpp_dbg_step_into(0, 6, 0), 0x1206u);
  // The refusal comes before any breakpoint address is read.
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_current_bp_addr_get"), 0u);
}

TEST_F(DebuggerTest, RealInstructionOfAPcOutsideTheMemoriesIsRefused) {
  // A PC outside 0..0x7FFF is refused before the loader's copy is read, and no real instruction is
  // recorded.
  EXPECT_EQ(dpp_dbg_bp_real_instr_set(0, 1, 0x8000), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x8000] INVALID] [min=0x0,max=0x7fff] ! FUNCTION :dpp_dbg_bp_real_instr_set !"),
            std::string::npos);
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_local_instr_get"), 0u);
  EXPECT_FALSE(npsdk::ppu_real_instr(0, 1).has_value());
}

TEST_F(DebuggerTest, DebugStartWhileStartedStopsTheRunFirst) {
  load_rows(16, 4);
  u32 valid = 0;
  // A first start with debug-valid present reports valid 1 and marks the run started.
  ASSERT_EQ(dpp_dbg_debug_start(0, &valid), 0u);
  EXPECT_EQ(valid, 1u);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 1u);
  ASSERT_EQ(dpp_dbg_break_point_set(0, 17), 0u);
  npsdk::ppu_stop_me(0, 0, 3, 17);
  dbg_mgr_cur_info_set(0, 0, 3);
  npsdk::ppu_calls_clear();
  // Starting again while started first undoes the run. The breakpoint at 17 is cleared and the
  // stopped ME is released. Debug mode is then switched off (0) and back on (1), in that order.
  ASSERT_EQ(dpp_dbg_debug_start(0, &valid), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 17), loaded(17));      // breakpoints cleared
  EXPECT_EQ(npsdk::ppu_me_bits(0, 0), 0u);         // the stopped ME released
  std::vector<u32> enables;
  for (const auto &c : npsdk::ppu_calls())
    if (c.fn == "dpp_ppu_debug_en_set") enables.push_back(c.args[0]);
  EXPECT_EQ(enables, (std::vector<u32>{0, 1}));
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 1u);
}

TEST_F(DebuggerTest, DebugStartWithoutValidSwitchesDebugModeOff) {
  // Debug-valid never reads 1 here, so the start reports valid 0, leaves debug mode off and does
  // not mark the run started. The wait moves the simulated clock to 50000 us.
  npsdk::ppu_debug_valid_script(0, {0});
  u32 valid = 9;
  EXPECT_EQ(dpp_dbg_debug_start(0, &valid), 0u);
  EXPECT_EQ(valid, 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 0u);
  EXPECT_EQ(npsdk::now_us(), 50000u);
}

TEST_F(DebuggerTest, DebugPacketWaitsForValidAndFailsWhenItNeverComes) {
  // Ninety-nine reads of 0 and then a 1: the packet goes out once valid comes, after 99 waits of
  // 10000 us each.
  std::vector<u32> script(99, 0);
  script.push_back(1);
  npsdk::ppu_debug_valid_script(0, script);
  EXPECT_EQ(dpp_dbg_pkt_send(0), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 1u);
  EXPECT_EQ(npsdk::now_us(), 99u * 10000u);
  // When valid never comes, nothing is sent, a nonzero code is returned, and the failure is
  // traced.
  npsdk::ppu_debug_valid_script(0, {0});
  EXPECT_NE(dpp_dbg_pkt_send(0), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 1u);
  EXPECT_NE(traces().find("Error: dpp_dbg_pkt_send get debug valid fail!\n"), std::string::npos);
}

TEST_F(DebuggerTest, Register32ReportsItsUpperHalfOnChips) {
  // On the default device type, a 32-bit register reads back only its upper half: 0xABCD1234 gives
  // 0xABCD. On device type 0 the whole word comes back.
  npsdk::regmap_poke(0, 1, 2, 32, {0xABCD1234});
  u32 words[DPP_DBG_REGMAP_MAX_WORDS] = {};
  u32 count = 0;
  ASSERT_EQ(dpp_dbg_reg_read(0, 1, 2, 32, words, &count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(words[0], 0xABCDu);
  npsdk::set_dev_type(0, 0);
  ASSERT_EQ(dpp_dbg_reg_read(0, 1, 2, 32, words, &count), 0u);
  EXPECT_EQ(words[0], 0xABCD1234u);
  u32 value[32] = {7, 8};
  value[31] = 9;
  // A 33-bit-wide write of a 32-word value must store all 32 words unchanged.
  ASSERT_EQ(dpp_dbg_reg_write(0, 4, 33, value), 0u);
  EXPECT_EQ(npsdk::regmap_peek(0, 4, 6, 33), std::vector<u32>(std::begin(value), std::end(value)));
  // Width 37 is refused with 0x1206.
  EXPECT_EQ(dpp_dbg_reg_read(0, 1, 2, 37, words, &count), 0x1206u);
}

// ---------------------------------------------------------------- stop table

TEST_F(DebuggerTest, StopTableCollectsStoppedMesAndPicksTheFirst) {
  // The table holds a cluster mask in word 0, one ME mask per cluster in words 1 to 6, and then
  // one PC per ME at word 7 + 8 * cluster + ME. Here cluster 0 ME 7 gives word 14, and cluster 2
  // ME 0 gives word 23. Word 0 is 0x05 because clusters 0 and 2 stopped.
  npsdk::ppu_stop_me(0, 0, 7, 0x111);
  npsdk::ppu_stop_me(0, 2, 0, 0x222);
  DPP_DBG_PC_TABLE_T t = {};
  ASSERT_EQ(dpp_dbg_pc_addr_get(0, &t), 0u);
  EXPECT_EQ(t.word[0], 0x05u);
  EXPECT_EQ(t.word[1], 0x80u);
  EXPECT_EQ(t.word[3], 0x01u);
  EXPECT_EQ(t.word[14], 0x111u);
  EXPECT_EQ(t.word[23], 0x222u);
  // The first stopped ME found, cluster 0 ME 7, becomes the current one. interrupt_read then
  // returns its PC.
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 0u);
  EXPECT_EQ(dpp_dbg_mgr_cur_meid_get(), 7u);
  u32 c = 9, m = 9, pc = 0;
  ASSERT_EQ(dpp_dbg_interrupt_read(0, &c, &m, &pc), 0u);
  EXPECT_EQ(pc, 0x111u);
}

TEST_F(DebuggerTest, ClusterNotInUseIsNeitherReadNorChosen) {
  npsdk::ppu_stop_me(0, 0, 1, 0x10);
  npsdk::ppu_stop_me(0, 3, 4, 0x30);
  // Mask 0x3E leaves cluster 0 out of use. Its ME mask (word 1) and its PCs (such as word 8, for
  // ME 1) stay 0. Cluster 3 ME 4 is chosen, and no interrupt status is read for cluster 0.
  npsdk::ppu_set_clusters_in_use(0, 0x3E);
  DPP_DBG_PC_TABLE_T t = {};
  ASSERT_EQ(dpp_dbg_pc_addr_get(0, &t), 0u);
  EXPECT_EQ(t.word[1], 0u);
  EXPECT_EQ(t.word[7 + 1], 0u);
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 3u);
  EXPECT_EQ(dpp_dbg_mgr_cur_meid_get(), 4u);
  for (const auto &call : npsdk::ppu_calls())
    if (call.fn == "dpp_ppu_cls_me_int_sta_get") {
      EXPECT_NE(call.args[0], 0u);
    }
}

TEST_F(DebuggerTest, InvalidStatusEndsTheCollect) {
  // This host interrupt value ends the collect with code 1.
  npsdk::ppu_set_host_interrupt(0, 64);
  DPP_DBG_PC_TABLE_T t = {};
  EXPECT_EQ(dpp_dbg_pc_addr_get(0, &t), 1u);
}

TEST_F(DebuggerTest, NothingStoppedGivesAZeroTableAndTheWaitGivesUp) {
  // A table filled with 0xFF comes back all zero, through its last word 54. The current cluster 4
  // is reset to 0, and the collect has waited until 500000 us.
  dbg_mgr_cur_info_set(0, 4, 4);
  DPP_DBG_PC_TABLE_T t;
  std::memset(&t, 0xFF, sizeof t);
  ASSERT_EQ(dpp_dbg_pc_addr_get(0, &t), 0u);
  EXPECT_EQ(t.word[0], 0u);
  EXPECT_EQ(t.word[54], 0u);
  EXPECT_EQ(dpp_dbg_mgr_cur_clsid_get(), 0u);
  EXPECT_EQ(npsdk::now_us(), 500000u);
  u32 c, m, pc;
  // With nothing stopped, interrupt_read gives up with 1 after six further waits of 510000 us
  // each.
  EXPECT_EQ(dpp_dbg_interrupt_read(0, &c, &m, &pc), 1u);
  EXPECT_EQ(npsdk::now_us(), 500000u + 6u * 510000u);
  EXPECT_NE(traces().find("get PPU interrupt fail, please check the problem!\n"), std::string::npos);
}

TEST_F(DebuggerTest, ConvertedTableMarksStopsWithClearBits) {
  DPP_DBG_PC_TABLE_T raw = {}, out = {};
  // Conversion inverts the masks of stopped clusters within their widths. The cluster mask 0x01
  // becomes 0x3E (six bits), and cluster 0's ME mask 0x04 becomes 0xFB (eight bits). The parser
  // then finds the clear bits: cluster 0, ME 2, and the PC in word 9 (7 + 0 + 2).
  raw.word[0] = 0x01;
  raw.word[1] = 0x04;
  raw.word[2] = 0x01;  // cluster 1 did not stop: not converted
  raw.word[9] = 0x77;
  ASSERT_EQ(dpp_dbg_pc_addr_conv(&raw, &out), 0u);
  EXPECT_EQ(out.word[0], 0x3Eu);
  EXPECT_EQ(out.word[1], 0xFBu);
  EXPECT_EQ(out.word[2], 0u);
  EXPECT_EQ(out.word[9], 0x77u);
  u32 c, m, pc;
  ASSERT_EQ(dpp_msg_intr_pc_parser(0, out.word, &c, &m, &pc), 0u);
  EXPECT_EQ(std::vector<u32>({c, m, pc}), (std::vector<u32>{0, 2, 0x77}));
}

// ---------------------------------------------------------------- download bracket

TEST_F(DebuggerTest, DownloadStartReturnsAtTheFirstValidRead) {
  u32 ok = 0;
  // Valid comes on the first read, so the start takes one read and no sleep.
  ASSERT_EQ(dpp_dbg_download_start(0, &ok), 0u);
  EXPECT_EQ(ok, 1u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_debug_valid_get"), 1u);
  EXPECT_EQ(npsdk::now_us(), 0u);
}

TEST_F(DebuggerTest, DownloadStartGivesUpAfter103ReadsAnd101Sleeps) {
  // The run is marked started beforehand. A failed download start must leave that mark alone while
  // switching debug mode off.
  dpp_dbg_dbg_mgr_start_set(1);
  npsdk::ppu_debug_valid_script(0, {0});
  u32 ok = 9;
  ASSERT_EQ(dpp_dbg_download_start(0, &ok), 0u);
  EXPECT_EQ(ok, 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_debug_valid_get"), 103u);
  // 103 reads and 101 sleeps of 10 us give a clock of 1010 us.
  EXPECT_EQ(npsdk::now_us(), 101u * 10u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_NE(traces().find("debug start is fail!!!\n"), std::string::npos);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 1u);
  // download_stop returns the code of a failing debug-mode switch unchanged.
  npsdk::ppu_fail("dpp_ppu_debug_en_set", 0x55);
  EXPECT_EQ(dpp_dbg_download_stop(0), 0x55u);
}

TEST_F(DebuggerTest, DownloadStartWhoseValidReadFailsLeavesDebugMode) {
  // A failed valid read returns its own code and still switches debug mode off.
  npsdk::ppu_fail("dpp_ppu_debug_valid_get", 0x777);
  u32 ok = 9;
  EXPECT_EQ(dpp_dbg_download_start(0, &ok), 0x777u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_NE(traces().find("!-- dpp_dbg_download_start Call dpp_ppu_debug_valid_get Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- message server

class DebugServerTest : public DebuggerTest {
 protected:
  Msg req, rsp;
  // The value 7 is one that no reply uses, so a test can see whether the server wrote need.
  u32 need = 7;
  // The cluster goes into the header's cpu_id and the ME into me_id. The sub-header carries the
  // sub-command, the value and the marker 0x5E, which the reply echoes.
  u32 run(u32 sub, u32 value = 0, u32 cluster = 1, u32 me = 2) {
    *req.head() = DPP_MSG_HEAD_T{0, cluster, me, 1, sizeof(DPP_DBG_MSG_T)};
    *req.dbg() = DPP_DBG_MSG_T{sub, value, 0x5Eu, 0};
    return dpp_dbg_debugger_server_run(req.head(), rsp.head(), &need);
  }
};

TEST_F(DebugServerTest, FlagReplies) {
  struct Case {
    u32 sub;
    u8 flag;
  };
  npsdk::ppu_set_empty(0, 1);
  // Each of these sub-commands replies with one flag byte. need becomes 1, and the reply length is
  // 17: the 16-byte sub-header plus the flag at byte 36. The cpu_id, the sub-command and the
  // marker are echoed, and the data length at word 32 is 1.
  for (const Case &c : {Case{0, 1}, Case{1, 1}, Case{13, 0}, Case{14, 1}, Case{15, 0}}) {
    rsp = Msg{};
    need = 7;
    ASSERT_EQ(run(c.sub), 0u) << c.sub;
    EXPECT_EQ(need, 1u);
    EXPECT_EQ(rsp.word(4), 1u);   // cpu_id echoed
    EXPECT_EQ(rsp.word(16), 17u);
    EXPECT_EQ(rsp.word(20), c.sub);
    EXPECT_EQ(rsp.word(28), 0x5Eu);
    EXPECT_EQ(rsp.word(32), 1u);
    EXPECT_EQ(rsp.bytes[36], c.flag) << c.sub;
    EXPECT_EQ(rsp.bytes[37], 0);
  }
  EXPECT_EQ(npsdk::agent_dbg_flag(), 1u);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 0u);  // sub command 1 stopped the run
}

TEST_F(DebugServerTest, CommandsWithoutReply) {
  load_rows(60, 4);
  npsdk::ppu_stop_me(0, 1, 2, 61);
  // Sub-command 2 (step into) sets need to 0. Sub-commands 3 and 5 leave it as it was.
  ASSERT_EQ(run(2), 0u);
  EXPECT_EQ(need, 0u);
  need = 7;
  ASSERT_EQ(run(3), 0u);
  ASSERT_EQ(run(5), 0u);
  EXPECT_EQ(need, 7u);
  // Sub-command 6 sets a breakpoint at the value, 62 (0x3e in the traces). Sub-command 7 clears
  // it, and sub-command 8 clears all breakpoints.
  ASSERT_EQ(run(6, 62), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 62), kTrap);
  EXPECT_EQ(run(6, 62), 1u);  // already set, still printed
  ASSERT_EQ(run(7, 62), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 62), loaded(62));
  ASSERT_EQ(run(8), 0u);
  npsdk::ppu_stop_me(0, 1, 2, 61);
  ASSERT_EQ(run(4), 0u);
  need = 7;
  // With debug mode off, valid never comes. Sub-command 12 then fails with 1, sends nothing and
  // leaves need unchanged.
  EXPECT_EQ(run(12), 1u);  // debug mode is off: never valid, nothing sent
  EXPECT_EQ(need, 7u);
  npsdk::ppu_debug_valid_script(0, {1});
  ASSERT_EQ(run(12), 0u);
  EXPECT_EQ(npsdk::ppu_pkts_sent(0), 1u);
  EXPECT_EQ(need, 0u);
  std::string t = traces();
  size_t at = 0, sets = 0;
  while ((at = t.find("dpp_dbg_break_point_set 0 0x3e\n", at)) != std::string::npos) ++sets, ++at;
  EXPECT_EQ(sets, 2u);
  EXPECT_NE(t.find("dpp_dbg_break_point_clr 0 0x3e\n"), std::string::npos);
  EXPECT_NE(t.find("dpp_dbg_break_point_clr_all\n"), std::string::npos);
  EXPECT_EQ(rsp.word(16), 0u);  // no reply was built
}

TEST_F(DebugServerTest, RegisterAndStopTableReplies) {
  npsdk::regmap_poke(0, 1, 2, 34, {1, 2, 3, 4});
  npsdk::regmap_set_count(0, 34, 4);
  // Width 34 with four words stored: the reply length is 32, the 16-byte sub-header plus 16 data
  // bytes. The width is echoed at word 24, the data length of 16 is at word 32, and the fourth
  // word, 4, is at byte 48.
  ASSERT_EQ(run(9, 34), 0u);
  EXPECT_EQ(need, 1u);
  EXPECT_EQ(rsp.word(16), 32u);
  EXPECT_EQ(rsp.word(24), 34u);
  EXPECT_EQ(rsp.word(32), 16u);
  EXPECT_EQ(rsp.word(48), 4u);
  rsp = Msg{};
  need = 7;
  // A refused width returns 0x1206 and builds no reply.
  EXPECT_EQ(run(9, 37), 0x1206u);
  EXPECT_EQ(need, 7u);
  EXPECT_EQ(rsp.word(16), 0u);

  // The stop-table reply is 236 bytes, the 16-byte sub-header plus 55 table words (220 bytes).
  // With nothing stopped, the converted cluster mask is 0x3F and every other word is 0.
  ASSERT_EQ(run(11), 0u);  // nothing stopped
  EXPECT_EQ(rsp.word(16), 236u);
  EXPECT_EQ(rsp.word(32), 220u);
  EXPECT_EQ(rsp.word(36), 0x3Fu);
  for (u32 w = 1; w < DPP_DBG_PC_TABLE_WORDS; ++w) EXPECT_EQ(rsp.word(36 + 4 * w), 0u) << w;
}

TEST_F(DebugServerTest, StepOfAnMeThatDoesNotExistLeavesTheRunStoppable) {
  ASSERT_EQ(run(0), 0u);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 1u);
  // The step of ME 8 is refused, but only after the server recorded ME 0 as current.
  EXPECT_EQ(run(2, 0, 1, 8), 0x1206u);
  EXPECT_EQ(dpp_dbg_mgr_cur_meid_get(), 0u);
  // Sub-command 0 again stops the run with the recorded ME and starts it once more, so a later
  // debug stop can switch debug mode off.
  ASSERT_EQ(run(0), 0u);  // stops the run with the recorded ME first
  ASSERT_EQ(dpp_dbg_debug_stop(0, dpp_dbg_mgr_cur_clsid_get(), dpp_dbg_mgr_cur_meid_get()), 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_EQ(dpp_dbg_mgr_start_get(), 0u);
}

TEST_F(DebugServerTest, LoadedFlagDropsWhenABeginChunkFails) {
  dpp_mcode_download_present_en_set(0);
  // A full chip image is fed in 256-word chunks, so sub-command 13 reports loaded.
  ASSERT_EQ(feed(0, image_words(32768), 256), 0u);
  ASSERT_EQ(run(13), 0u);
  EXPECT_EQ(rsp.bytes[36], 1u);
  const std::vector<u32> three = {1, 2, 3};  // 12 bytes: refused, but the begin reset the loader's copy
  // The 12-byte begin chunk is refused with 0x500, yet sub-command 13 then reports not loaded.
  EXPECT_EQ(dpp_download_process(0, 0, 12, 1, 0, three.data()), 0x500u);
  ASSERT_EQ(run(13), 0u);
  EXPECT_EQ(rsp.bytes[36], 0u);
}

TEST_F(DebugServerTest, RefusedMessages) {
  *req.head() = DPP_MSG_HEAD_T{0, 0, 0, 0, sizeof(DPP_DBG_MSG_T)};
  EXPECT_EQ(dpp_dbg_debugger_server_run(req.head(), rsp.head(), &need), 1u);
  npsdk::set_dev_mgr_init(0);
  EXPECT_EQ(dpp_dbg_debugger_server_run(req.head(), rsp.head(), &need), 0x607u);
  EXPECT_NE(traces().find("ErrorCode[ 0x607]: Device Manager is not init!!!\n"), std::string::npos);
  npsdk::set_dev_mgr_init(1);
  EXPECT_EQ(run(10), 1u);
  EXPECT_EQ(run(16), 1u);
  EXPECT_EQ(dpp_dbg_debugger_server_run(req.head(), rsp.head(), nullptr), 0x1201u);
  req.head()->msg_len = 8;  // the sub-header is not in the message
  req.head()->msg_type = 1;
  EXPECT_EQ(dpp_dbg_debugger_server_run(req.head(), rsp.head(), &need), 1u);
  EXPECT_EQ(need, 7u);
  EXPECT_EQ(rsp.word(16), 0u);
}

}  // namespace
