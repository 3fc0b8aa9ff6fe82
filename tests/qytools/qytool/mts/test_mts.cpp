// diag and stat end to end on the simulated card: the request, the card's
// events printed by the receive thread, and the silence exit.
#include "qy_harness.h"
#include "sim_card.h"
#include "sim_mts.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each stat table line starts with a carriage return. The rule is 122 '=' characters.
const std::string kStatRule = "\r" + std::string(122, '=') + "\n";
const std::string kStatHeader = "\rmod_id    phy_port    peer_mod_id        rx_pkt        tx_pkt        rx_err        "
                                "tx_err        rxdrop        txdrop\n";
const std::string kPcsmacStatRow =
    "\rpcsmac      0           np                1000          2000          0             0             7      "
    "       0         \n";
const std::string kTableHead = "\r  Function  Status  Details             \n";

// The search restarts one character past each hit, so overlapping matches are counted.
size_t count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}

std::vector<uint8_t> le32(uint32_t v)
{
    // Splits v into four bytes, least significant first.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A dtp diag body: status, dxge result, name[16], message.
std::vector<uint8_t> dtp_body(uint32_t status, uint32_t result, const char *name, const std::string &msg)
{
    // The status word sits at 0 and the result word at 4. The name is padded with zeros across
    // bytes 8 to 23, and strnlen stops a 16-character name from overrunning. The message follows
    // from byte 24 with a closing NUL.
    std::vector<uint8_t> b = le32(status);
    auto r = le32(result);
    b.insert(b.end(), r.begin(), r.end());
    b.resize(24, 0);
    memcpy(&b[8], name, strnlen(name, 16));
    b.insert(b.end(), msg.begin(), msg.end());
    b.push_back(0);
    return b;
}

class Mts : public testing::Test {
protected:
    qy_temp_dir dir;
    // Runs the tool with empty input in the temporary directory. The setup callback, when given,
    // configures the simulated card first.
    qy_run_result run(std::vector<std::string> words, const std::function<void()> &setup = {})
    {
        return qy_run_qytool(words, "", dir.path(), setup);
    }
    std::string diag_log() { return qy_read_file(dir / "log/diag_info.log"); }
    // Returns the first sent request whose payload starts with the given type byte, or nullptr.
    // The tests use 2 for diag and 3 for stat.
    static const qy_sent_request *request(const qy_run_result &r, uint8_t type)
    {
        for (const auto &q : r.requests)
            if (!q.payload.empty() && q.payload[0] == type)
                return &q;
        return nullptr;
    }
};

TEST_F(Mts, DiagRequestBytes)
{
    auto r = run({"diag", "eth0", "pcsmac"});
    // Module 39 carries the request. The second payload word is the module id (0 for pcsmac, 0x0a
    // for all), and the last byte is 01 for diag against 00 for stat. The payload is padded to 140
    // bytes.
    const qy_sent_request *q = request(r, 2);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->module, 39u);
    std::vector<uint8_t> want = qy_hex("02000000 00000000 0000 0100 01");
    want.resize(140, 0);
    EXPECT_EQ(q->payload, want);
}

TEST_F(Mts, StatRequestBytesForAll)
{
    auto r = run({"stat", "eth0", "all"});
    const qy_sent_request *q = request(r, 3);
    ASSERT_NE(q, nullptr);
    std::vector<uint8_t> want = qy_hex("03000000 0a000000 0000 0100 00");
    want.resize(140, 0);
    EXPECT_EQ(q->payload, want);
}

TEST_F(Mts, DiagOfOneModulePrintsItsTableAndEndsQuietly)
{
    auto r = run({"diag", "eth0", "pcsmac"});
    EXPECT_EQ(r.status, 0);
    // With no setup, the simulated card's default pcsmac event gives a single row. "pcsmac" is
    // framed by 17 '=' on each side.
    EXPECT_EQ(r.out, std::string(17, '=') + "pcsmac" + std::string(17, '=') + "\n" + kTableHead +
                         "\r  spm       Error   port 1 link down\n     \n")
        << r.out;
    EXPECT_NE(diag_log().find("\n========================= pcsmac diag info ==========================\n"),
              std::string::npos);
}

TEST_F(Mts, DiagOfAllPrintsEachModule)
{
    auto r = run({"diag", "eth0", "all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\r  spm       Error   port 1 link down\n"), std::string::npos) << r.out;
    // The odd-length name "dtp" gets 18 '=' before it and 19 after.
    EXPECT_NE(r.out.find(std::string(18, '=') + "dtp" + std::string(19, '=') + "\n" + kTableHead +
                         "\r  DTP       Ok      \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\r  vqm       Ok      \n"), std::string::npos) << r.out;
    // The diag log records the name and message carried in the dtp body.
    EXPECT_NE(diag_log().find("name: [dxge] \nmesg: dxge loopback pass \n"), std::string::npos) << diag_log();
}

TEST_F(Mts, DiagEventForAllIsRefused)
{
    auto r = run({"diag", "eth0", "pcsmac"}, [] {
        // A diag event tagged module 10, which is the id for all, prints an error line, yet the
        // exit status is still 0.
        sim_mts_set_events(2, 0, {sim_mts_event(2, 10, {1, 2, 3, 4})});
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[ERROR]should not be here\n"), std::string::npos) << r.out;
}

TEST_F(Mts, PcsmacWithTwelveDownPortsGivesTenRows)
{
    // Twelve 16-byte records, each with a first byte of 1, mark twelve ports down. Only ports 0 to
    // 9 get rows.
    std::vector<uint8_t> body(12 * 16, 0);
    for (size_t i = 0; i < 12; ++i)
        body[i * 16] = 1;
    auto r = run({"diag", "eth0", "pcsmac"}, [body] { sim_mts_set_events(2, 0, {sim_mts_event(2, 0, body)}); });
    EXPECT_EQ(count(r.out, "link down\n"), 10u) << r.out;
    EXPECT_NE(r.out.find("port 9 link down"), std::string::npos);
    EXPECT_EQ(r.out.find("port 10 link down"), std::string::npos);
}

TEST_F(Mts, VqmCountersThatWrapStillReportAnError)
{
    // The first counter is at its maximum and the second is 1. The vqm row must still come out as
    // an error.
    std::vector<uint8_t> body = le32(0xFFFFFFFF);
    auto one = le32(1);
    body.insert(body.end(), one.begin(), one.end());
    auto r = run({"diag", "eth0", "vqm"}, [body] { sim_mts_set_events(2, 3, {sim_mts_event(2, 3, body)}); });
    EXPECT_NE(r.out.find("\r  vqm       Error   vqm is err     \n"), std::string::npos) << r.out;
}

// A detail longer than its 64-byte field is cut; one of 254 characters or more is refused.
TEST_F(Mts, DtpLongMessages)
{
    // The 100-character message is kept to 63 characters in its 64-byte field. The 300-character
    // one is refused with "String too long" and ret -1.
    const std::string msg100(100, 'a'), msg300(300, 'b');
    auto r = run({"diag", "eth0", "dtp"}, [&] {
        sim_mts_set_events(2, 2, {sim_mts_event(2, 2, dtp_body(1, 0, "dtpx", msg100)),
                                  sim_mts_event(2, 2, dtp_body(1, 0, "dtpx", msg300))});
    });
    EXPECT_EQ(r.status, 0);
    const std::string log = diag_log();
    EXPECT_NE(log.find("name: [dtpx] \nmesg: " + std::string(63, 'a') + " \n"), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(64, 'a')), std::string::npos);
    EXPECT_NE(r.out.find("String too long\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ret= -1 \n"), std::string::npos) << r.out;
}

TEST_F(Mts, DtpDxgeFailure)
{
    // With the name dxge and a result word of 2, the DTP row becomes an error.
    auto r = run({"diag", "eth0", "dtp"}, [] {
        sim_mts_set_events(2, 2, {sim_mts_event(2, 2, dtp_body(1, 2, "dxge", "loopback lost"))});
    });
    EXPECT_NE(r.out.find("\r  DTP       Error   DTP diag err!!!      \n"), std::string::npos) << r.out;
}

TEST_F(Mts, StatOfOneModule)
{
    auto r = run({"stat", "eth0", "pcsmac"});
    EXPECT_EQ(r.status, 0);
    // A single module gives rule, header, rule, one row, then a closing rule.
    EXPECT_EQ(r.out, kStatRule + kStatHeader + kStatRule + kPcsmacStatRow + kStatRule) << r.out;
}

TEST_F(Mts, StatOfAllPrintsATablePerModule)
{
    auto r = run({"stat", "eth0", "all"});
    EXPECT_EQ(r.status, 0);
    // The stat request for all is answered with three module tables, each with its own header.
    EXPECT_EQ(count(r.out, kStatHeader), 3u);
    EXPECT_NE(r.out.find(kPcsmacStatRow), std::string::npos);
    EXPECT_NE(r.out.find("\rdtp         2           vqm     "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\rvqm         3           dtp     "), std::string::npos) << r.out;
}

TEST_F(Mts, StatBodyNotAMultipleOfTheRowPrintsWholeRowsOnly)
{
    // A stat row is 56 bytes. Byte 4 is the peer module (1 is np), and rx_pkt starts at byte 12:
    // E8 03 is 1000. Here the body is 96 bytes, one whole row plus 40 bytes.
    std::vector<uint8_t> row(56, 0);
    row[4] = 1;                    // peer np
    row[12] = 0xE8, row[13] = 3;   // rx_pkt 1000
    std::vector<uint8_t> body = row;
    body.insert(body.end(), row.begin(), row.begin() + 40);
    auto r = run({"stat", "eth0", "pcsmac"}, [body] { sim_mts_set_events(3, 0, {sim_mts_event(3, 0, body)}); });
    EXPECT_EQ(count(r.out, "\rpcsmac "), 1u) << r.out;
    // The trailing 40 bytes print nothing, and the table still closes with its third rule.
    EXPECT_EQ(count(r.out, kStatRule), 3u);
}

TEST_F(Mts, StatRowWithUnknownPeerEndsTheTable)
{
    std::vector<uint8_t> row(56, 0);
    // Peer id 9 has no name. It prints "invalid pointer", and the table stops before its closing
    // rule.
    row[4] = 9;   // no name
    auto r = run({"stat", "eth0", "pcsmac"}, [row] { sim_mts_set_events(3, 0, {sim_mts_event(3, 0, row)}); });
    EXPECT_NE(r.out.find("invalid pointer\n"), std::string::npos) << r.out;
    EXPECT_EQ(count(r.out, kStatRule), 2u);
}

// An event whose body length runs past what arrived is dropped whole.
TEST_F(Mts, BodyLengthBeyondTheEventIsDropped)
{
    auto e = sim_mts_event(3, 0, std::vector<uint8_t>(56, 0));
    // Bytes 10 and 11 of a simulated event hold its body length. Both 0x7FFF and 0x4000 exceed the
    // bodies actually sent, so both events are dropped and no table is printed.
    e[10] = 0xFF, e[11] = 0x7F;
    auto d = sim_mts_event(2, 0, std::vector<uint8_t>(16, 1));
    d[10] = 0x00, d[11] = 0x40;
    auto r = run({"stat", "eth0", "pcsmac"}, [e, d] { sim_mts_set_events(3, 0, {e, d}); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, "invalid event len"), 2u) << r.out;
    EXPECT_EQ(r.out.find(kStatHeader), std::string::npos);
}

TEST_F(Mts, UnknownModuleGoesOutAsEleven)
{
    // An unknown module name is reported but still sent, with module id 11.
    auto r = run({"diag", "eth0", "dxge"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Unknown mod name: dxge.\n"), std::string::npos);
    const qy_sent_request *q = request(r, 2);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->payload[4], 11);
}

TEST_F(Mts, WriteOptionIsAccepted)
{
    // -w with a file name is accepted, and the table still goes to stdout.
    auto r = run({"stat", "eth0", "vqm", "-w", "out.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\rvqm "), std::string::npos) << r.out;
}

// Pairs a bad command line with a fragment expected on stdout.
struct bad_case {
    std::vector<std::string> words;
    const char *out;
};

// Lets gtest show a case as its command words in failure messages.
void PrintTo(const bad_case &c, std::ostream *os)
{
    for (const auto &w : c.words)
        *os << w << ' ';
}

class MtsBadWords : public Mts, public testing::WithParamInterface<bad_case> {};

TEST_P(MtsBadWords, EndWithTheBadArgumentsText)
{
    // Each bad command line ends with status 1 and a usage text at the start of stderr, and no
    // diag request is sent.
    auto r = run(GetParam().words);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(GetParam().out), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind("qytool: bad command line argument(s)\nfor example: qytool diag eth0  all/np/dxge/sec/ \n", 0),
              0u)
        << r.err;
    EXPECT_EQ(request(r, 2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MtsBadWords,
                         testing::Values(bad_case{{"diag", "eth0", "all", "x"}, "arc = 2.\n"},
                                         bad_case{{"diag", "eth0"}, "arc = 0.\n"},
                                         bad_case{{"stat", "eth0", "all", "-x", "f"}, "invalid user cmd\n"}));

// The request never reached the card: the command ends with 1 once quiet.
TEST_F(Mts, FailedRequestEndsWithOne)
{
    // The simulated card answers every type 2 request with code 5. The tool prints that code,
    // reports that initialization failed and exits with 1.
    auto r = run({"diag", "eth0", "pcsmac"},
                 [] { sim_fw_override(2, [](const sim_request &, sim_fw_answer &ans) { ans.code = 5; }); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("****ret = 5 ****\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mts_pub_init failed\n"), std::string::npos);
}

} // namespace
