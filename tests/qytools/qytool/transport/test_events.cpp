// Card events reaching the receive thread of a real run, on the simulated card.
#include "qy_harness.h"
#include "sim_card.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A scripted event made from its bytes and the port it claims to come from; 0 is the default.
sim_scripted_msg event(std::vector<uint8_t> data, uint32_t sender = 0)
{
    sim_scripted_msg m;
    m.bytes = std::move(data);
    m.sender = sender;
    return m;
}

// A netlink message by hand: header, generic header, one attribute.
sim_scripted_msg raw(uint16_t type, std::vector<uint8_t> attr_data, uint16_t attr_len_override = 0)
{
    // The first 24 bytes are the 16-byte netlink header, the 4-byte generic header and the 4-byte
    // attribute header. Only the total length (offset 0), the type (offset 4) and the attribute
    // length (offset 20) are set. The attribute length is 4 plus the data size unless an override
    // is given.
    std::vector<uint8_t> m(24, 0);
    uint16_t alen = attr_len_override ? attr_len_override : uint16_t(4 + attr_data.size());
    m.insert(m.end(), attr_data.begin(), attr_data.end());
    uint32_t len = uint32_t(m.size());
    memcpy(&m[0], &len, 4);
    memcpy(&m[4], &type, 2);
    memcpy(&m[20], &alen, 2);
    sim_scripted_msg s;
    s.bytes = m;
    s.raw = true;
    return s;
}

// The line printed once for each op 6 event handled.
const std::string kUnknownOp6 = "] No information of corresponding op code 6 !\n";

class QytoolEvents : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_run_result run(std::vector<sim_scripted_msg> msgs)
    {
        // The messages are delivered after the shell is ready.
        return qy_run_qytool({"shell", "eth0"}, "", dir.path(), [msgs] { sim_script().after_ready = msgs; });
    }
    static size_t count(const std::string &s, const std::string &what)
    {
        size_t n = 0;
        // Searching again from p + 1 also counts overlapping matches.
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
            ++n;
        return n;
    }
};

TEST_F(QytoolEvents, UnknownOpIsReportedAndTheReceiverGoesOn)
{
    auto r = run({event(qy_hex("06000000")), event(qy_hex("06000000 aa"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kUnknownOp6), 2u) << r.out;
}

TEST_F(QytoolEvents, OpFiveIsIgnoredSilently)
{
    auto r = run({event(qy_hex("05000000 00000000 0000 0000")), event(qy_hex("06000000"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("op code 5"), std::string::npos) << r.out;
    EXPECT_EQ(count(r.out, kUnknownOp6), 1u);
}

TEST_F(QytoolEvents, ForeignSenderIsIgnored)
{
    auto r = run({event(qy_hex("06000000"), 4242), event(qy_hex("06000000"))});
    EXPECT_EQ(count(r.out, kUnknownOp6), 1u) << r.out;
}

// A type 2 message ends the receiver with nothing printed, so the op 6 event after it is never
// handled.
TEST_F(QytoolEvents, NetlinkErrorEndsTheReceiverSilently)
{
    auto r = run({raw(2, qy_hex("00000000")), event(qy_hex("06000000"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << r.out;
}

TEST_F(QytoolEvents, MessageOfAnotherFamilyEndsTheReceiverWithItsMessage)
{
    auto r = run({raw(0x77, qy_hex("06000000")), event(qy_hex("06000000"))});
    // The message says family 30, which is 0x1e, the id the valid messages in this file use.
    EXPECT_NE(r.out.find("] the msg of family_id 30 not recvived!\n"), std::string::npos) << r.out;
    EXPECT_EQ(count(r.out, kUnknownOp6), 0u);
}

TEST_F(QytoolEvents, ControllerAnswerWithoutFamilyIdMakesTheFirstEventEndTheReceiver)
{
    // With no id in the controller's answer, the family id is 0, and the first event ends the
    // receiver.
    auto r = qy_run_qytool({"shell", "eth0"}, "", dir.path(), [] {
        sim_script().family_mode = sim_family_mode::no_id;
        sim_script().after_ready = {event(qy_hex("06000000"))};
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("] the msg of family_id 0 not recvived!\n"), std::string::npos) << r.out;
}

TEST_F(QytoolEvents, AttributeLongerThanTheMessageIsDroppedNotRead)
{
    // The attribute claims 200 bytes of a 28-byte message; a short one claims 2.
    auto r = run({raw(0x1e, qy_hex("06000000"), 200), raw(0x1e, qy_hex("06000000"), 2),
                  event(qy_hex("06000000"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kUnknownOp6), 1u) << r.out;
}

TEST_F(QytoolEvents, EventsAreHandledInTheOrderTheyArrive)
{
    // The op 6 event is delayed by 200 ms, so the op 1 event is delivered first, and its output
    // must come first.
    auto late = event(qy_hex("06000000"));
    late.delay_us = 200000;
    auto r = run({late, event(qy_hex("01000000"))});
    EXPECT_EQ(r.status, 0);
    // op 1 (log data) arrives first; the log handler refuses its 4 bytes.
    size_t log = r.out.find("buffer_len 4 smaller than sizeof(struct qytool_log_recv_msg) 80");
    size_t six = r.out.find(kUnknownOp6);
    ASSERT_NE(log, std::string::npos) << r.out;
    ASSERT_NE(six, std::string::npos) << r.out;
    EXPECT_LT(log, six);
}

} // namespace
