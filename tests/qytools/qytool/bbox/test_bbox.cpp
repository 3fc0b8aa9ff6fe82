// prt_rv_bb and show_os_status on a simulated card function whose BAR 0
// image holds the management OS's rings, tables and records.
#include "qy_harness.h"
#include "qytool_settings.h"
#include "sim_bar.h"
#include "sim_bbox.h"
#include "sim_card.h"

#include <gtest/gtest.h>

namespace {

// os_magic writes one of these words, and the tool checks it to tell which management OS the image
// holds; each test sets whichever magic its command expects.
constexpr uint32_t kTaln = 0x43474244u, kRumo = 0x72756d6fu;
const char *kBdf = "0000:84:00.1";

using Build = std::function<void(sim_bbox_image &)>;

class Bbox : public testing::Test {
protected:
    qy_temp_dir dir;
    // Inserts kBdf as the second word. It then runs qytool in the temp dir with a setup step that
    // creates a PCI function with a BAR of bar_len bytes (device 0x8050 when ep4 is set), fills
    // the BAR image through build, and requires img.ok() before the tool runs.
    qy_run_result run(std::vector<std::string> words, const Build &build, bool ep4 = false,
                      uint64_t bar_len = 8ull << 20)
    {
        words.insert(words.begin() + 1, kBdf);
        return qy_run_qytool(words, "", dir.path(), [=] {
            sim_pci_function fn;
            fn.bdf = kBdf;
            fn.bar_len = bar_len;
            if (ep4)
                fn.device = 0x8050;
            ASSERT_EQ(sim_pci_function_create(sim_script().sys_root, fn), 0);
            sim_bbox_image img(sim_script().sys_root, kBdf, ep4);
            build(img);
            ASSERT_TRUE(img.ok());
        });
    }
};

// Drops everything up to and including the line of the devid banner, so that only the command's
// own output is compared; if there is no banner, the whole output is returned.
std::string after_mapping(const std::string &out)
{
    size_t p = out.find("---devid is ----------");
    return p == std::string::npos ? out : out.substr(out.find('\n', p) + 1);
}

// ---- Rumo ring, dump and tables --------------------------------------------

TEST_F(Bbox, RumoZlogWrapsAtTheRingEnd)
{
    // The ring holds 16384 bytes, and its last 100 are 'e'. Because the position is 16284 and the
    // wrap flag is 1, reading starts at 16284: 100 'e's, then the 16284 'b's from the front.
    std::string data(16384, 'b');
    for (size_t i = 0; i < 100; ++i)
        data[16284 + i] = 'e';
    auto r = run({"prt_rv_bb", "rumo", "zlog", "0x4000"}, [&](sim_bbox_image &img) { img.rumo_ring(16284, 1, data); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(after_mapping(r.out), std::string(100, 'e') + std::string(16284, 'b') + "\n");

    // 0x4001 is one byte more than the ring holds, so it is refused with the size message.
    r = run({"prt_rv_bb", "rumo", "zlog", "0x4001"}, [&](sim_bbox_image &img) { img.rumo_ring(0, 0, "x"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Rumo Riscv black box log size is only 16384!\n"), std::string::npos);

    // Wrap flag 2 is rejected with the save-failed message.
    r = run({"prt_rv_bb", "rumo", "zlog", "0x10"}, [&](sim_bbox_image &img) { img.rumo_ring(0, 2, "x"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Rumo Riscv black box log save failed!"), std::string::npos);

    // A taln magic under a rumo command fails with the not-kazm message.
    r = run({"prt_rv_bb", "rumo", "zlog", "0x10"}, [&](sim_bbox_image &img) { img.os_magic(kTaln); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("The device isn't kazm.\n"), std::string::npos);
}

TEST_F(Bbox, DumpOsRangeIsCheckedBeforeReading)
{
    // The data region starts at BAR 0x120000, and its size, 7208960, is 0x6E0000. So 16 bytes at
    // 0x6DFFF0 end exactly at its end, while 0x11 bytes would overrun it by one.
    auto build = [](sim_bbox_image &img) {
        img.os_magic(kRumo);
        img.put_text(0x120000 + 0x6DFFF0, "ABCDEFGHIJKLMNO\x01");
    };
    auto r = run({"prt_rv_bb", "rumo", "dump_os", "0x6dfff0", "0x10"}, build);
    EXPECT_EQ(r.status, 0);
    // The trailing 0x01 shows in hex but comes out as a space in the character column.
    EXPECT_EQ(after_mapping(r.out), "0x006dfff0: 4142434445464748494a4b4c4d4e4f01   |    ABCDEFGHIJKLMNO  \n\n");
    r = run({"prt_rv_bb", "rumo", "dump_os", "0x6dfff0", "0x11"}, build);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Rumo Riscv data region size is only 7208960!\n"), std::string::npos);
    // A start address so large that adding the length wraps past zero is refused as well.
    r = run({"prt_rv_bb", "rumo", "dump_os", "0xfffffffffffffff0", "0x20"}, build);
    EXPECT_EQ(r.status, 1);

    // A BAR shorter than the data region is refused, not read past.
    r = run({"prt_rv_bb", "rumo", "dump_os", "0x6dfff0", "0x10"}, build, false, 0x700000);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("outside BAR 0"), std::string::npos);
}

TEST_F(Bbox, IrqTablesNewestLast)
{
    // Twenty 24-byte entries at 0x11E000 each hold the IRQ number at +0, the count at +4 and the
    // time at +16. The output starts at entry 1 and ends with entry 0.
    auto r = run({"prt_rv_bb", "rumo", "irq_trace"}, [](sim_bbox_image &img) {
        img.os_magic(kRumo);
        for (uint32_t i = 0; i < 20; ++i) {
            img.put32(0x11E000 + 24 * i, 100 + i);
            img.put32(0x11E000 + 24 * i + 4, 1);
            img.put64(0x11E000 + 24 * i + 16, 1000 + i);
        }
    });
    EXPECT_EQ(r.status, 0);
    std::string out = after_mapping(r.out);
    size_t first = out.find("IRQ:101,"), last = out.find("IRQ:100,"), nineteen = out.find("IRQ:119,");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, nineteen);
    EXPECT_LT(nineteen, last);
    // CPU 3 still gets its heading although no entries were written for it.
    EXPECT_NE(out.find("\n===== IRQ TRACE =====\n\nCPU 0 IRQs:\nIRQ:101,  Count:1,  Time:1001\n"), std::string::npos);
    EXPECT_NE(out.find("\nCPU 3 IRQs:\n"), std::string::npos);
}

// ---- SCP and NP boxes ---------------------------------------------------------

TEST_F(Bbox, ScpRingEqualPositionsFollowTheFullFlag)
{
    std::string data(16384, 's');
    // With equal read and write positions, full flag 1 prints the whole 16384 bytes and flag 0
    // prints nothing. Positions 2 and 5 over "abcdefg" give bytes 2 to 4, "cde". The kazm word
    // reads the ring at 0x10B000 instead.
    auto r = run({"prt_rv_bb", "scp", "bbox_log"}, [&](sim_bbox_image &img) { img.scp_ring(0x3E0000, 7, 7, 1, data); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(after_mapping(r.out), data + "\n");
    r = run({"prt_rv_bb", "scp", "bbox_log"}, [&](sim_bbox_image &img) { img.scp_ring(0x3E0000, 7, 7, 0, data); });
    EXPECT_EQ(after_mapping(r.out), "");
    r = run({"prt_rv_bb", "scp", "bbox_log", "kazm"},
            [&](sim_bbox_image &img) { img.scp_ring(0x10B000, 2, 5, 0, "abcdefg"); });
    EXPECT_EQ(after_mapping(r.out), "cde\n");
    // The last argument replaces the ring's magic, and a bad value is reported in hex (0x1).
    r = run({"prt_rv_bb", "scp", "bbox_log"}, [&](sim_bbox_image &img) { img.scp_ring(0x3E0000, 0, 3, 0, "x", 1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("No valid scp zlog content! magic: 0x1\n"), std::string::npos);
}

TEST_F(Bbox, NpBoxHeadersRecordsAndLog)
{
    // The header at 0x1C00 holds a magic word and then version 3. FLR records follow in 8-byte
    // slots from +8, and this one goes in the second slot. Its first two bytes print as vport
    // 0x0012, and the six after them print in reverse as the date and time, with the month from
    // zero and the year from 1900 as in struct tm (11 becomes 12, 124 becomes 2024). The log text
    // sits at +72.
    auto r = run({"prt_rv_bb", "taln", "np"}, [](sim_bbox_image &img) {
        img.os_magic(kTaln);
        img.put32(0x1C00, 0xF5F6F7F8u);
        img.put32(0x1C04, 3);
        const uint8_t flr[8] = {0x12, 0x00, 5, 4, 3, 2, 11, 124};
        img.put(0x1C00 + 16, flr, 8);   // second FLR record
        img.put_text(0x1C00 + 72, "np log text");
    });
    EXPECT_EQ(r.status, 0);
    std::string out = after_mapping(r.out);
    EXPECT_NE(out.find("version: 0x00000003\n"), std::string::npos);
    EXPECT_NE(out.find("[2024-12-02 03:04:05] vport: 0x0012 flr event record\n"), std::string::npos);
    EXPECT_NE(out.find("=============================> log info <===============================================\n"
                       "np log text\n"),
              std::string::npos);
    // Only an FLR record was written, so no host-reset record may appear.
    EXPECT_EQ(out.find("host reset event record"), std::string::npos);
}

// ---- Taln console and records ---------------------------------------------------

TEST_F(Bbox, TalnConsoleAndRecordOrder)
{
    auto console = [](sim_bbox_image &img) {
        img.os_magic(kTaln);
        // Only the first 5 bytes of the console text are printed, "hello"; bbox_data, finding no
        // valid record, says so and then prints the same console.
        img.console(5, 5, "hello world");
    };
    auto r = run({"prt_rv_bb", "taln", "pstore"}, console);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(after_mapping(r.out), "hello\n");

    r = run({"prt_rv_bb", "taln", "bbox_data"}, console);
    EXPECT_EQ(r.status, 0);
    std::string out = after_mapping(r.out);
    ASSERT_EQ(out.rfind("[print_taln_bbox_data, ", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.find(']')), "]There is no taln_bbox_data.\nhello\n");

    // Wrapped: from start to the ring's capacity, then the beginning.
    r = run({"prt_rv_bb", "taln", "pstore"}, [](sim_bbox_image &img) {
        img.os_magic(kTaln);
        // Reading starts at offset 2 and runs to the ring's capacity, 0x7FFF4 bytes past 0x14000c,
        // where "xyz" was placed. It then wraps to "ab", giving "cdefgxyzab".
        img.console(2, 9, "abcdefg");
        img.put_text(0x14000c + 0x7FFF4 - 3, "xyz");
    });
    EXPECT_EQ(after_mapping(r.out), "cdefgxyzab\n");
}

// A record with a valid flag and the named fields set.
void rumo_record(sim_bbox_image &img, uint32_t pos0)
{
    // The record sits at BAR 0x110000, with the valid flag at +0 and named entries from +72: a
    // 4-byte value and a 16-byte name, in 20-byte steps. The position word is at +712, followed by
    // 268-byte per-CPU entries; the version and reset words follow further on.
    const uint64_t b = 0x110000;
    img.put32(b, 0xABCDABCDu);
    img.put32(b + 72, 0x42);
    img.put_text(b + 76, "sixteen_chars_ok");   // exactly 16: no terminator in the field
    img.put32(b + 92, 0x43);
    img.put_text(b + 96, "next");
    img.put32(b + 712, pos0);
    // Entry 19 is the one that position 19 selects in the status test, so the CPU and heap rates
    // below are put there.
    img.put32(b + 712 + 4 + 19 * 268, 77);                 // CPU 0 entry 19 CPU rate
    img.put32(b + 712 + 4 + 19 * 268 + 4 + 256, 12);       // its L2D heap rate
    img.put32(b + 712 + 4 + 19 * 268 + 8 + 256, 13);       // its OCM heap rate
    img.put32(b + 26072, 0xAAAA0001u);
    img.put32(b + 26080, 0);
    img.put_text(b + 26084, "V1.2.3");
    img.put32(b + 26460 + 4, 4);                           // reset word 1
}

TEST_F(Bbox, RumoRecordFields)
{
    auto r = run({"prt_rv_bb", "rumo", "bbox_data"}, [](sim_bbox_image &img) {
        img.os_magic(kRumo);
        rumo_record(img, 19);
    });
    EXPECT_EQ(r.status, 0);
    std::string out = after_mapping(r.out);
    EXPECT_NE(out.find("[0] 0x00000042       sixteen_chars_ok\n[1] 0x00000043       next\n"), std::string::npos);
    EXPECT_NE(out.find("chip version no eco\n"), std::string::npos);
    EXPECT_NE(out.find("riscv pll frequency: 1.5GHz (750MHz).\n"), std::string::npos);
    EXPECT_NE(out.find("QY_version_num: V1.2.3\n"), std::string::npos);
    EXPECT_NE(out.find("[QY1_CRG] \n[QY1_CRG]   RESET_NOT_ALLOWED_1   yes\n"), std::string::npos);
    EXPECT_NE(out.find("[QY1_CRG]   RESET_I_RST_N         no\n"), std::string::npos);
    EXPECT_NE(out.find("=============================> current_partition <"), std::string::npos);
}

TEST_F(Bbox, RumoStatusPositions)
{
    auto r = run({"show_os_status"}, [](sim_bbox_image &img) {
        img.os_magic(kRumo);
        rumo_record(img, 19);
        // CPU blocks are 5364 bytes apart, and position 0 for CPUs 1 to 3 gives their rate as 0%.
        for (int cpu = 1; cpu < 4; ++cpu)
            img.put32(0x110000 + 712 + 5364ull * cpu, 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("============CPU RATE============\ncpu0 rate: 77%\ncpu1 rate: 0%\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("============HEAP RATE============\nheap rate(l2d): 12%\nheap rate(ocm): 13%\n"),
              std::string::npos);
    // Position 20 is out of range for rumo, so an error is printed and the heap-rate section is
    // skipped.
    r = run({"show_os_status"}, [](sim_bbox_image &img) {
        img.os_magic(kRumo);
        rumo_record(img, 20);
    });
    EXPECT_NE(r.out.find("The cpu0 current position is error.\n"), std::string::npos);
    EXPECT_EQ(r.out.find("HEAP RATE"), std::string::npos);
}

TEST_F(Bbox, TalnStatusPositions)
{
    const struct {
        uint32_t pos;
        const char *want;
    } cases[] = {{0, "cpu0 rate: 55%\n"}, {20, "cpu0 rate: 55%\n"}, {21, "The cpu0 current position is error.\n"}};
    for (const auto &c : cases) {
        auto r = run({"show_os_status"}, [&](sim_bbox_image &img) {
            img.os_magic(kTaln);
            img.put32(0x200000, 0xABCDABCDu);
            img.put32(0x200000 + 720, c.pos);
            img.put32(0x200000 + 720 + 4 + 19 * 776, 55);
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.want), std::string::npos) << c.pos << r.out;
    }
}

TEST_F(Bbox, Ep4FunctionReadsThroughTheWindow)
{
    // The ep4 function has a 64 MiB BAR, and the tool announces ep4 before reading. The console's
    // first 3 bytes, "ep4", end the output.
    auto r = run({"prt_rv_bb", "taln", "pstore"}, [](sim_bbox_image &img) {
        img.put32(0x100000, kTaln);    // through the window: no magic at BAR 0x100000
        img.console(3, 3, "ep4 console");
    }, true, 64ull << 20);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("This is qy ep4 pf(only for pyxl).\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "ep4\n");

    // On ep4, the pyxl word reads the SCP ring through the same window, and its four bytes end the
    // output.
    r = run({"prt_rv_bb", "scp", "bbox_log", "pyxl"},
            [](sim_bbox_image &img) { img.scp_ring(0x3E0000, 0, 4, 0, "scp!"); }, true, 64ull << 20);
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "scp!\n");
}

TEST_F(Bbox, WordsAndUnknownCard)
{
    // With no subcommand after the OS word, the tool prints usage and exits with status 1.
    auto r = run({"prt_rv_bb", "rumo"}, [](sim_bbox_image &) {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("    qytool prt_rv_bb 0000:84:00.1 scp bbox_log [vorq/kazm/pyxl]\n"), std::string::npos);
    r = run({"prt_rv_bb", "linux", "x"}, [](sim_bbox_image &) {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("only support select: <taln> or <rumo>."), std::string::npos);
    // An unknown magic is refused, and its value is printed in hex.
    r = run({"show_os_status"}, [](sim_bbox_image &img) { img.os_magic(0x1234); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("magic_num: 0x1234\n"), std::string::npos);
}

} // namespace
