/*
 * Runs the interactive command loop: the line editor is given the completion and hint callbacks,
 * and history is loaded from and saved to a file. Each line read is trimmed, recorded in history,
 * split into space-separated words and dispatched by name to the first matching row of the command
 * table. Lookup, completion and the help list all walk the same table in row order. The argument
 * hints come from a separate name-keyed table and are shown only when the typed text equals a
 * command name exactly.
 */
#include "ushell.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr const char *kHintChipLane = " <udChipId> <udLaneId>";
constexpr const char *kHintPhyport = " <phyport>";
constexpr const char *kHintChip = " <udChipId>";
constexpr const char *kHintPcsLane = " <udChipId> <udPcsLaneIndex>";

struct spm_hint {
    const char *name;
    const char *hint;
};

// Argument hints shown after a command name typed alone; "help" and "-h"
// have none.
constexpr spm_hint kHintTable[] = {
    {"SerdesLaneCfgValid", kHintChipLane},
    {"SdsDbgLaneShowAllStat", kHintChipLane},
    {"SdsDbgLaneRegDump", kHintChipLane},
    {"SdsDbgLaneTxFreqMeter", kHintChipLane},
    {"SdsDbgLaneRxFreqMeter", kHintChipLane},
    {"dbg_spm_port_valid_set", kHintPhyport},
    {"spm_port_mac_stats_get_tiny", kHintPhyport},
    {"spm_port_flow_ctrl_get_tiny", kHintPhyport},
    {"CmdkMacShow", kHintChip},
    {"CmdkPcsInfoShow", kHintChip},
    {"CmdkMacCntShowAll", kHintChip},
    {"CmdkMacCntClrAll", kHintChip},
    {"RdlMacLaneValidInfoSet", " <udChipId> <udXmacLaneId> <udIsValid>"},
    {"HalPcsLaneValidInfoSet", " <udChipId> <udLaneIndex> <udIsValid>"},
    {"RdlMacIntStatusShow", " <udChipId> <udMacId>"},
    {"CmdkPcsLaneSdsStatusShow", " <udChipId> <udEcpcsId>"},
    {"HalPcsEthLaneSerdesFreqShow", kHintPcsLane},
    {"CmdkPcsEthLaneDebugInfoShow", kHintPcsLane},
    {"SdsDbgLaneHistRate", " <udChipId> <udLaneId> <eRateSel>    #eRateSel 15/17/19  10G/25G/50G"},
    {"SdsDbgLaneHistBer", " <udChipId> <udLaneId> <ubNrz>    #ubNrz 0/1  PAM4/NRZ"},
};

constexpr int kHintColor = 35;

// Rows before this one are the help rows and are not listed by help.
constexpr std::size_t kFirstListedRow = 2;

// Linear exact-match search; returns null when no entry matches, which both the help list and the
// editor treat as no hint.
const char *hint_for(const char *name) {
    for (const spm_hint &h : kHintTable)
        if (std::strcmp(name, h.name) == 0) return h.hint;
    return nullptr;
}

bool is_leading_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct line_free {
    void operator()(char *p) const { linenoiseFree(p); }
};

}  // namespace

void spm_dispatch(std::span<const spm_command> table, char **words, int count) {
    if (count < 1) return;
    for (const spm_command &row : table) {
        // The first row with this name wins, so a later row with a duplicate name is never
        // reached.
        if (std::strcmp(words[0], row.name) == 0) {
            row.handler(words, count);
            return;
        }
    }
    std::printf("command not found!\n");
}

// An empty buffer gives no candidates, since k starts at 0 and the loop never runs. For "Cmdk",
// k=4 adds each name starting "Cmdk", then k=3 to 1 add those again along with any names starting
// "Cmd", "Cm" or "C".
void spm_complete(std::span<const spm_command> table, const char *buf,
                  linenoiseCompletions *lc) {
    // Longest shared prefix first; a name comes again for every shorter
    // prefix it shares, which is how the candidate list has always looked.
    for (std::size_t k = std::strlen(buf); k >= 1; --k) {
        for (const spm_command &row : table) {
            if (std::strlen(row.name) >= k && std::strncmp(buf, row.name, k) == 0)
                linenoiseAddCompletion(lc, row.name);
        }
    }
}

void spm_print_help(std::span<const spm_command> table) {
    std::printf("Available commands:\n");
    // Each listed row prints its name, followed by its hint if there is one.
    for (std::size_t i = kFirstListedRow; i < table.size(); ++i) {
        const char *hint = hint_for(table[i].name);
        std::printf("    %s%s\n", table[i].name, hint != nullptr ? hint : "");
    }
}

bool ushell_handle_line(std::span<const spm_command> table, char *line) {
    char *text = line;
    while (*text != '\0' && is_leading_blank(*text)) ++text;
    // A blank or all-whitespace line is neither recorded nor dispatched.
    if (*text == '\0') return false;
    if (*text == '/') {
        std::printf("Unreconized command: %s\n", line);
        return false;
    }

    // History takes the line before splitting, because the splitting below writes NULs into it and
    // would cut the stored text to its first word.
    linenoiseHistoryAdd(text);
    linenoiseHistorySave(USHELL_HISTORY_FILE);

    // Words are separated by spaces only: a tab belongs to its word.
    std::array<char *, SPM_MAX_WORDS> words{};
    int count = 0;
    bool first = true;
    // Runs of spaces collapse: "CmdkMacShow  0 " gives two words, "CmdkMacShow" and "0".
    for (char *p = text; *p != '\0';) {
        if (*p == ' ') {
            *p++ = '\0';
            continue;
        }
        char *word = p;
        while (*p != '\0' && *p != ' ') ++p;
        if (*p == ' ') *p++ = '\0';
        // "exit" ends the shell only as the first word; later on a line it is just an argument.
        if (first && std::strcmp(word, "exit") == 0) return true;
        first = false;
        // Words past the twelfth are dropped silently, so a handler expecting more sees a wrong
        // count.
        if (count < SPM_MAX_WORDS) words[count++] = word;
    }
    spm_dispatch(table, words.data(), count);
    return false;
}

void processInput(char **words, int count) { spm_dispatch(spm_command_table(), words, count); }

void completion(const char *buf, linenoiseCompletions *lc) {
    spm_complete(spm_command_table(), buf, lc);
}

const char *hints(const char *buf, int *color, int *bold) {
    const char *hint = hint_for(buf);
    // Only an exact name gets a hint; "CmdkMacShow " with a trailing space shows none.
    if (hint == nullptr) return nullptr;
    *color = kHintColor;
    *bold = 0;
    return hint;
}

int print_help_info(char **, int) {
    spm_print_help(spm_command_table());
    return 0;
}

int ushell_main(int, char **) {
    linenoiseSetCompletionCallback(completion);
    linenoiseSetHintsCallback(hints);
    linenoiseHistoryLoad(USHELL_HISTORY_FILE);
    for (;;) {
        std::unique_ptr<char, line_free> line(linenoise(USHELL_PROMPT));
        // A null line from the editor ends the loop and the shell returns 0.
        if (!line) return 0;
        if (ushell_handle_line(spm_command_table(), line.get())) {
            // std::exit does not run destructors of locals, so the line is freed first.
            line.reset();
            std::exit(0);
        }
    }
}
