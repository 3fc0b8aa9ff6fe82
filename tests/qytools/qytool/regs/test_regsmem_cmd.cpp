// The regsmem|devmem command end to end on the simulated card.
#include "qy_harness.h"
#include "sim_regs.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Keeps only requests whose first payload byte is 5, the head's first field in the register
// requests. The start's OS-type query and other traffic are left out.
std::vector<qy_sent_request> regs_requests(const qy_run_result &r)
{
    std::vector<qy_sent_request> out;
    for (const auto &q : r.requests)
        if (q.payload.size() >= 4 && q.payload[0] == 5)
            out.push_back(q);
    return out;
}

// The start of the usage text on standard error; tests check it as a prefix only.
const char kUsageHead[] = "qytool: bad command line argument(s)\n   Do a register read/write.\n";

class Regsmem : public testing::Test {
protected:
    qy_temp_dir dir;
    // Every word list is prefixed with "regsmem eth0" and run with the fixture's temporary
    // directory.
    qy_run_result run(std::vector<std::string> words, const std::function<void()> &setup = {})
    {
        words.insert(words.begin(), {"regsmem", "eth0"});
        return qy_run_qytool(words, "", dir.path(), setup);
    }
};

TEST_F(Regsmem, WriteThenReadByAddress)
{
    // Both runs persist the simulated registers to this file, so the read run sees what the write
    // run stored.
    const std::string state = dir / "regs";
    auto w = run({"pcsmac", "addr", "0x100", "0xdeadbeef"}, [state] { sim_regs_persist(state); });
    EXPECT_EQ(w.status, 0) << w.out;
    EXPECT_EQ(w.out, "****** REGSMEM module pcsmac ******\n*****[REGS WRITE]*****\n"
                     "regs write value: 0xdeadbeef.\nregs addr is 0x100.\n0xdeadbeef\n");

    // Decimal 256 is 0x100, so the address printed and read is the one just written. Byte 12 of
    // the payload is the op field, 0 for a read.
    auto r = run({"pcsmac", "addr", "256"}, [state] { sim_regs_persist(state); });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "****** REGSMEM module pcsmac ******\n*****[REGS READ]*****\nregs addr is 0x100.\n0xdeadbeef\n");
    auto reqs = regs_requests(r);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].module, 39u);
    EXPECT_EQ(reqs[0].payload[12], 0);   // read
}

TEST_F(Regsmem, DevmemAliasAndValueCutTo32Bits)
{
    // The devmem alias takes the same path. eserdes puts module 8 at bytes 4..8 and the address at
    // bytes 28..36. The value 0x1FFFFFFFF keeps only its low 32 bits at byte 228, which is also
    // what gets printed.
    auto r = qy_run_qytool({"devmem", "eth0", "eserdes", "addr", "0x2400d4", "0x1FFFFFFFF"}, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    auto reqs = regs_requests(r);
    ASSERT_EQ(reqs.size(), 1u);
    const auto &p = reqs[0].payload;
    ASSERT_EQ(p.size(), 236u);
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 4, p.begin() + 8), qy_hex("08000000"));
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 28, p.begin() + 36), qy_hex("d4002400 00000000"));
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 228, p.end()), qy_hex("ffffffff 00000000"));
    EXPECT_NE(r.out.find("regs write value: 0xffffffff.\n"), std::string::npos) << r.out;
}

TEST_F(Regsmem, ByNameSendsTheNameAndPrintsTheValue)
{
    // Register vqm_ctrl is mapped to offset 0x40 of module 3 and given the value 0x55. The read
    // prints it as eight zero-padded hex digits.
    auto r = run({"vqm", "name", "vqm_ctrl"}, [] {
        sim_regs_name(3, "vqm_ctrl", 0x40);
        sim_regs_set(3, 0x40, 0x55);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "****** REGSMEM module vqm ******\n*****[REGS READ]*****\nregs name is vqm_ctrl.\n0x00000055\n");
    auto reqs = regs_requests(r);
    ASSERT_EQ(reqs.size(), 1u);
    std::vector<uint8_t> target(reqs[0].payload.begin() + 20, reqs[0].payload.begin() + 40);
    EXPECT_EQ(target, qy_hex("00000000 00000000 76716d5f6374726c 00000000"));   // mode 0, "vqm_ctrl"
}

// Neither "name" nor "addr": a read by name with an empty name, which the card refuses.
TEST_F(Regsmem, OtherModeWordSendsAnEmptyName)
{
    // The word "reg" selects the by-name mode with an empty name. Byte 20 (mode) is 0 and the
    // whole 200-byte target is zero. The card's refusal ends the command with 1.
    auto r = run({"vqm", "reg", "0x10"});
    auto reqs = regs_requests(r);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].payload[20], 0);
    EXPECT_EQ(std::vector<uint8_t>(reqs[0].payload.begin() + 28, reqs[0].payload.begin() + 228),
              std::vector<uint8_t>(200, 0));
    EXPECT_NE(r.out.find("regs name is .\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("regsmem sync reps error..., ret=0!!!\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

struct bad_words {
    std::vector<std::string> words;
    int status;
    const char *out;       // expected on standard output ("" : nothing in particular)
    bool usage;            // usage text on standard error
};

void PrintTo(const bad_words &c, std::ostream *os)
{
    for (const auto &w : c.words)
        *os << w << ' ';
}

class RegsmemBadWords : public Regsmem, public testing::WithParamInterface<bad_words> {};

// Every case must stop before a register request is sent.
TEST_P(RegsmemBadWords, StopBeforeSending)
{
    auto r = run(GetParam().words);
    EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
    EXPECT_NE(r.out.find(GetParam().out), std::string::npos) << r.out;
    if (GetParam().usage) {
        // rfind with position 0 succeeds only when the usage text starts standard error.
        EXPECT_EQ(r.err.rfind(kUsageHead, 0), 0u) << r.err;
    }
    EXPECT_TRUE(regs_requests(r).empty());
}

// Status 2 marks an address or value that does not parse, including a value wider than 64 bits,
// and prints no usage. Status 1 with usage covers an offset that is not a multiple of 4, the
// module "all", an unknown module, and a wrong number of words, including none at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegsmemBadWords,
    testing::Values(bad_words{{"pcsmac", "addr", "0x1002"}, 1, "regs address/offset 0x1002 is not 4 aligned.\n", true},
                    bad_words{{"pcsmac", "addr", "0x10zz"}, 2, "Invalid regs address/offset: 0x10zz\n", false},
                    bad_words{{"pcsmac", "addr", ""}, 2, "Invalid regs address/offset: \n", false},
                    bad_words{{"pcsmac", "addr", "0x100", "12x"}, 2, "Invalid regs value: 12x\n", false},
                    bad_words{{"pcsmac", "addr", "0x100", "0x10000000000000000"}, 2, "Invalid regs value:", false},
                    bad_words{{"all", "addr", "0x0"}, 1, "module id [all] not valid.\n", true},
                    bad_words{{"nosuch", "addr", "0x0"}, 1, "Unknown module name, nosuch.\n", true},
                    bad_words{{"pcsmac", "addr"}, 1, "", true},
                    bad_words{{"pcsmac", "addr", "0x0", "1", "2"}, 1, "", true},
                    bad_words{{}, 1, "", true}));

struct card_failure {
    const char *what;
    sim_reg_fault fault;
    const char *out;
    bool value_printed;
};

void PrintTo(const card_failure &c, std::ostream *os) { *os << c.what; }

class RegsmemCardFailure : public Regsmem, public testing::WithParamInterface<card_failure> {};

// The access failed on the card or on the way: the command says so and ends with 1.
TEST_P(RegsmemCardFailure, EndsWithOne)
{
    // The fault is copied into the setup lambda, which runs later inside the command's run.
    sim_reg_fault f = GetParam().fault;
    auto r = run({"pcsmac", "addr", "0x100"}, [f] {
        sim_regs_set(0, 0x100, 0x77);
        sim_regs_fail(f);
    });
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(GetParam().out), std::string::npos) << r.out;
    // The card's answer is printed only when one arrived.
    EXPECT_EQ(r.out.find("regs addr is 0x100.\n0x") != std::string::npos, GetParam().value_printed) << r.out;
}

// Builds a fault from a transport code and a card status. Both tested faults set both fields.
sim_reg_fault fault(int32_t code, uint32_t status)
{
    sim_reg_fault f;
    f.send_code = code;
    f.status = status;
    return f;
}

// A send failure (-1) prints no value because no answer came back. A card status of 3 still prints
// the returned value before the sync error.
INSTANTIATE_TEST_SUITE_P(Cases, RegsmemCardFailure,
                         testing::Values(card_failure{"send", fault(-1, 0), "jvqy_tools_send_msg failed, ret=-1!\n",
                                                      false},
                                         card_failure{"status", fault(0, 3), "regsmem sync reps error..., ret=0!!!\n",
                                                      true}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
