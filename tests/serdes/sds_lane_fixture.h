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

    // A register range of a lane whose writes a trace names; with a mask,
    // the name carries the written value's masked bits (and a masked 0 of a
    // `skip_zero` range is left out: the command byte's clear).
    struct mark {
        uint32_t lo, hi;
        const char *name;
        uint32_t mask = 0;
        bool skip_zero = false;
    };

    // The lane's writes in order, as the names of the ranges they fall in;
    // writes elsewhere are left out and a run of one name is one entry.
    static std::vector<std::string> write_trace(uint32_t lane, const std::vector<mark> &marks)
    {
        std::vector<std::string> out;
        for (const sim_sds_access &a : sim_sds_log()) {
            // The model's decoding: IP registers from 0x400000, glue below.
            uint64_t rel = a.addr >= 0x400000 ? a.addr - 0x400000 : a.addr;
            uint64_t off = (a.addr >= 0x400000 ? 0x400000 : 0) + (rel & 0x3FFFF);
            if (a.op != 1 || rel >> 18 != lane)
                continue;
            for (const mark &m : marks) {
                if (off < m.lo || off >= m.hi)
                    continue;
                if (m.skip_zero && (a.value & m.mask) == 0)
                    break;
                std::string name = m.name;
                if (m.mask)
                    name += std::to_string(a.value & m.mask);
                if (out.empty() || out.back() != name)
                    out.push_back(name);
                break;
            }
        }
        return out;
    }

    // The mailbox registers: result word 0, parameter-valid word, parameter
    // words, the command byte ("op" and the opcode).
    static std::vector<mark> mailbox_marks()
    {
        return {{0x4301C0, 0x4301C4, "result"}, {0x4301EC, 0x4301F0, "valid"}, {0x4301F0, 0x430214, "param"},
                {0x43041C, 0x430420, "op", 0xFF, true}};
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
