// The card's flash as the simulated firmware keeps it: numbered partitions
// (MTD numbers), each an address space of its own in which unwritten bytes
// read as 0xFF, with the erases and writes counted per partition. The
// firmware-update, file-put, raw-flash and BL1 handlers all work on this one
// model, so a test can check what landed on the card and what was left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct sim_flash_counts {
    uint32_t erases = 0;    // erase operations on the partition
    uint32_t writes = 0;    // write operations on the partition
    uint64_t bytes_written = 0;
};

// Forgets every partition's contents and counts.
void sim_flash_reset(void);
// Sets bytes to 0xFF (an erase of the range); counted as one erase.
void sim_flash_erase(uint32_t mtd, uint32_t offset, uint32_t len);
// Stores bytes as they are (the model does not AND them into what is there);
// counted as one write.
void sim_flash_write(uint32_t mtd, uint32_t offset, const uint8_t *data, size_t len);
// Places bytes without counting them: a test's or a simulated card's initial contents.
void sim_flash_preload(uint32_t mtd, uint32_t offset, const uint8_t *data, size_t len);
std::vector<uint8_t> sim_flash_read(uint32_t mtd, uint32_t offset, uint32_t len);
// 32-bit sum of the unsigned bytes of a range, as the firmware's read-back reports it.
uint32_t sim_flash_sum(uint32_t mtd, uint32_t offset, uint32_t len);
sim_flash_counts sim_flash_counts_of(uint32_t mtd);
// True when nothing was erased or written on any partition since the reset.
bool sim_flash_untouched(void);
