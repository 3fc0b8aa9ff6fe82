/*
 * Stands in for the host driver and the kernel's generic-netlink side, so every platform call the
 * toolkit makes lands in one shared simulated state. Sockets are only numbers in a map. The
 * private ioctl does one of three things: it registers the tool, it answers driver operations
 * itself, or for op 1 it relays the request through sim_fw_dispatch to the firmware handler
 * tables, journaling each relayed request. Netlink sends reach a fake controller; its answers and
 * any card events go into per-descriptor queues ordered by virtual-clock due time, which
 * sim_nl_recv drains by waiting on the clock. The state sits behind vclock::lock(), and
 * sim_card_reset clears it together with the other simulator modules.
 */
#include "sim_card.h"

#include "qy_platform.h"
#include "sim_flash.h"
#include "sim_fwupd.h"
#include "sim_info.h"
#include "sim_mts.h"
#include "sim_regs.h"
#include "sim_reset.h"
#include "sim_fput.h"
#include "vclock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/netlink.h>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned long kPrivIoctl = 0x89FD;   // SIOCDEVPRIVATE + 13
// Numbers are handed out upward from here and never reused until sim_card_reset starts again at
// this value.
constexpr int kFdBase = 9000;                  // simulated descriptors never clash with real ones

// inet descriptors accept only the private ioctl; genl descriptors only bind, send and receive.
enum class fd_kind { inet, genl };

// One queued netlink message: due_ns is the virtual time from which sim_nl_recv may return it, and
// sender is handed back as its source port.
struct nl_item {
    uint64_t due_ns;
    uint32_t sender;
    std::vector<uint8_t> bytes;
};

struct sim_fd {
    fd_kind kind;
    // Stays 0 until sim_nl_bind; events only reach a descriptor whose port equals the registered
    // pid.
    uint32_t bound_port = 0;
    std::deque<nl_item> queue;
};

// registered and registered_pid are set by ioctl op 0. overrides are looked up by payload type
// ahead of both firmware tables. programs records every sim_run_program argv in call order.
struct sim_state {
    sim_card_script script;
    std::map<int, sim_fd> fds;
    int next_fd = kFdBase;
    bool registered = false;
    uint32_t registered_pid = 0;
    std::vector<sim_request> journal;
    std::map<uint32_t, sim_fw_handler> overrides;
    std::vector<std::vector<std::string>> programs;
    std::map<std::string, sim_program_fn> program_fns;
};

// Leaked on purpose: the toolkit ends the process with exit() while its
// threads may still be inside the simulator.
sim_state &S()
{
    static sim_state *s = new sim_state;
    return *s;
}

// Reads and writes in host byte order through memcpy, so offsets into message buffers need not be
// aligned.
uint32_t rd32(const uint8_t *p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint16_t rd16(const uint8_t *p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
uint64_t rd64(const uint8_t *p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
void wr32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }
void wr16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }

// ---- firmware ------------------------------------------------------------

// Payload type 0: {u32 0; u32 PCIe id} -> {u16 status; u16 OS type; u32 PCIe id}.
void fw_os_type(const sim_request &req, sim_fw_answer &ans)
{
    const sim_card_script &sc = sim_script();
    // A payload shorter than 8 bytes echoes PCIe id 0.
    uint32_t asked = req.payload.size() >= 8 ? sim_get_u32(req.payload, 4) : 0;
    ans.reply.assign(8, 0);
    sim_put_u16(ans.reply, 0, sc.os_status);
    sim_put_u16(ans.reply, 2, sc.os_type);
    // os_echo_wrong adds 1, so a caller comparing the echo sees a mismatch: asked 0x0100, answers
    // 0x0101.
    sim_put_u32(ans.reply, 4, sc.os_echo_wrong ? asked + 1 : asked);
    // The reply is still filled in; only the result code changes.
    if (sc.os_silent)
        ans.code = 6;
}

// Searched by payload type only after overrides and fw_module_table found nothing, and the first
// matching row wins. Types not listed, such as 7 or 14, get code -1 from sim_fw_dispatch.
const sim_fw_handler_row fw_table[] = {
    {0, fw_os_type},
    {2, sim_fw_mts},
    {3, sim_fw_mts},
    {4, sim_fw_mts},
    {5, sim_fw_regsmem},
    {16, sim_fw_datacap},
    {1, sim_fw_log_get},
    {6, sim_fw_sn_mac_set},
    {9, sim_fw_mac_list},
    {11, sim_fw_ras_einj},
    {12, sim_fw_board_type},
    {13, sim_fw_link_info},
    {15, sim_fw_sn_get},
    {18, sim_fw_temp_get},
    {19, sim_fw_rdmacfg},
    {20, sim_fw_rdmacfg},
    {21, sim_fw_pn_get},
    {8, sim_fw_reset_notice},
    {10, sim_fw_fput_flash},
    {17, sim_fw_fput_fs},
};

// Requests for card modules other than the tools module, by module id.
const struct {
    // Matched on sim_request::module before fw_table, so every request to these modules reaches
    // this handler whatever its payload type, unless an override exists for that type.
    uint32_t module;
    sim_fw_handler handler;
} fw_module_table[] = {
    {5, sim_fw_byte_sum},
    {10, sim_fw_bl1},
    {27, sim_fw_fwupd},
};

// Opens and closes the file on each call, so nothing stays open between requests; a failed open
// drops the line silently. O_NOFOLLOW refuses a symlink as the last path component. Line format is
// the module in decimal, a colon, then the payload as lowercase hex: module 39 with bytes 01 ff
// gives "39:01ff".
void journal_append(const sim_request &req)
{
    const std::string &path = S().script.journal_path;
    if (path.empty())
        return;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string line = std::to_string(req.module) + ":";
    // Two hex digits plus snprintf's terminator.
    char hx[3];
    for (uint8_t b : req.payload) {
        std::snprintf(hx, sizeof hx, "%02x", b);
        line += hx;
    }
    line += "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

// ---- netlink -------------------------------------------------------------

// The driver sends card events to the port id the tool registered; like
// netlink unicast, nothing arrives when no socket is bound to it.
sim_fd *registered_port_fd_locked()
{
    if (!S().registered)
        return nullptr;
    // The lowest-numbered genl descriptor bound to the registered pid wins; if none is bound,
    // callers drop the message instead of queueing it.
    for (auto &[fd, f] : S().fds)
        if (f.kind == fd_kind::genl && f.bound_port == S().registered_pid)
            return &f;
    return nullptr;
}

// Callers hold vclock::lock(). delay_us is turned into nanoseconds and added to the current
// virtual time.
void queue_locked(sim_fd &f, std::vector<uint8_t> bytes, uint32_t sender, uint64_t delay_us)
{
    nl_item it{vclock::now_locked() + delay_us * 1000u, sender, std::move(bytes)};
    // Keep the queue ordered by due time; equal times keep their order.
    auto pos = f.queue.end();
    // With items due at 5 and 10 and a new one due at 10, the new item goes after the existing 10.
    while (pos != f.queue.begin() && std::prev(pos)->due_ns > it.due_ns)
        --pos;
    f.queue.insert(pos, std::move(it));
    // Wakes waiters so that a sim_nl_recv already sleeping toward a later deadline re-checks the
    // new front.
    vclock::notify();
}

// Builds a 16-byte nlmsghdr: total length at 0 (header plus body), type at 4, flags at 6, sequence
// at 8 left 0 for callers to set, port id at 12.
std::vector<uint8_t> nl_message(uint16_t type, uint16_t flags, uint32_t port,
                                const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> m(16 + body.size(), 0);
    wr32(&m[0], uint32_t(m.size()));
    wr16(&m[4], type);
    wr16(&m[6], flags);
    wr32(&m[12], port);
    std::memcpy(m.data() + 16, body.data(), body.size());
    return m;
}

// nla_len counts the 4-byte header plus the unpadded data, while the buffer grows to the
// 4-byte-aligned size. For example, len 6 writes nla_len 10 and grows the buffer by 12, with zero
// padding.
void append_attr(std::vector<uint8_t> &b, uint16_t type, const void *data, size_t len)
{
    size_t at = b.size();
    b.resize(at + ((4 + len + 3) & ~size_t(3)), 0);
    wr16(&b[at], uint16_t(4 + len));
    wr16(&b[at + 2], type);
    std::memcpy(&b[at + 4], data, len);
}

// A card event as the driver sends it: a message of the tools family with
// the generic-netlink header and one attribute holding the event.
std::vector<uint8_t> event_message_locked(const void *data, size_t len)
{
    // Generic-netlink header: command 1, version 1, two reserved bytes.
    std::vector<uint8_t> body = {1, 1, 0, 0};
    append_attr(body, 1, data, len);
    // The message type is the script's family id, and the message is addressed to the registered
    // pid.
    return nl_message(S().script.family_id, 0, S().registered_pid, body);
}

// The generic-netlink controller's answer to CTRL_CMD_GETFAMILY.
void controller_request_locked(sim_fd &f, const uint8_t *msg, size_t len)
{
    const sim_card_script &sc = S().script;
    // The request's sequence number is copied into every answer so the tool can match it.
    uint32_t seq = rd32(msg + 8);
    std::string name;
    // Attributes start after the 16-byte netlink header and the 4-byte generic-netlink header. A
    // truncated or too-short attribute ends the walk, and the last name attribute seen wins.
    for (size_t off = 20; off + 4 <= len;) {
        uint16_t alen = rd16(msg + off), atype = rd16(msg + off + 2);
        if (alen < 4 || off + alen > len)
            break;
        if (atype == 2)
            name.assign(reinterpret_cast<const char *>(msg + off + 4), strnlen(reinterpret_cast<const char *>(msg + off + 4), alen - 4));
        off += (alen + 3u) & ~3u;
    }
    uint16_t id = 0;
    if (name == "nlctrl")
        id = 16;
    else if (name == "tools_family")
        id = sc.family_id;
    // Silent mode queues nothing at all, so the tool gets no answer and no after_ready message is
    // ever delivered.
    if (name == "tools_family" && sc.family_mode == sim_family_mode::silent)
        return;
    // Any unknown name gets the error too. Its payload is the negative errno followed by a copy of
    // the request's 16-byte header.
    if (id == 0 || (name == "tools_family" && sc.family_mode == sim_family_mode::error)) {
        std::vector<uint8_t> err(4 + 16, 0);
        wr32(&err[0], uint32_t(-ENOENT));
        std::memcpy(&err[4], msg, 16);
        auto m = nl_message(NLMSG_ERROR, 0, f.bound_port, err);
        wr32(&m[8], seq);
        queue_locked(f, std::move(m), 0, sc.controller_delay_us);
        return;
    }
    std::vector<uint8_t> body = {1 /* CTRL_CMD_NEWFAMILY */, 2, 0, 0};
    append_attr(body, 2, name.c_str(), name.size() + 1);
    // no_id mode still sends a parseable family answer, just without the id the tool looks for.
    if (!(name == "tools_family" && sc.family_mode == sim_family_mode::no_id))
        append_attr(body, 1, &id, 2);
    else
        append_attr(body, 3, "\x01\x00\x00\x00", 4);   // CTRL_ATTR_VERSION instead
    auto m = nl_message(16, 0, f.bound_port, body);
    wr32(&m[8], seq);
    queue_locked(f, std::move(m), 0, sc.controller_delay_us);
    // after_ready messages go to the registered tool's port, not to the asking descriptor, and are
    // due at controller_delay_us plus their own delay. With the default 1000 us and a delay of
    // 500, one is due at 1500 us, after the family answer. raw bytes go out as a whole message;
    // other bytes are wrapped as an event. Nothing is queued if no descriptor is bound to the
    // registered pid.
    sim_fd *to = registered_port_fd_locked();
    if (name == "tools_family" && to)
        for (const sim_scripted_msg &sm : sc.after_ready)
            queue_locked(*to, sm.raw ? sm.bytes : event_message_locked(sm.bytes.data(), sm.bytes.size()),
                         sm.sender, sc.controller_delay_us + sm.delay_us);
}

// ---- platform ops --------------------------------------------------------

int sim_socket(int domain, int type, int protocol)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    sim_state &s = S();
    fd_kind k;
    // Only the low 4 bits of type are compared, so flag bits such as SOCK_CLOEXEC do not affect
    // the match.
    if (domain == AF_INET && (type & 0xf) == SOCK_DGRAM) {
        if (s.script.fail_inet_socket) { errno = EACCES; return -1; }
        k = fd_kind::inet;
    } else if (domain == AF_NETLINK && protocol == NETLINK_GENERIC) {
        if (s.script.fail_genl_socket) { errno = EACCES; return -1; }
        k = fd_kind::genl;
    } else {
        errno = EAFNOSUPPORT;
        return -1;
    }
    int fd = s.next_fd++;
    s.fds[fd] = sim_fd{k, 0, {}};
    return fd;
}

// Messages still queued on a closed netlink descriptor are discarded with it.
int sim_close(int fd)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    if (S().fds.erase(fd) == 0) { errno = EBADF; return -1; }
    return 0;
}

// Driver operations answered by the host driver itself: 2 answers where the
// card sits in the PCI hierarchy (52 bytes), 3 sets the state of the virtual
// functions (8-byte payload), 4 answers the port's phy number.
int driver_op_locked(sim_state &s, uint8_t *msg, uint32_t op)
{
    // Caller holds vclock::lock(). Each op is journaled as SIM_DRIVER_OP_MODULE(op), e.g. op 3 as
    // module 0x10003, before its answer is built.
    if (s.script.ioctl_fails) { errno = EIO; return -1; }
    uint16_t payload_len = rd16(msg + 36);
    sim_request req{SIM_DRIVER_OP_MODULE(op), op == 3 ? std::vector<uint8_t>(msg + 40, msg + 40 + payload_len)
                                                      : std::vector<uint8_t>{}};
    s.journal.push_back(req);
    journal_append(req);
    auto *result = reinterpret_cast<uint8_t *>(rd64(msg + 8));
    auto *reply = reinterpret_cast<uint8_t *>(rd64(msg + 24));
    // Op 4 reports phy_port_done; op 2 takes its flag from the reset simulator's card script
    // instead.
    bool done = s.script.phy_port_done;
    if (op == 2) {
        done = sim_reset_card().dev_info_done;
        std::vector<uint8_t> info = sim_reset_dev_info();
        // The reply capacity at offset 32 bounds the copy.
        if (reply)
            std::memcpy(reply, info.data(), std::min<size_t>(info.size(), rd16(msg + 32)));
    }
    // Op 3 is done only when the script allows it and the payload is exactly 8 bytes, with the
    // first u32 at most 1 and the second at most 2; a payload of {1, 3} reports not done.
    if (op == 3)
        done = s.script.vf_status_done && payload_len == 8 && rd32(msg + 40) <= 1 && rd32(msg + 44) <= 2;
    if (op == 4 && reply && rd16(msg + 32) >= 1)
        reply[0] = s.script.phy_port;
    // result is two u32s, the done flag and a zero code. The ioctl itself returns 0 even when the
    // operation is not done.
    if (result) {
        wr32(result, done ? 1 : 0);
        wr32(result + 4, 0);
    }
    return 0;
}

// The host driver's private ioctl: ifreq {char name[16]; void *data} and the
// 40-byte tools header the data pointer names.
int sim_ioctl(int fd, unsigned long request, void *arg)
{
    // Validation, registration and driver ops run under the lock. Op 1 releases it before
    // dispatching, because sim_fw_dispatch takes vclock::lock() itself for the override lookup.
    uint8_t *msg;
    uint32_t op, pid;
    {
        std::lock_guard<std::mutex> g(vclock::lock());
        sim_state &s = S();
        auto it = s.fds.find(fd);
        if (it == s.fds.end() || it->second.kind != fd_kind::inet) { errno = EBADF; return -1; }
        if (request != kPrivIoctl || !arg) { errno = EOPNOTSUPP; return -1; }
        const char *name = static_cast<const char *>(arg);
        // The name is read up to 16 bytes, with or without a terminator, and must equal one of the
        // script's ifaces.
        std::string ifname(name, strnlen(name, 16));
        bool known = false;
        for (const auto &i : s.script.ifaces)
            known |= (i == ifname);
        if (!known) { errno = ENODEV; return -1; }
        // The data pointer sits right after the 16-byte name; memcpy reads it because arg need not
        // be aligned for a pointer.
        std::memcpy(&msg, static_cast<uint8_t *>(arg) + 16, sizeof msg);
        if (!msg) { errno = EFAULT; return -1; }
        // Tools header as read here: op at 0, pid 4, result pointer 8, module 16, reply pointer
        // 24, reply capacity 32, payload length 36, payload from 40.
        op = rd32(msg + 0);
        pid = rd32(msg + 4);
        // Registration is not journaled. A second registration, or one made while the script says
        // another tool holds the driver, fails with EBUSY until sim_card_reset.
        if (op == 0) {
            if (s.registered || s.script.other_tool_registered) { errno = EBUSY; return -1; }
            s.registered = true;
            s.registered_pid = pid;
            auto *result = reinterpret_cast<uint8_t *>(rd64(msg + 8));
            auto *reply = reinterpret_cast<uint8_t *>(rd64(msg + 24));
            // The PCIe id is written only when the reply buffer holds at least 4 bytes.
            if (reply && rd16(msg + 32) >= 4)
                wr32(reply, s.script.pcie_id);
            if (result) {
                wr32(result, 1);
                wr32(result + 4, 0);
            }
            return 0;
        }
        if (op == 2 || op == 3 || op == 4)
            return driver_op_locked(s, msg, op);
        if (op != 1) { errno = EOPNOTSUPP; return -1; }
        if (s.script.ioctl_fails) { errno = EIO; return -1; }
    }

    auto *result = reinterpret_cast<uint8_t *>(rd64(msg + 8));
    uint32_t module = rd32(msg + 16);
    auto *reply = reinterpret_cast<uint8_t *>(rd64(msg + 24));
    uint16_t reply_cap = rd16(msg + 32);
    uint16_t payload_len = rd16(msg + 36);
    sim_request req{module, std::vector<uint8_t>(msg + 40, msg + 40 + payload_len)};
    sim_fw_answer ans;
    const sim_card_script &sc = S().script;
    bool not_done, forced;
    int32_t forced_code, cut;
    {
        std::lock_guard<std::mutex> g(vclock::lock());
        S().journal.push_back(req);
        journal_append(req);
        not_done = sc.relay_not_done;
        forced = sc.channel_code_set;
        forced_code = sc.channel_code;
        // reply_cut applies only to module 39 with a payload of at least 4 bytes, keyed by that
        // payload's first u32; -1 means no cut.
        auto c = payload_len >= 4 && module == 39 ? sc.reply_cut.find(rd32(msg + 40)) : sc.reply_cut.end();
        cut = c == sc.reply_cut.end() ? -1 : c->second;
    }
    // channel_code_set takes precedence over relay_not_done. In both cases the firmware is not
    // reached, so the reply stays empty.
    if (forced)
        ans.code = forced_code;
    else if (!not_done)
        sim_fw_dispatch(req, ans);
    // Bytes copied are the smallest of the answer size, the reply capacity and the cut. For
    // example, a 100-byte answer with capacity 64 and cut 10 copies 10.
    size_t n = std::min<size_t>(ans.reply.size(), reply_cap);
    if (cut >= 0)
        n = std::min<size_t>(n, size_t(cut));
    if (reply && n)
        std::memcpy(reply, ans.reply.data(), n);
    // The capacity field is overwritten with the count actually copied, which is how the caller
    // learns the reply length.
    wr16(msg + 32, uint16_t(n));
    if (result) {
        // The done flag is 0 only under relay_not_done; the code is either the handler's or the
        // forced one.
        wr32(result, not_done ? 0 : 1);
        wr32(result + 4, uint32_t(ans.code));
    }
    return 0;
}

int sim_nl_bind(int fd, uint32_t port)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    auto it = S().fds.find(fd);
    if (it == S().fds.end() || it->second.kind != fd_kind::genl) { errno = EBADF; return -1; }
    // Rebinding just replaces the port; messages already queued stay on this descriptor.
    it->second.bound_port = port;
    return 0;
}

ssize_t sim_nl_send(int fd, const void *buf, size_t len)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    auto it = S().fds.find(fd);
    if (it == S().fds.end() || it->second.kind != fd_kind::genl) { errno = EBADF; return -1; }
    const auto *m = static_cast<const uint8_t *>(buf);
    // A message must hold at least the netlink and generic-netlink headers, and its own length
    // field must not exceed len.
    if (len < 20 || rd32(m) > len) { errno = EINVAL; return -1; }
    // Only a message of type 16 with command byte 3 gets an answer. Every other accepted send is
    // swallowed but reported as fully sent.
    if (rd16(m + 4) == 16 && m[16] == 3)
        controller_request_locked(it->second, m, len);
    return ssize_t(len);
}

ssize_t sim_nl_recv(int fd, void *buf, size_t len, uint32_t *sender)
{
    // Blocks in virtual time, not wall time: a message due at 2 ms is returned once the virtual
    // clock reaches 2 ms.
    std::unique_lock<std::mutex> l(vclock::lock());
    auto it = S().fds.find(fd);
    if (it == S().fds.end() || it->second.kind != fd_kind::genl) { errno = EBADF; return -1; }
    sim_fd *f = &it->second;
    std::function<bool()> ready = [&] {
        return !f->queue.empty() && f->queue.front().due_ns <= vclock::now_locked();
    };
    // The deadline is the front item's due time, or UINT64_MAX when the queue is empty. It is
    // recomputed each time wait returns false, so an earlier item queued meanwhile shortens the
    // next wait.
    while (!vclock::wait(l, ready, f->queue.empty() ? UINT64_MAX : f->queue.front().due_ns)) {
    }
    nl_item item = std::move(f->queue.front());
    f->queue.pop_front();
    // A message longer than len is cut to len and the rest is lost with it, as a datagram read
    // would; the cut size is returned.
    size_t n = std::min(len, item.bytes.size());
    std::memcpy(buf, item.bytes.data(), n);
    if (sender)
        *sender = item.sender;
    return ssize_t(n);
}

const char *sim_sys_root()
{
    // Every system path the toolkit resolves passes here: the kernel's side
    // of what it wrote last has happened by then.
    sim_reset_kernel_settle();
    return S().script.sys_root.c_str();
}
const char *sim_log_dir() { return S().script.log_dir.c_str(); }

int sim_run_program(const char *const argv[], std::string *out)
{
    // argv must end with a null pointer. Each start is recorded, failed ones included, and the
    // test's function runs outside the lock. -1 means an empty argv or no program set under that
    // name.
    std::vector<std::string> words;
    for (size_t i = 0; argv[i]; ++i)
        words.emplace_back(argv[i]);
    sim_program_fn fn = nullptr;
    {
        std::lock_guard<std::mutex> g(vclock::lock());
        S().programs.push_back(words);
        if (!words.empty()) {
            auto it = S().program_fns.find(words[0]);
            if (it != S().program_fns.end())
                fn = it->second;
        }
    }
    // No outside program exists in the simulation unless a test provides it.
    return fn ? fn(words, out) : -1;
}

// Simulated hardware that the toolkit polls through memory acts here, while
// the toolkit waits.
std::atomic<sim_sleep_hook_fn> g_sleep_hook{nullptr};

void sim_sleep_us(uint64_t us)
{
    // The hook runs on the sleeping thread, before the virtual sleep, with no simulator lock held.
    if (sim_sleep_hook_fn hook = g_sleep_hook.load())
        hook();
    vclock::sleep_for_us(us);
}
uint64_t sim_now_ns() { return vclock::now_ns(); }

// Allocated by sim_thread_start and freed by the trampoline once copied, so the starter keeps no
// ownership.
struct thread_arg {
    void *(*fn)(void *);
    void *arg;
};

void *thread_trampoline(void *p)
{
    thread_arg a = *static_cast<thread_arg *>(p);
    delete static_cast<thread_arg *>(p);
    a.fn(a.arg);
    // Balances the enter done in sim_thread_start; fn's return value is dropped.
    vclock::participant_leave();
    return nullptr;
}

int sim_thread_start(void *(*fn)(void *), void *arg)
{
    vclock::participant_enter();   // before it runs, so the clock cannot jump past it
    auto *a = new thread_arg{fn, arg};
    // On failure the enter above is undone, so a thread that never ran does not stay counted by
    // the clock.
    if (qyp_system_ops()->thread_start(thread_trampoline, a) != 0) {
        delete a;
        vclock::participant_leave();
        return -1;
    }
    return 0;
}

void sim_wait_forever()
{
    // Each pass sleeps to the largest virtual deadline, so the call never returns.
    for (;;)
        vclock::sleep_until(UINT64_MAX);
}

// Positional initializer: the order must follow the fields of qy_platform_ops.
const qy_platform_ops sim_ops = {
    "simulated card", sim_socket,  sim_close,       sim_ioctl,    sim_nl_bind,  sim_nl_send,
    sim_nl_recv,      sim_sys_root, sim_log_dir,    sim_run_program, sim_sleep_us, sim_now_ns,
    sim_thread_start, sim_wait_forever,
};

} // namespace

// Returns the live script by reference without taking the lock.
sim_card_script &sim_script() { return S().script; }

// Also resets the info, reset, file-put, flash and firmware-update simulators, so no registration,
// queue, journal or flash content carries over from one test to the next.
void sim_card_reset()
{
    std::lock_guard<std::mutex> g(vclock::lock());
    sim_state &s = S();
    s.script = sim_card_script{};
    s.fds.clear();
    s.next_fd = kFdBase;
    s.registered = false;
    s.registered_pid = 0;
    s.journal.clear();
    s.overrides.clear();
    s.programs.clear();
    s.program_fns.clear();
    g_sleep_hook.store(nullptr);
    sim_info_reset();
    sim_reset_card() = sim_reset_script{};
    sim_fput_reset();
    sim_flash_reset();
    sim_fwupd_reset();
}

void sim_platform_install()
{
    // The installing thread joins the virtual clock before the simulated ops become active.
    vclock::participant_enter();
    qyp_set_ops(&sim_ops);
}

void sim_sleep_hook_set(sim_sleep_hook_fn fn) { g_sleep_hook.store(fn); }

void sim_journal_record(const sim_request &req)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    S().journal.push_back(req);
    journal_append(req);
}

// Returns a copy, so callers can inspect it while toolkit threads keep appending.
std::vector<sim_request> sim_journal()
{
    std::lock_guard<std::mutex> g(vclock::lock());
    return S().journal;
}

bool sim_driver_registered(uint32_t *pid)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    if (pid)
        *pid = S().registered_pid;
    return S().registered;
}

// Dropped silently when no tool is registered or no descriptor is bound to its pid.
void sim_push_netlink(const void *msg, size_t len, uint32_t sender_port, uint64_t delay_us)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    sim_fd *f = registered_port_fd_locked();
    if (!f)
        return;
    const auto *p = static_cast<const uint8_t *>(msg);
    queue_locked(*f, std::vector<uint8_t>(p, p + len), sender_port, delay_us);
}

void sim_push_event(const void *data, size_t len, uint64_t delay_us)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    sim_fd *f = registered_port_fd_locked();
    // Events carry sender 0 and use the same addressing as the controller's after_ready events.
    if (f)
        queue_locked(*f, event_message_locked(data, len), 0, delay_us);
}

// rows must not be null. The returned table does not include overrides or the module table.
const sim_fw_handler_row *sim_fw_table(size_t *rows)
{
    *rows = sizeof fw_table / sizeof fw_table[0];
    return fw_table;
}

void sim_fw_override(uint32_t type, sim_fw_handler handler)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    S().overrides[type] = handler;
}

void sim_fw_dispatch(const sim_request &req, sim_fw_answer &ans)
{
    // A payload under 4 bytes has type UINT32_MAX, so only an override for that value or a module
    // handler can answer it.
    uint32_t type = req.payload.size() >= 4 ? rd32(req.payload.data()) : UINT32_MAX;
    sim_fw_handler h = nullptr;
    {
        // The lock covers only the lookup; the handler runs without it, so a handler may take
        // vclock::lock() itself.
        std::lock_guard<std::mutex> g(vclock::lock());
        auto it = S().overrides.find(type);
        if (it != S().overrides.end())
            h = it->second;
    }
    // Module handlers come before the type table: module 27 with type 0 reaches sim_fw_fwupd, not
    // fw_os_type.
    for (const auto &row : fw_module_table)
        if (!h && row.module == req.module)
            h = row.handler;
    for (const auto &row : fw_table)
        if (!h && row.type == type)
            h = row.handler;
    if (!h) {
        // With no handler the answer is code -1 and an empty reply.
        ans.code = -1;
        return;
    }
    h(req, ans);
}

uint32_t sim_get_u32(const std::vector<uint8_t> &b, size_t off)
{
    // Reads past the end yield 0 instead of failing.
    return off + 4 <= b.size() ? rd32(&b[off]) : 0;
}
uint16_t sim_get_u16(const std::vector<uint8_t> &b, size_t off)
{
    return off + 2 <= b.size() ? rd16(&b[off]) : 0;
}
void sim_put_u32(std::vector<uint8_t> &b, size_t off, uint32_t v)
{
    // Puts grow the vector with zeros as needed: sim_put_u16(b, 6, v) on an empty b leaves it 8
    // bytes long.
    if (b.size() < off + 4)
        b.resize(off + 4, 0);
    wr32(&b[off], v);
}
void sim_put_u16(std::vector<uint8_t> &b, size_t off, uint16_t v)
{
    if (b.size() < off + 2)
        b.resize(off + 2, 0);
    wr16(&b[off], v);
}

void sim_program_set(const std::string &name, sim_program_fn fn)
{
    std::lock_guard<std::mutex> g(vclock::lock());
    // A later call with the same name replaces the earlier function.
    S().program_fns[name] = fn;
}

std::vector<std::vector<std::string>> sim_programs_run()
{
    std::lock_guard<std::mutex> g(vclock::lock());
    return S().programs;
}
