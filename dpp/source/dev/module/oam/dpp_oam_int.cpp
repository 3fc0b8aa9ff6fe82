// OAM interrupts: masks, status, clear types and the status tree down to the
// per-session bitmap rows.
#include "dpp_oam_internal.h"

namespace {

// Status register with six fields, one per interrupt source, at the positions kStatusField gives.
constexpr u32 kRegIntStatus = 1878;
constexpr u32 kRegInt1Status = 1879;
// Same register that dpp_oam_int0_clr fills with ones.
constexpr u32 kRegInt0ClrType = 1881;
constexpr u32 kRegInt1ClrType = 1882;
constexpr u32 kRegIntMask = 1883;
// Highest per-session index accepted; each index is one 32-bit word.
constexpr u32 kPersenWords = 127;
// Per-session status rows are read over PCIe at base + 4 * index, so index 3 of int0 reads
// 0x70680C.
constexpr u32 kInt0PersenBase = 0x706800;
constexpr u32 kInt1PersenBase = 0x707000;

// Register 1881 field of each record word (bfd, tpbfd, ethoam, tpoam, tpma, ethma).
constexpr u32 kInt0ClrField[6] = {2, 4, 3, 5, 0, 1};
// Register 1878 field of each status byte (tpma, ethma, bfd, tpbfd, ethoam, tpoam).
constexpr u32 kStatusField[6] = {0, 1, 2, 4, 3, 5};

u32 mask_write(const char *func, u32 dev_id, const u32 masks[6]) {
  // Fields 0 and 1 are always written 0; the six masks fill fields 2 to 7.
  u32 f[8] = {0, 0, masks[0], masks[1], masks[2], masks[3], masks[4], masks[5]};
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, kRegIntMask, 0, f);
}

u32 persen_get(const char *func, u32 dev_id, u32 base, u32 index, u32 *status) {
  if (status == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, index, 0, kPersenWords)) return rc;
  // With no PCIe read function for the device the call returns 1 without a trace.
  DPP_DEV_PCIE_READ_FUN read = dpp_dev_get_pcie_read_fun(dev_id);
  if (read == nullptr) return 1;
  const u32 rc = read(dev_id, base + 4 * index, 1, status);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "pcie_read_fun", dev_id, rc) : 0;
}

u32 bitmap_get(const char *func, u32 dev_id, u32 oam_id, u32 mask, u32 tbl, u32 *status) {
  if (status == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, oam_id, 0, kOamMaxId)) return rc;
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, mask, 1, 15)) return rc;
  // Four sessions share an entry row, so oam_id 10 selects row 2; mask, 1 to 15, goes into the
  // command's mask field.
  const u32 rc = dpp_oam_read(dev_id, oam_id >> 2, mask, tbl, status);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_read", dev_id, rc) : 0;
}

u32 bitmap_clr(const char *func, u32 dev_id, u32 oam_id, u32 mask, u32 tbl, bool check_mask) {
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, oam_id, 0, kOamMaxId)) return rc;
  if (check_mask) {
    if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, mask, 1, 15)) return rc;
  }
  // Two zero words are written under the same row and mask selection as bitmap_get.
  const u32 zero[2] = {0, 0};
  const u32 rc = dpp_oam_write(dev_id, oam_id >> 2, mask, tbl, zero);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_write", dev_id, rc) : 0;
}

}  // namespace

extern "C" u32 dpp_oam_int_mask_set(u32 dev_id, const DPP_OAM_INT_MASK_T *mask) {
  DPP_CHK_NULL(dev_id, mask);
  // Masks fill fields 2 to 7 in this order: tpma, ethma, bfd, ethoam, tpbfd, tpoam.
  const u32 m[6] = {mask->tpma_interrupt_mask,  mask->ethma_interrupt_mask, mask->bfd_interrupt_mask,
                    mask->ethoam_interrupt_mask, mask->tpbfd_interrupt_mask, mask->tpoam_interrupt_mask};
  return mask_write(__func__, dev_id, m);
}

extern "C" u32 dpp_oam_int_mask_get(u32 dev_id, DPP_OAM_INT_MASK_T *mask) {
  u32 f[8] = {};
  DPP_REG_RD(dev_id, kRegIntMask, 0, f);
  DPP_CHK_NULL(dev_id, mask);
  *mask = DPP_OAM_INT_MASK_T{f[2], f[3], f[4], f[5], f[6], f[7]};
  return 0;
}

extern "C" u32 dpp_oam_int_mask_flag_set(u32 dev_id, u32 flag) {
  // dpp_oam_int_close passes 1 and dpp_oam_int_open passes 0; the same value goes to all six
  // sources.
  DPP_CHK_RANGE(dev_id, flag, 0, 1);
  const u32 m[6] = {flag, flag, flag, flag, flag, flag};
  return mask_write(__func__, dev_id, m);
}

extern "C" u32 dpp_oam_int_open(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_oam_int_mask_flag_set", dpp_oam_int_mask_flag_set(dev_id, 0));
  return 0;
}

extern "C" u32 dpp_oam_int_close(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_oam_int_mask_flag_set", dpp_oam_int_mask_flag_set(dev_id, 1));
  return 0;
}

extern "C" u32 dpp_oam_int_get(u32 dev_id, DPP_OAM_INT_STATUS_T *status) {
  DPP_CHK_NULL(dev_id, status);
  u32 f[6] = {};
  DPP_REG_RD(dev_id, kRegIntStatus, 0, f);
  u8 *bytes[6] = {&status->tpma_int,  &status->ethma_int,  &status->bfd_int,
                  &status->tpbfd_int, &status->ethoam_int, &status->tpoam_int};
  // Each status byte takes bit 0 of its field: tpma from field 0, ethma 1, bfd 2, tpbfd 4, ethoam
  // 3, tpoam 5.
  for (u32 k = 0; k < 6; ++k) *bytes[k] = static_cast<u8>(f[kStatusField[k]] & 1u);
  return 0;
}

// Only traces the six fields; nothing is cleared, and it returns 0 after the read.
extern "C" u32 dpp_oam_int0_handle(u32 dev_id) {
  u32 f[6] = {};
  DPP_REG_RD(dev_id, kRegIntStatus, 0, f);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int0.bfd_int:0x%08x.\n", f[2]);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int0.tpbfd_int:0x%08x.\n", f[4]);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int0.ethoam_int:0x%08x.\n", f[3]);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int0.tpoam_int:0x%08x.\n", f[5]);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int1.ethma_int:0x%08x.\n", f[1]);
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int1.tpma_int :0x%08x.\n", f[0]);
  return 0;
}

extern "C" u32 dpp_oam_int1_handle(u32 dev_id) {
  u32 f[2] = {};
  DPP_REG_RD(dev_id, kRegInt1Status, 0, f);
  for (u32 v : f) PLIX_COMM_TRACE_DEV_ERROR(dev_id, "dpp_oam_int1:0x%08x.\n", v);
  return 0;
}

extern "C" u32 dpp_oam_int_handle(u32 dev_id) {
  // int0 is handled before int1.
  DPP_CALL(dev_id, "dpp_oam_int0_handle", dpp_oam_int0_handle(dev_id));
  DPP_CALL(dev_id, "dpp_oam_int1_handle", dpp_oam_int1_handle(dev_id));
  return 0;
}

extern "C" u32 dpp_oam_int0_clr_type_set(u32 dev_id, const DPP_OAM_INT0_CLR_TYPE_T *type) {
  DPP_CHK_NULL(dev_id, type);
  const u32 rec[6] = {type->bfd_int_clr, type->tpbfd_int_clr, type->ethoam_int_clr,
                      type->tpoam_int_clr, type->tpma_int_clr, type->ethma_int_clr};
  u32 f[6] = {};
  // Record order is remapped: bfd_int_clr goes to field 2, tpbfd 4, ethoam 3, tpoam 5, tpma 0,
  // ethma 1; int0_clr_type_get reads back through the same table.
  for (u32 k = 0; k < 6; ++k) f[kInt0ClrField[k]] = rec[k];
  DPP_REG_WR(dev_id, kRegInt0ClrType, 0, f);
  return 0;
}

extern "C" u32 dpp_oam_int0_clr_type_get(u32 dev_id, DPP_OAM_INT0_CLR_TYPE_T *type) {
  DPP_CHK_NULL(dev_id, type);
  u32 f[6] = {};
  DPP_REG_RD(dev_id, kRegInt0ClrType, 0, f);
  *type = DPP_OAM_INT0_CLR_TYPE_T{f[kInt0ClrField[0]], f[kInt0ClrField[1]], f[kInt0ClrField[2]],
                                  f[kInt0ClrField[3]], f[kInt0ClrField[4]], f[kInt0ClrField[5]]};
  return 0;
}

extern "C" u32 dpp_oam_int0_clr(u32 dev_id) {
  // Writes 1 to every field of 1881, the register int0_clr_type_set programs, so the clear types
  // read back as all ones afterwards.
  const u32 f[6] = {1, 1, 1, 1, 1, 1};
  DPP_REG_WR(dev_id, kRegInt0ClrType, 0, f);
  return 0;
}

extern "C" u32 dpp_oam_int1_clr_type_set(u32 dev_id, const u32 type[2]) {
  DPP_CHK_NULL(dev_id, type);
  DPP_REG_WR(dev_id, kRegInt1ClrType, 0, type);
  return 0;
}

extern "C" u32 dpp_oam_int1_clr_type_get(u32 dev_id, u32 type[2]) {
  DPP_CHK_NULL(dev_id, type);
  u32 f[2] = {};
  DPP_REG_RD(dev_id, kRegInt1ClrType, 0, f);
  type[0] = f[0];
  type[1] = f[1];
  return 0;
}

extern "C" u32 dpp_oam_int1_clr(u32 dev_id) {
  // Likewise writes 1 to both fields of 1882, the register int1_clr_type_set programs.
  const u32 f[2] = {1, 1};
  DPP_REG_WR(dev_id, kRegInt1ClrType, 0, f);
  return 0;
}

extern "C" u32 dpp_oam_int0_persen_status_get(u32 dev_id, u32 index, u32 *status) {
  // index 0 to 127 reads one word at kInt0PersenBase + 4 * index.
  return persen_get(__func__, dev_id, kInt0PersenBase, index, status);
}

extern "C" u32 dpp_oam_int1_persen_status_get(u32 dev_id, u32 index, u32 *status) {
  return persen_get(__func__, dev_id, kInt1PersenBase, index, status);
}

extern "C" u32 dpp_oam_int0_bitmap_status_get(u32 dev_id, u32 oam_id, u32 mask, u32 *status) {
  return bitmap_get(__func__, dev_id, oam_id, mask, DPP_OAM_TBL_INT0, status);
}

extern "C" u32 dpp_oam_int1_bitmap_status_get(u32 dev_id, u32 oam_id, u32 mask, u32 status[2]) {
  // status receives as many words as dpp_oam_ind_tbl_words gives for DPP_OAM_TBL_INT1.
  return bitmap_get(__func__, dev_id, oam_id, mask, DPP_OAM_TBL_INT1, status);
}

extern "C" u32 dpp_oam_int0_bitmap_status_clr(u32 dev_id, u32 oam_id, u32 mask) {
  return bitmap_clr(__func__, dev_id, oam_id, mask, DPP_OAM_TBL_INT0, true);
}

// The int1 clear hands its mask on without a range test.
extern "C" u32 dpp_oam_int1_bitmap_status_clr(u32 dev_id, u32 oam_id, u32 mask) {
  return bitmap_clr(__func__, dev_id, oam_id, mask, DPP_OAM_TBL_INT1, false);
}
