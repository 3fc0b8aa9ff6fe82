/*
 * Serves the card's diag, stat and register-dump requests. sim_fw_mts first builds a 16-byte
 * synchronous answer that echoes type and module. A non-zero scripted status for the type ends the
 * request there. Otherwise it picks the events to push: a scripted list for that (type, module),
 * the NVMe dump read from the register model for type 4 module 9, or the built-in default bodies.
 * The scripted lists and the per-type statuses sit in two maps under one mutex, which
 * sim_mts_reset clears. Events are copied out under the lock and pushed after it is released.
 */
#include "sim_mts.h"

#include "sim_regs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Module ids as the requests carry them; kAll (10) stands for every module the default answers
// know.
constexpr uint32_t kPcsmac = 0, kNp = 1, kDtp = 2, kVqm = 3, kAll = 10;
// Delays accumulate, so the nth event of an answer is pushed with a delay of n * 1000
// microseconds.
constexpr uint64_t kEventGapUs = 1000;

std::mutex &mts_lock()
{
    // The pointer is never deleted, so the mutex is never destroyed and stays usable while the
    // program exits.
    static std::mutex *m = new std::mutex;
    return *m;
}

// Lookup is by exact (type, module); an entry holding an empty list still wins, and then no events
// follow.
std::map<std::pair<uint32_t, uint32_t>, std::vector<std::vector<uint8_t>>> &scripted()
{
    static auto *s = new std::map<std::pair<uint32_t, uint32_t>, std::vector<std::vector<uint8_t>>>;
    return *s;
}

// Diag bodies the card sends by default: pcsmac port records (port 0 up,
// port 1 down, port 2 absent), a passing dtp loopback, clean vqm counters.
std::vector<uint8_t> default_diag_body(uint32_t module)
{
    std::vector<uint8_t> b;
    switch (module) {
    case kPcsmac:
        // 48 zero bytes with bytes 0, 14 and 16 set to 1.
        b.assign(48, 0);
        b[0] = 1;
        b[14] = 1;
        b[16] = 1;
        break;
    case kDtp: {
        // A 24-byte head (u32 0 at 0, u32 4 at 4, "dxge" at 8), then the message with its
        // terminating NUL, since sizeof counts it: 24 + 19 = 43 bytes.
        b.assign(24, 0);
        sim_put_u32(b, 0, 0);
        sim_put_u32(b, 4, 4);
        std::memcpy(&b[8], "dxge", 4);
        const char msg[] = "dxge loopback pass";
        b.insert(b.end(), msg, msg + sizeof msg);
        break;
    }
    case kVqm:
        b.assign(16, 0);
        break;
    default:
        break;
    }
    return b;
}

// One statistics row: module, peer, phy port, rx and tx packets, 20 bytes,
// rx and tx errors, rx and tx drops.
std::vector<uint8_t> default_stat_body(uint32_t module)
{
    // at() throws for any module outside these three; default_events only calls this with pcsmac,
    // dtp or vqm.
    static const std::map<uint32_t, uint32_t> peer = {{kPcsmac, kNp}, {kDtp, kVqm}, {kVqm, kDtp}};
    // For kDtp (2): peer 3 at 4, phy port 2 at 8, rx 1002 at 12, tx 2002 at 16, 2 at 40 and 7 at
    // 48.
    std::vector<uint8_t> b(56, 0);
    sim_put_u32(b, 0, module);
    sim_put_u32(b, 4, peer.at(module));
    sim_put_u32(b, 8, module);
    sim_put_u32(b, 12, 1000 + module);
    sim_put_u32(b, 16, 2000 + module);
    sim_put_u32(b, 40, module);
    sim_put_u32(b, 48, 7);
    return b;
}

// Status for the u32 at offset 12 of the answer, by payload type; sim_fw_mts and sim_fw_datacap
// (key 16) both read it.
std::map<uint32_t, uint32_t> &reply_status()
{
    static auto *s = new std::map<uint32_t, uint32_t>;
    return *s;
}

void put64(std::vector<uint8_t> &b, size_t off, uint64_t v)
{
    // Low 32 bits at off, high 32 bits at off + 4.
    sim_put_u32(b, off, uint32_t(v));
    sim_put_u32(b, off + 4, uint32_t(v >> 32));
}

// Register dumps in each module's layout: four words of 0x11110000 + i.
std::vector<uint8_t> default_dump_body(uint32_t module)
{
    constexpr uint32_t kWords = 4;
    std::vector<uint8_t> b;
    // Grows the body to off + 16 bytes and fills the four words after the head.
    auto words_from = [&](size_t off) {
        b.resize(off + 4 * kWords, 0);
        for (uint32_t i = 0; i < kWords; ++i)
            sim_put_u32(b, off + 4 * i, 0x11110000u + i);
    };
    switch (module) {
    case kPcsmac:
    case 4 /* rdma */:
    case 7 /* pcie */:
        // u64 base at 0, byte count 16 at 8, words from 16: a 32-byte body.
        b.assign(16, 0);
        put64(b, 0, module == kPcsmac ? 0x100000 : 0x2000);
        sim_put_u32(b, 8, 4 * kWords);
        words_from(16);
        break;
    case kNp:
        b.assign(8, 0);
        // np counts words, not bytes: u32 base at 0, word count 4 at 4, words from 8, 24 bytes in
        // all.
        sim_put_u32(b, 0, 0x3000);
        sim_put_u32(b, 4, kWords);
        words_from(8);
        break;
    case kVqm:
        // u32 base at 0, byte count at 8, words from 12: 28 bytes.
        b.assign(12, 0);
        sim_put_u32(b, 0, 0x4000);
        sim_put_u32(b, 8, 4 * kWords);
        words_from(12);
        break;
    case kDtp:
        // Two 24-byte records with no word area: u64 address 0x5000 and then 0x5004, u32 2 at +8,
        // u32 marker at +16.
        b.assign(24 * 2, 0);
        for (uint32_t i = 0; i < 2; ++i) {
            put64(b, 24 * i, 0x5000 + 4 * i);
            sim_put_u32(b, 24 * i + 8, 2);
            sim_put_u32(b, 24 * i + 16, 0xd7d70000u + i);
        }
        break;
    default:
        b = {0xde, 0xad, 0xbe, 0xef};
        break;
    }
    return b;
}

std::vector<std::vector<uint8_t>> default_events(uint32_t type, uint32_t module)
{
    std::vector<uint32_t> modules;
    // A dump of kAll sends the six module dumps and then a seventh, empty-bodied event for kAll. A
    // dump of a single module always sends one event, and an unknown module gets the four marker
    // bytes.
    if (type == 4) {
        std::vector<std::vector<uint8_t>> events;
        if (module == kAll) {
            for (uint32_t m : {kPcsmac, kNp, kDtp, kVqm, 4u, 7u})
                events.push_back(sim_mts_event(4, m, default_dump_body(m)));
            events.push_back(sim_mts_event(4, kAll, {}));
        } else {
            events.push_back(sim_mts_event(4, module, default_dump_body(module)));
        }
        return events;
    }
    // For other types, kAll expands to pcsmac, dtp and vqm. Any other single module leaves the
    // list empty, so no events are sent. Type 2 gets diag bodies; every other type gets stat
    // bodies.
    if (module == kAll)
        modules = {kPcsmac, kDtp, kVqm};
    else if (module == kPcsmac || module == kDtp || module == kVqm)
        modules = {module};
    std::vector<std::vector<uint8_t>> events;
    for (uint32_t m : modules)
        events.push_back(sim_mts_event(type, m, type == 2 ? default_diag_body(m) : default_stat_body(m)));
    return events;
}

// The NVMe accelerator's dump (module 9): its register file as the register
// model holds it, {u64 start, u32 bytes, 4 bytes, words}, 1 KiB an event.
// "Everything" is the first 4 KiB of the window here.
std::vector<std::vector<uint8_t>> nvme_dump_events(const sim_request &req)
{
    constexpr uint64_t kWindow = 0x6215000000ull;
    // The mode is at payload offset 12. Mode 1 with at least 32 payload bytes takes a u64 start
    // from 20/24 and a length from 28. Anything else dumps 4096 bytes from the window start.
    uint32_t mode = sim_get_u32(req.payload, 12);
    uint64_t start = kWindow;
    uint32_t len = 4096;
    if (mode == 1 && req.payload.size() >= 12 + 20) {
        start = uint64_t(sim_get_u32(req.payload, 20)) | uint64_t(sim_get_u32(req.payload, 24)) << 32;
        len = sim_get_u32(req.payload, 28);
    }
    std::vector<std::vector<uint8_t>> events;
    // One event per 1024 bytes, each rounded down to whole words. For len 2050: events of 1024,
    // 1024 and then 0 words, since 2 & ~3 is 0.
    for (uint32_t off = 0; off < len; off += 1024) {
        uint32_t n = std::min<uint32_t>(1024, len - off) & ~3u;
        std::vector<uint8_t> b(16 + n, 0);
        put64(b, 0, start + off);
        sim_put_u32(b, 8, n);
        for (uint32_t i = 0; i < n; i += 4)
            sim_put_u32(b, 16 + i, sim_regs_value(9, start + off + i));
        events.push_back(sim_mts_event(4, 9, b));
    }
    return events;
}

} // namespace

void sim_mts_reset()
{
    std::lock_guard<std::mutex> g(mts_lock());
    // Only the scripts and statuses are dropped; register values belong to the register model.
    scripted().clear();
    reply_status().clear();
}

void sim_mts_set_reply_status(uint32_t type, uint32_t status)
{
    std::lock_guard<std::mutex> g(mts_lock());
    reply_status()[type] = status;
}

void sim_mts_set_events(uint32_t type, uint32_t module, std::vector<std::vector<uint8_t>> events)
{
    std::lock_guard<std::mutex> g(mts_lock());
    scripted()[{type, module}] = std::move(events);
}

std::vector<uint8_t> sim_mts_event(uint32_t op, uint32_t module, const std::vector<uint8_t> &body)
{
    // A 12-byte head: op at 0, module at 4, bytes 8 and 9 zero, body length as u16 at 10.
    std::vector<uint8_t> e(12, 0);
    sim_put_u32(e, 0, op);
    sim_put_u32(e, 4, module);
    sim_put_u16(e, 10, uint16_t(body.size()));
    e.insert(e.end(), body.begin(), body.end());
    return e;
}

// Diag and stat: head {type, module, 0, 1} and one byte (1 diag, 0 stat) in
// 140 bytes. Register dump: head {4, module, 0, 208} and the 208-byte body.
void sim_fw_mts(const sim_request &req, sim_fw_answer &ans)
{
    uint32_t type = sim_get_u32(req.payload, 0);
    uint32_t module = sim_get_u32(req.payload, 4);
    // Type at 0 and module at 4. The status at 12 stays 0 unless a status is scripted for the
    // type.
    ans.reply.assign(16, 0);
    sim_put_u32(ans.reply, 0, type);
    sim_put_u32(ans.reply, 4, module);

    std::vector<std::vector<uint8_t>> events;
    {
        std::lock_guard<std::mutex> g(mts_lock());
        // A scripted status of 0 is written and the request goes on.
        auto st = reply_status().find(type);
        if (st != reply_status().end()) {
            sim_put_u32(ans.reply, 12, st->second);
            if (st->second != 0)
                return;   // a refused request sends nothing
        }
        // Scripts come first, so a test can replace even the NVMe dump of module 9.
        auto it = scripted().find({type, module});
        if (it != scripted().end())
            events = it->second;
        else if (type == 4 && module == 9)
            events = nvme_dump_events(req);
        else
            events = default_events(type, module);
    }
    // Pushing happens outside the lock; each event's delay is 1000 microseconds more than the
    // last, the first at 1000.
    uint64_t delay = 0;
    for (const auto &e : events)
        sim_push_event(e.data(), e.size(), delay += kEventGapUs);
}

// The NVMe capture configuration (type 16): a 16-byte answer whose u32 at 12
// is the status set by sim_mts_set_reply_status (0: accepted).
void sim_fw_datacap(const sim_request &, sim_fw_answer &ans)
{
    // The request is not read; the answer is 16 zero bytes plus any status scripted under type 16.
    ans.reply.assign(16, 0);
    std::lock_guard<std::mutex> g(mts_lock());
    auto st = reply_status().find(16);
    if (st != reply_status().end())
        sim_put_u32(ans.reply, 12, st->second);
}
