// Estimators, histogram accumulation, zero counts, eye sweeps, the CDR
// lock test and the status prints.
#include "sds_lane_fixture.h"

#include <cmath>

namespace {

using Est = SdsLane;

// Each input is checked with the last argument 1 and with 0, and the expected pairs differ by a
// factor of 32: for c1, -0.4 * 32 = -12.8, and for the rising array, 6.0 / 32 = 0.1875.
TEST(SdsEstimators, ConvConfig)
{
    const int16_t c1[5] = {5, 3, -2, -4, -6};
    EXPECT_FLOAT_EQ(conv_config(0, c1, 4, 1), -12.8f);
    EXPECT_FLOAT_EQ(conv_config(0, c1, 4, 0), -0.4f);
    // All five values are positive and rising, so this array has no sign change between
    // neighbours.
    const int16_t none[5] = {1, 2, 3, 4, 5};
    EXPECT_FLOAT_EQ(conv_config(3, none, 4, 1), 0.1875f);
    EXPECT_FLOAT_EQ(conv_config(3, none, 4, 0), 6.0f);
    // A crossing at i = 0 uses the last counter as its neighbour.
    const int16_t wrap[5] = {-3, -1, -1, 2, 4};
    EXPECT_FLOAT_EQ(conv_config(1, wrap, 4, 0), -1.6f);   // slope -5, intercept -13
}

// Every refused call returns 1 or 2 and leaves c untouched, which the checks of c[0] against its
// prefill of 9 confirm. A good fit returns 0 and fills the coefficients lowest power first.
TEST(SdsEstimators, PfitRefusalsAndFit)
{
    const double x[3] = {0, 1, 2}, y[3] = {1, 6, 17};   // 1 + 2x + 3x^2
    double c[5] = {9, 9, 9, 9, 9};
    // Degree 5 from three points has more unknowns than points, so the call is refused.
    EXPECT_EQ(pfit(x, y, 3, 5, c), 1);
    EXPECT_EQ(pfit(x, y, 2, 2, c), 1);
    EXPECT_EQ(pfit(nullptr, y, 3, 2, c), 1);
    EXPECT_EQ(pfit(x, nullptr, 3, 2, c), 1);
    EXPECT_EQ(c[0], 9);
    const double same[3] = {0, 0, 0};
    // Three identical x values cannot fix a line. The result is 2, a code apart from the argument
    // refusals.
    EXPECT_EQ(pfit(same, y, 3, 1, c), 2);
    EXPECT_EQ(c[0], 9);
    // The points lie exactly on 1 + 2x + 3x^2, so c[0..2] must come back as 1, 2, 3 to within
    // rounding.
    ASSERT_EQ(pfit(x, y, 3, 2, c), 0);
    EXPECT_NEAR(c[0], 1, 1e-9);
    EXPECT_NEAR(c[1], 2, 1e-9);
    EXPECT_NEAR(c[2], 3, 1e-9);
}

TEST(SdsEstimators, SmallHelpers)
{
    // The three cases fit 64 + v/4 with scale 1: for example -128 / 4 = -32, and 64 - 32 = 32.
    EXPECT_EQ(e2h(-128, 1), 32);
    EXPECT_EQ(e2h(0, 1), 64);
    EXPECT_EQ(e2h(128, 1), 96);
    // Only the low 48 bits are counted: the top 16 set bits of this value add nothing, and the two
    // low bits give 2.
    EXPECT_EQ(count1(0xFFFF000000000003ull), 2);
    EXPECT_EQ(count1(0x0000FFFFFFFFFFFFull), 48);
    // Read as x = 2 between (0, 1) and (4, 9): 1 + (2 - 0) * (9 - 1) / (4 - 0) = 5.
    EXPECT_DOUBLE_EQ(hal_pexa_setLintrp(2, 0, 1, 4, 9), 5);
    // Level 0 lets gain_est print. Each call adds one tab-led value, and the three calls build the
    // expected line.
    g_udSdsPrntLv.store(0);
    EXPECT_EQ(captured([] {
                  gain_est(0, 127);
                  gain_est(1, 0);
                  gain_est(2, 55);
              }),
              "\t 3.0\t 3.2\t 0.0");
    // Level 2 is put back because the other tests expect that quiet level.
    g_udSdsPrntLv.store(2);
}

// Only the middle threshold is set, so the NRZ path is taken. The total is 63 * 10 + 100 + 64 * 5
// = 1050, and the expected BER is bin 30's count, 100, over that total.
TEST(SdsEstimators, HistogramNrzTakesTheShortPath)
{
    double bins[128] = {};
    for (int i = 0; i < 128; ++i)
        bins[i] = i < 64 ? 10 + (i == 30 ? 90 : 0) : 5;
    double total = 0;
    for (double b : bins)
        total += b;
    const double t[3] = {-1, 64, -1};
    double ber = -1;
    g_udSdsPrntLv.store(2);
    hist_est_ber(bins, 128, t, &ber, total);
    EXPECT_DOUBLE_EQ(ber, 100 / total);
}

// With every bin zero and a sample count of 0, *ber is set to 0, yet the printed estimate reads
// nan and the range line shows -1 for both outer positions.
TEST(SdsEstimators, EmptyHistogramPrintsNotANumber)
{
    double bins[128] = {};
    const double t[3] = {32, 64, 96};
    double ber = -1;
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hist_est_ber(bins, 128, t, &ber, 0); });
    g_udSdsPrntLv.store(2);
    EXPECT_EQ(ber, 0);
    EXPECT_NE(out.find("\thist_est_ber(): range:0  -1  32  -1\n"), std::string::npos) << out.substr(0, 300);
    EXPECT_NE(out.find("nan"), std::string::npos);
    EXPECT_NE(out.find("\thist_est_ber(): samples: 0.000e+00\n"), std::string::npos);
}

TEST(SdsEstimators, WorkingArraysRefuseCountsOutside1To128)
{
    // The array holds 130 elements, so a count of 129 stays inside it if it were read.
    double bins[130] = {};
    const double t[3] = {-1, 64, -1};
    // Zero, negative and 129 are each refused. *ber is forced from 5 to 0, and the range message
    // is printed.
    for (int32_t n : {0, -1, 129}) {
        double ber = 5;
        std::string out = captured([&] { hist_est_ber(bins, n, t, &ber, 1); });
        EXPECT_EQ(ber, 0) << n;
        EXPECT_NE(out.find("outside 1..128"), std::string::npos);
    }
    // Fewer than 65 bins: H2 and H4 name bin 64 without reading it.
    double few[40];
    for (double &b : few)
        b = 1;
    double ber;
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hist_est_ber(few, 40, t, &ber, 40); });
    g_udSdsPrntLv.store(2);
    EXPECT_NE(out.find("H2: 64, 0.0e+00"), std::string::npos) << out;
    EXPECT_NE(out.find("H4: 64, 0.0e+00"), std::string::npos);
}

// One modelled pass cannot reach 1e12 samples, so accumulation must stop with the error. The bin
// window is 512 bytes, or 128 words, and the 256 reads counted in it are twice the bin count. Bit
// 0x100 of 0x430800 must end cleared.
TEST_F(Est, AccumulationStopsWhenTheSignalIsLost)
{
    sim_sds_eye e;
    e.passes = 1;
    sim_sds_eye_set(0, e);
    std::string out = captured([] {
        double ber = 0;
        hal_pexa_getRxHistCalcBer(0, 0, 1, nullptr, &ber, 1e12);
    });
    EXPECT_NE(out.find("#ERROR: Histogram stopped counting"), std::string::npos);
    size_t bin_reads = 0;
    for (const sim_sds_access &a : sim_sds_log())
        bin_reads += a.op == 0 && a.addr >= ip(0, 0x431418) && a.addr < ip(0, 0x431418 + 512);
    EXPECT_EQ(bin_reads, 256u);
    EXPECT_EQ(sim_sds_peek(0, 0x430800) & 0x100, 0u);
}

// A target of 0 gives a single pass, which is one read of bin 0. Each raw bin 0x10003 counts as 3,
// so 128 bins make 384, and each normalised bin is 3/384.
TEST_F(Est, TargetZeroIsOnePassAndBinsTakeLow16Bits)
{
    std::vector<uint32_t> bins(128, 0x10003);
    sim_sds_hist_bins(0, bins);
    double acc[128];
    double ber;
    const double t[3] = {-1, 64, -1};
    hal_pexa_getHistCalcBer(0, 0, acc, 128, t, &ber, 0);
    EXPECT_EQ(at(0, 0x431418, 0).size(), 1u);
    EXPECT_DOUBLE_EQ(acc[5] * 384, 3);   // normalised: 3 of 384
}

TEST_F(Est, RxHistCalcRestoresTheHdfeBit)
{
    // Whether bit 0x80 of 0x430C20 survives the rate call depends on 0x430C74: with 0x8001 it ends
    // cleared, and with 5 it stays set.
    sim_sds_poke(0, 0x430C20, 0x80);
    sim_sds_poke(0, 0x430C74, 0x8001);
    hal_pexa_getRxHistRate(0, 0, 15);
    EXPECT_EQ(sim_sds_peek(0, 0x430C20) & 0x80, 0u);
    sim_sds_poke(0, 0x430C20, 0x80);
    sim_sds_poke(0, 0x430C74, 5);
    hal_pexa_getRxHistRate(0, 0, 15);
    EXPECT_EQ(sim_sds_peek(0, 0x430C20) & 0x80, 0x80u);
    // The log is cleared so the next check proves that rate 17 touches no register at all.
    sim_sds_log_clear();
    hal_pexa_getRxHistRate(0, 0, 17);
    EXPECT_TRUE(sim_sds_log().empty());
    hal_pexa_getRxHistRate(0, 0, 12);
    EXPECT_EQ(sim_sds_peek(0, 0x431404), 0xFFF7u);
    // Starting with the bit clear, the verbose histogram calculation leaves it set.
    sim_sds_poke(0, 0x430C20, 0);
    captured([] { hal_pexa_getRxHistCalc(0, 0, 1); });
    EXPECT_EQ(sim_sds_peek(0, 0x430C20) & 0x80, 0x80u);
}

// The name becomes the test-name suffix. The count is the value both zero-count functions must
// return.
struct scan_case {
    const char *name;
    std::vector<std::pair<int, int>> empty;   // bin ranges [a, b] that read 0
    int count;
};

// This lets gtest print only the case name instead of the raw struct bytes.
void PrintTo(const scan_case &c, std::ostream *os) { *os << c.name; }

class ZeroScan : public SdsLane, public testing::WithParamInterface<scan_case> {};

// Every bin starts at 100, and then the listed ranges are zeroed. The quiet and the verbose zero
// counters must agree, and at level 2 the verbose one prints nothing.
TEST_P(ZeroScan, QuietAndVerboseAgree)
{
    std::vector<uint32_t> bins(128, 100);
    for (auto [a, b] : GetParam().empty)
        for (int i = a; i <= b; ++i)
            bins[size_t(i)] = 0;
    sim_sds_hist_bins(0, bins);
    EXPECT_EQ(hal_pexa_recnt0histnrz(0, 0), GetParam().count);
    std::string out = captured([] { EXPECT_EQ(hal_pexa_cfgLaneCnt0Hist(0, 0, 1), GetParam().count); });
    EXPECT_EQ(out, "");   // level 2: quiet
}

// The nonzero counts are lengths of the counted zero run: 50..80 is 31 bins and 60..70 is 11.
// Every other layout expects 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroScan,
    testing::Values(scan_case{"OpenEye", {{50, 80}}, 31}, scan_case{"ClosesBeforeMiddle", {{10, 40}}, 0},
                    scan_case{"StillOpenAt122", {{100, 127}}, 0}, scan_case{"NoFilledBinBefore", {{2, 20}}, 0},
                    scan_case{"SecondRunCounts", {{10, 40}, {60, 70}}, 11}, scan_case{"NoZeros", {}, 0}),
    [](const testing::TestParamInfo<scan_case> &i) { return std::string(i.param.name); });

TEST_F(Est, UnlockedCdrReturnsZeroWithoutTheHistogram)
{
    // The integrator byte lands in the register's upper byte: 0x87 << 8 = 0x8700 = 34560.
    // Sign-extended, it is 0xffffff87, or -121.
    sim_sds_cdr_script(0, {0x87});   // -121
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { EXPECT_EQ(hal_pexa_recnt0histnrz(0, 0), 0); });
    EXPECT_EQ(out, "CDR is unlocked. Return 0, regval:0x8700, exiting ...\n");
    out = captured([] { EXPECT_EQ(hal_pexa_cfgLaneCnt0Hist(0, 0, 0), 0); });
    EXPECT_EQ(out, "cdr_lock is 0x8700, 34560, int_cdr_lock is 0xffffff87, -121 ...\n "
                   "CDR is unlocked. Return 0, exiting ...\n ");
    // No bin was read, so an unlocked CDR returns before any histogram access.
    EXPECT_TRUE(at(0, 0x431418).empty());
}

TEST_F(Est, CdrLockTest)
{
    struct row {
        std::vector<uint8_t> intg;
        uint32_t locked;
    } rows[] = {{{0x89, 0x77, 0}, 1}, {{0, 0x87, 0}, 0}, {{0, 0, 120}, 0}, {{10, 20, 30}, 1}};
    for (const row &r : rows) {
        sim_sds_cdr_script(0, r.intg);
        uint64_t t0 = vclock::now_ns();
        EXPECT_EQ(hal_pexa_cfgLaneCdrLockStatus(0, 0), r.locked);
        // Every check advances the virtual clock by exactly 2,000,000 ns, whatever its verdict.
        EXPECT_EQ(vclock::now_ns() - t0, 2000000u);
    }
    // With the log cleared first, lane 10 and chip 1 are shown to return 0 without any register
    // traffic.
    sim_sds_log_clear();
    EXPECT_EQ(hal_pexa_cfgLaneCdrLockStatus(0, 10), 0u);
    EXPECT_EQ(hal_pexa_cfgLaneCdrLockStatus(1, 0), 0u);
    EXPECT_TRUE(sim_sds_log().empty());
}

TEST_F(Est, SweepsPickTheModelsBestSetting)
{
    sim_sds_eye e;
    e.best_mu = 7;
    e.best_dfe = 12;
    sim_sds_eye_set(2, e);
    hal_pexa_histoptpropmu(0, 2);
    // The model's best mu must end in bits 12..15 of 0x430A14. The best DFE value must land in
    // 0x430C40 with bit 0 of 0x430C44 set.
    EXPECT_EQ((sim_sds_peek(2, 0x430A14) >> 12) & 0xF, 7u);
    hal_pexa_histoptdfe(0, 2);
    EXPECT_EQ(sim_sds_peek(2, 0x430C40), 12u);
    EXPECT_EQ(sim_sds_peek(2, 0x430C44) & 1, 1u);

    // No eye at all: the first candidates stay.
    sim_sds_hist_bins(3, std::vector<uint32_t>(128, 100));
    // A flat histogram has no eye, so mu 4 and DFE 0 stay. The two sweeps still take 52 ms and 194
    // ms of virtual time.
    uint64_t t0 = vclock::now_ns();
    hal_pexa_histoptpropmu(0, 3);
    EXPECT_EQ((sim_sds_peek(3, 0x430A14) >> 12) & 0xF, 4u);
    EXPECT_EQ(vclock::now_ns() - t0, 52000000u);
    t0 = vclock::now_ns();
    hal_pexa_histoptdfe(0, 3);
    EXPECT_EQ(sim_sds_peek(3, 0x430C40), 0u);
    EXPECT_EQ(vclock::now_ns() - t0, 194000000u);
}

TEST_F(Est, VgaSettingAndReadBack)
{
    // The VGA arguments 2 and 5 read back as 2 in the four bias and level fields and as 5 in
    // Cmterm.
    hal_pexa_cfgLaneRxSweep(0, 1, 17, 2, 5);
    T_SDS_VGAE_PARAMS p{};
    EXPECT_EQ(hal_pexa_getVgaeRd(0, 1, &p), 0);
    EXPECT_EQ(std::vector<uint32_t>({p.rxbiasvgae, p.rxbiasvgao, p.rxrlvvgae, p.rxrlvvgao, p.Cmterm}),
              std::vector<uint32_t>({2, 2, 2, 2, 5}));
    // A null output pointer returns -1. The message appears at the default level 2 but not at
    // level 3.
    EXPECT_EQ(captured([] { EXPECT_EQ(hal_pexa_getVgaeRd(0, 1, nullptr), -1); }), "ptVgaeParams is NULL!\n");
    g_udSdsPrntLv.store(3);
    EXPECT_EQ(captured([] { EXPECT_EQ(hal_pexa_getVgaeRd(0, 1, nullptr), -1); }), "");
}

TEST_F(Est, CdrPrint)
{
    // 0xE6 is -26 as a signed byte and counts as locked. The single mask bit leaves 31 of 32, and
    // 0.96875 prints as 0.97.
    sim_sds_cdr_script(0, {0xE6});
    sim_sds_poke(0, 0x430A54, 0x100);   // one mask bit
    uint32_t locked = 9;
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hal_pexa_getCdrPrintStat(0, 0, &locked); });
    EXPECT_EQ(locked, 1u);
    EXPECT_NE(out.find("msk-0:31/32 (0.97)"), std::string::npos) << out;
    EXPECT_NE(out.find("intg_val: -26\t"), std::string::npos) << out;
    // Both raw values read as unlocked. After the loop, out holds the run for 0x1B, which is why
    // 27 is printed.
    for (uint8_t raw : {uint8_t(0x80), uint8_t(0x1B)}) {
        sim_sds_cdr_script(0, {raw});
        out = captured([&] { hal_pexa_getCdrPrintStat(0, 0, &locked); });
        EXPECT_EQ(locked, 0u);
    }
    EXPECT_NE(out.find("intg_val: 27\t"), std::string::npos);
    sim_sds_cdr_script(0, {0x80});
    sim_sds_poke(0, 0x430A04, 32);
    sim_sds_poke(0, 0x430A08, 33);
    // A null locked pointer is accepted. The values 32 and 33 poked at 0x430A04 and 0x430A08 print
    // as the hcntr pair 32 and -31.
    out = captured([&] { hal_pexa_getCdrPrintStat(0, 0, nullptr); });
    EXPECT_NE(out.find("intg_val: 128\t"), std::string::npos);
    EXPECT_NE(out.find("\thcntr:     32    -31 "), std::string::npos) << out;
}

TEST_F(Est, AgcPrintAndSignalFlag)
{
    sim_sds_poke(0, 0x430944, 40);
    sim_sds_poke(0, 0x430958, 127);
    uint32_t sig = 9;
    // The signal flag turns on at 40 in 0x430960: 40 gives 1 and 39 gives 0.
    sim_sds_poke(0, 0x430960, 40);
    captured([&] { hal_pexa_getAgcPrintStat(0, 0, &sig); });
    EXPECT_EQ(sig, 1u);
    sim_sds_poke(0, 0x430960, 39);
    captured([&] { hal_pexa_getAgcPrintStat(0, 0, &sig); });
    EXPECT_EQ(sig, 0u);
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hal_pexa_getAgcPrintStat(0, 0, nullptr); });
    EXPECT_NE(out.find("\n\t low  frequency:\t 3.0\n\t high frequency:\t 4.2\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("agc_peak      :\t9.8\t0.0"), std::string::npos) << out;
}

TEST_F(Est, LmsPrintWithZeroTapsAndErrorSum)
{
    sim_sds_esum(0, 20000);
    // With an error sum of 20000, the print lowers the exponent in bits 8..11 from 3 to 0 and
    // makes four writes to 0x430C7C.
    sim_sds_poke(0, 0x430C78, 0x300);   // exponent 3
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { hal_pexa_getLmsPrintStat(0, 0); });
    EXPECT_NE(out.find("fdffe:  0.00-db\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nesum: 20000.00\t"), std::string::npos) << out;
    EXPECT_EQ((sim_sds_peek(0, 0x430C78) >> 8) & 0xF, 0u);   // lowered step by step
    EXPECT_EQ(at(0, 0x430C7C).size(), 4u);
    // Above 30000 with exponent 0: unchanged.
    sim_sds_esum(0, 31000);
    EXPECT_EQ(hal_pexa_getErrsum(0, 0), 31000);
}

TEST_F(Est, HffeTapsAndGain)
{
    for (uint32_t t = 0; t < 20; ++t)
        sim_sds_hffe(0, 0, t, uint16_t(t == 1 ? 100 : t == 2 ? 0xFFF6 : 0));   // 100, -10
    int16_t taps[20];
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hal_pexa_getHffePrint(0, 0, taps); });
    EXPECT_EQ(taps[1], 100);
    EXPECT_EQ(taps[2], -10);
    EXPECT_EQ(out.rfind("HFFE :     0   100   -10     0", 0), 0u);
    // With taps 100 and -10, the expectations are GF0 90 and GFN 110. The ratio is 20 *
    // log10(110/90), about 1.74 dB.
    hal_pexa_setFdgain(taps, 20);
    EXPECT_FLOAT_EQ(fdgain_d.GF0, 90);
    EXPECT_FLOAT_EQ(fdgain_d.GFN, 110);
    EXPECT_NEAR(fdgain_d.ratio, 20 * std::log10(110.0 / 90.0), 1e-9);
    // The MIMO average over 32 phases.
    for (uint32_t j = 0; j < 32; ++j)
        sim_sds_hffe(1, j, 3, uint16_t(j));
    captured([&] { hal_pexa_getHffePrintMimo(0, 1, taps); });
    // The sum 0..31 is 496, and 496 / 32 = 15.5, so the fraction is dropped.
    EXPECT_EQ(taps[3], 15);   // (0 + ... + 31) / 32
}

TEST_F(Est, DumpLinesAndTestDumpCount)
{
    // The dump shows 0x55 from the low byte of 0x4055 as divls and 1 as divls_plus.
    sim_sds_poke(0, 0x434060, 0x4055);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { hal_pexa_getPllSetStatusDump(0, 0); });
    EXPECT_EQ(out.rfind("port 0 register divls                   : 0x55 - 85\n"
                        "port 0 register divls_plus              : 0x1 - 1\n",
                        0),
              0u);
    EXPECT_EQ(count_of(out, "\n"), 14u);
    out = captured([] {
        hal_pexa_getTxSetStatusDump(0, 0);
        hal_pexa_getRxSetStatusDump(0, 0);
        hal_pexa_getConfigDump(0, 0);
    });
    // This counts a fixed number of lines per dump: 27 for TX, 17 for RX and 24 for the
    // configuration.
    EXPECT_EQ(count_of(out, "\n"), 27u + 17u + 24u);
    out = captured([] { hal_pexa_getTestDump(0, 0); });
    // The test dump has 1547 register lines plus 3 other lines. The two addresses in the last
    // check use differently placed padding.
    EXPECT_EQ(count_of(out, "register  0x"), 1547u);
    EXPECT_EQ(count_of(out, "\n"), 1547u + 3u);
    EXPECT_NE(out.find("port 0 register 0xdff0  : 0x0 - 0\nport 0 register  0xf000 : "), std::string::npos);
}

} // namespace
