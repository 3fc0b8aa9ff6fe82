// The MAC rows of the shell, end to end: qytool's shell command on the
// simulated card, lines typed at "qyspm> ".
#include "qy_harness.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"

#include <gtest/gtest.h>

namespace {

TEST(MacShell, FieldEngineerMarksALaneAndShowsTheMacs)
{
    qy_temp_dir dir;
    // The last argument resets the simulated registers and preloads XMAC 0 before qytool starts.
    // The three typed lines show the MACs, mark lane 0, then show them again.
    auto r = qy_run_qytool({"shell", "eth0"}, "CmdkMacShow 0\nRdlMacLaneValidInfoSet 0 0 1\nCmdkMacShow 0\n",
                           dir.path(), [] {
                               sim_regs_reset();
                               sim_pcsmac_reset();
                               sim_regs_set(0, 0x44, 0x1C);   // XMAC 0 enabled, statistics on
                               sim_regs_set(0, 0x40, 0x4);    // 10G
                           });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string infoHead = "Type  MacId |\ten(rx,tx)\tspeed\tfec\tloop\tstatic\tcrc(rx,tx)\tadd_pad\tlink_fault"
                                 "\tmru\tmtu\trep_smac\tsmac\t\trstbit\n" +
                                 std::string(159, '-') + "\n";
    const std::string ptpHead = "Type  MacId |\tSpeed\tFecMod\tRxTsEn\tTxTsEn\tRxTsType\tTxTsType\tAmInsert\tTxDly\t\tRxDly\n" +
                                std::string(116, '-') + "\n";
    // Before the lane is marked the three tables are empty.
    size_t first = r.out.find(infoHead + ptpHead);
    ASSERT_NE(first, std::string::npos) << r.out;
    size_t second = r.out.find(infoHead, first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    std::string after = r.out.substr(second);
    // Once lane 0 is marked, both its XMAC and its CMAC get rows. The CMAC's registers were never
    // set, so it prints 40G for a zero speed field.
    EXPECT_NE(after.find(infoHead + "XMAC   00   |\t   1,1\t\t  10G\t   --\t0\t1\t   0,0\t\t0\t0\t\t0\t0\t0\t"
                                    "00:00:00:00:00:00\t0\n"
                                    "CMAC   00   |\t   0,0\t\t  40G\t   --\t0\t0\t   0,0\t\t0\t0\t\t0\t0\t0\t"
                                    "00:00:00:00:00:00\t0\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("XMAC   00   |\t   10G\t    --\t0\t0\t   SFD\t\t   SFD\t\t0\t+   0(   0.0000)\t+   0(   0.0000)\n"),
              std::string::npos)
        << after;
    // The CMAC's PTP row prints dashes for speed and FEC.
    EXPECT_NE(after.find("CMAC   00   |\t--\t--\t0\t0\t0\t\t"), std::string::npos) << after;
    // Every access went to register module 0 ("pcsmac").
    for (const auto &q : r.requests) {
        // Requests whose first payload byte is 5 are taken as register accesses, with the module
        // number in byte 4.
        if (q.payload.size() >= 8 && q.payload[0] == 5) {
            EXPECT_EQ(q.payload[4], 0);
        }
    }
}

TEST(MacShell, WrongWordCountIsTold)
{
    qy_temp_dir dir;
    auto r = qy_run_qytool({"shell", "eth0"}, "RdlMacIntStatusShow 0\n", dir.path());
    // A wrong word count only prints a message; the tool still exits with 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("parameters number of func should be 2!\n"), std::string::npos) << r.out;
}

} // namespace
