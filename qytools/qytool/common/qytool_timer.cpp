// The 5-second silence timer: commands whose answers arrive as card events
// register a callback that ends them once the card has been quiet a whole tick.
#include "qytool.h"

#include "qy_platform.h"

#include <cstdio>

qytool_chl_txrx_stat gt_chl_txrx_stat;
silence_cb_data g_silence_cb;

// The timer's copy of the counters from its previous tick.
static uint32_t s_stat_tx, s_stat_rx;

qytool_chl_txrx_stat *qytool_get_chl_txrx_stat(void) { return &gt_chl_txrx_stat; }

void qytool_regiser_silence_cb(qytool_silence_fn fn, uint64_t arg)
{
    g_silence_cb.arg.store(arg);
    g_silence_cb.fn.store(fn);
}

void timer_handler(void)
{
    uint32_t rx = gt_chl_txrx_stat.rx.load();
    uint32_t tx = gt_chl_txrx_stat.tx.load();
    qytool_silence_fn fn = g_silence_cb.fn.load();
    if (fn && rx == s_stat_rx && tx == s_stat_tx)
        fn(g_silence_cb.arg.load());
    s_stat_rx = rx;
    s_stat_tx = tx;
}

static void *task_5s_timer(void *)
{
    for (;;) {
        qyp_sleep_s(5);
        timer_handler();
    }
    return nullptr;
}

void qytool_create_timer_5s(void)
{
    if (qyp_thread_start(task_5s_timer, nullptr) != 0)
        printf("mts_err: [%s][%d]Error creating recv msg thread !\n", __func__, __LINE__);
}
