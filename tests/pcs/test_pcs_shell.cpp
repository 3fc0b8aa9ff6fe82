// The PCS rows of the shell, end to end over the simulated card.
#include "qy_harness.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"

#include <gtest/gtest.h>

namespace {

// Runs qytool's shell on eth0 with four command lines and a setup lambda that resets both
// simulated models and seeds quad 0's registers, then searches the printed output. One lane is
// marked valid, and the PCS summary and the lane debug view are printed from the seeded words. A
// serdes status show on the unmarked first lane of quad 1 prints only its failure line.
TEST(PcsShell, FieldEngineerMarksALaneAndShowsThePcs)
{
    qy_temp_dir dir;
    auto r = qy_run_qytool({"shell", "eth0"},
                           "HalPcsLaneValidInfoSet 0 0 1\nCmdkPcsInfoShow 0\nCmdkPcsEthLaneDebugInfoShow 0 0\n"
                           "CmdkPcsLaneSdsStatusShow 0 1\n",
                           dir.path(), [] {
                               // Both models are reset before seeding, so only the words set here
                               // can reach the output.
                               sim_regs_reset();
                               sim_pcsmac_reset();
                               sim_regs_set(0, 0x100008, 0x2);       // lane 0 RS528
                               sim_regs_set(0, 0x10000C, 0x1);       // 5G/10G/25G
                               sim_regs_set(0, 0x100010, 0x11);
                               sim_regs_set(0, 0x100014, 0x11);
                               sim_regs_set(0, 0x100050, 3);
                               sim_regs_set(0, 0x13000C, 0x1F);      // RS alignment
                               sim_regs_set(0, 0x130014, 4);
                           });
    EXPECT_EQ(r.status, 0) << r.err;
    // The summary row comes from the seeded words: FEC value 2 prints as Rs528, speed value 1 as
    // 5G/10G/25G, and the link word 3 fills the last column.
    EXPECT_NE(r.out.find("  Lane   TxPathEn/RxPathEn     TxCfgEn/RxCfgEn    PortMode     FecMode       Speed"
                         "   Loop(local/LL/PreGear/Remote)  LinkStatus\n"
                         "     0           1/      1           1/      1          1X       Rs528  5G/10G/25G"
                         "           0     0     0     0    0x       3\n"),
              std::string::npos)
        << r.out;
    // The debug view reads the RS alignment word 0x1F and the corrected count 4 from quad 0's
    // 0x130000 block; nothing seeded the uncorrected count, so it prints 0.
    EXPECT_NE(r.out.find("AlignStatus:0x1f\nFecCorrectedCnt:4\nFecUnCorrectedCnt:0\nLinkStatus:0x3\n"),
              std::string::npos)
        << r.out;
    // Quad 1's first lane is not marked: the show prints only the failure line.
    EXPECT_EQ(r.out.find("udEcpcsId:1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CmdkPcsLaneSdsStatusShow Error,Line:"), std::string::npos) << r.out;
}

} // namespace
