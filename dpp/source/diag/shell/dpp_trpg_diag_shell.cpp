// The stand-in debug shell's registration of the TRPG diagnostics: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_trpg_diag.h"
#include "npsdk_sim.h"

using npsdk::shell_register;

// Registers all 87 commands declared in dpp_trpg_diag.h, each exactly once, group by group and in
// the header's own order. This lets the two files be checked against each other line for line.
u32 dpp_trpg_diag_shell_init(void) {
// R expands without a semicolon, so every use supplies its own. #f stringizes the identifier,
// which makes the command name identical to the C function name.
#define R(f) shell_register(#f, f)
  // The 17 status and history entries here match the header's first group: rx before tx, and
  // prints before clears.
  R(diag_dpp_trpg_rx_port_status_info_prt); R(diag_dpp_trpg_tx_port_status_info_prt);
  R(diag_dpp_trpg_rx_ram_history_max_depth_prt); R(diag_dpp_trpg_rx_pkt_history_max_len_prt);
  R(diag_dpp_trpg_rx_pkt_history_min_len_prt); R(diag_dpp_trpg_tx_ram_history_max_depth_prt);
  R(diag_dpp_trpg_tx_pkt_history_max_len_prt); R(diag_dpp_trpg_tx_pkt_history_min_len_prt);
  R(diag_dpp_trpg_rx_ram_history_max_depth_clr); R(diag_dpp_trpg_rx_pkt_history_max_len_clr);
  R(diag_dpp_trpg_rx_pkt_history_min_len_clr); R(diag_dpp_trpg_tx_ram_history_max_depth_clr);
  R(diag_dpp_trpg_tx_pkt_history_max_len_clr); R(diag_dpp_trpg_tx_pkt_history_min_len_clr);
  R(diag_dpp_trpg_port_status_info_prt); R(diag_dpp_trpg_port_stat_cnt_clr); R(diag_dpp_trpg_all_port_stat_cnt_clr);
  // dpp_trpg_reg_check has no diag_ prefix, and the shell knows it by exactly that name.
  R(dpp_trpg_reg_check); R(diag_dpp_trpg_pps_ptr);
  // The same R handles commands with one to four u32 arguments. For example, port_info_show takes
  // only dev_id, while all_port_packet_en_set below takes four, so shell_register accepts each of
  // these signatures.
  R(diag_dpp_trpg_port_info_show); R(diag_dpp_trpg_extlport_ms_status_prt); R(diag_dpp_trpg_extlport_ms_en_prt);
  R(diag_dpp_trpg_port_packet_en_prt); R(diag_dpp_trpg_port_inner_loopback_en_prt);
  R(diag_dpp_trpg_rx_port_pkt_num_prt); R(diag_dpp_trpg_rx_port_pkt_byte_num_prt);
  R(diag_dpp_trpg_tx_port_pkt_num_prt); R(diag_dpp_trpg_tx_port_pkt_byte_num_prt);
  R(diag_dpp_trpg_rx_port_pkt_cnt_clr); R(diag_dpp_trpg_tx_port_pkt_cnt_clr);
  R(diag_dpp_trpg_rx_port_ram_almost_full_level_prt); R(diag_dpp_trpg_tx_port_ram_almost_full_level_prt);
  R(diag_dpp_trpg_rx_intlport_pfc_en_prt); R(diag_dpp_trpg_rx_port_ram_test_en_prt);
  R(diag_dpp_trpg_tx_port_ram_test_en_prt); R(diag_dpp_trpg_rx_port_token_bucket_fc_clk_prt);
  R(diag_dpp_trpg_tx_port_token_bucket_fc_clk_prt); R(diag_dpp_trpg_rx_port_token_bucket_fc_en_prt);
  R(diag_dpp_trpg_tx_port_token_bucket_fc_en_prt); R(diag_dpp_trpg_rx_port_token_bucket_fc_add_num_prt);
  R(diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt); R(diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt);
  R(diag_dpp_trpg_tx_port_token_bucket_fc_max_num_prt); R(diag_dpp_trpg_tx_etm_port_ram_almost_full_level_prt);
  R(diag_dpp_trpg_tx_etm_port_ram_test_en_prt); R(diag_dpp_trpg_tx_glb_tod_update_int_prt);
  R(diag_dpp_trpg_tx_glb_tod_update_interrupt_mask_prt); R(diag_dpp_trpg_tx_glb_tod_ram_test_en_prt);
  R(diag_dpp_trpg_port_pkt_cnt_prt); R(diag_dpp_trpg_port_pkt_total_cnt_prt);
  R(diag_dpp_trpg_all_port_packet_en_set); R(diag_dpp_trpg_all_port_inner_loopback_en_set);
  R(diag_dpp_trpg_extlport_ms_config_prt); R(diag_dpp_trpg_rx_extlport_pause_threshold_prt);
  R(diag_dpp_trpg_rx_port_token_bucket_fc_config_prt); R(diag_dpp_trpg_tx_port_token_bucket_fc_config_prt);
  R(diag_dpp_trpg_tx_glb_tod_update_int_create); R(diag_dpp_trpg_tx_glb_tod_all_prt); R(diag_dpp_trpg_tx_glb_tod_prt);
  // The RAM dumps are registered as whole/row/word triples for rx, tx and etm, with the data RAM
  // before the info RAM, matching the header.
  R(diag_dpp_trpg_rx_port_data_ram_prt); R(diag_dpp_trpg_rx_port_data_ram_row_prt);
  R(diag_dpp_trpg_rx_port_data_ram_word_prt); R(diag_dpp_trpg_rx_port_info_ram_prt);
  R(diag_dpp_trpg_rx_port_info_ram_row_prt); R(diag_dpp_trpg_rx_port_info_ram_word_prt);
  R(diag_dpp_trpg_tx_port_data_ram_prt); R(diag_dpp_trpg_tx_port_data_ram_row_prt);
  R(diag_dpp_trpg_tx_port_data_ram_word_prt); R(diag_dpp_trpg_tx_port_info_ram_prt);
  R(diag_dpp_trpg_tx_port_info_ram_row_prt); R(diag_dpp_trpg_tx_port_info_ram_word_prt);
  R(diag_dpp_trpg_tx_etm_port_data_ram_prt); R(diag_dpp_trpg_tx_etm_port_data_ram_row_prt);
  R(diag_dpp_trpg_tx_etm_port_data_ram_word_prt); R(diag_dpp_trpg_tx_etm_port_info_ram_prt);
  R(diag_dpp_trpg_tx_etm_port_info_ram_row_prt); R(diag_dpp_trpg_tx_etm_port_info_ram_word_prt);
  R(diag_dpp_trpg_rx_tx_port); R(diag_dpp_trpg_rx_tx_extlport); R(diag_dpp_trpg_rx_port);
  R(diag_dpp_trpg_rx_extlport); R(diag_dpp_trpg_rx_intlport); R(diag_dpp_trpg_tx_port);
  // dpp_trpg_help takes dev_id, so it goes through R like every other command here. dpp_tm_help,
  // by contrast, is called with no arguments and is registered through shell_register_raw.
  R(diag_dpp_trpg_tx_etm_port); R(diag_dpp_trpg_tx_tod); R(diag_dpp_trpg); R(dpp_trpg_help);
#undef R
  // The function returns 0 on every path, and no registration result is checked.
  return 0;
}
