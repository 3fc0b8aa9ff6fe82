// TM diagnostics: thin commands over the TM driver getters and a few TM
// registers, each with its labelled prints.
#include "dpp_tm_diag.h"

#include <array>
#include <cstdint>

#include "dpp_module_comm.h"
#include "dpp_blk_drv.h"
#include "npsdk_core.h"
#include "npsdk_settings.h"

// Implements the TM diagnostic commands. Most commands range-check the ids they take, call one or
// more TM driver getters or read and write TM registers by number through dpp_comm, and print the
// results as labelled lines. Helpers in the anonymous namespace cover the common shapes: one
// value, one value per queue level, a driver table, a queue range, a list of counter registers,
// and a per-port listing. The credit-scheduler commands read a flow's record and follow last links
// upward through at most five scheduler entities to a port, then print the port, each level from
// the top down, and the flow. Several commands write a select register before reading counters or
// calling the driver, so that write has to come first.
#define DPP_MODULE_PATH "dpp/source/diag/dpp_tm_diag.cpp"

namespace {

#include "dpp_tm_gbk.inc"

// Registers the commands read or write directly.
constexpr u32 kRegAmplifyGene0 = 60;
// Per-index registers are addressed as a base plus an index. For example, kRegEqualPktLen0 + 3 is
// register 87, and kRegAmplifyGene0 + 15 is register 75.
constexpr u32 kRegEqualPktLen0 = 84;
constexpr u32 kRegItmd2 = 125, kRegItmd1 = 126, kRegItmd0 = 127;
// These four registers bound the scheduler resource map. kRegSpEnd has one field; each of the
// other three has two, with the fq count in field 0 and the wfq count in field 1, which is how
// diag_dpp_tm_crdt_wfqfq unpacks them.
constexpr u32 kRegSpEnd = 185, kRegFqWfqEnd = 186, kRegFq2Wfq2End = 187, kRegFq4Wfq4End = 188;
constexpr u32 kRegAckflowSel0 = 195;
constexpr u32 kRegQueCrsSel = 214, kRegQmuCrsEndState = 215;
constexpr u32 kRegCrdtFlowQue = 279;
constexpr u32 kRegAppointQue = 945;
constexpr u32 kRegCongestRecv = 1072, kRegPortCongestRecv = 1073, kRegCongestSend = 1074,
              kRegPortCongestSend = 1075, kRegCongestPortSel = 1076;
constexpr u32 kRegCrsNormalAll = 1080, kRegCrsOffAll = 1081, kRegCrsNormalQue = 1082, kRegCrsOffQue = 1083;
constexpr u32 kRegNoCredit1 = 1089, kRegNoCredit2 = 1090;
constexpr u32 kRegQmuCreditRecv = 1287, kRegQmuEnq = 1288, kRegQmuDeq = 1289, kRegQmuCrsNormal = 1290,
              kRegQmuCrsOff = 1291;

// kEqualPktLenNum and kAmplifyGeneNum set both the printed table lengths and the highest register
// index their setters accept. kEqualPktLenThNum is the number of threshold arguments the threshold
// setter packs.
constexpr u32 kEqualPktLenNum = 8, kEqualPktLenThNum = 7, kAmplifyGeneNum = 16;
// diag_dpp_tm_flow_ack fills kAckflowWindow consecutive select registers starting at
// kRegAckflowSel0.
constexpr u32 kAckflowWindow = 16;
// Passed unchanged to dpp_tm_crdt_ackcnt_diag.
constexpr u32 kAckcntTimes = 200;
// Caps the credit-chain walk. CrdtChain keeps one extra slot so that levels are indexed from 1.
constexpr u32 kCrdtWalkLevels = 5;
// Sleep that diag_dpp_tm_crdt_sch places between reading a flow's record and reading its e-record.
constexpr u32 kCrdtSchWaitMs = 5000;
// diag_dpp_tm_que_cfg polls the credit balance at most kCrbalPolls times and sleeps kCrbalWaitMs
// after each poll that finds kCrbalReadyBit clear.
constexpr u32 kCrbalPolls = 5;
constexpr u32 kCrbalWaitMs = 10;
constexpr u32 kCrbalReadyBit = 1u << 16;

const char *const kDash67 = "-------------------------------------------------------------------\n";
const char *const kDash49 = "-------------------------------------------------\n";
const char *const kDash68nn = "--------------------------------------------------------------------\n\n";

// Scheduler type names, indexed by the type the driver reports. Each is four characters wide so
// the se_id lines line up.
const char *const g_p_sch_type_str[] = {"sp  ", "wfq ", "wfq2", "wfq4", "wfq8", "fq  ", "fq2 ", "fq4 ", "fq8 "};

// Any type past the nine names prints "?   ", which has the same width, instead of reading beyond
// the table.
const char *sch_type_name(u32 type) {
  return type < std::size(g_p_sch_type_str) ? g_p_sch_type_str[type] : "?   ";
}

// The id range of a queue level: flows, ports, or the system (any id).
u32 que_id_max(u32 level) { return level == 0 ? DPP_TM_FLOW_ID_MAX : level == 1 ? DPP_TM_PORT_ID_MAX : UINT32_MAX; }

// One value of a queue level (flows and ports range-checked, the system not):
// the level, the id and the value, each on its line.
u32 que_value_diag(const char *fn, u32 dev_id, u32 level, u32 max_level, u32 id, const char *callee,
                   u32 (*get)(u32, u32, u32, u32 *), const char *const fmt[3]) {
  // max_level is 2 for commands that accept the system level and 1 for those that do not. For
  // example, dpp_tm_cgavd_wred_id_get_diag passes 1, so level 2 is refused before the getter runs.
  DPP_CHK_RANGE_F(fn, dev_id, level, 0, max_level);
  // The id is checked only for flows (level 0) and ports (level 1); for level 2 it goes to the
  // getter as given.
  if (level < 2) DPP_CHK_RANGE_F(fn, dev_id, id, 0, que_id_max(level));
  u32 v = 0;
  DPP_CALL_F(fn, dev_id, callee, get(dev_id, level, id, &v));
  // Prints level, id and value in that order, each through its own format, so each caller chooses
  // hex or decimal per line.
  PLIX_COMM_PRINT(fmt[0], level);
  PLIX_COMM_PRINT(fmt[1], id);
  PLIX_COMM_PRINT(fmt[2], v);
  return 0;
}

// Reads field 0 of row 0. On a non-zero code the code is returned and *value is left as it was, so
// callers that return early print nothing.
u32 reg_read1(const char *fn, u32 dev_id, u32 reg, u32 *value) {
  u32 f[1] = {};
  if (u32 rc = dpp_comm::reg_rd_row(DPP_MODULE_PATH, __LINE__, fn, dev_id, reg, 0, f)) return rc;
  *value = f[0];
  return 0;
}

// Writes value as the single field of row 0 of reg and returns the write's code unchanged.
u32 reg_write1(const char *fn, u32 dev_id, u32 reg, u32 value) {
  const u32 f[1] = {value};
  return dpp_comm::reg_wr(DPP_MODULE_PATH, __LINE__, fn, dev_id, reg, 0, f);
}

// A single-value getter and its one print line.
u32 print_one(const char *fn, u32 dev_id, const char *callee, u32 (*get)(u32, u32 *), const char *fmt) {
  // The getter fills v, which is then the only argument of fmt. The commands that show a single
  // driver value all go through here.
  u32 v = 0;
  DPP_CALL_F(fn, dev_id, callee, get(dev_id, &v));
  PLIX_COMM_PRINT(fmt, v);
  return 0;
}

// Reads a list of one-field counter registers, then prints the labelled lines
// between a header and dashed lines (nothing printed unless every read succeeds).
// A command that selected a port or queue first shows it as the first line.
struct CntLine {
  // Printed by PLIX_COMM_DBGCNT32_PRINT beside its counter.
  const char *label;
  // Read with reg_read1, which reads row 0, field 0.
  u32 reg;
};
// N is the number of lines, so the values fit in a fixed array. Callers pass a braced list such as
// {{{label, reg}, {label, reg}}}, whose entry count must equal N.
template <size_t N>
u32 print_counters(const char *fn, u32 dev_id, const char *header, const std::array<CntLine, N> &lines,
                   const char *sel_label = nullptr, u32 sel = 0) {
  std::array<u32, N> value{};
  // Every read finishes before the first print. The first failing read returns its code, so a
  // partly filled table is never printed.
  for (size_t i = 0; i < N; ++i)
    if (u32 rc = reg_read1(fn, dev_id, lines[i].reg, &value[i])) return rc;
  PLIX_COMM_PRINT("%s", header);
  PLIX_COMM_PRINT("%s", kDash67);
  // A null sel_label drops the selector line. diag_dpp_tm_crdt_congest_credit_cnt passes none,
  // while the per-port and per-queue commands show their port or queue first.
  if (sel_label != nullptr) PLIX_COMM_DBGCNT32_PRINT(sel_label, sel);
  for (size_t i = 0; i < N; ++i) PLIX_COMM_DBGCNT32_PRINT(lines[i].label, value[i]);
  PLIX_COMM_PRINT("%s", kDash67);
  return 0;
}

// Range listing of one per-queue value: rows only for non-zero values; a
// failing getter ends the listing without its closing line.
u32 que_range_list(const char *fn, u32 dev_id, u32 start, u32 end, const char *err, const char *const head[3],
                   const char *row_fmt, const char *callee, u32 (*get)(u32, u32, u32 *)) {
  // Both ends are range-checked before their order is tested. For example, start 5 and end 3 print
  // err and return 1 with no header.
  DPP_CHK_RANGE_F(fn, dev_id, start, 0, DPP_TM_FLOW_ID_MAX);
  DPP_CHK_RANGE_F(fn, dev_id, end, 0, DPP_TM_FLOW_ID_MAX);
  if (end < start) {
    PLIX_COMM_PRINT("%s", err);
    return 1;
  }
  // The three head strings are the title, the dashes and the column names.
  for (int i = 0; i < 3; ++i) PLIX_COMM_PRINT("%s", head[i]);
  for (u32 q = start; q <= end; ++q) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, callee, get(dev_id, q, &v));
    // Zero values are skipped. For example, queues 0..3 holding 0, 7, 0, 2 print rows only for
    // queues 1 and 3.
    if (v != 0) PLIX_COMM_PRINT(row_fmt, q, v);
  }
  PLIX_COMM_PRINT("%s", kDash49);
  return 0;
}

// Prints the not-in-list line and returns 0, so a command that ends on an unlinked flow reports
// success.
u32 not_in_list(u32 ackflow_id) {
  PLIX_COMM_PRINT("ackflow_id = %d not in crdt schedule list!\n", ackflow_id);
  return 0;
}

// Reads the three fields of one row of kRegCrdtFlowQue. The row is a flow id, or the flow id plus
// DPP_TM_FLOW_E_OFFSET for the e-part. Field 0 serves as the last link and start link; fields 1
// and 2 print as weight and sp_id.
u32 flow_record_get(const char *fn, u32 dev_id, u32 row, std::array<u32, 3> *rec) {
  u32 f[3] = {};
  if (u32 rc = dpp_comm::reg_rd_row(DPP_MODULE_PATH, __LINE__, fn, dev_id, kRegCrdtFlowQue, row, f)) return rc;
  *rec = {f[0], f[1], f[2]};
  return 0;
}

// A last link above 0x7F7F is taken as a port. crdt_walk subtracts DPP_TM_LINK_PORT_BASE from it
// to get the port number.
bool link_is_port(u32 link) { return link > 0x7F7Fu; }

// SE record of the credit scheduler, in the driver's word order.
struct SePara {
  // The field order matches the driver's five words: w[0] goes to se_insw, and so on through w[4]
  // to sp_id.
  u32 se_insw, last_link, cp_token_en, weight, sp_id;
};
// The buffer is copied into *p whatever the driver returns. The driver's code is then handed back
// for the caller's DPP_CALL_F.
u32 se_para_get(u32 dev_id, u32 se_id, SePara *p) {
  u32 w[5] = {};
  const u32 rc = dpp_tm_crdt_se_para_get(dev_id, se_id, w);
  *p = SePara{w[0], w[1], w[2], w[3], w[4]};
  return rc;
}

// The credit chain from a flow's start link up to its port: slot k holds the SE
// record of level k (1-based); levels = the top level read; port = 0xFFFF when
// five levels were read without reaching one.
struct CrdtChain {
  // se[0] is never written; se[k] holds the record of level k, for k from 1 to kCrdtWalkLevels.
  std::array<SePara, kCrdtWalkLevels + 1> se{};
  u32 levels = 0;
  u32 port = 0xFFFF;
  // unlinked is set when a level's last link is DPP_TM_LINK_NONE, and port_found when the last
  // link is a port. Neither flag set means five levels were read without reaching either.
  bool unlinked = false;
  bool port_found = false;
};

// Each level reads the SE record of the current link into se[level] and then moves to that
// record's last link. For example, start 0x4010 linking to 0x4100, which links to a port link,
// ends with levels 2 and port set to that link minus DPP_TM_LINK_PORT_BASE.
u32 crdt_walk(const char *fn, u32 dev_id, u32 start_link, CrdtChain *chain) {
  u32 link = start_link;
  for (u32 level = 1; level <= kCrdtWalkLevels; ++level) {
    DPP_CALL_F(fn, dev_id, "dpp_tm_crdt_se_para_get", se_para_get(dev_id, link, &chain->se[level]));
    // Set after each successful read, so levels names the highest slot filled.
    chain->levels = level;
    link = chain->se[level].last_link;
    // The none test comes before the port test, so a DPP_TM_LINK_NONE link marks the chain
    // unlinked whatever its value.
    if (link == DPP_TM_LINK_NONE) {
      chain->unlinked = true;
      return 0;
    }
    if (link_is_port(link)) {
      chain->port = link - DPP_TM_LINK_PORT_BASE;
      chain->port_found = true;
      return 0;
    }
  }
  // Reaching here means five levels were read with no terminal link: port stays 0xFFFF and both
  // flags stay false.
  return 0;
}

// SE id of a level: level 1 the start link, above it the last link of the level below.
u32 level_se_id(const CrdtChain &c, u32 start_link, u32 level) {
  // For example, with start link 0x4010 and se[1].last_link 0x4100, level 2's SE id is 0x4100.
  // level must be at least 1.
  return level == 1 ? start_link : c.se[level - 1].last_link;
}

struct Bucket {
  // Rate and burst of one shaping bucket as the shape getters fill them. diag_dpp_tm_shape prints
  // them as cir/cbs, eir/ebs or pir/pbs.
  u32 rate, burst;
};

struct SchType {
  // num starts at 1, so a SchType whose getter has not run still divides safely.
  u32 num = 1, type = 0, base = 0, offset = 0;
};
u32 sch_type_get(const char *fn, u32 dev_id, u32 se_id, SchType *t) {
  DPP_CALL_F(fn, dev_id, "dpp_tm_crdt_sch_type_get", dpp_tm_crdt_sch_type_get(dev_id, se_id, &t->num, &t->type));
  const u32 num = t->num == 0 ? 1 : t->num;  // a zero count would divide by zero
  // Splits the SE id into a group base and an offset within groups of num. For example, se_id
  // 0x4013 with num 8 gives offset 3 and base 0x4010, printed as "se_id = 0x4010 +3 (...)".
  t->offset = se_id % num;
  t->base = se_id - t->offset;
  return 0;
}

}  // namespace

// The commands keep the C linkage their header declares.

// ---------------------------------------------------------------------------
// configuration summary and congestion avoidance

u32 dpp_tm_cfgmt_blk_size_get_diag(u32 dev_id) {
  // Prints the block size through the single-value helper.
  return print_one(__func__, dev_id, "dpp_tm_cfgmt_blk_size_get", dpp_tm_cfgmt_blk_size_get, "block size is %d\n");
}

// Prints the configuration summary in a fixed order: block size, CRC enable, QMU work mode, three
// count modes, credit value, CRS interval, block mode, then credit enable. The last value goes
// through print_one, and its return code is the command's.
u32 diag_dpp_tm_info(u32 dev_id) {
  const char *fn = __func__;
  u32 v = 0;
  DPP_CALL(dev_id, "dpp_tm_cfgmt_blk_size_get", dpp_tm_cfgmt_blk_size_get(dev_id, &v));
  PLIX_COMM_PRINT("[1] ===== tm block size is %d\n", v);
  DPP_CALL(dev_id, "dpp_tm_cfgmt_crc_en_get", dpp_tm_cfgmt_crc_en_get(dev_id, &v));
  PLIX_COMM_PRINT("[2] =====  CRC en value: %d\n", v);
  DPP_CALL(dev_id, "dpp_tm_cfgmt_qmu_work_mode_get", dpp_tm_cfgmt_qmu_work_mode_get(dev_id, &v));
  // Work modes 0 and 1 each get their own line; any other value prints the error line rather than
  // the number.
  PLIX_COMM_PRINT("%s", v == 0   ? "dpp_tm_used_tm_init_diag function sets QMU node value: 8 block\n"
                        : v == 1 ? "dpp_tm_used_tm_init_diag function sets QMU node value: 16 block\n"
                                 : "dpp_tm_used_tm_init_diag function sets error\n");
  u32 cnt[3] = {};  // fc count mode, count rd mode, count overflow mode
  DPP_CALL(dev_id, "dpp_tm_cfgmt_cnt_mode_get", dpp_tm_cfgmt_cnt_mode_get(dev_id, cnt));
  PLIX_COMM_PRINT("dpp_tm_used_tm_init_diag function sets fc count mode value: %d\n", cnt[0]);
  PLIX_COMM_PRINT("dpp_tm_used_tm_init_diag function sets count rd mode value: %d\n", cnt[1]);
  PLIX_COMM_PRINT("dpp_tm_used_tm_init_diag function sets count overflow mode value: %d\n", cnt[2]);
  DPP_CALL(dev_id, "dpp_tm_qmu_credit_value_get", dpp_tm_qmu_credit_value_get(dev_id, &v));
  PLIX_COMM_PRINT("dpp_tm_used_tm_init_diag function sets credit value: %d Byte\n", v);
  DPP_CALL(dev_id, "dpp_tm_qmu_crs_sent_rate_get", dpp_tm_qmu_crs_sent_rate_get(dev_id, &v));
  PLIX_COMM_PRINT("dpp_tm_used_tm_init_diag function sets CRS send interval value: %d clock\n", v);
  DPP_CALL(dev_id, "dpp_tm_qmu_pkt_blk_mode_get", dpp_tm_qmu_pkt_blk_mode_get(dev_id, &v));
  PLIX_COMM_PRINT("%s", v == 0   ? "dpp_tm_used_tm_init_diag function sets qmu block mode: block mode\n"
                        : v == 1 ? "dpp_tm_used_tm_init_diag function sets qmu blockmode: packet mode\n"
                                 : "dpp_tm_used_tm_init_diag function sets qmu block mode error\n");
  // The reused v no longer matters here; print_one uses its own local.
  return print_one(fn, dev_id, "dpp_tm_crdt_credit_en_get", dpp_tm_crdt_credit_en_get,
                   "dpp_tm_used_tm_init_diag function sets crdt en value: %d\n");
}

u32 dpp_tm_cgavd_cfg_mode_get_diag(u32 dev_id) {
  return print_one(__func__, dev_id, "dpp_tm_cgavd_cfg_mode_get", dpp_tm_cgavd_cfg_mode_get, "cgavd_cfg_mode is %d\n");
}

u32 dpp_tm_cgavd_method_set_diag(u32 dev_id, u32 level, u32 start_id, u32 end_id, u32 method) {
  // A start after the end returns 1 with no message and no write.
  if (start_id > end_id) return 1;
  // A 64-bit counter so that an end of 0xFFFFFFFF ends.
  for (u64 id = start_id; id <= end_id; ++id)
    DPP_CALL(dev_id, "dpp_tm_cgavd_method_set", dpp_tm_cgavd_method_set(dev_id, level, static_cast<u32>(id), method));
  return 0;
}

u32 dpp_tm_cgavd_method_get_diag(u32 dev_id, u32 level, u32 id) {
  // Format order matches que_value_diag: level, id, then drop method.
  static const char *const fmt[3] = {"current tm cgavd level(0:flow 1:port 2:system) : 0x%08x\n",
                                     "current tm cgavd id(flow id or port id) : 0x%08x\n",
                                     "current tm cgavd drop method(0:TD 1:WRED/GRED) : 0x%08x\n"};
  // Maximum level 2, so the system level is accepted and its id goes unchecked.
  return que_value_diag(__func__, dev_id, level, 2, id, "dpp_tm_cgavd_method_get", dpp_tm_cgavd_method_get, fmt);
}

u32 dpp_tm_cgavd_wred_pke_len_calc_sign_get_diag(u32 dev_id) {
  return print_one(__func__, dev_id, "dpp_tm_cgavd_wred_pke_len_calc_sign_get", dpp_tm_cgavd_wred_pke_len_calc_sign_get,
                   "pke_len_calc_sign is %d(0: disable  1: enable)\n");
}

u32 dpp_tm_cgavd_wred_dp_line_para_get_diag(u32 dev_id, u32 level, u32 wred_id, u32 dp) {
  DPP_CHK_RANGE(dev_id, level, 0, 3);
  DPP_CHK_RANGE(dev_id, dp, 0, 7);
  // The upper bound on wred_id depends on the level: 31 for level 0 and 7 for levels 1 to 3. For
  // example, level 1 with wred_id 8 is refused.
  DPP_CHK_RANGE(dev_id, wred_id, 0, level == 0 ? 31 : 7);
  u32 p[5] = {};  // max_th, min_th, max_p, weight, q_len_th
  DPP_CALL(dev_id, "dpp_tm_cgavd_wred_dp_line_para_get",
           dpp_tm_cgavd_wred_dp_line_para_get(dev_id, level, wred_id, dp, p));
  // The three inputs print before the five driver words, in the order of the p comment.
  PLIX_COMM_PRINT("current tm cgavd level : 0x%08x\n", level);
  PLIX_COMM_PRINT("current tm cgavd wred id : 0x%08x\n", wred_id);
  PLIX_COMM_PRINT("current tm cgavd wred dp line : 0x%08x\n", dp);
  PLIX_COMM_PRINT("current tm cgavd wred_para.max_th (kbyte): 0x%08x\n", p[0]);
  PLIX_COMM_PRINT("current tm cgavd wred_para.min_th (kbyte): 0x%08x\n", p[1]);
  PLIX_COMM_PRINT("current tm cgavd wred_para.max_p : 0x%08x\n", p[2]);
  PLIX_COMM_PRINT("current tm cgavd wred_para.weight : 0x%08x\n", p[3]);
  PLIX_COMM_PRINT("current tm cgavd wred_para.q_len_th (kbyte): 0x%08x\n", p[4]);
  return 0;
}

u32 dpp_tm_cgavd_gred_dp_line_para_get_diag(u32 dev_id, u32 dp) {
  u32 p[6] = {};  // max_th, mid_th, min_th, max_p, weight, q_len_th
  // dp goes to the driver without a range check here.
  DPP_CALL(dev_id, "dpp_tm_cgavd_gred_dp_line_para_get", dpp_tm_cgavd_gred_dp_line_para_get(dev_id, dp, p));
  PLIX_COMM_PRINT("current tm cgavd gred dp line : 0x%08x\n", dp);
  PLIX_COMM_PRINT("current tm cgavd gred_para.max_th : 0x%08x\n", p[0]);
  PLIX_COMM_PRINT("current tm cgavd gred_para.mid_th : 0x%08x\n", p[1]);
  PLIX_COMM_PRINT("current tm cgavd gred_para.min_th : 0x%08x\n", p[2]);
  PLIX_COMM_PRINT("current tm cgavd gred_para.max_p : 0x%08x\n", p[3]);
  PLIX_COMM_PRINT("current tm cgavd gred_para.weight : 0x%08x\n", p[4]);
  PLIX_COMM_PRINT("current tm cgavd gred_para.q_len_th : 0x%08x\n", p[5]);
  return 0;
}

u32 dpp_tm_cgavd_equal_pkt_len_para_set_diag(u32 dev_id, u32 index, u32 len) {
  DPP_CHK_RANGE(dev_id, index, 0, kEqualPktLenNum - 1);
  // len is limited to 25 bits (0x1FFFFFF).
  DPP_CHK_RANGE(dev_id, len, 0, 0x1FFFFFF);
  // Writes straight to register kRegEqualPktLen0 + index without a driver setter; index 7 reaches
  // register 91.
  return reg_write1(__func__, dev_id, kRegEqualPktLen0 + index, len);
}

namespace {
// Prints a driver table of n words, one line per word.
template <size_t N>
u32 print_table(const char *fn, u32 dev_id, const char *callee, u32 (*get)(u32, u32 *), const char *fmt) {
  // v is zero-filled and handed to the getter. Each printed line carries the index and its word,
  // so N must match the driver table.
  std::array<u32, N> v{};
  DPP_CALL_F(fn, dev_id, callee, get(dev_id, v.data()));
  for (u32 i = 0; i < N; ++i) PLIX_COMM_PRINT(fmt, i, v[i]);
  return 0;
}
}  // namespace

// Eight equal-length entries, one line each.
u32 dpp_tm_cgavd_equal_pkt_len_para_get_diag(u32 dev_id) {
  return print_table<kEqualPktLenNum>(__func__, dev_id, "dpp_tm_cgavd_equal_pkt_len_para_get",
                                               dpp_tm_cgavd_equal_pkt_len_para_get,
                                               "equal_pkt_len_para.equal_pkt_len[0x%08x]=0x%08x \n");
}

// Seven threshold entries, one line each.
u32 dpp_tm_cgavd_equal_pkt_len_th_para_get_diag(u32 dev_id) {
  return print_table<kEqualPktLenThNum>(__func__, dev_id, "dpp_tm_cgavd_equal_pkt_len_th_para_get",
                                                  dpp_tm_cgavd_equal_pkt_len_th_para_get,
                                                  "equal_pkt_th_para.equal_pkt_len_th[0x%08x]=0x%08x \n");
}

u32 dpp_tm_cgavd_equal_pkt_len_th_para_set_diag(u32 dev_id, u32 th0, u32 th1, u32 th2, u32 th3, u32 th4, u32 th5,
                                                u32 th6) {
  // Packs the seven arguments in order into the buffer the driver setter takes.
  const u32 th[kEqualPktLenThNum] = {th0, th1, th2, th3, th4, th5, th6};
  // Each threshold lies between its neighbours; th0 has no lower one.
  for (u32 i = 0; i + 1 < kEqualPktLenThNum; ++i)
    DPP_CHK_RANGE(dev_id, th[i], i == 0 ? 0 : th[i - 1], th[i + 1]);
  // Checks run only for th0 to th5: th[i] is bounded by th[i-1] (0 for th0) and by th[i+1]. th6 is
  // therefore bounded only from below, through th5's check. For example, 10, 20, 30, 40, 50, 60,
  // 70 pass and reach the driver in that order.
  DPP_CALL(dev_id, "dpp_tm_cgavd_equal_pkt_len_th_para_set", dpp_tm_cgavd_equal_pkt_len_th_para_set(dev_id, th));
  return 0;
}

u32 dpp_tm_cgavd_amplify_gene_para_get_diag(u32 dev_id) {
  return print_table<kAmplifyGeneNum>(__func__, dev_id, "dpp_tm_cgavd_amplify_gene_para_get",
                                              dpp_tm_cgavd_amplify_gene_para_get,
                                              "amplify_gene_para.amplify_gene[0x%08x]=0x%08x\n");
}

u32 dpp_tm_cgavd_amplify_gene_para_set_diag(u32 dev_id, u32 index, u32 gene) {
  DPP_CHK_RANGE(dev_id, index, 0, kAmplifyGeneNum - 1);
  DPP_CHK_RANGE(dev_id, gene, 0, 4095);
  // gene fits 12 bits (at most 4095). Indexes 0..15 map to registers 60..75.
  return reg_write1(__func__, dev_id, kRegAmplifyGene0 + index, gene);
}

u32 dpp_tm_cgavd_en_get_diag(u32 dev_id) {
  static const char *const fmt[] = {"flow cgavd en is %d(0: disable  1: enable)\n",
                                    "port cgavd en is %d(0: disable  1: enable)\n",
                                    "sys cgavd en is %d(0: disable  1: enable)\n"};
  // Levels 0, 1 and 2 in turn (flow, port, system), each with its own format line.
  for (u32 level = 0; level < 3; ++level) {
    u32 en = 0;
    DPP_CALL(dev_id, "dpp_tm_cgavd_en_get", dpp_tm_cgavd_en_get(dev_id, level, &en));
    PLIX_COMM_PRINT(fmt[level], en);
  }
  return 0;
}

u32 dpp_tm_avg_que_len_get_diag(u32 dev_id, u32 level, u32 que_id) {
  static const char *const fmt[3] = {"cgavd level is %d(0: flow  1: port 2: sys)\n",
                                     "cgavd que_id is 0x%08x(flow id or port id)\n", "cgavd avg len is 0x%08x(block)\n"};
  // Maximum level 2, so the system average length is also reachable.
  return que_value_diag(__func__, dev_id, level, 2, que_id, "dpp_tm_avg_que_len_get", dpp_tm_avg_que_len_get, fmt);
}

u32 dpp_tm_cgavd_wred_id_get_diag(u32 dev_id, u32 level, u32 que_id) {
  static const char *const fmt[3] = {"cgavd level is %d(0: flow  1: port)\n", "cgavd que_id is %d(flow id or port id)\n",
                                     "cgavd wred group is %d\n"};
  // Maximum level 1: only flows and ports have a wred group here.
  return que_value_diag(__func__, dev_id, level, 1, que_id, "dpp_tm_cgavd_wred_id_get", dpp_tm_cgavd_wred_id_get, fmt);
}

u32 dpp_tm_cgavd_dyn_th_en_get_diag(u32 dev_id, u32 level, u32 que_id) {
  static const char *const fmt[3] = {"cgavd level is %d(0: flow  1: port)\n", "cgavd que_id is %d(flow id or port id)\n",
                                     "cgavd dynamic en is %d(0: disable  1: enable)\n"};
  // Maximum level 1, as for the wred group.
  return que_value_diag(__func__, dev_id, level, 1, que_id, "dpp_tm_cgavd_dyn_th_en_get", dpp_tm_cgavd_dyn_th_en_get,
                        fmt);
}

u32 dpp_tm_cgavd_uniform_th_get_diag(u32 dev_id) {
  u32 en = 0, th = 0;
  // Both values are fetched before either is printed, so a failing getter leaves no partial output
  // from this command.
  DPP_CALL(dev_id, "dpp_tm_cgavd_uniform_th_en_get", dpp_tm_cgavd_uniform_th_en_get(dev_id, &en));
  DPP_CALL(dev_id, "dpp_tm_cgavd_uniform_th_get", dpp_tm_cgavd_uniform_th_get(dev_id, &th));
  PLIX_COMM_PRINT("cgavd uniform th en is %d(0: disable  1: enable)\n", en);
  PLIX_COMM_PRINT("cgavd uniform th is 0x%08x(kbyte)\n", th);
  return 0;
}

u32 dpp_tm_cgavd_q_map_pp_get_diag(u32 dev_id, u32 flow_id) {
  DPP_CHK_RANGE(dev_id, flow_id, 0, DPP_TM_FLOW_ID_MAX);
  u32 port = 0;
  // The flow id is checked before the lookup; the port prints beside it in hex.
  DPP_CALL(dev_id, "dpp_tm_cgavd_q_map_pp_get", dpp_tm_cgavd_q_map_pp_get(dev_id, flow_id, &port));
  PLIX_COMM_PRINT("flow id: 0x%08x    port id: 0x%08x\n", flow_id, port);
  return 0;
}

u32 dpp_tm_tc_map_flow_get_diag(u32 dev_id, u32 tc) {
  // tc is limited to 0..7.
  DPP_CHK_RANGE(dev_id, tc, 0, 7);
  u32 flow = 0;
  DPP_CALL(dev_id, "dpp_tm_tc_map_flow_get", dpp_tm_tc_map_flow_get(dev_id, tc, &flow));
  PLIX_COMM_PRINT("tc id: 0x%08x    flow id: 0x%08x\n", tc, flow);
  return 0;
}

u32 dpp_tm_cgavd_q_map_pp_set_diag(u32 dev_id, u32 q_start, u32 q_end, u32 pp_id) {
  DPP_CHK_RANGE(dev_id, q_start, 0, DPP_TM_FLOW_ID_MAX);
  DPP_CHK_RANGE(dev_id, q_end, 0, DPP_TM_FLOW_ID_MAX);
  DPP_CHK_RANGE(dev_id, pp_id, 0, DPP_TM_PORT_ID_MAX);
  // An inverted range traces an error and returns 1 before any write. Otherwise every queue from
  // q_start to q_end gets the same port, one driver call per queue.
  if (q_end < q_start) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "error : q_id_s > q_id_e\n");
    return 1;
  }
  for (u32 q = q_start; q <= q_end; ++q)
    DPP_CALL(dev_id, "dpp_tm_cgavd_q_map_pp_set", dpp_tm_cgavd_q_map_pp_set(dev_id, q, pp_id));
  return 0;
}

u32 diag_dpp_tm_cgavd_appoint_que_set(u32 dev_id, u32 que_id) {
  DPP_CHK_RANGE(dev_id, que_id, 0, DPP_TM_FLOW_ID_MAX);
  // Field 0 is written as 1 and field 1 as the queue id, both in row 0 of kRegAppointQue.
  const u32 f[2] = {1, que_id};
  DPP_REG_WR(dev_id, kRegAppointQue, 0, f);
  return 0;
}

u32 diag_dpp_tm_cgavd_itmd(u32 dev_id) {
  DPP_CHK_RANGE(dev_id, dev_id & 0xF, 0, 15);
  u32 r127 = 0, r126 = 0, r125 = 0;
  // All three registers are read before anything is printed; the first failed read returns its
  // code.
  if (u32 rc = reg_read1(__func__, dev_id, kRegItmd0, &r127)) return rc;
  if (u32 rc = reg_read1(__func__, dev_id, kRegItmd1, &r126)) return rc;
  if (u32 rc = reg_read1(__func__, dev_id, kRegItmd2, &r125)) return rc;
  // Offset bit 0 comes from bit 0 of register 126, the bit also shown as ts bit 8.
  const u32 offset = ((r127 & 0xFF) << 1) | (r126 & 1);
  // For example, with r126 bit 0 set and r125's top byte 0x34, ts is 0x134. With r127's low byte
  // 0x12, offset is (0x12 << 1) | 1 = 0x25.
  const u32 ts = ((r126 & 1) << 8) | ((r125 >> 24) & 0xFF);
  // type, dp and tc are bits 15..14, 13..11 and 10..8 of r127.
  PLIX_COMM_PRINT("type: 0x%08x \n", (r127 >> 14) & 0x3);
  PLIX_COMM_PRINT("dp: 0x%08x \n", (r127 >> 11) & 0x7);
  PLIX_COMM_PRINT("tc: 0x%08x \n", (r127 >> 8) & 0x7);
  PLIX_COMM_PRINT("offset: 0x%08x \n", offset);
  // pkt_len, imem_hp and mcode_i_e are bits 30..17, 16..3 and 2..1 of r126.
  PLIX_COMM_PRINT("pkt_len: 0x%08x \n", (r126 >> 17) & 0x3FFF);
  PLIX_COMM_PRINT("imem_hp: 0x%08x \n", (r126 >> 3) & 0x3FFF);
  PLIX_COMM_PRINT("mcode_i_e: 0x%08x \n", (r126 >> 1) & 0x3);
  PLIX_COMM_PRINT("ts: 0x%08x \n", ts);
  // pfc_pri and flow_id are bits 16..14 and 13..0 of r125.
  PLIX_COMM_PRINT("pfc_pri: 0x%08x \n", (r125 >> 14) & 0x7);
  PLIX_COMM_PRINT("flow_id: 0x%08x \n", r125 & 0x3FFF);
  return 0;
}

// ---------------------------------------------------------------------------
// queue manager

u32 diag_dpp_tm_qmu_qlen_full(u32 dev_id, u32 start_q_id, u32 end_q_id) {
  static const char *const head[3] = {"            DPP  TM  QUE  LEN  FULL              \n", kDash49,
                                      "que_id   que_len(KB)\n"};
  // The range listing prints queue lengths in KB, non-zero values only.
  return que_range_list(__func__, dev_id, start_q_id, end_q_id, "input para error: start_q_id>end_q_id !", head,
                        "0x%04x: 0x%08x \n", "dpp_tm_flow_que_len_get", dpp_tm_flow_que_len_get);
}

u32 dpp_tm_flow_que_len_get_diag(u32 dev_id, u32 que_id) {
  DPP_CHK_RANGE(dev_id, que_id, 0, DPP_TM_FLOW_ID_MAX);
  u32 len = 0;
  // The queue is checked against the flow range before the lookup.
  DPP_CALL(dev_id, "dpp_tm_flow_que_len_get", dpp_tm_flow_que_len_get(dev_id, que_id, &len));
  PLIX_COMM_PRINT("current tm cgavd flow_que_id : 0x%08x\n", que_id);
  PLIX_COMM_PRINT("current tm cgavd flow_que_len(KB) : 0x%08x\n", len);
  return 0;
}

u32 dpp_tm_port_que_len_get_diag(u32 dev_id, u32 port_id) {
  DPP_CHK_RANGE(dev_id, port_id, 0, DPP_TM_PORT_ID_MAX);
  u32 len = 0;
  // The port is checked against the port range before the lookup.
  DPP_CALL(dev_id, "dpp_tm_port_que_len_get", dpp_tm_port_que_len_get(dev_id, port_id, &len));
  PLIX_COMM_PRINT("current tm cgavd port_id : 0x%08x\n", port_id);
  PLIX_COMM_PRINT("current tm cgavd port_que_len(KB) : 0x%08x\n", len);
  return 0;
}

u32 dpp_tm_sys_que_len_get_diag(u32 dev_id) {
  u32 len = 0, protocol_len = 0;
  // One getter fills both system lengths.
  DPP_CALL(dev_id, "dpp_tm_sys_que_len_get", dpp_tm_sys_que_len_get(dev_id, &len, &protocol_len));
  PLIX_COMM_PRINT("current tm cgavd sys_len(KB) : 0x%08x\n", len);
  PLIX_COMM_PRINT("current tm cgavd sys_protocol_len(KB) : 0x%08x\n", protocol_len);
  return 0;
}

u32 diag_dpp_tm_qmu_crbal(u32 dev_id, u32 start_q_id, u32 end_q_id) {
  static const char *const head[3] = {"            dpp  tm  que  crbal              \n", kDash49, "que_id   crbal\n"};
  // The same range listing over credit balances, each printed as five hex digits.
  return que_range_list(__func__, dev_id, start_q_id, end_q_id, "input para error: start_q_id>end_q_id !", head,
                        "0x%04x: 0x%05x \n", "dpp_tm_qmu_crbal_value_get", dpp_tm_qmu_crbal_value_get);
}

u32 diag_dpp_tm_qmu_req(u32 dev_id) {
  // Registers are read in this order but printed in another: credit received, CRS normal, CRS off,
  // then enqueue and dequeue. The v indexes follow regs, not the print order.
  const u32 regs[5] = {kRegQmuCreditRecv, kRegQmuEnq, kRegQmuDeq, kRegQmuCrsNormal, kRegQmuCrsOff};
  u32 v[5] = {};
  for (int i = 0; i < 5; ++i)
    if (u32 rc = reg_read1(__func__, dev_id, regs[i], &v[i])) return rc;
  PLIX_COMM_PRINT("            dpp  tm  qmu  req              \n");
  PLIX_COMM_PRINT("%s", kDash67);
  PLIX_COMM_PRINT("qmu rev credit cnt, 0x%08x \n", v[0]);
  PLIX_COMM_PRINT("qmu send crs normal cnt, 0x%08x \n", v[3]);
  PLIX_COMM_PRINT("qmu send crs off cnt, 0x%08x \n", v[4]);
  PLIX_COMM_PRINT("qmu enq packet cnt, 0x%08x \n", v[1]);
  PLIX_COMM_PRINT("qmu deq packet cnt, 0x%08x \n", v[2]);
  PLIX_COMM_PRINT("%s", kDash67);
  return 0;
}

// Gathers the queue's port, flow-level cgavd enable, drop method and TD threshold, then polls the
// credit balance for its ready bit. The per-queue CRS counters are read and printed only if that
// bit is seen.
u32 diag_dpp_tm_que_cfg(u32 dev_id, u32 que_id) {
  DPP_CHK_RANGE(dev_id, que_id, 0, DPP_TM_FLOW_ID_MAX);
  u32 port = 0, en = 0, method = 0, td_th = 0;
  DPP_CALL(dev_id, "dpp_tm_cgavd_q_map_pp_get", dpp_tm_cgavd_q_map_pp_get(dev_id, que_id, &port));
  // Level 0 with no queue id: the enable printed is the flow-level one, not this queue's.
  DPP_CALL(dev_id, "dpp_tm_cgavd_en_get", dpp_tm_cgavd_en_get(dev_id, 0, &en));
  DPP_CALL(dev_id, "dpp_tm_cgavd_method_get", dpp_tm_cgavd_method_get(dev_id, 0, que_id, &method));
  DPP_CALL(dev_id, "dpp_tm_cgavd_td_th_get", dpp_tm_cgavd_td_th_get(dev_id, 0, que_id, &td_th));
  bool ready = false;
  // A poll that misses sleeps even when it is the last one, so five misses cost five sleeps of
  // kCrbalWaitMs.
  for (u32 i = 0; i < kCrbalPolls; ++i) {
    u32 crbal = 0;
    DPP_CALL(dev_id, "dpp_tm_qmu_crbal_value_get", dpp_tm_qmu_crbal_value_get(dev_id, que_id, &crbal));
    if (crbal & kCrbalReadyBit) {
      ready = true;
      break;
    }
    plix_comm_sleep(kCrbalWaitMs);
  }
  u32 normal = 0, off = 0;
  if (ready) {
    // The queue is selected before its two counters are read, and only once the ready bit has been
    // seen.
    DPP_CALL(dev_id, "dpp_tm_qmu_spec_qnum_set", dpp_tm_qmu_spec_qnum_set(dev_id, que_id));
    DPP_CALL(dev_id, "dpp_tm_qmu_spec_q_crs_normal_cnt", dpp_tm_qmu_spec_q_crs_normal_cnt(dev_id, &normal));
    DPP_CALL(dev_id, "dpp_tm_qmu_spec_q_crs_off_cnt", dpp_tm_qmu_spec_q_crs_off_cnt(dev_id, &off));
  }
  PLIX_COMM_PRINT("que to port num, %d \n", port);
  PLIX_COMM_PRINT("que cgavd en, %d \n", en);
  // Method 0 prints TD and 1 prints WRED; any other value prints an error line with the number.
  if (method == 0)
    PLIX_COMM_PRINT("CGAVD method: TD\n");
  else if (method == 1)
    PLIX_COMM_PRINT("CGAVD method: WRED\n");
  else
    PLIX_COMM_PRINT("ERROR: CGAVD method is %d\n", method);
  PLIX_COMM_PRINT("que cgavd td th(KB), 0x%x \n", td_th);
  if (ready) {
    PLIX_COMM_PRINT("crs_normal_num_cnt: 0x%08x\n", normal);
    PLIX_COMM_PRINT("crs_slow_num_cnt: 0x%08x\n", off);
  }
  PLIX_COMM_PRINT("---------------------------------\n\n");
  return 0;
}

namespace {
// dpp_tm_crs_cnt_prt does the printing; the three wrappers differ only in the ids and mode they
// pass.
u32 crs_cnt(const char *fn, u32 dev_id, u32 que_id, u32 ackflow_id, u32 mode) {
  DPP_CALL_F(fn, dev_id, "dpp_tm_crs_cnt_prt", dpp_tm_crs_cnt_prt(dev_id, que_id, ackflow_id, mode));
  return 0;
}
}  // namespace

// Send passes que_id as both ids with mode 1.
u32 diag_dpp_crs_send(u32 dev_id, u32 que_id) { return crs_cnt(__func__, dev_id, que_id, que_id, 1); }
// Receive passes ackflow_id as both ids with mode 2.
u32 diag_dpp_crs_recv(u32 dev_id, u32 ackflow_id) { return crs_cnt(__func__, dev_id, ackflow_id, ackflow_id, 2); }
// Passes both given ids with mode 0.
u32 diag_dpp_crs(u32 dev_id, u32 que_id, u32 ackflow_id) { return crs_cnt(__func__, dev_id, que_id, ackflow_id, 0); }

u32 diag_dpp_tm_qmu_egress_shape(u32 dev_id, u32 port_id) {
  DPP_CHK_RANGE(dev_id, port_id, 0, DPP_TM_PORT_ID_MAX);
  u32 cir = 0, en = 0, token_add_num = 0, token_gap = 0, cbs = 0;
  // Both getters write en. The port-shape call runs second, so the printed enable is the value it
  // leaves.
  DPP_CALL(dev_id, "dpp_tm_qmu_egress_shape_get", dpp_tm_qmu_egress_shape_get(dev_id, port_id, &cir, &en));
  DPP_CALL(dev_id, "dpp_tm_qmu_port_shape_get",
           dpp_tm_qmu_port_shape_get(dev_id, port_id, &token_add_num, &token_gap, &cbs, &en));
  PLIX_COMM_DBGCNT32_PRINT("qmu_egress_shape_en:", en);
  PLIX_COMM_DBGCNT32_PRINT("qmu_egress_shape_cir(Mbps):", cir);
  PLIX_COMM_DBGCNT32_PRINT("qmu_egress_shape_cbs(B):", cbs);
  PLIX_COMM_DBGCNT32_PRINT("qmu_egress_shape_token_add_num:", token_add_num);
  PLIX_COMM_DBGCNT32_PRINT("qmu_egress_shape_token_gap:", token_gap);
  return 0;
}

u32 dpp_tm_qmu_credit_value_get_diag(u32 dev_id) {
  return print_one(__func__, dev_id, "dpp_tm_qmu_credit_value_get", dpp_tm_qmu_credit_value_get,
                   "tm qmu credit value: 0x%08x\n");
}

namespace {
// Two getters of two values each, then four labelled lines.
u32 pair_pair_print(const char *fn, u32 dev_id, const char *c1, u32 (*g1)(u32, u32 *, u32 *), const char *c2,
                    u32 (*g2)(u32, u32 *, u32 *), const char *const fmt[4]) {
  // Both getters run before any print.
  u32 a = 0, b = 0, c = 0, d = 0;
  DPP_CALL_F(fn, dev_id, c1, g1(dev_id, &a, &b));
  DPP_CALL_F(fn, dev_id, c2, g2(dev_id, &c, &d));
  PLIX_COMM_PRINT(fmt[0], a);
  PLIX_COMM_PRINT(fmt[1], b);
  // A null fmt[3] makes fmt[2] a single line with both values, as in the auto-credit "a ~ b"
  // range. Otherwise c and d each get their own line.
  if (fmt[3] == nullptr) {
    PLIX_COMM_PRINT(fmt[2], c, d);
  } else {
    PLIX_COMM_PRINT(fmt[2], c);
    PLIX_COMM_PRINT(fmt[3], d);
  }
  return 0;
}
}  // namespace

// Scan enable and rate come from one getter, the first and last queue from the other.
u32 diag_dpp_tm_qmu_scan_info(u32 dev_id) {
  static const char *const fmt[4] = {"scan en: 0x%08x\n", "scan rate: 0x%08x\n", "firstque: 0x%08x\n",
                                     "lastque:  0x%08x\n"};
  return pair_pair_print(__func__, dev_id, "dpp_tm_qmu_scan_rate_get", dpp_tm_qmu_scan_rate_get,
                         "dpp_tm_qmu_scan_que_range_get", dpp_tm_qmu_scan_que_range_get, fmt);
}

// The auto-credit queue range prints on one line because fmt[3] is null.
u32 diag_dpp_tm_qmu_auto_credit_info(u32 dev_id) {
  static const char *const fmt[4] = {"auto crdt en: 0x%08x(0:disable 1:enable)\n", "auto crdt rate: 0x%08x(clk num)\n",
                                     "auto crdt que range: 0x%08x  ~  0x%08x\n", nullptr};
  return pair_pair_print(__func__, dev_id, "dpp_tm_qmu_auto_credit_rate_get", dpp_tm_qmu_auto_credit_rate_get,
                         "dpp_tm_qmu_auto_credit_que_get", dpp_tm_qmu_auto_credit_que_get, fmt);
}

// ---------------------------------------------------------------------------
// scheduler resource map and hierarchy walks

namespace {
// One scheduler type of the map: its count line and, when it has schedulers,
// its id line.
void wfqfq_type(const char *count_fmt, u32 count, u32 first, u32 step, u32 last, const char *ids_fmt) {
  // The count line always prints. The id line, shown only for a non-zero count, gives first, first
  // + step, first + 2 * step and last.
  PLIX_COMM_PRINT(count_fmt, count);
  if (count != 0) PLIX_COMM_PRINT(ids_fmt, first, first + step, first + 2 * step, last);
}
}  // namespace

u32 diag_dpp_tm_crdt_wfqfq(u32 dev_id) {
  u32 r185[1] = {}, r186[2] = {}, r187[2] = {}, r188[2] = {};
  // Each end register is read from row 0 into a buffer sized to its field count.
  DPP_REG_RD(dev_id, kRegSpEnd, 0, r185);
  DPP_REG_RD(dev_id, kRegFqWfqEnd, 0, r186);
  DPP_REG_RD(dev_id, kRegFq2Wfq2End, 0, r187);
  DPP_REG_RD(dev_id, kRegFq4Wfq4End, 0, r188);
  const u32 sp = r185[0], fq = r186[0], wfq = r186[1], fq2 = r187[0], wfq2 = r187[1], fq4 = r188[0],
            wfq4 = r188[1];
  struct Check {
    bool ok;
    u32 val0, val1;
  };
  // Each entry pairs a condition with the two values traced if it fails. The list is scanned in
  // order, and the first failure returns PLIX_ERR_BELOW_MIN before anything is printed. Each
  // ordering check precedes the difference check that relies on it; for example, sp <= wfq is
  // tested before wfq - sp.
  const Check checks[] = {
      {sp <= 0x1FFFFFFF, sp, 8},
      {sp <= wfq, sp, wfq},
      {wfq - sp <= 0x1FFFFFFF, wfq - sp, 8},
      {wfq <= wfq2, wfq, wfq2},
      {wfq2 - wfq <= 0x3FFFFFFF, wfq2 - wfq, 4},
      {wfq2 <= wfq4, wfq2, wfq4},
      {static_cast<int32_t>(wfq4 - wfq2) >= 0, wfq4 - wfq2, 2},
      {wfq4 <= 1152, wfq4, 1152},
      {fq <= 0x1FFFFFFF, fq, 8},
      {fq <= fq2, fq, fq2},
      {fq2 - fq <= 0x3FFFFFFF, fq2 - fq, 4},
      {fq2 <= fq4, fq2, fq4},
      {static_cast<int32_t>(fq4 - fq2) >= 0, fq4 - fq2, 2},
      {fq4 <= 2048, fq4, 2048},
  };
  for (const Check &c : checks) {
    if (!c.ok) {
      PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, DPP_MODULE_PATH, __LINE__, c.val0, c.val1, __func__);
      return PLIX_ERR_BELOW_MIN;
    }
  }
  // Title and other strings of the map come from dpp_tm_gbk.inc.
  PLIX_COMM_PRINT("%s", kGbkWfqfqTitle);
  PLIX_COMM_PRINT("%s\n", kDash49);
  // fq counts groups of eight, so fq ids run from 0 to 8 * fq - 1.
  PLIX_COMM_PRINT(kGbkFqHead, 8 * fq);
  if (fq != 0) PLIX_COMM_PRINT(kGbkFqIds, 8 * fq - 1);
  // For example, fq 2 and fq2 3 give fq2_num 4 * (3 - 2) = 4 and ids 16, 18, 20, 22: first 8 * 2,
  // step 2, last 8 * 3 - 2.
  wfqfq_type("fq2_num: %d \n", 4 * (fq2 - fq), 8 * fq, 2, 8 * fq2 - 2, kGbkIds);
  wfqfq_type("fq4_num: %d \n", 2 * (fq4 - fq2), 8 * fq2, 4, 8 * fq4 - 4, kGbkIds);
  // fq8 fills the rest, from 8 * fq4 up to 0x3FF8 in steps of 8, with count 2048 - fq4.
  wfqfq_type("fq8_num: %d \n", 2048 - fq4, 8 * fq4, 8, 0x3FF8, kGbkIds8);
  // The sp and wfq side uses the same layout offset by 0x4000, so sp ids run from 0x4000 to 0x4000
  // + 8 * sp - 1.
  PLIX_COMM_PRINT(kGbkSpHead, 8 * sp);
  if (sp != 0) PLIX_COMM_PRINT(kGbkSpIds, 0x4000 + 8 * sp - 1);
  // wfq ids are consecutive (step 1), eight per group counted between sp and wfq.
  wfqfq_type("wfq_num: %d \n", 8 * (wfq - sp), 0x4000 + 8 * sp, 1, 0x4000 + 8 * wfq - 1, kGbkIds);
  wfqfq_type("wfq2_num: %d \n", 4 * (wfq2 - wfq), 0x4000 + 8 * wfq, 2, 0x4000 + 8 * wfq2 - 2, kGbkIds);
  wfqfq_type("wfq4_num: %d \n", 2 * (wfq4 - wfq2), 0x4000 + 8 * wfq2, 4, 0x4000 + 8 * wfq4 - 4, kGbkIds);
  // wfq8 fills the rest up to 0x63F8, with count 1152 - wfq4.
  wfqfq_type("wfq8_num: %d \n", 1152 - wfq4, 0x4000 + 8 * wfq4, 8, 0x63F8, kGbkIds8);
  PLIX_COMM_PRINT("%s", kDash49);
  return 0;
}

namespace {
// The flow's two records and its start link; *done is set when the flow (or
// its e-part in mode 1) is not linked, after the not-in-list line.
struct FlowStart {
  std::array<u32, 3> rec{}, rec_e{};
  u32 start_link = 0;
};
// Reads the flow record. If it is linked, this optionally reads the flow db enable, waits wait_ms,
// reads the e-record at ackflow_id + DPP_TM_FLOW_E_OFFSET, and picks the start link: record field
// 0 in mode 0, e-record field 0 in mode 1. The return value is a read error or 0; *done tells the
// caller to stop with 0.
u32 flow_start(const char *fn, u32 dev_id, u32 ackflow_id, u32 mode, u32 wait_ms, FlowStart *fs, bool *done,
               u32 *db_en_out) {
  *done = false;
  if (u32 rc = flow_record_get(fn, dev_id, ackflow_id, &fs->rec)) return rc;
  // An unlinked flow stops here, so rec_e and *db_en_out keep their zero values.
  if (fs->rec[0] == DPP_TM_LINK_NONE) {
    *done = true;
    return not_in_list(ackflow_id);
  }
  // Passing nullptr skips this read. diag_dpp_tm_shape passes nullptr because it reads the enable
  // itself. db_mode is discarded here.
  if (db_en_out != nullptr) {
    u32 db_mode = 0;
    DPP_CALL_F(fn, dev_id, "dpp_tm_shape_flow_db_en_get", dpp_tm_shape_flow_db_en_get(dev_id, db_en_out, &db_mode));
  }
  // The wait falls between the record read and the e-record read: kCrdtSchWaitMs from
  // diag_dpp_tm_crdt_sch, 0 from diag_dpp_tm_shape.
  if (wait_ms != 0) plix_comm_sleep(wait_ms);
  if (u32 rc = flow_record_get(fn, dev_id, ackflow_id + DPP_TM_FLOW_E_OFFSET, &fs->rec_e)) return rc;
  fs->start_link = mode == 0 ? fs->rec[0] : fs->rec_e[0];
  // In mode 0 an unlinked e-part is not tested, because the walk starts from the main record.
  if (mode == 1 && fs->start_link == DPP_TM_LINK_NONE) {
    *done = true;
    return not_in_list(ackflow_id + DPP_TM_FLOW_E_OFFSET);
  }
  return 0;
}
}  // namespace

// Needs a chain that reaches a port. A flow that is unlinked, or still unlinked to a port after
// five levels, prints the not-in-list line and returns 0.
u32 diag_dpp_tm_crdt_sch(u32 dev_id, u32 ackflow_id, u32 mode) {
  const char *fn = __func__;
  DPP_CHK_RANGE(dev_id, ackflow_id, 0, DPP_TM_FLOW_ID_MAX);
  DPP_CHK_RANGE(dev_id, mode, 0, 1);
  FlowStart fs;
  bool done = false;
  u32 db_en = 0;
  if (u32 rc = flow_start(fn, dev_id, ackflow_id, mode, kCrdtSchWaitMs, &fs, &done, &db_en)) return rc;
  if (done) return 0;
  CrdtChain chain;
  if (u32 rc = crdt_walk(fn, dev_id, fs.start_link, &chain)) return rc;
  // Covers both an unlinked chain and five levels without a port.
  if (!chain.port_found) return not_in_list(ackflow_id);
  u32 weight = 0, sp_id = 0;
  // Weight and sp id of the port the walk reached.
  DPP_CALL(dev_id, "dpp_tm_crdt_pp_para_get", dpp_tm_crdt_pp_para_get(dev_id, chain.port, &weight, &sp_id));
  PLIX_COMM_PRINT("                        diag_dpp_tm_crdt_sch                        \n");
  PLIX_COMM_PRINT("%s", kDash68nn);
  PLIX_COMM_PRINT("PORT:\n");
  PLIX_COMM_PRINT("     port_num:       %d\n", chain.port);
  PLIX_COMM_PRINT("       weight:       %d\n", weight);
  PLIX_COMM_PRINT("        sp_id:       %d\n\n", sp_id);
  // Levels print from the highest (nearest the port) down to 1. levels is at least 1 whenever a
  // port was found, and the unsigned loop ends when level 1 is decremented to 0.
  for (u32 level = chain.levels; level >= 1; --level) {
    SchType t;
    // The SE id of this level is re-derived from the chain; its type gives the base, offset and
    // name for the se_id line.
    if (u32 rc = sch_type_get(fn, dev_id, level_se_id(chain, fs.start_link, level), &t)) return rc;
    const SePara &se = chain.se[level];
    PLIX_COMM_PRINT("LEVEL_%d:\n", level);
    PLIX_COMM_PRINT("se_id = 0x%x +%d (%s)\n", t.base, t.offset, sch_type_name(t.type));
    PLIX_COMM_PRINT("    last_link:         0x%x\n", se.last_link);
    PLIX_COMM_PRINT("    se_insw:           %d\n", se.se_insw);
    PLIX_COMM_PRINT("    cp_token_en:       %d\n", se.cp_token_en);
    PLIX_COMM_PRINT("    weight:            %d\n", se.weight);
    PLIX_COMM_PRINT("    sp_id:             %d\n\n", se.sp_id);
  }
  // The flow's own record and its e-record print last, with db_en between them.
  PLIX_COMM_PRINT("ackflow:\n");
  PLIX_COMM_PRINT("flow_id =  %d\n", ackflow_id);
  PLIX_COMM_PRINT("    last_link:           0x%x\n", fs.rec[0]);
  PLIX_COMM_PRINT("    weight:              %d\n", fs.rec[1]);
  PLIX_COMM_PRINT("    sp_id:               %d\n\n", fs.rec[2]);
  PLIX_COMM_PRINT("    db_token_en:         %d\n", db_en);
  PLIX_COMM_PRINT("flow_id_e = %d\n", ackflow_id + DPP_TM_FLOW_E_OFFSET);
  PLIX_COMM_PRINT("    last_link_e:         0x%x\n", fs.rec_e[0]);
  PLIX_COMM_PRINT("    weight_e:            %d\n", fs.rec_e[1]);
  PLIX_COMM_PRINT("    sp_id_e:             %d\n\n", fs.rec_e[2]);
  return 0;
}

// Reads the flow db enable and the flow's two shaping parameter sets (index 0 and 1) first, then
// finds the start link with no wait and walks the chain. It prints the port's shaping, each
// level's shaping from the top down, then the flow's buckets.
u32 diag_dpp_tm_shape(u32 dev_id, u32 ackflow_id, u32 mode) {
  const char *fn = __func__;
  DPP_CHK_RANGE(dev_id, ackflow_id, 0, DPP_TM_FLOW_ID_MAX);
  DPP_CHK_RANGE(dev_id, mode, 0, 1);
  u32 db_en = 0, db_mode = 0, tbl_c = 0, tbl_e = 0;
  Bucket c{}, e{};
  DPP_CALL(dev_id, "dpp_tm_shape_flow_db_en_get", dpp_tm_shape_flow_db_en_get(dev_id, &db_en, &db_mode));
  DPP_CALL(dev_id, "dpp_tm_shape_flow_para_get",
           dpp_tm_shape_flow_para_get(dev_id, ackflow_id, 0, &tbl_c, &c.rate, &c.burst));
  DPP_CALL(dev_id, "dpp_tm_shape_flow_para_get",
           dpp_tm_shape_flow_para_get(dev_id, ackflow_id, 1, &tbl_e, &e.rate, &e.burst));
  FlowStart fs;
  bool done = false;
  if (u32 rc = flow_start(fn, dev_id, ackflow_id, mode, 0, &fs, &done, nullptr)) return rc;
  if (done) return 0;
  CrdtChain chain;
  if (u32 rc = crdt_walk(fn, dev_id, fs.start_link, &chain)) return rc;
  // Only an unlinked chain ends here; a chain of five levels without a port continues.
  if (chain.unlinked) return not_in_list(ackflow_id);
  // Five levels without a port: the walk goes on with port 0xFFFF and a sixth level.
  const u32 top = chain.port_found ? chain.levels : kCrdtWalkLevels + 1;
  u32 pp[3] = {};  // pir, pbs, en
  // pp holds pir, pbs and en of chain.port.
  DPP_CALL(dev_id, "dpp_tm_shape_pp_para_get", dpp_tm_shape_pp_para_get(dev_id, chain.port, pp));
  PLIX_COMM_PRINT("                        diag_dpp_tm_shape                        \n");
  PLIX_COMM_PRINT("%s", kDash68nn);
  PLIX_COMM_PRINT("PORT:\n");
  PLIX_COMM_PRINT("    pp_id= %d\n", chain.port);
  PLIX_COMM_PRINT("    pir:    %010d  (Kbps)\n", pp[0]);
  PLIX_COMM_PRINT("    pbs:    %010d  (KB)\n", pp[1]);
  PLIX_COMM_PRINT("    en:     %d  \n\n", pp[2]);
  for (u32 level = top; level >= 1; --level) {
    // A level above kCrdtWalkLevels, possible only when top is kCrdtWalkLevels + 1, traces the
    // level and returns PLIX_ERR_BELOW_MIN after the port lines have already printed.
    if (level > kCrdtWalkLevels) {
      PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%x] INVALID] [max=0x%x] ! FUNCTION :%s !\n",
                                DPP_MODULE_PATH, __LINE__, kCrdtWalkLevels, kCrdtWalkLevels - 1, fn);
      return PLIX_ERR_BELOW_MIN;
    }
    SchType t;
    if (u32 rc = sch_type_get(fn, dev_id, level_se_id(chain, fs.start_link, level), &t)) return rc;
    u32 tbl = 0;
    Bucket p{};
    // Shaping is read for the group base t.base rather than the SE id itself; index 0 is printed
    // as pir/pbs.
    DPP_CALL(dev_id, "dpp_tm_shape_se_para_get", dpp_tm_shape_se_para_get(dev_id, t.base, 0, &tbl, &p.rate, &p.burst));
    PLIX_COMM_PRINT("LEVEL_%d:\n", level);
    PLIX_COMM_PRINT("        se_id = 0x%x +%d (%s)\n", t.base, t.offset, sch_type_name(t.type));
    PLIX_COMM_PRINT(level == 1 ? "        para_tbl_id:    %010d\n" : "        para_tbl_id:    %010d \n", tbl);
    PLIX_COMM_PRINT("        pir:    %010d  (Kbps)\n", p.rate);
    PLIX_COMM_PRINT("        pbs:    %010d  (KB)\n\n", p.burst);
    // A group of eight also prints a second set, index 1, as cir/cbs, reusing tbl and p.
    if (t.num == 8) {
      DPP_CALL(dev_id, "dpp_tm_shape_se_para_get",
               dpp_tm_shape_se_para_get(dev_id, t.base, 1, &tbl, &p.rate, &p.burst));
      PLIX_COMM_PRINT("        para_tbl_id:    %010d\n", tbl);
      PLIX_COMM_PRINT("        cir:    %010d  (Kbps)\n", p.rate);
      PLIX_COMM_PRINT("        cbs:    %010d  (KB)\n\n", p.burst);
    }
  }
  PLIX_COMM_PRINT("FLOW:====================================\n");
  PLIX_COMM_PRINT("   flow_id:     %d\n", ackflow_id);
  PLIX_COMM_PRINT("para_tbl_id:    %d  \n", tbl_c);
  PLIX_COMM_PRINT("        cir:    %d  (Kbps)\n", c.rate);
  PLIX_COMM_PRINT("        cbs:    %d  (KB)\n\n", c.burst);
  PLIX_COMM_PRINT(" flow_db_en:    %d\n", db_en);
  PLIX_COMM_PRINT("    para_tbl_id:    %d  \n", tbl_e);
  // A non-zero db_mode labels the e bucket pir/pbs, zero labels it eir/ebs; the values printed are
  // the same.
  PLIX_COMM_PRINT(db_mode != 0 ? "            pir:    %d  (Kbps)\n" : "            eir:    %d  (Kbps)\n", e.rate);
  PLIX_COMM_PRINT(db_mode != 0 ? "            pbs:    %d  (KB)\n\n" : "            ebs:    %d  (KB)\n\n", e.burst);
  PLIX_COMM_PRINT("-------------------------------------------------------------------\n");
  return 0;
}

// ---------------------------------------------------------------------------
// credit counters, shaping parameters, port ready

u32 diag_dpp_tm_crdt_sch_pp(u32 dev_id, u32 pp_id) {
  DPP_CHK_RANGE(dev_id, pp_id, 0, DPP_TM_PORT_ID_MAX);
  u32 weight = 0, sp_mapping = 0;
  // Same port getter as diag_dpp_tm_crdt_sch, with the second value shown as sp_mapping.
  DPP_CALL(dev_id, "dpp_tm_crdt_pp_para_get", dpp_tm_crdt_pp_para_get(dev_id, pp_id, &weight, &sp_mapping));
  PLIX_COMM_PRINT("pp id: %d\n", pp_id);
  PLIX_COMM_PRINT("        weight: %d\n", weight);
  PLIX_COMM_PRINT("    sp_mapping: %d\n", sp_mapping);
  return 0;
}

u32 diag_dpp_tm_flow_ack(u32 dev_id, u32 ackflow_id) {
  DPP_CHK_RANGE(dev_id, ackflow_id, 0, DPP_TM_FLOW_ID_MAX);
  // The sixteen counted flows always lie inside the flow range.
  const u32 first = ackflow_id < DPP_TM_FLOW_ID_MAX + 1 - kAckflowWindow ? ackflow_id
                                                                          : DPP_TM_FLOW_ID_MAX + 1 - kAckflowWindow;
  // first is clamped so the window stays in range. With maximum M and ackflow_id M - 3, the
  // selectors get M - 15 through M. Select register k receives first + k, and a failed write
  // returns before the driver diagnostic runs.
  for (u32 k = 0; k < kAckflowWindow; ++k)
    if (u32 rc = reg_write1(__func__, dev_id, kRegAckflowSel0 + k, first + k)) return rc;
  // Runs only after all sixteen selectors have been written.
  DPP_CALL(dev_id, "dpp_tm_crdt_ackcnt_diag", dpp_tm_crdt_ackcnt_diag(dev_id, kAckcntTimes));
  return 0;
}

u32 diag_dpp_tm_crdt_traffic_diag(u32 dev_id, u32 ackflow_s, u32 ackflow_e, u32 sleep_time_ms) {
  // The arguments go to the driver unchecked.
  DPP_CALL(dev_id, "dpp_etm_crdt_traffic_diag", dpp_etm_crdt_traffic_diag(dev_id, ackflow_s, ackflow_e, sleep_time_ms));
  return 0;
}

u32 diag_dpp_tm_crdt_port_congest_credit_cnt(u32 dev_id, u32 port) {
  DPP_CHK_RANGE(dev_id, port, 0, DPP_TM_PORT_ID_MAX);
  // The port is written to the select register before the counters are read, and it prints as the
  // first line.
  if (u32 rc = reg_write1(__func__, dev_id, kRegCongestPortSel, port)) return rc;
  return print_counters<2>(__func__, dev_id, "               diag_dpp_tm_crdt_port_congest_credit_cnt               \n",
                           {{{"crdt recv port congest_credit_cnt", kRegPortCongestRecv},
                             {"crdt send port congest_credit_cnt", kRegPortCongestSend}}},
                           "crdt recv and send port", port);
}

u32 diag_dpp_tm_crdt_congest_credit_cnt(u32 dev_id) {
  // No selector, so the header and two counter lines are all that print.
  return print_counters<2>(__func__, dev_id, "               diag_dpp_tm_crdt_congest_credit_cnt                    \n",
                           {{{"crdt recv congest_credit_cnt", kRegCongestRecv},
                             {"crdt send congest_credit_cnt", kRegCongestSend}}});
}

u32 diag_dpp_tm_crdt_no_credit_cnt(u32 dev_id) {
  // No selector, so only the two counter lines print.
  return print_counters<2>(__func__, dev_id, "                  diag_dpp_tm_crdt_no_credit_cnt                      \n",
                           {{{"no_credit_cnt1", kRegNoCredit1}, {"no_credit_cnt2", kRegNoCredit2}}});
}

u32 diag_dpp_tm_crdt_crs_cnt(u32 dev_id) {
  // No selector, so only the two totals print.
  return print_counters<2>(__func__, dev_id, "                       diag_dpp_tm_crdt_crs_cnt                       \n",
                           {{{"out_all_crs_normal_cnt", kRegCrsNormalAll}, {"out_all_crs_off_cnt", kRegCrsOffAll}}});
}

u32 diag_dpp_tm_crdt_que_crs_cnt(u32 dev_id, u32 que_id) {
  DPP_CHK_RANGE(dev_id, que_id, 0, DPP_TM_FLOW_ID_MAX);
  // The queue is written to its select register before the three counters, including the QMU CRS
  // end state, are read.
  if (u32 rc = reg_write1(__func__, dev_id, kRegQueCrsSel, que_id)) return rc;
  return print_counters<3>(__func__, dev_id, "                   diag_dpp_tm_crdt_que_crs_cnt                       \n",
                           {{{"out_que_crs_normal_cnt", kRegCrsNormalQue},
                             {"out_que_crs_off_cnt", kRegCrsOffQue},
                             {"qmu_crs_end_state", kRegQmuCrsEndState}}},
                           "crs_que_id", que_id);
}

u32 diag_dpp_tm_shape_pp(u32 dev_id, u32 port_num) {
  DPP_CHK_RANGE(dev_id, port_num, 0, DPP_TM_PORT_ID_MAX);
  u32 p[3] = {};  // cir, cbs, c_en
  // The port's parameters arrive as cir, cbs and c_en.
  DPP_CALL(dev_id, "dpp_tm_shape_pp_para_get", dpp_tm_shape_pp_para_get(dev_id, port_num, p));
  PLIX_COMM_PRINT("                        diag_dpp_tm_shape_pp                        \n");
  PLIX_COMM_PRINT("%s", kDash68nn);
  PLIX_COMM_PRINT("Port_Num : %d\n", port_num);
  PLIX_COMM_PRINT("     shap_pp_para.cir= %010d (Kb)\n", p[0]);
  PLIX_COMM_PRINT("     shap_pp_para.cbs= %010d (KB)\n", p[1]);
  PLIX_COMM_PRINT("     shap_pp_para.c_en= %d\n", p[2]);
  return 0;
}

u32 diag_dpp_tm_shape_para(u32 dev_id, u32 para_index) {
  DPP_CHK_RANGE(dev_id, para_index, 0, DPP_TM_SHAPE_PARA_MAX);
  u32 p[3] = {};  // cir, cbs, num
  DPP_CALL(dev_id, "dpp_tm_shape_para_get", dpp_tm_shape_para_get(dev_id, para_index, p));
  PLIX_COMM_PRINT("                        diag_dpp_tm_shape_para                        \n");
  PLIX_COMM_PRINT("%s", kDash68nn);
  // The table is named by index: below 1152 is flow, 1152..2175 (1024 entries) is FQ, and above
  // that is WFQ/SP.
  PLIX_COMM_PRINT("%s", para_index < 1152   ? "ETM FLOW PARA TBL:\n"
                        : para_index <= 2175 ? "ETM FQ PARA TBL:\n"
                                             : "ETM WFQ/SP PARA TBL:\n");
  PLIX_COMM_PRINT("     para_index : %d\n", para_index);
  PLIX_COMM_PRINT("     shape_cir= %010d (Kb)\n", p[0]);
  PLIX_COMM_PRINT("     shape_cbs= %010d (KB)\n", p[1]);
  PLIX_COMM_PRINT("     shape_num= %d\n", p[2]);
  return 0;
}

u32 diag_dpp_tm_flow_shap_para(u32 dev_id, u32 flow_id_start, u32 flow_id_end) {
  DPP_CHK_RANGE(dev_id, dev_id & 0xF, 0, 15);
  // The flow ids are not range-checked. A reversed range prints the error text, which has no
  // newline, and returns 1.
  if (flow_id_end < flow_id_start) {
    PLIX_COMM_PRINT("input para error: flow_id_start>flow_id_end !");
    return 1;
  }
  PLIX_COMM_PRINT("            DPP  TM  FLOW  SHAP  PARA              \n");
  PLIX_COMM_PRINT("%s", kDash49);
  PLIX_COMM_PRINT("que_id       cir(KB)         cbs(KB)          eir(KB)          ebs(KB)\n");
  // A 64-bit counter so that an end of 0xFFFFFFFF ends.
  for (u64 f = flow_id_start; f <= flow_id_end; ++f) {
    const u32 flow = static_cast<u32>(f);
    u32 c[2] = {}, e[2] = {};  // rate, burst
    // Index 0 fills c and index 1 fills e, each as rate and burst, giving the cir/cbs and eir/ebs
    // columns.
    DPP_CALL(dev_id, "dpp_tm_shape_flow_para_array_get", dpp_tm_shape_flow_para_array_get(dev_id, flow, 0, c));
    DPP_CALL(dev_id, "dpp_tm_shape_flow_para_array_get", dpp_tm_shape_flow_para_array_get(dev_id, flow, 1, e));
    PLIX_COMM_PRINT("0x%04x:   %10d    %10d     %10d     %10d \n", flow, c[0], c[1], e[0], e[1]);
  }
  PLIX_COMM_PRINT("%s", kDash49);
  return 0;
}

u32 diag_dpp_tm_cfgmt_fc_mode_para(u32 dev_id) {
  DPP_CHK_RANGE(dev_id, dev_id & 0xF, 0, 15);
  u32 mode = 0;
  DPP_CALL(dev_id, "dpp_tm_cfgmt_fc_mode_get", dpp_tm_cfgmt_fc_mode_get(dev_id, &mode));
  // The header string comes from dpp_tm_gbk.inc.
  PLIX_COMM_PRINT("%s", kGbkFcMode);
  PLIX_COMM_PRINT("tm fc mode: %d \n", mode);
  PLIX_COMM_PRINT("---------------------------------\n\n");
  return 0;
}

u32 diag_dpp_tm_cmdsch_rd_cmd_aful_th_prt(u32 dev_id) {
  // Single-value print of the command-scheduler read threshold.
  return print_one(__func__, dev_id, "dpp_tm_cmdsch_rd_cmd_aful_th_get", dpp_tm_cmdsch_rd_cmd_aful_th_get,
                   "dpp_tm_cmdsch_rd_cmd_aful_th_get = %d\n");
}

u32 diag_dpp_tm_imem_deq_rd_fifo_aful_th_prt(u32 dev_id) {
  // Single-value print of the IMEM dequeue FIFO threshold.
  return print_one(__func__, dev_id, "dpp_tm_imem_deq_rd_fifo_aful_th_get", dpp_tm_imem_deq_rd_fifo_aful_th_get,
                   "dpp_tm_imem_deq_rd_fifo_aful_th_get = %d\n");
}

namespace {
// Prints every port from 0 to DPP_TM_PORT_ID_MAX, one getter call and one line per port.
u32 olif_ports(const char *fn, u32 dev_id, const char *callee, u32 (*get)(u32, u32, u32 *), const char *fmt) {
  for (u32 port = 0; port <= DPP_TM_PORT_ID_MAX; ++port) {
    u32 v = 0;
    DPP_CALL_F(fn, dev_id, callee, get(dev_id, port, &v));
    PLIX_COMM_PRINT(fmt, port, v);
  }
  return 0;
}
}  // namespace

u32 diag_dpp_tm_olif_port_rdy_mask_prt(u32 dev_id) {
  // Per-port ready mask through olif_ports.
  return olif_ports(__func__, dev_id, "dpp_tm_olif_port_rdy_mask_get", dpp_tm_olif_port_rdy_mask_get,
                    "tm_olif_mask_rdy port: %d, status %d\n");
}

u32 diag_dpp_tm_olif_port_rdy_cfg_prt(u32 dev_id) {
  // Per-port ready configuration through olif_ports.
  return olif_ports(__func__, dev_id, "dpp_tm_olif_port_rdy_cfg_get", dpp_tm_olif_port_rdy_cfg_get,
                    "tm_olif_cfg_rdy port: %d, cfg %d\n");
}

// ---------------------------------------------------------------------------
// help

u32 dpp_tm_help(void) {
  // The help text lines come from dpp_tm_help.inc.
  static const char *const lines[] = {
#include "dpp_tm_help.inc"
  };
  // Each line prints through "%s", so any percent signs in the text appear as written.
  for (const char *line : lines) PLIX_COMM_PRINT("%s", line);
  return 0;
}

