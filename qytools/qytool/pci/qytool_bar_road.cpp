// The PCI road of the toolkit: opens the BAR message channel for a command
// given a PCI address, carries tools messages over it and hands the card's
// own module-39 messages to the card-event op-code table.
#include "qytool_bar_chan.h"
#include "qytool_event.h"
#include "qytool_msg.h"

#include "qy_platform.h"

#include <cstdio>

#define QYTOOL_BAR_CHIP_BYTE 0x1001u
#define QYTOOL_BAR_WINDOW_LOW 0xF0F000u
#define QYTOOL_BAR_WINDOW_HIGH 0xFF000u

uint32_t qytool_bar_offset(const DpuPciDev *dev)
{
    // A BAR too short to hold the chip byte cannot hold either window; the
    // window check of each user then refuses it.
    uint8_t chip = 0xff;
    if (bc_range_ok(dev->BarVirtAddr + QYTOOL_BAR_CHIP_BYTE, 1))
        bc_readb(dev->BarVirtAddr + QYTOOL_BAR_CHIP_BYTE, &chip);
    return (chip == 0 || chip == 1 || chip == 7) ? QYTOOL_BAR_WINDOW_LOW : QYTOOL_BAR_WINDOW_HIGH;
}

int qytool_bc_rx_cb(const void *payload, uint16_t len, void *, uint16_t *)
{
    const auto *data = static_cast<const uint8_t *>(payload);
    if (qytool_event_dispatch(data, len) == 0)
        return 0;
    printf("op_code %d was not found!\n", int(qytool_event_op(data, len)));
    return -1;
}

int qytool_bc_rx_cb_regist(uint8_t event_id, bar_chan_recv_fn fn)
{
    int ret = jvqy_bar_chan_msg_recv_register(event_id, fn);
    if (ret != 0) {
        printf("event_id[%d] register failed: %d\n", event_id, ret);
        jvqy_bar_chan_msg_recv_unregister(event_id);
        return ret;
    }
    return 0;
}

int qytool_barch_send_sync(uint32_t module, const void *payload, uint16_t len, void *reply, uint16_t *reply_size)
{
    return qytool_barch_send_sync_at(qytool_bar_offset(&pDpuPciDev), module, payload, len, reply, reply_size);
}

int qytool_barch_send_sync_at(uint32_t window_offset, uint32_t module, const void *payload, uint16_t len,
                              void *reply, uint16_t *reply_size)
{
    bar_chan_send_para send{};
    send.virt_addr = pDpuPciDev.BarVirtAddr + window_offset;
    send.payload_addr = payload;
    send.payload_len = len;
    send.src = BAR_END_HOST;
    send.dst = BAR_END_CARD;
    send.event_id = module;
    bar_chan_recv_para recv{reply, reply_size ? *reply_size : uint16_t(0)};
    int ret = jvqy_bar_chan_sync_msg_send(&send, &recv);
    // The caller learns how much of its buffer the reply filled.
    if (ret == 0 && reply_size)
        *reply_size = recv.reply_len;
    return ret == 0 ? 0 : -ret;
}

int qytool_bc_init(qytool_cmd_ctx *ctx)
{
    int ret = qytool_fw_pci_scan(ctx->dev, &pDpuPciDev);
    if (ret != 0)
        return ret;

    uint64_t window = pDpuPciDev.BarVirtAddr + qytool_bar_offset(&pDpuPciDev);
    if (!bc_range_ok(window, BAR_CHAN_WINDOW_LEN)) {
        printf("mts_err: [%s][%d]\r bar 0 of 0x%llx bytes holds no message window\n", __func__, __LINE__,
               (unsigned long long)pDpuPciDev.bar_len);
        return -1;
    }
    // Clearing the window drops both sub-channels' valid bits; word stores,
    // as every access of the window.
    for (uint32_t off = 0; off < BAR_CHAN_WINDOW_LEN; off += 4)
        bc_writel(window + off, 0);
    qyp_sleep_us(1000);

    if (pDpuPciDev.bar_phys_addr == 0) {
        printf("mts_err: [%s][%d]\r bar map failed\n", __func__, __LINE__);
        return -1;
    }
    ret = jvqy_bc_init(&pDpuPciDev);
    if (ret != 0)
        return ret;
    ret = qytool_bc_rx_cb_regist(JVQY_TOOLS_MODULE, qytool_bc_rx_cb);
    if (ret != 0)
        return ret;
    qytool_pcieid_send_ostype_get(ctx, 0);
    ctx->os_type = qytool_qy_os_type_get();
    return 0;
}
