// The card's side of fput, flash and reset: the answers of the host driver
// to the requests (the file-system handshake's accept word among them), the
// card events 10, 14 and 17 that drive the exchanges, and the reset's inputs
// (sysfs device names, setpci's output).
// Input: [u8 mode][u16 n][n bytes: a device name][u16 n][n bytes: setpci
// output], then ioctl answers as qytool_fuzz_platform reads them, interleaved
// with events [u8 op][u16 n][n event bytes] until the input ends.
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_fput.h"
#include "qytool_msg.h"
#include "qytool_mts.h"
#include "qytool_reset.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string text_of(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()).c_str(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    // Local files (the put's file, the dump file) lie in the working directory.
    if (chdir(qyfuzz::work_dir()) != 0)
        abort();
    int fd = open("fz.bin", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::vector<uint8_t> bytes(2100, 0x5a);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        abort();
    close(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    uint8_t mode = in.take<uint8_t>();
    pci_bdf b;
    qytool_pci_name_parse(text_of(in.chunk()).c_str(), &b);
    uint16_t v;
    qytool_reset_hex16_parse(text_of(in.chunk()).c_str(), &v);

    qyfuzz::answer_ioctls_from(in);
    static qytool_cmd_ctx ctx;
    static char dev[] = "eth0";
    ctx = qytool_cmd_ctx{};
    ctx.dev = dev;
    ctx.ioctl_fd = 3;
    ctx.pid = 4242;
    ctx.dev_kind = QYTOOL_DEV_NIC;
    char w_part[] = "ver_token", w_file[] = "fz.bin", w_path[] = "/data/fz.bin";
    char w_r[] = "-r", w_w[] = "-w", w_addr[] = "0x1000", w_len[] = "16", w_dump[] = "dump.bin", w_word[] = "a5";
    char *flash_put[] = {w_part, w_file, nullptr};
    char *fs_put[] = {w_path, nullptr};
    char *raw_read[] = {w_r, w_addr, w_len, w_dump, nullptr};
    char *raw_write[] = {w_w, w_addr, w_len, w_word, w_word, w_word, w_word, nullptr};
    qyfuzz::run_to_end([&] {
        switch (mode % 4) {
        case 0: ctx.argc = 2; ctx.argv = flash_put; mts_do_fput(&ctx); break;
        case 1: ctx.argc = 1; ctx.argv = fs_put; mts_do_fput(&ctx); break;
        case 2: ctx.argc = 4; ctx.argv = raw_read; mts_fput_flh_arg_parse(&ctx); mts_flh_dump(&ctx); break;
        default: ctx.argc = 7; ctx.argv = raw_write; mts_fput_flh_arg_parse(&ctx); mts_flh_write(&ctx); break;
        }
    });
    while (in.left()) {
        uint8_t op = in.take<uint8_t>();
        std::vector<uint8_t> ev = in.chunk();
        uint16_t len = uint16_t(ev.size());
        const uint8_t *p = ev.empty() ? nullptr : ev.data();
        qyfuzz::run_to_end([&] {
            switch (op % 3) {
            case 0: mts_fput_recv_cb(p, len); break;
            case 1: mts_fput_flash_recv_cb(p, len); break;
            default: mts_fput_fs_recv_cb(p, len); break;
            }
        });
    }
    qyfuzz::set_ioctl(nullptr);
    return 0;
}
