// Search-engine records and models of the core used by the LPM route manager:
// the device's SE configuration (function slots, zblocks, zcells, the LPM
// resource pool), the LPM control block of an instance, the item records, the
// ALG memory (512-bit rows), the sparse SMMU1 DDR, the default-route slot
// tables, the LPM item encoder/decoder and the entry constructors.
#ifndef NPSDK_DPP_SE_LPM_H
#define NPSDK_DPP_SE_LPM_H

#include "npsdk_types.h"
#include "plix_comm_container.h"
#include "wkl_lpm.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DPP_SE_FUN_NUM 8u
#define DPP_SE_ZBLK_NUM 32u
#define DPP_SE_ZCELL_PER_ZBLK 4u
#define DPP_SE_ZCELL_NUM 128u
#define DPP_SE_ZCELL_ROWS 512u
#define DPP_SE_ITEM_BYTES 64u
#define DPP_SE_FUN_TYPE_LPM 2u
#define DPP_ROUTE_DDR_ITEMS_MAX 32u
#define DPP_ROUTE_DDR_REF_MAX 16u
#define DPP_ROUTE_RAM_HW_BASE 0x1E0000u

#define DPP_SE_ERR_ZCELL 0x1A01u      // zcell not available
#define DPP_SE_ERR_FUN 0x1A02u        // function id slot invalid
#define DPP_SE_ERR_ADDR 0x1A03u       // hardware address outside a memory
#define DPP_SE_ERR_NO_MEMORY 0x1A04u  // a model could not grow

// Software image of one RAM item (a zcell row) or DDR item.
typedef struct dpp_route_item {
  PLIX_COMM_DLINK_HEAD key_list;  // ordered by key_len ascending
  u32 row;
  u32 hw_addr;
  u32 item_type;
  u8 valid;
} DPP_ROUTE_ITEM_T;

typedef struct dpp_se_zcell {
  u32 zcell_id;  // zblock x 4 + zcell
  u16 mask_len;
  u8 is_share;
  u32 usage;
  DPP_ROUTE_ITEM_T items[DPP_SE_ZCELL_ROWS];
  PLIX_COMM_DLINK_NODE list_node;  // free or used list
  PLIX_COMM_AVL_NODE avl_node;     // zcell manager (key = the zcell itself)
} DPP_SE_ZCELL_T;

typedef struct dpp_se_zblock {
  u32 zblk_id;
  u16 is_used;
  u16 crc_poly;
  DPP_SE_ZCELL_T *zcell[DPP_SE_ZCELL_PER_ZBLK];
  PLIX_COMM_DLINK_NODE list_node;
} DPP_SE_ZBLOCK_T;

// One route stored in a RAM item.
typedef struct dpp_route_ram_node {
  DPP_ROUTE_ITEM_T *ddr_item;  // the block's 2^n item records, made with the block
  PLIX_COMM_DLINK_NODE list_node;
  WKL_LPM_NODE *p_trie_node;
  u32 ddr_base;  // DDR item address of the block (0: none)
  u16 ddr_used;
  u16 ddr_route_cnt;
} DPP_ROUTE_RAM_NODE_T;

// One DDR item a route is replicated into.
typedef struct dpp_route_ddr_ref {
  PLIX_COMM_DLINK_NODE list_node;
  WKL_LPM_NODE *p_trie_node;
  // Copies of the route's, beside the link: the sorted insert and the item
  // writer read no trie node or route info (the handle follows every change).
  u32 key_len;
  u32 handle;
  DPP_ROUTE_ITEM_T *item;
  u32 addr;  // the first 32 address bits
} DPP_ROUTE_DDR_REF_T;

typedef struct dpp_route_info {
  u32 handle;
  u32 ddr_cnt;
  DPP_ROUTE_RAM_NODE_T *ram_node;
  DPP_ROUTE_DDR_REF_T *ddr_ref;  // ddr_cnt references, one block
  DPP_ROUTE_ITEM_T *item;
  DPP_SE_ZCELL_T *zcell;
} DPP_ROUTE_INFO_T;

typedef struct dpp_route_ddr_tbl {
  u32 ddr_base;
  u32 release;
  u32 item_bitmap;
  WKL_LPM_NODE *p_owner;
  u32 in_use;
} DPP_ROUTE_DDR_TBL_T;

typedef struct dpp_route_ddr_para {
  u32 item_num;
  u32 para2;
  u32 base;
  u32 const_one;
  u32 list_len;
  u32 list[29];
  u32 para3;
  u32 used;
  PLIX_COMM_LISTSTACK_T *stack;
} DPP_ROUTE_DDR_PARA_T;

typedef struct dpp_route_resource_pool {
  u32 zblk_idx[DPP_SE_ZBLK_NUM];
  PLIX_COMM_DLINK_HEAD zblk_list;
  PLIX_COMM_DLINK_HEAD zcell_free_list;
  u32 def_capacity;
  PLIX_COMM_RB_CFG def_tree;
  u32 *def_handle;
  DPP_ROUTE_DDR_PARA_T ddr[2];  // IPv4, IPv6
  u32 flags;
} DPP_ROUTE_RESOURCE_POOL_T;

typedef struct dpp_route_resource_input {
  u32 zblk_num;
  const u32 *zblk_idx;
  struct {
    u32 item_num;
    u32 para2;
    u32 base;
    u32 list_len;
    const u32 *list;
    u32 para3;
  } ddr[2];
} DPP_ROUTE_RESOURCE_INPUT_T;

struct dpp_se_cfg;

typedef u32 (*DPP_AS_RSLT_WRT_FUN)(u64 dev_id, u32 key_mode, u32 key_sel, u32 handle, void *p_rst);

typedef struct dpp_lpm_ctrl {
  u32 route_mode;
  u32 size_para;
  u32 fun_id;
  u32 entry_num;
  PLIX_COMM_DLINK_HEAD hw_list[3];
  u16 (*crc_fun)(const u8 *buffer, u32 len, u16 poly);
  u32 ram_item_cnt;
  u32 ddr_blk_cnt;
  WKL_LPM_T trie;
  struct dpp_se_cfg *p_se_cfg;
  u8 is_ddr;
  u8 rslt_key_mode;
  u8 rslt_wrt_en;
  u8 ddr_long_layout;
  u32 shift;
  u32 squeeze_en;
  u32 update_mode;
  DPP_ROUTE_RESOURCE_POOL_T *p_pool;
  PLIX_COMM_DLINK_HEAD zcell_used_list;
  PLIX_COMM_DLINK_HEAD zcell_free_list;
  u32 zblk_num;
  u32 zblk_idx[DPP_SE_ZBLK_NUM];
  PLIX_COMM_RB_CFG def_tree;
  u32 *def_handle;
  u32 def_num;
  u32 full_cnt_ram;
  u32 full_cnt_ddr;
  u32 ddr_upd_cnt;
  u32 ddr_rel_cnt;
  DPP_ROUTE_DDR_TBL_T *ddr_upd_tbl;
  DPP_ROUTE_DDR_TBL_T *ddr_rel_tbl;
  u32 ddr_upd_max;  // entries the two tables hold now (they grow)
  u32 ddr_rel_max;
  PLIX_COMM_AVL_CFG *zcell_mng;
  PLIX_COMM_DLINK_NODE *node_cache;  // queue nodes kept between operations
  void *rec_store;                   // the route manager's record store (its own)
} DPP_LPM_CTRL_T;

typedef struct dpp_se_fun {
  void *fun_ptr;
  u8 type;
  u8 fun_id;
  u8 is_used;
} DPP_SE_FUN_T;

typedef struct dpp_se_cfg {
  DPP_SE_FUN_T fun[DPP_SE_FUN_NUM];
  u32 dev_id;
  u64 dev_id64;
  DPP_AS_RSLT_WRT_FUN p_as_rslt_wrt_fun;
  u32 lpm_flags;
  DPP_SE_ZBLOCK_T zblk[DPP_SE_ZBLK_NUM];
  DPP_ROUTE_RESOURCE_POOL_T lpm_pool;
} DPP_SE_CFG_T;

// Default-route tree key.
typedef struct dpp_route_def_key {
  u16 is_v6;
  u16 vpn;
} DPP_ROUTE_DEF_KEY_T;

// Entries the constructors build from an item dump.
typedef struct dpp_route_entry4 {
  u32 vpn, mask_len, ip, handle, rsv0, rsv1, ddr_addr, ddr_mode;
} DPP_ROUTE_ENTRY4_T;
typedef struct dpp_route_entry6 {
  u32 vpn, mask_len, ip[4], handle, rsv0, rsv1, rsv2, ddr_addr, last;
} DPP_ROUTE_ENTRY6_T;

// One key as the encoder takes it. For DDR items vpn and the leading DDR-mask
// bits are implied by the block's owner and not stored.
typedef struct dpp_route_hw_key {
  u32 vpn;
  u32 mask_len;
  u32 ip[4];      // ip[0] most significant; IPv4 in ip[0]
  u32 handle;     // RAM: the stored word (marker included); DDR: 22 bits
  u32 ddr_index;  // mixed RAM items: DDR block index (0: no block)
} DPP_ROUTE_HW_KEY_T;

// ---- SE configuration and function slots ----
u32 dpp_se_cfg_init(DPP_SE_CFG_T *p_se_cfg, u32 dev_id);
// Frees the zcell records (instances and the pool must be gone).
u32 dpp_se_cfg_release(DPP_SE_CFG_T *p_se_cfg);
u32 dpp_se_fun_init(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 type);
u32 dpp_se_alloc_zcell(DPP_SE_CFG_T *p_se_cfg, u32 zblk_idx, u32 zcell_idx, DPP_SE_ZCELL_T **zcell);
u32 dpp_se_lpm_cfg(DPP_SE_CFG_T *p_se_cfg, u32 flags);

// ---- registers and memories ----
u32 dpp_se_write32(u64 dev_id, u32 addr, u32 value);
u32 dpp_se_read32(u64 dev_id, u32 addr, u32 *value);
// ALG memory: 512-bit rows at 0x1E0000 | zcell << 9 | row; data is 64 bytes,
// bit 511 first.
u32 dpp_se_alg_ind_write(u64 dev_id, u32 hw_addr, u32 bits, const u8 *data);
u32 dpp_se_alg_ind_read(u64 dev_id, u32 hw_addr, u32 bits, u8 *data);
// SMMU1 DDR: 512-bit rows, only rows ever written are kept.
u32 dpp_se_smmu1_ddr_write(u64 dev_id, u32 row, const u8 *data);
u32 dpp_se_smmu1_ddr_read(u64 dev_id, u32 row, u8 *data);

// ---- LPM hardware programming ----
u32 dpp_route_share_cfg(DPP_SE_CFG_T *p_se_cfg);
u32 dpp_route_zcellcfg_write(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell);
u32 dpp_route_zcell_mask_len_get(u64 dev_id, u32 zcell_id, u32 *mask_len);
u32 dpp_route_zblkcfg_write(DPP_SE_CFG_T *p_se_cfg, u32 zblk_idx, DPP_LPM_CTRL_T *ctrl);
u32 dpp_route_item_write(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item);
u32 dpp_route_clr_ddrhw(DPP_LPM_CTRL_T *ctrl, u32 ddr_base, u32 items);
// DDR address of an item in 256-bit units (the family's base plus the item's
// place); the model keeps unit a in 512-bit row a >> 1, even units first.
u32 dpp_route_get_ddr_abs_addr(u32 ddr_item_addr, DPP_LPM_CTRL_T *ctrl);
// Part of a DDR item as 64 bytes, the item at the top: an IPv4 item's 256
// bits (part 0; a 512-bit IPv4 item has a second set of keys in part 1), or
// the whole row of an IPv6 item.
u32 dpp_route_ddr_item_read(DPP_LPM_CTRL_T *ctrl, u32 ddr_item_addr, u32 part, u8 *data);
// Default-route slot tables: 0 private (the instance's), 1 shared.
u32 dpp_route_def_hw_write(DPP_LPM_CTRL_T *ctrl, const DPP_ROUTE_DEF_KEY_T *key, u32 slot, u32 shared);
u32 dpp_route_def_hw_read(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_DEF_KEY_T *key, u32 slot, u32 shared, u32 *valid);
u32 dpp_route_def_hw_handle_get(DPP_LPM_CTRL_T *ctrl, u32 slot, u32 shared, u32 *handle);
u32 dpp_route_def_hw_clr(DPP_LPM_CTRL_T *ctrl, u32 slot, u32 shared);
u32 dpp_route_record_key(u32 route_mode, const void *key);
u32 dpp_se_simulator_insert_delete_lpm(u32 dev_id, u32 fun_id, u32 op, const void *key);

// ---- item layout ----
// DDR codes of the DDR item types: types 3..6 use em(3)..em(6) and so on.
u32 dpp_route_get_ddr_em(u32 item_type);
u32 dpp_route_item_encode(u32 item_type, const DPP_ROUTE_HW_KEY_T *keys, u32 num, u8 *data);
u32 dpp_route_ramitem_key_num_get(u32 item_type, const u8 *data, u32 *num);
u32 dpp_construct_entry4_ram(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY4_T *entry);
u32 dpp_construct_entry4_ddr(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY4_T *entry);
u32 dpp_construct_entry6_ram(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY6_T *entry);
u32 dpp_construct_entry6_ddr(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY6_T *entry);
// The key-valid bits of a type: top bit, count and the width they are read over.
u32 dpp_route_item_valid_bits(u32 item_type, u32 *top, u32 *count, u32 *width);

#ifdef __cplusplus
}
#endif

#endif
