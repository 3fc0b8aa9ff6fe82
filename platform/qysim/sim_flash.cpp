/*
 * Keeps flash as a sparse map of 4 KiB pages per partition number, all behind one mutex in a
 * leaked singleton. Writes, preloads and erases walk the byte range page by page through
 * each_piece. A write creates a missing page filled with 0xFF before copying into it, and erasing
 * a whole page drops it again, so an absent page and an erased one read the same. Only
 * sim_flash_write and sim_flash_erase update the counts that sim_flash_untouched checks.
 */
#include "sim_flash.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr uint32_t kPage = 4096;
using page = std::array<uint8_t, kPage>;

struct partition {
    std::map<uint32_t, std::unique_ptr<page>> pages;   // by page index; absent pages read 0xFF
    sim_flash_counts counts;
};

struct flash_state {
    std::mutex mu;
    std::map<uint32_t, partition> parts;
};

// Leaked on purpose, like the rest of the simulator: the toolkit ends the
// process while its threads may still be inside the card.
flash_state &F()
{
    static flash_state *f = new flash_state;
    return *f;
}

// A missing page is created all 0xFF, so a partial write leaves the rest of the page reading as
// erased.
page &page_at_locked(partition &p, uint32_t index)
{
    auto &slot = p.pages[index];
    if (!slot) {
        slot = std::make_unique<page>();
        slot->fill(0xFF);
    }
    return *slot;
}

// Visits [offset, offset + len) page by page; 64-bit ends, so a range past
// 4 GiB is cut at the end of the 32-bit address space instead of wrapping.
template <typename Fn> void each_piece(uint32_t offset, uint64_t len, Fn fn)
{
    uint64_t end = std::min<uint64_t>(uint64_t(offset) + len, 1ull << 32);
    for (uint64_t at = offset; at < end;) {
        // Offset 4000, len 200 gives two pieces: index 0, in 4000, n 96; then index 1, in 0, n
        // 104. The last argument is the distance into the caller's buffer.
        uint32_t index = uint32_t(at / kPage), in = uint32_t(at % kPage);
        uint32_t n = uint32_t(std::min<uint64_t>(kPage - in, end - at));
        fn(index, in, n, at - offset);
        at += n;
    }
}

void store_locked(partition &p, uint32_t offset, const uint8_t *data, size_t len)
{
    each_piece(offset, len, [&](uint32_t index, uint32_t in, uint32_t n, uint64_t done) {
        std::memcpy(page_at_locked(p, index).data() + in, data + done, n);
    });
}

} // namespace

void sim_flash_reset(void)
{
    std::lock_guard<std::mutex> g(F().mu);
    F().parts.clear();
}

void sim_flash_erase(uint32_t mtd, uint32_t offset, uint32_t len)
{
    std::lock_guard<std::mutex> g(F().mu);
    // The partition entry is created even when nothing is stored, so the erase is still counted.
    partition &p = F().parts[mtd];
    p.counts.erases++;
    each_piece(offset, len, [&](uint32_t index, uint32_t in, uint32_t n, uint64_t) {
        auto it = p.pages.find(index);
        // Pages never written are already 0xFF and are skipped.
        if (it == p.pages.end())
            return;
        if (n == kPage)
            p.pages.erase(it);
        else
            std::memset(it->second->data() + in, 0xFF, n);
    });
}

void sim_flash_write(uint32_t mtd, uint32_t offset, const uint8_t *data, size_t len)
{
    std::lock_guard<std::mutex> g(F().mu);
    partition &p = F().parts[mtd];
    p.counts.writes++;
    p.counts.bytes_written += len;
    store_locked(p, offset, data, len);
}

void sim_flash_preload(uint32_t mtd, uint32_t offset, const uint8_t *data, size_t len)
{
    std::lock_guard<std::mutex> g(F().mu);
    store_locked(F().parts[mtd], offset, data, len);
}

std::vector<uint8_t> sim_flash_read(uint32_t mtd, uint32_t offset, uint32_t len)
{
    std::lock_guard<std::mutex> g(F().mu);
    std::vector<uint8_t> out;
    // Reading a missing partition does not create it; every byte then reads 0xFF.
    auto pit = F().parts.find(mtd);
    each_piece(offset, len, [&](uint32_t index, uint32_t in, uint32_t n, uint64_t) {
        const page *pg = nullptr;
        if (pit != F().parts.end()) {
            auto it = pit->second.pages.find(index);
            if (it != pit->second.pages.end())
                pg = it->second.get();
        }
        if (pg)
            out.insert(out.end(), pg->begin() + in, pg->begin() + in + n);
        else
            out.insert(out.end(), n, 0xFF);
    });
    return out;
}

uint32_t sim_flash_sum(uint32_t mtd, uint32_t offset, uint32_t len)
{
    uint32_t sum = 0;
    // Accumulates in uint32_t, so the sum wraps modulo 2^32.
    for (uint8_t b : sim_flash_read(mtd, offset, len))
        sum += b;
    return sum;
}

sim_flash_counts sim_flash_counts_of(uint32_t mtd)
{
    std::lock_guard<std::mutex> g(F().mu);
    auto it = F().parts.find(mtd);
    return it == F().parts.end() ? sim_flash_counts{} : it->second.counts;
}

// Preloads alone leave this true.
bool sim_flash_untouched(void)
{
    std::lock_guard<std::mutex> g(F().mu);
    for (const auto &[mtd, p] : F().parts)
        if (p.counts.erases || p.counts.writes)
            return false;
    return true;
}
