// Package headers, size classes, the type table and FIP heads against
// hand-written bytes.
#include "qy_cmd_test.h"
#include "qytool_fw_pkg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A 2000-byte header with a one-byte count at 68 and the entries copied from hex at 72; every
// other byte stays zero.
std::vector<uint8_t> hand_header(const std::string &entries_hex, uint32_t count)
{
    std::vector<uint8_t> h(2000, 0);
    std::vector<uint8_t> lead = qy_hex("78563412 4a5651592d46572d4b3538332d31");   // checksum, "JVQY-FW-K583-1"
    std::copy(lead.begin(), lead.end(), h.begin());
    h[68] = uint8_t(count);
    std::vector<uint8_t> e = qy_hex(entries_hex);
    std::copy(e.begin(), e.end(), h.begin() + 72);
    return h;
}

TEST(FwPkg, HeaderEntriesFromHandWrittenBytes)
{
    // Two entries: uboot at 0x1000 of 0x20 bytes; a skipped one; type word 0x00000111 keeps its low byte.
    auto h = hand_header("00100000 20000000 04000000  ffffffff 05000000 11010000", 2);
    qy_pkg_info p;
    ASSERT_EQ(qy_pkg_info_parse(h.data(), h.size(), &p), 0);
    EXPECT_EQ(p.checksum, 0x12345678u);
    EXPECT_STREQ(p.version, "JVQY-FW-K583-1");
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_EQ(p.entries[0].offset, 0x1000u);
    EXPECT_EQ(p.entries[0].size, 0x20u);
    EXPECT_EQ(p.entries[0].type, 4);
    EXPECT_EQ(p.entries[1].offset, 0xFFFFFFFFu);
    EXPECT_EQ(p.entries[1].type, 0x11);

    // Counts 0 and 34 give 254 while 33 parses, so 1 to 33 entries are accepted. An entry 0 at
    // offset 0xFFFF with type 1 gives 255, and one at 0x10000 gives 0.
    struct {
        uint32_t count;
        std::string entry0;
        int want;
    } cases[] = {
        {0, "", 254}, {34, "", 254}, {33, "00000100 10000000 01000000", 0},
        {1, "ffff0000 10000000 01000000", 255},   // scp at 0xFFFF: a v0 scp
        {1, "00000100 10000000 01000000", 0},     // scp at 0x10000
    };
    for (const auto &c : cases) {
        auto hh = hand_header(c.entry0, c.count);
        EXPECT_EQ(qy_pkg_info_parse(hh.data(), hh.size(), &p), c.want) << c.count << " " << c.entry0;
    }
    // A header cut short of its entries is refused, not read past.
    auto full = hand_header("", 33);
    // 72 + 12 * 32 = 456 bytes hold 32 entries while the count says 33, so the result is -1. 60
    // bytes do not reach the count at 68.
    EXPECT_EQ(qy_pkg_info_parse(full.data(), 72 + 12 * 32, &p), -1);
    EXPECT_EQ(qy_pkg_info_parse(full.data(), 60, &p), -1);
}

TEST(FwPkg, SizeClassesByOsType)
{
    struct {
        int64_t size;
        uint16_t os;
        uint8_t want;
    } cases[] = {
        {0x28BFFFF, 0, 0}, {0x28C0000, 0, 1}, {0x7FFFFFF, 0, 1}, {0x8000000, 0, 2}, {0x8000001, 0, 0},
        {0x13C00FF, 1, 0}, {0x13C0100, 1, 1}, {0x28BFFFF, 1, 1}, {0x28C0000, 1, 0}, {0x8000000, 1, 2},
        {0x8000000, 2, 0},
    };
    // For os 0, sizes below 0x28C0000 are class 0, sizes up to 0x7FFFFFF class 1, exactly
    // 0x8000000 class 2 and anything larger 0. For os 1, 0x13C0100 to 0x28BFFFF is class 1 and
    // 0x8000000 is also 2. For os 2, even 0x8000000 gives 0.
    for (const auto &c : cases)
        EXPECT_EQ(qytool_fw_bin_type(c.size, c.os), c.want) << std::hex << c.size << " os " << c.os;
}

TEST(FwPkg, TypeTableDisplayNames)
{
    EXPECT_STREQ(fw_type_display_name(0), "bl1");
    EXPECT_STREQ(fw_type_display_name(14), "ddr_cfg");
    EXPECT_STREQ(fw_type_display_name(16), "_user_cfg");
    EXPECT_STREQ(fw_type_display_name(17), "riscv_fs");
    EXPECT_STREQ(fw_type_display_name(32), "resv");
    // Type codes not in the table give null rather than a name.
    for (uint8_t t : {23, 29, 33, 200})
        EXPECT_EQ(fw_type_display_name(t), nullptr) << int(t);
}

// ToC name, serial 0x00030201, UUID, offset 96, size, flags, sum word.
std::vector<uint8_t> hand_fip(const std::string &size_hex, const std::string &sum_hex = "00000000")
{
    // The size field is a 64-bit little-endian value spliced in as hex.
    return qy_hex("0100 64aa 01020300 0000000000000000"
                  "5ff9ec0b4d223e4da544c39d81c73f0a 6000000000000000" + size_hex + " 0000000000000000 " + sum_hex);
}

TEST(FwPkg, FipHeadChecks)
{
    struct {
        const char *name;
        std::vector<uint8_t> bytes;
        int want;
    } cases[] = {
        {"bl1", hand_fip("0000010000000000"), 0},
        {"bl1", hand_fip("0100010000000000"), -3},
        {"bl1", hand_fip("0000000000000000"), -3},
        {"bl1", qy_hex("0200 64aa 01020300"), -1},              // short, and a wrong name
        {"bl1.bin", qy_padded("02 00 64 aa", 64), -1},
        {"scp.bin", qy_padded("02 00 64 aa", 64), 0},         // all checks off for other names
        {"scp.bin", {}, 0},
    };
    // For bl1 a size of 0x10000 passes, while 0x10001 and 0 give -3. A short head, or one with
    // another ToC name, gives -1, also under the name bl1.bin. scp.bin is not checked at all, even
    // when empty.
    for (auto &c : cases) {
        fw_file_info fi{};
        fi.name = c.name;
        std::vector<uint8_t> buf = c.bytes;
        // The buffer holds at least one byte, so fi.buf points at storage even when r_size is 0.
        buf.resize(std::max<size_t>(buf.size(), 1));
        fi.buf = buf.data();
        fi.r_size = uint32_t(c.bytes.size());
        EXPECT_EQ(fw_fip_chk(&fi), c.want) << c.name << " " << c.bytes.size();
    }
    EXPECT_EQ(fw_get_check_cfg_by_name(nullptr), nullptr);
    // A longer file name that contains bl1 selects the bl1 entry; a null name gives null.
    EXPECT_STREQ(fw_get_check_cfg_by_name("my_bl1_new.bin")->name, "bl1");
}

TEST(FwPkg, FreadLimitsAndCodes)
{
    qy_temp_dir dir;
    qy_write_file(dir / "f", "abcdefgh");
    uint8_t buf[16];
    fw_file_info fi{};
    fi.name = (dir / "f").c_str();
    std::string name = dir / "f";
    fi.name = name.c_str();
    fi.buf = buf;
    fi.r_size = 16;                 // lowered to the file size
    EXPECT_EQ(qytool_fread(&fi), 0);
    EXPECT_EQ(fi.r_size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 8), "abcdefgh");
    fi.fseek_offset = 4;
    fi.r_size = 8;                  // only 4 bytes follow the offset
    EXPECT_EQ(qytool_fread(&fi), -6);
    std::string missing = dir / "none";
    fi.name = missing.c_str();
    // A file that cannot be opened gives -4, and a null info gives -1.
    EXPECT_EQ(qytool_fread(&fi), -4);
    EXPECT_EQ(qytool_fread(nullptr), -1);
}

} // namespace
