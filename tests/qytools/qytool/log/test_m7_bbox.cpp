// M7 black-box extraction from hand-made flash areas.
#include "qy_harness.h"
#include "qytool_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// The NUL is appended with operator+ because a string literal ends at its first NUL; the expected
// files contain this NUL after the second line break.
const std::string kDelim =
    std::string("\r\n##############################FLASH##############################\r\n") + '\0';

// Writes v little-endian: byte i gets bits 8i to 8i+7, so 0x11 becomes 11 00 00 00. It does no
// bounds check, so off+4 must not exceed img.size().
void put32(std::string &img, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        img[off + size_t(i)] = char(v >> (8 * i));
}

// Five empty regions (0xFF) of 0xC000 bytes.
std::string empty_area() { return std::string(5 * 0xC000, '\xff'); }

// Region r: info words, ring head {magic, read, write, wrap} and ring bytes.
void region(std::string &img, int r, uint32_t count, uint32_t read, uint32_t write, uint8_t wrap,
            const std::string &ring, const char *magic = "omur")
{
    // Region r starts r*0xC000 bytes into the image. For example, region 2 starts at 0x18000 and
    // region 4, the last one, at 0x30000.
    size_t base = size_t(r) * 0xC000;
    // Offset 0 holds the count. Offsets 4, 8 and 12 hold the fixed words 0x11, 0x22 and 0x33,
    // which header() expects as reset_cause, reset_type and ras_reset_type.
    put32(img, base, count);
    put32(img, base + 4, 0x11);
    put32(img, base + 8, 0x22);
    put32(img, base + 12, 0x33);
    // Exactly four magic bytes are copied to offset 16, so any magic passed in needs at least four
    // characters. The read position goes at 20, the write position at 24 and the wrap byte at 28.
    memcpy(&img[base + 16], magic, 4);
    put32(img, base + 20, read);
    put32(img, base + 24, write);
    img[base + 28] = char(wrap);
    // Ring bytes start at offset 32. The replacement has the same length, so the image size does
    // not change. An empty ring leaves those bytes as 0xFF.
    img.replace(base + 32, ring.size(), ring);
}

// Builds the expected start of an output file. Each label is followed by a NUL and then its value,
// for example "bbox_cnt:\0" "0x7 ", and the result ends with kDelim.
std::string header(uint32_t count)
{
    std::string h;
    const char *labels[] = {"bbox_cnt:", "reset_cause:", "reset_type:", "ras_reset_type:"};
    const uint32_t values[] = {count, 0x11, 0x22, 0x33};
    for (int i = 0; i < 4; ++i) {
        h += std::string(labels[i]) + '\0';
        char v[16];
        // %x prints lowercase hex with no padding, so 0x11 gives "0x11 " with its trailing space.
        snprintf(v, sizeof v, "0x%x ", values[i]);
        h += v;
    }
    return h + kDelim;
}

// Byte i is 'a' + i % 26, so i = 27 gives 'b'. Each substring therefore shows where it came from.
std::string ring_text(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

// Each test gets its own temporary directory. Output files named scp_bbox_cnt_<count> are expected
// next to the source file.
class M7 : public testing::Test {
protected:
    qy_temp_dir dir;
    std::string src() { return dir / "qy_fw_bbx_m7.txt"; }
    // Writes the image to the source path and returns the extractor's status.
    int extract(const std::string &img)
    {
        qy_write_file(src(), img);
        return m7_black_box_get(src().c_str());
    }
    bool exists(const std::string &name)
    {
        struct stat st;
        return stat((dir / name).c_str(), &st) == 0;
    }
};

TEST_F(M7, AllRegionsEmptyWritesNothing)
{
    // An all-0xFF count reads as 0xFFFFFFFF. The absence of that file shows that empty regions
    // produce no output.
    EXPECT_EQ(extract(empty_area()), 0);
    EXPECT_FALSE(exists("scp_bbox_cnt_4294967295"));
}

TEST_F(M7, PartlyFilledRingCopiesOnlyItsBytes)
{
    std::string img = empty_area();
    std::string ring = ring_text(200);
    region(img, 2, 7, 0, 100, 0, ring);   // bytes 100..199 are stale ring data
    // With read 0, write 100 and the wrap byte clear, only ring[0..100) is copied, framed by
    // kDelim.
    ASSERT_EQ(extract(img), 0);
    EXPECT_EQ(qy_read_file(dir / "scp_bbox_cnt_7"), header(7) + ring.substr(0, 100) + kDelim);
}

TEST_F(M7, FullRingIsCopiedFromTheReadPositionRoundToIt)
{
    std::string img = empty_area();
    std::string ring = ring_text(32768);
    region(img, 0, 1, 0x1000, 0x1000, 1, ring);
    ASSERT_EQ(extract(img), 0);
    // With the wrap byte set and read equal to write, all 32768 bytes are copied. The copy runs
    // from 0x1000 to the end, then from 0 up to 0x1000.
    EXPECT_EQ(qy_read_file(dir / "scp_bbox_cnt_1"), header(1) + ring.substr(0x1000) + ring.substr(0, 0x1000) + kDelim);
}

TEST_F(M7, AnEmptyOrInvalidRingDoesNotStopTheLaterRegions)
{
    std::string img = empty_area();
    region(img, 0, 4, 200, 100, 0, ring_text(300));          // write below read: invalid
    region(img, 1, 5, 0, 0, 0, "");                          // empty
    region(img, 2, 6, 0, 10, 0, ring_text(10), "xxxx");       // bad magic
    region(img, 3, 8, 5, 15, 0, ring_text(20));
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(img), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // The message names each region by its count word: 4 for the invalid ring and 5 for the empty
    // one.
    EXPECT_NE(out.find("There is no log in region 0x4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("There is no log in region 0x5\n"), std::string::npos) << out;
    // The invalid region still gets a file, holding the header and both delimiters but no ring
    // bytes.
    EXPECT_EQ(qy_read_file(dir / "scp_bbox_cnt_4"), header(4) + kDelim);
    // Read 5 and write 15 select characters 5 to 14, which is "fghijklmno".
    EXPECT_EQ(qy_read_file(dir / "scp_bbox_cnt_8"), header(8) + ring_text(20).substr(5, 10) + kDelim);
}

TEST_F(M7, ATruncatedSourceEndsTheCopyAtItsEnd)
{
    std::string img = empty_area();
    region(img, 0, 2, 0, 1000, 0, ring_text(1000));
    // The file is cut to 632 bytes: region 0's 32-byte head plus 600 ring bytes. The copy stops at
    // end of file, and reading region 1 at 0xC000 then fails.
    img.resize(32 + 600);
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(img), -1);   // region 1's info cannot be read
    testing::internal::GetCapturedStdout();
    // The file for region 0 is complete and closed even though the call returned -1.
    EXPECT_EQ(qy_read_file(dir / "scp_bbox_cnt_2"), header(2) + ring_text(600) + kDelim);
}

TEST_F(M7, PathChecks)
{
    testing::internal::CaptureStdout();
    // Both a null pointer and a bare file name with no directory part are refused with -1.
    EXPECT_EQ(m7_black_box_get(nullptr), -1);
    EXPECT_EQ(m7_black_box_get("qy_fw_bbx_m7.txt"), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Input m7 black box path is NULL."), std::string::npos);
    EXPECT_NE(out.find("Input m7_black_box_path:qy_fw_bbx_m7.txt fail\n"), std::string::npos);

    // A path of exactly 511 characters is taken; 512 are refused.
    std::string sub = dir.path() + "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    sub += "/" + std::string(150, 'e');
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string p511 = sub + "/" + std::string(511 - sub.size() - 1, 'f');
    ASSERT_EQ(p511.size(), 511u);
    std::string img = empty_area();
    // Only region 4 holds data. The output file is named after its count, 9, and lands in the same
    // directory as the long source path.
    region(img, 4, 9, 0, 3, 0, "xyz");
    qy_write_file(p511, img);
    EXPECT_EQ(m7_black_box_get(p511.c_str()), 0);
    EXPECT_EQ(qy_read_file(sub + "/scp_bbox_cnt_9"), header(9) + "xyz" + kDelim);
    std::string p512 = p511 + "g";
    testing::internal::CaptureStdout();
    EXPECT_EQ(m7_black_box_get(p512.c_str()), -1);
    out = testing::internal::GetCapturedStdout();
    // 0x200 is 512, which is both the refused length and the buffer size. The 512-character path
    // is rejected here.
    EXPECT_NE(out.find("The length of the input m7 black box path (0x200) exceeds the allocated path buffer size "
                       "(0x200).\n"),
              std::string::npos)
        << out;
}

} // namespace
