// Register layer: field placement, splits and refusals, and the time-of-day read.
#include "tsn_fixture.h"

namespace tsntest {
namespace {

using tsnsim::port_base;

// Binds port 1 before every test, then drops the accesses and log lines the bind produced, so each
// test sees only what its own calls did.
class TsnReg : public TsnPf {
 protected:
  void SetUp() override {
    TsnPf::SetUp();
    ASSERT_EQ(bind(1), 0);
    bar->clear_accesses();
    tsnshim::clear_log();
  }
  // Port 1's register window, 0x14000 + 0x4000 = 0x18000; every expected offset below is added to
  // it.
  static constexpr u32 kWin = 0x14000 + 1 * 0x4000;  // port 1
};

// The cycle time goes out as two 20-bit fields, the low one to +0x34 first and then the high one
// to +0x30. For example, 4000000000 = 3814 * 2^20 + 731136, which gives high 0xEE6 and low
// 0xB2800. A value of 2^40 + 5 keeps only its low 40 bits, so it reads back as 5.
TEST_F(TsnReg, CycleTimeIsSplitTwentyTwenty) {
  struct Row {
    u64 cycle;
    u32 low, high;
    u64 back;
  } rows[] = {
      {1048577, 1, 1, 1048577},
      {500000, 500000, 0, 500000},
      {4000000000ULL, 0xB2800, 0xEE6, 4000000000ULL},
      {(1ULL << 40) + 5, 5, 0, 5},  // bits above 39 are lost
      {0xFFFFFFFFFFULL, 0xFFFFF, 0xFFFFF, 0xFFFFFFFFFFULL},
  };
  for (const Row &r : rows) {
    // Cleared on every row so that writes() holds only this row's two writes, in order.
    bar->clear_accesses();
    ASSERT_EQ(tsn_port_cycle_time_set(tsn, r.cycle), 0);
    const std::vector<std::pair<u32, u32>> want{{kWin + 0x34, r.low}, {kWin + 0x30, r.high}};
    EXPECT_EQ(writes(), want) << r.cycle;
    u64 back = 0;
    ASSERT_EQ(tsn_port_cycle_time_get(tsn, &back), 0);
    // The getter puts the fields back together as high << 20 | low, so any value that fits in 40
    // bits comes back unchanged.
    EXPECT_EQ(back, r.back);
  }
}

// The low 32 bits go to +0x28 before the upper bits go to +0x24, so 0x123456789 is written as
// 0x23456789 and then 0x1.
TEST_F(TsnReg, BaseTimeLowWordFirst) {
  ASSERT_EQ(tsn_port_base_time_set(tsn, 0x0000000123456789ULL), 0);
  const std::vector<std::pair<u32, u32>> want{{kWin + 0x28, 0x23456789}, {kWin + 0x24, 0x1}};
  EXPECT_EQ(writes(), want);
  u64 back = 0;
  ASSERT_EQ(tsn_port_base_time_get(tsn, &back), 0);
  EXPECT_EQ(back, 0x0000000123456789ULL);
}

// A harness keeps one BAR for many runs: after a reset it reads as new and
// the module's accesses still reach it.
TEST_F(TsnReg, BarResetStartsOverWithTheSameMapping) {
  ASSERT_EQ(tsn_port_base_time_set(tsn, 0x0000000123456789ULL), 0);
  // Port 1 also gets a sticky change-enable before the reset, so the reset runs with more than
  // plain register state set.
  bar->stick_change_enable(1, true);
  bar->reset();
  EXPECT_EQ(bar->port_reg(1, tsnsim::kBaseLow), 0u);
  EXPECT_EQ(bar->port_reg(1, tsnsim::kBaseHigh), 0u);
  // After a reset, timer 0 reads the shim's current time again.
  EXPECT_EQ(bar->tod(0), static_cast<u64>(tsnshim::now()));
  EXPECT_TRUE(bar->accesses().empty());
  // A write made after the reset is still recorded and lands in the register, so the module keeps
  // reaching the same BAR.
  ASSERT_EQ(tsn_port_base_time_set(tsn, 0x5ULL), 0);
  const std::vector<std::pair<u32, u32>> want{{kWin + 0x28, 0x5}, {kWin + 0x24, 0x0}};
  EXPECT_EQ(writes(), want);
  EXPECT_EQ(bar->port_reg(1, tsnsim::kBaseLow), 5u);
}

// Each gate-list entry is one word with the gate bits in the top byte and the interval in the low
// 24 bits, so 0x81 and 1000 give 0x810003E8. The entry sits at RAM base (0x1000 or 0x2000) + 4 *
// index, so RAM 1 index 255 lands at 0x23FC.
TEST_F(TsnReg, GateListWords) {
  struct Row {
    u32 ram, index, gate, interval;
    u32 offset, word;
  } rows[] = {
      {0, 0, 0x81, 1000, 0x1000, 0x810003E8},
      {1, 0, 0x81, 1000, 0x2000, 0x810003E8},
      {0, 7, 0x00, 16000000, 0x101C, 0x00F42400},
      {1, 255, 0xFF, 0x123456, 0x23FC, 0xFF123456},
  };
  for (const Row &r : rows) {
    bar->clear_accesses();
    ASSERT_EQ(tsn_port_gcl_control_set(tsn, r.ram, r.index, r.gate, r.interval), 0);
    const std::vector<std::pair<u32, u32>> want{{kWin + r.offset, r.word}};
    EXPECT_EQ(writes(), want);
  }
  // List lengths live at 0x70 (RAM 0) and 0x74 (RAM 1).
  bar->clear_accesses();
  ASSERT_EQ(tsn_port_gcl_num_set(tsn, 0, 3), 0);
  ASSERT_EQ(tsn_port_gcl_num_set(tsn, 1, 250), 0);
  const std::vector<std::pair<u32, u32>> want{{kWin + 0x70, 3}, {kWin + 0x74, 250}};
  EXPECT_EQ(writes(), want);
}

// Each index is checked against its largest allowed value (guard band 7, RAM 1, entry 255) before
// any BAR access. Every refusal logs the value and the maximum, which is why VALUE 2 is counted
// three times, once for each of the three RAM refusals.
TEST_F(TsnReg, OutOfRangeIndexesAreRefusedWithoutAccess) {
  u32 v = 0;
  EXPECT_EQ(tsn_port_guard_band_time_set(tsn, 8, 1), -EINVAL);
  EXPECT_EQ(tsn_port_guard_band_time_get(tsn, 8, &v), -EINVAL);
  EXPECT_EQ(tsn_port_gcl_num_set(tsn, 2, 1), -EINVAL);
  EXPECT_EQ(tsn_port_gcl_num_get(tsn, 2, &v), -EINVAL);
  EXPECT_EQ(tsn_port_gcl_control_set(tsn, 2, 0, 1, 1000), -EINVAL);
  EXPECT_EQ(tsn_port_gcl_control_set(tsn, 0, 256, 1, 1000), -EINVAL);
  EXPECT_TRUE(bar->accesses().empty());
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 8 INVALID] [MAX 7] !"), 2u);
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 2 INVALID] [MAX 1] !"), 3u);
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 256 INVALID] [MAX 255] !"), 1u);
}

TEST_F(TsnReg, StatusFields) {
  // 0x16 is 5 << 2 | 2, so the status sits above the low two bits and the RAM code fills them.
  bar->set_port_reg(1, tsnsim::kStatus, 0x16);  // status 5, RAM code 2
  u32 ram = 9, status = 9;
  ASSERT_EQ(tsn_port_status_get(tsn, &ram, &status), 0);
  EXPECT_EQ(ram, 2u);
  EXPECT_EQ(status, 5u);
  // A null output pointer is refused even when the other one is valid.
  EXPECT_EQ(tsn_port_status_get(tsn, nullptr, &status), -EINVAL);
}

// The port's timer id at +0x0C selects a 12-byte block at 0xC000 + 0x4240 + 12 * id. The time is
// read as seconds high, seconds low, then nanoseconds, and combined as seconds * 1e9 + ns. For row
// 2, seconds high = 1 means 2^32 seconds.
TEST_F(TsnReg, TimeOfDayFromTheBoundTimer) {
  struct Row {
    u32 timer;
    u64 tod;
  } rows[] = {
      {1, 1000000005ULL},                          // seconds 1 (high 0, low 1), ns 5
      {3, (1ULL << 32) * 1000000000ULL + 7},       // seconds high word 1
      {0, 999999999ULL},
  };
  for (const Row &r : rows) {
    bar->set_port_reg(1, tsnsim::kTimerId, r.timer);
    // With the virtual clock at zero, the offset alone decides what the timer reads.
    bar->set_tod_offset(r.timer, r.tod);  // virtual clock is at 0
    bar->clear_accesses();
    u64 got = 0;
    ASSERT_EQ(tsn_port_real_tod_time_get(tsn, &got), 0);
    EXPECT_EQ(got, r.tod);
    // Timer id, then seconds high, seconds low and nanoseconds of that timer.
    const u32 t = 0xC000 + 0x4240 + 12 * r.timer;
    const auto &a = bar->accesses();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].offset, kWin + 0x0C);
    EXPECT_EQ(a[1].offset, t + 8);
    EXPECT_EQ(a[2].offset, t + 4);
    EXPECT_EQ(a[3].offset, t);
  }
}

// Id 4 is past the largest id, 3, so the read stops after the id access, and the output keeps its
// old value.
TEST_F(TsnReg, BadTimerIdFailsBeforeTheTimeBlock) {
  bar->set_port_reg(1, tsnsim::kTimerId, 4);
  u64 got = 77;
  EXPECT_EQ(tsn_port_real_tod_time_get(tsn, &got), -EINVAL);
  EXPECT_EQ(got, 77u);
  ASSERT_EQ(bar->accesses().size(), 1u);
  EXPECT_EQ(bar->accesses()[0].offset, kWin + 0x0C);
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 4 INVALID] [MAX 3] !"), 1u);
}

// A zero base and a base near the top of the address space are both refused before any access and
// without breaking any shim rule. The "0x0" message appears once for each of the two zero-base
// calls only.
TEST_F(TsnReg, UnboundPortFailsEveryAccessor) {
  tsn->tsn_reg_base_addr = 0;
  u32 v;
  EXPECT_EQ(tsn_port_enable_set(tsn, 1), -EINVAL);
  EXPECT_EQ(tsn_port_change_en_get(tsn, &v), -EINVAL);
  // This base does not produce the "0x0" message, so that count stays at two.
  tsn->tsn_reg_base_addr = ~0ULL - 10;  // an error value
  EXPECT_EQ(tsn_port_default_gate_set(tsn, 0), -EINVAL);
  EXPECT_TRUE(bar->accesses().empty());
  EXPECT_TRUE(tsnshim::violations().empty());
  EXPECT_EQ(tsnshim::log_count("base_addr 0x0 invalid."), 2u);
  // The failure is reported by each layer on the way out.
  EXPECT_EQ(tsnshim::log_count("[jvqy_tsn][tsn_port_enable_set]["), 1u);
  EXPECT_EQ(tsnshim::log_count("[jvqy_tsn][tsn_reg_write]["), 2u);
}

}  // namespace
}  // namespace tsntest
