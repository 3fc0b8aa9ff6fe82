// Tools messages: the 40-byte header the host driver reads through the
// private interface ioctl, followed by the request payload for the card.
#pragma once

#include "qytool.h"

#include <cstdint>
#include <memory>

#define QYTOOL_PRIV_IOCTL 0x89FD      // SIOCDEVPRIVATE + 13
#define JVQY_TOOLS_MSG_HDR_LEN 40
#define JVQY_TOOLS_MODULE 39          // tools requests and the event id
#define JVQY_FWUPD_MODULE 27

enum jvqy_tools_op : uint32_t {
    JVQY_TOOLS_OP_EVENT_REG = 0,
    JVQY_TOOLS_OP_MSG = 1,
    JVQY_TOOLS_OP_DEV_INFO = 2,
    JVQY_TOOLS_OP_VF_STATUS = 3,
    JVQY_TOOLS_OP_PHY_PORT = 4,
};

struct jvqy_tools_result {
    uint32_t done;      // 1: the driver handled the message
    int32_t code;       // card or channel result; 6 and -8 are channel time-outs
    uint8_t rsv[60];
};
static_assert(sizeof(jvqy_tools_result) == 68, "tools result layout");

struct jvqy_tools_msg {
    uint32_t op;
    uint32_t pid;
    jvqy_tools_result *result;
    uint32_t module;
    uint16_t fixed3;
    uint16_t zero22;
    void *reply;
    uint16_t reply_len;
    uint16_t zero34;
    uint16_t payload_len;
    uint16_t pad38;
    uint8_t payload[];
};
static_assert(sizeof(jvqy_tools_msg) == JVQY_TOOLS_MSG_HDR_LEN, "tools header layout");

// Head of card request payloads and card events.
struct mts_msg_head {
    uint32_t type;
    uint32_t module_id;
    uint16_t zero8;
    uint16_t body_len;
};
static_assert(sizeof(mts_msg_head) == 12, "message head layout");

enum qy_os_type : uint16_t {
    QY_OS_TALN = 0,
    QY_OS_RUMO = 1,
};

jvqy_tools_msg *jvqy_tools_alloc_msg(uint32_t payload_len);
void jvqy_tools_free_msg(jvqy_tools_msg *msg);
// A tools message released with jvqy_tools_free_msg on every path.
struct jvqy_tools_msg_free {
    void operator()(jvqy_tools_msg *msg) const { jvqy_tools_free_msg(msg); }
};
using jvqy_tools_msg_ptr = std::unique_ptr<jvqy_tools_msg, jvqy_tools_msg_free>;
int mts_ioctl_para_chk(jvqy_tools_msg *msg);
int jvqy_tools_send_msg(qytool_cmd_ctx *ctx, jvqy_tools_msg *msg);
// The same, and in *received the bytes of the answer (0 unless the send
// succeeded): on the driver road what the driver wrote back into reply_len,
// on the PCI road what the channel delivered.
int jvqy_tools_send_msg_rx(qytool_cmd_ctx *ctx, jvqy_tools_msg *msg, uint16_t *received);
int jvqy_tools_socket_init(qytool_cmd_ctx *ctx, uint8_t no_device);
int jvqy_tools_event_info_register(qytool_cmd_ctx *ctx);
int qytool_pcieid_send_ostype_get(qytool_cmd_ctx *ctx, uint32_t pcie_id);
uint32_t qytool_dev_pcieid_get(void);
uint16_t qytool_qy_os_type_get(void);

// The PCI road's synchronous exchange and start (the BAR message channel).
int qytool_barch_send_sync(uint32_t module, const void *payload, uint16_t len, void *reply,
                           uint16_t *reply_size);
int qytool_bc_init(qytool_cmd_ctx *ctx);
