// Stuck bits and lost writes of register rows and memory entries: one table
// for every model of the core, so a test breaks an eRAM row the same way it
// breaks a window memory or a register.
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "core_state.h"

namespace npsdk::detail {
namespace {

struct Stuck {
  u32 word, bit, value;
};

struct Faults {
  std::mutex mu;
  // Set once a fault exists: the walks over whole memories skip the lock
  // while nothing is broken.
  std::atomic<bool> any{false};
  std::multimap<FaultCell, Stuck> stuck;
  std::set<FaultCell> lost;
};

Faults &faults() {
  static Faults f;
  return f;
}

void add_stuck(const FaultCell &cell, u32 word, u32 bit, u32 value) {
  Faults &f = faults();
  std::lock_guard lk(f.mu);
  f.stuck.emplace(cell, Stuck{word, bit & 31, value});
  f.any.store(true, std::memory_order_release);
}

}  // namespace

void force_stuck(const FaultCell &cell, u32 *words, size_t n) {
  Faults &f = faults();
  if (!f.any.load(std::memory_order_acquire)) return;
  std::lock_guard lk(f.mu);
  auto [lo, hi] = f.stuck.equal_range(cell);
  for (auto it = lo; it != hi; ++it)
    if (it->second.word < n) words[it->second.word] = force_bit(words[it->second.word], it->second.bit, it->second.value);
}

bool write_lost(const FaultCell &cell) {
  Faults &f = faults();
  if (!f.any.load(std::memory_order_acquire)) return false;
  std::lock_guard lk(f.mu);
  return f.lost.count(cell) != 0;
}

void reset_faults() {
  Faults &f = faults();
  std::lock_guard lk(f.mu);
  f.stuck.clear();
  f.lost.clear();
  f.any.store(false, std::memory_order_release);
}

}  // namespace npsdk::detail

namespace npsdk {

using detail::add_stuck;

void reg_stuck_bit(u32 dev, u32 reg, u32 m, u32 n, u32 field, u32 bit, u32 value) {
  add_stuck(detail::reg_cell(dev, reg, m, n), field, bit, value);
}

void mem_stuck_bit(u32 dev, u32 mem, u32 index, u32 word, u32 bit, u32 value) {
  add_stuck(detail::mem_cell(dev, mem, index), word, bit, value);
}

void mem_lost_write(u32 dev, u32 mem, u32 index) {
  detail::Faults &f = detail::faults();
  std::lock_guard lk(f.mu);
  f.lost.insert(detail::mem_cell(dev, mem, index));
  f.any.store(true, std::memory_order_release);
}

}  // namespace npsdk
