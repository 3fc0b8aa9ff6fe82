// A fixture on the simulated SerDes lanes, reached in-process through the
// register seam, on a fresh virtual clock. Helpers read the lane model's
// access log in lane offsets.
#pragma once

#include "sds_pexa.h"
#include "sim_card.h"
#include "sim_regs.h"
#include "sim_sds.h"
#include "vclock.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class SdsLane : public testing::Test {
protected:
    void SetUp() override
    {
        vclock::reset();
        sim_platform_install();
        sim_regs_reset();
        sim_sds_reset();
        sim_sds_set_image(fw_code, SDS_FW_CODE_WORDS);
        memset(g_atPexaDevMan, 0, sizeof g_atPexaDevMan);
        g_udSdsPrntLv.store(2);
    }

    static uint64_t ip(uint32_t lane, uint32_t off) { return (uint64_t(lane) << 18) + off; }

    // Accesses of one lane register, in order.
    static std::vector<sim_sds_access> at(uint32_t lane, uint32_t off, int op = -1)
    {
        std::vector<sim_sds_access> out;
        for (const sim_sds_access &a : sim_sds_log())
            if (a.addr == ip(lane, off) && (op < 0 || a.op == uint32_t(op)))
                out.push_back(a);
        return out;
    }

    static size_t count_of(const std::string &text, const std::string &what)
    {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }

    static void configure(uint32_t lane, uint32_t speed)
    {
        g_atPexaDevMan[0].atLane[lane].cfgValid = 1;
        g_atPexaDevMan[0].atLane[lane].Speed = speed;
    }
};

// Runs f with standard output captured and returns the text.
template <typename F> std::string captured(F &&f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
