/*
 * Provides the qytool platform operations for the fuzz targets: install creates a private folder
 * once, sends stdout to /dev/null and hands qyp_set_ops a fixed table whose entries fake sockets,
 * pass ioctls to a replaceable callback, serve netlink receives from a queue and keep a simulated
 * clock. Starting a program or a thread returns -1, and waiting forever aborts. All state is
 * file-scope and shared by every input, so harnesses refill the queue and reset the ioctl and
 * sleep callbacks as each input needs. The fput exit hook throws ProcessEnded, and run_to_end
 * swallows it.
 */
#include "qytool_fuzz_platform.h"

#include "qytool_fput.h"

#include "fuzz_input.h"
#include "qytool_msg.h"

#include "qy_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <net/if.h>
#include <unistd.h>

namespace qyfuzz {
namespace {

std::deque<NetlinkMsg> g_queue;
IoctlFn g_ioctl;
SleepFn g_sleep;
uint64_t g_now_ns = 0;
std::string g_dir;
int g_next_fd = 100;

// Descriptors count up from 100 and are never reused; f_close does nothing.
int f_socket(int, int, int) { return g_next_fd++; }
int f_close(int) { return 0; }
int f_ioctl(int, unsigned long request, void *arg)
{
    if (!g_ioctl) {
        errno = ENODEV;
        return -1;
    }
    return g_ioctl(request, arg);
}
int f_nl_bind(int, uint32_t) { return 0; }
ssize_t f_nl_send(int, const void *, size_t len) { return ssize_t(len); }
// Each receive takes one queued message; if the message is longer than len, it is cut to len and
// the rest is dropped.
ssize_t f_nl_recv(int, void *buf, size_t len, uint32_t *sender)
{
    if (g_queue.empty()) {
        *sender = 0;
        return 0;
    }
    NetlinkMsg m = std::move(g_queue.front());
    g_queue.pop_front();
    size_t n = m.bytes.size() < len ? m.bytes.size() : len;
    if (n)
        memcpy(buf, m.bytes.data(), n);
    *sender = m.sender;
    return ssize_t(n);
}
const char *f_root() { return g_dir.c_str(); }
int f_run_program(const char *const[], std::string *) { return -1; }
void f_sleep_us(uint64_t us)
{
    // No real time passes: the clock only moves, so 250 us adds 250000 ns, and then the sleep hook
    // runs.
    g_now_ns += us * 1000;
    if (g_sleep)
        g_sleep();
}
uint64_t f_now_ns() { return g_now_ns; }
int f_thread_start(void *(*)(void *), void *) { return -1; }
void f_wait_forever() { abort(); }

// The initializer is positional, so its order must follow qy_platform_ops' fields; f_root fills
// two of them.
const qy_platform_ops g_ops = {
    "fuzz",     f_socket,   f_close, f_ioctl,       f_nl_bind,  f_nl_send,      f_nl_recv, f_root,
    f_root,     f_run_program, f_sleep_us, f_now_ns, f_thread_start, f_wait_forever,
};

} // namespace

std::deque<NetlinkMsg> &netlink_queue() { return g_queue; }
void set_ioctl(IoctlFn fn) { g_ioctl = std::move(fn); }
void set_sleep(SleepFn fn) { g_sleep = std::move(fn); }

void answer_ioctls_from(FuzzInput &in)
{
    set_ioctl([&in](unsigned long, void *arg) {
        auto *msg = reinterpret_cast<jvqy_tools_msg *>(static_cast<ifreq *>(arg)->ifr_data);
        // A negative first byte fails the ioctl before the message is touched.
        if (in.take<int8_t>(-1) < 0)
            return -1;
        if (msg->result) {
            msg->result->done = in.take<uint32_t>();
            msg->result->code = in.take<int32_t>();
        }
        std::vector<uint8_t> reply = in.chunk();
        // At most reply_len bytes are copied: a 10-byte reply into a 4-byte buffer copies 4 bytes.
        size_t n = reply.size() < msg->reply_len ? reply.size() : msg->reply_len;
        if (msg->reply && n)
            memcpy(msg->reply, reply.data(), n);
        return 0;
    });
}

void install()
{
    // Later calls return at once, so the folder, the ops table and the hook are set up once per
    // process.
    if (!g_dir.empty())
        return;
    // In memory where the system has such a folder: harnesses write files for
    // every input (the shell saves its history on each line), and on a disk
    // file system a truncated file is written back when it is closed. The
    // folder goes when the process ends normally.
    char shm[] = "/dev/shm/qyfuzz.XXXXXX", tmp[] = "/tmp/qyfuzz.XXXXXX";
    // mkdtemp replaces the XXXXXX in place; /tmp is tried only if /dev/shm fails, and the process
    // aborts if both fail.
    const char *d = mkdtemp(shm);
    if (!d)
        d = mkdtemp(tmp);
    if (!d)
        abort();
    g_dir = d;
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    if (!freopen("/dev/null", "w", stdout))
        abort();
    qyp_set_ops(&g_ops);
    // Any code that can reach this hook must run inside run_to_end, which catches the throw.
    fput_exit_hook = [](int status) { throw ProcessEnded{status}; };
}

void run_to_end(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ProcessEnded &) {
    }
}

const char *work_dir() { return g_dir.c_str(); }

} // namespace qyfuzz
