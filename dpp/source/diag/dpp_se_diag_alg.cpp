// SE diagnostics of the LPM configuration and the ALG zblocks: route search
// with its item dump, configuration prints, row reads and writes, zgroup checks.
#include <cstring>

#include "dpp_route.h"
#include "dpp_se_diag_internal.h"

namespace {

// The LPM function id of IPv4; adding v4v6_flag (0 or 1) gives 4 for IPv4 and 5 for IPv6, the same
// two ids the configuration clear passes to dpp_se_lpm_config_set.
constexpr u32 kFunV4 = 4;

// Assembles four bytes with the first one most significant: {0x12, 0x34, 0x56, 0x78} gives
// 0x12345678. It turns the route result's SRAM and DDR address bytes into a row address.
u32 be32(const u8 *b) {
  return static_cast<u32>(b[0]) << 24 | static_cast<u32>(b[1]) << 16 | static_cast<u32>(b[2]) << 8 | b[3];
}

// Fills all 16 words from one choice. Pattern 0..3 takes a fixed word from kFixed, pattern 4 draws
// a new random value for each word, and pattern 5 (the zgroup check allows 0..5) writes the row's
// own address into every word.
void fill(u32 pattern, u32 addr, u32 w[16]) {
  static constexpr u32 kFixed[4] = {0, 0x55555555, 0xAAAAAAAA, 0xFFFFFFFF};
  for (u32 i = 0; i < 16; ++i) w[i] = pattern < 4 ? kFixed[pattern] : pattern == 4 ? plix_comm_random() : addr;
}

// The LPM configuration lines of a print, up to and with the AS part.
u32 lpm_cfg_head(const char *func, u32 dev_id, u32 v4v6_flag, u32 table_id) {
  u32 shift = 0, ddr_en = 0, addr_sel = 0;
  u32 rc = dpp_se_lpm_config_get(dev_id, kFunV4 + v4v6_flag, &shift, &ddr_en, &addr_sel);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_lpm_config_get", dev_id, rc);
  PLIX_COMM_PRINT("|============ %s ===============\n", v4v6_flag ? "ipV6" : "ipV4");
  PLIX_COMM_PRINT("|= ddr_shift_sel         :%d (0/1-0b.2-4b.3-5b)\n", static_cast<int>(shift));
  PLIX_COMM_PRINT("|= ddr_en                :%d (0-no_hbm 1-mix)\n", static_cast<int>(ddr_en));
  PLIX_COMM_PRINT("|= ddr_addr_sel          :%d (1-512b, 0-v4_256b/v6_384b)\n", static_cast<int>(addr_sel));
  // The DDR (HBM) part is read only when ddr_en is 1; the smmu1 LPM table id is 1 for IPv4 and 2
  // for IPv6.
  if (ddr_en == 1) {
    u32 width = 0, ecc = 0, baddr = 0;
    rc = dpp_se_smmu1_lpm_tbl_cfg_get(dev_id, 1 + v4v6_flag, 1, &width, &ecc, &baddr);
    if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_lpm_hbm_baddr_get", dev_id, rc);
    PLIX_COMM_PRINT("|= ddr_baddr             :0x%X \n", baddr);
    PLIX_COMM_PRINT("\n");
    PLIX_COMM_PRINT("|= ecc_en                :%d   \n", static_cast<int>(ecc));
  }
  u32 as_en = 0, as_in_ddr = 0;
  rc = dpp_se_lpm_as_en_get(dev_id, &as_en, &as_in_ddr);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_lpm_as_en_get", dev_id, rc);
  PLIX_COMM_PRINT("|= as_en                 :%d (0-no_as 1-as_en)\n", static_cast<int>(as_en));
  // Without AS the head ends here and still returns success.
  if (as_en != 1) return 0;
  u32 width = 0, ecc = 0, baddr = 0;
  // The AS table sits either in DDR, read through smmu1 as table 3 or 4 by family, or in the eRam
  // chosen by table_id, read through smmu0.
  if (as_in_ddr == 1) {
    rc = dpp_se_smmu1_lpm_tbl_cfg_get(dev_id, 3 + v4v6_flag, 1, &width, &ecc, &baddr);
    if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_smmu1_lpm_tbl_cfg_get", dev_id, rc);
    PLIX_COMM_PRINT("|============ AS DDR ===============\n");
    PLIX_COMM_PRINT("|= as_baddr                 :0x%X \n", baddr);
    PLIX_COMM_PRINT("|= as_width_mode            :%d (0-128 1-256)\n", static_cast<int>(width));
    PLIX_COMM_PRINT("\n");
    PLIX_COMM_PRINT("|= as_ecc_en                :%d   \n", static_cast<int>(ecc));
  } else {
    rc = dpp_se_smmu0_lpm_as_cfg_get(dev_id, table_id, 1, &width, &baddr);
    if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_smmu0_lpm_as_cfg_get", dev_id, rc);
    PLIX_COMM_PRINT("|============ AS eRam[%d] ===============\n", static_cast<int>(table_id));
    PLIX_COMM_PRINT("|= as_baddr                 :0x%X \n", baddr);
    PLIX_COMM_PRINT("|= as_width_mode            :%d (0-1b 1-32 2-64 3-128..)\n", static_cast<int>(width));
  }
  return 0;
}

// Prints exactly count entries of list, so callers clamp count to the size of the list they pass.
void print_zblocks(u32 count, const u32 *list) {
  PLIX_COMM_PRINT("|====== zblock_use ======= \n");
  PLIX_COMM_PRINT("|= zblk_num              :%d\n", static_cast<int>(count));
  PLIX_COMM_PRINT("|= used_block            : ");
  for (u32 i = 0; i < count; ++i) PLIX_COMM_PRINT("%d ", static_cast<int>(list[i]));
  PLIX_COMM_PRINT("\n");
  PLIX_COMM_PRINT("|================end===========================\n");
}

// Zcell rows and zregs of zgroup, in the check's order; fn(addr, zblock, zcell, row_or_zreg, is_zreg).
template <typename Fn>
u32 zgroup_walk(u32 zgroup, Fn fn) {
  // Each zgroup holds 8 zblocks and each zblock 4 zcells, so zgroup 1 covers zblocks 8..15 and
  // zcells 32..63. A zcell row address puts the cell's low 7 bits at bit 9 above the row, so zcell
  // 33 row 5 is kZcellBase | 33 << 9 | 5. The first nonzero result of fn ends the walk and is
  // returned.
  for (u32 z = 8 * zgroup; z < 8 * zgroup + 8; ++z) {
    for (u32 c = 4 * z; c < 4 * z + 4; ++c)
      for (u32 r = 0; r < DPP_SE_ZCELL_ROWS; ++r)
        if (u32 rc = fn(se_diag::kZcellBase | (c & 0x7F) << 9 | r, z, c, r, false)) return rc;
    // After the zcell rows of each zblock come its four zregs; for these fn gets 0 as the zcell
    // and the zreg index in the row slot.
    for (u32 k = 0; k < 4; ++k)
      if (u32 rc = fn(se_diag::zreg_addr(z, k), z, 0, k, true)) return rc;
  }
  return 0;
}

}  // namespace

extern "C" {

// Keeps the first mask_len bits of a 128-bit address held as four words, word 0 most significant.
// With mask_len 40, word 0 is kept whole (keep 40), word 1 keeps its top 8 bits (0xFF000000), and
// words 2 and 3 become 0.
u32 diag_dpp_se_lpmv6_ip_conv(u32 ip0, u32 ip1, u32 ip2, u32 ip3, u32 mask_len, u32 *out) {
  const u32 dev_id = 0;
  SE_NULL_CHK(out);
  const u32 ip[4] = {ip0, ip1, ip2, ip3};
  for (u32 i = 0; i < 4; ++i) {
    const u32 keep = mask_len > 32 * i ? mask_len - 32 * i : 0;
    // A keep of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    out[i] = keep >= 32 ? ip[i] : keep == 0 ? 0 : ip[i] & (0xFFFFFFFFu << (32 - keep));
  }
  return 0;
}

u32 diag_dpp_se_lpm_search(u32 dev_id, u32 v4v6_flag, u32 vpn_id, u32 ip0, u32 ip1, u32 ip2, u32 ip3, u32 mask_len,
                           u32 hw_flag) {
  SE_DEV_CHK();
  SE_CHK(v4v6_flag, 0, 1);
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  if (se_cfg == nullptr) {
    PLIX_COMM_PRINT("no init \n");
    return DIAG_SE_RC_NO_SE_CFG;
  }
  DPP_ROUTE_SRH_RST_T rst{};
  // Both keys are built and both point at the same result; only the one that v4v6_flag picks is
  // searched, and the IPv6 key gets the masked address.
  DPP_ROUTE_KEY_V4_T k4{vpn_id, mask_len, ip0, 0, &rst};
  DPP_ROUTE_KEY_V6_T k6{vpn_id, mask_len, {}, 0, &rst};
  if (u32 rc = diag_dpp_se_lpmv6_ip_conv(ip0, ip1, ip2, ip3, mask_len, k6.ip)) return rc;
  const u32 fun_id = kFunV4 + v4v6_flag;
  void *key = v4v6_flag ? static_cast<void *>(&k6) : static_cast<void *>(&k4);
  // The hardware path walks the items the hardware holds (mode 1) so that it
  // shows what a lookup would find; the software path searches the trie.
  const bool hw = hw_flag == 1;
  const char *label = hw ? "hardware" : "software";
  u32 rc = hw ? dpp_route_search(se_cfg, fun_id, key, 1) : dpp_route_search_dbg(se_cfg, fun_id, key, 2);
  // This one return code is printed as a failed search and returned without the item dump; any
  // other nonzero code goes through the generic failure report.
  if (rc == 0x53006) {
    PLIX_COMM_PRINT("LPM search vpnid[%d] ip[0x%08x 0x%08x 0x%08x 0x%08x] in %s is fail, srh_mode is %s.\n",
                    static_cast<int>(vpn_id), ip0, ip1, ip2, ip3, label, "EQUAL");
    return rc;
  }
  if (rc != 0) return dpp_comm::call_fail_nodev(DPP_MODULE_PATH, __LINE__, __func__, "dpp_route_search", rc);
  PLIX_COMM_PRINT("LPM search vpnid[%d] ip[0x%08x 0x%08x 0x%08x 0x%08x] in %s is success, srh_mode is %s.\n",
                  static_cast<int>(vpn_id), ip0, ip1, ip2, ip3, label, "EQUAL");
  u32 shift = 0, ddr_en = 0, addr_sel = 0;
  rc = 0;
  // A result held in SRAM is dumped raw, read again as a 512-bit item and parsed. Parse flags bit
  // 0 means DDR is off and bit 1 means IPv4, so IPv4 without DDR gives 3.
  if (rst.sram_flag == 1) {
    PLIX_COMM_PRINT("sram_addr = 0x%02X%02X%02X%02X\n", rst.sram_addr[0], rst.sram_addr[1], rst.sram_addr[2],
                    rst.sram_addr[3]);
    const u32 addr = be32(rst.sram_addr);
    diag_dpp_se_alg_read512(dev_id, addr);
    u8 item[DPP_SE_ITEM_BYTES] = {};
    SE_CALL("dpp_se_alg_ind_read", dpp_se_alg_ind_read(dev_id, addr, 512, item));
    SE_CALL("dpp_se_lpm_config_get", dpp_se_lpm_config_get(dev_id, fun_id, &shift, &ddr_en, &addr_sel));
    const u32 flags = (ddr_en == 0 ? 1u : 0u) | (v4v6_flag == 0 ? 2u : 0u);
    SE_CALL("dpp_route_parse_item", dpp_route_parse_item(flags, item));
  }
  if (rst.ddr_flag == 1) {
    PLIX_COMM_PRINT("\n ddr_addr = 0x%02X%02X%02X%02X\n", rst.ddr_addr[0], rst.ddr_addr[1], rst.ddr_addr[2],
                    rst.ddr_addr[3]);
    const u32 ddr_addr = be32(rst.ddr_addr);
    u32 width = 0, ecc = 0, baddr = 0;
    SE_CALL("dpp_se_smmu1_lpm_tbl_cfg_get", dpp_se_smmu1_lpm_tbl_cfg_get(dev_id, 1 + v4v6_flag, 1, &width, &ecc, &baddr));
    PLIX_COMM_PRINT("ddr_baddr=0x%x,ecc_en=0x%x\n", baddr, ecc);
    u32 row[16] = {};
    // The smmu1 read takes the DDR address halved as its row index.
    SE_CALL("dpp_se_smmu1_data_ind_read", dpp_se_smmu1_data_ind_read(dev_id, baddr, ddr_addr >> 1, row));
    u8 bytes[DPP_SE_ITEM_BYTES];
    se_diag::words_to_be(row, 16, bytes);
    // Without a RAM item the configuration was not read: the 384-bit IPv6
    // layout is then assumed, as with ddr_addr_sel 0.
    const u32 flags = v4v6_flag == 0 ? 6u : 4u | (addr_sel == 0 ? 8u : 0u);
    if (dpp_route_parse_item(flags, bytes) != 0) PLIX_COMM_PRINT("dpp_route_parse_item fail0!\n");
    // The parser reads a whole 64-byte dump: the second half goes in alone,
    // zero-padded, never the bytes beyond the row.
    u8 second[DPP_SE_ITEM_BYTES] = {};
    std::memcpy(second, bytes + 32, 32);
    // Only the second parse decides the return code; a failure of the first parse is only printed.
    rc = dpp_route_parse_item(flags, second);
    if (rc != 0) PLIX_COMM_PRINT("dpp_route_parse_item fail1!\n");
  }
  // The handle is printed from whichever key was searched.
  PLIX_COMM_PRINT("\n lpm_handle = 0x%08X\n", v4v6_flag ? k6.handle : k4.handle);
  return rc;
}

u32 diag_dpp_se_lpm_cfg_prt(u32 dev_id, u32 v4v6_flag, u32 table_id) {
  SE_DEV_CHK();
  SE_CHK(v4v6_flag, 0, 1);
  if (u32 rc = lpm_cfg_head(__func__, dev_id, v4v6_flag, table_id)) return rc;
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  SE_NULL_CHK(se_cfg);
  const DPP_ROUTE_RESOURCE_POOL_T &pool = se_cfg->lpm_pool;
  // The software pool's zblock count is clamped to DPP_SE_ZBLK_NUM before zblk_idx is printed.
  const u32 count = pool.zblk_list.count < DPP_SE_ZBLK_NUM ? pool.zblk_list.count : DPP_SE_ZBLK_NUM;
  print_zblocks(count, pool.zblk_idx);
  dpp_route_show_cfg(se_cfg, kFunV4 + v4v6_flag);
  return 0;
}

u32 diag_dpp_se_lpm_cfg_ex_prt(u32 dev_id, u32 v4v6_flag, u32 table_id) {
  SE_DEV_CHK();
  SE_CHK(v4v6_flag, 0, 1);
  if (u32 rc = lpm_cfg_head(__func__, dev_id, v4v6_flag, table_id)) return rc;
  // Unlike the pool view, zblock use is read from the hardware here: a zblock counts as LPM when
  // its service is 0 and it is enabled.
  u32 list[DPP_SE_ZBLK_NUM], n = 0;
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z) {
    u32 serv = 0, h = 0, en = 0;
    SE_CALL("dpp_se_zblk_serv_cfg_get", dpp_se_zblk_serv_cfg_get(dev_id, z, &serv, &h, &en));
    if (serv == 0 && en != 0) list[n++] = z;
  }
  print_zblocks(n, list);
  return 0;
}

// Sets shift select 3 with DDR and address select off for both function ids, turns AS off, and
// sets every zblock to service 0, disabled. The first failing call stops the rest and leaves the
// earlier writes in place.
u32 diag_dpp_se_lpm_cfg_clr(u32 dev_id) {
  SE_DEV_CHK();
  SE_CALL("dpp_se_lpm_config_set v4", dpp_se_lpm_config_set(dev_id, 4, 3, 0, 0));
  SE_CALL("dpp_se_lpm_config_set v6", dpp_se_lpm_config_set(dev_id, 5, 3, 0, 0));
  SE_CALL("dpp_se_lpm_as_en_set", dpp_se_lpm_as_en_set(dev_id, 0, 0));
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z)
    SE_CALL("dpp_se_zblk_serv_cfg_set", dpp_se_zblk_serv_cfg_set(dev_id, z, 0, 0, 0));
  return 0;
}

u32 diag_dpp_se_alg_read512(u32 dev_id, u32 addr) {
  SE_DEV_CHK();
  u32 w[16];
  SE_CALL("dpp_se_alg_ind_read", dpp_se_alg_read(dev_id, addr, w));
  se_diag::print_row16(w);
  return 0;
}

// Only word 0 and word 15 carry data and the others are written as zero. The address is ORed with
// kZcellBase here, while diag_dpp_se_alg_read512 uses its address as given.
u32 diag_dpp_se_alg_write512(u32 dev_id, u32 addr, u32 data0, u32 data1) {
  SE_DEV_CHK();
  u32 w[16] = {};
  w[0] = data0;
  w[15] = data1;
  u8 row[DPP_SE_ITEM_BYTES];
  se_diag::words_to_be(w, 16, row);
  SE_CALL("dpp_se_alg_comm_ind_write", dpp_se_alg_comm_ind_write(dev_id, addr | se_diag::kZcellBase, row));
  return 0;
}

// Stages words 0..7 for the next diag_dpp_se_alg_write512_ex under the staging lock. dev_id is not
// used, so one staged half serves whichever device writes next.
u32 diag_dpp_se_alg_write512_pre_ex(u32 dev_id, u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                    u32 data6, u32 data7) {
  (void)dev_id;
  const u32 d[8] = {data0, data1, data2, data3, data4, data5, data6, data7};
  std::lock_guard lk(se_diag::stage_mu());
  std::memcpy(g_diag_dpp_se_zblk_dat, d, sizeof d);
  return 0;
}

// Joins the staged words 0..7 with words 8..15 given here. Without a prior pre_ex call, the first
// half is whatever the shared buffer holds.
u32 diag_dpp_se_alg_write512_ex(u32 dev_id, u32 addr, u32 data8, u32 data9, u32 data10, u32 data11, u32 data12,
                                u32 data13, u32 data14, u32 data15) {
  SE_DEV_CHK();
  u32 w[16];
  {
    std::lock_guard lk(se_diag::stage_mu());
    std::memcpy(w, g_diag_dpp_se_zblk_dat, 8 * sizeof(u32));
  }
  const u32 tail[8] = {data8, data9, data10, data11, data12, data13, data14, data15};
  std::memcpy(w + 8, tail, sizeof tail);
  u8 row[DPP_SE_ITEM_BYTES];
  se_diag::words_to_be(w, 16, row);
  SE_CALL("dpp_se_alg_comm_ind_write", dpp_se_alg_comm_ind_write(dev_id, addr | se_diag::kZcellBase, row));
  se_diag::print_row16(w);
  return 0;
}

u32 diag_dpp_se_alg_read_zblock(u32 dev_id, u32 zgroup, u32 zblock) {
  SE_DEV_CHK();
  SE_CHK(zgroup, 0, 3);
  SE_CHK(zblock, 0, 7);
  const u32 z = 8 * zgroup + zblock;
  // A zgroup spans 0x4000 rows and a zblock 0x800 (4 zcells of 0x200 rows), so zgroup 1 zblock 2
  // starts at kZcellBase + 0x5000. The first failing read stops the dump.
  const u32 first = se_diag::kZcellBase + zgroup * 0x4000 + zblock * 0x800;
  for (u32 a = first; a < first + 0x800; ++a)
    if (u32 rc = diag_dpp_se_alg_read512(dev_id, a)) return rc;
  for (u32 r = 0; r < 4; ++r)
    if (u32 rc = diag_dpp_se_alg_read512(dev_id, se_diag::zreg_addr(z, r))) return rc;
  return 0;
}

// Writes a pattern row and reads it back at every zcell row and zreg of the zgroup. It stops at
// the first write error, read error or mismatch, and a zreg mismatch returns a different code than
// a zcell mismatch.
u32 diag_dpp_se_zgroup_check(u32 dev_id, u32 pattern, u32 zgroup) {
  SE_DEV_CHK();
  SE_CHK(pattern, 0, 5);
  SE_CHK(zgroup, 0, 3);
  const u32 rc = zgroup_walk(zgroup, [&](u32 addr, u32 z, u32 c, u32 r, bool zreg) -> u32 {
    u32 w[16], rd[16];
    fill(pattern, addr, w);
    if (u32 e = dpp_se_alg_write(dev_id, addr, w))
      return se_diag::call_fail(__LINE__, "diag_dpp_se_zgroup_check", "dpp_se_alg_write", dev_id, e);
    if (u32 e = dpp_se_alg_read(dev_id, addr, rd)) {
      if (!zreg) PLIX_COMM_PRINT("\n zcell check ERR zblock id[%d] zcell id[%d]!!\n", static_cast<int>(z), static_cast<int>(c));
      return se_diag::call_fail(__LINE__, "diag_dpp_se_zgroup_check", "dpp_se_alg_read", dev_id, e);
    }
    if (std::memcmp(w, rd, sizeof w) == 0) return 0;
    if (zreg) {
      PLIX_COMM_PRINT("\n zreg check ERR zblock id[%d] zreg id[%d]!!\n", static_cast<int>(z), static_cast<int>(r));
      PLIX_COMM_PRINT("addr= 0x%X\n", addr);
      return DIAG_SE_RC_ZREG_CHECK;
    }
    PLIX_COMM_PRINT("\n zcam check ERR zcell id[%d] se ram dep[%d]!!\n", static_cast<int>(c), static_cast<int>(r));
    return DIAG_SE_RC_ZCELL_CHECK;
  });
  if (rc == 0) PLIX_COMM_PRINT("\n zgroup check OK !!\n");
  return rc;
}

// Reads every zcell row and zreg of the zgroup without comparing the data, so it only shows
// whether each address can be read.
u32 diag_dpp_se_zgroup_check_rd_only(u32 dev_id, u32 zgroup) {
  SE_DEV_CHK();
  SE_CHK(zgroup, 0, 3);
  const u32 rc = zgroup_walk(zgroup, [&](u32 addr, u32 z, u32 c, u32, bool zreg) -> u32 {
    u32 rd[16];
    if (u32 e = dpp_se_alg_read(dev_id, addr, rd)) {
      if (!zreg) PLIX_COMM_PRINT("\n zcell check ERR zblock id[%d] zcell id[%d]!!\n", static_cast<int>(z), static_cast<int>(c));
      return se_diag::call_fail(__LINE__, "diag_dpp_se_zgroup_check_rd_only", "dpp_se_alg_read", dev_id, e);
    }
    return 0;
  });
  if (rc == 0) PLIX_COMM_PRINT("\n zgroup check OK !!\n");
  return rc;
}

}  // extern "C"
