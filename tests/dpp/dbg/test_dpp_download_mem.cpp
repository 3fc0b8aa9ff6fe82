// Instruction-memory init, clear, replace and dump; loading from a file and
// from L2D memory; the check programs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbg_test_util.h"
#include "np_mcode_settings.h"

namespace {

namespace fs = std::filesystem;
using npsdk::ppu_instr;
using I = std::pair<u32, u32>;  // {low, high}

const I kClear{0x41, 0x640};

// Each test gets its own temporary directory for images, dumps and the L2D file. TearDown removes
// it whether the test passed or not.
class McodeMemTest : public McodeTest {
 protected:
  fs::path dir;
  void SetUp() override {
    McodeTest::SetUp();
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // string literal.
    char tmpl[] = "/tmp/np_mcode_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    fs::remove_all(dir);
    McodeTest::TearDown();
  }
  // Image bytes as stored: every word with its bytes reversed.
  static std::string stored(const std::vector<u32> &words) {
    // Each word is byte-swapped before the copy, so on a little-endian host 0x11223344 is written
    // as the bytes 11 22 33 44.
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
      const u32 w = __builtin_bswap32(words[i]);
      std::memcpy(bytes.data() + 4 * i, &w, 4);
    }
    return bytes;
  }
  fs::path write_file(const std::string &name, const std::string &bytes) {
    const fs::path p = dir / name;
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement and
    // the file is complete when the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

// ---------------------------------------------------------------- init, clear, replace

TEST_F(McodeMemTest, InitClearsAndWritesInitRowsOnPoweredMemoriesOnly) {
  // Memory 1 is switched off, so only memories 0 and 2 should receive rows.
  npsdk::ppu_set_power(0, 1, false);
  ASSERT_EQ(dpp_download_instrmem_init(0), 0u);
  for (u32 m : {0u, 2u}) {
    // PCs 0 to 32703 are cleared, and PCs 32704 to 32767 (64 PCs) take the init rows, spot-checked
    // here at group edges.
    EXPECT_EQ(ppu_instr(0, m, 0), kClear);
    EXPECT_EQ(ppu_instr(0, m, 32703), kClear);
    EXPECT_EQ(ppu_instr(0, m, 32704), I(0x0004C003, 0x60));
    EXPECT_EQ(ppu_instr(0, m, 32711), I(0x0384C003, 0x60));
    EXPECT_EQ(ppu_instr(0, m, 32712), I(0x0304C003, 0x60));
    EXPECT_EQ(ppu_instr(0, m, 32735), I(0x0F84C003, 0x60));
    EXPECT_EQ(ppu_instr(0, m, 32736), I(0x00040003, 0x840));
    EXPECT_EQ(ppu_instr(0, m, 32759), I(0x17040003, 0x840));
    EXPECT_EQ(ppu_instr(0, m, 32761), I(0x00000000, 0x100));
    EXPECT_EQ(ppu_instr(0, m, 32767), I(0x000001C1, 0x640));
    // A row holds four instructions, so 32768 PCs make 32768 / 4 = 8192 rows.
    EXPECT_EQ(npsdk::ppu_rows_written(0, m), 8192u);
  }
  EXPECT_EQ(npsdk::ppu_rows_written(0, 1), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_init"), 1u);
}

TEST_F(McodeMemTest, ClearFromMidRowKeepsTheLoadedInstructionsBeforeIt) {
  // These plant instructions in the loader copy only. The clear below has to merge them into the
  // row that it rewrites.
  npsdk::loader_poke(0, 4, {0, 0x44, 0x4});
  npsdk::loader_poke(0, 5, {0, 0x55, 0x5});
  // The clear starts at PC 6, so row 1 (PCs 4 to 7) is rewritten with the loaded PCs 4 and 5 kept,
  // and row 0 is not touched.
  ASSERT_EQ(dpp_download_cluster_instrmem_clear(0, 0, 6, 0x640, 0x41), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 4), I(0x44, 0x4));
  EXPECT_EQ(ppu_instr(0, 0, 5), I(0x55, 0x5));
  EXPECT_EQ(ppu_instr(0, 0, 6), kClear);
  EXPECT_EQ(ppu_instr(0, 0, 32703), kClear);
  // Rows 0 to 8175 cover PCs 0 to 32703. Starting from row 1 leaves 8175 rows, which is 8176 - 1.
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 8176u - 1);
}

TEST_F(McodeMemTest, ClearThatWouldReachTheInitRowsIsRefusedBeforeWriting) {
  // The limit check runs before any hardware write. The trace reports 0x7fc0 (32704, the first
  // init PC) and 0x7fc1 (the start that was asked for).
  EXPECT_EQ(dpp_download_cluster_instrmem_clear(0, 0, 32705, 0x640, 0x41), 0x1205u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  EXPECT_NE(traces().find("[Error:VALUE[val0=0x7fc0] INVALID] [val1=0x7fc1]"), std::string::npos);
  // A start of 32701 lies in row 8175 (PCs 32700 to 32703), the last row below the init rows, so
  // exactly one row is written.
  EXPECT_EQ(dpp_download_cluster_instrmem_clear(0, 0, 32701, 0x640, 0x41), 0u);
  EXPECT_EQ(npsdk::ppu_rows_written(0, 0), 1u);
  // Memory ids above 2 are refused with their own code.
  EXPECT_EQ(dpp_download_cluster_instrmem_clear(0, 3, 0, 0x640, 0x41), 0x1206u);
}

TEST_F(McodeMemTest, ReplaceUnderABreakpointChangesOnlyTheLoaderCopy) {
  // The first field is 1 here. The replace below then updates only the loader copy and makes no
  // hardware write.
  npsdk::loader_poke(0, 21, {1, 0x99, 0x9});
  // The replace takes the high word before the low one, as the result {0x456, 0x123} shows.
  ASSERT_EQ(dpp_download_chip_instrmem_replace(0, 21, 0x123, 0x456), 0u);
  EXPECT_EQ(npsdk::loader_instr(0, 21).low, 0x456u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  // PC 22 has no loader entry with that first field set, so it is written to all three memories.
  ASSERT_EQ(dpp_download_chip_instrmem_replace(0, 22, 0x123, 0x456), 0u);
  for (u32 m = 0; m < 3; ++m) EXPECT_EQ(ppu_instr(0, m, 22), I(0x456, 0x123));
}

TEST_F(McodeMemTest, SendSequenceRepeatsOnOneMemory) {
  // Three repeats of a three-instruction sequence at PCs 100 to 102 make 3 × 3 = 9 writes, all to
  // memory 1.
  ASSERT_EQ(dpp_download_simple_send_loop(3, 0, 1, 100, 0x1FF, 0x02), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 9u);
  EXPECT_EQ(ppu_instr(0, 1, 100), I(0x6000C3FC, 0x621));
  EXPECT_EQ(ppu_instr(0, 1, 101), I(0x6010C008, 0x621));
  EXPECT_EQ(ppu_instr(0, 1, 102), I(0, 0x640));
  EXPECT_EQ(ppu_instr(0, 0, 100), I(0, 0));
  // A repeat count of zero is accepted and does nothing.
  EXPECT_EQ(dpp_download_simple_send_loop(0, 0, 1, 100, 0, 0), 0u);
  // A PC of 0xFFFFFFFF gets the same out-of-range code as the clear refusal above.
  EXPECT_EQ(dpp_download_simple_send(0, 1, 0xFFFFFFFF, 0, 0), 0x1205u);
}

// ---------------------------------------------------------------- dump

std::string dump_name(u32 mem, std::time_t when) {
  // The dump name is rebuilt with localtime_r from the injected clock value. It matches only if
  // the dump code also formats local time this way.
  std::tm tm{};
  localtime_r(&when, &tm);
  char name[64];
  std::snprintf(name, sizeof name, "instrmem_%u_%04d-%02d-%02d_%02d-%02d-%02d.txt", mem, tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return name;
}

TEST_F(McodeMemTest, DumpWritesEveryPcOfOneMemory) {
  const std::time_t when = 1700000000;
  // Both the directory and the clock are injected, so the test can predict the exact dump file
  // name.
  dpp_mcode::set_dump_dir(dir.string());
  dpp_mcode::set_dump_clock([=](std::time_t *now) {
    *now = when;
    return true;
  });
  // Eight words fill row 0 of memory 2 as {low, high} pairs for PCs 0 to 3.
  npsdk::ppu_row_poke(0, 2, 0, {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0});
  ASSERT_EQ(dpp_download_cluster_hdw_instrmem_fprt(0, 2), 0u);
  std::ifstream in(dir / dump_name(2, when));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // The header is 34 characters including its newline, and each PC line is 10 + 1 + 18 + 1 = 30.
  // Each PC prints as one 64-bit value, high word first: 0x22 then 0x11.
  EXPECT_EQ(text.substr(0, 34 + 2 * 30), "   pc_addr     tinstruction     .\n"
                                         "0x00000000\t0x0000002200000011\n"
                                         "0x00000001\t0x0000004400000033\n");
  // One header line plus one line for each of the 32768 PCs gives 32769 newlines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32769);
}

TEST_F(McodeMemTest, DumpRefusesUnpoweredMemoriesLinksAndAMissingClock) {
  dpp_mcode::set_dump_dir(dir.string());
  npsdk::ppu_set_power(0, 1, false);
  // An unpowered memory still returns 0, but only traces and creates no file.
  EXPECT_EQ(dpp_download_cluster_hdw_instrmem_fprt(0, 1), 0u);
  EXPECT_NE(traces().find("mem_id 1 is power off !!!!\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));

  dpp_mcode::set_dump_clock([](std::time_t *now) {
    *now = 0;
    return true;
  });
  write_file("victim", "keep");
  // A symlink already sits at the exact dump name. The dump must refuse it (0x1201) and leave the
  // target's content unchanged.
  fs::create_symlink(dir / "victim", dir / dump_name(0, 0));
  EXPECT_EQ(dpp_download_cluster_hdw_instrmem_fprt(0, 0), 0x1201u);
  std::ifstream victim(dir / "victim");
  std::string kept;
  victim >> kept;
  EXPECT_EQ(kept, "keep");

  // When the clock reports failure, no name can be built and the dump returns 1.
  dpp_mcode::set_dump_clock([](std::time_t *) { return false; });
  EXPECT_EQ(dpp_download_cluster_hdw_instrmem_fprt(0, 0), 1u);
}

// ---------------------------------------------------------------- file and L2D

// A whole image: 32768 instructions, then trailer records up to `bytes`.
std::vector<u32> full_image(u32 bytes, u32 last_dup) {
  // Two words per instruction make 32768 × 8 = 262144 bytes. The loop then appends 8-byte pairs,
  // so the total equals `bytes` only when the excess is a positive multiple of 8.
  std::vector<u32> w = image_words(32768);
  while (w.size() * 4 + 8 < bytes) {
    w.push_back(0xCCCCCCCC);
    w.push_back(0);  // a DUP record that does nothing
  }
  w.push_back(0xCCCCCCCC);
  // The bits from 25 up choose the DUP entry that the tests then look up: 9 here, 4 in the L2D
  // test.
  w.push_back(last_dup);
  return w;
}

TEST_F(McodeMemTest, FileImageOfTheL2dSizeLoads) {
  dpp_mcode_download_present_en_set(0);
  const auto words = full_image(NP_MCODE_L2D_IMAGE_SIZE, (9u << 25) | (1u << 24) | 0x33);
  // This guards the size arithmetic in full_image.
  ASSERT_EQ(words.size() * 4, NP_MCODE_L2D_IMAGE_SIZE);
  const fs::path p = write_file("mcode.bin", stored(words));
  ASSERT_EQ(dpp_download_binfile(0, p.c_str()), 0u);
  // The last PC holds the image's last instruction, even on memory 1.
  EXPECT_EQ(ppu_instr(0, 1, 32767), I(test_low(32767), test_high(32767)));
  EXPECT_TRUE(npsdk::ppu_dup(0, 9).has_value());
  u32 loaded = 0;
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 1u);
  EXPECT_NE(traces().find("Loader mcode.bin complet!!\nLoad bin file OK.\n"), std::string::npos);
}

TEST_F(McodeMemTest, FileWhoseSizeIsAMultipleOfTheChunkEndsOnItsLastChunk) {
  dpp_mcode_download_present_en_set(0);
  // 32768 × 8 = 262144 bytes is exactly 256 chunks of 1024, so no short chunk signals the end.
  const auto words = image_words(32768);  // 256 chunks of 1024 bytes
  const fs::path p = write_file("exact.bin", stored(words));
  ASSERT_EQ(dpp_download_binfile(0, p.c_str()), 0u);
  u32 loaded = 0;
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 1u);
  // The load must leave debug mode after it succeeds.
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
}

TEST_F(McodeMemTest, FileFailures) {
  npsdk::set_trace_level(PLIX_TRACE_LEVEL_DEBUG);
  // A zero-byte file opens but yields no data.
  EXPECT_EQ(dpp_download_binfile(0, write_file("empty.bin", "").c_str()), 1u);
  EXPECT_NE(traces().find("Error: read data failed!\n"), std::string::npos);
  EXPECT_EQ(dpp_download_binfile(0, (dir / "absent.bin").c_str()), 1u);
  EXPECT_NE(traces().find("Error: Open mcode_bin file fail!!!\n"), std::string::npos);
  EXPECT_EQ(dpp_download_binfile(0, nullptr), 0x1201u);
  // 12 bytes: the parser refuses the chunk, the download is left without end.
  EXPECT_EQ(dpp_download_binfile(0, write_file("odd.bin", std::string(12, '\0')).c_str()), 1u);
  // The value is preset to 1 so that reading back 0 proves the call wrote it.
  u32 loaded = 1;
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 0u);
  EXPECT_NE(traces().find("!-- dpp_download_binfile Call dpp_download_process Fail!"), std::string::npos);
}

TEST_F(McodeMemTest, FileImageThatEndsEarlyFailsAndLeavesDebugMode) {
  dpp_mcode_download_present_en_set(0);
  struct Case {
    const char *name;
    std::string bytes;
  };
  const Case cases[] = {
      {"short", stored(image_words(1000))},                  // ends at PC 1000
      {"odd tail", stored(image_words(300)) + "\x01\x02\x03\x04"},  // its last chunk is refused
  };
  for (const Case &c : cases) {
    // Capture restarts for each case, so each trace search sees only that case's output.
    npsdk::capture_end();
    npsdk::capture_begin();
    // An earlier success is faked so the test can check that a failed load clears it.
    dpp_download_get_info(0)->is_loaded = 1;  // an earlier image
    EXPECT_EQ(dpp_download_binfile(0, write_file("part.bin", c.bytes).c_str()), 1u) << c.name;
    u32 loaded = 9;
    dpp_download_is_load_mc(0, &loaded);
    EXPECT_EQ(loaded, 0u) << c.name;
    EXPECT_EQ(npsdk::ppu_debug_en(0), 0u) << c.name;
    EXPECT_EQ(traces().find("Load bin file OK."), std::string::npos) << c.name;
    EXPECT_NE(traces().find("!-- dpp_download_binfile Call dpp_download_process Fail!"), std::string::npos) << c.name;
  }
}

TEST_F(McodeMemTest, DebugLoadReadsMcodeBinOfTheWorkingDirectory) {
  dpp_mcode_download_present_en_set(0);
  write_file("mcode.bin", stored(image_words(32768)));
  const fs::path old = fs::current_path();
  // debug_load opens mcode.bin by a relative path. The old directory is restored afterwards, and
  // EXPECT does not abort, so the restore always runs.
  fs::current_path(dir);
  EXPECT_EQ(dpp_download_debug_load(0), 0u);
  fs::current_path(old);
  EXPECT_EQ(npsdk::loader_instr(0, 7).low, test_low(7));
}

TEST_F(McodeMemTest, L2dImageLoadsFromTheMappedWindow) {
  dpp_mcode_download_present_en_set(0);
  const u64 at = 0x3000;
  const auto words = full_image(NP_MCODE_L2D_IMAGE_SIZE, (4u << 25) | (1u << 24) | 0x12);
  const fs::path p = dir / "l2d";
  {
    std::ofstream f(p, std::ios::binary);
    // Seeking past the end pads the file with zeros, so the image starts at byte offset 0x3000.
    f.seekp(static_cast<std::streamoff>(at));
    f << stored(words);
  }
  // The file is padded to the full window so the mapping can cover it.
  fs::resize_file(p, NP_MCODE_L2D_SIZE);
  dpp_mcode::set_l2d_source({p.string(), 0});
  ASSERT_EQ(dpp_download_binfile_from_l2d(0, at), 0u);
  EXPECT_EQ(ppu_instr(0, 0, 12345), I(test_low(12345), test_high(12345)));
  EXPECT_TRUE(npsdk::ppu_dup(0, 4).has_value());
  u32 loaded = 0;
  dpp_download_is_load_mc(0, &loaded);
  EXPECT_EQ(loaded, 1u);
}

TEST_F(McodeMemTest, L2dLoadThatFailsLeavesDebugMode) {
  dpp_mcode_download_present_en_set(0);
  const fs::path p = dir / "l2d";
  {
    std::ofstream f(p, std::ios::binary);
    f << stored(full_image(NP_MCODE_L2D_IMAGE_SIZE, 0));
  }
  fs::resize_file(p, NP_MCODE_L2D_SIZE);
  dpp_mcode::set_l2d_source({p.string(), 0});
  npsdk::ppu_fail("dpp_loader_local_instr_add", 0x777, 400);  // in the second chunk
  // The injected error code is not passed through; the L2D load reports plain failure.
  EXPECT_EQ(dpp_download_binfile_from_l2d(0, 0), 1u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_EQ(traces().find("Load bin file OK."), std::string::npos);
}

TEST_F(McodeMemTest, L2dRefusesWhatLiesOutsideTheWindow) {
  const fs::path p = dir / "l2d";
  write_file("l2d", "");
  fs::resize_file(p, NP_MCODE_L2D_SIZE);
  dpp_mcode::set_l2d_source({p.string(), 0});
  // NP_MCODE_L2D_SIZE - NP_MCODE_L2D_IMAGE_SIZE is the highest start that fits, so one byte more
  // is refused.
  EXPECT_EQ(dpp_download_binfile_from_l2d(0, NP_MCODE_L2D_SIZE - NP_MCODE_L2D_IMAGE_SIZE + 1), 1u);
  fs::resize_file(p, NP_MCODE_L2D_SIZE - 1);  // the window would run past the file
  EXPECT_EQ(dpp_download_binfile_from_l2d(0, 0), 1u);
  dpp_mcode::set_l2d_source({(dir / "absent").string(), 0});
  EXPECT_EQ(dpp_download_binfile_from_l2d(0, 0), 1u);
  EXPECT_NE(traces().find("Failed to open the /dev/mem!\n"), std::string::npos);
  // None of these refusals gets as far as a loader reset.
  EXPECT_EQ(npsdk::ppu_count("dpp_loader_reset"), 0u);
}

// ---------------------------------------------------------------- check programs

TEST_F(McodeMemTest, TmCheckWritesPoweredMemoriesInsideTheDebugBracket) {
  // Memory 2 is off, so only memories 0 and 1 should be written.
  npsdk::ppu_set_power(0, 2, false);
  ASSERT_EQ(dpp_download_mcode_for_tm_check(0), 0u);
  for (u32 m : {0u, 1u}) {
    EXPECT_EQ(npsdk::ppu_rows_written(0, m), 43u);
    EXPECT_EQ(ppu_instr(0, m, 3), I(0x0600C0A7, 0xE0B));
    EXPECT_EQ(ppu_instr(0, m, 13), I(NP_MCODE_TM_CHECK_PC13_LOW, 0x49));
    // PC 38 repeats the PC 13 instruction.
    EXPECT_EQ(ppu_instr(0, m, 38), I(NP_MCODE_TM_CHECK_PC13_LOW, 0x49));
    EXPECT_EQ(ppu_instr(0, m, 27), I(0x00040003, 0x14B));
    EXPECT_EQ(ppu_instr(0, m, 48), I(0x6010C1C4, 0x621));
    EXPECT_EQ(ppu_instr(0, m, 51), I(0x640, 0x81));
  }
  EXPECT_EQ(npsdk::ppu_rows_written(0, 2), 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  // This check program goes to hardware only; the loader copy keeps 0 at PC 3.
  EXPECT_EQ(npsdk::loader_instr(0, 3).low, 0u);  // the loader copy is not touched
}

TEST_F(McodeMemTest, EramCheckWritesAllThreeMemories) {
  // Although memory 2 is off, this check still writes it along with the other two.
  npsdk::ppu_set_power(0, 2, false);
  ASSERT_EQ(dpp_download_mcode_for_eram_check(0), 0u);
  for (u32 m = 0; m < 3; ++m) {
    EXPECT_EQ(npsdk::ppu_rows_written(0, m), 11u);
    EXPECT_EQ(ppu_instr(0, m, 8), I(0x80F0C0A4, 0xE03));
    EXPECT_EQ(ppu_instr(0, m, 43), I(0x41, 0x640));
  }
}

TEST_F(McodeMemTest, ChecksWithoutDebugValidWriteNothing) {
  // With the debug-valid read scripted to 0, neither check writes anything. Eram returns 1 while
  // tm returns 0, and their trace texts differ by one space.
  npsdk::ppu_debug_valid_script(0, {0});
  EXPECT_EQ(dpp_download_mcode_for_eram_check(0), 1u);
  EXPECT_EQ(dpp_download_mcode_for_tm_check(0), 0u);
  EXPECT_EQ(npsdk::ppu_count("dpp_ppu_instr_ind_reg_write"), 0u);
  EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  EXPECT_NE(traces().find("many packet in PPU, try again!!!\n"), std::string::npos);
  EXPECT_NE(traces().find("many packet in PPU , try again!!!\n"), std::string::npos);
}

TEST_F(McodeMemTest, CheckProgramWhoseWriteFailsLeavesDebugMode) {
  for (auto check : {dpp_download_mcode_for_eram_check, dpp_download_mcode_for_tm_check}) {
    // The fault is re-armed on each pass so each check fails on its third write. Both pass the
    // error code through and still leave debug mode.
    npsdk::ppu_fail("dpp_ppu_instr_ind_reg_write", 0x777, 3);
    EXPECT_EQ(check(0), 0x777u);
    EXPECT_EQ(npsdk::ppu_debug_en(0), 0u);
  }
}

}  // namespace
