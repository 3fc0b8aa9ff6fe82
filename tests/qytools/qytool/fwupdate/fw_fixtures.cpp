/*
 * Builds firmware-package files and FIP images byte by byte for the update tests, and records the
 * simulated flash when the command's process exits. fx_header lays out a 2000-byte header: a fixed
 * word, up to 64 version bytes at 4, the count at 68 and 12-byte entries from 72. fx_write_package
 * puts that header at file offset 256 and each entry's fx_bytes at 256 + offset. fx_fip builds a
 * 96-byte head followed by its payload. fx_record_flash_at_exit keeps the expected ranges for an
 * atexit handler that writes flash.txt.
 */
#include "fw_fixtures.h"

#include "sim_flash.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::vector<uint8_t> fx_bytes(uint32_t size, uint32_t seed)
{
    std::vector<uint8_t> b(size);
    // A linear congruential state seeded from seed; each byte is bits 16..23 of the next state, so
    // equal seeds give equal bytes.
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto &v : b) {
        x = x * 1103515245u + 12345u;
        v = uint8_t(x >> 16);
    }
    return b;
}

void fx_put32(std::vector<uint8_t> &b, size_t off, uint32_t v)
{
    // Grows b with zeros when the word would run past its end.
    if (b.size() < off + 4)
        b.resize(off + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> fx_header(const std::string &version, const std::vector<fx_entry> &entries, uint32_t fw_cnt)
{
    std::vector<uint8_t> h(2000, 0);
    fx_put32(h, 0, 0x1234abcd);
    for (size_t i = 0; i < version.size() && i < 64; ++i)
        h[4 + i] = uint8_t(version[i]);
    // UINT32_MAX means the count is taken from entries. Any other value lets a test write a count
    // that disagrees with the entries.
    fx_put32(h, 68, fw_cnt == UINT32_MAX ? uint32_t(entries.size()) : fw_cnt);
    for (size_t i = 0; i < entries.size(); ++i) {
        fx_put32(h, 72 + 12 * i, entries[i].offset);
        fx_put32(h, 76 + 12 * i, entries[i].size);
        fx_put32(h, 80 + 12 * i, entries[i].type);
    }
    return h;
}

static void pwrite_all(int fd, const std::vector<uint8_t> &b, uint64_t at)
{
    if (::pwrite(fd, b.data(), b.size(), off_t(at)) != ssize_t(b.size()))
        abort();
}

void fx_write_package(const std::string &path, uint64_t file_size, const std::vector<uint8_t> &header,
                      const std::vector<fx_entry> &entries)
{
    // ftruncate sets the full size without writing it, so large packages stay sparse and read as
    // zeros outside the header and the entries.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(file_size)) != 0)
        abort();
    pwrite_all(fd, header, 256);
    // An offset of 0xFFFFFFFF marks a skipped entry, which gets no data. Entry i's data uses seed
    // i.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].offset != 0xFFFFFFFFu)
            pwrite_all(fd, fx_bytes(entries[i].size, uint32_t(i)), 256ull + entries[i].offset);
    ::close(fd);
}

std::vector<uint8_t> fx_fip(uint32_t payload_size, uint32_t serial, uint32_t seed)
{
    std::vector<uint8_t> f(96, 0);
    fx_put32(f, 0, 0xAA640001u);
    fx_put32(f, 4, serial);
    static const uint8_t uuid[16] = {0x5f, 0xf9, 0xec, 0x0b, 0x4d, 0x22, 0x3e, 0x4d,
                                     0xa5, 0x44, 0xc3, 0x9d, 0x81, 0xc7, 0x3f, 0x0a};
    for (int i = 0; i < 16; ++i)
        f[16 + i] = uuid[i];
    // Entry 0's offset of 96 is the head's own size, so the payload follows at once. The payload's
    // byte sum goes at 56.
    fx_put32(f, 32, 96);
    fx_put32(f, 40, payload_size);
    std::vector<uint8_t> payload = fx_bytes(payload_size, seed);
    uint32_t sum = 0;
    for (uint8_t b : payload)
        sum += b;
    fx_put32(f, 56, sum);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

namespace {
std::vector<fx_range> *g_expect;

// If flash.txt cannot be opened, nothing is recorded.
void record(void)
{
    FILE *f = fopen("flash.txt", "w");
    if (!f)
        return;
    for (uint32_t mtd = 0; mtd < 8; ++mtd) {
        sim_flash_counts c = sim_flash_counts_of(mtd);
        fprintf(f, "mtd %u erases %u writes %u\n", mtd, c.erases, c.writes);
    }
    for (const auto &r : *g_expect)
        fprintf(f, "range %u %#x %zu %s\n", r.mtd, r.offset, r.bytes.size(),
                sim_flash_read(r.mtd, r.offset, uint32_t(r.bytes.size())) == r.bytes ? "ok" : "bad");
    fclose(f);
}
} // namespace

void fx_record_flash_at_exit(const std::vector<fx_range> &expect)
{
    // The copy lives on the heap and is never freed, so it is still valid when record runs at
    // exit.
    g_expect = new std::vector<fx_range>(expect);
    atexit(record);
}
