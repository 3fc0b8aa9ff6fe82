// Link seam: the toolkit's register access answered in-process by the
// simulated card's register models, with no message, transport or road.
// Module 8 goes to the simulated SerDes lanes, any other module to the
// plain register storage. Linked in place of qytool's own definitions by
// tests and benchmarks of the port library's drivers.
#include "qy_platform.h"
#include "sim_regs.h"
#include "sim_sds.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<uint64_t> g_latency_us{0};

// Outside every lock, as the wait for a message's answer would be.
void round_trip()
{
    uint64_t us = g_latency_us.load();
    if (us != 0)
        qyp_sleep_us(us);
}

} // namespace

void sim_seam_latency_us(uint64_t us) { g_latency_us.store(us); }

int qytool_read_reg(uint32_t mod_id, uint64_t addr, uint32_t *value)
{
    round_trip();
    *value = mod_id == 8 ? sim_sds_read(addr) : sim_regs_value(mod_id, addr);
    return 0;
}

int qytool_write_reg(uint32_t mod_id, uint64_t addr, const uint32_t *value)
{
    round_trip();
    if (mod_id == 8)
        sim_sds_write(addr, *value);
    else
        sim_regs_set(mod_id, addr, *value);
    return 0;
}
