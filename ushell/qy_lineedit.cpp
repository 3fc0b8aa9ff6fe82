/*
 * Reads one line of input for the shell in one of three ways: plain reads when stdin is not a
 * terminal, prompt-and-fgets for terminal types in term_is_unsupported, and otherwise the raw-mode
 * editor. In the raw path, read_raw_line switches the terminal to raw mode, copies the global
 * History into an EditState, and runs edit_loop. edit_loop reads one byte at a time and hands keys
 * to small editing helpers, each of which ends in refresh to redraw the line. The completion, hint
 * and interrupt callbacks, the saved terminal settings and the single History instance are
 * file-wide state shared by the C-style entry points. Every returned line is a malloc copy that
 * the caller releases with linenoiseFree.
 */
#include "qy_lineedit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qy_lineedit {
namespace {

// Set through the linenoiseSet… functions. While the completion callback is null, Tab is inserted
// as an ordinary character; while the hints callback is null, no hint is drawn and Enter skips its
// final redraw.
linenoiseCompletionCallback *g_completion_cb = nullptr;
linenoiseHintsCallback *g_hints_cb = nullptr;

// The terminal settings to go back to. The restore may run from exit() on any
// thread (other threads of the program end the process), so the flag that
// says they are valid is atomic and published after the settings are stored.
termios g_orig_termios;
std::atomic<bool> g_raw_active{false};
// Only the first successful pass through enable_raw_mode registers the exit handler, so it runs
// once however many lines are read.
bool g_atexit_registered = false;

// Control keys are the letter's code minus 64, e.g. Ctrl-A = 1 and Ctrl-W = 23. Enter arrives as
// CR (13) because raw mode clears ICRNL.
constexpr char kKeyCtrlA = 1, kKeyCtrlB = 2, kKeyCtrlC = 3, kKeyCtrlD = 4, kKeyCtrlE = 5,
               kKeyCtrlF = 6, kKeyCtrlH = 8, kKeyTab = 9, kKeyCtrlK = 11, kKeyCtrlL = 12,
               kKeyEnter = 13, kKeyCtrlU = 21, kKeyCtrlW = 23, kKeyEsc = 27,
               kKeyBackspace = 127;

// Uses malloc so that linenoiseFree, which calls std::free, can release the result. On failure it
// sets ENOMEM so callers see nullptr with a meaningful errno.
char *dup_line(std::string_view s) {
    auto *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (p == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

// Loops over partial writes and retries on EINTR. It returns false on any other error, and the
// remaining text is then left unwritten.
bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Loaded again at each EINTR, so a check installed while a read is already waiting takes effect at
// the next interrupted read.
std::atomic<linenoiseInterruptCheck *> g_interrupt_check{nullptr};

// One byte from the terminal; false at end of input, on a read error, or on
// a signal once the interrupt check says the line is over.
bool read_key(int fd, char &c) {
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) {
            linenoiseInterruptCheck *check = g_interrupt_check.load();
            if (check && check()) return false;
            continue;
        }
        return false;
    }
}

// Acts only while the flag says raw mode is on, so the atexit call after a normal restore does
// nothing. The flag is cleared only if tcsetattr succeeded, which leaves a later attempt possible.
void disable_raw_mode(int fd) {
    if (g_raw_active.load(std::memory_order_acquire) &&
        tcsetattr(fd, TCSAFLUSH, &g_orig_termios) != -1)
        g_raw_active.store(false, std::memory_order_release);
}

void restore_terminal_at_exit() { disable_raw_mode(STDIN_FILENO); }

// The original settings are saved before changing anything. The changes turn off input
// translation, output post-processing, echo, line buffering and signal keys, so each key, Ctrl-C
// included, reaches read as bytes. VMIN 1 with VTIME 0 makes read block until one byte arrives.
// The flag is published only after the new settings are in place.
bool enable_raw_mode(int fd) {
    if (!isatty(fd)) {
        errno = ENOTTY;
        return false;
    }
    if (!g_atexit_registered) {
        std::atexit(restore_terminal_at_exit);
        g_atexit_registered = true;
    }
    if (tcgetattr(fd, &g_orig_termios) == -1) {
        errno = ENOTTY;
        return false;
    }
    termios raw = g_orig_termios;
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSAFLUSH, &raw) < 0) {
        errno = ENOTTY;
        return false;
    }
    g_raw_active.store(true, std::memory_order_release);
    return true;
}

// Falls back to 80 columns when the ioctl fails or reports 0, as on a pipe.
std::size_t terminal_columns(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == -1 || ws.ws_col == 0) return 80;
    return ws.ws_col;
}

// The aggregate initializers in read_raw_line and edit_line list values in exactly this member
// order, so they must change together with it.
struct EditState {
    int in;
    int out;
    std::string_view prompt;
    std::string buf;          // never longer than kMaxLine - 1
    std::size_t pos = 0;      // cursor, 0..buf.size()
    std::size_t cols = 80;
    // Working copy of the history with the line being typed as its newest
    // entry, so browsing and editing old lines leaves the real history alone.
    std::vector<std::string> hist;
    std::size_t hist_back = 0;  // 0 = the line being typed
};

// Draws a hint only if the prompt plus the visible text leaves room, and cuts the hint to the
// remaining columns. Bold without a colour becomes colour 37. With bold 1 and colour 35 the prefix
// is "\033[1;35;49m", and a reset follows the text.
void append_hint(const EditState &s, std::size_t shown, std::string &ab) {
    if (g_hints_cb == nullptr || s.prompt.size() + shown >= s.cols) return;
    int color = -1;
    int bold = 0;
    const char *hint = g_hints_cb(s.buf.c_str(), &color, &bold);
    if (hint == nullptr) return;
    std::size_t room = s.cols - (s.prompt.size() + shown);
    std::size_t len = std::min(std::strlen(hint), room);
    if (bold == 1 && color == -1) color = 37;
    bool styled = color != -1 || bold != 0;
    if (styled) ab += "\033[" + std::to_string(bold) + ";" + std::to_string(color) + ";49m";
    ab.append(hint, len);
    if (styled) ab += "\033[0m";
}

// Redraws the prompt and the part of the line that fits around the cursor.
void refresh(const EditState &s, bool with_hints = true) {
    std::size_t plen = s.prompt.size();
    std::size_t start = 0;
    std::size_t len = s.buf.size();
    std::size_t pos = s.pos;
    // Drops characters from the left until the cursor sits before the last column. Example: cols
    // 10, prompt 2, a 12-char buffer and pos 12 give start 5, pos 7 (column 9) and len 7, which
    // the next loop leaves alone because 2 + 7 ≤ 10.
    while (pos > 0 && plen + pos >= s.cols) {
        ++start;
        --len;
        --pos;
    }
    while (len > 0 && plen + len > s.cols) --len;

    // The whole redraw goes out in one write: CR, prompt, visible text, hint, erase to end of
    // line, CR again, then a move right by plen + pos columns to place the cursor.
    std::string ab = "\r";
    ab += s.prompt;
    ab.append(s.buf, start, len);
    if (with_hints) append_hint(s, len, ab);
    ab += "\x1b[0K\r";
    if (plen + pos > 0) ab += "\x1b[" + std::to_string(plen + pos) + "C";
    write_all(s.out, ab);
}

void beep(const EditState &s) { write_all(s.out, "\x07"); }

// A full buffer drops the key silently, which keeps buf within kMaxLine - 1 so the result fits the
// buffers of the other readers.
void insert_char(EditState &s, char c) {
    if (s.buf.size() >= kMaxLine - 1) return;
    s.buf.insert(s.pos, 1, c);
    ++s.pos;
    refresh(s);
}

void backspace(EditState &s) {
    if (s.pos == 0) return;
    s.buf.erase(s.pos - 1, 1);
    --s.pos;
    refresh(s);
}

void delete_at_cursor(EditState &s) {
    if (s.pos >= s.buf.size()) return;
    s.buf.erase(s.pos, 1);
    refresh(s);
}

// Out-of-range targets are ignored, so Right and Ctrl-F can pass pos + 1 at the end of the line
// without any check.
void move_to(EditState &s, std::size_t pos) {
    if (pos == s.pos || pos > s.buf.size()) return;
    s.pos = pos;
    refresh(s);
}

// Skips the spaces to the left of the cursor, then the word before them. For "show port  " with
// the cursor at the end, this erases from index 5 and leaves "show ".
void delete_prev_word(EditState &s) {
    std::size_t end = s.pos;
    std::size_t p = s.pos;
    while (p > 0 && s.buf[p - 1] == ' ') --p;
    while (p > 0 && s.buf[p - 1] != ' ') --p;
    s.buf.erase(p, end - p);
    s.pos = p;
    refresh(s);
}

// older = true moves towards the oldest entry.
void history_step(EditState &s, bool older) {
    // With only the slot for the typed line there is nothing to browse. Before moving, the current
    // text is stored into its slot, so edits to old lines survive browsing within this call.
    // Example: 3 entries with hist_back 1 address index 1.
    if (s.hist.size() <= 1) return;
    s.hist[s.hist.size() - 1 - s.hist_back] = s.buf;
    if (older) {
        if (s.hist_back + 1 >= s.hist.size()) return;
        ++s.hist_back;
    } else {
        if (s.hist_back == 0) return;
        --s.hist_back;
    }
    s.buf = s.hist[s.hist.size() - 1 - s.hist_back];
    // History entries added through linenoiseHistoryAdd can be longer than the buffer allows, so
    // they are cut to keep the length limit of buf.
    if (s.buf.size() > kMaxLine - 1) s.buf.resize(kMaxLine - 1);
    s.pos = s.buf.size();
    refresh(s);
}

// Cycles through the candidates on Tab. Returns the key that ended the cycle
// for the caller to handle, 0 when nothing is left to handle, -1 when input
// ended.
int complete_line(EditState &s) {
    // Index i runs over 0..n, where n stands for the text as typed. With two candidates, Tab shows
    // 0, 1, the typed text (with a beep), then 0 again. Candidates are drawn from a copy, so s
    // changes only when a key other than Tab or Esc accepts one.
    linenoiseCompletions lc;
    g_completion_cb(s.buf.c_str(), &lc);
    if (lc.cvec.empty()) {
        beep(s);
        return 0;
    }
    const std::size_t n = lc.cvec.size();
    std::size_t i = 0;
    for (;;) {
        if (i < n) {
            EditState shown = s;
            shown.buf = lc.cvec[i].substr(0, kMaxLine - 1);
            shown.pos = shown.buf.size();
            refresh(shown);
        } else {
            refresh(s);
        }
        char c = 0;
        if (!read_key(s.in, c)) return -1;
        if (c == kKeyTab) {
            i = (i + 1) % (n + 1);
            if (i == n) beep(s);
            continue;
        }
        if (c == kKeyEsc) {
            // Back to the typed text; the escape still starts a key sequence.
            if (i < n) refresh(s);
            return static_cast<unsigned char>(c);
        }
        // The accepting key is returned and then handled normally by edit_loop, so Enter submits
        // the completed line at once.
        if (i < n) {
            s.buf = lc.cvec[i].substr(0, kMaxLine - 1);
            s.pos = s.buf.size();
        }
        return static_cast<unsigned char>(c);
    }
}

// Handles the rest of an escape sequence; false when input ended.
bool handle_escape(EditState &s) {
    // Reads the two bytes after ESC. "[3~" deletes at the cursor; "[1~"/"[7~" and "[4~"/"[8~" mean
    // Home and End; "[A" to "[D" are the arrows; "[H", "[F", "OH" and "OF" are Home and End. Any
    // other sequence is consumed and ignored.
    char seq[3] = {};
    if (!read_key(s.in, seq[0]) || !read_key(s.in, seq[1])) return false;
    if (seq[0] == '[') {
        if (seq[1] >= '0' && seq[1] <= '9') {
            if (!read_key(s.in, seq[2])) return false;
            if (seq[2] != '~') return true;
            switch (seq[1]) {
            case '3': delete_at_cursor(s); break;
            case '1': case '7': move_to(s, 0); break;
            case '4': case '8': move_to(s, s.buf.size()); break;
            default: break;
            }
            return true;
        }
        switch (seq[1]) {
        case 'A': history_step(s, true); break;
        case 'B': history_step(s, false); break;
        case 'C': move_to(s, s.pos + 1); break;
        case 'D': if (s.pos > 0) move_to(s, s.pos - 1); break;
        case 'H': move_to(s, 0); break;
        case 'F': move_to(s, s.buf.size()); break;
        default: break;
        }
    } else if (seq[0] == 'O') {
        if (seq[1] == 'H') move_to(s, 0);
        if (seq[1] == 'F') move_to(s, s.buf.size());
    }
    return true;
}

// The raw-mode editing loop. True with the line in s.buf on Enter; false for
// no line (errno EAGAIN after Ctrl-C).
bool edit_loop(EditState &s) {
    if (!write_all(s.out, s.prompt)) return false;
    for (;;) {
        char key = 0;
        if (!read_key(s.in, key)) return false;
        // Converted through unsigned char so bytes of 128 and above, such as UTF-8, reach the
        // default case and are inserted instead of matching the control codes.
        int c = static_cast<unsigned char>(key);
        // complete_line hands back the key that ended the cycle, and that key falls through to the
        // switch below.
        if (c == kKeyTab && g_completion_cb != nullptr) {
            c = complete_line(s);
            if (c < 0) return false;
            if (c == 0) continue;
        }
        switch (c) {
        case kKeyEnter:
            if (g_hints_cb != nullptr) refresh(s, false);  // leave no hint behind
            return true;
        case kKeyCtrlC:
            errno = EAGAIN;
            return false;
        case kKeyBackspace:
        case kKeyCtrlH:
            backspace(s);
            break;
        case kKeyCtrlD:
            // On an empty line this ends input without setting errno; otherwise it deletes the
            // character under the cursor.
            if (s.buf.empty()) return false;
            delete_at_cursor(s);
            break;
        case kKeyCtrlA: move_to(s, 0); break;
        case kKeyCtrlE: move_to(s, s.buf.size()); break;
        case kKeyCtrlB: if (s.pos > 0) move_to(s, s.pos - 1); break;
        case kKeyCtrlF: move_to(s, s.pos + 1); break;
        case kKeyCtrlK:
            s.buf.erase(s.pos);
            refresh(s);
            break;
        case kKeyCtrlU:
            s.buf.clear();
            s.pos = 0;
            refresh(s);
            break;
        case kKeyCtrlW: delete_prev_word(s); break;
        case kKeyCtrlL:
            // Moves the cursor home and clears the screen, then redraws the prompt line at the
            // top.
            write_all(s.out, "\x1b[H\x1b[2J");
            refresh(s);
            break;
        case kKeyEsc:
            if (!handle_escape(s)) return false;
            break;
        default:
            // All other control bytes are dropped. Tab gets here only when no completion callback
            // is set.
            if (c >= 32 || c == kKeyTab) insert_char(s, static_cast<char>(c));
            break;
        }
    }
}

// Copies the history oldest first and then adds an empty slot for the typed line. The finished
// line is not added to the history here; callers do that with linenoiseHistoryAdd.
bool edit_with_history(EditState &s) {
    const History &h = global_history();
    s.hist.reserve(h.size() + 1);
    for (std::size_t i = 0; i < h.size(); ++i) s.hist.push_back(h.at(i));
    s.hist.emplace_back();
    return edit_loop(s);
}

char *read_raw_line(const char *prompt) {
    EditState s{STDIN_FILENO, STDOUT_FILENO, prompt, {}, 0, 80, {}, 0};
    s.cols = terminal_columns(STDOUT_FILENO);
    if (!enable_raw_mode(STDIN_FILENO)) return nullptr;
    bool got = edit_with_history(s);
    // errno is saved because restoring the terminal and writing the newline may change it. It is
    // put back only on failure, so a caller still sees EAGAIN after Ctrl-C.
    int saved_errno = errno;
    disable_raw_mode(STDIN_FILENO);
    write_all(STDOUT_FILENO, "\n");
    if (!got) {
        errno = saved_errno;
        return nullptr;
    }
    return dup_line(s.buf);
}

}  // namespace

// A cols value of 0 means 80. Unlike read_raw_line, this writes no newline after the line.
char *edit_line(int in, int out, const char *prompt, std::size_t cols) {
    EditState s{in, out, prompt, {}, 0, cols == 0 ? 80 : cols, {}, 0};
    if (!edit_with_history(s)) return nullptr;
    return dup_line(s.buf);
}

bool History::add(std::string_view line) {
    // Only a repeat of the newest entry is refused, so "a", "b", "a" keeps all three. Dropping
    // from the front keeps at most kHistoryMax entries.
    if (!entries_.empty() && entries_.back() == line) return false;
    entries_.emplace_back(line);
    if (entries_.size() > kHistoryMax) entries_.pop_front();
    return true;
}

int History::save(const char *path) const {
    // qytool runs as root in a directory others may write to: never follow
    // a link planted under the history's name.
    mode_t old_mask = umask(0177);
    // With umask 0177, a newly created file gets mode 0600. The fchmod below also brings an
    // already existing file to 0600, since the mode argument of open applies only when the file is
    // created.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    umask(old_mask);
    if (fd < 0) return -1;
    if (fchmod(fd, 0600) == -1) {
        std::fputs("chmod failed!", stdout);
        std::fflush(stdout);
    }
    int rc = 0;
    // A failed line does not stop the loop: later lines are still written, and the -1 is reported
    // at the end.
    for (const std::string &e : entries_) {
        std::string line = e + "\n";
        if (!write_all(fd, line)) {
            std::fputs("write err!", stdout);
            std::fflush(stdout);
            rc = -1;
        }
    }
    if (::close(fd) != 0) rc = -1;
    return rc;
}

int History::load(const char *path) {
    int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    std::FILE *fp = fdopen(fd, "r");
    if (fp == nullptr) {
        ::close(fd);
        return -1;
    }
    // Lines longer than kMaxLine - 1 arrive in several chunks, and each chunk becomes its own
    // entry. "a\r\n" is stored as "a". Through add, consecutive duplicates are skipped and only
    // the newest kHistoryMax entries remain.
    char chunk[kMaxLine];
    while (std::fgets(chunk, sizeof chunk, fp) != nullptr) {
        char *cut = std::strchr(chunk, '\r');
        if (cut == nullptr) cut = std::strchr(chunk, '\n');
        if (cut != nullptr) *cut = '\0';
        add(chunk);
    }
    int rc = std::ferror(fp) ? -1 : 0;
    std::fclose(fp);
    return rc;
}

History &global_history() {
    static History history;
    return history;
}

bool term_is_unsupported(const char *term) {
    // A missing TERM counts as supported, so the raw editor is tried.
    if (term == nullptr) return false;
    for (const char *t : {"dumb", "cons25", "emacs", "vt102"})
        if (strcasecmp(term, t) == 0) return true;
    return false;
}

// The flag tells an empty line ("\n" gives "") apart from end of input. A last line without a
// newline is still returned.
char *read_plain_line(std::FILE *in) {
    std::string line;
    int c;
    bool any = false;
    while ((c = std::getc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!any) return nullptr;
    return dup_line(line);
}

char *read_dumb_line(std::FILE *in, std::FILE *out, const char *prompt) {
    std::fputs(prompt, out);
    std::fflush(out);
    char buf[kMaxLine];
    // Anything beyond kMaxLine - 1 characters stays in the stream and is read by the next call.
    if (std::fgets(buf, sizeof buf, in) == nullptr) return nullptr;
    std::size_t len = std::strlen(buf);
    while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r')) buf[--len] = '\0';
    return dup_line(std::string_view(buf, len));
}

}  // namespace qy_lineedit

void linenoiseSetCompletionCallback(linenoiseCompletionCallback *fn) {
    qy_lineedit::g_completion_cb = fn;
}

void linenoiseSetHintsCallback(linenoiseHintsCallback *fn) { qy_lineedit::g_hints_cb = fn; }

void linenoiseSetInterruptCheck(linenoiseInterruptCheck *fn) { qy_lineedit::g_interrupt_check.store(fn); }

void linenoiseAddCompletion(linenoiseCompletions *lc, const char *str) {
    lc->cvec.emplace_back(str);
}

char *linenoise(const char *prompt) {
    // Handlers print through stdio; show their text before the prompt.
    std::fflush(stdout);
    // When stdin is not a terminal, no prompt is printed and the line is read without editing.
    if (!isatty(STDIN_FILENO)) return qy_lineedit::read_plain_line(stdin);
    if (qy_lineedit::term_is_unsupported(std::getenv("TERM")))
        return qy_lineedit::read_dumb_line(stdin, stdout, prompt);
    return qy_lineedit::read_raw_line(prompt);
}

void linenoiseFree(void *line) { std::free(line); }

// Returns 1 when the line was added and 0 when it repeats the newest entry.
int linenoiseHistoryAdd(const char *line) {
    return qy_lineedit::global_history().add(line) ? 1 : 0;
}

int linenoiseHistorySave(const char *filename) {
    return qy_lineedit::global_history().save(filename);
}

int linenoiseHistoryLoad(const char *filename) {
    return qy_lineedit::global_history().load(filename);
}
