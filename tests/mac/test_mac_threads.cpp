// MACs of one quad are reached from the threads of several ports (a quad's
// port-mode change switches off every lane's MAC). Through the in-process
// register seam with a millisecond per access on the virtual clock, two
// fields of one MAC register changed at once both survive.
#include "cmdk_mac.h"
#include "rdl_mac.h"
#include "sim_card.h"
#include "sim_regs.h"
#include "sim_threads.h"
#include "vclock.h"

#include <gtest/gtest.h>

namespace {

struct field_pair {
    const char *name;
    std::function<uint32_t()> set_a, set_b;
    std::function<void()> check;
};

TEST(MacQuadThreads, TwoFieldsOfOneRegisterChangedFromTwoThreads)
{
    vclock::reset();
    sim_card_reset();
    sim_regs_reset();
    sim_platform_install();
    uddMacVirBaseAddr.store(0);
    RdlMacLaneValidInfoSet(0, 9, 1);
    sim_seam_latency_us(1000);
    const field_pair pairs[] = {
        {"port control", [] { return RdlMacTxFlowCtrlEnableSet(0, 9, 1); },
         [] { return RdlMacPauseForwardEnableSet(0, 9, 1); },
         [] {
             uint32_t a = 0, b = 0;
             EXPECT_EQ(RdlMacTxFlowCtrlEnableGet(0, 9, &a), 0u);
             EXPECT_EQ(RdlMacPauseForwardEnableGet(0, 9, &b), 0u);
             EXPECT_EQ(a + b, 2u);
         }},
        {"frame lengths", [] { return RdlMacMruSet(0, 9, 9000); }, [] { return RdlMacMtuSet(0, 9, 1500); },
         [] {
             uint32_t mru = 0, mtu = 0;
             EXPECT_EQ(CmdkMacMaxFrameGet(0, 9, &mru, &mtu), 0u);
             EXPECT_EQ(mru, 9000u);
             EXPECT_EQ(mtu, 1500u);
         }},
        {"1588 enables", [] { return RdlMac1588RxEnableSet(0, 9, 1); }, [] { return RdlMac1588TxEnableSet(0, 9, 1); },
         [] {
             T_CMDK_MAC_PTP1588_CTL r{};
             EXPECT_EQ(CmdkMacPtp1588Get(0, 9, &r), 0u);
             EXPECT_EQ(r.b1588RxEn + r.b1588TxEn, 2);
         }},
    };
    for (const field_pair &p : pairs) {
        SCOPED_TRACE(p.name);
        sim_run_together({[&] { EXPECT_EQ(p.set_a(), 0u); }, [&] { EXPECT_EQ(p.set_b(), 0u); }});
        p.check();
    }
    sim_seam_latency_us(0);
}

} // namespace
