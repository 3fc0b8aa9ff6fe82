// Microcode diagnostics: capture filters placed where the microcode's header
// layouts put the inner MAC addresses, the header-mode capture cycle, slice
// prints of the PKTRX and PBU capture memories, and the drop and upcall
// statistics with their reasons.
#include "dpp_mcode_diag.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <span>
#include <vector>

#include "dpp_blk_drv.h"
#include "dpp_module_comm.h"
#include "dpp_nppu_diag.h"
#include "dpp_odma.h"
#include "dpp_pbu.h"
#include "dpp_se_diag.h"
#include "plix_comm.h"

#include "dpp_mcode_reasons.inc"

namespace {

// P is the path reported in error traces. It is also passed directly in the range trace of
// mcode_cap_pbu_filter_mf_offset_set.
constexpr const char *P = "dpp/source/diag/dpp_mcode_diag";
#define DPP_MODULE_PATH P

// ------------------------------------------------------------ capture memories

constexpr u32 kIdxCtrl = 1, kIdxStatus2 = 3, kIdxAddr = 4, kIdxData = 5;
constexpr u32 kPktrxCapTable = 7, kPbuCapMem = 4;
// Both capture memories hold 64 slices: read_slice refuses any slice above 63, and print_all never
// prints more than this many.
constexpr u32 kSlices = 64;
constexpr u32 kModeOne = 2, kModeZero = 3;  // the captured bit must be 1 / 0

// These adapters give both capture memories the same read and write signature, so one CapMem can
// hold either memory's accessors.
u32 pktrx_rd(u32 dev, u32 index, u32 *word) { return dpp_pktrx_ind_rd(dev, index, kPktrxCapTable, 4, word); }
u32 pktrx_wr(u32 dev, u32 index, u32 word) { return dpp_pktrx_ind_wrt(dev, index, kPktrxCapTable, 4, &word); }
u32 pbu_rd(u32 dev, u32 index, u32 *word) { return dpp_pbu_stat_ind_rd(dev, index, kPbuCapMem, 1, word); }
u32 pbu_wr(u32 dev, u32 index, u32 word) { return dpp_pbu_stat_ind_wrt(dev, index, kPbuCapMem, 1, &word); }

// Filter landmarks.
constexpr u32 kPktrxSop = 2078;
// Each of these is the lowest filter bit of an 8-bit port value: the PKTRX source port uses bits
// 2061..2068 and the PBU destination port uses bits 3392..3399.
constexpr u32 kPktrxSport = 2061, kPbuDport = 3392;
constexpr u32 kMacBits = 48;

// Gathers one capture memory's accessors, geometry and the step names used in error reports, so
// the same filter and print helpers serve both memories.
struct CapMem {
  u32 (*rd)(u32 dev, u32 index, u32 *word);
  u32 (*wr)(u32 dev, u32 index, u32 word);
  u32 words;       // of a slice; filter bits are 0 .. 32 · words - 1
  u32 enable_base; // capture index of group 0's enable word
  u32 data_top;    // filter bit of the top bit of the packet's first byte
  bool sop;        // a MAC filter also asks for the start-of-packet slice
  const char *bit_setter;                                 // the single-bit command
  const char *mode_rd, *mode_wr, *enable_rd, *enable_wr;  // filter steps
  const char *addr_step, *data_step;                      // slice read steps
  const char *ctrl_step, *zero_line, *range_name;         // print all
};

// The PKTRX slice has 65 words, which gives filter bits 0..2079. pktrx_one needs the 65th word to
// realign the 64 packet words.
const CapMem kPktrx{pktrx_rd,
                    pktrx_wr,
                    65,
                    200,
                    2060,
                    true,
                    "mcode_pktrx_pkt_capture_filter_set_bit",
                    "dpp_pktrx_cap_filter_mode_rd",
                    "dpp_pktrx_cap_filter_mode_wr",
                    "dpp_pktrx_cap_filter_enable_rd",
                    "dpp_pktrx_cap_filter_enable_wr",
                    "dpp_pktrx_ind_wrt",
                    "dpp_pktrx_ind_rd",
                    "tri_set_data_rd",
                    "npe pktrx capture pkt num is zero! \n",
                    "dpp_pktrx_pkt_capture_print"};
// The PBU slice has 128 words, which gives filter bits 0..4095. pbu_one treats the first 64 words
// as the descriptor and the last 64 as packet data.
const CapMem kPbu{pbu_rd,
                  pbu_wr,
                  128,
                  389,
                  2047,
                  false,
                  "mcode_pbu_pkt_capture_filter_set_bit",
                  "dpp_pbu_cap_filter_mode_rd",
                  "dpp_pbu_cap_filter_mode_wr",
                  "dpp_pbu_cap_filter_enable_rd",
                  "dpp_pbu_cap_filter_enable_wr",
                  "dpp_capture_cmd",
                  "dpp_capture_pkt_rd",
                  "tri_set_data",
                  "dpp pbu capture pkt num is zero! \n",
                  "dpp_pbu_pkt_capture_print"};

// Sets one filter bit's compare mode and enables it; filter bits are never
// disabled here.
u32 filter_bit(const char *fn, const CapMem &m, u32 dev_id, u32 bit, u32 mode) {
  // Each group of 32 filter bits uses three capture words, counting down from enable_base. The
  // enable word is at enable_base - 3·group, the two-bit modes of bits 16..31 are at enable + 1,
  // and those of bits 0..15 are at enable + 2. For example, PKTRX bit 2078 is in group 64: its
  // enable word is 8, its mode word is 9 and its shift is 28. For both memories the top group's
  // enable word is index 8.
  DPP_CHK_RANGE_F(fn, dev_id, bit, 0, 32 * m.words - 1);
  DPP_CHK_RANGE_F(fn, dev_id, mode, 0, 3);
  const u32 enable = m.enable_base - 3 * (bit / 32);
  const u32 mode_idx = enable + ((bit % 32) < 16 ? 2 : 1);
  const u32 shift = 2 * (bit % 16);
  u32 w = 0;
  // The mode word and the enable word are each read back and changed only in this bit's place, so
  // the other filter bits sharing those words keep their settings. The mode is written before the
  // enable bit is set.
  DPP_CALL_F(fn, dev_id, m.mode_rd, m.rd(dev_id, mode_idx, &w));
  w = (w & ~(3u << shift)) | mode << shift;
  DPP_CALL_F(fn, dev_id, m.mode_wr, m.wr(dev_id, mode_idx, w));
  DPP_CALL_F(fn, dev_id, m.enable_rd, m.rd(dev_id, enable, &w));
  w |= 1u << (bit % 32);
  DPP_CALL_F(fn, dev_id, m.enable_wr, m.wr(dev_id, enable, w));
  return 0;
}

// Bits first .. first + n - 1 compare value bits 0 .. n - 1, in increasing
// position order; bits already set stay set when one fails.
u32 filter_value(const char *fn, const CapMem &m, u32 dev_id, u32 first, u32 n, u32 value) {
  // Each value bit becomes a compare-with-1 or compare-with-0 filter bit. For example, value 0x5
  // with n = 8 at 2061 makes bits 2061 and 2063 compare to 1 and 2062, 2064..2068 compare to 0.
  // Each bit goes through filter_bit's own range checks.
  for (u32 i = 0; i < n; ++i) {
    const u32 mode = ((value >> i) & 1u) != 0 ? kModeOne : kModeZero;
    DPP_CALL_F(fn, dev_id, m.bit_setter, filter_bit(fn, m, dev_id, first + i, mode));
  }
  return 0;
}

// A MAC address whose first bit lies at filter position top: mac_lo fills
// top - 47 .. top - 24, mac_hi top - 23 .. top.
u32 filter_mac(const char *fn, const CapMem &m, u32 dev_id, u32 mac_hi, u32 mac_lo, u32 top) {
  // Only the low 24 bits of each half are used. For example, with top 2060, mac_lo covers
  // 2013..2036 and mac_hi covers 2037..2060, with value bit 0 at the lowest position.
  if (u32 rc = filter_value(fn, m, dev_id, top + 1 - kMacBits, 24, mac_lo)) return rc;
  return filter_value(fn, m, dev_id, top + 1 - kMacBits / 2, 24, mac_hi);
}

// One entry per header mode. cap_cycle walks the table in this order, and hdr_offset uses the mode
// number as the index into it.
struct HdrMode {
  const char *banner;  // with its asterisks, without the closing ones
  u32 offset;          // byte offset of the inner destination MAC
};
constexpr HdrMode kHdrModes[] = {
    {"*****************ETH_HEADER_MODE", 0},
    {"******************SELF_DEFINED_HEADER_MODE", 52},
    {"******************VIRTIO_HEADER_MODE", 12},
    {"******************VXLAN_IPV4_HEADER_MODE", 50},
    {"******************VXLAN_IPV4_WITH_VLAN_HEADER_MODE", 54},
    {"******************VXLAN_IPV6_HEADER_MODE", 70},
    {"******************VXLAN_IPV6_WITH_VLAN_HEADER_MODE", 74},
    {"******************SELF_DEFINED_HEADER_AND_VXLAN_IPV4_HEADER_MODE", 102},
    {"******************SELF_DEFINED_HEADER_AND_VXLAN_IPV4_WITH_VLAN_HEADER_MODE", 106},
    {"******************SELF_DEFINED_HEADER_AND_VXLAN_IPV6_HEADER_MODE", 122},
    {"******************SELF_DEFINED_HEADER_AND_VXLAN_IPV6_WITH_VLAN_HEADER_MODE", 126},
    {"******************VIRTIO_HEADER_AND_VXLAN_IPV4_HEADER_MODE", 62},
    {"******************VIRTIO_HEADER_AND_VXLAN_IPV4_WITH_VLAN_HEADER_MODE", 66},
    {"*****************VIRTIO_HEADER_AND_VXLAN_IPV6_HEADER_MODE", 82},
    {"*****************VIRTIO_HEADER_AND_VXLAN_IPV6_WITH_VLAN_HEADER_MODE", 86},
    {"*****************RDMA_HEADER_MODE", 2},
    {"*****************VLAN_SCENE_MODE", 48},
};
constexpr u32 kHdrModeCount = sizeof kHdrModes / sizeof kHdrModes[0];

u32 hdr_offset(u32 hdr_mode) {
  // Only the low byte of hdr_mode counts. A number with no table entry falls back to offset 0, the
  // same as the Ethernet mode. For example, 0x103 selects entry 3, whose offset is 50.
  const u32 m = hdr_mode & 0xFFu;
  return m < kHdrModeCount ? kHdrModes[m].offset : 0;
}

enum class Mac : u8 { Dst, Src };

// The MAC at packet byte o. A failing start-of-packet step does not stop the
// MAC bits; it is reported once they are set.
u32 mac_at(const char *fn, const CapMem &m, u32 dev_id, u32 mac_hi, u32 mac_lo, u32 o) {
  u32 sop_rc = 0;
  // PKTRX also requires the start-of-packet slice. Its result is held back until the MAC bits have
  // been tried.
  if (m.sop) sop_rc = filter_bit(fn, m, dev_id, kPktrxSop, kModeOne);
  // Byte o of the packet starts 8·o filter bits below data_top. For example, PKTRX with o = 0
  // gives top 2060, and the source MAC at o = 6 gives 2012.
  if (u32 rc = filter_mac(fn, m, dev_id, mac_hi, mac_lo, m.data_top - 8 * o)) return rc;
  return sop_rc;
}

u32 mac_by_mode(const char *fn, const CapMem &m, u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode, Mac which) {
  // The source MAC follows the destination MAC by 6 bytes at every header mode's offset.
  return mac_at(fn, m, dev_id, mac_hi, mac_lo, hdr_offset(hdr_mode) + (which == Mac::Src ? 6 : 0));
}

// The MAC at a byte offset of the packet; an offset at which the address
// would not lie wholly inside the filter space is refused before any bit is
// written.
u32 mac_at_offset(const char *fn, const CapMem &m, u32 dev_id, u32 mac_hi, u32 mac_lo, u32 offset) {
  const u32 o = offset & 0xFFu;
  // The highest accepted offset leaves the 48 bits at or above filter bit 0: 251 for PKTRX ((2061
  // - 48) / 8) and 250 for PBU ((2048 - 48) / 8).
  DPP_CHK_RANGE_F(fn, dev_id, o, 0, (m.data_top + 1 - kMacBits) / 8);
  return mac_at(fn, m, dev_id, mac_hi, mac_lo, o);
}

u32 port_filter(const char *fn, const CapMem &m, u32 dev_id, u32 port, u32 first) {
  // Ports above 118 are refused before any bit is written. An accepted port is matched as 8 bits
  // starting at first.
  DPP_CHK_RANGE_F(fn, dev_id, port, 0, 118);
  return filter_value(fn, m, dev_id, first, 8, port);
}

// ------------------------------------------------------------ slice prints

u32 read_slice(const char *fn, const CapMem &m, u32 dev_id, u32 slice, std::vector<u32> &w) {
  DPP_CHK_RANGE_F(fn, dev_id, slice, 0, kSlices - 1);
  w.assign(m.words, 0);
  for (u32 k = 0; k < m.words; ++k) {
    // Each word is fetched in two steps. First an address word is written: slice in bits 16 and
    // up, word number from bit 4, and bit 0 set; for example, slice 3 word 2 gives 0x30021. Then
    // the data word is read. A failing step leaves w only partly filled.
    DPP_CALL_F(fn, dev_id, m.addr_step, m.wr(dev_id, kIdxAddr, slice << 16 | k << 4 | 1));
    DPP_CALL_F(fn, dev_id, m.data_step, m.rd(dev_id, kIdxData, &w[k]));
  }
  return 0;
}

void print_rows(std::span<const u32> words) {
  // Words are printed four per row, and a final group of one to three words is not printed. All
  // callers here pass 64 words, which makes 16 rows.
  for (size_t l = 0; l + 3 < words.size(); l += 4)
    PLIX_COMM_PRINT("%08x %08x %08x %08x\n", words[l], words[l + 1], words[l + 2], words[l + 3]);
}

u32 pktrx_one(const char *fn, u32 dev_id, u32 slice) {
  std::vector<u32> w;
  if (u32 rc = read_slice(fn, kPktrx, dev_id, slice, w)) return rc;
  PLIX_COMM_PRINT("---------------slice %d ----------------\n", static_cast<int>(slice));
  // The status fields sit in word 0: start of packet at bit 30, end of packet at bit 29, and a
  // 7-bit port at bits 13..19.
  PLIX_COMM_PRINT("sop :%d\n", static_cast<int>((w[0] >> 30) & 1u));
  PLIX_COMM_PRINT("eop :%d\n", static_cast<int>((w[0] >> 29) & 1u));
  PLIX_COMM_PRINT("port:%d\n", static_cast<int>((w[0] >> 13) & 0x7Fu));
  // The packet starts at word 0 bit 12: realign it to whole 32-bit values.
  std::vector<u32> data(64);
  // Each output word joins bits 12..0 of w[j] with bits 31..13 of w[j + 1]. Because of that, j =
  // 63 reads the 65th word.
  for (u32 j = 0; j < 64; ++j) data[j] = w[j] << 19 | w[j + 1] >> 13;
  print_rows(data);
  PLIX_COMM_PRINT("----------------------------------------\n");
  return 0;
}

u32 pbu_one(const char *fn, u32 dev_id, u32 slice) {
  std::vector<u32> w;
  if (u32 rc = read_slice(fn, kPbu, dev_id, slice, w)) return rc;
  PLIX_COMM_PRINT("---------------slice %d ----------------\n", static_cast<int>(slice));
  PLIX_COMM_PRINT("DESC:\n");
  print_rows(std::span<const u32>(w).first(64));
  PLIX_COMM_PRINT("*********MF_INFO*********:\n");
  const u32 src_port = w[19] & 0xFFu;
  // DROP_FLAG prints 1 only when the 3-bit field at bits 21..23 of word 17 equals 1.
  PLIX_COMM_PRINT("*****DROP_FLAG: %u\n", ((w[17] >> 21) & 7u) == 1 ? 1u : 0u);
  PLIX_COMM_PRINT("*****SRC_PHY_PORT: %u\n", src_port);
  // The source virtual port is printed only for source physical ports 24 and 25.
  if (src_port == 24 || src_port == 25) PLIX_COMM_PRINT("*****SRC VPORT: %u\n", w[38] & 0x7FFu);
  PLIX_COMM_PRINT("*****BASE OFFSET: %u\n", (w[21] >> 8) & 0x1FFu);
  PLIX_COMM_PRINT("*****DST PHY PORT: %u\n", w[21] & 0xFFu);
  PLIX_COMM_PRINT("*****PD_LEN: %u\n", (w[26] >> 16) & 0xFFu);
  PLIX_COMM_PRINT("*****DST VPORT: %u\n", w[27] >> 16);
  PLIX_COMM_PRINT("*****QID: %u\n", w[27] & 0xFFFFu);
  PLIX_COMM_PRINT("PKT:\n");
  print_rows(std::span<const u32>(w).subspan(64));
  return 0;
}

using SliceOne = u32 (*)(u32 dev_id, u32 slice);

u32 print_range(const char *fn, u32 dev_id, u32 first, u32 last, SliceOne one, const char *one_name) {
  // The range is inclusive at both ends, and first > last prints nothing. A slice above 63 is
  // refused by read_slice.
  for (u32 s = first; s <= last; ++s)
    DPP_CALL_F(fn, dev_id, one_name, one(dev_id, s));
  return 0;
}

u32 print_all(const char *fn, const CapMem &m, u32 dev_id, SliceOne one, const char *one_name) {
  u32 ctrl = 0, status2 = 0;
  DPP_CALL_F(fn, dev_id, m.ctrl_step, m.rd(dev_id, kIdxCtrl, &ctrl));
  DPP_CALL_F(fn, dev_id, "status2_rgt_rd", m.rd(dev_id, kIdxStatus2, &status2));
  // Both counts come from the card: no more slices than the memory holds.
  const u32 n = std::min({ctrl >> 16, status2 & 0xFFFFu, kSlices});
  if (n == 0) {
    PLIX_COMM_PRINT("%s", m.zero_line);
    return 0;
  }
  DPP_CALL_F(fn, dev_id, m.range_name, print_range(fn, dev_id, 0, n - 1, one, one_name));
  return 0;
}

// ------------------------------------------------------------ statistics

constexpr u32 kDropInfoFirst = 0xC8A8, kDropInfoLast = 0xC8EE;
constexpr u32 kDropMatchBase = 0x24351, kDropMatchIndex = 18;

// This is a linear search that returns the first row with the index. nullptr means the index has
// no reason text.
const MCODE_REASON_ROW_T *reason_of(std::span<const MCODE_REASON_ROW_T> table, u32 index) {
  for (const auto &row : table)
    if (row.index == index) return &row;
  return nullptr;
}

// Every row's counter is read with count mode 0. Only read flag 0 prints, and then only rows whose
// first two counter words are not both zero. Read flag 1 reads without printing.
u32 table_walk(const char *fn, u32 dev_id, u32 rd_flag, std::span<const MCODE_REASON_ROW_T> table, const char *line) {
  for (const auto &row : table) {
    u32 out[4] = {0, 0, 0, 0};
    DPP_CALL_F(fn, dev_id, "dpp_stat_ppu_cnt_get", dpp_stat_ppu_cnt_get(dev_id, 0, row.index, rd_flag, out));
    if (rd_flag == 0 && (out[0] != 0 || out[1] != 0)) PLIX_COMM_PRINT(line, row.index, out[0], out[1], row.text);
  }
  return 0;
}

}  // namespace

extern "C" {

// ---- capture filters ----
u32 mcode_pktrx_pkt_capture_filter_set_bit(u32 dev_id, u32 bit, u32 filter_mode) {
  return filter_bit(__func__, kPktrx, dev_id, bit, filter_mode);
}
// The trailing unnamed argument has no effect on the filter bit.
u32 mcode_pbu_pkt_capture_filter_set_bit(u32 dev_id, u32 bit, u32 filter_mode, u32) {
  return filter_bit(__func__, kPbu, dev_id, bit, filter_mode);
}
u32 mcode_pktrx_pkt_capture_filter_sport_set(u32 dev_id, u32 port) {
  return port_filter(__func__, kPktrx, dev_id, port, kPktrxSport);
}
u32 mcode_pbu_pkt_capture_filter_dport_set(u32 dev_id, u32 port) {
  return port_filter(__func__, kPbu, dev_id, port, kPbuDport);
}
// These two are other names for the port-filter commands above.
u32 mcode_cap_pktrx_filter_sport_set(u32 dev_id, u32 port) { return mcode_pktrx_pkt_capture_filter_sport_set(dev_id, port); }
u32 mcode_cap_pbu_filter_dport_set(u32 dev_id, u32 port) { return mcode_pbu_pkt_capture_filter_dport_set(dev_id, port); }
u32 mcode_cap_pktrx_filter_dmac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode) {
  return mac_by_mode(__func__, kPktrx, dev_id, mac_hi, mac_lo, hdr_mode, Mac::Dst);
}
u32 mcode_cap_pktrx_filter_smac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode) {
  return mac_by_mode(__func__, kPktrx, dev_id, mac_hi, mac_lo, hdr_mode, Mac::Src);
}
u32 mcode_cap_pbu_filter_dmac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode) {
  return mac_by_mode(__func__, kPbu, dev_id, mac_hi, mac_lo, hdr_mode, Mac::Dst);
}
u32 mcode_cap_pbu_filter_smac_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 hdr_mode) {
  return mac_by_mode(__func__, kPbu, dev_id, mac_hi, mac_lo, hdr_mode, Mac::Src);
}
u32 mcode_cap_pktrx_filter_mac_offset_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 offset) {
  return mac_at_offset(__func__, kPktrx, dev_id, mac_hi, mac_lo, offset);
}
u32 mcode_cap_pbu_filter_mac_offset_set(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 offset) {
  return mac_at_offset(__func__, kPbu, dev_id, mac_hi, mac_lo, offset);
}

// Matches value at a byte offset of the PBU slice, counted from its top bit. Only the low 16 bits
// of offset count.
u32 mcode_cap_pbu_filter_mf_offset_set(u32 dev_id, u32 value, u32 offset) {
  const u32 o = offset & 0xFFFFu;
  // The width is the smallest whole number of bytes that holds the value; 0 counts as 8 bits. For
  // example, 0x1234 needs 16 bits.
  const u32 width = value <= 0xFFu ? 8 : value <= 0xFFFFu ? 16 : value <= 0xFFFFFFu ? 24 : 32;
  // The value must lie wholly inside the slice: 8 · offset + width ≤ 4096.
  const u32 max = std::min<u32>(511, (32 * kPbu.words - width) / 8);
  if (u32 rc = plix_comm_index_check(o, 0, max)) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, P, __LINE__, o, 0u, max, __func__);
    return rc;
  }
  // The value's lowest bit lands at 4096 - 8·offset - width. For example, offset 10 with width 16
  // covers filter bits 4000..4015.
  return filter_value(__func__, kPbu, dev_id, 32 * kPbu.words - 8 * o - width, width, value);
}

// Requires the PKTRX start-of-packet bit before starting anything. It then starts the PKTRX, PBU
// and ODMA captures in that order, all with the same packet count.
u32 mcode_cap_start(u32 dev_id, u32 pkt_num) {
  DPP_CALL(dev_id, "mcode_sop_set_bit", filter_bit(__func__, kPktrx, dev_id, kPktrxSop, kModeOne));
  DPP_CALL(dev_id, "dpp_pktrx_pkt_capture_start", dpp_pktrx_pkt_capture_start(dev_id, pkt_num));
  DPP_CALL(dev_id, "dpp_pbu_pkt_capture_start", dpp_pbu_pkt_capture_start(dev_id, pkt_num));
  DPP_CALL(dev_id, "dpp_odma_pkt_capture_start", dpp_odma_pkt_capture_start(dev_id, pkt_num));
  return 0;
}

}  // extern "C"

namespace {

// One pass over the 17 header modes runs to its end whatever its steps
// return; the clock is looked at only before a pass, so at least one pass
// runs. The first failing step's code is the command's result.
u32 cap_cycle(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 pkt_num, u32 seconds, Mac which) {
  // Only the choice of setter pair differs between the source-MAC and destination-MAC cycles.
  const auto pktrx_set = which == Mac::Src ? mcode_cap_pktrx_filter_smac_set : mcode_cap_pktrx_filter_dmac_set;
  const auto pbu_set = which == Mac::Src ? mcode_cap_pbu_filter_smac_set : mcode_cap_pbu_filter_dmac_set;
  const time_t start = plix_comm_time(nullptr);
  // A clock reading of 0 ends the command with 1, either before the first pass or before a later
  // one.
  if (start == 0) return 1;
  u32 first_rc = 0;
  const auto keep = [&first_rc](u32 rc) {
    if (first_rc == 0) first_rc = rc;
  };
  for (;;) {
    const time_t now = plix_comm_time(nullptr);
    if (now == 0) return 1;
    // Each pass sleeps 1 s for each of the 17 modes, so a pass lasts at least 17 s. A limit of 10
    // seconds therefore still runs one whole pass and stops at the next check.
    if (static_cast<u32>(now - start) > seconds) {
      PLIX_COMM_PRINT("time is over!!!\n");
      keep(diag_dpp_nppu_cap_clr_all(dev_id));
      return first_rc;
    }
    // For each header mode: clear all captures, set both MAC filters for that mode, start, wait 1
    // s, then print the PKTRX and the raw PBU slices. The results of the steps are kept only
    // through keep, so a failure does not stop the pass.
    for (u32 mode = 0; mode < kHdrModeCount; ++mode) {
      PLIX_COMM_PRINT("%s*******************\n", kHdrModes[mode].banner);
      keep(diag_dpp_nppu_cap_clr_all(dev_id));
      keep(pktrx_set(dev_id, mac_hi, mac_lo, mode));
      keep(pbu_set(dev_id, mac_hi, mac_lo, mode));
      keep(mcode_cap_start(dev_id, pkt_num));
      keep(plix_comm_sleep_s(1));
      keep(mcode_cap_pktrx_print(dev_id));
      keep(mcode_cap_pbu_print(dev_id, 0));
      PLIX_COMM_PRINT("\n");
    }
  }
}

}  // namespace

extern "C" {

u32 mcode_cap_smac_start(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 pkt_num, u32 seconds) {
  return cap_cycle(dev_id, mac_hi, mac_lo, pkt_num, seconds, Mac::Src);
}
u32 mcode_cap_dmac_start(u32 dev_id, u32 mac_hi, u32 mac_lo, u32 pkt_num, u32 seconds) {
  return cap_cycle(dev_id, mac_hi, mac_lo, pkt_num, seconds, Mac::Dst);
}

// ---- slice prints ----
u32 mcode_pktrx_pkt_capture_print_one(u32 dev_id, u32 slice) { return pktrx_one(__func__, dev_id, slice); }
// These commands print slices first..last, or every captured slice, of the PKTRX memory.
u32 mcode_pktrx_pkt_capture_print(u32 dev_id, u32 first, u32 last) {
  return print_range(__func__, dev_id, first, last, mcode_pktrx_pkt_capture_print_one,
                     "mcode_pktrx_pkt_capture_print_one");
}
u32 mcode_pktrx_pkt_capture_print_all(u32 dev_id) {
  return print_all(__func__, kPktrx, dev_id, mcode_pktrx_pkt_capture_print_one, "mcode_pktrx_pkt_capture_print_one");
}
u32 dpp_mcode_pbu_pkt_capture_print_one(u32 dev_id, u32 slice) { return pbu_one(__func__, dev_id, slice); }
// These are the same three slice prints for the PBU memory.
u32 dpp_mcode_pbu_pkt_capture_print(u32 dev_id, u32 first, u32 last) {
  return print_range(__func__, dev_id, first, last, dpp_mcode_pbu_pkt_capture_print_one,
                     "dpp_mcode_pbu_pkt_capture_print_one");
}
u32 dpp_mcode_pbu_pkt_capture_print_all(u32 dev_id) {
  return print_all(__func__, kPbu, dev_id, dpp_mcode_pbu_pkt_capture_print_one, "dpp_mcode_pbu_pkt_capture_print_one");
}
u32 mcode_cap_pktrx_print(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_pktrx_pkt_capture_print_all", mcode_pktrx_pkt_capture_print_all(dev_id));
  return 0;
}
// decode 0 prints the raw PBU slices. Any other value prints them through
// dpp_pbu_pkt_capture_print_all_mf_by_bit.
u32 mcode_cap_pbu_print(u32 dev_id, u32 decode) {
  if (decode == 0) {
    DPP_CALL(dev_id, "dpp_pbu_pkt_capture_print_all", dpp_mcode_pbu_pkt_capture_print_all(dev_id));
  } else {
    DPP_CALL(dev_id, "dpp_pbu_pkt_capture_print_all_mf_by_bit", dpp_pbu_pkt_capture_print_all_mf_by_bit(dev_id));
  }
  return 0;
}
u32 mcode_cap_odma_print(u32 dev_id) {
  DPP_CALL(dev_id, "dpp_odma_pkt_capture_print_all", dpp_odma_pkt_capture_print_all(dev_id));
  return 0;
}

// ---- drop and packet statistics ----
u32 mcode_stat_ppu_cnt_prt(u32 dev_id, u32 index, u32 cnt_mode, u32 rd_flag) {
  // Only rd_flag is range-checked; cnt_mode goes to the counter read as given.
  DPP_CHK_RANGE(dev_id, rd_flag, 0, 1);
  u32 out[4] = {0, 0, 0, 0};
  DPP_CALL(dev_id, "dpp_stat_ppu_cnt_get", dpp_stat_ppu_cnt_get(dev_id, cnt_mode, index, rd_flag, out));
  // In count mode 1, words 2 and 3 form the 64-bit packet count and words 0 and 1 form the 64-bit
  // byte count.
  if (cnt_mode == 1) {
    PLIX_COMM_PRINT("ppu stat index[0x%08x] value[0x%08x,0x%08x,0x%08x,0x%08x]. \n", index, out[0], out[1], out[2],
                    out[3]);
    PLIX_COMM_PRINT("H64bit[buff2_buff3] pkt_num[0x%08x_0x%08x] \n", out[2], out[3]);
    PLIX_COMM_PRINT("L64bit[buff0_buff1] byte_num[0x%08x_0x%08x] \n", out[0], out[1]);
    return 0;
  }
  // Other modes print nothing for a zero counter or for an index with no dropInfo row.
  if (out[0] == 0 && out[1] == 0) return 0;
  if (const MCODE_REASON_ROW_T *row = reason_of(dropInfo, index))
    PLIX_COMM_PRINT("ppu stat index[0x%08x] value[0x%08x,0x%08x] reason: %s\n", index, out[0], out[1], row->text);
  return 0;
}

// Every counter is read even after a failing one; the first failure is the
// result.
u32 mcode_dropstat(u32 dev_id, u32 rd_flag) {
  DPP_CHK_RANGE(dev_id, rd_flag, 0, 1);
  u32 first_rc = 0;
  // The range 0xC8A8..0xC8EE is inclusive, which gives 71 counters, each read in count mode 0.
  for (u32 index = kDropInfoFirst; index <= kDropInfoLast; ++index) {
    const u32 rc = mcode_stat_ppu_cnt_prt(dev_id, index, 0, rd_flag);
    if (first_rc == 0) first_rc = rc;
  }
  return first_rc;
}

u32 mcode_drop_stat(u32 dev_id, u32 rd_flag, u32 drop_ver) {
  DPP_CHK_RANGE(dev_id, rd_flag, 0, 1);
  DPP_CHK_RANGE(dev_id, drop_ver, 1, 2);
  // Drop version 1 or 2 picks the reason table whose counters are walked.
  const std::span<const MCODE_REASON_ROW_T> table =
      drop_ver == 1 ? std::span<const MCODE_REASON_ROW_T>(mcode_drop_info_v1) : std::span<const MCODE_REASON_ROW_T>(mcode_drop_info_v2);
  return table_walk(__func__, dev_id, rd_flag, table, "drop stat index[0x%08x] value[0x%08x,0x%08x] reason: %s\n");
}

u32 mcode_pkt_stat(u32 dev_id, u32 rd_flag) {
  DPP_CHK_RANGE(dev_id, rd_flag, 0, 1);
  return table_walk(__func__, dev_id, rd_flag, mcode_pkt_info, "pkt stat index[0x%08x] value[0x%08x,0x%08x] reason: %s\n");
}

u32 mcode_diag_drop_stat_wr_tbl_cfg(u32 dev_id, u32 port, u32 pkt_field, u32 cfg_byte, u32 match_type, u32 cfg_flag) {
  // The port's low 16 bits are read as a signed value, so 0xFFFF counts as -1 and turns port
  // matching off. A negative pkt_field turns field matching off. With both off nothing is written
  // and 0 is returned.
  const auto port16 = static_cast<s32>(static_cast<int16_t>(port & 0xFFFFu));
  const auto field = static_cast<s32>(pkt_field);
  if (port16 < 0 && field < 0) {
    PLIX_COMM_PRINT("参数配置未开启端口或报文匹配!!!\n port:%d, pkt_field:%d\n", port16, field);
    return 0;
  }
  const u32 type = match_type & 0xFFu;
  // Layout of word 0: cfg_byte in bits 0..7, port in bits 8..23, match type in bits 24..27 (kept
  // only when it is 1..3, otherwise 0), cfg_flag at bit 28, field match at bit 29, port match at
  // bit 30, and bit 31 always set. For example, port 5, no field, cfg_byte 0x10 and type 2 give
  // 0xC2000510.
  u32 w0 = (cfg_byte & 0xFFu) | (port & 0xFFFFu) << 8 | (type >= 1 && type <= 3 ? type : 0u) << 24 | 1u << 31;
  if ((cfg_flag & 0xFFu) != 0) w0 |= 1u << 28;
  if (field >= 0) w0 |= 1u << 29;
  if (port16 >= 0) w0 |= 1u << 30;
  DPP_CALL(dev_id, "diag_dpp_se_smmu0_wr128",
       diag_dpp_se_smmu0_wr128(dev_id, kDropMatchBase, kDropMatchIndex, w0, pkt_field, 0, 0));
  // Read every version-2 drop counter once, quietly (read flag 1).
  DPP_CALL(dev_id, "mcode_drop_stat", mcode_drop_stat(dev_id, 1, 2));
  return 0;
}

u32 mcode_diag_switch(u32 dev_id, u32 on) {
  DPP_CHK_RANGE(dev_id, on, 0, 1);
  u32 cfg[4] = {0, 0, 0, 0};
  DPP_CALL(dev_id, "dpp_pktrx_mcode_glb_cfg_get", dpp_pktrx_mcode_glb_cfg_get(dev_id, cfg));
  // Only bit 31 of word 0 changes; the other three words are written back as they were read.
  cfg[0] = on == 1 ? (cfg[0] | 1u << 31) : (cfg[0] & ~(1u << 31));
  DPP_CALL(dev_id, "diag_dpp_pktrx_mcode_glb_cfg_set", diag_dpp_pktrx_mcode_glb_cfg_set(dev_id, cfg[0], cfg[1], cfg[2], cfg[3]));
  return 0;
}


}  // extern "C"
