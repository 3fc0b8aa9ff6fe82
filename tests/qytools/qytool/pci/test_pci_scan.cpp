// Finding a card function through a fake sysfs tree and mapping its BAR 0,
// for the three users of the scan (channel, black box, repair).
#include "qy_harness.h"
#include "qy_platform.h"
#include "qytool_pci.h"
#include "qytool_settings.h"
#include "sim_bar.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// The fake tree's root; test_root returns it, so pointing g_root at a new directory moves every
// later scan to a fresh tree.
std::string g_root;
// Each program run is recorded as its argv words, in the order the runs happen.
std::vector<std::vector<std::string>> g_programs;
// The exit status that test_run reports for every run; a test sets it to make setpci fail.
int g_program_status = 0;

const char *test_root() { return g_root.c_str(); }
int test_run(const char *const argv[], std::string *)
{
    // argv ends with a null pointer, which stops the copy.
    std::vector<std::string> words;
    for (size_t i = 0; argv[i]; ++i)
        words.emplace_back(argv[i]);
    g_programs.push_back(words);
    return g_program_status;
}

class PciScan : public testing::Test {
protected:
    qy_temp_dir dir;
    qy_platform_ops ops{};

    // Copies the system ops, replaces only the sysfs root and the program runner, and installs the
    // copy; the global channel record is reset so a mapping left by an earlier test is not seen.
    void SetUp() override
    {
        g_root = dir / "root";
        g_programs.clear();
        g_program_status = 0;
        ops = *qyp_system_ops();
        ops.sys_root = test_root;
        ops.run_program = test_run;
        qyp_set_ops(&ops);
        pDpuPciDev = DpuPciDev{};
    }
    // Restores the real ops, then unmaps both channel records and the repair mappings; the counts
    // are zeroed by hand, because firmware_repair_pci_dev_munmap leaves g_dpuFwNum as it is (see
    // RepairScanTakesTheFirstMemoryLineAsBar0).
    void TearDown() override
    {
        qyp_set_ops(nullptr);
        for (DpuPciDev *d : {&pDpuPciDev, &dpuPciDevList[0]})
            bar_pci_dev_memunmap(d);
        g_fwdpuNum = 0;
        firmware_repair_pci_dev_munmap();
        g_dpuFwNum = 0;
    }
    void make(const sim_pci_function &fn) { ASSERT_EQ(sim_pci_function_create(g_root, fn), 0); }
    // The scan reports through stdout, so its output is captured around the call.
    std::string scan_out(const char *bdf, DpuPciDev *dev, int *ret)
    {
        testing::internal::CaptureStdout();
        *ret = qytool_fw_pci_scan(bdf, dev);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(PciScan, ChannelScanFillsTheRecordRunsSetpciAndMapsBar0ReadWrite)
{
    sim_pci_function fn;
    fn.bdf = "0000:84:00.1";
    fn.device = QYTOOL_CARD_DEVICE_ID_HIGH;
    fn.bar_phys = 0xd0000000;
    fn.bar_len = 1 << 20;
    make(fn);
    DpuPciDev dev{};
    int ret;
    std::string out = scan_out("0000:84:00.1", &dev, &ret);
    ASSERT_EQ(ret, 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(dev.vendor_id, QYTOOL_MAKER_VENDOR_ID);
    EXPECT_EQ(dev.device_id, QYTOOL_CARD_DEVICE_ID_HIGH);
    EXPECT_EQ(dev.domain, 0);
    EXPECT_EQ(dev.bus, 0x84);
    EXPECT_EQ(dev.dev, 0);
    EXPECT_EQ(dev.func, 1);
    EXPECT_STREQ(dev.pci_addr, "0000:84:00.1");
    // The sysfs path carries the fake root as its prefix, so every file the scan opens stays
    // inside the temporary tree.
    EXPECT_EQ(std::string(dev.sysfs_path), g_root + "/sys/bus/pci/devices/0000:84:00.1");
    EXPECT_EQ(dev.bar_phys_addr, 0xd0000000u);
    EXPECT_EQ(dev.bar_len, 1u << 20);
    ASSERT_EQ(g_programs.size(), 1u);
    EXPECT_EQ(g_programs[0], (std::vector<std::string>{"setpci", "-s", "0000:84:00.1", "4.w=0x146"}));

    // The mapping is the file: a store through it lands in resource0.
    ASSERT_NE(dev.BarVirtAddr, 0u);
    // Writes through the mapping; msync then flushes the page to the file, so reading the file
    // afterwards shows the store.
    reinterpret_cast<volatile uint8_t *>(dev.BarVirtAddr)[0x1234] = 0x5a;
    msync(reinterpret_cast<void *>(dev.BarVirtAddr), dev.bar_len, MS_SYNC);
    std::string file = qy_read_file(std::string(dev.sysfs_path) + "/resource0");
    ASSERT_EQ(file.size(), 1u << 20);
    EXPECT_EQ(uint8_t(file[0x1234]), 0x5a);

    // A second scan keeps the mapping it has.
    uint64_t first = dev.BarVirtAddr;
    out = scan_out("0000:84:00.1", &dev, &ret);
    EXPECT_EQ(ret, 0);
    // A record that is already mapped is reported and left as it is, and the scan still returns 0.
    EXPECT_EQ(out, "[chan] BarVirtAddr is not NULL!\n");
    EXPECT_EQ(dev.BarVirtAddr, first);
    bar_pci_dev_memunmap(&dev);
    EXPECT_EQ(dev.BarVirtAddr, 0u);
}

TEST_F(PciScan, AFailedSetpciIsOnlyReported)
{
    make(sim_pci_function{});
    // setpci now exits with 1; the scan prints the failure but still returns 0 and maps BAR 0.
    g_program_status = 1;
    DpuPciDev dev{};
    int ret;
    std::string out = scan_out("0000:81:00.0", &dev, &ret);
    EXPECT_EQ(ret, 0);
    EXPECT_NE(out.find("Failed to setpci -s 0000:81:00.0 4.w=0x146\n\n"), std::string::npos) << out;
    EXPECT_NE(dev.BarVirtAddr, 0u);
    bar_pci_dev_memunmap(&dev);
}

struct refusal {
    const char *what;
    std::function<void(sim_pci_function &)> tree;   // how the fake function differs
    std::string bdf;
    std::string message;                            // part of the output
    // True only where the refusal comes after setpci has run, as it does when resource0 is shorter
    // than the BAR.
    bool setpci_runs;
};

TEST_F(PciScan, ChannelScanRefusals)
{
    const std::string dev_dir = "/sys/bus/pci/devices/0000:81:00.0";
    const refusal cases[] = {
        {"address of 65 characters", nullptr, std::string(57, '0') + ":81:00.0",
         "strlen(bdf) 65 exceeds 64 chars\n", false},
        {"device id just above the range",
         [](sim_pci_function &f) { f.device = QYTOOL_CARD_DEVICE_ID_HIGH + 1; }, "0000:81:00.0",
         "[chan] [pci scan failed ret", false},
        {"unknown vendor", [](sim_pci_function &f) { f.vendor = 0x8086; }, "0000:81:00.0",
         "fwdpuPciIdNum2\n", false},
        {"vendor without newline", [](sim_pci_function &f) { f.vendor_newline = false; }, "0000:81:00.0",
         "[chan] cannot parse sysfs value ", false},
        {"resource flags 0", [](sim_pci_function &f) { f.res_flags = 0; }, "0000:81:00.0",
         ": Not found IO resource memory!\n", false},
        {"no such function", nullptr, "0000:99:00.0", "[chan] cannot open sysfs ", false},
        {"resource0 shorter than the BAR", [](sim_pci_function &f) { f.resource0_size = 4096; },
         "0000:81:00.0", "shorter than the BAR length 0x1000000!\n", true},
        {"a path in the address", nullptr, "0000:81:/../../00.0", "[chan] buf 0000:81:/../../00.0: bad format!\n",
         false},
    };
    // Each case gets a fresh root (root0, root1, …) holding the default function, so an earlier
    // tree cannot satisfy a later case.
    int n = 0;
    for (const auto &c : cases) {
        sim_pci_function fn;
        // A case without a tree change keeps the default function; its refusal then comes from the
        // address alone.
        if (c.tree)
            c.tree(fn);
        g_root = dir / ("root" + std::to_string(n++));
        g_programs.clear();
        make(fn);
        DpuPciDev dev{};
        int ret;
        std::string out = scan_out(c.bdf.c_str(), &dev, &ret);
        EXPECT_EQ(ret, -1) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(dev.BarVirtAddr, 0u) << c.what;
        // Only the case that reaches setpci records one program run; all the others refuse before
        // it.
        EXPECT_EQ(g_programs.size(), c.setpci_runs ? 1u : 0u) << c.what;
    }
}

TEST_F(PciScan, AnAddressOf64CharactersIsAccepted)
{
    sim_pci_function fn;
    // 56 zeros plus ":81:00.0" make exactly 64 characters, the largest length accepted.
    fn.bdf = std::string(56, '0') + ":81:00.0";
    ASSERT_EQ(fn.bdf.size(), 64u);
    make(fn);
    DpuPciDev dev{};
    int ret;
    std::string out = scan_out(fn.bdf.c_str(), &dev, &ret);
    EXPECT_EQ(ret, 0) << out;
    // The record's field keeps its terminator.
    EXPECT_EQ(strnlen(dev.pci_addr, sizeof dev.pci_addr), 63u);
    bar_pci_dev_memunmap(&dev);
}

TEST_F(PciScan, APathThatFillsThe300ByteBufferCountsAsTruncated)
{
    const std::string tail = "/sys/bus/pci/devices/0000:81:00.0";
    // The root is sized so that root plus tail comes to exactly 300 characters: the directory, a
    // slash, then 'r's filling the rest.
    g_root = dir.path() + "/" + std::string(300 - dir.path().size() - 1 - tail.size(), 'r');
    ASSERT_EQ((g_root + tail).size(), 300u);
    DpuPciDev dev{};
    int ret;
    std::string out = scan_out("0000:81:00.0", &dev, &ret);
    // No tree is created here, yet the output stays empty: the full-length path is refused before
    // any open, so no "cannot open sysfs" line appears.
    EXPECT_EQ(ret, -1);
    EXPECT_EQ(out, "");
}

TEST_F(PciScan, AddressParsingAndSplitting)
{
    struct {
        const char *text;
        int ret;
        uint16_t domain;
        uint8_t bus, dev, fn;
        const char *message;
    } cases[] = {
        {"0000:84:00.1", 0, 0, 0x84, 0, 1, ""},
        {"1a2b:ff:1f.7", 0, 0x1a2b, 0xff, 0x1f, 7, ""},
        {"84:00.1", -1, 0, 0, 0, 0, "[chan] buf 84:00.1: bar_str_split failed!\n"},
        {"0000:84:001", -1, 0, 0, 0, 0, "[chan] buf 0000:84:001: strchr failed!\n"},
        {"0000:8g:00.1", -1, 0, 0, 0, 0, "[chan] buf 0000:8g:00.1: bad format!\n"},
        {"0000:84:00.a", -1, 0, 0, 0, 0, "[chan] buf 0000:84:00.a: bad format!\n"},
    };
    for (const auto &c : cases) {
        DpuPciDev d{};
        testing::internal::CaptureStdout();
        int ret = bar_pci_addr_parse(c.text, 64, &d);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, c.ret) << c.text;
        EXPECT_EQ(out, c.message) << c.text;
        if (c.ret == 0) {
            EXPECT_EQ(d.domain, c.domain) << c.text;
            EXPECT_EQ(d.bus, c.bus) << c.text;
            EXPECT_EQ(d.dev, c.dev) << c.text;
            EXPECT_EQ(d.func, c.fn) << c.text;
        }
    }

    // Splitting stops once the last piece is started: it keeps its delimiters.
    char text[] = "a:b:c:d:e";
    char *pieces[3];
    // With at most 3 pieces, splitting stops once the third piece begins, so it keeps the rest of
    // the text.
    ASSERT_EQ(bar_str_split(text, 64, pieces, 3, ':'), 3);
    EXPECT_STREQ(pieces[0], "a");
    EXPECT_STREQ(pieces[1], "b");
    EXPECT_STREQ(pieces[2], "c:d:e");
    // ... and after max-length characters.
    char text2[] = "a:b:c";
    // A maximum length of 2 covers only "a:", so the second piece keeps "b:c" whole and the count
    // is 2.
    ASSERT_EQ(bar_str_split(text2, 2, pieces, 3, ':'), 2);
    EXPECT_STREQ(pieces[1], "b:c");
    testing::internal::CaptureStdout();
    // A null text returns -1 and prints its own message.
    EXPECT_EQ(bar_str_split(nullptr, 4, pieces, 3, ':'), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[chan] bar_str_split inpara is null!\n");
}

TEST_F(PciScan, ASysfsNumberWithoutNewlineFailsButIsStored)
{
    make(sim_pci_function{});
    std::string path = g_root + "/sys/bus/pci/devices/0000:81:00.0/vendor";
    // Without a trailing newline the parse fails, yet the value it read is already stored in v.
    qy_write_file(path, "0x1e2b");
    uint64_t v = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bar_devfs_parse(path.c_str(), &v), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[chan] cannot parse sysfs value " + path + "\n");
    EXPECT_EQ(v, 0x1e2bu);
    qy_write_file(path, "4660\n");   // base detected: decimal
    EXPECT_EQ(bar_devfs_parse(path.c_str(), &v), 0);
    EXPECT_EQ(v, 4660u);
}

// An id file wider than 16 bits whose low half is one of ours must not open
// any of the roads: the whole value is compared, not its narrowed copy.
TEST_F(PciScan, IdsWiderThan16BitsMatchNothing)
{
    struct {
        const char *file;
        uint32_t value;
    } cases[] = {{"vendor", 0x10000u | QYTOOL_MAKER_VENDOR_ID},
                 {"device", 0x10000u | QYTOOL_BAR_SCAN_MAP_DEVICE_ID}};
    int n = 0;
    for (const auto &c : cases) {
        g_root = dir / ("wide" + std::to_string(n++));
        sim_pci_function card;
        card.device = QYTOOL_BAR_SCAN_MAP_DEVICE_ID;
        make(card);
        char text[32];
        snprintf(text, sizeof text, "0x%x\n", c.value);
        qy_write_file(g_root + "/sys/bus/pci/devices/0000:81:00.0/" + c.file, text);

        DpuPciDev dev{};
        int ret;
        std::string out = scan_out("0000:81:00.0", &dev, &ret);
        EXPECT_EQ(ret, -1) << c.file << ": " << out;
        EXPECT_EQ(dev.BarVirtAddr, 0u) << c.file;
        EXPECT_TRUE(g_programs.empty()) << c.file;

        testing::internal::CaptureStdout();
        // The bus scan still succeeds, but counts and maps no function.
        ret = bar_pci_scan();
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, 0) << c.file;
        EXPECT_EQ(g_fwdpuNum, 0) << c.file << ": " << out;
        EXPECT_EQ(dpuPciDevList[0].BarVirtAddr, 0u) << c.file;

        RiscvBbPciDev bb{};
        testing::internal::CaptureStdout();
        // The black-box scan, which accepts any vendor in
        // BlackBoxScanAcceptsAnyFunctionAndMapsReadOnly, refuses the widened id here and leaves no
        // mapping.
        ret = riscv_black_box_pci_scan("0000:81:00.0", &bb);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, -1) << c.file;
        EXPECT_EQ(bb.BarVirtAddr, 0u) << c.file;
    }

    // The bootrom function of the repair scan, the same way.
    g_root = dir / "wide-boot";
    sim_pci_function boot;
    boot.vendor = QYTOOL_BOOTROM_VENDOR_ID;
    boot.device = QYTOOL_BOOTROM_DEVICE_ID;
    make(boot);
    char text[32];
    snprintf(text, sizeof text, "0x%x\n", 0x10000u | QYTOOL_BOOTROM_DEVICE_ID);
    qy_write_file(g_root + "/sys/bus/pci/devices/0000:81:00.0/device", text);
    testing::internal::CaptureStdout();
    // The repair scan succeeds but finds no bootrom function, so g_dpuFwNum stays 0.
    int ret = fw_repair_pci_scan();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(g_dpuFwNum, 0);
}

TEST_F(PciScan, BlackBoxScanAcceptsAnyFunctionAndMapsReadOnly)
{
    sim_pci_function fn;
    // A foreign vendor and zero resource flags are both accepted, and setpci is never run.
    fn.vendor = 0x8086;   // no id check
    fn.res_flags = 0;     // nor a flag check
    fn.bar_len = 1 << 16;
    make(fn);
    RiscvBbPciDev dev{};
    testing::internal::CaptureStdout();
    int ret = riscv_black_box_pci_scan("0000:81:00.0", &dev);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ret, 0) << out;
    EXPECT_EQ(dev.vendor_id, 0x8086);
    EXPECT_EQ(dev.bar_len, 1u << 16);
    EXPECT_STREQ(dev.pci_addr, "0000:81:00.0");
    EXPECT_TRUE(g_programs.empty());
    ASSERT_NE(dev.BarVirtAddr, 0u);
    // Read-only: the mapping refuses a store (checked through mprotect's view).
    EXPECT_EQ(mprotect(reinterpret_cast<void *>(dev.BarVirtAddr), 4096, PROT_READ | PROT_WRITE), -1);
    uint64_t first = dev.BarVirtAddr;
    // A second scan keeps the existing mapping; the record is then unmapped directly, because
    // bar_pci_dev_memunmap takes a DpuPciDev.
    EXPECT_EQ(riscv_black_box_pci_scan("0000:81:00.0", &dev), 0);
    EXPECT_EQ(dev.BarVirtAddr, first);
    munmap(reinterpret_cast<void *>(dev.BarVirtAddr), dev.bar_len);

    // The record holds 15 characters and a terminator.
    testing::internal::CaptureStdout();
    // 16 characters, one more than the record's 15.
    ret = riscv_black_box_pci_scan("000000:81:00.0.0", &dev);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, -1);
    EXPECT_NE(out.find("[riscv_bb] buf 000000:81:00.0.0: longer than 15 chars!\nriscv_black_box_pci_scan,"),
              std::string::npos)
        << out;
    // 6+1+2+1+2+1+2 gives exactly 15 characters, which fits with its terminator; make adds this
    // function to the same tree.
    fn.bdf = "000000:81:00.00";
    make(fn);
    RiscvBbPciDev full{};
    testing::internal::CaptureStdout();
    ret = riscv_black_box_pci_scan(fn.bdf.c_str(), &full);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, 0) << out;
    EXPECT_STREQ(full.pci_addr, "000000:81:00.00");
    munmap(reinterpret_cast<void *>(full.BarVirtAddr), full.bar_len);
}

TEST_F(PciScan, ChannelBusScanMapsOnlyTheScanDevice)
{
    sim_pci_function other;
    // A function with a foreign vendor sits on the bus next to the card and must be skipped.
    other.bdf = "0000:00:1f.0";
    other.vendor = 0x8086;
    make(other);
    sim_pci_function card;
    card.device = QYTOOL_BAR_SCAN_MAP_DEVICE_ID;
    make(card);
    testing::internal::CaptureStdout();
    int ret = bar_pci_scan();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ret, 0) << out;
    EXPECT_EQ(g_fwdpuNum, 1);
    EXPECT_NE(out.find("[chan] Found   nic dev1, addr 0000:81:00.0\n"), std::string::npos) << out;
    EXPECT_NE(dpuPciDevList[0].BarVirtAddr, 0u);
    // Unmapping also resets the count to 0, unlike the repair scan's unmap.
    bar_pci_dev_munmap();
    EXPECT_EQ(g_fwdpuNum, 0);
    EXPECT_EQ(dpuPciDevList[0].BarVirtAddr, 0u);

    // A second card function is one too many for the channel's list.
    sim_pci_function second;
    // With the first card still in the tree, the scan now counts two functions and returns -1;
    // TearDown clears whatever was left mapped.
    second.bdf = "0000:82:00.0";
    make(second);
    testing::internal::CaptureStdout();
    ret = bar_pci_scan();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, -1);
    EXPECT_NE(out.find("[chan] nic dev num(2) is too big!\n"), std::string::npos) << out;
}

TEST_F(PciScan, RepairScanTakesTheFirstMemoryLineAsBar0)
{
    sim_pci_function boot;
    boot.vendor = QYTOOL_BOOTROM_VENDOR_ID;
    boot.device = QYTOOL_BOOTROM_DEVICE_ID;
    boot.bdf = "0000:05:00.0";
    // The first resource line is flagged as I/O, the next has zero flags, and only the third has
    // memory flags.
    boot.res_flags = 0x100;   // I/O: not this one
    // Length is end minus start plus one: 0xc000ffff - 0xc0000000 + 1 = 0x10000.
    boot.extra_resource_lines = {"0x0000000000000000 0x0000000000000000 0x0000000000000000",
                                 "0x00000000c0000000 0x00000000c000ffff 0x0000000000040200"};
    make(boot);
    testing::internal::CaptureStdout();
    int ret = fw_repair_pci_scan();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ret, 0) << out;
    EXPECT_EQ(g_dpuFwNum, 1);
    const DpuFwPciDev &d = dpuFwPciDevList[0];
    EXPECT_EQ(d.bar_phys_addr[0], 0xc0000000u);
    EXPECT_EQ(d.bar_len[0], 0x10000u);
    EXPECT_STREQ(d.name, "0000:05:00.0");
    EXPECT_NE(out.find("[firmware_repair] nic_device_id 0x8030 \n[firmware_repair] phys_addr c0000000: \n"),
              std::string::npos)
        << out;
    EXPECT_NE(d.BarVirtAddr[0], 0u);
    firmware_repair_pci_dev_munmap();
    EXPECT_EQ(d.BarVirtAddr[0], 0u);
    EXPECT_EQ(g_dpuFwNum, 1);   // the count stays

    // Four lines without a memory resource are refused.
    boot.extra_resource_lines = {"0x0 0x0 0x0", "0x0 0x0 0x0", "0x0 0x0 0x0"};
    make(boot);
    testing::internal::CaptureStdout();
    ret = fw_repair_pci_scan();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ret, -1);
    EXPECT_NE(out.find("[firmware_repair] file "), std::string::npos);
    EXPECT_NE(out.find("/resource: Not found IO resource memory!\n"), std::string::npos) << out;
}

TEST_F(PciScan, ConfigSpaceFallsBackToTheDomainPath)
{
    // Only the domain-qualified directory exists, so success shows the config file is found
    // through it.
    std::string proc = g_root + "/proc/bus/pci/0001:84";
    std::filesystem::create_directories(proc);
    qy_write_file(proc + "/00.1", std::string(256, '\0'));
    DpuPciDev d{};
    d.domain = 1;
    d.bus = 0x84;
    d.func = 1;
    uint16_t cmd = 0x146;
    // Writes 0x146 at offset 4 with width 2 (the same place setpci's "4.w=0x146" targets), then
    // reads it back from the 256-byte file.
    EXPECT_EQ(bar_rw_pci_config(&d, 1, 4, 2, &cmd), 0);
    uint16_t back = 0;
    EXPECT_EQ(bar_rw_pci_config(&d, 0, 4, 2, &back), 0);
    EXPECT_EQ(back, 0x146);
    // No directory exists for domain 2, so the open fails with fd -1 and the call returns -1.
    d.domain = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bar_rw_pci_config(&d, 0, 4, 2, &back), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("/proc/bus/pci/0002:84/00.1 failed, fd:-1!\n"),
              std::string::npos);
}

} // namespace
