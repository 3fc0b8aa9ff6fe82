// SE diagnostics against the core stand-in's SE models: conventions, helps,
// eRAM, DDR, ALG zblocks, hash location and search, ETCAM, SDT and the status
// prints.
#include <cstring>
#include <string>
#include <vector>

#include "dpp_crc.h"
#include "dpp_diag_shell.h"
#include "dpp_se_diag.h"
#include "dpp_test_util.h"
#include "npsdk_se_sim.h"

namespace {

// Fixture for the SE diagnostic tests. Its helpers drain captured prints and traces, and seed the
// hash table-id array that the hash commands consult for key size and key type.
class SeDiagTest : public NpModuleTest {
 protected:
  // Draining is destructive, so tests call this bare to throw away earlier output before the print
  // they compare exactly.
  static std::string prints() { return take_prints(); }
  // Reads the traces first, then ends and restarts capture, so the next call sees only traces
  // raised after this one; swapping the order would lose the traces being returned.
  static std::string all() {
    const std::string t = traces();
    npsdk::capture_end();
    npsdk::capture_begin();
    return t;
  }
  // Each hash engine owns 32 slots in the shared array, so hash 1 table 5 writes slot (1 << 5) + 5
  // = 37. ASSERT_EQ is allowed here because the helper returns void.
  static void set_key_size(u32 dev, u32 hash_id, u32 tbl, u32 ks, u32 key_type = 0) {
    DPP_HASH_TBL_ID_INFO_T *a = nullptr;
    ASSERT_EQ(dpp_hash_get_array_ptr(dev, &a), 0u);
    // The record is table id, key size in bytes, key type, and a last field that is always set to
    // 1 here.
    a[(hash_id << 5) + tbl] = {tbl, ks, key_type, 1};
  }
};

// ---------------------------------------------------------------- conventions

TEST_F(SeDiagTest, DeviceIdIsMaskedForTheCheckButPassedWhole) {
  // Device 16 passes the device check, the data lands in device 0's eRAM at row 0x10 + 2 = 0x12,
  // and the driver call still receives 16.
  EXPECT_EQ(diag_dpp_se_smmu0_wr128(16, 0x10, 2, 1, 2, 3, 4), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 0x12), (std::vector<u32>{1, 2, 3, 4}));
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_se_smmu0_ind_write(16,16,2,0)");
  // Device 0x20 likewise reads back device 0's row 0x12, printing the words in the order they were
  // written.
  EXPECT_EQ(diag_dpp_se_smmu0_rd128(0x20, 0x10, 2), 0u);
  EXPECT_EQ(prints(), "base_addr[0x00000010] index[0x00000002] value[0x00000001 0x00000002 0x00000003 0x00000004] \n");
}

// With nothing staged, a write stores zeros. Staged data is not used up by a write, so both later
// writes store the same eight words.
TEST_F(SeDiagTest, StagingBeforeAnyWriteGivesZerosAndServesTwice) {
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 0, 0x10, 0, 1), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 0x10, 0), std::vector<u32>(16, 0));
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256_dat(1, 2, 3, 4, 5, 6, 7, 8), 0u);
  // A 512-bit DDR row holds two 256-bit entries. Index 0 fills the low half of row 0, and index 3
  // (3 / 2 = row 1, 3 % 2 = high half) fills words 8 to 15 of row 1. The earlier index-1 write had
  // left zeros in row 0's high half.
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 0, 0x10, 0, 0), 0u);
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 0, 0x10, 0, 3), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 0x10, 0), (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(npsdk::ddr_row(0, 0x10, 1), (std::vector<u32>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SeDiagTest, RangeMessageNamesTheCommand) {
  // Value 3 is above the allowed maximum of 2, so the command returns 0x1206 and its trace names
  // both the bounds and the command.
  EXPECT_EQ(diag_dpp_se_smmu0_odma_baddr_prt(0, 3), 0x1206u);
  EXPECT_NE(all().find("dpp/source/diag/dpp_se_diag:L[Error:VALUE[0x3] INVALID] [min=0x0,max=0x2] ! FUNCTION "
                       ":diag_dpp_se_smmu0_odma_baddr_prt !"),
            std::string::npos);
}

TEST_F(SeDiagTest, DriverFailureIsPassedUpWithTheBanner) {
  // Arms a driver-call failure with code 0x4242. The diag command must return that code unchanged
  // and trace which call failed.
  npsdk::fail_driver(1, 0x4242);
  EXPECT_EQ(diag_dpp_se_smmu0_dma_baddr_prt(0), 0x4242u);
  EXPECT_NE(all().find("[ErrorCode:0x4242] !-- diag_dpp_se_smmu0_dma_baddr_prt Call dpp_se_smmu0_dma_baddr_get Fail!"),
            std::string::npos);
}

TEST_F(SeDiagTest, EveryCommandIsOnTheShell) {
  ASSERT_EQ(dpp_se_diag_shell_init(), 0u);
  // Result starts at 1 so that only the command itself can set it to 0. shell_run's own return
  // code is checked separately.
  u32 result = 1;
  // Base 0x100 and index 1 address row 0x101.
  ASSERT_EQ(npsdk::shell_run("diag_dpp_se_smmu0_wr128 0 0x100 1 0xA 0xB 0xC 0xD", &result), 0u);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(npsdk::eram_row(0, 0x101), (std::vector<u32>{0xA, 0xB, 0xC, 0xD}));
  // eleven arguments reach the 512-bit DDR write
  ASSERT_EQ(npsdk::shell_run("diag_dpp_se_smmu1_dir_tbl_data_wr512 0 0 2 0 5 10 11 12 13 14 15", &result), 0u);
  EXPECT_EQ(result, 0u);
  // The sixth data word, 15, ends up as the last word of row 5 at base 2.
  EXPECT_EQ(npsdk::ddr_row(0, 2, 5)[15], 15u);
  ASSERT_EQ(npsdk::shell_run("dpp_se_tlb_help 0", &result), 0u);
  EXPECT_EQ(result, 0u);
}

// ---------------------------------------------------------------- helps

TEST_F(SeDiagTest, TopHelpListsTheSections) {
  // The device argument does not change the text, which is the eleven section helps in a fixed
  // order.
  EXPECT_EQ(dpp_se_help(3), 0u);
  EXPECT_EQ(prints(),
            "dpp_se_smmu0_help  (dev_id).\n"
            "dpp_se_smmu1_help  (dev_id).\n"
            "dpp_se_as_help     (dev_id).\n"
            "dpp_se_cmmu_help   (dev_id).\n"
            "dpp_se_etcam_help  (dev_id).\n"
            "dpp_se_alg_help    (dev_id).\n"
            "dpp_se_sdt_help    (dev_id).\n"
            "dpp_se_dbg_cnt_help(dev_id).\n"
            "dpp_se_int_help    (dev_id).\n"
            "dpp_se_tlb_help    (dev_id).\n"
            "dpp_se_res_help    (dev_id).\n");
}

// The TLB and CMMU helps are compared whole, padding included. The other sections are checked only
// for the lines whose column padding differs.
TEST_F(SeDiagTest, SectionHelpsPadToTheirColumns) {
  EXPECT_EQ(dpp_se_tlb_help(0), 0u);
  EXPECT_EQ(prints(),
            "---------------------SMMU1_TLB_HELP-----------------------------\n"
            "diag_dpp_tlb_global_cfg_prt         (dev_id)\n"
            "diag_dpp_tlb_entry_cfg_prt          (dev_id,entry_id)\n"
            "diag_dpp_tlb_status_prt             (dev_id)\n"
            "diag_dpp_tlb_pa_va_swit_prt         (dev_id)\n"
            "diag_dpp_tlb_va_pa_swit_prt         (dev_id)\n"
            "diag_dpp_va_pa_swit_out_prt         (dev_id)\n"
            "diag_dpp_pa_va_swit_out_prt         (dev_id)\n");
  EXPECT_EQ(dpp_se_cmmu_help(0), 0u);
  EXPECT_EQ(prints(),
            "-----------------------------SE_CMMU HELP---------------------------------\n"
            "diag_dpp_se_cmmu_ddr_read              (dev_id, ddr_base_addr, rd_mode, clr_mode, index).\n"
            "dpp_stat_cmmu_ddr_baddr_set            (dev_id, base_addr).\n");
  EXPECT_EQ(dpp_se_sdt_help(0), 0u);
  const std::string sdt = prints();
  EXPECT_NE(sdt.find("diag_dpp_se_sdt_tbl_del       (dev_id, sdt_no).\n"
                     "diag_dpp_se_sdt_tbl_del_range   (dev_id, sdt_no).\n"),
            std::string::npos);
  EXPECT_NE(sdt.find("diag_dpp_se_hash_sdt_tbl_wr_pre(dev_id,learn_en,"), std::string::npos);
  EXPECT_EQ(dpp_se_alg_help(0), 0u);
  const std::string alg = prints();
  EXPECT_NE(alg.find("\ndiag_dpp_se_alg_read512(dev_id, addr).\n"), std::string::npos);
  EXPECT_NE(alg.find("\ndiag_dpp_reg_filter_en_prt().\n"), std::string::npos);
  EXPECT_EQ(dpp_se_smmu0_help(0), 0u);
  const std::string smmu0 = prints();
  EXPECT_NE(smmu0.find("\ndiag_dpp_se_smmu0_mcast_data_tbl_add(dev_id, valid, base_addr, group_id, mc_cnt).\n"),
            std::string::npos);
  EXPECT_NE(smmu0.find("diag_dpp_se_smmu0_scan              (dev_id, start_index, end_index, scan_mode).\n"
                       "                                     scan_mode 0:zero_vlaue_scan 1:random_value_scan.\n"),
            std::string::npos);
  EXPECT_EQ(dpp_se_int_help(0), 0u);
  const std::string ints = prints();
  EXPECT_NE(ints.find("dpp_se_int_prt                (dev_id,mode)\n"
                      "    mode: 0:default print mode, if the brief int_status of a module is 1,\n"),
            std::string::npos);
  EXPECT_NE(ints.find("dpp_se_etcam_int_set          (dev_id,mode,value)\n"
                      "    mode: 0:set int enable; 1:set int mask; \n"
                      "dpp_se_etcam_int_prt          (dev_id)\n"),
            std::string::npos);
}

// ---------------------------------------------------------------- eRAM

TEST_F(SeDiagTest, Wr128RefusesRowsBeyondTheEram) {
  // Row 0x7FFFF + 1 is refused and row 0x7FFFF + 0 is accepted, so 0x7FFFF is the last valid row.
  // The base alone is also range-checked.
  EXPECT_EQ(diag_dpp_se_smmu0_wr128(0, 0x7FFFF, 1, 1, 1, 1, 1), 0x1206u);
  EXPECT_EQ(diag_dpp_se_smmu0_wr128(0, 0xFFFFFFFF, 0, 1, 1, 1, 1), 0x1206u);
  // 0x7FFFF + 0xFFFFFFFF wraps to 0x7FFFE, which would pass a plain bound, so the command catches
  // it separately and returns 0x1205.
  EXPECT_EQ(diag_dpp_se_smmu0_wr128(0, 0x7FFFF, 0xFFFFFFFF, 1, 1, 1, 1), 0x1205u);  // the sum wraps
  EXPECT_EQ(diag_dpp_se_smmu0_wr128(0, 0x7FFFF, 0, 1, 2, 3, 4), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 0x7FFFF), (std::vector<u32>{1, 2, 3, 4}));
}

TEST_F(SeDiagTest, NarrowWritesPlaceEntriesInTheRow) {
  ASSERT_EQ(diag_dpp_se_smmu0_wr128(0, 0x20, 1, 1, 2, 3, 4), 0u);
  // Index 5 is 32-bit entry 1 of row 0x20 + 5 / 4 = 0x21. Entries count from the last word of
  // eram_row, so entry 1 is vector position 2.
  ASSERT_EQ(diag_dpp_se_smmu0_wr32(0, 0x20, 5, 0xAB), 0u);  // row 1, word data2
  EXPECT_EQ(npsdk::eram_row(0, 0x21), (std::vector<u32>{1, 2, 0xAB, 4}));
  // Value 2 is binary 10, so bit 7 is set and bit 6 is clear. Bit 7 falls in the row's last word,
  // giving 0x80.
  ASSERT_EQ(diag_dpp_se_smmu0_wr2(0, 0x30, 3, 2), 0u);  // entries 6 (0) and 7 (1)
  EXPECT_EQ(npsdk::eram_row(0, 0x30), (std::vector<u32>{0, 0, 0, 0x80}));
  prints();
  ASSERT_EQ(diag_dpp_se_smmu0_rd2(0, 0x30, 3), 0u);
  // 64-bit index 1 is the row's upper entry, which is why 0x11 and 0x22 appear in vector positions
  // 0 and 1 (checked below).
  ASSERT_EQ(diag_dpp_se_smmu0_wr64(0, 0x40, 1, 0x11, 0x22), 0u);
  ASSERT_EQ(diag_dpp_se_smmu0_rd64(0, 0x40, 1), 0u);
  // A clearing read prints 0xab, and the following plain read prints 0, so the clear takes effect.
  ASSERT_EQ(diag_dpp_se_smmu0_rd32_clear(0, 0x20, 5), 0u);
  ASSERT_EQ(diag_dpp_se_smmu0_rd32(0, 0x20, 5), 0u);
  EXPECT_EQ(prints(),
            "base_addr[0x00000030] index[0x00000003] value[2 ] \n"
            "base_addr[0x00000040] index[0x00000001] value[0x00000011 0x00000022 ] \n"
            "base_addr[0x00000020] index[0x00000005] value[0x000000ab ] \n"
            "base_addr[0x00000020] index[0x00000005] value[0x00000000 ] \n");
  EXPECT_EQ(npsdk::eram_row(0, 0x40), (std::vector<u32>{0x11, 0x22, 0, 0}));
  // 0x10 does not fit in a 4-bit entry, so the write is refused.
  EXPECT_EQ(diag_dpp_se_smmu0_wr4(0, 0x30, 0, 0x10), 0x1206u);
}

TEST_F(SeDiagTest, ScanCrossesBlocksAndStopsAtTheTableEnd) {
  npsdk::driver_log(false);
  // Row 0x3FFF is the last row of block 0 and 0x4000 the first row of block 1, so a two-row scan
  // crosses the block boundary.
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 0x3FFF, 0x4000, 0), 0u);
  EXPECT_EQ(prints(),
            "start_block[0],index[0x00003fff].\n"
            "end_block[1],index[0x00000000].\n"
            "SCAN_BY_ZERO beginning!\n"
            "     block[0] scan beginning.\n"
            "     block[1] scan beginning.\n"
            "SCAN_BY_ZERO check successfully.\n");
  // Index 0x50000 still gets its block and index lines and the scan banner before returning
  // 0x1206.
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 0x50000, 0x50000, 0), 0x1206u);
  EXPECT_EQ(prints(), "start_block[31],index[0x00000000].\nend_block[31],index[0x00000000].\nSCAN_BY_ZERO beginning!\n");
  // 0x50001 and a start above the end both return 1.
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 0x50001, 0x50001, 0), 1u);
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 5, 4, 0), 1u);
  // A single nonzero word at row 0x4001 makes the zero scan fail, reporting block 1 index 1 with
  // the row's four words.
  npsdk::eram_row_set(0, 0x4001, {0, 0, 1, 0});
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 0x3FFF, 0x4002, 0), 1u);
  EXPECT_NE(prints().find("SCAN_BY_ZERO check fail. block_id[1] index[0x00000001] data:\n"
                          "data: 0x00000000,0x00000000,0x00000001,0x00000000.\n"),
            std::string::npos);
  // Mode 1 scans with random values and succeeds over this range.
  EXPECT_EQ(diag_dpp_se_smmu0_scan(0, 0x100, 0x1FF, 1), 0u);
}

TEST_F(SeDiagTest, DirectTablesGoThroughTheSdt) {
  // SDT 7 is an eRAM table based at 0x100. Later commands address its entries by index only and
  // reach that base through the SDT.
  ASSERT_EQ(diag_dpp_se_eram_sdt_tbl_wr(0, 7, 3, 0x100, 64, 0), 0u);
  // Writes the same four words to the two entries starting at index 2, so indexes 2 and 3 both
  // hold 1, 2, 3, 4 before the masked write.
  ASSERT_EQ(diag_dpp_se_eram_dir_wr_more(0, 7, 2, 2, 1, 2, 3, 4), 0u);
  ASSERT_EQ(diag_dpp_se_eram_dir_wr_dat(0, 0, 0xF0, 0, 0, 0, 0xFF, 0), 0u);
  // The masked write to entry 3 changes only its third word to 0xF0, as the readback shows. The
  // other words keep their earlier values.
  ASSERT_EQ(diag_dpp_se_eram_dir_wr_more_mask(0, 7, 3, 1), 0u);
  prints();
  ASSERT_EQ(diag_dpp_se_eram_dir_rd_more(0, 7, 2, 2), 0u);
  EXPECT_EQ(prints(),
            "base_addr[0x00000100] index[0x00000002] value[0x00000001 0x00000002 0x00000003 0x00000004] \n"
            "base_addr[0x00000100] index[0x00000003] value[0x00000001 0x00000002 0x000000f0 0x00000004] \n");
  // A DDR read through an eRAM SDT only prints the type message, and still returns 0.
  EXPECT_EQ(diag_dpp_se_ddr_dir_rd_more(0, 7, 2, 1), 0u);
  EXPECT_EQ(prints(), "table type isn't DDR!\n");
}

TEST_F(SeDiagTest, MulticastRecordsAndBlockReset) {
  // Group 9's TDM record prints as six bytes: the 16-bit word followed by the 32-bit word, most
  // significant byte first.
  ASSERT_EQ(diag_dpp_se_smmu0_mcast_tdm_tbl_add(0, 9, 0x1234, 0x56789ABC), 0u);
  ASSERT_EQ(diag_dpp_se_smmu0_mcast_tbl_prt(0, 0, 9), 0u);
  EXPECT_EQ(prints(), "TDM mcast_vld [0x00000001] .\nTDM mcast_data :\n 12  34  56  78  9a  bc \n");
  ASSERT_EQ(diag_dpp_se_smmu0_block_reset(0, 0), 0u);
  std::vector<u32> f(32);
  // After the block-0 reset, this register reads 1 in its last word and 0 in its first.
  ASSERT_EQ(dpp_reg_read(0, 3339, 0, 0, f.data()), 0u);
  EXPECT_EQ(f[31], 1u);
  EXPECT_EQ(f[0], 0u);
}

// ---------------------------------------------------------------- DDR

TEST_F(SeDiagTest, Smmu1PlacementDependsOnDeviceType) {
  // With the default device type, a 128-bit entry at index 0 fills words 0 to 3.
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr128(0, 0, 4, 0, 1, 2, 3, 4), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 4, 0), (std::vector<u32>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // After the device type is set to 0, the same index fills words 12 to 15 and leaves the first
  // write in place. The read then follows the new placement.
  npsdk::set_dev_type(0, 0);
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr128(0, 0, 4, 0, 5, 6, 7, 8), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 4, 0), (std::vector<u32>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8}));
  prints();
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_rd128(0, 4, 0), 0u);
  EXPECT_EQ(prints(), "baddr[0x00000004],index[0x00000000],128BIT MODE data:\nvalue[0x00000005,0x00000006,0x00000007,0x00000008]\n");
}

TEST_F(SeDiagTest, WideWritesUseTheirStagingAndPatterns) {
  // Stages the first ten words of a 512-bit row. Each wr512 supplies the last six words.
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr512_pre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9), 0u);
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr512(0, 0, 1, 0, 0, 10, 11, 12, 13, 14, 15), 0u);
  // The staging survives the first write, so row 1 keeps 9 in word 9 and takes the new 20 from
  // word 10 onward.
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr512(0, 0, 1, 0, 1, 20, 21, 22, 23, 24, 25), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 1, 0), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(npsdk::ddr_row(0, 1, 1)[9], 9u);
  EXPECT_EQ(npsdk::ddr_row(0, 1, 1)[10], 20u);
  // Writes three consecutive 128-bit entries, each filled with its own index (0, 1, 2). The row's
  // fourth entry stays zero.
  ASSERT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr128_more(0, 0, 2, 0, 0, 0, 0, 0, 3), 0u);
  EXPECT_EQ(npsdk::ddr_row(0, 2, 0), (std::vector<u32>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}));
  // Both the second argument 256 and the base 0x100000 are out of range.
  EXPECT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 256, 0, 0, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 0, 0x100000, 0, 0), 0x1206u);
  // Index 0xFFFFFFFF plus two entries would pass 2^32, and that returns 0x1205.
  EXPECT_EQ(diag_dpp_se_smmu1_rd128_more(0, 0, 0xFFFFFFFF, 2), 0x1205u);
}

TEST_F(SeDiagTest, Smmu1ScanOfNoBanksSucceeds) {
  // Equal start and end print the banners and succeed. A start above the end returns 1.
  EXPECT_EQ(diag_dpp_se_smmu1_scan(0, 3, 3, 0), 0u);
  EXPECT_EQ(prints(), "SCAN_BY_ZERO check begin!\nSCAN_BY_ZERO check success.\n");
  EXPECT_EQ(diag_dpp_se_smmu1_scan(0, 4, 3, 0), 1u);
}

// ---------------------------------------------------------------- ALG zblocks

TEST_F(SeDiagTest, AlgRowWriteAndRead) {
  // Row 0x200 is read back at 0x1E0200, that is 0x1E0000 | 0x200. The first value fills bytes 0 to
  // 3 most significant first, and the second fills bytes 60 to 63.
  ASSERT_EQ(diag_dpp_se_alg_write512(0, 0x200, 0x11223344, 0x55667788), 0u);
  u8 raw[64];
  ASSERT_EQ(dpp_se_alg_ind_read(0, 0x1E0200, 512, raw), 0u);
  EXPECT_EQ(raw[0], 0x11);
  EXPECT_EQ(raw[63], 0x88);
  // The print shows sixteen words, four per line, with the two written values at the first and
  // last positions.
  ASSERT_EQ(diag_dpp_se_alg_read512(0, 0x1E0200), 0u);
  EXPECT_EQ(prints(),
            "0x11223344 0x00000000 0x00000000 0x00000000 \n0x00000000 0x00000000 0x00000000 0x00000000 \n"
            "0x00000000 0x00000000 0x00000000 0x00000000 \n0x00000000 0x00000000 0x00000000 0x55667788 \n");
}

TEST_F(SeDiagTest, ZgroupCheckFindsInjectedFaults) {
  npsdk::driver_log(false);
  // Pattern 5 writes each row's own address. For zcell 40, depth 7 that address is 0x1E0000 |
  // 0x5000 | 7 = 0x1E5007.
  EXPECT_EQ(diag_dpp_se_zgroup_check(0, 5, 1), 0u);
  EXPECT_NE(prints().find("\n zgroup check OK !!\n"), std::string::npos);
  u32 w[16];
  ASSERT_EQ(dpp_se_alg_read(0, 0x1E0000 | 40 << 9 | 7, w), 0u);  // pattern 5: the row's own address
  EXPECT_EQ(w[3], 0x1E0000u | 40 << 9 | 7);
  // Sticks bits in zcell 41 at depth 3, so the next check reports that cell and depth and returns
  // 0x91001.
  npsdk::alg_stuck(0, 0x1E0000 | 41 << 9 | 3, 2, 0x200);
  EXPECT_EQ(diag_dpp_se_zgroup_check(0, 1, 1), 0x91001u);
  EXPECT_NE(prints().find("\n zcam check ERR zcell id[41] se ram dep[3]!!\n"), std::string::npos);
  // The stuck address is 0x1F0000 | (17 << 11 = 0x8800) | 15 = 0x1F880F, which is the address the
  // check prints.
  npsdk::alg_stuck(0, 0x1F0000 | 17 << 11 | 15, 0, 1);
  EXPECT_EQ(diag_dpp_se_zgroup_check(0, 0, 2), 0x91002u);
  EXPECT_EQ(prints(), "\n zreg check ERR zblock id[17] zreg id[2]!!\naddr= 0x1F880F\n");
  npsdk::fail_driver(3, 0x777);
  // The read-only check passes the armed driver code up unchanged.
  EXPECT_EQ(diag_dpp_se_zgroup_check_rd_only(0, 0), 0x777u);
}

// ---------------------------------------------------------------- hash engine

TEST_F(SeDiagTest, DdrLocationHashesKeyAndTableId) {
  // Hash 1, table 5, key size 4: the CRC input is the four key bytes followed by the table id 5.
  set_key_size(0, 1, 5, 4);
  ASSERT_EQ(dpp_se_hash_ext_cfg_set(0, 1, 0x2, 1), 0u);  // bulk 1 uses 512-bit rows
  // Bulk 1's table is based at DDR address 0x40, which is the baddr in the row print checked
  // below.
  ASSERT_EQ(dpp_se_smmu1_hash_tbl_cfg_set(0, 1, 1, 0, 0x40), 0u);
  ASSERT_EQ(dpp_se_hash_tbl_depth_set(0, 1, 0, 4, 0, 0, 0, 0, 0, 0), 0u);
  const u32 crc_sel[2] = {2u << 2, 0};  // hash 1 (odd) reads F0, bulk 1 selector 2
  ASSERT_EQ(dpp_reg_write(0, 659, 0, 0, crc_sel), 0u);
  const u8 in[5] = {0xDE, 0xAD, 0xBE, 0xEF, 5};
  const u32 crc = dpp_crc32_calc(in, 5, 0x20044009);
  // Key 0xDEADBEEF is split into the bytes DE AD BE EF, matching the CRC input array above.
  EXPECT_EQ(diag_dpp_se_hash_ddr4_item_prt(0, 1, 5, 0xDEADBEEF, 0, 0, 0, 0, 0), 0u);
  const std::string out = prints();
  char line[128];
  // The item index is the CRC modulo the block depth of 0x10. For example, a CRC ending in hex 7
  // selects item 7.
  std::snprintf(line, sizeof line, "hash ddr arg = 0x20044009.crc_value = 0x%x. item_index = 0x%x\n", crc, crc % 16);
  EXPECT_NE(out.find("hash_blk_depth = 0x10\n"), std::string::npos);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "baddr[0x00000040],index[0x%08x],512BIT MODE data:\n", crc % 16);
  EXPECT_NE(out.find(line), std::string::npos);
  // Once the external config is cleared, the same print reports that DDR is not enabled and still
  // returns 0.
  ASSERT_EQ(dpp_se_hash_ext_cfg_set(0, 1, 0, 0), 0u);
  EXPECT_EQ(diag_dpp_se_hash_ddr4_item_prt(0, 1, 5, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(prints(), "NO DDR EN !\n");
}

TEST_F(SeDiagTest, HashCommandsCheckIdsAndKeySize) {
  // Hash id 4 and table 32 are refused, which bounds hash ids at 0 to 3 and tables at 0 to 31. A
  // table with key size 0 returns 0x1205 instead.
  EXPECT_EQ(diag_dpp_se_hash_search(0, 4, 0, 0, 0, 0, 0, 0, 0, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_se_hash_search(0, 0, 32, 0, 0, 0, 0, 0, 0, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_se_hash_search(0, 0, 1, 0, 0, 0, 0, 0, 0, 0), 0x1205u);  // key size 0
  // A key size of 49 is refused by both the insert and the zcam print.
  set_key_size(0, 0, 1, 49);
  EXPECT_EQ(diag_dpp_se_hash_insert512(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_se_hash_zcam_item_prt(0, 0, 1, 0, 0, 0, 0, 0, 0, 0), 0x1206u);
  ASSERT_EQ(diag_dpp_se_hash_sdt_tbl_wr(0, 9, 0, 1, 4, 1), 0u);
  const u32 bad_sdt[2] = {3u << 29 | 31u << 14, 0};  // a hash descriptor whose table id the key size refuses
  ASSERT_EQ(dpp_sdt_cfg(0, 10, bad_sdt[0], bad_sdt[1]), 0u);
  // The DTB get decodes SDT 10 and rejects the table id that the descriptor carries.
  EXPECT_EQ(diag_dpp_dtb_se_hash_get(0, 10, 0, 0, 0, 0, 0, 0, 0, 0), 0x1205u);
}

TEST_F(SeDiagTest, ZcamLocationPutsTheTableIdAtTheMirroredByte) {
  set_key_size(0, 2, 3, 4);
  // CRC input: the four key bytes, then the top byte of key word 1 (0x77).
  const u8 in[5] = {0x01, 0x02, 0x03, 0x04, 0x77};
  // Cells 8 to 11 all print zblock 2, so they share that zblock's polynomial. Only the shift
  // changes, c & 3: cell 9 shifts the CRC right by 1 before the 9-bit mask.
  for (u32 c = 8; c < 12; ++c) {
    EXPECT_EQ(diag_dpp_se_hash_zcam_item_prt(0, 2, 3, c, 0x01020304, 0x77000000, 0, 0, 0, 0), 0u);
    const u16 crc = dpp_crc16_calc(in, 5, 0x3D65);  // zblock 2
    const u32 item = (static_cast<u32>(crc) >> (c & 3)) & 0x1FF;
    char line[128];
    std::snprintf(line, sizeof line, "zcell_idx = %u\nzblock_id = 2\ncrc16_value = 0x%x\nitem_idx = 0x%x\n", c, crc, item);
    const std::string out = prints();
    // rfind at position 0 checks that the output begins with the expected lines.
    EXPECT_EQ(out.rfind(line, 0), 0u) << out;
  }
}

TEST_F(SeDiagTest, InsertThenSearchFindsTheItem) {
  DPP_SE_CFG_T cfg{};
  cfg.dev_id = 0;
  // Attaches an SE configuration, which the insert and search paths below use.
  npsdk::se_cfg_attach(0, &cfg);
  set_key_size(0, 0, 2, 8, 1);
  ASSERT_EQ(diag_dpp_se_hash_insert512_pre(0x11223344, 0x55667788, 0, 0, 0, 0, 0, 0), 0u);
  // The staged key 0x11223344 0x55667788 is stored with value 0xCAFE0000.
  ASSERT_EQ(diag_dpp_se_hash_insert512(0, 0, 2, 0xCAFE0000, 0, 0, 0, 0, 0, 0, 1), 0u);
  // Inserting the same staged key again returns 0x54008. The later search nevertheless reads ca fe
  // 00 01, so the stored value is replaced.
  EXPECT_EQ(diag_dpp_se_hash_insert512(0, 0, 2, 0xCAFE0001, 0, 0, 0, 0, 0, 0, 1), 0x54008u);
  prints();
  // With last argument 2 the hit is reported from HDW. The different key searched next, with last
  // argument 0, misses and is reported from SOFT.
  EXPECT_EQ(diag_dpp_se_hash_search(0, 0, 2, 0x11223344, 0x55667788, 0, 0, 0, 0, 2), 0u);
  const std::string out = prints();
  EXPECT_NE(out.find("Hash search success.\nHash srh rst = \nca fe 00 01 "), std::string::npos) << out;
  EXPECT_NE(out.find("Hash search key in HDW .\n"), std::string::npos);
  EXPECT_EQ(diag_dpp_se_hash_search(0, 0, 2, 0x11223344, 0, 0, 0, 0, 0, 0), DPP_HASH_RC_NOT_FOUND);
  EXPECT_NE(prints().find("Hash srh key byte size[8], data: 0x1122334400000000\nHash search fail.\n"
                          "Hash search key in SOFT .\n"),
            std::string::npos);
  // A capacity of one item lets table 1 fill after the item already stored, once its key size is
  // set.
  npsdk::hash_capacity(1);
  EXPECT_EQ(diag_dpp_se_hash_insert512(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0x1205u);  // table 1 not configured
  set_key_size(0, 0, 1, 8);
  EXPECT_EQ(diag_dpp_se_hash_insert512(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0x5400Du);
  EXPECT_NE(all().find("table is full!"), std::string::npos);
  // the DTB path finds the item through the table's SDT
  ASSERT_EQ(diag_dpp_se_hash_sdt_tbl_wr(0, 12, 0, 1, 8, 2), 0u);
  // The staged key inserted above is found again through SDT 12.
  EXPECT_EQ(diag_dpp_dtb_se_hash_get(0, 12, 0, 0x11223344, 0x55667788, 0, 0, 0, 0, 0), 0u);
  EXPECT_NE(prints().find("Hash search success."), std::string::npos);
}

TEST_F(SeDiagTest, ConfigurationClearSetsDepth18) {
  // Clearing writes depth 18 into all eight entries of the depth store and resets the zblock
  // service store to 1, 0, 0.
  ASSERT_EQ(diag_dpp_se_hash_cfg_clr(0), 0u);
  EXPECT_EQ(npsdk::se_store(0, "hash_depth", {3}), std::vector<u32>(8, 18));
  EXPECT_EQ(npsdk::se_store(0, "zblk_serv", {31}), (std::vector<u32>{1, 0, 0}));
  // The print still emits the depth line before returning 0x1201 for the missing configuration.
  ASSERT_EQ(diag_dpp_se_hash_cfg_prt(0, 0, 0), 0x1201u);  // no SE configuration
  EXPECT_NE(prints().find("|-depth(by width_mode)                :0x40000\n"), std::string::npos);
}

// ---------------------------------------------------------------- ETCAM

TEST_F(SeDiagTest, EtcamAddFromStagingPicksSlotAndMask) {
  // Adding with nothing staged returns 0x1201.
  EXPECT_EQ(diag_dpp_se_etcam_add(0, 0, 3, 0), 0x1201u);  // nothing staged
  // Binds ETCAM block 2 to table 1, which is why the adds below for table 1 reach block 2.
  ASSERT_EQ(dpp_etcam_block_tbl_id_set(0, 2, 1), 0u);
  ASSERT_EQ(diag_dpp_se_etcam_add_pre_value0(0, 0, 0x01020304, 0x05060708, 0x090A0B0C, 0, 0, 0, 0, 0), 0u);
  ASSERT_EQ(diag_dpp_se_etcam_add_pre_value2(0, 1, 0, 0, 0, 0xFFFF0000), 0u);
  struct Case {
    u32 mode, index, row, mask;
  } cases[] = {{3, 13, 1, 0x20}, {2, 6, 1, 0x30}, {0, 3, 3, 0xFF}};
  for (const Case &c : cases) {
    ASSERT_EQ(diag_dpp_se_etcam_add(0, 1, c.mode, c.index), 0u);
    EXPECT_EQ(npsdk::driver_calls().back(), "dpp_etcam_entry_add(0," + std::to_string(c.row) + ",2," +
                                                std::to_string(c.mask) + ",0)");
  }
  // mode 0 takes all 80 bytes: unit 7 holds the first ten
  const std::vector<u8> u7 = npsdk::etcam_unit(0, 2, 3, 7);
  // Each unit reads back as 20 bytes. Units count from 7 down, so unit 7 holds the first staged
  // bytes, 0x01 through 0x0A.
  ASSERT_EQ(u7.size(), 20u);
  EXPECT_EQ(u7[0], 0x01);
  EXPECT_EQ(u7[9], 0x0A);
  // Byte 16 of unit 0 comes from the second staged value's 0xFFFF0000 word.
  EXPECT_EQ(npsdk::etcam_unit(0, 2, 3, 0)[10 + 6], 0xFF);
  prints();
  // Table 3 has no bound block, so only a message is printed, and the command still returns 0.
  EXPECT_EQ(diag_dpp_se_etcam_add(0, 3, 3, 0), 0u);  // table 3 has no block
  EXPECT_EQ(prints(), "please check your 'table_index' or 'mode' parameter.\n");
}

TEST_F(SeDiagTest, EtcamFillsNameTheirPosition) {
  // The fill data carries the block number and ones that mark the slot, so the content reads back
  // at row 1, unit 1.
  ASSERT_EQ(diag_dpp_se_etcam_block_entry_add_80(0, 4, 10), 0u);
  EXPECT_EQ(npsdk::etcam_unit(0, 4, 1, 1), (std::vector<u8>{0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A 160-bit entry spans two units. Here only unit 1 carries the marker byte, and unit 2 is never
  // written.
  ASSERT_EQ(diag_dpp_se_etcam_block_entry_add_160(0, 5, 5), 0u);
  EXPECT_EQ(npsdk::etcam_unit(0, 5, 1, 1)[9], 1u);
  EXPECT_EQ(npsdk::etcam_unit(0, 5, 1, 0)[9], 0u);
  EXPECT_TRUE(npsdk::etcam_unit(0, 5, 1, 2).empty());
  // The failure armed here makes the 640-bit add return 0x99 and trace the failing entry-add call.
  npsdk::fail_driver(2, 0x99);
  EXPECT_EQ(diag_dpp_se_etcam_block_entry_add_640(0, 1, 4), 0x99u);
  EXPECT_NE(all().find("\n OBQ  dpp/source/diag/dpp_se_diag:L [ErrorCode:0x99] !-- "
                       "diag_dpp_se_etcam_block_entry_add_640 Call dpp_etcam_entry_add Fail!\n"),
            std::string::npos);
}

// ---------------------------------------------------------------- SDT

TEST_F(SeDiagTest, KschdKeepAliveAddressRoundTrips) {
  // Keep-alive address 0x12345 is split: 0x12345 >> 7 = 0x246 goes into the low 12 bits of word 0,
  // and the low 7 bits, 0x45, go into the top of word 1. The print reassembles 0x00012345.
  ASSERT_EQ(diag_dpp_se_kschd_hash_sdt_tbl_wr(0, 1, 2, 16, 7, 1, 0, 0x12345, 2, 1), 0u);
  const std::vector<u32> w = npsdk::se_store(0, "kschd_sdt", {});
  EXPECT_EQ(w[0] & 0xFFF, 0x246u);
  EXPECT_EQ(w[1] >> 25, 0x45u);
  prints();
  ASSERT_EQ(diag_dpp_se_kschd_hash_sdt_prt(0), 0u);
  EXPECT_NE(prints().find("keep_alive_baddr               : 0x00012345\n"), std::string::npos);
  // a wider address keeps its 19 bits and leaves learn_en and the type alone
  ASSERT_EQ(diag_dpp_se_kschd_hash_sdt_tbl_wr(0, 1, 2, 16, 7, 0, 0, 0xFFFFFFFF, 0, 0), 0u);
  const std::vector<u32> x = npsdk::se_store(0, "kschd_sdt", {});
  // Bits 29 and up hold type 3, and bit 13 follows the learn_en argument of 0.
  EXPECT_EQ(x[0] >> 29, 3u);
  EXPECT_EQ((x[0] >> 13) & 1, 0u);
  // SDT 4 is refused here with 1, while SDT 1 was accepted.
  EXPECT_EQ(diag_dpp_se_kschd_hash_sdt_tbl_wr(0, 4, 2, 16, 7, 0, 0, 0, 0, 0), 1u);
}

TEST_F(SeDiagTest, HashSdtUsesStagedFieldsAndPrintsByType) {
  // The software record is the type 3 followed by the arguments. Its five staged fields stay zero
  // until the pre call stages them.
  ASSERT_EQ(diag_dpp_se_hash_sdt_tbl_wr(0, 4, 1, 2, 16, 9), 0u);
  u32 rec[DPP_SDT_REC_WORDS];
  ASSERT_EQ(dpp_soft_sdt_tbl_get(0, 4, rec), 0u);
  EXPECT_EQ((std::vector<u32>(rec, rec + 10)), (std::vector<u32>{3, 1, 2, 16, 9, 0, 0, 0, 0, 0}));
  ASSERT_EQ(diag_dpp_se_hash_sdt_tbl_wr_pre(0, 1, 1, 0x3FFFF, 3, 1), 0u);
  // The staged fields appear in words 5 to 9 of the record read back from the hardware table.
  ASSERT_EQ(diag_dpp_se_hash_sdt_tbl_wr(0, 5, 1, 2, 16, 9), 0u);
  ASSERT_EQ(dpp_sdt_tbl_read(0, 5, rec), 0u);
  EXPECT_EQ((std::vector<u32>(rec, rec + 10)), (std::vector<u32>{3, 1, 2, 16, 9, 1, 1, 0x3FFFF, 3, 1}));
  ASSERT_EQ(diag_dpp_se_porttbl_sdt_tbl_wr(0, 6, 1), 0u);
  prints();
  // Only SDTs of type 3 are listed, so port table SDT 6 is left out.
  ASSERT_EQ(diag_dpp_se_sdt_tbl_prt_type(0, 3), 0u);
  const std::string out = prints();
  EXPECT_NE(out.find("sdt_no[4] type[3]"), std::string::npos);
  EXPECT_NE(out.find("sdt_no[5] type[3]"), std::string::npos);
  EXPECT_EQ(out.find("sdt_no[6]"), std::string::npos);
  // A reversed range returns 0x1205. Deleting 4 to 6 zeroes both words of SDT 5.
  EXPECT_EQ(diag_dpp_se_sdt_tbl_del_range(0, 10, 9), 0x1205u);
  ASSERT_EQ(diag_dpp_se_sdt_tbl_del_range(0, 4, 6), 0u);
  EXPECT_EQ(npsdk::sdt_words(0, 5), (std::vector<u32>{0, 0}));
  // SDT 256 is out of range and returns 1. The LPM write with these arguments also returns 1.
  EXPECT_EQ(diag_dpp_se_sdt_tbl_prt(0, 256), 1u);
  EXPECT_EQ(diag_dpp_se_lpm_sdt_tbl_wr(0, 1, 0, 4, 0, 0), 1u);
}

// ---------------------------------------------------------------- status, TLB, resources

TEST_F(SeDiagTest, TlbFlagsRoundTrip) {
  // Flag mask 0x3F sets all six flags, and int_mode is printed as 2.
  ASSERT_EQ(diag_dpp_tlb_global_cfg_set(0, 0x3F, 2), 0u);
  ASSERT_EQ(diag_dpp_tlb_global_cfg_prt(0), 0u);
  EXPECT_EQ(prints(), "map_enable=1,tlb_en=1\nint_en=1,int_mode=2\nop_con_open=1,output_sel=1,regslice_en=1\n");
  // The eight staged values print in order as mask_h, mask_l, va_h, va_l, pa_h2, pa_h1, pa_h0,
  // pa_l.
  ASSERT_EQ(diag_dpp_tlb_entry_cfg_pre(1, 2, 3, 4, 5, 6, 7, 8), 0u);
  ASSERT_EQ(diag_dpp_tlb_entry_cfg_set(0, 3, 0x101, 0, 1), 0u);
  ASSERT_EQ(diag_dpp_tlb_entry_cfg_prt(0, 3), 0u);
  EXPECT_EQ(prints(),
            "entry_num:0,va_width:0,pa_width:0\nTLB entry valid[1],wr_valid[0],rd_valid[1]\nmask_h:0x1,mask_l:0x2\n"
            "va_h:0x3,va_l:0x4\npa_h2:0x5,pa_h1:0x6,pa_h0:0x7,pa_l:0x8\n");
}

TEST_F(SeDiagTest, StatusPrintsReadTheirGettersInOrder) {
  // Stored values are printed in swapped pairs: store {1, 2} prints type 2 and status 1, and the
  // switch flags print 11, 10, 13, 12.
  npsdk::se_store_set(0, "tlb_rw_err", {}, {1, 2});
  npsdk::se_store_set(0, "tlb_swit_flag", {}, {10, 11, 12, 13});
  ASSERT_EQ(diag_dpp_tlb_status_prt(0), 0u);
  const std::string out = prints();
  EXPECT_NE(out.find("rw_err_type=2,rw_err_status=1,"), std::string::npos);
  EXPECT_NE(out.find("pa_va_swit0_flag=11,pa_va_swit1_flag=10,va_pa_swit0_flag=13,va_pa_swit1_flag=12\n"),
            std::string::npos);
  npsdk::fail_driver(9, 0x31);  // the FIFO print stops after the lines before it
  EXPECT_EQ(diag_dpp_se_fifo_depth_val_init_prt(0), 0x31u);
  // Eight lines are printed before the armed failure and none after it.
  EXPECT_EQ(prints(),
            "kschd_as_pful_cfg = 0x0 \nkschd_dir_pful_cfg = 0x0 \nkschd_as_ept_cfg = 0x0 \n"
            "kschd_cpu_arbi_pful_cfg = 0x0 \nkschd_pbu_pful_cfg = 0x0 \nsmmu1_cfg_cash_addr_pful_cfg = 0x0 \n"
            "smmu1_cache_rsp_rr_fifo_cfg = 0x0 \nsrch_fifo_pfull_assert = 0x0 srch_fifo_pfull_negate = 0x0 \n");
}

TEST_F(SeDiagTest, ResourcePrints) {
  // With no resources attached, the print returns 0x1201.
  EXPECT_EQ(diag_dpp_se_ddr_res_prt(0, 1), 0x1201u);
  // In this record, word 0 is the SDT number, word 2 the base address and word 8 the depth. Words
  // 4 and 6 supply the rw_len and ecc_en values of 1.
  const u32 ddr[DPP_SE_RES_DDR_WORDS] = {7, 0, 0x400, 0, 1, 0, 1, 0, 0x800};
  DPP_SE_RES_T res{};
  res.ddr_num = 1;
  res.ddr = ddr;
  npsdk::se_res_attach(0, 1, &res);
  prints();
  ASSERT_EQ(diag_dpp_se_ddr_res_prt(0, 1), 0u);
  EXPECT_EQ(prints(),
            "#######################NON_STD_NIC_RES:DDR table info DDR_NUM[1]#######################\n"
            "[sdt7]:baddr=0x400 tbl_depth=0x800 rw_len=1(0:128b 1:256b 2:512b) ecc_en=1\n");
  res.eram_num = 2;  // a count without its list
  EXPECT_EQ(diag_dpp_se_eram_res_prt(0, 1), 0x1201u);
}

TEST_F(SeDiagTest, AclIndexPrintStaysInsideItsBuffer) {
  // SDT 3 is an eRAM table with a depth of 17.
  ASSERT_EQ(diag_dpp_se_eram_sdt_tbl_wr(0, 3, 1, 0, 17, 0), 0u);
  std::vector<u32> idx(40);
  for (u32 i = 0; i < idx.size(); ++i) idx[i] = i;
  npsdk::acl_index_set(0, 3, 9, idx);  // more than the table's depth of 17
  prints();
  ASSERT_EQ(diag_dpp_acl_index_prt(0, 0, 3, 9), 0u);
  std::string want = "eram_sdt=3 vport=0x9 index_num=17,index:\n";
  // Printing stops at the depth of 17 and breaks the line after every sixteenth index. A final
  // newline follows the list.
  for (u32 i = 0; i < 17; ++i) want += "[" + std::to_string(i) + "] " + (i == 15 ? "\n" : "");
  EXPECT_EQ(prints(), want + "\n");
  ASSERT_EQ(diag_dpp_se_porttbl_sdt_tbl_wr(0, 4, 0), 0u);
  // SDT 4 is a port table, so the ACL index print refuses it with 1.
  EXPECT_EQ(diag_dpp_acl_index_prt(0, 0, 4, 9), 1u);
}

}  // namespace
