// Microcode diagnostics over the PKTRX fake, the PBU capture memory model,
// the statistics fake and the NPPU diagnostics.
#include <map>
#include <string>
#include <vector>

#include "dpp_diag_shell.h"
#include "dpp_mcode_diag.h"
#include "dpp_pbu.h"
#include "dpp_test_util.h"
#include "npsdk_fake.h"
#include "npsdk_se_sim.h"

namespace {

namespace fake = npsdk::fake;
// The tests preload this memory to stand for what the PBU captured.
constexpr u32 kPbuCapMem = 0x7204;  // PBU statistics memory 4

// Fixture for the microcode capture, statistics and switch commands; each test starts from the
// NpModuleTest state.
class McodeDiagTest : public NpModuleTest {
 protected:
  static std::string prints() { return take_prints(); }
  // Reads word index of PKTRX RAM 7, where the capture filter lives; a word never written reads as
  // 0.
  static u32 pktrx_word(u32 index) {
    const std::vector<u32> w = fake::peek("pktrx.ram", 0, {7, index});
    return w.empty() ? 0 : w[0];
  }
  // Reads PBU statistics memory 4 through the driver's indirect read, failing the test if the read
  // does.
  static u32 pbu_word(u32 index) {
    u32 w = 0;
    EXPECT_EQ(dpp_pbu_stat_ind_rd(0, index, 4, 1, &w), 0u);
    return w;
  }
  // Enabled filter bits and their modes, read back from the capture memory's
  // enable and mode words (group g at base - 3g).
  template <typename Rd>
  static std::map<u32, u32> filter_of(Rd rd, u32 base, u32 bits) {
    // For group g of 32 bits: the enable word is at base - 3g, modes of bits 16..31 at base - 3g +
    // 1, and modes of bits 0..15 at base - 3g + 2, two bits each. E.g. bit 2078 is group 64, bit
    // 30: enable at 200 - 192 = 8, mode from word 9 bits 28..29.
    std::map<u32, u32> out;
    for (u32 g = 0; g < bits / 32; ++g) {
      const u32 enable = rd(base - 3 * g);
      if (enable == 0) continue;
      const u32 lo = rd(base - 3 * g + 2), hi = rd(base - 3 * g + 1);
      for (u32 b = 0; b < 32; ++b)
        if ((enable >> b) & 1u) out[32 * g + b] = ((b < 16 ? lo : hi) >> (2 * (b % 16))) & 3u;
    }
    return out;
  }
  // 2080 bits = 65 groups down from word 200; the PBU's 4096 bits = 128 groups down from 389, both
  // ending at word 8.
  static std::map<u32, u32> pktrx_filter() { return filter_of(pktrx_word, 200, 2080); }
  static std::map<u32, u32> pbu_filter() { return filter_of(pbu_word, 389, 4096); }
  // The filter a value of n bits gives from position first upwards.
  static std::map<u32, u32> pattern(u32 first, u32 n, u64 value) {
    std::map<u32, u32> out;
    // A 1 bit wants mode 2 and a 0 bit mode 3, bit i of the value going to filter bit first + i.
    for (u32 i = 0; i < n; ++i) out[first + i] = ((value >> i) & 1u) != 0 ? 2u : 3u;
    return out;
  }
  static std::map<u32, u32> mac_at(u32 mac_lo_first, u32 mac_hi, u32 mac_lo) {
    // The 48-bit MAC is hi << 24 | lo, its lowest bit at mac_lo_first.
    return pattern(mac_lo_first, 48, u64{mac_hi} << 24 | mac_lo);
  }
};

constexpr u32 kMacHi = 0x800102, kMacLo = 0x0A0B0C;

// ---------------------------------------------------------------- capture filters

TEST_F(McodeDiagTest, DestinationMacFilterByHeaderMode) {
  // Header modes 0 and 17 put the MAC's lowest bit at 2013, mode 1 at 1597, and mode 16 eight
  // 48-bit steps lower at 2013 - 384 = 1629.
  struct Case {
    u32 hdr_mode;
    u32 mac_lo_first;
  };
  for (const Case c : {Case{0, 2013}, Case{1, 1597}, Case{17, 2013}, Case{16, 2013 - 8 * 48}}) {
    SCOPED_TRACE(c.hdr_mode);
    // Each mode starts from a cleared device so earlier filters do not add bits.
    npsdk::reset();
    ASSERT_EQ(mcode_cap_pktrx_filter_dmac_set(0, kMacHi, kMacLo, c.hdr_mode), 0u);
    auto want = mac_at(c.mac_lo_first, kMacHi, kMacLo);
    want[2078] = 2;  // start of packet
    // After the loop the last case (mode 16) stays set: its top MAC bit 1629 + 47 = 2060 - 384 has
    // mode 2 because kMacHi's bit 23 is 1.
    EXPECT_EQ(pktrx_filter(), want);
  }
  // Bit 2060 is the top bit of the first MAC byte.
  EXPECT_EQ(pktrx_filter().at(2060 - 8 * 48), 2u);
}

TEST_F(McodeDiagTest, SourceMacLiesSixBytesLaterAndPbuHasNoSopBit) {
  ASSERT_EQ(mcode_cap_pktrx_filter_smac_set(0, kMacHi, kMacLo, 1), 0u);
  // The source MAC sits 48 bits below the destination MAC of the same header mode (1597 - 48).
  auto want = mac_at(1597 - 48, kMacHi, kMacLo);
  want[2078] = 2;
  EXPECT_EQ(pktrx_filter(), want);
  ASSERT_EQ(mcode_cap_pbu_filter_dmac_set(0, kMacHi, kMacLo, 3), 0u);
  // The PBU filter for mode 3 starts its MAC at 2000 - 400 = 1600 and has no bit 2078.
  EXPECT_EQ(pbu_filter(), mac_at(2000 - 8 * 50, kMacHi, kMacLo));
}

TEST_F(McodeDiagTest, ValueAtSliceOffset) {
  // The value's width decides the pattern: 0x1234 takes 16 bits ending at 4095, 0x12 only 8
  // (4088..4095).
  ASSERT_EQ(mcode_cap_pbu_filter_mf_offset_set(0, 0x1234, 0), 0u);
  EXPECT_EQ(pbu_filter(), pattern(4080, 16, 0x1234));
  npsdk::reset();
  ASSERT_EQ(mcode_cap_pbu_filter_mf_offset_set(0, 0x12, 0), 0u);
  EXPECT_EQ(pbu_filter(), pattern(4088, 8, 0x12));
  npsdk::reset();
  // Each offset step moves 8 bits down: 4088 - 8 * 511 = 0.
  ASSERT_EQ(mcode_cap_pbu_filter_mf_offset_set(0, 0xAB, 511), 0u);
  EXPECT_EQ(pbu_filter(), pattern(0, 8, 0xAB));
}

// Offsets at which the value or MAC would leave the filter space are refused
// before any bit is written (the PKTRX MAC included its start-of-packet bit).
TEST_F(McodeDiagTest, OffsetsOutsideTheWindowWriteNothing) {
  // Offset 512 is past the window; at 511 a 16-bit value would need bits below 0.
  EXPECT_EQ(mcode_cap_pbu_filter_mf_offset_set(0, 0x1234, 512), 0x1206u);
  EXPECT_EQ(mcode_cap_pbu_filter_mf_offset_set(0, 0x1234, 511), 0x1206u);
  // PKTRX offset 252 would put the MAC's lowest bit below 0, and PBU offset 251 would put it at
  // 2000 - 8 * 251 = -8.
  EXPECT_EQ(mcode_cap_pktrx_filter_mac_offset_set(0, kMacHi, kMacLo, 252), 0x1206u);
  EXPECT_EQ(mcode_cap_pbu_filter_mac_offset_set(0, kMacHi, kMacLo, 251), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());
  EXPECT_TRUE(fake::calls().empty());
  // 0x100 + 251 is taken as 251, putting the MAC's lowest bit at 5.
  ASSERT_EQ(mcode_cap_pktrx_filter_mac_offset_set(0, kMacHi, kMacLo, 0x100 + 251), 0u);  // low 8 bits used
  auto want = mac_at(5, kMacHi, kMacLo);
  want[2078] = 2;
  EXPECT_EQ(pktrx_filter(), want);
  // PBU offset 250 gives 2000 - 2000 = 0, its lowest allowed start.
  ASSERT_EQ(mcode_cap_pbu_filter_mac_offset_set(0, kMacHi, kMacLo, 250), 0u);
  EXPECT_EQ(pbu_filter(), mac_at(0, kMacHi, kMacLo));
}

TEST_F(McodeDiagTest, PortFiltersAndSingleBits) {
  // Source port 119 is refused; port 5 fills bits 2061..2068.
  EXPECT_EQ(mcode_pktrx_pkt_capture_filter_sport_set(0, 119), 0x1206u);
  ASSERT_EQ(mcode_cap_pktrx_filter_sport_set(0, 5), 0u);
  EXPECT_EQ(pktrx_filter(), pattern(2061, 8, 5));
  ASSERT_EQ(mcode_cap_pbu_filter_dport_set(0, 118), 0u);
  EXPECT_EQ(pbu_filter(), pattern(3392, 8, 118));
  // Bit 2080 is one past the 2080-bit PKTRX filter.
  EXPECT_EQ(mcode_pktrx_pkt_capture_filter_set_bit(0, 2080, 2), 0x1206u);
  EXPECT_EQ(mcode_pbu_pkt_capture_filter_set_bit(0, 5, 4, 0), 0x1206u);
  // A bit set again takes its new mode, its neighbours keep theirs.
  ASSERT_EQ(mcode_pktrx_pkt_capture_filter_set_bit(0, 2062, 1), 0u);
  // Only bit 2062's mode changes; 2061 and 2063..2068 keep the modes the port filter gave them.
  auto want = pattern(2061, 8, 5);
  want[2062] = 1;
  EXPECT_EQ(pktrx_filter(), want);
}

// The fourth indirect write is the enable write of the first MAC bit, so the failure comes after
// the start-of-packet bit is set.
TEST_F(McodeDiagTest, FailingFilterAccessNamesItsStep) {
  fake::fail("dpp_pktrx_ind_wrt", 4, 0x4242);  // sop: mode wr, enable wr; first MAC bit: mode wr, enable wr
  EXPECT_EQ(mcode_cap_pktrx_filter_dmac_set(0, kMacHi, kMacLo, 0), 0x4242u);
  const std::string t = traces();
  // Both the inner and the outer failing step are traced, and the failure code comes back
  // unchanged.
  EXPECT_NE(t.find("!-- mcode_cap_pktrx_filter_dmac_set Call dpp_pktrx_cap_filter_enable_wr Fail!"), std::string::npos);
  EXPECT_NE(t.find("!-- mcode_cap_pktrx_filter_dmac_set Call mcode_pktrx_pkt_capture_filter_set_bit Fail!"),
            std::string::npos);
}

TEST_F(McodeDiagTest, CaptureStartArmsTheBlocksInOrder) {
  // Starting arms the PKTRX with only its start-of-packet bit and the asked count, then the PBU.
  ASSERT_EQ(mcode_cap_start(0, 100), 0u);
  EXPECT_EQ(pktrx_filter(), (std::map<u32, u32>{{2078, 2}}));
  EXPECT_EQ(fake::peek("pktrx.cap_start", 0, {}), std::vector<u32>{100});
  // The PBU keeps its count in the top half of word 1 and stores 63 for the 100 asked.
  EXPECT_EQ(pbu_word(1) >> 16, 63u);  // the PBU caps its count
  fake::fail("dpp_pktrx_pkt_capture_start", 1, 0x66);
  // Clearing the journal lets the check below count only writes from this failed start.
  npsdk::journal_clear();
  EXPECT_EQ(mcode_cap_start(0, 1), 0x66u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 484), 0u);  // the PBU was not started
}

TEST_F(McodeDiagTest, ZeroSecondCycleMakesOnePass) {
  // A cycle of 0 seconds runs all 17 header modes once, each with its banner, starting with the
  // ETH mode.
  ASSERT_EQ(mcode_cap_smac_start(0, kMacHi, kMacLo, 4, 0), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.rfind("*****************ETH_HEADER_MODE*******************\n", 0), 0u);
  size_t banners = 0;
  for (size_t at = out.find("_MODE*******************\n"); at != std::string::npos;
       at = out.find("_MODE*******************\n", at + 1))
    ++banners;
  EXPECT_EQ(banners, 17u);
  EXPECT_NE(out.find("******************SELF_DEFINED_HEADER_AND_VXLAN_IPV6_WITH_VLAN_HEADER_MODE****"),
            std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 17), "\ntime is over!!!\n");
  EXPECT_EQ(npsdk::now_us(), 17000000u);  // one second per mode, on the virtual clock
  // The filters are cleared 18 times for the 17 modes.
  EXPECT_EQ(fake::count("dpp_pktrx_pkt_capture_filter_clr_all"), 18u);
}

TEST_F(McodeDiagTest, CycleRunsWholePassesUntilTheTimeIsOver) {
  // A 20 s cycle needs a second whole pass: one pass ends at 17 s, which is under 20, and the
  // second at 34 s.
  ASSERT_EQ(mcode_cap_dmac_start(0, kMacHi, kMacLo, 4, 20), 0u);
  EXPECT_EQ(npsdk::now_us(), 34000000u);  // 17 s is not over, 34 s is
  // When the clock read fails, its code 1 is the result.
  fake::fail_time(1);
  EXPECT_EQ(mcode_cap_dmac_start(0, kMacHi, kMacLo, 4, 0), 1u);
}

TEST_F(McodeDiagTest, FailingStepOfTheCycleIsItsResultAfterTheWholePass) {
  // The third mode's capture start fails, but all 17 modes still run and the code is returned at
  // the end.
  fake::fail("dpp_pktrx_pkt_capture_start", 3, 0x67);
  EXPECT_EQ(mcode_cap_smac_start(0, kMacHi, kMacLo, 4, 0), 0x67u);
  EXPECT_EQ(npsdk::now_us(), 17000000u);  // every mode of the pass still ran
  EXPECT_EQ(fake::count("dpp_pktrx_pkt_capture_start"), 17u);
  const std::string out = prints();
  EXPECT_EQ(out.substr(out.size() - 17), "\ntime is over!!!\n");
}

// ---------------------------------------------------------------- slice prints

TEST_F(McodeDiagTest, PktrxPrintAllRealignsTheCapturedSlices) {
  // Word 1 holds 5 << 16 | 0x11 and word 3 holds 3; four slices are loaded but only three are
  // printed.
  fake::poke("pktrx.ram", 0, {7, 1}, {5u << 16 | 0x11});
  fake::poke("pktrx.ram", 0, {7, 3}, {3});
  std::vector<u32> slice(65, 0);
  // Slice word 0 carries sop in bit 30, eop in bit 29 and the port (24) from bit 13; its low 13
  // bits begin the packet data.
  slice[0] = 1u << 30 | 1u << 29 | 24u << 13 | 0x1ABC;
  slice[1] = 0x80000000;
  slice[64] = 0xFFFFFFFF;
  for (u32 s = 0; s < 4; ++s) fake::poke("pktrx.cap", 0, {s}, slice);
  ASSERT_EQ(mcode_cap_pktrx_print(0), 0u);
  const std::string out = prints();
  // Each data word printed is word[i] << 19 | word[i + 1] >> 13: 0x1ABC << 19 | 0x80000000 >> 13 =
  // 0xd5e40000, and the last is 0xFFFFFFFF >> 13 = 0x0007ffff.
  std::string one =
      "sop :1\neop :1\nport:24\n"
      "d5e40000 00000000 00000000 00000000\n";
  for (int l = 1; l < 15; ++l) one += "00000000 00000000 00000000 00000000\n";
  one += "00000000 00000000 00000000 0007ffff\n----------------------------------------\n";
  EXPECT_EQ(out, "---------------slice 0 ----------------\n" + one + "---------------slice 1 ----------------\n" + one +
                     "---------------slice 2 ----------------\n" + one);
}

TEST_F(McodeDiagTest, NothingCapturedIsNoFailure) {
  // With no slice count set, both print-all commands report zero and still return 0; slice 64 is
  // out of range.
  fake::poke("pktrx.ram", 0, {7, 1}, {5u << 16});
  ASSERT_EQ(mcode_pktrx_pkt_capture_print_all(0), 0u);
  ASSERT_EQ(dpp_mcode_pbu_pkt_capture_print_all(0), 0u);
  EXPECT_EQ(prints(), "npe pktrx capture pkt num is zero! \ndpp pbu capture pkt num is zero! \n");
  EXPECT_EQ(mcode_pktrx_pkt_capture_print_one(0, 64), 0x1206u);
}

TEST_F(McodeDiagTest, PbuSliceDecodesItsDescriptor) {
  // The top half of word 1 gives 2 slices, so slices 0 and 1 are printed and slice 2 is not.
  npsdk::mem_preload(0, kPbuCapMem, 1, {2u << 16});
  npsdk::mem_preload(0, kPbuCapMem, 3, {9});
  std::vector<u32> s(128, 0);
  // Descriptor words decoded: s[17] bit 21 is the drop flag, s[19] the source port, s[38] the
  // source vport, s[21] the base offset (0x1FF) and destination port (7), the top of s[26] the PD
  // length (0xAB = 171), and s[27] the destination vport (0x1234 = 4660) and QID (0x56 = 86);
  // packet data starts at s[64].
  s[17] = 1u << 21;
  s[19] = 24;
  s[38] = 0x7FF;
  s[21] = 0x1FF << 8 | 7;
  s[26] = 0xAB << 16;
  s[27] = 0x1234 << 16 | 0x56;
  s[64] = 0xCAFEF00D;
  npsdk::capture_preload(0, kPbuCapMem, 0, s);
  // Slice 1 differs only in its source port, so its lines can be told from slice 0's.
  s[19] = 26;
  npsdk::capture_preload(0, kPbuCapMem, 1, s);
  ASSERT_EQ(mcode_cap_pbu_print(0, 0), 0u);
  const std::string out = prints();
  const std::string info0 =
      "*********MF_INFO*********:\n*****DROP_FLAG: 1\n*****SRC_PHY_PORT: 24\n*****SRC VPORT: 2047\n"
      "*****BASE OFFSET: 511\n*****DST PHY PORT: 7\n*****PD_LEN: 171\n*****DST VPORT: 4660\n*****QID: 86\n"
      "PKT:\ncafef00d 00000000 00000000 00000000\n";
  EXPECT_NE(out.find(info0), std::string::npos);
  EXPECT_NE(out.find("*****SRC_PHY_PORT: 26\n*****BASE OFFSET: 511\n"), std::string::npos);
  EXPECT_EQ(out.find("---------------slice 2"), std::string::npos);
  EXPECT_NE(out.find("DESC:\n00000000 00000000 00000000 00000000\n"), std::string::npos);
  // Decode 1 hands the print to the PBU module's field-by-field dump.
  ASSERT_EQ(mcode_cap_pbu_print(0, 1), 0u);
  const std::string decoded = prints();
  EXPECT_FALSE(decoded.empty());
  EXPECT_EQ(decoded.find("MF_INFO"), std::string::npos);
  EXPECT_EQ(decoded.find("DESC:"), std::string::npos);
}

// ---------------------------------------------------------------- statistics

TEST_F(McodeDiagTest, DropTablesHoldTheirRows) {
  // Row text is compared as stored; each row is 260 bytes.
  EXPECT_EQ(dropInfo[0].index, 0xC8A8u);
  EXPECT_EQ(dropInfo[70].index, 0xC8EEu);
  EXPECT_STREQ(dropInfo[70].text, "丢包总计");
  EXPECT_EQ(mcode_drop_info_v1[93].index, 0x11E33u);
  EXPECT_EQ(mcode_drop_info_v2[111].index, 0x11DE6u);
  EXPECT_EQ(mcode_pkt_info[26].index, 0x11E62u);
  EXPECT_STREQ(mcode_pkt_info[26].text, "sriov中fd表miss");
  EXPECT_EQ(sizeof(MCODE_REASON_ROW_T), 260u);
}

TEST_F(McodeDiagTest, DropStatReadsEveryRowAndPrintsNonZeroOnes) {
  // Mode 3 is refused before any counter is read.
  EXPECT_EQ(mcode_drop_stat(0, 0, 3), 0x1206u);
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 0u);
  // Counter 0x11D03 reads as the words 0, 7.
  fake::poke("stat.ppu_cnt", 0, {0, 0x11D03}, {0, 7});
  // With the second argument 1, all 112 rows are read and nothing is printed.
  ASSERT_EQ(mcode_drop_stat(0, 1, 2), 0u);
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 112u);
  EXPECT_EQ(prints(), "");
  // With the second argument 0 and table 1, only non-zero counters print: index, both value words
  // and the row's text.
  ASSERT_EQ(mcode_drop_stat(0, 0, 1), 0u);
  EXPECT_EQ(prints(), "drop stat index[0x00011d03] value[0x00000000,0x00000007] reason: ovs出向business port属性表未命中,丢包\n");
  // The third read fails and mcode_pkt_stat stops there, returning its code.
  fake::fail("dpp_stat_ppu_cnt_get", 3, 0x51);
  fake::calls_clear();
  EXPECT_EQ(mcode_pkt_stat(0, 0), 0x51u);
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 3u);
  // The banner names the command the operator typed.
  EXPECT_NE(traces().find("mcode_pkt_stat Call dpp_stat_ppu_cnt_get Fail!"), std::string::npos) << traces();
}

TEST_F(McodeDiagTest, CounterPrintByMode) {
  // Mode 1 prints four words, with words 2,3 as the packet count and words 0,1 as the byte count.
  fake::poke("stat.ppu_cnt", 0, {1, 0x20}, {1, 2, 3, 4});
  fake::poke("stat.ppu_cnt", 0, {0, 0xC8C6}, {0, 9});
  fake::poke("stat.ppu_cnt", 0, {0, 0x10}, {5, 0});
  ASSERT_EQ(mcode_stat_ppu_cnt_prt(0, 0x20, 1, 0), 0u);
  // Mode 0 prints two words plus the dropInfo text of the index.
  ASSERT_EQ(mcode_stat_ppu_cnt_prt(0, 0xC8C6, 0, 0), 0u);
  ASSERT_EQ(mcode_stat_ppu_cnt_prt(0, 0x10, 0, 0), 0u);  // not a dropInfo row: nothing
  EXPECT_EQ(prints(),
            "ppu stat index[0x00000020] value[0x00000001,0x00000002,0x00000003,0x00000004]. \n"
            "H64bit[buff2_buff3] pkt_num[0x00000003_0x00000004] \n"
            "L64bit[buff0_buff1] byte_num[0x00000001_0x00000002] \n"
            "ppu stat index[0x0000c8c6] value[0x00000000,0x00000009] reason: rsv\n");
}

// Every counter is still read after one fails, and the failure is the result.
TEST_F(McodeDiagTest, DropstatGoesOnAfterAFailingRead) {
  // The failing second read does not stop the walk: all 71 dropInfo rows are read and the code
  // 0x52 is returned.
  fake::fail("dpp_stat_ppu_cnt_get", 2, 0x52);
  EXPECT_EQ(mcode_dropstat(0, 0), 0x52u);
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 71u);
  EXPECT_EQ(mcode_dropstat(0, 2), 0x1206u);
}

TEST_F(McodeDiagTest, MatchEntryBits) {
  // The single match entry lives in eRAM row 0x24351 + 18.
  constexpr u32 kRow = 0x24351 + 18;
  const std::vector<u32> zero(4, 0);
  // Both port and field all-ones means no match asked: a message is printed, no row is written and
  // no counter is read.
  ASSERT_EQ(mcode_diag_drop_stat_wr_tbl_cfg(0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0), 0u);
  EXPECT_EQ(prints(), "参数配置未开启端口或报文匹配!!!\n port:-1, pkt_field:-1\n");
  EXPECT_EQ(npsdk::eram_row(0, kRow), zero);
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 0u);

  // Each call rewrites the whole row: only the low 8 bits of 0x1AB (0xAB) are kept, and the field
  // goes to word 1.
  ASSERT_EQ(mcode_diag_drop_stat_wr_tbl_cfg(0, 0xFFFFFFFF, 5, 0x1AB, 4, 0x100), 0u);
  EXPECT_EQ(npsdk::eram_row(0, kRow), (std::vector<u32>{0x80000000u | 1u << 29 | 0xFFFFu << 8 | 0xAB, 5, 0, 0}));
  // The third call drops the earlier 0xAB, and the all-ones field fills word 1.
  ASSERT_EQ(mcode_diag_drop_stat_wr_tbl_cfg(0, 0x20003, 0xFFFFFFFF, 0, 0x102, 1), 0u);
  EXPECT_EQ(npsdk::eram_row(0, kRow),
            (std::vector<u32>{0x80000000u | 1u << 30 | 1u << 28 | 2u << 24 | 3u << 8, 0xFFFFFFFF, 0, 0}));
  // Each write is followed by one quiet read of every version-2 counter.
  EXPECT_EQ(fake::count("dpp_stat_ppu_cnt_get"), 224u);
  EXPECT_EQ(prints(), "");
}

// The quiet counter read after the match entry passes its failure up.
TEST_F(McodeDiagTest, MatchEntryFailsWhenItsCounterReadFails) {
  // The first counter read fails; both the inner and the outer call trace it, and nothing is
  // printed.
  fake::fail("dpp_stat_ppu_cnt_get", 1, 0x53);
  EXPECT_EQ(mcode_diag_drop_stat_wr_tbl_cfg(0, 3, 5, 0x1AB, 1, 0), 0x53u);
  EXPECT_NE(traces().find("mcode_drop_stat Call dpp_stat_ppu_cnt_get Fail!"), std::string::npos);
  EXPECT_NE(traces().find("Call mcode_drop_stat Fail!"), std::string::npos);
  EXPECT_EQ(prints(), "");
}

TEST_F(McodeDiagTest, DiagSwitchKeepsTheOtherBits) {
  // Only bit 31 of the first configuration word is switched; words 1..3 and bit 0 stay.
  fake::poke("pktrx.mcode_glb_cfg", 0, {}, {0x80000001, 2, 3, 4});
  ASSERT_EQ(mcode_diag_switch(0, 0), 0u);
  EXPECT_EQ(fake::peek("pktrx.mcode_glb_cfg", 0, {}), (std::vector<u32>{1, 2, 3, 4}));
  ASSERT_EQ(mcode_diag_switch(0, 1), 0u);
  EXPECT_EQ(fake::peek("pktrx.mcode_glb_cfg", 0, {}), (std::vector<u32>{0x80000001, 2, 3, 4}));
  // Only 0 and 1 are accepted; a failing configuration write returns its code.
  EXPECT_EQ(mcode_diag_switch(0, 2), 0x1206u);
  fake::fail("dpp_pktrx_mcode_glb_cfg_set", 1, 0x61);
  EXPECT_EQ(mcode_diag_switch(0, 0), 0x61u);
}

TEST_F(McodeDiagTest, CommandsRunFromTheShell) {
  // Registering the commands lets shell_run call them by name.
  ASSERT_EQ(dpp_mcode_diag_shell_init(), 0u);
  u32 result = 0;
  ASSERT_EQ(npsdk::shell_run("mcode_cap_pbu_filter_mf_offset_set 0 0x12 0", &result), 0u);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(pbu_filter(), pattern(4088, 8, 0x12));
  // The shell call itself succeeds; the command's refusal comes back through result.
  ASSERT_EQ(npsdk::shell_run("mcode_drop_stat 0 0 3", &result), 0u);
  EXPECT_EQ(result, 0x1206u);
}

}  // namespace
