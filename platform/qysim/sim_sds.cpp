/*
 * Models the SerDes lanes' registers for the simulated card. sim_sds_read and sim_sds_write take
 * the model's one mutex, and decode splits the address into lane and offset. lane_read and
 * lane_write give the listed offsets their behaviour, and every other lane offset is plain
 * storage; addresses outside the lanes go to a flat map. A mailbox command written to the command
 * register is only queued with a completion time on the virtual clock. settle runs its work on the
 * first status read at or after that time. The sim_sds_* setters shape one lane's state under the
 * same lock.
 */
#include "sim_sds.h"

#include "sim_regs.h"
#include "vclock.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

constexpr uint32_t kIpBase = 0x400000;
// 0x40000 is 1 << 18, so it matches the shift that picks the lane in decode.
constexpr uint32_t kLaneSpan = 0x40000;
// The SRAM is mapped word by word from the IP base. With 16827 words it ends at 0x4106EC, below
// every IP register the model handles.
constexpr uint32_t kSramEnd = kIpBase + 4 * SIM_SDS_SRAM_WORDS;

// Lane register offsets the model gives a behaviour.
enum : uint32_t {
    G_POR = 0xd0, G_RESET_DONE = 0xd4,
    R_UC_RESET = 0x430100, R_RESULT = 0x4301C0, R_PARAM_VALID = 0x4301EC, R_PARAM = 0x4301F0,
    R_UC_CTRL = 0x430404, R_CMD = 0x43041C, R_STATUS = 0x43042C, R_CMD_RESULT = 0x430430,
    R_PLL = 0x434000, R_AN_STAT = 0x430224, R_LT_STAT = 0x43022C,
    R_PRBS_LO = 0x430828, R_PRBS_HI = 0x43082C, R_CDR_INTG = 0x430A28, R_CDR_MU = 0x430A14,
    R_HFFE_PHASE = 0x430C34, R_HFFE_TAP = 0x430C38, R_HFFE_DATA = 0x430C70, R_DFE = 0x430C40,
    R_ESUM_EXP = 0x430C78, R_ESUM = 0x430C7C, R_AFE_SEL = 0x431984, R_AFE_DATA = 0x431854,
    R_HIST_CTL = 0x431414, R_HIST_BIN0 = 0x431418,
};

struct meter {
    uint32_t start, done, result;
};
// Glue offsets {start, done, result} of the three frequency meters. The index matches meter_hz, so
// meter 0 reports the reference clock, 1 the TX word clock and 2 the RX word clock.
constexpr meter kMeters[3] = {{0x30, 0x34, 0x38}, {0x40, 0x44, 0x48}, {0x50, 0x54, 0x58}};

struct lane_state {
    // Storage for every non-SRAM offset; a missing key reads 0.
    std::unordered_map<uint32_t, uint32_t> regs;
    std::vector<uint32_t> sram = std::vector<uint32_t>(SIM_SDS_SRAM_WORDS, 0);
    // XOR mask applied to SRAM words on the register read path; while it is nonzero the CRC
    // command never matches the image.
    uint32_t sram_flip = 0;
    // mailbox
    uint32_t exec_us = 100;
    sim_sds_fault fault = SIM_SDS_FW_OK;
    uint32_t late_us = 0;
    // ack and busy are the bytes the status register shows. pending is the opcode waiting for
    // done_at (virtual ns), and it is 0 when nothing is in flight.
    uint32_t ack = 0, busy = 0, pending = 0;
    uint64_t done_at = 0;
    std::map<uint32_t, std::deque<uint32_t>> scripted;
    uint16_t temp_raw = 25000;
    std::array<uint8_t, 10> maint{};
    std::array<uint8_t, 16> rxeq{};
    std::array<uint8_t, 18> anlt{};
    std::vector<uint32_t> opcodes;
    bool pll = true, pause_ack = true, reset_never = false, anlt_ok = true, anlt_started = false;
    std::deque<uint8_t> cdr;
    uint8_t cdr_last = 0;
    // Keys are (phase << 8 | tap) and (bank << 8 | entry), the same packing lane_read builds from
    // the index registers and the setters use.
    std::map<uint32_t, uint16_t> hffe;
    std::map<uint32_t, uint8_t> afe;
    uint32_t esum_base = 2000;
    sim_sds_eye eye;
    std::vector<uint32_t> hist_fixed;
    // Clear pulses counted since the eye was last set; hist_bin compares this count with
    // eye.passes.
    uint32_t hist_passes = 0;
    // Reference clock, TX and RX word clocks. The word clocks follow the
    // rate the firmware was last set to (25.78125 Gb/s until then), unless
    // a test fixed them.
    uint32_t meter_hz[3] = {156250000, 805664062, 805664062};
    bool meters_fixed = false;
    std::array<uint8_t, 9> rate_block{};
    // Set by opcode 3 when its parameters were valid, and used up by the next opcode 4.
    bool rate_block_ok = false;
    // Reads of reset done (since the release) and of each meter's done
    // register (since its start) before the bit rises; UINT32_MAX: never.
    uint32_t reset_after = 0, reset_reads = 0;
    uint32_t meter_after = 0, meter_reads[3] = {};
    uint32_t prbs_errors = 0;
};

struct model {
    // Guards all lanes, the flat map, the image and the log; every exported entry point takes it
    // before touching them.
    std::mutex mu;
    std::array<lane_state, SIM_SDS_LANES> lanes;
    std::unordered_map<uint64_t, uint32_t> other;   // addresses outside the ten lanes
    std::vector<uint32_t> image;
    bool log_on = true;
    std::vector<sim_sds_access> log;
};

model &M()
{
    static model *m = new model;   // leaked: the toolkit may exit() while a thread is inside
    return *m;
}

uint32_t get(lane_state &l, uint32_t off)
{
    // find is used rather than operator[], so a read never creates a register.
    auto it = l.regs.find(off);
    return it == l.regs.end() ? 0 : it->second;
}

// IP example: 0x480010 gives lane (0x80010 >> 18) = 2 and offset 0x400000 + 0x10 = 0x400010, SRAM
// word 4. Glue example: 0x40034 gives lane 1 and offset 0x34, meter 0's done register. Glue
// addresses 0x280000 to 0x3FFFFF decode to lanes 10 to 15, so they are rejected and go to the flat
// map.
bool decode(uint64_t addr, uint32_t *lane, uint32_t *off)
{
    uint64_t l, o;
    if (addr >= kIpBase) {
        l = (addr - kIpBase) >> 18;
        o = kIpBase + ((addr - kIpBase) & (kLaneSpan - 1));
    } else {
        l = addr >> 18;
        o = addr & (kLaneSpan - 1);
    }
    if (l >= SIM_SDS_LANES)
        return false;
    *lane = uint32_t(l);
    *off = uint32_t(o);
    return true;
}

uint32_t next_scripted(lane_state &l, uint32_t opcode, uint32_t dflt)
{
    // With no queue, or an empty one, the caller's default is returned.
    auto it = l.scripted.find(opcode);
    if (it == l.scripted.end() || it->second.empty())
        return dflt;
    uint32_t v = it->second.front();
    // The front is popped only while more values follow, so the last value repeats. For example,
    // {5, 7} answers 5, then 7 for every later command.
    if (it->second.size() > 1)
        it->second.pop_front();
    return v;
}

void put_result_bytes(lane_state &l, const uint8_t *b, size_t n)
{
    // Packs two bytes per result word, low byte first, from R_RESULT upward. An odd count leaves
    // the last word with one byte. The 18-byte AN/LT block fills nine words, up to 0x4301E0, which
    // stays below the parameter-valid register.
    for (size_t k = 0; 2 * k < n; ++k) {
        uint32_t w = b[2 * k];
        if (2 * k + 1 < n)
            w |= uint32_t(b[2 * k + 1]) << 8;
        l.regs[R_RESULT + 4 * uint32_t(k)] = w;
    }
}

void take_param_bytes(lane_state &l, uint8_t *b, size_t n)
{
    // This is the inverse of put_result_bytes: even bytes come from the low byte and odd bytes
    // from the high byte of parameter word i/2. For example, byte 8 of the rate block is the low
    // byte of R_PARAM + 16.
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(get(l, R_PARAM + 4 * uint32_t(i / 2)) >> (8 * (i % 2)));
}

// The word clock each PLL set of the rate command gives (the line rate over
// 32; the PAM4 rate's 64 gives the same clock as its PLL twin's 32).
struct pll_clock {
    uint8_t mode, divhs, divls, df;
    uint32_t hz;
};
constexpr pll_clock kPllClocks[] = {
    {1, 0, 80, 8, 39062500},  {1, 0, 80, 6, 97656250},  {1, 1, 55, 5, 161132812}, {1, 0, 85, 5, 166015625},
    {1, 1, 55, 2, 322265625}, {1, 0, 85, 2, 332031250}, {2, 1, 55, 0, 805664062}, {3, 0, 85, 0, 830078125},
};

void rate_clock(lane_state &l, const uint8_t b[9])
{
    // Once a test has fixed the meters, rate commands no longer move them.
    if (l.meters_fixed)
        return;
    // Bytes 1, 5, 6 and 7 of the block must match a table row. Then the TX and RX clocks both take
    // that row's frequency. With no match the clocks keep their last value, and the reference
    // clock never changes here.
    for (const pll_clock &p : kPllClocks)
        if (p.mode == b[1] && p.divhs == b[5] && p.divls == b[6] && p.df == b[7])
            l.meter_hz[1] = l.meter_hz[2] = p.hz;
}

bool sram_is_image(const model &m, const lane_state &l)
{
    // With no image, or an image of the wrong size, this is false, as it is under any flip mask.
    // Otherwise the stored words are compared.
    if (m.image.size() != SIM_SDS_SRAM_WORDS || l.sram_flip)
        return false;
    return l.sram == m.image;
}

// The firmware's work for one command, done when its execution time is over.
void execute(model &m, lane_state &l, uint32_t opcode)
{
    // Parameters count only when the low half of the valid register is exactly 1. Every opcode
    // clears that register at the end, so each command needs parameters given again.
    const bool params = (get(l, R_PARAM_VALID) & 0xFFFF) == 1;
    uint32_t result = 0;
    switch (opcode) {
    case 1:
        // 0xF3 needs valid parameters, a first parameter of 0x8375 and SRAM equal to the image;
        // any other case gives 0x1D. The value also goes to the command-result register.
        result = params && (get(l, R_PARAM) & 0xFFFF) == 0x8375 && sram_is_image(m, l) ? 0xF3 : 0x1D;
        l.regs[R_RESULT] = result;
        break;
    case 2:
        l.regs[R_RESULT] = 0xFA82;
        l.regs[R_RESULT + 4] = 0;
        break;
    case 3:   // the prelude takes the block the rate command then applies
        l.rate_block_ok = params;
        if (params)
            take_param_bytes(l, l.rate_block.data(), l.rate_block.size());
        break;
    case 4:
        if (l.rate_block_ok)
            rate_clock(l, l.rate_block.data());
        // Cleared after one use, so a second rate command without a new prelude leaves the clocks
        // alone.
        l.rate_block_ok = false;
        break;
    case 6:
        if (params)
            take_param_bytes(l, l.rxeq.data(), l.rxeq.size());
        // With parameters the held block is replaced first; the result words always echo the block
        // the firmware holds.
        put_result_bytes(l, l.rxeq.data(), l.rxeq.size());
        break;
    case 7:
    case 9:
    case 23:
    case 25:
        // These scripted answers appear only in the command-result register.
        result = next_scripted(l, opcode, 0);
        break;
    case 18:
        put_result_bytes(l, l.maint.data(), l.maint.size());
        break;
    case 19: {
        const uint8_t t[2] = {uint8_t(l.temp_raw), uint8_t(l.temp_raw >> 8)};
        put_result_bytes(l, t, 2);
        break;
    }
    case 20:
        if (params)
            take_param_bytes(l, l.anlt.data(), l.anlt.size());
        put_result_bytes(l, l.anlt.data(), l.anlt.size());
        break;
    case 21:
        l.anlt_started = true;
        break;
    case 22:
        result = next_scripted(l, opcode, 0x91);
        break;
    default:
        break;
    }
    // Opcodes without a case still complete: their parameters are dropped and the command result
    // reads 0.
    l.regs[R_PARAM_VALID] = 0;
    l.regs[R_CMD_RESULT] = result;
}

void settle(model &m, lane_state &l)
{
    // Only the status read calls this. Until software polls status at or after done_at, the
    // results, the command result and the busy byte keep their old values.
    if (l.pending && vclock::now_ns() >= l.done_at) {
        execute(m, l, l.pending);
        l.pending = 0;
        l.busy = 0;
    }
}

void command_write(lane_state &l, uint32_t old, uint32_t v)
{
    uint32_t op = v & 0xFF;
    // Writing 0 clears only the acknowledge. Busy and a pending command stay as they are.
    if (op == 0) {
        l.ack = 0;
        return;
    }
    // The same opcode the register already held is ignored, so two commands with one opcode need a
    // 0 or another opcode written between them. Under NO_ACK nothing is recorded or queued.
    if ((old & 0xFF) == op || l.fault == SIM_SDS_FW_NO_ACK)
        return;
    l.opcodes.push_back(op);
    l.ack = op;
    l.busy = op;
    // A new opcode while another is pending replaces it, and the earlier one never executes.
    l.pending = op;
    // For example, exec_us 100 with a LATE fault of late_us 400 puts done_at 500000 ns after now.
    uint64_t us = uint64_t(l.exec_us) + (l.fault == SIM_SDS_FW_LATE ? l.late_us : 0);
    l.done_at = vclock::now_ns() + us * 1000u;
}

uint32_t hist_bin(lane_state &l, uint32_t b)
{
    // Fixed bins win over the eye model, and bins past their count read 0.
    if (!l.hist_fixed.empty())
        return b < l.hist_fixed.size() ? l.hist_fixed[b] : 0;
    const sim_sds_eye &e = l.eye;
    // Once more clear pulses than eye.passes have been counted, every bin reads 0; passes 0 keeps
    // the signal.
    if (e.passes && l.hist_passes > e.passes)
        return 0;
    uint32_t mu = (get(l, R_CDR_MU) >> 12) & 0xF;
    uint32_t dfe = get(l, R_DFE) & 0xFFFF;
    // With the defaults (width 20, best mu 6, best DFE 10) and mu 8, DFE 13, w = 20 - 6 - 3 = 11
    // and first = 59, so bins 59 to 69 read 0.
    int32_t w = int32_t(e.width) - 3 * std::abs(int32_t(mu) - int32_t(e.best_mu)) -
                std::abs(int32_t(dfe) - int32_t(e.best_dfe));
    if (w < 0)
        w = 0;
    int32_t first = 64 - w / 2;
    if (int32_t(b) >= first && int32_t(b) < first + w)
        return 0;
    // Two humps at the NRZ levels, never empty outside the eye.
    int32_t d = std::abs(int32_t(b) - (b < 64 ? 32 : 96));
    // For example, with level 20000, bin 32 reads 20000, and bin 0 (d = 32) reads 20000 - 16000 =
    // 4000. The floor of 16 keeps every bin outside the eye nonzero.
    int32_t v = int32_t(e.level) - d * int32_t(e.level) / 40;
    return uint32_t(v < 16 ? 16 : v);
}

uint32_t lane_read(model &m, lane_state &l, uint32_t off)
{
    // SRAM reads carry the flip mask, which peek and the CRC comparison do not apply.
    if (off >= kIpBase && off < kSramEnd)
        return l.sram[(off - kIpBase) / 4] ^ l.sram_flip;
    switch (off) {
    case G_RESET_DONE:
        // Reads 0 while POR bit 0 is clear. With reset_after 2, the first two reads after the
        // release give 0 and the third gives 3.
        if (!(get(l, G_POR) & 1) || l.reset_never)
            return 0;
        if (l.reset_reads < l.reset_after) {
            ++l.reset_reads;
            return 0;
        }
        return 3;
    case R_STATUS:
        settle(m, l);
        // Busy sits in bits 7:0 and ack in 15:8. For example, opcode 6 reads 0x0606 while in
        // flight, 0x0600 when done, and 0x0000 after 0 is written to the command register.
        return (l.fault == SIM_SDS_FW_BUSY_STUCK ? 0x63 : l.busy) | l.ack << 8;
    case R_UC_CTRL: {
        // Bit 10 is never stored: it reads 1 only while bit 9 is set and the pause is answered.
        uint32_t v = get(l, off) & ~(1u << 10);
        return v | (((v >> 9) & 1) && l.pause_ack ? 1u << 10 : 0);
    }
    case R_PLL:
        return (get(l, off) & ~1u) | (l.pll ? 1 : 0);
    case R_AN_STAT:
        // The AN/LT done bits appear only after opcode 21 has completed; nothing but sim_sds_reset
        // clears anlt_started.
        return get(l, off) | (l.anlt_started && l.anlt_ok ? 1u << 5 : 0);
    case R_LT_STAT:
        return get(l, off) | (l.anlt_started && l.anlt_ok ? 0x8001u : 0);
    case R_PRBS_LO:
        // The 32-bit count is split over two 16-bit reads, and reading does not clear it.
        return l.prbs_errors & 0xFFFF;
    case R_PRBS_HI:
        return l.prbs_errors >> 16;
    case R_CDR_INTG:
        // Each read takes one scripted value and replaces only bits 15:8. When the script runs
        // out, the last value repeats, and it is 0 before any script.
        if (!l.cdr.empty()) {
            l.cdr_last = l.cdr.front();
            l.cdr.pop_front();
        }
        return (get(l, off) & 0xFFFF00FFu) | uint32_t(l.cdr_last) << 8;
    case R_HFFE_DATA: {
        uint32_t key = ((get(l, R_HFFE_PHASE) >> 8) & 0x1F) << 8 | (get(l, R_HFFE_TAP) & 0x1F);
        auto it = l.hffe.find(key);
        return it == l.hffe.end() ? 0 : it->second;
    }
    case R_AFE_DATA: {
        uint32_t sel = get(l, R_AFE_SEL);
        auto it = l.afe.find(((sel >> 8) & 0x1F) << 8 | (sel & 0x7F));
        return it == l.afe.end() ? 0 : it->second;
    }
    case R_ESUM: {
        // With the default base of 2000, exponent 4 gives 32000, while exponent 5 gives 64000,
        // capped to 0x7FFF.
        uint64_t v = uint64_t(l.esum_base) << ((get(l, R_ESUM_EXP) >> 8) & 0xF);
        return uint32_t(v > 0x7FFF ? 0x7FFF : v);
    }
    default:
        break;
    }
    for (const meter &mt : kMeters) {
        size_t i = size_t(&mt - kMeters);
        // The done bit reads 0 until that meter's start bit is set, then 1 after meter_after
        // further reads. The result read does not need a start.
        if (off == mt.done) {
            if (!(get(l, mt.start) & 1))
                return 0;
            if (l.meter_reads[i] < l.meter_after) {
                ++l.meter_reads[i];
                return 0;
            }
            return 1;
        }
        if (off == mt.result)
            return l.meter_hz[i];
    }
    // There are 128 histogram words from 0x431418, one per bin.
    if (off >= R_HIST_BIN0 && off < R_HIST_BIN0 + 4 * 128)
        return hist_bin(l, (off - R_HIST_BIN0) / 4);
    return get(l, off);
}

void lane_write(model &, lane_state &l, uint32_t off, uint32_t v)
{
    if (off >= kIpBase && off < kSramEnd) {
        l.sram[(off - kIpBase) / 4] = v;
        return;
    }
    // The new value is stored before the side effects, which compare it with the old one. Edges
    // are therefore seen only through this path, not through poke.
    uint32_t old = get(l, off);
    l.regs[off] = v;
    switch (off) {
    case R_CMD:
        command_write(l, old, v);
        break;
    case R_UC_RESET:
        if ((old & 1) && !(v & 1)) {   // the uC starts again: nothing in flight
            // A pending command is discarded here, so it never executes or updates the result
            // registers.
            l.pending = l.busy = 0;
            l.ack = 0;
        }
        break;
    case R_HIST_CTL:
        // A falling edge of bit 8 ends a clear pulse and counts one pass.
        if ((old & 0x100) && !(v & 0x100))
            ++l.hist_passes;
        break;
    case G_POR:
        // A rising edge of POR bit 0 restarts the reset-done read count.
        if (!(old & 1) && (v & 1))
            l.reset_reads = 0;
        break;
    default:
        for (const meter &mt : kMeters)
            if (off == mt.start && !(old & 1) && (v & 1))
                l.meter_reads[&mt - kMeters] = 0;
        break;
    }
}

template <typename F> void with_lane(uint32_t lane, F &&f)
{
    std::lock_guard<std::mutex> g(M().mu);
    // Lanes out of range are ignored, so getters return empty vectors and peek returns 0.
    if (lane < SIM_SDS_LANES)
        f(M().lanes[lane]);
}

} // namespace

void sim_sds_reset()
{
    model &m = M();
    std::lock_guard<std::mutex> g(m.mu);
    // Every lane goes back to its defaults, but the SRAM image is kept.
    for (lane_state &l : m.lanes)
        l = lane_state{};
    m.other.clear();
    m.log.clear();
    m.log_on = true;
}

uint32_t sim_sds_read(uint64_t addr)
{
    model &m = M();
    std::lock_guard<std::mutex> g(m.mu);
    uint32_t lane, off, v;
    if (decode(addr, &lane, &off)) {
        v = lane_read(m, m.lanes[lane], off);
    } else {
        auto it = m.other.find(addr);
        // Unwritten addresses outside the lanes read 0.
        v = it == m.other.end() ? 0 : it->second;
    }
    if (m.log_on)
        m.log.push_back({0, addr, v});
    return v;
}

void sim_sds_write(uint64_t addr, uint32_t value)
{
    model &m = M();
    std::lock_guard<std::mutex> g(m.mu);
    uint32_t lane, off;
    if (decode(addr, &lane, &off))
        lane_write(m, m.lanes[lane], off, value);
    else
        m.other[addr] = value;
    if (m.log_on)
        m.log.push_back({1, addr, value});
}

void sim_sds_install()
{
    sim_regs_model_set(8, sim_sds_read, sim_sds_write);
}

uint32_t sim_sds_peek(uint32_t lane, uint32_t off)
{
    uint32_t v = 0;
    with_lane(lane, [&](lane_state &l) {
        // Bypasses lane_read: SRAM comes without the flip mask, and derived registers such as
        // status give their stored value.
        v = off >= kIpBase && off < kSramEnd ? l.sram[(off - kIpBase) / 4] : get(l, off);
    });
    return v;
}

void sim_sds_poke(uint32_t lane, uint32_t off, uint32_t value)
{
    // Bypasses lane_write, so poking the command register queues nothing and no edge is seen.
    with_lane(lane, [&](lane_state &l) {
        if (off >= kIpBase && off < kSramEnd)
            l.sram[(off - kIpBase) / 4] = value;
        else
            l.regs[off] = value;
    });
}

void sim_sds_log_enable(bool on)
{
    std::lock_guard<std::mutex> g(M().mu);
    M().log_on = on;
}

std::vector<sim_sds_access> sim_sds_log()
{
    std::lock_guard<std::mutex> g(M().mu);
    // Returns a copy taken under the lock.
    return M().log;
}

void sim_sds_log_clear()
{
    std::lock_guard<std::mutex> g(M().mu);
    M().log.clear();
}

void sim_sds_set_image(const uint32_t *words, size_t count)
{
    std::lock_guard<std::mutex> g(M().mu);
    // Only an image of exactly SIM_SDS_SRAM_WORDS words can ever make the CRC command pass.
    M().image.assign(words, words + count);
}

void sim_sds_sram_fault(uint32_t lane, uint32_t flip)
{
    with_lane(lane, [&](lane_state &l) { l.sram_flip = flip; });
}

void sim_sds_fw_exec_us(uint32_t lane, uint32_t us)
{
    with_lane(lane, [&](lane_state &l) { l.exec_us = us; });
}

void sim_sds_fw_fault(uint32_t lane, sim_sds_fault fault, uint32_t late_us)
{
    with_lane(lane, [&](lane_state &l) {
        l.fault = fault;
        l.late_us = late_us;
    });
}

void sim_sds_fw_results(uint32_t lane, uint32_t opcode, const std::vector<uint32_t> &values)
{
    // Replaces the whole queue; an empty vector brings back the opcode's default.
    with_lane(lane, [&](lane_state &l) { l.scripted[opcode].assign(values.begin(), values.end()); });
}

void sim_sds_temp_raw(uint32_t lane, uint16_t raw)
{
    with_lane(lane, [&](lane_state &l) { l.temp_raw = raw; });
}

void sim_sds_maint_status(uint32_t lane, const uint8_t status[10])
{
    with_lane(lane, [&](lane_state &l) {
        for (int i = 0; i < 10; ++i)
            l.maint[size_t(i)] = status[i];
    });
}

std::vector<uint8_t> sim_sds_rxeq_block(uint32_t lane)
{
    std::vector<uint8_t> v;
    with_lane(lane, [&](lane_state &l) { v.assign(l.rxeq.begin(), l.rxeq.end()); });
    return v;
}

std::vector<uint8_t> sim_sds_anlt_block(uint32_t lane)
{
    std::vector<uint8_t> v;
    with_lane(lane, [&](lane_state &l) { v.assign(l.anlt.begin(), l.anlt.end()); });
    return v;
}

std::vector<uint32_t> sim_sds_opcodes(uint32_t lane)
{
    std::vector<uint32_t> v;
    with_lane(lane, [&](lane_state &l) { v = l.opcodes; });
    return v;
}

void sim_sds_pll_lock(uint32_t lane, bool locked)
{
    with_lane(lane, [&](lane_state &l) { l.pll = locked; });
}

void sim_sds_pause_ack(uint32_t lane, bool answers)
{
    with_lane(lane, [&](lane_state &l) { l.pause_ack = answers; });
}

void sim_sds_cdr_script(uint32_t lane, const std::vector<uint8_t> &intg)
{
    with_lane(lane, [&](lane_state &l) { l.cdr.assign(intg.begin(), intg.end()); });
}

void sim_sds_hffe(uint32_t lane, uint32_t phase, uint32_t tap, uint16_t value)
{
    with_lane(lane, [&](lane_state &l) { l.hffe[(phase & 0x1F) << 8 | (tap & 0x1F)] = value; });
}

void sim_sds_afe(uint32_t lane, uint32_t bank, uint32_t entry, uint8_t value)
{
    with_lane(lane, [&](lane_state &l) { l.afe[(bank & 0x1F) << 8 | (entry & 0x7F)] = value; });
}

void sim_sds_esum(uint32_t lane, uint32_t base)
{
    with_lane(lane, [&](lane_state &l) { l.esum_base = base; });
}

void sim_sds_eye_set(uint32_t lane, const sim_sds_eye &eye)
{
    with_lane(lane, [&](lane_state &l) {
        l.eye = eye;
        // Restarts the pass count so the new eye's pass limit counts from now.
        l.hist_passes = 0;
    });
}

void sim_sds_hist_bins(uint32_t lane, const std::vector<uint32_t> &bins)
{
    // An empty vector hands the bins back to the eye model.
    with_lane(lane, [&](lane_state &l) { l.hist_fixed = bins; });
}

void sim_sds_reset_never(uint32_t lane, bool never)
{
    with_lane(lane, [&](lane_state &l) { l.reset_never = never; });
}

void sim_sds_meters(uint32_t lane, uint32_t refclk_hz, uint32_t tx_hz, uint32_t rx_hz)
{
    with_lane(lane, [&](lane_state &l) {
        l.meter_hz[0] = refclk_hz;
        l.meter_hz[1] = tx_hz;
        l.meter_hz[2] = rx_hz;
        // The clocks stay fixed until sim_sds_reset, however the rate is set.
        l.meters_fixed = true;
    });
}

void sim_sds_anlt(uint32_t lane, bool completes)
{
    with_lane(lane, [&](lane_state &l) { l.anlt_ok = completes; });
}

void sim_sds_prbs_errors(uint32_t lane, uint32_t errors)
{
    with_lane(lane, [&](lane_state &l) { l.prbs_errors = errors; });
}

void sim_sds_reset_done_after(uint32_t lane, uint32_t reads)
{
    with_lane(lane, [&](lane_state &l) { l.reset_after = reads; });
}

void sim_sds_meter_done_after(uint32_t lane, uint32_t polls)
{
    with_lane(lane, [&](lane_state &l) { l.meter_after = polls; });
}
