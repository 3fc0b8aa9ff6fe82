// The BAR channel's pace against the simulated card on the real clock.
//
// A synchronous exchange polls the valid bit every 100 us, so it cannot
// complete more than 10,000 times a second; a message from the card waits
// for the receive thread's next poll, so at most 1 / period of them are
// handled a second. Each benchmark prints its rate beside that bound, for
// the receive thread's three periods (5000 us by default, 1000 us during a
// BL1 update, 100 us while a firmware update exchanges data).
#include "bench_sim_pci.h"
#include "qy_platform.h"
#include "qytool.h"
#include "qytool_bar_chan.h"
#include "qytool_msg.h"
#include "sim_bar.h"
#include "sim_card.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int no_answer_cb(const void *, uint16_t, void *, uint16_t *) { return 0; }

struct bench_road : bench_sim_pci {
    bench_road() : bench_sim_pci(make_root(), QY_OS_RUMO)
    {
        ok = ok && jvqy_bar_chan_msg_recv_register(38, no_answer_cb) == 0;
    }
    static std::string make_root()
    {
        char tmpl[] = "/tmp/qybench.XXXXXX";
        return mkdtemp(tmpl) ? std::string(tmpl) + "/root" : std::string("/nonexistent");
    }
};

bench_road &road()
{
    static bench_road r;
    return r;
}

void set_bound(benchmark::State &state, double per_s)
{
    state.counters["per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bound_per_s"] = per_s;
}

void BM_SyncRoundTrip(benchmark::State &state)
{
    if (!road().ok) {
        state.SkipWithError("the simulated road did not open");
        return;
    }
    jvqy_rx_poll_tick_set(uint32_t(state.range(0)));
    const uint8_t payload[8] = {0};   // the OS-type query
    uint8_t reply[8];
    for (auto _ : state) {
        uint16_t size = sizeof reply;
        if (qytool_barch_send_sync(39, payload, sizeof payload, reply, &size) != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    set_bound(state, 1e6 / BAR_SYNC_POLL_US);
}

void BM_CardMessage(benchmark::State &state)
{
    if (!road().ok) {
        state.SkipWithError("the simulated road did not open");
        return;
    }
    jvqy_rx_poll_tick_set(uint32_t(state.range(0)));
    sim_bar_push msg;
    msg.event_id = 38;
    msg.payload = {1, 2, 3, 4};
    for (auto _ : state) {
        size_t before = sim_bar_host_answers().size();
        sim_bar_card_push(msg);
        while (sim_bar_host_answers().size() == before)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    set_bound(state, 1e6 / double(state.range(0)));
}

BENCHMARK(BM_SyncRoundTrip)->Arg(5000)->Arg(1000)->Arg(100)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_CardMessage)->Arg(5000)->Arg(1000)->Arg(100)->UseRealTime()->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
