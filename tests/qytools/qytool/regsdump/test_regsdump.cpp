// regsdump end to end on the simulated card: the request's bytes, the dump
// events printed by each module's printer to the terminal or a file, the
// word checks, and the silence exit.
#include "qy_harness.h"
#include "sim_card.h"
#include "sim_mts.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory. run() puts "regsdump eth0" in front of the test's
// words and runs qytool in that directory. The optional setup is handed on to qy_run_qytool, so it
// can script the simulated card before the command starts.
class Regsdump : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_run_result run(std::vector<std::string> words, const std::function<void()> &setup = {})
    {
        words.insert(words.begin(), {"regsdump", "eth0"});
        return qy_run_qytool(words, "", dir.path(), setup);
    }
    // Returns the first sent request whose payload starts with byte 4, or nullptr if there is
    // none. The refusal tests rely on nullptr to show that nothing reached the card.
    static const qy_sent_request *request(const qy_run_result &r)
    {
        for (const auto &q : r.requests)
            if (!q.payload.empty() && q.payload[0] == 4)
                return &q;
        return nullptr;
    }
    // Builds a whole expected payload from two parts. The head bytes are copied as given, and the
    // body is zero-filled out to 208 bytes. For example, a 12-byte head plus a 4-byte body start
    // gives 12 + 208 = 220 bytes, of which the last 204 are zero.
    static std::vector<uint8_t> expected(const std::string &head, const std::string &body_start)
    {
        std::vector<uint8_t> want = qy_hex(head);
        std::vector<uint8_t> body = qy_hex(body_start);
        body.resize(208, 0);
        want.insert(want.end(), body.begin(), body.end());
        return want;
    }
};

TEST_F(Regsdump, AllToAFile)
{
    // With "all" the head's second word is 0x0a and the body is all zeros.
    auto r = run({"all", "--file", "out.txt"});
    EXPECT_EQ(r.status, 0);
    const qy_sent_request *q = request(r);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->module, 39u);
    EXPECT_EQ(q->payload, expected("04000000 0a000000 0000 d000", "00000000"));
    EXPECT_NE(r.out.find("register dump success."), std::string::npos);
    std::string file = qy_read_file(dir / "out.txt");
    // The file holds each printer's format: one pcsmac word per line, the dtp line with its
    // trailing spaces, and a block of four words under "0x2000 4:".
    EXPECT_NE(file.find("*****REGSDUMP MODULE [pcsmac]*****\n0x00100000: 0x11110000\n"), std::string::npos);
    EXPECT_NE(file.find("*****REGSDUMP MODULE [dtp]*****\n0x00005000: 0xd7d70000     \n"), std::string::npos);
    EXPECT_NE(file.find("0x2000 4:\n11110000 11110001 11110002 11110003\n"), std::string::npos);
    // With --file the module sections go only to the file; the terminal gets just the success
    // line.
    EXPECT_EQ(r.out.find("REGSDUMP"), std::string::npos);
}

TEST_F(Regsdump, RangeAndIndirectRequests)
{
    // For a range request the body starts with 01000000 00000000, then the offset 0x100 as a
    // little-endian 64-bit value and the length 0x40 as a 32-bit one.
    auto r = run({"pcsmac", "range", "0x100", "0x40"});
    EXPECT_EQ(r.status, 0);
    ASSERT_NE(request(r), nullptr);
    EXPECT_EQ(request(r)->payload,
              expected("04000000 00000000 0000 d000", "01000000 00000000 0001000000000000 40000000"));
    EXPECT_NE(r.out.find("*****REGSDUMP MODULE [pcsmac]*****\n"), std::string::npos);

    // A 300-character indirect word is cut to its first 199 characters. They are copied from
    // payload offset 20 and followed by a zero at 219. Byte 12, the first body byte, is 2 for
    // indirect.
    std::string text(300, 'x');
    r = run({"np", "indirect", text});
    ASSERT_NE(request(r), nullptr);
    const auto &p = request(r)->payload;
    EXPECT_EQ(p[12], 2);
    EXPECT_EQ(std::string(p.begin() + 20, p.begin() + 20 + 199), std::string(199, 'x'));
    EXPECT_EQ(p[20 + 199], 0);
}

TEST_F(Regsdump, BadWordsSendNothing)
{
    // Each bad command line must end with its status and text and send no request. Unparsable
    // numbers end with 2; alignment, arity, module and path errors end with 1. An empty word list
    // prints the usage text.
    const struct {
        std::vector<std::string> words;
        int status;
        const char *text;
    } cases[] = {
        {{"all", "--file", "out.log"}, 1, "File path is illegal. It should have a .txt extension."},
        {{"pcsmac", "range", "0x102", "0x40"}, 1, "offset/regsbase 0x102 is not 4 aligned."},
        {{"pcsmac", "range", "0x10g", "0x40"}, 2, "Invalid regs offset/regsbase: 0x10g"},
        {{"pcsmac", "range", "0x100", "0x41"}, 1, "dump regs length 0x41 is not 4 aligned."},
        {{"pcsmac", "range", "0x100", "-4"}, 2, "Invalid dump regs length: -4"},
        {{"pcsmac", "range", "0x100"}, 1, "qytool: bad command line argument(s)"},
        {{"nosuch", "all"}, 1, "Unknown module name, nosuch."},
        {{"pcsmac", "sideways"}, 1, "Parameter in subcmd range offset/regbase and len must be 4 aligned."},
        {{"all", "--file"}, 1, "qytool: bad command line argument(s)"},
        {{}, 1, "   Do registers dump."},
    };
    for (const auto &c : cases) {
        auto r = run(c.words);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(request(r), nullptr) << c.text;
        // The text is searched in stdout and stderr together, since these messages are not all
        // printed to the same stream.
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << c.text << "\n" << r.out << r.err;
    }
}

// A module with no printer gets a hex dump: 16 bytes per line behind a two-digit offset. The 20
// scripted bytes fill the 00 line, and the 10 line holds 4 bytes padded with spaces to the full
// width.
TEST_F(Regsdump, ModuleWithoutPrinterPrintsBytes)
{
    auto r = run({"sda", "all"}, [] {
        std::vector<uint8_t> body;
        for (int i = 0; i < 20; ++i)
            body.push_back(uint8_t(i));
        // Scripts one event whose body is the bytes 0 to 19.
        sim_mts_set_events(4, 5, {sim_mts_event(4, 5, body)});
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("****** REGSDUMP module [sda] ******\n"
                         "00: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n"
                         "10: 10 11 12 13                                     \n"),
              std::string::npos)
        << r.out;
}

// Byte 10 of the event is set to claim 64 body bytes while only 4 arrived. The event is reported
// as 16 bytes long, it is dropped without a dump, and the run still ends with 0.
TEST_F(Regsdump, EventLongerThanWhatArrivedIsDropped)
{
    auto r = run({"pcsmac", "all"}, [] {
        std::vector<uint8_t> e = sim_mts_event(4, 0, {1, 2, 3, 4});
        e[10] = 0x40;   // claims 64 body bytes
        sim_mts_set_events(4, 0, {e});
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("invalid event len 16, body_len 64"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("REGSDUMP MODULE"), std::string::npos);
}

// Two ways a request fails, both ending with status 1. In the first the reply status is 1, which
// is printed as ret=0. In the second the firmware answers code -5, which is printed as a send
// failure.
TEST_F(Regsdump, RefusedOrFailedRequestEndsWithStatusOne)
{
    auto r = run({"pcsmac", "all"}, [] { sim_mts_set_reply_status(4, 1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("regsdump sync reps error..., ret=0!!!"), std::string::npos);

    r = run({"pcsmac", "all"}, [] {
        sim_fw_override(4, [](const sim_request &, sim_fw_answer &ans) { ans.code = -5; });
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Failed to send regsdump msg, ret = -5."), std::string::npos);
}

// With an output file, a refused or unanswered request says so and never
// claims the dump succeeded.
TEST_F(Regsdump, NoSuccessLineAfterAFailure)
{
    // The first setup makes the reply status 1; the second sets reply_cut for 4 to zero.
    std::function<void()> setups[] = {
        [] { sim_mts_set_reply_status(4, 1); },
        [] { sim_script().reply_cut[4] = 0; },
    };
    // For either setup the file run must end with 1 and print the sync error, and it must not
    // print the success line.
    for (const auto &setup : setups) {
        auto r = run({"pcsmac", "all", "--file", "out.txt"}, setup);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("regsdump sync reps error"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("register dump success."), std::string::npos) << r.out;
    }
}

} // namespace
