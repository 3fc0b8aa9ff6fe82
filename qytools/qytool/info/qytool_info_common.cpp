// Helpers shared by the one-request commands.
#include "qytool_info.h"

#include <cstdio>
#include <cstring>

// Allocates a message sized to the payload and fills it in. It then sends the message and reports
// how far the request got. The outcome stays NO_MSG if allocation fails. It becomes SEND_FAILED,
// with the nonzero send code kept in r.code, if the send fails. Otherwise it becomes ANSWERED.
// qytool_req_holds may then lower ANSWERED to SHORT.
qytool_req_result qytool_tools_request(qytool_cmd_ctx *ctx, const void *payload, uint16_t payload_len, void *reply,
                                       uint16_t reply_len, uint16_t need, uint32_t module)
{
    qytool_req_result r{QYTOOL_REQ_NO_MSG, 0, 0};
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(payload_len));
    if (!msg)
        return r;
    // Only the header is cleared; the payload area is filled by the memcpy below, and only when
    // payload_len is nonzero.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    mts_ioctl_para_chk(msg.get());
    msg->module = module;
    if (reply && reply_len)
        memset(reply, 0, reply_len);
    msg->reply = reply;
    msg->reply_len = reply_len;
    msg->payload_len = payload_len;
    if (payload_len)
        memcpy(msg->payload, payload, payload_len);
    // The send writes the number of reply bytes the card returned into r.len; later length checks
    // compare against it.
    r.code = jvqy_tools_send_msg_rx(ctx, msg.get(), &r.len);
    if (r.code != 0) {
        r.outcome = QYTOOL_REQ_SEND_FAILED;
        return r;
    }
    r.outcome = QYTOOL_REQ_ANSWERED;
    qytool_req_holds(&r, need);
    return r;
}

// Returns true only for an ANSWERED result holding at least need bytes. A short answer is reported
// and turned into SHORT, so later checks of outcome fail too. For example, len 3 with need 4 gives
// SHORT and false.
bool qytool_req_holds(qytool_req_result *r, uint16_t need)
{
    if (r->outcome != QYTOOL_REQ_ANSWERED)
        return false;
    // A cleared buffer would read as status 0: an answer without the bytes
    // the command reads is no answer.
    if (r->len < need) {
        printf("qytools_err: [%s][%d] the card answered %u bytes, %u needed!\n", __func__, __LINE__,
               unsigned(r->len), unsigned(need));
        r->outcome = QYTOOL_REQ_SHORT;
        return false;
    }
    return true;
}

// The payload starts with type and is zero after it. A payload_len below 4 or above 256 gives
// NO_MSG without sending. For example, payload_len 68 sends type followed by 64 zero bytes.
qytool_req_result qytool_typed_request(qytool_cmd_ctx *ctx, uint32_t type, uint16_t payload_len, void *reply,
                                       uint16_t reply_len, uint16_t need)
{
    uint8_t payload[256] = {};
    if (payload_len < sizeof type || payload_len > sizeof payload)
        return {QYTOOL_REQ_NO_MSG, 0, 0};
    memcpy(payload, &type, sizeof type);
    return qytool_tools_request(ctx, payload, payload_len, reply, reply_len, need);
}

// Returns -2 when allocation fails, otherwise what qy_send_ioctl returns. *done becomes true only
// when the driver set result.done to exactly 1.
int qytool_driver_op(qytool_cmd_ctx *ctx, uint32_t op, const void *payload, uint16_t payload_len, void *reply,
                     uint16_t reply_len, bool *done)
{
    *done = false;
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(payload_len));
    if (!msg)
        return -2;
    jvqy_tools_result result;
    memset(&result, 0, sizeof result);
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    msg->op = op;
    // result lives in this frame; *done is read from it after the send and before returning.
    msg->result = &result;
    msg->reply = reply;
    msg->reply_len = reply_len;
    msg->payload_len = payload_len;
    if (payload_len)
        memcpy(msg->payload, payload, payload_len);
    // Only the phy-port and dev-info operations carry the caller's pid and the tools module.
    if (op == JVQY_TOOLS_OP_PHY_PORT || op == JVQY_TOOLS_OP_DEV_INFO) {
        msg->pid = ctx->pid;
        msg->module = JVQY_TOOLS_MODULE;
    }
    int ret = qy_send_ioctl(ctx, msg.get());
    *done = result.done == 1;
    return ret;
}

bool qytool_one_word_is(const qytool_cmd_ctx *ctx, const char *word)
{
    // True only when exactly one word was given and it equals word; extra words make it false.
    return ctx->argc == 1 && ctx->argv && ctx->argv[0] && strcmp(ctx->argv[0], word) == 0;
}

// Copies up to the first NUL inside the field, or the whole field_len if there is none. The copy
// is cut to dst_size - 1 and always terminated. For example, an 8-byte unterminated field into a
// 4-byte dst copies 3 bytes.
void qytool_copy_field(char *dst, size_t dst_size, const uint8_t *field, size_t field_len)
{
    if (!dst || dst_size == 0)
        return;
    size_t n = strnlen(reinterpret_cast<const char *>(field), field_len);
    if (n > dst_size - 1)
        n = dst_size - 1;
    memcpy(dst, field, n);
    dst[n] = '\0';
}
