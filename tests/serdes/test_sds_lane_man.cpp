// The lane manager on the simulated lanes: bring-up with firmware and PLL,
// its failure variants, adaptation with overrides, the lane services, the
// status views and the glue behaviours of the lane model.
#include "sds_dbg.h"
#include "sds_lane_fixture.h"
#include "sds_lane_man.h"

namespace {

// Runs the lane manager against the simulated lanes. It covers configuration with firmware load
// and PLL wait, the ways configuration fails, adaptation with overrides and under firmware faults,
// the lane services, the status views and the recovery clock fields. Tests check the per-lane
// records in g_atPexaDevMan, the simulator's access log and opcode list, and the captured prints.
// A test that lowers g_udSdsPrntLv for a capture stores 2 again afterwards. Time-outs are measured
// on vclock.
class SdsLaneMan : public SdsLane {
protected:
    // Builds a lane config that varies only in speed, notes and the AN/LT flag; the TX FIR word
    // and the other fields stay fixed.
    static T_SDS_LANE_CFG cfg(uint32_t speed, const char *notes = "25G", uint32_t anlt = 0)
    {
        return {0, speed, 1, anlt, 0x003EFC00, 0xFF, notes};
    }

    // Any of the six PCS signal registers of a lane written.
    static bool pcs_signal_written(uint32_t lane)
    {
        // at(lane, off, 1) keeps only the writes to one offset, stepping through 0x04 to 0x18.
        for (uint32_t off = 0x04; off <= 0x18; off += 4)
            if (!at(lane, off, 1).empty())
                return true;
        return false;
    }
};

TEST_F(SdsLaneMan, ConfigurationLoadsFirmwareAndWaitsForThePll)
{
    // The note is longer than 31 characters, so the stored copy shows the truncation.
    T_SDS_LANE_CFG c = cfg(17, "a-rather-long-note-of-more-than-31-characters");
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 3, &c), 0);
    const T_SDS_LANE_MAN &l = g_atPexaDevMan[0].atLane[3];
    EXPECT_EQ(l.cfgValid, 1u);
    EXPECT_EQ(l.LdCnt, 1u);
    EXPECT_EQ(l.CfgCnt, 1u);
    EXPECT_EQ(l.Speed, 17u);
    EXPECT_EQ(strlen(l.Notes), 31u);
    EXPECT_EQ(g_atPexaDevMan[0].udFwRev, 64130u);
    EXPECT_EQ(g_atPexaDevMan[0].udCrcResult, 243u);
    // Bit 0 of 0xe8 is left set after function mode is selected.
    EXPECT_EQ(sim_sds_peek(3, 0xe8) & 1, 1u);
    uint32_t state = 0;
    EXPECT_EQ(CmdkSerdesLaneGetState(0, 3, &state), 0);
    EXPECT_EQ(state, 1u);
    // In order: function mode, the firmware process, then the rate set-up:
    // PCS signals off, rate (block, prelude, opcode 4), power (block, 5), TX
    // taps and datapath reset, gearbox switch; no command after it.
    std::vector<mark> marks = {{0xe8, 0xec, "func", 1},
                               {0xd0, 0xd4, "por", 1},
                               {0x04, 0x1c, "pcs", 3},
                               {0x400000, 0x400000 + 4 * SDS_FW_CODE_WORDS, "sram"},
                               {0x43289C, 0x4328AC, "taps"},
                               {0x433410, 0x433414, "txd"},
                               {0x43182C, 0x431830, "gearbox"}};
    for (const mark &m : mailbox_marks())
        marks.push_back(m);
    const std::vector<std::string> start = {"func1", "por0",  "por1", "sram",  "result", "op2",  "result",
                                            "valid", "param", "op1",  "pcs0",  "param",  "valid", "op3",
                                            "op4",   "param", "valid", "op5", "taps",   "txd",  "gearbox"};
    std::vector<std::string> trace = write_trace(3, marks);
    ASSERT_GE(trace.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + long(start.size())), start);
    // After the gearbox step other writes may follow, but none may be an opcode.
    for (size_t i = start.size(); i < trace.size(); ++i)
        EXPECT_NE(trace[i].rfind("op", 0), 0u) << trace[i];

    // AN/LT lanes skip the rate step but count and wait all the same.
    sim_sds_log_clear();
    T_SDS_LANE_CFG a = cfg(19, "anlt", 1);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 4, &a), 0);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[4].CfgCnt, 1u);
    EXPECT_EQ(sim_sds_opcodes(4), (std::vector<uint32_t>{2, 1}));   // no rate command

    // Chip 1 and lane 10 are out of range; each is refused with a message naming the chip and
    // lane.
    std::string out = captured([&] { EXPECT_EQ(CmdkSerdesLaneCfg(1, 3, &c), -1); });
    EXPECT_EQ(out, "CmdkSerdesLaneCfg Invalid para. chip:1, lane:3\n");
    out = captured([&] { EXPECT_EQ(CmdkSerdesLaneCfg(0, 10, &c), -1); });
    EXPECT_EQ(out, "CmdkSerdesLaneCfg Invalid para. chip:0, lane:10\n");
}

TEST_F(SdsLaneMan, FailureVariants)
{
    T_SDS_LANE_CFG c = cfg(17);
    // A CRC that never matches: nothing counted, the lane stays unconfigured.
    sim_sds_set_image(nullptr, 0);
    std::string out = captured([&] { EXPECT_EQ(CmdkSerdesLaneCfg(0, 1, &c), -1); });
    EXPECT_NE(out.find("serdes lane1 FW load FAILED.\n"), std::string::npos) << out;
    EXPECT_EQ(g_atPexaDevMan[0].atLane[1].LdCnt, 0u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[1].cfgValid, 0u);
    // The image is restored so the later steps can load firmware.
    sim_sds_set_image(fw_code, SDS_FW_CODE_WORDS);

    // Reset done never comes.
    sim_sds_reset_never(2, true);
    out = captured([&] { EXPECT_EQ(CmdkSerdesLaneCfg(0, 2, &c), -1); });
    EXPECT_NE(out.find("serdesLane2 hal_cpu_cfgLanePor error.\n"), std::string::npos) << out;
    EXPECT_EQ(g_atPexaDevMan[0].atLane[2].cfgValid, 0u);

    // The PLL never locks: configured and counted, but -1.
    sim_sds_pll_lock(5, false);
    g_udSdsPrntLv.store(0);
    out = captured([&] { EXPECT_EQ(CmdkSerdesLaneCfg(0, 5, &c), -1); });
    // Level 2 is stored again after the capture.
    g_udSdsPrntLv.store(2);
    EXPECT_NE(out.find("serdes lane5 Cfg spd_17, pll stat:0(1:locked, 0:lock fail).\n"), std::string::npos);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[5].cfgValid, 1u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[5].CfgCnt, 1u);
}

TEST_F(SdsLaneMan, ResetDoneAfterSomeReads)
{
    // Reset done appears on the seventh read, and the print shows status 3 and count 7.
    sim_sds_reset_done_after(6, 7);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { EXPECT_EQ(hal_cpu_cfgLanePor(0, 6, 1), 0); });
    g_udSdsPrntLv.store(2);
    EXPECT_NE(out.find("#INFO: Chip0 Lane6 reset done status/count: 3/7!\n"), std::string::npos) << out;
    sim_sds_reset_done_after(6, 1000);
    // When 1000 reads are needed, deasserting still returns 0 but asserting gives up with -1.
    out = captured([] { EXPECT_EQ(hal_cpu_cfgLanePor(0, 6, 0), 0); EXPECT_EQ(hal_cpu_cfgLanePor(0, 6, 1), -1); });
    g_udSdsPrntLv.store(1);
    captured([] { hal_cpu_cfgLanePor(0, 6, 0); });
    out = captured([] { EXPECT_EQ(hal_cpu_cfgLanePor(0, 6, 1), -1); });
    // At level 1 the failure still warns, with status 0 and count 1000.
    EXPECT_EQ(out, "#WARNING: Lane6 reset done status/count: 0/1000!\n");
}

TEST_F(SdsLaneMan, MetersWithDoneBits)
{
    configure(2, 17);
    sim_sds_meters(2, 156250000, 644531250, 322265625);
    // The done bit appears after three reads.
    sim_sds_meter_done_after(2, 3);
    EXPECT_EQ(CmdkSerdesLaneGetTxFreqMeter(0, 2), 644531250);
    EXPECT_EQ(CmdkSerdesLaneGetRxFreqMeter(0, 2), 322265625);
    EXPECT_EQ(hal_cpu_cfgLaneRefclkFreqMeter(0, 2), 156250000u);
    // A meter that never finishes: the glue returns its last done word (bit
    // 0 clear), the lane service the time-out, never that word as a frequency.
    sim_sds_meter_done_after(2, UINT32_MAX);
    EXPECT_EQ(hal_cpu_cfgLaneRxFreqMeter(0, 2), 0u);
    uint64_t t0 = vclock::now_ns();
    EXPECT_EQ(CmdkSerdesLaneGetTxFreqMeter(0, 2), -1);
    // The time-out is at least 10002 × 100 us on the virtual clock.
    EXPECT_GE(vclock::now_ns() - t0, 10002ull * 100 * 1000);
    EXPECT_EQ(CmdkSerdesLaneGetRxFreqMeter(0, 2), -1);
    EXPECT_EQ(CmdkSerdesLaneGetTxFreqMeter(0, 7), -1);   // not configured
}

TEST_F(SdsLaneMan, LatchesAndStatusWords)
{
    // Latch word 5, TX status 3 and RX status 0xA. Each status word prints its bits as separate
    // flags, highest first: 0xA gives 1, 0, 1, 0.
    sim_sds_poke(1, 0x24, 0x5);
    sim_sds_poke(1, 0x1c, 0x3);
    sim_sds_poke(1, 0x20, 0xA);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] {
        hal_cpu_getLaneRxLatch(0, 1);
        hal_cpu_getLaneStat(0, 1);
    });
    g_udSdsPrntLv.store(2);
    EXPECT_EQ(out, "#INFO: Rx-latch status1: 5\n#INFO: Rx-latch status2: 5\n"
                   "#INFO: sds pcs tx status: 3\n#INFO: csr pll lock status: 1\n#INFO: csr tx ready status: 1\n"
                   "#INFO: sds pcs rx status: a\n#INFO: csr signal ok status: 1\n#INFO: csr signal detect status: 0\n"
                   "#INFO: csr cdr lock status: 1\n#INFO: csr rx ready status: 0\n");
}

TEST_F(SdsLaneMan, AdaptationWithOverrides)
{
    T_SDS_LANE_CFG c = cfg(17);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 0, &c), 0);
    uint32_t status = 77;
    // On success the status is overwritten with 0, and both adaptation counters step once.
    EXPECT_EQ(CmdkSerdesLaneRxFg1Fg2(0, 0, 0, &status), 0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[0].Fg1Cnt, 1u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[0].Fg2Cnt, 1u);
    std::string out = captured([] {
        // Arguments 4 and 8 are out of range; each rejection prints the four arguments.
        EXPECT_EQ(CmdkSerdesLaneCfgVga(0, 0, 4, 5), -1);
        EXPECT_EQ(CmdkSerdesLaneCfgVga(0, 0, 1, 8), -1);
    });
    EXPECT_EQ(out, "CmdkSerdesLaneCfgVga para err. 0 0 4 5\nCmdkSerdesLaneCfgVga para err. 0 0 1 8\n");
    // An unconfigured lane fails without printing.
    EXPECT_EQ(captured([] { EXPECT_EQ(CmdkSerdesLaneCfgVga(0, 6, 1, 5), -1); }), "");
    EXPECT_EQ(CmdkSerdesLaneCfgVga(0, 0, 1, 5), 0);
    EXPECT_EQ(CmdkSerdesLaneCfgCdrPh(0, 0, -5, 4), 0);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[0].VgaValid, 1u);
    // Shutdown clears cfgValid and VgaValid but keeps CdrPhValid. It counts once and clears bit 0
    // of 0xd0, so adaptation afterwards fails.
    EXPECT_EQ(CmdkSerdesLaneShutdown(0, 0), 0);
    const T_SDS_LANE_MAN &l = g_atPexaDevMan[0].atLane[0];
    EXPECT_EQ(l.cfgValid, 0u);
    EXPECT_EQ(l.VgaValid, 0u);
    EXPECT_EQ(l.CdrPhValid, 1);
    EXPECT_EQ(l.ShutCnt, 1u);
    EXPECT_EQ(sim_sds_peek(0, 0xd0) & 1, 0u);
    EXPECT_EQ(CmdkSerdesLaneRxFg1Fg2(0, 0, 0, &status), -1);
}

// A speed and a firmware fault to inject for one dead-lane case.
struct dead_case {
    const char *name;
    uint32_t speed;
    sim_sds_fault fault;
};

void PrintTo(const dead_case &c, std::ostream *os) { *os << c.name; }

class DeadLane : public SdsLaneMan, public testing::WithParamInterface<dead_case> {};

// A microcontroller that never acknowledges, or answers only after the
// time-outs, leaves an older answer in the result register: no adaptation
// step may take it for a verdict, and the PCS is told nothing.
TEST_P(DeadLane, AdaptationFailsAndLeavesThePcsSignals)
{
    const dead_case &d = GetParam();
    T_SDS_LANE_CFG c = cfg(d.speed);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 4, &c), 0);
    // The fault is set after configuration, so only adaptation and the later calls meet it.
    sim_sds_fw_fault(4, d.fault, 2000000);
    sim_sds_log_clear();
    uint32_t status = 77;
    captured([&] { EXPECT_EQ(CmdkSerdesLaneRxFg1Fg2(0, 4, 0, &status), -1); });
    // The status reports no answer rather than whatever stale result sits in the register.
    EXPECT_EQ(status, SDS_ADPT_NO_ANSWER);
    EXPECT_FALSE(pcs_signal_written(4));
    EXPECT_EQ(g_atPexaDevMan[0].atLane[4].Fg2Cnt, 0u);
    // Step 2 alone (at 1G to 5G it asks the firmware nothing), and the
    // debug adaptation, the same.
    if (hal_pexa_getRateTyp(d.speed) != 0)
        captured([] { EXPECT_EQ(hal_cpu_lane_fg2(0, 4, GetParam().speed, 0xFF, 0xE8, 24), SDS_ADPT_NO_ANSWER); });
    captured([] { EXPECT_EQ(dbgLaneRxAdptFg(0, 4, 1), SDS_ADPT_NO_ANSWER); });
    EXPECT_FALSE(pcs_signal_written(4));
    // Start-up and settle with a stale 0 in the result register: not settled.
    sim_sds_poke(4, SDS_REG_CMD_RESULT, 0);
    captured([] { EXPECT_EQ(hal_pexa_cfgRxEqSettle(0, 4, nullptr), 1u); });
    sim_sds_poke(4, SDS_REG_CMD_RESULT, 0);
    captured([] { EXPECT_EQ(hal_pexa_cfgRxdpInit(0, 4, 50), 1u); });
    uint8_t bg[10];
    // Maintenance status, maintenance set and the CRC check fail as well.
    captured([&] { EXPECT_EQ(hal_pexa_cfgFwifMaintStat(0, 4, bg), -1); });
    captured([] { EXPECT_EQ(hal_pexa_cfgFwifMaintSet(0, 4, 1), -1); });
    captured([] { EXPECT_NE(hal_pexa_cfgFwifChkCrc(0, 4), 0); });

    // Alive again: the same lane adapts and the PCS signals go valid.
    sim_sds_fw_fault(4, SIM_SDS_FW_OK);
    hal_pipe_dly(3000000);   // the late answers come in
    EXPECT_EQ(CmdkSerdesLaneRxFg1Fg2(0, 4, 0, &status), 0);
    EXPECT_EQ(status, 0u);
    // After adaptation, bits 0 and 1 of PCS register 0x18 are set.
    EXPECT_EQ(sim_sds_peek(4, 0x18) & 3, 3u);
}

// Faults at rates 17, 19, 11 and 15. The rate 11 case is type 0 and skips the separate step-2
// call.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeadLane,
    testing::Values(dead_case{"NoAck25G", 17, SIM_SDS_FW_NO_ACK}, dead_case{"Late25G", 17, SIM_SDS_FW_LATE},
                    dead_case{"NoAck50G", 19, SIM_SDS_FW_NO_ACK}, dead_case{"Late50G", 19, SIM_SDS_FW_LATE},
                    dead_case{"NoAck1G", 11, SIM_SDS_FW_NO_ACK}, dead_case{"Late10G", 15, SIM_SDS_FW_LATE}),
    [](const testing::TestParamInfo<dead_case> &i) { return std::string(i.param.name); });

TEST_F(SdsLaneMan, LaneHeldInResetIsNotAdapted)
{
    T_SDS_LANE_CFG c = cfg(17);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 6, &c), 0);
    captured([] { hal_cpu_cfgLanePor(0, 6, 0); });
    // The opcodes sent so far are kept, to show that the failed adaptation adds none.
    const std::vector<uint32_t> opcodes = sim_sds_opcodes(6);
    sim_sds_log_clear();
    uint32_t status = 77;
    g_udSdsPrntLv.store(1);
    std::string out = captured([&] { EXPECT_EQ(CmdkSerdesLaneRxFg1Fg2(0, 6, 0, &status), -1); });
    g_udSdsPrntLv.store(2);
    // fg1 finds the reset first, prints its warning and then the lane error.
    EXPECT_EQ(out, "#WARNING: [FG1]Please deassert reset!\n  SERDES lane6 fg1 error\n");
    EXPECT_EQ(status, SDS_ADPT_IN_RESET);
    EXPECT_FALSE(pcs_signal_written(6));
    captured([] { EXPECT_EQ(hal_cpu_lane_fg2(0, 6, 17, 0xFF, 0xE8, 24), SDS_ADPT_IN_RESET); });
    EXPECT_FALSE(pcs_signal_written(6));
    EXPECT_EQ(sim_sds_opcodes(6), opcodes);   // nothing asked of the firmware
}

TEST_F(SdsLaneMan, ServicesAndRecords)
{
    configure(3, 17);
    // Loopback 2 is refused; loopback 1 sets bits 0 and 1 of 0x04.
    EXPECT_EQ(CmdkSerdesLaneLpbk(0, 3, 2), -1);
    EXPECT_EQ(CmdkSerdesLaneLpbk(0, 3, 1), 0);
    EXPECT_EQ(sim_sds_peek(3, 0x04) & 3, 3u);
    EXPECT_EQ(CmdkSerdesLaneReCfgTxParam(0, 3, 0x0049FB11), 0);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[3].TxFir, 0x0049FB11u);
    // Observation clock mux 2 lands in bits 0 and 1 of 0xb8.
    EXPECT_EQ(CmdkSerdesLaneObsClkMuxCfg(0, 3, 2), 0);
    EXPECT_EQ(sim_sds_peek(3, 0xb8) & 3, 2u);
    T_SDS_LANE_MAN rec{};
    EXPECT_EQ(CmdkSerdesLaneGetInfo(0, 3, &rec), 0);
    EXPECT_EQ(rec.TxFir, 0x0049FB11u);
    EXPECT_EQ(CmdkSerdesLaneGetInfo(0, 10, &rec), -1);
    EXPECT_EQ(CmdkSerdesLaneGetInfo(0, 3, nullptr), -1);
    EXPECT_EQ(CmdkSerdesLaneCfgValid(0, 3), 1);
    EXPECT_EQ(CmdkSerdesLaneCfgValid(1, 3), 0);
    // Lane 11 is out of range, so the check reports 0.
    EXPECT_EQ(SerdesLaneCfgValid(0, 11), 0);
    uint32_t rx = 9;
    // A configured lane returns RX status 3; unconfigured lane 4 gives -1.
    EXPECT_EQ(CmdkSerdesLaneGetRxStat(0, 3, &rx), 0);
    EXPECT_EQ(rx, 3u);
    EXPECT_EQ(CmdkSerdesLaneGetRxStat(0, 4, &rx), -1);
    // Speed index 9 is outside the five speeds listed in the message.
    std::string out = captured([] { EXPECT_EQ(SerdesCfgLaneSpdTxFir(0, 3, 9, 0), -1); });
    EXPECT_EQ(out, "u32Spd=9 or Lane=3 is invalid.(0:1g, 1:5g, 2:10g, 3:25g, 4:50g)\n");
    // Speed table entry 4 is global, so its TxFir is saved and restored after the change.
    uint32_t saved = g_tSdsAllSpeedCfg[4].TxFir;
    EXPECT_EQ(SerdesCfgLaneSpdTxFir(0, 5, 4, 0x0048FA00), 0);
    // Speed index 4 maps to rate 19 in the lane record.
    EXPECT_EQ(g_atPexaDevMan[0].atLane[5].Speed, 19u);
    EXPECT_EQ(g_tSdsAllSpeedCfg[4].TxFir, 0x0048FA00u);
    g_tSdsAllSpeedCfg[4].TxFir = saved;
}

TEST_F(SdsLaneMan, StatusViews)
{
    T_SDS_LANE_CFG c = cfg(17);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 1, &c), 0);
    ASSERT_EQ(CmdkSerdesLaneCfg(0, 2, &c), 0);
    ASSERT_EQ(CmdkSerdesLaneShutdown(0, 2), 0);
    // Speed 42 has no name in the table, so the row shows INVALID.
    g_atPexaDevMan[0].atLane[1].Speed = 42;   // a rate outside the names
    // Only the tenth byte is set, and the maintenance read reports 1 for it.
    uint8_t bg[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    sim_sds_maint_status(1, bg);
    uint32_t open = 0;
    EXPECT_EQ(CmdkSerdesLaneGetMaintStat(0, 1, &open), 0);
    EXPECT_EQ(open, 1u);
    // Shut-down lane 2 fails without printing anything.
    EXPECT_EQ(captured([&] { EXPECT_EQ(CmdkSerdesLaneGetMaintStat(0, 2, &open), -1); }), "");
    std::string out = captured([] { EXPECT_EQ(CmdkSerdesShowCfg(0), 0); });
    // The firmware version prints in decimal and the CRC in hex: 243 is 0xf3.
    EXPECT_NE(out.find(" CHIP_0(type:0) SERDES(fwver:64130, crc:0xf3) CFG INFO:\n"), std::string::npos);
    // Lane 1 shows cfgValid 1 with an INVALID speed. Lane 2 shows 0 after shutdown and
    // ETH_25781P25 for rate 17. Lane 3 was never configured and has no row.
    EXPECT_NE(out.find("    01    1 0      01    01     00      INVALID      "), std::string::npos) << out;
    EXPECT_NE(out.find("    02    0 0      01    01     01      ETH_25781P25 "), std::string::npos) << out;
    EXPECT_EQ(out.find("    03 "), std::string::npos);
    EXPECT_EQ(CmdkSerdesShowCfg(1), -1);
    out = captured([] { EXPECT_EQ(CmdkSerdesLaneRxAdptFg(0, 10, 0), -1); });
    EXPECT_NE(out.find("#ERROR: Param Invalid, ChipId:0, LaneId:10\n"), std::string::npos);
    EXPECT_EQ(CmdkSerdesLaneRxAdptFg(0, 1, 0), 0);
}

TEST_F(SdsLaneMan, RecoveryClockFields)
{
    uint32_t word = 0xFFC00000u;
    // The peripheral base points at a local word so the field writes land there. Its preset top
    // bits show which bits the writes keep.
    g_uddPeriSdsVirAddr.store(reinterpret_cast<uint64_t>(&word));
    std::string out = captured([] {
        CmdkSerdesRecoveryClkMuxSel(0, 0x13);
        // 0x1FFFF keeps only its low 16 bits, 0xFFFF.
        CmdkSerdesRecoveryClkDivParaCfg(0, 0x1FFFF);
        CmdkSerdesRecoveryClkOutGateEnable(0, 3);
        CmdkSerdesRecoveryClkBypassMuxSel(0, 1);
    });
    EXPECT_EQ(word, 0xFFC00000u | 1u << 21 | 1u << 20 | 3u << 16 | 0xFFFFu);
    EXPECT_EQ(out, "CmdkSerdesRecoveryClkMuxSel 19\nCmdkSerdesRecoveryClkDivParaCfg 131071\n"
                   "CmdkSerdesRecoveryClkOutGateEnable 3\nCmdkSerdesRecoveryClkBypassMuxSel 1\n");
    uint32_t sel = 0;
    EXPECT_EQ(CmdkSerdesRecoveryClkMuxGet(0, &sel), 0);
    EXPECT_EQ(sel, 3u);
    // With the base cleared, the field write and the show call return -1.
    g_uddPeriSdsVirAddr.store(0);
    EXPECT_EQ(CmdkSerdesRecoveryClkDivParaCfg(0, 1), -1);
    EXPECT_EQ(CmdkSerdesRecoveryClkCfgShow(0), -1);
}

} // namespace
