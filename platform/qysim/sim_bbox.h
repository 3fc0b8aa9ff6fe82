// The card's own memory as the black-box readers see it through BAR 0: a
// builder that writes the management OS's rings, tables and records into the
// fake resource0 of a simulated PCI function (a sparse file), at BAR offsets
// or, for the EP4 function, at card addresses through the EP4 window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class sim_bbox_image {
public:
    // The function's resource0 under root (created beforehand with
    // sim_pci_function_create); ep4 places card addresses through the window.
    sim_bbox_image(const std::string &root, const std::string &bdf, bool ep4 = false);

    bool ok() const { return ok_; }
    // Bytes at a BAR offset, or at a card address on the EP4 function.
    void put(uint64_t addr, const void *data, size_t n);
    void put(uint64_t addr, const std::vector<uint8_t> &b) { put(addr, b.data(), b.size()); }
    void put32(uint64_t addr, uint32_t v) { put(addr, &v, 4); }
    void put64(uint64_t addr, uint64_t v) { put(addr, &v, 8); }
    void put_text(uint64_t addr, const std::string &s) { put(addr, s.data(), s.size()); }

    // The OS magic word at 0x100000.
    void os_magic(uint32_t magic) { put32(0x100000, magic); }
    // Rumo's log ring at 0x100000: magic, start, wrap flag, data.
    void rumo_ring(uint16_t start, uint8_t wrap, const std::string &data);
    // An SCP ring (0x3E0000 or 0x10B000): magic, read, write, full, data.
    void scp_ring(uint64_t base, uint32_t rd, uint32_t wr, uint8_t full, const std::string &data,
                  uint32_t magic = 0x72756d6fu);
    // Taln's console ring at 0x140000: signature, start, size, data.
    void console(uint32_t start, uint32_t size, const std::string &data);

private:
    std::string path_;
    bool ep4_;
    bool ok_;
};
