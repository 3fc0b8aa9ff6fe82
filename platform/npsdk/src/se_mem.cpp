// Memory models of the search engine behind the SE drivers: SMMU0 eRAM (paged,
// 128-bit rows), SMMU1 DDR entries over the DDR rows np_route writes, ALG zcell
// rows and zregs, the ETCAM, the SDT with its software copies, direct tables
// and multicast tables. Every driver call is logged and can be made to fail
// (driver_enter).
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "core_state.h"
#include "dpp_dev.h"
#include "npsdk_core.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_se_sim.h"

namespace {

using npsdk::detail::dev_slot;
using npsdk::detail::driver_enter;
using npsdk::detail::FaultCell;
using npsdk::detail::force_stuck;
using npsdk::detail::mem_cell;
using npsdk::detail::write_lost;

// ---- eRAM: 128 pages of 4096 rows per device, made on first write ----
constexpr u32 kPageShift = 12;
// Each page holds 4096 rows, so a row number splits into page = row >> 12 and slot = row & 4095;
// for example, row 5000 is page 1, slot 904.
constexpr u32 kPageRows = 1u << kPageShift;
using EramRow = std::array<u32, 4>;  // word 0 most significant
using EramPage = std::array<EramRow, kPageRows>;

// Holds one eTCAM unit's key and mask bytes. valid is set by dpp_etcam_entry_add and reset by
// dpp_etcam_entry_del, and only npsdk::etcam_unit reads it.
struct EtcamUnit {
  std::array<u8, DPP_ETCAM_UNIT_BYTES> data{}, mask{};
  bool valid = false;
};
using EtcamMem = std::array<EtcamUnit, DPP_ETCAM_BLOCKS * DPP_ETCAM_ROWS * 8>;

// high and low are the packed descriptor words, and rec holds the parsed fields. Every writer
// below sets both together so that the two views agree.
struct Sdt {
  u32 high = 0, low = 0;
  std::array<u32, DPP_SDT_REC_WORDS> rec{};
};

// A forced-on pattern for ALG reads: only the low 4 bits of word are used to pick one of the 16
// result words, and mask is ORed into that word.
struct Stuck {
  u32 word, mask;
};

// All memories of one device slot. eRAM pages are made on their first write, and the eTCAM array
// is made the first time any unit is touched. dir and mcast hold only the keys that have been
// written.
struct DevMem {
  std::array<std::unique_ptr<EramPage>, DPP_SE_ERAM_ROWS / kPageRows> eram;
  std::array<std::array<u32, 16>, DPP_SE_ZBLK_NUM * 4> zreg{};
  std::multimap<u32, Stuck> alg_stuck;
  std::unique_ptr<EtcamMem> etcam;
  std::array<Sdt, DPP_SDT_NUM> sdt{};
  std::map<std::pair<u32, u32>, std::array<u32, 8>> dir;  // (sdt, index)
  std::map<std::pair<u32, u32>, std::array<u8, 8>> mcast;  // (type, group)
};

// The mutex guards every DevMem. reached lets reset_se_mem rebuild only the slots touched since
// the last reset.
struct MemState {
  std::mutex mu;
  std::array<DevMem, NPSDK_DEV_SLOTS> dev;
  std::array<bool, NPSDK_DEV_SLOTS> reached{};  // since the last reset: the others are fresh still
};

// A function-local static, so the state is built on first use.
MemState &mem() {
  static MemState s;
  return s;
}

// Marks the slot as reached on reads as well as writes, so that reset_se_mem clears it. The caller
// must hold mem().mu.
DevMem &dm(u32 dev) {
  mem().reached[dev_slot(dev)] = true;
  return mem().dev[dev_slot(dev)];
}

// With make false, a page that was never written gives nullptr, and callers treat that row as all
// zeros without allocating. With make true, the page is created and zero-filled.
EramRow *eram_row_ptr(DevMem &d, u32 row, bool make) {
  auto &page = d.eram[row >> kPageShift];
  if (!page) {
    if (!make) return nullptr;
    page = std::make_unique<EramPage>();
    for (EramRow &r : *page) r.fill(0);
  }
  return &(*page)[row & (kPageRows - 1)];
}

// Word i becomes bytes 4i..4i+3, most significant byte first: 0x01020304 is stored as 01 02 03 04.
// be_get is the exact inverse.
void be_put(u8 *bytes, const u32 *words, u32 n) {
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<u8>(words[i] >> (24 - 8 * b));
}
void be_get(u32 *words, const u8 *bytes, u32 n) {
  for (u32 i = 0; i < n; ++i)
    words[i] = static_cast<u32>(bytes[4 * i]) << 24 | static_cast<u32>(bytes[4 * i + 1]) << 16 |
               static_cast<u32>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
}

// DDR row of (base, row); false when it lies beyond the 32-bit row space.
bool ddr_abs(u32 base, u32 row, u32 *abs) {
  // The base counts in units of 1024 rows; for example, base 3 with row 5 gives 3077. The 64-bit
  // sum catches results that do not fit in 32 bits.
  const u64 a = (static_cast<u64>(base) << 10) + row;
  if (a > 0xFFFFFFFFull) return false;
  *abs = static_cast<u32>(a);
  return true;
}

// zreg slot of an ALG address, or -1.
int zreg_of(u32 addr) {
  // The upper 16 bits must match one fixed value, bits 11..15 choose the block z (0..31), and the
  // low 11 bits must be 13..16.
  if ((addr & 0xFFFF0000u) != 0x1F0000u) return -1;
  const u32 z = (addr >> 11) & 0x1F, low = addr & 0x7FF;
  if (low < 13 || low > 16) return -1;
  // Four slots per block: z = 2 with low = 14 gives slot 2*4 + 1 = 9. This is the same zblock*4 +
  // zreg layout that dpp_hash_zreg_clr uses.
  return static_cast<int>(z * 4 + (low - 13));
}
bool is_zcell(u32 addr) { return (addr & 0xFFFF0000u) == DPP_ROUTE_RAM_HW_BASE; }

// Units of the row an entry's buffer maps to: buffer slot (k-1-j) holds unit k*s + j.
template <typename Fn>
void etcam_units(u32 mode, u32 mask, Fn fn) {
  // k is the number of units per entry: mode 0..3 gives 8, 4, 2 or 1. Each set bit u of the mask
  // visits unit u. For example, with mode 1 (k = 4), unit 5 lands at buffer offset (3 - 1) units,
  // which is the third unit slot.
  const u32 k = 8u >> mode;
  for (u32 u = 0; u < 8; ++u)
    if (mask & (1u << u)) fn(u, (k - 1 - u % k) * DPP_ETCAM_UNIT_BYTES);
}

// Allocates the whole eTCAM array on first use, so reads of units never written also create it and
// return zeroed, invalid units.
EtcamUnit &etcam_unit_of(DevMem &d, u32 block, u32 row, u32 unit) {
  if (!d.etcam) d.etcam = std::make_unique<EtcamMem>();
  return (*d.etcam)[(block * DPP_ETCAM_ROWS + row) * 8 + unit];
}

// The hash descriptor layout of the key scheduler, used for hash SDTs too.
void hash_pack(const u32 *r, u32 *high, u32 *low) {
  *high = 3u << 29 | (r[1] & 3) << 27 | (r[2] & 3) << 25 | (r[3] & 0x3F) << 19 | (r[4] & 0x1F) << 14 |
          (r[5] & 1) << 13 | (r[6] & 1) << 12 | ((r[7] >> 7) & 0xFFF);
  *low = (r[7] & 0x7F) << 25 | (r[8] & 3) << 23 | (r[9] & 1);
}

// The record is zeroed first, so unused fields and type 0 come out as 0. For type 3 this is the
// inverse of hash_pack: field 7 is rebuilt from the low 12 bits of high and the top 7 bits of low.
void sdt_parse(u32 high, u32 low, u32 *r) {
  std::memset(r, 0, DPP_SDT_REC_WORDS * sizeof(u32));
  r[0] = high >> 29;
  if (r[0] == 3) {
    r[1] = (high >> 27) & 3;
    r[2] = (high >> 25) & 3;
    r[3] = (high >> 19) & 0x3F;
    r[4] = (high >> 14) & 0x1F;
    r[5] = (high >> 13) & 1;
    r[6] = (high >> 12) & 1;
    r[7] = (high & 0xFFF) << 7 | low >> 25;
    r[8] = (low >> 23) & 3;
    r[9] = low & 1;
  } else if (r[0] != 0) {  // other types: the first two fields only
    // Only the low 29 bits fit beside the 3-bit type in high.
    r[1] = high & 0x1FFFFFFF;
    r[2] = low;
  }
}

// Every cluster's SDT read (dpp_ppu_sdt_tbl_read of the PPU model) sees the
// descriptor written here.
void publish_sdt(u32 dev, u32 sdt_no, const Sdt &s) {
  // Each cluster has its own fault cell, numbered cluster * DPP_SDT_NUM + sdt_no. A lost write
  // skips only that cluster.
  for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
    const FaultCell cell = mem_cell(dev, npsdk::MemSdt, c * DPP_SDT_NUM + sdt_no);
    if (write_lost(cell)) continue;
    // Stuck bits are applied to this copy only, so the stored Sdt keeps the value that was
    // written, and only what the PPU model sees is altered.
    u32 words[2] = {s.high, s.low};
    force_stuck(cell, words, 2);
    npsdk::ppu_record_poke_bytes(dev, "dpp_ppu_sdt_tbl_read", c, sdt_no, words, sizeof words);
  }
}

// The faults of one eTCAM row, on the whole-row image of its key and mask bytes.
void etcam_row_faults(DevMem &d, u32 dev, u32 block, u32 row) {
  // Mode 0 covers all 8 units, so the whole-row image is 8 units long, with unit 7 first (most
  // significant).
  constexpr u32 kBytes = 8 * DPP_ETCAM_UNIT_BYTES, kWords = kBytes / 4;
  u8 key[kBytes], mask[kBytes];
  etcam_units(0, 0xFF, [&](u32 u, u32 at) {
    const EtcamUnit &e = etcam_unit_of(d, block, row, u);
    std::memcpy(key + at, e.data.data(), DPP_ETCAM_UNIT_BYTES);
    std::memcpy(mask + at, e.mask.data(), DPP_ETCAM_UNIT_BYTES);
  });
  // Key words come first, then mask words, and the fault cell acts on this combined image. The
  // result is then split back into the units in the same order.
  u32 words[2 * kWords];
  be_get(words, key, kWords);
  be_get(words + kWords, mask, kWords);
  force_stuck(mem_cell(dev, npsdk::MemEtcam, block * DPP_ETCAM_ROWS + row), words, 2 * kWords);
  be_put(key, words, kWords);
  be_put(mask, words + kWords, kWords);
  etcam_units(0, 0xFF, [&](u32 u, u32 at) {
    EtcamUnit &e = etcam_unit_of(d, block, row, u);
    std::memcpy(e.data.data(), key + at, DPP_ETCAM_UNIT_BYTES);
    std::memcpy(e.mask.data(), mask + at, DPP_ETCAM_UNIT_BYTES);
  });
}

}  // namespace

namespace npsdk::detail {

// Slots not reached since the last reset are left as they are, which avoids rebuilding every
// slot's arrays.
void reset_se_mem() {
  std::lock_guard lk(mem().mu);
  for (u32 i = 0; i < NPSDK_DEV_SLOTS; ++i)
    if (mem().reached[i]) {
      mem().dev[i] = DevMem{};
      mem().reached[i] = false;
    }
}

u32 eram_access(u32 dev, u32 base, u32 index, u32 width, bool write, u32 clear, u32 *data) {
  // kBits gives the entry size in bits for each width code. Bit addresses let every width share
  // one row and offset computation.
  static constexpr u32 kBits[4] = {128, 64, 1, 32};
  if (width > 3) return DPP_SE_ERR_ADDR;
  // Example: 32-bit width, base 2, index 5 gives bit = 256 + 160 = 416, so the entry is in row 3
  // at offset 32.
  const u64 bit = static_cast<u64>(base) * 128 + static_cast<u64>(index) * kBits[width];
  if (bit / 128 >= DPP_SE_ERAM_ROWS) return DPP_SE_ERR_ADDR;
  const u32 row = static_cast<u32>(bit / 128), off = static_cast<u32>(bit % 128);
  const FaultCell cell = mem_cell(dev, npsdk::MemEram, row);
  // A lost write is dropped before any state changes, and the call still reports success.
  if (write && write_lost(cell)) return 0;
  std::lock_guard lk(mem().mu);
  // Reads of a page never written use the local zero row, so clear-on-read there changes nothing
  // and allocates nothing.
  EramRow *r = eram_row_ptr(dm(dev), row, write);
  EramRow zero{};
  EramRow &w = r ? *r : zero;
  // Word 0 is most significant. With offset 32, lo_word is 2; with offset 64, lo_word is 1.
  const u32 lo_word = 3 - off / 32;  // word holding the entry's least significant bits
  switch (width) {
    case DPP_SE_ERAM_W128:
      for (u32 i = 0; i < 4; ++i) {
        if (write) w[i] = data[i];
        else data[i] = w[i];
        if (!write && clear) w[i] = 0;
      }
      break;
    case DPP_SE_ERAM_W64:
      // With lo_word 1, data[0] maps to w[0] and data[1] to w[1], the more significant word first.
      for (u32 i = 0; i < 2; ++i) {
        u32 &cell = w[lo_word - 1 + i];
        if (write) cell = data[i];
        else data[i] = cell;
        if (!write && clear) cell = 0;
      }
      break;
    case DPP_SE_ERAM_W32:
      if (write) w[lo_word] = data[0];
      else data[0] = w[lo_word];
      if (!write && clear) w[lo_word] = 0;
      break;
    default: {
      // For a one-bit entry, only bit off % 32 of lo_word is read or changed; the other bits of
      // that word are kept.
      const u32 m = 1u << (off % 32);
      if (write) w[lo_word] = (data[0] & 1) ? (w[lo_word] | m) : (w[lo_word] & ~m);
      else data[0] = (w[lo_word] & m) ? 1 : 0;
      if (!write && clear) w[lo_word] &= ~m;
    }
  }
  // Faults act on the whole 4-word row after the change, so stuck bits can also hit neighbouring
  // entries in the row.
  if (write) force_stuck(cell, w.data(), w.size());
  return 0;
}

u32 ddr_entry_write(u32 dev, u32 base, u32 width, u32 index, const u32 *data) {
  // The device type sets the order of entries inside a DDR row.
  const bool type0 = dpp_dev_get_dev_type(dev) == 0;
  u32 row = index, off = 0, n = 16;
  // Width 0 packs four 4-word entries per row. For index 6, the row is 1, and the word offset is
  // (3 - 2)*4 = 4 on a type 0 device and 2*4 = 8 on other types.
  if (width == 0) {
    row = index >> 2;
    off = (type0 ? 3 - (index & 3) : (index & 3)) * 4;
    n = 4;
  } else if (width == 1) {
    row = index >> 1;
    off = (type0 ? 1 - (index & 1) : (index & 1)) * 8;
    n = 8;
  } else if (width != 3) {
    return DPP_SE_ERR_ADDR;
  }
  u32 abs = 0;
  if (!ddr_abs(base, row, &abs)) return DPP_SE_ERR_ADDR;
  u8 bytes[DPP_SE_ITEM_BYTES];
  u32 words[16];
  // This is a read-modify-write: the other entries in the row are read back, so a partial write
  // keeps them. A failed read is passed back and nothing is written.
  if (u32 rc = dpp_se_smmu1_ddr_read(dev, abs, bytes)) return rc;
  be_get(words, bytes, 16);
  const FaultCell cell = mem_cell(dev, npsdk::MemDdr, abs);
  // The lost-write check comes after the read, so a lost write still costs a DDR read but changes
  // nothing.
  if (write_lost(cell)) return 0;
  for (u32 i = 0; i < n; ++i) words[off + i] = data[i];
  force_stuck(cell, words, 16);
  be_put(bytes, words, 16);
  return dpp_se_smmu1_ddr_write(dev, abs, bytes);
}

}  // namespace npsdk::detail

using npsdk::detail::ddr_entry_write;

extern "C" {

// The row is converted with ddr_abs exactly as writes do, then the 64 bytes are unpacked most
// significant byte first.
u32 dpp_se_smmu1_data_ind_read(u32 dev_id, u32 base_addr, u32 row, u32 data[16]) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, base_addr, row})) return rc;
  u32 abs = 0;
  if (!ddr_abs(base_addr, row, &abs)) return DPP_SE_ERR_ADDR;
  u8 bytes[DPP_SE_ITEM_BYTES];
  if (u32 rc = dpp_se_smmu1_ddr_read(dev_id, abs, bytes)) return rc;
  be_get(data, bytes, 16);
  return 0;
}

// zcell addresses go to the ALG row store as 64 bytes. zreg addresses go to the zreg array here,
// and any other address is rejected. The write is logged under this function's own name.
u32 dpp_se_alg_write(u32 dev_id, u32 addr, const u32 data[16]) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, addr})) return rc;
  if (is_zcell(addr)) {
    u8 bytes[DPP_SE_ITEM_BYTES];
    be_put(bytes, data, 16);
    return dpp_se_alg_ind_write(dev_id, addr, 512, bytes);
  }
  const int z = zreg_of(addr);
  if (z < 0) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  std::memcpy(dm(dev_id).zreg[static_cast<u32>(z)].data(), data, 16 * sizeof(u32));
  return 0;
}

u32 dpp_se_alg_read(u32 dev_id, u32 addr, u32 data[16]) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, addr})) return rc;
  const int z = zreg_of(addr);
  // zcell rows are read back from the ALG store, while zreg slots are filled under the lock below.
  if (is_zcell(addr)) {
    u8 bytes[DPP_SE_ITEM_BYTES];
    if (u32 rc = dpp_se_alg_ind_read(dev_id, addr, 512, bytes)) return rc;
    be_get(data, bytes, 16);
  } else if (z < 0) {
    return DPP_SE_ERR_ADDR;
  }
  std::lock_guard lk(mem().mu);
  DevMem &d = dm(dev_id);
  if (z >= 0) std::memcpy(data, d.zreg[static_cast<u32>(z)].data(), 16 * sizeof(u32));
  auto [lo, hi] = d.alg_stuck.equal_range(addr);
  // Every stuck pattern on this address is ORed in, for zcell and zreg reads alike, so several
  // patterns on one word add up.
  for (auto it = lo; it != hi; ++it) data[it->second.word & 15] |= it->second.mask;
  return 0;
}

// This is only a byte-to-word wrapper: the call is logged and can be failed under the name
// dpp_se_alg_write, not under this function's name.
u32 dpp_se_alg_comm_ind_write(u32 dev_id, u32 addr, const u8 row[64]) {
  if (!row) return PLIX_PAR_CHK_POINT_NULL;
  u32 words[16];
  be_get(words, row, 16);
  return dpp_se_alg_write(dev_id, addr, words);
}

u32 dpp_hash_zcell_clr(u32 dev_id, u32 zcell) {
  if (u32 rc = driver_enter(__func__, {dev_id, zcell})) return rc;
  // The range check comes after driver_enter, so out-of-range calls are still logged and still
  // count toward an injected failure.
  if (zcell >= DPP_SE_ZCELL_NUM) return DPP_SE_ERR_ADDR;
  const u8 zero[DPP_SE_ITEM_BYTES] = {};
  // Row r of the zcell is addressed by DPP_ROUTE_RAM_HW_BASE | zcell << 9 | r. The loop stops at
  // the first failing write, and rows already cleared stay cleared.
  for (u32 r = 0; r < DPP_SE_ZCELL_ROWS; ++r)
    if (u32 rc = dpp_se_alg_ind_write(dev_id, DPP_ROUTE_RAM_HW_BASE | zcell << 9 | r, 512, zero)) return rc;
  return 0;
}

u32 dpp_hash_zreg_clr(u32 dev_id, u32 zblock, u32 zreg) {
  if (u32 rc = driver_enter(__func__, {dev_id, zblock, zreg})) return rc;
  if (zblock >= DPP_SE_ZBLK_NUM || zreg > 3) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  dm(dev_id).zreg[zblock * 4 + zreg].fill(0);
  return 0;
}

// ---- ETCAM ----
static u32 etcam_check(u32 row, u32 block, const DPP_ETCAM_ENTRY_T *entry) {
  // The checks run after logging in each caller, so a call with a null entry is still logged.
  if (!entry || !entry->p_data || !entry->p_mask) return PLIX_PAR_CHK_POINT_NULL;
  if (row >= DPP_ETCAM_ROWS || block >= DPP_ETCAM_BLOCKS || entry->mode > 3) return DPP_SE_ERR_ADDR;
  return 0;
}

u32 dpp_etcam_entry_add(u32 dev_id, u32 row, u32 block_idx, u32 wr_mask, u32 opr_type,
                        const DPP_ETCAM_ENTRY_T *entry) {
  if (u32 rc = driver_enter(__func__, {dev_id, row, block_idx, wr_mask, opr_type})) return rc;
  if (u32 rc = etcam_check(row, block_idx, entry)) return rc;
  // A lost write leaves every unit of the row unchanged, yet the call still reports success.
  if (write_lost(mem_cell(dev_id, npsdk::MemEtcam, block_idx * DPP_ETCAM_ROWS + row))) return 0;
  std::lock_guard lk(mem().mu);
  DevMem &d = dm(dev_id);
  // Only units whose bit is set in wr_mask are copied and marked valid, so other entries sharing
  // the row are kept.
  etcam_units(entry->mode, wr_mask, [&](u32 u, u32 at) {
    EtcamUnit &e = etcam_unit_of(d, block_idx, row, u);
    std::memcpy(e.data.data(), entry->p_data + at, DPP_ETCAM_UNIT_BYTES);
    std::memcpy(e.mask.data(), entry->p_mask + at, DPP_ETCAM_UNIT_BYTES);
    e.valid = true;
  });
  // Faults run on the whole row after each add, so they can also hit units this call did not
  // write.
  etcam_row_faults(d, dev_id, block_idx, row);
  return 0;
}

u32 dpp_etcam_entry_get(u32 dev_id, u32 row, u32 block_idx, u32 rd_mask, u32 opr_type, DPP_ETCAM_ENTRY_T *entry) {
  if (u32 rc = driver_enter(__func__, {dev_id, row, block_idx, rd_mask, opr_type})) return rc;
  if (u32 rc = etcam_check(row, block_idx, entry)) return rc;
  std::lock_guard lk(mem().mu);
  DevMem &d = dm(dev_id);
  // Units never written read back as zeros, and their valid flag is not checked.
  etcam_units(entry->mode, rd_mask, [&](u32 u, u32 at) {
    const EtcamUnit &e = etcam_unit_of(d, block_idx, row, u);
    std::memcpy(entry->p_data + at, e.data.data(), DPP_ETCAM_UNIT_BYTES);
    std::memcpy(entry->p_mask + at, e.mask.data(), DPP_ETCAM_UNIT_BYTES);
  });
  return 0;
}

u32 dpp_etcam_entry_del(u32 dev_id, u32 row, u32 block_idx, u32 wr_mask) {
  if (u32 rc = driver_enter(__func__, {dev_id, row, block_idx, wr_mask})) return rc;
  if (row >= DPP_ETCAM_ROWS || block_idx >= DPP_ETCAM_BLOCKS) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  DevMem &d = dm(dev_id);
  for (u32 u = 0; u < 8; ++u)
    if (wr_mask & (1u << u)) etcam_unit_of(d, block_idx, row, u) = EtcamUnit{};
  return 0;
}

u32 dpp_etcam_entry_print(u32 dev_id, u32 block_idx, u32 index, u32 mode, u32 opr_type) {
  if (u32 rc = driver_enter(__func__, {dev_id, block_idx, index, mode, opr_type})) return rc;
  if (block_idx >= DPP_ETCAM_BLOCKS || mode > 3 || (index >> mode) >= DPP_ETCAM_ROWS) return DPP_SE_ERR_ADDR;
  // Example: mode 2 and index 13 give row 3, slot 1 and k = 2, so the loop below prints units 3
  // and then 2.
  const u32 row = index >> mode, slot = index & ((1u << mode) - 1), k = 8u >> mode;
  std::string data, mask;
  {
    std::lock_guard lk(mem().mu);
    DevMem &d = dm(dev_id);
    char hex[4];
    // Counts down from the entry's most significant unit, matching the layout that etcam_units
    // uses.
    for (u32 u = k * slot + k; u-- > k * slot;) {
      const EtcamUnit &e = etcam_unit_of(d, block_idx, row, u);
      for (u32 b = 0; b < DPP_ETCAM_UNIT_BYTES; ++b) {
        std::snprintf(hex, sizeof hex, "%02x", e.data[b]);
        data += hex;
        std::snprintf(hex, sizeof hex, "%02x", e.mask[b]);
        mask += hex;
      }
    }
  }
  // Printing happens after the lock is released.
  PLIX_COMM_PRINT("etcam block[%u] row[%u] slot[%u] mode[%u]\n", block_idx, row, slot, mode);
  // A non-zero opr_type only changes the labels to x and y; the bytes are the same.
  PLIX_COMM_PRINT("%s: %s\n", opr_type ? "x" : "data", data.c_str());
  PLIX_COMM_PRINT("%s: %s\n", opr_type ? "y" : "mask", mask.c_str());
  return 0;
}

u32 dpp_etcam_table_block_id_get(u32 dev_id, u32 table_id, u32 *count, u32 blocks[8]) {
  if (!count || !blocks) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, table_id})) return rc;
  *count = 0;
  std::vector<u32> w;
  for (u32 b = 0; b < DPP_ETCAM_BLOCKS; ++b)
    if (npsdk::detail::se_store_find(dev_id, "etcam_tbl_id", {b}, &w) && w[0] == table_id) blocks[(*count)++] = b;
  return 0;
}

u32 dpp_etcam_block_from_tbl(u32 dev_id, u32 table_id, u32 table_index, u32 mode, u32 *block_idx, u32 *position) {
  if (!block_idx || !position) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, table_id, table_index, mode})) return rc;
  if (table_id >= DPP_ETCAM_BLOCKS) return DPP_ETCAM_RC_TBL_ID;
  if (mode > 3) return DPP_ETCAM_RC_INDEX;
  u32 count = 0, blocks[8] = {};
  std::vector<u32> w;
  for (u32 b = 0; b < DPP_ETCAM_BLOCKS; ++b)
    if (npsdk::detail::se_store_find(dev_id, "etcam_tbl_id", {b}, &w) && w[0] == table_id) blocks[count++] = b;
  // Each block holds DPP_ETCAM_ROWS << mode entries. For example, table_index = per_block + 3
  // gives the second matching block, at position 3.
  const u32 per_block = DPP_ETCAM_ROWS << mode;
  if (table_index / per_block >= count) return DPP_ETCAM_RC_INDEX;
  *block_idx = blocks[table_index / per_block];
  *position = table_index % per_block;
  return 0;
}

// ---- SDT ----

// The SDT entry as the PPU's copy writes it: {high, low}, one copy for every cluster.
u32 dpp_ppu_sdt_tbl_write(u32 dev_id, u32 cluster, u32 sdt_no, const u32 words[2]) {
  if (!words) return PLIX_PAR_CHK_POINT_NULL;
  // The cluster argument is only logged: there is one stored SDT, which publish_sdt then copies to
  // all clusters.
  if (u32 rc = driver_enter(__func__, {dev_id, cluster, sdt_no})) return rc;
  if (sdt_no >= DPP_SDT_NUM) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  Sdt &s = dm(dev_id).sdt[sdt_no];
  s.high = words[0];
  s.low = words[1];
  // The parsed fields are rebuilt from the raw words, so dpp_soft_sdt_tbl_get returns fields that
  // agree with high and low.
  sdt_parse(s.high, s.low, s.rec.data());
  publish_sdt(dev_id, sdt_no, s);
  return 0;
}

u32 dpp_sdt_cfg(u32 dev_id, u32 sdt_no, u32 high, u32 low) {
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no, high, low})) return rc;
  if (sdt_no >= DPP_SDT_NUM) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  Sdt &s = dm(dev_id).sdt[sdt_no];
  s.high = high;
  s.low = low;
  sdt_parse(high, low, s.rec.data());
  publish_sdt(dev_id, sdt_no, s);
  return 0;
}

u32 dpp_sdt_tbl_write(u32 dev_id, u32 sdt_no, u32 table_type, const void *record, u32 del) {
  if (!record) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no, table_type, del})) return rc;
  // On delete, table_type is not checked.
  if (sdt_no >= DPP_SDT_NUM || (del == 0 && (table_type < 1 || table_type > 6))) return DPP_SE_ERR_ADDR;
  // Record lengths in words by type (the ETCAM record is the longest).
  static constexpr u32 kWords[7] = {0, 5, 7, 10, 5, 10, 2};
  std::lock_guard lk(mem().mu);
  Sdt &s = dm(dev_id).sdt[sdt_no];
  // Clearing first leaves the fields beyond the record length at 0.
  s = Sdt{};
  if (del) {
    // A delete publishes the zeroed descriptor, so the PPU model also reads an empty entry.
    publish_sdt(dev_id, sdt_no, s);
    return 0;
  }
  std::memcpy(s.rec.data(), record, kWords[table_type] * sizeof(u32));
  // The type always comes from table_type, whatever the record's own first word holds.
  s.rec[0] = table_type;
  if (table_type == 3) {
    hash_pack(s.rec.data(), &s.high, &s.low);
  } else {
    // Other types pack as in sdt_parse: 3 type bits, the low 29 bits of field 1, and field 2 as
    // the low word.
    s.high = table_type << 29 | (s.rec[1] & 0x1FFFFFFF);
    s.low = s.rec[2];
  }
  publish_sdt(dev_id, sdt_no, s);
  return 0;
}

u32 dpp_soft_sdt_tbl_get(u32 dev_id, u32 sdt_no, void *record) {
  if (!record) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no})) return rc;
  if (sdt_no >= DPP_SDT_NUM) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  std::memcpy(record, dm(dev_id).sdt[sdt_no].rec.data(), DPP_SDT_REC_WORDS * sizeof(u32));
  return 0;
}

u32 dpp_sdt_tbl_read(u32 dev_id, u32 sdt_no, void *record) { return dpp_soft_sdt_tbl_get(dev_id, sdt_no, record); }

u32 dpp_sdt_tbl_type_get(u32 dev_id, u32 sdt_no) {
  // A failed call, an out-of-range number and an empty entry all give 0.
  if (driver_enter(__func__, {dev_id, sdt_no}) != 0 || sdt_no >= DPP_SDT_NUM) return 0;
  std::lock_guard lk(mem().mu);
  return dm(dev_id).sdt[sdt_no].high >> 29;
}

u32 dpp_sdt_tbl_print(u32 dev_id, u32 sdt_no) {
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no})) return rc;
  if (sdt_no >= DPP_SDT_NUM) return DPP_SE_ERR_ADDR;
  Sdt s;
  {
    std::lock_guard lk(mem().mu);
    // The entry is copied under the lock so that printing runs without holding it.
    s = dm(dev_id).sdt[sdt_no];
  }
  PLIX_COMM_PRINT("sdt_no[%u] type[%u] high[0x%08x] low[0x%08x]\n", sdt_no, s.rec[0], s.high, s.low);
  PLIX_COMM_PRINT("fields:");
  for (u32 i = 1; i < DPP_SDT_REC_WORDS; ++i) PLIX_COMM_PRINT(" 0x%x", s.rec[i]);
  PLIX_COMM_PRINT("\n");
  return 0;
}

// Makes no driver_enter call, so this function is neither logged nor failable.
u32 dpp_sdt_tbl_data_parser(u32 high, u32 low, void *record) {
  if (!record) return PLIX_PAR_CHK_POINT_NULL;
  u32 r[DPP_SDT_REC_WORDS];
  sdt_parse(high, low, r);
  std::memcpy(record, r, sizeof r);
  return 0;
}

// ---- direct tables ----
u32 dpp_dir_tbl_add(u32 dev_id, u32 sdt_no, u32 index, const u32 data[4]) {
  static const u32 kAll[4] = {~0u, ~0u, ~0u, ~0u};
  // A full mask makes the merge a plain overwrite. The call is logged under dpp_dir_tbl_mask_add.
  return dpp_dir_tbl_mask_add(dev_id, sdt_no, index, data, kAll);
}

u32 dpp_dir_tbl_mask_add(u32 dev_id, u32 sdt_no, u32 index, const u32 data[4], const u32 mask[4]) {
  if (!data || !mask) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no, index})) return rc;
  if (sdt_no >= DPP_SDT_NUM) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  // An absent entry is created as zeros first, so the unmasked bits of a new entry read back as 0.
  std::array<u32, 8> &e = dm(dev_id).dir[{sdt_no, index}];
  // Only words 0..3 are written; words 4..7 stay at 0 but are still returned by dpp_dir_tbl_srh.
  for (u32 i = 0; i < 4; ++i) e[i] = (e[i] & ~mask[i]) | (data[i] & mask[i]);
  return 0;
}

u32 dpp_dir_tbl_srh(u32 dev_id, u32 sdt_no, u32 index, u32 data[8]) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, sdt_no, index})) return rc;
  std::lock_guard lk(mem().mu);
  const auto &dir = dm(dev_id).dir;
  auto it = dir.find({sdt_no, index});
  // A key never written reads as 8 zero words.
  for (u32 i = 0; i < 8; ++i) data[i] = it == dir.end() ? 0 : it->second[i];
  return 0;
}

// ---- multicast tables ----
u32 dpp_se_smmu0_mcast_tbl_add(u32 dev_id, u32 valid, u32 tbl_type, u32 group_id, const u8 record[8]) {
  if (!record) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, valid, tbl_type, group_id})) return rc;
  if (tbl_type > 1 || group_id > 0xFFFF) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(mem().mu);
  std::array<u8, 8> &e = dm(dev_id).mcast[{tbl_type, group_id}];
  std::memcpy(e.data(), record, 8);
  // Byte 0 of the stored record is replaced by valid, truncated to 8 bits.
  e[0] = static_cast<u8>(valid);
  return 0;
}

u32 dpp_se_smmu0_mcast_tbl_get(u32 dev_id, u32 tbl_type, u32 group_id, u8 record[8]) {
  if (!record) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = driver_enter(__func__, {dev_id, tbl_type, group_id})) return rc;
  std::lock_guard lk(mem().mu);
  const auto &m = dm(dev_id).mcast;
  auto it = m.find({tbl_type, group_id});
  // A group never added reads back as 8 zero bytes.
  if (it == m.end()) std::memset(record, 0, 8);
  else std::memcpy(record, it->second.data(), 8);
  return 0;
}

u32 dpp_se_smmu0_mcast_tbl_del(u32 dev_id, u32 tbl_type, u32 group_id) {
  if (u32 rc = driver_enter(__func__, {dev_id, tbl_type, group_id})) return rc;
  std::lock_guard lk(mem().mu);
  // Erasing a key that is not present does nothing and still returns 0. The range is not checked
  // here.
  dm(dev_id).mcast.erase({tbl_type, group_id});
  return 0;
}

}  // extern "C"

namespace npsdk {

std::vector<u32> eram_row(u32 dev, u32 row) {
  std::lock_guard lk(mem().mu);
  // An out-of-range row, or a page never written, reads as four zeros and allocates nothing.
  if (row >= DPP_SE_ERAM_ROWS) return std::vector<u32>(4, 0);
  const EramRow *r = eram_row_ptr(dm(dev), row, false);
  return r ? std::vector<u32>(r->begin(), r->end()) : std::vector<u32>(4, 0);
}

// Writes directly, bypassing the log and faults. Missing words become 0, and words beyond the
// fourth are ignored.
void eram_row_set(u32 dev, u32 row, const std::vector<u32> &words) {
  std::lock_guard lk(mem().mu);
  if (row >= DPP_SE_ERAM_ROWS) return;
  EramRow *r = eram_row_ptr(dm(dev), row, true);
  for (u32 i = 0; i < 4; ++i) (*r)[i] = i < words.size() ? words[i] : 0;
}

std::vector<u32> ddr_row(u32 dev, u32 base_addr, u32 row) {
  u32 abs = 0;
  std::vector<u32> w(16, 0);
  u8 bytes[DPP_SE_ITEM_BYTES];
  // Returns zeros when the row is out of range or when the DDR read fails.
  if (ddr_abs(base_addr, row, &abs) && dpp_se_smmu1_ddr_read(dev, abs, bytes) == 0) be_get(w.data(), bytes, 16);
  return w;
}

// All ones marks a row that does not fit in 32 bits.
u32 ddr_cell(u32 base_addr, u32 row) {
  u32 abs = 0;
  return ddr_abs(base_addr, row, &abs) ? abs : 0xFFFFFFFFu;
}

void alg_stuck(u32 dev, u32 addr, u32 word, u32 mask) {
  std::lock_guard lk(mem().mu);
  // This is a multimap, so several patterns for one address all apply on read.
  dm(dev).alg_stuck.emplace(addr, Stuck{word, mask});
}

std::vector<u8> etcam_unit(u32 dev, u32 block, u32 row, u32 unit) {
  std::lock_guard lk(mem().mu);
  DevMem &d = dm(dev);
  // Returns an empty vector when the eTCAM was never touched, when the arguments are out of range,
  // or when the unit is invalid.
  if (!d.etcam || block >= DPP_ETCAM_BLOCKS || row >= DPP_ETCAM_ROWS || unit >= 8) return {};
  const EtcamUnit &e = etcam_unit_of(d, block, row, unit);
  if (!e.valid) return {};
  // The result is the data bytes followed by the mask bytes.
  std::vector<u8> v(e.data.begin(), e.data.end());
  v.insert(v.end(), e.mask.begin(), e.mask.end());
  return v;
}

std::vector<u32> sdt_words(u32 dev, u32 sdt_no) {
  std::lock_guard lk(mem().mu);
  if (sdt_no >= DPP_SDT_NUM) return {0, 0};
  const Sdt &s = dm(dev).sdt[sdt_no];
  return {s.high, s.low};
}

}  // namespace npsdk
