// Card events over generic netlink, and the device-word classification.
#include "qytool_event.h"

#include "qy_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Set to 1 by the receive thread once the family id is known, before it starts reading events.
std::atomic<uint32_t> gdw_recv_ready{0};

// Maps the first word of an event to its handler. The dispatcher takes the first row whose code
// matches and whose handler is not null.
const qytool_event_op_row event_op_code_callback[QYTOOL_EVENT_OP_ROWS] = {
    {QYTOOL_EV_LOG_DATA, qytool_log_async_recv_process},
    {QYTOOL_EV_DIAG, qytool_recv_cb},
    {QYTOOL_EV_STAT, qytool_recv_cb},
    {QYTOOL_EV_REGSDUMP, qytool_recv_cb},
    {QYTOOL_EV_5, qytool_recv_cb},
    {QYTOOL_EV_FWUPDATE, qytool_recv_cb},
    {QYTOOL_EV_FPUT, qytool_recv_cb},
    {QYTOOL_EV_FLASH, qytool_recv_cb},
    {QYTOOL_EV_FPUT_FS, qytool_recv_cb},
    {QYTOOL_EV_LOG_FINISH, qytool_log_get_finish_process},
};

int qytool_event_op_code_num_get(void) { return QYTOOL_EVENT_OP_ROWS; }

// An event shorter than four bytes, or a null one, gets code 0.
uint32_t qytool_event_op(const uint8_t *data, uint16_t len)
{
    uint32_t op = 0;
    if (data && len >= 4)
        memcpy(&op, data, 4);
    return op;
}

// Returns -1 when no row matches, so the receive loop can report the unknown code.
int qytool_event_dispatch(const uint8_t *data, uint16_t len)
{
    uint32_t op = qytool_event_op(data, len);
    for (const auto &row : event_op_code_callback) {
        if (row.op_code == op && row.handler) {
            row.handler(data, len);
            return 0;
        }
    }
    return -1;
}

static uint32_t rd32(const uint8_t *p) { uint32_t v; memcpy(&v, p, 4); return v; }
static uint16_t rd16(const uint8_t *p) { uint16_t v; memcpy(&v, p, 2); return v; }
static void wr32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }
static void wr16(uint8_t *p, uint16_t v) { memcpy(p, &v, 2); }

int jvqy_genl_send_msg(int fd, uint16_t type, uint32_t port, uint8_t cmd, uint8_t version, uint16_t attr_type,
                       const void *data, int len)
{
    // The message is a 16-byte netlink header, a 4-byte generic netlink header, and one attribute
    // whose length word is len + 5, padded to a multiple of 4. For len = 7: attr_len is 12 and
    // total is 32.
    if (type == 0 || len < 0)
        return -1;
    // The attribute is padded to 4 bytes; the whole message must fit the buffer.
    const size_t total = 20u + ((size_t(len) + 5u + 3u) & ~size_t(3));
    // The message is refused when it would not fit the size the receive side uses,
    // QYTOOL_GENL_BUF_LEN.
    if (total > QYTOOL_GENL_BUF_LEN)
        return -1;
    std::vector<uint8_t> buf(total, 0);
    uint16_t attr_len = uint16_t(len + 5);
    wr32(&buf[0], uint32_t(total));
    wr16(&buf[4], type);
    wr16(&buf[6], 1);   // NLM_F_REQUEST
    wr32(&buf[8], 0);
    wr32(&buf[12], port);
    buf[16] = cmd;
    buf[17] = version;
    wr16(&buf[20], attr_len);
    wr16(&buf[22], attr_type);
    if (len)
        memcpy(&buf[24], data, size_t(len));
    ssize_t n = qyp_nl_send(fd, buf.data(), total);
    return n < 0 ? -1 : 0;
}

// A netlink message is only read when it is whole: at least a header, a
// length word that covers the header and lies within what arrived.
static bool nl_message_sane(const uint8_t *buf, ssize_t n)
{
    if (n < 16)
        return false;
    uint32_t len = rd32(buf);
    // A netlink error reply is refused. The length word must cover at least the header and not
    // reach past the n bytes that arrived.
    return rd16(buf + 4) != 2 /* NLMSG_ERROR */ && len >= 16 && len <= uint32_t(n);
}

int jvqy_genl_get_family_id(int fd, const char *family_name)
{
    // The family name is sent with its terminating zero, hence strlen + 1.
    int ret = jvqy_genl_send_msg(fd, QYTOOL_GENL_CTRL_ID, 0, 3 /* CTRL_CMD_GETFAMILY */, 1,
                                 2 /* CTRL_ATTR_FAMILY_NAME */, family_name, int(strlen(family_name) + 1));
    if (ret < 0) {
        printf("qytools_info: [%s][%d] genl_send_msg failed,ret=%d!\n", __func__, __LINE__, ret);
        return -1;
    }
    std::vector<uint8_t> ans(QYTOOL_GENL_BUF_LEN, 0);
    // Only the kernel's controller answers from port 0; a message another
    // process queued on our port is neither the answer nor an error.
    uint32_t sender = 0;
    ssize_t rep_len;
    do {
        rep_len = qyp_nl_recv(fd, ans.data(), ans.size(), &sender);
    } while (rep_len >= 0 && sender != 0);
    if (rep_len < 0) {
        printf("qytools_err: [%s][%d] rep_len=%ld is invaild!\n", __func__, __LINE__, long(rep_len));
        return -1;
    }
    if (!nl_message_sane(ans.data(), rep_len)) {
        printf("qytools_err: [%s][%d] ans.nlh.nlmsg_type=%d, error!\n", __func__, __LINE__,
               rep_len >= 6 ? int(rd16(&ans[4])) : 0);
        return -1;
    }
    // Skip the family-name attribute; the id is expected in the second one.
    uint32_t msg_len = rd32(&ans[0]);
    // Attributes start after the 20 header bytes. A first attribute of length 9 is padded to 12,
    // so the second starts at 32, and its two-byte id is read at 36 once 38 bytes lie within
    // msg_len.
    size_t off = 20;
    if (off + 4 > msg_len)
        return 0;
    uint16_t first_len = rd16(&ans[off]);
    if (first_len < 4)
        return 0;
    off += (first_len + 3u) & ~3u;
    if (off + 6 > msg_len)
        return 0;
    uint16_t alen = rd16(&ans[off]), atype = rd16(&ans[off + 2]);
    if (atype == 1 /* CTRL_ATTR_FAMILY_ID */ && alen >= 6)
        return rd16(&ans[off + 4]);
    // 0 means no id was found. Callers test only for -1, but the receive loop then rejects every
    // message because family_id is 0.
    return 0;
}

void *jvqy_tools_netlink_recv_msg(void *arg)
{
    auto *ctx = static_cast<qytool_cmd_ctx *>(arg);
    // A failed bind is only logged. The family lookup that follows fails if the socket cannot be
    // used.
    if (qyp_nl_bind(ctx->genl_fd, ctx->pid) < 0)
        printf("qytools_err: [%s][%d] bind() error!\n", __func__, __LINE__);

    int family_id = jvqy_genl_get_family_id(ctx->genl_fd, QYTOOL_TOOLS_FAMILY);
    if (family_id == -1) {
        printf("qytools_err: [%s][%d] Get family_id of generic netlink failed, family_id=%d!\n", __func__,
               __LINE__, family_id);
        return nullptr;
    }
    gdw_recv_ready.store(1);

    std::vector<uint8_t> buf(QYTOOL_GENL_BUF_LEN, 0);
    for (;;) {
        uint32_t sender = 0;
        ssize_t n = qyp_nl_recv(ctx->genl_fd, buf.data(), buf.size(), &sender);
        // Receive errors are logged and the loop keeps waiting. They do not end the thread.
        if (n < 0) {
            printf("qytools_err: [%s][%d] stat->rx_pkt = %u, errno = %d\n", __func__, __LINE__,
                   gt_chl_txrx_stat.rx.load(), errno);
            continue;
        }
        // Card events come from the host driver in the kernel only; anything
        // another process sends to our port is not an event.
        if (sender != 0)
            continue;
        gt_chl_txrx_stat.rx.fetch_add(1);
        // A malformed message, or one of another type, ends the thread rather than being skipped.
        if (!nl_message_sane(buf.data(), n))
            return nullptr;
        uint16_t type = rd16(&buf[4]);
        if (type != uint16_t(family_id) || family_id == 0) {
            printf("qytools_err: [%s][%d] the msg of family_id %d not recvived!\n", __func__, __LINE__,
                   family_id);
            return nullptr;
        }
        // The event is the first attribute; it must lie within the message.
        uint32_t msg_len = rd32(&buf[0]);
        if (msg_len < 24)
            continue;
        uint16_t attr_len = rd16(&buf[20]);
        // The attribute's length word must be at least its 4-byte header and lie within the
        // message. Its payload, starting at byte 24, is the event.
        if (attr_len < 4 || 20u + attr_len > msg_len)
            continue;
        const uint8_t *event = &buf[24];
        uint16_t event_len = uint16_t(attr_len - 4);
        if (qytool_event_dispatch(event, event_len) != 0)
            printf("qytools_err: [%s][%d] No information of corresponding op code %d !\n", __func__, __LINE__,
                   int(qytool_event_op(event, event_len)));
    }
    return nullptr;
}

uint8_t qytool_bdf_or_nic_type(qytool_cmd_ctx *ctx)
{
    int colons = 0, dots = 0;
    // Counts colons and dots. "0000:81:00.0" (two colons, one dot) is a PCI address and "eth0"
    // (neither) is a network interface name. Anything else, such as "81:00.0", is invalid.
    for (const char *p = ctx->dev; p && *p; ++p) {
        colons += (*p == ':');
        dots += (*p == '.');
    }
    uint8_t kind = QYTOOL_DEV_INVALID;
    if (colons == 2 && dots == 1)
        kind = QYTOOL_DEV_BDF;
    else if (colons == 0 && dots == 0)
        kind = QYTOOL_DEV_NIC;
    // The kind is also stored in ctx, so later code can read it without classifying the name
    // again.
    ctx->dev_kind = kind;
    return kind;
}
