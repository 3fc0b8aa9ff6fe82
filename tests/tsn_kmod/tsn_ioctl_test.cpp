// The module end to end through jvqy_en_tsn_func on the virtual clock:
// lifecycle, binding, the six commands, and a schedule replaced on a running
// port through the change timer.
#include "tsn_fixture.h"

namespace tsntest {
namespace {

constexpr u64 kMs = 1000000;
using W = std::vector<std::pair<u32, u32>>;

// ---- lifecycle -------------------------------------------------------------

TEST_F(TsnPf, InitSetsDefaults) {
  // These capability limits are in place right after init. The schedule checks in tsn_qbv_test.cpp
  // log the same bounds when a cycle, an interval or a list length falls outside them.
  EXPECT_EQ(tsn->tsn_qbv_cap.ct_min, 500000u);
  EXPECT_EQ(tsn->tsn_qbv_cap.ct_max, 4000000000u);
  EXPECT_EQ(tsn->tsn_qbv_cap.it_min, 1000u);
  EXPECT_EQ(tsn->tsn_qbv_cap.it_max, 16000000u);
  EXPECT_EQ(tsn->tsn_qbv_cap.gcl_num, 250u);
  // The state keeps BAR 0's mapping as an integer. The register base starts at zero, which
  // commands on an unbound port refuse as "base_addr 0x0 invalid."
  EXPECT_EQ(tsn->pci_ioremap_addr, reinterpret_cast<u64>(bar->mapping()));
  EXPECT_EQ(tsn->tsn_reg_base_addr, 0u);
  // With no port bound, command 1 answers 15 without touching a register. 15 is also the value a
  // released port gets in its 0x08 register.
  Msg m = u32_msg(1, 0);
  ASSERT_EQ(ioctl(m), 0);
  EXPECT_EQ(get32(m.p(), kData), 15u);
  EXPECT_TRUE(bar->accesses().empty());
}

TEST_F(TsnPf, InitOnlyForPhysicalFunctions) {
  // A null device is refused. The VF, SF and MPF types return 0 but create no state, so other.tsn
  // stays null.
  EXPECT_EQ(jvqy_tsn_init(nullptr), -EINVAL);
  jvqy_pf_device other{};
  for (int type : {QY_COREDEV_VF, QY_COREDEV_SF, QY_COREDEV_MPF}) {
    qy_core_dev dev{type, nullptr, &other};
    EXPECT_EQ(jvqy_tsn_init(&dev), 0);
    jvqy_tsn_exit(&dev);
  }
  EXPECT_EQ(other.tsn, nullptr);
  // A PF whose state could not be allocated.
  qy_core_dev pf{QY_COREDEV_PF, nullptr, &other};
  // The next allocation fails, so init of a PF without state returns -EINVAL and leaves the
  // pointer null.
  tsnshim::fail_alloc_after(0);
  EXPECT_EQ(jvqy_tsn_init(&pf), -EINVAL);
  EXPECT_EQ(other.tsn, nullptr);
  tsnshim::clear_log();
  jvqy_tsn_exit(&pf);  // never created: logged, nothing else
  EXPECT_EQ(tsnshim::log_count("[Error: POINT NULL] !"), 1u);
}

TEST_F(TsnPf, ExitClearsTheStateAndTheBoundPort) {
  tsn->phy_port_id = 5;
  ASSERT_EQ(bind(3), 0);
  bar->clear_accesses();
  jvqy_tsn_exit(&pf_core);
  // Port 3's window starts at 0x14000 + 3 * 0x4000 = 0x20000. Exit zeroes 0x04, 0x68 and 0x6C,
  // then writes 15 to 0x08, the same release sequence rebinding uses.
  const u32 win = 0x14000 + 3 * 0x4000;
  EXPECT_EQ(writes(), (W{{win + 0x04, 0}, {win + 0x68, 0}, {win + 0x6C, 0}, {win + 0x08, 15}}));
  EXPECT_EQ(pf_dev.tsn, nullptr);
  // A second exit and a late ioctl find no state instead of freed memory.
  tsnshim::clear_log();
  // Because the log was cleared, the count of two means one null-pointer line from this exit and
  // one from the ioctl.
  jvqy_tsn_exit(&pf_core);
  Msg m = u32_msg(1, 0);
  EXPECT_EQ(ioctl(m), -EINVAL);
  EXPECT_EQ(tsnshim::log_count("[Error: POINT NULL] !"), 2u);
}

TEST_F(TsnPf, ExitWithoutPortWritesNothing) {
  jvqy_tsn_exit(&pf_core);
  EXPECT_TRUE(bar->accesses().empty());
}

// ---- entry -----------------------------------------------------------------

TEST_F(TsnPf, UnknownCommandRefused) {
  // 6 is the first value past command 5. 0xFFFFFFFF checks the top of the u32 range.
  for (u32 cmd : {6u, 0xFFFFFFFFu}) {
    tsnshim::clear_log();
    Msg m = u32_msg(cmd, 0);
    EXPECT_EQ(ioctl(m), -EINVAL);
    const std::string want = "[Error: VALUE " + std::to_string(cmd) + " INVALID] [MAX 5] !";
    // Exactly one line is expected, at level 3 and prefixed with the module and function names.
    ASSERT_EQ(tsnshim::log().size(), 1u);
    EXPECT_EQ(tsnshim::log()[0].level, 3);
    EXPECT_EQ(tsnshim::log()[0].text.rfind("[jvqy_tsn][jvqy_en_tsn_func][", 0), 0u);
    EXPECT_NE(tsnshim::log()[0].text.find(want), std::string::npos);
  }
}

TEST_F(TsnPf, WrongLengthRefusedAndNotCopiedBack) {
  // A port is bound so that a command with the right length would reach the card; the empty access
  // list afterward shows none did.
  ASSERT_EQ(bind(0), 0);
  bar->clear_accesses();
  struct Row {
    u32 cmd, len, want;
  } rows[] = {{0, 8, 4}, {1, 0, 4}, {2, 5, 4}, {3, 3, 4}, {4, 2095, 2096}, {5, 2096, 2104}};
  for (const Row &r : rows) {
    tsnshim::clear_log();
    Msg m = u32_msg(r.cmd, 0xABCD, r.len);
    const Msg before = m;
    EXPECT_EQ(ioctl(m), -EINVAL) << r.cmd;
    // The whole 4096-byte buffer is compared, so a refused command copies nothing back.
    EXPECT_EQ(m.b, before.b) << r.cmd;
    const std::string want =
        "[Error: VALUE " + std::to_string(r.len) + " INVALID] [EQUAL " + std::to_string(r.want) + "] !";
    EXPECT_EQ(tsnshim::log_count(want), 1u) << tsnshim::log_dump();
  }
  EXPECT_TRUE(bar->accesses().empty());
}

TEST_F(TsnPf, MissingPointersAndNoMemory) {
  ifreq ifr{};
  EXPECT_EQ(jvqy_en_tsn_func(nullptr, &ifr), -EINVAL);
  EXPECT_EQ(jvqy_en_tsn_func(&netdev, nullptr), -EINVAL);
  // The four null-pointer lines come from the null net device, the null ifreq, the missing PF
  // parent and the failed allocation.
  en_core.parent = nullptr;  // the net device's core device has no PF above it
  Msg m = u32_msg(1, 0);
  EXPECT_EQ(ioctl(m), -EINVAL);
  en_core.parent = &pf_core;
  tsnshim::fail_alloc_after(0);
  EXPECT_EQ(ioctl(m), -EINVAL);
  EXPECT_EQ(tsnshim::log_count("[Error: POINT NULL] !"), 4u);
}

TEST_F(TsnPf, UserCopyFailuresGiveOne) {
  // When copy_from_user fails, the command is stopped before it runs, and the entry returns 1
  // rather than a negative errno.
  tsnshim::fail_next_copy_from_user(10);
  Msg bind2 = u32_msg(0, 2);
  EXPECT_EQ(ioctl(bind2), 1);
  EXPECT_TRUE(bar->accesses().empty());  // the command never ran
  EXPECT_EQ(tsnshim::log_count("[ErrorCode: 1] !"), 1u);

  // A command that succeeded but cannot be answered still reports failure.
  tsnshim::fail_next_copy_to_user(4096);
  // The command succeeded, but copy_to_user failed: rc is 1 and the buffer still holds 0.
  Msg get = u32_msg(1, 0);
  EXPECT_EQ(ioctl(get), 1);
  EXPECT_EQ(get32(get.p(), kData), 0u);
}

TEST_F(TsnPf, UnboundPortCommandsFail) {
  // All four port commands need a bound port. Each logs the zero register base and accesses
  // nothing.
  Msg timer = u32_msg(2, 1), timer_get = u32_msg(3, 0), st(5, 2104);
  Msg set = qbv_set_msg(tod() + 10 * kMs, kMs, {{1, kMs}});
  for (Msg *m : {&timer, &timer_get, &set, &st}) EXPECT_EQ(ioctl(*m), -EINVAL);
  EXPECT_EQ(tsnshim::log_count("base_addr 0x0 invalid."), 4u);
  EXPECT_TRUE(bar->accesses().empty());
}

// ---- binding and timers ----------------------------------------------------

TEST_F(TsnPf, BindPortWritesPhyPortAndDisables) {
  // Port 2's window is 0x14000 + 2 * 0x4000 = 0x1C000. The phy port id goes to 0x08 first, then
  // 0x04, 0x68 and 0x6C are zeroed.
  tsn->phy_port_id = 7;
  ASSERT_EQ(bind(2), 0);
  EXPECT_EQ(writes(), (W{{0x1C008, 7}, {0x1C004, 0}, {0x1C068, 0}, {0x1C06C, 0}}));
  Msg m = u32_msg(1, 0);
  ASSERT_EQ(ioctl(m), 0);
  EXPECT_EQ(get32(m.p(), kData), 2u);
  EXPECT_EQ(tsnshim::log_count("tsn port id 2 is bound to phy port id 7."), 1u);
  EXPECT_EQ(tsnshim::log_count("tsn port id 2 cmd 0 total take up 0 ns."), 1u);
  // Every access has to happen with the lock held.
  for (const auto &a : bar->accesses()) EXPECT_TRUE(a.locked) << std::hex << a.offset;
}

TEST_F(TsnPf, RebindQuietsTheOldPortFirst) {
  ASSERT_EQ(bind(0), 0);
  bar->clear_accesses();
  ASSERT_EQ(bind(1), 0);
  // Port 0 is released the way exit does it, ending with 15 at 0x08. Port 1 at 0x18000 then gets
  // phy port id 0, the fixture's default.
  EXPECT_EQ(writes(), (W{{0x14004, 0}, {0x14068, 0}, {0x1406C, 0}, {0x14008, 15},
                         {0x18008, 0}, {0x18004, 0}, {0x18068, 0}, {0x1806C, 0}}));
}

TEST_F(TsnPf, BindRefusesPortFour) {
  Msg m = u32_msg(0, 4);
  EXPECT_EQ(ioctl(m), -EINVAL);
  // Only ports 0 to 3 exist.
  EXPECT_EQ(tsnshim::log_count("[Error: VALUE 4 INVALID] [MAX 3] !"), 1u);
  EXPECT_TRUE(bar->accesses().empty());
}

TEST_F(TsnPf, TimerIdSetAndGet) {
  ASSERT_EQ(bind(1), 0);
  bar->clear_accesses();
  Msg set = u32_msg(2, 3);
  ASSERT_EQ(ioctl(set), 0);
  // The timer id goes to offset 0x0C of the bound port's window.
  EXPECT_EQ(writes(), (W{{0x1800C, 3}}));
  EXPECT_EQ(tsnshim::log_count("tsn port id 1 is bound to timer id 3."), 1u);
  Msg get = u32_msg(3, 0);
  ASSERT_EQ(ioctl(get), 0);
  EXPECT_EQ(get32(get.p(), kData), 3u);
  Msg bad = u32_msg(2, 4);
  EXPECT_EQ(ioctl(bad), -EINVAL);
  // The refused id 4 leaves the register holding 3.
  EXPECT_EQ(bar->port_reg(1, tsnsim::kTimerId), 3u);
}

// ---- schedules ---------------------------------------------------------------

class TsnSchedule : public TsnPf {
 protected:
  void SetUp() override {
    // Port 0 is bound and its TOD recorded as T0 before the access list and log are cleared, so
    // each test sees only its own activity.
    TsnPf::SetUp();
    ASSERT_EQ(bind(0), 0);
    T0 = tod();
    bar->clear_accesses();
    tsnshim::clear_log();
  }

  // Schedule A on the idle port, started at T0 + 10 ms; the clock is then there.
  void start_a() {
    // Schedule A holds gates 0x01 for 400 us and 0x02 for 600 us in a 1 ms cycle.
    Msg a = qbv_set_msg(T0 + 10 * kMs, kMs, {{0x01, 400000}, {0x02, 600000}});
    ASSERT_EQ(ioctl(a), 0) << tsnshim::log_dump();
    tsnshim::advance(10 * kMs);
    ASSERT_EQ(status().state, JVQY_TSN_QBV_RUNNING);
    bar->clear_accesses();
    tsnshim::clear_log();
  }

  // The fields mirror the command 5 answer at the kSt offsets. raw keeps the whole buffer for
  // reading list and guard entries.
  struct Status {
    int rc;
    u64 time;
    u32 state;
    u64 base, cycle;
    u32 len;
    Msg raw;
  };
  Status status() {
    Msg m(5, 2104);
    // rc is the ioctl result. The other fields are read from the buffer whether or not the ioctl
    // succeeded.
    int rc = ioctl(m);
    return {rc, get64(m.p(), kStTime), get32(m.p(), kStStatus), get64(m.p(), kStBase),
            get64(m.p(), kStCycle), get32(m.p(), kStLen), m};
  }

  size_t error_lines() const {
    size_t n = 0;
    // Error lines carry level 3.
    for (const auto &l : tsnshim::log()) n += l.level == 3;
    return n;
  }

  u64 T0 = 0;
};

TEST_F(TsnSchedule, SetOnIdlePortLoadsTheIdleRam) {
  // RAM 0 ran last (code 1): RAM 1 is the idle one.
  bar->set_status(0, 1, 0);
  // The base lies 10 us in the past, the cycle is 1 ms and the guard values are 100 to 107. Gate
  // 0x102 does not fit the entry's gate byte.
  Msg a = qbv_set_msg(T0 - 10000, kMs, {{0x81, 400000}, {0x102, 600000}}, 100);
  ASSERT_EQ(ioctl(a), 0) << tsnshim::log_dump();
  const u64 aligned = T0 + 990000;  // next boundary, 990 us ahead
  EXPECT_EQ(get64(a.p(), kSetBase), aligned);  // answered with the aligned base
  const u32 w = 0x14000;
  // Each list word holds the gate in the top byte and the interval below it: 0x81 << 24 | 400000
  // (0x61A80) = 0x81061A80. The 1 ms cycle is split into its low 20 bits at 0x34 and the rest at
  // 0x30. The base goes low word first at 0x28, then high at 0x24, and 0x68 is written last.
  W want{{w + 0x60, 0}, {w + 0x64, 255}};
  for (u32 c = 0; c < 8; c++) want.push_back({w + 0x40 + 4 * c, 100 + c});
  want.insert(want.end(), {{w + 0x74, 2},
                           {w + 0x2000, 0x81061A80},  // gate 0x81, 400000 ns
                           {w + 0x2004, 0x020927C0},  // gate bits above 7 fall off the word
                           {w + 0x04, 1},
                           {w + 0x34, 1000000 & 0xFFFFF},
                           {w + 0x30, 1000000 >> 20},
                           {w + 0x28, static_cast<u32>(aligned)},
                           {w + 0x24, static_cast<u32>(aligned >> 32)},
                           {w + 0x68, 1}});
  EXPECT_EQ(writes(), want);
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 ram 1 is enable."), 1u);
  for (const auto &acc : bar->accesses()) EXPECT_TRUE(acc.locked);

  // Loaded but not started: pending, and a second set is refused.
  EXPECT_EQ(status().state, JVQY_TSN_QBV_PENDING);
  Msg again = qbv_set_msg(T0 + 50 * kMs, kMs, {{1, kMs}});
  // While a loaded schedule waits, any further set is refused with -EBUSY.
  EXPECT_EQ(ioctl(again), -EBUSY);
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 is pending."), 1u);

  // At its base time the hardware runs it; the status shows it as operating.
  tsnshim::advance(990000);
  Status s = status();
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.state, JVQY_TSN_QBV_RUNNING);
  EXPECT_EQ(s.time, aligned);
  EXPECT_EQ(s.base, aligned);
  EXPECT_EQ(s.cycle, kMs);
  EXPECT_EQ(s.len, 2u);
  EXPECT_EQ(get32(s.raw.p(), kStList), 0x81u);
  // List entries are 8 bytes, gate then interval, so offset 12 is entry 1's interval.
  EXPECT_EQ(get32(s.raw.p(), kStList + 12), 600000u);
  // The class 7 guard sits at 4 * 7 bytes into the guard array and was set to 100 + 7.
  EXPECT_EQ(get32(s.raw.p(), kStGuard + 28), 107u);
  EXPECT_EQ(get32(s.raw.p(), kStMaxSdu), 1500u);  // carried, never written to the card
}

TEST_F(TsnSchedule, StatusOfAnIdlePort) {
  // On an idle port the time still follows the clock, while the schedule fields stay zero.
  tsnshim::advance(1234);
  Status s = status();
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.state, JVQY_TSN_QBV_IDLE);
  EXPECT_EQ(s.time, T0 + 1234);
  EXPECT_EQ(s.base, 0u);
  EXPECT_EQ(s.len, 0u);
}

TEST_F(TsnSchedule, ChangeOnRunningPortThroughTheTimer) {
  start_a();
  // A's cycles run on a 1 ms grid from now. B's base at now + 10.3 ms is 300 us past a boundary,
  // under the 500 us lead, so the extension is 300 us + 1 ms = 1.3 ms.
  const u64 now = T0 + 10 * kMs;
  // B's base lies 300 us past an operating boundary: the last operating
  // cycle is stretched to 1.3 ms and one operating entry is appended.
  Msg b = qbv_set_msg(now + 10 * kMs + 300000, kMs, {{0x10, 500000}, {0x20, 500000}});
  ASSERT_EQ(ioctl(b), 0) << tsnshim::log_dump();
  const u64 ab = now + 10300000;
  EXPECT_EQ(get64(b.p(), kSetBase), ab);
  EXPECT_TRUE(writes().empty());  // nothing is written until the timer
  ASSERT_TRUE(tsnshim::timer_armed(&tsn->tsn_qbv_change_timer));
  // The stretched cycle starts at ab - 1.3 ms = now + 9 ms. The timer is due 300 us before that,
  // at virtual 10 ms + 8.7 ms.
  EXPECT_EQ(tsnshim::timer_expiry(&tsn->tsn_qbv_change_timer), 10 * kMs + 8700000);
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 timer wake up in 8700000 ns later."), 1u);
  EXPECT_EQ(status().state, JVQY_TSN_QBV_RUNNING);

  tsnshim::clear_log();
  bar->clear_accesses();
  tsnshim::advance(8700000);
  EXPECT_EQ(error_lines(), 0u) << tsnshim::log_dump();
  EXPECT_FALSE(tsnshim::timer_armed(&tsn->tsn_qbv_change_timer));
  for (const auto &acc : bar->accesses()) {
    EXPECT_TRUE(acc.locked);
    // Every write must come from the timer callback, under the lock.
    EXPECT_TRUE(acc.in_timer);
  }
  // The extension went into RAM 1 (idle while A ran from RAM 0) ...
  const u32 w = 0x14000;
  const W all = writes();
  // Collects, in order, every value written to one offset.
  auto find = [&](u32 off) {
    std::vector<u32> v;
    for (const auto &x : all)
      if (x.first == off) v.push_back(x.second);
    return v;
  };
  EXPECT_EQ(find(w + 0x2008), (std::vector<u32>{0x01000000 | 400000}));  // appended copy of entry 0
  EXPECT_EQ(find(w + 0x2000), (std::vector<u32>{0x01000000 | 399800}));  // 200 ns cut
  EXPECT_EQ(find(w + 0x74), (std::vector<u32>{2, 3}));  // list, then list + appended entry
  // The stretched cycle's base is ab - 1.3 ms, moved 200 ns later, matching the 200 ns cut from
  // entry 0.
  const u64 ext_base = ab - 1300000 + 200;
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 admin_base_time " + std::to_string(ext_base)), 1u);
  // ... and B into RAM 0 behind it, to start at its base time.
  EXPECT_EQ(find(w + 0x1000), (std::vector<u32>{0x10000000 | 500000}));
  EXPECT_EQ(find(w + 0x70), (std::vector<u32>{2}));
  EXPECT_EQ(find(w + 0x64), (std::vector<u32>{255, 0x01, 255, 0x02}));  // change gate
  EXPECT_EQ(find(w + 0x28).back(), static_cast<u32>(ab));
  EXPECT_EQ(bar->port_reg(0, tsnsim::kChangeEnable), 1u);
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 ram 0 is going to change in timer."), 1u);
  // Slot 0 now holds B for RAM 0, and slot 1 holds the copy of A running from RAM 1.
  EXPECT_EQ(tsn->tsn_qbv_conf[0].admin.base_time, ab);
  EXPECT_EQ(tsn->tsn_qbv_conf[1].admin.base_time, T0 + 10 * kMs);  // what RAM 1 runs now
  // Change enable is set and B is waiting for its base, so the status reads pending.
  EXPECT_EQ(status().state, JVQY_TSN_QBV_PENDING);

  // At B's base time the hardware switches; B is the operating schedule.
  tsnshim::advance(static_cast<s64>(ab - tod()));
  Status s = status();
  EXPECT_EQ(s.state, JVQY_TSN_QBV_RUNNING);
  EXPECT_EQ(s.base, ab);
  EXPECT_EQ(get32(s.raw.p(), kStList), 0x10u);
}

TEST_F(TsnSchedule, ShortExtensionAppendsNothing) {
  start_a();
  const u64 now = T0 + 10 * kMs;
  // 700 us is not under the 500 us lead, so the cycle is kept as it is and no entry is appended.
  Msg b = qbv_set_msg(now + 10 * kMs + 700000, kMs, {{0x10, kMs}});  // ext 700 us
  ASSERT_EQ(ioctl(b), 0);
  tsnshim::advance(static_cast<s64>(tsnshim::timer_expiry(&tsn->tsn_qbv_change_timer) -
                                    tsnshim::now()));
  EXPECT_EQ(error_lines(), 0u) << tsnshim::log_dump();
  for (const auto &x : writes()) EXPECT_NE(x.first, 0x14000u + 0x2008) << "appended entry";
  // RAM 1's list length stays at A's 2, without an appended entry.
  EXPECT_EQ(bar->port_reg(0, tsnsim::kListLen1), 2u);
  EXPECT_EQ(bar->port_reg(0, tsnsim::kCycleLow), 1000000u & 0xFFFFF);  // B's cycle loaded last
}

TEST_F(TsnSchedule, SecondSetReplacesTheArmedChange) {
  start_a();
  const u64 now = T0 + 10 * kMs;
  Msg b1 = qbv_set_msg(now + 10 * kMs + 300000, kMs, {{0x10, kMs}});
  Msg b2 = qbv_set_msg(now + 20 * kMs + 300000, kMs, {{0x20, kMs}});
  ASSERT_EQ(ioctl(b1), 0);
  ASSERT_EQ(ioctl(b2), 0);
  // The second set re-arms the timer 10 ms later for b2's base and replaces the stored schedule,
  // still writing nothing.
  EXPECT_EQ(tsnshim::timer_expiry(&tsn->tsn_qbv_change_timer), 10 * kMs + 18700000);
  EXPECT_EQ(tsn->tsn_qbv_conf[1].admin.control_list[0].gate_state, 0x20u);
  EXPECT_TRUE(writes().empty());
}

TEST_F(TsnSchedule, StuckChangeBitTimesOut) {
  start_a();
  const u64 now = T0 + 10 * kMs;
  Msg b = qbv_set_msg(now + 10 * kMs + 300000, kMs, {{0x10, kMs}});
  ASSERT_EQ(ioctl(b), 0);
  std::vector<uint8_t> before(sizeof(tsn->tsn_qbv_conf));
  memcpy(before.data(), tsn->tsn_qbv_conf, before.size());
  // With change enable stuck at 1, the callback waits about 600 ms of virtual time, then logs -110
  // (ETIMEDOUT). It leaves the stored configurations as they were and does not re-arm.
  bar->stick_change_enable(0, true);
  const s64 fire = tsnshim::timer_expiry(&tsn->tsn_qbv_change_timer);
  tsnshim::advance(fire - tsnshim::now());
  EXPECT_EQ(tsnshim::log_count("[ErrorCode: -110] !"), 1u) << tsnshim::log_dump();
  EXPECT_GE(tsnshim::now() - fire, 600000000);
  EXPECT_LT(tsnshim::now() - fire, 600010000);
  EXPECT_EQ(memcmp(before.data(), tsn->tsn_qbv_conf, before.size()), 0);
  EXPECT_FALSE(tsnshim::timer_armed(&tsn->tsn_qbv_change_timer));
  EXPECT_EQ(bar->port_reg(0, tsnsim::kChangeEnable), 1u);
}

TEST_F(TsnSchedule, DisableWhileTheTimerIsArmed) {
  start_a();
  Msg b = qbv_set_msg(T0 + 20 * kMs + 300000, kMs, {{0x10, kMs}});
  ASSERT_EQ(ioctl(b), 0);
  ASSERT_TRUE(tsnshim::timer_armed(&tsn->tsn_qbv_change_timer));
  bar->clear_accesses();
  // The zeroed message carries enable 0. Disabling cancels the timer, writes the same three zeros
  // as bind and clears both stored configurations.
  Msg off(4, 2096);  // enable 0
  ASSERT_EQ(ioctl(off), 0);
  EXPECT_FALSE(tsnshim::timer_armed(&tsn->tsn_qbv_change_timer));
  EXPECT_EQ(writes(), (W{{0x14004, 0}, {0x14068, 0}, {0x1406C, 0}}));
  const std::vector<uint8_t> zero(sizeof(tsn->tsn_qbv_conf), 0);
  EXPECT_EQ(memcmp(zero.data(), tsn->tsn_qbv_conf, zero.size()), 0);
  EXPECT_EQ(tsnshim::log_count("tsn port id 0 is disable."), 1u);
  tsnshim::advance(100 * kMs);  // nothing fires
  EXPECT_EQ(status().state, JVQY_TSN_QBV_IDLE);
}

TEST_F(TsnSchedule, CallbackAfterDisableGivesUp) {
  // A callback that was already due when the schedules were cleared finds
  // nothing to extend and ends without touching the lists.
  start_a();
  Msg b = qbv_set_msg(T0 + 20 * kMs + 300000, kMs, {{0x10, kMs}});
  ASSERT_EQ(ioctl(b), 0);
  // Zeroing the stored configurations directly leaves the timer armed, so the callback runs with
  // nothing stored.
  memset(tsn->tsn_qbv_conf, 0, sizeof(tsn->tsn_qbv_conf));
  bar->clear_accesses();
  tsnshim::advance(20 * kMs);
  EXPECT_TRUE(writes().empty());
  // -22 is -EINVAL.
  EXPECT_EQ(tsnshim::log_count("[ErrorCode: -22] !"), 1u) << tsnshim::log_dump();
}

TEST_F(TsnSchedule, CallbackWithoutMemoryGivesUp) {
  start_a();
  Msg b = qbv_set_msg(T0 + 20 * kMs + 300000, kMs, {{0x10, kMs}});
  ASSERT_EQ(ioctl(b), 0);
  bar->clear_accesses();
  // The callback's first allocation fails. It gives up before touching any register and logs one
  // null-pointer line.
  tsnshim::fail_alloc_after(0);
  tsnshim::advance(20 * kMs);
  EXPECT_TRUE(bar->accesses().empty());
  EXPECT_EQ(tsnshim::log_count("[Error: POINT NULL] !"), 1u);
}

// ---- the stand-in's own checks ---------------------------------------------

TEST(KernelStandIn, ReportsLockMisuse) {
  tsnshim::reset();
  spinlock_t lock;
  spin_lock_init(&lock);
  unsigned long flags;
  spin_lock_irqsave(&lock, flags);
  // Taking a lock already held is recorded as a violation.
  spin_lock(&lock);
  // A GFP_KERNEL allocation under the spinlock is reported, while the GFP_ATOMIC one is not. That
  // makes exactly two violations.
  void *p = kzalloc(16, GFP_KERNEL);
  void *q = kzalloc(16, GFP_ATOMIC);
  spin_unlock_irqrestore(&lock, flags);
  kfree(p);
  kfree(q);
  ASSERT_EQ(tsnshim::violations().size(), 2u);
  EXPECT_NE(tsnshim::violations()[0].find("already held"), std::string::npos);
  EXPECT_NE(tsnshim::violations()[1].find("sleeping allocation"), std::string::npos);
  tsnshim::reset();
}

}  // namespace
}  // namespace tsntest
