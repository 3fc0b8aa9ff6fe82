// Tools messages over the host driver's private interface ioctl.
#include "qytool_msg.h"

#include "qy_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/netlink.h>
#include <mutex>
#include <sys/socket.h>

// The PCIe id the driver returned at event registration, 0 until a registration is handled; the
// OS-type query compares the card's echo against this value.
static uint32_t qytool_dev_pcieid;
// The card's OS type stays QY_OS_TALN until an OS-type answer passes every check; it is atomic so
// that a reader on another thread sees a whole value.
static std::atomic<uint16_t> qytool_qy_os_type{QY_OS_TALN};

// The main thread and event handlers on the receive thread both send; they
// share the context's one interface request, so sends must not overlap.
static std::mutex g_tools_send_lock;

uint32_t qytool_dev_pcieid_get(void) { return qytool_dev_pcieid; }
uint16_t qytool_qy_os_type_get(void) { return qytool_qy_os_type.load(); }

// Header and payload come in one block, with payload_len widened to size_t before the 40 is added.
// The memory is not cleared, so callers memset the header themselves; the result is null when
// malloc fails.
jvqy_tools_msg *jvqy_tools_alloc_msg(uint32_t payload_len)
{
    return static_cast<jvqy_tools_msg *>(malloc(size_t(payload_len) + JVQY_TOOLS_MSG_HDR_LEN));
}

void jvqy_tools_free_msg(jvqy_tools_msg *msg) { free(msg); }

// Sets the header fields every tools request carries: module 39, fixed3 = 3 and the two reserved
// words cleared. Op, pid, result, reply and the lengths stay with the caller. Returns -1 only for
// a null message.
int mts_ioctl_para_chk(jvqy_tools_msg *msg)
{
    if (!msg) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    msg->module = JVQY_TOOLS_MODULE;
    msg->fixed3 = 3;
    msg->zero22 = 0;
    msg->zero34 = 0;
    return 0;
}

// One private ioctl with msg in the context's interface request, under the send lock.
static int tools_ioctl(qytool_cmd_ctx *ctx, jvqy_tools_msg *msg)
{
    // The lock spans both pointing ifr_data at msg and the ioctl, because another sender could
    // repoint the shared request between the two.
    std::lock_guard<std::mutex> serialise(g_tools_send_lock);
    ctx->ifr.ifr_data = reinterpret_cast<char *>(msg);
    return qyp_ioctl(ctx->ioctl_fd, QYTOOL_PRIV_IOCTL, &ctx->ifr);
}

// Sends and drops the answer length; the return is that of jvqy_tools_send_msg_rx.
int jvqy_tools_send_msg(qytool_cmd_ctx *ctx, jvqy_tools_msg *msg)
{
    uint16_t received;
    return jvqy_tools_send_msg_rx(ctx, msg, &received);
}

// dev_kind picks the road: any kind but QYTOOL_DEV_NIC uses the BAR channel synchronously, and NIC
// uses the ioctl. On the driver road the return is 1 for an ioctl failure or an unhandled message,
// else the card's code. On the PCI road it is the channel's own return.
int jvqy_tools_send_msg_rx(qytool_cmd_ctx *ctx, jvqy_tools_msg *msg, uint16_t *received)
{
    *received = 0;
    if (ctx->dev_kind != QYTOOL_DEV_NIC) {
        // The message keeps its buffer size on this road; the channel tells
        // how much of the buffer the answer filled.
        uint16_t size = msg->reply_len;
        // size enters as the buffer capacity and comes back as the bytes delivered. It is copied
        // out only on success, so *received stays 0 on failure.
        int ret = qytool_barch_send_sync(JVQY_TOOLS_MODULE, msg->payload, msg->payload_len, msg->reply, &size);
        if (ret == 0)
            *received = size;
        return ret;
    }

    // The driver reports done and code through msg->result into this stack record. The record is
    // zeroed first so that an untouched record reads as not handled.
    jvqy_tools_result result;
    memset(&result, 0, sizeof result);
    msg->op = JVQY_TOOLS_OP_MSG;
    msg->result = &result;
    msg->pid = ctx->pid;
    int ret = tools_ioctl(ctx, msg);
    msg->result = nullptr;   // the local record does not outlive the call
    if (ret < 0) {
        printf("qytools_err: [%s][%d] ioctl error,ret=%d!\n", __func__, __LINE__, ret);
        return 1;
    }
    // Only exactly 1 counts as handled; a record the driver never wrote still holds 0 and fails
    // here.
    if (result.done != 1) {
        printf("qytools_err: [%s][%d] the user message ioctl to kernel failed!\n", __func__, __LINE__);
        return 1;
    }
    int code = result.code;
    // Both time-out codes are logged and still returned as they are, so callers see the card's
    // code unchanged.
    if (code == 6 || code == -8)
        printf("qytools_err: [%s][%d] BAR MSG OR VQ MSG ERR: time out, bar_or_vq_chan_ret = %d!\n", __func__,
               __LINE__, code);
    // The driver writes the answer's length into the header.
    if (code == 0)
        *received = msg->reply_len;
    return code;
}

// Returns 1 with ioctl_fd = -1 when no device is wanted, and 1 for a name that is too long. It
// returns -1 when either socket cannot be opened, and 0 with both sockets open.
int jvqy_tools_socket_init(qytool_cmd_ctx *ctx, uint8_t no_device)
{
    if (no_device) {
        ctx->ioctl_fd = -1;
        return 1;
    }
    // IFNAMSIZ counts the terminator, so the longest name accepted has IFNAMSIZ - 1 characters. On
    // Linux that is 15, and a 16-character name is refused.
    if (strlen(ctx->dev) >= IFNAMSIZ) {
        printf("qytools_err: [%s][%d] Device name longer than %u characters\n", __func__, __LINE__,
               unsigned(IFNAMSIZ - 1));
        return 1;
    }
    // Clearing first keeps ifr_name terminated, since strncpy copies at most IFNAMSIZ - 1 bytes.
    memset(&ctx->ifr, 0, sizeof ctx->ifr);
    strncpy(ctx->ifr.ifr_name, ctx->dev, IFNAMSIZ - 1);
    ctx->ioctl_fd = qyp_socket(AF_INET, SOCK_DGRAM, 0);
    if (ctx->ioctl_fd < 0) {
        printf("qytools_err: [%s][%d] Cannot get ioctl socket!\n", __func__, __LINE__);
        return -1;
    }
    ctx->genl_fd = qyp_socket(AF_NETLINK, SOCK_RAW, NETLINK_GENERIC);
    if (ctx->genl_fd < 0) {
        printf("qytools_err: [%s][%d] Cannot get generic netlink socket!\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}

// Registers ctx->pid for module-39 events with an op-0 ioctl that carries no payload. The driver
// writes the device's PCIe id into pcie_id through reply. On success the id is stored and the
// OS-type query runs; its result becomes this call's result.
int jvqy_tools_event_info_register(qytool_cmd_ctx *ctx)
{
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(0));
    if (!msg) {
        printf("qytools_err: [%s][%d] malloc event_info failed!\n", __func__, __LINE__);
        return 1;
    }
    jvqy_tools_result result;
    memset(&result, 0, sizeof result);
    uint32_t pcie_id = 0;
    // The header is cleared in full because allocation does not clear it, so padding and reserved
    // words reach the driver as zero.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    msg->op = JVQY_TOOLS_OP_EVENT_REG;
    msg->module = JVQY_TOOLS_MODULE;
    msg->pid = ctx->pid;
    msg->result = &result;
    msg->reply = &pcie_id;
    msg->reply_len = sizeof pcie_id;

    int ret = tools_ioctl(ctx, msg.get());
    if (ret < 0) {
        // errno is saved before printf can change it.
        int err = errno;
        printf("qytools_err: [%s][%d] ioctl error, first, check if the driver of %s is qyvarane, ret=%d, "
               "errno = %d!\n",
               __func__, __LINE__, ctx->dev, ret, err);
        printf("qytools_err: [%s][%d] if so, check if qytool with the %s is running, not allowed another!\n",
               __func__, __LINE__, ctx->dev);
        return 1;
    }
    if (result.done != 1) {
        printf("qytools_err: [%s][%d] the event_pid %d  of event_id %d ioctl to kernel failed!\n", __func__,
               __LINE__, int(ctx->pid), JVQY_TOOLS_MODULE);
        return 1;
    }
    // Stored before the query, because the query checks the card's echo against this global, not
    // against its argument.
    qytool_dev_pcieid = pcie_id;
    return qytool_pcieid_send_ostype_get(ctx, pcie_id);
}

// Sends the 8-byte request {0, pcie_id} as a tools message. The 8-byte answer holds a 2-byte
// status, a 2-byte OS type and the 4-byte echoed id. Returns 0 only when the answer passes the
// checks below, else 1.
int qytool_pcieid_send_ostype_get(qytool_cmd_ctx *ctx, uint32_t pcie_id)
{
    // The transmit counter is bumped before anything can fail, so a failed allocation still counts
    // as a send.
    gt_chl_txrx_stat.tx.fetch_add(1);
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(8));
    if (!msg) {
        printf("qytools_err: [%s][%d] malloc msg failed!\n", __func__, __LINE__);
        return 1;
    }
    // Zero-filled so that bytes the answer did not cover read as 0.
    uint8_t answer[8] = {};
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    // Used only for its fixed header fields; it cannot fail here because msg is not null.
    mts_ioctl_para_chk(msg.get());
    msg->reply = answer;
    msg->reply_len = sizeof answer;
    msg->payload_len = 8;
    uint32_t req[2] = {0, pcie_id};
    memcpy(msg->payload, req, sizeof req);

    uint16_t received = 0;
    int ret = jvqy_tools_send_msg_rx(ctx, msg.get(), &received);
    // For QYTOOL_DEV_BDF devices the failure is not printed, but the result is still 1.
    if (ret != 0) {
        if (ctx->dev_kind != QYTOOL_DEV_BDF)
            printf("qytools_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, ret);
        return 1;
    }
    uint16_t status, os_type;
    uint32_t echoed;
    // The fields are copied out with memcpy in host byte order, so no unaligned read is made.
    memcpy(&status, answer, 2);
    memcpy(&os_type, answer + 2, 2);
    memcpy(&echoed, answer + 4, 4);
    // A cleared answer would read as a success: the whole answer must have come.
    if (received >= sizeof answer && status == 0 && echoed == qytool_dev_pcieid) {
        qytool_qy_os_type.store(os_type);
        return 0;
    }
    printf("qytools_info: [%s][%d] dev_pcieid send to riscv failed or check error!\n", __func__, __LINE__);
    return 1;
}
