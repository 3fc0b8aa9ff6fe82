// Shared by the microcode module tests: a fresh core and module state, image
// builders, and message builders.
#ifndef TESTS_DPP_DBG_TEST_UTIL_H
#define TESTS_DPP_DBG_TEST_UTIL_H

#include <cstring>
#include <vector>

#include "dpp_dbg_internal.h"
#include "dpp_test_util.h"
#include "npsdk_ppu_sim.h"

class McodeTest : public NpModuleTest {
 protected:
  void SetUp() override {
    NpModuleTest::SetUp();
    dpp_mcode::reset_state();
  }
  void TearDown() override {
    dpp_mcode::reset_state();
    NpModuleTest::TearDown();
  }
};

// The instruction an image carries at pc in these tests.
inline u32 test_low(u32 pc) { return 0xA0000000u | pc; }
inline u32 test_high(u32 pc) { return 0x1000u | (pc & 0xFFFu); }

// A loaded image at these PCs: the loader's copy and all three instruction
// memories hold the test instruction.
inline void load_image_pcs(u32 first_pc, u32 count) {
  for (u32 pc = first_pc; pc < first_pc + count; ++pc) {
    npsdk::loader_poke(0, pc, {0, test_low(pc), test_high(pc)});
    for (u32 m = 0; m < 3; ++m) {
      auto row = npsdk::ppu_row(0, m, pc >> 2);
      row[2 * (pc & 3)] = test_low(pc);
      row[2 * (pc & 3) + 1] = test_high(pc);
      npsdk::ppu_row_poke(0, m, pc >> 2, row);
    }
  }
}

// Image words in host order: each instruction high word first, then low.
inline std::vector<u32> image_words(u32 count) {
  std::vector<u32> w;
  w.reserve(2 * count);
  for (u32 pc = 0; pc < count; ++pc) {
    w.push_back(test_high(pc));
    w.push_back(test_low(pc));
  }
  return w;
}

// Feeds words in chunks of chunk_words (the first with begin, the last with end).
inline u32 feed(u32 dev, const std::vector<u32> &words, size_t chunk_words, bool end = true) {
  for (size_t at = 0; at < words.size(); at += chunk_words) {
    const size_t n = std::min(chunk_words, words.size() - at);
    const u32 last = (at + n == words.size() && end) ? 1 : 0;
    if (u32 rc = dpp_download_process(dev, 0, static_cast<u32>(n * 4), at == 0 ? 1 : 0, last, words.data() + at))
      return rc;
  }
  return 0;
}

// A request or reply: a header and room for a body.
struct Msg {
  alignas(4) u8 bytes[2048] = {};
  DPP_MSG_HEAD_T *head() { return reinterpret_cast<DPP_MSG_HEAD_T *>(bytes); }
  DPP_DOWN_MSG_T *down() { return reinterpret_cast<DPP_DOWN_MSG_T *>(bytes + sizeof(DPP_MSG_HEAD_T)); }
  DPP_DBG_MSG_T *dbg() { return reinterpret_cast<DPP_DBG_MSG_T *>(bytes + sizeof(DPP_MSG_HEAD_T)); }
  u8 *dbg_data() { return bytes + sizeof(DPP_MSG_HEAD_T) + sizeof(DPP_DBG_MSG_T); }
  u32 word(size_t byte_offset) const {
    u32 w;
    std::memcpy(&w, bytes + byte_offset, 4);
    return w;
  }
};

inline std::vector<npsdk::Access> channel_writes() {
  std::vector<npsdk::Access> out;
  for (const auto &a : npsdk::journal())
    if (a.op == npsdk::Op::Channel) out.push_back(a);
  return out;
}

#endif
