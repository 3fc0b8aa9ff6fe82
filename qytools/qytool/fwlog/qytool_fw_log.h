// The firmware update's log file: one per device in the working directory,
// appended to by every run; each line carries a time stamp, a tag, the
// function and the source line.
#pragma once

#include "qytool.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

extern std::atomic<FILE *> fw_log_fp;

struct upd_cnt_t {
    std::atomic<uint32_t> tx_cnt;
    std::atomic<uint32_t> tx_err;
};
extern upd_cnt_t upd_cnt;

// Opens "./<device>_fw_upd.log" for the command context, or "./fw_upd.log"
// when ctx is null (the file put). Without a file, no log line is written.
void fw_log_init(const qytool_cmd_ctx *ctx);
void fw_log_close(void);
// "[YYYY-MM-DD hh:mm:ss.mmm]", or "" when the local time is not available.
std::string fw_get_cur_time(void);
void fw_fflush(FILE *fp);
void show_upd_cnt(void);
void *xmalloc(size_t size, const char *what);

// One formatted line: time stamp, then the caller's format.
void fw_log_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#define FW_LOG_INFO(fmt, ...) fw_log_line("%supd_info%s %d " fmt, fw_get_cur_time().c_str(), __func__, __LINE__, ##__VA_ARGS__)
#define FW_LOG_ERR(fmt, ...) fw_log_line("%supd_err %s %d " fmt, fw_get_cur_time().c_str(), __func__, __LINE__, ##__VA_ARGS__)
#define FW_LOG_DBG(fmt, ...) fw_log_line("%supd_dbg %s %d " fmt, fw_get_cur_time().c_str(), __func__, __LINE__, ##__VA_ARGS__)
