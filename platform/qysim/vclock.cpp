/*
 * Keeps a virtual nanosecond clock that only moves when every participating thread is blocked in
 * wait and none of them can go on. Then now jumps to the earliest deadline and all waiters are
 * woken to recheck. Callers of wait must hold the mutex from lock().
 */
#include "vclock.h"

#include <cstdio>
#include <cstdlib>
#include <list>

namespace vclock {
namespace {

struct waiter {
    uint64_t deadline;
    // Points at the caller's predicate and lives on the waiting thread's stack until wait removes
    // it.
    const std::function<bool()> *ready;
};

struct state {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t now = 0;
    int participants = 0;
    std::list<waiter *> waiters;
};

// Leaked on purpose: handlers end the process with exit() while other
// threads may still be parked here.
state &st()
{
    static state *s = new state;
    return *s;
}

bool satisfied(const state &s, const waiter &w)
{
    return s.now >= w.deadline || (w.ready && (*w.ready)());
}

// Called with the lock held whenever a thread blocks or leaves.
void maybe_advance(state &s)
{
    // If any waiter is already satisfied, time stays put. For example, with two participants and
    // one waiter blocked, nothing moves either.
    int blocked = 0;
    uint64_t next = UINT64_MAX;
    for (const waiter *w : s.waiters) {
        if (satisfied(s, *w))
            return;   // someone is about to run
        ++blocked;
        if (w->deadline < next)
            next = w->deadline;
    }
    if (blocked < s.participants || blocked == 0)
        return;
    // Every participant is blocked, but every deadline is UINT64_MAX.
    if (next == UINT64_MAX) {
        std::fprintf(stderr, "vclock: every thread waits and nothing is scheduled\n");
        std::abort();
    }
    s.now = next;
    s.cv.notify_all();
}

} // namespace

std::mutex &lock() { return st().mu; }

void participant_enter()
{
    std::lock_guard<std::mutex> g(st().mu);
    ++st().participants;
}

void participant_leave()
{
    state &s = st();
    std::lock_guard<std::mutex> g(s.mu);
    --s.participants;
    maybe_advance(s);
}

uint64_t now_locked() { return st().now; }

uint64_t now_ns()
{
    std::lock_guard<std::mutex> g(st().mu);
    return st().now;
}

// Returns the predicate's final value, so false means the deadline passed first.
bool wait(std::unique_lock<std::mutex> &held, const std::function<bool()> &ready, uint64_t deadline_ns)
{
    state &s = st();
    waiter w{deadline_ns, &ready};
    if (satisfied(s, w))
        return ready();
    auto it = s.waiters.insert(s.waiters.end(), &w);
    maybe_advance(s);
    s.cv.wait(held, [&] { return satisfied(s, w); });
    s.waiters.erase(it);
    return ready();
}

void notify()
{
    state &s = st();
    s.cv.notify_all();
}

void sleep_until(uint64_t deadline_ns)
{
    state &s = st();
    std::unique_lock<std::mutex> l(s.mu);
    // This predicate is never true, so only time wakes the sleeper.
    static const std::function<bool()> never = [] { return false; };
    wait(l, never, deadline_ns);
}

void sleep_for_us(uint64_t us)
{
    uint64_t target;
    {
        std::lock_guard<std::mutex> g(st().mu);
        target = st().now + us * 1000u;
    }
    sleep_until(target);
}

// Drops the waiters without waking them.
void reset()
{
    state &s = st();
    std::lock_guard<std::mutex> g(s.mu);
    s.now = 0;
    s.participants = 0;
    s.waiters.clear();
}

} // namespace vclock
