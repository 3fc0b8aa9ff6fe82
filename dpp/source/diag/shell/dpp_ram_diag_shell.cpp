// The stand-in debug shell's registration of the RAM checks: every command
// under its own name. Kept out of the module's archive, which an SDK
// application links with a core whose shell finds the commands itself.
#include "dpp_diag_shell.h"
#include "dpp_ram_diag.h"
#include "npsdk_sim.h"

using npsdk::shell_register;

u32 dpp_ram_diag_shell_init(void) {
#define DPP_RAM_CMD(name) shell_register(#name, name);
#include "dpp_ram_cmds.inc"
#undef DPP_RAM_CMD
  return 0;
}
