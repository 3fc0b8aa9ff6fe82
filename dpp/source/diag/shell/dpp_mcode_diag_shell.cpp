// The stand-in debug shell's registration of the microcode diagnostics: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_mcode_diag.h"
#include "npsdk_sim.h"

using npsdk::shell_register;

u32 dpp_mcode_diag_shell_init(void) {
#define R(f) shell_register(#f, f)
  R(mcode_pktrx_pkt_capture_filter_set_bit); R(mcode_pbu_pkt_capture_filter_set_bit);
  R(mcode_pktrx_pkt_capture_filter_sport_set); R(mcode_pbu_pkt_capture_filter_dport_set);
  R(mcode_cap_pktrx_filter_sport_set); R(mcode_cap_pbu_filter_dport_set);
  R(mcode_cap_pktrx_filter_dmac_set); R(mcode_cap_pktrx_filter_smac_set);
  R(mcode_cap_pbu_filter_dmac_set); R(mcode_cap_pbu_filter_smac_set);
  R(mcode_cap_pktrx_filter_mac_offset_set); R(mcode_cap_pbu_filter_mac_offset_set);
  R(mcode_cap_pbu_filter_mf_offset_set); R(mcode_cap_start); R(mcode_cap_smac_start); R(mcode_cap_dmac_start);
  R(mcode_pktrx_pkt_capture_print_one); R(mcode_pktrx_pkt_capture_print); R(mcode_pktrx_pkt_capture_print_all);
  R(dpp_mcode_pbu_pkt_capture_print_one); R(dpp_mcode_pbu_pkt_capture_print); R(dpp_mcode_pbu_pkt_capture_print_all);
  R(mcode_cap_pktrx_print); R(mcode_cap_pbu_print); R(mcode_cap_odma_print);
  R(mcode_stat_ppu_cnt_prt); R(mcode_dropstat); R(mcode_drop_stat); R(mcode_pkt_stat);
  R(mcode_diag_drop_stat_wr_tbl_cfg); R(mcode_diag_switch);
#undef R
  return 0;
}
