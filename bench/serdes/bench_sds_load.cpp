// One lane's firmware load: 16,827 register writes through the SerDes
// register bridge, plus the revision and CRC checks of the firmware process.
// Built twice: in-process through the register seam (our own code is then
// the whole cost: it must reach at least a million accesses a second), and
// over the simulated card's driver road, where every access is one register
// message with its tools message, ioctl and answer. Each run prints the time
// of one load and the register accesses (messages) per second.
#include "sds_pexa.h"
#include "sim_card.h"
#include "sim_regs.h"
#include "sim_sds.h"
#include "vclock.h"
#ifndef SDS_BENCH_INPROC
#include "qy_sim_road.h"
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

void open_lanes()
{
#ifdef SDS_BENCH_INPROC
    vclock::reset();
    sim_platform_install();
    sim_regs_reset();
#else
    if (!qy_sim_road_open()) {
        fprintf(stderr, "bench: the simulated card's road did not open\n");
        exit(1);
    }
    sim_sds_install();
#endif
    sim_sds_reset();
    sim_sds_log_enable(false);
    sim_sds_set_image(fw_code, SDS_FW_CODE_WORDS);
    g_udSdsPrntLv.store(2);
}

// The load preparation's two field writes (a read and a write each) and
// the image's words.
constexpr double kAccessesPerLoad = 4 + SDS_FW_CODE_WORDS;

void BM_LaneImageLoad(benchmark::State &state)
{
    open_lanes();
    for (auto _ : state) {
        hal_pexa_cfgFwifLoadPre(0, 3);
        benchmark::DoNotOptimize(hal_pexa_cfgFwifLoad(0, 3));
        state.PauseTiming();
        sim_regs_reset();   // the card's access log would grow without end
#ifndef SDS_BENCH_INPROC
        sim_sds_install();
#endif
        state.ResumeTiming();
    }
    state.counters["accesses_per_s"] =
        benchmark::Counter(double(state.iterations()) * kAccessesPerLoad, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LaneImageLoad)->Unit(benchmark::kMillisecond);

// The whole firmware process of the lane glue: reset, load, restart,
// revision and CRC (mailbox waits cost no real time on the virtual clock).
void BM_LaneFirmwareProcess(benchmark::State &state)
{
    open_lanes();
    for (auto _ : state) {
        if (hal_cpu_lane_fwif(0, 4, 17) != 0)
            state.SkipWithError("the firmware process failed");
        state.PauseTiming();
        sim_regs_reset();
#ifndef SDS_BENCH_INPROC
        sim_sds_install();
#endif
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaneFirmwareProcess)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
