// CRCs as the search engine's hash units compute them.
#include "dpp_crc.h"

extern "C" u16 dpp_crc16_calc(const u8 *buffer, u32 len, u16 poly) {
  u16 crc = 0;
  if (buffer == nullptr) return crc;
  for (u32 i = 0; i < len; ++i) {
    crc = static_cast<u16>(crc ^ (u16{buffer[i]} << 8));
    for (int b = 0; b < 8; ++b) crc = static_cast<u16>((crc & 0x8000u) ? (crc << 1) ^ poly : crc << 1);
  }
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
