// set_vf_status, sn_info, temp_info, rdmacfg and bar_test end to end on the
// simulated card.
#include "qy_cmd_test.h"
#include "qytool_info.h"
#include "sim_card.h"
#include "sim_info.h"

namespace {

class Query : public QyCmdTest {};

// One command that must be refused: the command words, an optional setup applied to the simulated
// card before the run, and a piece of text that must appear somewhere in the output.
struct fail_case {
    std::vector<std::string> words;
    std::function<void()> setup;
    std::string printed;
};

// Each case goes through run_one and must end with status 1 and contain its printed text as a
// substring. An empty printed text matches any output, because find of an empty string returns 0.
void expect_failures(QyCmdTest *, const std::vector<fail_case> &cases,
                     const std::function<qy_run_result(const fail_case &)> &run_one)
{
    for (const auto &c : cases) {
        auto r = run_one(c);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(c.words) << "\n" << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.printed << "\n" << r.out;
    }
}

// Captures this, so it only works inside a TEST_F body whose fixture provides run(words, setup).
// Each case then takes the same path as the single runs in these tests.
#define EXPECT_FAILURES(cases) \
    expect_failures(this, cases, [this](const fail_case &c) { return run(c.words, c.setup); })

TEST_F(Query, SetVfStatusHandsModeAndStatusToTheDriver)
{
    // The trailing "extra" word does not stop the command; it is only echoed as argp[4].
    // requests[0] is the start's OS-type query, so the driver request is requests[1]. Mode vf2_max
    // becomes 1 and status disable becomes 2, each sent as a little-endian 32-bit word.
    auto r = run({"set_vf_status", "eth0", "--mode", "vf2_max", "--status", "disable", "extra"});
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.requests.size(), 2u);
    EXPECT_EQ(r.requests[1].module, SIM_DRIVER_OP_MODULE(3));
    EXPECT_EQ(r.requests[1].payload, qy_hex("01000000 02000000"));
    EXPECT_TRUE(has(r.out, "argp[4]: extra\n")) << r.out;
    EXPECT_TRUE(has(r.out, "mode 1, vf_status 2\n")) << r.out;
    EXPECT_TRUE(has(r.out, "qytool_vf_status_set_msg msg ioctl to kernel success.\n")) << r.out;
}

TEST_F(Query, SetVfStatusRefusals)
{
    // The cases cover a missing --mode/--status pair, a flag with no value, values given under the
    // wrong flags, an unknown mode, an unknown status, and a card that does not report the change
    // as done.
    std::vector<fail_case> cases = {
        {{"set_vf_status", "eth0"}, {}, "the parameter of port info get is NULL!\n"},
        {{"set_vf_status", "eth0", "--mode", "all_vf", "--status"}, {}, "Insufficient arguments!\n"},
        {{"set_vf_status", "eth0", "--status", "all_vf", "--mode", "auto"}, {}, "Failed to parse arguments!\n"},
        {{"set_vf_status", "eth0", "--mode", "vf1", "--status", "auto"}, {}, "Invalid mode value!\n"},
        {{"set_vf_status", "eth0", "--mode", "all_vf", "--status", "on"}, {}, "Invalid status value!\n"},
        {{"set_vf_status", "eth0", "--mode", "all_vf", "--status", "enable"},
         [] { sim_script().vf_status_done = false; }, "qytool_vf_status_set_msg msg ioctl to kernel failed!\n"},
    };
    EXPECT_FAILURES(cases);
}

TEST_F(Query, SnInfoPrintsTheSerialNumber)
{
    // The request carries type 15 (0x0f) as a little-endian word, zero-padded to 20 bytes.
    auto r = run({"sn_info", "eth0", "sn_info"}, [] { sim_info().sn = "ABCDEFGHIJKL"; });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(request(r, 15)->payload, qy_padded("0f000000", 20));
    EXPECT_EQ(r.out, "sn=ABCDEFGHIJKL\n");
}

TEST_F(Query, SnInfoStatusTexts)
{
    // Each listed negative status has its own text. Status 3 is not listed and falls to " Other
    // error!", the same text as -11.
    struct {
        int8_t status;
        const char *text;
    } cases[] = {{-1, " VPD get failed from JSON!"}, {-5, " No vpd info, please burn SN first!"},
                 {-10, " PN data error!"},           {-11, " Other error!"},
                 {3, " Other error!"}};
    for (const auto &c : cases) {
        int8_t st = c.status;
        auto r = run({"sn_info", "eth0", "sn_info"}, [st] { sim_info().sn_status = st; });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, "sn get failed, reps.status = " + std::to_string(c.status) + "," + c.text + "\n"))
            << r.out;
    }
    // Without the third word the command prints its usage example. A transport code of 6 on
    // request type 15 is reported as ret=6.
    std::vector<fail_case> cases2 = {
        {{"sn_info", "eth0"}, {}, "(qytool sn_info eth0 sn_info), please check!\n"},
        {{"sn_info", "eth0", "sn_info"}, [] { sim_info().codes[15] = 6; }, "jvqy_tools_send_msg failed, ret=6!\n"},
    };
    EXPECT_FAILURES(cases2);
}

TEST_F(Query, TempInfoRetriesImplausibleReadings)
{
    // Each pair is (status, temperature) for one reply. A reading of 200 or 151, or a failed
    // status, is asked again, up to 3 requests of type 18. -12 and 150 are accepted on the first
    // reply. When all three tries fail, the last temperature is printed as an error with status 1;
    // after three status -2 replies that temperature is 0.
    struct {
        std::vector<std::pair<int8_t, int32_t>> temps;
        int status;
        std::string printed;
        size_t requests;
    } cases[] = {
        {{{0, 200}, {0, 200}, {0, 45}}, 0, "current chip temperature: 45 (degree centigrade) \n", 3},
        {{{0, 200}}, 1, "err chip temperature: 200 (degree centigrade)!!\n", 3},
        {{{0, -12}}, 0, "current chip temperature: -12 (degree centigrade) \n", 1},
        {{{0, 150}}, 0, "current chip temperature: 150 (degree centigrade) \n", 1},
        {{{-2, 0}, {0, 151}, {0, 60}}, 0, "temp get failed, temp_get_reps.status = -2!\n", 3},
        {{{-2, 0}}, 1, "err chip temperature: 0 (degree centigrade)!!\n", 3},
    };
    for (const auto &c : cases) {
        auto temps = c.temps;
        auto r = run({"temp_info", "eth0", "chip_temp"}, [temps] { sim_info().temps = temps; });
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << r.out;
        EXPECT_EQ(count_type(r, 18), c.requests);
    }
    // Any third word other than chip_temp is refused with the usage example.
    auto bad = run({"temp_info", "eth0", "temp"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad.out, "(qytool temp_info eth0 chip_temp)\n")) << bad.out;
}

TEST_F(Query, RdmacfgGetAndSet)
{
    // 31 characters is the longest item accepted; 32 is refused with ">= 32". The get request is
    // type 20 (0x14) followed by the item name, zero-padded to 52 bytes. The card's 40-character
    // value is printed cut to 31 characters.
    const std::string item31(31, 'i');
    auto get = run({"rdmacfg", "eth0", "get", item31}, [] { sim_info().rdmacfg_value = std::string(40, 'v'); });
    EXPECT_EQ(get.status, 0) << get.out;
    std::vector<uint8_t> want = qy_hex("14000000");
    want.insert(want.end(), item31.begin(), item31.end());
    want.resize(52, 0);
    EXPECT_EQ(request(get, 20)->payload, want);
    EXPECT_TRUE(has(get.out, "[info]: return ok, \"" + std::string(31, 'v') + "\"\n")) << get.out;

    // The set request is type 19 (0x13) followed by the command bytes, zero-padded to 52 bytes.
    auto set = run({"rdmacfg", "eth0", "set", "mcode_type=2"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(request(set, 19)->payload, qy_padded("13000000 6d636f64655f747970653d32", 52));
    EXPECT_EQ(set.out, "[info]: set mcode_type=2\n[info]: return ok\n");

    // The refusals are: an over-long item or command, an unknown subcommand, get with no item, a
    // firmware status of -3, and transport code 4 on request type 19.
    std::vector<fail_case> cases = {
        {{"rdmacfg", "eth0", "get", std::string(32, 'i')}, {}, "[error]: item name is too long! (>= 32)"},
        {{"rdmacfg", "eth0", "set", std::string(32, 'i')}, {}, "[error]: command is too long! (>= 32)"},
        {{"rdmacfg", "eth0", "show", "x"}, {}, "command error"},
        {{"rdmacfg", "eth0", "get"}, {}, "command error"},
        {{"rdmacfg", "eth0", "get", "x"}, [] { sim_info().rdmacfg_status = -3; }, "[error]: firmware error, status=-3!\n"},
        {{"rdmacfg", "eth0", "set", "x=1"}, [] { sim_info().codes[19] = 4; }, "[error]: ioctl failed to send message, ret=4!\n"},
    };
    EXPECT_FAILURES(cases);
    // An over-long item is refused before any type-20 request goes out.
    EXPECT_EQ(count_type(run({"rdmacfg", "eth0", "get", std::string(32, 'i')}), 20), 0u);
}

TEST_F(Query, BarTestSendsRandomPayloadsToModule5)
{
    // Three tests send three module-5 requests. Each payload holds 1 to 2036 bytes. Success lines
    // are numbered from 0, so the third line reads "2th".
    auto r = run({"bar_test", "eth0", "3", "10"});
    EXPECT_EQ(r.status, 0) << r.out;
    size_t sent = 0;
    for (const auto &q : r.requests)
        if (q.module == 5) {
            ++sent;
            EXPECT_GE(q.payload.size(), 1u);
            EXPECT_LE(q.payload.size(), 2036u);
        }
    EXPECT_EQ(sent, 3u);
    EXPECT_TRUE(has(r.out, "0th test success.\n") && has(r.out, "2th test success.\n")) << r.out;

    // A count of 0 sends nothing and prints nothing, yet still ends with 0.
    auto none = run({"bar_test", "eth0", "0", "5"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");

    // -1 and 2147483648 are refused without printing, so their printed text is "" and matches
    // anything. A bar_sum_delta of 1 makes the card's sum differ from the local one, so test 0
    // fails.
    std::vector<fail_case> cases = {
        {{"bar_test", "eth0", "1"}, {}, "(qytool bar_test eth0 ), please check!\n"},
        {{"bar_test", "eth0", "10", "-1"}, {}, ""},
        {{"bar_test", "eth0", "2147483648", "1"}, {}, ""},
        {{"bar_test", "eth0", "1", "1"}, [] { sim_info().bar_sum_delta = 1; }, "0th test failed, will exit!!.\n"},
    };
    EXPECT_FAILURES(cases);
    // The refusal comes before any module-5 request, so only the start's query is journaled.
    auto refused = run({"bar_test", "eth0", "10", "-1"});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.requests.size(), 1u);   // only the start's OS-type query
}

TEST_F(Query, BarTestComparesTheLowSixteenBitsOfTheSum)
{
    // 2036 × 255 = 519180 = 0x7EC0C. The byte sum overflows 16 bits, which is why only its low 16
    // bits (0xEC0C here) can be compared.
    std::vector<uint8_t> ff(2036, 0xFF);
    EXPECT_EQ(sum_func(ff.data(), uint16_t(ff.size())), 0x7EC0Cu);
    // A card whose sum differs only above bit 15 passes; one that differs below fails.
    auto high = run({"bar_test", "eth0", "2", "1"}, [] { sim_info().bar_sum_delta = 0x10000; });
    EXPECT_EQ(high.status, 0) << high.out;
    auto low = run({"bar_test", "eth0", "1", "1"}, [] { sim_info().bar_sum_delta = -1; });
    EXPECT_EQ(low.status, 1);
    EXPECT_TRUE(has(low.out, "local sum: 0x")) << low.out;
}

// Only a non-empty run of decimal digits up to 2147483647 gives 0. A sign, a space, a letter, an
// empty string or an overflow gives -1. The value is checked only on success.
TEST(ConvertToInt, AcceptsOnlyDecimalDigitsThatFit)
{
    struct {
        const char *text;
        int ret;
        int value;
    } cases[] = {{"0", 0, 0}, {"2147483647", 0, 2147483647}, {"2147483648", -1, 0}, {"-1", -1, 0},
                 {"", -1, 0},  {"12a", -1, 0},                 {"+3", -1, 0},         {" 3", -1, 0}};
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(convert_to_int(c.text, &v), c.ret) << c.text;
        if (c.ret == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
