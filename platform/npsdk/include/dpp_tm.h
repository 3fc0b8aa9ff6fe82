// Traffic-manager (TM) driver of the NP SDK: the getters and setters the TM
// diagnostics call. Records are u32 words in the order the driver fills them.
#ifndef NPSDK_DPP_TM_H
#define NPSDK_DPP_TM_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The counter modes the driver reports through dpp_tm_cfgmt_cnt_mode_get as a single record of
// three words, in field order, instead of one getter per mode.
typedef struct dpp_tm_cnt_mode {
  u32 fc_count_mode;
  u32 count_rd_mode;
  u32 count_overflow_mode;
} DPP_TM_CNT_MODE_T;

// One drop-precedence line of a WRED profile, as dpp_tm_cgavd_wred_dp_line_para_get fills it for a
// given level, wred_id and dp.
typedef struct dpp_tm_wred_dp_line_para {
  u32 max_th;
  u32 min_th;
  u32 max_p;
  u32 weight;
  u32 q_len_th;
} DPP_TM_WRED_DP_LINE_PARA_T;

// The GRED line has a mid_th between max_th and min_th; its getter takes only dp, with no level or
// profile id.
typedef struct dpp_tm_gred_dp_line_para {
  u32 max_th;
  u32 mid_th;
  u32 min_th;
  u32 max_p;
  u32 weight;
  u32 q_len_th;
} DPP_TM_GRED_DP_LINE_PARA_T;

// Credit-scheduler settings of one scheduling element, filled by dpp_tm_crdt_se_para_get for
// se_id.
typedef struct dpp_tm_crdt_se_para {
  u32 se_insw;
  u32 last_link;
  u32 cp_token_en;
  u32 weight;
  u32 sp_id;
} DPP_TM_CRDT_SE_PARA_T;

// One shaping bucket: committed (cir/cbs), excess or peak (eir/ebs, pir/pbs).
typedef struct dpp_tm_shape_para {
  u32 rate;
  u32 burst;
} DPP_TM_SHAPE_PARA_T;

// Port shaping has one committed bucket and its enable flag in the same record;
// dpp_tm_shape_pp_para_get fills it for a port.
typedef struct dpp_tm_shape_pp_para {
  u32 cir;
  u32 cbs;
  u32 c_en;
} DPP_TM_SHAPE_PP_PARA_T;

// A row of the shaping parameter table that dpp_tm_shape_para_get reads by para_index; the flow
// and SE shaping getters report a para_tbl_id beside their bucket values.
typedef struct dpp_tm_shape_para_tbl {
  u32 cir;
  u32 cbs;
  u32 num;
} DPP_TM_SHAPE_PARA_TBL_T;

// Element counts of the arrays the equal-packet-length and amplify-gene calls read or fill; the
// caller's buffer must hold at least this many words.
#define DPP_TM_EQUAL_PKT_LEN_NUM 8u
#define DPP_TM_EQUAL_PKT_LEN_TH_NUM 7u
#define DPP_TM_AMPLIFY_GENE_NUM 16u

// ---- configuration ----
u32 dpp_tm_cfgmt_blk_size_get(u32 dev_id, u32 *size);
u32 dpp_tm_cfgmt_crc_en_get(u32 dev_id, u32 *en);
u32 dpp_tm_cfgmt_qmu_work_mode_get(u32 dev_id, u32 *mode);
u32 dpp_tm_cfgmt_cnt_mode_get(u32 dev_id, DPP_TM_CNT_MODE_T *mode);
u32 dpp_tm_cfgmt_fc_mode_get(u32 dev_id, u32 *mode);
u32 dpp_tm_cmdsch_rd_cmd_aful_th_get(u32 dev_id, u32 *th);
u32 dpp_tm_imem_deq_rd_fifo_aful_th_get(u32 dev_id, u32 *th);
u32 dpp_tm_olif_port_rdy_mask_get(u32 dev_id, u32 port, u32 *status);
u32 dpp_tm_olif_port_rdy_cfg_get(u32 dev_id, u32 port, u32 *cfg);

// ---- congestion avoidance ----
u32 dpp_tm_cgavd_cfg_mode_get(u32 dev_id, u32 *mode);
// The setter and the getter take the same level and id pair to address a congestion-avoidance
// object.
u32 dpp_tm_cgavd_method_set(u32 dev_id, u32 level, u32 id, u32 method);
u32 dpp_tm_cgavd_method_get(u32 dev_id, u32 level, u32 id, u32 *method);
u32 dpp_tm_cgavd_wred_pke_len_calc_sign_get(u32 dev_id, u32 *sign);
u32 dpp_tm_cgavd_wred_dp_line_para_get(u32 dev_id, u32 level, u32 wred_id, u32 dp, DPP_TM_WRED_DP_LINE_PARA_T *para);
u32 dpp_tm_cgavd_gred_dp_line_para_get(u32 dev_id, u32 dp, DPP_TM_GRED_DP_LINE_PARA_T *para);
// len takes DPP_TM_EQUAL_PKT_LEN_NUM words; the threshold getter and setter use
// DPP_TM_EQUAL_PKT_LEN_TH_NUM, and the gene getter DPP_TM_AMPLIFY_GENE_NUM.
u32 dpp_tm_cgavd_equal_pkt_len_para_get(u32 dev_id, u32 *len /* [8] */);
u32 dpp_tm_cgavd_equal_pkt_len_th_para_get(u32 dev_id, u32 *th /* [7] */);
u32 dpp_tm_cgavd_equal_pkt_len_th_para_set(u32 dev_id, const u32 *th /* [7] */);
u32 dpp_tm_cgavd_amplify_gene_para_get(u32 dev_id, u32 *gene /* [16] */);
u32 dpp_tm_cgavd_en_get(u32 dev_id, u32 level, u32 *en);
u32 dpp_tm_avg_que_len_get(u32 dev_id, u32 level, u32 que_id, u32 *len);
u32 dpp_tm_cgavd_wred_id_get(u32 dev_id, u32 level, u32 que_id, u32 *wred_id);
u32 dpp_tm_cgavd_dyn_th_en_get(u32 dev_id, u32 level, u32 que_id, u32 *en);
u32 dpp_tm_cgavd_uniform_th_en_get(u32 dev_id, u32 *en);
u32 dpp_tm_cgavd_uniform_th_get(u32 dev_id, u32 *th);
u32 dpp_tm_cgavd_q_map_pp_get(u32 dev_id, u32 flow_id, u32 *port);
u32 dpp_tm_cgavd_q_map_pp_set(u32 dev_id, u32 flow_id, u32 port);
u32 dpp_tm_tc_map_flow_get(u32 dev_id, u32 tc, u32 *flow);
u32 dpp_tm_cgavd_td_th_get(u32 dev_id, u32 level, u32 id, u32 *td_th);

// ---- queue manager ----
u32 dpp_tm_flow_que_len_get(u32 dev_id, u32 que_id, u32 *len);
u32 dpp_tm_port_que_len_get(u32 dev_id, u32 port_id, u32 *len);
// One call returns two lengths: the system queue length and protocol_len.
u32 dpp_tm_sys_que_len_get(u32 dev_id, u32 *len, u32 *protocol_len);
u32 dpp_tm_qmu_crbal_value_get(u32 dev_id, u32 que_id, u32 *crbal);
u32 dpp_tm_qmu_credit_value_get(u32 dev_id, u32 *value);
u32 dpp_tm_qmu_crs_sent_rate_get(u32 dev_id, u32 *rate);
u32 dpp_tm_qmu_pkt_blk_mode_get(u32 dev_id, u32 *mode);
// The two spec_q_crs counters below take only the device and no queue id.
u32 dpp_tm_qmu_spec_qnum_set(u32 dev_id, u32 que_id);
u32 dpp_tm_qmu_spec_q_crs_normal_cnt(u32 dev_id, u32 *cnt);
u32 dpp_tm_qmu_spec_q_crs_off_cnt(u32 dev_id, u32 *cnt);
// Prints the CRS counters itself; mode 1 sending side, 2 receiving side, 0 both.
u32 dpp_tm_crs_cnt_prt(u32 dev_id, u32 que_id, u32 ackflow_id, u32 mode);
u32 dpp_tm_qmu_egress_shape_get(u32 dev_id, u32 port_id, u32 *cir, u32 *en);
// The port shaper is reported as token_add_num and token_gap plus cbs and en, while the egress
// shaper above is reported as cir and en.
u32 dpp_tm_qmu_port_shape_get(u32 dev_id, u32 port_id, u32 *token_add_num, u32 *token_gap, u32 *cbs, u32 *en);
u32 dpp_tm_qmu_scan_rate_get(u32 dev_id, u32 *en, u32 *rate);
// The scan range is returned as first and last queue ids; dpp_tm_qmu_auto_credit_que_get reports
// its range the same way.
u32 dpp_tm_qmu_scan_que_range_get(u32 dev_id, u32 *first, u32 *last);
u32 dpp_tm_qmu_auto_credit_rate_get(u32 dev_id, u32 *en, u32 *rate);
u32 dpp_tm_qmu_auto_credit_que_get(u32 dev_id, u32 *first, u32 *last);

// ---- credit scheduler ----
u32 dpp_tm_crdt_credit_en_get(u32 dev_id, u32 *en);
u32 dpp_tm_crdt_se_para_get(u32 dev_id, u32 se_id, DPP_TM_CRDT_SE_PARA_T *para);
u32 dpp_tm_crdt_pp_para_get(u32 dev_id, u32 port, u32 *weight, u32 *sp_mapping);
// num: ids the SE's scheduler occupies (1, 2, 4, 8); type: index of the type name.
u32 dpp_tm_crdt_sch_type_get(u32 dev_id, u32 se_id, u32 *num, u32 *type);
// Counts and prints the acknowledgements of the selected flows.
u32 dpp_tm_crdt_ackcnt_diag(u32 dev_id, u32 count);
// The ack flows checked are ackflow_s through ackflow_e, and sleep_time_ms is given in
// milliseconds.
u32 dpp_etm_crdt_traffic_diag(u32 dev_id, u32 ackflow_s, u32 ackflow_e, u32 sleep_time_ms);

// ---- shaping ----
u32 dpp_tm_shape_flow_db_en_get(u32 dev_id, u32 *db_en, u32 *db_mode);
// bucket selects which of the flow's buckets to read; para_tbl_id returns the row of the shared
// parameter table alongside it.
u32 dpp_tm_shape_flow_para_get(u32 dev_id, u32 flow_id, u32 bucket, u32 *para_tbl_id, DPP_TM_SHAPE_PARA_T *para);
// The same flow and bucket as above, but with no table id returned.
u32 dpp_tm_shape_flow_para_array_get(u32 dev_id, u32 flow_id, u32 bucket, DPP_TM_SHAPE_PARA_T *para);
u32 dpp_tm_shape_pp_para_get(u32 dev_id, u32 port, DPP_TM_SHAPE_PP_PARA_T *para);
u32 dpp_tm_shape_se_para_get(u32 dev_id, u32 se_id, u32 bucket, u32 *para_tbl_id, DPP_TM_SHAPE_PARA_T *para);
u32 dpp_tm_shape_para_get(u32 dev_id, u32 para_index, DPP_TM_SHAPE_PARA_TBL_T *para);

#ifdef __cplusplus
}
#endif

#endif
