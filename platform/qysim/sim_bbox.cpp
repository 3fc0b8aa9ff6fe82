/*
 * Writes chosen bytes into a simulated function's resource0 file, so readers that map that BAR
 * find the card's memory laid out as scripted. Each put opens the file, writes with pwrite and
 * closes it. A failed open or a short write clears ok() for good. The ring helpers place their
 * fields at fixed offsets through put.
 */
#include "sim_bbox.h"

#include <fcntl.h>
#include <unistd.h>

sim_bbox_image::sim_bbox_image(const std::string &root, const std::string &bdf, bool ep4)
    : path_(root + "/sys/bus/pci/devices/" + bdf + "/resource0"), ep4_(ep4), ok_(true)
{
}

void sim_bbox_image::put(uint64_t addr, const void *data, size_t n)
{
    int fd = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ok_ = false;
        return;
    }
    const auto *p = static_cast<const uint8_t *>(data);
    while (n) {
        // On the EP4 function each 64 KiB card page starts a 1 MiB slot of the BAR.
        uint64_t off = ep4_ ? ((addr >> 16) << 20) + (addr & 0xFFFFu) : addr;
        size_t k = ep4_ ? std::min<size_t>(n, 0x10000u - (addr & 0xFFFFu)) : n;
        if (::pwrite(fd, p, k, off_t(off)) != ssize_t(k))
            ok_ = false;
        p += k;
        addr += k;
        n -= k;
    }
    ::close(fd);
}

void sim_bbox_image::rumo_ring(uint16_t start, uint8_t wrap, const std::string &data)
{
    put32(0x100000, 0x72756d6fu);
    put(0x100004, &start, 2);
    put(0x100008, &wrap, 1);
    put_text(0x10000c, data);
}

void sim_bbox_image::scp_ring(uint64_t base, uint32_t rd, uint32_t wr, uint8_t full, const std::string &data,
                              uint32_t magic)
{
    put32(base, magic);
    put32(base + 4, rd);
    put32(base + 8, wr);
    put(base + 12, &full, 1);
    put_text(base + 16, data);
}

void sim_bbox_image::console(uint32_t start, uint32_t size, const std::string &data)
{
    put32(0x140000, 0x43474244u);
    put32(0x140004, start);
    put32(0x140008, size);
    put_text(0x14000c, data);
}
