// mac_info and the board-type query.
#include "qytool_cmds.h"
#include "qytool_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The reply is a 4-byte status, a 2-byte count, then six-byte addresses from offset 6. So (68 - 6)
// / 6 = 10 addresses fit.
#define MAC_LIST_REPLY_LEN 68
#define MAC_LIST_FIRST 6
#define MAC_LIST_MAX ((MAC_LIST_REPLY_LEN - MAC_LIST_FIRST) / 6)
#define BOARD_TYPE_REQ_LEN 68
#define BOARD_TYPE_REPLY_LEN 34

FILE *log_get_debug_file(void);

// req only receives the type word, while qytool_typed_request builds the payload itself. need is 4
// so a failing status is reported before the count bytes are required.
int qytool_mac_addr_get_msg(qytool_cmd_ctx *ctx, uint8_t *req)
{
    uint32_t type = QYTOOL_REQ_MAC_LIST;
    memcpy(req, &type, 4);
    uint8_t answer[MAC_LIST_REPLY_LEN];
    qytool_req_result r = qytool_typed_request(ctx, type, 4, answer, sizeof answer, 4);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("mac_addr_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    uint32_t status;
    uint16_t count;
    memcpy(&status, answer, 4);
    memcpy(&count, answer + 4, 2);
    if (status != 0) {
        printf("mac_addr_get_err: [%s][%d] mac addr get failed!\n", __func__, __LINE__);
        return 1;
    }
    if (!qytool_req_holds(&r, MAC_LIST_FIRST))
        return 1;
    if (count == 0) {
        printf("mac_addr_get_err: [%s][%d] mac addr get failed, mac_addr_get_reps.mac_addr_num = %u!\n", __func__,
               __LINE__, unsigned(count));
        return 1;
    }
    printf("mac_addr_get_info: [%s][%d] mac_addr_get_reps.mac_addr_num = %d\n", __func__, __LINE__, int(count));
    // The answer holds ten addresses; a larger count cannot be read past it.
    for (unsigned i = 0; i < count && i < MAC_LIST_MAX && MAC_LIST_FIRST + 6 * (i + 1) <= r.len; ++i) {
        const uint8_t *m = answer + MAC_LIST_FIRST + 6 * i;
        printf("mac_addr[%u]=%02x:%02x:%02x:%02x:%02x:%02x\n", i, m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    return 0;
}

// Exactly the single word "mac_info" is accepted. The process always ends with exit 0 or 1, with
// the fd lock released first.
int qytool_mac_addr_get(qytool_cmd_ctx *ctx)
{
    if (!qytool_one_word_is(ctx, "mac_info")) {
        printf("mac_addr_get_err: [%s][%d] error, the parameter of mac_addr_get should be (qytool mac_info %s "
               "mac_info), please check!\n",
               __func__, __LINE__, ctx->dev);
        printf("mac_addr_get_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    uint8_t req[4] = {};
    int ret = qytool_mac_addr_get_msg(ctx, req);
    qytool_release_fd_lock();
    exit(ret == 0 ? 0 : 1);
}

// The send is counted in gt_chl_txrx_stat.tx before the request. The request is 68 bytes: the
// type, then zeros. The reply is a 2-byte status followed by up to 32 text bytes. need is 2, so
// only the status is required.
int qytool_boardType_get_msg(qytool_cmd_ctx *ctx, char *buf, size_t size)
{
    gt_chl_txrx_stat.tx.fetch_add(1);
    uint8_t answer[BOARD_TYPE_REPLY_LEN];
    qytool_req_result r =
        qytool_typed_request(ctx, QYTOOL_REQ_BOARD_TYPE, BOARD_TYPE_REQ_LEN, answer, sizeof answer, 2);
    if (r.outcome == QYTOOL_REQ_NO_MSG)
        printf("qytools_err: [%s][%d] malloc msg failed!\n", __func__, __LINE__);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("boardType_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    uint16_t status;
    memcpy(&status, answer, 2);
    if (status != 0) {
        printf("boardType_get_err: [%s][%d] board type get failed!\n", __func__, __LINE__);
        return 1;
    }
    // The text need not be terminated within the answer.
    char text[BOARD_TYPE_REPLY_LEN - 1];
    // text has 33 bytes, so a full 32-byte unterminated name still fits with its terminator. buf
    // then gets it cut to size - 1.
    qytool_copy_field(text, sizeof text, answer + 2, BOARD_TYPE_REPLY_LEN - 2);
    // The debug line goes to the collection's debug file when it is open, else to stdout.
    FILE *dbg = log_get_debug_file();
    if (fprintf(dbg ? dbg : stdout, "boardType_get_debug: [%s][%d] board type get success, and board type is '%s'\n",
                __func__, __LINE__, text) < 0)
        printf("fprintf err");
    qytool_copy_field(buf, size, reinterpret_cast<const uint8_t *>(text), sizeof text);
    return 0;
}
