// SE diagnostics: empty flags, FIFO thresholds, CMMU read, the SMMU1 TLB, the
// SE resource tables and a few single-value prints.
#include <cstring>
#include <memory>

#include "dpp_se_diag_internal.h"

namespace {

// Type 0 maps to the standard name, and every other value maps to the non-standard one.
const char *res_name(u32 type) { return type == 0 ? "STD_NIC_RES" : "NON_STD_NIC_RES"; }

void print_zblk_list(u32 bitmap) {
  u32 list[DPP_SE_ZBLK_NUM];
  // The list holds up to DPP_SE_ZBLK_NUM entries. se_apt_get_zblock_index fills it from the bitmap
  // and returns how many entries are valid.
  const u32 n = se_apt_get_zblock_index(bitmap, list);
  for (u32 i = 0; i < n; ++i) PLIX_COMM_PRINT("%u ", list[i]);
  PLIX_COMM_PRINT("\n");
}

// The device's resource record; with a table list, that list must be there.
const DPP_SE_RES_T *res_of(const char *func, u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = dpp_dev_get_se_res_ptr(dev_id, type);
  // A null record is reported through null_point and still returned, so each caller must test it.
  if (r == nullptr) se_diag::null_point(__LINE__, func, dev_id);
  return r;
}

bool list_ok(const char *func, u32 dev_id, u32 count, const u32 *list) {
  // A zero count allows a null list: count 0 with a null list passes, while count 3 with a null
  // list is reported and fails.
  if (count != 0 && list == nullptr) {
    se_diag::null_point(__LINE__, func, dev_id);
    return false;
  }
  return true;
}

// Two-word getters of the TLB switches, printed high word first.
u32 swit_prt(const char *func, u32 dev_id, u32 (*g0)(u32, u32 *), u32 (*g1)(u32, u32 *), const char *n0,
             const char *n1, u32 words) {
  u32 a[4] = {}, b[4] = {};
  // Both getters run before anything is printed, so a failure of the second prints neither line.
  // Unfilled words stay zero because the arrays start zeroed.
  if (u32 rc = g0(dev_id, a)) return se_diag::call_fail(__LINE__, func, n0, dev_id, rc);
  if (u32 rc = g1(dev_id, b)) return se_diag::call_fail(__LINE__, func, n1, dev_id, rc);
  // words selects the format: 4 prints four-word PA lines, and any other value prints two-word VA
  // lines.
  if (words == 4) {
    PLIX_COMM_PRINT("PA_ADDR[SWIT0]:0x%08x-0x%08x-0x%08x-0x%08x\n", a[3], a[2], a[1], a[0]);
    PLIX_COMM_PRINT("PA_ADDR[SWIT1]:0x%08x-0x%08x-0x%08x-0x%08x\n", b[3], b[2], b[1], b[0]);
  } else {
    PLIX_COMM_PRINT("VA_ADDR[SWIT0]:0x%08x-0x%08x\n", a[1], a[0]);
    PLIX_COMM_PRINT("VA_ADDR[SWIT1]:0x%08x-0x%08x\n", b[1], b[0]);
  }
  return 0;
}

// The empty-flag prints write their lines as device errors.
u32 empty_prt(const char *func, u32 dev_id, const char *callee, u32 (*get)(u32, u32 *), const char *head,
              const char *fmt) {
  // The device check runs here rather than in each wrapper, and its nonzero result is returned
  // unchanged.
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  u32 flag = 0;
  if (u32 rc = get(dev_id, &flag)) return se_diag::call_fail(__LINE__, func, callee, dev_id, rc);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "%s", head);
  // The flag is cast to int to match the %d in each caller's format.
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, fmt, static_cast<int>(flag));
  return 0;
}

}  // namespace

extern "C" {

u32 diag_dpp_se_cfg_se_empty_prt(u32 dev_id) {
  return empty_prt(__func__, dev_id, "dpp_se_cfg_se_empty_get", dpp_se_cfg_se_empty_get, "DPP_SE_CFG_SE_EMPTY_FLAG:\n",
                   "ppu_ept_flag:         %d\n");
}

u32 diag_dpp_stat_cfg_empty_prt(u32 dev_id) {
  return empty_prt(__func__, dev_id, "dpp_stat_cfg_empty_get", dpp_stat_cfg_empty_get, "DPP_STAT_CFG_EMPTY_FLAG:\n",
                   "ppu_stat_ept_flag:         %d\n");
}

u32 diag_dpp_se_fifo_depth_val_init_prt(u32 dev_id) {
  SE_DEV_CHK();
  static const struct {
    u32 (*get)(u32, u32 *);
    const char *name;
    const char *fmt;
  } kOne[] = {
      {dpp_se_kschd_as_pful_cfg_get, "dpp_se_kschd_as_pful_cfg_get", "kschd_as_pful_cfg = 0x%X \n"},
      {dpp_se_kschd_dir_pful_cfg_get, "dpp_se_kschd_dir_pful_cfg_get", "kschd_dir_pful_cfg = 0x%X \n"},
      {dpp_se_kschd_as_ept_cfg_get, "dpp_se_kschd_as_ept_cfg_get", "kschd_as_ept_cfg = 0x%X \n"},
      {dpp_se_kschd_cpu_arbi_pful_cfg_get, "dpp_se_kschd_cpu_arbi_pful_cfg_get", "kschd_cpu_arbi_pful_cfg = 0x%X \n"},
      {dpp_se_kschd_pbu_pful_cfg_get, "dpp_se_kschd_pbu_pful_cfg_get", "kschd_pbu_pful_cfg = 0x%X \n"},
      {dpp_se_smmu1_cfg_cash_addr_pful_cfg_get, "dpp_se_smmu1_cfg_cash_addr_pful_cfg_get",
       "smmu1_cfg_cash_addr_pful_cfg = 0x%X \n"},
      {dpp_se_smmu1_cache_rsp_rr_fifo_cfg_get, "dpp_se_smmu1_cache_rsp_rr_fifo_cfg_get",
       "smmu1_cache_rsp_rr_fifo_cfg = 0x%X \n"},
  };
  // Each single-output getter goes through value_prt with false as the last argument. The first
  // failure stops the loop and returns its code.
  for (const auto &g : kOne)
    if (u32 rc = se_diag::value_prt(__func__, dev_id, g.name, g.get, g.fmt, false)) return rc;
  // v is reused across the three multi-output getters. Each getter refills the words it prints
  // before they are printed.
  u32 v[4] = {};
  SE_CALL("dpp_se_smmu1_cache_req_fifo_cfg_get", dpp_se_smmu1_cache_req_fifo_cfg_get(dev_id, &v[0], &v[1]));
  PLIX_COMM_PRINT("srch_fifo_pfull_assert = 0x%x srch_fifo_pfull_negate = 0x%x \n", v[0], v[1]);
  SE_CALL("dpp_se_smmu1_ctrl_rfifo_cfg_get", dpp_se_smmu1_ctrl_rfifo_cfg_get(dev_id, &v[0], &v[1], &v[2], &v[3]));
  PLIX_COMM_PRINT("smmu1_ctrl_rfifo_cfg, brst_fwft_fifo_prog_empty_assert = 0x%X, brst_fwft_fifo_prog_empty_negate = "
                  "0x%X, brst_fwft_fifo_prog_full_assert = 0x%X, brst_fwft_fifo_prog_full_negate = 0x%X\n",
                  v[0], v[1], v[2], v[3]);
  SE_CALL("dpp_se_smmu1_cpu_cache_fifo_cfg_get", dpp_se_smmu1_cpu_cache_fifo_cfg_get(dev_id, &v[0]));
  PLIX_COMM_PRINT("smmu1_cpu_cache_fifo_cfg = 0x%X \n", v[0]);
  return 0;
}

u32 diag_dpp_se_cmmu_ddr_read(u32 dev_id, u32 ddr_base_addr, u32 rd_mode, u32 clr_mode, u32 index) {
  SE_DEV_CHK();
  SE_CHK(rd_mode, 0, 3);
  SE_CHK(clr_mode, 0, 1);
  u32 w[4] = {};
  // index is passed on unchecked. Only rd_mode (0..3) and clr_mode (0..1) are bounded.
  SE_CALL("dpp_se_cmmu_ddr_read", dpp_se_cmmu_ddr_read(dev_id, ddr_base_addr, rd_mode, clr_mode, index, w));
  PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x 0x%08x 0x%08x 0x%08x] \n", ddr_base_addr, index, w[0],
                  w[1], w[2], w[3]);
  return 0;
}

u32 diag_dpp_tlb_entry_cfg_prt(u32 dev_id, u32 entry_id) {
  u32 num = 0, va = 0, pa = 0;
  // This has no device check. entry_id goes straight to dpp_tlb_entry_cfg_get, after the entry
  // count and widths are read and printed.
  SE_CALL("dpp_tlb_entry_num_get", dpp_tlb_entry_num_get(dev_id, &num));
  SE_CALL("dpp_tlb_va_width_get", dpp_tlb_va_width_get(dev_id, &va));
  SE_CALL("dpp_tlb_pa_width_get", dpp_tlb_pa_width_get(dev_id, &pa));
  PLIX_COMM_PRINT("entry_num:%u,va_width:%u,pa_width:%u\n", num, va, pa);
  DPP_TLB_ENTRY_T e{};
  SE_CALL("dpp_tlb_entry_cfg_get", dpp_tlb_entry_cfg_get(dev_id, entry_id, &e));
  PLIX_COMM_PRINT("TLB entry valid[%u],wr_valid[%u],rd_valid[%u]\n", e.valid, e.wr_valid, e.rd_valid);
  PLIX_COMM_PRINT("mask_h:0x%x,mask_l:0x%x\n", e.mask_h, e.mask_l);
  PLIX_COMM_PRINT("va_h:0x%x,va_l:0x%x\n", e.va_h, e.va_l);
  PLIX_COMM_PRINT("pa_h2:0x%x,pa_h1:0x%x,pa_h0:0x%x,pa_l:0x%x\n", e.pa_h2, e.pa_h1, e.pa_h0, e.pa_l);
  return 0;
}

u32 diag_dpp_tlb_global_cfg_prt(u32 dev_id) {
  DPP_TLB_GLOBAL_T g{};
  SE_CALL("dpp_tlb_global_cfg_get", dpp_tlb_global_cfg_get(dev_id, &g));
  PLIX_COMM_PRINT("map_enable=%u,tlb_en=%u\n", g.map_enable, g.tlb_en);
  PLIX_COMM_PRINT("int_en=%u,int_mode=%u\n", g.int_en, g.int_mode);
  PLIX_COMM_PRINT("op_con_open=%u,output_sel=%u,regslice_en=%u\n", g.op_con_open, g.output_sel, g.regslice_en);
  return 0;
}

u32 diag_dpp_tlb_status_prt(u32 dev_id) {
  u32 rd = 0, rw = 0, rw_err[2] = {}, rw_addr = 0, rw_high = 0, rd_err[2] = {}, rd_addr = 0, rd_high = 0, int_in = 0;
  u32 flag[4] = {}, wr_aid = 0, rd_aid = 0;
  // Every status register is read before any line is printed, so one failing read prints nothing
  // at all.
  SE_CALL("dpp_tlb_dsp0_output_addr_rd_get", dpp_tlb_dsp0_output_addr_rd_get(dev_id, &rd));
  SE_CALL("dpp_tlb_dsp0_output_addr_rw_get", dpp_tlb_dsp0_output_addr_rw_get(dev_id, &rw));
  SE_CALL("dpp_tlb_dsp0_rw_err_get", dpp_tlb_dsp0_rw_err_get(dev_id, &rw_err[0], &rw_err[1]));
  SE_CALL("dpp_tlb_dsp0_rw_err_addr_get", dpp_tlb_dsp0_rw_err_addr_get(dev_id, &rw_addr));
  SE_CALL("dpp_tlb_dsp0_rw_err_addr_high_get", dpp_tlb_dsp0_rw_err_addr_high_get(dev_id, &rw_high));
  SE_CALL("dpp_tlb_dsp0_rd_err_get", dpp_tlb_dsp0_rd_err_get(dev_id, &rd_err[0], &rd_err[1]));
  SE_CALL("dpp_tlb_dsp0_rd_err_addr_get", dpp_tlb_dsp0_rd_err_addr_get(dev_id, &rd_addr));
  SE_CALL("dpp_tlb_dsp0_rd_err_addr_high_get", dpp_tlb_dsp0_rd_err_addr_high_get(dev_id, &rd_high));
  SE_CALL("dpp_tlb_int_enable_in_get", dpp_tlb_int_enable_in_get(dev_id, &int_in));
  SE_CALL("dpp_tlb_va_pa_va_swit_flag_get",
          dpp_tlb_va_pa_va_swit_flag_get(dev_id, &flag[0], &flag[1], &flag[2], &flag[3]));
  SE_CALL("dpp_tlb_write_err_aid_get", dpp_tlb_write_err_aid_get(dev_id, &wr_aid));
  SE_CALL("dpp_tlb_read_err_aid_get", dpp_tlb_read_err_aid_get(dev_id, &rd_aid));
  PLIX_COMM_PRINT("output_addr_rd=0x%x output_addr_rw=0x%x\n", rd, rw);
  // Index 1 of each error pair is printed as the type and index 0 as the status.
  PLIX_COMM_PRINT("rw_err_type=%u,rw_err_status=%u,rw_err_addr=0x%x-%x\n", rw_err[1], rw_err[0], rw_high, rw_addr);
  PLIX_COMM_PRINT("rd_err_type=%u,rd_err_status=%u,rd_err_addr=0x%x-%x\n", rd_err[1], rd_err[0], rd_high, rd_addr);
  PLIX_COMM_PRINT("wr_err_aid=%u,rd_err_aid=%u\n", wr_aid, rd_aid);
  // Each flag pair is printed odd index first: flag[1] is labelled swit0 and flag[0] swit1.
  PLIX_COMM_PRINT("pa_va_swit0_flag=%u,pa_va_swit1_flag=%u,va_pa_swit0_flag=%u,va_pa_swit1_flag=%u\n", flag[1], flag[0],
                  flag[3], flag[2]);
  PLIX_COMM_PRINT("int_enable_in=%u\n", int_in);
  return 0;
}

u32 diag_dpp_tlb_pa_va_swit_prt(u32 dev_id) {
  return swit_prt(__func__, dev_id, dpp_tlb_pa_va_swit0_get, dpp_tlb_pa_va_swit1_get, "dpp_tlb_pa_va_swit0_get",
                  "dpp_tlb_pa_va_swit1_get", 4);
}
u32 diag_dpp_tlb_va_pa_swit_prt(u32 dev_id) {
  return swit_prt(__func__, dev_id, dpp_tlb_va_pa_swit0_get, dpp_tlb_va_pa_swit1_get, "dpp_tlb_va_pa_swit0_get",
                  "dpp_tlb_va_pa_swit1_get", 2);
}
u32 diag_dpp_va_pa_swit_out_prt(u32 dev_id) {
  return swit_prt(__func__, dev_id, dpp_tlb_va_pa_swit0_out_get, dpp_tlb_va_pa_swit1_out_get,
                  "dpp_tlb_va_pa_swit0_out_get", "dpp_tlb_va_pa_swit1_out_get", 4);
}
u32 diag_dpp_pa_va_swit_out_prt(u32 dev_id) {
  return swit_prt(__func__, dev_id, dpp_tlb_pa_va_swit0_out_get, dpp_tlb_pa_va_swit1_out_get,
                  "dpp_tlb_pa_va_swit0_out_get", "dpp_tlb_pa_va_swit1_out_get", 2);
}

u32 diag_dpp_tlb_entry_cfg_pre(u32 mask_h, u32 mask_l, u32 va_h, u32 va_l, u32 pa_h2, u32 pa_h1, u32 pa_h0,
                               u32 pa_l) {
  // This is the first half of the TLB write. It stores the mask, VA and PA words in the single
  // shared g_dpp_tlb_entry, which has no per-device slot. diag_dpp_tlb_entry_cfg_set later copies
  // the entry and adds the valid bits.
  std::lock_guard lk(se_diag::stage_mu());
  DPP_TLB_ENTRY_T &e = g_dpp_tlb_entry;
  e.mask_h = mask_h;
  e.mask_l = mask_l;
  e.va_h = va_h;
  e.va_l = va_l;
  e.pa_h2 = pa_h2;
  e.pa_h1 = pa_h1;
  e.pa_h0 = pa_h0;
  e.pa_l = pa_l;
  return 0;
}

u32 diag_dpp_tlb_entry_cfg_set(u32 dev_id, u32 entry_id, u32 valid, u32 wr_valid, u32 rd_valid) {
  DPP_TLB_ENTRY_T e;
  {
    std::lock_guard lk(se_diag::stage_mu());
    // The staged entry is copied under the lock. The valid bits and the hardware write then work
    // on the private copy.
    e = g_dpp_tlb_entry;
  }
  // The narrowing casts keep only the low 8 bits, so valid = 256 becomes 0.
  e.valid = static_cast<u8>(valid);
  e.wr_valid = static_cast<u8>(wr_valid);
  e.rd_valid = static_cast<u8>(rd_valid);
  SE_CALL("dpp_tlb_entry_cfg_set", dpp_tlb_entry_cfg_set(dev_id, entry_id, &e));
  return 0;
}

u32 diag_dpp_tlb_global_cfg_set(u32 dev_id, u32 flags, u32 int_mode) {
  DPP_TLB_GLOBAL_T g{};
  // The flags bits map as follows: bit 0 is map_enable, bit 1 int_en, bit 2 tlb_en, bit 3
  // op_con_open, bit 4 output_sel and bit 5 regslice_en. flags = 0x5 sets map_enable and tlb_en,
  // and bits above 5 are ignored.
  g.map_enable = flags & 1;
  g.int_en = (flags >> 1) & 1;
  g.tlb_en = (flags >> 2) & 1;
  g.op_con_open = (flags >> 3) & 1;
  g.output_sel = (flags >> 4) & 1;
  g.regslice_en = (flags >> 5) & 1;
  g.int_mode = int_mode;
  SE_CALL("dpp_tlb_global_cfg_set", dpp_tlb_global_cfg_set(dev_id, &g));
  return 0;
}

u32 diag_dpp_se_zblk_serv_cfg_prt(u32 dev_id, u32 zblk_idx) {
  SE_DEV_CHK();
  u32 serv = 0, hash_id = 0, en = 0;
  SE_CALL("dpp_se_zblk_serv_cfg_get", dpp_se_zblk_serv_cfg_get(dev_id, zblk_idx, &serv, &hash_id, &en));
  PLIX_COMM_PRINT("zblk_idx: %u, serv_sel: %u, hash_id: %u, enable: %u.\n", zblk_idx, serv, hash_id, en);
  return 0;
}

u32 diag_dpp_se_rd_done_period_prt(u32 dev_id) {
  // This uses value_prt without the last argument the FIFO loop passes.
  return se_diag::value_prt(__func__, dev_id, "dpp_se_rd_done_period_get", dpp_se_rd_done_period_get,
                            "read done state period = %u\n");
}

u32 diag_dpp_se_eram_res_prt(u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, type);
  // A missing record or a missing list both return PLIX_PAR_CHK_POINT_NULL. An empty list with a
  // null pointer prints just the header.
  if (!r || !list_ok(__func__, dev_id, r->eram_num, r->eram)) return PLIX_PAR_CHK_POINT_NULL;
  PLIX_COMM_PRINT("#######################[%s] ERAM_NUM[%u]#######################\n", res_name(type), r->eram_num);
  for (u32 i = 0; i < r->eram_num; ++i) {
    // Entries are laid out back to back, DPP_SE_RES_ERAM_WORDS words each. Only words 0, 2, 3, 4
    // and 6 are shown.
    const u32 *e = r->eram + i * DPP_SE_RES_ERAM_WORDS;
    PLIX_COMM_PRINT("#######################sdt_no=%d#######################\n", static_cast<int>(e[0]));
    PLIX_COMM_PRINT("    eram_base_addr=0x%x eram_table_depth=0x%x\n", e[3], e[4]);
    PLIX_COMM_PRINT("    eram_mode=%u(0:1bit 1:32bit 2:64bit 3:128bit 4:2bit 5:4bit 6:8bit 7:16bit)\n", e[2]);
    PLIX_COMM_PRINT("    opr_mode=%u(0:128bit 1:64bit 2:1bit 3:32bit)\n", e[6]);
  }
  return 0;
}

u32 diag_dpp_se_hash_res_prt(u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, type);
  if (!r || !list_ok(__func__, dev_id, r->hash_fun_num, r->hash_fun) ||
      !list_ok(__func__, dev_id, r->hash_bulk_num, r->hash_bulk) || !list_ok(__func__, dev_id, r->hash_tbl_num, r->hash_tbl))
    return PLIX_PAR_CHK_POINT_NULL;
  PLIX_COMM_PRINT("#######################[%s]#######################\n", res_name(type));
  PLIX_COMM_PRINT("#######################hash func info#######################\n");
  // Bit h of ddr_on is set when function h has word 3 equal to zero. The f[0] < 32 test keeps the
  // shift in range, so larger hash ids are never marked.
  u32 ddr_on = 0;  // bit h: hash h has DDR
  for (u32 i = 0; i < r->hash_fun_num; ++i) {
    const u32 *f = r->hash_fun + i * DPP_SE_RES_HASH_FUN_WORDS;
    if (f[3] == 0 && f[0] < 32) ddr_on |= 1u << f[0];
    // ddr_en is printed as 1 exactly when word 3 is 0, the same test that sets ddr_on.
    PLIX_COMM_PRINT("[hash%u] ddr_en:%u zblock_num:%u zblk_index:", f[0], f[3] == 0 ? 1u : 0u, f[1]);
    print_zblk_list(f[2]);
  }
  PLIX_COMM_PRINT("#######################hash bulk info#######################\n");
  for (u32 i = 0; i < r->hash_bulk_num; ++i) {
    const u32 *b = r->hash_bulk + i * DPP_SE_RES_HASH_BULK_WORDS;
    PLIX_COMM_PRINT("[hash%u][bulk%u]:zcell_num=%u zreg_num=%u item_num=0x%x\n", b[0], b[1], b[2], b[3], b[5]);
    // The bulk DDR fields print only for hash ids marked in ddr_on, so the function loop above
    // must run first.
    if (b[0] < 32 && ((ddr_on >> b[0]) & 1))
      PLIX_COMM_PRINT("    ddr_baddr=0x%x width_mode=%u(1:256b 2:512b) crc_sel=%u ecc_en=%u\n", b[4], b[6], b[7], b[8]);
  }
  PLIX_COMM_PRINT("#######################hash table num[%u]#######################\n", r->hash_tbl_num);
  PLIX_COMM_PRINT("------[table_width] 1:128bit 2:256bit 3:512bit-----\n");
  PLIX_COMM_PRINT("------[rsp_mode] 0:32bit 1:64bit 2:128bit 3:256bit-----\n");
  PLIX_COMM_PRINT("------[tbl_flag] bit0:age_en bit1:learn_en bit2:mc_write_en-----\n");
  for (u32 i = 0; i < r->hash_tbl_num; ++i) {
    const u32 *t = r->hash_tbl + i * DPP_SE_RES_HASH_TBL_WORDS;
    PLIX_COMM_PRINT("[sdt%u][hash%u][table%u]:table_width=%u key_size=%u rsp_mode=%u sdt_parter=0x%x\n", t[0], t[3], t[6],
                    t[4], t[5], t[10], t[1]);
    PLIX_COMM_PRINT("   tbl_flag=%u alive=%u alive_baddr=0x%x learn_en=%u\n", t[12], t[8], t[9], t[7]);
  }
  return 0;
}

u32 diag_dpp_se_acl_res_prt(u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, type);
  if (!r || !list_ok(__func__, dev_id, r->acl_num, r->acl)) return PLIX_PAR_CHK_POINT_NULL;
  PLIX_COMM_PRINT("#######################%s:ACL table info ACL_NUM[%u]#######################\n", res_name(type),
                  r->acl_num);
  PLIX_COMM_PRINT("------[key_mode]0:640bit 1:320bit 2:160bit 3:80bit------\n");
  PLIX_COMM_PRINT("------[as_rsp_mode]0:1b 1:32b 2:64b 3:128b 4:2b 5:4b 6:8b 7:16b------\n");
  for (u32 i = 0; i < r->acl_num; ++i) {
    const u32 *a = r->acl + i * DPP_SE_RES_ACL_WORDS;
    PLIX_COMM_PRINT("[sdt%u][tbl%u]:block_num=%u block_index=", a[0], a[5], a[14]);
    // At most 8 block indices are printed, from words 15..22, even when a[14] is larger.
    for (u32 b = 0; b < a[14] && b < 8; ++b) PLIX_COMM_PRINT("%u ", a[15 + b]);
    PLIX_COMM_PRINT("\n");
    PLIX_COMM_PRINT("   key_mode=%u depth=%u entry_num=%u pri_mode=%u as_en=%u as_eram_baddr=0x%x as_rsp_mode=%u\n",
                    a[4], a[10], a[13], a[12], a[7], a[8], a[9]);
  }
  return 0;
}

u32 diag_dpp_se_ddr_res_prt(u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, type);
  if (!r || !list_ok(__func__, dev_id, r->ddr_num, r->ddr)) return PLIX_PAR_CHK_POINT_NULL;
  PLIX_COMM_PRINT("#######################%s:DDR table info DDR_NUM[%u]#######################\n", res_name(type),
                  r->ddr_num);
  for (u32 i = 0; i < r->ddr_num; ++i) {
    const u32 *d = r->ddr + i * DPP_SE_RES_DDR_WORDS;
    PLIX_COMM_PRINT("[sdt%u]:baddr=0x%x tbl_depth=0x%x rw_len=%u(0:128b 1:256b 2:512b) ecc_en=%u\n", d[0], d[2], d[8],
                    d[4], d[6]);
  }
  return 0;
}

u32 diag_dpp_se_lpm_res_prt(u32 dev_id, u32 type) {
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, type);
  // Passing a count of 1 forces lpm_info to be non-null, since its words are read unconditionally
  // below.
  if (!r || !list_ok(__func__, dev_id, 1, r->lpm_info) || !list_ok(__func__, dev_id, r->lpm_num, r->lpm))
    return PLIX_PAR_CHK_POINT_NULL;
  const u32 *info = r->lpm_info;
  const u32 flags = info[0];
  PLIX_COMM_PRINT("#######################LPM table info:lpm_flags=%u#######################\n", flags);
  // Bits 1 and 2 of word 0 of lpm_info each gate one DDR line. The zblock lines always print.
  if (flags & 2) PLIX_COMM_PRINT("    ddr4_baddr=0x%x  ddr4_item_num=0x%x ecc=%u\n", info[8], info[7], info[10]);
  if (flags & 4) PLIX_COMM_PRINT("    ddr6_baddr=0x%x  ddr6_item_num=0x%x ecc=%u\n", info[12], info[11], info[14]);
  PLIX_COMM_PRINT("[ipv4&ipv6] share_zblock_num:%u zblk_index:", info[1]);
  print_zblk_list(info[2]);
  PLIX_COMM_PRINT("[ipv4] mono_zblock_num:%u zblk_index:", info[3]);
  print_zblk_list(info[4]);
  PLIX_COMM_PRINT("[ipv6] mono_zblock_num:%u zblk_index:", info[5]);
  print_zblk_list(info[6]);
  for (u32 i = 0; i < r->lpm_num; ++i) {
    const u32 *t = r->lpm + i * DPP_SE_RES_LPM_WORDS;
    PLIX_COMM_PRINT("[sdt%u]:v46_id=%u(0:ipv6 1:ipv4) rsp_mode=%u(0:32b 1:64b 2:128b 3:256b)\n", t[0], t[2], t[3]);
    // When bit 0 of the flags is clear, only the per-table headline is printed. Otherwise bit 5
    // chooses one DDR line from words 22..24 or eight ERAM pairs from words 6..21.
    if ((flags & 1) == 0) continue;
    if (flags & 0x20) {
      PLIX_COMM_PRINT("    as_ddr_baddr=0x%x rsp_mode=%u(0:128b 1:256b) ecc=%u\n", t[22], t[23], t[24]);
    } else {
      for (u32 s = 0; s < 8; ++s)
        PLIX_COMM_PRINT("    as_eram_baddr=0x%x rsp_mode=%u(0:1b 1:32b 2:64b 3:128b 4:2b 5:4b 6:8b 7:16b)\n",
                        t[6 + 2 * s], t[7 + 2 * s]);
    }
  }
  return 0;
}

u32 diag_dpp_se_stat_res_prt(u32 dev_id) {
  // The statistics resources are those of the standard NIC record.
  const DPP_SE_RES_T *r = res_of(__func__, dev_id, 0);
  if (!r) return PLIX_PAR_CHK_POINT_NULL;
  PLIX_COMM_PRINT("eram_baddr(unit:128bit):0x%x\n", r->stat_eram_baddr);
  PLIX_COMM_PRINT("eram_depth(unit:128bit):0x%x\n", r->stat_eram_depth);
  PLIX_COMM_PRINT("ddr_baddr(unit:2k*256bit):0x%x\n", r->stat_ddr_baddr);
  PLIX_COMM_PRINT("ppu_ddr_offset:0x%x\n", r->stat_ppu_ddr_offset);
  return 0;
}

u32 diag_dpp_se_sdt_partner_prt(u32 dev_id, u32 sdt_no) {
  // This has no device check. The partner from dpp_apt_get_sdt_partner is passed straight into the
  // validity query, and the byte that query fills is not printed.
  const u32 partner = dpp_apt_get_sdt_partner(dev_id, sdt_no);
  u8 byte = 0;
  const u8 valid = dpp_hash_sdt_partner_valid(dev_id, sdt_no, partner, &byte);
  PLIX_COMM_PRINT("dev_id %d sdt_no=0x%x sdt_partner=0x%x valid=%u\n", static_cast<int>(dev_id), sdt_no, partner,
                  static_cast<unsigned>(valid));
  return 0;
}

void diag_dpp_reg_filter_en_prt(void) {
  PLIX_COMM_PRINT("reg_filer_en=%u(0:disable 1:enable)\n", dpp_reg_filter_en_get());
}

void diag_dpp_lpm_uninstall_flag_prt(void) {
  // Device 0 is always queried.
  PLIX_COMM_PRINT("uninstall_flag=%u(1:uninstall)\n", dpp_se_lpm_uninstall_flag_get(0));
}

void diag_dpp_reg_filter_flag_prt(u32 dev_id, u32 reg_no) {
  u32 flag = 0;
  // The flag prints only when the getter returns 0. Failure is silent because the function returns
  // void.
  if (dpp_reg_filter_flag_get(dev_id, reg_no, &flag) == 0)
    PLIX_COMM_PRINT("dev_id=%d reg_no=%u filter_flag=%u\n", static_cast<int>(dev_id), reg_no, flag);
}

u32 diag_dpp_acl_index_prt(u32 dev_id, u32 queue_id, u32 eram_sdt, u32 vport) {
  u32 rec[DPP_SDT_REC_WORDS] = {};
  SE_CALL("dpp_sdt_tbl_read", dpp_sdt_tbl_read(dev_id, eram_sdt, rec));
  // The record must carry type 1 in word 0, the code the ERAM writer stores there. Any other type
  // returns 1.
  if (rec[0] != 1) {
    PLIX_COMM_TRACE_ERROR("SDT[%d] table_type[ %d ] is not eram table!\n", static_cast<int>(eram_sdt),
                          static_cast<int>(rec[0]));
    return 1;
  }
  // Word 3 is where the ERAM writer puts eram_table_depth, and it sizes the index buffer. A
  // capacity of 0 still allocates one word.
  const u32 capacity = rec[3];
  u32 *index = static_cast<u32 *>(ic_comm_malloc_memory(capacity == 0 ? sizeof(u32) : capacity * sizeof(u32)));
  SE_NULL_CHK(index);
  // From here on the buffer is freed through ic_comm_free_memory on every return, including the
  // parse failure.
  std::unique_ptr<u32, void (*)(u32 *)> owner(index, [](u32 *p) { ic_comm_free_memory(p); });
  u32 count = 0;
  const u32 rc = dpp_dtb_acl_index_parse(dev_id, queue_id, eram_sdt, vport, &count, index, capacity);
  if (rc != 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n PLIXP  %s:%d [ErrorCode:0x%x], %s Call %s Fail!\n", DPP_MODULE_PATH, __LINE__,
                              rc, __func__, "dpp_dtb_acl_index_parse");
    return rc;
  }
  // count is clamped so the loop never reads past the buffer: a reported 300 with capacity 256
  // prints 256 entries.
  if (count > capacity) count = capacity;
  PLIX_COMM_PRINT("eram_sdt=%u vport=0x%x index_num=%u,index:\n", eram_sdt, vport, count);
  for (u32 i = 0; i < count; ++i) {
    PLIX_COMM_PRINT("[%u] ", index[i]);
    // A line break goes after every 16 indices, and a final one after the last.
    if ((i + 1) % 16 == 0) PLIX_COMM_PRINT("\n");
  }
  PLIX_COMM_PRINT("\n");
  return 0;
}

}  // extern "C"
