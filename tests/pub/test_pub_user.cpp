// Operating-system wrappers: delays on the virtual clock, bounded copies and
// the physical-window mapping through the platform's /dev/mem path.
#include "pub_user.h"
#include "qy_harness.h"
#include "qy_platform.h"
#include "qy_sim_road.h"
#include "sim_card.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PubDelay : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qy_sim_road_open()); }
    template <typename F>
    static uint64_t us_of(F fn)
    {
        uint64_t t0 = qyp_now_ns();
        fn();
        return (qyp_now_ns() - t0) / 1000;
    }
};

// A tick is 10 ms: a request below one tick still waits one tick (0 and 9 ms give 10000 us), and
// longer requests round down to whole ticks, so 19 ms gives 10000 us and 25 ms gives 20000 us.
TEST_F(PubDelay, MillisecondsRoundDownToWholeTicksOfAtLeastOne)
{
    const std::pair<uint32_t, uint64_t> cases[] = {{0, 10000},  {9, 10000},  {10, 10000},     {19, 10000},
                                                   {20, 20000}, {25, 20000}, {1000, 1000000}};
    for (auto [ms, us] : cases)
        EXPECT_EQ(us_of([ms] { PubTaskMsDelay(ms); }), us) << ms;
}

TEST_F(PubDelay, TicksAndMicroseconds)
{
    // Three ticks of 10 ms each come to 30000 us.
    EXPECT_EQ(us_of([] { PubTaskDelay(3); }), 30000u);
    // No tick still asks for the shortest wait, never none.
    EXPECT_EQ(us_of([] { PubTaskDelay(0); }), 1u);
    EXPECT_EQ(us_of([] { PubUsDelay(2000000); }), 2000000u);
}

TEST(PubCopy, CopiesAreBoundedByTheDestination)
{
    char src[100];
    memset(src, 'x', sizeof src);
    char dst[20];
    memset(dst, 0, sizeof dst);
    // Only the 16 bytes the destination allows are copied, although 100 are asked for, so dst[16]
    // stays zero and the string ends there.
    EXPECT_EQ(Pub_S_Memcpy(dst, 16, src, 100), 0u);
    EXPECT_EQ(std::string(dst), std::string(16, 'x'));
    // Only 4 bytes are set although 10 are asked for, and only the value's low byte lands, as the
    // "AAAA" shows; bytes 4 and 5 keep their 'x'.
    EXPECT_EQ(Pub_S_Memset(dst, 4, 0x141, 10), 0u);
    EXPECT_EQ(std::string(dst, 6), "AAAAxx");
    char s[8];
    memset(s, '#', sizeof s);
    // The copy pads with zeros up to the 6-byte limit and leaves the two bytes beyond it as '#'.
    EXPECT_EQ(Pub_S_Strncpy(s, 6, "ab", 100), 0u);
    EXPECT_EQ(std::string(s, 8), std::string("ab\0\0\0\0##", 8));
    EXPECT_EQ(Pub_S_Strncpy(s, 3, "abcdef", 100), 0u);
    EXPECT_EQ(std::string(s, 4), std::string("abc\0", 4));   // no terminator added at the limit
}

TEST(PubMap, MapsThePagesAroundThePhysicalAddress)
{
    qy_temp_dir dir;
    ASSERT_TRUE(qy_sim_road_open());
    sim_script().sys_root = dir.path();
    ASSERT_EQ(mkdir((dir / "dev").c_str(), 0700), 0);
    std::string mem(0x3000, '\0');
    mem[0x1234] = 'Q';
    qy_write_file(dir / "dev/mem", mem);

    uint64_t virt = 0;
    // 0x1234 lies in the second page, and the mapped address keeps its in-page offset 0x234.
    ASSERT_EQ(PubP2VAddrMmap(0x1234, 0x100, &virt), 0u);
    EXPECT_EQ(virt & 0xFFF, 0x234u);
    EXPECT_EQ(*reinterpret_cast<volatile char *>(virt), 'Q');
    *reinterpret_cast<volatile char *>(virt + 1) = 'R';
    // After the unmap, the byte written through the mapping is in the file at offset 0x1235.
    EXPECT_EQ(PubP2VAddrUnmap(virt, 0x100), 0u);
    EXPECT_EQ(qy_read_file(dir / "dev/mem")[0x1235], 'R');

    // A null output pointer fails with 0xFFFFFFFF, and the message goes to stdout, which is
    // captured here so its text can be checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(PubP2VAddrMmap(0x1234, 0x100, nullptr), 0xFFFFFFFFu);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Null Ptr Err! Fuc:PubP2VAddrMmap,Line:", 0), 0u) << out;
    EXPECT_NE(out.find(",File:pub/pub_user\n"), std::string::npos);

    // Pointing the root at a directory with no dev/mem makes the mapping fail.
    sim_script().sys_root = dir / "none";
    EXPECT_EQ(PubP2VAddrMmap(0x1234, 0x100, &virt), 0xFFFFFFFFu);
}

} // namespace
