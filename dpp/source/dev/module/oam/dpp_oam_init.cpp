// OAM start-up, grouped global settings, the fast-switch header and the
// backup and restore of the session bases.
#include <cstring>

#include "dpp_oam_internal.h"

namespace {

// Flag bit added for this device by init_flag_add once the RAM check passes.
constexpr u32 kInitBit = 0x80;
// Word count of one device's image, laid out by for_image_words; 136 bytes means 34 words.
constexpr u32 kImageWords = kOamPktTypes + kOamPktTypes + kOamMaTypes;
constexpr u32 kImageSize = kImageWords * 4;  // 136 bytes
// Fast-switch header registers in packing order: EtherType with the low source MAC, the rest of
// the source MAC, the low destination MAC, the high destination MAC.
constexpr u32 kRegHead[4] = {1917, 1918, 1919, 1920};
constexpr u32 kMaxEtherType = 0xFFFF;

// Every word of a device's image, in image order.
template <typename Fn>
void for_image_words(u32 dev_id, Fn fn) {
  // Only the low four bits select the arrays, so devices 1 and 17 share one image.
  const u32 d = dev_id & 0xF;
  u32 k = 0;
  // k runs on across the three arrays, so the tx words follow the chk words and the MA words come
  // last.
  for (auto &w : g_oam_chk_haddr[d]) fn(k++, w);
  for (auto &w : g_oam_tx_haddr[d]) fn(k++, w);
  for (auto &w : g_oam_ma_chk_haddr[d]) fn(k++, w);
}

}  // namespace

extern "C" u32 dpp_oam_init(u32 dev_id) {
  // Interrupts are masked before the RAM check; on a failed check they stay masked and the init
  // flag is not set.
  DPP_CALL(dev_id, "dpp_oam_int_close", dpp_oam_int_close(dev_id));
  u32 done = 0;
  DPP_CALL(dev_id, "dpp_oam_int_ram_init_get", dpp_oam_int_ram_init_get(dev_id, &done));
  if (done == 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n oam_int_ram_init_fail");
    return 1;
  }
  return dpp_comm::init_flag_add(DPP_MODULE_PATH, __LINE__, __func__, dev_id, kInitBit);
}

extern "C" u32 dpp_oam_grading_type_set(u32 dev_id, const DPP_OAM_GRADING_TYPE_T *g) {
  DPP_CHK_NULL(dev_id, g);
  // The four grading values are applied in the order tx, chk, MA chk, packet.
  DPP_CALL(dev_id, "dpp_oam_tx_session_grading_set", dpp_oam_tx_session_grading_set(dev_id, g->tx_grading));
  DPP_CALL(dev_id, "dpp_oam_chk_session_grading_set", dpp_oam_chk_session_grading_set(dev_id, g->chk_grading));
  DPP_CALL(dev_id, "dpp_oam_ma_chk_session_grading_set",
           dpp_oam_ma_chk_session_grading_set(dev_id, g->ma_chk_grading));
  DPP_CALL(dev_id, "dpp_oam_pkt_session_grading_set", dpp_oam_pkt_session_grading_set(dev_id, g->pkt_grading));
  return 0;
}

extern "C" u32 dpp_oam_global_en_set(u32 dev_id, const DPP_OAM_GLOBAL_EN_T *en) {
  DPP_CHK_NULL(dev_id, en);
  DPP_CALL(dev_id, "dpp_oam_global_chk_en_set", dpp_oam_global_chk_en_set(dev_id, en->rx_enable));
  DPP_CALL(dev_id, "dpp_oam_global_tx_en_set", dpp_oam_global_tx_en_set(dev_id, en->tx_enable));
  DPP_CALL(dev_id, "dpp_oam_global_ma_chk_en_set", dpp_oam_global_ma_chk_en_set(dev_id, en->ma_rx_enable));
  DPP_CALL(dev_id, "dpp_oam_global_tst_rx_en_set", dpp_oam_global_tst_rx_en_set(dev_id, en->tst_enable));
  DPP_CALL(dev_id, "dpp_oam_global_bfd_debug_en_set", dpp_oam_global_bfd_debug_en_set(dev_id, en->bfd_enable));
  DPP_CALL(dev_id, "dpp_oam_global_2544_en_set", dpp_oam_global_2544_en_set(dev_id, en->tx_2544_enable));
  return 0;
}

extern "C" u32 dpp_oam_total_num_set(u32 dev_id, u32 tx_num, u32 chk_num, u32 ma_chk_num) {
  // The check count is written before the tx count, unlike the parameter order.
  DPP_CALL(dev_id, "dpp_oam_total_chk_num_set", dpp_oam_total_chk_num_set(dev_id, chk_num));
  DPP_CALL(dev_id, "dpp_oam_total_tx_num_set", dpp_oam_total_tx_num_set(dev_id, tx_num));
  DPP_CALL(dev_id, "dpp_oam_total_ma_chk_num_set", dpp_oam_total_ma_chk_num_set(dev_id, ma_chk_num));
  return 0;
}

extern "C" u32 dpp_oam_glb_size_get(u32 dev_id, u32 *size) {
  DPP_CHK_NULL(dev_id, size);
  *size = kImageSize;
  return 0;
}

// Every output pointer is checked before the block is allocated, so a refused
// call leaves nothing behind.
extern "C" u32 dpp_oam_glb_mgr_get(u32 dev_id, u32 *valid, u32 *size, u8 **image) {
  DPP_CHK_NULL(dev_id, valid);
  DPP_CHK_NULL(dev_id, size);
  DPP_CHK_NULL(dev_id, image);
  auto *block = static_cast<u8 *>(ic_comm_malloc_memory(kImageSize));
  DPP_CHK_NULL(dev_id, block);
  // Each word is loaded on its own, so if the words change while copying, the image can mix old
  // and new values.
  for_image_words(dev_id, [&](u32 k, std::atomic<u32> &w) {
    const u32 v = w.load();
    std::memcpy(block + 4 * k, &v, sizeof v);
  });
  *image = block;
  *valid = 1;
  *size = kImageSize;
  return 0;
}

extern "C" u32 dpp_oam_glb_mgr_set(u32 dev_id, u32 size, const u8 *image) {
  DPP_CHK_NULL(dev_id, image);
  // Only an image of exactly 136 bytes is accepted; any other size leaves the arrays untouched.
  if (size != kImageSize) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "date is not complete.size[%d] err!!\n", size);
    return 1;
  }
  for_image_words(dev_id, [&](u32 k, std::atomic<u32> &w) {
    u32 v = 0;
    std::memcpy(&v, image + 4 * k, sizeof v);
    // Each word is stored with its own atomic assignment, one at a time.
    w = v;
  });
  return 0;
}

// An EtherType above 16 bits would spill into the source MAC bits of 1917.
extern "C" u32 dpp_oam_fst_swch_head_set(u32 dev_id, u64 dmac, u64 smac, u32 e_type) {
  DPP_CHK_RANGE(dev_id, e_type, 0, kMaxEtherType);
  // Example: smac 0x112233445566 with e_type 0x0800 gives w[0] 0x55660800 and w[1] 0x11223344;
  // dmac bits above 47 are masked off, and smac bits above 47 are dropped by the cast of smac >>
  // 16 to 32 bits.
  const u32 w[4] = {static_cast<u32>(e_type | (smac << 16)), static_cast<u32>(smac >> 16), static_cast<u32>(dmac),
                    static_cast<u32>((dmac >> 32) & 0xFFFFu)};
  for (u32 i = 0; i < 4; ++i) DPP_REG_WR(dev_id, kRegHead[i], 0, &w[i]);
  return 0;
}

extern "C" u32 dpp_oam_fst_swch_head_get(u32 dev_id, u64 *dmac, u64 *smac, u32 *e_type) {
  DPP_CHK_NULL(dev_id, dmac);
  DPP_CHK_NULL(dev_id, smac);
  DPP_CHK_NULL(dev_id, e_type);
  u32 w[4] = {};
  // Read one at a time from 1917 to 1920; smac is then rebuilt as w[1] << 16 plus the high half of
  // w[0], and dmac as w[3] << 32 plus w[2].
  for (u32 i = 0; i < 4; ++i) DPP_REG_RD(dev_id, kRegHead[i], 0, &w[i]);
  *dmac = (u64{w[3]} << 32) + w[2];
  *smac = (u64{w[1]} << 16) + (w[0] >> 16);
  *e_type = w[0] & 0xFFFFu;
  return 0;
}

extern "C" u32 dpp_oam_fst_swch_head_prt(u32 dev_id) {
  u64 dmac = 0, smac = 0;
  u32 e_type = 0;
  DPP_CALL(dev_id, "dpp_oam_fst_swch_head_get", dpp_oam_fst_swch_head_get(dev_id, &dmac, &smac, &e_type));
  PLIX_COMM_PRINT("==Dmac = 0x%llx\n", static_cast<unsigned long long>(dmac));
  PLIX_COMM_PRINT("==Smac = 0x%llx\n", static_cast<unsigned long long>(smac));
  PLIX_COMM_PRINT("==E_type = 0x%x\n", e_type);
  return 0;
}
