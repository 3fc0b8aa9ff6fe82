// Figures for the SE models behind the diagnostics: a whole eRAM scan (the
// 0x50000 rows the block table serves) is over half a million driver calls in
// zero mode and a million in random mode.
#include <benchmark/benchmark.h>

#include "dpp_se_diag.h"
#include "npsdk_se_sim.h"
#include "npsdk_sim.h"

namespace {

void run_scan(benchmark::State &state, u32 mode, bool log) {
  npsdk::reset();
  npsdk::capture_begin();
  npsdk::driver_log(log);
  for (auto _ : state) {
    benchmark::DoNotOptimize(diag_dpp_se_smmu0_scan(0, 0, 0x4FFFF, mode));
    npsdk::capture_end();
    npsdk::capture_begin();
  }
  state.counters["rows/s"] = benchmark::Counter(0x50000, benchmark::Counter::kIsIterationInvariantRate);
  npsdk::reset();
}

void BM_EramScanZero(benchmark::State &state) { run_scan(state, 0, false); }
void BM_EramScanRandom(benchmark::State &state) { run_scan(state, 1, false); }
void BM_EramScanZeroLogged(benchmark::State &state) { run_scan(state, 0, true); }

void BM_DdrWrite256(benchmark::State &state) {
  npsdk::reset();
  npsdk::driver_log(false);
  u32 i = 0;
  diag_dpp_se_smmu1_dir_tbl_data_wr256_dat(1, 2, 3, 4, 5, 6, 7, 8);
  for (auto _ : state) benchmark::DoNotOptimize(diag_dpp_se_smmu1_dir_tbl_data_wr256(0, 0, 0, 0, i++ & 0xFFFFF));
  npsdk::reset();
}

}  // namespace

BENCHMARK(BM_EramScanZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EramScanRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EramScanZeroLogged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DdrWrite256);
BENCHMARK_MAIN();
