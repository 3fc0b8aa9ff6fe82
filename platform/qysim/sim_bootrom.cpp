/*
 * Plays the boot ROM and then the fix program on a simulated PCI function's BAR 0.
 * sim_bootrom_create builds the function, maps resource0 and sets the starting state. Each
 * sim_bootrom_poll, run from the sleep hook, takes at most one step of a phase machine that reads
 * and writes handshake words under the state lock. The received fix program and each piece are
 * kept for the accessors, and the bytes of each piece go into flash partition 0.
 */
#include "sim_bootrom.h"

#include "qytool_settings.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_flash.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The word at offset 0 carries the boot ROM handshake: the card writes 1, answers 2 with 3 and 4
// with 5, and 0xABABABAB ends the transfer. The word at offset 16 then carries pieces: 2 offers a
// piece, and the card's 1 asks for the next one. This continues until offset 12 holds 0xDDDDDDDD.
enum class phase { wait_host_seen, wait_data, wait_end, pieces, done };

struct rom_state {
    std::mutex mu;
    sim_bootrom_script script;
    uint8_t *bar = nullptr;
    uint64_t len = 0;
    phase at = phase::wait_host_seen;
    std::vector<uint8_t> fixram;
    std::vector<sim_bootrom_piece> pieces;
};

rom_state &R()
{
    static rom_state *r = new rom_state;
    return *r;
}

uint32_t rd(const rom_state &r, uint32_t off)
{
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(r.bar + off)).load(std::memory_order_acquire);
}
void wr(rom_state &r, uint32_t off, uint32_t v)
{
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(r.bar + off)).store(v, std::memory_order_release);
}
uint8_t rd8(const rom_state &r, uint64_t off) { return std::atomic_ref<uint8_t>(r.bar[off]).load(std::memory_order_acquire); }

// The fix program writes one piece: bytes from the source address to the flash offset.
void take_piece(rom_state &r)
{
    // The words at offsets 20, 24 and 28 give the source, the flash offset and the length. A piece
    // is recorded even when its source runs past the BAR, but only an in-range piece is copied.
    uint32_t src = rd(r, 20), flash = rd(r, 24), len = rd(r, 28);
    r.pieces.push_back({flash, len, src});
    if (uint64_t(src) + len <= r.len) {
        std::vector<uint8_t> bytes(len);
        for (uint32_t i = 0; i < len; ++i)
            bytes[i] = rd8(r, uint64_t(src) + i);
        sim_flash_write(0, flash, bytes.data(), bytes.size());
    }
}

} // namespace

int sim_bootrom_create(const sim_bootrom_script &script)
{
    sim_pci_function fn;
    fn.bdf = script.bdf;
    fn.vendor = QYTOOL_BOOTROM_VENDOR_ID;
    fn.device = QYTOOL_BOOTROM_DEVICE_ID;
    fn.bar_len = script.bar_len;
    fn.bar_phys = script.bar_phys;
    const std::string root = sim_script().sys_root;
    if (sim_pci_function_create(root, fn) != 0)
        return -1;
    int fd = ::open((root + "/sys/bus/pci/devices/" + fn.bdf + "/resource0").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    void *p = mmap(nullptr, script.bar_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return -1;
    rom_state &r = R();
    std::lock_guard<std::mutex> g(r.mu);
    r.script = script;
    r.bar = static_cast<uint8_t *>(p);
    r.len = script.bar_len;
    r.fixram.clear();
    r.pieces.clear();
    // An interrupted transfer starts straight in the piece phase. A stuck ROM never writes the
    // first 1, and its polls return at once.
    if (script.interrupted) {
        wr(r, 12, 0xCCCCCCCCu);
        wr(r, 16, 1);
        r.at = phase::pieces;
    } else {
        r.at = phase::wait_host_seen;
        if (!script.stuck)
            wr(r, 0, 1);
    }
    sim_sleep_hook_set(sim_bootrom_poll);
    return 0;
}

void sim_bootrom_poll(void)
{
    rom_state &r = R();
    std::lock_guard<std::mutex> g(r.mu);
    if (!r.bar || r.script.stuck)
        return;
    switch (r.at) {
    case phase::wait_host_seen:
        if (rd(r, 0) == 2) {
            wr(r, 0, 3);
            r.at = phase::wait_data;
        }
        break;
    case phase::wait_data:
        if (rd(r, 0) == 4) {
            uint32_t off = rd(r, 4), size = rd(r, 8);
            r.fixram.clear();
            // The words at offsets 4 and 8 give the fix program's offset and size. Bytes past the
            // BAR's end are not copied, so the kept program is cut short there.
            for (uint64_t i = 0; i < size && uint64_t(off) + i < r.len; ++i)
                r.fixram.push_back(rd8(r, off + i));
            wr(r, 0, 5);
            r.at = phase::wait_end;
        }
        break;
    case phase::wait_end:
        if (rd(r, 0) == 0xABABABABu) {
            wr(r, 16, 1);   // the fix program runs from ITCM and waits for pieces
            r.at = phase::pieces;
        }
        break;
    case phase::pieces:
        if (rd(r, 12) == 0xDDDDDDDDu) {
            r.at = phase::done;
        } else if (rd(r, 16) == 2 && !(r.script.fix_program_stalls && !r.pieces.empty())) {
            take_piece(r);
            wr(r, 16, 1);
        }
        break;
    case phase::done:
        break;
    }
}

std::vector<uint8_t> sim_bootrom_fixram(void)
{
    std::lock_guard<std::mutex> g(R().mu);
    return R().fixram;
}

std::vector<sim_bootrom_piece> sim_bootrom_pieces(void)
{
    std::lock_guard<std::mutex> g(R().mu);
    return R().pieces;
}

uint32_t sim_bootrom_word(uint32_t off)
{
    std::lock_guard<std::mutex> g(R().mu);
    return R().bar && off + 4 <= R().len ? rd(R(), off) : 0;
}
