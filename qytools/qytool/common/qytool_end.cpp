// The end of the process. Only the main thread ends it: the timer and the
// receive threads ask for the end with their status and stop there, and the
// main thread, waiting for the card's answers or between its own waits,
// runs the command's finisher (files closed, the fd lock released) and exits.
// So nothing the main thread still uses is torn down under it by a thread
// that happened to see the last event. A main thread that sits in the shell
// waiting for a line is woken by a signal, which ends the line.
#include "qytool.h"

#include "qy_lineedit.h"
#include "qy_platform.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace {

std::atomic<bool> g_main_marked{false};
std::thread::id g_main_id;
pthread_t g_main_thread;
// The status asked for first; kNoEnd until someone asks.
constexpr int kNoEnd = INT_MIN;
std::atomic<int> g_end_status{kNoEnd};
std::atomic<qytool_finish_fn> g_finisher{nullptr};
// Whether the main thread is in the shell, where a signal may end its wait
// for a line; elsewhere its calls are left uninterrupted.
std::atomic<bool> g_main_in_shell{false};

// How often the waiting main thread looks for a request, and how often a
// parked thread wakes the main thread until it has ended the process.
constexpr uint64_t kEndPollUs = 20000;
constexpr uint64_t kEndNudgeUs = 100000;
// Interrupts the main thread's wait for a line of the shell.
constexpr int kEndSignal = SIGUSR2;

void end_signal_arrived(int) {}

bool on_main_thread()
{
    return !g_main_marked.load() || std::this_thread::get_id() == g_main_id;
}

[[noreturn]] void finish_and_exit(int status)
{
    if (qytool_finish_fn fn = g_finisher.exchange(nullptr))
        fn(status);
    fflush(stdout);
    exit(status);
}

} // namespace

void qytool_main_thread_mark(void)
{
    g_main_id = std::this_thread::get_id();
    g_main_thread = pthread_self();
    // Without SA_RESTART: the shell's blocked read returns, and the line
    // editor asks whether the end was requested.
    struct sigaction sa {};
    sa.sa_handler = end_signal_arrived;
    sigemptyset(&sa.sa_mask);
    if (sigaction(kEndSignal, &sa, nullptr) != 0)
        printf("qytools_err: [%s][%d] sigaction failed!\n", __func__, __LINE__);
    linenoiseSetInterruptCheck(qytool_end_requested);
    g_main_marked.store(true);
}

void qytool_finisher_set(qytool_finish_fn fn) { g_finisher.store(fn); }

void qytool_main_in_shell(bool in_shell) { g_main_in_shell.store(in_shell); }

bool qytool_end_requested(void) { return g_end_status.load() != kNoEnd; }

void qytool_end(int status)
{
    int first = kNoEnd;
    // A status another thread asked for first is the command's result.
    if (!g_end_status.compare_exchange_strong(first, status))
        status = first;
    if (on_main_thread())
        finish_and_exit(status);
    // This thread's work is over: it waits for the main thread to end the
    // process, waking it now and then in case it waits for a line of the shell.
    for (;;) {
        if (g_main_in_shell.load())
            pthread_kill(g_main_thread, kEndSignal);
        qyp_sleep_us(kEndNudgeUs);
    }
}

void qytool_end_check(void)
{
    int status = g_end_status.load();
    if (status != kNoEnd)
        finish_and_exit(status);
}

void qytool_end_wait(void)
{
    for (;;) {
        qytool_end_check();
        qyp_sleep_us(kEndPollUs);
    }
}
