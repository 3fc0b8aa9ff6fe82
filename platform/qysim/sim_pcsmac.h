// Behaviour model of register module 0 ("pcsmac", the MAC and PCS window):
// plain storage as the register model keeps it, plus per-address rules that
// tests and the demonstration script set:
//  - write-one-to-clear bits (interrupt status and event words);
//  - done bits that read set only after a number of reads since the last
//    write to the register (or never);
//  - a scripted sequence of values answered to successive reads (link and
//    status words); the last value repeats;
//  - read-to-clear counters.
// The rules are served in-process and through the simulated card alike.
// sim_pcsmac_reset() drops every rule; the registers themselves are the
// register model's (sim_regs_set / sim_regs_value).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kSimPcsmacModule = 0;
inline constexpr unsigned kSimPcsmacNever = UINT32_MAX;

// Installs the model as module 0's behaviour (idempotent) and drops its rules.
void sim_pcsmac_reset();
void sim_pcsmac_w1c(uint64_t addr, uint32_t mask);
void sim_pcsmac_done_after(uint64_t addr, uint32_t mask, unsigned reads);
void sim_pcsmac_sequence(uint64_t addr, const std::vector<uint32_t> &values);
void sim_pcsmac_read_clear(uint64_t addr);
// How many times the register was read through the card.
unsigned sim_pcsmac_reads(uint64_t addr);
