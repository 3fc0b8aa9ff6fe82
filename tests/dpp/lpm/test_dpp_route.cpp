// Route manager: keys, placement limits, default routes, backup and recovery,
// item layout and the diagnostic prints.
#include <algorithm>
#include <cstring>
#include <random>

#include "dpp_route_internal.h"
#include "route_fixture.h"

namespace {

constexpr u32 kNet10 = 0x0A000000u;

// ---- keys ----
struct KeyCase {
  const char *what;
  u32 flags;
  u32 mask_len;
  u32 ip;
  u32 handle;
  u32 want;
};

class RouteKeyTest : public RouteTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RouteKeyTest, InsertChecksTheKey) {
  const KeyCase &c = GetParam();
  PoolSetup p;
  p.flags = c.flags;
  p.shift = 2;
  bring_up(p);
  EXPECT_EQ(ins4(1, c.ip, c.mask_len, c.handle), c.want) << c.what;
  EXPECT_FALSE(npsdk::mutex_held(0, DPP_ROUTE_LPM_MUTEX));
  if (c.want == DPP_ROUTE_RC_KEY) {
    EXPECT_NE(traces().find("Route_key invalid !VPN = 0x1"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lpm, RouteKeyTest,
    ::testing::Values(KeyCase{"bit beyond the prefix", 0, 15, 0x0A010000, 1, DPP_ROUTE_RC_KEY},
                      KeyCase{"prefix clean", 0, 15, kNet10, 1, 0},
                      KeyCase{"mask above 32", 0, 33, kNet10, 1, DPP_ROUTE_RC_KEY},
                      KeyCase{"handle 0x40000 without DDR", 0, 8, kNet10, 0x40000, DPP_ROUTE_RC_KEY},
                      KeyCase{"handle 0x40000 with DDR", kFlagV4Ddr, 8, kNet10, 0x40000, 0},
                      KeyCase{"handle 0x400000 with DDR", kFlagV4Ddr, 8, kNet10, 0x400000, DPP_ROUTE_RC_KEY}));

TEST_F(RouteTest, Ipv6KeyWordsBeyondThePrefix) {
  bring_up(PoolSetup{});
  EXPECT_EQ(ins6(1, {1, 2, 3, 4}, 128, 1), 0u);
  EXPECT_EQ(ins6(1, {1, 2, 3, 4}, 96, 1), DPP_ROUTE_RC_KEY);
  EXPECT_EQ(ins6(1, {1, 2, 3, 0}, 96, 2), 0u);
  EXPECT_EQ(ins6(1, {1, 2, 0x40000000u, 0}, 65, 3), DPP_ROUTE_RC_KEY);
  EXPECT_EQ(ins6(1, {1, 2, 0, 0}, 129, 3), DPP_ROUTE_RC_KEY);
}

TEST_F(RouteTest, DeleteAndSearchRefuseImpossibleMasks) {
  bring_up(PoolSetup{});
  DPP_ROUTE_KEY_V4_T k4{1, 33, kNet10, 0, nullptr};
  EXPECT_EQ(dpp_route_delete(se.get(), 4, &k4), DPP_ROUTE_RC_KEY);
  EXPECT_EQ(dpp_route_search(se.get(), 4, &k4, 1), DPP_ROUTE_RC_KEY);
  EXPECT_EQ(dpp_route_search(se.get(), 4, &k4, 2), DPP_ROUTE_RC_KEY);
  DPP_ROUTE_KEY_V6_T k6{1, 129, {1, 0, 0, 0}, 0, nullptr};
  EXPECT_EQ(dpp_route_delete(se.get(), 5, &k6), DPP_ROUTE_RC_KEY);
  EXPECT_FALSE(npsdk::mutex_held(0, DPP_ROUTE_LPM_MUTEX));
}

TEST_F(RouteTest, SecondInsertReportsTheStoredHandle) {
  bring_up(PoolSetup{});
  u32 out = 0;
  ASSERT_EQ(ins4(1, kNet10, 8, 5), 0u);
  EXPECT_EQ(ins4(1, kNet10, 8, 9, &out), DPP_ROUTE_RC_EXIST);
  EXPECT_EQ(out, 5u);
  EXPECT_EQ(ctrl(4)->entry_num, 1u);
  ASSERT_EQ(dpp_route_update_mode_set(se.get(), 4, 1), 0u);
  EXPECT_EQ(ins4(1, kNet10, 8, 9, &out), DPP_ROUTE_RC_EXIST);
  EXPECT_EQ(out, 9u);
  u32 h = 0;
  ASSERT_EQ(srh4(1, kNet10 | 0x10203, &h), 0u);
  EXPECT_EQ(h, 9u);
  EXPECT_EQ(ctrl(4)->entry_num, 1u);
  EXPECT_EQ(del4(1, kNet10, 8, &out), 0u);
  EXPECT_EQ(out, 9u);
  EXPECT_EQ(del4(1, kNet10, 8, &out), DPP_ROUTE_RC_NOT_FOUND);
}

TEST_F(RouteTest, SlotAndModeRefusals) {
  bring_up(PoolSetup{});
  DPP_ROUTE_KEY_V4_T k{1, 8, kNet10, 1, nullptr};
  EXPECT_EQ(dpp_route_insert(se.get(), 6, &k), DPP_ROUTE_RC_FUN);
  EXPECT_NE(traces().find("is_used Fun_id is invalid,(p_func_id)->is_used is [0]"), std::string::npos);
  EXPECT_EQ(dpp_route_search(se.get(), 6, &k, 1), DPP_ROUTE_RC_FUN_SRH);
  EXPECT_EQ(dpp_route_search(se.get(), 4, &k, 3), DPP_ROUTE_RC_SRH_MODE);
  EXPECT_EQ(dpp_route_update_mode_set(se.get(), 7, 1), DPP_ROUTE_RC_FUN_SRH);
  EXPECT_EQ(dpp_route_init(se.get(), 3, 0, 1, 0, 0, nullptr), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  EXPECT_EQ(dpp_route_init(se.get(), 6, 0, 1, 0, 0, nullptr), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  EXPECT_EQ(dpp_route_init(se.get(), 4, 0, 3, 0, 0, nullptr), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  const u32 used = 2;  // already the IPv4 instance's
  EXPECT_NE(dpp_route_init(se.get(), 5, 0, 2, 0, 1, &used), 0u);
  const u32 twice[] = {20, 21, 20};  // one zblock named twice is refused before anything is taken
  EXPECT_EQ(dpp_route_init(se.get(), 5, 0, 2, 0, 3, twice), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  EXPECT_FALSE(se->zblk[20].is_used || se->zblk[21].is_used);
  // A running instance is not started again over its own records.
  EXPECT_EQ(dpp_route_init(se.get(), 4, 0, 1, 0, 0, nullptr), DPP_ROUTE_RC_FUN);
  EXPECT_NE(traces().find("fun_id 4 is in use"), std::string::npos);
  EXPECT_FALSE(npsdk::mutex_held(0, DPP_ROUTE_LPM_MUTEX));
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x77);
  EXPECT_EQ(dpp_route_insert(se.get(), 4, &k), 0x77u);
}

TEST_F(RouteTest, DdrItemTypeBounds) {
  EXPECT_EQ(dpp_route_get_ddr_item_type(39, 1, 0), 5u);
  EXPECT_EQ(dpp_route_get_ddr_item_type(40, 1, 1), 6u);
  EXPECT_EQ(dpp_route_get_ddr_item_type(79, 2, 0), 16u);
  EXPECT_EQ(dpp_route_get_ddr_item_type(80, 2, 0), 17u);
  EXPECT_EQ(dpp_route_get_ddr_item_type(80, 2, 1), 11u);
  EXPECT_EQ(dpp_route_n_decode(2), 4u);
  EXPECT_EQ(dpp_route_n_decode(3), 5u);
}

TEST_F(RouteTest, Ipv6MaskSixtyFourIsShortSixtyFiveLong) {
  bring_up(PoolSetup{});
  ASSERT_EQ(ins6(1, {0x20010db8, 0x00010000, 0, 0}, 64, 1), 0u);
  ASSERT_EQ(ins6(2, {0x20010db8, 0x00010000, 0x80000000u, 0}, 65, 2), 0u);
  std::vector<u32> flags;  // bit 510 of each written row: the short layout
  for (PLIX_COMM_DLINK_NODE *n = ctrl(5)->zcell_used_list.first; n; n = n->next)
    for (const DPP_ROUTE_ITEM_T &it : static_cast<DPP_SE_ZCELL_T *>(n->data)->items)
      if (it.valid) {
        u8 row[64];
        ASSERT_EQ(dpp_se_alg_ind_read(0, it.hw_addr, 512, row), 0u);
        flags.push_back(row[0] >> 6);
        const auto *rn = static_cast<DPP_ROUTE_RAM_NODE_T *>(it.key_list.first->data);
        EXPECT_EQ(row[0] & 0x40 ? 1u : 0u, rn->p_trie_node->key_len <= 80 ? 1u : 0u);
      }
  EXPECT_EQ(flags.size(), 2u);
}

// ---- placement limits ----
TEST_F(RouteTest, TypeOneItemRefusesItsEighthKey) {
  bring_up(PoolSetup{});
  ASSERT_EQ(ins4(1, kNet10, 8, 100), 0u);  // a zcell hashing 24 key bits
  DPP_SE_ZCELL_T *first = static_cast<DPP_SE_ZCELL_T *>(ctrl(4)->zcell_used_list.first->data);
  ASSERT_EQ(first->mask_len, 24u);
  for (u32 i = 1; i <= 6; ++i) ASSERT_EQ(ins4(1, kNet10 | i << 8, 24, 100 + i), 0u);
  EXPECT_EQ(ctrl(4)->zcell_used_list.count, 1u);
  EXPECT_EQ(ctrl(4)->ram_item_cnt, 1u);  // seven keys in one row
  ASSERT_EQ(ins4(1, kNet10 | 7u << 8, 24, 107), 0u);
  EXPECT_EQ(ctrl(4)->zcell_used_list.count, 2u);  // the eighth went to a new zcell
  EXPECT_EQ(ctrl(4)->ram_item_cnt, 2u);
  for (u32 i = 0; i <= 7; ++i) {
    u32 h = 0;
    ASSERT_EQ(srh4(1, kNet10 | i << 8 | 1, &h), 0u);
    EXPECT_EQ(h, 100 + i);
  }
}

TEST_F(RouteTest, ZcellExhaustionChangesOnlyTheRefusalCount) {
  PoolSetup p;
  p.shared_zblks = {};
  p.v4_zblks = {3};
  p.v6 = false;
  bring_up(p);
  u32 ok = 0, rc = 0;
  for (u32 i = 0; i < 20000 && rc == 0; ++i) {
    rc = ins4(1, kNet10 | i << 8, 24, i);
    if (rc == 0) ++ok;
  }
  ASSERT_EQ(rc, DPP_ROUTE_RC_NO_ZCELL);
  DPP_LPM_CTRL_T *c = ctrl(4);
  const u32 items = c->ram_item_cnt, entries = c->entry_num, zcells = c->zcell_used_list.count;
  EXPECT_EQ(c->full_cnt_ram, 1u);
  EXPECT_EQ(entries, ok);
  EXPECT_EQ(zcells, 4u);
  EXPECT_EQ(ins4(1, kNet10 | ok << 8, 24, 1), DPP_ROUTE_RC_NO_ZCELL);
  EXPECT_EQ(c->full_cnt_ram, 2u);
  EXPECT_EQ(c->ram_item_cnt, items);
  EXPECT_EQ(c->entry_num, entries);
  EXPECT_EQ(c->zcell_used_list.count, zcells);
  u32 h = 0;
  EXPECT_EQ(srh4(1, kNet10 | ok << 8, &h), DPP_ROUTE_RC_NOT_FOUND);
  EXPECT_FALSE(npsdk::mutex_held(0, DPP_ROUTE_LPM_MUTEX));
  for (u32 i = 0; i < ok; i += 97) {
    ASSERT_EQ(srh4(1, kNet10 | i << 8 | 5, &h), 0u);
    EXPECT_EQ(h, i);
  }
}

// Tight resources in DDR mode: every refused insert, a failed division among
// them, leaves the route set as it was.
struct TightCase {
  const char *name;
  std::vector<u32> zblks;
  u32 ddr_items;
  u32 expect;  // the refusal that must have happened
};
class RouteTightTest : public RouteTest, public ::testing::WithParamInterface<TightCase> {};

TEST_P(RouteTightTest, RefusedInsertsChangeNothing) {
  const TightCase &c = GetParam();
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;
  p.shared_zblks = {};
  p.v4_zblks = c.zblks;
  p.v6 = false;
  p.ddr4_items = c.ddr_items;
  bring_up(p);
  npsdk::capture_end();
  RefLpm ref(32);
  std::mt19937 rng(7);
  u32 refusals = 0, seen_expect = 0;
  for (int i = 0; i < 6000 && refusals < 40; ++i) {
    const u32 len = 12 + static_cast<u32>(rng() % 21);
    const u32 ip = RefLpm::masked({static_cast<u32>(rng()), 0, 0, 0}, len)[0];
    const u32 vpn = static_cast<u32>(rng() % 2);
    const u32 cons = g_dpp_cons_cnt;
    const u32 rc = ins4(vpn, ip, len, i);
    if (rc == 0) {
      ref.insert(vpn, {ip, 0, 0, 0}, len, static_cast<u32>(i));
      continue;
    }
    if (rc == DPP_ROUTE_RC_EXIST) continue;
    ASSERT_TRUE(rc == DPP_ROUTE_RC_NO_ZCELL || rc == DPP_ROUTE_RC_NO_DDR) << std::hex << rc;
    if (rc == c.expect) ++seen_expect;
    if (g_dpp_cons_cnt != cons) ++refusals;  // a division was tried and undone
    ASSERT_EQ(ctrl(4)->entry_num, ref.size());
    for (const auto &[key, h] : ref.routes()) {
      u32 got = 0, want = 0;
      ASSERT_TRUE(ref.lookup(std::get<0>(key), std::get<1>(key), &want));
      ASSERT_EQ(srh4(std::get<0>(key), std::get<1>(key)[0], &got), 0u);
      ASSERT_EQ(got, want);
    }
    u32 got = 0, want = 0;
    const bool hit = ref.lookup(vpn, {ip, 0, 0, 0}, &want);
    ASSERT_EQ(srh4(vpn, ip, &got), hit ? 0u : DPP_ROUTE_RC_NOT_FOUND);
    if (hit) {
      ASSERT_EQ(got, want);
    }
  }
  EXPECT_GT(seen_expect, 0u);
  EXPECT_GT(refusals, 0u);
  EXPECT_FALSE(npsdk::mutex_held(0, DPP_ROUTE_LPM_MUTEX));
}

INSTANTIATE_TEST_SUITE_P(Lpm, RouteTightTest,
                         ::testing::Values(TightCase{"no_zcell", {3}, 0x100000, DPP_ROUTE_RC_NO_ZCELL},
                                           TightCase{"no_ddr_block", {3, 4, 5, 6}, 16 * 12, DPP_ROUTE_RC_NO_DDR}),
                         [](const ::testing::TestParamInfo<TightCase> &i) { return std::string(i.param.name); });

TEST_F(RouteTest, DdrBlockDivisionAndInheritedHandles) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;  // blocks of 16 items
  bring_up(p);
  ASSERT_EQ(ins4(1, kNet10, 8, 5), 0u);
  // Six /24 below 10.1.0.0/16 share one DDR item of the /8's block: a division.
  for (u32 i = 0; i < 6; ++i) ASSERT_EQ(ins4(1, kNet10 | 0x10000 | i << 8, 24, 10 + i), 0u);
  EXPECT_GT(g_dpp_cons_cnt, 0u);
  u32 h = 0;
  ASSERT_EQ(srh4(1, kNet10 | 0x10909, &h), 0u);  // only the /8 covers it
  EXPECT_EQ(h, 5u);
  ASSERT_EQ(del4(1, kNet10, 8), 0u);
  EXPECT_EQ(srh4(1, kNet10 | 0x10909, &h), DPP_ROUTE_RC_NOT_FOUND);  // inherited 0: no result
  ASSERT_EQ(ins4(1, 0, 0, 77), 0u);  // the VPN's default route, in the trie (VPN has routes)
  ASSERT_EQ(srh4(1, kNet10 | 0x10909, &h), 0u);
  EXPECT_EQ(h, 77u);
  ASSERT_EQ(srh4(1, kNet10 | 0x10305, &h), 0u);
  EXPECT_EQ(h, 13u);
}

// An owner left with two routes below a later division node is folded into
// the new block: it gives up its RAM item and block, its block's rows are
// cleared, and every search still finds the same routes.
TEST_F(RouteTest, DivisionFoldsAnOwnerBelowItThatFits) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;  // blocks of 16 items
  bring_up(p);
  npsdk::capture_end();
  // Five /24 in one item of the VPN's block: the division makes their
  // branch node 10.1.0.0/17 an owner (items 0, 2, 4, 6 and 8 of its block).
  const u32 third[5] = {0x00, 0x10, 0x20, 0x30, 0x40};
  for (u32 i = 0; i < 5; ++i) ASSERT_EQ(ins4(1, kNet10 | 0x10000 | third[i] << 8, 24, 100 + i), 0u);
  DPP_LPM_CTRL_T *c = ctrl(4);
  const u8 x_key[WKL_LPM_KEY_MAX] = {0, 1, 0x0A, 0x01, 0x00, 0x00};
  WKL_LPM_NODE *x = nullptr;
  ASSERT_EQ(wkl_lpm_node_get(&c->trie, x_key, 16 + 17, &x), 0u);
  ASSERT_NE(x->item_info, nullptr);
  for (u32 i = 2; i < 5; ++i) ASSERT_EQ(del4(1, kNet10 | 0x10000 | third[i] << 8, 24), 0u);
  ASSERT_NE(x->item_info, nullptr);  // a delete moves nothing: two routes stay in its block
  const u32 x_base = static_cast<DPP_ROUTE_INFO_T *>(x->route_info)->ram_node->ddr_base;
  auto *x_item = static_cast<DPP_ROUTE_ITEM_T *>(x->item_info);
  auto row_is_zero = [&](u32 item) {
    u8 data[64];
    EXPECT_EQ(dpp_route_ddr_item_read(c, x_base + item, 0, data), 0u);
    for (u8 b : data)
      if (b) return false;
    return true;
  };
  ASSERT_FALSE(row_is_zero(0));
  ASSERT_FALSE(row_is_zero(2));
  const u32 blocks = c->ddr_blk_cnt;
  // The fifth route in the VPN's item 0 divides at 10.0.0.0/13, above the owner.
  ASSERT_EQ(ins4(1, kNet10 | 0x10000, 16, 200), 0u);
  for (u32 b = 2; b <= 5; ++b) ASSERT_EQ(ins4(1, kNet10 | b << 16, 24, 200 + b), 0u);
  EXPECT_EQ(x->item_info, nullptr);
  EXPECT_EQ(x->route_info, nullptr);
  for (PLIX_COMM_DLINK_NODE *n = x_item->key_list.first; n; n = n->next)  // its RAM key is gone
    EXPECT_NE(static_cast<DPP_ROUTE_RAM_NODE_T *>(n->data)->p_trie_node, x);
  EXPECT_EQ(c->ddr_blk_cnt, blocks);  // the /13's block in place of the owner's
  EXPECT_TRUE(row_is_zero(0));
  EXPECT_TRUE(row_is_zero(2));
  expect_hits4(1, {{kNet10 | 0x10005, 100}, {kNet10 | 0x110FF, 101}, {kNet10 | 0x12001, 200}, {kNet10 | 0x1FF00, 200},
                   {kNet10 | 0x20004, 202}, {kNet10 | 0x50000, 205}});
  u32 h = 0;
  EXPECT_EQ(srh4(1, kNet10 | 0x60000, &h), DPP_ROUTE_RC_NOT_FOUND);
}

// A squeeze whose records break an invariant on the way (here a route of the
// owner to fold claims another owner) is undone: the owner keeps its item and
// block, the insert that divided goes through, and the failed condition is
// named.
TEST_F(RouteTest, SqueezeThatBreaksAnInvariantIsUndone) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;
  bring_up(p);
  const u32 third[5] = {0x00, 0x10, 0x20, 0x30, 0x40};
  for (u32 i = 0; i < 5; ++i) ASSERT_EQ(ins4(1, kNet10 | 0x10000 | third[i] << 8, 24, 100 + i), 0u);
  for (u32 i = 2; i < 5; ++i) ASSERT_EQ(del4(1, kNet10 | 0x10000 | third[i] << 8, 24), 0u);
  DPP_LPM_CTRL_T *c = ctrl(4);
  const u8 x_key[WKL_LPM_KEY_MAX] = {0, 1, 0x0A, 0x01, 0x00, 0x00};
  WKL_LPM_NODE *x = nullptr, *y = nullptr, *vpn = nullptr;
  ASSERT_EQ(wkl_lpm_node_get(&c->trie, x_key, 16 + 17, &x), 0u);
  ASSERT_EQ(wkl_lpm_node_get(&c->trie, x_key, 16 + 24, &y), 0u);
  ASSERT_EQ(wkl_lpm_node_get(&c->trie, x_key, 16, &vpn), 0u);
  ASSERT_EQ(y->p_owner, x);
  y->p_owner = vpn;
  npsdk::capture_begin();
  ASSERT_EQ(ins4(1, kNet10 | 0x10000, 16, 200), 0u);
  for (u32 b = 2; b <= 5; ++b) ASSERT_EQ(ins4(1, kNet10 | b << 16, 24, 200 + b), 0u);
  EXPECT_NE(traces().find("invariant failed: node->p_owner == owner"), std::string::npos) << traces();
  y->p_owner = x;
  EXPECT_NE(x->item_info, nullptr);  // not folded
  expect_hits4(1, {{kNet10 | 0x10005, 100}, {kNet10 | 0x110FF, 101}, {kNet10 | 0x12001, 200}, {kNet10 | 0x1FF00, 200},
                   {kNet10 | 0x20004, 202}, {kNet10 | 0x50000, 205}});
  ASSERT_EQ(del4(1, kNet10 | 0x10000, 24), 0u);
  ASSERT_EQ(del4(1, kNet10 | 0x11000, 24), 0u);
  ASSERT_EQ(del4(1, kNet10 | 0x10000, 16), 0u);
  for (u32 b = 2; b <= 5; ++b) ASSERT_EQ(del4(1, kNet10 | b << 16, 24), 0u);
  EXPECT_EQ(c->ram_item_cnt, 0u);
  EXPECT_EQ(c->ddr_blk_cnt, 0u);
  EXPECT_EQ(c->zcell_used_list.count, 0u);
}

// Records a delete or a division gives back are handed out again: the same
// routes inserted and deleted again take no fresh memory after the first round.
TEST_F(RouteTest, RecordsComeBackAfterChurn) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;
  bring_up(p);
  DPP_LPM_CTRL_T *c = ctrl(4);
  std::mt19937 rng(11);
  std::vector<std::pair<u32, u32>> set;
  for (u32 i = 0; i < 600; ++i) {
    const u32 len = 16 + rng() % 9;
    set.emplace_back(kNet10 | (rng() & 0x00FFFFFFu & (0xFFFFFFFFu << (32 - len))), len);
  }
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  size_t first = 0;
  for (u32 round = 0; round < 3; ++round) {
    for (const auto &[ip, len] : set) ASSERT_EQ(ins4(1, ip, len, 1 + len), 0u);
    for (const auto &[ip, len] : set) ASSERT_EQ(del4(1, ip, len), 0u);
    if (round == 0) first = dpp_route::rec_store_bytes(c);
  }
  if (first == 0) GTEST_SKIP() << "records come from the heap in this build";
  EXPECT_EQ(dpp_route::rec_store_bytes(c), first);
}

// ---- default routes ----
TEST_F(RouteTest, DefaultRoutesPrivateThenSharedThenTrie) {
  PoolSetup p;
  p.shared_zblks = {0};
  p.v4_zblks = {2};
  bring_up(p);
  for (u32 vpn = 0; vpn < 17; ++vpn) ASSERT_EQ(ins4(vpn, 0, 0, 1000 + vpn), 0u) << vpn;
  DPP_LPM_CTRL_T *c = ctrl(4);
  EXPECT_EQ(c->def_num, 16u);  // 8 private, 8 shared, the 17th in the trie
  EXPECT_EQ(c->entry_num, 1u);
  DPP_ROUTE_DEF_KEY_T key{};
  u32 valid = 0;
  ASSERT_EQ(dpp_route_def_hw_read(c, &key, 7, 0, &valid), 0u);
  EXPECT_EQ(valid, 1u);
  EXPECT_EQ(key.vpn, 7u);
  ASSERT_EQ(dpp_route_def_hw_read(c, &key, 0, 1, &valid), 0u);
  EXPECT_EQ(key.vpn, 8u);
  for (u32 vpn = 0; vpn < 17; ++vpn) {
    u32 h = 0;
    ASSERT_EQ(srh4(vpn, 0x01020304, &h), 0u);
    EXPECT_EQ(h, 1000 + vpn);
  }
  u32 out = 0;
  EXPECT_EQ(ins4(3, 0, 0, 5, &out), DPP_ROUTE_RC_EXIST);
  EXPECT_EQ(out, 1003u);
  // IPv6 default routes of the same VPN numbers are other keys.
  ASSERT_EQ(ins6(3, {0, 0, 0, 0}, 0, 6), 0u);
  u32 h6 = 0;
  ASSERT_EQ(srh6(3, {1, 2, 3, 4}, &h6), 0u);
  EXPECT_EQ(h6, 6u);
  ASSERT_EQ(del4(3, 0, 0, &out), 0u);
  EXPECT_EQ(out, 1003u);
  ASSERT_EQ(dpp_route_def_hw_read(c, &key, 3, 0, &valid), 0u);
  EXPECT_EQ(valid, 0u);
  ASSERT_EQ(ins4(20, 0, 0, 9), 0u);  // the freed private slot is used again
  ASSERT_EQ(dpp_route_def_hw_read(c, &key, 3, 0, &valid), 0u);
  EXPECT_EQ(key.vpn, 20u);
  ASSERT_EQ(del4(16, 0, 0, &out), 0u);  // the trie's default route
  EXPECT_EQ(out, 1016u);
}

TEST_F(RouteTest, DefaultRouteOfAVpnWithRoutesGoesIntoTheTrie) {
  bring_up(PoolSetup{});
  ASSERT_EQ(ins4(4, kNet10, 8, 1), 0u);
  ASSERT_EQ(ins4(4, 0, 0, 2), 0u);
  EXPECT_EQ(ctrl(4)->def_num, 0u);
  EXPECT_EQ(ctrl(4)->entry_num, 2u);
  u32 h = 0;
  ASSERT_EQ(srh4(4, 0x0B000000, &h), 0u);
  EXPECT_EQ(h, 2u);
  ASSERT_EQ(srh4(4, 0x0A000001, &h), 0u);
  EXPECT_EQ(h, 1u);
}

// ---- backup and recovery ----
struct BackupCase {
  const char *name;
  u32 flags;
  u32 shift;
};
class RouteBackupTest : public RouteTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(RouteBackupTest, RecoveredManagerSearchesTheSame) {
  PoolSetup p;
  p.flags = GetParam().flags;
  p.shift = GetParam().shift;
  bring_up(p);
  npsdk::capture_end();
  RefLpm ref4(32), ref6(128);
  std::mt19937 rng(99);
  for (u32 i = 0; i < 1500; ++i) {
    const u32 len = 8 + static_cast<u32>(rng() % 25);
    const u32 ip = RefLpm::masked({kNet10 | (static_cast<u32>(rng()) & 0xFFFFFu), 0, 0, 0}, len)[0];
    if (ins4(i % 3, ip, len, i) == 0) ref4.insert(i % 3, {ip, 0, 0, 0}, len, i);
    const u32 len6 = 20 + static_cast<u32>(rng() % 100);
    const RefLpm::Addr a6 = RefLpm::masked({0x20010db8, static_cast<u32>(rng()), static_cast<u32>(rng()), 0}, len6);
    if (ins6(i % 2, a6, len6, i) == 0) ref6.insert(i % 2, a6, len6, i);
  }
  ASSERT_EQ(ins4(9, 0, 0, 4242), 0u);
  ref4.insert(9, {0, 0, 0, 0}, 0, 4242);
  const u32 entries4 = ctrl(4)->entry_num, entries6 = ctrl(5)->entry_num;
  u32 num = 0, size = 0, glb = 0;
  u8 *record = nullptr;
  ASSERT_EQ(dpp_route_glb_size_get(0, se.get(), &glb), 0u);
  EXPECT_GT(glb, DPP_ROUTE_GLB_CFG_SIZE);
  ASSERT_EQ(dpp_route_glb_mgr_backup(se.get(), &num, &size, &record), 0u);
  EXPECT_EQ(num, 1u);
  EXPECT_EQ(size, DPP_ROUTE_GLB_CFG_SIZE);
  u32 o1 = 1, o2 = 1;
  ASSERT_EQ(dpp_route_dynamic_trie_backup(se.get(), &o1, &o2), 0u);
  // The application goes away; the hardware keeps its images.
  ASSERT_EQ(dpp_route_destroy(se.get(), 4), 0u);
  ASSERT_EQ(dpp_route_destroy(se.get(), 5), 0u);
  ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  ASSERT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, record), 0u);
  ic_comm_free_memory(record);
  EXPECT_EQ(ctrl(4)->entry_num, entries4);
  EXPECT_EQ(ctrl(5)->entry_num, entries6);
  for (const auto &[key, h] : ref4.routes()) {
    u32 got = 0, want = 0;
    ASSERT_TRUE(ref4.lookup(std::get<0>(key), std::get<1>(key), &want));
    ASSERT_EQ(srh4(std::get<0>(key), std::get<1>(key)[0], &got), 0u);
    ASSERT_EQ(got, want);
    ASSERT_EQ(srh4(std::get<0>(key), std::get<1>(key)[0], &got, 1, true), 0u);
    ASSERT_EQ(got, want);
    ASSERT_EQ(srh4(std::get<0>(key), std::get<1>(key)[0] | 0xFF, &got, 1, false), 0u);
    ASSERT_TRUE(ref4.lookup(std::get<0>(key), {std::get<1>(key)[0] | 0xFF, 0, 0, 0}, &want));
    ASSERT_EQ(got, want);
  }
  for (const auto &[key, h] : ref6.routes()) {
    u32 got = 0, want = 0;
    ASSERT_TRUE(ref6.lookup(std::get<0>(key), std::get<1>(key), &want));
    ASSERT_EQ(srh6(std::get<0>(key), std::get<1>(key), &got), 0u);
    ASSERT_EQ(got, want);
  }
  // The recovered manager keeps working: everything can be deleted again.
  for (const auto &[key, h] : ref4.routes()) {
    u32 out = 0;
    ASSERT_EQ(del4(std::get<0>(key), std::get<1>(key)[0], std::get<2>(key), &out), 0u);
    ASSERT_EQ(out, h);
  }
  for (const auto &[key, h] : ref6.routes()) ASSERT_EQ(del6(std::get<0>(key), std::get<1>(key), std::get<2>(key)), 0u);
  EXPECT_EQ(ctrl(4)->zcell_used_list.count, 0u);
  EXPECT_EQ(ctrl(5)->zcell_used_list.count, 0u);
  EXPECT_EQ(ctrl(4)->ddr_blk_cnt, 0u);
}

INSTANTIATE_TEST_SUITE_P(Lpm, RouteBackupTest,
                         ::testing::Values(BackupCase{"ram", 0, 0},
                                           BackupCase{"ddr_shift2", kFlagV4Ddr | kFlagV6Ddr | kFlagV6Long, 2},
                                           BackupCase{"ddr_shift3", kFlagV4Ddr | kFlagV6Ddr, 3}),
                         [](const ::testing::TestParamInfo<BackupCase> &i) { return std::string(i.param.name); });

TEST_F(RouteTest, BackupRecordLayout) {
  PoolSetup p;
  p.shared_zblks = {10, 11, 12};
  p.v6 = false;
  bring_up(p);
  u32 num = 0, size = 0;
  u8 *r = nullptr;
  ASSERT_EQ(dpp_route_glb_mgr_backup(se.get(), &num, &size, &r), 0u);
  EXPECT_EQ(r[2], 3);
  EXPECT_EQ(r[4], 10);
  EXPECT_EQ(r[8], 11);
  EXPECT_EQ(r[12], 12);
  for (u32 i = 16; i < 132; ++i) ASSERT_EQ(r[i], 0) << i;
  EXPECT_EQ(r[412], 4);  // the IPv4 instance record
  for (u32 i = 576; i < 740; ++i) ASSERT_EQ(r[i], 0) << i;  // no IPv6 instance
  const std::string printed = npsdk::captured_text();
  EXPECT_NE(printed.find("11111111\n111111112\n111111113\n22222222\n33333333\n"), std::string::npos);
  ic_comm_free_memory(r);
}

TEST_F(RouteTest, RecoveryTrustsNoCountFromTheRecord) {
  bring_up(PoolSetup{});
  u32 num = 0, size = 0;
  u8 *r = nullptr;
  ASSERT_EQ(dpp_route_glb_mgr_backup(se.get(), &num, &size, &r), 0u);
  ASSERT_EQ(dpp_route_destroy(se.get(), 4), 0u);
  ASSERT_EQ(dpp_route_destroy(se.get(), 5), 0u);
  ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  std::vector<u8> bad(r, r + size);
  bad[2] = 33;
  EXPECT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, bad.data()), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  EXPECT_NE(traces().find("[Error:VALUE[0x21] INVALID] [min=0x0,max=0x20]"), std::string::npos);
  bad.assign(r, r + size);
  bad[412 + 2] = 40;
  EXPECT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, bad.data()), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  bad.assign(r, r + size);
  bad[8] = bad[4];  // the first zblock named twice
  EXPECT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, bad.data()), PLIX_PAR_CHK_INVALID_INDEX_LOW);
  EXPECT_FALSE(se->zblk[bad[4]].is_used);
  // No trie image was stored: the failing step is passed up.
  EXPECT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, r), WKL_LPM_ERR_NOT_FOUND);
  EXPECT_NE(traces().find("Call wkl_lpm_trie_recovery Fail!"), std::string::npos);
  ic_comm_free_memory(r);
}

// A record that names another mode than the hardware was written in recovers
// into records that disagree: destroy reports it and still releases it all.
TEST_F(RouteTest, DestroyReleasesAnInstanceRecoveredFromAMismatchedRecord) {
  PoolSetup p;
  p.flags = kFlagV4Ddr | kFlagV6Ddr | kFlagV6Long;
  p.shift = 2;
  p.v6 = false;
  bring_up(p);
  for (u32 i = 0; i < 64; ++i) {
    const u32 len = 8 + (i * 7) % 25;
    ASSERT_EQ(ins4(i % 3, (kNet10 | (i * 0x9E3779B1u >> 12)) & (0xFFFFFFFFu << (32 - len)), len, i), 0u) << i;
  }
  u32 num = 0, size = 0, o1 = 0, o2 = 0;
  u8 *r = nullptr;
  ASSERT_EQ(dpp_route_glb_mgr_backup(se.get(), &num, &size, &r), 0u);
  ASSERT_EQ(dpp_route_dynamic_trie_backup(se.get(), &o1, &o2), 0u);
  ASSERT_EQ(dpp_route_destroy(se.get(), 4), 0u);
  ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  std::vector<u8> ram(r, r + size);
  ic_comm_free_memory(r);
  ram[0] = 0;  // RAM mode
  ASSERT_EQ(dpp_route_glb_mgr_recovery(se.get(), 0, ram.data()), 0u);
  EXPECT_EQ(dpp_route_destroy(se.get(), 4), 0x530FFu);  // the invariant failure
  EXPECT_FALSE(se->fun[4].is_used);
  EXPECT_EQ(dpp_route_resource_destroy(se.get()), 0u);
}

// Destroy writes nothing to the hardware: the next instance must still never
// answer with the routes the destroyed one left in its rows and blocks.
TEST_F(RouteTest, DestroyedInstanceRoutesDoNotAnswerInTheNext) {
  struct Case {
    const char *name;
    u32 flags;
    std::vector<std::pair<u32, u32>> before;  // address, mask length
    std::pair<u32, u32> after;
    u32 probe;
  } cases[] = {
      {"ddr", kFlagV4Ddr, {{0x0A003000, 20}, {0xAC100000, 16}}, {0x0A000000, 20}, 0xAC100505},
      {"ram", 0, {{0x0A000000, 8}}, {0x0B000000, 8}, 0x0A050505},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PoolSetup p;
    p.flags = c.flags;
    p.shift = 2;
    p.v6 = false;
    bring_up(p);
    u32 h = 0x100;
    for (const auto &[ip, len] : c.before) ASSERT_EQ(ins4(1, ip, len, h++), 0u);
    ASSERT_EQ(dpp_route_destroy(se.get(), 4), 0u);
    ASSERT_EQ(dpp_route_init(se.get(), 4, 0, 1, p.shift, static_cast<u32>(p.v4_zblks.size()), p.v4_zblks.data()), 0u);
    ASSERT_EQ(ins4(1, c.after.first, c.after.second, 0x200), 0u);
    u32 got = 0;
    EXPECT_EQ(srh4(1, c.probe, &got), DPP_ROUTE_RC_NOT_FOUND) << std::hex << got;
    EXPECT_EQ(srh4(1, c.after.first | 1, &got), 0u);
    EXPECT_EQ(got, 0x200u);
    ASSERT_EQ(dpp_route_destroy(se.get(), 4), 0u);
    ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  }
}

// ---- item layout and prints ----
TEST_F(RouteTest, Ipv4RamItemLayoutAndParse) {
  // Hand-built row: IPv4 flag, one valid key; vpn 1, 10.0.0.0/8, handle 0x12345.
  u8 want[64] = {};
  want[0] = 0xA0;
  want[3] = 0x85;
  want[4] = 0x40;
  want[7] = 0x12;
  want[8] = 0x34;
  want[9] = 0x50;
  const DPP_ROUTE_HW_KEY_T key{1, 8, {kNet10, 0, 0, 0}, 0x12345, 0};
  u8 got[64];
  ASSERT_EQ(dpp_route_item_encode(1, &key, 1, got), 0u);
  EXPECT_EQ(std::vector<u8>(got, got + 64), std::vector<u8>(want, want + 64));
  // What insert writes is that same row.
  bring_up(PoolSetup{});
  ASSERT_EQ(ins4(1, kNet10, 8, 0x12345), 0u);
  const auto *zc = static_cast<DPP_SE_ZCELL_T *>(ctrl(4)->zcell_used_list.first->data);
  u8 row[64] = {};
  for (const DPP_ROUTE_ITEM_T &it : zc->items)
    if (it.valid) {
      ASSERT_EQ(dpp_se_alg_ind_read(0, it.hw_addr, 512, row), 0u);
    }
  EXPECT_EQ(std::vector<u8>(row, row + 64), std::vector<u8>(want, want + 64));
  npsdk::capture_begin();
  EXPECT_EQ(dpp_route_parse_item(3, row), 0u);
  const std::string out = npsdk::captured_text();
  EXPECT_NE(out.find("\n0xa0000085400000123450000000000000\n0x"), std::string::npos);
  EXPECT_NE(out.find("\r key_num = 1 , mode : ITEM_V4_ONLY_RAM\n"), std::string::npos);
  EXPECT_NE(out.find("\r KEY[0]: vpn = 0x0001,mask_len = 8,handle = 0x12345,ddr_addr = 0x0;\r\n            ipadd = "
                     "0x0a000000;\r\n            ddr_mode = 0x00000000;\n"),
            std::string::npos);
  npsdk::capture_begin();
  EXPECT_EQ(dpp_route_parse_item(0, row), 1u);  // an IPv4 row read as IPv6
  EXPECT_NE(npsdk::captured_text().find("\r\n v4v6 flag in ram[1] dont match with arg v6"), std::string::npos);
}

TEST_F(RouteTest, ParseDecodesDdrRowsInsertWrote) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;
  p.v6 = false;
  bring_up(p);
  ASSERT_EQ(ins4(1, kNet10, 8, 0x321), 0u);
  ASSERT_EQ(ins4(1, kNet10 | 0x10000, 16, 0x654), 0u);  // below the /8 owner (VPN node): in DDR
  DPP_ROUTE_SRH_RST_T rst{};
  u32 h = 0;
  ASSERT_EQ(srh4(1, kNet10 | 0x10203, &h, 1, false, &rst), 0u);
  EXPECT_EQ(h, 0x654u);
  ASSERT_EQ(rst.ddr_flag, 1);
  // 256-bit units: the item is one half of 512-bit row addr >> 1
  const u32 addr = static_cast<u32>(rst.ddr_addr[0]) << 24 | rst.ddr_addr[1] << 16 | rst.ddr_addr[2] << 8 | rst.ddr_addr[3];
  u8 row[64], data[64] = {};
  ASSERT_EQ(dpp_se_smmu1_ddr_read(0, addr >> 1, row), 0u);
  std::memcpy(data, row + 32 * (addr & 1), 32);
  npsdk::capture_begin();
  EXPECT_EQ(dpp_route_parse_item(2 | 4, data), 0u);
  const std::string out = npsdk::captured_text();
  EXPECT_NE(out.find("mode : ITEM_V4_MIXED_DDR_ML0"), std::string::npos) << out;
  EXPECT_NE(out.find("mask_len = 16,handle = 0x00654"), std::string::npos) << out;
}

TEST_F(RouteTest, DiagBufferAndParseFromText) {
  EXPECT_EQ(dpp_route_buf_diag_str(250, "0123456789"), 0u);
  std::string out = npsdk::captured_text();
  EXPECT_NE(out.find("start 250, len change to 5\n"), std::string::npos);
  EXPECT_EQ(std::string(g_dpp_route_diag_buf + 250), "01234");
  npsdk::capture_begin();
  EXPECT_EQ(dpp_route_buf_diag_str(256, "x"), 0u);
  EXPECT_NE(npsdk::captured_text().find("start too big :256\n"), std::string::npos);
  // A row typed as text: "a0 00 00 85 40 ..." with separators skipped.
  std::memset(g_dpp_route_diag_buf, 0, sizeof g_dpp_route_diag_buf);
  ASSERT_EQ(dpp_route_buf_diag_str(0, "a0-00-00-85 40 00 00 12 34 50"), 0u);
  npsdk::capture_begin();
  EXPECT_EQ(dpp_route_buf_diag_parse(3), 0u);
  out = npsdk::captured_text();
  EXPECT_NE(out.find("\n srh type is :3\n"), std::string::npos);
  EXPECT_NE(out.find("KEY[0]: vpn = 0x0001,mask_len = 8,handle = 0x12345"), std::string::npos) << out;
}

TEST_F(RouteTest, ShowCfgAndMaskStat) {
  bring_up(PoolSetup{});
  npsdk::capture_begin();
  ASSERT_EQ(dpp_route_show_cfg(se.get(), 4), 0u);
  std::string out = npsdk::captured_text();
  EXPECT_NE(out.find("|= mono_zblk_num         :4\n|= used_block            : 2 3 4 5 \n"), std::string::npos);
  EXPECT_NE(out.find("\n type = IPV4 ,is_ddr = 0 ,shift_n = 0 ,is_lr = 1 \n"), std::string::npos);
  EXPECT_NE(out.find("\n zcell_num        = 0           ,zcell_fillrate  = 0%"), std::string::npos);
  EXPECT_NE(out.find("version: 23-09-08 10.32_svn405;\n"), std::string::npos);
  ASSERT_EQ(ins4(1, kNet10, 8, 1), 0u);
  ASSERT_EQ(ins4(1, kNet10 | 0x100, 24, 1), 0u);
  npsdk::capture_begin();
  ASSERT_EQ(dpp_route_show_rammask_info(se.get(), 4), 0u);
  out = npsdk::captured_text();
  EXPECT_NE(out.find("\n mask_len =  24 ,zcell_ml :    1   , ram_ml :       1  "), std::string::npos) << out;
  EXPECT_NE(out.find("\n mask_len =  40 ,zcell_ml :    0   , ram_ml :       1  "), std::string::npos) << out;
  EXPECT_EQ(dpp_route_show_cfg(se.get(), 6), DPP_ROUTE_RC_FUN);
}

TEST_F(RouteTest, RedBlackSlotIndexes) {
  PLIX_COMM_RB_CFG tree{};
  ASSERT_EQ(plix_comm_rb_init(&tree, 3, 4, nullptr), 0u);
  u32 keys[4] = {40, 10, 30, 20};
  PLIX_COMM_RB_NODE nodes[4] = {};
  PLIX_COMM_RB_NODE *found = nullptr;
  for (u32 i = 0; i < 3; ++i) {
    nodes[i].p_key = &keys[i];
    ASSERT_EQ(plix_comm_rb_insert_index(&tree, &nodes[i], &found), 0u);
    EXPECT_EQ(nodes[i].index, i);
  }
  nodes[3].p_key = &keys[3];
  EXPECT_EQ(plix_comm_rb_insert_index(&tree, &nodes[3], &found), PLIX_ERR_RB_FULL);
  PLIX_COMM_RB_NODE *removed = nullptr;
  ASSERT_EQ(plix_comm_rb_delete(&tree, &keys[1], &removed), 0u);
  EXPECT_EQ(plix_comm_rb_insert_spec_index(&tree, &nodes[3], 0, &found), PLIX_ERR_RB_INVALID);  // slot 0 taken
  ASSERT_EQ(plix_comm_rb_insert_spec_index(&tree, &nodes[3], 1, &found), 0u);
  EXPECT_EQ(nodes[3].index, 1u);
  ASSERT_EQ(plix_comm_rb_destroy(&tree), 0u);
}

}  // namespace

// ---- recovery refusals ----
// A warm restart against hardware that disagrees with itself: rows and blocks
// the manager wrote, copied through the core to places its records do not
// name. Each refusal must come before the route's first place is overwritten,
// destroy must release what the failed recovery built, and a new manager on
// the same zblocks must start clean.
class RouteRefusalTest : public RouteTest {
 protected:
  std::vector<u8> record;

  void back_up_and_go() {
    u32 num = 0, size = 0, o1 = 0, o2 = 0;
    u8 *r = nullptr;
    ASSERT_EQ(dpp_route_glb_mgr_backup(se.get(), &num, &size, &r), 0u);
    record.assign(r, r + size);
    ic_comm_free_memory(r);
    ASSERT_EQ(dpp_route_dynamic_trie_backup(se.get(), &o1, &o2), 0u);
    for (u32 fun : {4u, 5u}) {
      if (se->fun[fun].is_used) {
        ASSERT_EQ(dpp_route_destroy(se.get(), fun), 0u);
      }
    }
    ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  }
  u32 recover() { return dpp_route_glb_mgr_recovery(se.get(), 0, record.data()); }

  // The IPv4 route's trie node, never made here.
  WKL_LPM_NODE *node4(u32 vpn, u32 ip, u32 len) {
    const u8 key[WKL_LPM_KEY_MAX] = {static_cast<u8>(vpn >> 8), static_cast<u8>(vpn), static_cast<u8>(ip >> 24),
                                     static_cast<u8>(ip >> 16),  static_cast<u8>(ip >> 8), static_cast<u8>(ip)};
    WKL_LPM_NODE *n = nullptr;
    if (!ctrl(4) || wkl_lpm_trie_srh(&ctrl(4)->trie.root, key, 16 + len, 2, &n, 0) != 0) return nullptr;
    return n;
  }
  static DPP_ROUTE_INFO_T *info(WKL_LPM_NODE *n) { return n ? static_cast<DPP_ROUTE_INFO_T *>(n->route_info) : nullptr; }
  static u32 ram_hw(u32 zcell_id, u32 row) { return (zcell_id & 0x7F) << 9 | row | DPP_ROUTE_RAM_HW_BASE; }
  static std::vector<u8> ram_row(u32 hw) {
    std::vector<u8> data(DPP_SE_ITEM_BYTES);
    EXPECT_EQ(dpp_se_alg_ind_read(0, hw, 512, data.data()), 0u);
    return data;
  }
  static void put_ram_row(u32 hw, const std::vector<u8> &data) {
    ASSERT_EQ(dpp_se_alg_ind_write(0, hw, 512, data.data()), 0u);
  }
  // The SMMU1 rows of an IPv4 block of the running instance: row and contents.
  std::vector<std::pair<u32, std::vector<u8>>> block_rows(u32 ddr_base) {
    std::vector<std::pair<u32, std::vector<u8>>> rows;
    for (u32 i = 0; i < (1u << dpp_route_n_decode(ctrl(4)->shift)); ++i) {
      const u32 row = dpp_route_get_ddr_abs_addr(ddr_base + i, ctrl(4)) >> 1;
      if (!rows.empty() && rows.back().first == row) continue;
      std::vector<u8> data(DPP_SE_ITEM_BYTES);
      EXPECT_EQ(dpp_se_smmu1_ddr_read(0, row, data.data()), 0u);
      rows.emplace_back(row, data);
    }
    return rows;
  }

  // Destroy reports the invariant the disagreeing records break and still
  // leaves nothing taken; the zblocks then serve a new manager from scratch.
  void expect_released_and_reusable(const PoolSetup &p, const char *invariant) {
    EXPECT_EQ(dpp_route_destroy(se.get(), 4), DPP_ROUTE_RC_INVARIANT);
    EXPECT_NE(traces().find(std::string("invariant failed: ") + invariant), std::string::npos) << traces();
    EXPECT_FALSE(se->fun[4].is_used);
    EXPECT_EQ(se->lpm_pool.ddr[0].used, 0u);  // every block back on the stack
    for (u32 z : p.v4_zblks) {
      EXPECT_FALSE(se->zblk[z].is_used) << z;
      for (const DPP_SE_ZCELL_T *zc : se->zblk[z].zcell) {
        if (!zc) continue;
        EXPECT_EQ(zc->usage, 0u) << zc->zcell_id;
        for (const DPP_ROUTE_ITEM_T &it : zc->items) ASSERT_EQ(it.valid, 0u) << zc->zcell_id << " row " << it.row;
      }
    }
    ASSERT_EQ(dpp_route_resource_destroy(se.get()), 0u);
    bring_up(p);
    ASSERT_EQ(ins4(1, kNet10 | 0x10000, 17, 0x31), 0u);
    ASSERT_EQ(ins4(3, kNet10 | 0x10000, 17, 0x33), 0u);
    expect_hits4(1, {{kNet10 | 0x10203, 0x31}});
    expect_hits4(3, {{kNet10 | 0x10203, 0x33}});
    u32 h = 0;
    EXPECT_EQ(srh4(2, kNet10 | 0x10203, &h), DPP_ROUTE_RC_NOT_FOUND);
  }
};

// A route that hardware holds in two RAM items: the second is refused, the
// first keeps the route.
TEST_F(RouteRefusalTest, RouteInTwoRamItems) {
  PoolSetup p;
  p.shared_zblks = {};
  p.v6 = false;
  bring_up(p);
  ASSERT_EQ(ins4(2, kNet10 | 0x10000, 17, 7), 0u);
  ASSERT_EQ(ins4(2, kNet10 | 0x20000, 16, 8), 0u);
  const u32 hw = info(node4(2, kNet10 | 0x10000, 17))->item->hw_addr;
  const u32 copy = ram_hw(5 * 4 + 3, hw & 0x1FF);  // the last zcell: recovered after the first place
  ASSERT_NE(hw, copy);
  back_up_and_go();
  put_ram_row(copy, ram_row(hw));
  EXPECT_EQ(recover(), DPP_ROUTE_RC_INVARIANT);
  EXPECT_NE(traces().find("invariant failed: a route is held by one RAM item"), std::string::npos);
  EXPECT_NE(traces().find("!-- dpp_route_glb_mgr_recovery Call dpp_route_rt_recovery Fail!"), std::string::npos);
  const DPP_ROUTE_INFO_T *ri = info(node4(2, kNet10 | 0x10000, 17));
  ASSERT_NE(ri, nullptr);
  EXPECT_EQ(ri->item->hw_addr, hw);
  EXPECT_EQ(ri->ram_node->p_trie_node, node4(2, kNet10 | 0x10000, 17));
  EXPECT_EQ(ri->handle & 0x3FFFFu, 7u);
  EXPECT_EQ(se->zblk[5].zcell[3]->items[hw & 0x1FF].key_list.count, 0u);  // the copy names nothing
  expect_released_and_reusable(p, "p_route_cfg->zcell_used_list.used == 0");
}

// A route that hardware holds in its own RAM item and in a block above it:
// the block's copy is refused, the route keeps its RAM item; the owner the
// stored trie never had is a record beyond the trie that destroy releases.
TEST_F(RouteRefusalTest, RouteInARamItemAndABlock) {
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;  // blocks of 16 items
  p.shared_zblks = {};
  p.v6 = false;
  bring_up(p);
  // Alone, 10.1.0.0/17 sits in the block of its VPN's node.
  ASSERT_EQ(ins4(2, kNet10 | 0x10000, 17, 7), 0u);
  WKL_LPM_NODE *vpn = ctrl(4)->trie.root.head;
  while (vpn && vpn->key_len < 16) vpn = vpn->left ? vpn->left : vpn->right;
  ASSERT_NE(info(vpn), nullptr);
  ASSERT_EQ(vpn->key_len, 16u);
  const u32 owner_hw = info(vpn)->item->hw_addr;
  const auto owner_row = ram_row(owner_hw);
  const u32 owner_base = info(vpn)->ram_node->ddr_base;
  const auto owner_block = block_rows(owner_base);
  // Five /24 below it make it an owner of its own; the VPN's node lets go.
  for (u32 third : {0x00u, 0x10u, 0x20u, 0x30u, 0x40u}) ASSERT_EQ(ins4(2, kNet10 | 0x10000 | third << 8, 24, 0x100 + third), 0u);
  WKL_LPM_NODE *r = node4(2, kNet10 | 0x10000, 17);
  ASSERT_EQ(r->p_owner, r);
  const u32 r_hw = info(r)->item->hw_addr;
  ASSERT_NE(info(r)->ram_node->ddr_base, owner_base);
  ASSERT_EQ(info(vpn), nullptr);
  back_up_and_go();
  // The VPN node's row and block as they were, in the last zcell.
  for (const auto &[row, data] : owner_block) ASSERT_EQ(dpp_se_smmu1_ddr_write(0, row, data.data()), 0u);
  const u32 copy = ram_hw(5 * 4 + 3, owner_hw & 0x1FF);
  ASSERT_NE((r_hw >> 9) & 0x7F, (copy >> 9) & 0x7F);
  put_ram_row(copy, owner_row);
  EXPECT_EQ(recover(), DPP_ROUTE_RC_INVARIANT);
  EXPECT_NE(traces().find("invariant failed: a route is held by one RAM item"), std::string::npos);
  EXPECT_NE(traces().find("!-- dpp_route_glb_mgr_recovery Call dpp_route_rt_recovery Fail!"), std::string::npos);
  r = node4(2, kNet10 | 0x10000, 17);
  const DPP_ROUTE_INFO_T *ri = info(r);
  ASSERT_NE(ri, nullptr);
  EXPECT_EQ(r->p_owner, r);
  EXPECT_EQ(ri->item->hw_addr, r_hw);
  EXPECT_EQ(ri->ram_node->p_trie_node, r);
  EXPECT_EQ(ri->ddr_ref, nullptr);
  EXPECT_EQ(ri->ddr_cnt, 0u);
  EXPECT_EQ(ri->handle & 0x3FFFFu, 7u);
  expect_released_and_reusable(p, "no route info left once the routes are gone");
}

// A record that names one function for both instances: the second start is
// refused and the first instance keeps what its own record gave it.
TEST_F(RouteRefusalTest, OneFunctionNamedForBothInstances) {
  PoolSetup p;
  bring_up(p);
  ASSERT_EQ(ins4(1, kNet10 | 0x10000, 16, 7), 0u);
  ASSERT_EQ(ins6(1, {0x20010DB8, 0, 0, 0}, 32, 9), 0u);
  back_up_and_go();
  ASSERT_EQ(record.size(), DPP_ROUTE_GLB_CFG_SIZE);
  ASSERT_EQ(record[576], 5u);
  record[576] = 4;  // the IPv6 instance's record names function 4 too
  EXPECT_EQ(recover(), DPP_ROUTE_RC_FUN);
  EXPECT_NE(traces().find("fun_id 4 is in use"), std::string::npos);
  EXPECT_NE(traces().find("!-- dpp_route_glb_mgr_recovery Call dpp_route_init Fail!"), std::string::npos);
  EXPECT_FALSE(se->fun[5].is_used);
  ASSERT_TRUE(se->fun[4].is_used);
  EXPECT_EQ(ctrl(4)->route_mode, static_cast<u32>(DPP_ROUTE_MODE_V4));
  EXPECT_EQ(std::vector<u32>(ctrl(4)->zblk_idx, ctrl(4)->zblk_idx + ctrl(4)->zblk_num), p.v4_zblks);
  EXPECT_EQ(ctrl(4)->trie.root.route_num, 1u);
  for (u32 z : p.v6_zblks) EXPECT_FALSE(se->zblk[z].is_used) << z;
  EXPECT_EQ(dpp_route_destroy(se.get(), 4), 0u);
  EXPECT_EQ(dpp_route_resource_destroy(se.get()), 0u);
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z) EXPECT_FALSE(se->zblk[z].is_used) << z;
}
