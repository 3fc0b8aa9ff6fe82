// The firmware update ("fwupdate"): a 100 ms state loop that walks a
// package's entries through the card firmware's module-27 conversation
// (authorisation, package information, erase, data, read-back sum, end), on
// the host driver's road or the BAR channel's, and three status jobs
// (version, active flash part, flash counters).
#pragma once

#include "qytool.h"
#include "qytool_fw_pkg.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <vector>

// States; 16, 19, 22, 26 and 27 are also the sub-command bytes of their
// messages, 32, 64 and 96 the bases the entry index is added to.
enum fw_upd_state : uint8_t {
    UPD_VER_GET = 16,
    UPD_PKG_PARSE = 17,
    UPD_AUTH_SEND = 18,
    UPD_PKG_INFO_SEND = 19,
    UPD_FINISH = 20,
    UPD_WAIT = 21,
    UPD_FW_END = 22,
    UPD_FAIL = 24,
    UPD_BT_CTRL_GET = 26,
    UPD_FLASH_CNT_GET = 27,
    UPD_AUTH_REQ = 28,
    UPD_OS_TYPE_REQ = 29,
    UPD_BL1_HEAD_REQ = 30,
    UPD_REQ_SEND = 32,
    UPD_DATA_SEND = 64,
    UPD_CRC_REQ = 96,
};

// Sub-commands of the card's firmware-update event (op code 7).
enum fw_upd_event_cmd : uint8_t {
    FW_EV_READ_BACK = 2,
    FW_EV_COPY_DONE = 3,
    FW_EV_PKG_INFO = 4,
    FW_EV_PART_A = 18,
    FW_EV_ERASE_WRITE = 23,
    FW_EV_PART_B = 28,
};
enum fw_upd_event_status : uint8_t {
    FW_ST_ERASE_DONE = 1,
    FW_ST_ERASE_FAIL = 2,
    FW_ST_PKG_WRITTEN = 3,
    FW_ST_WRITE_FAIL = 4,
    FW_ST_UMOUNT_FAIL = 12,
};

// Wire sizes.
#define FW_AUTH_REQ_LEN 65
#define FW_AUTH_ANS_LEN 78
#define FW_PKG_MSG_HDR 8
#define FW_UPD_REQ_LEN 208
#define FW_CHUNK_HDR 8
#define FW_CHUNK_DATA_MAX 2028
#define FW_CRC_REQ_LEN 13
#define FW_END_REQ_LEN 5
#define FW_VER_ANS_LEN 916
#define FW_VER_RECORDS 26
#define FW_BT_ANS_LEN 16
#define FW_CNT_ANS_LEN 176
#define FW_OS_REQ_LEN 128
#define FW_BL1_HEAD_ANS_LEN 2008
#define FW_EVENT_MIN_LEN 14

struct upd_info_t {
    std::atomic<uint8_t> idx;
    uint8_t bin_type;
    std::atomic<uint8_t> fw_part;
    std::atomic<uint8_t> fsm;
    uint8_t auth;
    qytool_cmd_ctx *ctx;
    uint32_t checksum;
    std::atomic<uint32_t> fw_cnt;
    std::atomic<uint32_t> cur_partition;
};
extern upd_info_t upd_info;

struct fw_tim_cfg {
    uint32_t tim_id;
    std::atomic<uint32_t> active;
    std::atomic<uint32_t> ticks;
    void (*handler)(void);
};
#define FW_TIM_ROWS 3
extern fw_tim_cfg tim_cfg_tbl[FW_TIM_ROWS];

int qytool_fw_entry(qytool_cmd_ctx *ctx);
int qytool_fw_main(qytool_cmd_ctx *ctx);
void qytool_fw_fsm_set(uint8_t state);
uint8_t qytool_fw_fsm_get(void);
void fw_fsm_refuse_reentry(void);
uint16_t qytool_fw_os_type_get(void);
int qytool_fw_upd_cmds_get(qytool_cmd_ctx *ctx);
[[noreturn]] void fw_exit_bad_args(void);

void fw_start_timer(uint8_t id, uint32_t ticks);
void fw_cancel_timer(uint8_t id);
void fw_timer_main(void);

uint8_t fw_get_idx(void);
void fw_set_idx(uint8_t idx);
void fw_add_idx(void);
// The entry at an index (a zero entry past the end).
fw_info fw_entry(uint8_t idx);
const char *fw_get_fwtype_by_idx(uint8_t idx);
const char *fw_bin_name_show(void);
uint8_t fw_partition_show(void);
int fw_printProgressBar(void);
void fw_disp_opt_name(const char *name);
// After an entry passed (or at the first): the next entry to send, or the
// end of the package half.
void fw_next_entry_or_end(uint8_t from);

// Package (what the update reads of its file).
// Reads the 2000-byte header of the package half; 0 or a read code (the file
// status lands in st).
int qytool_read_qy_pkg_info(std::vector<uint8_t> &hdr, uint8_t part, struct stat *st);
int qytool_get_qy_pkt_info(uint8_t part);
void qytool_fw_data_pack_parsing(void);
int fw_upd_boardtype_verify(qytool_cmd_ctx *ctx);
int qytool_is_bl1_vaild(void);
int qytool_is_bl1_head_valid(void);
void qytool_get_totlen(uint8_t idx);

// Messages and placement.
int qytool_fw_msg_send_sync(const void *payload, uint16_t len, void *answer, uint16_t *answer_len);
int qytool_fw_msg_send_sync_no_reply(const void *payload, uint16_t len);
int qytool_fw_ioctl_send(const void *payload, uint16_t len, void *answer, uint16_t *answer_len);
uint8_t qytool_fw_mtdid_get(uint8_t idx);
uint32_t qytool_fw_offset_get(uint8_t idx);
uint32_t qytool_fw_fseek_offset_get(uint8_t idx);
uint32_t qytool_fw_pkg_flash_offset(void);
uint32_t fw_checksum(uint8_t idx);
void qytool_get_upd_auth_sync(void);
void qytool_qy_pkg_info_send(void);
void qytool_fw_upd_req_send(void);
void qytool_fw_data_sendto_riscv(void);
void qytool_fw_upd_crc_req_send(void);
void qytool_fw_end_req(void);
int qytool_os_type_get_by_barch(qytool_cmd_ctx *ctx);
void qytool_fw_ver_get(void);
void qytool_fw_bt_ctrl_get(void);
void qytool_fw_flash_cnt_get(void);
int fw_flash_cnt_get(void);
int mts_fwupdate_recv_cb(const uint8_t *data, uint16_t len);

// Status of the process when the loop reaches state 20.
void fw_set_finish_status(int status);

// Set by the second Ctrl-C; the loop and the data step end the update.
extern volatile sig_atomic_t fw_halt_requested;
// Progress shown by the bar.
struct fw_progress_bar {
    std::atomic<uint32_t> total, done, left, cur_size, last_size;
    uint64_t start_sec;
    std::atomic<const char *> opt_name;
};
extern fw_progress_bar progress_bar;
