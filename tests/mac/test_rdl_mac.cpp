// Register-field layer of the MAC: addressing, counter memories, lane valid
// flags, field accessors and the shows, against addresses worked out by hand.
#include "mac_fixture.h"

#include <regex>

namespace {

// ---- block addressing and validity ----

struct block_case {
    uint32_t id;
    // This is the expected base of the id's register block; the date register sits 0xC into it.
    uint64_t block;
};

class MacBlock : public MacTest, public testing::WithParamInterface<block_case> {};

TEST_P(MacBlock, ModuleDateIsReadAtTheBlockOfTheId)
{
    set(GetParam().block + 0x00C, 0x20260101);
    // Computing the base touches no register: the only access logged is the single read of the
    // date.
    EXPECT_EQ(RdlMacVirBaseAddrGet(0, GetParam().id), GetParam().block);
    EXPECT_EQ(RdlMacGetModuDate(0, GetParam().id), 0x20260101u);
    EXPECT_EQ(accesses(), std::vector<std::string>{"r 0x" + ([&] {
                  char b[24];
                  snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(GetParam().block + 0xC));
                  return std::string(b);
              })()});
}

// Ids 0-3, 4-7 and 8-9 sit 0x1000 apart, starting from 0, 0x200000 and 0x400000. The wide ids
// 10-13 take the 0x4000 and 0x5000 slots of the first two of these blocks.
INSTANTIATE_TEST_SUITE_P(Ids, MacBlock,
                         testing::Values(block_case{0, 0x0}, block_case{3, 0x3000}, block_case{4, 0x200000},
                                         block_case{7, 0x203000}, block_case{8, 0x400000},
                                         block_case{9, 0x401000}, block_case{10, 0x4000}, block_case{11, 0x5000},
                                         block_case{12, 0x204000}, block_case{13, 0x205000}));

// Counter bases lie 0x10000 into the quad (the quad is 0x200000 for id 12 and 0x400000 for id 9),
// and id 13's time block lies 0x34000 into its quad.
TEST_F(MacTest, QuadBlocksOfCountersConfigurationAndTime)
{
    EXPECT_EQ(RdlMacGetCntpBase(0, 12), 0x210000u);
    EXPECT_EQ(RdlMacGetCntpBase(0, 9), 0x410000u);
    EXPECT_EQ(RdlMacGetPtpsBase(0, 13), 0x234000u);
    EXPECT_EQ(RdlMacGetCfgiBase(0, 2), 0x420000u);
}

TEST_F(MacTest, LaneFlagsDecideWhichMacsAreValid)
{
    for (uint32_t id = 0; id < 16; ++id)
        EXPECT_EQ(RdlIsMacIdValid(0, id), 0u) << id;
    ASSERT_EQ(RdlMacLaneValidInfoSet(0, 6, 1), 0u);
    EXPECT_NE(RdlIsMacIdValid(0, 6), 0u);
    // Marking lane 6 also makes wide MAC 13 valid. Across these tests lanes 0, 4 and 6 give wide
    // ids 10, 12 and 13.
    EXPECT_NE(RdlIsMacIdValid(0, 13), 0u);
    ASSERT_EQ(RdlMacLaneValidInfoSet(0, 1, 7), 0u);
    // The stored flag is returned as given, 7, not reduced to 1.
    EXPECT_EQ(RdlIsMacIdValid(0, 1), 7u);
    // Lane 1 brings no wide MAC, so ids 10 to 12 stay invalid.
    for (uint32_t id = 10; id < 13; ++id)
        EXPECT_EQ(RdlIsMacIdValid(0, id), 0u) << id;
}

// Lanes 8 and 9 have no wide MAC: id 14 would alias lane 8.
TEST_F(MacTest, NoWideMacBeyondId13)
{
    ASSERT_EQ(RdlMacLaneValidInfoSet(0, 8, 1), 0u);
    EXPECT_NE(RdlIsMacIdValid(0, 8), 0u);
    EXPECT_EQ(RdlIsMacIdValid(0, 14), 0u);
    EXPECT_EQ(RdlIsMacIdValid(0, 0xFFFFFFFF), 0u);
}

TEST_F(MacTest, LaneFlagAboveNineIsRefused)
{
    std::string out = out_of([] { EXPECT_EQ(RdlMacLaneValidInfoSet(0, 10, 1), 0xf0000001u); });
    // regex_match demands that the whole output be this single line, with the function name and a
    // number before the failed check.
    EXPECT_TRUE(std::regex_match(
        out, std::regex(R"(\[RdlMacLaneValidInfoSet-\d+\] Parm Check Error, \[RDL_XMAC_ID_NUM_MAX <= udXmacLaneId\]\n)")))
        << out;
}

TEST_F(MacTest, ReadTraceRebasesToThePhysicalWindow)
{
    set(0x1040, 5);
    g_udMacRegPrint.store(1);
    std::string out = out_of([] { EXPECT_EQ(RdlMacRegRead(0, 1, 0x40), 5u); });
    // The trace shows id 1's address 0x1040 shifted into the physical window, not the address the
    // simulator stores it under.
    EXPECT_EQ(out, "[mac|read  ] RegAddr 621d001040, r 5\n");
}

// ---- counter memories ----

TEST_F(MacTest, ByteCounterOfXmac5ReadsHighWordFirstAndKeeps24Bits)
{
    set(0x21B024, 0xAB123456);
    set(0x21B020, 0x89ABCDEF);
    // Counter 0x5000 of id 5 sits at byte-RAM entry 4 (0x21B000 + 4 × 8). The high word 0xAB123456
    // keeps its low 24 bits, 0x123456, placed above the low word 0x89ABCDEF.
    EXPECT_EQ(RdlMacCntpMacRegGet(0, 5, 0x5000), 0x12345689ABCDEFull);
    EXPECT_EQ(accesses(), (std::vector<std::string>{"r 0x21b024", "r 0x21b020"}));
}

TEST_F(MacTest, FrameCounterOfCmac12Keeps16HighBits)
{
    set(0x21171C, 0xFFFF0001);
    set(0x211718, 2);
    // Offset 227 × 8 = 0x718 puts CMAC 12's first frame counter at 0x211718 in its quad's counter
    // block. The high word 0xFFFF0001 keeps 16 bits, 1, giving 2^32 + 2.
    EXPECT_EQ(RdlMacGetCntpOffset(0, 12, 0), 227u);
    EXPECT_EQ(RdlMacCntpMacRegGet(0, 12, 0), 0x100000002ull);
    EXPECT_EQ(RdlMacGetCntpOffset(0, 12, 0x5001), 17u);
    EXPECT_EQ(RdlMacGetCntpOffset(0, 2, 19), 158u);
}

TEST_F(MacTest, CounterClearWritesLowWordThenHighWord)
{
    // Id 2's counter 19 is offset 158, and 0x11000 + 158 × 8 = 0x114f0; the low word is written
    // first.
    EXPECT_EQ(RdlMacCntpMacRegClr(0, 2, 19), 0u);
    EXPECT_EQ(accesses(), (std::vector<std::string>{"w 0x114f0=0x0", "w 0x114f4=0x0"}));
}

// ---- field accessors ----

struct set_case {
    // The case name is used by PrintTo and as the gtest suffix.
    const char *name;
    uint32_t (*fn)(uint8_t, uint32_t, uint32_t);
    uint32_t id, value;
    uint64_t addr;
    // These are the register content before the set and the content expected after it. The before
    // value holds bits outside the field, so the test checks that they are kept.
    uint32_t before, after;
};

// Gives gtest the case name instead of a byte dump of the struct.
void PrintTo(const set_case &c, std::ostream *os) { *os << c.name; }

class MacFieldSet : public MacTest, public testing::WithParamInterface<set_case> {};

TEST_P(MacFieldSet, WritesTheFieldAndKeepsTheRest)
{
    const set_case &c = GetParam();
    set(c.addr, c.before);
    EXPECT_EQ(c.fn(0, c.id, c.value), 0u);
    EXPECT_EQ(reg(c.addr), c.after);
}

// MRU 9600 is 0x2580 in the high half, and 0x05EE stays. The IPG replaces the whole word. The same
// field can sit at another bit on a CMAC: RX flow-control mode is 0x10000 on an XMAC against
// 0x8000 on a CMAC. Any nonzero USXGMII value writes bit 0x8. CMAC speed codes are 16 plus the
// field, so 19 sets field 3 beside the kept bit 2.
INSTANTIATE_TEST_SUITE_P(
    Fields, MacFieldSet,
    testing::Values(set_case{"RxFcModeXmac", RdlMacRxFlowCtrlModeSel, 0, 1, 0x40, 0, 0x10000},
                    set_case{"RxFcModeCmac", RdlMacRxFlowCtrlModeSel, 10, 1, 0x4040, 0, 0x8000},
                    set_case{"XonXmac", RdlMacXonSendEnableSet, 1, 1, 0x1040, 0, 0x20000},
                    set_case{"XonCmac", RdlMacXonSendEnableSet, 11, 1, 0x5040, 0, 0x10000},
                    set_case{"TxFcModeCmac", RdlMacTxFlowCtrlModeSel, 12, 1, 0x204040, 0, 0x20000},
                    set_case{"PfcDeadlockXmac", RdlMacPfcDeadlockEnableSet, 0, 1, 0x40, 0, 0x80000},
                    set_case{"PfcDeadlockCmac", RdlMacPfcDeadlockEnableSet, 13, 1, 0x205040, 0, 0x40000},
                    set_case{"TxEnable", RdlMacTxEnableSet, 4, 1, 0x200044, 0x13, 0x17},
                    set_case{"RxDisable", RdlMacRcvEnableSet, 4, 0, 0x200044, 0x1F, 0x17},
                    set_case{"Mru", RdlMacMruSet, 0, 9600, 0x54, 0x05EE, 0x258005EE},
                    set_case{"Mtu", RdlMacMtuSet, 0, 0x3FFF, 0x54, 0xFFFF0000, 0xFFFF3FFF},
                    set_case{"TxIpgWholeWord", RdlMacTxIpgSet, 0, 12, 0x58, 0xFFFFFFFF, 12},
                    set_case{"RxAmMode", RdlMac1588RxAmTsModeSet, 0, 3, 0xC0, 0x1, 0xC1},
                    set_case{"AmCntDiv", RdlMac1588RxAmCntDivSet, 0, 2, 0xC0, 0, 0x200},
                    set_case{"RxDelayMax", RdlMacRxPathDelaySet, 0, 0xFFFE, 0xD0, 0xFFFF0000, 0xFFFFFFFE},
                    set_case{"UsxgmiiAnyNonZero", RdlMacUsxgmiiSet, 0, 7, 0x40, 0, 0x8},
                    set_case{"CmacSpeedKeepsBit2", RdlMacSpeedSet, 10, 19, 0x4040, 0x4, 0x7},
                    set_case{"XmacFecRs544", RdlMacFecModeCtrl, 2, 3, 0x2040, 0x5, 0xC005},
                    set_case{"CmacFecBaseR40G", RdlMacFecModeCtrl, 10, 1, 0x4040, 0x0, 0x4000}),
    [](const testing::TestParamInfo<set_case> &i) { return std::string(i.param.name); });

// A getter case holds a register preload and the field the getter must yield from it.
struct get_case {
    const char *name;
    uint32_t (*fn)(uint8_t, uint32_t, uint32_t *);
    uint32_t id;
    uint64_t addr;
    uint32_t value, field;
};

void PrintTo(const get_case &c, std::ostream *os) { *os << c.name; }

class MacFieldGet : public MacTest, public testing::WithParamInterface<get_case> {};

TEST_P(MacFieldGet, ReadsTheField)
{
    const get_case &c = GetParam();
    set(c.addr, c.value);
    // 0xDEAD makes a getter that leaves its output alone fail.
    uint32_t out = 0xDEAD;
    EXPECT_EQ(c.fn(0, c.id, &out), 0u);
    EXPECT_EQ(out, c.field);
}

// TX delay 2076 = 129 × 16 + 12, so the register holds sixteenths. The reset status keeps the low
// two bits, so 0x7 gives 3. A CMAC's FEC depends on its speed field: bit 14 means 1 at field 0 and
// 2 at field 1, while field 2 gives 3 with or without it.
INSTANTIATE_TEST_SUITE_P(
    Fields, MacFieldGet,
    testing::Values(get_case{"RxFcModeCmac", RdlMacRxFlowCtrlModeGet, 10, 0x4040, 0x8000, 1},
                    get_case{"RxFcModeXmac", RdlMacRxFlowCtrlModeGet, 0, 0x40, 0x8000, 0},
                    get_case{"Mru", RdlMacMruGet, 0, 0x54, 0x25800000, 0x2580},
                    get_case{"RstStatus", RdlMacRstStatusGet, 0, 0x44, 0x7, 3},
                    get_case{"TxDelayInt", RdlMacTxPathDelayIntGet, 0, 0xD4, 2076, 129},
                    get_case{"TxDelayFrg", RdlMacTxPathDelayFrgGet, 0, 0xD4, 2076, 12},
                    get_case{"CmacSpeed", RdlMacSpeedGet, 12, 0x204040, 0x2, 18},
                    get_case{"XmacFec", RdlMacFecModeGet, 1, 0x1040, 0x8000, 2},
                    get_case{"CmacFec40GBit", RdlMacFecModeGet, 10, 0x4040, 0x4000, 1},
                    get_case{"CmacFec100GBit", RdlMacFecModeGet, 10, 0x4040, 0x4001, 2},
                    get_case{"CmacFec200GNoBit", RdlMacFecModeGet, 10, 0x4040, 0x0002, 3},
                    get_case{"CmacFec200GBit", RdlMacFecModeGet, 10, 0x4040, 0x4002, 3}),
    [](const testing::TestParamInfo<get_case> &i) { return std::string(i.param.name); });

TEST_F(MacTest, PauseTimeOfPriority5IsTheHighHalfOfOffsetE8)
{
    set(0xE8, 0xABCD);
    // Priorities pair up in 32-bit words: priority 5 writes the high half of 0xE8 and keeps
    // 0xABCD, and priority 4 reads the low half.
    EXPECT_EQ(RdlMacPauseTimeSet(0, 0, 5, 0x1234), 0u);
    EXPECT_EQ(reg(0xE8), 0x1234ABCDu);
    uint32_t v = 0;
    EXPECT_EQ(RdlMacPauseTimeGet(0, 0, 4, &v), 0u);
    EXPECT_EQ(v, 0xABCDu);
}

// A call expected to fail, together with the check text it must print.
struct refuse_case {
    const char *name;
    std::function<uint32_t()> call;
    const char *text;
};

void PrintTo(const refuse_case &c, std::ostream *os) { *os << c.name; }

class MacFieldRefused : public MacTest, public testing::WithParamInterface<refuse_case> {};

TEST_P(MacFieldRefused, PrintsTheCheckAndTouchesNothing)
{
    // Each call must return 0xf0000001, end its output with the named check, and reach no
    // register.
    std::string out = out_of([] { EXPECT_EQ(GetParam().call(), 0xf0000001u); });
    std::string want = std::string("] Parm Check Error, [") + GetParam().text + "]\n";
    // Only the tail is compared, because the line starts with the function name and a number.
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), want.size())), want) << out;
    EXPECT_EQ(out[0], '[');
    EXPECT_TRUE(sim_regs_log().empty());
}

// The boundaries pair with the setter table: RX delay 0xFFFE passes but 0xFFFF fails, and MTU
// 0x3FFF passes but 16384 fails. Null output pointers are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Checks, MacFieldRefused,
    testing::Values(
        refuse_case{"EnableTwo", [] { return RdlMacTxEnableSet(0, 0, 2); },
                    "(udCtrlVal != L2SS_ENABLE)&&(udCtrlVal != L2SS_DISABLE)"},
        refuse_case{"Ipg256", [] { return RdlMacTxIpgSet(0, 0, 256); }, "udCfgVal > BITWIDTH8"},
        refuse_case{"Preamble32", [] { return RdlMacTxPreambleLenSet(0, 0, 32); }, "udCfgVal > BITWIDTH5"},
        refuse_case{"RxDelayFFFF", [] { return RdlMacRxPathDelaySet(0, 0, 0xFFFF); }, "udCtrlVal >= BITWIDTH16"},
        refuse_case{"Mtu16384", [] { return RdlMacMtuSet(0, 0, 16384); }, "udCfgVal > BITWIDTH14"},
        refuse_case{"AmMode4", [] { return RdlMac1588TxAmTsModeSet(0, 0, 4); }, "e_RDL_1588_TS_AM_SFD < udCtrlVal"},
        refuse_case{"AmDiv4", [] { return RdlMac1588RxAmCntDivSet(0, 0, 4); }, "0x3 < udCtrlVal"},
        refuse_case{"PauseThr", [] { return RdlMacPauseTimeThresholdSet(0, 0, 0x10000); }, "udCfgVal > BITWIDTH16"},
        refuse_case{"PauseTime", [] { return RdlMacPauseTimeSet(0, 0, 1, 0x10000); }, "BITWIDTH16 < udCfgVal"},
        refuse_case{"Fec4", [] { return RdlMacFecModeCtrl(0, 0, 4); }, "e_RDL_MAC_FEC_NUM <= udFecMode"},
        refuse_case{"NullLinkFault", [] { return RdlMacLinkFaultGet(0, 0, nullptr); }, "NULL == pudEnable"},
        refuse_case{"NullRst", [] { return RdlMacRstStatusGet(0, 0, nullptr); }, "NULL == pudRstStatus"},
        refuse_case{"NullAddrSet", [] { return RdlMacMacAddrSet(0, 0, nullptr); }, "pucAddr == NULL"},
        refuse_case{"NullDelayMin", [] { return RdlMacDelayTimeMinGet(0, 0, nullptr); }, "NULL == puddTime"}),
    [](const testing::TestParamInfo<refuse_case> &i) { return std::string(i.param.name); });

TEST_F(MacTest, CmacFecThatDoesNotFitTheSpeedIsRefusedUnwritten)
{
    set(0x4040, 0x1);   // 100G over four lanes
    // Speed field 1 is printed as 17. Base-R FEC, code 1, is accepted at field 0 in the setter
    // table but refused here, and nothing is written.
    std::string out = out_of([] { EXPECT_EQ(RdlMacFecModeCtrl(0, 10, 1), 0xf0000001u); });
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[RdlMacFecModeCtrl-\d+\] mac speed 17, fec mode 1, error)")))
        << out;
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(0x4040), 0x1u);
}

// A read that failed is not written back as if the register held 0.
TEST_F(MacTest, FieldWriteAfterAFailedReadWritesNothing)
{
    set(0x40, 0xFFFF);
    // Sets up a failing access of module 0 at offset 0x40 with status 1, for the read that the
    // setter makes.
    sim_reg_fault f;
    f.module = 0;
    f.addr = 0x40;
    f.op = 0;
    f.status = 1;
    sim_regs_fail(f);
    // The setter reads 0x40 before writing. When that read fails, it reports a call error, returns
    // nonzero and writes nothing, so the register keeps 0xFFFF.
    std::string out = out_of([] { EXPECT_NE(RdlMacTxAddFcsCtrl(0, 0, 0), 0u); });
    EXPECT_NE(out.find("Func Call Error"), std::string::npos) << out;
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(0x40), 0xFFFFu);
    // A plain getter still reports a failed read as a field of 0.
    sim_regs_fail(f);
    uint32_t v = 9;
    EXPECT_EQ(RdlMacTxAddFcsGet(0, 0, &v), 0u);
    EXPECT_EQ(v, 0u);
}

TEST_F(MacTest, SourceAddressBytesInOrder)
{
    const uint8_t addr[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    set(0x64, 0xFFFF);
    // Bytes 0 to 3 form the word at 0x60, high byte first. Bytes 4 and 5 fill the high half of
    // 0x64, and its low half 0xFFFF is overwritten with 0 rather than kept.
    EXPECT_EQ(RdlMacMacAddrSet(0, 0, addr), 0u);
    EXPECT_EQ(accesses(), (std::vector<std::string>{"w 0x60=0x112233", "w 0x64=0x44550000"}));
    set(0x64, 0x4455BEEF);
    uint8_t back[6] = {};
    // The getter ignores the low half, 0xBEEF.
    EXPECT_EQ(RdlMacMacAddrGet(0, 0, back), 0u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(addr, addr + 6));
}

TEST_F(MacTest, DelayTimesReadLowWordFirst)
{
    set(0x100, 0x1ffff);
    set(0x10C, 0x2);
    set(0x108, 0x3);
    uint64_t v = 0;
    size_t m = mark();
    EXPECT_EQ(RdlMacDelayTimeMaxGet(0, 0, &v), 0u);
    EXPECT_EQ(v, 0x200000003ull);
    EXPECT_EQ(accesses(m), (std::vector<std::string>{"r 0x108", "r 0x10c"}));
    // Values are printed divided by 65536: 0x1ffff gives 1.99998, shown as 2.000000, and
    // 0x200000003 gives 131072.000046.
    EXPECT_EQ(out_of([] { RdlMacDelayTimeShow(0, 0); }),
              "Delay Min: 0x1ffff(2.000000)\nDelay Max: 0x200000003(131072.000046)\n");
}

// ---- dump and shows ----

TEST_F(MacTest, RegisterDumpPrintsThe36Offsets)
{
    set(0x202000, 0x1234);
    set(0x202040, 0x10);
    set(0x202110, 3);
    // Id 6's block is 0x202000. The dump prints 36 fixed offsets from 0x000 to 0x110 as
    // zero-padded words, skipping 0x004 and the other gaps.
    const char *want =
        "mac6 reg dump:\n"
        "0x000: 0x00001234\n0x008: 0x00000000\n0x00c: 0x00000000\n0x010: 0x00000000\n0x014: 0x00000000\n"
        "0x018: 0x00000000\n0x01c: 0x00000000\n0x040: 0x00000010\n0x044: 0x00000000\n0x050: 0x00000000\n"
        "0x054: 0x00000000\n0x058: 0x00000000\n0x05c: 0x00000000\n0x060: 0x00000000\n0x064: 0x00000000\n"
        "0x080: 0x00000000\n0x090: 0x00000000\n0x094: 0x00000000\n0x0a0: 0x00000000\n0x0a4: 0x00000000\n"
        "0x0c0: 0x00000000\n0x0d0: 0x00000000\n0x0d4: 0x00000000\n0x0d8: 0x00000000\n0x0e0: 0x00000000\n"
        "0x0e4: 0x00000000\n0x0e8: 0x00000000\n0x0ec: 0x00000000\n0x0f0: 0x00000000\n0x0f4: 0x00000000\n"
        "0x0f8: 0x00000000\n0x100: 0x00000000\n0x104: 0x00000000\n0x108: 0x00000000\n0x10c: 0x00000000\n"
        "0x110: 0x00000003\n";
    EXPECT_EQ(out_of([] { RdlMacRegDump(0, 6); }), want);
}

// XMAC 0 at 25G RS528, enabled, statistics on, TX add FCS, pad, link fault,
// frames of 9600, source address 00:11:22:33:44:55, reset status 2.
void preload_xmac0()
{
    sim_regs_set(0, 0x44, 0x1E);
    sim_regs_set(0, 0x40, 0x8D05);
    // MRU and MTU are both 0x2580, which is 9600; the MRU is the high half.
    sim_regs_set(0, 0x54, 0x25802580);
    sim_regs_set(0, 0x60, 0x00112233);
    sim_regs_set(0, 0x64, 0x44550000);
}

TEST_F(MacTest, InfoShowPrintsOneRowPerValidMac)
{
    preload_xmac0();
    // Lane 0 makes both XMAC 0 and CMAC 10 valid, so both print. CMAC 10's registers at 0x4000 are
    // set by hand below.
    RdlMacLaneValidInfoSet(0, 0, 1);
    std::string want = "Type  MacId |\ten(rx,tx)\tspeed\tfec\tloop\tstatic\tcrc(rx,tx)\tadd_pad\tlink_fault\tmru\tmtu"
                       "\trep_smac\tsmac\t\trstbit\n" +
                       std::string(159, '-') + "\n" +
                       "XMAC   00   |\t   1,1\t\t  25G\tRS528\t0\t1\t   0,1\t\t1\t1\t\t9600\t9600\t0\t"
                       "00:11:22:33:44:55\t2\n"
                       // CMAC 10 on lane 0: speed field 1 (100G_4x), bit 14 set (RS528)
                       "CMAC   00   |\t   1,1\t\t100G_4x\tRS528\t0\t1\t   0,1\t\t1\t1\t\t9600\t9600\t0\t"
                       "00:11:22:33:44:55\t2\n";
    set(0x4044, 0x1E);
    set(0x4040, 0x4D01);
    set(0x4054, 0x25802580);
    set(0x4060, 0x00112233);
    set(0x4064, 0x44550000);
    EXPECT_EQ(out_of([] { RdlMacInfoShow(0); }), want);
}

TEST_F(MacTest, PtpShowPrintsDelaysWithSignAndSixteenths)
{
    RdlMacLaneValidInfoSet(0, 1, 1);
    set(0x1040, 0x4);      // 10G, no FEC
    set(0x10C0, 0x2B);     // TX and RX enabled, TX mode AM, RX sign negative
    set(0x10D4, 2076);
    set(0x10D0, 2040);
    std::string want = "Type  MacId |\tSpeed\tFecMod\tRxTsEn\tTxTsEn\tRxTsType\tTxTsType\tAmInsert\tTxDly\t\tRxDly\n" +
                       std::string(116, '-') + "\n" +
                       "XMAC   01   |\t   10G\t    --\t1\t1\t   SFD\t\t    AM\t\t0\t+2076( 129.7500)\t-2040( 127.5000)\n";
    // Delays print as sixteenths, with the sign taken from 0xC0: 2076 / 16 = 129.75, and 2040 / 16
    // = 127.5, shown as negative because of RX sign bit 0x8.
    EXPECT_EQ(out_of([] { RdlMacPtpInfoShow(0); }), want);
}

} // namespace
