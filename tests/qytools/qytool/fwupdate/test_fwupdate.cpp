// The firmware update end to end on both roads: qytool against the simulated
// card, whose firmware keeps a flash model, in a process of its own per run.
#include "fw_fixtures.h"
#include "qy_cmd_test.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_flash.h"
#include "sim_fwupd.h"
#include "sim_info.h"

#include <regex>

namespace {

// The two ways qytool reaches the card: by network interface name on the driver road or by PCI
// address on the pci road. dev_of gives the device word each road puts on the command line.
enum class road { driver, pci };
const char *dev_of(road r) { return r == road::driver ? "eth0" : "0000:81:00.0"; }

// Registered as setpci on the PCI road. It ignores its arguments, writes no output and returns 0,
// so every setpci call succeeds.
int setpci_ok(const std::vector<std::string> &, std::string *) { return 0; }

// A Rumo card running from part 1, a valid BL1, and the programs the road needs.
void card(road r, const std::vector<uint8_t> &bl1 = fx_fip(1500))
{
    sim_script().os_type = 1;
    sim_info().pn = "QYPN01 QYV2200";      // a part number keeps 15 characters
    // The BL1 reaches qytool differently per road. On the driver road the card serves it as file
    // bl1.txt of log item "bl1", and find, cp and rm run as the system's programs. On the PCI road
    // it is preloaded into the simulated flash at the BL1 location, behind a simulated BAR card.
    if (r == road::driver) {
        sim_log_file f;
        f.name = "bl1.txt";
        f.data = bl1;
        sim_info().log_items["bl1"].files = {f};
        for (const char *p : {"find", "cp", "rm"})
            sim_program_set(p, sim_program_real);
    } else {
        sim_program_set("setpci", setpci_ok);
        sim_bar_card_script s;
        // ASSERT_EQ in a void helper returns only from card itself, so a failed BAR setup is
        // recorded as a test failure and the preload below is skipped.
        ASSERT_EQ(sim_bar_card_create(s), 0);
        sim_flash_preload(SIM_BL1_MTD, SIM_BL1_OFFSET, bl1.data(), bl1.size());
    }
}

constexpr uint32_t kPart2 = 0x3300000;      // a Rumo card running from part 1 writes part 2
// Offset of the riscv_fs entry inside the part. On the card it lands at kPart2 + kLastOff =
// 0x3300000 + 0x13C1000 = 0x46C1000, the address the tests check.
constexpr uint32_t kLastOff = 0x13C1000;
// uboot at 0x1000 (5000 bytes), a skipped pcie_serdes entry, and a riscv_fs
// entry of 2029 bytes that ends the file (its padding lies past the end).
const std::vector<fx_entry> kEntries = {{0x1000, 5000, 4}, {0xFFFFFFFFu, 100, 5}, {kLastOff, 2029, 17}};
// 256 + 0x13C1000 + 2029 = 20715757 bytes, so the last entry's 2029 bytes are the last bytes of
// the file. The end message checked in TheWireBytesOfEachStep carries this value.
const uint64_t kFileSize = 256ull + kLastOff + 2029;

// Shared by the update tests. header is a member so a test can rebuild it, write_pkg puts the
// package into the test folder, and update runs qytool fwupdate with the card set up and the
// expected flash ranges registered.
class FwUpdate : public QyCmdTest {
protected:
    std::string pkg = "JVQY-FW-QYV2200-1.0.bin";
    std::vector<uint8_t> header = fx_header("JVQY-FW-QYV2200-1.0.0", kEntries);
    void write_pkg(uint64_t size = kFileSize) { fx_write_package(dir / pkg, size, header, kEntries); }
    // The flash ranges a successful update must leave on mtd 0: the header at the start of part 2,
    // entry 0's 5000 bytes at kPart2 + 0x1000, and entry 2's 2029 bytes at kPart2 + kLastOff. The
    // skipped entry has no range.
    std::vector<fx_range> expected() const
    {
        return {{0, kPart2, header},
                {0, kPart2 + 0x1000, fx_bytes(5000, 0)},
                {0, kPart2 + kLastOff, fx_bytes(2029, 2)}};
    }
    // expected() is evaluated here in the test and copied into the setup lambda together with r,
    // while more and bl1 are taken by reference. more runs after card, so a case can override any
    // field that card sets.
    qy_run_result update(road r, const std::function<void()> &more = {}, const std::vector<uint8_t> &bl1 = fx_fip(1500))
    {
        auto want = expected();
        return run({"fwupdate", dev_of(r), pkg}, [&, r, want] {
            card(r, bl1);
            if (more)
                more();
            // Registered after card and more, so the whole setup is in place first; flash() and
            // untouched() inspect the outcome afterwards.
            fx_record_flash_at_exit(want);
        });
    }
    std::string flash() { return qy_read_file(dir / "flash.txt"); }
    // True only when the flash report is non-empty, contains no "erases 1", and has no write count
    // starting with a digit from 1 to 9. An empty or missing report counts as touched, so a run
    // that produced no report fails the check.
    bool untouched()
    {
        std::string f = flash();
        return !f.empty() && !has(f, "erases 1") && !std::regex_search(f, std::regex("writes [1-9]"));
    }
};

TEST_F(FwUpdate, APackageLandsOnTheCardOnBothRoads)
{
    write_pkg();
    // The package is written once and reused for both runs; each run sets up its own card through
    // update.
    for (road r : {road::driver, road::pci}) {
        auto res = update(r);
        SCOPED_TRACE(dev_of(r));
        EXPECT_EQ(res.status, 0) << res.out;
        EXPECT_TRUE(has(res.out, "\r\n****qy firmware has write success, please reset(use BMC) to active!****\n"))
            << res.out;
        EXPECT_TRUE(has(res.out, "|writing part 2 uboot       |Elapsed Time: ")) << res.out;
        EXPECT_TRUE(has(res.out, "BL1 version :  1. 2.   3\n")) << res.out;
        std::string f = flash();
        // The 2000 bytes at 0x3300000 are the header. 0x3301000 is kPart2 + 0x1000, and 0x46c1000
        // is kPart2 + kLastOff.
        EXPECT_TRUE(has(f, "range 0 0x3300000 2000 ok")) << f;
        EXPECT_TRUE(has(f, "range 0 0x3301000 5000 ok")) << f;
        EXPECT_TRUE(has(f, "range 0 0x46c1000 2029 ok")) << f;
        EXPECT_TRUE(has(f, "mtd 0 erases 2 writes 6\n")) << f;   // the header, 3 + 2 chunks
        std::string log = qy_read_file(dir / (std::string(dev_of(r)) + "_fw_upd.log"));
        EXPECT_TRUE(has(log, "UPD_FW_END is sent")) << log;
        // Entry index 1, the one with offset 0xFFFFFFFF, is skipped with this log line.
        EXPECT_TRUE(has(log, "skip invalid bin file ver_index 1")) << log;
    }
}

TEST_F(FwUpdate, TheWireBytesOfEachStep)
{
    write_pkg();
    auto res = update(road::driver);
    ASSERT_EQ(res.status, 0) << res.out;
    // Module 27 payloads in send order. The indexes below rely on that order: authorisation,
    // header, then for each entry a request, its chunks and a sum.
    std::vector<std::vector<uint8_t>> m27;
    for (const auto &q : res.requests)
        if (q.module == 27)
            m27.push_back(q.payload);
    ASSERT_GE(m27.size(), 10u);
    EXPECT_EQ(m27[0], qy_padded("1c", 65));                           // authorisation
    // Multi-byte fields are little-endian. d007 is 0x07d0 = 2000, the header length, and 00003003
    // is 0x03300000 = kPart2.
    EXPECT_EQ(std::vector<uint8_t>(m27[1].begin(), m27[1].begin() + 8), qy_hex("13 00 d007 00003003"));
    // 8 bytes of head plus the 2000-byte header.
    EXPECT_EQ(m27[1].size(), 2008u);
    // Update request of entry 0: partition 0, flash offset, size.
    EXPECT_EQ(m27[2], qy_padded("20 00 00 00 00103003 88130000", 208));
    // Data chunks: 2028 bytes, then 2028, then 944.
    EXPECT_EQ(std::vector<uint8_t>(m27[3].begin(), m27[3].begin() + 8), qy_hex("40 00 ec07 00103003"));
    // 8 bytes of head plus 2028 data bytes (ec07 = 0x07ec = 2028).
    EXPECT_EQ(m27[3].size(), 2036u);
    // Third chunk: b003 = 0x03b0 = 944 bytes at 0x3301000 + 2 × 2028 = 0x3301FD8, and 2028 + 2028
    // + 944 = 5000.
    EXPECT_EQ(std::vector<uint8_t>(m27[5].begin(), m27[5].begin() + 8), qy_hex("40 00 b003 d81f3003"));
    EXPECT_EQ(m27[5].size(), 8u + 944u);
    // The sum is the plain byte sum of entry 0's data held in a uint32_t. It is placed after the
    // opcode, offset and size, at 1 + 4 + 4 = 9.
    uint32_t sum = 0;
    for (uint8_t b : fx_bytes(5000, 0))
        sum += b;
    std::vector<uint8_t> crc = qy_hex("60 00103003 88130000");
    fx_put32(crc, 9, sum);
    EXPECT_EQ(m27[6], crc);
    // Entry 2 (entry 1 skipped): index 2 in the sub-commands; 2029 bytes sent as 2032.
    EXPECT_EQ(m27[7], qy_padded("22 00 00 00 00106c04 ed070000", 208));
    // 00106c04 is 0x046C1000, that is kPart2 + kLastOff.
    EXPECT_EQ(std::vector<uint8_t>(m27[8].begin(), m27[8].begin() + 8), qy_hex("42 00 ec07 00106c04"));
    // The second chunk starts at 0x46C1000 + 2028 = 0x46C17EC and is 4 bytes long: the one
    // remaining data byte plus three zero bytes, so 2028 + 4 = 2032 bytes are sent.
    EXPECT_EQ(std::vector<uint8_t>(m27[9].begin(), m27[9].begin() + 8), qy_hex("42 00 0400 ec176c04"));
    EXPECT_EQ(m27[9][8], fx_bytes(2029, 2)[2028]);
    EXPECT_EQ(std::vector<uint8_t>(m27[9].end() - 3, m27[9].end()), qy_hex("00 00 00"));
    // The sum message of entry 2 carries the true size 2029 (ed07 = 0x07ed), not the padded 2032.
    EXPECT_EQ(m27[10][0], 0x62);
    EXPECT_EQ(std::vector<uint8_t>(m27[10].begin() + 5, m27[10].begin() + 9), qy_hex("ed070000"));
    // Opcode 22 followed by the 32-bit file size. It is looked for anywhere among the module 27
    // payloads rather than at a fixed index.
    std::vector<uint8_t> end = {22};
    fx_put32(end, 1, uint32_t(kFileSize));
    EXPECT_NE(std::find(m27.begin(), m27.end(), end), m27.end());
}

TEST_F(FwUpdate, RefusalsBeforeAnythingIsWrittenLeaveTheFlashAlone)
{
    // One case per refusal. printed is null where only the status and the untouched flash are
    // checked.
    struct {
        const char *what;
        road r;
        std::function<void()> more;
        std::vector<uint8_t> bl1;
        uint64_t size;
        const char *printed;
    } cases[] = {
        {"board type", road::driver, [] { sim_info().pn = "QYPN01 QYV9999"; }, fx_fip(1500), kFileSize,
         "boardtype of verpkg is 'QYV2200', boardtype of pn is 'QYV9999', not match!"},
        {"BL1 not a FIP (PCI)", road::pci, {}, std::vector<uint8_t>(200, 0x5a), kFileSize,
         "it's not a FIP file. aa640001 Service refused."},
        {"BL1 not a FIP (driver)", road::driver, {}, std::vector<uint8_t>(200, 0x5a), kFileSize,
         "it's not a FIP file. aa640001 Service refused."},
        {"BL1 too large", road::pci, {}, fx_fip(1500), kFileSize, nullptr},
        {"size class", road::driver, {}, fx_fip(1500), 1u << 20, "input err :invalid filesize ret 0 size1 MB"},
        {"card refuses", road::pci, [] { sim_fwupd().permission = 0; }, fx_fip(1500), kFileSize,
         "risc refuse to update"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // This case's BL1 is fx_fip(1500) with 0x10001 written at byte 40. cases is iterated by
        // reference, so the change is made on the array's own copy.
        if (std::string(c.what) == "BL1 too large")
            fx_put32(c.bl1, 40, 0x10001);
        // Rebuilt on each pass so every case writes its package from the same header.
        header = fx_header("JVQY-FW-QYV2200-1.0.0", kEntries);
        // Cases of the normal size use write_pkg. The 1 MB case gets a file with no entries and
        // has the header copied in by hand.
        if (c.size == kFileSize)
            write_pkg(c.size);
        else {
            // The header where a file of no size class is read: 0x40000.
            fx_write_package(dir / pkg, c.size, header, {});
            std::string f = qy_read_file(dir / pkg);
            // The replacement has the header's own length, so the file keeps its 1 MB size.
            f.replace(0x40000, header.size(), std::string(header.begin(), header.end()));
            qy_write_file(dir / pkg, f);
        }
        auto res = update(c.r, c.more, c.bl1);
        EXPECT_EQ(res.status, 1) << res.out << res.err;
        if (c.printed) {
            EXPECT_TRUE(has(res.out, c.printed)) << res.out;
        }
        // Each of these refusals must come before any erase or write, so the flash report must
        // show none.
        EXPECT_TRUE(untouched()) << flash();
    }
}

TEST_F(FwUpdate, CardAndChannelFailuresEndWithStatus1)
{
    // One package serves all cases; each run starts a fresh card.
    write_pkg();
    struct {
        const char *what;
        road r;
        std::function<void()> more;
        const char *printed;
    } cases[] = {
        {"chunk 2 fails", road::pci, [] { sim_fwupd().fail_chunk = 2; }, nullptr},
        {"chunk 4 fails", road::driver, [] { sim_fwupd().fail_chunk = 4; }, nullptr},
        {"four wrong sums", road::driver, [] { sim_fwupd().wrong_crc = 4; },
         "\ncrc failed! resent 3 times failed! try to exit!\n"},
        {"silent card", road::driver, [] { sim_fwupd().events = false; },
         "The firmware update failed due to a timeout while erasing the flash memory!\n"},
        {"unmount fails", road::driver, [] { sim_fwupd().umount_fail = true; }, nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto res = update(c.r, c.more);
        EXPECT_EQ(res.status, 1) << res.out;
        // Every failure ends with this line whatever its cause; printed adds the cause-specific
        // text where there is one.
        EXPECT_TRUE(has(res.out, "****The update has failed. Please retry after a few minutes.****\n")) << res.out;
        if (c.printed) {
            EXPECT_TRUE(has(res.out, c.printed)) << res.out;
        }
    }
}

TEST_F(FwUpdate, RetriesThatSucceed)
{
    write_pkg();
    // One wrong sum resends the entry; an erase failure waits for the card's next report;
    // the first authorisation failing is retried with 18.
    auto res = update(road::pci, [] {
        sim_fwupd().wrong_crc = 1;
        sim_fwupd().erase_fail = 1;
        // 28 is 0x1c, the first byte of the authorisation payload checked in
        // TheWireBytesOfEachStep.
        sim_fwupd().codes[28] = 6;
    });
    EXPECT_EQ(res.status, 0) << res.out;
    // After entry 0 is resent, its range still ends up complete on the flash.
    EXPECT_TRUE(has(flash(), "range 0 0x3301000 5000 ok")) << flash();
    std::string log = qy_read_file(dir / "0000:81:00.0_fw_upd.log");
    EXPECT_TRUE(has(log, "crc failed 1try resent idx 0")) << log;
    EXPECT_TRUE(has(log, "erase failed 0 try fix")) << log;
}

// The eleventh erase failure ends the update; the card's "erase done" that
// follows it must not carry the update on to a success.
TEST_F(FwUpdate, ALateEraseDoneDoesNotReviveAFailedUpdate)
{
    write_pkg();
    // Eleven erase failures are one more than the ten tries the log names as the limit.
    auto res = update(road::driver, [] { sim_fwupd().erase_fail = 11; });
    EXPECT_EQ(res.status, 1) << res.out;
    EXPECT_TRUE(has(res.out, "****The update has failed. Please retry after a few minutes.****\n")) << res.out;
    EXPECT_FALSE(has(res.out, "write success")) << res.out;
    std::string log = qy_read_file(dir / "eth0_fw_upd.log");
    EXPECT_TRUE(has(log, "erase failed over than max try 10 time")) << log;
}

TEST_F(FwUpdate, CtrlCOnceWarnsTwiceHalts)
{
    write_pkg();
    auto once = update(road::driver, [] { sim_fwupd().sigint_at_chunks = {1}; });
    // A single Ctrl-C only prints the warning; the update goes on and succeeds.
    EXPECT_EQ(once.status, 0) << once.out;
    EXPECT_TRUE(has(once.out, "\r****Updating firmware... If you wish to exit, please try CTRL C one more time!****\n"));
    auto twice = update(road::pci, [] { sim_fwupd().sigint_at_chunks = {1, 2}; });
    EXPECT_EQ(twice.status, 1) << twice.out;
    EXPECT_TRUE(has(twice.out, "\r****Updating firmware HALT!!****\n")) << twice.out;
    EXPECT_FALSE(has(twice.out, "write success")) << twice.out;
    // The halt comes before the last entry is fully written, so its range does not match.
    EXPECT_TRUE(has(flash(), "range 0 0x46c1000 2029 bad")) << flash();
}

TEST_F(FwUpdate, StatusJobs)
{
    for (road r : {road::driver, road::pci}) {
        SCOPED_TRACE(dev_of(r));
        // Each query starts a fresh card, so version, part and flash_cnt all see the same card
        // state.
        auto ver = run({"fwupdate", dev_of(r), "version"}, [r] { card(r); });
        EXPECT_EQ(ver.status, 0);
        EXPECT_TRUE(has(ver.out, "\r====DPU VERSION===========================\n\r====JVQY-FW-QYV2200-1.2.3====\n"
                                 "\r====uboot       version num 1.2.34========\n"
                                 "\r====riscv_fs    version num 2.0.10========\n"
                                 "\r==========================================\n"))
            << ver.out;
        auto part = run({"fwupdate", dev_of(r), "part"}, [r] { card(r); });
        EXPECT_EQ(part.status, 0);
        EXPECT_TRUE(has(part.out, "\r====flash part 1 :Activation!=====\n")) << part.out;
        auto cnt = run({"fwupdate", dev_of(r), "flash_cnt"}, [r] { card(r); });
        EXPECT_EQ(cnt.status, 0);
        EXPECT_TRUE(has(cnt.out, "\r====flash erase_err wr_err rd_err cb_cnt queue_cnt deque_cnt max_wq_backlog====\n"
                                 "\r====      4         5      6      1       2       3       8=====\n"
                                 "\r====risc->host rx_cnt   tx_cnt   tx_err====\n"
                                 "\r====           10     9       11====\n"
                                 "\r====host->risc tx_cnt   tx_err   ==========\n"))
            << cnt.out;
    }
    auto silent = run({"fwupdate", "eth0", "version"}, [] {
        card(road::driver);
        // With code 6 set for type 16, the version query reports the card as busy instead of
        // printing the table.
        sim_fwupd().codes[16] = 6;
    });
    EXPECT_EQ(silent.status, 1);
    EXPECT_FALSE(has(silent.out, "DPU VERSION")) << silent.out;
    EXPECT_TRUE(has(silent.out, "system is busy or not power on ,try it later!")) << silent.out;
    auto short_answer = run({"fwupdate", "eth0", "version"}, [] {
        card(road::driver);
        // A version answer cut to 100 bytes is refused: status 1 and no table.
        sim_fwupd().ver_len = 100;
    });
    EXPECT_EQ(short_answer.status, 1);
    EXPECT_FALSE(has(short_answer.out, "DPU VERSION")) << short_answer.out;
    // An extra word after version is a command-line error, reported on stderr.
    auto bad = run({"fwupdate", "eth0", "version", "x"}, [] { card(road::driver); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad.err, "qytool: bad command line argument(s)\n")) << bad.err;
}

} // namespace
