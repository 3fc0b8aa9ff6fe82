// einj, mac_info and link end to end on the simulated card.
#include "qy_cmd_test.h"
#include "sim_card.h"
#include "sim_info.h"

namespace {

// The plain QyCmdTest fixture, whose run, request and has serve every test here.
class CardInfo : public QyCmdTest {};

TEST_F(CardInfo, EinjSendsTheTwelveByteRequest)
{
    // The request is type 11 followed by the two values, each a little-endian 32-bit word: 0x3 and
    // 7.
    auto r = run({"einj", "eth0", "0x3", "7"});
    EXPECT_EQ(r.status, 0) << r.out;
    const qy_sent_request *q = request(r, 11);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->payload, qy_hex("0b000000 03000000 07000000"));
    EXPECT_TRUE(has(r.out, "ras_einj_msg: 11 0x3 0x7\n")) << r.out;
    EXPECT_TRUE(has(r.out, "RAS EINJ FINISH!!!\n")) << r.out;
}

TEST_F(CardInfo, EinjFailuresEndWithStatus1)
{
    // Each case lists every text the output must contain. The last case is refused before any
    // request because it gives one value instead of two.
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        std::vector<std::string> printed;
    } cases[] = {
        {{"einj", "eth0", "1", "2"}, [] { sim_info().einj_status = 5; },
         {"Invalid PARAM!!!\n", "qytool_ras_einj failed, ret=5!!!\n"}},
        {{"einj", "eth0", "1", "2"}, [] { sim_info().codes[11] = 6; },
         {"jvqy_tools_send_msg failed, ret=6!!!\n", "qytool_ras_einj failed, ret=6!!!\n"}},
        {{"einj", "eth0", "1"}, {}, {"The number of input parameters must be 2!"}},
    };
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, 1) << r.out;
        for (const auto &p : c.printed)
            EXPECT_TRUE(has(r.out, p)) << p << "\n" << r.out;
    }
}

TEST_F(CardInfo, MacInfoListsTheAddresses)
{
    // Two six-byte addresses. The request is just the type 9 as a 32-bit word.
    auto r = run({"mac_info", "eth0", "mac_info"}, [] {
        sim_info().macs = {{0x40, 0x30, 0xbb, 0xcc, 0xdd, 0xff}, {0x40, 0x30, 0xbb, 0xcc, 0xdd, 0x0e}};
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(request(r, 9)->payload, qy_hex("09000000"));
    EXPECT_TRUE(has(r.out, "mac_addr_get_reps.mac_addr_num = 2\nmac_addr[0]=40:30:bb:cc:dd:ff\n"
                           "mac_addr[1]=40:30:bb:cc:dd:0e\n"))
        << r.out;
}

TEST_F(CardInfo, MacInfoPrintsNoMoreThanTheAnswerHolds)
{
    // The card claims 12 addresses, but only indexes 0 to 9 are printed and nothing from 10 on.
    auto r = run({"mac_info", "eth0", "mac_info"}, [] { sim_info().mac_count = 12; });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "mac_addr[9]=")) << r.out;
    EXPECT_FALSE(has(r.out, "mac_addr[10]=")) << r.out;
}

TEST_F(CardInfo, MacInfoFailures)
{
    // A missing or wrong third word, a refusing status, a count of 0 and a failed send each end
    // with status 1 and their own message.
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        std::string printed;
    } cases[] = {
        {{"mac_info", "eth0"}, {}, "(qytool mac_info eth0 mac_info), please check!\n"},
        {{"mac_info", "eth0", "mac"}, {}, "For more information run qytool -h\n"},
        {{"mac_info", "eth0", "mac_info"}, [] { sim_info().mac_status = 1; }, "mac addr get failed!\n"},
        {{"mac_info", "eth0", "mac_info"}, [] { sim_info().mac_count = 0; },
         "mac addr get failed, mac_addr_get_reps.mac_addr_num = 0!\n"},
        {{"mac_info", "eth0", "mac_info"}, [] { sim_info().codes[9] = -8; }, "jvqy_tools_send_msg failed, ret=-8!\n"},
    };
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
    }
}

// Answers each ethtool call with "ETHTOOL" and the arguments after the program name. The output
// therefore shows which ethtool calls were made and in what order.
int fake_ethtool(const std::vector<std::string> &argv, std::string *out)
{
    std::string line = "ETHTOOL";
    for (size_t i = 1; i < argv.size(); ++i)
        line += " " + argv[i];
    *out += line + "\n";
    return 0;
}

// The whole expected output of link -m for a port without a module. It holds the card's
// operational and serdes sections, then the ethtool sections with the lines fake_ethtool writes
// for "eth0" and "-m eth0".
const char kNotPlugged[] =
    "\nOperational Info\n----------------\n\n"
    "plug_in                             : No\n"
    "rx_los                              : Yes\n"
    "tx_fault                            : Yes\n"
    "Physical state                      : LinkDown\n"
    "Speed                               : Unknown\n"
    "Width                               : Unknown\n"
    "\nSerdes Tuning Transmitter Info\n------------------------------\n\n"
    "Serdes TX parameters                : cn2    ,cn1    ,c0     ,cp1   \n"
    "Lane 0                              : 0      ,0      ,0      ,0     \n"
    "\nEthtool Info\n------------\n\nETHTOOL eth0\n"
    "\nEthtool -m Info\n---------------\n\nETHTOOL -m eth0\n";

TEST_F(CardInfo, LinkOfAPortWithoutModule)
{
    auto r = run({"link", "eth0", "-m"}, [] {
        sim_program_set("ethtool", fake_ethtool);
        sim_info().plugged = 0;
        // Every lane value is set to 0, matching the zeros in the expected serdes row.
        for (auto &l : sim_info().lanes)
            l = 0;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kNotPlugged);
}

TEST_F(CardInfo, LinkAsksThePhyPortThenTheCard)
{
    auto r = run({"link", "eth0", "--cable", "--read", "--page", "2", "--offset", "5", "--length", "200"}, [] {
        sim_program_set("ethtool", fake_ethtool);
        sim_script().phy_port = 3;
        sim_script().pcie_id = 0x0123;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_GE(r.requests.size(), 3u);
    // The second request asks the driver for the physical port, before the card request of type 13
    // that uses it.
    EXPECT_EQ(r.requests[1].module, SIM_DRIVER_OP_MODULE(4));
    const qy_sent_request *q = request(r, 13);
    ASSERT_NE(q, nullptr);
    // 2301 is the PCIe id 0x0123 little-endian and 03 is the physical port. Then come page 2 and
    // offset 5, and the requested length 200 goes out as 0x80 = 128.
    EXPECT_EQ(q->payload, qy_padded("0d000000 00000000 2301 03 01 02 05 80", 80));
    // Bytes from offset 5 to 5 + 128 − 1 = 132 are printed, so Byte[132] is the last one.
    EXPECT_TRUE(has(r.out, "page[2].Byte[5]                     : 0x25\n")) << r.out;
    EXPECT_TRUE(has(r.out, "page[2].Byte[132]")) << r.out;
    EXPECT_FALSE(has(r.out, "page[2].Byte[133]")) << r.out;
}

TEST_F(CardInfo, LinkKeepsCardDataWithinTheirFields)
{
    // A count past the 128-byte data area and texts that fill their fields.
    auto r = run({"link", "eth0", "--cable", "--read", "--length", "4"}, [] {
        sim_program_set("ethtool", fake_ethtool);
        // The card claims 200 bytes, but only the 128-byte data area is printed, Byte[0] to
        // Byte[127]. The 10-character speed is cut to its first 8, "25GBASE-", while the
        // 8-character width fills its field exactly.
        sim_info().eeprom_count = 200;
        sim_info().speed = "25GBASE-CR";
        sim_info().width = "2XLANES!";
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Speed                               : 25GBASE-\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Width                               : 2XLANES!\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Lane 1 ")) << r.out;
    EXPECT_FALSE(has(r.out, "Lane 2 ")) << r.out;
    EXPECT_TRUE(has(r.out, "page[0].Byte[127]")) << r.out;
    EXPECT_FALSE(has(r.out, "page[0].Byte[128]")) << r.out;
}

TEST_F(CardInfo, LinkFailures)
{
    // Each case carries its own status, since not every failure ends the command with 1. An empty
    // printed text checks only the status.
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        std::string printed;
        int status;
    } cases[] = {
        {{"link", "eth0"}, {}, "the parameter of port info get is NULL!\n", 1},
        {{"link", "eth0", "-x"}, {}, "Failed to parse arguments!\n", 1},
        {{"link", "eth0", "--cable", "--read", "--speed", "1"}, {}, "", 1},
        {{"link", "eth0", "-m"}, [] { sim_info().link_status = 2; }, "qytool_portInfo_get failed!\n", 1},
        {{"link", "eth0", "-m"}, [] { sim_script().phy_port_done = false; },
         "dev_info_get msg ioctl to kernel failed!\n", 1},
        // No ethtool on the machine: the sections are printed with the failure.
        {{"link", "eth0", "-m"}, {}, "system run failed!\n", 0},
    };
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
    }
    // The --speed case is run again to compare its stderr exactly with the usage line.
    auto usage = run({"link", "eth0", "--cable", "--read", "--speed", "1"});
    EXPECT_EQ(usage.err, "Usage: qytool --cable --read --page <page> --offset <offset> --length <length>\n");
}

} // namespace

namespace {

// Every one-request command against an answer of no bytes and against a
// send that fails with -1: both are failures, each with its own message,
// and nothing is printed as if the card had answered.
TEST(ToolsAnswers, EmptyAnswersAndFailedSendsAreFailures)
{
    // type is the request type the simulator is told to answer with no bytes, or to fail with -1.
    // send_failed is the text expected for the failed send, and success is a text that must appear
    // in neither run.
    struct {
        std::vector<std::string> words;
        uint32_t type;
        const char *send_failed;   // printed for the code -1
        const char *success;       // never printed
    } cases[] = {
        {{"sn_info", "eth0", "sn_info"}, 15, "sn_get_err: [qytool_sn_get_msg]", "sn="},
        {{"temp_info", "eth0", "chip_temp"}, 18, "temp_get_err: [qytool_temp_get_msg]", "current chip temperature"},
        {{"rdmacfg", "eth0", "get", "mcode_type"}, 20, "[error]: ioctl failed to send message, ret=-1!\n",
         "return ok"},
        {{"rdmacfg", "eth0", "set", "mcode_type=2"}, 19, "[error]: ioctl failed to send message, ret=-1!\n",
         "return ok"},
        {{"eeupdate", "eth0", "sn=ABCDEFGHIJKL"}, 6, "sn_mac_addr_send_err: [qytool_sn_mac_addr_send_msg]",
         "send success"},
        {{"einj", "eth0", "1", "2"}, 11, "ras_einj_err: [qytool_ras_einj_send]", "RAS EINJ FINISH"},
        {{"mac_info", "eth0", "mac_info"}, 9, "mac_addr_get_err: [qytool_mac_addr_get_msg]", "mac_addr_num ="},
        {{"log", "eth0", "all"}, 12, "boardType_get_err: [qytool_boardType_get_msg]", "log get finish"},
    };
    for (const auto &c : cases) {
        uint32_t type = c.type;
        // Each of the two runs gets its own empty folder, so files from one run cannot affect the
        // other.
        qy_temp_dir d1, d2;
        // reply_cut[type] = 0 cuts the card's answer to that type down to zero bytes.
        auto empty = qy_run_qytool(c.words, "", d1.path(), [type] { sim_script().reply_cut[type] = 0; });
        EXPECT_EQ(empty.status, 1) << c.words[0] << "\n" << empty.out;
        EXPECT_NE(empty.out.find("the card answered 0 bytes"), std::string::npos) << c.words[0] << "\n" << empty.out;
        EXPECT_EQ(empty.out.find(c.success), std::string::npos) << c.words[0] << "\n" << empty.out;

        auto failed = qy_run_qytool(c.words, "", d2.path(), [type] { sim_info().codes[type] = -1; });
        EXPECT_EQ(failed.status, 1) << c.words[0] << "\n" << failed.out;
        EXPECT_NE(failed.out.find(c.send_failed), std::string::npos) << c.words[0] << "\n" << failed.out;
        EXPECT_NE(failed.out.find("ret=-1!"), std::string::npos) << c.words[0] << "\n" << failed.out;
        // The failed send must not produce any text mentioning malloc.
        EXPECT_EQ(failed.out.find("malloc"), std::string::npos) << c.words[0] << "\n" << failed.out;
        EXPECT_EQ(failed.out.find(c.success), std::string::npos) << c.words[0] << "\n" << failed.out;
    }
}

} // namespace
