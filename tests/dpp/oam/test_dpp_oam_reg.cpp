// Every single-register OAM setting: register, row and value moved, range
// edges, clamps and masks, null outputs and failed reads.
#include "dpp_oam.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

// The kind decides which edge each setting is tested on: Range settings refuse any value above
// max, Clamp settings store max in place of a larger value, and Byte settings keep only the low
// eight bits. Any settings are only tested with a value that fits every kind.
enum class Kind { Any, Range, Clamp, Byte };

// One row per single-register setting. The setter and the getter both take the device id first,
// and the value always travels in field 0, row 0 of reg.
struct Setting {
  const char *name;
  u32 (*set)(u32, u32);
  u32 (*get)(u32, u32 *);  // null: setter only
  u32 reg;
  Kind kind;
  u32 max;  // range maximum or clamp limit
};

// The name is both pasted into the function names and turned into a string. The tests build the
// expected error traces from that string, so it must spell the function's middle part exactly as
// the driver prints it.
#define SETTING(n, reg, kind, max) {#n, dpp_oam_##n##_set, dpp_oam_##n##_get, reg, Kind::kind, max}
const Setting kSettings[] = {
    SETTING(global_chk_en, 1850, Range, 1),
    SETTING(global_ma_chk_en, 1852, Any, 0),
    SETTING(global_tx_en, 1848, Any, 0),
    SETTING(global_tst_rx_en, 1905, Any, 0),
    SETTING(global_2544_en, 1951, Any, 0),
    SETTING(global_bfd_debug_en, 1877, Any, 0),
    SETTING(tx_session_grading, 1857, Range, 7),
    SETTING(chk_session_grading, 1858, Range, 7),
    SETTING(ma_chk_session_grading, 1859, Range, 7),
    SETTING(pkt_session_grading, 1860, Range, 7),
    SETTING(total_chk_num, 1851, Any, 0),
    SETTING(total_ma_chk_num, 1853, Any, 0),
    SETTING(total_tx_num, 1849, Any, 0),
    SETTING(bfd_first_chk_time, 516, Clamp, 520000),
    SETTING(tpbfd_first_chk_time, 1955, Clamp, 520000),
    SETTING(ethccm_first_chk_time, 1956, Clamp, 520000),
    SETTING(tpccm_first_chk_time, 1957, Clamp, 520000),
    SETTING(stat_tx_en, 1854, Any, 0),
    SETTING(stat_rec_en, 1855, Any, 0),
    SETTING(stat_fc_mask, 1856, Range, 1),
    SETTING(fst_swch_type, 1916, Any, 0),
    SETTING(pon_ti_sd_en, 1932, Byte, 0),
    SETTING(pon_ti_los_en, 1933, Byte, 0),
    {"frequency", dpp_oam_frequency_set, nullptr, 1915, Kind::Any, 0},
};
#undef SETTING

struct Getter {
  const char *name;
  u32 (*get)(u32, u32 *);
  u32 reg;
};

// Getters without a row argument, settings included.
std::vector<Getter> all_getters() {
  // These five are read-only status registers with no setter, so they cannot come from kSettings.
  std::vector<Getter> g = {
      {"int_ram_init", dpp_oam_int_ram_init_get, 1876},
      {"2544_txinfo_ram_init", dpp_oam_2544_txinfo_ram_init_get, 1948},
      {"pon_regist_status", dpp_oam_pon_regist_status_get, 1924},
      {"int0_region_status", dpp_oam_int0_region_status_get, 1886},
      {"int1_region_status", dpp_oam_int1_region_status_get, 1887},
  };
  // The entry without a getter ("frequency") is skipped, so every Getter in the vector has a
  // callable get.
  for (const Setting &s : kSettings)
    if (s.get) g.push_back({s.name, s.get, s.reg});
  return g;
}

// A member addressed by row. The getter takes the device, the row and the output. Rows 0 to
// max_row are accepted, and max_row + 1 is the first one refused.
struct RowMember {
  const char *name;
  u32 (*get)(u32, u32, u32 *);
  u32 (*clr)(u32, u32);  // null: no clear
  u32 reg;
  u32 max_row;
};

const RowMember kRowMembers[] = {
    {"int0_regist_status", dpp_oam_int0_regist_status_get, nullptr, 1884, 3},
    {"int1_regist_status", dpp_oam_int1_regist_status_get, nullptr, 1885, 3},
    {"tst_tx_stat", dpp_oam_tst_tx_stat_get, dpp_oam_tst_tx_stat_clr, 1990, 9},
    {"tst_rx_stat", dpp_oam_tst_rx_stat_get, dpp_oam_tst_rx_stat_clr, 1991, 9},
    {"tst_lost_stat", dpp_oam_tst_lost_stat_get, dpp_oam_tst_lost_stat_clr, 1992, 9},
};

// A trigger takes only the device id. The tests expect it to write the single field value 1 into
// row 0 of reg.
struct Trigger {
  const char *name;
  u32 (*fn)(u32);
  u32 reg;
};

const Trigger kTriggers[] = {
    {"groupnum_ram_clr", dpp_oam_groupnum_ram_clr, 1871},
    {"index_ram0_clr", dpp_oam_index_ram0_clr, 1872},
    {"index_ram1_clr", dpp_oam_index_ram1_clr, 1873},
    {"int0_ram_clr", dpp_oam_int0_ram_clr, 1874},
    {"int1_ram_clr", dpp_oam_int1_ram_clr, 1875},
    {"int_clr", dpp_oam_int_clr, 1880},
    {"pon_ram_clr", dpp_oam_pon_ram_clr, 1923},
    {"2544_txinfo_ram_clr", dpp_oam_2544_txinfo_ram_clr, 1947},
    {"2544_all_stat_clr", dpp_oam_2544_all_stat_clr, 1952},
    {"cnt_clr", dpp_oam_cnt_clr, 1987},
};

class OamRegTest : public NpModuleTest {};

// The one access a member made: operation, register, row and fields.
void expect_only_access(Op op, u32 reg, u32 row, u32 value, const char *who) {
  // The journal holds every register access since the last journal_clear. Exactly one entry is
  // required, so a hidden extra read or write also fails the check.
  const auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 1u) << who;
  EXPECT_EQ(j[0].op, op) << who;
  EXPECT_EQ(j[0].reg, reg) << who;
  EXPECT_EQ(j[0].m, 0u) << who;
  EXPECT_EQ(j[0].n, row) << who;
  EXPECT_EQ(j[0].fields, std::vector<u32>{value}) << who;
  // The access must be made with no mutex held.
  EXPECT_EQ(j[0].held_mutexes, 0u) << who;
}

TEST_F(OamRegTest, SettersWriteFieldZeroOfTheirRegisterAndGettersReadItBack) {
  for (const Setting &s : kSettings) {
    // A value every rule lets through unchanged.
    const u32 value = s.kind == Kind::Range ? s.max : (s.kind == Kind::Byte ? 0xA5u : 0x5A5Au);
    npsdk::journal_clear();
    // Device 3 is used so that a driver fixed to device 0 would still pass only if the register
    // model ignores the id. The Clamp members get 0x5A5A = 23130, which is well under their 520000
    // limit.
    ASSERT_EQ(s.set(3, value), 0u) << s.name;
    expect_only_access(Op::Write, s.reg, 0, value, s.name);
    // "frequency" has only a setter, so only its write is checked.
    if (!s.get) continue;
    npsdk::journal_clear();
    u32 out = 0;
    ASSERT_EQ(s.get(3, &out), 0u) << s.name;
    EXPECT_EQ(out, value) << s.name;
    // The read journal entry must carry the same field the setter wrote, which shows the getter
    // reads the register rather than a cached copy.
    expect_only_access(Op::Read, s.reg, 0, value, s.name);
  }
  // A successful setter or getter prints nothing.
  EXPECT_EQ(npsdk::captured_text(), "");
}

TEST_F(OamRegTest, RangeMembersRefuseOneAboveTheirMaximumWithoutAccess) {
  for (const Setting &s : kSettings) {
    if (s.kind != Kind::Range) continue;
    npsdk::capture_begin();
    npsdk::journal_clear();
    // For a grading setting with max 7, the value 8 is refused. The check runs before any access,
    // so the journal stays empty.
    EXPECT_EQ(s.set(0, s.max + 1), PLIX_PAR_CHK_INVALID_INDEX_UPPER) << s.name;
    EXPECT_TRUE(npsdk::journal().empty()) << s.name;
    char expected[256];
    // Both the value and the bounds print in hex. For example, a grading setting gives VALUE[0x8]
    // and max=0x7.
    std::snprintf(expected, sizeof expected,
                  "\n dpp/source/dev/module/oam/dpp_oam:L[Error:VALUE[0x%x] INVALID] [min=0x0,max=0x%x] ! FUNCTION "
                  ":dpp_oam_%s_set !\n",
                  s.max + 1, s.max, s.name);
    EXPECT_EQ(traces(), expected) << s.name;
    // The trace is tagged with the device id that was passed to the setter.
    EXPECT_EQ(npsdk::captured().at(0).dev, std::optional<u32>(0));
  }
}

TEST_F(OamRegTest, FirstCheckTimesClampAndPonEnablesKeepOneByte) {
  struct Case {
    u32 (*set)(u32, u32);
    u32 (*get)(u32, u32 *);
    // in is the value passed to the setter, stored is what lands in field 0, and read_back is what
    // the getter returns.
    u32 reg, in, stored, read_back;
  } cases[] = {
      {dpp_oam_tpccm_first_chk_time_set, dpp_oam_tpccm_first_chk_time_get, 1957, 600000, 520000, 520000},
      {dpp_oam_bfd_first_chk_time_set, dpp_oam_bfd_first_chk_time_get, 516, 520001, 520000, 520000},
      {dpp_oam_ethccm_first_chk_time_set, dpp_oam_ethccm_first_chk_time_get, 1956, 520000, 520000, 520000},
      {dpp_oam_pon_ti_sd_en_set, dpp_oam_pon_ti_sd_en_get, 1932, 0x1FF, 0xFF, 0xFF},
      {dpp_oam_pon_ti_los_en_set, dpp_oam_pon_ti_los_en_get, 1933, 0x100, 0x00, 0x00},
  };
  // Both 600000 and 520001 are stored as 520000, while 520000 itself passes unchanged. 0x1FF keeps
  // its low byte 0xFF, and 0x100 keeps 0x00.
  for (const Case &c : cases) {
    ASSERT_EQ(c.set(0, c.in), 0u) << c.reg;
    EXPECT_EQ(npsdk::reg_peek(0, c.reg, 0, 0), std::vector<u32>{c.stored}) << c.reg;
    u32 out = 0;
    ASSERT_EQ(c.get(0, &out), 0u);
    EXPECT_EQ(out, c.read_back) << c.reg;
  }
  // The getter masks what it reads and leaves the register as it was.
  npsdk::reg_poke(0, 1932, 0, 0, {0x1234});
  u32 out = 0;
  ASSERT_EQ(dpp_oam_pon_ti_sd_en_get(0, &out), 0u);
  EXPECT_EQ(out, 0x34u);
  EXPECT_EQ(npsdk::reg_peek(0, 1932, 0, 0), std::vector<u32>{0x1234});
  // reg_poke is not counted as a write, so only the setter call in the loop shows here.
  EXPECT_EQ(npsdk::count(Op::Write, 1932), 1u);  // only the setter call above
}

TEST_F(OamRegTest, NullOutputReadsNothing) {
  for (const Getter &g : all_getters()) {
    npsdk::capture_begin();
    npsdk::journal_clear();
    // Every getter, status and setting alike, refuses a null output with PLIX_PAR_CHK_POINT_NULL
    // and touches no register.
    EXPECT_EQ(g.get(0, nullptr), PLIX_PAR_CHK_POINT_NULL) << g.name;
    EXPECT_TRUE(npsdk::journal().empty()) << g.name;
    EXPECT_EQ(traces(), std::string("\n PLIX dpp/source/dev/module/oam/dpp_oam:L[Error:POINT NULL] ! FUNCTION : "
                                    "dpp_oam_") + g.name + "_get!\n");
  }
  // For row members, the same null check is tried with a valid row and with a row past max_row.
  for (const RowMember &r : kRowMembers) {
    npsdk::journal_clear();
    EXPECT_EQ(r.get(0, 0, nullptr), PLIX_PAR_CHK_POINT_NULL) << r.name;
    EXPECT_EQ(r.get(0, r.max_row + 1, nullptr), PLIX_PAR_CHK_POINT_NULL) << r.name;  // null is checked first
    EXPECT_TRUE(npsdk::journal().empty()) << r.name;
  }
}

TEST_F(OamRegTest, FailedReadLeavesTheOutputAndReportsTheRegisterCall) {
  for (const Getter &g : all_getters()) {
    npsdk::capture_begin();
    // One failure is armed with code 0xE7. The getter returns that code as its own result.
    npsdk::fail_access(1, 0xE7);
    // The sentinel shows that the output is written only after a successful read.
    u32 out = 0xDEADBEEF;
    EXPECT_EQ(g.get(0, &out), 0xE7u) << g.name;
    EXPECT_EQ(out, 0xDEADBEEFu) << g.name;
    EXPECT_EQ(traces(), std::string("\n PLIX  dpp/source/dev/module/oam/dpp_oam:L [ErrorCode:0xe7] !-- dpp_oam_") +
                            g.name + "_get Call dpp_reg_read Fail!\n");
  }
  npsdk::fail_access(1, 0xE8);
  u32 out = 7;
  // A row getter also returns the failure code and leaves its output as it was.
  EXPECT_EQ(dpp_oam_tst_rx_stat_get(0, 2, &out), 0xE8u);
  EXPECT_EQ(out, 7u);
  npsdk::fail_access(1, 0xE9);
  EXPECT_EQ(dpp_oam_global_tx_en_set(0, 1), 0xE9u);
  // A failed setter write leaves the register at its initial 0.
  EXPECT_EQ(npsdk::reg_peek(0, 1848, 0, 0), std::vector<u32>{0});
}

TEST_F(OamRegTest, RowMembersAddressTheirRowAndRefuseOnePast) {
  for (const RowMember &r : kRowMembers) {
    // Each row holds 0x100 + row, so the value read back names the row that was addressed. For
    // example, tst_tx_stat at row 9 reads 0x109. Device 1 is used here.
    for (u32 row = 0; row <= r.max_row; ++row) npsdk::reg_poke(1, r.reg, 0, row, {0x100 + row});
    npsdk::journal_clear();
    u32 out = 0;
    ASSERT_EQ(r.get(1, r.max_row, &out), 0u) << r.name;
    EXPECT_EQ(out, 0x100 + r.max_row) << r.name;
    expect_only_access(Op::Read, r.reg, r.max_row, 0x100 + r.max_row, r.name);

    npsdk::capture_begin();
    npsdk::journal_clear();
    out = 5;
    // One row past the end is refused with the output untouched and no access made.
    EXPECT_EQ(r.get(1, r.max_row + 1, &out), PLIX_PAR_CHK_INVALID_INDEX_UPPER) << r.name;
    EXPECT_EQ(out, 5u);
    EXPECT_TRUE(npsdk::journal().empty()) << r.name;
    // to_string prints decimal while the trace prints hex. The two match here only because every
    // max_row (3 or 9) is a single digit.
    EXPECT_NE(traces().find("[min=0x0,max=0x" + std::to_string(r.max_row) + "] ! FUNCTION :dpp_oam_" + r.name +
                            "_get !\n"),
              std::string::npos);
    if (!r.clr) continue;
    npsdk::journal_clear();
    // A clear writes the field value 0 into the addressed row only.
    ASSERT_EQ(r.clr(1, r.max_row), 0u) << r.name;
    expect_only_access(Op::Write, r.reg, r.max_row, 0, r.name);
    npsdk::journal_clear();
    EXPECT_EQ(r.clr(1, r.max_row + 1), PLIX_PAR_CHK_INVALID_INDEX_UPPER) << r.name;
    EXPECT_TRUE(npsdk::journal().empty()) << r.name;
  }
}

TEST_F(OamRegTest, TriggersWriteOneIntoTheirRegister) {
  for (const Trigger &t : kTriggers) {
    npsdk::journal_clear();
    ASSERT_EQ(t.fn(2), 0u) << t.name;
    expect_only_access(Op::Write, t.reg, 0, 1, t.name);
  }
  // A trigger's failed write is reported with the call name dpp_reg_write.
  npsdk::fail_access(1, 0x31);
  EXPECT_EQ(dpp_oam_cnt_clr(2), 0x31u);
  EXPECT_EQ(traces(), "\n PLIX  dpp/source/dev/module/oam/dpp_oam:L [ErrorCode:0x31] !-- dpp_oam_cnt_clr Call "
                      "dpp_reg_write Fail!\n");
}

// Each printer reads through its getter and prints one labelled line. Its label differs from the
// setting's name.
TEST_F(OamRegTest, PrintersPrintTheirLabelOrReportTheGetter) {
  struct Case {
    u32 (*prt)(u32);
    u32 reg;
    const char *line;
    const char *getter;
  } cases[] = {
      {dpp_oam_stat_tx_en_prt, 1854, "==tx_enable   = 0x2a\n", "dpp_oam_stat_tx_en_get"},
      {dpp_oam_stat_rec_en_prt, 1855, "==rx_enable   = 0x2a\n", "dpp_oam_stat_rec_en_get"},
      {dpp_oam_stat_fc_mask_prt, 1856, "==fc_mask_flag   = 0x2a\n", "dpp_oam_stat_fc_mask_get"},
      {dpp_oam_fst_swch_type_prt, 1916, "==oam_type = 0x2a\n", "dpp_oam_fst_swch_type_get"},
  };
  for (const Case &c : cases) {
    npsdk::capture_begin();
    // 0x2A is put straight into the register, so the printed value 0x2a comes from the getter's
    // read.
    npsdk::reg_poke(0, c.reg, 0, 0, {0x2A});
    ASSERT_EQ(c.prt(0), 0u);
    EXPECT_EQ(npsdk::captured_text(), c.line);

    npsdk::capture_begin();
    // When the read fails, no "==" line is printed. The printer returns the getter's code, and the
    // trace names the getter rather than the register read.
    npsdk::fail_access(1, 0x44);
    EXPECT_EQ(c.prt(0), 0x44u);
    const std::string text = traces();
    EXPECT_EQ(text.find("=="), std::string::npos);
    EXPECT_NE(text.find(std::string("Call ") + c.getter + " Fail!"), std::string::npos) << text;
  }
}

}  // namespace
