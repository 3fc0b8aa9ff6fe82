// The firmware update's chunked sending path, measured two ways:
//
// - The command as it runs: the update's own data step with the pause it
//   keeps after each chunk for the card's flash (5 ms on Taln, 10 ms on
//   Rumo), over the PCI road on the real clock. Its bound is one chunk per
//   pause (100 a second on this Rumo card); ratio_to_pause_bound is the
//   command's chunks per second against it.
// - The channel without that pause: one 16 MiB entry over the PCI road and
//   over the driver road in-process. Each chunk is one synchronous exchange
//   polling the valid bit every 100 us, so 10,000 exchanges a second is the
//   bound (ratio_to_poll_bound). No run of the command reaches this rate:
//   it shows what the channel could carry, not what an update takes.
#include "bench_sim_pci.h"
#include "qy_platform.h"
#include "qytool.h"
#include "qytool_bar_chan.h"
#include "qytool_fw_pkg.h"
#include "qytool_fwupdate.h"
#include "qytool_msg.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_flash.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

extern std::atomic<int64_t> fw_chunk_pause_override_us;

namespace {

constexpr uint32_t kEntry = 16u << 20;
// The paced run sends a smaller entry: 517 chunks take about 5 s at 10 ms each.
constexpr uint32_t kPacedEntry = 1u << 20;
std::string g_dir, g_root, g_pkg, g_paced_pkg;

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A Rumo version package whose one entry is `entry` bytes of data at offset 0x1000.
bool write_package(const std::string &path, uint32_t entry)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<uint8_t> hdr(2000, 0);
    memcpy(&hdr[4], "JVQY-FW-QYV2200-bench", 21);
    put32(&hdr[68], 1);
    put32(&hdr[72], 0x1000);
    put32(&hdr[76], entry);
    put32(&hdr[80], 4);
    std::vector<uint8_t> data(entry);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 131 + (i >> 11));
    bool ok = ftruncate(fd, 0x13C0100 + entry) == 0 && pwrite(fd, hdr.data(), hdr.size(), 256) == 2000 &&
              pwrite(fd, data.data(), data.size(), 256 + 0x1000) == ssize_t(data.size());
    ::close(fd);
    return ok;
}

bool make_packages()
{
    char tmpl[] = "/tmp/qyfwbench.XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    g_dir = tmpl;
    g_root = g_dir + "/root";
    g_pkg = g_dir + "/JVQY-FW-QYV2200-bench.bin";
    g_paced_pkg = g_dir + "/JVQY-FW-QYV2200-paced.bin";
    return write_package(g_pkg, kEntry) && write_package(g_paced_pkg, kPacedEntry);
}

char g_dev_nic[] = "eth0";
char *g_words[] = {nullptr, nullptr};

// The update's state as it stands when entry 0 has been erased: the data step
// is next. paced: the command's own pause after each chunk; else none.
bool prepare_update(qytool_cmd_ctx *ctx, const std::string &pkg = g_pkg, bool paced = false)
{
    g_words[0] = const_cast<char *>(pkg.c_str());
    ctx->argv = g_words;
    ctx->argc = 1;
    upd_info.ctx = ctx;
    upd_info.bin_type = QY_BIN_VERPKG;
    upd_info.fw_part.store(1);
    upd_info.cur_partition.store(1);
    fw_chunk_pause_override_us.store(paced ? -1 : 0);
    return qytool_get_qy_pkt_info(1) == 0;
}

// Runs the data step once with the bar's output sent to /dev/null.
bool send_entry()
{
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    upd_info.idx.store(0);
    qytool_fw_fsm_set(UPD_DATA_SEND);
    qytool_fw_data_sendto_riscv();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(null);
    return qytool_fw_fsm_get() == UPD_CRC_REQ;
}

// bound_per_s: the chunks a second the run can reach at best (0: none printed).
void report(benchmark::State &state, uint32_t entry, double seconds_per_entry, double bound_per_s,
            const char *ratio_name)
{
    double chunks = double((entry + FW_CHUNK_DATA_MAX - 1) / FW_CHUNK_DATA_MAX);
    state.counters["MB_per_s"] = double(entry) / 1e6 / seconds_per_entry;
    if (bound_per_s > 0) {
        state.counters["chunks_per_s"] = chunks / seconds_per_entry;
        state.counters[ratio_name] = chunks / seconds_per_entry / bound_per_s;
    }
}

constexpr double kPollBound = 1e6 / BAR_SYNC_POLL_US;

void BM_FwUpdateDriverRoad(benchmark::State &state)
{
    sim_card_reset();
    sim_script().sys_root = g_root;
    sim_script().os_type = 1;
    sim_platform_install();
    static qytool_cmd_ctx ctx{};
    ctx.dev = g_dev_nic;
    ctx.dev_kind = QYTOOL_DEV_NIC;
    if (jvqy_tools_socket_init(&ctx, 0) != 0 || !prepare_update(&ctx)) {
        state.SkipWithError("the driver road did not open");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        uint64_t t0 = qyp_system_ops()->now_ns();
        if (!send_entry()) {
            state.SkipWithError("the data step failed");
            break;
        }
        total += double(qyp_system_ops()->now_ns() - t0) / 1e9;
    }
    report(state, kEntry, total / double(state.iterations()), 0, "");
}

struct pci_road : bench_sim_pci {
    pci_road() : bench_sim_pci(g_root, QY_OS_RUMO)
    {
        ctx->os_type = QY_OS_RUMO;
        ok = ok && prepare_update(ctx);
        jvqy_rx_poll_tick_set(100);
    }
};

// One simulated card on the PCI road for both runs.
pci_road &the_pci_road()
{
    static pci_road road;
    return road;
}

// Seconds the data step takes for one entry, averaged over the iterations; 0 on failure.
double time_entries(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        uint64_t t0 = qyp_now_ns();
        if (!send_entry()) {
            state.SkipWithError("the data step failed");
            return 0;
        }
        total += double(qyp_now_ns() - t0) / 1e9;
    }
    return total / double(state.iterations());
}

// The channel without the card's pause, against the poll bound.
void BM_FwUpdatePciRoadNoPause(benchmark::State &state)
{
    pci_road &road = the_pci_road();
    if (!road.ok || !prepare_update(road.ctx)) {
        state.SkipWithError("the PCI road did not open");
        return;
    }
    if (double s = time_entries(state))
        report(state, kEntry, s, kPollBound, "ratio_to_poll_bound");
}

// The command's own sending, with its pause after each chunk, against the
// bound that pause sets.
void BM_FwUpdatePciRoadAsCommand(benchmark::State &state)
{
    pci_road &road = the_pci_road();
    if (!road.ok || !prepare_update(road.ctx, g_paced_pkg, true)) {
        state.SkipWithError("the PCI road did not open");
        return;
    }
    double pause_us = road.ctx->os_type == QY_OS_TALN ? 5000 : 10000;
    if (double s = time_entries(state))
        report(state, kPacedEntry, s, 1e6 / pause_us, "ratio_to_pause_bound");
    fw_chunk_pause_override_us.store(0);
}

BENCHMARK(BM_FwUpdateDriverRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FwUpdatePciRoadAsCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FwUpdatePciRoadNoPause)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (!make_packages()) {
        fprintf(stderr, "cannot write the package under /tmp\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(g_pkg.c_str());
    unlink(g_paced_pkg.c_str());
    return 0;
}
