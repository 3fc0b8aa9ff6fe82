// The one seam between qytool and the outside world. Every socket, ioctl,
// netlink exchange, system path, program start, sleep and clock read of the
// toolkit goes through here, so tests can put the simulated card and a
// virtual clock in place of the system without touching the code above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct qy_platform_ops {
    const char *name;

    int (*socket)(int domain, int type, int protocol);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void *arg);
    // Netlink: bind to a port id, send to the kernel (port 0), receive one
    // message and report the sender's port id.
    int (*nl_bind)(int fd, uint32_t port_id);
    ssize_t (*nl_send)(int fd, const void *buf, size_t len);
    ssize_t (*nl_recv)(int fd, void *buf, size_t len, uint32_t *sender_port);

    // Prefix of /sys, /dev and /proc paths ("" on a real system).
    const char *(*sys_root)(void);
    // Directory of the toolkit's own log and info files.
    const char *(*log_dir)(void);

    // Runs argv[0] with the argument vector (no shell) and waits for it;
    // standard output is appended to *out when out is not null.
    // Returns the exit status, or -1 when the program could not be run.
    int (*run_program)(const char *const argv[], std::string *out);

    void (*sleep_us)(uint64_t us);
    uint64_t (*now_ns)(void);   // monotonic

    // Starts a detached thread; 0 on success.
    int (*thread_start)(void *(*fn)(void *), void *arg);
    // Parks the calling thread until another thread ends the process.
    void (*wait_forever)(void);
};

// The ops in force; the system's unless a test or the simulator replaced them.
const qy_platform_ops *qyp_ops();
void qyp_set_ops(const qy_platform_ops *ops);
const qy_platform_ops *qyp_system_ops();

// Short forms used by the toolkit's code.
inline int qyp_socket(int d, int t, int p) { return qyp_ops()->socket(d, t, p); }
inline int qyp_close(int fd) { return qyp_ops()->close(fd); }
inline int qyp_ioctl(int fd, unsigned long r, void *a) { return qyp_ops()->ioctl(fd, r, a); }
inline int qyp_nl_bind(int fd, uint32_t port) { return qyp_ops()->nl_bind(fd, port); }
inline ssize_t qyp_nl_send(int fd, const void *b, size_t l) { return qyp_ops()->nl_send(fd, b, l); }
inline ssize_t qyp_nl_recv(int fd, void *b, size_t l, uint32_t *sender) {
    return qyp_ops()->nl_recv(fd, b, l, sender);
}
inline void qyp_sleep_us(uint64_t us) { qyp_ops()->sleep_us(us); }
// The calling thread's short sleeps (up to 200 us) on the system platform end
// on time instead of whenever the timer wakes it up: the message channel's
// synchronous polls turn this on while they wait. Virtual sleeps are always on time.
void qyp_punctual_sleeps(bool on);
inline void qyp_sleep_s(unsigned s) { qyp_ops()->sleep_us(uint64_t(s) * 1000000u); }
inline uint64_t qyp_now_ns() { return qyp_ops()->now_ns(); }
inline int qyp_thread_start(void *(*fn)(void *), void *arg) { return qyp_ops()->thread_start(fn, arg); }
inline void qyp_wait_forever() { qyp_ops()->wait_forever(); }
inline int qyp_run_program(const char *const argv[], std::string *out) {
    return qyp_ops()->run_program(argv, out);
}
inline const char *qyp_log_dir() { return qyp_ops()->log_dir(); }

// A system path ("/sys/bus/pci/devices/...") under the platform's root.
std::string qyp_path(const char *abs_path);
