// The core's LPM trie. Nodes come from a per-trie pool (chunks of nodes and a
// free list) so that an insert costs no general allocation in the common case.
// Placement policy (what the callbacks are asked):
//  - without DDR every new route is its own owner: insert_zcell(node, node);
//  - with DDR the owner of a route is the nearest node at or above it with an
//    item; a route without one hangs below its VPN node (key_len 16), which is
//    made an owner first (insert_zcell(vpn, vpn)); a route the owner's block
//    refuses (ddr_ins_chk 0) becomes its own owner;
//  - a node is removed only when it is not real, owns no item, has at most one
//    child and check_remove allows it; a VPN node stays while it has children.
#include "wkl_lpm.h"

#include "big_block.h"
#include "core_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using Node = WKL_LPM_NODE;

// A VPN's jump table: for each value of the 16 address bits after the VPN,
// the deepest node of 17..32 key bits on that path (null: none). A walk starts
// there instead of at the head, so a large table costs a few levels per
// operation instead of one per branching bit. Made once the VPN has
// kJumpMinNodes nodes, so small VPNs pay nothing; kept exact on every link and
// unlink of a node.
constexpr u32 kJumpBits = 16;
constexpr u32 kJumpFrom = 16;  // VPN bits ahead of the address
constexpr u32 kJumpTo = kJumpFrom + kJumpBits;
constexpr u32 kJumpMinNodes = 8192;  // the table costs at most 64 bytes a node

struct Jump {
  u32 nodes = 0;  // nodes below the VPN's 16 bits
  std::unique_ptr<Node *[]> table;
};

// Nodes come from a small first chunk (a small trie stays small), then from
// huge-page blocks.
struct Pool {
  std::unique_ptr<Node[]> first;
  std::vector<npsdk::detail::BigBlock> blocks;
  Node *free_nodes = nullptr;  // linked through left; a free node's other fields mean nothing
  std::unordered_map<u32, Jump> jumps;  // by VPN
  u32 last_vpn = 0;
  Jump *last_jump = nullptr;
  static constexpr size_t kFirstChunk = 4096;
  static constexpr size_t kBlockNodes = npsdk::detail::kBigBlockBytes / sizeof(Node);
  std::vector<npsdk::detail::BigBlock> spare;  // reserved, cleared, not yet carved
  Node *chunk = nullptr;  // the newest chunk
  size_t chunk_size = 0;
  size_t fresh = 0;  // its nodes handed out so far
  Node *get() {
    Node *n = free_nodes;
    if (n) {
      free_nodes = n->left;
    } else {
      if (fresh == chunk_size && !grow()) return nullptr;
      n = &chunk[fresh++];
    }
    std::memset(n, 0, sizeof *n);
    return n;
  }
  bool grow() {
    if (!first) {
      first.reset(new (std::nothrow) Node[kFirstChunk]);
      if (!first) return false;
      chunk = first.get();
      chunk_size = kFirstChunk;
    } else {
      npsdk::detail::BigBlock b;
      if (!spare.empty()) {
        b = std::move(spare.back());
        spare.pop_back();
      } else {
        b = npsdk::detail::big_block_zeroed();
      }
      if (!b) return false;
      chunk = static_cast<Node *>(b.get());
      chunk_size = kBlockNodes;
      blocks.push_back(std::move(b));
    }
    fresh = 0;
    return true;
  }
  void put(Node *n) {
    n->left = free_nodes;
    free_nodes = n;
  }
  Jump *jump_of(u32 vpn) {
    if (last_jump && last_vpn == vpn) return last_jump;
    auto it = jumps.find(vpn);
    if (it == jumps.end()) return nullptr;
    last_vpn = vpn;
    last_jump = &it->second;
    return last_jump;
  }
};

Pool *pool_of(WKL_LPM_T *t) { return static_cast<Pool *>(t->pool); }

// Images kept across a warm restart, by store key.
struct Store {
  std::mutex mu;
  std::map<u32, std::vector<WKL_LPM_ENTRY>> images;
  std::optional<std::map<u32, std::vector<WKL_LPM_ENTRY>>> saved;  // a checkpoint's copy
};
Store &store() {
  static Store s;
  return s;
}

void copy_key(u8 *dst, const u8 *src, u32 bits, u32 bytes) {
  std::memset(dst, 0, WKL_LPM_KEY_MAX);
  const u32 full = bits / 8;
  std::memcpy(dst, src, full < bytes ? full : bytes);
  if (bits % 8 && full < bytes) dst[full] = static_cast<u8>(src[full] & (0xFF00u >> (bits % 8)));
}

// Bits in common from bit `from` up to `limit`, a byte at a time.
u32 common_bits(const u8 *a, const u8 *b, u32 from, u32 limit) {
  for (u32 i = from; i < limit;) {
    const u32 byte = i >> 3;
    const u32 x = static_cast<u32>(a[byte] ^ b[byte]) & (0xFFu >> (i & 7));
    if (x) {
      const u32 pos = byte * 8 + static_cast<u32>(__builtin_clz(x)) - 24;
      return pos < limit ? pos : limit;
    }
    i = (byte + 1) * 8;
  }
  return limit;
}

Node *&child_slot(Node *parent, u32 bit) { return bit ? parent->right : parent->left; }

Node *new_node(WKL_LPM_T *t, const u8 *key, u32 len) {
  Node *n = pool_of(t)->get();
  if (!n) return nullptr;
  copy_key(n->key, key, len, t->root.key_bytes);
  n->key_len = static_cast<u16>(len);
  ++t->root.node_num;
  return n;
}

void hang(Node *parent, Node *child) {
  child_slot(parent, wkl_lpm_key_bit(child->key, parent->key_len)) = child;
  child->parent = parent;
}

u32 key_vpn(const u8 *key) { return static_cast<u32>(key[0]) << 8 | key[1]; }
u32 key_jump(const u8 *key) { return static_cast<u32>(key[2]) << 8 | key[3]; }
bool jumps_on(const WKL_LPM_T *t) { return t->root.key_bytes * 8 >= kJumpTo; }

// Indexes of the jump table a node of 17..32 bits covers.
void jump_range(const Node *n, u32 *first, u32 *count) {
  const u32 free_bits = kJumpTo - n->key_len;
  *first = key_jump(n->key) >> free_bits << free_bits;
  *count = 1u << free_bits;
}

// A node linked: the entries of its range that held an ancestor (or nothing)
// now hold it.
void jump_fill(Node **table, Node *n) {
  u32 first = 0, count = 0;
  jump_range(n, &first, &count);
  for (u32 i = first; i < first + count; ++i)
    if (!table[i] || table[i]->key_len < n->key_len) table[i] = n;
}

void jump_build(Jump *j, Node *from) {
  j->table.reset(new (std::nothrow) Node *[1u << kJumpBits]());
  if (!j->table) return;  // a table only speeds walks up: go on without it
  Node *top = from;
  while (top->parent && top->parent->key_len >= kJumpFrom) top = top->parent;
  std::vector<Node *> stack{top};
  while (!stack.empty()) {
    Node *n = stack.back();
    stack.pop_back();
    if (n->key_len > kJumpTo) continue;
    if (n->key_len > kJumpFrom) jump_fill(j->table.get(), n);
    if (n->right) stack.push_back(n->right);
    if (n->left) stack.push_back(n->left);
  }
}

void jump_link(WKL_LPM_T *t, Node *n) {
  if (!jumps_on(t) || n->key_len <= kJumpFrom) return;
  Pool *p = pool_of(t);
  const u32 vpn = key_vpn(n->key);
  Jump *j = p->jump_of(vpn);
  if (!j) {
    j = &p->jumps[vpn];
    p->last_vpn = vpn;
    p->last_jump = j;
  }
  ++j->nodes;
  if (j->table) {
    if (n->key_len <= kJumpTo) jump_fill(j->table.get(), n);
  } else if (j->nodes >= kJumpMinNodes) {
    jump_build(j, n);
  }
}

void jump_unlink(WKL_LPM_T *t, Node *n) {
  if (!jumps_on(t) || n->key_len <= kJumpFrom) return;
  Pool *p = pool_of(t);
  const u32 vpn = key_vpn(n->key);
  Jump *j = p->jump_of(vpn);
  if (!j) return;
  if (--j->nodes == 0) {
    p->jumps.erase(vpn);
    p->last_jump = nullptr;
    return;
  }
  if (!j->table || n->key_len > kJumpTo) return;
  // The node's own child, if it has one, keeps its range: only entries that
  // named the node fall back to its parent.
  Node *up = n->parent && n->parent->key_len > kJumpFrom ? n->parent : nullptr;
  u32 first = 0, count = 0;
  jump_range(n, &first, &count);
  for (u32 i = first; i < first + count; ++i)
    if (j->table[i] == n) j->table[i] = up;
}

// The deepest node of 17..32 bits known to prefix key, no longer than len
// (null: walk from the head).
Node *jump_start(WKL_LPM_T *t, const u8 *key, u32 len) {
  if (!jumps_on(t) || len <= kJumpFrom) return nullptr;
  Jump *j = pool_of(t)->jump_of(key_vpn(key));
  if (!j || !j->table) return nullptr;
  Node *s = j->table[key_jump(key)];
  while (s && s->key_len > len) s = s->parent && s->parent->key_len > kJumpFrom ? s->parent : nullptr;
  return s;
}

// start: a node known to be a prefix of key at or above len (null: the head).
u32 find_or_create(WKL_LPM_T *t, const u8 *key, u32 len, Node **out, Node *start = nullptr) {
  Node *jump = jump_start(t, key, len);
  if (jump && (!start || jump->key_len > start->key_len)) start = jump;
  Node *node = start ? start : t->root.head;
  for (;;) {
    if (node->key_len == len) {
      *out = node;
      return 0;
    }
    Node *child = child_slot(node, wkl_lpm_key_bit(key, node->key_len));
    if (!child) {
      Node *leaf = new_node(t, key, len);
      if (!leaf) return WKL_LPM_ERR_NO_MEMORY;
      hang(node, leaf);
      jump_link(t, leaf);
      *out = leaf;
      return 0;
    }
    const u32 limit = child->key_len < len ? child->key_len : len;
    const u32 common = common_bits(child->key, key, node->key_len, limit);
    if (common == child->key_len) {
      node = child;
      continue;
    }
    if (common == len) {  // the key sits between node and child
      Node *mid = new_node(t, key, len);
      if (!mid) return WKL_LPM_ERR_NO_MEMORY;
      hang(node, mid);
      hang(mid, child);
      jump_link(t, mid);
      *out = mid;
      return 0;
    }
    Node *branch = new_node(t, key, common);
    Node *leaf = branch ? new_node(t, key, len) : nullptr;
    if (!leaf) {
      if (branch) {
        pool_of(t)->put(branch);
        --t->root.node_num;
      }
      return WKL_LPM_ERR_NO_MEMORY;
    }
    hang(node, branch);
    hang(branch, child);
    hang(branch, leaf);
    jump_link(t, branch);
    jump_link(t, leaf);
    *out = leaf;
    return 0;
  }
}

// Takes unused nodes out from node upward.
void prune(WKL_LPM_T *t, Node *node) {
  while (node && node != t->root.head) {
    if (node->is_real || node->item_info || node->route_info) return;
    if (node->left && node->right) return;
    if (node->key_len == 16 && (node->left || node->right)) return;
    if (t->cb.check_remove) {
      u32 may = 0;
      if (t->cb.check_remove(t, node, &may) != 0 || !may) return;
    }
    jump_unlink(t, node);
    Node *parent = node->parent;
    Node *child = node->left ? node->left : node->right;
    if (parent->left == node) parent->left = child;
    else parent->right = child;
    if (child) child->parent = parent;
    pool_of(t)->put(node);
    --t->root.node_num;
    node = parent;
  }
}

// A placed route's p_owner is the nearest node at or above it with an item.
// So when a route next to node (its sibling or a child) is owned from at or
// above node's parent, that owner is node's too: no walk up through the
// levels a jump skipped.
Node *owner_from_neighbour(const Node *node) {
  const Node *parent = node->parent;
  if (!parent || parent->item_info) return nullptr;
  const Node *near[3] = {parent->left == node ? parent->right : parent->left, node->left, node->right};
  for (const Node *x : near) {
    if (!x || !x->is_real || !x->route_info || !x->p_owner) continue;
    Node *o = x->p_owner;
    if (o->item_info && o->key_len <= parent->key_len) return o;
  }
  return nullptr;
}

Node *nearest_owner(Node *node) {
  if (node->item_info) return node;
  if (Node *o = owner_from_neighbour(node)) return o;
  for (Node *n = node; n; n = n->parent)
    if (n->item_info) return n;
  return nullptr;
}

u32 place(WKL_LPM_T *t, Node *node) {
  if (!t->is_ddr) return t->cb.insert_zcell(t, node, node);
  Node *owner = nearest_owner(node);
  if (owner == node) return t->cb.insert_used(t, node, node);
  if (owner) {
    if (!t->cb.ddr_ins_chk || t->cb.ddr_ins_chk(t, owner, node)) return t->cb.insert_used(t, owner, node);
    return t->cb.insert_zcell(t, node, node);
  }
  Node *vpn = node;
  while (vpn->key_len > 16) vpn = vpn->parent;
  if (vpn == node || vpn->key_len != 16) return t->cb.insert_zcell(t, node, node);
  u32 rc = t->cb.insert_zcell(t, vpn, vpn);
  if (rc != 0) return rc;
  rc = t->cb.insert_used(t, vpn, node);
  if (rc != 0) {
    t->cb.free_item(t, vpn);  // the VPN node took its item for nothing
    prune(t, vpn);
  }
  return rc;
}

}  // namespace

namespace npsdk::detail {
void reset_trie_store() {
  std::lock_guard lk(store().mu);
  store().images.clear();
  store().saved.reset();
}

void checkpoint_trie_store() {
  std::lock_guard lk(store().mu);
  store().saved = store().images;
}

void rollback_trie_store() {
  std::lock_guard lk(store().mu);
  if (store().saved) store().images = *store().saved;
  else store().images.clear();
}
}  // namespace npsdk::detail

extern "C" {

u32 wkl_lpm_init(WKL_LPM_T *trie, u32 key_bytes, u32 size, u32 max_len, const WKL_LPM_CB *cb, u32 is_ddr,
                 u32 n) {
  if (!trie || !cb || key_bytes > WKL_LPM_KEY_MAX || max_len > key_bytes * 8) return WKL_LPM_ERR_INVALID;
  *trie = WKL_LPM_T{};
  auto *pool = new (std::nothrow) Pool;
  if (!pool) return WKL_LPM_ERR_NO_MEMORY;
  trie->pool = pool;
  trie->cb = *cb;
  trie->size = size;
  trie->is_ddr = is_ddr;
  trie->n = n;
  trie->root.key_bytes = key_bytes;
  trie->root.max_len = max_len;
  trie->root.trie = trie;
  trie->root.head = pool->get();
  if (!trie->root.head) return WKL_LPM_ERR_NO_MEMORY;
  return 0;
}

u32 wkl_lpm_release(WKL_LPM_T *trie) {
  if (!trie) return WKL_LPM_ERR_INVALID;
  delete pool_of(trie);
  trie->pool = nullptr;
  trie->root.head = nullptr;
  trie->root.node_num = trie->root.route_num = 0;
  return 0;
}

u32 wkl_lpm_reserve(WKL_LPM_T *trie, u32 routes) {
  Pool *pool = trie ? pool_of(trie) : nullptr;
  if (!pool) return WKL_LPM_ERR_INVALID;
  // A path-compressed trie holds a node per route and about one branching
  // node per route.
  constexpr u64 kMaxRoutes = u64{1} << 20;
  const u64 nodes = std::min<u64>(routes, kMaxRoutes) * 2;
  u64 have = (pool->chunk_size - pool->fresh) + pool->spare.size() * Pool::kBlockNodes;
  if (!pool->first) have += Pool::kFirstChunk;
  for (; have < nodes; have += Pool::kBlockNodes) {
    npsdk::detail::BigBlock b = npsdk::detail::big_block_zeroed();
    if (!b) return WKL_LPM_ERR_NO_MEMORY;
    pool->spare.push_back(std::move(b));
  }
  return 0;
}

u32 wkl_lpm_node_get(WKL_LPM_T *trie, const u8 *key, u32 key_len, WKL_LPM_NODE **node) {
  if (!trie || !trie->root.head || !key || !node || key_len > trie->root.max_len) return WKL_LPM_ERR_INVALID;
  return find_or_create(trie, key, key_len, node);
}

u32 wkl_lpm_insert_entry(WKL_LPM_T *trie, WKL_LPM_ENTRY *entry) {
  if (!trie || !trie->root.head || !entry || entry->key_len > trie->root.max_len) return WKL_LPM_ERR_INVALID;
  Node *node = nullptr, *vpn = nullptr;
  u32 rc = 0;
  if (entry->key_len > 16 && (rc = find_or_create(trie, entry->key, 16, &vpn)) != 0) return rc;
  if ((rc = find_or_create(trie, entry->key, entry->key_len, &node, vpn)) != 0) return rc;
  if (node->is_real) return trie->cb.update_item(trie, node, &entry->handle);
  node->is_real = 1;
  rc = trie->cb.save_rst(trie, &node->route_info, entry->handle);
  if (rc == 0) rc = place(trie, node);
  if (rc != 0) {
    node->is_real = 0;
    trie->cb.free_item(trie, node);
    prune(trie, node);
    return rc;
  }
  ++trie->root.route_num;
  return 0;
}

u32 wkl_lpm_delete_entry(WKL_LPM_T *trie, WKL_LPM_ENTRY *entry) {
  if (!trie || !trie->root.head || !entry || entry->key_len > trie->root.max_len) return WKL_LPM_ERR_INVALID;
  Node *node = nullptr;
  if (wkl_lpm_trie_srh(&trie->root, entry->key, entry->key_len, 2, &node, 0) != 0) return WKL_LPM_ERR_NOT_FOUND;
  entry->handle = trie->cb.get_handle(trie, node);
  node->is_real = 0;
  const u32 rc = trie->cb.free_item(trie, node);
  if (rc != 0) {
    node->is_real = 1;
    return rc;
  }
  --trie->root.route_num;
  prune(trie, node);
  return 0;
}

u32 wkl_lpm_trie_srh(WKL_LPM_ROOT *root, const u8 *key, u32 key_len, u32 mode, WKL_LPM_NODE **out, u32) {
  if (!root || !root->head || !key || !out) return WKL_LPM_ERR_INVALID;
  const u32 len = key_len == 0 && mode == 1 ? root->max_len : key_len;
  Node *start = root->trie && root->trie->pool ? jump_start(root->trie, key, len) : nullptr;
  Node *best = nullptr, *deepest = nullptr;
  if (start && mode == 1)  // the routes above the jump are the start's ancestors
    for (Node *a = start->parent; a && !best; a = a->parent)
      if (a->is_real) best = a;
  // Bits above the parent's length were compared on the way down (or are the
  // jump's own prefix).
  for (Node *n = start ? start : root->head;
       n && n->key_len <= len && common_bits(n->key, key, n->parent ? n->parent->key_len : 0, n->key_len) >= n->key_len;) {
    deepest = n;
    if (n->is_real && mode == 1) best = n;
    if (n->key_len == len) break;
    n = child_slot(n, wkl_lpm_key_bit(key, n->key_len));
  }
  if (mode == 1) {
    *out = best;
    return best ? 0 : WKL_LPM_ERR_NOT_FOUND;
  }
  *out = deepest;
  return deepest && deepest->key_len == len && deepest->is_real ? 0 : WKL_LPM_ERR_NOT_FOUND;
}

u32 wkl_lpm_walk_real(WKL_LPM_ROOT *root, u32 (*fn)(WKL_LPM_NODE *, void *), void *arg) {
  if (!root || !fn) return WKL_LPM_ERR_INVALID;
  std::vector<Node *> stack;
  if (root->head) stack.push_back(root->head);
  while (!stack.empty()) {
    Node *n = stack.back();
    stack.pop_back();
    if (n->is_real) {
      const u32 rc = fn(n, arg);
      if (rc != 0) return rc;
    }
    if (n->right) stack.push_back(n->right);
    if (n->left) stack.push_back(n->left);
  }
  return 0;
}

u32 wkl_lpm_trie_size(WKL_LPM_ROOT *root, u32 *size) {
  if (!root || !size) return WKL_LPM_ERR_INVALID;
  *size = static_cast<u32>(sizeof(u32) * 2 + sizeof(WKL_LPM_ENTRY) * root->route_num);
  return 0;
}

u32 wkl_lpm_trie_store(WKL_LPM_ROOT *root) {
  if (!root || !root->trie) return WKL_LPM_ERR_INVALID;
  std::vector<WKL_LPM_ENTRY> image;
  image.reserve(root->route_num);
  wkl_lpm_walk_real(
      root,
      [](Node *n, void *arg) -> u32 {
        auto *img = static_cast<std::vector<WKL_LPM_ENTRY> *>(arg);
        WKL_LPM_ENTRY e{};
        e.key_len = n->key_len;
        std::memcpy(e.key, n->key, WKL_LPM_KEY_MAX);
        img->push_back(e);
        return 0;
      },
      &image);
  std::lock_guard lk(store().mu);
  store().images[root->store_key] = std::move(image);
  return 0;
}

u32 wkl_lpm_trie_recovery(WKL_LPM_ROOT *root) {
  if (!root || !root->trie) return WKL_LPM_ERR_INVALID;
  std::vector<WKL_LPM_ENTRY> image;
  {
    std::lock_guard lk(store().mu);
    auto it = store().images.find(root->store_key);
    if (it == store().images.end()) return WKL_LPM_ERR_NOT_FOUND;
    image = it->second;
  }
  u32 real = 0;
  for (const WKL_LPM_ENTRY &e : image) {
    if (e.key_len > root->max_len) return WKL_LPM_ERR_INVALID;
    Node *node = nullptr;
    if (e.key_len > 16) {
      const u32 rc = find_or_create(root->trie, e.key, 16, &node);
      if (rc != 0) return rc;
    }
    const u32 rc = find_or_create(root->trie, e.key, e.key_len, &node);
    if (rc != 0) return rc;
    if (!node->is_real) ++real;
    node->is_real = 1;
  }
  root->route_num = real;
  return 0;
}

}  // extern "C"
