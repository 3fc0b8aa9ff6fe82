// TRPG diagnostics (np_trpg_diag): status words and history registers, the
// register self check and rate meter, one-line setting and counter prints,
// RAM dumps and grouped reports of the block between the ports and the packet
// processor, as commands of the NP SDK debug shell. Every command takes the
// device id first and returns 0 or a status code. Valid ports: 0..9 (panel),
// 16, 24, 25, 26 (internal).
#ifndef DPP_TRPG_DIAG_H
#define DPP_TRPG_DIAG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- status words and history registers ----
u32 diag_dpp_trpg_rx_port_status_info_prt(u32 dev_id, u32 port_no);
// The tx status-word print has the same (dev_id, port_no) form as the rx print. No argument picks
// a direction, so the function you call sets it.
u32 diag_dpp_trpg_tx_port_status_info_prt(u32 dev_id, u32 port_no);
// The six history prints run rx first and then tx, each covering RAM max depth, packet max length
// and packet min length. The six clears below keep exactly that order, so each print and clear
// pair up by position.
u32 diag_dpp_trpg_rx_ram_history_max_depth_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_pkt_history_max_len_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_pkt_history_min_len_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_ram_history_max_depth_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_pkt_history_max_len_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_pkt_history_min_len_prt(u32 dev_id, u32 port_no);
// Each clear takes the same port argument as the print it mirrors. Changing the signature on one
// side means changing its twin.
u32 diag_dpp_trpg_rx_ram_history_max_depth_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_pkt_history_max_len_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_pkt_history_min_len_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_ram_history_max_depth_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_pkt_history_max_len_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_pkt_history_min_len_clr(u32 dev_id, u32 port_no);
// The combined status print and the per-port counter clear each take one port. The all-port clear
// after them takes no port at all.
u32 diag_dpp_trpg_port_status_info_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_port_stat_cnt_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_all_port_stat_cnt_clr(u32 dev_id);

// ---- self check and rate meter ----
u32 dpp_trpg_reg_check(u32 dev_id);
// After the port, the rate meter takes a periods count, and no other command in this header has
// that argument. The self check before it takes only the device id.
u32 diag_dpp_trpg_pps_ptr(u32 dev_id, u32 port_no, u32 periods);

// ---- one-line prints ----
u32 diag_dpp_trpg_port_info_show(u32 dev_id);
// From here down to the etm group, every one-line print takes (dev_id, port_no). The exception is
// port_info_show just above, which takes only the device.
u32 diag_dpp_trpg_extlport_ms_status_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_extlport_ms_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_port_packet_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_port_inner_loopback_en_prt(u32 dev_id, u32 port_no);
// Packet and byte counts each have their own print per direction. There is only one clear per
// direction, though, and it has no argument to choose between packets and bytes.
u32 diag_dpp_trpg_rx_port_pkt_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_pkt_byte_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_pkt_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_pkt_byte_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_pkt_cnt_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_pkt_cnt_clr(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_ram_almost_full_level_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_ram_almost_full_level_prt(u32 dev_id, u32 port_no);
// The PFC enable print exists only for rx. It is the only command in this run without a tx twin.
u32 diag_dpp_trpg_rx_intlport_pfc_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_ram_test_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_ram_test_en_prt(u32 dev_id, u32 port_no);
// Token-bucket prints come in rx/tx pairs for four settings: clk, en, add_num and max_num. The
// config prints further down keep the same rx/tx pairing.
u32 diag_dpp_trpg_rx_port_token_bucket_fc_clk_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_token_bucket_fc_clk_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_token_bucket_fc_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_token_bucket_fc_en_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_token_bucket_fc_add_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_token_bucket_fc_max_num_prt(u32 dev_id, u32 port_no);
// From here to the end of the group, the commands take no port, so the etm and ToD settings are
// addressed by device alone.
u32 diag_dpp_trpg_tx_etm_port_ram_almost_full_level_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_etm_port_ram_test_en_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_glb_tod_update_int_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_glb_tod_update_interrupt_mask_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_glb_tod_ram_test_en_prt(u32 dev_id);

// ---- prints and setters that do more ----
u32 diag_dpp_trpg_port_pkt_cnt_prt(u32 dev_id, u32 port_no);
// The total-count print takes only the device, while the per-port count print before it takes a
// port.
u32 diag_dpp_trpg_port_pkt_total_cnt_prt(u32 dev_id);
// The two all-port setters take a first port, a last port and an enable value. With four
// arguments, they take more than any other command in this header.
u32 diag_dpp_trpg_all_port_packet_en_set(u32 dev_id, u32 first, u32 last, u32 enable);
u32 diag_dpp_trpg_all_port_inner_loopback_en_set(u32 dev_id, u32 first, u32 last, u32 enable);
// The extlport ms config print takes one port, as do the pause threshold print and the two
// token-bucket config prints below.
u32 diag_dpp_trpg_extlport_ms_config_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_extlport_pause_threshold_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_token_bucket_fc_config_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_token_bucket_fc_config_prt(u32 dev_id, u32 port_no);
// The ToD commands take only the device, except tod_prt, whose second argument is a flowid rather
// than a port number.
u32 diag_dpp_trpg_tx_glb_tod_update_int_create(u32 dev_id);
u32 diag_dpp_trpg_tx_glb_tod_all_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_glb_tod_prt(u32 dev_id, u32 flowid);

// ---- data and info RAM dumps ----
u32 diag_dpp_trpg_rx_port_data_ram_prt(u32 dev_id, u32 port_no);
// Each RAM can be dumped three ways: the whole RAM, one row chosen by rownum, or one word chosen
// by num. The rx and tx dumps put a port_no before that index.
u32 diag_dpp_trpg_rx_port_data_ram_row_prt(u32 dev_id, u32 port_no, u32 rownum);
u32 diag_dpp_trpg_rx_port_data_ram_word_prt(u32 dev_id, u32 port_no, u32 num);
u32 diag_dpp_trpg_rx_port_info_ram_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_rx_port_info_ram_row_prt(u32 dev_id, u32 port_no, u32 rownum);
u32 diag_dpp_trpg_rx_port_info_ram_word_prt(u32 dev_id, u32 port_no, u32 num);
u32 diag_dpp_trpg_tx_port_data_ram_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_data_ram_row_prt(u32 dev_id, u32 port_no, u32 rownum);
u32 diag_dpp_trpg_tx_port_data_ram_word_prt(u32 dev_id, u32 port_no, u32 num);
u32 diag_dpp_trpg_tx_port_info_ram_prt(u32 dev_id, u32 port_no);
u32 diag_dpp_trpg_tx_port_info_ram_row_prt(u32 dev_id, u32 port_no, u32 rownum);
u32 diag_dpp_trpg_tx_port_info_ram_word_prt(u32 dev_id, u32 port_no, u32 num);
// The etm RAM commands take no port, so rownum and num come right after dev_id.
u32 diag_dpp_trpg_tx_etm_port_data_ram_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_etm_port_data_ram_row_prt(u32 dev_id, u32 rownum);
u32 diag_dpp_trpg_tx_etm_port_data_ram_word_prt(u32 dev_id, u32 num);
u32 diag_dpp_trpg_tx_etm_port_info_ram_prt(u32 dev_id);
u32 diag_dpp_trpg_tx_etm_port_info_ram_row_prt(u32 dev_id, u32 rownum);
u32 diag_dpp_trpg_tx_etm_port_info_ram_word_prt(u32 dev_id, u32 num);

// ---- grouped reports and help ----
u32 diag_dpp_trpg_rx_tx_port(u32 dev_id);
// The grouped reports take only the device id, so each one covers a fixed part of the block with
// no port to choose.
u32 diag_dpp_trpg_rx_tx_extlport(u32 dev_id);
u32 diag_dpp_trpg_rx_port(u32 dev_id);
u32 diag_dpp_trpg_rx_extlport(u32 dev_id);
u32 diag_dpp_trpg_rx_intlport(u32 dev_id);
u32 diag_dpp_trpg_tx_port(u32 dev_id);
u32 diag_dpp_trpg_tx_etm_port(u32 dev_id);
u32 diag_dpp_trpg_tx_tod(u32 dev_id);
u32 diag_dpp_trpg(u32 dev_id);
// dpp_trpg_help takes dev_id like every other command in this header, so it is registered through
// the same path as the rest.
u32 dpp_trpg_help(u32 dev_id);

#ifdef __cplusplus
}
#endif

#endif
