// PCI device access through sysfs and BAR 0 mapping.
#include "qytool_pci.h"

#include "qy_platform.h"
#include "qytool_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Finds the card's PCI function through sysfs, reads where its BAR lies from the resource file and
// maps it, for three users: the message channel, the black-box reader and the firmware repair
// scan. All three go through the helpers in the anonymous namespace, which take a pci_family that
// only changes the wording of messages. Each scan checks the vendor and device ids, then parses
// the address, then reads the BAR's start and length. Only after that does it map resource0,
// because the mapping length comes from that resource line. Results land in the global records,
// and g_fwdpuNum and g_dpuFwNum count the filled ones.
const pci_id_range fwdpuPciId[] = {
    {QYTOOL_MAKER_VENDOR_ID, QYTOOL_CARD_DEVICE_ID_LOW, QYTOOL_CARD_DEVICE_ID_HIGH},
    {QYTOOL_ALT_VENDOR_ID, QYTOOL_CARD_DEVICE_ID_LOW, QYTOOL_CARD_DEVICE_ID_HIGH},
};
// Derived from the array size, so a new entry in fwdpuPciId is matched by id_in_ranges without
// further change.
const uint8_t fwdpuPciIdNum = sizeof fwdpuPciId / sizeof fwdpuPciId[0];
// Only the device bounds are read from this entry, by chan_resfs_parse; its vendor field is not
// used.
const pci_id_range bar_resource_device_ids = {0, QYTOOL_BAR_RESOURCE_DEVICE_ID_LOW,
                                              QYTOOL_BAR_RESOURCE_DEVICE_ID_HIGH};
// bar_pci_scan maps resource0 only for a function with exactly this device id; other matches are
// parsed but stay unmapped.
const uint16_t bar_scan_map_device_id = QYTOOL_BAR_SCAN_MAP_DEVICE_ID;
const pci_id_pair dpuFwPciId[] = {
    {QYTOOL_BOOTROM_VENDOR_ID, QYTOOL_BOOTROM_DEVICE_ID},
};
const uint8_t dpuFwPciIdNum = sizeof dpuFwPciId / sizeof dpuFwPciId[0];

DpuPciDev pDpuPciDev;
// Holds one record: bar_pci_scan fails on a second matching function.
DpuPciDev dpuPciDevList[1];
uint8_t g_fwdpuNum;
// Filled in scan order; only the first g_dpuFwNum entries are valid.
DpuFwPciDev dpuFwPciDevList[QYTOOL_REPAIR_DEV_MAX];
uint8_t g_dpuFwNum;

namespace {

// What differs between the three users of the shared steps.
struct pci_family {
    const char *prefix;       // message prefix
    const char *split_name;   // the splitter's name as the messages show it
};
const pci_family kChan{"[chan] ", "bar_str_split"};
const pci_family kBb{"[riscv_bb] ", "riscv_black_box_str_split"};
const pci_family kRepair{"[firmware_repair] ", "firmware_repair_str_split"};

// Cuts text in place by writing '\0' over each delimiter and stores a pointer to the start of each
// piece. It stops at the terminator, at max_len or once max_pieces pieces exist, so the last piece
// keeps any later delimiters. For example, "0000:03:00.0" cut at ':' with room for 4 gives 3
// pieces: "0000", "03" and "00.0". Empty text still yields one empty piece.
int str_split(const pci_family &f, char *text, int max_len, char **pieces, int max_pieces, char delim)
{
    if (!text || !pieces) {
        printf("%s%s inpara is null!\n", f.prefix, f.split_name);
        return -1;
    }
    if (max_pieces <= 0)
        return 0;
    int count = 0;
    pieces[count++] = text;
    for (int i = 0; i < max_len && text[i] != '\0' && count < max_pieces; ++i) {
        if (text[i] == delim) {
            text[i] = '\0';
            pieces[count++] = &text[i + 1];
        }
    }
    return count;
}

int devfs_parse(const pci_family &f, const char *path, uint64_t *value)
{
    // Reads only the first line, at most 127 characters.
    FILE *fp = fopen(path, "re");
    if (!fp) {
        printf("%scannot open sysfs %s\n", f.prefix, path);
        return -1;
    }
    char line[128];
    char *got = fgets(line, sizeof line, fp);
    fclose(fp);
    if (!got) {
        printf("%scannot read sysfs value %s\n", f.prefix, path);
        return -1;
    }
    char *end = nullptr;
    errno = 0;
    *value = strtoull(line, &end, 0);
    // The number must end exactly at a newline, so a line with trailing text, or one cut off at
    // 127 characters, is refused.
    if (line[0] == '\0' || end == line || *end != '\n') {
        printf("%scannot parse sysfs value %s\n", f.prefix, path);
        return -1;
    }
    return 0;
}

// A whole-word number of the given base; a trailing newline ends a line.
bool to_number(const char *text, int base, uint64_t *out)
{
    char *end = nullptr;
    errno = 0;
    *out = strtoull(text, &end, base);
    // The errno test refuses values beyond 64 bits, and a final '\n' is accepted, so pieces read
    // from files need no trimming.
    return end != text && errno == 0 && (*end == '\0' || *end == '\n');
}

struct pci_addr {
    uint16_t domain;
    uint8_t bus, dev, func;
};

// Parses "domain:bus:dev.func": the first three numbers in hex and the function in decimal. For
// example, "0000:3b:00.1" gives domain 0, bus 0x3b, dev 0 and func 1. The record is written only
// when every part parses.
int addr_parse(const pci_family &f, const char *text, uint32_t max_len, pci_addr *a)
{
    // Works on a copy because str_split writes terminators into its text; the copy is freed on
    // every path below.
    char *copy = strndup(text, max_len);
    if (!copy) {
        printf("%sbuf %s: strndup failed!\n", f.prefix, text);
        return -1;
    }
    int ret = -1;
    char *pieces[4];
    uint64_t dom, bus, dev, fn;
    char *dot;
    // With room for 4 pieces, an extra colon shows up as a count of 4, so only exactly two colons
    // pass.
    if (str_split(f, copy, int(max_len), pieces, 4, ':') != 3) {
        printf("%sbuf %s: %s failed!\n", f.prefix, text, f.split_name);
    } else if (!(dot = strchr(pieces[2], '.'))) {
        printf("%sbuf %s: strchr failed!\n", f.prefix, text);
    } else {
        *dot = '\0';
        if (!to_number(pieces[0], 16, &dom) || !to_number(pieces[1], 16, &bus) ||
            !to_number(pieces[2], 16, &dev) || !to_number(dot + 1, 10, &fn)) {
            printf("%sbuf %s: bad format!\n", f.prefix, text);
        } else {
            a->domain = uint16_t(dom);
            a->bus = uint8_t(bus);
            a->dev = uint8_t(dev);
            a->func = uint8_t(fn);
            ret = 0;
        }
    }
    free(copy);
    return ret;
}

// Fills any record with domain, bus, dev and func fields; the record is left untouched on failure.
template <class Rec> int addr_parse_into(const pci_family &f, const char *text, uint32_t max_len, Rec *rec)
{
    pci_addr a{};
    if (addr_parse(f, text, max_len, &a) != 0)
        return -1;
    rec->domain = a.domain;
    rec->bus = a.bus;
    rec->dev = a.dev;
    rec->func = a.func;
    return 0;
}

// The address becomes part of file paths: only hexadecimal digits and the
// two separators may reach them, so no word can lead outside the device tree.
bool addr_chars_ok(const pci_family &f, const char *bdf)
{
    // The whole string must consist of the listed characters, since strspn covers its full length,
    // and an empty address is refused.
    if (bdf[0] != '\0' && strspn(bdf, "0123456789abcdefABCDEFxX:.") == strlen(bdf))
        return true;
    printf("%sbuf %s: bad format!\n", f.prefix, bdf);
    return false;
}

// Formats a path into a buffer of n bytes; a result that does not fit is a failure.
template <class... A> bool fmt_path(char *buf, size_t n, const char *fmt, A... a)
{
    // snprintf returns the length it wanted to write, so with n = 8 an 8-character result fails
    // because its terminator would not fit.
    int r = snprintf(buf, n, fmt, a...);
    return r >= 0 && size_t(r) < n;
}

// Copies text into a fixed field, cut to fit with its terminator.
template <size_t N> void copy_text(char (&dst)[N], const char *src)
{
    // strnlen keeps the copy within N - 1 bytes even if src is longer or unterminated: 20
    // characters into a 16-byte field keep 15.
    size_t n = strnlen(src, N - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

struct resource_line {
    uint64_t start, end, flags;
};

// Reads and converts one line of a resource file; failures are reported.
int read_resource_line(const pci_family &f, FILE *fp, const char *path, resource_line *r)
{
    char line[128];
    if (!fgets(line, sizeof line, fp)) {
        printf("%sfgets file %s failed!\n", f.prefix, path);
        return -1;
    }
    char *pieces[3];
    if (str_split(f, line, int(sizeof line), pieces, 3, ' ') != 3) {
        printf("%sfile %s: torvenk_str_split failed!\n", f.prefix, path);
        return -1;
    }
    if (!to_number(pieces[0], 16, &r->start) || !to_number(pieces[1], 16, &r->end) ||
        !to_number(pieces[2], 16, &r->flags) || r->end < r->start) {
        printf("%sfile %s: bad resource format!\n", f.prefix, path);
        return -1;
    }
    return 0;
}

// Maps a resource file of at least len bytes; 0 or -1.
int map_resource(const pci_family &f, const char *path, uint64_t len, bool writable, uint64_t *addr)
{
    int fd = open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        printf("%sopen file %s failed!\n", f.prefix, path);
        return -1;
    }
    // Touching a mapping beyond the end of its file is a bus error, so a
    // resource file shorter than the BAR it claims is refused here.
    struct stat st;
    if (fstat(fd, &st) != 0 || uint64_t(st.st_size) < len) {
        printf("%sfile %s: shorter than the BAR length 0x%llx!\n", f.prefix, path, (unsigned long long)len);
        close(fd);
        return -1;
    }
    // MAP_SHARED makes stores reach the device rather than a private copy; the mapping starts at
    // offset 0 and spans len bytes.
    void *p = mmap(nullptr, len, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        printf("%sfile %s: mmap failed, errno = %d!\n", f.prefix, path, errno);
        close(fd);
        return -1;
    }
    // The descriptor can be closed because the mapping stays valid without it.
    close(fd);
    *addr = uint64_t(uintptr_t(p));
    return 0;
}

// Takes the ids at the full width read from sysfs: a wider value is no id of
// ours, whatever its low 16 bits say.
bool id_in_ranges(uint64_t vendor, uint64_t device)
{
    for (uint8_t i = 0; i < fwdpuPciIdNum; ++i)
        if (fwdpuPciId[i].vendor_id == vendor && device >= fwdpuPciId[i].device_low &&
            device <= fwdpuPciId[i].device_high)
            return true;
    return false;
}

// Reads the vendor and device files of one function directory, unnarrowed:
// callers compare the full values before keeping them as 16-bit ids.
int read_ids(const pci_family &f, const char *dir, uint64_t *vendor, uint64_t *device)
{
    char path[QYTOOL_PCI_PATH_LEN];
    if (!fmt_path(path, sizeof path, "%s/vendor", dir) || devfs_parse(f, path, vendor) != 0)
        return -1;
    if (!fmt_path(path, sizeof path, "%s/device", dir) || devfs_parse(f, path, device) != 0)
        return -1;
    return 0;
}

// Walks the device directory: fn(name, directory path) for every entry not
// starting with '.'; the first failure ends the walk.
template <class Fn> int scan_bus(const pci_family &f, size_t path_len, Fn fn)
{
    std::string root = qyp_path(QYTOOL_SYSFS_PCI_DEVICES);
    DIR *d = opendir(root.c_str());
    if (!d) {
        printf("%sopendir %s failed!\n", f.prefix, root.c_str());
        return -1;
    }
    // The path buffer is sized by the caller, so the repair scan can use its own length limit.
    std::string dir(path_len, '\0');
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        // An entry whose path does not fit ends the walk just like a callback failure, and either
        // way the caller sees only -1.
        if (!fmt_path(dir.data(), path_len, "%s/%s", root.c_str(), e->d_name) || fn(e->d_name, dir.c_str()) != 0) {
            closedir(d);
            return -1;
        }
    }
    closedir(d);
    return 0;
}

// Reads BAR 0's line, the first of a resource file.
int read_first_resource(const pci_family &f, const char *path, resource_line *r)
{
    FILE *fp = fopen(path, "re");
    if (!fp) {
        printf("%sfopen file %s failed!\n", f.prefix, path);
        return -1;
    }
    int got = read_resource_line(f, fp, path, r);
    fclose(fp);
    return got;
}

// At least one bit of the 0x40101 mask must be set in BAR 0's flags, and the device id must lie
// within bar_resource_device_ids. Otherwise phys and len are left untouched.
int chan_resfs_parse(const char *path, uint16_t device_id, uint64_t *phys, uint64_t *len)
{
    resource_line r;
    if (read_first_resource(kChan, path, &r) != 0)
        return -1;
    if ((r.flags & 0x40101) == 0 || device_id < bar_resource_device_ids.device_low ||
        device_id > bar_resource_device_ids.device_high) {
        printf("%sfile %s: Not found IO resource memory!\n", kChan.prefix, path);
        return -1;
    }
    *phys = r.start;
    *len = r.end - r.start + 1;
    return 0;
}

} // namespace

// ---- channel family ---------------------------------------------------------

int bar_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim)
{
    return str_split(kChan, text, max_len, pieces, max_pieces, delim);
}

int bar_devfs_parse(const char *path, uint64_t *value) { return devfs_parse(kChan, path, value); }

int bar_pci_addr_parse(const char *text, uint32_t max_len, DpuPciDev *dev)
{
    return addr_parse_into(kChan, text, max_len, dev);
}

int bar_resfs_parse(const char *path, DpuPciDev *dev)
{
    // Reads dev->device_id, so the id must be stored in the record before this call, as both scans
    // do.
    return chan_resfs_parse(path, dev->device_id, &dev->bar_phys_addr, &dev->bar_len);
}

// An existing mapping is kept and 0 returned even if bar_len has changed since it was made; a new
// mapping is writable.
int bar_pci_dev_mmap(const char *res_path, DpuPciDev *dev, uint8_t)
{
    if (dev->BarVirtAddr) {
        printf("%sBarVirtAddr is not NULL!\n", kChan.prefix);
        return 0;
    }
    return map_resource(kChan, res_path, dev->bar_len, true, &dev->BarVirtAddr);
}

// munmap uses bar_len, so bar_len must still hold the length the mapping was made with. Zeroing
// BarVirtAddr makes a second call do nothing.
void bar_pci_dev_memunmap(DpuPciDev *dev)
{
    if (dev && dev->BarVirtAddr) {
        munmap(reinterpret_cast<void *>(uintptr_t(dev->BarVirtAddr)), dev->bar_len);
        dev->BarVirtAddr = 0;
    }
}

// Only dpuPciDevList[0] is unmapped; pDpuPciDev is not touched here.
void bar_pci_dev_munmap(void)
{
    for (uint8_t i = 0; i < g_fwdpuNum && i < 1; ++i)
        bar_pci_dev_memunmap(&dpuPciDevList[i]);
    g_fwdpuNum = 0;
}

// For one given address, the steps run in order: length and character checks, id check at full
// width, then filling the record. After that come address parsing, the resource line, a setpci
// write and finally the mapping of resource0. Any failure returns -1 and may leave out partly
// filled.
int qytool_fw_pci_scan(const char *bdf, DpuPciDev *out)
{
    size_t n = strlen(bdf);
    if (n > QYTOOL_PCI_ADDR_LEN) {
        printf("strlen(bdf) %u exceeds 64 chars\n", unsigned(n));
        return -1;
    }
    if (!addr_chars_ok(kChan, bdf))
        return -1;
    std::string root = qyp_path(QYTOOL_SYSFS_PCI_DEVICES);
    char dir[QYTOOL_PCI_PATH_LEN], path[QYTOOL_PCI_PATH_LEN];
    int last_len = snprintf(dir, sizeof dir, "%s/%s", root.c_str(), bdf);
    if (last_len < 0 || size_t(last_len) >= sizeof dir)
        return -1;
    uint64_t vendor, device;
    // The ids are read before anything is stored, so a function of another maker leaves out
    // unchanged.
    if (read_ids(kChan, dir, &vendor, &device) != 0)
        return -1;
    if (!id_in_ranges(vendor, device)) {
        printf("%s[pci scan failed ret%d fwdpuPciIdNum%d\n", kChan.prefix, last_len, int(fwdpuPciIdNum));
        return -1;
    }
    out->vendor_id = uint16_t(vendor);
    out->device_id = uint16_t(device);
    copy_text(out->pci_addr, bdf);
    copy_text(out->sysfs_path, dir);
    if (bar_pci_addr_parse(bdf, QYTOOL_PCI_ADDR_LEN, out) != 0)
        return -1;
    if (!fmt_path(path, sizeof path, "%s/resource", dir) || bar_resfs_parse(path, out) != 0)
        return -1;

    // The config write runs as an outside program; its failure is only logged and the scan goes
    // on.
    const char *const setpci[] = {"setpci", "-s", bdf, "4.w=0x146", nullptr};
    if (qyp_run_program(setpci, nullptr) != 0)
        printf("msg_chan_info: [%s][%d]Failed to setpci -s %s 4.w=0x146\n\n", __func__, __LINE__, bdf);

    if (!fmt_path(path, sizeof path, "%s/resource0", dir))
        return -1;
    // Maps bar_len bytes as just read from the resource line; a record that already has a mapping
    // keeps it.
    return bar_pci_dev_mmap(path, out, 0);
}

int bar_pci_scan(void)
{
    // The count is reset first, so a failed scan reports no device even if the slot was partly
    // filled.
    g_fwdpuNum = 0;
    return scan_bus(kChan, QYTOOL_PCI_PATH_LEN, [](const char *name, const char *dir) {
        uint64_t vendor, device;
        if (read_ids(kChan, dir, &vendor, &device) != 0)
            return -1;
        if (!id_in_ranges(vendor, device))
            return 0;
        // A second matching function ends the whole walk with -1.
        if (g_fwdpuNum >= 1) {
            printf("%snic dev num(%d) is too big!\n", kChan.prefix, g_fwdpuNum + 1);
            return -1;
        }
        printf("find device, vendorID: %x, deviceId: %x\n", unsigned(vendor), unsigned(device));
        DpuPciDev *slot = &dpuPciDevList[0];
        slot->vendor_id = uint16_t(vendor);
        slot->device_id = uint16_t(device);
        copy_text(slot->pci_addr, name);
        copy_text(slot->sysfs_path, dir);
        printf("%sFound   nic dev%d, addr %s\n", kChan.prefix, g_fwdpuNum + 1, name);
        char path[QYTOOL_PCI_PATH_LEN];
        if (bar_pci_addr_parse(name, QYTOOL_PCI_ADDR_LEN, slot) != 0 ||
            !fmt_path(path, sizeof path, "%s/resource", dir) || bar_resfs_parse(path, slot) != 0)
            return -1;
        if (device == bar_scan_map_device_id &&
            (!fmt_path(path, sizeof path, "%s/resource0", dir) || bar_pci_dev_mmap(path, slot, 0) != 0))
            return -1;
        printf("%sFound pci_scan succ\n", kChan.prefix);
        // The count becomes 1 only after every step succeeded.
        g_fwdpuNum = 1;
        return 0;
    });
}

// Maps BAR 0 through /dev/mem at its physical address, so bar_phys_addr and bar_len must already
// be set by a resource parse.
int get_bar_addr_mmap(DpuPciDev *dev, uint8_t)
{
    std::string mem = qyp_path("/dev/mem");
    int fd = open(mem.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        printf("Error opening file\n");
        return -1;
    }
    void *p = mmap(nullptr, dev->bar_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(dev->bar_phys_addr));
    // errno is saved before close, which may overwrite it.
    int err = errno;
    close(fd);
    if (p == MAP_FAILED || p == nullptr) {
        printf("/dev/mem mmap failed!, errno = %d\n", err);
        return -1;
    }
    dev->BarVirtAddr = uint64_t(uintptr_t(p));
    return 0;
}

int bar_rw_pci_config(DpuPciDev *dev, uint8_t write, uint32_t offset, uint32_t len, void *buf)
{
    std::string proc = qyp_path("/proc/bus/pci");
    char path[QYTOOL_PCI_PATH_LEN];
    int fd = -1;
    // The short path without a domain is tried first; the domain-qualified one is the fallback
    // when that open fails.
    if (!fmt_path(path, sizeof path, "%s/%02x/%02x.%d", proc.c_str(), dev->bus, dev->dev, dev->func)) {
        printf("\033[31mmsg_chan_err: [%s][%d]invalid filename %s\n\033[m\n", __func__, __LINE__, path);
        return -1;
    }
    fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (!fmt_path(path, sizeof path, "%s/%04x:%02x/%02x.%d", proc.c_str(), dev->domain, dev->bus, dev->dev,
                      dev->func)) {
            printf("\033[31mmsg_chan_err: [%s][%d]invalid filename %s\n\033[m\n", __func__, __LINE__, path);
            return -1;
        }
        fd = open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            printf("%sopen file:%s failed, fd:%d!\n", kChan.prefix, path, fd);
            return -1;
        }
    }
    off_t at = lseek(fd, off_t(offset), SEEK_SET);
    if (at != off_t(offset)) {
        printf("%slseek pci failed, res:%d!\n", kChan.prefix, int(at));
        close(fd);
        return -1;
    }
    // One read or write call; any non-negative count returns 0.
    ssize_t res = write ? ::write(fd, buf, len) : ::read(fd, buf, len);
    close(fd);
    if (res < 0) {
        printf("%spci rw:%d failed, res:%d!\n", kChan.prefix, int(write), int(res));
        return -1;
    }
    return 0;
}

int bar_cfg_space_read(DpuPciDev *, uint8_t, void *) { return -1; }
int bar_cfg_space_write(DpuPciDev *, uint8_t, void *) { return -1; }
int bar_pci_mse_en(DpuPciDev *) { return 0; }

// ---- black-box family -------------------------------------------------------

int riscv_black_box_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim)
{
    return str_split(kBb, text, max_len, pieces, max_pieces, delim);
}

int riscv_black_box_devfs_parse(const char *path, uint64_t *value) { return devfs_parse(kBb, path, value); }

int riscv_black_box_pci_addr_parse(const char *text, uint32_t max_len, RiscvBbPciDev *dev)
{
    return addr_parse_into(kBb, text, max_len, dev);
}

// Unlike the channel family, this takes BAR 0's line without a flag or device-id check.
int riscv_black_box_resfs_parse(const char *path, RiscvBbPciDev *dev)
{
    resource_line r;
    if (read_first_resource(kBb, path, &r) != 0)
        return -1;
    dev->bar_phys_addr = r.start;
    dev->bar_len = r.end - r.start + 1;
    return 0;
}

int riscv_black_box_pci_dev_mmap(const char *res_path, RiscvBbPciDev *dev, uint8_t)
{
    if (dev->BarVirtAddr)
        return 0;
    // This mapping is read-only, and an existing one is kept silently.
    return map_resource(kBb, res_path, dev->bar_len, false, &dev->BarVirtAddr);
}

int riscv_black_box_pci_scan(const char *bdf, RiscvBbPciDev *out)
{
    // Each failure prints the function name and the line where it happened.
    auto fail = [](int line) {
        printf("%s,%d\n", "riscv_black_box_pci_scan", line);
        return -1;
    };
    // The record keeps the address in 16 bytes with its terminator.
    if (strlen(bdf) >= QYTOOL_BB_ADDR_LEN) {
        printf("%sbuf %s: longer than %d chars!\n", kBb.prefix, bdf, QYTOOL_BB_ADDR_LEN - 1);
        return fail(__LINE__);
    }
    if (!addr_chars_ok(kBb, bdf))
        return fail(__LINE__);
    std::string root = qyp_path(QYTOOL_SYSFS_PCI_DEVICES);
    char dir[QYTOOL_PCI_PATH_LEN], path[QYTOOL_PCI_PATH_LEN];
    if (!fmt_path(dir, sizeof dir, "%s/%s", root.c_str(), bdf))
        return fail(__LINE__);
    uint64_t vendor, device;
    // Ids wider than 16 bits are refused, but no id range is checked, so any function with
    // readable ids can be used.
    if (read_ids(kBb, dir, &vendor, &device) != 0 || vendor > 0xffff || device > 0xffff)
        return fail(__LINE__);
    out->vendor_id = uint16_t(vendor);
    out->device_id = uint16_t(device);
    copy_text(out->pci_addr, bdf);
    copy_text(out->sysfs_path, dir);
    if (riscv_black_box_pci_addr_parse(bdf, QYTOOL_BB_ADDR_LEN, out) != 0)
        return fail(__LINE__);
    if (!fmt_path(path, sizeof path, "%s/resource", dir) || riscv_black_box_resfs_parse(path, out) != 0)
        return fail(__LINE__);
    if (!fmt_path(path, sizeof path, "%s/resource0", dir) || riscv_black_box_pci_dev_mmap(path, out, 0) != 0)
        return fail(__LINE__);
    return 0;
}

// ---- repair family ----------------------------------------------------------

int firmware_repair_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim)
{
    return str_split(kRepair, text, max_len, pieces, max_pieces, delim);
}

int firmware_repair_devfs_parse(const char *path, uint64_t *value) { return devfs_parse(kRepair, path, value); }

int firmware_repair_pci_addr_parse(const char *text, uint32_t max_len, DpuFwPciDev *dev)
{
    return addr_parse_into(kRepair, text, max_len, dev);
}

// Reads up to QYTOOL_REPAIR_BARS lines and takes the first one whose flags have bit 0x200 set, and
// only for the boot-ROM device id. Whichever line matched, it is stored in slot 0. A file with
// fewer lines fails at the missing line.
int firmware_repair_resfs_parse(const char *path, DpuFwPciDev *dev)
{
    printf("%snic_device_id 0x%04lx \n", kRepair.prefix, (unsigned long)dev->device_id);
    FILE *fp = fopen(path, "re");
    if (!fp) {
        printf("%sfopen file %s failed!\n", kRepair.prefix, path);
        return -1;
    }
    for (int i = 0; i < QYTOOL_REPAIR_BARS; ++i) {
        resource_line r;
        if (read_resource_line(kRepair, fp, path, &r) != 0) {
            fclose(fp);
            return -1;
        }
        if ((r.flags & 0x200) && dev->device_id == QYTOOL_BOOTROM_DEVICE_ID) {
            dev->bar_phys_addr[0] = r.start;
            dev->bar_len[0] = r.end - r.start + 1;
            printf("%sphys_addr %lx: \n", kRepair.prefix, (unsigned long)r.start);
            fclose(fp);
            return 0;
        }
    }
    fclose(fp);
    printf("%sfile %s: Not found IO resource memory!\n", kRepair.prefix, path);
    return -1;
}

int firmware_repair_pci_dev_mmap(const char *res_path, DpuFwPciDev *dev, uint8_t bar)
{
    // The bar index is bounded before it indexes the per-BAR arrays.
    if (bar >= QYTOOL_REPAIR_BARS)
        return -1;
    if (dev->BarVirtAddr[bar]) {
        printf("%sBarVirtAddr is not NULL!\n", kRepair.prefix);
        return 0;
    }
    return map_resource(kRepair, res_path, dev->bar_len[bar], true, &dev->BarVirtAddr[bar]);
}

void firmware_repair_pci_dev_munmap(void)
{
    for (uint8_t i = 0; i < g_dpuFwNum && i < QYTOOL_REPAIR_DEV_MAX; ++i) {
        // Only BARs 0 and 2 are unmapped; g_dpuFwNum is left as it was.
        for (int bar : {0, 2}) {
            DpuFwPciDev &d = dpuFwPciDevList[i];
            if (d.BarVirtAddr[bar]) {
                munmap(reinterpret_cast<void *>(uintptr_t(d.BarVirtAddr[bar])), d.bar_len[bar]);
                d.BarVirtAddr[bar] = 0;
            }
        }
    }
}

int fw_repair_pci_scan(void)
{
    g_dpuFwNum = 0;
    return scan_bus(kRepair, QYTOOL_REPAIR_PATH_LEN, [](const char *name, const char *dir) {
        uint64_t vendor, device;
        if (read_ids(kRepair, dir, &vendor, &device) != 0)
            return -1;
        bool match = false;
        // Needs an exact vendor and device pair; there is no range here as in the channel family.
        for (uint8_t i = 0; i < dpuFwPciIdNum; ++i)
            match |= dpuFwPciId[i].vendor_id == vendor && dpuFwPciId[i].device_id == device;
        if (!match)
            return 0;
        if (g_dpuFwNum >= QYTOOL_REPAIR_DEV_MAX) {
            printf("%snic dev num(%d) is too big!\n", kRepair.prefix, g_dpuFwNum + 1);
            return -1;
        }
        printf("find device, vendorID: %x, deviceId: %x\n", unsigned(vendor), unsigned(device));
        DpuFwPciDev *slot = &dpuFwPciDevList[g_dpuFwNum];
        *slot = DpuFwPciDev{};
        slot->vendor_id = uint16_t(vendor);
        slot->device_id = uint16_t(device);
        copy_text(slot->name, name);
        copy_text(slot->sysfs_path, dir);
        printf("[Firmware] Found NIC dev%d, addr %s\n", g_dpuFwNum + 1, name);
        char path[QYTOOL_REPAIR_FILE_LEN];
        if (firmware_repair_pci_addr_parse(name, QYTOOL_PCI_ADDR_LEN, slot) != 0 ||
            !fmt_path(path, sizeof path, "%s/resource", dir) || firmware_repair_resfs_parse(path, slot) != 0)
            return -1;
        // Only boot-ROM functions get resource0 mapped; firmware_repair_resfs_parse has already
        // refused other ids.
        if (device == QYTOOL_BOOTROM_DEVICE_ID &&
            (!fmt_path(path, sizeof path, "%s/resource0", dir) || firmware_repair_pci_dev_mmap(path, slot, 0) != 0))
            return -1;
        printf("%sFound pci_scan succ\n", kRepair.prefix);
        // Counted only after every step succeeded; a later failure ends the walk but keeps the
        // records already counted.
        g_dpuFwNum++;
        return 0;
    });
}
