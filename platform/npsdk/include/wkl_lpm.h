// The core's LPM trie: a path-compressed binary trie of route keys (VPN then
// address, most significant bit first). The route manager places routes in
// hardware items through the callback table; the trie only keeps the shape.
#ifndef NPSDK_WKL_LPM_H
#define NPSDK_WKL_LPM_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WKL_LPM_KEY_MAX 18u
#define WKL_LPM_ERR_NOT_FOUND 0x30002u
#define WKL_LPM_ERR_NO_MEMORY 0x30003u
#define WKL_LPM_ERR_INVALID 0x30004u

// What a walk reads (key length, key, children, parent, item) comes first, so
// that it reads the front of each node.
typedef struct wkl_lpm_node {
  u16 key_len;                 // bits
  u8 is_real;                  // 1: a configured route
  u8 key[WKL_LPM_KEY_MAX];     // bits beyond key_len are 0
  struct wkl_lpm_node *left;   // next bit 0
  struct wkl_lpm_node *right;  // next bit 1
  struct wkl_lpm_node *parent;
  void *item_info;   // the node's own RAM item
  void *route_info;  // the route manager's, null until set
  struct wkl_lpm_node *p_owner;
} WKL_LPM_NODE;

typedef struct wkl_lpm_entry {
  u32 handle;
  u32 key_len;
  u8 key[WKL_LPM_KEY_MAX];
} WKL_LPM_ENTRY;

struct wkl_lpm;
typedef struct wkl_lpm_cb {
  u32 (*insert_zcell)(struct wkl_lpm *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node);
  u32 (*insert_used)(struct wkl_lpm *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node);
  u32 (*update_item)(struct wkl_lpm *trie, WKL_LPM_NODE *node, u32 *handle);
  u32 (*swap_cpy)(struct wkl_lpm *trie, WKL_LPM_NODE *target, WKL_LPM_NODE *source);
  u32 (*save_rst)(struct wkl_lpm *trie, void **route_info, u32 handle);
  u32 (*free_item)(struct wkl_lpm *trie, WKL_LPM_NODE *node);
  u32 (*check_item)(struct wkl_lpm *trie, void *item, WKL_LPM_NODE *node);
  u32 (*get_handle)(struct wkl_lpm *trie, WKL_LPM_NODE *node);
  u32 (*check_remove)(struct wkl_lpm *trie, WKL_LPM_NODE *node, u32 *may_remove);
  u32 (*get_swap_out)(struct wkl_lpm *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE **node);
  u32 (*ddr_ins_chk)(struct wkl_lpm *trie, WKL_LPM_NODE *owner, WKL_LPM_NODE *node);
  void *reserved;
  u32 (*squee_up)(struct wkl_lpm *trie, WKL_LPM_NODE *node);
} WKL_LPM_CB;

typedef struct wkl_lpm_root {
  WKL_LPM_NODE *head;  // key_len 0, never removed
  u32 key_bytes;       // 6 or 18
  u32 max_len;         // 48 or 144
  u32 route_num;       // real nodes: the counter word of a backup
  u32 node_num;
  u32 store_key;       // names the stored image (set by the owner of the trie)
  struct wkl_lpm *trie;
} WKL_LPM_ROOT;

typedef struct wkl_lpm {
  WKL_LPM_ROOT root;
  WKL_LPM_CB cb;
  u32 size;    // the owner's size parameter
  u32 is_ddr;
  u32 n;       // DDR block of 2^n items
  void *pool;  // node storage
} WKL_LPM_T;

u32 wkl_lpm_init(WKL_LPM_T *trie, u32 key_bytes, u32 size, u32 max_len, const WKL_LPM_CB *cb, u32 is_ddr,
                 u32 n);
// Frees every node without callbacks.
u32 wkl_lpm_release(WKL_LPM_T *trie);
// Takes (and clears) the nodes of about `routes` routes at once, so that the
// inserts that follow never wait for fresh memory; at most 1M routes' worth.
u32 wkl_lpm_reserve(WKL_LPM_T *trie, u32 routes);
u32 wkl_lpm_insert_entry(WKL_LPM_T *trie, WKL_LPM_ENTRY *entry);
u32 wkl_lpm_delete_entry(WKL_LPM_T *trie, WKL_LPM_ENTRY *entry);
// mode 1: longest real prefix of key (key_len 0: the whole key); mode 2: the
// real node of exactly key_len bits; on 0x30002 *node is the deepest node on
// the path at or above key_len (or null).
u32 wkl_lpm_trie_srh(WKL_LPM_ROOT *root, const u8 *key, u32 key_len, u32 mode, WKL_LPM_NODE **node, u32 rsv);
u32 wkl_lpm_trie_size(WKL_LPM_ROOT *root, u32 *size);
// The image of the real routes, kept by the core under root->store_key until
// recovery takes it back.
u32 wkl_lpm_trie_store(WKL_LPM_ROOT *root);
u32 wkl_lpm_trie_recovery(WKL_LPM_ROOT *root);
// Creates (non-real, no callbacks) or finds the node of key/key_len.
u32 wkl_lpm_node_get(WKL_LPM_T *trie, const u8 *key, u32 key_len, WKL_LPM_NODE **node);
// Bit i of a key (0 = most significant bit of byte 0).
static inline u32 wkl_lpm_key_bit(const u8 *key, u32 i) { return (key[i >> 3] >> (7 - (i & 7))) & 1u; }
// Calls fn for every real node (pre-order) until it returns non-zero.
u32 wkl_lpm_walk_real(WKL_LPM_ROOT *root, u32 (*fn)(WKL_LPM_NODE *node, void *arg), void *arg);

#ifdef __cplusplus
}
#endif

#endif
