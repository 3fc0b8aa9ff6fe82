// ODMA packet capture: the capture memory is configuration table 4; a slice is
// 65 words, a flag nibble, 256 bytes of data and a trailer.
#include "dpp_capture_engine.h"
#include "dpp_odma.h"

#define DPP_MODULE_PATH DPP_ODMA_PATH

namespace {

constexpr u32 kCaptureTable = 4;
constexpr u32 kWordBytes = 4;
constexpr u32 kMaxPort = 196;
constexpr u32 kDportBase = 12;  // slice bits 12..19

u32 cap_rd(u32 dev_id, u32 index, u32 *word) {
  return dpp_odma_cfg_ind_rd(dev_id, index, kCaptureTable, kWordBytes, word);
}
u32 cap_wr(u32 dev_id, u32 index, u32 word) {
  return dpp_odma_cfg_ind_wrt(dev_id, index, kCaptureTable, kWordBytes, &word);
}

const capture::Block kOdma{DPP_ODMA_PATH, "odma", cap_rd, cap_wr, nppu::odma_capture_rd_held, nppu::odma_capture_wr_held,
                           65, 2079, 2075, 4, 24, false};

}  // namespace

extern "C" u32 dpp_odma_pkt_capture_print_one(u32 dev_id, u32 slice) {
  std::vector<u32> w;
  if (u32 rc = capture::read_slice(kOdma, __func__, dev_id, slice, w)) return rc;
  PLIX_COMM_PRINT("---------------slice %d ----------------\n", slice);
  PLIX_COMM_PRINT("dest_port_vld :%d\n", (w[0] >> 31) & 1u);
  PLIX_COMM_PRINT("tdm_flag      :%d\n", (w[0] >> 30) & 1u);
  PLIX_COMM_PRINT("sop           :%d\n", (w[0] >> 29) & 1u);
  PLIX_COMM_PRINT("eop           :%d\n", (w[0] >> 28) & 1u);
  // The data sit four bits below the flag nibble: each shown word takes its low
  // 28 bits and the top nibble of the next word.
  for (u32 i = 0; i < 16; ++i) {
    u32 v[4];
    for (u32 j = 0; j < 4; ++j) v[j] = (w[4 * i + j] << 4) | (w[4 * i + j + 1] >> 28);
    PLIX_COMM_PRINT("0x%02x : 0x%08x 0x%08x 0x%08x 0x%08x\n", i, v[0], v[1], v[2], v[3]);
  }
  PLIX_COMM_PRINT("mty       :%d\n", (w[64] >> 20) & 0xFFu);
  PLIX_COMM_PRINT("dest_port :%d\n", (w[64] >> 12) & 0xFFu);
  PLIX_COMM_PRINT("ts_en     :%d\n", (w[64] >> 10) & 0x3u);
  PLIX_COMM_PRINT("ts_offset :%d\n", (w[64] >> 3) & 0x7Fu);
  return 0;
}

DPP_CAPTURE_DEFINE(odma, kOdma, kMaxPort, kDportBase)
