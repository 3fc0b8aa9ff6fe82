// Register layer over a register-file model keyed by device, register and row.
#include <algorithm>

#include "core_state.h"

namespace npsdk::detail {

RegState &reg_state() {
  static RegState s;
  return s;
}

void reset_regs() {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.regs.clear();
  s.scripts.clear();
  s.hooks.clear();
  s.faults.clear();
  s.journal.clear();
  s.mems.clear();
}

namespace {

// Caller holds s.mu. The first pending fault that this access completes wins;
// every matching fault counts the access.
u32 take_fault(RegState &s, std::optional<u32> reg) {
  u32 code = 0;
  for (auto it = s.faults.begin(); it != s.faults.end();) {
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

u32 check_row(const DPP_REG_INFO_T *info, u32 m, u32 n) {
  if (info == nullptr) return DPP_ERR_REG_ID_INVALID;
  if (m >= info->m_size || n >= info->n_size) return DPP_ERR_REG_OFFSET_INVALID;
  return 0;
}

std::vector<u32> stored(RegState &s, const RegKey &key, u32 field_num) {
  std::vector<u32> v(field_num, 0);
  auto it = s.regs.find(key);
  if (it != s.regs.end()) std::copy_n(it->second.begin(), std::min<size_t>(field_num, it->second.size()), v.begin());
  return v;
}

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
  if (fields == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg_no);
  RegState &s = reg_state();
  const u32 dev = dev_slot(dev_id);
  std::lock_guard lk(s.mu);
  Access a{Op::Read, dev, reg_no, m_offset, n_offset, {}, 0, held_mask(dev)};
  a.status = check_row(info, m_offset, n_offset);
  if (a.status == 0) a.status = take_fault(s, reg_no);
  if (a.status == 0) {
    const RegKey key{dev, reg_no, m_offset, n_offset};
    auto sc = s.scripts.find(key);
    if (sc != s.scripts.end() && !sc->second.reads.empty()) {
      Script &script = sc->second;
      a.fields = script.reads[std::min(script.next, script.reads.size() - 1)];
      if (script.next < script.reads.size()) ++script.next;
      a.fields.resize(info->field_num, 0);
    } else {
      a.fields = stored(s, key, info->field_num);
    }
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
    a.status = check_row(info, m_offset, n_offset);
    if (a.status == 0) a.status = take_fault(s, reg_no);
    if (a.status == 0) {
      a.fields.assign(fields, fields + info->field_num);
      s.regs[RegKey{dev, reg_no, m_offset, n_offset}] = a.fields;
      auto h = s.hooks.find(reg_no);
      if (h != s.hooks.end()) hook = h->second;
    }
    s.journal.push_back(a);
  }
  if (hook) hook(dev, m_offset, n_offset, a.fields);
  return a.status;
}

extern "C" u32 dpp_reg_fields_vld_print(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset) {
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
  return static_cast<size_t>(std::count_if(s.journal.begin(), s.journal.end(),
                                           [&](const Access &a) { return a.op == op && a.reg == reg; }));
}

void reg_poke(u32 dev, u32 reg, u32 m, u32 n, const std::vector<u32> &fields) {
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg);
  if (info == nullptr || check_row(info, m, n) != 0) return;
  std::vector<u32> v(fields);
  v.resize(info->field_num, 0);
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.regs[RegKey{dev_slot(dev), reg, m, n}] = v;
}

std::vector<u32> reg_peek(u32 dev, u32 reg, u32 m, u32 n) {
  const DPP_REG_INFO_T *info = dpp_reg_info_get(reg);
  if (info == nullptr) return {};
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  return stored(s, RegKey{dev_slot(dev), reg, m, n}, info->field_num);
}

void reg_script(u32 dev, u32 reg, u32 m, u32 n, std::vector<std::vector<u32>> reads) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.scripts[RegKey{dev_slot(dev), reg, m, n}] = Script{std::move(reads), 0};
}

void reg_script_after(u32 dev, u32 reg, u32 n, u32 k, u32 busy_value, u32 done_value) {
  std::vector<std::vector<u32>> reads(k, std::vector<u32>{busy_value});
  reads.push_back({done_value});
  reg_script(dev, reg, 0, n, std::move(reads));
}

void reg_script_stuck(u32 dev, u32 reg, u32 n, u32 value) { reg_script(dev, reg, 0, n, {{value}}); }

void on_write(u32 reg, WriteHook hook) {
  RegState &s = reg_state();
  std::lock_guard lk(s.mu);
  s.hooks[reg] = std::move(hook);
}

void fail_access(u64 k, u32 code, std::optional<u32> reg) {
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

void reset() {
  reset_regs();
  reset_dev();
  reset_comm();
  reset_shell();
}

}  // namespace npsdk
