// Shared inside np_route: slot checks, key building, traces.
#ifndef DPP_ROUTE_INTERNAL_H
#define DPP_ROUTE_INTERNAL_H

#include <cstddef>
#include <cstring>
#include <vector>

#include "dpp_module_comm.h"
#include "dpp_route.h"

// The range message, call-failure banner and null-pointer message of the
// calling function, each giving back the code.
#define RANGE_FAIL(v, lo, hi, rc)                                                                             \
  (PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, __FILE__, __LINE__, static_cast<u32>(v), static_cast<u32>(lo), \
                         static_cast<u32>(hi), __func__),                                                      \
   (rc))
#define CALL_FAIL(dev, callee, rc) dpp_comm::call_fail(__FILE__, __LINE__, __func__, callee, dev, rc)
#define NULL_FAIL(dev) dpp_comm::null_point(__FILE__, __LINE__, __func__, dev)

// The route manager's own bookkeeping broke (a condition text is traced).
#define DPP_ROUTE_RC_INVARIANT 0x530FFu

namespace dpp_route {

constexpr u32 kFunV4 = 4;
constexpr u32 kFunV6 = 5;
constexpr u32 kMarker = 0x400000u;
constexpr u32 kHandleMask = 0x3FFFFFu;

inline DPP_LPM_CTRL_T *ctrl_of(WKL_LPM_T *trie) {
  return reinterpret_cast<DPP_LPM_CTRL_T *>(reinterpret_cast<char *>(trie) - offsetof(DPP_LPM_CTRL_T, trie));
}
inline DPP_ROUTE_INFO_T *info_of(const WKL_LPM_NODE *tn) { return static_cast<DPP_ROUTE_INFO_T *>(tn->route_info); }
inline u32 n_of(const DPP_LPM_CTRL_T *ctrl) { return dpp_route_n_decode(ctrl->shift); }
inline u32 key_bytes(const DPP_LPM_CTRL_T *ctrl) { return ctrl->route_mode == DPP_ROUTE_MODE_V4 ? 6u : 18u; }
inline u32 dev32(const DPP_LPM_CTRL_T *ctrl) { return ctrl->p_se_cfg ? ctrl->p_se_cfg->dev_id : 0u; }

u32 invariant(const char *path, int line, const char *cond);
#define DPP_ROUTE_ASSERT(cond)                                                       \
  do {                                                                               \
    if (!(cond)) return dpp_route::invariant(__FILE__, __LINE__, #cond);             \
  } while (0)

// The four 0x51002 messages; null ctrl out on failure.
u32 slot_check(DPP_SE_CFG_T *se, u32 fun_id, DPP_LPM_CTRL_T **ctrl);
// The one 0x53003 message of search and the update-mode setter.
u32 slot_check_srh(DPP_SE_CFG_T *se, u32 fun_id, DPP_LPM_CTRL_T **ctrl);

// The instance's placement records (route info, RAM nodes, DDR references,
// DDR item arrays), zeroed; they go back with rec_free and all at once with
// rec_store_release when the instance goes.
void *rec_alloc(DPP_LPM_CTRL_T *ctrl, size_t bytes);
void rec_free(DPP_LPM_CTRL_T *ctrl, void *p);
void rec_store_release(DPP_LPM_CTRL_T *ctrl);
// Takes and clears blocks for about `bytes` of records at once, so that the
// inserts that follow never wait for fresh memory; false when there is none.
bool rec_store_reserve(DPP_LPM_CTRL_T *ctrl, size_t bytes);
// Bytes the store has carved fresh from its blocks (0 while records come from
// the heap): what reuse through the free lists keeps from growing.
size_t rec_store_bytes(const DPP_LPM_CTRL_T *ctrl);
template <typename T>
T *rec_new(DPP_LPM_CTRL_T *ctrl, size_t count = 1) {
  return static_cast<T *>(rec_alloc(ctrl, sizeof(T) * count));
}
// A zeroed array from the heap, for what the store does not hold (the DDR
// tables, the backup record, default-route nodes).
template <typename T>
T *alloc_zeroed(size_t count = 1) {
  auto *p = static_cast<T *>(ic_comm_malloc_memory(sizeof(T) * count));
  if (p) std::memset(static_cast<void *>(p), 0, sizeof(T) * count);
  return p;
}

// Internal key of an interface key: VPN big-endian then the address.
struct Key {
  u8 bytes[WKL_LPM_KEY_MAX];
  u32 key_len;
  u32 mask_len;
  u32 vpn;
  u32 ip[4];
  u32 handle;
  DPP_ROUTE_SRH_RST_T *p_rst;
};
void key_from(const DPP_LPM_CTRL_T *ctrl, const void *ikey, Key *k);
void set_handle_out(const DPP_LPM_CTRL_T *ctrl, void *ikey, u32 handle);
void trace_key(const DPP_LPM_CTRL_T *ctrl, const char *op, const Key &k);

// Row of a key in a zcell.
u32 row_of(const DPP_LPM_CTRL_T *ctrl, const u8 *key, u32 mask_len, u32 zcell_id);

// Search over the written images (RAM rows and DDR rows).
u32 hw_walk(DPP_LPM_CTRL_T *ctrl, const Key &k, u32 *handle, DPP_ROUTE_SRH_RST_T *rst);

// Frees a default-route tree's nodes and its slot map.
void def_tree_free(PLIX_COMM_RB_CFG *tree);

struct DefNode {
  PLIX_COMM_RB_NODE node;
  DPP_ROUTE_DEF_KEY_T key;
};

// Key k of a written row when its valid bit is set. RAM rows: type 1, 2, 7,
// 8, 13 or 14. DDR rows: the owner's leading bits come from lead, the handle
// gets the real-route marker.
bool ram_row_key(const u8 *data, u32 type, u32 k, DPP_ROUTE_HW_KEY_T *out);
bool ddr_row_key(const DPP_LPM_CTRL_T *ctrl, const u8 *data, u32 type, u32 k, const u32 *lead, DPP_ROUTE_HW_KEY_T *out);

// The pending nodes of a depth-first walk: a trie path is at most 145 nodes
// deep, so a walk rarely leaves the inline part and costs no allocation.
class NodeStack {
 public:
  void push(WKL_LPM_NODE *n) {
    if (n_ < kInline) inline_[n_++] = n;
    else more_.push_back(n);
  }
  bool empty() const { return n_ == 0 && more_.empty(); }
  WKL_LPM_NODE *pop() {
    if (!more_.empty()) {
      WKL_LPM_NODE *n = more_.back();
      more_.pop_back();
      return n;
    }
    return inline_[--n_];
  }

 private:
  static constexpr size_t kInline = 64;
  WKL_LPM_NODE *inline_[kInline];
  size_t n_ = 0;
  std::vector<WKL_LPM_NODE *> more_;
};

// A DDR reference of route node's into item (its copies of the route's key
// length, handle and leading address bits included).
void ddr_ref_set(DPP_ROUTE_DDR_REF_T *ref, WKL_LPM_NODE *node, DPP_ROUTE_ITEM_T *item);

// An item's key list in key_len order; data are RAM nodes or DDR references.
u32 key_list_insert(PLIX_COMM_DLINK_HEAD *list, PLIX_COMM_DLINK_NODE *node, bool ram);

}  // namespace dpp_route

#endif
