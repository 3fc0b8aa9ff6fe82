// The board type from a package's version text and from the card's part
// number, and the part-number query on both roads.
#include "qy_harness.h"
#include "qy_sim_road.h"
#include "qytool_event.h"
#include "qytool_info.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_info.h"
#include "vclock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each row pairs an input with the expected return code and board type; a null board type marks a
// failing row, whose buffer is not checked.
struct parse_case {
    const char *text;
    int ret;
    const char *boardtype;
};

// The board type is the text between "JVQY-FW-" and the next '-', and the prefix is found anywhere
// in the string. The call returns 1, not 0, when there is no prefix, no closing dash, the type
// runs to 16 or more characters, or the input is null.
TEST(BoardType, FromVersionText)
{
    const parse_case cases[] = {
        {"JVQY-FW-QYV2200-1.0.3", 0, "QYV2200"},
        {"update_JVQY-FW-QYV2200-1.0.3", 0, "QYV2200"},           // searched, not anchored
        {"JVQY-FW--1.0", 0, ""},                                   // empty is accepted
        {"JVQY-FW-ABCDEFGHIJKLMNO-1", 0, "ABCDEFGHIJKLMNO"},       // 15 characters
        {"JVQY-FW-ABCDEFGHIJKLMNOP-1", 1, nullptr},                // 16
        {"JVQY-FW-QYV2200", 1, nullptr},                           // no end
        {"QY-FW-QYV2200-1", 1, nullptr},                           // no prefix
    };
    for (const auto &c : cases) {
        char bt[16];
        // The buffer is filled with 'x' so that EXPECT_STREQ fails unless the parser writes its
        // own terminator. Sixteen bytes hold the 15-character limit plus the terminator.
        memset(bt, 'x', sizeof bt);
        EXPECT_EQ(qy_boardtype_from_verpkg(c.text, bt), c.ret) << c.text;
        if (c.boardtype) {
            EXPECT_STREQ(bt, c.boardtype) << c.text;
        }
    }
    // Null input is refused with 1 before either pointer is used.
    EXPECT_EQ(qy_boardtype_from_verpkg(nullptr, nullptr), 1);
}

// The board type is everything after the first blank, with later blanks kept, up to 15 characters.
// A text with no blank, or with 16 characters after it, returns 1.
TEST(BoardType, FromPartNumber)
{
    const parse_case cases[] = {
        {"QYPN0001 QYV2200", 0, "QYV2200"},
        {"QYPN0001 QYV 2200", 0, "QYV 2200"},                      // the second blank is kept
        {"X ABCDEFGHIJKLMNO", 0, "ABCDEFGHIJKLMNO"},
        {"X ABCDEFGHIJKLMNOP", 1, nullptr},
        {"QYPN0001", 1, nullptr},
    };
    for (const auto &c : cases) {
        char bt[16] = {};
        EXPECT_EQ(qy_boardtype_from_pn(c.text, bt), c.ret) << c.text;
        if (c.boardtype) {
            EXPECT_STREQ(bt, c.boardtype) << c.text;
        }
    }
    // The check returns 1 on an exact match and 0 otherwise, so letter case matters.
    EXPECT_EQ(qy_boardtype_verify("QYV2200", "QYV2200"), 1);
    EXPECT_EQ(qy_boardtype_verify("QYV2200", "qyv2200"), 0);
    EXPECT_EQ(qytool_riscv_compt_check(), 0);
}

// Each test opens the simulated driver road first, and a failed open stops the test before any
// query.
class PartNumber : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qy_sim_road_open()); }
};

// Each row gives a script that reshapes the simulated card's answer, the expected return and the
// expected part number. By default the card's longer part number is cut to 15 characters. An empty
// part number and one code value both give 2, with nothing printed. Another code value, or a
// negative status, gives 1.
TEST_F(PartNumber, QueryOnTheDriverRoad)
{
    struct {
        std::function<void()> script;
        int ret;
        const char *pn;
    } cases[] = {
        {[] {}, 0, "QYPN0001 QYV220"},                                     // cut to 15 characters
        {[] { sim_info().pn = "PN1 B"; }, 0, "PN1 B"},
        {[] { sim_info().pn = ""; }, 2, nullptr},
        {[] { sim_info().codes[21] = 18; }, 2, nullptr},
        {[] { sim_info().codes[21] = 6; }, 1, nullptr},
        {[] { sim_info().pn_status = -9; }, 1, nullptr},
    };
    for (const auto &c : cases) {
        // The simulated info is reset on every pass so that one row's script does not carry into
        // the next.
        sim_info_reset();
        c.script();
        char pn[16];
        memset(pn, 'x', sizeof pn);
        // Standard output is captured so that the rows returning 2 can be shown to print nothing.
        testing::internal::CaptureStdout();
        EXPECT_EQ(qytool_pn_get_msg(qytool_get_cmd_ctx(), pn), c.ret);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.pn) {
            EXPECT_STREQ(pn, c.pn);
        }
        if (c.ret == 2) {
            EXPECT_EQ(out, "");
        }
    }
    auto j = sim_journal();
    ASSERT_FALSE(j.empty());
    // The last journal entry is the query itself: 20 bytes, the first 0x15 and all others zero.
    EXPECT_EQ(j.back().payload, qy_hex("15000000 00000000 00000000 00000000 00000000"));
}

TEST_F(PartNumber, StatusTextOfAFailedQuery)
{
    sim_info().pn_status = -9;
    char pn[16];
    testing::internal::CaptureStdout();
    EXPECT_EQ(qytool_pn_get_msg(qytool_get_cmd_ctx(), pn), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pn get failed, reps.status = -9, PN length error!\n"), std::string::npos) << out;
}

// This stub lets every setpci call on the PCI road succeed, whatever its arguments.
int setpci_ok(const std::vector<std::string> &, std::string *) { return 0; }

TEST(PartNumberPci, QueryOnThePciRoad)
{
    qy_temp_dir dir;
    auto r = qy_run_in_child(
        dir.path(), "",
        [] {
            vclock::reset();   // the in-process tests above left this process's clock in use
            sim_program_set("setpci", setpci_ok);
            ASSERT_EQ(sim_bar_card_create(sim_bar_card_script{}), 0);
            sim_info().pn = "QYPN0002 QYV3300";
        },
        [] {
            // ctx->dev takes a writable char pointer. A static array gives it storage that lasts
            // for the rest of the child.
            static char dev[] = "0000:81:00.0";
            qytool_cmd_ctx *ctx = qytool_get_cmd_ctx();
            ctx->dev = dev;
            // The device word must be sorted into BDF or interface name before qytool_bc_init,
            // which picks the road from it.
            qytool_bdf_or_nic_type(ctx);
            // Status 3 sets an init failure apart from the query's own return.
            if (qytool_bc_init(ctx) != 0)
                return 3;
            char pn[16] = {}, bt[16] = {};
            int ret = qytool_pn_get_msg(ctx, pn);
            // The card's "QYPN0002 QYV3300" arrives cut to 15 characters as "QYPN0002 QYV330", so
            // the board type taken after the blank is "QYV330".
            printf("ret=%d pn=%s bt=%d:%s\n", ret, pn, qy_boardtype_from_pn(pn, bt), bt);
            return 0;
        });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ret=0 pn=QYPN0002 QYV330 bt=0:QYV330\n"), std::string::npos) << r.out;
    // Exactly two requests reach the card, and the second is the part-number query, with the same
    // payload as on the driver road.
    ASSERT_EQ(r.requests.size(), 2u);
    EXPECT_EQ(r.requests[1].payload, qy_hex("15000000 00000000 00000000 00000000 00000000"));
}

} // namespace
