// Auto-negotiation of the 8b/10b lanes and the lane interrupt words, on
// scripted status sequences and virtual time. Lane 0: auto-negotiation
// block at 0x142000, interrupt status at 0x1000C0, link status at 0x100050.
#include "pcs_fixture.h"
#include "qy_platform.h"

namespace {

// Lane 0's auto-negotiation block: control at 0, the word shown as udAnTxStat at 0x4, the
// advertised page at 0x8, the partner page at 0xC, restart at 0x10 and expansion at 0x14.
constexpr uint64_t kAn = 0x142000;
constexpr uint64_t kIntSta = 0x1000C0;

class PcsAn : public PcsTest {
protected:
    // Every test here uses lanes 0 and 3, and writes to the interrupt status clear the written
    // bits, as the force-complete test shows with 0x13 becoming 0x3.
    void SetUp() override
    {
        PcsTest::SetUp();
        flag({0, 3});
        sim_pcsmac_w1c(kIntSta, 0xFFFFFFFF);
    }
};

// No answer comes, so each of the three polling loops in the output runs to udLoop 10, for 300 ms
// of virtual time in all. The call still returns 0 with enable bit 0x10 and the advertised page
// written.
TEST_F(PcsAn, EnableWithoutAnswerTimesOutThreeTimesAndSucceeds)
{
    set(kAn + 0x10, 0x30000);   // bits above 15 are not written back
    uint64_t t0 = qyp_now_ns();
    std::string out = out_of([] { EXPECT_EQ(HalPcsAnEnable(0, 0, 0x20, 1), 0); });
    EXPECT_EQ(qyp_now_ns() - t0, 300000000ull);
    EXPECT_EQ(out, "RdlPcsLaneAnRestartSet:BEFORE udEth8b10bAnRestart = 0x30000\n"
                   "RdlPcsLaneAnRestartSet:AFTER udEth8b10bAnRestart = 0x1\n"
                   "RdlPcsLaneAnRestartSet:udLoop =10, udLinkStatusRegVal=0x0\n"
                   "HalPcsAnEnable:restart udLoop=10, udIntStat=0x0\n"
                   "HalPcsAnEnable:udAdvBasePage = 0x20\n"
                   "HalPcsAnEnable:page_rx udLoop =10, udIntStat=0x0\n"
                   "HalPcsAnEnable:udPartnerBasePage = 0x0\n");
    EXPECT_EQ(reg(kAn), 0x10u);
    EXPECT_EQ(reg(kAn + 0x8), 0x20u);
}

// Link status 1 ends the restart wait at loop 0. The scripted status gives 0x30 on the second read
// and 0x40 on the fourth, so the other two waits end at loop 1.
TEST_F(PcsAn, EnableFollowsTheAcknowledgeAndThePartnerPage)
{
    set(0x100050, 1);
    set(kAn + 0xC, 0x4020);
    sim_pcsmac_sequence(kIntSta, {0x0, 0x30, 0x0, 0x40});
    size_t m = mark();
    uint64_t t0 = qyp_now_ns();
    std::string out = out_of([] { EXPECT_EQ(HalPcsAnEnable(0, 0, 0x1801, 1), 0); });
    EXPECT_EQ(qyp_now_ns() - t0, 50000000ull);
    EXPECT_NE(out.find("RdlPcsLaneAnRestartSet:udLoop =0, udLinkStatusRegVal=0x1\n"
                       "HalPcsAnEnable:restart udEnable=1, udLoop=1, udIntStat=0x30\n"
                       "HalPcsAnEnable:restart udLoop=1, udIntStat=0x30\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("HalPcsAnEnable:page_rx udLoop =1, udIntStat=0x40\n"
                       "HalPcsAnEnable:udPartnerBasePage = 0x4020\n"),
              std::string::npos)
        << out;
    std::vector<uint32_t> clears;
    for (const auto &a : sim_regs_log())
        if (a.op == 1 && a.addr == kIntSta)
            clears.push_back(a.value);
    // The acknowledge word 0x30 is cleared one bit at a time, 0x20 before 0x10, then the page bit
    // 0x40.
    EXPECT_EQ(clears, (std::vector<uint32_t>{0x20, 0x10, 0x40}));
    (void)m;
}

TEST_F(PcsAn, DisableWritesNoRestart)
{
    set(kAn, 0x13);
    // Disabling clears only the enable bit 0x10 from the control word and never touches the
    // restart register.
    std::string out = out_of([] { EXPECT_EQ(HalPcsAnEnable(0, 0, 0x20, 0), 0); });
    EXPECT_EQ(reg(kAn), 0x3u);
    EXPECT_FALSE(sim_regs_written(0, kAn + 0x10));
    EXPECT_NE(out.find("HalPcsAnEnable:restart udEnable=0, udLoop=0, udIntStat=0x0\n"), std::string::npos) << out;
}

TEST_F(PcsAn, SgmiiResultFromThePartnerPage)
{
    set(kAn, 0x10);
    set(kAn + 0x4, 0x4);
    set(kIntSta, 0x10);
    struct page_case {
        uint32_t page;
        uint8_t link, fd, hd;
        uint32_t speed;
    };
    // Each case changes only the partner page, so link, duplex and speed come from it, while
    // enable, lock and complete come from the words set above.
    for (page_case c : {page_case{0xD801, 1, 1, 0, 1000}, page_case{0x8400, 1, 0, 1, 100},
                        page_case{0x0C00, 0, 0, 1, 0}, page_case{0x0000, 0, 0, 1, 10}}) {
        set(kAn + 0xC, c.page);
        T_PCS_AN_RESULT r{};
        EXPECT_EQ(HalPcsAnSgmiiGet(0, 0, &r), 0);
        EXPECT_EQ(r.bEnable, 1);
        EXPECT_EQ(r.bLocked, 1);
        EXPECT_EQ(r.bAnComplete, 1);
        EXPECT_EQ(r.ucLink, c.link) << std::hex << c.page;
        EXPECT_EQ(r.bFullDuplex, c.fd);
        EXPECT_EQ(r.bHalfDuplex, c.hd);
        EXPECT_EQ(r.udSpeed, c.speed);
    }
    set(kAn, 0);
    T_PCS_AN_RESULT r;
    memset(&r, 7, sizeof r);
    EXPECT_EQ(HalPcsAnSgmiiGet(0, 0, &r), 0);
    EXPECT_EQ(r.bEnable, 0);
    EXPECT_EQ(r.bLocked, 7);
    EXPECT_EQ(r.udSpeed, 0x07070707u);
}

TEST_F(PcsAn, ModeAndThe1000BaseXResult)
{
    // The advertised page 0x1801 reads as mode 1 and 0x20 as mode 0.
    uint8_t mode = 9;
    set(kAn + 0x8, 0x1801);
    EXPECT_EQ(HalPcsAnModeGet(0, 0, &mode), 0);
    EXPECT_EQ(mode, 1);
    set(kAn + 0x8, 0x20);
    EXPECT_EQ(HalPcsAnModeGet(0, 0, &mode), 0);
    EXPECT_EQ(mode, 0);

    set(kAn + 0x4, 0x54);
    T_PCS_AN_RESULT r{};
    EXPECT_EQ(HalPcsAn1000basexGet(0, 0, &r), 0);
    EXPECT_EQ(r.bAnComplete, 1);
    EXPECT_EQ(r.bFullDuplex, 1);
    EXPECT_EQ(r.bHalfDuplex, 0);
    EXPECT_EQ(r.bPauseRx, 0);
    EXPECT_EQ(r.bPauseTx, 1);

    // Through the API: enabled, 1000BASE-X.
    set(kAn, 0x10);
    T_PCS_AN_RESULT a{};
    EXPECT_EQ(CmdkPcsAnGet(0, 0, &a), 0);
    EXPECT_EQ(a.bEnable, 1);
    EXPECT_EQ(a.ucMode, 0);
    EXPECT_EQ(a.bPauseTx, 1);
    // Not enabled: only the enable byte is written.
    set(kAn, 0);
    memset(&a, 7, sizeof a);
    EXPECT_EQ(CmdkPcsAnGet(0, 0, &a), 0);
    EXPECT_EQ(a.bEnable, 0);
    EXPECT_EQ(a.ucMode, 7);
}

TEST_F(PcsAn, ShowDecodesPagesAndStatus)
{
    set(kAn, 0x10);
    set(kAn + 0x4, 0x20);
    set(kAn + 0x8, 0x20);
    set(kAn + 0xC, 0xD801);
    // The show prints the raw words, then splits each into ability bits; the partner page 0xD801
    // gives duplex 1, speed code 2 and link 1.
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsAnShow(0, 0), 0); }),
              "1000basex - udAnTxStat ; sgmii - udPartnerBasePage \n"
              "AN(1000basex/sgmii): udAdvBasePage=0x20;udPartnerBasePage=0xd801;udAnTxStat=0x20;bEnable=1;bLocked=0\n"
              "udLocalAbiGet: fd=1; hd=0; rf1=0; rf2=0 \n"
              "udRemoteAbi:   fd=0; hd=0; rf1=1; rf2=0 \n"
              "udAnTxStat:      fd=0; hd=0; ptx=1; prx=0 \n"
              "udPartnerBasePage: duplex=1; speed=0x2; link=1 \n"
              "\n");
}

TEST_F(PcsAn, ForceCompletePulsesTheExpansionBitAndClearsTheLock)
{
    set(kIntSta, 0x13);
    uint64_t t0 = qyp_now_ns();
    // Sets expansion bit 0x8, waits 10 ms of virtual time, writes 0 back and clears status bit
    // 0x10.
    out_of([] { EXPECT_EQ(HalPcsAn1000basexForceComplete(0, 0), 0); });
    EXPECT_EQ(qyp_now_ns() - t0, 10000000ull);
    std::vector<uint32_t> expansion;
    for (const auto &a : sim_regs_log())
        if (a.op == 1 && a.addr == kAn + 0x14)
            expansion.push_back(a.value);
    EXPECT_EQ(expansion, (std::vector<uint32_t>{0x8, 0x0}));
    EXPECT_EQ(reg(kIntSta), 0x3u);
}

TEST_F(PcsAn, InterruptWordsOfALane)
{
    set(0x1000CC, 0x5a);
    EXPECT_EQ(out_of([] { EXPECT_EQ(HalPcsIntStaShow(0, 3), 0); }), "[pcs int] chip 0, lane 3, int 5a\n");
    std::string out = out_of([] { EXPECT_EQ(HalPcsIntStaGet(0, 3, nullptr), -1); });
    EXPECT_EQ(out.rfind("Null Ptr Err! Fuc:HalPcsIntStaGet,Line:", 0), 0u) << out;
    EXPECT_EQ(CmdkPcsLaneIntrMaskSet(0, 3, 0xF0), 0);
    uint32_t mask = 0;
    EXPECT_EQ(CmdkPcsLaneIntrMaskGet(0, 3, &mask), 0);
    EXPECT_EQ(mask, 0xF0u);
    EXPECT_EQ(reg(0x1000DC), 0xF0u);
    EXPECT_EQ(HalPcsIntSoftEn(0, 3, 1), 0);
    EXPECT_EQ(HalPcsIntSoftSet(0, 3, 2), 0);
    EXPECT_EQ(reg(0x1000EC), 1u);
    EXPECT_EQ(reg(0x1000FC), 2u);
    // Unflagged lane: nothing touched.
    size_t m = mark();
    out_of([] { EXPECT_EQ(CmdkPcsLaneIntrEventClr(0, 1, 0xFF), -1); });
    EXPECT_EQ(mark(), m);
}

} // namespace
