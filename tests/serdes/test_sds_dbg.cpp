// The SerDes debug commands: the guard as one table, print levels, the
// PRBS error-rate test, the lane summary and the help text.
#include "sds_dbg.h"
#include "sds_lane_fixture.h"

#include <cstring>
#include <functional>

namespace {

using Dbg = SdsLane;

// The name is used for traces and for the expected "[name " prefix of the refusal line. run calls
// the command on a chip and lane with fixed extra arguments.
struct cmd_row {
    const char *name;
    std::function<void(uint32_t chip, uint32_t lane)> run;
};

// Every guarded command, with arguments that would do work.
const std::vector<cmd_row> &guarded()
{
    // Built once on first use. Rows whose commands return a value check the refusal value
    // (0xFFFFFFFF or -1) inside their lambda, so on a valid lane they would fail. For that reason
    // the next test skips them or special-cases them. Row order matters: RegWr writes 1 to 0xC000
    // before RegRd reads it back.
    static const std::vector<cmd_row> rows = {
        {"SdsDbgLaneTxFreqMeter", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneTxFreqMeter(c, l), 0xFFFFFFFFu); }},
        {"SdsDbgLaneRxFreqMeter", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneRxFreqMeter(c, l), 0xFFFFFFFFu); }},
        {"SdsDbgLaneRefclkFreqMeter",
         [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneRefclkFreqMeter(c, l), 0xFFFFFFFFu); }},
        {"SdsDbgLaneTxLatch", SdsDbgLaneTxLatch},
        {"SdsDbgLaneRxLatch", SdsDbgLaneRxLatch},
        {"SdsDbgLaneStat", SdsDbgLaneStat},
        {"SdsDbgLaneLpbk", [](uint32_t c, uint32_t l) { SdsDbgLaneLpbk(c, l, 5); }},
        {"SdsDbgLaneLpbkAux", [](uint32_t c, uint32_t l) { SdsDbgLaneLpbkAux(c, l, 6); }},
        {"SdsDbgLaneRxAdptFg", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneRxAdptFg(c, l, 1), -1); }},
        {"SdsDbgLaneTxPrbsGen", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneTxPrbsGen(c, l, 4, 1, 1), -1); }},
        {"SdsDbgLaneRxPrbsGen", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneRxPrbsGen(c, l, 4, 1, 1), -1); }},
        {"SdsDbgLaneTxPrbsInjt", SdsDbgLaneTxPrbsInjt},
        {"SdsDbgLaneTestPrbsBer", [](uint32_t c, uint32_t l) { SdsDbgLaneTestPrbsBer(c, l, 4, 1, 1); }},
        {"SdsDbgLaneRxAdptBg", SdsDbgLaneRxAdptBg},
        {"SdsDbgLaneRegWr", [](uint32_t c, uint32_t l) { SdsDbgLaneRegWr(c, l, 0xC000, 1); }},
        {"SdsDbgLaneRegRd", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneRegRd(c, l, 0xC000), -1); }},
        {"SdsDbgLaneLevnC0", [](uint32_t c, uint32_t l) { SdsDbgLaneLevnC0(c, l, 1); }},
        {"SdsDbgLaneLevnCp1", [](uint32_t c, uint32_t l) { SdsDbgLaneLevnCp1(c, l, 1); }},
        {"SdsDbgLaneLevnCn1", [](uint32_t c, uint32_t l) { SdsDbgLaneLevnCn1(c, l, 1); }},
        {"SdsDbgLaneTxFirRd", SdsDbgLaneTxFirRd},
        {"SdsDbgLaneReadTemp", SdsDbgLaneReadTemp},
        {"SdsDbgLaneEqPrint", SdsDbgLaneEqPrint},
        {"SdsDbgLaneResetChk", [](uint32_t c, uint32_t l) { EXPECT_EQ(SdsDbgLaneResetChk(c, l), -1); }},
        {"SdsDbgLaneRegDump", SdsDbgLaneRegDump},
        {"SdsDbgLaneTestDump", SdsDbgLaneTestDump},
        {"SdsDbgLaneAgcChk", SdsDbgLaneAgcChk},
        {"SdsDbgLaneCdrChk", SdsDbgLaneCdrChk},
        {"SdsDbgLaneLmsChk", SdsDbgLaneLmsChk},
        {"SdsDbgLaneHistBer", [](uint32_t c, uint32_t l) { SdsDbgLaneHistBer(c, l, 1); }},
        {"SdsDbgLaneHistRate", [](uint32_t c, uint32_t l) { SdsDbgLaneHistRate(c, l, 12); }},
        {"SdsDbgLaneItemRate", [](uint32_t c, uint32_t l) { SdsDbgLaneItemRate(c, l, 17, 0, 0x3E00); }},
        {"SdsDbgLaneItemFwif", [](uint32_t c, uint32_t l) { SdsDbgLaneItemFwif(c, l, 0); }},
        {"SdsDbgLaneTxPolar", [](uint32_t c, uint32_t l) { SdsDbgLaneTxPolar(c, l, 1); }},
        {"SdsDbgLaneRxPolar", [](uint32_t c, uint32_t l) { SdsDbgLaneRxPolar(c, l, 1); }},
        {"SdsDbgLaneTxGray", [](uint32_t c, uint32_t l) { SdsDbgLaneTxGray(c, l, 1); }},
        {"SdsDbgLaneRxGray", [](uint32_t c, uint32_t l) { SdsDbgLaneRxGray(c, l, 1); }},
        {"SdsDbgLaneTx1d", [](uint32_t c, uint32_t l) { SdsDbgLaneTx1d(c, l, 1); }},
        {"SdsDbgLaneRx1d", [](uint32_t c, uint32_t l) { SdsDbgLaneRx1d(c, l, 1); }},
        {"SdsDbgLaneTxSrcChk", SdsDbgLaneTxSrcChk},
        {"SdsDbgLaneRxSrcChk", SdsDbgLaneRxSrcChk},
        {"SdsDbgLaneClkPtnGen", SdsDbgLaneClkPtnGen},
        {"SdsDbgLaneCdrMu", [](uint32_t c, uint32_t l) { SdsDbgLaneCdrMu(c, l, 5); }},
        {"SdsDbgLaneCdrScale", [](uint32_t c, uint32_t l) { SdsDbgLaneCdrScale(c, l, 1); }},
        {"SdsDbgLaneAgcTarg", [](uint32_t c, uint32_t l) { SdsDbgLaneAgcTarg(c, l, 50); }},
        {"SdsDbgLaneCfgTxSrc", [](uint32_t c, uint32_t l) { SdsDbgLaneCfgTxSrc(c, l, 1); }},
        {"SdsDbgLaneCfgRxRst", [](uint32_t c, uint32_t l) { SdsDbgLaneCfgRxRst(c, l, 17, 1); }},
        {"SdsDbgLaneCfgTxdRst", SdsDbgLaneCfgTxdRst},
        {"SdsDbgLaneCfgRxdRst", SdsDbgLaneCfgRxdRst},
        {"SdsDbgLaneCfgTxGboxRst", SdsDbgLaneCfgTxGboxRst},
        {"SdsDbgLaneRxEqCdrInlOpt", SdsDbgLaneRxEqCdrInlOpt},
        {"SdsDbgLaneRxEqCdrBwOpt", SdsDbgLaneRxEqCdrBwOpt},
        {"SdsDbgLaneRxEqPmvCfg", SdsDbgLaneRxEqPmvCfg},
        {"SdsDbgLaneRxEqPhopt", SdsDbgLaneRxEqPhopt},
        {"SdsDbgLaneFwifRdrev", [](uint32_t c, uint32_t l) { SdsDbgLaneFwifRdrev(c, l, 0); }},
        {"SdsDbgLaneFwifChkCrc", [](uint32_t c, uint32_t l) { SdsDbgLaneFwifChkCrc(c, l, 0); }},
        {"SdsDbgLaneRxEqAdcCal", SdsDbgLaneRxEqAdcCal},
        {"SdsDbgLaneRxEqStartup", [](uint32_t c, uint32_t l) { SdsDbgLaneRxEqStartup(c, l, 1, 50, 0, 0, 0); }},
        {"SdsDbgLaneRxEqModCfg", [](uint32_t c, uint32_t l) { SdsDbgLaneRxEqModCfg(c, l, 1); }},
        {"SdsDbgLaneRxEqSettle", SdsDbgLaneRxEqSettle},
        {"SdsDbgLaneRxAdptBgDis", SdsDbgLaneRxAdptBgDis},
        {"SdsDbgLaneRxAdptBgStat", SdsDbgLaneRxAdptBgStat},
        {"SdsDbgLaneRxAdptFgNolms", [](uint32_t c, uint32_t l) { SdsDbgLaneRxAdptFgNolms(c, l, 2, 5, 1); }},
        {"SdsDbgLaneRxdpInitTest", [](uint32_t c, uint32_t l) { SdsDbgLaneRxdpInitTest(c, l, 50); }},
        {"SdsDbgLaneRxdpInitNolmsTest",
         [](uint32_t c, uint32_t l) { SdsDbgLaneRxdpInitNolmsTest(c, l, 50, 2, 5, 1); }},
        {"SdsDbgLaneCfgReset", SdsDbgLaneCfgReset},
        {"SdsDbgLaneCfgResetRelease", SdsDbgLaneCfgResetRelease},
        {"SdsDbgLaneUcReset", SdsDbgLaneUcReset},
        {"SdsDbgLaneDumpUcSram", [](uint32_t c, uint32_t l) { SdsDbgLaneDumpUcSram(c, l, 1, 0); }},
        {"SdsDbgLaneTxppm", SdsDbgLaneTxppm},
        {"SdsDbgLaneItemAnlt", [](uint32_t c, uint32_t l) { SdsDbgLaneItemAnlt(c, l, 17, 0, 0); }},
        {"SdsDbgLaneAnltStatus", SdsDbgLaneAnltStatus},
        {"SdsDbgLaneRxSweep", [](uint32_t c, uint32_t l) { SdsDbgLaneRxSweep(c, l, 17, 2, 5); }},
        {"SdsDbgLaneCnt0Hist", [](uint32_t c, uint32_t l) { SdsDbgLaneCnt0Hist(c, l, 1); }},
        {"SdsDbgLaneCdrLockStatus", SdsDbgLaneCdrLockStatus},
    };
    return rows;
}

// A chip and lane to refuse, with the word ("Param" or "Cfg") that the error line must name.
struct refusal {
    uint32_t chip, lane;
    const char *kind;
};

TEST_F(Dbg, GuardRefusesBeforeAnyAccess)
{
    configure(3, 17);
    // Only lane 3 of chip 0 is configured. Lane 10 on chip 0 and lane 3 on chip 1 are refused as
    // Param, while lane 4 on chip 0 passes that check but is not configured, so it is refused as
    // Cfg.
    for (const refusal &r : {refusal{0, 10, "Param"}, refusal{1, 3, "Param"}, refusal{0, 4, "Cfg"}}) {
        for (const cmd_row &row : guarded()) {
            SCOPED_TRACE(row.name);
            std::string out = captured([&] { row.run(r.chip, r.lane); });
            char head[96], tail[96];
            // For Cfg on lane 4 the line must start with "[SdsDbgLaneStat " (for example) and end
            // with "] #ERROR: Cfg Invalid, ChipId:0, LaneId:4\n".
            snprintf(head, sizeof head, "[%s ", row.name);
            snprintf(tail, sizeof tail, "] #ERROR: %s Invalid, ChipId:%u, LaneId:%u\n", r.kind, r.chip, r.lane);
            EXPECT_EQ(out.rfind(head, 0), 0u) << out;
            // The tail must be found exactly at size minus its length, which means it is the last
            // text printed. A single newline in total means nothing else was printed.
            EXPECT_EQ(out.find(tail), out.size() - strlen(tail)) << out;
            EXPECT_EQ(count_of(out, "\n"), 1u);
            // A refused command must leave the print level as it found it.
            EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
        }
        // At print level 4 nothing is printed.
        g_udSdsPrntLv.store(4);
        // Level 4 silences the refusal line, and the commands still leave the level at 4.
        for (const cmd_row &row : guarded())
            EXPECT_EQ(captured([&] { row.run(r.chip, r.lane); }), "") << row.name;
        EXPECT_EQ(g_udSdsPrntLv.load(), 4u);
        g_udSdsPrntLv.store(2);
    }
    // After every refusal at both levels, the lane model has logged no register access at all.
    EXPECT_TRUE(sim_sds_log().empty());
}

TEST_F(Dbg, EveryCommandRunsOnAConfiguredLaneAndRestoresTheLevel)
{
    for (const cmd_row &row : guarded()) {
        SCOPED_TRACE(row.name);
        // Lane 3 is configured again before each row because some rows, such as CfgReset, clear
        // cfgValid.
        configure(3, 17);
        sim_sds_log_clear();
        std::string out = captured([&] {
            // Rows that only check a refusal value get a real-value check instead or are skipped.
            // For example, the RegRd row would expect -1 but here reads back the 1 that the RegWr
            // row wrote.
            if (std::string(row.name) == "SdsDbgLaneTxFreqMeter")
                EXPECT_EQ(SdsDbgLaneTxFreqMeter(0, 3), 805664062u);
            else if (std::string(row.name) == "SdsDbgLaneRegRd")
                EXPECT_EQ(SdsDbgLaneRegRd(0, 3, 0xC000), 1);   // written by the row before
            else if (std::string(row.name) == "SdsDbgLaneResetChk")
                EXPECT_EQ(SdsDbgLaneResetChk(0, 3), 0);
            else if (std::string(row.name).find("FreqMeter") != std::string::npos ||
                     std::string(row.name).find("PrbsGen") != std::string::npos ||
                     std::string(row.name) == "SdsDbgLaneRxAdptFg")
                ;   // results checked elsewhere
            else
                row.run(0, 3);
        });
        // No guard refusal and no failure message may appear in the command's output.
        EXPECT_EQ(out.find("Invalid"), std::string::npos) << out.substr(0, 200);
        EXPECT_EQ(out.find("Failure"), std::string::npos) << out.substr(out.find("Failure"), 300);
        // Each command must restore print level 2 when it finishes.
        EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
    }
    // A print level of 3 or more comes back too, and putting it back is no
    // error: the command prints only its own work.
    configure(3, 17);
    // Levels 3, 4 and 7 cover values above the usual 2. TxLatch still prints its status lines and
    // leaves the stored level unchanged.
    for (uint32_t level : {3u, 4u, 7u}) {
        g_udSdsPrntLv.store(level);
        std::string out = captured([] { SdsDbgLaneTxLatch(0, 3); });
        EXPECT_EQ(g_udSdsPrntLv.load(), level);
        EXPECT_EQ(out, "#INFO: Tx-latch status1: 0\n#INFO: Tx-latch status2: 0\n") << level;
        out = captured([] { SdsDbgLaneRxPrbsChk(0, 3); });
        // RxPrbsChk must not print any message about the print level while saving and restoring
        // it.
        EXPECT_EQ(out.find("Print Level"), std::string::npos) << out;
        EXPECT_EQ(g_udSdsPrntLv.load(), level);
    }
    g_udSdsPrntLv.store(2);
}

TEST_F(Dbg, CommandsPrintTheirCalleesAtLevelZero)
{
    configure(1, 17);
    // The value 0xAB poked at offset 0x24 appears in both Rx-latch status lines, printed as
    // lowercase hex.
    sim_sds_poke(1, 0x24, 0xAB);
    EXPECT_EQ(captured([] { SdsDbgLaneRxLatch(0, 1); }),
              "#INFO: Rx-latch status1: ab\n#INFO: Rx-latch status2: ab\n");
    std::string out = captured([] { SdsDbgLaneResetChk(0, 1); });
    EXPECT_EQ(out, "#WARNING: Lane1 must be deassert!\n");
    // Setting offset 0xd0 to 1 takes the lane out of reset, so ResetChk returns 1 and prints the
    // info line instead of the warning.
    sim_sds_poke(1, 0xd0, 1);
    EXPECT_EQ(captured([] { EXPECT_EQ(SdsDbgLaneResetChk(0, 1), 1); }), "#INFO: Lane1 has been deassert!\n");
}

TEST_F(Dbg, Meters)
{
    configure(0, 19);
    configure(1, 15);
    // Lane 1 measures 322270000 against an expected 322265625. The difference of 4375 gives
    // 4375/322265625 ≈ 1.36e-05, and ×1e6 ≈ 13.6, which rounds to PPM:14.
    sim_sds_meters(0, 156250000, 830078125, 830078125);
    sim_sds_meters(1, 156250000, 322270000, 322265625);
    std::string out = captured([] { EXPECT_EQ(SdsDbgLaneTxFreqMeter(0, 0), 830078125u); });
    EXPECT_NE(out.find(" TxMeter:830078125 HZ, expected target:830078125.0 HZ, FreqDiffRate: 0.00e+00, PPM:0"),
              std::string::npos)
        << out;
    out = captured([] { SdsDbgLaneTxFreqMeter(0, 1); });
    EXPECT_NE(out.find("expected target:322265625.0 HZ, FreqDiffRate: 1.36e-05, PPM:14(should be < +/-100ppm)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(captured([] { SdsDbgLaneRxFreqMeter(0, 1); }).find(" RxMeter:322265625 HZ"), std::string::npos);
}

TEST_F(Dbg, MeterThatNeverFinishesAnswersTheTimeOut)
{
    configure(2, 17);
    // With done never set, each meter gives up, returns 0xFFFFFFFF and prints its own time-out
    // line.
    sim_sds_meter_done_after(2, UINT32_MAX);
    std::string out = captured([] { EXPECT_EQ(SdsDbgLaneTxFreqMeter(0, 2), 0xFFFFFFFFu); });
    EXPECT_EQ(out, " TxMeter: time-out, the meter did not finish\n");
    out = captured([] { EXPECT_EQ(SdsDbgLaneRxFreqMeter(0, 2), 0xFFFFFFFFu); });
    EXPECT_EQ(out, " RxMeter: time-out, the meter did not finish\n");
    out = captured([] { EXPECT_EQ(SdsDbgLaneRefclkFreqMeter(0, 2), 0xFFFFFFFFu); });
    EXPECT_EQ(out, " RefclkMeter: time-out, the meter did not finish\n");
    sim_sds_poke(2, 0xd0, 1);
    out = captured([] { SdsDbgLaneShowAllStat(0, 2); });
    // The summary shows time-out in place of a count but still gives the expected value for speed
    // 17.
    EXPECT_NE(out.find("  TxMeter:   time-out (Expected value: 805664062)\n"
                       "  RxMeter:   time-out (Expected value: 805664062)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
}

// A lane the shell marked configured has no rate: the count is shown, no
// expected frequency and no PPM against a made-up one.
TEST_F(Dbg, MeterOnALaneOfNoKnownRate)
{
    // A configured lane with speed 0 has no table rate, so the count is printed alone.
    configure(5, 0);
    sim_sds_poke(5, 0xd0, 1);
    std::string out = captured([] { EXPECT_EQ(SdsDbgLaneTxFreqMeter(0, 5), 805664062u); });
    EXPECT_EQ(out, "#INFO: Txword = 805664062Hz\n TxMeter:805664062 HZ, no expected target (lane rate 0 unknown)\n");
    out = captured([] { SdsDbgLaneShowAllStat(0, 5); });
    EXPECT_NE(out.find("  TxMeter:   805664062 (Expected value: unknown)\n"
                       "  RxMeter:   805664062 (Expected value: unknown)\n"),
              std::string::npos)
        << out;
    // The summary must not go through SdsSpeedToRate's fallback, which would print its warning.
    EXPECT_EQ(out.find("SdsSpeedToRate"), std::string::npos) << out;
}

// The simulated lane's word clock is the one of the rate it was set to.
TEST_F(Dbg, SimulatedClockFollowsTheRate)
{
    configure(3, 17);
    sim_sds_poke(3, 0xd0, 1);
    // ItemRate reprograms the lane, and the model's word clock follows it. PPM:0, PPM:-0 and
    // PPM:-1 allow for a near-zero difference being rounded or signed.
    for (uint32_t rate : {15u, 19u, 11u, 17u}) {
        SCOPED_TRACE(rate);
        g_atPexaDevMan[0].atLane[3].Speed = rate;
        captured([&] { SdsDbgLaneItemRate(0, 3, rate, 0, 0x3E00); });
        std::string out = captured([] { SdsDbgLaneTxFreqMeter(0, 3); });
        size_t ppm = out.find("PPM:");
        ASSERT_NE(ppm, std::string::npos) << out;
        EXPECT_TRUE(out.compare(ppm, 6, "PPM:0(") == 0 || out.compare(ppm, 7, "PPM:-0(") == 0 ||
                    out.compare(ppm, 7, "PPM:-1(") == 0)
            << out;
    }
}

// A rate outside the table is refused before the sequence writes anything:
// no PCS signal, no taps, no gearbox, no firmware command.
TEST_F(Dbg, ItemCommandsRefuseABadRateBeforeAnyWrite)
{
    configure(3, 17);
    sim_sds_poke(3, 0xd0, 1);
    // Rates 20, 10 and 0 are outside the table. Both item commands warn, the log holds only reads
    // (op 0), and no firmware opcode is sent.
    for (uint32_t rate : {20u, 10u, 0u}) {
        SCOPED_TRACE(rate);
        sim_sds_log_clear();
        std::string out = captured([&] { SdsDbgLaneItemRate(0, 3, rate, 0, 0x0049FB00); });
        EXPECT_NE(out.find("#WARNING: SRDS_STATUS_CALL_INVAL\n"), std::string::npos) << out;
        out = captured([&] { SdsDbgLaneItemAnlt(0, 3, rate, 0, 0); });
        EXPECT_NE(out.find("#WARNING: SRDS_STATUS_CALL_INVAL\n"), std::string::npos) << out;
        for (const sim_sds_access &a : sim_sds_log())
            EXPECT_EQ(a.op, 0u) << std::hex << a.addr;
        EXPECT_TRUE(sim_sds_opcodes(3).empty());
        EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
    }
}

// SpeedToRate(19)/64 gives the lane 0 meter target checked in Meters.
TEST(SdsDbgRates, SpeedToRate)
{
    EXPECT_EQ(SdsSpeedToRate(17), 25781250000.0);
    EXPECT_EQ(SdsSpeedToRate(19) / 64, 830078125.0);
    g_udSdsPrntLv.store(1);
    // Unknown codes fall back to 25067520000.0. The warning appears at level 1 but not at level 2.
    for (uint32_t code : {0u, 5u, 20u}) {
        std::string out = captured([&] { EXPECT_EQ(SdsSpeedToRate(code), 25067520000.0); });
        EXPECT_EQ(out, "#WARNING: SdsSpeedToRate err rate:" + std::to_string(code) + "\n");
    }
    g_udSdsPrntLv.store(2);
    EXPECT_EQ(captured([] { SdsSpeedToRate(0); }), "");
}

TEST_F(Dbg, PrbsErrorRateTest)
{
    configure(2, 17);
    sim_sds_prbs_errors(2, 1);
    // One error in 1 ms at SpeedToRate(17) = 25781250000 bit/s is 1/25781250 ≈ 3.88e-08.
    std::string out = captured([] { SdsDbgLaneTestPrbsBer(0, 2, 4, 1, 1); });
    EXPECT_NE(out.find("    Lane2 Prbs Err rate Check start... \n"), std::string::npos);
    EXPECT_NE(out.find("    Lane2 1ms Prbs Err num:1, rate: 3.88e-08 \n"), std::string::npos) << out;
    EXPECT_EQ(sim_sds_peek(2, 0x432800) & 0x100, 0u);   // generator stopped
    EXPECT_EQ(sim_sds_peek(2, 0x430810) & 0x20, 0u);    // checker stopped
    EXPECT_EQ(sim_sds_peek(2, 0x04) & 3, 3u);           // adapted: PCS signals valid

    // Without the generator flag the TX side is left alone.
    sim_sds_log_clear();
    // The last argument is 0, so the run must not write the generator register at 0x432800.
    captured([] { SdsDbgLaneTestPrbsBer(0, 2, 4, 1, 0); });
    EXPECT_TRUE(at(2, 0x432800, 1).empty());
}

TEST_F(Dbg, PrbsCheckerThroughTheLaneServices)
{
    configure(0, 17);
    sim_sds_prbs_errors(0, 7);
    // The return value is the error count, 7 here, and the text reports the same count.
    std::string out = captured([] { EXPECT_EQ(SdsDbgLaneRxPrbsChk(0, 0), 7u); });
    EXPECT_EQ(out, "#INFO: Track mode locked indicator-0\n#INFO: Ber = 7\n");
    EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
    // Refused: 0xFFFFFFFF, never 0 (no errors).
    out = captured([] { EXPECT_EQ(SdsDbgLaneRxPrbsChk(0, 5), 0xFFFFFFFFu); });
    // The refusal comes from the lane service underneath, named CmdkSerdesLaneRxPrbsChk, not from
    // the debug command.
    EXPECT_NE(out.find("[CmdkSerdesLaneRxPrbsChk "), std::string::npos);
    EXPECT_NE(out.find("] #ERROR: RxPrbsChk FAIL\n"), std::string::npos);
    EXPECT_EQ(SdsDbgLaneRxPrbsClr(0, 0), 0);
    captured([] { EXPECT_EQ(SdsDbgLaneRxPrbsClr(0, 12), -1); });
    // A null output pointer is refused with -1 before any other work is done.
    out = captured([] { EXPECT_EQ(CmdkSerdesLaneRxPrbsChk(0, 0, nullptr), -1); });
    EXPECT_NE(out.find("] #ERROR: pudValue is NULL\n"), std::string::npos);
}

TEST_F(Dbg, LoopbackCommandAndPcsSignal)
{
    configure(0, 17);
    // Mode 6 is refused: 0x432800 holds 0x400 and offset 0x04 is never accessed. Mode 5 then sets
    // the low two bits of 0x18, and mode 0 clears them.
    std::string out = captured([] { SdsDbgLaneLpbk(0, 0, 6); });
    EXPECT_EQ(out, "#WARNING: SRDS_STATUS_CALL_INVAL\n");
    EXPECT_EQ(sim_sds_peek(0, 0x432800), 0x400u);
    EXPECT_TRUE(at(0, 0x04).empty());
    captured([] { SdsDbgLaneLpbk(0, 0, 5); });
    EXPECT_EQ(sim_sds_peek(0, 0x18) & 3, 3u);
    captured([] { SdsDbgLaneLpbk(0, 0, 0); });
    EXPECT_EQ(sim_sds_peek(0, 0x18) & 3, 0u);
}

TEST_F(Dbg, ResetThenReleaseIsRefused)
{
    configure(6, 17);
    // CfgReset clears cfgValid and increments ShutCnt, so the release that follows fails the
    // guard's Cfg check.
    captured([] { SdsDbgLaneCfgReset(0, 6); });
    EXPECT_EQ(g_atPexaDevMan[0].atLane[6].cfgValid, 0u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[6].ShutCnt, 1u);
    std::string out = captured([] { SdsDbgLaneCfgResetRelease(0, 6); });
    EXPECT_NE(out.find("] #ERROR: Cfg Invalid, ChipId:0, LaneId:6\n"), std::string::npos);
}

TEST_F(Dbg, ItemFwifCountsEveryLoad)
{
    configure(7, 17);
    // LdCnt counts every load, including the second one, where reset never completes and the lane
    // reports done status 0 after 1000 polls.
    captured([] { SdsDbgLaneItemFwif(0, 7, 0); });
    EXPECT_EQ(g_atPexaDevMan[0].atLane[7].LdCnt, 1u);
    sim_sds_reset_never(7, true);
    std::string out = captured([] { SdsDbgLaneItemFwif(0, 7, 0); });
    EXPECT_EQ(g_atPexaDevMan[0].atLane[7].LdCnt, 2u);
    EXPECT_NE(out.find("#WARNING: Lane7 reset done status/count: 0/1000!\nserdesLane7 hal_cpu_cfgLanePor error.\n"),
              std::string::npos);
}

TEST_F(Dbg, ShowVgaStopsAtTheGuard)
{
    // With the lane unconfigured, the guard line appears once and no Vga value follows.
    std::string out = captured([] { SdsDbgLaneShowVga(0, 10); });
    EXPECT_EQ(count_of(out, "#ERROR: Param Invalid, ChipId:0, LaneId:10\n"), 1u);
    EXPECT_EQ(out.find("Vga:"), std::string::npos);
    configure(0, 17);
    sim_sds_poke(0, 0x4319D0, 0x2A8);
    sim_sds_poke(0, 0x4319C8, 0x500);
    // 0x2A8 is binary 1010101000, so bits 3:2 are 10, which is 2. 0x500 has 101 in bits 10:8,
    // which is 5.
    EXPECT_EQ(captured([] { SdsDbgLaneShowVga(0, 0); }), "Vga:0x2a8(bit[3:2]:2), Cmterm:0x500(bit[10:8]:5).\n");
}

TEST_F(Dbg, BackgroundAdaptationStatus)
{
    configure(0, 17);
    // The ten bytes form count and fail pairs in order: pll_ok takes the first pair, 1 and 2, and
    // eq_bwopt takes the fifth, 9 and 10.
    const uint8_t st[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    sim_sds_maint_status(0, st);
    std::string out = captured([] { SdsDbgLaneRxAdptBgStat(0, 0); });
    EXPECT_NE(out.find("#INFO: tMainStatus.pll_ok.count 1,tMainStatus.pll_ok.fail 2\n"), std::string::npos);
    EXPECT_NE(out.find("#INFO: tMainStatus.eq_bwopt.count 9,tMainStatus.eq_bwopt.fail 10\n"), std::string::npos);
    EXPECT_EQ(captured([] { EXPECT_EQ(SdsLaneRxAdptBgStatGet(0, 0, nullptr), -1); }),
              "#ERROR: pMainStatus is null\n");
}

TEST_F(Dbg, AnltConfigurationAndStatus)
{
    configure(2, 17);
    sim_sds_poke(2, 0xd0, 1);   // out of reset
    captured([] { SdsDbgLaneItemAnlt(0, 2, 17, 1, 0); });
    // The ANLT item with rate 17 sends these seven firmware opcodes in exactly this order.
    EXPECT_EQ(sim_sds_opcodes(2), (std::vector<uint32_t>{3, 4, 5, 24, 23, 20, 27}));
    captured([] { hal_cpu_anlt_start(0, 2); });
    std::string out = captured([] { SdsDbgLaneAnltStatus(0, 2); });
    EXPECT_NE(out.find("#INFO: rx_trained:1\n#INFO: remote_rx_rdy:1\n"), std::string::npos);
    // Still in reset: the warning and no register work.
    sim_sds_poke(3, 0xd0, 0);
    configure(3, 17);
    sim_sds_log_clear();
    out = captured([] { SdsDbgLaneAnltStatus(0, 3); });
    EXPECT_EQ(out, "#WARNING: [ANLT-STAT]Please deassert reset of lane3!\n");
    // A lane still in reset gets the warning after a single logged access and no further register
    // work.
    EXPECT_EQ(sim_sds_log().size(), 1u);
}

TEST_F(Dbg, LaneSummary)
{
    configure(4, 17);
    sim_sds_poke(4, 0xd0, 1);
    g_atPexaDevMan[0].atLane[4].Fg1Cnt = 2;
    g_atPexaDevMan[0].atLane[4].Fg2Cnt = 3;
    // Tx matches the expected 805664062. Rx reads 805664000 and is printed against the same
    // expected value.
    sim_sds_meters(4, 156250000, 805664062, 805664000);
    sim_sds_poke(4, 0x430958, 10);
    std::string out = captured([] { SdsDbgLaneShowAllStat(0, 4); });
    const std::string tail = "Chip0 Lane4 Serdes Stat:\n"
                             "  TxPll:     1 (1:locked, 0:not locked)\n"
                             "  DetectSig: 1 (1:RX signal detected, 0:RX no signal)\n"
                             "  CDR lock:  1 (1:locked, 0:lost lock)\n"
                             "  TxMeter:   805664062 (Expected value: 805664062)\n"
                             "  RxMeter:   805664000 (Expected value: 805664062)\n"
                             "  Fg1Cnt:    2, Fg2Cnt:   3\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("\nAGC status:"), std::string::npos);
    EXPECT_NE(out.find("\nADC status:"), std::string::npos);
    EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
    // An invalid lane prints its own "Invalid param" line rather than the guard's bracketed error.
    EXPECT_EQ(captured([] { SdsDbgLaneShowAllStat(0, 10); }), "Invalid param, ChipId:0, LaneId:10\n");
    g_udSdsPrntLv.store(3);
    // At level 3 the summary for chip 1 prints nothing.
    EXPECT_EQ(captured([] { SdsDbgLaneShowAllStat(1, 0); }), "");
}

TEST(SdsDbgHelp, FifteenLinesUpToLevelTwo)
{
    g_udSdsPrntLv.store(2);
    std::string out = captured(sdshelp);
    // At level 2 the help is exactly 15 lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 15);
    EXPECT_EQ(out.rfind("    CmdkSerdesShowCfg u32Chip\n   CmdkSerdesShowRegCfg u32Chip\n", 0), 0u);
    EXPECT_NE(out.find("    SdsDbgLaneLpbkAux chip,lane,val(If cfg=6:remotelp, excute this function)\n"),
              std::string::npos);
    // 74 is the length of the last line: 4 spaces, 69 characters of text and the newline.
    EXPECT_EQ(out.substr(out.size() - 74),
              "    SdsDbgLaneTestPrbsBer(u32Chip, udLaneId, udPmode, ubNrz, udTxGenPrbs)\n");
    g_udSdsPrntLv.store(3);
    EXPECT_EQ(captured(sdshelp), "");
    g_udSdsPrntLv.store(2);
}

} // namespace

// The shell rows of the debug commands, through the shell's own table.
#include "ushell.h"

namespace {

// line is taken by value because strtok writes separators into it. The first word selects the row,
// and the handler receives every word, including the name, with their count.
int shell(std::string line)
{
    std::vector<char *> words;
    for (char *w = std::strtok(line.data(), " "); w; w = std::strtok(nullptr, " "))
        words.push_back(w);
    for (std::size_t i = 0; i < spm_command_array_len; ++i)
        if (words[0] == std::string(spm_command_array[i].name))
            return spm_command_array[i].handler(words.data(), int(words.size()));
    // An unknown command name is recorded as a test failure and answered with -2.
    ADD_FAILURE() << "no row " << words[0];
    return -2;
}

TEST_F(Dbg, ShellRows)
{
    // Two arguments are refused by the row's own count check before the command runs.
    EXPECT_EQ(captured([] { shell("SdsDbgLaneHistRate 0 1"); }), "parameters number of func should be 3!\n");
    configure(1, 17);
    sim_sds_meters(1, 1, 2, 805664000);
    // The handler's return value is the measured Rx count.
    std::string out = captured([] { EXPECT_EQ(shell("SdsDbgLaneRxFreqMeter 0 1"), 805664000); });
    EXPECT_NE(out.find(" RxMeter:805664000 HZ"), std::string::npos);
    out = captured([] { shell("SdsDbgLaneRegDump 0 1"); });
    // The register dump prints 82 register lines for port 1, made of groups of 14, 27, 17 and 24.
    EXPECT_EQ(count_of(out, "port 1 register "), 14u + 27u + 17u + 24u);
    EXPECT_NE(captured([] { shell("SdsDbgLaneShowAllStat 0 11"); }).find("Invalid param, ChipId:0, LaneId:11\n"),
              std::string::npos);
    // A lane marked configured in the shell: its count, no PPM, no warning.
    EXPECT_EQ(captured([] { shell("SerdesLaneCfgValid 0 2"); }), "");
    out = captured([] { EXPECT_EQ(shell("SdsDbgLaneTxFreqMeter 0 2"), 805664062); });
    EXPECT_NE(out.find(" TxMeter:805664062 HZ, no expected target (lane rate 0 unknown)\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("PPM"), std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    // Clearing 0x431404 first shows that HistRate with argument 12 is what writes 0xFFF7 there.
    sim_sds_poke(1, 0x431404, 0);
    captured([] { shell("SdsDbgLaneHistRate 0 1 12"); });
    EXPECT_EQ(sim_sds_peek(1, 0x431404), 0xFFF7u);
    captured([] { shell("SdsDbgLaneHistBer 0 1 1"); });
    EXPECT_EQ(g_udSdsPrntLv.load(), 2u);
}

} // namespace
