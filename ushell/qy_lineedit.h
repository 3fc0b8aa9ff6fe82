// qytool's own line editor: reads one line with a prompt, edits it in raw mode
// on capable terminals, completes and hints through the shell's callbacks and
// keeps a bounded history that persists in a file.
//
// The C-style entry points keep the names the shell has always called; the
// namespace below holds the building blocks behind them, so each can be driven
// on its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Candidates collected by the completion callback for one Tab press.
struct linenoiseCompletions {
    std::vector<std::string> cvec;
};

using linenoiseCompletionCallback = void(const char *buf, linenoiseCompletions *lc);
// Returns the hint shown after the typed text, or nullptr for none. The text
// is the callback's (the editor never frees it). color -1 means the default.
using linenoiseHintsCallback = const char *(const char *buf, int *color, int *bold);

void linenoiseSetCompletionCallback(linenoiseCompletionCallback *fn);
// Asked when a signal interrupts the wait for a key: true ends the line as a
// read error would (linenoise gives nullptr). The program uses it to leave
// the shell when it is about to end.
using linenoiseInterruptCheck = bool();
void linenoiseSetInterruptCheck(linenoiseInterruptCheck *fn);
void linenoiseSetHintsCallback(linenoiseHintsCallback *fn);
void linenoiseAddCompletion(linenoiseCompletions *lc, const char *str);

// Reads one line (without its line end) in a buffer the caller releases with
// linenoiseFree. nullptr means no line: end of input, Ctrl-D on an empty line,
// Ctrl-C (errno EAGAIN) or a read error.
char *linenoise(const char *prompt);
void linenoiseFree(void *line);

int linenoiseHistoryAdd(const char *line);
int linenoiseHistorySave(const char *filename);
int linenoiseHistoryLoad(const char *filename);

namespace qy_lineedit {

inline constexpr std::size_t kMaxLine = 4096;     // edit buffer, terminator included
inline constexpr std::size_t kHistoryMax = 100;   // entries kept in memory and file

class History {
public:
    // Adds a line unless it equals the newest entry; drops the oldest beyond
    // kHistoryMax. Returns whether the line was added.
    bool add(std::string_view line);
    // Writes every entry as one line to a file opened without following links.
    // -1 when the file cannot be opened or a line could not be written.
    int save(const char *path) const;
    // Adds each line of the file, cut at its first CR, else its first LF.
    int load(const char *path);

    std::size_t size() const { return entries_.size(); }
    const std::string &at(std::size_t i) const { return entries_.at(i); }  // 0 = oldest

private:
    std::deque<std::string> entries_;
};

History &global_history();

// Terminal types that cannot take the editing escapes.
bool term_is_unsupported(const char *term);

// Reads up to a newline or end of input without editing; the newline is not
// kept, a CR before it is. nullptr when end of input comes before any byte.
char *read_plain_line(std::FILE *in);

// Prints the prompt and reads at most kMaxLine - 1 characters, trailing CRs
// and LFs removed. nullptr at end of input.
char *read_dumb_line(std::FILE *in, std::FILE *out, const char *prompt);
// The raw-mode editor on the given descriptors, which are taken as they are
// (no terminal modes are changed): keys are read from in one byte at a time,
// the prompt, echo, hints and completions written to out, cols wide (0: 80).
// The line on Enter; nullptr as for linenoise.
char *edit_line(int in, int out, const char *prompt, std::size_t cols);

}  // namespace qy_lineedit
