// fput (flash and file-system modes) and the raw flash command end to end on
// the simulated card and its flash model.
#include "qy_cmd_test.h"
#include "qy_platform.h"
#include "qytool_fput.h"
#include "qytool_mts.h"
#include "sim_card.h"
#include "sim_flash.h"
#include "sim_fput.h"
#include "sim_info.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Byte i is i*31 + seed + (i >> 8), cut to 8 bits. The i >> 8 term keeps blocks 256 bytes apart
// from being equal: with seed 3, byte 0 is 3 and byte 256 is 4.
std::string pattern(size_t n, int seed = 3)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(char(i * 31 + seed + (i >> 8)));
    return s;
}

// Sum of all bytes modulo 2^32. The tests expect it as the four little-endian checksum bytes of
// the closing request.
uint32_t sum_of(const std::string &s)
{
    uint32_t v = 0;
    for (unsigned char c : s)
        v += c;
    return v;
}

// Runs md5sum through the platform's program runner. The "--" keeps a name that starts with '-'
// from being read as an option. The first 32 characters of the output are the hex digest.
std::string real_md5(const std::string &path)
{
    const char *argv[] = {"md5sum", "--", path.c_str(), nullptr};
    std::string out;
    EXPECT_EQ(qyp_system_ops()->run_program(argv, &out), 0);
    return out.substr(0, 32);
}

// What the child checks as it ends: the flash range or the card file holds these bytes.
struct end_check {
    bool fs = false;
    uint32_t mtd = 0, addr = 0;
    std::string path;
    std::string bytes;
};
// Global, because an atexit handler takes no arguments.
end_check g_end;

// Compares what the card holds with g_end and prints one of two marker lines, which the tests then
// search for in the command's output.
void check_at_exit()
{
    std::vector<uint8_t> got = g_end.fs ? sim_fput_fs_file(g_end.path)
                                        : sim_flash_read(g_end.mtd, g_end.addr, uint32_t(g_end.bytes.size()));
    printf("%s\n", got == std::vector<uint8_t>(g_end.bytes.begin(), g_end.bytes.end()) ? "CARD HOLDS THE BYTES"
                                                                                        : "CARD DIFFERS");
    fflush(stdout);
}

// Returns a setup callback. The callback copies c into g_end, registers check_at_exit and then
// runs more, so the check runs when the command's process ends, after it has written.
std::function<void()> expect_at_exit(end_check c, const std::function<void()> &more = {})
{
    return [c, more] {
        g_end = c;
        atexit(check_at_exit);
        if (more)
            more();
    };
}

// Registers sim_program_real for md5sum, so file-system digests come from the real tool.
void md5_real() { sim_program_set("md5sum", sim_program_real); }

class Fput : public QyCmdTest {
protected:
    // Requests to module 39 whose payload starts with the byte type followed by 0. Only the first
    // two bytes are compared, so type must be below 256.
    std::vector<const qy_sent_request *> of_type(const qy_run_result &r, uint32_t type)
    {
        std::vector<const qy_sent_request *> out;
        for (const auto &q : r.requests)
            if (q.module == 39 && q.payload.size() >= 4 && q.payload[0] == type && q.payload[1] == 0)
                out.push_back(&q);
        return out;
    }
    // Little-endian word at off. The top byte is widened first, because a byte of 128 or more
    // shifted by 24 as an int would overflow.
    static uint32_t u32_at(const qy_sent_request *q, size_t off)
    {
        return q->payload[off] | q->payload[off + 1] << 8 | q->payload[off + 2] << 16 |
               uint32_t(q->payload[off + 3]) << 24;
    }
};

// ---- flash mode ----------------------------------------------------------

TEST_F(Fput, FlashModePutsTheFileIntoItsPartition)
{
    // 4001 bytes split into chunks of 2000, 2000 and 1. That gives five type-10 requests: setup,
    // three chunks and the check.
    std::string data = pattern(4001);
    qy_write_file(dir / "z.bin", data);
    auto r = run({"fput", "eth0", "zephyr0", "z.bin"}, expect_at_exit({false, 0, 0x900000, "", data}));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "CARD HOLDS THE BYTES")) << r.out;
    auto reqs = of_type(r, 10);
    ASSERT_EQ(reqs.size(), 5u) << r.out;
    // setup: head {10, module 0, 0, 36}, {1, mtd 0, 0x900000, 4001, seq 0, len 0}, four zero bytes
    EXPECT_EQ(reqs[0]->payload, qy_hex("0a000000 00000000 0000 2400 01000000 00000000 00009000 a10f0000 0000 0000 "
                                       "00000000"));
    struct {
        uint32_t addr, size;
        uint16_t seq;
    } chunks[] = {{0x900000, 2000, 1}, {0x900000 + 2000, 2000, 2}, {0x900000 + 4000, 1, 3}};
    // In each chunk the word at 12 is 2, followed by the address at 20, the size at 24 and the
    // sequence at 28. The payload is the 12-byte head, 20 bytes of fields, the data and 4 trailing
    // bytes.
    for (int i = 0; i < 3; ++i) {
        const qy_sent_request *q = reqs[1 + i];
        EXPECT_EQ(u32_at(q, 12), 2u);
        EXPECT_EQ(u32_at(q, 20), chunks[i].addr);
        EXPECT_EQ(u32_at(q, 24), chunks[i].size);
        EXPECT_EQ(q->payload[28] | q->payload[29] << 8, chunks[i].seq);
        EXPECT_EQ(q->payload.size(), 12 + 20 + chunks[i].size + 4);
    }
    // The closing request has op 3, sequence 0 and body length 4. The byte sum of the data follows
    // as four little-endian bytes, then four zero bytes.
    std::vector<uint8_t> check = qy_hex("0a000000 00000000 0000 2800 03000000 00000000 00009000 a10f0000 0000 0400");
    for (int k = 0; k < 4; ++k)
        check.push_back(uint8_t(sum_of(data) >> (8 * k)));
    check.resize(check.size() + 4, 0);
    EXPECT_EQ(reqs[4]->payload, check);
    EXPECT_TRUE(has(r.out, "] 100% | Elapsed Time: 00:00")) << r.out;
}

TEST_F(Fput, FlashModeEdgesAndFailures)
{
    qy_write_file(dir / "4096.bin", pattern(4096));
    qy_write_file(dir / "4097.bin", pattern(4097));
    qy_write_file(dir / "small.bin", pattern(100));
    std::string long_name(768, 'a');
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        int status;
        std::string printed;
        // A refusal made before the setup request sends no type-10 request.
        size_t type10;   // requests of type 10 sent
    } cases[] = {
        // ver_token reserves 0x1000 bytes on Rumo: exactly that fits, one more does not
        {{"fput", "eth0", "ver_token", "4096.bin"}, {}, 0, "mts_info:[mts_setup_risc_flash]", 5},
        {{"fput", "eth0", "ver_token", "4097.bin"}, {}, 1, "File size: 4097 is large than erase_len 4096 \n", 0},
        {{"fput", "eth0", "ver_token", "missing.bin"}, {}, 1, "fopen errmissing.bin", 0},
        {{"fput", "eth0", "ver_token", long_name}, {}, 1, "invalid input lenth 768 max lenth is 767\n", 0},
        {{"fput", "eth0", "ver_token"}, {}, 1, "qytool: bad command line argument(s)\n", 0},
        {{"fput", "eth0", "ddr_cfg0", "small.bin"}, {}, 1, "unknown type name: ddr_cfg0.\n", 0},
        {{"fput", "eth0", "ver_token", "small.bin"}, [] { sim_fput().corrupt_readback = true; }, 255,
         " fput failed! orgcrc=", 3},
        {{"fput", "eth0", "ver_token", "small.bin"}, [] { sim_fput().setup_status = 4; }, 1, " fput failed! \n", 1},
        {{"fput", "eth0", "ver_token", "small.bin"}, [] { sim_fput().silent = true; }, 1,
         "no answer from the card for 60 s", 1},
    };
    // 4096 bytes split as 2000, 2000 and 96, so setup, three chunks and check make five requests.
    // With a corrupt readback, 100 bytes still send setup, one chunk and check (three) and the run
    // ends with 255. A setup status of 4, or a card that stays silent, stops after the setup
    // request.
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, c.status) << c.printed << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out + r.err, c.printed)) << c.printed << "\n" << r.out << r.err;
        EXPECT_EQ(of_type(r, 10).size(), c.type10) << c.printed << "\n" << r.out;
    }
}

// A put whose sending alone lasts longer than the silence watch (6,500
// chunks paced 10 ms apart on Rumo: 65 s) is not cut off: the card says
// nothing while the data flows, and that silence is not a lost transfer.
TEST_F(Fput, ALongPutOutlastsTheSilenceWatch)
{
    std::string data = pattern(13000000, 5);
    struct {
        std::vector<std::string> words;
        end_check at_end;
    } cases[] = {
        {{"fput", "eth0", "littlefs0", "big.bin"}, {false, 0, 0xf00000, "", data}},
        {{"fput", "eth0", "/data/big.bin"}, {true, 0, 0, "/data/big.bin", data}},
    };
    for (const auto &c : cases) {
        // Each case writes the 13,000,000-byte file into its own temp dir, which is the command's
        // working directory.
        qy_temp_dir d;
        qy_write_file(d / "big.bin", data);
        // No journal of the 6,500 requests: only what the card holds at the end counts here.
        auto r = qy_run_qytool(c.words, "", d.path(), expect_at_exit(c.at_end, [] {
                                   md5_real();
                                   sim_script().journal_path.clear();
                               }));
        // Only the first 2000 characters of the output are shown on failure.
        EXPECT_EQ(r.status, 0) << c.words[2] << "\n" << r.out.substr(0, 2000);
        EXPECT_TRUE(has(r.out, "CARD HOLDS THE BYTES")) << c.words[2];
        // The silence watch must not have fired.
        EXPECT_FALSE(has(r.out, "no answer from the card")) << c.words[2];
    }
}

TEST_F(Fput, TalnPartitionTable)
{
    qy_write_file(dir / "d.bin", pattern(10));
    // os_type 0 selects the other partition table. In it ddr_cfg0 exists, while the default table
    // refuses that name, and the setup request names partition 1 at 0x2b0000.
    auto r = run({"fput", "eth0", "ddr_cfg0", "d.bin"}, [] { sim_script().os_type = 0; });
    EXPECT_EQ(r.status, 0) << r.out;
    auto reqs = of_type(r, 10);
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(u32_at(reqs[0], 16), 1u);
    EXPECT_EQ(u32_at(reqs[0], 20), 0x2b0000u);
}

// ---- file-system mode ----------------------------------------------------

TEST_F(Fput, FileSystemModeWritesTheCardFile)
{
    std::string data = pattern(4001, 9);
    qy_write_file(dir / "rdma_cfg.bin", data);
    // The local file's digest is taken first and given to the simulated card as the digest of what
    // it received, so the final comparison matches.
    std::string md5 = real_md5(dir / "rdma_cfg.bin");
    auto r = run({"fput", "eth0", "/mnt/user_cfg/rdma_cfg.bin"},
                 expect_at_exit({true, 0, 0, "/mnt/user_cfg/rdma_cfg.bin", data}, [md5] {
                     md5_real();
                     sim_fput().fs_card_md5 = md5;
                 }));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "CARD HOLDS THE BYTES")) << r.out;
    auto reqs = of_type(r, 17);
    // 4001 bytes give the handshake, three chunks and the end: five type-17 requests.
    ASSERT_EQ(reqs.size(), 5u) << r.out;
    // handshake: head {17, 0, 0, 572}, {7, size, md5 text[36], path[512]}
    std::vector<uint8_t> hs = qy_hex("11000000 00000000 0000 3c02 07000000 a10f0000");
    hs.insert(hs.end(), md5.begin(), md5.end());
    // Pads the md5 field to 36 bytes. The next resize pads the path to 512 bytes and adds the 4
    // trailing bytes: 8 + 36 + 512 = 556.
    hs.resize(12 + 8 + 36, 0);
    std::string path = "/mnt/user_cfg/rdma_cfg.bin";
    hs.insert(hs.end(), path.begin(), path.end());
    hs.resize(12 + 556 + 4, 0);
    EXPECT_EQ(reqs[0]->payload, hs);
    // chunks: flags 1, 2, 4 with indexes 0, 1, 2
    const char *heads[] = {"08000000 01 000000 0000 d007", "08000000 02 000000 0100 d007",
                           "08000000 04 000000 0200 0100"};
    // Compares the 12 bytes after the head: op 8, the flag, a 16-bit index and a 16-bit length.
    // The length is 0x07d0 = 2000 for the full chunks and 1 for the last.
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> h = qy_hex(heads[i]);
        EXPECT_EQ(std::vector<uint8_t>(reqs[1 + i]->payload.begin() + 12, reqs[1 + i]->payload.begin() + 24), h) << i;
    }
    // The end request carries op 9, a word 1, the byte sum and the size 4001, zero-padded to 12 +
    // 84 + 4 bytes.
    std::vector<uint8_t> end = qy_hex("11000000 00000000 0000 6400 09000000 01000000");
    for (int k = 0; k < 4; ++k)
        end.push_back(uint8_t(sum_of(data) >> (8 * k)));
    for (int k = 0; k < 4; ++k)
        end.push_back(uint8_t(4001 >> (8 * k)));
    end.resize(12 + 84 + 4, 0);
    EXPECT_EQ(reqs[4]->payload, end);
}

// md5sum exits 0 but prints no digest.
int md5_garbage(const std::vector<std::string> &, std::string *out)
{
    *out = "md5sum: something went wrong\n";
    return 0;
}
// md5sum prints a digest-shaped line but exits 1; the command must refuse this as well.
int md5_fails(const std::vector<std::string> &, std::string *out)
{
    *out = "d41d8cd98f00b204e9800998ecf8427e  x\n";
    return 1;
}

TEST_F(Fput, FileSystemModeChecksAndFailures)
{
    qy_write_file(dir / "-rf.bin", pattern(3000));
    qy_write_file(dir / "one.bin", "x");
    qy_write_file(dir / "ok.bin", pattern(2000));
    std::string dash_md5 = real_md5(dir / "-rf.bin");
    std::string long_path = "/" + std::string(256, 'p');
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        int status;
        std::string printed;
        size_t type17;
    } cases[] = {
        // a local name that starts with "-" is still a file to md5sum
        {{"fput", "eth0", "/data/-rf.bin"}, [dash_md5] { md5_real(); sim_fput().fs_card_md5 = dash_md5; }, 0, "", 4},
        // the card's digest of what arrived differs from the handshake's
        {{"fput", "eth0", "/data/ok.bin"}, [] { md5_real(); sim_fput().fs_card_md5 = std::string(32, '0'); }, 1,
         "fput fs failed ! status 3\n", 3},
        {{"fput", "eth0", "/data/one.bin"}, md5_real, 1, "File size was wrong 1\n", 0},
        {{"fput", "eth0", "/data/none.bin"}, md5_real, 1, "fopen errnone.bin", 0},
        {{"fput", "eth0", long_path}, md5_real, 1, "exceeds 256 characters.\n", 0},
        {{"fput", "eth0", "/data/ok.bin"}, [] { sim_program_set("md5sum", md5_garbage); }, 1,
         "mts_compute_md5 failed\n", 0},
        {{"fput", "eth0", "/data/ok.bin"}, [] { sim_program_set("md5sum", md5_fails); }, 1, "md5sum failed, ret 1\n", 0},
        {{"fput", "eth0", "/data/ok.bin"}, [] { md5_real(); sim_fput().fs_auth = 0; }, 1,
         "ahthcentificate failed refuse to sent file \n", 1},
        {{"fput", "eth0", "/data/ok.bin"}, [] { md5_real(); sim_fput().fs_answer_len = 16; }, 1,
         "handshake answer of 16 bytes\n", 1},
        {{"fput", "eth0", "/data/ok.bin"}, [] { md5_real(); sim_fput().fs_write_status = 6; }, 1,
         "fput fs failed 6\n", 2},
    };
    // 3000 bytes send handshake, two chunks and end (4 requests). 2000 bytes send handshake, one
    // chunk and end, then get status 3 (3 requests). A 1-byte file, a missing file, a
    // 257-character path and both md5 failures send nothing. A refused handshake or a 16-byte
    // answer stops after the handshake. A write status of 6 stops after the first chunk.
    for (const auto &c : cases) {
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, c.status) << c.printed << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
        EXPECT_EQ(of_type(r, 17).size(), c.type17) << c.printed << "\n" << r.out;
    }
}

// A card event of a put or flash command this process is not running is
// dropped: nothing is sent and the process goes on.
TEST(FputEvents, StrayEventWithoutARunningCommandIsDropped)
{
    // No put context may be set, so the event below belongs to no running command.
    ASSERT_EQ(fput_info.ctx, nullptr);
    // head {type 10, module 8, body 2 bytes}, then "ready": the put would send its data
    const uint8_t ev[] = {10, 0, 0, 0, 8, 0, 0, 0, 0, 0, 2, 0, 1, 1};
    // Each of the three receive callbacks returns 0 for the stray event.
    EXPECT_EQ(mts_fput_recv_cb(ev, sizeof ev), 0);
    EXPECT_EQ(mts_fput_fs_recv_cb(ev, sizeof ev), 0);
    EXPECT_EQ(mts_fput_flash_recv_cb(ev, sizeof ev), 0);
}

TEST(FputChunks, FlagRule)
{
    // index, bytes remaining before the chunk -> flag
    struct {
        uint32_t index, remaining;
        uint8_t flag;
    } cases[] = {{0, 2000, 1}, {0, 4001, 1}, {1, 2001, 2}, {1, 2000, 2}, {1, 1999, 4}, {2, 1, 4}};
    // The first chunk takes flag 1 whatever remains. Later chunks take 2 while at least 2000 bytes
    // remain, and 4 below that.
    for (const auto &c : cases)
        EXPECT_EQ(fput_chunk_flag(c.index, c.remaining), c.flag) << c.index << " " << c.remaining;
}

// ---- raw flash -----------------------------------------------------------

TEST_F(Fput, RawReadPrintsAndSavesTheRange)
{
    auto r = run({"flash", "eth0", "-r", "0x1000", "0x10"}, [] {
        // os_type 0, with 16 known bytes preloaded at 0x1000 of partition 0.
        sim_script().os_type = 0;
        std::vector<uint8_t> b = qy_hex("00112233 44556677 8899aabb ccddeeff");
        sim_flash_preload(0, 0x1000, b.data(), b.size());
    });
    EXPECT_EQ(r.status, 0) << r.out;
    auto reqs = of_type(r, 10);
    ASSERT_EQ(reqs.size(), 1u);
    // A single read request goes out: op 5, partition 0, address 0x1000, length 16.
    EXPECT_EQ(reqs[0]->payload,
              qy_hex("0a000000 00000000 0000 2400 05000000 00000000 00100000 10000000 0000 1000 00000000"));
    EXPECT_TRUE(has(r.out, "00001000: 00112233 44556677 8899aabb ccddeeff \n")) << r.out;
    // The column ruler begins with a carriage return.
    EXPECT_TRUE(has(r.out, "\raddress   0        8        16       24      "
                           " 32       40       48       56    63\n"))
        << r.out;
    // With no file name given, the range is saved as flash_dump.bin in the working directory.
    EXPECT_TRUE(has(r.out, "saving flash_dump.bin file success !.\n")) << r.out;
    EXPECT_EQ(qy_read_file(dir / "flash_dump.bin"),
              std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));
}

TEST_F(Fput, RawWriteLandsInFlash)
{
    // Data words are stored little-endian: 0x5555aaaa as aa aa 55 55, and 01020304, read as hex,
    // as 04 03 02 01.
    std::string want("\xaa\xaa\x55\x55\x04\x03\x02\x01", 8);
    auto r = run({"flash", "eth0", "-w", "0x2000", "0x8", "0x5555aaaa", "01020304"},
                 expect_at_exit({false, 0, 0x2000, "", want}));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "CARD HOLDS THE BYTES")) << r.out;
    auto reqs = of_type(r, 10);
    ASSERT_EQ(reqs.size(), 1u);
    // A single op 6 request goes out: address 0x2000, length 8, the eight bytes and four zero
    // bytes.
    EXPECT_EQ(reqs[0]->payload, qy_hex("0a000000 00000000 0000 2c00 06000000 00000000 00200000 08000000 0000 0800 "
                                       "aaaa5555 04030201 00000000"));
}

TEST_F(Fput, RawAddressMappingAndRefusals)
{
    // Under os_type 0, 0x130000 becomes partition 1 offset 0xf0000, so that partition starts at
    // 0x40000. The default table keeps partition 0 at 0x130000. 0x7fffff0 lies in no partition of
    // that table, while the default accepts any address below 128M. The BL1 area there can be read
    // but not written. The "2001" refusal prints 7d1, which is 2001 in hex.
    auto taln = [] { sim_script().os_type = 0; };
    std::string long_name(768, 'd');
    struct {
        std::vector<std::string> words;
        std::function<void()> setup;
        int status;
        std::string printed;
        std::string request_hex;   // the flash head of the one request, when one is sent
    } cases[] = {
        {{"flash", "eth0", "-r", "0x130000", "16", "d.bin"}, taln, 0, "saving d.bin file success",
         "05000000 01000000 0000 0f00 10000000 0000 1000"},
        {{"flash", "eth0", "-r", "0x130000", "16", "d.bin"}, {}, 0, "saving d.bin file success",
         "05000000 00000000 0000 1300 10000000 0000 1000"},
        {{"flash", "eth0", "-r", "0x8000000", "16"}, {}, 1, "invalid size 8000000 addr must be less than 128M\n", ""},
        {{"flash", "eth0", "-r", "0x7fffff0", "16"}, taln, 1, "try 8 time to found.", ""},
        {{"flash", "eth0", "-r", "0x7fffff0", "16", "d.bin"}, {}, 0, "saving d.bin", "05000000 00000000 f0ffff07"},
        {{"flash", "eth0", "-w", "0xfff0", "16", "1", "2", "3", "4"}, taln, 1, "BL1 address area can only be read", ""},
        // a write that starts below BL1 and ends above it covers the whole area
        {{"flash", "eth0", "-w", "0x8000", "0x20000", "d.bin"}, taln, 1,
         "BL1 address area can only be read, not written to! addr8000 size131072 \n", ""},
        {{"flash", "eth0", "-r", "0xfff0", "16", "d.bin"}, taln, 0, "saving d.bin", "05000000 00000000 f0ff0000"},
        {{"flash", "eth0", "-w", "0x1000", "2001"}, {}, 1, "invalid r/w para 7d1\n", ""},
        {{"flash", "eth0", "-r", "0x1000", "16", long_name}, {}, 1, "max lenth is 767\n", ""},
        {{"flash", "eth0", "-x", "0x1000", "16"}, {}, 1, "invalid r/w para -x\n", ""},
        {{"flash", "eth0", "-w", "0x1000", "8", "1"}, {}, 1, "qytool flash [eth0] [r/w]", ""},
        {{"flash", "eth0", "-r", "0x10zz", "8"}, {}, 1, "invalid addr 0x10zz\n", ""},
        {{"flash", "eth0", "-w", "0x1000", "4", "1"}, [] { sim_fput().write_status = 2; }, 1,
         "write status = 2 len=4\n", "06000000"},
        {{"flash", "eth0", "-r", "0x1000", "16", "d.bin"}, [] { sim_fput().read_claim_extra = 4; }, 1,
         "event body of 20 bytes, 16 arrived\n", "05000000"},
    };
    for (const auto &c : cases) {
        // Removing d.bin first means no case sees a file left by the one before.
        unlink((dir / "d.bin").c_str());
        auto r = run(c.words, c.setup);
        EXPECT_EQ(r.status, c.status) << c.printed << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out + r.err, c.printed)) << c.printed << "\n" << r.out << r.err;
        auto reqs = of_type(r, 10);
        // Refusals send no type-10 request. The other cases send exactly one, whose bytes after
        // the 12-byte header must start with request_hex.
        if (c.request_hex.empty()) {
            EXPECT_TRUE(reqs.empty()) << c.printed;
            continue;
        }
        ASSERT_EQ(reqs.size(), 1u) << c.printed;
        std::vector<uint8_t> head = qy_hex(c.request_hex);
        EXPECT_EQ(std::vector<uint8_t>(reqs[0]->payload.begin() + 12, reqs[0]->payload.begin() + 12 + head.size()),
                  head)
            << c.printed;
    }
    // 2000 bytes pass the argument checks; the write step takes at most 1980.
    std::vector<std::string> words = {"flash", "eth0", "-w", "0x1000", "2000"};
    // 500 words of 4 bytes each make the 2000 bytes.
    for (int i = 0; i < 500; ++i)
        words.push_back("1");
    auto r = run(words);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "ERR: flash write lenth must be less than 1980 currently!\n")) << r.out;
    // 40 bytes read: a row of eight words and a row of two.
    r = run({"flash", "eth0", "-r", "0x100", "40"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "00000100: ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff \n"
                           "00000120: ffffffff ffffffff \n"))
        << r.out;
}

} // namespace
