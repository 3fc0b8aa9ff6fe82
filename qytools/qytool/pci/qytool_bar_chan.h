// The BAR message channel: a 4 KiB window of card memory in BAR 0, split into
// a host-to-card and a card-to-host sub-channel of 2 KiB. Each holds one
// message: a 12-byte header and up to 2036 bytes of payload. Whoever finds
// the valid bit set owns the message until it clears the bit.
#pragma once

#include "qytool_pci.h"

#include <atomic>
#include <cstdint>

#define BAR_CHAN_WINDOW_LEN 4096u
#define BAR_SUBCHAN_LEN 2048u
#define BAR_MSG_HDR_LEN 12u
#define BAR_MSG_PAYLOAD_MAX 2036u
#define BAR_EVENT_ID_NUM 40u
#define BAR_MSGID_NUM 65535u
#define BAR_SYNC_POLL_US 100u
#define BAR_SYNC_POLL_MAX 100000u
#define BAR_RX_POLL_DEFAULT_US 5000u
#define BAR_REG_UNAVAILABLE (-99)

// Header flag bits.
#define BAR_MSG_VALID 0x01u
#define BAR_MSG_REPLY_OTHER 0x02u
#define BAR_MSG_ANSWERED 0x08u
#define BAR_MSG_POLL_TAG 0x10u
#define BAR_MSG_NO_ANSWER 0x20u

// Channel ends.
#define BAR_END_HOST 0
#define BAR_END_CARD 1

// Channel result codes (returned positive; the PCI road negates them).
enum bar_chan_code {
    BAR_CHAN_OK = 0,
    BAR_CHAN_NULL = 1,
    BAR_CHAN_NO_CHAN = 2,
    BAR_CHAN_BAD_EVENT = 3,
    BAR_CHAN_NULL_MSG = 4,
    BAR_CHAN_TOO_LONG = 5,
    BAR_CHAN_TIMEOUT = 6,
    BAR_CHAN_NULL_CB = 8,
    BAR_CHAN_REPEAT_REG = 9,
    BAR_CHAN_NOT_REG = 10,
    BAR_CHAN_NULL_PARA = 11,
    BAR_CHAN_REPLY_TOO_LONG = 12,
    BAR_CHAN_UNREGISTERED = 13,
    BAR_CHAN_NULL_ADDR = 14,
    BAR_CHAN_MSGID_MISMATCH = 15,
    BAR_CHAN_CHECK_FIELD = 18,
};

// The header as it lies in card memory (three little-endian words).
struct bar_chan_msg_header {
    uint8_t flags;
    uint8_t rsv;
    uint16_t event_id;
    uint16_t len;
    uint16_t msg_id;
    uint16_t src_pcieid;
    uint16_t dst_pcieid;
};
static_assert(sizeof(bar_chan_msg_header) == BAR_MSG_HDR_LEN, "BAR message header layout");

struct bar_chan_send_para {
    uint64_t virt_addr;
    const void *payload_addr;
    uint16_t payload_len;
    uint16_t src;
    uint16_t dst;
    uint32_t event_id;
    uint16_t src_pcieid;
    uint16_t dst_pcieid;
};

struct bar_chan_recv_para {
    void *recv_buffer;
    uint16_t reps_buf_len;
    uint16_t reply_len = 0;   // what a successful synchronous send received
};

// A receive callback: the card's payload, an answer buffer of 2036 bytes and
// the answer length preset to 0.
typedef int (*bar_chan_recv_fn)(const void *payload, uint16_t len, void *answer, uint16_t *answer_len);

struct bar_msgid_slot {
    void *recv_buffer;
    uint16_t msg_id;
    uint16_t buf_len;
    uint16_t in_use;
};
struct bar_msgid_ring {
    uint16_t cursor;
    bar_msgid_slot slot[BAR_MSGID_NUM];
};
extern bar_msgid_ring g_msgid_ring;
extern std::atomic<bar_chan_recv_fn> msg_recv_func_tbl[BAR_EVENT_ID_NUM];
extern std::atomic<uint32_t> g_bar_rx_poll_tick;

// Card-memory accessors: single loads and stores of their width, refused
// outside the mapped BAR 0 of the PCI road (pDpuPciDev).
bool bc_range_ok(uint64_t addr, uint64_t len);
int bc_readl(uint64_t addr, uint32_t *val);
int bc_writel(uint64_t addr, uint32_t val);
int bc_readw(uint64_t addr, uint16_t *val);
int bc_writew(uint64_t addr, uint16_t val);
int bc_readb(uint64_t addr, uint8_t *val);
int bc_writeb(uint64_t addr, uint8_t val);

// Sub-channel access: offsets are masked to words and bounded by 2047.
int bar_chan_reg_read(uint64_t subchan, uint32_t offset, uint32_t *val);
int bar_chan_reg_write(uint64_t subchan, uint32_t offset, uint32_t val);
void bar_chan_msg_header_set(uint64_t subchan, const bar_chan_msg_header *hdr);
void bar_chan_msg_header_get(uint64_t subchan, bar_chan_msg_header *hdr);
void bar_chan_msg_payload_set(uint64_t subchan, const void *payload, uint16_t len);
void bar_chan_msg_payload_get(uint64_t subchan, void *payload, uint16_t len);
void bar_chan_msg_valid_set(uint64_t subchan, uint8_t v);
void bar_chan_msg_poltag_set(uint64_t subchan, uint8_t v);
uint8_t bar_msg_valid_stat_get(uint64_t subchan);
uint8_t bar_msg_row_index_trans(uint16_t end);
uint8_t bar_msg_col_index_trans(uint16_t end);
uint64_t subchan_addr_cal(uint64_t window, uint8_t row, uint8_t col);

int jvqy_bar_chan_sync_msg_send(const bar_chan_send_para *send, bar_chan_recv_para *recv);
int bc_rx_poll(uint8_t src, uint8_t dst, uint64_t window);
int jvqy_bar_irq_recv(uint8_t src, uint8_t dst, uint64_t window);
int jvqy_bar_chan_msg_recv_register(uint8_t event_id, bar_chan_recv_fn fn);
int jvqy_bar_chan_msg_recv_unregister(uint8_t event_id);
int jvqy_bar_callback_register_state(uint16_t event_id);
int call_msg_recv_func_tbl(uint16_t event_id, const void *payload, uint16_t len, void *answer, uint16_t *answer_len);
int bar_chan_recv_func_check(uint16_t field);
int jvqy_bar_enable_chan(void);
int jvqy_bar_msg_chan_remove(void);
int jvqy_bc_init(DpuPciDev *dev);
int jvqy_bc_exit(void);
void jvqy_rx_poll_tick_set(uint32_t us);
uint32_t jvqy_rx_poll_tick_get(void);
void bar_msgid_ring_init(void);
int bar_chan_msgid_allocate(uint16_t *msg_id);
void bar_chan_msgid_free(uint16_t msg_id);
uint64_t bar_get_sum(const uint8_t *data, uint8_t count);

struct bar_offset_query {
    uint64_t virt_addr;
    uint16_t first_id;
    uint16_t second_id;
};
struct bar_offset_answer {
    uint32_t first;
    uint32_t second;
};
int jvqy_get_bar_offset(const bar_offset_query *q, bar_offset_answer *out);

// The PCI road of the toolkit (glue between the front end and the channel).
uint32_t qytool_bar_offset(const DpuPciDev *dev);
// A synchronous exchange through the window at this offset of BAR 0 (the
// BL1 update's is fixed); 0 or the channel's code negated, the reply's
// length in *reply_size.
int qytool_barch_send_sync_at(uint32_t window_offset, uint32_t module, const void *payload, uint16_t len,
                              void *reply, uint16_t *reply_size);
int qytool_bc_rx_cb(const void *payload, uint16_t len, void *answer, uint16_t *answer_len);
int qytool_bc_rx_cb_regist(uint8_t event_id, bar_chan_recv_fn fn);
