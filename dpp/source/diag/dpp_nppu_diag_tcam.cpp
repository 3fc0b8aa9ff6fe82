// PKTRX flow TCAM: key and mask staging, the X/Y entry write and its print.
#include <array>
#include <mutex>

#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"
#include "dpp_ppu.h"

#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_tcam.cpp"

namespace {

// kW is the number of 32-bit words in one key and in one mask. The staging array and both X/Y
// loops are sized by it, and print_fields reads words 0 to 4 of it.
constexpr u32 kW = DPP_PKTRX_TCAM_KEY_WORDS;
// Byte length handed to dpp_pktrx_ind_wrt for one X or one Y row: four bytes per key word.
constexpr u32 kXyRowBytes = kW * 4;

// The staged key (words 0..4) and mask (5..9): one for all devices, kept
// between calls; the lock keeps a copy from seeing half a staging command.
struct Staging {
  std::mutex mu;
  std::array<u32, 2 * kW> words{};
} g_xytcam_key_mask;

// Copies the listed words into consecutive slots starting at first, under the lock. Key commands
// use slots below kW and mask commands the same slots plus kW. Callers keep first plus the word
// count within 2 * kW.
void stage(u32 first, std::initializer_list<u32> words) {
  std::lock_guard lk(g_xytcam_key_mask.mu);
  for (u32 w : words) g_xytcam_key_mask.words[first++] = w;
}

// Mode goes to bit 31, seven port bits to 24..30 and the high DMAC half to 0..23; mode << 31 keeps
// only bit 0 of mode. Example: mode 1, port 5 and dmac_h24 0x001122 give 0x85001122.
u32 word0(u32 mode, u32 port_num, u32 dmac_h24) { return mode << 31 | (port_num & 0x7F) << 24 | (dmac_h24 & 0xFFFFFF); }
// The low DMAC half fills bits 8..31, with any bits of dmac_l24 above 24 shifted out, and the high
// L3-type byte fills 0..7. Example: 0x334455 and 0x08 give 0x33445508.
u32 word1(u32 dmac_l24, u32 l3type_h8) { return dmac_l24 << 8 | (l3type_h8 & 0xFF); }
// The low L3-type byte goes to 24..31, three priority bits to 21..23, CFI to bit 20, twelve VLAN
// bits to 8..19 and the top UDF byte to 0..7. Example: priority 5 and VLAN 100, with the rest
// zero, give 0x00A06400.
u32 word2(u32 l3type_l8, u32 priority, u32 cfi, u32 ex_vlanid, u32 udf_h8) {
  return l3type_l8 << 24 | (priority & 7) << 21 | (cfi & 1) << 20 | (ex_vlanid & 0xFFF) << 8 | (udf_h8 & 0xFF);
}

// Entries 0..255: key RAM 3, result RAM 5; 256..511: RAM 4 and 6 at index - 256.
struct Place {
  u32 key_ram, result_ram, row;
};
// Example: index 300 maps to key RAM 4, result RAM 6, row 44. Index 255 stays on RAMs 3 and 5 at
// row 255.
Place place(u32 index) { return index > 255 ? Place{4, 6, index - 256} : Place{3, 5, index}; }

// The eleven key fields of five key-layout words.
void print_fields(const char *const (&labels)[11], const u32 *w) {
  // Unpacks the bit positions that word0, word1 and word2 pack. The L3 type is rejoined from the
  // low byte of word 1 and the top byte of word 2, so 0x08 and 0x00 print as 0x0800.
  const u32 fields[11] = {w[0] >> 31,         (w[0] >> 24) & 0x7F,          w[0] & 0xFFFFFF,
                          w[1] >> 8,          (w[1] & 0xFF) << 8 | w[2] >> 24, (w[2] >> 21) & 7,
                          (w[2] >> 20) & 1,   (w[2] >> 8) & 0xFFF,          w[2] & 0xFF,
                          w[3],               w[4]};
  nppu_diag::cnt_lines(labels, fields);
}

}  // namespace

extern "C" {

// The first parameter is unnamed because one staged key serves every device. This stages words 0
// and 1; set_2 and set_3 fill words 2 to 4, in any order, before diag_dpp_pktrx_tcam_set copies
// them.
u32 diag_dpp_pktrx_tcam_key_set_1(u32, u32 mode, u32 port_num, u32 dmac_h24, u32 dmac_l24, u32 l3type_h8) {
  stage(0, {word0(mode, port_num, dmac_h24), word1(dmac_l24, l3type_h8)});
  return 0;
}
u32 diag_dpp_pktrx_tcam_key_set_2(u32, u32 l3type_l8, u32 priority, u32 cfi, u32 ex_vlanid, u32 udf_h8) {
  stage(2, {word2(l3type_l8, priority, cfi, ex_vlanid, udf_h8)});
  return 0;
}
u32 diag_dpp_pktrx_tcam_key_set_3(u32, u32 udf_m32, u32 udf_l32) {
  stage(3, {udf_m32, udf_l32});
  return 0;
}
// Uses the same packing as the key commands, but writes into the mask half that starts at kW.
u32 diag_dpp_pktrx_tcam_mask_set_1(u32, u32 mode, u32 port_num, u32 dmac_h24, u32 dmac_l24, u32 l3type_h8) {
  stage(kW + 0, {word0(mode, port_num, dmac_h24), word1(dmac_l24, l3type_h8)});
  return 0;
}
u32 diag_dpp_pktrx_tcam_mask_set_2(u32, u32 l3type_l8, u32 priority, u32 cfi, u32 ex_vlanid, u32 udf_h8) {
  stage(kW + 2, {word2(l3type_l8, priority, cfi, ex_vlanid, udf_h8)});
  return 0;
}
u32 diag_dpp_pktrx_tcam_mask_set_3(u32, u32 udf_m32, u32 udf_l32) {
  stage(kW + 3, {udf_m32, udf_l32});
  return 0;
}

// key_mask holds kW key words followed by kW mask words. A clear mask bit gives X = key bit and Y
// = its complement; a set mask bit gives 0 in both. Example, low four bits: key 1010 and mask 0011
// give X 1000 and Y 0100.
u32 diag_dpp_pktrx_tcam_xytcam_set(u32 dev_id, u32 index, const u32 *key_mask) {
  DPP_CHK_NULL(dev_id, key_mask);
  DPP_CHK_RANGE(dev_id, index, 0, DPP_PKTRX_TCAM_ENTRIES - 1);
  u32 x[kW], y[kW];
  for (u32 i = 0; i < kW; ++i) {
    const u32 key = key_mask[i], mask = key_mask[kW + i];
    x[i] = key & ~mask;
    y[i] = ~(key | mask);
  }
  const Place p = place(index);
  // X goes to row | 0x100 and Y to row itself in the same key RAM. Row is at most 255, so the two
  // addresses never coincide.
  DPP_CALL(dev_id, "dpp_pktrx_ind_wrt", dpp_pktrx_ind_wrt(dev_id, p.row | 0x100, p.key_ram, kXyRowBytes, x));
  DPP_CALL(dev_id, "dpp_pktrx_ind_wrt", dpp_pktrx_ind_wrt(dev_id, p.row, p.key_ram, kXyRowBytes, y));
  return 0;
}

// The entry is disabled, its X/Y rows and then its result word are written, and only after all
// three writes is it enabled again. It therefore stays disabled while it holds a mix of old and
// new contents.
u32 diag_dpp_pktrx_tcam_set(u32 dev_id, u32 index, u32 flownum, u32 vld, u32 table_type, u32 pc_or_cos) {
  DPP_CHK_RANGE(dev_id, index, 0, DPP_PKTRX_TCAM_ENTRIES - 1);
  DPP_CALL(dev_id, "dpp_pktrx_tcam_item_disable", dpp_pktrx_tcam_item_disable(dev_id, index));
  // The copy is taken under the lock, so a staging command running at the same time cannot hand
  // half a key to the write. The hardware calls then run without holding the lock.
  std::array<u32, 2 * kW> copy;
  {
    std::lock_guard lk(g_xytcam_key_mask.mu);
    copy = g_xytcam_key_mask.words;
  }
  DPP_CALL(dev_id, "diag_dpp_pktrx_tcam_xytcam_set", diag_dpp_pktrx_tcam_xytcam_set(dev_id, index, copy.data()));
  // Valid goes to bit 17. Table type 0 takes a 15-bit PC in bits 0..14 and the flow number in
  // 18..25. Any other type takes a 3-bit COS and bit 0 of table_type in bit 16, and flownum is not
  // used. Example: vld 1, type 0, flownum 3, pc 0x10 give 0xE0010.
  u32 result = (vld & 1) << 17;
  if (table_type == 0) {
    result |= (pc_or_cos & 0x7FFF) | (flownum & 0xFF) << 18;
  } else {
    result |= (pc_or_cos & 7) | (table_type & 1) << 16;
  }
  const Place p = place(index);
  DPP_CALL(dev_id, "dpp_pktrx_ind_wrt", dpp_pktrx_ind_wrt(dev_id, p.row, p.result_ram, 4, &result));
  DPP_CALL(dev_id, "dpp_pktrx_tcam_item_enable", dpp_pktrx_tcam_item_enable(dev_id, index));
  return 0;
}

u32 diag_dpp_pktrx_tcam_prt(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, DPP_PKTRX_TCAM_ENTRIES - 1);
  // X words, Y words, flow number, valid, table type, PC or COS.
  u32 rec[2 * kW + 4] = {};
  DPP_CALL(dev_id, "dpp_pktrx_tcam_table_get_to_xydata", dpp_pktrx_tcam_table_get_to_xydata(dev_id, index, rec));
  u32 data[kW], mask[kW];
  for (u32 i = 0; i < kW; ++i) {
    data[i] = rec[i];
    // Reverses the X/Y encoding: a bit where X and Y are both 0 reads back as mask 1. Data is X,
    // which holds the key bit wherever the mask is clear and 0 where it is set.
    mask[i] = ~(rec[i] | rec[kW + i]);
    PLIX_COMM_PRINT("%-43s %d 0x%08x\n", "xytcam_data[i]:", i, data[i]);
    PLIX_COMM_PRINT("%-43s %d 0x%08x\n", "xytcam_mask[i]:", i, mask[i]);
  }
  u32 item_vld = 0;
  DPP_CALL(dev_id, "dpp_pktrx_tcam_item_vld_get", dpp_pktrx_tcam_item_vld_get(dev_id, index, &item_vld));
  static const char *const kKeyLabels[11] = {
      "tcam_key_mode:",     "tcam_key_port_num:", "tcam_key_dmac_h24:",  "tcam_key_dmac_l24:",
      "tcam_key_l3type:",   "tcam_key_priority:", "tcam_key_cfi:",       "tcam_key_ex_vlanid:",
      "tcam_key_udf_h8:",   "tcam_key_udf_m32:",  "tcam_key_udf_l32:"};
  static const char *const kMaskLabels[11] = {
      "tcam_key_mask_mode:",      "tcam_key_mask_port_num:", "tcam_key_mask_dmac_h24:",
      "tcam_key_mask_dmac_l24:",  "tcam_key_mask_l3type:",   "tcam_key_mask_priority:",
      "tcam_key_mask_cfi:",       "tcam_key_mask_ex_vlanid:", "tcam_key_mask_udf_h8:",
      "tcam_key_mask_udf_m32:",   "tcam_key_mask_udf_l32:"};
  PLIX_COMM_PRINT("\n******PKTRX_TCAM_START ******\n");
  print_fields(kKeyLabels, data);
  print_fields(kMaskLabels, mask);
  const u32 type = rec[2 * kW + 2];
  PLIX_COMM_DBGCNT32_PRINT("tcam_result_flownum:", rec[2 * kW] & 0xFF);
  PLIX_COMM_DBGCNT32_PRINT("tcam_result_vld:", rec[2 * kW + 1] & 1);
  PLIX_COMM_DBGCNT32_PRINT("tcam_result_table_type:", type);
  // PC or COS is cut to the width the set command writes for this table type: 3 bits when the type
  // is nonzero, 15 bits when it is 0.
  PLIX_COMM_DBGCNT32_PRINT("tcam_result_pc_or_cos:", rec[2 * kW + 3] & (type != 0 ? 7u : 0x7FFFu));
  PLIX_COMM_DBGCNT32_PRINT("tcam_item_vld:", item_vld);
  PLIX_COMM_PRINT("******PKTRX_TCAM_END******\n");
  return 0;
}

u32 diag_dpp_pktrx_tcam_item_vld_prt(u32 dev_id, u32 index) {
  DPP_CHK_RANGE(dev_id, index, 0, DPP_PKTRX_TCAM_ENTRIES - 1);
  u32 vld = 0;
  DPP_CALL(dev_id, "dpp_pktrx_tcam_item_vld_get", dpp_pktrx_tcam_item_vld_get(dev_id, index, &vld));
  // Any nonzero valid read prints as enabled.
  PLIX_COMM_PRINT(vld != 0 ? "TCAM ITEM INDEX : %d, ENABLE\n" : "TCAM ITEM INDEX : %d, DISENABLE\n", index);
  return 0;
}

}  // extern "C"
