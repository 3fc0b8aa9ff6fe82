// The shell's port-manager and SerDes rows end to end: qytool's shell on the
// simulated card, lines typed at "qyspm> ".
#include "qy_harness.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"
#include "sim_sds.h"
#include "ushell.h"

#include <gtest/gtest.h>

namespace {

TEST(SpmShell, TheTableHasItsTwentyTwoRowsInOrder)
{
    // The names are compared position by position, so a reordered or inserted row fails this test
    // even when every name still exists.
    const char *const names[] = {"help", "-h", "SerdesLaneCfgValid", "RdlMacLaneValidInfoSet",
                                 "HalPcsLaneValidInfoSet", "dbg_spm_port_valid_set", "CmdkMacShow", "CmdkPcsInfoShow",
                                 "CmdkMacCntShowAll", "CmdkMacCntClrAll", "spm_port_mac_stats_get_tiny",
                                 "spm_port_flow_ctrl_get_tiny", "RdlMacIntStatusShow", "CmdkPcsLaneSdsStatusShow",
                                 "HalPcsEthLaneSerdesFreqShow", "SdsDbgLaneShowAllStat", "SdsDbgLaneHistRate",
                                 "SdsDbgLaneHistBer", "SdsDbgLaneRegDump", "SdsDbgLaneTxFreqMeter",
                                 "SdsDbgLaneRxFreqMeter", "CmdkPcsEthLaneDebugInfoShow"};
    auto table = spm_command_table();
    // ASSERT rather than EXPECT: if the table were longer than the list, the loop below would read
    // past the end of names.
    ASSERT_EQ(table.size(), std::size(names));
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ(table[i].name, names[i]) << i;
}

TEST(SpmShell, OperatorMarksAPortAndReadsItsLaneAndMac)
{
    qy_temp_dir dir;
    // The first line has no port and draws the parameter-count message; 256 draws "phyport max num
    // is 9"; the first meter read comes before the lane is marked; the last command is absent from
    // the table.
    const char *input = "spm_port_flow_ctrl_get_tiny\n"
                        "dbg_spm_port_valid_set 256\n"
                        "dbg_spm_port_valid_set 8\n"
                        "spm_port_flow_ctrl_get_tiny 8\n"
                        "spm_port_mac_stats_get_tiny 9\n"
                        "SdsDbgLaneTxFreqMeter 0 8\n"
                        "SerdesLaneCfgValid 0 8\n"
                        "SdsDbgLaneTxFreqMeter 0 8\n"
                        "CmdkSerdesShowCfg 0\n";
    // Runs in the child before the platform is installed; the 644531250 expected below is one of
    // the values given to sim_sds_meters here.
    auto r = qy_run_qytool({"shell", "eth0"}, input, dir.path(), [] {
        sim_regs_reset();
        sim_pcsmac_reset();
        sim_sds_reset();
        sim_sds_install();
        sim_sds_meters(8, 156250000, 644531250, 644531250);
    });
    // Zero despite the refused and unknown commands: the shell prints those errors and goes on
    // reading lines.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("parameters number of func should be 1!\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("phyport max num is 9\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("phyport 8, fc_mode 0x1, send_xon 0x0, fwd_pause_frame 0x0, avoid_dead_lock 0x0, "
                         "pause_time 0|0|0|0|0|0|0|0\n"),
              std::string::npos)
        << r.out;
    // Port 9 is not a port of its own: the counters print as zeros.
    EXPECT_NE(r.out.find("phyport not valid, phyport 9\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rx_total\t\t\t\t: 0\n"), std::string::npos) << r.out;
    // The meter answers only once the lane is marked configured.
    size_t marked = r.out.find("Txword");
    ASSERT_NE(marked, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("644531250", marked), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("command not found!\n"), std::string::npos) << r.out;
}

} // namespace
