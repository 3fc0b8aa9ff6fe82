// The firmware update's chunked sending path at the speed the channel allows:
// one 16 MiB package entry sent by the update's own data step, over the PCI
// road to the simulated card on the real clock (the card's 5 or 10 ms pacing
// left out: it is the card's flash pace, not the channel's), and over the
// driver road in-process.
//
// Each chunk is one synchronous exchange; those poll the valid bit every
// 100 us, so 10,000 exchanges a second is the bound the PCI figures are
// printed against (ratio = chunks per second / 10,000).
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
std::string g_dir, g_root, g_pkg;

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A Rumo version package whose one entry is 16 MiB of data at offset 0x1000.
bool make_package()
{
    char tmpl[] = "/tmp/qyfwbench.XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    g_dir = tmpl;
    g_root = g_dir + "/root";
    g_pkg = g_dir + "/JVQY-FW-QYV2200-bench.bin";
    int fd = ::open(g_pkg.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<uint8_t> hdr(2000, 0);
    memcpy(&hdr[4], "JVQY-FW-QYV2200-bench", 21);
    put32(&hdr[68], 1);
    put32(&hdr[72], 0x1000);
    put32(&hdr[76], kEntry);
    put32(&hdr[80], 4);
    std::vector<uint8_t> data(kEntry);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 131 + (i >> 11));
    bool ok = ftruncate(fd, 0x13C0100 + kEntry) == 0 && pwrite(fd, hdr.data(), hdr.size(), 256) == 2000 &&
              pwrite(fd, data.data(), data.size(), 256 + 0x1000) == ssize_t(data.size());
    ::close(fd);
    return ok;
}

char g_dev_nic[] = "eth0";
char *g_words[] = {nullptr, nullptr};

// The update's state as it stands when entry 0 has been erased: the data step is next.
bool prepare_update(qytool_cmd_ctx *ctx)
{
    g_words[0] = const_cast<char *>(g_pkg.c_str());
    ctx->argv = g_words;
    ctx->argc = 1;
    upd_info.ctx = ctx;
    upd_info.bin_type = QY_BIN_VERPKG;
    upd_info.fw_part.store(1);
    upd_info.cur_partition.store(1);
    fw_chunk_pause_override_us.store(0);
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

void report(benchmark::State &state, double seconds_per_entry, bool with_bound)
{
    double chunks = double((kEntry + FW_CHUNK_DATA_MAX - 1) / FW_CHUNK_DATA_MAX);
    state.counters["MB_per_s"] = double(kEntry) / 1e6 / seconds_per_entry;
    if (with_bound) {
        state.counters["chunks_per_s"] = chunks / seconds_per_entry;
        state.counters["ratio_to_bound"] = chunks / seconds_per_entry / (1e6 / BAR_SYNC_POLL_US);
    }
}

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
    report(state, total / double(state.iterations()), false);
}

struct pci_road : bench_sim_pci {
    pci_road() : bench_sim_pci(g_root, QY_OS_RUMO)
    {
        ctx->os_type = QY_OS_RUMO;
        ok = ok && prepare_update(ctx);
        jvqy_rx_poll_tick_set(100);
    }
};

void BM_FwUpdatePciRoad(benchmark::State &state)
{
    static pci_road road;
    if (!road.ok) {
        state.SkipWithError("the PCI road did not open");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        uint64_t t0 = qyp_now_ns();
        if (!send_entry()) {
            state.SkipWithError("the data step failed");
            break;
        }
        total += double(qyp_now_ns() - t0) / 1e9;
    }
    report(state, total / double(state.iterations()), true);
}

BENCHMARK(BM_FwUpdateDriverRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FwUpdatePciRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (!make_package()) {
        fprintf(stderr, "cannot write the package under /tmp\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(g_pkg.c_str());
    return 0;
}
