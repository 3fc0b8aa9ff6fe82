// Packet capture of the PBU and the ODMA over preloaded capture slices: the
// control word, dumps (raw and decoded) and the bit filter.
#include <cstring>
#include <string>
#include <thread>

#include "dpp_odma.h"
#include "dpp_pbu.h"
#include "dpp_test_util.h"

namespace {

constexpr u32 kPbuCap = 0x7200 + 4;  // PBU statistics memory 4
constexpr u32 kOdmaCap = 0x7400 + 4;  // ODMA configuration table 4

// Both helpers read one word of a capture row. A row that holds nothing gives 0 rather than an
// index into an empty vector.
class CaptureTest : public NpModuleTest {
 protected:
  static u32 pbu_word(u32 index) {
    const auto v = npsdk::mem_peek(0, kPbuCap, index);
    return v.empty() ? 0 : v[0];
  }
  static u32 odma_word(u32 index) {
    const auto v = npsdk::mem_peek(0, kOdmaCap, index);
    return v.empty() ? 0 : v[0];
  }
};

TEST_F(CaptureTest, ControlWord) {
  // Word 1 starts with 0xFFEE in its low half; the expectations show which bits each call changes.
  npsdk::mem_preload(0, kPbuCap, 1, {0x0000FFEEu});
  ASSERT_EQ(dpp_pbu_pkt_capture_start(0, 100), 0u);
  // Start sets bits 0 and 4, keeps the other low bits and writes the count to bits 16 up; a count
  // of 100 is held at 63.
  EXPECT_EQ(pbu_word(1), (63u << 16) | 0xFFEFu | 0x10u);
  ASSERT_EQ(dpp_pbu_pkt_capture_mode_set(0, 1), 0u);
  // Mode 1 leaves the count and bits 6..15 alone and turns the low six bits into 0x30, clearing
  // bit 0.
  EXPECT_EQ(pbu_word(1), (63u << 16) | 0xFFC0u | 0x30u);
  ASSERT_EQ(dpp_pbu_pkt_capture_start(0, 5), 0u);
  // Stop clears only bit 0; the count of 5 stays.
  ASSERT_EQ(dpp_pbu_pkt_capture_stop(0), 0u);
  EXPECT_EQ(pbu_word(1) & 1u, 0u);
  EXPECT_EQ(pbu_word(1) >> 16, 5u);
  // Mode 2 and data mode 13 are refused with 0x1206; data mode 12 lands whole in word 0.
  EXPECT_EQ(dpp_pbu_pkt_capture_mode_set(0, 2), 0x1206u);
  ASSERT_EQ(dpp_pbu_cap_data_mode_set(0, 12), 0u);
  EXPECT_EQ(pbu_word(0), 12u);
  EXPECT_EQ(dpp_pbu_cap_data_mode_set(0, 13), 0x1206u);

  ASSERT_EQ(dpp_odma_pkt_capture_start(0, 0), 0u);
  // The ODMA start sets bits 0 and 4 of its own word 1.
  EXPECT_EQ(odma_word(1), 0x11u);
  npsdk::capture_begin();
  ASSERT_EQ(dpp_odma_pkt_capture_print_all(0), 0u);
  // With no packets captured, the dump prints only this line and still returns 0.
  EXPECT_EQ(npsdk::captured_text(), "dpp odma capture pkt num is zero! \n");

  // A start whose read fails writes nothing.
  npsdk::journal_clear();
  npsdk::fail_access(1, 0x42, 482);
  EXPECT_EQ(dpp_pbu_pkt_capture_start(0, 1), 0x42u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Write, 484), 1u);  // the read command only
}

TEST_F(CaptureTest, StatePrint) {
  // Word 1 prints whole as tri_set_data, and the upper half of word 2, 0x8005, prints as
  // first_addr 32773. Word 3 splits into head 2 from its upper half and tail 5 from its lower
  // half. Word 7 is the count.
  npsdk::mem_preload(0, kPbuCap, 1, {0x000A0011});
  npsdk::mem_preload(0, kPbuCap, 2, {0x80050000});
  npsdk::mem_preload(0, kPbuCap, 3, {0x00020005});
  npsdk::mem_preload(0, kPbuCap, 7, {9});
  ASSERT_EQ(dpp_pbu_pkt_capture_dbg_print(0), 0u);
  EXPECT_EQ(npsdk::captured_text(),
            " dpp pbu pkt capture tri_set_data 0xa0011:\n"
            "dpp pbu pkt capture first_addr: 32773\n"
            "dpp pbu pkt capture done: 1\n"
            "dpp pbu pkt capture valid_data_head: 2\n"
            "dpp pbu pkt capture valid_data_tail: 5\n"
            " dpp pbu pkt capture num 9:\n");
}

TEST_F(CaptureTest, PbuRawDumpOfAPreloadedSlice) {
  std::vector<u32> slice(128);
  // Each word carries its own index, so every printed line shows which words it came from.
  for (u32 k = 0; k < 128; ++k) slice[k] = 0xC0DE0000u + k;
  npsdk::capture_preload(0, kPbuCap, 2, slice);
  ASSERT_EQ(dpp_pbu_pkt_capture_print_one(0, 2), 0u);
  const std::string text = npsdk::captured_text();
  EXPECT_TRUE(text.starts_with("---------------slice 2 ----------------\nDESC:\n")) << text;
  // Lines hold four words under byte offsets. The first 64 words, offsets 0x000..0x0f0, form DESC,
  // and words 64..127, from 0x100, form PKT.
  EXPECT_NE(text.find("DESC:\n0x000 : 0xc0de0000 0xc0de0001 0xc0de0002 0xc0de0003\n"), std::string::npos);
  EXPECT_NE(text.find("\n0x0f0 : 0xc0de003c 0xc0de003d 0xc0de003e 0xc0de003f\nPKT:\n"
                      "0x100 : 0xc0de0040 0xc0de0041 0xc0de0042 0xc0de0043\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("\n0x1f0 : 0xc0de007c 0xc0de007d 0xc0de007e 0xc0de007f\n"));
  // The address word left behind names slice 2 and the last word, 127 scaled by 16, with bit 0
  // set.
  EXPECT_EQ(pbu_word(4), (2u << 16) | (16u * 127) | 1u);
  // Slices run 0..63; slice 64 is refused.
  EXPECT_EQ(dpp_pbu_pkt_capture_print_one(0, 64), 0x1206u);
}

TEST_F(CaptureTest, PrintAllDumpsSlicesBothProgrammedAndFilled) {
  // Ten slices are programmed in word 1 but word 3 holds a tail of 5, so slice 4 is dumped and
  // slice 5 is not.
  npsdk::mem_preload(0, kPbuCap, 1, {10u << 16});
  npsdk::mem_preload(0, kPbuCap, 3, {5u});
  ASSERT_EQ(dpp_pbu_pkt_capture_print_all(0), 0u);
  const std::string text = npsdk::captured_text();
  EXPECT_NE(text.find("slice 4 "), std::string::npos);
  EXPECT_EQ(text.find("slice 5 "), std::string::npos);
  npsdk::capture_begin();
  ASSERT_EQ(dpp_pbu_pkt_capture_print(0, 3, 2), 0u);
  EXPECT_EQ(npsdk::captured_text(), "");
}

// Descriptor word w holds bits 2047 - 32 w .. 2016 - 32 w.
TEST_F(CaptureTest, DecodedDumpReadsFieldsByBitNumber) {
  std::vector<u32> slice(128, 0);
  slice[19] = 0x000000A5;                 // MF_BT_PKT_SRCPORT, bits 1415..1408
  slice[16] = 0xBEEF0000;                 // MF_BT_PKT_SECOND_PTR, bits 1535..1520
  slice[24] = 0x0000000C;                 // MF_BT_STST_ADDR3 top 4 bits (bits 3..0 of word 24)
  slice[25] = 0x12340000;                 // and its low 16 bits (bits 31..16 of word 25)
  slice[34] = 0x000000FF;                 // MF_BY_PORT_BasMacL4, words 34 and 35
  slice[35] = 0x11000000;
  // Word 64 is the first packet word, printed raw after PKT.
  slice[64] = 0xDA7A0000;
  npsdk::capture_preload(0, kPbuCap, 1, slice);
  ASSERT_EQ(dpp_pbu_pkt_capture_print_one_mf_by_bit(0, 1), 0u);
  const std::string text = npsdk::captured_text();
  auto line = [](const char *name, u32 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-40s : 0x%08x\n", name, v);
    return std::string(buf);
  };
  EXPECT_NE(text.find(line("MF_BT_PKT_SRCPORT", 0xA5)), std::string::npos);
  EXPECT_NE(text.find(line("MF_BT_PKT_SECOND_PTR", 0xBEEF)), std::string::npos);
  EXPECT_NE(text.find(line("MF_BT_PKT_THIRD_PTR", 0x3000)), std::string::npos);
  // A 20-bit field across two words: 0xC from word 24 on top of 0x1234 from word 25 gives 0xC1234.
  EXPECT_NE(text.find(line("MF_BT_STST_ADDR3", 0xC1234)), std::string::npos);
  // A 32-bit field starting at bit 7 of word 34: 0xFF from there and 0x11 from the top of word 35
  // give 0xFF110000.
  EXPECT_NE(text.find(line("MF_BY_PORT_BasMacL4", 0xFF110000)), std::string::npos);
  EXPECT_NE(text.find("PKT:\n0x100 : 0xda7a0000 "), std::string::npos);
  EXPECT_EQ(text.find("MF_RSV_2"), std::string::npos);
  EXPECT_NE(text.find(line("MF_RSV_3", 0)), std::string::npos);

  // The core's bit reader decodes a descriptor the same way.
  npsdk::capture_begin();
  // The core's printer takes the raw descriptor words. It must print exactly the field lines of
  // the dump, that is the dump's text from after its header line up to PKT.
  ASSERT_EQ(sim_soc_mf_field_print(slice.data()), 0u);
  const std::string sim = npsdk::captured_text();
  EXPECT_NE(sim.find(line("MF_BT_STST_ADDR3", 0xC1234)), std::string::npos);
  EXPECT_NE(sim.find(line("MF_BY_PORT_BasMacL4", 0xFF110000)), std::string::npos);
  const size_t fields = text.find("PKT:\n") - text.find('\n') - 1;
  EXPECT_EQ(sim, text.substr(text.find('\n') + 1, fields));

  npsdk::capture_begin();
  // The simple variant prints a reduced field list: IMF_BY_TTL is there and there is no Reuse:
  // section.
  ASSERT_EQ(dpp_pbu_pkt_capture_print_one_simple_mf_by_bit(0, 1), 0u);
  EXPECT_NE(npsdk::captured_text().find(line("IMF_BY_TTL", 0)), std::string::npos);
  EXPECT_EQ(npsdk::captured_text().find("Reuse:"), std::string::npos);
}

TEST_F(CaptureTest, MfTablesKeepEveryFieldInsideTheDescriptor) {
  for (const auto &row : g_mf_info) {
    // Every field lies in bits 0..1535 and is at most 32 bits wide, so each fits a u32.
    EXPECT_LE(row.msb, 1535u) << row.name;
    EXPECT_LE(row.lsb, row.msb) << row.name;
    EXPECT_LE(row.msb - row.lsb, 31u) << row.name;
  }
  // The first 64 rows of the simple table name the same fields as the full one.
  for (u32 i = 0; i < 64; ++i) EXPECT_STREQ(g_mf_simple_info[i].name, g_mf_info[i].name);
  EXPECT_STREQ(g_mf_info[334].name, "MF_RSV_0");
}

// Each slice word is one address/data exchange under one hold of the type-10
// mutex: 65 words, 65 locks.
TEST_F(CaptureTest, SliceWordIsOneLockedExchange) {
  // Lock 66 fails but the dump takes only 65, so it succeeds. Failing lock 1 must return 0x77 and
  // leave the mutex free.
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x77, 66);
  EXPECT_EQ(dpp_odma_pkt_capture_print_one(0, 3), 0u);
  npsdk::fail_mutex(npsdk::MutexOp::Lock, 0x77, 1);
  EXPECT_EQ(dpp_odma_pkt_capture_print_one(0, 3), 0x77u);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
}

// Two dumps of different slices on one device at once each print their own words.
TEST_F(CaptureTest, ConcurrentDumpsKeepTheirOwnWords) {
  constexpr u32 kRuns = 40;
  for (u32 s : {1u, 2u}) {
    std::vector<u32> slice(128);
    // Slice s word k holds s in its upper half and k in its lower, so a line mixing slices shows
    // up as mixed upper halves.
    for (u32 k = 0; k < 128; ++k) slice[k] = s << 16 | k;
    npsdk::capture_preload(0, kPbuCap, s, slice);
  }
  auto dump = [](u32 s) {
    for (u32 i = 0; i < kRuns; ++i) EXPECT_EQ(dpp_pbu_pkt_capture_print_one(0, s), 0u);
  };
  std::thread a(dump, 1u), b(dump, 2u);
  a.join();
  b.join();
  const std::string text = npsdk::captured_text();
  for (u32 s : {1u, 2u}) {
    const u32 k = 4;  // one line of each slice: words 4..7
    char line[80];
    std::snprintf(line, sizeof line, " : 0x%08x 0x%08x 0x%08x 0x%08x\n", s << 16 | k, s << 16 | (k + 1),
                  s << 16 | (k + 2), s << 16 | (k + 3));
    size_t n = 0;
    // Each slice's line must appear once per run, neither lost nor doubled.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    EXPECT_EQ(n, kRuns) << s;
  }
  // A line pairing words of both slices would mean the two dumps' address and data exchanges
  // interleaved.
  EXPECT_EQ(text.find(" : 0x00010004 0x00020005"), std::string::npos);
  EXPECT_EQ(text.find(" : 0x00020004 0x00010005"), std::string::npos);
}

TEST_F(CaptureTest, OdmaDumpShiftsTheDataPastTheFlags) {
  std::vector<u32> slice(65, 0);
  slice[0] = 0xA1234567;  // dest_port_vld 1, tdm 0, sop 1, eop 0; data bits from bit 27
  slice[1] = 0x89ABCDEF;
  // Word 64 holds the trailer: mty at bit 20, dest_port at 12, ts_en at 10 and ts_offset at 3,
  // read back as 60, 33, 2 and 85.
  slice[64] = (0x3Cu << 20) | (0x21u << 12) | (2u << 10) | (0x55u << 3);
  npsdk::capture_preload(0, kOdmaCap, 0, slice);
  ASSERT_EQ(dpp_odma_pkt_capture_print_one(0, 0), 0u);
  const std::string text = npsdk::captured_text();
  EXPECT_TRUE(text.starts_with("---------------slice 0 ----------------\n"
            "dest_port_vld :1\n"
            "tdm_flag      :0\n"
            "sop           :1\n"
            "eop           :0\n")) << text;
  // The data is shifted past the four flag bits. 0xA1234567 << 4, plus the top nibble 0x8 of the
  // next word, gives 0x12345678, and 0x89ABCDEF << 4 gives 0x9abcdef0.
  EXPECT_NE(text.find("0x00 : 0x12345678 0x9abcdef0 0x00000000 0x00000000\n"), std::string::npos);
  EXPECT_NE(text.find("mty       :60\ndest_port :33\nts_en     :2\nts_offset :85\n"), std::string::npos);
  // The address word left behind names word 64 scaled by 16, with bit 0 set.
  EXPECT_EQ(odma_word(4), (64u * 16) | 1u);
}

TEST_F(CaptureTest, FilterBitsModesAndEnables) {
  // Bit 3456 is position 0 of the group whose enables are in word 65; its mode goes to bits 0..1
  // of word 67.
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_set_bit(0, 3456, 2), 0u);
  EXPECT_EQ(pbu_word(67) & 3u, 2u);
  EXPECT_EQ(pbu_word(65), 1u);
  // Bit 3473 is position 17: enable bit 17 of word 65, mode at bits 2..3 of word 66, which holds
  // positions 16 up.
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_set_bit(0, 3473, 3), 0u);
  EXPECT_EQ((pbu_word(66) >> 2) & 3u, 3u);
  EXPECT_EQ(pbu_word(65), 1u | 1u << 17);
  // Clearing a bit drops only its enable; its mode stays written.
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_clr_bit(0, 3473), 0u);
  EXPECT_EQ(pbu_word(65), 1u);
  EXPECT_EQ((pbu_word(66) >> 2) & 3u, 3u);

  // Clear-all zeroes the enables in words 65 and 389 but leaves the modes.
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_clr_all(0), 0u);
  EXPECT_EQ(pbu_word(65), 0u);
  EXPECT_EQ(pbu_word(389), 0u);
  EXPECT_EQ(pbu_word(67) & 3u, 2u);
  // Bit 0 belongs to the group enabled in word 389, not word 65.
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_set_bit(0, 0, 1), 0u);
  EXPECT_EQ(pbu_word(389), 1u);
  EXPECT_EQ(pbu_word(65), 0u);

  // All four are refused: the filter_set call with 100 then 99, PBU bit 4096, ODMA bit 2080 and
  // mode 4.
  EXPECT_EQ(dpp_pbu_pkt_capture_filter_set(0, 100, 99, 1), 0x1206u);
  EXPECT_EQ(dpp_pbu_pkt_capture_filter_set_bit(0, 4096, 1), 0x1206u);
  EXPECT_EQ(dpp_odma_pkt_capture_filter_set_bit(0, 2080, 1), 0x1206u);
  EXPECT_EQ(dpp_pbu_pkt_capture_filter_set_bit(0, 1, 4), 0x1206u);
}

TEST_F(CaptureTest, MaskAndPortFilters) {
  // Mask 0x5 picks positions 10 and 12. Value 0x1 makes position 10 require a 1 (mode 2, bits
  // 20..21) and position 12 require a 0 (mode 3, bits 24..25).
  ASSERT_EQ(dpp_pbu_pkt_capture_filter_mask_set(0, 10, 40, 0x5, 0x1), 0u);
  const u32 modes = pbu_word(391);  // group 0, bits 0..15
  EXPECT_EQ((modes >> 20) & 3u, 2u);
  EXPECT_EQ((modes >> 24) & 3u, 3u);
  EXPECT_EQ(pbu_word(389), (1u << 10) | (1u << 12));

  // The same call on the ODMA enables bits 14 and 16 of word 200.
  ASSERT_EQ(dpp_odma_pkt_capture_filter_mask_set(0, 10, 40, 0x5, 0x1), 0u);
  EXPECT_EQ(odma_word(200), (1u << 14) | (1u << 16));

  ASSERT_EQ(dpp_odma_pkt_capture_filter_clr_all(0), 0u);
  // Port 5 is 0b101 over bits 12..19, so bits 12 and 14 require a 1 and the rest a 0. Modes for
  // bits 12..15 sit in word 202 at 2 * bit, those for bits 16..19 in word 201 at 2 * (bit - 16).
  ASSERT_EQ(dpp_odma_pkt_capture_filter_dport_set(0, 5), 0u);
  EXPECT_EQ(odma_word(200), 0xFFu << 12);
  const u32 m = odma_word(202);
  for (u32 bit = 12; bit <= 15; ++bit) EXPECT_EQ((m >> (2 * bit)) & 3u, (bit == 12 || bit == 14) ? 2u : 3u) << bit;
  const u32 hi = odma_word(201);
  for (u32 bit = 16; bit <= 19; ++bit) EXPECT_EQ((hi >> (2 * (bit - 16))) & 3u, 3u) << bit;

  ASSERT_EQ(dpp_pbu_pkt_capture_filter_sport_set(0, 0x71), 0u);
  EXPECT_EQ(pbu_word(65), 0xFFu);
  // Port 0x71: bits 0, 4, 5 and 6 require a 1 (mode 2), bits 1..3 and 7 a 0 (mode 3).
  EXPECT_EQ(pbu_word(67) & 0xFFFFu, 0b11'10'10'10'11'11'11'10u);
  // Source port 119 and destination port 197 are refused.
  EXPECT_EQ(dpp_pbu_pkt_capture_filter_sport_set(0, 119), 0x1206u);
  EXPECT_EQ(dpp_odma_pkt_capture_filter_dport_set(0, 197), 0x1206u);

  // The packet filter: ODMA position p is filter bit p + 28.
  ASSERT_EQ(dpp_odma_pkt_capture_filter_pkt_mask_set(0, 0, 3, 0x1, 0x1), 0u);
  EXPECT_EQ((odma_word(200) >> 28) & 1u, 1u);
}

}  // namespace
