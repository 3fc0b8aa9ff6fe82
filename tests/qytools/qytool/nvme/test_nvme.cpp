// nvme end to end on the simulated card: the register window and reg
// sub-command, dumps to a dated file, the JSON tables (mod, cnt, health and
// the TC check), latency histograms and the capture request.
#include "qy_harness.h"
#include "sim_card.h"
#include "sim_mts.h"
#include "sim_regs.h"

#include <dirent.h>
#include <gtest/gtest.h>

namespace {

// Base address of the register window that the reg sub-command accepts.
// RegReadsWithinTheWindowOnly shows that 0x62177ffffc is still read and 0x6217800000 is refused,
// so every address from here up to 0x62177fffff is inside the window.
constexpr uint64_t kWin = 0x6215000000ull;

// Counts occurrences of what in s. Each search restarts one character after the last hit, so
// overlapping matches count: count("aaa", "aa") is 2. The tests only pass "\n", where this makes
// no difference.
size_t count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

// Each test gets a fresh fixture and so a fresh temp directory. JSON inputs, dated dump files and
// qytool's working directory never carry over from one test to the next.
class Nvme : public testing::Test {
protected:
    qy_temp_dir dir;
    // words is taken by value so that the "nvme eth0" prefix never alters the caller's vector.
    // setup is handed to qy_run_qytool to prime the simulator before the tool runs. in is fed to
    // the tool as its standard input.
    qy_run_result run(std::vector<std::string> words, const std::function<void()> &setup = {},
                      const std::string &in = "")
    {
        words.insert(words.begin(), {"nvme", "eth0"});
        return qy_run_qytool(words, in, dir.path(), setup);
    }
    // Writes text under the temp directory and returns the full path, ready to pass on the command
    // line.
    std::string json(const std::string &name, const std::string &text)
    {
        qy_write_file(dir / name, text);
        return dir / name;
    }
    // Register reads of module 9 the card answered, in order.
    static std::vector<uint64_t> reads(const qy_run_result &r)
    {
        // Keeps only requests with op byte 5, module 9 at byte 4 and 0 at byte 12. The write check
        // in RegWriteAndWordChecks shows that byte 12 is 1 for a write, so only reads are kept.
        std::vector<uint64_t> out;
        for (const auto &q : r.requests) {
            if (q.payload.size() < 32 || q.payload[0] != 5 || q.payload[4] != 9 || q.payload[12] != 0)
                continue;
            uint64_t a = 0;
            // Bytes 28..35 hold the address least significant first. The loop starts at byte 35,
            // so it ends up in the top byte after seven shifts.
            for (int i = 7; i >= 0; --i)
                a = a << 8 | q.payload[28 + i];
            out.push_back(a);
        }
        return out;
    }
};

// ---- reg ------------------------------------------------------------------

TEST_F(Nvme, RegReadsWithinTheWindowOnly)
{
    // The register value is printed zero-padded to eight hex digits after the address.
    auto r = run({"reg", "read", "0x6215000000"}, [] { sim_regs_set(9, kWin, 0x1234); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0x6215000000: 0x00001234\n");

    // The length argument is read as hex bytes. 0x80 bytes is 32 four-byte registers, so there are
    // 32 output lines and 32 read requests. Read as decimal, 80 would give only 20.
    r = run({"reg", "read", "0x6215000000", "80"});
    EXPECT_EQ(count(r.out, "\n"), 32u);
    EXPECT_EQ(reads(r).size(), 32u);

    // The last four-byte word of the window is still readable.
    r = run({"reg", "read", "0x62177ffffc"}, [] { sim_regs_set(9, 0x62177ffffcull, 7); });
    EXPECT_EQ(r.out, "0x62177ffffc: 0x00000007\n");

    // A register outside the window was not read: the command failed.
    r = run({"reg", "read", "0x6217800000"});
    EXPECT_EQ(r.status, 1);
    // The refused address is still printed, with the 0x1fffffff placeholder in place of a value,
    // after the error line.
    EXPECT_EQ(r.out, "error physical_addr!!!\n0x6217800000: 0x1fffffff\n");
    EXPECT_TRUE(reads(r).empty());

    // Without the 0x prefix the argument is a format error. In the mod JSON, by contrast,
    // "6215000200" is accepted as an address.
    r = run({"reg", "read", "6215000000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Incorrect command format or undefined command.\n");
}

TEST_F(Nvme, RegWriteAndWordChecks)
{
    auto r = run({"reg", "write", "0x6215000010", "1"});
    EXPECT_EQ(r.status, 0);
    bool wrote = false;
    // Any op-5 request with 1 at byte 12 counts as the write. The value and address bytes are not
    // checked here.
    for (const auto &q : r.requests)
        wrote |= q.payload.size() > 12 && q.payload[0] == 5 && q.payload[12] == 1;
    EXPECT_TRUE(wrote);

    r = run({"reg", "write", "0x6215000000", "1", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: Too many parameters.\n");

    r = run({"info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: 'info' Unknown command.\n");

    r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tool version: V24.09.a\n"), std::string::npos);
    EXPECT_NE(r.out.find(std::string("qytool nvme <device> mod") + std::string(16, ' ') + "| "), std::string::npos);
}

// What the card refuses ends the command with status 1, the read still
// printing every register it was asked for.
TEST_F(Nvme, RefusedAccessesAndDumpsAreFailures)
{
    // Each case is a command, a setup that makes the simulator refuse something, and a text that
    // must appear in the output.
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        const char *printed;
    } cases[] = {
        {{"reg", "write", "0x6215000010", "1"}, [] { sim_regs_fail({9, kWin + 0x10, 1, 0, 1, 1}); }, ""},
        {{"reg", "read", "0x6215000000", "8"}, [] { sim_regs_fail({9, kWin + 4, 0, 0, 1, 1}); },
         "0x6215000004: 0x1fffffff\n"},
        {{"reg", "read", "0x6215000000", "8"}, [] { sim_regs_fail({9, kWin, 0, -1, 0, 1}); },
         "0x6215000000: 0x1fffffff\n"},
        {{"reg", "read", "all"}, [] { sim_mts_set_reply_status(4, 1); }, "regsdump sync reps error"},
        {{"reg", "read", "0x6215000000", "100"}, [] { sim_mts_set_reply_status(4, 1); }, "regsdump sync reps error"},
    };
    // An empty printed string is found in any output, so the write case checks only the exit
    // status.
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, 1) << c.words[1] << " " << c.words[2] << "\n" << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.printed << "\n" << r.out;
    }
}

TEST_F(Nvme, LargeReadGoesToADatedDumpFile)
{
    // Reading 0x100 bytes takes the dump path (op 4) instead of single reads. The value is planted
    // at offset 0xfc, the last word of that range.
    auto r = run({"reg", "read", "0x6215000000", "100"}, [] { sim_regs_set(9, kWin + 0xfc, 0xabcdef01); });
    EXPECT_EQ(r.status, 0);
    const qy_sent_request *dump = nullptr;
    // If several op-4 requests were sent, the last one is checked.
    for (const auto &q : r.requests)
        if (!q.payload.empty() && q.payload[0] == 4)
            dump = &q;
    ASSERT_NE(dump, nullptr);
    // The whole request is compared byte for byte after zero-padding to 220 bytes, so any change
    // in packing or length fails.
    std::vector<uint8_t> want = qy_hex("04000000 09000000 0000 d000 01000000 00000000 0000001562000000 00010000");
    want.resize(220, 0);
    EXPECT_EQ(dump->payload, want);
    std::string name;
    // The file name carries a date prefix that varies between runs, so only its "-nvme-reg.txt"
    // suffix is matched.
    DIR *d = opendir(dir.path().c_str());
    while (dirent *e = readdir(d))
        if (std::string(e->d_name).find("-nvme-reg.txt") != std::string::npos)
            name = e->d_name;
    closedir(d);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(r.out.find("FILE " + name + " will be closed.\n"), std::string::npos);
    std::string file = qy_read_file(dir / name);
    // 0x100 bytes make 64 registers, one line each.
    EXPECT_EQ(count(file, "\n"), 64u);
    EXPECT_NE(file.find("0x62150000fc: 0xabcdef01\n"), std::string::npos);
}

// ---- mod --------------------------------------------------------------------

const std::string kModJson = R"({"TC":[{"label":"queue map","regs":[
    {"address":"0x6215000100","value":0,"high_bit":31,"low_bit":0,"meaning":"m1","loop_len":4,"loop_step":4},
    {"address":"6215000200","value":0,"high_bit":7,"low_bit":4,"meaning":"m2","loop_len":1,"loop_step":8}]}]})";

TEST_F(Nvme, ModRepeatsAndBitFields)
{
    std::string path = json("mod.json", kModJson);
    // "all" lists every entry of the TC group. The next run shows that any other word is refused.
    auto r = run({"mod", "tc", path, "all"}, [] {
        // 0x10c is the fourth loop step of the first entry: 0x100 + 3 * 4, with loop_len 4 and
        // loop_step 4.
        sim_regs_set(9, kWin + 0x10c, 0x55);
        // The second entry keeps only bits 7..4, so 0xA5 is shown as 0x0000000a.
        sim_regs_set(9, kWin + 0x200, 0xA5);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    // The first entry expands to four lines at 0x100, 0x104, 0x108 and 0x10c. The second, given
    // without the 0x prefix, still prints as 0x6215000200.
    EXPECT_EQ(r.out, std::string(50, '=') + "TC" + std::string(50, '=') + "\n" +
                         "0x6215000100:0x00000000[regs]queue map,m1\n0x6215000104:0x00000000[regs]queue map,m1\n"
                         "0x6215000108:0x00000000[regs]queue map,m1\n0x621500010c:0x00000055[regs]queue map,m1\n"
                         "0x6215000200:0x0000000a[regs]queue map,m2\n");

    r = run({"mod", "tc", path, "some"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: 'some' Unknown command.\n");
}

TEST_F(Nvme, ModRefusesObjectsThatCannotBeRead)
{
    // Each object breaks one rule: loop_step 0, high_bit below low_bit, high_bit 32, loop_len
    // 32769, a numeric address, or a missing meaning. The tool must name the rule and fail.
    const struct {
        const char *obj;
        const char *message;
    } cases[] = {
        {R"({"address":"0x6215000100","value":0,"high_bit":31,"low_bit":0,"meaning":"m","loop_len":4,"loop_step":0})",
         "loop_step format err, need a number above 0"},
        {R"({"address":"0x6215000100","value":0,"high_bit":3,"low_bit":4,"meaning":"m","loop_len":1,"loop_step":4})",
         "high_bit/low_bit err"},
        {R"({"address":"0x6215000100","value":0,"high_bit":32,"low_bit":0,"meaning":"m","loop_len":1,"loop_step":4})",
         "high_bit/low_bit err"},
        {R"({"address":"0x6215000100","value":0,"high_bit":3,"low_bit":0,"meaning":"m","loop_len":32769,"loop_step":4})",
         "loop_len format err, need a number from 0 to 32768"},
        {R"({"address":16,"value":0,"high_bit":3,"low_bit":0,"meaning":"m","loop_len":1,"loop_step":4})",
         "address format err, need a string"},
        {R"({"address":"0x6215000100","value":0,"high_bit":3,"low_bit":0,"loop_len":1,"loop_step":4})",
         "meaning format err, need a string"},
    };
    for (const auto &c : cases) {
        // The same file name is rewritten for every case.
        std::string path = json("bad.json", std::string(R"({"TC":[{"l":"x","r":[)") + c.obj + "]}]}");
        auto r = run({"mod", "tc", path});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // A bad object stops the command before any register of the file is read.
        EXPECT_TRUE(reads(r).empty()) << c.message;
    }
}

// ---- cnt --------------------------------------------------------------------

TEST_F(Nvme, CounterCellsFoldTheirRegisters)
{
    // The count cell folds three registers by their operator_flag: 10, 5 and 3 give 0x0000000c,
    // which is 10 + 5 - 3. big has a single register shown as read. none has no registers and
    // prints an empty cell.
    std::string path = json("cnt.json", R"({"SQE_Quantity_Statistics":[
      {"name":"vd0","count":[
         {"address":"0x6215000000","value":0,"high_bit":31,"low_bit":0,"operator_flag":0},
         {"address":"0x6215000004","value":0,"high_bit":31,"low_bit":0,"operator_flag":1},
         {"address":"0x6215000008","value":0,"high_bit":31,"low_bit":0,"operator_flag":-1}],
       "big":[{"address":"0x621500000c","value":0,"high_bit":31,"low_bit":0,"operator_flag":0}],
       "none":[]}]})");
    auto setup = [] {
        sim_regs_set(9, kWin, 10);
        sim_regs_set(9, kWin + 4, 5);
        sim_regs_set(9, kWin + 8, 3);
        sim_regs_set(9, kWin + 12, 0x80000000u);
    };
    auto r = run({"cnt", "sqe", path}, setup);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string col = "%-20s";
    char head[128], row[128];
    // Header and row are built with the same %-20s columns the tool uses, so the comparison checks
    // the padding exactly.
    snprintf(head, sizeof head, "%-20s%-20s%-20s%-20s\n", "name", "count", "big", "none");
    snprintf(row, sizeof row, "%-20s%-20s%-20s%-20s\n", "vd0", "0x0000000c", "0x80000000", "");
    EXPECT_EQ(r.out, std::string(50, '=') + "SQE_Quantity_Statistics" + std::string(50, '=') + "\n" + head + row);

    // Naming a node prints each register's own value. The first register shows 0x0000000a, its own
    // 10, not the folded 0xc.
    r = run({"cnt", "sqe", path, "vd0"}, setup);
    // The detail shows each register's own value, not the folded cell.
    EXPECT_NE(r.out.find("count               \naddress:            0x6215000000        \nvalue:              "
                         "0x0000000a          \n"),
              std::string::npos)
        << r.out;
    // A node name not present in the table is reported but leaves the other output alone.
    r = run({"cnt", "sqe", path, "vd9"}, setup);
    EXPECT_NE(r.out.find("Error: 'vd9' node does not exist.\n"), std::string::npos);
}

// ---- health -----------------------------------------------------------------

std::string reg(const char *addr, const std::string &expect)
{
    // Builds one health register entry for a full 31..0 field with meaning "what", with expect
    // holding the given expectation objects.
    return std::string(R"({"address":")") + addr +
           R"(","value":0,"high_bit":31,"low_bit":0,"meaning":"what","loop_len":1,"loop_step":4,"expect":[)" + expect +
           "]}";
}
// Builds one expectation. An empty address compares against the literal value, which is reported
// as "[from hardware knowledge]". Otherwise it compares against the register at addr, combined by
// operator_flag.
std::string exp(const char *addr, uint32_t value, int op)
{
    return std::string(R"({"address":")") + addr + R"(","value":)" + std::to_string(value) +
           R"(,"high_bit":31,"low_bit":0,"meaning":"use","operator_flag":)" + std::to_string(op) + "}";
}

TEST_F(Nvme, HealthRulesAndReports)
{
    // First register: report when it equals 5 (flag 10). Second: must match register 0x108. Third:
    // checked against 0x114 (flag 0) combined with 0x118 (flag 1).
    std::string body = R"({"TC":[{"label":"sq","regs":[)" + reg("0x6215000100", exp("", 5, 10)) + "," +
                       reg("0x6215000104", exp("0x6215000108", 0, 0)) + "," +
                       reg("0x6215000110", exp("0x6215000114", 0, 0) + "," + exp("0x6215000118", 0, 1)) + "]}]}";
    std::string path = json("health.json", body);
    auto r = run({"health", path}, [] {
        sim_regs_set(9, kWin + 0x100, 5);            // equals the value with flag 10: reported
        sim_regs_set(9, kWin + 0x104, 1);            // differs from the register it mirrors
        sim_regs_set(9, kWin + 0x108, 2);
        sim_regs_set(9, kWin + 0x110, 1);            // 0xffffffff + 2 wraps to 1: no report
        sim_regs_set(9, kWin + 0x114, 0xffffffffu);
        sim_regs_set(9, kWin + 0x118, 2);
    });
    // The flag-10 rule reports a match: actual and expect both 0x00000005. The register's meaning
    // and the expectation's meaning appear as function and usage.
    EXPECT_NE(r.out.find("!!health error!!@sq<regs>:0x6215000100<31:0>\n"
                         "--- actual:0x00000005 --- expect:0x00000005 [from hardware knowledge] ---\n"
                         "node: register function: what\n     register usage: use\n"),
              std::string::npos)
        << r.out;
    // The mirrored register's address is printed without the 0x prefix as the source of the
    // expected value.
    EXPECT_NE(r.out.find("--- actual:0x00000001 --- expect:0x00000002 [from 6215000108] ---\n"), std::string::npos);
    // 0xffffffff + 2 is 0x100000001, which does not fit 32 bits. The tool prints this error and no
    // "[from sum]" comparison line.
    EXPECT_NE(r.out.find("Error: Sum underflow occurred [Address 0x6215000118;Sum 0x100000001].\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("[from sum]"), std::string::npos);
    EXPECT_NE(r.out.find("==============================TC Independent Logic=============================="),
              std::string::npos);
}

TEST_F(Nvme, TcMappingCheck)
{
    // An empty JSON object leaves only the built-in TC mapping check to produce output.
    std::string path = json("h.json", "{}");
    // Queue (0,1) enabled with order 3 and its CQ disabled; (0,2) reuses order 3.
    auto r = run({"health", path}, [] {
        sim_regs_set(9, 0x6215001000ull, 0x8003);
        sim_regs_set(9, 0x6215001004ull, 0x8003);
    });
    // The CQ word of queue (0,1) is at 0x6215024000 and was never set, so it reads 0. Its SQ being
    // enabled then yields the en/disen message and the logic id mismatch.
    EXPECT_NE(r.out.find("vdid:0|nvme_qid:1|nvmeini_tc_vdid_sqid_2_sq_ordernum:[0x6215001000][31:0]: val = 0x00008003.\n"
                         "vdid:0|nvme_qid:1|nvmeini_tc_vdid_cqid_2_cq_ordernum:[0x6215024000][31:0]: val = 0x00000000.\n"
                         "sq is en but cq is disen!\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("logic_sqid != logic_cqid\n"), std::string::npos);
    // Queue (0,2) carries the same SQ word as (0,1), so its order number is already taken.
    EXPECT_NE(r.out.find("nvme_qid:2|nvmeini_tc_vdid_sqid_2_sq_ordernum:[0x6215001004][31:0]: val = 0x00008003.\n"
                         "hw_qid config repeated! logic_sqid is used\n"),
              std::string::npos);

    // Order number 1024 (bit 10) stops the check after its line.
    r = run({"health", path}, [] {
        // The order field of word 300 has bit 10 set. The check stops there, so word 301's 0x8001
        // is never printed.
        sim_regs_set(9, 0x6215001000ull + 4 * 300, 0x8400);
        sim_regs_set(9, 0x6215001000ull + 4 * 301, 0x8001);
    });
    EXPECT_NE(r.out.find("val = 0x00008400.\nhw_qid config error! sq_order_num >= 1024\n"), std::string::npos);
    EXPECT_EQ(r.out.find("0x00008001"), std::string::npos);

    // An SQ word that cannot be read comes back as 0x1fffffff.
    r = run({"health", path}, [] {
        // Only module, address and status are set; the other fault fields keep their defaults. The
        // failed read yields the 0x1fffffff placeholder, and since that has bit 10 set, the check
        // stops at the first word.
        sim_reg_fault f;
        f.module = 9;
        f.addr = 0x6215001000ull;
        f.status = 1;
        sim_regs_fail(f);
    });
    EXPECT_NE(r.out.find("val = 0x1fffffff.\nhw_qid config error! sq_order_num >= 1024\n"), std::string::npos);
}

// ---- rtt --------------------------------------------------------------------

TEST_F(Nvme, RttConfigWritesThresholdsAndClearsCounters)
{
    // Standard input gives five thresholds. The "x" is refused and ts2 is asked again, so 200,
    // 300, 400 and 500 fill ts2..ts5.
    auto r = run({"rtt", "ini", "config", "0", "1"}, {}, "100\nx\n200\n300\n400\n500\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Please input ts2:\nInput error. Please try again.\nPlease input ts2:\n"), std::string::npos);
    EXPECT_NE(r.out.find("OK, now you can start your test.\n"), std::string::npos);
    uint32_t writes = 0;
    std::vector<std::pair<uint64_t, uint32_t>> ts;
    for (const auto &q : r.requests) {
        // Register writes are op 5 with 1 at byte 12. The low 16 bits of the written value sit at
        // bytes 228..229.
        if (q.payload.size() < 236 || q.payload[0] != 5 || q.payload[12] != 1)
            continue;
        ++writes;
        uint64_t a = 0;
        for (int i = 7; i >= 0; --i)
            a = a << 8 | q.payload[28 + i];
        uint32_t v = uint32_t(q.payload[228]) | uint32_t(q.payload[229]) << 8;
        // Addresses below 0x6216E01000 are the five threshold registers. Every other write is
        // counted only in the total.
        if (a < 0x6216E01000ull)
            ts.push_back({a, v});
    }
    // Five threshold writes plus 204 others.
    EXPECT_EQ(writes, 2u * 102u + 5u);
    ASSERT_EQ(ts.size(), 5u);
    // 100 and 500 are written as 781 and 3906: each is 7.8125 times the input with the fraction
    // dropped. They go to 0x6216E00000 and 0x6216E00010, four bytes apart per threshold.
    EXPECT_EQ(ts[0], (std::pair<uint64_t, uint32_t>{0x6216E00000ull, 781}));
    EXPECT_EQ(ts[4], (std::pair<uint64_t, uint32_t>{0x6216E00010ull, 3906}));

    // "keep" skips the prompts entirely.
    r = run({"rtt", "ini", "config", "0", "0", "keep"});
    EXPECT_NE(r.out.find("continues with the previous configuration"), std::string::npos);

    // Input runs out after the first threshold, and the command fails.
    r = run({"rtt", "ini", "config", "0", "0"}, {}, "100\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Nvme, RttShowTables)
{
    auto setup = [] {
        sim_regs_set(9, 0x6216E00000ull, 781);
        sim_regs_set(9, 0x6216E00004ull, 782);
        sim_regs_set(9, 0x6216E51000ull + 4 * 5, 3);            // total, bucket 0, queue 5
        sim_regs_set(9, 0x6216E51000ull + 0x1000 + 4 * 5, 1);   // total, bucket 1
    };
    // Start and end queue are both 5, so only queue 5's row block is shown.
    auto r = run({"rtt", "ini", "show", "5", "5"}, setup);
    EXPECT_EQ(r.status, 0);
    // The queue header is padded to a fixed table width of 119 spaces after the id.
    EXPECT_NE(r.out.find("| nof_qid : 5   " + std::string(119, ' ') + "|\n"), std::string::npos) << r.out;
    // Bucket 0 holds 3 of the 4 counted in queue 5's total, so 75.00%. Bucket 1 holds the
    // remaining 1, so 25.00%.
    EXPECT_NE(r.out.find("| 0~100us      | 0x3       ( 75.00%) | 0x0                 (  0.00%) |"), std::string::npos);
    EXPECT_NE(r.out.find("| 100~101us    | 0x1       ( 25.00%) |"), std::string::npos);
    // The tgt side prints the total plus three stage columns instead of ini's layout.
    r = run({"rtt", "tgt", "show", "5", "5"}, setup);
    EXPECT_NE(r.out.find("| time         | total               | s1: sqe to host     | s2: ssd             | "
                         "s3:cqe to rdma      |\n"),
              std::string::npos);

    // Each refused command prints its reason and then the usage text beginning "NVMe latency
    // analysis". A start above the end prints the two values with no separator before the reason.
    const struct {
        std::vector<std::string> words;
        const char *message;
    } refused[] = {
        {{"rtt", "tgt", "show", "5", "4"}, "nof_qid_start:5, nof_qid_end:4Invalid nof qid!\n"},
        {{"rtt", "ini", "show", "0", "1024"}, "Invalid nof qid!\n"},
        {{"rtt", "ini", "show", "0", "65536"}, "Invalid nof qid!\n"},
        {{"rtt", "ini", "show", "0"}, "param num error!\n"},
        {{"rtt", "mid", "show", "0", "1"}, "Invalid module type!\n"},
        {{"rtt", "ini", "draw", "0", "1"}, "Unknown cmd!\n"},
        {{"rtt", "ini", "show", "0", "1", "x", "y"}, "Invalid params number!\n"},
    };
    for (const auto &c : refused) {
        r = run(c.words);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out.substr(0, 80);
        EXPECT_NE(r.out.find("NVMe latency analysis\n"), std::string::npos);
    }
}

// ---- cap --------------------------------------------------------------------

TEST_F(Nvme, CaptureRequest)
{
    // The "///" line is skipped and the remaining two 8-character lines are joined into 16 data
    // bytes.
    qy_write_file(dir / "cap.txt", "/// a comment\nABCDEFGH\n12345678\n");
    auto r = run({"cap", dir / "cap.txt"});
    EXPECT_EQ(r.status, 0) << r.out;
    const qy_sent_request *cap = nullptr;
    for (const auto &q : r.requests)
        if (!q.payload.empty() && q.payload[0] == 16)
            cap = &q;
    ASSERT_NE(cap, nullptr);
    // The op-16 header is followed by the joined data, and the request is zero-padded to 2012
    // bytes.
    std::vector<uint8_t> want = qy_hex("10000000 00000000 0000 d007");
    for (char c : std::string("ABCDEFGH12345678"))
        want.push_back(uint8_t(c));
    want.resize(2012, 0);
    EXPECT_EQ(cap->payload, want);
    EXPECT_NE(r.out.find("strlen(data_u8): 16\n"), std::string::npos);

    // Twelve bytes are reported as not aligned and echoed back. This case checks the output only,
    // not the exit status.
    qy_write_file(dir / "cap12.txt", "ABCDEFGH1234");
    r = run({"cap", dir / "cap12.txt"});
    EXPECT_NE(r.out.find("ERROR: file's data not aligned\n"), std::string::npos);
    EXPECT_NE(r.out.find(" datacap_info->buf: ABCDEFGH1234\n"), std::string::npos);

    // A file that cannot be opened fails the command before any op-16 request is sent.
    r = run({"cap", dir / "missing.txt"});
    EXPECT_EQ(r.status, 1);
    for (const auto &q : r.requests)
        EXPECT_NE(q.payload[0], 16);

    // An answer that holds no status is not an acceptance.
    r = run({"cap", dir / "cap.txt"}, [] { sim_script().reply_cut[16] = 0; });
    // When the reply to op 16 is cut to nothing, the tool must report failure and never print
    // success.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("datacap send failed!\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("datacap send success"), std::string::npos) << r.out;
}

} // namespace
