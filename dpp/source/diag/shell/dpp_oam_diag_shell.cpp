// The stand-in debug shell's registration of the OAM diagnostics: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_oam_diag.h"
#include "npsdk_sim.h"

// Stringizing fn makes each shell command name exactly the C identifier. Renaming a function in
// dpp_oam_diag.h therefore renames its command, and the old name no longer resolves in
// npsdk::shell_run.
#define REG(fn) npsdk::shell_register(#fn, fn)

// Registers each OAM command with one call per command. Any result shell_register gives is
// discarded, so the function returns 0 in every case.
u32 dpp_oam_diag_shell_init(void) {
  // The eight numbered packet-value setters and the two 2544 setters after them are separate
  // functions. Each is registered under its own suffixed name, rather than as one command that
  // takes an index.
  REG(diag_dpp_pkt_value_set0);
  REG(diag_dpp_pkt_value_set1);
  REG(diag_dpp_pkt_value_set2);
  REG(diag_dpp_pkt_value_set3);
  REG(diag_dpp_pkt_value_set4);
  REG(diag_dpp_pkt_value_set5);
  REG(diag_dpp_pkt_value_set6);
  REG(diag_dpp_pkt_value_set7);
  REG(diag_dpp_oam_2544_pkt_set0);
  REG(diag_dpp_oam_2544_pkt_set1);
  // All five help commands are registered, so each one can be called from the shell on its own.
  REG(dpp_oam_help);
  REG(dpp_oam_global_help);
  REG(dpp_oam_config_help);
  REG(dpp_oam_int_help);
  REG(dpp_oam_dbg_help);
  // Where both a set and a print command exist, they are registered side by side, for example
  // odma_lm_baseadder_set followed by odma_lm_baseadder_prt.
  REG(diag_dpp_oam_odma_lm_baseadder_set);
  REG(diag_dpp_oam_odma_lm_baseadder_prt);
  REG(diag_dpp_oam_lm_baseadder_set);
  REG(diag_dpp_oam_lm_baseadder_prt);
  REG(diag_dpp_oam_stat_baseadder_set);
  REG(diag_dpp_oam_stat_addr_prt);
  REG(diag_dpp_oam_grading_set);
  REG(diag_dpp_oam_session_grading_prt);
  REG(diag_dpp_oam_total_num_set);
  REG(diag_dpp_oam_total_num_prt);
  REG(diag_dpp_oam_global_en_set);
  REG(diag_dpp_oam_global_en_prt);
  REG(diag_dpp_oam_bfd_baseaddr_set);
  REG(diag_dpp_oam_bfd_first_chk_time_prt);
  REG(diag_dpp_oam_tpoam_ccm_baseaddr_set);
  REG(diag_dpp_oam_ethoam_ccm_baseaddr_set);
  REG(diag_dpp_oam_base_haddr_prt);
  REG(diag_dpp_oam_txtbl_set);
  REG(diag_dpp_oam_txtbl_enable);
  REG(diag_dpp_oam_rxtbl_enable);
  REG(diag_dpp_oam_rxtbl_fst_enable);
  REG(diag_dpp_oam_rxtbl_fst_mutienable);
  REG(diag_dpp_oam_ma_chkcfg_fst_enable);
  REG(diag_dpp_oam_ma_chkcfg_fst_mutienable);
  REG(diag_dpp_oam_ma_config_chkcfg_fst_enable);
  REG(diag_dpp_oam_global_info_prt);
  // Aging, back-flow and 2544 entries come as set/del or add/del pairs, registered next to each
  // other.
  REG(diag_dpp_oam_time_aging_set);
  REG(diag_dpp_oam_time_aging_del);
  REG(diag_dpp_oam_fast_aging_set);
  REG(diag_dpp_oam_fast_aging_del);
  REG(diag_dpp_oam_back_flow_set);
  REG(diag_dpp_oam_back_flow_del);
  REG(diag_dpp_oam_2544_sigadd);
  REG(diag_dpp_oam_2544_mutiadd);
  REG(diag_dpp_oam_2544_sigdel);
  REG(diag_dpp_oam_2544_mutidel);
  REG(diag_dpp_temp_init);
  REG(diag_dpp_oam_pkt_type_prt);
  REG(diag_dpp_oam_gsession_id_prt);
  REG(diag_dpp_oam_txcfg_prt);
  REG(diag_dpp_oam_chkcfg_prt);
  REG(diag_dpp_oam_ma_chkcfg_prt);
  REG(diag_dpp_oam_ma_config_chkcfg_prt);
  REG(diag_dpp_oam_bfd_debug_stat_prt);
  REG(diag_dpp_oam_lm_cnt_prt);
  REG(diag_dpp_oam_tst_cfg_prt);
  REG(diag_dpp_oam_tst_cnt_get);
  REG(diag_dpp_oam_stat_tst_cnt_get);
  REG(diag_dpp_oam_rxtx_cnt_get);
  REG(diag_dpp_oam_stat_rx_cnt_get);
  REG(diag_dpp_oam_stat_tx_cnt_get);
  REG(diag_dpp_oam_stat_txrx_cnt_get);
  REG(diag_dpp_oam_debug_valid_num_prt);
  REG(diag_dpp_oam_2544_valid_num_prt);
  REG(diag_dpp_oam_tst_pkt_prt);
  REG(diag_dpp_oam_pktrx_pkt_show);
  REG(diag_dpp_oam_odma_pkt_show);
  // The int0 and int1 variants below are registered as separate commands for each status kind, so
  // each half is reached by its own name.
  REG(diag_dpp_oam_int_open);
  REG(diag_dpp_oam_int_close);
  REG(diag_dpp_oam_int_mask_prt);
  REG(diag_dpp_oam_int_prt);
  REG(diag_dpp_oam_int_clr_type_prt);
  REG(diag_dpp_oam_int0_region_status_prt);
  REG(diag_dpp_oam_int1_region_status_prt);
  REG(diag_dpp_oam_int0_regist_status_prt);
  REG(diag_dpp_oam_int1_regist_status_prt);
  REG(diag_dpp_oam_int0_persen_status_prt);
  REG(diag_dpp_oam_int1_persen_status_prt);
  REG(diag_dpp_oam_int0_bitmap_status_prt);
  REG(diag_dpp_oam_int1_bitmap_status_prt);
  REG(diag_dpp_oam_int0_get_prt);
  REG(diag_dpp_oam_int1_get_prt);
  REG(diag_dpp_oam_int0_ram_get_prt);
  REG(diag_dpp_oam_int1_ram_get_prt);
  return 0;
}
