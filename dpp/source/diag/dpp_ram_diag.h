// RAM diagnostics (np_ram_diag): write/read-back checks of the NP's memories
// and configuration tables, as debug-shell commands. Every command takes the
// device id first and returns 0 when the memory passed, else a failure code.
// The checks are destructive: the last pattern stays in every tested entry.
#ifndef DPP_RAM_DIAG_H
#define DPP_RAM_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Data-mismatch codes.
#define DPP_RAM_ERR_ERAM 0x91000u
#define DPP_RAM_ERR_ZCELL 0x91001u
#define DPP_RAM_ERR_ZREG 0x91002u
#define DPP_RAM_ERR_ETCAM 0x91003u
#define DPP_RAM_ERR_DDR 0x92205u
#define DPP_RAM_ERR_PKTRX_PHYPORT0 0x7301Du
#define DPP_RAM_ERR_PKTRX_PHYPORT1 0x7301Eu
#define DPP_RAM_ERR_PKTRX_UDF 0x7301Fu
#define DPP_RAM_ERR_PKTRX_TCAM 0x73020u
#define DPP_RAM_ERR_PBU_IDMATH 0x7401Fu
#define DPP_RAM_ERR_PBU_MACTH 0x74020u
#define DPP_RAM_ERR_ODMA_TDM_PORT 0x76012u
#define DPP_RAM_ERR_ODMA_TDM_SAID 0x76013u
#define DPP_RAM_ERR_ODMA_SAFH 0x76014u
#define DPP_RAM_ERR_PPU_INSTR 0x750B3u
#define DPP_RAM_ERR_PPU_SDT 0x750B4u
#define DPP_RAM_ERR_PPU_DUP 0x750B5u
#define DPP_RAM_ERR_TM_CRDT 0x100003u
#define DPP_RAM_ERR_TM_SHAP 0x100004u
// The packet-processing set's PBU, PPU and OAM checks.
#define DPP_RAM_ERR_PP 1u

// ---- search-engine memories: mode 0..1 ----
u32 diag_dpp_se_ram_check(u32 dev_id, u32 mode, u32 value);
u32 diag_dpp_se_zcell_check(u32 dev_id, u32 mode, u32 value);
u32 diag_dpp_se_zreg_check(u32 dev_id, u32 mode, u32 value);
u32 diag_dpp_se_zcam_check(u32 dev_id, u32 mode, u32 value);
u32 diag_dpp_se_etcam_check(u32 dev_id, u32 mode, u32 value);
u32 diag_dpp_se_eram_check(u32 dev_id, u32 mode, u32 value);
// DDR rows 0..2047 of the bases base_start .. base_end - 1, through the SE
// diagnostics' 256-bit write; reports go to the error trace.
u32 diag_dpp_se_ddr_check(u32 dev_id, u32 base_start, u32 base_end, u32 mode, u32 value);

// Passes the shell's arguments to the core's thread report.
u32 diag_dpp_thread_info_print(u32 a0, u32 a1, u32 a2, u32 a3);

// ---- block tables: random patterns ----
u32 diag_dpp_pktrx_ram_check(u32 dev_id);
u32 diag_dpp_pktrx_phyport_table0_ram_check(u32 dev_id);
u32 diag_dpp_pktrx_phyport_table1_ram_check(u32 dev_id);
u32 diag_dpp_pktrx_phyport_udf_ram_check(u32 dev_id);
u32 diag_dpp_pktrx_tcam_ram_check(u32 dev_id);
u32 diag_dpp_pbu_ram_check(u32 dev_id);
u32 diag_dpp_pbu_idmath_ram_check(u32 dev_id);
u32 diag_dpp_pbu_macth_ram_check(u32 dev_id);
u32 diag_dpp_odma_ram_check(u32 dev_id);
u32 diag_dpp_odma_tdm_port_map_ram_check(u32 dev_id);
u32 diag_dpp_odma_tdm_said_map_ram_check(u32 dev_id);
u32 diag_dpp_odma_safh_ram_check(u32 dev_id);
u32 diag_dpp_ppu_ram_check(u32 dev_id);
u32 diag_dpp_ppu_instr_ram_check(u32 dev_id, u32 group_num);
u32 diag_dpp_ppu_sdt_tbl_ram_check(u32 dev_id, u32 group_num);
u32 diag_dpp_ppu_dup_tbl_ram_check(u32 dev_id, u32 group_num);
u32 diag_dpp_ppu_cls_clk_en_prt(u32 dev_id);

// ---- packet-processing set: mode 0 random, else the fixed value ----
u32 diag_dpp_pp_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_pktrx_phyport_table0_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_pktrx_phyport_table1_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_pktrx_phyport_table2_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_pktrx_tcam_xytcam_ram_check(u32 dev_id);
u32 dpp_pktrx_tcam_result_ram_check(u32 dev_id);
u32 dpp_pbu_idma_th_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_pbu_mac_th_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_ppu_instr_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_ppu_dup_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_int1_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_tst_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_2544_pkt_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_tx_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_check_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_oam_ma_tbl_ram_check(u32 dev_id, u32 mode, u32 value);

// ---- traffic-manager tables: mode 0..1 ----
u32 diag_dpp_tm_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_tm_shap_bucket_map_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_tm_shap_bkt_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_tm_crdt_flowque_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value);
u32 dpp_tm_crdt_se_para_tbl_ram_check(u32 dev_id, u32 mode, u32 value);

#ifdef __cplusplus
}
#endif

#endif
