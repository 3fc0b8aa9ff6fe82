// qytool_read_reg and qytool_write_reg in-process on the simulated card.
#include "qytool_regs.h"
#include "sim_card.h"
#include "sim_regs.h"
#include "qy_harness.h"
#include "qy_sim_road.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

class RegAccess : public testing::Test {
protected:
    // A failed open stops the test here. RegAccessFailure's SetUp checks for this before seeding
    // registers.
    void SetUp() override { ASSERT_TRUE(qy_sim_road_open()); }
    // Returns the newest journal entry, or a default sim_request when nothing was sent, so
    // comparisons fail instead of reading past an empty journal.
    static sim_request last_request()
    {
        auto j = sim_journal();
        return j.empty() ? sim_request{} : j.back();
    }
};

TEST_F(RegAccess, WriteRequestBytes)
{
    uint32_t v = 0x12345678;
    // The address 0x500400100 needs more than 32 bits. It travels as 8 little-endian bytes, and
    // the request goes out on module 39.
    ASSERT_EQ(qytool_write_reg(8, 0x500400100ull, &v), 0);
    sim_request req = last_request();
    EXPECT_EQ(req.module, 39u);
    // head {5, module 8, 0, 224}; op 1; 0; mode 1 (address); 0; the address
    // in the first 8 of 200 target bytes; the value; 0.
    std::vector<uint8_t> want = qy_hex("05000000 08000000 0000 e000 01000000 00000000 01000000 00000000"
                                    "0001400005000000");
    // 8 address bytes plus 192 zero bytes fill the 200-byte target. 28 header bytes, the 200-byte
    // target, the value and the last zero word give 236.
    auto pad = zeros(192);
    want.insert(want.end(), pad.begin(), pad.end());
    auto tail = qy_hex("78563412 00000000");
    want.insert(want.end(), tail.begin(), tail.end());
    ASSERT_EQ(want.size(), 236u);
    EXPECT_EQ(req.payload, want);
    EXPECT_EQ(sim_regs_value(8, 0x500400100ull), 0x12345678u);
}

TEST_F(RegAccess, ReadRequestBytesAndValue)
{
    sim_regs_set(0, 0x2000, 0xCAFEF00D);
    uint32_t v = 0;
    ASSERT_EQ(qytool_read_reg(0, 0x2000, &v), 0);
    EXPECT_EQ(v, 0xCAFEF00Du);
    // A read uses op 0 with the same mode 1. Everything after the 8 address bytes is zero,
    // including the value field, so the size is again 28 + 8 + 200 = 236.
    std::vector<uint8_t> want = qy_hex("05000000 00000000 0000 e000 00000000 00000000 01000000 00000000"
                                    "0020000000000000");
    auto pad = zeros(200);
    want.insert(want.end(), pad.begin(), pad.end());
    EXPECT_EQ(last_request().payload, want);
}

TEST_F(RegAccess, WriteThenReadSameRegister)
{
    uint32_t w = 0xA5A5A5A5, r = 0;
    ASSERT_EQ(qytool_write_reg(0, 0x100, &w), 0);
    ASSERT_EQ(qytool_read_reg(0, 0x100, &r), 0);
    EXPECT_EQ(r, w);
    // The register log keeps one entry per access in call order: op 1 for the write, then op 0 for
    // the read.
    auto log = sim_regs_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, 1u);
    EXPECT_EQ(log[1].op, 0u);
}

// A read that fails leaves the caller's value as it was.
struct failure_case {
    const char *what;
    sim_reg_fault fault;
    int result;
};

// Lets gtest print a case by its short name rather than its bytes.
void PrintTo(const failure_case &c, std::ostream *os) { *os << c.what; }

// Register 0x40 of module 0 holds 0x1234, and the next access to it fails.
class RegAccessFailure : public RegAccess, public testing::WithParamInterface<failure_case> {
protected:
    void SetUp() override
    {
        RegAccess::SetUp();
        if (HasFatalFailure())
            return;
        sim_regs_set(0, 0x40, 0x1234);
        sim_regs_fail(GetParam().fault);
    }
};

TEST_P(RegAccessFailure, ReadKeepsValueAndReportsResult)
{
    // A sentinel that no simulated register holds, so any write to v on failure shows up.
    uint32_t v = 0x1FFFFFFF;
    testing::internal::CaptureStdout();
    int ret = qytool_read_reg(0, 0x40, &v);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, GetParam().result);
    EXPECT_EQ(v, 0x1FFFFFFFu);
    EXPECT_NE(out.find("mts_err: "), std::string::npos) << out;
}

TEST_P(RegAccessFailure, WriteReportsResultAndChangesNothing)
{
    uint32_t v = 0x9999;
    testing::internal::CaptureStdout();
    int ret = qytool_write_reg(0, 0x40, &v);
    // The output is captured only to keep the error text out of the test log.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, GetParam().result);
    EXPECT_EQ(sim_regs_value(0, 0x40), 0x1234u);
}

sim_reg_fault send_fails()
{
    sim_reg_fault f;
    f.send_code = -1;
    return f;
}
sim_reg_fault card_refuses()
{
    sim_reg_fault f;
    f.status = 1;
    return f;
}

// A transport failure must return 4 and a card status of 1 must return 5. Each test name ends in
// the case's what.
INSTANTIATE_TEST_SUITE_P(Failures, RegAccessFailure,
                         testing::Values(failure_case{"send", send_fails(), 4},
                                         failure_case{"status", card_refuses(), 5}),
                         [](const auto &info) { return std::string(info.param.what); });

// An answer too short to hold a status is not a success.
TEST_F(RegAccess, ShortAnswerIsAFailure)
{
    // Every module-5 answer is replaced by 8 zero bytes, too short to hold a status. The read must
    // then return 5, like a refused status, and leave v at 7.
    sim_fw_override(5, [](const sim_request &, sim_fw_answer &ans) { ans.reply.assign(8, 0); });
    uint32_t v = 7;
    testing::internal::CaptureStdout();
    int ret = qytool_read_reg(0, 0x40, &v);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, 5);
    EXPECT_EQ(v, 7u);
}

} // namespace
