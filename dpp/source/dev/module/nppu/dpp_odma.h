// ODMA block of the NP: register settings, aging, configuration tables,
// statistics and packet capture.
// Every function takes the device id first and returns a status (0 success).
#ifndef DPP_ODMA_H
#define DPP_ODMA_H

#include "dpp_pkt_capture.h"
#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Field order is register order: dpp_odma_aging_cfg_wr and dpp_odma_aging_cfg_rd move odma_age_en
// through odma_age_out_cnt to and from registers 502 to 506 in turn.
typedef struct dpp_odma_aging_cfg {
  u32 odma_age_en;
  u32 odma_age_mode;
  u32 odma_age_value_time;
  u32 odma_age_value_room;
  u32 odma_age_out_cnt;  // the whole register: bit 6 is the flow-control mode
} DPP_ODMA_AGING_CFG_T;

// ---- single-register settings (dev_id, value) / (dev_id, u32 *value) ----
#define DPP_ODMA_SETTINGS(X)                                                                                 \
  X(fabric_or_saip) X(exsa_tdm_offset) X(ecc_bypass) X(max_pkt_len) X(tdm_err_nor_sp) X(tm_weight) X(pp_weight) \
  X(ifbcmd_prog_full_cfg_a) X(ifbcmd_prog_full_cfg_n) X(etm_nor_prog_full_cfg_a) X(etm_nor_prog_full_cfg_n)   \
  X(pp_prog_full_cfg_a) X(pp_prog_full_cfg_n) X(etm_prog_full_cfg_a) X(etm_prog_full_cfg_n)                   \
  X(etm_nrdcnt_prog_full_cfg_a) X(etm_nrdcnt_prog_full_cfg_n)
// Expands each DPP_ODMA_SETTINGS entry into a set and get prototype pair, so a new setting needs
// an entry here and a matching row in DPP_ODMA_SET_TABLE, where the bodies are generated.
#define DPP_ODMA_DECLARE_SETGET(name)               \
  u32 dpp_odma_##name##_set(u32 dev_id, u32 value); \
  u32 dpp_odma_##name##_get(u32 dev_id, u32 *value);
DPP_ODMA_SETTINGS(DPP_ODMA_DECLARE_SETGET)
#undef DPP_ODMA_DECLARE_SETGET
u32 dpp_odma_no_tm_token_set(u32 dev_id, u32 queue, u32 token);  // queue 0..59
u32 dpp_odma_no_tm_token_get(u32 dev_id, u32 queue, u32 *token);
u32 dpp_odma_tm_token_set(u32 dev_id, u32 index, u32 token);  // index 0..1
u32 dpp_odma_tm_token_get(u32 dev_id, u32 index, u32 *token);
u32 dpp_odma_cfg_shap_enable_set(u32 dev_id, u32 queue, u32 en);  // queue 0..59
u32 dpp_odma_cfg_shap_enable_get(u32 dev_id, u32 queue, u32 *en);
u32 dpp_odma_cfg_tm_shap_enable_set(u32 dev_id, u32 index, u32 en);  // index 0..1
u32 dpp_odma_cfg_tm_shap_enable_get(u32 dev_id, u32 index, u32 *en);
u32 dpp_odma_int_flag_prt(u32 dev_id);
u32 dpp_odma_glb_mgr_get(u32 dev_id, u32 *a, u32 *b);
u32 dpp_odma_glb_mgr_set(u32 dev_id, u32 a, const u8 *b);
u32 dpp_odma_glb_size_get(u32 dev_id, u32 *size);

// ---- aging, flow-control mode, initialisation ----
u32 dpp_odma_aging_en_set(u32 dev_id, u32 en);
// Writes the five fields unchanged, with no range checks, to registers 502 to 506; a null cfg is
// rejected before any write.
u32 dpp_odma_aging_cfg_wr(u32 dev_id, const DPP_ODMA_AGING_CFG_T *cfg);
u32 dpp_odma_aging_cfg_rd(u32 dev_id, DPP_ODMA_AGING_CFG_T *cfg);
// Builds the struct from the five values in parameter order and hands it to dpp_odma_aging_cfg_wr,
// so the same lack of range checks applies.
u32 dpp_odma_aging_cfg_set(u32 dev_id, u32 en, u32 mode, u32 value_time, u32 value_room, u32 out_cnt);
u32 dpp_odma_fc_mode_set(u32 dev_id, u32 mode);  // 1 packet mode, 0 block mode
// Returns bit 6 of register 506 as 0 or 1; a null mode is rejected before the register is read.
u32 dpp_odma_fc_mode_get(u32 dev_id, u32 *mode);
// Sets fabric_or_saip to 0, enables aging with time 2000000, room 1800 and out_cnt 63, gives
// queues 0..9 token 2000 and 16..26 token 3000 with shaping off, then records init flag 0x04.
u32 dpp_odma_init(u32 dev_id);

// ---- configuration tables 0..4 (len in bytes, 0..8) ----
// A wait reads the status register once, then up to count more times; 1 when
// the window stayed busy.
u32 dpp_odma_cfg_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count);
// Checks table 0..4 and rd_wr 0..1; only a write first waits on status register 496, reading it up
// to 50 more times, before the command goes to register 497.
u32 dpp_odma_cfg_ind_cmd_reg_set(u32 dev_id, u32 index, u32 table, u32 rd_wr);
u32 dpp_odma_cfg_ind_data_reg_set(u32 dev_id, u32 len, const u32 *data);
u32 dpp_odma_cfg_ind_data_reg_get(u32 dev_id, u32 len, u32 *data);
u32 dpp_odma_cfg_ind_reg_mode_rd_check(u32 dev_id, u32 index, u32 table);
// Takes the type-10 mutex for the whole command and data sequence; the null, table and len checks
// run before it.
u32 dpp_odma_cfg_ind_wrt(u32 dev_id, u32 index, u32 table, u32 len, const u32 *data);
u32 dpp_odma_cfg_ind_rd(u32 dev_id, u32 index, u32 table, u32 len, u32 *data);
// Table 0, one word: the value travels through data register 498 for entry src_port.
u32 dpp_odma_tdm_port_map_set(u32 dev_id, u32 src_port, u32 dest_port);
u32 dpp_odma_tdm_port_map_get(u32 dev_id, u32 src_port, u32 *dest_port);
u32 dpp_odma_tdm_said_map_set(u32 dev_id, u32 src_port, u32 said);
u32 dpp_odma_tdm_said_map_get(u32 dev_id, u32 src_port, u32 *said);
// type is not range checked: only its low two bits are stored, and they decide whether offset,
// multicast_id or neither is kept.
u32 dpp_odma_safh_set(u32 dev_id, u32 src_port, u32 type, u32 src_sa_id, u32 out_phy_port, u32 offset,
                      u32 multicast_id);
// offset and multicast_id both receive the same low 16 bits of the entry; which one is meaningful
// follows from the returned type.
u32 dpp_odma_safh_get(u32 dev_id, u32 src_port, u32 *type, u32 *src_sa_id, u32 *out_phy_port, u32 *offset,
                      u32 *multicast_id);

// ---- statistics ----
u32 dpp_odma_stat_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count);
u32 dpp_odma_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr);
u32 dpp_odma_stat_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data);  // count 0..1
u32 dpp_odma_stat_ind_data_reg_get(u32 dev_id, u32 count, u32 *data);
u32 dpp_odma_stat_ind_reg_mode_rd_check(u32 dev_id, u32 index, u32 mem_id);
u32 dpp_odma_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, u32 count, const u32 *data);
u32 dpp_odma_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 count, u32 *data);
u32 dpp_odma_stat_lif0_fc_get(u32 dev_id, u32 port, u32 *cnt);
u32 dpp_odma_stat_lif0_pfc_get(u32 dev_id, u32 port, u32 cos, u32 *cnt);
u32 dpp_odma_stat_lifc_fc_get(u32 dev_id, u32 i, u32 *cnt);
u32 dpp_odma_stat_lif1_fc_get(u32 dev_id, u32 port, u32 *cnt);
u32 dpp_odma_stat_other_fc_get(u32 dev_id, u32 i, u32 *cnt);
u32 dpp_odma_stat_other_cnt_get(u32 dev_id, u32 i, u32 *cnt);
u32 dpp_odma_stat_tsn_queue_tx_cnt_get(u32 dev_id, u32 queue, u32 cos, u32 *cnt);
u32 dpp_odma_stat_tsn_queue_rx_cnt_get(u32 dev_id, u32 queue, u32 cos, u32 *cnt);
// Ports 0..9, 16 and 24..26; others return 1.
u32 dpp_odma_stat_queue_tx_cnt_get(u32 dev_id, u32 port, u32 cos, u32 *cnt);
u32 dpp_odma_stat_queue_rx_cnt_get(u32 dev_id, u32 port, u32 cos, u32 *cnt);
u32 dpp_odma_stat_all_cnt_clr(u32 dev_id);
u32 dpp_odma_quemng_err_cnt_get(u32 dev_id, u32 *cnt);
u32 dpp_odma_lif0_port_eop_cnt_get(u32 dev_id, u32 port, u32 *cnt);
u32 dpp_odma_lif1_port_eop_cnt_get(u32 dev_id, u32 port, u32 *cnt);
u32 dpp_odma_lifc_port_eop_cnt_get(u32 dev_id, u32 i, u32 *cnt);
u32 dpp_odma_stat_dbg_cnt_cfg_set(u32 dev_id, u32 a, u32 b, u32 c);
u32 dpp_odma_stat_dbg_cnt_cfg_get(u32 dev_id, u32 *a, u32 *b, u32 *c);

// ---- packet capture and filters ----
DPP_CAPTURE_DECLARE(odma)

#ifdef __cplusplus
}
#endif

#endif
