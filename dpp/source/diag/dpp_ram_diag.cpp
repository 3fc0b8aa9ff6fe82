// RAM diagnostics: every check writes a pattern into each entry of a memory,
// reads the entry back into a separate zeroed record and compares.
#include "dpp_ram_diag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "dpp_dev.h"
#include "dpp_download.h"
#include "dpp_module_comm.h"
#include "dpp_oam.h"
#include "dpp_odma.h"
#include "dpp_pbu.h"
#include "dpp_blk_drv.h"
#include "dpp_ppu.h"
#include "dpp_se_diag.h"
#include "dpp_se_drv.h"
#include "dpp_stat_se_drv.h"
#include "npsdk_core.h"

// Source path that every failure banner in this file reports, together with the caller's line.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_ram_diag.cpp"

namespace {

// The pattern of one entry or field: a fresh draw in mode 0, else the fixed value.
u32 pattern(u32 mode, u32 value) { return mode == 0 ? plix_comm_random() : value; }

// Argument checks of the search-engine and TM checks.
u32 check_dev_mode(const char *fn, u32 dev_id, u32 mode) {
  // Only the low four bits of the device id are range-checked, and mode must be 0 or 1; the fixed
  // pattern value is never checked, so any 32-bit value is written as given.
  DPP_CHK_RANGE_F(fn, dev_id, dev_id & 0xF, 0, 15);
  DPP_CHK_RANGE_F(fn, dev_id, mode, 0, 1);
  return 0;
}

// Banner without the device tag (the packet-processing set traces this way),
// at the caller's line.
u32 call_fail_nodev(int line, const char *fn, const char *callee, u32 rc) {
  // Forwards to the common banner with this file's path and the caller's line, so the report
  // points at the call that failed rather than at this helper.
  return dpp_comm::call_fail_nodev(DPP_MODULE_PATH, line, fn, callee, rc);
}
// Evaluates expr once; on a non-zero status it returns from the enclosing function with the
// banner's result. It expands to a bare if, so it is used only as a whole statement.
#define PP_CALL(fn, callee, expr) \
  if (u32 rc_ = (expr)) return call_fail_nodev(__LINE__, (fn), (callee), rc_)

// An aggregate: members in order, stopping at the first non-zero status with
// the banner naming that member.
struct Member {
  // Callee name as printed in the aggregate's failure banner.
  const char *name;
  // Every member takes the aggregate's own device, mode and value unchanged.
  u32 (*fn)(u32 dev_id, u32 mode, u32 value);
};
// Walks the array in declaration order; later members never run once one fails. What is returned
// is the banner's result for that member's status, not the status itself.
template <size_t N>
u32 run_members(const char *fn, u32 dev_id, u32 mode, u32 value, const Member (&members)[N]) {
  for (const Member &m : members)
    if (u32 rc = m.fn(dev_id, mode, value)) return dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, m.name, dev_id, rc);
  return 0;
}

// ---------------------------------------------------------------------------
// indirect-access block tables (random patterns)

enum class Blk { Pktrx, Pbu, Odma };

// One indirect-access table: its block, its table number inside the block, its size and the status
// it reports.
struct IndTbl {
  const char *name;
  Blk blk;
  u32 table;
  u32 entries;
  u32 words;      // words of one entry
  u32 word0_mask; // the other words take the draw whole
  // Status returned on the first mismatching entry when the table is checked through its own
  // command.
  u32 code;
  const char *msg;  // index, then written and read value of each word
};

// Example of the word 0 mask: a draw of 0x12345678 writes 0x5678 to word 0 and 0x12345678 to words
// 1..7 of each of the 119 entries.
constexpr IndTbl kPktrxPhy0{"diag_dpp_pktrx_phyport_table0_ram_check", Blk::Pktrx, 0, 119, 8, 0xFFFF,
                            DPP_RAM_ERR_PKTRX_PHYPORT0,
                            "phytable0 ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d data1_wr:%d data1_rd:%d\n"
                            "data2_wr:%d data2_rd:%d data3_wr:%d data3_rd:%d\ndata4_wr:%d data4_rd:%d data5_wr:%d "
                            "data5_rd:%d\ndata6_wr:%d data6_rd:%d data7_wr:%d data7_rd:%d\n"};
// One word per entry, so only the low 23 bits of each draw are written and compared.
constexpr IndTbl kPktrxPhy1{"diag_dpp_pktrx_phyport_table1_ram_check", Blk::Pktrx, 1, 119, 1, 0x7FFFFF,
                            DPP_RAM_ERR_PKTRX_PHYPORT1, "phytable1 ram check failed!  \nindex:%d data_wr:%d data_rd:%d\n"};
// An all-ones mask, so all four words carry the same full draw.
constexpr IndTbl kPktrxUdf{"diag_dpp_pktrx_phyport_udf_ram_check", Blk::Pktrx, 2, 119, 4, 0xFFFFFFFF,
                           DPP_RAM_ERR_PKTRX_UDF,
                           "udf ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d data1_wr:%d data1_rd:%d\n"
                           "data2_wr:%d data2_rd:%d data3_wr:%d data3_rd:%d\n"};
// The TCAM result RAMs 5 and 6: the message starts with the TCAM number (RAM - 5).
constexpr IndTbl kPktrxTcamRes[2] = {
    {"diag_dpp_pktrx_tcam_ram_check", Blk::Pktrx, 5, 256, 1, 0xFFFFFF, DPP_RAM_ERR_PKTRX_TCAM,
     "icu result tcam%d ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d\n"},
    {"diag_dpp_pktrx_tcam_ram_check", Blk::Pktrx, 6, 256, 1, 0xFFFFFF, DPP_RAM_ERR_PKTRX_TCAM,
     "icu result tcam%d ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d\n"},
};

// Goes through the PBU path, which takes its length in words rather than bytes; word 0 keeps only
// 5 bits of the draw.
constexpr IndTbl kPbuIdmath{"diag_dpp_pbu_idmath_ram_check", Blk::Pbu, 0, 128, 6, 0x1F, DPP_RAM_ERR_PBU_IDMATH,
                            "idmath0 ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d data1_wr:%d data1_rd:%d\n"
                            "data2_wr:%d data2_rd:%d data3_wr:%d data3_rd:%d\ndata4_wr:%d data4_rd:%d data5_wr:%d "
                            "data5_rd:%d\n"};
// Only 57 entries, each of four words.
constexpr IndTbl kPbuMacth{"diag_dpp_pbu_macth_ram_check", Blk::Pbu, 1, 57, 4, 0xFFFFFF, DPP_RAM_ERR_PBU_MACTH,
                           "macth0 ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d data1_wr:%d data1_rd:%d\n"
                           "data2_wr:%d data2_rd:%d data3_wr:%d data3_rd:%d\n"};
// Single-word ODMA entries holding 5 bits of the draw.
constexpr IndTbl kOdmaTdmPort{"diag_dpp_odma_tdm_port_map_ram_check", Blk::Odma, 0, 119, 1, 0x1F,
                              DPP_RAM_ERR_ODMA_TDM_PORT,
                              "odma tdm port map check failed!  \nindex:%d data_wr:%d data_rd:%d\n"};
// 48 entries of 7 bits.
constexpr IndTbl kOdmaTdmSaid{"diag_dpp_odma_tdm_said_map_ram_check", Blk::Odma, 1, 48, 1, 0x7F,
                              DPP_RAM_ERR_ODMA_TDM_SAID,
                              "odma tdm said map check failed!  \nindex:%d data_wr:%d data_rd:%d\n"};
// Two words, the first masked to 7 bits and the second taking the whole draw.
constexpr IndTbl kOdmaSafh{"diag_dpp_odma_safh_ram_check", Blk::Odma, 2, 48, 2, 0x7F, DPP_RAM_ERR_ODMA_SAFH,
                           "safh ram check failed!  \nindex:%d data0_wr:%d data0_rd:%d data1_wr:%d data1_rd:%d\n"};

// Sizes the write and read buffers; each table above has at most this many words.
constexpr u32 kIndMaxWords = 8;

// Mode 0 writes one draw per entry (word 0 under its mask); any other mode
// writes the fixed value into every word. The draw is taken in fixed mode too,
// so the random sequence a check leaves behind does not depend on its mode.
u32 ind_table_check(const char *fn, u32 dev_id, const IndTbl &t, u32 mode, u32 value, u32 code) {
  // The first mismatching entry ends the check, so entries after it are left as they were.
  for (u32 index = 0; index < t.entries; ++index) {
    // One draw per entry shared by every word of it, so all words of an entry differ only by the
    // word 0 mask.
    const u32 r = plix_comm_random();
    // Both buffers start at zero, so the unused pairs the message prints come out as 0 rather than
    // stack contents.
    std::array<u32, kIndMaxWords> wr{}, rd{};
    // Fixed mode ignores the mask and writes value into every word, word 0 included.
    for (u32 i = 0; i < t.words; ++i) wr[i] = mode != 0 ? value : i == 0 ? r & t.word0_mask : r;
    if (t.blk == Blk::Pktrx) {
      // The packet-receive path takes a byte length: 8 words become 32 bytes.
      const u32 len = t.words * 4;
      DPP_CALL_F(fn, dev_id, "dpp_pktrx_ind_wrt", dpp_pktrx_ind_wrt(dev_id, index, t.table, len, wr.data()));
      DPP_CALL_F(fn, dev_id, "dpp_pktrx_ind_rd", dpp_pktrx_ind_rd(dev_id, index, t.table, len, rd.data()));
    } else if (t.blk == Blk::Pbu) {
      // The PBU path takes the word count as is.
      DPP_CALL_F(fn, dev_id, "dpp_pbu_cfg_ind_wrt", dpp_pbu_cfg_ind_wrt(dev_id, index, t.table, t.words, wr.data()));
      DPP_CALL_F(fn, dev_id, "dpp_pbu_cfg_ind_rd", dpp_pbu_cfg_ind_rd(dev_id, index, t.table, t.words, rd.data()));
    } else {
      // ODMA also takes bytes, like the packet-receive path.
      const u32 len = t.words * 4;
      DPP_CALL_F(fn, dev_id, "dpp_odma_cfg_ind_wrt", dpp_odma_cfg_ind_wrt(dev_id, index, t.table, len, wr.data()));
      DPP_CALL_F(fn, dev_id, "dpp_odma_cfg_ind_rd", dpp_odma_cfg_ind_rd(dev_id, index, t.table, len, rd.data()));
    }
    // Only the entry's own words are compared; the zeroed tail of both buffers is not looked at.
    if (std::equal(wr.begin(), wr.begin() + t.words, rd.begin())) continue;
    // Every message takes the index and then written/read pairs; unused pairs are ignored.
    if (t.blk == Blk::Pktrx && t.table >= 5) {
      // RAM 5 prints as tcam0 and RAM 6 as tcam1; only the first word is printed, because these
      // entries have one word.
      PLIX_COMM_PRINT(t.msg, t.table - 5, index, wr[0], rd[0]);
      return code;
    }
    // All eight pairs are always passed; a message with fewer conversions stops consuming them
    // after its last one.
    PLIX_COMM_PRINT(t.msg, index, wr[0], rd[0], wr[1], rd[1], wr[2], rd[2], wr[3], rd[3], wr[4], rd[4], wr[5], rd[5],
                    wr[6], rd[6], wr[7], rd[7]);
    return code;
  }
  return 0;
}
// The block tables' own commands: random patterns, the table's code.
u32 ind_table_check(u32 dev_id, const IndTbl &t) { return ind_table_check(t.name, dev_id, t, 0, 0, t.code); }

// ---------------------------------------------------------------------------
// PPU memories in groups: write a group, then read it back

constexpr u32 kInstrGroupMax = 1024;
// Six SDT memories of DPP_SDT_NUM two-word entries each.
constexpr u32 kSdtTables = 6, kSdtEntries = DPP_SDT_NUM, kSdtWords = 2;
// A group can cover one whole SDT memory but never more.
constexpr u32 kSdtGroupMax = kSdtEntries;
// The DUP table has 64 entries, so a group of 64 covers it in one pass.
constexpr u32 kDupEntries = 64;
// One width of the DUP flow number for both DUP checks.
constexpr u32 kDupFlowNumMask = 0xF;
// Used bits of an instruction's high word.
constexpr u32 kInstrHighMask = 0xFFFF;

// The staged rows of the current instruction group (the check runs in the
// shell's thread; one check at a time uses it).
DPP_INSTR_ROW_T g_instr_ind[kInstrGroupMax];

// Rejects a group size outside 1..max. A zero group would never advance the walk, and one above
// max would index past the staging buffers.
u32 group_check(u32 dev_id, u32 group_num, u32 max) {
  if (u32 rc = plix_comm_index_check(group_num, 1, max)) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "group_num[ %d ] is less than 1 or more than %u.\n", group_num, max);
    return rc;
  }
  return 0;
}

// Walks `tables` memories of `entries` each in groups: write(table, i, slot)
// stages and writes entry i; verify(table, i, slot) reads it back and compares.
template <typename Write, typename Verify>
u32 grouped_walk(u32 tables, u32 entries, u32 group_num, Write &&write, Verify &&verify) {
  // Every memory is walked in full before the next one starts.
  for (u32 t = 0; t < tables; ++t) {
    // Example: 64 entries in groups of 10 give groups 0..9, 10..19, … 60..63; the last group holds
    // only 4 entries.
    for (u32 start = 0; start < entries; start += group_num) {
      const u32 end = std::min(entries, start + group_num);
      // The whole group is written before any of it is read, so a write that disturbs a
      // neighbouring entry in the same group shows up as a mismatch.
      for (u32 i = start; i < end; ++i)
        if (u32 rc = write(t, i, i - start)) return rc;
      // slot is the entry's position inside its group, so the staged copies need only group_num
      // places.
      for (u32 i = start; i < end; ++i)
        if (u32 rc = verify(t, i, i - start)) return rc;
    }
  }
  // Reached only when every entry of every memory matched.
  return 0;
}

}  // namespace

// The commands keep the C linkage their header declares.

u32 diag_dpp_pktrx_phyport_table0_ram_check(u32 dev_id) { return ind_table_check(dev_id, kPktrxPhy0); }
// Each command below checks a single table with random patterns and that table's own status code.
u32 diag_dpp_pktrx_phyport_table1_ram_check(u32 dev_id) { return ind_table_check(dev_id, kPktrxPhy1); }
u32 diag_dpp_pktrx_phyport_udf_ram_check(u32 dev_id) { return ind_table_check(dev_id, kPktrxUdf); }
// RAM 5 is checked first; RAM 6 is checked only if RAM 5 passes.
u32 diag_dpp_pktrx_tcam_ram_check(u32 dev_id) {
  for (const IndTbl &t : kPktrxTcamRes)
    if (u32 rc = ind_table_check(dev_id, t)) return rc;
  return 0;
}
u32 diag_dpp_pbu_idmath_ram_check(u32 dev_id) { return ind_table_check(dev_id, kPbuIdmath); }
u32 diag_dpp_pbu_macth_ram_check(u32 dev_id) { return ind_table_check(dev_id, kPbuMacth); }
u32 diag_dpp_odma_tdm_port_map_ram_check(u32 dev_id) { return ind_table_check(dev_id, kOdmaTdmPort); }
u32 diag_dpp_odma_tdm_said_map_ram_check(u32 dev_id) { return ind_table_check(dev_id, kOdmaTdmSaid); }
u32 diag_dpp_odma_safh_ram_check(u32 dev_id) { return ind_table_check(dev_id, kOdmaSafh); }

namespace {
// Block aggregates: the members take the device only.
struct DevMember {
  // Name printed in the aggregate's banner.
  const char *name;
  // Members take only the device; their patterns are always random.
  u32 (*fn)(u32 dev_id);
};
// Same order and stopping rule as run_members, for device-only members.
template <size_t N>
u32 run_dev_members(const char *fn, u32 dev_id, const DevMember (&members)[N]) {
  for (const DevMember &m : members)
    if (u32 rc = m.fn(dev_id)) return dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, m.name, dev_id, rc);
  return 0;
}
// Stringizes the function name, so the banner always names the exact command that failed.
#define DEV_MEMBER(f) DevMember{#f, f}
}  // namespace

// Runs the three port tables, then both TCAM result RAMs, stopping at the first failure.
u32 diag_dpp_pktrx_ram_check(u32 dev_id) {
  static const DevMember m[] = {DEV_MEMBER(diag_dpp_pktrx_phyport_table0_ram_check),
                                DEV_MEMBER(diag_dpp_pktrx_phyport_table1_ram_check),
                                DEV_MEMBER(diag_dpp_pktrx_phyport_udf_ram_check), DEV_MEMBER(diag_dpp_pktrx_tcam_ram_check)};
  return run_dev_members(__func__, dev_id, m);
}

// Runs the ID-math table, then the MAC table.
u32 diag_dpp_pbu_ram_check(u32 dev_id) {
  static const DevMember m[] = {DEV_MEMBER(diag_dpp_pbu_idmath_ram_check), DEV_MEMBER(diag_dpp_pbu_macth_ram_check)};
  return run_dev_members(__func__, dev_id, m);
}

// Runs the two TDM maps, then the SAFH table.
u32 diag_dpp_odma_ram_check(u32 dev_id) {
  static const DevMember m[] = {DEV_MEMBER(diag_dpp_odma_tdm_port_map_ram_check),
                                DEV_MEMBER(diag_dpp_odma_tdm_said_map_ram_check),
                                DEV_MEMBER(diag_dpp_odma_safh_ram_check)};
  return run_dev_members(__func__, dev_id, m);
}

// group_num entries of an instruction memory are written from g_instr_ind and then read back,
// memory by memory.
u32 diag_dpp_ppu_instr_ram_check(u32 dev_id, u32 group_num) {
  // Kept in a local because __func__ inside the lambdas would name their call operators instead of
  // this command.
  const char *fn = __func__;
  // The limit equals the size of g_instr_ind, so slot never indexes past it.
  if (u32 rc = group_check(dev_id, group_num, kInstrGroupMax)) return rc;
  return grouped_walk(
      DPP_PPU_INSTR_MEM_NUM, DPP_PPU_INSTR_ROWS, group_num,
      [&](u32 mem, u32 row, u32 slot) -> u32 {
        // The global row for this slot must keep its value until the verify pass reads it back.
        DPP_INSTR_ROW_T &w = g_instr_ind[slot];
        // Four word pairs per row: the low word of each pair takes a full draw, the high word only
        // 12 bits.
        for (u32 k = 0; k < 4; ++k) {
          w.word[2 * k] = plix_comm_random();
          w.word[2 * k + 1] = plix_comm_random() & 0xFFF;
        }
        // The address passed is the row shifted left by two, so row 5 goes to address 20; verify
        // uses the same address.
        DPP_CALL_F(fn, dev_id, "dpp_download_instr_wrt_to_hw_by_row",
                   dpp_download_instr_wrt_to_hw_by_row(dev_id, mem, row << 2, &w));
        return 0;
      },
      [&](u32 mem, u32 row, u32 slot) -> u32 {
        // Zeroed so that a short read cannot match stale data.
        DPP_INSTR_ROW_T rd{};
        DPP_CALL_F(fn, dev_id, "dpp_download_instr_read_from_hw_by_row",
                   dpp_download_instr_read_from_hw_by_row(dev_id, mem, row << 2, &rd));
        // The whole row structure is compared at once against the copy staged for this slot.
        if (std::memcmp(&rd, &g_instr_ind[slot], sizeof rd) == 0) return 0;
        // Prints the row number, not the shifted address.
        PLIX_COMM_PRINT("ppu_instr_ram_check, fail_row_addr=0x%08x\n", row);
        return DPP_RAM_ERR_PPU_INSTR;
      });
}

// Same grouped walk over the six SDT memories, staged in a local array.
u32 diag_dpp_ppu_sdt_tbl_ram_check(u32 dev_id, u32 group_num) {
  const char *fn = __func__;
  if (u32 rc = group_check(dev_id, group_num, kSdtGroupMax)) return rc;
  // A two-word record for each possible slot, zeroed on entry.
  std::array<std::array<u32, kSdtWords>, kSdtGroupMax> staged{};
  return grouped_walk(
      kSdtTables, kSdtEntries, group_num,
      [&](u32 t, u32 i, u32 slot) -> u32 {
        auto &e = staged[slot];
        e[1] = plix_comm_random();  // the second word is drawn first
        e[0] = plix_comm_random();
        // t selects the SDT memory and i the entry in it.
        DPP_CALL_F(fn, dev_id, "dpp_ppu_sdt_tbl_write", dpp_ppu_sdt_tbl_write(dev_id, t, i, e.data()));
        return 0;
      },
      [&](u32 t, u32 i, u32 slot) -> u32 {
        // A fresh zeroed record for each read.
        std::array<u32, kSdtWords> rd{};
        DPP_CALL_F(fn, dev_id, "dpp_ppu_sdt_tbl_read", dpp_ppu_sdt_tbl_read(dev_id, t, i, rd.data()));
        // std::array equality compares both words.
        if (rd == staged[slot]) return 0;
        // Prints the entry index only; the memory number is not shown.
        PLIX_COMM_PRINT("ppu_sdt_tbl_ram_check, fail_addr=0x%08x\n", i);
        return DPP_RAM_ERR_PPU_SDT;
      });
}

namespace {
// The four DUP fields, compared field by field with the defaulted operator.
struct Dup {
  u32 item_vld, flownum_vld, start_pc, flow_num;
  // A member-wise comparison: all four fields must match.
  bool operator==(const Dup &) const = default;
};
// dev_trace picks the banner: with the device tag for the grouped check, without it for the
// packet-processing set.
u32 dup_write(const char *fn, u32 dev_id, u32 index, const Dup &d, bool dev_trace) {
  // The fields are passed one by one in declaration order.
  const u32 rc = dpp_ppu_dup_tbl_write(dev_id, index, d.item_vld, d.flownum_vld, d.start_pc, d.flow_num);
  if (rc == 0) return 0;
  // A failed write returns the banner's result instead of the driver status.
  return dev_trace ? dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, "dpp_ppu_dup_tbl_write", dev_id, rc)
                   : call_fail_nodev(__LINE__, fn, "dpp_ppu_dup_tbl_write", rc);
}
// Fills d in place; on failure the banner chosen by dev_trace is returned.
u32 dup_read(const char *fn, u32 dev_id, u32 index, Dup *d, bool dev_trace) {
  // The read fills the four fields through their addresses.
  const u32 rc = dpp_ppu_dup_tbl_read(dev_id, index, &d->item_vld, &d->flownum_vld, &d->start_pc, &d->flow_num);
  if (rc == 0) return 0;
  // Same banner choice as dup_write.
  return dev_trace ? dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, "dpp_ppu_dup_tbl_read", dev_id, rc)
                   : call_fail_nodev(__LINE__, fn, "dpp_ppu_dup_tbl_read", rc);
}
}  // namespace

// The whole DUP table is one memory of 64 entries; group_num sets how many are written before they
// are read back.
u32 diag_dpp_ppu_dup_tbl_ram_check(u32 dev_id, u32 group_num) {
  const char *fn = __func__;
  // group_num may be anything from 1 to 64.
  if (u32 rc = group_check(dev_id, group_num, kDupEntries)) return rc;
  std::array<Dup, kDupEntries> staged{};
  // A single memory, so the walk's table argument is ignored.
  return grouped_walk(
      1, kDupEntries, group_num,
      [&](u32, u32 i, u32 slot) -> u32 {
        Dup &d = staged[slot];
        // Each field takes its own draw: the two valid flags one bit each, start_pc 15 bits,
        // flow_num 4 bits.
        d.item_vld = plix_comm_random() & 1;
        d.flownum_vld = plix_comm_random() & 1;
        d.start_pc = plix_comm_random() & 0x7FFF;
        d.flow_num = plix_comm_random() & kDupFlowNumMask;
        // Device-tagged banner, as in the other grouped checks.
        return dup_write(fn, dev_id, i, d, true);
      },
      [&](u32, u32 i, u32 slot) -> u32 {
        // Zeroed, so a field the read leaves alone does not match by chance.
        Dup rd{};
        if (u32 rc = dup_read(fn, dev_id, i, &rd, true)) return rc;
        // All four fields have to match.
        if (rd == staged[slot]) return 0;
        PLIX_COMM_PRINT("ppu_dup_tbl_ram_check, fail_addr=0x%08x\n", i);
        return DPP_RAM_ERR_PPU_DUP;
      });
}

u32 diag_dpp_ppu_ram_check(u32 dev_id) {
  // Each memory in groups as large as the memory allows.
  static const DevMember m[] = {
      {"diag_dpp_ppu_instr_ram_check", [](u32 dev) { return diag_dpp_ppu_instr_ram_check(dev, kInstrGroupMax); }},
      {"diag_dpp_ppu_sdt_tbl_ram_check", [](u32 dev) { return diag_dpp_ppu_sdt_tbl_ram_check(dev, kSdtGroupMax); }},
      {"diag_dpp_ppu_dup_tbl_ram_check", [](u32 dev) { return diag_dpp_ppu_dup_tbl_ram_check(dev, kDupEntries); }}};
  // The three grouped checks, each with its largest allowed group, stopping at the first failure.
  return run_dev_members(__func__, dev_id, m);
}

// Reads and prints the per-cluster clock-enable bitmap; a failed read returns before anything is
// printed.
u32 diag_dpp_ppu_cls_clk_en_prt(u32 dev_id) {
  u32 bitmap = 0;
  DPP_CALL(dev_id, "dpp_ppu_cluster_clk_en_get", dpp_ppu_cluster_clk_en_get(dev_id, &bitmap));
  PLIX_COMM_PRINT("PPU CLUSTER ENABLE BITMAP : 0x%08x\n", bitmap);
  return 0;
}

// ---------------------------------------------------------------------------
// packet-processing set

namespace {
// PBU thresholds above this are refused by the block.
constexpr u32 kPbuThMax = 16380;
// Ports walked by the IDMA and the MAC threshold checks.
constexpr u32 kPbuIdmaPorts = 119, kPbuMacPorts = 48;

// A PBU threshold pattern: random values stay inside what the block accepts.
u32 pbu_th_value(u32 mode, u32 value) { return mode == 0 ? plix_comm_random() % (kPbuThMax + 1) : value; }

// One PBU threshold record per port, every field the same pattern; the first
// port that differs is printed field by field.
template <typename Rec, size_t N>
u32 pbu_th_check(const char *fn, u32 dev_id, u32 mode, u32 value, u32 ports, const char *set_name,
                 u32 (*set)(u32, u32, const Rec *), const char *get_name, u32 (*get)(u32, u32, Rec *),
                 std::array<u32, N> (*fields)(const Rec &), const char *const (&labels)[N]) {
  // Stops at the first port whose record reads back different.
  for (u32 port = 0; port < ports; ++port) {
    // Random mode draws modulo kPbuThMax + 1, so values fall in 0..16380; the fixed value is used
    // as given.
    const u32 v = pbu_th_value(mode, value);
    // Required because the record is filled through a byte copy of a u32 array of the same size.
    static_assert(sizeof(Rec) % sizeof(u32) == 0, "threshold records are u32 fields");
    std::array<u32, sizeof(Rec) / sizeof(u32)> same{};
    same.fill(v);
    Rec wr{}, rd{};
    // Puts v into every field of the record, whatever its layout.
    std::memcpy(&wr, same.data(), sizeof wr);
    // Write, then read back the same port.
    PP_CALL(fn, set_name, set(dev_id, port, &wr));
    PP_CALL(fn, get_name, get(dev_id, port, &rd));
    // Compares only the fields the extractor lists, in the same order as the labels.
    const auto w = fields(wr), r = fields(rd);
    if (w == r) continue;
    PLIX_COMM_PRINT("dpp_pbu_mac_th_ram_check FAILED. port_id: %d mode:%d\n", port, mode);
    // One line per field, written value then read value, including fields that match.
    for (u32 i = 0; i < N; ++i) PLIX_COMM_PRINT(labels[i], w[i], r[i]);
    // Every mismatch in this set returns the one packet-processing code.
    return DPP_RAM_ERR_PP;
  }
  // Printed only after every port matched.
  PLIX_COMM_PRINT("dpp_pbu_mac_th_ram_check Passed.\n");
  return 0;
}

// Field order must match the eleven IDMA labels one for one.
std::array<u32, 11> port_th_fields(const DPP_PBU_PORT_TH_T &t) {
  return {t.idma_prv,     t.lif_th,       t.lif_prv,      t.idma_th_cos0, t.idma_th_cos1, t.idma_th_cos2,
          t.idma_th_cos3, t.idma_th_cos4, t.idma_th_cos5, t.idma_th_cos6, t.idma_th_cos7};
}
// The eight COS thresholds, in label order.
std::array<u32, 8> cos_th_fields(const DPP_PBU_PORT_COS_TH_T &t) {
  return {t.cos0_th, t.cos1_th, t.cos2_th, t.cos3_th, t.cos4_th, t.cos5_th, t.cos6_th, t.cos7_th};
}
}  // namespace

// Checks the 119 IDMA port threshold records.
u32 dpp_pbu_idma_th_ram_check(u32 dev_id, u32 mode, u32 value) {
  static const char *const labels[11] = {
      "idma_prv wr: %x, rd: %x\n",       "lif_th wr: %x, rd: %x\n",         "lif_prv wr: %x, rd: %x\n",
      "idma_th_cos[0] wr: %x, rd: %x\n", "idma_th_cos[1] wr: %x, rd: %x\n", "idma_th_cos[2] wr: %x, rd: %x\n",
      "idma_th_cos[3] wr: %x, rd: %x\n", "idma_th_cos[4] wr: %x, rd: %x\n", "idma_th_cos[5] wr: %x, rd: %x\n",
      "idma_th_cos[6] wr: %x, rd: %x\n", "idma_th_cos[7] wr: %x, rd: %x\n"};
  // The set and get functions are passed together with the names their banners print.
  return pbu_th_check(__func__, dev_id, mode, value, kPbuIdmaPorts, "dpp_pbu_port_th_set", dpp_pbu_port_th_set,
                      "dpp_pbu_port_th_get", dpp_pbu_port_th_get, port_th_fields, labels);
}

// Checks the 48 MAC port COS threshold records.
u32 dpp_pbu_mac_th_ram_check(u32 dev_id, u32 mode, u32 value) {
  static const char *const labels[8] = {"port_mac_th[0] wr: %x, rd: %x\n", "port_mac_th[1] wr: %x, rd: %x\n",
                                        "port_mac_th[2] wr: %x, rd: %x\n", "port_mac_th[3] wr: %x, rd: %x\n",
                                        "port_mac_th[4] wr: %x, rd: %x\n", "port_mac_th[5] wr: %x, rd: %x\n",
                                        "port_mac_th[6] wr: %x, rd: %x\n", "port_mac_th[7] wr: %x, rd: %x\n"};
  return pbu_th_check(__func__, dev_id, mode, value, kPbuMacPorts, "dpp_pbu_port_cos_th_set", dpp_pbu_port_cos_th_set,
                      "dpp_pbu_port_cos_th_get", dpp_pbu_port_cos_th_get, cos_th_fields, labels);
}

// Row by row instead of grouped: each PC of each instruction memory is written with one pattern
// and read back straight away.
u32 dpp_ppu_instr_ram_check(u32 dev_id, u32 mode, u32 value) {
  for (u32 mem = 0; mem < DPP_PPU_INSTR_MEM_NUM; ++mem) {
    // The PC is passed as the address directly, where the grouped check passes row << 2.
    for (u32 pc = 0; pc < DPP_PPU_INSTR_NUM; ++pc) {
      // One pattern per PC, repeated across all four word pairs.
      const u32 v = pattern(mode, value);
      DPP_INSTR_ROW_T wr{}, rd{};
      for (u32 k = 0; k < 4; ++k) {
        wr.word[2 * k] = v;
        // The high word keeps 16 bits: v = 0x12345678 writes 0x12345678 and 0x00005678.
        wr.word[2 * k + 1] = v & kInstrHighMask;
      }
      PP_CALL(__func__, "dpp_download_instr_wrt_to_hw_by_row", dpp_download_instr_wrt_to_hw_by_row(dev_id, mem, pc, &wr));
      PP_CALL(__func__, "dpp_download_instr_read_from_hw_by_row",
              dpp_download_instr_read_from_hw_by_row(dev_id, mem, pc, &rd));
      // The pairs are compared in order; the first differing pair is printed and ends the check.
      for (u32 k = 0; k < 4; ++k) {
        if (wr.word[2 * k] == rd.word[2 * k] && wr.word[2 * k + 1] == rd.word[2 * k + 1]) continue;
        PLIX_COMM_PRINT("dpp_ppu_instr_ram_check FAILED  pc_addr:%d mode:%d\n", pc, mode);
        PLIX_COMM_PRINT("%d %d ", wr.word[2 * k], rd.word[2 * k]);
        PLIX_COMM_PRINT("%d %d ", wr.word[2 * k + 1], rd.word[2 * k + 1]);
        return DPP_RAM_ERR_PP;
      }
    }
  }
  PLIX_COMM_PRINT("dpp_ppu_instr_ram_check PASSED.\n");
  return 0;
}

// One pattern per entry, split across the four DUP fields.
u32 dpp_ppu_dup_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  for (u32 index = 0; index < kDupEntries; ++index) {
    const u32 v = pattern(mode, value);
    // Both valid flags come from bit 0 of v. v = 0x1ABCD gives item_vld 1, flownum_vld 1, start_pc
    // 0x2BCD and flow_num 0xD.
    const Dup wr{v & 1, v & 1, v & 0x7FFF, v & kDupFlowNumMask};
    Dup rd{};
    // No device tag in the banner, as is the rule in the packet-processing set.
    if (u32 rc = dup_write(__func__, dev_id, index, wr, false)) return rc;
    if (u32 rc = dup_read(__func__, dev_id, index, &rd, false)) return rc;
    // The first mismatching entry prints every field and ends the check.
    if (wr == rd) continue;
    PLIX_COMM_PRINT("dpp_ppu_dup_tbl_ram_check FAILED index:%d mode:%d \n", index, mode);
    PLIX_COMM_PRINT("item_vld wr:%d item_vld rd:%d\n", wr.item_vld, rd.item_vld);
    PLIX_COMM_PRINT("flownum_vld wr:%d flownum_vld rd:%d\n", wr.flownum_vld, rd.flownum_vld);
    PLIX_COMM_PRINT("start_pc wr:%d start_pc rd:%d\n", wr.start_pc, rd.start_pc);
    PLIX_COMM_PRINT("flow_num wr:%d flow_num rd:%d\n", wr.flow_num, rd.flow_num);
    return DPP_RAM_ERR_PP;
  }
  // Printed only when all 64 entries matched.
  PLIX_COMM_PRINT("dpp_ppu_dup_tbl_ram_check PASSED. \n");
  return 0;
}

namespace {
// One OAM table check: how an entry is built from v and how it is compared.
struct OamTbl {
  const char *name;
  // type selects the OAM table; entries bounds the walk; words is used only by the comparer.
  u32 type, entries, words;
  u32 random_mask;  // v = r & random_mask in random mode
  // Builds the written words from v.
  void (*build)(u32 v, u32 *wr);
  // Returns the index of the first differing word or -1; the data line is
  // printed by `report`.
  int (*compare)(const u32 *wr, const u32 *rd, u32 words);
  // Prints the data line of a mismatch; word is the first differing index from compare.
  void (*report)(int word, const u32 *wr, const u32 *rd);
  // Printed before the data line of a mismatch.
  const char *table_line;
  // Printed once every entry has matched.
  const char *pass_line;
};

// Index of the first differing word, or -1 when all words match.
int cmp_all(const u32 *wr, const u32 *rd, u32 words) {
  for (u32 i = 0; i < words; ++i)
    if (wr[i] != rd[i]) return static_cast<int>(i);
  return -1;
}
// Only the bits in each word's mask are compared, so unused bits the hardware returns cannot fail
// the check.
int cmp_masked(const u32 *wr, const u32 *rd, const u32 *mask, u32 n) {
  for (u32 i = 0; i < n; ++i)
    if ((wr[i] & mask[i]) != (rd[i] & mask[i])) return static_cast<int>(i);
  return -1;
}

// Prints both words whichever one differed.
void tx_report(int, const u32 *wr, const u32 *rd) {
  PLIX_COMM_PRINT("wrt data[0]: 0x%08x, rd data[0]: 0x%08x wrt data[1]: 0x%08x, rd data[1]: 0x%08x\n ", wr[0], rd[0],
                  wr[1], rd[1]);
}

// The wrappers below pick entries by position, so reordering this array changes which table each
// command checks.
const OamTbl kOamTbls[] = {
    {"dpp_oam_int1_ram_check", DPP_OAM_TBL_INT1, 4096, 2, 0xFFFFFFF,
     [](u32 v, u32 *wr) {
       // Only 12 bits of word 0 are written, and only those bits are compared.
       wr[0] = v & 0xFFF;
       // Word 1 is written as zero and never compared.
       wr[1] = 0;
     },
     [](const u32 *wr, const u32 *rd, u32) {
       // Only word 0 is compared.
       static const u32 m[] = {0xFFF};
       return cmp_masked(wr, rd, m, 1);
     },
     [](int, const u32 *wr, const u32 *rd) {
       // The read word is shown masked to the same 12 bits.
       PLIX_COMM_PRINT("wrt data: 0x%08x, wrt data: 0x%08x ", wr[0], rd[0] & 0xFFF);
     },
     "Error: oam_int1_ram_check_failed\n", "oam_int1_ram_check_success\n"},
    {"dpp_oam_tst_ram_check", DPP_OAM_TBL_TST_PKT, 10, 4, 0xFFFFFFF,
     [](u32 v, u32 *wr) { std::fill(wr, wr + 4, v); }, cmp_all,
     [](int w, const u32 *wr, const u32 *rd) { PLIX_COMM_PRINT("wrt data: 0x%08x, rd data: 0x%08x\n ", wr[w], rd[w]); },
     "Error: dpp_oam_test_ram_check_failed\n", "dpp_oam_test_ram_check Passed.\n"},
    {"dpp_oam_2544_pkt_ram_check", DPP_OAM_TBL_2544_PKT, 256, 16, 0xFFFFFFF,
     [](u32 v, u32 *wr) { std::fill(wr, wr + 16, v); }, cmp_all,
     [](int w, const u32 *wr, const u32 *rd) {
       // Prints the index of the first differing word with both values.
       PLIX_COMM_PRINT("wrt data[%d]: 0x%08x, rd data[%d]: 0x%08x\n ", w, wr[w], w, rd[w]);
     },
     "Error: dpp_oam_2544_pkt_ram_check\n", "dpp_oam_2544_pkt_ram_check Passed\n"},
    {"dpp_oam_tx_tbl_ram_check", DPP_OAM_TBL_TX, 4096, 2, 0xFFFFFFF,
     [](u32 v, u32 *wr) {
       // Word 0 keeps bits 30..0 and word 1 bits 31..20 of the same v.
       wr[0] = v & 0x7FFFFFFF;
       wr[1] = v & 0xFFF00000;
     },
     [](const u32 *wr, const u32 *rd, u32) {
       // Each word is compared under the mask it was written with.
       static const u32 m[] = {0x7FFFFFFF, 0xFFF00000};
       return cmp_masked(wr, rd, m, 2);
     },
     tx_report, "Error: dpp_oam_tx_tbl_ram_check\n", "dpp_oam_tx_tbl_ram_check Passed\n"},
    {"dpp_oam_check_tbl_ram_check", DPP_OAM_TBL_CHK, 4096, 2, 0xFFFFFFF,
     [](u32 v, u32 *wr) {
       // Word 0 takes all of v; word 1 keeps only its top 12 bits.
       wr[0] = v;
       wr[1] = v & 0xFFF00000;
     },
     [](const u32 *wr, const u32 *rd, u32) {
       // Word 0 is compared in full.
       static const u32 m[] = {0xFFFFFFFF, 0xFFF00000};
       return cmp_masked(wr, rd, m, 2);
     },
     tx_report, "Error: dpp_oam_check_tbl_ram_check\n", "dpp_oam_check_tbl_ram_check Passed\n"},
    {"dpp_oam_ma_tbl_ram_check", DPP_OAM_TBL_MA_CHK, 4096, 5, 0xFFFFFFFF,
     [](u32 v, u32 *wr) {
       // Five words cleared first, so words 1..4 are written as zero.
       std::fill(wr, wr + 5, 0u);
       // Bits 3..0 of word 0 are dropped and never compared.
       wr[0] = v & 0xFFFFFFF0;
     },
     [](const u32 *wr, const u32 *rd, u32) {
       // Only word 0, without its low four bits.
       static const u32 m[] = {0xFFFFFFF0};
       return cmp_masked(wr, rd, m, 1);
     },
     [](int, const u32 *wr, const u32 *rd) {
       // The read word is shown with the same low four bits cleared.
       PLIX_COMM_PRINT("wrt data[0]: 0x%08x, rd data[0]: 0x%08x\n ", wr[0], rd[0] & 0xFFFFFFF0);
     },
     "Error: dpp_oam_ma_tbl_ram_check\n", "dpp_oam_ma_tbl_ram_check Passed\n"},
};

// Writes, reads and compares every entry of one OAM table, ending at the first mismatch.
u32 oam_table_check(const OamTbl &t, u32 dev_id, u32 mode, u32 value) {
  for (u32 index = 0; index < t.entries; ++index) {
    // Random mode masks the draw per table; fixed mode hands value to the builder unchanged, and
    // the builder applies its own word masks.
    const u32 v = mode == 0 ? plix_comm_random() & t.random_mask : value;
    // Sixteen words hold the widest entry, the 2544 packet table.
    std::array<u32, 16> wr{}, rd{};
    t.build(v, wr.data());
    // The index is the entry; the third argument is always 0 here.
    PP_CALL(t.name, "dpp_oam_write", dpp_oam_write(dev_id, index, 0, t.type, wr.data()));
    PP_CALL(t.name, "dpp_oam_read", dpp_oam_read(dev_id, index, 0, t.type, rd.data()));
    // The comparer returns the first differing word, or -1 when the entry matches.
    const int w = t.compare(wr.data(), rd.data(), t.words);
    if (w < 0) continue;
    PLIX_COMM_PRINT("Error: index: %d mode: %d\n", index, mode);
    PLIX_COMM_PRINT("%s", t.table_line);
    t.report(w, wr.data(), rd.data());
    // Every OAM mismatch returns the one packet-processing code.
    return DPP_RAM_ERR_PP;
  }
  PLIX_COMM_PRINT("%s", t.pass_line);
  return 0;
}
}  // namespace

// Each wrapper selects its table by position in kOamTbls.
u32 dpp_oam_int1_ram_check(u32 dev_id, u32 mode, u32 value) { return oam_table_check(kOamTbls[0], dev_id, mode, value); }
u32 dpp_oam_tst_ram_check(u32 dev_id, u32 mode, u32 value) { return oam_table_check(kOamTbls[1], dev_id, mode, value); }
u32 dpp_oam_2544_pkt_ram_check(u32 dev_id, u32 mode, u32 value) {
  return oam_table_check(kOamTbls[2], dev_id, mode, value);
}
u32 dpp_oam_tx_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return oam_table_check(kOamTbls[3], dev_id, mode, value);
}
u32 dpp_oam_check_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return oam_table_check(kOamTbls[4], dev_id, mode, value);
}
u32 dpp_oam_ma_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return oam_table_check(kOamTbls[5], dev_id, mode, value);
}

// Builds a Member whose banner name is the stringized function name.
#define RAM_MEMBER(f) Member{#f, f}

// Table 0 with the caller's mode and value, reporting the table-0 status.
u32 dpp_pktrx_phyport_table0_ram_check(u32 dev_id, u32 mode, u32 value) {
  return ind_table_check(__func__, dev_id, kPktrxPhy0, mode, value, DPP_RAM_ERR_PKTRX_PHYPORT0);
}

// Checks the UDF RAM (table 2), reporting the table-0 status.
u32 dpp_pktrx_phyport_table2_ram_check(u32 dev_id, u32 mode, u32 value) {
  return ind_table_check(__func__, dev_id, kPktrxUdf, mode, value, DPP_RAM_ERR_PKTRX_PHYPORT0);
}

// Goes through the flow/PC set and get calls rather than raw indirect access, one record per port.
u32 dpp_pktrx_phyport_table1_ram_check(u32 dev_id, u32 mode, u32 value) {
  // The flow/PC record {0, default PC, table valid, default flow number} as one word.
  auto pack = [](const std::array<u32, 4> &f) {
    // Example: {0, 0x1234, 1, 0x56} packs to 0x1234 << 9 | 1 << 8 | 0x56 = 0x246956.
    return (f[0] & 1) << 24 | (f[1] & 0x7FFF) << 9 | (f[2] & 1) << 8 | (f[3] & 0xFF);
  };
  // 119 ports, the same count as phyport table 1.
  for (u32 port = 0; port < 119; ++port) {
    const u32 v = pattern(mode, value);
    // Field 0 is always written as 0; the PC keeps 15 bits of v, the valid flag bit 0, and the
    // flow number 8 bits.
    std::array<u32, 4> wr{0, v & 0x7FFF, v & 1, v & 0xFF}, rd{};
    DPP_CALL(dev_id, "dpp_pktrx_flowpc_table_set", dpp_pktrx_flowpc_table_set(dev_id, port, wr.data()));
    DPP_CALL(dev_id, "dpp_pktrx_flowpc_table_get", dpp_pktrx_flowpc_table_get(dev_id, port, rd.data()));
    // All four fields must match; the message shows them packed.
    if (wr == rd) continue;
    PLIX_COMM_PRINT("phytable1 ram check failed!  \nindex:%d data_wr:%d data_rd:%d\n", port, pack(wr), pack(rd));
    return DPP_RAM_ERR_PKTRX_PHYPORT0;
  }
  return 0;
}

namespace {
// The TCAM checks' closing line; a mismatch is a failure, not only a message.
u32 tcam_verdict(bool pass) {
  // pass is the combined result over every entry of a TCAM check.
  if (pass) {
    PLIX_COMM_PRINT("icu_xytcam ram check success!\n");
    return 0;
  }
  PLIX_COMM_PRINT("icu_xytcam ram check failed!\n");
  return DPP_RAM_ERR_PKTRX_TCAM;
}
}  // namespace

// Writes a key and mask record to each of 512 TCAM entries and reads the entry back in X/Y form.
u32 dpp_pktrx_tcam_xytcam_ram_check(u32 dev_id) {
  const char *fn = __func__;
  // Field widths of the key and mask record, in the key layout's order.
  static constexpr u32 kWidth[11] = {1, 7, 24, 24, 16, 3, 1, 12, 8, 32, 32};
  // Only cleared, never ended early, so all 512 entries are written even after a mismatch.
  bool pass = true;
  for (u32 index = 0; index < 512; ++index) {
    // One draw per entry feeds every key and mask field.
    const u32 r = plix_comm_random();
    // Key and mask interleave: record[2f] is field f's key and record[2f+1] its mask.
    u32 record[DPP_PKTRX_TCAM_FIELDS] = {};
    std::array<u32, 11> key{}, mask{};
    for (u32 f = 0; f < 11; ++f) {
      // Width 32 is handled apart because 1u << 32 is undefined; width 7 gives 0x7F.
      const u32 m = kWidth[f] == 32 ? 0xFFFFFFFFu : (1u << kWidth[f]) - 1;
      key[f] = record[2 * f] = r & m;
      // The mask comes from the draw shifted right by 8, so key and mask differ in general.
      mask[f] = record[2 * f + 1] = (r >> 8) & m;
    }
    DPP_CALL_F(fn, dev_id, "dpp_pktrx_tcam_table_set", dpp_pktrx_tcam_table_set(dev_id, index, record));
    // Packs the eleven fields into five 32-bit words: 1+7+24, 24+8, then 8+3+1+12+8 bits, with the
    // two 32-bit fields taking a word each.
    auto pack = [](const std::array<u32, 11> &v) {
      return std::array<u32, 5>{v[0] << 31 | v[1] << 24 | v[2], v[3] << 8 | (v[4] >> 8 & 0xFF),
                                (v[4] & 0xFF) << 24 | v[5] << 21 | v[6] << 20 | v[7] << 8 | v[8], v[9], v[10]};
    };
    // Key and mask are packed the same way, so X and Y can be derived word by word.
    const std::array<u32, 5> k = pack(key), m = pack(mask);
    u32 x[5] = {}, y[5] = {};
    // X and Y are each five words, matching the packed layout.
    DPP_CALL_F(fn, dev_id, "dpp_pktrx_xytcam_key_get", dpp_pktrx_xytcam_key_get(dev_id, index, x, y));
    // Y must be ~(key | mask): a key bit of 0 with a mask bit of 0 gives Y 1, and any mask bit of
    // 1 gives Y 0.
    for (u32 i = 0; i < 5; ++i) pass = pass && y[i] == ~(k[i] | m[i]);
    // X must be key & ~mask: a key bit of 1 with a mask bit of 0 gives X 1, and a mask bit of 1
    // forces X to 0.
    for (u32 i = 0; i < 5; ++i) pass = pass && x[i] == (k[i] & ~m[i]);
  }
  return tcam_verdict(pass);
}

// Writes a result record to each of 512 TCAM result rows through an indirect register, then reads
// it back through the X/Y view.
u32 dpp_pktrx_tcam_result_ram_check(u32 dev_id) {
  const char *fn = __func__;
  // Register number of the TCAM result data written after the command below.
  constexpr u32 kRegTcamResult = 416;
  constexpr u32 kXyWords = 14;  // X 0..4, Y 0..4, flow number, valid, table type, PC or COS
  bool pass = true;
  // Entries 0..255 live in RAM 5 and 256..511 in RAM 6; for example, entry 300 is RAM 6 row 44.
  for (u32 index = 0; index < 512; ++index) {
    const u32 r = plix_comm_random();
    const u32 ram = index <= 255 ? 5 : 6;
    const u32 row = index <= 255 ? index : index - 256;
    // The indirect command selects RAM and row first, so it has to come before the data write
    // below.
    PP_CALL(fn, "dpp_pktrx_ind_cmd_reg_set", dpp_pktrx_ind_cmd_reg_set(dev_id, row, ram, 0));
    // {PC or COS, flow number, table type, valid}
    const u32 result[4] = {r & 7, r & 0xFF, r & 1, r & 1};
    // The record's PC or COS keeps 3 bits, the flow number 8, and the type and valid flags bit 0
    // each.
    PP_CALL(fn, "dpp_reg_write", dpp_reg_write(dev_id, kRegTcamResult, 0, 0, result));
    // Debug trace only; it does not affect the verdict.
    for (u32 w : {r & 0xFF, r & 7, r & 1, r & 1}) PLIX_COMM_TRACE_DEBUG("write data: %4x\n", w);
    u32 rd[kXyWords] = {};
    // The read uses the entry index 0..511, not the RAM row.
    PP_CALL(fn, "dpp_pktrx_tcam_table_get_to_xydata", dpp_pktrx_tcam_table_get_to_xydata(dev_id, index, rd));
    // Positions 10..13 of the X/Y layout hold flow number, valid flag, table type and PC or COS.
    const u32 flow = rd[10], valid = rd[11], type = rd[12], pc = rd[13];
    for (u32 w : {flow, pc, type, valid}) PLIX_COMM_TRACE_DEBUG("read data: %4x\n", w);
    // The flow number is checked only when the type is 0. Example: r = 0x2B gives type 1, so only
    // valid = 1 and PC = 3 are required.
    const bool ok = type == (r & 1) && valid == type && (type != 0 || flow == (r & 0xFF)) && pc == (r & 7);
    pass = pass && ok;
  }
  return tcam_verdict(pass);
}

u32 diag_dpp_pp_ram_check(u32 dev_id, u32 mode, u32 value) {
  // The TCAM result check takes no pattern arguments.
  static constexpr auto tcam_result = [](u32 dev, u32, u32) { return dpp_pktrx_tcam_result_ram_check(dev); };
  // Captureless lambdas convert to the Member function pointer, so the two TCAM checks fit the
  // three-argument form.
  static constexpr auto tcam_keys = [](u32 dev, u32, u32) { return dpp_pktrx_tcam_xytcam_ram_check(dev); };
  // Order of execution: both TCAM checks, the PBU thresholds, PPU instructions and DUP, then the
  // six OAM tables.
  static const Member members[] = {
      Member{"dpp_pktrx_tcam_xytcam_ram_check", tcam_keys},
      Member{"dpp_pktrx_tcam_result_ram_check", tcam_result},
      RAM_MEMBER(dpp_pbu_idma_th_ram_check), RAM_MEMBER(dpp_pbu_mac_th_ram_check),
      RAM_MEMBER(dpp_ppu_instr_ram_check),   RAM_MEMBER(dpp_ppu_dup_tbl_ram_check),
      RAM_MEMBER(dpp_oam_int1_ram_check),    RAM_MEMBER(dpp_oam_tst_ram_check),
      RAM_MEMBER(dpp_oam_2544_pkt_ram_check), RAM_MEMBER(dpp_oam_tx_tbl_ram_check),
      RAM_MEMBER(dpp_oam_check_tbl_ram_check), RAM_MEMBER(dpp_oam_ma_tbl_ram_check),
  };
  // Stops at the first failing member.
  return run_members(__func__, dev_id, mode, value, members);
}

// ---------------------------------------------------------------------------
// search-engine memories

namespace {
// Words moved by each algorithm write or read.
constexpr u32 kAlgWords = 16;
// 128 zcells of 512 rows each, 65536 rows in all.
constexpr u32 kZcellNum = 128, kZcellRows = 512;
// Each of the 32 zblocks holds four zregs.
constexpr u32 kZblockNum = 32, kZregNum = 4;
// 80 bytes, handled as 20 words of key and 20 of mask.
constexpr u32 kEtcamBytes = 80;
// 0x80000 = 524288 eRAM rows, each four words.
constexpr u32 kEramRows = 0x80000;
constexpr u32 kEramWords = 4;

u32 zcell_addr(u32 zcell, u32 row) { return (zcell << 9) | row | 0x1E0000; }
// Example: zblock 2, zreg 1 gives 14 | 0x1000 | 0x1F0000 = 0x1F100E.
u32 zreg_addr(u32 zblock, u32 zreg) { return (zreg + 13) | (zblock << 11) | 0x1F0000; }

// A separate random draw for each word in mode 0; otherwise the fixed value in every word.
void fill(u32 *w, u32 n, u32 mode, u32 value) {
  for (u32 i = 0; i < n; ++i) w[i] = pattern(mode, value);
}

// "0x%08x 0x%08x ..." of sixteen words after a prefix, one print.
void print16(const char *fmt, const u32 *w) {
  PLIX_COMM_PRINT(fmt, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14],
                  w[15]);
}
}  // namespace

// Walks every row of every zcell; all mismatches are printed before the verdict is given.
u32 diag_dpp_se_zcell_check(u32 dev_id, u32 mode, u32 value) {
  const char *fn = __func__;
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  u64 bad = 0;  // every differing word is reported; the verdict comes at the end
  for (u32 zcell = 0; zcell < kZcellNum; ++zcell) {
    for (u32 row = 0; row < kZcellRows; ++row) {
      // The read buffer is zeroed on each row.
      u32 wr[kAlgWords], rd[kAlgWords] = {};
      fill(wr, kAlgWords, mode, value);
      DPP_CALL_F(fn, dev_id, "dpp_se_alg_write", dpp_se_alg_write(dev_id, zcell_addr(zcell, row), wr));
      DPP_CALL_F(fn, dev_id, "dpp_se_alg_read", dpp_se_alg_read(dev_id, zcell_addr(zcell, row), rd));
      // The full sixteen-word dump is printed again for each differing word of a row.
      for (u32 i = 0; i < kAlgWords; ++i) {
        if (wr[i] == rd[i]) continue;
        PLIX_COMM_PRINT("\n zcam check ERR zcell id[%d] se ram dep[%d]!!\n", zcell, row);
        print16("\n zcam check expect data: 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x "
                "0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x\n",
                wr);
        print16("\n zcam check error data: 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x "
                "0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x\n",
                rd);
        ++bad;
      }
    }
  }
  // Any mismatch at all fails the check; the OK line is printed only when there was none.
  if (bad != 0) return DPP_RAM_ERR_ZCELL;
  PLIX_COMM_PRINT("\n zcell check OK !!\n");
  return 0;
}

// Unlike the zcell check, the first mismatching zreg ends the check.
u32 diag_dpp_se_zreg_check(u32 dev_id, u32 mode, u32 value) {
  const char *fn = __func__;
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  for (u32 zblock = 0; zblock < kZblockNum; ++zblock) {
    for (u32 zreg = 0; zreg < kZregNum; ++zreg) {
      // The address is computed once so that the report prints the same address that was accessed.
      const u32 addr = zreg_addr(zblock, zreg);
      u32 wr[kAlgWords], rd[kAlgWords] = {};
      fill(wr, kAlgWords, mode, value);
      DPP_CALL_F(fn, dev_id, "dpp_se_alg_write", dpp_se_alg_write(dev_id, addr, wr));
      DPP_CALL_F(fn, dev_id, "dpp_se_alg_read", dpp_se_alg_read(dev_id, addr, rd));
      // All sixteen words must match.
      if (std::equal(wr, wr + kAlgWords, rd)) continue;
      PLIX_COMM_PRINT("\n zreg check ERR zblock id[%d] zreg id[%d]!!\n", zblock, zreg);
      PLIX_COMM_PRINT("addr= 0x%X\n", addr);
      return DPP_RAM_ERR_ZREG;
    }
  }
  PLIX_COMM_PRINT("\n zreg check OK !!\n");
  return 0;
}

u32 diag_dpp_se_zcam_check(u32 dev_id, u32 mode, u32 value) {
  static const Member members[] = {RAM_MEMBER(diag_dpp_se_zcell_check), RAM_MEMBER(diag_dpp_se_zreg_check)};
  return run_members(__func__, dev_id, mode, value, members);
}

// Adds and reads back one entry per row of each eTCAM block, with the mask the complement of the
// key.
u32 diag_dpp_se_etcam_check(u32 dev_id, u32 mode, u32 value) {
  const char *fn = __func__;
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  for (u32 block = 0; block < DPP_ETCAM_BLOCKS; ++block) {
    for (u32 row = 0; row < DPP_ETCAM_ROWS; ++row) {
      // 20 words each of key and mask.
      std::array<u32, kEtcamBytes / 4> key{}, mask{};
      for (size_t i = 0; i < key.size(); ++i) {
        key[i] = pattern(mode, value);
        // Complementing the key makes every key bit's mask bit the opposite value.
        mask[i] = ~key[i];
      }
      // The entry carries byte buffers, so the words are copied into byte images.
      std::array<u8, kEtcamBytes> wr_key{}, wr_mask{}, rd_key{}, rd_mask{};
      std::memcpy(wr_key.data(), key.data(), kEtcamBytes);
      std::memcpy(wr_mask.data(), mask.data(), kEtcamBytes);
      // The written entry points at the staged buffers, the read entry at zeroed ones.
      const DPP_ETCAM_ENTRY_T wr{0, wr_key.data(), wr_mask.data()};
      DPP_ETCAM_ENTRY_T rd{0, rd_key.data(), rd_mask.data()};
      DPP_CALL_F(fn, dev_id, "dpp_etcam_entry_add", dpp_etcam_entry_add(dev_id, row, block, 0xFF, 1, &wr));
      DPP_CALL_F(fn, dev_id, "dpp_etcam_entry_get", dpp_etcam_entry_get(dev_id, row, block, 0xFF, 1, &rd));
      // Both byte images must match.
      if (wr_key == rd_key && wr_mask == rd_mask) continue;
      PLIX_COMM_PRINT("\n etcam check ERR block id[%d] dep[%d]!!\n", block, row);
      return DPP_RAM_ERR_ETCAM;
    }
  }
  PLIX_COMM_PRINT("\n etcam check OK !!\n");
  return 0;
}

// Writes four words to each of the 524288 eRAM rows and reads each row back straight away.
u32 diag_dpp_se_eram_check(u32 dev_id, u32 mode, u32 value) {
  const char *fn = __func__;
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  for (u32 row = 0; row < kEramRows; ++row) {
    u32 wr[kEramWords], rd[kEramWords] = {};
    fill(wr, kEramWords, mode, value);
    DPP_CALL_F(fn, dev_id, "dpp_se_smmu0_ind_write", dpp_se_smmu0_ind_write(dev_id, row, 0, 0, wr));
    // The first differing row ends the check.
    DPP_CALL_F(fn, dev_id, "dpp_se_smmu0_ind_read", dpp_se_smmu0_ind_read(dev_id, row, 0, 0, 0, rd));
    if (std::equal(wr, wr + kEramWords, rd)) continue;
    // The row number is printed as the base address.
    PLIX_COMM_PRINT("eram check error! base_addr=0x%08x \n", row);
    // Only the data read back is printed.
    PLIX_COMM_PRINT("data: 0x%08x,0x%08x,0x%08x,0x%08x.\n", rd[0], rd[1], rd[2], rd[3]);
    return DPP_RAM_ERR_ERAM;
  }
  PLIX_COMM_PRINT("\n eram check OK !!\n");
  return 0;
}

// For each base in [base_start, base_end), writes and checks 2048 256-bit entries; an empty range
// passes without any access.
u32 diag_dpp_se_ddr_check(u32 dev_id, u32 base_start, u32 base_end, u32 mode, u32 value) {
  const char *fn = __func__;
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  // Each entry is 8 words (256 bits).
  constexpr u32 kDdrRows = 2048, kDdrWords = 8;
  u64 bad = 0;
  // 64-bit so that an end of 0xFFFFFFFF ends.
  for (u64 base = base_start; base < base_end; ++base) {
    // base is always below base_end, so it fits in 32 bits.
    const u32 b = static_cast<u32>(base);
    for (u32 row = 0; row < kDdrRows; ++row) {
      // 16 words hold the full 512-bit row the read returns.
      u32 wr[kDdrWords], rd[16] = {};
      fill(wr, kDdrWords, mode, value);
      // The data is staged first and then written by the second call, so the order of these two
      // calls matters.
      DPP_CALL_F(fn, dev_id, "diag_dpp_se_smmu1_dir_tbl_data_wr256_dat",
                 diag_dpp_se_smmu1_dir_tbl_data_wr256_dat(wr[0], wr[1], wr[2], wr[3], wr[4], wr[5], wr[6], wr[7]));
      DPP_CALL_F(fn, dev_id, "diag_dpp_se_smmu1_dir_tbl_data_wr256",
                 diag_dpp_se_smmu1_dir_tbl_data_wr256(dev_id, 0, b, 0, row));
      // A 256-bit entry is one half of a 512-bit row (which half depends on the
      // device type): read that row and compare that half, or every odd entry
      // would be compared with its neighbour's data.
      const u32 half = dpp_dev_get_dev_type(dev_id) == 0 ? 1 - (row & 1) : (row & 1);
      // Example: row 5 reads 512-bit row 2; device type 0 gives half 1 - 1 = 0, any other type
      // gives half 1.
      DPP_CALL_F(fn, dev_id, "dpp_se_smmu1_data_ind_read", dpp_se_smmu1_data_ind_read(dev_id, b, row >> 1, rd));
      // Points at the 256-bit half that holds this entry.
      const u32 *got = rd + kDdrWords * half;
      if (std::equal(wr, wr + kDdrWords, got)) continue;
      ++bad;
      // Errors are traced and counting goes on; the verdict comes after every base and row.
      PLIX_COMM_TRACE_ERROR("DDR check fail.  baddr[0x%08x]  index[0x%08x]: \n", b, row);
      PLIX_COMM_TRACE_ERROR("wr_data: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", wr[0], wr[1], wr[2],
                            wr[3], wr[4], wr[5], wr[6], wr[7]);
      PLIX_COMM_TRACE_ERROR("rd_data: 0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x.\n", got[0], got[1],
                            got[2], got[3], got[4], got[5], got[6], got[7]);
    }
  }
  // Any mismatch fails the whole range.
  if (bad != 0) {
    PLIX_COMM_TRACE_ERROR("DDR check fail !! \n");
    return DPP_RAM_ERR_DDR;
  }
  PLIX_COMM_TRACE_ERROR("DDR check OK !! \n");
  return 0;
}

namespace {
// Prints one time line of the search-engine run: 1 when the clock gives no
// time, the null-pointer code when it cannot be converted.
u32 time_line(const char *fn, u32 dev_id, const char *fmt) {
  // A zero time counts as no time available.
  const time_t now = plix_comm_time(nullptr);
  if (now == 0) return 1;
  struct tm parts {};
  // Converts into the local parts buffer; a null result means the conversion failed.
  const struct tm *t = plix_comm_localtime(&now, &parts);
  if (t == nullptr) return dpp_comm::null_point(DPP_MODULE_PATH, __LINE__, fn, dev_id);
  // struct tm counts years from 1900 and months from 0, so month 0 prints as 01.
  PLIX_COMM_PRINT(fmt, t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec);
  return 0;
}
}  // namespace

// Runs zcell, zreg, eTCAM and eRAM in order, printing a time line before each and one at the end.
u32 diag_dpp_se_ram_check(u32 dev_id, u32 mode, u32 value) {
  const char *fn = __func__;
  // Mode is checked here, and again by each member.
  if (u32 rc = check_dev_mode(fn, dev_id, mode)) return rc;
  // Pairs each member with the time line printed before it.
  struct Step {
    const char *time_fmt;
    Member member;
  };
  static const Step steps[] = {
      {"check diag_dpp_se_ram_check time is %04d/%02d/%02d %02d:%02d:%02d\n", RAM_MEMBER(diag_dpp_se_zcell_check)},
      {"check diag_dpp_se_zreg_check time is %04d/%02d/%02d %02d:%02d:%02d\n", RAM_MEMBER(diag_dpp_se_zreg_check)},
      {"check diag_dpp_se_etcam_check time is %04d/%02d/%02d %02d:%02d:%02d\n", RAM_MEMBER(diag_dpp_se_etcam_check)},
      {"check diag_dpp_se_eram_check time is %04d/%02d/%02d %02d:%02d:%02d\n", RAM_MEMBER(diag_dpp_se_eram_check)},
  };
  // A time line before each member, so the gaps between lines time each check.
  for (const Step &s : steps) {
    // A clock failure ends the run before the member starts.
    if (u32 rc = time_line(fn, dev_id, s.time_fmt)) return rc;
    if (u32 rc = s.member.fn(dev_id, mode, value))
      return dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, fn, s.member.name, dev_id, rc);
  }
  // The result of the end time line is the command's result.
  return time_line(fn, dev_id, "end check time is %04d/%02d/%02d %02d:%02d:%02d\n");
}

// Passes its four arguments straight to the common thread-info print.
u32 diag_dpp_thread_info_print(u32 a0, u32 a1, u32 a2, u32 a3) { return plix_comm_thread_info_print(a0, a1, a2, a3); }

// ---------------------------------------------------------------------------
// traffic-manager tables (register arrays, row = n offset)

namespace {
// The widest TM record has five fields.
constexpr u32 kTmMaxFields = 5;
// Upper limit the credit tables apply to weights on readback.
constexpr u32 kTmWeightMax = 511;
// Upper limit applied to priorities on readback.
constexpr u32 kTmPriMax = 15;
// One TM register array: each row holds up to five fields, each with a write mask and a readback
// limit.
struct TmTbl {
  const char *name;
  // reg is the register, rows the number of rows walked, fields the number of fields used.
  u32 reg, rows, fields;
  std::array<u32, kTmMaxFields> mask;
  std::array<u32, kTmMaxFields> limit;  // read back as min(written, limit); 0 = as written
  // Returned for the first mismatching row.
  u32 code;
  const char *head;                               // index line (null: one-line message)
  // Written/read format for each field.
  std::array<const char *, kTmMaxFields> lines;  // written, read
  // Printed when every row matched.
  const char *success;
};

// Register 179: 44031 rows of one 7-bit field, reported with a single line.
const TmTbl kTmBucketMap{"dpp_tm_shap_bucket_map_tbl_ram_check", 179, 44031, 1, {0x7F}, {0}, DPP_RAM_ERR_TM_SHAP,
                         nullptr, {"\n tm shap bucket map tbl check ERR map_index[%x] wr_data[%x] rd_data[%x]!!\n"},
                         "dpp_tm_shap_bucket_map_tbl_ram_check SUCCESS!\n"};
// Register 180: bucket depth of 11 bits and rate of 25 bits, neither limited.
const TmTbl kTmBktPara{"dpp_tm_shap_bkt_para_tbl_ram_check", 180, 2815, 2, {0x7FF, 0x1FFFFFF}, {0, 0},
                       DPP_RAM_ERR_TM_SHAP, "\n tm shap bkt para tbl check ERR index[%x] !!\n",
                       {"wr_bucket_depth[%x] rd_bucket_depth[%x] !!\n", "wr_bucket_rate[%x]  rd_bucket_rate[%x] !!\n"},
                       "dpp_tm_shap_bkt_para_tbl_ram_check SUCCESS!\n"};
// The weight is written with 11 bits but reads back capped at 511: a write of 0x3FF is expected as
// 0x1FF. A 4-bit priority can never exceed 15, so its cap never changes it.
const TmTbl kTmFlowque{"dpp_tm_crdt_flowque_para_tbl_ram_check", 279, 18431, 3, {0x7FFF, 0x7FF, 0xF},
                       {0, kTmWeightMax, kTmPriMax}, DPP_RAM_ERR_TM_CRDT,
                       "\n tm crdt flowque para tbl check ERR index[%x] !!\n",
                       {"wr_flowque_link[%x] rd_flowque_link[%x] \n", "wr_flowque_w[%x]    rd_flowque_w[%x] \n",
                        "wr_flowque_pri[%x]  rd_flowque_pri[%x] \n"},
                       "dpp_tm_crdt_flowque_para_tbl_ram_check SUCCESS!\n"};
// Five fields; only the weight and the priority are capped.
const TmTbl kTmSePara{"dpp_tm_crdt_se_para_tbl_ram_check", 280, 25599, 5, {1, 0x7FF, 1, 0x7FF, 0xF},
                      {0, 0, 0, kTmWeightMax, kTmPriMax}, DPP_RAM_ERR_TM_CRDT,
                      "\n tm crdt flowque para tbl check ERR index[%x] !!\n",
                      {"wr_se_insw    [%x] rd_se_insw    [%x] \n", "wr_se_link    [%x] rd_se_link    [%x] \n",
                       "wr_cp_token_en[%x] rd_cp_token_en[%x] \n", "wr_se_w       [%x] rd_se_w       [%x] \n",
                       "wr_se_pri     [%x] rd_se_pri     [%x] \n"},
                      "dpp_tm_crdt_se_para_tbl_ram_check SUCCESS!\n"};

// Each row is written field by field and read back straight away; the first mismatching row ends
// the check.
u32 tm_table_check(const TmTbl &t, u32 dev_id, u32 mode, u32 value) {
  // Validates device and mode before any register access.
  if (u32 rc = check_dev_mode(t.name, dev_id, mode)) return rc;
  // Rows 0..rows-1: 44031 rows for the bucket map.
  for (u32 row = 0; row < t.rows; ++row) {
    std::array<u32, kTmMaxFields> wr{}, rd{};
    // Each field takes its own draw in mode 0; a fixed value is masked separately for each field.
    for (u32 f = 0; f < t.fields; ++f) wr[f] = pattern(mode, value) & t.mask[f];
    // The row is the register's array offset.
    DPP_REG_WR_F(t.name, dev_id, t.reg, row, wr.data());
    DPP_REG_RD_F(t.name, dev_id, t.reg, row, rd.data());
    bool same = true;
    for (u32 f = 0; f < t.fields; ++f) {
      // A field with a limit is expected back as the smaller of written and limit.
      const u32 expect = t.limit[f] != 0 ? std::min(wr[f], t.limit[f]) : wr[f];
      // Every used field must match its expectation.
      same = same && rd[f] == expect;
    }
    if (same) continue;
    // A table without a head line prints index, written and read values in one line.
    if (t.head == nullptr) {
      PLIX_COMM_PRINT(t.lines[0], row, wr[0], rd[0]);
    } else {
      PLIX_COMM_PRINT(t.head, row);
      // Otherwise one written/read line for each used field.
      for (u32 f = 0; f < t.fields; ++f) PLIX_COMM_PRINT(t.lines[f], wr[f], rd[f]);
    }
    // The table's own status code.
    return t.code;
  }
  PLIX_COMM_PRINT("%s", t.success);
  return 0;
}
}  // namespace

// Each wrapper checks one TM table descriptor.
u32 dpp_tm_shap_bucket_map_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return tm_table_check(kTmBucketMap, dev_id, mode, value);
}
u32 dpp_tm_shap_bkt_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return tm_table_check(kTmBktPara, dev_id, mode, value);
}
u32 dpp_tm_crdt_flowque_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return tm_table_check(kTmFlowque, dev_id, mode, value);
}
u32 dpp_tm_crdt_se_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value) {
  return tm_table_check(kTmSePara, dev_id, mode, value);
}

// Runs the four TM tables in order, stopping at the first failure.
u32 diag_dpp_tm_ram_check(u32 dev_id, u32 mode, u32 value) {
  static const Member members[] = {
      RAM_MEMBER(dpp_tm_shap_bucket_map_tbl_ram_check), RAM_MEMBER(dpp_tm_shap_bkt_para_tbl_ram_check),
      RAM_MEMBER(dpp_tm_crdt_flowque_para_tbl_ram_check), RAM_MEMBER(dpp_tm_crdt_se_para_tbl_ram_check)};
  // Returns the banner's result for the failing member, or 0 when all four pass.
  return run_members(__func__, dev_id, mode, value, members);
}

