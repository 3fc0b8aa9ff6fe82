// PBU block of the NP (with its IDMA input side): register settings,
// thresholds, indirect windows, counters and packet capture.
// Every function takes the device id first and returns a status (0 success).
#ifndef DPP_PBU_H
#define DPP_PBU_H

#include "dpp_pkt_capture.h"
#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The set and get functions memcpy eight words starting at mc_cos0_th and at mc_cos0_mode. The
// eight thresholds and the eight modes must therefore stay contiguous and in COS order.
typedef struct dpp_pbu_mc_cos_para {
  u32 mc_cos0_th, mc_cos1_th, mc_cos2_th, mc_cos3_th, mc_cos4_th, mc_cos5_th, mc_cos6_th, mc_cos7_th;
  u32 mc_cos0_mode, mc_cos1_mode, mc_cos2_mode, mc_cos3_mode, mc_cos4_mode, mc_cos5_mode, mc_cos6_mode, mc_cos7_mode;
} DPP_PBU_MC_COS_PARA_T;

// dpp_pbu_all_ftm_link_th_set packs these seven words two per register into 1713..1716 as (w1,
// w0), (w3, w2), (w5, w4) and (w6, 0).
typedef struct dpp_pbu_ftm_link_th {
  u32 w0, w1, w2, w3, w4, w5, w6;
} DPP_PBU_FTM_LINK_TH_T;

// Filled from the four fields of register 1721, taken in declaration order.
typedef struct dpp_pbu_fc_rdy {
  u32 pbu_oam_send_fc_rdy;
  u32 pbu_odma_fc_rdy;
  u32 pbu_tm_fc_rdy;
  u32 pbu_idma_cos_rdy;
} DPP_PBU_FC_RDY_T;

// Filled from the five fields of register 1722, taken in declaration order.
typedef struct dpp_pbu_lif_fc_rdy {
  u32 pbu_ipg1_fc_rdy;
  u32 pbu_ipg0_fc_rdy;
  u32 pbu_xge_fc_rdy;
  u32 pbu_cge1_fc_rdy;
  u32 pbu_cge0_fc_rdy;
} DPP_PBU_LIF_FC_RDY_T;

// dpp_pbu_global_th_set applies these in declaration order through the single-register setters.
// The two lif values may reach 16384 and the other three 16380.
typedef struct dpp_pbu_global_th {
  u32 idma_public_th;
  u32 lif_public_th;
  u32 idma_total_th;
  u32 lif_total_th;
  u32 mc_total_th;
} DPP_PBU_GLOBAL_TH_T;

// dpp_pbu_port_th_set copies all eleven words as the fields of register 517 for the port, so the
// field order here is the register layout. The COS thresholds must not decrease from cos0 to cos7,
// and cos7 may be at most 16380.
typedef struct dpp_pbu_port_th {
  u32 lif_th;
  u32 lif_prv;
  u32 idma_prv;
  u32 idma_th_cos0, idma_th_cos1, idma_th_cos2, idma_th_cos3, idma_th_cos4, idma_th_cos5, idma_th_cos6, idma_th_cos7;
} DPP_PBU_PORT_TH_T;

// Stored only for ports 0..55 and port 113. Each threshold must be at least the one before it and
// at most 16380.
typedef struct dpp_pbu_port_cos_th {
  u32 cos0_th, cos1_th, cos2_th, cos3_th, cos4_th, cos5_th, cos6_th, cos7_th;
} DPP_PBU_PORT_COS_TH_T;

// Filled from registers 485..488, taken in declaration order.
typedef struct dpp_pbu_stat_cnt_para {
  u32 pbu_ptr_total_cnt;
  u32 pbu_ptr_idma_pub_cnt;
  u32 pbu_ptr_lif_pub_cnt;
  u32 pbu_ptr_mc_total_cnt;
} DPP_PBU_STAT_CNT_PARA_T;

// The two fields of register 519 at the port's row, with the peak count first.
typedef struct dpp_pbu_port_ptr_cnt {
  u32 peak_cnt;
  u32 cur_cnt;
} DPP_PBU_PORT_PTR_CNT_T;

// ---- single-register settings (dev_id, value) / (dev_id, u32 *value) ----
#define DPP_PBU_SETTINGS(X)                                                                                \
  X(pbu_sa_ip_en) X(pbu_mc_diff_th) X(pbu_crdt_mode) X(pbu_ftm_total_congest_th) X(pbu_idma_public_th)   \
  X(pbu_lif_public_th) X(pbu_idma_total_th) X(pbu_lif_total_th) X(pbu_mc_total_th) X(pbu_cnt_ovfl_mode) \
  X(pbu_cnt_rdclr_mode) X(idma_cfg_cnt_ovfl_mode) X(idma_cfg_cnt_rdclr_mode)
// Each stem gets a set/get pair. The definitions come from the matching row of DPP_PBU_SET_TABLE
// in dpp_pbu_reg.cpp, so a stem added here needs a row there.
#define DPP_PBU_DECLARE_SETGET(stem)          \
  u32 dpp_##stem##_set(u32 dev_id, u32 value); \
  u32 dpp_##stem##_get(u32 dev_id, u32 *value);
// Declares the 26 accessors for the 13 stems listed above.
DPP_PBU_SETTINGS(DPP_PBU_DECLARE_SETGET)
#undef DPP_PBU_DECLARE_SETGET

// ---- single-register status and counters (dev_id, u32 *value) ----
u32 dpp_pbu_stat_thram_init_done_check(u32 dev_id, u32 *done);
// Both init-done checks read registers 489 and 490 through the same table as the counters.
// dpp_pbu_init refuses to go on unless each reads exactly 1.
u32 dpp_pbu_stat_fptr_init_done_check(u32 dev_id, u32 *done);
// Every counter here matches a row of DPP_PBU_GET_TABLE. The pbu_stat_* counters from
// ifb_req_vld_cnt to logic_pf_no_rsp_cnt are registers 520..535.
#define DPP_PBU_COUNTERS(X)                                                                                  \
  X(pbu_pktrx_mr_pfc) X(pbu_stat_ifb_req_vld_cnt) X(pbu_stat_ifb_rsp_vld_cnt) X(pbu_stat_odma_recy_ptr_cnt) \
  X(pbu_stat_mcode_pf_req_cnt) X(pbu_stat_mcode_pf_rsp_cnt) X(pbu_stat_logic_pf_req_cnt)                   \
  X(pbu_stat_logic_pf_rsp_cnt) X(pbu_stat_ppu_use_ptr_pulse_cnt) X(pbu_stat_ppu_wb_vld_cnt)                \
  X(pbu_stat_ppu_reorder_para_cnt) X(pbu_stat_se_dpi_key_vld_cnt) X(pbu_stat_se_dpi_rsp_vld_cnt)           \
  X(pbu_stat_odma_ifb_rd1_cnt) X(pbu_stat_odma_ifb_rd2_cnt) X(pbu_stat_mcode_pf_no_rsp_cnt)                \
  X(pbu_stat_logic_pf_no_rsp_cnt) X(idma_stat_to_isu_total_cnt) X(idma_stat_to_isu_err_total_cnt)          \
  X(idma_stat_disc_total_cnt)
#define DPP_PBU_DECLARE_GET(stem) u32 dpp_##stem##_get(u32 dev_id, u32 *value);
DPP_PBU_COUNTERS(DPP_PBU_DECLARE_GET)
#undef DPP_PBU_DECLARE_GET
// Row getters: the row goes to the register layer unchecked.
u32 dpp_pbu_stat_port_public_ptr_cnt_get(u32 dev_id, u32 port, u32 *value);
// The registers are public pointer 538, IFB data 536, and IDMA per-port 542, 543 and 544.
// dpp_pbu_cnt_clr_all reads the public pointer counter for ports 0..117.
u32 dpp_pbu_stat_ifb_data_get(u32 dev_id, u32 index, u32 *value);
u32 dpp_idma_stat_port_to_isu_cnt_get(u32 dev_id, u32 port, u32 *value);
u32 dpp_idma_stat_port_to_isu_err_cnt_get(u32 dev_id, u32 port, u32 *value);
u32 dpp_idma_stat_port_disc_cnt_get(u32 dev_id, u32 port, u32 *value);

// ---- multi-word settings ----
u32 dpp_pbu_all_ftm_crdt_th_set(u32 dev_id, u32 index, const u32 *fields);
// Both functions take index 0..47 as the row of register 1712 and move the fields array unchanged;
// its length is whatever that register has.
u32 dpp_pbu_all_ftm_crdt_th_get(u32 dev_id, u32 index, u32 *fields);
u32 dpp_pbu_all_ftm_link_th_set(u32 dev_id, const DPP_PBU_FTM_LINK_TH_T *th);
// The get reverses the packing of the set and ignores the second field of 1716.
u32 dpp_pbu_all_ftm_link_th_get(u32 dev_id, DPP_PBU_FTM_LINK_TH_T *th);
u32 dpp_pbu_mc_cos_para_set(u32 dev_id, const DPP_PBU_MC_COS_PARA_T *para);
u32 dpp_pbu_mc_cos_para_get(u32 dev_id, DPP_PBU_MC_COS_PARA_T *para);
// Writes high to register 1719 and low to 1720 with no range check.
u32 dpp_pbu_pfc_delay_time_set(u32 dev_id, u32 high, u32 low);
// Both pointers must be non-null; the outputs are assigned only after both registers are read.
u32 dpp_pbu_pfc_delay_time_get(u32 dev_id, u32 *high, u32 *low);
u32 dpp_pbu_fc_rdy_get(u32 dev_id, DPP_PBU_FC_RDY_T *rdy);
u32 dpp_pbu_lif_fc_rdy_get(u32 dev_id, DPP_PBU_LIF_FC_RDY_T *rdy);
// words must hold twelve entries, one per row 0..11 of register 1725.
u32 dpp_pbu_lif_pfc_rdy_get(u32 dev_id, u32 words[12]);
// Prints the valid fields of registers 1682, 1687 and 1688, in that order.
u32 dpp_pbu_int_flag_prt(u32 dev_id);
u32 dpp_pbu_glb_mgr_get(u32 dev_id, u32 *a, u32 *b);
u32 dpp_pbu_glb_mgr_set(u32 dev_id, u32 a, const u8 *b);
u32 dpp_pbu_glb_size_get(u32 dev_id, u32 *size);

// ---- thresholds and initialisation ----
u32 dpp_pbu_global_th_set(u32 dev_id, const DPP_PBU_GLOBAL_TH_T *th);
// Port must be 0..118. The thresholds are checked in full before the single register write.
u32 dpp_pbu_port_th_set(u32 dev_id, u32 port, const DPP_PBU_PORT_TH_T *th);
u32 dpp_pbu_port_th_get(u32 dev_id, u32 port, DPP_PBU_PORT_TH_T *th);
// For a port with no COS row, the set traces and returns 0 without writing, and the get returns 0
// with *th untouched.
u32 dpp_pbu_port_cos_th_set(u32 dev_id, u32 port, const DPP_PBU_PORT_COS_TH_T *th);
u32 dpp_pbu_port_cos_th_get(u32 dev_id, u32 port, DPP_PBU_PORT_COS_TH_T *th);
// Needs both init-done flags at 1 and then programs default global, port and COS thresholds.
u32 dpp_pbu_init(u32 dev_id);

// ---- indirect windows ----
// A wait reads the status register once, then up to count more times; 1 when
// the window stayed busy.
u32 dpp_pbu_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count);
// All three call the same wait helper; reg is the caller's register and is not tied to the
// window's own status register.
u32 dpp_pbu_stat_reg_mode_status_check(u32 dev_id, u32 reg, u32 count);
u32 dpp_idma_stat_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count);
// table must be 0..1 and rd_wr 0..1; index is not checked here.
u32 dpp_pbu_ind_cmd_reg_set(u32 dev_id, u32 index, u32 table, u32 rd_wr);
// mem_id must be 1..5 for statistics and 0..1 for IDMA.
u32 dpp_pbu_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr);
u32 dpp_idma_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr);
// The configuration data registers are 462..469, with caller words placed in reverse register
// order.
u32 dpp_pbu_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data, u32 first_reg);
u32 dpp_pbu_ind_data_reg_get(u32 dev_id, u32 count, u32 *data, u32 first_reg);
// count is not bounded here; dpp_pbu_stat_ind_wrt and dpp_pbu_stat_ind_rd limit it to 128 before
// calling.
u32 dpp_pbu_stat_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data);
u32 dpp_pbu_stat_ind_data_reg_get(u32 dev_id, u32 count, u32 *data);
// The IDMA window moves exactly one word through register 459.
u32 dpp_idma_stat_ind_data_reg_set(u32 dev_id, const u32 *word);
u32 dpp_idma_stat_ind_data_reg_get(u32 dev_id, u32 *word);
// Write count is 0..8 and read count is 0..48; table is 0..1.
u32 dpp_pbu_cfg_ind_wrt(u32 dev_id, u32 index, u32 table, u32 count, const u32 *data);
u32 dpp_pbu_cfg_ind_rd(u32 dev_id, u32 index, u32 table, u32 count, u32 *data);
// mem_id is 1..5, count is 0..128, and memory 4 is the capture memory.
u32 dpp_pbu_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, u32 count, const u32 *data);
u32 dpp_pbu_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 count, u32 *data);
// mem_id is 0..1 and one word moves per call.
u32 dpp_idma_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, const u32 *data);
u32 dpp_idma_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 *data);

// ---- counters ----
u32 dpp_pbu_peak_port_cnt_clr_set(u32 dev_id, u32 port, u32 en);
// One enable bit per port in register 1711, 32 ports per row.
u32 dpp_pbu_peak_port_cnt_clr_get(u32 dev_id, u32 port, u32 *en);
u32 dpp_pbu_stat_cnt_para_get(u32 dev_id, DPP_PBU_STAT_CNT_PARA_T *para);
u32 dpp_pbu_stat_port_ptr_cnt_get(u32 dev_id, u32 port, DPP_PBU_PORT_PTR_CNT_T *cnt);
// Zeroes the two IDMA statistics memories, clears the PBU counters by reading them with read-clear
// mode on, and restores mode and enables afterwards.
u32 dpp_pbu_cnt_clr_all(u32 dev_id);
// Bits are ORed into *flags and *hit is only ever set to 1, so the caller must zero both first.
u32 dpp_pbu_ptr_rotate_get(u32 dev_id, u32 *flags, u32 *hit);
// The second argument is ignored. *hit comes back as 0 or 1, and *flags is 0 when nothing was hit.
u32 dpp_pbu_ptr_rotate_keysig_get(u32 dev_id, u32 unused, u32 *hit, u32 *flags);

// ---- packet capture and filters ----
u32 dpp_pbu_cap_data_mode_set(u32 dev_id, u32 mode);
DPP_CAPTURE_DECLARE(pbu)
u32 dpp_pbu_pkt_capture_print_one_mf_by_bit(u32 dev_id, u32 slice);
u32 dpp_pbu_pkt_capture_print_one_simple_mf_by_bit(u32 dev_id, u32 slice);
// Applies the full decoder to each slice from first to last through the shared capture range
// walker.
u32 dpp_pbu_pkt_capture_print_mf_by_bit(u32 dev_id, u32 first, u32 last);
u32 dpp_pbu_pkt_capture_print_all_mf_by_bit(u32 dev_id);
// port is checked against 0..118.
u32 dpp_pbu_pkt_capture_filter_sport_set(u32 dev_id, u32 port);
// Decodes a caller-held 2048-bit descriptor rather than the capture memory.
u32 sim_soc_mf_field_print(const u32 *descriptor);

// msb and lsb are bit positions in the 2048-bit descriptor, with msb >= lsb. The capture decoder
// rejects any row whose bits exceed 2047.
typedef struct dpp_mf_field_info {
  const char *name;
  u32 msb;
  u32 lsb;
} DPP_MF_FIELD_INFO_T;
// The last three of the 335 rows are never printed by either decoder.
extern const DPP_MF_FIELD_INFO_T g_mf_info[335];
extern const DPP_MF_FIELD_INFO_T g_mf_simple_info[64];

#ifdef __cplusplus
}
#endif

#endif
