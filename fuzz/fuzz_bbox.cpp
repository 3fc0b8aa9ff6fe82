// The card's memory as the black-box commands read it through BAR 0: any
// bytes at the rings, tables, records and the NP box, then one sub-command of
// prt_rv_bb or show_os_status over them, on an 8 MiB BAR of the EP4 function
// (so the EP4 window is walked too when no OS magic is present).
// Input: [u8 OS magic selector][u8 command selector]
//        [pieces of [u32 place selector][u16 n][n bytes]].
// The command selector picks one line of kCommands: each command copies large
// records out of the BAR, so running all of them on every input made one input
// cost as much as sixteen; the fuzzer still reaches each through its choice.
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_rv_bbox.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBar = 8u << 20;
uint8_t *g_card;   // the card's side of BAR 0: a writable mapping of resource0

// The places the commands read; a piece's selector picks one of them, so the
// fuzzer reaches each layout without searching 8 MiB.
const uint64_t kPlaces[] = {0x1C00,   0x100000, 0x10B000, 0x110000, 0x116000, 0x11D000, 0x11E000,
                            0x11F000, 0x120000, 0x140000, 0x200000, 0x20F000, 0x3E0000, 0x7F0000};

// The command lines after the PCI address; the seeds generator
// (fuzz/make_seeds.py, BBOX_COMMANDS) names them in this order.
constexpr size_t kMaxWords = 4;
const char *const kCommands[][kMaxWords] = {
    {"rumo", "zlog", "0x4000"},
    {"rumo", "thread_sched", "0x4000"},
    {"rumo", "bbox_data", "0x4000"},
    {"rumo", "irq_storm", "0x4000"},
    {"rumo", "irq_trace", "0x4000"},
    {"rumo", "np", "0x4000"},
    {"rumo", "thread_sched"},
    {"rumo", "irq_storm"},
    {"rumo", "dump_os", "0x6dff00", "0x100"},
    {"taln", "bbox_data"},
    {"taln", "np"},
    {"taln", "pstore"},
    {"scp", "bbox_log", "vorq"},
    {"scp", "bbox_log", "kazm"},
    {"scp", "bbox_log", "pyxl"},
    {"status"},
};
constexpr size_t kNumCommands = sizeof kCommands / sizeof kCommands[0];

void put_file(const std::string &path, const std::string &text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()))
        abort();
    close(fd);
}

void run(const char *const (&line)[kMaxWords])
{
    std::vector<char *> argv{const_cast<char *>("0000:84:00.1")};
    for (const char *w : line)
        if (w)
            argv.push_back(const_cast<char *>(w));
    qytool_cmd_ctx ctx{};
    ctx.argc = int(argv.size());
    argv.push_back(nullptr);
    ctx.argv = argv.data();
    if (std::string(line[0]) != "status")
        qytool_print_riscv_bb(&ctx);
    else
        qytool_show_os_status(&ctx);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    std::string d = qyfuzz::work_dir();
    for (const char *sub : {"/sys", "/sys/bus", "/sys/bus/pci", "/sys/bus/pci/devices",
                            "/sys/bus/pci/devices/0000:84:00.1"}) {
        d = std::string(qyfuzz::work_dir()) + sub;
        mkdir(d.c_str(), 0700);
    }
    put_file(d + "/vendor", "0x1e2b\n");
    put_file(d + "/device", "0x8050\n");
    put_file(d + "/resource", "0x00000000e0000000 0x00000000e07fffff 0x0000000000040200\n");
    std::string r0 = d + "/resource0";
    int fd = open(r0.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, kBar) != 0)
        abort();
    void *p = mmap(nullptr, kBar, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        abort();
    g_card = static_cast<uint8_t *>(p);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    uint8_t magic = in.take<uint8_t>();
    uint8_t command = in.take<uint8_t>();
    std::vector<std::pair<uint64_t, size_t>> touched;
    while (in.left() >= 6) {
        uint32_t sel = in.take<uint32_t>();
        std::vector<uint8_t> piece = in.chunk();
        uint64_t off = kPlaces[sel % (sizeof kPlaces / sizeof kPlaces[0])] + (sel >> 8) % 0x10000;
        if (piece.empty() || off + piece.size() > kBar)
            continue;
        memcpy(g_card + off, piece.data(), piece.size());
        touched.push_back({off, piece.size()});
    }
    uint32_t os = magic % 3 == 0 ? BB_TALN_MAGIC : magic % 3 == 1 ? BB_RUMO_MAGIC : 0;
    uint32_t saved;
    memcpy(&saved, g_card + BB_OS_MAGIC_OFF, 4);
    if (os)
        memcpy(g_card + BB_OS_MAGIC_OFF, &os, 4);

    run(kCommands[command % kNumCommands]);

    memcpy(g_card + BB_OS_MAGIC_OFF, &saved, 4);
    for (const auto &t : touched)
        memset(g_card + t.first, 0, t.second);
    return 0;
}
