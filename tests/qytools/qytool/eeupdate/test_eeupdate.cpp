// eeupdate end to end: the 20-byte request for a serial number or a MAC
// address, and every refusal before anything is sent.
#include "qy_cmd_test.h"
#include "sim_info.h"

namespace {

// Empty fixture: the tests use run, request and has from QyCmdTest as they are.
class EeUpdate : public QyCmdTest {};

// Each case runs eeupdate eth0 with its words. It expects status 0, a request 6 whose 20-byte
// payload equals the hex, and the success line. In the hex the second word is 0 for sn and 1 for
// mac. An sn request carries its 12 characters (4 + 4 + 12). A mac request carries 6 address
// bytes, the nic as a little-endian 16-bit value and four zero bytes (4 + 4 + 6 + 2 + 4). The
// second case shows that only the first '=' splits the word: a later '=' and the space stay in the
// serial.
TEST_F(EeUpdate, SerialNumberAndMacRequests)
{
    struct {
        std::vector<std::string> words;
        const char *payload;
    } cases[] = {
        {{"sn=ABCDEFGHIJKL"}, "06000000 00000000 4142434445464748494a4b4c"},
        {{"sn=A=C DEFGHIJK"}, "06000000 00000000 413d4320444546474849 4a4b"},
        {{"mac=40:30:bb:cc:dd:ff", "nic=6"}, "06000000 01000000 4030bbccddff 0600 00000000"},
        {{"mac=4030BBCCDDFE", "nic=9"}, "06000000 01000000 4030bbccddfe 0900 00000000"},
        {{"mac_addr=02:00:00:00:00:01", "nic_index=0"}, "06000000 01000000 020000000001 0000 00000000"},
    };
    // The colon form and the bare 12-digit form of the address are both accepted, and so are the
    // mac_addr= and nic_index= spellings.
    for (const auto &c : cases) {
        std::vector<std::string> words = {"eeupdate", "eth0"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        auto r = run(words);
        EXPECT_EQ(r.status, 0) << r.out;
        // ASSERT ends this case's checks when no request 6 was recorded, before q is read.
        const qy_sent_request *q = request(r, 6);
        ASSERT_NE(q, nullptr) << c.words[0];
        EXPECT_EQ(q->payload, qy_hex(c.payload)) << c.words[0];
        EXPECT_TRUE(has(r.out, "sn or mac addr send success.\n")) << r.out;
    }
}

// Every refusal must exit 1, print its message and record no request 6. In the nic=65542 case,
// 65542 is 0x10006, whose low 16 bits are 6, so it is refused only if the whole number is
// range-checked. nic=6x shows that trailing characters fail the range check instead of being
// dropped. A mac with no nic, or with nic given first, gets the usage text.
TEST_F(EeUpdate, RefusalsSendNothing)
{
    struct {
        std::vector<std::string> words;
        std::string printed;
    } cases[] = {
        {{}, "the parameter of mac or sn addr is NULL\n"},
        {{"sn"}, "sn info format error, please check, should be sn= \n"},
        {{"sn=12345"}, "strlen(sn) != 12, error!\n"},
        {{"mac40:30:bb:cc:dd:ff", "nic=1"}, "mac info format error, please check, should be mac= nic= \n"},
        {{"mac=4030bbccddf", "nic=1"},
         "mac addr format len is 11, not equal to 12 or 17, error!\n"},
        {{"mac=40-30-bb-cc-dd-ff", "nic=1"}, "mac addr format should be xx:xx:xx:xx:xx:xx\n"},
        {{"mac=4030bbccddgg", "nic=1"}, "mac addr is not valid hex numbers, error!\n"},
        {{"mac=40:30:bb:cc:dd:f:", "nic=1"}, "mac addr is not valid hex numbers, error!\n"},
        {{"mac=01:00:5e:00:00:01", "nic=1"}, "Error, mac addr is Multicast or Broadcast, invaild!\n"},
        {{"mac=ff:ff:ff:ff:ff:ff", "nic=1"}, "Error, mac addr is Multicast or Broadcast, invaild!\n"},
        {{"mac=000000000000", "nic=1"}, "Error, mac addr is all zero, invaild!\n"},
        {{"mac=4030bbccddff", "nic1"}, "the second para not nic=, please check!\n"},
        {{"mac=4030bbccddff", "nic=10"}, "the range of nic should be 0~9!\n"},
        {{"mac=4030bbccddff", "nic=-1"}, "the range of nic should be 0~9!\n"},
        {{"mac=4030bbccddff", "nic=65542"}, "the range of nic should be 0~9!\n"},
        {{"mac=4030bbccddff", "nic=6x"}, "the range of nic should be 0~9!\n"},
        {{"mac=4030bbccddff"}, "(qytool eeupdate eth0 mac= nic=0 | sn=), please check!\n"},
        {{"nic=1", "mac=4030bbccddff"}, "(qytool eeupdate eth0 mac= nic=0 | sn=), please check!\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> words = {"eeupdate", "eth0"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        auto r = run(words);
        // The case's own words are printed with each failed check so the failing case can be told
        // apart.
        std::string what = testing::PrintToString(c.words);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_TRUE(has(r.out, c.printed)) << what << "\n" << r.out;
        EXPECT_EQ(request(r, 6), nullptr) << what;
    }
}

TEST_F(EeUpdate, CardRefusalEndsWithStatus1)
{
    // An eeupdate_status of 0xfd is printed as -3, the byte read as signed. The second run makes
    // the send itself return 6. Both runs end with status 1.
    auto r = run({"eeupdate", "eth0", "sn=ABCDEFGHIJKL"}, [] { sim_info().eeupdate_status = 0xfd; });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "sn or mac addr send failed, sn_mac_send_reps.status = -3!\n")) << r.out;
    auto s = run({"eeupdate", "eth0", "sn=ABCDEFGHIJKL"}, [] { sim_info().codes[6] = 6; });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(has(s.out, "jvqy_tools_send_msg failed, ret=6!\n")) << s.out;
}

} // namespace
