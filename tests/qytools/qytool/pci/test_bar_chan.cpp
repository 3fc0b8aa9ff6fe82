// The BAR message channel against window bytes written out by hand. The
// "card" here is a step the test runs in place of each sleep of the sender,
// so every exchange is single-threaded and each poll is counted.
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool.h"
#include "qytool_bar_chan.h"
#include "qytool_bar_lock.h"
#include "qytool_msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace {

// A page-aligned fake BAR of 16 KiB, filled with 0xaa in SetUp so that any byte the code writes
// stands out. The window under test starts one page in.
alignas(4096) uint8_t g_bar[16384];
uint8_t *const kWin = g_bar + 4096;   // the window under test
// The window is two 2048-byte sub-channels: host-to-card first, card-to-host second.
uint8_t *const kH2c = kWin;
uint8_t *const kC2h = kWin + 2048;
// The window as the integer address the channel functions take.
const uint64_t kWinAddr = uint64_t(uintptr_t(kWin));

// The card's step, run once per sleep of the sender. g_sleeps counts those sleeps, which is the
// number of polls.
std::function<void()> g_card;
uint64_t g_sleeps;

// Installed as the platform sleep_us in SetUp, so no real time passes and each poll advances the
// card by one step.
void test_sleep(uint64_t)
{
    ++g_sleeps;
    if (g_card)
        g_card();
}

// Formats bytes as lowercase hex separated by single spaces, the same form qy_hex reads. Expected
// window contents can then be compared as strings.
std::string hex(const uint8_t *p, size_t n)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
        s += b;
    }
    return s;
}

void put(uint8_t *at, const std::string &bytes)
{
    auto v = qy_hex(bytes);
    memcpy(at, v.data(), v.size());
}

// SetUp points pDpuPciDev at g_bar, resets the message-id ring and clears every receive callback,
// so no test sees another's registrations. TearDown removes the sleep override.
class BarChan : public testing::Test {
protected:
    qy_platform_ops ops{};
    void SetUp() override
    {
        ops = *qyp_system_ops();
        ops.sleep_us = test_sleep;
        qyp_set_ops(&ops);
        memset(g_bar, 0xaa, sizeof g_bar);
        pDpuPciDev = DpuPciDev{};
        pDpuPciDev.BarVirtAddr = uint64_t(uintptr_t(g_bar));
        pDpuPciDev.bar_len = sizeof g_bar;
        g_card = nullptr;
        g_sleeps = 0;
        bar_msgid_ring_init();
        for (auto &f : msg_recv_func_tbl)
            f.store(nullptr);
    }
    void TearDown() override
    {
        qyp_set_ops(nullptr);
        g_card = nullptr;
        pDpuPciDev = DpuPciDev{};
    }

    // One send of a host request with module 39; out receives what was printed.
    int send(const std::vector<uint8_t> &payload, void *reply, uint16_t reply_len, std::string *out = nullptr,
             uint32_t event = 39)
    {
        // A null payload pointer is refused as "null message" (see SendParameterChecks), so an
        // empty payload still needs a real address.
        static const uint8_t none = 0;   // an empty payload still has an address
        // A host-to-card send with event 39 unless the caller picks another. Byte 2 of the
        // sub-channel carries the event, as SendParameterChecks reads it.
        bar_chan_send_para s{kWinAddr, payload.empty() ? &none : payload.data(), uint16_t(payload.size()),
                             BAR_END_HOST, BAR_END_CARD, event, 0, 0};
        bar_chan_recv_para r{reply, reply_len};
        // Error and debug messages go to stdout, so they are captured for the caller to inspect.
        testing::internal::CaptureStdout();
        int ret = jvqy_bar_chan_sync_msg_send(&s, &r);
        std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        return ret;
    }
};

// Byte i holds i mod 256. For example, payload offset 2028 holds 0xec.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i);
    return v;
}

// The card's answer: empty, answered, valid dropped.
void answer_empty() { put(kH2c, "08 00 27 00 00 00 00 00 00 00 00 00"); }

TEST_F(BarChan, RequestPackingAgainstHandWrittenWindowBytes)
{
    struct {
        size_t len;
        const char *head;   // bytes 0.. of the sub-channel
        size_t tail_at;     // where the hand-written tail starts
        const char *tail;
    } cases[] = {
        {0, "01 00 27 00 00 00 00 00 00 00 00 00 00 00 00 00 aa", 0, nullptr},
        {3, "01 00 27 00 03 00 00 00 00 00 00 00 00 01 02 00 aa", 0, nullptr},
        {4, "01 00 27 00 04 00 00 00 00 00 00 00 00 01 02 03 00 00 00 00 aa", 0, nullptr},
        {5, "01 00 27 00 05 00 00 00 00 00 00 00 00 01 02 03 04 00 00 00 aa", 0, nullptr},
        // The tail word of 2035 bytes holds three bytes and a zero ...
        {2035, "01 00 27 00 f3 07 00 00 00 00 00 00 00 01 02 03", 2040, "ec ed ee ef f0 f1 f2 00 aa aa aa aa"},
        // ... and 2036 fill the sub-channel: the zero tail word is not written.
        {2036, "01 00 27 00 f4 07 00 00 00 00 00 00 00 01 02 03", 2040, "ec ed ee ef f0 f1 f2 f3 aa aa aa aa"},
    };
    // Payloads are written in whole 4-byte words after a 12-byte header whose byte 4 is the
    // length. Three bytes therefore show as "00 01 02 00" and the next byte stays 0xaa.
    for (const auto &c : cases) {
        memset(g_bar, 0xaa, sizeof g_bar);
        g_sleeps = 0;
        std::vector<uint8_t> seen;
        g_card = [&] {
            if (seen.empty()) {
                // The snapshot is taken at the first poll and reaches 4 bytes past the
                // sub-channel, into card-to-host, to catch any spill. The answer then ends the
                // send.
                seen.assign(kH2c, kH2c + 2052);
                answer_empty();
            }
        };
        uint8_t reply[4];
        ASSERT_EQ(send(pattern(c.len), reply, sizeof reply), 0) << c.len;
        ASSERT_EQ(seen.size(), 2052u);
        std::string head = c.head;
        // Only as many bytes as the case's head lists are compared.
        size_t n = qy_hex(head).size();
        EXPECT_EQ(hex(seen.data(), n), head) << c.len;
        if (c.tail) {
            // Window offset 2040 is payload offset 2028. For 2035 bytes, payload 2028..2034
            // (0xec..0xf2) are followed by the zero pad. For 2036, the last byte 0xf3 ends the
            // sub-channel at 2047, and 2048.. stay 0xaa.
            EXPECT_EQ(hex(seen.data() + c.tail_at, 12), c.tail) << c.len;
            EXPECT_EQ(std::vector<uint8_t>(seen.begin() + 12, seen.begin() + 12 + long(c.len)), pattern(c.len));
        }
        // Each exchange here is answered at the first poll.
        EXPECT_EQ(g_sleeps, 1u);
    }
}

TEST_F(BarChan, ReplyUnpackingWritesExactlyTheReplyLength)
{
    struct {
        size_t len;
        const char *reply;   // the card's sub-channel as it answers
    } small[] = {
        {0, "08 00 27 00 00 00 00 00 00 00 00 00 ee ee ee ee"},
        {3, "08 00 27 00 03 00 00 00 00 00 00 00 a0 a1 a2 ee"},
        {4, "08 00 27 00 04 00 00 00 00 00 00 00 a0 a1 a2 a3 ee ee ee ee"},
        {5, "08 00 27 00 05 00 00 00 00 00 00 00 a0 a1 a2 a3 a4 ee ee ee"},
    };
    const uint8_t want[] = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4};
    for (const auto &c : small) {
        // The reply's length field at byte 4 decides how much is copied. Bytes past it stay 0x55
        // even though the buffer allows 8.
        g_card = [&] { put(kH2c, c.reply); };
        std::vector<uint8_t> buf(16, 0x55);
        ASSERT_EQ(send({1, 2}, buf.data(), 8), 0) << c.len;
        for (size_t i = 0; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], i < c.len ? want[i] : 0x55) << c.len << " byte " << i;
    }
    // The card writes 2036 pattern bytes, but only the announced 2035 or 2036 may reach the
    // buffer.
    for (size_t len : {size_t(2035), size_t(2036)}) {
        g_card = [&] {
            put(kH2c, len == 2035 ? "08 00 27 00 f3 07 00 00 00 00 00 00" : "08 00 27 00 f4 07 00 00 00 00 00 00");
            auto p = pattern(2036);
            memcpy(kH2c + 12, p.data(), p.size());
        };
        std::vector<uint8_t> buf(2040, 0x55);
        ASSERT_EQ(send({1}, buf.data(), 2036), 0) << len;
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + long(len)), pattern(len));
        for (size_t i = len; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], 0x55) << len << " byte " << i;
    }
}

TEST_F(BarChan, ARefusedReplyLeavesTheCallersBufferUntouched)
{
    struct {
        const char *reply;
        int code;
        const char *message;
    } cases[] = {
        {"08 00 27 00 09 00 00 00 00 00 00 00 01 02 03 04 05 06 07 08 09", 12,
         "\033[31mmsg_chan_err: [bar_chan_sync_msg_reps_get]"},
        {"08 00 27 00 02 00 01 00 00 00 00 00 01 02", 15,
         "send msg id: 0, but get reply msg id: 1.\n\033[m\n"},
    };
    // A reply longer than the buffer (9 > 8) gives 12. A reply whose id at bytes 6..7 is 1 instead
    // of the sent 0 gives 15. In both cases the caller's buffer is left as it was.
    for (const auto &c : cases) {
        g_card = [&] { put(kH2c, c.reply); };
        std::vector<uint8_t> buf(8, 0x55);
        std::string out;
        EXPECT_EQ(send({1}, buf.data(), 8, &out), c.code);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(buf, std::vector<uint8_t>(8, 0x55));
    }
    std::string out;
    // A header-only reply announcing 9 bytes is enough for the length message. The return code is
    // not checked here.
    g_card = [&] { put(kH2c, "08 00 27 00 09 00 00 00 00 00 00 00"); };
    uint8_t buf[8];
    send({1}, buf, 8, &out);
    EXPECT_NE(out.find("reps_buf_len is 8, but reps_msg_len is 9\033[m\n"), std::string::npos) << out;
}

TEST_F(BarChan, TimeOutAfter100000PollsWithdrawsTheRequest)
{
    // The card marks the request with its poll tag and never answers.
    g_card = [] { kH2c[0] |= 0x10; };
    uint8_t buf[8];
    std::string out;
    EXPECT_EQ(send({1, 2, 3}, buf, sizeof buf, &out), BAR_CHAN_TIMEOUT);
    EXPECT_EQ(g_sleeps, 100000u);
    // After the timeout both bit 0 and the card's 0x10 tag are cleared in byte 0, so the request
    // is no longer posted.
    EXPECT_EQ(kH2c[0] & 0x11, 0);
    EXPECT_EQ(out.rfind("\033[31mmsg_chan_err: [jvqy_bar_chan_sync_msg_send][", 0), 0u) << out;
    EXPECT_NE(out.find("]BAR MSG ERR: msg_id: 0 time out.\n\033[m\n"), std::string::npos) << out;

    // An answer seen at the last poll still counts.
    g_sleeps = 0;
    // The answer appears only at the 100000th poll, the limit itself, and is still taken.
    g_card = [] {
        if (g_sleeps == 100000)
            answer_empty();
    };
    EXPECT_EQ(send({1}, buf, sizeof buf), 0);
    EXPECT_EQ(g_sleeps, 100000u);
}

TEST_F(BarChan, SendParameterChecks)
{
    uint8_t payload[4] = {}, reply[4];
    const bar_chan_send_para good{kWinAddr, payload, 4, BAR_END_HOST, BAR_END_CARD, 39, 0, 0};
    bar_chan_recv_para r{reply, 4};
    // Each case alters a valid send, or omits the receive parameters entirely. Each must be
    // refused with its code before a single poll.
    struct {
        const char *what;
        std::function<void(bar_chan_send_para &, bar_chan_recv_para &)> change;
        int code;
        const char *message;
    } cases[] = {
        {"no reply parameters", nullptr, 11, "send para ERR: null para.\n"},
        {"source end 2", [](auto &s, auto &) { s.src = 2; }, 2, "send para ERR: chan doesn't exist.\n"},
        {"event id 41", [](auto &s, auto &) { s.event_id = 41; }, 3, "send para ERR: invalid event_id: 41.\n"},
        {"null payload", [](auto &s, auto &) { s.payload_addr = nullptr; }, 4, "send para ERR: null message.\n"},
        {"2037 bytes", [](auto &s, auto &) { s.payload_len = 2037; }, 5, "send para ERR: len 7f5 is too long.\n"},
        {"null window", [](auto &s, auto &) { s.virt_addr = 0; }, 14, "virt_addr or recv_buffer is NULL.\n"},
        {"null reply buffer", [](auto &, auto &rr) { rr.recv_buffer = nullptr; }, 14, "recv_buffer is NULL.\n"},
        {"window past the BAR", [](auto &s, auto &) { s.virt_addr += sizeof g_bar - 4096 - 8; }, 14,
         "is outside the mapped BAR.\n"},
    };
    for (const auto &c : cases) {
        bar_chan_send_para s = good;
        bar_chan_recv_para rr = r;
        if (c.change)
            c.change(s, rr);
        testing::internal::CaptureStdout();
        int ret = jvqy_bar_chan_sync_msg_send(&s, c.change ? &rr : nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, c.code) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("para check failed, " + std::to_string(c.code) + ".\033[m\n"), std::string::npos)
            << c.what;
        EXPECT_EQ(g_sleeps, 0u) << c.what;
    }
    // A null send-parameter block gives code 1.
    EXPECT_EQ(jvqy_bar_chan_sync_msg_send(nullptr, &r), 1);

    // Event id 40 passes the send check.
    uint8_t event = 0;
    // Event 40 is accepted for sending, though a received message with event 40 is refused (see
    // ReceivePassRefusesWhatItCannotHandleAndLeavesItInPlace).
    g_card = [&] {
        event = kH2c[2];
        answer_empty();
    };
    EXPECT_EQ(send({1}, reply, 4, nullptr, 40), 0);
    EXPECT_EQ(event, 40);
}

// A receive callback that records its input and answers two bytes.
std::vector<uint8_t> g_cb_payload;
uint16_t g_cb_answer_len = 2;
// Records the payload and always writes two answer bytes. It then reports g_cb_answer_len as the
// answer length, so a case can set 0 and the two bytes go unused.
int answer_cb(const void *payload, uint16_t len, void *answer, uint16_t *answer_len)
{
    g_cb_payload.assign(static_cast<const uint8_t *>(payload), static_cast<const uint8_t *>(payload) + len);
    // The receive pass must start each callback with a zero answer length.
    EXPECT_EQ(*answer_len, 0);
    static_cast<uint8_t *>(answer)[0] = 0xb0;
    static_cast<uint8_t *>(answer)[1] = 0xb1;
    *answer_len = g_cb_answer_len;
    return 0;
}

TEST_F(BarChan, ReceivePassRefusesWhatItCannotHandleAndLeavesItInPlace)
{
    struct {
        const char *msg;
        int code;
        const char *printed;
    } cases[] = {
        {"00 00 0c 00 02 00 00 00 00 00 00 00", 3, ""},
        {"01 00 28 00 02 00 00 00 00 00 00 00", 3, "recv header ERR: invalid event_id: 40.\n"},
        {"01 00 0c 00 f5 07 00 00 00 00 00 00", 5, "recv header ERR: invalid mesg len: 2037.\n"},
        {"09 00 0d 00 02 00 00 00 00 00 00 00", 13,
         "\033[32mmsg_chan_debug: [bar_chan_msg_header_check]"},
    };
    // Only event 12 (0x0c) has a callback. Event 13 in the last case has none.
    ASSERT_EQ(jvqy_bar_chan_msg_recv_register(12, answer_cb), 0);
    uint32_t rx = gt_chl_txrx_stat.rx.load();
    for (const auto &c : cases) {
        put(kC2h, c.msg);
        // The whole window is snapshotted so the check covers both sub-channels.
        std::vector<uint8_t> before(kWin, kWin + 4096);
        testing::internal::CaptureStdout();
        EXPECT_EQ(bc_rx_poll(BAR_END_CARD, BAR_END_HOST, kWinAddr), c.code) << c.msg;
        std::string out = testing::internal::GetCapturedStdout();
        if (*c.printed)
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        EXPECT_EQ(std::vector<uint8_t>(kWin, kWin + 4096), before) << c.msg;
    }
    // None of the refused messages counts as received.
    EXPECT_EQ(gt_chl_txrx_stat.rx.load(), rx);
}

TEST_F(BarChan, ReceivePassAnswersWhereTheMessageAsks)
{
    ASSERT_EQ(jvqy_bar_chan_msg_recv_register(12, answer_cb), 0);
    struct {
        const char *what;
        const char *msg;         // the card's message in the card-to-host sub-channel
        const char *c2h_after;   // its first 20 bytes afterwards
        const char *h2c_after;   // the host-to-card sub-channel's first 20 bytes afterwards
        uint16_t answer_len;
    } cases[] = {
        {"answer in place", "01 00 0c 00 05 00 02 01 04 03 06 05 c0 c1 c2 c3 c4 ee ee ee",
         "08 00 0c 00 02 00 02 01 04 03 06 05 b0 b1 00 00 c4 ee ee ee",
         "aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa", 2},
        {"answer into the other sub-channel", "03 00 0c 00 05 00 02 01 04 03 06 05 c0 c1 c2 c3 c4 ee ee ee",
         "03 00 0c 00 05 00 02 01 04 03 06 05 c0 c1 c2 c3 c4 ee ee ee",
         "0a 00 0c 00 02 00 02 01 04 03 06 05 b0 b1 00 00 aa aa aa aa", 2},
        {"no answer wanted", "31 00 0c 00 05 00 02 01 04 03 06 05 c0 c1 c2 c3 c4 ee ee ee",
         "20 00 0c 00 05 00 02 01 04 03 06 05 c0 c1 c2 c3 c4 ee ee ee",
         "aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa", 2},
        {"empty answer", "11 00 0c 00 05 00 00 00 00 00 00 00 c0 c1 c2 c3 c4 ee ee ee",
         "18 00 0c 00 00 00 00 00 00 00 00 00 00 00 00 00 c4 ee ee ee",
         "aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa", 0},
    };
    // Each case starts from an all-0xaa window. A handled message raises the rx counter by exactly
    // one.
    for (const auto &c : cases) {
        memset(kWin, 0xaa, 4096);
        put(kC2h, c.msg);
        g_cb_payload.clear();
        g_cb_answer_len = c.answer_len;
        uint32_t rx = gt_chl_txrx_stat.rx.load();
        EXPECT_EQ(bc_rx_poll(BAR_END_CARD, BAR_END_HOST, kWinAddr), 0) << c.what;
        EXPECT_EQ(gt_chl_txrx_stat.rx.load(), rx + 1) << c.what;
        // In place, byte 0 turns 01 into 08 and the 2-byte answer is padded to a word. The ids at
        // bytes 6..11 are kept, and the card's fifth byte c4 is left behind. Routed to the other
        // side, card-to-host is untouched and host-to-card gets 0a.
        EXPECT_EQ(hex(kC2h, 20), c.c2h_after) << c.what;
        EXPECT_EQ(hex(kH2c, 20), c.h2c_after) << c.what;
        // With no answer wanted, the callback is not called and byte 0 turns 31 into 20.
        EXPECT_EQ(hex(g_cb_payload.data(), g_cb_payload.size()),
                  std::string(c.what) == "no answer wanted" ? "" : "c0 c1 c2 c3 c4")
            << c.what;
    }
}

// A card message asking for its answer in the other sub-channel arrives while
// a send waits there for the card's reply: the receive pass must not write
// its answer under the waiting sender, who would take it for the reply. It
// leaves the message for a pass after the send.
TEST_F(BarChan, AnAnswerIntoTheOtherSubChannelWaitsForTheSenderInFlight)
{
    ASSERT_EQ(jvqy_bar_chan_msg_recv_register(12, answer_cb), 0);
    g_cb_answer_len = 2;
    g_cb_payload.clear();
    // valid, answer into the other sub-channel; event 12, length 1, message id 0.
    const std::string msg = "03 00 0c 00 01 00 00 00 00 00 00 00 c0 00 00 00";
    int first_pass = -1;
    uint32_t rx = gt_chl_txrx_stat.rx.load();
    // At the first poll the card posts its message and a receive pass runs on another thread.
    // Joining that thread keeps the run sequential. The reply arrives at the third poll.
    g_card = [&] {
        if (g_sleeps == 1) {
            put(kC2h, msg);
            std::thread([&] { first_pass = bc_rx_poll(BAR_END_CARD, BAR_END_HOST, kWinAddr); }).join();
        } else if (g_sleeps == 3) {
            put(kH2c, "08 00 27 00 04 00 00 00 00 00 00 00 de ad be ef");
        }
    };
    uint8_t buf[8] = {};
    EXPECT_EQ(send({1, 2}, buf, sizeof buf), 0);
    EXPECT_EQ(hex(buf, 4), "de ad be ef");
    EXPECT_EQ(g_sleeps, 3u);
    // The pass refuses the message with BAR_CHAN_BAD_EVENT while the send waits, so no callback
    // runs and nothing is counted.
    EXPECT_EQ(first_pass, BAR_CHAN_BAD_EVENT);
    EXPECT_TRUE(g_cb_payload.empty());
    EXPECT_EQ(hex(kC2h, 16), msg);
    EXPECT_EQ(gt_chl_txrx_stat.rx.load(), rx);

    // The next pass answers: answered, valid dropped, ids kept; the card's message stays.
    EXPECT_EQ(bc_rx_poll(BAR_END_CARD, BAR_END_HOST, kWinAddr), 0);
    EXPECT_EQ(hex(kH2c, 16), "0a 00 0c 00 02 00 00 00 00 00 00 00 b0 b1 00 00");
    EXPECT_EQ(hex(g_cb_payload.data(), g_cb_payload.size()), "c0");
    EXPECT_EQ(gt_chl_txrx_stat.rx.load(), rx + 1);
}

TEST_F(BarChan, CallbackRegistration)
{
    // Codes: 9 for a repeat registration, 3 for event 40, 8 for a null callback, and 10 for
    // unregistering or querying an event with nothing registered.
    testing::internal::CaptureStdout();
    EXPECT_EQ(jvqy_bar_chan_msg_recv_register(39, answer_cb), 0);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_register(39, answer_cb), 9);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_register(40, answer_cb), 3);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_register(1, nullptr), 8);
    EXPECT_EQ(jvqy_bar_callback_register_state(39), 0);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_unregister(39), 0);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_unregister(39), 10);
    EXPECT_EQ(jvqy_bar_callback_register_state(39), 10);
    EXPECT_EQ(jvqy_bar_chan_msg_recv_unregister(40), 3);
    // Registering through the road unregisters after a failure.
    EXPECT_EQ(jvqy_bar_chan_msg_recv_register(39, answer_cb), 0);
    EXPECT_EQ(qytool_bc_rx_cb_regist(39, qytool_bc_rx_cb), 9);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("register ERR: repeat register.\n\033[m\n"), std::string::npos);
    EXPECT_NE(out.find("event_id[39] register failed: 9\n"), std::string::npos);
    EXPECT_EQ(jvqy_bar_callback_register_state(39), 10);
}

TEST_F(BarChan, LockIds)
{
    // Soft and hard lock ids derived from a PCIe id and a destination. Destination 2 maps to 0 for
    // both.
    struct {
        uint16_t pcie_id;
        uint8_t dst;
        uint32_t soft, hard;
    } cases[] = {
        {0x0000, 1, 32, 0},
        {0x0000, 0, 1088, 40},
        {0x7700, 1, 0, 63},       // 32 + 1792 + 224 = 2048: above 1119
        {0x7F00, 1, 63, 63},      // bit 11 set
        {0x1203, 1, 32 + 256 + 64 + 3, 10},
        {0x7700, 0, 0, 103},      // 1088 + 63 = 1151: above 1119
        {0x0000, 2, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pcieid_to_lockid(c.pcie_id, c.dst), c.soft) << std::hex << c.pcie_id << " " << int(c.dst);
        EXPECT_EQ(pcie_id_to_hard_lock(c.pcie_id, c.dst), c.hard) << std::hex << c.pcie_id << " " << int(c.dst);
    }
    testing::internal::CaptureStdout();
    // Destination 2 or source 3 is not a channel, and both calls return 2 without locking.
    EXPECT_EQ(bar_chan_lock(2, 1, 0, kWinAddr), 2);
    EXPECT_EQ(bar_chan_unlock(0, 3, 0, kWinAddr), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("lock ERR: chan doesn't exist.\n\033[m\n"), std::string::npos);
    EXPECT_NE(out.find("unlock ERR: chan doesn't exist.\n\033[m\n"), std::string::npos);
    // The toolkit's sends all take soft lock 32.
    ASSERT_EQ(bar_chan_lock(0, 1, 0, kWinAddr), 0);
    // While the channel lock is held, soft lock 32's mutex cannot be taken again. After unlocking
    // it can.
    EXPECT_FALSE(lock_array[32].try_lock());
    EXPECT_EQ(bar_chan_unlock(0, 1, 0, kWinAddr), 0);
    ASSERT_TRUE(lock_array[32].try_lock());
    lock_array[32].unlock();
}

TEST_F(BarChan, HardLockInCardMemory)
{
    const uint64_t base = uint64_t(uintptr_t(g_bar));
    // PCIe id 0x7F00 towards the card: hard lock 63, spin byte at base + 0x2000 + 63.
    g_bar[0x2000 + 63] = 0;
    // Locking writes "00 ff" at base + 0x3800 + 126 and unlocking clears it. The spin byte at base
    // + 0x2000 + 63 is 0 before and after.
    EXPECT_EQ(bar_hard_lock(0x7F00, 1, base), 0);
    EXPECT_EQ(hex(g_bar + 0x3800 + 126, 2), "00 ff");
    EXPECT_EQ(bar_hard_unlock(0x7F00, 1, base), 0);
    EXPECT_EQ(hex(g_bar + 0x3800 + 126, 2), "00 00");
    EXPECT_EQ(g_bar[0x2000 + 63], 0);

    // A byte that never reads 0 gives up after 200 tries.
    g_bar[0x1000 + 40] = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bar_hard_lock(0x0000, 0, base), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_sleeps, 200u);
    EXPECT_NE(out.find("spl val: 0x1 lock_id:40.\n\033[m\n"), std::string::npos) << out;

    // Outside the mapped BAR the lock is never obtained and nothing is touched.
    g_sleeps = 0;
    testing::internal::CaptureStdout();
    // Shifting the base by 0x2000 pushes the lock area past the BAR. The call fails at once, with
    // no sleep.
    EXPECT_EQ(bar_hard_lock(0x0000, 1, base + 0x2000), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_sleeps, 0u);
}

TEST_F(BarChan, ChipByteChoosesTheWindow)
{
    struct {
        uint8_t chip;
        uint32_t offset;
    } cases[] = {{0, 0xF0F000}, {1, 0xF0F000}, {7, 0xF0F000}, {2, 0xFF000}, {0xff, 0xFF000}};
    // The chip byte at BAR offset 0x1001 chooses the window. 0, 1 and 7 give 0xF0F000, and 2 and
    // 0xff give 0xFF000.
    for (const auto &c : cases) {
        g_bar[0x1001] = c.chip;
        EXPECT_EQ(qytool_bar_offset(&pDpuPciDev), c.offset) << int(c.chip);
    }
    // A BAR without the chip byte takes the default, whose window it cannot hold either.
    g_bar[0x1001] = 7;
    pDpuPciDev.bar_len = 0x1000;
    EXPECT_EQ(qytool_bar_offset(&pDpuPciDev), 0xFF000u);
    uint8_t reply[4];
    testing::internal::CaptureStdout();
    // With bar_len 0x1000, the default offset 0xFF000 lies outside the BAR, so the send fails with
    // -BAR_CHAN_NULL_ADDR before any poll.
    EXPECT_EQ(qytool_barch_send_sync(39, "abcd", 4, reply, nullptr), -BAR_CHAN_NULL_ADDR);
    testing::internal::GetCapturedStdout();
}

TEST_F(BarChan, ModuleCallbackDispatchesByOpCode)
{
    // The op code is read from the first four bytes. 6 has no handler and gives -1. 5 is handled
    // and returns 0, even with null answer pointers.
    uint8_t op6[8] = {6, 0, 0, 0, 1, 2, 3, 4}, op5[4] = {5, 0, 0, 0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(qytool_bc_rx_cb(op6, sizeof op6, nullptr, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "op_code 6 was not found!\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(qytool_bc_rx_cb(op5, sizeof op5, nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("was not found"), std::string::npos);
}

TEST_F(BarChan, BarOffsetQueryChecksTheToken)
{
    // The two 16-bit values travel little-endian at request bytes 12..15, after the window address
    // word.
    bar_offset_query q{kWinAddr, 0x0102, 0x0304};
    bar_offset_answer a{};
    std::vector<uint8_t> request;
    g_card = [&] {
        request.assign(kH2c, kH2c + 16);
        // token 1+2+3+4 = 10 at byte 4, the two words at 8 and 12
        put(kH2c, "08 00 21 00 10 00 00 00 00 00 00 00 00 00 00 00 0a 00 00 00 78 56 34 12 f0 de bc 9a");
    };
    // The answer's token at payload byte 4 must equal the byte sum of the two values, 1 + 2 + 3 +
    // 4 = 10. The two answer words come from payload bytes 8 and 12.
    ASSERT_EQ(jvqy_get_bar_offset(&q, &a), 0);
    EXPECT_EQ(hex(request.data(), 16), "01 00 21 00 04 00 00 00 02 01 00 00 02 01 04 03");
    EXPECT_EQ(a.first, 0x12345678u);
    EXPECT_EQ(a.second, 0x9abcdef0u);
    g_card = [&] { put(kH2c, "08 00 21 00 10 00 00 00 00 00 00 00 00 00 00 00 0b 00"); };
    testing::internal::CaptureStdout();
    // A token of 0x0b against the expected 0x0a gives -20.
    EXPECT_EQ(jvqy_get_bar_offset(&q, &a), -20);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("expect token: 0xa, get token: 0xb.\n"), std::string::npos);
    // Bytes are summed without truncation: 0xff + 0xff + 0x02 = 0x200.
    EXPECT_EQ(bar_get_sum(reinterpret_cast<const uint8_t *>("\xff\xff\x02"), 3), 0x200u);
}

TEST_F(BarChan, MessageIdAllocatorWrapsAndSkips65535)
{
    uint16_t id = 0;
    // With the cursor at 65533, the next id handed out is 65534.
    g_msgid_ring.cursor = 65533;
    ASSERT_EQ(bar_chan_msgid_allocate(&id), 0);
    EXPECT_EQ(id, 65534);
    g_msgid_ring.slot[0].in_use = 1;
    // Slot 0 is taken, so after 65534 both 65535 and 0 are skipped and the allocator returns 1.
    ASSERT_EQ(bar_chan_msgid_allocate(&id), 0);
    EXPECT_EQ(id, 1);
    for (auto &s : g_msgid_ring.slot)
        s.in_use = 1;
    // When every slot is in use, allocation fails with -1.
    EXPECT_EQ(bar_chan_msgid_allocate(&id), -1);
    // 65535 is never handed out, and freeing it has no effect.
    bar_chan_msgid_free(65535);   // ignored
    bar_msgid_ring_init();
}

} // namespace
