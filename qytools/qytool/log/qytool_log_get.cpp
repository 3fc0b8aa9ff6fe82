// The log command: card items arrive as log-data events and end with a
// finished event; host items are copied; the dated folder is archived.
#include "qytool_cmds.h"
#include "qytool_event.h"
#include "qytool_info.h"
#include "qytool_log.h"
#include "qytool_msg.h"
#include "qytool_mts.h"

#include "qy_platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A row with a path and no flash range or post-processing.
#define LOG_PATH(n, where, kind, path) {n, where, kind, path, 0, 0, 0, nullptr}

// where 0 is a card file, 1 a flash range given by mtd, offset and length, and 2 a host path. The
// where-10 row "all" covers only the rows above it (here 0..7). Rows after it are fetched only by
// name.
const log_location taln_log_location_cfg[TALN_LOG_ROWS] = {
    {"crash_dump", 1, 2, "", 6, 0x40000, 0x40000, nullptr},
    {"over_temper_record", 1, 2, "", 6, 0x88000, 0x5000, nullptr},
    {"qy_fw_bbx_m7", 1, 1, "", 6, 0, 0x80000, m7_black_box_get},
    LOG_PATH("qy_fw_bbx_rv", 0, 1, "/mnt/rsyslog"),
    LOG_PATH("qy_driver_kernel", 2, 0, "/var/log/messages"),
    LOG_PATH("qy_driver_dpdk", 2, 0, "/var/log/openvswitch/ovs-vswitchd.log"),
    LOG_PATH("qy_driver_npsdk", 2, 0, "/var/log/npsdk"),
    LOG_PATH("qytool", 2, 0, "/var/log/qytool"),
    LOG_PATH("all", 10, 10, ""),
    {"boot_ctrl", 1, 1, "", 0, 0x1000, 0x1000, nullptr},
    {"qypkg_info", 1, 1, "", 0, 0xF000, 0x1000, nullptr},
    {"opensbi0", 1, 1, "", 0, 0x100000, 0x2000, nullptr},
    {"opensbi1", 1, 1, "", 1, 0x100000, 0x2000, nullptr},
    {"board_cfg", 1, 1, "", 2, 0x100000, 0x80000, nullptr},
    {"bl1", 1, 1, "", 0, 0x10000, 2000, nullptr},
    LOG_PATH("cap_ram0", 0, 0, "/home/ram0.txt"),
    LOG_PATH("cap_ram1", 0, 0, "/home/ram1.txt"),
    LOG_PATH("cap_err", 0, 0, "/home/cap_err.txt"),
};

// Here "all" is row 9, covering rows 0..8.
const log_location rumo_log_location_cfg[RUMO_LOG_ROWS] = {
    {"crash_dump", 1, 2, "", 0, 0x67A0000, 0x40000, nullptr},
    {"over_temper_record", 1, 2, "", 0, 0x67E8000, 0x5000, nullptr},
    {"qy_fw_bbx_m7", 1, 1, "", 0, 0x6760000, 0x80000, m7_black_box_get},
    {"qy_fw_bbx_rv", 1, 1, "", 0, 0x6860000, 0x400000, nullptr},
    LOG_PATH("qy_ras_log", 0, 0, "/mnt/ras"),
    LOG_PATH("qy_driver_kernel", 2, 0, "/var/log/messages"),
    LOG_PATH("qy_driver_dpdk", 2, 0, "/var/log/openvswitch/ovs-vswitchd.log"),
    LOG_PATH("qy_driver_npsdk", 2, 0, "/var/log/npsdk"),
    LOG_PATH("qytool", 2, 0, "/var/log/qytool"),
    LOG_PATH("all", 10, 10, ""),
    {"boot_ctrl", 1, 1, "", 0, 0x1000, 0x1000, nullptr},
    {"qypkg_info", 1, 1, "", 0, 0xF000, 0x1000, nullptr},
    {"opensbi0", 1, 1, "", 0, 0x100000, 0x2000, nullptr},
    {"opensbi1", 1, 1, "", 0, 0x3100000, 0x2000, nullptr},
    {"board_cfg", 1, 1, "", 2, 0x6100000, 0x80000, nullptr},
    {"bl1", 1, 1, "", 0, 0x10000, 2000, nullptr},
};

namespace {

// The collection's state: written by the main thread before a request is
// sent and by the receive thread while the item's events arrive; read by the
// silence check on the timer thread. Every access holds log_lock().
struct log_save_info {
    // The size the card announced for the file being received.
    uint32_t total_len = 0;
    // The file's size after the last write, taken from ftell rather than summed.
    uint32_t written_len = 0;
    char file_name[64] = "";
    char base_path[128] = "";
    // base_path plus the row name plus "/"; the folder that event files are created in.
    char item_path[128] = "";
    // item_path plus the event's file name; kept after closing so the post-processing step gets
    // the path.
    char file_path[128] = "";
    FILE *fp = nullptr;
    // Starts at 1, so the first item finds the machine idle. It is set to 0 when a card item is
    // armed, and set to the flag of the card's finished event.
    uint8_t finished = 1;
    // The row being collected; it chooses the post-processing function when a file completes.
    uint32_t item_idx = 0;
    // Armed only while a card item is awaited; a new arming has a new
    // generation, so a check begun for one item cannot end the next.
    uint8_t timer_open = 0;
    uint32_t arm_gen = 0;
};

log_save_info g_save;
// Read by LOG_DEBUG on any thread. It is swapped to null when the file is closed, so later debug
// lines go to stdout.
std::atomic<FILE *> log_get_fp{nullptr};

std::mutex &log_lock()
{
    static std::mutex *m = new std::mutex;   // outlives exit() from any thread
    return *m;
}

// TALN gets its own table; any other OS type gets the RUMO table.
const log_location *log_table(uint32_t *rows)
{
    if (qytool_qy_os_type_get() == QY_OS_TALN) {
        *rows = TALN_LOG_ROWS;
        return taln_log_location_cfg;
    }
    *rows = RUMO_LOG_ROWS;
    return rumo_log_location_cfg;
}

FILE *debug_out() { FILE *fp = log_get_fp.load(); return fp ? fp : stdout; }

#define LOG_DEBUG(fmt, ...)                                                                              \
    do {                                                                                                 \
        if (fprintf(debug_out(), "log_get_debug: [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__) < 0) \
            printf("fprintf err");                                                                       \
    } while (0)

// The exchange ensures the debug file is handed to close at most once, whichever thread ends the
// process.
void log_get_finish(int)
{
    qytool_info_file_fclose(log_get_fp.exchange(nullptr));
    qytool_release_fd_lock();
}

[[noreturn]] void qytool_log_get_exit_func(int status)
{
    qytool_finisher_set(log_get_finish);
    qytool_end(status);
}

// Opened before any request, so the debug lines of later steps reach the file.
void qytool_log_get_fp_init()
{
    FILE *fp = qytool_info_file_fopen(qyp_log_dir(), "log_get_debug.log");
    log_get_fp.store(fp);
    qytool_debug_info_header(fp, "log get");
}

// Runs one program with its words (no shell); prints the failure with the
// command line as text.
int run_words(const char *fn, const std::vector<std::string> &words)
{
    std::vector<const char *> argv;
    std::string line;
    for (const auto &w : words) {
        argv.push_back(w.c_str());
        // The joined line is only for the failure message; the program gets the words unsplit.
        line += (line.empty() ? "" : " ") + w;
    }
    argv.push_back(nullptr);
    fflush(stdout);
    if (qyp_run_program(argv.data(), nullptr) != 0) {
        printf("log_get_err: [%s][%d] '%s' failed!\n", fn, __LINE__, line.c_str());
        return 1;
    }
    return 0;
}

// A name the card gives is used only as a plain file name in the item folder.
bool plain_file_name(const char *name)
{
    // Rejects an empty name, any slash, any "..", even inside a name such as "a..b", and ".".
    return *name && !strchr(name, '/') && !strstr(name, "..") && strcmp(name, ".") != 0;
}

struct current_time { int year = 0, mon = 0, day = 0, hour = 0, min = 0, sec = 0; };

current_time qytool_get_current_time_info()
{
    current_time t;
    time_t now = time(nullptr);
    // If time fails, every field stays 0. A time of 0, or a localtime failure, gives a fixed stamp
    // instead.
    if (now == time_t(-1)) {
        printf("log_get_err: [%s][%d] time get failed!\n", __func__, __LINE__);
        return t;
    }
    struct tm tm_now;
    if (now == 0 || !localtime_r(&now, &tm_now))
        return current_time{2018, 1, 1, 0, 0, 1};
    return current_time{tm_now.tm_year + 1900, tm_now.tm_mon + 1, tm_now.tm_mday,
                        tm_now.tm_hour,        tm_now.tm_min,     tm_now.tm_sec};
}

// The folder is "jvqy_offload_<board>_<YYYYMMDDhhmmss>". base_path becomes "<save_path>/<folder>/"
// and must fit in 127 characters plus its terminator. A board type that is not a plain name fails.
int log_save_base_path_create(qytool_cmd_ctx *ctx, const char *save_path, char *folder, size_t folder_size)
{
    char board[32] = "";
    if (qytool_boardType_get_msg(ctx, board, sizeof board) != 0)
        return 1;
    // The card's text becomes part of a path: it must stay one plain name.
    if (!plain_file_name(board)) {
        printf("log_get_err: [%s][%d] board type '%s' is not a valid folder name!\n", __func__, __LINE__, board);
        return 1;
    }
    char prefix[64];
    snprintf(prefix, sizeof prefix, "jvqy_offload_%s", board);
    if (qytool_create_folder_name_with_date(prefix, folder, folder_size) != 0)
        return 1;
    std::lock_guard<std::mutex> g(log_lock());
    int n = snprintf(g_save.base_path, sizeof g_save.base_path, "%s/%s/", save_path, folder);
    if (n < 0 || size_t(n) >= sizeof g_save.base_path) {
        printf("log_get_err: [%s][%d] the save path '%s' is too long!\n", __func__, __LINE__, save_path);
        return 1;
    }
    return 0;
}

// The one-byte reply only says whether the card accepted the request. The data itself arrives
// later as events.
int qytool_log_get_send(qytool_cmd_ctx *ctx, const uint8_t *req)
{
    uint8_t answer = 0;
    qytool_req_result r = qytool_tools_request(ctx, req, LOG_REQ_LEN, &answer, 1, 1);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("log_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    if (answer != 0) {
        printf("log_get_err: [%s][%d] log get failed!\n", __func__, __LINE__);
        return 1;
    }
    LOG_DEBUG("log recv async, waiting...\n");
    return 0;
}

// Request layout: the type word and the where word. A card file then puts its path at 8, up to 127
// characters. A flash range puts mtd, offset and length at 8..19 and "<name>.txt" at 20, up to 63
// bytes. The zeroed request keeps both terminated.
int qytool_riscv_log_get(qytool_cmd_ctx *ctx, const log_location &row)
{
    uint8_t req[LOG_REQ_LEN] = {};
    uint32_t words[2] = {QYTOOL_REQ_LOG_GET, row.where};
    memcpy(req, words, sizeof words);
    if (row.where == LOG_WHERE_CARD_FILE) {
        snprintf(reinterpret_cast<char *>(req + 8), 128, "%s", row.path);
    } else {
        uint32_t range[3] = {row.mtd, row.offset, row.length};
        memcpy(req + 8, range, sizeof range);
        std::string file = std::string(row.name) + ".txt";
        memcpy(req + 20, file.c_str(), std::min<size_t>(file.size(), 63));
    }
    std::string item_path;
    {
        std::lock_guard<std::mutex> g(log_lock());
        item_path = std::string(g_save.base_path) + row.name + "/";
    }
    // The item path must fit item_path, 127 characters plus its terminator.
    if (item_path.size() >= sizeof g_save.item_path) {
        printf("log_get_err: [%s][%d] Failed to create directory %s\n", __func__, __LINE__, item_path.c_str());
        return 1;
    }
    if (qytool_mkdirs(item_path.c_str()) != 0) {
        printf("log_get_err: [%s][%d] Failed to create directory %s\n", __func__, __LINE__, item_path.c_str());
        return 1;
    }
    {
        // Arming happens before the send, because events may arrive as soon as the request is out.
        // Bumping arm_gen voids a silence check still counting for the previous item.
        std::lock_guard<std::mutex> g(log_lock());
        snprintf(g_save.item_path, sizeof g_save.item_path, "%s", item_path.c_str());
        g_save.fp = nullptr;
        g_save.file_name[0] = '\0';
        g_save.finished = 0;
        g_save.timer_open = 1;
        g_save.arm_gen++;
    }
    return qytool_log_get_send(ctx, req);
}

// A missing source is only reported, and 0 lets the collection go on. For a directory, each entry
// whose name does not begin with '.' is copied in sorted order. An empty one copies nothing. "--"
// keeps names starting with '-' from being read as options.
int host_log_file_process(const std::string &src, const char *target)
{
    struct stat st;
    if (stat(src.c_str(), &st) != 0) {
        printf("log_get_info: [%s][%d] %s maybe not exist, please check!\n", __func__, __LINE__, src.c_str());
        return 0;
    }
    std::vector<std::string> words = {"cp", "-r", "--"};
    if (S_ISREG(st.st_mode)) {
        words.push_back(src);
    } else if (S_ISDIR(st.st_mode)) {
        DIR *d = opendir(src.c_str());
        if (!d) {
            printf("log_get_err: [%s][%d] '%s' failed!\n", __func__, __LINE__, src.c_str());
            return 1;
        }
        std::vector<std::string> names;
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
        if (names.empty())
            return 0;
        std::sort(names.begin(), names.end());
        for (const auto &n : names)
            words.push_back(src + "/" + n);
    } else {
        printf("log_get_err: [%s][%d] %s is neither a regular file nor a directory!\n", __func__, __LINE__,
               src.c_str());
        return 1;
    }
    words.push_back(target);
    return run_words(__func__, words);
}

// Where a host item is on this machine: the toolkit's own log folder is
// wherever the platform keeps it; other paths are under the platform's root.
std::string host_item_path(const char *path)
{
    static const char own[] = "/var/log/qytool";
    // The prefix matches only a whole path component. "/var/log/qytool/x" maps to qyp_log_dir()
    // followed by "/x", while "/var/log/qytoolx" goes to qyp_path.
    if (strncmp(path, own, sizeof own - 1) == 0 && (path[sizeof own - 1] == '\0' || path[sizeof own - 1] == '/'))
        return std::string(qyp_log_dir()) + (path + sizeof own - 1);
    return qyp_path(path);
}

int qytool_local_host_log_get(const log_location &row)
{
    char target[128];
    {
        std::lock_guard<std::mutex> g(log_lock());
        // base_path already ends in '/'. A target that does not fit is emptied and reported as a
        // failure.
        int n = snprintf(target, sizeof target, "%s%s", g_save.base_path, row.name);
        if (n < 0 || size_t(n) >= sizeof target)
            target[0] = '\0';
    }
    if (!target[0] || qytool_mkdirs(target) != 0) {
        printf("log_get_err: [%s][%d] Failed to create %s\n", __func__, __LINE__, target);
        return 1;
    }
    // The toolkit's own debug file may be among the files copied: what this
    // collection wrote so far must be in it first.
    FILE *own = log_get_fp.load();
    if (own && fflush(own) != 0)
        printf("log_get_err: [%s][%d] fflush failed!\n", __func__, __LINE__);
    return host_log_file_process(host_item_path(row.path), target);
}

int qytool_log_get_precess(qytool_cmd_ctx *ctx, const log_location &row)
{
    // Any where value other than 0 or 1 is treated as a host item.
    if (row.where == LOG_WHERE_CARD_FILE || row.where == LOG_WHERE_CARD_FLASH)
        return qytool_riscv_log_get(ctx, row);
    return qytool_local_host_log_get(row);
}

// wait_unsent: wait for an item whose request failed (the silence exit then
// ends the command); without it such an item ends the wait at once.
void qytool_log_get_state_machine(qytool_cmd_ctx *ctx, const log_location *table, uint32_t idx, bool wait_unsent)
{
    // Host items never clear finished, so their wait ends at the first check. A card request that
    // fails after arming, with wait_unsent set, leaves the item armed. The silence check then ends
    // the process once five seconds pass with no traffic. A failure before arming keeps finished
    // at 1.
    bool idle;
    {
        std::lock_guard<std::mutex> g(log_lock());
        idle = g_save.finished != 0;
        if (idle)
            g_save.item_idx = idx;
    }
    if (idle && qytool_log_get_precess(ctx, table[idx]) != 0 && !wait_unsent) {
        std::lock_guard<std::mutex> g(log_lock());
        g_save.finished = 1;
        g_save.timer_open = 0;
        return;
    }
    // Not idle means an earlier item is still receiving; that item is waited for instead.
    if (!idle)
        printf("log_get_err: [%s][%d] machine fatal error!\n", __func__, __LINE__);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(log_lock());
            if (g_save.finished) {
                g_save.timer_open = 0;
                return;
            }
        }
        // The silence callback may have given the collection up meanwhile.
        qytool_end_check();
        qyp_sleep_s(1);
    }
}

struct log_words {
    const char *item;
    const char *save_path;
};

// The first word names a table row. The optional second word is the save path, by default
// "jvqy_log" relative to the working directory. A missing first word ends the process with 1.
log_words qytool_log_get_args_parse(qytool_cmd_ctx *ctx)
{
    if (ctx->argc < 1 || !ctx->argv || !ctx->argv[0]) {
        printf("log_get_err: [%s][%d] the parameter of log get is NULL\n", __func__, __LINE__);
        printf("log_get_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    log_words w{ctx->argv[0], LOG_DEFAULT_SAVE_PATH};
    if (ctx->argc < 2 || !ctx->argv[1])
        printf("log_get_err: [%s][%d] the parameter of log save path is empty , set default path be %s\n", __func__,
               __LINE__, LOG_DEFAULT_SAVE_PATH);
    else
        w.save_path = ctx->argv[1];
    return w;
}

// Steps shared by the command and the BL1 fetch: debug file, dated folder,
// the item's row. Ends the process on failure.
uint32_t log_get_prepare(qytool_cmd_ctx *ctx, const log_words &w, bool silence, char *folder, size_t folder_size,
                         const log_location **table)
{
    // The silence check is registered only for the log command. The returned index is the first
    // row whose name equals the item, "all" included. An unknown name ends the process.
    qytool_log_get_fp_init();
    if (silence)
        qytool_regiser_silence_cb(log_get_silence_proc, 0);
    if (log_save_base_path_create(ctx, w.save_path, folder, folder_size) != 0)
        qytool_log_get_exit_func(1);
    uint32_t rows;
    *table = log_table(&rows);
    for (uint32_t i = 0; i < rows; ++i)
        if (strcmp((*table)[i].name, w.item) == 0)
            return i;
    printf("log_get_err: [%s][%d] no log_info of %s\n", __func__, __LINE__, w.item);
    qytool_log_get_exit_func(1);
}

void log_get_run(qytool_cmd_ctx *ctx, const log_location *table, uint32_t idx, bool wait_unsent)
{
    printf("log_get_info: [%s][%d] log get request start send, waiting...\n", "qytool_log_get", __LINE__);
    if (table[idx].where != LOG_WHERE_ALL) {
        qytool_log_get_state_machine(ctx, table, idx, wait_unsent);
        return;
    }
    // Rows are taken in table order, each finishing before the next starts.
    for (uint32_t i = 0; i < idx; ++i)
        qytool_log_get_state_machine(ctx, table, i, wait_unsent);
}

// It runs on the receive path with the lock held, so item_idx is read under it. Post-processing
// such as the M7 extraction also holds the lock while it works.
void qytool_log_post_process(const char *path)
{
    uint32_t rows;
    const log_location *table = log_table(&rows);
    uint32_t idx = g_save.item_idx;
    if (idx < rows && table[idx].post_process && table[idx].post_process(path) != 0)
        printf("log_get_err: [%s][%d] the log_post_process error of %s\n", __func__, __LINE__, path);
}

// Closes the open file, reporting a failure; the caller holds the lock.
void close_current_locked(const char *fn)
{
    if (g_save.fp && fclose(g_save.fp) != 0)
        printf("log_get_err: [%s][%d] fclose failed!\n", fn, __LINE__);
    g_save.fp = nullptr;
}

// The caller holds the lock. written_len is the file's whole size after the write, so it includes
// any bytes the file held before it was opened for appending. On failure the file is closed, so
// the next event reopens it.
int qytool_log_get_fwrite(const uint8_t *data, uint32_t len)
{
    const char *failed = nullptr;
    long end = -1;
    if (fwrite(data, 1, len, g_save.fp) != len)
        failed = "fwrite failed!";
    else if (fflush(g_save.fp) != 0)
        failed = "fflush failed!";
    else if (fseek(g_save.fp, 0, SEEK_END) != 0)
        failed = "fseek failed!";
    else if ((end = ftell(g_save.fp)) < 0)
        failed = "ftell failed!";
    if (failed) {
        printf("log_get_err: [%s][%d] %s\n", __func__, __LINE__, failed);
        printf("qytools_dbg: [%s][%d] err_handle\n", __func__, __LINE__);
        close_current_locked(__func__);
        return -1;
    }
    g_save.written_len = uint32_t(end);
    return 0;
}

// Opens the event's file in the item folder for appending; the caller holds the lock.
int open_event_file_locked(const char *name)
{
    // O_NOFOLLOW makes the open fail when the final component is a symbolic link. O_APPEND adds to
    // an existing file. A name that is not plain, or a path that does not fit, returns -4.
    // file_name is recorded only on success, so the next event of that name tries again.
    close_current_locked(__func__);
    int n = snprintf(g_save.file_path, sizeof g_save.file_path, "%s%s", g_save.item_path, name);
    int fd = -1;
    if (plain_file_name(name) && n > 0 && size_t(n) < sizeof g_save.file_path)
        fd = open(g_save.file_path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    g_save.fp = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (!g_save.fp) {
        if (fd >= 0)
            close(fd);
        printf("log_get_err: [%s][%d] fopen err %s", "qytool_log_async_recv_process", __LINE__, g_save.file_path);
        printf("\n");
        return -4;
    }
    snprintf(g_save.file_name, sizeof g_save.file_name, "%s", name);
    return 0;
}

} // namespace

FILE *log_get_debug_file(void) { return log_get_fp.load(); }

int qytool_create_folder_name_with_date(const char *prefix, char *buf, size_t size)
{
    current_time t = qytool_get_current_time_info();
    int n = snprintf(buf, size, "%s_%04d%02d%02d%02d%02d%02d", prefix, t.year, t.mon, t.day, t.hour, t.min, t.sec);
    // Returns 1 when the name was cut to fit buf.
    return n > 0 && size_t(n) < size ? 0 : 1;
}

// Event layout: a 64-byte name at 4, the file's total size at 68, this chunk's length at 76, and
// the data from 80. A total of 0 is ignored. A name different from the open file's switches files
// before the length checks run.
int qytool_log_async_recv_process(const uint8_t *data, uint16_t len)
{
    if (len < LOG_RECV_HEAD_LEN) {
        printf("log_get_err: [%s][%d] buffer_len %d smaller than sizeof(struct qytool_log_recv_msg) %d, error!\n",
               __func__, __LINE__, int(len), LOG_RECV_HEAD_LEN);
        return 1;
    }
    uint32_t total, data_len;
    memcpy(&total, data + 68, 4);
    memcpy(&data_len, data + 76, 4);
    if (total == 0)
        return 0;
    char name[64];
    qytool_copy_field(name, sizeof name, data + 4, 64);

    std::lock_guard<std::mutex> g(log_lock());
    if (!g_save.fp || strcmp(name, g_save.file_name) != 0) {
        int ret = open_event_file_locked(name);
        if (ret != 0)
            return ret;
    }
    g_save.total_len = total;
    if (data_len > LOG_RECV_DATA_MAX) {
        printf("log_get_err: [%s][%d] error, data len=%d is larger than %ld!\n", __func__, __LINE__, int(data_len),
               long(LOG_RECV_DATA_MAX));
        return 1;
    }
    // The data must lie within what arrived.
    if (data_len > uint32_t(len - LOG_RECV_HEAD_LEN)) {
        printf("log_get_err: [%s][%d] error, data len=%u is larger than the %d bytes received!\n", __func__, __LINE__,
               data_len, int(len - LOG_RECV_HEAD_LEN));
        return 1;
    }
    if (qytool_log_get_fwrite(data + LOG_RECV_HEAD_LEN, data_len) != 0) {
        printf("log_get_err: [%s][%d] qytool_log_get_fwrite failed!, ret = %d.\n", __func__, __LINE__, -1);
        return 1;
    }
    // A file completes when its size reaches the announced total. For example, a total of 20000
    // arriving as 11920 and then 8080 bytes closes after the second chunk.
    if (g_save.written_len == g_save.total_len) {
        LOG_DEBUG("%s write finished!\n", g_save.file_name);
        close_current_locked(__func__);
        qytool_log_post_process(g_save.file_path);
        g_save.file_path[0] = '\0';
        g_save.file_name[0] = '\0';
    }
    return 0;
}

// Layout: a 16-bit result at 4 and the finished flag at 6. Only the flag drives the wait, and a
// zero flag keeps it going. The result is just logged.
int qytool_log_get_finish_process(const uint8_t *data, uint16_t len)
{
    if (len < LOG_FINISHED_LEN) {
        printf("log_get_err: [%s][%d] buffer_len %d smaller than sizeof(struct qytool_log_get_finished_msg) %d, "
               "error!\n",
               __func__, __LINE__, int(len), LOG_FINISHED_LEN);
        return 1;
    }
    uint16_t result;
    memcpy(&result, data + 4, 2);
    uint8_t flag = data[6];
    LOG_DEBUG("log_get_finished_msg->log_get_result = %d\n", int(result));
    LOG_DEBUG("log_get_finished_msg->log_get_finished = %d\n", int(flag));
    std::lock_guard<std::mutex> g(log_lock());
    g_save.finished = flag;
    return 0;
}

// Samples both traffic counters, sleeps five seconds without the lock, then ends the process with
// 1. That happens only if the same arming is still open and neither counter moved.
void log_get_silence_proc(uint64_t)
{
    uint32_t gen;
    {
        std::lock_guard<std::mutex> g(log_lock());
        if (!g_save.timer_open)
            return;
        gen = g_save.arm_gen;
    }
    qytool_chl_txrx_stat *live = qytool_get_chl_txrx_stat();
    uint32_t tx = live->tx.load(), rx = live->rx.load();
    qyp_sleep_s(5);
    // Checked again under the lock: a host copy or the archive step that
    // began meanwhile has disarmed the exit. The lock is let go before the
    // end is asked for: the main thread takes it on its way out.
    {
        std::lock_guard<std::mutex> g(log_lock());
        if (!g_save.timer_open || g_save.arm_gen != gen || live->tx.load() != tx || live->rx.load() != rx)
            return;
    }
    printf("log_get_info: [%s][%d] is called, check file '%s/%s'!\n", __func__, __LINE__, "/var/log/qytool",
           "log_get_debug.log");
    qytool_log_get_exit_func(1);
}

// -C makes the archive hold the folder under its relative name as "<save_path>/<folder>.tar.gz".
// The folder is removed only after tar succeeds, and the removal's result is returned.
int qytool_compressFile(const char *save_path, const char *folder)
{
    std::string dir = std::string(save_path) + "/" + folder;
    if (run_words(__func__, {"tar", "-zcf", dir + ".tar.gz", "-C", save_path, "--", folder}) != 0)
        return 1;
    printf("log_get_info: [%s][%d] The log has been saved to '%s/%s.tar.gz'.\n", __func__, __LINE__, save_path, folder);
    return run_words(__func__, {"rm", "-r", "--", dir});
}

int qytool_log_get(qytool_cmd_ctx *ctx)
{
    log_words w = qytool_log_get_args_parse(ctx);
    char folder[64];
    const log_location *table;
    uint32_t idx = log_get_prepare(ctx, w, true, folder, sizeof folder, &table);
    log_get_run(ctx, table, idx, true);
    {
        std::lock_guard<std::mutex> g(log_lock());
        // Disarmed before archiving, so a long tar run cannot be taken as silence by the timer
        // thread.
        g_save.timer_open = 0;
    }
    int ret = qytool_compressFile(w.save_path, folder);
    printf("log_get_info: [%s][%d] log get finish.\n", __func__, __LINE__);
    // A collection whose archive could not be made has not been collected.
    qytool_log_get_exit_func(ret == 0 ? 0 : 1);
}

// No silence check is registered, a failed request ends the wait at once, and nothing is archived.
// The debug file is closed here and 0 returned whatever happened. Fetched files stay in the dated
// folder that qytool_log_base_path names.
int qytool_log_get_bl1(qytool_cmd_ctx *ctx)
{
    log_words w = qytool_log_get_args_parse(ctx);
    char folder[64];
    const log_location *table;
    uint32_t idx = log_get_prepare(ctx, w, false, folder, sizeof folder, &table);
    log_get_run(ctx, table, idx, false);
    qytool_info_file_fclose(log_get_fp.exchange(nullptr));
    return 0;
}

// Read without the lock; it holds the folder only after log_get_prepare has run.
const char *qytool_log_base_path(void) { return g_save.base_path; }
