// The interactive shell "qyspm> " that a qytool run ends in.
#pragma once

#include <cstddef>
#include <span>

#include "qy_lineedit.h"

int ushell_main(int argc, char **argv);

inline constexpr std::size_t SPM_CMD_NAME_LEN = 64;
inline constexpr int SPM_MAX_WORDS = 12;
inline constexpr const char *USHELL_PROMPT = "qyspm> ";
inline constexpr const char *USHELL_HISTORY_FILE = "history.txt";

// A handler gets the words of the line (word 0 is the command name) and their
// count including word 0. Its result is not used: handlers print their own.
using spm_handler = int (*)(char **words, int count);

struct spm_command {
    char name[SPM_CMD_NAME_LEN];
    spm_handler handler;
};

// The shell's command table, defined in ushell_cmds.cpp; read in row order.
extern const spm_command spm_command_array[];
extern const std::size_t spm_command_array_len;
inline std::span<const spm_command> spm_command_table() {
    return {spm_command_array, spm_command_array_len};
}

// The callbacks and handlers of the shell, working on spm_command_array.
void processInput(char **words, int count);
void completion(const char *buf, linenoiseCompletions *lc);
const char *hints(const char *buf, int *color, int *bold);
int print_help_info(char **words, int count);
// The handler of CmdkSerdesShowCfg, which no row reaches.
int qyspm_CmdkSerdesShowCfg(char **words, int count);

// The same work on a given table; the entry points above pass the shell's own.
void spm_dispatch(std::span<const spm_command> table, char **words, int count);
void spm_complete(std::span<const spm_command> table, const char *buf, linenoiseCompletions *lc);
void spm_print_help(std::span<const spm_command> table);

// One line as the editor returned it: history, splitting and dispatch. The
// line is split in place. Returns true when the line asks the shell to exit.
bool ushell_handle_line(std::span<const spm_command> table, char *line);
