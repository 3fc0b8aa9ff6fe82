// np_route: the LPM route manager of the search engine. IPv4 (function id 4)
// and IPv6 (function id 5) routes per VPN in zcell RAM items and DDR blocks.
#ifndef DPP_ROUTE_H
#define DPP_ROUTE_H

#include "npsdk_core.h"

#ifdef __cplusplus
extern "C" {
#endif

// Status codes returned by the route calls, where 0 means success.
#define DPP_ROUTE_RC_SRH_MODE 0x53000u
#define DPP_ROUTE_RC_ROUTE_MODE 0x53002u
#define DPP_ROUTE_RC_FUN_SRH 0x53003u
#define DPP_ROUTE_RC_NO_ZCELL 0x53004u
#define DPP_ROUTE_RC_EXIST 0x53005u
#define DPP_ROUTE_RC_NOT_FOUND 0x53006u
#define DPP_ROUTE_RC_KEY 0x53007u
#define DPP_ROUTE_RC_DEF_FULL 0x53008u
#define DPP_ROUTE_RC_DEF_NONE 0x53009u
#define DPP_ROUTE_RC_DEF_EXIST 0x5300Au
#define DPP_ROUTE_RC_NO_DDR 0x5300Cu
#define DPP_ROUTE_RC_FUN 0x51002u

// Values of an instance's route_mode: 1 puts a one-word IPv4 address in the trie key and 2 a
// four-word IPv6 address. Recovery passes 1 for the IPv4 instance and 2 for the other.
#define DPP_ROUTE_MODE_V4 1u
#define DPP_ROUTE_MODE_V6 2u
#define DPP_ROUTE_LPM_MUTEX 14u
// Size of the global backup record: 4 bytes of flags and zblock count, 128 bytes of zblock
// indices, two 140-byte DDR family blocks and two 164-byte instance blocks, so 4 + 128 + 280 + 328
// = 740.
#define DPP_ROUTE_GLB_CFG_SIZE 740u

#pragma pack(push, 1)
// Packed, so the structure is exactly its ten listed bytes with no padding between the flags and
// the addresses.
typedef struct dpp_route_srh_rst {
  u8 sram_flag;
  u8 sram_addr[4];  // big-endian
  u8 ddr_flag;
  u8 ddr_addr[4];   // big-endian
} DPP_ROUTE_SRH_RST_T;
#pragma pack(pop)

// mask_len counts IP bits only. In the trie the 16-bit VPN comes first, so a /24 route sits at
// prefix length 40.
typedef struct dpp_route_key_v4 {
  u32 vpn;
  u32 mask_len;
  u32 ip;
  u32 handle;
  DPP_ROUTE_SRH_RST_T *p_rst;
} DPP_ROUTE_KEY_V4_T;

// ip[0] is the most significant word and is placed first in the trie key, right after the VPN
// bytes.
typedef struct dpp_route_key_v6 {
  u32 vpn;
  u32 mask_len;
  u32 ip[4];
  u32 handle;
  DPP_ROUTE_SRH_RST_T *p_rst;
} DPP_ROUTE_KEY_V6_T;

// Module-wide counters and the diagnostic text buffer, with one copy shared by every instance.
extern u32 g_dpp_cons_cnt;
extern u32 g_v4_ram_cnt;
extern u32 g_v4_ddr_cnt;
extern u32 g_dpp_squezz_cnt;
extern u32 g_dpp_try_squezz_cnt;
extern char g_dpp_route_diag_buf[256];

// Tables and helpers.
u32 dpp_route_get_item_num(u32 type);
u32 dpp_route_get_mask_len(u32 type);
u32 dpp_route_n_decode(u32 shift);
const char *dpp_route_type_str(u32 type);
// Picks the DDR item type from a trie node's key length; dpp_route_get_item_num then gives how
// many keys one item of that type holds.
u32 dpp_route_get_ddr_item_type(u32 key_len, u32 route_mode, u32 ddr_long_layout);
u32 dpp_route_chk_v6_long(DPP_ROUTE_ITEM_T *item);

// Instances and resources.
u32 dpp_func_lpm_create(DPP_SE_CFG_T *p_se_cfg, u32 fun_id);
u32 dpp_route_resource_init(DPP_SE_CFG_T *p_se_cfg, u32 flags, const DPP_ROUTE_RESOURCE_INPUT_T *input);
u32 dpp_route_resource_destroy(DPP_SE_CFG_T *p_se_cfg);
// zblk_idx lists zblk_num zblock indices; recovery passes at most 32 of them and a size of 0.
u32 dpp_route_init(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 size, u32 route_mode, u32 shift, u32 zblk_num,
                   const u32 *zblk_idx);
u32 dpp_route_update_mode_set(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 mode);
u32 dpp_route_destroy(DPP_SE_CFG_T *p_se_cfg, u32 fun_id);

// Routes. key is a DPP_ROUTE_KEY_V4_T or DPP_ROUTE_KEY_V6_T by the instance.
u32 dpp_route_insert(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key);
u32 dpp_route_delete(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key);
u32 dpp_route_search(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key, u32 srh_mode);
u32 dpp_route_search_dbg(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, void *key, u32 srh_mode);

// Resources of an instance (also used by the callbacks).
u32 dpp_route_alloc_zcell(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T **zcell);
u32 dpp_route_free_zcell(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell);
u32 dpp_route_alloc_ddr(DPP_LPM_CTRL_T *ctrl, u32 *ddr_addr);
u32 dpp_route_free_ddr(DPP_LPM_CTRL_T *ctrl, u32 ddr_addr);
// Gives the inclusive rows low..high of the owner's DDR block that a route is copied into, so the
// route needs high - low + 1 references.
u32 dpp_route_get_ddr_range(DPP_LPM_CTRL_T *ctrl, WKL_LPM_NODE *node, WKL_LPM_NODE *owner, u32 *low, u32 *high);

// Default routes.
u32 dpp_route_def_insert(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 handle, u32 *stored, void *p_rst);
u32 dpp_route_def_delete(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 *handle);
u32 dpp_route_def_search(DPP_LPM_CTRL_T *ctrl, u32 vpn, u32 *handle);

// Backup and warm-restart recovery.
u32 dpp_route_glb_cfg_size_get(void);
u32 dpp_route_glb_size_get(u32 rsv, DPP_SE_CFG_T *p_se_cfg, u32 *size);
// Allocates the 740-byte record and hands it to the caller through record, with num set to 1 and
// size set to 740.
u32 dpp_route_glb_mgr_backup(DPP_SE_CFG_T *p_se_cfg, u32 *num, u32 *size, u8 **record);
u32 dpp_route_dynamic_trie_backup(DPP_SE_CFG_T *p_se_cfg, u32 *out1, u32 *out2);
// Checks the record first, then rebuilds the pool and instances, then the default routes, and last
// the routes read back from hardware.
u32 dpp_route_glb_mgr_recovery(DPP_SE_CFG_T *p_se_cfg, u32 rsv, const u8 *record);
u32 dpp_route_defrt_recovery(DPP_SE_CFG_T *p_se_cfg);
u32 dpp_route_rt_recovery(DPP_SE_CFG_T *p_se_cfg);
u32 dpp_route_zblock_recovery(DPP_SE_CFG_T *p_se_cfg, u32 zblk_id);
// Rebuilds trie nodes from the keys of one RAM row read from hardware, and rebuilds each DDR block
// those keys name.
u32 dpp_route_ramitem_decode(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell, DPP_ROUTE_ITEM_T *item, const u8 *data);

// Diagnostics.
u32 dpp_route_show_cfg(DPP_SE_CFG_T *p_se_cfg, u32 fun_id);
u32 dpp_se_show_lpm_ver(void);
u32 dpp_route_show_rammask_info(DPP_SE_CFG_T *p_se_cfg, u32 fun_id);
u32 dpp_route_buf_diag_str(u32 start, const char *text);
u32 dpp_route_buf_diag_parse(u32 flags);
u32 dpp_route_parse_item(u32 flags, const u8 *dump);

#ifdef __cplusplus
}
#endif

#endif
