// RAM diagnostics over the register, memory and PPU models: healthy memories
// pass, a stuck bit is found and reported with its code.
#include <algorithm>
#include <optional>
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

class RamDiagTest : public NpModuleTest {
 protected:
  void SetUp() override {
    NpModuleTest::SetUp();
    saturate_tm_weights();
  }
  // The credit tables keep weights up to 511: a larger weight reads back as 511.
  static void saturate_tm_weights() {
    auto saturate = [](u32 reg, u32 field) {
      npsdk::on_write(reg, [reg, field](u32 dev, u32 m, u32 n, const std::vector<u32> &f) {
        std::vector<u32> kept = npsdk::reg_peek(dev, reg, m, n);
        kept[field] = std::min<u32>(f[field], 511);
        npsdk::reg_poke(dev, reg, m, n, kept);
      });
    };
    saturate(279, 1);
    saturate(280, 3);
  }
  static std::string prints() { return take_prints(); }
};

using Check = u32 (*)(u32, u32, u32);

// ---------------------------------------------------------------- TM tables

struct TmCase {
  const char *name;
  Check fn;
  u32 reg, rows;
  u32 code;
};
const TmCase kTmCases[] = {
    {"bucket_map", dpp_tm_shap_bucket_map_tbl_ram_check, 179, 44031, 0x100004},
    {"bkt_para", dpp_tm_shap_bkt_para_tbl_ram_check, 180, 2815, 0x100004},
    {"flowque", dpp_tm_crdt_flowque_para_tbl_ram_check, 279, 18431, 0x100003},
    {"se_para", dpp_tm_crdt_se_para_tbl_ram_check, 280, 25599, 0x100003},
};

TEST_F(RamDiagTest, TmTablesPassAndWalkExactRowCounts) {
  for (const TmCase &c : kTmCases) {
    npsdk::journal_clear();
    EXPECT_EQ(c.fn(0, 0, 0), 0u) << c.name;
    EXPECT_EQ(npsdk::count(npsdk::Op::Write, c.reg), c.rows) << c.name;
    EXPECT_EQ(npsdk::count(npsdk::Op::Read, c.reg), c.rows) << c.name;
    EXPECT_EQ(c.fn(0, 2, 0), 0x1206u) << c.name;
  }
  EXPECT_NE(prints().find("dpp_tm_crdt_se_para_tbl_ram_check SUCCESS!\n"), std::string::npos);
}

TEST_F(RamDiagTest, TmWeightsReadBackSaturatedAt511Pass) {
  // The fixture's model saturates weights: a written 0x7FF reads 0x1FF.
  EXPECT_EQ(dpp_tm_crdt_flowque_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  EXPECT_EQ(dpp_tm_crdt_se_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 279, 0, 5), (std::vector<u32>{0x7FFF, 0x1FF, 0xF}));
  EXPECT_EQ(npsdk::reg_peek(0, 280, 0, 25598), (std::vector<u32>{1, 0x7FF, 1, 0x1FF, 0xF}));
}

TEST_F(RamDiagTest, TmStuckBitIsReportedWithItsRow) {
  npsdk::reg_stuck_bit(0, 279, 0, 0x123, 0, 3, 0);
  EXPECT_EQ(dpp_tm_crdt_flowque_para_tbl_ram_check(0, 1, 0xFFFFFFFF), 0x100003u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 279), 0x124u);
  EXPECT_EQ(prints(),
            "\n tm crdt flowque para tbl check ERR index[123] !!\n"
            "wr_flowque_link[7fff] rd_flowque_link[7ff7] \n"
            "wr_flowque_w[7ff]    rd_flowque_w[1ff] \n"
            "wr_flowque_pri[f]  rd_flowque_pri[f] \n");
  npsdk::reg_stuck_bit(0, 179, 0, 2, 0, 0, 1);
  EXPECT_EQ(dpp_tm_shap_bucket_map_tbl_ram_check(0, 1, 0), 0x100004u);
  EXPECT_EQ(prints(), "\n tm shap bucket map tbl check ERR map_index[2] wr_data[0] rd_data[1]!!\n");
  // The aggregate stops at the first failing table and names it.
  npsdk::journal_clear();
  EXPECT_EQ(diag_dpp_tm_ram_check(0, 1, 0), 0x100004u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 180), 0u);
  EXPECT_NE(traces().find("diag_dpp_tm_ram_check Call dpp_tm_shap_bucket_map_tbl_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, TmFailingRegisterCallEndsTheCheck) {
  npsdk::fail_access(7, 0x1301, 280);
  EXPECT_EQ(dpp_tm_crdt_se_para_tbl_ram_check(0, 0, 0), 0x1301u);
  EXPECT_NE(traces().find("dpp_tm_crdt_se_para_tbl_ram_check Call dpp_reg_write Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- PBU and ODMA tables

struct IndCase {
  const char *name;
  u32 (*fn)(u32);
  u32 mem, entries;
  u32 code;
  const char *msg_head;
};
const IndCase kIndCases[] = {
    {"idmath", diag_dpp_pbu_idmath_ram_check, 0x7100, 128, 0x7401F, "idmath0 ram check failed!  \nindex:"},
    {"macth", diag_dpp_pbu_macth_ram_check, 0x7101, 57, 0x74020, "macth0 ram check failed!  \nindex:"},
    {"tdm_port", diag_dpp_odma_tdm_port_map_ram_check, 0x7400, 119, 0x76012, "odma tdm port map check failed!  \nindex:"},
    {"tdm_said", diag_dpp_odma_tdm_said_map_ram_check, 0x7401, 48, 0x76013, "odma tdm said map check failed!  \nindex:"},
    {"safh", diag_dpp_odma_safh_ram_check, 0x7402, 48, 0x76014, "safh ram check failed!  \nindex:"},
};

TEST_F(RamDiagTest, BlockTablesPassAndFindAStuckBit) {
  for (const IndCase &c : kIndCases) {
    npsdk::reset();
    npsdk::capture_begin();
    saturate_tm_weights();
    EXPECT_EQ(c.fn(0), 0u) << c.name;
    EXPECT_FALSE(npsdk::mem_peek(0, c.mem, c.entries - 1).empty()) << c.name;
    EXPECT_TRUE(npsdk::mem_peek(0, c.mem, c.entries).empty()) << c.name;
    EXPECT_EQ(prints(), "") << c.name;
    // Bit 0 stuck at 1 in every word: the first even draw finds it.
    for (u32 i = 0; i < c.entries; ++i)
      for (u32 w = 0; w < 8; ++w) npsdk::mem_stuck_bit(0, c.mem, i, w, 0, 1);
    EXPECT_EQ(c.fn(0), c.code) << c.name;
    const std::string out = prints();
    EXPECT_EQ(out.rfind(c.msg_head, 0), 0u) << out;
  }
}

TEST_F(RamDiagTest, BlockAggregatesStopAtTheFirstFailure) {
  for (u32 i = 0; i < 119; ++i) npsdk::mem_stuck_bit(0, 0x7400, i, 0, 0, 1);
  npsdk::journal_clear();
  EXPECT_EQ(diag_dpp_odma_ram_check(0), 0x76012u);
  EXPECT_TRUE(npsdk::mem_peek(0, 0x7401, 0).empty());
  EXPECT_NE(traces().find("diag_dpp_odma_ram_check Call diag_dpp_odma_tdm_port_map_ram_check Fail!"),
            std::string::npos);
  EXPECT_EQ(diag_dpp_pbu_ram_check(0), 0u);
}

// ---------------------------------------------------------------- PPU memories

TEST_F(RamDiagTest, InstructionGroupsCoverEveryRow) {
  npsdk::ppu_calls_clear();
  ASSERT_EQ(diag_dpp_ppu_instr_ram_check(0, 1000), 0u);
  for (u32 mem = 0; mem < 3; ++mem) EXPECT_EQ(npsdk::ppu_rows_written(0, mem), 8192u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 3u * 8192);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_read"), 3u * 8192);
  // The ninth group writes rows 8000..8191 before reading any of them back.
  const auto calls = npsdk::ppu_calls();
  size_t first_write_8000 = 0, first_read_8000 = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].args.size() < 2 || calls[i].args[0] != 0 || calls[i].args[1] != 8000) continue;
    if (calls[i].fn == "dpp_ppu_instr_ind_reg_write" && first_write_8000 == 0) first_write_8000 = i;
    if (calls[i].fn == "dpp_ppu_instr_ind_reg_read" && first_read_8000 == 0) first_read_8000 = i;
  }
  EXPECT_LT(first_write_8000, first_read_8000);
  size_t writes_between = 0;
  for (size_t i = first_write_8000; i < first_read_8000; ++i) writes_between += calls[i].fn == "dpp_ppu_instr_ind_reg_write";
  EXPECT_EQ(writes_between, 192u);
}

TEST_F(RamDiagTest, GroupSizeOutOfRangeIsRefusedWithItsCode) {
  struct Case {
    u32 (*fn)(u32, u32);
    u32 group;
    u32 rc;
    const char *text;
  };
  const Case cases[] = {
      {diag_dpp_ppu_instr_ram_check, 0, 0x1205, "group_num[ 0 ] is less than 1 or more than 1024.\n"},
      {diag_dpp_ppu_instr_ram_check, 1025, 0x1206, "group_num[ 1025 ] is less than 1 or more than 1024.\n"},
      {diag_dpp_ppu_sdt_tbl_ram_check, 257, 0x1206, "group_num[ 257 ] is less than 1 or more than 256.\n"},
      {diag_dpp_ppu_dup_tbl_ram_check, 65, 0x1206, "group_num[ 65 ] is less than 1 or more than 64.\n"},
  };
  for (const Case &c : cases) {
    npsdk::ppu_calls_clear();
    npsdk::capture_end();
    npsdk::capture_begin();
    EXPECT_EQ(c.fn(0, c.group), c.rc);
    EXPECT_TRUE(npsdk::ppu_calls().empty());
    EXPECT_NE(npsdk::captured_text().find(c.text), std::string::npos) << c.text;
  }
}

TEST_F(RamDiagTest, PpuStuckBitsAreFound) {
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 2, 4000, 1, 11, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 2, 4001, 1, 11, 0});
  EXPECT_EQ(diag_dpp_ppu_instr_ram_check(0, 1024), 0x750B3u);
  const std::string out = prints();
  EXPECT_TRUE(out == "ppu_instr_ram_check, fail_row_addr=0x00000fa0\n" ||
              out == "ppu_instr_ram_check, fail_row_addr=0x00000fa1\n")
      << out;
  EXPECT_EQ(diag_dpp_ppu_sdt_tbl_ram_check(0, 100), 0u);
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 63, 2, 14, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 62, 2, 14, 0});
  EXPECT_EQ(diag_dpp_ppu_dup_tbl_ram_check(0, 7), 0x750B5u);
  EXPECT_EQ(diag_dpp_ppu_ram_check(0), 0x750B3u);
  EXPECT_NE(traces().find("diag_dpp_ppu_ram_check Call diag_dpp_ppu_instr_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, ClusterClockBitmap) {
  npsdk::ppu_set_cluster_clk_en(0, 0x15);
  ASSERT_EQ(diag_dpp_ppu_cls_clk_en_prt(0), 0u);
  EXPECT_EQ(prints(), "PPU CLUSTER ENABLE BITMAP : 0x00000015\n");
  npsdk::ppu_fail("dpp_ppu_cluster_clk_en_get", 0x44);
  EXPECT_EQ(diag_dpp_ppu_cls_clk_en_prt(0), 0x44u);
}

// ---------------------------------------------------------------- packet-processing set

TEST_F(RamDiagTest, PacketProcessingSetPassesWithFixedZero) {
  // Uncaptured: the instruction walk's debug traces are not even formatted.
  npsdk::capture_end();
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0u);
  npsdk::capture_begin();
  struct Case {
    Check fn;
    const char *pass;
  };
  const Case cases[] = {{dpp_pbu_idma_th_ram_check, "dpp_pbu_mac_th_ram_check Passed.\n"},
                        {dpp_ppu_dup_tbl_ram_check, "dpp_ppu_dup_tbl_ram_check PASSED. \n"},
                        {dpp_oam_int1_ram_check, "oam_int1_ram_check_success\n"},
                        {dpp_oam_tst_ram_check, "dpp_oam_test_ram_check Passed.\n"},
                        {dpp_oam_2544_pkt_ram_check, "dpp_oam_2544_pkt_ram_check Passed\n"},
                        {dpp_oam_check_tbl_ram_check, "dpp_oam_check_tbl_ram_check Passed\n"}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.fn(0, 0, 0), 0u) << c.pass;
    EXPECT_EQ(prints(), c.pass);
  }
}

TEST_F(RamDiagTest, PacketProcessingSetNamesTheFailingMember) {
  npsdk::mem_stuck_bit(0, DPP_OAM_TBL_INT1, 0, 0, 0, 1);
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 16381), 0x1206u);  // above what the PBU accepts
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pbu_idma_th_ram_check Fail!"), std::string::npos);
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 0u);
}

TEST_F(RamDiagTest, PbuRandomThresholdsStayInsideWhatTheBlockAccepts) {
  // Draws of 16381..16383 would be refused by the block (about 3 % of runs).
  for (u32 run = 0; run < 40; ++run) {
    ASSERT_EQ(dpp_pbu_idma_th_ram_check(0, 0, 0), 0u) << run;
    ASSERT_EQ(dpp_pbu_mac_th_ram_check(0, 0, 0), 0u) << run;
  }
  EXPECT_EQ(dpp_pbu_mac_th_ram_check(0, 1, 16380), 0u);
  EXPECT_EQ(dpp_pbu_mac_th_ram_check(0, 1, 16381), 0x1206u);
}

TEST_F(RamDiagTest, FixedValueMasksOfTheOamTables) {
  ASSERT_EQ(dpp_oam_ma_tbl_ram_check(0, 1, 0x1234567F), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_MA_CHK, 4095), (std::vector<u32>{0x12345670, 0, 0, 0, 0}));
  ASSERT_EQ(dpp_oam_tx_tbl_ram_check(0, 1, 0xFFFFFFFF), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TX, 0), (std::vector<u32>{0x7FFFFFFF, 0xFFF00000}));
}

TEST_F(RamDiagTest, OamStuckBitFailsWithOne) {
  npsdk::mem_stuck_bit(0, DPP_OAM_TBL_2544_PKT, 200, 9, 4, 0);
  prints();
  EXPECT_EQ(dpp_oam_2544_pkt_ram_check(0, 1, 0xFFFFFFFF), 1u);
  EXPECT_EQ(prints(),
            "Error: index: 200 mode: 1\nError: dpp_oam_2544_pkt_ram_check\n"
            "wrt data[9]: 0xffffffff, rd data[9]: 0xffffffef\n ");
}

TEST_F(RamDiagTest, InstructionCheckOfTheSetStopsAtTheStuckPc) {
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Instr, 1, 10, 3, 15, 0});
  EXPECT_EQ(dpp_ppu_instr_ram_check(0, 1, 0xFFFFFFFF), 1u);
  // The high word holds the instruction's 16 used bits.
  EXPECT_EQ(prints(), "dpp_ppu_instr_ram_check FAILED  pc_addr:40 mode:1\n-1 -1 65535 32767 ");
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Dup, 0, 9, 3, 0, 1});
  EXPECT_EQ(dpp_ppu_dup_tbl_ram_check(0, 1, 0), 1u);
  EXPECT_EQ(prints(),
            "dpp_ppu_dup_tbl_ram_check FAILED index:9 mode:1 \nitem_vld wr:0 item_vld rd:0\n"
            "flownum_vld wr:0 flownum_vld rd:0\nstart_pc wr:0 start_pc rd:0\nflow_num wr:0 flow_num rd:1\n");
}

// ---------------------------------------------------------------- PKTRX

TEST_F(RamDiagTest, PktrxTablesPassAndATcamSixFailureNamesTcamOne) {
  ASSERT_EQ(diag_dpp_pktrx_ram_check(0), 0u);
  EXPECT_EQ(prints(), "");
  EXPECT_EQ(npsdk::fake::count("dpp_pktrx_ind_wrt"), 119u * 3 + 512);
  // Bit 0 of every RAM 6 row stuck at 1: the first even draw of RAM 6 fails.
  for (u32 row = 0; row < 256; ++row) npsdk::fake::poke("pktrx.stuck", 0, {6, row}, {0, 0, 1});
  EXPECT_EQ(diag_dpp_pktrx_tcam_ram_check(0), 0x73020u);
  EXPECT_EQ(prints().rfind("icu result tcam1 ram check failed!  \nindex:", 0), 0u);
  EXPECT_EQ(diag_dpp_pktrx_ram_check(0), 0x73020u);
  EXPECT_NE(traces().find("diag_dpp_pktrx_ram_check Call diag_dpp_pktrx_tcam_ram_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, PktrxTablesOfTheSet) {
  EXPECT_EQ(dpp_pktrx_phyport_table0_ram_check(0, 1, 0), 0u);
  EXPECT_EQ(dpp_pktrx_phyport_table2_ram_check(0, 0, 0), 0u);
  // The flow/PC record's field 0 is written 0 whatever the value.
  EXPECT_EQ(dpp_pktrx_phyport_table1_ram_check(0, 1, 0xFFFFFFFF), 0u);
  EXPECT_EQ(npsdk::pktrx_flowpc(0, 118), (std::vector<u32>{0, 0x7FFF, 1, 0xFF}));
  npsdk::fake::poke("pktrx.stuck", 0, {2, 0}, {3, 31, 0});
  EXPECT_EQ(dpp_pktrx_phyport_table2_ram_check(0, 1, 0x80000000), 0x7301Du);
  EXPECT_EQ(prints(),
            "udf ram check failed!  \nindex:0 data0_wr:-2147483648 data0_rd:-2147483648 data1_wr:-2147483648 "
            "data1_rd:-2147483648\ndata2_wr:-2147483648 data2_rd:-2147483648 data3_wr:-2147483648 data3_rd:0\n");
}

TEST_F(RamDiagTest, TcamResultMismatchIsAFailure) {
  ASSERT_EQ(dpp_pktrx_tcam_result_ram_check(0), 0u);
  EXPECT_EQ(prints(), "icu_xytcam ram check success!\n");
  // Results land in another row: the read-back differs.
  npsdk::on_write(416, [](u32, u32, u32, const std::vector<u32> &) {
    npsdk::fake::poke("pktrx.ind_cmd", 0, {}, {511, 7, 0});
  });
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(0), 0x73020u);
  EXPECT_EQ(prints(), "icu_xytcam ram check failed!\n");
  // The set stops there instead of reporting a pass.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0x73020u);
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pktrx_tcam_result_ram_check Fail!"), std::string::npos);
  EXPECT_TRUE(npsdk::mem_peek(0, DPP_OAM_TBL_INT1, 0).empty());
}

// The key check's failing call is traced with the device; the result check's
// without it, at the line of the failing call (not a helper's).
TEST_F(RamDiagTest, TcamCallFailureBanners) {
  auto banner = [](const std::string &callee) -> npsdk::Line {
    for (const npsdk::Line &l : npsdk::captured())
      if (l.text.find("Call " + callee + " Fail!") != std::string::npos) return l;
    return {};
  };
  npsdk::ppu_fail("dpp_pktrx_xytcam_key_get", 0x61);
  EXPECT_EQ(dpp_pktrx_tcam_xytcam_ram_check(3), 0x61u);
  const npsdk::Line key = banner("dpp_pktrx_xytcam_key_get");
  EXPECT_EQ(key.dev, std::optional<u32>(3));
  EXPECT_NE(key.text.find("dpp_pktrx_tcam_xytcam_ram_check Call"), std::string::npos) << key.text;

  npsdk::fake::fail("dpp_pktrx_tcam_table_get_to_xydata", 1, 0x62);
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(3), 0x62u);
  npsdk::fake::fail("dpp_pktrx_ind_cmd_reg_set", 1, 0x63);
  EXPECT_EQ(dpp_pktrx_tcam_result_ram_check(3), 0x63u);
  const npsdk::Line data = banner("dpp_pktrx_tcam_table_get_to_xydata");
  const npsdk::Line cmd = banner("dpp_pktrx_ind_cmd_reg_set");
  EXPECT_EQ(data.dev, std::nullopt);
  EXPECT_EQ(cmd.dev, std::nullopt);
  // Two calls on two lines: two different lines in the banners.
  auto line_of = [](const std::string &t) { return t.substr(0, t.find('[')); };
  EXPECT_NE(line_of(data.text), line_of(cmd.text)) << data.text << cmd.text;
}

TEST_F(RamDiagTest, TcamKeyCheckComparesXAndYAndFailsOnAStuckBit) {
  ASSERT_EQ(dpp_pktrx_tcam_xytcam_ram_check(0), 0u);
  EXPECT_EQ(prints(), "icu_xytcam ram check success!\n");
  // A hand-made entry: mode 1 and port 0x7F compared, UDF low half masked.
  u32 rec[DPP_PKTRX_TCAM_FIELDS] = {};
  rec[0] = 1;
  rec[2] = 0x7F;
  rec[20] = 0xA5A5A5A5;
  rec[21] = 0x0000FFFF;
  ASSERT_EQ(dpp_pktrx_tcam_table_set(0, 3, rec), 0u);
  u32 x[5] = {}, y[5] = {};
  ASSERT_EQ(dpp_pktrx_xytcam_key_get(0, 3, x, y), 0u);
  EXPECT_EQ(x[0], 0xFF000000u);
  EXPECT_EQ(y[0], 0x00FFFFFFu);
  EXPECT_EQ(x[4], 0xA5A50000u);
  EXPECT_EQ(y[4], 0x5A5A0000u);
  // UDF middle and low keys both take r whole: one of two opposite stuck bits differs.
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Tcam, 0, 300, 18, 3, 1});
  npsdk::ppu_stuck_bit(0, {npsdk::PpuStuckBit::Tcam, 0, 300, 20, 3, 0});
  EXPECT_EQ(dpp_pktrx_tcam_xytcam_ram_check(0), 0x73020u);
  EXPECT_EQ(prints(), "icu_xytcam ram check failed!\n");
  EXPECT_EQ(npsdk::ppu_count("dpp_pktrx_xytcam_key_get"), 1u + 512u + 512u);  // the walk goes on to the end
  // The key check is the set's first member.
  EXPECT_EQ(diag_dpp_pp_ram_check(0, 1, 0), 0x73020u);
  EXPECT_NE(traces().find("diag_dpp_pp_ram_check Call dpp_pktrx_tcam_xytcam_ram_check Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- search engine

constexpr u32 zcell_addr(u32 zcell, u32 row) { return (zcell << 9) | row | 0x1E0000; }
constexpr u32 zreg_addr(u32 zblock, u32 zreg) { return (zreg + 13) | (zblock << 11) | 0x1F0000; }

TEST_F(RamDiagTest, ZcellReportsEveryBadWordThenFails) {
  npsdk::driver_log(false);
  ASSERT_EQ(diag_dpp_se_zcell_check(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "\n zcell check OK !!\n");
  npsdk::alg_stuck(0, zcell_addr(3, 7), 2, 0x1);
  npsdk::alg_stuck(0, zcell_addr(3, 7), 5, 0x100);
  npsdk::alg_stuck(0, zcell_addr(127, 511), 15, 0x80000000);
  EXPECT_EQ(diag_dpp_se_zcell_check(0, 1, 0), 0x91001u);
  const std::string zeros =
      " 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000";
  const std::string expect_line = "\n zcam check expect data:" + zeros + zeros + "\n";
  const std::string bad_3_7 = "\n zcam check error data: 0x00000000 0x00000000 0x00000001 0x00000000 0x00000000 "
                              "0x00000100 0x00000000 0x00000000" + zeros + "\n";
  const std::string bad_127 = "\n zcam check error data:" + zeros +
                              " 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 0x00000000 "
                              "0x80000000\n";
  const std::string head_3_7 = "\n zcam check ERR zcell id[3] se ram dep[7]!!\n";
  EXPECT_EQ(prints(), head_3_7 + expect_line + bad_3_7 + head_3_7 + expect_line + bad_3_7 +
                          "\n zcam check ERR zcell id[127] se ram dep[511]!!\n" + expect_line + bad_127);
}

TEST_F(RamDiagTest, ZregStopsAtTheFirstBadRegister) {
  npsdk::alg_stuck(0, zreg_addr(1, 2), 0, 0x10);
  npsdk::alg_stuck(0, zreg_addr(5, 0), 0, 0x10);
  EXPECT_EQ(diag_dpp_se_zreg_check(0, 1, 0), 0x91002u);
  EXPECT_EQ(prints(), "\n zreg check ERR zblock id[1] zreg id[2]!!\naddr= 0x1F080F\n");
  // The zcam pair stops at the zreg check and names it.
  npsdk::driver_log(false);
  EXPECT_EQ(diag_dpp_se_zcam_check(0, 1, 0), 0x91002u);
  EXPECT_NE(traces().find("diag_dpp_se_zcam_check Call diag_dpp_se_zreg_check Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, EtcamFixedZeroWritesZeroKeysAndFullMasks) {
  ASSERT_EQ(diag_dpp_se_etcam_check(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "\n etcam check OK !!\n");
  std::vector<u8> unit(20, 0);
  std::fill(unit.begin() + 10, unit.end(), 0xFF);
  EXPECT_EQ(npsdk::etcam_unit(0, 7, 511, 3), unit);
  EXPECT_EQ(diag_dpp_se_etcam_check(0, 0, 0), 0u);
}

TEST_F(RamDiagTest, EramWalksEveryRow) {
  npsdk::driver_log(false);
  ASSERT_EQ(diag_dpp_se_eram_check(0, 0, 0), 0u);
  EXPECT_EQ(prints(), "\n eram check OK !!\n");
  EXPECT_NE(npsdk::eram_row(0, 0x7FFFF), (std::vector<u32>{0, 0, 0, 0}));
  npsdk::fail_driver(5, 0x5A);
  EXPECT_EQ(diag_dpp_se_eram_check(0, 1, 7), 0x5Au);
  EXPECT_NE(traces().find("diag_dpp_se_eram_check Call dpp_se_smmu0_ind_write Fail!"), std::string::npos);
}

TEST_F(RamDiagTest, DdrCheckWritesThroughTheSeDiagnosticsAndReadsBack) {
  npsdk::driver_log(false);
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 5, 5, 0, 0), 0u);  // nothing to check
  EXPECT_NE(traces().find("DDR check OK !! \n"), std::string::npos);
  npsdk::capture_end();
  npsdk::capture_begin();
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 1, 2, 1, 0x12345678), 0u);
  EXPECT_NE(traces().find("DDR check OK !! \n"), std::string::npos);
  EXPECT_EQ(prints(), "");  // its lines are traces, not prints
  u32 rd[16] = {};
  ASSERT_EQ(dpp_se_smmu1_data_ind_read(0, 1, 1023, rd), 0u);  // entries 2046 and 2047
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rd[i], 0x12345678u) << i;
  // Both placements of a 256-bit entry in its row are compared correctly.
  npsdk::set_dev_type(0, 0);
  ASSERT_EQ(diag_dpp_se_ddr_check(0, 2, 3, 0, 0), 0u);
  npsdk::set_dev_type(0, 2);
  npsdk::driver_log(true);
  npsdk::fail_driver(7, 0x5B);
  EXPECT_EQ(diag_dpp_se_ddr_check(0, 1, 2, 0, 0), 0x5Bu);
  EXPECT_NE(traces().find("diag_dpp_se_ddr_check Call "), std::string::npos);
}

TEST_F(RamDiagTest, SearchEngineRunPrintsItsTimeLines) {
  npsdk::driver_log(false);
  npsdk::fake::set_wall_clock(1767323045);  // 2026-01-02 03:04:05 UTC
  ASSERT_EQ(diag_dpp_se_ram_check(0, 1, 0x5A5A5A5A), 0u);
  const std::string out = prints();
  size_t at = 0;
  for (const char *line : {"check diag_dpp_se_ram_check time is 2026/01/02 03:04:05\n", "\n zcell check OK !!\n",
                           "check diag_dpp_se_zreg_check time is 2026/01/02 03:04:05\n", "\n zreg check OK !!\n",
                           "check diag_dpp_se_etcam_check time is 2026/01/02 03:04:05\n", "\n etcam check OK !!\n",
                           "check diag_dpp_se_eram_check time is 2026/01/02 03:04:05\n", "\n eram check OK !!\n",
                           "end check time is 2026/01/02 03:04:05\n"}) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found;
  }
  EXPECT_EQ(diag_dpp_se_ram_check(0, 2, 0), 0x1206u);
  npsdk::fake::fail_time(1);
  EXPECT_EQ(diag_dpp_se_ram_check(0, 1, 0), 1u);
  npsdk::fake::fail_localtime(1);
  EXPECT_EQ(diag_dpp_se_ram_check(0, 1, 0), 0x1201u);
  EXPECT_EQ(diag_dpp_thread_info_print(1, 2, 3, 4), 0u);
  EXPECT_EQ(npsdk::fake::thread_info_calls().back(), (std::vector<u32>{1, 2, 3, 4}));
}

TEST_F(RamDiagTest, CommandsRunFromTheDebugShell) {
  ASSERT_EQ(dpp_ram_diag_shell_init(), 0u);
  u32 result = 0xFFFF;
  ASSERT_EQ(npsdk::shell_run("diag_dpp_tm_ram_check 0 2 0", &result), 0u);
  EXPECT_EQ(result, 0x1206u);
  ASSERT_EQ(npsdk::shell_run("diag_dpp_odma_ram_check 0", &result), 0u);
  EXPECT_EQ(result, 0u);
}

}  // namespace
