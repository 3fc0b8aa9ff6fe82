// Card events: generic-netlink messages of the tools family on the driver
// road (module-39 BAR messages on the PCI road), dispatched by op code.
#pragma once

#include "qytool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#define QYTOOL_GENL_BUF_LEN 14020
#define QYTOOL_GENL_CTRL_ID 16
#define QYTOOL_TOOLS_FAMILY "tools_family"

enum qytool_event_op : uint32_t {
    QYTOOL_EV_LOG_DATA = 1,
    QYTOOL_EV_DIAG = 2,
    QYTOOL_EV_STAT = 3,
    QYTOOL_EV_REGSDUMP = 4,
    QYTOOL_EV_5 = 5,
    QYTOOL_EV_FWUPDATE = 7,
    QYTOOL_EV_FPUT = 10,
    QYTOOL_EV_LOG_FINISH = 11,
    QYTOOL_EV_FLASH = 14,
    QYTOOL_EV_FPUT_FS = 17,
};

typedef int (*qytool_event_handler)(const uint8_t *data, uint16_t len);
struct qytool_event_op_row {
    uint32_t op_code;
    qytool_event_handler handler;
};
#define QYTOOL_EVENT_OP_ROWS 10
extern const qytool_event_op_row event_op_code_callback[QYTOOL_EVENT_OP_ROWS];
int qytool_event_op_code_num_get(void);
// An event's op code: its first word, or 0 when it is shorter than a word.
uint32_t qytool_event_op(const uint8_t *data, uint16_t len);
// Hands one event to the handler of the first row with its op code; -1 when no row has it.
int qytool_event_dispatch(const uint8_t *data, uint16_t len);

extern std::atomic<uint32_t> gdw_recv_ready;

int jvqy_genl_send_msg(int fd, uint16_t type, uint32_t port, uint8_t cmd, uint8_t version,
                       uint16_t attr_type, const void *data, int len);
int jvqy_genl_get_family_id(int fd, const char *family_name);
void *jvqy_tools_netlink_recv_msg(void *ctx);
uint8_t qytool_bdf_or_nic_type(qytool_cmd_ctx *ctx);

// Handlers of events 2 to 17 (diag, stat, register dump, firmware update,
// file put, flash): dispatch on the op code to the area's own handler.
int qytool_recv_cb(const uint8_t *data, uint16_t len);
int qytool_log_async_recv_process(const uint8_t *data, uint16_t len);
int qytool_log_get_finish_process(const uint8_t *data, uint16_t len);
