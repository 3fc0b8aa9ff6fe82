// Containers of the common library: doubly linked list, ordered trees
// (red-black and AVL interfaces) and the index list stack.
#ifndef NPSDK_PLIX_COMM_CONTAINER_H
#define NPSDK_PLIX_COMM_CONTAINER_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*PLIX_COMM_FREE_FUN)(void *data);

// ---- doubly linked list ----------------------------------------------------
typedef struct plix_comm_dlink_node {
  void *data;
  struct plix_comm_dlink_node *prev;
  struct plix_comm_dlink_node *next;
} PLIX_COMM_DLINK_NODE;

typedef struct plix_comm_dlink_head {
  u32 count;
  u32 max; // 0: no limit
  PLIX_COMM_DLINK_NODE *first;
  PLIX_COMM_DLINK_NODE *last;
} PLIX_COMM_DLINK_HEAD;

// Orders two nodes' data; without one, the first u32 of the data ascending.
typedef s32 (*PLIX_COMM_DLINK_CMP)(const void *data_a, const void *data_b, void *arg);

u32 plix_comm_double_link_init(u32 max, PLIX_COMM_DLINK_HEAD *head);
u32 plix_comm_double_link_insert_first(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head);
u32 plix_comm_double_link_insert_last(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head);
// Equal keys go after the ones already there.
u32 plix_comm_double_link_insert_sort(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head,
                                      PLIX_COMM_DLINK_CMP cmp, void *arg);
// The same place in a sorted list, found from the end: cheaper where new keys
// tend to be the largest.
u32 plix_comm_double_link_insert_sort_back(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head,
                                           PLIX_COMM_DLINK_CMP cmp, void *arg);
// Queues node's data at most once: links node unless a node holding the same
// data pointer is already in the list, at the end for a non-zero flag and first
// for 0. *linked := 1 when node was linked, 0 when it was not (the data is
// already queued or the list is full; the node stays the caller's to free). A
// full list refuses only a node it would link (PLIX_ERR_DLINK_FULL).
u32 plix_comm_double_link_insert_merge(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head, u32 flag,
                                       u32 *linked);
// *exists := 1 when a node's data begins with *key.
u32 plix_comm_double_link_insert_cmp(PLIX_COMM_DLINK_HEAD *head, const u32 *key, u32 *exists);
// Unlinks a node; its storage stays the caller's.
u32 plix_comm_double_link_del(PLIX_COMM_DLINK_NODE *node, PLIX_COMM_DLINK_HEAD *head);
// These two take nodes allocated with ic_comm_malloc_memory: the data goes to
// free_fun (when given) and the node back to the core.
u32 plix_comm_double_link_del_pos(PLIX_COMM_DLINK_HEAD *head, const u32 *key, PLIX_COMM_FREE_FUN free_fun);
u32 plix_comm_dlink_release(PLIX_COMM_DLINK_HEAD *head, PLIX_COMM_FREE_FUN free_fun);

// ---- ordered trees -----------------------------------------------------------
// The red-black and AVL interfaces share one balanced tree; both keep an
// ascending element list whose nodes' data are the tree nodes.
typedef s32 (*PLIX_COMM_KEY_CMP)(const void *key_a, const void *key_b, u32 key_size);

typedef struct plix_comm_tree_node {
  void *p_key; // set by the caller before insert
  struct plix_comm_tree_node *left;
  struct plix_comm_tree_node *right;
  struct plix_comm_tree_node *parent;
  s32 height;
  PLIX_COMM_DLINK_NODE list_node;
  u32 index; // slot index of an indexed red-black insert
} PLIX_COMM_RB_NODE, PLIX_COMM_AVL_NODE;

typedef struct plix_comm_tree {
  u32 max; // 0: no limit
  u32 key_size;
  PLIX_COMM_KEY_CMP cmp; // null: 4-byte keys as u32, others memcmp
  PLIX_COMM_RB_NODE *root;
  PLIX_COMM_DLINK_HEAD list;
  u8 *slot_used; // slot map of the indexed inserts (max entries), made on first use
} PLIX_COMM_RB_CFG, PLIX_COMM_AVL_CFG;

u32 plix_comm_rb_init(PLIX_COMM_RB_CFG *tree, u32 max, u32 key_size, PLIX_COMM_KEY_CMP cmp);
// 0x1001 when the key is present (*found := that node), else *found := node.
u32 plix_comm_rb_insert(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, PLIX_COMM_RB_NODE **found);
// 0x1002 when absent; else the node is unlinked and handed back.
u32 plix_comm_rb_delete(PLIX_COMM_RB_CFG *tree, const void *key, PLIX_COMM_RB_NODE **removed);
u32 plix_comm_rb_search(PLIX_COMM_RB_CFG *tree, const void *key, PLIX_COMM_RB_NODE **out);
// Slot indexes: a tree with a maximum hands each node of an indexed insert a
// slot 0..max-1 in node->index (the lowest free one, or the one asked for) and
// takes it back when the node is deleted. A slot already taken or beyond the
// maximum gives PLIX_ERR_RB_INVALID, a full tree PLIX_ERR_RB_FULL.
u32 plix_comm_rb_insert_index(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, PLIX_COMM_RB_NODE **found);
u32 plix_comm_rb_insert_spec_index(PLIX_COMM_RB_CFG *tree, PLIX_COMM_RB_NODE *node, u32 index,
                                   PLIX_COMM_RB_NODE **found);
// Releases the slot map and forgets every node (the nodes stay the caller's).
u32 plix_comm_rb_destroy(PLIX_COMM_RB_CFG *tree);

u32 plix_comm_avl_init(PLIX_COMM_AVL_CFG *tree, u32 max, u32 key_size, PLIX_COMM_KEY_CMP cmp);
u32 plix_comm_avl_insert(PLIX_COMM_AVL_CFG *tree, PLIX_COMM_AVL_NODE *node);
u32 plix_comm_avl_delete(PLIX_COMM_AVL_CFG *tree, const void *key, PLIX_COMM_AVL_NODE **removed);
u32 plix_comm_avl_search(PLIX_COMM_AVL_CFG *tree, const void *key, PLIX_COMM_AVL_NODE **out);
PLIX_COMM_AVL_NODE *plix_comm_avl_first(PLIX_COMM_AVL_CFG *tree);
PLIX_COMM_AVL_NODE *plix_comm_avl_next(PLIX_COMM_AVL_NODE *node);

// ---- index list stack ------------------------------------------------------
// Hands out indexes 0..capacity-1, lowest first; a freed index is reused first.
typedef struct plix_comm_liststack {
  u32 capacity;
  u32 free_num;
  u32 used_num;
  u32 *free_stack;
  u8 *in_use;
} PLIX_COMM_LISTSTACK_T;

u32 plix_comm_liststack_create(u32 capacity, PLIX_COMM_LISTSTACK_T **stack);
u32 plix_comm_liststack_alloc(PLIX_COMM_LISTSTACK_T *stack, u32 *index);
// Takes one given free index (a warm restart rebuilds what was handed out).
u32 plix_comm_liststack_alloc_spec(PLIX_COMM_LISTSTACK_T *stack, u32 index);
u32 plix_comm_liststack_free(PLIX_COMM_LISTSTACK_T *stack, u32 index);
u32 plix_comm_liststack_destroy(PLIX_COMM_LISTSTACK_T *stack);

#ifdef __cplusplus
}
#endif

#endif
