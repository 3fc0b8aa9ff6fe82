// The quad's test generator and checker, test runs on a lane, the CPRI
// mode of a lane and the debug register access and dump. Quad 0's test
// block is at 0x110000, quad 1's at 0x310000.
#include "pcs_fixture.h"
#include "qy_platform.h"
#include "rdl_pcs_test.h"

#include <algorithm>

namespace {

// Drives the quad's test generator and checker through the Rdl calls and the lane-level test runs
// through the Hal calls, all against the simulated registers. The Rdl calls take the register base
// and a quad and write fields of that quad's test block. They refuse out-of-range arguments before
// any register access. The Hal calls take a chip and a lane, work out the quad and the lane offset
// themselves, and poll link and done words on the virtual clock. Each case seeds registers, makes
// one call and then compares register values, the write log or the printed text.
constexpr uint64_t kTest0 = 0x110000;
constexpr uint64_t kTest1 = 0x310000;

TEST_F(PcsTest, PacketCountFieldAndData)
{
    // 0x52 is the trailing 5 shifted up four bits with type 2 in the low bits; a count of 0x20000
    // puts nothing at bit 12 or 0x100, unlike the 0x1FFFF call below.
    EXPECT_EQ(RdlPcsSetTestPktDataMode(kBase, 0, 2, 0xFFFF123456789ABCull, 0x20000, 5), 0);
    EXPECT_EQ(reg(kTest0 + 0x008), 0x52u);
    EXPECT_EQ(reg(kTest0 + 0x00C), 0x56789ABCu);
    EXPECT_EQ(reg(kTest0 + 0x010), 0x1234u);   // bits 45:32 only
    EXPECT_EQ(RdlPcsSetTestPktDataMode(kBase, 0, 1, 0, 0x1FFFF, 0), 0);
    EXPECT_EQ(reg(kTest0 + 0x008), (0x1FFFFu << 12) | 0x100u | 1u);
    size_t m = mark();
    std::string out = out_of([] {
        // 0x20001 is refused, and the message shows it against a bound of 131073, so 0x20000 is
        // the largest count taken.
        EXPECT_EQ(RdlPcsSetTestPktDataMode(kBase, 0, 0, 0, 0x20001, 0), -1);
        EXPECT_EQ(RdlPcsSetTestPktDataMode(kBase, 0, 4, 0, 1, 0), -1);
    });
    EXPECT_NE(out.find(" ID 131073 <= 131073 check Err! Fuc:RdlPcsSetTestPktDataMode"), std::string::npos) << out;
    EXPECT_NE(out.find(",File:pcs/rdl_pcs_test\n"), std::string::npos) << out;
    // An unchanged mark shows that neither refused call wrote a register.
    EXPECT_EQ(mark(), m);
}

TEST_F(PcsTest, PatternChecksInOrder)
{
    std::string out = out_of([] {
        // Each call breaks a different check, and none of them gets as far as a register access.
        EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 0, 3, 0, 4), -1);
        EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 0, 1, 0x200, 4), -1);
        EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 0, 2, 0x80000000, 4), -1);
        EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 0, 2, 1, 3), -1);
    });
    EXPECT_NE(out.find("Param Invalid, udTestPtnType:1 udInitPrbs:0x200\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Param Invalid, udSqrPeriod:3 Should be [4,11]\n"), std::string::npos) << out;
    EXPECT_TRUE(sim_regs_log().empty());
    // 0x23 puts type 2 above lane 3; the square period register stays unwritten for type 2 and is
    // written only by the type 0 call below.
    EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 3, 2, 0x7FFFFFFF, 11), 0);
    EXPECT_EQ(reg(kTest0 + 0x044), 0x23u);
    EXPECT_EQ(reg(kTest0 + 0x04C), 0x7FFFFFFFu);
    EXPECT_FALSE(sim_regs_written(0, kTest0 + 0x050));
    EXPECT_EQ(RdlPcsSetTestPatternType(kBase, 0, 0, 0, 0, 8), 0);
    EXPECT_EQ(reg(kTest0 + 0x050), 8u);
}

TEST_F(PcsTest, MaxLengthThresholdsAndEthernetParameters)
{
    out_of([] {
        EXPECT_EQ(RdlPcsSetTestRxMaxLen(kBase, 0, 1517), -1);
        EXPECT_EQ(RdlPcsSetTestRxMaxLen(kBase, 0, 1601), -1);
        EXPECT_EQ(RdlPcsSetRemoteEfifoThreshold(kBase, 0, 1, 256, 3), -1);
        EXPECT_EQ(RdlPcsSetTestEthPara(kBase, 0, 0, 0, 16), -1);
    });
    EXPECT_TRUE(sim_regs_log().empty());
    // 1518 and 1600 are the two ends of the accepted range; 1517 and 1601, just outside it, were
    // refused above.
    EXPECT_EQ(RdlPcsSetTestRxMaxLen(kBase, 0, 1518), 0);
    EXPECT_EQ(RdlPcsSetTestRxMaxLen(kBase, 0, 1600), 0);
    EXPECT_EQ(reg(kTest0 + 0x1008), 1600u);
    EXPECT_EQ(RdlPcsSetRemoteEfifoThreshold(kBase, 0, 1, 2, 3), 0);
    // The three thresholds pack one per byte, the first in the lowest byte: 1, 2, 3 give 0x030201.
    EXPECT_EQ(reg(kTest0 + 0x054), 0x030201u);
    EXPECT_EQ(RdlPcsSetTestEthPara(kBase, 0, 0xAAAA11112222ull, 0xFFFF33334444ull, 7), 0);
    // 0x018 gets only the top 16 bits of the first 48-bit address, and 0x01C gets the low 32 bits
    // of the second.
    EXPECT_EQ(reg(kTest0 + 0x018), 0xAAAAu);
    EXPECT_EQ(reg(kTest0 + 0x01C), 0x33334444u);
    EXPECT_EQ(reg(kTest0 + 0x024), 7u);
}

TEST_F(PcsTest, WideCountersKeepTheirWidthAndClearLeavesPrbs)
{
    set(kTest0 + 0x1024, 5);
    set(kTest0 + 0x1028, 0xFFFFFFFF);
    set(kTest0 + 0x1014, 6);
    set(kTest0 + 0x1018, 0xFFFFFFFF);
    uint64_t v = 0;
    // The high words are masked on read: seeded with 0xFFFFFFFF, the byte total keeps 20 bits
    // (0xFFFFF) and the good packet count keeps 14 bits (0x3FFF).
    EXPECT_EQ(RdlPcsGetTestTxOrRxTotalByte(kBase, 0, 1, &v), 0);
    EXPECT_EQ(v, (0xFFFFFull << 32) | 5);
    EXPECT_EQ(RdlPcsGetTestTxOrRxGoodPktCnt(kBase, 0, 1, &v), 0);
    EXPECT_EQ(v, (0x3FFFull << 32) | 6);
    set(kTest0 + 0x1050, 9);
    // The clear writes 20 registers, but the PRBS error count at 0x1050 keeps its seeded 9.
    EXPECT_EQ(RdlPcsTestCntClear(kBase, 0), 0);
    EXPECT_EQ(writes().size(), 20u);
    EXPECT_EQ(reg(kTest0 + 0x1024), 0u);
    EXPECT_EQ(reg(kTest0 + 0x1050), 9u);
}

TEST_F(PcsTest, TestRunOnLane6OfAFourLanePort)
{
    flag({4, 5, 6, 7});
    set(0x300004, 4);
    set(0x300058, 3);   // lane 6 link up
    // Lane 6 is offset 2 of quad 1 (0x300000), so its test block is kTest1 and its path bits are
    // 0x04 for tx and 0x40 for rx.
    EXPECT_EQ(HalPcsTestEthLanePktSend(0, 6, 2, 0x55, 100, 1), 0);
    EXPECT_EQ(reg(kTest1 + 0x004) & 0x31, 0x21u);
    auto w = writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - 2], "0x311004=0x1");
    EXPECT_EQ(w.back(), "0x310028=0x1");
    // One n = 1 port at lane 6 in a 4-lane quad: only lane 6's path and token go off and on.
    EXPECT_NE(std::find(w.begin(), w.end(), "0x300010=0x44"), w.end());
}

TEST_F(PcsTest, TestRunWithoutLinkGivesUpAfter1000Polls)
{
    flag({1});
    uint64_t t0 = qyp_now_ns();
    // Lane 1's link word is never seeded to 3, so the send polls until it gives up, prints nothing
    // and returns -1.
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsTestEthLanePktSend(0, 1, 1, 0, 10, 0), -1); }), "");
    // 1000 polls over 100 ms of virtual time is 100 µs per poll.
    EXPECT_EQ(qyp_now_ns() - t0, 100000000ull);
    EXPECT_EQ(sim_pcsmac_reads(0x100054), 2000u);   // each poll reads the link word twice
    auto w = writes();
    // Without link the run is never started: the start write that ends a linked run is missing.
    EXPECT_NE(w.back(), "0x110028=0x1");
}

TEST_F(PcsTest, BackToNormalStopsOnlyAnUnfinishedRun)
{
    flag({2});
    set(kTest0 + 0x02C, 1);
    set(kTest0 + 0x004, 0x21);
    // Done word 1 means the run has finished, so only the test-mode bit of 0x110004 is cleared
    // (0x21 becomes 0x20).
    EXPECT_EQ(HalPcsLaneTestTxModeSwitchToNormal(0, 2), 0);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0x110004=0x20"}));   // test mode off, lane field kept
    set(kTest0 + 0x02C, 0);
    size_t m = mark();
    // Done word 0 means the run is unfinished: it gets two stop writes, in the order shown, before
    // test mode goes off.
    EXPECT_EQ(HalPcsLaneTestTxModeSwitchToNormal(0, 2), 0);
    EXPECT_EQ(writes(m), (std::vector<std::string>{"0x111004=0x0", "0x110028=0x10", "0x110004=0x20"}));   // test mode off, lane field kept
}

TEST_F(PcsTest, TestCountersRecordAndShow)
{
    flag({0});
    // With a third argument of 1 a null output pointer is accepted; the same null pointer with 0
    // is refused.
    EXPECT_EQ(HalPcsLaneTestRxPktInfoGet(0, 0, 1, nullptr), 0);
    out_of([] { EXPECT_EQ(HalPcsLaneTestRxPktInfoGet(0, 0, 0, nullptr), -1); });
    set(kTest0 + 0x02C, 1);
    set(kTest0 + 0x038, 6400);
    set(kTest0 + 0x030, 100);
    set(kTest0 + 0x100C, 100);
    set(kTest0 + 0x1050, 2);
    // The printout reads the seeded words: done from 0x02C, transmit bytes and good packets from
    // 0x038 and 0x030, received total packets from 0x100C and the PRBS count from 0x1050. Unseeded
    // counters print 0.
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsLaneTestRxPktInfoShow(0, 0, 0), 0); }),
              "udIsTxPktGenDone:1\n\nuddTxTotalBytes:6400\nuddTxGoodPktCnt:100\n\nuddRxTotalBytes:0\n"
              "uddRxGoodByte:0\nuddRxTotalPktCnt:100\nuddRxGoodPktCnt:0\nuddRxNormalbytePktCnt:0\n"
              "uddRxLess64bytePktCnt:0\nuddRxAbovebytePktCnt(len>max len):0\nuddRxErrPktCnt:0\n\n"
              "udIsRxErr8b10b:0\nudPrbs31CheckErrCnt:2\n");
}

TEST_F(PcsTest, CpriModeOnlyForSingleLanePorts)
{
    flag({0, 1, 2, 3});
    set(0x10000C, 0x06060606);
    uint32_t cpri = 9;
    // Port mode 0, with CPRI byte 6 on every lane, makes lane 1 read as CPRI.
    EXPECT_EQ(HalPcsLaneEthCpriModeGet(0, 1, &cpri), 0);
    EXPECT_EQ(cpri, 1u);
    set(0x100004, 4);
    // Under port mode 4 lane 1 reads 0 even though its byte still holds 6. Under mode 1 lane 1
    // reads 0 while lane 2 still reads 1.
    EXPECT_EQ(HalPcsLaneEthCpriModeGet(0, 1, &cpri), 0);
    EXPECT_EQ(cpri, 0u);
    set(0x100004, 1);
    EXPECT_EQ(HalPcsLaneEthCpriModeGet(0, 1, &cpri), 0);
    EXPECT_EQ(cpri, 0u);
    EXPECT_EQ(HalPcsLaneEthCpriModeGet(0, 2, &cpri), 0);
    EXPECT_EQ(cpri, 1u);
}

TEST_F(PcsTest, DebugRegistersByLaneAndTheDump)
{
    flag({5});
    set(0x32401C, 0xBEEF);
    // Module 5 at lane 5, which is offset 1 of quad 1, resolves to 0x32401C.
    EXPECT_EQ(HalPcsDbgRegRead(0, 5, 5, 0x1C), 0xBEEFu);
    EXPECT_EQ(HalPcsDbgRegWrite(0, 5, 10, 0x8, 0x20), 0);
    EXPECT_EQ(reg(0x300000 + 0x42000 + 0x4000 + 0x8), 0x20u);
    // Module 13 is out of range: the read prints the error and returns 0.
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsDbgRegRead(0, 5, 13, 0), 0u); }), "udModuleID 13 error\n");

    // Module 11 is refused after the dump heading has been printed.
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsDbgRegDump(0, 0, 11), -1); }), "Ecpcs0 reg dump:\n");
    set(0x500000 + 0x30000 + 0x8000 + 0x244, 0x77);
    std::string out = out_of([] { EXPECT_EQ(HalPcsDbgRegDump(0, 2, 7), 0); });
    // The total of 1 + 4 + 86 + 22 + 36 + 22 = 171 lines counts the dump heading and the module's
    // blocks. The seeded word at 0x538244 shows at offset 0x244, the last line of block 2.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 4 + 86 + 22 + 36 + 22);
    EXPECT_NE(out.find("------ MODULE_RX_ML_RSFEC_CSR 2\n0x000: 0x00000000\n"), std::string::npos);
    EXPECT_NE(out.find("0x244: 0x00000077\n------ MODULE_RX_ML_RSFEC_CSR 3\n"), std::string::npos) << out;

    struct count_case {
        uint32_t module, lines;
    };
    for (count_case c : {count_case{0, 61}, count_case{1, 52}, count_case{2, 4}, count_case{3, 10},
                         count_case{4, 13}, count_case{5, 4 * 33}, count_case{6, 4 * 18}, count_case{8, 2 * 10},
                         count_case{9, 4 * 13}, count_case{10, 4 * 25}}) {
        out = out_of([&] { EXPECT_EQ(HalPcsDbgRegDump(0, 0, c.module), 0); });
        // Modules 0 to 4 print one extra heading line; the others repeat a block 4 times, or twice
        // for module 8.
        uint32_t heading = c.module <= 4 ? 1 : 0;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + heading + c.lines) << c.module;
    }
}

} // namespace
