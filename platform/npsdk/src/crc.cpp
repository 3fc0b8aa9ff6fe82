// CRCs as the search engine's hash units compute them.
#include "dpp_crc.h"

#include <array>
#include <atomic>
#include <new>

namespace {

// A byte at a time through a table per polynomial: every route placement
// hashes its key once for each zcell it tries. Tables are made on first use
// and kept; a thread that loses the race to publish one drops its own.
using Crc16Table = std::array<u16, 256>;

// Eight steps of the shift register with the top byte already folded in.
u16 shift8(u16 crc, u16 poly) {
  for (int b = 0; b < 8; ++b) crc = static_cast<u16>((crc & 0x8000u) ? (crc << 1) ^ poly : crc << 1);
  return crc;
}

std::array<std::atomic<const Crc16Table *>, 65536> g_crc16_tables{};

const Crc16Table *crc16_table(u16 poly) {
  std::atomic<const Crc16Table *> &slot = g_crc16_tables[poly];
  if (const Crc16Table *t = slot.load(std::memory_order_acquire)) return t;
  auto *made = new (std::nothrow) Crc16Table;
  if (!made) return nullptr;
  for (u32 v = 0; v < 256; ++v) (*made)[v] = shift8(static_cast<u16>(v << 8), poly);
  const Crc16Table *expected = nullptr;
  if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    delete made;
    return expected;
  }
  return made;
}

}  // namespace

extern "C" u16 dpp_crc16_calc(const u8 *buffer, u32 len, u16 poly) {
  u16 crc = 0;
  if (buffer == nullptr) return crc;
  if (const Crc16Table *t = crc16_table(poly)) {
    for (u32 i = 0; i < len; ++i) crc = static_cast<u16>((crc << 8) ^ (*t)[((crc >> 8) ^ buffer[i]) & 0xFFu]);
    return crc;
  }
  for (u32 i = 0; i < len; ++i) crc = shift8(static_cast<u16>(crc ^ (u16{buffer[i]} << 8)), poly);  // no table: bit by bit
  return crc;
}

extern "C" u32 dpp_crc32_calc(const u8 *buffer, u32 len, u32 poly) {
  u32 crc = 0;
  if (buffer == nullptr) return crc;
  for (u32 i = 0; i < len; ++i) {
    crc ^= u32{buffer[i]} << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ poly : crc << 1;
  }
  return crc;
}
