// The PCI road end to end: qytool against the simulated card's fake sysfs
// tree and its side of the BAR message channel, under the virtual clock.
// The road's poll thread runs until the process ends, so every run has a
// process of its own.
#include "qy_cmd_test.h"
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool.h"
#include "qytool_bar_chan.h"
#include "qytool_event.h"
#include "qytool_msg.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_mts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int setpci_ok(const std::vector<std::string> &argv, std::string *)
{
    return argv == std::vector<std::string>{"setpci", "-s", "0000:81:00.0", "4.w=0x146"} ? 0 : 1;
}

// Firmware request type 0x77: answers "ok" and the request's bytes after the type.
void fw_echo(const sim_request &req, sim_fw_answer &ans)
{
    // The first four payload bytes hold the request type, so a payload of "\x77\0\0\0hi" yields
    // the reply "okhi", which the channel test expects.
    ans.reply = {'o', 'k'};
    ans.reply.insert(ans.reply.end(), req.payload.begin() + 4, req.payload.end());
}

// Each test gets its own temporary directory, which is handed to every child run as its working
// tree.
class PciRoad : public testing::Test {
protected:
    qy_temp_dir dir;
    // Registers the setpci answer before creating the card, so the scan's setpci call already
    // finds it; the ASSERT only leaves this helper, and the failure is then reported in the
    // child's run.
    static void card(const sim_bar_card_script &s)
    {
        sim_program_set("setpci", setpci_ok);
        ASSERT_EQ(sim_bar_card_create(s), 0);
    }
};

// Opens the road on the fake 0000:81:00.0 as qytool_init does.
qytool_cmd_ctx *open_road(int *ret)
{
    // Static storage keeps the string alive after this call returns, because ctx->dev goes on
    // pointing at it.
    static char dev[] = "0000:81:00.0";
    qytool_cmd_ctx *ctx = qytool_get_cmd_ctx();
    ctx->dev = dev;
    qytool_bdf_or_nic_type(ctx);
    *ret = qytool_bc_init(ctx);
    return ctx;
}

TEST_F(PciRoad, FwupdateOpensTheRoadAndReachesItsRowWhileDiagIsRefused)
{
    // Every run below builds the default card in its own process before qytool starts.
    auto setup = [] { card(sim_bar_card_script{}); };
    qy_run_result fw = qy_run_qytool({"fwupdate", "0000:81:00.0", "x"}, "", dir.path(), setup);
    EXPECT_EQ(fw.status, 1);   // "x" names no package: the update's usage text
    EXPECT_NE(fw.err.find("qytool: bad command line argument(s)\nfor example: qytool fwupdate"), std::string::npos)
        << fw.err;
    EXPECT_EQ(fw.out.find("Failed to setpci"), std::string::npos) << fw.out;
    ASSERT_EQ(fw.requests.size(), 2u);   // the OS-type queries of the road and of the update
    EXPECT_EQ(fw.requests[0].module, 39u);
    // Eight zero bytes: the road's OS-type query carries no data of its own.
    EXPECT_EQ(fw.requests[0].payload, qy_hex("00000000 00000000"));
    EXPECT_EQ(fw.requests[1].module, 27u);
    // The update's query is padded with zeros up to 128 bytes.
    EXPECT_EQ(fw.requests[1].payload, qy_padded("1d000000 02", 128));

    // A BDF given to diag is refused before the road is opened, so the card sees no request at
    // all.
    qy_run_result diag = qy_run_qytool({"diag", "0000:81:00.0", "all"}, "", dir.path(), setup);
    EXPECT_EQ(diag.status, 1);
    EXPECT_NE(diag.out.find("The command does not yet support BDF type!\n"), std::string::npos) << diag.out;
    EXPECT_TRUE(diag.requests.empty());
}

TEST_F(PciRoad, StartFailuresEndTheCommandWithStatus1)
{
    // Each case breaks one thing in the card's script and names a text that the failed opening
    // prints.
    struct {
        const char *what;
        std::function<void(sim_bar_card_script &)> change;
        const char *printed;
    } cases[] = {
        {"no such function", [](sim_bar_card_script &s) { s.fn.bdf = "0000:82:00.0"; },
         "[chan] cannot open sysfs "},
        {"a BAR too short for the window", [](sim_bar_card_script &s) { s.fn.bar_len = 1 << 20; },
         "holds no message window"},
        {"a BAR too short for the chip byte", [](sim_bar_card_script &s) { s.fn.bar_len = 0x1000; },
         "holds no message window"},
    };
    for (const auto &c : cases) {
        // The setup lambda captures c by reference; this is sound because the child run ends
        // before the loop moves to the next case.
        auto r = qy_run_qytool({"bl1", "0000:81:00.0", "x"}, "", dir.path(), [&] {
            sim_bar_card_script s;
            c.change(s);
            card(s);
        });
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find("****Bar channel initialization has failed ret=-1****\n"), std::string::npos)
            << c.what;
        // Opening the road fails before anything is sent, so not even the OS-type query reaches
        // the card.
        EXPECT_TRUE(r.requests.empty()) << c.what;
    }
}

TEST_F(PciRoad, ToolsMessagesAndCardMessagesTravelTheChannel)
{
    auto setup = [] {
        sim_bar_card_script s;
        // Builds one push from the card: the op code in four bytes, low byte first, followed by
        // four data bytes.
        auto op = [](uint32_t code, uint8_t flags) {
            sim_bar_push p;
            p.flags = flags;
            p.payload = {uint8_t(code), 0, 0, 0, 0xde, 0xad, 0xbe, 0xef};
            p.after_requests = 2;   // once the OS type and the tools message were answered
            return p;
        };
        // Two pushes with flags 0 (op 2, then op 6), then op 2 with flags 0x20 and op 2 with flags
        // 0x02; the expected answers below list them in the same order.
        s.pushes = {op(2, 0), op(6, 0), op(2, 0x20), op(2, 0x02)};
        card(s);
        // The card reports QY_OS_RUMO, which the body prints as os_type=1.
        sim_script().os_type = QY_OS_RUMO;
        sim_fw_override(0x77, fw_echo);
    };
    auto body = [] {
        int ret;
        qytool_cmd_ctx *ctx = open_road(&ret);
        // With the default chip byte the window sits at 0xf0f000; ChipByte2PutsTheWindowAt0xFF000
        // shows the other place.
        printf("init=%d os_type=%u window=%#x\n", ret, ctx->os_type, qytool_bar_offset(&pDpuPciDev));
        jvqy_tools_msg *msg = jvqy_tools_alloc_msg(6);
        uint8_t reply[16] = {};
        memset(msg, 0, JVQY_TOOLS_MSG_HDR_LEN);
        // The header is zeroed first, so the check sees no leftover bytes from the allocation.
        mts_ioctl_para_chk(msg);
        msg->reply = reply;
        msg->reply_len = sizeof reply;
        msg->payload_len = 6;
        // Type 0x77 in four bytes followed by "hi"; fw_echo answers "okhi", and the zeroed 16-byte
        // reply prints exactly those four characters through %.4s.
        memcpy(msg->payload, "\x77\0\0\0hi", 6);
        // Takes a snapshot so the difference printed later counts only the four pushes received
        // during this body.
        uint32_t rx = gt_chl_txrx_stat.rx.load();
        printf("send=%d reply=%.4s\n", jvqy_tools_send_msg(ctx, msg), reinterpret_cast<char *>(reply));
        jvqy_tools_free_msg(msg);
        // Gives the poll thread time to take all four pushes before their answers are read.
        qyp_sleep_us(200000);
        for (const auto &a : sim_bar_host_answers())
            printf("answer flags=%02x event=%u len=%u at=%u\n", a.flags, a.event_id, a.len, a.subchan_offset);
        printf("rx=%u\n", gt_chl_txrx_stat.rx.load() - rx);
        for (const auto &r : sim_journal())
            printf("request module=%u bytes=%zu\n", r.module, r.payload.size());
        return 0;
    };
    // Setup and body run in a child process, and the status is what the body returns.
    qy_run_result r = qy_run_in_child(dir.path(), "", setup, body);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("init=0 os_type=1 window=0xf0f000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("send=0 reply=okhi\n"), std::string::npos) << r.out;
    // Op 2 has a row (its handler's own output may say more); op 6 has none.
    EXPECT_EQ(r.out.find("op_code 2 was not found!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("op_code 6 was not found!\n"), std::string::npos) << r.out;
    // Answered in place, answered in place, consumed without answer, answered in the other sub-channel.
    EXPECT_NE(r.out.find("answer flags=08 event=39 len=0 at=2048\n"
                         "answer flags=08 event=39 len=0 at=2048\n"
                         "answer flags=20 event=39 len=8 at=2048\n"
                         "answer flags=0a event=39 len=0 at=0\n"
                         "rx=4\n"
                         "request module=39 bytes=8\n"
                         "request module=39 bytes=6\n"),
              std::string::npos)
        << r.out;
}

TEST_F(PciRoad, CardDiagEventReachesTheDiagHandler)
{
    auto setup = [] {
        sim_bar_card_script s;
        // The body is 24 leading bytes followed by the text; sizeof msg includes the terminator,
        // so it is carried as well.
        const char msg[] = "dxge loopback pass";
        std::vector<uint8_t> body(24 + sizeof msg, 0);
        body[4] = 4;
        memcpy(&body[8], "dxge", 4);
        memcpy(&body[24], msg, sizeof msg);
        sim_bar_push p;
        p.payload = sim_mts_event(2, 2 /* dtp */, body);
        // Released after one request, so the event arrives while the body is sleeping.
        p.after_requests = 1;   // once the OS type was answered
        s.pushes = {p};
        card(s);
    };
    auto body = [] {
        int ret;
        open_road(&ret);
        // The sleep lets the poll thread hand the event to the diag handler before the child's
        // output is collected.
        qyp_sleep_us(200000);
        printf("init=%d\n", ret);
        return 0;
    };
    qy_run_result r = qy_run_in_child(dir.path(), "", setup, body);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("init=0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("==================dtp===================\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  DTP       Ok"), std::string::npos) << r.out;
}

TEST_F(PciRoad, ChipByte2PutsTheWindowAt0xFF000)
{
    auto setup = [] {
        sim_bar_card_script s;
        // A chip byte of 2 moves the message window from 0xF0F000 to 0xFF000.
        s.chip_byte = 2;
        card(s);
        // Mark both possible windows; opening the road clears only its own.
        memset(sim_bar_card_bar() + 0xF0F000, 0xaa, 4096);
        memset(sim_bar_card_bar() + 0xFF000, 0xaa, 4096);
    };
    auto body = [] {
        int ret;
        qytool_cmd_ctx *ctx = open_road(&ret);
        uint8_t *bar = sim_bar_card_bar();
        // The old window's bytes still read aa, the new window's last byte is cleared to 00, and
        // one request was served (the OS-type query).
        printf("init=%d os_type=%u low=%02x%02x high_tail=%02x served=%u\n", ret, ctx->os_type, bar[0xF0F000],
               bar[0xF0F000 + 4095], bar[0xFF000 + 4095], sim_bar_requests_served());
        return 0;
    };
    qy_run_result r = qy_run_in_child(dir.path(), "", setup, body);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("init=0 os_type=1 low=aaaa high_tail=00 served=1\n"), std::string::npos) << r.out;
}

TEST_F(PciRoad, ChannelFaultsReachTheSenderAsNegatedCodes)
{
    struct {
        const char *what;
        std::function<void(sim_bar_card_script &)> change;
        const char *printed;   // the sender's result and the reply buffer's first byte
    } cases[] = {
        {"never answers", [](sim_bar_card_script &s) { s.never_answer = true; }, "init=0 os_type=0 send=-6 first=55"},
        {"wrong message id", [](sim_bar_card_script &s) { s.wrong_msg_id = true; },
         "init=0 os_type=0 send=-15 first=55"},
        {"reply longer than the buffer", [](sim_bar_card_script &s) { s.reply_len = 9; },
         "init=0 os_type=0 send=-12 first=55"},
        {"slow but in time", [](sim_bar_card_script &s) { s.answer_delay_us = 9000000; },
         "init=0 os_type=1 send=0 first=6f"},
    };
    for (const auto &c : cases) {
        // As in the start-failure loop, c is captured by reference and used only while this
        // iteration's child runs.
        auto setup = [&] {
            sim_bar_card_script s;
            c.change(s);
            card(s);
            sim_fw_override(0x77, fw_echo);
        };
        auto body = [] {
            int ret;
            qytool_cmd_ctx *ctx = open_road(&ret);
            uint8_t reply[8];
            memset(reply, 0x55, sizeof reply);
            uint16_t size = sizeof reply;
            // Module 39 with the four type bytes and no data after them; size goes in as the
            // buffer length, 8.
            int sent = qytool_barch_send_sync(39, "\x77\0\0\0", 4, reply, &size);
            printf("init=%d os_type=%u send=%d first=%02x\n", ret, ctx->os_type, sent, reply[0]);
            return 0;
        };
        qy_run_result r = qy_run_in_child(dir.path(), "", setup, body);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.what << ": " << r.out;
    }
}

} // namespace
