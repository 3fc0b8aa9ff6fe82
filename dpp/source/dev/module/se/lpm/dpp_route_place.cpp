// Placement of routes in RAM items and DDR blocks: the trie's callbacks, the
// resources they take, the write lists and the handle inheritance.
#include <vector>

#include "dpp_route_internal.h"

using namespace dpp_route;

// Counts the calls of construct, that is each division tried, whatever its outcome.
u32 g_dpp_cons_cnt = 0;
u32 g_v4_ram_cnt = 0;
u32 g_v4_ddr_cnt = 0;
// chk_divtn raises g_dpp_try_squezz_cnt on every call and g_dpp_squezz_cnt only when the region it
// checks fits the owner's items.
u32 g_dpp_squezz_cnt = 0;
u32 g_dpp_try_squezz_cnt = 0;

namespace {

// Per-type tables indexed by the item type 0 to 19, the same numbering as g_route_type_str. They
// are read only through the range-checked getters below, so any type from 20 up gives 0.
const u32 g_route_item_num[20] = {0, 7, 5, 4, 5, 6, 7, 3, 2, 3, 4, 5, 8, 5, 4, 2, 3, 4, 6, 0};
const u32 g_route_item_masklen[20] = {0, 0, 0, 0, 8, 16, 24, 0, 0, 0, 32, 64, 96, 0, 0, 0, 32, 64, 96, 0};
// Indexed by the low two bits of the control's shift. The result is n, and a DDR block holds 1 <<
// n items; shift values 0 and 1 give n = 0.
const u32 g_infact_nval[4] = {0, 0, 4, 5};
// Trace names of the item types, at the same index as the two tables above.
const char *const g_route_type_str[20] = {"",
                                          "ITEM_V4_ONLY_RAM",
                                          "ITEM_V4_MIXED_RAM",
                                          "ITEM_V4_MIXED_DDR_ML0",
                                          "ITEM_V4_MIXED_DDR_ML8",
                                          "ITEM_V4_MIXED_DDR_ML16",
                                          "ITEM_V4_MIXED_DDR_ML24",
                                          "ITEM_V6_LONG_ONLY_RAM",
                                          "ITEM_V6_LONG_MIXED_RAM",
                                          "ITEM_V6_LONG_MIXED_DDR_ML0",
                                          "ITEM_V6_LONG_MIXED_DDR_ML32",
                                          "ITEM_V6_LONG_MIXED_DDR_ML64",
                                          "ITEM_V6_LONG_MIXED_DDR_ML96",
                                          "ITEM_V6_SHORT_ONLY_RAM",
                                          "ITEM_V6_SHORT_MIXED_RAM",
                                          "ITEM_V6_LR_MIXED_DDR_ML0",
                                          "ITEM_V6_LR_MIXED_DDR_ML32",
                                          "ITEM_V6_LR_MIXED_DDR_ML64",
                                          "ITEM_V6_LR_MIXED_DDR_ML96",
                                          ""};

// The data of a RAM item's key list are RAM nodes; this gives the trie node one of them stands
// for.
WKL_LPM_NODE *ram_tn(const void *data) { return static_cast<const DPP_ROUTE_RAM_NODE_T *>(data)->p_trie_node; }

void key_list_remove(PLIX_COMM_DLINK_HEAD *list, PLIX_COMM_DLINK_NODE *node) { plix_comm_double_link_del(node, list); }

}  // namespace

namespace dpp_route {

u32 invariant(const char *path, int line, const char *cond) {
  PLIX_COMM_TRACE_ERROR("\n %s:%d invariant failed: %s\n", path, line, cond);
  return DPP_ROUTE_RC_INVARIANT;
}

// Keeps the first mask_len bits of the key and zeroes the rest. It runs the control's CRC over
// key_bytes with the polynomial of zblk (zcell_id >> 2) & 0x1F, then shifts right by zcell_id & 3
// and keeps 9 bits, so the row is 0..511. Example: mask_len 12 copies byte 0 and sets buf[1] =
// key[1] & 0xF0; zcell 0x25 uses zblk 9 and a shift of 1.
u32 row_of(const DPP_LPM_CTRL_T *ctrl, const u8 *key, u32 mask_len, u32 zcell_id) {
  u8 buf[WKL_LPM_KEY_MAX] = {};
  const u32 full = mask_len / 8;
  std::memcpy(buf, key, full);
  if (mask_len % 8) buf[full] = static_cast<u8>(key[full] & (0xFF00u >> (mask_len % 8)));
  const u16 poly = ctrl->p_se_cfg->zblk[(zcell_id >> 2) & 0x1F].crc_poly;
  const u16 crc = ctrl->crc_fun(buf, key_bytes(ctrl), poly);
  return (static_cast<u32>(crc) >> (zcell_id & 3)) & 0x1FF;
}

// Comparator for the sorted key lists, giving ascending key_len. A non-null third argument means
// the data are RAM nodes, otherwise DDR references.
s32 by_key_len(const void *a, const void *b, void *ram) {
  const u32 la = ram ? ram_tn(a)->key_len : static_cast<const DPP_ROUTE_DDR_REF_T *>(a)->key_len;
  const u32 lb = ram ? ram_tn(b)->key_len : static_cast<const DPP_ROUTE_DDR_REF_T *>(b)->key_len;
  return la < lb ? -1 : la > lb ? 1 : 0;
}

// Takes copies of the route's key_len and handle when the reference is linked, so a later handle
// change must refresh them, as dpp_route_update_item does. addr packs trie key bytes 2 to 5 with
// byte 2 highest.
void ddr_ref_set(DPP_ROUTE_DDR_REF_T *ref, WKL_LPM_NODE *node, DPP_ROUTE_ITEM_T *item) {
  ref->p_trie_node = node;
  ref->key_len = node->key_len;
  ref->handle = info_of(node)->handle;
  ref->addr = static_cast<u32>(node->key[2]) << 24 | static_cast<u32>(node->key[3]) << 16 |
              static_cast<u32>(node->key[4]) << 8 | node->key[5];
  ref->item = item;
  ref->list_node.data = ref;
}

// The address of the static tag serves only as a non-null flag that makes by_key_len read RAM
// nodes; the return code comes from the list library.
u32 key_list_insert(PLIX_COMM_DLINK_HEAD *list, PLIX_COMM_DLINK_NODE *node, bool ram) {
  static char ram_tag;
  return plix_comm_double_link_insert_sort_back(node, list, by_key_len, ram ? &ram_tag : nullptr);
}

}  // namespace dpp_route

// ---- state shared with the other files of the module ----
namespace dpp_route_place {

u32 write_hwlist(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item, u32 list, u32 flag);
u32 rst_inherit(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node);
void queue_node_put(DPP_LPM_CTRL_T *ctrl, PLIX_COMM_DLINK_NODE *n);

}  // namespace dpp_route_place

using namespace dpp_route_place;

extern "C" {

// Out-of-range types give 0 or an empty name rather than reading past the tables.
u32 dpp_route_get_item_num(u32 type) { return type < 20 ? g_route_item_num[type] : 0; }
u32 dpp_route_get_mask_len(u32 type) { return type < 20 ? g_route_item_masklen[type] : 0; }
u32 dpp_route_n_decode(u32 shift) { return g_infact_nval[shift & 3]; }
const char *dpp_route_type_str(u32 type) { return type < 20 ? g_route_type_str[type] : ""; }

// Picks the DDR item type from the owner's key length. Example: V4 with key_len 30 gives 4. V6
// with key_len 100 gives 9 + 2 = 11 in the long layout and 15 + 2 = 17 in the short one. Any other
// mode traces the invariant and returns 0, which dpp_route_get_item_num maps to a count of 0.
u32 dpp_route_get_ddr_item_type(u32 key_len, u32 route_mode, u32 ddr_long_layout) {
  if (route_mode == DPP_ROUTE_MODE_V4) return key_len < 24 ? 3 : key_len < 32 ? 4 : key_len < 40 ? 5 : 6;
  if (route_mode == DPP_ROUTE_MODE_V6) {
    const u32 base = ddr_long_layout ? 9 : 15;
    return base + (key_len < 48 ? 0 : key_len < 80 ? 1 : key_len < 112 ? 2 : 3);
  }
  invariant(__FILE__, __LINE__, "lpm_type == LPM_IPV6");
  return 0;
}

// The key list is in ascending key_len order, so its last RAM node holds the longest route. Over
// 80 bits counts as long; a null item or an empty list gives 0.
u32 dpp_route_chk_v6_long(DPP_ROUTE_ITEM_T *item) {
  if (!item || !item->key_list.last) return 0;
  return ram_tn(item->key_list.last->data)->key_len > 80 ? 1 : 0;
}

// ---- zcells ----
u32 dpp_route_alloc_zcell(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T **zcell) {
  // Takes a zcell from the instance's own free list first, then from the pool's shared list.
  PLIX_COMM_DLINK_HEAD *from = ctrl->zcell_free_list.first ? &ctrl->zcell_free_list
                               : ctrl->p_pool->zcell_free_list.first ? &ctrl->p_pool->zcell_free_list
                                                                     : nullptr;
  // Running out is traced as info, not as an error: the caller may still place the route
  // elsewhere, and full_cnt_ram records how often this happens.
  if (!from) {
    PLIX_COMM_TRACE_INFO("\n Info [0x%x], all zcell be used ", DPP_ROUTE_RC_NO_ZCELL);
    ++ctrl->full_cnt_ram;
    return DPP_ROUTE_RC_NO_ZCELL;
  }
  PLIX_COMM_DLINK_NODE *n = from->first;
  plix_comm_double_link_del(n, from);
  plix_comm_double_link_insert_first(n, &ctrl->zcell_used_list);
  *zcell = static_cast<DPP_SE_ZCELL_T *>(n->data);
  return 0;
}

// The zcell must be on the used list; it then goes back to the free list it was taken from, chosen
// by is_share.
u32 dpp_route_free_zcell(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell) {
  u32 rc = plix_comm_double_link_del(&zcell->list_node, &ctrl->zcell_used_list);
  if (rc != 0) return rc;
  return plix_comm_double_link_insert_first(
      &zcell->list_node, zcell->is_share ? &ctrl->p_pool->zcell_free_list : &ctrl->zcell_free_list);
}

// ---- DDR blocks ----
u32 dpp_route_alloc_ddr(DPP_LPM_CTRL_T *ctrl, u32 *ddr_addr) {
  // Pool DDR parameters: entry 0 serves V4 instances and entry 1 serves every other mode.
  DPP_ROUTE_DDR_PARA_T &p = ctrl->p_pool->ddr[ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 0 : 1];
  u32 index = 0;
  // An instance without a stack is treated like an empty one and reported as DDR full.
  const u32 rc = p.stack ? plix_comm_liststack_alloc(p.stack, &index) : PLIX_ERR_LISTSTACK_EMPTY;
  if (rc == PLIX_ERR_LISTSTACK_EMPTY) {
    PLIX_COMM_TRACE_INFO("\n ERROR[0x%x] ,DDR is full !", DPP_ROUTE_RC_NO_DDR);
    ++ctrl->full_cnt_ddr;
    return DPP_ROUTE_RC_NO_DDR;
  }
  if (rc != 0) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "plix_comm_liststack_alloc", dev32(ctrl), rc);
  *ddr_addr = index << n_of(ctrl);
  ++ctrl->ddr_blk_cnt;
  ++p.used;
  // A block comes back to the stack cleared, except from a destroyed
  // instance (destroy writes nothing): it starts clear for its new owner.
  const u32 rc_clr = dpp_route_clr_ddrhw(ctrl, *ddr_addr, 1u << n_of(ctrl));
  if (rc_clr != 0) {
    dpp_route_free_ddr(ctrl, *ddr_addr);
    return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "dpp_route_clr_ddrhw", dev32(ctrl), rc_clr);
  }
  return 0;
}

// Inverse of dpp_route_alloc_ddr: the index is the address shifted right by n, and the counters
// drop only when the stack takes the block back.
u32 dpp_route_free_ddr(DPP_LPM_CTRL_T *ctrl, u32 ddr_addr) {
  DPP_ROUTE_DDR_PARA_T &p = ctrl->p_pool->ddr[ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 0 : 1];
  const u32 rc = plix_comm_liststack_free(p.stack, ddr_addr >> n_of(ctrl));
  if (rc != 0) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "plix_comm_liststack_free", dev32(ctrl), rc);
  --ctrl->ddr_blk_cnt;
  --p.used;
  return 0;
}

// The first min(diff, n) key bits below the owner's prefix select the block items the route
// covers; bits it does not fix widen the range. Example: n = 4, owner 16 bits, node 18 bits with
// bits 1,0 gives bits = 2, low = 8, high = 11. diff 0 covers items 0..15, and diff ≥ n gives a
// single item. The node must be at least as long as the owner, since diff is unsigned.
u32 dpp_route_get_ddr_range(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, WKL_LPM_NODE *owner, u32 *low, u32 *high) {
  const u32 n = n_of(ctrl);
  const u32 diff = node->key_len - owner->key_len;
  const u32 d = diff < n ? diff : n;
  u32 bits = 0;
  for (u32 i = 0; i < d; ++i) bits = bits << 1 | wkl_lpm_key_bit(node->key, owner->key_len + i);
  *low = d ? bits << (n - d) : 0;
  *high = diff < n ? *low | ((1u << (n - d)) - 1) : *low;
  return 0;
}

}  // extern "C"

namespace dpp_route_place {

// Queue nodes are kept for the next operation instead of going back to the heap.
PLIX_COMM_DLINK_NODE *queue_node(DPP_LPM_CTRL_T *ctrl) {
  // Reuses a cached node, chained through next, before allocating; returns null when the heap
  // gives nothing.
  if (PLIX_COMM_DLINK_NODE *n = ctrl->node_cache) {
    ctrl->node_cache = n->next;
    return n;
  }
  return static_cast<PLIX_COMM_DLINK_NODE *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_DLINK_NODE)));
}

void queue_node_put(DPP_LPM_CTRL_T *ctrl, PLIX_COMM_DLINK_NODE *n) {
  n->next = ctrl->node_cache;
  ctrl->node_cache = n;
}

// Frees the cache itself; after this, queue_node allocates afresh.
void queue_cache_free(DPP_LPM_CTRL_T *ctrl) {
  while (PLIX_COMM_DLINK_NODE *n = ctrl->node_cache) {
    ctrl->node_cache = n->next;
    ic_comm_free_memory(n);
  }
}

// Queues an item for a hardware rewrite. List 1 holds RAM items and goes through insert_merge with
// flag passed on. Lists 0 and 2 take DDR items from the update and release tables in append order.
u32 write_hwlist(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item, u32 list, u32 flag) {
  DPP_ROUTE_ASSERT(list < 3);
  auto *n = queue_node(ctrl);
  if (!n) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
  n->data = item;
  n->prev = n->next = nullptr;
  if (list == 1) {
    u32 linked = 0;
    const u32 rc = plix_comm_double_link_insert_merge(n, &ctrl->hw_list[1], flag, &linked);
    // insert_merge did not link the node (for instance when the item was already queued), so the
    // node goes back to the cache instead of leaking.
    if (!linked) queue_node_put(ctrl, n);
    return rc;
  }
  return plix_comm_double_link_insert_last(n, &ctrl->hw_list[list]);
}

// Empties the three write lists into the node cache; the items themselves are untouched.
void free_hwlist(DPP_LPM_CTRL_T *ctrl) {
  for (PLIX_COMM_DLINK_HEAD &l : ctrl->hw_list)
    while (PLIX_COMM_DLINK_NODE *n = l.first) {
      plix_comm_double_link_del(n, &l);
      queue_node_put(ctrl, n);
    }
}

// A zcell sits in the AVL tree of its mask_len, keyed by itself, only while usage > 0. It is taken
// out before usage changes and put back after, so the tree never holds it while its key state
// shifts. usage counts its valid items (take_item, leave_item).
u32 zcell_mng_op(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, bool add) {
  PLIX_COMM_AVL_CFG *tree = &ctrl->zcell_mng[zcell->mask_len];
  if (zcell->usage > 0) {
    PLIX_COMM_AVL_NODE *removed = nullptr;
    const u32 rc = plix_comm_avl_delete(tree, zcell, &removed);
    if (rc != 0) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "plix_comm_avl_delete", dev32(ctrl), rc);
  }
  if (add) ++zcell->usage;
  else --zcell->usage;
  if (zcell->usage > 0) {
    zcell->avl_node.p_key = zcell;
    const u32 rc = plix_comm_avl_insert(tree, &zcell->avl_node);
    if (rc != 0) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "plix_comm_avl_insert", dev32(ctrl), rc);
  }
  return 0;
}

// Yields candidate zcells from the longest mask_len at most *mask_len downward. It gives the next
// zcell of the same tree after prev, then the first zcell of the next lower non-empty tree, and
// updates *mask_len. Example: owner 24 bits, tree 24 empty, tree 16 holding A and B: A, then B,
// then the search continues from 15 down.
DPP_SE_ZCELL_T *zcell_get_blkdn(DPP_LPM_CTRL_T *ctrl, u32 *mask_len, DPP_SE_ZCELL_T *prev) {
  if (prev) {
    PLIX_COMM_AVL_NODE *next = plix_comm_avl_next(&prev->avl_node);
    if (next) return static_cast<DPP_SE_ZCELL_T *>(next->p_key);
  }
  for (s32 ml = static_cast<s32>(*mask_len) - (prev ? 1 : 0); ml >= 0; --ml) {
    PLIX_COMM_AVL_NODE *first = plix_comm_avl_first(&ctrl->zcell_mng[ml]);
    if (first) {
      *mask_len = static_cast<u32>(ml);
      return static_cast<DPP_SE_ZCELL_T *>(first->p_key);
    }
  }
  return nullptr;
}

u32 get_item_addr(DPP_LPM_CTRL_T *ctrl, const u8 *key, DPP_SE_ZCELL_T *zcell, DPP_ROUTE_ITEM_T **item, bool init,
                  bool is_long) {
  // Both checks come before the row is computed, because zcell_id also selects the CRC block and
  // the item array is indexed by row.
  if (zcell->mask_len > 0x90) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, __FILE__, __LINE__, zcell->mask_len, 0u, 0x90u, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  }
  if (zcell->zcell_id > 0x7F) {  // 128 zcells: 0..127
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, __FILE__, __LINE__, zcell->zcell_id, 0u, 0x7Fu, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  }
  const u32 row = row_of(ctrl, key, zcell->mask_len, zcell->zcell_id);
  DPP_ROUTE_ITEM_T *it = &zcell->items[row];
  // Only a row not yet valid is set up. valid is left for take_item, so the caller can still
  // reject the row.
  if (init && !it->valid) {
    it->row = row;
    // zcell_id fills the bits from 9 up and the 9-bit row the bits below, on top of the RAM base.
    // Example: zcell 5 and row 3 give 0xA03 | DPP_ROUTE_RAM_HW_BASE.
    it->hw_addr = (zcell->zcell_id & 0x7F) << 9 | row | DPP_ROUTE_RAM_HW_BASE;
    if (!ctrl->is_ddr) it->item_type = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 1 : 7;
    else it->item_type = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 2 : (is_long ? 8 : 14);
    // A RAM item's key list is capped at 16 entries.
    plix_comm_double_link_init(16, &it->key_list);
  }
  *item = it;
  return 0;
}

u32 take_item(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, DPP_ROUTE_ITEM_T *item) {
  item->valid = 1;
  ++ctrl->ram_item_cnt;
  return zcell_mng_op(ctrl, zcell, true);
}

// Places a route's RAM node into item. A non-real node gets a fresh route info here; a real node
// must already carry one, and otherwise the invariant is returned after the record is given back.
// The node is linked in key_len order and the item is queued on list 1.
u32 write_node(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, DPP_ROUTE_ITEM_T *item, WKL_LPM_NODE *node) {
  auto *rn = rec_new<DPP_ROUTE_RAM_NODE_T>(ctrl);
  if (!rn) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
  rn->p_trie_node = node;
  rn->list_node.data = rn;
  if (!node->route_info) {
    if (node->is_real) {
      rec_free(ctrl, rn);
      DPP_ROUTE_ASSERT(!node->is_real);
    }
    node->route_info = rec_new<DPP_ROUTE_INFO_T>(ctrl);
    if (!node->route_info) {
      rec_free(ctrl, rn);
      return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
    }
  }
  DPP_ROUTE_INFO_T *ri = info_of(node);
  ri->item = item;
  ri->zcell = zcell;
  ri->ram_node = rn;
  u32 rc = key_list_insert(&item->key_list, &rn->list_node, true);
  // A failed link leaves the route info without a RAM node, as it was before.
  if (rc != 0) {
    ri->ram_node = nullptr;
    rec_free(ctrl, rn);
    return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "plix_comm_double_link_insert_sort", dev32(ctrl), rc);
  }
  return write_hwlist(ctrl, item, 1, 1);
}

// Gives back an owner's block without writing hardware: only for a block taken during this
// operation and never written.
void free_block_now(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_RAM_NODE_T *rn) {
  if (!rn->ddr_used) return;
  dpp_route_free_ddr(ctrl, rn->ddr_base);
  rec_free(ctrl, rn->ddr_item);
  rn->ddr_item = nullptr;
  rn->ddr_used = 0;
  rn->ddr_base = 0;
}

// Records which items of an owner's block must be rewritten: table 0 is updates and table 1 is
// removals. Entries are matched by (owner, base), and the last match wins. A release marks the
// whole block to be freed and cleared instead of setting bits.
u32 ddr_hw_pre(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, u32 low, u32 high, u32 release, u32 base, u32 table) {
  DPP_ROUTE_DDR_TBL_T *&tbl = table == 0 ? ctrl->ddr_upd_tbl : ctrl->ddr_rel_tbl;
  u32 &cnt = table == 0 ? ctrl->ddr_upd_cnt : ctrl->ddr_rel_cnt;
  u32 &max = table == 0 ? ctrl->ddr_upd_max : ctrl->ddr_rel_max;
  DPP_ROUTE_DDR_TBL_T *e = nullptr;
  for (u32 i = 0; i < cnt; ++i)
    if (tbl[i].in_use && tbl[i].p_owner == owner && tbl[i].ddr_base == base) e = &tbl[i];
  if (!e) {
    if (cnt == max) {  // the tables grow: one operation may touch many owners
      // The table doubles from 16, and the old one is freed only after the copy; on allocation
      // failure the table stays as it was.
      const u32 grown = max ? max * 2 : 16;
      auto *bigger = alloc_zeroed<DPP_ROUTE_DDR_TBL_T>(grown);
      if (!bigger) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
      if (cnt) std::memcpy(bigger, tbl, sizeof(DPP_ROUTE_DDR_TBL_T) * cnt);
      ic_comm_free_memory(tbl);
      tbl = bigger;
      max = grown;
    }
    e = &tbl[cnt++];
    *e = DPP_ROUTE_DDR_TBL_T{};
  }
  if (release == 0) {
    const u32 width = high - low + 1;
    // Example: low 8 and high 11 give width 4 and bits 0xF00; a width of 32 or more sets all 32
    // bits.
    e->item_bitmap |= width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << low;
  } else {
    e->release = 1;
  }
  e->ddr_base = base;
  e->p_owner = owner;
  e->in_use = 1;
  return 0;
}

// The owner's block as the table entry saw it, or null when it went away.
DPP_ROUTE_RAM_NODE_T *entry_block(const DPP_ROUTE_DDR_TBL_T &e) {
  if (!e.in_use || !e.p_owner) return nullptr;
  const DPP_ROUTE_INFO_T *ri = info_of(e.p_owner);
  if (!ri || !ri->ram_node || !ri->ram_node->ddr_used || ri->ram_node->ddr_base != e.ddr_base) return nullptr;
  return ri->ram_node;
}

// Turns the two tables into write lists: update entries into list 0, and non-release entries of
// the removal table into list 2. Only items 0..31 can be named by the bitmap.
u32 ddr_hwlist(DPP_LPM_CTRL_T *ctrl) {
  const u32 items = 1u << n_of(ctrl);
  for (u32 t = 0; t < 2; ++t) {
    const u32 cnt = t == 0 ? ctrl->ddr_upd_cnt : ctrl->ddr_rel_cnt;
    DPP_ROUTE_DDR_TBL_T *tbl = t == 0 ? ctrl->ddr_upd_tbl : ctrl->ddr_rel_tbl;
    for (u32 i = 0; i < cnt; ++i) {
      // Release entries are left to ddr_hwlist_clr, since their whole block goes.
      if (t == 1 && tbl[i].release) continue;
      DPP_ROUTE_RAM_NODE_T *rn = entry_block(tbl[i]);
      if (!rn) continue;
      for (u32 k = 0; k < items && k < 32; ++k)
        if (tbl[i].item_bitmap >> k & 1u) {
          const u32 rc = write_hwlist(ctrl, &rn->ddr_item[k], t == 0 ? 0 : 2, 1);
          if (rc != 0) return rc;
        }
    }
  }
  return 0;
}

// Each released block goes back to the stack and its whole 2^n rows are cleared; the first failure
// ends the loop.
u32 ddr_hwlist_clr(DPP_LPM_CTRL_T *ctrl) {
  for (u32 i = 0; i < ctrl->ddr_rel_cnt; ++i) {
    const DPP_ROUTE_DDR_TBL_T &e = ctrl->ddr_rel_tbl[i];
    if (!e.in_use || !e.release) continue;
    u32 rc = dpp_route_free_ddr(ctrl, e.ddr_base);
    if (rc == 0) rc = dpp_route_clr_ddrhw(ctrl, e.ddr_base, 1u << n_of(ctrl));
    if (rc != 0) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "dpp_route_clr_ddrhw", dev32(ctrl), rc);
  }
  return 0;
}

// A RAM node leaves its RAM item; an item left empty is given up with its
// share of the zcell.
u32 leave_item(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_RAM_NODE_T *rn, DPP_ROUTE_ITEM_T *item, DPP_SE_ZCELL_T *zcell) {
  // The item gives up its zcell share only when its last key leaves; a zcell with no valid item
  // left goes back to its free list.
  key_list_remove(&item->key_list, &rn->list_node);
  if (item->key_list.count != 0) return 0;
  item->valid = 0;
  --ctrl->ram_item_cnt;
  u32 rc = zcell_mng_op(ctrl, zcell, false);
  if (rc == 0 && zcell->usage == 0) rc = dpp_route_free_zcell(ctrl, zcell);
  return rc;
}

// Unlinks a route's RAM node from its item (the node must hold no DDR refs).
u32 free_ramitem(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node) {
  // A route with DDR references must leave its block first (move_tn), otherwise the invariant is
  // returned.
  DPP_ROUTE_INFO_T *ri = info_of(node);
  DPP_ROUTE_ASSERT(ri && ri->ddr_cnt == 0);
  DPP_ROUTE_RAM_NODE_T *rn = ri->ram_node;
  if (!rn) return 0;
  DPP_ROUTE_ITEM_T *item = ri->item;
  free_block_now(ctrl, rn);  // an empty block nobody wrote yet
  const u32 rc = leave_item(ctrl, rn, item, ri->zcell);
  rec_free(ctrl, rn);
  ri->ram_node = nullptr;
  // A node with no owner set is counted as its own owner.
  WKL_LPM_NODE *owner = node->p_owner ? node->p_owner : node;
  if (item->key_list.count == 0) {
    owner->item_info = nullptr;
    return rc;
  }
  // In RAM-only mode, one item can hold nodes of several owners; the owner keeps item_info while
  // any remaining node names it.
  if (!ctrl->is_ddr) {
    bool still = false;
    for (PLIX_COMM_DLINK_NODE *n = item->key_list.first; n && !still; n = n->next)
      still = ram_tn(n->data)->p_owner == owner;
    if (!still) owner->item_info = nullptr;
    return 0;
  }
  // In DDR mode, a route with its own RAM node must own itself.
  DPP_ROUTE_ASSERT(node->p_owner == node);
  node->item_info = nullptr;
  return 0;
}

// ---- handle inheritance ----
u32 inherit_gethandle(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node) {
  // Nearest real ancestor-or-self with route info; 0 in RAM-only mode or when none is found.
  if (!ctrl->is_ddr) return 0;
  for (WKL_LPM_NODE *n = node; n; n = n->parent)
    if (n->is_real && n->route_info) return info_of(n)->handle;
  return 0;
}

// Stores the inherited handle and queues the node's own item, if it has one, for a RAM rewrite.
u32 inherit_set_cur(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, u32 handle) {
  if (!ctrl->is_ddr || !node->route_info) return 0;
  info_of(node)->handle = handle;
  return node->item_info ? write_hwlist(ctrl, static_cast<DPP_ROUTE_ITEM_T *>(node->item_info), 1, 0) : 0;
}

// The non-real owners at or below node (not below another real route) take
// the handle; handle() is asked only once an owner needs it, since finding an
// inherited handle walks up the trie.
template <typename Handle>
u32 set_handle_below(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, Handle &&handle) {
  // The start node is visited even when real. A real node below it is skipped with its subtree,
  // since it and its region carry their own handle.
  NodeStack stack;
  stack.push(node);
  while (!stack.empty()) {
    WKL_LPM_NODE *n = stack.pop();
    if (n != node && n->is_real) continue;
    if (!n->is_real && n->item_info && n->route_info) {
      const u32 h = handle();
      if (info_of(n)->handle != h) {
        const u32 rc = inherit_set_cur(ctrl, n, h);
        // inherit_set_cur only fails on a write-list allocation, and this turns such a failure
        // into the invariant code.
        DPP_ROUTE_ASSERT(rc == 0);
      }
    }
    if (n->right) stack.push(n->right);
    if (n->left) stack.push(n->left);
  }
  return 0;
}

// Pushes one fixed handle down to the non-real owners below node.
u32 inherit_set_handle(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, u32 handle) {
  if (!ctrl->is_ddr) return 0;
  return set_handle_below(ctrl, node, [handle] { return handle; });
}

// A real node passes its own handle down. Otherwise the owners below take what node's parent
// inherits, found at most once.
u32 rst_inherit(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node) {
  if (!ctrl->is_ddr) return 0;
  if (node->is_real && node->route_info) return inherit_set_handle(ctrl, node, info_of(node)->handle);
  bool found = false;
  u32 h = 0;
  return set_handle_below(ctrl, node, [&] {
    if (!found) {
      h = inherit_gethandle(ctrl, node->parent);
      found = true;
    }
    return h;
  });
}

// After placement a real node spreads its inherited handle below; a non-real one only takes it.
u32 inherit_after_place(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node) {
  if (!ctrl->is_ddr) return 0;
  const u32 h = inherit_gethandle(ctrl, node);
  return node->is_real ? inherit_set_handle(ctrl, node, h) : inherit_set_cur(ctrl, node, h);
}

// ---- DDR placement ----
u32 insert_ddr(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node, u32 *is_full, bool hw) {
  *is_full = 0;
  // The owner must already have a RAM node, since its block hangs off it.
  DPP_ROUTE_INFO_T *oi = info_of(owner);
  DPP_ROUTE_ASSERT(oi && oi->ram_node);
  DPP_ROUTE_RAM_NODE_T *rn = oi->ram_node;
  const u32 items = 1u << n_of(ctrl);
  // The first route into the owner takes a block of 2^n items, each valid with the type of the
  // owner's key length. Key lists are capped one key past the type's count (2 * cap + 1 for V4 in
  // the long layout), so a list reaching its cap means the block overflowed. The owner's RAM item
  // is queued because it now points at the block.
  if (!rn->ddr_used) {
    u32 addr = 0;
    u32 rc = dpp_route_alloc_ddr(ctrl, &addr);
    if (rc != 0) return rc;
    rn->ddr_item = rec_new<DPP_ROUTE_ITEM_T>(ctrl, items);
    if (!rn->ddr_item) {
      dpp_route_free_ddr(ctrl, addr);
      return dpp_comm::call_fail(__FILE__, __LINE__, "dpp_route_ddr_init", "ic_comm_malloc_memory", dev32(ctrl),
                                 PLIX_PAR_CHK_POINT_NULL);
    }
    const u32 type = dpp_route_get_ddr_item_type(owner->key_len, ctrl->route_mode, ctrl->ddr_long_layout);
    const u32 cap = dpp_route_get_item_num(type);
    const u32 max = (ctrl->route_mode == DPP_ROUTE_MODE_V4 && ctrl->ddr_long_layout) ? 2 * cap + 1 : cap + 1;
    for (u32 i = 0; i < items; ++i) {
      DPP_ROUTE_ITEM_T &it = rn->ddr_item[i];
      it.valid = 1;
      it.row = i;
      it.item_type = type;
      it.hw_addr = addr + i;
      plix_comm_double_link_init(max, &it.key_list);
    }
    rn->ddr_used = 1;
    rn->ddr_base = addr;
    rc = write_hwlist(ctrl, oi->item, 1, 0);
    if (rc != 0) return rc;
  }
  DPP_ROUTE_INFO_T *ri = info_of(node);
  DPP_ROUTE_ASSERT(ri && ri->ddr_cnt == 0);
  u32 low = 0, high = 0;
  dpp_route_get_ddr_range(ctrl, node, owner, &low, &high);
  ri->ddr_ref = rec_new<DPP_ROUTE_DDR_REF_T>(ctrl, high - low + 1);
  if (!ri->ddr_ref) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
  // One reference per covered item; a route over items 8..11 is linked into four key lists.
  for (u32 i = low; i <= high; ++i) {
    DPP_ROUTE_DDR_REF_T &ref = ri->ddr_ref[i - low];
    ddr_ref_set(&ref, node, &rn->ddr_item[i]);
    const u32 rc = key_list_insert(&ref.item->key_list, &ref.list_node, false);
    DPP_ROUTE_ASSERT(rc == 0);
    ++ri->ddr_cnt;
    if (ref.item->key_list.count >= ref.item->key_list.max) *is_full = 1;
  }
  ri->ram_node = rn;
  ri->item = oi->item;
  ri->zcell = oi->zcell;
  node->p_owner = owner;
  // A full block is not queued for writing: the caller divides it first, through rand_squeez.
  if (hw && !*is_full) {
    const u32 rc = ddr_hw_pre(ctrl, owner, low, high, 0, rn->ddr_base, 0);
    if (rc != 0) return rc;
  }
  // ddr_route_cnt counts routes, not references; release_block and squee_up rely on it reaching 0.
  ++rn->ddr_route_cnt;
  return 0;
}

// Inverse of insert_ddr for one route. It recomputes the same item range from the key, unlinks
// every reference and clears the route's placement pointers. With hw, the covered items go into
// the removal table to be rewritten. Requires node->p_owner == owner.
u32 move_tn(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node, bool hw) {
  DPP_ROUTE_ASSERT(node->p_owner == owner);
  DPP_ROUTE_INFO_T *ri = info_of(node);
  DPP_ROUTE_RAM_NODE_T *rn = info_of(owner)->ram_node;
  u32 low = 0, high = 0;
  dpp_route_get_ddr_range(ctrl, node, owner, &low, &high);
  for (u32 i = 0; i < ri->ddr_cnt; ++i) key_list_remove(&ri->ddr_ref[i].item->key_list, &ri->ddr_ref[i].list_node);
  rec_free(ctrl, ri->ddr_ref);
  ri->ddr_ref = nullptr;
  ri->ddr_cnt = 0;
  ri->ram_node = nullptr;
  ri->item = nullptr;
  ri->zcell = nullptr;
  --rn->ddr_route_cnt;
  if (hw) return ddr_hw_pre(ctrl, owner, low, high, 0, rn->ddr_base, 1);
  return 0;
}

// Releases an owner's emptied block; a non-real owner also gives up its item.
u32 release_block(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner) {
  // Queues the block for freeing and clearing. A real owner keeps its RAM item (queued for
  // rewrite); a non-real owner also loses its item and route info.
  DPP_ROUTE_INFO_T *oi = info_of(owner);
  DPP_ROUTE_RAM_NODE_T *rn = oi->ram_node;
  u32 rc = ddr_hw_pre(ctrl, owner, 0, 0, 1, rn->ddr_base, 1);
  if (rc != 0) return rc;
  rec_free(ctrl, rn->ddr_item);
  rn->ddr_item = nullptr;
  rn->ddr_used = 0;
  rn->ddr_base = 0;
  DPP_ROUTE_ITEM_T *item = oi->item;
  if (owner->is_real) return write_hwlist(ctrl, item, 1, 0);
  rc = free_ramitem(ctrl, owner);
  if (rc != 0) return rc;
  rec_free(ctrl, oi);
  owner->route_info = nullptr;
  return write_hwlist(ctrl, item, 1, 0);
}

// Pre-order over node's subtree (node excluded), left before right. visit
// returns false to skip a node's children; a failure it leaves in *rc ends the
// walk with that code.
template <typename Visit>
u32 walk_below(WKL_LPM_NODE *node, Visit visit) {
  // Right is pushed before left, so the left child is visited first.
  NodeStack stack;
  if (node->right) stack.push(node->right);
  if (node->left) stack.push(node->left);
  while (!stack.empty()) {
    WKL_LPM_NODE *n = stack.pop();
    u32 rc = 0;
    if (!visit(n, &rc)) {
      if (rc != 0) return rc;
      continue;
    }
    if (n->right) stack.push(n->right);
    if (n->left) stack.push(n->left);
  }
  return 0;
}

// Real nodes of node's subtree (node excluded) not below another owner.
void region_real(WKL_LPM_NODE *node, std::vector<WKL_LPM_NODE *> *out) {
  // Nodes holding an item are other owners; they and everything below them are left out.
  walk_below(node, [out](WKL_LPM_NODE *n, u32 *) {
    if (n->item_info) return false;
    if (n->is_real) out->push_back(n);
    return true;
  });
}

// Checks whether cand's real routes fit owner's DDR items. counts, from the caller, carries key
// counts between calls so that several folds into one block are checked together; otherwise a
// zeroed local array is used. Returns 1 when everything fits.
u32 chk_divtn(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, u32 *counts, WKL_LPM_NODE *cand) {
  u32 local[32] = {};
  if (!counts) counts = local;
  ++g_dpp_try_squezz_cnt;
  const u32 cap = dpp_route_get_item_num(
      dpp_route_get_ddr_item_type(owner->key_len, ctrl->route_mode, ctrl->ddr_long_layout));
  // Counts each real node of cand's region (cand included) into the items
  // its range covers; the first item over capacity ends the walk.
  auto fits = [&](WKL_LPM_NODE *x) {
    u32 low = 0, high = 0;
    dpp_route_get_ddr_range(ctrl, x, owner, &low, &high);
    for (u32 i = low; i <= high; ++i)
      if (++counts[i] > cap) return false;
    return true;
  };
  // cand is counted when it is a real route other than the owner itself.
  if (cand->is_real && cand != owner && !fits(cand)) return 0;
  constexpr u32 kOver = 1;
  const u32 over = walk_below(cand, [&](WKL_LPM_NODE *n, u32 *rc) {
    if (n->item_info) return false;
    if (n->is_real && !fits(n)) {
      *rc = kOver;
      return false;
    }
    return true;
  });
  if (over) return 0;
  ++g_dpp_squezz_cnt;
  return 1;
}

u32 insert_zcell_impl(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node);
u32 rand_squeez(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node);
u32 squee_up(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d);

// A division that cannot complete is given back (the insert is then refused
// and nothing is written): the routes moved into d's block go back into
// o's, and d gives up its item (a real d goes back into o's block). Returns
// rc, or the invariant failure when a route went further than d's block.
u32 undo_division(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *o, WKL_LPM_NODE *d, const std::vector<WKL_LPM_NODE *> &moved,
                  u32 rc) {
  u32 full = 0;
  // Routes go back in reverse order of moving.
  for (size_t i = moved.size(); i-- > 0;) {
    WKL_LPM_NODE *y = moved[i];
    DPP_ROUTE_INFO_T *yi = info_of(y);
    // A route already in d's block must belong to d before it is moved out.
    if (yi->ddr_cnt) {
      if (y->p_owner != d) return invariant(__FILE__, __LINE__, "division undone: route back in the division node's block");
      move_tn(ctrl, d, y, false);
    }
    // Re-insertion queues no hardware writes, as nothing of the division was written.
    const u32 urc = insert_ddr(ctrl, o, y, &full, false);
    DPP_ROUTE_ASSERT(urc == 0);
  }
  // d's RAM item is released; a real d returns to o's block and a non-real d drops its route info.
  const u32 urc = free_ramitem(ctrl, d);
  DPP_ROUTE_ASSERT(urc == 0);
  if (d->is_real) {
    const u32 back = insert_ddr(ctrl, o, d, &full, false);
    DPP_ROUTE_ASSERT(back == 0);
  } else {
    rec_free(ctrl, d->route_info);
    d->route_info = nullptr;
  }
  return rc;
}

// Divides o's block at d: d takes its own RAM item and zcell row as its own owner, and the real
// routes of d's region move from o's block into d's. A full block at d divides again through
// rand_squeez. Any step failing after d's placement goes to undo_division.
u32 construct(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *o, WKL_LPM_NODE *d) {
  DPP_ROUTE_ASSERT(ctrl && o && d);
  ++g_dpp_cons_cnt;
  u32 rc = 0;
  // A real d is a route in o's block and must leave it before it can own an item.
  if (d->is_real && (rc = move_tn(ctrl, o, d, true)) != 0) return rc;
  rc = insert_zcell_impl(ctrl, d, d);
  if (rc != 0) {
    u32 full = 0;
    if (d->is_real) {
      const u32 back = insert_ddr(ctrl, o, d, &full, false);
      DPP_ROUTE_ASSERT(back == 0);
    } else if (d->route_info && !info_of(d)->ram_node) {
      rec_free(ctrl, d->route_info);
      d->route_info = nullptr;
    }
    return rc;
  }
  std::vector<WKL_LPM_NODE *> nodes, moved;
  region_real(d, &nodes);
  for (WKL_LPM_NODE *x : nodes) {
    if ((rc = move_tn(ctrl, o, x, true)) != 0) return undo_division(ctrl, o, d, moved, rc);
    moved.push_back(x);
    u32 full = 0;
    rc = insert_ddr(ctrl, d, x, &full, true);
    if (rc == 0 && full) rc = rand_squeez(ctrl, d, x);
    if (rc != 0) return undo_division(ctrl, o, d, moved, rc);
  }
  DPP_ROUTE_RAM_NODE_T *orn = info_of(o)->ram_node;
  // o's block is released once the division emptied it.
  if (orn->ddr_used && orn->ddr_route_cnt == 0) return release_block(ctrl, o);
  return 0;
}

// Whether the chain below s runs n + 1 single-bit steps on the path's side.
bool thin_chain(WKL_LPM_NODE *c, WKL_LPM_NODE *s, u32 side, u32 n) {
  // s must be a non-real child exactly one bit longer than c. From s, n + 1 further steps in
  // direction side must each be non-real and one bit longer. Example: n = 4 needs a chain of six
  // non-real nodes, c + 1 to c + 6 bits long.
  if (!s || s->key_len != c->key_len + 1 || s->is_real) return false;
  WKL_LPM_NODE *prev = s;
  for (u32 i = 0; i < n + 1; ++i) {
    WKL_LPM_NODE *next = side ? prev->right : prev->left;
    if (!next || next->is_real || next->key_len != prev->key_len + 1) return false;
    prev = next;
  }
  return true;
}

// Finds a division node on the path from owner toward node and divides there. Nodes up to limit
// bits (23 for V4, 31 otherwise) are passed by, except node itself. Past the limit: a real c
// divides; a non-real c divides when its DDR type is larger than the owner's or its region fits;
// over a thin chain only a real c divides.
u32 rand_squeez(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node) {
  const u32 t_owner = dpp_route_get_ddr_item_type(owner->key_len, ctrl->route_mode, ctrl->ddr_long_layout);
  const u32 limit = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 23 : 31;
  WKL_LPM_NODE *c = wkl_lpm_key_bit(node->key, owner->key_len) ? owner->right : owner->left;
  while (c) {
    bool divide = false;
    if (c == node) {
      divide = true;
    } else if (c->key_len > limit) {
      const u32 side = wkl_lpm_key_bit(node->key, c->key_len);
      WKL_LPM_NODE *s = side ? c->left : c->right;
      if (thin_chain(c, s, side, n_of(ctrl))) {
        divide = c->is_real;
      } else if (c->is_real) {
        divide = true;
      } else {
        divide = dpp_route_get_ddr_item_type(c->key_len, ctrl->route_mode, ctrl->ddr_long_layout) > t_owner ||
                 chk_divtn(ctrl, c, nullptr, c) == 1;
      }
    }
    if (divide) {
      const u32 rc = construct(ctrl, owner, c);
      // The division stands complete; a squeeze that fails its checks was
      // refused before it moved anything (its condition is traced).
      if (rc == 0 && squee_up(ctrl, c) != 0) invariant(__FILE__, __LINE__, "dpp_route_squee_up");
      return rc;
    }
    // Follows node's key bit at c's length down the trie.
    c = wkl_lpm_key_bit(node->key, c->key_len) ? c->right : c->left;
  }
  // Reaching the bottom without passing node means node is not below owner.
  return invariant(__FILE__, __LINE__, "*p_div_tn");
}

// Whether every route of x's region can be encoded in d's DDR items: a LR
// block (IPv6, short layout) takes keys of 80 bits at most.
bool region_fits_type(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d, WKL_LPM_NODE *x) {
  // Only the IPv6 short-layout types, from 15 up, limit key length.
  if (ctrl->route_mode != DPP_ROUTE_MODE_V6) return true;
  const u32 t = dpp_route_get_ddr_item_type(d->key_len, ctrl->route_mode, ctrl->ddr_long_layout);
  if (t < 15) return true;
  std::vector<WKL_LPM_NODE *> nodes;
  if (x->is_real) nodes.push_back(x);
  region_real(x, &nodes);
  for (const WKL_LPM_NODE *y : nodes)
    if (y->key_len > 80) return false;
  return true;
}

// x gives up its own RAM item and block: its routes went into d's block.
u32 unown(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *x, DPP_ROUTE_RAM_NODE_T *xrn, DPP_ROUTE_ITEM_T *xitem,
          DPP_SE_ZCELL_T *xz) {
  u32 rc = 0;
  // The block's release is queued before its items are freed.
  if (xrn->ddr_used) {
    if ((rc = ddr_hw_pre(ctrl, x, 0, 0, 1, xrn->ddr_base, 1)) != 0) return rc;
    rec_free(ctrl, xrn->ddr_item);
    xrn->ddr_item = nullptr;
    xrn->ddr_used = 0;
  }
  if ((rc = leave_item(ctrl, xrn, xitem, xz)) != 0) return rc;
  x->item_info = nullptr;
  rec_free(ctrl, xrn);
  if (!x->is_real) {
    rec_free(ctrl, x->route_info);
    x->route_info = nullptr;
  }
  // x's item is queued so its hardware image matches the change.
  return write_hwlist(ctrl, xitem, 1, 0);
}

// Puts the routes moved from x into d back into x's block (the hardware
// images follow both moves), and gives back d's block when the fold took it.
void unfold(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d, WKL_LPM_NODE *x, const std::vector<WKL_LPM_NODE *> &moved,
            bool d_had_block) {
  for (size_t i = moved.size(); i-- > 0;) {
    WKL_LPM_NODE *y = moved[i];
    DPP_ROUTE_INFO_T *yi = info_of(y);
    // A route still in d's block leaves it before returning to x's.
    if (yi->ddr_cnt && y->p_owner == d) move_tn(ctrl, d, y, true);
    u32 full = 0;
    // Routes that did not move keep their placement.
    if (!yi->ram_node) insert_ddr(ctrl, x, y, &full, true);
  }
  DPP_ROUTE_RAM_NODE_T *drn = info_of(d)->ram_node;
  if (!d_had_block && drn->ddr_route_cnt == 0) free_block_now(ctrl, drn);  // taken by this fold, never written
}

// Folds the owner x below the division node d into d's block when all its
// routes fit there (counts: the key counts of d's items so far); *folded
// tells whether x gave up its item. Everything is checked before a route
// moves; a move that fails anyway is undone and x stays an owner.
u32 fold(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d, WKL_LPM_NODE *x, u32 *counts, bool *folded) {
  *folded = false;
  DPP_ROUTE_INFO_T *xi = info_of(x);
  DPP_ROUTE_RAM_NODE_T *xrn = xi->ram_node;  // insert_ddr points the route info at d's records
  DPP_ROUTE_ITEM_T *xitem = xi->item;
  DPP_SE_ZCELL_T *xz = xi->zcell;
  DPP_ROUTE_ASSERT(xrn);
  // An owner without routes in a block must be a real route itself.
  const bool has_routes = xrn->ddr_used && xrn->ddr_route_cnt;
  if (!has_routes) DPP_ROUTE_ASSERT(x->is_real);
  // With squeezing off, only owners with no block routes fold.
  if (has_routes && !ctrl->squeeze_en) return 0;
  if (!region_fits_type(ctrl, d, x) || chk_divtn(ctrl, d, counts, x) != 1) return 0;
  // x's routes, each once (a route is linked into every item it covers).
  std::vector<WKL_LPM_NODE *> routes;
  if (has_routes) {
    const u32 items = 1u << n_of(ctrl);
    for (u32 k = 0; k < items; ++k)
      for (PLIX_COMM_DLINK_NODE *n = xrn->ddr_item[k].key_list.first; n; n = n->next) {
        auto *ref = static_cast<DPP_ROUTE_DDR_REF_T *>(n->data);
        // A route appears once per item it covers; only the item holding the first reference of
        // its array counts it. Example: a route over items 8..11 is taken from item 8 only.
        if (info_of(ref->p_trie_node)->ddr_ref == ref) routes.push_back(ref->p_trie_node);
      }
  }
  // Taken before any move, so that unfold knows whether the block came with this fold.
  const bool d_had_block = info_of(d)->ram_node->ddr_used;
  std::vector<WKL_LPM_NODE *> moved;
  u32 full = 0, rc = 0;
  const char *broken = nullptr;
  for (WKL_LPM_NODE *y : routes) {
    if ((rc = move_tn(ctrl, x, y, true)) != 0) {
      broken = "move out of the folded owner's block";
      break;
    }
    moved.push_back(y);
    rc = insert_ddr(ctrl, d, y, &full, true);
    // chk_divtn said everything fits, so a full list here breaks the fold.
    if (rc != 0 || full) {
      broken = "rtn == (0) && is_full == 0";
      break;
    }
  }
  if (!broken && x->is_real) {
    rc = insert_ddr(ctrl, d, x, &full, true);
    if (rc != 0 || full) {
      moved.push_back(x);
      broken = "rtn == (0) && is_full == 0";
    }
  }
  if (broken) {
    // A real x placed into d's block leaves it, then gets back its own RAM node, item and zcell.
    if (x->is_real && info_of(x)->ddr_cnt && x->p_owner == d) move_tn(ctrl, d, x, true);
    if (x->is_real) {  // x is its own owner again
      info_of(x)->ram_node = xrn;
      info_of(x)->item = xitem;
      info_of(x)->zcell = xz;
      x->p_owner = x;
    }
    if (!moved.empty() && moved.back() == x) moved.pop_back();
    unfold(ctrl, d, x, moved, d_had_block);
    // The failure is traced, but 0 is returned, so squee_up goes on with x kept as an owner.
    invariant(__FILE__, __LINE__, broken);
    PLIX_COMM_TRACE_ERROR("\n squeeze of an owner undone: it keeps its item and block \n");
    return 0;
  }
  *folded = true;
  return unown(ctrl, x, xrn, xitem, xz);
}

// Owners below a new division node come back into its block where they fit:
// the same routes in fewer RAM items and blocks. An owner that stays keeps
// everything below it: a lookup stops at its RAM key, so nothing below it
// may move into d's block.
u32 squee_up(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d) {
  DPP_ROUTE_INFO_T *di = info_of(d);
  DPP_ROUTE_ASSERT(di && di->ram_node);
  DPP_ROUTE_RAM_NODE_T *drn = di->ram_node;
  u32 counts[32] = {};
  // counts start from d's current item loads. Without a block, d would need a fresh one, so
  // nothing is tried when the stack has none free.
  if (drn->ddr_used) {
    const u32 items = 1u << n_of(ctrl);
    for (u32 i = 0; i < items && i < 32; ++i) counts[i] = drn->ddr_item[i].key_list.count;
  } else {
    const PLIX_COMM_LISTSTACK_T *stack = ctrl->p_pool->ddr[ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 0 : 1].stack;
    if (!stack || stack->free_num == 0) return 0;
  }
  return walk_below(d, [&](WKL_LPM_NODE *x, u32 *rc) {
    // Non-owners are walked through. After a fold the walk goes on below x, which now belongs to
    // d's region; an owner that stays ends descent there, and a fold error ends the walk.
    if (!(x->route_info && x->item_info)) return true;
    bool folded = false;
    *rc = fold(ctrl, d, x, counts, &folded);
    return *rc == 0 && folded;
  });
}

// A route that became an owner of its own (the block above refused it)
// takes the routes below it out of the block above: a lookup stops at its
// RAM key, so they must be found through its block.
u32 adopt_region(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *d) {
  // The block above is the nearest ancestor holding an item; without a block there is nothing to
  // take over.
  WKL_LPM_NODE *o = d->parent;
  while (o && !o->item_info) o = o->parent;
  if (!o || !o->route_info || !info_of(o)->ram_node || !info_of(o)->ram_node->ddr_used) return 0;
  std::vector<WKL_LPM_NODE *> nodes;
  region_real(d, &nodes);
  std::vector<WKL_LPM_NODE *> moved;
  u32 rc = 0;
  for (WKL_LPM_NODE *x : nodes) {
    // Each route of the region must sit in o's block.
    DPP_ROUTE_ASSERT(x->p_owner == o && info_of(x)->ddr_cnt);
    if ((rc = move_tn(ctrl, o, x, true)) != 0) return rc;
    moved.push_back(x);
    u32 full = 0;
    rc = insert_ddr(ctrl, d, x, &full, true);
    // No DDR for d: the moved routes go back into o's block, with writes queued for both moves.
    if (rc == DPP_ROUTE_RC_NO_DDR) {  // everything back into the block above
      for (size_t i = moved.size(); i-- > 0;) {
        WKL_LPM_NODE *y = moved[i];
        if (info_of(y)->ddr_cnt && y->p_owner == d) move_tn(ctrl, d, y, true);
        u32 back_full = 0;
        const u32 urc = insert_ddr(ctrl, o, y, &back_full, true);
        DPP_ROUTE_ASSERT(urc == 0);
      }
      return rc;
    }
    if (rc != 0) return rc;
    // A full block at d divides again.
    if (full && (rc = rand_squeez(ctrl, d, x)) != 0) return rc;
  }
  DPP_ROUTE_RAM_NODE_T *orn = info_of(o)->ram_node;
  // o's block is released once its last route has left.
  if (orn->ddr_used && orn->ddr_route_cnt == 0) return release_block(ctrl, o);
  return 0;
}

u32 insert_owner_outmode(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, WKL_LPM_NODE *owner) {
  DPP_ROUTE_ASSERT(owner->item_info && owner->key_len <= node->key_len);
  // A node of the owner's own length is its RAM key, so only the owner's item is rewritten.
  if (owner->key_len == node->key_len) {
    node->p_owner = owner;
    const u32 rc = write_hwlist(ctrl, static_cast<DPP_ROUTE_ITEM_T *>(owner->item_info), 1, 1);
    return rc != 0 ? rc : inherit_after_place(ctrl, node);
  }
  u32 full = 0;
  u32 rc = insert_ddr(ctrl, owner, node, &full, true);
  // No DDR is returned as is; any other failure of insert_ddr is an invariant.
  if (rc == DPP_ROUTE_RC_NO_DDR) return rc;
  DPP_ROUTE_ASSERT(rc == 0);
  if (full) {
    rc = rand_squeez(ctrl, owner, node);
    // If the division fails, the node leaves the block, and a block taken just for it is given
    // back unwritten.
    if (rc != 0) {
      if (node->p_owner == owner && info_of(node)->ddr_cnt) move_tn(ctrl, owner, node, false);
      DPP_ROUTE_RAM_NODE_T *orn = info_of(owner)->ram_node;
      if (orn && orn->ddr_route_cnt == 0) free_block_now(ctrl, orn);  // never written
      return rc;
    }
  }
  return inherit_after_place(ctrl, node);
}

// Returns 2 when item can take node and 1 when it cannot. V4: only types 1 and 2 take more keys,
// and only below their count. V6: types below 7 never take one. In DDR mode a V6 item holds 4
// keys, or 2 if any is long; in RAM-only mode 5 or 3. Example DDR: 3 keys and a 64-bit node give 2
// only if the item holds no key over 80 bits.
u32 check_item(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item, WKL_LPM_NODE *node) {
  const u32 cnt = item->key_list.count;
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) {
    if ((item->item_type == 1 || item->item_type == 2) && cnt < dpp_route_get_item_num(item->item_type)) return 2;
    return 1;
  }
  if (ctrl->route_mode != DPP_ROUTE_MODE_V6) {
    PLIX_COMM_TRACE_ERROR("\n invalid route_mode = %d ", ctrl->route_mode);
    return invariant(__FILE__, __LINE__, "route_mode");
  }
  if (item->item_type < 7) return 1;
  DPP_ROUTE_ASSERT(!ctrl->is_ddr || item->item_type == 14 || item->item_type == 8);
  const u32 short_cap = ctrl->is_ddr ? 4u : 5u, long_cap = ctrl->is_ddr ? 2u : 3u;
  // Whether the item holds a long key costs a visit to its longest route:
  // asked only when the count leaves the answer open.
  if (cnt < long_cap) return 2;
  if (cnt >= short_cap || node->key_len > 80) return 1;
  return dpp_route_chk_v6_long(item) == 0 ? 2 : 1;
}

u32 insert_zcell_impl(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, WKL_LPM_NODE *node) {
  // The owner's key decides which zcells qualify, and the node's key decides the row.
  DPP_ROUTE_ASSERT(node->key_len >= owner->key_len);
  const bool is_long = node->key_len > 80;
  u32 ml = owner->key_len;
  DPP_SE_ZCELL_T *zc = nullptr;
  DPP_ROUTE_ITEM_T *item = nullptr;
  u32 rc = 0;
  // Tries zcells from the owner's key length down. A row not yet valid is taken; a shared row with
  // room is joined; a full row moves the search on.
  for (DPP_SE_ZCELL_T *cand = zcell_get_blkdn(ctrl, &ml, nullptr); cand; cand = zcell_get_blkdn(ctrl, &ml, cand)) {
    DPP_ROUTE_ASSERT(owner->key_len >= cand->mask_len);
    if ((rc = get_item_addr(ctrl, node->key, cand, &item, true, is_long)) != 0) return rc;
    if (!item->valid) {
      if ((rc = take_item(ctrl, cand, item)) != 0) return rc;
      zc = cand;
      break;
    }
    const u32 chk = check_item(ctrl, item, node);
    if (chk == 2) {
      zc = cand;
      break;
    }
    if (chk != 1) {
      PLIX_COMM_TRACE_ERROR("\n Error obq_trie_route_check_item check_rtn[0x%x] invalid !", chk);
      return invariant(__FILE__, __LINE__, "check_rtn");
    }
  }
  // No zcell has room: a fresh one gets mask_len min(owner key_len, cap) and its configuration is
  // written before its row is taken, so that row must still be free.
  if (!zc) {
    if ((rc = dpp_route_alloc_zcell(ctrl, &zc)) != 0) return rc;
    const u32 cap = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? (ctrl->is_ddr ? 40 : 46) : (ctrl->is_ddr ? 136 : 142);
    zc->mask_len = static_cast<u16>(owner->key_len < cap ? owner->key_len : cap);
    if ((rc = dpp_route_zcellcfg_write(ctrl, zc)) != 0)
      return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "dpp_route_zcellcfg_write", dev32(ctrl), rc);
    if ((rc = get_item_addr(ctrl, node->key, zc, &item, true, is_long)) != 0) return rc;
    DPP_ROUTE_ASSERT(item->valid == 0);
    if ((rc = take_item(ctrl, zc, item)) != 0) return rc;
  }
  if ((rc = write_node(ctrl, zc, item, node)) != 0) return rc;
  node->p_owner = owner;
  // owner->item_info is what region_real, walk_below and check_remove treat as owning.
  owner->item_info = item;
  return inherit_after_place(ctrl, node);
}

}  // namespace dpp_route_place

// ---- the trie's callbacks ----
extern "C" {

// In DDR mode, a route that became its own owner takes over the routes below it from the block
// above.
u32 dpp_route_insert_zcell(WKL_LPM_T *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  const u32 rc = insert_zcell_impl(ctrl, owner, node);
  if (rc != 0 || !ctrl->is_ddr || owner != node) return rc;
  return adopt_region(ctrl, node);
}

// In RAM-only mode the node joins the owner's item, in the zcell of the item's first RAM node.
u32 dpp_route_insert_used(WKL_LPM_T *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  if (ctrl->is_ddr) return insert_owner_outmode(ctrl, node, owner);
  auto *item = static_cast<DPP_ROUTE_ITEM_T *>(owner->item_info);
  DPP_ROUTE_ASSERT(item && item->key_list.first);
  const u32 rc = write_node(ctrl, info_of(ram_tn(item->key_list.first->data))->zcell, item, node);
  if (rc == 0) node->p_owner = owner;
  return rc;
}

// DDR handles are stored with kMarker set and compared without it. Example: handle 0x12 is stored
// as 0x400012. Update mode 0, or the same handle, gives EXIST with the stored handle. Otherwise
// the new handle reaches the reference copies, the node's RAM item or block items are queued, and
// inheritance runs again. EXIST is returned on success too.
u32 dpp_route_update_item(WKL_LPM_T *trie, WKL_LPM_NODE *node, u32 *handle) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  DPP_ROUTE_INFO_T *ri = info_of(node);
  const u32 stored = ctrl->is_ddr ? ri->handle & kHandleMask : ri->handle;
  if (ctrl->update_mode == 0 || stored == *handle) {
    *handle = stored;
    return DPP_ROUTE_RC_EXIST;
  }
  ri->handle = ctrl->is_ddr ? (*handle | kMarker) : *handle;
  for (u32 i = 0; i < ri->ddr_cnt; ++i) ri->ddr_ref[i].handle = ri->handle;
  u32 rc = 0;
  if (ri->ddr_cnt == 0) {
    rc = write_hwlist(ctrl, ri->item, 1, 1);
  } else {
    u32 low = 0, high = 0;
    dpp_route_get_ddr_range(ctrl, node, node->p_owner, &low, &high);
    rc = ddr_hw_pre(ctrl, node->p_owner, low, high, 0, ri->ram_node->ddr_base, 0);
  }
  if (rc == 0) rc = rst_inherit(ctrl, node);
  return rc != 0 ? rc : DPP_ROUTE_RC_EXIST;
}

// target takes over source's placement, and its RAM node points back to target; the handle is left
// as it is.
u32 dpp_route_swap_cpy(WKL_LPM_T *trie, WKL_LPM_NODE *target, WKL_LPM_NODE *source) {
  (void)trie;
  DPP_ROUTE_INFO_T *ti = info_of(target), *si = info_of(source);
  if (!ti || !si) return PLIX_PAR_CHK_POINT_NULL;
  ti->item = si->item;
  ti->zcell = si->zcell;
  ti->ram_node = si->ram_node;
  if (ti->ram_node) ti->ram_node->p_trie_node = target;
  target->p_owner = source->p_owner;
  return 0;
}

// The slot's record is created on first use; in DDR mode the handle carries the marker.
u32 dpp_route_save_rst(WKL_LPM_T *trie, void **slot, u32 handle) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  if (!*slot) {
    *slot = rec_new<DPP_ROUTE_INFO_T>(ctrl);
    if (!*slot) return dpp_comm::call_fail(__FILE__, __LINE__, __func__, "ic_comm_malloc_memory", dev32(ctrl), PLIX_PAR_CHK_POINT_NULL);
  }
  static_cast<DPP_ROUTE_INFO_T *>(*slot)->handle = ctrl->is_ddr ? handle | kMarker : handle;
  return 0;
}

u32 dpp_route_free_item(WKL_LPM_T *trie, WKL_LPM_NODE *node) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  DPP_ROUTE_INFO_T *ri = info_of(node);
  if (!ri) return 0;
  u32 rc = 0;
  if (ri->ddr_cnt == 0) {
    DPP_ROUTE_RAM_NODE_T *rn = ri->ram_node;
    // A route whose block still holds other routes stays an owner: only inheritance below it runs
    // again.
    if (rn && ctrl->is_ddr && rn->ddr_used && rn->ddr_route_cnt) return rst_inherit(ctrl, node);  // stays an owner
    if (rn) {
      DPP_ROUTE_ITEM_T *item = ri->item;
      if ((rc = free_ramitem(ctrl, node)) != 0) return rc;
      if ((rc = write_hwlist(ctrl, item, 1, 1)) != 0) return rc;
    }
    rec_free(ctrl, ri);
    node->route_info = nullptr;
    return rst_inherit(ctrl, node);
  }
  // A route in a block leaves it; the owner's emptied block is released.
  WKL_LPM_NODE *owner = node->p_owner;
  if ((rc = move_tn(ctrl, owner, node, true)) != 0) return rc;
  rec_free(ctrl, ri);
  node->route_info = nullptr;
  DPP_ROUTE_RAM_NODE_T *orn = info_of(owner)->ram_node;
  if (orn->ddr_route_cnt == 0 && (rc = release_block(ctrl, owner)) != 0) return rc;
  return rst_inherit(ctrl, node);
}

u32 dpp_route_check_item(WKL_LPM_T *trie, void *item, WKL_LPM_NODE *node) {
  return check_item(ctrl_of(trie), static_cast<DPP_ROUTE_ITEM_T *>(item), node);
}

// The marker bit is stripped; a node without route info gives 0.
u32 dpp_route_get_handle(WKL_LPM_T *trie, WKL_LPM_NODE *node) {
  const DPP_ROUTE_INFO_T *ri = info_of(node);
  if (!ri) return 0;
  return ctrl_of(trie)->is_ddr ? ri->handle & kHandleMask : ri->handle;
}

u32 dpp_route_check_remove(WKL_LPM_T *trie, WKL_LPM_NODE *node, u32 *may_remove) {
  (void)trie;
  *may_remove = 1;
  // Real nodes and nodes with two children stay, and so does a node any RAM node of its item still
  // names as owner.
  if (node->is_real || (node->left && node->right)) {
    *may_remove = 0;
    return 0;
  }
  if (auto *item = static_cast<DPP_ROUTE_ITEM_T *>(node->item_info)) {
    for (PLIX_COMM_DLINK_NODE *n = item->key_list.first; n; n = n->next)
      if (ram_tn(n->data)->p_owner == node) *may_remove = 0;
  }
  return 0;
}

u32 dpp_route_get_swap_out(WKL_LPM_T *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE **out) {
  DPP_ROUTE_ASSERT(owner && owner->item_info);
  auto *item = static_cast<DPP_ROUTE_ITEM_T *>(owner->item_info);
  *out = nullptr;
  // Searches from the longest key down, for the last RAM node owned by owner; its trie node is
  // returned and the item is queued for a rewrite.
  for (PLIX_COMM_DLINK_NODE *n = item->key_list.last; n && !*out; n = n->prev)
    if (ram_tn(n->data)->p_owner == owner) *out = ram_tn(n->data);
  DPP_ROUTE_ASSERT(*out);
  return write_hwlist(ctrl_of(trie), item, 1, 1);
}

u32 dpp_route_ddr_ins_chk(WKL_LPM_T *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node) {
  DPP_LPM_CTRL_T *ctrl = ctrl_of(trie);
  // Bad arguments trace the invariant and refuse the insert with 0.
  if (!(ctrl && owner && node && owner->item_info)) {
    invariant(__FILE__, __LINE__, "p_lpm_ctrl && p_owner && p_ins_tn && p_owner->item_info");
    return 0;
  }
  // Returns 1 when node may go into owner's block. V4, an owner without a block, or long-layout
  // types 9 to 12 accept any key; other types take keys of 80 bits at most.
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) return 1;
  const DPP_ROUTE_INFO_T *oi = info_of(owner);
  if (!oi || !oi->ram_node || !oi->ram_node->ddr_used) return 1;
  const u32 t = oi->ram_node->ddr_item[0].item_type;
  if (t >= 9 && t <= 12) return 1;
  return node->key_len <= 80 ? 1 : 0;
}

u32 dpp_route_squee_up(WKL_LPM_T *trie, WKL_LPM_NODE *node) { return squee_up(ctrl_of(trie), node); }

}  // extern "C"
