// Update files and FIP images for the firmware-update and BL1 tests, written
// byte by byte at their offsets (sparse files for the large size classes),
// and a record of the simulated flash taken when the command's process ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct fx_entry {
    uint32_t offset;
    uint32_t size;
    uint8_t type;
};

// Deterministic bytes for an entry.
std::vector<uint8_t> fx_bytes(uint32_t size, uint32_t seed);
void fx_put32(std::vector<uint8_t> &b, size_t off, uint32_t v);
// The 2000-byte header: checksum, version text, count, entries.
std::vector<uint8_t> fx_header(const std::string &version, const std::vector<fx_entry> &entries,
                               uint32_t fw_cnt = UINT32_MAX);
// A version package of file_size bytes: header at 256, entry i's data
// (fx_bytes(size, i)) at 256 + offset; skipped entries carry no data.
void fx_write_package(const std::string &path, uint64_t file_size, const std::vector<uint8_t> &header,
                      const std::vector<fx_entry> &entries);
// A FIP image: ToC name, serial, entry 0 {uuid, offset 96, size}, the sum
// word at 56 and the payload.
std::vector<uint8_t> fx_fip(uint32_t payload_size, uint32_t serial = 0x00030201, uint32_t seed = 7);

// Registers, in the command's process, a record of the flash written to
// flash.txt in the working directory at exit: per partition 0..7 its erase
// and write counts, then "range <mtd> <offset> <n> ok|bad" for each expected range.
struct fx_range {
    uint32_t mtd, offset;
    std::vector<uint8_t> bytes;
};
void fx_record_flash_at_exit(const std::vector<fx_range> &expect);
