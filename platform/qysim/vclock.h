// Virtual monotonic clock for simulated runs.
//
// Time stands still while any participating thread is running. When every
// participant is blocked (sleeping, or waiting on a simulated queue), the
// clock jumps to the earliest deadline and wakes whoever was waiting for it.
// So a 5-second tick or a 21-second wait costs no real time, and the order
// of events is the same on every run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vclock {

// Every thread that may block on the clock must be a participant, or the
// clock could jump while it is still working.
void participant_enter();
void participant_leave();

uint64_t now_ns();
uint64_t now_locked();   // caller holds lock()

// Blocks the calling participant until virtual time reaches deadline_ns.
void sleep_until(uint64_t deadline_ns);
void sleep_for_us(uint64_t us);

// The clock's lock, shared with simulated queues so that "has data" and
// "all blocked" are decided under one lock.
std::mutex &lock();

// Blocks until ready() is true (checked under lock()) or virtual time
// reaches deadline_ns (UINT64_MAX: no deadline). Returns ready()'s last value.
// Whoever makes ready() true must call notify() while holding lock().
bool wait(std::unique_lock<std::mutex> &held, const std::function<bool()> &ready,
          uint64_t deadline_ns);
void notify();   // caller holds lock()

// Resets the clock to 0 with no participant (for a fresh simulated run).
void reset();

} // namespace vclock
