// Search-engine drivers of the NP SDK core that the SE diagnostics call: the
// memory models (SMMU0 eRAM, SMMU1 DDR, ALG zcells and zregs, ETCAM, SDT), the
// hash engine, direct and multicast tables, TLB records, the resource record,
// and the "store and return" getters and setters of dpp_se_drv_table.inc.
#ifndef NPSDK_DPP_SE_DRV_H
#define NPSDK_DPP_SE_DRV_H

#include "dpp_ppu.h"
#include "dpp_se_lpm.h"
#include "dpp_stat_se_drv.h"
#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- the table rows ----
#define SE_DRV_P_0
#define SE_DRV_P_1 , u32 i0
#define SE_DRV_P_2 , u32 i0, u32 i1
#define SE_DRV_P_3 , u32 i0, u32 i1, u32 i2
#define SE_DRV_P_4 , u32 i0, u32 i1, u32 i2, u32 i3
#define SE_DRV_O_1 , u32 *o0
#define SE_DRV_O_2 SE_DRV_O_1, u32 *o1
#define SE_DRV_O_3 SE_DRV_O_2, u32 *o2
#define SE_DRV_O_4 SE_DRV_O_3, u32 *o3
#define SE_DRV_O_8 SE_DRV_O_4, u32 *o4, u32 *o5, u32 *o6, u32 *o7
#define SE_DRV_V_1 , u32 v0
#define SE_DRV_V_2 SE_DRV_V_1, u32 v1
#define SE_DRV_V_3 SE_DRV_V_2, u32 v2
#define SE_DRV_V_4 SE_DRV_V_3, u32 v3
#define SE_DRV_V_8 SE_DRV_V_4, u32 v4, u32 v5, u32 v6, u32 v7
#define SE_DRV_GET(name, store, nin, nout, off) u32 name(u32 dev_id SE_DRV_P_##nin SE_DRV_O_##nout);
#define SE_DRV_SET(name, store, nin, nval, off) u32 name(u32 dev_id SE_DRV_P_##nin SE_DRV_V_##nval);
#define SE_DRV_ARR(name, store, nin, nwords) u32 name(u32 dev_id SE_DRV_P_##nin, u32 *words);
#define SE_DRV_DO(name, nin) u32 name(u32 dev_id SE_DRV_P_##nin);
#include "dpp_se_drv_table.inc"
#undef SE_DRV_GET
#undef SE_DRV_SET
#undef SE_DRV_ARR
#undef SE_DRV_DO

// Codes of the models (ours).
#define DPP_HASH_RC_TBL_FULL 0x5400Du   // no room for the key
#define DPP_HASH_RC_ITEM_UPDATE 0x54008u  // the key was there; its result replaced
#define DPP_HASH_RC_NOT_FOUND 0x5400Eu  // search: no such key
#define DPP_ETCAM_RC_TBL_ID 0x55001u
#define DPP_ETCAM_RC_INDEX 0x55002u
#define DPP_SE_RC_TBL_CFG 0x51002u

// ---- SMMU0 eRAM: rows 0..0x7FFFF of 128 bits ----
// Width modes of dpp_se_smmu0_ind_read/_write: 0 128-bit, 1 64-bit, 2 1-bit,
// 3 32-bit entries; an entry of width w sits at bit index * w above row
// base_addr, entry 0 in the least significant bits (word 3). Words are given
// most significant first: 128 bits data[0..3], 64 bits data[0..1], 32 and 1
// bit data[0]. Reading with clear 1 zeroes the entry's bits afterwards.
#define DPP_SE_ERAM_ROWS 0x80000u
#define DPP_SE_ERAM_W128 0u
#define DPP_SE_ERAM_W64 1u
#define DPP_SE_ERAM_W1 2u
#define DPP_SE_ERAM_W32 3u

// ---- SMMU1 DDR: 512-bit rows; row r of the area at base_addr is DDR row
// (base_addr << 10) + r ----
// dpp_se_smmu1_data_ind_write (dpp_stat_se_drv.h) takes width mode 0 (4 words),
// 1 (8 words) or 3 (16 words); 128 and 256-bit entries are placed in their row
// by device type (see the SE diagnostics notes).
u32 dpp_se_smmu1_data_ind_read(u32 dev_id, u32 base_addr, u32 row, u32 data[16]);

// ---- ALG: zcell rows 0x1E0000 | zcell << 9 | row, zregs 0x1F0000 | zblock << 11 | (13 + r) ----
// Words are the row most significant first (the row's bytes big-endian).
u32 dpp_se_alg_write(u32 dev_id, u32 addr, const u32 data[16]);
u32 dpp_se_alg_read(u32 dev_id, u32 addr, u32 data[16]);
// The row as its 64-byte string, bit 511 first.
u32 dpp_se_alg_comm_ind_write(u32 dev_id, u32 addr, const u8 row[64]);
u32 dpp_hash_zcell_clr(u32 dev_id, u32 zcell);
u32 dpp_hash_zreg_clr(u32 dev_id, u32 zblock, u32 zreg);

// ---- ETCAM: 8 blocks x 512 rows x 8 units of 80 bits ----
// Key mode m: an entry spans 8 >> m units; wr_mask selects the units written;
// the buffers hold 10 bytes per unit, the highest unit of the entry first.
typedef struct dpp_etcam_entry {
  u32 mode;
  u8 *p_data;
  u8 *p_mask;
} DPP_ETCAM_ENTRY_T;
#define DPP_ETCAM_BLOCKS 8u
#define DPP_ETCAM_ROWS 512u
#define DPP_ETCAM_UNIT_BYTES 10u
u32 dpp_etcam_entry_add(u32 dev_id, u32 row, u32 block_idx, u32 wr_mask, u32 opr_type, const DPP_ETCAM_ENTRY_T *entry);
u32 dpp_etcam_entry_get(u32 dev_id, u32 row, u32 block_idx, u32 rd_mask, u32 opr_type, DPP_ETCAM_ENTRY_T *entry);
u32 dpp_etcam_entry_del(u32 dev_id, u32 row, u32 block_idx, u32 wr_mask);
// Prints entry index (row index >> mode, slot index & ((1 << mode) - 1)).
u32 dpp_etcam_entry_print(u32 dev_id, u32 block_idx, u32 index, u32 mode, u32 opr_type);
// Blocks whose table id was set to table_id, ascending (at most 8).
u32 dpp_etcam_table_block_id_get(u32 dev_id, u32 table_id, u32 *count, u32 blocks[8]);
// Entry table_index of a table in mode: block_idx and the entry index in it.
u32 dpp_etcam_block_from_tbl(u32 dev_id, u32 table_id, u32 table_index, u32 mode, u32 *block_idx, u32 *position);

// ---- SDT: 256 descriptors of 64 bits; type in bits 31..29 of the high word ----
#define DPP_SDT_NUM 256u
#define DPP_SDT_REC_WORDS 10u
// The descriptors are read with dpp_ppu_sdt_tbl_read (dpp_ppu.h) of any cluster.
u32 dpp_ppu_sdt_tbl_write(u32 dev_id, u32 cluster, u32 sdt_no, const u32 words[2]);
u32 dpp_sdt_cfg(u32 dev_id, u32 sdt_no, u32 high, u32 low);
// record: the typed record (u32 fields, type first); del 1 clears the entry.
u32 dpp_sdt_tbl_write(u32 dev_id, u32 sdt_no, u32 table_type, const void *record, u32 del);
// The software copy of the last typed record written (10 words, zeros after a delete).
u32 dpp_soft_sdt_tbl_get(u32 dev_id, u32 sdt_no, void *record);
u32 dpp_sdt_tbl_read(u32 dev_id, u32 sdt_no, void *record);
u32 dpp_sdt_tbl_type_get(u32 dev_id, u32 sdt_no);
u32 dpp_sdt_tbl_print(u32 dev_id, u32 sdt_no);
// Decodes a descriptor into its typed record (10 words).
u32 dpp_sdt_tbl_data_parser(u32 high, u32 low, void *record);
u32 dpp_se_kschd_hash_key_set(u32 dev_id, u32 sel_a, u32 sel_b, const u32 key[16]);

// ---- direct tables through the SDT (eRAM type 1, DDR type 2) ----
u32 dpp_dir_tbl_add(u32 dev_id, u32 sdt_no, u32 index, const u32 data[4]);
u32 dpp_dir_tbl_mask_add(u32 dev_id, u32 sdt_no, u32 index, const u32 data[4], const u32 mask[4]);
u32 dpp_dir_tbl_srh(u32 dev_id, u32 sdt_no, u32 index, u32 data[8]);

// ---- multicast tables (8-byte records) ----
u32 dpp_se_smmu0_mcast_tbl_add(u32 dev_id, u32 valid, u32 tbl_type, u32 group_id, const u8 record[8]);
u32 dpp_se_smmu0_mcast_tbl_get(u32 dev_id, u32 tbl_type, u32 group_id, u8 record[8]);
u32 dpp_se_smmu0_mcast_tbl_del(u32 dev_id, u32 tbl_type, u32 group_id);

// ---- hash engine ----
typedef struct dpp_hash_tbl_id_info {
  u32 tbl_id;
  u32 key_size;  // bytes, 1..48
  u32 key_type;
  u8 is_init;
} DPP_HASH_TBL_ID_INFO_T;
#define DPP_HASH_NUM 4u
#define DPP_HASH_TBL_NUM 32u
#define DPP_HASH_KEY_BUF 49u
#define DPP_HASH_RST_BUF 64u
typedef struct dpp_hash_entry {
  u8 *p_key;  // 49 bytes
  u8 *p_rst;  // 64 bytes
} DPP_HASH_ENTRY_T;
typedef struct dpp_dtb_hash_req {
  u32 sdt_no;
  DPP_HASH_ENTRY_T *p_entry;
} DPP_DTB_HASH_REQ_T;
// The device's attribute array, DPP_HASH_NUM x DPP_HASH_TBL_NUM records.
u32 dpp_hash_get_array_ptr(u32 dev_id, DPP_HASH_TBL_ID_INFO_T **array);
u32 dpp_se_cfg_get(u32 dev_id, DPP_SE_CFG_T **p_se_cfg);
u32 dpp_hash_se_cfg_point_get(u32 dev_id, DPP_SE_CFG_T **p_se_cfg);
// Key buffer: header byte 0x80 | key_type << 5 | tbl_id; insert takes the key
// from byte 1, search from byte 49 - key_size.
u32 dpp_hash_insert(DPP_SE_CFG_T *p_se_cfg, u32 hash_id, DPP_HASH_ENTRY_T *entry);
u32 dpp_hash_search(DPP_SE_CFG_T *p_se_cfg, u32 hash_id, DPP_HASH_ENTRY_T *entry, u32 *found, u32 srh_mode);
// The key from byte 0 of the entry's key buffer, table from the SDT's hash record.
u32 dpp_dtb_entry_get(u32 dev_id, u32 queue_id, DPP_DTB_HASH_REQ_T *req, u32 srh_mode);
u32 dpp_hash_specify_zcam_space_clr(DPP_SE_CFG_T *p_se_cfg, u32 hash_id, u32 bulk_id);
u32 dpp_hash_show_static(DPP_SE_CFG_T *p_se_cfg, u32 value);
u32 dpp_hash_clear_static(DPP_SE_CFG_T *p_se_cfg, u32 value);

// ---- TLB records ----
typedef struct dpp_tlb_entry {
  u8 valid, wr_valid, rd_valid;
  u32 mask_l, mask_h, va_l, va_h, pa_l, pa_h0, pa_h1, pa_h2;
} DPP_TLB_ENTRY_T;
typedef struct dpp_tlb_global {
  u32 regslice_en, output_sel, tlb_en, int_mode, int_en, op_con_open, map_enable;
} DPP_TLB_GLOBAL_T;
u32 dpp_tlb_entry_cfg_get(u32 dev_id, u32 entry_id, DPP_TLB_ENTRY_T *entry);
u32 dpp_tlb_entry_cfg_set(u32 dev_id, u32 entry_id, const DPP_TLB_ENTRY_T *entry);
u32 dpp_tlb_global_cfg_get(u32 dev_id, DPP_TLB_GLOBAL_T *cfg);
u32 dpp_tlb_global_cfg_set(u32 dev_id, const DPP_TLB_GLOBAL_T *cfg);

// ---- SE resources the SDK core keeps per device ----
// Per-table records, the words of each record consecutive (stride in words).
#define DPP_SE_RES_ERAM_WORDS 7u
#define DPP_SE_RES_HASH_FUN_WORDS 4u
#define DPP_SE_RES_HASH_BULK_WORDS 9u
#define DPP_SE_RES_HASH_TBL_WORDS 13u
#define DPP_SE_RES_ACL_WORDS 23u
#define DPP_SE_RES_DDR_WORDS 9u
#define DPP_SE_RES_LPM_INFO_WORDS 15u
#define DPP_SE_RES_LPM_WORDS 25u
typedef struct dpp_se_res {
  u32 eram_num, hash_fun_num, hash_bulk_num, hash_tbl_num, acl_num, lpm_num, ddr_num;
  const u32 *eram, *hash_fun, *hash_bulk, *hash_tbl, *acl, *ddr, *lpm_info, *lpm;
  u32 stat_eram_baddr, stat_eram_depth, stat_ddr_baddr, stat_ppu_ddr_offset;
} DPP_SE_RES_T;
// Null when the device has no record of that type.
DPP_SE_RES_T *dpp_dev_get_se_res_ptr(u32 dev_id, u32 type);
// The zblock numbers of a bitmap, ascending; returns their count.
u32 se_apt_get_zblock_index(u32 bitmap, u32 *list);
u32 dpp_apt_get_sdt_partner(u32 dev_id, u32 sdt_no);
u8 dpp_hash_sdt_partner_valid(u32 dev_id, u32 sdt_no, u32 partner, u8 *valid);
u32 dpp_reg_filter_en_get(void);
u32 dpp_se_lpm_uninstall_flag_get(u32 dev_id);
// Fills at most capacity indexes of the ACL table's eRAM into index; *count
// is the number written.
u32 dpp_dtb_acl_index_parse(u32 dev_id, u32 queue_id, u32 eram_sdt, u32 vport, u32 *count, u32 *index,
                            u32 capacity);

#ifdef __cplusplus
}
#endif

#endif
