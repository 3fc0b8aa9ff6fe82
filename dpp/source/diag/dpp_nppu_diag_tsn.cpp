// TSN port schedule command, TSN port prints and PTP time-of-day prints.
#include "dpp_blk_drv.h"
#include "dpp_nppu_diag_internal.h"

#define DPP_MODULE_PATH "dpp/source/diag/dpp_nppu_diag_tsn.cpp"

namespace {

// Highest port and timer index the range checks accept, so 0..3 for each. kCosNum is the number of
// classes whose guard-band times print_bands walks.
constexpr u32 kPortMax = 3;
constexpr u32 kTimerMax = 3;
constexpr u32 kCosNum = 8;

// Operational states 3..8 mean a schedule is running.
bool oper_running(u32 status) { return status >= 3 && status <= 8; }

// The first boundary of the grid (base, cycle) strictly after t; the caller
// has t >= base and cycle != 0.
u64 next_boundary(u64 base, u64 cycle, u64 t) { return base + cycle * ((t - base) / cycle) + cycle; }

// Snapshot of a port's configuration registers. read_basic fills it and print_basic prints it, so
// all reads of a report finish before its first line appears.
struct TsnBasic {
  u32 status, init_finish, change_en, phyport, timer, probe_enable, probe_threshold, itr_shift;
  u64 base_time, cycle_time;
  u32 default_gate, change_gate;
};

// Calls eleven getters in turn into b. fn is the public command's name, used in failure reports.
// Returns 0 once every getter has been called.
u32 read_basic(const char *fn, u32 dev_id, u32 port, TsnBasic &b) {
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_status_get", dpp_tsn_port_status_get(dev_id, port, &b.status));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_init_get", dpp_tsn_port_init_get(dev_id, port, &b.init_finish));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_change_en_get", dpp_tsn_port_change_en_get(dev_id, port, &b.change_en));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_phyport_get", dpp_tsn_port_phyport_get(dev_id, port, &b.phyport));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_timer_get", dpp_tsn_port_timer_get(dev_id, port, &b.timer));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_probe_threshold_get",
             dpp_tsn_port_probe_threshold_get(dev_id, port, &b.probe_enable, &b.probe_threshold));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_itr_shift_get", dpp_tsn_port_itr_shift_get(dev_id, port, &b.itr_shift));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_base_time_get", dpp_tsn_port_base_time_get(dev_id, port, &b.base_time));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_cycle_time_get", dpp_tsn_port_cycle_time_get(dev_id, port, &b.cycle_time));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_default_gate_en_get",
             dpp_tsn_port_default_gate_en_get(dev_id, port, &b.default_gate));
  DPP_CALL_F(fn, dev_id, "dpp_tsn_port_change_gate_en_get",
             dpp_tsn_port_change_gate_en_get(dev_id, port, &b.change_gate));
  return 0;
}

// The eight 32-bit words go through cnt_lines with labels in matching order. The two 64-bit times
// and the two gate states print on lines of their own.
void print_basic(const TsnBasic &b) {
  const char *const labels[] = {"status", "init_finish", "change_en", "phyport", "timer_id", "probe_enable",
                                "probe_threshold", "itr_shift"};
  const u32 words[] = {b.status, b.init_finish, b.change_en, b.phyport, b.timer, b.probe_enable, b.probe_threshold,
                       b.itr_shift};
  nppu_diag::cnt_lines(labels, words);
  PLIX_COMM_DBGCNT64_PRINT("base_time", b.base_time);
  PLIX_COMM_DBGCNT64_PRINT("cycle_time", b.cycle_time);
  PLIX_COMM_DBGCNT32_PRINT("default_gate_status", b.default_gate);
  PLIX_COMM_DBGCNT32_PRINT("change_gate_status", b.change_gate);
}

// Each class's guard-band time is printed as soon as it is read, one class at a time from COS0 to
// COS7.
u32 print_bands(const char *fn, u32 dev_id, u32 port) {
  for (u32 cos = 0; cos < kCosNum; ++cos) {
    u32 t = 0;
    DPP_CALL_F(fn, dev_id, "dpp_tsn_port_cos_guard_band_time_get",
               dpp_tsn_port_cos_guard_band_time_get(dev_id, port, cos, &t));
    PLIX_COMM_DBGCNT32_PAR_PRINT("COS%d", cos, t);
  }
  return 0;
}

// Describes one of the port's two gate control lists: its printed labels (the per-entry ones take
// the entry number through %d), its count getter and its per-entry getter, each with the name used
// in failure reports.
struct GclList {
  const char *num_label;
  const char *control_label;
  const char *interval_label;
  const char *num_call;
  u32 (*num_get)(u32, u32, u32 *);
  const char *entry_call;
  u32 (*entry_get)(u32, u32, u32, u32 *, u32 *);
};

// Entry 0 describes list 0 and entry 1 list 1; both list reports walk them in that order.
const GclList kGcl[2] = {
    {"gcl_num0", "gcl0_id%d gcl_control", "gcl0_id%d gcl_internal", "dpp_tsn_port_gcl_num0_get",
     dpp_tsn_port_gcl_num0_get, "dpp_tsn_port_gcl0_control_get", dpp_tsn_port_gcl0_control_get},
    {"gcl_num1", "gcl1_id%d gcl_control", "gcl1_id%d gcl_internal", "dpp_tsn_port_gcl_num1_get",
     dpp_tsn_port_gcl_num1_get, "dpp_tsn_port_gcl1_control_get", dpp_tsn_port_gcl1_control_get},
};

// Reads the list's entry count through the table's getter, reporting a failure under fn and the
// getter's own name.
u32 read_gcl_num(const char *fn, u32 dev_id, u32 port, const GclList &l, u32 *num) {
  DPP_CALL_F(fn, dev_id, l.num_call, l.num_get(dev_id, port, num));
  return 0;
}

// A gate control list RAM holds 256 entries; a longer count read from the
// port (a corrupt register) is printed, then only the RAM's entries are walked.
constexpr u32 kGclEntries = 256;

// num is the count the caller already read. Example: a count of 300 prints as 300, then the
// notice, then entries 0 to 255.
u32 print_gcl(const char *fn, u32 dev_id, u32 port, const GclList &l, u32 num) {
  PLIX_COMM_DBGCNT32_PRINT(l.num_label, num);
  if (num > kGclEntries) {
    PLIX_COMM_PRINT("%s %u is more than the list RAM's %u entries: printing %u\n", l.num_label, num, kGclEntries,
                    kGclEntries);
    num = kGclEntries;
  }
  // Each entry's control and interval words come from one getter call and are printed right after
  // it.
  for (u32 i = 0; i < num; ++i) {
    u32 control = 0, interval = 0;
    DPP_CALL_F(fn, dev_id, l.entry_call, l.entry_get(dev_id, port, i, &control, &interval));
    PLIX_COMM_DBGCNT32_PAR_PRINT(l.control_label, i, control);
    PLIX_COMM_DBGCNT32_PAR_PRINT(l.interval_label, i, interval);
  }
  return 0;
}

// The four getters of one timer's latched ToD: nanoseconds, seconds low and
// high words, fractional nanoseconds.
struct LatchCalls {
  // names[i] is the failure-report name of get[i], in the same index order as v in latch_prt.
  const char *names[4];
  u32 (*get[4])(u32, u32 *);
};
// Builds one LatchCalls from a prefix: #pre puts the prefix into the name strings and ## into the
// function names. An empty prefix gives dpp_ptptm_latch_tod_nanosecond_get; tsn0_ gives
// dpp_ptptm_tsn0_latch_tod_nanosecond_get.
#define NPPU_LATCH(pre)                                                                               \
  LatchCalls {                                                                                        \
    {"dpp_ptptm_" #pre "latch_tod_nanosecond_get", "dpp_ptptm_" #pre "latch_lower_tod_second_get",  \
     "dpp_ptptm_" #pre "latch_high_tod_second_get", "dpp_ptptm_" #pre "latch_tod_frac_nanosecond_get"}, \
    {                                                                                                 \
      dpp_ptptm_##pre##latch_tod_nanosecond_get, dpp_ptptm_##pre##latch_lower_tod_second_get,         \
          dpp_ptptm_##pre##latch_high_tod_second_get, dpp_ptptm_##pre##latch_tod_frac_nanosecond_get  \
    }                                                                                                 \
  }
// Index 0 is the unprefixed latch and 1 to 4 are timers tsn0 to tsn3. The five latch print
// commands pick their entry by that index.
const LatchCalls kLatch[5] = {NPPU_LATCH(), NPPU_LATCH(tsn0_), NPPU_LATCH(tsn1_), NPPU_LATCH(tsn2_),
                              NPPU_LATCH(tsn3_)};
#undef NPPU_LATCH

// Reads all four words before printing any, the seconds' high word first.
u32 latch_prt(const char *fn, u32 dev_id, const LatchCalls &c) {
  // v[0] holds nanoseconds, v[1] the low seconds word, v[2] the high seconds word and v[3]
  // fractional nanoseconds, following the getter order that NPPU_LATCH lays down.
  u32 v[4] = {};
  for (u32 i = 0; i < 4; ++i) DPP_CALL_F(fn, dev_id, c.names[i], c.get[i](dev_id, &v[i]));
  PLIX_COMM_DBGCNT32_PRINT("tod_second_h", v[2]);
  PLIX_COMM_DBGCNT32_PRINT("tod_second_l", v[1]);
  PLIX_COMM_DBGCNT32_PRINT("tod_nanosecond", v[0]);
  PLIX_COMM_DBGCNT32_PRINT("tod_frac_nanosecond", v[3]);
  return 0;
}

}  // namespace

extern "C" {

// Programs a port's gate schedule: timer, cycle and a start time moved onto a future boundary. It
// then starts an idle port or hands a running one the new schedule.
u32 diag_dpp_tsn_port_config_set(u32 dev_id, u32 port, u32 enable, u32 timer, u64 base_time, u64 cycle_time) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  DPP_CHK_RANGE(dev_id, timer, 0, kTimerMax);
  DPP_CHK_RANGE(dev_id, enable, 0, 1);
  // A zero cycle is refused before any register is touched, since the boundary arithmetic below
  // divides by it.
  if (cycle_time == 0) {
    PLIX_COMM_TRACE_ERROR("\n PLIX %s:%d[Error:VAL=0] ! FUNCTION : %s!\n", DPP_MODULE_PATH, __LINE__, __func__);
    return PLIX_ERR_VAL_ZERO;
  }
  u32 status = 0;
  DPP_CALL(dev_id, "dpp_tsn_port_oper_status_get", dpp_tsn_port_oper_status_get(dev_id, port, &status));
  // An idle port's status is cleared before its timer, cycle and base are rewritten. A running
  // port's status is left alone until the final status write.
  const bool running = oper_running(status);
  if (!running) DPP_CALL(dev_id, "dpp_tsn_port_status_set", dpp_tsn_port_status_set(dev_id, port, 0));

  u64 cur_base = 0, cur_cycle = 0, now = 0;
  DPP_CALL(dev_id, "dpp_tsn_port_base_time_get", dpp_tsn_port_base_time_get(dev_id, port, &cur_base));
  DPP_CALL(dev_id, "dpp_tsn_port_cycle_time_get", dpp_tsn_port_cycle_time_get(dev_id, port, &cur_cycle));
  // now is read from the timer passed in, which is the one about to be assigned to the port.
  DPP_CALL(dev_id, "dpp_ptptm_tsn_real_tod_time_get", dpp_ptptm_tsn_real_tod_time_get(dev_id, timer, &now));
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "%s: real time is [ %llu ] \n", __func__, static_cast<unsigned long long>(now));

  u64 base = base_time;
  // A requested base already reached moves to the first boundary of its own grid strictly after
  // now. Example: base 100, cycle 30, now 175 give 100 + 30 * 2 + 30 = 190; now 160, exactly on a
  // boundary, also gives 190.
  if (now >= base) base = next_boundary(base, cycle_time, now);
  // On a running port whose schedule has begun, the new base must come after the running
  // schedule's next boundary. The cur_cycle test keeps next_boundary from dividing by zero.
  if (running && now >= cur_base && cur_cycle != 0) {
    const u64 next_running = next_boundary(cur_base, cur_cycle, now);
    // Moves base forward by whole new cycles until it is more than one new cycle past
    // next_running. Example: base 1000, cycle 100, next_running 1250 give 250 / 100 + 2 = 4
    // cycles, so base becomes 1400.
    if (next_running >= base) base = base + cycle_time * ((next_running - base) / cycle_time + 2);
  }
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "%s: base time is [ %llu ] \n", __func__, static_cast<unsigned long long>(base));

  // Timer and cycle are written before the base, and the status last of the four.
  DPP_CALL(dev_id, "dpp_tsn_port_timer_set", dpp_tsn_port_timer_set(dev_id, port, timer));
  DPP_CALL(dev_id, "dpp_tsn_port_cycle_time_set", dpp_tsn_port_cycle_time_set(dev_id, port, cycle_time));
  DPP_CALL(dev_id, "dpp_tsn_port_base_time_set", dpp_tsn_port_base_time_set(dev_id, port, base));
  DPP_CALL(dev_id, "dpp_tsn_port_status_set", dpp_tsn_port_status_set(dev_id, port, enable));
  // With enable 0, the schedule values are stored, the status stays 0, and neither init nor change
  // is requested.
  if (enable == 0) return 0;
  // Decided on the state before the writes: an idle port starts, a running one switches.
  if (running) {
    DPP_CALL(dev_id, "dpp_tsn_port_change_en_set", dpp_tsn_port_change_en_set(dev_id, port));
  } else {
    DPP_CALL(dev_id, "dpp_tsn_port_init_set", dpp_tsn_port_init_set(dev_id, port));
  }
  return 0;
}

// Reads the basic snapshot and both lists' counts before printing anything. Guard bands and list
// entries are then read and printed one by one.
u32 diag_dpp_tsn_port_prt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  TsnBasic b{};
  if (u32 rc = read_basic(__func__, dev_id, port, b)) return rc;
  u32 num[2] = {};
  for (u32 l = 0; l < 2; ++l)
    if (u32 rc = read_gcl_num(__func__, dev_id, port, kGcl[l], &num[l])) return rc;
  print_basic(b);
  if (u32 rc = print_bands(__func__, dev_id, port)) return rc;
  for (u32 l = 0; l < 2; ++l)
    if (u32 rc = print_gcl(__func__, dev_id, port, kGcl[l], num[l])) return rc;
  return 0;
}

u32 diag_dpp_tsn_port_basic_prt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  TsnBasic b{};
  if (u32 rc = read_basic(__func__, dev_id, port, b)) return rc;
  print_basic(b);
  return 0;
}

u32 diag_dpp_tsn_port_bandtime_prt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  return print_bands(__func__, dev_id, port);
}

// Unlike diag_dpp_tsn_port_prt, this reads each list's count just before walking that list.
u32 diag_dpp_tsn_port_gcl_prt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  for (const GclList &l : kGcl) {
    u32 num = 0;
    if (u32 rc = read_gcl_num(__func__, dev_id, port, l, &num)) return rc;
    if (u32 rc = print_gcl(__func__, dev_id, port, l, num)) return rc;
  }
  return 0;
}

// All four operational values are read before any is printed, and the print order differs from the
// read order.
u32 diag_dpp_tsn_port_status_prt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, kPortMax);
  u32 ram_n = 0, status = 0, gate = 0, exe_time = 0;
  DPP_CALL(dev_id, "dpp_tsn_port_oper_ram_n_get", dpp_tsn_port_oper_ram_n_get(dev_id, port, &ram_n));
  DPP_CALL(dev_id, "dpp_tsn_port_oper_status_get", dpp_tsn_port_oper_status_get(dev_id, port, &status));
  DPP_CALL(dev_id, "dpp_tsn_port_oper_gate_en_get", dpp_tsn_port_oper_gate_en_get(dev_id, port, &gate));
  DPP_CALL(dev_id, "dpp_tsn_port_oper_exe_time_get", dpp_tsn_port_oper_exe_time_get(dev_id, port, &exe_time));
  PLIX_COMM_DBGCNT32_PRINT("oper_status", status);
  PLIX_COMM_DBGCNT32_PRINT("oper_ram_n", ram_n);
  PLIX_COMM_DBGCNT32_PRINT("oper_gate_en", gate);
  PLIX_COMM_DBGCNT32_PRINT("oper_exe_time", exe_time);
  return 0;
}

// ---- PTP time of day ----

u32 diag_dpp_ptptm_tsn_real_tod_time_prt(u32 dev_id, u32 timer) {
  // The timer's time of day comes back as one 64-bit value and prints whole.
  DPP_CHK_RANGE(dev_id, timer, 0, kTimerMax);
  u64 tod = 0;
  DPP_CALL(dev_id, "dpp_ptptm_tsn_real_tod_time_get", dpp_ptptm_tsn_real_tod_time_get(dev_id, timer, &tod));
  PLIX_COMM_DBGCNT64_PRINT("tsn_real_tod_time", tod);
  return 0;
}

// One word of one timer's running ToD.
#define NPPU_TOD_WORD_PRT(stem, label)                                            \
  u32 diag_dpp_ptptm_##stem##_prt(u32 dev_id) {                                   \
    u32 v = 0;                                                                    \
    DPP_CALL(dev_id, "dpp_ptptm_" #stem "_get", dpp_ptptm_##stem##_get(dev_id, &v)); \
    PLIX_COMM_DBGCNT32_PRINT(label, v);                                           \
    return 0;                                                                     \
  }
// Expands to three commands for timer k. For k = 0 these are
// diag_dpp_ptptm_tsn0_real_tod_nanosecond_prt, ..._real_lower_tod_second_prt and
// ..._real_high_tod_second_prt, each reading one word with its own getter. None of them takes a
// timer argument.
#define NPPU_TOD_TIMER_PRTS(k)                                               \
  NPPU_TOD_WORD_PRT(tsn##k##_real_tod_nanosecond, "tod_nanosecond")          \
  NPPU_TOD_WORD_PRT(tsn##k##_real_lower_tod_second, "tod_second_l")          \
  NPPU_TOD_WORD_PRT(tsn##k##_real_high_tod_second, "tod_second_h")
// The four expansions define the twelve per-timer word commands for timers 0 to 3.
NPPU_TOD_TIMER_PRTS(0)
NPPU_TOD_TIMER_PRTS(1)
NPPU_TOD_TIMER_PRTS(2)
NPPU_TOD_TIMER_PRTS(3)

u32 diag_dpp_ptptm_latch_tod_time_prt(u32 dev_id) { return latch_prt(__func__, dev_id, kLatch[0]); }
// Each latch command passes its own __func__, so failure reports name the public command rather
// than latch_prt.
u32 diag_dpp_ptptm_tsn0_latch_tod_time_prt(u32 dev_id) { return latch_prt(__func__, dev_id, kLatch[1]); }
u32 diag_dpp_ptptm_tsn1_latch_tod_time_prt(u32 dev_id) { return latch_prt(__func__, dev_id, kLatch[2]); }
u32 diag_dpp_ptptm_tsn2_latch_tod_time_prt(u32 dev_id) { return latch_prt(__func__, dev_id, kLatch[3]); }
u32 diag_dpp_ptptm_tsn3_latch_tod_time_prt(u32 dev_id) { return latch_prt(__func__, dev_id, kLatch[4]); }

}  // extern "C"
