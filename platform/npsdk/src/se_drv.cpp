// "Store and return" stand-ins of the SE drivers, made from the rows of
// dpp_se_drv_table.inc, plus the hash engine, the TLB records, the SE
// configuration and resource records and the ACL index parse.
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core_state.h"
#include "npsdk_core.h"
#include "npsdk_se_sim.h"

namespace {

using npsdk::detail::dev_slot;
using npsdk::detail::driver_enter;

using StoreKey = std::tuple<u32, std::string, std::vector<u32>>;
using HashKey = std::tuple<u32, u32, u32, std::vector<u8>>;  // (dev, hash, table, key bytes)

// Every record the driver functions keep, in one static instance guarded by mu; generic records in
// rec are keyed by device slot, store name and index words.
struct DrvStores {
  std::mutex mu;
  std::map<StoreKey, std::vector<u32>> rec;
  // Per device slot, one attribute slot for each hash and table, located by attr_of.
  std::array<std::array<DPP_HASH_TBL_ID_INFO_T, DPP_HASH_NUM * DPP_HASH_TBL_NUM>, NPSDK_DEV_SLOTS> hash_attr{};
  std::map<HashKey, std::array<u8, DPP_HASH_RST_BUF>> hash_items;
  std::map<std::pair<u32, u32>, u32> hash_count;  // (dev, hash)
  // 0 means no limit on inserted items.
  u32 hash_capacity = 0;
  // Pointers attached by se_cfg_attach are kept but not owned; the same holds for res.
  std::array<DPP_SE_CFG_T *, NPSDK_DEV_SLOTS> se_cfg{};
  std::map<std::pair<u32, u32>, DPP_SE_RES_T *> res;
  std::map<std::pair<u32, u32>, DPP_TLB_ENTRY_T> tlb_entry;
  std::array<DPP_TLB_GLOBAL_T, NPSDK_DEV_SLOTS> tlb_global{};
  std::map<std::tuple<u32, u32, u32>, std::vector<u32>> acl;
};

DrvStores &st() {
  static DrvStores s;
  return s;
}

// Builds the argument list: device, then index arguments, then values.
std::vector<u32> args_of(u32 dev, std::initializer_list<u32> idx, std::initializer_list<u32> more = {}) {
  std::vector<u32> v{dev};
  v.insert(v.end(), idx.begin(), idx.end());
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

u32 logged(const char *name, const std::vector<u32> &args) { return driver_enter(name, args); }

u32 drv_get(const char *name, const char *store, u32 dev, std::initializer_list<u32> idx, u32 *const *outs, u32 n,
            u32 off) {
  for (u32 i = 0; i < n; ++i)
    if (!outs[i]) return PLIX_PAR_CHK_POINT_NULL;
  // A null output is refused before driver_enter runs; a nonzero driver_enter result is returned
  // before any lookup.
  if (u32 rc = logged(name, args_of(dev, idx))) return rc;
  std::lock_guard lk(st().mu);
  // Output i takes record word off + i; a missing or short record gives 0. Example: record {7, 8},
  // off 1, two outputs give 8 and 0.
  auto it = st().rec.find({dev_slot(dev), store, std::vector<u32>(idx)});
  for (u32 i = 0; i < n; ++i)
    *outs[i] = (it != st().rec.end() && off + i < it->second.size()) ? it->second[off + i] : 0;
  return 0;
}

u32 drv_set(const char *name, const char *store, u32 dev, std::initializer_list<u32> idx,
            std::initializer_list<u32> vals, u32 off) {
  if (u32 rc = logged(name, args_of(dev, idx, vals))) return rc;
  std::lock_guard lk(st().mu);
  std::vector<u32> &w = st().rec[{dev_slot(dev), store, std::vector<u32>(idx)}];
  // The record grows zero-padded to cover off plus the values and keeps its other words: an empty
  // record set at off 2 with {5} becomes {0, 0, 5}.
  if (w.size() < off + vals.size()) w.resize(off + vals.size(), 0);
  std::copy(vals.begin(), vals.end(), w.begin() + off);
  return 0;
}

u32 drv_arr(const char *name, const char *store, u32 dev, std::initializer_list<u32> idx, u32 *words, u32 n) {
  if (!words) return PLIX_PAR_CHK_POINT_NULL;
  u32 *outs[16];
  // One pointer per word, so drv_get fills words[0] to words[n - 1] from record offset 0.
  for (u32 i = 0; i < n; ++i) outs[i] = &words[i];
  return drv_get(name, store, dev, idx, outs, n, 0);
}

// A single value a store record holds (zero when never set).
u32 store_word(u32 dev, const char *store, std::initializer_list<u32> idx) {
  std::lock_guard lk(st().mu);
  auto it = st().rec.find({dev_slot(dev), store, std::vector<u32>(idx)});
  // An empty record also reads 0.
  return it == st().rec.end() || it->second.empty() ? 0 : it->second[0];
}

// Functions taking a configuration read the device from it instead of an argument.
u32 dev_of_cfg(const DPP_SE_CFG_T *cfg) { return cfg->dev_id; }

const DPP_HASH_TBL_ID_INFO_T &attr_of(u32 dev, u32 hash_id, u32 tbl) {
  // Slot is the low 2 bits of the hash id times 32 plus the low 5 bits of the table: hash 1, table
  // 3 gives slot 35.
  return st().hash_attr[dev_slot(dev)][(hash_id & 3) << 5 | (tbl & 0x1F)];
}

}  // namespace

namespace npsdk::detail {

// Attached configuration and resource pointers are dropped, not freed.
void reset_se_drv() {
  DrvStores &s = st();
  std::lock_guard lk(s.mu);
  s.rec.clear();
  s.hash_attr = {};
  s.hash_items.clear();
  s.hash_count.clear();
  s.hash_capacity = 0;
  s.se_cfg = {};
  s.res.clear();
  s.tlb_entry.clear();
  s.tlb_global = {};
  s.acl.clear();
}

// Copies the record into words; an empty record comes back as one zero word so words[0] can be
// read, and false means never set.
bool se_store_find(u32 dev, const char *store, std::initializer_list<u32> index, std::vector<u32> *words) {
  std::lock_guard lk(st().mu);
  auto it = st().rec.find({dev_slot(dev), store, std::vector<u32>(index)});
  if (it == st().rec.end()) return false;
  *words = it->second;
  if (words->empty()) words->push_back(0);
  return true;
}

}  // namespace npsdk::detail

#define SE_DRV_IL_0
// These lists name the index arguments, output pointers and values for a given count, so each
// table row states its arity as a number.
#define SE_DRV_IL_1 i0
#define SE_DRV_IL_2 i0, i1
#define SE_DRV_IL_3 i0, i1, i2
#define SE_DRV_IL_4 i0, i1, i2, i3
#define SE_DRV_OL_1 o0
#define SE_DRV_OL_2 o0, o1
#define SE_DRV_OL_3 o0, o1, o2
#define SE_DRV_OL_4 o0, o1, o2, o3
#define SE_DRV_OL_8 o0, o1, o2, o3, o4, o5, o6, o7
#define SE_DRV_VL_1 v0
#define SE_DRV_VL_2 v0, v1
#define SE_DRV_VL_3 v0, v1, v2
#define SE_DRV_VL_4 v0, v1, v2, v3
#define SE_DRV_VL_8 v0, v1, v2, v3, v4, v5, v6, v7
// Defines a C function that fills nout outputs from the record of its index arguments, starting at
// record word off.
#define SE_DRV_GET(name, store, nin, nout, off)                                 \
  extern "C" u32 name(u32 dev_id SE_DRV_P_##nin SE_DRV_O_##nout) {              \
    u32 *const outs[] = {SE_DRV_OL_##nout};                                     \
    return drv_get(#name, store, dev_id, {SE_DRV_IL_##nin}, outs, nout, off);   \
  }
// Defines a setter that writes its nval values into the record from word off.
#define SE_DRV_SET(name, store, nin, nval, off)                                      \
  extern "C" u32 name(u32 dev_id SE_DRV_P_##nin SE_DRV_V_##nval) {                   \
    return drv_set(#name, store, dev_id, {SE_DRV_IL_##nin}, {SE_DRV_VL_##nval}, off); \
  }
// Defines a reader that fills nwords consecutive words from record word 0.
#define SE_DRV_ARR(name, store, nin, nwords)                                    \
  extern "C" u32 name(u32 dev_id SE_DRV_P_##nin, u32 *words) {                  \
    return drv_arr(#name, store, dev_id, {SE_DRV_IL_##nin}, words, nwords);     \
  }
// Defines a function that only passes its arguments to driver_enter and returns its result.
#define SE_DRV_DO(name, nin) \
  extern "C" u32 name(u32 dev_id SE_DRV_P_##nin) { return logged(#name, args_of(dev_id, {SE_DRV_IL_##nin})); }
#include "dpp_se_drv_table.inc"

extern "C" {

// ---- SE configuration and hash engine ----
u32 dpp_se_cfg_get(u32 dev_id, DPP_SE_CFG_T **p_se_cfg) {
  // Returns the pointer attached for the device, or nullptr when none is;
  // dpp_hash_se_cfg_point_get does the same.
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id})) return rc;
  std::lock_guard lk(st().mu);
  *p_se_cfg = st().se_cfg[dev_slot(dev_id)];
  return 0;
}

u32 dpp_hash_se_cfg_point_get(u32 dev_id, DPP_SE_CFG_T **p_se_cfg) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id})) return rc;
  std::lock_guard lk(st().mu);
  *p_se_cfg = st().se_cfg[dev_slot(dev_id)];
  return 0;
}

u32 dpp_hash_get_array_ptr(u32 dev_id, DPP_HASH_TBL_ID_INFO_T **array) {
  if (!array) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id})) return rc;
  // The pointer leads into the shared attribute array; key sizes written through it are what
  // hash_key_of reads.
  std::lock_guard lk(st().mu);
  *array = st().hash_attr[dev_slot(dev_id)].data();
  return 0;
}

static u32 hash_key_of(u32 dev, u32 hash_id, u32 tbl, const u8 *bytes, HashKey *key) {
  // The table's key_size sets how many bytes form the item key; a size outside 1 to
  // DPP_HASH_KEY_BUF - 1 is refused.
  const u32 ks = attr_of(dev, hash_id, tbl).key_size;
  if (ks < 1 || ks > DPP_HASH_KEY_BUF - 1) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  *key = HashKey{dev_slot(dev), hash_id, tbl, std::vector<u8>(bytes, bytes + ks)};
  return 0;
}

u32 dpp_hash_insert(DPP_SE_CFG_T *p_se_cfg, u32 hash_id, DPP_HASH_ENTRY_T *entry) {
  if (!p_se_cfg || !entry || !entry->p_key || !entry->p_rst) return PLIX_PAR_CHK_POINT_NULL;
  const u32 dev = dev_of_cfg(p_se_cfg);
  if (u32 rc = driver_enter(__func__, {dev, hash_id})) return rc;
  // The hash id is checked only after driver_enter, so a bad id still reaches it.
  if (hash_id >= DPP_HASH_NUM) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  std::lock_guard lk(st().mu);
  HashKey key;
  // Key byte 0 picks the table by its low 5 bits, and the key proper starts at byte 1.
  if (u32 rc = hash_key_of(dev, hash_id, entry->p_key[0] & 0x1F, entry->p_key + 1, &key)) return rc;
  auto it = st().hash_items.find(key);
  if (it != st().hash_items.end()) {
    std::memcpy(it->second.data(), entry->p_rst, DPP_HASH_RST_BUF);
    // An existing item is overwritten without being counted again; the caller gets the update code
    // instead of 0.
    return DPP_HASH_RC_ITEM_UPDATE;
  }
  u32 &count = st().hash_count[{dev_slot(dev), hash_id}];
  // Items are counted per device and hash id across all its tables; the count only drops on reset.
  if (st().hash_capacity != 0 && count >= st().hash_capacity) return DPP_HASH_RC_TBL_FULL;
  std::memcpy(st().hash_items[key].data(), entry->p_rst, DPP_HASH_RST_BUF);
  ++count;
  return 0;
}

static u32 hash_lookup(u32 dev, u32 hash_id, u32 tbl, const u8 *key_bytes, DPP_HASH_ENTRY_T *entry) {
  // Takes mu itself, so callers must not hold it.
  std::lock_guard lk(st().mu);
  HashKey key;
  if (u32 rc = hash_key_of(dev, hash_id, tbl, key_bytes, &key)) return rc;
  auto it = st().hash_items.find(key);
  if (it == st().hash_items.end()) return DPP_HASH_RC_NOT_FOUND;
  std::memcpy(entry->p_rst, it->second.data(), DPP_HASH_RST_BUF);
  return 0;
}

u32 dpp_hash_search(DPP_SE_CFG_T *p_se_cfg, u32 hash_id, DPP_HASH_ENTRY_T *entry, u32 *found, u32 srh_mode) {
  if (!p_se_cfg || !entry || !entry->p_key || !entry->p_rst || !found) return PLIX_PAR_CHK_POINT_NULL;
  const u32 dev = dev_of_cfg(p_se_cfg);
  if (u32 rc = driver_enter(__func__, {dev, hash_id, srh_mode})) return rc;
  if (hash_id >= DPP_HASH_NUM) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  const u32 tbl = entry->p_key[0] & 0x1F;
  u32 ks;
  {
    // key_size is read under a brief lock, released before hash_lookup takes mu again.
    std::lock_guard lk(st().mu);
    ks = attr_of(dev, hash_id, tbl).key_size;
  }
  if (ks < 1 || ks > DPP_HASH_KEY_BUF - 1) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  // Search takes the last key_size bytes of the key buffer, while insert starts at byte 1; the two
  // agree when key_size is DPP_HASH_KEY_BUF - 1. found is 1 only on a hit, and a miss also returns
  // the not-found code.
  const u32 rc = hash_lookup(dev, hash_id, tbl, entry->p_key + DPP_HASH_KEY_BUF - ks, entry);
  *found = rc == 0;
  return rc;
}

u32 dpp_dtb_entry_get(u32 dev_id, u32 queue_id, DPP_DTB_HASH_REQ_T *req, u32 srh_mode) {
  if (!req || !req->p_entry || !req->p_entry->p_key || !req->p_entry->p_rst) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, queue_id, req->sdt_no, srh_mode})) return rc;
  u32 rec[DPP_SDT_REC_WORDS];
  if (u32 rc = dpp_sdt_tbl_read(dev_id, req->sdt_no, rec)) return rc;
  // The SDT record must have 3 in word 0 and a valid hash id in word 1; word 4 gives the table,
  // and key bytes start at byte 0 of p_key.
  if (rec[0] != 3 || rec[1] >= DPP_HASH_NUM) return DPP_SE_RC_TBL_CFG;
  return hash_lookup(dev_id, rec[1], rec[4], req->p_entry->p_key, req->p_entry);
}

// Defines a function that checks the configuration and passes the device plus the SE_CFG_ARGS
// names to driver_enter; SE_CFG_ARGS is redefined before each use.
#define SE_CFG_CALL(name, ...)                                                        \
  u32 name(DPP_SE_CFG_T *p_se_cfg, __VA_ARGS__) {                                     \
    if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;                                    \
    return driver_enter(__func__, {dev_of_cfg(p_se_cfg), SE_CFG_ARGS});               \
  }
#define SE_CFG_ARGS hash_id, bulk_id
SE_CFG_CALL(dpp_hash_specify_zcam_space_clr, u32 hash_id, u32 bulk_id)
#undef SE_CFG_ARGS
#define SE_CFG_ARGS value
SE_CFG_CALL(dpp_hash_show_static, u32 value)
SE_CFG_CALL(dpp_hash_clear_static, u32 value)
#undef SE_CFG_ARGS
#undef SE_CFG_CALL

u32 dpp_se_kschd_hash_key_set(u32 dev_id, u32 sel_a, u32 sel_b, const u32 key[16]) {
  if (!key) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, sel_a, sel_b})) return rc;
  // One record per device, replaced by each call: sel_a, sel_b, then the 16 key words.
  std::vector<u32> w{sel_a, sel_b};
  w.insert(w.end(), key, key + 16);
  std::lock_guard lk(st().mu);
  st().rec[{dev_slot(dev_id), "kschd_key", {}}] = w;
  return 0;
}

// ---- TLB ----
u32 dpp_tlb_entry_cfg_get(u32 dev_id, u32 entry_id, DPP_TLB_ENTRY_T *entry) {
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, entry_id})) return rc;
  std::lock_guard lk(st().mu);
  // An entry never set comes back value-initialized.
  auto it = st().tlb_entry.find({dev_slot(dev_id), entry_id});
  *entry = it == st().tlb_entry.end() ? DPP_TLB_ENTRY_T{} : it->second;
  return 0;
}

u32 dpp_tlb_entry_cfg_set(u32 dev_id, u32 entry_id, const DPP_TLB_ENTRY_T *entry) {
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, entry_id})) return rc;
  std::lock_guard lk(st().mu);
  st().tlb_entry[{dev_slot(dev_id), entry_id}] = *entry;
  return 0;
}

u32 dpp_tlb_global_cfg_get(u32 dev_id, DPP_TLB_GLOBAL_T *cfg) {
  if (!cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id})) return rc;
  std::lock_guard lk(st().mu);
  *cfg = st().tlb_global[dev_slot(dev_id)];
  return 0;
}

u32 dpp_tlb_global_cfg_set(u32 dev_id, const DPP_TLB_GLOBAL_T *cfg) {
  if (!cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id})) return rc;
  std::lock_guard lk(st().mu);
  st().tlb_global[dev_slot(dev_id)] = *cfg;
  return 0;
}

// ---- resources and small getters ----
DPP_SE_RES_T *dpp_dev_get_se_res_ptr(u32 dev_id, u32 type) {
  // nullptr both when driver_enter fails and when nothing is attached for the type.
  if (driver_enter(__func__, {dev_id, type}) != 0) return nullptr;
  std::lock_guard lk(st().mu);
  auto it = st().res.find({dev_slot(dev_id), type});
  return it == st().res.end() ? nullptr : it->second;
}

u32 se_apt_get_zblock_index(u32 bitmap, u32 *list) {
  // Counts set bits among the first DPP_SE_ZBLK_NUM and lists their positions when list is not
  // null: with at least 4 blocks, bitmap 0b1010 lists {1, 3} and returns 2.
  u32 n = 0;
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z)
    if (bitmap & (1u << z)) {
      if (list) list[n] = z;
      ++n;
    }
  return n;
}

u32 dpp_apt_get_sdt_partner(u32 dev_id, u32 sdt_no) {
  // The driver_enter result is ignored; the answer is word 0 of the sdt_partner record, or 0 when
  // unset.
  driver_enter(__func__, {dev_id, sdt_no});
  return store_word(dev_id, "sdt_partner", {sdt_no});
}

u8 dpp_hash_sdt_partner_valid(u32 dev_id, u32 sdt_no, u32 partner, u8 *valid) {
  driver_enter(__func__, {dev_id, sdt_no, partner});
  // partner only reaches driver_enter; the record's low 8 bits are both returned and written to
  // valid when it is given.
  const u8 v = static_cast<u8>(store_word(dev_id, "sdt_partner_valid", {sdt_no}));
  if (valid) *valid = v;
  return v;
}

u32 dpp_reg_filter_en_get(void) {
  driver_enter(__func__, {});
  // Kept under device 0.
  return store_word(0, "reg_filter_en", {});
}

u32 dpp_se_lpm_uninstall_flag_get(u32 dev_id) {
  driver_enter(__func__, {dev_id});
  return store_word(dev_id, "lpm_uninstall", {});
}

u32 dpp_dtb_acl_index_parse(u32 dev_id, u32 queue_id, u32 eram_sdt, u32 vport, u32 *count, u32 *index,
                            u32 capacity) {
  if (!count || !index) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, queue_id, eram_sdt, vport, capacity})) return rc;
  std::lock_guard lk(st().mu);
  auto it = st().acl.find({dev_slot(dev_id), eram_sdt, vport});
  // The count is clipped to capacity: 5 stored indexes with capacity 3 copy the first 3; a missing
  // record gives 0 and copies nothing.
  const size_t n = it == st().acl.end() ? 0 : it->second.size();
  *count = static_cast<u32>(n < capacity ? n : capacity);
  for (u32 i = 0; i < *count; ++i) index[i] = it->second[i];
  return 0;
}

}  // extern "C"

namespace npsdk {

std::vector<u32> se_store(u32 dev, const std::string &store, const std::vector<u32> &index) {
  std::lock_guard lk(st().mu);
  auto it = st().rec.find({dev_slot(dev), store, index});
  // Unlike se_store_find, a missing record gives an empty vector.
  return it == st().rec.end() ? std::vector<u32>{} : it->second;
}

void se_store_set(u32 dev, const std::string &store, const std::vector<u32> &index, const std::vector<u32> &words) {
  std::lock_guard lk(st().mu);
  st().rec[{dev_slot(dev), store, index}] = words;
}

void hash_capacity(u32 items) {
  std::lock_guard lk(st().mu);
  // Applies per device and hash id; lowering it removes no items already inserted.
  st().hash_capacity = items;
}

void se_cfg_attach(u32 dev, DPP_SE_CFG_T *cfg) {
  std::lock_guard lk(st().mu);
  // Only the pointer is kept, so the configuration must outlive its use here.
  st().se_cfg[dev_slot(dev)] = cfg;
}

void se_res_attach(u32 dev, u32 type, DPP_SE_RES_T *res) {
  std::lock_guard lk(st().mu);
  // A null pointer detaches the type.
  if (res) st().res[{dev_slot(dev), type}] = res;
  else st().res.erase({dev_slot(dev), type});
}

void acl_index_set(u32 dev, u32 eram_sdt, u32 vport, const std::vector<u32> &index) {
  std::lock_guard lk(st().mu);
  // Replaces the whole list dpp_dtb_acl_index_parse returns for this key.
  st().acl[{dev_slot(dev), eram_sdt, vport}] = index;
}

}  // namespace npsdk
