// Randomised inserts and deletes against a reference LPM: every search, over
// the trie and over the written hardware images, must agree with it.
#include <algorithm>
#include <random>

#include "route_fixture.h"

namespace {

// One parameter set. v6 picks the 128-bit reference, instance 5 and the ins6/del6/srh6 calls.
// Otherwise the reference is 32 bits, the instance is 4 and only word 0 of each address is used.
// flags and shift go straight into PoolSetup, and shift 3 also moves the DDR bases.
struct RandomCase {
  const char *name;
  bool v6;
  u32 flags;
  u32 shift;
};

class RouteRandomTest : public RouteTest, public ::testing::WithParamInterface<RandomCase> {
 protected:
  // Must stay the first member: ref and fun are initialised from c, and members are initialised in
  // declaration order.
  RandomCase c = GetParam();
  RefLpm ref{c.v6 ? 128u : 32u};
  // Instance number handed to ctrl() and dpp_route_update_mode_set for this family.
  u32 fun = c.v6 ? 5 : 4;
  u64 checked = 0;

  // Must run before any rnd() call, since rng is seeded only here. Shift and flags are added to
  // the seed, so v4_ddr_shift2 and v4_ddr_shift3 start from seeds one apart.
  void start(u32 seed) {
    PoolSetup p;
    p.flags = c.flags;
    p.shift = c.shift;
    if (c.shift == 3) {  // odd DDR bases: items of two 256-bit units start in a row's second half
      p.ddr4_base = 0x1001;
      p.ddr6_base = 0x400001;
    }
    bring_up(p);
    npsdk::capture_end();
    rng.seed(seed + c.shift + c.flags);
  }
  std::mt19937 rng;
  // n must be nonzero; every caller that passes live.size() first makes sure live is not empty.
  u32 rnd(u32 n) { return static_cast<u32>(rng() % n); }
  // The v4 path passes only a[0]; the other three words are ignored there.
  u32 insert(u32 vpn, RefLpm::Addr a, u32 len, u32 h, u32 *out) {
    return c.v6 ? ins6(vpn, a, len, h, out) : ins4(vpn, a[0], len, h, out);
  }
  u32 erase(u32 vpn, RefLpm::Addr a, u32 len, u32 *out) {
    return c.v6 ? del6(vpn, a, len, out) : del4(vpn, a[0], len, out);
  }
  // The walk over the written images, the trie and the reference agree.
  void check(u32 vpn, RefLpm::Addr a) {
    ++checked;
    u32 want = 0, got_hw = 0, got_trie = 0, len = 0;
    // want and len come from the longest reference prefix covering a; hit is false when no prefix
    // covers it.
    const bool hit = ref.lookup(vpn, a, &want, &len);
    SCOPED_TRACE(::testing::Message() << "vpn " << vpn << " addr " << std::hex << a[0] << ":" << a[1] << ":" << a[2]
                                      << ":" << a[3] << std::dec << " ref len " << len << " ref handle " << want);
    const u32 rc_hw = c.v6 ? srh6(vpn, a, &got_hw) : srh4(vpn, a[0], &got_hw);
    // The same search with the extra arguments goes through the trie instead of the written
    // images, so a mismatch shows which of the two disagrees.
    const u32 rc_trie = c.v6 ? srh6(vpn, a, &got_trie, 1, true) : srh4(vpn, a[0], &got_trie, 1, true);
    if (hit) {
      ASSERT_EQ(rc_hw, 0u);
      // Before failing, print every reference route that owns the handle the images returned,
      // showing which prefix the hardware walk matched.
      if (got_hw != want)
        for (const auto &[key, h] : ref.routes())
          if (h == got_hw)
            printf("DBG other route vpn %u %08x:%08x:%08x:%08x/%u\n", std::get<0>(key), std::get<1>(key)[0],
                   std::get<1>(key)[1], std::get<1>(key)[2], std::get<1>(key)[3], std::get<2>(key));
      ASSERT_EQ(got_hw, want);
      ASSERT_EQ(rc_trie, 0u);
      ASSERT_EQ(got_trie, want);
    } else {
      // With no covering prefix, both paths must report NOT_FOUND rather than some handle.
      ASSERT_EQ(rc_hw, DPP_ROUTE_RC_NOT_FOUND) << std::hex << a[0] << " got " << got_hw;
      ASSERT_EQ(rc_trie, DPP_ROUTE_RC_NOT_FOUND);
    }
  }
  using Live = std::vector<std::tuple<u32, RefLpm::Addr, u32>>;
  // A new route with a random handle: an existing one reports the stored
  // handle, a refusal is for want of a zcell or a block.
  void insert_tracked(u32 vpn, RefLpm::Addr a, u32 len, Live *live) {
    // Handles are drawn from 0 to 0x3FFFF.
    const u32 h = rnd(0x40000);
    u32 out = 0;
    const u32 rc = insert(vpn, a, len, h, &out);
    // The reference is consulted first. For an existing route neither ref nor live changes, so
    // live never holds a duplicate.
    if (ref.routes().count({vpn, a, len})) {
      ASSERT_EQ(rc, DPP_ROUTE_RC_EXIST);
      ASSERT_EQ(out, ref.routes().at({vpn, a, len}));
    } else if (rc == 0) {
      ref.insert(vpn, a, len, h);
      live->emplace_back(vpn, a, len);
    } else {
      // Any other return code fails the test.
      ASSERT_TRUE(rc == DPP_ROUTE_RC_NO_ZCELL || rc == DPP_ROUTE_RC_NO_DDR) << std::hex << rc;
    }
  }
  // Every route out again: the instance gives every zcell and block back.
  void empty_out(const Live &live) {
    for (const auto &[v, a, len] : live) {
      u32 out = 0;
      // Every listed route must still be present, so each erase returns 0.
      ASSERT_EQ(erase(v, a, len, &out), 0u);
    }
    DPP_LPM_CTRL_T *cb = ctrl(fun);
    EXPECT_EQ(cb->zcell_used_list.count, 0u);
    EXPECT_EQ(cb->ram_item_cnt, 0u);
    EXPECT_EQ(cb->ddr_blk_cnt, 0u);
    EXPECT_EQ(cb->trie.root.route_num, 0u);
  }
};

TEST_P(RouteRandomTest, SearchesAgreeWithReference) {
  start(1234);
  // v4 addresses keep their top 12 bits fixed and draw the low 20. v6 fixes word 0, keeps only the
  // top byte of word 1 three times in four, and draws words 2 and 3 whole.
  auto rand_addr = [&]() -> RefLpm::Addr {
    if (!c.v6) return {0x0A000000u | (static_cast<u32>(rng()) & 0x000FFFFFu), 0, 0, 0};
    const u32 w1 = rnd(4) == 0 ? static_cast<u32>(rng()) : (static_cast<u32>(rng()) & 0xFF000000u);
    return {0x20010DB8u, w1, static_cast<u32>(rng()), static_cast<u32>(rng())};
  };
  // One draw in 40 is the zero-length route. v4 lengths run 8..32. v6 lengths are 32..64 half the
  // time, 64..128 three times in ten and 16..31 otherwise.
  auto rand_len = [&]() -> u32 {
    if (rnd(40) == 0) return 0;
    if (!c.v6) return 8 + rnd(25);
    const u32 pick = rnd(10);
    return pick < 5 ? 32 + rnd(33) : pick < 8 ? 64 + rnd(65) : 16 + rnd(16);
  };
  Live live;
  const u32 cons_before = g_dpp_cons_cnt;
  u32 most_blocks = 0;
  for (int op = 0; op < 1500; ++op) {
    // Sampled before each operation, giving the peak block count the DDR expectation reads.
    most_blocks = std::max(most_blocks, ctrl(fun)->ddr_blk_cnt);
    if (!live.empty() && rnd(12) == 0) {  // a live route takes a new handle: every copy of it must follow
      const auto [v, a, len] = live[rnd(static_cast<u32>(live.size()))];
      const u32 h = rnd(0x40000);
      u32 out = 0;
      // Update mode 1 makes an insert of an existing route replace its handle, returning EXIST
      // with out set to the new h. Mode 0 is restored so insert_tracked still sees existing routes
      // keep their stored handle.
      ASSERT_EQ(dpp_route_update_mode_set(se.get(), fun, 1), 0u);
      ASSERT_EQ(insert(v, a, len, h, &out), DPP_ROUTE_RC_EXIST);
      ASSERT_EQ(dpp_route_update_mode_set(se.get(), fun, 0), 0u);
      ASSERT_EQ(out, h);
      // The reference takes the new handle the same way, by erase then insert.
      ref.erase(v, a, len);
      ref.insert(v, a, len, h);
      check(v, a);
      if (HasFatalFailure()) return;
    }
    const u32 vpn = rnd(3);
    if (live.empty() || rnd(10) < 7) {
      const u32 len = rand_len();
      // The address is masked to len before use, so a prefix drawn twice gives the same key in ref
      // and live.
      const RefLpm::Addr a = RefLpm::masked(rand_addr(), len);
      insert_tracked(vpn, a, len, &live);
      if (HasFatalFailure()) return;
      check(vpn, a);
    } else {
      // Swap-and-pop removal. The structured binding copies the tuple first, so overwriting slot i
      // does not change v, a or len.
      const size_t i = rnd(static_cast<u32>(live.size()));
      auto [v, a, len] = live[i];
      live[i] = live.back();
      live.pop_back();
      u32 out = 0;
      const u32 want = ref.routes().at({v, a, len});
      ASSERT_EQ(erase(v, a, len, &out), 0u);
      ASSERT_EQ(out, want);
      ref.erase(v, a, len);
      // A second delete of the same route must be refused.
      ASSERT_EQ(erase(v, a, len, &out), DPP_ROUTE_RC_NOT_FOUND);
      // The removed prefix's own address must now fall to a shorter route or miss.
      check(v, a);
    }
    if (HasFatalFailure()) return;
    // One random probe per operation, whatever it hits.
    check(rnd(3), rand_addr());
    if (HasFatalFailure()) return;
  }
  // Each surviving prefix is looked up at its own address after the loop.
  for (const auto &[key, h] : ref.routes()) {
    check(std::get<0>(key), std::get<1>(key));
    if (HasFatalFailure()) return;
  }
  if (c.flags & (kFlagV4Ddr | kFlagV6Ddr)) {  // the DDR paths ran: blocks and divisions
    EXPECT_GT(most_blocks, 1u);
    EXPECT_GT(g_dpp_cons_cnt, cons_before);
  }
  empty_out(live);
}

// Routes nested in routes: most new prefixes extend a live one by a few bits,
// so owners sit below owners and divisions and squeezes run deep; deletes in
// bursts empty whole branches. Every operation is checked on the route itself
// and near another live route.
TEST_P(RouteRandomTest, NestedTablesAgreeWithReference) {
  start(4321);
  const u32 bits = c.v6 ? 128 : 32;
  Live live;
  // Bit positions count from the most significant bit of word 0: pos 33 is word 1 with mask 1 <<
  // 30.
  auto set_bit = [](RefLpm::Addr *a, u32 pos, u32 v) {
    const u32 m = 1u << (31 - pos % 32);
    (*a)[pos / 32] = v ? (*a)[pos / 32] | m : (*a)[pos / 32] & ~m;
  };
  // addr with random bits from position from on
  auto fill = [&](RefLpm::Addr a, u32 from) {
    for (u32 b = from; b < bits; ++b) set_bit(&a, b, rnd(2));
    return a;
  };
  // v4 fresh prefixes are 12..32 bits under the same fixed top 12 bits. v6 ones keep 20 fixed bits
  // and draw lengths 32..64, 64..128 or 20..31 in the ratio 5:3:2.
  auto fresh = [&](u32 *len) -> RefLpm::Addr {
    if (!c.v6) {
      *len = 12 + rnd(21);
      return RefLpm::masked(fill({0x0A000000u, 0, 0, 0}, 12), *len);
    }
    const u32 pick = rnd(10);
    *len = pick < 5 ? 32 + rnd(33) : pick < 8 ? 64 + rnd(65) : 20 + rnd(12);
    return RefLpm::masked(fill({0x20010DB8u, 0, 0, 0}, 20), *len);
  };
  // Picks a live route and randomises every bit below its length, giving an address its prefix
  // covers; live must not be empty.
  auto near_live = [&]() -> std::pair<u32, RefLpm::Addr> {
    const auto &[v, a, len] = live[rnd(static_cast<u32>(live.size()))];
    return {v, fill(a, len)};
  };
  auto remove_at = [&](size_t i) {
    // Copied before its slot is overwritten, as in the first test; the check then probes inside
    // the removed prefix.
    auto [v, a, len] = live[i];
    live[i] = live.back();
    live.pop_back();
    u32 out = 0;
    ASSERT_EQ(erase(v, a, len, &out), 0u);
    ASSERT_EQ(out, ref.routes().at({v, a, len}));
    ref.erase(v, a, len);
    check(v, fill(a, len));
  };
  // The global counters are taken here so only this test's growth is compared at the end.
  const u32 cons_before = g_dpp_cons_cnt, squeeze_before = g_dpp_squezz_cnt;
  u32 most_blocks = 0, most_routes = 0;
#if defined(__SANITIZE_ADDRESS__)
  const int ops = c.v6 ? 3000 : 4500;  // the sanitized build runs some twenty times slower
#else
  const int ops = c.v6 ? 8000 : 12000;
#endif
  for (int op = 0; op < ops; ++op) {
    most_blocks = std::max(most_blocks, ctrl(fun)->ddr_blk_cnt);
    most_routes = std::max(most_routes, static_cast<u32>(live.size()));
    // Fires at ops/3 - 1, 2*ops/3 - 1 and ops - 1. With 12000 operations that is ops 3999, 7999
    // and 11999, each deleting half of the live routes as counted when the burst starts.
    if (op % (ops / 3) == ops / 3 - 1) {  // a burst of deletes empties branches and owners
      for (size_t n = live.size() / 2; n > 0 && !live.empty(); --n) {
        remove_at(rnd(static_cast<u32>(live.size())));
        if (HasFatalFailure()) return;
      }
      // The burst replaces the operation and its near-live probe.
      continue;
    }
    if (!live.empty() && rnd(4) == 0) {
      remove_at(rnd(static_cast<u32>(live.size())));
    } else {
      u32 vpn = rnd(2), len = 0;
      RefLpm::Addr a{};
      if (!live.empty() && rnd(10) < 7) {  // below a live route
        // The reference into live is read only before insert_tracked, whose emplace_back may
        // reallocate live.
        const auto &[pv, pa, plen] = live[rnd(static_cast<u32>(live.size()))];
        // A full-length route has no bits left to extend, so the operation is skipped.
        if (plen >= bits) continue;
        vpn = pv;
        // One to six bits longer, capped at the full width: a 30-bit v4 parent gives 31 or 32.
        len = plen + 1 + rnd(std::min(6u, bits - plen));
        a = RefLpm::masked(fill(pa, plen), len);
      } else {
        a = fresh(&len);
      }
      insert_tracked(vpn, a, len, &live);
      if (HasFatalFailure()) return;
      // Probes a random address inside the new prefix whether or not the insert succeeded.
      check(vpn, fill(a, len));
    }
    if (HasFatalFailure()) return;
    if (!live.empty()) {
      const auto [v, a] = near_live();
      check(v, a);
      if (HasFatalFailure()) return;
    }
  }
  for (const auto &[v, a, len] : live) {
    check(v, fill(a, len));
    if (HasFatalFailure()) return;
  }
  // With 12000 operations the live set must at some point exceed 1000 routes.
  EXPECT_GT(most_routes, static_cast<u32>(ops) / 12);
  if (c.flags & (kFlagV4Ddr | kFlagV6Ddr)) {
    // DDR runs must reach more than 20 blocks at once, grow g_dpp_cons_cnt by more than 20 and
    // move g_dpp_squezz_cnt.
    EXPECT_GT(most_blocks, 20u);
    EXPECT_GT(g_dpp_cons_cnt - cons_before, 20u);
    EXPECT_GT(g_dpp_squezz_cnt, squeeze_before);
  }
  empty_out(live);
}

// Each case's name field becomes the suffix of its generated test names.
INSTANTIATE_TEST_SUITE_P(
    Lpm, RouteRandomTest,
    ::testing::Values(RandomCase{"v4_ram", false, 0, 0}, RandomCase{"v4_ddr_shift2", false, kFlagV4Ddr, 2},
                      RandomCase{"v4_ddr_shift3", false, kFlagV4Ddr, 3},
                      RandomCase{"v4_ddr_long_shift2", false, kFlagV4Ddr | kFlagV4Long, 2},
                      RandomCase{"v4_ddr_long_shift3", false, kFlagV4Ddr | kFlagV4Long, 3},
                      RandomCase{"v6_ram", true, 0, 0}, RandomCase{"v6_ddr_shift2", true, kFlagV6Ddr, 2},
                      RandomCase{"v6_ddr_long_shift2", true, kFlagV6Ddr | kFlagV6Long, 2},
                      RandomCase{"v6_ddr_long_shift3", true, kFlagV6Ddr | kFlagV6Long, 3},
                      RandomCase{"v6_ddr_lr_shift2", true, kFlagV6Ddr, 2},
                      RandomCase{"v6_ddr_lr_shift3", true, kFlagV6Ddr, 3}),
    [](const ::testing::TestParamInfo<RandomCase> &i) { return std::string(i.param.name); });

}  // namespace

