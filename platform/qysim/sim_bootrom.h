// The card in its boot ROM on the PCI road: a function with the boot ROM's
// ids whose BAR 0 is the L2D window, and the two programs that answer the
// repair's handshakes there: the boot ROM taking the fix program, then the
// fix program taking whole-flash pieces and writing them into the simulated
// flash (partition 0 holds the whole flash, at raw flash offsets).
//
// Like the card of sim_bar.h it acts while the toolkit sleeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sim_bootrom_script {
    std::string bdf = "0000:18:00.0";
    uint64_t bar_len = 0xC00000;     // BAR 0 (the L2D window)
    uint64_t bar_phys = 0xd0000000ull;
    bool interrupted = false;        // a transfer was cut short: the fix program runs already
    bool stuck = false;              // the boot ROM never answers
    bool fix_program_stalls = false; // the fix program takes no piece after the head
};

int sim_bootrom_create(const sim_bootrom_script &script);
void sim_bootrom_poll(void);

// What the boot ROM received: the fix program, and each piece as
// {flash offset, length} in arrival order.
std::vector<uint8_t> sim_bootrom_fixram(void);
struct sim_bootrom_piece {
    uint32_t flash;
    uint32_t len;
    uint32_t src;
};
std::vector<sim_bootrom_piece> sim_bootrom_pieces(void);
// The window's words as the card sees them.
uint32_t sim_bootrom_word(uint32_t off);
