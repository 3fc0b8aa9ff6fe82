// The route manager's warm restart from the 740-byte record an application
// kept across it, against the hardware images and stored tries a fixed route
// set left behind. Input: the record (cut, or padded with zeros, to 740 bytes).
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dpp_route.h"
#include "npsdk_sim.h"

namespace {

constexpr u32 kFlags = 2u | 4u | 16u;  // IPv4 and IPv6 in DDR, IPv6 long layout

void bring_up(DPP_SE_CFG_T *se) {
  u32 shared[] = {0, 1}, v4[] = {2, 3, 4, 5}, v6[] = {6, 7, 8, 9};
  DPP_ROUTE_RESOURCE_INPUT_T in{};
  in.zblk_num = 2;
  in.zblk_idx = shared;
  in.ddr[0].item_num = 0x10000;
  in.ddr[0].base = 0x1000;
  in.ddr[1].item_num = 0x10000;
  in.ddr[1].base = 0x400000;
  dpp_route_resource_init(se, kFlags, &in);
  dpp_route_init(se, 4, 0, 1, 2, 4, v4);
  dpp_route_init(se, 5, 0, 2, 2, 4, v6);
  for (u32 i = 0; i < 48; ++i) {
    const u32 len = 8 + (i * 7) % 25;
    DPP_ROUTE_KEY_V4_T k4{i % 3, len, (0x0A000000u | (i * 0x9E3779B1u >> 12)) & (0xFFFFFFFFu << (32 - len)), i, nullptr};
    dpp_route_insert(se, 4, &k4);
  }
  for (u32 i = 0; i < 24; ++i) {
    const u32 len = 20 + (i * 11) % 100;
    u32 ip[4] = {0x20010DB8u, i * 0x9E3779B1u, i * 0x85EBCA6Bu, 0};
    for (u32 w = 0; w < 4; ++w) {
      const u32 keep = len > 32 * w ? len - 32 * w : 0;
      ip[w] &= keep >= 32 ? 0xFFFFFFFFu : keep == 0 ? 0 : 0xFFFFFFFFu << (32 - keep);
    }
    DPP_ROUTE_KEY_V6_T k6{i % 2, len, {ip[0], ip[1], ip[2], ip[3]}, i, nullptr};
    dpp_route_insert(se, 5, &k6);
  }
}

void tear_down(DPP_SE_CFG_T *se) {
  for (u32 fun : {4u, 5u})
    if (se->fun[fun].is_used) dpp_route_destroy(se, fun);
  dpp_route_resource_destroy(se);
}

}  // namespace

// The fixed route set is put in, backed up and torn down once; each input
// starts from what that left in the models and the trie store, as after a
// warm restart: a fresh manager, the hardware and stored images kept.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  npsdk::reset();
  npsdk::capture_begin();
  auto se = std::make_unique<DPP_SE_CFG_T>();
  dpp_se_cfg_init(se.get(), 0);
  bring_up(se.get());
  u32 o1 = 0, o2 = 0;
  dpp_route_dynamic_trie_backup(se.get(), &o1, &o2);
  tear_down(se.get());
  dpp_se_cfg_release(se.get());
  if (!npsdk::se_lpm_checkpoint()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static u8 record[DPP_ROUTE_GLB_CFG_SIZE];
  static DPP_SE_CFG_T se;
  std::memset(record, 0, sizeof record);
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);
  npsdk::se_lpm_rollback();
  npsdk::capture_begin();  // drops the last input's lines
  dpp_se_cfg_init(&se, 0);
  dpp_route_glb_mgr_recovery(&se, 0, record);
  tear_down(&se);
  dpp_se_cfg_release(&se);
  return 0;
}
