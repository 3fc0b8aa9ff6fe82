// The SerDes register access over the register bridge, against the
// simulated card's registers.
#include "sds_reg.h"
#include "sim_regs.h"
#include "qy_sim_road.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The simulated card logs SerDes lane accesses under this module number, so every address below is
// checked within it.
constexpr uint32_t kSerdes = 8;

class SdsReg : public testing::Test {
protected:
    // Each test starts with the simulated road open and every lane of the device table zeroed, so
    // lanes are in native byte order unless a test sets Indian. The print level starts at 2, which
    // lets only error messages through.
    void SetUp() override
    {
        ASSERT_TRUE(qy_sim_road_open());
        memset(g_atPexaDevMan, 0, sizeof g_atPexaDevMan);
        g_udSdsPrntLv.store(2);
    }
};

// One lane window case: the lane and offset passed to SdsRegRd, and the absolute address the
// access must reach.
struct addr_case {
    uint32_t lane, offset;
    uint64_t addr;
};

// Lets gtest name a failing case by its lane and offset instead of printing the struct's raw
// bytes.
void PrintTo(const addr_case &c, std::ostream *os)
{
    *os << "lane " << c.lane << " offset 0x" << std::hex << c.offset;
}

class SdsLaneAddress : public SdsReg, public testing::WithParamInterface<addr_case> {};

// The marker comes back only if the read lands on the expected address. The log must hold exactly
// that one access, so a read that touches another register or sends two messages fails.
TEST_P(SdsLaneAddress, ReadReachesTheLaneWindow)
{
    sim_regs_set(kSerdes, GetParam().addr, 0x600D);
    EXPECT_EQ(SdsRegRd(0, GetParam().lane, GetParam().offset), 0x600Du);
    auto log = sim_regs_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].module, kSerdes);
    EXPECT_EQ(log[0].addr, GetParam().addr);
}

// The lane sits 18 bits up: lane 9 at offset 0xd4 gives 9 * 0x40000 + 0xd4 = 0x2400d4. An offset
// from 0x400000 keeps that base, so lane 1 at offset 0x400004 gives 0x400000 + 0x40000 + 4 =
// 0x440004.
INSTANTIATE_TEST_SUITE_P(Lanes, SdsLaneAddress,
                         testing::Values(addr_case{9, 0xd4, 0x2400d4}, addr_case{0, 0x400000, 0x400000},
                                         addr_case{1, 0x400004, 0x440004}));

TEST_F(SdsReg, ByteOrderOfASwappedLaneBothWays)
{
    // Lane 3's register is 3 * 0x40000 + 0x10. A swapped lane reverses the four bytes in both
    // directions: 0x11223344 reads as 0x44332211, and a written 0xAABBCCDD lands as 0xDDCCBBAA.
    g_atPexaDevMan[0].atLane[3].Indian = 1;
    const uint64_t reg = 0xC0010;   // lane 3, offset 0x10
    sim_regs_set(kSerdes, reg, 0x11223344);
    EXPECT_EQ(SdsRegRd(0, 3, 0x10), 0x44332211u);
    SdsRegWr(0, 3, 0x10, 0xAABBCCDD);
    EXPECT_EQ(sim_regs_value(kSerdes, reg), 0xDDCCBBAAu);
    // A lane in native order is left alone.
    SdsRegWr(0, 4, 0x10, 0xAABBCCDD);
    // Lane 4's register is 4 * 0x40000 + 0x10 = 0x100010.
    EXPECT_EQ(sim_regs_value(kSerdes, 0x100010), 0xAABBCCDDu);
}

// 0xF0 has no bits under mask 0x3, yet 0x5 is ORed in whole, bit 2 outside the mask included,
// giving 0xF5. The log shows the read (op 0) and then the write (op 1).
TEST_F(SdsReg, ReadModifyWriteIsTwoMessagesAndOrsTheValueIn)
{
    sim_regs_set(kSerdes, 0x80, 0xF0);
    SdsRegRMW(0, 0, 0x80, 0x5, 0x3);
    EXPECT_EQ(sim_regs_value(kSerdes, 0x80), 0xF5u);
    auto log = sim_regs_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, 0u);
    EXPECT_EQ(log[1].op, 1u);
    EXPECT_EQ(log[1].value, 0xF5u);
}

// Lane 2's register is 2 * 0x40000 + 0x80. The read swaps 0xF0000000 to 0xF0, the change makes it
// 0xF5, and the write swaps it back to 0xF5000000.
TEST_F(SdsReg, ReadModifyWriteOfASwappedLane)
{
    g_atPexaDevMan[0].atLane[2].Indian = 1;
    const uint64_t reg = 0x80080;
    sim_regs_set(kSerdes, reg, 0xF0000000);   // 0x000000F0 in the lane's order
    SdsRegRMW(0, 2, 0x80, 0x5, 0x3);
    EXPECT_EQ(sim_regs_value(kSerdes, reg), 0xF5000000u);
}

// The pipe accessors take a raw address and ignore lane 0's Indian flag. Their RMW clears the mask
// bits: 0x01020304 with 0xFF00 cleared is 0x01020004, and ORing 0x100 gives 0x01020104.
TEST_F(SdsReg, PipeAccessorsDoNotSwap)
{
    g_atPexaDevMan[0].atLane[0].Indian = 1;
    hal_pipe_wr(0x10, 0x01020304);
    EXPECT_EQ(sim_regs_value(kSerdes, 0x10), 0x01020304u);
    EXPECT_EQ(hal_pipe_rd(0x10), 0x01020304u);
    hal_pipe_rmw(0x10, 0x00000100, 0x0000FF00);
    EXPECT_EQ(sim_regs_value(kSerdes, 0x10), 0x01020104u);
}

// A failed read yields 0, and a read-modify-write after it writes nothing.
TEST_F(SdsReg, FailedReadYieldsZeroAndNoWrite)
{
    // Two kinds of failure are tried: a failed send (-1), and a zero send code carrying status 1.
    // The fault is armed for reads (op 0), and the body makes three of them.
    for (int32_t send_code : {-1, 0}) {
        SCOPED_TRACE(send_code);
        sim_regs_set(kSerdes, 0x40, 0xFFFF00FF);
        sim_reg_fault f;
        f.send_code = send_code;
        f.status = send_code ? 0 : 1;
        f.count = 3;
        f.op = 0;
        sim_regs_fail(f);
        // Captured only to keep the failure messages out of the test output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(SdsRegRd(0, 0, 0x40), 0u);
        size_t before = sim_regs_log().size();
        SdsRegRMW(0, 0, 0x40, 0x100, 0xFF00);
        hal_pipe_rmw(0x40, 0x100, 0xFF00);
        testing::internal::GetCapturedStdout();
        // Counted from after the plain read, the two RMWs add only their reads. The register keeps
        // 0xFFFF00FF, where a write from either would have left 0x100.
        EXPECT_EQ(sim_regs_log().size(), before + 2);   // two reads, no write
        EXPECT_EQ(sim_regs_value(kSerdes, 0x40), 0xFFFF00FFu);
    }
}

// Setting 3 is refused with a message and returns 2; setting 5 prints nothing, returns 3 and takes
// effect.
TEST_F(SdsReg, PrintLevel)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(SdsSetPrintLevel(3), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error Print Level should be smaller than 3\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SdsSetPrintLevel(5), 3u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_udSdsPrntLv.load(), 5u);

    // Each kind of message prints below its own level.
    struct row {
        uint32_t level;
        const char *out;
    };
    // Info prints only at level 0, warnings at 0 and 1, errors at 0 to 2, and level 3 silences all
    // three.
    for (const row &r : {row{0, "#INFO: i\n#WARNING: w\n#ERROR: e\n"}, row{1, "#WARNING: w\n#ERROR: e\n"},
                         row{2, "#ERROR: e\n"}, row{3, ""}}) {
        g_udSdsPrntLv.store(r.level);
        testing::internal::CaptureStdout();
        SDS_PRINT_INFO("i\n");
        SDS_PRINT_WARN("w\n");
        SDS_PRINT_ERR("e\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.out) << r.level;
    }
    // Parameter errors still print at level 3, where SDS_PRINT_ERR is silent, and their #ERROR
    // follows a bracketed prefix.
    g_udSdsPrntLv.store(3);
    testing::internal::CaptureStdout();
    SDS_PRINT_PARM_ERR("p\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("] #ERROR: p\n"), std::string::npos);
}

} // namespace
