// The parts of the core stand-in that module tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "npsdk_settings.h"
#include "dpp_se_lpm.h"
#include "dpp_stat_se_drv.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_sim.h"

namespace {

// Checks the simulated core library that module tests link against. It covers a register model
// keyed by device slot, register id and row, and indirect windows that move memory entries through
// command and data registers. It also covers scripted reads, write hooks, counted faults, mutexes,
// the list, tree and stack containers, bit and CRC helpers, a debug shell and the loader's
// instruction store. SetUp empties every model with npsdk::reset and calls capture_begin; TearDown
// resets again, so scripts, faults, declared windows and held mutexes cannot reach the next test.
// Each case drives the dpp_ and plix_ calls and inspects the model through the npsdk peek, journal
// and count helpers.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    npsdk::reset();
    npsdk::capture_begin();
  }
  void TearDown() override { npsdk::reset(); }
};

// ---- register model ----

TEST_F(CoreTest, RegisterTableHasOneRowPerId) {
  // A set of the ids seen so far: insert fails on a repeat, which flags that row.
  std::set<u32> ids;
  for (const DPP_REG_INFO_T &r : npsdk::reg_table()) {
    EXPECT_TRUE(ids.insert(r.reg_id).second) << "register " << r.reg_id << " listed twice";
    EXPECT_GT(r.field_num, 0u);
    EXPECT_EQ(dpp_reg_info_get(r.reg_id), dpp_reg_info_get(r.reg_id));
    EXPECT_EQ(dpp_reg_info_get(r.reg_id)->reg_id, r.reg_id);
  }
  EXPECT_EQ(dpp_reg_info_get(0xFFFFFFF0u), nullptr);
}

TEST_F(CoreTest, AccessOutsideTheTableIsRefusedWithoutTouchingFields) {
  struct Case {
    u32 reg, m, n, code;
  } cases[] = {
      {1990, 0, 10, DPP_ERR_REG_OFFSET_INVALID},  // ten rows: 0..9
      {1990, 1, 0, DPP_ERR_REG_OFFSET_INVALID},
      {1850, 0, 1, DPP_ERR_REG_OFFSET_INVALID},
      {7, 0, 0, DPP_ERR_REG_ID_INVALID},
  };
  // Each case is refused by both read and write with its own code. The sentinel in fields[0] shows
  // that a refused read copies nothing back.
  for (const Case &c : cases) {
    u32 fields[2] = {0xAAAA5555u, 0x12345678u};
    EXPECT_EQ(dpp_reg_read(0, c.reg, c.m, c.n, fields), c.code) << c.reg;
    EXPECT_EQ(fields[0], 0xAAAA5555u);
    EXPECT_EQ(dpp_reg_write(0, c.reg, c.m, c.n, fields), c.code) << c.reg;
  }
  // Register 1990 has rows 0..9 of one field, so row 9 is the last valid row and it reads a single
  // zero.
  EXPECT_EQ(npsdk::reg_peek(0, 1990, 0, 9), std::vector<u32>{0});
  u32 f = 1;
  EXPECT_EQ(dpp_reg_write(0, 1990, 0, 9, &f), 0u);
  // A null field buffer is refused even for a valid row.
  EXPECT_EQ(dpp_reg_read(0, 1990, 0, 9, nullptr), PLIX_PAR_CHK_POINT_NULL);
}

TEST_F(CoreTest, RegistersAreKeyedByDeviceSlotAndRow) {
  const u32 cmd[4] = {1, 2, 3, 4};
  // Device 0x13 lands in slot 3, as the peeks show, and device 0 stays all zero, so slots are kept
  // apart.
  ASSERT_EQ(dpp_reg_write(0x13, 1843, 0, 0, cmd), 0u);
  EXPECT_EQ(npsdk::reg_peek(3, 1843, 0, 0), (std::vector<u32>{1, 2, 3, 4}));
  EXPECT_EQ(npsdk::reg_peek(0, 1843, 0, 0), (std::vector<u32>{0, 0, 0, 0}));
  // reg_poke reaches the model directly: reading row 3 returns the poked value, and row 2 of the
  // same register is still 0.
  npsdk::reg_poke(2, 1884, 0, 3, {0x33});
  u32 v = 0;
  ASSERT_EQ(dpp_reg_read(2, 1884, 0, 3, &v), 0u);
  EXPECT_EQ(v, 0x33u);
  ASSERT_EQ(dpp_reg_read(2, 1884, 0, 2, &v), 0u);
  EXPECT_EQ(v, 0u);
}

TEST_F(CoreTest, JournalRecordsAccessesInOrderWithHeldMutexes) {
  PLIX_COMM_MUTEX_T *m = nullptr;
  // Mutexes are fetched per device and type; a held mutex shows as its type's bit in journal
  // entries.
  ASSERT_EQ(dpp_dev_opr_mutex_get(1, 10, &m), 0u);
  u32 v = 5;
  ASSERT_EQ(dpp_reg_write(1, 1850, 0, 0, &v), 0u);
  ASSERT_EQ(plix_comm_mutex_lock(m), 0u);
  EXPECT_TRUE(npsdk::mutex_held(1, 10));
  ASSERT_EQ(dpp_reg_read(1, 1850, 0, 0, &v), 0u);
  ASSERT_EQ(plix_comm_mutex_unlock(m), 0u);
  EXPECT_FALSE(npsdk::mutex_held(1, 10));
  // A second unlock of a mutex that is no longer held is refused.
  EXPECT_EQ(plix_comm_mutex_unlock(m), PLIX_ERR_MUTEX_NOT_HELD);

  const auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].op, npsdk::Op::Write);
  EXPECT_EQ(j[0].held_mutexes, 0u);
  EXPECT_EQ(j[1].op, npsdk::Op::Read);
  EXPECT_EQ(j[1].fields, std::vector<u32>{5});
  // held_mutexes is a bit mask, so holding type 10 gives bit 10.
  EXPECT_EQ(j[1].held_mutexes, u64{1} << 10);
  // The type count itself is refused as a type.
  EXPECT_EQ(dpp_dev_opr_mutex_get(1, NPSDK_OPR_MUTEX_TYPES, &m), DPP_ERR_DEV_MUTEX_TYPE);
}

// ---- indirect windows ----

TEST_F(CoreTest, WindowsUseRegistersOfTheTableAndMemoriesOfTheirOwn) {
  // The model memories that take the same faults count as taken.
  std::set<u32> mems = {npsdk::MemEram,   npsdk::MemDdr,    npsdk::MemEtcam,     npsdk::MemSdt,
                        npsdk::MemFlowpc, npsdk::MemPpuDup, npsdk::MemPktrxTcam};
  // Three PPU instruction memories and sixteen packet RAMs follow their bases.
  for (u32 m = 0; m < 3; ++m) mems.insert(npsdk::MemPpuInstr + m);
  for (u32 r = 0; r < 16; ++r) mems.insert(npsdk::MemPktrxRam + r);
  for (const npsdk::IndWindow &w : npsdk::ind_windows()) {
    const DPP_REG_INFO_T *cmd = dpp_reg_info_get(w.cmd_reg);
    ASSERT_NE(cmd, nullptr) << w.cmd_reg;
    // The op, table and index fields must be field numbers of the command register.
    for (const npsdk::IndField &f : {w.op, w.table, w.index}) EXPECT_LT(f.field, cmd->field_num) << w.cmd_reg;
    std::vector<npsdk::IndReg> regs = w.data;
    regs.push_back(w.status);
    for (const npsdk::IndReg &r : regs) {
      const DPP_REG_INFO_T *info = dpp_reg_info_get(r.reg);
      ASSERT_NE(info, nullptr) << r.reg;
      // Data and status registers must be rows inside their register's m and n sizes.
      EXPECT_TRUE(r.m < info->m_size && r.n < info->n_size) << r.reg;
    }
    for (const npsdk::IndTable &t : w.tables) {
      // A table's entry may not need more words than the window has data registers.
      EXPECT_LE(t.words, w.data.size()) << w.cmd_reg << " table " << t.table;
      // Each table's memory id, mem_base plus table, must be new: neither a model memory nor
      // another window's table.
      EXPECT_TRUE(mems.insert(w.mem_base + t.table).second) << "memory " << w.mem_base + t.table << " shared";
    }
  }
}

// The OAM window, driven by raw register accesses: entry word i of an n-word
// entry sits in window position n - 1 - i.
TEST_F(CoreTest, OamWindowMovesEntryWordsThroughItsRegisters) {
  // Device 2, table 6, entry 40 gets the five words 0x60..0x64.
  npsdk::mem_preload(2, 6, 40, {0x60, 0x61, 0x62, 0x63, 0x64});
  const u32 read_cmd[4] = {1, 0, 6, 40};
  // Writing the command, read op 1 with table 6 and entry 40, runs the read at once.
  ASSERT_EQ(dpp_reg_write(2, 1843, 0, 0, read_cmd), 0u);
  // With five words, word i sits in position 4 - i: positions 0 to 3 are registers 1844 to 1847,
  // and position 4 is 1934.
  const std::pair<u32, u32> expected[] = {{1934, 0x60}, {1847, 0x61}, {1846, 0x62}, {1845, 0x63}, {1844, 0x64}};
  for (auto [reg, word] : expected) EXPECT_EQ(npsdk::reg_peek(2, reg, 0, 0), std::vector<u32>{word}) << reg;
  EXPECT_EQ(npsdk::reg_peek(2, 1935, 0, 0), std::vector<u32>{0}) << "beyond the entry";
  // The status register 1842 reads 1 once the command has run.
  EXPECT_EQ(npsdk::reg_peek(2, 1842, 0, 0), std::vector<u32>{1});

  const u32 write_cmd[4] = {0, 0, 1, 41};  // two words: word 0 in 1845, word 1 in 1844
  ASSERT_EQ(dpp_reg_write(2, 1843, 0, 0, write_cmd), 0u);
  const u32 w0 = 0xA0, w1 = 0xA1, other = 0xFF;
  ASSERT_EQ(dpp_reg_write(2, 1844, 0, 0, &w1), 0u);
  // Each data write reaches the memory at once: after position 0 alone, word 1 holds 0xA1 and word
  // 0 is still 0.
  EXPECT_EQ(npsdk::mem_peek(2, 1, 41), (std::vector<u32>{0, 0xA1}));
  ASSERT_EQ(dpp_reg_write(2, 1845, 0, 0, &w0), 0u);
  ASSERT_EQ(dpp_reg_write(2, 1846, 0, 0, &other), 0u);  // not a position of this entry
  EXPECT_EQ(npsdk::mem_peek(2, 1, 41), (std::vector<u32>{0xA0, 0xA1}));
  EXPECT_TRUE(npsdk::mem_peek(3, 1, 41).empty()) << "memories are per device";

  // After a read command, data writes no longer reach the memory.
  ASSERT_EQ(dpp_reg_write(2, 1843, 0, 0, read_cmd), 0u);
  // The read command ended write mode, so this data write stays in the register.
  ASSERT_EQ(dpp_reg_write(2, 1845, 0, 0, &other), 0u);
  EXPECT_EQ(npsdk::mem_peek(2, 1, 41), (std::vector<u32>{0xA0, 0xA1}));
}

TEST_F(CoreTest, WindowStatusIsDoneUnlessScriptedBusy) {
  u32 v = 7;
  // v starts at 7, so a read that changed nothing would show.
  ASSERT_EQ(dpp_reg_read(0, 1842, 0, 0, &v), 0u);
  EXPECT_EQ(v, 1u) << "an idle engine is ready";
  // A poke sets the status to 0 until the next command completes.
  npsdk::reg_poke(0, 1842, 0, 0, {0});
  ASSERT_EQ(dpp_reg_read(0, 1842, 0, 0, &v), 0u);
  EXPECT_EQ(v, 0u);
  const u32 cmd[4] = {1, 0, 0, 0};
  ASSERT_EQ(dpp_reg_write(0, 1843, 0, 0, cmd), 0u);
  ASSERT_EQ(dpp_reg_read(0, 1842, 0, 0, &v), 0u);
  EXPECT_EQ(v, 1u) << "a command completes";
  // After reg_script_stuck, a command no longer brings the status to 1.
  npsdk::reg_script_stuck(0, 1842, 0, 0);
  ASSERT_EQ(dpp_reg_write(0, 1843, 0, 0, cmd), 0u);
  ASSERT_EQ(dpp_reg_read(0, 1842, 0, 0, &v), 0u);
  EXPECT_EQ(v, 0u) << "the script keeps it busy";
  // fail_access(1, 0x31) fails the very next access with 0x31.
  npsdk::fail_access(1, 0x31);
  const u32 write_cmd[4] = {0, 0, 0, 5};
  EXPECT_EQ(dpp_reg_write(0, 1843, 0, 0, write_cmd), 0x31u);
  const u32 word = 9;
  // The data write itself succeeds, but no write command took effect, so entry 5 is never created.
  ASSERT_EQ(dpp_reg_write(0, 1844, 0, 0, &word), 0u);
  EXPECT_TRUE(npsdk::mem_peek(0, 0, 5).empty()) << "a failed command starts nothing";
}

// Capture memories: a slice-word address written to index 4 selects the word
// that index 5 then reads; the PBU statistics window writes from element 0.
TEST_F(CoreTest, CaptureMemoryAnswersTheSelectedSliceWord) {
  constexpr u32 kPbuCap = 0x7200 + 4, kOdmaCap = 0x7400 + 4;
  // Slice 3 of each capture memory gets the words 10..12 or 20..22.
  npsdk::capture_preload(0, kPbuCap, 3, {10, 11, 12});
  npsdk::capture_preload(0, kOdmaCap, 3, {20, 21, 22});
  // wr_cmd ends in index 4, which takes the address; rd_cmd ends in 5, the index that returns the
  // word.
  const u32 wr_cmd[3] = {0, 4, 4}, rd_cmd[3] = {1, 4, 5};
  // The address puts slice 3 in the upper half and 16 * 2 in the lower part, and the word returned
  // is the preload's third word.
  const u32 addr = 3u << 16 | 16u * 2 | 1u;
  ASSERT_EQ(dpp_reg_write(0, 484, 0, 0, wr_cmd), 0u);
  ASSERT_EQ(dpp_reg_write(0, 482, 0, 0, &addr), 0u);
  // For the PBU pair, 484 is the command register and 482 the data register; after the read
  // command, 482 holds 12.
  ASSERT_EQ(dpp_reg_write(0, 484, 0, 0, rd_cmd), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 482, 0, 0), std::vector<u32>{12});
  // For the ODMA pair, 497 and 498, writing the address alone puts the selected word, 22, into
  // memory index 5, with no read command.
  ASSERT_EQ(dpp_reg_write(0, 497, 0, 0, wr_cmd), 0u);
  ASSERT_EQ(dpp_reg_write(0, 498, 0, 0, &addr), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, kOdmaCap, 5), std::vector<u32>{22});
  const u32 beyond = 3u << 16 | 16u * 9 | 1u;  // a word the slice never had
  ASSERT_EQ(dpp_reg_write(0, 497, 0, 0, wr_cmd), 0u);
  ASSERT_EQ(dpp_reg_write(0, 498, 0, 0, &beyond), 0u);
  // A slice word past the preload reads as 0 and is still written to index 5.
  EXPECT_EQ(npsdk::mem_peek(0, kOdmaCap, 5), std::vector<u32>{0});
  // Device 1 was never touched, so its capture memory is empty.
  EXPECT_TRUE(npsdk::mem_peek(1, kOdmaCap, 5).empty());
}

TEST_F(CoreTest, DriverStoresLogCallsAndFail) {
  ASSERT_EQ(dpp_stat_oam_en_set(0, 1, 0, 1), 0u);
  npsdk::stat_cnt_preload(0, 2, 9, {4, 5});
  u32 data[2] = {};
  // data[1] receives 5, the second preloaded word.
  ASSERT_EQ(dpp_stat_oam_cnt_get(0, 2, 0, 9, 1, data), 0u);
  EXPECT_EQ(data[1], 5u);
  EXPECT_EQ(npsdk::stat_cnt_peek(0, 2, 9), (std::vector<u32>{0, 0})) << "read-to-clear";
  // fail_driver(1, 0x3A) fails the next driver call, and the failed SMMU0 write leaves the row all
  // zero.
  npsdk::fail_driver(1, 0x3A);
  const u32 row[4] = {1, 2, 3, 4};
  EXPECT_EQ(dpp_se_smmu0_ind_write(0, 0x10, 2, 0, row), 0x3Au);
  EXPECT_EQ(npsdk::smmu0_peek(0, 0x10, 2), std::vector<u32>(4, 0));
  // The log keeps failed calls too, with decimal arguments, so 0x10 appears as 16.
  EXPECT_EQ(npsdk::driver_calls(),
            (std::vector<std::string>{"dpp_stat_oam_en_set(0,1,0,1)", "dpp_stat_oam_cnt_get(0,2,0,9,1)",
                                      "dpp_se_smmu0_ind_write(0,16,2,0)"}));
  // fail_init_flag(Get, 0x3B, 2) fails only the second init-flag read; the third succeeds again.
  npsdk::fail_init_flag(npsdk::InitFlagOp::Get, 0x3B, 2);
  u32 flag = 0;
  EXPECT_EQ(dpp_dev_init_flag_get(0, 0, &flag), 0u);
  EXPECT_EQ(dpp_dev_init_flag_get(0, 0, &flag), 0x3Bu);
  EXPECT_EQ(dpp_dev_init_flag_get(0, 0, &flag), 0u);
  npsdk::reset();
  // reset also empties the driver-call log.
  EXPECT_TRUE(npsdk::driver_calls().empty());
}

// A window declared by a test: one packed command word, data in the rows of a
// register array taken in order, and a table wider than the window.
TEST_F(CoreTest, DeclaredWindowDecodesItsCommandWord) {
  // The built-in window count is noted so the declared window can be counted, and then seen
  // removed by reset.
  const size_t builtin = npsdk::ind_windows().size();
  npsdk::ind_window({
      .cmd_reg = 1849,
      .op = {0, 31, 1},
      .table = {0, 24, 4},
      .index = {0, 0, 16},
      .op_read = 1,
      .op_write = 0,
      .status = {1850},
      .status_done = 0x80,
      .data = {{1990, 0, 0}, {1990, 0, 1}, {1990, 0, 2}},
      .order = npsdk::IndOrder::Forward,
      .tables = {{2, 2}, {5, 8}},
      .mem_base = 0x500,
  });
  // Table 5 is eight words wide but the window has only three data rows, so only words 1..3 reach
  // the rows.
  npsdk::mem_preload(0, 0x505, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8});
  // Status starts at 0, so the 0x80 done value seen after the read comes from the command.
  npsdk::reg_poke(0, 1850, 0, 0, {0});
  const u32 read_cmd = 0x8505'1234u;  // read, table 5, entry 0x1234; bits 16..23 belong to no field
  ASSERT_EQ(dpp_reg_write(0, 1849, 0, 0, &read_cmd), 0u);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(npsdk::reg_peek(0, 1990, 0, k), std::vector<u32>{k + 1}) << k;
  EXPECT_EQ(npsdk::reg_peek(0, 1850, 0, 0), std::vector<u32>{0x80});

  const u32 write_cmd = 0x0200'0007u;  // write, table 2, entry 7
  // In forward order, row k holds word k whatever order the rows are written in.
  ASSERT_EQ(dpp_reg_write(0, 1849, 0, 0, &write_cmd), 0u);
  const u32 a = 0xAA, b = 0xBB;
  ASSERT_EQ(dpp_reg_write(0, 1990, 0, 1, &b), 0u);
  ASSERT_EQ(dpp_reg_write(0, 1990, 0, 0, &a), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, 0x502, 7), (std::vector<u32>{0xAA, 0xBB}));

  const u32 unknown_table = 0x8300'0007u;  // table 3 is not behind this window
  // Table 3 is unknown to the window: the command write succeeds, but nothing moves into the data
  // rows.
  ASSERT_EQ(dpp_reg_write(0, 1849, 0, 0, &unknown_table), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 1990, 0, 0), std::vector<u32>{0xAA});
  EXPECT_EQ(npsdk::ind_windows().size(), builtin + 1);
  // reset drops declared windows and keeps only the built-in ones.
  npsdk::reset();
  EXPECT_EQ(npsdk::ind_windows().size(), builtin);
}

// A lost write leaves the entry as it was; a stuck bit keeps its value.
TEST_F(CoreTest, WindowEntriesTakeLostWritesAndStuckBits) {
  // mem_lost_write drops writes to entry 6 of table 1 on device 0; mem_stuck_bit holds bit 4 of
  // word 0 of entry 5 at 1.
  npsdk::mem_lost_write(0, 1, 6);
  npsdk::mem_stuck_bit(0, 1, 5, 0, 4, 1);
  for (u32 entry : {5u, 6u}) {
    const u32 cmd[4] = {0, 0, 1, entry};  // write, table 1 (two words)
    ASSERT_EQ(dpp_reg_write(0, 1843, 0, 0, cmd), 0u);
    const u32 w1 = 0xB, w0 = 0xA;  // reversed: position 0 holds word 1
    ASSERT_EQ(dpp_reg_write(0, 1844, 0, 0, &w1), 0u);
    ASSERT_EQ(dpp_reg_write(0, 1845, 0, 0, &w0), 0u);
  }
  // Word 0 was written as 0xA, and stuck bit 4 adds 0x10, giving 0x1A.
  EXPECT_EQ(npsdk::mem_peek(0, 1, 5), (std::vector<u32>{0x1A, 0xB}));
  // The lost entry never came into being, so it reads empty.
  EXPECT_TRUE(npsdk::mem_peek(0, 1, 6).empty());
}

// ---- scripts, hooks and faults ----

TEST_F(CoreTest, ReadScriptAnswersInOrderThenRepeatsItsLastValue) {
  // Register 1842, row 0 of device 0, answers 0 for two reads and then 1 from then on.
  npsdk::reg_script_after(0, 1842, 0, 2, 0, 1);
  std::vector<u32> seen;
  for (int i = 0; i < 4; ++i) {
    u32 v = 99;
    ASSERT_EQ(dpp_reg_read(0, 1842, 0, 0, &v), 0u);
    seen.push_back(v);
  }
  EXPECT_EQ(seen, (std::vector<u32>{0, 0, 1, 1}));
}

TEST_F(CoreTest, WriteHookSeesTheWrittenFields) {
  std::vector<u32> got;
  // The hook receives the device and the written fields, and a status poked from inside it is
  // visible as soon as the write returns.
  npsdk::on_write(1843, [&](u32 dev, u32, u32, const std::vector<u32> &f) {
    got = f;
    npsdk::reg_poke(dev, 1842, 0, 0, {1});
  });
  const u32 cmd[4] = {1, 0, 6, 42};
  ASSERT_EQ(dpp_reg_write(4, 1843, 0, 0, cmd), 0u);
  EXPECT_EQ(got, (std::vector<u32>{1, 0, 6, 42}));
  EXPECT_EQ(npsdk::reg_peek(4, 1842, 0, 0), std::vector<u32>{1});
}

TEST_F(CoreTest, FaultHitsExactlyTheKthAccessAndChangesNothing) {
  npsdk::reg_poke(0, 1850, 0, 0, {7});
  // fail_access(2, 0xE1) fails only the second access from here on.
  npsdk::fail_access(2, 0xE1);
  u32 v = 0;
  EXPECT_EQ(dpp_reg_read(0, 1850, 0, 0, &v), 0u);
  v = 0xDEAD;
  EXPECT_EQ(dpp_reg_read(0, 1850, 0, 0, &v), 0xE1u);
  EXPECT_EQ(v, 0xDEADu);
  // The fault is used up: the third read works and returns the poked 7.
  EXPECT_EQ(dpp_reg_read(0, 1850, 0, 0, &v), 0u);
  EXPECT_EQ(v, 7u);

  npsdk::fail_access(1, 0xE2, 1851u);  // only accesses of 1851 count
  u32 w = 9;
  // A write to 1850 is not counted, so the first access of 1851 takes the fault.
  EXPECT_EQ(dpp_reg_write(0, 1850, 0, 0, &w), 0u);
  EXPECT_EQ(dpp_reg_write(0, 1851, 0, 0, &w), 0xE2u);
  // The failed write changed nothing, and the journal records its status.
  EXPECT_EQ(npsdk::reg_peek(0, 1851, 0, 0), std::vector<u32>{0});
  EXPECT_EQ(npsdk::journal().back().status, 0xE2u);
}

TEST_F(CoreTest, ARefusedRowCountsAsAnAccessForFaults) {
  // rows is one past the last row, so any access at that row is refused.
  const u32 rows = dpp_reg_info_get(1850)->m_size;
  npsdk::fail_access(2, 0xE3);
  u32 v = 0;
  // The refused read still counts as access 1, so the write after it is access 2 and fails.
  EXPECT_EQ(dpp_reg_read(0, 1850, rows, 0, &v), DPP_ERR_REG_OFFSET_INVALID);
  EXPECT_EQ(dpp_reg_write(0, 1850, 0, 0, &v), 0xE3u);
  EXPECT_EQ(dpp_reg_read(0, 1850, 0, 0, &v), 0u);

  npsdk::fail_access(1, 0xE4, 1850u);  // the refused access completes the fault
  EXPECT_EQ(dpp_reg_write(0, 1850, rows, 0, &v), DPP_ERR_REG_OFFSET_INVALID);
  // The filtered fault was taken by the refused write, so this valid write succeeds.
  EXPECT_EQ(dpp_reg_write(0, 1850, 0, 0, &v), 0u);
}

TEST_F(CoreTest, ResetReleasesMutexesLeftHeld) {
  PLIX_COMM_MUTEX_T *m = nullptr;
  ASSERT_EQ(dpp_dev_opr_mutex_get(3, 1, &m), 0u);
  ASSERT_EQ(plix_comm_mutex_lock(m), 0u);  // leaked by this thread
  PLIX_COMM_MUTEX_T *other = nullptr;
  ASSERT_EQ(dpp_dev_opr_mutex_get(3, 10, &other), 0u);
  std::thread([other] { EXPECT_EQ(plix_comm_mutex_lock(other), 0u); }).join();  // by a thread now gone
  EXPECT_TRUE(npsdk::mutex_held(3, 1));
  EXPECT_TRUE(npsdk::mutex_held(3, 10));
  // reset releases both mutexes, whether held by this thread or by one that has exited, so both
  // can be locked again.
  npsdk::reset();
  EXPECT_FALSE(npsdk::mutex_held(3, 1));
  EXPECT_FALSE(npsdk::mutex_held(3, 10));
  for (PLIX_COMM_MUTEX_T *x : {m, other}) {
    EXPECT_EQ(plix_comm_mutex_lock(x), 0u);
    EXPECT_EQ(plix_comm_mutex_unlock(x), 0u);
  }
  // Only the holder releases.
  ASSERT_EQ(plix_comm_mutex_lock(m), 0u);
  // Another thread's unlock is refused, and the mutex stays held until its owner unlocks it.
  std::thread([m] { EXPECT_EQ(plix_comm_mutex_unlock(m), PLIX_ERR_MUTEX_NOT_HELD); }).join();
  EXPECT_EQ(plix_comm_mutex_unlock(m), 0u);
}

// Holders that block others: every waiter is woken and no two hold at once
// (a plain counter, which ThreadSanitizer checks as well).
TEST_F(CoreTest, ContendedMutexExcludesAndWakesEveryWaiter) {
  PLIX_COMM_MUTEX_T *m = nullptr;
  ASSERT_EQ(dpp_dev_opr_mutex_get(0, 2, &m), 0u);
  constexpr int kThreads = 4, kRounds = 2000;
  // counter is a plain long read and written in two steps, so any overlap between holders would
  // lose increments.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([m, &counter] {
      for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(plix_comm_mutex_lock(m), 0u);
        const long seen = counter;
        if (i % 64 == 0) std::this_thread::yield();  // let the others queue up
        counter = seen + 1;
        ASSERT_EQ(plix_comm_mutex_unlock(m), 0u);
      }
    });
  for (std::thread &t : threads) t.join();
  // 4 threads times 2000 rounds makes 8000 when no increment was lost.
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  // Every lock was matched by an unlock, so no holder remains.
  EXPECT_FALSE(npsdk::mutex_held(0, 2));
}

// Writers of different rows share the SE models' page maps and lock: every
// row reads back as its thread wrote it (ThreadSanitizer checks the lock).
TEST_F(CoreTest, SeModelsTakeConcurrentWriters) {
  constexpr u32 kThreads = 4, kRows = 600;
  std::vector<std::thread> threads;
  for (u32 t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (u32 i = 0; i < kRows; ++i) {
        // i * kThreads + t is distinct for every thread and round, so no two writers share a row.
        const u32 row = (i * kThreads + t) * 97;  // a few pages, made while others write
        u8 data[DPP_SE_ITEM_BYTES] = {}, back[DPP_SE_ITEM_BYTES] = {};
        // Byte 0 names the thread and bytes 1..4 the round, so a row swapped between threads would
        // not compare equal.
        data[0] = static_cast<u8>(t + 1);
        std::memcpy(&data[1], &i, sizeof i);
        ASSERT_EQ(dpp_se_smmu1_ddr_write(0, row, data), 0u);
        // The algorithm address puts the low 16 bits of the same distinct number on top of
        // DPP_ROUTE_RAM_HW_BASE.
        const u32 alg = DPP_ROUTE_RAM_HW_BASE | ((i * kThreads + t) & 0xFFFF);
        ASSERT_EQ(dpp_se_alg_ind_write(0, alg, 512, data), 0u);
        ASSERT_EQ(dpp_se_smmu1_ddr_read(0, row, back), 0u);
        ASSERT_EQ(std::memcmp(data, back, sizeof data), 0) << t << " " << i;
        ASSERT_EQ(dpp_se_alg_ind_read(0, alg, 512, back), 0u);
        ASSERT_EQ(std::memcmp(data, back, sizeof data), 0) << t << " " << i;
      }
    });
  for (std::thread &t : threads) t.join();
}

// Pins the values of four error codes at compile time.
static_assert(PLIX_ERR_POINT_NULL == 0x1201u && PLIX_ERR_VAL_ZERO == 0x1202u &&
              PLIX_ERR_BELOW_MIN == 0x1205u && PLIX_ERR_ABOVE_MAX == 0x1206u);

TEST_F(CoreTest, MutexFaultsAndAllocationFaults) {
  PLIX_COMM_MUTEX_T *m = nullptr;
  // The lock fault fails the next lock with 0x51, and the mutex is not held.
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x51);
  ASSERT_EQ(dpp_dev_opr_mutex_get(0, 1, &m), 0u);
  EXPECT_EQ(plix_comm_mutex_lock(m), 0x51u);
  EXPECT_FALSE(npsdk::mutex_held(0, 1));
  // The unlock fault returns 0x52, yet the mutex ends up released.
  npsdk::fail_mutex(npsdk::MutexOp::Unlock, 0x52);
  ASSERT_EQ(plix_comm_mutex_lock(m), 0u);
  EXPECT_EQ(plix_comm_mutex_unlock(m), 0x52u);
  EXPECT_FALSE(npsdk::mutex_held(0, 1));

  // fail_alloc(2) fails the second allocation; the first still succeeds.
  npsdk::fail_alloc(2);
  void *a = ic_comm_malloc_memory(8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(ic_comm_malloc_memory(8), nullptr);
  ic_comm_free_memory(a);
  // free_count counts frees made through ic_comm_free_memory.
  EXPECT_EQ(npsdk::free_count(), 1u);
}

// ---- containers ----

TEST_F(CoreTest, RedBlackTreeCodesAndAscendingElementList) {
  PLIX_COMM_RB_CFG tree;
  ASSERT_EQ(plix_comm_rb_init(&tree, 0, 4, nullptr), 0u);
  // A fixed seed makes the 200 keys, and so the repeats among them, the same on every run.
  npsdk::random_seed(7);
  std::vector<u32> keys(200);
  std::vector<PLIX_COMM_RB_NODE> nodes(keys.size());
  std::set<u32> expected;
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = plix_comm_random() % 1000;
    nodes[i] = PLIX_COMM_RB_NODE{};
    nodes[i].p_key = &keys[i];
    PLIX_COMM_RB_NODE *found = nullptr;
    const u32 rc = plix_comm_rb_insert(&tree, &nodes[i], &found);
    // std::set decides whether a key is new; a repeat must be refused with KEY_EXIST, and found
    // must point at the node already stored with that key.
    if (expected.insert(keys[i]).second) {
      EXPECT_EQ(rc, 0u);
    } else {
      EXPECT_EQ(rc, PLIX_ERR_RB_KEY_EXIST);
      EXPECT_EQ(*static_cast<u32 *>(found->p_key), keys[i]);
    }
  }
  // Every third key from 0 is deleted; a key that was never inserted returns KEY_NOT_EXIST.
  for (u32 k = 0; k < 1000; k += 3) {
    PLIX_COMM_RB_NODE *removed = nullptr;
    const u32 rc = plix_comm_rb_delete(&tree, &k, &removed);
    EXPECT_EQ(rc, expected.erase(k) ? 0u : PLIX_ERR_RB_KEY_NOT_EXIST) << k;
  }
  std::vector<u32> walked;
  // The tree keeps its nodes in a linked list in ascending key order, so the walk must equal the
  // sorted set.
  for (PLIX_COMM_DLINK_NODE *n = tree.list.first; n; n = n->next)
    walked.push_back(*static_cast<u32 *>(static_cast<PLIX_COMM_RB_NODE *>(n->data)->p_key));
  EXPECT_EQ(walked, std::vector<u32>(expected.begin(), expected.end()));
  EXPECT_EQ(tree.list.count, expected.size());
  for (u32 k : expected) {
    PLIX_COMM_RB_NODE *out = nullptr;
    EXPECT_EQ(plix_comm_rb_search(&tree, &k, &out), 0u);
  }
}

TEST_F(CoreTest, AvlTreeOrdersByItsCompareAndRefusesDuplicates) {
  struct Rec {
    u32 usage, number;
  };
  // Orders by usage first and number second, and returns 0 only for equal pairs.
  auto cmp = [](const void *a, const void *b, u32) -> s32 {
    const Rec *x = static_cast<const Rec *>(a), *y = static_cast<const Rec *>(b);
    if (x->usage != y->usage) return x->usage < y->usage ? -1 : 1;
    return x->number < y->number ? -1 : (x->number > y->number ? 1 : 0);
  };
  PLIX_COMM_AVL_CFG tree;
  // With capacity 3, the fourth insert below is refused.
  ASSERT_EQ(plix_comm_avl_init(&tree, 3, sizeof(Rec), cmp), 0u);
  Rec recs[4] = {{5, 1}, {2, 9}, {5, 0}, {1, 1}};
  PLIX_COMM_AVL_NODE nodes[4] = {};
  for (int i = 0; i < 3; ++i) {
    nodes[i].p_key = &recs[i];
    ASSERT_EQ(plix_comm_avl_insert(&tree, &nodes[i]), 0u);
  }
  nodes[3].p_key = &recs[3];
  EXPECT_EQ(plix_comm_avl_insert(&tree, &nodes[3]), PLIX_ERR_AVL_FULL);
  // Re-inserting a key that is present reports KEY_EXIST even while the tree is full.
  EXPECT_EQ(plix_comm_avl_insert(&tree, &nodes[0]), PLIX_ERR_AVL_KEY_EXIST);
  std::vector<const Rec *> order;
  for (auto *n = plix_comm_avl_first(&tree); n; n = plix_comm_avl_next(n)) order.push_back(static_cast<Rec *>(n->p_key));
  // Ascending order is {2,9}, then {5,0} before {5,1}, because number breaks the usage tie.
  EXPECT_EQ(order, (std::vector<const Rec *>{&recs[1], &recs[2], &recs[0]}));
  Rec absent{9, 9};
  EXPECT_EQ(plix_comm_avl_delete(&tree, &absent, nullptr), PLIX_ERR_AVL_KEY_NOT_EXIST);
}

// Equal keys stay in the order they came (the route manager's item lists
// rely on it for the order keys are written in); a node that is in no list,
// or in another, is refused and nothing changes.
TEST_F(CoreTest, DoublyLinkedListEqualKeysKeepTheirOrderAndDelRefusesStrangers) {
  struct Rec {
    u32 key, seq;
  };
  const Rec recs[] = {{24, 0}, {16, 1}, {24, 2}, {8, 3}, {16, 4}, {24, 5}, {8, 6}, {32, 7}};
  PLIX_COMM_DLINK_NODE nodes[std::size(recs)];
  PLIX_COMM_DLINK_HEAD head;
  // A maximum of 0 takes all eight nodes here.
  ASSERT_EQ(plix_comm_double_link_init(0, &head), 0u);
  auto by_key = [](const void *a, const void *b, void *) -> s32 {
    const u32 x = static_cast<const Rec *>(a)->key, y = static_cast<const Rec *>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
  };
  for (size_t i = 0; i < std::size(recs); ++i) {
    nodes[i] = PLIX_COMM_DLINK_NODE{const_cast<Rec *>(&recs[i]), nullptr, nullptr};
    ASSERT_EQ(plix_comm_double_link_insert_sort(&nodes[i], &head, by_key, nullptr), 0u);
  }
  // Walks the list both ways; the backward walk must give the same sequence, so the prev links
  // agree with the next links.
  auto seqs = [&] {
    std::vector<u32> out;
    for (auto *n = head.first; n; n = n->next) out.push_back(static_cast<const Rec *>(n->data)->seq);
    std::vector<u32> back;
    for (auto *n = head.last; n; n = n->prev) back.insert(back.begin(), static_cast<const Rec *>(n->data)->seq);
    EXPECT_EQ(out, back);
    return out;
  };
  // Keys run 8, 16, 24, 32, and within a key the earlier record comes first: 3 before 6, and 0
  // before 2 before 5.
  EXPECT_EQ(seqs(), (std::vector<u32>{3, 6, 1, 4, 0, 2, 5, 7}));
  // Found from the end, the place is the same; a full list refuses.
  PLIX_COMM_DLINK_NODE back_nodes[std::size(recs)];
  PLIX_COMM_DLINK_HEAD back;
  // This list holds at most eight nodes, so the ninth insert below is refused.
  ASSERT_EQ(plix_comm_double_link_init(std::size(recs), &back), 0u);
  for (size_t i = 0; i < std::size(recs); ++i) {
    back_nodes[i] = PLIX_COMM_DLINK_NODE{const_cast<Rec *>(&recs[i]), nullptr, nullptr};
    ASSERT_EQ(plix_comm_double_link_insert_sort_back(&back_nodes[i], &back, by_key, nullptr), 0u);
  }
  std::vector<u32> back_seqs;
  for (auto *n = back.first; n; n = n->next) back_seqs.push_back(static_cast<const Rec *>(n->data)->seq);
  EXPECT_EQ(back_seqs, (std::vector<u32>{3, 6, 1, 4, 0, 2, 5, 7}));
  EXPECT_EQ(static_cast<const Rec *>(back.last->prev->data)->seq, 5u);
  PLIX_COMM_DLINK_NODE extra{const_cast<Rec *>(&recs[0]), nullptr, nullptr};
  EXPECT_EQ(plix_comm_double_link_insert_sort_back(&extra, &back, by_key, nullptr), PLIX_ERR_DLINK_FULL);

  PLIX_COMM_DLINK_NODE loose{nullptr, nullptr, nullptr};
  PLIX_COMM_DLINK_HEAD other;
  ASSERT_EQ(plix_comm_double_link_init(0, &other), 0u);
  PLIX_COMM_DLINK_NODE alone{nullptr, nullptr, nullptr};
  ASSERT_EQ(plix_comm_double_link_insert_last(&alone, &other), 0u);
  // A node that was never linked, and a node of other, are both absent from head.
  EXPECT_EQ(plix_comm_double_link_del(&loose, &head), PLIX_ERR_DLINK_NOT_FOUND);
  EXPECT_EQ(plix_comm_double_link_del(&alone, &head), PLIX_ERR_DLINK_NOT_FOUND);
  EXPECT_EQ(plix_comm_double_link_del(&nodes[3], &other), PLIX_ERR_DLINK_NOT_FOUND);  // first of head
  // The refusals left both counts unchanged.
  EXPECT_EQ(head.count, std::size(recs));
  EXPECT_EQ(other.count, 1u);

  for (size_t i : {3u, 7u, 2u}) ASSERT_EQ(plix_comm_double_link_del(&nodes[i], &head), 0u);  // first, last, middle
  EXPECT_EQ(seqs(), (std::vector<u32>{6, 1, 4, 0, 5}));
  EXPECT_EQ(plix_comm_double_link_del(&nodes[2], &head), PLIX_ERR_DLINK_NOT_FOUND);  // already out
  EXPECT_EQ(head.count, 5u);
}

TEST_F(CoreTest, DoublyLinkedListMaximumOrderAndRelease) {
  PLIX_COMM_DLINK_HEAD head;
  ASSERT_EQ(plix_comm_double_link_init(3, &head), 0u);
  // Declared static so the lambda, which captures nothing, can reach it.
  static int freed = 0;
  freed = 0;
  for (u32 pc : {30u, 10u, 20u}) {
    auto *rec = static_cast<u32 *>(ic_comm_malloc_memory(sizeof(u32)));
    *rec = pc;
    auto *node = static_cast<PLIX_COMM_DLINK_NODE *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_DLINK_NODE)));
    *node = PLIX_COMM_DLINK_NODE{rec, nullptr, nullptr};
    // With a null compare the records still come out ascending, 10, 20, 30.
    ASSERT_EQ(plix_comm_double_link_insert_sort(node, &head, nullptr, nullptr), 0u);
  }
  PLIX_COMM_DLINK_NODE extra{nullptr, nullptr, nullptr};
  EXPECT_EQ(plix_comm_double_link_insert_last(&extra, &head), PLIX_ERR_DLINK_FULL);
  std::vector<u32> order;
  for (auto *n = head.first; n; n = n->next) order.push_back(*static_cast<u32 *>(n->data));
  EXPECT_EQ(order, (std::vector<u32>{10, 20, 30}));

  u32 key = 20, exists = 0;
  // insert_cmp reports through exists that 20 is already present.
  ASSERT_EQ(plix_comm_double_link_insert_cmp(&head, &key, &exists), 0u);
  EXPECT_EQ(exists, 1u);
  auto free_rec = [](void *p) {
    ++freed;
    ic_comm_free_memory(p);
  };
  // del_pos finds the node by key, hands its record to free_rec and unlinks it; the second attempt
  // finds nothing.
  EXPECT_EQ(plix_comm_double_link_del_pos(&head, &key, free_rec), 0u);
  EXPECT_EQ(plix_comm_double_link_del_pos(&head, &key, free_rec), PLIX_ERR_DLINK_NOT_FOUND);
  EXPECT_EQ(head.count, 2u);
  EXPECT_EQ(plix_comm_dlink_release(&head, free_rec), 0u);
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(head.count, 0u);
  // Records are freed by free_rec and nodes by the list itself, so all six allocations are
  // returned.
  EXPECT_EQ(npsdk::free_count(), npsdk::alloc_count());
}

TEST_F(CoreTest, MergeInsertQueuesDataOnceAndRespectsTheMaximum) {
  PLIX_COMM_DLINK_HEAD head;
  ASSERT_EQ(plix_comm_double_link_init(2, &head), 0u);
  u32 item_a = 1, item_b = 1, item_c = 3;  // a and b equal in value, distinct items
  PLIX_COMM_DLINK_NODE n1{&item_a, nullptr, nullptr}, n2{&item_a, nullptr, nullptr};
  PLIX_COMM_DLINK_NODE n3{&item_b, nullptr, nullptr}, n4{&item_c, nullptr, nullptr};
  auto order = [&] {
    std::vector<const void *> v;
    for (auto *n = head.first; n; n = n->next) v.push_back(n->data);
    return v;
  };
  u32 linked = 9;
  ASSERT_EQ(plix_comm_double_link_insert_merge(&n1, &head, 1, &linked), 0u);
  EXPECT_EQ(linked, 1u);
  // Merging goes by data pointer: n2 carries item_a, which is already queued, so n2 is not linked
  // and its links stay null.
  ASSERT_EQ(plix_comm_double_link_insert_merge(&n2, &head, 1, &linked), 0u);
  EXPECT_EQ(linked, 0u) << "item a queued twice";
  EXPECT_EQ(n2.prev, nullptr);
  EXPECT_EQ(n2.next, nullptr);
  // With flag 0, n3's item went ahead of item_a, as order() shows.
  ASSERT_EQ(plix_comm_double_link_insert_merge(&n3, &head, 0, &linked), 0u);
  EXPECT_EQ(linked, 1u) << "another item with equal contents is another item";
  EXPECT_EQ(order(), (std::vector<const void *>{&item_b, &item_a}));
  EXPECT_EQ(head.count, 2u);

  // Full: a new item is refused with the list's code, a queued one still merges.
  linked = 9;
  // The list's maximum is 2, so a new item is refused with DLINK_FULL and linked is set to 0.
  EXPECT_EQ(plix_comm_double_link_insert_merge(&n4, &head, 1, &linked), PLIX_ERR_DLINK_FULL);
  EXPECT_EQ(linked, 0u);
  EXPECT_EQ(plix_comm_double_link_insert_merge(&n2, &head, 1, &linked), 0u);
  EXPECT_EQ(linked, 0u);
  // n1 itself is already in the list; merging it again succeeds and changes nothing.
  EXPECT_EQ(plix_comm_double_link_insert_merge(&n1, &head, 1, &linked), 0u) << "a node already linked";
  EXPECT_EQ(head.count, 2u);
  EXPECT_EQ(order(), (std::vector<const void *>{&item_b, &item_a}));

  EXPECT_EQ(plix_comm_double_link_insert_merge(nullptr, &head, 1, &linked), PLIX_PAR_CHK_POINT_NULL);
  EXPECT_EQ(plix_comm_double_link_insert_merge(&n4, &head, 1, nullptr), PLIX_PAR_CHK_POINT_NULL);
}

TEST_F(CoreTest, IndexStackRunsEmptyWith0x1804) {
  PLIX_COMM_LISTSTACK_T *s = nullptr;
  ASSERT_EQ(plix_comm_liststack_create(3, &s), 0u);
  u32 idx[3];
  for (u32 &i : idx) ASSERT_EQ(plix_comm_liststack_alloc(s, &i), 0u);
  // Indexes are handed out from 0 upward.
  EXPECT_EQ(idx[0], 0u);
  EXPECT_EQ(idx[2], 2u);
  u32 more = 0;
  EXPECT_EQ(plix_comm_liststack_alloc(s, &more), 0x1804u);
  EXPECT_EQ(plix_comm_liststack_free(s, 1), 0u);
  // Freeing an index twice, or freeing one outside 0..2, gives LISTSTACK_INDEX.
  EXPECT_EQ(plix_comm_liststack_free(s, 1), PLIX_ERR_LISTSTACK_INDEX);
  EXPECT_EQ(plix_comm_liststack_free(s, 3), PLIX_ERR_LISTSTACK_INDEX);
  EXPECT_EQ(plix_comm_liststack_alloc(s, &more), 0u);
  // The freed index 1 is the next one handed out.
  EXPECT_EQ(more, 1u);
  EXPECT_EQ(plix_comm_liststack_destroy(s), 0u);

  npsdk::fail_alloc(2);
  // The second allocation inside create fails; create frees what it had taken, so frees equal
  // allocations.
  EXPECT_EQ(plix_comm_liststack_create(3, &s), PLIX_ERR_LISTSTACK_ALLOC);
  EXPECT_EQ(npsdk::free_count(), npsdk::alloc_count());
}

// ---- byte, bit and CRC helpers, against published check values ----

TEST_F(CoreTest, CrcCheckValues) {
  // The ASCII digits 1 to 9 are the usual check input for these polynomials.
  const u8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(dpp_crc16_calc(check, 9, 0x1021), 0x31C3);      // CRC-16/XMODEM
  EXPECT_EQ(dpp_crc16_calc(check, 9, 0x8005), 0xFEE8);      // CRC-16/UMTS
  EXPECT_EQ(dpp_crc32_calc(check, 9, 0x04C11DB7), ~0x765E7680u);  // CRC-32/CKSUM without its final xor
}

TEST_F(CoreTest, SwapAndBitReader) {
  u8 buf[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  // Bytes are reversed within each group of four, so 11 22 33 44 becomes 44 33 22 11.
  plix_comm_swap(buf, 8);
  EXPECT_EQ(std::vector<u8>(buf, buf + 8), (std::vector<u8>{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
  u8 two[2] = {0xAB, 0xCD};
  // A two-byte buffer is reversed as well.
  plix_comm_swap(two, 2);
  EXPECT_EQ(two[0], 0xCD);

  // 32-bit buffer 0x80 0x0F 0xF0 0x01: bit 31 set, bits 19..12 = 0xFF, bit 0 set.
  const u8 bits[4] = {0x80, 0x0F, 0xF0, 0x01};
  u32 v = 0;
  // The arguments are the highest bit and a width, so bit 31 with width 1 gives the top bit.
  ASSERT_EQ(plix_comm_read_bits(bits, 32, &v, 31, 1), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(plix_comm_read_bits(bits, 32, &v, 19, 8), 0u);
  EXPECT_EQ(v, 0xFFu);
  // Width 32 from bit 31 returns the whole buffer, read high byte first.
  ASSERT_EQ(plix_comm_read_bits(bits, 32, &v, 31, 32), 0u);
  EXPECT_EQ(v, 0x800FF001u);
  // The word reader: word 0 holds the top bits, each word in host order.
  const u32 desc[2] = {0x80000001u, 0x0000F00Fu};
  const auto *dp = reinterpret_cast<const u8 *>(desc);
  // Bit 63 is bit 31 of desc[0], and bit 32 is its bit 0.
  ASSERT_EQ(plix_comm_read_bits_ex(dp, 64, &v, 63, 1), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(plix_comm_read_bits_ex(dp, 64, &v, 32, 1), 0u);
  EXPECT_EQ(v, 1u);
  // Bits 15..8 fall in desc[1] = 0xF00F and give 0xF0.
  ASSERT_EQ(plix_comm_read_bits_ex(dp, 64, &v, 15, 8), 0u);
  EXPECT_EQ(v, 0xF0u);
  ASSERT_EQ(plix_comm_read_bits_ex(dp, 64, &v, 33, 4), 0u);  // spans the two words
  // Bits 33..30 are desc[0]'s bits 1 and 0 (0 and 1) followed by desc[1]'s bits 31 and 30 (0 and
  // 0), which is 0b0100 = 4.
  EXPECT_EQ(v, 0x4u);
  EXPECT_EQ(plix_comm_read_bits_ex(dp, 48, &v, 3, 1), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  // Bit 32 of a 32-bit buffer is past the top, and from bit 3 a width of 5 would run below bit 0.
  EXPECT_EQ(plix_comm_read_bits_ex(bits, 32, &v, 32, 1), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  EXPECT_EQ(plix_comm_read_bits_ex(bits, 32, &v, 3, 5), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  // The high word comes first, so 0x1 and 0x2 make 0x100000002; the mask takes the top 4 of 32
  // bits.
  EXPECT_EQ(PLIX_COMM_COUNTER64_BUILD(0x1, 0x2), 0x100000002ull);
  EXPECT_EQ(PLIX_COMM_GET_MASK_VALUE(32, 4), 0xF0000000u);
}

// ---- debug shell ----

u32 g_shell_args[3];
// Records its three arguments for the checks and returns a value that the shell hands back.
u32 diag_probe(u32 dev_id, u32 a, u32 b) {
  g_shell_args[0] = dev_id;
  g_shell_args[1] = a;
  g_shell_args[2] = b;
  return 0x77;
}

TEST_F(CoreTest, ShellCallsByNameWithIntegerArguments) {
  npsdk::shell_register("diag_probe", diag_probe);
  u32 result = 0;
  // Arguments are parsed as decimal or 0x hex, and an argument left out is passed as 0.
  ASSERT_EQ(npsdk::shell_run("diag_probe 1 0x10", &result), 0u);
  EXPECT_EQ(result, 0x77u);
  EXPECT_EQ(g_shell_args[0], 1u);
  EXPECT_EQ(g_shell_args[1], 16u);
  EXPECT_EQ(g_shell_args[2], 0u);
  // Refused: four arguments for three parameters, a non-number, and 2^32, which does not fit in 32
  // bits.
  EXPECT_EQ(npsdk::shell_run("diag_probe 1 2 3 4", &result), NPSDK_SHELL_ERR_ARGS);
  EXPECT_EQ(npsdk::shell_run("diag_probe 1 x2", &result), NPSDK_SHELL_ERR_ARGS);
  EXPECT_EQ(npsdk::shell_run("diag_probe 4294967296", &result), NPSDK_SHELL_ERR_ARGS);
  EXPECT_EQ(npsdk::shell_run("diag_nothing 0", &result), NPSDK_SHELL_ERR_NOT_FOUND);
}

// The loader's copy and the instruction memories keep their storage across an
// emptying and a reset; what was written must read as zero afterwards, at
// both ends of the copy and through the pointer handed out.
TEST_F(CoreTest, LoaderCopyAndInstructionRowsReadZeroAfterEmptyingOrReset) {
  // Writes both ends of the copy (pc 5 and the last pc), a dpp_loader_bp_set at 9, pc 200 through
  // the handed-out list, and row 17 of instruction memory 2.
  auto written = [] {
    EXPECT_EQ(dpp_loader_local_instr_add(0, 5, 0x11, 0x22), 0u);
    EXPECT_EQ(dpp_loader_local_instr_add(0, DPP_PPU_INSTR_NUM - 1, 0x33, 0x44), 0u);
    EXPECT_EQ(dpp_loader_bp_set(0, 9), 0u);
    DPP_LOADER_INSTR_T *list = dpp_loader_get_mc_code_list(0);
    ASSERT_NE(list, nullptr);
    list[200].high = 0x55;
    const u32 row[DPP_PPU_INSTR_ROW_WORDS] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(dpp_ppu_instr_ind_reg_write(0, 2, 17, row), 0u);
  };
  auto zero = [] {
    for (u32 pc : {5u, 9u, 200u, DPP_PPU_INSTR_NUM - 1}) {
      const DPP_LOADER_INSTR_T r = npsdk::loader_instr(0, pc);
      EXPECT_EQ(r.mark | r.low | r.high, 0u) << pc;
    }
  };
  written();
  // dpp_loader_init must clear every word that the writes above set.
  ASSERT_EQ(dpp_loader_init(0), 0u);
  zero();
  written();
  ASSERT_EQ(dpp_loader_reset(0), 0u);
  zero();
  written();
  // npsdk::reset clears the loader copy and the instruction row, and sets the written-row count
  // back to 0.
  npsdk::reset();
  zero();
  EXPECT_EQ(npsdk::ppu_row(0, 2, 17), npsdk::InstrRow{});
  EXPECT_EQ(npsdk::ppu_rows_written(0, 2), 0u);
}

}  // namespace
