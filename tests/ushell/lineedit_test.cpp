// The line editor: history rules and file, plain and dumb-terminal reads, and
// raw-mode editing on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "qy_lineedit.h"
#include "ushell_test_support.h"

namespace ushell_test {
namespace {

using qy_lineedit::History;

// Copies the entries in index order, where index 0 is the oldest one still kept.
std::vector<std::string> entries(const History &h) {
    std::vector<std::string> v;
    for (std::size_t i = 0; i < h.size(); ++i) v.push_back(h.at(i));
    return v;
}

// add returns false only when the line repeats the newest entry. At kHistoryMax entries the oldest
// is dropped, so after 105 adds "0" to "4" are gone and "5" is first.
TEST(LineEditHistory, SkipsARepeatOfTheNewestAndKeepsAHundred) {
    History h;
    EXPECT_TRUE(h.add("a"));
    EXPECT_FALSE(h.add("a"));
    EXPECT_TRUE(h.add("b"));
    EXPECT_TRUE(h.add("a"));  // only the newest entry is compared
    EXPECT_EQ(entries(h), (std::vector<std::string>{"a", "b", "a"}));

    History full;
    for (int i = 0; i < 105; ++i) full.add(std::to_string(i));
    ASSERT_EQ(full.size(), qy_lineedit::kHistoryMax);
    EXPECT_EQ(full.at(0), "5");
    EXPECT_EQ(full.at(99), "104");
}

class LineEditHistoryFile : public TempDirTest {};

TEST_F(LineEditHistoryFile, SavesOneLinePerEntryWithModeSixHundred) {
    History h;
    h.add("CmdkMacShow 0");
    h.add("help");

    // A zero umask means the 0600 result must come from save itself. The second umask call returns
    // the mask in force after save, which proves save put 0 back.
    mode_t old_mask = umask(0);
    EXPECT_EQ(h.save("history.txt"), 0);
    EXPECT_EQ(umask(old_mask), 0u);  // the save put the caller's mask back
    EXPECT_EQ(read_file("history.txt"), "CmdkMacShow 0\nhelp\n");
    struct stat st{};
    ASSERT_EQ(stat("history.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A file left with wider permissions is narrowed and rewritten whole.
    ASSERT_EQ(chmod("history.txt", 0666), 0);
    History shorter;
    shorter.add("x");
    // Saving one entry over a two-line file leaves only that entry, so the file is truncated
    // rather than overwritten in place.
    EXPECT_EQ(shorter.save("history.txt"), 0);
    EXPECT_EQ(read_file("history.txt"), "x\n");
    ASSERT_EQ(stat("history.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Each line ends at its first CR, or at its first LF if it has no CR. That makes "three\rjunk"
// load as "three", while an empty line still becomes an entry. A 5000-byte line is split into 4095
// + 905 entries, and a last line with no line end is kept.
TEST_F(LineEditHistoryFile, LoadCutsAtTheFirstCrElseLfInChunksOf4095) {
    std::string long_line(5000, 'L');
    write_file("history.txt", "one\r\ntwo\nthree\rjunk\nfour\n\nfour\n" + long_line + "\nlast");
    History h;
    EXPECT_EQ(h.load("history.txt"), 0);
    EXPECT_EQ(entries(h), (std::vector<std::string>{"one", "two", "three", "four", "", "four",
                                                    std::string(4095, 'L'), std::string(905, 'L'),
                                                    "last"}));
    History none;
    EXPECT_EQ(none.load("missing.txt"), -1);
    EXPECT_EQ(none.size(), 0u);
}

// Both save and load refuse a symlink at the history path, so the link's target keeps its text and
// nothing is loaded.
TEST_F(LineEditHistoryFile, DoesNotFollowALinkNamedLikeTheHistory) {
    write_file("target.txt", "secret\n");
    ASSERT_EQ(symlink("target.txt", "history.txt"), 0);
    History h;
    h.add("CmdkMacShow 0");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(h.save("history.txt"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // silent
    EXPECT_EQ(read_file("target.txt"), "secret\n");

    History loaded;
    EXPECT_EQ(loaded.load("history.txt"), -1);
    EXPECT_EQ(loaded.size(), 0u);
}

TEST_F(LineEditHistoryFile, UnopenableFileFailsSilently) {
    History h;
    h.add("x");
    ::testing::internal::CaptureStdout();
    // The path's directory does not exist, so the open fails, and save prints nothing.
    EXPECT_EQ(h.save("no_such_dir/history.txt"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(LineEditHistoryFile, EachFailedLineIsReportedAndTheSaveGoesOn) {
    // A file-size limit of ten bytes takes the first two five-byte lines only.
    ChildResult r = run_in_child("", [] {
        // Ignoring SIGXFSZ turns an over-limit write into a failed write instead of a killed
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // "aaaa\n" and "bbbb\n" fill the 10 bytes exactly, so both later lines fail, each printing
        // "write err!", and save returns -1.
        rlimit lim{10, 10};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 9;
        History h;
        for (const char *e : {"aaaa", "bbbb", "cccc", "dddd"}) h.add(e);
        return h.save("history.txt") == -1 ? 0 : 8;
    });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(r.out, "write err!write err!");
    EXPECT_EQ(read_file("history.txt"), "aaaa\nbbbb\n");
}

// The match is case-insensitive but must be exact, so "dumber" can edit. An empty or null TERM
// also counts as able to edit.
TEST(LineEditTerm, TerminalsThatCannotEdit) {
    for (const char *t : {"dumb", "DUMB", "cons25", "Emacs", "vt102", "VT102"})
        EXPECT_TRUE(qy_lineedit::term_is_unsupported(t)) << t;
    for (const char *t : {"xterm", "vt100", "dumber", "", "linux"})
        EXPECT_FALSE(qy_lineedit::term_is_unsupported(t)) << t;
    EXPECT_FALSE(qy_lineedit::term_is_unsupported(nullptr));
}

// Feeds text to reader through a memory stream until the reader returns null, freeing each line
// with linenoiseFree. text is taken by value so the stream works on a copy owned by this call.
std::vector<std::string> read_all(std::string text, char *(*reader)(std::FILE *)) {
    std::vector<std::string> lines;
    std::FILE *f = fmemopen(text.data(), text.size(), "r");
    for (char *l; (l = reader(f)) != nullptr; linenoiseFree(l)) lines.emplace_back(l);
    std::fclose(f);
    return lines;
}

// A plain read keeps the CR, empty lines and the unended last line, and it does not split a
// 10000-character line.
TEST(LineEditPlainRead, KeepsCarriageReturnsAndTheLastUnendedLine) {
    EXPECT_EQ(read_all("CmdkMacShow 7\r\n\nlast", qy_lineedit::read_plain_line),
              (std::vector<std::string>{"CmdkMacShow 7\r", "", "last"}));
    EXPECT_TRUE(read_all("", qy_lineedit::read_plain_line).empty());
    std::string huge(10000, 'w');
    EXPECT_EQ(read_all(huge + "\n", qy_lineedit::read_plain_line), std::vector<std::string>{huge});
}

// A dumb read prints the prompt to its output stream and trims the trailing CRs and LF, but not
// spaces. Like the history load, it splits a 5000-character line into 4095 + 905.
TEST(LineEditDumbRead, PrintsThePromptAndTrimsLineEnds) {
    auto dumb = [](std::FILE *in) {
        // The lambda must capture nothing so that +dumb becomes the function pointer read_all
        // takes, which is why the buffer is a static local.
        static char sink[64];
        std::FILE *out = fmemopen(sink, sizeof sink, "w");
        char *l = qy_lineedit::read_dumb_line(in, out, "qyspm> ");
        std::fclose(out);
        EXPECT_STREQ(sink, "qyspm> ");
        return l;
    };
    std::string long_line(5000, 'k');
    EXPECT_EQ(read_all("help  \r\r\n" + long_line + "\n", +dumb),
              (std::vector<std::string>{"help  ", std::string(4095, 'k'), std::string(905, 'k')}));
}

// Raw-mode editing: a child reads one line on a pseudo-terminal while the
// test types keys into it once the prompt shows.
void full_table_completion(const char *buf, linenoiseCompletions *lc) {
    // Gives spm_complete the completion-callback shape linenoise expects, bound to the full test
    // table.
    spm_complete(kFullTable, buf, lc);
}

struct PtyRun {
    std::string screen;  // everything the child wrote to the terminal
    std::string result;  // the line read, or "(none)" with " EAGAIN" after Ctrl-C
};

// The child reads with the shell's hints and the full table's completion.
std::string read_one_line() {
    linenoiseSetCompletionCallback(full_table_completion);
    linenoiseSetHintsCallback(hints);
    // A hundred entries of its own push out whatever the test process had.
    for (int i = 0; i < 98; ++i) linenoiseHistoryAdd(("h" + std::to_string(i)).c_str());
    linenoiseHistoryAdd("older cmd");
    linenoiseHistoryAdd("newest cmd");
    // errno is cleared first so an EAGAIN seen after a null line comes from this read, where
    // Ctrl-C sets it.
    errno = 0;
    char *line = linenoise("qyspm> ");
    int err = errno;
    std::string result = line != nullptr ? line : err == EAGAIN ? "(none) EAGAIN" : "(none)";
    linenoiseFree(line);
    return result;
}

// Each batch of keys is typed once the shell has shown one more fresh prompt
// (leaving raw mode discards keys typed ahead, as terminals do).
PtyRun run_on_pty(const char *term, const std::vector<std::string> &batches,
                  const std::function<std::string()> &body = read_one_line) {
    PtyRun run;
    int master = -1;
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    // Flushing before the fork stops buffered output from being written a second time by the
    // child.
    std::fflush(nullptr);
    // The child gets the pseudo-terminal, at 24 rows by 80 columns, as its terminal. The parent
    // keeps the master side.
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return run;
    if (pid == 0) {
        setenv("TERM", term, 1);
        std::string result = body();
        // The result is framed as RESULT<...> so the parent can pick it out of the screen text.
        // _exit skips the test framework's shutdown in the child.
        std::printf("\nRESULT<%s>\n", result.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    // Non-blocking, so a read with nothing waiting returns EAGAIN and the loop goes back to poll.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const std::string prompt = "qyspm> ";
    std::size_t prompts = 0, scan_from = 0, batch = 0, sent = 0;
    // idle counts 100 ms polls with no event and resets on any event, so the loop gives up after
    // 100 quiet polls.
    for (int idle = 0; idle < 100;) {  // at most ten seconds without progress
        // Batch k is typed only once k + 1 prompts have appeared. For example, the second batch
        // waits for the prompt shown after the first line is handled.
        bool can_type = batch < batches.size() && prompts > batch;
        pollfd p{master, static_cast<short>(POLLIN | (can_type ? POLLOUT : 0)), 0};
        if (poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        idle = 0;
        if (p.revents & POLLIN) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) run.screen.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EAGAIN) break;
            // A redraw writes the prompt after a CR; a fresh prompt follows anything else.
            for (std::size_t at; (at = run.screen.find(prompt, scan_from)) != std::string::npos;) {
                if (at == 0 || run.screen[at - 1] != '\r') ++prompts;
                scan_from = at + 1;
            }
            // Only the last prompt.size() - 1 bytes are rescanned, so a prompt cut across two
            // reads is still found exactly once. With 10 bytes read and a 7-byte prompt, scanning
            // resumes at 4.
            if (run.screen.size() >= prompt.size()) scan_from = std::max(scan_from, run.screen.size() - prompt.size() + 1);
        } else if (p.revents & POLLOUT) {
            const std::string &keys = batches[batch];
            // Keys go out at most 64 bytes per write, and sent keeps track of a partly written
            // batch.
            ssize_t n = write(master, keys.data() + sent, std::min<std::size_t>(keys.size() - sent, 64));
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (sent == keys.size()) {
                ++batch;
                sent = 0;
            }
        } else if (p.revents & (POLLHUP | POLLERR)) {
            break;
        }
    }
    // Closing the master first lets a child that is still blocked end before waitpid reaps it.
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    auto b = run.screen.find("RESULT<");
    auto e = run.screen.rfind('>');
    // The 7 skips "RESULT<". Taking the last '>' keeps any '>' that appears inside the result. If
    // the marker never showed up, result stays empty.
    if (b != std::string::npos && e != std::string::npos && e > b) run.result = run.screen.substr(b + 7, e - b - 7);
    return run;
}

TEST(LineEditRawMode, CompletesWithTabShowsTheHintAndReturnsOnEnter) {
    // Tab completes "CmdkMacSh" to "CmdkMacShow", and the hint is drawn after it in color 35 and
    // then reset.
    PtyRun r = run_on_pty("xterm", {"CmdkMacSh\t\r"});
    EXPECT_EQ(r.result, "CmdkMacShow");
    EXPECT_NE(r.screen.find("qyspm> "), std::string::npos);
    EXPECT_NE(r.screen.find("qyspm> CmdkMacShow\033[0;35;49m <udChipId>\033[0m"), std::string::npos)
        << r.screen;
}

TEST(LineEditRawMode, KeysEditTheLine) {
    const std::string many(5000, 'a');
    std::string up_past_oldest;
    for (int i = 0; i < 105; ++i) up_past_oldest += "\x1b[A";
    up_past_oldest += "\r";
    struct Case {
        const char *name;
        std::string keys;
        std::string result;
    } cases[] = {
        {"second tab takes the next candidate", "CmdkMacC\t\t\r", "CmdkMacCntClrAll"},
        {"tab wraps back to the typed text", "dbg\t\t\t\t\r", "dbg"},
        {"tab cycles on after the wrap", "dbg\t\t\t\t\t\r", "dbg_spm_port_valid_set"},
        {"tab without candidates keeps the text", "xyz\t\r", "xyz"},
        {"escape ends cycling on the typed text", "CmdkMacC\t\x1b[D!\r", "CmdkMac!C"},
        {"ctrl-c gives no line", "abc\x03", "(none) EAGAIN"},
        {"ctrl-d on an empty line gives no line", "\x04", "(none)"},
        {"ctrl-d deletes under the cursor", "abc\x02\x02\x04\r", "ac"},
        {"left arrow and insert", "helo\x1b[Dl\r", "hello"},
        {"backspace and ctrl-h", "helpxy\x7f\x08\r", "help"},
        {"ctrl-a and ctrl-e", "elp\x01h\x05!\r", "help!"},
        {"home, end and delete", "bc\x1b[Ha\x1b[Fd\x1b[H\x1b[3~\r", "bcd"},
        {"right arrow and ctrl-f", "ac\x01\x1b[C\x06\x02" "b\r", "abc"},
        {"ctrl-k kills to the end", "abcdef\x01\x06\x06\x0b\r", "ab"},
        {"ctrl-u kills the line", "abc\x15xy\r", "xy"},
        {"ctrl-w deletes the previous word", "CmdkMacShow 12  \x17\r", "CmdkMacShow "},
        {"ctrl-l redraws", "ab\x0c\r", "ab"},
        {"up recalls the newest entry", "\x1b[A\r", "newest cmd"},
        {"up twice recalls the older entry", "\x1b[A\x1b[A\r", "older cmd"},
        {"up stops at the oldest entry", up_past_oldest, "h0"},
        {"down comes back to the typed text", "typed\x1b[A\x1b[B\r", "typed"},
        {"the buffer holds 4095 characters", many + "\r", std::string(4095, 'a')},
        {"control characters are not inserted", "a\x10\x0e" "b\r", "ab"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh child and terminal, so no edit or history state carries over.
        PtyRun r = run_on_pty("xterm", {c.keys});
        EXPECT_EQ(r.result, c.result) << c.name;
    }
}

class ShellOnTerminal : public TempDirTest {};

TEST_F(ShellOnTerminal, TabCompletesACommandAndCtrlCEndsTheShellWithZero) {
    // "\x03" is typed only after the prompt that follows help's output, and Ctrl-C then makes
    // ushell_main return 0.
    PtyRun r = run_on_pty("xterm", {"he\t\r", "\x03"}, [] { return std::to_string(ushell_main(0, nullptr)); });
    EXPECT_EQ(r.result, "0");
    EXPECT_NE(r.screen.find("qyspm> help"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Available commands:"), std::string::npos) << r.screen;
    EXPECT_EQ(last_history_line(), "help");
}

TEST(LineEditRawMode, TheBellRingsWhenNothingCompletes) {
    PtyRun r = run_on_pty("xterm", {"xyz\t\r"});
    // With no candidate for "xyz", tab writes a BEL character to the terminal.
    EXPECT_NE(r.screen.find('\a'), std::string::npos);
}

TEST(LineEditRawMode, DumbTerminalsReadAPlainLine) {
    // The terminal check ignores case, so "EMACS" also gets a plain read. The tab stays in the
    // line and no escape sequence is written.
    for (const char *term : {"dumb", "EMACS"}) {
        PtyRun r = run_on_pty(term, {"CmdkMacSh\tx\n"});
        EXPECT_EQ(r.result, "CmdkMacSh\tx") << term;
        EXPECT_EQ(r.screen.find("\033["), std::string::npos) << term;  // no escapes
    }
}

}  // namespace
}  // namespace ushell_test
