/*
 * Keeps the update's log in an atomic FILE pointer: init swaps a newly opened file in, close swaps
 * it out, and each log line loads it once and writes nothing when it is null. Each line starts
 * with a local-time stamp that has milliseconds. The file is opened for appending and is closed on
 * exec. The file also holds the send counters and an allocation helper that logs when it fails.
 */
#include "qytool_fw_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#ifndef QY_BUILD_USER
#define QY_BUILD_USER "unknown"
#endif
#ifndef QY_BUILD_HOST
#define QY_BUILD_HOST "unknown"
#endif

std::atomic<FILE *> fw_log_fp{nullptr};
upd_cnt_t upd_cnt;

std::string fw_get_cur_time(void)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tm_now;
    time_t secs = tv.tv_sec;
    if (!localtime_r(&secs, &tm_now))
        return "";
    char date[32] = "";
    std::string stamp = "[";
    if (strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm_now) == 0) {
        printf("strftime ret err");
        return stamp;
    }
    stamp += date;
    char ms[8];
    // ".%03ld]" takes five characters for any millisecond from 0 to 999, so 42 gives ".042]". Any
    // other length is only printed, and the stamp is still returned.
    int n = snprintf(ms, sizeof ms, ".%03ld]", long(tv.tv_usec / 1000));
    if (n != 5)
        printf("sprintf err retlen%d\n", n);
    return stamp + ms;
}

void fw_fflush(FILE *fp)
{
    if (fp)
        fflush(fp);
}

void fw_log_line(const char *fmt, ...)
{
    FILE *fp = fw_log_fp.load();
    if (!fp)
        return;
    va_list ap;
    va_start(ap, fmt);
    int ret = vfprintf(fp, fmt, ap);
    va_end(ap);
    if (ret < 0) {
        printf("fprintf err");
        fw_fflush(fp);
    }
}

// Opened without following links: the update runs as root in a directory
// others may write.
static FILE *fw_log_open(const char *path)
{
    int fd = open(path, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE *fp = fd >= 0 ? fdopen(fd, "a+") : nullptr;
    // When fdopen fails, no FILE owns the descriptor, so it is closed here rather than left open.
    if (!fp && fd >= 0)
        close(fd);
    return fp;
}

void fw_log_init(const qytool_cmd_ctx *ctx)
{
    char path[257] = "./fw_upd.log";
    if (ctx && ctx->dev) {
        // If the device name would overflow the 257-byte buffer, the plain "./fw_upd.log" is used
        // instead of a cut-off path.
        int n = snprintf(path, sizeof path, "./%s_%s", ctx->dev, "fw_upd.log");
        if (n < 0 || size_t(n) >= sizeof path) {
            printf("logpath create failed");
            snprintf(path, sizeof path, "./fw_upd.log");
        }
    }
    FILE *fp = fw_log_open(path);
    if (!fp) {
        printf("Cannot open file.");
        printf("\n");
        return;
    }
    // Calling init again replaces the open file and closes the old one, so the process holds only
    // one log file at a time.
    if (FILE *old = fw_log_fp.exchange(fp))
        fclose(old);
    FW_LOG_INFO("Compilation Date: %s Time %s\n", __DATE__, __TIME__);
    FW_LOG_INFO("Compilation Host: %s@%s\n", QY_BUILD_USER, QY_BUILD_HOST);
    fw_fflush(fp);
}

void fw_log_close(void)
{
    if (FILE *fp = fw_log_fp.exchange(nullptr))
        fclose(fp);
}

void show_upd_cnt(void)
{
    FW_LOG_INFO("tx_cnt:%u tx_err:%u\n", upd_cnt.tx_cnt.load(), upd_cnt.tx_err.load());
}

void *xmalloc(size_t size, const char *what)
{
    void *p = malloc(size);
    if (!p) {
        FW_LOG_ERR("malloc: %s size %ld error", what, long(size));
        printf("xmalloc: %s size %ld error", what, long(size));
    }
    return p;
}
