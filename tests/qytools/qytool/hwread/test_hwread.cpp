// hwread end to end on the simulated card: a JSON description, one register
// message per register, and the decoded table.
#include "qy_harness.h"
#include "sim_card.h"
#include "sim_regs.h"

#include <gtest/gtest.h>

namespace {

// Each run writes the JSON to regs.json in the test's own folder, puts any extra words after the
// path, and runs qytool there with the setup.
class Hwread : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_run_result run(const std::string &json, std::vector<std::string> extra = {},
                      const std::function<void()> &setup = {})
    {
        qy_write_file(dir / "regs.json", json);
        std::vector<std::string> words = {"hwread", "eth0", dir / "regs.json"};
        words.insert(words.end(), extra.begin(), extra.end());
        return qy_run_qytool(words, "", dir.path(), setup);
    }
};

// The column header printed before any row. A run with no register rows prints only this.
const std::string kHead = "MODULE  REGISTER            OFFSET/ADDRESS      VALUE           BITS FIELD DESC               "
                          "          BITS FIELD VALUE(BINARY)            DESC      \n";

TEST_F(Hwread, FieldsDecodedWithOffsetAndTwoLineDescription)
{
    // Key names are matched without regard to case (NAME, Start, END). 0x100000 plus the offset
    // 0x1000 gives the address read, 0x101000. 0xA5 is 1010 0101, so bits 7:4 give 1010 and bits
    // 3:0 give 0101. The second line of a description is indented by 140 spaces, and the next
    // field by 64.
    auto r = run(R"([{"module":"pcsmac","register":"ctrl","address":"0x100000",
                      "bit_fields":[{"name":"mode","start":4,"end":7,"desc":"a\nb"},
                                    {"NAME":"low","Start":0,"END":3,"desc":"low bits"}]}])",
                 {"--offset", "0x1000"}, [] { sim_regs_set(0, 0x101000, 0xA5); });
    EXPECT_EQ(r.status, 0) << r.out;
    std::string want = kHead + "pcsmac  ctrl                0x101000            0xa5            " +
                       "mode[7:4]                               1010                                a\n" +
                       std::string(140, ' ') + "b\n" + std::string(64, ' ') +
                       "low[3:0]                                0101                                low bits\n";
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
    ASSERT_EQ(r.requests.size(), 2u);   // the OS-type query, then one register read
    EXPECT_EQ(r.requests[1].payload[0], 5);
}

TEST_F(Hwread, BitRangesAtTheLimits)
{
    // 0x80000001 shows all 32 bits. A start after its end, or an end of 32, each print an error in
    // the value column and still print the description.
    auto r = run(R"([{"module":"pcsmac","register":"r","address":"16",
                      "bit_fields":[{"name":"all","start":0,"end":31,"desc":"x"},
                                    {"name":"back","start":5,"end":3,"desc":"y"},
                                    {"name":"far","start":0,"end":32,"desc":"z"}]}])",
                 {}, [] { sim_regs_set(0, 16, 0x80000001); });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("all[31:0]                               10000000000000000000000000000001    x\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("back[3:5]                               qytools_err: [extract_and_print_bits]"),
              std::string::npos);
    EXPECT_NE(r.out.find("the range of (end_bit - start_bit) should be 0 ~ 31, error!\ny\n"), std::string::npos);
    EXPECT_NE(r.out.find("start_bit and end_bit should be 0 ~ 31, error!\nz\n"), std::string::npos);
}

TEST_F(Hwread, RecordCarriesOverAndElementsStopTheCommand)
{
    // The second element has no module or register: the first one's stay.
    auto r = run(R"([{"module":"pcsmac","register":"first","address":"0x10","bit_fields":[]},
                     {"address":"0x14","bit_fields":[]},
                     {"address":16,"bit_fields":[]}])");
    // The third element gives its address as a number, not a string, so index 2 fails with -1. The
    // command ends with status 1 after printing the second row under the first element's names.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("pcsmac  first               0x14"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("get idx[2] regs desc failed, ret = -1."), std::string::npos);

    std::string fields;
    // 33 fields, one more than the 32 the command accepts.
    for (int i = 0; i < 33; ++i)
        fields += std::string(i ? "," : "") + R"({"name":"f","start":0,"end":0,"desc":"d"})";
    r = run(R"([{"address":"0x10","bit_fields":[)" + fields + "]}]");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("33 bit fields, at most 32 are supported!"), std::string::npos);

    // The "g" makes the hex address invalid; this failure returns 1 rather than -1.
    r = run(R"([{"address":"0x1g","bit_fields":[]}])");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Invalid regs address/offset: 0x1g\nget idx[0] regs desc failed, ret = 1."),
              std::string::npos);
}

TEST_F(Hwread, FileAndSyntaxProblems)
{
    // Truncated JSON: the parser's error goes to stderr.
    auto r = run("[{\"address\": ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error before: "), std::string::npos);

    r = qy_run_qytool({"hwread", "eth0", dir / "missing.json"}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("can not be accessed!."), std::string::npos);

    r = qy_run_qytool({"hwread", "eth0"}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("    Usage: qytool hwread eth0 <file_path> [--offset OFFSET]/****.json\n"), std::string::npos);

    // An object instead of an array holds no rows: status 0 and only the header.
    r = run("{}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kHead);
}

TEST_F(Hwread, FailedReadStops)
{
    auto r = run(R"([{"module":"pcsmac","address":"0x10","bit_fields":[]}])", {},
                 [] {
                     // The read of module 0 at 0x10 fails with status 3; the command prints the
                     // failure with ret = 5 and stops there.
                     sim_reg_fault f;
                     f.module = 0;
                     f.addr = 0x10;
                     f.status = 3;
                     sim_regs_fail(f);
                 });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Get idx[0] regs item regs value failed. ret = 5"), std::string::npos) << r.out;
}

} // namespace
