// Register layer over a register-file model keyed by device, register and row.
#include <algorithm>

#include "core_state.h"

namespace npsdk::detail {

// Holds the single RegState behind every function here; the function-local static is built on
// first use, and callers lock s.mu before touching its maps.
RegState &reg_state() {
  static RegState s;
  return s;
}

// Empties every table under one lock; the built-in windows are kept elsewhere and stay in force,
// so afterwards only they answer commands.
void reset_regs() {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.regs.clear();
  s.scripts.clear();
  s.hooks.clear();
  s.faults.clear();
  s.journal.clear();
  s.mems.clear();
  s.windows.clear();
  s.pending.clear();
  s.slices.clear();
}

namespace {

// Caller holds s.mu. The first pending fault that this access completes wins;
// every matching fault counts the access.
u32 take_fault(RegState &s, std::optional<u32> reg) {
  u32 code = 0;
  for (auto it = s.faults.begin(); it != s.faults.end();) {
    // A fault without a register matches every access, one with a register only accesses to that
    // register; channel writes pass no register. Example: faults {2 left, code 5, any} then {1
    // left, code 7, reg 10}; an access to reg 10 drops the first to 1 and fires the second,
    // returning 7; the next such access fires the first, returning 5.
    if (it->reg && (!reg || *it->reg != *reg)) {
      ++it;
      continue;
    }
    if (--it->remaining == 0) {
      if (code == 0) code = it->code;
      it = s.faults.erase(it);
    } else {
      ++it;
    }
  }
  return code;
}

// m and n must lie below the row counts, so m_size 1 allows only m = 0.
u32 check_row(const DPP_REG_INFO_T *info, u32 m, u32 n) {
  if (info == nullptr) return DPP_ERR_REG_ID_INVALID;
  if (m >= info->m_size || n >= info->n_size) return DPP_ERR_REG_OFFSET_INVALID;
  return 0;
}

// Always field_num words: a stored row is cut or zero-padded, and a row never written reads as
// zeros; stored {1, 2} with field_num 3 gives {1, 2, 0}.
std::vector<u32> stored(RegState &s, const RegKey &key, u32 field_num) {
  std::vector<u32> v(field_num, 0);
  auto it = s.regs.find(key);
  if (it != s.regs.end()) std::copy_n(it->second.begin(), std::min<size_t>(field_num, it->second.size()), v.begin());
  return v;
}

// ---- indirect windows (caller holds s.mu) ----

std::vector<const IndWindow *> windows_in_force(const RegState &s) {
  // Windows set through ind_window come first; a built-in window is added only when no set window
  // shares its command register, so setting one replaces the built-in.
  std::vector<const IndWindow *> v;
  for (const IndWindow &w : s.windows) v.push_back(&w);
  for (const IndWindow &w : builtin_windows())
    if (std::none_of(s.windows.begin(), s.windows.end(), [&](const IndWindow &t) { return t.cmd_reg == w.cmd_reg; }))
      v.push_back(&w);
  return v;
}

// Takes width bits of word f.field from bit f.shift up; a missing word or a shift of 32 or more
// reads 0, and a width of 32 or more keeps every bit above the shift. Example: 0x1234, shift 4,
// width 8 gives 0x23.
u32 command_field(const std::vector<u32> &fields, const IndField &f) {
  if (f.field >= fields.size() || f.shift >= 32) return 0;
  const u32 v = fields[f.field] >> f.shift;
  return f.width >= 32 ? v : v & ((u32{1} << f.width) - 1);
}

// Words of one entry of the table, never more than the window holds; 0 when the
// window has no such table.
u32 table_words(const IndWindow &w, u32 table) {
  for (const IndTable &t : w.tables)
    if (t.table == table) return std::min<u32>(t.words, static_cast<u32>(w.data.size()));
  return 0;
}

// The entry word at window position pos, or words when the position is unused.
u32 word_at(const IndWindow &w, u32 words, u32 pos) {
  // Reverse order mirrors positions: with 4 words, position 0 is word 3 and position 3 is word 0.
  if (pos >= words) return words;
  return w.order == IndOrder::Forward ? pos : words - 1 - pos;
}

// Sets only field 0 of a data or status row, keeping its other fields; an unknown register or
// out-of-range row is skipped without error.
void store_field0(RegState &s, u32 dev, const IndReg &r, u32 value) {
  const DPP_REG_INFO_T *info = dpp_reg_info_get(r.reg);
  if (check_row(info, r.m, r.n) != 0) return;
  std::vector<u32> v = stored(s, RegKey{dev, r.reg, r.m, r.n}, info->field_num);
  v[0] = value;
  s.regs[RegKey{dev, r.reg, r.m, r.n}] = std::move(v);
}

void run_command(RegState &s, const IndWindow &w, u32 dev, const std::vector<u32> &fields) {
  // The table field picks both the entry size and the memory id, mem_base plus table; the index
  // field picks the entry in that memory.
  const u32 op = command_field(fields, w.op);
  const u32 table = command_field(fields, w.table);
  const u32 index = command_field(fields, w.index);
  const u32 words = table_words(w, table);
  const u32 mem = w.mem_base + table;
  // Any command ends an earlier write on this window, so data registers written after a read
  // command no longer change memory.
  s.pending.erase({dev, w.cmd_reg});
  // A read fills the data registers at once, missing words as 0; a write only arms the window, and
  // the entry fills as data registers are written. Another op, or a table the window lacks,
  // changes only the status.
  if (op == w.op_read && words != 0) {
    auto it = s.mems.find({dev, mem, index});
    for (u32 pos = 0; pos < words; ++pos) {
      const u32 i = word_at(w, words, pos);
      const bool have = it != s.mems.end() && i < it->second.size();
      store_field0(s, dev, w.data[pos], have ? it->second[i] : 0);
    }
  } else if (op == w.op_write && words != 0) {
    s.pending[{dev, w.cmd_reg}] = PendingWrite{mem, index, words};
  }
  // Done is set after every command, known or not, so a caller polling the status register always
  // sees completion.
  store_field0(s, dev, w.status, w.status_done);
}

// Capture memories answer a slice-word address written to index 4 at index 5.
constexpr u32 kCaptureAddrIndex = 4;
constexpr u32 kCaptureDataIndex = 5;

void capture_select(RegState &s, const IndWindow &w, u32 dev, u32 mem, u32 index, u32 addr) {
  if (!w.capture_table || mem != w.mem_base + *w.capture_table || index != kCaptureAddrIndex) return;
  // The upper 16 bits pick the slice and bits 4 to 15 the word: address 0x00020030 gives slice 2,
  // word 3; a missing slice or word answers 0.
  const u32 slice = addr >> 16;
  const u32 word = (addr & 0xFFFFu) >> 4;
  auto it = s.slices.find({dev, mem, slice});
  const u32 value = (it != s.slices.end() && word < it->second.size()) ? it->second[word] : 0;
  s.mems[{dev, mem, kCaptureDataIndex}] = {value};
}

// Runs after each successful register write: writing a window's command register runs a command;
// otherwise, while that window has a write pending on this device, writing one of its data rows
// stores field 0 into the pending entry.
void window_effects(RegState &s, u32 dev, u32 reg, u32 m, u32 n, const std::vector<u32> &fields) {
  for (const IndWindow *w : windows_in_force(s)) {
    if (reg == w->cmd_reg) {
      run_command(s, *w, dev, fields);
      continue;
    }
    auto p = s.pending.find({dev, w->cmd_reg});
    if (p == s.pending.end()) continue;
    for (u32 pos = 0; pos < w->data.size(); ++pos) {
      const IndReg &r = w->data[pos];
      if (r.reg != reg || r.m != m || r.n != n) continue;
      const u32 i = word_at(*w, p->second.words, pos);
      if (i >= p->second.words || fields.empty()) continue;
      const FaultCell cell = mem_cell(dev, p->second.mem, p->second.index);
      // When write_lost returns true for the entry's cell, the word is dropped and the entry is
      // left as it was.
      if (write_lost(cell)) continue;
      std::vector<u32> &entry = s.mems[{dev, p->second.mem, p->second.index}];
      // The entry grows to the table's word count, zero-padded, and never shrinks, so a longer
      // preloaded entry keeps its extra words.
      if (entry.size() < p->second.words) entry.resize(p->second.words, 0);
      entry[i] = fields[0];
      force_stuck(cell, entry.data(), entry.size());
      // Word 0 carries the capture address; capture_select ignores other tables and indexes.
      if (i == 0) capture_select(s, *w, dev, p->second.mem, p->second.index, fields[0]);
    }
  }
}

// An idle engine is ready: a window's status register never written reads done.
std::optional<u32> idle_status(const RegState &s, const RegKey &key) {
  // Only rows with nothing stored get the done value; after a write or poke the stored field 0
  // wins, and scripted rows never reach here.
  if (s.regs.count(key) != 0) return std::nullopt;
  for (const IndWindow *w : windows_in_force(s))
    if (w->status.reg == key.reg && w->status.m == key.m && w->status.n == key.n) return w->status_done;
  return std::nullopt;
}

// Skips the register table: the address takes the journal's register slot with rows 0 and 0,
// nothing is kept for later reads, and words may be null only when count is 0. A failed write
// journals no words.
u32 channel_write(Op op, u32 dev_id, u32 addr, u32 count, const u32 *words) {
  if (words == nullptr && count != 0) return PLIX_PAR_CHK_POINT_NULL;
  RegState &s = reg_state();
  const u32 dev = dev_slot(dev_id);
  std::lock_guard lk(s.mu);
  Access a{op, dev, addr, 0, 0, {}, 0, held_mask(dev)};
  a.status = take_fault(s, std::nullopt);
  if (a.status == 0) a.fields.assign(words, words + count);
  s.journal.push_back(a);
  return a.status;
}

}  // namespace
}  // namespace npsdk::detail

using namespace npsdk;
using namespace npsdk::detail;

extern "C" u32 dpp_reg_read(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset, u32 *fields) {
  // Refused before the lock, so a null buffer leaves no journal entry and consumes no fault.
  if (fields == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg_no);
  RegState &s = reg_state();
  const u32 dev = dev_slot(dev_id);
  std::lock_guard lk(s.mu);
  Access a{Op::Read, dev, reg_no, m_offset, n_offset, {}, 0, held_mask(dev)};
  // A refused row is an access too: it counts toward a pending fault.
  const u32 fault = take_fault(s, reg_no);
  // A row error wins over a fault code, though the fault is still consumed.
  a.status = check_row(info, m_offset, n_offset);
  if (a.status == 0) a.status = fault;
  if (a.status == 0) {
    const RegKey key{dev, reg_no, m_offset, n_offset};
    auto sc = s.scripts.find(key);
    if (sc != s.scripts.end() && !sc->second.reads.empty()) {
      Script &script = sc->second;
      // Returns reads[next] and advances until the last read, which then repeats: {busy, busy,
      // done} gives busy, busy, done, done and so on.
      a.fields = script.reads[std::min(script.next, script.reads.size() - 1)];
      if (script.next < script.reads.size()) ++script.next;
      a.fields.resize(info->field_num, 0);
    } else {
      a.fields = stored(s, key, info->field_num);
      if (auto done = idle_status(s, key)) a.fields[0] = *done;
    }
    // Copies exactly field_num words; the caller's buffer must hold that many.
    std::copy(a.fields.begin(), a.fields.end(), fields);
  }
  s.journal.push_back(a);
  return a.status;
}

extern "C" u32 dpp_reg_write(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset, const u32 *fields) {
  if (fields == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg_no);
  RegState &s = reg_state();
  const u32 dev = dev_slot(dev_id);
  WriteHook hook;
  Access a{Op::Write, dev, reg_no, m_offset, n_offset, {}, 0, held_mask(dev)};
  {
    std::lock_guard lk(s.mu);
    // A refused row is an access too: it counts toward a pending fault.
    const u32 fault = take_fault(s, reg_no);
    a.status = check_row(info, m_offset, n_offset);
    if (a.status == 0) a.status = fault;
    if (a.status == 0) {
      // These caller words, not the kept copy, are what the journal, windows and hooks see.
      a.fields.assign(fields, fields + info->field_num);
      std::vector<u32> &kept = s.regs[RegKey{dev, reg_no, m_offset, n_offset}];
      kept = a.fields;
      // force_stuck changes only the kept copy, so later reads can differ from the values the
      // journal records.
      force_stuck(reg_cell(dev, reg_no, m_offset, n_offset), kept.data(), kept.size());
      window_effects(s, dev, reg_no, m_offset, n_offset, a.fields);
      auto h = s.hooks.find(reg_no);
      // The hook is copied out and called after the lock is released, so it can call back into
      // these functions without deadlocking on s.mu.
      if (h != s.hooks.end()) hook = h->second;
    }
    s.journal.push_back(a);
  }
  if (hook) hook(dev, m_offset, n_offset, a.fields);
  // ppu_reg_written and pktrx_reg_written run only for successful writes, after any hook.
  if (a.status == 0) ppu_reg_written(dev, reg_no, a.fields);
  if (a.status == 0) pktrx_reg_written(dev, reg_no, a.fields);
  return a.status;
}

extern "C" u32 dpp_reg_fields_vld_print(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset) {
  // An unknown register returns before any read; otherwise the read goes through dpp_reg_read, so
  // it is journaled and consumes faults and script reads.
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg_no);
  if (info == nullptr) return DPP_ERR_REG_ID_INVALID;
  std::vector<u32> fields(info->field_num, 0);
  const u32 rc = dpp_reg_read(dev_id, reg_no, m_offset, n_offset, fields.data());
  if (rc != 0) return rc;
  PLIX_COMM_PRINT("%s(%u)[%u][%u]:\n", info->name, reg_no, m_offset, n_offset);
  for (u32 i = 0; i < info->field_num; ++i) PLIX_COMM_PRINT("  field%u = 0x%08x\n", i, fields[i]);
  return 0;
}

extern "C" u32 dpp_vpci_write(u32 dev_id, u32 addr, u32 count, const u32 *words) {
  return channel_write(Op::Vpci, dev_id, addr, count, words);
}

extern "C" u32 dpp_dev_write_channel(u32 dev_id, u32 addr, u32 count, const u32 *words) {
  return channel_write(Op::Channel, dev_id, addr, count, words);
}

namespace npsdk {

std::vector<Access> journal() {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  return s.journal;
}

void journal_clear() {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.journal.clear();
}

size_t count(Op op, u32 reg) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  // Failed accesses count too; for channel writes the reg slot holds the address.
  return static_cast<size_t>(std::count_if(s.journal.begin(), s.journal.end(),
                                           [&](const Access &a) { return a.op == op && a.reg == reg; }));
}

void reg_poke(u32 dev, u32 reg, u32 m, u32 n, const std::vector<u32> &fields) {
  // Sets a row directly: no journal entry, fault, force_stuck, window effect or hook. An unknown
  // register or bad row is ignored; fields are cut or zero-padded to field_num.
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg);
  if (check_row(info, m, n) != 0) return;
  std::vector<u32> v(fields);
  v.resize(info->field_num, 0);
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.regs[RegKey{dev_slot(dev), reg, m, n}] = v;
}

std::vector<u32> reg_peek(u32 dev, u32 reg, u32 m, u32 n) {
  // An unknown register gives an empty vector; rows are not range-checked, and one never stored
  // reads as zeros.
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg);
  if (info == nullptr) return {};
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  return stored(s, RegKey{dev_slot(dev), reg, m, n}, info->field_num);
}

void reg_script(u32 dev, u32 reg, u32 m, u32 n, std::vector<std::vector<u32>> reads) {
  // Replaces any script on the row and restarts from its first read; reads follow the script while
  // writes are still stored.
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.scripts[RegKey{dev_slot(dev), reg, m, n}] = Script{std::move(reads), 0};
}

void reg_script_after(u32 dev, u32 reg, u32 n, u32 k, u32 busy_value, u32 done_value) {
  // Row (0, n) reads busy_value k times, then done_value for ever; k = 2 gives busy, busy, done,
  // done.
  std::vector<std::vector<u32>> reads(k, std::vector<u32>{busy_value});
  reads.push_back({done_value});
  reg_script(dev, reg, 0, n, std::move(reads));
}

void reg_script_stuck(u32 dev, u32 reg, u32 n, u32 value) { reg_script(dev, reg, 0, n, {{value}}); }

void on_write(u32 reg, WriteHook hook) {
  // One hook per register number, shared by all devices and rows; a new hook replaces the old.
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.hooks[reg] = std::move(hook);
}

void fail_access(u64 k, u32 code, std::optional<u32> reg) {
  // k = 0 adds nothing; otherwise the k-th matching access fails with code, and with no register
  // any access matches, channel writes included.
  if (k == 0) return;
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.faults.push_back(Fault{k, code, reg});
}

void mem_preload(u32 dev, u32 mem, u32 index, const std::vector<u32> &words) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.mems[{dev_slot(dev), mem, index}] = words;
}

std::vector<u32> mem_peek(u32 dev, u32 mem, u32 index) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  auto it = s.mems.find({dev_slot(dev), mem, index});
  return it == s.mems.end() ? std::vector<u32>{} : it->second;
}

std::vector<IndReg> ind_reg_array(u32 reg, u32 count) {
  std::vector<IndReg> v;
  for (u32 n = 0; n < count; ++n) v.push_back(IndReg{reg, 0, n});
  return v;
}

void capture_preload(u32 dev, u32 mem, u32 slice, const std::vector<u32> &words) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.slices[{dev_slot(dev), mem, slice}] = words;
}

void ind_window(IndWindow window) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  // Pending writes under this command register are dropped on every device, so a new window never
  // completes a write armed under the old one.
  std::erase_if(s.windows, [&](const IndWindow &w) { return w.cmd_reg == window.cmd_reg; });
  std::erase_if(s.pending, [&](const auto &p) { return p.first.second == window.cmd_reg; });
  s.windows.push_back(std::move(window));
}

std::vector<IndWindow> ind_windows() {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  std::vector<IndWindow> v;
  for (const IndWindow *w : windows_in_force(s)) v.push_back(*w);
  return v;
}

void reset() {
  reset_regs();
  reset_faults();
  reset_dev();
  reset_comm();
  reset_shell();
  reset_drivers();
  reset_fakes();
  reset_seams();
  reset_ppu();
  reset_se_lpm();
  reset_se_mem();
  reset_se_drv();
}

}  // namespace npsdk
