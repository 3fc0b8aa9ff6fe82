/*
 * Supplies the default Linux implementation of a table of platform operations (sockets, ioctl,
 * netlink, program runs, sleeps, the clock and threads) and a process-wide pointer to the table in
 * use. Callers reach the OS through qyp_ops(), while qyp_set_ops swaps in another table and null
 * restores the system one. Whether sleeps are punctual is a per-thread flag set by
 * qyp_punctual_sleeps. qyp_path prefixes a path with the active table's root.
 */
#include "qy_platform.h"

#include <sched.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/netlink.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

int sys_socket(int d, int t, int p) { return ::socket(d, t, p); }
int sys_close(int fd) { return ::close(fd); }
int sys_ioctl(int fd, unsigned long r, void *a) { return ::ioctl(fd, r, a); }

// Binds to the given netlink port id. A port of 0 lets the kernel choose one.
int sys_nl_bind(int fd, uint32_t port)
{
    sockaddr_nl sa{};
    sa.nl_family = AF_NETLINK;
    sa.nl_pid = port;
    return ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
}

// The destination's nl_pid is left 0, which addresses the kernel.
ssize_t sys_nl_send(int fd, const void *buf, size_t len)
{
    sockaddr_nl sa{};
    sa.nl_family = AF_NETLINK;
    return ::sendto(fd, buf, len, 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
}

// sender becomes UINT32_MAX when the receive fails or the source address is short or not netlink.
ssize_t sys_nl_recv(int fd, void *buf, size_t len, uint32_t *sender)
{
    sockaddr_nl sa{};
    socklen_t sl = sizeof sa;
    ssize_t n = ::recvfrom(fd, buf, len, 0, reinterpret_cast<sockaddr *>(&sa), &sl);
    if (sender)
        *sender = (n >= 0 && sl >= sizeof sa && sa.nl_family == AF_NETLINK) ? sa.nl_pid : UINT32_MAX;
    return n;
}

// With an empty root, qyp_path returns its argument unchanged.
const char *sys_root() { return ""; }
const char *sys_log_dir() { return "/var/log/qytool"; }

// Returns the child's exit status. It returns -1 when the pipe, spawn or wait fails or the child
// ends by a signal. argv[0] is searched for in PATH. When out is given, the child's stdout is
// appended to it.
int sys_run_program(const char *const argv[], std::string *out)
{
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out) {
        // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto stdout clears that flag
        // on fd 1 only.
        if (pipe2(pipefd, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&fa);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
    }
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end, or the read loop would never see end of file.
    if (out)
        ::close(pipefd[1]);
    if (rc != 0) {
        if (out)
            ::close(pipefd[0]);
        return -1;
    }
    if (out) {
        char buf[4096];
        ssize_t n;
        // Retries on EINTR and stops at end of file or on any other read error.
        while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                out->append(buf, size_t(n));
        ::close(pipefd[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual machine's timer wakes a sleeper up to ~150 us late, which alone
// would halve the exchanges a 100 us poll allows. A thread that asked for
// punctual sleeps sleeps through the first half of a short wait and spins
// (yielding) through the rest; longer waits and other threads just sleep.
constexpr uint64_t kPunctualUs = 200;
thread_local bool t_punctual = false;

void sys_sleep_us(uint64_t us)
{
    if (us == 0)
        return;
    // The deadline is fixed before sleeping. For us = 100, the thread sleeps 50 us, then yields in
    // a loop until 100 us after start, and returns at once if the sleep overran.
    if (t_punctual && us <= kPunctualUs) {
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        const uint64_t end = uint64_t(start.tv_sec) * 1000000000u + uint64_t(start.tv_nsec) + us * 1000u;
        timespec half{0, long(us / 2) * 1000};
        while (nanosleep(&half, &half) != 0 && errno == EINTR) {
        }
        for (;;) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec) >= end)
                return;
            sched_yield();
        }
    }
    // For example, 1500000 us becomes 1 s plus 500000000 ns. Interrupted sleeps resume with the
    // time left.
    timespec ts{time_t(us / 1000000u), long(us % 1000000u) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint64_t sys_now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

int sys_thread_start(void *(*fn)(void *), void *arg)
{
    pthread_t t;
    if (pthread_create(&t, nullptr, fn, arg) != 0)
        return -1;
    // Detached, so the thread is never joined and its resources go when it exits.
    pthread_detach(t);
    return 0;
}

void sys_wait_forever()
{
    // pause returns after each handled signal, so the loop keeps the caller waiting for good.
    for (;;)
        pause();
}

// Positional aggregate initialisation: the entries must follow the field order of qy_platform_ops.
const qy_platform_ops system_ops = {
    "system",     sys_socket,   sys_close,       sys_ioctl,   sys_nl_bind,    sys_nl_send,
    sys_nl_recv,  sys_root,     sys_log_dir,     sys_run_program, sys_sleep_us, sys_now_ns,
    sys_thread_start, sys_wait_forever,
};

std::atomic<const qy_platform_ops *> current_ops{&system_ops};

} // namespace

const qy_platform_ops *qyp_ops() { return current_ops.load(std::memory_order_acquire); }
// The release store pairs with the acquire load in qyp_ops, so a table filled in before being set
// is seen whole by other threads.
void qyp_set_ops(const qy_platform_ops *ops) { current_ops.store(ops ? ops : &system_ops, std::memory_order_release); }
// Thread-local: it changes only the calling thread's sleeps.
void qyp_punctual_sleeps(bool on) { t_punctual = on; }
const qy_platform_ops *qyp_system_ops() { return &system_ops; }

// Joined with no separator, so a root of "/x" and "/etc/a" give "/x/etc/a".
std::string qyp_path(const char *abs_path)
{
    return std::string(qyp_ops()->sys_root()) + abs_path;
}
