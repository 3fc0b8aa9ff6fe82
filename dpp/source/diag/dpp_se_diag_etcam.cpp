// SE diagnostics of the ETCAM: add from staged data and mask, generated fills
// whose entries name their own position, and prints.
#include <cstring>
#include <memory>

#include "dpp_se_diag_internal.h"

namespace {

// One full entry of eight units; the staging buffers and the copies made by the add command have
// this size.
constexpr u32 kEntryBytes = 8 * DPP_ETCAM_UNIT_BYTES;

// Turns the driver's table-mapping codes into the operator's hints (result 0).
bool table_hint(u32 rc) {
  if (rc == DPP_ETCAM_RC_TBL_ID) PLIX_COMM_PRINT("please check your 'table_id' parameter.\n");
  else if (rc == DPP_ETCAM_RC_INDEX) PLIX_COMM_PRINT("please check your 'table_index' or 'mode' parameter.\n");
  else return false;
  return true;
}

// Buffers of a fill command, released through the core's free path on every exit.
struct FillBuf {
  u8 *p = nullptr;
  explicit FillBuf(u32 n) : p(static_cast<u8 *>(ic_comm_malloc_memory(n))) {
    if (p) std::memset(p, 0, n);
  }
  ~FillBuf() {
    if (p) ic_comm_free_memory(p);
  }
  FillBuf(const FillBuf &) = delete;
  FillBuf &operator=(const FillBuf &) = delete;
};

// Writes 10 bytes of a unit, each value most significant byte first: block as 2 bytes, then row
// and unit as 4 bytes each. Block 3, row 1, unit 9 gives 00 03 00 00 00 01 00 00 00 09.
void unit_content(u8 *at, u32 block, u32 row, u32 unit) {
  at[0] = static_cast<u8>(block >> 8);
  at[1] = static_cast<u8>(block);
  for (u32 b = 0; b < 4; ++b) {
    at[2 + b] = static_cast<u8>(row >> (24 - 8 * b));
    at[6 + b] = static_cast<u8>(unit >> (24 - 8 * b));
  }
}

// Generated entries 0 .. number - 1 of key mode `mode` (first_index shifts
// the entry numbering for the single-entry add); random content when r != nullptr.
u32 fill(const char *func, u32 dev_id, u32 block_idx, u32 mode, u32 first_index, u32 number, const u32 *r) {
  // An entry has k = 8 >> mode units and a row holds 1 << mode entries. Mode 3 gives eight 1-unit
  // entries per row; mode 0 gives one 8-unit entry per row. The mask buffer stays all zero for
  // every generated entry.
  const u32 k = 8u >> mode;
  FillBuf data(k * DPP_ETCAM_UNIT_BYTES);
  if (!data.p) return se_diag::null_point(__LINE__, func, dev_id);
  FillBuf mask(k * DPP_ETCAM_UNIT_BYTES);
  if (!mask.p) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n OBQ %s:%d[Error:POINT NULL] ! FUNCTION : %s!\n", DPP_MODULE_PATH, __LINE__,
                              func);
    return PLIX_PAR_CHK_POINT_NULL;
  }
  DPP_ETCAM_ENTRY_T entry{mode, data.p, mask.p};
  for (u32 n = 0; n < number; ++n) {
    const u32 i = first_index + n;
    // Entry i sits in row i >> mode at the slot given by its low mode bits. For example, mode 2
    // with i = 6 gives row 1, slot 2.
    const u32 row = i >> mode, slot = i & ((1u << mode) - 1);
    for (u32 j = 0; j < k; ++j) {
      // Unit j of the entry is stored at buffer position k - 1 - j, and its content holds the
      // unit's number within the row, k * slot + j.
      u8 *at = data.p + (k - 1 - j) * DPP_ETCAM_UNIT_BYTES;
      // With r, every unit of every entry gets the same content, using the low 16 bits of r[0] as
      // the block.
      if (r) unit_content(at, r[0] & 0xFFFF, r[0], r[1]);
      else unit_content(at, block_idx, row, k * slot + j);
    }
    // Selects the k units of this slot: mode 2 slot 2 gives 0b11 << 4 = 0x30, and mode 0 gives
    // 0xFF.
    const u32 wr_mask = (((1u << k) - 1) << (k * slot)) & 0xFF;
    if (u32 rc = dpp_etcam_entry_add(dev_id, row, block_idx, wr_mask, 0, &entry))
      return se_diag::obq_fail(__LINE__, func, "dpp_etcam_entry_add", dev_id, rc);
  }
  return 0;
}

// Stores n words as big-endian bytes into the device slot's data or mask buffer, starting at byte
// 4 * first_word. Only value0 may allocate, and it allocates both buffers or neither; value1 and
// value2 report a null pointer when no value0 has come first.
u32 stage(const char *func, u32 dev_id, u32 is_mask, u32 first_word, const u32 *w, u32 n, bool may_alloc) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, is_mask, 0, 1);
  std::lock_guard lk(se_diag::stage_mu());
  se_diag::EtcamStage &st = g_diag_se_etcam_entry[dev_id & 0xF];
  if (may_alloc && st.data == nullptr) {
    u8 *d = static_cast<u8 *>(ic_comm_malloc_memory(kEntryBytes));
    u8 *m = d ? static_cast<u8 *>(ic_comm_malloc_memory(kEntryBytes)) : nullptr;
    if (!d || !m) {
      if (d) ic_comm_free_memory(d);
      return se_diag::null_point(__LINE__, func, dev_id);
    }
    std::memset(d, 0, kEntryBytes);
    std::memset(m, 0, kEntryBytes);
    st.data = d;
    st.mask = m;
  }
  u8 *buf = is_mask ? st.mask : st.data;
  if (buf == nullptr) return se_diag::null_point(__LINE__, func, dev_id);
  se_diag::words_to_be(w, n, buf + 4 * first_word);
  return 0;
}

}  // namespace

extern "C" {

u32 diag_dpp_se_etcam_add_pre_value0(u32 dev_id, u32 is_mask, u32 w0, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6,
                                     u32 w7) {
  const u32 w[8] = {w0, w1, w2, w3, w4, w5, w6, w7};
  return stage(__func__, dev_id, is_mask, 0, w, 8, true);
}

u32 diag_dpp_se_etcam_add_pre_value1(u32 dev_id, u32 is_mask, u32 w8, u32 w9, u32 w10, u32 w11, u32 w12, u32 w13,
                                     u32 w14, u32 w15) {
  const u32 w[8] = {w8, w9, w10, w11, w12, w13, w14, w15};
  return stage(__func__, dev_id, is_mask, 8, w, 8, false);
}

u32 diag_dpp_se_etcam_add_pre_value2(u32 dev_id, u32 is_mask, u32 w16, u32 w17, u32 w18, u32 w19) {
  const u32 w[4] = {w16, w17, w18, w19};
  return stage(__func__, dev_id, is_mask, 16, w, 4, false);
}

// Copies the staged data and mask under the lock, then maps table_id and table_index to a block
// and a position. The row is position >> mode, and the slot is taken from table_index's low mode
// bits.
u32 diag_dpp_se_etcam_add(u32 dev_id, u32 table_id, u32 mode, u32 table_index) {
  SE_DEV_CHK();
  SE_CHK(table_id, 0, 7);
  SE_CHK(mode, 0, 3);
  u8 data[kEntryBytes], mask[kEntryBytes];
  {
    std::lock_guard lk(se_diag::stage_mu());
    se_diag::EtcamStage &st = g_diag_se_etcam_entry[dev_id & 0xF];
    if (st.data == nullptr || st.mask == nullptr) return se_diag::null_point(__LINE__, __func__, dev_id);
    st.mode = mode;
    std::memcpy(data, st.data, kEntryBytes);
    std::memcpy(mask, st.mask, kEntryBytes);
  }
  u32 block = 0, position = 0;
  if (u32 rc = dpp_etcam_block_from_tbl(dev_id, table_id, table_index, mode, &block, &position)) {
    if (table_hint(rc)) return 0;
    return se_diag::call_fail(__LINE__, __func__, "dpp_etcam_block_from_tbl", dev_id, rc);
  }
  const u32 slot = table_index & ((1u << mode) - 1), k = 8u >> mode;
  const u32 wr_mask = (((1u << k) - 1) << (k * slot)) & 0xFF;
  DPP_ETCAM_ENTRY_T entry{mode, data, mask};
  SE_CALL("dpp_etcam_entry_add", dpp_etcam_entry_add(dev_id, position >> mode, block, wr_mask, 0, &entry));
  return 0;
}

// Cuts block_idx to 16 bits before the range check, then fills every slot of every row in 1-unit
// mode, which is 8 * DPP_ETCAM_ROWS entries.
u32 diag_dpp_se_etcam_block_full_add(u32 dev_id, u32 block_idx) {
  SE_DEV_CHK();
  block_idx &= 0xFFFF;
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 3, 0, 8 * DPP_ETCAM_ROWS, nullptr);
}

// The 80, 160, 320 and 640 variants differ only in mode 3, 2, 1 and 0, which gives 1, 2, 4 or 8
// units per entry; number counts entries from entry 0.
u32 diag_dpp_se_etcam_block_entry_add_80(u32 dev_id, u32 block_idx, u32 number) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 3, 0, number, nullptr);
}

u32 diag_dpp_se_etcam_block_entry_add_160(u32 dev_id, u32 block_idx, u32 number) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 2, 0, number, nullptr);
}

u32 diag_dpp_se_etcam_block_entry_add_320(u32 dev_id, u32 block_idx, u32 number) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 1, 0, number, nullptr);
}

u32 diag_dpp_se_etcam_block_entry_add_640(u32 dev_id, u32 block_idx, u32 number) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 0, 0, number, nullptr);
}

// The two random words are drawn once per call, so every entry of the block gets the same content.
u32 diag_dpp_se_etcam_block_full_random_add(u32 dev_id, u32 block_idx) {
  SE_DEV_CHK();
  const u32 r[2] = {plix_comm_random(), plix_comm_random()};
  return fill(__func__, dev_id, block_idx, 3, 0, 8 * DPP_ETCAM_ROWS, r);
}

// Adds only the 1-unit entry numbered index, placed in row index >> 3 at slot index & 7.
u32 diag_dpp_se_etcam_block_mask_add(u32 dev_id, u32 block_idx, u32 index) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  return fill(__func__, dev_id, block_idx, 3, index, 1, nullptr);
}

u32 diag_dpp_se_etcam_block_tbl_id_prt(u32 dev_id, u32 block_idx) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  u32 id = 0;
  SE_CALL("dpp_etcam_block_tbl_id_get", dpp_etcam_block_tbl_id_get(dev_id, block_idx, &id));
  PLIX_COMM_PRINT("block[%d] table id is %d\n", static_cast<int>(block_idx), static_cast<int>(id));
  return 0;
}

u32 diag_dpp_se_etcam_block_baddr_prt(u32 dev_id, u32 block_idx) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  u32 baddr = 0;
  SE_CALL("dpp_etcam_block_baddr_get", dpp_etcam_block_baddr_get(dev_id, block_idx, &baddr));
  PLIX_COMM_PRINT("block %d base addr is 0x%02x\n", static_cast<int>(block_idx), baddr);
  return 0;
}

u32 diag_dpp_se_etcam_table_block_prt(u32 dev_id, u32 table_id) {
  SE_DEV_CHK();
  SE_CHK(table_id, 0, 7);
  u32 count = 0, blocks[8] = {};
  SE_CALL("dpp_etcam_table_block_id_get", dpp_etcam_table_block_id_get(dev_id, table_id, &count, blocks));
  // Nothing is printed for a table without blocks, and at most 8 block ids are printed whatever
  // count says.
  if (count == 0) return 0;
  PLIX_COMM_PRINT("----ETCAM table %d uses %d block.----\n", static_cast<int>(table_id), static_cast<int>(count));
  for (u32 i = 0; i < count && i < 8; ++i) PLIX_COMM_PRINT("%d block is used.\n", static_cast<int>(blocks[i]));
  return 0;
}

u32 diag_dpp_se_etcam_table_block_all_prt(u32 dev_id) {
  SE_DEV_CHK();
  for (u32 t = 0; t < 8; ++t)
    if (u32 rc = diag_dpp_se_etcam_table_block_prt(dev_id, t)) return rc;
  return 0;
}

u32 diag_dpp_se_etcam_entry_prt(u32 dev_id, u32 block_idx, u32 index, u32 mode, u32 opr_type) {
  SE_DEV_CHK();
  SE_CHK(block_idx, 0, 7);
  SE_CHK(mode, 0, 3);
  SE_CHK(opr_type, 0, 1);
  SE_CALL("dpp_etcam_entry_print", dpp_etcam_entry_print(dev_id, block_idx, index, mode, opr_type));
  return 0;
}

// Unlike diag_dpp_se_etcam_entry_prt, which takes a block-relative index, this maps the table
// index to a block and position first and prints that mapping.
u32 diag_dpp_se_etcam_tbl_entry_prt(u32 dev_id, u32 table_id, u32 table_index, u32 mode, u32 opr_type) {
  SE_DEV_CHK();
  SE_CHK(table_id, 0, 7);
  SE_CHK(mode, 0, 3);
  SE_CHK(opr_type, 0, 1);
  u32 block = 0, position = 0;
  if (u32 rc = dpp_etcam_block_from_tbl(dev_id, table_id, table_index, mode, &block, &position)) {
    if (table_hint(rc)) return 0;
    return se_diag::call_fail(__LINE__, __func__, "dpp_etcam_block_from_tbl", dev_id, rc);
  }
  PLIX_COMM_PRINT("table_id: %d, table_index: 0x%08x, block_id : %d,block_index : 0x%08x\n", static_cast<int>(table_id),
                  table_index, static_cast<int>(block), position);
  SE_CALL("dpp_etcam_entry_print", dpp_etcam_entry_print(dev_id, block, position, mode, opr_type));
  return 0;
}

}  // extern "C"
