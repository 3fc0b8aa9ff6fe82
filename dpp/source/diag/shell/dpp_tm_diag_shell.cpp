// The stand-in debug shell's registration of the TM diagnostics: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_tm_diag.h"
#include "npsdk_sim.h"

using npsdk::shell_register;

u32 dpp_tm_diag_shell_init(void) {
#define DPP_TM_CMD(name) shell_register(#name, name);
#include "dpp_tm_cmds.inc"
#undef DPP_TM_CMD
  // The help ignores whatever arguments the shell passes.
  npsdk::shell_register_raw("dpp_tm_help", NPSDK_SHELL_MAX_ARGS, [](const std::vector<u32> &) { return dpp_tm_help(); });
  return 0;
}
