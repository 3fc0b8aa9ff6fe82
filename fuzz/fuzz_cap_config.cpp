// rdma_data_cap's JSON capture configuration, read from a file into the
// record the provider receives, for each capture position.
// Input: [u8 capture position][the file's bytes].
#include "fuzz_input.h"

#include "cap_config.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char tmpl[] = "/tmp/qyfuzz_cap.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        abort();
    close(fd);
    g_path = tmpl;
    atexit([] { unlink(g_path.c_str()); });
    if (!freopen("/dev/null", "w", stdout))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    uint8_t position = in.take<uint8_t>();
    std::vector<uint8_t> file = in.rest();
    int fd = open(g_path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        abort();
    if (!file.empty() && write(fd, file.data(), file.size()) != ssize_t(file.size()))
        abort();
    close(fd);
    cap_cfg cfg{};
    cfg.cap_position = position % 4;
    parse_input_json(g_path.c_str(), &cfg);
    return 0;
}
