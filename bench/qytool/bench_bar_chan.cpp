// The BAR channel's pace against the simulated card on the real clock.
//
// A synchronous exchange polls the valid bit every 100 us, so it cannot
// complete more than 10,000 times a second; a message from the card waits
// for the receive thread's next poll, so at most 1 / period of them are
// handled a second. Each benchmark prints its rate beside that bound, for
// the receive thread's three periods (5000 us by default, 1000 us during a
// BL1 update, 100 us while a firmware update exchanges data).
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

std::string g_root;
const char *bench_root() { return g_root.c_str(); }
int bench_setpci(const char *const[], std::string *) { return 0; }   // never the real one here

int no_answer_cb(const void *, uint16_t, void *, uint16_t *) { return 0; }

struct bench_road {
    qy_platform_ops ops{};
    std::atomic<bool> stop{false};
    std::thread card;
    bool ok = false;

    bench_road()
    {
        char tmpl[] = "/tmp/qybench.XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        g_root = std::string(tmpl) + "/root";
        sim_card_reset();
        sim_script().sys_root = g_root;
        ops = *qyp_system_ops();
        ops.sys_root = bench_root;
        ops.run_program = bench_setpci;
        qyp_set_ops(&ops);
        if (sim_bar_card_create(sim_bar_card_script{}) != 0)
            return;
        // The card polls its side on its own thread, as a card would.
        card = std::thread([this] {
            while (!stop.load()) {
                sim_bar_card_poll();
                std::this_thread::sleep_for(std::chrono::microseconds(10));
            }
        });
        static char dev[] = "0000:81:00.0";
        qytool_cmd_ctx *ctx = qytool_get_cmd_ctx();
        ctx->dev = dev;
        ctx->dev_kind = QYTOOL_DEV_BDF;
        ok = qytool_bc_init(ctx) == 0 && jvqy_bar_chan_msg_recv_register(38, no_answer_cb) == 0;
    }
    ~bench_road()
    {
        stop.store(true);
        if (card.joinable())
            card.join();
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
