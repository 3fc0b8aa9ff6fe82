// The bytes the toolkit puts on the wire, checked against hand-written
// fixtures, and the small pieces of the event road.
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool_event.h"
#include "qytool_msg.h"

#include <cstring>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> g_sent;
std::vector<uint8_t> g_answer;   // what the capturing platform answers to a receive
int g_ioctl_code;                // the code written into the tools result

ssize_t capture_send(int, const void *buf, size_t len)
{
    auto *p = static_cast<const uint8_t *>(buf);
    g_sent.assign(p, p + len);
    return ssize_t(len);
}

ssize_t canned_recv(int, void *buf, size_t len, uint32_t *sender)
{
    size_t n = std::min(len, g_answer.size());
    memcpy(buf, g_answer.data(), n);
    *sender = 0;
    return ssize_t(n);
}

// Keeps the header and payload the toolkit hands to the driver and answers
// as the driver does.
int capture_ioctl(int, unsigned long req, void *arg)
{
    EXPECT_EQ(req, 0x89FDu);
    jvqy_tools_msg *msg;
    memcpy(&msg, static_cast<uint8_t *>(arg) + 16, sizeof msg);
    auto *p = reinterpret_cast<const uint8_t *>(msg);
    g_sent.assign(p, p + 40 + msg->payload_len);
    msg->result->done = 1;
    msg->result->code = g_ioctl_code;
    return 0;
}

class CapturingPlatform : public testing::Test {
protected:
    qy_platform_ops ops = *qyp_system_ops();
    void SetUp() override
    {
        ops.nl_send = capture_send;
        ops.nl_recv = canned_recv;
        ops.ioctl = capture_ioctl;
        qyp_set_ops(&ops);
        g_sent.clear();
        g_ioctl_code = 0;
    }
    void TearDown() override { qyp_set_ops(nullptr); }
};

TEST_F(CapturingPlatform, FamilyLookupRequestBytes)
{
    g_answer = qy_hex("10000000 0200 0000 00000000 00000000");   // an error answer: ends the lookup
    EXPECT_EQ(jvqy_genl_get_family_id(3, "tools_family"), -1);
    // length 20 + 18 rounded to 20; type 16; flags 1; seq 0; port 0; cmd 3 version 1;
    // attribute length 13 + 5 = 18, type 2, "tools_family\0", padding zero.
    EXPECT_EQ(g_sent, qy_hex("28000000 1000 0100 00000000 00000000 03 01 0000"
                             "1200 0200 746f6f6c735f66616d696c7900 000000"));
}

TEST_F(CapturingPlatform, ControllerAnswersAreReadByTheirSecondAttribute)
{
    struct {
        const char *what;
        const char *answer;
        int id;
    } cases[] = {
        {"id", "24000000 1000 0000 00000000 00000000 01020000 0800 0200 61626300 0600 0100 1e00 0000", 0x1e},
        {"no id", "24000000 1000 0000 00000000 00000000 01020000 0800 0200 61626300 0800 0300 01000000", 0},
        {"short", "0c000000 1000 0000 00000000", -1},
        {"length beyond data", "ff000000 1000 0000 00000000 00000000", -1},
        {"length below header", "08000000 1000 0000 00000000 00000000", -1},
        {"only the name", "1c000000 1000 0000 00000000 00000000 01020000 0800 0200 61626300", 0},
    };
    for (const auto &c : cases) {
        g_answer = qy_hex(c.answer);
        testing::internal::CaptureStdout();
        EXPECT_EQ(jvqy_genl_get_family_id(3, "abc"), c.id) << c.what;
        testing::internal::GetCapturedStdout();
    }
}

// Answers queued on our port before the controller's: a forged one from
// another process must be neither taken nor treated as the lookup's failure.
std::vector<std::pair<std::vector<uint8_t>, uint32_t>> g_queue;

ssize_t queued_recv(int, void *buf, size_t len, uint32_t *sender)
{
    if (g_queue.empty())
        return -1;
    auto [msg, port] = g_queue.front();
    g_queue.erase(g_queue.begin());
    size_t n = std::min(len, msg.size());
    memcpy(buf, msg.data(), n);
    *sender = port;
    return ssize_t(n);
}

TEST_F(CapturingPlatform, FamilyLookupTakesOnlyTheKernelsAnswer)
{
    const auto forged_id = qy_hex("24000000 1000 0000 00000000 697a0000 01020000 0800 0200 61626300 0600 0100 4d00 0000");
    const auto forged_error = qy_hex("10000000 0200 0000 00000000 697a0000");
    const auto kernel = qy_hex("24000000 1000 0000 00000000 00000000 01020000 0800 0200 61626300 0600 0100 1e00 0000");
    ops.nl_recv = queued_recv;
    g_queue = {{forged_id, 31337}, {forged_error, 31337}, {kernel, 0}};
    EXPECT_EQ(jvqy_genl_get_family_id(3, "abc"), 0x1e);
    EXPECT_TRUE(g_queue.empty());
    g_queue = {{forged_id, 31337}};   // nothing from the kernel: the receive fails
    testing::internal::CaptureStdout();
    EXPECT_EQ(jvqy_genl_get_family_id(3, "abc"), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(CapturingPlatform, GenericSendRefusesTypeZeroAndOversizedData)
{
    // 20 bytes of headers and the attribute (4 + data + 1, padded to 4) fill at most 14020.
    std::vector<uint8_t> big(13996);
    EXPECT_EQ(jvqy_genl_send_msg(3, 0, 0, 1, 1, 1, "x", 1), -1);
    EXPECT_EQ(jvqy_genl_send_msg(3, 20, 0, 1, 1, 1, big.data(), 13996), -1);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(jvqy_genl_send_msg(3, 20, 0, 1, 1, 1, big.data(), 13991), 0);
    EXPECT_EQ(g_sent.size(), 14016u);
    EXPECT_EQ(jvqy_genl_send_msg(3, 20, 0, 1, 1, 1, big.data(), 13995), 0);
    EXPECT_EQ(g_sent.size(), 14020u);
}

TEST_F(CapturingPlatform, OsTypeQueryHeaderAndPayload)
{
    qytool_cmd_ctx ctx{};
    ctx.dev_kind = QYTOOL_DEV_NIC;
    ctx.pid = 0x1234;
    // The capturing driver leaves the answer zero: status 0, echo 0, as registered here.
    EXPECT_EQ(qytool_pcieid_send_ostype_get(&ctx, 0x0708), 0);
    ASSERT_EQ(g_sent.size(), 48u);
    // op 1, pid, [result], module 39, fixed 3, 0, [reply], reply 8, 0, payload 8, then {0, id}.
    std::vector<uint8_t> fixed(g_sent);
    memset(&fixed[8], 0, 8);
    memset(&fixed[24], 0, 8);
    EXPECT_EQ(fixed, qy_hex("01000000 34120000 0000000000000000 27000000 0300 0000 0000000000000000"
                            "0800 0000 0800 0000 00000000 08070000"));
}

TEST_F(CapturingPlatform, ChannelTimeOutCodesArePrintedAndReturned)
{
    for (int code : {6, -8, 5}) {
        g_ioctl_code = code;
        qytool_cmd_ctx ctx{};
        ctx.dev_kind = QYTOOL_DEV_NIC;
        jvqy_tools_msg *msg = jvqy_tools_alloc_msg(4);
        memset(msg, 0, 44);
        testing::internal::CaptureStdout();
        EXPECT_EQ(jvqy_tools_send_msg(&ctx, msg), code);
        std::string out = testing::internal::GetCapturedStdout();
        bool timeout = out.find("BAR MSG OR VQ MSG ERR: time out, bar_or_vq_chan_ret = " + std::to_string(code) +
                                "!\n") != std::string::npos;
        EXPECT_EQ(timeout, code != 5) << out;
        EXPECT_EQ(msg->result, nullptr);   // the local result record does not outlive the call
        jvqy_tools_free_msg(msg);
    }
}

TEST(ToolsMessage, FixedWordsOfAToolsRequest)
{
    jvqy_tools_msg msg;
    memset(&msg, 0xff, sizeof msg);
    EXPECT_EQ(mts_ioctl_para_chk(&msg), 0);
    EXPECT_EQ(msg.module, 39u);
    EXPECT_EQ(msg.fixed3, 3);
    EXPECT_EQ(msg.zero22, 0);
    EXPECT_EQ(msg.zero34, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mts_ioctl_para_chk(nullptr), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("mts_info:[mts_ioctl_para_chk][", 0), 0u) << out;
    EXPECT_NE(out.find("]invalid pointer\n"), std::string::npos) << out;
}

TEST(DeviceWord, KindsByTheirColonsAndDots)
{
    const struct {
        const char *word;
        uint8_t kind;
    } cases[] = {{"0000:81:00.0", 2}, {"eth0", 1}, {"81:00.0", 0}, {"eth0.5", 0}, {"a:b:c.", 2},
                 {".:0:", 2},          {"", 1},     {"0000:81:00.0.1", 0}};
    for (const auto &c : cases) {
        qytool_cmd_ctx ctx{};
        ctx.dev = const_cast<char *>(c.word);
        EXPECT_EQ(qytool_bdf_or_nic_type(&ctx), c.kind) << c.word;
        EXPECT_EQ(ctx.dev_kind, c.kind);
    }
}

TEST(EventTable, RowsAndDispatch)
{
    const uint32_t ops[] = {1, 2, 3, 4, 5, 7, 10, 14, 17, 11};
    ASSERT_EQ(qytool_event_op_code_num_get(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(event_op_code_callback[i].op_code, ops[i]) << i;
    const uint8_t op6[] = {6, 0, 0, 0};
    EXPECT_EQ(qytool_event_dispatch(op6, 4), -1);
    EXPECT_EQ(qytool_event_dispatch(op6, 0), -1);
}

int g_silence_calls;
void count_silence(uint64_t arg)
{
    EXPECT_EQ(arg, 0u);
    ++g_silence_calls;
}

TEST(SilenceTimer, CallsBackOnlyAfterAWholeQuietTick)
{
    g_silence_calls = 0;
    timer_handler();   // nothing registered: nothing happens, the pair is saved
    qytool_regiser_silence_cb(count_silence, 0);
    gt_chl_txrx_stat.rx++;
    timer_handler();   // rx moved since the last tick
    EXPECT_EQ(g_silence_calls, 0);
    gt_chl_txrx_stat.tx++;
    timer_handler();   // tx moved
    EXPECT_EQ(g_silence_calls, 0);
    timer_handler();   // quiet
    EXPECT_EQ(g_silence_calls, 1);
    qytool_regiser_silence_cb(nullptr, 0);
}

// The real kernel's controller: the family of the controller itself is 16.
TEST(RealNetlink, ControllerResolvesItsOwnFamily)
{
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC);
    if (fd < 0)
        GTEST_SKIP() << "no generic netlink on this machine";
    EXPECT_EQ(jvqy_genl_get_family_id(fd, "nlctrl"), 16);
    close(fd);
}

} // namespace
