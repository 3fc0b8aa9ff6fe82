// The card reset end to end on a fake PCI tree: the driver's device record,
// the card's notice, removals, the root port's link through a fake setpci
// and the rescan, on the virtual clock.
#include "qy_cmd_test.h"
#include "sim_card.h"
#include "sim_reset.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests share the PCI tree built in the simulated root. tree_in and trace_in take the directory as
// a parameter so that loop cases can each use their own temporary directory.
class Reset : public QyCmdTest {
protected:
    // Root port 0000:80:01.0 above the card 0000:81:00.x (function 0 with
    // VFs), a function on another domain that shares bus and device
    // numbers, an unrelated device and a switch upstream port.
    std::function<void()> tree(const std::function<void()> &more = {}) { return tree_in(dir, more); }
    // The trace path is copied into the lambda because the setup runs after this function has
    // returned. The third argument of sim_pci_device_create gives a device's starting
    // sriov_numvfs; the later checks read back 4 and 2.
    static std::function<void()> tree_in(const qy_temp_dir &d, const std::function<void()> &more)
    {
        std::string trace = d / "trace.txt";
        return [trace, more] {
            const std::string &root = sim_script().sys_root;
            sim_pci_device_create(root, "0000:80:01.0", -1, "0000:81");
            sim_pci_device_create(root, "0000:81:00.0", 4);
            sim_pci_device_create(root, "0000:81:00.1", 0);
            sim_pci_device_create(root, "0000:81:00.2");
            sim_pci_device_create(root, "10000:81:00.0", 2);
            sim_pci_device_create(root, "0000:82:00.0");
            sim_pci_device_create(root, "0000:7f:00.0");
            // setpci is replaced by sim_reset_setpci, and the trace path is set, so setpci calls,
            // removals and returns are written to trace.txt.
            sim_program_set("setpci", sim_reset_setpci);
            sim_reset_card().trace_path = trace;
            if (more)
                more();
        };
    }
    std::vector<std::string> trace_lines(const std::string &prefix = "") { return trace_in(dir, prefix); }
    // Returns the trace lines that contain prefix; an empty prefix keeps every line.
    static std::vector<std::string> trace_in(const qy_temp_dir &d, const std::string &prefix)
    {
        std::vector<std::string> out;
        std::istringstream in(qy_read_file(d / "trace.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.find(prefix) != std::string::npos)
                out.push_back(line);
        return out;
    }
};

TEST_F(Reset, RemovesTheCardTogglesTheLinkAndRescans)
{
    auto r = run({"reset", "eth0", "level", "3"}, tree());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "qytool_reset_info: [qytool_qyvara_reset_process]")) << r.out;
    EXPECT_TRUE(has(r.out, "] qyvara starts reset...\n")) << r.out;
    EXPECT_TRUE(has(r.out, "] rp 0000:80:01.0 has changed DL_NoActive state.\n")) << r.out;
    EXPECT_TRUE(has(r.out, "] rp 0000:80:01.0 has changed DL_Active state.\n")) << r.out;
    EXPECT_TRUE(has(r.out, "] qyvara reset finish and success!\n")) << r.out;

    // Driver operation 2, then the notice {8, 20000}.
    ASSERT_GE(r.requests.size(), 3u);
    // The card's notice is two little-endian words: 8 and 0x4e20 = 20000. The debug log later
    // shows that value as reset_delaytime in ms.
    EXPECT_EQ(r.requests[1].module, SIM_DRIVER_OP_MODULE(2));
    EXPECT_EQ(r.requests[2].payload, qy_hex("08000000 204e0000"));

    // Only the card's device left with the link, on its own domain, and came back.
    std::vector<std::string> removed;
    // Keeps the device name after "removed ", which is 8 characters long.
    for (const auto &l : trace_lines(" removed "))
        removed.push_back(l.substr(l.find("removed ") + 8));
    // Only the three 0000:81:00.x functions are removed. 10000:81:00.0 shares the bus and device
    // numbers but is on another domain, and 82 and 7f are unrelated.
    EXPECT_EQ(removed, (std::vector<std::string>{"0000:81:00.0", "0000:81:00.1", "0000:81:00.2"}));
    EXPECT_EQ(trace_lines(" back ").size(), 3u);
    // The card's function 0 had its VFs set to zero before it was removed. The other-domain
    // function keeps "2" and its remove file stays unwritten.
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/devices/0000:81:00.0/sriov_numvfs")[0], '0');
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/devices/0000:81:00.1/sriov_numvfs"), "0\n");
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/devices/10000:81:00.0/sriov_numvfs"), "2\n");
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/devices/10000:81:00.0/remove"), "");
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/rescan"), "1");

    // The setpci argument vectors, and 80 virtual seconds with the link down
    // (the command starts after the one-second wait for the receive thread).
    std::vector<std::string> setpci = trace_lines(" setpci ");
    // Each line starts with the virtual second of the call. At second 1 the tool reads Link
    // Control (0x10) and Link Status (0x12), writes 0x50 (the 0x40 it read plus the Link Disable
    // bit 0x10), then reads both again. At second 81 it writes 0x40 back and reads both once more.
    std::vector<std::string> expect = {
        "1 setpci -s 0000:80:01.0 CAP_EXP+0x10.w",       "1 setpci -s 0000:80:01.0 CAP_EXP+0x12.w",
        "1 setpci -s 0000:80:01.0 CAP_EXP+0x10.w=0x50",  "1 setpci -s 0000:80:01.0 CAP_EXP+0x10.w",
        "1 setpci -s 0000:80:01.0 CAP_EXP+0x12.w",       "81 setpci -s 0000:80:01.0 CAP_EXP+0x10.w",
        "81 setpci -s 0000:80:01.0 CAP_EXP+0x12.w",      "81 setpci -s 0000:80:01.0 CAP_EXP+0x10.w=0x40",
        "81 setpci -s 0000:80:01.0 CAP_EXP+0x10.w",      "81 setpci -s 0000:80:01.0 CAP_EXP+0x12.w",
    };
    EXPECT_EQ(setpci, expect);

    // Debug lines in the reset log; nothing left in the working directory.
    std::string log = qy_read_file(dir / "log/qytool_reset_debug.log");
    EXPECT_TRUE(has(log, "qytool reset debug info")) << log;
    EXPECT_TRUE(has(log, "] dev_info, domain:bus:device.func = 0000:81:00.0\n")) << log;
    EXPECT_TRUE(has(log, "] rp_info, domain:bus:device.func = 0000:80:01.0\n")) << log;
    EXPECT_TRUE(has(log, "reset_delaytime = 20000 ms\n")) << log;
    EXPECT_TRUE(has(log, "] disable before, rp link ctrl reg value=0x40\n")) << log;
    EXPECT_TRUE(has(log, "] enable after, rp link status reg value=0x2011\n")) << log;
    EXPECT_NE(access((dir / "reg_value.txt").c_str(), F_OK), 0);
}

// Behind a switch only the upstream port 7f:00.0 is removed. The card's VF count is left at 4. The
// root port is moved to 82, which has no bus below it, so that check is skipped.
TEST_F(Reset, BehindASwitchOnlyTheUpstreamPortIsRemoved)
{
    auto r = run({"reset", "eth0", "level", "3"}, tree([] {
                     sim_reset_card().behind_switch = 1;
                     sim_reset_card().swusp = {0, 0x7f, 0, 0};
                     // no bus below the root port: that check is skipped
                     sim_reset_card().rp = {0, 0x82, 0, 0};
                 }));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "] swusp 0000:7f:00.0 remove success.\n")) << r.out;
    std::vector<std::string> removed = trace_lines(" removed ");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_TRUE(has(removed[0], "0000:7f:00.0"));
    EXPECT_EQ(qy_read_file(dir / "root/sys/bus/pci/devices/0000:81:00.0/sriov_numvfs"), "4\n");
}

// Two VFs of 81:00.0 are added and tied to it through vf_of. Two "vf gone" lines appear, yet the
// removal list is still the same three functions, so the VFs were not removed one by one.
TEST_F(Reset, VfsSharingThePfsDeviceNumberAreGoneBeforeTheRemovals)
{
    auto r = run({"reset", "eth0", "level", "3"}, tree([] {
                     const std::string &root = sim_script().sys_root;
                     sim_pci_device_create(root, "0000:81:00.4");
                     sim_pci_device_create(root, "0000:81:00.5");
                     sim_reset_card().vf_of = {{"0000:81:00.4", "0000:81:00.0"}, {"0000:81:00.5", "0000:81:00.0"}};
                 }));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(trace_lines(" vf gone ").size(), 2u);
    std::vector<std::string> removed;
    for (const auto &l : trace_lines(" removed "))
        removed.push_back(l.substr(l.find("removed ") + 8));
    EXPECT_EQ(removed, (std::vector<std::string>{"0000:81:00.0", "0000:81:00.1", "0000:81:00.2"}));
    EXPECT_TRUE(has(r.out, "] qyvara reset finish and success!\n")) << r.out;
}

// Once a function has been removed, a later failure still brings the link
// up and rescans, so the card is not left away from the host.
TEST_F(Reset, AFailureAfterARemovalStillBringsTheCardBack)
{
    // In the first case the last remove file is replaced by a directory, so the write to it fails.
    // In the second the link never reports going down.
    struct {
        const char *what;
        std::function<void()> script;
        const char *printed;
    } cases[] = {
        {"the last removal fails",
         [] {
             std::string remove = sim_script().sys_root + "/sys/bus/pci/devices/0000:81:00.2/remove";
             unlink(remove.c_str());
             mkdir(remove.c_str(), 0755);
         },
         "dev 0000:81:00.2 remove error!\n"},
        {"the link never goes down", [] { sim_reset_card().link_stuck = true; },
         "the rp link status reg value has not changed for a long time, err!\n"},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh directory, so neither the sysfs files nor the trace carry over
        // from the case before.
        qy_temp_dir d;
        auto r = qy_run_qytool({"reset", "eth0", "level", "3"}, "", d.path(), tree_in(d, c.script));
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.what << "\n" << r.out;
        EXPECT_FALSE(has(r.out, "reset finish and success")) << c.what << "\n" << r.out;
        // Link Disable cleared, then the rescan.
        std::vector<std::string> setpci = trace_in(d, "CAP_EXP+0x10.w=");
        ASSERT_FALSE(setpci.empty()) << c.what;
        EXPECT_TRUE(has(setpci.back(), "CAP_EXP+0x10.w=0x40")) << c.what << ": " << setpci.back();
        EXPECT_EQ(qy_read_file(d / "root/sys/bus/pci/rescan"), "1") << c.what;
        EXPECT_TRUE(has(r.out, "start rescan device...\n")) << c.what << "\n" << r.out;
    }
}

TEST_F(Reset, Failures)
{
    // Every case must end with status 1. The first two are command line errors; the rest script a
    // single fault into the card, the tree or setpci.
    struct {
        std::vector<std::string> words;
        std::function<void()> script;
        const char *printed;
    } cases[] = {
        {{"reset", "eth0", "level", "2"}, {}, "the parameter of qyvara reset should be (qytool reset eth0 level 3)"},
        {{"reset", "eth0", "level"}, {}, "For more information run qytool -h\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().dev_info_done = false; },
         "dev_info_get msg ioctl to kernel failed!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().notice_status = 1; },
         "qyvara_reset msg send to riscv failed!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().rp = {0, 0x82, 0, 0}; },
         "qytool_reset_err: [rp_pcibus_get]"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().pf = {0, 0x83, 0, 0}; },
         "No device found, error!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().link_stuck = true; },
         "the rp link status reg value has not changed for a long time, err!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().setpci_write_fails = true; },
         "rp link ctrl reg set faild!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().setpci_read_garbage = true; },
         "can not get (0000:80:01.0 CAP_EXP+0x10.w) reg_value from setpci, error!\n"},
        {{"reset", "eth0", "level", "3"}, [] { sim_reset_card().card_returns = false; },
         "the eth0 device path has not find for a long time, err!\n"},
    };
    for (const auto &c : cases) {
        qy_temp_dir d;
        auto r = qy_run_qytool(c.words, "", d.path(), tree_in(d, c.script));
        EXPECT_EQ(r.status, 1) << c.printed << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
        // The Link Status wait gives up after 120 virtual seconds.
        if (has(c.printed, "for a long time, err!") && has(c.printed, "rp link")) {
            EXPECT_TRUE(has(trace_in(d, " setpci ").back(), "122 setpci")) << trace_in(d, " setpci ").back();
        }
    }
}

} // namespace
