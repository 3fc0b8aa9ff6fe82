// A device with an LPM resource pool and the two route instances, and a plain
// reference LPM to check searches against.
#ifndef TESTS_DPP_LPM_ROUTE_FIXTURE_H
#define TESTS_DPP_LPM_ROUTE_FIXTURE_H

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "dpp_route.h"
#include "dpp_test_util.h"

// One pool configuration for `bring_up`: zblocks shared by both instances, zblocks private to each
// family, the shift, and per-family DDR item counts and bases.
struct PoolSetup {
  u32 flags = 0;
  std::vector<u32> shared_zblks = {0, 1};
  std::vector<u32> v4_zblks = {2, 3, 4, 5};
  std::vector<u32> v6_zblks = {6, 7, 8, 9};
  u32 shift = 0;
  u32 ddr4_items = 0x100000;
  u32 ddr6_items = 0x100000;
  u32 ddr4_base = 0x1000;
  u32 ddr6_base = 0x400000;
  bool v4 = true;
  bool v6 = true;
};

// Bits OR'd into `PoolSetup::flags` and passed unchanged to `dpp_route_resource_init`.
inline constexpr u32 kFlagWrt = 1u, kFlagV4Ddr = 2u, kFlagV6Ddr = 4u, kFlagV4Long = 8u, kFlagV6Long = 16u;

// Every test owns one SE configuration, holds the IPv4 instance in function slot 4 and the IPv6
// instance in slot 5, and tears them down in the reverse order of `bring_up`.
class RouteTest : public NpModuleTest {
 protected:
  std::unique_ptr<DPP_SE_CFG_T> se = std::make_unique<DPP_SE_CFG_T>();

  void SetUp() override {
    NpModuleTest::SetUp();
    dpp_se_cfg_init(se.get(), 0);
  }
  void TearDown() override {
    // Only slots still in use are destroyed, so a test that already destroyed an instance does not
    // destroy it twice.
    for (u32 fun : {4u, 5u})
      if (se->fun[fun].is_used) dpp_route_destroy(se.get(), fun);
    dpp_route_resource_destroy(se.get());
    dpp_se_cfg_release(se.get());
    NpModuleTest::TearDown();
  }

  static DPP_ROUTE_RESOURCE_INPUT_T input(const PoolSetup &p) {
    DPP_ROUTE_RESOURCE_INPUT_T in{};
    in.zblk_num = static_cast<u32>(p.shared_zblks.size());
    // The pointer refers into `p.shared_zblks`, so the returned input is valid only while `p` is
    // alive and unchanged.
    in.zblk_idx = p.shared_zblks.data();
    in.ddr[0].item_num = p.ddr4_items;
    in.ddr[0].base = p.ddr4_base;
    in.ddr[1].item_num = p.ddr6_items;
    in.ddr[1].base = p.ddr6_base;
    return in;
  }

  // The resource pool is initialised first, then the IPv4 instance, then the IPv6 one. A failed
  // `ASSERT` returns only from this helper, so callers continue unless gtest aborts the test.
  void bring_up(const PoolSetup &p) {
    const DPP_ROUTE_RESOURCE_INPUT_T in = input(p);
    ASSERT_EQ(dpp_route_resource_init(se.get(), p.flags, &in), 0u);
    if (p.v4) {
      ASSERT_EQ(dpp_route_init(se.get(), 4, 0, 1, p.shift, static_cast<u32>(p.v4_zblks.size()), p.v4_zblks.data()), 0u);
    }
    if (p.v6) {
      ASSERT_EQ(dpp_route_init(se.get(), 5, 0, 2, p.shift, static_cast<u32>(p.v6_zblks.size()), p.v6_zblks.data()), 0u);
    }
  }

  DPP_LPM_CTRL_T *ctrl(u32 fun) { return static_cast<DPP_LPM_CTRL_T *>(se->fun[fun].fun_ptr); }

  // `*out` receives whatever handle the call left in the key, which differs from `handle` when an
  // existing route is reported.
  u32 ins4(u32 vpn, u32 ip, u32 len, u32 handle, u32 *out = nullptr) {
    DPP_ROUTE_KEY_V4_T k{vpn, len, ip, handle, nullptr};
    const u32 rc = dpp_route_insert(se.get(), 4, &k);
    if (out) *out = k.handle;
    return rc;
  }
  u32 del4(u32 vpn, u32 ip, u32 len, u32 *out = nullptr) {
    DPP_ROUTE_KEY_V4_T k{vpn, len, ip, 0, nullptr};
    const u32 rc = dpp_route_delete(se.get(), 4, &k);
    if (out) *out = k.handle;
    return rc;
  }
  // srh 1: the walk over the written images; 2 exact; dbg: the trie.
  u32 srh4(u32 vpn, u32 ip, u32 *handle, u32 mode = 1, bool dbg = false, DPP_ROUTE_SRH_RST_T *rst = nullptr) {
    // The full /32 mask searches for one address, and 0xFFFFFFFF as the starting handle makes it
    // visible if a search leaves the handle untouched.
    DPP_ROUTE_KEY_V4_T k{vpn, 32, ip, 0xFFFFFFFF, rst};
    const u32 rc = dbg ? dpp_route_search_dbg(se.get(), 4, &k, mode) : dpp_route_search(se.get(), 4, &k, mode);
    *handle = k.handle;
    return rc;
  }
  // Each address finds its handle through the written images and the trie.
  struct Hit4 {
    u32 addr, handle;
  };
  // Each address is searched through the written images and through the trie. Both must return the
  // same handle, and the first failed search stops the check.
  void expect_hits4(u32 vpn, std::initializer_list<Hit4> want) {
    for (const Hit4 &w : want) {
      u32 hw = 0, trie = 0;
      ASSERT_EQ(srh4(vpn, w.addr, &hw), 0u) << std::hex << w.addr << " hw";
      EXPECT_EQ(hw, w.handle) << std::hex << w.addr;
      ASSERT_EQ(srh4(vpn, w.addr, &trie, 1, true), 0u) << std::hex << w.addr << " trie";
      EXPECT_EQ(trie, w.handle) << std::hex << w.addr;
    }
  }
  using Ip6 = std::array<u32, 4>;
  u32 ins6(u32 vpn, Ip6 ip, u32 len, u32 handle, u32 *out = nullptr) {
    DPP_ROUTE_KEY_V6_T k{vpn, len, {ip[0], ip[1], ip[2], ip[3]}, handle, nullptr};
    const u32 rc = dpp_route_insert(se.get(), 5, &k);
    if (out) *out = k.handle;
    return rc;
  }
  u32 del6(u32 vpn, Ip6 ip, u32 len, u32 *out = nullptr) {
    DPP_ROUTE_KEY_V6_T k{vpn, len, {ip[0], ip[1], ip[2], ip[3]}, 0, nullptr};
    const u32 rc = dpp_route_delete(se.get(), 5, &k);
    if (out) *out = k.handle;
    return rc;
  }
  u32 srh6(u32 vpn, Ip6 ip, u32 *handle, u32 mode = 1, bool dbg = false) {
    // The /128 mask plays the same role as /32 in `srh4`.
    DPP_ROUTE_KEY_V6_T k{vpn, 128, {ip[0], ip[1], ip[2], ip[3]}, 0xFFFFFFFF, nullptr};
    const u32 rc = dbg ? dpp_route_search_dbg(se.get(), 5, &k, mode) : dpp_route_search(se.get(), 5, &k, mode);
    *handle = k.handle;
    return rc;
  }
};

// Longest-prefix match the slow, obvious way.
class RefLpm {
 public:
  // `bits` is 32 for IPv4 and 128 for IPv6; `lookup` starts at that length.
  explicit RefLpm(u32 bits) : bits_(bits) {}
  using Addr = std::array<u32, 4>;
  static Addr masked(Addr a, u32 len) {
    for (u32 w = 0; w < 4; ++w) {
      const u32 start = w * 32;
      // `keep` is how many of word w's bits the prefix covers. For a length of 40: word 0 keeps
      // 32, word 1 keeps 8 (0xFF000000), and words 2 and 3 keep 0.
      const u32 keep = len <= start ? 0 : (len - start >= 32 ? 32 : len - start);
      // A `keep` of 0 is handled apart, because shifting a 32-bit value by 32 is undefined.
      a[w] &= keep == 0 ? 0 : 0xFFFFFFFFu << (32 - keep);
    }
    return a;
  }
  bool insert(u32 vpn, Addr a, u32 len, u32 handle) {
    // `emplace` leaves an existing entry alone, so a duplicate returns false and keeps the first
    // handle.
    return routes_.emplace(std::make_tuple(vpn, masked(a, len), len), handle).second;
  }
  bool erase(u32 vpn, Addr a, u32 len) { return routes_.erase(std::make_tuple(vpn, masked(a, len), len)) == 1; }
  bool lookup(u32 vpn, Addr a, u32 *handle, u32 *hit_len = nullptr) const {
    for (s32 len = static_cast<s32>(bits_); len >= 0; --len) {
      auto it = routes_.find(std::make_tuple(vpn, masked(a, static_cast<u32>(len)), static_cast<u32>(len)));
      if (it != routes_.end()) {
        *handle = it->second;
        if (hit_len) *hit_len = static_cast<u32>(len);
        return true;
      }
    }
    return false;
  }
  size_t size() const { return routes_.size(); }
  const auto &routes() const { return routes_; }

 private:
  u32 bits_;
  // Keyed by VPN, masked address and length, so one prefix at two lengths gives two separate
  // entries.
  std::map<std::tuple<u32, Addr, u32>, u32> routes_;
};

#endif
