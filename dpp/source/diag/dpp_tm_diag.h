// TM diagnostics (np_tm_diag): debug-shell commands over the traffic manager's
// configuration, congestion avoidance, queue manager, credit scheduler and
// shaping. Every command takes the device id first and returns 0 or a status.
#ifndef DPP_TM_DIAG_H
#define DPP_TM_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Highest flow id, so flows run 0 to 9215; DPP_TM_FLOW_E_OFFSET equals this plus one, so e-part
// rows begin just past the last flow row and a flow's e-part row is its flow id plus 9216.
#define DPP_TM_FLOW_ID_MAX 9215u
// Highest port id, giving 64 ports numbered 0 to 63.
#define DPP_TM_PORT_ID_MAX 63u
// Row of a flow's e-part in the credit flow-queue table.
#define DPP_TM_FLOW_E_OFFSET 9216u
#define DPP_TM_LINK_NONE 0x7FFFu
// Adding the highest port id to this base gives 0x7FBF, which is still below DPP_TM_LINK_NONE, so
// the two values never meet.
#define DPP_TM_LINK_PORT_BASE 0x7F80u
// Highest shaping-parameter index, giving 2816 entries numbered 0 to 2815.
#define DPP_TM_SHAPE_PARA_MAX 2815u

// ---- configuration summary and congestion avoidance ----
u32 dpp_tm_cfgmt_blk_size_get_diag(u32 dev_id);
u32 diag_dpp_tm_info(u32 dev_id);
u32 dpp_tm_cgavd_cfg_mode_get_diag(u32 dev_id);
// Sets one method for a whole id range at the given level, while the get form below reads a single
// id.
u32 dpp_tm_cgavd_method_set_diag(u32 dev_id, u32 level, u32 start_id, u32 end_id, u32 method);
u32 dpp_tm_cgavd_method_get_diag(u32 dev_id, u32 level, u32 id);
u32 dpp_tm_cgavd_wred_pke_len_calc_sign_get_diag(u32 dev_id);
// Reads one drop-precedence line of one WRED entry at the given level; the GRED form below takes
// only the drop precedence.
u32 dpp_tm_cgavd_wred_dp_line_para_get_diag(u32 dev_id, u32 level, u32 wred_id, u32 dp);
u32 dpp_tm_cgavd_gred_dp_line_para_get_diag(u32 dev_id, u32 dp);
u32 dpp_tm_cgavd_equal_pkt_len_para_set_diag(u32 dev_id, u32 index, u32 len);
u32 dpp_tm_cgavd_equal_pkt_len_para_get_diag(u32 dev_id);
u32 dpp_tm_cgavd_equal_pkt_len_th_para_get_diag(u32 dev_id);
// Takes seven thresholds, th0 to th6, in one call, while the packet-length and gene setters write
// one indexed entry per call.
u32 dpp_tm_cgavd_equal_pkt_len_th_para_set_diag(u32 dev_id, u32 th0, u32 th1, u32 th2, u32 th3, u32 th4, u32 th5,
                                                u32 th6);
u32 dpp_tm_cgavd_amplify_gene_para_get_diag(u32 dev_id);
u32 dpp_tm_cgavd_amplify_gene_para_set_diag(u32 dev_id, u32 index, u32 gene);
u32 dpp_tm_cgavd_en_get_diag(u32 dev_id);
u32 dpp_tm_avg_que_len_get_diag(u32 dev_id, u32 level, u32 que_id);
u32 dpp_tm_cgavd_wred_id_get_diag(u32 dev_id, u32 level, u32 que_id);
u32 dpp_tm_cgavd_dyn_th_en_get_diag(u32 dev_id, u32 level, u32 que_id);
u32 dpp_tm_cgavd_uniform_th_get_diag(u32 dev_id);
u32 dpp_tm_cgavd_q_map_pp_get_diag(u32 dev_id, u32 flow_id);
u32 dpp_tm_tc_map_flow_get_diag(u32 dev_id, u32 tc);
// Maps the queue range q_start to q_end onto one pp_id; the get form above reads back a single
// flow.
u32 dpp_tm_cgavd_q_map_pp_set_diag(u32 dev_id, u32 q_start, u32 q_end, u32 pp_id);
u32 diag_dpp_tm_cgavd_appoint_que_set(u32 dev_id, u32 que_id);
u32 diag_dpp_tm_cgavd_itmd(u32 dev_id);

// ---- queue manager ----
u32 diag_dpp_tm_qmu_qlen_full(u32 dev_id, u32 start_q_id, u32 end_q_id);
u32 dpp_tm_flow_que_len_get_diag(u32 dev_id, u32 que_id);
u32 dpp_tm_port_que_len_get_diag(u32 dev_id, u32 port_id);
u32 dpp_tm_sys_que_len_get_diag(u32 dev_id);
u32 diag_dpp_tm_qmu_crbal(u32 dev_id, u32 start_q_id, u32 end_q_id);
u32 diag_dpp_tm_qmu_req(u32 dev_id);
u32 diag_dpp_tm_que_cfg(u32 dev_id, u32 que_id);
u32 diag_dpp_crs_send(u32 dev_id, u32 que_id);
u32 diag_dpp_crs_recv(u32 dev_id, u32 ackflow_id);
// Takes both the que_id of diag_dpp_crs_send and the ackflow_id of diag_dpp_crs_recv in one call.
u32 diag_dpp_crs(u32 dev_id, u32 que_id, u32 ackflow_id);
u32 diag_dpp_tm_qmu_egress_shape(u32 dev_id, u32 port_id);
u32 dpp_tm_qmu_credit_value_get_diag(u32 dev_id);
u32 diag_dpp_tm_qmu_scan_info(u32 dev_id);
u32 diag_dpp_tm_qmu_auto_credit_info(u32 dev_id);

// ---- scheduler map and hierarchy walks ----
u32 diag_dpp_tm_crdt_wfqfq(u32 dev_id);
// Shares its ackflow_id and mode arguments with diag_dpp_tm_shape.
u32 diag_dpp_tm_crdt_sch(u32 dev_id, u32 ackflow_id, u32 mode);
u32 diag_dpp_tm_shape(u32 dev_id, u32 ackflow_id, u32 mode);

// ---- credit counters, shaping parameters, port ready ----
u32 diag_dpp_tm_crdt_sch_pp(u32 dev_id, u32 pp_id);
u32 diag_dpp_tm_flow_ack(u32 dev_id, u32 ackflow_id);
// Covers the ackflow range ackflow_s to ackflow_e and takes sleep_time_ms in milliseconds.
u32 diag_dpp_tm_crdt_traffic_diag(u32 dev_id, u32 ackflow_s, u32 ackflow_e, u32 sleep_time_ms);
u32 diag_dpp_tm_crdt_port_congest_credit_cnt(u32 dev_id, u32 port);
u32 diag_dpp_tm_crdt_congest_credit_cnt(u32 dev_id);
u32 diag_dpp_tm_crdt_no_credit_cnt(u32 dev_id);
u32 diag_dpp_tm_crdt_crs_cnt(u32 dev_id);
u32 diag_dpp_tm_crdt_que_crs_cnt(u32 dev_id, u32 que_id);
u32 diag_dpp_tm_shape_pp(u32 dev_id, u32 port_num);
u32 diag_dpp_tm_shape_para(u32 dev_id, u32 para_index);
u32 diag_dpp_tm_flow_shap_para(u32 dev_id, u32 flow_id_start, u32 flow_id_end);
u32 diag_dpp_tm_cfgmt_fc_mode_para(u32 dev_id);
u32 diag_dpp_tm_cmdsch_rd_cmd_aful_th_prt(u32 dev_id);
u32 diag_dpp_tm_imem_deq_rd_fifo_aful_th_prt(u32 dev_id);
u32 diag_dpp_tm_olif_port_rdy_mask_prt(u32 dev_id);
u32 diag_dpp_tm_olif_port_rdy_cfg_prt(u32 dev_id);

// The only declaration here without a dev_id argument.
u32 dpp_tm_help(void);

#ifdef __cplusplus
}
#endif

#endif
