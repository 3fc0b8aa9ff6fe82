// The reset command: the host driver says where the card sits, the card is
// told, its functions (or the switch port above it) leave the host, the root
// port's link goes down for the card's reset, comes up, and a rescan brings
// the function back.
#include "qytool_reset.h"

#include "qytool_cmds.h"
#include "qytool_info.h"
#include "qytool_mts.h"

#include "qy_platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// The two words of the request that qyvara_reset_msg_sendto_riscv sends to the card before any
// function leaves the host.
#define RESET_NOTICE_TYPE 8
#define RESET_NOTICE_DELAY 20000
// Offsets into the PCI Express capability, in the register syntax setpci takes: Link Control at
// +0x10 and Link Status at +0x12.
#define RESET_LINK_CTRL "CAP_EXP+0x10"
#define RESET_LINK_STATUS "CAP_EXP+0x12"
// Link Disable is bit 4 of Link Control. Data Link Layer Link Active is bit 13 of Link Status,
// which is how the loop sees the link go down or come up.
#define RESET_LINK_DISABLE 0x10u
#define RESET_DL_ACTIVE 0x2000u
// Size of the path and operand buffers. RESET_FMT refuses text that would not fit rather than
// cutting it short.
#define RESET_CMD_LEN 128

// Null until qytool_reset_fp_init opens the reset log. reset_debug writes to standard output while
// it is null, and qytool_reset_exit_func closes it and sets it back to null.
FILE *qytool_reset_fp;

#define RESET_ERR(fmt, ...) printf("qytool_reset_err: [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__)
#define RESET_INFO(fmt, ...) printf("qytool_reset_info: [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__)
#define RESET_DEBUG(fmt, ...) reset_debug("qytool_reset_debug: [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__)

// Debug lines go to the reset log when it is open, else to standard output.
static void reset_debug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void reset_debug(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int ret = vfprintf(qytool_reset_fp ? qytool_reset_fp : stdout, fmt, ap);
    va_end(ap);
    if (ret < 0)
        printf("fprintf err");
}

static void qytool_reset_fp_init(const char *dir, const char *file_name)
{
    qytool_reset_fp = qytool_info_file_fopen(dir, file_name);
}

static void qytool_reset_debug_header(FILE *fp, const char *title) { qytool_debug_info_header(fp, title); }

// Every exit of the reset command goes through here, so the log is closed, the lock is released
// and buffered output is flushed before the process ends.
[[noreturn]] static void qytool_reset_exit_func(int status)
{
    qytool_info_file_fclose(qytool_reset_fp);
    qytool_reset_fp = nullptr;
    qytool_release_fd_lock();
    fflush(stdout);
    exit(status);
}

// Formats into buf; false (after the message) when the text does not fit.
static bool reset_fmt(char *buf, size_t size, const char *func, int line, const char *fmt, ...)
    __attribute__((format(printf, 5, 6)));
static bool reset_fmt(char *buf, size_t size, const char *func, int line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text needs. With size 128, a 130-character path gives
    // n = 130 >= 128, so the truncated buffer is never used.
    if (n < 0 || size_t(n) >= size) {
        printf("qytool_reset_err: [%s][%d] snprintf error!\n", func, line);
        return false;
    }
    return true;
}
// sizeof buf only gives the buffer's size when buf is an array, so every caller passes a local
// char array.
#define RESET_FMT(buf, ...) reset_fmt(buf, sizeof buf, __func__, __LINE__, __VA_ARGS__)

// Domain 0, bus 0x81, device 0, function 0 gives "0000:81:00.0", the form sysfs and setpci use.
// Even four 8-digit fields fit in 48 bytes.
static std::string bdf_text(const pci_bdf *b)
{
    char t[48];
    snprintf(t, sizeof t, "%04x:%02x:%02x.%x", b->domain, b->bus, b->device, b->function);
    return t;
}

// Writes one short text into an existing sysfs attribute.
static bool sysfs_write(const char *abs_path, const char *text)
{
    std::string path = qyp_path(abs_path);
    // Without O_CREAT only an existing attribute can be written. O_NOFOLLOW refuses a symbolic
    // link as the last path component.
    int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t len = strlen(text);
    // A short write counts as failure, and so does a failing close. Sysfs can report the
    // attribute's error only at close.
    bool ok = write(fd, text, len) == ssize_t(len);
    return close(fd) == 0 && ok;
}

// Whole seconds since qyp_now_ns's origin. It is used only for the differences in the polling
// loops.
static uint64_t now_s(void) { return qyp_now_ns() / 1000000000u; }

static bool hex_digits(const char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!isxdigit(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

bool qytool_pci_name_parse(const char *name, pci_bdf *out)
{
    // A null name or one without a colon is not a device name.
    const char *colon = name ? strchr(name, ':') : nullptr;
    if (!colon)
        return false;
    // For "0000:81:00.0", dlen is 4 and the rest, ":81:00.0", is exactly 8 characters, so every
    // field is checked before any is converted.
    size_t dlen = size_t(colon - name);
    // domain: 4 to 8 digits, then "bb:dd.f"
    if (dlen < 4 || dlen > 8 || !hex_digits(name, dlen) || strlen(colon) != 8 || !hex_digits(colon + 1, 2) ||
        colon[3] != ':' || !hex_digits(colon + 4, 2) || colon[6] != '.' || !hex_digits(colon + 7, 1))
        return false;
    out->domain = uint32_t(strtoul(std::string(name, dlen).c_str(), nullptr, 16));
    out->bus = uint32_t(strtoul(std::string(colon + 1, 2).c_str(), nullptr, 16));
    out->device = uint32_t(strtoul(std::string(colon + 4, 2).c_str(), nullptr, 16));
    out->function = uint32_t(strtoul(colon + 7, nullptr, 16));
    // This gives domain 0, bus 0x81, device 0 and function 0. A device above 0x1f or a function
    // above 7 returns false even though out has already been filled.
    return out->function <= 7 && out->device <= 0x1f;
}

int qytool_device_info_get(qytool_cmd_ctx *ctx, reset_dev_info *info)
{
    memset(info, 0, sizeof *info);
    bool done;
    // The host driver fills info directly. The result is -2 when the message cannot be allocated
    // and another negative value when the ioctl fails, and done stays false when the kernel did
    // not complete the operation.
    int ret = qytool_driver_op(ctx, JVQY_TOOLS_OP_DEV_INFO, nullptr, 0, info, sizeof *info, &done);
    if (ret == -2) {
        RESET_ERR("malloc msg failed!\n");
        return 1;
    }
    if (ret < 0) {
        printf("qytools_err: [%s][%d] ioctl error, first, check if the driver of %s is qyvarane, ret=%d!\n",
               __func__, __LINE__, ctx->dev, ret);
        return 1;
    }
    if (!done) {
        RESET_ERR("dev_info_get msg ioctl to kernel failed!\n");
        return 1;
    }
    RESET_DEBUG("dev_info_get msg ioctl to kernel success.\n");
    return 0;
}

int qyvara_reset_msg_sendto_riscv(qytool_cmd_ctx *ctx)
{
    uint32_t req[2] = {RESET_NOTICE_TYPE, RESET_NOTICE_DELAY};
    uint32_t ans[2] = {};
    // Only a send failure is logged here. Any outcome other than an answer returns 1.
    qytool_req_result r = qytool_tools_request(ctx, req, sizeof req, ans, sizeof ans, sizeof ans);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        RESET_ERR("jvqy_tools_send_msg failed, ret=%d!\n", r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    // ans[0] is the card's status, and zero means the card accepted the request. ans[1] is then
    // only logged.
    if (ans[0] != 0) {
        RESET_ERR("qyvara_reset msg send to riscv failed!\n");
        return 1;
    }
    RESET_DEBUG("qyvara_reset msg send to riscv success, reset_delaytime = %d ms\n", int(ans[1]));
    return 0;
}

// The names in a directory other than "." and "..", in name order; false when it cannot be opened.
static bool dir_names(const char *abs_dir, std::vector<std::string> *names)
{
    DIR *d = opendir(qyp_path(abs_dir).c_str());
    if (!d)
        return false;
    while (dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names->emplace_back(e->d_name);
    closedir(d);
    // Sorting fixes the order in which functions are handled, whatever order readdir returns.
    std::sort(names->begin(), names->end());
    return true;
}

// Counts the entries under the root port's pci_bus directory, capped at QYTOOL_RESET_RP_BUS_MAX. A
// root port with none fails, so nothing is removed.
int rp_pcibus_get(const pci_bdf *rp, uint16_t *count)
{
    char dir[RESET_CMD_LEN];
    if (!RESET_FMT(dir, "/sys/bus/pci/devices/%s/pci_bus/", bdf_text(rp).c_str()))
        return 1;
    std::vector<std::string> names;
    if (!dir_names(dir, &names)) {
        RESET_ERR("Unable to open %s\n", dir);
        return 1;
    }
    *count = uint16_t(std::min<size_t>(names.size(), QYTOOL_RESET_RP_BUS_MAX));
    if (*count == 0) {
        RESET_ERR("the rp_pcibus nums of %s is 0, error!\n", bdf_text(rp).c_str());
        return 1;
    }
    return 0;
}

void pf_echo_vf_process(const char *name)
{
    char path[RESET_CMD_LEN * 2];
    if (!RESET_FMT(path, "/sys/bus/pci/devices/%s/sriov_numvfs", name))
        return;
    FILE *f = fopen(qyp_path(path).c_str(), "re");
    if (!f) {
        // A function without SR-IOV has no sriov_numvfs file. ENOENT is therefore silent, and only
        // other open errors are reported.
        if (errno != ENOENT)
            RESET_ERR("Error open file %s\n", path);
        return;
    }
    char line[32];
    bool got = fgets(line, sizeof line, f) != nullptr;
    if (fclose(f) != 0)
        RESET_ERR("fclose failed!\n");
    if (!got) {
        RESET_ERR("Error reading file %s\n", path);
        return;
    }
    // Base 0 accepts decimal text such as "4\n". With no VFs enabled there is nothing to write.
    if (strtoul(line, nullptr, 0) == 0)
        return;
    char cmd[RESET_CMD_LEN * 2];
    if (!RESET_FMT(cmd, "echo 0 > %s", path))
        return;
    // Writing 0 disables the VFs so their functions leave before the PF is removed.
    if (!sysfs_write(path, "0"))
        RESET_ERR("'%s' command error!\n", cmd);
}

// Whether a name is a function of the card's device (same domain, bus and
// device number): the numbers are compared, so 0000:81:00.0 never matches
// 10000:81:00.0.
static bool same_device(const std::string &name, const pci_bdf *pf)
{
    pci_bdf b;
    return qytool_pci_name_parse(name.c_str(), &b) && b.domain == pf->domain && b.bus == pf->bus &&
           b.device == pf->device;
}

// Every function of the card's device. Its VFs go first and take their
// directories with them (they may share the PF's device number), so the
// functions to remove are listed once they are gone; *removed counts what left.
int dev_all_remove(const pci_bdf *pf, int *removed)
{
    const char *dir = "/sys/bus/pci/devices/";
    std::vector<std::string> names;
    if (!dir_names(dir, &names)) {
        RESET_ERR("Failed to open %s\n", dir);
        return 1;
    }
    // First pass: only the VFs of matching functions are disabled. The directory is read again
    // afterwards, because the old list can still hold VFs that have gone.
    for (const std::string &name : names)
        if (same_device(name, pf))
            pf_echo_vf_process(name.c_str());
    names.clear();
    if (!dir_names(dir, &names)) {
        RESET_ERR("Failed to open %s\n", dir);
        return 1;
    }
    *removed = 0;
    for (const std::string &name : names) {
        if (!same_device(name, pf))
            continue;
        RESET_DEBUG("start to remove %s\n", name.c_str());
        char path[RESET_CMD_LEN];
        // The first failure returns at once, with *removed counting only the functions already
        // gone. The caller uses that count to decide whether the card must be brought back.
        if (!RESET_FMT(path, "/sys/bus/pci/devices/%s/remove", name.c_str()))
            return 1;
        if (!sysfs_write(path, "1")) {
            RESET_ERR("dev %s remove error!\n", name.c_str());
            return 1;
        }
        ++*removed;
    }
    // No matching function at all counts as failure, even though nothing was written.
    if (*removed == 0) {
        RESET_ERR("No device found, error!\n");
        return 1;
    }
    RESET_DEBUG("all dev remove finish!\n");
    return 0;
}

// Behind a switch, removing the switch's upstream port takes the card's functions below it out of
// the host along with it.
int swusp_remove(const pci_bdf *swusp)
{
    char path[RESET_CMD_LEN];
    if (!RESET_FMT(path, "/sys/bus/pci/devices/%s/remove", bdf_text(swusp).c_str()))
        return 1;
    if (!sysfs_write(path, "1")) {
        RESET_ERR("swusp %s remove error!\n", bdf_text(swusp).c_str());
        return 1;
    }
    RESET_INFO("swusp %s remove success.\n", bdf_text(swusp).c_str());
    return 0;
}

bool qytool_reset_hex16_parse(const char *text, uint16_t *value)
{
    const char *p = text;
    // Leading blanks are skipped, and the first character must be a hex digit, so empty output or
    // "-1" is refused.
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!isxdigit(static_cast<unsigned char>(*p)))
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long v = strtoul(p, &end, 16);
    // setpci's "2010\n" gives 0x2010. "12345" is refused because it is above 0xffff, and "20g0" is
    // refused because of the 'g'.
    if (errno != 0 || end == p || v > 0xffff || (*end != '\0' && *end != '\n' && *end != ' '))
        return false;
    *value = uint16_t(v);
    return true;
}

// setpci's output comes back through a pipe: no file is left in the working directory.
int pci_register_read(const pci_bdf *fn, const char *reg, const char *width, uint16_t *value)
{
    std::string addr = bdf_text(fn);
    char operand[64];
    // For example "CAP_EXP+0x12" with ".w" gives "CAP_EXP+0x12.w", a 16-bit read at that offset.
    if (!RESET_FMT(operand, "%s%s", reg, width))
        return 1;
    // argv is null-terminated. The output comes back in out, which is then parsed as one 16-bit
    // value.
    const char *argv[] = {"setpci", "-s", addr.c_str(), operand, nullptr};
    std::string out;
    int ret = qyp_run_program(argv, &out);
    if (ret != 0) {
        RESET_ERR("'setpci -s %s %s' run failed!\n", addr.c_str(), operand);
        return 1;
    }
    if (!qytool_reset_hex16_parse(out.c_str(), value)) {
        RESET_ERR("can not get (%s %s) reg_value from setpci, error!\n", addr.c_str(), operand);
        return 1;
    }
    return 0;
}

// Mode 1 takes the link down and mode 0 brings it up. The result is 3 when the link reached that
// state, 4 on timeout, 2 for a bad mode or a failed write, and 1 when a read or format fails.
int rp_link_set_and_status_query(const pci_bdf *rp, int mode)
{
    uint16_t ctrl, status;
    if (pci_register_read(rp, RESET_LINK_CTRL, ".w", &ctrl) != 0 ||
        pci_register_read(rp, RESET_LINK_STATUS, ".w", &status) != 0)
        return 1;
    uint16_t next;
    if (mode == 1) {
        RESET_DEBUG("disable before, rp link ctrl reg value=0x%x\n", ctrl);
        RESET_DEBUG("disable before, rp link status reg value=0x%x\n", status);
        next = uint16_t(ctrl | RESET_LINK_DISABLE);
    } else if (mode == 0) {
        // Clearing bit 4 keeps the other bits. For example, 0x0050 becomes 0x0040, just as disable
        // turned 0x0040 into 0x0050.
        next = uint16_t(ctrl & 0xffef);
    } else {
        RESET_ERR("rp link set para error , please check!\n");
        return 2;
    }
    std::string addr = bdf_text(rp);
    char operand[64];
    if (!RESET_FMT(operand, "%s.w=0x%x", RESET_LINK_CTRL, next))
        return 1;
    const char *argv[] = {"setpci", "-s", addr.c_str(), operand, nullptr};
    if (qyp_run_program(argv, nullptr) != 0) {
        RESET_ERR("rp link ctrl reg set faild!\n");
        return 2;
    }
    if (pci_register_read(rp, RESET_LINK_CTRL, ".w", &ctrl) != 0)
        return 1;
    if (mode == 1)
        RESET_DEBUG("disable after, rp link ctrl reg value=0x%x\n", ctrl);
    else
        RESET_DEBUG("enable after, rp link ctrl reg value=0x%x\n", ctrl);
    // The link state is read every QYTOOL_RESET_POLL_US until Link Active clears (mode 1) or sets
    // (mode 0). The loop gives up after QYTOOL_RESET_LINK_WAIT_S seconds.
    uint64_t start = now_s();
    for (;;) {
        if (pci_register_read(rp, RESET_LINK_STATUS, ".w", &status) != 0)
            return 1;
        if (mode == 1 && !(status & RESET_DL_ACTIVE)) {
            RESET_DEBUG("disable after, rp link status reg value=0x%x\n", status);
            RESET_INFO("rp %s has changed DL_NoActive state.\n", addr.c_str());
            return 3;
        }
        if (mode == 0 && (status & RESET_DL_ACTIVE)) {
            RESET_DEBUG("enable after, rp link status reg value=0x%x\n", status);
            RESET_INFO("rp %s has changed DL_Active state.\n", addr.c_str());
            return 3;
        }
        if (now_s() - start > QYTOOL_RESET_LINK_WAIT_S) {
            RESET_ERR("the rp link status reg value has not changed for a long time, err!\n");
            return 4;
        }
        qyp_sleep_us(QYTOOL_RESET_POLL_US);
    }
}

// Returns 1 when the directory can be opened and 0 otherwise. pci_rescan uses this to see whether
// the PF's sysfs entry is back.
int isDeviceExists(const char *dir)
{
    DIR *d = opendir(qyp_path(dir).c_str());
    if (!d)
        return 0;
    closedir(d);
    return 1;
}

int pci_rescan(const pci_bdf *pf, const char *dev)
{
    char dir[RESET_CMD_LEN];
    if (!RESET_FMT(dir, "/sys/bus/pci/devices/%s", bdf_text(pf).c_str()))
        return 1;
    RESET_DEBUG("%s device path: %s\n", dev, dir);
    RESET_INFO("start rescan device...\n");
    uint64_t start = now_s();
    // The rescan is written again on every round until the PF's directory appears or
    // QYTOOL_RESET_RESCAN_WAIT_S seconds have passed.
    for (;;) {
        if (!sysfs_write("/sys/bus/pci/rescan", "1")) {
            RESET_ERR("rescan error!\n");
            return 1;
        }
        if (isDeviceExists(dir)) {
            RESET_DEBUG("%s device path has exist, rescan finish!\n", dev);
            return 0;
        }
        if (now_s() - start > QYTOOL_RESET_RESCAN_WAIT_S) {
            RESET_ERR("the %s device path has not find for a long time, err!\n", dev);
            return 1;
        }
        qyp_sleep_us(QYTOOL_RESET_POLL_US);
    }
}

int qytool_qyvara_reset_process(qytool_cmd_ctx *ctx)
{
    qytool_reset_fp_init(qyp_log_dir(), "qytool_reset_debug.log");
    qytool_reset_debug_header(qytool_reset_fp, "qytool reset");
    // Only the exact arguments "level 3" are accepted.
    if (ctx->argc != 2 || strcmp(ctx->argv[0], "level") != 0 || strcmp(ctx->argv[1], "3") != 0) {
        RESET_ERR("error, the parameter of qyvara reset should be (qytool reset %s level 3), please check!\n",
                  ctx->dev);
        RESET_INFO("For more information run qytool -h\n");
        qytool_reset_exit_func(1);
    }
    reset_dev_info info;
    if (qytool_device_info_get(ctx, &info) != 0)
        qytool_reset_exit_func(1);
    RESET_DEBUG("dev_info, domain:bus:device.func = %s\n", bdf_text(&info.pf).c_str());
    RESET_DEBUG("rp_info, domain:bus:device.func = %s\n", bdf_text(&info.rp).c_str());
    // The card is told before any function leaves the host. If this fails, nothing has been
    // removed, so the command simply exits.
    if (qyvara_reset_msg_sendto_riscv(ctx) != 0)
        qytool_reset_exit_func(1);
    int removed = 0;
    int failed;
    if (info.behind_switch == 0) {
        uint16_t buses = 0;
        // With no switch, the root port must show a bus before the card's functions are removed.
        // If rp_pcibus_get fails, dev_all_remove is not called and removed stays 0.
        failed = rp_pcibus_get(&info.rp, &buses) != 0 || dev_all_remove(&info.pf, &removed) != 0;
    } else {
        failed = swusp_remove(&info.swusp) != 0;
        // The switch path removes a single port, so removed is 1 exactly when that removal
        // succeeded.
        removed = !failed;
    }
    // The link must actually reach the down state (result 3) before the card is given
    // QYTOOL_RESET_DOWN_TIME_S seconds to reset.
    if (!failed && rp_link_set_and_status_query(&info.rp, 1) != 3)
        failed = 1;
    if (!failed) {
        RESET_INFO("qyvara starts reset...\n");
        fflush(stdout);
        qyp_sleep_s(QYTOOL_RESET_DOWN_TIME_S);
    }
    // Once a function has left the host the card must not stay away: the
    // link comes up and the bus is rescanned before any failure is reported.
    if (failed && removed == 0)
        qytool_reset_exit_func(1);
    // This is reached on success, and on failure after at least one function was removed. In both
    // cases the link is enabled and the bus rescanned, and failed collects any error for the final
    // exit.
    if (rp_link_set_and_status_query(&info.rp, 0) != 3)
        failed = 1;
    if (pci_rescan(&info.pf, ctx->dev) != 0)
        failed = 1;
    if (failed)
        qytool_reset_exit_func(1);
    RESET_INFO("qyvara reset finish and success!\n");
    qytool_reset_exit_func(0);
}
