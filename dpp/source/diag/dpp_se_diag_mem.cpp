// SE diagnostics of the SMMU0 eRAM and the SMMU1 DDR.
#include <cstring>

#include "dpp_dev.h"
#include "dpp_reg.h"
#include "dpp_se_diag_internal.h"

namespace {

// Shell commands that read, write, scan and print the SMMU0 eRAM and the SMMU1 DDR through the SE
// driver. Each exported command runs the shared device and range checks, then calls a driver
// getter or an indirect read or write, and prints rows in a format chosen by entry width. The
// staging commands (the _dat and _pre ones) copy words into shared globals under stage_mu. The
// matching write commands copy those words out under the same lock before any hardware call, so
// staging has to run first. Commands that touch several entries stop at the first failing call and
// return its code.
constexpr u32 kEramMax = DPP_SE_ERAM_ROWS - 1;
constexpr u32 kBlocks = 32;
// Highest row a scan may touch: 20 blocks of 0x4000 rows end at 0x50000, which is also where block
// 20 starts in the base table.
constexpr u32 kScanMax = 0x50000;

// One eRAM block's layout; only depth is read in this file, to build the running block bases.
struct EramBlock {
  u32 first_word;
  u32 depth;
};

// Blocks 0..19 of 0x4000 rows; the rest unused.
constexpr std::array<EramBlock, kBlocks> kEramCfg = [] {
  std::array<EramBlock, kBlocks> t{};
  // Blocks 0..3 get first_word 0x94 and blocks 4..19 get 0x80. Blocks 20..31 stay zero, so they
  // have depth 0 and all start at 0x50000.
  for (u32 i = 0; i < 20; ++i) t[i] = {i < 4 ? 0x94u : 0x80u, 0x4000u};
  return t;
}();

const char *const kRowFmt128 = "base_addr[0x%08x] index[0x%08x] value[0x%08x 0x%08x 0x%08x 0x%08x] \n";

// One eRAM entry read and printed in the format of its width.
u32 eram_rd(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 width, u32 clear) {
  // The buffer is zeroed so that narrow widths, which fill fewer words, never print stale stack
  // contents.
  u32 d[4] = {};
  const u32 rc = dpp_se_smmu0_ind_read(dev_id, base_addr, index, width, clear, d);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_smmu0_ind_read", dev_id, rc);
  // The width decides how many of the four words are shown. The default case covers the sub-word
  // widths and prints word 0 as a decimal number.
  switch (width) {
    case DPP_SE_ERAM_W128: PLIX_COMM_PRINT(kRowFmt128, base_addr, index, d[0], d[1], d[2], d[3]); break;
    case DPP_SE_ERAM_W64:
      PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x 0x%08x ] \n", base_addr, index, d[0], d[1]);
      break;
    case DPP_SE_ERAM_W32: PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x ] \n", base_addr, index, d[0]); break;
    default: PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[%d ] \n", base_addr, index, static_cast<int>(d[0]));
  }
  return 0;
}

// Writes one entry of the given width and turns a driver failure into the call-fail banner.
u32 eram_wr(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 width, const u32 *d) {
  const u32 rc = dpp_se_smmu0_ind_write(dev_id, base_addr, index, width, d);
  return rc != 0 ? se_diag::call_fail(__LINE__, func, "dpp_se_smmu0_ind_write", dev_id, rc) : 0;
}

// The 128-bit commands: base_addr, and base_addr + index, inside the eRAM.
u32 chk128(const char *func, int line, u32 dev_id, u32 base_addr, u32 index) {
  // Three checks in order: base_addr in range, base_addr + index not wrapping past 0xFFFFFFFF,
  // then the sum in range. For example, base 0x100 with index 0x20 checks 0x120 against kEramMax.
  if (u32 rc = dpp_comm::check_dev_index(DPP_MODULE_PATH, line, func, dev_id, base_addr, 0, kEramMax)) return rc;
  if (u32 rc = se_diag::sum_check(line, func, dev_id, base_addr, index)) return rc;
  return dpp_comm::check_dev_index(DPP_MODULE_PATH, line, func, dev_id, base_addr + index, 0, kEramMax);
}

// Shared by the plain and the clear-on-read 128-bit reads, which differ only in the clear flag
// passed through to the driver.
u32 rd128(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 clear) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  if (u32 rc = chk128(func, __LINE__, dev_id, base_addr, index)) return rc;
  return eram_rd(func, dev_id, base_addr, index, DPP_SE_ERAM_W128, clear);
}

// The narrow commands check base_addr only; the driver checks the index.
u32 rd_narrow(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 width, u32 clear) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  // Only base_addr is range-checked here; the index goes straight to the driver.
  DPP_CHK_RANGE_F(func, dev_id, base_addr, 0, kEramMax);
  return eram_rd(func, dev_id, base_addr, index, width, clear);
}

// Bits 0..w-1 of data into 1-bit entries w*index + i.
u32 wr_bits(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 data, u32 w) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, base_addr, 0, kEramMax);
  // The w == 32 case is handled separately because 1u << 32 is undefined. For any other w the
  // limit is 2^w - 1; for example, w = 4 allows 0..15.
  DPP_CHK_RANGE_F(func, dev_id, data, 0, w == 32 ? 0xFFFFFFFFu : (1u << w) - 1);
  // Bit i goes to entry w*index + i. For example, w = 4, index 3 and data 0xA write 0, 1, 0, 1 to
  // entries 12, 13, 14, 15.
  for (u32 i = 0; i < w; ++i) {
    const u32 bit = (data >> i) & 1;
    // A failure part way through leaves the lower bits already written and returns that failure's
    // code.
    if (u32 rc = eram_wr(func, dev_id, base_addr, w * index + i, DPP_SE_ERAM_W1, &bit)) return rc;
  }
  return 0;
}

void block_base(u32 *base) {
  for (u32 i = 0; i < kBlocks; ++i) {
    // Running sum of block depths: base[1] = 0x4000, base[2] = 0x8000, and so on up to base[20] =
    // 0x50000. Bases 21..31 repeat 0x50000 because those blocks have depth 0.
    base[i] = i == 0 ? 0 : base[i - 1] + kEramCfg[i - 1].depth;
    PLIX_COMM_TRACE_INFO("p_baddr[%d] is 0x%08x\n", static_cast<int>(i), base[i]);
  }
}

// Block holding index, printed with its offset; kBlocks when none serves it.
u32 block_of(const u32 *base, u32 index, const char *fmt) {
  // Finds b with base[b] <= index < base[b+1]. For example, index 0x9000 gives block 2 and offset
  // 0x9000 - 0x8000 = 0x1000. Empty blocks have equal bounds, so they never match.
  for (u32 b = 0; b + 1 < kBlocks; ++b)
    if (base[b] <= index && index < base[b + 1]) {
      PLIX_COMM_PRINT(fmt, static_cast<int>(b), index - base[b]);
      return b;
    }
  // No block matched: block 31 and its offset are printed, and kBlocks is returned so the caller
  // can reject the index.
  PLIX_COMM_PRINT(fmt, static_cast<int>(kBlocks - 1), index - base[kBlocks - 1]);
  return kBlocks;
}

// Direct-table read through the SDT; want 1 eRAM, 2 DDR.
u32 dir_rd_more(const char *func, u32 dev_id, u32 sdt_no, u32 index, u32 number, u32 want) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, sdt_no, 0, 255);
  u32 rec[DPP_SDT_REC_WORDS] = {};
  // Reads the software copy of the SDT record; its words give the table's base and entry mode
  // below.
  if (u32 rc = dpp_soft_sdt_tbl_get(dev_id, sdt_no, rec))
    return se_diag::call_fail(__LINE__, func, "dpp_soft_sdt_tbl_get", dev_id, rc);
  // A table of the wrong type is reported and the command still returns 0, not an error.
  if (dpp_sdt_tbl_type_get(dev_id, sdt_no) != want) {
    PLIX_COMM_PRINT(want == 1 ? "table type isn't eram!\n" : "table type isn't DDR!\n");
    return 0;
  }
  // The record layout differs by table type: eRAM keeps its base in word 2, DDR in word 1.
  const u32 base = want == 1 ? rec[2] : rec[1];
  for (u32 i = 0; i < number; ++i) {
    // The index + i sum is checked from the second entry on; i = 0 cannot wrap.
    if (i > 0)
      if (u32 rc = se_diag::sum_check(__LINE__, func, dev_id, index, i)) return rc;
    u32 w[8] = {};
    if (u32 rc = dpp_dir_tbl_srh(dev_id, sdt_no, index + i, w))
      return se_diag::call_fail(__LINE__, func, "dpp_dir_tbl_srh", dev_id, rc);
    // The entry mode also sits in a type-dependent word (1 for eRAM, 3 for DDR). It selects how
    // many of the eight returned words are printed.
    const u32 mode = want == 1 ? rec[1] : rec[3];
    // eRAM mode 3 and DDR mode 0 print four words. eRAM mode 2 prints two, and any other eRAM mode
    // prints one.
    if ((want == 1 && mode == 3) || (want == 2 && mode == 0)) {
      PLIX_COMM_PRINT(kRowFmt128, base, index + i, w[0], w[1], w[2], w[3]);
    } else if (want == 1 && mode == 2) {
      PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x 0x%08x] \n", base, index + i, w[0], w[1]);
    } else if (want == 1) {
      PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x] \n", base, index + i, w[0]);
    } else if (mode == 1) {
      PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[0x%08x %08x %08x %08x %08x %08x %08x %08x] \n", base,
                      index + i, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    }
  }
  return 0;
}

// ---- SMMU1 ----
u32 ddr_wr(const char *func, u32 dev_id, u32 table_id, u32 base_addr, u32 width, u32 ecc_en, u32 index,
           const u32 *w) {
  // The second driver argument is always 0 here. Callers pass width code 0 for four words, 1 for
  // eight and 3 for sixteen.
  const u32 rc = dpp_se_smmu1_data_ind_write(dev_id, 0, table_id, base_addr, width, ecc_en, index, w);
  return rc != 0 ? se_diag::call_fail(__LINE__, func, "dpp_se_smmu1_data_ind_write", dev_id, rc) : 0;
}

// Argument checks shared by the 256- and 512-bit DDR writes: table id 0..255, base_addr within 20
// bits, and ecc_en 0 or 1.
u32 ddr_wr_chk(const char *func, u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, table_id, 0, 255);
  DPP_CHK_RANGE_F(func, dev_id, base_addr, 0, 0xFFFFF);
  DPP_CHK_RANGE_F(func, dev_id, ecc_en, 0, 1);
  return 0;
}

// Entry `index` of width 128/256/512 bits: its row and first word in the row.
void ddr_place(u32 dev_id, u32 bits, u32 index, u32 *row, u32 *off) {
  // On device type 0 the entries inside a 16-word row are counted from the end of the row rather
  // than from its start.
  const bool type0 = dpp_dev_get_dev_type(dev_id) == 0;
  // 128-bit entries: four per row. For index 5, the row is 1 and the offset is (3-1)*4 = 8 on type
  // 0, or 1*4 = 4 otherwise. 256-bit entries: two per row, so index 3 gives row 1 with offset 0 on
  // type 0 and 8 otherwise. 512-bit entries fill a whole row.
  if (bits == 128) {
    *row = index >> 2;
    *off = (type0 ? 3 - (index & 3) : (index & 3)) * 4;
  } else if (bits == 256) {
    *row = index >> 1;
    *off = (type0 ? 1 - (index & 1) : (index & 1)) * 8;
  } else {
    *row = index;
    *off = 0;
  }
}

u32 ddr_rd(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 bits) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  u32 row = 0, off = 0, w[16] = {};
  // The driver always returns a whole 16-word row; the entry is then picked out of it at off.
  ddr_place(dev_id, bits, index, &row, &off);
  if (u32 rc = dpp_se_smmu1_data_ind_read(dev_id, base_addr, row, w))
    return se_diag::call_fail(__LINE__, func, "dpp_se_smmu1_data_ind_read", dev_id, rc);
  // e points into the 16-word row; off plus the entry width never passes word 16.
  const u32 *e = w + off;
  if (bits == 128) {
    PLIX_COMM_PRINT("baddr[0x%08x],index[0x%08x],128BIT MODE data:\n", base_addr, index);
    PLIX_COMM_PRINT("value[0x%08x,0x%08x,0x%08x,0x%08x]\n", e[0], e[1], e[2], e[3]);
  } else if (bits == 256) {
    PLIX_COMM_PRINT("baddr[0x%08x],index[0x%08x],256BIT MODE data:\n", base_addr, index);
    PLIX_COMM_PRINT("value[0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x]\n", e[0], e[1], e[2], e[3], e[4],
                    e[5], e[6], e[7]);
  } else {
    PLIX_COMM_PRINT("baddr[0x%08x],index[0x%08x],512BIT MODE data:\n", base_addr, index);
    PLIX_COMM_PRINT("value0[0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x]\n", e[0], e[1], e[2], e[3], e[4],
                    e[5], e[6], e[7]);
    PLIX_COMM_PRINT("value1[0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x]\n", e[8], e[9], e[10], e[11],
                    e[12], e[13], e[14], e[15]);
  }
  return 0;
}

// head is printed once before the loop, and each ddr_rd prints its own per-entry header after it.
u32 ddr_rd_more(const char *func, u32 dev_id, u32 base_addr, u32 index, u32 number, u32 bits, const char *head) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  PLIX_COMM_PRINT(head, base_addr, index);
  for (u32 i = 0; i < number; ++i) {
    if (i > 0)
      if (u32 rc = se_diag::sum_check(__LINE__, func, dev_id, index, i)) return rc;
    if (u32 rc = ddr_rd(func, dev_id, base_addr, index + i, bits)) return rc;
  }
  return 0;
}

// Prints eight consecutive words with a format that takes eight values.
void print8(const char *fmt, const u32 *w) {
  PLIX_COMM_PRINT(fmt, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

}  // namespace

extern "C" {

// ---- eRAM ----
u32 diag_dpp_se_smmu0_scan(u32 dev_id, u32 start_index, u32 end_index, u32 scan_mode) {
  if (end_index < start_index) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "end_index[0x%08x] can not smaller than start_index[0x%08x].\n", end_index,
                              start_index);
    return 1;
  }
  // The block table serves rows below 0x50000; a start at 0x50000 reaches the
  // block check below, which refuses it.
  if (end_index > kScanMax || start_index > kScanMax) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "end_index[0x%08x] or start_index[0x%08x] can not bigger than [0x50000].\n",
                              end_index, start_index);
    return 1;
  }
  SE_DEV_CHK();
  SE_CHK(scan_mode, 0, 1);
  // Per-block first rows, rebuilt on each scan from kEramCfg.
  u32 base[kBlocks];
  block_base(base);
  // Only the start block is kept; it seeds the block counter, which the loop advances as rows
  // cross block bases. The end lookup is printed only.
  u32 block = block_of(base, start_index, "start_block[%d],index[0x%08x].\n");
  block_of(base, end_index, "end_block[%d],index[0x%08x].\n");
  PLIX_COMM_PRINT(scan_mode == 0 ? "SCAN_BY_ZERO beginning!\n" : "SCAN_BY_RANDOM beginning!\n");
  // Stays all zero in mode 0, so that mode reads each row and compares it with zero without
  // writing anything.
  u32 pattern[4] = {};
  SE_CHK(block, 0, kBlocks - 1);
  // The end is inclusive; the break at the bottom stops after row end_index has been checked.
  for (u32 i = start_index;; ++i) {
    if (i == start_index) {
      PLIX_COMM_PRINT("     block[%d] scan beginning.\n", static_cast<int>(block));
    } else if (block + 1 < kBlocks && i >= base[block + 1]) {
      ++block;
      PLIX_COMM_PRINT("     block[%d] scan beginning.\n", static_cast<int>(block));
    }
    // Mode 1 writes four fresh random words to the row and expects to read back exactly those.
    if (scan_mode == 1) {
      for (u32 &p : pattern) p = plix_comm_random() ^ plix_comm_random();
      SE_CALL("dpp_se_smmu0_ind_write", dpp_se_smmu0_ind_write(dev_id, 0, i, DPP_SE_ERAM_W128, pattern));
    }
    u32 rd[4] = {};
    // Base address 0 is used, so i addresses the row directly across the whole eRAM.
    SE_CALL("dpp_se_smmu0_ind_read", dpp_se_smmu0_ind_read(dev_id, 0, i, DPP_SE_ERAM_W128, 0, rd));
    if (std::memcmp(rd, pattern, sizeof rd) != 0) {
      if (scan_mode == 0) {
        PLIX_COMM_PRINT("SCAN_BY_ZERO check fail. block_id[%d] index[0x%08x] data:\n", static_cast<int>(block),
                        i - base[block]);
        PLIX_COMM_PRINT("data: 0x%08x,0x%08x,0x%08x,0x%08x.\n", rd[0], rd[1], rd[2], rd[3]);
      } else {
        PLIX_COMM_PRINT("SCAN_BY_RANDOM check fail. block_id[%d] index[0x%08x] data:\n", static_cast<int>(block),
                        i - base[block]);
        PLIX_COMM_PRINT("rd_data: 0x%08x,0x%08x,0x%08x,0x%08x.\n", rd[0], rd[1], rd[2], rd[3]);
        PLIX_COMM_PRINT("wr_data: 0x%08x,0x%08x,0x%08x,0x%08x.\n", pattern[0], pattern[1], pattern[2], pattern[3]);
      }
      return 1;
    }
    // On mismatch the command has already returned 1, so a scan reports only the first bad row.
    if (i == end_index) break;
  }
  PLIX_COMM_PRINT(scan_mode == 0 ? "SCAN_BY_ZERO check successfully.\n" : "SCAN_BY_RANDOM check successfully.\n");
  return 0;
}

u32 diag_dpp_se_smmu0_wr128(u32 dev_id, u32 base_addr, u32 index, u32 data0, u32 data1, u32 data2, u32 data3) {
  SE_DEV_CHK();
  // The device is checked again inside the shared checks; the order matters only for which banner
  // appears first.
  if (u32 rc = chk128(__func__, __LINE__, dev_id, base_addr, index)) return rc;
  const u32 d[4] = {data0, data1, data2, data3};
  return eram_wr(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W128, d);
}

u32 diag_dpp_se_smmu0_wr128_more(u32 dev_id, u32 base_addr, u32 index, u32 number, u32 data0, u32 data1, u32 data2,
                                 u32 data3) {
  SE_DEV_CHK();
  if (u32 rc = chk128(__func__, __LINE__, dev_id, base_addr, index)) return rc;
  // Besides base_addr + index, the sum with number must not wrap, and that end row must lie in
  // range before any write is made.
  SE_SUM_CHK(base_addr + index, number);
  SE_CHK(base_addr + index + number, 0, kEramMax);
  const u32 d[4] = {data0, data1, data2, data3};
  // The same four words go to every entry; a failing write stops the loop, and earlier entries
  // stay written.
  for (u32 i = 0; i < number; ++i)
    if (u32 rc = eram_wr(__func__, dev_id, base_addr, index + i, DPP_SE_ERAM_W128, d)) return rc;
  return 0;
}

u32 diag_dpp_se_smmu0_rd128(u32 dev_id, u32 base_addr, u32 index) { return rd128(__func__, dev_id, base_addr, index, 0); }
u32 diag_dpp_se_smmu0_rd128_clear(u32 dev_id, u32 base_addr, u32 index) {
  return rd128(__func__, dev_id, base_addr, index, 1);
}

u32 diag_dpp_se_smmu0_rd128_more(u32 dev_id, u32 base_addr, u32 index, u32 number) {
  SE_DEV_CHK();
  if (u32 rc = chk128(__func__, __LINE__, dev_id, base_addr, index)) return rc;
  SE_SUM_CHK(base_addr + index, number);
  SE_CHK(base_addr + index + number, 0, kEramMax);
  for (u32 i = 0; i < number; ++i)
    if (u32 rc = eram_rd(__func__, dev_id, base_addr, index + i, DPP_SE_ERAM_W128, 0)) return rc;
  return 0;
}

u32 diag_dpp_se_smmu0_wr64(u32 dev_id, u32 base_addr, u32 index, u32 data0, u32 data1) {
  SE_DEV_CHK();
  // Only base_addr is range-checked; the index and the 64-bit width go unchecked to the driver.
  SE_CHK(base_addr, 0, kEramMax);
  const u32 d[2] = {data0, data1};
  return eram_wr(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W64, d);
}
u32 diag_dpp_se_smmu0_rd64(u32 dev_id, u32 base_addr, u32 index) {
  return rd_narrow(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W64, 0);
}
u32 diag_dpp_se_smmu0_rd64_clear(u32 dev_id, u32 base_addr, u32 index) {
  return rd_narrow(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W64, 1);
}

u32 diag_dpp_se_smmu0_wr32(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  SE_DEV_CHK();
  SE_CHK(base_addr, 0, kEramMax);
  SE_SUM_CHK(base_addr, index);
  u32 row[4] = {};
  // Read-modify-write of the whole 128-bit row index >> 2, so the other three words keep their
  // contents.
  SE_CALL("dpp_se_smmu0_ind_read", dpp_se_smmu0_ind_read(dev_id, base_addr, index >> 2, DPP_SE_ERAM_W128, 0, row));
  // Words are placed from the end of the row. For example, index 6 gives row 1 and word 3 - 2 = 1.
  row[3 - (index & 3)] = data;
  return eram_wr(__func__, dev_id, base_addr, index >> 2, DPP_SE_ERAM_W128, row);
}
u32 diag_dpp_se_smmu0_rd32(u32 dev_id, u32 base_addr, u32 index) {
  return rd_narrow(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W32, 0);
}
u32 diag_dpp_se_smmu0_rd32_clear(u32 dev_id, u32 base_addr, u32 index) {
  return rd_narrow(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W32, 1);
}

// The 1-, 2-, 4-, 8- and 16-bit writes all go through wr_bits, as that many 1-bit entries starting
// at w*index.
u32 diag_dpp_se_smmu0_wr1(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  return wr_bits(__func__, dev_id, base_addr, index, data, 1);
}
u32 diag_dpp_se_smmu0_rd1(u32 dev_id, u32 base_addr, u32 index) {
  return rd_narrow(__func__, dev_id, base_addr, index, DPP_SE_ERAM_W1, 0);
}
u32 diag_dpp_se_smmu0_wr2(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  return wr_bits(__func__, dev_id, base_addr, index, data, 2);
}

// The reverse of wr2: entries 2*index and 2*index + 1 are read as 1-bit values.
u32 diag_dpp_se_smmu0_rd2(u32 dev_id, u32 base_addr, u32 index) {
  SE_DEV_CHK();
  SE_CHK(base_addr, 0, kEramMax);
  u32 lo = 0, hi = 0;
  SE_CALL("dpp_se_smmu0_ind_read", dpp_se_smmu0_ind_read(dev_id, base_addr, 2 * index, DPP_SE_ERAM_W1, 0, &lo));
  SE_CALL("dpp_se_smmu0_ind_read", dpp_se_smmu0_ind_read(dev_id, base_addr, 2 * index + 1, DPP_SE_ERAM_W1, 0, &hi));
  // The even entry holds bit 0. For example, lo = 1 and hi = 1 print 3.
  PLIX_COMM_PRINT("base_addr[0x%08x] index[0x%08x] value[%d ] \n", base_addr, index, static_cast<int>(lo + 2 * hi));
  return 0;
}

u32 diag_dpp_se_smmu0_wr4(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  return wr_bits(__func__, dev_id, base_addr, index, data, 4);
}
u32 diag_dpp_se_smmu0_wr8(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  return wr_bits(__func__, dev_id, base_addr, index, data, 8);
}
u32 diag_dpp_se_smmu0_wr16(u32 dev_id, u32 base_addr, u32 index, u32 data) {
  return wr_bits(__func__, dev_id, base_addr, index, data, 16);
}

u32 diag_dpp_se_eram_dir_wr_more(u32 dev_id, u32 sdt_no, u32 index, u32 number, u32 data0, u32 data1, u32 data2,
                                 u32 data3) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, 255);
  const u32 d[4] = {data0, data1, data2, data3};
  for (u32 i = 0; i < number; ++i) {
    // The entry index is checked for wrap from the second write on. Each entry gets the same four
    // words.
    if (i > 0) SE_SUM_CHK(index, i);
    SE_CALL("dpp_dir_tbl_add", dpp_dir_tbl_add(dev_id, sdt_no, index + i, d));
  }
  return 0;
}

u32 diag_dpp_se_eram_dir_wr_dat(u32 data0, u32 data1, u32 data2, u32 data3, u32 mask0, u32 mask1, u32 mask2,
                                u32 mask3) {
  // The lock keeps a concurrent consumer from copying half-old, half-new data or mask words.
  std::lock_guard lk(se_diag::stage_mu());
  const u32 d[4] = {data0, data1, data2, data3}, m[4] = {mask0, mask1, mask2, mask3};
  std::memcpy(g_diag_dpp_se_eram_dir_data, d, sizeof d);
  std::memcpy(g_diag_dpp_se_eram_dir_mask, m, sizeof m);
  return 0;
}

u32 diag_dpp_se_eram_dir_wr_more_mask(u32 dev_id, u32 sdt_no, u32 index, u32 number) {
  SE_DEV_CHK();
  SE_CHK(sdt_no, 0, 255);
  u32 d[4], m[4];
  {
    // The staged words are copied out under the lock, and the lock is released before the driver
    // calls so staging commands are not held up by hardware writes.
    std::lock_guard lk(se_diag::stage_mu());
    std::memcpy(d, g_diag_dpp_se_eram_dir_data, sizeof d);
    std::memcpy(m, g_diag_dpp_se_eram_dir_mask, sizeof m);
  }
  for (u32 i = 0; i < number; ++i) {
    if (i > 0) SE_SUM_CHK(index, i);
    SE_CALL("dpp_dir_tbl_mask_add", dpp_dir_tbl_mask_add(dev_id, sdt_no, index + i, d, m));
  }
  return 0;
}

// Both directory reads share dir_rd_more; the last argument is the table type the SDT entry must
// have.
u32 diag_dpp_se_eram_dir_rd_more(u32 dev_id, u32 sdt_no, u32 index, u32 number) {
  return dir_rd_more(__func__, dev_id, sdt_no, index, number, 1);
}
u32 diag_dpp_se_ddr_dir_rd_more(u32 dev_id, u32 sdt_no, u32 index, u32 number) {
  return dir_rd_more(__func__, dev_id, sdt_no, index, number, 2);
}

u32 diag_dpp_se_smmu0_plcr_mono_prt(u32 dev_id) {
  SE_DEV_CHK();
  u32 mode = 0;
  SE_CALL("dpp_se_smmu0_cfg_car_mono_get", dpp_se_smmu0_cfg_car_mono_get(dev_id, &mode));
  PLIX_COMM_PRINT("plcr mono mode is : %d.\n", static_cast<int>(mode));
  return 0;
}

u32 diag_dpp_se_smmu0_dma_baddr_prt(u32 dev_id) {
  SE_DEV_CHK();
  u32 baddr = 0;
  SE_CALL("dpp_se_smmu0_dma_baddr_get", dpp_se_smmu0_dma_baddr_get(dev_id, &baddr));
  PLIX_COMM_PRINT("DMA base_addr [0x%08x].\n", baddr);
  return 0;
}

// Only ODMA numbers 0..2 are accepted.
u32 diag_dpp_se_smmu0_odma_baddr_prt(u32 dev_id, u32 odma_no) {
  SE_DEV_CHK();
  SE_CHK(odma_no, 0, 2);
  u32 baddr = 0;
  SE_CALL("dpp_se_smmu0_odma_baddr_get", dpp_se_smmu0_odma_baddr_get(dev_id, odma_no, &baddr));
  PLIX_COMM_PRINT("odma_number [%d], odma_base_addr [0x%08x].\n", static_cast<int>(odma_no), baddr);
  return 0;
}

u32 diag_dpp_se_smmu0_mcast_baddr_prt(u32 dev_id) {
  SE_DEV_CHK();
  u32 baddr = 0;
  SE_CALL("dpp_se_smmu0_mcast_baddr_get", dpp_se_smmu0_mcast_baddr_get(dev_id, &baddr));
  PLIX_COMM_PRINT("MCAST base_addr [0x%08x].\n", baddr);
  return 0;
}

u32 diag_dpp_se_smmu0_mcast_tdm_tbl_add(u32 dev_id, u32 group_id, u32 bitmap_hi, u32 bitmap_lo) {
  SE_DEV_CHK();
  SE_CHK(group_id, 0, 0xFFFF);
  // Bytes 0..1 are zero. Bytes 2..3 hold the low 16 bits of bitmap_hi, and bytes 4..7 hold
  // bitmap_lo, most significant byte first. For example, bitmap_hi 0x12345 gives 0x23, 0x45.
  const u8 rec[8] = {0, 0, static_cast<u8>(bitmap_hi >> 8), static_cast<u8>(bitmap_hi), static_cast<u8>(bitmap_lo >> 24),
                     static_cast<u8>(bitmap_lo >> 16), static_cast<u8>(bitmap_lo >> 8), static_cast<u8>(bitmap_lo)};
  // The third argument is 0 here and 1 in the data-table add; mcast_tbl_prt prints type 0 as TDM
  // and type 1 as data.
  SE_CALL("dpp_se_smmu0_mcast_tbl_add", dpp_se_smmu0_mcast_tbl_add(dev_id, 1, 0, group_id, rec));
  return 0;
}

u32 diag_dpp_se_smmu0_mcast_data_tbl_add(u32 dev_id, u32 valid, u32 group_id, u32 mc_cnt) {
  SE_DEV_CHK();
  SE_CHK(group_id, 0, 0xFFFF);
  // Byte 0 takes the low byte of valid, and the remaining bytes start at zero.
  u8 rec[8] = {static_cast<u8>(valid), 0};
  const u16 cnt = static_cast<u16>(mc_cnt);
  std::memcpy(rec + 2, &cnt, sizeof cnt);  // host order
  SE_CALL("dpp_se_smmu0_mcast_tbl_add", dpp_se_smmu0_mcast_tbl_add(dev_id, valid & 0xFF, 1, group_id, rec));
  return 0;
}

u32 diag_dpp_se_smmu0_mcast_tbl_prt(u32 dev_id, u32 mc_tbl_type, u32 group_id) {
  SE_DEV_CHK();
  SE_CHK(mc_tbl_type, 0, 1);
  SE_CHK(group_id, 0, 0xFFFF);
  u8 rec[8] = {};
  SE_CALL("dpp_se_smmu0_mcast_tbl_get", dpp_se_smmu0_mcast_tbl_get(dev_id, mc_tbl_type, group_id, rec));
  if (mc_tbl_type == 1) {
    u16 cnt = 0;
    // Reads the count back the same host-order way it was stored by the data-table add, so the two
    // commands agree on any byte order.
    std::memcpy(&cnt, rec + 2, sizeof cnt);
    PLIX_COMM_PRINT("DATA mcast_vld [0x%08x] .\n", rec[0]);
    PLIX_COMM_PRINT("DATA mcast_data [0x%08x].\n", cnt);
  } else {
    PLIX_COMM_PRINT("TDM mcast_vld [0x%08x] .\n", rec[0]);
    PLIX_COMM_PRINT("TDM mcast_data :\n");
    // TDM bitmap bytes 2..7 are printed; bytes 0..1 are skipped.
    for (u32 i = 2; i < 8; ++i) PLIX_COMM_PRINT(" %02x ", rec[i]);
    PLIX_COMM_PRINT("\n");
  }
  return 0;
}

u32 diag_dpp_se_smmu0_block_reset(u32 dev_id, u32 block) {
  SE_DEV_CHK();
  SE_CHK(block, 0, kBlocks - 1);
  u32 fields[kBlocks] = {};
  // Field order is reversed against block numbers: block 0 sets fields[31] and block 31 sets
  // fields[0]. Only the selected block's field is 1.
  fields[kBlocks - 1 - block] = 1;
  SE_CALL("dpp_reg_write", dpp_reg_write(dev_id, 3339, 0, 0, fields));
  return 0;
}

// ---- DDR ----
u32 diag_dpp_se_smmu1_scan(u32 dev_id, u32 start_bank, u32 end_bank, u32 scan_mode) {
  // The bank ids themselves are not range-checked; only their order is.
  SE_DEV_CHK();
  SE_CHK(scan_mode, 0, 1);
  if (end_bank < start_bank) {
    PLIX_COMM_TRACE_ERROR("bank id error!!!\n");
    return 1;
  }
  PLIX_COMM_PRINT(scan_mode == 0 ? "SCAN_BY_ZERO check begin!\n" : "SCAN_BY_RANDOM check begin!\n");
  // Banks run from start_bank up to but not including end_bank. For example, start 2 and end 4
  // scan banks 2 and 3. With equal bank ids nothing is read, and success is printed.
  for (u32 bank = start_bank; bank < end_bank; ++bank) {
    // Each bank's base address is its id shifted left by 11, so bank 3 has base 0x1800.
    const u32 base = bank << 11;
    // Every bank is scanned over rows 0..0x1FFFFF, one 16-word row per step.
    for (u32 row = 0; row <= 0x1FFFFF; ++row) {
      u32 wr[16] = {}, rd[16] = {};
      if (scan_mode == 1) {
        // In random mode, sixteen random words are written as a full-row entry (width code 3, no
        // ECC).
        for (u32 &w : wr) w = plix_comm_random() ^ plix_comm_random();
        SE_CALL("dpp_se_smmu1_ind_write_opt", dpp_se_smmu1_data_ind_write(dev_id, 0, 0, base, 3, 0, row, wr));
      }
      SE_CALL("dpp_se_smmu1_ind_read_opt", dpp_se_smmu1_data_ind_read(dev_id, base, row, rd));
      // In zero mode wr stays all zero, so each row is compared with zero. The scan stops and
      // returns 1 at the first row that differs.
      if (std::memcmp(rd, wr, sizeof rd) == 0) continue;
      if (scan_mode == 0) {
        PLIX_COMM_PRINT("SCAN_BY_ZERO check fail. base_addr[0x%08x] index[0x%08x]:\n", base, row);
        print8("data0~7:0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", rd);
        print8("data8~15:0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", rd + 8);
      } else {
        PLIX_COMM_PRINT("SCAN_BY_RANDOM check fail. baddr[0x%08x] index[0x%08x]:\n", base, row);
        print8("rd_data0: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", rd);
        print8("rd_data1: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", rd + 8);
        print8("wr_data0: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", wr);
        print8("wr_data1: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", wr + 8);
      }
      return 1;
    }
  }
  PLIX_COMM_PRINT(scan_mode == 0 ? "SCAN_BY_ZERO check success.\n" : "SCAN_BY_RANDOM check successfully.\n");
  return 0;
}

u32 diag_dpp_se_smmu1_dir_tbl_data_wr128(u32 dev_id, u32 table_id, u32 base_addr, u32 index, u32 data0, u32 data1,
                                         u32 data2, u32 data3) {
  SE_DEV_CHK();
  const u32 d[4] = {data0, data1, data2, data3};
  // This 128-bit write does no argument checks beyond the device and uses width code 0 with ECC
  // off.
  return ddr_wr(__func__, dev_id, table_id, base_addr, 0, 0, index, d);
}

u32 diag_dpp_se_smmu1_dir_tbl_data_wr128_more(u32 dev_id, u32 table_id, u32 base_addr, u32 index, u32 data0,
                                              u32 data1, u32 data2, u32 data3, u32 number) {
  SE_DEV_CHK();
  for (u32 i = 0; i < number; ++i) {
    if (i > 0) SE_SUM_CHK(index, i);
    // Each entry gets its data words plus i. For example, data0 = 0x10 and number = 3 write 0x10,
    // 0x11, 0x12 to word 0. The sums wrap as u32.
    if (u32 rc = diag_dpp_se_smmu1_dir_tbl_data_wr128(dev_id, table_id, base_addr, index + i, data0 + i, data1 + i,
                                                       data2 + i, data3 + i))
      return rc;
  }
  return 0;
}

u32 diag_dpp_se_smmu1_dir_tbl_data_wr256_dat(u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                             u32 data6, u32 data7) {
  // Stages words 0..7 of the shared area used by the 256- and 512-bit writes.
  std::lock_guard lk(se_diag::stage_mu());
  const u32 d[8] = {data0, data1, data2, data3, data4, data5, data6, data7};
  std::memcpy(g_diag_dpp_se_smmu1_dat, d, sizeof d);
  return 0;
}

u32 diag_dpp_se_smmu1_dir_tbl_data_wr256(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index) {
  if (u32 rc = ddr_wr_chk(__func__, dev_id, table_id, base_addr, ecc_en)) return rc;
  u32 d[8];
  {
    std::lock_guard lk(se_diag::stage_mu());
    std::memcpy(d, g_diag_dpp_se_smmu1_dat, sizeof d);
  }
  // Whatever the last _dat or _pre left in words 0..7 is written as one 256-bit entry.
  return ddr_wr(__func__, dev_id, table_id, base_addr, 1, ecc_en, index, d);
}

// The staged words are read once, then entry i gets each word plus i.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr256_more(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index,
                                              u32 number) {
  if (u32 rc = ddr_wr_chk(__func__, dev_id, table_id, base_addr, ecc_en)) return rc;
  u32 staged[8];
  {
    std::lock_guard lk(se_diag::stage_mu());
    std::memcpy(staged, g_diag_dpp_se_smmu1_dat, sizeof staged);
  }
  for (u32 i = 0; i < number; ++i) {
    if (i > 0) SE_SUM_CHK(index, i);
    u32 d[8];
    for (u32 k = 0; k < 8; ++k) d[k] = staged[k] + i;
    if (u32 rc = ddr_wr(__func__, dev_id, table_id, base_addr, 1, ecc_en, index + i, d)) return rc;
  }
  return 0;
}

// Stages words 0..9 of a 512-bit entry; wr512 supplies words 10..15. A 256-bit staging in between
// overwrites words 0..7.
u32 diag_dpp_se_smmu1_dir_tbl_data_wr512_pre(u32 data0, u32 data1, u32 data2, u32 data3, u32 data4, u32 data5,
                                             u32 data6, u32 data7, u32 data8, u32 data9) {
  std::lock_guard lk(se_diag::stage_mu());
  const u32 d[10] = {data0, data1, data2, data3, data4, data5, data6, data7, data8, data9};
  std::memcpy(g_diag_dpp_se_smmu1_dat, d, sizeof d);
  return 0;
}

u32 diag_dpp_se_smmu1_dir_tbl_data_wr512(u32 dev_id, u32 table_id, u32 base_addr, u32 ecc_en, u32 index, u32 data10,
                                         u32 data11, u32 data12, u32 data13, u32 data14, u32 data15) {
  if (u32 rc = ddr_wr_chk(__func__, dev_id, table_id, base_addr, ecc_en)) return rc;
  u32 d[16];
  {
    std::lock_guard lk(se_diag::stage_mu());
    const u32 tail[6] = {data10, data11, data12, data13, data14, data15};
    // The tail is stored and all 16 words are copied in one locked step, so another shell cannot
    // restage words 0..9 between the two copies.
    std::memcpy(g_diag_dpp_se_smmu1_dat + 10, tail, sizeof tail);
    std::memcpy(d, g_diag_dpp_se_smmu1_dat, sizeof d);
  }
  return ddr_wr(__func__, dev_id, table_id, base_addr, 3, ecc_en, index, d);
}

// The three single DDR reads differ only in entry width, which decides the row and offset picked
// by ddr_place.
u32 diag_dpp_se_smmu1_dir_tbl_data_rd128(u32 dev_id, u32 base_addr, u32 index) {
  return ddr_rd(__func__, dev_id, base_addr, index, 128);
}
u32 diag_dpp_se_smmu1_dir_tbl_data_rd256(u32 dev_id, u32 base_addr, u32 index) {
  return ddr_rd(__func__, dev_id, base_addr, index, 256);
}
u32 diag_dpp_se_smmu1_dir_tbl_data_rd512(u32 dev_id, u32 base_addr, u32 index) {
  return ddr_rd(__func__, dev_id, base_addr, index, 512);
}
// The multi-entry DDR reads walk index, index+1, …, checking each sum for wrap, and return at the
// first failing read.
u32 diag_dpp_se_smmu1_rd128_more(u32 dev_id, u32 base_addr, u32 index, u32 number) {
  return ddr_rd_more(__func__, dev_id, base_addr, index, number, 128, "baddr[0x%08x],index[0x%08x],128IT MODE data:\n");
}
u32 diag_dpp_se_smmu1_rd256_more(u32 dev_id, u32 base_addr, u32 index, u32 number) {
  return ddr_rd_more(__func__, dev_id, base_addr, index, number, 256, "baddr[0x%08x],index[0x%08x],256BIT MODE data:\n");
}
u32 diag_dpp_se_smmu1_rd512_more(u32 dev_id, u32 base_addr, u32 index, u32 number) {
  return ddr_rd_more(__func__, dev_id, base_addr, index, number, 512, "baddr[0x%08x],index[0x%08x],512BIT MODE data:\n");
}

u32 diag_dpp_se_smmu1_cache_en_cfg_prt(u32 dev_id) {
  SE_DEV_CHK();
  // state starts at 0xFF, so 0xFF is printed if the getter leaves it untouched.
  u32 state = 0xFF, age = 0;
  SE_CALL("dpp_se_smmu1_cfg_cache_en_get", dpp_se_smmu1_cfg_cache_en_get(dev_id, &state));
  SE_CALL("dpp_se_smmu1_cache_agetime_get", dpp_se_smmu1_cache_agetime_get(dev_id, &age));
  PLIX_COMM_PRINT("cach_state = 0x%X age_time = 0x%x\n", state, age);
  // These two counter prints are called for their output; their return values are not checked.
  dpp_se_smmu1_cache7_0_total_item_cnt_prt(dev_id);
  dpp_se_smmu1_cache7_0_to_rschd_rsp_cnt_prt(dev_id);
  return 0;
}

u32 diag_dpp_se_smmu1_stat_mode_cfg_prt(u32 dev_id) {
  u32 mode = 0;
  SE_CALL("dpp_se_smmu1_stat_mode_cfg_get", dpp_se_smmu1_stat_mode_cfg_get(dev_id, &mode));
  PLIX_COMM_PRINT("stat_mode: %d \n", static_cast<int>(mode));
  return 0;
}

u32 diag_dpp_se_smmu1_ser_cache_en_cfg_prt(u32 dev_id) {
  SE_DEV_CHK();
  // One four-word buffer is reused by all three getters, and each value is printed before the next
  // getter overwrites it.
  u32 v[4] = {};
  SE_CALL("dpp_se_smmu1_ser_cache_en0_cfg_get", dpp_se_smmu1_ser_cache_en0_cfg_get(dev_id, &v[0], &v[1], &v[2], &v[3]));
  PLIX_COMM_PRINT("lpm_as_cache_en = 0x%X \n", v[0]);
  PLIX_COMM_PRINT("lpm_cache_en = 0x%X \n", v[1]);
  PLIX_COMM_PRINT("oam_cache_en = 0x%X \n", v[2]);
  PLIX_COMM_PRINT("dir_cache_en = 0x%X \n", v[3]);
  SE_CALL("dpp_se_smmu1_ser_cache_en1_cfg_get", dpp_se_smmu1_ser_cache_en1_cfg_get(dev_id, &v[0], &v[1], &v[2], &v[3]));
  PLIX_COMM_PRINT("hash_id3_cache_en = 0x%X \n", v[0]);
  PLIX_COMM_PRINT("hash_id2_cache_en = 0x%X \n", v[1]);
  PLIX_COMM_PRINT("hash_id1_cache_en = 0x%X \n", v[2]);
  PLIX_COMM_PRINT("hash_id0_cache_en = 0x%X \n", v[3]);
  SE_CALL("dpp_se_smmu1_ser_cache_en2_cfg_get", dpp_se_smmu1_ser_cache_en2_cfg_get(dev_id, &v[0]));
  PLIX_COMM_PRINT("dma_cache_en = 0x%X \n", v[0]);
  return 0;
}

u32 diag_dpp_se_smmu1_ecc_addr_prt(u32 dev_id) {
  SE_DEV_CHK();
  u32 addr = 0;
  // Only the ECC error address of cache 0 is read.
  if (u32 rc = dpp_se_smmu1_cache_ecc_err_addr_get(dev_id, 0, &addr))
    se_diag::call_fail(__LINE__, __func__, "dpp_se_smmu1_cache_ecc_err_addr_get", dev_id, rc);
  PLIX_COMM_PRINT("ecc_err_addr of cache%1d = %08X\n", 0, addr);
  return 0;
}

// Prints the cache enable flag, then the request and hit counters, each as a high and a low 32-bit
// word.
u32 diag_se_smmu1_cnt_stat_cache_info(u32 dev_id) {
  u32 en = 0, hi = 0, lo = 0;
  SE_CALL("dpp_se_smmu1_cnt_stat_cache_en_get", dpp_se_smmu1_cnt_stat_cache_en_get(dev_id, &en));
  PLIX_COMM_PRINT("smmu1 cnt stat cache en: %d.\n", static_cast<int>(en));
  SE_CALL("dpp_se_smmu1_cnt_stat_cache_req_get", dpp_se_smmu1_cnt_stat_cache_req_get(dev_id, &hi, &lo));
  PLIX_COMM_PRINT("smmu1 cnt stat cache req data_h: 0x%x data_l: 0x%x.\n", hi, lo);
  SE_CALL("dpp_se_smmu1_cnt_stat_cache_hit_get", dpp_se_smmu1_cnt_stat_cache_hit_get(dev_id, &hi, &lo));
  PLIX_COMM_PRINT("smmu1 cnt stat cache hit data_h: 0x%x data_l: 0x%x.\n", hi, lo);
  return 0;
}

}  // extern "C"
