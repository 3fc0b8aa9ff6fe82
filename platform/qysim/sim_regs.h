// The simulated card's registers: what the firmware serves to "regsmem"
// requests (payload type 5). Registers are kept per register module id and
// 64-bit address (0 "pcsmac", 8 "eserdes", 9 NVMe and any other id); a
// register never written reads 0. Tests of the register drivers use the same
// model in-process: they open the driver road on the simulated card, call the
// drivers, then read the model and its access log.
#pragma once

#include "sim_card.h"

#include <cstdint>
#include <string>
#include <vector>

// One access as the firmware saw it, in arrival order.
struct sim_reg_access {
    uint32_t module;
    uint32_t op;          // 0 read, 1 write
    uint32_t mode;        // 0 by name, 1 by address
    uint64_t addr;        // the address (by name: the address the name maps to, or 0)
    std::string name;     // by name: the register name
    uint32_t value;       // written value, or the value answered to a read
    uint32_t status;      // status answered (0 done)
    int32_t code;         // result code of the exchange (non-zero: the send failed)
};

// A failure for the next `count` accesses that match module, address and
// operation (UINT32_MAX / UINT64_MAX match any).
struct sim_reg_fault {
    uint32_t module = UINT32_MAX;
    uint64_t addr = UINT64_MAX;
    uint32_t op = UINT32_MAX;
    int32_t send_code = 0;    // non-zero: the exchange fails with this code
    uint32_t status = 0;      // non-zero: the card answers this status
    unsigned count = 1;
};

void sim_regs_reset();
void sim_regs_set(uint32_t module, uint64_t addr, uint32_t value);
uint32_t sim_regs_value(uint32_t module, uint64_t addr);
bool sim_regs_written(uint32_t module, uint64_t addr);
// Registers the card knows by name (mode 0); other names are refused with status 1.
void sim_regs_name(uint32_t module, const std::string &name, uint64_t addr);
void sim_regs_fail(const sim_reg_fault &fault);
std::vector<sim_reg_access> sim_regs_log();
// Keeps the registers in a file across runs (the demonstration program):
// loaded now, rewritten after every write. Empty path: off.
void sim_regs_persist(const std::string &path);

// Behaviour of one register module beyond plain storage (write-one-to-clear
// bits, status that changes as it is polled...). Both hooks run under the
// register model's lock with the stored value; null hooks mean plain storage.
struct sim_reg_behaviour {
    // A read: returns the value answered; may change *stored.
    uint32_t (*read)(uint64_t addr, uint32_t *stored);
    // A write of value over *stored: sets what the register keeps.
    void (*write)(uint64_t addr, uint32_t value, uint32_t *stored);
};
// Registers a module's behaviour (one per module id; null removes it).
void sim_regs_behaviour_set(uint32_t module, const sim_reg_behaviour *behaviour);
// A register model of its own for one module: accesses by address that the
// card answers with status 0 go to it instead of the plain storage. Cleared
// by sim_regs_reset.
using sim_reg_read_fn = uint32_t (*)(uint64_t addr);
using sim_reg_write_fn = void (*)(uint64_t addr, uint32_t value);
void sim_regs_model_set(uint32_t module, sim_reg_read_fn rd, sim_reg_write_fn wr);

// The firmware handler of payload type 5.
void sim_fw_regsmem(const sim_request &req, sim_fw_answer &ans);

// The in-process register seam (qysim_sds_seam): every access first waits
// this many microseconds on the platform clock (0, the default: none), so
// that threads sharing a register overlap their read-modify-writes as they
// would behind a message round trip.
void sim_seam_latency_us(uint64_t us);
