// The bootrom repair against the simulated boot ROM: the fix program's
// handshake, the whole-flash image in pieces into the simulated flash, and
// the refusals.
#include "qy_cmd_test.h"
#include "qytool_repair.h"
#include "sim_bootrom.h"
#include "sim_card.h"
#include "sim_flash.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 0x4000000 is 64 MiB, the 67108864 bytes the transfer prints.
constexpr uint32_t kImage = 0x4000000;   // the smallest whole-flash image

// A sparse image with marks at the places the transfer must get right.
void write_image(const std::string &path, uint32_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    // The marks sit where a transfer is easy to get wrong: the end of the first 64 KiB, the range
    // 0x10000-0x1FFFF, the start of the rest at 0x20000, both sides of the 0xA00000 piece
    // boundary, and the image's last 16 bytes. A mark that would run past size is skipped, so the
    // image one byte short has no last mark.
    for (uint32_t off : {0u, 0xfff0u, 0x10000u, 0x1fff0u, 0x20000u, 0x9ffff0u, 0xa00000u, 0x3fffff0u}) {
        if (off + 16 > size)
            continue;
        uint8_t mark[16];
        // Each byte is (off >> 12) XOR (7i + 1), so marks at different offsets differ. For off
        // 0x20000 the first byte is 0x20 ^ 1 = 0x21.
        for (int i = 0; i < 16; ++i)
            mark[i] = uint8_t(off >> 12) ^ uint8_t(i * 7 + 1);
        ASSERT_EQ(pwrite(fd, mark, sizeof mark, off), ssize_t(sizeof mark));
    }
    close(fd);
}

// The fix program is 5000 bytes of (13i + 5) truncated to a byte, which matches the printed
// "5000Bytes (~5kB)".
std::string fixram_bytes()
{
    std::string s;
    for (int i = 0; i < 5000; ++i)
        s.push_back(char(i * 13 + 5));
    return s;
}

class Repair : public QyCmdTest {};

// Pieces are 0xA00000 (10 MiB) long. 128 MiB needs 13 pieces, the last 128 - 120 = 8 MiB. 100 MiB
// needs exactly 10 whole pieces. 64 MiB needs 7, the last 64 - 60 = 4 MiB. An index equal to the
// count has length 0.
TEST(RepairPieces, CountsAndLengths)
{
    struct {
        uint32_t size, count, last;
    } cases[] = {
        {0x8000000, 13, 0x800000},        // 128 MiB: twelve whole pieces and 8 MiB
        {100u << 20, 10, 0xA00000},       // an exact multiple ends with a whole piece
        {kImage, 7, 0x400000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(repair_piece_count(c.size), c.count) << c.size;
        EXPECT_EQ(repair_piece_len(c.size, 0), 0xA00000u);
        EXPECT_EQ(repair_piece_len(c.size, c.count - 1), c.last) << c.size;
        EXPECT_EQ(repair_piece_len(c.size, c.count), 0u);
    }
}

TEST_F(Repair, FixProgramThenEveryPieceLandsAtItsFlashOffset)
{
    qy_write_file(dir / "fixram.bin", fixram_bytes());
    write_image(dir / "image.bin", kImage);
    std::string image = dir / "image.bin";
    // fw_repair runs directly in a child on a boot ROM with the default script. Each failed check
    // returns its own code from 10 to 14, so the status shows which check failed.
    auto r = qy_run_in_child(dir.path(), "", [] { sim_bootrom_create({}); }, [image]() -> int {
        if (fw_repair(image.c_str()) != 0)
            return 10;
        std::string want = fixram_bytes();
        if (sim_bootrom_fixram() != std::vector<uint8_t>(want.begin(), want.end()))
            return 11;
        // The first piece is split in two around 0x10000-0x1FFFF. Its head goes to flash 0 from
        // source 0x100000, and the rest goes to 0x20000 from 0x120000, the same 0x20000 further
        // on. Every later piece starts again at source 0x100000. Seven pieces plus the head make 8
        // records, and the last piece starts at 6 × 0xA00000 = 0x3C00000.
        auto pieces = sim_bootrom_pieces();
        // head, then seven pieces; the second continues at 0xA00000
        if (pieces.size() != 8 || pieces[0].flash != 0 || pieces[0].len != 0x10000 || pieces[0].src != 0x100000 ||
            pieces[1].flash != 0x20000 || pieces[1].len != 0xA00000 - 0x20000 || pieces[1].src != 0x120000 ||
            pieces[2].flash != 0xA00000 || pieces[2].len != 0xA00000 || pieces[2].src != 0x100000 ||
            pieces[7].flash != 0x3C00000 || pieces[7].len != 0x400000)
            return 12;
        // Checks the words the transfer leaves in the boot ROM: 0xDDDDDDDD at 12, the image size
        // at 8 and 0x20000 at 4.
        if (sim_bootrom_word(12) != 0xDDDDDDDDu || sim_bootrom_word(8) != kImage || sim_bootrom_word(4) != 0x20000)
            return 13;
        // Flash holds the image, except 0x10000-0x1FFFF, which stays erased.
        std::string img = qy_read_file(image);
        std::vector<uint8_t> flash = sim_flash_read(0, 0, kImage);
        // Compares all 64 MiB byte by byte and prints the first mismatch before returning 14.
        for (uint32_t i = 0; i < kImage; ++i) {
            uint8_t want_byte = (i >= 0x10000 && i < 0x20000) ? 0xFF : uint8_t(img[i]);
            if (flash[i] != want_byte) {
                printf("flash byte 0x%x is 0x%02x, not 0x%02x\n", i, flash[i], want_byte);
                return 14;
            }
        }
        return 0;
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "==== Addr to write is: 0xd0000000\n")) << r.out;
    EXPECT_TRUE(has(r.out, "==== Length of the fixram file to write is: 5000Bytes (~5kB)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Got fixram_stat=5. PCIe fixing finished successfully!!\n")) << r.out;
    EXPECT_TRUE(has(r.out, "==== Length of the flah bin file to write is: 67108864Bytes (64MB)\n")) << r.out;
    // Pieces are counted from 0, so "tran 6" is the last of the seven.
    EXPECT_TRUE(has(r.out, "flash bin tran 6 finished successfully!!\n")) << r.out;
    EXPECT_TRUE(has(r.out, "lspci -nn | grep 8030")) << r.out;
}

// With an interrupted transfer scripted, the fix program is never sent, so this test writes no
// fixram.bin. The run still ends with 0 and "Done."
TEST_F(Repair, AnInterruptedTransferSkipsTheFixProgram)
{
    write_image(dir / "image.bin", kImage);
    auto r = run({"repair", dir / "image.bin"}, [] {
        sim_bootrom_script s;
        s.interrupted = true;
        sim_bootrom_create(s);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "fixram file")) << r.out;
    EXPECT_TRUE(has(r.out, "==== Done.\n")) << r.out;
}

// Each case must end with status 1 and print its text. Without a boot ROM the device is not found.
// A BAR of 0xAFF000 is 0x1000 short of the 0xB00000 needed. A stuck ROM times out on the word at
// 0x0, and a stalled fix program times out on the word at 0x10 with value 2. The last three cases
// are an image one byte short, a missing file and an empty file.
TEST_F(Repair, Refusals)
{
    qy_write_file(dir / "fixram.bin", fixram_bytes());
    qy_write_file(dir / "empty.bin", "");
    write_image(dir / "small.bin", kImage - 1);
    write_image(dir / "image.bin", kImage);
    struct {
        std::string image;
        std::function<void()> setup;
        const char *printed;
    } cases[] = {
        {dir / "image.bin", [] {}, "Device (vendor_id=0xabcd, device_id=0x8030) not found.\n"},
        {dir / "image.bin",
         [] {
             sim_bootrom_script s;
             s.bar_len = 0xAFF000;
             sim_bootrom_create(s);
         },
         "maps 0xaff000 bytes, at least 0xb00000 are needed!\n"},
        {dir / "image.bin",
         [] {
             sim_bootrom_script s;
             s.stuck = true;
             sim_bootrom_create(s);
         },
         "Timed out after 600s waiting for the stat word at 0x0 to be 0x1 (now is 0x00000000)!\n"},
        {dir / "image.bin",
         [] {
             sim_bootrom_script s;
             s.fix_program_stalls = true;
             sim_bootrom_create(s);
         },
         "waiting for the stat word at 0x10 to be 0x1 (now is 0x00000002)!\n"},
        {dir / "small.bin", [] { sim_bootrom_create({}); }, "err, the file is not a whole flash bin"},
        {dir / "missing.bin", [] { sim_bootrom_create({}); }, "[firmware_repair] Fail to open "},
        {dir / "empty.bin", [] { sim_bootrom_create({}); }, "Fail to get "},
    };
    for (const auto &c : cases) {
        auto r = run({"repair", c.image}, c.setup);
        EXPECT_EQ(r.status, 1) << c.printed << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.printed)) << c.printed << "\n" << r.out;
    }
    // Without fixram.bin the fix-program phase cannot start.
    unlink((dir / "fixram.bin").c_str());
    // This image would otherwise pass, so only the missing fixram.bin makes the run fail.
    auto r = run({"repair", dir / "image.bin"}, [] { sim_bootrom_create({}); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "[firmware_repair] Fail to open fixram.bin file!\n")) << r.out;
}

} // namespace
