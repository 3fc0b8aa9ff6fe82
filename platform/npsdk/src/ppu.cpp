// PPU model: three instruction memories, debug mode and the stop scenario of
// the micro-engines, DUP table, debug register map; the PKTRX tables the
// microcode trailer reaches; the loader's host copy; the agent's debug flag.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "core_state.h"
#include "npsdk_ppu_sim.h"

namespace npsdk::detail {
namespace {

using Row = InstrRow;

// Registers of the debug register map, in groups of equal width: 0..31
// general, 32 FLAGS (the status word whose upper half the debugger reports),
// 33 the special-purpose registers, 34 packet memory, 35 the RSP registers,
// 36 key memory.
struct RegGroup {
  // first and last are inclusive register numbers; words is the width that a read reports and a
  // write copies for every register in that range.
  u32 first, last, words;
};
// regmap_width scans these groups in order, and a register outside all of them gets width 0, which
// both debug register calls reject; for example, reg 34 matches {34, 34, 128} and so reads 128
// words.
constexpr RegGroup kRegGroups[] = {
    {0, 31, 1}, {32, 32, 1}, {33, 33, 32}, {34, 34, 128}, {35, 35, 32}, {36, 36, 20},
};

// One device slot's state; every access shown holds PpuState::mu, taken by PPU_ENTER, with_dev,
// ppu_reg_written or reset_ppu.
struct PpuDev {
  // Each memory stays null until row() first reaches it, so a device that never touches
  // instruction rows allocates nothing.
  std::array<std::unique_ptr<std::array<Row, DPP_PPU_INSTR_ROWS>>, DPP_PPU_INSTR_MEM_NUM> mem;
  // A row is recorded before the lost-write check, so a write that a fault swallows still counts
  // in ppu_rows_written.
  std::array<std::set<u32>, DPP_PPU_INSTR_MEM_NUM> rows_written;
  // power answers dpp_ppu_instr_mem_get and ready answers dpp_ppu_instr_mem_rdy_get; tests change
  // them through ppu_set_power and ppu_set_ready.
  std::array<bool, DPP_PPU_INSTR_MEM_NUM> power{true, true, true};
  std::array<bool, DPP_PPU_INSTR_MEM_NUM> ready{true, true, true};
  // Stored exactly as given; dpp_ppu_debug_valid_get treats any nonzero value as valid while no
  // script is set.
  u32 debug_en = 0;
  // Answers that dpp_ppu_debug_valid_get returns in order; valid_next is the position of the next
  // answer.
  std::vector<u32> valid_script;
  size_t valid_next = 0;
  // Counts dpp_ppu_debug_send_pkt_set calls since the last reset; pkt_stop compares its at_pkt
  // against this count.
  u32 pkts = 0;
  // Answered by dpp_ppu_empty_get; it starts at 1 and only ppu_set_empty changes it.
  u32 empty = 1;
  struct PktStop {
    // at_pkt is an absolute value of pkts, not a distance from the moment the stop was armed.
    u32 at_pkt, cluster, me, pc;
  };
  // Armed by ppu_stop_on_packet and cleared when it fires, so each arming stops a micro-engine at
  // most once.
  std::optional<PktStop> pkt_stop;
  // Bit c is set while cluster c has a stopped micro-engine; release_mes clears the bit once all
  // of that cluster's engines are released.
  u32 host_intr = 0;
  // Per cluster, a mask of stopped micro-engines with bit m for engine m; stop_pc holds the PC
  // each engine stopped at.
  std::array<u32, DPP_PPU_CLUSTER_NUM> me_bits{};
  std::array<std::array<u32, DPP_PPU_ME_NUM>, DPP_PPU_CLUSTER_NUM> stop_pc{};
  // With 0x3F, clusters 0 to 5 report as in use; dpp_ppu_cls_use_get returns bit cluster_id of
  // this mask.
  u32 cls_use = 0x3F;
  // Per cluster, the last low/high pair given to dpp_ppu_bp_real_instr_set; it stays empty until
  // the first call.
  std::array<std::optional<std::pair<u32, u32>>, DPP_PPU_CLUSTER_NUM> real_instr{};
  // Keyed by DUP index 0..63; an index that is absent reads back as four zeros.
  std::map<u32, DupEntry> dup;
  // The debug register write fills this map for every micro-engine of the cluster, while
  // regmap_poke fills one engine.
  std::map<std::tuple<u32, u32, u32>, std::vector<u32>> regmap;  // (cluster, me, reg)
  // Overrides the group width for reads only, capped at DPP_DBG_REGMAP_MAX_WORDS by
  // regmap_set_count.
  std::map<u32, u32> regmap_count;  // reg -> words a read reports, when set
  // A tcam record interleaves each field's key and mask: word 2*f is the key of field f and word
  // 2*f+1 is its mask, as dpp_pktrx_xytcam_key_get reads them.
  std::map<u32, std::vector<u32>> flowpc, tcam, udf;
  // The enable state is independent of whether a tcam record is stored, and neither enable nor
  // disable checks the index.
  std::set<u32> tcam_enabled;
  // The loader's copy: sized on first use and kept; entries outside
  // [written_lo, written_hi) are zero, so emptying it zeroes only that range.
  std::vector<DPP_LOADER_INSTR_T> loader;
  // The range starts empty (lo above every pc, hi at 0), so the first copy_to_write sets both
  // bounds.
  u32 written_lo = DPP_PPU_INSTR_NUM, written_hi = 0;
  // 0x3F reports clusters 0 to 5 as clocked, until ppu_set_cluster_clk_en changes it.
  u32 cls_clk_en = 0x3F;

  // Any row() call sets it, reads included, and reset_ppu zeroes the memories only when it is set.
  bool mem_touched = false;  // rows reached since the last reset
  // No bounds check is done here: the driver calls range-check m and r first, and the test helpers
  // reduce them modulo the sizes.
  Row &row(u32 m, u32 r) {
    mem_touched = true;
    // make_unique value-initialises the array, so a new memory reads as all zero rows.
    if (!mem[m]) mem[m] = std::make_unique<std::array<Row, DPP_PPU_INSTR_ROWS>>();
    return (*mem[m])[r];
  }
  // Stores row r of memory m, by whichever road; the row's memory faults apply.
  void store_row(u32 dev, u32 m, u32 r, const u32 *words) {
    // Insertion comes first so that writes which a fault swallows are still seen as written.
    rows_written[m].insert(r);
    // Each memory has its own cell (MemPpuInstr + m), so a fault breaks one memory's row and not
    // the same row in the others.
    const FaultCell cell = mem_cell(dev, MemPpuInstr + m, r);
    // A lost write leaves the row's earlier contents untouched.
    if (write_lost(cell)) return;
    Row &dst = row(m, r);
    // The caller must supply DPP_PPU_INSTR_ROW_WORDS words.
    std::copy(words, words + DPP_PPU_INSTR_ROW_WORDS, dst.begin());
    // Stuck bits are forced after the copy, so later reads see them without any check on the read
    // path.
    force_stuck(cell, dst.data(), dst.size());
  }
  // Allocates DPP_PPU_INSTR_NUM zeroed entries on first use; later calls return the same vector.
  std::vector<DPP_LOADER_INSTR_T> &copy() {
    if (loader.empty()) loader.assign(DPP_PPU_INSTR_NUM, DPP_LOADER_INSTR_T{0, 0, 0});
    return loader;
  }
  // Widens [written_lo, written_hi) to cover pc, so copy_clear and dpp_loader_bp_clr_all reach it;
  // writes at pc 5 and then 2 give [2, 6).
  DPP_LOADER_INSTR_T &copy_to_write(u32 pc) {
    written_lo = std::min(written_lo, pc);
    written_hi = std::max(written_hi, pc + 1);
    return copy()[pc];
  }
  void copy_clear() {
    // Only the written range can be nonzero, so zeroing it restores an all-zero copy without
    // touching the rest.
    if (written_lo < written_hi && !loader.empty())
      std::memset(static_cast<void *>(loader.data() + written_lo), 0, (written_hi - written_lo) * sizeof loader[0]);
    // The range is emptied even when nothing was cleared, so the next write starts a fresh range.
    written_lo = DPP_PPU_INSTR_NUM;
    written_hi = 0;
  }
};

// remaining counts the calls still to come before the one that fails; code is what that call
// returns.
struct PpuFault {
  u64 remaining;
  u32 code;
};

// The whole PPU model: one mutex guards the device slots, the call log, the pending faults and the
// agent flag.
struct PpuState {
  std::mutex mu;
  std::array<PpuDev, NPSDK_DEV_SLOTS> dev;
  std::vector<PpuCall> calls;
  std::map<std::string, PpuFault> faults;
  u32 agent_flag = 0;
};

// A function-local static, built on first use and shared by this file and ppu_call_enter's
// callers.
PpuState &ppu() {
  static PpuState s;
  return s;
}

using Lock = std::lock_guard<std::mutex>;

// Records the call and answers a pending fault of it, under the lock.
u32 enter(PpuState &s, const char *fn, u32 dev, std::vector<u32> args) {
  // Every call is logged, including one that then fails with an injected code.
  s.calls.push_back(PpuCall{fn, dev_slot(dev), std::move(args)});
  auto it = s.faults.find(fn);
  // A missing fault and a spent one both let the call proceed.
  if (it == s.faults.end() || it->second.remaining == 0) return 0;
  // After ppu_fail(fn, code, 3), the first two calls return 0 and the third returns code;
  // remaining then stays at 0, so later calls succeed again.
  return --it->second.remaining == 0 ? it->second.code : 0;
}

// A nonzero result is returned unchanged by the driver calls as their error code.
u32 range(u32 value, u32 max) { return plix_comm_index_check(value, 0, max); }
u32 range(u32 a, u32 a_max, u32 b, u32 b_max) {
  const u32 rc = range(a, a_max);
  // b is checked only when a passes, so the error reports the first bad index.
  return rc != 0 ? rc : range(b, b_max);
}

u32 regmap_width(u32 reg) {
  for (const RegGroup &g : kRegGroups)
    if (reg >= g.first && reg <= g.last) return g.words;
  return 0;
}

// A table record of n words stored under its key.
u32 store(std::map<u32, std::vector<u32>> &table, u32 key, const u32 *src, u32 n) {
  // A null source leaves any existing record under the key unchanged.
  if (src == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // Creates the record or replaces it, always with exactly n words.
  table[key].assign(src, src + n);
  return 0;
}

u32 mark(PpuDev &d, u32 pc, u32 value) {
  if (u32 rc = range(pc, DPP_PPU_INSTR_NUM - 1)) return rc;
  // Going through copy_to_write puts the marked pc inside the written range, so copy_clear and
  // dpp_loader_bp_clr_all reach it.
  d.copy_to_write(pc).mark = value;
  return 0;
}

// Two instructions as one 96-bit value held in three registers, bits 0..31 first.
void unpack96(u32 b0, u32 b1, u32 b2, u32 *out) {
  out[0] = b0;
  // Each instruction is 48 bits: word 0 holds the first one's low 32 bits and word 1 its high 16.
  out[1] = b1 & 0xFFFFu;
  // With b1 = 0xAAAABBBB, out[1] is 0xBBBB and out[2] gets 0xAAAA in its low half, with b2's low
  // half above it.
  out[2] = (b1 >> 16) | (b2 << 16);
  out[3] = b2 >> 16;
}

}  // namespace

// Lets the stat records log calls and answer faults through this same log and fault table.
u32 ppu_call_enter(const char *fn, u32 dev, std::vector<u32> args) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  return enter(s, fn, dev, std::move(args));
}

void reset_ppu() {
  // The stat records are cleared under their own lock before this one is taken, so the two locks
  // are not held together here.
  reset_ppu_stat();
  PpuState &s = ppu();
  Lock lk(s.mu);
  for (PpuDev &d : s.dev) {
    // The instruction memories and the loader's copy are large: their storage
    // is kept and zeroed, so that resetting before every run of a harness
    // costs no fresh memory.
    auto mem = std::move(d.mem);
    // Cleared before the vector is moved out, while written_lo and written_hi still describe it.
    d.copy_clear();
    std::vector<DPP_LOADER_INSTR_T> loader = std::move(d.loader);
    // Memories not reached since the last reset are still zero, so the memset is skipped.
    if (d.mem_touched)
      for (auto &m : mem)
        if (m) std::memset(m->data(), 0, sizeof *m);
    // Every other field returns to its default, including the written range and the fault-free
    // state.
    d = PpuDev{};
    d.mem = std::move(mem);
    d.loader = std::move(loader);
  }
  s.calls.clear();
  s.faults.clear();
  s.agent_flag = 0;
}

// A write of the row-address register commits the staged row into every memory.
void ppu_reg_written(u32 dev, u32 reg, const std::vector<u32> &fields) {
  // Only writes of the row-address register that carry at least one field commit a row.
  if (reg != DPP_PPU_REG_INSTR_ROW_ADDR || fields.empty()) return;
  u32 staged[6];
  for (u32 i = 0; i < 6; ++i) {
    // The six data registers are read downward from DPP_PPU_REG_INSTR_DATA_LAST, so staged[0]
    // holds the highest-numbered one, and a register never written reads as 0.
    const std::vector<u32> v = reg_peek(dev, DPP_PPU_REG_INSTR_DATA_LAST - i, 0, 0);
    // reg_peek is called before the PPU lock is taken.
    staged[i] = v.empty() ? 0 : v[0];
  }
  Row row{};
  // The first three staged words fill row words 0..3 and the next three fill words 4..7.
  unpack96(staged[0], staged[1], staged[2], row.data());
  unpack96(staged[3], staged[4], staged[5], row.data() + 4);
  // The row number wraps modulo DPP_PPU_INSTR_ROWS instead of being rejected.
  const u32 r = fields[0] % DPP_PPU_INSTR_ROWS;
  PpuState &s = ppu();
  Lock lk(s.mu);
  PpuDev &d = s.dev[dev_slot(dev)];
  // Each memory's store applies that memory's own lost-write and stuck-bit faults.
  for (u32 m = 0; m < DPP_PPU_INSTR_MEM_NUM; ++m) d.store_row(dev, m, r, row.data());
}

}  // namespace npsdk::detail

using namespace npsdk;
using namespace npsdk::detail;

// Locks the model, logs the call and returns any injected fault before the arguments are checked,
// so a fault wins even over a null pointer; it then binds d to the device's slot.
#define PPU_ENTER(fn, dev_arg, ...)                                          \
  PpuState &s = ppu();                                                       \
  Lock lk(s.mu);                                                             \
  if (u32 rc_ = enter(s, fn, dev_arg, {__VA_ARGS__}); rc_ != 0) return rc_; \
  PpuDev &d = s.dev[dev_slot(dev_arg)];                                      \
  (void)d

extern "C" {

u32 dpp_ppu_instr_ind_reg_write(u32 dev_id, u32 mem_id, u32 row, const u32 *words) {
  PPU_ENTER("dpp_ppu_instr_ind_reg_write", dev_id, mem_id, row);
  // The null check comes after logging, so a rejected call still appears in ppu_calls.
  if (words == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(mem_id, DPP_PPU_INSTR_MEM_NUM - 1, row, DPP_PPU_INSTR_ROWS - 1)) return rc;
  d.store_row(dev_id, mem_id, row, words);
  return 0;
}

u32 dpp_ppu_instr_ind_reg_read(u32 dev_id, u32 mem_id, u32 row, u32 *words) {
  PPU_ENTER("dpp_ppu_instr_ind_reg_read", dev_id, mem_id, row);
  if (words == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(mem_id, DPP_PPU_INSTR_MEM_NUM - 1, row, DPP_PPU_INSTR_ROWS - 1)) return rc;
  // Reading through row() allocates the memory if needed and sets mem_touched; stuck bits are
  // already in the stored words.
  const Row &r = d.row(mem_id, row);
  std::copy(r.begin(), r.end(), words);
  return 0;
}

u32 dpp_ppu_instr_ind_reg_all_instrmem_write(u32 dev_id, u32 row, const u32 *words) {
  PPU_ENTER("dpp_ppu_instr_ind_reg_all_instrmem_write", dev_id, row);
  if (words == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(row, DPP_PPU_INSTR_ROWS - 1)) return rc;
  // The same words go to every memory, but each memory's faults apply separately.
  for (u32 m = 0; m < DPP_PPU_INSTR_MEM_NUM; ++m) d.store_row(dev_id, m, row, words);
  return 0;
}

u32 dpp_ppu_instr_mem_rdy_get(u32 dev_id, u32 mem_id, u32 *ready) {
  PPU_ENTER("dpp_ppu_instr_mem_rdy_get", dev_id, mem_id);
  if (ready == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(mem_id, DPP_PPU_INSTR_MEM_NUM - 1)) return rc;
  *ready = d.ready[mem_id] ? 1 : 0;
  return 0;
}

// Not built on PPU_ENTER, so injected faults never apply; the return value is the power state, and
// an out-of-range memory reports 0.
u32 dpp_ppu_instr_mem_get(u32 dev_id, u32 mem_id) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  s.calls.push_back(PpuCall{"dpp_ppu_instr_mem_get", dev_slot(dev_id), {mem_id}});
  return mem_id < DPP_PPU_INSTR_MEM_NUM && s.dev[dev_slot(dev_id)].power[mem_id] ? 1 : 0;
}

u32 dpp_ppu_dup_tbl_write(u32 dev_id, u32 index, u32 item_vld, u32 flow_vld, u32 start_pc, u32 flow_num) {
  PPU_ENTER("dpp_ppu_dup_tbl_write", dev_id, index, item_vld, flow_vld, start_pc, flow_num);
  // DUP indexes run from 0 to 63.
  if (u32 rc = range(index, 63)) return rc;
  const FaultCell cell = mem_cell(dev_id, MemPpuDup, index);
  // A lost write still returns success, leaving any earlier entry as it was.
  if (write_lost(cell)) return 0;
  u32 f[] = {item_vld, flow_vld, start_pc, flow_num};
  // The four fields count as words 0..3 in argument order when stuck bits are forced.
  force_stuck(cell, f, 4);
  d.dup[index] = DupEntry{f[0], f[1], f[2], f[3]};
  return 0;
}

u32 dpp_ppu_dup_tbl_read(u32 dev_id, u32 index, u32 *item_vld, u32 *flow_vld, u32 *start_pc, u32 *flow_num) {
  PPU_ENTER("dpp_ppu_dup_tbl_read", dev_id, index);
  if (item_vld == nullptr || flow_vld == nullptr || start_pc == nullptr || flow_num == nullptr)
    return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(index, 63)) return rc;
  auto it = d.dup.find(index);
  // An index never written reads as four zeros.
  const DupEntry e = it == d.dup.end() ? DupEntry{0, 0, 0, 0} : it->second;
  *item_vld = e.item_vld;
  *flow_vld = e.flow_vld;
  *start_pc = e.start_pc;
  *flow_num = e.flow_num;
  return 0;
}

u32 dpp_ppu_cluster_clk_en_get(u32 dev_id, u32 *bitmap) {
  PPU_ENTER("dpp_ppu_cluster_clk_en_get", dev_id);
  if (bitmap == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  *bitmap = d.cls_clk_en;
  return 0;
}

u32 dpp_ppu_debug_en_set(u32 dev_id, u32 enable) {
  PPU_ENTER("dpp_ppu_debug_en_set", dev_id, enable);
  d.debug_en = enable;
  return 0;
}

u32 dpp_ppu_debug_valid_get(u32 dev_id, u32 *valid) {
  PPU_ENTER("dpp_ppu_debug_valid_get", dev_id);
  if (valid == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // Without a script, valid mirrors debug_en.
  if (d.valid_script.empty()) {
    *valid = d.debug_en != 0 ? 1 : 0;
  } else {
    *valid = d.valid_script[std::min(d.valid_next, d.valid_script.size() - 1)];
    // valid_next stops at the script's size, so the index above is clamped to the last answer.
    if (d.valid_next < d.valid_script.size()) ++d.valid_next;
  }
  return 0;
}

u32 dpp_ppu_debug_send_pkt_set(u32 dev_id) {
  PPU_ENTER("dpp_ppu_debug_send_pkt_set", dev_id);
  ++d.pkts;
  // If pkts was 4 when ppu_stop_on_packet(dev, 2, ...) armed the stop, at_pkt is 6 and the sixth
  // send fires it.
  if (d.pkt_stop && d.pkts == d.pkt_stop->at_pkt) {
    const auto st = *d.pkt_stop;
    d.pkt_stop.reset();
    // at() throws std::out_of_range for a cluster or engine past the array bounds.
    d.me_bits.at(st.cluster) |= 1u << st.me;
    d.stop_pc.at(st.cluster).at(st.me) = st.pc;
    d.host_intr |= 1u << st.cluster;
  }
  return 0;
}

u32 dpp_ppu_empty_get(u32 dev_id, u32 *empty) {
  PPU_ENTER("dpp_ppu_empty_get", dev_id);
  if (empty == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  *empty = d.empty;
  return 0;
}

u32 dpp_ppu_host_interrupt_get(u32 dev_id, u32 *status) {
  PPU_ENTER("dpp_ppu_host_interrupt_get", dev_id);
  if (status == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  *status = d.host_intr;
  return 0;
}

// No injected fault applies here; the return value is bit cluster_id of cls_use, and an
// out-of-range cluster reports 0.
u32 dpp_ppu_cls_use_get(u32 dev_id, u32 cluster_id) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  s.calls.push_back(PpuCall{"dpp_ppu_cls_use_get", dev_slot(dev_id), {cluster_id}});
  return cluster_id < DPP_PPU_CLUSTER_NUM ? (s.dev[dev_slot(dev_id)].cls_use >> cluster_id) & 1u : 0;
}

u32 dpp_ppu_cls_me_int_sta_get(u32 dev_id, u32 cluster_id, u32 *me_bits) {
  PPU_ENTER("dpp_ppu_cls_me_int_sta_get", dev_id, cluster_id);
  if (me_bits == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(cluster_id, DPP_PPU_CLUSTER_NUM - 1)) return rc;
  *me_bits = d.me_bits[cluster_id];
  return 0;
}

u32 dpp_ppu_current_bp_addr_get(u32 dev_id, u32 cluster_id, u32 me_id, u32 *pc) {
  PPU_ENTER("dpp_ppu_current_bp_addr_get", dev_id, cluster_id, me_id);
  if (pc == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(cluster_id, DPP_PPU_CLUSTER_NUM - 1, me_id, DPP_PPU_ME_NUM - 1)) return rc;
  *pc = d.stop_pc[cluster_id][me_id];
  return 0;
}

u32 dpp_ppu_bp_real_instr_set(u32 dev_id, u32 cluster_id, u32 low, u32 high) {
  PPU_ENTER("dpp_ppu_bp_real_instr_set", dev_id, cluster_id, low, high);
  if (u32 rc = range(cluster_id, DPP_PPU_CLUSTER_NUM - 1)) return rc;
  d.real_instr[cluster_id] = std::pair{low, high};
  return 0;
}

namespace {
u32 release_mes(PpuDev &d, u32 cluster_id, u32 me_mask) {
  if (u32 rc = range(cluster_id, DPP_PPU_CLUSTER_NUM - 1)) return rc;
  // With me_bits 0b101 and mask 0b001, engine 2 remains stopped, so the cluster's interrupt bit
  // stays set.
  d.me_bits[cluster_id] &= ~me_mask;
  if (d.me_bits[cluster_id] == 0) d.host_intr &= ~(1u << cluster_id);
  return 0;
}
}  // namespace

// In this model, step and continue release the masked engines in the same way.
u32 dpp_ppu_me_step_set(u32 dev_id, u32 cluster_id, u32 me_mask) {
  PPU_ENTER("dpp_ppu_me_step_set", dev_id, cluster_id, me_mask);
  return release_mes(d, cluster_id, me_mask);
}

u32 dpp_ppu_me_continue_set(u32 dev_id, u32 cluster_id, u32 me_mask) {
  PPU_ENTER("dpp_ppu_me_continue_set", dev_id, cluster_id, me_mask);
  return release_mes(d, cluster_id, me_mask);
}

// Cluster and engine are not range-checked; the caller's buffer must hold the reported width, up
// to DPP_DBG_REGMAP_MAX_WORDS when an override is set.
u32 dpp_dbg_regmap_reg_read(u32 dev_id, u32 cluster_id, u32 me_id, u32 reg, u32 *words, u32 *count) {
  PPU_ENTER("dpp_dbg_regmap_reg_read", dev_id, cluster_id, me_id, reg);
  if (words == nullptr || count == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  u32 width = regmap_width(reg);
  if (width == 0) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  // The override can shrink or widen what a read reports, but only for registers that belong to a
  // group.
  if (auto c = d.regmap_count.find(reg); c != d.regmap_count.end()) width = c->second;
  auto it = d.regmap.find({cluster_id, me_id, reg});
  // Words beyond what was stored, or all words of a register never written, read as 0.
  for (u32 i = 0; i < width; ++i) words[i] = (it != d.regmap.end() && i < it->second.size()) ? it->second[i] : 0;
  *count = width;
  return 0;
}

u32 dpp_dbg_regmap_reg_write(u32 dev_id, u32 cluster_id, u32 reg, const u32 *value) {
  PPU_ENTER("dpp_dbg_regmap_reg_write", dev_id, cluster_id, reg);
  if (value == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  const u32 width = regmap_width(reg);
  if (width == 0) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  // The write always copies the group width and ignores regmap_count, then fills that register for
  // every engine of the cluster.
  for (u32 me = 0; me < DPP_PPU_ME_NUM; ++me) d.regmap[{cluster_id, me, reg}].assign(value, value + width);
  return 0;
}

u32 dpp_pktrx_flowpc_table_set(u32 dev_id, u32 port, const u32 *record) {
  PPU_ENTER("dpp_pktrx_flowpc_table_set", dev_id, port);
  const FaultCell cell = mem_cell(dev_id, MemFlowpc, port);
  // The lost-write check runs only for a non-null record, so a null record still gets
  // PLIX_PAR_CHK_POINT_NULL.
  if (record != nullptr && write_lost(cell)) return 0;
  if (u32 rc = store(d.flowpc, port, record, DPP_PKTRX_FLOWPC_WORDS)) return rc;
  // Stuck bits are forced on the stored copy, so the getter returns them.
  force_stuck(cell, d.flowpc[port].data(), DPP_PKTRX_FLOWPC_WORDS);
  return 0;
}

u32 dpp_pktrx_tcam_table_set(u32 dev_id, u32 index, const u32 *record) {
  PPU_ENTER("dpp_pktrx_tcam_table_set", dev_id, index);
  const FaultCell cell = mem_cell(dev_id, MemPktrxTcam, index);
  if (record != nullptr && write_lost(cell)) return 0;
  if (u32 rc = store(d.tcam, index, record, DPP_PKTRX_TCAM_FIELDS)) return rc;
  std::vector<u32> &r = d.tcam[index];
  force_stuck(cell, r.data(), r.size());
  return 0;
}

u32 dpp_pktrx_xytcam_key_get(u32 dev_id, u32 index, u32 *x, u32 *y) {
  PPU_ENTER("dpp_pktrx_xytcam_key_get", dev_id, index);
  if (x == nullptr || y == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // TCAM indexes run from 0 to 511.
  if (u32 rc = range(index, 511)) return rc;
  auto it = d.tcam.find(index);
  // An index with no record gives an all-zero X and Y of five words each.
  if (it == d.tcam.end()) {
    std::fill(x, x + 5, 0u);
    std::fill(y, y + 5, 0u);
    return 0;
  }
  // Key word layout: mode, port, MAC high 24 | MAC low 24, L3 type high 8 |
  // L3 type low 8, priority, CFI, VLAN, UDF high 8 | UDF middle | UDF low.
  auto pack = [&](u32 half) {
    // half 0 picks each field's key and half 1 its mask, so pack(1) lays out the masks in the same
    // positions as the keys.
    const auto f = [&](u32 field) { return it->second[2 * field + half]; };
    return std::array<u32, 5>{
        (f(0) & 1) << 31 | (f(1) & 0x7F) << 24 | (f(2) & 0xFFFFFF),
        (f(3) & 0xFFFFFF) << 8 | ((f(4) >> 8) & 0xFF),
        (f(4) & 0xFF) << 24 | (f(5) & 7) << 21 | (f(6) & 1) << 20 | (f(7) & 0xFFF) << 8 | (f(8) & 0xFF),
        f(9),
        f(10)};
  };
  const std::array<u32, 5> key = pack(0), mask = pack(1);
  for (u32 i = 0; i < 5; ++i) {
    x[i] = key[i] & ~mask[i];
    // A key bit 1 with mask 0 gives x 1, y 0; key 0 with mask 0 gives x 0, y 1; any masked bit
    // gives 0 in both.
    y[i] = ~(key[i] | mask[i]);
  }
  return 0;
}

// Enabling does not check the index or whether a record is stored.
u32 dpp_pktrx_tcam_item_enable(u32 dev_id, u32 index) {
  PPU_ENTER("dpp_pktrx_tcam_item_enable", dev_id, index);
  d.tcam_enabled.insert(index);
  return 0;
}

u32 dpp_pktrx_tcam_item_disable(u32 dev_id, u32 index) {
  PPU_ENTER("dpp_pktrx_tcam_item_disable", dev_id, index);
  d.tcam_enabled.erase(index);
  return 0;
}

u32 dpp_pktrx_tcam_item_vld_get(u32 dev_id, u32 index, u32 *valid) {
  PPU_ENTER("dpp_pktrx_tcam_item_vld_get", dev_id, index);
  if (valid == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  *valid = d.tcam_enabled.count(index) != 0 ? 1 : 0;
  return 0;
}

u32 dpp_pktrx_flowpc_table_get(u32 dev_id, u32 port, u32 *record) {
  PPU_ENTER("dpp_pktrx_flowpc_table_get", dev_id, port);
  if (record == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  auto it = d.flowpc.find(port);
  // A port never written reads as DPP_PKTRX_FLOWPC_WORDS zeros.
  for (u32 i = 0; i < DPP_PKTRX_FLOWPC_WORDS; ++i) record[i] = it == d.flowpc.end() ? 0 : it->second[i];
  return 0;
}

u32 dpp_pktrx_udf_table_get(u32 dev_id, u32 entry, u32 *words) {
  PPU_ENTER("dpp_pktrx_udf_table_get", dev_id, entry);
  if (words == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  auto it = d.udf.find(entry);
  for (u32 i = 0; i < DPP_PKTRX_UDF_WORDS; ++i) words[i] = it == d.udf.end() ? 0 : it->second[i];
  return 0;
}

u32 dpp_pktrx_udf_table_set(u32 dev_id, u32 entry, const u32 *words) {
  PPU_ENTER("dpp_pktrx_udf_table_set", dev_id, entry);
  // UDF records have no lost-write or stuck-bit faults.
  return store(d.udf, entry, words, DPP_PKTRX_UDF_WORDS);
}

// A new image and an abandoned one both start from an empty copy.
u32 dpp_loader_init(u32 dev_id) {
  PPU_ENTER("dpp_loader_init", dev_id);
  d.copy_clear();
  return 0;
}

u32 dpp_loader_reset(u32 dev_id) {
  PPU_ENTER("dpp_loader_reset", dev_id);
  d.copy_clear();
  return 0;
}

u32 dpp_loader_local_instr_add(u32 dev_id, u32 pc, u32 low, u32 high) {
  PPU_ENTER("dpp_loader_local_instr_add", dev_id, pc, low, high);
  // A pc past the copy is rejected before the copy is allocated.
  if (u32 rc = range(pc, DPP_PPU_INSTR_NUM - 1)) return rc;
  DPP_LOADER_INSTR_T &r = d.copy_to_write(pc);
  r.low = low;
  r.high = high;
  return 0;
}

u32 dpp_loader_local_instr_get(u32 dev_id, u32 pc, u32 *low, u32 *high) {
  PPU_ENTER("dpp_loader_local_instr_get", dev_id, pc);
  if (low == nullptr || high == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(pc, DPP_PPU_INSTR_NUM - 1)) return rc;
  *low = d.copy()[pc].low;
  *high = d.copy()[pc].high;
  return 0;
}

// The four records of the aligned group that holds pc are returned, so pc 6 yields records 4 to 7.
u32 dpp_loader_local_instr_get_by_row(u32 dev_id, u32 pc, DPP_LOADER_INSTR_T *records) {
  PPU_ENTER("dpp_loader_local_instr_get_by_row", dev_id, pc);
  if (records == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = range(pc, DPP_PPU_INSTR_NUM - 1)) return rc;
  const auto &c = d.copy();
  std::copy(c.begin() + (pc & ~3u), c.begin() + (pc & ~3u) + 4, records);
  return 0;
}

// The caller writes through the returned pointer after the lock is released, so the whole copy is
// marked written and later clears cover anything it changes; an injected fault yields nullptr.
DPP_LOADER_INSTR_T *dpp_loader_get_mc_code_list(u32 dev_id) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  if (enter(s, "dpp_loader_get_mc_code_list", dev_id, {}) != 0) return nullptr;
  PpuDev &d = s.dev[dev_slot(dev_id)];
  d.copy_to_write(0);  // the caller may write anywhere
  d.copy_to_write(DPP_PPU_INSTR_NUM - 1);
  return d.copy().data();
}

// No injected fault applies; the return value is the mark of pc, and an out-of-range pc reports 0.
u32 dpp_loader_is_bp(u32 dev_id, u32 pc) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  s.calls.push_back(PpuCall{"dpp_loader_is_bp", dev_slot(dev_id), {pc}});
  return pc < DPP_PPU_INSTR_NUM ? s.dev[dev_slot(dev_id)].copy()[pc].mark : 0;
}

u32 dpp_loader_bp_set(u32 dev_id, u32 pc) {
  PPU_ENTER("dpp_loader_bp_set", dev_id, pc);
  return mark(d, pc, 1);
}

u32 dpp_loader_bp_clr(u32 dev_id, u32 pc) {
  PPU_ENTER("dpp_loader_bp_clr", dev_id, pc);
  return mark(d, pc, 0);
}

u32 dpp_loader_bp_clr_all(u32 dev_id) {
  PPU_ENTER("dpp_loader_bp_clr_all", dev_id);
  std::vector<DPP_LOADER_INSTR_T> &c = d.copy();
  // Marks outside the written range are already zero, so only that range is walked.
  for (u32 pc = d.written_lo; pc < d.written_hi; ++pc) c[pc].mark = 0;  // the rest is zero
  return 0;
}

void dpp_agent_server_msg_set_dbg_flag(u32 flag) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  // Logged under device slot 0, since the call carries no device.
  s.calls.push_back(PpuCall{"dpp_agent_server_msg_set_dbg_flag", 0, {flag}});
  s.agent_flag = flag;
}

// Not logged, and no fault applies.
void dpp_node_data_free(void *data) { ic_comm_free_memory(data); }

}  // extern "C"

namespace npsdk {
namespace {
// Runs f on the device's slot under the model lock and returns f's result.
template <typename F>
auto with_dev(u32 dev, F &&f) {
  PpuState &s = ppu();
  Lock lk(s.mu);
  return f(s.dev[dev_slot(dev)]);
}
// Returns a copy of the stored words, or nullopt when the key is absent.
template <typename M>
std::optional<std::vector<u32>> find_words(const M &m, u32 key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}
}  // namespace

// Returns a snapshot copy, so callers can inspect it after the lock is released.
std::vector<PpuCall> ppu_calls() {
  Lock lk(ppu().mu);
  return ppu().calls;
}

size_t ppu_count(const std::string &fn) {
  Lock lk(ppu().mu);
  return static_cast<size_t>(
      std::count_if(ppu().calls.begin(), ppu().calls.end(), [&](const PpuCall &c) { return c.fn == fn; }));
}

void ppu_calls_clear() {
  Lock lk(ppu().mu);
  ppu().calls.clear();
}

// Replaces any earlier fault on fn; the k-th call from now returns code, and k of 0 never fires.
void ppu_fail(const std::string &fn, u32 code, u64 k) {
  Lock lk(ppu().mu);
  ppu().faults[fn] = PpuFault{k, code};
}

// at() throws for a memory number past the array, in this helper and in ppu_set_ready.
void ppu_set_power(u32 dev, u32 mem, bool on) {
  with_dev(dev, [&](PpuDev &d) { d.power.at(mem) = on; });
}
void ppu_set_ready(u32 dev, u32 mem, bool ready) {
  with_dev(dev, [&](PpuDev &d) { d.ready.at(mem) = ready; });
}
// The memory and row numbers wrap instead of failing, and the read allocates the memory.
InstrRow ppu_row(u32 dev, u32 mem, u32 row) {
  return with_dev(dev, [&](PpuDev &d) { return d.row(mem % 3, row % DPP_PPU_INSTR_ROWS); });
}
void ppu_row_poke(u32 dev, u32 mem, u32 row, const InstrRow &words) {
  // A poke bypasses faults and rows_written, unlike store_row.
  with_dev(dev, [&](PpuDev &d) { d.row(mem % 3, row % DPP_PPU_INSTR_ROWS) = words; });
}
std::pair<u32, u32> ppu_instr(u32 dev, u32 mem, u32 pc) {
  // pc 29 selects row 29 >> 2 = 7 and slot 29 & 3 = 1, and so returns row words 2 and 3.
  const InstrRow r = ppu_row(dev, mem, (pc >> 2) & 0x1FFF);
  return {r[2 * (pc & 3)], r[2 * (pc & 3) + 1]};
}
size_t ppu_rows_written(u32 dev, u32 mem) {
  return with_dev(dev, [&](PpuDev &d) { return d.rows_written.at(mem).size(); });
}
u32 ppu_debug_en(u32 dev) {
  return with_dev(dev, [](PpuDev &d) { return d.debug_en; });
}
// The script restarts from its first answer.
void ppu_debug_valid_script(u32 dev, std::vector<u32> reads) {
  with_dev(dev, [&](PpuDev &d) {
    d.valid_script = std::move(reads);
    d.valid_next = 0;
  });
}
u32 ppu_pkts_sent(u32 dev) {
  return with_dev(dev, [](PpuDev &d) { return d.pkts; });
}
void ppu_set_empty(u32 dev, u32 empty) {
  with_dev(dev, [&](PpuDev &d) { d.empty = empty; });
}
void ppu_set_host_interrupt(u32 dev, u32 status) {
  with_dev(dev, [&](PpuDev &d) { d.host_intr = status; });
}
u32 ppu_host_interrupt(u32 dev) {
  return with_dev(dev, [](PpuDev &d) { return d.host_intr; });
}
// Stops the engine at once, with the same effect a packet stop has when it fires.
void ppu_stop_me(u32 dev, u32 cluster, u32 me, u32 pc) {
  with_dev(dev, [&](PpuDev &d) {
    d.me_bits.at(cluster) |= 1u << me;
    d.stop_pc.at(cluster).at(me) = pc;
    d.host_intr |= 1u << cluster;
  });
}
void ppu_stop_on_packet(u32 dev, u32 n, u32 cluster, u32 me, u32 pc) {
  // n counts further sends: with pkts at 4 and n 2, the sixth send fires it.
  with_dev(dev, [&](PpuDev &d) { d.pkt_stop = PpuDev::PktStop{d.pkts + n, cluster, me, pc}; });
}
u32 ppu_me_bits(u32 dev, u32 cluster) {
  return with_dev(dev, [&](PpuDev &d) { return d.me_bits.at(cluster); });
}
void ppu_set_clusters_in_use(u32 dev, u32 mask) {
  with_dev(dev, [&](PpuDev &d) { d.cls_use = mask; });
}
std::optional<std::pair<u32, u32>> ppu_real_instr(u32 dev, u32 cluster) {
  return with_dev(dev, [&](PpuDev &d) { return d.real_instr.at(cluster); });
}
std::optional<DupEntry> ppu_dup(u32 dev, u32 index) {
  return with_dev(dev, [&](PpuDev &d) -> std::optional<DupEntry> {
    auto it = d.dup.find(index);
    if (it == d.dup.end()) return std::nullopt;
    return it->second;
  });
}
size_t ppu_dup_count(u32 dev) {
  return with_dev(dev, [](PpuDev &d) { return d.dup.size(); });
}
std::optional<std::vector<u32>> pktrx_flowpc(u32 dev, u32 port) {
  return with_dev(dev, [&](PpuDev &d) { return find_words(d.flowpc, port); });
}
std::optional<std::vector<u32>> pktrx_tcam(u32 dev, u32 index) {
  return with_dev(dev, [&](PpuDev &d) { return find_words(d.tcam, index); });
}
size_t pktrx_tcam_count(u32 dev) {
  return with_dev(dev, [](PpuDev &d) { return d.tcam.size(); });
}
bool pktrx_tcam_enabled(u32 dev, u32 index) {
  return with_dev(dev, [&](PpuDev &d) { return d.tcam_enabled.count(index) != 0; });
}
// An absent entry reads as DPP_PKTRX_UDF_WORDS zeros, matching what the driver getter returns.
std::vector<u32> pktrx_udf(u32 dev, u32 entry) {
  return with_dev(dev, [&](PpuDev &d) {
    return find_words(d.udf, entry).value_or(std::vector<u32>(DPP_PKTRX_UDF_WORDS, 0));
  });
}
void pktrx_udf_poke(u32 dev, u32 entry, const std::vector<u32> &words) {
  with_dev(dev, [&](PpuDev &d) {
    std::vector<u32> &w = d.udf[entry];
    w = words;
    // The stored record is padded with zeros or cut to DPP_PKTRX_UDF_WORDS, as the driver getter
    // expects.
    w.resize(DPP_PKTRX_UDF_WORDS, 0);
  });
}
u32 regmap_words(u32 reg) { return regmap_width(reg); }
void regmap_poke(u32 dev, u32 cluster, u32 me, u32 reg, const std::vector<u32> &words) {
  with_dev(dev, [&](PpuDev &d) { d.regmap[{cluster, me, reg}] = words; });
}
void regmap_set_count(u32 dev, u32 reg, u32 count) {
  with_dev(dev, [&](PpuDev &d) { d.regmap_count[reg] = std::min(count, DPP_DBG_REGMAP_MAX_WORDS); });
}
std::vector<u32> regmap_peek(u32 dev, u32 cluster, u32 me, u32 reg) {
  return with_dev(dev, [&](PpuDev &d) {
    auto it = d.regmap.find({cluster, me, reg});
    return it == d.regmap.end() ? std::vector<u32>{} : it->second;
  });
}
DPP_LOADER_INSTR_T loader_instr(u32 dev, u32 pc) {
  // at() throws for a pc past the copy.
  return with_dev(dev, [&](PpuDev &d) { return d.copy().at(pc); });
}
void loader_poke(u32 dev, u32 pc, DPP_LOADER_INSTR_T record) {
  with_dev(dev, [&](PpuDev &d) {
    // An in-range poke widens the written range so that resets and clears still zero it.
    if (pc < DPP_PPU_INSTR_NUM) d.copy_to_write(pc) = record;
    else d.copy().at(pc) = record;  // throws, as before
  });
}
void ppu_stuck_bit(u32 dev, const PpuStuckBit &bit) {
  // Instruction faults use MemPpuInstr + table, the same cell store_row builds, and word selects a
  // row word, a DUP field or a tcam word.
  const u32 mem = bit.memory == PpuStuckBit::Instr ? MemPpuInstr + bit.table
                  : bit.memory == PpuStuckBit::Dup ? MemPpuDup
                                                   : MemPktrxTcam;
  mem_stuck_bit(dev, mem, bit.index, bit.word, bit.bit, bit.value);
}
void ppu_set_cluster_clk_en(u32 dev, u32 bitmap) {
  with_dev(dev, [&](PpuDev &d) { d.cls_clk_en = bitmap; });
}
u32 agent_dbg_flag() {
  Lock lk(ppu().mu);
  return ppu().agent_flag;
}

}  // namespace npsdk
