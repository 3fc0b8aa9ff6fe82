// RAM diagnostics over the register, memory and PPU models: healthy memories
// pass, a stuck bit is found and reported with its code.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dpp_diag_shell.h"
#include "dpp_oam.h"
#include "dpp_ram_diag.h"
#include "dpp_se_drv.h"
#include "dpp_test_util.h"
#include "npsdk_fake.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_se_sim.h"

namespace {

// Exercises the RAM diagnostic checks against simulated registers, memories and PPU tables,
// judging each check only by its return code, the register or memory accesses it leaves in the
// journal, and the text it prints or traces. RamDiagTest installs write hooks that clamp two
// credit-table weight fields, then single tests inject stuck bits, lost writes, failing calls or
// redirected writes and compare the output exactly or by prefix. RamFaultTest runs one table of
// FaultCase entries through the same steps. For each entry it does a clean pass, then a stuck bit
// in the first, middle and last entry, then bits the check ignores, then a lost write. Each step
// starts with fresh() so no fault carries over, and said() drains the captured text so each
// comparison sees only the latest run.
class RamDiagTest : public NpModuleTest {
 protected:
  // The base fixture is set up first, then the saturation hooks are added to the model it
  // prepared; tests that call npsdk::reset themselves install the hooks again.
  void SetUp() override {
    NpModuleTest::SetUp();
    saturate_tm_weights();
  }
  // The credit tables keep weights up to 511: a larger weight reads back as 511.
  static void saturate_tm_weights() {
    // Builds one hook per register: only the given field of each written row is clamped.
    auto saturate = [](u32 reg, u32 field) {
      // The hook gets the device, the two row coordinates and the fields just written; the other
      // fields read back as written, so the peek sees the stored row.
      npsdk::on_write(reg, [reg, field](u32 dev, u32 m, u32 n, const std::vector<u32> &f) {
        std::vector<u32> kept = npsdk::reg_peek(dev, reg, m, n);
        // Example: a written 0x7FF becomes min(0x7FF, 511) = 0x1FF, while a written 0x100 stays
        // 0x100.
        kept[field] = std::min<u32>(f[field], 511);
        // Poking the row back replaces only the clamped field, so the check reads the saturated
        // weight next to its other fields unchanged.
        npsdk::reg_poke(dev, reg, m, n, kept);
      });
    };
    // Register 279 clamps field 1 and register 280 clamps field 3, the positions of 0x1FF in the
    // read-backs checked in TmWeightsReadBackSaturatedAt511Pass.
    saturate(279, 1);
    saturate(280, 3);
  }
  // Drains the printed text, so a call made only to clear earlier output, as in
  // OamStuckBitFailsWithOne, leaves the next comparison with just the new lines.
  static std::string prints() { return take_prints(); }
};

using Check = u32 (*)(u32, u32, u32);

// ---------------------------------------------------------------- TM tables

struct TmCase {
  // Label streamed into each failing expectation so the loop shows which table broke.
  const char *name;
  // The check, called as (device, mode, value).
  Check fn;
  // The register the check walks, and how many rows it must write and read back on a clean run.
  u32 reg, rows;
  // Return code expected when a row of this table reads back wrong.
  u32 code;
};
// The codes pair up: both shaping tables fail with 0x100004 and both credit tables with 0x100003.
const TmCase kTmCases[] = {
    {"bucket_map", dpp_tm_shap_bucket_map_tbl_ram_check, 179, 44031, 0x100004},
    {"bkt_para", dpp_tm_shap_bkt_para_tbl_ram_check, 180, 2815, 0x100004},
    {"flowque", dpp_tm_crdt_flowque_para_tbl_ram_check, 279, 18431, 0x100003},
    {"se_para", dpp_tm_crdt_se_para_tbl_ram_check, 280, 25599, 0x100003},
};

// The journal is cleared per table, so the write and read counts belong to that check alone and
// must equal its row count exactly.
TEST_F(RamDiagTest, TmTablesPassAndWalkExactRowCounts) {
  for (const TmCase &c : kTmCases) {
    npsdk::journal_clear();
    EXPECT_EQ(c.fn(0, 0, 0), 0u) << c.name;
    EXPECT_EQ(npsdk::count(npsdk::Op::Write, c.reg), c.rows) << c.name;
    EXPECT_EQ(npsdk::count(npsdk::Op::Read, c.reg), c.rows) << c.name;
    // Mode 2 is refused with 0x1206, the same code the other entry points return for it.
    EXPECT_EQ(c.fn(0, 2, 0), 0x1206u) << c.name;
  }
  // Only the last table's success line is searched for; the loop does not drain the prints between
  // tables.
  EXPECT_NE(prints().find("dpp_tm_crdt_se_para_tbl_ram_check SUCCESS!\n"), std::string::npos);
}

TEST_F(RamDiagTest, TmWeightsReadBackSaturatedAt511Pass) {
  // The fixture's model saturates weights: a written 0x7FF reads 0x1FF.
  EXPECT_EQ(dpp_tm_crdt_flowque_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  // Both credit checks pass with all-ones even though their weight fields read back clamped.
  EXPECT_EQ(dpp_tm_crdt_se_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  // Row 5 of register 279 shows the all-ones value narrowed per field (0x7FFF, 0xF) and the weight
  // clamped to 0x1FF.
  EXPECT_EQ(npsdk::reg_peek(0, 279, 0, 5), (std::vector<u32>{0x7FFF, 0x1FF, 0xF}));
  // Row 25598 is the last of the 25599 rows of register 280; its weight field 3 also reads 0x1FF.
  EXPECT_EQ(npsdk::reg_peek(0, 280, 0, 25598), (std::vector<u32>{1, 0x7FF, 1, 0x1FF, 0xF}));
}

TEST_F(RamDiagTest, TmStuckBitIsReportedWithItsRow) {
  // Row 0x123, field 0, bit 3 held at 0: the written link 0x7fff reads back 0x7ff7, as the
  // expected text shows.
  npsdk::reg_stuck_bit(0, 279, 0, 0x123, 0, 3, 0);
  EXPECT_EQ(dpp_tm_crdt_flowque_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0x100003u);
  // 0x124 writes means rows 0 through 0x123 only; the check stops at the first bad row instead of
  // finishing the table.
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 279), 0x124u);
  EXPECT_EQ(prints(),
            "\n tm crdt flowque para tbl check ERR index[123] !!\n"
            "wr_flowque_link[7fff] rd_flowque_link[7ff7] \n"
            "wr_flowque_w[7ff]    rd_flowque_w[1ff] \n"
            "wr_flowque_pri[f]  rd_flowque_pri[f] \n");
  // Row 2, field 0, bit 0 held at 1, so a fixed value of 0 reads back as 1.
  npsdk::reg_stuck_bit(0, 179, 0, 2, 0, 0, 1);
  EXPECT_EQ(dpp_tm_shap_bucket_map_tbl_ram_check(0, 1, 0), 0x100004u);
  EXPECT_EQ(prints(), "\n tm shap bucket map tbl check ERR map_index[2] wr_data[0] rd_data[1]!!\n");
  // The aggregate stops at the first failing table and names it.
  npsdk::journal_clear();
  // The stuck bit in register 179 is still in place, so the aggregate fails on the shaping bucket
  // map first.
  EXPECT_EQ(diag_dpp_tm_ram_check(0, 1, 0), 0x100004u);
  // No write reaches register 180 after the clear, which shows the next table was never started.
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 180), 0u);
  EXPECT_NE(traces().find("diag_dpp_tm_ram_check Call dpp_tm_shap_bucket_map_tbl_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, TmFailingRegisterCallEndsTheCheck) {
  // The injected failure on register 280 carries code 0x1301, which the check must return
  // unchanged.
  npsdk::fail_access(7, 0x1301, 280);
  EXPECT_EQ(dpp_tm_crdt_se_para_tbl_ram_check(0, 0, 0), 0x1301u);
  // The trace names the register call that failed, not the check's caller.
  EXPECT_NE(traces().find("dpp_tm_crdt_se_para_tbl_ram_check Call dpp_reg_write Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- PBU and ODMA tables

struct IndCase {
  // Label streamed into the failing expectations.
  const char *name;
  // The block check takes only the device.
  u32 (*fn)(u32);
  // Memory the check walks and its entry count; a clean run writes entries 0 through entries - 1.
  u32 mem, entries;
  // Return code for a bad entry in this memory.
  u32 code;
  // Start of the failure text; what follows it depends on the drawn data, so only the prefix is
  // compared.
  const char *msg_head;
};
// Each memory has its own failure code.
const IndCase kIndCases[] = {
    {"idmath", diag_dpp_pbu_idmath_ram_check, 0x7100, 128, 0x7401F, "idmath0 ram check failed!  \nindex:"},
    {"macth", diag_dpp_pbu_macth_ram_check, 0x7101, 57, 0x74020, "macth0 ram check failed!  \nindex:"},
    {"tdm_port", diag_dpp_odma_tdm_port_map_ram_check, 0x7400, 119, 0x76012, "odma tdm port map check failed!  \nindex:"},
    {"tdm_said", diag_dpp_odma_tdm_said_map_ram_check, 0x7401, 48, 0x76013, "odma tdm said map check failed!  \nindex:"},
    {"safh", diag_dpp_odma_safh_ram_check, 0x7402, 48, 0x76014, "safh ram check failed!  \nindex:"},
};

// Every table starts from a reset model, so the stuck bits of one table cannot fail the next.
TEST_F(RamDiagTest, BlockTablesPassAndFindAStuckBit) {
  for (const IndCase &c : kIndCases) {
    npsdk::reset();
    npsdk::capture_begin();
    // The reset model has lost the fixture's hooks, so they are installed again.
    saturate_tm_weights();
    EXPECT_EQ(c.fn(0), 0u) << c.name;
    // The last entry was written and the one past the end was not, so the walk covers exactly
    // entries rows.
    EXPECT_FALSE(npsdk::mem_peek(0, c.mem, c.entries - 1).empty()) << c.name;
    EXPECT_TRUE(npsdk::mem_peek(0, c.mem, c.entries).empty()) << c.name;
    // A clean block check prints nothing.
    EXPECT_EQ(prints(), "") << c.name;
    // Bit 0 stuck at 1 in every word: the first even draw finds it.
    for (u32 i = 0; i < c.entries; ++i)
      for (u32 w = 0; w < 8; ++w) npsdk::mem_stuck_bit(0, c.mem, i, w, 0, 1);
    // With bit 0 held at 1 in every word of every entry, the check must fail with this table's
    // code.
    EXPECT_EQ(c.fn(0), c.code) << c.name;
    const std::string out = prints();
    // rfind at position 0 tests that the output begins with the expected head.
    EXPECT_EQ(out.rfind(c.msg_head, 0), 0u) << out;
  }
}

TEST_F(RamDiagTest, BlockAggregatesStopAtTheFirstFailure) {
  // Bit 0 of word 0 stuck at 1 in all 119 port map entries, the first member of the ODMA
  // aggregate.
  for (u32 i = 0; i < 119; ++i) npsdk::mem_stuck_bit(0, 0x7400, i, 0, 0, 1);
  npsdk::journal_clear();
  EXPECT_EQ(diag_dpp_odma_ram_check(0), 0x76012u);
  // The said map's row 0 was never written, so the aggregate did not go on after the failure.
  EXPECT_TRUE(npsdk::mem_peek(0, 0x7401, 0).empty());
  EXPECT_NE(traces().find("diag_dpp_odma_ram_check Call diag_dpp_odma_tdm_port_map_ram_check Fail!"),
            std::string::npos);
  // The PBU aggregate passes because none of its memories has a fault.
  EXPECT_EQ(diag_dpp_pbu_ram_check(0), 0u);
}

// ---------------------------------------------------------------- PPU memories

TEST_F(RamDiagTest, InstructionGroupsCoverEveryRow) {
  // Clears the PPU call log so the counts below belong to this run alone.
  npsdk::ppu_calls_clear();
  ASSERT_EQ(diag_dpp_ppu_instr_ram_check(0, 1000), 0u);
  // Each of the three instruction memories gets all 8192 rows written.
  for (u32 mem = 0; mem < 3; ++mem) EXPECT_EQ(npsdk::ppu_rows_written(0, mem), 8192u);
  // One write and one read per row: 3 × 8192 = 24576 of each.
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 3u * 8192);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_read"), 3u * 8192);
  // The ninth group writes rows 8000..8191 before reading any of them back.
  const auto calls = npsdk::ppu_calls();
  // Positions of the first write and first read of memory 0, row 8000.
  size_t first_write_8000 = 0, first_read_8000 = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    // Only calls whose first two arguments are memory 0 and row 8000 count.
    if (calls[i].args.size() < 2 || calls[i].args[0] != 0 || calls[i].args[1] != 8000) continue;
    if (calls[i].fn == "dpp_ppu_instr_ind_reg_write" && first_write_8000 == 0) first_write_8000 = i;
    if (calls[i].fn == "dpp_ppu_instr_ind_reg_read" && first_read_8000 == 0) first_read_8000 = i;
  }
  // Row 8000 is written before it is read, which shows writes and reads are batched by group.
  EXPECT_LT(first_write_8000, first_read_8000);
  size_t writes_between = 0;
  // Counts the writes that fall between the first write and first read of row 8000.
  for (size_t i = first_write_8000; i < first_read_8000; ++i) writes_between += calls[i].fn == "dpp_ppu_instr_ind_reg_write";
  // 8192 - 8 × 1000 = 192, so the last group holds only the rows left over and is not padded to
  // 1000.
  EXPECT_EQ(writes_between, 192u);
}

// Each entry point checks its group size before touching the PPU: 0 gives 0x1205, and anything
// above the limit gives 0x1206.
TEST_F(RamDiagTest, GroupSizeOutOfRangeIsRefusedWithItsCode) {
  struct Case {
    u32 (*fn)(u32, u32);
    u32 group;
    u32 rc;
    const char *text;
  };
  // Limits differ: 1024 for instructions, 256 for SDT, 64 for the dup table.
  const Case cases[] = {
      {diag_dpp_ppu_instr_ram_check, 0, 0x1205, "group_num[ 0 ] is less than 1 or more than 1024.\n"},
      {diag_dpp_ppu_instr_ram_check, 1025, 0x1206, "group_num[ 1025 ] is less than 1 or more than 1024.\n"},
      {diag_dpp_ppu_sdt_tbl_ram_check, 257, 0x1206, "group_num[ 257 ] is less than 1 or more than 256.\n"},
      {diag_dpp_ppu_dup_tbl_ram_check, 65, 0x1206, "group_num[ 65 ] is less than 1 or more than 64.\n"},
  };
  for (const Case &c : cases) {
    // Clears the call log and restarts capture, so each case sees only its own calls and text.
    npsdk::ppu_calls_clear();
    npsdk::capture_end();
    npsdk::capture_begin();
    EXPECT_EQ(c.fn(0, c.group), c.rc);
    // A refused group size makes no PPU call at all.
    EXPECT_TRUE(npsdk::ppu_calls().empty());
    // The message repeats the refused value and the allowed range.
    EXPECT_NE(npsdk::captured_text().find(c.text), std::string::npos) << c.text;
  }
}

TEST_F(RamDiagTest, PpuStuckBitsAreFound) {
  // Rows 4000 and 4001 of memory 2, word 1, bit 11 are held at opposite values, so whatever is
  // drawn, one of the two rows differs.
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 2, 4000, 1, 11, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 2, 4001, 1, 11, 0});
  EXPECT_EQ(diag_dpp_ppu_instr_ram_check(0, 1024), 0x750B3u);
  const std::string out = prints();
  // 0xfa0 and 0xfa1 are rows 4000 and 4001; either may be the one that shows the fault.
  EXPECT_TRUE(out == "ppu_instr_ram_check, fail_row_addr=0x00000fa0\n" ||
              out == "ppu_instr_ram_check, fail_row_addr=0x00000fa1\n")
      << out;
  // The SDT table has no fault and passes with groups of 100.
  EXPECT_EQ(diag_dpp_ppu_sdt_tbl_ram_check(0, 100), 0u);
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 63, 2, 14, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 62, 2, 14, 0});
  // Dup rows 62 and 63 are a second opposite pair.
  EXPECT_EQ(diag_dpp_ppu_dup_tbl_ram_check(0, 7), 0x750B5u);
  // The instruction fault is still present, and the PPU aggregate reports the instruction code.
  EXPECT_EQ(diag_dpp_ppu_ram_check(0), 0x750B3u);
  EXPECT_NE(traces().find("diag_dpp_ppu_ram_check Call diag_dpp_ppu_instr_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, ClusterClockBitmap) {
  // Cluster clock enable set to 0x15 in the model.
  npsdk::ppu_set_cluster_clk_en(0, 0x15);
  ASSERT_EQ(diag_dpp_ppu_cls_clk_en_prt(0), 0u);
  // The bitmap is printed as eight hex digits.
  EXPECT_EQ(prints(), "PPU CLUSTER ENABLE BITMAP : 0x00000015\n");
  npsdk::ppu_fail("dpp_ppu_cluster_clk_en_get", 0x44);
  // A failing getter's code is returned as the print function's result.
  EXPECT_EQ(diag_dpp_ppu_cls_clk_en_prt(0), 0x44u);
}

// ---------------------------------------------------------------- packet-processing set

TEST_F(RamDiagTest, PacketProcessingSetPassesWithFixedZero) {
  // Uncaptured: the instruction walk's debug traces are not even formatted.
  npsdk::capture_end();
  // Mode 1 with the value 0 runs the whole packet-processing set without a fault.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0u);
  npsdk::capture_begin();
  struct Case {
    Check fn;
    const char *pass;
  };
  // Each member's success line is fixed text; the idma threshold check prints the mac threshold
  // name, as the expected string has it.
  const Case cases[] = {{dpp_pbu_idma_th_ram_check, "dpp_pbu_mac_th_ram_check Passed.\n"},
                        {dpp_ppu_dup_tbl_ram_check, "dpp_ppu_dup_tbl_ram_check PASSED. \n"},
                        {dpp_oam_int1_ram_check, "oam_int1_ram_check_success\n"},
                        {dpp_oam_tst_ram_check, "dpp_oam_test_ram_check Passed.\n"},
                        {dpp_oam_2544_pkt_ram_check, "dpp_oam_2544_pkt_ram_check Passed\n"},
                        {dpp_oam_check_tbl_ram_check, "dpp_oam_check_tbl_ram_check Passed\n"}};
  for (const Case &c : cases) {
    // Each member is run on its own with mode 0, and prints() drains after each so the text
    // matches exactly.
    EXPECT_EQ(c.fn(0, 0, 0), 0u) << c.pass;
    EXPECT_EQ(prints(), c.pass);
  }
}

TEST_F(RamDiagTest, PacketProcessingSetNamesTheFailingMember) {
  // The INT1 stuck bit would fail the OAM member, but the set must stop earlier.
  npsdk::mem_stuck_bit(0, DPP_OAM_TBL_INT1, 0, 0, 0, 1);
  // 16381 is refused by the PBU threshold member with 0x1206, before the fault is ever reached.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 16381), 0x1206u);  // above what the PBU accepts
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pbu_idma_th_ram_check Fail!"), std::string::npos);
  // PPU instruction memory 0, row 0 stays unwritten, so the set stopped before its instruction
  // walk.
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 0u);
}

TEST_F(RamDiagTest, PbuRandomThresholdsStayInsideWhatTheBlockAccepts) {
  // Draws of 16381..16383 would be refused by the block (about 3 % of runs).
  for (u32 run = 0; run < 40; ++run) {
    // Forty runs of the drawing mode all pass, so no draw lands in the refused range.
    ASSERT_EQ(dpp_pbu_idma_th_ram_check(0, 0, 0), 0u) << run;
    ASSERT_EQ(dpp_pbu_mac_th_ram_check(0, 0, 0), 0u) << run;
  }
  // 16380 is the largest fixed threshold accepted; 16381 is refused with 0x1206.
  EXPECT_EQ(dpp_pbu_mac_th_ram_check(0, 1, 16380), 0u);
  EXPECT_EQ(dpp_pbu_mac_th_ram_check(0, 1, 16381), 0x1206u);
}

TEST_F(RamDiagTest, FixedValueMasksOfTheOamTables) {
  // Writes 0x1234567F in every MA row.
  ASSERT_EQ(dpp_oam_ma_tbl_ram_check(0, 1, 0x1234567F), 0u);
  // Row 4095 stores 0x12345670, with the low four bits cleared and every word after the first left
  // at 0.
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_MA_CHK, 4095), (std::vector<u32>{0x12345670, 0, 0, 0, 0}));
  ASSERT_EQ(dpp_oam_tx_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  // All-ones is stored in TX row 0 as 0x7FFFFFFF followed by 0xFFF00000.
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TX, 0), (std::vector<u32>{0x7FFFFFFF, 0xFFF00000}));
}

TEST_F(RamDiagTest, OamStuckBitFailsWithOne) {
  // Row 200, word 9, bit 4 held at 0: 0xffffffff reads back 0xffffffef.
  npsdk::mem_stuck_bit(0, DPP_OAM_TBL_2544_PKT, 200, 9, 4, 0);
  // Clears any earlier output so the comparison below sees only this check.
  prints();
  // OAM checks fail with 1, not with a block code.
  EXPECT_EQ(dpp_oam_2544_pkt_ram_check(0, 1, 0xFFFFFFFF), 1u);
  EXPECT_EQ(prints(),
            "Error: index: 200 mode: 1\nError: dpp_oam_2544_pkt_ram_check\n"
            "wrt data[9]: 0xffffffff, rd data[9]: 0xffffffef\n ");
}

TEST_F(RamDiagTest, InstructionCheckOfTheSetStopsAtTheStuckPc) {
  // Instruction memory 1, row 10, word 3, bit 15 held at 0.
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 1, 10, 3, 15, 0});
  // The failure is reported as the PC row times 4, so row 10 gives pc_addr 40.
  EXPECT_EQ(dpp_ppu_instr_ram_check(0, 1, 0xFFFFFFFF), 1u);
  // The high word holds the instruction's 16 used bits.
  EXPECT_EQ(prints(), "dpp_ppu_instr_ram_check FAILED  pc_addr:40 mode:1\n-1 -1 65535 32767 ");
  // Dup row 9, word 3, bit 0 held at 1: with value 0 the flow number reads back 1 while the valid
  // fields and start PC stay 0.
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 9, 3, 0, 1});
  EXPECT_EQ(dpp_ppu_dup_tbl_ram_check(0, 1, 0), 1u);
  EXPECT_EQ(prints(),
            "dpp_ppu_dup_tbl_ram_check FAILED index:9 mode:1 \nitem_vld wr:0 item_vld rd:0\n"
            "flownum_vld wr:0 flownum_vld rd:0\nstart_pc wr:0 start_pc rd:0\nflow_num wr:0 flow_num rd:1\n");
}

// ---------------------------------------------------------------- PKTRX

TEST_F(RamDiagTest, PktrxTablesPassAndATcamSixFailureNamesTcamOne) {
  // The whole PKTRX aggregate passes clean and prints nothing.
  ASSERT_EQ(diag_dpp_pktrx_ram_check(0), 0u);
  EXPECT_EQ(prints(), "");
  // 119 × 3 + 512 = 869 indirect writes: three 119-entry tables and 512 result rows, one write
  // each.
  EXPECT_EQ(npsdk::fake::count("dpp_pktrx_ind_wrt"), 119u * 3 + 512);
  // Bit 0 of every RAM 6 row stuck at 1: the first even draw of RAM 6 fails.
  for (u32 row = 0; row < 256; ++row) npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 6, row, 0, 0, 1);
  // RAM 6 holds result entries 256 to 511, so the report names tcam1 (256 / 256 = 1) and the code
  // is 0x73020.
  EXPECT_EQ(diag_dpp_pktrx_tcam_ram_check(0), 0x73020u);
  EXPECT_EQ(prints().rfind("icu result tcam1 ram check failed!  \nindex:", 0), 0u);
  // The aggregate returns the member's code unchanged.
  EXPECT_EQ(diag_dpp_pktrx_ram_check(0), 0x73020u);
  EXPECT_NE(traces().find("diag_dpp_pktrx_ram_check Call diag_dpp_pktrx_tcam_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, PktrxTablesOfTheSet) {
  // Table 0 with mode 1 and value 0, and the UDF table with mode 0, both pass clean.
  EXPECT_EQ(dpp_pktrx_phyport_table0_ram_check(0, 1, 0), 0u);
  EXPECT_EQ(dpp_pktrx_phyport_table2_ram_check(0, 0, 0), 0u);
  // The flow/PC record's field 0 is written 0 whatever the value.
  EXPECT_EQ(dpp_pktrx_phyport_table1_ram_check(0, 1, 0xFFFFFFFF), 0u);
  // Row 118, the last of 119, holds 0, 0x7FFF, 1 and 0xFF for an all-ones value.
  EXPECT_EQ(npsdk::pktrx_flowpc(0, 118), (std::vector<u32>{0, 0x7FFF, 1, 0xFF}));
  // UDF row 0, word 3, bit 31 held at 0.
  npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 2, 0, 3, 31, 0);
  // The value 0x80000000 loses its only set bit in word 3, so the read gives 0.
  EXPECT_EQ(dpp_pktrx_phyport_table2_ram_check(0, 1, 0x80000000), 0x7301Du);
  // Data is printed signed, so 0x80000000 appears as -2147483648.
  EXPECT_EQ(prints(),
            "udf ram check failed!  \nindex:0 data0_wr:-2147483648 data0_rd:-2147483648 data1_wr:-2147483648 "
            "data1_rd:-2147483648\ndata2_wr:-2147483648 data2_rd:-2147483648 data3_wr:-2147483648 data3_rd:0\n");
}

TEST_F(RamDiagTest, TcamResultMismatchIsAFailure) {
  // A clean result check prints the same success line as the key check.
  ASSERT_EQ(dpp_pktrx_tcam_result_ram_check(0), 0u);
  EXPECT_EQ(prints(), "icu_xytcam ram check success!\n");
  // Results land in another row: the read-back differs.
  npsdk::on_write(416, [](u32, u32, u32, const std::vector<u32> &) {
    npsdk::fake::poke("pktrx.ind_cmd", 0, {}, {511, 7, 0});
  });
  // The mismatch fails the check with 0x73020.
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(0), 0x73020u);
  EXPECT_EQ(prints(), "icu_xytcam ram check failed!\n");
  // The set stops there instead of reporting a pass.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0x73020u);
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pktrx_tcam_result_ram_check Fail!"), std::string::npos);
  // OAM INT1 row 0 was never written, so the OAM members after it did not run.
  EXPECT_TRUE(npsdk::mem_peek(0, DPP_OAM_TBL_INT1, 0).empty());
}

// The key check's failing call is traced with the device; the result check's
// without it, at the line of the failing call (not a helper's).
TEST_F(RamDiagTest, TcamCallFailureBanners) {
  // Returns the first captured line that mentions the failing callee, or an empty Line if none
  // does.
  auto banner = [](const std::string &callee) -> npsdk::Line {
    for (const npsdk::Line &l : npsdk::captured())
      if (l.text.find("Call " + callee + " Fail!") != std::string::npos) return l;
    return {};
  };
  // Makes the key getter fail with 0x61.
  npsdk::ppu_fail("dpp_pktrx_xytcam_key_get", 0x61);
  // Device 3 is passed so the banner's device field can be told apart from 0.
  EXPECT_EQ(dpp_pktrx_tcam_xytcam_ram_check(3), 0x61u);
  const npsdk::Line key = banner("dpp_pktrx_xytcam_key_get");
  // The key check's banner records the device.
  EXPECT_EQ(key.dev, std::optional<u32>(3));
  EXPECT_NE(key.text.find("dpp_pktrx_tcam_xytcam_ram_check Call"), std::string::npos) << key.text;

  // The data conversion call fails with 0x62, and the code comes back unchanged.
  npsdk::fake::fail("dpp_pktrx_tcam_table_get_to_xydata", 1, 0x62);
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(3), 0x62u);
  // Then the command set call fails with 0x63.
  npsdk::fake::fail("dpp_pktrx_ind_cmd_reg_set", 1, 0x63);
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(3), 0x63u);
  const npsdk::Line data = banner("dpp_pktrx_tcam_table_get_to_xydata");
  const npsdk::Line cmd = banner("dpp_pktrx_ind_cmd_reg_set");
  // Neither result-check banner carries a device.
  EXPECT_EQ(data.dev, std::nullopt);
  EXPECT_EQ(cmd.dev, std::nullopt);
  // Two calls on two lines: two different lines in the banners.
  auto line_of = [](const std::string &t) { return t.substr(0, t.find('[')); };
  // The two failing calls must show different call sites.
  EXPECT_NE(line_of(data.text), line_of(cmd.text)) << data.text << cmd.text;
}

TEST_F(RamDiagTest, TcamKeyCheckComparesXAndYAndFailsOnAStuckBit) {
  // A clean key walk passes and prints its success line.
  ASSERT_EQ(dpp_pktrx_tcam_xytcam_ram_check(0), 0u);
  EXPECT_EQ(prints(), "icu_xytcam ram check success!\n");
  // A hand-made entry: mode 1 and port 0x7F compared, UDF low half masked.
  u32 rec[DPP_PKTRX_TCAM_FIELDS] = {};
  // Mode 1 and port 0x7F are compared, and the UDF low half is masked by 0x0000FFFF.
  rec[0] = 1;
  rec[2] = 0x7F;
  rec[20] = 0xA5A5A5A5;
  rec[21] = 0x0000FFFF;
  // Writes the record to TCAM entry 3.
  ASSERT_EQ(dpp_pktrx_tcam_table_set(0, 3, rec), 0u);
  u32 x[5] = {}, y[5] = {};
  ASSERT_EQ(dpp_pktrx_xytcam_key_get(0, 3, x, y), 0u);
  // In this word X and Y are bitwise complements: 0xFF000000 and 0x00FFFFFF.
  EXPECT_EQ(x[0], 0xFF000000u);
  EXPECT_EQ(y[0], 0x00FFFFFFu);
  // The UDF high half compares 0xA5A5, so X gets 0xA5A5 and Y its complement 0x5A5A; the masked
  // low half is 0 in both.
  EXPECT_EQ(x[4], 0xA5A50000u);
  EXPECT_EQ(y[4], 0x5A5A0000u);
  // UDF middle and low keys both take r whole: one of two opposite stuck bits differs.
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Tcam, 0, 300, 18, 3, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Tcam, 0, 300, 20, 3, 0});
  EXPECT_EQ(dpp_pktrx_tcam_xytcam_ram_check(0), 0x73020u);
  EXPECT_EQ(prints(), "icu_xytcam ram check failed!\n");
  // 1 from the manual key_get above, 512 from the clean run, and 512 from the failing run, which
  // reads every entry before failing.
  EXPECT_EQ(npsdk::ppu_count("dpp_pktrx_xytcam_key_get"), 1u + 512u + 512u);  // the walk goes on to the end
  // The key check is the set's first member.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0x73020u);
  // The trace names the key check, since it is the set's first member.
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pktrx_tcam_xytcam_ram_check Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- search engine

constexpr u32 zcell_addr(u32 zcell, u32 row) { return (zcell << 9) | row | 0x1E0000; }
// zcell_addr places the row (0..511, nine bits) under the cell at bit 9; zreg_addr puts zreg + 13
// under the block at bit 11. Example: zreg_addr(1, 2) = 15 | 0x800 | 0x1F0000 = 0x1F080F, the
// address printed in ZregStopsAtTheFirstBadRegister.
constexpr u32 zreg_addr(u32 zblock, u32 zreg) { return (zreg + 13) | (zblock << 11) | 0x1F0000; }

TEST_F(RamDiagTest, ZcellReportsEveryBadWordThenFails) {
  // The driver call log is turned off because the walk makes a very large number of calls.
  npsdk::driver_log(false);
  // Mode 1 with value 0 passes and prints the OK line.
  ASSERT_EQ(diag_dpp_se_zcell_check(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "\n zcell check OK !!\n");
  // Cell 3, row 7 gets two bad words (word 2 bit 0 and word 5 bit 8), and cell 127, row 511 gets
  // word 15 bit 31.
  npsdk::alg_stuck(0, zcell_addr(3, 7), 2, 0x1);
  npsdk::alg_stuck(0, zcell_addr(3, 7), 5, 0x100);
  npsdk::alg_stuck(0, zcell_addr(127, 511), 15, 0x80000000);
  // After reporting every bad word, the check fails with 0x91001.
  EXPECT_EQ(diag_dpp_se_zcell_check(0, 1, 0), 0x91001u);
  // Eight zero words; the expect line holds sixteen.
  const std::string zeros =
      " 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000";
  const std::string expect_line = "\n zcam check expect data:" + zeros + zeros + "\n";
  const std::string bad_3_7 = "\n zcam check error data: 0x00000000 0x00000000 0x00000001 0x00000000 0x00000000 "
                              "0x00000100 0x00000000 0x00000000" + zeros + "\n";
  const std::string bad_127 = "\n zcam check error data:" + zeros +
                              " 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 "
                              "0x80000000\n";
  const std::string head_3_7 = "\n zcam check ERR zcell id[3] se ram dep[7]!!\n";
  // Row (3, 7) is reported once for each of its two bad words with the same data, then (127, 511)
  // once, so the walk goes on after a failure.
  EXPECT_EQ(prints(), head_3_7 + expect_line + bad_3_7 + head_3_7 + expect_line + bad_3_7 +
                          "\n zcam check ERR zcell id[127] se ram dep[511]!!\n" + expect_line + bad_127);
}

TEST_F(RamDiagTest, ZregStopsAtTheFirstBadRegister) {
  // Two bad registers, block 1 reg 2 and block 5 reg 0, but only the first is reported.
  npsdk::alg_stuck(0, zreg_addr(1, 2), 0, 0x10);
  npsdk::alg_stuck(0, zreg_addr(5, 0), 0, 0x10);
  EXPECT_EQ(diag_dpp_se_zreg_check(0, 1, 0), 0x91002u);
  EXPECT_EQ(prints(), "\n zreg check ERR zblock id[1] zreg id[2]!!\naddr= 0x1F080F\n");
  // The zcam pair stops at the zreg check and names it.
  npsdk::driver_log(false);
  // The zcam pair returns the zreg code.
  EXPECT_EQ(diag_dpp_se_zcam_check(0, 1, 0), 0x91002u);
  EXPECT_NE(traces().find("diag_dpp_se_zcam_check Call diag_dpp_se_zreg_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, EtcamFixedZeroWritesZeroKeysAndFullMasks) {
  // A fixed 0 passes and prints the OK line.
  ASSERT_EQ(diag_dpp_se_etcam_check(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "\n etcam check OK !!\n");
  std::vector<u8> unit(20, 0);
  // The expected unit is 20 bytes: ten zero key bytes followed by ten 0xFF mask bytes.
  std::fill(unit.begin() + 10, unit.end(), 0xFF);
  // Block 7, row 511, unit 3 holds that layout.
  EXPECT_EQ(npsdk::etcam_unit(0, 7, 511, 3), unit);
  // Mode 0 passes too.
  EXPECT_EQ(diag_dpp_se_etcam_check(0, 0, 0), 0u);
}

TEST_F(RamDiagTest, EramWalksEveryRow) {
  npsdk::driver_log(false);
  // Mode 0 walks all 0x80000 rows and passes.
  ASSERT_EQ(diag_dpp_se_eram_check(0, 0, 0), 0u);
  EXPECT_EQ(prints(), "\n eram check OK !!\n");
  // The last row, 0x7FFFF, holds non-zero data, so the walk reached it.
  EXPECT_NE(npsdk::eram_row(0, 0x7FFFF), (std::vector<u32>{0, 0, 0, 0}));
  // The injected driver failure carries code 0x5A, which comes back unchanged and is traced under
  // the smmu0 write.
  npsdk::fail_driver(5, 0x5A);
  EXPECT_EQ(diag_dpp_se_eram_check(0, 1, 7), 0x5Au);
  EXPECT_NE(traces().find("diag_dpp_se_eram_check Call dpp_se_smmu0_ind_write Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, DdrCheckWritesThroughTheSeDiagnosticsAndReadsBack) {
  npsdk::driver_log(false);
  // Base 5 to 5 gives an empty range, yet the OK line is still traced.
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 5, 5, 0, 0), 0u);  // nothing to check
  EXPECT_NE(traces().find("DDR check OK !! \n"), std::string::npos);
  npsdk::capture_end();
  // Restarts capture so the next trace search cannot match the line above.
  npsdk::capture_begin();
  // Bases 1 to 2, mode 1, value 0x12345678.
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 1, 2, 1, 0x12345678), 0u);
  EXPECT_NE(traces().find("DDR check OK !! \n"), std::string::npos);
  // The DDR check writes its lines as traces, so prints() stays empty.
  EXPECT_EQ(prints(), "");  // its lines are traces, not prints
  u32 rd[16] = {};
  // Row 1023 of base 1 is read as 16 words, entries 2046 and 2047 with 8 words each, and every
  // word holds the value.
  ASSERT_EQ(dpp_se_smmu1_data_ind_read(0, 1, 1023, rd), 0u);  // entries 2046 and 2047
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rd[i], 0x12345678u) << i;
  // Both placements of a 256-bit entry in its row are compared correctly.
  npsdk::set_dev_type(0, 0);
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 2, 3, 0, 0), 0u);
  npsdk::set_dev_type(0, 2);
  npsdk::driver_log(true);
  // With the driver log on, a failing driver call with 0x5B is returned and traced.
  npsdk::fail_driver(7, 0x5B);
  EXPECT_EQ(diag_dpp_se_ddr_check(0, 1, 2, 0, 0), 0x5Bu);
  EXPECT_NE(traces().find("diag_dpp_se_ddr_check Call "), std::string::npos);
}

// ---------------------------------------------------------------- a broken entry in every checked memory

template <typename... Args>
std::string fmt(const char *f, Args... args) {
  // snprintf cuts off anything past 255 characters and always ends the buffer with a terminator.
  char buf[256];
  std::snprintf(buf, sizeof buf, f, args...);
  // Builds a std::string from the terminated buffer.
  return buf;
}

using Stick = std::function<void(u32 e)>;
using Text = std::function<std::string(u32 e)>;

// One check and the entries it walks, in order (e = 0 .. entries - 1): a stuck
// bit its pattern always exposes in entry e, what it says about it, and where
// it can be shown more.
struct FaultCase {
  // Used as the test name suffix and by PrintTo, so it must be unique and made only of letters,
  // digits and underscores.
  const char *name;
  // Runs the check with fixed arguments and returns its code.
  std::function<u32()> run;
  // Entry count; the suite faults entries 0, entries / 2 + 1 and entries - 1.
  u32 entries;
  // Places, in entry e, a stuck bit this check's pattern always exposes.
  Stick stick;
  Stick lose = {};  // entry e loses its writes; null: no lost write the check always sees
  // Code the run must return once stick or lose has been applied.
  u32 code = 0;
  Text head = {};    // the failure's lines up to the data, or up to random data
  Text detail = {};  // the rest of the failure's lines; null: random data follows
  std::string tail = {};  // after the last failure (checks that go on)
  std::string pass = {};  // a clean run
  unsigned level = 0;     // 0 printed, 1 error trace
  std::function<void()> outside = {};  // stuck bits the check does not compare; null: none
};

// Entry e, word `word`, bit `bit` held at `value` in memory `mem` of device 0.
Stick mem_bit(u32 mem, u32 word, u32 bit, u32 value) {
  return [=](u32 e) { npsdk::mem_stuck_bit(0, mem, e, word, bit, value); };
}
// Two words that take the same draw, one bit stuck at 1 in the first and at 0
// in the second: one of them always differs.
Stick opposite_bits(u32 mem, u32 word_a, u32 word_b, u32 bit) {
  // word_a is held at 1 and word_b at 0 in the same bit, so whatever the shared draw is, one of
  // the two reads back wrong.
  return [=](u32 e) {
    npsdk::mem_stuck_bit(0, mem, e, word_a, bit, 1);
    npsdk::mem_stuck_bit(0, mem, e, word_b, bit, 0);
  };
}
// Entry e of `mem` keeps none of its writes.
Stick lost(u32 mem) {
  return [=](u32 e) { npsdk::mem_lost_write(0, mem, e); };
}
// Failure text that does not depend on the entry.
Text text(std::string s) {
  return [s](u32) { return s; };
}
// Formats the entry index into f.
Text at(const char *f) {
  return [f](u32 e) { return fmt(f, e); };
}

// DDR base under test; the check runs from this base to kDdrBase + 1.
constexpr u32 kDdrBase = 1;
// Rows per PPU instruction memory; entry e lies in memory e / 8192 at row e % 8192.
constexpr u32 kInstrRows = 8192;

// Prefix, then eight words (the first after a space, the rest after commas), then ".\n". Word
// at_word shows `other` instead of w; an at_word of 8 or more changes none. Example:
// eight("rd_data:", 0x0F0F0F0F, 3, 0x0F0F0F0E) shows the fourth word with bit 0 lost.
std::string eight(const char *prefix, u32 w, u32 at_word, u32 other) {
  std::string out = prefix;
  for (u32 i = 0; i < 8; ++i) out += fmt(i == 0 ? " 0x%08x" : ",0x%08x", i == at_word ? other : w);
  return out + ".\n";
}

// The PBU threshold lines, every field 0x64 and field `bad` read as 0x65.
std::string pbu_lines(const std::vector<std::string> &labels, size_t bad) {
  // Every field was written 100 (0x64); the stuck bit 0 at 1 makes field `bad` read 0x65.
  std::string out;
  for (size_t i = 0; i < labels.size(); ++i) out += labels[i] + " wr: 64, rd: " + (i == bad ? "65\n" : "64\n");
  return out;
}

std::string oam_head(u32 e, const char *table_line) {
  // Shared first line of OAM failures, with the entry index and mode 1.
  return fmt("Error: index: %d mode: 1\n", e) + table_line;
}

// Built once in static storage, so the pointers handed to the parameterized suite stay valid for
// the whole run.
const std::vector<FaultCase> &fault_cases() {
  // One half of the sixteen-word zcam data lines.
  static const std::string zeros8 =
      " 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000";
  // Fields a case leaves out take their defaults: with no detail only the head is compared as a
  // prefix, and with no lose or outside those steps are skipped.
  static const std::vector<FaultCase> cases = {
      // ---- search-engine memories
      // The ALG rows take a mask ORed into what is read (alg_stuck), no lost write.
      {.name = "zcell",
       .run = [] { return diag_dpp_se_zcell_check(0, 1, 0); },
       .entries = 128 * 512,
       .stick = [](u32 e) { npsdk::alg_stuck(0, zcell_addr(e / 512, e % 512), 4, 0x10); },
       .code = 0x91001,
       .head = [](u32 e) { return fmt("\n zcam check ERR zcell id[%d] se ram dep[%d]!!\n", e / 512, e % 512); },
       .detail = text("\n zcam check expect data:" + zeros8 + zeros8 + "\n" +
                      "\n zcam check error data: 0x00000000 0x00000000 0x00000000 0x00000000 0x00000010 0x00000000 "
                      "0x00000000 0x00000000" + zeros8 + "\n"),
       .pass = "\n zcell check OK !!\n"},
      {.name = "zreg",
       .run = [] { return diag_dpp_se_zreg_check(0, 1, 0); },
       .entries = 32 * 4,
       .stick = [](u32 e) { npsdk::alg_stuck(0, zreg_addr(e / 4, e % 4), 0, 0x10); },
       .code = 0x91002,
       .head =
           [](u32 e) {
             // Entry e is block e / 4, register e % 4; e = 6 gives block 1, reg 2, address
             // 0x1F080F.
             return fmt("\n zreg check ERR zblock id[%d] zreg id[%d]!!\naddr= 0x%X\n", e / 4, e % 4, zreg_addr(e / 4, e % 4));
           },
       .detail = text(""),
       .pass = "\n zreg check OK !!\n"},
      // Mask word 5 is ~0x5A5A5A5A: its bit 0 is 1.
      {.name = "etcam",
       .run = [] { return diag_dpp_se_etcam_check(0, 1, 0x5A5A5A5A); },
       .entries = DPP_ETCAM_BLOCKS * DPP_ETCAM_ROWS,
       .stick = mem_bit(npsdk::MemEtcam, 25, 0, 0),
       .lose = lost(npsdk::MemEtcam),
       .code = 0x91003,
       .head = [](u32 e) { return fmt("\n etcam check ERR block id[%d] dep[%d]!!\n", e / 512, e % 512); },
       .detail = text(""),
       .pass = "\n etcam check OK !!\n"},
      {.name = "eram",
       .run = [] { return diag_dpp_se_eram_check(0, 1, 0x12345678); },
       .entries = 0x80000,
       .stick = mem_bit(npsdk::MemEram, 2, 3, 0),
       .lose = lost(npsdk::MemEram),
       .code = 0x91000,
       .head = at("eram check error! base_addr=0x%08x \n"),
       .detail = text("data: 0x12345678,0x12345678,0x12345670,0x12345678.\n"),
       .pass = "\n eram check OK !!\n"},
      // The check writes 256-bit entry e and reads the 512-bit row e >> 1, in
      // whose half e & 1 (device type 2) the entry lies.
      {.name = "ddr",
       .run = [] { return diag_dpp_se_ddr_check(0, kDdrBase, kDdrBase + 1, 1, 0x0F0F0F0F); },
       .entries = 2048,
       .stick =
           [](u32 e) {
             // Entry e lies in row e >> 1 at word (e & 1) × 8 + 3; e = 2047 gives row 1023, word
             // 11, shown as word 3 of the entry.
             npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, e >> 1), (e & 1) * 8 + 3, 0, 0);
           },
       .lose = [](u32 e) { npsdk::mem_lost_write(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, e >> 1)); },
       .code = 0x92205,
       .head = [](u32 e) { return fmt("DDR check fail.  baddr[0x%08x]  index[0x%08x]: \n", kDdrBase, e); },
       .detail = text(eight("wr_data:", 0x0F0F0F0F, 8, 0) + eight("rd_data:", 0x0F0F0F0F, 3, 0x0F0F0F0E)),
       .tail = "DDR check fail !! \n",
       .pass = "DDR check OK !! \n",
       .level = 1,
       // Rows 1024..2047 hold none of the 2048 entries: a check reading row e
       // would compare them.
       .outside = [] { npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, 1024), 3, 0, 0); }},

      // ---- block tables (random patterns; a bit above a word's mask differs from every draw)
      // The PBU tables are 8 words; an entry of n words fills words 8 - n .. 7.
      {.name = "pktrx_phyport0",
       .run = [] { return diag_dpp_pktrx_phyport_table0_ram_check(0); },
       .entries = 119,
       .stick = mem_bit(npsdk::MemPktrxRam + 0, 0, 31, 1),
       .lose = lost(npsdk::MemPktrxRam + 0),
       .code = 0x7301D,
       .head = at("phytable0 ram check failed!  \nindex:%d data0_wr:")},
      {.name = "pktrx_phyport1",
       .run = [] { return diag_dpp_pktrx_phyport_table1_ram_check(0); },
       .entries = 119,
       .stick = mem_bit(npsdk::MemPktrxRam + 1, 0, 31, 1),
       .lose = lost(npsdk::MemPktrxRam + 1),
       .code = 0x7301E,
       .head = at("phytable1 ram check failed!  \nindex:%d data_wr:")},
      {.name = "pktrx_udf",
       .run = [] { return diag_dpp_pktrx_phyport_udf_ram_check(0); },
       .entries = 119,
       .stick = opposite_bits(npsdk::MemPktrxRam + 2, 0, 1, 0),
       .lose = lost(npsdk::MemPktrxRam + 2),
       .code = 0x7301F,
       .head = at("udf ram check failed!  \nindex:%d data0_wr:")},
      {.name = "pktrx_tcam_result",
       .run = [] { return diag_dpp_pktrx_tcam_ram_check(0); },
       .entries = 512,
       .stick = [](u32 e) { npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 5 + e / 256, e % 256, 0, 31, 1); },
       .code = 0x73020,
       .head = [](u32 e) { return fmt("icu result tcam%d ram check failed!  \nindex:%d data0_wr:", e / 256, e % 256); }},
      {.name = "pbu_idmath",
       .run = [] { return diag_dpp_pbu_idmath_ram_check(0); },
       .entries = 128,
       .stick = mem_bit(0x7100, 2, 31, 1),
       .lose = lost(0x7100),
       .code = 0x7401F,
       .head = at("idmath0 ram check failed!  \nindex:%d data0_wr:"),
       .outside = [] { npsdk::mem_stuck_bit(0, 0x7100, 5, 0, 0, 1); }},
      {.name = "pbu_macth",
       .run = [] { return diag_dpp_pbu_macth_ram_check(0); },
       .entries = 57,
       .stick = mem_bit(0x7101, 4, 31, 1),
       .lose = lost(0x7101),
       .code = 0x74020,
       .head = at("macth0 ram check failed!  \nindex:%d data0_wr:"),
       .outside = [] { npsdk::mem_stuck_bit(0, 0x7101, 5, 3, 0, 1); }},
      {.name = "odma_tdm_port",
       .run = [] { return diag_dpp_odma_tdm_port_map_ram_check(0); },
       .entries = 119,
       .stick = mem_bit(0x7400, 0, 31, 1),
       .code = 0x76012,
       .head = at("odma tdm port map check failed!  \nindex:%d data_wr:")},
      {.name = "odma_tdm_said",
       .run = [] { return diag_dpp_odma_tdm_said_map_ram_check(0); },
       .entries = 48,
       .stick = mem_bit(0x7401, 0, 31, 1),
       .code = 0x76013,
       .head = at("odma tdm said map check failed!  \nindex:%d data_wr:")},
      {.name = "odma_safh",
       .run = [] { return diag_dpp_odma_safh_ram_check(0); },
       .entries = 48,
       .stick = mem_bit(0x7402, 0, 31, 1),
       .lose = lost(0x7402),
       .code = 0x76014,
       .head = at("safh ram check failed!  \nindex:%d data0_wr:")},
      // Instruction high words hold 12 drawn bits.
      {.name = "ppu_instr",
       .run = [] { return diag_dpp_ppu_instr_ram_check(0, 1024); },
       .entries = 3 * kInstrRows,
       .stick = [](u32 e) { npsdk::mem_stuck_bit(0, npsdk::MemPpuInstr + e / kInstrRows, e % kInstrRows, 1, 31, 1); },
       .lose = [](u32 e) { npsdk::mem_lost_write(0, npsdk::MemPpuInstr + e / kInstrRows, e % kInstrRows); },
       .code = 0x750B3,
       .head = [](u32 e) { return fmt("ppu_instr_ram_check, fail_row_addr=0x%08x\n", e % kInstrRows); },
       .detail = text("")},
      // Entry e is SDT e % 256 of cluster e / 256; both words are whole draws,
      // so the low word is stuck at 0 in every bit.
      {.name = "ppu_sdt",
       .run = [] { return diag_dpp_ppu_sdt_tbl_ram_check(0, 256); },
       .entries = DPP_PPU_CLUSTER_NUM * DPP_SDT_NUM,
       .stick =
           [](u32 e) {
             // Entry e is row e of the SDT memory; the report gives only e % DPP_SDT_NUM, so the
             // same SDT in different clusters prints the same address.
             for (u32 bit = 0; bit < 32; ++bit) npsdk::mem_stuck_bit(0, npsdk::MemSdt, e, 1, bit, 0);
           },
       .lose = lost(npsdk::MemSdt),
       .code = 0x750B4,
       .head = [](u32 e) { return fmt("ppu_sdt_tbl_ram_check, fail_addr=0x%08x\n", e % DPP_SDT_NUM); },
       .detail = text("")},
      {.name = "ppu_dup",
       .run = [] { return diag_dpp_ppu_dup_tbl_ram_check(0, 64); },
       .entries = 64,
       .stick = mem_bit(npsdk::MemPpuDup, 3, 31, 1),
       .lose = lost(npsdk::MemPpuDup),
       .code = 0x750B5,
       .head = at("ppu_dup_tbl_ram_check, fail_addr=0x%08x\n"),
       .detail = text("")},

      // ---- packet-processing set (fixed patterns)
      {.name = "pp_phyport0",
       .run = [] { return dpp_pktrx_phyport_table0_ram_check(0, 1, 1); },
       .entries = 119,
       .stick = mem_bit(npsdk::MemPktrxRam + 0, 5, 0, 0),
       .lose = lost(npsdk::MemPktrxRam + 0),
       .code = 0x7301D,
       .head = at("phytable0 ram check failed!  \nindex:%d "),
       .detail = text("data0_wr:1 data0_rd:1 data1_wr:1 data1_rd:1\ndata2_wr:1 data2_rd:1 data3_wr:1 data3_rd:1\n"
                      "data4_wr:1 data4_rd:1 data5_wr:1 data5_rd:0\ndata6_wr:1 data6_rd:1 data7_wr:1 data7_rd:1\n")},
      // Written {0, 0x7FFF, 1, 0xFF}, read back with PC 0x7FF7, both packed.
      {.name = "pp_flowpc",
       .run = [] { return dpp_pktrx_phyport_table1_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 119,
       .stick = mem_bit(npsdk::MemFlowpc, 1, 3, 0),
       .lose = lost(npsdk::MemFlowpc),
       .code = 0x7301D,
       .head = at("phytable1 ram check failed!  \nindex:%d data_wr:16777215"),
       .detail = text(" data_rd:16773119\n"),
       .outside = [] { npsdk::mem_stuck_bit(0, npsdk::MemFlowpc, 119, 1, 3, 0); }},
      {.name = "pp_udf",
       .run = [] { return dpp_pktrx_phyport_table2_ram_check(0, 1, 1); },
       .entries = 119,
       .stick = mem_bit(npsdk::MemPktrxRam + 2, 3, 0, 0),
       .lose = lost(npsdk::MemPktrxRam + 2),
       .code = 0x7301D,
       .head = at("udf ram check failed!  \nindex:%d "),
       .detail = text("data0_wr:1 data0_rd:1 data1_wr:1 data1_rd:1\ndata2_wr:1 data2_rd:1 data3_wr:1 data3_rd:0\n")},
      // Random keys: the masks of the UDF middle and low fields take the same
      // draw, and a mask bit that changes always changes X or Y. A port key
      // bit above its seven is never packed.
      {.name = "pp_tcam_keys",
       .run = [] { return dpp_pktrx_tcam_xytcam_ram_check(0); },
       .entries = 512,
       .stick = opposite_bits(npsdk::MemPktrxTcam, 19, 21, 3),
       .lose = lost(npsdk::MemPktrxTcam),
       .code = 0x73020,
       .head = text("icu_xytcam ram check failed!\n"),
       .detail = text(""),
       .pass = "icu_xytcam ram check success!\n",
       .outside = [] { npsdk::mem_stuck_bit(0, npsdk::MemPktrxTcam, 7, 2, 31, 1); }},
      // Result word: flow << 18 | valid << 17 | type << 16 | PC; valid must
      // equal type. Bits 26..31 hold nothing.
      {.name = "pp_tcam_result",
       .run = [] { return dpp_pktrx_tcam_result_ram_check(0); },
       .entries = 512,
       .stick =
           [](u32 e) {
             // Bit 16 held at 1 and bit 17 held at 0. Since the two must be equal, a written 1/1
             // reads type 1 valid 0, and a written 0/0 reads the same, so every write fails.
             npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 5 + e / 256, e % 256, 0, 16, 1);
             // The row is e % 256 of RAM 5 + e / 256.
             npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 5 + e / 256, e % 256, 0, 17, 0);
           },
       .code = 0x73020,
       .head = text("icu_xytcam ram check failed!\n"),
       .detail = text(""),
       .pass = "icu_xytcam ram check success!\n",
       .outside = [] { npsdk::mem_stuck_bit(0, npsdk::MemPktrxRam + 6, 9, 0, 31, 1); }},
      // Register 517 keeps {lif_th, lif_prv, idma_prv, cos 0..7} of a port in row n = port.
      {.name = "pp_pbu_idma_th",
       .run = [] { return dpp_pbu_idma_th_ram_check(0, 1, 100); },
       .entries = 119,
       .stick = [](u32 e) { npsdk::reg_stuck_bit(0, 517, 0, e, 0, 0, 1); },
       .code = 1,
       .head = at("dpp_pbu_mac_th_ram_check FAILED. port_id: %d mode:1\n"),
       .detail = text(pbu_lines({"idma_prv", "lif_th", "lif_prv", "idma_th_cos[0]", "idma_th_cos[1]", "idma_th_cos[2]",
                                 "idma_th_cos[3]", "idma_th_cos[4]", "idma_th_cos[5]", "idma_th_cos[6]",
                                 "idma_th_cos[7]"},
                                1)),
       .pass = "dpp_pbu_mac_th_ram_check Passed.\n",
       .outside = [] { npsdk::reg_stuck_bit(0, 517, 0, 119, 0, 0, 1); }},
      {.name = "pp_pbu_mac_th",
       .run = [] { return dpp_pbu_mac_th_ram_check(0, 1, 100); },
       .entries = 48,
       .stick = [](u32 e) { npsdk::reg_stuck_bit(0, 518, 0, e, 2, 0, 1); },
       .code = 1,
       .head = at("dpp_pbu_mac_th_ram_check FAILED. port_id: %d mode:1\n"),
       .detail = text(pbu_lines({"port_mac_th[0]", "port_mac_th[1]", "port_mac_th[2]", "port_mac_th[3]",
                                 "port_mac_th[4]", "port_mac_th[5]", "port_mac_th[6]", "port_mac_th[7]"},
                                2)),
       .pass = "dpp_pbu_mac_th_ram_check Passed.\n",
       .outside = [] { npsdk::reg_stuck_bit(0, 518, 0, 48, 2, 0, 1); }},
      // Every PC is written; a bad row is found at its first PC.
      {.name = "pp_ppu_instr",
       .run = [] { return dpp_ppu_instr_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 3 * kInstrRows,
       .stick = [](u32 e) { npsdk::mem_stuck_bit(0, npsdk::MemPpuInstr + e / kInstrRows, e % kInstrRows, 1, 15, 0); },
       .lose = [](u32 e) { npsdk::mem_lost_write(0, npsdk::MemPpuInstr + e / kInstrRows, e % kInstrRows); },
       .code = 1,
       .head = [](u32 e) { return fmt("dpp_ppu_instr_ram_check FAILED  pc_addr:%d mode:1\n", e % kInstrRows * 4); },
       .detail = text("-1 -1 65535 32767 "),
       .pass = "dpp_ppu_instr_ram_check PASSED.\n"},
      {.name = "pp_ppu_dup",
       .run = [] { return dpp_ppu_dup_tbl_ram_check(0, 1, 0); },
       .entries = 64,
       .stick = mem_bit(npsdk::MemPpuDup, 3, 0, 1),
       .code = 1,
       .head = at("dpp_ppu_dup_tbl_ram_check FAILED index:%d mode:1 \n"),
       .detail = text("item_vld wr:0 item_vld rd:0\nflownum_vld wr:0 flownum_vld rd:0\nstart_pc wr:0 start_pc rd:0\n"
                      "flow_num wr:0 flow_num rd:1\n"),
       .pass = "dpp_ppu_dup_tbl_ram_check PASSED. \n"},
      {.name = "pp_oam_int1",
       .run = [] { return dpp_oam_int1_ram_check(0, 1, 0xFFF); },
       .entries = 4096,
       .stick = mem_bit(DPP_OAM_TBL_INT1, 0, 0, 0),
       .lose = lost(DPP_OAM_TBL_INT1),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: oam_int1_ram_check_failed\n"); },
       .detail = text("wrt data: 0x00000fff, wrt data: 0x00000ffe "),
       .pass = "oam_int1_ram_check_success\n",
       .outside =
           [] {
             // Value 0xFFF fills bits 0..11, so bit 12 of word 0 in row 7 lies above what is
             // written and compared.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_INT1, 7, 0, 12, 1);
             // Word 1 of row 8 is not compared either.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_INT1, 8, 1, 0, 1);
           }},
      {.name = "pp_oam_tst",
       .run = [] { return dpp_oam_tst_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 10,
       .stick = mem_bit(DPP_OAM_TBL_TST_PKT, 2, 4, 0),
       .lose = lost(DPP_OAM_TBL_TST_PKT),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: dpp_oam_test_ram_check_failed\n"); },
       .detail = text("wrt data: 0xffffffff, rd data: 0xffffffef\n "),
       .pass = "dpp_oam_test_ram_check Passed.\n"},
      {.name = "pp_oam_2544",
       .run = [] { return dpp_oam_2544_pkt_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 256,
       .stick = mem_bit(DPP_OAM_TBL_2544_PKT, 9, 4, 0),
       .lose = lost(DPP_OAM_TBL_2544_PKT),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: dpp_oam_2544_pkt_ram_check\n"); },
       .detail = text("wrt data[9]: 0xffffffff, rd data[9]: 0xffffffef\n "),
       .pass = "dpp_oam_2544_pkt_ram_check Passed\n"},
      {.name = "pp_oam_tx",
       .run = [] { return dpp_oam_tx_tbl_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 4096,
       .stick = mem_bit(DPP_OAM_TBL_TX, 1, 20, 0),
       .lose = lost(DPP_OAM_TBL_TX),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: dpp_oam_tx_tbl_ram_check\n"); },
       .detail = text("wrt data[0]: 0x7fffffff, rd data[0]: 0x7fffffff wrt data[1]: 0xfff00000, rd data[1]: 0xffe00000\n "),
       .pass = "dpp_oam_tx_tbl_ram_check Passed\n",
       .outside =
           [] {
             // The stored TX words are 0x7FFFFFFF and 0xFFF00000, so word 0 bit 31 and word 1 bit
             // 19 are outside them; held at 1 they must not fail the check.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_TX, 5, 0, 31, 1);
             // Row 6 word 1 bit 19 lies just below the stored high twelve bits.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_TX, 6, 1, 19, 1);
           }},
      {.name = "pp_oam_check",
       .run = [] { return dpp_oam_check_tbl_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 4096,
       .stick = mem_bit(DPP_OAM_TBL_CHK, 0, 0, 0),
       .lose = lost(DPP_OAM_TBL_CHK),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: dpp_oam_check_tbl_ram_check\n"); },
       .detail = text("wrt data[0]: 0xffffffff, rd data[0]: 0xfffffffe wrt data[1]: 0xfff00000, rd data[1]: 0xfff00000\n "),
       .pass = "dpp_oam_check_tbl_ram_check Passed\n",
       .outside = [] { npsdk::mem_stuck_bit(0, DPP_OAM_TBL_CHK, 5, 1, 19, 1); }},
      {.name = "pp_oam_ma",
       .run = [] { return dpp_oam_ma_tbl_ram_check(0, 1, 0xFFFFFFFF); },
       .entries = 4096,
       .stick = mem_bit(DPP_OAM_TBL_MA_CHK, 0, 4, 0),
       .lose = lost(DPP_OAM_TBL_MA_CHK),
       .code = 1,
       .head = [](u32 e) { return oam_head(e, "Error: dpp_oam_ma_tbl_ram_check\n"); },
       .detail = text("wrt data[0]: 0xfffffff0, rd data[0]: 0xffffffe0\n "),
       .pass = "dpp_oam_ma_tbl_ram_check Passed\n",
       .outside =
           [] {
             // MA word 0 is stored as 0xfffffff0, so its bit 0 is not compared.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_MA_CHK, 5, 0, 0, 1);
             // Words after the first are stored as 0, and word 2 bit 5 must be ignored.
             npsdk::mem_stuck_bit(0, DPP_OAM_TBL_MA_CHK, 6, 2, 5, 1);
           }},
  };
  // Returns the same static vector on every call.
  return cases;
}

// What the case's check said at its level since the last call.
std::string said(const FaultCase &c) {
  // Takes what was captured at the case's level: 0 for prints, 1 for error traces.
  std::string out = captured_at(c.level);
  npsdk::capture_end();
  // Restarting capture makes the next call return only newer lines.
  npsdk::capture_begin();
  return out;
}

// A fresh core with the call log off (the walks are long).
void fresh() {
  // Clears every stuck bit, lost write and hook from the previous step.
  npsdk::reset();
  npsdk::capture_begin();
  // Turns the driver call log off to keep long walks cheap.
  npsdk::driver_log(false);
}

// The parameter points into fault_cases().
class RamFaultTest : public RamDiagTest, public ::testing::WithParamInterface<const FaultCase *> {
 protected:
  // A failing run of the case's check: its code, and its lines for entry e.
  static void expect_failure_at(const FaultCase &c, u32 e) {
    // The run must fail with the case's code.
    EXPECT_EQ(c.run(), c.code);
    const std::string out = said(c), head = c.head(e);
    // With a detail, the whole output must match, head, detail and tail included; without one,
    // random data follows, so only the head is compared.
    if (c.detail) EXPECT_EQ(out, head + c.detail(e) + c.tail);
    else EXPECT_EQ(out.substr(0, head.size()), head) << out;
  }
};

// Prints the parameter by its name rather than as a raw pointer.
void PrintTo(const FaultCase *c, std::ostream *os) { *os << c->name; }

// Pointers to each static case, in table order.
std::vector<const FaultCase *> fault_case_list() {
  std::vector<const FaultCase *> v;
  for (const FaultCase &c : fault_cases()) v.push_back(&c);
  return v;
}

// Each instantiation is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(EveryCheck, RamFaultTest, ::testing::ValuesIn(fault_case_list()),
                         [](const ::testing::TestParamInfo<const FaultCase *> &info) { return info.param->name; });

TEST_P(RamFaultTest, PassesCleanAndFindsAStuckBitInItsFirstMiddleAndLastEntry) {
  const FaultCase &c = *GetParam();
  fresh();
  // A clean model passes and says exactly the pass text (empty for block tables).
  EXPECT_EQ(c.run(), 0u);
  EXPECT_EQ(said(c), c.pass);
  // Example: for zreg's 128 entries these are 0, 65 and 127; for ppu_instr's 24576 they are 0,
  // 12289 (memory 1, row 0x1001) and 24575.
  for (u32 e : {0u, c.entries / 2 + 1, c.entries - 1}) {
    // Names the entry in any failure message.
    SCOPED_TRACE(e);
    // A fresh model per entry, so only one stuck bit is present at a time.
    fresh();
    c.stick(e);
    expect_failure_at(c, e);
  }
  // Bits the check does not compare must leave a clean pass.
  if (c.outside) {
    fresh();
    c.outside();
    EXPECT_EQ(c.run(), 0u);
    EXPECT_EQ(said(c), c.pass);
  }
}

TEST_P(RamFaultTest, FindsALostWrite) {
  const FaultCase &c = *GetParam();
  // Checks whose pattern could read back the same from a lost write have no lose and are skipped.
  if (!c.lose) GTEST_SKIP() << "no lost write that this check always sees";
  // Middle entry; for DDR, 1025 shares row 512 with 1024.
  const u32 e = c.entries / 2 + 1;
  fresh();
  c.lose(e);
  EXPECT_EQ(c.run(), c.code);
  // A lost DDR row loses both entries of it: the check reports e - 1 too.
  const std::string out = said(c);
  // The output is searched rather than matched at its start, since entry e - 1 may be reported
  // first.
  EXPECT_NE(out.find(c.head(e)), std::string::npos) << out;
}

TEST_F(RamDiagTest, DdrCheckReportsEveryBadEntryAndGoesOn) {
  // Starts from a clean model with capture running.
  fresh();
  // Two bad words in entry 0, one in entry 2047 (the second half of row 1023).
  npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, 0), 1, 4, 1);
  npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, 0), 6, 31, 1);
  // Row 1023 word 15 is word 7 of entry 2047 (index 0x7ff), read as 1.
  npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(kDdrBase, 1023), 15, 0, 1);
  // Both bad entries are reported, then the final fail line, and 0x92205 is returned.
  EXPECT_EQ(diag_dpp_se_ddr_check(0, kDdrBase, kDdrBase + 1, 1, 0), 0x92205u);
  EXPECT_EQ(captured_at(1),
            "DDR check fail.  baddr[0x00000001]  index[0x00000000]: \n"
            "wr_data: 0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000.\n"
            "rd_data: 0x00000000,0x00000010,0x00000000,0x00000000,0x00000000,0x00000000,0x80000000,0x00000000.\n"
            "DDR check fail.  baddr[0x00000001]  index[0x000007ff]: \n"
            "wr_data: 0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000.\n"
            "rd_data: 0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000000,0x00000001.\n"
            "DDR check fail !! \n");
}

TEST_F(RamDiagTest, SearchEngineRunPrintsItsTimeLines) {
  npsdk::driver_log(false);
  // The wall clock is fixed so every time line prints the same stamp.
  npsdk::fake::set_wall_clock(1767323045);  // 2026-01-02 03:04:05 UTC
  ASSERT_EQ(diag_dpp_se_ram_check(0, 1, 0x5A5A5A5A), 0u);
  const std::string out = prints();
  size_t at = 0;
  // The lines must appear in this order, each found at or after the previous match.
  for (const char *line : {"check diag_dpp_se_ram_check time is 2026/01/02 03:04:05\n", "\n zcell check OK !!\n",
                           "check diag_dpp_se_zreg_check time is 2026/01/02 03:04:05\n", "\n zreg check OK !!\n",
                           "check diag_dpp_se_etcam_check time is 2026/01/02 03:04:05\n", "\n etcam check OK !!\n",
                           "check diag_dpp_se_eram_check time is 2026/01/02 03:04:05\n", "\n eram check OK !!\n",
                           "end check time is 2026/01/02 03:04:05\n"}) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found;
  }
  // Mode 2 is refused with 0x1206.
  EXPECT_EQ(diag_dpp_se_ram_check(0, 2, 0), 0x1206u);
  // A failing time call makes the run return 1.
  npsdk::fake::fail_time(1);
  EXPECT_EQ(diag_dpp_se_ram_check(0, 1, 0), 1u);
  // A failing local time conversion returns 0x1201.
  npsdk::fake::fail_localtime(1);
  EXPECT_EQ(diag_dpp_se_ram_check(0, 1, 0), 0x1201u);
  EXPECT_EQ(diag_dpp_thread_info_print(1, 2, 3, 4), 0u);
  // The four arguments reach the thread info call in order.
  EXPECT_EQ(npsdk::fake::thread_info_calls().back(), (std::vector<u32>{1, 2, 3, 4}));
}

TEST_F(RamDiagTest, CommandsRunFromTheDebugShell) {
  // Registers the diagnostic commands with the debug shell.
  ASSERT_EQ(dpp_ram_diag_shell_init(), 0u);
  // Starts at 0xFFFF so a result written by the command can be seen.
  u32 result = 0xFFFF;
  // The shell call itself succeeds; the command's own result, 0x1206 for mode 2, is returned
  // through result.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_tm_ram_check 0 2 0", &result), 0u);
  EXPECT_EQ(result, 0x1206u);
  // The ODMA aggregate runs clean from the shell and gives 0.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_odma_ram_check 0", &result), 0u);
  EXPECT_EQ(result, 0u);
}

}  // namespace
