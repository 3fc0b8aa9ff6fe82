// Common library: output sink, checks, memory, virtual time, random, bytes.
#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core_state.h"

namespace npsdk::detail {
namespace {

// Backs the common library's C entry points and the npsdk test controls with one process-wide
// CommState, built on first use inside comm(). Each trace is formatted by vformat and handed to
// emit, which keeps it in the capture buffer while capturing, or otherwise prints it to stdout
// when its level is within the trace level. Allocations are counted and can be made to fail once
// at a chosen call. Sleeps only advance a virtual microsecond clock, and random numbers come from
// a seeded xorshift state. The mutex guards the captured lines, the random state and the
// allocation countdown.
struct CommState {
  std::mutex mu;  // sink, random, allocation faults
  std::atomic<bool> capturing{false};  // read without the lock by every trace
  std::vector<Line> lines;
  std::atomic<u32> trace_level{PLIX_TRACE_LEVEL_ERROR};
  u32 random_state = 1;
  u64 alloc_fail_in = 0;
  std::atomic<bool> alloc_fail_armed{false};  // spares the lock on every allocation
  std::atomic<u64> allocs{0};
  std::atomic<u64> frees{0};
  std::atomic<u64> now_us{0};
  std::atomic<int> big_endian{-1};
  PLIX_COMM_OS_CALLBACK os_callback{nullptr, nullptr};
};

CommState &comm() {
  static CommState s;
  return s;
}

// Measures with a null buffer, then formats into a string one byte longer for the terminator and
// trims it. ap is copied for the measuring pass because vsnprintf consumes a va_list. An encoding
// error or an empty output gives an empty string.
std::string vformat(const char *fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(static_cast<size_t>(n));
  return out;
}

// While capturing, every line is kept whatever its level. Otherwise it is printed only when level
// <= trace level, so level 0 from PLIX_COMM_PRINT always prints.
void emit(u32 level, std::optional<u32> dev, std::string text) {
  CommState &s = comm();
  std::lock_guard lk(s.mu);
  if (s.capturing) {
    s.lines.push_back(Line{level, dev, std::move(text)});
  } else if (level <= s.trace_level) {
    std::fputs(text.c_str(), stdout);
  }
}

void vemit(u32 level, std::optional<u32> dev, const char *fmt, va_list ap) {
  if (fmt == nullptr) return;
  // A trace nobody keeps or sees is neither formatted nor locked (hot paths
  // trace per call).
  const CommState &s = comm();
  // Repeats emit's rule without the lock; emit tests it again under the lock.
  if (!s.capturing.load(std::memory_order_acquire) && level > s.trace_level) return;
  emit(level, dev, vformat(fmt, ap));
}

}  // namespace

void reset_comm() {
  CommState &s = comm();
  {
    std::lock_guard lk(s.mu);
    s.capturing = false;
    s.lines.clear();
    s.random_state = 1;
    s.alloc_fail_in = 0;
    s.alloc_fail_armed = false;
  }
  s.trace_level = PLIX_TRACE_LEVEL_ERROR;
  s.allocs = 0;
  s.frees = 0;
  s.now_us = 0;
  s.big_endian = -1;
  s.os_callback = PLIX_COMM_OS_CALLBACK{nullptr, nullptr};
}

}  // namespace npsdk::detail

using namespace npsdk;
using namespace npsdk::detail;

// va_start needs fmt to be the enclosing function's last named parameter, so each variadic entry
// point expands this in its own body; do/while(0) makes it one statement.
#define NPSDK_VEMIT(level, dev, fmt) \
  do {                               \
    va_list ap;                      \
    va_start(ap, fmt);               \
    vemit(level, dev, fmt, ap);      \
    va_end(ap);                      \
  } while (0)

extern "C" {

void PLIX_COMM_PRINT(const char *fmt, ...) { NPSDK_VEMIT(0, std::nullopt, fmt); }
void PLIX_COMM_TRACE_ERROR(const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_ERROR, std::nullopt, fmt); }
void PLIX_COMM_TRACE_INFO(const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_INFO, std::nullopt, fmt); }
void PLIX_COMM_TRACE_DEBUG(const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_DEBUG, std::nullopt, fmt); }
void PLIX_COMM_TRACE_DEV_ERROR(u32 dev_id, const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_ERROR, dev_id, fmt); }
void PLIX_COMM_TRACE_DEV_INFO(u32 dev_id, const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_INFO, dev_id, fmt); }
void PLIX_COMM_TRACE_DEV_DEBUG(u32 dev_id, const char *fmt, ...) { NPSDK_VEMIT(PLIX_TRACE_LEVEL_DEBUG, dev_id, fmt); }
void PLIX_COMM_TRACE_LOG(u32 level, const char *fmt, ...) { NPSDK_VEMIT(level, std::nullopt, fmt); }

void PLIX_COMM_DBGCNT32_PRINT(const char *label, u32 value) {
  PLIX_COMM_PRINT("%-40s : 0x%08x\n", label ? label : "", value);
}

void PLIX_COMM_DBGCNT64_PRINT(const char *label, u64 value) {
  PLIX_COMM_PRINT("%-40s : 0x%016llx\n", label ? label : "", static_cast<unsigned long long>(value));
}

// The label serves as the format, with index as its argument: "queue%d" and 3 give "queue3". The
// name is cut to 127 characters, and a null label prints an empty name.
void PLIX_COMM_DBGCNT32_PAR_PRINT(const char *label, u32 index, u32 value) {
  char name[128] = "";
  if (label != nullptr) {
    // The label is the caller's own text holding one %d.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(name, sizeof name, label, static_cast<int>(index));
#pragma GCC diagnostic pop
  }
  PLIX_COMM_DBGCNT32_PRINT(name, value);
}

// The range is inclusive, and the low bound is tested first.
u32 plix_comm_index_check(u32 value, u32 min, u32 max) {
  if (value < min) return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  if (value > max) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  return 0;
}

u32 plix_comm_dev_index_check(u32 /*dev_id*/, u32 value, u32 min, u32 max) {
  return plix_comm_index_check(value, min, max);
}

PLIX_COMM_OS_CALLBACK *plix_comm_get_os_callback(void) { return &comm().os_callback; }

// When armed, each call counts alloc_fail_in down under the lock, and the call that reaches 0
// returns null and disarms; fail_alloc(3) lets two allocations through and fails the third. A zero
// size still allocates one byte, and only successful allocations are counted.
void *ic_comm_malloc_memory(size_t size) {
  CommState &s = comm();
  if (s.alloc_fail_armed.load(std::memory_order_acquire)) {
    std::lock_guard lk(s.mu);
    if (s.alloc_fail_in != 0 && --s.alloc_fail_in == 0) {
      s.alloc_fail_armed = false;
      return nullptr;
    }
  }
  void *p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) ++s.allocs;
  return p;
}

void ic_comm_free_record(void) { ++comm().frees; }

// With a free hook installed, the block goes to the hook alone: it is neither freed nor counted
// here.
void ic_comm_free_memory(void *block) {
  if (block == nullptr) return;
  PLIX_COMM_OS_CALLBACK *cb = plix_comm_get_os_callback();
  if (cb->free_hook != nullptr) {
    cb->free_hook(block);
    return;
  }
  ic_comm_free_record();
  std::free(block);
}

void *ic_comm_memcpy(void *dst, const void *src, size_t len) {
  if (len != 0 && dst != nullptr && src != nullptr) std::memmove(dst, src, len);
  return dst;
}

u32 ic_comm_memset_s(void *dst, size_t dst_size, int value, size_t count) {
  if (dst == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (count > dst_size) return PLIX_ERR_MEM_OVERFLOW;
  std::memset(dst, value, count);
  return 0;
}

int ic_comm_memcmp(const void *a, const void *b, size_t len) {
  if (len == 0) return 0;
  if (a == nullptr || b == nullptr) return a == b ? 0 : 1;
  return std::memcmp(a, b, len);
}

// Nothing waits; only the clock moves. sleep(5) then usleep(250) makes get_ticks_ms return 5.25.
void plix_comm_sleep(u32 ms) { comm().now_us += u64{ms} * 1000u; }
void plix_comm_usleep(u32 us) { comm().now_us += us; }
double plix_comm_get_ticks_ms(void) { return static_cast<double>(comm().now_us.load()) / 1000.0; }

// xorshift32 with shifts 13, 17 and 5. A zero state would stay zero, which is why random_seed
// turns seed 0 into 1.
u32 plix_comm_random(void) {
  CommState &s = comm();
  std::lock_guard lk(s.mu);
  u32 x = s.random_state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  s.random_state = x;
  return x;
}

// Length 2 swaps the two bytes. Otherwise each whole group of four is reversed and a tail of 1 to
// 3 bytes is left alone: len 6 reverses bytes 0..3 and leaves 4 and 5.
u32 plix_comm_swap(u8 *buffer, u32 len) {
  if (buffer == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (len == 2) {
    std::swap(buffer[0], buffer[1]);
    return 0;
  }
  for (u32 i = 0; i + 4 <= len; i += 4) {
    std::swap(buffer[i], buffer[i + 3]);
    std::swap(buffer[i + 1], buffer[i + 2]);
  }
  return 0;
}

u32 plix_comm_is_big_endian(void) {
  const int forced = comm().big_endian;
  if (forced >= 0) return static_cast<u32>(forced);
  return std::endian::native == std::endian::big ? 1u : 0u;
}

// Widths are in bits and must be a non-zero multiple of unit. The field runs down field_width bits
// from top_bit, must lie inside the buffer and may not pass bit 0 or exceed 32 bits.
static u32 read_bits_args(const u8 *buffer, u32 width, const u32 *out, u32 top_bit, u32 field_width, u32 unit) {
  if (buffer == nullptr || out == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (width == 0 || width % unit != 0 || field_width == 0) return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  if (field_width > 32 || top_bit >= width) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  if (field_width > top_bit + 1) return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  return 0;
}

// The buffer is read as 32-bit host-order words with the highest bits in word 0: bit b is bit b%32
// of word (width-1-b)/32. With width 64, bit 40 is bit 8 of word 0. Bits are gathered from top_bit
// downwards, so top_bit ends highest in the result.
u32 plix_comm_read_bits_ex(const u8 *buffer, u32 width, u32 *out, u32 top_bit, u32 field_width) {
  if (u32 rc = read_bits_args(buffer, width, out, top_bit, field_width, 32)) return rc;
  u32 value = 0;
  for (u32 b = top_bit + 1; b-- > top_bit + 1 - field_width;) {
    u32 word = 0;
    std::memcpy(&word, buffer + 4 * ((width - 1 - b) / 32), sizeof word);
    value = (value << 1) | ((word >> (b % 32)) & 1u);
  }
  *out = value;
  return 0;
}

// Bit b is bit b%8 of byte width/8-1-b/8, so the last byte holds bits 0..7. With width 16, top_bit
// 11 and field_width 4, the field is the low nibble of byte 0.
u32 plix_comm_read_bits(const u8 *buffer, u32 width, u32 *out, u32 top_bit, u32 field_width) {
  if (u32 rc = read_bits_args(buffer, width, out, top_bit, field_width, 8)) return rc;
  const u32 last_byte = width / 8 - 1;
  u32 value = 0;
  for (u32 b = top_bit + 1; b-- > top_bit + 1 - field_width;) {
    const u32 bit = (buffer[last_byte - b / 8] >> (b % 8)) & 1u;
    value = (value << 1) | bit;
  }
  *out = value;
  return 0;
}

u64 PLIX_COMM_COUNTER64_BUILD(u32 high, u32 low) { return (u64{high} << 32) | low; }

// Gives the n highest bits of a width-bit field: width 8 and n 3 give 0b111 << 5 = 0xE0. The shift
// is done in 64 bits so that n = 32 never shifts a u32 by 32.
u32 PLIX_COMM_GET_MASK_VALUE(u32 width, u32 n) {
  if (width > 32) width = 32;
  if (n > width) n = width;
  if (n == 0) return 0;
  const u64 top = (u64{1} << n) - 1;
  return static_cast<u32>(top << (width - n));
}

}  // extern "C"

namespace npsdk {

void capture_begin() {
  auto &s = comm();
  std::lock_guard lk(s.mu);
  s.capturing = true;
  s.lines.clear();
}

void capture_end() {
  auto &s = comm();
  std::lock_guard lk(s.mu);
  s.capturing = false;
}

std::vector<Line> captured() {
  auto &s = comm();
  std::lock_guard lk(s.mu);
  return s.lines;
}

std::string captured_text() {
  std::string all;
  for (const Line &l : captured()) all += l.text;
  return all;
}

void set_trace_level(u32 level) { comm().trace_level = level; }

void fail_alloc(u64 k) {
  auto &s = comm();
  std::lock_guard lk(s.mu);
  s.alloc_fail_in = k;
  s.alloc_fail_armed = k != 0;
}

u64 alloc_count() { return comm().allocs; }
u64 free_count() { return comm().frees; }
void set_free_hook(void (*hook)(void *)) { comm().os_callback.free_hook = hook; }
u64 now_us() { return comm().now_us; }

void random_seed(u32 seed) {
  auto &s = comm();
  std::lock_guard lk(s.mu);
  s.random_state = seed == 0 ? 1 : seed;
}

void set_big_endian(std::optional<bool> big) { comm().big_endian = big ? (*big ? 1 : 0) : -1; }

}  // namespace npsdk
