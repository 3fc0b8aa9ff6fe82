// The search-engine models of the core stand-in: eRAM widths, DDR entries,
// ETCAM units, SDT descriptors and the table-made driver stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dpp_ppu.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_se_sim.h"
#include "npsdk_sim.h"

namespace {

class SeModelTest : public ::testing::Test {
 protected:
  void SetUp() override { npsdk::reset(); }
  void TearDown() override { npsdk::reset(); }
};

TEST_F(SeModelTest, EramWidthModesShareOneRow) {
  const u32 w64[2] = {0xA, 0xB};
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 0x10, 1, DPP_SE_ERAM_W64, w64), 0u);  // the row's high half
  const u32 w32[1] = {0xC};
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 0x10, 0, DPP_SE_ERAM_W32, w32), 0u);  // word 3
  const u32 one[1] = {1};
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 0x10, 33, DPP_SE_ERAM_W1, one), 0u);  // bit 1 of word 2
  EXPECT_EQ(npsdk::eram_row(0, 0x10), (std::vector<u32>{0xA, 0xB, 2, 0xC}));
  u32 out[4] = {};
  ASSERT_EQ(dpp_se_smmu0_ind_read(0, 0x10, 1, DPP_SE_ERAM_W64, 1, out), 0u);  // read and clear
  EXPECT_EQ(out[0], 0xAu);
  EXPECT_EQ(out[1], 0xBu);
  EXPECT_EQ(npsdk::eram_row(0, 0x10), (std::vector<u32>{0, 0, 2, 0xC}));
  // entry 4 of 32 bits lies in the next row
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 0x10, 4, DPP_SE_ERAM_W32, w32), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 0x11)[3], 0xCu);
  EXPECT_EQ(dpp_se_smmu0_ind_write(0, 0x7FFFF, 1, DPP_SE_ERAM_W128, out), DPP_SE_ERR_ADDR);
  EXPECT_EQ(dpp_se_smmu0_ind_read(0, 0, 0, 4, 0, out), DPP_SE_ERR_ADDR);
}

TEST_F(SeModelTest, DdrEntriesLandInTheirRow) {
  const u32 w[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(dpp_se_smmu1_data_ind_write(0, 0, 0, 3, 1, 0, 3, w), 0u);  // 256-bit entry 3: row 1, second half
  EXPECT_EQ(npsdk::ddr_row(0, 3, 1), (std::vector<u32>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  u32 r[16];
  ASSERT_EQ(dpp_se_smmu1_data_ind_read(0, 3, 1, r), 0u);
  EXPECT_EQ(r[8], 1u);
  u8 bytes[64];
  ASSERT_EQ(dpp_se_smmu1_ddr_read(0, (3u << 10) + 1, bytes), 0u);  // np_route's view of the same row
  EXPECT_EQ(bytes[35], 1u);
  EXPECT_EQ(dpp_se_smmu1_data_ind_write(0, 0, 0, 3, 2, 0, 0, w), DPP_SE_ERR_ADDR);
  EXPECT_EQ(dpp_se_smmu1_data_ind_read(0, 0xFFFFFFFF, 0, r), DPP_SE_ERR_ADDR);
}

TEST_F(SeModelTest, EtcamUnitsFollowTheMask) {
  u8 data[80], mask[80];
  for (u32 i = 0; i < 80; ++i) {
    data[i] = static_cast<u8>(i);
    mask[i] = static_cast<u8>(0x80 | i);
  }
  DPP_ETCAM_ENTRY_T e{1, data, mask};  // 320 bits: four units
  ASSERT_EQ(dpp_etcam_entry_add(0, 9, 3, 0xF0, 0, &e), 0u);
  EXPECT_EQ(npsdk::etcam_unit(0, 3, 9, 7)[0], 0u);   // the highest unit first
  EXPECT_EQ(npsdk::etcam_unit(0, 3, 9, 4)[0], 30u);
  EXPECT_TRUE(npsdk::etcam_unit(0, 3, 9, 3).empty());
  u8 rd[80] = {}, rm[80] = {};
  DPP_ETCAM_ENTRY_T g{1, rd, rm};
  ASSERT_EQ(dpp_etcam_entry_get(0, 9, 3, 0xF0, 0, &g), 0u);
  EXPECT_EQ(0, std::memcmp(rd, data, 40));
  EXPECT_EQ(0, std::memcmp(rm, mask, 40));
  EXPECT_EQ(dpp_etcam_entry_add(0, 512, 3, 1, 0, &e), DPP_SE_ERR_ADDR);
}

// The memory faults of the models, on the words as their reads hand them back.
TEST_F(SeModelTest, StuckBitsAndLostWritesActWhereTheModelsStore) {
  // eRAM: word 0 is the row's most significant word.
  const u32 zero[16] = {};
  npsdk::mem_stuck_bit(0, npsdk::MemEram, 5, 0, 31, 1);
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 5, 0, DPP_SE_ERAM_W128, zero), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 5), (std::vector<u32>{0x80000000, 0, 0, 0}));
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 4, 0, DPP_SE_ERAM_W128, zero), 0u);  // another row
  EXPECT_EQ(npsdk::eram_row(0, 4), (std::vector<u32>{0, 0, 0, 0}));
  npsdk::eram_row_set(0, 6, {1, 2, 3, 4});
  npsdk::mem_lost_write(0, npsdk::MemEram, 6);
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 6, 0, DPP_SE_ERAM_W128, zero), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 6), (std::vector<u32>{1, 2, 3, 4}));

  // DDR: 256-bit entry 7 is the second half of row 3 (device type 2).
  npsdk::mem_stuck_bit(0, npsdk::MemDdr, npsdk::ddr_cell(2, 3), 9, 0, 1);
  ASSERT_EQ(dpp_se_smmu1_data_ind_write(0, 0, 0, 2, 1, 0, 7, zero), 0u);
  u32 row[16] = {};
  ASSERT_EQ(dpp_se_smmu1_data_ind_read(0, 2, 3, row), 0u);
  EXPECT_EQ(row[9], 1u);
  npsdk::mem_lost_write(0, npsdk::MemDdr, npsdk::ddr_cell(2, 4));
  const u32 ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(dpp_se_smmu1_data_ind_write(0, 0, 0, 2, 1, 0, 8, ones), 0u);
  ASSERT_EQ(dpp_se_smmu1_data_ind_read(0, 2, 4, row), 0u);
  EXPECT_EQ(row[0], 0u);

  // eTCAM: word 0 is key bytes 0..3 (byte 0 on top), word 39 mask bytes 76..79.
  npsdk::mem_stuck_bit(0, npsdk::MemEtcam, 1 * 512 + 2, 0, 31, 1);
  npsdk::mem_stuck_bit(0, npsdk::MemEtcam, 1 * 512 + 2, 39, 0, 1);
  u8 key[80] = {}, mask[80] = {};
  DPP_ETCAM_ENTRY_T e{0, key, mask};
  ASSERT_EQ(dpp_etcam_entry_add(0, 2, 1, 0xFF, 1, &e), 0u);
  u8 rk[80] = {}, rm[80] = {};
  DPP_ETCAM_ENTRY_T g{0, rk, rm};
  ASSERT_EQ(dpp_etcam_entry_get(0, 2, 1, 0xFF, 1, &g), 0u);
  EXPECT_EQ(rk[0], 0x80);
  EXPECT_EQ(rm[79], 0x01);
  EXPECT_EQ(std::count(rk, rk + 80, 0), 79);
  EXPECT_EQ(std::count(rm, rm + 80, 0), 79);
  npsdk::mem_lost_write(0, npsdk::MemEtcam, 3);
  ASSERT_EQ(dpp_etcam_entry_add(0, 3, 0, 0xFF, 1, &e), 0u);
  EXPECT_TRUE(npsdk::etcam_unit(0, 0, 3, 0).empty());

  // SDT: the copy of cluster 2 only; a lost write keeps cluster 4's old copy.
  npsdk::mem_stuck_bit(0, npsdk::MemSdt, 2 * 256 + 9, 0, 0, 1);
  npsdk::mem_lost_write(0, npsdk::MemSdt, 4 * 256 + 9);
  const u32 sdt[2] = {0x10, 0x20};
  ASSERT_EQ(dpp_ppu_sdt_tbl_write(0, 0, 9, sdt), 0u);
  u32 got[2] = {};
  ASSERT_EQ(dpp_ppu_sdt_tbl_read(0, 2, 9, got), 0u);
  EXPECT_EQ(got[0], 0x11u);
  EXPECT_EQ(got[1], 0x20u);
  ASSERT_EQ(dpp_ppu_sdt_tbl_read(0, 1, 9, got), 0u);
  EXPECT_EQ(got[0], 0x10u);
  ASSERT_EQ(dpp_ppu_sdt_tbl_read(0, 4, 9, got), 0u);
  EXPECT_EQ(got[0], 0u);

  // Flow/PC record: fields in record order.
  npsdk::mem_stuck_bit(0, npsdk::MemFlowpc, 7, 3, 7, 1);
  npsdk::mem_lost_write(0, npsdk::MemFlowpc, 8);
  const u32 rec[4] = {0, 0x123, 1, 0x12};
  ASSERT_EQ(dpp_pktrx_flowpc_table_set(0, 7, rec), 0u);
  ASSERT_EQ(dpp_pktrx_flowpc_table_set(0, 8, rec), 0u);
  EXPECT_EQ(npsdk::pktrx_flowpc(0, 7), (std::vector<u32>{0, 0x123, 1, 0x92}));
  EXPECT_FALSE(npsdk::pktrx_flowpc(0, 8).has_value());

  // Another device keeps its memories whole; reset clears every fault.
  ASSERT_EQ(dpp_se_smmu0_ind_write(1, 5, 0, DPP_SE_ERAM_W128, zero), 0u);
  EXPECT_EQ(npsdk::eram_row(1, 5), (std::vector<u32>{0, 0, 0, 0}));
  npsdk::reset();
  ASSERT_EQ(dpp_se_smmu0_ind_write(0, 5, 0, DPP_SE_ERAM_W128, zero), 0u);
  EXPECT_EQ(npsdk::eram_row(0, 5), (std::vector<u32>{0, 0, 0, 0}));
}

TEST_F(SeModelTest, HashSdtDescriptorRoundTrips) {
  const u32 rec[10] = {3, 2, 1, 48, 31, 1, 0, 0x7FFFF, 3, 1};
  ASSERT_EQ(dpp_sdt_tbl_write(0, 200, 3, rec, 0), 0u);
  const std::vector<u32> w = npsdk::sdt_words(0, 200);
  u32 back[10];
  ASSERT_EQ(dpp_sdt_tbl_data_parser(w[0], w[1], back), 0u);
  EXPECT_EQ(std::vector<u32>(back, back + 10), std::vector<u32>(rec, rec + 10));
  EXPECT_EQ(dpp_sdt_tbl_type_get(0, 200), 3u);
  EXPECT_EQ(dpp_sdt_tbl_write(0, 256, 3, rec, 0), DPP_SE_ERR_ADDR);
}

TEST_F(SeModelTest, TableStoresLogAndFail) {
  ASSERT_EQ(dpp_se_smmu1_hash_tbl_cfg_set(0, 2, 5, 1, 0x300), 0u);
  u32 first = 9, ecc = 0, baddr = 0;
  ASSERT_EQ(dpp_se_smmu1_hash_tbl_cfg_get(16, 2, 5, &first, &ecc, &baddr), 0u);  // slot 0 again
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(ecc, 1u);
  EXPECT_EQ(baddr, 0x300u);
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_se_smmu1_hash_tbl_cfg_get(16,2,5)");
  EXPECT_EQ(dpp_se_smmu1_hash_tbl_cfg_get(0, 2, 5, &first, nullptr, &baddr), PLIX_PAR_CHK_POINT_NULL);
  npsdk::driver_log(false);
  npsdk::fail_driver(2, 0x66);
  EXPECT_EQ(dpp_se_rd_done_period_get(0, &first), 0u);
  EXPECT_EQ(dpp_se_rd_done_period_get(0, &first), 0x66u);
  npsdk::driver_log(true);
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_se_smmu1_hash_tbl_cfg_get(16,2,5)");  // nothing logged while off
}

// Built once, returned to before each run: rows and settings written after
// the checkpoint come back, pages made after it go, and a second rollback
// still finds the checkpoint's copy.
TEST_F(SeModelTest, RollbackReturnsTheLpmModelsToTheirCheckpoint) {
  const u32 alg = DPP_ROUTE_RAM_HW_BASE | 0x200;
  u8 kept[DPP_SE_ITEM_BYTES], other[DPP_SE_ITEM_BYTES], back[DPP_SE_ITEM_BYTES];
  std::memset(kept, 0x5A, sizeof kept);
  std::memset(other, 0xC3, sizeof other);
  ASSERT_EQ(dpp_se_write32(0, 0x148, 6), 0u);
  ASSERT_EQ(dpp_se_alg_ind_write(0, alg, 512, kept), 0u);
  ASSERT_EQ(dpp_se_smmu1_ddr_write(0, 0x1000, kept), 0u);
  const size_t bytes = npsdk::lpm_model_bytes(0);
  ASSERT_TRUE(npsdk::se_lpm_checkpoint());
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(dpp_se_write32(0, 0x148, 1), 0u);
    ASSERT_EQ(dpp_se_write32(0, 0x150, 2), 0u);
    ASSERT_EQ(dpp_se_alg_ind_write(0, alg, 512, other), 0u);
    const u8 zero[DPP_SE_ITEM_BYTES] = {};
    ASSERT_EQ(dpp_se_smmu1_ddr_write(0, 0x1000, zero), 0u);  // a clear is a write too
    ASSERT_EQ(dpp_se_smmu1_ddr_write(0, 0x400000, other), 0u);  // a page of its own
    EXPECT_GT(npsdk::lpm_model_bytes(0), bytes);
    npsdk::se_lpm_rollback();
    u32 v = 0;
    ASSERT_EQ(dpp_se_read32(0, 0x148, &v), 0u);
    EXPECT_EQ(v, 6u);
    ASSERT_EQ(dpp_se_read32(0, 0x150, &v), 0u);
    EXPECT_EQ(v, 0u);
    ASSERT_EQ(dpp_se_alg_ind_read(0, alg, 512, back), 0u);
    EXPECT_EQ(std::memcmp(back, kept, sizeof back), 0);
    ASSERT_EQ(dpp_se_smmu1_ddr_read(0, 0x1000, back), 0u);
    EXPECT_EQ(std::memcmp(back, kept, sizeof back), 0);
    ASSERT_EQ(dpp_se_smmu1_ddr_read(0, 0x400000, back), 0u);
    EXPECT_EQ(back[0], 0u);
    EXPECT_EQ(npsdk::lpm_model_bytes(0), bytes);
  }
  npsdk::reset();  // forgets the checkpoint: a rollback now empties the models
  ASSERT_EQ(dpp_se_smmu1_ddr_write(0, 0x1000, kept), 0u);
  npsdk::se_lpm_rollback();
  EXPECT_EQ(npsdk::lpm_model_bytes(0), 0u);
}

// A reset empties only the devices reached since the last one: each must
// come back empty, whichever slot it is.
TEST_F(SeModelTest, ResetEmptiesTheMemoriesOfEveryDeviceReached) {
  const u32 w[4] = {1, 2, 3, 4};
  for (u32 dev : {0u, 3u, 15u}) ASSERT_EQ(dpp_se_smmu0_ind_write(dev, 0x20, 0, DPP_SE_ERAM_W128, w), 0u);
  npsdk::reset();
  for (u32 dev : {0u, 3u, 15u}) EXPECT_EQ(npsdk::eram_row(dev, 0x20), (std::vector<u32>{0, 0, 0, 0})) << dev;
  ASSERT_EQ(dpp_se_smmu0_ind_write(3, 0x20, 0, DPP_SE_ERAM_W128, w), 0u);
  npsdk::reset();
  EXPECT_EQ(npsdk::eram_row(3, 0x20), (std::vector<u32>{0, 0, 0, 0}));
}

}  // namespace
