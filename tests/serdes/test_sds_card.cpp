// The simulated lanes as module 8 of the simulated card: the firmware
// process over the driver road, every access one register message.
#include "sds_pexa.h"
#include "qy_sim_road.h"
#include "sim_regs.h"
#include "sim_sds.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(SdsCard, FirmwareProcessOverTheDriverRoad)
{
    ASSERT_TRUE(qy_sim_road_open());
    sim_sds_reset();
    sim_sds_install();
    sim_sds_set_image(fw_code, SDS_FW_CODE_WORDS);
    memset(g_atPexaDevMan, 0, sizeof g_atPexaDevMan);
    g_udSdsPrntLv.store(2);

    testing::internal::CaptureStdout();
    EXPECT_EQ(hal_cpu_lane_fwif(0, 9, 19), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    auto card = sim_regs_log();
    auto lane = sim_sds_log();
    EXPECT_EQ(card.size(), lane.size());
    ASSERT_GT(card.size(), size_t(SDS_FW_CODE_WORDS));
    for (const sim_reg_access &a : card) {
        ASSERT_EQ(a.module, 8u);
        ASSERT_EQ(a.mode, 1u);
    }
    // SRAM word 0 of lane 9 by address: 0x400000 + (9 << 18).
    bool seen = false;
    for (const sim_reg_access &a : card)
        if (a.op == 1 && a.addr == 0x640000u) {
            EXPECT_EQ(a.value, fw_code[0]);
            seen = true;
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(sim_sds_opcodes(9), (std::vector<uint32_t>{2, 1}));
    // Other modules keep the plain registers.
    sim_regs_set(0, 0x100, 5);
    EXPECT_EQ(sim_regs_value(0, 0x100), 5u);
}

} // namespace
