// The port manager's start-up with its auto-negotiation threads on the
// virtual clock: threads, callbacks from several ports, bypass mid-search,
// refused start-ups, the refused second start-up and the stop hook.
#include "spm_fixture.h"

#include "qy_platform.h"

#include <atomic>
#include <mutex>

using namespace spm_test;

namespace {

std::mutex g_seen_mu;
std::vector<std::string> g_seen;

int record_cb(uint32_t port, spm_link_info *i)
{
    std::lock_guard<std::mutex> g(g_seen_mu);
    g_seen.push_back(std::to_string(port) + (i->link_info ? " up" : " down"));
    return 0;
}

class SpmThreads : public SpmTest {
protected:
    void SetUp() override
    {
        SpmTest::SetUp();
        std::lock_guard<std::mutex> g(g_seen_mu);
        g_seen.clear();
    }
    static void sleep_ms(uint64_t ms) { qyp_sleep_us(ms * 1000); }
};

TEST_F(SpmThreads, StartUpRunsOneThreadPerPort)
{
    // Refused start-ups start no thread, so each later one runs its own checks.
    std::string out = out_of([&] {
        EXPECT_EQ(spm_cfg_init(1), -1);
        g_uddPeriSdsVirAddr.store(0);   // SyncE cannot be prepared
        EXPECT_EQ(spm_cfg_init(0), -1);
        g_uddPeriSdsVirAddr.store(reinterpret_cast<uint64_t>(&recovery_clk));
    });
    EXPECT_NE(out.find("synce_init error\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("spm already started"), std::string::npos) << out;
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p)
        EXPECT_EQ(g_pannel_info.port[p].autoneg_thread.load(), 0) << p;

    out = out_of([] { ASSERT_EQ(spm_cfg_init(0), 0); });
    EXPECT_NE(out.find("Recovery Clk Cfg: 0x0\n"), std::string::npos);
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p) {
        bool want = p == 0 || p == 4 || p == 8 || p == 9;
        EXPECT_EQ(g_pannel_info.port[p].autoneg_thread.load(), want ? 1 : 0) << p;
        EXPECT_EQ(g_udXmacLaneValidInfo[p].load(), 1u);
    }
    // Ports 0 and 4 came up configured at 100G with RS528 on four lanes.
    uint32_t sp = 0, fec = 0;
    EXPECT_EQ(CmdkMacSpeedFecGet(0, 0x10004, &sp, &fec), 0u);
    EXPECT_EQ(sp, 10u);
    EXPECT_EQ(fec, 2u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[7].cfgValid, 1u);

    // A second start-up would reset the locks the threads hold.
    out = out_of([] { EXPECT_EQ(spm_cfg_init(0), -1); });
    EXPECT_NE(out.find("spm already started"), std::string::npos);

    out = out_of([] {
        sleep_ms(2000);
        spm_autoneg_stop();
    });
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p)
        EXPECT_EQ(g_pannel_info.port[p].autoneg_thread.load(), 0) << p;
}

TEST_F(SpmThreads, LinksComeUpAndFlapWhileThreadsRun)
{
    g_serdes_bypass.store(1);
    for (uint32_t l = 0; l < SPM_LANE_NUM; ++l)
        SerdesLaneCfgValid(0, l);
    sim_regs_set(0, pcs_link_addr(0), 3);
    sim_regs_set(0, pcs_link_addr(4), 3);
    std::string out = out_of([] {
        ASSERT_EQ(spm_cfg_init(0), 0);
        // The start-up emptied the slots; the threads report nothing before
        // their first wait.
        ASSERT_EQ(spm_port_link_chg_cb_register(record_cb), 0);
        sleep_ms(3000);
    });
    EXPECT_EQ(g_pannel_info.port[0].is_link_up.load(), 1);
    EXPECT_EQ(g_pannel_info.port[4].is_link_up.load(), 1);
    EXPECT_EQ(g_pannel_info.port[0].cfg_flag.load(), 2);

    // Port 4 loses its link: reported down within a thread cycle.
    out = out_of([] {
        sim_regs_set(0, pcs_link_addr(4), 0);
        sleep_ms(200);
    });
    {
        std::lock_guard<std::mutex> g(g_seen_mu);
        ASSERT_FALSE(g_seen.empty());
        EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "4 down"), g_seen.end());
        EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "0 up"), g_seen.end());
    }
    // Bypass mid-search: port 4's search stops at its next pass.
    g_dbg_print.store(1);
    out = out_of([] {
        sleep_ms(800);
        g_autoneg_bypass[4].store(1);
        printf("MARK\n");
        fflush(stdout);
        sleep_ms(3000);
    });
    g_dbg_print.store(0);
    size_t mark = out.find("MARK\n");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_NE(out.substr(0, mark).find("phyport 4: autoneg step"), std::string::npos);
    EXPECT_LE(count_of(out.substr(mark), "phyport 4: autoneg step"), 1u);
    // Port 0 keeps its link all along.
    EXPECT_EQ(g_pannel_info.port[0].is_link_up.load(), 1);
    out_of([] { spm_autoneg_stop(); });
}

// Quad 2 left in a four-lane mode (a port its two lanes cannot hold): the
// start-up brings ports 8 and 9 up all the same, the PCS driver never asked
// for lanes 10 and 11.
TEST_F(SpmThreads, StartUpWithQuadTwoInAFourLaneMode)
{
    g_serdes_bypass.store(1);
    for (uint32_t l = 0; l < SPM_LANE_NUM; ++l)
        SerdesLaneCfgValid(0, l);   // lanes that can be shut down
    sim_regs_set(0, pcs_mode_addr(2), 4);
    std::string out = out_of([] {
        ASSERT_EQ(spm_cfg_init(0), 0);
        sleep_ms(500);
        spm_autoneg_stop();
    });
    expect_no_refusal(out);
    EXPECT_EQ(quad_two_mode(), 0u);
}

// A bad write puts quad 2 into the four-lane mode while the threads of ports
// 8 and 9 run: their searches (backplane ports, so that they search at 25G)
// bring the quad back, both at once, and configure both ports.
TEST_F(SpmThreads, SearchesBringQuadTwoBackFromAFourLaneMode)
{
    g_serdes_bypass.store(1);
    default_table();
    for (uint32_t port : {8u, 9u}) {
        spm_pannel_info &p = g_pannel_info.port[port];
        p.is_bc_plane = 1;
        p.speed_cfg.store(p.speed_cap);
    }
    sim_regs_set(0, pcs_mode_addr(2), 4);
    std::string out = out_of([] {
        ASSERT_EQ(spm_autoneg_thread_start(g_pannel_info.port[8]), 0);
        ASSERT_EQ(spm_autoneg_thread_start(g_pannel_info.port[9]), 0);
        sleep_ms(3000);
        spm_autoneg_stop();
    });
    expect_no_refusal(out);
    EXPECT_EQ(quad_two_mode(), 0u);
    for (uint32_t port : {8u, 9u}) {
        uint32_t sp = 0, fec = 0;
        EXPECT_EQ(CmdkMacSpeedFecGet(0, port, &sp, &fec), 0u) << port;
        EXPECT_EQ(sp, 6u) << port;   // 25G
    }
}

} // namespace
