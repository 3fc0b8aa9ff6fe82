// PCS driver tests run in-process on the simulated card with the toolkit's
// window (virtual base 0x100000, size 0x500000): quads at 0x100000, 0x300000
// and 0x500000 of register module 0.
#pragma once

#include "cmdk_pcs.h"
#include "port_settings.h"
#include "qy_sim_road.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Virtual base of the window, used to turn a logged address back into an offset when telling flag
// writes apart.
inline constexpr uint64_t kBase = 0x100000;

class PcsTest : public testing::Test {
protected:
    // Runs before every test: the lane flags, the refusal counter and the print switch are
    // globals, so they are zeroed here or one test's valid lanes would carry into the next.
    void SetUp() override
    {
        ASSERT_TRUE(qy_sim_road_open());
        sim_pcsmac_reset();
        ASSERT_EQ(HalPcsRegBaseSet(0, 0, 0x100000, 0x500000), 0);
        for (auto &flag : g_udPcsLaneValidInfo)
            flag.store(0);
        g_udRdlPcsRegAddrErrCnt.store(0);
        g_udPcsRegPrint.store(0);
    }

    static uint32_t reg(uint64_t addr) { return sim_regs_value(0, addr); }
    static void set(uint64_t addr, uint32_t value) { sim_regs_set(0, addr, value); }
    // Marks each lane valid through the driver's own setter, so the lane then passes the driver's
    // index check.
    static void flag(std::initializer_list<uint32_t> lanes)
    {
        for (uint32_t l : lanes)
            ASSERT_EQ(HalPcsLaneValidInfoSet(0, l, 1), 0);
    }
    static std::string out_of(const std::function<void()> &fn)
    {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }
    static size_t mark() { return sim_regs_log().size(); }
    // Writes since the mark as "0x100010=0xff", flag writes left out.
    static std::vector<std::string> writes(size_t from = 0, bool withFlags = false)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        char line[64];
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].op != 1)
                continue;
            // The mask keeps the offset within one quad, since quads sit 0x200000 apart: 0x300000
            // gives 0x200000 & 0x1FFFFF = 0 and counts as a flag write, while 0x380020 gives
            // 0x80020 and is kept.
            uint64_t off = (log[i].addr - kBase) & 0x1FFFFF;
            bool isFlag = off == 0 || off == 0x80000 || off == 0x10000 || off == 0x11000;
            if (isFlag && !withFlags)
                continue;
            snprintf(line, sizeof line, "0x%llx=0x%x", static_cast<unsigned long long>(log[i].addr), log[i].value);
            out.push_back(line);
        }
        return out;
    }
};
