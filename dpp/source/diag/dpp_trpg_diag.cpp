// TRPG diagnostics: most commands are one row of a table run by a small
// generic routine (one-line prints, history registers, status-word fields,
// RAM layouts, grouped reports).
#include "dpp_trpg_diag.h"

#include <cstdio>
#include <span>

#include "dpp_module_comm.h"
#include "dpp_blk_drv.h"
#include "plix_comm.h"

namespace {

// Module path handed to every trace, so each error names this file. DPP_MODULE_PATH is defined as
// P below, so any macro that expands DPP_MODULE_PATH reports the same path.
constexpr const char *P = "dpp/source/diag/dpp_trpg_diag";
// The arguments are filled in the order module path, line, port in hex, function name.
// port_refused passes them in exactly that order.
constexpr const char *kPortMsg = "\n %s:%d[Error:PORT_NO[0x%x] INVALID]! FUNCTION :%s !\n";
// The port map text printed by diag_dpp_trpg_port_info_show and at the top of the total packet
// count report.
constexpr const char *kPortMap =
    "Panel_Port: 0~9, RDMA_Port: 16, VQM_Port: 24, DTP_Port: 25, DRS_Port: 26\n";
// Every valid port number: 0..9, then 16, 24, 25 and 26, which is 14 entries in all. port_valid,
// the all-port clear, the self check and the total count all walk this array in this order.
constexpr u32 kPorts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 24, 25, 26};
// Panel ports only. diag_dpp_trpg_rx_tx_extlport and diag_dpp_trpg_rx_extlport iterate over these.
constexpr u32 kExtPorts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Ports 16, 24, 25 and 26 only. diag_dpp_trpg_rx_intlport iterates over these, and each of them
// lies inside the 16..26 bounds its item checks.
constexpr u32 kIntPorts[] = {16, 24, 25, 26};
// range_set checks both first and last against 0..kRangeMax. Numbers in that span that are not in
// kPorts, such as 10..15, are skipped rather than refused.
constexpr u32 kRangeMax = 31;  // the range setters' port numbers
// Flow ids run from 0 to kTodFlows - 1, which is 2047. That is the bound for the single-flow
// command and the full span for the all-flows dump.
constexpr u32 kTodFlows = 2048;

// Linear search through kPorts. For example, 16 returns true on the eleventh comparison, while 12
// runs all 14 comparisons and returns false.
bool port_valid(u32 port) {
  for (u32 p : kPorts)
    if (p == port) return true;
  return false;
}

// Traces the refused port with the device and always returns 1, so a caller can return its result
// directly as its own error code.
u32 port_refused(int line, const char *fn, u32 dev_id, u32 port) {
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, kPortMsg, P, line, port, fn);
  return 1;
}

// Forwards to dpp_comm::call_fail with this file's path and returns its result unchanged. Callers
// return that value as their own code.
u32 fail(int line, const char *fn, const char *callee, u32 dev_id, u32 rc) {
  return dpp_comm::call_fail(P, line, fn, callee, dev_id, rc);
}
// The counter prints and a few others trace without the device.
u32 fail_nodev(int line, const char *fn, const char *callee, u32 rc) {
  return dpp_comm::call_fail_nodev(P, line, fn, callee, rc);
}

// Macros that expand DPP_MODULE_PATH then report the same path that P gives the explicit traces.
#define DPP_MODULE_PATH P
// Expands to an unbraced if-return that uses the caller's __LINE__ and __func__. Use it only as a
// whole statement, never directly before an else.
#define PORT_CHECK(dev, port) \
  if (!port_valid(port)) return port_refused(__LINE__, __func__, (dev), (port))

// ------------------------------------------------------------ one-line prints

using Getter = u32 (*)(u32 dev_id, u32 port_no, u64 *value);
// Adapts an 8-bit getter to the shared Getter signature by widening into the u64. x starts at 0,
// so a getter that fails without writing leaves 0 in *v. The return code passes through unchanged.
template <u32 (*F)(u32, u32, u8 *)>
u32 get8(u32 d, u32 p, u64 *v) {
  u8 x = 0;
  const u32 rc = F(d, p, &x);
  *v = x;
  return rc;
}
// Same adapter as get8, for getters that fill a u32.
template <u32 (*F)(u32, u32, u32 *)>
u32 get32(u32 d, u32 p, u64 *v) {
  u32 x = 0;
  const u32 rc = F(d, p, &x);
  *v = x;
  return rc;
}
// Adapter for device-wide 8-bit getters. The port argument is accepted so the signature matches
// Getter, then ignored.
template <u32 (*F)(u32, u8 *)>
u32 glb8(u32 d, u32, u64 *v) {
  u8 x = 0;
  const u32 rc = F(d, &x);
  *v = x;
  return rc;
}
// Device-wide 32-bit version of glb8. The port argument is likewise ignored.
template <u32 (*F)(u32, u32 *)>
u32 glb32(u32 d, u32, u64 *v) {
  u32 x = 0;
  const u32 rc = F(d, &x);
  *v = x;
  return rc;
}
// Lets a clear function stand in as a Getter. The value pointer is never written, so item_run's v
// stays 0, and Kind::Clear ignores it anyway.
template <u32 (*F)(u32, u32)>
u32 clear(u32 d, u32 p, u64 *) {
  return F(d, p);
}

// None skips the port check. Valid uses port_valid. Range calls DPP_CHK_RANGE_F with the port_lo
// and port_hi arguments that item_run receives.
enum class Chk : u8 { None, Valid, Range };
enum class Kind : u8 {
  Flag,    // 1 → first text, anything else → second
  FlagNz,  // non-zero → first text
  Level,   // lo..hi → first text with value · scale, else second with the value
  Count,   // first text with the 64-bit value
  Clear,   // first text
};
// One table row describing a print command: the getter's name for traces, the adapted getter, how
// to render the value, which port check to run, and the texts. Rows are built positionally by
// flag, level, count and clr, so those helpers must follow this field order.
struct Item {
  const char *getter;
  Getter get;
  Kind kind;
  Chk chk = Chk::None;
  bool has_port = true;
  bool dev_trace = true;
  const char *first = nullptr;
  const char *second = nullptr;
  u32 lo = 0, hi = 0;  // range check of the port (Chk::Range) or value range (Kind::Level)
  u32 scale = 1;
};

// Checks the port, reads one value, then picks and prints a text. For example, kRxAdd with v = 100
// lies in 0..0x7FFF, so shown = 800 and the line reads "SPEED: 800/100 Gbps". With v = 0x8000 the
// overflow text prints the raw 32768. Count rows print the full u64 and return early, ignoring
// has_port.
u32 item_run(const char *fn, const Item &it, u32 dev_id, u32 port, u32 port_lo = 0, u32 port_hi = 0) {
  if (it.chk == Chk::Valid && !port_valid(port)) return port_refused(__LINE__, fn, dev_id, port);
  // The Range bounds come from the port_lo and port_hi arguments, which ITEM_RANGE supplies. Only
  // Kind::Level reads Item.lo and Item.hi.
  if (it.chk == Chk::Range) DPP_CHK_RANGE_F(fn, dev_id, port, port_lo, port_hi);
  u64 v = 0;
  // When the getter fails, nothing is printed. The failure is traced with or without the device
  // according to dev_trace, and that code is returned.
  if (u32 rc = it.get(dev_id, port, &v))
    return it.dev_trace ? fail(__LINE__, fn, it.getter, dev_id, rc) : fail_nodev(__LINE__, fn, it.getter, rc);
  const char *text = it.first;
  u64 shown = v;
  switch (it.kind) {
    // Only an exact 1 selects the first text. For example, 2 selects the second text.
    case Kind::Flag: text = v == 1 ? it.first : it.second; break;
    case Kind::FlagNz: text = v != 0 ? it.first : it.second; break;
    case Kind::Level:
      // The scaled value is cast to u32 when printed. With the largest table values, 0x7FFF times
      // 8 gives 262136, which fits.
      if (v >= it.lo && v <= it.hi) shown = v * it.scale;
      else text = it.second;
      break;
    case Kind::Count:
      PLIX_COMM_PRINT(text, port, static_cast<unsigned long long>(v));
      return 0;
    case Kind::Clear: break;
  }
  // Only Level texts carry a value. Flag, FlagNz and Clear texts take the port, or no argument at
  // all for device-wide rows.
  const bool with_value = it.kind == Kind::Level;
  if (it.has_port && with_value) PLIX_COMM_PRINT(text, port, static_cast<u32>(shown));
  else if (it.has_port) PLIX_COMM_PRINT(text, port);
  else if (with_value) PLIX_COMM_PRINT(text, static_cast<u32>(shown));
  else PLIX_COMM_PRINT("%s", text);
  return 0;
}

// Builds a port row: Kind::Flag, port shown, device included in failure traces. The positional
// initialiser fills getter, get, kind, chk, has_port, dev_trace, first and second in Item's field
// order.
Item flag(const char *getter, Getter get, Chk chk, const char *on, const char *off) {
  return {getter, get, Kind::Flag, chk, true, true, on, off};
}
// Level rows always validate the port with Chk::Valid. Values in lo..hi are multiplied by scale,
// and anything else prints raw with the second text.
Item level(const char *getter, Getter get, u32 lo, u32 hi, const char *ok, const char *over, u32 scale = 1) {
  return {getter, get, Kind::Level, Chk::Valid, true, true, ok, over, lo, hi, scale};
}
// Counter rows have no port check and trace failures through fail_nodev, because dev_trace is
// false.
Item count(const char *getter, Getter get, const char *fmt) {
  return {getter, get, Kind::Count, Chk::None, true, false, fmt};
}
// Clear rows use only the first text and have no port check of their own. Callers that need one,
// such as diag_dpp_trpg_port_stat_cnt_clr, check the port first.
Item clr(const char *getter, Getter get, const char *text) { return {getter, get, Kind::Clear, Chk::None, true, true, text}; }
// Turns a port row into a device-wide one: the texts take no port and the port is not checked.
// ITEM_GLB then calls item_run with port 0.
Item glb(Item it) {
  it.has_port = false;
  it.chk = Chk::None;
  return it;
}

// Shared by the rx and tx RAM test-mode rows. A value of 1 selects the CPU text, and any other
// value selects the logic text.
constexpr const char *kCpuRam = "PORT_NO: %u, CPU READ AND WRITE RAM\n";
constexpr const char *kLogicRam = "PORT_NO: %u, LOGIC READ AND WRITE RAM\n";
// Almost-full texts for the rx and tx rows. The value range checked is 0..187.
constexpr const char *kAfOk = "PORT_NO: %u, ALMOST FULL WATER LEVEL: %u\n";
constexpr const char *kAfOver = "PORT_NO: %u, ALMOST FULL WATER LEVEL OVERFLOW: %u\n";
constexpr const char *kClkOk = "PORT_NO: %u, TOKEN BUCKET CLK NUM: %u\n";
constexpr const char *kClkOver = "PORT_NO: %u, TOKEN BUCKET CLK NUM OVERFLOW: %u\n";
constexpr const char *kFcOn = "PORT_NO: %u, TOKEN BUCKET FC ENABLED\n";
constexpr const char *kFcOff = "PORT_NO: %u, TOKEN BUCKET FC DISENABLED\n";
// The printed figure is the raw add number times 8, set by the scale on kRxAdd and kTxAdd. For
// example, a raw 125 prints as 1000/100 Gbps.
constexpr const char *kAddOk = "PORT_NO: %u, TOKEN BUCKET FC SPEED: %u/100 Gbps\n";
constexpr const char *kAddOver = "PORT_NO: %u, TOKEN BUCKET ADD NUM OVERFLOW: %u\n";
constexpr const char *kMaxOk = "PORT_NO: %u, TOKEN BUCKET MAX NUM: %u\n";
constexpr const char *kMaxOver = "PORT_NO: %u, TOKEN BUCKET MAX NUM OVERFLOW: %u\n";

// Each macro expands to two initialisers, the stringised function name and the adapted getter,
// which fill a getter/get field pair. G64 passes the function itself, so it must already take a
// u64 pointer.
#define G8(f) #f, get8<f>
#define G32(f) #f, get32<f>
#define G64(f) #f, f

// Master/slave status row with no port check. Its failures are traced without the device.
const Item kMsStatus = [] {
  Item it = flag(G8(dpp_trpg_extlport_ms_status_get), Chk::None, "EXTERNAL PORT_NO: %u, MS STATUS: master\n",
                 "EXTERNAL PORT_NO: %u, MS STATUS: slave\n");
  it.dev_trace = false;
  return it;
}();
// Checked with Chk::Range. The 0..9 bounds come from ITEM_RANGE where the command is defined.
const Item kMsEn = flag(G8(dpp_trpg_extlport_ms_en_get), Chk::Range, "EXTERNAL PORT_NO: %u, PORT MS ENABLED\n",
                        "EXTERNAL PORT_NO: %u, PORT MS DISENABLED\n");
const Item kPacketEn =
    flag(G8(dpp_trpg_port_packet_en_get), Chk::Valid, "PORT_NO: %u, PORT ENABLED\n", "PORT_NO: %u, PORT DISENABLED\n");
const Item kLoopbackEn = flag(G8(dpp_trpg_port_inner_loopback_en_get), Chk::Valid, "PORT_NO: %u, PORT LOOK ENABLED\n",
                              "PORT_NO: %u, PORT LOOK DISENABLED\n");
const Item kRxPkts = count(G64(dpp_trpg_rx_port_pkt_num_get), "PORT_NO: %u, Rx pkt num: %llu\n");
const Item kRxBytes = count(G64(dpp_trpg_rx_port_pkt_byte_num_get), "PORT_NO: %u, Rx pkt byte num: %llu\n");
const Item kTxPkts = count(G64(dpp_trpg_tx_port_pkt_num_get), "PORT_NO: %u, Tx pkt num: %llu\n");
const Item kTxBytes = count(G64(dpp_trpg_tx_port_pkt_byte_num_get), "PORT_NO: %u, Tx pkt byte num: %llu\n");
// Clear rows name the function explicitly, because the G macros build getters and not clear
// adapters.
const Item kRxCntClr = clr("dpp_trpg_rx_port_pkt_cnt_clr", clear<dpp_trpg_rx_port_pkt_cnt_clr>,
                           "PORT_NO: %u, Rx pkt count clear\n");
const Item kTxCntClr = clr("dpp_trpg_tx_port_pkt_cnt_clr", clear<dpp_trpg_tx_port_pkt_cnt_clr>,
                           "PORT_NO: %u, Tx count clear\n");
// Valid almost-full levels are 0..187. A reading of 188 or more prints the overflow text with the
// raw value.
const Item kRxAf = level(G32(dpp_trpg_rx_port_ram_almost_full_level_get), 0, 187, kAfOk, kAfOver);
const Item kTxAf = level(G32(dpp_trpg_tx_port_ram_almost_full_level_get), 0, 187, kAfOk, kAfOver);
const Item kPfcEn = flag(G8(dpp_trpg_rx_intlport_pfc_en_get), Chk::Range, "INTERNAL PORT_NO: %u, PFC ENABLED\n",
                         "INTERNAL PORT_NO: %u, PFC DISENABLED\n");
const Item kRxTest = flag(G8(dpp_trpg_rx_port_ram_test_en_get), Chk::Valid, kCpuRam, kLogicRam);
const Item kTxTest = flag(G8(dpp_trpg_tx_port_ram_test_en_get), Chk::Valid, kCpuRam, kLogicRam);
// Clock numbers 0..2047 print as read. Anything larger takes the overflow text.
const Item kRxClk = level(G32(dpp_trpg_rx_port_token_bucket_fc_clk_get), 0, 2047, kClkOk, kClkOver);
const Item kTxClk = level(G32(dpp_trpg_tx_port_token_bucket_fc_clk_get), 0, 2047, kClkOk, kClkOver);
const Item kRxFcEn = flag(G8(dpp_trpg_rx_port_token_bucket_fc_en_get), Chk::Valid, kFcOn, kFcOff);
const Item kTxFcEn = flag(G8(dpp_trpg_tx_port_token_bucket_fc_en_get), Chk::Valid, kFcOn, kFcOff);
// Add numbers 0..0x7FFF are shown multiplied by 8. Larger readings print raw with the overflow
// text.
const Item kRxAdd = level(G32(dpp_trpg_rx_port_token_bucket_fc_add_num_get), 0, 0x7FFF, kAddOk, kAddOver, 8);
const Item kTxAdd = level(G32(dpp_trpg_tx_port_token_bucket_fc_add_num_get), 0, 0x7FFF, kAddOk, kAddOver, 8);
// Only readings from 0x8000 to 0xFFFF count as in range. For example, 0x7FFF prints with the
// overflow text.
const Item kRxMax = level(G32(dpp_trpg_rx_port_token_bucket_fc_max_num_get), 0x8000, 0xFFFF, kMaxOk, kMaxOver);
const Item kTxMax = level(G32(dpp_trpg_tx_port_token_bucket_fc_max_num_get), 0x8000, 0xFFFF, kMaxOk, kMaxOver);
// Device-wide ETM almost-full row. Its valid range is 0..7, and it prints with no port.
const Item kEtmAf = glb(level("dpp_trpg_tx_etm_port_ram_almost_full_level_get",
                              glb32<dpp_trpg_tx_etm_port_ram_almost_full_level_get>, 0, 7,
                              "ALMOST FULL WATER LEVEL: %u\n", "ALMOST FULL WATER LEVEL OVERFLOW: %u\n"));
const Item kEtmTest = glb(flag("dpp_trpg_tx_etm_port_ram_test_en_get", glb8<dpp_trpg_tx_etm_port_ram_test_en_get>,
                               Chk::None, "CPU READ AND WRITE RAM\n", "LOGIC READ AND WRITE RAM\n"));
// Device-wide interrupt row whose failures are traced without the device.
const Item kTodInt = [] {
  Item it = glb(flag("dpp_trpg_tx_glb_tod_update_interrupt_get", glb8<dpp_trpg_tx_glb_tod_update_interrupt_get>,
                     Chk::None, "Tod update interrupt captured\n", "No tod update interrupt captured\n"));
  it.dev_trace = false;
  return it;
}();
// Switched to FlagNz, so any non-zero value prints the first text, "MASK DISENABLED", and zero
// prints the second.
const Item kTodMask = [] {
  Item it = glb(flag("dpp_trpg_tx_glb_tod_update_interrupt_mask_get",
                     glb8<dpp_trpg_tx_glb_tod_update_interrupt_mask_get>, Chk::None, "INTERRUPT MASK DISENABLED\n",
                     "INTERRUPT MASK ENABLED\n"));
  it.kind = Kind::FlagNz;
  return it;
}();
const Item kTodTest = glb(flag("dpp_trpg_tx_glb_tod_ram_test_en_get", glb8<dpp_trpg_tx_glb_tod_ram_test_en_get>,
                               Chk::None, "CPU READ AND WRITE RAM\n", "LOGIC READ AND WRITE RAM\n"));

// ------------------------------------------------------------ command sequences

using PortCmd = u32 (*)(u32 dev_id, u32 port_no);
// Pairs a command with its name, so run_steps and report_run can name the failing step. STEP
// stringises the function to fill the name.
struct Step {
  const char *name;
  PortCmd run;
};
#define STEP(f) Step{#f, f}

// Runs the steps in order; the first failure is traced naming its step.
u32 run_steps(const char *fn, u32 dev_id, u32 port, std::span<const Step> steps) {
  // An empty span runs nothing and returns 0. Lines printed by earlier steps stay printed when a
  // later step fails.
  for (const Step &s : steps)
    if (u32 rc = s.run(dev_id, port)) return fail(__LINE__, fn, s.name, dev_id, rc);
  return 0;
}

// Reads one 32-bit word with dpp_comm::read_row at register reg, index m and offset n. Only f[0]
// is copied out. On failure *word is left untouched and the traced code is returned.
u32 reg_rd(const char *fn, u32 dev_id, u32 reg, u32 m, u32 n, u32 *word) {
  u32 f[1] = {0};
  const u32 rc = dpp_comm::read_row(dev_id, reg, m, n, f);
  if (rc != 0) return fail(__LINE__, fn, "dpp_reg_read", dev_id, rc);
  *word = f[0];
  return 0;
}
// Writes word to register reg at index m with a two-element buffer whose second element is 0. A
// failure is traced as dpp_reg_write.
u32 reg_wr(const char *fn, u32 dev_id, u32 reg, u32 m, u32 word) {
  const u32 f[2] = {word, 0};
  const u32 rc = dpp_reg_write(dev_id, reg, m, 0, f);
  return rc != 0 ? fail(__LINE__, fn, "dpp_reg_write", dev_id, rc) : 0;
}
// 1 then 0 to a clear or trigger register; a failed first write skips the second.
u32 pulse(const char *fn, u32 dev_id, u32 reg, u32 m) {
  if (u32 rc = reg_wr(fn, dev_id, reg, m, 1)) return rc;
  return reg_wr(fn, dev_id, reg, m, 0);
}

// ------------------------------------------------------------ status words

u32 bits(u32 w, u32 hi, u32 lo) { return (w >> lo) & ((hi - lo == 31) ? ~0u : (1u << (hi - lo + 1)) - 1u); }

// hi and lo are inclusive bit positions in the status word. The bits helper extracts them: for
// example, ram_depth(used) on an even MAC port is (w >> 11) & 0xFF. A span of 32 bits is
// special-cased because shifting 1u by 32 is undefined.
struct Field {
  const char *name;  // "%s" stands for the side: rx or tx
  u8 hi, lo;
  // Fields marked tx_only are skipped when the rx word is printed.
  bool tx_only = false;
};
// Lines in print order, one layout per port group.
constexpr Field kEvenMac[] = {{"whole_pkt_cnt", 26, 19, true}, {"ram_depth(used)", 18, 11}, {"ram_full", 10, 10},
                              {"ram_empty", 9, 9}, {"cmac_work_status", 8, 8}, {"xmac_work_status", 7, 7},
                              {"xmac_%s_rst", 6, 6}, {"cmac_%s_rst", 5, 5}, {"xmac_%s_rdy", 4, 4},
                              {"cmac_%s_rdy", 3, 3}, {"pcs_mode", 2, 0}};
// Odd MAC ports have no cmac fields, so every field sits lower than in kEvenMac. For example,
// ram_full is bit 7 rather than 10.
constexpr Field kOddMac[] = {{"whole_pkt_cnt", 23, 16, true}, {"ram_depth(used)", 15, 8}, {"ram_full", 7, 7},
                             {"ram_empty", 6, 6}, {"xmac_work_status", 5, 5}, {"xmac_%s_rst", 4, 4},
                             {"xmac_%s_rdy", 3, 3}, {"pcs_mode", 2, 0}};
// Layout for ports 8 and 9.
constexpr Field kXmac[] = {{"whole_pkt_cnt", 20, 13, true}, {"ram_depth(used)", 12, 5}, {"ram_full", 4, 4},
                           {"ram_empty", 3, 3}, {"xmac_work_status", 2, 2}, {"xmac_%s_rst", 1, 1},
                           {"xmac_%s_rdy", 0, 0}};
// Layout for every other valid port: 16, 24, 25 and 26.
constexpr Field kAcc[] = {{"whole_pkt_cnt", 20, 13, true}, {"ram_depth(used)", 12, 5}, {"ram_full", 4, 4},
                          {"ram_empty", 3, 3}, {"acc_work_status", 2, 2}, {"acc_%s_rst", 1, 1}, {"acc_%s_rdy", 0, 0}};

// Ports 0..7 choose by parity, 8 and 9 get kXmac, and everything above gets kAcc. For example,
// port 5 uses kOddMac and port 24 uses kAcc. Callers check the port before this, so only the four
// internal ports reach kAcc.
std::span<const Field> status_layout(u32 port) {
  if (port <= 7) return (port & 1u) == 0 ? std::span<const Field>(kEvenMac) : std::span<const Field>(kOddMac);
  if (port <= 9) return kXmac;
  return kAcc;
}

// Reads the one status word from register 837 (rx) or 860 (tx) at the port's index. It then prints
// each field of the port's layout in table order, padded to 19 characters.
u32 status_prt(const char *fn, u32 dev_id, u32 port, bool tx) {
  if (!port_valid(port)) return port_refused(__LINE__, fn, dev_id, port);
  u32 word = 0;
  if (u32 rc = reg_rd(fn, dev_id, tx ? 860 : 837, port, 0, &word)) return rc;
  PLIX_COMM_PRINT(tx ? "PORT_NO: %u, PORT TX STATUS INFO: \n" : "PORT_NO: %u, PORT RX STATUS INFO: \n", port);
  for (const Field &f : status_layout(port)) {
    if (f.tx_only && !tx) continue;
    char name[32];
    // The field name is used as the format. Names without %s simply ignore the extra side
    // argument. The longest result, such as "xmac_rx_rst", fits the 32-byte buffer.
    std::snprintf(name, sizeof name, f.name, tx ? "tx" : "rx");
    PLIX_COMM_PRINT("\t%-19s: %d\n", name, static_cast<int>(bits(word, f.hi, f.lo)));
  }
  return 0;
}

struct History {
  u32 reg;  // its clear register is reg + 1
  const char *side;
  const char *what;
};
// Value and clear registers come in pairs, reg and reg + 1: 838/839, 840/841 and 842/843 for rx,
// and 861/862, 863/864 and 865/866 for tx.
constexpr History kRxDepth{838, "RX", "RAM HISTORY MAX DEPTH"}, kRxMaxLen{840, "RX", "PKT HISTORY MAX LENGTH"},
    kRxMinLen{842, "RX", "PKT HISTORY MIN LENGTH"}, kTxDepth{861, "TX", "RAM HISTORY MAX DEPTH"},
    kTxMaxLen{863, "TX", "PKT HISTORY MAX LENGTH"}, kTxMinLen{865, "TX", "PKT HISTORY MIN LENGTH"};

// Prints the history register's value at the port's index, signed. Nothing is printed when the
// read fails.
u32 history_prt(const char *fn, const History &h, u32 dev_id, u32 port) {
  if (!port_valid(port)) return port_refused(__LINE__, fn, dev_id, port);
  u32 v = 0;
  if (u32 rc = reg_rd(fn, dev_id, h.reg, port, 0, &v)) return rc;
  PLIX_COMM_PRINT("PORT_NO: %u, PORT %s %s:%d\n", port, h.side, h.what, static_cast<int>(v));
  return 0;
}
// Writes 1 then 0 to the clear register reg + 1 at the port's index. The CLEAR line is printed
// only after both writes succeed.
u32 history_clr(const char *fn, const History &h, u32 dev_id, u32 port) {
  if (!port_valid(port)) return port_refused(__LINE__, fn, dev_id, port);
  if (u32 rc = pulse(fn, dev_id, h.reg + 1, port)) return rc;
  PLIX_COMM_PRINT("PORT_NO: %u, PORT %s %s CLEAR\n", port, h.side, h.what);
  return 0;
}

// ------------------------------------------------------------ RAM dumps

using TestEn = u32 (*)(u32 dev_id, u32 port_no, u32 on);
// Adapts a device-wide test-enable setter to TestEn by dropping the port. Both the ETM RAMs and
// the time-of-day RAM use it.
template <u32 (*F)(u32, u32)>
u32 etm_test(u32 d, u32, u32 on) {
  return F(d, on);
}
using WordGet = u32 (*)(u32 dev_id, u32 ram, u32 word, u32 *value);
// Adapts a device-wide word getter to WordGet by dropping the RAM index.
template <u32 (*F)(u32, u32, u32 *)>
u32 etm_word(u32 d, u32, u32 w, u32 *v) {
  return F(d, w, v);
}

// Data rows print raw hex words. The three info kinds are decoded field by field in info_print.
enum class Decode : u8 { Data, RxInfo, TxInfo, EtmInfo };
// Describes one dumpable RAM. Row r starts at word r * stride, and only its first `words` words
// are read. For example, kRxInfo row 3 reads words 24..28 of register 845.
struct Ram {
  const char *side;  // title: "RX", "TX" or "ETM TX"
  const char *kind;  // "DATA_RAM" or "INFO_RAM"
  bool etm;
  u32 reg;
  u32 rows;
  u32 stride;  // words from one row to the next
  u32 words;   // words of a row read
  Decode decode;
  const char *test_name;
  TestEn test;
  const char *word_getter;
  WordGet word_get;
  u32 word_max;
  const char *word_line;
};

// For rx data, 32 rows of 64 words are read back to back: row 5 covers words 320..383. The
// single-word command accepts 0..2047.
const Ram kRxData{"RX", "DATA_RAM", false, 844, 32, 64, 64, Decode::Data, "dpp_trpg_rx_port_ram_test_en_set",
                  dpp_trpg_rx_port_ram_test_en_set, "dpp_trpg_rx_port_data_ram_get", dpp_trpg_rx_port_data_ram_get,
                  2047, "PORT_NO: %u, RX_DATA_RAM WORD NUM: %u, DATA: %08x\n"};
const Ram kRxInfo{"RX", "INFO_RAM", false, 845, 32, 8, 5, Decode::RxInfo, "dpp_trpg_rx_port_ram_test_en_set",
                  dpp_trpg_rx_port_ram_test_en_set, "dpp_trpg_rx_port_info_ram_get", dpp_trpg_rx_port_info_ram_get,
                  255, "PORT_NO: %u, RX_INFO_RAM WORD NUM: %u, DATA: %08x\n"};
const Ram kTxData{"TX", "DATA_RAM", false, 872, 188, 64, 64, Decode::Data, "dpp_trpg_tx_port_ram_test_en_set",
                  dpp_trpg_tx_port_ram_test_en_set, "dpp_trpg_tx_port_data_ram_get", dpp_trpg_tx_port_data_ram_get,
                  563, "PORT_NO: %u, TX_DATA_RAM WORD NUM: %u, DATA: %08x\n"};
// Tx info rows are 4 words apart, and the first 3 are read.
const Ram kTxInfo{"TX", "INFO_RAM", false, 873, 188, 4, 3, Decode::TxInfo, "dpp_trpg_tx_port_ram_test_en_set",
                  dpp_trpg_tx_port_ram_test_en_set, "dpp_trpg_tx_port_info_ram_get", dpp_trpg_tx_port_info_ram_get,
                  563, "PORT_NO: %u, TX_INFO_RAM WORD NUM: %u, DATA: %08x\n"};
// ram_word does not range-check ETM word numbers, so word_max is not read for these two. Their
// word lines take only the word number and value.
const Ram kEtmData{"ETM TX", "DATA_RAM", true, 874, 8, 64, 64, Decode::Data, "dpp_trpg_tx_etm_port_ram_test_en_set",
                   etm_test<dpp_trpg_tx_etm_port_ram_test_en_set>, "dpp_trpg_tx_etm_port_data_ram_get",
                   etm_word<dpp_trpg_tx_etm_port_data_ram_get>, 0, "PORT_NO : ETM, DATA_RAM WORD NUM: %u, DATA: %08x\n"};
const Ram kEtmInfo{"ETM TX", "INFO_RAM", true, 875, 8, 4, 3, Decode::EtmInfo, "dpp_trpg_tx_etm_port_ram_test_en_set",
                   etm_test<dpp_trpg_tx_etm_port_ram_test_en_set>, "dpp_trpg_tx_etm_port_info_ram_get",
                   etm_word<dpp_trpg_tx_etm_port_info_ram_get>, 0, "PORT_NO : ETM, INFO_RAM WORD NUM: %u, DATA: %08x\n"};

// ETM RAMs exist once, so their index stays 0. Other RAMs map the port to a RAM index in hardware.
// *ram is zeroed first, so it holds 0 on the ETM path and on failure.
u32 ram_num(const char *fn, const Ram &r, u32 dev_id, u32 port, u32 *ram) {
  *ram = 0;
  if (r.etm) return 0;
  const u32 rc = dpp_trpg_port_num2ram_num(dev_id, port, ram);
  return rc != 0 ? fail(__LINE__, fn, "dpp_trpg_port_num2ram_num", dev_id, rc) : 0;
}

// Runs body with the RAM's test mode on. Test mode is switched off again
// after a failing body too (best effort), so a failed read does not leave the
// CPU holding the RAM; the first failure's code is returned.
template <typename Body>
u32 with_test_mode(const char *fn, u32 dev_id, u32 port, const char *name, TestEn set, Body &&body) {
  // If enabling fails, the body never runs and no disable is attempted.
  if (u32 rc = set(dev_id, port, 1)) return fail(__LINE__, fn, name, dev_id, rc);
  const u32 rc = body();
  // Disabling runs whatever the body returned. Its own failure is traced only when the body
  // succeeded.
  const u32 off = set(dev_id, port, 0);
  if (rc != 0) return rc;
  return off != 0 ? fail(__LINE__, fn, name, dev_id, off) : 0;
}

// Decodes the words read from one info row. For rx info, the 64-bit tod is w[3] bits 23..0 above
// w[2] above w[1] bits 31..24. For example, w1 = 0xAB000000, w2 = 0x11223344 and w3 = 0x00556677
// give 0x55667711223344AB.
void info_print(Decode d, u32 ram, const u32 *w) {
  if (d == Decode::RxInfo) {
    PLIX_COMM_PRINT("L2_offset :    %d\n\t", static_cast<int>(bits(w[0], 6, 0)));
    // The layout is chosen by the RAM index that port_num2ram_num returned, not by the port
    // number. Indexes 0..9 carry a 32-bit timestamp built from w[0] bits 31..7 and w[1] bits 6..0.
    if (ram <= 9) {
      PLIX_COMM_PRINT("timestamp :    0x%08x\n\t", bits(w[0], 31, 7) | bits(w[1], 6, 0) << 25);
    } else {
      PLIX_COMM_PRINT("qid       :    %d\n\t", static_cast<int>(bits(w[0], 22, 7)));
      PLIX_COMM_PRINT("evid      :    0x%04x\n\t", bits(w[0], 31, 23) | bits(w[1], 6, 0) << 9);
      PLIX_COMM_PRINT("epid      :    0x%02x\n\t", bits(w[1], 6, 2));
      PLIX_COMM_PRINT("vfid      :    0x%03x\n\t", bits(w[0], 31, 23) | bits(w[1], 1, 0) << 9);
    }
    PLIX_COMM_PRINT("err       :    %d\n\t", static_cast<int>(bits(w[1], 7, 7)));
    PLIX_COMM_PRINT("mty       :    %d\n\t", static_cast<int>(bits(w[1], 15, 8)));
    PLIX_COMM_PRINT("last      :    %d\n\t", static_cast<int>(bits(w[1], 16, 16)));
    PLIX_COMM_PRINT("ctrl_vld  :    %d\n\t", static_cast<int>(bits(w[1], 17, 17)));
    PLIX_COMM_PRINT("port      :    %d\n\t", static_cast<int>(bits(w[1], 23, 18)));
    const unsigned long long tod =
        static_cast<unsigned long long>(bits(w[3], 23, 0)) << 40 | static_cast<unsigned long long>(w[2]) << 8 |
        bits(w[1], 31, 24);
    // Only RAMs above 9 print the extra port_id line, so the tod line ends with a tab-indented
    // continuation in that case.
    if (ram <= 9) {
      PLIX_COMM_PRINT("tod_time  :    0x%016llx\n", tod);
    } else {
      PLIX_COMM_PRINT("tod_time  :    0x%016llx\n\t", tod);
      PLIX_COMM_PRINT("port_id    :    %d\n", static_cast<int>(bits(w[3], 26, 24)));
    }
  } else if (d == Decode::TxInfo) {
    // The 12-bit flow_id puts w[2] bits 3..0 above w[1] bits 31..24. For example, 0x5 and
    // 0x7F000000 give 0x57F, which is 1407.
    PLIX_COMM_PRINT("evid      :    0x%04x\n\t", bits(w[0], 15, 0));
    PLIX_COMM_PRINT("epid      :    0x%02x\n\t", bits(w[0], 15, 11));
    PLIX_COMM_PRINT("vfid      :    0x%03x\n\t", bits(w[0], 10, 0));
    PLIX_COMM_PRINT("qid       :    %d\n\t", static_cast<int>(bits(w[0], 31, 16)));
    PLIX_COMM_PRINT("pd_len    :    %d\n\t", static_cast<int>(bits(w[1], 6, 0)));
    PLIX_COMM_PRINT("mty       :    %d\n\t", static_cast<int>(bits(w[1], 14, 7)));
    PLIX_COMM_PRINT("last      :    %d\n\t", static_cast<int>(bits(w[1], 15, 15)));
    PLIX_COMM_PRINT("ctrl_vld  :    %d\n\t", static_cast<int>(bits(w[1], 16, 16)));
    PLIX_COMM_PRINT("port      :    %d\n\t", static_cast<int>(bits(w[1], 22, 17)));
    PLIX_COMM_PRINT("err       :    %d\n\t", static_cast<int>(bits(w[1], 23, 23)));
    PLIX_COMM_PRINT("flow_id   :    %d\n", static_cast<int>(bits(w[2], 3, 0) << 8 | bits(w[1], 31, 24)));
  } else {
    // ETM info decodes from w[0] alone. The other words read are not printed.
    PLIX_COMM_PRINT("pd_len    :    %d\n\t", static_cast<int>(bits(w[0], 6, 0)));
    PLIX_COMM_PRINT("port      :    %d\n\t", static_cast<int>(bits(w[0], 12, 7)));
    PLIX_COMM_PRINT("mty       :    %d\n\t", static_cast<int>(bits(w[0], 20, 13)));
    PLIX_COMM_PRINT("eop       :    %d\n\t", static_cast<int>(bits(w[0], 21, 21)));
    PLIX_COMM_PRINT("sop       :    %d\n\t", static_cast<int>(bits(w[0], 22, 22)));
    PLIX_COMM_PRINT("err       :    %d\n\t", static_cast<int>(bits(w[0], 23, 23)));
  }
}

// Data rows print from the highest word down to word 0, eight per line. With 64 words, the first
// line shows words 63..56. Info rows are read in full before any field is printed.
u32 row_print(const char *fn, const Ram &r, u32 dev_id, u32 ram, u32 row) {
  PLIX_COMM_PRINT("rownum %d:\n\t", static_cast<int>(row));
  const u32 base = row * r.stride;
  if (r.decode == Decode::Data) {
    // i-- > 0 counts from words - 1 down to 0 without the unsigned counter wrapping past 0.
    for (u32 i = r.words; i-- > 0;) {
      u32 w = 0;
      if (u32 rc = reg_rd(fn, dev_id, r.reg, ram, base + i, &w)) return rc;
      PLIX_COMM_PRINT("0x%08x  ", w);
      // A line break follows every eighth word and the last word. Only the final break omits the
      // tab.
      if (i == 0) PLIX_COMM_PRINT("\n");
      else if (i % 8 == 0) PLIX_COMM_PRINT("\n\t");
    }
    return 0;
  }
  // Sized for the largest info row, kRxInfo's 5 words. Smaller rows leave their unused tail at 0.
  u32 w[5] = {0, 0, 0, 0, 0};
  for (u32 i = 0; i < r.words; ++i)
    if (u32 rc = reg_rd(fn, dev_id, r.reg, ram, base + i, &w[i])) return rc;
  info_print(r.decode, ram, w);
  return 0;
}

// Resolves the RAM index before entering test mode, so a mapping failure never touches the test
// enable. Rows first..last are printed inclusively, and a failing row stops the dump while test
// mode is still switched off.
u32 ram_dump(const char *fn, const Ram &r, u32 dev_id, u32 port, u32 first, u32 last) {
  u32 ram = 0;
  if (u32 rc = ram_num(fn, r, dev_id, port, &ram)) return rc;
  return with_test_mode(fn, dev_id, port, r.test_name, r.test, [&]() -> u32 {
    if (r.etm) PLIX_COMM_PRINT("======== PORT_NO : ETM TX %s ========\n", r.kind);
    else PLIX_COMM_PRINT("======== PORT_NO : %u %s %s ========\n", port, r.side, r.kind);
    for (u32 row = first; row <= last; ++row)
      if (u32 rc = row_print(fn, r, dev_id, ram, row)) return rc;
    // A multi-row ETM info dump gets one closing blank line.
    if (r.etm && r.decode != Decode::Data && first != last) PLIX_COMM_PRINT("\n");
    return 0;
  });
}
// Dumps every row, from 0 to rows - 1. Each table has at least 8 rows, so rows - 1 cannot wrap.
u32 ram_all(const char *fn, const Ram &r, u32 dev_id, u32 port) { return ram_dump(fn, r, dev_id, port, 0, r.rows - 1); }
u32 ram_row(const char *fn, const Ram &r, u32 dev_id, u32 port, u32 row) {
  // The row is checked against 0..rows-1 before anything is read. For tx RAMs that is 0..187.
  DPP_CHK_RANGE_F(fn, dev_id, row, 0, r.rows - 1);
  return ram_dump(fn, r, dev_id, port, row, row);
}
// ETM words are read directly, without range check, RAM mapping or test mode. Other RAMs check num
// against word_max, map the port and read inside test mode. The line is printed only after test
// mode is off.
u32 ram_word(const char *fn, const Ram &r, u32 dev_id, u32 port, u32 num) {
  u32 w = 0;
  if (r.etm) {
    if (u32 rc = r.word_get(dev_id, 0, num, &w)) return fail(__LINE__, fn, r.word_getter, dev_id, rc);
    PLIX_COMM_PRINT(r.word_line, num, w);
    return 0;
  }
  DPP_CHK_RANGE_F(fn, dev_id, num, 0, r.word_max);
  u32 ram = 0;
  if (u32 rc = ram_num(fn, r, dev_id, port, &ram)) return rc;
  if (u32 rc = with_test_mode(fn, dev_id, port, r.test_name, r.test, [&]() -> u32 {
        const u32 rc2 = r.word_get(dev_id, ram, num, &w);
        return rc2 != 0 ? fail(__LINE__, fn, r.word_getter, dev_id, rc2) : 0;
      }))
    return rc;
  PLIX_COMM_PRINT(r.word_line, port, num, w);
  return 0;
}

// ------------------------------------------------------------ time-of-day table

u32 tod_dump(const char *fn, u32 dev_id, u32 first, u32 last, bool one) {
  // The global time-of-day RAM goes through etm_test, so the port 0 passed to with_test_mode is
  // dropped.
  const TestEn set = etm_test<dpp_trpg_tx_glb_tod_ram_test_en_set>;
  return with_test_mode(fn, dev_id, 0, "dpp_trpg_tx_glb_tod_ram_test_en_set", set, [&]() -> u32 {
    for (u32 flow = first; flow <= last; ++flow) {
      u64 tod = 0;
      if (u32 rc = dpp_trpg_tx_glb_tod_get(dev_id, flow, &tod))
        return fail(__LINE__, fn, "dpp_trpg_tx_glb_tod_get", dev_id, rc);
      // A single flow prints a FLOWID line. A full dump prints all 2048 flow_id_ lines inside one
      // test-mode window.
      PLIX_COMM_PRINT(one ? "FLOWID: %u, TODTIME: 0x%016llx\n" : "flow_id_%u: %016llx\n", flow,
                      static_cast<unsigned long long>(tod));
    }
    return 0;
  });
}

// ------------------------------------------------------------ grouped reports

struct Report {
  const char *title;
  std::span<const u32> ports;
  std::span<const Step> items;
};

// For each port, prints a tab before every item and a newline after the port's last item. The
// first failing item is traced by name and ends the whole report, so later ports are never
// printed.
u32 report_run(const char *fn, u32 dev_id, const Report &r) {
  PLIX_COMM_PRINT("%s", r.title);
  for (u32 port : r.ports) {
    for (const Step &s : r.items) {
      PLIX_COMM_PRINT("\t");
      if (u32 rc = s.run(dev_id, port)) return fail(__LINE__, fn, s.name, dev_id, rc);
    }
    PLIX_COMM_PRINT("\n");
  }
  return 0;
}

using DevCmd = u32 (*)(u32 dev_id);
// Like Step, but for commands that take only the device.
struct DevStep {
  const char *name;
  DevCmd run;
};

// The blocks without ports: a tab before each item, no closing line.
u32 block_run(const char *fn, u32 dev_id, const char *title, std::span<const DevStep> items) {
  PLIX_COMM_PRINT("%s", title);
  for (const DevStep &s : items) {
    PLIX_COMM_PRINT("\t");
    if (u32 rc = s.run(dev_id)) return fail(__LINE__, fn, s.name, dev_id, rc);
  }
  return 0;
}

// Separator line used around the headings of diag_dpp_trpg and dpp_trpg_help.
constexpr const char *kRule = "-------------------------------------------------\n";

}  // namespace

extern "C" {

// ---- status words and history registers ----
u32 diag_dpp_trpg_rx_port_status_info_prt(u32 dev_id, u32 port_no) { return status_prt(__func__, dev_id, port_no, false); }
// The rx and tx commands share status_prt. Only the tx word shows whole_pkt_cnt, because that
// field is tx_only.
u32 diag_dpp_trpg_tx_port_status_info_prt(u32 dev_id, u32 port_no) { return status_prt(__func__, dev_id, port_no, true); }
// Each use defines a _prt and _clr command pair. For example, HISTORY(rx_ram_history_max_depth,
// kRxDepth) gives diag_dpp_trpg_rx_ram_history_max_depth_prt and
// diag_dpp_trpg_rx_ram_history_max_depth_clr.
#define HISTORY(cmd, h)                                                                             \
  u32 diag_dpp_trpg_##cmd##_prt(u32 dev_id, u32 port_no) { return history_prt(__func__, h, dev_id, port_no); } \
  u32 diag_dpp_trpg_##cmd##_clr(u32 dev_id, u32 port_no) { return history_clr(__func__, h, dev_id, port_no); }
HISTORY(rx_ram_history_max_depth, kRxDepth)
HISTORY(rx_pkt_history_max_len, kRxMaxLen)
HISTORY(rx_pkt_history_min_len, kRxMinLen)
HISTORY(tx_ram_history_max_depth, kTxDepth)
HISTORY(tx_pkt_history_max_len, kTxMaxLen)
HISTORY(tx_pkt_history_min_len, kTxMinLen)
#undef HISTORY

u32 diag_dpp_trpg_port_status_info_prt(u32 dev_id, u32 port_no) {
  // Checking here means an invalid port is refused once, before any line of the combined report is
  // printed.
  PORT_CHECK(dev_id, port_no);
  // The order is the rx status word and its three histories, then the same four for tx.
  static constexpr Step steps[] = {
      STEP(diag_dpp_trpg_rx_port_status_info_prt),      STEP(diag_dpp_trpg_rx_ram_history_max_depth_prt),
      STEP(diag_dpp_trpg_rx_pkt_history_max_len_prt),   STEP(diag_dpp_trpg_rx_pkt_history_min_len_prt),
      STEP(diag_dpp_trpg_tx_port_status_info_prt),      STEP(diag_dpp_trpg_tx_ram_history_max_depth_prt),
      STEP(diag_dpp_trpg_tx_pkt_history_max_len_prt),   STEP(diag_dpp_trpg_tx_pkt_history_min_len_prt)};
  return run_steps(__func__, dev_id, port_no, steps);
}

// Each side clears its three history registers, then its packet counters. The port check above
// also covers the counter clears, which have no check of their own.
u32 diag_dpp_trpg_port_stat_cnt_clr(u32 dev_id, u32 port_no) {
  PORT_CHECK(dev_id, port_no);
  static constexpr Step steps[] = {
      STEP(diag_dpp_trpg_rx_ram_history_max_depth_clr), STEP(diag_dpp_trpg_rx_pkt_history_max_len_clr),
      STEP(diag_dpp_trpg_rx_pkt_history_min_len_clr),   STEP(diag_dpp_trpg_rx_port_pkt_cnt_clr),
      STEP(diag_dpp_trpg_tx_ram_history_max_depth_clr), STEP(diag_dpp_trpg_tx_pkt_history_max_len_clr),
      STEP(diag_dpp_trpg_tx_pkt_history_min_len_clr),   STEP(diag_dpp_trpg_tx_port_pkt_cnt_clr)};
  return run_steps(__func__, dev_id, port_no, steps);
}

// Runs the per-port clear for each of the 14 ports in kPorts, each call wrapped in DPP_CALL under
// the command's name.
u32 diag_dpp_trpg_all_port_stat_cnt_clr(u32 dev_id) {
  for (u32 port : kPorts)
    DPP_CALL(dev_id, "diag_dpp_trpg_port_stat_cnt_clr", diag_dpp_trpg_port_stat_cnt_clr(dev_id, port));
  return 0;
}

// ---- self check and rate meter ----
u32 dpp_trpg_reg_check(u32 dev_id) {
  using RangeSet = u32 (*)(u32, u32, u32, u32);
  // One self-check pass: a range setter, the value it writes, the getter that reads it back, and
  // the text printed on mismatch.
  struct RangeStage {
    const char *setter;
    RangeSet set;
    const char *getter;
    Getter get;
    u32 value;
    const char *line;
  };
  // The passes run in order: packet enable on, then off, then loopback on, then off.
  static const RangeStage range_stages[] = {
      {"diag_dpp_trpg_all_port_packet_en_set", diag_dpp_trpg_all_port_packet_en_set, G8(dpp_trpg_port_packet_en_get), 1,
       "TRPG port enable setting failed => port_no : %d"},
      {"diag_dpp_trpg_all_port_packet_en_set", diag_dpp_trpg_all_port_packet_en_set, G8(dpp_trpg_port_packet_en_get), 0,
       "TRPG port disable setting failed => port_no : %d"},
      {"diag_dpp_trpg_all_port_inner_loopback_en_set", diag_dpp_trpg_all_port_inner_loopback_en_set,
       G8(dpp_trpg_port_inner_loopback_en_get), 1, "TRPG port lookback enable setting failed => port_no : %d"},
      {"diag_dpp_trpg_all_port_inner_loopback_en_set", diag_dpp_trpg_all_port_inner_loopback_en_set,
       G8(dpp_trpg_port_inner_loopback_en_get), 0, "TRPG port lookback disable setting failed => port_no : %d"},
  };
  for (const RangeStage &s : range_stages) {
    // Writes ports 0..31 in one call, so range_set skips the numbers that are not valid ports.
    DPP_CALL(dev_id, s.setter, s.set(dev_id, 0, kRangeMax, s.value));
    for (u32 port : kPorts) {
      u64 v = 0;
      DPP_CALL(dev_id, s.getter, s.get(dev_id, port, &v));
      // The first mismatch prints its port and returns 1. The register stays as the failed stage
      // wrote it.
      if (v != s.value) {
        PLIX_COMM_PRINT(s.line, static_cast<int>(port));
        return 1;
      }
    }
  }
  // Token-bucket flow control, on then off, each port written and read back.
  struct FcSide {
    const char *setter;
    u32 (*set)(u32, u32, u32);
    const char *getter;
    Getter get;
    const char *on_line, *off_line;
  };
  // Rx and tx token-bucket enables, each with its own setter, getter and mismatch texts.
  static const FcSide sides[] = {
      {"dpp_trpg_rx_port_token_bucket_fc_en_set", dpp_trpg_rx_port_token_bucket_fc_en_set,
       G8(dpp_trpg_rx_port_token_bucket_fc_en_get), "TRPG port rx token fc enable setting failed => port_no : %d",
       "TRPG port rx token fc disable setting failed => port_no : %d"},
      {"dpp_trpg_tx_port_token_bucket_fc_en_set", dpp_trpg_tx_port_token_bucket_fc_en_set,
       G8(dpp_trpg_tx_port_token_bucket_fc_en_get), "TRPG port tx token fc enable setting failed => port_no : %d",
       "TRPG port tx token fc disable setting failed => port_no : %d"},
  };
  // The outer loop is the value, the middle the port, the inner the side. So port 0 rx and tx are
  // enabled, then port 1, and so on, before any port is disabled.
  for (u32 value : {1u, 0u}) {
    for (u32 port : kPorts) {
      for (const FcSide &s : sides) {
        DPP_CALL(dev_id, s.setter, s.set(dev_id, port, value));
        u64 v = 0;
        DPP_CALL(dev_id, s.getter, s.get(dev_id, port, &v));
        if (v != value) {
          PLIX_COMM_PRINT(value == 1 ? s.on_line : s.off_line, static_cast<int>(port));
          return 1;
        }
      }
    }
  }
  // One random number sets both levels: rx_level falls in 0..30 and tx_level in 0..186. For
  // example, r = 1000 gives 8 and 65, and the same levels are written to every port.
  const u32 r = plix_comm_random();
  const u32 rx_level = r % 31, tx_level = r % 187;
  for (u32 port : kPorts) {
    DPP_CALL(dev_id, "dpp_trpg_rx_port_ram_almost_full_level_set",
             dpp_trpg_rx_port_ram_almost_full_level_set(dev_id, port, rx_level));
    DPP_CALL(dev_id, "dpp_trpg_tx_port_ram_almost_full_level_set",
             dpp_trpg_tx_port_ram_almost_full_level_set(dev_id, port, tx_level));
    u32 rx = 0, tx = 0;
    DPP_CALL(dev_id, "dpp_trpg_rx_port_ram_almost_full_level_get",
             dpp_trpg_rx_port_ram_almost_full_level_get(dev_id, port, &rx));
    // Rx is read and compared before tx is read, so an rx mismatch stops the check before the tx
    // readback.
    if (rx != rx_level) {
      PLIX_COMM_PRINT("TRPG port rx ram almost_full setting failed => port_no : %d , set to %d, get from",
                      static_cast<int>(port), static_cast<int>(rx_level));
      return 1;
    }
    DPP_CALL(dev_id, "dpp_trpg_tx_port_ram_almost_full_level_get",
             dpp_trpg_tx_port_ram_almost_full_level_get(dev_id, port, &tx));
    if (tx != tx_level) {
      PLIX_COMM_PRINT("TRPG port tx ram almost_full setting failed => port_no : %d", static_cast<int>(port));
      return 1;
    }
  }
  return 0;
}

// The periods count must be 1..100. Each period prints its own cost_time line and four rates.
u32 diag_dpp_trpg_pps_ptr(u32 dev_id, u32 port_no, u32 periods) {
  DPP_CHK_RANGE(dev_id, periods, 1, 100);
  struct Counter {
    const char *getter;
    Getter get;
  };
  // Read back to back in this order, so the window is close to the sleep.
  static constexpr Counter counters[] = {{G64(dpp_trpg_tx_port_pkt_num_get)},
                                         {G64(dpp_trpg_rx_port_pkt_num_get)},
                                         {G64(dpp_trpg_tx_port_pkt_byte_num_get)},
                                         {G64(dpp_trpg_rx_port_pkt_byte_num_get)}};
  // The rates divide one-second counter deltas by 1e6 and do not use the measured time. For
  // example, a byte delta of 125,000,000 prints 1000 Mbps, and 14,880,000 packets print 14.88
  // Mpps.
  for (u32 period = 0; period < periods; ++period) {
    u64 before[4] = {}, after[4] = {};
    const double t0 = plix_comm_get_ticks_ms();
    for (u32 i = 0; i < 4; ++i) DPP_CALL(dev_id, counters[i].getter, counters[i].get(dev_id, port_no, &before[i]));
    plix_comm_sleep(1000);
    const double t1 = plix_comm_get_ticks_ms();
    PLIX_COMM_PRINT("cost_time %f\n", (t1 - t0) / 1000.0);
    for (u32 i = 0; i < 4; ++i) DPP_CALL(dev_id, counters[i].getter, counters[i].get(dev_id, port_no, &after[i]));
    // Indexes follow counters: 0 tx packets, 1 rx packets, 2 tx bytes, 3 rx bytes.
    const auto delta = [&](u32 i) { return static_cast<double>(after[i] - before[i]); };
    const int port = static_cast<int>(port_no);
    PLIX_COMM_PRINT("portNo %d TX MPPS is %fMpps\n", port, delta(0) / 1000000.0);
    PLIX_COMM_PRINT("portNo %d TX MBPS is %fMbps\n", port, delta(2) * 8 / 1000000.0);
    PLIX_COMM_PRINT("portNo %d RX MPPS is %fMpps\n", port, delta(1) / 1000000.0);
    PLIX_COMM_PRINT("portNo %d RX MBPS is %fMbps\n", port, delta(3) * 8 / 1000000.0);
  }
  return 0;
}

// ---- one-line prints ----
u32 diag_dpp_trpg_port_info_show(u32) {
  // The device argument is not used; only the static port map is printed.
  PLIX_COMM_PRINT("%s", kPortMap);
  return 0;
}
// ITEM defines a port command that runs one row. ITEM_RANGE also passes the port bounds for
// Chk::Range rows. ITEM_GLB defines a device-only command that runs its row with port 0.
#define ITEM(cmd, item) \
  u32 diag_dpp_trpg_##cmd(u32 dev_id, u32 port_no) { return item_run(__func__, item, dev_id, port_no); }
#define ITEM_RANGE(cmd, item, lo, hi) \
  u32 diag_dpp_trpg_##cmd(u32 dev_id, u32 port_no) { return item_run(__func__, item, dev_id, port_no, lo, hi); }
#define ITEM_GLB(cmd, item) \
  u32 diag_dpp_trpg_##cmd(u32 dev_id) { return item_run(__func__, item, dev_id, 0); }
// Each line defines one exported command, named diag_dpp_trpg_ followed by the first argument.
ITEM(extlport_ms_status_prt, kMsStatus)
ITEM_RANGE(extlport_ms_en_prt, kMsEn, 0, 9)
ITEM(port_packet_en_prt, kPacketEn)
ITEM(port_inner_loopback_en_prt, kLoopbackEn)
ITEM(rx_port_pkt_num_prt, kRxPkts)
ITEM(rx_port_pkt_byte_num_prt, kRxBytes)
ITEM(tx_port_pkt_num_prt, kTxPkts)
ITEM(tx_port_pkt_byte_num_prt, kTxBytes)
ITEM(rx_port_pkt_cnt_clr, kRxCntClr)
ITEM(tx_port_pkt_cnt_clr, kTxCntClr)
ITEM(rx_port_ram_almost_full_level_prt, kRxAf)
ITEM(tx_port_ram_almost_full_level_prt, kTxAf)
ITEM_RANGE(rx_intlport_pfc_en_prt, kPfcEn, 16, 26)
ITEM(rx_port_ram_test_en_prt, kRxTest)
ITEM(tx_port_ram_test_en_prt, kTxTest)
ITEM(rx_port_token_bucket_fc_clk_prt, kRxClk)
ITEM(tx_port_token_bucket_fc_clk_prt, kTxClk)
ITEM(rx_port_token_bucket_fc_en_prt, kRxFcEn)
ITEM(tx_port_token_bucket_fc_en_prt, kTxFcEn)
ITEM(rx_port_token_bucket_fc_add_num_prt, kRxAdd)
ITEM(tx_port_token_bucket_fc_add_num_prt, kTxAdd)
ITEM(rx_port_token_bucket_fc_max_num_prt, kRxMax)
ITEM(tx_port_token_bucket_fc_max_num_prt, kTxMax)
ITEM_GLB(tx_etm_port_ram_almost_full_level_prt, kEtmAf)
ITEM_GLB(tx_etm_port_ram_test_en_prt, kEtmTest)
ITEM_GLB(tx_glb_tod_update_int_prt, kTodInt)
ITEM_GLB(tx_glb_tod_update_interrupt_mask_prt, kTodMask)
ITEM_GLB(tx_glb_tod_ram_test_en_prt, kTodTest)
#undef ITEM
#undef ITEM_RANGE
#undef ITEM_GLB

// ---- prints and setters that do more ----
u32 diag_dpp_trpg_port_pkt_cnt_prt(u32 dev_id, u32 port_no) {
  // Prints rx packets, rx bytes, tx packets and tx bytes. None of these rows checks the port, so
  // the port is passed straight to the getters.
  static constexpr Step steps[] = {STEP(diag_dpp_trpg_rx_port_pkt_num_prt), STEP(diag_dpp_trpg_rx_port_pkt_byte_num_prt),
                                   STEP(diag_dpp_trpg_tx_port_pkt_num_prt), STEP(diag_dpp_trpg_tx_port_pkt_byte_num_prt)};
  return run_steps(__func__, dev_id, port_no, steps);
}

// Prints the port map, then each port's rx and tx packet counts, then their 64-bit sums over all
// 14 ports.
u32 diag_dpp_trpg_port_pkt_total_cnt_prt(u32 dev_id) {
  PLIX_COMM_PRINT("%s", kPortMap);
  u64 rx_total = 0, tx_total = 0;
  for (u32 port : kPorts) {
    u64 rx = 0, tx = 0;
    DPP_CALL(dev_id, "dpp_trpg_rx_port_pkt_num_get", dpp_trpg_rx_port_pkt_num_get(dev_id, port, &rx));
    DPP_CALL(dev_id, "dpp_trpg_tx_port_pkt_num_get", dpp_trpg_tx_port_pkt_num_get(dev_id, port, &tx));
    PLIX_COMM_PRINT("PORT_NO: %u, Rx pkt num: %llu, Tx pkt num: %llu\n", port, static_cast<unsigned long long>(rx),
                    static_cast<unsigned long long>(tx));
    rx_total += rx;
    tx_total += tx;
  }
  PLIX_COMM_PRINT("Total rx pkt num: %llu, Total Tx pkt num: %llu\n", static_cast<unsigned long long>(rx_total),
                  static_cast<unsigned long long>(tx_total));
  return 0;
}

}  // extern "C"

namespace {
// Valid ports of first..last get the setter; other numbers are skipped.
u32 range_set(const char *fn, const char *setter, u32 (*set)(u32, u32, u32), u32 dev_id, u32 first, u32 last,
              u32 enable) {
  // Both bounds must lie in 0..31. When first is greater than last, the loop never runs and 0 is
  // returned.
  DPP_CHK_RANGE_F(fn, dev_id, first, 0, kRangeMax);
  DPP_CHK_RANGE_F(fn, dev_id, last, 0, kRangeMax);
  for (u32 port = first; port <= last; ++port) {
    if (!port_valid(port)) continue;
    // Only the low byte of enable is passed. For example, 0x101 writes 1.
    if (u32 rc = set(dev_id, port, enable & 0xFFu)) return fail(__LINE__, fn, setter, dev_id, rc);
  }
  return 0;
}
}  // namespace

extern "C" {

// Packet enable for every valid port from first to last.
u32 diag_dpp_trpg_all_port_packet_en_set(u32 dev_id, u32 first, u32 last, u32 enable) {
  return range_set(__func__, "dpp_trpg_port_packet_en_set", dpp_trpg_port_packet_en_set, dev_id, first, last, enable);
}
// Inner loopback enable for every valid port from first to last.
u32 diag_dpp_trpg_all_port_inner_loopback_en_set(u32 dev_id, u32 first, u32 last, u32 enable) {
  return range_set(__func__, "dpp_trpg_port_inner_loopback_en_set", dpp_trpg_port_inner_loopback_en_set, dev_id, first,
                   last, enable);
}

// Reads rx ms and partner from registers 4238 and 4239, and tx ms and partner from 4243 and 4244,
// at the port's index. A partner mismatch is reported first, ms is compared only when the partners
// agree, and the values print only when both agree.
u32 diag_dpp_trpg_extlport_ms_config_prt(u32 dev_id, u32 port_no) {
  DPP_CHK_RANGE(dev_id, port_no, 0, 9);
  u32 rx_ms = 0, rx_partner = 0, tx_ms = 0, tx_partner = 0;
  if (u32 rc = reg_rd(__func__, dev_id, 4238, port_no, 0, &rx_ms)) return rc;
  if (u32 rc = reg_rd(__func__, dev_id, 4239, port_no, 0, &rx_partner)) return rc;
  if (u32 rc = reg_rd(__func__, dev_id, 4243, port_no, 0, &tx_ms)) return rc;
  if (u32 rc = reg_rd(__func__, dev_id, 4244, port_no, 0, &tx_partner)) return rc;
  if (rx_partner != tx_partner)
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, The partner port of the Rx port is different from that of the Tx port.\n",
                    port_no);
  else if (rx_ms != tx_ms)
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, The ms indicator of the Rx port is different from that of the Tx port.\n",
                    port_no);
  else
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, PARTNER PORT: %u, MS INDICATOR: %u\n", port_no, rx_partner, rx_ms);
  return 0;
}

// Up and low levels come from registers 4240 and 4241, and the almost-full level from 825. For
// example, low 10, up 20 and full 15 take the second branch, because up is not below full.
u32 diag_dpp_trpg_rx_extlport_pause_threshold_prt(u32 dev_id, u32 port_no) {
  u32 up = 0, low = 0, full = 0;
  if (u32 rc = reg_rd(__func__, dev_id, 4240, port_no, 0, &up)) return rc;
  if (u32 rc = reg_rd(__func__, dev_id, 4241, port_no, 0, &low)) return rc;
  if (u32 rc = reg_rd(__func__, dev_id, 825, port_no, 0, &full)) return rc;
  if (low < up && up < full) {
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, UP WATER LEVEL: %u, LOW WATER LEVEL: %u\n", port_no, up, low);
  } else if (low < up) {
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, UP WATER LEVEL IS NOT LITTER THAN ALMOST FULL WATER LEVEL\n", port_no);
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, UP WATER LEVEL: %u, ALMOST FULL WATER LEVEL: %u\n", port_no, up, full);
  } else {
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, LOW WATER LEVEL IS NOT LITTER THAN UP WATER LEVEL\n", port_no);
    PLIX_COMM_PRINT("EXTERNAL PORT_NO: %u, LOW WATER LEVEL: %u, UP WATER LEVEL: %u\n", port_no, low, up);
  }
  return 0;
}

// Runs the rx clk, enable, add and max rows in that order. Each row checks the port itself.
u32 diag_dpp_trpg_rx_port_token_bucket_fc_config_prt(u32 dev_id, u32 port_no) {
  static constexpr Step steps[] = {
      STEP(diag_dpp_trpg_rx_port_token_bucket_fc_clk_prt), STEP(diag_dpp_trpg_rx_port_token_bucket_fc_en_prt),
      STEP(diag_dpp_trpg_rx_port_token_bucket_fc_add_num_prt), STEP(diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt)};
  return run_steps(__func__, dev_id, port_no, steps);
}
// Tx counterpart of the rx token-bucket config report, in the same order.
u32 diag_dpp_trpg_tx_port_token_bucket_fc_config_prt(u32 dev_id, u32 port_no) {
  static constexpr Step steps[] = {
      STEP(diag_dpp_trpg_tx_port_token_bucket_fc_clk_prt), STEP(diag_dpp_trpg_tx_port_token_bucket_fc_en_prt),
      STEP(diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt), STEP(diag_dpp_trpg_tx_port_token_bucket_fc_max_num_prt)};
  return run_steps(__func__, dev_id, port_no, steps);
}

// Writes 1 then 0 to register 4246 at index 0. The message prints only when both writes succeed.
u32 diag_dpp_trpg_tx_glb_tod_update_int_create(u32 dev_id) {
  if (u32 rc = pulse(__func__, dev_id, 4246, 0)) return rc;
  PLIX_COMM_PRINT("Tod update interrupt has been created\n");
  return 0;
}
// Dumps flows 0..2047 in one test-mode window.
u32 diag_dpp_trpg_tx_glb_tod_all_prt(u32 dev_id) { return tod_dump(__func__, dev_id, 0, kTodFlows - 1, false); }
u32 diag_dpp_trpg_tx_glb_tod_prt(u32 dev_id, u32 flowid) {
  // The flow id is checked against 0..2047 before test mode is switched on.
  DPP_CHK_RANGE(dev_id, flowid, 0, kTodFlows - 1);
  return tod_dump(__func__, dev_id, flowid, flowid, true);
}

// ---- data and info RAM dumps ----
#define RAM_CMDS(prefix, ram)                                                                                  \
  u32 diag_dpp_trpg_##prefix##_prt(u32 dev_id, u32 port_no) { return ram_all(__func__, ram, dev_id, port_no); } \
  u32 diag_dpp_trpg_##prefix##_row_prt(u32 dev_id, u32 port_no, u32 rownum) {                                  \
    return ram_row(__func__, ram, dev_id, port_no, rownum);                                                    \
  }                                                                                                            \
  u32 diag_dpp_trpg_##prefix##_word_prt(u32 dev_id, u32 port_no, u32 num) {                                    \
    return ram_word(__func__, ram, dev_id, port_no, num);                                                      \
  }
// RAM_CMDS defines a full dump, one row and one word for each port RAM. ETM_RAM_CMDS defines the
// same three without port_no, passing 0 instead.
#define ETM_RAM_CMDS(prefix, ram)                                                                                      \
  u32 diag_dpp_trpg_##prefix##_prt(u32 dev_id) { return ram_all(__func__, ram, dev_id, 0); }                          \
  u32 diag_dpp_trpg_##prefix##_row_prt(u32 dev_id, u32 rownum) { return ram_row(__func__, ram, dev_id, 0, rownum); } \
  u32 diag_dpp_trpg_##prefix##_word_prt(u32 dev_id, u32 num) { return ram_word(__func__, ram, dev_id, 0, num); }
// Each line adds three exported commands for its RAM.
RAM_CMDS(rx_port_data_ram, kRxData)
RAM_CMDS(rx_port_info_ram, kRxInfo)
RAM_CMDS(tx_port_data_ram, kTxData)
RAM_CMDS(tx_port_info_ram, kTxInfo)
ETM_RAM_CMDS(tx_etm_port_data_ram, kEtmData)
ETM_RAM_CMDS(tx_etm_port_info_ram, kEtmInfo)
#undef RAM_CMDS
#undef ETM_RAM_CMDS

// ---- grouped reports and help ----
u32 diag_dpp_trpg_rx_tx_port(u32 dev_id) {
  // For every port in kPorts, prints packet enable and inner loopback enable on one tab-separated
  // line.
  static constexpr Step items[] = {STEP(diag_dpp_trpg_port_packet_en_prt), STEP(diag_dpp_trpg_port_inner_loopback_en_prt)};
  return report_run(__func__, dev_id, {"TRPG Rx&Tx PORT:\n", kPorts, items});
}
u32 diag_dpp_trpg_rx_tx_extlport(u32 dev_id) {
  // For panel ports 0..9 only. The ms enable row's 0..9 bounds match that set.
  static constexpr Step items[] = {STEP(diag_dpp_trpg_extlport_ms_status_prt), STEP(diag_dpp_trpg_extlport_ms_en_prt),
                                   STEP(diag_dpp_trpg_extlport_ms_config_prt)};
  return report_run(__func__, dev_id, {"TRPG RX&TX EXTLPORT:\n", kExtPorts, items});
}
u32 diag_dpp_trpg_rx_port(u32 dev_id) {
  static constexpr Step items[] = {
      STEP(diag_dpp_trpg_rx_port_ram_almost_full_level_prt),  STEP(diag_dpp_trpg_rx_port_ram_test_en_prt),
      STEP(diag_dpp_trpg_rx_port_pkt_num_prt),                STEP(diag_dpp_trpg_rx_port_pkt_byte_num_prt),
      STEP(diag_dpp_trpg_rx_port_token_bucket_fc_clk_prt),    STEP(diag_dpp_trpg_rx_port_token_bucket_fc_en_prt),
      STEP(diag_dpp_trpg_rx_port_token_bucket_fc_add_num_prt), STEP(diag_dpp_trpg_rx_port_token_bucket_fc_max_num_prt)};
  return report_run(__func__, dev_id, {"TRPG RX PORT:\n", kPorts, items});
}
u32 diag_dpp_trpg_rx_extlport(u32 dev_id) {
  static constexpr Step items[] = {STEP(diag_dpp_trpg_rx_extlport_pause_threshold_prt)};
  // For ports 0..9, one pause-threshold item each.
  return report_run(__func__, dev_id, {"TRPG RX EXTLPORT:\n", kExtPorts, items});
}
u32 diag_dpp_trpg_rx_intlport(u32 dev_id) {
  static constexpr Step items[] = {STEP(diag_dpp_trpg_rx_intlport_pfc_en_prt)};
  // For internal ports, the PFC enable row's 16..26 bounds cover all four.
  return report_run(__func__, dev_id, {"TRPG RX INTLPORT:\n", kIntPorts, items});
}
u32 diag_dpp_trpg_tx_port(u32 dev_id) {
  static constexpr Step items[] = {
      STEP(diag_dpp_trpg_tx_port_ram_almost_full_level_prt),  STEP(diag_dpp_trpg_tx_port_ram_test_en_prt),
      STEP(diag_dpp_trpg_tx_port_pkt_num_prt),                STEP(diag_dpp_trpg_tx_port_pkt_byte_num_prt),
      STEP(diag_dpp_trpg_tx_port_token_bucket_fc_clk_prt),    STEP(diag_dpp_trpg_tx_port_token_bucket_fc_en_prt),
      STEP(diag_dpp_trpg_tx_port_token_bucket_fc_add_num_prt), STEP(diag_dpp_trpg_tx_port_token_bucket_fc_max_num_prt)};
  return report_run(__func__, dev_id, {"TRPG TX PORT:\n", kPorts, items});
}
u32 diag_dpp_trpg_tx_etm_port(u32 dev_id) {
  // Device-wide ETM almost-full and test-mode rows, each after a tab.
  static constexpr DevStep items[] = {{"diag_dpp_trpg_tx_etm_port_ram_almost_full_level_prt",
                                       diag_dpp_trpg_tx_etm_port_ram_almost_full_level_prt},
                                      {"diag_dpp_trpg_tx_etm_port_ram_test_en_prt", diag_dpp_trpg_tx_etm_port_ram_test_en_prt}};
  return block_run(__func__, dev_id, "TRPG TX ETMPORT:\n", items);
}
u32 diag_dpp_trpg_tx_tod(u32 dev_id) {
  // Device-wide tod interrupt mask and RAM test-mode rows.
  static constexpr DevStep items[] = {{"diag_dpp_trpg_tx_glb_tod_update_interrupt_mask_prt",
                                       diag_dpp_trpg_tx_glb_tod_update_interrupt_mask_prt},
                                      {"diag_dpp_trpg_tx_glb_tod_ram_test_en_prt", diag_dpp_trpg_tx_glb_tod_ram_test_en_prt}};
  return block_run(__func__, dev_id, "TRPG TX TOD_TIME:\n", items);
}

// Prints the heading, then runs each report in table order. The first failing report goes through
// DPP_CALL under its name.
u32 diag_dpp_trpg(u32 dev_id) {
  PLIX_COMM_PRINT("%s", kRule);
  PLIX_COMM_PRINT("\t\tDiag dpp trpg\n");
  PLIX_COMM_PRINT("%s\n", kRule);
  static constexpr DevStep reports[] = {{"diag_dpp_trpg_rx_tx_port", diag_dpp_trpg_rx_tx_port},
                                        {"diag_dpp_trpg_rx_tx_extlport", diag_dpp_trpg_rx_tx_extlport},
                                        {"diag_dpp_trpg_rx_port", diag_dpp_trpg_rx_port},
                                        {"diag_dpp_trpg_rx_intlport", diag_dpp_trpg_rx_intlport},
                                        {"diag_dpp_trpg_tx_port", diag_dpp_trpg_tx_port},
                                        {"diag_dpp_trpg_tx_etm_port", diag_dpp_trpg_tx_etm_port},
                                        {nullptr, nullptr},
                                        {"diag_dpp_trpg_tx_tod", diag_dpp_trpg_tx_tod}};
  for (const DevStep &r : reports) {
    if (r.run == nullptr) {
      PLIX_COMM_PRINT("\n");
      continue;
    }
    DPP_CALL(dev_id, r.name, r.run(dev_id));
  }
  return 0;
}

u32 dpp_trpg_help(u32) {
  // The commands that take only dev_id, listed in the help in this order.
  static constexpr const char *kLines[] = {
      "diag_dpp_trpg",           "diag_dpp_trpg_rx_tx_port", "diag_dpp_trpg_rx_tx_extlport",
      "diag_dpp_trpg_rx_port",   "diag_dpp_trpg_rx_extlport", "diag_dpp_trpg_rx_intlport",
      "diag_dpp_trpg_tx_port",   "diag_dpp_trpg_tx_etm_port", "diag_dpp_trpg_tx_tod"};
  PLIX_COMM_PRINT("%s", kRule);
  PLIX_COMM_PRINT("\t\tdpp trpg help\n");
  PLIX_COMM_PRINT("%s\n", kRule);
  // Each name prints tab-indented with "(dev_id)" appended.
  for (const char *l : kLines) PLIX_COMM_PRINT("\t%s(dev_id)\n", l);
  return 0;
}


}  // extern "C"
