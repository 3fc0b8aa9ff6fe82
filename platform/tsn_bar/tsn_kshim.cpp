// Behaviour behind tsn_kshim.h.  Single-threaded by design: the module's
// tests drive one simulated CPU, and concurrency with the timer is modelled
// by firing timer callbacks from advance().
#include "tsn_kshim_ctl.h"

#include <algorithm>
#include <limits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace tsnshim {
namespace {

// One mapped window. base is kept as an integer for range checks, and rd and wr receive offsets
// relative to it along with ctx.
struct Region {
  uintptr_t base;
  size_t size;
  MmioRead rd;
  MmioWrite wr;
  void *ctx;
};

// One process-wide record. fail_alloc_in of -1 means no injection, allocs maps each live block to
// its size, and armed holds the timers not yet fired or cancelled.
struct State {
  s64 now = 0;
  std::vector<LogLine> log;
  std::vector<std::string> violations;
  int locks_held = 0;
  int irq_off = 0;
  int timer_depth = 0;
  std::map<const void *, size_t> allocs;
  int fail_alloc_in = -1;
  unsigned long copy_from_fail = 0;
  unsigned long copy_to_fail = 0;
  std::set<hrtimer *> armed;
  std::vector<Region> regions;
};

State &st() {
  static State s;
  return s;
}

void violation(const std::string &what) { st().violations.push_back(what); }

// A held spinlock, an open irq save or a running timer callback each count as atomic context.
bool atomic_context() {
  const State &s = st();
  return s.locks_held > 0 || s.irq_off > 0 || s.timer_depth > 0;
}

// User copies may fault and sleep; an injected fault leaves the tail uncopied.
unsigned long user_copy(void *to, const void *from, unsigned long n, unsigned long &fail,
                        const char *atomic_msg) {
  if (atomic_context()) violation(atomic_msg);
  // Only the tail is lost, and the injection is one-shot. With fail at 100 and n at 16, nothing is
  // copied and 16 is returned; the next copy is whole.
  const unsigned long miss = std::min(fail, n);
  fail = 0;
  memcpy(to, from, n - miss);
  return miss;
}

Region *find_region(uintptr_t a) {
  for (Region &r : st().regions)
    if (a >= r.base && a + 4 <= r.base + r.size) return &r;
  return nullptr;
}

}  // namespace

// Allocation records and MMIO regions are kept, so a registered BAR stays reachable. Armed timers
// are dropped without firing.
void reset() {
  State &s = st();
  s.now = 0;
  s.log.clear();
  s.violations.clear();
  s.locks_held = 0;
  s.irq_off = 0;
  s.timer_depth = 0;
  s.fail_alloc_in = -1;
  s.copy_from_fail = 0;
  s.copy_to_fail = 0;
  s.armed.clear();
}

s64 now() { return st().now; }

// The loop rescans after every callback, because a callback may arm or cancel timers. Each timer
// leaves armed before it runs, so it can re-arm itself. The clock only moves forward: with now at
// 0, timers at 3 and 7, and advance(10), now reads 3, then 7, then 10.
void advance(s64 ns) {
  State &s = st();
  const s64 target = s.now + ns;
  for (;;) {
    hrtimer *due = nullptr;
    for (hrtimer *t : s.armed)
      if (t->expires <= target && (!due || t->expires < due->expires)) due = t;
    if (!due) break;
    s.armed.erase(due);
    s.now = std::max(s.now, due->expires);
    ++s.timer_depth;
    enum hrtimer_restart r = due->function(due);
    --s.timer_depth;
    if (s.locks_held != 0) violation("timer callback returned with a spinlock held");
    // A restart request is reported, not honoured, so the timer stays unarmed.
    if (r == HRTIMER_RESTART) violation("timer callback asked to restart");
  }
  s.now = std::max(s.now, target);
}

bool timer_armed(const hrtimer *t) { return st().armed.count(const_cast<hrtimer *>(t)) != 0; }
s64 timer_expiry(const hrtimer *t) { return t->expires; }

const std::vector<LogLine> &log() { return st().log; }
void clear_log() { st().log.clear(); }
size_t log_count(const std::string &text) {
  // Each line counts once, however often the text occurs in it.
  return static_cast<size_t>(std::count_if(st().log.begin(), st().log.end(),
      [&](const LogLine &l) { return l.text.find(text) != std::string::npos; }));
}
std::string log_dump() {
  std::string out;
  for (const LogLine &l : st().log) out += "<" + std::to_string(l.level) + ">" + l.text + "\n";
  return out;
}

const std::vector<std::string> &violations() { return st().violations; }

void fail_alloc_after(int n) { st().fail_alloc_in = n; }
size_t live_allocations() { return st().allocs.size(); }
void fail_next_copy_from_user(unsigned long n) { st().copy_from_fail = n; }
void fail_next_copy_to_user(unsigned long n) { st().copy_to_fail = n; }

bool lock_held() { return st().locks_held > 0; }
bool in_timer() { return st().timer_depth > 0; }

void add_region(void *base, size_t size, MmioRead rd, MmioWrite wr, void *ctx) {
  st().regions.push_back({reinterpret_cast<uintptr_t>(base), size, rd, wr, ctx});
}
void remove_region(void *base) {
  auto &r = st().regions;
  r.erase(std::remove_if(r.begin(), r.end(),
                         [&](const Region &x) { return x.base == reinterpret_cast<uintptr_t>(base); }),
          r.end());
}

}  // namespace tsnshim

using namespace tsnshim;

extern "C" {

int tsn_shim_printk(const char *fmt, ...) {
  int level = 4;  // the kernel's default message level
  // With KERN_ERR, the format starts with byte 1 followed by '3', which gives level 3 and the text
  // after them.
  if (fmt[0] == '\001' && fmt[1] >= '0' && fmt[1] <= '7') {
    level = fmt[1] - '0';
    fmt += 2;
  }
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  // Text past 1023 characters is cut, but the return value is the full length vsnprintf reports.
  int n = vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  std::string text(buf);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  st().log.push_back({level, text});
  return n;
}

void *tsn_shim_kzalloc(size_t size, gfp_t flags) {
  State &s = st();
  // Only GFP_KERNEL is checked, so a GFP_ATOMIC allocation is allowed in any context.
  if ((flags & GFP_KERNEL) && atomic_context())
    violation(s.timer_depth ? "sleeping allocation in timer context"
                            : "sleeping allocation under a spinlock");
  // fail_alloc_after(2) lets two allocations through and fails the third, then disarms.
  if (s.fail_alloc_in == 0) {
    s.fail_alloc_in = -1;
    return nullptr;
  }
  if (s.fail_alloc_in > 0) --s.fail_alloc_in;
  // A zero size still gets a block of its own, so the pointer is non-null and tracked in allocs.
  void *p = calloc(1, size ? size : 1);
  if (p) s.allocs[p] = size;
  return p;
}

void tsn_shim_kfree(const void *p) {
  if (!p) return;
  State &s = st();
  auto it = s.allocs.find(p);
  if (it == s.allocs.end()) {
    violation("kfree of memory not allocated by kzalloc");
    return;
  }
  const auto lo = reinterpret_cast<uintptr_t>(p);
  const auto hi = lo + it->second;
  // A timer whose struct starts inside the freed block is disarmed, so advance never calls into
  // freed memory.
  for (auto t = s.armed.begin(); t != s.armed.end();) {
    const auto a = reinterpret_cast<uintptr_t>(*t);
    if (a >= lo && a < hi) {
      violation("freed memory holds an armed timer");
      t = s.armed.erase(t);
    } else {
      ++t;
    }
  }
  s.allocs.erase(it);
  free(const_cast<void *>(p));
}

void tsn_shim_spin_lock_init(spinlock_t *lock) { lock->held = 0; }

void tsn_shim_spin_lock(spinlock_t *lock) {
  // A second take is reported and the count is left alone, so locks_held returns to zero after the
  // one matching unlock.
  if (lock->held) {
    violation("spinlock taken while already held (deadlock)");
    return;
  }
  lock->held = 1;
  ++st().locks_held;
}

void tsn_shim_spin_unlock(spinlock_t *lock) {
  if (!lock->held) {
    violation("spinlock released while not held");
    return;
  }
  lock->held = 0;
  --st().locks_held;
}

// The flags are the nesting depth before this save, so restores must come last-in first-out. Saves
// returning 0 then 1 need restores with 1 then 0.
unsigned long tsn_shim_local_irq_save(void) { return static_cast<unsigned long>(st().irq_off++); }

void tsn_shim_local_irq_restore(unsigned long flags) {
  State &s = st();
  if (s.irq_off == 0 || static_cast<unsigned long>(s.irq_off - 1) != flags)
    violation("interrupt state restored out of order");
  if (s.irq_off > 0) --s.irq_off;
}

ktime_t tsn_shim_ktime_get(void) { return st().now; }

// udelay moves the clock without firing timers. Timers that fall due this way fire at the next
// advance without moving the clock back.
void tsn_shim_udelay(unsigned long usecs) { st().now += static_cast<s64>(usecs) * 1000; }

// Initialising disarms the timer and clears its callback, which the caller must set before
// starting it.
void tsn_shim_hrtimer_init(struct hrtimer *timer, clockid_t, enum hrtimer_mode mode) {
  st().armed.erase(timer);
  timer->function = nullptr;
  timer->expires = 0;
  timer->mode = mode;
  timer->initialised = 1;
}

void tsn_shim_hrtimer_start(struct hrtimer *timer, ktime_t tim, enum hrtimer_mode mode) {
  State &s = st();
  if (!timer->initialised || !timer->function) {
    violation("hrtimer started before initialisation");
    return;
  }
  // As the kernel's ktime_add_safe: a relative time past the end of time saturates.
  constexpr ktime_t kTimeMax = std::numeric_limits<ktime_t>::max();
  ktime_t at = tim;
  // Relative times add to now: with now at 100 and tim at 50, the timer expires at 150. A sum past
  // the largest ktime_t saturates there.
  if (mode & HRTIMER_MODE_REL) at = tim > 0 && s.now > kTimeMax - tim ? kTimeMax : s.now + tim;
  timer->expires = std::max(at, s.now);  // a time in the past fires at once
  // Starting an already armed timer only moves its expiry, since the set already holds it.
  s.armed.insert(timer);
}

int tsn_shim_hrtimer_cancel(struct hrtimer *timer) {
  State &s = st();
  // hrtimer_cancel waits for a running callback; with a lock held that the
  // callback takes, that wait never ends.
  if (s.locks_held > 0 || s.timer_depth > 0)
    violation("hrtimer_cancel in atomic context may wait forever");
  return s.armed.erase(timer) ? 1 : 0;
}

// There is no context check here, since try_to_cancel never waits.
int tsn_shim_hrtimer_try_to_cancel(struct hrtimer *timer) {
  return st().armed.erase(timer) ? 1 : 0;
}

unsigned long tsn_shim_copy_from_user(void *to, const void *from, unsigned long n) {
  return user_copy(to, from, n, st().copy_from_fail, "copy_from_user in atomic context");
}

unsigned long tsn_shim_copy_to_user(void *to, const void *from, unsigned long n) {
  return user_copy(to, from, n, st().copy_to_fail, "copy_to_user in atomic context");
}

u32 tsn_shim_readl(const volatile void *addr) {
  const auto a = reinterpret_cast<uintptr_t>(addr);
  Region *r = find_region(a);
  if (!r) {
    violation("readl outside any mapped region");
    // Returns all ones, as a read from an absent PCI device does.
    return 0xFFFFFFFFu;
  }
  return r->rd(r->ctx, static_cast<u32>(a - r->base));
}

void tsn_shim_writel(u32 val, volatile void *addr) {
  const auto a = reinterpret_cast<uintptr_t>(addr);
  Region *r = find_region(a);
  if (!r) {
    violation("writel outside any mapped region");
    return;
  }
  r->wr(r->ctx, static_cast<u32>(a - r->base), val);
}

}  // extern "C"
