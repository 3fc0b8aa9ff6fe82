// Test-side control of the user-space kernel stand-in: the virtual clock and
// its timers, captured log lines, failure injection, and the list of rule
// breaks the stand-in noticed (double lock, sleeping allocation in atomic
// context, timer left armed in freed memory, MMIO outside any region...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tsn_kshim.h"

namespace tsnshim {

struct LogLine {
  int level;  // 3 error, 6 info, as the kernel's KERN_ levels
  std::string text;
};

// MMIO region callbacks: offsets are relative to the region's base.
using MmioRead = u32 (*)(void *ctx, u32 offset);
using MmioWrite = void (*)(void *ctx, u32 offset, u32 value);

void reset();  // clock to 0, logs, injections and violations cleared

s64 now();
// Moves the clock forward by ns, firing every timer that falls due on the way
// in expiry order, each in simulated hard-interrupt context.
void advance(s64 ns);
bool timer_armed(const hrtimer *t);
s64 timer_expiry(const hrtimer *t);

const std::vector<LogLine> &log();
void clear_log();
// Number of captured lines containing the text.
size_t log_count(const std::string &text);
std::string log_dump();

const std::vector<std::string> &violations();

// The allocation after the next n succeeds fails (n = 0: the very next one).
void fail_alloc_after(int n);
size_t live_allocations();
// The next copy in that direction leaves this many bytes not copied.
void fail_next_copy_from_user(unsigned long not_copied);
void fail_next_copy_to_user(unsigned long not_copied);

bool lock_held();      // any spinlock held right now
bool in_timer();       // inside a timer callback right now

void add_region(void *base, size_t size, MmioRead rd, MmioWrite wr, void *ctx);
void remove_region(void *base);

}  // namespace tsnshim
