/*
 * Plays the card's side of the BAR message channel and builds the fake sysfs files of a PCI
 * function. sim_bar_card_create makes the files, maps resource0 and resets the one shared
 * card_state. Each later sim_bar_card_poll, run from the sleep hook, locks that state, finds the 4
 * KiB window, answers a pending host request through the firmware table, then advances the queue
 * of messages the card sends on its own. Accessors copy the recorded host answers and the served
 * count under the same lock.
 */
#include "sim_bar.h"

#include "qy_platform.h"
#include "qytool_settings.h"
#include "sim_card.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The window holds two 2048-byte sub-channels, host-to-card at offset 0 and card-to-host at 2048.
// Each is a 12-byte header of three words followed by at most 2048 - 12 = 2036 payload bytes. Word
// 0 holds the flags in its low byte and the event id in its high half; word 1 holds the length in
// its low half and the message id in its high half.
constexpr uint32_t kSubchan = 2048, kHdr = 12, kPayloadMax = 2036;
constexpr uint8_t kValid = 0x01, kReplyOther = 0x02, kAnswered = 0x08;

// due_ns is set when the message first becomes eligible, so its delay counts from then, not from
// when it was queued.
struct queued_push {
    sim_bar_push msg;
    bool armed = false;
    uint64_t due_ns = 0;
};

struct card_state {
    std::mutex mu;
    sim_bar_card_script script;
    uint8_t *bar = nullptr;
    uint64_t bar_len = 0;
    bool request_seen = false;    // the request now in the host-to-card sub-channel
    bool request_ignored = false; // the firmware chose not to answer it
    std::vector<uint8_t> ignored_payload;
    uint64_t request_seen_ns = 0;
    // Counts answered requests only, not ignored ones, and gates each push's after_requests.
    uint32_t served = 0;
    std::deque<queued_push> pushes;
    bool outstanding = false;     // a pushed message awaits the host
    sim_bar_push current;
    uint16_t current_msg_id = 0;
    uint16_t push_seq = 0;
    std::vector<sim_bar_host_answer> answers;
};

std::atomic<bool> g_card_active{false};

// Messages firmware handlers queued while the card lock was held.
struct later_box {
    std::mutex mu;
    std::vector<sim_bar_push> msgs;
};
// The box has its own mutex because handlers run inside serve_requests_locked while the card's mu
// is held. sim_bar_card_send_later takes only this lock, and the serve step moves the queued
// messages to the push queue after the handler returns.
later_box &L()
{
    static later_box *l = new later_box;
    return *l;
}

// Leaked on purpose, like the rest of the simulator: the toolkit ends the
// process while its threads may be inside the card.
card_state &C()
{
    static card_state *c = new card_state;
    return *c;
}

// The card, too, touches the window only with single 32-bit accesses.
uint32_t rd(uint8_t *p) { return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(p)).load(std::memory_order_acquire); }
void wr(uint8_t *p, uint32_t v) { std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(p)).store(v, std::memory_order_release); }

bool write_file(const std::string &path, const std::string &text)
{
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link. A single write
    // must take the whole text, otherwise the result is false.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

bool make_dirs(const std::string &path)
{
    // Calls mkdir on each prefix that ends just before a '/' and then on the whole path, counting
    // EEXIST as success. Example: "/a/b" tries "/a", then "/a/b".
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

uint8_t *window_locked(card_state &c)
{
    // A BAR too short to hold the chip byte reads it as 0xff, which selects 0xFF000. With the
    // default 16 MiB BAR and chip byte 7, the window ends at 0xF0F000 + 4096 = 0xF10000, which
    // fits. A window past the BAR's end gives null, and polls then do nothing.
    uint8_t chip = c.bar_len > 0x1001 ? std::atomic_ref<uint8_t>(c.bar[0x1001]).load() : 0xff;
    uint64_t off = (chip == 0 || chip == 1 || chip == 7) ? 0xF0F000 : 0xFF000;
    return off + 4096 <= c.bar_len ? c.bar + off : nullptr;
}

// A length beyond the sub-channel is read as far as the sub-channel goes.
std::vector<uint8_t> read_payload(uint8_t *sub, uint32_t len)
{
    if (len > kPayloadMax)
        len = kPayloadMax;
    std::vector<uint8_t> out(len);
    // Words are unpacked low byte first. For len 5, two words are read, and byte 4 is the second
    // word's low byte.
    for (uint32_t i = 0; i < len; i += 4) {
        uint32_t w = rd(sub + kHdr + i);
        for (uint32_t k = 0; k < 4 && i + k < len; ++k)
            out[i + k] = uint8_t(w >> (8 * k));
    }
    return out;
}

void write_payload(uint8_t *sub, const std::vector<uint8_t> &data)
{
    for (uint32_t i = 0; i < data.size() && i < kPayloadMax; i += 4) {
        uint32_t w = 0;
        for (uint32_t k = 0; k < 4 && i + k < data.size(); ++k)
            w |= uint32_t(data[i + k]) << (8 * k);
        wr(sub + kHdr + i, w);
    }
}

// A request is in the host-to-card sub-channel: valid set, not an answer.
void serve_requests_locked(card_state &c, uint8_t *win, uint64_t now)
{
    // It is not a request unless valid is set and answered is clear. The card's own answer turns
    // valid off, so the next poll resets the request state here.
    uint32_t w0 = rd(win);
    if (!(w0 & kValid) || (w0 & kAnswered)) {
        c.request_seen = false;
        c.request_ignored = false;
        return;
    }
    // The host may give up and send the next request before the card looks
    // again: a different payload is a new request.
    if (c.request_ignored && read_payload(win, uint16_t(rd(win + 4))) == c.ignored_payload)
        return;
    if (c.request_ignored) {
        c.request_ignored = false;
        c.request_seen = false;
    }
    uint32_t w1 = rd(win + 4);
    uint16_t event = uint16_t(w0 >> 16), len = uint16_t(w1), msg_id = uint16_t(w1 >> 16);
    // Writes one journal entry per request, on the first poll that sees it; that poll also starts
    // the answer delay.
    if (!c.request_seen) {
        c.request_seen = true;
        c.request_seen_ns = now;
        sim_journal_record(sim_request{event, read_payload(win, len)});
    }
    const sim_bar_card_script &sc = c.script;
    // Example: with answer_delay_us 50, the first poll at least 50,000 ns after first sight
    // answers. With never_answer the request stays pending, though it is still journaled.
    if (sc.never_answer || now - c.request_seen_ns < sc.answer_delay_us * 1000u)
        return;
    sim_request req{event, read_payload(win, len)};
    sim_fw_answer ans;
    sim_fw_dispatch(req, ans);
    {
        std::lock_guard<std::mutex> g(L().mu);
        for (auto &m : L().msgs)
            c.pushes.push_back({std::move(m)});
        L().msgs.clear();
    }
    // A declined request is remembered by its payload so it is not dispatched again, and served
    // does not grow.
    if (ans.no_answer) {
        c.request_ignored = true;
        c.ignored_payload = req.payload;
        return;
    }
    if (ans.reply.size() > kPayloadMax)
        ans.reply.resize(kPayloadMax);
    // A reply_len of 0 or more is claimed whatever the real payload is; -1 claims the size after
    // truncation to 2036. wrong_msg_id answers with the id + 1, wrapping in 16 bits.
    uint16_t claimed = sc.reply_len >= 0 ? uint16_t(sc.reply_len) : uint16_t(ans.reply.size());
    uint16_t reply_id = sc.wrong_msg_id ? uint16_t(msg_id + 1) : msg_id;
    write_payload(win, ans.reply);
    // The payload and word 1 are written before word 0. Word 0's release store clears valid and
    // sets answered, so a host that sees answered also sees the reply.
    wr(win + 4, uint32_t(claimed) | uint32_t(reply_id) << 16);
    wr(win, ((w0 & 0xffu) & ~uint32_t(kValid)) | kAnswered | (uint32_t(event) << 16));
    c.request_seen = false;
    c.served++;
}

void record_answer_locked(card_state &c, uint8_t *sub, uint32_t offset)
{
    uint32_t w0 = rd(sub), w1 = rd(sub + 4);
    uint16_t len = uint16_t(w1);
    c.answers.push_back({uint8_t(w0), uint16_t(w0 >> 16), len, uint16_t(w1 >> 16), offset,
                         read_payload(sub, len)});
}

void pushes_locked(card_state &c, uint8_t *win, uint64_t now)
{
    uint8_t *c2h = win + kSubchan;
    // One pushed message is in flight at a time. With kReplyOther, its answer must appear in the
    // host-to-card sub-channel with valid clear, answered and reply-other set, and the pushed id;
    // the card then clears its own valid bit. Otherwise, the host clearing valid in the
    // card-to-host sub-channel completes it.
    if (c.outstanding) {
        if (c.current.flags & kReplyOther) {
            uint32_t w0 = rd(win), w1 = rd(win + 4);
            bool answered = !(w0 & kValid) && (w0 & kAnswered) && (w0 & kReplyOther) &&
                            uint16_t(w1 >> 16) == c.current_msg_id;
            if (!answered)
                return;
            record_answer_locked(c, win, 0);
            wr(c2h, rd(c2h) & ~uint32_t(kValid));   // the card drops its own message
        } else {
            if (rd(c2h) & kValid)
                return;
            record_answer_locked(c, c2h, kSubchan);
        }
        c.outstanding = false;
    }
    // The queue is served in order: a front message still waiting on after_requests holds back
    // every message behind it.
    if (c.pushes.empty() || c.served < c.pushes.front().msg.after_requests)
        return;
    queued_push &q = c.pushes.front();
    if (!q.armed) {
        q.armed = true;
        q.due_ns = now + q.msg.delay_us * 1000u;
    }
    if (now < q.due_ns || (rd(c2h) & kValid))
        return;
    c.current = q.msg;
    c.current_msg_id = ++c.push_seq;
    c.pushes.pop_front();
    const sim_bar_push &m = c.current;
    write_payload(c2h, m.payload);
    // Word 0 is written last with valid set, so the host never sees a half-written message.
    wr(c2h + 4, uint32_t(m.payload.size()) | uint32_t(c.current_msg_id) << 16);
    wr(c2h + 8, 0);
    wr(c2h, uint32_t((m.flags | kValid) & 0x3f) | uint32_t(m.event_id) << 16);
    c.outstanding = true;
}

} // namespace

bool sim_file_write(const std::string &path, const std::string &text) { return write_file(path, text); }
bool sim_dirs_make(const std::string &path) { return make_dirs(path); }

sim_pci_function::sim_pci_function() : vendor(QYTOOL_MAKER_VENDOR_ID), device(QYTOOL_CARD_DEVICE_ID_LOW) {}

int sim_pci_function_create(const std::string &root, const sim_pci_function &fn)
{
    std::string dir = root + "/sys/bus/pci/devices/" + fn.bdf;
    if (!make_dirs(dir))
        return -1;
    char buf[160];
    snprintf(buf, sizeof buf, "0x%04x%s", fn.vendor, fn.vendor_newline ? "\n" : "");
    if (!write_file(dir + "/vendor", buf))
        return -1;
    snprintf(buf, sizeof buf, "0x%04x\n", fn.device);
    if (!write_file(dir + "/device", buf))
        return -1;
    // The line gives start, inclusive end and flags; the defaults give 0xe0000000 to 0xe0ffffff.
    snprintf(buf, sizeof buf, "0x%016llx 0x%016llx 0x%016llx\n", (unsigned long long)fn.bar_phys,
             (unsigned long long)(fn.bar_phys + fn.bar_len - 1), (unsigned long long)fn.res_flags);
    std::string res = buf;
    for (const auto &line : fn.extra_resource_lines)
        res += line + "\n";
    if (!write_file(dir + "/resource", res))
        return -1;
    std::string r0 = dir + "/resource0";
    int fd = ::open(r0.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // ftruncate sets the size without writing data, so the file stays sparse. A nonzero
    // resource0_size overrides bar_len.
    int rc = ::ftruncate(fd, off_t(fn.resource0_size ? fn.resource0_size : fn.bar_len));
    ::close(fd);
    return rc == 0 ? 0 : -1;
}

int sim_bar_card_create(const sim_bar_card_script &script)
{
    const std::string root = sim_script().sys_root;
    if (sim_pci_function_create(root, script.fn) != 0)
        return -1;
    std::string r0 = root + "/sys/bus/pci/devices/" + script.fn.bdf + "/resource0";
    int fd = ::open(r0.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    uint64_t len = script.fn.resource0_size ? script.fn.resource0_size : script.fn.bar_len;
    void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return -1;
    card_state &c = C();
    {
        std::lock_guard<std::mutex> g(c.mu);
        c.script = script;
        c.bar = static_cast<uint8_t *>(p);
        c.bar_len = len;
        c.request_seen = false;
        c.served = 0;
        c.pushes.clear();
        for (const auto &m : script.pushes)
            c.pushes.push_back({m});
        c.outstanding = false;
        c.push_seq = 0;
        c.answers.clear();
        if (len > 0x1001)
            c.bar[0x1001] = script.chip_byte;
    }
    sim_sleep_hook_set(sim_bar_card_poll);
    g_card_active.store(true);
    return 0;
}

bool sim_bar_card_active(void) { return g_card_active.load(); }

void sim_bar_card_send_later(const sim_bar_push &msg)
{
    std::lock_guard<std::mutex> g(L().mu);
    L().msgs.push_back(msg);
}

void sim_bar_card_poll(void)
{
    card_state &c = C();
    uint64_t now = qyp_now_ns();
    std::lock_guard<std::mutex> g(c.mu);
    if (!c.bar)
        return;
    uint8_t *win = window_locked(c);
    if (!win)
        return;
    // Serving first lets a push that waits on after_requests leave in the same poll as the answer
    // that releases it.
    serve_requests_locked(c, win, now);
    pushes_locked(c, win, now);
}

void sim_bar_card_push(const sim_bar_push &msg)
{
    std::lock_guard<std::mutex> g(C().mu);
    C().pushes.push_back({msg});
}

std::vector<sim_bar_host_answer> sim_bar_host_answers(void)
{
    std::lock_guard<std::mutex> g(C().mu);
    return C().answers;
}

uint32_t sim_bar_requests_served(void)
{
    std::lock_guard<std::mutex> g(C().mu);
    return C().served;
}

uint8_t *sim_bar_card_bar(void)
{
    std::lock_guard<std::mutex> g(C().mu);
    return C().bar;
}
