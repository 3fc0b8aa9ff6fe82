// MAC interrupts and hardware counters and their shows.
#include "mac_fixture.h"
#include "qy_platform.h"

#include <regex>

namespace {

// Bits 13 and 14 are named in ascending order. With 0xFFC00000 only bit 22 is named, so the higher
// set bits have no entry. A nonzero value with no named bit prints just the value line, while 0
// adds the no-status line.
TEST_F(MacTest, StatusShowNamesTheSetBitsInTableOrder)
{
    RdlMacLaneValidInfoSet(0, 2, 1);
    set(0x2010, 0x6000);
    EXPECT_EQ(out_of([] { EXPECT_EQ(RdlMacIntStatusShow(0, 2), 0u); }),
              "Xmac[2] Status Value: 0x00006000\n"
              "Xmac[2] Int Status: bit13:remote fault.\n"
              "Xmac[2] Int Status: bit14:local fault.\n");
    set(0x2010, 0xFFC00000);
    EXPECT_EQ(out_of([] { RdlMacIntStatusShow(0, 2); }),
              "Xmac[2] Status Value: 0xffc00000\nXmac[2] Int Status: bit22:pri7 pfc deadlock.\n");
    set(0x2010, 0x1000000);
    EXPECT_EQ(out_of([] { RdlMacIntStatusShow(0, 2); }), "Xmac[2] Status Value: 0x01000000\n");
    set(0x2010, 0);
    EXPECT_EQ(out_of([] { RdlMacIntStatusShow(0, 2); }),
              "Xmac[2] Status Value: 0x00000000\nXmac[2] no interrupt status!\n");
}

TEST_F(MacTest, InvalidMacIsRefusedByTheShowsAndCounters)
{
    uint64_t cnt[MAC_HW_CNT_NUM];
    for (auto &c : cnt)
        c = 7;
    // Id 3's lane was never marked, so every call fails, cnt keeps its 7s and no register is read.
    std::string out = out_of([&] {
        EXPECT_EQ(RdlMacIntStatusShow(0, 3), 0xf0000001u);
        EXPECT_EQ(RdlMacHwCntGet(0, 3, 1, cnt), 0xf0000001u);
        EXPECT_EQ(RdlMacHwCntClr(0, 3, 0), 0xf0000001u);
    });
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\[RdlMacIntStatusShow-\d+\] Parm Check Error, \[!RdlIsMacIdValid\(ucChipId, udMacId\)\])")))
        << out;
    for (auto c : cnt)
        EXPECT_EQ(c, 7u);
    EXPECT_TRUE(sim_regs_log().empty());
}

// The event register clears the bits written as one.
TEST_F(MacTest, EventShowClearsThroughTheEventRegister)
{
    sim_pcsmac_w1c(0x200014, 0xFFFFFFFF);
    RdlMacLaneValidInfoSet(0, 4, 1);
    set(0x200014, 0x4001);
    EXPECT_EQ(out_of([] { RdlMacIntEventShow(0, 4, 0); }),
              "Xmac[4] Event Value: 0x00004001\n"
              "Xmac[4] Int Event: bit0 :rx&tx byte count overflow.\n"
              "Xmac[4] Int Event: bit14:local fault.\n");
    // With the clear flag set the show prints nothing and writes 0x7fffffff. Being
    // write-one-to-clear, that empties the 0x4001 the register held.
    EXPECT_EQ(out_of([] { EXPECT_EQ(RdlMacIntEventShow(0, 4, 1), 0u); }), "");
    EXPECT_EQ(writes().back(), "w 0x200014=0x7fffffff");
    EXPECT_EQ(reg(0x200014), 0u);
}

TEST_F(MacTest, CounterGetFillsTheRowsOfOneDirection)
{
    RdlMacLaneValidInfoSet(0, 0, 1);
    // XMAC 0: TX total frames (id 19) at entry 70, TX good bytes (0x5003) at RAM 1 entry 3.
    set(0x11000 + 70 * 8, 1000);
    set(0x1B000 + 3 * 8, 64000);
    set(0x1B000 + 3 * 8 + 4, 0x1000001);
    uint64_t cnt[MAC_HW_CNT_NUM] = {};
    // Only the two loaded counters come back nonzero. Entry 70 lands in cnt[0], and the byte
    // counter lands in cnt[23]. Its high word 0x1000001 keeps only its low 24 bits, 1, giving 2^32
    // + 64000.
    EXPECT_EQ(RdlMacHwCntGet(0, 0, 1, cnt), 0u);
    EXPECT_EQ(cnt[0], 1000u);
    EXPECT_EQ(cnt[23], (1ull << 32) + 64000);
    for (int i = 1; i < 23; ++i)
        EXPECT_EQ(cnt[i], 0u) << i;
    // The 48 accesses are two word reads for each of the 24 rows.
    EXPECT_EQ(sim_regs_log().size(), 48u);
}

TEST_F(MacTest, CounterShowAllPrintsBothMacsOfALaneAndSkipsZeros)
{
    RdlMacLaneValidInfoSet(0, 4, 1);
    set(0x211000 + 51 * 8, 5);                 // XMAC 4, RX total frames
    set(0x211000 + (227 + 39) * 8, 0x11);      // CMAC 12, RX FCS errors
    std::string want = "----------  Xmac4  ----------\n"
                       "Addr 0x00000000: 0x5, Receive_Total_Frames_Counter \n"
                       "\n"
                       "----------  Cmac4  ----------\n"
                       "Addr 0x00000027: 0x11, Receive_FCS_Error_Frames_Counter \n"
                       "\n";
    // Rows holding 0 are skipped, so each MAC prints one line. Lane 4's wide MAC is CMAC 12, whose
    // counters start at its offset 227.
    EXPECT_EQ(out_of([] { EXPECT_EQ(CmdkMacCntShowAll(0), 0u); }), want);
    size_t m = mark();
    EXPECT_EQ(out_of([] { EXPECT_EQ(CmdkMacCntClrAll(0), 0u); }), "");
    // Clear-all prints nothing and writes both the low and the high word of each counter.
    EXPECT_EQ(writes(m).size(), 2u * 2 * 2 * MAC_HW_CNT_NUM);
    EXPECT_EQ(reg(0x211000 + 51 * 8), 0u);
    EXPECT_EQ(reg(0x211000 + (227 + 39) * 8), 0u);
}

TEST_F(MacTest, RateNeedsAtLeastOneSecond)
{
    // Zero seconds is refused with all ones before any register is read.
    EXPECT_EQ(out_of([] { EXPECT_EQ(RdlMacSpeedShow(0, 0, 0), 0xFFFFFFFFu); }), "sec should be no less than 1\n");
    EXPECT_TRUE(sim_regs_log().empty());
}

TEST_F(MacTest, RateIsMeasuredOverTheSecondsOnVirtualTime)
{
    // XMAC 1: RX frames entry 95, RX bytes RAM 1 entry 4, TX frames entry 114, TX bytes entry 6.
    sim_pcsmac_sequence(0x11000 + 95 * 8, {100, 1100});
    // Each read of an address returns the next value of its sequence, so the show sees a first
    // sample and a second one.
    sim_pcsmac_sequence(0x1B000 + 4 * 8, {0, 1250000});
    sim_pcsmac_sequence(0x11000 + 114 * 8, {7, 7});
    sim_pcsmac_sequence(0x1B000 + 6 * 8, {0, 0});
    uint64_t t0 = qyp_now_ns();
    std::string out = out_of([] { EXPECT_EQ(RdlMacSpeedShow(0, 1, 2), 0u); });
    // The show waits the full two seconds on the virtual clock. RX then counts 1100 - 100 = 1000
    // frames and 1250000 bytes, and 1250000 × 8 bits / 2 s = 5 Mbps.
    EXPECT_EQ(qyp_now_ns() - t0, 2000000000ull);
    EXPECT_EQ(out, "Rx: pktnum=1000, bytes=1250000, speed rate=5.000 Mbps\n"
                   "Tx: pktnum=0, bytes=0, speed rate=0.000 Mbps\n");
}

} // namespace
