// The core's LPM trie on its own, with callbacks that only keep a handle:
// large VPNs are walked through their jump table, so its upkeep on every link
// and unlink must leave every search where a plain walk would.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "npsdk_sim.h"
#include "wkl_lpm.h"

namespace {

u32 place(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE *) { return 0; }
u32 update(WKL_LPM_T *, WKL_LPM_NODE *node, u32 *handle) {
  node->route_info = reinterpret_cast<void *>(static_cast<uintptr_t>(*handle) + 1);
  return 0;
}
u32 save(WKL_LPM_T *, void **info, u32 handle) {
  *info = reinterpret_cast<void *>(static_cast<uintptr_t>(handle) + 1);
  return 0;
}
u32 free_item(WKL_LPM_T *, WKL_LPM_NODE *node) {
  node->route_info = nullptr;
  return 0;
}
u32 handle_of(WKL_LPM_T *, WKL_LPM_NODE *node) {
  return static_cast<u32>(reinterpret_cast<uintptr_t>(node->route_info) - 1);
}
u32 may_remove(WKL_LPM_T *, WKL_LPM_NODE *, u32 *may) {
  *may = 1;
  return 0;
}

class WklLpmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WKL_LPM_CB cb{};
    cb.insert_zcell = place;
    cb.insert_used = place;
    cb.update_item = update;
    cb.save_rst = save;
    cb.free_item = free_item;
    cb.get_handle = handle_of;
    cb.check_remove = may_remove;
    ASSERT_EQ(wkl_lpm_init(&trie_, 6, 0, 48, &cb, 0, 0), 0u);
  }
  void TearDown() override { wkl_lpm_release(&trie_); }

  static WKL_LPM_ENTRY entry(u32 vpn, u32 addr, u32 len, u32 handle = 0) {
    WKL_LPM_ENTRY e{};
    e.handle = handle;
    e.key_len = 16 + len;
    const u32 masked = len == 0 ? 0 : addr & (0xFFFFFFFFu << (32 - len));
    const u8 bytes[6] = {static_cast<u8>(vpn >> 8), static_cast<u8>(vpn), static_cast<u8>(masked >> 24),
                         static_cast<u8>(masked >> 16), static_cast<u8>(masked >> 8), static_cast<u8>(masked)};
    std::copy(bytes, bytes + 6, e.key);
    return e;
  }

  u32 insert(u32 vpn, u32 addr, u32 len, u32 handle) {
    WKL_LPM_ENTRY e = entry(vpn, addr, len, handle);
    return wkl_lpm_insert_entry(&trie_, &e);
  }
  u32 erase(u32 vpn, u32 addr, u32 len) {
    WKL_LPM_ENTRY e = entry(vpn, addr, len);
    return wkl_lpm_delete_entry(&trie_, &e);
  }

  WKL_LPM_T trie_{};
};

using Key = std::tuple<u32, u32, u32>;  // vpn, masked address, length

u32 masked(u32 addr, u32 len) { return len == 0 ? 0 : addr & (0xFFFFFFFFu << (32 - len)); }

// Longest match by brute force over the live routes.
bool ref_lookup(const std::map<Key, u32> &live, u32 vpn, u32 addr, u32 *handle, u32 *len) {
  for (u32 l = 33; l-- > 0;) {
    auto it = live.find(Key{vpn, masked(addr, l), l});
    if (it != live.end()) {
      *handle = it->second;
      *len = l;
      return true;
    }
  }
  return false;
}

// One VPN grows far past the size that gives it a jump table, a second stays
// small; short prefixes come and go while the table exists (their ranges
// cover thousands of entries), and everything is deleted at the end.
TEST_F(WklLpmTest, LargeVpnSearchesMatchReferenceThroughGrowthAndRemoval) {
  std::mt19937 rng(77);
  std::map<Key, u32> live;
  auto rand_len = [&]() -> u32 {
    const u32 r = rng() % 100;
    return r < 55 ? 24 : r < 75 ? 17 + rng() % 7 : r < 90 ? 25 + rng() % 8 : rng() % 17;
  };
  auto add = [&](u32 vpn, u32 addr, u32 len) {
    const u32 h = static_cast<u32>(rng() % 0x40000);
    const Key k{vpn, masked(addr, len), len};
    const u32 rc = insert(vpn, addr, len, h);
    ASSERT_EQ(rc, 0u);
    live[k] = h;
  };
  auto remove = [&](const Key &k) {
    ASSERT_EQ(erase(std::get<0>(k), std::get<1>(k), std::get<2>(k)), 0u);
    live.erase(k);
  };
  auto check = [&](u32 probes) {
    for (u32 i = 0; i < probes; ++i) {
      const u32 vpn = rng() % 4 == 0 ? 9 : 3;
      const u32 addr = static_cast<u32>(rng());
      u32 want = 0, want_len = 0;
      const bool hit = ref_lookup(live, vpn, addr, &want, &want_len);
      WKL_LPM_ENTRY q = entry(vpn, addr, 32);
      WKL_LPM_NODE *node = nullptr;
      const u32 rc = wkl_lpm_trie_srh(&trie_.root, q.key, 0, 1, &node, 0);
      SCOPED_TRACE(::testing::Message() << "vpn " << vpn << " addr " << std::hex << addr);
      if (!hit) {
        ASSERT_EQ(rc, WKL_LPM_ERR_NOT_FOUND);
        continue;
      }
      ASSERT_EQ(rc, 0u);
      ASSERT_EQ(node->key_len, 16 + want_len);
      ASSERT_EQ(handle_of(&trie_, node), want);
    }
    // A route linked below a node that left the trie would still be found
    // through a stale jump, but never by a walk from the head (a backup).
    u32 walked = 0;
    wkl_lpm_walk_real(
        &trie_.root, [](WKL_LPM_NODE *, void *arg) -> u32 { return ++*static_cast<u32 *>(arg), 0u; }, &walked);
    ASSERT_EQ(walked, live.size());
    // Exact searches: every seventh live route, and the same key one bit longer.
    u32 n = 0;
    for (const auto &[k, h] : live) {
      if (++n % 7) continue;
      WKL_LPM_ENTRY e = entry(std::get<0>(k), std::get<1>(k), std::get<2>(k));
      WKL_LPM_NODE *node = nullptr;
      ASSERT_EQ(wkl_lpm_trie_srh(&trie_.root, e.key, e.key_len, 2, &node, 0), 0u);
      ASSERT_EQ(handle_of(&trie_, node), h);
      if (std::get<2>(k) < 32 && !live.count(Key{std::get<0>(k), std::get<1>(k), std::get<2>(k) + 1})) {
        WKL_LPM_ENTRY longer = entry(std::get<0>(k), std::get<1>(k), std::get<2>(k) + 1);
        EXPECT_EQ(wkl_lpm_trie_srh(&trie_.root, longer.key, longer.key_len, 2, &node, 0), WKL_LPM_ERR_NOT_FOUND);
      }
    }
  };

  for (u32 i = 0; i < 30000; ++i) {
    const u32 len = rand_len();
    const u32 addr = static_cast<u32>(rng());
    if (!live.count(Key{3, masked(addr, len), len})) add(3, addr, len);
    if (i % 50 == 0 && !live.count(Key{9, masked(addr, len), len})) add(9, addr, len);
  }
  ASSERT_GT(trie_.root.node_num, 40000u) << "the large VPN must be well past its jump table's threshold";
  check(3000);

  // Short prefixes linked and unlinked under a built table, then random churn.
  std::vector<Key> shorts;
  for (u32 len = 1; len <= 16; ++len) {
    const u32 addr = static_cast<u32>(rng());
    if (!live.count(Key{3, masked(addr, len), len})) {
      add(3, addr, len);
      shorts.push_back(Key{3, masked(addr, len), len});
    }
  }
  check(1500);
  for (const Key &k : shorts) remove(k);
  for (u32 i = 0; i < 20000 && !live.empty(); ++i) {
    auto it = live.lower_bound(Key{rng() % 4 == 0 ? 9 : 3, static_cast<u32>(rng()), 0});
    if (it == live.end()) it = live.begin();
    if (rng() % 3) {
      remove(it->first);
    } else {
      const u32 len = rand_len();
      const u32 addr = static_cast<u32>(rng());
      if (!live.count(Key{3, masked(addr, len), len})) add(3, addr, len);
    }
  }
  check(3000);

  while (!live.empty()) remove(live.begin()->first);
  EXPECT_EQ(trie_.root.route_num, 0u);
  EXPECT_EQ(trie_.root.node_num, 0u);  // the head is not counted
  // The VPN starts again from nothing: no stale table entry may be followed.
  add(3, 0x0A000000u, 8);
  add(3, 0x0A010000u, 24);
  check(500);
}

// The stored images return to the checkpoint's with the models.
TEST_F(WklLpmTest, RollbackReturnsTheStoredImageOfTheCheckpoint) {
  npsdk::reset();
  trie_.root.store_key = 7;
  ASSERT_EQ(insert(1, 0x0A000000, 8, 5), 0u);
  ASSERT_EQ(wkl_lpm_trie_store(&trie_.root), 0u);
  ASSERT_TRUE(npsdk::se_lpm_checkpoint());
  ASSERT_EQ(insert(1, 0x0B000000, 8, 6), 0u);
  ASSERT_EQ(wkl_lpm_trie_store(&trie_.root), 0u);
  npsdk::se_lpm_rollback();
  TearDown();  // a fresh trie, as after a restart
  SetUp();
  trie_.root.store_key = 7;
  ASSERT_EQ(wkl_lpm_trie_recovery(&trie_.root), 0u);
  EXPECT_EQ(trie_.root.route_num, 1u);
  npsdk::reset();
}

}  // namespace
