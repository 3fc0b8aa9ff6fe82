// Rates and power blocks, RX equalisation presets, PRBS, loopback,
// gearbox, maintenance, TX FIR, temperature, AN/LT and tuning on the
// simulated lane.
#include "sds_lane_fixture.h"

namespace {

using Ip = SdsLane;

// Drives the serdes lane functions against the simulated lane and checks what reaches the
// simulated registers, mailbox, firmware blocks and console. Each test prepares the simulator by
// queuing firmware results, injecting faults or poking registers, then calls one or more
// functions. It then compares peeked registers, the access log, the opcode list or the captured
// print text with fixed values. The print level is stored into g_udSdsPrntLv before a capture,
// because it decides what is printed. param_words reads n consecutive 32-bit words of the
// parameter block from 0x4301F0, and waits pulls the opcode and wait out of the completion lines.
std::vector<uint32_t> param_words(uint32_t lane, uint32_t n)
{
    std::vector<uint32_t> w;
    for (uint32_t k = 0; k < n; ++k)
        w.push_back(sim_sds_peek(lane, 0x4301F0 + 4 * k));
    return w;
}

// The wait of each command, from the level-0 completion lines.
std::vector<std::string> waits(const std::string &out)
{
    std::vector<std::string> w;
    // Each completion line has "opcode:" followed by the opcode up to the next comma, and ends
    // with the wait followed by ").\n". The scan restarts one past each match, so each line counts
    // once.
    for (size_t p = out.find("opcode:"); p != std::string::npos; p = out.find("opcode:", p + 1)) {
        size_t e = out.find(").\n", p);
        size_t s = out.rfind(", ", e);
        // For a line ending "opcode:3, ..., 10000us).\n", the first part is "3". rfind of ", "
        // before ").\n" gives "10000us", and the two are joined as "3/10000us".
        w.push_back(out.substr(p + 7, out.find(',', p) - p - 7) + "/" + out.substr(s + 2, e - s - 2));
    }
    return w;
}

TEST_F(Ip, RateCommandBlockAndTimeOuts)
{
    // The firmware never completes in time: each wait is the full time-out.
    sim_sds_fw_fault(0, SIM_SDS_FW_LATE, 5000000);
    // The completion lines that waits parses are printed only at this level, so the level is
    // lowered before the capture.
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { hal_pexa_cfgInitRate(0, 0, 17, 0); });
    // Block {0, mode 2, pll 2, rx 1, tx 1, divhs 1, divls 55, df 0, divls_plus 0}.
    EXPECT_EQ(param_words(0, 5), (std::vector<uint32_t>{0x0200, 0x0102, 0x0101, 0x0037, 0x0000}));
    // With the firmware always late, the opcode 3 wait is 10000us, and the opcode 4 wait is
    // 40000us when the last argument is 0.
    EXPECT_EQ(waits(out), (std::vector<std::string>{"3/10000us", "4/40000us"}));
    out = captured([] { hal_pexa_cfgInitRate(0, 0, 17, 1); });
    // A last argument of 1 lengthens only the opcode 4 wait, to 200000us.
    EXPECT_EQ(waits(out), (std::vector<std::string>{"3/10000us", "4/200000us"}));
    // The same argument becomes block byte 0, so word 0 turns from 0x0200 into 0x0201.
    EXPECT_EQ(sim_sds_peek(0, 0x4301F0), 0x0201u);
}

// The firmware starts the rate set-up from the parameters it holds when
// opcode 3 comes: the whole block first, then opcode 3, then the rate's.
TEST_F(Ip, RatePreludeWritesTheBlockBeforeItsOpcodes)
{
    captured([] { hal_pexa_cfgInitRate(0, 2, 19, 1); });
    // write_trace labels the lane 2 writes by the mailbox marks. The expected order puts the block
    // and its valid word before both opcodes.
    EXPECT_EQ(write_trace(2, mailbox_marks()), (std::vector<std::string>{"param", "valid", "op3", "op4"}));
    // The five words of the block (the ninth byte alone in the last), each
    // written once before the parameter-valid word.
    std::vector<uint32_t> words;
    // Entries with op 1 are writes. The range 0x4301F0 up to 0x430214 is the lane 2 parameter
    // block.
    for (const sim_sds_access &a : sim_sds_log())
        if (a.op == 1 && a.addr >= ip(2, 0x4301F0) && a.addr < ip(2, 0x430214))
            words.push_back(a.value);
    // Rate 19 gives mode 3 (high byte of word 0) and divls 85, which is 0x55. These match what
    // hal_pexa_getRatePara returns for rate 19 in RateTable.
    EXPECT_EQ(words, (std::vector<uint32_t>{0x0301, 0x0102, 0x0001, 0x0055, 0x0000}));
    // The power command has no prelude: its block, then opcode 5.
    sim_sds_log_clear();
    captured([] { hal_pexa_cfgInitPwrCtl(0, 2, 19, 1, 2, 1, 1); });
    EXPECT_EQ(write_trace(2, mailbox_marks()), (std::vector<std::string>{"param", "valid", "op5"}));
}

TEST_F(Ip, PowerCommandBlockAndTrace)
{
    g_udSdsPrntLv.store(0);
    // rfind with position 0 only matches at the start, so comparing the result with 0 checks that
    // the output begins with this line.
    std::string out = captured([] { hal_pexa_cfgInitPwrCtl(0, 1, 19, 7, 0x101, 1, 0); });
    EXPECT_EQ(out.rfind("#INFO: powerup:d 1 tx:d 1 rx:d 0 pll:d 1 divhs:d 0 divls:d 85 divls_plus:d 0 df:d 0 "
                        "mode:d 3\n",
                        0),
              0u);
    // The power block uses the rate block's layout. Byte 0 is powerup 1, and word 1 holds pll 1
    // and rx 0, as in the printed line.
    EXPECT_EQ(param_words(1, 5), (std::vector<uint32_t>{0x0301, 0x0001, 0x0001, 0x0055, 0x0000}));
    // Only opcode 5 is sent; there is no opcode 3 or 4 prelude.
    EXPECT_EQ(sim_sds_opcodes(1), std::vector<uint32_t>{5});
}

TEST_F(Ip, RateOutsideTheTableIsRefusedBeforeAnyBlock)
{
    // 10 and 20 lie on either side of the 11 to 19 table, and 0 is checked as well.
    for (uint32_t rate : {10u, 20u, 0u}) {
        std::string out = captured([&] {
            g_udSdsPrntLv.store(1);
            hal_pexa_cfgInitRate(0, 0, rate, 1);
            hal_pexa_cfgInitPwrCtl(0, 0, rate, 1, 2, 1, 1);
            EXPECT_EQ(hal_pexa_getEncodTyp(rate), 0u);
            EXPECT_EQ(hal_pexa_getRateTyp(rate), 0u);
        });
        // Each of the four calls warns once: two configuration calls and two getters.
        EXPECT_EQ(count_of(out, "#WARNING: SRDS_STATUS_CALL_INVAL\n"), 4u);
    }
    // No access was logged for any of the three rates, so the refusal comes before any block
    // write.
    EXPECT_TRUE(sim_sds_log().empty());
}

TEST_F(Ip, RateTable)
{
    for (uint32_t r = 11; r <= 19; ++r) {
        EXPECT_EQ(hal_pexa_getEncodTyp(r), r == 19 ? 0u : 1u) << r;
        // Rates 11 to 14 are type 0, 15 and 16 type 1, 17 and 18 type 2, and 19 type 3. Only rate
        // 19 has encoding 0.
        EXPECT_EQ(hal_pexa_getRateTyp(r), r <= 14 ? 0u : r <= 16 ? 1u : r <= 18 ? 2u : 3u) << r;
    }
    T_SDS_RATE_PARA a{}, b{}, keep{9, 9, 9, 9, 9};
    hal_pexa_getRatePara(18, &a);
    hal_pexa_getRatePara(19, &b);
    EXPECT_EQ(std::vector<int>({a.divhs, a.divls, a.divls_plus, a.df, a.mode}), std::vector<int>({0, 85, 0, 0, 3}));
    EXPECT_EQ(std::vector<int>({b.divhs, b.divls, b.divls_plus, b.df, b.mode}), std::vector<int>({0, 85, 0, 0, 3}));
    // Rate 21 is outside the table, so the struct keeps its preset 9s.
    hal_pexa_getRatePara(21, &keep);
    EXPECT_EQ(keep.divls, 9);
}

// One RX preset call, paired with the 16-byte equalisation block the simulated firmware must hold
// after it.
struct preset_case {
    const char *name;
    // A captureless lambda converts to this plain function pointer, which lets each case wrap a
    // call with fixed arguments.
    uint32_t (*run)();
    std::vector<uint8_t> block;
};

// gtest prints each case by its name instead of dumping the struct bytes.
void PrintTo(const preset_case &c, std::ostream *os) { *os << c.name; }

class RxPreset : public SdsLane, public testing::WithParamInterface<preset_case> {};

TEST_P(RxPreset, LastBlockTheFirmwareHolds)
{
    captured([] { GetParam().run(); });
    // Only the block held at the end counts, so a preset that writes more than once is judged by
    // its last write.
    EXPECT_EQ(sim_sds_rxeq_block(0), GetParam().block);
}

// In 50G, 8000 is 0x1F40, stored low byte first as 0x40, 0x1F in bytes 2 and 3; 0x1F0 keeps only
// 0xF0 in byte 11, and byte 9 becomes 1. Nolms mode 1 differs from RxdpInit only in byte 14 (6).
// Mode 0 puts 0xFF in bytes 2 and 3, zeroes byte 5, and sets bytes 13 and 14 to 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Presets, RxPreset,
    testing::Values(
        preset_case{"RxdpInit", [] { return hal_pexa_cfgRxdpInit(0, 0, 50); },
                    {0, 50, 0xA0, 0x0F, 0, 64, 20, 7, 0, 0, 9, 0xE8, 0x18, 0, 0, 0}},
        preset_case{"RxdpInit50G", [] { return hal_pexa_cfgRxdpInit50G(0, 0, 50, 8000, 0x1F0, 0x10); },
                    {0, 50, 0x40, 0x1F, 0, 64, 20, 7, 0, 1, 9, 0xF0, 0x10, 0, 0, 0}},
        preset_case{"NolmsMode1", [] { return hal_pexa_cfgRxdpInitNolms(0, 0, 50, 2, 5, 1); },
                    {0, 50, 0xA0, 0x0F, 0, 64, 20, 7, 0, 0, 9, 0xE8, 0x18, 0, 6, 0}},
        preset_case{"NolmsTwoPass", [] { return hal_pexa_cfgRxdpInitNolms(0, 0, 50, 2, 5, 0); },
                    {0, 50, 0xFF, 0xFF, 0, 0, 20, 7, 0, 0, 9, 0xE8, 0x18, 2, 4, 0}}),
    [](const testing::TestParamInfo<preset_case> &i) { return std::string(i.param.name); });

TEST_F(Ip, StartupAndSettleResults)
{
    // Results are queued per opcode and consumed one per call. There are three for opcode 7, used
    // by the three start-up calls, and two for opcode 9, used by the two settle calls.
    sim_sds_fw_results(0, 7, {134, 0, 137});
    sim_sds_fw_results(0, 9, {134, 136});
    g_udSdsPrntLv.store(1);
    std::string out = captured([] {
        // Start-up returns 1 for results 134 and 137 and 0 for result 0. Settle returns 0 for 134,
        // with only a warning, and 1 for 136.
        EXPECT_EQ(hal_pexa_cfgRxEqStartup(0, 0, nullptr), 1u);
        EXPECT_EQ(hal_pexa_cfgRxEqStartup(0, 0, nullptr), 0u);
        EXPECT_EQ(hal_pexa_cfgRxEqStartup(0, 0, nullptr), 1u);
        EXPECT_EQ(hal_pexa_cfgRxEqSettle(0, 0, nullptr), 0u);
        EXPECT_EQ(hal_pexa_cfgRxEqSettle(0, 0, nullptr), 1u);
    });
    // Result 0 prints nothing. Each nonzero result prints its code and text once, so 134 appears
    // twice.
    EXPECT_EQ(out, "#WARNING: chip0_lane0 [134]Rx data is not DC-balanced!\n"
                   "#WARNING: chip0_lane0 [137]Rx adaptation failure!\n"
                   "#WARNING: chip0_lane0 [134]Rx data is not DC-balanced!\n"
                   "#WARNING: chip0_lane0 [136]Rx CDR lost lock!\n");
}

TEST_F(Ip, NolmsSkipsFrontEndFieldsForAnUnsetOverride)
{
    // An override of 0xFFFFFFFF leaves both front-end registers unwritten, while the other fields
    // are still set.
    captured([] { hal_pexa_cfgRxdpInitNolms(0, 0, 50, 0xFFFFFFFF, 5, 1); });
    EXPECT_TRUE(at(0, 0x4319C8).empty());
    EXPECT_TRUE(at(0, 0x4319D0).empty());
    EXPECT_EQ(sim_sds_peek(0, 0x430A1C), 0x17Fu);
    EXPECT_EQ(sim_sds_peek(0, 0x430A30), 0x2u);
}

TEST_F(Ip, EqModeAndPhaseLimitsReadTheHeldBlock)
{
    // The phase limits 0xF0 and 0x10 go into the held block, and getCdrPhRd returns them later.
    captured([] { hal_pexa_cfgRxdpInit50G(0, 0, 50, 8000, 0xF0, 0x10); });
    // Byte 9 ends as the inverse of the mode: mode 1 clears it and mode 0 sets it.
    captured([] { hal_pexa_cfgRxEqMod(0, 0, 1); });
    EXPECT_EQ(sim_sds_rxeq_block(0)[9], 0);
    captured([] { hal_pexa_cfgRxEqMod(0, 0, 0); });
    EXPECT_EQ(sim_sds_rxeq_block(0)[9], 1);
    uint8_t mn = 1, mx = 2;
    EXPECT_EQ(hal_pexa_getCdrPhRd(0, 0, 0, &mn, &mx), 0);
    EXPECT_EQ(mn, 0xF0);
    EXPECT_EQ(mx, 0x10);
    // Selector 1 reads nothing and leaves the outputs alone; the log size staying the same shows
    // this.
    size_t before = sim_sds_log().size();
    mn = 1;
    EXPECT_EQ(hal_pexa_getCdrPhRd(0, 0, 1, &mn, &mx), 0);
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(sim_sds_log().size(), before);
    // A null output pointer fails with -1 and a message.
    std::string out = captured([&] { EXPECT_EQ(hal_pexa_getCdrPhRd(0, 0, 1, nullptr, &mx), -1); });
    EXPECT_EQ(out, "pucPhMin or pucPhMax is NULL!\n");
}

TEST_F(Ip, PllLockPollsUpTo1000Reads)
{
    // A locked PLL is read once. Unlocked, it is read 1001 times before 0 is returned.
    EXPECT_EQ(hal_pexa_getPllStatus(0, 0), 1u);
    EXPECT_EQ(at(0, 0x434000).size(), 1u);
    sim_sds_pll_lock(0, false);
    EXPECT_EQ(hal_pexa_getPllStatus(0, 0), 0u);
    EXPECT_EQ(at(0, 0x434000).size(), 1001u);
}

TEST_F(Ip, PrbsPatternAndSource)
{
    sim_sds_poke(0, 0x432800, 0x0800);   // polarity set before
    hal_pexa_cfgTxPrbs(0, 0, 5, 1, 0);
    uint32_t v = sim_sds_peek(0, 0x432800);
    EXPECT_EQ((v >> 4) & 7, 5u);
    EXPECT_EQ((v >> 8) & 1, 0u);
    EXPECT_EQ((v >> 12) & 7, 1u);   // source PRBS even when stopped
    EXPECT_EQ(v & 0x0800, 0x0800u);
    EXPECT_EQ(sim_sds_peek(0, 0x43282C) & 0xFFFF, 0xBAADu);
    EXPECT_EQ(sim_sds_peek(0, 0x432820), 0x9A9Au);
    hal_pexa_cfgRxPrbs(0, 0, 3, 1, 1);
    // The three RX PRBS arguments pack into the single word 0x12B.
    EXPECT_EQ(sim_sds_peek(0, 0x430810), 0x12Bu);
    sim_sds_prbs_errors(0, 0x10002);
    // The checker returns the simulator's error word as it is, with both halves kept.
    EXPECT_EQ(hal_pexa_cfgRxPrbsChk(0, 0), 0x10002u);
}

TEST_F(Ip, LoopbackModes)
{
    // Mode 6 goes through both the main and the aux call. 0x432800 ends at 0x400, and two enable
    // words drop to 0.
    hal_pexa_cfgLpbk(0, 0, 6);
    hal_pexa_cfgLpbkAux(0, 0, 6);
    EXPECT_EQ(sim_sds_peek(0, 0x432800), 0x400u);
    EXPECT_EQ(sim_sds_peek(0, 0x432DD4), 0u);
    EXPECT_EQ(sim_sds_peek(0, 0x43182C), 0u);
    // Mode 0 sets the same two enable words back to 1.
    hal_pexa_cfgLpbk(0, 0, 0);
    EXPECT_EQ(sim_sds_peek(0, 0x432DD4), 1u);
    EXPECT_EQ(sim_sds_peek(0, 0x43182C), 1u);
    sim_sds_log_clear();
    g_udSdsPrntLv.store(1);
    std::string out = captured([] {
        // Modes 3 and 5 are each refused with a warning and make no access at all.
        hal_pexa_cfgLpbk(0, 0, 3);
        hal_pexa_cfgLpbkAux(0, 0, 5);
    });
    EXPECT_EQ(out, "#WARNING: SRDS_STATUS_CALL_INVAL\n#WARNING: SRDS_STATUS_CALL_INVAL\n");
    EXPECT_TRUE(sim_sds_log().empty());
}

TEST_F(Ip, GearboxSwitch)
{
    // With 0x100 | 7 in the gearbox word, the switch reports a collision with delta 7.
    sim_sds_poke(0, 0x432838, 0x100 | 7);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { hal_pexa_cfgTccSwitch(0, 0, 0); });
    EXPECT_NE(out.find("#WARNING: Gbox collision, delta 7\n"), std::string::npos);
    EXPECT_EQ(sim_sds_peek(0, 0x432800) & 0x8000, 0x8000u);   // TX Gray on for PAM4
    EXPECT_EQ(sim_sds_peek(0, 0x430804) & 0x20, 0x20u);
    // Bit 6 of the gearbox word ends set and bit 5 clear.
    EXPECT_EQ(sim_sds_peek(0, 0x432838) & 0x60, 0x40u);
    sim_sds_poke(0, 0x432800, 0);
    out = captured([] { hal_pexa_cfgTccSwitch(0, 0, 1); });
    EXPECT_EQ(sim_sds_peek(0, 0x432800) & 0x8000, 0u);   // NRZ leaves Gray alone
}

// One single-field setter, the register it writes, the word preloaded there, the value passed and
// the word expected afterwards.
struct field_case {
    const char *name;
    void (*set)(uint32_t, uint32_t, uint32_t);
    uint32_t off, before, value, after;
};

void PrintTo(const field_case &c, std::ostream *os) { *os << c.name; }

class FieldWrite : public SdsLane, public testing::WithParamInterface<field_case> {};

// A value wider than its field changes only the field.
TEST_P(FieldWrite, TouchesOnlyItsField)
{
    const field_case &c = GetParam();
    sim_sds_poke(3, c.off, c.before);
    // Chip 0 and lane 3. Lane 2 is checked next to show the write stays on its own lane.
    c.set(0, 3, c.value);
    EXPECT_EQ(sim_sds_peek(3, c.off), c.after);
    EXPECT_EQ(sim_sds_peek(2, c.off), 0u);
}

// TxPolar uses bit 11 of 0xF000: value 1 sets it (0xF800) and value 2 clears it. AgcTarget keeps
// only the low six bits of 70, which is 0x46, giving 0xFFC0 | 6. TxSrc 9 leaves 1 in bits 12 to
// 14. CdrMu 16 and CdrScale 4 leave their words unchanged.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldWrite,
    testing::Values(field_case{"TxPolar1", hal_pexa_cfgTxPolar, 0x432800, 0xF000, 1, 0xF800},
                    field_case{"TxPolar2", hal_pexa_cfgTxPolar, 0x432800, 0xF800, 2, 0xF000},
                    field_case{"RxGray", hal_pexa_cfgRxGrayEna, 0x430804, 0x40, 1, 0x60},
                    field_case{"Rx1d", hal_pexa_cfgRx1dEna, 0x430804, 0x20, 3, 0x60},
                    field_case{"AgcTarget70", hal_pexa_cfgAgcTarg, 0x430944, 0xFFC0, 70, 0xFFC6},
                    field_case{"TapC0", hal_pexa_cfgTxLevnC0, 0x4328A4, 0xFFFF0000, 0x1FF, 0xFFFFFFFF},
                    field_case{"TxSrc9", hal_pexa_cfgTxSrc, 0x432800, 0, 9, 0x1000},
                    field_case{"CdrMu16", hal_pexa_cfgLaneCdrMu, 0x430A14, 0x5000, 16, 0x5000},
                    field_case{"CdrScale4", hal_pexa_cfgLaneCdrScale, 0x430A18, 0, 4, 0}),
    [](const testing::TestParamInfo<field_case> &i) { return std::string(i.param.name); });

TEST_F(Ip, DatapathPulses)
{
    hal_pexa_cfgLaneTxGboxRst(0, 0);
    // The TX gearbox reset leaves 0x40 in the gearbox word.
    EXPECT_EQ(sim_sds_peek(0, 0x432838), 0x40u);
    hal_pexa_cfgLaneClkPtn(0, 0);
    EXPECT_EQ(sim_sds_peek(0, 0x432844), 0x3333u);
    EXPECT_EQ(sim_sds_peek(0, 0x432840), 0x0Au);
    g_udSdsPrntLv.store(0);
    EXPECT_EQ(captured([] { hal_pexa_getTxSrc(0, 0); }), "#INFO: Pattern\n");
    // Three writes reach 0x433410. The second sets bit 0 and the third clears it, giving a pulse.
    auto txd = at(0, 0x433410, 1);
    ASSERT_EQ(txd.size(), 3u);
    EXPECT_EQ(txd[1].value & 1, 1u);
    EXPECT_EQ(txd[2].value & 1, 0u);
}

TEST_F(Ip, MaintenanceAndPause)
{
    // Status 2 is rejected before any opcode is sent.
    std::string out = captured([] { EXPECT_EQ(hal_pexa_cfgFwifMaintSet(0, 0, 2), -1); });
    EXPECT_EQ(out, "#ERROR: SRDS_MAINT_STATUS_INVAL\n");
    EXPECT_TRUE(sim_sds_opcodes(0).empty());
    EXPECT_EQ(hal_pexa_cfgFwifMaintSet(0, 0, 1), 0);
    // Status 1 sends a four-word block.
    EXPECT_EQ(param_words(0, 4), (std::vector<uint32_t>{0x017F, 0x4001, 0x005E, 0x0002}));
    const uint8_t st[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The ten status bytes come back in the order the simulator holds them.
    sim_sds_maint_status(0, st);
    uint8_t got[10] = {};
    EXPECT_EQ(hal_pexa_cfgFwifMaintStat(0, 0, got), 0);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 10), std::vector<uint8_t>(st, st + 10));

    // Without an acknowledge, the pause warns but still prints that the uC paused, and it leaves
    // bit 8 of 0x430404 set.
    sim_sds_pause_ack(0, false);
    sim_sds_log_clear();
    g_udSdsPrntLv.store(0);
    out = captured([] { hal_pexa_cfgFwifUcPause(0, 0); });
    EXPECT_EQ(out, "#WARNING: HOKU_FWIF_STATUS_PAUSE_ERR\n#INFO: uC paused\n");
    EXPECT_EQ(at(0, 0x430404, 0).size(), 2u + 20u);   // two field writes read too
    EXPECT_EQ(sim_sds_peek(0, 0x430404) & 0x100, 0x100u);
    sim_sds_pause_ack(0, true);
    hal_pexa_cfgFwifUcResume(0, 0);   // not paused: bit 10 already clear
    // The captured resume warns with RESUM_ERR and still prints that the uC resumed.
    out = captured([] { hal_pexa_cfgFwifUcResume(0, 0); });
    EXPECT_EQ(out, "#WARNING: HOKU_FWIF_STATUS_RESUM_ERR\n#INFO: uC resumed\n");
}

TEST_F(Ip, TxFirReadBack)
{
    // The packed word holds four signed bytes, low first: 0x00, 0x3E (62), 0xFC (-4) and 0x00.
    // These print as [0 62 -4 0].
    hal_pexa_cfgTxFirReg(0, 0, 0x00FC3E00);
    g_udSdsPrntLv.store(0);
    uint32_t packed = 0;
    std::string out = captured([&] { hal_pexa_getTxfirRd(0, 0, &packed); });
    EXPECT_EQ(out, "#INFO: Txfir->[0 62 -4 0]\n");
    EXPECT_EQ(packed, 0x00FC3E00u);
    // The -4 byte, 0xFC, lands in both bytes of this tap word.
    EXPECT_EQ(sim_sds_peek(0, 0x4328A4), 0xFCFCu);
    // With a null output the call is made, and nothing else is checked about it.
    captured([] { hal_pexa_getTxfirRd(0, 0, nullptr); });
}

TEST_F(Ip, Temperature)
{
    g_udSdsPrntLv.store(0);
    struct row {
        uint16_t raw;
        uint32_t bandgap;
        const char *out;
    } rows[] = {{1000, 0, "#INFO: Lane2 temp:-413.0 +/-10 deg\n"},
                {0, 0, "#INFO: Lane2 temp:622.2 +/-10 deg\n"},
                {0xFFFF, 0, "#WARNING: Lane2 no temperature sensor present!\n"},
                {1000, 1, "#WARNING: Lane2 no temperature reading available with bandgap powered off!\n"}};
    // Each row sets the raw reading and the bandgap word on lane 2, then looks for the row's line
    // in the output. Raw 0xFFFF means no sensor, and a bandgap word of 1 blocks the reading.
    for (const row &r : rows) {
        sim_sds_temp_raw(2, r.raw);
        sim_sds_poke(2, 0x434034, r.bandgap);
        std::string out = captured([] { hal_pexa_cfgFwifTempRd(0, 2); });
        EXPECT_NE(out.find(r.out), std::string::npos) << out;
    }
}

TEST_F(Ip, VersionsInLocalTime)
{
    // TZ is forced to UTC so the printed local time does not depend on the host's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    sim_sds_poke(0, 0x430C00, 0x10001);   // added, not ORed: 0x10001 + 2 * 65536
    sim_sds_poke(0, 0x430C04, 2);
    // The timestamp is split into a low 16-bit half at 0x430C08 and a high half at 0x430C0C.
    sim_sds_poke(0, 0x430C08, 0x5F5E100 & 0xFFFF);
    sim_sds_poke(0, 0x430C0C, 0x5F5E100 >> 16);
    // 0x15 sets bits 0, 2 and 4, which matches the three options printed as 1, in order.
    sim_sds_poke(0, 0x430C10, 0x15);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] {
        hal_pexa_getEqVerPrint(0, 0);
        hal_pexa_getEqCompileOptsPrint(0, 0);
    });
    EXPECT_EQ(out, "EQ   p4rev:  196609 - Sat Mar  3 09:46:40 1973\n\n"
                   "EQ compile options:\n"
                   "                   EMULATOR: 1\n"
                   "           USE_CLK_STDCELLS: 0\n"
                   "             BYPASS_CLKGATE: 1\n"
                   "        BYPASS_CLKGATE_SBUF: 0\n"
                   "             USE_DLY_SS_CLK: 1\n");
}

TEST_F(Ip, AnltAbilitiesNonceAndControls)
{
    g_udSdsPrntLv.store(0);
    // Rate 17 with flag 1 on lane 2 fills the AN/LT block, prints the nonce and abilities, and
    // sets two control words.
    std::string out = captured([] { hal_pexa_cfgAnltAbInit(0, 2, 17, 1, 0); });
    auto b = sim_sds_anlt_block(2);
    // w(k) joins bytes k and k+1, low byte first, into a 16-bit page word.
    auto w = [&](int k) { return uint32_t(b[size_t(k)] | b[size_t(k) + 1] << 8); };
    EXPECT_EQ(b[0], 1 | 8);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1, b.begin() + 6), (std::vector<uint8_t>{0, 0, 0x3C, 0, 0}));
    EXPECT_EQ(w(6), 0x0001u);
    EXPECT_EQ(w(8), 0xE083u);
    EXPECT_EQ(w(10), 0x0003u);
    EXPECT_EQ(w(12), 0x2001u);
    EXPECT_NE(out.find("#INFO: Initial tx_nonce: 3"), std::string::npos);
    EXPECT_NE(out.find("mr_adv_ability[31:16]: e083\n"), std::string::npos);
    EXPECT_NE(out.find("prs1[2]: 60\n"), std::string::npos);
    EXPECT_EQ(sim_sds_peek(2, 0x430220), 0x1000u);
    EXPECT_EQ(sim_sds_peek(2, 0x430228), 0x0002u);
    // The training block goes out with opcode 27 after the abilities.
    EXPECT_EQ(sim_sds_opcodes(2), (std::vector<uint32_t>{20, 27}));
    // Three words of the training block that goes out with opcode 27.
    EXPECT_EQ(param_words(2, 3), (std::vector<uint32_t>{0x0A3E, 0x3D77, 0xDF84}));

    // Rate 15 on lane 0 gives a different ability word, 0x0081 at byte 8 and 0x0007 at byte 10.
    captured([] { hal_pexa_cfgAnltAbInit(0, 0, 15, 0, 0); });
    b = sim_sds_anlt_block(0);
    EXPECT_EQ(w(8), 0x0081u);
    EXPECT_EQ(w(10), 0x0007u);

    // A given nonce is kept; a next page sets bit 15 of the base page.
    const uint32_t ability = 0x0007C085;
    const uint8_t np[6] = {1, 2, 3, 4, 5, 6};
    out = captured([&] { hal_pexa_cfgAnltAbility(0, 1, 1, &ability, np, 1, nullptr, 0, 0, 0); });
    b = sim_sds_anlt_block(1);
    EXPECT_EQ(out.find("tx_nonce"), std::string::npos);
    EXPECT_EQ(w(6), 0x8001u);
    EXPECT_EQ(w(8), 0xC085u);
    // The six next-page bytes fill the block from byte 12 to its end.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 12, b.end()), std::vector<uint8_t>(np, np + 6));
}

TEST_F(Ip, AnltStartPollAndResult)
{
    // With AN and LT enabled and started, 0x430220 and 0x430228 end at 0x1200 and 0x0003.
    hal_pexa_cfgAnControl(0, 0, 0, 1, 0);
    hal_pexa_cfgLtControl(0, 0, 0, 1, 0);
    hal_pexa_cfgAnltStart(0, 0, 1, 1);
    EXPECT_EQ(sim_sds_peek(0, 0x430220), 0x1200u);
    EXPECT_EQ(sim_sds_peek(0, 0x430228), 0x0003u);
    uint64_t t0 = vclock::now_ns();
    hal_pexa_getAnltStatus(0, 0, 1, 1);
    EXPECT_EQ(vclock::now_ns() - t0, 10000000u);   // complete at the first poll

    // Only the call with both set can end early.
    t0 = vclock::now_ns();
    g_udSdsPrntLv.store(1);
    // With one flag 0, the status call waits the full 3 s time-out on the virtual clock and warns.
    std::string out = captured([] { hal_pexa_getAnltStatus(0, 0, 0, 1); });
    EXPECT_EQ(out, "#WARNING: ANLT timeout!\n");
    EXPECT_EQ(vclock::now_ns() - t0, 3000000000u);

    // Result 0x91 gives 1 and 0x90 gives 0, one result per call.
    sim_sds_fw_results(0, 22, {0x91, 0x90});
    EXPECT_EQ(hal_pexa_getAnltResults(0, 0), 1u);
    EXPECT_EQ(hal_pexa_getAnltResults(0, 0), 0u);
}

TEST_F(Ip, DesignateBlocks)
{
    const uint8_t data[3] = {0x22, 0x33, 0x44};
    // The master block holds the two 17s (0x11), the length 3 and the three data bytes, two to a
    // word, low byte first: 0x1111, 0x2203, 0x4433.
    hal_pexa_cfgDeignateMaster(0, 0, 17, 17, 3, data);
    EXPECT_EQ(param_words(0, 6), (std::vector<uint32_t>{0x1111, 0x2203, 0x4433, 0, 0, 0}));
    sim_sds_fw_results(0, 25, {7});
    // Slave returns the queued opcode 25 result. Its arguments 1 and 2 go to bytes 0 and 1, 3 goes
    // to byte 11, and the bytes between are cleared.
    EXPECT_EQ(hal_pexa_cfgDeignateSlave(0, 0, 1, 2, 3), 7u);
    EXPECT_EQ(param_words(0, 6), (std::vector<uint32_t>{0x0201, 0, 0, 0, 0, 0x0300}));
}

TEST_F(Ip, AdcCalibrationTable)
{
    for (uint32_t k = 0; k < 16; ++k)
        sim_sds_poke(1, 0x430868 + 4 * k, 0x4040);   // every value 64
    sim_sds_poke(1, 0x430868, 0x0000);                // values 0 and 1: 0
    sim_sds_afe(1, 9, 0, 0x7F);
    sim_sds_afe(1, 8, 0, 0xFF);   // 7 x 16 + 255 = 367, kept as 111
    sim_sds_afe(1, 8, 1, 64);
    // The offset read returns the full sum, 367, not the 111 kept in the AFE.
    EXPECT_EQ(hal_pexa_cmpOffsetctlRd(0, 1, 0), 367);
    g_udSdsPrntLv.store(0);
    sim_sds_log_clear();
    std::string out = captured([] { hal_pexa_getAdcCalData(0, 1); });
    // The dump starts with the header, and exactly one block starts at index 16.
    EXPECT_EQ(out.rfind("\nADC status:\nafe adc caldata <1>\ni 00  01  02  ", 0), 0u) << out;
    EXPECT_NE(out.find("\nD-64 -64   0   0 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nA 47   0 -64 "), std::string::npos) << out;
    EXPECT_EQ(count_of(out, "\n\ni 16"), 1u);
    // At level 1 nothing is printed, and every read still happens.
    size_t reads = sim_sds_log().size();
    sim_sds_log_clear();
    g_udSdsPrntLv.store(1);
    EXPECT_EQ(captured([] { hal_pexa_getAdcCalData(0, 1); }), "");
    EXPECT_EQ(sim_sds_log().size(), reads);
    EXPECT_EQ(at(1, 0x431854).size(), 64u);
}

TEST_F(Ip, TxPpmPulseOnlyAt1250)
{
    // Rate 15 makes no access at all.
    hal_pexa_cfgLaneTxPpm(0, 0, 15);
    EXPECT_TRUE(sim_sds_log().empty());
    uint64_t t0 = vclock::now_ns();
    // Rate 11 pulses: it takes 10 ms on the virtual clock, leaves 0x200 in 0x432808, and writes
    // 0x43280C twice, first 0xD1 and then 0.
    hal_pexa_cfgLaneTxPpm(0, 0, 11);
    EXPECT_EQ(vclock::now_ns() - t0, 10000000u);
    EXPECT_EQ(sim_sds_peek(0, 0x432808), 0x200u);
    EXPECT_EQ(sim_sds_peek(0, 0x43280C), 0u);
    auto mag = at(0, 0x43280C, 1);
    ASSERT_EQ(mag.size(), 2u);
    EXPECT_EQ(mag[0].value, 0xD1u);
}

} // namespace
