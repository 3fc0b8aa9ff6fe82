/*
 * Keeps the pcsmac rules per address in one state object under its own mutex. sim_pcsmac_reset
 * installs pcsmac_read and pcsmac_write as module 0's hooks, and the register model calls them
 * with the stored value under the model's lock. On a read, a sequence rule first replaces the
 * value, then a done rule forces its mask bits set or clear. A read-clear rule then zeroes what is
 * kept, while the caller still gets the value. A write applies write-one-to-clear masking and
 * restarts any done count. Read counts are kept per address for tests.
 */
#include "sim_pcsmac.h"
#include "sim_regs.h"

#include <map>
#include <mutex>

namespace {

struct done_rule {
    uint32_t mask;
    unsigned reads;        // reads after a write before the bits read set
    unsigned since = 0;    // reads since the last write
};

struct seq_rule {
    std::vector<uint32_t> values;
    size_t next = 0;
};

struct pcsmac_state {
    std::map<uint64_t, uint32_t> w1c;
    std::map<uint64_t, done_rule> done;
    std::map<uint64_t, seq_rule> seq;
    std::map<uint64_t, bool> read_clear;
    std::map<uint64_t, unsigned> reads;
};

std::mutex &model_lock()
{
    static auto *m = new std::mutex;
    return *m;
}

pcsmac_state &M()
{
    static auto *s = new pcsmac_state;
    return *s;
}

uint32_t pcsmac_read(uint64_t addr, uint32_t *stored)
{
    std::lock_guard<std::mutex> g(model_lock());
    ++M().reads[addr];
    uint32_t value = *stored;
    if (auto it = M().seq.find(addr); it != M().seq.end() && !it->second.values.empty()) {
        seq_rule &r = it->second;
        // next stops at the last index, so the last value repeats. The chosen value is also kept
        // as the register's content.
        value = r.values[r.next];
        if (r.next + 1 < r.values.size())
            ++r.next;
        *stored = value;
    }
    if (auto it = M().done.find(addr); it != M().done.end()) {
        done_rule &r = it->second;
        // The check comes before the count rises. With reads = 2, the first two reads after a
        // write (since 0 and 1) answer the mask bits clear, and the third answers them set.
        bool done = r.reads != kSimPcsmacNever && r.since >= r.reads;
        // The count stops at kSimPcsmacNever instead of wrapping to 0.
        if (r.since != kSimPcsmacNever)
            ++r.since;
        value = done ? (value | r.mask) : (value & ~r.mask);
        *stored = value;
    }
    if (M().read_clear.count(addr))
        *stored = 0;
    return value;
}

void pcsmac_write(uint64_t addr, uint32_t value, uint32_t *stored)
{
    std::lock_guard<std::mutex> g(model_lock());
    if (auto it = M().w1c.find(addr); it != M().w1c.end()) {
        // Mask bits stay set only where they were set and the write has 0; bits outside the mask
        // take the written value. For mask 0x3, stored 0x3 and write 0x1, the result is 0x2.
        uint32_t mask = it->second;
        *stored = (*stored & mask & ~value) | (value & ~mask);
    } else {
        *stored = value;
    }
    if (auto it = M().done.find(addr); it != M().done.end()) {
        // A write clears the done bits at once and restarts the read count.
        it->second.since = 0;
        *stored &= ~it->second.mask;
    }
}

const sim_reg_behaviour kPcsmacBehaviour = {pcsmac_read, pcsmac_write};

} // namespace

void sim_pcsmac_reset()
{
    {
        std::lock_guard<std::mutex> g(model_lock());
        // Rules and read counts are dropped; the register values themselves stay in the register
        // model.
        M() = pcsmac_state{};
    }
    sim_regs_behaviour_set(kSimPcsmacModule, &kPcsmacBehaviour);
}

void sim_pcsmac_w1c(uint64_t addr, uint32_t mask)
{
    std::lock_guard<std::mutex> g(model_lock());
    M().w1c[addr] = mask;
}

void sim_pcsmac_done_after(uint64_t addr, uint32_t mask, unsigned reads)
{
    std::lock_guard<std::mutex> g(model_lock());
    M().done[addr] = done_rule{mask, reads};
}

void sim_pcsmac_sequence(uint64_t addr, const std::vector<uint32_t> &values)
{
    std::lock_guard<std::mutex> g(model_lock());
    // A new sequence starts again from its first value.
    M().seq[addr] = seq_rule{values};
}

void sim_pcsmac_read_clear(uint64_t addr)
{
    std::lock_guard<std::mutex> g(model_lock());
    M().read_clear[addr] = true;
}

unsigned sim_pcsmac_reads(uint64_t addr)
{
    std::lock_guard<std::mutex> g(model_lock());
    auto it = M().reads.find(addr);
    return it == M().reads.end() ? 0 : it->second;
}
