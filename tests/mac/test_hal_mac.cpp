// MAC sequence layer: code conversions, the speed/FEC rules, the ordered
// register sequences and the path-delay tables.
#include "mac_fixture.h"

namespace {

// For ids of the form 0x1xxxx the expected value is 10 plus half the low part, so 0x10006 gives 10
// + 3 = 13. A plain id such as 7 passes through unchanged.
TEST(HalMacIds, CmdkIdToRdlId)
{
    EXPECT_EQ(HalCmdkMacIdToRdlMacId(0, 0x10000), 10u);
    EXPECT_EQ(HalCmdkMacIdToRdlMacId(0, 0x10002), 11u);
    EXPECT_EQ(HalCmdkMacIdToRdlMacId(0, 0x10006), 13u);
    EXPECT_EQ(HalCmdkMacIdToRdlMacId(0, 7), 7u);
    EXPECT_EQ(HalCmdkMacIdToRdlMacId(0, 0x20000), 0xFFFFFFFFu);
}

// One row of the table holds the MAC id, the speed code, the FEC code and the expected return: 0
// when the pair is accepted, 0xf0000001 when it is refused.
struct check_case {
    uint32_t id, speed, fec, result;
};

TEST(HalMacCheck, SpeedAndFecPairs)
{
    // The same speed and FEC can pass on one id and fail on another. Speed 8 with FEC 3 is refused
    // for id 3 but accepted for 0x10000.
    const check_case cases[] = {
        {3, 7, 2, 0},          {3, 8, 3, 0xf0000001}, {0x10004, 9, 2, 0xf0000001}, {0x10000, 11, 0, 0xf0000001},
        {0x10000, 11, 3, 0},   {0x10000, 8, 3, 0},    {2, 2, 1, 0xf0000001},       {2, 5, 3, 0},
        {0x10000, 10, 0, 0},   {0x10000, 10, 1, 0xf0000001}, {0x10000, 9, 1, 0},   {0x10000, 7, 0, 0xf0000001},
        {0, 12, 0, 0xf0000001}, {0, 4, 4, 0xf0000001},  {0, 0, 0, 0},
    };
    for (const check_case &c : cases)
        EXPECT_EQ(HalMacCmdkSpeedFecParamCheck(c.id, c.speed, c.fec), c.result)
            << c.id << " " << c.speed << " " << c.fec;
}

TEST(HalMacCodes, ConversionsBothWays)
{
    uint32_t s = 0, f = 0;
    EXPECT_EQ(HalMacCmdkSpeedFecParamToRdl(4, 0, &s, &f), 0u);
    EXPECT_EQ(s, 7u);
    EXPECT_EQ(HalMacCmdkSpeedFecParamToRdl(8, 3, &s, &f), 0u);
    EXPECT_EQ(s, 19u);
    // A refused speed still fills both outputs, here with 20 and 4, so a caller must test the
    // return before using them.
    EXPECT_EQ(HalMacCmdkSpeedFecParamToRdl(12, 0, &s, &f), 0xf0000001u);
    EXPECT_EQ(s, 20u);
    EXPECT_EQ(f, 4u);
    EXPECT_EQ(HalMacRdlSpeedFecParamToCmdk(7, 1, &s, &f), 0u);
    EXPECT_EQ(s, 4u);
    EXPECT_EQ(f, 1u);
    EXPECT_EQ(HalMacRdlSpeedFecParamToCmdk(19, 3, &s, &f), 0u);
    EXPECT_EQ(s, 8u);
    EXPECT_EQ(HalMacRdlSpeedFecParamToCmdk(12, 0, &s, &f), 0xf0000001u);
    EXPECT_EQ(s, 12u);
    EXPECT_EQ(f, 4u);
    EXPECT_EQ(HalMacRdlSpeedFecParamToCmdk(17, 5, &s, &f), 0xf0000001u);
    EXPECT_EQ(s, 10u);
    EXPECT_EQ(f, 4u);
}

// Each field of offset 0x40 goes in by its own write, repeats included, so the list fixes the
// order of steps. After that, each delay register follows a write of 0x10c0 that carries the RX
// sign bit 0x8.
TEST_F(MacTest, SpeedFecSequenceOf25GRs528OnAnOddLane)
{
    EXPECT_EQ(HalMacSpeedFecSet(0, 1, 5, 2), 0u);
    EXPECT_EQ(writes(), (std::vector<std::string>{
                            "w 0x1040=0x5", "w 0x1040=0x8005", "w 0x1040=0x8805", "w 0x1040=0xa805",
                            "w 0x1040=0xa905", "w 0x1040=0xa905", "w 0x1040=0xad05", "w 0x10c0=0x8",
                            "w 0x10d0=0x177b", "w 0x10c0=0x8", "w 0x10d4=0x856"}));
}

TEST_F(MacTest, SlowSpeedLeavesLinkFaultAndTurnsAmInsertOff)
{
    set(0x40, 0x2000);      // AM insert on, link fault off
    set(0xD0, 77);
    set(0xD4, 88);
    EXPECT_EQ(HalMacSpeedFecSet(0, 0, 0, 0), 0u);   // 10M: no path-delay row
    // Mask 0x2800 covers the AM insert bit 0x2000 set above and bit 0x800; both must end clear.
    EXPECT_EQ(reg(0x40) & 0x2800, 0u);
    EXPECT_EQ(reg(0xD0), 0u);
    EXPECT_EQ(reg(0xD4), 0u);
    EXPECT_EQ(reg(0xC0) & 0xC, 0u);
}

TEST_F(MacTest, CmacDelaysFollowEachDirectionsTimestampMode)
{
    set(0x40C0, 0x30);      // TX mode 3, RX mode 0
    EXPECT_EQ(HalMacSpeedFecSet(0, 10, 16, 0), 0u);
    EXPECT_EQ(reg(0x40D0), 1985u);
    EXPECT_EQ(reg(0x40D4), 690u);
    // The result is 0x30 plus 0x8: the TX mode bits stay and only the RX sign bit is added.
    EXPECT_EQ(reg(0x40C0), 0x38u);   // RX sign negative, TX sign positive
    EXPECT_EQ(reg(0x4040) & 0x2000, 0u);   // a CMAC's AM insert is not touched

    set(0x40C0, 0x10);      // TX mode 1: no row
    // Only the TX mode is changed before the update runs again, so TX is rewritten to 0 while RX,
    // still in mode 0, keeps 1985.
    EXPECT_EQ(HalMacPtpPathDelayUpdate(0, 10), 0u);
    EXPECT_EQ(reg(0x40D4), 0u);
    EXPECT_EQ(reg(0x40D0), 1985u);
}

TEST_F(MacTest, PathDelayLookups)
{
    EXPECT_EQ(RdlPtpGetRxPathDelay(0, 8, 6, 3, 0), -4573);
    EXPECT_EQ(RdlPtpGetTxPathDelay(0, 9, 6, 3, 0), 1376);
    EXPECT_EQ(RdlPtpGetTxPathDelay(0, 13, 18, 3, 3), 127);
    EXPECT_EQ(RdlPtpGetRxPathDelay(0, 13, 18, 3, 3), 0);
    EXPECT_EQ(RdlPtpGetRxPathDelay(0, 14, 18, 3, 0), 0);
}

TEST_F(MacTest, HardwareTimeCompensationPerQuad)
{
    // Only ids 9 and 13 write, each at offset 0x38 of its quad's time block (0x234000 for id 13,
    // as RdlMacGetPtpsBase returns). Id 14 succeeds without any write.
    EXPECT_EQ(HalMacPtpsHwTimeCompSet(0, 9), 0u);
    EXPECT_EQ(HalMacPtpsHwTimeCompSet(0, 13), 0u);
    EXPECT_EQ(HalMacPtpsHwTimeCompSet(0, 14), 0u);
    EXPECT_EQ(writes(), (std::vector<std::string>{"w 0x434038=0xce", "w 0x234038=0xca"}));
}

TEST_F(MacTest, Ptp1588RecordIsCheckedBeforeAnyWrite)
{
    // The fields run RX enable, TX enable, RX mode, TX mode, as the read-back below shows. RX mode
    // 4 fails the record check before any register is touched.
    T_CMDK_MAC_PTP1588_CTL r{1, 1, 4, 0};
    std::string out = out_of([&] { EXPECT_EQ(HalMacPtp1588Ctl(0, 0, &r), 0xf0000001u); });
    EXPECT_NE(out.find("[e_CMDK_MAC_AM_TS_MODE_NUM <= ptPtp1588Ctl->eAmTsRxMode]"), std::string::npos) << out;
    EXPECT_TRUE(sim_regs_log().empty());

    // RX enable 2 passes the record check but is refused by the first setter, whose call and
    // return are printed.
    r = {2, 1, 0, 0};
    out = out_of([&] { EXPECT_EQ(HalMacPtp1588Ctl(0, 0, &r), 0xf0000001u); });
    EXPECT_NE(out.find("Call RdlMac1588RxEnableSet(ucChipId, udRdlMacId, ptPtp1588Ctl->b1588RxEn), Ret:0xf0000001"),
              std::string::npos)
        << out;
}

TEST_F(MacTest, Ptp1588RecordAppliedAndReadBack)
{
    set(0x40, 0x4);         // 10G, no FEC
    T_CMDK_MAC_PTP1588_CTL r{1, 0, 0, 2};
    EXPECT_EQ(HalMacPtp1588Ctl(0, 0, &r), 0u);
    // Enables, modes, then both path delays (sign before value) and the quad's compensation.
    EXPECT_EQ(writes(), (std::vector<std::string>{"w 0xc0=0x2", "w 0xc0=0x2", "w 0xc0=0x2", "w 0xc0=0x22",
                                                   "w 0xc0=0x2a", "w 0xd0=0x7f8", "w 0xc0=0x2a", "w 0xd4=0x0",
                                                   "w 0x34038=0xc7"}));
    // 0x2 for RX enable, 2 << 4 for the TX mode and 0x8 for the RX sign give 0x2a, the last value
    // written to 0xc0.
    EXPECT_EQ(reg(0xC0), 0x2u | (2u << 4) | 0x8u);   // RX enable, TX mode 2, RX sign negative
    EXPECT_EQ(reg(0xD0), 2040u);
    EXPECT_EQ(reg(0xD4), 0u);                          // TX mode 2 has no row
    EXPECT_EQ(reg(0x34038), 199u);
    T_CMDK_MAC_PTP1588_CTL back{9, 9, 9, 9};
    EXPECT_EQ(HalMacPtp1588Get(0, 0, &back), 0u);
    EXPECT_EQ(back.b1588RxEn, 1);
    EXPECT_EQ(back.b1588TxEn, 0);
    EXPECT_EQ(back.eAmTsRxMode, 0u);
    EXPECT_EQ(back.eAmTsTxMode, 2u);
}

} // namespace
