// einj: asks the card to inject one RAS error.
#include "qytool_cmds.h"
#include "qytool_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define RAS_EINJ_REQ_LEN 12
#define RAS_EINJ_REPLY_LEN 68

// Sends the prepared 12-byte request and reads up to 68 answer bytes through qytool_tools_request.
// Returns -1 for a null argument, for no message, or for any outcome other than answered. A failed
// send returns the request's own code. Otherwise it returns the card's status word, where 0 means
// the injection finished.
int qytool_ras_einj_send(qytool_cmd_ctx *ctx, const uint8_t *req)
{
    if (!ctx || !req) {
        printf("ras_einj_err: [%s][%d] File: %s\n", __func__, __LINE__, "qytools/qytool/ras_einj/qytool_ras_einj");
        return -1;
    }
    uint8_t answer[RAS_EINJ_REPLY_LEN];
    qytool_req_result r = qytool_tools_request(ctx, req, RAS_EINJ_REQ_LEN, answer, sizeof answer, 4);
    if (r.outcome == QYTOOL_REQ_NO_MSG) {
        printf("ras_einj_err: [%s][%d] File: %s\n", __func__, __LINE__, "qytools/qytool/ras_einj/qytool_ras_einj");
        return -1;
    }
    if (r.outcome == QYTOOL_REQ_SEND_FAILED) {
        printf("ras_einj_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!!!\n", __func__, __LINE__, r.code);
        return r.code;
    }
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return -1;
    uint32_t status;
    // The status is the answer's first 4 bytes in host order; memcpy reads them without needing an
    // aligned uint32_t.
    memcpy(&status, answer, 4);
    if (status == 0)
        printf("ras_einj_err: [%s][%d] RAS EINJ FINISH!!!\n", __func__, __LINE__);
    else
        printf("ras_einj_err: [%s][%d] Invalid PARAM!!!\n", __func__, __LINE__);
    return int(status);
}

int qytool_ras_einj(qytool_cmd_ctx *ctx)
{
    printf("ras_einj_info: [%s][%d] is called!\n", __func__, __LINE__);
    if (ctx->argc != 2) {
        printf("ras_einj_err: [%s][%d] The number of input parameters must be 2!", __func__, __LINE__);
        // Bad words are a failure: end here rather than fall into the shell.
        printf("\n");
        qytool_release_fd_lock();
        exit(1);
    }
    // Three host-order 32-bit words, 12 bytes in all: the request code, then both words parsed
    // with base 0 ("0x10" is 16, "010" is 8) and cut to 32 bits.
    uint32_t req[3] = {QYTOOL_REQ_RAS_EINJ, uint32_t(strtoul(ctx->argv[0], nullptr, 0)),
                       uint32_t(strtoul(ctx->argv[1], nullptr, 0))};
    printf("ras_einj_info: [%s][%d] ras_einj_msg: %d 0x%x 0x%x\n", __func__, __LINE__, int(req[0]), req[1], req[2]);
    uint8_t bytes[RAS_EINJ_REQ_LEN];
    memcpy(bytes, req, sizeof bytes);
    // Only the low 16 bits decide: a -1 becomes 0xffff, which is still a failure, and any non-zero
    // result exits with 1.
    int ret = qytool_ras_einj_send(ctx, bytes) & 0xffff;
    if (ret != 0)
        printf("ras_einj_err: [%s][%d] qytool_ras_einj failed, ret=%d!!!\n", __func__, __LINE__, ret);
    qytool_release_fd_lock();
    // A refused or failed injection is a failure, not a finished command.
    exit(ret != 0 ? 1 : 0);
}
