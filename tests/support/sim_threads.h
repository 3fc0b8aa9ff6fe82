// Threads of the platform seam for tests on the simulated card: each takes
// part in the virtual clock, so their sleeps and the waits of the locks they
// share move virtual time in step.
#pragma once

#include "qy_platform.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace sim_threads_detail {

struct arg {
    const std::function<void()> *fn;
    std::atomic<size_t> *left;
};

inline void *run(void *p)
{
    auto *a = static_cast<arg *>(p);
    (*a->fn)();
    a->left->fetch_sub(1);
    return nullptr;
}

} // namespace sim_threads_detail

// Runs each function on a thread of its own, all starting at the same
// virtual time, and returns once every one has ended.
inline void sim_run_together(const std::vector<std::function<void()>> &fns)
{
    std::atomic<size_t> left{fns.size()};
    std::vector<sim_threads_detail::arg> args(fns.size());
    for (size_t i = 0; i < fns.size(); ++i) {
        args[i] = {&fns[i], &left};
        if (qyp_thread_start(sim_threads_detail::run, &args[i]) != 0)
            left.fetch_sub(1);
    }
    while (left.load() != 0)
        qyp_sleep_us(100);
    // One more wait, so that the last thread has left the clock.
    qyp_sleep_us(100);
}
