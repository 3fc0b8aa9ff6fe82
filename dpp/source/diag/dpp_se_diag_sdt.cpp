// SE diagnostics of the search descriptor table and the key scheduler's hash
// descriptor and key.
#include <cstring>

#include "dpp_se_diag_internal.h"

namespace {

// Largest valid table index, used as an inclusive upper bound. Checks are written as sdt_no >
// kSdtMax or as a range ending at kSdtMax.
constexpr u32 kSdtMax = DPP_SDT_NUM - 1;

// Prints the entries whose type passes keep(type).
template <typename Keep>
u32 prt_where(const char *func, u32 dev_id, Keep keep) {
  // Each entry is read in turn. The first read or print failure returns the call_fail result, and
  // the entries already printed stay on the console.
  for (u32 sdt = 0; sdt < DPP_SDT_NUM; ++sdt) {
    u32 d[2] = {};
    if (u32 rc = dpp_ppu_sdt_tbl_read(dev_id, 0, sdt, d))
      return se_diag::call_fail(__LINE__, func, "dpp_ppu_sdt_tbl_read", dev_id, rc);
    // The type is the top three bits of word 0, so it lies in 0..7. For example, d[0] = 0x60000000
    // gives 0x60000000 >> 29 = 3.
    if (!keep(d[0] >> 29)) continue;
    if (u32 rc = dpp_sdt_tbl_print(dev_id, sdt)) return se_diag::call_fail(__LINE__, func, "dpp_sdt_tbl_print", dev_id, rc);
    PLIX_COMM_PRINT("\n");
  }
  return 0;
}

// Wraps dpp_sdt_tbl_write with a final argument of 0, where the delete functions pass 1 with type
// 0. It returns 0 on success, or the call_fail result tagged with the caller's func name.
u32 write_typed(const char *func, u32 dev_id, u32 sdt_no, u32 type, const u32 *rec) {
  const u32 rc = dpp_sdt_tbl_write(dev_id, sdt_no, type, rec, 0);
  return rc != 0 ? se_diag::call_fail(__LINE__, func, "dpp_sdt_tbl_write", dev_id, rc) : 0;
}

}  // namespace

extern "C" {

u32 diag_dpp_se_sdt_tbl_prt(u32 dev_id, u32 sdt_no) {
  SE_DEV_CHK();
  // An index past the table is reported as a device error and returns 1 without touching the
  // hardware.
  if (sdt_no > kSdtMax) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "sdt_no[%d] error, please check it.\n", static_cast<int>(sdt_no));
    return 1;
  }
  u32 d[2] = {};
  SE_CALL("dpp_ppu_sdt_tbl_read", dpp_ppu_sdt_tbl_read(dev_id, 0, sdt_no, d));
  const u32 type = d[0] >> 29;
  // Types 0 and 7 are outside the 1..6 codes the write functions below use. They count as an empty
  // entry: the message is logged but the return is 0, not an error.
  if (type < 1 || type > 6) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "no sdt information \n");
    return 0;
  }
  SE_CALL("dpp_sdt_tbl_print", dpp_sdt_tbl_print(dev_id, sdt_no));
  PLIX_COMM_PRINT("\n");
  return 0;
}

u32 diag_dpp_se_sdt_tbl_prt_all(u32 dev_id) {
  SE_DEV_CHK();
  PLIX_COMM_PRINT("all sdt print :\n");
  // Same 1..6 filter as the single-entry print, so entries of type 0 or 7 are skipped silently.
  return prt_where(__func__, dev_id, [](u32 t) { return t >= 1 && t <= 6; });
}

u32 diag_dpp_se_sdt_tbl_prt_type(u32 dev_id, u32 table_type) {
  SE_DEV_CHK();
  SE_CHK(table_type, 1, 6);
  PLIX_COMM_PRINT("all sdt print, table_type[%d] \n", static_cast<int>(table_type));
  // table_type is captured by value. Only entries whose three-bit type equals it exactly are
  // printed.
  return prt_where(__func__, dev_id, [table_type](u32 t) { return t == table_type; });
}

// sdt_no is passed on without the kSdtMax bound check the typed writers apply. high_data and
// low_data go to dpp_sdt_cfg as raw words.
u32 diag_dpp_se_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 high_data, u32 low_data) {
  SE_DEV_CHK();
  SE_CALL("dpp_sdt_cfg", dpp_sdt_cfg(dev_id, sdt_no, high_data, low_data));
  return 0;
}

u32 diag_dpp_se_sdt_info_del(u32 dev_id, u32 sdt_no) {
  SE_DEV_CHK();
  // The manager's record for the entry is removed first, and then the hardware words are zeroed
  // through dpp_sdt_cfg with 0, 0.
  SE_CALL("dpp_sdt_mgr_sdt_item_del", dpp_sdt_mgr_sdt_item_del(dev_id, sdt_no));
  SE_CALL("dpp_sdt_cfg", dpp_sdt_cfg(dev_id, sdt_no, 0, 0));
  return 0;
}

u32 diag_dpp_se_sdt_info_srh(u32 dev_id, u32 sdt_no) {
  u32 high = 0, low = 0;
  // This has no device check and no sdt_no bound. high and low start at 0 before the lookup fills
  // them.
  SE_CALL("dpp_sdt_mgr_sdt_item_srh", dpp_sdt_mgr_sdt_item_srh(dev_id, sdt_no, &high, &low));
  PLIX_COMM_PRINT("std_no: 0x%08x sdt_hi32:0x%08x sdt_low32:0x%08x \n", sdt_no, high, low);
  return 0;
}

u32 diag_dpp_se_eram_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 eram_mode, u32 eram_base_addr, u32 eram_table_depth,
                                u32 eram_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(eram_mode, 0, 7);
  SE_CHK(eram_base_addr, 0, 0x7FFFF);
  SE_CHK(eram_clutch_en, 0, 1);
  // Word 0 of every typed record repeats the type code passed to write_typed, here 1.
  const u32 rec[5] = {1, eram_mode, eram_base_addr, eram_table_depth, eram_clutch_en};
  return write_typed(__func__, dev_id, sdt_no, 1, rec);
}

u32 diag_dpp_se_ddr_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 ddr_base_addr, u32 ddr_share_type, u32 ddr_rw_len,
                               u32 ddr_ecc_en, u32 ddr_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(ddr_base_addr, 0, 0xFFFFF);
  SE_CHK(ddr_share_type, 0, 3);
  SE_CHK(ddr_rw_len, 0, 2);
  SE_CHK(ddr_ecc_en, 0, 1);
  SE_CHK(ddr_clutch_en, 0, 1);
  // Unlike the other typed records, this one also carries sdt_no itself, in word 4.
  const u32 rec[7] = {2, ddr_base_addr, ddr_share_type, ddr_rw_len, sdt_no, ddr_ecc_en, ddr_clutch_en};
  return write_typed(__func__, dev_id, sdt_no, 2, rec);
}

// This is the first half of a two-step hash write. It fills words 5..9 of the per-device staging
// row, which diag_dpp_se_hash_sdt_tbl_wr completes with words 0..4 and then writes, so it must be
// called first. dev_id & 0xF picks one of 16 rows, so devices 0 and 16 share a row. Without this
// call, words 5..9 keep whatever an earlier call left there.
u32 diag_dpp_se_hash_sdt_tbl_wr_pre(u32 dev_id, u32 learn_en, u32 keep_alive, u32 keep_alive_baddr, u32 rsp_mode,
                                    u32 hash_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(learn_en, 0, 1);
  SE_CHK(keep_alive, 0, 1);
  SE_CHK(keep_alive_baddr, 0, 0x3FFFF);
  SE_CHK(rsp_mode, 0, 3);
  SE_CHK(hash_clutch_en, 0, 1);
  std::lock_guard lk(se_diag::stage_mu());
  u32 *rec = g_dpp_hash_sdt[dev_id & 0xF];
  const u32 tail[5] = {learn_en, keep_alive, keep_alive_baddr, rsp_mode, hash_clutch_en};
  std::memcpy(rec + 5, tail, sizeof tail);
  return 0;
}

u32 diag_dpp_se_hash_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 hash_id, u32 hash_key_type, u32 hash_key_size,
                                u32 hash_table_id) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(hash_id, 0, 3);
  SE_CHK(hash_key_type, 1, 3);
  SE_CHK(hash_key_size, 1, 48);
  SE_CHK(hash_table_id, 0, 31);
  // The whole record is copied out of the staging row inside the lock. The hardware write then
  // runs outside the lock on a snapshot that a concurrent pre-call cannot change midway.
  u32 rec[DPP_SDT_REC_WORDS];
  {
    std::lock_guard lk(se_diag::stage_mu());
    u32 *st = g_dpp_hash_sdt[dev_id & 0xF];
    const u32 head[5] = {3, hash_id, hash_key_type, hash_key_size, hash_table_id};
    std::memcpy(st, head, sizeof head);
    std::memcpy(rec, st, sizeof rec);
  }
  return write_typed(__func__, dev_id, sdt_no, 3, rec);
}

u32 diag_dpp_se_lpm_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 lpm_v46_id, u32 rsp_mode, u32 lpm_table_depth,
                               u32 lpm_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(lpm_v46_id, 0, 1);
  // rsp_mode is range-checked by hand. A value above 3 prints a message and returns 1.
  if (rsp_mode > 3) {
    PLIX_COMM_PRINT("rsp_mode[%d] error! please check it.\n", static_cast<int>(rsp_mode));
    return 1;
  }
  SE_CHK(lpm_table_depth, 0, 0x3FFFFFFF);
  SE_CHK(lpm_clutch_en, 0, 1);
  const u32 rec[5] = {4, lpm_v46_id, rsp_mode, lpm_table_depth, lpm_clutch_en};
  return write_typed(__func__, dev_id, sdt_no, 4, rec);
}

u32 diag_dpp_se_etcam_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 etcam_key_mode, u32 etcam_table_id,
                                 u32 no_as_rsp_mode, u32 as_en, u32 as_eram_baddr, u32 as_rsp_mode,
                                 u32 etcam_table_depth) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(etcam_key_mode, 0, 3);
  SE_CHK(etcam_table_id, 0, 7);
  SE_CHK(no_as_rsp_mode, 0, 2);
  SE_CHK(as_en, 0, 1);
  SE_CHK(as_eram_baddr, 0, 0x7FFFF);
  SE_CHK(as_rsp_mode, 0, 7);
  SE_CHK(etcam_table_depth, 0, 0xFFFFF);
  // Words 1 and 9 are always written as zero. The eight parameters fill words 2..8.
  const u32 rec[10] = {5,     0, etcam_key_mode, etcam_table_id, no_as_rsp_mode, as_en, as_eram_baddr, as_rsp_mode,
                       etcam_table_depth, 0};
  return write_typed(__func__, dev_id, sdt_no, 5, rec);
}

u32 diag_dpp_se_porttbl_sdt_tbl_wr(u32 dev_id, u32 sdt_no, u32 porttbl_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, kSdtMax);
  SE_CHK(porttbl_clutch_en, 0, 1);
  const u32 rec[2] = {6, porttbl_clutch_en};
  return write_typed(__func__, dev_id, sdt_no, 6, rec);
}

u32 diag_dpp_se_sdt_tbl_del(u32 dev_id, u32 sdt_no) {
  SE_DEV_CHK();
  const u32 zero[2] = {};
  // This has no kSdtMax bound, unlike the range delete. It writes type 0 with a zeroed two-word
  // record and a final argument of 1.
  SE_CALL("dpp_sdt_tbl_write", dpp_sdt_tbl_write(dev_id, sdt_no, 0, zero, 1));
  return 0;
}

u32 diag_dpp_se_sdt_tbl_del_range(u32 dev_id, u32 start_sdt, u32 end_sdt) {
  SE_DEV_CHK();
  SE_CHK(start_sdt, 0, kSdtMax);
  // The lower bound of end_sdt is start_sdt, so the range is never empty and both ends are
  // inclusive: 3..5 clears 3, 4 and 5. s <= end_sdt ends because end_sdt never exceeds kSdtMax.
  SE_CHK(end_sdt, start_sdt, kSdtMax);
  const u32 zero[2] = {};
  for (u32 s = start_sdt; s <= end_sdt; ++s) SE_CALL("dpp_sdt_tbl_write", dpp_sdt_tbl_write(dev_id, s, 0, zero, 1));
  return 0;
}

u32 diag_dpp_se_kschd_hash_sdt_tbl_wr(u32 dev_id, u32 hash_id, u32 hash_table_width, u32 key_size,
                                      u32 hash_table_id, u32 learn_en, u32 keep_alive, u32 keep_alive_baddr,
                                      u32 rsp_mode, u32 hash_clutch_en) {
  SE_DEV_CHK();
  SE_CHK(hash_table_width, 1, 3);
  SE_CHK(key_size, 1, 48);
  SE_CHK(hash_table_id, 0, 31);
  if (hash_id > 3) {
    PLIX_COMM_PRINT("hash_id[%d] error! please check it.\n", static_cast<int>(hash_id));
    return 1;
  }
  // The address has 19 bits: more would spill into learn_en and the type field.
  const u32 baddr = keep_alive_baddr & 0x7FFFF;
  // The high word packs, from the top down: type 3 in bits 31..29, hash_id in 28..27, width in
  // 26..25, key_size in 24..19, table_id in 18..14, learn_en in bit 13, keep_alive in bit 12, and
  // the upper 12 address bits in 11..0. For baddr = 0x12345, baddr >> 7 = 0x246 lands in high and
  // baddr & 0x7F = 0x45 lands in low.
  const u32 high = 3u << 29 | hash_id << 27 | hash_table_width << 25 | key_size << 19 | hash_table_id << 14 |
                   (learn_en & 1) << 13 | (keep_alive & 1) << 12 | baddr >> 7;
  // The low word holds the low 7 address bits in 31..25, rsp_mode in 24..23 and the clutch bit in
  // bit 0.
  const u32 low = (baddr & 0x7F) << 25 | (rsp_mode & 3) << 23 | (hash_clutch_en & 1);
  SE_CALL("dpp_se_kschd_hash_sdt_set", dpp_se_kschd_hash_sdt_set(dev_id, high, low));
  return 0;
}

u32 diag_dpp_se_kschd_hash_sdt_prt(u32 dev_id) {
  SE_DEV_CHK();
  u32 high = 0, low = 0;
  SE_CALL("dpp_se_kschd_hash_sdt_get", dpp_se_kschd_hash_sdt_get(dev_id, &high, &low));
  // The decode is the exact inverse of the packing in diag_dpp_se_kschd_hash_sdt_tbl_wr. Both an
  // unset type (0) and any type other than 3 return 1.
  const u32 type = high >> 29;
  if (type == 0) {
    PLIX_COMM_PRINT("Hash SDT unconfiged./n");
    return 1;
  }
  if (type != 3) {
    PLIX_COMM_PRINT("sdt_type[%d] not a HASH SDT type.\n", static_cast<int>(type));
    return 1;
  }
  const struct {
    const char *name;
    u32 value;
  } f[] = {
      {"hash_id", (high >> 27) & 3},
      {"hash_table_width", (high >> 25) & 3},
      {"key_size", (high >> 19) & 0x3F},
      {"hash_table_id", (high >> 14) & 0x1F},
      {"learn_en", (high >> 13) & 1},
      {"keep_alive", (high >> 12) & 1},
      {"keep_alive_baddr", (high & 0xFFF) << 7 | low >> 25},
      {"rsp_mode", (low >> 23) & 3},
      {"hash_clutch_en", low & 1},
  };
  for (const auto &x : f) PLIX_COMM_PRINT("%-30s : 0x%08x\n", x.name, x.value);
  return 0;
}

u32 diag_dpp_se_kscdh_hash_key_set_high(u32 dev_id, u32 key0, u32 key1, u32 key2, u32 key3, u32 key4, u32 key5,
                                        u32 key6, u32 key7, u32 key8) {
  SE_DEV_CHK();
  // This stages key words 0..8 for the device's row (dev_id & 0xF). It must precede
  // diag_dpp_se_kschd_hash_key_set_low, which adds words 9..15 and sends all 16.
  const u32 k[9] = {key0, key1, key2, key3, key4, key5, key6, key7, key8};
  std::lock_guard lk(se_diag::stage_mu());
  std::memcpy(g_diag_se_hash_value[dev_id & 0xF], k, sizeof k);
  return 0;
}

u32 diag_dpp_se_kschd_hash_key_set_low(u32 dev_id, u32 key9, u32 key10, u32 key11, u32 key12, u32 key13, u32 key14,
                                       u32 key15, u32 sel_a, u32 sel_b) {
  SE_DEV_CHK();
  SE_CHK(sel_a, 0, 1);
  SE_CHK(sel_b, 0, 1);
  u32 key[16];
  {
    std::lock_guard lk(se_diag::stage_mu());
    u32 *st = g_diag_se_hash_value[dev_id & 0xF];
    const u32 k[7] = {key9, key10, key11, key12, key13, key14, key15};
    std::memcpy(st + 9, k, sizeof k);
    // The full 16-word key is snapshotted under the lock. The hardware call then runs outside it
    // and sees one consistent key even if another staging call follows.
    std::memcpy(key, st, sizeof key);
  }
  SE_CALL("dpp_se_kschd_hash_key_set", dpp_se_kschd_hash_key_set(dev_id, sel_a, sel_b, key));
  return 0;
}

}  // extern "C"
