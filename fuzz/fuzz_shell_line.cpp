// The shell's handling of one typed line (splitting, the "/" and "exit"
// rules, history, dispatch through the command table), and the history
// file as the shell loads it at start into the history its lines join.
// Input: [u16 n][history file bytes][lines, one per LF].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "ushell.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
qytool_cmd_ctx g_ctx;
std::string g_hist;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    // Commands that touch the card go through the driver road, which this
    // platform refuses; a saved history lands in the private folder.
    static char dev[] = "eth0";
    g_ctx.dev = dev;
    g_ctx.dev_kind = QYTOOL_DEV_NIC;
    g_cmd_context = &g_ctx;
    if (chdir(qyfuzz::work_dir()) != 0)
        abort();
    g_hist = std::string(qyfuzz::work_dir()) + "/loaded.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    std::vector<uint8_t> file = in.chunk();
    int fd = open(g_hist.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        abort();
    if (!file.empty() && write(fd, file.data(), file.size()) != ssize_t(file.size()))
        abort();
    close(fd);
    // Each input is a session of its own: the shell starts from the history
    // file it loads, not from the lines of earlier inputs (which would also
    // make every save of a later input write a full history).
    qy_lineedit::global_history() = qy_lineedit::History{};
    qy_lineedit::global_history().load(g_hist.c_str());

    std::vector<uint8_t> rest = in.rest();
    std::string text(rest.begin(), rest.end());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The editor hands over at most a 4095-character line without its end.
        std::string line = text.substr(start, end - start).substr(0, qy_lineedit::kMaxLine - 1);
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        if (ushell_handle_line(spm_command_table(), buf.data()))
            break;
        start = end + 1;
    }
    return 0;
}
