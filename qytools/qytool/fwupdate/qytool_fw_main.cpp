// The firmware update's driver: job choice, the state loop and its tables,
// the tick timers, the card's event 7, the progress bar, Ctrl-C and the
// three status jobs.
#include "qytool_fwupdate.h"

#include "qy_platform.h"
#include "qytool_bar_chan.h"
#include "qytool_cmds.h"
#include "qytool_fw_log.h"
#include "qytool_msg.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

upd_info_t upd_info;
fw_progress_bar progress_bar;
// Set only by the second Ctrl-C. The main loop checks it at the top of each pass and ends the
// process with status 1.
volatile sig_atomic_t fw_halt_requested = 0;

namespace {

// Status the process ends with in state 20: 0, or 1 when the job ended
// without doing what was asked (a refused update, a failed version query).
std::atomic<int> fw_finish_status{0};
// crc_err is cleared after a good read-back sum or after giving up. The erase and write counts
// only grow, so their limit of ten covers the whole run.
std::atomic<uint32_t> eraseerr{0}, write_err{0}, crc_err{0};
// The first Ctrl-C only sets this and prints a warning, so one stray press does not stop a flash
// write.
volatile sig_atomic_t ctrlCPressed = 0;

// A job row is chosen when the first word contains key and the argument count equals words. For
// example, "update_JVQY-FW-1.bin" contains ".bin", and with one argument it starts in
// UPD_PKG_PARSE.
struct fw_upd_args_cfg {
    char key[16];
    uint8_t words;
    uint8_t state;
};
const fw_upd_args_cfg fw_upd_args_cfg_tbl[] = {
    {".bin", 1, UPD_PKG_PARSE},
    {"version", 1, UPD_VER_GET},
    {"part", 1, UPD_BT_CTRL_GET},
    {"flash_cnt", 1, UPD_FLASH_CNT_GET},
};

struct fw_upd_fsm_cfg {
    char key[16];
    uint8_t state;
    void (*handler)(void);
};
// Each pass runs the first row whose state equals the current state and whose key appears in the
// first word. So the "bin" rows serve only package files, and UPD_WAIT, UPD_FINISH and UPD_FAIL
// have no handler.
const fw_upd_fsm_cfg fw_upd_fsm_cfg_tbl[] = {
    {"version", UPD_VER_GET, qytool_fw_ver_get},
    {"part", UPD_BT_CTRL_GET, qytool_fw_bt_ctrl_get},
    {"flash_cnt", UPD_FLASH_CNT_GET, qytool_fw_flash_cnt_get},
    {"bin", UPD_PKG_PARSE, qytool_fw_data_pack_parsing},
    {"bin", UPD_AUTH_SEND, qytool_get_upd_auth_sync},
    {"bin", UPD_PKG_INFO_SEND, qytool_qy_pkg_info_send},
    {"bin", UPD_REQ_SEND, qytool_fw_upd_req_send},
    {"bin", UPD_DATA_SEND, qytool_fw_data_sendto_riscv},
    {"bin", UPD_CRC_REQ, qytool_fw_upd_crc_req_send},
    {"bin", UPD_FW_END, qytool_fw_end_req},
};

// The timeout only marks the failure. The main loop then prints the failure text and ends with
// status 1 on its next pass.
void fw_timeout(const char *text)
{
    printf("%s\n", text);
    FW_LOG_INFO("%s\n", text);
    qytool_fw_fsm_set(UPD_FAIL);
}
void fw_erase_tim_cb(void) { fw_timeout("The firmware update failed due to a timeout while erasing the flash memory!"); }
void fw_read_tim_cb(void) { fw_timeout("The firmware update failed due to a timeout while reading the flash memory!"); }
void fw_scp_copy_tim_cb(void) { fw_timeout("The firmware update failed due to a timeout while copy scp to partition 1 !"); }

// Returns "" when there is no context or word, and strstr finds no table key in "", so no state
// row runs.
const char *first_word(void)
{
    qytool_cmd_ctx *ctx = upd_info.ctx;
    return ctx && ctx->argc > 0 && ctx->argv[0] ? ctx->argv[0] : "";
}

// Loops because write may take only part of the text. It stops at the first error or zero-byte
// write.
void fw_write_all(const char *text)
{
    size_t n = strlen(text);
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= size_t(w);
    }
}

// Only write(2) and flag stores here: the main thread does the rest.
void qytool_except_sig_proc(int)
{
    if (!ctrlCPressed) {
        ctrlCPressed = 1;
        fw_write_all("\r****Updating firmware... If you wish to exit, please try CTRL C one more time!****\n");
        return;
    }
    // The halt flag stays 1, so every later press only prints again.
    fw_write_all("\r****Updating firmware HALT!!****\n");
    fw_halt_requested = 1;
}

[[noreturn]] void fw_end_process(int status)
{
    // Flushes stdout and the log before releasing the lock and exiting, so the last bar line and
    // log text reach their files.
    fflush(stdout);
    fw_fflush(fw_log_fp.load());
    qytool_release_fd_lock();
    exit(status);
}

} // namespace

// Timer rows are keyed by the state that arms them: the erase wait after a write request, the
// read-back wait during the CRC step, and the copy wait at the end.
fw_tim_cfg tim_cfg_tbl[FW_TIM_ROWS] = {
    {UPD_REQ_SEND, {0}, {0}, fw_erase_tim_cb},
    {UPD_CRC_REQ, {0}, {0}, fw_read_tim_cb},
    {UPD_FW_END, {0}, {0}, fw_scp_copy_tim_cb},
};

void qytool_fw_fsm_set(uint8_t state)
{
    // States above 127 are ignored and leave the state unchanged.
    if (state > 127)
        return;
    // A failed update stays failed: a card event that comes after the
    // failure (a late "erase done") does not move it on.
    uint8_t cur = upd_info.fsm.load();
    // On a failed exchange, cur is reloaded with the value another thread stored, and the loop
    // tries again. Once it sees UPD_FAIL, it stops without storing anything.
    while (cur != UPD_FAIL && !upd_info.fsm.compare_exchange_weak(cur, state)) {
    }
}
uint8_t qytool_fw_fsm_get(void) { return upd_info.fsm.load(); }
// Parks the machine in UPD_WAIT, which has no row, so the handler that called this is not run
// again on the next pass.
void fw_fsm_refuse_reentry(void) { qytool_fw_fsm_set(UPD_WAIT); }

// A device given by BDF uses the OS type the context already holds. Any other device is asked
// through qytool_qy_os_type_get.
uint16_t qytool_fw_os_type_get(void)
{
    qytool_cmd_ctx *ctx = upd_info.ctx;
    if (ctx && ctx->dev_kind == QYTOOL_DEV_BDF)
        return ctx->os_type;
    return qytool_qy_os_type_get();
}

[[noreturn]] void fw_exit_bad_args(void)
{
    int ret = fprintf(stderr, "qytool: bad command line argument(s)\nfor example: qytool fwupdate enP1p129s0f0 "
                              "update_JVQY-FW-xxx.bin \nfor example: qytool fwupdate enP1p129s0f0 JVQY-FW-xxx.bin "
                              "\nfor example: qytool fwupdate ens100f3d3 version\nFor more information run qytool -h\n");
    if (ret < 0)
        printf("err ret %d\n", ret);
    qytool_release_fd_lock();
    exit(1);
}

// ---- tick timers -------------------------------------------------------------

static fw_tim_cfg *fw_timer_row(uint8_t id)
{
    // Each row's tim_id is narrowed to uint8_t before comparing. An unknown id is logged, and the
    // start or cancel then does nothing.
    for (auto &row : tim_cfg_tbl)
        if (uint8_t(row.tim_id) == id)
            return &row;
    FW_LOG_ERR("tim_id %d was not found!\n", id);
    return nullptr;
}

void fw_start_timer(uint8_t id, uint32_t ticks)
{
    if (fw_tim_cfg *row = fw_timer_row(id)) {
        // The count is stored before active, so the tick loop never sees the row active with an
        // old count.
        row->ticks.store(ticks);
        row->active.store(1);
        FW_LOG_DBG("tim_id %d was started!\n", id);
    }
}

void fw_cancel_timer(uint8_t id)
{
    if (fw_tim_cfg *row = fw_timer_row(id)) {
        row->active.store(0);
        row->ticks.store(0);
        FW_LOG_DBG("tim_id %d was canceled!\n", id);
    }
}

// Runs once per main-loop pass, about every 100 ms plus the pass's work. The handler fires on the
// decrement from 2 to 1, and a second exchange takes 1 to 0. Started at 3600, it fires on the
// 3599th pass, about six minutes later. Started at 2, it fires on the first pass; started at 1, it
// never fires. A fired row stays active with 0 ticks and is skipped.
void fw_timer_main(void)
{
    for (auto &row : tim_cfg_tbl) {
        if (!row.active.load() || !row.handler)
            continue;
        uint32_t t = row.ticks.load();
        if (t == 0)
            continue;
        // A cancel or restart from the receiving thread in between wins.
        if (!row.ticks.compare_exchange_strong(t, t - 1) || t - 1 != 1)
            continue;
        uint32_t one = 1;
        if (row.ticks.compare_exchange_strong(one, 0))
            row.handler();
    }
}

// ---- entries and the bar -------------------------------------------------------

uint8_t fw_get_idx(void)
{
    uint8_t idx = upd_info.idx.load();
    // An index above the count reads as 33. An index equal to the count is returned unchanged.
    return idx > upd_info.fw_cnt.load() ? 33 : idx;
}

void fw_set_idx(uint8_t idx)
{
    // The index changes only while the stored one is below the count. Once it reaches the count,
    // this call cannot replace it.
    if (upd_info.idx.load() < upd_info.fw_cnt.load()) {
        upd_info.idx.store(idx);
        FW_LOG_DBG("upd_info.idx  =%d\n", idx);
    }
}

void fw_add_idx(void)
{
    uint32_t cnt = upd_info.fw_cnt.load();
    uint8_t idx = upd_info.idx.load();
    // The index is held at the last entry. With cnt 3 and idx 2 it stays 2 and logs an error, and
    // with cnt 0 it becomes 0.
    if (cnt == 0 || idx >= cnt - 1) {
        FW_LOG_ERR(" invalid idx %u\n", unsigned(idx));
        upd_info.idx.store(uint8_t(cnt ? cnt - 1 : 0));
    } else {
        upd_info.idx.store(uint8_t(idx + 1));
    }
    FW_LOG_DBG("upd_info.idx  =%d  upd_info.qy_pkg.fw_cnt=%d\n", upd_info.idx.load(), int(cnt));
}

const char *fw_get_fwtype_by_idx(uint8_t idx) { return fw_type_display_name(fw_entry(idx).type); }
const char *fw_bin_name_show(void) { return fw_get_fwtype_by_idx(fw_get_idx()); }

uint8_t fw_partition_show(void)
{
    // For a version package, the bar shows the partition being written, the one the card is not
    // running: running on 1 shows 2, anything else shows 1.
    if (upd_info.bin_type == QY_BIN_VERPKG)
        return upd_info.cur_partition.load() == 1 ? 2 : 1;
    return upd_info.fw_part.load();
}

void fw_disp_opt_name(const char *name) { progress_bar.opt_name.store(name); }

int fw_printProgressBar(void)
{
    fw_progress_bar &pb = progress_bar;
    uint32_t cur = pb.cur_size.load();
    // done grows by cur_size whenever cur_size differs from the last value seen here.
    if (cur != pb.last_size.load()) {
        pb.last_size.store(cur);
        pb.done.fetch_add(cur);
    }
    uint32_t total = pb.total.load(), left = pb.left.load();
    // No total yet (nothing read): an empty bar instead of a division by zero.
    int percent = total ? int(100.0 * double(uint32_t(pb.done.load() - left)) / double(total)) : 0;
    int filled = int(36 * percent / 100.0);
    if (filled > 36)
        filled = 36;
    if (filled < 0)
        filled = 0;
    char bar[37];
    memset(bar, ' ', 36);
    memset(bar, '=', size_t(filled));
    bar[36] = '\0';
    uint64_t secs = qyp_now_ns() / 1000000000ull - pb.start_sec;
    const char *name = fw_bin_name_show();
    if (!name) {
        printf("invalid pointer: ptr\n");
        return -1;
    }
    // Near the end, above 98% with less than 1 KiB left shows as 100%.
    if (percent > 98 && left < 1024)
        percent = 100;
    const char *opt = pb.opt_name.load();
    printf("\r[%s]%3d%%|%7s part %1d %-11s |Elapsed Time: %02d:%02d", bar, percent, opt ? opt : "",
           fw_partition_show(), name, int(secs / 60), int(secs % 60));
    if (fflush(stdout) != 0)
        FW_LOG_ERR(" error fflush failed\n");
    return 0;
}

// ---- job choice and the loop ------------------------------------------------------

int qytool_fw_upd_cmds_get(qytool_cmd_ctx *ctx)
{
    // Rows are tried in table order, and the first one that fits wins. A missing or empty word, or
    // no fitting row, ends the process with the usage text.
    const char *word = ctx->argc > 0 && ctx->argv[0] ? ctx->argv[0] : "";
    const fw_upd_args_cfg *row = nullptr;
    for (const auto &r : fw_upd_args_cfg_tbl)
        if (strstr(word, r.key) && r.words == ctx->argc) {
            row = &r;
            break;
        }
    if (!row || word[0] == '\0')
        fw_exit_bad_args();
    qytool_fw_fsm_set(row->state);
    FW_LOG_DBG("qytool_fw_upd_cmds_get argp%s type %s cmds%d\n", word, row->key, row->state);
    if (row->state != UPD_PKG_PARSE)
        return 0;

    // Only 4 bytes are read. This checks that the file can be read and fills in its stat size,
    // which picks the bin type together with the OS type.
    uint8_t probe[4];
    fw_file_info fi{};
    fi.r_size = sizeof probe;
    fi.name = word;
    fi.buf = probe;
    int ret = qytool_fread(&fi);
    if (ret != 0) {
        printf("input err : invalid filename or invalid path ret %d\n", ret);
        FW_LOG_ERR("input err : invalid filename or invalid path ret %d\n", ret);
        return ret;
    }
    upd_info.bin_type = qytool_fw_bin_type(int64_t(fi.st.st_size), qytool_fw_os_type_get());
    // A board check that returns 0 ends with status 1 without the usage text.
    if (fw_upd_boardtype_verify(ctx) == 0) {
        qytool_release_fd_lock();
        exit(1);
    }
    upd_info.fw_part.store(1);
    FW_LOG_DBG("upd_info.bin_type%d upd_info.fw_part%d\n", upd_info.bin_type, upd_info.fw_part.load());
    if (upd_info.bin_type == QY_BIN_INVALID) {
        long mib = long(fi.st.st_size / (1024 * 1024));
        FW_LOG_ERR("input err :invalid filesize ret %d size%ld MB \n", ret, mib);
        printf("input err :invalid filesize ret %d size%ld MB \n", ret, mib);
        fw_exit_bad_args();
    }
    return 0;
}

static void fw_run_state_row(void)
{
    const char *word = first_word();
    uint8_t state = qytool_fw_fsm_get();
    for (const auto &row : fw_upd_fsm_cfg_tbl)
        if (row.state == state && row.handler && strstr(word, row.key)) {
            row.handler();
            return;
        }
}

static void fw_close_road(void)
{
    if (upd_info.ctx && upd_info.ctx->dev_kind == QYTOOL_DEV_BDF)
        jvqy_bc_exit();
}

// Runs in this order: open the log, install the SIGINT handler, get the OS type for a BDF device,
// choose the job, then loop. Each pass checks the halt flag, runs the state handler, checks for
// finish or fail, counts down timers, redraws the bar and sleeps 100 ms. The loop leaves only
// through exit.
int qytool_fw_main(qytool_cmd_ctx *ctx)
{
    fw_log_init(ctx);
    struct sigaction sa {};
    sa.sa_handler = qytool_except_sig_proc;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGINT, &sa, nullptr) != 0)
        FW_LOG_INFO("\rsignal process ret= %d\n", -1);

    if (ctx->dev_kind == QYTOOL_DEV_BDF) {
        int ret = qytool_os_type_get_by_barch(ctx);
        FW_LOG_INFO("bdf_nic_type%u os_type %u \n", unsigned(ctx->dev_kind), unsigned(ctx->os_type));
        if (ret != 0) {
            FW_LOG_ERR("\r****qytool_os_type_get_by_barch has failed ret=%d****\n", ret);
            printf("\r****qytool_os_type_get_by_barch has failed ret=%d****\n", ret);
            fw_end_process(1);
        }
    }
    // A file that cannot be read sets UPD_FAIL, so the first pass runs no row and ends with status
    // 1.
    if (qytool_fw_upd_cmds_get(ctx) != 0)
        qytool_fw_fsm_set(UPD_FAIL);
    // Start time for the bar's elapsed clock, in whole seconds.
    progress_bar.start_sec = qyp_now_ns() / 1000000000ull;

    for (;;) {
        if (fw_halt_requested) {
            FW_LOG_INFO("\r****Updating firmware HALT!!****\n");
            fw_close_road();
            fw_end_process(1);
        }
        fw_run_state_row();
        uint8_t state = qytool_fw_fsm_get();
        if (state == UPD_FINISH) {
            FW_LOG_INFO("\r****upd finish,qytool will exit!!****\n");
            fw_fflush(fw_log_fp.load());
            qytool_release_fd_lock();
            fw_close_road();
            fflush(stdout);
            FILE *fp = fw_log_fp.exchange(nullptr);
            if (fp && fclose(fp) != 0)
                fprintf(stderr, "%supd_err %s %d Error in closing the file.\n", fw_get_cur_time().c_str(), __func__,
                        __LINE__);
            // Exits with 0, or with the 1 that a status job set through fw_set_finish_status.
            exit(fw_finish_status.load());
        }
        if (state == UPD_FAIL) {
            FW_LOG_ERR("****The update has failed. Please retry after a few minutes.****\n");
            printf("\n****The update has failed. Please retry after a few minutes.****\n");
            fw_end_process(1);
        }
        fw_timer_main();
        fw_printProgressBar();
        qyp_sleep_us(100000);
    }
}

int qytool_fw_entry(qytool_cmd_ctx *ctx)
{
    // The context is stored before the main loop, because first_word and the OS type lookup read
    // it from upd_info. The return is not reached, since qytool_fw_main leaves only through exit.
    upd_info.ctx = ctx;
    qytool_fw_main(ctx);
    return 0;
}

int do_fw_update(qytool_cmd_ctx *ctx) { return qytool_fw_entry(ctx); }

// ---- card events ---------------------------------------------------------------

static void fw_read_status_recv_proc(uint32_t orgcrc, uint32_t curcrc)
{
    FW_LOG_INFO("cmd%d fsm%d\n", FW_EV_READ_BACK, qytool_fw_fsm_get());
    FW_LOG_INFO("orgcrc=%x curcrc=%x\n", orgcrc, curcrc);
    fw_cancel_timer(UPD_CRC_REQ);
    // On a sum mismatch, the counts 0, 1 and 2 resend the entry from UPD_REQ_SEND. The fourth
    // mismatch clears the count and fails the update.
    if (orgcrc != curcrc) {
        fw_flash_cnt_get();
        uint32_t n = crc_err.load();
        if (n <= 2) {
            crc_err.store(n + 1);
            FW_LOG_ERR("crc failed %dtry resent idx %d\n", int(n + 1), fw_get_idx());
            qytool_fw_fsm_set(UPD_REQ_SEND);
        } else {
            FW_LOG_ERR("crc failed %d times try to exit\n", int(n + 1));
            printf("\ncrc failed! resent %d times failed! try to exit!\n", int(n));
            crc_err.store(0);
            qytool_fw_fsm_set(UPD_FAIL);
        }
        return;
    }
    crc_err.store(0);
    uint8_t idx = fw_get_idx();
    FW_LOG_INFO(" fw_get_idx %d\n", idx + 1);
    // The sums match, so the search for the next entry starts right after the current one.
    fw_next_entry_or_end(uint8_t(idx + 1));
}

// For example, with cnt 4 and from 2, if entry 2 is marked skip and entry 3 is not, idx becomes 3
// and the next write request goes out. With no entries left, an image file still on part 1 starts
// over on part 2 from entry 0, or fails if part 2's package info can't be had. Otherwise it arms
// the 3600-tick copy timer and ends.
void fw_next_entry_or_end(uint8_t from)
{
    uint32_t cnt = upd_info.fw_cnt.load();
    uint8_t idx = from;
    // Entries marked 0xFFFFFFFF are skipped wherever they stand, the last included.
    while (idx < cnt && fw_entry(idx).offset == QY_PKG_SKIP_OFFSET) {
        FW_LOG_INFO("skip invalid bin file ver_index %d offset %x\n", idx, QY_PKG_SKIP_OFFSET);
        ++idx;
    }
    if (idx < cnt) {
        upd_info.idx.store(idx);
        FW_LOG_INFO("found a valid %d num offset %x\n", idx, fw_entry(idx).offset);
        qytool_fw_fsm_set(UPD_REQ_SEND);
        return;
    }
    if (upd_info.bin_type == QY_BIN_IMAGE && upd_info.fw_part.load() == 1) {
        FW_LOG_INFO("try to update part B\n");
        upd_info.fw_part.store(2);
        upd_info.idx.store(0);
        qytool_fw_fsm_set(qytool_get_qy_pkt_info(2) == 0 ? UPD_PKG_INFO_SEND : UPD_FAIL);
        return;
    }
    FW_LOG_INFO("UPD_FW_END is sent\n");
    fw_start_timer(UPD_FW_END, 3600);
    qytool_fw_fsm_set(UPD_FW_END);
}

// A failure the card reports and then fixes by itself: waited for ten times,
// the eleventh ends the update.
static void fw_card_failure(std::atomic<uint32_t> &count, const char *what)
{
    fw_flash_cnt_get();
    uint32_t n = count.load();
    if (n <= 9) {
        if (what[0] == 'e')
            FW_LOG_INFO("erase failed %d try fix\n", int(n));
        else
            FW_LOG_INFO("write failed %d try fix\n", int(n));
        count.store(n + 1);
        // UPD_WAIT runs nothing, so the loop idles until a later card event moves the state on.
        qytool_fw_fsm_set(UPD_WAIT);
    } else {
        if (what[0] == 'e')
            FW_LOG_INFO("erase failed over than max try %d time\n", int(n));
        else
            FW_LOG_INFO("write failed %d time\n", int(n));
        qytool_fw_fsm_set(UPD_FAIL);
    }
}

static void fw_erase_write_status_recv_proc(uint8_t status)
{
    // Erase done cancels the erase timer and starts the data send. Erase failure also cancels it,
    // so the wait is not cut short by a timeout. A write failure leaves the timers running, and
    // any other status is ignored.
    switch (status) {
    case FW_ST_ERASE_DONE:
        fw_cancel_timer(UPD_REQ_SEND);
        fw_disp_opt_name("writing");
        qytool_fw_fsm_set(UPD_DATA_SEND);
        break;
    case FW_ST_ERASE_FAIL:
        fw_card_failure(eraseerr, "erase");
        fw_cancel_timer(UPD_REQ_SEND);
        break;
    case FW_ST_WRITE_FAIL:
        fw_card_failure(write_err, "write");
        break;
    case FW_ST_UMOUNT_FAIL:
        FW_LOG_INFO("sys failed umount failed\n");
        fw_flash_cnt_get();
        qytool_fw_fsm_set(UPD_FAIL);
        break;
    default:
        break;
    }
}

// Event layout: bytes 10-11 hold the body length as little-endian, and the whole event is 12 bytes
// plus the body. For example, len 40 with body 20 gives have 32, so the sums at 24..31 are
// readable, while body 30 would need 42 bytes and is dropped. Every path returns 0.
int mts_fwupdate_recv_cb(const uint8_t *data, uint16_t len)
{
    if (!data || len < FW_EVENT_MIN_LEN) {
        FW_LOG_ERR("event of %u bytes is too short\n", unsigned(len));
        return 0;
    }
    // The body may not claim more than arrived; fields are read within both.
    uint16_t body = uint16_t(data[10] | data[11] << 8);
    uint32_t have = len;
    if (uint32_t(body) + 12 < have)
        have = uint32_t(body) + 12;
    if (uint32_t(body) + 12 > len) {
        FW_LOG_ERR("event body of %u bytes claims more than the %u that arrived\n", unsigned(body), unsigned(len));
        return 0;
    }
    uint8_t cmd = data[12], status = data[13];
    FW_LOG_INFO("data_len%d cmd%d fsm%d\n", int(len), cmd, qytool_fw_fsm_get());
    switch (cmd) {
    case FW_EV_READ_BACK:
        if (have < 32) {
            FW_LOG_ERR("read-back event of %u bytes has no sums\n", have);
            break;
        }
        fw_read_status_recv_proc(qytool_convertToLittleEndian(data + 24), qytool_convertToLittleEndian(data + 28));
        break;
    case FW_EV_COPY_DONE:
        printf("\r\n****qy firmware has write success, please reset(use BMC) to active!****\n");
        FW_LOG_INFO("\r\n****qy firmware has write success, please reset(use BMC) to active!****\n");
        fw_cancel_timer(UPD_FW_END);
        fw_flash_cnt_get();
        qytool_fw_fsm_set(UPD_FINISH);
        break;
    case FW_EV_PKG_INFO:
        if (status == FW_ST_PKG_WRITTEN)
            FW_LOG_INFO("\rQYPKGINFO write flash ok\n");
        break;
    case FW_EV_PART_A:
    case FW_EV_PART_B:
        // The partition number sits at bytes 16..19, so at least 20 bytes are needed.
        if (have >= 20)
            FW_LOG_INFO("\r risc is being executed on partition %-1d\n", int(qytool_convertToLittleEndian(data + 16)));
        break;
    case FW_EV_ERASE_WRITE:
        fw_erase_write_status_recv_proc(status);
        break;
    default:
        break;
    }
    return 0;
}

// Read only when the machine reaches UPD_FINISH, where it becomes the exit status.
void fw_set_finish_status(int status) { fw_finish_status.store(status); }
