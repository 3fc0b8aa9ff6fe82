// Debug-shell prints of the route manager and the raw item decoder.
#include <cctype>
#include <vector>

#include "dpp_route_internal.h"

using namespace dpp_route;

// Scratch text shared by the two buffer commands: dpp_route_buf_diag_str writes into it and
// dpp_route_buf_diag_parse reads hex digits from it. Byte 255 is kept 0 so the text always ends
// inside the 256 bytes.
char g_dpp_route_diag_buf[256] = {};

extern "C" {

// Prints the fixed build lines in order and always returns 0. dpp_route_show_cfg ends by calling
// it, so its result is also the result of a successful statistics print.
u32 dpp_se_show_lpm_ver(void) {
  static const char *const lines[] = {"version: 23-09-08 10.32_svn405;\n", "RELEASE VERSION;\n", "NEW_TOP_CONDITION_EN;\n",
                                      "INHERIT_MODIFY;\n", "FULL_MASK_REPLICATION_OPTIMIZE;\n", "IS_FULL_MODIFY;\n"};
  for (const char *l : lines) PLIX_COMM_PRINT("%s", l);
  return 0;
}

u32 dpp_route_show_cfg(DPP_SE_CFG_T *p_se_cfg, u32 fun_id) {
  // A missing config is reported through dpp_comm::null_point. A nonzero code from slot_check is
  // passed back unchanged, and then nothing is printed.
  if (!p_se_cfg) return dpp_comm::null_point(__FILE__, __LINE__, __func__, 0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  const u32 rc = slot_check(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  const bool v4 = ctrl->route_mode == DPP_ROUTE_MODE_V4;
  PLIX_COMM_PRINT("|====== mono_zblock_use ======= \n");
  PLIX_COMM_PRINT("|= mono_zblk_num         :%d\n", ctrl->zblk_num);
  PLIX_COMM_PRINT("|= used_block            : ");
  for (u32 i = 0; i < ctrl->zblk_num; ++i) PLIX_COMM_PRINT("%d ", ctrl->zblk_idx[i]);
  PLIX_COMM_PRINT("\n");
  PLIX_COMM_PRINT("\n ========================route stat start====================");
  // The is_lr column is derived, not stored: it prints 1 when ddr_long_layout is 0 and 0
  // otherwise.
  PLIX_COMM_PRINT(v4 ? "\n type = IPV4 ,is_ddr = %d ,shift_n = %d ,is_lr = %d \n"
                     : "\n type = IPV6 ,is_ddr = %d ,shift_n = %d ,is_lr = %d \n",
                  ctrl->is_ddr, ctrl->shift, ctrl->ddr_long_layout == 0 ? 1 : 0);
  PLIX_COMM_PRINT("\n funid            = %d ", ctrl->fun_id);
  PLIX_COMM_PRINT("\n entry_num        = %-8d    ,def_num         = %-4d", ctrl->entry_num, ctrl->def_num);
  const u32 zcells = ctrl->zcell_used_list.count;
  // The fill rate is the share of the used zcells' rows that hold RAM items. For example, 300
  // items in 4 zcells gives 300 * 100 / (4 * DPP_SE_ZCELL_ROWS). Widening to u64 keeps the product
  // from overflowing 32 bits, and no used zcells gives 0 instead of a division by zero.
  const u32 fill = zcells ? static_cast<u32>(u64{ctrl->ram_item_cnt} * 100 / (u64{zcells} * DPP_SE_ZCELL_ROWS)) : 0;
  PLIX_COMM_PRINT("\n zcell_num        = %-8d    ,zcell_fillrate  = %d%%", zcells, fill);
  // The pool keeps one DDR parameter set per address family: index 0 for IPv4 and index 1 for
  // IPv6. The pool pointer is dereferenced here even when the instance does not use DDR.
  const DPP_ROUTE_DDR_PARA_T &p = ctrl->p_pool->ddr[v4 ? 0 : 1];
  u32 ddr_items = 0;
  // DDR items are counted only when the instance uses DDR and the pool's set has a nonzero
  // item_num. The block count is shifted by n_of(ctrl) and doubled for IPv6 or for the IPv4 long
  // layout.
  if (ctrl->is_ddr && p.item_num) {
    ddr_items = ctrl->ddr_blk_cnt << n_of(ctrl);
    if (!v4 || ctrl->ddr_long_layout) ddr_items *= 2;
  }
  PLIX_COMM_PRINT("\n item_used_ram    = %-8d    ,item_used_ddr   = %-8d", ctrl->ram_item_cnt, ddr_items);
  PLIX_COMM_PRINT("\n full_cnt_ram     = %-8d    ,full_cnt_ddr    = %-8d", ctrl->full_cnt_ram, ctrl->full_cnt_ddr);
  // The zcell percentage compares this instance's used zcells with everything it could use: its
  // own used and free lists plus the pool's free list. For example, 30 used, 50 own free and 20
  // pool free give 30%.
  const u32 all = zcells + ctrl->zcell_free_list.count + ctrl->p_pool->zcell_free_list.count;
  const u32 zpct = all ? zcells * 100 / all : 0;
  // The DDR percentage uses the same item_num guard as the count above, so a zero item_num prints
  // 0 instead of dividing by zero.
  const u32 dpct = ctrl->is_ddr && p.item_num ? static_cast<u32>(u64{ddr_items} * 100 / p.item_num) : 0;
  PLIX_COMM_PRINT("\n\n zcell_used_pencent  = %d%% ,ddr_used_penct = %d%%", zpct, dpct);
  if (ctrl->is_ddr && p.item_num && p.stack)
    PLIX_COMM_PRINT("\n DDR index total = %-8d, free_cnt = %-8d, use_cnt = %-8d", p.stack->capacity, p.stack->free_num,
                    p.stack->used_num);
  // These three lines show global counters, so they are the same whichever fun_id is asked for.
  PLIX_COMM_PRINT("\n construct_cnt      = %-8d", g_dpp_cons_cnt);
  PLIX_COMM_PRINT("\n v4_ram_cnt    = %-8d  ,v4_hbm_cnt = %-8d", g_v4_ram_cnt, g_v4_ddr_cnt);
  PLIX_COMM_PRINT("\n squezz_cnt    = %-8d  ,try_squezz_cnt = %-8d", g_dpp_squezz_cnt, g_dpp_try_squezz_cnt);
  PLIX_COMM_PRINT("\n ========================route stat end======================\n");
  return dpp_se_show_lpm_ver();
}

u32 dpp_route_show_rammask_info(DPP_SE_CFG_T *p_se_cfg, u32 fun_id) {
  if (!p_se_cfg) return dpp_comm::null_point(__FILE__, __LINE__, __func__, 0);
  DPP_LPM_CTRL_T *ctrl = nullptr;
  const u32 rc = slot_check(p_se_cfg, fun_id, &ctrl);
  if (rc != 0) return rc;
  // Each histogram has one slot per length from 0 to lens - 1: 49 slots for IPv4 and 145 for IPv6.
  // A length at or beyond lens is left out of the counts instead of writing past the vector.
  const u32 lens = ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 49 : 145;
  std::vector<u32> zml(lens, 0), rml(lens, 0);
  // The zcell histogram counts each used zcell once under its own mask_len. The RAM histogram
  // counts every key on every valid item under the key length of its trie node, so one zcell can
  // add many RAM counts.
  for (PLIX_COMM_DLINK_NODE *n = ctrl->zcell_used_list.first; n; n = n->next) {
    const auto *zc = static_cast<const DPP_SE_ZCELL_T *>(n->data);
    if (zc->mask_len < lens) ++zml[zc->mask_len];
    for (const DPP_ROUTE_ITEM_T &it : zc->items) {
      if (!it.valid) continue;
      for (PLIX_COMM_DLINK_NODE *k = it.key_list.first; k; k = k->next) {
        const u32 len = static_cast<const DPP_ROUTE_RAM_NODE_T *>(k->data)->p_trie_node->key_len;
        if (len < lens) ++rml[len];
      }
    }
  }
  PLIX_COMM_PRINT("\n ================MASK_STAT===================== ");
  for (u32 i = 0; i < lens; ++i)
    PLIX_COMM_PRINT("\n mask_len = %3d ,zcell_ml : %4d   , ram_ml : %7d  ", i, zml[i], rml[i]);
  PLIX_COMM_PRINT("\n\n ");
  return 0;
}

// Copies text into the shared buffer at position start and echoes the result. Bytes before start
// keep whatever was there earlier, which lets a long key be built up in pieces.
u32 dpp_route_buf_diag_str(u32 start, const char *text) {
  if (!text) return dpp_comm::null_point(__FILE__, __LINE__, __func__, 0);
  PLIX_COMM_PRINT("\n srh key is :%s\n", text);
  // A start past the last byte prints a notice and still returns 0, leaving the buffer untouched.
  if (start > 255) {
    PLIX_COMM_PRINT("start too big :%d\n", start);
    return 0;
  }
  u32 len = static_cast<u32>(std::strlen(text));
  // Truncation keeps the copied bytes at or below index 254. For example, start 250 with a
  // 10-character text copies 5 bytes into 250..254, and the terminator lands at 255.
  if (start + len > 255) {
    len = 255 - start;
    PLIX_COMM_PRINT("start %d, len change to %d\n", start, len);
  }
  std::memcpy(g_dpp_route_diag_buf + start, text, len);
  if (start + len < sizeof g_dpp_route_diag_buf) g_dpp_route_diag_buf[start + len] = 0;
  g_dpp_route_diag_buf[255] = 0;
  PLIX_COMM_PRINT("\n buf is :%s\n", g_dpp_route_diag_buf);
  return 0;
}

// Packs the hex digits of the shared buffer into 64 bytes, two digits per byte with the high
// nibble first. Characters that are not hex digits are skipped. For example, "1a:2B" gives bytes
// 0x1a and 0x2b. An odd number of digits leaves the last low nibble 0.
u32 dpp_route_buf_diag_parse(u32 flags) {
  PLIX_COMM_PRINT("\n srh type is :%x\n", flags);
  u8 bytes[64] = {};
  u32 digits = 0;
  // Scanning stops at the terminator, at index 255, or after 128 digits, the most the 64 bytes can
  // hold.
  for (u32 i = 0; i < 255 && g_dpp_route_diag_buf[i] && digits < 128; ++i) {
    const char c = g_dpp_route_diag_buf[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const u32 v = std::isdigit(static_cast<unsigned char>(c)) ? static_cast<u32>(c - '0')
                                                              : static_cast<u32>(std::tolower(c) - 'a' + 10);
    bytes[digits / 2] = static_cast<u8>(bytes[digits / 2] | (digits % 2 ? v : v << 4));
    ++digits;
  }
  return dpp_route_parse_item(flags, bytes);
}

// Decodes one 64-byte item dump: it prints the dump in rows of 16 bytes, works out the item type
// from the flags and the dump, then prints every entry whose valid bit is set.
u32 dpp_route_parse_item(u32 flags, const u8 *dump) {
  if (!dump) return dpp_comm::null_point(__FILE__, __LINE__, __func__, 0);
  for (u32 i = 0; i < 64; ++i) {
    if (i % 16 == 0) PLIX_COMM_PRINT("\n0x");
    PLIX_COMM_PRINT("%02x", dump[i]);
  }
  PLIX_COMM_PRINT("\n");
  // Flag bits: 1 RAM, 2 IPv4, 4 DDR and 8 lr. The RAM bit only matters when the DDR bit is clear,
  // and the lr bit only matters on the IPv6 DDR path.
  const bool ram = flags & 1, v4 = flags & 2, ddr = flags & 4, lr = flags & 8;
  u32 type = 0;
  // A non-DDR item is read as 512 bits. Bit 511 must agree with the IPv4 flag (1 for IPv4, 0 for
  // IPv6). For IPv6, bit 510 picks types 13/14 over 7/8, and the RAM flag picks the first of each
  // pair.
  if (!ddr) {
    u32 f511 = 0, f510 = 0;
    plix_comm_read_bits(dump, 512, &f511, 511, 1);
    plix_comm_read_bits(dump, 512, &f510, 510, 1);
    if (v4) {
      if (f511 != 1) {
        PLIX_COMM_PRINT("\r\n v4v6 flag in ram[%d] dont match with arg v4", f511);
        return 1;
      }
      type = ram ? 1 : 2;
    } else {
      if (f511 != 0) {
        PLIX_COMM_PRINT("\r\n v4v6 flag in ram[%d] dont match with arg v6", f511);
        return 1;
      }
      type = f510 ? (ram ? 13 : 14) : (ram ? 7 : 8);
    }
  } else {
    // In DDR the type code is a 4-bit field whose position depends on the item width: 256 bits for
    // IPv4, 512 for IPv6 without lr, 384 for IPv6 with lr. The code is checked against a range of
    // dpp_route_get_ddr_em values and shifted into types 3–6, 9–12 or 15–18. For example, a code
    // one above dpp_route_get_ddr_em(9) gives type 10.
    u32 code = 0;
    if (v4) {
      plix_comm_read_bits(dump, 256, &code, 245, 4);
      if (code < dpp_route_get_ddr_em(3) || code > dpp_route_get_ddr_em(6)) {
        PLIX_COMM_PRINT("\r\n v4 ddr_em[%d] error ", code);
        return 1;
      }
      type = code + 3 - dpp_route_get_ddr_em(3);
    } else if (!lr) {
      plix_comm_read_bits(dump, 512, &code, 501, 4);
      if (code < dpp_route_get_ddr_em(9) || code > dpp_route_get_ddr_em(12)) {
        PLIX_COMM_PRINT("\r\n v6_nolr ddr_em[%d] error ", code);
        return 1;
      }
      type = code + 9 - dpp_route_get_ddr_em(9);
    } else {
      plix_comm_read_bits(dump, 384, &code, 373, 4);
      if (code < dpp_route_get_ddr_em(15) || code > dpp_route_get_ddr_em(18)) {
        PLIX_COMM_PRINT("\r\n v6 ddr_em[%d] error ", code);
        return 1;
      }
      type = code + 15 - dpp_route_get_ddr_em(15);
    }
    if (type < 1 || type > 18) {
      PLIX_COMM_PRINT("\r\n item_type error");
      return 1;
    }
  }
  u32 top = 0, cnt = 0, width = 0;
  // dpp_route_item_valid_bits supplies the slot count, the item width in bits and the position of
  // slot 0's valid bit. Slot k's valid bit sits k positions below that.
  dpp_route_item_valid_bits(type, &top, &cnt, &width);
  std::vector<DPP_ROUTE_ENTRY4_T> e4;
  std::vector<DPP_ROUTE_ENTRY6_T> e6;
  for (u32 k = 0; k < cnt; ++k) {
    u32 valid = 0;
    plix_comm_read_bits(dump, width, &valid, top - k, 1);
    if (!valid) continue;
    // Types 1–6 hold IPv4 entries and the rest hold IPv6 entries. Types 1–2 and 7, 8, 13, 14 are
    // RAM layouts, and every other type is built by the DDR constructors.
    if (type <= 6) {
      DPP_ROUTE_ENTRY4_T e{};
      if (type <= 2) dpp_construct_entry4_ram(dump, type, k, &e);
      else dpp_construct_entry4_ddr(dump, type, k, &e);
      e4.push_back(e);
    } else {
      DPP_ROUTE_ENTRY6_T e{};
      if (type == 7 || type == 8 || type == 13 || type == 14) dpp_construct_entry6_ram(dump, type, k, &e);
      else dpp_construct_entry6_ddr(dump, type, k, &e);
      e6.push_back(e);
    }
  }
  PLIX_COMM_PRINT("\r**************PARSE RST******************\n");
  // key_num counts only the slots whose valid bit was set.
  PLIX_COMM_PRINT("\r key_num = %d , mode : %s\n", static_cast<u32>(e4.size() + e6.size()), dpp_route_type_str(type));
  for (size_t i = 0; i < e4.size(); ++i)
    PLIX_COMM_PRINT("\r KEY[%d]: vpn = 0x%04x,mask_len = %d,handle = 0x%05x,ddr_addr = 0x%x;\r\n            ipadd = "
                    "0x%08x;\r\n            ddr_mode = 0x%08x;\n",
                    static_cast<u32>(i), e4[i].vpn, e4[i].mask_len, e4[i].handle, e4[i].ddr_addr, e4[i].ip, e4[i].ddr_mode);
  for (size_t i = 0; i < e6.size(); ++i)
    PLIX_COMM_PRINT("\r\n KEY[%d]: vpn = 0x%04x,mask_len = %d,handle = 0x%05x,ddr_addr = 0x%x;\r\n            ip[0] = "
                    "0x%08x;ip[1] = 0x%08x;ip[2] = 0x%08x;ip[3] = 0x%08x;\n",
                    static_cast<u32>(i), e6[i].vpn, e6[i].mask_len, e6[i].handle, e6[i].ddr_addr, e6[i].ip[0], e6[i].ip[1],
                    e6[i].ip[2], e6[i].ip[3]);
  return 0;
}

}  // extern "C"
