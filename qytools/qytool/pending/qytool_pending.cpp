// Rows of the command and event tables whose areas are not in this program
// yet. Each area removes its lines here when it lands.
#include "qytool_cmds.h"
#include "qytool_event.h"
#include "qytool_msg.h"
#include "qytool_mts.h"

#include <cstdio>

#define QYTOOL_PENDING_CMD(fn, name) \
    int fn(qytool_cmd_ctx *) { qytool_cmd_not_available(name); }

QYTOOL_PENDING_CMD(do_fw_repair, "repair")
QYTOOL_PENDING_CMD(qytool_qyvara_reset_process, "reset")
QYTOOL_PENDING_CMD(qyts_do_fput, "fput")
QYTOOL_PENDING_CMD(qyts_do_flash, "flash")

// Events whose handlers are not in this program are reported and dropped.
static int qytool_event_not_available(const uint8_t *data, uint16_t len)
{
    printf("qytools_err: [%s][%d] the handler of op code %u is not available in this build!\n", __func__,
           __LINE__, qytool_event_op(data, len));
    return -1;
}

// Handlers that qytool_recv_cb calls for events of commands not built yet.
int mts_fput_recv_cb(const uint8_t *data, uint16_t len) { return qytool_event_not_available(data, len); }
int mts_fput_fs_recv_cb(const uint8_t *data, uint16_t len) { return qytool_event_not_available(data, len); }
int mts_fput_flash_recv_cb(const uint8_t *data, uint16_t len) { return qytool_event_not_available(data, len); }
