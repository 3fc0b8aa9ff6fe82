// OAM interrupts, session bases and entries, templates and statistics against
// the register model and the driver stores.
#include <cstring>

#include "dpp_oam.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

class OamSessionTest : public NpModuleTest {};

// Reads one row of a register in the model on device 0, without going through the driver.
std::vector<u32> peek(u32 reg, u32 row = 0) { return npsdk::reg_peek(0, reg, 0, row); }

TEST_F(OamSessionTest, InterruptMaskFlagAndStatusBytes) {
  // Closing writes eight fields: 0 into the first two and 1 into the other six. Opening writes 0
  // into all eight.
  ASSERT_EQ(dpp_oam_int_close(0), 0u);
  EXPECT_EQ(peek(1883), (std::vector<u32>{0, 0, 1, 1, 1, 1, 1, 1}));
  ASSERT_EQ(dpp_oam_int_open(0), 0u);
  EXPECT_EQ(peek(1883), std::vector<u32>(8, 0));
  npsdk::journal_clear();
  // Flag 2 is refused with 0x1206 before any register access.
  EXPECT_EQ(dpp_oam_int_mask_flag_set(0, 2), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());

  // tpma and ethoam set: bytes are tpma, ethma, bfd, tpbfd, ethoam, tpoam.
  npsdk::reg_poke(0, 1878, 0, 0, {1, 0, 0, 1, 0, 0});
  DPP_OAM_INT_STATUS_T st{};
  ASSERT_EQ(dpp_oam_int_get(0, &st), 0u);
  // The register fields come in the order tpma, ethma, bfd, ethoam, tpbfd, tpoam, as the handle
  // test shows. The getter swaps fields 3 and 4, so register field 3 (ethoam) lands in byte 4.
  const u8 expect[6] = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(&st, expect, 6), 0);

  // The mask read comes before the null check.
  npsdk::journal_clear();
  // The null output is found only after the mask register has been read once.
  EXPECT_EQ(dpp_oam_int_mask_get(0, nullptr), 0x1201u);
  EXPECT_EQ(npsdk::count(Op::Read, 1883), 1u);
}

TEST_F(OamSessionTest, Int0ClearTypeRecordOrder) {
  const DPP_OAM_INT0_CLR_TYPE_T t{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(dpp_oam_int0_clr_type_set(0, &t), 0u);
  // The members {1..6} are stored as fields {5, 6, 1, 3, 2, 4}. The getter undoes this mapping, so
  // the record comes back equal.
  EXPECT_EQ(peek(1881), (std::vector<u32>{5, 6, 1, 3, 2, 4}));
  DPP_OAM_INT0_CLR_TYPE_T back{};
  ASSERT_EQ(dpp_oam_int0_clr_type_get(0, &back), 0u);
  EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
}

TEST_F(OamSessionTest, HandleTracesFieldsInItsOrder) {
  npsdk::reg_poke(0, 1878, 0, 0, {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(dpp_oam_int0_handle(0), 0u);
  // The int0 bits are traced in the order bfd, tpbfd, ethoam, tpoam, and then the int1 bits in the
  // order ethma, tpma. Each value is traced as the register field it came from.
  EXPECT_EQ(traces(),
            "dpp_oam_int0.bfd_int:0x00000002.\ndpp_oam_int0.tpbfd_int:0x00000004.\n"
            "dpp_oam_int0.ethoam_int:0x00000003.\ndpp_oam_int0.tpoam_int:0x00000005.\n"
            "dpp_oam_int1.ethma_int:0x00000001.\ndpp_oam_int1.tpma_int :0x00000000.\n");
}

// The read returns its own address as the value, so the result shows which address was read.
u32 pcie_read(u32, u32 addr, u32, u32 *out) {
  *out = addr;
  return 0;
}

TEST_F(OamSessionTest, PersenWordsAndBitmapRows) {
  u32 st = 0;
  // Session 128 is refused with 0x1206. With no direct read function set, a valid session returns
  // 1.
  EXPECT_EQ(dpp_oam_int0_persen_status_get(0, 128, &st), 0x1206u);
  EXPECT_EQ(dpp_oam_int0_persen_status_get(0, 1, &st), 1u);  // no direct read function
  npsdk::set_pcie_read_fun(0, pcie_read);
  ASSERT_EQ(dpp_oam_int1_persen_status_get(0, 2, &st), 0u);
  EXPECT_EQ(st, 0x707008u);

  // Session 13 lies in int0 row 3.
  npsdk::mem_preload(0, DPP_OAM_TBL_INT0, 3, {0x2000});
  npsdk::journal_clear();
  // Session 13 is in row 3 (13 >> 2) at bit 13 & 3 = 1. The mask passed is therefore 2, and 2
  // appears next to the table and row in the recorded fields.
  ASSERT_EQ(dpp_oam_int0_bitmap_status_get(0, 13, 1u << (13 & 3), &st), 0u);
  EXPECT_EQ(st, 0x2000u);
  EXPECT_EQ(npsdk::journal()[0].fields, (std::vector<u32>{1, 2, DPP_OAM_TBL_INT0, 3}));
  // A zero mask is refused with 0x1205.
  EXPECT_EQ(dpp_oam_int0_bitmap_status_get(0, 13, 0, &st), 0x1205u);
  npsdk::journal_clear();
  ASSERT_EQ(dpp_oam_int1_bitmap_status_clr(0, 13, 0), 0u);
  EXPECT_EQ(npsdk::journal()[0].fields, (std::vector<u32>{0, 0, DPP_OAM_TBL_INT1, 3}));
}

TEST_F(OamSessionTest, BasesGiveGlobalIds) {
  ASSERT_EQ(dpp_oam_chk_base_haddr_set(0, DPP_BFD_PKT_TYPE, 100), 0u);
  EXPECT_EQ(peek(1861), std::vector<u32>{100});
  // The global id is the base plus the session: 100 + 5 = 105.
  EXPECT_EQ(dpp_oam_chk_gsession_id_get(0, DPP_BFD_PKT_TYPE, 5), 105u);
  // Type 16 is refused both here and by chkcfg_set, with 0x1206.
  EXPECT_EQ(dpp_oam_chk_gsession_id_get(0, 16, 5), 0x1206u);
  DPP_OAM_CHKCFG_T cfg{};
  cfg.pkt_type = 16;
  EXPECT_EQ(dpp_oam_chkcfg_set(0, 5, &cfg), 0x1206u);

  // Setting the check base for type 2 returns 1 and stores nothing, so the id for type 2, session
  // 0 stays 0.
  EXPECT_EQ(dpp_oam_chk_base_haddr_set(0, 2, 7), 1u);
  EXPECT_EQ(dpp_oam_chk_gsession_id_get(0, 2, 0), 0u);
  ASSERT_EQ(dpp_oam_tx_base_haddr_set(0, 2, 40), 0u);
  npsdk::journal_clear();
  u32 haddr = 0;
  ASSERT_EQ(dpp_oam_tx_base_haddr_get(0, 2, &haddr), 0u);
  EXPECT_EQ(haddr, 40u);
  // The tx base is returned from the driver's copy, so the getter makes no register access.
  EXPECT_TRUE(npsdk::journal().empty());

  haddr = 0x55;
  // For type 2 the getter returns success and leaves the output at its old value.
  EXPECT_EQ(dpp_oam_ma_chk_base_haddr_get(0, 2, &haddr), 0u);
  EXPECT_EQ(haddr, 0x55u);
  // A failed base write keeps the old copy.
  npsdk::fail_access(1, 0x99, 1865);
  EXPECT_EQ(dpp_oam_tx_base_haddr_set(0, DPP_BFD_PKT_TYPE, 9), 0x99u);
  EXPECT_EQ(dpp_oam_tx_gsession_id_get(0, DPP_BFD_PKT_TYPE, 0), 0u);
}

TEST_F(OamSessionTest, TxEntryFlagsByType) {
  struct Case {
    u32 type;
    u32 words[3];
    u32 flags;
  };
  // The flags field is worked out from the type and its words: type 0 gives 0xD, type 8 gives
  // 0x23, and type 1 gives 0. The member 9 does not appear in the stored row.
  const Case cases[] = {{0, {1, 2, 1}, 0xD}, {8, {1, 3, 0}, 0x23}, {1, {1, 2, 1}, 0}};
  for (const Case &c : cases) {
    DPP_OAM_TXCFG_T cfg{1, c.type, 1, 1, 64, 3, 9, {c.words[0], c.words[1], c.words[2]}};
    ASSERT_EQ(dpp_oam_txcfg_set(0, 4, &cfg), 0u);
    EXPECT_EQ(peek(2008, 4), (std::vector<u32>{1, c.type, 64, 1, c.flags, 3, 0, 0})) << c.type;
    DPP_OAM_TXCFG_T back{};
    ASSERT_EQ(dpp_oam_txcfg_get(0, c.type, 4, &back), 0u);
    // Type words are compared only for types 0 and 8, because type 1 is not checked for them.
    if (c.type != 1) {
      EXPECT_EQ(back.type_word[0], c.words[0]);
      EXPECT_EQ(back.type_word[1], c.words[1]);
    }
    // The getter returns hd_ena_flag as 0 for all three types.
    EXPECT_EQ(back.hd_ena_flag, 0u);
  }
  DPP_OAM_TXCFG_T big{};
  big.pkt_len = 16001;
  npsdk::journal_clear();
  // A packet length of 16001 is refused with 0x1206 before any access.
  EXPECT_EQ(dpp_oam_txcfg_set(0, 0, &big), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());
}

TEST_F(OamSessionTest, CheckEntryClearMarksOrWipes) {
  const DPP_OAM_CHKCFG_T cfg{DPP_ETH_CCM_PKT_TYPE, 1, 0, 1, 0, 1, 77, 300, 0};
  ASSERT_EQ(dpp_oam_chkcfg_set(0, 3, &cfg), 0u);
  // Clearing with flag 1 only marks the entry: chk_en, group and timeout stay, and del_flag
  // becomes 1. Flag 0 wipes both words of the entry.
  ASSERT_EQ(dpp_oam_chkcfg_clr(0, DPP_ETH_CCM_PKT_TYPE, 3, 1), 0u);
  DPP_OAM_CHKCFG_T back{};
  ASSERT_EQ(dpp_oam_chkcfg_get(0, DPP_ETH_CCM_PKT_TYPE, 3, &back), 0u);
  EXPECT_EQ(back.chk_en, 1u);
  EXPECT_EQ(back.del_flag, 1u);
  EXPECT_EQ(back.group_id, 77u);
  EXPECT_EQ(back.time_out, 300u);
  ASSERT_EQ(dpp_oam_chkcfg_clr(0, DPP_ETH_CCM_PKT_TYPE, 3, 0), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_CHK, 3), (std::vector<u32>{0, 0}));
}

// The entry's stored type may differ from the caller's (another base): the
// marked entry is written back to the row the arguments name.
TEST_F(OamSessionTest, CheckEntryMarkWritesBackToItsOwnRow) {
  ASSERT_EQ(dpp_oam_chk_base_haddr_set(0, DPP_BFD_PKT_TYPE, 100), 0u);
  // Row 105 holds an entry whose stored type is 0 (base 0): its own row.
  npsdk::reg_poke(0, 2009, 0, 105, {0, 1, 0, 0, 0, 5, 6, 0, 0});
  // The BFD base is 100 and the session is 5, so the mark goes to field 3 of row 105. Row 5, which
  // the stored type 0 would name, stays all zeros.
  ASSERT_EQ(dpp_oam_chkcfg_clr(0, DPP_BFD_PKT_TYPE, 5, 1), 0u);
  EXPECT_EQ(peek(2009, 105)[3], 1u);
  EXPECT_EQ(peek(2009, 5), std::vector<u32>(9, 0));
}

TEST_F(OamSessionTest, ChipTemplateRowsAndLimit) {
  std::vector<u8> pkt(130);
  for (size_t i = 0; i < pkt.size(); ++i) pkt[i] = static_cast<u8>(i);
  // A session holds four rows of 32 bytes, so id 2 starts at row 8. Forty bytes fill rows 8 and 9,
  // and row 9 gets bytes 32 to 39 followed by zeros.
  ASSERT_EQ(dpp_oam_pkt_set(0, 0, 2, pkt.data(), 40), 0u);
  const auto calls = npsdk::driver_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "dpp_se_smmu1_data_ind_write(0,3,0,0,1,0,8)");
  EXPECT_EQ(calls[1], "dpp_se_smmu1_data_ind_write(0,3,0,0,1,0,9)");
  EXPECT_EQ(npsdk::smmu1_peek(0, 8)[0], 0x00010203u);  // bytes of each word reversed
  EXPECT_EQ(npsdk::smmu1_peek(0, 9), (std::vector<u32>{0x20212223, 0x24252627, 0, 0, 0, 0, 0, 0}));
  // A chip session holds 128 bytes: more would overwrite the next id's rows.
  EXPECT_EQ(dpp_oam_pkt_set(0, 0, 2, pkt.data(), 129), 0x1206u);
  EXPECT_EQ(dpp_oam_pkt_set(0, 0, 2, pkt.data(), 257), 0x1206u);
  EXPECT_EQ(npsdk::driver_calls().size(), 2u);
  ASSERT_EQ(dpp_oam_pkt_set(0, 0, 2, pkt.data(), 128), 0u);
  // 128 bytes take all four rows, which adds four calls to the earlier two.
  EXPECT_EQ(npsdk::driver_calls().size(), 6u);
}

TEST_F(OamSessionTest, SimulatedDeviceTakesOneMessage) {
  npsdk::set_dev_type(0, 0);
  const u8 pkt[5] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  // On the simulated device the whole template goes out as one Vpci message. The id goes in the
  // first word and the five bytes are padded to two words, which makes three fields.
  ASSERT_EQ(dpp_oam_pkt_set(0, 0, 7, pkt, 5), 0u);
  const auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].op, Op::Vpci);
  EXPECT_EQ(j[0].reg, 0xFFFFFE0u);
  const bool be = plix_comm_is_big_endian() != 0;
  // Each word travels with its bytes in big-endian order.
  EXPECT_EQ(j[0].fields.size(), 3u);
  if (!be) {
    EXPECT_EQ(j[0].fields, (std::vector<u32>{0x07000000, 0xA1A2A3A4, 0xA5000000}));
  }
  std::vector<u8> big(256, 1);
  // The simulated device accepts up to 256 bytes, not the chip's 128.
  EXPECT_EQ(dpp_oam_pkt_set(0, 0, 7, big.data(), 256), 0u);
  EXPECT_EQ(dpp_oam_pkt_set(0, 0, 7, big.data(), 257), 0x1206u);
}

TEST_F(OamSessionTest, CountersByStatisticsMode) {
  ASSERT_EQ(dpp_oam_chk_base_haddr_set(0, DPP_ETH_CCM_PKT_TYPE, 5), 0u);
  npsdk::stat_cnt_preload(0, 2, 11, {0x1, 0x2});
  u64 cnt = 0;
  ASSERT_EQ(dpp_oam_rx_stat_get(0, DPP_ETH_CCM_PKT_TYPE, 0, &cnt), 0u);
  // The session's global id is 5, and its receive counter is index 2 × 5 + 1 = 11. The first
  // counter word becomes the high half and the second the low half.
  EXPECT_EQ(cnt, 0x100000002ull);
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_stat_oam_cnt_get(0,2,0,11,0)");

  // After mode 1 is set, the same read passes 0 where it passed 2.
  ASSERT_EQ(dpp_oam_stat_addr_set(0, 0x4000, 1), 0u);
  EXPECT_EQ(npsdk::stat_oam(0).mode, 1u);
  EXPECT_EQ(npsdk::stat_oam(0).eram_baddr, 0x4000u);
  ASSERT_EQ(dpp_oam_rx_stat_get(0, DPP_ETH_CCM_PKT_TYPE, 0, &cnt), 0u);
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_stat_oam_cnt_get(0,0,0,11,0)");

  ASSERT_EQ(dpp_oam_tx_stat_clr(0, DPP_ETH_CCM_PKT_TYPE, 3), 0u);
  // The transmit counter of global session 3 is index 2 × 3 = 6. Its last argument is 1 where the
  // read had 0.
  EXPECT_EQ(npsdk::driver_calls().back(), "dpp_stat_oam_cnt_get(0,0,0,6,1)");

  // Mode 2 changes nothing.
  const auto before = npsdk::stat_oam(0);
  // Mode 2 leaves both the stored address and the stored mode as they were.
  ASSERT_EQ(dpp_oam_stat_addr_set(0, 0x9999, 2), 0u);
  EXPECT_EQ(npsdk::stat_oam(0).eram_baddr, before.eram_baddr);
  EXPECT_EQ(npsdk::stat_oam(0).mode, 1u);
}

TEST_F(OamSessionTest, BfdDebugUnpacksTheLmRow) {
  ASSERT_EQ(dpp_oam_lm_addr_set(0, 0x300, 2), 0u);
  ASSERT_EQ(dpp_oam_tx_base_haddr_set(0, DPP_BFD_PKT_TYPE, 20), 0u);
  // The tx base is 20 and the session is 1, so the LM row is 21.
  npsdk::smmu0_preload(0, 0x300, 21, {0x00050007, 9, 1, (1u << 19) | (1u << 4)});
  DPP_OAM_BFD_DEBUG_INTERVAL_T iv{};
  DPP_OAM_BFD_DEBUG_SEQ_T seq{};
  ASSERT_EQ(dpp_oam_bfd_debug_info_get(0, 1, DPP_BFD_PKT_TYPE, &iv, &seq), 0u);
  // The first word holds the lost count (5) in its high half and the last received id (7) in its
  // low half. The second word is the new sent id (9).
  EXPECT_EQ(seq.seqid_lost_cnt, 5u);
  EXPECT_EQ(seq.last_recv_seqid, 7u);
  EXPECT_EQ(seq.new_send_seqid, 9u);
  EXPECT_EQ(iv.max_recv_interval, (1u << 13) + 1);
  EXPECT_EQ(iv.min_recv_interval, 16u);
  const size_t calls = npsdk::driver_calls().size();
  // A null sequence output is refused with 0x1201 before any driver call.
  EXPECT_EQ(dpp_oam_bfd_debug_info_get(0, 1, DPP_BFD_PKT_TYPE, &iv, nullptr), 0x1201u);
  EXPECT_EQ(npsdk::driver_calls().size(), calls);
  ASSERT_EQ(dpp_oam_lm_stat_clr(0, DPP_BFD_PKT_TYPE, 1), 0u);
  // The LM clear zeroes all four words of row 21.
  EXPECT_EQ(npsdk::smmu0_peek(0, 0x300, 21), std::vector<u32>(4, 0));

  u32 a0 = 0, a1 = 0;
  // The null third output is found before any of the addresses is read.
  EXPECT_EQ(dpp_oam_odma_lm_eram_addr_get(0, &a0, &a1, nullptr), 0x1201u);
  ASSERT_EQ(dpp_oam_odma_lm_eram_addr_set(0, 1, 2, 3), 0u);
  EXPECT_EQ(npsdk::smmu0_odma_baddr(0, 2), 3u);
}

}  // namespace
