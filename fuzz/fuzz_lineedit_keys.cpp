// The line editor's raw-mode key handling: any byte sequence a terminal can
// send (escapes, control keys, Tab completion, history browsing), with the
// shell's own completion and hint callbacks.
// Input: [u8 terminal width][keys].
#include "fuzz_input.h"

#include "qy_lineedit.h"
#include "ushell.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_null = -1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (g_null < 0)
        abort();
    linenoiseSetCompletionCallback(completion);
    linenoiseSetHintsCallback(hints);
    for (const char *h : {"help", "-h", "help -h"})
        linenoiseHistoryAdd(h);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    size_t cols = in.take<uint8_t>();
    // The keys wait in a pipe as they would in the terminal's queue; the end
    // of the pipe is the end of input.
    std::vector<uint8_t> keys = in.bytes(32768);
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        abort();
    if (!keys.empty() && write(p[1], keys.data(), keys.size()) != ssize_t(keys.size()))
        abort();
    close(p[1]);
    char *line = qy_lineedit::edit_line(p[0], g_null, "qyspm> ", cols);
    linenoiseFree(line);
    close(p[0]);
    return 0;
}
