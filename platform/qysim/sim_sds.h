// The simulated SerDes lanes behind register module 8 ("eserdes"): ten lane
// windows of 0x40000 bytes. An address at or above 0x400000 is an IP
// register of lane (addr - 0x400000) >> 18 (lane offset 0x400000 + the rest);
// below, a glue register of lane addr >> 18. The model answers what the
// SerDes driver expects of the hardware: the microcontroller's SRAM and
// mailbox (acknowledge, busy and result after a virtual execution time, per
// opcode answers and scripted faults), the pause handshake, PLL lock,
// bandgap, a scripted CDR integrator, the indexed HFFE and AFE ports, the
// error-sum exponent, the eye histogram, AN/LT status and the glue's reset,
// meters and status words. Everything else is plain storage (0 until
// written). Time is the virtual clock's.
//
// Reached two ways: as module 8's handler of the simulated card's register
// messages (sim_sds_install), or in-process through the link seam library
// qysim_sds_seam, which stands in for qytool_read_reg / qytool_write_reg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#define SIM_SDS_LANES 10u
#define SIM_SDS_SRAM_WORDS 16827u

struct sim_sds_access {
    uint32_t op;   // 0 read, 1 write
    uint64_t addr;
    uint32_t value;
};

enum sim_sds_fault {
    SIM_SDS_FW_OK,
    SIM_SDS_FW_NO_ACK,      // commands are never acknowledged
    SIM_SDS_FW_BUSY_STUCK,  // the busy byte never clears (reads a foreign opcode)
    SIM_SDS_FW_LATE,        // completion comes `late_us` after the execution time
};

void sim_sds_reset();
// Module 8 of the simulated card's registers is served by this model from
// now until the next sim_regs_reset.
void sim_sds_install();

uint32_t sim_sds_read(uint64_t addr);
void sim_sds_write(uint64_t addr, uint32_t value);

// Raw lane registers (offset inside the lane window), no side effects.
uint32_t sim_sds_peek(uint32_t lane, uint32_t off);
void sim_sds_poke(uint32_t lane, uint32_t off, uint32_t value);

// The access log of the model (both roads), on by default.
void sim_sds_log_enable(bool on);
std::vector<sim_sds_access> sim_sds_log();
void sim_sds_log_clear();

// The image the CRC command compares the SRAM with (none: never 0xF3).
void sim_sds_set_image(const uint32_t *words, size_t count);
// Every SRAM word reads back with these bits flipped (a broken SRAM).
void sim_sds_sram_fault(uint32_t lane, uint32_t flip);

void sim_sds_fw_exec_us(uint32_t lane, uint32_t us);   // execution time of every command (default 100)
void sim_sds_fw_fault(uint32_t lane, sim_sds_fault fault, uint32_t late_us = 0);
// Answers of opcodes 7, 9, 22, 23 and 25, one per command, in order; the
// last one repeats. Defaults: 0, 0, 0x91, 0, 0.
void sim_sds_fw_results(uint32_t lane, uint32_t opcode, const std::vector<uint32_t> &values);
void sim_sds_temp_raw(uint32_t lane, uint16_t raw);
void sim_sds_maint_status(uint32_t lane, const uint8_t status[10]);
std::vector<uint8_t> sim_sds_rxeq_block(uint32_t lane);   // the 16 bytes the firmware holds
std::vector<uint8_t> sim_sds_anlt_block(uint32_t lane);   // the 18 bytes of the last opcode 20
std::vector<uint32_t> sim_sds_opcodes(uint32_t lane);     // every command accepted, in order

void sim_sds_pll_lock(uint32_t lane, bool locked);
void sim_sds_pause_ack(uint32_t lane, bool answers);
// Successive reads of the CDR integrator (bits 15:8 of 0x430A28); the last repeats.
void sim_sds_cdr_script(uint32_t lane, const std::vector<uint8_t> &intg);
void sim_sds_hffe(uint32_t lane, uint32_t phase, uint32_t tap, uint16_t value);
void sim_sds_afe(uint32_t lane, uint32_t bank, uint32_t entry, uint8_t value);
void sim_sds_esum(uint32_t lane, uint32_t base);   // error sum = base << exponent, at most 0x7FFF

// The eye: empty bins around bin 64, as many as `width` less 3 per mu step
// and 1 per DFE step away from the best setting; other bins count `level`
// per pass (a pass starts at the clear pulse). After `passes` passes (0: never)
// the signal is lost and every bin reads 0.
struct sim_sds_eye {
    uint32_t best_mu = 6;
    uint32_t best_dfe = 10;
    uint32_t width = 20;
    uint32_t level = 20000;
    uint32_t passes = 0;
};
void sim_sds_eye_set(uint32_t lane, const sim_sds_eye &eye);
// Every bin reads these values (overrides the eye model; empty: eye model).
void sim_sds_hist_bins(uint32_t lane, const std::vector<uint32_t> &bins);

// Glue: reset done reads 3 when the lane's reset is released (unless `never`);
// the meters finish at once with these frequencies. Until a test fixes them,
// the word clocks follow the rate the lane was set to (the PLL set of the
// last rate command; 25.78125 Gb/s before any).
void sim_sds_reset_never(uint32_t lane, bool never);
void sim_sds_meters(uint32_t lane, uint32_t refclk_hz, uint32_t tx_hz, uint32_t rx_hz);
// Reset done reads 3 only after `reads` reads that follow the release; a
// meter's done bit rises only after `polls` reads that follow its start
// (UINT32_MAX: never). Both 0 by default.
void sim_sds_reset_done_after(uint32_t lane, uint32_t reads);
void sim_sds_meter_done_after(uint32_t lane, uint32_t polls);
// AN/LT completes after the start command when `completes`.
void sim_sds_anlt(uint32_t lane, bool completes);
// Errors the PRBS checker counts between a clear and a read.
void sim_sds_prbs_errors(uint32_t lane, uint32_t errors);
