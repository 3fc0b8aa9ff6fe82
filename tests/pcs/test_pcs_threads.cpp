// The ports of a quad change the quad's shared PCS registers from threads of
// their own. Registers are reached through the in-process seam with a
// millisecond per access on the virtual clock: the threads' read-modify-writes
// overlap, and no lane's bits may be lost.
#include "cmdk_pcs.h"
#include "sim_card.h"
#include "sim_regs.h"
#include "sim_threads.h"
#include "vclock.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// Checks that two ports of one quad, lanes 8 and 9 at offsets 0 and 1 of quad 2, can change the
// quad's shared registers at the same time without losing each other's bits. Each case runs an
// optional seeding step. It then runs the same operation three times on both lanes from two
// threads started together, and after that checks each lane's own bits. Once setup is done every
// register access costs a virtual millisecond, so the two threads' read-modify-writes overlap.
constexpr uint64_t kBase = 0x100000;
// Quads are 0x200000 apart: 0x100000 + 2 * 0x200000 = 0x500000.
constexpr uint64_t kQuad2 = kBase + 2 * 0x200000;   // lanes 8 and 9
constexpr uint64_t kPathEn = kQuad2 + 0x010;
constexpr uint64_t kFlowToken = kQuad2 + 0x80000 + 0x020;

uint32_t reg(uint64_t addr) { return sim_regs_value(0, addr); }
void set(uint64_t addr, uint32_t value) { sim_regs_set(0, addr, value); }

class PcsQuadThreads : public testing::Test {
protected:
    void SetUp() override
    {
        vclock::reset();
        sim_card_reset();
        sim_regs_reset();
        sim_platform_install();
        ASSERT_EQ(HalPcsRegBaseSet(0, 0, kBase, 0x500000), 0);
        for (auto &f : g_udPcsLaneValidInfo)
            f.store(0);
        for (uint32_t l : {8u, 9u})
            ASSERT_EQ(HalPcsLaneValidInfoSet(0, l, 1), 0);
        // Latency is set last so that setup runs at no cost; TearDown sets it back to 0 for later
        // tests.
        sim_seam_latency_us(1000);
    }
    void TearDown() override { sim_seam_latency_us(0); }
};

struct quad_case {
    const char *name;
    void (*before)();
    int32_t (*op)(uint32_t lane);
    void (*check)(uint32_t lane);
};

const quad_case kCases[] = {
    {"loopback", nullptr, [](uint32_t l) { return CmdkPcsLaneLoopBackSet(0, l, 1); },
     [](uint32_t l) {
         uint32_t mode = 9;
         EXPECT_EQ(CmdkPcsLaneLoopBackGet(0, l, &mode), 0);
         EXPECT_EQ(mode, 1u);
         // Lanes 8 and 9 are offsets 0 and 1, so l & 3 picks each lane's own token bit.
         EXPECT_EQ((reg(kFlowToken) >> (l & 3)) & 1, 1u);
     }},
    {"fec", nullptr, [](uint32_t l) { return CmdkPcsLaneFecModeSet(0, l, l == 8 ? 2 : 3); },
     [](uint32_t l) {
         uint32_t fec = 9;
         EXPECT_EQ(CmdkPcsLaneFecModeGet(0, l, &fec), 0);
         EXPECT_EQ(fec, l == 8 ? 2u : 3u);
         // 0x11 takes the lane's tx bit and its rx bit four places above it.
         EXPECT_EQ((reg(kPathEn) >> (l & 3)) & 0x11, 0x11u);
     }},
    {"disable",
     [] {
         set(kPathEn, 0xFF);
         set(kFlowToken, 0xF);
     },
     [](uint32_t l) { return CmdkPcsLaneDisable(0, l); },
     [](uint32_t l) {
         // Every bit was seeded on, so a lane left with a bit set shows that one thread's write
         // undid the other's.
         EXPECT_EQ((reg(kPathEn) >> (l & 3)) & 0x11, 0u);
         EXPECT_EQ((reg(kFlowToken) >> (l & 3)) & 1, 0u);
     }},
    {"bring-up", nullptr,
     [](uint32_t l) {
         T_CMDK_PCS_LANE_CFG c25{1, 3, 2};
         return CmdkPcsEthLaneInit(0, l, &c25);
     },
     [](uint32_t l) {
         // Each lane owns a byte of the FEC and gearbox words and a bit of the enable word,
         // shifted by its offset o.
         uint32_t o = l & 3, tx = 9, rx = 9;
         EXPECT_EQ((reg(kQuad2 + 0x008) >> (8 * o)) & 3, 2u);        // FEC
         EXPECT_EQ((reg(kQuad2 + 0x014) >> o) & 0x11, 0x11u);        // configuration enables
         EXPECT_EQ((reg(kQuad2 + 0x028) >> (8 * o)) & 0x77, 0x44u);  // gearbox widths
         EXPECT_EQ(RdlPcsLanePathEnGet(kBase, 2, o, &tx, &rx), 0);
         EXPECT_EQ(tx + rx, 2u);
     }},
};

void PrintTo(const quad_case &c, std::ostream *os) { *os << c.name; }

class PcsQuadOp : public PcsQuadThreads, public testing::WithParamInterface<quad_case> {};

// Both ports run the operation at the same virtual time, three times over.
TEST_P(PcsQuadOp, LanesEightAndNineKeepEachOthersBits)
{
    const quad_case &c = GetParam();
    if (c.before)
        c.before();
    std::vector<std::function<void()>> ports;
    for (uint32_t lane : {8u, 9u})
        ports.push_back([&c, lane] {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(c.op(lane), 0) << lane;
        });
    // Both threads start at the same virtual time, and the checks run only after both have
    // finished.
    sim_run_together(ports);
    c.check(8);
    c.check(9);
}

INSTANTIATE_TEST_SUITE_P(Ops, PcsQuadOp, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<quad_case> &i) {
                             std::string n = i.param.name;
                             // gtest parameter names allow only letters, digits and underscores,
                             // so the dash in bring-up is removed.
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

} // namespace
