// Randomised inserts and deletes against a reference LPM: every search, over
// the trie and over the written hardware images, must agree with it.
#include <algorithm>
#include <random>

#include "route_fixture.h"

namespace {

struct RandomCase {
  const char *name;
  bool v6;
  u32 flags;
  u32 shift;
};

class RouteRandomTest : public RouteTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RouteRandomTest, SearchesAgreeWithReference) {
  const RandomCase &c = GetParam();
  PoolSetup p;
  p.flags = c.flags;
  p.shift = c.shift;
  bring_up(p);
  npsdk::capture_end();
  const u32 bits = c.v6 ? 128 : 32;
  RefLpm ref(bits);
  std::mt19937 rng(1234 + c.shift + c.flags);
  auto rnd = [&](u32 n) { return static_cast<u32>(rng() % n); };
  auto rand_addr = [&]() -> RefLpm::Addr {
    if (!c.v6) return {0x0A000000u | (static_cast<u32>(rng()) & 0x000FFFFFu), 0, 0, 0};
    const u32 w1 = rnd(4) == 0 ? static_cast<u32>(rng()) : (static_cast<u32>(rng()) & 0xFF000000u);
    return {0x20010DB8u, w1, static_cast<u32>(rng()), static_cast<u32>(rng())};
  };
  auto rand_len = [&]() -> u32 {
    if (rnd(40) == 0) return 0;
    if (!c.v6) return 8 + rnd(25);
    const u32 pick = rnd(10);
    return pick < 5 ? 32 + rnd(33) : pick < 8 ? 64 + rnd(65) : 16 + rnd(16);
  };
  auto insert = [&](u32 vpn, RefLpm::Addr a, u32 len, u32 h, u32 *out) {
    return c.v6 ? ins6(vpn, a, len, h, out) : ins4(vpn, a[0], len, h, out);
  };
  auto erase = [&](u32 vpn, RefLpm::Addr a, u32 len, u32 *out) {
    return c.v6 ? del6(vpn, a, len, out) : del4(vpn, a[0], len, out);
  };
  auto check = [&](u32 vpn, RefLpm::Addr a) {
    u32 want = 0, got_hw = 0, got_trie = 0, len = 0;
    const bool hit = ref.lookup(vpn, a, &want, &len);
    SCOPED_TRACE(::testing::Message() << "vpn " << vpn << " addr " << std::hex << a[0] << ":" << a[1] << ":" << a[2]
                                      << ":" << a[3] << std::dec << " ref len " << len << " ref handle " << want);
    const u32 rc_hw = c.v6 ? srh6(vpn, a, &got_hw) : srh4(vpn, a[0], &got_hw);
    const u32 rc_trie = c.v6 ? srh6(vpn, a, &got_trie, 1, true) : srh4(vpn, a[0], &got_trie, 1, true);
    if (hit) {
      ASSERT_EQ(rc_hw, 0u);
      if (got_hw != want)
        for (const auto &[key, h] : ref.routes())
          if (h == got_hw)
            printf("DBG other route vpn %u %08x:%08x:%08x:%08x/%u\n", std::get<0>(key), std::get<1>(key)[0],
                   std::get<1>(key)[1], std::get<1>(key)[2], std::get<1>(key)[3], std::get<2>(key));
      ASSERT_EQ(got_hw, want);
      ASSERT_EQ(rc_trie, 0u);
      ASSERT_EQ(got_trie, want);
    } else {
      ASSERT_EQ(rc_hw, DPP_ROUTE_RC_NOT_FOUND) << std::hex << a[0] << " got " << got_hw;
      ASSERT_EQ(rc_trie, DPP_ROUTE_RC_NOT_FOUND);
    }
  };
  std::vector<std::tuple<u32, RefLpm::Addr, u32>> live;
  const u32 cons_before = g_dpp_cons_cnt;
  u32 most_blocks = 0;
  const u32 fun = c.v6 ? 5 : 4;
  for (int op = 0; op < 1500; ++op) {
    most_blocks = std::max(most_blocks, ctrl(fun)->ddr_blk_cnt);
    if (!live.empty() && rnd(12) == 0) {  // a live route takes a new handle: every copy of it must follow
      const auto [v, a, len] = live[rnd(static_cast<u32>(live.size()))];
      const u32 h = rnd(0x40000);
      u32 out = 0;
      ASSERT_EQ(dpp_route_update_mode_set(se.get(), fun, 1), 0u);
      ASSERT_EQ(insert(v, a, len, h, &out), DPP_ROUTE_RC_EXIST);
      ASSERT_EQ(dpp_route_update_mode_set(se.get(), fun, 0), 0u);
      ASSERT_EQ(out, h);
      ref.erase(v, a, len);
      ref.insert(v, a, len, h);
      check(v, a);
      if (HasFatalFailure()) return;
    }
    const u32 vpn = rnd(3);
    if (live.empty() || rnd(10) < 7) {
      const u32 len = rand_len();
      const RefLpm::Addr a = RefLpm::masked(rand_addr(), len);
      const u32 h = rnd(0x40000);
      u32 out = 0;
      const u32 rc = insert(vpn, a, len, h, &out);
      u32 stored = 0;
      const bool exists = ref.routes().count({vpn, a, len}) != 0;
      if (exists) {
        stored = ref.routes().at({vpn, a, len});
        ASSERT_EQ(rc, DPP_ROUTE_RC_EXIST);
        ASSERT_EQ(out, stored);
      } else if (rc == 0) {
        ref.insert(vpn, a, len, h);
        live.emplace_back(vpn, a, len);
      } else {
        ASSERT_TRUE(rc == DPP_ROUTE_RC_NO_ZCELL || rc == DPP_ROUTE_RC_NO_DDR) << std::hex << rc;
      }
      check(vpn, a);
    } else {
      const size_t i = rnd(static_cast<u32>(live.size()));
      auto [v, a, len] = live[i];
      live[i] = live.back();
      live.pop_back();
      u32 out = 0;
      const u32 want = ref.routes().at({v, a, len});
      ASSERT_EQ(erase(v, a, len, &out), 0u);
      ASSERT_EQ(out, want);
      ref.erase(v, a, len);
      ASSERT_EQ(erase(v, a, len, &out), DPP_ROUTE_RC_NOT_FOUND);
      check(v, a);
    }
    if (HasFatalFailure()) return;
    check(rnd(3), rand_addr());
    if (HasFatalFailure()) return;
  }
  for (const auto &[key, h] : ref.routes()) {
    check(std::get<0>(key), std::get<1>(key));
    if (HasFatalFailure()) return;
  }
  if (c.flags & (kFlagV4Ddr | kFlagV6Ddr)) {  // the DDR paths ran: blocks and divisions
    EXPECT_GT(most_blocks, 1u);
    EXPECT_GT(g_dpp_cons_cnt, cons_before);
  }
  // Everything out again: the instance gives every zcell back.
  for (const auto &[v, a, len] : live) {
    u32 out = 0;
    ASSERT_EQ(erase(v, a, len, &out), 0u);
  }
  DPP_LPM_CTRL_T *cb = ctrl(fun);
  EXPECT_EQ(cb->zcell_used_list.count, 0u);
  EXPECT_EQ(cb->ram_item_cnt, 0u);
  EXPECT_EQ(cb->ddr_blk_cnt, 0u);
  EXPECT_EQ(cb->trie.root.route_num, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lpm, RouteRandomTest,
    ::testing::Values(RandomCase{"v4_ram", false, 0, 0}, RandomCase{"v4_ddr_shift2", false, kFlagV4Ddr, 2},
                      RandomCase{"v4_ddr_shift3", false, kFlagV4Ddr, 3},
                      RandomCase{"v4_ddr_long_shift3", false, kFlagV4Ddr | kFlagV4Long, 3},
                      RandomCase{"v6_ram", true, 0, 0}, RandomCase{"v6_ddr_shift2", true, kFlagV6Ddr, 2},
                      RandomCase{"v6_ddr_long_shift3", true, kFlagV6Ddr | kFlagV6Long, 3},
                      RandomCase{"v6_ddr_lr_shift3", true, kFlagV6Ddr, 3}),
    [](const ::testing::TestParamInfo<RandomCase> &i) { return std::string(i.param.name); });

}  // namespace
