/*
 * Checks the record of the register window: unset, it reads as base 0; once set, it holds the
 * valid mark, the size, the virtual base and a zero physical base. A request for chip 1 is refused
 * and leaves the record as it was, and a null output pointer is refused.
 */
#include "hal_pcs_base.h"

#include <gtest/gtest.h>

TEST(HalPcsRegBase, UnsetWindowReadsZeroThenRecordsTheToolkitWindow)
{
    // No fixture runs here, so the global record is emptied by hand to make the unset case hold
    // whatever ran before.
    g_tPcsRegBase = {};
    uint64_t base = 0xdead;
    EXPECT_EQ(HalPcsRegBaseGet(0, &base), 0);
    EXPECT_EQ(base, 0u);

    ASSERT_EQ(HalPcsRegBaseSet(0, 0, 0x100000, 0x500000), 0);
    EXPECT_EQ(g_tPcsRegBase.udValid, 1u);
    EXPECT_EQ(g_tPcsRegBase.udSize, 0x500000u);
    EXPECT_EQ(g_tPcsRegBase.uddPhyBase, 0u);
    ASSERT_EQ(HalPcsRegBaseGet(0, &base), 0);
    EXPECT_EQ(base, 0x100000u);
}

TEST(HalPcsRegBase, ChipOtherThanZeroAndNullOutAreRefused)
{
    ASSERT_EQ(HalPcsRegBaseSet(0, 0, 0x100000, 0x500000), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(HalPcsRegBaseSet(1, 7, 7, 7), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(" ID 1 <= 1 check Err! Fuc:HalPcsRegBaseSet,Line:", 0), 0u) << out;
    EXPECT_NE(out.find(",File:pcs/hal_pcs\n"), std::string::npos);
    EXPECT_EQ(g_tPcsRegBase.uddVirtBase, 0x100000u);   // record kept

    testing::internal::CaptureStdout();
    EXPECT_EQ(HalPcsRegBaseGet(0, nullptr), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Null Ptr Err! Fuc:HalPcsRegBaseGet,Line:", 0), 0u) << out;
}
