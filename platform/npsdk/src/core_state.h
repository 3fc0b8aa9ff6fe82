// State of the core stand-in shared by its source files.
#ifndef NPSDK_CORE_STATE_H
#define NPSDK_CORE_STATE_H

#include <compare>
#include <initializer_list>
#include <vector>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "npsdk_settings.h"
#include "npsdk_sim.h"

namespace npsdk::detail {

// A word with one bit stuck at value (a memory's stuck-bit fault).
inline u32 force_bit(u32 word, u32 bit, u32 value) {
  return value ? (word | (1u << (bit & 31))) : (word & ~(1u << (bit & 31)));
}

struct RegKey {
  u32 dev, reg, m, n;
  auto operator<=>(const RegKey &) const = default;
};

struct Script {
  std::vector<std::vector<u32>> reads;
  size_t next = 0;
};

struct Fault {
  u64 remaining;
  u32 code;
  std::optional<u32> reg;
};

// A write command whose entry the following data-register writes fill.
struct PendingWrite {
  u32 mem;
  u32 index;
  u32 words;
};

// What a fault is set on: a register row (a = register, b = m, c = n) or a
// memory entry (a = memory id, b = entry, c = 0), of one device slot.
struct FaultCell {
  enum Space : u32 { Reg, Mem } space;
  u32 dev, a, b, c;
  auto operator<=>(const FaultCell &) const = default;
};
inline FaultCell reg_cell(u32 dev, u32 reg, u32 m, u32 n) { return {FaultCell::Reg, dev & NPSDK_DEV_ID_MASK, reg, m, n}; }
inline FaultCell mem_cell(u32 dev, u32 mem, u32 index) { return {FaultCell::Mem, dev & NPSDK_DEV_ID_MASK, mem, index, 0}; }

// The faults tests set (reg_stuck_bit, mem_stuck_bit, mem_lost_write), asked
// by the models right where they store a row or entry. Their lock is taken
// last and held for nothing else, so a model asks under its own lock.
// Forces the cell's stuck bits into the n words just stored.
void force_stuck(const FaultCell &cell, u32 *words, size_t n);
// True when the cell loses its writes: the store is skipped, the old words stay.
bool write_lost(const FaultCell &cell);
void reset_faults();

struct RegState {
  std::mutex mu;
  std::map<RegKey, std::vector<u32>> regs;
  std::map<RegKey, Script> scripts;
  std::map<u32, WriteHook> hooks;
  std::vector<Fault> faults;
  std::vector<Access> journal;
  std::map<std::tuple<u32, u32, u32>, std::vector<u32>> mems;
  std::vector<IndWindow> windows;                          // declared by tests
  std::map<std::pair<u32, u32>, PendingWrite> pending;     // (device, command register)
  std::map<std::tuple<u32, u32, u32>, std::vector<u32>> slices;  // (device, memory, slice)
};

RegState &reg_state();
// The windows the blocks declare next to their register rows.
const std::vector<IndWindow> &builtin_windows();
inline u32 dev_slot(u32 dev) { return dev & NPSDK_DEV_ID_MASK; }
// Operation mutex types of a device held right now, as a bit mask.
u64 held_mask(u32 dev);

void reset_regs();
// Register writes with an effect in the PKTRX fake (register 416).
void pktrx_reg_written(u32 dev, u32 reg, const std::vector<u32> &fields);
void reset_dev();
void reset_comm();
void reset_shell();
void reset_drivers();
void reset_fakes();
void reset_seams();
void reset_ppu();
void reset_ppu_stat();
// Logs a PPU driver call and answers a pending fault of it (0 when none).
u32 ppu_call_enter(const char *fn, u32 dev, std::vector<u32> args);
// Effects of the PPU model that a successful register write sets off.
void ppu_reg_written(u32 dev, u32 reg, const std::vector<u32> &fields);
void reset_se_lpm();
void reset_trie_store();
void checkpoint_trie_store();
void rollback_trie_store();
void reset_se_mem();
void reset_se_drv();

// One driver call: logged with its arguments; answers a pending fault.
u32 driver_enter(const char *name, std::initializer_list<u32> args);
u32 driver_enter(const char *name, const std::vector<u32> &args);
// eRAM entry access (dpp_se_smmu0_ind_*), data most significant word first.
u32 eram_access(u32 dev, u32 base, u32 index, u32 width, bool write, u32 clear, u32 *data);
// One 128, 256 or 512-bit entry (width mode 0, 1, 3) into its DDR row.
u32 ddr_entry_write(u32 dev, u32 base, u32 width, u32 index, const u32 *data);
// Record of a store of dpp_se_drv_table.inc; false when never set.
bool se_store_find(u32 dev, const char *store, std::initializer_list<u32> index, std::vector<u32> *words);

}  // namespace npsdk::detail

#endif
