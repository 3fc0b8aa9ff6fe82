// PBU packet capture: the capture memory is statistics memory 4; slices hold
// the 2048-bit MF descriptor (words 0..63) and 256 bytes of packet (64..127).
#include <cstring>

#include "dpp_capture_engine.h"
#include "dpp_pbu.h"

#define DPP_MODULE_PATH DPP_PBU_PATH

namespace {

// This must equal the kCaptureMem in dpp_pbu_ind.cpp, which the held capture accessors use.
constexpr u32 kCaptureMem = 4;
constexpr u32 kDescBits = 2048;
constexpr u32 kDescTop = kDescBits - 1;
constexpr u32 kMfPrinted = 332;  // the last three rows (reserved bits 95..0) are not printed
constexpr u32 kSimplePrinted = 64;
constexpr u32 kSportBase = 3456;  // descriptor bits 1408..1415
constexpr u32 kDportBase = 3392;  // descriptor bits 1344..1351
// Used as the upper bound for both source and destination port filters.
constexpr u32 kMaxPort = 118;

// These accessors go through the public statistics functions, which take the window mutex
// themselves. The held variants in kPbu are for code already inside it.
u32 cap_rd(u32 dev_id, u32 index, u32 *word) { return dpp_pbu_stat_ind_rd(dev_id, index, kCaptureMem, 1, word); }
u32 cap_wr(u32 dev_id, u32 index, u32 word) { return dpp_pbu_stat_ind_wrt(dev_id, index, kCaptureMem, 1, &word); }

// Gives the capture engine the module path, the name and the four word accessors.
const capture::Block kPbu{DPP_PBU_PATH, "pbu", cap_rd, cap_wr, nppu::pbu_capture_rd_held, nppu::pbu_capture_wr_held,
                          128, 4095, 4095, 0, 0, true};

// Descriptor bit b is bit b mod 32 of word (2047 - b) / 32.
u32 mf_field(const u32 *desc, u32 msb, u32 lsb) {
  // top is msb's bit within its word, and keep masks off the bits above it. Example: msb 40 is in
  // word (2047 - 40) / 32 = 62 with top 8, so keep is 0x1FF.
  const u32 top = msb % 32;
  // A shift by 32 is undefined on a 32-bit value, so top 31 is given the all-ones mask directly.
  const u32 keep = top == 31 ? 0xFFFFFFFFu : (u32{1} << (top + 1)) - 1;
  const u32 hi = desc[(kDescTop - msb) / 32] & keep;
  // Same-word case. Example: bits 40..33 both fall in word 62, so the result is (word62 & 0x1FF)
  // >> 1, which is eight bits.
  if ((kDescTop - msb) / 32 == (kDescTop - lsb) / 32) return hi >> (lsb % 32);
  // The higher bits are in the lower-numbered word. Example: bits 35..28 give hi = word62 & 0xF
  // and lo = word63 >> 28, combined as hi << 4 | lo.
  const u32 lo = desc[(kDescTop - lsb) / 32];
  // The 64-bit shift keeps lsb % 32 == 0, a shift by 32, defined; the cast then keeps only the low
  // 32 bits.
  return static_cast<u32>((u64{hi} << (32 - lsb % 32)) | (lo >> (lsb % 32)));
}

// Reads the whole slice once, prints each row's value from the descriptor words, then dumps the
// packet words from word 64.
u32 print_decoded(const char *func, u32 dev_id, u32 slice, const DPP_MF_FIELD_INFO_T *rows, u32 n) {
  std::vector<u32> w;
  if (u32 rc = capture::read_slice(kPbu, func, dev_id, slice, w)) return rc;
  PLIX_COMM_PRINT("---------------slice %d ----------------\n", slice);
  for (u32 i = 0; i < n; ++i) {
    for (u32 bit : {rows[i].msb, rows[i].lsb}) {
      // Both ends are checked before mf_field indexes the descriptor. A bad row stops the printing
      // after the earlier rows are already out and returns PLIX_PAR_CHK_INVALID_INDEX_LOW.
      if (bit > kDescTop) {
        PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, DPP_PBU_PATH, __LINE__, kDescTop, bit, func);
        return PLIX_PAR_CHK_INVALID_INDEX_LOW;
      }
    }
    PLIX_COMM_DBGCNT32_PRINT(rows[i].name, mf_field(w.data(), rows[i].msb, rows[i].lsb));
  }
  PLIX_COMM_PRINT("PKT:\n");
  capture::print_words(w, 64, 0x100);
  return 0;
}

}  // namespace

extern "C" u32 dpp_pbu_cap_data_mode_set(u32 dev_id, u32 mode) {
  // Mode is 0..12, so the 0xF mask leaves every accepted value unchanged.
  DPP_CHK_RANGE(dev_id, mode, 0, 12);
  return capture::write(kPbu, __func__, "dpp_pbu_stat_ind_wrt", dev_id, capture::kIdxDataMode, mode & 0xFu);
}

// Raw dump: the descriptor words from word 0, then the packet words from word 64.
extern "C" u32 dpp_pbu_pkt_capture_print_one(u32 dev_id, u32 slice) {
  std::vector<u32> w;
  if (u32 rc = capture::read_slice(kPbu, __func__, dev_id, slice, w)) return rc;
  PLIX_COMM_PRINT("---------------slice %d ----------------\n", slice);
  PLIX_COMM_PRINT("DESC:\n");
  capture::print_words(w, 0, 0x000);
  PLIX_COMM_PRINT("PKT:\n");
  capture::print_words(w, 64, 0x100);
  return 0;
}

extern "C" u32 dpp_pbu_pkt_capture_print_one_mf_by_bit(u32 dev_id, u32 slice) {
  return print_decoded(__func__, dev_id, slice, g_mf_info, kMfPrinted);
}

extern "C" u32 dpp_pbu_pkt_capture_print_one_simple_mf_by_bit(u32 dev_id, u32 slice) {
  return print_decoded(__func__, dev_id, slice, g_mf_simple_info, kSimplePrinted);
}

extern "C" u32 dpp_pbu_pkt_capture_print_mf_by_bit(u32 dev_id, u32 first, u32 last) {
  return capture::print_range(kPbu, __func__, dev_id, first, last, dpp_pbu_pkt_capture_print_one_mf_by_bit);
}

extern "C" u32 dpp_pbu_pkt_capture_print_all_mf_by_bit(u32 dev_id) {
  return capture::print_all(kPbu, __func__, dev_id, dpp_pbu_pkt_capture_print_one_mf_by_bit);
}

// Port must be 0..118; the filter is written at capture-memory index kSportBase.
extern "C" u32 dpp_pbu_pkt_capture_filter_sport_set(u32 dev_id, u32 port) {
  return capture::port_set(kPbu, __func__, dev_id, port, kMaxPort, kSportBase);
}

extern "C" u32 sim_soc_mf_field_print(const u32 *descriptor) {
  // A null descriptor is traced and returns PLIX_PAR_CHK_POINT_NULL.
  if (descriptor == nullptr) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_NULL_FMT, DPP_PBU_PATH, __LINE__, __func__);
    return PLIX_PAR_CHK_POINT_NULL;
  }
  // The buffer is read as 2048 bits (256 bytes). Each field starts at its msb, and its width is
  // msb - lsb + 1.
  const auto *bytes = reinterpret_cast<const u8 *>(descriptor);
  for (u32 i = 0; i < kMfPrinted; ++i) {
    u32 value = 0;
    plix_comm_read_bits_ex(bytes, kDescBits, &value, g_mf_info[i].msb, g_mf_info[i].msb - g_mf_info[i].lsb + 1);
    PLIX_COMM_DBGCNT32_PRINT(g_mf_info[i].name, value);
  }
  return 0;
}

// Defines the shared capture entry points for pbu from kPbu, with port bound 118 and kDportBase
// for the destination-port filter.
DPP_CAPTURE_DEFINE(pbu, kPbu, kMaxPort, kDportBase)
