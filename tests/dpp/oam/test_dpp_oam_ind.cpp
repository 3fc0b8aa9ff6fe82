// OAM indirect tables: word order through the window, the status poll, the
// operation mutex and failures after the lock.
#include <thread>

#include "dpp_oam.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

// Checks dpp_oam_read and dpp_oam_write, which move an entry between a table and window registers
// through the command register 1843 and status register 1842. For each table type, kOrders lists
// the window registers that words 0, 1, 2 and so on travel through. A read writes the command,
// polls status, then reads the window; a write puts the command and the words first and polls
// last. All of it happens under the OAM mutex, bit 1 of held_mutexes; the tests check the status
// poll's limits, that every failure path after the lock releases the mutex, and that transactions
// from two threads never interleave.
constexpr u32 kStatus = 1842, kCommand = 1843;
constexpr u64 kOamMutex = u64{1} << 1;

// Window registers that words 0, 1, 2, ... of an entry travel through.
struct Order {
  u32 tbl_type;
  std::vector<u32> regs;
};

// The 16-word tables use registers 1945 down to 1934 and then 1847 down to 1844; every order in
// kOrders ends at 1844, so an entry's last word always travels through it.
const std::vector<u32> k16 = {1945, 1944, 1943, 1942, 1941, 1940, 1939, 1938,
                              1937, 1936, 1935, 1934, 1847, 1846, 1845, 1844};
const Order kOrders[] = {
    {0, {1844}},
    {1, {1845, 1844}},
    {2, {1847, 1846, 1845, 1844}},
    {3, {1844}},
    {4, {1845, 1844}},
    {5, {1845, 1844}},
    {6, {1934, 1847, 1846, 1845, 1844}},
    {7, k16},
    {8, k16},
    {9, {1845, 1844}},
    {10, k16},
    {11, {1845, 1844}},
};

class OamIndTest : public NpModuleTest {
 protected:
  // Entry index of table type t holds 0xD000 + 0x100 t + word number, 16 words.
  static void preload_entries(u32 index) {
    for (u32 t = 0; t < 12; ++t) {
      std::vector<u32> words;
      for (u32 i = 0; i < 16; ++i) words.push_back(0xD000 + 0x100 * t + i);
      npsdk::mem_preload(0, t, index, words);
    }
  }
};

TEST_F(OamIndTest, ReadTakesEachWordFromItsWindowRegister) {
  preload_entries(0x123);
  for (const Order &o : kOrders) {
    npsdk::journal_clear();
    // 17 sentinels, one past the longest entry, catch a read that copies past its table's entry.
    std::vector<u32> data(17, 0xEEEEEEEE);
    ASSERT_EQ(dpp_oam_read(0, 0x123, 0x4, o.tbl_type, data.data()), 0u) << o.tbl_type;
    for (size_t i = 0; i < o.regs.size(); ++i)
      EXPECT_EQ(data[i], 0xD000 + 0x100 * o.tbl_type + i) << o.tbl_type << " word " << i;
    EXPECT_EQ(data[o.regs.size()], 0xEEEEEEEEu) << "read past the entry of type " << o.tbl_type;

    const auto j = npsdk::journal();
    ASSERT_EQ(j.size(), 2 + o.regs.size());
    EXPECT_EQ(j[0].op, Op::Write);
    EXPECT_EQ(j[0].reg, kCommand);
    // Read commands are {1, the call's 0x4, table type, index}, and the status poll comes before
    // the window reads.
    EXPECT_EQ(j[0].fields, (std::vector<u32>{1, 0x4, o.tbl_type, 0x123}));
    EXPECT_EQ(j[1].op, Op::Read);
    EXPECT_EQ(j[1].reg, kStatus);
    for (size_t i = 0; i < o.regs.size(); ++i) {
      EXPECT_EQ(j[2 + i].op, Op::Read);
      EXPECT_EQ(j[2 + i].reg, o.regs[i]);
    }
    for (const auto &a : j) EXPECT_EQ(a.held_mutexes, kOamMutex);
    EXPECT_FALSE(npsdk::mutex_held(0, 1));
  }
}

TEST_F(OamIndTest, WritePutsCommandThenWordsThenPolls) {
  for (const Order &o : kOrders) {
    npsdk::journal_clear();
    std::vector<u32> data;
    for (u32 i = 0; i < 16; ++i) data.push_back(0xA0 + i);
    ASSERT_EQ(dpp_oam_write(0, 7, 0, o.tbl_type, data.data()), 0u) << o.tbl_type;
    const auto j = npsdk::journal();
    ASSERT_EQ(j.size(), 2 + o.regs.size());
    EXPECT_EQ(j[0].reg, kCommand);
    // Write commands are {0, 0, table type, index}; the status poll is the last access, after the
    // words.
    EXPECT_EQ(j[0].fields, (std::vector<u32>{0, 0, o.tbl_type, 7}));
    for (size_t i = 0; i < o.regs.size(); ++i) {
      EXPECT_EQ(j[1 + i].op, Op::Write);
      EXPECT_EQ(j[1 + i].reg, o.regs[i]) << o.tbl_type << " word " << i;
      EXPECT_EQ(j[1 + i].fields, std::vector<u32>{0xA0 + static_cast<u32>(i)});
    }
    EXPECT_EQ(j.back().op, Op::Read);
    EXPECT_EQ(j.back().reg, kStatus);
    for (const auto &a : j) EXPECT_EQ(a.held_mutexes, kOamMutex);
    // Only as many words as the table has are stored, although 16 are offered.
    EXPECT_EQ(npsdk::mem_peek(0, o.tbl_type, 7), std::vector<u32>(data.begin(), data.begin() + o.regs.size()))
        << o.tbl_type;
  }
}

TEST_F(OamIndTest, EntryWrittenIsReadBackAndOtherEntriesStayApart) {
  const u32 ma[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  ASSERT_EQ(dpp_oam_write(0, 9, 0, DPP_OAM_TBL_MA_CHK, ma), 0u);
  u32 back[5] = {};
  ASSERT_EQ(dpp_oam_read(0, 9, 0, DPP_OAM_TBL_MA_CHK, back), 0u);
  EXPECT_EQ(std::vector<u32>(back, back + 5), std::vector<u32>(ma, ma + 5));
  // Same index, another table; another index; another device: never written.
  u32 tx[2] = {7, 7}, next[5] = {7, 7, 7, 7, 7};
  ASSERT_EQ(dpp_oam_read(0, 9, 0, DPP_OAM_TBL_TX, tx), 0u);
  ASSERT_EQ(dpp_oam_read(0, 10, 0, DPP_OAM_TBL_MA_CHK, next), 0u);
  EXPECT_EQ(std::vector<u32>(tx, tx + 2), (std::vector<u32>{0, 0}));
  EXPECT_EQ(std::vector<u32>(next, next + 5), (std::vector<u32>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(npsdk::mem_peek(1, DPP_OAM_TBL_MA_CHK, 9).empty());
}

TEST_F(OamIndTest, FailedWriteLeavesTheWordsWrittenSoFar) {
  npsdk::mem_preload(0, DPP_OAM_TBL_TST_PKT, 3, {0xA, 0xB, 0xC, 0xD});
  // Data already preloaded shows exactly which words the failed write reached: only word 0 is
  // replaced.
  npsdk::fail_access(3, 0x77);  // command, word 0, then word 1 fails
  const u32 row[4] = {1, 2, 3, 4};
  EXPECT_EQ(dpp_oam_write(0, 3, 0, DPP_OAM_TBL_TST_PKT, row), 0x77u);
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TST_PKT, 3), (std::vector<u32>{1, 0xB, 0xC, 0xD}));
  EXPECT_FALSE(npsdk::mutex_held(0, 1));
}

TEST_F(OamIndTest, TableTypeBeyondTheTablesMovesNoData) {
  u32 data[2] = {0x11, 0x22};
  // Table type 12 has no window registers: the read leaves data untouched and still returns 0.
  ASSERT_EQ(dpp_oam_read(0, 1, 0, 12, data), 0u);
  EXPECT_EQ(data[0], 0x11u);
  ASSERT_EQ(dpp_oam_write(0, 1, 0, 12, data), 0u);
  const auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 4u);  // command and one status read, twice
  EXPECT_EQ(j[0].fields, (std::vector<u32>{1, 0, 12, 1}));
  EXPECT_EQ(j[2].fields, (std::vector<u32>{0, 0, 12, 1}));
}

TEST_F(OamIndTest, StatusThatNeverClearsGivesExactlyOneHundredReads) {
  npsdk::reg_script_stuck(0, kStatus, 0, 0);
  u32 data[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(dpp_oam_read(0, 0, 0, 6, data), 1u);
  // The poll gives up after 100 reads with 1 and skips every window read, so data keeps its 9s.
  EXPECT_EQ(npsdk::count(Op::Read, kStatus), 100u);
  EXPECT_EQ(npsdk::count(Op::Read, 1844), 0u);
  EXPECT_EQ(data[0], 9u);
  EXPECT_FALSE(npsdk::mutex_held(0, 1));
  EXPECT_EQ(traces(), "\n PLIX  dpp/source/dev/module/oam/dpp_oam:L [ErrorCode:0x1] !-- dpp_oam_read Call "
                      "dpp_oam_ind_reg_status_check Fail!\n");

  npsdk::journal_clear();
  const u32 words[2] = {1, 2};
  EXPECT_EQ(dpp_oam_write(0, 0, 0, 4, words), 1u);
  EXPECT_EQ(npsdk::count(Op::Read, kStatus), 100u);
  EXPECT_FALSE(npsdk::mutex_held(0, 1));
}

TEST_F(OamIndTest, StatusCheckCounts) {
  struct Case {
    u32 busy_reads, count, rc;
    size_t reads;
  } cases[] = {
      {0, 100, 0, 1},    // done at once
      {3, 100, 0, 4},    // done on the fourth read
      {99, 100, 0, 100}, // done on the last allowed read
      {100, 100, 1, 100},
      {0, 1, 0, 1},
      {1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    npsdk::journal_clear();
    npsdk::reg_script_after(0, kStatus, 0, c.busy_reads, 0, 1);
    EXPECT_EQ(dpp_oam_ind_reg_status_check(0, c.count), c.rc) << c.busy_reads << "/" << c.count;
    EXPECT_EQ(npsdk::count(Op::Read, kStatus), c.reads) << c.busy_reads << "/" << c.count;
  }
}

TEST_F(OamIndTest, StatusCheckRefusesCountZeroAfterOneRead) {
  // A count of 0 is refused only after one status read, and the trace carries no device.
  EXPECT_EQ(dpp_oam_ind_reg_status_check(0, 0), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  EXPECT_EQ(npsdk::count(Op::Read, kStatus), 1u);
  EXPECT_EQ(traces(), "\n dpp/source/dev/module/oam/dpp_oam:L[Error:VALUE[val0=0x0] INVALID] [val1=0x1] ! FUNCTION "
                      ":dpp_oam_ind_reg_status_check !\n");
  EXPECT_FALSE(npsdk::captured().at(0).dev.has_value());

  npsdk::fail_access(1, 0x66);
  // A failing status read returns its own code.
  EXPECT_EQ(dpp_oam_ind_reg_status_check(0, 5), 0x66u);
}

TEST_F(OamIndTest, NullDataNeverTakesTheMutex) {
  // An armed fault on the mutex lookup stays armed if nobody asks for a mutex.
  npsdk::fail_mutex(npsdk::MutexOp::Get, 0x5E);
  // Both null checks come before the mutex lookup, so the armed fault is still there for
  // dpp_dev_opr_mutex_get below.
  EXPECT_EQ(dpp_oam_read(0, 0, 0, 0, nullptr), PLIX_PAR_CHK_POINT_NULL);
  EXPECT_EQ(dpp_oam_write(0, 0, 0, 0, nullptr), PLIX_PAR_CHK_POINT_NULL);
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_EQ(traces(), "\n PLIX dpp/source/dev/module/oam/dpp_oam:L[Error:POINT NULL] ! FUNCTION : dpp_oam_read!\n"
                      "\n PLIX dpp/source/dev/module/oam/dpp_oam:L[Error:POINT NULL] ! FUNCTION : dpp_oam_write!\n");
  PLIX_COMM_MUTEX_T *m = nullptr;
  EXPECT_EQ(dpp_dev_opr_mutex_get(0, 1, &m), 0x5Eu);
}

TEST_F(OamIndTest, MutexFailuresBeforeTheTransactionAreReturned) {
  u32 data[1] = {0};
  npsdk::fail_mutex(npsdk::MutexOp::Get, 0x71);
  // Mutex get and lock failures are returned before any access, with nothing left held.
  EXPECT_EQ(dpp_oam_read(0, 0, 0, 0, data), 0x71u);
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x72);
  EXPECT_EQ(dpp_oam_write(0, 0, 0, 0, data), 0x72u);
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_FALSE(npsdk::mutex_held(0, 1));
}

TEST_F(OamIndTest, FailureAfterTheLockReleasesTheMutexAndKeepsItsCode) {
  preload_entries(0);
  struct Case {
    // Access 4 is the second window read of the five-word table type 6.
    u64 failing_access;  // 1 command, 2 status, 3.. window
    bool unlock_fails;
  } cases[] = {{1, false}, {2, false}, {4, false}, {4, true}};
  for (const Case &c : cases) {
    npsdk::capture_begin();
    npsdk::fail_access(c.failing_access, 0xAB);
    if (c.unlock_fails) npsdk::fail_mutex(npsdk::MutexOp::Unlock, 0xCD);
    u32 data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(dpp_oam_read(0, 0, 0, 6, data), 0xABu) << c.failing_access;
    // Even when the failure comes after word 0 was read from its window, data[0] keeps its 1.
    EXPECT_EQ(data[0], 1u) << "a failed read hands back no partial entry";
    EXPECT_FALSE(npsdk::mutex_held(0, 1));
    const std::string text = traces();
    EXPECT_NE(text.find("[ErrorCode:0xab] !-- dpp_oam_read Call "), std::string::npos) << text;
    const std::string unlock_line =
        "File: [dpp/source/dev/module/oam/dpp_oam],Function:[dpp_oam_read],Line:L mutex unlock failed!-->Return "
        "ERROR\n";
    // The access's 0xAB is returned even when the unlock also fails with 0xCD; the unlock failure
    // adds only its trace line.
    EXPECT_EQ(text.find(unlock_line) != std::string::npos, c.unlock_fails) << text;
  }
}

TEST_F(OamIndTest, UnlockFailureOnSuccessIsReported) {
  npsdk::fail_mutex(npsdk::MutexOp::Unlock, 0xCD);
  const u32 word = 5;
  // With the write itself succeeding, the unlock's 0xCD becomes the return code.
  EXPECT_EQ(dpp_oam_write(0, 0, 0, 3, &word), 0xCDu);
  EXPECT_EQ(traces(), "\n PLIX  dpp/source/dev/module/oam/dpp_oam:L [ErrorCode:0xcd] !-- dpp_oam_write Call "
                      "plix_comm_mutex_unlock Fail!\n");
}

// Two threads writing entries of one device: every transaction is whole.
TEST_F(OamIndTest, TransactionsOfOneDeviceNeverInterleave) {
  constexpr int kRounds = 200;
  auto writer = [](u32 tag) {
    for (int i = 0; i < kRounds; ++i) {
      const u32 words[4] = {tag, tag, tag, tag};
      // A failing ASSERT here returns only from the lambda, ending that thread's rounds.
      ASSERT_EQ(dpp_oam_write(0, tag, 0, 2, words), 0u);
    }
  };
  std::thread a(writer, 0xA), b(writer, 0xB);
  a.join();
  b.join();
  const auto j = npsdk::journal();
  // Table type 2 has four words, so each transaction is six accesses: command, four words, status.
  ASSERT_EQ(j.size(), size_t{2 * kRounds * 6});
  for (size_t t = 0; t < j.size(); t += 6) {
    // The writer's tag is also the entry index, the command's fourth field, and every word of the
    // same block must carry it.
    const u32 tag = j[t].fields.at(3);
    EXPECT_EQ(j[t].reg, kCommand);
    for (size_t w = 1; w <= 4; ++w) EXPECT_EQ(j[t + w].fields, std::vector<u32>{tag}) << "transaction at " << t;
    EXPECT_EQ(j[t + 5].reg, kStatus);
    for (size_t w = 0; w < 6; ++w) EXPECT_EQ(j[t + w].held_mutexes, kOamMutex);
  }
}

}  // namespace
