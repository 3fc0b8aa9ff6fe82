// The stand-in debug shell's registrations of the diagnostics: one function
// per module registers every command of that module under its own name, so
// `npsdk::shell_run` finds it. Only the tests' stand-in shell needs these; the
// modules' archives know nothing of any shell.
#ifndef DPP_DIAG_SHELL_H
#define DPP_DIAG_SHELL_H

#include "npsdk_types.h"

u32 dpp_nppu_diag_shell_init(void);
u32 dpp_trpg_diag_shell_init(void);
u32 dpp_se_diag_shell_init(void);
u32 dpp_ram_diag_shell_init(void);
u32 dpp_ppu_diag_shell_init(void);
u32 dpp_oam_diag_shell_init(void);
u32 dpp_mcode_diag_shell_init(void);
u32 dpp_tm_diag_shell_init(void);

#endif
