// Backup of the route manager and its recovery after a warm restart: the
// 740-byte global record, the trie images, and the rebuild from what the
// hardware holds (zcell rows, DDR blocks, default-route slots).
#include <vector>

#include "dpp_route_internal.h"

using namespace dpp_route;

namespace dpp_route_place {
// Called with add set for each non-empty recovered row, before that row's keys are decoded.
u32 zcell_mng_op(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, bool add);
}

namespace {


// Byte offsets of the two instance blocks (IPv4, then IPv6) and the two DDR family blocks in the
// record: 132 + 140 = 272, 272 + 140 = 412, 412 + 164 = 576, and 576 + 164 = 740.
constexpr u32 kInstOff[2] = {412, 576};
constexpr u32 kFamOff[2] = {132, 272};

// The record is little-endian field by field whatever the host order, and get16/get32 read it back
// the same way.
void put16(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void put32(u8 *p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u32 get16(const u8 *p) { return p[0] | static_cast<u32>(p[1]) << 8; }
u32 get32(const u8 *p) { return p[0] | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24; }

// Yields null for an unused slot, a slot without a pointer, or a slot of another function type, so
// callers simply skip an absent instance.
DPP_LPM_CTRL_T *instance(DPP_SE_CFG_T *se, u32 fun_id) {
  const DPP_SE_FUN_T &f = se->fun[fun_id];
  return f.is_used && f.fun_ptr && f.type == DPP_SE_FUN_TYPE_LPM ? static_cast<DPP_LPM_CTRL_T *>(f.fun_ptr) : nullptr;
}

// Builds the trie key as the VPN's low 16 bits, high byte first, then each IP word most
// significant byte first. For example, vpn 0x0102 and ip 0x0A000001 give 01 02 0A 00 00 01, and
// the rest is zeroed so bits past the prefix are 0.
void key_bytes_of(const DPP_LPM_CTRL_T *ctrl, u32 vpn, const u32 *ip, u8 *out) {
  std::memset(out, 0, WKL_LPM_KEY_MAX);
  out[0] = static_cast<u8>(vpn >> 8);
  out[1] = static_cast<u8>(vpn);
  const u32 words = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 1 : 4;
  for (u32 w = 0; w < words; ++w)
    for (u32 b = 0; b < 4; ++b) out[2 + w * 4 + b] = static_cast<u8>(ip[w] >> (24 - 8 * b));
}

// Rebuilds an owner's DDR block from its rows.
u32 decode_block(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *owner, const u32 *owner_ip, u32 index) {
  DPP_ROUTE_INFO_T *oi = info_of(owner);
  DPP_ROUTE_RAM_NODE_T *rn = oi->ram_node;
  // A block holds 1 << n items; with n = 3 that is 8 items, and block index 5 starts at DDR row 5
  // << 3 = 40.
  const u32 n = n_of(ctrl), items = 1u << n;
  DPP_ROUTE_DDR_PARA_T &p = ctrl->p_pool->ddr[ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 0 : 1];
  // Claims the exact block index named by the hardware, so the liststack's free set matches what
  // is in use; used is only counted once that succeeds.
  u32 rc = p.stack ? plix_comm_liststack_alloc_spec(p.stack, index) : PLIX_ERR_LISTSTACK_INVALID;
  if (rc != 0) return CALL_FAIL(dev32(ctrl), "plix_comm_liststack_alloc_spec", rc);
  ++p.used;
  const u32 type = dpp_route_get_ddr_item_type(owner->key_len, ctrl->route_mode, ctrl->ddr_long_layout);
  const u32 cap = dpp_route_get_item_num(type);
  const bool v4 = ctrl->route_mode == DPP_ROUTE_MODE_V4;
  rn->ddr_item = rec_new<DPP_ROUTE_ITEM_T>(ctrl, items);
  if (!rn->ddr_item) return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
  rn->ddr_used = 1;
  rn->ddr_base = index << n;
  for (u32 i = 0; i < items; ++i) {
    DPP_ROUTE_ITEM_T &it = rn->ddr_item[i];
    it.valid = 1;
    it.row = i;
    it.item_type = type;
    it.hw_addr = rn->ddr_base + i;
    // Each item's key list holds cap + 1 entries, or 2 * cap + 1 in the IPv4 long layout, where
    // one item spans two hardware parts.
    plix_comm_double_link_init(v4 && ctrl->ddr_long_layout ? 2 * cap + 1 : cap + 1, &it.key_list);
  }
  const u32 parts = v4 && ctrl->ddr_long_layout ? 2 : 1;
  for (u32 i = 0; i < items; ++i) {
    for (u32 r = 0; r < parts; ++r) {
      u8 data[DPP_SE_ITEM_BYTES];
      if ((rc = dpp_route_ddr_item_read(ctrl, rn->ddr_base + i, r, data)) != 0)
        return CALL_FAIL(dev32(ctrl), "dpp_route_ddr_item_read", rc);
      for (u32 k = 0; k < dpp_route_get_item_num(type); ++k) {
        DPP_ROUTE_HW_KEY_T e{};
        if (!ddr_row_key(ctrl, data, type, k, owner_ip, &e)) continue;
        const u32 *ip = e.ip, mask_len = e.mask_len, handle = e.handle;
        u8 key[WKL_LPM_KEY_MAX];
        // The VPN is taken back from the owner's first two key bytes, reversing key_bytes_of, so
        // the rebuilt key lands in the owner's VPN.
        key_bytes_of(ctrl, static_cast<u32>(owner->key[0]) << 8 | owner->key[1], ip, key);
        WKL_LPM_NODE *tn = nullptr;
        if ((rc = wkl_lpm_node_get(&ctrl->trie, key, mask_len + 16, &tn)) != 0)
          return CALL_FAIL(dev32(ctrl), "wkl_lpm_node_get", rc);
        if (!tn->route_info && !(tn->route_info = rec_new<DPP_ROUTE_INFO_T>(ctrl)))
          return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
        DPP_ROUTE_INFO_T *ri = info_of(tn);
        if (ri->ddr_cnt) continue;  // replicated: linked into all its items at once
        // A route that owns a RAM item is not also placed in a block.
        if (ri->ram_node) return invariant(__FILE__, __LINE__, "a route is held by one RAM item");
        ri->handle = handle;
        u32 low = 0, high = 0;
        // A route is copied into every row from low to high; for low 2 and high 5 it gets 4
        // references linked into rows 2..5 and ddr_cnt ends at 4, so its copies met in rows 3..5
        // are skipped by the ddr_cnt check.
        dpp_route_get_ddr_range(ctrl, tn, owner, &low, &high);
        ri->ddr_ref = rec_new<DPP_ROUTE_DDR_REF_T>(ctrl, high - low + 1);
        if (!ri->ddr_ref) return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
        for (u32 j = low; j <= high; ++j) {
          DPP_ROUTE_DDR_REF_T &ref = ri->ddr_ref[j - low];
          ddr_ref_set(&ref, tn, &rn->ddr_item[j]);
          key_list_insert(&ref.item->key_list, &ref.list_node, false);
          ++ri->ddr_cnt;
        }
        // The route points at the owner's RAM node, item and zcell, and p_owner names the owner
        // node, which is how a block route is told apart from a RAM owner whose p_owner is itself.
        ri->ram_node = rn;
        ri->item = oi->item;
        ri->zcell = oi->zcell;
        tn->p_owner = owner;
        // Counts distinct routes in the block, not their references.
        ++rn->ddr_route_cnt;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" {

u32 dpp_route_ramitem_decode(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, DPP_ROUTE_ITEM_T *item, const u8 *data) {
  // All four pointers are required; the item's type must already be set, because it decides how
  // many key slots are read.
  if (!ctrl || !zcell || !item || !data) return NULL_FAIL(0);
  u32 rc = 0;
  for (u32 k = 0; k < dpp_route_get_item_num(item->item_type); ++k) {
    DPP_ROUTE_HW_KEY_T e{};
    if (!ram_row_key(data, item->item_type, k, &e)) continue;
    const u32 vpn = e.vpn, mask_len = e.mask_len, handle = e.handle, ddr_index = e.ddr_index;
    const u32 *ip = e.ip;
    u8 key[WKL_LPM_KEY_MAX];
    key_bytes_of(ctrl, vpn, ip, key);
    WKL_LPM_NODE *tn = nullptr;
    // For a non-zero mask the node for the VPN alone, at length 16, is fetched first so it exists
    // before the longer route node; a mask_len of 0 route is that node itself.
    if (mask_len > 0 && (rc = wkl_lpm_node_get(&ctrl->trie, key, 16, &tn)) != 0)
      return CALL_FAIL(dev32(ctrl), "wkl_lpm_node_get", rc);
    if ((rc = wkl_lpm_node_get(&ctrl->trie, key, mask_len + 16, &tn)) != 0)
      return CALL_FAIL(dev32(ctrl), "wkl_lpm_node_get", rc);
    if (!tn->route_info && !(tn->route_info = rec_new<DPP_ROUTE_INFO_T>(ctrl)))
      return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
    // One route is held by one RAM item or block: a second place naming it is
    // hardware that disagrees with itself, and the first place would be lost.
    if (info_of(tn)->ram_node) return invariant(__FILE__, __LINE__, "a route is held by one RAM item");
    auto *rn = rec_new<DPP_ROUTE_RAM_NODE_T>(ctrl);
    if (!rn) return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
    rn->p_trie_node = tn;
    rn->list_node.data = rn;
    // Links the route into the RAM item's key list; the true flag here is what differs from the
    // block entries inserted in decode_block.
    key_list_insert(&item->key_list, &rn->list_node, true);
    DPP_ROUTE_INFO_T *ri = info_of(tn);
    ri->handle = handle;
    ri->ram_node = rn;
    ri->item = item;
    ri->zcell = zcell;
    // A RAM route owns itself, and its node also records the item it sits in.
    tn->p_owner = tn;
    tn->item_info = item;
    // A DDR block is rebuilt only when the instance uses DDR and the slot names a non-zero block
    // index, so index 0 is read as no block. This route's IP is passed on as the owner's address.
    if (ctrl->is_ddr && ddr_index && (rc = decode_block(ctrl, tn, ip, ddr_index)) != 0) return rc;
  }
  return 0;
}

u32 dpp_route_glb_cfg_size_get(void) { return DPP_ROUTE_GLB_CFG_SIZE; }

// The first argument is unused. A null pointer returns success with nothing written. The total is
// 740 plus the trie image size of each function slot that has a pointer.
u32 dpp_route_glb_size_get(u32, DPP_SE_CFG_T *p_se_cfg, u32 *size) {
  if (!p_se_cfg || !size) return 0;
  u32 total = DPP_ROUTE_GLB_CFG_SIZE;
  for (u32 fun : {kFunV4, kFunV6}) {
    const DPP_SE_FUN_T &f = p_se_cfg->fun[fun];
    if (!f.fun_ptr) continue;
    u32 s = 0;
    wkl_lpm_trie_size(&static_cast<DPP_LPM_CTRL_T *>(f.fun_ptr)->trie.root, &s);
    total += s;
  }
  PLIX_COMM_TRACE_INFO("Module [LPM] glb_size = %d \n", total);
  *size = total;
  return 0;
}

u32 dpp_route_glb_mgr_backup(DPP_SE_CFG_T *p_se_cfg, u32 *num, u32 *size, u8 **record) {
  if (!p_se_cfg || !num || !size || !record) return NULL_FAIL(0);
  u8 *r = alloc_zeroed<u8>(DPP_ROUTE_GLB_CFG_SIZE);
  if (!r) return CALL_FAIL(p_se_cfg->dev_id, "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
  *num = 1;
  *size = DPP_ROUTE_GLB_CFG_SIZE;
  const DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  put16(r, pool.flags);
  put16(r + 2, pool.zblk_list.count);
  // Only the first 32 zblock indices fit (bytes 4..131), while the count at byte 2 is stored as it
  // is.
  for (u32 i = 0; i < pool.zblk_list.count && i < 32; ++i) put32(r + 4 + 4 * i, pool.zblk_idx[i]);
  PLIX_COMM_PRINT("11111111\n");
  // Each family block holds para2, item_num, base, const_one and list_len, then up to 29 list
  // words at 20..135, then para3 at 136.
  for (u32 f = 0; f < 2; ++f) {
    const DPP_ROUTE_DDR_PARA_T &p = pool.ddr[f];
    u8 *o = r + kFamOff[f];
    put32(o, p.para2);
    put32(o + 4, p.item_num);
    put32(o + 8, p.base);
    put32(o + 12, p.const_one);
    if (f == 0) PLIX_COMM_PRINT("111111112\n");
    put32(o + 16, p.list_len);
    for (u32 i = 0; i < p.list_len && i < 29; ++i) put32(o + 20 + 4 * i, p.list[i]);
    if (f == 0) PLIX_COMM_PRINT("111111113\n");
    put32(o + 136, p.para3);
    PLIX_COMM_PRINT(f == 0 ? "22222222\n" : "33333333\n");
  }
  // A missing instance leaves its zeroed block, so recovery reads function 0 there and skips it.
  for (u32 s = 0; s < 2; ++s) {
    const u32 fun = s == 0 ? kFunV4 : kFunV6;
    DPP_LPM_CTRL_T *ctrl = instance(p_se_cfg, fun);
    if (!ctrl) continue;
    u8 *o = r + kInstOff[s];
    put16(o, fun);
    put16(o + 2, ctrl->zblk_num);
    for (u32 i = 0; i < ctrl->zblk_num && i < 32; ++i) put32(o + 4 + 4 * i, ctrl->zblk_idx[i]);
    put32(o + 132, ctrl->shift);
    put32(o + 136, ctrl->size_para);
    put32(o + 140, ctrl->entry_num);
    put32(o + 144, ctrl->full_cnt_ram);
    put32(o + 148, ctrl->full_cnt_ddr);
    put32(o + 152, ctrl->ram_item_cnt);
    put32(o + 156, ctrl->ddr_blk_cnt);
    put32(o + 160, ctrl->trie.root.route_num);
  }
  *record = r;
  return 0;
}

// Stores the trie of each present instance; out1 and out2 are only cleared.
u32 dpp_route_dynamic_trie_backup(DPP_SE_CFG_T *p_se_cfg, u32 *out1, u32 *out2) {
  if (!p_se_cfg) return NULL_FAIL(0);
  if (out1) *out1 = 0;
  if (out2) *out2 = 0;
  for (u32 fun : {kFunV4, kFunV6}) {
    DPP_LPM_CTRL_T *ctrl = instance(p_se_cfg, fun);
    if (!ctrl) continue;
    const u32 rc = wkl_lpm_trie_store(&ctrl->trie.root);
    if (rc != 0) return CALL_FAIL(p_se_cfg->dev_id, "wkl_lpm_trie_restore", rc);
  }
  return 0;
}

u32 dpp_route_glb_mgr_recovery(DPP_SE_CFG_T *p_se_cfg, u32, const u8 *r) {
  if (!p_se_cfg || !r) return NULL_FAIL(0);
  const u32 dev = p_se_cfg->dev_id;
  // Nothing in the record is trusted before it is checked.
  const u32 zcnt = get16(r + 2);
  if (zcnt > 32) return RANGE_FAIL(zcnt, 0, 32, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  // The fixed arrays bound what the checks allow: 32 zblock indices and 29 list words per family.
  u32 zidx[32] = {}, lists[2][29] = {};
  for (u32 i = 0; i < zcnt; ++i) zidx[i] = get32(r + 4 + 4 * i);
  DPP_ROUTE_RESOURCE_INPUT_T in{};
  in.zblk_num = zcnt;
  in.zblk_idx = zidx;
  for (u32 f = 0; f < 2; ++f) {
    const u8 *o = r + kFamOff[f];
    in.ddr[f].para2 = get32(o);
    in.ddr[f].item_num = get32(o + 4);
    in.ddr[f].base = get32(o + 8);
    in.ddr[f].list_len = get32(o + 16);
    if (in.ddr[f].list_len > 29) return RANGE_FAIL(in.ddr[f].list_len, 0, 0x1D, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
    for (u32 i = 0; i < in.ddr[f].list_len; ++i) lists[f][i] = get32(o + 20 + 4 * i);
    in.ddr[f].list = lists[f];
    in.ddr[f].para3 = get32(o + 136);
  }
  // Every count is checked before any pool or instance is configured, so a bad record fails here
  // before that configuration starts.
  for (u32 s = 0; s < 2; ++s) {
    const u32 cnt = get16(r + kInstOff[s] + 2);
    if (get16(r + kInstOff[s]) != 0 && cnt > 32) return RANGE_FAIL(cnt, 0, 32, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  }
  // Order matters: the LPM config and pool come first, then the instances, whose trees and zcell
  // lists both later steps use.
  const u32 flags = get16(r);
  u32 rc = dpp_se_lpm_cfg(p_se_cfg, flags);
  if (rc != 0) return CALL_FAIL(dev, "dpp_se_lpm_cfg", rc);
  if ((rc = dpp_route_resource_init(p_se_cfg, flags, &in)) != 0) return CALL_FAIL(dev, "dpp_route_resource_init", rc);
  for (u32 s = 0; s < 2; ++s) {
    const u8 *o = r + kInstOff[s];
    const u32 fun = get16(o);
    // Function 0 marks an instance block the backup left empty.
    if (fun == 0) continue;
    const u32 cnt = get16(o + 2);
    u32 idx[32] = {};
    for (u32 i = 0; i < cnt; ++i) idx[i] = get32(o + 4 + 4 * i);
    // Nothing is reserved on the record's word: the instance keeps the size
    // it names and takes memory as the routes come back.
    rc = dpp_route_init(p_se_cfg, fun, 0, fun == kFunV4 ? 1 : 2, get32(o + 132), cnt, idx);
    if (rc != 0) return CALL_FAIL(dev, "dpp_route_init", rc);
    // dpp_route_init set its own values; the saved counters replace them, and the trie size
    // follows size_para.
    auto *ctrl = static_cast<DPP_LPM_CTRL_T *>(p_se_cfg->fun[fun].fun_ptr);
    ctrl->size_para = get32(o + 136);
    ctrl->trie.size = ctrl->size_para;
    ctrl->entry_num = get32(o + 140);
    ctrl->full_cnt_ram = get32(o + 144);
    ctrl->full_cnt_ddr = get32(o + 148);
    ctrl->ram_item_cnt = get32(o + 152);
    ctrl->ddr_blk_cnt = get32(o + 156);
    ctrl->trie.root.route_num = get32(o + 160);
    // The trie image is restored only once route_num is back from the record.
    if ((rc = wkl_lpm_trie_recovery(&ctrl->trie.root)) != 0) return CALL_FAIL(dev, "wkl_lpm_trie_recovery", rc);
  }
  PLIX_COMM_TRACE_INFO("recover def route ing......\n");
  if ((rc = dpp_route_defrt_recovery(p_se_cfg)) != 0) return CALL_FAIL(dev, "dpp_route_defrt_recovery", rc);
  PLIX_COMM_TRACE_INFO("recover def route done......\n");
  PLIX_COMM_TRACE_INFO("recover pre&route ing......\n");
  if ((rc = dpp_route_rt_recovery(p_se_cfg)) != 0) return CALL_FAIL(dev, "dpp_route_rt_recovery", rc);
  PLIX_COMM_TRACE_INFO("recover pre&route done......\n");
  return 0;
}

}  // extern "C"

namespace {
// Puts one valid hardware slot back into its tree at the same slot.
u32 recover_def_slot(DPP_LPM_CTRL_T *ctrl, PLIX_COMM_RB_CFG *tree, u32 *handles, u32 slot, u32 shared, bool *valid) {
  DPP_ROUTE_DEF_KEY_T key{};
  u32 v = 0;
  *valid = false;
  // shared selects the pool's default table (1) or the instance's own table (0); v reports whether
  // the slot is in use.
  u32 rc = dpp_route_def_hw_read(ctrl, &key, slot, shared, &v);
  if (rc != 0) return CALL_FAIL(dev32(ctrl), "dpp_route_def_hw_read", rc);
  // An unused slot is not an error; valid stays false.
  if (!v) return 0;
  auto *dn = alloc_zeroed<DefNode>();
  if (!dn) return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
  dn->key = key;
  dn->node.p_key = &dn->key;
  PLIX_COMM_RB_NODE *found = nullptr;
  // Inserted at the hardware slot's index so tree and table keep the same numbering; a failed
  // insert frees the node.
  if ((rc = plix_comm_rb_insert_spec_index(tree, &dn->node, slot, &found)) != 0) {
    ic_comm_free_memory(dn);
    return CALL_FAIL(dev32(ctrl), "plix_comm_rb_insert_spec_index", rc);
  }
  dpp_route_def_hw_handle_get(ctrl, slot, shared, &handles[slot]);
  *valid = true;
  return 0;
}
}  // namespace

extern "C" {

u32 dpp_route_defrt_recovery(DPP_SE_CFG_T *p_se_cfg) {
  if (!p_se_cfg) return NULL_FAIL(0);
  DPP_LPM_CTRL_T *last = nullptr;
  for (u32 fun : {kFunV4, kFunV6}) {
    DPP_LPM_CTRL_T *ctrl = instance(p_se_cfg, fun);
    if (!ctrl) continue;
    last = ctrl;
    // Each instance has 8 default slots per zblock, so 4 zblocks give 32 slots.
    for (u32 slot = 0; slot < ctrl->zblk_num * 8; ++slot) {
      bool valid = false;
      const u32 rc = recover_def_slot(ctrl, &ctrl->def_tree, ctrl->def_handle, slot, 0, &valid);
      if (rc != 0) return rc;
      if (valid) ++ctrl->def_num;
    }
  }
  // Shared slots are read through the last instance found, IPv6 when present, because reading
  // needs an instance; with no instance or no shared capacity nothing is read.
  DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  if (!pool.def_capacity || !last) return 0;
  for (u32 slot = 0; slot < pool.def_capacity; ++slot) {
    bool valid = false;
    const u32 rc = recover_def_slot(last, &pool.def_tree, pool.def_handle, slot, 1, &valid);
    if (rc != 0) return rc;
    if (!valid) continue;
    // The default route counts for the instance of its family.
    const DPP_ROUTE_DEF_KEY_T *key = nullptr;
    // Finds the node just inserted at this slot and counts it to the instance of the key's family.
    for (PLIX_COMM_DLINK_NODE *n = pool.def_tree.list.first; n && !key; n = n->next)
      if (static_cast<PLIX_COMM_RB_NODE *>(n->data)->index == slot)
        key = static_cast<const DPP_ROUTE_DEF_KEY_T *>(static_cast<PLIX_COMM_RB_NODE *>(n->data)->p_key);
    DPP_LPM_CTRL_T *owner = key ? instance(p_se_cfg, key->is_v6 ? kFunV6 : kFunV4) : nullptr;
    if (owner) ++owner->def_num;
  }
  return 0;
}

u32 dpp_route_rt_recovery(DPP_SE_CFG_T *p_se_cfg) {
  if (!p_se_cfg) return NULL_FAIL(0);
  u32 rc = 0;
  // Shared pool zblocks are recovered first, then each instance's own zblocks.
  for (PLIX_COMM_DLINK_NODE *n = p_se_cfg->lpm_pool.zblk_list.first; n; n = n->next)
    if ((rc = dpp_route_zblock_recovery(p_se_cfg, static_cast<DPP_SE_ZBLOCK_T *>(n->data)->zblk_id)) != 0) return rc;
  for (u32 fun : {kFunV4, kFunV6}) {
    DPP_LPM_CTRL_T *ctrl = instance(p_se_cfg, fun);
    if (!ctrl) continue;
    for (u32 i = 0; i < ctrl->zblk_num; ++i)
      if ((rc = dpp_route_zblock_recovery(p_se_cfg, ctrl->zblk_idx[i])) != 0) return rc;
  }
  return 0;
}

u32 dpp_route_zblock_recovery(DPP_SE_CFG_T *p_se_cfg, u32 zblk_id) {
  if (!p_se_cfg) return NULL_FAIL(0);
  if (zblk_id >= DPP_SE_ZBLK_NUM) return RANGE_FAIL(zblk_id, 0, DPP_SE_ZBLK_NUM - 1, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  const u32 flags = p_se_cfg->lpm_pool.flags;
  for (u32 c = 0; c < DPP_SE_ZCELL_PER_ZBLK; ++c) {
    DPP_SE_ZCELL_T *zc = p_se_cfg->zblk[zblk_id].zcell[c];
    if (!zc) continue;
    u32 mask_len = 0;
    u32 rc = dpp_route_zcell_mask_len_get(p_se_cfg->dev_id64, zc->zcell_id, &mask_len);
    if (rc != 0) return CALL_FAIL(p_se_cfg->dev_id, "dpp_route_zcell_mask_len_get", rc);
    zc->mask_len = static_cast<u16>(mask_len);
    DPP_LPM_CTRL_T *ctrl = nullptr;
    for (u32 row = 0; row < DPP_SE_ZCELL_ROWS && rc == 0; ++row) {
      // Row address: the zcell id's low 7 bits shifted up by 9, ORed with the row and the RAM
      // base; zcell 3, row 5 gives (3 << 9) | 5 = 1541 before the base.
      const u32 hw = (zc->zcell_id & 0x7F) << 9 | row | DPP_ROUTE_RAM_HW_BASE;
      u8 data[DPP_SE_ITEM_BYTES];
      if ((rc = dpp_se_alg_ind_read(p_se_cfg->dev_id64, hw, 512, data)) != 0) {
        rc = CALL_FAIL(p_se_cfg->dev_id, "dpp_se_alg_ind_read", rc);
        break;
      }
      const bool v4 = data[0] & 0x80;
      // The item type comes from the row's first byte: bit 7 set gives type 2 or 1 by flags bit 1;
      // otherwise bit 6 gives 14 or 13, and its absence 8 or 7, by flags bit 2.
      const u32 type = v4 ? ((flags & 2) ? 2 : 1) : ((data[0] & 0x40) ? ((flags & 4) ? 14 : 13) : ((flags & 4) ? 8 : 7));
      u32 keys = 0;
      // Rows whose key count cannot be read or is zero are skipped as empty.
      if (dpp_route_ramitem_key_num_get(type, data, &keys) != 0 || keys == 0) continue;
      // The instance is resolved once per zcell from its first non-empty row, and later rows are
      // decoded into that same instance.
      if (!ctrl && (rc = slot_check(p_se_cfg, v4 ? kFunV4 : kFunV6, &ctrl)) != 0) break;
      DPP_ROUTE_ITEM_T &item = zc->items[row];
      item.row = row;
      item.item_type = type;
      item.hw_addr = hw;
      item.valid = 1;
      plix_comm_double_link_init(16, &item.key_list);
      if ((rc = dpp_route_place::zcell_mng_op(ctrl, zc, true)) == 0) rc = dpp_route_ramitem_decode(ctrl, zc, &item, data);
    }
    // A zcell holding recovered items is the instance's, also when the
    // recovery stops inside it: destroy then finds its items and clears them
    // (left in a free list they would still count as taken for the next
    // instance on this zblock).
    if (ctrl && zc->usage > 0) {
      // A shared zcell leaves the pool's free list and a private one its instance's list; an
      // earlier row error is returned in place of a list error.
      PLIX_COMM_DLINK_HEAD *from = zc->is_share ? &p_se_cfg->lpm_pool.zcell_free_list : &ctrl->zcell_free_list;
      const u32 del_rc = plix_comm_double_link_del(&zc->list_node, from);
      if (del_rc != 0) return rc != 0 ? rc : CALL_FAIL(p_se_cfg->dev_id, "plix_comm_double_link_del", del_rc);
      plix_comm_double_link_insert_first(&zc->list_node, &ctrl->zcell_used_list);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

}  // extern "C"
