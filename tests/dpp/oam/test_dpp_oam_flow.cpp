// OAM flows, PON, init and backup, MA checks, RFC 2544 and debug prints.
#include <cstring>

#include "dpp_oam.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

// Exercises the OAM driver's flow settings, packet templates, PON settings, init, backup image, MA
// check entries, RFC 2544 settings and debug prints against the npsdk model, reading registers
// back with peek and table rows with mem_peek. Where a call is refused, the journal is cleared
// before it so an empty journal proves validation ended the call before any access. Faults from
// fail_access and fail_init_flag are armed just before the driver call they target, and printed
// output is checked through traces or capture_begin and captured_text.
class OamFlowTest : public NpModuleTest {};

std::vector<u32> peek(u32 reg, u32 row = 0) { return npsdk::reg_peek(0, reg, 0, row); }

TEST_F(OamFlowTest, ConfiguringAKindSwitchesOffTheOthers) {
  ASSERT_EQ(dpp_oam_fast_aging_txcfg_set(0, 3, 1, 5, 100, 7), 0u);
  // Fast aging on session 3 sets only the third field of row 3 of register 1906, with its
  // parameters 7 and 5 in the last two fields and the interval 100 in register 1907.
  EXPECT_EQ(peek(1906, 3), (std::vector<u32>{0, 0, 1, 0, 0, 0, 7, 5}));
  EXPECT_EQ(peek(1907, 3), std::vector<u32>{100});
  const DPP_OAM_TST_TXCFG_T tx{1, 1, 64, 9};
  ASSERT_EQ(dpp_oam_tst_txcfg_set(0, 3, &tx), 0u);
  // The TST setup on the same row clears the fast aging enable and parameters and sets only the
  // sixth field.
  EXPECT_EQ(peek(1906, 3), (std::vector<u32>{0, 0, 0, 0, 0, 1, 0, 0}));
  DPP_OAM_TST_TXCFG_T back{};
  ASSERT_EQ(dpp_oam_tst_txcfg_get(0, 3, &back), 0u);
  EXPECT_EQ(std::memcmp(&back, &tx, sizeof tx), 0);

  const DPP_OAM_TST_CHKCFG_T chk{1, 7};
  ASSERT_EQ(dpp_oam_tst_chkcfg_set(0, 2, &chk), 0u);
  // Register 1909 stores the session id before the enable, the reverse of the struct's order.
  EXPECT_EQ(peek(1909, 2), (std::vector<u32>{7, 1}));
  DPP_OAM_TST_CHKCFG_T chk_back{};
  ASSERT_EQ(dpp_oam_tst_chkcfg_get(0, 2, &chk_back), 0u);
  EXPECT_EQ(chk_back.chk_en, 1u);
  EXPECT_EQ(chk_back.session_id, 7u);

  DPP_OAM_BACKGROUD_FLOW_TXCFG_T bg{1, 1, 3, 2048};
  // 2048 is the longest background packet length accepted; 2049 is refused before any write.
  EXPECT_EQ(dpp_oam_backgroud_flow_txcfg_set(0, 1, &bg), 0u);
  bg.pktlen_len = 2049;
  npsdk::journal_clear();
  EXPECT_EQ(dpp_oam_backgroud_flow_txcfg_set(0, 1, &bg), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());
  // Session 10 is refused for the TM self test.
  EXPECT_EQ(dpp_oam_tm_self_test_txcfg_set(0, 10, 1, 1), 0x1206u);
}

TEST_F(OamFlowTest, TemplateRowsPrintsAndSlotLimit) {
  u8 pkt[200];
  for (u32 i = 0; i < sizeof pkt; ++i) pkt[i] = static_cast<u8>(i + 1);
  ASSERT_EQ(dpp_oam_tst_pkt_set(0, 2, pkt, 20), 0u);
  EXPECT_EQ(traces(), "dpp_oam_write PKT0: 0x04030201\n");
  // Slot 2 starts at row 16 (eight rows per slot) with four words per row, each word packing its
  // bytes with the first byte lowest: bytes 1 to 4 give 0x04030201.
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TST_PKT, 16), (std::vector<u32>{0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d}));
  // 20 bytes fill row 16 and one word of row 17; the rest of row 17 is zeroed.
  EXPECT_EQ(npsdk::mem_peek(0, DPP_OAM_TBL_TST_PKT, 17), (std::vector<u32>{0x14131211, 0, 0, 0}));
  npsdk::journal_clear();
  // A length of 0 succeeds and writes nothing.
  EXPECT_EQ(dpp_oam_tst_pkt_set(0, 2, pkt, 0), 0u);
  EXPECT_TRUE(npsdk::journal().empty());
  // A slot owns eight rows: 129 bytes would reach the next slot's first row.
  EXPECT_EQ(dpp_oam_tst_pkt_set(0, 2, pkt, 129), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());

  // The read-back reverses the bytes of each word it copied, and no more.
  u8 buf[8];
  std::memset(buf, 0xEE, sizeof buf);
  ASSERT_EQ(dpp_oam_tst_pkt_get(0, 2, buf, 6), 0u);
  // The first word comes back byte-reversed as 4, 3, 2, 1; the partial second word gives 5, 6 in
  // memory order, and the buffer past 6 bytes is untouched.
  EXPECT_EQ(std::vector<u8>(buf, buf + 8), (std::vector<u8>{4, 3, 2, 1, 5, 6, 0xEE, 0xEE}));
  std::vector<u8> big(300, 0xEE);
  npsdk::journal_clear();
  ASSERT_EQ(dpp_oam_tst_pkt_get(0, 2, big.data(), 300), 0u);
  // A 300-byte request reads only the slot's eight rows, so at most 128 bytes are copied and
  // big[128] keeps its fill.
  EXPECT_EQ(npsdk::count(Op::Write, 1843), 8u);
  EXPECT_EQ(big[128], 0xEE);

  // The TM self test writes its length first, then the template refuses it.
  EXPECT_EQ(dpp_oam_tm_self_test_pkt_set(0, 1, 1000, pkt), 0x1206u);
  // Register 1908 row 1 already holds the rejected 1000 in its second field.
  EXPECT_EQ(peek(1908, 1), (std::vector<u32>{0, 1000, 0}));
}

// The generators' templates of 129 to 256 bytes do not fit a slot: refused
// with the range message before the length register or any row is written.
TEST_F(OamFlowTest, GeneratorTemplatesBeyondTheSlotWriteNothing) {
  struct Case {
    const char *name;
    u32 (*set)(u32, u32, u32, const u8 *);
  };
  const Case cases[] = {{"dpp_oam_tm_self_test_pkt_set", dpp_oam_tm_self_test_pkt_set},
                        {"dpp_oam_ddr_self_test_pkt_set", dpp_oam_ddr_self_test_pkt_set},
                        {"dpp_oam_fast_aging_pkt_set", dpp_oam_fast_aging_pkt_set},
                        {"dpp_oam_backgroud_flow_pkt_set", dpp_oam_backgroud_flow_pkt_set},
                        {"dpp_oam_timing_aging_pkt_set", dpp_oam_timing_aging_pkt_set}};
  u8 pkt[256] = {};
  // Each generator must refuse both ends of the 129 to 256 range without writing anything, and
  // accept a full 128-byte slot.
  for (const Case &c : cases) {
    for (u32 len : {129u, 256u}) {
      npsdk::journal_clear();
      EXPECT_EQ(c.set(0, 1, len, pkt), 0x1206u) << c.name << " " << len;
      EXPECT_TRUE(npsdk::journal().empty()) << c.name << " " << len;
    }
    // 128 bytes fill the slot's eight rows and are taken.
    EXPECT_EQ(c.set(0, 1, 128, pkt), 0u) << c.name;
  }
  EXPECT_NE(traces().find("[Error:VALUE[0x81] INVALID] [min=0x0,max=0x80] ! FUNCTION :dpp_oam_fast_aging_pkt_set !"),
            std::string::npos);
}

TEST_F(OamFlowTest, PonBitsAndEntries) {
  ASSERT_EQ(dpp_oam_pon_laser_on_en_set(0, 5, 1), 0u);
  // Port 5 sets bit 5, giving 0x20.
  EXPECT_EQ(peek(1931), std::vector<u32>{0x20});
  // A value of 2 leaves the register as it was; 0 clears the bit.
  ASSERT_EQ(dpp_oam_pon_laser_on_en_set(0, 5, 2), 0u);
  EXPECT_EQ(peek(1931), std::vector<u32>{0x20});
  ASSERT_EQ(dpp_oam_pon_laser_on_en_set(0, 5, 0), 0u);
  EXPECT_EQ(peek(1931), std::vector<u32>{0});
  u32 en = 0;
  // Port 32 is past the 32 bits of one register and is refused.
  EXPECT_EQ(dpp_oam_pon_int_en_get(0, 32, &en), 0x1206u);
  // Master mode 1 sets all 32 bits; mode 2 leaves the register at zero.
  ASSERT_EQ(dpp_oam_ponall_master_cfg_set(0, 1), 0u);
  EXPECT_EQ(peek(1928), std::vector<u32>{0xFFFFFFFFu});
  ASSERT_EQ(dpp_oam_ponall_master_cfg_set(0, 2), 0u);
  EXPECT_EQ(peek(1928), std::vector<u32>{0});

  u8 pkt[100];
  for (u32 i = 0; i < 100; ++i) pkt[i] = static_cast<u8>(i);
  ASSERT_EQ(dpp_oam_pon_pkt_set(0, 3, pkt, 100), 0u);
  u8 back[10] = {};
  // The PON template reads back in the order it was written, with no byte reversal.
  ASSERT_EQ(dpp_oam_pon_pkt_get(0, 3, back, 10), 0u);
  EXPECT_EQ(std::memcmp(back, pkt, 10), 0);
  ASSERT_EQ(dpp_oam_pon_pkt_clr(0, 40), 0u);
  // Entry 40 can be cleared, but printing 64 bytes of it is refused.
  EXPECT_EQ(dpp_oam_pon_pkt_prt(0, 40, 64), 0x1206u);

  const u32 st[4] = {1, 2, 3, 4};
  ASSERT_EQ(dpp_oam_pon_bitmap_status_set(0, 7, st), 0u);
  u32 st_back[4] = {};
  ASSERT_EQ(dpp_oam_pon_bitmap_status_get(0, 7, st_back), 0u);
  EXPECT_EQ(std::memcmp(st, st_back, sizeof st), 0);
}

TEST_F(OamFlowTest, InitMarksTheDeviceOnlyWhenTheRamIsReady) {
  npsdk::reg_poke(0, 1876, 0, 0, {0});
  ASSERT_EQ(dpp_dev_init_flag_set(0, 0, 0x06), 0u);
  // With register 1876 at 0 init returns 1 and leaves the device flag at 0x06, yet register 1883
  // has already been written.
  EXPECT_EQ(dpp_oam_init(0), 1u);
  EXPECT_EQ(npsdk::init_flag(0), 0x06u);
  EXPECT_EQ(peek(1883), (std::vector<u32>{0, 0, 1, 1, 1, 1, 1, 1}));
  npsdk::reg_poke(0, 1876, 0, 0, {1});
  ASSERT_EQ(dpp_oam_init(0), 0u);
  // A ready RAM makes init OR in 0x80 and keep the earlier bits.
  EXPECT_EQ(npsdk::init_flag(0), 0x86u);

  // A fault on reading or on setting the init flag is returned by init as is, and the flag is left
  // at 0x06.
  for (auto op : {npsdk::InitFlagOp::Get, npsdk::InitFlagOp::Set}) {
    ASSERT_EQ(dpp_dev_init_flag_set(0, 0, 0x06), 0u);
    npsdk::fail_init_flag(op, 0x4D);
    EXPECT_EQ(dpp_oam_init(0), 0x4Du);
    EXPECT_EQ(npsdk::init_flag(0), 0x06u);
  }
}

TEST_F(OamFlowTest, GroupedSettersStopAtTheFirstRefusal) {
  const DPP_OAM_GLOBAL_EN_T en{1, 2, 1, 1, 1, 1};
  // The 2 in the second field is refused before register 1848 is written.
  EXPECT_EQ(dpp_oam_global_en_set(0, &en), 0x1206u);
  EXPECT_EQ(npsdk::count(Op::Write, 1848), 0u);
  const DPP_OAM_GRADING_TYPE_T g{3, 9, 1, 1};
  EXPECT_EQ(dpp_oam_grading_type_set(0, &g), 0x1206u);
  // Grading writes register 1857 with the 3 before checking the 9, so the refusal comes only after
  // that write and before register 1858.
  EXPECT_EQ(peek(1857), std::vector<u32>{3});
  EXPECT_EQ(npsdk::count(Op::Write, 1858), 0u);
}

TEST_F(OamFlowTest, BackupImageRestoresTheBases) {
  ASSERT_EQ(dpp_oam_chk_base_haddr_set(0, DPP_BFD_PKT_TYPE, 100), 0u);
  ASSERT_EQ(dpp_oam_tx_base_haddr_set(0, 3, 50), 0u);
  ASSERT_EQ(dpp_oam_ma_chk_base_haddr_set(0, 1, 7), 0u);
  u32 valid = 0, size = 0;
  u8 *image = nullptr;
  ASSERT_EQ(dpp_oam_glb_mgr_get(0, &valid, &size, &image), 0u);
  ASSERT_NE(image, nullptr);
  // The image is 136 bytes, 34 words; the BFD check base is word 8, TX base of session 3 is word
  // 16 + 3, and MA check base 1 is word 33.
  EXPECT_EQ(size, 136u);
  EXPECT_EQ(valid, 1u);
  u32 word = 0;
  std::memcpy(&word, image + 4 * 8, 4);
  EXPECT_EQ(word, 100u);
  std::memcpy(&word, image + 4 * (16 + 3), 4);
  EXPECT_EQ(word, 50u);
  std::memcpy(&word, image + 4 * 33, 4);
  EXPECT_EQ(word, 7u);
  ASSERT_EQ(dpp_oam_tx_base_haddr_set(0, 3, 0), 0u);
  // A size one short of 136 is refused with 1 and restores nothing: device 0 keeps its cleared
  // base.
  EXPECT_EQ(dpp_oam_glb_mgr_set(0, 135, image), 1u);
  EXPECT_EQ(dpp_oam_tx_gsession_id_get(0, 3, 0), 0u);
  // The full image restores the bases on device 1; the image is then freed with
  // ic_comm_free_memory by the caller.
  ASSERT_EQ(dpp_oam_glb_mgr_set(1, 136, image), 0u);
  EXPECT_EQ(dpp_oam_tx_gsession_id_get(1, 3, 0), 50u);
  ic_comm_free_memory(image);

  // Pointers are checked before anything is allocated.
  const u64 allocs = npsdk::alloc_count();
  EXPECT_EQ(dpp_oam_glb_mgr_get(0, &valid, &size, nullptr), 0x1201u);
  EXPECT_EQ(npsdk::alloc_count(), allocs);
}

TEST_F(OamFlowTest, FastSwitchHeader) {
  ASSERT_EQ(dpp_oam_fst_swch_head_set(0, 0x112233445566ull, 0xAABBCCDDEEFFull, 0x88), 0u);
  // Register 1917 holds the source MAC's low 16 bits above the 16-bit EtherType (0xEEFF0088); 1918
  // holds the source MAC's high 32 bits, 1919 the destination's low 32 and 1920 the destination's
  // high 16.
  EXPECT_EQ(peek(1917), std::vector<u32>{0xEEFF0088u});
  EXPECT_EQ(peek(1918), std::vector<u32>{0xAABBCCDDu});
  EXPECT_EQ(peek(1919), std::vector<u32>{0x33445566u});
  EXPECT_EQ(peek(1920), std::vector<u32>{0x1122u});
  u64 d = 0, s = 0;
  u32 e = 0;
  ASSERT_EQ(dpp_oam_fst_swch_head_get(0, &d, &s, &e), 0u);
  EXPECT_EQ(d, 0x112233445566ull);
  EXPECT_EQ(s, 0xAABBCCDDEEFFull);
  EXPECT_EQ(e, 0x88u);
  // An EtherType wider than 16 bits would overwrite source MAC bits.
  EXPECT_EQ(dpp_oam_fst_swch_head_set(0, 0, 0, 0x10000), 0x1206u);
  // The refused EtherType leaves register 1917 unchanged.
  EXPECT_EQ(peek(1917), std::vector<u32>{0xEEFF0088u});
}

TEST_F(OamFlowTest, MaKindsKeepTheSummaryEnable) {
  const DPP_OAM_MA_CONFIG_T ais{DPP_ETH_AIS_PKT_TYPE, 1, 7, 0};
  ASSERT_EQ(dpp_oam_ma_config_cfg_set(0, 6, &ais), 0u);
  DPP_OAM_MA_CHKCFG_T e{};
  ASSERT_EQ(dpp_oam_ma_chkcfg_get(0, 0, 6, &e), 0u);
  // Configuring AIS also sets the entry's ma_chk_en, while oam_type and err_lvl_en stay 0.
  EXPECT_EQ(e.ais_en, 1u);
  EXPECT_EQ(e.ais_interval, 7u);
  EXPECT_EQ(e.ma_chk_en, 1u);
  EXPECT_EQ(e.oam_type, 0u);
  EXPECT_EQ(e.err_lvl_en, 0u);

  const DPP_OAM_MA_CONFIG_T tst{DPP_ETH_TST_PKT_TYPE, 1, 1, 1};
  npsdk::journal_clear();
  EXPECT_EQ(dpp_oam_ma_config_cfg_set(0, 6, &tst), 0u);
  // The TST kind is accepted but makes no access at all.
  EXPECT_TRUE(npsdk::journal().empty());

  DPP_OAM_MA_CHKCFG_T out{};
  ASSERT_EQ(dpp_oam_ma_config_cfg_get(0, DPP_ETH_AIS_PKT_TYPE, 6, &out), 0u);
  EXPECT_EQ(out.ais_en, 1u);
  EXPECT_EQ(out.ma_chk_en, 1u);

  // Clearing the only kind with del_mode 1 leaves the entry to the engine.
  ASSERT_EQ(dpp_oam_ma_config_cfg_clr(0, DPP_ETH_AIS_PKT_TYPE, 6, 1), 0u);
  ASSERT_EQ(dpp_oam_ma_chkcfg_get(0, 0, 6, &e), 0u);
  EXPECT_EQ(e.ma_chk_en, 1u);
  EXPECT_EQ(e.del_flag, 1u);
  EXPECT_EQ(npsdk::count(Op::Write, 1843), 0u);
}

// The released entry's interrupt bit is the one of its global id's slot in the
// row, whatever the MA base.
TEST_F(OamFlowTest, MaReleaseClearsTheInterruptBitOfItsOwnId) {
  ASSERT_EQ(dpp_oam_ma_chk_base_haddr_set(0, 1, 2), 0u);
  const DPP_OAM_MA_CONFIG_T csf{DPP_TP_CSF_PKT_TYPE, 1, 4, 0};
  ASSERT_EQ(dpp_oam_ma_config_cfg_set(0, 5, &csf), 0u);  // id 7: row 1, slot 3
  npsdk::journal_clear();
  ASSERT_EQ(dpp_oam_ma_config_cfg_clr(0, DPP_TP_CSF_PKT_TYPE, 5, 0), 0u);
  // The MA base 2 plus MA 5 gives global id 7; four ids per row put it in row 7 / 4 = 1 at bit 7 %
  // 4 = 3, hence the mask 1 << 3 on INT1 row 1.
  EXPECT_EQ(peek(2010, 7)[1], 0u);  // ma_chk_en
  const auto j = npsdk::journal();
  bool seen = false;
  for (const auto &a : j)
    if (a.op == Op::Write && a.reg == 1843) {
      EXPECT_EQ(a.fields, (std::vector<u32>{0, 1u << 3, DPP_OAM_TBL_INT1, 1}));
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST_F(OamFlowTest, Rfc2544LengthsRatesAndTemplates) {
  struct Case {
    u32 len, blocks, pad;
  };
  for (const Case &c : {Case{64, 1, 64}, Case{128, 1, 0}, Case{129, 2, 127}}) {
    const DPP_OAM_2544_TXCFG_T cfg{1, 1000, c.len};
    ASSERT_EQ(dpp_oam_2544_txcfg_set(0, 9, &cfg), 0u);
    // The speed is stored as 4000 in the second field; the last two fields are ceil(len / 128)
    // blocks and the pad to the block boundary: 64 gives 1 and 64, 128 gives 1 and 0, 129 gives 2
    // and 256 - 129 = 127.
    EXPECT_EQ(peek(2011, 9), (std::vector<u32>{1, 4000, 0, c.blocks, c.pad}));
    DPP_OAM_2544_TXCFG_T back{};
    ASSERT_EQ(dpp_oam_2544_txcfg_get(0, 9, &back), 0u);
    EXPECT_EQ(back.pkt_len, c.len);
    EXPECT_EQ(back.speed, 1000u);
  }
  DPP_OAM_2544_TXCFG_T cfg{1, 300, 0};
  ASSERT_EQ(dpp_oam_2544_txcfg_set(0, 9, &cfg), 0u);
  // A speed of 300 is stored as 0, and reading it back is refused with 0x1205 and speed 0.
  EXPECT_EQ(peek(2011, 9)[1], 0u);
  DPP_OAM_2544_TXCFG_T back{7, 7, 7};
  EXPECT_EQ(dpp_oam_2544_txcfg_get(0, 9, &back), 0x1205u);
  EXPECT_EQ(back.speed, 0u);
  EXPECT_EQ(dpp_oam_rr_time_2_speed(0, 40001), 0x1206u);
  // A speed above the table is refused, never stored as an rr_time.
  cfg.speed = 4000001;
  npsdk::journal_clear();
  EXPECT_EQ(dpp_oam_2544_txcfg_set(0, 9, &cfg), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());

  const u8 pkt[3] = {0xB0, 0xB1, 0xB2};
  ASSERT_EQ(dpp_oam_2544_pkt_set(0, 4, pkt, 3), 0u);
  const auto words = npsdk::mem_peek(0, DPP_OAM_TBL_2544_PKT, 4);
  u8 first[4];
  std::memcpy(first, &words[0], 4);
  // On a little-endian host the stored word reads 0, B2, B1, B0: the bytes are packed
  // first-byte-highest with the unused low byte zeroed, unlike the TST template.
  EXPECT_EQ(std::vector<u8>(first, first + 4), (std::vector<u8>{0, 0xB2, 0xB1, 0xB0}));
  // 65 bytes are refused for a 2544 template.
  EXPECT_EQ(dpp_oam_2544_pkt_set(0, 4, pkt, 65), 0x1206u);

  npsdk::mem_preload(0, DPP_OAM_TBL_2544_TX_CNT, 2, {0x10005, 7});
  u64 cnt = 0;
  ASSERT_EQ(dpp_oam_2544_tx_stat_get(0, 2, &cnt), 0u);
  // Only the low 16 bits of the first word form the upper half: 0x10005 gives 5 << 32, plus 7.
  EXPECT_EQ(cnt, (5ull << 32) + 7);
}

TEST_F(OamFlowTest, DebugGroupsCatchesFifoAndHexDump) {
  for (u32 i = 0; i < 11; ++i) npsdk::reg_poke(0, std::vector<u32>{1979, 1980, 1998, 1999, 2000, 2001, 1978, 1981, 1982, 1983, 1984}[i], 0, 0, {i + 1});
  u32 ma[11] = {};
  npsdk::fail_access(2, 0xE5, 1980);
  npsdk::fail_access(1, 0xE5, 1980);
  ASSERT_EQ(dpp_oam_debug_detail_ma_cnt_rd(0, ma), 0u);
  // The faults on register 1980 put their code 0xE5 into that counter's slot while the call still
  // returns 0 and reads the other ten.
  EXPECT_EQ(std::vector<u32>(ma, ma + 11), (std::vector<u32>{1, 0xE5, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  u32 a = 0, b = 0;
  npsdk::journal_clear();
  // A null third pointer is refused with 0x1201 before any access.
  EXPECT_EQ(dpp_oam_debug_fc_cnt_rd(0, &a, &b, nullptr), 0x1201u);
  EXPECT_TRUE(npsdk::journal().empty());

  for (u32 r = 0; r < 32; ++r) npsdk::reg_poke(0, 1988, 0, r, {r});
  npsdk::capture_begin();
  dpp_oam_debug_pktrx_pkt_show(0);
  std::string expect = "==oam_to_pktrx_catch_pkt is :\n";
  // The dump prints rows 31 down to 0 of register 1988, four words per line.
  for (u32 r = 32; r-- > 0;) {
    char w[16];
    std::snprintf(w, sizeof w, "%08x ", r);
    expect += w;
    if (r % 4 == 0) expect += "\n";
  }
  EXPECT_EQ(npsdk::captured_text(), expect + "\n");

  npsdk::reg_poke(0, 1950, 0, 41, {1});
  npsdk::capture_begin();
  dpp_oam_debug_detail_fifo_status_show(0);
  const std::string fifo = npsdk::captured_text();
  // The FIFO report opens with a header centred in a fixed-width line of 24 spaces, the title and
  // 33 spaces.
  EXPECT_EQ(fifo.substr(0, 24 + 21 + 33 + 1), std::string(24, ' ') + "OAM_INT_FIFO_OVERFLOW" + std::string(33, ' ') + "\n");
  EXPECT_NE(fifo.find("\n===int_txoam_stat_fifo_ovfl          :0\n"), std::string::npos);
  // Row 41 of register 1950 set to 1 shows up as the 2544 packet FIFO underflow line.
  EXPECT_NE(fifo.find("\n===int_oam_2544_pkt_fifo_unfl        :1\n"), std::string::npos);

  npsdk::capture_begin();
  const u8 nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  dpp_oam_fpga_pkt_print(nine, 9);
  // The print gives the length in hex, then eight bytes per line.
  EXPECT_EQ(npsdk::captured_text(), "\n==pkt_len = 0x9\n 01 02 03 04 05 06 07 08\n 09\n");
}

}  // namespace
