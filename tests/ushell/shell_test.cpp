// The shell's line handling, dispatch, generic handler, completion, hints and
// help, through the same functions ushell_main runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ushell_test_support.h"

namespace ushell_test {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Clears the fakes' record before each test, so g_calls holds only that test's calls.
class ShellLineTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        g_calls.clear();
    }
    // Handles one line against the full table; returns what it printed.
    std::string handle(std::string line, bool *wants_exit = nullptr) {
        CaptureStdout();
        // line was taken by value, so the handler gets a writable copy it can split.
        bool exit_wanted = ushell_handle_line(kFullTable, line.data());
        if (wants_exit != nullptr) *wants_exit = exit_wanted;
        return GetCapturedStdout();
    }
};

// Only spaces split words. Other blanks are stripped only at the front, so a tab after a name
// leaves it unmatched. A CR after a digit ends the number, but a CR after a name is part of the
// name. The history gets the line minus its leading blanks.
TEST_F(ShellLineTest, SplitsAtSpacesOnlyAndSavesTheLineWithoutLeadingBlanks) {
    struct Case {
        const char *line;
        const char *out;        // printed text
        const char *target;     // called fake, "" for none
        std::vector<std::int64_t> args;
    } cases[] = {
        {"   CmdkMacShow 0", "", "CmdkMacShow", {0}},
        {"\t\v\f\r CmdkMacShow 3", "", "CmdkMacShow", {3}},
        {"CmdkMacShow  0", "", "CmdkMacShow", {0}},               // a run of spaces is one gap
        {"CmdkMacShow 5   ", "", "CmdkMacShow", {5}},             // trailing spaces make no word
        {"CmdkMacShow\t0", "command not found!\n", "", {}},        // a tab stays in its word
        {"cmdkmacshow 0", "command not found!\n", "", {}},         // names are case-sensitive
        {"CmdkSerdesShowCfg 0", "command not found!\n", "", {}},   // no row, no command
        {"CmdkPcsInfoShow 7\r", "", "CmdkPcsInfoShow", {7}},      // a CR after a number still converts
        {"CmdkMacShow\r", "command not found!\n", "", {}},         // a CR after a name does not match
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        g_calls.clear();
        EXPECT_EQ(handle(c.line), c.out);
        if (*c.target == '\0') {
            EXPECT_TRUE(g_calls.empty());
        } else {
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].target, c.target);
            EXPECT_EQ(g_calls[0].args, c.args);
        }
        std::string saved = c.line;
        // Rebuilds the saved form by dropping leading blanks of every kind, which is what the
        // history file must end with.
        saved.erase(0, saved.find_first_not_of(" \t\v\f\r\n"));
        EXPECT_EQ(last_history_line(), saved);
    }
}

TEST_F(ShellLineTest, PassesAtMostTwelveWords) {
    // The name plus 14 numbers make 15 words. Only the first 12 are passed on, so the last word is
    // "11".
    handle("SdsDbgLaneRegDump 1 2 3 4 5 6 7 8 9 10 11 12 13 14");
    ASSERT_EQ(g_calls.size(), 1u);
    ASSERT_EQ(g_calls[0].words.size(), 12u);
    EXPECT_EQ(g_calls[0].words[11], "11");
}

// A line whose first non-blank is '/' is echoed back as unrecognized. A blank line prints nothing.
// Neither is added to the history or the file, and neither calls anything.
TEST_F(ShellLineTest, BlankAndSlashLinesStayOutOfTheHistory) {
    handle("CmdkMacShow 1");
    std::string before = read_file(USHELL_HISTORY_FILE);
    std::size_t entries = qy_lineedit::global_history().size();

    EXPECT_EQ(handle("  /x"), "Unreconized command:   /x\n");
    EXPECT_EQ(handle("/"), "Unreconized command: /\n");
    EXPECT_EQ(handle(" \t \r"), "");
    EXPECT_EQ(handle(""), "");

    EXPECT_EQ(read_file(USHELL_HISTORY_FILE), before);
    EXPECT_EQ(qy_lineedit::global_history().size(), entries);
    EXPECT_EQ(g_calls.size(), 1u);
}

// Only a first word that is exactly "exit" asks to exit, and the line is still saved. As a later
// word, "exit" changes nothing.
TEST_F(ShellLineTest, ExitIsAskedForOnlyByTheFirstWord) {
    bool wants_exit = false;
    handle("exit", &wants_exit);
    EXPECT_TRUE(wants_exit);
    EXPECT_EQ(last_history_line(), "exit");
    handle("  exit now please", &wants_exit);
    EXPECT_TRUE(wants_exit);
    EXPECT_EQ(last_history_line(), "exit now please");
    EXPECT_EQ(handle("exitx", &wants_exit), "command not found!\n");
    EXPECT_FALSE(wants_exit);
    EXPECT_EQ(handle("help exit", &wants_exit).rfind("Available commands:\n", 0), 0u);
    EXPECT_FALSE(wants_exit);
}

// The word count must equal the fake's parameter count. Each word is read as a decimal after
// leading blanks, stops at the first non-digit, and gives 0 when there are no digits. The result
// is then cut to the parameter's width, so 257 into u8 is 1, 300 is 44, and -1 into u32 is
// 0xFFFFFFFF.
TEST_F(ShellLineTest, GenericHandlerChecksCountConvertsAndTruncates) {
    struct Case {
        const char *line;
        const char *out;
        std::vector<std::int64_t> args;  // empty: nothing called
    } cases[] = {
        {"CmdkMacShow", "parameters number of func should be 1!\n", {}},
        {"CmdkMacShow 1 2", "parameters number of func should be 1!\n", {}},
        {"SdsDbgLaneHistRate 0 1", "parameters number of func should be 3!\n", {}},
        {"CmdkMacShow abc", "", {0}},
        {"CmdkMacShow 256", "", {0}},          // u8 chip id
        {"CmdkMacShow 257", "", {1}},
        {"CmdkPcsInfoShow 256", "", {256}},    // u32 chip id
        {"CmdkPcsInfoShow -1", "", {0xFFFFFFFF}},
        {"CmdkPcsInfoShow +12abc", "", {12}},
        {"CmdkPcsInfoShow \t42", "", {42}},    // blanks before the digits
        {"CmdkPcsInfoShow 0x10", "", {0}},     // decimal only
        {"RdlMacLaneValidInfoSet 300 5 1", "", {44, 5, 1}},
        {"SdsDbgLaneHistRate 0 3 19", "", {0, 3, 19}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        g_calls.clear();
        EXPECT_EQ(handle(c.line), c.out);
        if (c.args.empty()) {
            EXPECT_TRUE(g_calls.empty());
        } else {
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].args, c.args);
        }
    }
}

TEST(ShellHelp, ListsTheRowsAfterTheHelpRowsWithTheirHints) {
    CaptureStdout();
    spm_print_help(kFullTable);
    std::string out = GetCapturedStdout();
    std::vector<std::string> lines;
    for (std::size_t p = 0, nl; (nl = out.find('\n', p)) != std::string::npos; p = nl + 1)
        lines.push_back(out.substr(p, nl - p));
    // One header line plus the 20 table rows after the two help rows, so lines[k] is table row k +
    // 1, shown as four spaces, the name and its hint.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(lines[0], "Available commands:");
    EXPECT_EQ(lines[1], "    SerdesLaneCfgValid <udChipId> <udLaneId>");
    EXPECT_EQ(lines[15], "    SdsDbgLaneHistRate <udChipId> <udLaneId> <eRateSel>    #eRateSel 15/17/19  10G/25G/50G");
    EXPECT_EQ(lines[20], "    CmdkPcsEthLaneDebugInfoShow <udChipId> <udPcsLaneIndex>");
}

TEST(ShellHelp, TheShellsOwnTableAnswersHelpAndDashH) {
    for (const char *name : {"help", "-h"}) {
        std::string line = std::string(name) + " any words";
        std::vector<char *> words;
        // strtok splits the copy in place, so the words point into line and stay valid while it
        // does.
        for (char *w = std::strtok(line.data(), " "); w; w = std::strtok(nullptr, " ")) words.push_back(w);
        CaptureStdout();
        processInput(words.data(), static_cast<int>(words.size()));
        std::string out = GetCapturedStdout();
        EXPECT_EQ(out.rfind("Available commands:\n", 0), 0u) << name;
    }
}

// The result is copied out before lc goes out of scope.
std::vector<std::string> complete(const char *buf) {
    linenoiseCompletions lc;
    spm_complete(kFullTable, buf, &lc);
    return lc.cvec;
}

// A name is offered once for each prefix length, from the typed length down to 1, that it shares
// with the buffer. "Cmdk" matches all six Cmdk names at lengths 4, 3, 2 and 1, giving 24 entries.
TEST(ShellCompletion, OffersNamesOncePerMatchingPrefixLength) {
    const std::vector<std::string> cmdk = {"CmdkMacShow", "CmdkPcsInfoShow", "CmdkMacCntShowAll",
                                           "CmdkMacCntClrAll", "CmdkPcsLaneSdsStatusShow",
                                           "CmdkPcsEthLaneDebugInfoShow"};
    std::vector<std::string> want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), cmdk.begin(), cmdk.end());
    EXPECT_EQ(complete("Cmdk"), want);

    EXPECT_TRUE(complete("x").empty());
    EXPECT_TRUE(complete("").empty());
    // Longest shared prefix first, then every name sharing the shorter one.
    EXPECT_EQ(complete("Se"), (std::vector<std::string>{
        "SerdesLaneCfgValid", "SerdesLaneCfgValid", "SdsDbgLaneShowAllStat", "SdsDbgLaneHistRate",
        "SdsDbgLaneHistBer", "SdsDbgLaneRegDump", "SdsDbgLaneTxFreqMeter", "SdsDbgLaneRxFreqMeter"}));
    // A name shorter than the typed text never matches at the full length.
    EXPECT_EQ(complete("helpme"), (std::vector<std::string>{"help", "help", "help", "help"}));
}

TEST(ShellCompletion, TheShellsOwnCallbackUsesItsTable) {
    linenoiseCompletions lc;
    completion("he", &lc);
    // In the shell's own table "he" matches only "help", at lengths 2 and 1.
    EXPECT_EQ(lc.cvec, (std::vector<std::string>{"help", "help"}));
}

TEST(ShellHints, OnlyTheExactNameGetsItsHint) {
    struct Case {
        const char *buf;
        const char *hint;  // nullptr: none
    } cases[] = {
        {"SdsDbgLaneHistBer", " <udChipId> <udLaneId> <ubNrz>    #ubNrz 0/1  PAM4/NRZ"},
        {"SdsDbgLaneHistBer ", nullptr},
        {"SdsDbgLaneHistBer 0", nullptr},
        {"SdsDbgLaneHistBe", nullptr},
        {"sdsdbglanehistber", nullptr},
        {"CmdkMacShow", " <udChipId>"},
        {"spm_port_flow_ctrl_get_tiny", " <phyport>"},
        {"RdlMacLaneValidInfoSet", " <udChipId> <udXmacLaneId> <udIsValid>"},
        {"HalPcsLaneValidInfoSet", " <udChipId> <udLaneIndex> <udIsValid>"},
        {"RdlMacIntStatusShow", " <udChipId> <udMacId>"},
        {"CmdkPcsLaneSdsStatusShow", " <udChipId> <udEcpcsId>"},
        {"HalPcsEthLaneSerdesFreqShow", " <udChipId> <udPcsLaneIndex>"},
        {"help", nullptr},
        {"-h", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buf);
        // color and bold start at values a hint never sets, so the checks show that a hint
        // overwrites both.
        int color = -1, bold = 7;
        const char *got = hints(c.buf, &color, &bold);
        if (c.hint == nullptr) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.hint);
            EXPECT_EQ(color, 35);
            EXPECT_EQ(bold, 0);
        }
    }
    // Every listed row of the table has a hint.
    for (std::size_t i = 2; i < std::size(kFullTable); ++i) {
        int color, bold;
        EXPECT_NE(hints(kFullTable[i].name, &color, &bold), nullptr) << kFullTable[i].name;
    }
}

// ushell_main itself, in a child process reading a pipe.
class ShellMainTest : public TempDirTest {};

// The help list of the shell's own table, whatever rows it has.
std::string own_help() {
    CaptureStdout();
    spm_print_help(spm_command_table());
    return GetCapturedStdout();
}

TEST_F(ShellMainTest, EndOfInputReturnsZero) {
    // The child exits 7 only if ushell_main returned 0, which sets a normal return apart from the
    // process ending with 0. In plain mode no prompt is printed, so the output is just help's.
    ChildResult r = run_in_child("help\n", [] { return ushell_main(0, nullptr) == 0 ? 7 : 1; });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 7);  // returned 0 rather than ending the process
    EXPECT_EQ(r.out, own_help());
    EXPECT_EQ(last_history_line(), "help");

    // With empty input the shell returns 0 at once and prints nothing.
    r = run_in_child("", [] { return ushell_main(0, nullptr) == 0 ? 7 : 1; });
    EXPECT_EQ(WEXITSTATUS(r.status), 7);
    EXPECT_EQ(r.out, "");
}

TEST_F(ShellMainTest, ExitEndsTheProcessWithZeroAfterSavingTheLine) {
    for (const char *line : {"exit\n", "exit now\n"}) {
        std::string input = std::string(line) + "help\n";
        // Exit ends the process with 0 after the exit line is saved, so the help line after it
        // never runs.
        ChildResult r = run_in_child(input, [] {
            ushell_main(0, nullptr);
            return 3;  // not reached when exit ends the process
        });
        ASSERT_TRUE(WIFEXITED(r.status)) << line;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << line;
        EXPECT_EQ(r.out, "") << line;  // the help line after it never ran
        EXPECT_EQ(last_history_line() + "\n", line);
    }
}

TEST_F(ShellMainTest, PlainInputKeepsTheCarriageReturnInTheLastWord) {
    // "help\r" names nothing. "-h \r" splits at the space into "-h" and a lone CR word, so it
    // still prints help.
    ChildResult r = run_in_child("help\r\n-h \r\n", [] { return ushell_main(0, nullptr); });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    // "help\r" names no command; "-h" with a lone CR word is still help.
    EXPECT_EQ(r.out, "command not found!\n" + own_help());
}

TEST_F(ShellMainTest, LoadsTheHistoryOfEarlierRuns) {
    // History from an earlier run is loaded first and saved back, so the file holds the old lines
    // followed by the new one.
    write_file(USHELL_HISTORY_FILE, "first\nsecond\n");
    ChildResult r = run_in_child("help\n", [] { return ushell_main(0, nullptr); });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    std::string text = read_file(USHELL_HISTORY_FILE);
    EXPECT_NE(text.find("first\nsecond\nhelp\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace ushell_test
