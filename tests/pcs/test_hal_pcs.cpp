// PCS lane layer and API: lane flags and counts, parameter checks, the
// multi-lane operations, lane configuration, status records and the shows.
#include "pcs_fixture.h"
#include "qy_platform.h"

#include <algorithm>
#include <regex>
#include <thread>

namespace {

// Lane 10 is one past the maximum and prints a message, while lane 3 is in range but unflagged and
// is refused silently. The setter stores 5 unchanged, and chip 1 fails even for a flagged lane.
TEST_F(PcsTest, LaneChecksAndFlags)
{
    std::string out = out_of([] { EXPECT_EQ(HalPcsLaneIndexCheck(0, 10), -1); });
    EXPECT_TRUE(std::regex_match(
        out, std::regex(R"(\[HalPcsLaneIndexCheck\] \[\d+\] Param Invalid, udLanIndex:10 >= udPcsLaneMaxNum:10\n)")))
        << out;
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsLaneIndexCheck(0, 3), -1); }), "");
    out = out_of([] { EXPECT_EQ(HalPcsLaneValidInfoSet(0, 10, 1), -1); });
    EXPECT_EQ(out.rfind(" ID 10 <= 10 check Err! Fuc:HalPcsLaneValidInfoSet,Line:", 0), 0u) << out;
    EXPECT_NE(out.find(",File:pcs/hal_pcs\n"), std::string::npos);
    EXPECT_EQ(HalPcsLaneValidInfoSet(0, 9, 5), 0);
    EXPECT_EQ(g_udPcsLaneValidInfo[9].load(), 5u);
    EXPECT_EQ(HalPcsLaneIndexCheck(0, 9), 0);
    out_of([] { EXPECT_EQ(HalPcsLaneIndexCheck(1, 9), -1); });
}

// Port-mode value written to quad 0, the lane asked about, and the count the driver must report.
struct count_case {
    uint32_t mode, lane, count;
};

TEST_F(PcsTest, LaneCountFollowsThePortMode)
{
    flag({0, 1, 2, 3});
    // Mode 4 gives 4 at offset 0 and 1 elsewhere. Mode 3 gives 2 at offsets 0 and 2 and 1 at the
    // odd offsets. Mode 2 gives 2 only at offset 2, mode 1 only at offset 0, and mode 6 gives 1
    // everywhere.
    const count_case cases[] = {{4, 0, 4}, {4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {3, 0, 2}, {3, 2, 2}, {3, 1, 1},
                                {3, 3, 1}, {2, 0, 1}, {2, 2, 2}, {1, 0, 2}, {1, 2, 1}, {6, 0, 1}, {6, 2, 1}};
    for (const count_case &c : cases) {
        set(0x100004, c.mode);
        uint32_t n = 0;
        EXPECT_EQ(HalPcsLaneNeedOptNumGet(0, c.lane, &n), 0);
        EXPECT_EQ(n, c.count) << "mode " << c.mode << " lane " << c.lane;
    }
}

// Quad 2 holds only lanes 8 and 9 under the maximum of 10. A 4-lane port at lane 8 would end at
// lane 11, so the count 4 is stored but the call fails.
TEST_F(PcsTest, ShortQuadCannotHoldAFourLanePort)
{
    flag({8, 9});
    set(0x500004, 4);
    uint32_t n = 0;
    std::string out = out_of([&] { EXPECT_EQ(HalPcsLaneNeedOptNumGet(0, 8, &n), -1); });
    EXPECT_EQ(n, 4u);
    EXPECT_NE(out.find("udLanIndex:11 >= udPcsLaneMaxNum:10"), std::string::npos) << out;
}

// Offset 1 can't start a 2-lane port, so the driver warns and loops back lane 1 alone, setting
// only bit 1. Lane 2 with four lanes is refused before any write, flag writes included.
TEST_F(PcsTest, LoopbackOfAnOddOffsetWorksOnOneLane)
{
    flag({0, 1, 2, 3, 4, 5});
    std::string out = out_of([] { EXPECT_EQ(HalPcsLaneLoopBackSet(0, 1, 2, 1), 0); });
    EXPECT_EQ(out, "Warning! udLaneOffId is not 0/2(PcsLaneIndex:1), udPcsLaneOptNum(2) should be 1!\n");
    EXPECT_EQ(reg(0x100018), 0x2u);
    size_t m = mark();
    out = out_of([] { EXPECT_EQ(HalPcsLaneLoopBackSet(0, 2, 4, 1), -1); });
    EXPECT_NE(out.find("Param Invalid, udPcsLaneIndex:2,udPcsLaneOptNum:4\n"), std::string::npos) << out;
    EXPECT_EQ(writes(m, true).size(), 0u);
}

// The four derived parameters at the end are compared only when the check is expected to pass.
struct param_case {
    const char *name;
    uint32_t mode, lane, speed, fec;
    std::vector<uint32_t> lanes;
    int32_t result;
    const char *message;    // part of the refusal, or empty
    uint32_t cpri, gear, speed4x, ber;
};
void PrintTo(const param_case &c, std::ostream *os) { *os << c.name; }

class PcsParamCheck : public PcsTest, public testing::WithParamInterface<param_case> {};

TEST_P(PcsParamCheck, SpeedFecAndPortModeCombinations)
{
    const param_case &c = GetParam();
    for (uint32_t l : c.lanes)
        HalPcsLaneValidInfoSet(0, l, 1);
    set(0x100000 + ((c.lane >> 2) << 21) + 4, c.mode);
    T_CMDK_PCS_LANE_CFG cfg{1, c.speed, c.fec};
    T_PCS_LANE_CFG_PARAM p{};
    std::string out = out_of([&] { EXPECT_EQ(HalPcsLaneParamValidCheck(0, c.lane, &cfg, &p), c.result); });
    if (*c.message) {
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    if (c.result == 0) {
        EXPECT_EQ(p.udCpriEthMode, c.cpri);
        EXPECT_EQ(p.udGearWidth, c.gear);
        EXPECT_EQ(p.ud4xSpeed, c.speed4x);
        EXPECT_EQ(p.udRxBerTimer, c.ber);
    }
}

// Speed code 4 passes only with FEC code 3. Speed 6 in a 4-lane quad must start at offset 0, needs
// lanes 4 to 7 flagged and refuses FEC 1. Speed 8 must start at offset 0, and speed 2 is refused
// in modes 4 and 3. Mode 6 counts as a single lane, and speed 9 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Combos, PcsParamCheck,
    testing::Values(
        param_case{"50GNeedsRs544", 0, 0, 4, 2, {0}, -1, "Param Invalid, eFecMode:2\n", 0, 0, 0, 0},
        param_case{"50GRs544", 0, 1, 4, 3, {1}, 0, "", 0, 6, 0, 1562500},
        param_case{"4x40GNotAtLane5", 4, 5, 5, 0, {4, 5, 6, 7}, -1, "Param Invalid, udPcsLaneIndex:5\n", 0, 0, 0, 0},
        param_case{"4x100GOnLane4", 4, 4, 6, 0, {4, 5, 6, 7}, 0, "", 0, 4, 1, 0},
        param_case{"4x100GNoBaseR", 4, 4, 6, 1, {4, 5, 6, 7}, -1, "eFecMode:1", 0, 0, 0, 0},
        param_case{"4x100GNeedsLane7", 4, 4, 6, 0, {4, 5, 6}, -1, "udPcsLaneIndex:4", 0, 0, 0, 0},
        param_case{"2x100GLaneCheck", 1, 1, 8, 3, {0, 1, 2}, -1, "Param Invalid, udPcsLaneIndex:1\n", 0, 0, 0, 0},
        param_case{"2x100GAtLane0", 1, 0, 8, 3, {0, 1}, 0, "", 0, 6, 0, 0},
        param_case{"10GInFourLaneQuad", 4, 2, 2, 0, {2}, -1, "Param Invalid, ePortMode1x2x4x:4\n", 0, 0, 0, 0},
        param_case{"10GInPair", 3, 2, 2, 0, {2}, -1, "ePortMode1x2x4x:3", 0, 0, 0, 0},
        param_case{"25GReservedModeIsSingle", 6, 3, 3, 2, {3}, 0, "", 1, 4, 0, 390652},
        param_case{"1GAnyFec", 0, 9, 0, 3, {9}, 0, "", 2, 4, 0, 0},
        param_case{"SpeedMode9", 0, 0, 9, 0, {0}, -1, "Param Invalid, eSpeedMode:9\n", 0, 0, 0, 0}),
    [](const testing::TestParamInfo<param_case> &i) { return std::string(i.param.name); });

TEST_F(PcsTest, PortModeSetAndGet)
{
    size_t m = mark();
    std::string out = out_of([] { EXPECT_EQ(HalPcsPortModeSet(0, 0, 5), -1); });
    EXPECT_NE(out.find("Param Invalid, ePortMode1x2x4x:5\n"), std::string::npos);
    EXPECT_EQ(writes(m, true).size(), 4u);   // only the flag
    // The second argument selects the quad, so index 1 writes quad 1's register at 0x300004.
    EXPECT_EQ(HalPcsPortModeSet(0, 1, 4), 0);
    EXPECT_EQ(reg(0x300004), 4u);
    set(0x100004, 0x27);
    uint32_t mode = 9;
    // Get does not return the raw word: 0x27 in the register reads back as mode 0.
    EXPECT_EQ(HalPcsPortModeGet(0, 0, &mode), 0);
    EXPECT_EQ(mode, 0u);
}

TEST_F(PcsTest, LaneConfigurationSequence)
{
    set(0x300004, 0x4);
    T_PCS_LANE_CFG_PARAM p{6, 1, 2, 0, 4, 0, 0};
    EXPECT_EQ(HalPcsLaneCfg(0, &p), 0);
    EXPECT_EQ(reg(0x300004), 0x4u);   // offset 2 leaves the port-mode register
    // The whole list is compared, with flag writes left out, so any added, dropped or reordered
    // register write fails.
    EXPECT_EQ(writes(), (std::vector<std::string>{"0x30000c=0x10000", "0x300008=0x20000", "0x300028=0x440000",
                                                   "0x38001c=0x1a0000", "0x300090=0x44444400", "0x300094=0x0",
                                                   "0x300034=0x11", "0x300014=0x44"}));
    size_t m = mark();
    p = {4, 1, 3, 1, 6, 0, 0};
    EXPECT_EQ(HalPcsLaneCfg(0, &p), 0);
    EXPECT_EQ(writes(m)[0], "0x300004=0x14");   // offset 0 rewrites the quad's 4-lane speed
}

TEST_F(PcsTest, EnableAFourLanePortThenDisable)
{
    flag({4, 5, 6, 7});
    set(0x300004, 4);
    // All path bits of quad 1 go on in one write, then the flow-token bits one lane at a time,
    // from 0x1 up to 0xf.
    EXPECT_EQ(HalPcsLaneEnable(0, 4, 4), 0);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0x300010=0xff", "0x380020=0x1", "0x380020=0x3", "0x380020=0x7",
                                                   "0x380020=0xf"}));
    size_t m = mark();
    // Disable mirrors enable: token bits go off from the lowest lane up, and the path register is
    // cleared last.
    EXPECT_EQ(HalPcsLaneDisable(0, 4, 4), 0);
    EXPECT_EQ(writes(m), (std::vector<std::string>{"0x380020=0xe", "0x380020=0xc", "0x380020=0x8", "0x380020=0x0",
                                                    "0x300010=0x0"}));
    m = mark();
    // Lane 5 is offset 1, so only one lane is enabled, with a warning: bits 1 and 5 of the path
    // register (0x22) and token bit 1.
    std::string out = out_of([] { EXPECT_EQ(HalPcsLaneEnable(0, 5, 2), 0); });
    EXPECT_NE(out.find("Warning!"), std::string::npos);
    EXPECT_EQ(writes(m), (std::vector<std::string>{"0x300010=0x22", "0x380020=0x2"}));
}

TEST_F(PcsTest, ResetDisableTakesLanesAndTheTestBlockOutOfService)
{
    flag({2, 3});
    set(0x100010, 0xFF);
    set(0x100014, 0xFF);
    set(0x180020, 0xF);
    set(0x100030, 0x11);
    set(0x100034, 0x11);
    // Lanes 2 and 3 are offsets 2 and 3. Their token bits turn 0xF into 0x3, both path registers
    // lose bits 2, 3, 6 and 7 (0xFF to 0x33), and the registers at 0x30 and 0x34 are cleared
    // whole.
    EXPECT_EQ(HalPcsLaneRstDisable(0, 2, 2), 0);
    EXPECT_EQ(reg(0x180020), 0x3u);
    EXPECT_EQ(reg(0x100010), 0x33u);
    EXPECT_EQ(reg(0x100014), 0x33u);
    EXPECT_EQ(reg(0x100030), 0u);
    EXPECT_EQ(reg(0x100034), 0u);
}

// In a 4-lane port, lane 3 is reported from the port's first lane: the counters come from the
// offset 0 block at 0x130000 and the link status from lane 0's word at 0x100050.
TEST_F(PcsTest, DebugRecordReadsThePortsFirstLane)
{
    flag({0, 1, 2, 3});
    set(0x100004, 4);
    set(0x100008, 3u << 24);     // lane 3: RS544
    set(0x13000C, 0xA1);         // offset 0 RS alignment
    set(0x130014, 11);
    set(0x130018, 12);
    set(0x100050, 3);
    T_PCS_LANE_DEBUG_INFO d{};
    EXPECT_EQ(HalPcsDebugInfoGet(0, 3, &d), 0);
    EXPECT_EQ(d.udAlignStatus, 0xA1u);
    EXPECT_EQ(d.udFecCorrectedCnt, 11u);
    EXPECT_EQ(d.udFecUnCorrectedCnt, 12u);
    EXPECT_EQ(d.udLinkStatus, 3u);

    set(0x100004, 0);
    set(0x100054, 0x7);
    EXPECT_EQ(out_of([] { EXPECT_EQ(CmdkPcsEthLaneDebugInfoShow(0, 1), 0); }),
              "AlignStatus:0x1\nFecCorrectedCnt:0\nFecUnCorrectedCnt:0\nLinkStatus:0x7\n");
    uint32_t c = 9;
    EXPECT_EQ(HalPcsLaneRxFecCorrectedCntGet(0, 1, &c), 0);
    EXPECT_EQ(c, 0u);
}

TEST_F(PcsTest, LaneTableRows)
{
    const std::string head =
        "  Lane   TxPathEn/RxPathEn     TxCfgEn/RxCfgEn    PortMode     FecMode       Speed"
        "   Loop(local/LL/PreGear/Remote)  LinkStatus\n";
    // With no lane flagged, the table is the header alone.
    EXPECT_EQ(out_of([] { EXPECT_EQ(CmdkPcsInfoShow(0), 0); }), head);
    // Rows appear only for flagged lanes, in lane order. Lane 0 shows path bits 0x11 and config
    // bit 0x1, lane 2 shows the 0x4 loopback bit in the fourth loop column, and lane 4 shows the
    // 4X mode of quad 1.
    flag({0, 2, 4});
    set(0x100004, 1);            // quad 0: a 2-lane port at offsets 0-1
    set(0x100008, 0x0302);       // lane 0 RS528, lane 1 RS544
    set(0x10000C, 0x10000);      // lane 2: 5G/10G/25G
    set(0x100010, 0x11);
    set(0x100014, 0x1);
    set(0x100020, 0x4);          // lane 2 remote loopback
    set(0x100050, 3);
    set(0x300004, 0x14);         // quad 1: one 4-lane port at 100G
    EXPECT_EQ(out_of([] { EXPECT_EQ(CmdkPcsInfoShow(0), 0); }),
              head +
                  "     0           1/      1           1/      0          2X       Rs528        100G           0"
                  "     0     0     0    0x       3\n"
                  "     2           0/      0           0/      0          1X      ByPass  5G/10G/25G           0"
                  "     0     0     1    0x       0\n"
                  "     4           0/      0           0/      0          4X      ByPass        100G           0"
                  "     0     0     0    0x       0\n");
}

TEST_F(PcsTest, QuadSerdesStatusNeedsItsFirstLane)
{
    // Quad 2's status needs its first lane, 8, flagged; lane 9 alone is refused.
    flag({9});
    out_of([] { EXPECT_EQ(CmdkPcsLaneSdsStatusShow(0, 2), -1); });
    flag({8});
    set(0x500040, 0x0103);
    std::string out = out_of([] { EXPECT_EQ(CmdkPcsLaneSdsStatusShow(0, 2), 0); });
    auto left = [](std::string text, size_t width) { return text + std::string(width - text.size(), ' '); };
    std::string want = "udEcpcsId:2,SdsStatus Active:0x103, Latch High:0x0, Latch Low:0x0\n" + std::string(28, ' ') +
                       "Lane" + left("8", 16) + " Lane" + left("9", 16) + " Lane" + left("10", 16) + " Lane" +
                       left("11", 16) + "\n" + left("BIT0:pll lock:", 30) + " " + left("1", 20) + left("1", 20) +
                       left("0", 20) + left("0", 20) + "\n" + left("BIT1:cdr lock:", 30) + " " + left("1", 20) +
                       left("0", 20) + left("0", 20) + left("0", 20) + "\n";
    // Only the header and the first two bit rows are compared exactly; the rest is checked by the
    // total of 20 lines.
    EXPECT_EQ(out.rfind(want, 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);
}

TEST_F(PcsTest, SerdesClockShowScalesByTheGearboxWidth)
{
    flag({1});
    set(0x100028, 0x4400);                 // lane 1: TX and RX width code 4 (32 bits)
    set(0x180048, 10000000 >> 6);          // TX count 10,000,000
    set(0x180034, (10000000 & 0x3F) << 16);
    sim_pcsmac_done_after(0x180034, 0x10, 0);
    uint64_t t0 = qyp_now_ns();
    // The TX count is split across two registers: the upper bits at 0x180048 and the low six bits
    // in bits 16-21 of 0x180034. The show multiplies it by the width, 10,000,000 × 32 =
    // 320,000,000, printed as 320 M and 320000 K, and its polling takes four seconds of virtual
    // time.
    std::string out = out_of([] { EXPECT_EQ(HalPcsEthLaneSerdesFreqShow(0, 1), 0); });
    EXPECT_EQ(qyp_now_ns() - t0, 4000000000ull);
    EXPECT_NE(out.find("GearFifoWidthReg:4 GearFifoWidth:32\n"
                       "uddPcsTxSerdesFreq Reg:10000000(320 M   320000 K)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(reg(0x180030), 100000000u);
}

TEST_F(PcsTest, LaneBringUpOfOneLaneAndOfAFourLanePort)
{
    // A zero first field makes lane init return 0 with no register access, and FEC code 4 is
    // refused with none either; both results are checked by the log staying empty.
    flag({0, 1, 2, 3, 4, 5, 6, 7});
    T_CMDK_PCS_LANE_CFG off{0, 3, 7};
    EXPECT_EQ(out_of([&] { EXPECT_EQ(CmdkPcsEthLaneInit(0, 1, &off), 0); }), "");
    EXPECT_TRUE(sim_regs_log().empty());
    T_CMDK_PCS_LANE_CFG badFec{1, 3, 4};
    out_of([&] { EXPECT_EQ(CmdkPcsEthLaneInit(0, 1, &badFec), -1); });
    EXPECT_TRUE(sim_regs_log().empty());

    T_CMDK_PCS_LANE_CFG c25{1, 3, 0};
    // A single lane at offset 1 writes its own block at 0x120000 + 1 × 0x4000 and sets its path
    // bits 0x22, leaving lane 2's block at 0x128000 untouched.
    EXPECT_EQ(CmdkPcsEthLaneInit(0, 1, &c25), 0);
    EXPECT_EQ(reg(0x124000 + 0x1C), 390652u);
    EXPECT_EQ(reg(0x100010) & 0x22, 0x22u);
    EXPECT_FALSE(sim_regs_written(0, 0x128000 + 0x1C));

    set(0x300004, 4);
    T_CMDK_PCS_LANE_CFG c100{1, 6, 3};
    // A 4-lane port at lane 4 puts FEC code 3 in each byte of quad 1's FEC word and 0x14 in the
    // port-mode register, sets all path bits and writes each lane block 0x4000 apart. Lane 5 can't
    // start such a port and is refused.
    EXPECT_EQ(CmdkPcsEthLaneInit(0, 4, &c100), 0);
    EXPECT_EQ(reg(0x300008), 0x03030303u);
    EXPECT_EQ(reg(0x300004), 0x14u);
    EXPECT_EQ(reg(0x300010), 0xFFu);
    for (uint32_t l = 0; l < 4; ++l)
        EXPECT_TRUE(sim_regs_written(0, 0x320000 + l * 0x4000 + 0x1C)) << l;
    T_CMDK_PCS_LANE_CFG odd{1, 6, 3};
    out_of([&] { EXPECT_EQ(CmdkPcsEthLaneInit(0, 5, &odd), -1); });
}

TEST_F(PcsTest, ApiChecksChipModeAndLanes)
{
    flag({0, 1, 2, 3});
    size_t m = mark();
    std::string out = out_of([] {
        EXPECT_EQ(CmdkPcsInfoShow(1), -1);
        EXPECT_EQ(CmdkPcsPortModeSet(0, 0, 5), -1);
        EXPECT_EQ(CmdkPcsPortModeSet(0, 2, 1), -1);   // lane 8 not flagged
        EXPECT_EQ(CmdkPcsLaneLoopBackSet(0, 0, 5), -1);
        EXPECT_EQ(CmdkPcsLaneFecModeSet(0, 0, 4), -1);
    });
    EXPECT_EQ(out.rfind(" ID 1 <= 1 check Err! Fuc:CmdkPcsInfoShow,Line:", 0), 0u) << out;
    EXPECT_NE(out.find(" ID 5 <= 5 check Err! Fuc:CmdkPcsPortModeSet"), std::string::npos);
    EXPECT_NE(out.find(",File:pcs/cmdk_pcs\n"), std::string::npos);
    // Each call above fails its parameter check before any access: the log size counts reads as
    // well as writes, and it does not move.
    EXPECT_EQ(mark(), m);
}

TEST_F(PcsTest, LoopbackAndFecThroughTheApi)
{
    flag({0, 1, 2, 3});
    set(0x100004, 3);
    set(0x100018, 0x3);
    // Mode 3 pairs lanes 0-1, so clearing loopback on lane 0 empties both loopback bits and
    // returns both lanes to service: path bits 0x33 and token bits 0x3.
    EXPECT_EQ(CmdkPcsLaneLoopBackSet(0, 0, 0), 0);
    EXPECT_EQ(reg(0x100018), 0u);
    EXPECT_EQ(reg(0x100010), 0x33u);
    EXPECT_EQ(reg(0x180020), 0x3u);   // lanes enabled again, flow token on
    uint32_t mode = 9;
    EXPECT_EQ(CmdkPcsLaneLoopBackGet(0, 1, &mode), 0);
    EXPECT_EQ(mode, 0u);

    // FEC code 2 on lane 2 goes into bytes 2 and 3 of the FEC word, one for each lane of the pair,
    // and the pair's path bits come back on.
    EXPECT_EQ(CmdkPcsLaneFecModeSet(0, 2, 2), 0);
    EXPECT_EQ(reg(0x100008), 0x02020000u);
    EXPECT_EQ(reg(0x180020), 0x3u);   // the port's flow token stays off (lanes 2 and 3)
    EXPECT_EQ(reg(0x100010) & 0xCC, 0xCCu);
    uint32_t fec = 0;
    EXPECT_EQ(CmdkPcsLaneFecModeGet(0, 3, &fec), 0);
    EXPECT_EQ(fec, 2u);
}

// Lane flags and the refusal counter are shared with the port manager's threads.
TEST_F(PcsTest, FlagsAndRefusalCountFromSeveralThreads)
{
    testing::internal::CaptureStdout();
    std::thread a([] {
        for (int i = 0; i < 200; ++i) {
            HalPcsLaneValidInfoSet(0, 5, i & 1);
            (void)RdlPcsRegAddrIsOk(0x700000);
        }
    });
    std::thread b([] {
        for (int i = 0; i < 200; ++i) {
            (void)HalPcsLaneIndexCheck(0, 5);
            (void)RdlPcsRegAddrIsOk(0x10);
        }
    });
    a.join();
    b.join();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_udRdlPcsRegAddrErrCnt.load(), 400u);
}

} // namespace

namespace {

// Multi-step lane operations whose order matters to the hardware (lanes out of
// service before they are configured, flow token off before the paths, on
// after them): the writes in order, global-flag writes left out.
struct pcs_sequence {
    const char *name;
    // Values set before the mark, so they shape the operation without showing in the compared
    // writes.
    std::vector<std::pair<uint64_t, uint32_t>> preset;
    std::function<int32_t()> op;
    std::vector<std::string> writes;
};

void PrintTo(const pcs_sequence &s, std::ostream *os) { *os << s.name; }

class PcsSequence : public PcsTest, public testing::WithParamInterface<pcs_sequence> {};

TEST_P(PcsSequence, WritesInOrder)
{
    const pcs_sequence &s = GetParam();
    flag({0, 1, 2, 3});
    for (auto [addr, value] : s.preset)
        set(addr, value);
    size_t m = mark();
    EXPECT_EQ(s.op(), 0);
    EXPECT_EQ(writes(m), s.writes);
}

// ResetDisable takes the token bits off one lane at a time and the second path register in two
// steps. BringUp25G clears the token, the paths and the 0x30/0x34 registers, configures, restores
// 0x34, 0x14 and 0x10, then writes the lane block. Loopback brackets the loopback registers with
// token and path off, then on. Fec restores only the path, and RxPathReset drops bit 4 and sets it
// again.
INSTANTIATE_TEST_SUITE_P(
    Lanes, PcsSequence,
    testing::Values(
        pcs_sequence{"ResetDisable",
                     {{0x100010, 0xFF}, {0x100014, 0xFF}, {0x180020, 0xF}, {0x100030, 0x11}, {0x100034, 0x11}},
                     [] { return HalPcsLaneRstDisable(0, 2, 2); },
                     {"0x180020=0xb", "0x180020=0x3", "0x100010=0x33", "0x100014=0xbb", "0x100014=0x33",
                      "0x100030=0x0", "0x100034=0x0"}},
        pcs_sequence{"BringUp25G",
                     {},
                     [] {
                         T_CMDK_PCS_LANE_CFG c25{1, 3, 0};
                         return CmdkPcsEthLaneInit(0, 1, &c25);
                     },
                     {"0x180020=0x0", "0x100010=0x0", "0x100014=0x0", "0x100030=0x0", "0x100034=0x0",
                      "0x10000c=0x100", "0x100008=0x0", "0x100028=0x4400", "0x18001c=0x1a00",
                      "0x100090=0x22222200", "0x100094=0x0", "0x100034=0x11", "0x100014=0x22", "0x100010=0x22",
                      "0x12401c=0x5f5fc"}},
        pcs_sequence{"Loopback",
                     {},
                     [] { return CmdkPcsLaneLoopBackSet(0, 0, 1); },
                     {"0x180020=0x0", "0x100010=0x0", "0x100018=0x0", "0x10001c=0x0", "0x100024=0x0",
                      "0x100020=0x0", "0x100018=0x1", "0x100010=0x11", "0x180020=0x1"}},
        pcs_sequence{"Fec",
                     {},
                     [] { return CmdkPcsLaneFecModeSet(0, 1, 2); },
                     {"0x180020=0x0", "0x100010=0x0", "0x100008=0x200", "0x100010=0x22"}},
        pcs_sequence{"RxPathReset",
                     {{0x100010, 0x11}},
                     [] { return CmdkPcsLaneRxPathRst(0, 0); },
                     {"0x100010=0x1", "0x100010=0x11"}}),
    [](const testing::TestParamInfo<pcs_sequence> &i) { return std::string(i.param.name); });

} // namespace
