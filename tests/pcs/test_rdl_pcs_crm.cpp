// PCS register-field layer: the window, the access primitives, the fields
// and the composite field operations, against addresses worked out by hand.
#include "pcs_fixture.h"
#include "qy_platform.h"

#include <regex>

namespace {

// Tests the PCS register-field layer over simulated registers with base 0x100000 and size
// 0x500000. Every access first passes the window check. Field setters read a word, change one
// lane's bits and write it back, so a failed read or a refused argument leaves no write. The
// parameterised suites seed a word, run one setter or getter and compare the whole word, which
// shows which bits each field owns and that the bits around it are kept. Further cases cover
// lane-count rules, loopback priority, the link double read, the serdes clock count on virtual
// time and debug access by module id.
TEST_F(PcsTest, WindowAcceptsOnlyWholeRegistersInside)
{
    EXPECT_EQ(RdlPcsRegAddrIsOk(0x100000), 0);
    // 0x5FFFFC is the last whole word below 0x100000 + 0x500000.
    EXPECT_EQ(RdlPcsRegAddrIsOk(0x5FFFFC), 0);
    std::string out = out_of([] {
        // One word past the window's end is not a register of it.
        EXPECT_EQ(RdlPcsRegAddrIsOk(0x600000), -1);
        // 0x5FFFFE starts inside the window, but its four bytes would run to 0x600002, past the
        // end.
        EXPECT_EQ(RdlPcsRegAddrIsOk(0x5FFFFE), -1);
        EXPECT_EQ(RdlPcsRegAddrIsOk(0xFFFFC), -1);
    });
    // Each refusal adds one to the error counter, and the message prints the count after adding,
    // so the first shows 1.
    EXPECT_EQ(g_udRdlPcsRegAddrErrCnt.load(), 3u);
    EXPECT_NE(out.find("Param Invalid, uddPcsRegAddr:0x600000 err!,g_udRdlPcsRegAddrErrCnt:1\n"
                       "ChipID:0,PcsRegBaseAddr:0x100000,PcsRegSize:0x500000\n"),
              std::string::npos)
        << out;
    // The fourth refusal prints exactly one line: the window line printed with the first is not
    // repeated.
    out = out_of([] { EXPECT_EQ(RdlPcsRegAddrIsOk(0), -1); });
    EXPECT_TRUE(std::regex_match(
        out, std::regex(R"(\[RdlPcsRegAddrIsOk\] \[\d+\] Param Invalid, uddPcsRegAddr:0x0 err!,g_udRdlPcsRegAddrErrCnt:4\n)")))
        << out;
    EXPECT_TRUE(sim_regs_log().empty());
}

TEST_F(PcsTest, RefusedReadIsAllOnesAndFailedMessageIsZero)
{
    set(0x5FFFFC, 0x1234);
    EXPECT_EQ(RdlPcsReadReg32(0x5FFFFC), 0x1234u);
    std::string out = out_of([] { EXPECT_EQ(RdlPcsReadReg32(0x600000), 0xFFFFFFFFu); });
    EXPECT_NE(out.find("RdlPcsReadReg32 Error,Line:"), std::string::npos) << out;
    out_of([] { EXPECT_EQ(RdlPcsWriteReg32(0x600000, 1), -1); });
    EXPECT_FALSE(sim_regs_written(0, 0x600000));
    sim_reg_fault f;
    f.module = 0;
    f.addr = 0x5FFFFC;
    f.status = 1;
    sim_regs_fail(f);
    // A message that fails with status 1 makes the read return 0, not the all-ones of a refused
    // address.
    EXPECT_EQ(RdlPcsReadReg32(0x5FFFFC), 0u);
}

TEST_F(PcsTest, ReadTraceRebasesToThePhysicalWindow)
{
    set(0x100050, 3);
    g_udPcsRegPrint.store(1);
    // With g_udPcsRegPrint set, each read prints one trace line with the address and the value
    // read.
    EXPECT_EQ(out_of([] { RdlPcsReadReg32(0x100050); }), "[pcs|read  ] RegAddr 621d100050, r 3\n");
}

TEST_F(PcsTest, GlobalFlagGoesToTheFourFlagRegistersOfTheQuad)
{
    // Quad 1 starts at 0x300000; its flag goes to four registers of that quad in the order listed,
    // and clearing writes 0 to the same four in the same order.
    EXPECT_EQ(RdlPcsGlobalFlagSet(kBase, 1, 1), 0);
    char want[4][32];
    const uint64_t addrs[4] = {0x300000, 0x380000, 0x310000, 0x311000};
    for (int i = 0; i < 4; ++i)
        snprintf(want[i], sizeof want[i], "0x%llx=0x%x", static_cast<unsigned long long>(addrs[i]),
                 PCS_GLOBAL_FLAG_VALUE);
    EXPECT_EQ(writes(0, true), (std::vector<std::string>{want[0], want[1], want[2], want[3]}));
    size_t m = mark();
    EXPECT_EQ(RdlPcsGlobalFlagSet(kBase, 1, 0), 0);
    EXPECT_EQ(writes(m, true),
              (std::vector<std::string>{"0x300000=0x0", "0x380000=0x0", "0x310000=0x0", "0x311000=0x0"}));
}

struct set_case {
    const char *name;
    std::function<int32_t()> call;
    uint64_t addr;
    uint32_t before, after;
};
void PrintTo(const set_case &c, std::ostream *os) { *os << c.name; }

class PcsFieldSet : public PcsTest, public testing::WithParamInterface<set_case> {};

TEST_P(PcsFieldSet, WritesTheFieldAndKeepsTheRest)
{
    set(GetParam().addr, GetParam().before);
    EXPECT_EQ(GetParam().call(), 0);
    EXPECT_EQ(reg(GetParam().addr), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PcsFieldSet,
    testing::Values(
        set_case{"FecQuad1Lane2", [] { return RdlPcsLaneFecModeSet(kBase, 1, 2, 3); }, 0x300008, 0xFF00FFFF,
                 0xFF03FFFF},
        set_case{"CpriLane3", [] { return RdlPcsSetCpriEthMod(kBase, 0, 3, 6); }, 0x10000C, 0x01010101, 0x06010101},
        set_case{"GearWidthBothHalves", [] { return RdlPcsGearfifoWidthSet(kBase, 0, 1, 4); }, 0x100028, 0x1, 0x4401},
        set_case{"TxGear", [] { return RdlPcsSetTxgearRleft(kBase, 0, 2, 26); }, 0x18001C, 0xFF000000, 0xFF1A0000},
        set_case{"FlowTokenQuad2", [] { return RdlPcsSetFlowTokenEn(kBase, 2, 1, 1); }, 0x580020, 0x1, 0x3},
        set_case{"AmpMaskByte3", [] { return RdlPcsAmpAlarmMaskSet(kBase, 0, 3, 0xAB); }, 0x1000A4, 0x00FFFFFF,
                 0xABFFFFFF},
        set_case{"CfgEnLane2", [] { return RdlPcsSetTxRxCfgEn(kBase, 0, 2, 1, 0); }, 0x100014, 0x40, 0x4},
        set_case{"SelfResetMaskLane1", [] { return RdlPcsSetSelfResetMask(kBase, 0, 1, 7, 7); }, 0x100090, 0x1,
                 0x22222201},
        set_case{"SelfResetMaskBOnly", [] { return RdlPcsSetSelfResetMask(kBase, 0, 0, 0, 1); }, 0x100090,
                 0x11111100, 0x00011000},
        set_case{"SelfResetEnLane1", [] { return RdlPcsSetSelfResetEn(kBase, 0, 1, 1, 0); }, 0x100094, 0x2000,
                 0x20000},
        set_case{"BerTimerQuad1Lane2", [] { return RdlPcsLaneRxBerTimerSet(kBase, 1, 2, 390652); }, 0x32801C, 7,
                 390652},
        set_case{"PortModeWholeWord", [] { return RdlPcsSetPortMode(kBase, 1, 4, 1); }, 0x300004, 0xFFFFFFFF, 0x14},
        set_case{"TestPathEn", [] { return RdlPcsSetTestTxRxPathEn(kBase, 0, 1, 0); }, 0x100030, 0x11E, 0x10F},
        set_case{"TestCfgEn", [] { return RdlPcsSetTestTxRxCfgEn(kBase, 0, 0, 1); }, 0x100034, 0x101, 0x110}),
    [](const testing::TestParamInfo<set_case> &i) { return std::string(i.param.name); });

struct get_case {
    const char *name;
    std::function<int32_t(uint32_t *)> call;
    uint64_t addr;
    uint32_t value, field;
};
void PrintTo(const get_case &c, std::ostream *os) { *os << c.name; }

class PcsFieldGet : public PcsTest, public testing::WithParamInterface<get_case> {};

TEST_P(PcsFieldGet, ReadsTheField)
{
    set(GetParam().addr, GetParam().value);
    // 0xDEAD is a sentinel, so a getter that left out untouched would fail the comparison.
    uint32_t out = 0xDEAD;
    EXPECT_EQ(GetParam().call(&out), 0);
    EXPECT_EQ(out, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PcsFieldGet,
    testing::Values(
        get_case{"RsCorrectedLane1", [](uint32_t *o) { return RdlPcsLaneRxRsFecCorrectedCntGet(kBase, 0, 1, o); },
                 0x134014, 77, 77},
        get_case{"NotRsAlign", [](uint32_t *o) { return RdlPcsLaneRxNotRsFecAlignStatusGet(kBase, 0, 0, o); },
                 0x130400, 0xF, 0xF},
        get_case{"BrUncorrectedQuad2Lane1",
                 [](uint32_t *o) { return RdlPcsLaneRxBrFecUnCorrectedCntGet(kBase, 2, 1, o); }, 0x524058, 5, 5},
        get_case{"Speed4x", [](uint32_t *o) { return RdlPcsLane4xSpeedGet(kBase, 0, o); }, 0x100004, 0x24, 2},
        get_case{"PortModeRaw", [](uint32_t *o) { return RdlPcsLanePortModeGet(kBase, 0, o); }, 0x100004, 0x27, 7},
        get_case{"CpriLane3", [](uint32_t *o) { return RdlPcsLaneEthCpriModeGet(kBase, 0, 3, o); }, 0x10000C,
                 0x06000000, 6},
        get_case{"LinkLane2", [](uint32_t *o) { return RdlPcsLaneLinkStatusRegGet(kBase, 0, 2, o); }, 0x100058,
                 0x13, 0x13},
        get_case{"IntMaskLane3", [](uint32_t *o) { return RdlPcsIntMaskGet(kBase, 1, 3, o); }, 0x3000DC, 9, 9}),
    [](const testing::TestParamInfo<get_case> &i) { return std::string(i.param.name); });

TEST_F(PcsTest, LaneOffsetAndNullAreRefused)
{
    uint32_t v;
    std::string out = out_of([&] {
        // Lane offsets run 0..3, so 4 fails; the message shows the offset and the bound it is
        // checked against.
        EXPECT_EQ(RdlPcsLaneFecModeSet(kBase, 0, 4, 1), -1);
        EXPECT_EQ(RdlPcsIntMaskGet(kBase, 0, 0, nullptr), -1);
        EXPECT_EQ(RdlPcsLaneLinkStatusRegGet(kBase, 0, 4, &v), -1);
    });
    EXPECT_NE(out.find(" ID 4 <= 4 check Err! Fuc:RdlPcsLaneFecModeSet,Line:"), std::string::npos) << out;
    EXPECT_NE(out.find("Null Ptr Err! Fuc:RdlPcsIntMaskGet,Line:"), std::string::npos) << out;
    EXPECT_NE(out.find(",File:pcs/rdl_pcs_crm\n"), std::string::npos) << out;
    EXPECT_TRUE(sim_regs_log().empty());
}

TEST_F(PcsTest, FieldWriteAfterAFailedReadWritesNothing)
{
    set(0x100008, 0x0303);
    sim_reg_fault f;
    f.module = 0;
    f.addr = 0x100008;
    f.op = 0;
    f.send_code = -5;
    // The fault makes the read of 0x100008 fail with send code -5.
    sim_regs_fail(f);
    std::string out = out_of([] { EXPECT_NE(RdlPcsLaneFecModeSet(kBase, 0, 1, 0), 0); });
    EXPECT_NE(out.find("Error,Line:"), std::string::npos) << out;
    // The setter stops after the failed read, so no write happens and the word keeps 0x0303.
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(0x100008), 0x0303u);
}

TEST_F(PcsTest, PathEnablesByLaneCount)
{
    std::string out = out_of([] {
        // Two lanes from offset 1 and four lanes from offset 2 are refused. A count of 3 is
        // refused with a message that carries no offset.
        EXPECT_EQ(RdlPcsSetTxRxPathEn(kBase, 0, 1, 2, 1, 1), -1);
        EXPECT_EQ(RdlPcsSetTxRxPathEn(kBase, 0, 2, 4, 1, 1), -1);
        EXPECT_EQ(RdlPcsSetTxRxPathEn(kBase, 0, 0, 3, 1, 1), -1);
    });
    EXPECT_NE(out.find("Param Invalid, udPcsLaneOptNum:2,udLaneOffId:1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Param Invalid, udPcsLaneOptNum:4,udLaneOffId:2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Param Invalid, udPcsLaneOptNum:3\n"), std::string::npos) << out;
    EXPECT_TRUE(sim_regs_log().empty());

    EXPECT_EQ(RdlPcsSetTxRxPathEn(kBase, 0, 0, 4, 1, 1), 0);
    // Tx enables are bits 0..3 and rx enables bits 4..7, one bit per offset, so four lanes on
    // gives 0xFF.
    EXPECT_EQ(reg(0x100010), 0xFFu);
    EXPECT_EQ(RdlPcsSetTxRxPathEn(kBase, 0, 2, 2, 0, 1), 0);
    // Offsets 2 and 3 with tx 0 and rx 1 clear bits 2 and 3, so 0xFF becomes 0xF3. The rx-only
    // call for offset 0 then clears bit 4, giving 0xE3.
    EXPECT_EQ(reg(0x100010), 0xF3u);
    EXPECT_EQ(RdlPcsSetRxPathEn(kBase, 0, 0, 1, 0), 0);
    EXPECT_EQ(reg(0x100010), 0xE3u);
    uint32_t tx = 9, rx = 9;
    // In 0xE3 offset 3 has bit 3 clear and bit 7 set, so tx reads 0 and rx reads 1.
    EXPECT_EQ(RdlPcsLanePathEnGet(kBase, 0, 3, &tx, &rx), 0);
    EXPECT_EQ(tx, 0u);
    EXPECT_EQ(rx, 1u);
}

TEST_F(PcsTest, LoopbackClearsAllFourThenSetsTheModesRegister)
{
    for (uint64_t a : {0x100018, 0x10001C, 0x100020, 0x100024})
        set(a, 0xF);
    // Mode 0 clears lane 1's bit in all four loopback words in the order local, LL, pre-gearbox,
    // remote, so each 0xF becomes 0xD.
    EXPECT_EQ(RdlPcsLaneLoopBackSet(kBase, 0, 1, 0), 0);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0x100018=0xd", "0x10001c=0xd", "0x100024=0xd", "0x100020=0xd"}));
    // Mode 3 sets lane 1's bit again in the pre-gearbox word 0x100024.
    EXPECT_EQ(RdlPcsLaneLoopBackSet(kBase, 0, 1, 3), 0);
    EXPECT_EQ(reg(0x100024), 0xFu);
    uint32_t mode = 0;
    EXPECT_EQ(RdlPcsLaneLoopBackGet(kBase, 0, 1, &mode), 0);
    EXPECT_EQ(mode, 3u);
    set(0x100018, 0x2);   // local and pre-gearbox: local wins
    EXPECT_EQ(RdlPcsLaneLoopBackGet(kBase, 0, 1, &mode), 0);
    EXPECT_EQ(mode, 1u);
    set(0x100018, 0);
    set(0x100024, 0);
    set(0x10001C, 0x2);
    set(0x100020, 0x2);   // LL and remote: LL wins
    EXPECT_EQ(RdlPcsLaneLoopBackGet(kBase, 0, 1, &mode), 0);
    EXPECT_EQ(mode, 2u);

    size_t m = mark();
    out_of([] { EXPECT_EQ(RdlPcsLaneLoopBackSet(kBase, 0, 1, 5), -1); });
    EXPECT_EQ(mark(), m);
}

TEST_F(PcsTest, LinkIsUpOnlyWhenTheSecondReadIsExactly3)
{
    uint32_t up = 9;
    // The first read gives 0x13 and the second gives 3; only the second read decides.
    sim_pcsmac_sequence(0x100054, {0x13, 3});
    EXPECT_EQ(RdlPcsLaneLinkStatusGet(kBase, 0, 1, &up), 0);
    EXPECT_EQ(up, 1u);
    EXPECT_EQ(sim_pcsmac_reads(0x100054), 2u);
    // None of these values is exactly 3: 7 and 0x13 carry extra bits and 1 lacks one.
    for (uint32_t v : {7u, 0x13u, 1u}) {
        set(0x100054, v);
        sim_pcsmac_sequence(0x100054, {v});
        EXPECT_EQ(RdlPcsLaneLinkStatusGet(kBase, 0, 1, &up), 0);
        EXPECT_EQ(up, 0u) << v;
    }
}

TEST_F(PcsTest, SerdesClockCountAfterTwoSecondsOnVirtualTime)
{
    set(0x180034, 5u << 24);
    set(0x180058, 10);
    // The done bit 0x10 is set after 0 polls, and the call still spends exactly 2 s of virtual
    // time.
    sim_pcsmac_done_after(0x180034, 0x10, 0);
    uint64_t count = 0, t0 = qyp_now_ns();
    EXPECT_EQ(RdlPcsEthLaneRxSerdesFreqGet(kBase, 0, 2, &count), 0);
    EXPECT_EQ(qyp_now_ns() - t0, 2000000000ull);
    // The count joins 0x180058 shifted up six bits with the top byte of 0x180034: (10 << 6) + 5 =
    // 645.
    EXPECT_EQ(count, (10ull << 6) + 5);
    // Rx lane 2 is selected in bits 20..23 of 0x18002C.
    EXPECT_EQ((reg(0x18002C) >> 20) & 0xF, 2u);
    EXPECT_EQ(reg(0x180034) & 1, 0u);   // start cleared after the count
}

TEST_F(PcsTest, SerdesClockThatNeverFinishesLeavesStartSet)
{
    sim_pcsmac_done_after(0x180034, 0x10, kSimPcsmacNever);
    uint64_t count = 77;
    std::string out = out_of([&] { EXPECT_EQ(RdlPcsEthLaneTxSerdesFreqGet(kBase, 0, 1, &count), -1); });
    // When the done bit never comes, the call returns -1, leaves count unchanged and leaves the
    // start bit set; the tx lane field, bits 16..19, holds 9.
    EXPECT_NE(out.find("BIT4 is not 1,the measure is not over! udCntControlVal:1\n"), std::string::npos) << out;
    EXPECT_EQ(count, 77u);
    EXPECT_EQ((reg(0x18002C) >> 16) & 0xF, 9u);
    EXPECT_EQ(reg(0x180034) & 1, 1u);
}

TEST_F(PcsTest, DebugRegisterAccessByModuleId)
{
    set(0x138014, 0xAA);
    // Module 7 at quad 0, lane offset 2 and register offset 0x14 reads the seeded 0x138014.
    EXPECT_EQ(RdlPcsDbgRegRead(kBase, 0, 2, 7, 0x14), 0xAAu);
    // Module 12 at lane offset 3 of quad 1 adds 3 * 0x4000 to its base, as the expected address
    // shows.
    EXPECT_EQ(RdlPcsDbgRegWrite(kBase, 1, 3, 12, 0x8, 0x55), 0);
    EXPECT_EQ(reg(0x300000 + 0x52000 + 3 * 0x4000 + 0x8), 0x55u);
    std::string out = out_of([] {
        EXPECT_EQ(RdlPcsDbgRegRead(kBase, 0, 0, 13, 0), 0u);
        EXPECT_EQ(RdlPcsDbgRegWrite(kBase, 0, 0, 13, 0, 1), -1);
    });
    // Module 13 is refused for reads and writes alike, and the same line is printed each time.
    EXPECT_EQ(out, "udModuleID 13 error\nudModuleID 13 error\n");
}

TEST_F(PcsTest, SerdesStatusFlagsOfALaneByte)
{
    set(0x100040, 0x2A0000);
    T_PCS_SDS_STATUS_INFO s{};
    // Lane 2's status byte is bits 16..23 of 0x100040, here 0x2A, and the six flags alternate 0
    // and 1 as that byte's bits do.
    EXPECT_EQ(RdlPcsLaneSdsStatusActInfoGet(kBase, 0, 2, &s), 0);
    EXPECT_EQ(s.udPllLock, 0u);
    EXPECT_EQ(s.udCdrLock, 1u);
    EXPECT_EQ(s.udSignalDetect, 0u);
    EXPECT_EQ(s.udTxReady, 1u);
    EXPECT_EQ(s.udRxReady, 0u);
    EXPECT_EQ(s.udSignalOk, 1u);
    // Offset 4 is out of range, so the call is refused.
    out_of([&] { EXPECT_EQ(RdlPcsLaneSdsStatusActInfoGet(kBase, 0, 4, &s), -1); });
}

} // namespace
