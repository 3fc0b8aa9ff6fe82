// Statistics and search-engine driver stand-ins: plain stores per device slot
// and a log of the calls, so tests see what the OAM module asked for.
#include <array>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core_state.h"
#include "dpp_stat_se_drv.h"
#include "npsdk_se_sim.h"

namespace npsdk::detail {
namespace {

struct DrvState {
  std::mutex mu;
  std::array<StatOam, NPSDK_DEV_SLOTS> stat{};
  std::array<std::array<u32, 3>, NPSDK_DEV_SLOTS> odma_baddr{};
  std::map<std::tuple<u32, u32, u32>, std::vector<u32>> cnt;    // (dev, mem type, index)
  std::map<std::pair<u32, u32>, std::vector<u32>> smmu1;        // (dev, row)
  // Oldest entries are dropped once the log holds kCallLogMax lines.
  std::deque<std::string> calls;  // the latest kCallLogMax
  bool log_on = true;
  u64 fail_in = 0;
  u32 fail_code = 0;
};

DrvState &drv() {
  static DrvState s;
  return s;
}

// A scan makes a million calls: the log keeps the latest ones only.
constexpr size_t kCallLogMax = 1u << 16;

// Logs the call and answers a pending fault; caller holds s.mu.
template <typename Args>
u32 enter(DrvState &s, const char *name, const Args &args) {
  // With logging off, the fault countdown still runs, so injected failures work even when no calls
  // are logged.
  if (s.fail_in != 0 && !s.log_on) return --s.fail_in == 0 ? s.fail_code : 0;
  if (!s.log_on) return 0;
  std::string line = std::string(name) + "(";
  bool first = true;
  for (u32 a : args) {
    line += (first ? "" : ",") + std::to_string(a);
    first = false;
  }
  s.calls.push_back(line + ")");
  if (s.calls.size() > kCallLogMax) s.calls.pop_front();
  // The countdown counts logged calls: with fail_in set to 3, the third call returns fail_code,
  // and later calls succeed.
  if (s.fail_in != 0 && --s.fail_in == 0) return s.fail_code;
  return 0;
}

// Copies the first n values and pads with zeros, so a missing or short entry still gives n words.
std::vector<u32> sized(const std::vector<u32> *v, size_t n) {
  std::vector<u32> out(n, 0);
  if (v != nullptr)
    for (size_t i = 0; i < n && i < v->size(); ++i) out[i] = (*v)[i];
  return out;
}

template <typename Map, typename Key>
const std::vector<u32> *find(const Map &m, const Key &k) {
  // The pointer is into the map, so it stays usable only while the caller holds s.mu.
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

void reset_drivers() {
  DrvState &s = drv();
  std::lock_guard lk(s.mu);
  s.stat = {};
  s.odma_baddr = {};
  s.cnt.clear();
  s.smmu1.clear();
  s.calls.clear();
  s.log_on = true;
  s.fail_in = 0;
}

// Both overloads take the driver lock, so they must not be called while it is already held.
u32 driver_enter(const char *name, std::initializer_list<u32> args) {
  DrvState &s = drv();
  std::lock_guard lk(s.mu);
  return enter(s, name, args);
}

u32 driver_enter(const char *name, const std::vector<u32> &args) {
  DrvState &s = drv();
  std::lock_guard lk(s.mu);
  return enter(s, name, args);
}

}  // namespace npsdk::detail

using namespace npsdk;
using namespace npsdk::detail;

// Declares s and lk in the enclosing scope, so the lock is held until that scope ends. An injected
// fault returns before the body runs.
#define DRV_ENTER(...)                          \
  DrvState &s = drv();                          \
  std::lock_guard lk(s.mu);                     \
  if (u32 rc = enter(s, __func__, std::initializer_list<u32>{__VA_ARGS__})) return rc

extern "C" u32 dpp_stat_oam_en_get(u32 dev_id, u32 *en0, u32 *en1, u32 *mode) {
  // The null check comes before DRV_ENTER, so calls with null outputs are neither logged nor
  // counted toward a fault.
  if (en0 == nullptr || en1 == nullptr || mode == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  DRV_ENTER(dev_id);
  const StatOam &st = s.stat[dev_slot(dev_id)];
  *en0 = st.en0;
  *en1 = st.en1;
  *mode = st.mode;
  return 0;
}

extern "C" u32 dpp_stat_oam_en_set(u32 dev_id, u32 en0, u32 en1, u32 mode) {
  DRV_ENTER(dev_id, en0, en1, mode);
  StatOam &st = s.stat[dev_slot(dev_id)];
  st.en0 = en0;
  st.en1 = en1;
  st.mode = mode;
  return 0;
}

// Generates a set and get pair for one StatOam base-address field.
#define DRV_BADDR(name, member)                                          \
  extern "C" u32 dpp_stat_oam_##name##_set(u32 dev_id, u32 base_addr) {  \
    DRV_ENTER(dev_id, base_addr);                                        \
    s.stat[dev_slot(dev_id)].member = base_addr;                         \
    return 0;                                                            \
  }                                                                      \
  extern "C" u32 dpp_stat_oam_##name##_get(u32 dev_id, u32 *base_addr) { \
    if (base_addr == nullptr) return PLIX_PAR_CHK_POINT_NULL;            \
    DRV_ENTER(dev_id);                                                   \
    *base_addr = s.stat[dev_slot(dev_id)].member;                        \
    return 0;                                                            \
  }
DRV_BADDR(ddr_baddr, ddr_baddr)
DRV_BADDR(eram_baddr, eram_baddr)

extern "C" u32 dpp_stat_oam_lm_eram_baddr_set(u32 dev_id, u32 base_addr, u32 num) {
  DRV_ENTER(dev_id, base_addr, num);
  s.stat[dev_slot(dev_id)].lm_baddr = base_addr;
  s.stat[dev_slot(dev_id)].lm_num = num;
  return 0;
}

extern "C" u32 dpp_stat_oam_lm_eram_baddr_get(u32 dev_id, u32 *base_addr) {
  if (base_addr == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  DRV_ENTER(dev_id);
  *base_addr = s.stat[dev_slot(dev_id)].lm_baddr;
  return 0;
}

extern "C" u32 dpp_stat_oam_cnt_get(u32 dev_id, u32 mem_type, u32 rsv, u32 index, u32 rd_clr, u32 data[2]) {
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  DRV_ENTER(dev_id, mem_type, rsv, index, rd_clr);
  const auto key = std::make_tuple(dev_slot(dev_id), mem_type, index);
  // Counters never preloaded read as 0, 0.
  const std::vector<u32> v = sized(find(s.cnt, key), 2);
  data[0] = v[0];
  data[1] = v[1];
  // A non-zero rd_clr drops the stored pair, so the next read gives zeros.
  if (rd_clr != 0) s.cnt.erase(key);
  return 0;
}

extern "C" u32 dpp_se_smmu0_odma_baddr_set(u32 dev_id, u32 table, u32 base_addr) {
  // Out-of-range tables are rejected before logging, so they leave no log line and do not count
  // toward a fault.
  if (table > 2) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  DRV_ENTER(dev_id, table, base_addr);
  s.odma_baddr[dev_slot(dev_id)][table] = base_addr;
  return 0;
}

extern "C" u32 dpp_se_smmu0_odma_baddr_get(u32 dev_id, u32 table, u32 *base_addr) {
  if (base_addr == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (table > 2) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  DRV_ENTER(dev_id, table);
  *base_addr = s.odma_baddr[dev_slot(dev_id)][table];
  return 0;
}

extern "C" u32 dpp_se_smmu0_ind_read(u32 dev_id, u32 base_addr, u32 index, u32 width, u32 rsv, u32 data[4]) {
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  {
    // The braces end the driver lock before eram_access takes the memory lock.
    DRV_ENTER(dev_id, base_addr, index, width, rsv);
  }
  return eram_access(dev_id, base_addr, index, width, false, rsv, data);
}

extern "C" u32 dpp_se_smmu0_ind_write(u32 dev_id, u32 base_addr, u32 index, u32 width, const u32 data[4]) {
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  {
    DRV_ENTER(dev_id, base_addr, index, width);
  }
  // Only as many words as the width needs are read from data, and the rest are passed as zeros.
  u32 words[4] = {data[0], 0, 0, 0};
  const u32 n = width == DPP_SE_ERAM_W128 ? 4 : width == DPP_SE_ERAM_W64 ? 2 : 1;
  for (u32 i = 1; i < n; ++i) words[i] = data[i];
  return eram_access(dev_id, base_addr, index, width, true, 0, words);
}

extern "C" u32 dpp_se_smmu1_data_ind_write(u32 dev_id, u32 table, u32 a, u32 b, u32 c, u32 d, u32 row,
                                           const u32 data[8]) {
  if (data == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // Width codes 0, 1 and 3 give 4, 8 and 16 words, matching ddr_entry_write. Other widths store no
  // copy, and ddr_entry_write then rejects them.
  const u32 n = c == 0 ? 4 : c == 1 ? 8 : c == 3 ? 16 : 0;
  {
    DRV_ENTER(dev_id, table, a, b, c, d, row);
    // The copy is keyed by device slot and row only, so a later write to the same row replaces it,
    // whatever the base.
    if (n != 0) s.smmu1[{dev_slot(dev_id), row}] = std::vector<u32>(data, data + n);
  }
  // b is passed as the DDR base, c as the width and row as the entry index.
  return ddr_entry_write(dev_id, b, c, row, data);
}

namespace npsdk {

std::vector<std::string> driver_calls() {
  std::lock_guard lk(drv().mu);
  return {drv().calls.begin(), drv().calls.end()};
}

void fail_driver(u64 k, u32 code) {
  std::lock_guard lk(drv().mu);
  drv().fail_in = k;
  drv().fail_code = code;
}

StatOam stat_oam(u32 dev) {
  std::lock_guard lk(drv().mu);
  return drv().stat[dev_slot(dev)];
}

void set_stat_oam(u32 dev, const StatOam &st) {
  std::lock_guard lk(drv().mu);
  drv().stat[dev_slot(dev)] = st;
}

void stat_cnt_preload(u32 dev, u32 mem_type, u32 index, const std::vector<u32> &pair) {
  std::lock_guard lk(drv().mu);
  drv().cnt[{dev_slot(dev), mem_type, index}] = pair;
}

std::vector<u32> stat_cnt_peek(u32 dev, u32 mem_type, u32 index) {
  std::lock_guard lk(drv().mu);
  return sized(find(drv().cnt, std::make_tuple(dev_slot(dev), mem_type, index)), 2);
}

void smmu0_preload(u32 dev, u32 base, u32 index, const std::vector<u32> &words) {
  // Writes row base + index straight into eRAM, bypassing the log and faults.
  eram_row_set(dev, base + index, words);
}

std::vector<u32> smmu0_peek(u32 dev, u32 base, u32 index) { return eram_row(dev, base + index); }

void driver_log(bool on) {
  std::lock_guard lk(drv().mu);
  drv().log_on = on;
}

std::vector<u32> smmu1_peek(u32 dev, u32 row) {
  std::lock_guard lk(drv().mu);
  const auto *v = find(drv().smmu1, std::make_pair(dev_slot(dev), row));
  return v == nullptr ? std::vector<u32>{} : *v;
}

u32 smmu0_odma_baddr(u32 dev, u32 table) {
  std::lock_guard lk(drv().mu);
  return table < 3 ? drv().odma_baddr[dev_slot(dev)][table] : 0;
}

}  // namespace npsdk
