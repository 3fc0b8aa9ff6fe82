// MAC driver tests run in-process on the simulated card: every register
// access is a register message that the module-0 model answers.
#pragma once

#include "cmdk_mac.h"
#include "qy_sim_road.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class MacTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qy_sim_road_open());
        sim_pcsmac_reset();
        for (auto &flag : g_udXmacLaneValidInfo)
            flag.store(0);
        g_udMacRegPrint.store(0);
        uddMacVirBaseAddr.store(0);
    }

    static uint32_t reg(uint64_t addr) { return sim_regs_value(0, addr); }
    static void set(uint64_t addr, uint32_t value) { sim_regs_set(0, addr, value); }

    // Standard output of fn.
    static std::string out_of(const std::function<void()> &fn)
    {
        testing::internal::CaptureStdout();
        fn();
        return testing::internal::GetCapturedStdout();
    }

    // Accesses since the mark, as "r 0x40" / "w 0x40=0x1" lines.
    static std::vector<std::string> accesses(size_t from = 0)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        char line[64];
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].op == 0)
                snprintf(line, sizeof line, "r 0x%llx", static_cast<unsigned long long>(log[i].addr));
            else
                snprintf(line, sizeof line, "w 0x%llx=0x%x", static_cast<unsigned long long>(log[i].addr),
                         log[i].value);
            out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> writes(size_t from = 0)
    {
        std::vector<std::string> out;
        for (auto &a : accesses(from))
            if (a[0] == 'w')
                out.push_back(a);
        return out;
    }
    static size_t mark() { return sim_regs_log().size(); }
};
