// Records of the message agent's download and debug messages and their
// accessors (np_parsemsg). All fields are u32 in host byte order; a body
// follows its header directly.
#ifndef DPP_MSG_H
#define DPP_MSG_H

#include "npsdk_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dpp_msg_head {
  u32 channel_id;  // device id
  u32 cpu_id;      // CPU index (download) or cluster id (debug)
  u32 me_id;
  u32 msg_type;    // 0 download, 1 debug
  u32 msg_len;     // bytes of the body
} DPP_MSG_HEAD_T;

typedef struct dpp_down_msg {
  u32 sub_msg_type;  // 0 chunk, 1 cancel
  u32 file_size;
  u32 is_byte_begin;
  u32 is_byte_end;
  u32 offset_addr;
  u32 msg_len;       // bytes of the data
} DPP_DOWN_MSG_T;

typedef struct dpp_dbg_msg {
  u32 dbg_msg_type;
  u32 dbg_msg_value;
  u32 dbg_msg_seq;
  u32 dbg_msg_len;
} DPP_DBG_MSG_T;

// msg_len counts these 16 bytes too.
typedef struct dpp_sdt_msg {
  u32 sub_msg_type;
  u32 table_id;
  u32 table_index;
  u32 msg_len;
} DPP_SDT_MSG_T;

#define DPP_HASH_KEY_WORDS 12u
typedef struct dpp_hash_msg {
  u32 tbl_type;
  u32 operate_type;
  u32 hash_key[DPP_HASH_KEY_WORDS];
  u32 key_len;
  u32 handle;
  u32 handle_len;
} DPP_HASH_MSG_T;

typedef struct dpp_tree_msg {
  u32 opr_arg;
  u32 ip_addr[4];
  u32 vpn_id;
  u32 ip_mask_len;
  u32 handle;
} DPP_TREE_MSG_T;

typedef struct dpp_cfg_msg {
  u32 cfg_msg_type;
  u32 cfg_msg_index;
  u32 cfg_msg_len;  // bytes of the data
} DPP_CFG_MSG_T;

// Stop table of the debugger: word 0 host interrupt status, words 1..6 the
// clusters' ME bitmaps, words 7..54 the stop PCs (7 + 8 * cluster + ME).
#define DPP_DBG_PC_TABLE_WORDS 55u
typedef struct dpp_dbg_pc_table {
  u32 word[DPP_DBG_PC_TABLE_WORDS];
} DPP_DBG_PC_TABLE_T;

#define DPP_MSG_ACCESSORS(rec, name)            \
  u32 dpp_msg_get_##name(const rec *msg);       \
  u32 dpp_msg_set_##name(rec *msg, u32 value);

DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, channel_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, cpu_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, me_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, msg_type)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, msg_len)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_type)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_file_size)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_begin_flag)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_end_flag)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_offset_addr)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_len)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_type)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_value)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_seq)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_len)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_type)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_table_id)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_table_index)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_len)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_tbl_type)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_operate_type)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_key_len)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_handle)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_handle_len)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_opr_arg)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_vpn_id)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_ip_mask_len)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_handle)
#undef DPP_MSG_ACCESSORS

// Address of the data behind the header or sub-header; null for a null record.
void *dpp_msg_get_msg_body(const DPP_MSG_HEAD_T *msg);
void *dpp_msg_get_down_msg_body(const DPP_DOWN_MSG_T *msg);
void *dpp_msg_get_dbg_msg_body(const DPP_DBG_MSG_T *msg);
void *dpp_msg_get_sdt_msg_body(const DPP_SDT_MSG_T *msg);
// Copy len bytes into the data; the length field is the caller's to set.
u32 dpp_msg_set_down_msg_body(DPP_DOWN_MSG_T *msg, const void *src, u32 len);
u32 dpp_msg_set_dbg_msg_body(DPP_DBG_MSG_T *msg, const void *src, u32 len);
u32 dpp_msg_set_sdt_msg_body(DPP_SDT_MSG_T *msg, const void *src, u32 len);
u32 dpp_msg_get_hash_msg_key(const DPP_HASH_MSG_T *msg, void *out);  // 48 bytes
u32 dpp_msg_set_hash_msg_key(DPP_HASH_MSG_T *msg, const void *src);
u32 dpp_msg_get_tree_ip_addr(const DPP_TREE_MSG_T *msg, void *out);  // 16 bytes
u32 dpp_msg_set_tree_ip_addr(DPP_TREE_MSG_T *msg, const void *src);

void dpp_msg_print_msg_down(const DPP_DOWN_MSG_T *msg);
void dpp_msg_print_msg_dbg(const DPP_DBG_MSG_T *msg, u32 raw);
void dpp_msg_sdt_msg_print(const DPP_SDT_MSG_T *msg);
void dpp_msg_sdt_msg_print_file(const DPP_SDT_MSG_T *msg);
void dpp_msg_hash_msg_print(const DPP_HASH_MSG_T *msg);
void dpp_msg_tree_msg_print(const DPP_TREE_MSG_T *msg);
void dpp_msg_config_msg_print(const DPP_CFG_MSG_T *msg);
void dpp_msg_config_msg_print_file(const DPP_CFG_MSG_T *msg);

// First stopped ME of a converted stop table (a clear bit marks a stop).
u32 dpp_msg_intr_pc_parser(u32 unused, const u32 *table, u32 *cluster_id, u32 *me_id, u32 *pc);

#ifdef __cplusplus
}
#endif

#endif
