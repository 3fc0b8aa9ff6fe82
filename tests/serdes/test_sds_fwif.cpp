// The lane microcontroller: image load, restart, revision, CRC, SRAM test
// and the mailbox with its fault paths, on the simulated lane.
#include "qy_platform.h"
#include "sds_lane_fixture.h"

namespace {

using Fwif = SdsLane;

TEST_F(Fwif, FirmwareProcessLoadsRestartsAndChecks)
{
    // At the default level 2, a successful load, restart and check prints nothing and returns 0.
    std::string out = captured([] { EXPECT_EQ(hal_cpu_lane_fwif(0, 2, 17), 0); });
    EXPECT_EQ(out, "");
    // Every image word went to its SRAM word, in order.
    auto writes = sim_sds_log();
    size_t first = 0;
    // This finds the first write to the SRAM base, where the image copy begins.
    while (first < writes.size() && writes[first].addr != ip(2, 0x400000))
        ++first;
    // Asserting here stops the sampled loop from indexing past the log.
    ASSERT_LT(first + SDS_FW_CODE_WORDS, writes.size());
    // Every 997th word is sampled to keep the check short while spanning the whole image.
    for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; i += 997) {
        EXPECT_EQ(writes[first + i].addr, ip(2, 0x400000 + 4 * i));
        EXPECT_EQ(writes[first + i].value, fw_code[i]);
    }
    // Two mailbox commands are sent, opcode 2 before opcode 1.
    EXPECT_EQ(sim_sds_opcodes(2), (std::vector<uint32_t>{2, 1}));
    // In order: reset pulse, uC held with host access, loading mode, the
    // image, normal mode, restart, revision, CRC with its parameter.
    std::vector<mark> marks = {{0xd0, 0xd4, "por", 1},
                               {0xdc, 0xe0, "devctl", 0x1F},
                               {0x400000, 0x400000 + 4 * SDS_FW_CODE_WORDS, "sram"},
                               {0x430100, 0x430104, "uc", 1},
                               {0x430404, 0x430408, "ctl", 0x300}};
    // The mailbox marks are appended so their writes interleave with the register writes in one
    // trace.
    for (const mark &m : mailbox_marks())
        marks.push_back(m);
    EXPECT_EQ(write_trace(2, marks),
              (std::vector<std::string>{"por0", "por1", "devctl1", "uc1", "ctl256", "devctl31", "sram", "devctl1",
                                        "ctl0", "uc1", "uc0", "result", "op2", "result", "valid", "param", "op1"}));
    EXPECT_EQ(sim_sds_peek(2, 0x430100) & 1, 0u);          // uC running
    EXPECT_EQ(sim_sds_peek(2, 0x430404) & 0x300, 0u);      // host access and pause cleared
    EXPECT_EQ(sim_sds_peek(2, 0xdc) & 0x1F, 1u);           // device control back to normal
}

TEST_F(Fwif, CorruptedSramFailsTheCrc)
{
    sim_sds_sram_fault(4, 0x100);
    std::string out = captured([] { EXPECT_EQ(hal_cpu_lane_fwif(0, 4, 17), -1); });
    // crc:4294967295 is -1 printed as unsigned 32 bits, while sram:0 reports the SRAM check as
    // passing.
    EXPECT_EQ(out, "fw.crc_res ERROR.(0x1d != 0xf3)\nserdesLane4 FW Sram or CRC ERROR(sram:0, crc:4294967295).\n");
}

TEST_F(Fwif, InfoLinesAtLevelZero)
{
    g_udSdsPrntLv.store(0);
    std::string out = captured([] {
        hal_pexa_cfgFwifLoadPre(0, 0);
        hal_pexa_cfgFwifLoad(0, 0);
        hal_pexa_cfgFwifRestart(0, 0);
        hal_pexa_cfgFwifRdrev(0, 0);
        EXPECT_EQ(hal_pexa_cfgFwifChkCrc(0, 0), 0);
    });
    EXPECT_NE(out.find("#INFO: Lane0 uC firmware loaded\n#INFO: Lane0 uC restarted\n"), std::string::npos);
    EXPECT_NE(out.find("#INFO: fw.rev: 64130\n"), std::string::npos);
    EXPECT_NE(out.find("#INFO: fw.crc_res: f3\n"), std::string::npos);
    // The wait triple printed for the opcode 2 command is 250 us, 2 us and 500 us.
    EXPECT_NE(out.find("#INFO: chip0_lane0 opcode:2, fw.status:0, wait:(250us, 2us, 500us).\n"), std::string::npos);
}

TEST_F(Fwif, BusyByteThatNeverClearsIsPolled101Times)
{
    sim_sds_fw_fault(1, SIM_SDS_FW_BUSY_STUCK);
    g_udSdsPrntLv.store(1);
    std::string out = captured([] { hal_pexa_cfgFwifSendCmd(0, 1, 2, 10000); });
    // The warning is printed once, though the status is polled 101 times before the command byte
    // is still written.
    EXPECT_EQ(count_of(out, "HOKU_FWIF_STATUS_FW_BUSY"), 1u);
    EXPECT_NE(out.find("#WARNING: lane_1 op_2 HOKU_FWIF_STATUS_FW_BUSY(0x63)\n"), std::string::npos);
    // 101 busy polls before the command byte is written.
    auto log = sim_sds_log();
    size_t polls = 0;
    for (const sim_sds_access &a : log) {
        // Counting stops at the first write to the command register.
        if (a.addr == ip(1, SDS_REG_CMD) && a.op == 1)
            break;
        polls += a.addr == ip(1, SDS_REG_STATUS);
    }
    EXPECT_EQ(polls, 101u);
    EXPECT_EQ(sim_sds_opcodes(1), std::vector<uint32_t>{2});
}

TEST_F(Fwif, LostAcknowledgeRestartsAtPoll5000AndFailsAt10001)
{
    sim_sds_fw_fault(3, SIM_SDS_FW_NO_ACK);
    sim_sds_poke(3, SDS_REG_CMD_RESULT, 0x91);   // an older command's answer
    // Without an acknowledge, the stale 0x91 from the result register comes back as the return
    // value, and the error flag is set.
    std::string out = captured([] { EXPECT_EQ(hal_pexa_cfgFwifSendCmd(0, 3, 22, 10000), 0x91u); });
    EXPECT_EQ(out, "#WARNING: chip0_lane3 opcode:22, ack timeout, wait:(250us, 10000us) try UcRestart...\n"
                   "#ERROR: HOKU_FWIF_STATUS_FW_ERROR(lane_3 op_22 wait ack timeout,op:0x0)\n");
    EXPECT_EQ(hal_pexa_getFwifError(0, 3), 1u);

    // Status reads: 1 busy poll, 10,000 acknowledge polls (the 10,001st
    // gives up before reading), then one completion poll (nothing is busy).
    auto log = sim_sds_log();
    std::vector<uint32_t> cmd_writes;
    size_t status_reads = 0, reads_before_restart = 0;
    bool restarted = false;
    for (const sim_sds_access &a : log) {
        if (a.addr == ip(3, SDS_REG_STATUS) && a.op == 0)
            ++status_reads;
        if (a.addr == ip(3, SDS_REG_UC_RESET) && a.op == 1 && !restarted) {
            restarted = true;
            reads_before_restart = status_reads;
        }
        if (a.addr == ip(3, SDS_REG_CMD) && a.op == 1)
            cmd_writes.push_back(a.value & 0xFF);
    }
    // The restart falls after one busy poll plus 4999 acknowledge polls. The command 22 is written
    // again after the restart, followed by two 0 writes.
    EXPECT_EQ(reads_before_restart, 1u + 4999u);
    EXPECT_EQ(cmd_writes, (std::vector<uint32_t>{22, 22, 0, 0}));
    EXPECT_EQ(status_reads, 1u + 10000u + 1u);

    // The AN/LT verdict is not taken from the stale register.
    captured([] { EXPECT_EQ(hal_pexa_getAnltResults(0, 3), 0u); });
    sim_sds_fw_fault(3, SIM_SDS_FW_OK);
    captured([] { EXPECT_EQ(hal_pexa_getAnltResults(0, 3), 1u); });
    EXPECT_EQ(hal_pexa_getFwifError(0, 3), 0u);
}

struct wait_case {
    // Timeout and late_us are microseconds, and a late_us of 0 means no delayed completion. The
    // waited field is the total that must appear in the printed wait.
    uint32_t timeout, late_us;
    const char *warning;   // nullptr: none
    uint32_t waited;
};

class FwifWait : public SdsLane, public testing::WithParamInterface<wait_case> {};

TEST_P(FwifWait, CompletionWait)
{
    const wait_case &c = GetParam();
    // Execution time is set to 0 so that only the late fault, when given, delays completion.
    sim_sds_fw_exec_us(0, 0);
    if (c.late_us)
        sim_sds_fw_fault(0, SIM_SDS_FW_LATE, c.late_us);
    g_udSdsPrntLv.store(0);
    std::string out = captured([&] { hal_pexa_cfgFwifSendCmd(0, 0, 8, c.timeout); });
    EXPECT_EQ(out.find("HOKU_FWIF_STATUS_FW_TIMEOUT") != std::string::npos, c.warning != nullptr) << out;
    char wait[64];
    snprintf(wait, sizeof wait, "us, %uus).\n", c.waited);
    EXPECT_NE(out.find(wait), std::string::npos) << out;
}

// In the 10000 us cases the wait grows in 500 us steps, so the first step reports 500 and the
// limit reports 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FwifWait,
    testing::Values(wait_case{0, 0, nullptr, 0},              // reads once, never warns
                    wait_case{10000, 0, nullptr, 500},        // done at the first step
                    wait_case{10000, 9600, "warn", 10000},    // seen complete on the last step: still warns
                    wait_case{10000, 100000, "warn", 10000},  // never done in time
                    wait_case{10, 1000, "warn", 10}));        // a step of at least 1 us: the wait ends

TEST_F(Fwif, ParameterAndResultPacking)
{
    const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    // The bytes are packed low byte first into 16-bit words. The odd seventh byte sits alone as
    // 0x0007, and 0x4301EC is set to 1.
    hal_pexa_cfgFwifWriteParams(0, 0, seven, 7);
    EXPECT_EQ(sim_sds_peek(0, 0x4301F0), 0x0201u);
    EXPECT_EQ(sim_sds_peek(0, 0x4301F4), 0x0403u);
    EXPECT_EQ(sim_sds_peek(0, 0x4301F8), 0x0605u);
    EXPECT_EQ(sim_sds_peek(0, 0x4301FC), 0x0007u);
    EXPECT_EQ(sim_sds_peek(0, 0x4301EC), 1u);
    for (uint32_t k = 0; k < 4; ++k)
        sim_sds_poke(0, 0x4301C0 + 4 * k, 0xA0B0 + k);
    uint8_t r[8];
    // The 0xEE prefill proves that reading 7 bytes leaves r[7] untouched.
    memset(r, 0xEE, sizeof r);
    hal_pexa_cfgFwifReadResults(0, 0, r, 7);
    EXPECT_EQ(std::vector<uint8_t>(r, r + 8), (std::vector<uint8_t>{0xB0, 0xA0, 0xB1, 0xA0, 0xB2, 0xA0, 0xB3, 0xEE}));
}

TEST_F(Fwif, SramWithEveryWordWrong)
{
    sim_sds_sram_fault(5, 0x1);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { EXPECT_EQ(hal_pexa_cfgFwSramChk(0, 5), -1); });
    // Four patterns print 20 mismatches each. Offset 0x4c is word 19, the 20th, and the 21st
    // mismatch at 0x50 ends the pattern unprinted.
    EXPECT_EQ(count_of(out, "Check err"), 80u);
    EXPECT_NE(out.find("SDS Chip0 Lane5 Sram off:0x4c Check err(0xfffe != 0xffff):\n"), std::string::npos);
    EXPECT_EQ(count_of(out, "off:0x50 Check err"), 0u);   // the 21st mismatch ends the pattern
    EXPECT_NE(out.find("#INFO: Chip0 Lane5 sram check end: 4294967295(0:ok).\n"), std::string::npos);
    // Each pattern: all words written, 21 read.
    EXPECT_EQ(sim_sds_log().size(), size_t(4 * (SDS_FW_CODE_WORDS + 21)));
}

TEST_F(Fwif, SramDumpComparesWithTheImage)
{
    // A correct image is loaded, and then only word 5 is corrupted, so the dump must report
    // exactly one failure.
    for (uint32_t i = 0; i < SDS_FW_CODE_WORDS; ++i)
        sim_sds_poke(0, 0x400000 + 4 * i, fw_code[i]);
    sim_sds_poke(0, 0x400000 + 4 * 5, 0x12345678);
    g_udSdsPrntLv.store(0);
    std::string out = captured([] { hal_pexa_cfgFwifDumpSram(0, 0, 1); });
    EXPECT_EQ(count_of(out, "Chk Fail"), 1u);
    char line[128];
    snprintf(line, sizeof line, "#INFO: Lane0 uC Sram Chk Fail(offset:5, ramdata:0x12345678, fwcode:0x%x)\n",
             fw_code[5]);
    EXPECT_NE(out.find(line), std::string::npos);
    char head[64];
    snprintf(head, sizeof head, "\n00000000:%08x ", fw_code[0]);
    // The dump must begin with offset 00000000 followed by the first image word.
    EXPECT_EQ(out.rfind(head, 0), 0u);
}

TEST_F(Fwif, PlaceholderImageIsLabelled)
{
    if (!g_sdsFwCodeIsPlaceholder)
        GTEST_SKIP() << "a real image is built in";
    // The first image word must hold the placeholder marker value.
    EXPECT_EQ(fw_code[0], 0x504C4844u);
}

// On the system's own platform the lanes are a real card's: the placeholder
// never reaches their microcontrollers (the simulated card above takes it).
TEST_F(Fwif, PlaceholderImageIsRefusedOnACard)
{
    if (!g_sdsFwCodeIsPlaceholder)
        GTEST_SKIP() << "a real image is built in";
    // The simulated ops are saved and restored after the capture, so later tests run on the
    // simulator again.
    const qy_platform_ops *sim = qyp_ops();
    qyp_set_ops(qyp_system_ops());
    const T_SDS_LANE_CFG cfg{0, 17, 1, 0, 0x003EFC00, 0xFF, "25G"};
    std::string out = captured([&] {
        EXPECT_EQ(hal_cpu_lane_fwif(0, 2, 17), -1);
        EXPECT_EQ(CmdkSerdesLaneCfg(0, 2, &cfg), -1);
        EXPECT_EQ(hal_pexa_cfgFwifLoad(0, 2), -1);
    });
    qyp_set_ops(sim);
    const std::string line = "serdesLane2: the firmware image is a placeholder; build with QY_SDS_FW_IMAGE set to "
                             "the lane firmware image to load a card's lanes.\n";
    // Each of the three entry points refuses with the same line. No register is touched, and the
    // lane's valid flag and load count stay 0.
    EXPECT_EQ(out, line + line + line);
    EXPECT_TRUE(sim_sds_log().empty());
    EXPECT_EQ(g_atPexaDevMan[0].atLane[2].cfgValid, 0u);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[2].LdCnt, 0u);
}

} // namespace
