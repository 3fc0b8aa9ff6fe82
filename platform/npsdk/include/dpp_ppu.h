// PPU driver, PKTRX table setters, the microcode loader's host copy and the
// message agent's debug flag: the parts of the SDK the microcode downloader and
// debugger call. All return 0 or a code unless said otherwise.
#ifndef NPSDK_DPP_PPU_H
#define NPSDK_DPP_PPU_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DPP_PPU_INSTR_MEM_NUM 3u
#define DPP_PPU_INSTR_ROWS 8192u
#define DPP_PPU_INSTR_ROW_WORDS 8u
#define DPP_PPU_CLUSTER_NUM 6u
#define DPP_PPU_ME_NUM 8u
#define DPP_PPU_INSTR_NUM 32768u

// Staged row of the all-memories write: 571..569 hold instructions 0 and 1 of
// the row as one 96-bit value (bits 0..31 in 571), 568..566 instructions 2 and
// 3; writing the row number into 565 commits the row into every memory.
#define DPP_PPU_REG_INSTR_ROW_ADDR 565u
#define DPP_PPU_REG_INSTR_DATA_FIRST 566u
#define DPP_PPU_REG_INSTR_DATA_LAST 571u

// ---- instruction memories: rows of four {low, high} pairs ----
u32 dpp_ppu_instr_ind_reg_write(u32 dev_id, u32 mem_id, u32 row, const u32 *words);
u32 dpp_ppu_instr_ind_reg_read(u32 dev_id, u32 mem_id, u32 row, u32 *words);
u32 dpp_ppu_instr_mem_rdy_get(u32 dev_id, u32 mem_id, u32 *ready);
// Non-zero when the memory is powered (not a status code).
u32 dpp_ppu_instr_mem_get(u32 dev_id, u32 mem_id);

// ---- tables ----
u32 dpp_ppu_dup_tbl_write(u32 dev_id, u32 index, u32 item_vld, u32 flow_vld, u32 start_pc, u32 flow_num);
u32 dpp_ppu_dup_tbl_read(u32 dev_id, u32 index, u32 *item_vld, u32 *flow_vld, u32 *start_pc, u32 *flow_num);
u32 dpp_ppu_cluster_clk_en_get(u32 dev_id, u32 *bitmap);

// ---- debug mode and micro-engines ----
u32 dpp_ppu_debug_en_set(u32 dev_id, u32 enable);
u32 dpp_ppu_debug_valid_get(u32 dev_id, u32 *valid);
u32 dpp_ppu_debug_send_pkt_set(u32 dev_id);
u32 dpp_ppu_empty_get(u32 dev_id, u32 *empty);
u32 dpp_ppu_host_interrupt_get(u32 dev_id, u32 *status);
// Non-zero when the cluster is in use (not a status code).
u32 dpp_ppu_cls_use_get(u32 dev_id, u32 cluster_id);
u32 dpp_ppu_cls_me_int_sta_get(u32 dev_id, u32 cluster_id, u32 *me_bits);
u32 dpp_ppu_current_bp_addr_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *pc);
u32 dpp_ppu_bp_real_instr_set(u32 dev_id, u32 cluster_id, u32 low, u32 high);
u32 dpp_ppu_me_step_set(u32 dev_id, u32 cluster_id, u32 me_mask);
u32 dpp_ppu_me_continue_set(u32 dev_id, u32 cluster_id, u32 me_mask);

// ---- debug register map: registers 0..36 of one ME ----
#define DPP_DBG_REGMAP_REG_NUM 37u
#define DPP_DBG_REGMAP_MAX_WORDS 256u
// Fills the register's words (at most 256) and their count.
u32 dpp_dbg_regmap_reg_read(u32 dev_id, u32 cluster_id, u32 me_id, u32 reg, u32 *words, u32 *count);
// Writes the register's words for every ME of the cluster.
u32 dpp_dbg_regmap_reg_write(u32 dev_id, u32 cluster_id, u32 reg, const u32 *value);

// ---- PKTRX tables ----
#define DPP_PKTRX_FLOWPC_WORDS 4u
#define DPP_PKTRX_TCAM_FIELDS 26u
#define DPP_PKTRX_UDF_WORDS 4u
u32 dpp_pktrx_flowpc_table_set(u32 dev_id, u32 port, const u32 *record);
u32 dpp_pktrx_tcam_table_set(u32 dev_id, u32 index, const u32 *record);
// The entry's five X and five Y words as the TCAM holds them: the record's
// eleven {key, mask} fields packed into five words, X = key & ~mask,
// Y = ~(key | mask); an entry never written reads as zeros.
u32 dpp_pktrx_xytcam_key_get(u32 dev_id, u32 index, u32 *x, u32 *y);
u32 dpp_pktrx_tcam_item_enable(u32 dev_id, u32 index);
u32 dpp_pktrx_tcam_item_disable(u32 dev_id, u32 index);
// Non-zero while the item takes part in the lookup.
u32 dpp_pktrx_tcam_item_vld_get(u32 dev_id, u32 index, u32 *valid);
u32 dpp_pktrx_flowpc_table_get(u32 dev_id, u32 port, u32 *record);
u32 dpp_pktrx_udf_table_get(u32 dev_id, u32 entry, u32 *words);
u32 dpp_pktrx_udf_table_set(u32 dev_id, u32 entry, const u32 *words);

// ---- the loader's host copy of the loaded image ----
// One record per PC; mark 1 = a breakpoint is set there.
typedef struct dpp_loader_instr {
  u32 mark;
  u32 low;
  u32 high;
} DPP_LOADER_INSTR_T;

u32 dpp_loader_init(u32 dev_id);   // a fresh copy for a new image
u32 dpp_loader_reset(u32 dev_id);  // abandons the copy
u32 dpp_loader_local_instr_add(u32 dev_id, u32 pc, u32 low, u32 high);
u32 dpp_loader_local_instr_get(u32 dev_id, u32 pc, u32 *low, u32 *high);
// The four records of the row that holds pc.
u32 dpp_loader_local_instr_get_by_row(u32 dev_id, u32 pc, DPP_LOADER_INSTR_T *records);
// The 32768 records of the device, or null.
DPP_LOADER_INSTR_T *dpp_loader_get_mc_code_list(u32 dev_id);
// Non-zero when pc is marked (not a status code).
u32 dpp_loader_is_bp(u32 dev_id, u32 pc);
u32 dpp_loader_bp_set(u32 dev_id, u32 pc);
u32 dpp_loader_bp_clr(u32 dev_id, u32 pc);
u32 dpp_loader_bp_clr_all(u32 dev_id);

// ---- settings, tables and counters the PPU diagnostics read ----
#define DPP_PPU_WB_EXCP_NUM 6u
#define DPP_PPU_WB_EXCP_NAME_LEN 32u
#define DPP_PPU_TOP_CNT_NUM 40u

typedef struct dpp_ppu_cos_meter_cfg {
  u32 cbs, pbs, green_action, yellow_action, red_action, cir, pir, car_en;
} DPP_PPU_COS_METER_CFG_T;

// Word 0 holds key bits 319..288, word 9 bits 31..0.
typedef struct dpp_ppu_cop_thash_rsk {
  u32 word[10];
} DPP_PPU_COP_THASH_RSK_T;

typedef struct dpp_ppu_me_sub_cnt {
  u64 mex_me_pkt_in_sop_cnt, mex_me_pkt_in_eop_cnt, mex_me_pkt_in_vld_cnt;
  u64 me_mex_pkt_out_sop_cnt, me_mex_pkt_out_eop_cnt, me_mex_pkt_out_vld_cnt;
  u64 me_mex_i_key_out_sop_cnt, me_mex_i_key_out_eop_cnt, me_mex_i_key_out_vld_cnt;
  u64 me_mex_e_key_out_sop_cnt, me_mex_e_key_out_eop_cnt, me_mex_e_key_out_vld_cnt;
  u64 me_mex_demux_ise_key_vld_cnt, me_mex_demux_ese_key_vld_cnt, me_mex_demux_sta_key_vld_cnt,
      me_mex_demux_cop_key_vld_cnt;
  u64 mex_me_demux_ise_rsp_vld_cnt, mex_me_demux_ese_rsp_vld_cnt, mex_me_demux_sta_rsp_vld_cnt,
      mex_me_demux_cop_rsp_vld_cnt;
} DPP_PPU_ME_SUB_CNT_T;

typedef struct dpp_ppu_cls_sub_cnt {
  u64 ppu_mf_cnt_rx, ppu_mf_cnt_tx;
  u32 ppu_ise_key_out_cnt, ppu_ise_rsp_in_cnt, ppu_ese_key_out_cnt, ppu_ese_rsp_in_cnt;
  u64 ppu_cop_key_out_cnt, ppu_cop_rsp_in_cnt;
  u32 ppu_stat_key_out_cnt, ppu_stat_rsp_in_cnt, ppu_debug_refresh_cnt;
} DPP_PPU_CLS_SUB_CNT_T;

typedef struct dpp_ppu_cls_fc_cnt {
  u32 ise_cluster_key_fc_cnt, ese_cluster_key_fc_cnt, cluster_ise_rsp_fc_cnt, cluster_ese_rsp_fc_cnt,
      stat_cluster_cmd_fc_cnt, cluster_stat_rsp_fc_cnt;
} DPP_PPU_CLS_FC_CNT_T;

typedef struct dpp_ppu_top_fc_cnt {
  u64 ppu_rcv_se_mc_srh_fc_cnt, ppu_rcv_pbu_logic_ptr_req_fc_cnt, ppu_rcv_pbu_rd_req_fc_cnt,
      ppu_rcv_odma_para_fc_cnt, ppu_to_pktrx_uc_fc_cnt, ppu_to_se_mc_rsp_fc_cnt, ppu_to_pbu_logic_ptr_rsp_fc_cnt,
      ppu_rcv_pbu_wb_fc_cnt, ppu_rcv_odma_mccnt_wr_fc_cnt, ppu_to_pktrx_mc_fc_cnt;
  u32 ise_cluster_key_fc_cnt, cluster_ise_rsp_fc_cnt, ese_cluster_key_fc_cnt, cluster_ese_rsp_fc_cnt,
      stat_cluster_cmd_fc_cnt, cluster_stat_rsp_fc_cnt;
} DPP_PPU_TOP_FC_CNT_T;

// Slots by number; which counter each slot holds is the diagnostics' table.
typedef struct dpp_ppu_top_cnt {
  u64 slot[DPP_PPU_TOP_CNT_NUM];
} DPP_PPU_TOP_CNT_T;

typedef struct dpp_ppu_car_cnt {
  u64 car_green_vld_cnt, car_yellow_vld_cnt, car_red_vld_cnt, car_drop_vld_cnt;
} DPP_PPU_CAR_CNT_T;

// Counts of the six write-back exception codes.
typedef struct dpp_ppu_wb_excp_cnt {
  u64 code[DPP_PPU_WB_EXCP_NUM];
} DPP_PPU_WB_EXCP_CNT_T;

u32 dpp_ppu_instr_ind_reg_all_instrmem_write(u32 dev_id, u32 row, const u32 *words);
u32 dpp_ppu_dup_tbl_read(u32 dev_id, u32 index, u32 *item_vld, u32 *flow_vld, u32 *start_pc, u32 *flow_num);
u32 dpp_ppu_sdt_tbl_read(u32 dev_id, u32 cluster_id, u32 tbl_no, u32 *entry);  // two words
u32 dpp_ppu_me_busy_threshold_set(u32 dev_id, u32 cluster_id, u32 threshold);
u32 dpp_ppu_me_busy_threshold_get(u32 dev_id, u32 cluster_id, u32 *threshold);
u32 dpp_ppu_cls_is_me_not_idle_get(u32 dev_id, u32 cluster_id, u32 *state);  // eight words
u32 dpp_ppu_cos_meter_cfg_set(u32 dev_id, u32 cos, const DPP_PPU_COS_METER_CFG_T *cfg);
u32 dpp_ppu_cos_meter_cfg_get(u32 dev_id, u32 cos, DPP_PPU_COS_METER_CFG_T *cfg);
u32 dpp_ppu_ipv4_ipid_start_value_get(u32 dev_id, u32 *value);
u32 dpp_ppu_ipv4_ipid_end_value_get(u32 dev_id, u32 *value);
u32 dpp_ppu_isu_fwft_mf_fifo_prog_full_assert_get(u32 dev_id, u32 *value);
u32 dpp_ppu_isu_fwft_mf_fifo_prog_full_negate_get(u32 dev_id, u32 *value);
u32 dpp_ppu_ppu_cop_thash_rsk_set(u32 dev_id, const DPP_PPU_COP_THASH_RSK_T *key);
u32 dpp_ppu_ppu_cop_thash_rsk_get(u32 dev_id, DPP_PPU_COP_THASH_RSK_T *key);
u32 dpp_ppu_me_sub_cnt_get(u32 dev_id, u32 cluster_id, u32 me_id, DPP_PPU_ME_SUB_CNT_T *cnt);
u32 dpp_ppu_cls_sub_cnt_get(u32 dev_id, u32 cluster_id, DPP_PPU_CLS_SUB_CNT_T *cnt);
u32 dpp_ppu_cls_fc_cnt_get(u32 dev_id, u32 cluster_id, DPP_PPU_CLS_FC_CNT_T *cnt);
u32 dpp_ppu_ppu_top_fc_cnt_get(u32 dev_id, DPP_PPU_TOP_FC_CNT_T *cnt);
u32 dpp_ppu_ppu_top_cnt_get(u32 dev_id, DPP_PPU_TOP_CNT_T *cnt);
u32 dpp_ppu_ppu_car_cnt_get(u32 dev_id, DPP_PPU_CAR_CNT_T *cnt);
// Fills six buffers of DPP_PPU_WB_EXCP_NAME_LEN bytes with the codes' names.
u32 dpp_ppu_cls_stat_wb_excp_cfg_get(u32 dev_id, u32 cluster_id, char *name0, char *name1, char *name2, char *name3,
                                     char *name4, char *name5);
u32 dpp_ppu_cls_ppu_stat_wb_excp_cnt_get(u32 dev_id, DPP_PPU_WB_EXCP_CNT_T *cnt);
u32 dpp_ppu_cls_me_stat_wb_excp_cnt_get(u32 dev_id, u32 cluster_id, u32 me_id, DPP_PPU_WB_EXCP_CNT_T *cnt);
u32 dpp_ppu_me_drr_excp_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *exception);
// The driver's own report of the PPU-wide write-back exception counters.
u32 dpp_ppu_stat_wb_excp_cnt_prt(u32 dev_id);

// ---- message agent and containers' node data ----
void dpp_agent_server_msg_set_dbg_flag(u32 flag);
// Frees one node's data of a debugger list (blocks of ic_comm_malloc_memory).
void dpp_node_data_free(void *data);

#ifdef __cplusplus
}
#endif

#endif
