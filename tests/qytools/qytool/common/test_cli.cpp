// The command line as a user meets it: whole runs of qytool's entry point
// against the simulated card, each in its own process.
#include "qy_harness.h"
#include "qytool.h"
#include "sim_card.h"

#include <gtest/gtest.h>

namespace {

// This is the exact standard-error text, compared whole, of every refused command line.
const char kBadArgs[] = "qytool: bad command line argument(s)\nFor more information run qytool -h\n";

// Each test gets a fresh temporary directory. Every run starts qytool's entry point with the given
// words, standard input and a setup callback for the simulated card.
class QytoolCli : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_run_result run(const std::vector<std::string> &args, const std::function<void()> &setup = {},
                      const std::string &in = "")
    {
        return qy_run_qytool(args, in, dir.path(), setup);
    }
};

struct bad_case {
    std::vector<std::string> args;
};

// Every line here is refused before the card is touched. Each ends with status 1, the exact text
// on standard error, nothing on standard output and no recorded requests. A device word is taken
// only as an interface name or as a BDF with two colons and a dot.
TEST_F(QytoolCli, BadCommandLinesEndWithTheBadArgumentsText)
{
    const bad_case cases[] = {
        {{}},                               // no command
        {{"nosuch"}},                       // unknown command
        {{"-fwupdate", "eth0", "x"}},       // aliases match whole only
        {{"fw"}},                           // nor as a prefix
        {{"diag"}},                         // device word missing
        {{"diag", "eth0.5", "all"}},        // a dot but no colon: neither kind
        {{"diag", "81:00.0", "all"}},       // one colon: neither kind
    };
    for (const auto &c : cases) {
        auto r = run(c.args);
        // The printed argument list labels whichever row fails.
        std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.err, kBadArgs) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(r.requests.empty()) << what;
    }
}

TEST_F(QytoolCli, HelpListsEveryTextGeneralFirstAndPerCommandHelpComesBeforeTheDevice)
{
    auto all = run({"-h"});
    EXPECT_EQ(all.status, 0);
    // rfind with position 0 succeeds only at offset 0, so this checks that the general text opens
    // the output.
    EXPECT_EQ(all.out.rfind("NAME:\n    qytool\nSYNOPSIS:\n    qytool <command> <device> [OPTIONS]\n", 0), 0u);
    EXPECT_NE(all.out.find("    Qyvara toolkit support firmware update, hardware diagnosis, statistics, "
                           "register r/w/dump,\n    log collection, etc.\n"),
              std::string::npos);
    // prt_rv_bb's text is empty: a blank line between link's and show_os_status's texts.
    EXPECT_NE(all.out.find("--length 128\n\n\n    COMMAND:\n        show_os_status\n"), std::string::npos);
    // reset has no help text at all.
    EXPECT_EQ(all.out.find("        reset\n"), std::string::npos);
    EXPECT_NE(all.out.find("        NOT SUPPORTED\n"), std::string::npos);

    // "diag -h" succeeds without a device word, so per-command help is handled before the device
    // is looked for.
    auto diag = run({"diag", "-h"});
    EXPECT_EQ(diag.status, 0);
    EXPECT_EQ(diag.out.rfind("    COMMAND:\n        diag\n    SYNOPSIS:\n"
                             "        qytool diag <device> {all|vqm||pcie|np|pcsmac}\n",
                             0),
              0u)
        << diag.out;

    auto alias = run({"devmem", "--help"});
    EXPECT_EQ(alias.status, 0);
    // A command's help shows all of its aliases joined by '|'.
    EXPECT_NE(alias.out.find("regsmem|devmem"), std::string::npos);

    // A command with no help text prints nothing for -h and still exits with 0.
    auto reset = run({"reset", "-h"});
    EXPECT_EQ(reset.status, 0);
    EXPECT_EQ(reset.out, "");
    EXPECT_EQ(reset.err, "");

    auto ver = run({"--version"});
    EXPECT_EQ(ver.status, 0);
    EXPECT_EQ(ver.out, "*********QYTOOL_VERSION: 1.0-1*********\n");
}

// A BDF passes the command-line check but is refused during init for non-firmware commands, and
// the error comes on standard output.
TEST_F(QytoolCli, PciAddressIsOnlyForTheFirmwareCommands)
{
    auto r = run({"diag", "0000:81:00.0", "all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("qytools_err: [qytool_init]["), std::string::npos);
    EXPECT_NE(r.out.find("] The command does not yet support BDF type!\n"), std::string::npos);
}

TEST_F(QytoolCli, InterfaceNameOfSixteenCharactersIsRefused)
{
    // Sixteen characters are refused before any request is sent.
    auto r = run({"shell", "eth0123456789abc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("] Device name longer than 15 characters\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.requests.empty());

    // Fifteen characters is a valid name; this one is not the driver's.
    auto ok = run({"shell", "eth0123456789ab"}, [] { sim_script().ifaces = {"eth0123456789ab"}; });
    EXPECT_EQ(ok.status, 0) << ok.out;
}

TEST_F(QytoolCli, ShellCommandGoesThroughRegistrationOsQueryAndIntoTheShell)
{
    auto r = run({"shell", "eth0"}, [] {
        sim_script().pcie_id = 0x0203;
        sim_script().os_type = 1;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    // The OS-type query: {u32 0; u32 PCIe id} on module 39.
    ASSERT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.requests[0].module, 39u);
    EXPECT_EQ(r.requests[0].payload, qy_hex("00000000 03020000"));
}

TEST_F(QytoolCli, SecondToolOnTheDeviceIsRefusedByTheDriver)
{
    // The driver refuses a second registration with errno 16. qytool reports it and fails
    // registration with ret=1 before any request is sent.
    auto r = run({"shell", "eth0"}, [] { sim_script().other_tool_registered = true; });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("] ioctl error, first, check if the driver of eth0 is qyvarane, ret=-1, errno = 16!\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("] if so, check if qytool with the eth0 is running, not allowed another!\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("] jvqy_tools_event_info_register failed, ret=1!\n"), std::string::npos);
    EXPECT_TRUE(r.requests.empty());
}

TEST_F(QytoolCli, OsTypeQueryFailuresFailTheRegistration)
{
    // Each row breaks the OS-type query in one way, and each must surface both its own message and
    // the registration failure. A timeout and a channel code of -8 share the same message and
    // differ only in the printed code.
    struct os_case {
        const char *what;
        std::function<void()> setup;
        const char *expect;
    } cases[] = {
        {"status", [] { sim_script().os_status = 3; }, "] dev_pcieid send to riscv failed or check error!\n"},
        {"echo", [] { sim_script().os_echo_wrong = true; }, "] dev_pcieid send to riscv failed or check error!\n"},
        // a function whose PCIe id is 0 would find its echo in a cleared, empty answer
        {"empty answer", [] { sim_script().pcie_id = 0; sim_script().reply_cut[0] = 0; },
         "] dev_pcieid send to riscv failed or check error!\n"},
        {"timeout", [] { sim_script().os_silent = true; },
         "] BAR MSG OR VQ MSG ERR: time out, bar_or_vq_chan_ret = 6!\n"},
        {"code -8", [] { sim_script().channel_code_set = true; sim_script().channel_code = -8; },
         "] BAR MSG OR VQ MSG ERR: time out, bar_or_vq_chan_ret = -8!\n"},
        {"not done", [] { sim_script().relay_not_done = true; },
         "] the user message ioctl to kernel failed!\n"},
        {"ioctl", [] { sim_script().ioctl_fails = true; }, "] ioctl error,ret=-1!\n"},
    };
    for (const auto &c : cases) {
        auto r = run({"shell", "eth0"}, c.setup);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find("] jvqy_tools_event_info_register failed, ret=1!\n"), std::string::npos) << c.what;
    }
}

// A failed ioctl socket is reported along with socket init's -1. A failed generic netlink socket
// is checked only for its own message.
TEST_F(QytoolCli, SocketFailuresEndWithStatusOne)
{
    auto inet = run({"shell", "eth0"}, [] { sim_script().fail_inet_socket = true; });
    EXPECT_EQ(inet.status, 1);
    EXPECT_NE(inet.out.find("] Cannot get ioctl socket!\n"), std::string::npos);
    EXPECT_NE(inet.out.find("] jvqy_tools_socket_init failed, ret=-1!\n"), std::string::npos);

    auto genl = run({"shell", "eth0"}, [] { sim_script().fail_genl_socket = true; });
    EXPECT_EQ(genl.status, 1);
    EXPECT_NE(genl.out.find("] Cannot get generic netlink socket!\n"), std::string::npos);
}

TEST_F(QytoolCli, ReadyWaitRunningOutIsAFailureAfterTwentyOneSeconds)
{
    // Whether the family answer never comes or comes as an error, the ready wait gives up at 21
    // seconds and init fails with status 1.
    for (auto mode : {sim_family_mode::silent, sim_family_mode::error}) {
        auto r = run({"shell", "eth0"}, [mode] { sim_script().family_mode = mode; });
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("mts_err: [qytool_init]["), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("]wait_recv_ready_time = 21\n"), std::string::npos) << r.out;
    }
}

TEST_F(QytoolCli, CommandsNotInThisBuildSayTheyAreNotAvailable)
{
    // Whatever rows are pending, their handler says so and ends with status 1.
    auto r = qy_run_in_child(dir.path(), "", {}, []() -> int { qytool_cmd_not_available("bl1"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("the command bl1 is not available in this build!"), std::string::npos) << r.out;
}

} // namespace
