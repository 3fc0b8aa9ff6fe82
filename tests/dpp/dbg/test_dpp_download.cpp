// Download of microcode images: chunk parser, trailer records, simulator
// channel buffers, chip rows, download state and the message server.
#include <cstdio>
#include <functional>
#include <map>

#include "dbg_test_util.h"

namespace {

using npsdk::ppu_instr;

// The full image size: PCs 0 through 0x7FFF. A chip image must end exactly here.
constexpr u32 kImageInstrs = 32768;

class DownloadTest : public McodeTest {
 protected:
  // Sets next_pc to the end marker, so the chunks that follow are parsed as trailer records rather
  // than instructions.
  void trailer_mode(u32 dev = 0) { dpp_download_get_info(dev)->next_pc = DPP_DOWNLOAD_PC_END; }
  u32 chunk(std::vector<u32> words, u32 dev = 0) {
    // The length passed is in bytes, four per word, together with the device's own type.
    return dpp_download_load_ing(dev, words.data(), static_cast<u32>(words.size() * 4), dpp_dev_get_dev_type(dev));
  }
};

TEST_F(DownloadTest, ChipImageLandsInAllThreeMemoriesAndDebugModeBracketsIt) {
  dpp_mcode_download_present_en_set(0);
  // Chunks of 256 words carry 128 instructions each. After the last chunk, every sampled PC must
  // be in all three memories and in the loader's copy.
  ASSERT_EQ(feed(0, image_words(kImageInstrs), 256), 0u);
  for (u32 pc : {0u, 1u, 5u, 1023u, 20000u, 32703u, 32767u}) {
    for (u32 m = 0; m < 3; ++m) EXPECT_EQ(ppu_instr(0, m, pc), std::make_pair(test_low(pc), test_high(pc))) << pc;
    EXPECT_EQ(npsdk::loader_instr(0, pc).low, test_low(pc));
  }
  // 32768 PCs at four per row give 8192 rows in memory 1. The end switches debug mode off, resets
  // next_pc to 0 and sets the loaded flag.
  EXPECT_EQ(npsdk::ppu_rows_written(0, 1), 8192u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);  // switched off after PC 0x7FFF
  EXPECT_EQ(dpp_download_get_info(0)->next_pc, 0u);
  u32 loaded = 0;
  EXPECT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
  EXPECT_EQ(loaded, 1u);
  EXPECT_NE(traces().find("dpp_dbg_download_stop download mcode num is  32768\n"), std::string::npos);
}

TEST_F(DownloadTest, RowOfFourInstructionsIsStagedInRegisters571To565) {
  // Instructions 0,1 and 2,3 as two 96-bit values, bits 0..31 first.
  const DPP_INSTR_ROW_T row = {{0x11223344, 0x5566, 0x778899AA, 0xBBCC, 0x01020304, 0xF0506, 0x0708090A, 0x0B0C}};
  ASSERT_EQ(dpp_download_instr_wrt_to_hw_all_instrmem_by_row(0, 0x1237, &row), 0u);
  std::vector<std::pair<u32, u32>> writes;
  for (const auto &a : npsdk::journal())
    if (a.op == npsdk::Op::Write) writes.emplace_back(a.reg, a.fields[0]);
  const std::vector<std::pair<u32, u32>> want = {{571, 0x11223344}, {570, 0x99AA5566}, {569, 0xBBCC7788},
                                                 {568, 0x01020304}, {567, 0x090A0506}, {566, 0x0B0C0708},
                                                 {565, 0x48D}};
  EXPECT_EQ(writes, want);
  EXPECT_EQ(ppu_instr(0, 2, 0x1235), std::make_pair(0x778899AAu, 0xBBCCu));
  EXPECT_EQ(ppu_instr(0, 0, 0x1236), std::make_pair(0x01020304u, 0x0506u));  // high keeps 16 bits
}

TEST_F(DownloadTest, SkippedPcsAreCountedButNotWritten) {
  dpp_mcode_download_present_en_set(0);
  // With 30000 instructions set, PCs 30000 to 32663 are skipped and stay zero, while 32664 onward
  // is written. Memory 0 thus misses 2664 / 4 = 666 of its 8192 rows.
  dpp_mcode_num_set(30000);
  ASSERT_EQ(feed(0, image_words(kImageInstrs), 256), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 29999), std::make_pair(test_low(29999), test_high(29999)));
  EXPECT_EQ(ppu_instr(0, 0, 30000), std::make_pair(0u, 0u));
  EXPECT_EQ(ppu_instr(0, 0, 32663), std::make_pair(0u, 0u));
  EXPECT_EQ(ppu_instr(0, 0, 32664), std::make_pair(test_low(32664), test_high(32664)));
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 8192u - (32664u - 30000u) / 4);
}

TEST_F(DownloadTest, FirstChipChunkWithoutDebugValidLoadsNothing) {
  // Debug-valid never comes at the begin chunk. The chunk still returns 0 but writes no row and
  // leaves next_pc at 0.
  npsdk::ppu_debug_valid_script(0, {0});
  const auto words = image_words(4);
  EXPECT_EQ(dpp_download_process(0, 0, 32, 1, 0, words.data()), 0u);
  EXPECT_EQ(dpp_download_get_info(0)->next_pc, 0u);
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 0u);
  EXPECT_NE(traces().find("debug start is fail!!!\nmany packet into PPU!!!\n"), std::string::npos);
}

TEST_F(DownloadTest, ChipImageEndingBeforeItsLastInstructionIsNotLoaded) {
  dpp_mcode_download_present_en_set(0);
  struct Case {
    u32 instrs;
    size_t chunk_words;
  };
  // Every image ends short of 32768 instructions. The cases are one 2000-word chunk holding both
  // begin and end, one instruction short, and a single instruction. Each end returns 0x1205,
  // clears a loaded flag set earlier, switches debug mode off and resets next_pc.
  for (const Case &c : {Case{1000, 2000}, Case{32767, 256}, Case{1, 2}}) {
    dpp_download_get_info(0)->is_loaded = 1;  // an earlier image
    EXPECT_EQ(feed(0, image_words(c.instrs), c.chunk_words), 0x1205u) << c.instrs;
    u32 loaded = 9;
    ASSERT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
    EXPECT_EQ(loaded, 0u) << c.instrs;
    EXPECT_EQ(npsdk::ppu_debug_en(0), 0u) << c.instrs;
    EXPECT_EQ(dpp_download_get_info(0)->next_pc, 0u) << c.instrs;
    char want[128];
    std::snprintf(want, sizeof want,
                  "[Error:VALUE[0x%x] INVALID] [min=0x8000,max=0x8000] ! FUNCTION :dpp_download_load_end !", c.instrs);
    EXPECT_NE(traces().find(want), std::string::npos) << c.instrs;
  }
  EXPECT_EQ(traces().find("Loader mcode.bin complet!!"), std::string::npos);
  // Debug-valid never came at PC 0: the one chunk of the image loaded nothing.
  npsdk::ppu_debug_valid_script(0, {0});
  const auto words = image_words(4);
  // The begin chunk wrote nothing, so the same chunk's end also finds the image incomplete.
  EXPECT_EQ(dpp_download_process(0, 0, 32, 1, 1, words.data()), 0x1205u);
}

TEST_F(DownloadTest, ChipDownloadEndedEarlyLeavesDebugMode) {
  dpp_mcode_download_present_en_set(0);
  const auto words = image_words(1000);
  const std::vector<u32> three = {1, 2, 3};
  // Each way a chip download ends before its image is whole.
  const std::vector<std::pair<const char *, std::function<u32()>>> ends = {
      {"cancel", [] { return dpp_download_cancel(0, 0); }},
      {"failed begin", [&] { return dpp_download_process(0, 0, 12, 1, 0, three.data()) == 0x500u ? 0u : 1u; }},
      {"end without data", [&] { return dpp_download_process(0, 0, 0, 0, 1, words.data()) == 0x1205u ? 0u : 1u; }},
  };
  for (const auto &[name, end] : ends) {
    ASSERT_EQ(feed(0, words, 500, false), 0u) << name;
    ASSERT_EQ(npsdk::ppu_debug_en(0), 1u) << name;
    EXPECT_EQ(end(), 0u) << name;
    EXPECT_EQ(npsdk::ppu_debug_en(0), 0u) << name;
  }
  // With no download under way a cancel leaves a debug run alone.
  u32 valid = 0;
  // After a debug start, with no download under way, a cancel keeps debug mode on.
  ASSERT_EQ(dpp_dbg_debug_start(0, &valid), 0u);
  ASSERT_EQ(dpp_download_cancel(0, 0), 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 1u);
}

TEST_F(DownloadTest, ChipImageWhoseLastRowFailedLeavesDebugModeAtItsEnd) {
  dpp_mcode_download_present_en_set(0);
  npsdk::ppu_fail("dpp_loader_local_instr_add", 0x777, 32765);  // the first of the last row
  // The failing add stops that chunk with 0x777, but debug mode stays on. The zero-byte end then
  // returns the same 0x777 and switches debug mode off.
  EXPECT_EQ(feed(0, image_words(kImageInstrs), 256, false), 0x777u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 1u);
  const u32 none[2] = {};
  // The end, with no data: the last row never reached the memories.
  EXPECT_EQ(dpp_download_process(0, 0, 0, 0, 1, none), 0x777u);
  EXPECT_NE(traces().find("!-- dpp_download_load_end Call dpp_download_load_ing Fail!"), std::string::npos);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
}

// The end of such an image whose debug-mode stop fails names the stop; the
// download is still to be left, which a cancel then does.
TEST_F(DownloadTest, EndOfAnImageWithALostRowWhoseDebugStopFails) {
  dpp_mcode_download_present_en_set(0);
  npsdk::ppu_fail("dpp_loader_local_instr_add", 0x777, 32765);
  EXPECT_EQ(feed(0, image_words(kImageInstrs), 256, false), 0x777u);
  // When the debug-mode switch fails at the end, its code 0x55 is returned and debug mode stays
  // on. The image is still not marked loaded, and a later cancel switches debug mode off.
  npsdk::ppu_fail("dpp_ppu_debug_en_set", 0x55);
  const u32 none[2] = {};
  EXPECT_EQ(dpp_download_process(0, 0, 0, 0, 1, none), 0x55u);
  EXPECT_NE(traces().find("!-- dpp_download_load_end Call dpp_dbg_download_stop Fail!"), std::string::npos);
  u32 loaded = 9;
  ASSERT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
  EXPECT_EQ(loaded, 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 1u);
  ASSERT_EQ(dpp_download_cancel(0, 0), 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
}

// A download whose chunk failed goes on (a chunk without begin continues
// where the last stopped), but its end must not report a whole image.
struct LostCase {
  const char *name;
  u32 dev_type;
  std::function<void()> fault;
  std::vector<std::vector<u32>> chunks;  // the first with begin, the last with end
  // The keys are chunk indexes. A chunk index missing from this map is expected to return 0.
  std::map<size_t, u32> failing;         // chunk index -> its code; every other chunk returns 0
};

// Splits words into chunks of chunk_words; the last chunk may be shorter.
std::vector<std::vector<u32>> split(const std::vector<u32> &words, size_t chunk_words) {
  std::vector<std::vector<u32>> out;
  for (size_t at = 0; at < words.size(); at += chunk_words)
    out.emplace_back(words.begin() + at, words.begin() + std::min(words.size(), at + chunk_words));
  return out;
}

// Appends more chunks after the given ones.
std::vector<std::vector<u32>> plus(std::vector<std::vector<u32>> chunks, std::vector<std::vector<u32>> more) {
  chunks.insert(chunks.end(), more.begin(), more.end());
  return chunks;
}

TEST_F(DownloadTest, ImageThatLostAnInstructionOrRecordIsNotLoaded) {
  constexpr u32 kCode = 0x4321;
  const auto image = image_words(kImageInstrs);
  // 1024 words are 512 instructions, or 128 rows of seven register writes each (896). The image
  // therefore takes 64 chunks, indexes 0 to 63, and chunk 63 carries the end.
  const auto chip_chunks = split(image, 1024);  // 4096 bytes: 128 rows, 896 register writes each
  const u32 dup = (5u << 25) | (1u << 24) | 0x56;
  const u32 flow = (7u << 24) | (0x0ABCu << 9);
  const LostCase cases[] = {
      // The 1000th register write is a row of the second chunk; the rest of
      // that chunk is not parsed, so the image also ends early.
      {"chip row", 2, [] { npsdk::fail_access(1000, kCode); }, chip_chunks, {{1, kCode}, {63, kCode}}},
      // The second chunk's last row alone: every other instruction is in place.
      {"chip last row of a chunk", 2, [] { npsdk::fail_access(2 * 896, kCode); }, chip_chunks,
       {{1, kCode}, {63, kCode}}},
      {"chip trailer record", 3, [] { npsdk::ppu_fail("dpp_ppu_dup_tbl_write", kCode); },
       plus(chip_chunks, {{0xCCCCCCCC, dup}, {0xBBBBBBBB, flow}}), {{64, kCode}, {65, kCode}}},
      // A failed transfer keeps its full buffer: the next chunks' first
      // instructions find no room; an end without data would send it.
      {"simulator transfer", 1, [] { npsdk::fail_access(2, kCode); },
       plus(split(image_words(128), 64), {{}}), {{1, kCode}, {2, 1}, {3, 1}, {4, kCode}}},
      {"simulator begin", 0, [] { npsdk::ppu_fail("dpp_loader_init", kCode); }, split(image_words(100), 64),
       {{0, kCode}, {3, kCode}}},
  };
  for (const LostCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh module and simulator state, so one case's fault does not reach
    // the next.
    dpp_mcode::reset_state();
    npsdk::reset();
    npsdk::capture_begin();
    npsdk::set_dev_type(0, c.dev_type);
    dpp_mcode_download_present_en_set(0);
    c.fault();
    for (size_t k = 0; k < c.chunks.size(); ++k) {
      const auto it = c.failing.find(k);
      const u32 begin = k == 0 ? 1 : 0, end = k + 1 == c.chunks.size() ? 1 : 0;
      const u32 none = 0;
      // An empty chunk still passes a valid pointer, with a length of 0.
      const u32 *words = c.chunks[k].empty() ? &none : c.chunks[k].data();
      EXPECT_EQ(dpp_download_process(0, 0, static_cast<u32>(4 * c.chunks[k].size()), begin, end, words),
                it == c.failing.end() ? 0u : it->second)
          << k;
    }
    u32 loaded = 9;
    ASSERT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
    EXPECT_EQ(loaded, 0u);
    EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
    EXPECT_EQ(dpp_download_get_info(0)->next_pc, 0u);
    EXPECT_EQ(traces().find("Loader mcode.bin complet!!"), std::string::npos);
    EXPECT_NE(traces().find("!-- dpp_download_process Call dpp_download_load_end Fail!"), std::string::npos);
    // Nothing told the simulator that the image ended.
    for (const auto &w : channel_writes()) EXPECT_TRUE(w.fields.empty() || w.fields[0] != 15u);
    // A new begin starts clean.
    ASSERT_EQ(feed(0, image, 1024), 0u);
    ASSERT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
    EXPECT_EQ(loaded, 1u);
    EXPECT_NE(traces().find("Loader mcode.bin complet!!"), std::string::npos);
  }
}

TEST_F(DownloadTest, LaterChunksOfADownloadThatLostARowAreStillWritten) {
  dpp_mcode_download_present_en_set(0);
  // Chunk 1 covers PCs 512 to 1023, so its lost last row is PCs 1020 to 1023. Chunk 2 (PCs 1024 to
  // 1535) is still written, and debug mode stays on.
  npsdk::fail_access(2 * 896, 0x4321);  // the last row of the second chunk
  const auto chunks = split(image_words(kImageInstrs), 1024);
  EXPECT_EQ(dpp_download_process(0, 0, 4096, 1, 0, chunks[0].data()), 0u);
  EXPECT_EQ(dpp_download_process(0, 0, 4096, 0, 0, chunks[1].data()), 0x4321u);
  EXPECT_EQ(dpp_download_process(0, 0, 4096, 0, 0, chunks[2].data()), 0u);
  for (u32 m = 0; m < 3; ++m) {
    EXPECT_EQ(ppu_instr(0, m, 1020), std::make_pair(0u, 0u));  // the lost row
    EXPECT_EQ(ppu_instr(0, m, 1100), std::make_pair(test_low(1100), test_high(1100)));
  }
  EXPECT_EQ(npsdk::ppu_debug_en(0), 1u);  // the download is still under way
  EXPECT_NE(traces().find("!-- dpp_download_process Call dpp_download_load_ing Fail!"), std::string::npos);
}

TEST_F(DownloadTest, DeviceOfNoKnownTypeLoadsNothing) {
  // Type 4 is outside 0..3. It is refused before the loader is initialized, and the loaded flag
  // stays 0.
  npsdk::set_dev_type(0, 4);
  const auto words = image_words(4);
  EXPECT_EQ(dpp_download_process(0, 0, 32, 1, 1, words.data()), 0x1206u);
  EXPECT_NE(traces().find("[Error:VALUE[0x4] INVALID] [min=0x0,max=0x3] ! FUNCTION :dpp_download_process !"),
            std::string::npos);
  u32 loaded = 9;
  ASSERT_EQ(dpp_download_is_load_mc(0, &loaded), 0u);
  EXPECT_EQ(loaded, 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_init"), 0u);
  EXPECT_EQ(dpp_download_load_ing(0, words.data(), 32, 4), 0x1206u);
  EXPECT_EQ(dpp_download_get_info(0)->next_pc, 0u);
}

// 32768 instructions go out as 1024 buffers of 32 instructions each. Each buffer is 68 words: 4
// header words and then 64 instruction words, high before low. Word 0 is command 14 only in the
// first buffer, and word 2 is the start PC, 32 * b. So buffer 3 begins with PC 96.
TEST_F(DownloadTest, SimulatedImageGoesOutAsFullChannelBuffers) {
  npsdk::set_dev_type(0, 1);
  dpp_mcode_download_present_en_set(0);
  ASSERT_EQ(feed(0, image_words(kImageInstrs), 256), 0u);
  const auto sent = channel_writes();
  ASSERT_EQ(sent.size(), 1024u);
  for (u32 b = 0; b < sent.size(); ++b) {
    ASSERT_EQ(sent[b].fields.size(), 68u);
    EXPECT_EQ(sent[b].reg, 0xFFFFFFFCu);
    EXPECT_EQ(sent[b].fields[0], b == 0 ? 14u : 0u);
    EXPECT_EQ(sent[b].fields[2], 32u * b);
  }
  EXPECT_EQ(sent[3].fields[4], test_high(96));
  EXPECT_EQ(sent[3].fields[5], test_low(96));
  EXPECT_EQ(npsdk::loader_instr(0, 32767).high, test_high(32767));
}

struct FlushCase {
  u32 instrs;
  std::vector<std::pair<u32, u32>> buffers;  // {command, words} in order
  u32 last_pc;
};

TEST_F(DownloadTest, EndFlushCarriesCommand15AndPadsToWholeRows) {
  // Chunks of 8 words are four instructions each. Three instructions are padded to a whole row: 4
  // + 8 = 12 words. Ten instructions are padded to 12: 4 + 24 = 28. Forty instructions go out as a
  // full buffer of 32 and then 8 more, starting at PC 32. The last word is the low word of the
  // last instruction only when the count fills its row; otherwise it is padding 0.
  const FlushCase cases[] = {
      {3, {{15, 12}}, 0},            // 4 + 6 words, one zero pair added
      {10, {{15, 28}}, 0},           // the end overwrites the start command
      {40, {{14, 68}, {15, 20}}, 32},
  };
  for (const auto &c : cases) {
    dpp_mcode::reset_state();
    npsdk::reset();
    npsdk::set_dev_type(0, 0);
    npsdk::capture_begin();
    ASSERT_EQ(feed(0, image_words(c.instrs), 8), 0u);
    const auto sent = channel_writes();
    ASSERT_EQ(sent.size(), c.buffers.size()) << c.instrs;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].fields[0], c.buffers[i].first) << c.instrs;
      EXPECT_EQ(sent[i].fields.size(), c.buffers[i].second) << c.instrs;
    }
    EXPECT_EQ(sent.back().fields[2], c.last_pc);
    EXPECT_EQ(sent.back().fields.back(), c.instrs % 4 == 0 ? test_low(c.instrs - 1) : 0u);
  }
}

TEST_F(DownloadTest, ChunkLengthAndTruncatedRecords) {
  const std::vector<u32> three = {1, 2, 3};
  // A 12-byte chunk is refused with 0x500. A 0-byte chunk is accepted, and null data with a
  // nonzero length gives 0x1201.
  EXPECT_EQ(dpp_download_load_ing(0, three.data(), 12, 2), 0x500u);
  EXPECT_NE(traces().find("ErrorCode[0x00000500]: Download SubMsgLen is invalid!\n"), std::string::npos);
  EXPECT_EQ(dpp_download_load_ing(0, three.data(), 0, 2), 0u);
  EXPECT_EQ(dpp_download_load_ing(0, nullptr, 8, 2), 0x1201u);
  trailer_mode();
  EXPECT_EQ(chunk({0xAAAAAAAA, 0x01020003}), 0x1205u);  // version record needs 3 words
  EXPECT_NE(traces().find("[Error:VALUE[0x3] INVALID] [max=0x1] ! FUNCTION :dpp_download_load_ing !"),
            std::string::npos);
  EXPECT_EQ(chunk({1, 2}), 0x1205u);  // a bare word is no tag
}

TEST_F(DownloadTest, TrailerRecordsReachTheirTables) {
  trailer_mode();
  // The duplication record puts its index 5 at bit 25, two flag bits at 24 and 23, 0x1234 at bit 8
  // and 0x56 in the low byte. These give entry {1, 1, 0x1234, 0x56}.
  const u32 dup = (5u << 25) | (1u << 24) | (1u << 23) | (0x1234u << 8) | 0x56;
  // The flow-PC record puts its index 7 at bit 24, 0x0ABC at bit 9, a flag at bit 8 and 0x42 in
  // the low byte. The second flow record, 0x7F000000, leaves nothing at index 0x7F.
  const u32 flow = (7u << 24) | (0x0ABCu << 9) | (1u << 8) | 0x42;
  ASSERT_EQ(chunk({0xCCCCCCCC, dup, 0xCCCCCCCC, 0x80000000, 0xBBBBBBBB, flow, 0xBBBBBBBB, 0x7F000000,
                   0xEEEEEEEE, 3, 0x1111, 0x2222, 0xAAAAAAAA, 0x02031234, 0xDEADBEEF, 0x18070915}),
            0u);
  EXPECT_EQ(npsdk::ppu_dup(0, 5), (npsdk::DupEntry{1, 1, 0x1234, 0x56}));
  EXPECT_EQ(npsdk::ppu_dup_count(0), 1u);  // bits 0..24 zero: nothing
  EXPECT_EQ(npsdk::pktrx_flowpc(0, 7), (std::vector<u32>{0, 0x0ABC, 1, 0x42}));
  EXPECT_FALSE(npsdk::pktrx_flowpc(0, 0x7F).has_value());
  EXPECT_EQ(npsdk::pktrx_udf(0, 12), (std::vector<u32>{0, 0, 0x1111, 0x2222}));
  // Entry 10: version, time, then the last feature entry's words 2 and 3.
  EXPECT_EQ(npsdk::pktrx_udf(0, 10), (std::vector<u32>{0x02031234, 0x18070915, 0x1111, 0x2222}));
  const u32 *vt = dpp_download_get_mcode_version_time(0);
  // The version word 0x02031234 splits into 2, 3 and 0x1234. The time word 0x18070915 splits into
  // 0x18, 7, 9 and 0x15.
  EXPECT_EQ(std::vector<u32>(vt, vt + 7), (std::vector<u32>{2, 3, 0x1234, 0x18, 7, 9, 0x15}));
  u64 feature = 0;
  // Feature 3 joins its two words, high word first: 0x0000111100002222. Index 6 is refused both
  // here and as a trailer record, and a null output gives 0x1201.
  EXPECT_EQ(dpp_mcode_feature_get(0, 3, &feature), 0u);
  EXPECT_EQ(feature, 0x0000111100002222ull);
  EXPECT_EQ(dpp_mcode_feature_get(0, 6, &feature), 0x1206u);
  EXPECT_EQ(dpp_mcode_feature_get(0, 0, nullptr), 0x1201u);
  EXPECT_EQ(chunk({0xEEEEEEEE, 6, 0, 0}), 0x1206u);
}

// One flow TCAM entry, index 200, and the driver record it must give.
const std::vector<u32> kTcamEntry = {200,        0x81234567, 0xAABBCCDD, 0xEEF12345, 0x01020304, 0x05060708,
                                     0x7F000001, 0x00000102, 0x03E00FFF, 0x11111111, 0x22222222, 0x01579234};
const std::vector<u32> kTcamRecord = {1,    0,      0x01,       0x7F,       0x234567,   0x000001, 0xAABBCC,
                                      0x01, 0xDDEE, 0x0203,     7,          7,          1,        0,
                                      0x123, 0x00F, 0x45,       0xFF,       0x01020304, 0x11111111, 0x05060708,
                                      0x22222222, 0xAB, 1, 1, 0x1234};

TEST_F(DownloadTest, FlowTcamEntrySplitAcrossChunks) {
  trailer_mode();
  std::vector<u32> first = {0xDDDDDDDD};
  first.insert(first.end(), kTcamEntry.begin(), kTcamEntry.begin() + 5);
  // The tag plus five words of an entry: the five words are held back (tcam_part_num is 5) and
  // nothing is written yet.
  ASSERT_EQ(chunk(first), 0u);
  EXPECT_EQ(dpp_download_get_info(0)->tcam_part_num, 5u);
  EXPECT_EQ(npsdk::pktrx_tcam_count(0), 0u);
  std::vector<u32> second(kTcamEntry.begin() + 5, kTcamEntry.end());
  second.push_back(0xDDDDDDDD);
  std::vector<u32> other = kTcamEntry;
  other[0] = 12;
  second.insert(second.end(), other.begin(), other.end());
  // The remaining seven words complete entry 200, which is written and enabled. The tag after them
  // starts entry 12, and the pending count returns to 0.
  ASSERT_EQ(chunk(second), 0u);
  EXPECT_EQ(npsdk::pktrx_tcam(0, 200), kTcamRecord);
  EXPECT_TRUE(npsdk::pktrx_tcam_enabled(0, 200));
  EXPECT_TRUE(npsdk::pktrx_tcam(0, 12).has_value());  // the tag at word 7 was parsed
  EXPECT_FALSE(npsdk::pktrx_tcam_enabled(0, 12));
  EXPECT_EQ(dpp_download_get_info(0)->tcam_part_num, 0u);
}

TEST_F(DownloadTest, TrailerWordThatIsNoTagIsRefused) {
  trailer_mode();
  // Words that do not follow a tag are refused with 0x1205. The trace names the first such word,
  // 0xc8, which is 200.
  EXPECT_EQ(chunk(kTcamEntry), 0x1205u);  // a valid entry, but no tag before it
  EXPECT_EQ(npsdk::pktrx_tcam_count(0), 0u);
  EXPECT_NE(traces().find("[Error:VALUE[val0=0xc8] INVALID] [val1=0x0] ! FUNCTION :dpp_download_load_ing !"),
            std::string::npos);
  // A tag that ends its chunk: the whole entry follows in the next one.
  std::vector<u32> first = {0xDDDDDDDD};
  first.insert(first.end(), kTcamEntry.begin(), kTcamEntry.end());
  first[1] = 12;
  first.push_back(0xDDDDDDDD);
  // A tag in the last word of a chunk makes the whole next chunk one entry.
  ASSERT_EQ(chunk(first), 0u);
  ASSERT_EQ(chunk(kTcamEntry), 0u);
  EXPECT_EQ(npsdk::pktrx_tcam(0, 200), kTcamRecord);
  // A chunk that starts with a word that is no tag is refused, and the two entries written before
  // remain.
  EXPECT_EQ(chunk({0x12345678, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10000}), 0x1205u);
  EXPECT_EQ(npsdk::pktrx_tcam_count(0), 2u);
}

TEST_F(DownloadTest, FlowTcamEntryNotValidOrOutsideTheChipMaskIsSkipped) {
  std::vector<u32> e = kTcamEntry;
  // This word value makes the entry not valid, so nothing is written. On device type 3, index
  // 0x200 is skipped as well.
  e[11] = 0x00008000;
  EXPECT_EQ(dpp_download_set_flowtcam_table(0, e.data()), 0u);
  EXPECT_EQ(npsdk::pktrx_tcam_count(0), 0u);
  npsdk::set_dev_type(0, 3);
  e = kTcamEntry;
  e[0] = 0x200;
  EXPECT_EQ(dpp_download_set_flowtcam_table(0, e.data()), 0u);
  EXPECT_EQ(npsdk::pktrx_tcam_count(0), 0u);
}

TEST_F(DownloadTest, DriverFailureEndsTheChunkWithItsCode) {
  trailer_mode();
  npsdk::ppu_fail("dpp_ppu_dup_tbl_write", 0x777);
  // The failing duplication write stops the chunk with its own code. The flow-PC record after it
  // is never written.
  EXPECT_EQ(chunk({0xCCCCCCCC, 0x01000001, 0xBBBBBBBB, 0x01000100}), 0x777u);
  EXPECT_FALSE(npsdk::pktrx_flowpc(0, 1).has_value());
  EXPECT_NE(traces().find("!-- dpp_download_load_ing Call dpp_download_set_dup_table Fail!"), std::string::npos);
}

TEST_F(DownloadTest, ReadyWaitGivesUpOnTheHundredAndSecondRead) {
  // The ready flag never comes. The wait gives up after 102 reads, and the trace shows a count of
  // 0x65 (101) against the limit 0x64.
  npsdk::ppu_set_ready(0, 1, false);
  DPP_INSTR_ROW_T row;
  EXPECT_EQ(dpp_download_instr_read_from_hw_by_row(0, 1, 0, &row), 0x1206u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_mem_rdy_get"), 102u);
  EXPECT_NE(traces().find("[Error:VALUE[0x65] INVALID] [min=0x0,max=0x64]"), std::string::npos);
}

TEST_F(DownloadTest, RowAccessOutsideItsRangesWritesNothing) {
  const DPP_INSTR_ROW_T row = {};
  // Memory 3 and PC 0x8000 are both out of range, so nothing is written.
  EXPECT_EQ(dpp_download_instr_wrt_to_hw_by_row(0, 3, 0, &row), 0x1206u);
  EXPECT_EQ(dpp_download_instr_wrt_to_hw_by_row(0, 0, 0x8000, &row), 0x1206u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
}

// ---------------------------------------------------------------- server

class DownloadServerTest : public McodeTest {
 protected:
  Msg req, rsp;
  // The header is 20 bytes and the download sub-header 24, so the data starts at byte 44. The
  // sub-header holds the sub-command, 0x1000, begin, end, 0 and the data length in bytes.
  void chunk_request(u32 sub, u32 begin, u32 end, std::vector<u32> data, u32 cpu = 0) {
    req.head()->channel_id = 0;
    req.head()->cpu_id = cpu;
    req.head()->me_id = 3;
    req.head()->msg_type = 0;
    req.head()->msg_len = static_cast<u32>(sizeof(DPP_DOWN_MSG_T) + 4 * data.size());
    *req.down() = DPP_DOWN_MSG_T{sub, 0x1000, begin, end, 0, static_cast<u32>(4 * data.size())};
    if (!data.empty()) std::memcpy(req.bytes + 44, data.data(), 4 * data.size());
  }
  bool reply_untouched() const {
    // A reply counts as untouched when all its bytes still equal those of a zeroed message.
    static const Msg blank;
    return std::memcmp(rsp.bytes, blank.bytes, sizeof blank.bytes) == 0;
  }
};

TEST_F(DownloadServerTest, ProcessAndCancelReplies) {
  chunk_request(0, 1, 0, {test_high(0), test_low(0)});
  // The reply length, 57, is the 24-byte sub-header plus 33 text bytes: 32 characters and a
  // terminating zero. The text length sits at word 40. The sub-command, 0x1000, begin and end are
  // echoed in words 20 to 32.
  ASSERT_EQ(dpp_download_server_run(req.head(), rsp.head()), 0u);
  // Header: channel, cpu, me, type, 57; body: echoed fields, 33, the text.
  EXPECT_EQ(rsp.word(0), 0u);
  EXPECT_EQ(rsp.word(8), 3u);
  EXPECT_EQ(rsp.word(16), 57u);
  EXPECT_EQ(rsp.word(20), 0u);
  EXPECT_EQ(rsp.word(24), 0x1000u);
  EXPECT_EQ(rsp.word(28), 1u);
  EXPECT_EQ(rsp.word(32), 0u);
  EXPECT_EQ(rsp.word(40), 33u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(rsp.bytes + 44)), "Call dpp_download_process OK! \r\n");
  EXPECT_EQ(rsp.bytes[44 + 32], 0);

  Msg cancel_rsp;
  // A cancel reply is 56 bytes, because its text is one character shorter.
  chunk_request(1, 0, 0, {});
  ASSERT_EQ(dpp_download_server_run(req.head(), cancel_rsp.head()), 0u);
  EXPECT_EQ(cancel_rsp.word(16), 56u);
  EXPECT_EQ(cancel_rsp.word(40), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(cancel_rsp.bytes + 44)), "Call dpp_download_cancel OK! \r\n");
}

TEST_F(DownloadServerTest, RefusedRequestsBuildNoReply) {
  // CPU 6 is refused with 0x1206 before the loader is touched, and no reply is built.
  chunk_request(0, 1, 0, {1, 2}, 6);
  EXPECT_EQ(dpp_download_server_run(req.head(), rsp.head()), 0x1206u);
  EXPECT_TRUE(reply_untouched());
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_init"), 0u);  // refused before anything is touched

  chunk_request(0, 1, 0, {1, 2});
  // A message of type 1 and sub-command 2 are each refused with 1, and a null request with 0x1201.
  req.head()->msg_type = 1;
  EXPECT_EQ(dpp_download_server_run(req.head(), rsp.head()), 1u);
  chunk_request(2, 1, 0, {1, 2});
  EXPECT_EQ(dpp_download_server_run(req.head(), rsp.head()), 1u);
  EXPECT_EQ(dpp_download_server_run(nullptr, rsp.head()), 0x1201u);
  EXPECT_TRUE(reply_untouched());
}

TEST_F(DownloadServerTest, ChunkLongerThanTheMessageIsRefused) {
  chunk_request(0, 1, 0, {test_high(0), test_low(0)});
  // The data length claims 1024 bytes but only 8 are carried. The chunk is refused and nothing is
  // loaded. A message length of 20 does not even cover the sub-header and is refused too.
  req.down()->msg_len = 1024;  // the message carries 8 bytes
  EXPECT_EQ(dpp_download_server_run(req.head(), rsp.head()), 1u);
  EXPECT_TRUE(reply_untouched());
  EXPECT_EQ(npsdk::loader_instr(0, 0).low, 0u);
  req.head()->msg_len = 20;  // not even the sub-header
  EXPECT_EQ(dpp_download_server_run(req.head(), rsp.head()), 1u);
  EXPECT_TRUE(reply_untouched());
}

TEST_F(DownloadServerTest, LoadedFlagFollowsTheLastChunk) {
  u32 loaded = 9;
  dpp_mcode_download_present_en_set(0);
  const auto words = image_words(kImageInstrs);
  // Every instruction except the last goes in without an end. The server chunk carrying PC 32767
  // with end then completes the image.
  ASSERT_EQ(feed(0, std::vector<u32>(words.begin(), words.end() - 2), 256, false), 0u);
  chunk_request(0, 0, 1, {test_high(32767), test_low(32767)});
  ASSERT_EQ(dpp_download_server_run(req.head(), rsp.head()), 0u);
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 1u);
  // A cancel leaves the loaded flag set, but a new begin clears it.
  chunk_request(1, 0, 0, {});
  ASSERT_EQ(dpp_download_server_run(req.head(), rsp.head()), 0u);
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 1u);  // a cancel keeps it
  chunk_request(0, 1, 0, {test_high(0), test_low(0)});
  ASSERT_EQ(dpp_download_server_run(req.head(), rsp.head()), 0u);
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 0u);
  EXPECT_EQ(dpp_download_is_load_mc(0, nullptr), 0x1201u);
}

// The message road of a download whose row was lost: every later message is
// answered, the end is refused without a reply, and debug message 13 says
// the microcode is not loaded until a clean download.
TEST_F(DownloadServerTest, EndOfADownloadThatLostARowIsRefused) {
  dpp_mcode_download_present_en_set(0);
  const auto words = image_words(kImageInstrs);
  // 256 words are 128 PCs, or 32 rows of seven writes each (224). So write 448 (2 * 224) is the
  // last row of message 1.
  constexpr size_t kChunkWords = 256;  // 1024 bytes: 32 rows, 224 register writes
  auto send_all = [&](std::vector<u32> *rcs) {
    for (size_t at = 0; at < words.size(); at += kChunkWords) {
      rsp = Msg{};
      chunk_request(0, at == 0 ? 1 : 0, at + kChunkWords == words.size() ? 1 : 0,
                    std::vector<u32>(words.begin() + at, words.begin() + at + kChunkWords));
      const u32 rc = dpp_download_server_run(req.head(), rsp.head());
      rcs->push_back(rc);
      if (rc != 0) EXPECT_TRUE(reply_untouched()) << at;
      else EXPECT_EQ(rsp.word(16), 57u) << at;
    }
  };
  auto loaded_reply = [&] {
    Msg dbg_req, dbg_rsp;
    *dbg_req.head() = DPP_MSG_HEAD_T{0, 0, 0, 1, sizeof(DPP_DBG_MSG_T)};
    *dbg_req.dbg() = DPP_DBG_MSG_T{13, 0, 1, 0};
    u32 need = 0;
    EXPECT_EQ(dpp_dbg_debugger_server_run(dbg_req.head(), dbg_rsp.head(), &need), 0u);
    EXPECT_EQ(need, 1u);
    return dbg_rsp.bytes[36];
  };
  npsdk::fail_access(2 * 224, 0x4321);  // the last row of the second message
  std::vector<u32> rcs;
  send_all(&rcs);
  // Only message 1 and the end, message 255, fail. Every other message gets a 57-byte reply.
  std::vector<u32> want(words.size() / kChunkWords, 0);
  want[1] = want.back() = 0x4321;
  EXPECT_EQ(rcs, want);
  EXPECT_NE(traces().find("!-- dpp_download_server_run Call dpp_download_process Fail!"), std::string::npos);
  EXPECT_EQ(traces().find("Loader mcode.bin complet!!"), std::string::npos);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_EQ(loaded_reply(), 0u);
  rcs.clear();
  // A second, clean pass succeeds on every message, and sub-command 13 then reports loaded.
  send_all(&rcs);
  EXPECT_EQ(rcs, std::vector<u32>(want.size(), 0));
  EXPECT_EQ(loaded_reply(), 1u);
}

// Joins the text of the captured lines at level 0.
std::string printed() {
  std::string out;
  for (const auto &l : npsdk::captured())
    if (l.level == 0) out += l.text;
  return out;
}

TEST_F(DownloadServerTest, ProgressPrintsOneNewlinePerImage) {
  npsdk::set_dev_type(0, 0);
  // The first feed prints only one newline. After the present setting is changed, the same feed
  // prints a single notice line instead.
  ASSERT_EQ(feed(0, image_words(kImageInstrs), 256, false), 0u);
  EXPECT_EQ(printed(), "\n");
  npsdk::capture_end();
  npsdk::capture_begin();
  dpp_mcode_download_present_en_set(0);
  ASSERT_EQ(feed(0, image_words(kImageInstrs), 256, false), 0u);
  EXPECT_EQ(printed(), "Percentage Printing for mcode download set as 0\n");
}

}  // namespace
