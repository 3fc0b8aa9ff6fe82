// Gate status, base-time alignment, cycle-time extension and the checks a
// schedule must pass.
#include "tsn_fixture.h"

namespace tsntest {
namespace {

// Nanoseconds per millisecond, the unit of the clock and the schedule fields.
constexpr u64 kMs = 1000000;

class TsnQbv : public TsnPf {
 protected:
  void SetUp() override {
    TsnPf::SetUp();
    // Port 0 is bound so the helpers under test read port 0's window.
    ASSERT_EQ(bind(0), 0);
    // Keep the simulated gate machine from starting anything on its own.
    bar->set_port_reg(0, tsnsim::kBaseHigh, 0xFFFFFFFF);
    bar->clear_accesses();
    tsnshim::clear_log();
  }
  // Builds an enabled configuration with only base and cycle set; its list is empty.
  static jvqy_tsn_qbv_conf conf(u64 base, u64 cycle) {
    jvqy_tsn_qbv_conf c{};
    c.enable = 1;
    c.admin.base_time = base;
    c.admin.cycle_time = cycle;
    return c;
  }
};

TEST_F(TsnQbv, BaseTimeAlignment) {
  const u64 T = 50 * kMs;
  // Idle rows (status 0) move the base by whole cycles until it is at least 500 us past t. T - 600
  // us + 1 ms = T + 400 us is too close, so another cycle gives T + 1.4 ms. With 200 us cycles, T
  // + 100 us needs three more, giving T + 700 us. Running rows use an operating grid of 1 ms from
  // 0 at t = 5.1 ms. Admin 5.7 ms moves one admin cycle to 6.7 ms, and 6.0 ms moves to 7.0 ms.
  struct Row {
    const char *what;
    u32 status;
    u64 ab, ac, ob, oc, t;
    u64 want;
  } rows[] = {
      {"idle, 10 us in the past: next admin boundary", 0, T - 10000, kMs, 0, 0, T, T + 990000},
      {"idle, boundary too close: one cycle more", 0, T - 600000, kMs, 0, 0, T, T + 1400000},
      {"idle, 2 s ahead: unchanged", 0, T + 2000 * kMs, kMs, 0, 0, T, T + 2000 * kMs},
      {"idle, 100 us ahead: one cycle later", 0, T + 100000, kMs, 0, 0, T, T + 1100000},
      {"idle, short cycles: enough cycles to clear 500 us", 0, T + 100000, 200000, 0, 0, T,
       T + 700000},
      {"running, extension longer than a cycle: unchanged", 1, 10250000, kMs, 0, kMs, 5100000,
       10250000},
      {"running, operating boundary after admin: one admin cycle on", 1, 5700000, kMs, 0, kMs,
       5100000, 6700000},
      {"running, admin on the operating grid: meets the second boundary", 1, 6000000, kMs, 0,
       kMs, 5100000, 7000000},
      {"running, operating configuration empty: no fault", 1, 9 * kMs, kMs, 0, 0, 5100000,
       9 * kMs},
  };
  for (const Row &r : rows) {
    jvqy_tsn_qbv_conf admin = conf(r.ab, r.ac), oper = conf(r.ob, r.oc);
    // The last argument is the gate status: 0 for idle, 1 for running.
    ASSERT_EQ(jvqy_tsn_qbv_base_time_cal(tsn, &oper, &admin, r.t, r.status), 0) << r.what;
    EXPECT_EQ(admin.admin.base_time, r.want) << r.what;
    EXPECT_EQ(oper.admin.base_time, r.ob) << r.what;  // the stored operating one stays
    // Only whole admin cycles are added.
    EXPECT_EQ((admin.admin.base_time - r.ab) % r.ac, 0u) << r.what;
  }
  // Null configurations are refused.
  EXPECT_EQ(jvqy_tsn_qbv_base_time_cal(tsn, nullptr, nullptr, T, 0), -EINVAL);
}

TEST_F(TsnQbv, CycleTimeExtension) {
  // The extension is (ab - ob) mod oc, plus one whole oc when the remainder is under 500 us. For
  // example, 3400000 leaves 400000, which becomes 1400000. An empty operating cycle, or an admin
  // base equal to the operating base, gives -EINVAL and leaves ext at 0.
  struct Row {
    u64 ob, oc, ab;
    int rc;
    u64 ext;
  } rows[] = {
      {0, kMs, 3400000, 0, 1400000},  // 400 us left: stretched by a whole cycle
      {0, kMs, 3600000, 0, 600000},
      {0, kMs, 3500000, 0, 500000},   // exactly the lead: kept
      {0, kMs, 3499999, 0, 1499999},
      {0, kMs, 3000000, 0, kMs},      // on the grid: one whole cycle
      {0, 0, 3000000, -EINVAL, 0},    // empty operating configuration
      {4000000, kMs, 4000000, -EINVAL, 0},
  };
  for (const Row &r : rows) {
    jvqy_tsn_qbv_conf oper = conf(r.ob, r.oc), admin = conf(r.ab, kMs);
    u64 ext = 0;
    EXPECT_EQ(jvqy_tsn_qbv_cycle_time_extension_cal(tsn, &oper, &admin, &ext), r.rc) << r.ab;
    EXPECT_EQ(ext, r.ext) << r.ab;
  }
}

TEST_F(TsnQbv, GateStatusClasses) {
  struct Row {
    // The code picks the idle RAM: 0 gives 0, 1 gives 1 and 2 gives 0. Running needs init finish
    // clear, enable exactly 1 and, in these rows, status 3 or 8. Every other row reads pending or
    // idle.
    u32 code, status, init, change, enable;
    u32 idle_ram, state;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, JVQY_TSN_QBV_IDLE},
      {1, 0, 0, 0, 0, 1, JVQY_TSN_QBV_IDLE},
      {1, 3, 0, 0, 1, 1, JVQY_TSN_QBV_RUNNING},
      {2, 8, 0, 0, 1, 0, JVQY_TSN_QBV_RUNNING},
      {1, 5, 1, 0, 1, 1, JVQY_TSN_QBV_PENDING},  // init finish still set
      {0, 0, 1, 0, 1, 0, JVQY_TSN_QBV_PENDING},  // loaded, waiting for its base time
      {1, 9, 0, 0, 1, 1, JVQY_TSN_QBV_PENDING},  // not a running state
      {1, 2, 0, 0, 1, 1, JVQY_TSN_QBV_PENDING},
      {2, 4, 0, 0, 2, 0, JVQY_TSN_QBV_PENDING},  // enable must be exactly 1
  };
  for (const Row &r : rows) {
    bar->set_status(0, r.code, r.status);
    bar->set_port_reg(0, tsnsim::kInitFinish, r.init);
    bar->set_port_reg(0, tsnsim::kChangeEnable, r.change);
    bar->set_port_reg(0, tsnsim::kEnable, r.enable);
    // 9 is a sentinel, so outputs the call did not write stay visible.
    u32 idle = 9, state = 9;
    ASSERT_EQ(jvqy_tsn_qbv_gate_status_get(tsn, &idle, &state), 0);
    EXPECT_EQ(idle, r.idle_ram) << r.code << "/" << r.status;
    EXPECT_EQ(state, r.state) << r.code << "/" << r.status;
  }
  // The init-finish row logs its registers once.
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 pending status 5 init_finish 1 change_en 0 enable 1."),
            1u);
}

TEST_F(TsnQbv, ChangingUntilTheExtensionIsDue) {
  // RAM 0 runs (code 1), RAM 1 holds the next schedule, change enable set.
  bar->set_status(0, 1, 3);
  bar->set_port_reg(0, tsnsim::kEnable, 1);
  bar->set_port_reg(0, tsnsim::kChangeEnable, 1);
  // Slot 0 is the schedule RAM 0 runs. Slot 1, filled per row, is the one waiting in RAM 1.
  tsn->tsn_qbv_conf[0] = conf(0, kMs);
  const u64 T = tod();
  struct Row {
    u64 ab;
    u32 state;
  } rows[] = {
      {T + 10 * kMs + 600000, JVQY_TSN_QBV_CHANGING},  // ext 600 us: well ahead
      {T + 1100000, JVQY_TSN_QBV_PENDING},             // ext 1.1 ms: Ab - ext - 500 us < T
  };
  for (const Row &r : rows) {
    tsn->tsn_qbv_conf[1] = conf(r.ab, kMs);
    u32 idle = 9, state = 9;
    ASSERT_EQ(jvqy_tsn_qbv_gate_status_get(tsn, &idle, &state), 0);
    EXPECT_EQ(idle, 1u);
    EXPECT_EQ(state, r.state);
  }
  // Nothing stored to compare with: the status cannot be told.
  memset(tsn->tsn_qbv_conf, 0, sizeof(tsn->tsn_qbv_conf));
  u32 idle, state;
  // Without a stored configuration the call returns -EINVAL.
  EXPECT_EQ(jvqy_tsn_qbv_gate_status_get(tsn, &idle, &state), -EINVAL);
}

TEST_F(TsnQbv, RamCodeThreeIsRefused) {
  // Code 3 makes the idle RAM 2, which is logged against MAX 1. The state is left unwritten.
  bar->set_status(0, 3, 3);
  u32 idle = 9, state = 9;
  EXPECT_EQ(jvqy_tsn_qbv_gate_status_get(tsn, &idle, &state), -EINVAL);
  EXPECT_EQ(idle, 2u);
  EXPECT_EQ(state, 9u);
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 2 INVALID] [MAX 1] !"), 1u);
  // Through the ioctl, both the set and the status read fail the same way.
  Msg set = qbv_set_msg(tod() + 10 * kMs, kMs, {{0xFF, 1000000}});
  EXPECT_EQ(ioctl(set), -EINVAL);
  Msg st(5, 2104);
  EXPECT_EQ(ioctl(st), -EINVAL);
}

TEST_F(TsnQbv, ScheduleChecksRefuseWithNothingWritten) {
  // The base is 10 ms ahead, so only the schedule checks can refuse.
  const u64 base = tod() + 10 * kMs;
  struct Row {
    const char *what;
    u64 cycle;
    // The intervals must sum exactly to the cycle. 16000001 + 3999999 is 20 ms, so only the
    // interval bound fails. The 251-entry list also misses the sum, but its length is what gets
    // logged.
    std::vector<Gcl> list;
    const char *log;
  } rows[] = {
      {"intervals one short of the cycle", kMs, {{1, 400000}, {2, 599999}},
       "[Error: VALUE 1000000 INVALID] [EQUAL 999999] !"},
      {"intervals one over the cycle", kMs, {{1, 400000}, {2, 600001}},
       "[Error: VALUE 1000000 INVALID] [EQUAL 1000001] !"},
      {"cycle below the minimum", 499999, {{1, 499999}},
       "[Error: VALUE 499999 INVALID] [MIN 500000 MAX 4000000000] !"},
      {"cycle above the maximum", 4000000001ULL, {{1, 1000}},
       "[Error: VALUE 4000000001 INVALID] [MIN 500000 MAX 4000000000] !"},
      {"empty list", kMs, {}, "[Error: VALUE 0 INVALID] [MIN 1 MAX 250] !"},
      {"list too long", kMs, std::vector<Gcl>(251, {1, 4000}),
       "[Error: VALUE 251 INVALID] [MIN 1 MAX 250] !"},
      {"interval too short", kMs, {{1, 999}, {2, 999001}},
       "[Error: VALUE 999 INVALID] [MIN 1000 MAX 16000000] !"},
      {"interval too long", 20 * kMs, {{1, 16000001}, {2, 3999999}},
       "[Error: VALUE 16000001 INVALID] [MIN 1000 MAX 16000000] !"},
  };
  for (const Row &r : rows) {
    tsnshim::clear_log();
    bar->clear_accesses();
    Msg m = qbv_set_msg(base, r.cycle, r.list);
    EXPECT_EQ(ioctl(m), -EINVAL) << r.what;
    // A refused schedule writes nothing to the card.
    EXPECT_TRUE(bar->accesses().empty()) << r.what;
    EXPECT_EQ(tsnshim::log_count(r.log), 1u) << r.what << "\n" << tsnshim::log_dump();
  }
  // The largest accepted list: 250 entries.
  Msg ok = qbv_set_msg(base, kMs, std::vector<Gcl>(250, {1, 4000}));
  EXPECT_EQ(ioctl(ok), 0) << tsnshim::log_dump();
}

TEST_F(TsnQbv, EnableOtherThanZeroOrOneIsRefused) {
  Msg m = qbv_set_msg(tod() + 10 * kMs, kMs, {{1, kMs}});
  // Enable must be 0 or 1.
  put32(m.p(), kSetEnable, 2);
  EXPECT_EQ(ioctl(m), -EINVAL);
  EXPECT_TRUE(bar->accesses().empty());
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 2 INVALID] [MAX 1] !"), 1u);
}

}  // namespace
}  // namespace tsntest
