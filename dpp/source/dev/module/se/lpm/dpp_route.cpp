// Route manager: resources, instances, default routes, insert, delete, search.
#include <algorithm>
#include <vector>

#include "dpp_route_internal.h"

using namespace dpp_route;

namespace dpp_route_place {
// Placement helpers that flush and destroy use to write, clear and drop the three queued hardware
// lists and the DDR updates of one trie operation.
u32 write_hwlist(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item, u32 list, u32 flag);
void free_hwlist(DPP_LPM_CTRL_T *ctrl);
void queue_node_put(DPP_LPM_CTRL_T *ctrl, PLIX_COMM_DLINK_NODE *n);
void queue_cache_free(DPP_LPM_CTRL_T *ctrl);
u32 ddr_hwlist(DPP_LPM_CTRL_T *ctrl);
u32 ddr_hwlist_clr(DPP_LPM_CTRL_T *ctrl);
}  // namespace dpp_route_place

extern "C" {
// Placement callbacks that dpp_route_init hands to wkl_lpm_init as the WKL_LPM_CB table, in this
// order.
u32 dpp_route_insert_zcell(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE *);
u32 dpp_route_insert_used(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE *);
u32 dpp_route_update_item(WKL_LPM_T *, WKL_LPM_NODE *, u32 *);
u32 dpp_route_swap_cpy(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE *);
u32 dpp_route_save_rst(WKL_LPM_T *, void **, u32);
u32 dpp_route_free_item(WKL_LPM_T *, WKL_LPM_NODE *);
u32 dpp_route_check_item(WKL_LPM_T *, void *, WKL_LPM_NODE *);
u32 dpp_route_get_handle(WKL_LPM_T *, WKL_LPM_NODE *);
u32 dpp_route_check_remove(WKL_LPM_T *, WKL_LPM_NODE *, u32 *);
u32 dpp_route_get_swap_out(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE **);
u32 dpp_route_ddr_ins_chk(WKL_LPM_T *, WKL_LPM_NODE *, WKL_LPM_NODE *);
u32 dpp_route_squee_up(WKL_LPM_T *, WKL_LPM_NODE *);
}

namespace {

// Placement records an instance takes per route, about (route info, DDR
// references, a share of RAM nodes and DDR item arrays), and the most routes
// reserved for up front.
constexpr size_t kRecBytesPerRoute = 160;
// Caps the record reservation: a size above 1 << 20 routes still reserves only 1048576 * 160
// bytes, that is 160 MiB.
constexpr u32 kReserveRoutesMax = 1u << 20;

// The default-route key is (family flag, vpn cut to 16 bits): V6 gets 1 and V4 gets 0, so V4 and
// V6 instances that share the pool's default tree with the same vpn do not collide. Example: vpn
// 0x12345 under V4 gives {0, 0x2345}.
DPP_ROUTE_DEF_KEY_T def_key(const DPP_LPM_CTRL_T *ctrl, u32 vpn) {
  return DPP_ROUTE_DEF_KEY_T{static_cast<u16>(ctrl->route_mode == DPP_ROUTE_MODE_V6 ? 1 : 0), static_cast<u16>(vpn)};
}

// With rslt_key_mode set the selector is the route mode (1 or 2). Otherwise it is bits 13 to 15 of
// the vpn: vpn 0x6000 gives 3.
u32 key_sel(const DPP_LPM_CTRL_T *ctrl, u32 vpn) { return ctrl->rslt_key_mode ? ctrl->route_mode : (vpn >> 13) & 7; }

// Calls the result writer callback of the SE config. It returns 0 without calling anything when
// result writes are off or no callback is set, and a failure is reported through CALL_FAIL.
u32 call_writer(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 handle, void *p_rst) {
  DPP_SE_CFG_T *se = ctrl->p_se_cfg;
  if (!ctrl->rslt_wrt_en || !se->p_as_rslt_wrt_fun) return 0;
  const u32 rc = se->p_as_rslt_wrt_fun(se->dev_id64, ctrl->rslt_key_mode, key_sel(ctrl, vpn), handle, p_rst);
  return rc != 0 ? CALL_FAIL(se->dev_id, "p_as_rslt_wrt_fun", rc) : 0;
}

// Pushes the queued writes of one trie operation to hardware. DDR items go first, then lists 0, 1
// and 2 in that order. The first failed item write stops the drain, and the DDR lists are cleared
// only when every write succeeded. free_hwlist runs in every case, so entries left queued after a
// failure are dropped unwritten. writer_name only names the call in the failure report.
u32 flush(DPP_LPM_CTRL_T *ctrl, const char *writer_name) {
  u32 rc = dpp_route_place::ddr_hwlist(ctrl);
  for (u32 l = 0; rc == 0 && l < 3; ++l) {
    // Each node is unlinked before its write and handed back to the node queue whether or not the
    // write succeeded, so a failed item is not retried.
    while (PLIX_COMM_DLINK_NODE *n = ctrl->hw_list[l].first) {
      plix_comm_double_link_del(n, &ctrl->hw_list[l]);
      rc = dpp_route_item_write(ctrl, static_cast<DPP_ROUTE_ITEM_T *>(n->data));
      dpp_route_place::queue_node_put(ctrl, n);
      if (rc != 0) {
        rc = CALL_FAIL(dev32(ctrl), writer_name, rc);
        break;
      }
    }
  }
  if (rc == 0) rc = dpp_route_place::ddr_hwlist_clr(ctrl);
  dpp_route_place::free_hwlist(ctrl);
  return rc;
}

// The handle must be below 0x400000 on DDR instances and below 0x40000 otherwise, and no address
// bit past mask_len may be set. Example: V4 /24 with ip 0x0A000001 gives mask 0xFFFFFF00, and host
// bits 0x01 are left over, so the key is refused.
bool key_valid(const DPP_LPM_CTRL_T *ctrl, const Key &k) {
  const u32 limit = ctrl->is_ddr ? 0x400000u : 0x40000u;
  if (k.handle >= limit) return false;
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) {
    if (k.mask_len > 32) return false;
    // mask_len 0 is taken apart because a 32-bit value shifted by 32 is undefined in C++.
    const u32 mask = k.mask_len == 0 ? 0 : 0xFFFFFFFFu << (32 - k.mask_len);
    return (k.ip[0] & ~mask) == 0;
  }
  if (k.mask_len > 128) return false;
  for (u32 w = 0; w < 4; ++w) {
    const u32 start = w * 32;
    // Bits of the mask that fall in word w: mask_len 40 gives 32 bits in word 0, 8 in word 1 and
    // none in words 2 and 3.
    const u32 bits = k.mask_len <= start ? 0 : (k.mask_len - start >= 32 ? 32 : k.mask_len - start);
    const u32 mask = bits == 0 ? 0 : 0xFFFFFFFFu << (32 - bits);
    if ((k.ip[w] & ~mask) != 0) return false;
  }
  return true;
}

void trace_invalid(const DPP_LPM_CTRL_T *ctrl, const Key &k) {
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4)
    PLIX_COMM_TRACE_ERROR("\n Error [0x%x],Route_key invalid !VPN = 0x%x,IP = 0x%x,mask_len = 0x%x,handle = 0x%x",
                          DPP_ROUTE_RC_KEY, k.vpn, k.ip[0], k.mask_len, k.handle);
  else
    PLIX_COMM_TRACE_ERROR(
        "\n Error [0x%x],Route_key invalid !VPN = 0x%x,IP[0] = 0x%x,IP[1] = 0x%x,IP[2] = 0x%x,IP[3] = 0x%x,mask_len = "
        "0x%x,handle = 0x%x",
        DPP_ROUTE_RC_KEY, k.vpn, k.ip[0], k.ip[1], k.ip[2], k.ip[3], k.mask_len, k.handle);
}

// Route mode and key checks shared by insert and delete; 0 to go on.
u32 check_mode(const DPP_LPM_CTRL_T *ctrl) {
  // Only the V4 and V6 modes are accepted; any other value set on the instance is refused.
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4 || ctrl->route_mode == DPP_ROUTE_MODE_V6) return 0;
  PLIX_COMM_TRACE_ERROR("\n Error[0x%x], route_mode is invalid ", DPP_ROUTE_RC_ROUTE_MODE);
  return DPP_ROUTE_RC_ROUTE_MODE;
}

// Mode check, internal key and trace; a mask no route can have is refused.
u32 load_key(const DPP_LPM_CTRL_T *ctrl, const void *ikey, const char *op, Key *k) {
  const u32 rc = check_mode(ctrl);
  if (rc != 0) return rc;
  key_from(ctrl, ikey, k);
  trace_key(ctrl, op, *k);
  // The limit is the family's address width, 32 for V4 and 128 for V6; checking here keeps the
  // shifts in key_valid within range.
  if (k->mask_len > (ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 32u : 128u)) {
    trace_invalid(ctrl, *k);
    return DPP_ROUTE_RC_KEY;
  }
  return 0;
}

// Inserts one route under the caller's mutex. A mask-0 route goes to the default table unless the
// trie already holds its vpn prefix or the table refuses it as full. Any other route goes into the
// trie, then the result writer runs, then the queued hardware writes are flushed.
// DPP_ROUTE_RC_EXIST is returned for a route already present, with its handle written back into
// the key and entry_num left unchanged.
u32 insert_body(DPP_SE_CFG_T *se, u32 fun_id, void *ikey) {
  DPP_LPM_CTRL_T *ctrl = nullptr;
  u32 rc = slot_check(se, fun_id, &ctrl);
  if (rc != 0) return rc;
  // The mode is checked before dpp_route_record_key because that call is given the mode; load_key
  // repeats the check.
  if ((rc = check_mode(ctrl)) != 0) return rc;
  dpp_route_record_key(ctrl->route_mode, ikey);
  Key k{};
  if ((rc = load_key(ctrl, ikey, "op_insert", &k)) != 0) return rc;
  if (!key_valid(ctrl, k)) {
    trace_invalid(ctrl, k);
    return DPP_ROUTE_RC_KEY;
  }
  WKL_LPM_ENTRY entry{};
  entry.handle = k.handle;
  entry.key_len = k.key_len;
  std::memcpy(entry.key, k.bytes, WKL_LPM_KEY_MAX);
  // The trie search covers only the 16 vpn bits. If the trie already has that node, or its nearest
  // node is a 16-bit node that is not a real route, the default route is stored in the trie
  // instead, so both paths cannot hold it.
  if (k.mask_len == 0) {
    WKL_LPM_NODE *near = nullptr;
    const u32 src = wkl_lpm_trie_srh(&ctrl->trie.root, k.bytes, 16, 2, &near, 0);
    bool to_trie = src == 0;
    if (!to_trie && near && !near->is_real && near->key_len == 16) {
      PLIX_COMM_TRACE_DEBUG("v4 mask_len=0, but in trie, rtn = plix_ok\n");
      to_trie = true;
    }
    if (!to_trie) {
      u32 stored = 0;
      rc = dpp_route_def_insert(ctrl, k.vpn, k.handle, &stored, k.p_rst);
      if (rc == 0) return 0;
      // An existing default route reports DPP_ROUTE_RC_EXIST with the stored handle, the same
      // result as an existing trie route.
      if (rc == DPP_ROUTE_RC_DEF_EXIST) {
        set_handle_out(ctrl, ikey, stored);
        return DPP_ROUTE_RC_EXIST;
      }
      // DEF_FULL, which is also returned for an existing default while update_mode is nonzero,
      // falls through so the route goes into the trie.
      if (rc != DPP_ROUTE_RC_DEF_FULL) {
        PLIX_COMM_TRACE_ERROR("\n def route insert fail \n");
        return rc;
      }
    }
  }
  // The DDR update and release counts start at zero for each trie operation, so the placement
  // callbacks of this insert fill their tables from the first slot.
  ctrl->ddr_upd_cnt = ctrl->ddr_rel_cnt = 0;
  rc = wkl_lpm_insert_entry(&ctrl->trie, &entry);
  // DPP_ROUTE_RC_EXIST goes on: the writer and the flush still run and the handle is returned, but
  // entry_num is raised only for a new route.
  if (rc != 0 && rc != DPP_ROUTE_RC_EXIST) {
    dpp_route_place::free_hwlist(ctrl);
    return rc;
  }
  // The result writer runs before the flush; if it fails, the queued hardware writes of this
  // insert are dropped unwritten.
  const u32 wrc = call_writer(ctrl, k.vpn, entry.handle, k.p_rst);
  if (wrc != 0) {
    dpp_route_place::free_hwlist(ctrl);
    return wrc;
  }
  const u32 frc = flush(ctrl, "dpp_route_item_write");
  if (frc != 0) return frc;
  if (rc == 0) ++ctrl->entry_num;
  // The handle held in entry after the insert is written back into the caller's key.
  set_handle_out(ctrl, ikey, entry.handle);
  return rc;
}

// Deletes one route. For a mask-0 key the default table is tried first, and only
// DPP_ROUTE_RC_DEF_NONE moves on to the trie. The removed route's handle is written back into the
// key, and entry_num is lowered only after the hardware flush succeeds.
u32 delete_body(DPP_SE_CFG_T *se, u32 fun_id, void *ikey) {
  DPP_LPM_CTRL_T *ctrl = nullptr;
  u32 rc = slot_check(se, fun_id, &ctrl);
  if (rc != 0) return rc;
  Key k{};
  if ((rc = load_key(ctrl, ikey, "op_delete", &k)) != 0) return rc;
  if (k.mask_len == 0) {
    u32 handle = 0;
    rc = dpp_route_def_delete(ctrl, k.vpn, &handle);
    if (rc == 0) {
      set_handle_out(ctrl, ikey, handle);
      return 0;
    }
    if (rc != DPP_ROUTE_RC_DEF_NONE) {
      PLIX_COMM_TRACE_ERROR("\n def route deletete fail \n");
      return rc;
    }
  }
  WKL_LPM_ENTRY entry{};
  entry.key_len = k.key_len;
  std::memcpy(entry.key, k.bytes, WKL_LPM_KEY_MAX);
  ctrl->ddr_upd_cnt = ctrl->ddr_rel_cnt = 0;
  rc = wkl_lpm_delete_entry(&ctrl->trie, &entry);
  // A route missing from the trie becomes DPP_ROUTE_RC_NOT_FOUND, and the queued writes of the
  // failed delete are dropped.
  if (rc == WKL_LPM_ERR_NOT_FOUND) {
    dpp_route_place::free_hwlist(ctrl);
    return DPP_ROUTE_RC_NOT_FOUND;
  }
  if (rc != 0) {
    dpp_route_place::free_hwlist(ctrl);
    return CALL_FAIL(se->dev_id, "dpp_lpm_delete_entry", rc);
  }
  if ((rc = flush(ctrl, "dpp_route_write_item")) != 0) return rc;
  set_handle_out(ctrl, ikey, entry.handle);
  --ctrl->entry_num;
  return 0;
}

// Splits each address big-endian into four bytes: sram_addr 0x00012345 gives {0x00, 0x01, 0x23,
// 0x45}. A null rst is ignored. When the hit is not in DDR, ddr_flag is 0 and the DDR bytes are
// zeroed.
void fill_rst(DPP_ROUTE_SRH_RST_T *rst, u32 sram_addr, bool ddr, u32 ddr_addr) {
  if (!rst) return;
  rst->sram_flag = 1;
  for (u32 i = 0; i < 4; ++i) rst->sram_addr[i] = static_cast<u8>(sram_addr >> (24 - 8 * i));
  rst->ddr_flag = ddr ? 1 : 0;
  for (u32 i = 0; i < 4; ++i) rst->ddr_addr[i] = ddr ? static_cast<u8>(ddr_addr >> (24 - 8 * i)) : 0;
}

// Falls back to the vpn's default route: the handle goes into the caller's key and 0 is returned,
// or DPP_ROUTE_RC_NOT_FOUND when the vpn has no default.
u32 default_hit(DPP_LPM_CTRL_T *ctrl, void *ikey, u32 vpn) {
  u32 handle = 0;
  if (dpp_route_def_search(ctrl, vpn, &handle) != 0) return DPP_ROUTE_RC_NOT_FOUND;
  PLIX_COMM_TRACE_INFO("\n [Search Rst] lpm hit default route ! ");
  PLIX_COMM_TRACE_INFO("\n lpm handle = 0x%x", handle);
  set_handle_out(ctrl, ikey, handle);
  return 0;
}

}  // namespace

namespace dpp_route {

// Checks in order that the slot index is in range, the slot is used, its stored id matches, it has
// a control block and its type is LPM. Each failure returns DPP_ROUTE_RC_FUN with *ctrl left null.
u32 slot_check(DPP_SE_CFG_T *se, u32 fun_id, DPP_LPM_CTRL_T **ctrl) {
  *ctrl = nullptr;
  const DPP_SE_FUN_T *f = fun_id < DPP_SE_FUN_NUM ? &se->fun[fun_id] : nullptr;
  if (!f || !f->is_used) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],is_used Fun_id is invalid,(p_func_id)->is_used is [%d]", DPP_ROUTE_RC_FUN, 0);
    return DPP_ROUTE_RC_FUN;
  }
  if (f->fun_id != fun_id) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],fun_id != (id) Fun_id is invalid;p_func_id->fun_id is [%d]", DPP_ROUTE_RC_FUN,
                          f->fun_id);
    return DPP_ROUTE_RC_FUN;
  }
  if (!f->fun_ptr) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],fun_ptr Fun_id is invalid", DPP_ROUTE_RC_FUN);
    return DPP_ROUTE_RC_FUN;
  }
  if (f->type != DPP_SE_FUN_TYPE_LPM) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],type Fun_id is invalid", DPP_ROUTE_RC_FUN);
    return DPP_ROUTE_RC_FUN;
  }
  *ctrl = static_cast<DPP_LPM_CTRL_T *>(f->fun_ptr);
  return 0;
}

// The same five checks as slot_check, but with a single trace and a single code,
// DPP_ROUTE_RC_FUN_SRH, for search-side callers.
u32 slot_check_srh(DPP_SE_CFG_T *se, u32 fun_id, DPP_LPM_CTRL_T **ctrl) {
  *ctrl = nullptr;
  const DPP_SE_FUN_T *f = fun_id < DPP_SE_FUN_NUM ? &se->fun[fun_id] : nullptr;
  if (!f || !f->is_used || f->fun_id != fun_id || !f->fun_ptr || f->type != DPP_SE_FUN_TYPE_LPM) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],Fun_id is invalid", DPP_ROUTE_RC_FUN_SRH);
    return DPP_ROUTE_RC_FUN_SRH;
  }
  *ctrl = static_cast<DPP_LPM_CTRL_T *>(f->fun_ptr);
  return 0;
}

void key_from(const DPP_LPM_CTRL_T *ctrl, const void *ikey, Key *k) {
  *k = Key{};
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) {
    const auto *v4 = static_cast<const DPP_ROUTE_KEY_V4_T *>(ikey);
    k->vpn = v4->vpn;
    k->mask_len = v4->mask_len;
    k->ip[0] = v4->ip;
    k->handle = v4->handle;
    k->p_rst = v4->p_rst;
  } else {
    const auto *v6 = static_cast<const DPP_ROUTE_KEY_V6_T *>(ikey);
    k->vpn = v6->vpn;
    k->mask_len = v6->mask_len;
    for (u32 i = 0; i < 4; ++i) k->ip[i] = v6->ip[i];
    k->handle = v6->handle;
    k->p_rst = v6->p_rst;
  }
  k->bytes[0] = static_cast<u8>(k->vpn >> 8);
  k->bytes[1] = static_cast<u8>(k->vpn);
  const u32 words = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 1 : 4;
  for (u32 w = 0; w < words; ++w)
    for (u32 b = 0; b < 4; ++b) k->bytes[2 + w * 4 + b] = static_cast<u8>(k->ip[w] >> (24 - 8 * b));
  k->key_len = k->mask_len + 16;
}

// The handle goes into the caller's struct for the instance's family, so ikey must be of that
// family's type.
void set_handle_out(const DPP_LPM_CTRL_T *ctrl, void *ikey, u32 handle) {
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) static_cast<DPP_ROUTE_KEY_V4_T *>(ikey)->handle = handle;
  else static_cast<DPP_ROUTE_KEY_V6_T *>(ikey)->handle = handle;
}

// The operation is matched by its string; the formats differ only in punctuation and line breaks.
void trace_key(const DPP_LPM_CTRL_T *ctrl, const char *op, const Key &k) {
  const bool ins = std::strcmp(op, "op_insert") == 0;
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) {
    PLIX_COMM_TRACE_DEBUG(ins ? "\n [%s] : recv ipv4 key , vpnid = 0x%04x, mask_len = %d, ip = 0x%08x ,handle = 0x%x ! \n"
                              : "\n[%s] : recv ipv4 key , vpnid = 0x%04x, mask_len = %d, ip = 0x%08x ,handle = 0x%x !",
                          op, k.vpn, k.mask_len, k.ip[0], k.handle);
  } else {
    const bool del = std::strcmp(op, "op_delete") == 0;
    PLIX_COMM_TRACE_DEBUG(del ? "\n[%s] ,recv ipv6 key , vpnid = 0x%04x, mask_len = %d, ip[0] = 0x%08x  ip[1] = 0x%08x  "
                                "ip[2] = 0x%08x  ip[3] = 0x%08x ,handle = 0x%x !"
                              : "\n[%s] : recv ipv6 key , vpnid = 0x%04x, mask_len = %d, ip[0] = 0x%08x  ip[1] = 0x%08x  "
                                "ip[2] = 0x%08x  ip[3] = 0x%08x ,handle = 0x%x !",
                          op, k.vpn, k.mask_len, k.ip[0], k.ip[1], k.ip[2], k.ip[3], k.handle);
  }
}

// Quadratic duplicate check: true when idx[i] already occurs in idx[0..i-1]. For {3, 5, 3}, i = 2
// gives true.
bool named_before(const u32 *idx, u32 i) {
  for (u32 j = 0; j < i; ++j)
    if (idx[j] == idx[i]) return true;
  return false;
}

// Empties the tree by always taking the first node of its list and deleting it by its own key,
// then frees the DefNode that holds the node and destroys the tree.
void def_tree_free(PLIX_COMM_RB_CFG *tree) {
  while (PLIX_COMM_DLINK_NODE *n = tree->list.first) {
    auto *node = static_cast<PLIX_COMM_RB_NODE *>(n->data);
    PLIX_COMM_RB_NODE *removed = nullptr;
    plix_comm_rb_delete(tree, node->p_key, &removed);
    ic_comm_free_memory(reinterpret_cast<DefNode *>(node));
  }
  plix_comm_rb_destroy(tree);
}

// Whether any trie node still carries placement records: once every route
// is deleted none does, unless the records disagree with the trie (a record
// recovered from hardware that named routes the stored trie does not hold).
bool holds_route_info(const DPP_LPM_CTRL_T *ctrl) {
  // Iterative depth-first walk with an explicit stack; it stops at the first node that still
  // carries records.
  std::vector<const WKL_LPM_NODE *> stack;
  if (ctrl->trie.root.head) stack.push_back(ctrl->trie.root.head);
  while (!stack.empty()) {
    const WKL_LPM_NODE *n = stack.back();
    stack.pop_back();
    if (n->route_info) return true;
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
  }
  return false;
}

// What an instance still holds when its routes are gone but its records
// disagree (recovered from a record that does not match the hardware): every
// node's records, their blocks and the zcells, so that nothing stays
// allocated or taken.
void release_leftovers(DPP_LPM_CTRL_T *ctrl) {
  // Routes placed in DDR name their owner's RAM node, and a record that
  // disagrees with the hardware may name one node from several routes: every
  // RAM node is gathered first and freed once.
  std::vector<DPP_ROUTE_RAM_NODE_T *> ram_nodes;
  std::vector<WKL_LPM_NODE *> stack;
  if (ctrl->trie.root.head) stack.push_back(ctrl->trie.root.head);
  while (!stack.empty()) {
    WKL_LPM_NODE *n = stack.back();
    stack.pop_back();
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
    // item_info is cleared on every node, records or not; ddr_ref is freed before the record that
    // holds the pointer to it.
    auto *ri = static_cast<DPP_ROUTE_INFO_T *>(n->route_info);
    n->item_info = nullptr;
    if (!ri) continue;
    if (ri->ram_node) ram_nodes.push_back(ri->ram_node);
    rec_free(ctrl, ri->ddr_ref);
    rec_free(ctrl, ri);
    n->route_info = nullptr;
  }
  // Sorting and then removing adjacent duplicates leaves each RAM node pointer once, so no RAM
  // node is freed twice.
  std::sort(ram_nodes.begin(), ram_nodes.end());
  ram_nodes.erase(std::unique(ram_nodes.begin(), ram_nodes.end()), ram_nodes.end());
  for (DPP_ROUTE_RAM_NODE_T *rn : ram_nodes) {
    // The DDR block is returned only when the RAM node marks it as used.
    if (rn->ddr_used) dpp_route_free_ddr(ctrl, rn->ddr_base);
    rec_free(ctrl, rn->ddr_item);
    rec_free(ctrl, rn);
  }
  // Each pass takes the first used zcell; dpp_route_free_zcell must unlink it from zcell_used_list
  // for the loop to move on.
  while (PLIX_COMM_DLINK_NODE *n = ctrl->zcell_used_list.first) {
    auto *zc = static_cast<DPP_SE_ZCELL_T *>(n->data);
    // Every item of the zcell is marked invalid and gets a fresh key list, and usage is zeroed,
    // before the zcell is freed.
    for (DPP_ROUTE_ITEM_T &it : zc->items) {
      it.valid = 0;
      plix_comm_double_link_init(16, &it.key_list);
    }
    zc->usage = 0;
    dpp_route_free_zcell(ctrl, zc);
  }
}

}  // namespace dpp_route

extern "C" {

// Marks the slot as LPM and allocates a zeroed control block only when the slot has none; an
// existing block is kept, and only its SE config pointer is refreshed. is_used is not set here.
u32 dpp_func_lpm_create(DPP_SE_CFG_T *p_se_cfg, u32 fun_id) {
  if (!p_se_cfg) return NULL_FAIL(0);
  if (fun_id >= DPP_SE_FUN_NUM) return RANGE_FAIL(fun_id, 0, DPP_SE_FUN_NUM - 1, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  DPP_SE_FUN_T &f = p_se_cfg->fun[fun_id];
  f.type = DPP_SE_FUN_TYPE_LPM;
  if (!f.fun_ptr) {
    auto *ctrl = static_cast<DPP_LPM_CTRL_T *>(ic_comm_malloc_memory(sizeof(DPP_LPM_CTRL_T)));
    if (!ctrl) return CALL_FAIL(p_se_cfg->dev_id, "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
    std::memset(ctrl, 0, sizeof *ctrl);
    f.fun_ptr = ctrl;
  }
  static_cast<DPP_LPM_CTRL_T *>(f.fun_ptr)->p_se_cfg = p_se_cfg;
  return 0;
}

// Sets up the resources that instances share. Every named zblock is checked before any is taken,
// then each is marked used and all of its zcells go onto the shared free list. The shared default
// table gets 8 slots per zblock (3 zblocks give 24), and the DDR parameters of each family are
// copied. dpp_route_share_cfg runs last.
u32 dpp_route_resource_init(DPP_SE_CFG_T *p_se_cfg, u32 flags, const DPP_ROUTE_RESOURCE_INPUT_T *in) {
  if (!p_se_cfg || !in) return NULL_FAIL(0);
  DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  const u32 dev = p_se_cfg->dev_id;
  pool.flags = flags;
  // Unlike dpp_route_init, zblk_num may be DPP_SE_ZBLK_NUM here, so the pool may take every
  // zblock.
  if (in->zblk_num > DPP_SE_ZBLK_NUM) return RANGE_FAIL(in->zblk_num, 0, DPP_SE_ZBLK_NUM, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  if (in->zblk_num != 0) {
    if (!in->zblk_idx) return NULL_FAIL(dev);
    for (u32 i = 0; i < in->zblk_num; ++i) {  // refuse before taking anything
      const u32 z = in->zblk_idx[i];
      // A zblock named twice would be taken twice (and linked into its list twice).
      if (!(z < DPP_SE_ZBLK_NUM && !p_se_cfg->zblk[z].is_used) || named_before(in->zblk_idx, i)) {
        PLIX_COMM_TRACE_ERROR("\n %s:%d invariant failed: %s\n", __FILE__, __LINE__,
                              "p_resrc_info->zblk_idx[i] < (32) && !p_zblk_cfg->is_used");
        // An out-of-range index reports INDEX_UPPER; an index already in use or named twice
        // reports INDEX_LOW.
        return z >= DPP_SE_ZBLK_NUM ? PLIX_PAR_CHK_INVALID_INDEX_UPPER : PLIX_PAR_CHK_INVALID_INDEX_LOW;
      }
    }
    plix_comm_double_link_init(in->zblk_num, &pool.zblk_list);
    plix_comm_double_link_init(in->zblk_num * 4, &pool.zcell_free_list);
    for (u32 i = 0; i < in->zblk_num; ++i) {
      const u32 z = in->zblk_idx[i];
      DPP_SE_ZBLOCK_T &zb = p_se_cfg->zblk[z];
      pool.zblk_idx[i] = z;
      zb.is_used = 1;
      zb.list_node.data = &zb;
      plix_comm_double_link_insert_last(&zb.list_node, &pool.zblk_list);
      for (u32 c = 0; c < DPP_SE_ZCELL_PER_ZBLK; ++c) {
        DPP_SE_ZCELL_T *zc = nullptr;
        const u32 rc = dpp_se_alloc_zcell(p_se_cfg, z, c, &zc);
        if (rc != 0) return CALL_FAIL(dev, "dpp_se_alloc_zcell", rc);
        zc->is_share = 1;
        plix_comm_double_link_insert_last(&zc->list_node, &pool.zcell_free_list);
      }
    }
    // Same 8 default slots per zblock as an instance's own table in dpp_route_init.
    pool.def_capacity = in->zblk_num * 8;
    plix_comm_rb_init(&pool.def_tree, pool.def_capacity, 4, nullptr);
    pool.def_handle = static_cast<u32 *>(ic_comm_malloc_memory(sizeof(u32) * pool.def_capacity));
    if (!pool.def_handle) return CALL_FAIL(dev, "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
    std::memset(pool.def_handle, 0, sizeof(u32) * pool.def_capacity);
  }
  // Family 0 is V4 and family 1 is V6, the same order dpp_route_init uses for pool.ddr. A family
  // with item_num 0 is skipped, and list_len may be at most 29 (0x1D).
  for (u32 f = 0; f < 2; ++f) {
    const auto &src = in->ddr[f];
    if (src.item_num == 0) continue;
    if (src.list_len > 29) return RANGE_FAIL(src.list_len, 0, 0x1D, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
    if (src.list_len && !src.list) return NULL_FAIL(dev);
    DPP_ROUTE_DDR_PARA_T &p = pool.ddr[f];
    p.item_num = src.item_num;
    p.para2 = src.para2;
    p.base = src.base;
    p.const_one = 1;
    p.list_len = src.list_len;
    for (u32 i = 0; i < src.list_len; ++i) p.list[i] = src.list[i];
    p.para3 = src.para3;
    p.used = 0;
  }
  return dpp_route_share_cfg(p_se_cfg);
}

// Releases the shared default table and the shared zcells. A zblock is freed only when all four of
// its cells were back on the shared free list. The DDR stacks are then destroyed and the pool
// zeroed, keeping only its flags for a later resource init.
u32 dpp_route_resource_destroy(DPP_SE_CFG_T *p_se_cfg) {
  if (!p_se_cfg) return NULL_FAIL(0);
  DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  if (pool.def_capacity) {
    def_tree_free(&pool.def_tree);
    ic_comm_free_memory(pool.def_handle);
    pool.def_handle = nullptr;
  }
  u8 bm[DPP_SE_ZBLK_NUM] = {};
  while (PLIX_COMM_DLINK_NODE *n = pool.zcell_free_list.first) {
    auto *zc = static_cast<DPP_SE_ZCELL_T *>(n->data);
    plix_comm_double_link_del(n, &pool.zcell_free_list);
    zc->is_share = 0;
    // zcell_id / 4 is the zblock and zcell_id % 4 the cell within it: zcell 13 sets bit 1 of block
    // 3.
    bm[zc->zcell_id / 4] |= static_cast<u8>(1u << (zc->zcell_id % 4));
  }
  for (u32 i = 0; i < DPP_SE_ZBLK_NUM; ++i) {
    // A block with only some of its cells returned is reported and stays in use.
    if (!(bm[i] == 0 || bm[i] == 0xF))
      PLIX_COMM_TRACE_ERROR("\n %s:%d invariant failed: %s\n", __FILE__, __LINE__, "zcell_bm[i] == 0 || zcell_bm[i] == 0xF");
    if (bm[i] == 0xF) {
      p_se_cfg->zblk[i].is_used = 0;
      p_se_cfg->zblk[i].crc_poly = 0;
    }
  }
  for (u32 f = 0; f < 2; ++f)
    if (pool.ddr[f].stack && (pool.flags >> (f + 1) & 1u)) {
      plix_comm_liststack_destroy(pool.ddr[f].stack);
      pool.ddr[f].stack = nullptr;
    }
  const u32 flags = pool.flags;
  // A stack of a family whose DDR flag is off is not ours to keep either.
  for (auto &d : pool.ddr)
    if (d.stack) plix_comm_liststack_destroy(d.stack);
  // Zeroing the pool also drops the stack pointers destroyed just above; flags are put back so the
  // next init reads the same settings.
  std::memset(&pool, 0, sizeof pool);
  pool.flags = flags;
  return 0;
}

// Starts one LPM instance. All arguments and the DDR stack size are checked before anything is
// taken, and a slot already in use is refused. The instance then gets its trie, reservations,
// zcell managers, DDR registers and stack, private zblocks and default table, and finally writes
// its zblock config to every shared zblock. A failure part way returns at once, without undoing
// the earlier steps.
u32 dpp_route_init(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 size, u32 route_mode, u32 shift, u32 zblk_num,
                   const u32 *zblk_idx) {
  if (!p_se_cfg) return NULL_FAIL(0);
  const u32 dev = p_se_cfg->dev_id;
  if (fun_id < kFunV4 || fun_id > kFunV6)
    return RANGE_FAIL(fun_id, kFunV4, kFunV6, fun_id < kFunV4 ? PLIX_PAR_CHK_INVALID_INDEX_LOW : PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  if (route_mode < 1 || route_mode > 2)
    return RANGE_FAIL(route_mode, 1, 2, route_mode < 1 ? PLIX_PAR_CHK_INVALID_INDEX_LOW : PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  if (zblk_num >= DPP_SE_ZBLK_NUM) return RANGE_FAIL(zblk_num, 0, DPP_SE_ZBLK_NUM - 1, PLIX_PAR_CHK_INVALID_INDEX_UPPER);
  if (zblk_num && !zblk_idx) return NULL_FAIL(dev);
  for (u32 i = 0; i < zblk_num; ++i) {  // refuse before taking anything
    const u32 z = zblk_idx[i];
    if (!(z < DPP_SE_ZBLK_NUM && !p_se_cfg->zblk[z].is_used) || named_before(zblk_idx, i)) {
      PLIX_COMM_TRACE_ERROR("\n %s:%d invariant failed: %s\n", __FILE__, __LINE__, "zblk_idx[i] < (32) && !p_zblk_cfg->is_used");
      return z >= DPP_SE_ZBLK_NUM ? PLIX_PAR_CHK_INVALID_INDEX_UPPER : PLIX_PAR_CHK_INVALID_INDEX_LOW;
    }
  }
  DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  const u32 flags = pool.flags;
  const u32 fam = route_mode == DPP_ROUTE_MODE_V4 ? 0 : 1;
  // Pool flags: bit 0 enables the result writer, bits 1 and 2 select DDR for V4 and V6, bits 3 and
  // 4 the long DDR layout for V4 and V6, and bit 5 the result key mode.
  const u32 is_ddr = route_mode == DPP_ROUTE_MODE_V4 ? (flags >> 1 & 1) : (flags >> 2 & 1);
  const u32 long_layout = route_mode == DPP_ROUTE_MODE_V4 ? (flags >> 3 & 1) : (flags >> 4 & 1);
  // Only the low two bits of shift count, and only on DDR instances; other instances decode 0.
  const u32 n = dpp_route_n_decode(is_ddr ? shift & 3 : 0);
  u32 stack_size = 0;
  if (is_ddr) {
    const u32 item_num = pool.ddr[fam].item_num;
    // One stack entry per DDR block of 2^n items, halved again for V6 or the long layout. Example:
    // item_num 0x100000 with n 2 gives 0x40000 for short V4, the largest size accepted, and
    // 0x20000 for V6.
    stack_size = (route_mode == DPP_ROUTE_MODE_V6 || long_layout) ? item_num >> (n + 1) : item_num >> n;
    if (stack_size > 0x40000) {
      if (route_mode == DPP_ROUTE_MODE_V4)
        PLIX_COMM_TRACE_ERROR("IPv4 ddr4_item_num[0x%x] is out of range, ddr_item_act[0x%x]!\n", item_num, stack_size);
      else
        PLIX_COMM_TRACE_ERROR("IPv6 ddr6_item_num[0x%x] is out of range, ddr_item_act[0x%x]!\n!\n", item_num, stack_size);
      return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
    }
  }
  // A second start of a running instance would wipe its records and
  // resources while they are still taken.
  if (p_se_cfg->fun[fun_id].is_used) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],fun_id %u is in use", DPP_ROUTE_RC_FUN, fun_id);
    return DPP_ROUTE_RC_FUN;
  }
  u32 rc = dpp_se_fun_init(p_se_cfg, fun_id, DPP_SE_FUN_TYPE_LPM);
  if (rc != 0) return CALL_FAIL(dev, "dpp_se_fun_init", rc);
  auto *ctrl = static_cast<DPP_LPM_CTRL_T *>(p_se_cfg->fun[fun_id].fun_ptr);
  // The control block is zeroed whatever dpp_se_fun_init left in it, so each start begins from
  // empty records.
  std::memset(ctrl, 0, sizeof *ctrl);
  ctrl->p_se_cfg = p_se_cfg;
  const WKL_LPM_CB cb = {dpp_route_insert_zcell, dpp_route_insert_used,  dpp_route_update_item, dpp_route_swap_cpy,
                         dpp_route_save_rst,     dpp_route_free_item,    dpp_route_check_item,  dpp_route_get_handle,
                         dpp_route_check_remove, dpp_route_get_swap_out, dpp_route_ddr_ins_chk, nullptr,
                         dpp_route_squee_up};
  ctrl->rslt_wrt_en = flags & 1;
  ctrl->rslt_key_mode = flags >> 5 & 1;
  ctrl->is_ddr = static_cast<u8>(is_ddr);
  ctrl->ddr_long_layout = static_cast<u8>(long_layout);
  ctrl->route_mode = route_mode;
  ctrl->size_para = size;
  ctrl->fun_id = fun_id;
  ctrl->crc_fun = dpp_crc16_calc;
  ctrl->p_pool = &pool;
  ctrl->squeeze_en = 1;
  ctrl->update_mode = 0;
  if (is_ddr) ctrl->shift = shift & 3;
  const bool v4 = route_mode == DPP_ROUTE_MODE_V4;
  // Key sizes per family: 6 bytes and 48 bits for V4 (16 vpn bits plus 32 address bits), 18 bytes
  // and 144 bits for V6 (16 plus 128).
  rc = wkl_lpm_init(&ctrl->trie, v4 ? 6 : 18, size, v4 ? 48 : 144, &cb, is_ddr, n);
  if (rc != 0) return CALL_FAIL(dev, "dpp_lpm_init", rc);
  // The reservation is capped at kReserveRoutesMax routes, whatever the size.
  if (size) {  // the inserts up to the size find their memory ready
    if ((rc = wkl_lpm_reserve(&ctrl->trie, size)) != 0) return CALL_FAIL(dev, "wkl_lpm_reserve", rc);
    if (!rec_store_reserve(ctrl, static_cast<size_t>(std::min(size, kReserveRoutesMax)) * kRecBytesPerRoute))
      return CALL_FAIL(dev, "rec_store_reserve", PLIX_PAR_CHK_POINT_NULL);
  }
  // Packs the low 4 bits of the device id above the slot id: device 0x13 and slot 5 give 0x305.
  ctrl->trie.root.store_key = (dev & 0xFu) << 8 | fun_id;
  // One zcell tree per key length from 0 to 48 or 144 bits, that is 49 or 145 trees, each ordered
  // by usage and then by zcell id.
  const u32 mng = v4 ? 49 : 145;
  ctrl->zcell_mng = static_cast<PLIX_COMM_AVL_CFG *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_AVL_CFG) * mng));
  if (!ctrl->zcell_mng) return CALL_FAIL(dev, "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
  for (u32 i = 0; i < mng; ++i)
    plix_comm_avl_init(&ctrl->zcell_mng[i], 0, sizeof(DPP_SE_ZCELL_T),
                       [](const void *a, const void *b, u32) -> s32 {
                         const auto *za = static_cast<const DPP_SE_ZCELL_T *>(a);
                         const auto *zb = static_cast<const DPP_SE_ZCELL_T *>(b);
                         if (za->usage != zb->usage) return za->usage < zb->usage ? -1 : 1;
                         if (za->zcell_id != zb->zcell_id) return za->zcell_id < zb->zcell_id ? -1 : 1;
                         return 0;
                       });
  for (PLIX_COMM_DLINK_HEAD &l : ctrl->hw_list) plix_comm_double_link_init(0, &l);
  const u64 dev64 = p_se_cfg->dev_id64;
  if (is_ddr) {
    const u32 reg = v4 ? 0x14C : 0x150;
    // Lookup register value: V4 puts shift in bits 3 and 4, the DDR enable in bit 2 and the long
    // layout in bit 1. Example: shift 2 with the long layout gives 0x10 | 0x4 | 0x2 = 0x16. V6
    // puts shift in bits 4 and 5 and the enable in bit 3.
    const u32 val = v4 ? ((shift & 3) << 3 | 1u << 2 | long_layout << 1) : ((shift & 3) << 4 | 1u << 3 | long_layout << 1);
    if ((rc = dpp_se_write32(dev64, reg, val)) != 0) return CALL_FAIL(dev, "dpp_se_write32", rc);
    DPP_ROUTE_DDR_PARA_T &p = pool.ddr[fam];
    // The stack belongs to the pool's family and is created only by the first DDR instance of that
    // family; later instances share it.
    if (!p.stack && stack_size > 0) {
      if ((rc = plix_comm_liststack_create(stack_size, &p.stack)) != 0)
        return CALL_FAIL(dev, "plix_comm_liststack_create", rc);
      u32 zero = 0;
      plix_comm_liststack_alloc(p.stack, &zero);  // DDR address 0 means no block
    }
    // The pool's DDR base for the family is written on every DDR start; non-DDR instances instead
    // write 0 to the lookup register.
    if ((rc = dpp_se_write32(dev64, v4 ? 0x19C : 0x1A0, p.base)) != 0) return CALL_FAIL(dev, "dpp_se_write32", rc);
  } else if ((rc = dpp_se_write32(dev64, v4 ? 0x14C : 0x150, 0)) != 0) {
    return CALL_FAIL(dev, "dpp_se_write32", rc);
  }
  plix_comm_double_link_init(DPP_SE_ZCELL_NUM, &ctrl->zcell_used_list);
  plix_comm_double_link_init(DPP_SE_ZCELL_NUM, &ctrl->zcell_free_list);
  // The instance's own zblocks keep is_share at 0 and feed only this instance's free list; each
  // block's config is written after its cells are taken.
  for (u32 i = 0; i < zblk_num; ++i) {
    const u32 z = zblk_idx[i];
    DPP_SE_ZBLOCK_T &zb = p_se_cfg->zblk[z];
    zb.is_used = 1;
    ctrl->zblk_idx[ctrl->zblk_num++] = z;
    for (u32 c = 0; c < DPP_SE_ZCELL_PER_ZBLK; ++c) {
      DPP_SE_ZCELL_T *zc = nullptr;
      if ((rc = dpp_se_alloc_zcell(p_se_cfg, z, c, &zc)) != 0) return CALL_FAIL(dev, "dpp_se_alloc_zcell", rc);
      zc->is_share = 0;
      plix_comm_double_link_insert_last(&zc->list_node, &ctrl->zcell_free_list);
    }
    if ((rc = dpp_route_zblkcfg_write(p_se_cfg, z, ctrl)) != 0) return CALL_FAIL(dev, "dpp_route_zblkcfg_write", rc);
  }
  // The private default table exists only when the instance has its own zblocks, with 8 slots per
  // zblock, which is why the default-route code checks zblk_num before using it.
  if (zblk_num) {
    plix_comm_rb_init(&ctrl->def_tree, zblk_num * 8, 4, nullptr);
    ctrl->def_handle = static_cast<u32 *>(ic_comm_malloc_memory(sizeof(u32) * zblk_num * 8));
    if (!ctrl->def_handle) return CALL_FAIL(dev, "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
    std::memset(ctrl->def_handle, 0, sizeof(u32) * zblk_num * 8);
  }
  // Every shared zblock also gets this instance's config, after its private blocks.
  for (PLIX_COMM_DLINK_NODE *n = pool.zblk_list.first; n; n = n->next)
    if ((rc = dpp_route_zblkcfg_write(p_se_cfg, static_cast<DPP_SE_ZBLOCK_T *>(n->data)->zblk_id, ctrl)) != 0)
      return CALL_FAIL(dev, "dpp_route_zblkcfg_write", rc);
  return 0;
}

// update_mode is read by dpp_route_def_insert: when nonzero, a mask-0 insert whose vpn already has
// a default route is sent into the trie instead of reporting the existing one.
u32 dpp_route_update_mode_set(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 mode) {
  if (!p_se_cfg) return NULL_FAIL(0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  const u32 rc = slot_check_srh(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  ctrl->update_mode = mode;
  return 0;
}

// Stops an instance. Its routes are deleted from the trie without hardware writes, the private
// default table is freed, the records are checked and any leftovers released, the zcells and fully
// returned zblocks are given back, and all memory and the slot are cleared. The first failure or
// broken invariant is what gets returned.
u32 dpp_route_destroy(DPP_SE_CFG_T *p_se_cfg, u32 fun_id) {
  if (!p_se_cfg) return NULL_FAIL(0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  u32 rc = slot_check(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  // A failure is reported, and the instance is released anyway.
  u32 broken = 0;
  if (ctrl->trie.root.head) {
    // The keys are collected before any delete, since deletes reshape the trie a walk would still
    // be running over.
    std::vector<WKL_LPM_ENTRY> routes;
    wkl_lpm_walk_real(
        &ctrl->trie.root,
        [](WKL_LPM_NODE *n, void *arg) -> u32 {
          WKL_LPM_ENTRY e{};
          e.key_len = n->key_len;
          std::memcpy(e.key, n->key, WKL_LPM_KEY_MAX);
          static_cast<std::vector<WKL_LPM_ENTRY> *>(arg)->push_back(e);
          return 0;
        },
        &routes);
    // Deepest first: a route leaves before the owners above it.
    for (size_t i = routes.size(); i-- > 0;) {
      // DDR counts are reset per delete, so ddr_rel_tbl holds only the releases of this delete
      // when it is read below.
      ctrl->ddr_upd_cnt = ctrl->ddr_rel_cnt = 0;
      WKL_LPM_ENTRY e = routes[i];
      rc = wkl_lpm_delete_entry(&ctrl->trie, &e);
      dpp_route_place::free_hwlist(ctrl);
      // Blocks released by the deletes go back to their stacks without a write.
      for (u32 k = 0; k < ctrl->ddr_rel_cnt; ++k)
        if (ctrl->ddr_rel_tbl[k].in_use && ctrl->ddr_rel_tbl[k].release)
          dpp_route_free_ddr(ctrl, ctrl->ddr_rel_tbl[k].ddr_base);
      // After a failed delete the remaining routes are left to release_leftovers.
      if (rc != 0) {
        broken = CALL_FAIL(p_se_cfg->dev_id, "dpp_lpm_delete_entry", rc);
        break;
      }
    }
  }
  if (ctrl->zblk_num) {
    def_tree_free(&ctrl->def_tree);
    ic_comm_free_memory(ctrl->def_handle);
    ctrl->def_handle = nullptr;
    ctrl->def_num = 0;
  }
  if (broken == 0) {  // every condition the records break is named
    if (ctrl->zcell_used_list.count != 0)
      broken = invariant(__FILE__, __LINE__, "p_route_cfg->zcell_used_list.used == 0");
    if (holds_route_info(ctrl)) broken = invariant(__FILE__, __LINE__, "no route info left once the routes are gone");
  }
  if (broken != 0) release_leftovers(ctrl);
  u8 bm[DPP_SE_ZBLK_NUM] = {};
  while (PLIX_COMM_DLINK_NODE *n = ctrl->zcell_free_list.first) {
    auto *zc = static_cast<DPP_SE_ZCELL_T *>(n->data);
    plix_comm_double_link_del(n, &ctrl->zcell_free_list);
    bm[zc->zcell_id / 4] |= static_cast<u8>(1u << (zc->zcell_id % 4));
  }
  for (u32 i = 0; i < DPP_SE_ZBLK_NUM; ++i) {
    // A block with only some of its cells back is reported and stays in use; its result does not
    // change the value returned.
    if (!(bm[i] == 0 || bm[i] == 0xF)) invariant(__FILE__, __LINE__, "zcell_bm[i] == 0 || zcell_bm[i] == 0xF");
    if (bm[i] == 0xF) {
      p_se_cfg->zblk[i].is_used = 0;
      p_se_cfg->zblk[i].crc_poly = 0;
    }
  }
  dpp_route_place::queue_cache_free(ctrl);
  ic_comm_free_memory(ctrl->ddr_upd_tbl);
  ic_comm_free_memory(ctrl->ddr_rel_tbl);
  ic_comm_free_memory(ctrl->zcell_mng);
  wkl_lpm_release(&ctrl->trie);
  rec_store_release(ctrl);
  // The slot is fully cleared, is_used included, so dpp_route_init, which refuses a used slot, can
  // start it again.
  DPP_SE_FUN_T &f = p_se_cfg->fun[fun_id];
  f.type = 0;
  f.fun_id = 0;
  ic_comm_free_memory(ctrl);
  f.fun_ptr = nullptr;
  f.is_used = 0;
  return broken;
}

// ---- default routes ----
u32 dpp_route_def_insert(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 handle, u32 *stored, void *p_rst) {
  if (!ctrl->p_se_cfg) return invariant(__FILE__, __LINE__, "p_se_cfg");
  DPP_ROUTE_RESOURCE_POOL_T *pool = ctrl->p_pool;
  const DPP_ROUTE_DEF_KEY_T key = def_key(ctrl, vpn);
  PLIX_COMM_RB_NODE *found = nullptr;
  u32 *handles = nullptr;
  // The zblk_num and def_capacity checks keep away from trees that were never initialised.
  if (ctrl->zblk_num && plix_comm_rb_search(&ctrl->def_tree, &key, &found) == 0) handles = ctrl->def_handle;
  else if (pool->def_capacity && plix_comm_rb_search(&pool->def_tree, &key, &found) == 0) handles = pool->def_handle;
  if (handles) {
    if (ctrl->update_mode != 0) return DPP_ROUTE_RC_DEF_FULL;
    *stored = handles[found->index];
    const u32 rc = call_writer(ctrl, vpn, *stored, p_rst);
    return rc != 0 ? rc : DPP_ROUTE_RC_DEF_EXIST;
  }
  auto *dn = static_cast<DefNode *>(ic_comm_malloc_memory(sizeof(DefNode)));
  if (!dn) return CALL_FAIL(dev32(ctrl), "ic_comm_malloc_memory", PLIX_PAR_CHK_POINT_NULL);
  std::memset(dn, 0, sizeof *dn);
  dn->key = key;
  // The node's key points into its own DefNode, so the key lives exactly as long as the node.
  dn->node.p_key = &dn->key;
  u32 shared = 0;
  if (!(ctrl->zblk_num && plix_comm_rb_insert_index(&ctrl->def_tree, &dn->node, &found) == 0)) {
    if (!(pool->def_capacity && plix_comm_rb_insert_index(&pool->def_tree, &dn->node, &found) == 0)) {
      ic_comm_free_memory(dn);
      return DPP_ROUTE_RC_DEF_FULL;
    }
    shared = 1;
  }
  // The tree node's index is the slot in the handle array of the table that took it, private or
  // shared.
  const u32 slot = dn->node.index;
  u32 *slots = shared ? pool->def_handle : ctrl->def_handle;
  slots[slot] = handle;
  u32 rc = call_writer(ctrl, vpn, handle, p_rst);
  if (rc == 0) {
    rc = dpp_route_def_hw_write(ctrl, &key, slot, shared);
    if (rc != 0) rc = CALL_FAIL(dev32(ctrl), "dpp_route_def_hw_write", rc);
  }
  if (rc != 0) {  // nothing stays half done
    PLIX_COMM_RB_NODE *removed = nullptr;
    plix_comm_rb_delete(shared ? &pool->def_tree : &ctrl->def_tree, &key, &removed);
    slots[slot] = 0;
    ic_comm_free_memory(dn);
    return rc;
  }
  ++ctrl->def_num;
  return 0;
}

// Removes a vpn's default route from the private table, else from the shared one, and returns its
// handle. The software entry and slot are cleared before the hardware clear, so a failed hardware
// clear still leaves the route gone from the tables. def_num never goes below 0.
u32 dpp_route_def_delete(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 *handle) {
  const DPP_ROUTE_DEF_KEY_T key = def_key(ctrl, vpn);
  PLIX_COMM_RB_NODE *removed = nullptr;
  u32 shared = 0;
  if (!(ctrl->zblk_num && plix_comm_rb_delete(&ctrl->def_tree, &key, &removed) == 0)) {
    if (!(ctrl->p_pool->def_capacity && plix_comm_rb_delete(&ctrl->p_pool->def_tree, &key, &removed) == 0))
      return DPP_ROUTE_RC_DEF_NONE;
    shared = 1;
  }
  const u32 slot = removed->index;
  u32 *slots = shared ? ctrl->p_pool->def_handle : ctrl->def_handle;
  *handle = slots[slot];
  slots[slot] = 0;
  ic_comm_free_memory(reinterpret_cast<DefNode *>(removed));
  if (ctrl->def_num) --ctrl->def_num;
  const u32 rc = dpp_route_def_hw_clr(ctrl, slot, shared);
  return rc != 0 ? CALL_FAIL(dev32(ctrl), "dpp_route_def_hw_clr", rc) : 0;
}

// Private table first, then shared; DPP_ROUTE_RC_DEF_NONE when the vpn has neither.
u32 dpp_route_def_search(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 *handle) {
  const DPP_ROUTE_DEF_KEY_T key = def_key(ctrl, vpn);
  PLIX_COMM_RB_NODE *found = nullptr;
  if (ctrl->zblk_num && plix_comm_rb_search(&ctrl->def_tree, &key, &found) == 0) {
    *handle = ctrl->def_handle[found->index];
    return 0;
  }
  if (ctrl->p_pool && ctrl->p_pool->def_capacity && plix_comm_rb_search(&ctrl->p_pool->def_tree, &key, &found) == 0) {
    *handle = ctrl->p_pool->def_handle[found->index];
    return 0;
  }
  return DPP_ROUTE_RC_DEF_NONE;
}

// ---- insert, delete ----
u32 dpp_route_insert(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key) {
  if (!p_se_cfg || !key) return NULL_FAIL(p_se_cfg ? p_se_cfg->dev_id : 0);
  return dpp_comm::with_opr_mutex(__FILE__, __LINE__, __func__, p_se_cfg->dev_id, DPP_ROUTE_LPM_MUTEX,
                                  [&] { return insert_body(p_se_cfg, fun_id, key); });
}

u32 dpp_route_delete(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key) {
  if (!p_se_cfg || !key) return NULL_FAIL(p_se_cfg ? p_se_cfg->dev_id : 0);
  const u32 rc = dpp_comm::with_opr_mutex(__FILE__, __LINE__, __func__, p_se_cfg->dev_id, DPP_ROUTE_LPM_MUTEX,
                                          [&] { return delete_body(p_se_cfg, fun_id, key); });
  // The simulator is told only about successful deletes, after the mutex is released.
  if (rc == 0) dpp_se_simulator_insert_delete_lpm(p_se_cfg->dev_id, fun_id, 1, key);
  return rc;
}

// ---- search ----
u32 dpp_route_search(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key, u32 srh_mode) {
  if (!p_se_cfg || !key) return NULL_FAIL(p_se_cfg ? p_se_cfg->dev_id : 0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  u32 rc = slot_check_srh(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  if (srh_mode < 1 || srh_mode > 2) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],srh_mode is invalid", DPP_ROUTE_RC_SRH_MODE);
    return DPP_ROUTE_RC_SRH_MODE;
  }
  // The debug search is given the id stored in the slot, which slot_check_srh has already matched
  // to fun_id.
  if (srh_mode == 2) return dpp_route_search_dbg(p_se_cfg, p_se_cfg->fun[fun_id].fun_id, key, 2);
  Key k{};
  if ((rc = load_key(ctrl, key, "op_search", &k)) != 0) return rc;
  u32 handle = 0;
  rc = hw_walk(ctrl, k, &handle, k.p_rst);
  if (rc == DPP_ROUTE_RC_NOT_FOUND) return default_hit(ctrl, key, k.vpn);
  if (rc != 0) return rc;
  PLIX_COMM_TRACE_INFO("\n lpm handle = 0x%x", handle);
  set_handle_out(ctrl, key, handle);
  return 0;
}

// Searches the software trie and reports where the result sits in SRAM and DDR. Mode 1 is a
// best-match search that falls back to the default route. Any other mode first tries the default
// route for a mask-0 key, then searches for the key at its own length.
u32 dpp_route_search_dbg(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key, u32 srh_mode) {
  if (!p_se_cfg || !key) return NULL_FAIL(p_se_cfg ? p_se_cfg->dev_id : 0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  u32 rc = slot_check_srh(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  Key k{};
  if ((rc = load_key(ctrl, key, "op_search", &k)) != 0) return rc;
  WKL_LPM_NODE *node = nullptr;
  u32 handle = 0;
  if (srh_mode == 1) {
    u32 def = 0;
    const bool has_def = dpp_route_def_search(ctrl, k.vpn, &def) == 0;
    if (wkl_lpm_trie_srh(&ctrl->trie.root, k.bytes, 0, 1, &node, 0) != 0) {
      if (has_def) return default_hit(ctrl, key, k.vpn);
      PLIX_COMM_TRACE_INFO("\n srh fail ");
      return DPP_ROUTE_RC_NOT_FOUND;
    }
    const u32 stored = info_of(node)->handle;
    // Non-DDR instances use the stored handle as is. On DDR instances only a stored handle with
    // kMarker set is a real route, and its marker is masked off; otherwise the vpn's default
    // handle is used, 0 when there is none.
    handle = !ctrl->is_ddr ? stored : (stored & kMarker) ? stored & kHandleMask : def;
  } else {
    if (k.mask_len == 0 && default_hit(ctrl, key, k.vpn) == 0) return 0;
    if (wkl_lpm_trie_srh(&ctrl->trie.root, k.bytes, k.key_len, srh_mode, &node, 0) != 0) {
      PLIX_COMM_TRACE_INFO("\n srh fail ");
      return DPP_ROUTE_RC_NOT_FOUND;
    }
    // DDR handles drop the marker bits through kHandleMask.
    handle = ctrl->is_ddr ? info_of(node)->handle & kHandleMask : info_of(node)->handle;
  }
  const DPP_ROUTE_INFO_T *ri = info_of(node);
  // A route with no SRAM item reports SRAM address 0.
  const u32 sram = ri->item ? ri->item->hw_addr : 0;
  if (ri->ddr_cnt == 0) {
    PLIX_COMM_TRACE_INFO("\n [Search Rst] Rst in sram ! ");
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_addr = 0x%x ", sram);
    fill_rst(k.p_rst, sram, false, 0);
  } else {
    const WKL_LPM_NODE *owner = node->p_owner;
    const u32 n = n_of(ctrl);
    // The DDR item is chosen by the n key bits that follow the owner's length, and bits past the
    // node's own length count as 0. Example: n 2, owner length 24, node bits 24 and 25 equal to 1
    // and 0 give sel 2, that is ddr_base + 2.
    u32 sel = 0;
    for (u32 i = 0; i < n; ++i) {
      const u32 pos = owner->key_len + i;
      sel = sel << 1 | (pos < node->key_len ? wkl_lpm_key_bit(node->key, pos) : 0);
    }
    const u32 ddr = dpp_route_get_ddr_abs_addr(ri->ram_node->ddr_base + sel, ctrl);
    PLIX_COMM_TRACE_INFO("\n [Search Rst] Rst in ddr ! ");
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_addr = 0x%x ,ddr_addr = 0x%x", sram, ddr);
    fill_rst(k.p_rst, sram, true, ddr);
  }
  PLIX_COMM_TRACE_INFO("\n lpm handle = 0x%x", handle);
  set_handle_out(ctrl, key, handle);
  return 0;
}

}  // extern "C"

namespace dpp_route {

namespace {
// Compares the first bits leading bits of two address word arrays, word by word; bits 0 is always
// a match. bits 40 compares word 0 fully and the top 8 bits of word 1.
bool prefix_eq(const u32 *a, const u32 *b, u32 bits) {
  for (u32 w = 0; w < 4 && bits; ++w) {
    const u32 take = bits >= 32 ? 32 : bits;
    const u32 mask = 0xFFFFFFFFu << (32 - take);
    if ((a[w] ^ b[w]) & mask) return false;
    bits -= take;
  }
  return true;
}

// Best SRAM match so far: its prefix length, handle, DDR block index (0 when none) and the address
// of the row it was read from.
struct Hit {
  bool found = false;
  u32 mask_len = 0;
  u32 handle = 0;
  u32 ddr_index = 0;
  u32 sram_addr = 0;
};

// Reads one RAM row and keeps the longest matching key.
u32 scan_ram_row(DPP_LPM_CTRL_T *ctrl, u32 hw_addr, const Key &k, Hit *best) {
  u8 data[DPP_SE_ITEM_BYTES];
  // Reads the 512-bit row. Byte 0 carries the family flag in bit 7 and the short-layout flag in
  // bit 6, so rows of the other family are skipped.
  u32 rc = dpp_se_alg_ind_read(ctrl->p_se_cfg->dev_id64, hw_addr, 512, data);
  if (rc != 0) return CALL_FAIL(dev32(ctrl), "dpp_se_alg_ind_read", rc);
  const bool v4 = data[0] & 0x80;
  if (v4 != (ctrl->route_mode == DPP_ROUTE_MODE_V4)) return 0;
  const bool is_short = data[0] & 0x40;
  // Item types: V4 is 1 for SRAM and 2 for DDR; V6 short is 13 or 14 and V6 long is 7 or 8, the
  // second of each pair on DDR instances.
  const u32 type = v4 ? (ctrl->is_ddr ? 2 : 1) : (is_short ? (ctrl->is_ddr ? 14 : 13) : (ctrl->is_ddr ? 8 : 7));
  for (u32 i = 0; i < dpp_route_get_item_num(type); ++i) {
    DPP_ROUTE_HW_KEY_T e{};
    if (!ram_row_key(data, type, i, &e)) continue;
    if (e.vpn != (k.vpn & 0xFFFF) || !prefix_eq(e.ip, k.ip, e.mask_len)) continue;
    // The match must be strictly longer, so of equal lengths the first item found is kept.
    if (!best->found || e.mask_len > best->mask_len) {
      *best = Hit{true, e.mask_len, e.handle, e.ddr_index, hw_addr};
    }
  }
  return 0;
}
}  // namespace

// Decodes item k of a RAM row into the common key form. k must be below the type's item count and
// its valid bit, read at top - k, must be set. Types up to 2 are V4 items and the rest V6.
bool ram_row_key(const u8 *data, u32 type, u32 k, DPP_ROUTE_HW_KEY_T *out) {
  u32 top = 0, cnt = 0, width = 0, valid = 0;
  if (dpp_route_item_valid_bits(type, &top, &cnt, &width) != 0 || k >= cnt) return false;
  plix_comm_read_bits(data, width, &valid, top - k, 1);
  if (!valid) return false;
  if (type <= 2) {
    DPP_ROUTE_ENTRY4_T e{};
    if (dpp_construct_entry4_ram(data, type, k, &e) != 0) return false;
    *out = DPP_ROUTE_HW_KEY_T{e.vpn, e.mask_len, {e.ip, 0, 0, 0}, e.handle, e.ddr_addr};
  } else {
    DPP_ROUTE_ENTRY6_T e{};
    if (dpp_construct_entry6_ram(data, type, k, &e) != 0) return false;
    *out = DPP_ROUTE_HW_KEY_T{e.vpn, e.mask_len, {e.ip[0], e.ip[1], e.ip[2], e.ip[3]}, e.handle, e.ddr_addr};
  }
  return true;
}

// Decodes item k of a DDR row. DDR items do not hold the leading dpp_route_get_mask_len(type)
// address bits, so the set bits of lead are ORed into those places. The handle gets kMarker, which
// marks it as a real route in hw_walk.
bool ddr_row_key(const DPP_LPM_CTRL_T *ctrl, const u8 *data, u32 type, u32 k, const u32 *lead, DPP_ROUTE_HW_KEY_T *out) {
  u32 top = 0, cnt = 0, width = 0, valid = 0;
  if (dpp_route_item_valid_bits(type, &top, &cnt, &width) != 0 || k >= cnt) return false;
  plix_comm_read_bits(data, width, &valid, top - k, 1);
  if (!valid) return false;
  *out = DPP_ROUTE_HW_KEY_T{};
  if (ctrl->route_mode == DPP_ROUTE_MODE_V4) {
    DPP_ROUTE_ENTRY4_T e{};
    if (dpp_construct_entry4_ddr(data, type, k, &e) != 0) return false;
    out->ip[0] = e.ip;
    out->mask_len = e.mask_len;
    out->handle = e.handle | kMarker;  // routes in DDR are real routes
  } else {
    DPP_ROUTE_ENTRY6_T e{};
    if (dpp_construct_entry6_ddr(data, type, k, &e) != 0) return false;
    for (u32 w = 0; w < 4; ++w) out->ip[w] = e.ip[w];
    out->mask_len = e.mask_len;
    out->handle = e.handle | kMarker;
  }
  for (u32 b = 0; b < dpp_route_get_mask_len(type); ++b)
    if (lead[b >> 5] >> (31 - (b & 31)) & 1u) out->ip[b >> 5] |= 1u << (31 - (b & 31));
  return true;
}

// Longest-prefix search in hardware. Each used zcell gives one row, chosen by row_of from the
// zcell's mask length, and each such row is scanned for the longest match. On DDR instances a
// match that owns a DDR block then has that block's item read, which may hold a longer route.
// Returns DPP_ROUTE_RC_NOT_FOUND when nothing matches or a DDR-mode hit is not a real route.
u32 hw_walk(DPP_LPM_CTRL_T *ctrl, const Key &k, u32 *handle, DPP_ROUTE_SRH_RST_T *rst) {
  Hit best;
  for (PLIX_COMM_DLINK_NODE *n = ctrl->zcell_used_list.first; n; n = n->next) {
    const auto *zc = static_cast<const DPP_SE_ZCELL_T *>(n->data);
    u32 mask_len = 0;
    u32 rc = dpp_route_zcell_mask_len_get(ctrl->p_se_cfg->dev_id64, zc->zcell_id, &mask_len);
    if (rc != 0) return CALL_FAIL(dev32(ctrl), "dpp_route_zcell_mask_len_get", rc);
    const u32 row = row_of(ctrl, k.bytes, mask_len, zc->zcell_id);
    // A row this instance holds no item in may still carry what an instance
    // destroyed before left there (destroy writes nothing).
    if (!zc->items[row].valid) continue;
    // RAM row address: the low 7 bits of the zcell id above a 9-bit row, plus the RAM base. zcell
    // 3 with row 5 gives 0x605 plus the base.
    if ((rc = scan_ram_row(ctrl, (zc->zcell_id & 0x7F) << 9 | row | DPP_ROUTE_RAM_HW_BASE, k, &best)) != 0) return rc;
  }
  if (!best.found) return DPP_ROUTE_RC_NOT_FOUND;
  const u32 owner_len = best.mask_len;
  bool in_ddr = false;
  u32 ddr_row = 0;
  u32 route_len = owner_len;
  if (ctrl->is_ddr && best.ddr_index) {
    const u32 n = n_of(ctrl);
    const u32 wbits = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 32 : 128;
    u32 sel = 0;
    for (u32 i = 0; i < n; ++i) {
      const u32 pos = owner_len + i;
      sel = sel << 1 | (pos < wbits ? (k.ip[pos >> 5] >> (31 - (pos & 31)) & 1u) : 0);
    }
    // Example: ddr_index 4, n 2 and selector bits 1 and 1 give item 4 << 2 | 3 = 19.
    const u32 item_addr = (best.ddr_index << n) + sel;
    const u32 row = dpp_route_get_ddr_abs_addr(item_addr, ctrl);
    // The long V4 layout spans two parts, each read and scanned in turn.
    const u32 parts = (ctrl->route_mode == DPP_ROUTE_MODE_V4 && ctrl->ddr_long_layout) ? 2 : 1;
    for (u32 r = 0; r < parts; ++r) {
      u8 data[DPP_SE_ITEM_BYTES];
      const u32 rc = dpp_route_ddr_item_read(ctrl, item_addr, r, data);
      if (rc != 0) return CALL_FAIL(dev32(ctrl), "dpp_route_ddr_item_read", rc);
      const bool v4 = ctrl->route_mode == DPP_ROUTE_MODE_V4;
      u32 code = 0, type = 0;
      if (v4) {
        // A 4-bit code at a layout-dependent position names the item type relative to
        // dpp_route_get_ddr_em. Code 0 marks an empty part, and types outside 1 to 18 are ignored.
        plix_comm_read_bits(data, 256, &code, 245, 4);
        type = code + 3 - dpp_route_get_ddr_em(3);
      } else if (ctrl->ddr_long_layout) {
        plix_comm_read_bits(data, 512, &code, 501, 4);
        type = code + 9 - dpp_route_get_ddr_em(9);
      } else {
        plix_comm_read_bits(data, 384, &code, 373, 4);
        type = code + 15 - dpp_route_get_ddr_em(15);
      }
      if (code == 0) continue;
      if (type < 1 || type > 18) continue;
      for (u32 i = 0; i < dpp_route_get_item_num(type); ++i) {
        DPP_ROUTE_HW_KEY_T e{};
        if (!ddr_row_key(ctrl, data, type, i, k.ip, &e)) continue;
        const u32 *ip = e.ip, mask_len = e.mask_len, h = e.handle;
        // route_len starts at the SRAM owner's length, so only a strictly longer DDR match
        // replaces the SRAM result.
        if (mask_len > route_len && prefix_eq(ip, k.ip, mask_len)) {
          route_len = mask_len;
          best.handle = h;
          in_ddr = true;
          ddr_row = row;
        }
      }
    }
  }
  if (ctrl->is_ddr) {
    // An SRAM-only match whose handle lacks kMarker is a block owner, not a route, and counts as a
    // miss.
    if (!(best.handle & kMarker)) return DPP_ROUTE_RC_NOT_FOUND;
    best.handle &= kHandleMask;
  }
  if (!in_ddr) {
    PLIX_COMM_TRACE_INFO("\n [Search Rst] Rst in sram ! ");
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_mask = %d !", owner_len + 16);
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_addr = 0x%x ", best.sram_addr);
    fill_rst(rst, best.sram_addr, false, 0);
  } else {
    PLIX_COMM_TRACE_INFO("\n [Search Rst] Rst in ddr ! ");
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_mask = %d ,ddr_mask = %d ! ", owner_len + 16, route_len + 16);
    PLIX_COMM_TRACE_INFO("\n [Search Rst] sram_addr = 0x%x ,ddr_addr = 0x%x", best.sram_addr, ddr_row);
    fill_rst(rst, best.sram_addr, true, ddr_row);
  }
  *handle = best.handle;
  return 0;
}

}  // namespace dpp_route
