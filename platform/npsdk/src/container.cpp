// Containers: doubly linked list, one balanced tree behind the red-black and
// AVL interfaces, and the index list stack.
#include <algorithm>
#include <cstring>

#include "npsdk_core.h"

namespace {

using Node = PLIX_COMM_RB_NODE;
using Tree = PLIX_COMM_RB_CFG;
using DNode = PLIX_COMM_DLINK_NODE;
using DHead = PLIX_COMM_DLINK_HEAD;

// ---- list helpers ----
bool list_full(const DHead *h) { return h->max != 0 && h->count >= h->max; }

// Links node just before pos, or at the end when pos is null. The neighbours, or first and last at
// the ends, are fixed up and count is raised; the full check is left to the caller.
void link_before(DHead *h, DNode *node, DNode *pos) {  // pos null: append
  node->next = pos;
  node->prev = pos ? pos->prev : h->last;
  if (node->prev) node->prev->next = node;
  else h->first = node;
  if (pos) pos->prev = node;
  else h->last = node;
  ++h->count;
}

// node must be in h. Its own links are cleared and count is lowered.
void unlink(DHead *h, DNode *node) {
  if (node->prev) node->prev->next = node->next;
  else h->first = node->next;
  if (node->next) node->next->prev = node->prev;
  else h->last = node->prev;
  node->prev = node->next = nullptr;
  --h->count;
}

u32 first_word(const void *data) {
  u32 v = 0;
  if (data) std::memcpy(&v, data, sizeof v);
  return v;
}

DNode *find_key(DHead *h, u32 key) {
  for (DNode *n = h->first; n; n = n->next)
    if (n->data && first_word(n->data) == key) return n;
  return nullptr;
}

void release_node(DNode *node, PLIX_COMM_FREE_FUN free_fun) {
  if (free_fun && node->data) free_fun(node->data);
  ic_comm_free_memory(node);
}

// ---- tree helpers ----
s32 key_cmp(const Tree *t, const void *a, const void *b) {
  // A caller's comparator wins. Four-byte keys compare as host u32 values, not bytes: on a
  // little-endian host 0x100 sorts above 0xFF, while memcmp would put it first because its first
  // byte is 00 against FF.
  if (t->cmp) return t->cmp(a, b, t->key_size);
  if (t->key_size == 4) {
    const u32 x = first_word(a), y = first_word(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return std::memcmp(a, b, t->key_size);
}

s32 height(const Node *n) { return n ? n->height : 0; }
void update(Node *n) { n->height = 1 + std::max(height(n->left), height(n->right)); }

void replace_child(Tree *t, Node *parent, Node *old_child, Node *new_child) {
  if (!parent) t->root = new_child;
  else if (parent->left == old_child) parent->left = new_child;
  else parent->right = new_child;
  if (new_child) new_child->parent = parent;
}

// y becomes the subtree root and its left subtree moves under x. x's height is updated before y's
// because y's height now depends on x.
Node *rotate_left(Tree *t, Node *x) {
  Node *y = x->right;
  x->right = y->left;
  if (y->left) y->left->parent = x;
  replace_child(t, x->parent, x, y);
  y->left = x;
  x->parent = y;
  update(x);
  update(y);
  return y;
}

Node *rotate_right(Tree *t, Node *x) {
  Node *y = x->left;
  x->left = y->right;
  if (y->right) y->right->parent = x;
  replace_child(t, x->parent, x, y);
  y->right = x;
  x->parent = y;
  update(x);
  update(y);
  return y;
}

// Walks from n to the root, refreshing heights and rotating wherever the sides differ by more than
// one; a child leaning the other way is rotated first. After inserting 1, 2, 3, node 1 has factor
// -2 and 2 leans right, so one left rotation makes 2 the root.
void rebalance_from(Tree *t, Node *n) {
  while (n) {
    update(n);
    const s32 bf = height(n->left) - height(n->right);
    if (bf > 1) {
      if (height(n->left->left) < height(n->left->right)) rotate_left(t, n->left);
      n = rotate_right(t, n);
    } else if (bf < -1) {
      if (height(n->right->right) < height(n->right->left)) rotate_right(t, n->right);
      n = rotate_left(t, n);
    }
    // After a rotation, n is the new subtree root, so the climb continues above the rotated part.
    n = n->parent;
  }
}

Node *min_node(Node *n) {
  while (n && n->left) n = n->left;
  return n;
}

// Gives the in-order successor: the leftmost node of the right subtree, or else the first ancestor
// reached from a left child. It is null after the largest key.
Node *next_node(Node *n) {
  if (n->right) return min_node(n->right);
  while (n->parent && n->parent->right == n) n = n->parent;
  return n->parent;
}

Node *search(Tree *t, const void *key) {
  Node *n = t->root;
  while (n) {
    const s32 c = key_cmp(t, key, n->p_key);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

// Zeroes the whole head first: an empty tree, an unlimited element list and no slot map.
u32 tree_init(Tree *t, u32 max, u32 key_size, PLIX_COMM_KEY_CMP cmp) {
  if (!t) return PLIX_PAR_CHK_POINT_NULL;
  if (key_size == 0) return PLIX_PAR_CHK_ARGIN_ZERO;
  *t = Tree{};
  t->max = max;
  t->key_size = key_size;
  t->cmp = cmp;
  return 0;
}

// 0, or exist_code with *found the node already holding the key.
u32 tree_insert(Tree *t, Node *node, Node **found, u32 exist_code, u32 full_code) {
  // An equal key ends the descent before the full check, so a present key reports exist_code even
  // in a full tree.
  if (!t || !node || !node->p_key) return PLIX_PAR_CHK_POINT_NULL;
  Node *parent = nullptr;
  Node **link = &t->root;
  while (*link) {
    parent = *link;
    const s32 c = key_cmp(t, node->p_key, parent->p_key);
    if (c == 0) {
      if (found) *found = parent;
      return exist_code;
    }
    link = c < 0 ? &parent->left : &parent->right;
  }
  // The element list's count is the tree's node count.
  if (t->max != 0 && t->list.count >= t->max) return full_code;
  node->left = node->right = nullptr;
  node->parent = parent;
  node->height = 1;
  *link = node;
  rebalance_from(t, parent);
  // Rotations keep the in-order sequence, so linking before the successor keeps the list
  // ascending; the largest key is appended.
  Node *succ = next_node(node);
  // The list node points back to its tree node, which avl_first and avl_next read.
  node->list_node.data = node;
  link_before(&t->list, &node->list_node, succ ? &succ->list_node : nullptr);
  if (found) *found = node;
  return 0;
}

// A node with two children is replaced by its successor y. When y is z's right child it keeps its
// right subtree and rebalancing starts at y; otherwise y's right child takes y's place and
// rebalancing starts at y's old parent. With fewer children, the child takes z's place.
void tree_remove(Tree *t, Node *z) {
  Node *rebalance = nullptr;
  if (z->left && z->right) {
    Node *y = min_node(z->right);
    if (y->parent == z) {
      rebalance = y;
    } else {
      rebalance = y->parent;
      rebalance->left = y->right;
      if (y->right) y->right->parent = rebalance;
      y->right = z->right;
      z->right->parent = y;
    }
    y->left = z->left;
    z->left->parent = y;
    replace_child(t, z->parent, z, y);
    // This is only a starting value: the climb from the rebalance point passes through y and
    // recomputes it.
    y->height = z->height;
  } else {
    Node *child = z->left ? z->left : z->right;
    rebalance = z->parent;
    replace_child(t, z->parent, z, child);
  }
  rebalance_from(t, rebalance);
  unlink(&t->list, &z->list_node);
  // The slot goes back only when a slot map exists and the index lies within it.
  if (t->slot_used && z->index < t->max) t->slot_used[z->index] = 0;
  z->left = z->right = z->parent = nullptr;
}

u32 tree_delete(Tree *t, const void *key, Node **removed, u32 absent_code) {
  if (!t || !key) return PLIX_PAR_CHK_POINT_NULL;
  Node *z = search(t, key);
  if (!z) return absent_code;
  tree_remove(t, z);
  if (removed) *removed = z;
  return 0;
}

u32 tree_search(Tree *t, const void *key, Node **out, u32 absent_code) {
  if (!t || !key || !out) return PLIX_PAR_CHK_POINT_NULL;
  *out = search(t, key);
  return *out ? 0 : absent_code;
}

}  // namespace

extern "C" {

u32 plix_comm_double_link_init(u32 max, PLIX_COMM_DLINK_HEAD *head) {
  if (!head) return PLIX_PAR_CHK_POINT_NULL;
  *head = DHead{0, max, nullptr, nullptr};
  return 0;
}

u32 plix_comm_double_link_insert_first(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head) {
  if (!node || !head) return PLIX_PAR_CHK_POINT_NULL;
  if (list_full(head)) return PLIX_ERR_DLINK_FULL;
  link_before(head, node, head->first);
  return 0;
}

u32 plix_comm_double_link_insert_last(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head) {
  if (!node || !head) return PLIX_PAR_CHK_POINT_NULL;
  if (list_full(head)) return PLIX_ERR_DLINK_FULL;
  link_before(head, node, nullptr);
  return 0;
}

// Without cmp, only a strictly smaller first word stops the scan, so equal keys are passed:
// inserting 3 into 1, 3, 3, 5 places it before 5.
u32 plix_comm_double_link_insert_sort(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head,
                                      PLIX_COMM_DLINK_CMP cmp, void *arg) {
  if (!node || !head) return PLIX_PAR_CHK_POINT_NULL;
  if (list_full(head)) return PLIX_ERR_DLINK_FULL;
  DNode *pos = head->first;
  for (; pos; pos = pos->next) {
    const s32 c = cmp ? cmp(node->data, pos->data, arg)
                      : (first_word(node->data) < first_word(pos->data) ? -1 : 0);
    if (c < 0) break;
  }
  link_before(head, node, pos);
  return 0;
}

u32 plix_comm_double_link_insert_sort_back(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head,
                                           PLIX_COMM_DLINK_CMP cmp, void *arg) {
  // A comparator is required here. The scan stops at the last node not greater than the new one,
  // and the new node goes after it, or first when every node is greater.
  if (!node || !head || !cmp) return PLIX_PAR_CHK_POINT_NULL;
  if (list_full(head)) return PLIX_ERR_DLINK_FULL;
  DNode *after = head->last;  // the last node not above the new one
  while (after && cmp(node->data, after->data, arg) < 0) after = after->prev;
  link_before(head, node, after ? after->next : head->first);
  return 0;
}

u32 plix_comm_double_link_insert_merge(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head, u32 flag,
                                       u32 *linked) {
  if (!node || !head || !linked) return PLIX_PAR_CHK_POINT_NULL;
  *linked = 0;
  // Duplicates are matched by data pointer, not contents, and before the full check, so a full
  // list still returns 0 for data already queued.
  for (const DNode *n = head->first; n; n = n->next)
    if (n->data == node->data) return 0;
  if (list_full(head)) return PLIX_ERR_DLINK_FULL;
  link_before(head, node, flag != 0 ? nullptr : head->first);
  *linked = 1;
  return 0;
}

u32 plix_comm_double_link_insert_cmp(PLIX_COMM_DLINK_HEAD *head, const u32 *key, u32 *exists) {
  if (!head || !key || !exists) return PLIX_PAR_CHK_POINT_NULL;
  *exists = find_key(head, *key) ? 1u : 0u;
  return 0;
}

// Walks the list first, so a node not in this list is refused with PLIX_ERR_DLINK_NOT_FOUND
// instead of being unlinked from the wrong head.
u32 plix_comm_double_link_del(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head) {
  if (!node || !head) return PLIX_PAR_CHK_POINT_NULL;
  for (DNode *n = head->first; n; n = n->next)
    if (n == node) {
      unlink(head, node);
      return 0;
    }
  return PLIX_ERR_DLINK_NOT_FOUND;
}

u32 plix_comm_double_link_del_pos(PLIX_COMM_DLINK_HEAD *head, const u32 *key, PLIX_COMM_FREE_FUN free_fun) {
  if (!head || !key) return PLIX_PAR_CHK_POINT_NULL;
  // Only the first node whose data begins with *key is removed.
  DNode *n = find_key(head, *key);
  if (!n) return PLIX_ERR_DLINK_NOT_FOUND;
  unlink(head, n);
  release_node(n, free_fun);
  return 0;
}

u32 plix_comm_dlink_release(PLIX_COMM_DLINK_HEAD *head, PLIX_COMM_FREE_FUN free_fun) {
  if (!head) return PLIX_PAR_CHK_POINT_NULL;
  while (DNode *n = head->first) {
    unlink(head, n);
    release_node(n, free_fun);
  }
  return 0;
}

u32 plix_comm_rb_init(PLIX_COMM_RB_CFG *tree, u32 max, u32 key_size, PLIX_COMM_KEY_CMP cmp) {
  return tree_init(tree, max, key_size, cmp);
}
u32 plix_comm_rb_insert(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, PLIX_COMM_RB_NODE **found) {
  return tree_insert(tree, node, found, PLIX_ERR_RB_KEY_EXIST, PLIX_ERR_RB_FULL);
}
u32 plix_comm_rb_delete(PLIX_COMM_RB_CFG *tree, const void *key, PLIX_COMM_RB_NODE **removed) {
  return tree_delete(tree, key, removed, PLIX_ERR_RB_KEY_NOT_EXIST);
}
u32 plix_comm_rb_search(PLIX_COMM_RB_CFG *tree, const void *key, PLIX_COMM_RB_NODE **out) {
  return tree_search(tree, key, out, PLIX_ERR_RB_KEY_NOT_EXIST);
}

static u32 rb_insert_slot(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, const u32 *want, PLIX_COMM_RB_NODE **found) {
  if (!tree || !node || !node->p_key) return PLIX_PAR_CHK_POINT_NULL;
  // Slots are numbered below max, so an unlimited tree has none.
  if (tree->max == 0) return PLIX_ERR_RB_INVALID;
  // The slot map is made on the first indexed insert, with one zeroed byte per slot; an allocation
  // failure is reported as PLIX_ERR_RB_INVALID.
  if (!tree->slot_used) {
    tree->slot_used = static_cast<u8 *>(ic_comm_malloc_memory(tree->max));
    if (!tree->slot_used) return PLIX_ERR_RB_INVALID;
    std::memset(tree->slot_used, 0, tree->max);
  }
  // Starts at max, meaning no free slot was found.
  u32 slot = tree->max;
  if (want) {
    if (*want >= tree->max || tree->slot_used[*want]) return PLIX_ERR_RB_INVALID;
    slot = *want;
  } else {
    for (u32 i = 0; i < tree->max; ++i)
      if (!tree->slot_used[i]) {
        slot = i;
        break;
      }
  }
  node->index = slot;  // before the insert: a refused key must not release a slot
  const u32 rc = tree_insert(tree, node, found, PLIX_ERR_RB_KEY_EXIST, PLIX_ERR_RB_FULL);
  // The slot is marked only on success, so a refused insert leaves the map unchanged.
  if (rc == 0) tree->slot_used[slot] = 1;
  return rc;
}
u32 plix_comm_rb_insert_index(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, PLIX_COMM_RB_NODE **found) {
  return rb_insert_slot(tree, node, nullptr, found);
}
u32 plix_comm_rb_insert_spec_index(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, u32 index,
                                   PLIX_COMM_RB_NODE **found) {
  return rb_insert_slot(tree, node, &index, found);
}
// The nodes are neither visited nor cleared, and the list keeps its max.
u32 plix_comm_rb_destroy(PLIX_COMM_RB_CFG *tree) {
  if (!tree) return PLIX_PAR_CHK_POINT_NULL;
  ic_comm_free_memory(tree->slot_used);
  tree->slot_used = nullptr;
  tree->root = nullptr;
  tree->list = PLIX_COMM_DLINK_HEAD{0, tree->list.max, nullptr, nullptr};
  return 0;
}

u32 plix_comm_avl_init(PLIX_COMM_AVL_CFG *tree, u32 max, u32 key_size, PLIX_COMM_KEY_CMP cmp) {
  return tree_init(tree, max, key_size, cmp);
}
u32 plix_comm_avl_insert(PLIX_COMM_AVL_CFG *tree, PLIX_COMM_AVL_NODE *node) {
  return tree_insert(tree, node, nullptr, PLIX_ERR_AVL_KEY_EXIST, PLIX_ERR_AVL_FULL);
}
u32 plix_comm_avl_delete(PLIX_COMM_AVL_CFG *tree, const void *key, PLIX_COMM_AVL_NODE **removed) {
  return tree_delete(tree, key, removed, PLIX_ERR_AVL_KEY_NOT_EXIST);
}
u32 plix_comm_avl_search(PLIX_COMM_AVL_CFG *tree, const void *key, PLIX_COMM_AVL_NODE **out) {
  return tree_search(tree, key, out, PLIX_ERR_AVL_KEY_NOT_EXIST);
}
// Reads the element list, not the tree: its first node holds the smallest key, and avl_next gives
// null after the largest.
PLIX_COMM_AVL_NODE *plix_comm_avl_first(PLIX_COMM_AVL_CFG *tree) {
  return tree && tree->list.first ? static_cast<Node *>(tree->list.first->data) : nullptr;
}
PLIX_COMM_AVL_NODE *plix_comm_avl_next(PLIX_COMM_AVL_NODE *node) {
  return node && node->list_node.next ? static_cast<Node *>(node->list_node.next->data) : nullptr;
}

u32 plix_comm_liststack_create(u32 capacity, PLIX_COMM_LISTSTACK_T **stack) {
  if (!stack) return PLIX_PAR_CHK_POINT_NULL;
  if (capacity == 0) return PLIX_ERR_LISTSTACK_INVALID;
  // All three blocks are requested before any check, and a failure of any one releases the others;
  // releasing a null block does nothing.
  auto *s = static_cast<PLIX_COMM_LISTSTACK_T *>(ic_comm_malloc_memory(sizeof(PLIX_COMM_LISTSTACK_T)));
  u32 *free_stack = static_cast<u32 *>(ic_comm_malloc_memory(size_t{capacity} * sizeof(u32)));
  u8 *in_use = static_cast<u8 *>(ic_comm_malloc_memory(capacity));
  if (!s || !free_stack || !in_use) {
    ic_comm_free_memory(s);
    ic_comm_free_memory(free_stack);
    ic_comm_free_memory(in_use);
    return PLIX_ERR_LISTSTACK_ALLOC;
  }
  // Filled downwards so the top holds 0: capacity 4 gives [3, 2, 1, 0], and allocation pops 0,
  // then 1.
  for (u32 i = 0; i < capacity; ++i) free_stack[i] = capacity - 1 - i;
  std::memset(in_use, 0, capacity);
  *s = PLIX_COMM_LISTSTACK_T{capacity, capacity, 0, free_stack, in_use};
  *stack = s;
  return 0;
}

u32 plix_comm_liststack_alloc(PLIX_COMM_LISTSTACK_T *stack, u32 *index) {
  if (!stack || !index) return PLIX_PAR_CHK_POINT_NULL;
  if (stack->free_num == 0) return PLIX_ERR_LISTSTACK_EMPTY;
  // Pops the top, so an index just freed is the next one handed out.
  const u32 i = stack->free_stack[--stack->free_num];
  stack->in_use[i] = 1;
  ++stack->used_num;
  *index = i;
  return 0;
}

u32 plix_comm_liststack_alloc_spec(PLIX_COMM_LISTSTACK_T *stack, u32 index) {
  if (!stack) return PLIX_PAR_CHK_POINT_NULL;
  if (index >= stack->capacity || stack->in_use[index]) return PLIX_ERR_LISTSTACK_INDEX;
  // Indexes handed out lowest first sit near the top: search from there.
  for (u32 i = stack->free_num; i-- > 0;)
    if (stack->free_stack[i] == index) {
      // Closes the gap and keeps the rest in order: taking 2 from [3, 2, 1] leaves [3, 1].
      std::memmove(&stack->free_stack[i], &stack->free_stack[i + 1], (stack->free_num - 1 - i) * sizeof(u32));
      --stack->free_num;
      stack->in_use[index] = 1;
      ++stack->used_num;
      return 0;
    }
  return PLIX_ERR_LISTSTACK_INDEX;
}

u32 plix_comm_liststack_free(PLIX_COMM_LISTSTACK_T *stack, u32 index) {
  if (!stack) return PLIX_PAR_CHK_POINT_NULL;
  // An index not in use is refused, so no index can be pushed twice.
  if (index >= stack->capacity || !stack->in_use[index]) return PLIX_ERR_LISTSTACK_INDEX;
  stack->in_use[index] = 0;
  stack->free_stack[stack->free_num++] = index;
  --stack->used_num;
  return 0;
}

u32 plix_comm_liststack_destroy(PLIX_COMM_LISTSTACK_T *stack) {
  if (!stack) return PLIX_PAR_CHK_POINT_NULL;
  ic_comm_free_memory(stack->free_stack);
  ic_comm_free_memory(stack->in_use);
  ic_comm_free_memory(stack);
  return 0;
}

}  // extern "C"

// Callers allocate list heads and nodes by these sizes and tree heads in 80 bytes.
static_assert(sizeof(PLIX_COMM_DLINK_NODE) == 24 && sizeof(PLIX_COMM_DLINK_HEAD) == 24);
static_assert(sizeof(PLIX_COMM_RB_CFG) <= 80);
