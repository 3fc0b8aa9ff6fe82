// PPU driver records that only store and answer: settings (busy thresholds,
// COS meters, the Toeplitz key), the SDT table, FIFO and idle states, the
// counters and exception words. Each getter copies the record stored under
// its own name and keys; each setter stores under its getter's name, so a set
// followed by a print round-trips. Calls and faults go through the PPU model's
// call log (ppu_calls, ppu_fail).
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "core_state.h"
#include "npsdk_ppu_sim.h"

namespace npsdk::detail {
namespace {

using Key = std::tuple<u32, std::string, u32, u32>;  // device slot, getter, keys

// Raw bytes of each record, keyed by device slot, getter name and the two keys; any struct size
// fits.
struct StatState {
  std::mutex mu;
  std::map<Key, std::vector<u8>> records;
};

StatState &stat() {
  static StatState s;
  return s;
}

using Lock = std::lock_guard<std::mutex>;

u32 get(const char *fn, u32 dev, u32 a, u32 b, void *out, size_t len, std::vector<u32> args) {
  // The call is logged and any injected fault answered before the output pointer is checked.
  if (u32 rc = ppu_call_enter(fn, dev, std::move(args))) return rc;
  if (out == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // Zeroing first makes an absent record read as all zero and leaves the tail zero when the stored
  // record is shorter.
  std::memset(out, 0, len);
  StatState &s = stat();
  Lock lk(s.mu);
  auto it = s.records.find(Key{dev_slot(dev), fn, a, b});
  // A stored record longer than the output is cut to len bytes.
  if (it != s.records.end()) std::memcpy(out, it->second.data(), std::min(len, it->second.size()));
  return 0;
}

// Stores under the getter's name and not its own, so the getter with the same keys finds the
// record.
u32 put(const char *fn, const char *getter, u32 dev, u32 a, u32 b, const void *in, size_t len,
        std::vector<u32> args) {
  if (u32 rc = ppu_call_enter(fn, dev, std::move(args))) return rc;
  if (in == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const u8 *p = static_cast<const u8 *>(in);
  StatState &s = stat();
  Lock lk(s.mu);
  // dpp_ppu_me_busy_threshold_set(dev, 2, 7) stores 7 under {slot, the getter's name, 2, 0}, and
  // dpp_ppu_me_busy_threshold_get(dev, 2) then copies it back.
  s.records[Key{dev_slot(dev), getter, a, b}].assign(p, p + len);
  return 0;
}

}  // namespace

// Called at the start of reset_ppu.
void reset_ppu_stat() {
  StatState &s = stat();
  Lock lk(s.mu);
  s.records.clear();
}

}  // namespace npsdk::detail

using npsdk::detail::get;
using npsdk::detail::put;

extern "C" {

u32 dpp_ppu_sdt_tbl_read(u32 dev_id, u32 cluster_id, u32 tbl_no, u32 *entry) {
  // An SDT entry is two words, keyed by cluster and table number.
  return get(__func__, dev_id, cluster_id, tbl_no, entry, 2 * sizeof(u32), {cluster_id, tbl_no});
}

u32 dpp_ppu_me_busy_threshold_set(u32 dev_id, u32 cluster_id, u32 threshold) {
  return put(__func__, "dpp_ppu_me_busy_threshold_get", dev_id, cluster_id, 0, &threshold, sizeof threshold,
             {cluster_id, threshold});
}

u32 dpp_ppu_me_busy_threshold_get(u32 dev_id, u32 cluster_id, u32 *threshold) {
  return get(__func__, dev_id, cluster_id, 0, threshold, sizeof *threshold, {cluster_id});
}

u32 dpp_ppu_cls_is_me_not_idle_get(u32 dev_id, u32 cluster_id, u32 *state) {
  // One word per micro-engine of the cluster.
  return get(__func__, dev_id, cluster_id, 0, state, DPP_PPU_ME_NUM * sizeof(u32), {cluster_id});
}

u32 dpp_ppu_cos_meter_cfg_set(u32 dev_id, u32 cos, const DPP_PPU_COS_METER_CFG_T *cfg) {
  return put(__func__, "dpp_ppu_cos_meter_cfg_get", dev_id, cos, 0, cfg, sizeof *cfg, {cos});
}

u32 dpp_ppu_cos_meter_cfg_get(u32 dev_id, u32 cos, DPP_PPU_COS_METER_CFG_T *cfg) {
  return get(__func__, dev_id, cos, 0, cfg, sizeof *cfg, {cos});
}

u32 dpp_ppu_ipv4_ipid_start_value_get(u32 dev_id, u32 *value) {
  return get(__func__, dev_id, 0, 0, value, sizeof *value, {});
}

u32 dpp_ppu_ipv4_ipid_end_value_get(u32 dev_id, u32 *value) {
  return get(__func__, dev_id, 0, 0, value, sizeof *value, {});
}

u32 dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_get(u32 dev_id, u32 *value) {
  return get(__func__, dev_id, 0, 0, value, sizeof *value, {});
}

u32 dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_get(u32 dev_id, u32 *value) {
  return get(__func__, dev_id, 0, 0, value, sizeof *value, {});
}

u32 dpp_ppu_ppu_cop_thash_rsk_set(u32 dev_id, const DPP_PPU_COP_THASH_RSK_T *key) {
  return put(__func__, "dpp_ppu_ppu_cop_thash_rsk_get", dev_id, 0, 0, key, sizeof *key, {});
}

u32 dpp_ppu_ppu_cop_thash_rsk_get(u32 dev_id, DPP_PPU_COP_THASH_RSK_T *key) {
  return get(__func__, dev_id, 0, 0, key, sizeof *key, {});
}

u32 dpp_ppu_me_sub_cnt_get(u32 dev_id, u32 cluster_id, u32 me_id, DPP_PPU_ME_SUB_CNT_T *cnt) {
  return get(__func__, dev_id, cluster_id, me_id, cnt, sizeof *cnt, {cluster_id, me_id});
}

u32 dpp_ppu_cls_sub_cnt_get(u32 dev_id, u32 cluster_id, DPP_PPU_CLS_SUB_CNT_T *cnt) {
  return get(__func__, dev_id, cluster_id, 0, cnt, sizeof *cnt, {cluster_id});
}

u32 dpp_ppu_cls_fc_cnt_get(u32 dev_id, u32 cluster_id, DPP_PPU_CLS_FC_CNT_T *cnt) {
  return get(__func__, dev_id, cluster_id, 0, cnt, sizeof *cnt, {cluster_id});
}

u32 dpp_ppu_ppu_top_fc_cnt_get(u32 dev_id, DPP_PPU_TOP_FC_CNT_T *cnt) {
  return get(__func__, dev_id, 0, 0, cnt, sizeof *cnt, {});
}

u32 dpp_ppu_ppu_top_cnt_get(u32 dev_id, DPP_PPU_TOP_CNT_T *cnt) {
  return get(__func__, dev_id, 0, 0, cnt, sizeof *cnt, {});
}

u32 dpp_ppu_ppu_car_cnt_get(u32 dev_id, DPP_PPU_CAR_CNT_T *cnt) {
  return get(__func__, dev_id, 0, 0, cnt, sizeof *cnt, {});
}

u32 dpp_ppu_cls_stat_wb_excp_cfg_get(u32 dev_id, u32 cluster_id, char *name0, char *name1, char *name2, char *name3,
                                     char *name4, char *name5) {
  char names[DPP_PPU_WB_EXCP_NUM][DPP_PPU_WB_EXCP_NAME_LEN];
  char *out[DPP_PPU_WB_EXCP_NUM] = {name0, name1, name2, name3, name4, name5};
  // The names record is read first, into a local buffer, so a fault or a missing record is settled
  // before the caller's pointers are looked at.
  if (u32 rc = get(__func__, dev_id, cluster_id, 0, names, sizeof names, {cluster_id})) return rc;
  // Null outputs are rejected only after the call has been logged and any fault answered.
  if (std::any_of(std::begin(out), std::end(out), [](char *p) { return p == nullptr; }))
    return PLIX_PAR_CHK_POINT_NULL;
  for (u32 i = 0; i < DPP_PPU_WB_EXCP_NUM; ++i) {
    std::memcpy(out[i], names[i], DPP_PPU_WB_EXCP_NAME_LEN);
    // Poked bytes may fill the whole slot, so each copied name is cut to end inside it.
    out[i][DPP_PPU_WB_EXCP_NAME_LEN - 1] = '\0';
  }
  return 0;
}

u32 dpp_ppu_cls_ppu_stat_wb_excp_cnt_get(u32 dev_id, DPP_PPU_WB_EXCP_CNT_T *cnt) {
  return get(__func__, dev_id, 0, 0, cnt, sizeof *cnt, {});
}

u32 dpp_ppu_cls_me_stat_wb_excp_cnt_get(u32 dev_id, u32 cluster_id, u32 me_id, DPP_PPU_WB_EXCP_CNT_T *cnt) {
  return get(__func__, dev_id, cluster_id, me_id, cnt, sizeof *cnt, {cluster_id, me_id});
}

u32 dpp_ppu_me_drr_excp_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *exception) {
  return get(__func__, dev_id, cluster_id, me_id, exception, sizeof *exception, {cluster_id, me_id});
}

// The driver prints each code's name and PPU-wide count.
u32 dpp_ppu_stat_wb_excp_cnt_prt(u32 dev_id) {
  // An injected fault stops the print before any record is read.
  if (u32 rc = npsdk::detail::ppu_call_enter(__func__, dev_id, {})) return rc;
  char names[DPP_PPU_WB_EXCP_NUM][DPP_PPU_WB_EXCP_NAME_LEN] = {};
  DPP_PPU_WB_EXCP_CNT_T cnt{};
  {
    auto &s = npsdk::detail::stat();
    std::lock_guard lk(s.mu);
    const u32 slot = npsdk::detail::dev_slot(dev_id);
    auto copy = [&](const char *fn, void *out, size_t len) {
      auto it = s.records.find(npsdk::detail::Key{slot, fn, 0, 0});
      if (it != s.records.end()) std::memcpy(out, it->second.data(), std::min(len, it->second.size()));
    };
    // Names and counts are read under keys 0, 0, where ppu_wb_excp_names stores the names.
    copy("dpp_ppu_cls_stat_wb_excp_cfg_get", names, sizeof names);
    copy("dpp_ppu_cls_ppu_stat_wb_excp_cnt_get", &cnt, sizeof cnt);
  }
  for (u32 i = 0; i < DPP_PPU_WB_EXCP_NUM; ++i) {
    // Terminated here because a record set through ppu_record_poke_bytes may fill the slot.
    names[i][DPP_PPU_WB_EXCP_NAME_LEN - 1] = '\0';
    PLIX_COMM_PRINT("wb exception code%u %-31s : 0x%016llx\n", i, names[i],
                    static_cast<unsigned long long>(cnt.code[i]));
  }
  return 0;
}

}  // extern "C"

namespace npsdk {

// Stores raw bytes under any name and keys without logging a call, as a set would.
void ppu_record_poke_bytes(u32 dev, const std::string &fn, u32 a, u32 b, const void *data, size_t len) {
  auto &s = detail::stat();
  std::lock_guard lk(s.mu);
  const u8 *p = static_cast<const u8 *>(data);
  s.records[detail::Key{detail::dev_slot(dev), fn, a, b}].assign(p, p + len);
}

// An absent record returns an empty vector.
std::vector<u8> ppu_record_peek_bytes(u32 dev, const std::string &fn, u32 a, u32 b) {
  auto &s = detail::stat();
  std::lock_guard lk(s.mu);
  auto it = s.records.find(detail::Key{detail::dev_slot(dev), fn, a, b});
  return it == s.records.end() ? std::vector<u8>{} : it->second;
}

void ppu_wb_excp_names(u32 dev, const std::array<std::string, 6> &names) {
  char buf[DPP_PPU_WB_EXCP_NUM][DPP_PPU_WB_EXCP_NAME_LEN] = {};
  for (u32 i = 0; i < DPP_PPU_WB_EXCP_NUM; ++i)
    std::memcpy(buf[i], names[i].data(), std::min<size_t>(names[i].size(), DPP_PPU_WB_EXCP_NAME_LEN - 1));
  // Stored under keys 0, 0, so the config getter finds these names only for cluster 0, and the
  // print finds them too.
  ppu_record_poke_bytes(dev, "dpp_ppu_cls_stat_wb_excp_cfg_get", 0, 0, buf, sizeof buf);
}

}  // namespace npsdk
