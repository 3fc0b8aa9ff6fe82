// PBU and IDMA: accessors, thresholds and init, windows, counters.
#include <cstring>

#include "dpp_pbu.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

// Drives the PBU and IDMA driver calls against the npsdk register and memory model, then checks
// what they leave in registers, window memories and the access journal. Tests read registers back
// with peek, fill window memories with mem_preload, and arm faults on an access, a mutex or the
// init flag just before the call they target. journal_clear must come before any call whose
// journal is then inspected. Windowed accesses must hold exactly the kNppuMutex mask (bit 10, the
// mutex tested by mutex_held(0, 10)), and every path, failing ones included, must leave it
// released.
constexpr u64 kNppuMutex = u64{1} << 10;
// Window memory ids as seen by mem_preload and mem_peek; the window's memory number is added on,
// so dpp_pbu_stat_ind_rd(0, 1, 4, ...) reads index 1 of kStatMem + 4.
constexpr u32 kCfgMem = 0x7100, kStatMem = 0x7200, kIdmaMem = 0x7300;

class PbuTest : public NpModuleTest {};

// Fields of one row of a register on device 0, as the model holds them after the driver's writes.
std::vector<u32> peek(u32 reg, u32 row = 0) { return npsdk::reg_peek(0, reg, 0, row); }

// One journal entry without its mutex mask, so expect_access compares only op, register, n and
// fields.
struct Access {
  Op op;
  u32 reg;
  u32 n;
  std::vector<u32> fields;
};

// The journal as (op, register, row, fields), each access made under the type-10 mutex.
std::vector<Access> locked_journal() {
  std::vector<Access> v;
  for (const auto &a : npsdk::journal()) {
    // Equality, not a bit test: an access made with no mutex, or with another one also held, fails
    // here, and the register is printed with the failure.
    EXPECT_EQ(a.held_mutexes, kNppuMutex) << a.reg;
    v.push_back({a.op, a.reg, a.n, a.fields});
  }
  return v;
}

void expect_access(const Access &a, Op op, u32 reg, std::vector<u32> fields, u32 n = 0) {
  EXPECT_EQ(a.op, op);
  EXPECT_EQ(a.reg, reg);
  EXPECT_EQ(a.n, n) << reg;
  EXPECT_EQ(a.fields, fields) << reg;
}

TEST_F(PbuTest, PlainAccessorsRangesAndRows) {
  struct Case {
    u32 (*set)(u32, u32);
    u32 (*get)(u32, u32 *);
    u32 reg, min, max;
  };
  // Each row is a setter and getter pair, their register and the accepted range; both bounds are
  // inclusive, so max is taken and max + 1 refused.
  const Case cases[] = {
      {dpp_pbu_mc_diff_th_set, dpp_pbu_mc_diff_th_get, 1710, 5, 255},
      {dpp_pbu_lif_total_th_set, dpp_pbu_lif_total_th_get, 473, 0, 16384},
      {dpp_pbu_idma_total_th_set, dpp_pbu_idma_total_th_get, 472, 0, 16380},
      {dpp_idma_cfg_cnt_ovfl_mode_set, dpp_idma_cfg_cnt_ovfl_mode_get, 456, 0, 1},
      {dpp_pbu_cnt_ovfl_mode_set, dpp_pbu_cnt_ovfl_mode_get, 479, 0, 1},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(c.set(0, c.max), 0u) << c.reg;
    EXPECT_EQ(peek(c.reg), std::vector<u32>{c.max});
    u32 v = 0;
    ASSERT_EQ(c.get(0, &v), 0u);
    EXPECT_EQ(v, c.max);
    // Cleared so the check below sees only the refused calls, which proves the range check runs
    // before any register access.
    npsdk::journal_clear();
    EXPECT_EQ(c.set(0, c.max + 1), 0x1206u) << c.reg;
    // A minimum of 0 has no lower case to try: min - 1 would wrap to 0xFFFFFFFF and hit the upper
    // check instead.
    if (c.min > 0) {
      EXPECT_EQ(c.set(0, c.min - 1), 0x1205u);
    }
    EXPECT_TRUE(npsdk::journal().empty());
  }
  // The two overflow modes are separate registers.
  ASSERT_EQ(dpp_idma_cfg_cnt_ovfl_mode_set(0, 0), 0u);
  // 9 is a sentinel; 1 is what the loop's last case left in register 479, and clearing the IDMA
  // mode in register 456 must not change it.
  u32 v = 9;
  ASSERT_EQ(dpp_pbu_cnt_ovfl_mode_get(0, &v), 0u);
  EXPECT_EQ(v, 1u);
}

TEST_F(PbuTest, BackupHooksKeepNothing) {
  // Outputs start at 7 so that a getter leaving them alone would fail; both getters write 0, and
  // null pointers are accepted with 0 returned.
  u32 a = 7, b = 7, size = 7;
  EXPECT_EQ(dpp_pbu_glb_mgr_get(0, &a, &b), 0u);
  EXPECT_EQ(a + b, 0u);
  EXPECT_EQ(dpp_pbu_glb_size_get(0, &size), 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(dpp_pbu_glb_mgr_get(0, nullptr, nullptr), 0u);
  EXPECT_EQ(dpp_pbu_glb_mgr_set(0, 0, nullptr), 0u);
}

TEST_F(PbuTest, McCosParaValidatesBeforeWriting) {
  DPP_PBU_MC_COS_PARA_T p{};
  u32 th[8] = {10, 20, 30, 40, 50, 60, 70, 80}, mode[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  // The memcpy calls assume the eight thresholds, and the eight modes, are each laid out as
  // consecutive u32 fields starting at mc_cos0_th and mc_cos0_mode.
  std::memcpy(&p.mc_cos0_th, th, sizeof th);
  std::memcpy(&p.mc_cos0_mode, mode, sizeof mode);
  ASSERT_EQ(dpp_pbu_mc_cos_para_set(0, &p), 0u);
  // Each register packs two COS: register 475 holds mode 1, mode 0, threshold 1, threshold 0,
  // giving {0, 1, 20, 10}; register 478 holds COS 7 and 6 the same way.
  EXPECT_EQ(peek(475), (std::vector<u32>{0, 1, 20, 10}));
  EXPECT_EQ(peek(478), (std::vector<u32>{0, 1, 80, 70}));
  DPP_PBU_MC_COS_PARA_T back{};
  ASSERT_EQ(dpp_pbu_mc_cos_para_get(0, &back), 0u);
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
  p.mc_cos3_th = 25;  // below COS 2
  npsdk::journal_clear();
  // The out-of-order threshold is refused with 0x1205 before register 475 is touched, so the whole
  // record is checked before any write.
  EXPECT_EQ(dpp_pbu_mc_cos_para_set(0, &p), 0x1205u);
  EXPECT_TRUE(npsdk::journal().empty());
}

TEST_F(PbuTest, PortThresholdRecords) {
  DPP_PBU_PORT_TH_T th{2036, 2000, 2000, 1, 2, 3, 5, 4, 6, 7, 8};  // COS 3 above COS 4
  EXPECT_EQ(dpp_pbu_port_th_set(0, 3, &th), 0x1206u);
  th.idma_th_cos3 = 4;
  th.idma_th_cos7 = 16381;
  // Even after COS 3 is lowered to 4 and idma_th_cos7 raised to 16381 the record is refused, so no
  // threshold is written for port 3.
  EXPECT_EQ(dpp_pbu_port_th_set(0, 3, &th), 0x1206u);
  DPP_PBU_PORT_COS_TH_T cos{1, 2, 3, 4, 5, 6, 7, 8};
  npsdk::journal_clear();
  // Port 60 is accepted yet makes no register access; port 119 is refused, and port 113 is stored
  // in row 56 of register 518.
  EXPECT_EQ(dpp_pbu_port_cos_th_set(0, 60, &cos), 0u);
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_EQ(dpp_pbu_port_cos_th_set(0, 119, &cos), 0x1206u);
  ASSERT_EQ(dpp_pbu_port_cos_th_set(0, 113, &cos), 0u);
  EXPECT_EQ(peek(518, 56), (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PbuTest, InitWritesDefaultsOrReportsTheFlags) {
  // Register 489 at 1 with 490 at 0 makes init fail with 1 and the FIFO trace, before any port
  // threshold in register 517 is written.
  npsdk::reg_poke(0, 489, 0, 0, {1});
  npsdk::reg_poke(0, 490, 0, 0, {0});
  EXPECT_EQ(dpp_pbu_init(0), 1u);
  EXPECT_EQ(traces(), "!!!! ERROR:dpp pbu fifo init fail !!!!");
  EXPECT_EQ(npsdk::count(Op::Write, 517), 0u);

  npsdk::reg_poke(0, 490, 0, 0, {1});
  // Bit 0x80 is set first, so reading back 0x82 proves init ORs in its own bit 0x02 and keeps the
  // others.
  ASSERT_EQ(dpp_dev_init_flag_set(0, 0, 0x80), 0u);
  ASSERT_EQ(dpp_pbu_init(0), 0u);
  EXPECT_EQ(npsdk::init_flag(0), 0x82u);
  const std::vector<u32> port{2036, 2000, 2000, 2100, 2100, 2100, 2100, 2100, 2100, 2100, 2100};
  const std::vector<u32> cos{1650, 1700, 1750, 1800, 1850, 1900, 1950, 2000};
  for (u32 p : {0u, 26u, 56u, 113u, 114u, 118u}) EXPECT_EQ(peek(517, p), port) << p;
  for (u32 r : {0u, 26u, 56u}) EXPECT_EQ(peek(518, r), cos) << r;
  // Row 27 of the COS register stays zero while rows 0, 26 and 56 get the defaults.
  EXPECT_EQ(peek(518, 27), std::vector<u32>(8, 0));
  EXPECT_EQ(peek(473), std::vector<u32>{16290});
  EXPECT_EQ(peek(480), std::vector<u32>{4});

  // The first armed fault is spent on a direct dpp_dev_init_flag_set call to show it fires; the
  // second makes init return 0x4E, and the flag keeps its 0x82.
  npsdk::fail_init_flag(npsdk::InitFlagOp::Set, 0x4E);
  ASSERT_EQ(dpp_dev_init_flag_set(0, 0, 0), 0x4Eu);
  npsdk::fail_init_flag(npsdk::InitFlagOp::Set, 0x4E);
  EXPECT_EQ(dpp_pbu_init(0), 0x4Eu);
  EXPECT_EQ(npsdk::init_flag(0), 0x82u);
}

TEST_F(PbuTest, ConfigWindowOrderUnderTheMutex) {
  const u32 data[2] = {0xA, 0xB};
  ASSERT_EQ(dpp_pbu_cfg_ind_wrt(0, 7, 1, 2, data), 0u);
  auto j = locked_journal();
  // A write polls status register 460 first, then writes the command {0, 1, 7} to 461, then the
  // data from register 463 down: word 0 (0xA) to 463 and word 1 (0xB) to 462.
  ASSERT_EQ(j.size(), 4u);
  expect_access(j[0], Op::Read, 460, {1});
  expect_access(j[1], Op::Write, 461, {0, 1, 7});
  expect_access(j[2], Op::Write, 463, {0xA});
  expect_access(j[3], Op::Write, 462, {0xB});
  EXPECT_FALSE(npsdk::mutex_held(0, 10));

  npsdk::mem_preload(0, kCfgMem + 0, 3, {0, 0, 0, 0, 0, 0xC, 0xD, 0xE});
  npsdk::journal_clear();
  u32 out[3] = {};
  ASSERT_EQ(dpp_pbu_cfg_ind_rd(0, 3, 0, 3, out), 0u);
  EXPECT_EQ(std::vector<u32>(out, out + 3), (std::vector<u32>{0xC, 0xD, 0xE}));
  j = locked_journal();
  ASSERT_EQ(j.size(), 5u);
  // A read sends the command {1, 0, 3} first and polls 460 after it, then reads data from register
  // 462 up to 464; the three words returned are the last three of the eight preloaded.
  expect_access(j[0], Op::Write, 461, {1, 0, 3});
  EXPECT_EQ(j[1].reg, 460u);
  EXPECT_EQ(j[2].reg, 462u);
  EXPECT_EQ(j[4].reg, 464u);

  // Counts the data registers cannot hold fail in the data step, after the command.
  npsdk::journal_clear();
  u32 big[48] = {};
  EXPECT_EQ(dpp_pbu_cfg_ind_rd(0, 3, 0, 9, big), 0x1206u);
  // The single command write shows a count of 9 is rejected only after the command went out; a
  // count of 0 is refused with 0x1205.
  EXPECT_EQ(npsdk::count(Op::Write, 461), 1u);
  EXPECT_EQ(dpp_pbu_cfg_ind_rd(0, 3, 0, 0, big), 0x1205u);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
}

TEST_F(PbuTest, StatisticsWindowAndBusyStatus) {
  npsdk::mem_preload(0, kStatMem + 4, 1, {0x77});
  u32 w = 0;
  ASSERT_EQ(dpp_pbu_stat_ind_rd(0, 1, 4, 1, &w), 0u);
  EXPECT_EQ(w, 0x77u);
  auto j = locked_journal();
  expect_access(j[0], Op::Write, 484, {1, 4, 1});
  expect_access(j[2], Op::Read, 482, {0x77}, 0);

  const u32 two[2] = {5, 6};
  npsdk::journal_clear();
  ASSERT_EQ(dpp_pbu_stat_ind_wrt(0, 9, 2, 2, two), 0u);
  j = locked_journal();
  // Writes go through the single data register 482, last word first: word 1 (6) with n = 1, then
  // word 0 (5) with n = 0.
  expect_access(j[2], Op::Write, 482, {6}, 1);
  expect_access(j[3], Op::Write, 482, {5}, 0);
  EXPECT_EQ(npsdk::mem_peek(0, kStatMem + 2, 9)[1], 6u);

  // Memory 0 is below the range and 6 above it; 129 words are too many both for writing and for
  // reading.
  EXPECT_EQ(dpp_pbu_stat_ind_rd(0, 1, 0, 1, &w), 0x1205u);
  EXPECT_EQ(dpp_pbu_stat_ind_rd(0, 1, 6, 1, &w), 0x1206u);
  std::vector<u32> many(129);
  EXPECT_EQ(dpp_pbu_stat_ind_wrt(0, 1, 1, 129, many.data()), 0x1206u);
  EXPECT_EQ(dpp_pbu_stat_ind_rd(0, 1, 1, 129, many.data()), 0x1206u);

  // A window that stays busy: count + 1 status reads, then 1 and no data step.
  npsdk::reg_script_stuck(0, 483, 0, 0);
  npsdk::journal_clear();
  // w starts at 0x5A so the failed poll is seen to leave the output untouched.
  w = 0x5A;
  EXPECT_EQ(dpp_pbu_stat_ind_rd(0, 1, 4, 1, &w), 1u);
  EXPECT_EQ(npsdk::count(Op::Read, 483), 6u);
  EXPECT_EQ(npsdk::count(Op::Read, 482), 0u);
  EXPECT_EQ(w, 0x5Au);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
}

TEST_F(PbuTest, FailuresReleaseTheMutex) {
  u32 w = 0;
  // The first access to register 484, the command, fails with 0x66; that code is returned with the
  // mutex released.
  npsdk::fail_access(1, 0x66, 484);
  EXPECT_EQ(dpp_pbu_stat_ind_rd(0, 1, 4, 1, &w), 0x66u);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
  // When both the unlock and the access to 459 fail, the access's 0x68 is returned, not the
  // unlock's 0x67, and the unlock failure shows up only as a trace.
  npsdk::fail_mutex(npsdk::MutexOp::Unlock, 0x67);
  npsdk::fail_access(1, 0x68, 459);
  EXPECT_EQ(dpp_idma_stat_ind_rd(0, 0, 1, &w), 0x68u);
  EXPECT_NE(traces().find("mutex unlock failed!-->Return ERROR"), std::string::npos);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x69);
  EXPECT_EQ(dpp_pbu_cfg_ind_wrt(0, 0, 0, 1, &w), 0x69u);
}

TEST_F(PbuTest, PeakClearBitsAndPointerExhaustion) {
  // Port 37 is bit 37 % 32 = 5 of row 37 / 32 = 1 in register 1711.
  ASSERT_EQ(dpp_pbu_peak_port_cnt_clr_set(0, 37, 1), 0u);
  EXPECT_EQ(peek(1711, 1), std::vector<u32>{1u << 5});
  EXPECT_EQ(dpp_pbu_peak_port_cnt_clr_set(0, 119, 1), 0x1206u);

  // With 16379 in register 485 neither output is set; at 16380, with the second field of rows 3
  // and 9 of register 519 at 20000, both are.
  npsdk::reg_poke(0, 485, 0, 0, {16379});
  u32 flags = 0, hit = 0;
  ASSERT_EQ(dpp_pbu_ptr_rotate_get(0, &flags, &hit), 0u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(hit, 0u);
  npsdk::reg_poke(0, 485, 0, 0, {16380});
  npsdk::reg_poke(0, 519, 0, 3, {0, 20000});
  npsdk::reg_poke(0, 519, 0, 9, {0, 20000});
  ASSERT_EQ(dpp_pbu_ptr_rotate_get(0, &flags, &hit), 0u);
  EXPECT_EQ(flags, 1u | 3u << 8 | 4u);
  EXPECT_EQ(hit, 1u);

  npsdk::reg_poke(0, 485, 0, 0, {0});
  npsdk::reg_poke(0, 519, 0, 3, {0, 0});
  npsdk::reg_poke(0, 519, 0, 9, {0, 0});
  // Sentinel 7s show the keysig getter writes zeros when the registers are clear.
  u32 h = 7, f = 7;
  ASSERT_EQ(dpp_pbu_ptr_rotate_keysig_get(0, 0, &h, &f), 0u);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(f, 0u);
}

TEST_F(PbuTest, ClearAllRunsTheIdmaStepsUnderTheMutex) {
  ASSERT_EQ(dpp_pbu_cnt_clr_all(0), 0u);
  const auto j = npsdk::journal();
  ASSERT_GE(j.size(), 4u);
  // The first four entries, starting at registers 458 and 459, are the IDMA steps and hold the
  // NPPU mutex; the fifth holds none, so the mutex is released before the rest of the clear runs.
  EXPECT_EQ(j[0].reg, 458u);
  EXPECT_EQ(j[0].fields, (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(j[1].reg, 459u);
  EXPECT_EQ(j[2].fields, (std::vector<u32>{0, 1, 0}));
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(j[i].held_mutexes, kNppuMutex);
  EXPECT_EQ(j[4].held_mutexes, 0u);
  EXPECT_EQ(npsdk::mem_peek(0, kIdmaMem + 1, 0), std::vector<u32>{0});
  EXPECT_EQ(npsdk::count(Op::Read, 519), 118u);
  EXPECT_EQ(peek(1692), std::vector<u32>{0});
  EXPECT_EQ(peek(1711, 3), std::vector<u32>{0});
}

}  // namespace
