// The toolkit's front end: the command context every handler receives, the
// command table, the small argument parsers and the silence timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <net/if.h>

#define QYTOOL_VERSION "1.0-1"

// Device word kinds.
enum qytool_dev_kind : uint8_t {
    QYTOOL_DEV_INVALID = 0,
    QYTOOL_DEV_NIC = 1,
    QYTOOL_DEV_BDF = 2,
};

struct qytool_cmd_ctx {
    char *dev;            // device word: an interface name or a PCI address
    int ioctl_fd;         // datagram socket for interface ioctls
    struct ifreq ifr;     // name = device word; data = tools message in progress
    int argc;             // words after the device word
    char **argv;          // those words, null-terminated
    int genl_fd;          // generic-netlink socket of the card events
    uint32_t pid;         // netlink port id, sent in every tools message
    uint8_t dev_kind;     // qytool_dev_kind
    uint16_t os_type;     // card OS type (PCI road)
};
static_assert(sizeof(qytool_cmd_ctx) == 88, "command context layout");

typedef int (*qytool_cmd_handler)(qytool_cmd_ctx *ctx);

struct qytool_cmd_option {
    const char *names;      // aliases separated by "|"
    uint64_t no_device;     // low byte 1: the command takes no device word
    qytool_cmd_handler handler;
    const char *help;
    uint64_t spare;
};
static_assert(sizeof(qytool_cmd_option) == 40, "command row layout");

#define QYTOOL_ARGS_ROWS 29
extern const qytool_cmd_option args[QYTOOL_ARGS_ROWS];
extern qytool_cmd_ctx *g_cmd_context;

// Counters of messages exchanged with the card; the silence timer compares
// them between ticks. Written by the receive paths, read by the timer.
struct qytool_chl_txrx_stat {
    std::atomic<uint32_t> tx;
    std::atomic<uint32_t> rx;
};
extern qytool_chl_txrx_stat gt_chl_txrx_stat;
qytool_chl_txrx_stat *qytool_get_chl_txrx_stat(void);

typedef void (*qytool_silence_fn)(uint64_t arg);
struct silence_cb_data {
    std::atomic<qytool_silence_fn> fn;
    std::atomic<uint64_t> arg;
};
extern silence_cb_data g_silence_cb;

// Entry of the program (what the executable's main calls).
int qytool_main(int argc, char **argv);

int qytool_init(int argc, char **argv);
int find_option(const char *word);
qytool_cmd_ctx *qytool_get_cmd_ctx(void);
int qytool_show_usage(qytool_cmd_ctx *ctx);
void qytool_opts_show_usage(const char *help);
int qytool_show_version(qytool_cmd_ctx *ctx);
int qytool_shell(qytool_cmd_ctx *ctx);
[[noreturn]] void exit_bad_args(void);
void qytool_release_fd_lock(void);
void fw_get_build_info(void);

long get_int_range(const char *str, int base, long min, long max);
unsigned long get_uint_range(const char *str, int base, unsigned long max);
uint32_t get_u32(const char *str, int base);
int get_int(const char *str, int base);

struct generic_cmdline_option {
    const char *name;
    uint32_t type;
    void *value;
    void *spare;
    uint32_t flag_bits;
    uint32_t *seen;
};
void parse_generic_cmdline(qytool_cmd_ctx *ctx, int *changed, const generic_cmdline_option *opts,
                           int nopts);
int parse_hex_u32_bitmap(const char *hex, unsigned nbits, uint32_t *bitmap);
uint16_t cpu_to_be16(uint16_t v);
int linux_version_code(void);
int send_ioctl(qytool_cmd_ctx *ctx, void *cmd);
int qy_send_ioctl(qytool_cmd_ctx *ctx, void *msg);
int do_gset(qytool_cmd_ctx *ctx);

// The end of the process: only the main thread ends it. qytool_end on the
// main thread runs the command's finisher and exits with the status; on any
// other thread it asks the main thread to do so (the first status asked for
// counts) and parks the caller. The main thread takes a request up in
// qytool_end_wait (its wait for the card's events) or qytool_end_check
// (called by its own waiting loops).
typedef void (*qytool_finish_fn)(int status);
void qytool_main_thread_mark(void);
void qytool_finisher_set(qytool_finish_fn fn);
// Around the shell: while in it, a request for the end wakes the main thread.
void qytool_main_in_shell(bool in_shell);
[[noreturn]] void qytool_end(int status);
bool qytool_end_requested(void);
void qytool_end_check(void);
[[noreturn]] void qytool_end_wait(void);

void qytool_regiser_silence_cb(qytool_silence_fn fn, uint64_t arg);
void qytool_create_timer_5s(void);
void timer_handler(void);

// Command handlers whose areas are not part of this program yet print this
// and end the process with status 1.
[[noreturn]] void qytool_cmd_not_available(const char *name);
