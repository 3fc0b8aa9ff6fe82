// MAC API by Cmdk id: validity, the flow-control sequence, frame sizes,
// addresses, interrupts, counters and the combined show.
#include "mac_fixture.h"

namespace {

// Lane 4 is flagged valid, which makes the wide MAC id 0x10004 usable.
TEST_F(MacTest, WideMacSpeedAndFecThroughTheApi)
{
    RdlMacLaneValidInfoSet(0, 4, 1);
    EXPECT_EQ(CmdkMacSpeedFecSet(0, 0x10004, 10, 2), 0u);
    // Only bits 0, 1 and 14 are compared. Speed 10 with FEC 2 leaves bits 0 and 14 set.
    EXPECT_EQ(reg(0x204040) & 0x4003, 0x4001u);
    uint32_t s = 0, f = 0;
    EXPECT_EQ(CmdkMacSpeedFecGet(0, 0x10004, &s, &f), 0u);
    EXPECT_EQ(s, 10u);
    EXPECT_EQ(f, 2u);

    size_t m = mark();
    // FEC mode 3 is refused with 0xf0000001 and a parameter-check message, and no register is
    // touched.
    std::string out = out_of([] { EXPECT_EQ(CmdkMacSpeedFecSet(0, 0x10004, 10, 3), 0xf0000001u); });
    EXPECT_NE(out.find("Parm Check Error, [HalMacCmdkSpeedFecParamCheck(udMacId, udSpeed, udFecMode)]"),
              std::string::npos)
        << out;
    EXPECT_EQ(sim_regs_log().size(), m);
}

TEST_F(MacTest, ApiRefusesMacsOfUnflaggedLanes)
{
    std::string out = out_of([] {
        EXPECT_EQ(CmdkMacEnableSet(0, 3, 1), 0xf0000001u);
        EXPECT_EQ(CmdkMacIntStatusGet(0, 3), 0xf0000001u);
        EXPECT_EQ(CmdkMacSpeedFecSet(0, 0x10008, 10, 0), 0xf0000001u);
    });
    // The check on the MAC id fails before any access for ids 3 and 0x10008, because their lanes
    // were never flagged.
    EXPECT_NE(out.find("Parm Check Error, [!RdlIsMacIdValid(ucChipId, udRdlMacId)]"), std::string::npos) << out;
    EXPECT_TRUE(sim_regs_log().empty());
}

TEST_F(MacTest, EnableAndDisableKeepStatisticsOn)
{
    RdlMacLaneValidInfoSet(0, 3, 1);
    EXPECT_EQ(CmdkMacEnableSet(0, 3, 1), 0u);
    // 0x1C is the statistics bit 0x10 plus the transmit bit 0x4 plus the receive bit 0x8.
    EXPECT_EQ(reg(0x3044), 0x1Cu);
    // Statistics, then transmit, then receive; a disable takes transmit first.
    EXPECT_EQ(writes(), (std::vector<std::string>{"w 0x3044=0x10", "w 0x3044=0x14", "w 0x3044=0x1c"}));
    uint32_t en = 0;
    EXPECT_EQ(CmdkMacEnableGet(0, 3, &en), 0u);
    EXPECT_EQ(en, 1u);
    size_t m = mark();
    EXPECT_EQ(CmdkMacEnableSet(0, 3, 0), 0u);
    // Disabling clears transmit 0x4 first and then receive 0x8, leaving statistics 0x10 set.
    EXPECT_EQ(writes(m), (std::vector<std::string>{"w 0x3044=0x18", "w 0x3044=0x10"}));
    EXPECT_EQ(reg(0x3044), 0x10u);
    set(0x3044, 0x14);      // TX only
    EXPECT_EQ(CmdkMacEnableGet(0, 3, &en), 0u);
    // With only the transmit bit set, the get reports the MAC as disabled.
    EXPECT_EQ(en, 0u);
}

TEST_F(MacTest, FlowControlModesMapOntoSelectAndEnableBits)
{
    RdlMacLaneValidInfoSet(0, 0, 1);
    T_CMDK_MAC_FLOW_CTL fc{};
    fc.ucRxFcMode = 2;
    fc.ucTxFcMode = 0;
    fc.usPauseTime[5] = 0x1234;
    fc.usPauseThresholdTime = 0x55;
    fc.udTimeEnterDeadlock = 1000;
    fc.udTimeExitDeadlock = 2000;
    fc.ucSendXon = 1;
    // Pause times are written as 16-bit halves, two to a register from 0xE0 to 0xEC, with each
    // register written twice. Index 5 is the upper half of 0xE8.
    EXPECT_EQ(CmdkMacFlowCtrlSet(0, 0, &fc), 0u);
    // Each direction's select before its enable, the eight pause times, XON,
    // deadlock avoidance, forwarding, then threshold and the deadlock times.
    EXPECT_EQ(writes(), (std::vector<std::string>{
                            "w 0x40=0x0", "w 0x40=0x20", "w 0x40=0x40020", "w 0x40=0x40020", "w 0xe0=0x0",
                            "w 0xe0=0x0", "w 0xe4=0x0", "w 0xe4=0x0", "w 0xe8=0x0", "w 0xe8=0x12340000",
                            "w 0xec=0x0", "w 0xec=0x0", "w 0x40=0x60020", "w 0x40=0x60020", "w 0x40=0x60020",
                            "w 0xf0=0x55", "w 0xf4=0x3e8", "w 0xf8=0x7d0"}));
    uint32_t pc = reg(0x40);
    // Receive mode 2 shows as bit 5 clear of bit 16 and bit 18 set. Transmit mode 0 leaves bit 6
    // clear.
    EXPECT_EQ(pc & (1u << 16), 0u);
    EXPECT_NE(pc & (1u << 5), 0u);
    EXPECT_NE(pc & (1u << 18), 0u);
    EXPECT_EQ(pc & (1u << 6), 0u);
    EXPECT_NE(pc & (1u << 17), 0u);
    EXPECT_EQ(reg(0xE8), 0x12340000u);
    EXPECT_EQ(reg(0xF0), 0x55u);
    EXPECT_EQ(reg(0xF4), 1000u);
    EXPECT_EQ(reg(0xF8), 2000u);

    T_CMDK_MAC_FLOW_CTL back{};
    EXPECT_EQ(CmdkMacFlowCtrlGet(0, 0, &back), 0u);
    EXPECT_EQ(back.ucRxFcMode, 2);
    EXPECT_EQ(back.ucTxFcMode, 0);
    EXPECT_EQ(back.usPauseTime[5], 0x1234);
    EXPECT_EQ(back.ucSendXon, 1);
    EXPECT_EQ(back.udTimeExitDeadlock, 2000u);

    size_t m = mark();
    fc.ucTxFcMode = 3;
    // Transmit mode 3 is refused before any access.
    out_of([&] { EXPECT_EQ(CmdkMacFlowCtrlSet(0, 0, &fc), 0xf0000001u); });
    EXPECT_EQ(sim_regs_log().size(), m);
}

TEST_F(MacTest, BadMtuIsFoundAfterTheMruWasWritten)
{
    RdlMacLaneValidInfoSet(0, 0, 1);
    out_of([] { EXPECT_EQ(CmdkMacMaxFrameSet(0, 0, 9600, 16384), 0xf0000001u); });
    // The MRU lands in the upper half of 0x54 before the MTU of 16384 is refused. The call fails,
    // yet the MRU stays written and the MTU stays 0.
    EXPECT_EQ(reg(0x54), 9600u << 16);
    uint32_t mru = 0, mtu = 0;
    EXPECT_EQ(CmdkMacMaxFrameGet(0, 0, &mru, &mtu), 0u);
    EXPECT_EQ(mru, 9600u);
    EXPECT_EQ(mtu, 0u);
}

TEST_F(MacTest, ReplaceSourceAddressPackedLowByteFirst)
{
    RdlMacLaneValidInfoSet(0, 2, 1);
    const uint8_t addr[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(CmdkMacReplaceSmacSet(0, 0x10002, addr), 0u);
    // The register holds the first four address bytes with addr[0] as the most significant byte.
    EXPECT_EQ(reg(0x5060), 0x00112233u);
    set(0x5040, 1u << 9);
    uint32_t en = 0;
    uint64_t packed = 0;
    EXPECT_EQ(CmdkMacReplaceSmacGet(0, 0x10002, &en, &packed), 0u);
    EXPECT_EQ(en, 1u);
    // The packed value puts addr[0] in its lowest byte. The enable flag comes from bit 9 of
    // 0x5040.
    EXPECT_EQ(packed, 0x554433221100ull);
}

TEST_F(MacTest, StatusWordItselfIsTheResult)
{
    RdlMacLaneValidInfoSet(0, 6, 1);
    set(0x205010, 0x6000);
    // These gets return the register's contents as their result rather than a status code.
    EXPECT_EQ(CmdkMacIntStatusGet(0, 0x10006), 0x6000u);
    set(0x205014, 0x3);
    EXPECT_EQ(CmdkMacIntEventGet(0, 0x10006), 0x3u);
}

TEST_F(MacTest, CounterRecordOfAnInvalidMacIsLeftAlone)
{
    T_CMDK_MAC_CNT cnt;
    memset(&cnt, 0xAB, sizeof cnt);
    // An unflagged MAC returns 0 but writes nothing into the record.
    out_of([&] { EXPECT_EQ(CmdkMacCntGet(0, 5, &cnt), 0u); });
    EXPECT_EQ(cnt.auddRxCnt[0], 0xABABABABABABABABull);
    EXPECT_EQ(cnt.auddTxCnt[23], 0xABABABABABABABABull);
    RdlMacLaneValidInfoSet(0, 5, 1);
    set(0x211000 + (0 + 51 + 44) * 8, 9);
    EXPECT_EQ(CmdkMacCntGet(0, 5, &cnt), 0u);
    EXPECT_EQ(cnt.auddRxCnt[0], 9u);
    EXPECT_EQ(cnt.auddTxCnt[23], 0u);
    EXPECT_EQ(CmdkMacCntClr(0, 5), 0u);
    EXPECT_EQ(reg(0x211000 + 95 * 8), 0u);
}

TEST_F(MacTest, DelayTimesAndClear)
{
    RdlMacLaneValidInfoSet(0, 0, 1);
    set(0x100, 1);
    set(0x108, 2);
    uint64_t lo = 0, hi = 0;
    EXPECT_EQ(CmdkMacDelayTimeGet(0, 0, &lo, &hi), 0u);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 2u);
    EXPECT_EQ(CmdkMacDelayTimeClr(0, 0), 0u);
    // The clear writes 3 into 0x110 as its last access.
    EXPECT_EQ(writes().back(), "w 0x110=0x3");
}

TEST_F(MacTest, RegInfoBeforeAnyMappingLeavesOutputs)
{
    uint64_t base = 5;
    uint32_t size = 6;
    // Before any mapping exists, the call succeeds and leaves both outputs as they were.
    EXPECT_EQ(CmdkMacRegInfo(&base, &size), 0u);
    EXPECT_EQ(base, 5u);
    EXPECT_EQ(size, 6u);
}

TEST_F(MacTest, FlowControlShowRowOfAWideMac)
{
    RdlMacLaneValidInfoSet(0, 2, 1);
    set(0x5040, (1u << 5) | (1u << 15));   // CMAC 11: RX PAUSE
    set(0x50E0, 0x00020001);
    set(0x50F0, 10);
    set(0x50F4, 100);
    set(0x50F8, 200);
    // Lane 2 gives both an XMAC and a CMAC row. Bit 5 of 0x5040 shows the CMAC's receive mode as
    // PAUSE, and 0x00020001 gives pause times 1 and 2. The XMAC row prints zeros.
    std::string out = out_of([] { EXPECT_EQ(CmdkMacFlowCtrlShow(0), 0u); });
    std::string head = "Type  MacId |\tRxMode\tTxMode\tSendXon\tFwd\tDeadLock\t\t\t\tPauseTime\t\t\tTimeThrd\tTimeEnterDL"
                       "\tTimeExitDL\t\n" +
                       std::string(163, '-') + "\n";
    EXPECT_EQ(out, head + "XMAC   02   |\t--\t--\t0\t0\t0\t\t    0|    0|    0|    0|    0|    0|    0|    0\t\t0\t\t"
                          "         0\t         0\n" +
                          "CMAC   02   |\tPAUSE\t--\t0\t0\t0\t\t    1|    2|    0|    0|    0|    0|    0|    0\t\t10\t\t"
                          "       100\t       200\n");
}

} // namespace
