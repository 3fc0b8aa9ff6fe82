// The BAR message channel.
#include "qytool_bar_chan.h"

#include "qy_platform.h"
#include "qytool.h"
#include "qytool_bar_lock.h"

#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <mutex>
#include <vector>

// Error lines print in red and debug lines in green (ANSI escapes), prefixed with the function
// name and line.
#define CHAN_ERR(fmt, ...) printf("\033[31mmsg_chan_err: [%s][%d]" fmt "\033[m\n", __func__, __LINE__, ##__VA_ARGS__)
#define CHAN_DBG(fmt, ...) printf("\033[32mmsg_chan_debug: [%s][%d]" fmt "\033[m\n", __func__, __LINE__, ##__VA_ARGS__)

// Message-id slots; each records the reply buffer of a send and whether the id is taken.
bar_msgid_ring g_msgid_ring;
// One receive callback per event id. Callbacks are stored and cleared atomically, so the receive
// thread can read one while another thread registers.
std::atomic<bar_chan_recv_fn> msg_recv_func_tbl[BAR_EVENT_ID_NUM];
// Sleep between receive passes, in microseconds. It is read on every pass, so a change applies
// from the next one.
std::atomic<uint32_t> g_bar_rx_poll_tick{BAR_RX_POLL_DEFAULT_US};

namespace {

// Sub-channel of a (row, column) pair: channel x 2 + sub-channel, 2 KiB each.
const uint8_t chan_id_tbl[4] = {0, 0, 0, 0};
// Indexed by row x 2 + column. The channel is always 0 and the sub-channel equals the column, so
// the offset is column x BAR_SUBCHAN_LEN.
const uint8_t subchan_id_tbl[4] = {0, 1, 0, 1};

// A card message may ask for its answer in the host-to-card sub-channel,
// where a synchronous send may be waiting for the card's reply. A send holds
// this lock from its request to its reply; the receive pass answers into that
// sub-channel only while it holds the lock too, so a sender never reads the
// host's own answer as the card's reply. The receive pass does not wait for
// it: a message that finds a send in flight stays valid for the next pass.
// Recursive, because a receive callback may itself send.
std::recursive_mutex g_host_subchan_lock;

// Turns a mapped BAR address back into a pointer; bc_read and bc_write check the range before
// using it.
template <class T> T *bar_ptr(uint64_t addr) { return reinterpret_cast<T *>(uintptr_t(addr)); }

// Card memory is shared with the card (and, in simulation, with another
// thread): every access is one atomic access of its width, so the payload
// written before a valid bit is seen before it.
template <class T> int bc_read(uint64_t addr, T *val)
{
    // An address outside the mapped BAR reads as 0 and fails with -1 without touching memory.
    if (!bc_range_ok(addr, sizeof(T))) {
        *val = 0;
        return -1;
    }
    *val = std::atomic_ref<T>(*bar_ptr<T>(addr)).load(std::memory_order_acquire);
    return 0;
}

// An out-of-range write is dropped and returns -1.
template <class T> int bc_write(uint64_t addr, T val)
{
    if (!bc_range_ok(addr, sizeof(T)))
        return -1;
    std::atomic_ref<T>(*bar_ptr<T>(addr)).store(val, std::memory_order_release);
    return 0;
}

// Packs n bytes (0 to 4) little-endian into a word with the high bytes zero. Bytes 01 02 with n =
// 2 give 0x0201, and n = 0 gives 0.
uint32_t le_word(const uint8_t *p, uint32_t n)
{
    uint32_t w = 0;
    for (uint32_t k = 0; k < n; ++k)
        w |= uint32_t(p[k]) << (8 * k);
    return w;
}

// Inverse of le_word: stores the low n bytes of w, lowest first, so the payload byte order does
// not depend on the host.
void le_bytes(uint32_t w, uint8_t *p, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        p[k] = uint8_t(w >> (8 * k));
}

// Card messages that ask for an answer into the other sub-channel get it
// where the table says; others get it where they came from.
uint64_t recv_addr_get(uint8_t src, uint8_t dst, uint64_t window)
{
    // Finds the sub-channel this end reads from: the row comes from src and the column from dst.
    // An end other than 0 or 1 gives 0, which rx_pass treats as no channel.
    uint8_t row = bar_msg_row_index_trans(src), col = bar_msg_col_index_trans(dst);
    if (row == 0xff || col == 0xff)
        return 0;
    return subchan_addr_cal(window, row, col);
}

// With BAR_MSG_REPLY_OTHER the row comes from dst and the column from src. Because the sub-channel
// follows the column, the answer goes to the sub-channel chosen by src instead of dst.
uint64_t reply_addr_get(uint8_t src, uint8_t dst, uint64_t window, uint64_t recv_addr, uint8_t flags)
{
    if (!(flags & BAR_MSG_REPLY_OTHER))
        return recv_addr;
    return subchan_addr_cal(window, bar_msg_row_index_trans(dst), bar_msg_col_index_trans(src));
}

// Checks in order: null parameters, ends, event id, payload pointer, payload length, addresses,
// and that the whole window lies in the mapped BAR. The first failure's code is returned.
int bar_chan_send_para_check(const bar_chan_send_para *send, const bar_chan_recv_para *recv)
{
    if (!send || !recv) {
        CHAN_ERR("send para ERR: null para.\n");
        return BAR_CHAN_NULL_PARA;
    }
    if (bar_msg_row_index_trans(send->src) == 0xff || bar_msg_col_index_trans(send->dst) == 0xff) {
        CHAN_ERR("send para ERR: chan doesn't exist.\n");
        return BAR_CHAN_NO_CHAN;
    }
    if (send->event_id > BAR_EVENT_ID_NUM) {
        CHAN_ERR("send para ERR: invalid event_id: %d.\n", int(send->event_id));
        return BAR_CHAN_BAD_EVENT;
    }
    if (!send->payload_addr) {
        CHAN_ERR("send para ERR: null message.\n");
        return BAR_CHAN_NULL_MSG;
    }
    if (send->payload_len > BAR_MSG_PAYLOAD_MAX) {
        CHAN_ERR("send para ERR: len %x is too long.\n", unsigned(send->payload_len));
        return BAR_CHAN_TOO_LONG;
    }
    if (!send->virt_addr || !recv->recv_buffer) {
        CHAN_ERR("send para ERR: virt_addr or recv_buffer is NULL.\n");
        return BAR_CHAN_NULL_ADDR;
    }
    if (!bc_range_ok(send->virt_addr, BAR_CHAN_WINDOW_LEN)) {
        CHAN_ERR("send para ERR: virt_addr 0x%llx is outside the mapped BAR.\n",
                 (unsigned long long)send->virt_addr);
        return BAR_CHAN_NULL_ADDR;
    }
    return 0;
}

// Records where the reply for msg_id goes and marks the slot taken; msg_id must be below
// BAR_MSGID_NUM.
void bar_chan_save_recv_info(const bar_chan_recv_para *recv, uint16_t msg_id)
{
    bar_msgid_slot &s = g_msgid_ring.slot[msg_id];
    s.recv_buffer = recv->recv_buffer;
    s.buf_len = recv->reps_buf_len;
    s.in_use = 1;
}

void bar_chan_check_chan_stats(void) {}

// The valid bit is written last, after header and payload, and every write is a release store. A
// reader that sees valid therefore also sees the whole message.
void bar_chan_msg_send(uint64_t subchan, const bar_chan_msg_header *hdr, const void *payload)
{
    bar_chan_msg_header_set(subchan, hdr);
    bar_chan_msg_payload_set(subchan, payload, hdr->len);
    bar_chan_msg_valid_set(subchan, 1);
}

// A 100 us poll would otherwise wake up to 50 us late (the kernel's default
// timer slack), which alone costs a third of the exchanges the period allows.
void bar_chan_tight_timer(void)
{
    // Set once per thread, because timer slack is a per-thread setting. 1 ns is the smallest
    // nonzero slack; 0 would restore the default.
    thread_local bool done = false;
    if (!done) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        done = true;
    }
}

// Runs once the card has cleared valid. The reply id must match the one sent, and its length must
// fit both the caller's buffer and the sub-channel. Only then is the payload copied and reply_len
// set.
int bar_chan_sync_msg_reps_get(uint64_t subchan, uint16_t msg_id, bar_chan_recv_para *recv)
{
    bar_chan_msg_header hdr;
    bar_chan_msg_header_get(subchan, &hdr);
    if (hdr.msg_id != msg_id) {
        CHAN_ERR("send msg id: %d, but get reply msg id: %d.\n", msg_id, hdr.msg_id);
        return BAR_CHAN_MSGID_MISMATCH;
    }
    if (hdr.len > recv->reps_buf_len) {
        CHAN_ERR("reps_buf_len is %d, but reps_msg_len is %d", recv->reps_buf_len, hdr.len);
        return BAR_CHAN_REPLY_TOO_LONG;
    }
    // A length beyond the sub-channel cannot be a reply the card wrote.
    if (hdr.len > BAR_MSG_PAYLOAD_MAX) {
        CHAN_ERR("recv header ERR: invalid mesg len: %d.\n", hdr.len);
        return BAR_CHAN_TOO_LONG;
    }
    bar_chan_msg_payload_get(subchan, recv->recv_buffer, hdr.len);
    recv->reply_len = hdr.len;
    return 0;
}

// Checks the header of a card message; 0 with the callback to run.
int bar_chan_msg_header_check(const bar_chan_msg_header &hdr, bar_chan_recv_fn *fn)
{
    // A missing valid bit means an empty sub-channel, reported without a log line so idle polls
    // stay quiet.
    if (!(hdr.flags & BAR_MSG_VALID))
        return BAR_CHAN_BAD_EVENT;   // nothing there: the idle case
    if (hdr.event_id >= BAR_EVENT_ID_NUM) {
        CHAN_ERR("recv header ERR: invalid event_id: %d.\n", hdr.event_id);
        return BAR_CHAN_BAD_EVENT;
    }
    if (hdr.len > BAR_MSG_PAYLOAD_MAX) {
        CHAN_ERR("recv header ERR: invalid mesg len: %d.\n", hdr.len);
        return BAR_CHAN_TOO_LONG;
    }
    *fn = msg_recv_func_tbl[hdr.event_id].load();
    // The callback is loaded once and that copy is the one called, so an unregister after this
    // point does not affect this message.
    if (!*fn) {
        CHAN_DBG("recv header ERR: module:%d  doesn't register", hdr.event_id);
        return BAR_CHAN_UNREGISTERED;
    }
    return 0;
}

// Runs the callback on a copy of the message into a payload-sized buffer, cutting a longer claimed
// answer length to that size. It then writes the header with ANSWERED set and the answer length,
// then the answer payload, and clears valid last.
void bar_msg_sync_msg_proc(uint64_t reply_addr, bar_chan_msg_header hdr, bar_chan_recv_fn fn,
                           const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> answer(BAR_MSG_PAYLOAD_MAX, 0);
    uint16_t answer_len = 0;
    fn(payload.data(), hdr.len, answer.data(), &answer_len);
    if (answer_len > BAR_MSG_PAYLOAD_MAX)
        answer_len = BAR_MSG_PAYLOAD_MAX;
    hdr.flags |= BAR_MSG_ANSWERED;
    hdr.len = answer_len;
    bar_chan_msg_header_set(reply_addr, &hdr);
    bar_chan_msg_payload_set(reply_addr, answer.data(), answer_len);
    // Clearing valid is the signal that the waiting sender polls for.
    bar_chan_msg_valid_set(reply_addr, 0);
}

// One receive pass over the sub-channel that src writes toward dst. It checks the header, copies
// the payload, and then either acknowledges or answers. count raises the rx statistic; it is set
// for the poll thread, not for the interrupt path.
int rx_pass(uint8_t src, uint8_t dst, uint64_t window, bool count)
{
    uint64_t addr = recv_addr_get(src, dst, window);
    if (!addr) {
        CHAN_ERR("invalid driver type");
        return BAR_CHAN_NULL;
    }
    if (!bc_range_ok(window, BAR_CHAN_WINDOW_LEN)) {
        CHAN_ERR("window 0x%llx is outside the mapped BAR", (unsigned long long)window);
        return BAR_CHAN_NULL;
    }
    bar_chan_msg_header hdr;
    bar_chan_msg_header_get(addr, &hdr);
    bar_chan_recv_fn fn = nullptr;
    int ret = bar_chan_msg_header_check(hdr, &fn);
    if (ret != 0) {
        bar_chan_check_chan_stats();
        return ret;
    }
    uint64_t reply_addr = reply_addr_get(src, dst, window, addr, hdr.flags);
    std::unique_lock<std::recursive_mutex> guard(g_host_subchan_lock, std::defer_lock);
    // The lock is needed only when an answer is due and goes to the other sub-channel. An answer
    // into the receive sub-channel itself never takes it.
    if (!(hdr.flags & BAR_MSG_NO_ANSWER) && reply_addr != addr && !guard.try_lock())
        return BAR_CHAN_BAD_EVENT;   // a send is in flight there: nothing done this pass
    if (count)
        qytool_get_chl_txrx_stat()->rx.fetch_add(1);
    // The buffer holds at least one byte, so data() points at storage even for an empty payload.
    std::vector<uint8_t> payload(hdr.len ? hdr.len : 1, 0);
    bar_chan_msg_payload_get(addr, payload.data(), hdr.len);
    // A message that wants no answer is acknowledged by clearing the poll tag and valid; its
    // callback is not run on this path.
    if (hdr.flags & BAR_MSG_NO_ANSWER) {
        bar_chan_msg_poltag_set(addr, 0);
        bar_chan_msg_valid_set(addr, 0);
        return 0;
    }
    bar_msg_sync_msg_proc(reply_addr, hdr, fn, payload);
    return 0;
}

void bc_rx_init(void) { jvqy_rx_poll_tick_set(BAR_RX_POLL_DEFAULT_US); }

// Receive thread: polls the card-to-host direction forever, re-reading the BAR address and the
// tick on every pass.
void *bc_rx_poll_proc(void *arg)
{
    const auto *dev = static_cast<const DpuPciDev *>(arg);
    bc_rx_init();
    bar_chan_tight_timer();
    for (;;) {
        uint64_t window = dev->BarVirtAddr + qytool_bar_offset(dev);
        bc_rx_poll(BAR_END_CARD, BAR_END_HOST, window);
        qyp_sleep_us(jvqy_rx_poll_tick_get());
    }
    return nullptr;
}

} // namespace

// ---- card memory ------------------------------------------------------------

bool bc_range_ok(uint64_t addr, uint64_t len)
{
    // Written so nothing overflows. With base 0x1000 and size 0x100, address 0x10F0 with length
    // 0x10 passes (0xF0 <= 0xF0), but length 0x20 fails (0xF0 > 0xE0). An unmapped BAR (base 0)
    // fails every check.
    uint64_t base = pDpuPciDev.BarVirtAddr, size = pDpuPciDev.bar_len;
    return base != 0 && addr >= base && len <= size && addr - base <= size - len;
}

// Width-specific wrappers; each does one atomic access of 4, 2 or 1 bytes.
int bc_readl(uint64_t addr, uint32_t *val) { return bc_read(addr, val); }
int bc_writel(uint64_t addr, uint32_t val) { return bc_write(addr, val); }
int bc_readw(uint64_t addr, uint16_t *val) { return bc_read(addr, val); }
int bc_writew(uint64_t addr, uint16_t val) { return bc_write(addr, val); }
int bc_readb(uint64_t addr, uint8_t *val) { return bc_read(addr, val); }
int bc_writeb(uint64_t addr, uint8_t val) { return bc_write(addr, val); }

// ---- sub-channel access -----------------------------------------------------

int bar_chan_reg_read(uint64_t subchan, uint32_t offset, uint32_t *val)
{
    // The offset is rounded down to a multiple of 4, its top four bits are dropped, and it is then
    // bounded to the sub-channel. A bad offset or address gives BAR_REG_UNAVAILABLE.
    offset &= 0x0FFFFFFCu;
    if (offset > BAR_SUBCHAN_LEN - 1)
        return BAR_REG_UNAVAILABLE;
    return bc_readl(subchan + offset, val) == 0 ? 0 : BAR_REG_UNAVAILABLE;
}

int bar_chan_reg_write(uint64_t subchan, uint32_t offset, uint32_t val)
{
    offset &= 0x0FFFFFFCu;
    if (offset > BAR_SUBCHAN_LEN - 1)
        return BAR_REG_UNAVAILABLE;
    return bc_writel(subchan + offset, val) == 0 ? 0 : BAR_REG_UNAVAILABLE;
}

// The 12-byte header goes out as three words at offsets 0, 4 and 8. Word 0 also carries the valid
// bit and the poll tag, as bar_chan_msg_valid_set shows.
void bar_chan_msg_header_set(uint64_t subchan, const bar_chan_msg_header *hdr)
{
    uint32_t w[3];
    static_assert(sizeof w == sizeof *hdr);
    memcpy(w, hdr, sizeof w);
    for (uint32_t i = 0; i < 3; ++i)
        bar_chan_reg_write(subchan, 4 * i, w[i]);
}

// A word whose read fails stays 0, so an out-of-range sub-channel reads as an all-zero header.
void bar_chan_msg_header_get(uint64_t subchan, bar_chan_msg_header *hdr)
{
    uint32_t w[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
        bar_chan_reg_read(subchan, 4 * i, &w[i]);
    memcpy(hdr, w, sizeof w);
}

// The payload starts at BAR_MSG_HDR_LEN, packed four bytes to a word. For example, 6 bytes go out
// as one full word plus a tail word holding bytes 4 and 5.
void bar_chan_msg_payload_set(uint64_t subchan, const void *payload, uint16_t len)
{
    const auto *p = static_cast<const uint8_t *>(payload);
    uint32_t whole = len / 4u;
    for (uint32_t i = 0; i < whole; ++i)
        bar_chan_reg_write(subchan, BAR_MSG_HDR_LEN + 4 * i, le_word(p + 4 * i, 4));
    // The tail word is always written, zero-filled; at 2036 bytes it falls
    // past the sub-channel and the bound drops it.
    bar_chan_reg_write(subchan, BAR_MSG_HDR_LEN + 4 * whole, le_word(p + 4 * whole, len % 4u));
}

// Reads the same layout back. The tail word is read only when len is not a multiple of 4, and a
// failed read yields zero bytes.
void bar_chan_msg_payload_get(uint64_t subchan, void *payload, uint16_t len)
{
    auto *p = static_cast<uint8_t *>(payload);
    uint32_t whole = len / 4u, w = 0;
    for (uint32_t i = 0; i < whole; ++i) {
        w = 0;
        bar_chan_reg_read(subchan, BAR_MSG_HDR_LEN + 4 * i, &w);
        le_bytes(w, p + 4 * i, 4);
    }
    if (len % 4u) {
        w = 0;
        bar_chan_reg_read(subchan, BAR_MSG_HDR_LEN + 4 * whole, &w);
        le_bytes(w, p + 4 * whole, len % 4u);
    }
}

// Read-modify-write of word 0 that replaces the valid bits with v and keeps the rest.
void bar_chan_msg_valid_set(uint64_t subchan, uint8_t v)
{
    uint32_t w = 0;
    bar_chan_reg_read(subchan, 0, &w);
    bar_chan_reg_write(subchan, 0, (w & ~uint32_t(BAR_MSG_VALID)) | v);
}

// Replaces the poll-tag bits of word 0 with v shifted to bit 4.
void bar_chan_msg_poltag_set(uint64_t subchan, uint8_t v)
{
    uint32_t w = 0;
    bar_chan_reg_read(subchan, 0, &w);
    bar_chan_reg_write(subchan, 0, (w & ~uint32_t(BAR_MSG_POLL_TAG)) | (uint32_t(v) << 4));
}

uint8_t bar_msg_valid_stat_get(uint64_t subchan)
{
    uint32_t w = 0;
    bar_chan_reg_read(subchan, 0, &w);
    return uint8_t(w & BAR_MSG_VALID);
}

// Maps an end to a row: 0 to 0 and 1 to 1. The column mapping is the reverse, 0 to 1 and 1 to 0.
// Any other end gives 0xff, which the callers reject.
uint8_t bar_msg_row_index_trans(uint16_t end) { return end == 0 ? 0 : end == 1 ? 1 : 0xff; }
uint8_t bar_msg_col_index_trans(uint16_t end) { return end == 0 ? 1 : end == 1 ? 0 : 0xff; }

// An index above 3, which a 0xff row or column produces, gives 0. Row 1 with column 0 is index 2,
// which is sub-channel 0, so the window address itself.
uint64_t subchan_addr_cal(uint64_t window, uint8_t row, uint8_t col)
{
    unsigned idx = row * 2u + col;
    if (idx > 3)
        return 0;
    return window + (chan_id_tbl[idx] * 2u + subchan_id_tbl[idx]) * uint64_t(BAR_SUBCHAN_LEN);
}

// ---- message ids ------------------------------------------------------------

void bar_msgid_ring_init(void)
{
    // Every slot starts free with no buffer, and the cursor starts at 0.
    g_msgid_ring.cursor = 0;
    for (uint32_t i = 0; i < BAR_MSGID_NUM; ++i)
        g_msgid_ring.slot[i] = bar_msgid_slot{nullptr, uint16_t(i), 0, 0};
}

// Searches from the slot after the cursor, wrapping once round the ring; the first free slot is
// taken and becomes the cursor. Cursor 5 with slot 6 taken and slot 7 free gives id 7. A full ring
// returns -1.
int bar_chan_msgid_allocate(uint16_t *msg_id)
{
    uint32_t idx = g_msgid_ring.cursor;
    for (uint32_t tries = 0; tries < BAR_MSGID_NUM; ++tries) {
        idx = (idx + 1) % BAR_MSGID_NUM;
        if (!g_msgid_ring.slot[idx].in_use) {
            g_msgid_ring.slot[idx].in_use = 1;
            g_msgid_ring.cursor = uint16_t(idx);
            *msg_id = uint16_t(idx);
            return 0;
        }
    }
    return -1;
}

// Ids out of range are ignored.
void bar_chan_msgid_free(uint16_t msg_id)
{
    if (msg_id < BAR_MSGID_NUM)
        g_msgid_ring.slot[msg_id].in_use = 0;
}

// ---- synchronous send -------------------------------------------------------

int jvqy_bar_chan_sync_msg_send(const bar_chan_send_para *send, bar_chan_recv_para *recv)
{
    // Sends one message and waits for its reply. It checks the parameters, records the reply
    // buffer, builds the header, takes the channel lock and then the host sub-channel lock, and
    // writes the message. It then polls until the card clears valid, reads the reply, and releases
    // everything.
    if (!send)
        return BAR_CHAN_NULL;
    int ret = bar_chan_send_para_check(send, recv);
    if (ret != 0) {
        CHAN_ERR("para check failed, %d.", ret);
        return ret;
    }
    // Every send uses id 0, and the reply check expects that same id back.
    const uint16_t msg_id = 0;
    bar_chan_save_recv_info(recv, msg_id);

    uint64_t subchan = subchan_addr_cal(send->virt_addr, bar_msg_row_index_trans(send->src),
                                        bar_msg_col_index_trans(send->dst));
    bar_chan_msg_header hdr{};
    hdr.event_id = uint16_t(send->event_id);
    hdr.len = send->payload_len;
    hdr.msg_id = msg_id;
    hdr.src_pcieid = send->src_pcieid;
    hdr.dst_pcieid = send->dst_pcieid;

    ret = bar_chan_lock(uint8_t(send->src), uint8_t(send->dst), send->src_pcieid, send->virt_addr);
    if (ret != 0) {
        bar_chan_msgid_free(msg_id);
        return ret;
    }
    // Held until the reply is read, so the receive thread cannot write its own answer into this
    // sub-channel in the meantime.
    std::unique_lock<std::recursive_mutex> subchan_guard(g_host_subchan_lock);
    bar_chan_tight_timer();
    bar_chan_msg_send(subchan, &hdr, send->payload_addr);

    uint32_t count = 0;
    uint8_t valid;
    // Each poll comes on time: a late wake-up costs a whole exchange.
    qyp_punctual_sleeps(true);
    do {
        qyp_sleep_us(BAR_SYNC_POLL_US);
        valid = bar_msg_valid_stat_get(subchan);
        ++count;
    } while (count < BAR_SYNC_POLL_MAX && valid == 1);
    qyp_punctual_sleeps(false);

    // A timeout is declared only when the last poll still saw valid; a reply that lands on the
    // final poll is read normally. On timeout, valid and the poll tag are cleared, leaving the
    // sub-channel empty.
    if (count == BAR_SYNC_POLL_MAX && valid == 1) {
        bar_chan_msg_valid_set(subchan, 0);
        bar_chan_msg_poltag_set(subchan, 0);
        CHAN_ERR("BAR MSG ERR: msg_id: %d time out.\n", msg_id);
        ret = BAR_CHAN_TIMEOUT;
    } else {
        ret = bar_chan_sync_msg_reps_get(subchan, msg_id, recv);
    }
    // The host lock is released first, then the id is freed and the channel lock released.
    subchan_guard.unlock();
    bar_chan_msgid_free(msg_id);
    bar_chan_check_chan_stats();
    bar_chan_unlock(uint8_t(send->src), uint8_t(send->dst), send->src_pcieid, send->virt_addr);
    return ret;
}

// ---- receiving --------------------------------------------------------------

int bc_rx_poll(uint8_t src, uint8_t dst, uint64_t window) { return rx_pass(src, dst, window, true); }
// Same pass as the poll thread, but not counted in the rx statistic.
int jvqy_bar_irq_recv(uint8_t src, uint8_t dst, uint64_t window) { return rx_pass(src, dst, window, false); }

// The compare-exchange from null only fills an empty slot, so a second registration for the same
// id fails instead of replacing the callback.
int jvqy_bar_chan_msg_recv_register(uint8_t event_id, bar_chan_recv_fn fn)
{
    if (event_id >= BAR_EVENT_ID_NUM) {
        CHAN_ERR("register ERR: invalid event_id: %d.\n", event_id);
        return BAR_CHAN_BAD_EVENT;
    }
    if (!fn) {
        CHAN_ERR("register ERR: null callback.\n");
        return BAR_CHAN_NULL_CB;
    }
    bar_chan_recv_fn empty = nullptr;
    if (!msg_recv_func_tbl[event_id].compare_exchange_strong(empty, fn)) {
        CHAN_ERR("register ERR: repeat register.\n");
        return BAR_CHAN_REPEAT_REG;
    }
    return 0;
}

// Clears the slot; fails with BAR_CHAN_NOT_REG if it was already empty.
int jvqy_bar_chan_msg_recv_unregister(uint8_t event_id)
{
    if (event_id >= BAR_EVENT_ID_NUM) {
        CHAN_ERR("unregister ERR: invalid event_id :%d.\n", event_id);
        return BAR_CHAN_BAD_EVENT;
    }
    if (!msg_recv_func_tbl[event_id].exchange(nullptr)) {
        CHAN_ERR("unregister ERR: null proccess func.\n");
        return BAR_CHAN_NOT_REG;
    }
    return 0;
}

// Returns 0 when a callback is registered for the id.
int jvqy_bar_callback_register_state(uint16_t event_id)
{
    if (event_id >= BAR_EVENT_ID_NUM) {
        CHAN_ERR("unregister ERR: invalid event_id :%hu.\n", event_id);
        return BAR_CHAN_BAD_EVENT;
    }
    if (!msg_recv_func_tbl[event_id].load()) {
        CHAN_ERR("unregister ERR: null proccess func.\n");
        return BAR_CHAN_NOT_REG;
    }
    return 0;
}

// Runs the callback for event_id directly and returns its result; an id out of range counts as
// unregistered.
int call_msg_recv_func_tbl(uint16_t event_id, const void *payload, uint16_t len, void *answer, uint16_t *answer_len)
{
    bar_chan_recv_fn fn = event_id < BAR_EVENT_ID_NUM ? msg_recv_func_tbl[event_id].load() : nullptr;
    if (!fn) {
        CHAN_ERR("event_id[%d] unregister\n", event_id);
        return BAR_CHAN_UNREGISTERED;
    }
    return fn(payload, len, answer, answer_len);
}

// Only a zero field passes.
int bar_chan_recv_func_check(uint16_t field)
{
    if (field == 0)
        return 0;
    CHAN_ERR("recv func check failed, check field: 0x%x", field);
    return BAR_CHAN_CHECK_FIELD;
}

// ---- opening and closing ----------------------------------------------------

int jvqy_bar_enable_chan(void) { return 0; }

static void bar_msgid_ring_free(void) {}

// Always returns 0.
int jvqy_bar_msg_chan_remove(void)
{
    bar_msgid_ring_free();
    CHAN_DBG("jvqy_msg_chan_bar remove success");
    return 0;
}

void jvqy_rx_poll_tick_set(uint32_t us) { g_bar_rx_poll_tick.store(us); }
uint32_t jvqy_rx_poll_tick_get(void) { return g_bar_rx_poll_tick.load(); }

// Prepares the locks and the id ring before the receive thread starts. A failed thread start is
// only logged, and 0 is still returned.
int jvqy_bc_init(DpuPciDev *dev)
{
    bar_init_lock_arr();
    bar_msgid_ring_init();
    if (qyp_thread_start(bc_rx_poll_proc, dev) != 0)
        CHAN_ERR("Error creating recv msg thread !\n");
    return 0;
}

int jvqy_bc_exit(void)
{
    bar_pci_dev_munmap();
    return 0;
}

// ---- BAR-offset query -------------------------------------------------------

uint64_t bar_get_sum(const uint8_t *data, uint8_t count)
{
    // Plain byte sum; with count at most 255 it cannot overflow.
    uint64_t sum = 0;
    for (uint8_t i = 0; i < count; ++i)
        sum += data[i];
    return sum;
}

// Asks the card for two offsets with event 33; the 4-byte request is first_id then second_id in
// host byte order. The reply must echo the 16-bit byte sum of the request at bytes 4 and 5, and
// the results are the words at bytes 8 and 12. Null arguments return 1, send errors come back
// negated, and a token mismatch returns -20.
int jvqy_get_bar_offset(const bar_offset_query *q, bar_offset_answer *out)
{
    if (!q || !out)
        return 1;
    std::vector<uint8_t> reply;
    // A failed allocation is caught and returns -1 instead of throwing.
    try {
        reply.assign(BAR_MSG_PAYLOAD_MAX, 0);
    } catch (...) {
        CHAN_ERR("NULL ptr\n");
        return -1;
    }
    uint8_t payload[4];
    memcpy(payload, &q->first_id, 2);
    memcpy(payload + 2, &q->second_id, 2);
    bar_chan_send_para send{q->virt_addr, payload, 4, BAR_END_HOST, BAR_END_CARD, 33, q->first_id, 0};
    bar_chan_recv_para recv{reply.data(), uint16_t(reply.size())};
    int ret = jvqy_bar_chan_sync_msg_send(&send, &recv);
    if (ret != 0)
        return -ret;
    // On a little-endian host, first_id 0x0102 and second_id 3 give request bytes 02 01 03 00, so
    // the expected token is 6.
    uint16_t expect = uint16_t(bar_get_sum(payload, 4)), got;
    memcpy(&got, &reply[4], 2);
    if (got != expect) {
        CHAN_ERR("expect token: 0x%x, get token: 0x%x.\n", expect, got);
        return -20;
    }
    memcpy(&out->first, &reply[8], 4);
    memcpy(&out->second, &reply[12], 4);
    return 0;
}
