// The packet-capture engine the PBU and the ODMA share: the control word, the
// state print, slice dumps and the bit filter, over one capture memory reached
// one word per transaction.
#ifndef DPP_CAPTURE_ENGINE_H
#define DPP_CAPTURE_ENGINE_H

#include <algorithm>
#include <array>
#include <vector>

#include "dpp_nppu_internal.h"

namespace capture {

// Capture memory index plan.
constexpr u32 kIdxDataMode = 0;
// Control word. start sets bits 0 and 4 and the count at bits 16 and up, stop clears bit 0, and
// mode_set writes bits 0..5.
constexpr u32 kIdxCtrl = 1;
// dbg_print shows bits 16..31 as first_addr and bit 31 as done.
constexpr u32 kIdxStatus1 = 2;
// The high half is shown as valid_data_head. The low half, valid_data_tail, also limits print_all.
constexpr u32 kIdxStatus2 = 3;
// Address word of the slice exchange. read_slice writes it, then reads kIdxData.
constexpr u32 kIdxAddr = 4;
constexpr u32 kIdxData = 5;
// Packet count read by count, count_print and dbg_print.
constexpr u32 kIdxCount = 7;
// Base of the filter's three-word groups; see enable_index.
constexpr u32 kIdxFilter = 8;
// Highest slice index read_slice accepts.
constexpr u32 kMaxSlice = 63;
// start clamps a larger requested count to this value.
constexpr u32 kMaxCount = 63;

// Describes one block. Every capture function takes it, calls rd and wr through read and write,
// and calls the held pair only inside nppu::locked.
struct Block {
  const char *path;
  const char *name;  // "pbu" or "odma" in printed texts
  u32 (*rd)(u32 dev_id, u32 index, u32 *word);
  u32 (*wr)(u32 dev_id, u32 index, u32 word);
  u32 (*rd_held)(u32 dev_id, u32 index, u32 *word);  // the same inside a held type-10 sequence
  u32 (*wr_held)(u32 dev_id, u32 index, u32 word);
  // Words read per slice. It also fixes the filter layout: enable_index counts groups down from
  // slice_words - 1, and clr_all clears slice_words enable words.
  u32 slice_words;  // 128 or 65
  u32 filter_max;   // highest filter bit of set_bit, set, clr_bit, clr
  u32 mask_max;     // highest filter bit of mask_set
  // For example, mask_set position 0 sets filter bit mask_shift.
  u32 mask_shift;   // mask_set position p is filter bit p + mask_shift
  u32 pkt_shift;    // pkt_mask_set position p is mask_set position p + pkt_shift
  // Only the order of the register reads depends on this. The printed values are the same either
  // way.
  bool count_first; // the state print reads the packet count first
};

// The trace carries this helper's line, while func names the calling operation. The call's code is
// returned.
inline u32 fail(const Block &b, const char *func, const char *what, u32 dev_id, u32 rc) {
  return dpp_comm::call_fail(b.path, __LINE__, func, what, dev_id, rc);
}

// Non-zero when v is outside lo..hi, with the trace naming func.
inline u32 range(const Block &b, const char *func, u32 dev_id, u32 v, u32 lo, u32 hi) {
  return dpp_comm::check_dev_index(b.path, __LINE__, func, dev_id, v, lo, hi);
}

// A failing read is traced under what, and its code is returned. word then holds whatever rd left
// there.
inline u32 read(const Block &b, const char *func, const char *what, u32 dev_id, u32 index, u32 *word) {
  const u32 rc = b.rd(dev_id, index, word);
  return rc != 0 ? fail(b, func, what, dev_id, rc) : 0;
}

inline u32 write(const Block &b, const char *func, const char *what, u32 dev_id, u32 index, u32 word) {
  const u32 rc = b.wr(dev_id, index, word);
  return rc != 0 ? fail(b, func, what, dev_id, rc) : 0;
}

// Control word: read, change, write back; nothing is written when the read fails.
template <typename Change>
u32 ctrl_update(const Block &b, const char *func, u32 dev_id, Change change) {
  // Zero-initialised so the change never sees an indeterminate value.
  u32 ctrl = 0;
  if (u32 rc = read(b, func, "tri_set_data", dev_id, kIdxCtrl, &ctrl)) return rc;
  // The change receives the word just read, so it keeps whatever other bits the device holds.
  return write(b, func, "tri_set_data", dev_id, kIdxCtrl, change(ctrl));
}

inline u32 start(const Block &b, const char *func, u32 dev_id, u32 n) {
  // Keeps the low 16 bits, sets bits 0 and 4, and replaces the count. For example, c = 0x00050020
  // with n = 100 becomes 0x003F0031.
  return ctrl_update(b, func, dev_id, [&](u32 c) { return std::min(n, kMaxCount) << 16 | (c & 0xFFFFu) | 0x11u; });
}

inline u32 stop(const Block &b, const char *func, u32 dev_id) {
  // Clears bit 0 only. The count and mode bits stay.
  return ctrl_update(b, func, dev_id, [](u32 c) { return c & ~1u; });
}

inline u32 mode_set(const Block &b, const char *func, u32 dev_id, u32 mode) {
  if (u32 rc = range(b, func, dev_id, mode, 0, 1)) return rc;
  // Clears bits 0..5, which includes bit 0 that start sets, then sets bit 4 and the mode at bit 5.
  // Mode 1 gives (c & ~0x3F) | 0x30.
  return ctrl_update(b, func, dev_id, [&](u32 c) { return (c & ~0x3Fu) | mode << 5 | 0x10u; });
}

inline u32 count(const Block &b, const char *func, u32 dev_id, u32 *num) {
  // A null num is traced and returned before any read.
  if (num == nullptr) return dpp_comm::null_point(b.path, __LINE__, func, dev_id);
  return read(b, func, "capture_cnt_rd", dev_id, kIdxCount, num);
}

inline u32 count_print(const Block &b, const char *func, u32 dev_id) {
  u32 n = 0;
  if (u32 rc = count(b, func, dev_id, &n)) return rc;
  PLIX_COMM_PRINT(" dpp %s pkt capture num: %d\n", b.name, n);
  return 0;
}

inline u32 dbg_print(const Block &b, const char *func, u32 dev_id) {
  u32 n = 0, ctrl = 0, st1 = 0, st2 = 0;
  if (b.count_first) {
    // The first failing read ends the print before anything is printed.
    if (u32 rc = count(b, func, dev_id, &n)) return rc;
  }
  if (u32 rc = read(b, func, "tri_set_data", dev_id, kIdxCtrl, &ctrl)) return rc;
  if (u32 rc = read(b, func, "status1_rgt_rd", dev_id, kIdxStatus1, &st1)) return rc;
  if (u32 rc = read(b, func, "status2_rgt_rd", dev_id, kIdxStatus2, &st2)) return rc;
  if (!b.count_first) {
    if (u32 rc = count(b, func, dev_id, &n)) return rc;
  }
  PLIX_COMM_PRINT(" dpp %s pkt capture tri_set_data 0x%x:\n", b.name, ctrl);
  // The shift keeps bit 31, so the done bit is part of this number. st1 = 0x80050000 prints
  // first_addr 32773 and done 1.
  PLIX_COMM_PRINT("dpp %s pkt capture first_addr: %d\n", b.name, st1 >> 16);
  PLIX_COMM_PRINT("dpp %s pkt capture done: %d\n", b.name, st1 >> 31);
  PLIX_COMM_PRINT("dpp %s pkt capture valid_data_head: %d\n", b.name, st2 >> 16);
  PLIX_COMM_PRINT("dpp %s pkt capture valid_data_tail: %d\n", b.name, st2 & 0xFFFFu);
  PLIX_COMM_PRINT(" dpp %s pkt capture num %d:\n", b.name, n);
  return 0;
}

// Reads the words of one slice, each through the address/data pair.
inline u32 read_slice(const Block &b, const char *func, u32 dev_id, u32 slice, std::vector<u32> &words) {
  // Rejects a slice above 63 before words is touched.
  if (u32 rc = range(b, func, dev_id, slice, 0, kMaxSlice)) return rc;
  // Resizes to slice_words zeros, dropping earlier contents, so a failed read leaves zeros past
  // the last word read.
  words.assign(b.slice_words, 0);
  for (u32 k = 0; k < b.slice_words; ++k) {
    // The address and the data are one exchange: another dump on the device
    // must not move the address in between.
    const u32 rc = nppu::locked(b.path, func, dev_id, [&]() -> u32 {
      // The address word is slice << 16 | 16 * k | 1. Slice 2, word 3 gives 0x00020031.
      if (u32 r = b.wr_held(dev_id, kIdxAddr, slice << 16 | 16 * k | 1)) return fail(b, func, "dpp_capture_cmd", dev_id, r);
      const u32 r = b.rd_held(dev_id, kIdxData, &words[k]);
      return r != 0 ? fail(b, func, "dpp_capture_pkt_rd", dev_id, r) : 0;
    });
    if (rc != 0) return rc;
  }
  return 0;
}

// Lines "0x%03x : w w w w" for 64 words from word first, offsets from offset.
inline void print_words(const std::vector<u32> &w, u32 first, u32 offset) {
  // Sixteen lines of four words each cover 64 words, so w must hold first + 64 words. Offsets step
  // by 16 per line.
  for (u32 i = 0; i < 16; ++i) {
    const u32 *p = &w[first + 4 * i];
    PLIX_COMM_PRINT("0x%03x : 0x%08x 0x%08x 0x%08x 0x%08x\n", offset + 16 * i, p[0], p[1], p[2], p[3]);
  }
}

using SlicePrint = u32 (*)(u32 dev_id, u32 slice);

inline u32 print_range(const Block &b, const char *func, u32 dev_id, u32 first, u32 last, SlicePrint one) {
  // An empty range prints nothing and succeeds.
  if (last < first) return 0;
  for (u32 s = first;; ++s) {
    if (u32 rc = one(dev_id, s)) return fail(b, func, "print_one", dev_id, rc);
    // Ending on s == last, rather than testing s <= last, lets last = 0xFFFFFFFF finish instead of
    // wrapping forever.
    if (s == last) return 0;
  }
}

inline u32 print_all(const Block &b, const char *func, u32 dev_id, SlicePrint one) {
  u32 ctrl = 0, st2 = 0;
  if (u32 rc = read(b, func, "tri_set_data", dev_id, kIdxCtrl, &ctrl)) return rc;
  if (u32 rc = read(b, func, "status2_rgt_rd", dev_id, kIdxStatus2, &st2)) return rc;
  // The smaller of the control word's count and the status2 tail. A control word 0x003F0031 with
  // tail 10 prints slices 0..9.
  const u32 n = std::min(ctrl >> 16, st2 & 0xFFFFu);
  // Zero is reported and treated as success, which also keeps n - 1 from wrapping.
  if (n == 0) {
    PLIX_COMM_PRINT("dpp %s capture pkt num is zero! \n", b.name);
    return 0;
  }
  return print_range(b, func, dev_id, 0, n - 1, one);
}

// ---- filter ----
// Filter bit n: group g = n / 32 at capture-memory words E = 8 + 3 (W - g)
// (enables), E + 1 (modes of bits 16..31), E + 2 (modes of bits 0..15).
inline u32 enable_index(const Block &b, u32 n) { return kIdxFilter + 3 * (b.slice_words - 1 - n / 32); }

inline u32 set_bit(const Block &b, const char *func, u32 dev_id, u32 n, u32 mode) {
  if (u32 rc = range(b, func, dev_id, n, 0, b.filter_max)) return rc;
  if (u32 rc = range(b, func, dev_id, mode, 0, 3)) return rc;
  // With slice_words 128 and n = 40, group 1 gives e = 8 + 3 * 126 = 386. Bit 8 then falls in mode
  // word 388 at shift 16.
  const u32 e = enable_index(b, n);
  // Bits 16..31 of a group take their modes from e + 1, and bits 0..15 from e + 2, two bits each.
  const u32 mode_index = n % 32 >= 16 ? e + 1 : e + 2;
  const u32 shift = 2 * (n % 16);
  u32 word = 0;
  if (u32 rc = read(b, func, "filter_mode_rd", dev_id, mode_index, &word)) return rc;
  word = (word & ~(3u << shift)) | mode << shift;
  // The mode is written before the enable bit, so the bit is enabled only after its new mode is in
  // place.
  if (u32 rc = write(b, func, "filter_mode_wr", dev_id, mode_index, word)) return rc;
  if (u32 rc = read(b, func, "filter_en_rd", dev_id, e, &word)) return rc;
  // Sets the enable bit without touching the other 31 bits of the group.
  return write(b, func, "filter_en_wr", dev_id, e, word | 1u << (n % 32));
}

// Only the enable bit is cleared. The bit's mode word is left as it was.
inline u32 clr_bit(const Block &b, const char *func, u32 dev_id, u32 n) {
  if (u32 rc = range(b, func, dev_id, n, 0, b.filter_max)) return rc;
  const u32 e = enable_index(b, n);
  u32 word = 0;
  if (u32 rc = read(b, func, "filter_en_rd", dev_id, e, &word)) return rc;
  return write(b, func, "filter_en_wr", dev_id, e, word & ~(1u << (n % 32)));
}

// Requires start <= end <= max. start is checked first, so start 5 with end 3 is reported on
// start.
inline u32 check_span(const Block &b, const char *func, u32 dev_id, u32 start, u32 end, u32 max) {
  if (u32 rc = range(b, func, dev_id, start, 0, end)) return rc;
  return range(b, func, dev_id, end, start, max);
}

inline u32 set_span(const Block &b, const char *func, u32 dev_id, u32 start, u32 end, u32 mode) {
  if (u32 rc = check_span(b, func, dev_id, start, end, b.filter_max)) return rc;
  if (u32 rc = range(b, func, dev_id, mode, 0, 3)) return rc;
  // Each bit is its own read-modify-write, so a failure partway leaves the earlier bits set.
  for (u32 n = start; n <= end; ++n)
    if (u32 rc = set_bit(b, func, dev_id, n, mode)) return rc;
  return 0;
}

inline u32 clr_span(const Block &b, const char *func, u32 dev_id, u32 start, u32 end) {
  if (u32 rc = check_span(b, func, dev_id, start, end, b.filter_max)) return rc;
  for (u32 n = start; n <= end; ++n)
    if (u32 rc = clr_bit(b, func, dev_id, n)) return rc;
  return 0;
}

inline u32 clr_all(const Block &b, const char *func, u32 dev_id) {
  // Zeroes every enable word, from the last group down to group 0. Mode words are not written.
  for (u32 w = b.slice_words; w-- > 0;)
    if (u32 rc = write(b, func, "filter_en_wr", dev_id, kIdxFilter + 3 * w, 0)) return rc;
  return 0;
}

// Bit i of mask and value describes filter bit start + i (+ the block's shift):
// mode 2 requires a 1, mode 3 a 0.
inline u32 mask_set(const Block &b, const char *func, u32 dev_id, u32 start, u32 end, u32 mask, u32 value) {
  // Positions are checked against mask_max before b.mask_shift is added.
  if (u32 rc = check_span(b, func, dev_id, start, end, b.mask_max)) return rc;
  // Stops at end or once no mask bit is left, shifting value in step. With start 4, mask 0b101 and
  // value 0b001, position 4 gets mode 2 and position 6 gets mode 3.
  for (u32 p = start; p <= end && mask != 0; ++p, mask >>= 1, value >>= 1) {
    if ((mask & 1u) == 0) continue;
    if (u32 rc = set_bit(b, func, dev_id, p + b.mask_shift, (value & 1u) != 0 ? 2 : 3)) return rc;
  }
  return 0;
}

inline u32 pkt_mask_set(const Block &b, const char *func, u32 dev_id, u32 start, u32 end, u32 mask, u32 value) {
  // Both ends are checked against 0..2047 before the shift. mask_set then checks the shifted span
  // against mask_max.
  if (u32 rc = range(b, func, dev_id, end, 0, 2047)) return rc;
  if (u32 rc = range(b, func, dev_id, start, 0, 2047)) return rc;
  return mask_set(b, func, dev_id, start + b.pkt_shift, end + b.pkt_shift, mask, value);
}

inline u32 port_set(const Block &b, const char *func, u32 dev_id, u32 port, u32 max_port, u32 base) {
  if (u32 rc = range(b, func, dev_id, port, 0, max_port)) return rc;
  // Each of the eight bits of port picks a mode for filter bit base + i. Port 5 sets base + 0 and
  // base + 2 to mode 2 and the other six to mode 3.
  for (u32 i = 0; i < 8; ++i)
    if (u32 rc = set_bit(b, func, dev_id, base + i, ((port >> i) & 1u) != 0 ? 2 : 3)) return rc;
  return 0;
}

}  // namespace capture

// The capture and filter operations of one block, each a thin exported entry.
#define DPP_CAPTURE_DEFINE(blk, B, DPORT_MAX, DPORT_BASE)                                                   \
  extern "C" u32 dpp_##blk##_pkt_capture_start(u32 dev_id, u32 n) { return capture::start(B, __func__, dev_id, n); } \
  extern "C" u32 dpp_##blk##_pkt_capture_stop(u32 dev_id) { return capture::stop(B, __func__, dev_id); }    \
  extern "C" u32 dpp_##blk##_pkt_capture_mode_set(u32 dev_id, u32 mode) {                                   \
    return capture::mode_set(B, __func__, dev_id, mode);                                                    \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_cnt(u32 dev_id, u32 *num) { return capture::count(B, __func__, dev_id, num); } \
  extern "C" u32 dpp_##blk##_pkt_capture_cnt_print(u32 dev_id) { return capture::count_print(B, __func__, dev_id); } \
  extern "C" u32 dpp_##blk##_pkt_capture_dbg_print(u32 dev_id) { return capture::dbg_print(B, __func__, dev_id); } \
  extern "C" u32 dpp_##blk##_pkt_capture_print(u32 dev_id, u32 first, u32 last) {                           \
    return capture::print_range(B, __func__, dev_id, first, last, dpp_##blk##_pkt_capture_print_one);       \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_print_all(u32 dev_id) {                                            \
    return capture::print_all(B, __func__, dev_id, dpp_##blk##_pkt_capture_print_one);                      \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_set_bit(u32 dev_id, u32 n, u32 mode) {                      \
    return capture::set_bit(B, __func__, dev_id, n, mode);                                                  \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_set(u32 dev_id, u32 start, u32 end, u32 mode) {             \
    return capture::set_span(B, __func__, dev_id, start, end, mode);                                        \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_clr_bit(u32 dev_id, u32 n) {                                \
    return capture::clr_bit(B, __func__, dev_id, n);                                                        \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_clr(u32 dev_id, u32 start, u32 end) {                       \
    return capture::clr_span(B, __func__, dev_id, start, end);                                              \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_clr_all(u32 dev_id) { return capture::clr_all(B, __func__, dev_id); } \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_mask_set(u32 dev_id, u32 start, u32 end, u32 mask, u32 value) { \
    return capture::mask_set(B, __func__, dev_id, start, end, mask, value);                                 \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_pkt_mask_set(u32 dev_id, u32 start, u32 end, u32 mask, u32 value) { \
    return capture::pkt_mask_set(B, __func__, dev_id, start, end, mask, value);                             \
  }                                                                                                         \
  extern "C" u32 dpp_##blk##_pkt_capture_filter_dport_set(u32 dev_id, u32 port) {                           \
    return capture::port_set(B, __func__, dev_id, port, DPORT_MAX, DPORT_BASE);                             \
  }

#endif
