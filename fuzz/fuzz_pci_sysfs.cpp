// The PCI device files as sysfs shows them (vendor, device, resource) and the
// PCI address word, read by the three scan families; then the whole channel
// scan of one device, mapping its resource0.
// Input: [u16 n][vendor][u16 n][device][u16 n][resource][u16 n][address text].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool_pci.h"

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The device folder under the work dir, set once in LLVMFuzzerInitialize; each input rewrites
// vendor, device and resource inside it.
std::string g_dev_dir;

void put_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // O_TRUNC makes the file hold exactly this input's bytes, and O_NOFOLLOW refuses a symlink at
    // the path; a failed open or a short write aborts the process.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        abort();
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        abort();
    close(fd);
}

std::string text(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    std::string d = qyfuzz::work_dir();
    // mkdir makes only one level, so the chain is built from /sys down, and an error for a level
    // that already exists is ignored; d ends at the device folder.
    for (const char *sub : {"/sys", "/sys/bus", "/sys/bus/pci", "/sys/bus/pci/devices",
                            "/sys/bus/pci/devices/0000:81:00.0"}) {
        d = std::string(qyfuzz::work_dir()) + sub;
        mkdir(d.c_str(), 0700);
    }
    g_dev_dir = d;
    // A BAR 0 file for the mapping step; its length decides what maps.
    std::string res0 = g_dev_dir + "/resource0";
    int fd = open(res0.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // resource0 is made once as 0x10000 zero bytes, which is the length the scans below can map.
    if (fd < 0 || ftruncate(fd, 0x10000) != 0)
        abort();
    close(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const std::string vendor = g_dev_dir + "/vendor", device = g_dev_dir + "/device",
                      resource = g_dev_dir + "/resource";
    put_file(vendor, in.chunk());
    put_file(device, in.chunk());
    put_file(resource, in.chunk());
    const std::string addr = text(in.chunk());

    uint64_t value = 0;
    // All three parsers write the same value, so the device id given to chan and fw is what the
    // last of them left, or 0 if none wrote.
    bar_devfs_parse(vendor.c_str(), &value);
    riscv_black_box_devfs_parse(device.c_str(), &value);
    firmware_repair_devfs_parse(device.c_str(), &value);

    DpuPciDev chan{};
    // Only the low 16 bits are kept: 0x1234ABCD becomes 0xABCD.
    chan.device_id = uint16_t(value);
    bar_resfs_parse(resource.c_str(), &chan);
    bar_pci_addr_parse(addr.c_str(), QYTOOL_PCI_ADDR_LEN, &chan);
    RiscvBbPciDev bb{};
    riscv_black_box_resfs_parse(resource.c_str(), &bb);
    riscv_black_box_pci_addr_parse(addr.c_str(), QYTOOL_BB_ADDR_LEN, &bb);
    DpuFwPciDev fw{};
    fw.device_id = uint16_t(value);
    firmware_repair_resfs_parse(resource.c_str(), &fw);
    firmware_repair_pci_addr_parse(addr.c_str(), QYTOOL_PCI_ADDR_LEN, &fw);

    DpuPciDev dev{};
    // A full scan of the fixed address; a mapping is released only when the scan returns 0, so
    // none carries into the next input.
    if (qytool_fw_pci_scan("0000:81:00.0", &dev) == 0)
        bar_pci_dev_memunmap(&dev);
    RiscvBbPciDev bbdev{};
    // munmap needs both a zero return and a nonzero address, and it uses the length the scan
    // recorded.
    if (riscv_black_box_pci_scan("0000:81:00.0", &bbdev) == 0 && bbdev.BarVirtAddr)
        munmap(reinterpret_cast<void *>(uintptr_t(bbdev.BarVirtAddr)), bbdev.bar_len);
    return 0;
}
