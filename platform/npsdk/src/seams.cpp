// System library seams of the NP objects on the core's virtual clock: the wall
// clock, broken-down local time, sleeps in seconds and the thread report.
#include <atomic>
#include <cstring>
#include <mutex>

#include "core_state.h"
#include "npsdk_fake.h"

namespace npsdk::detail {
namespace {

// Default wall clock: 2026-01-01 00:00:00 UTC, so a fresh core's clock is non-zero.
constexpr std::time_t kDefaultWallBase = 1767225600;

struct SeamState {
  std::mutex mu;
  std::time_t wall_base = kDefaultWallBase;
  u64 time_fail_in = 0;
  u64 localtime_fail_in = 0;
  std::vector<std::vector<u32>> thread_calls;
  u64 thread_fail_in = 0;
  u32 thread_fail_code = 0;
};

SeamState &seams() {
  static SeamState s;
  return s;
}

// True when a countdown set by a test reaches this call.
bool due(u64 &countdown) {
  if (countdown == 0) return false;
  return --countdown == 0;
}

}  // namespace

void reset_seams() {
  SeamState &s = seams();
  std::lock_guard lk(s.mu);
  s.wall_base = kDefaultWallBase;
  s.time_fail_in = 0;
  s.localtime_fail_in = 0;
  s.thread_calls.clear();
  s.thread_fail_in = 0;
  s.thread_fail_code = 0;
}

}  // namespace npsdk::detail

using npsdk::detail::seams;

extern "C" time_t plix_comm_time(time_t *out) {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  std::time_t now = s.wall_base + static_cast<std::time_t>(npsdk::now_us() / 1000000u);
  if (npsdk::detail::due(s.time_fail_in)) now = 0;
  if (out != nullptr) *out = now;
  return now;
}

// The machine's time zone plays no part: tests get the same answer everywhere.
extern "C" struct tm *plix_comm_localtime(const time_t *t, struct tm *out) {
  {
    auto &s = seams();
    std::lock_guard lk(s.mu);
    if (npsdk::detail::due(s.localtime_fail_in)) return nullptr;
  }
  if (t == nullptr || out == nullptr) return nullptr;
  return gmtime_r(t, out);
}

extern "C" u32 plix_comm_sleep_s(u32 seconds) {
  for (u32 i = 0; i < seconds; ++i) plix_comm_sleep(1000);
  return 0;
}

extern "C" u32 plix_comm_thread_info_print(u32 a0, u32 a1, u32 a2, u32 a3) {
  auto &s = seams();
  std::unique_lock lk(s.mu);
  s.thread_calls.push_back({a0, a1, a2, a3});
  if (npsdk::detail::due(s.thread_fail_in)) return s.thread_fail_code;
  lk.unlock();
  PLIX_COMM_PRINT("thread info: no threads of the core are running\n");
  return 0;
}

namespace npsdk::fake {

void set_wall_clock(std::time_t base) {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  s.wall_base = base;
}

void fail_time(u64 k) {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  s.time_fail_in = k;
}

void fail_localtime(u64 k) {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  s.localtime_fail_in = k;
}

std::vector<std::vector<u32>> thread_info_calls() {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  return s.thread_calls;
}

void fail_thread_info(u64 k, u32 code) {
  auto &s = seams();
  std::lock_guard lk(s.mu);
  s.thread_fail_in = k;
  s.thread_fail_code = code;
}

}  // namespace npsdk::fake
