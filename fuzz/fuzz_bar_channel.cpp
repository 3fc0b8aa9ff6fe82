// The BAR message channel over a block of memory standing in for BAR 0:
// the receive pass over whatever the card left in its sub-channel (card
// events reach the op-code table through the tools module's callback), then
// a synchronous send whose answer the "card" writes during the poll.
// Input: [u8 chip byte][u16 n][n bytes of the card-to-host sub-channel]
//        [u16 n][n bytes of the answer sub-channel as the card leaves it].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool_bar_chan.h"
#include "qytool_msg.h"
#include "qytool_pci.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBarLen = 0x110000;   // the high window and its lock areas fit
uint8_t *g_bar;

uint64_t window() { return pDpuPciDev.BarVirtAddr + qytool_bar_offset(&pDpuPciDev); }

int other_module_cb(const void *, uint16_t len, void *answer, uint16_t *answer_len)
{
    // An answer as long as the question, to exercise the reply path.
    memset(answer, 0x5a, len);
    *answer_len = len;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    g_bar = static_cast<uint8_t *>(aligned_alloc(4096, kBarLen));
    pDpuPciDev.BarVirtAddr = reinterpret_cast<uint64_t>(g_bar);
    pDpuPciDev.bar_len = kBarLen;
    pDpuPciDev.bar_phys_addr = 0xf0000000;
    jvqy_bc_init(&pDpuPciDev);   // locks and message ids; the poll thread never starts here
    jvqy_bar_chan_msg_recv_register(JVQY_TOOLS_MODULE, qytool_bc_rx_cb);
    jvqy_bar_chan_msg_recv_register(5, other_module_cb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    memset(g_bar, 0, kBarLen);
    g_bar[0x1001] = in.take<uint8_t>();
    const uint64_t win = window();
    if (!bc_range_ok(win, BAR_CHAN_WINDOW_LEN))
        return 0;
    uint8_t *w = reinterpret_cast<uint8_t *>(win);

    // A card message waiting in the card-to-host sub-channel.
    std::vector<uint8_t> card = in.chunk();
    const uint64_t card_sub = subchan_addr_cal(win, bar_msg_row_index_trans(BAR_END_CARD),
                                               bar_msg_col_index_trans(BAR_END_HOST));
    if (!card.empty())
        memcpy(reinterpret_cast<uint8_t *>(card_sub), card.data(),
               card.size() < BAR_SUBCHAN_LEN ? card.size() : BAR_SUBCHAN_LEN);
    qyfuzz::run_to_end([win] { bc_rx_poll(BAR_END_CARD, BAR_END_HOST, win); });

    // A synchronous send; at its first poll the card leaves the answer.
    std::vector<uint8_t> answer = in.chunk();
    const uint64_t host_sub = subchan_addr_cal(win, bar_msg_row_index_trans(BAR_END_HOST),
                                               bar_msg_col_index_trans(BAR_END_CARD));
    bool answered = false;
    qyfuzz::set_sleep([&]() {
        if (answered)
            return;
        answered = true;
        if (!answer.empty())
            memcpy(reinterpret_cast<uint8_t *>(host_sub), answer.data(),
                   answer.size() < BAR_SUBCHAN_LEN ? answer.size() : BAR_SUBCHAN_LEN);
        w[host_sub - win] &= uint8_t(~BAR_MSG_VALID);   // the card hands the sub-channel back
    });
    uint8_t payload[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    uint8_t reply[64];
    uint16_t reply_size = sizeof reply;
    qytool_barch_send_sync(JVQY_TOOLS_MODULE, payload, sizeof payload, reply, &reply_size);
    qyfuzz::set_sleep(nullptr);
    return 0;
}
