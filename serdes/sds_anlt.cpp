// Auto-negotiation and link training on the lane's firmware: control
// registers, ability and training blocks, designation, start, poll, result.
#include "sds_pexa.h"

#include <cstring>

namespace {

// Register offsets within the lane: AN control, AN status, LT control and LT status.
constexpr uint32_t kAnCtl = 0x430220, kAnStat = 0x430224, kLtCtl = 0x430228, kLtStat = 0x43022C;
// A poll makes up to 300 passes, each after a delay of 10000.
constexpr uint32_t kAnltPollUs = 10000, kAnltPollMax = 300;
constexpr uint32_t kAnltSuccess = 0x91;
constexpr uint32_t kSeedMax = 4, kMasterDataMax = 9;

// Stores the low 16 bits of v as two bytes, low byte first.
void put16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t get16(const uint8_t *p) { return p[0] | uint32_t(p[1]) << 8; }

} // namespace

void hal_pexa_cfgAnControl(uint32_t c, uint32_t l, uint32_t a, uint32_t b, uint32_t cc)
{
    // Takes only the low bit of each input: a goes to bit 9, b to bit 12 and cc to bit 15. For
    // example, a = 0, b = 1, cc = 0 gives 0x1000.
    uint32_t v = ((a & 1) << 9 | (b & 1) << 12 | (cc & 1) << 15);
    sds_fld_wr(c, l, kAnCtl, 15, 0, v);
    SDS_PR(0, "#INFO: an_ctl: %x", v);
}

void hal_pexa_cfgLtControl(uint32_t c, uint32_t l, uint32_t a, uint32_t b, uint32_t cc)
{
    // a goes to bit 0, b to bit 1 and cc to bit 8, so b = 1 alone gives 0x2.
    uint32_t v = ((a & 1) | (b & 1) << 1 | (cc & 1) << 8);
    sds_fld_wr(c, l, kLtCtl, 15, 0, v);
    SDS_PR(0, "#INFO: lt_ctl: %x", v);
}

void hal_pexa_cfgAnltParams(uint32_t c, uint32_t l, const uint8_t in[18], uint8_t out[18])
{
    // Passes the 18-byte block and the answer buffer to firmware command 20.
    hal_pexa_cfgFwifEcho(c, l, 20, in, out, 18);
}

void hal_pexa_cfgAnltParams_2(uint32_t c, uint32_t l, const uint8_t in[6])
{
    // Command 27 takes 6 bytes and has no answer buffer.
    hal_pexa_cfgFwifEcho(c, l, 27, in, nullptr, 6);
}

void hal_pexa_cfgAnltAbility(uint32_t c, uint32_t l, uint32_t an_en, const uint32_t *ability,
                             const uint8_t *next_page, uint32_t lt_en, const uint8_t *seed, uint32_t seed_count,
                             uint8_t optA, uint8_t optB)
{
    uint8_t blk[18] = {};
    // Bit 0 is always set; bit 3 is set when optA is 1 and bit 4 when optB is 1. optA = 1 with
    // optB = 0 gives 0x09.
    blk[0] = uint8_t(1 | (optA == 1 ? 1u << 3 : 0) | (optB == 1 ? 1u << 4 : 0));
    blk[3] = 0x54;
    // Default words, each stored low byte first, before any override from ability or next_page.
    put16(&blk[6], 0x0001);
    put16(&blk[8], 0xC080);
    put16(&blk[10], 0x0007);
    put16(&blk[12], 0x2001);
    if (ability) {
        // The low half of ability replaces the word at byte 8, and the high half replaces the word
        // at byte 10.
        put16(&blk[8], *ability & 0xFFFF);
        put16(&blk[10], *ability >> 16);
    }
    // When the low five bits of that word are zero, they are filled with the lane number plus one,
    // masked to five bits. Lane 3 gives 4, while lane 31 gives 0 and leaves them zero.
    if ((get16(&blk[8]) & 0x1F) == 0) {
        uint32_t nonce = (l + 1) & 0x1F;
        put16(&blk[8], get16(&blk[8]) | nonce);
        SDS_PR(0, "#INFO: Initial tx_nonce: %0d", int(nonce));
    }
    if (next_page) {
        // Six next-page bytes overwrite bytes 12 to 17, and bit 15 of the word at byte 6 is set
        // with them.
        memcpy(&blk[12], next_page, 6);
        put16(&blk[6], get16(&blk[6]) | 0x8000);
    }
    // The block holds four seed bytes: a longer seed is clipped.
    if (seed)
        memcpy(&blk[1], seed, seed_count > kSeedMax ? kSeedMax : seed_count);
    // The answer is logged word by word from the same offsets the block uses.
    uint8_t back[18] = {};
    hal_pexa_cfgAnltParams(c, l, blk, back);
    static const uint8_t train[6] = {0x3E, 0x0A, 0x77, 0x3D, 0x84, 0xDF};
    hal_pexa_cfgAnltParams_2(c, l, train);
    SDS_PR(0, "mr_adv_ability[15: 0]: %x\n", get16(&back[6]));
    SDS_PR(0, "mr_adv_ability[31:16]: %x\n", get16(&back[8]));
    SDS_PR(0, "mr_adv_ability[47:32]: %x\n", get16(&back[10]));
    SDS_PR(0, "mr_np_adv_ability[15: 0]: %x\n", get16(&back[12]));
    SDS_PR(0, "mr_np_adv_ability[31:16]: %x\n", get16(&back[14]));
    SDS_PR(0, "mr_np_adv_ability[47:32]: %x\n", get16(&back[16]));
    // The four answer bytes after the flags byte are printed as signed values.
    for (int i = 0; i < 4; ++i)
        SDS_PR(0, "prs1[%d]: %0d\n", i, int(int8_t(back[1 + i])));
    SDS_PR(0, "flags: %0d\n", int(back[0]));
    // The ability block goes out before the controls are written. Each control takes only its
    // enable bit from an_en or lt_en.
    hal_pexa_cfgAnControl(c, l, 0, an_en, 0);
    hal_pexa_cfgLtControl(c, l, 0, lt_en, 0);
}

void hal_pexa_cfgAnltAbInit(uint32_t c, uint32_t l, uint32_t rate, uint8_t optA, uint8_t optB)
{
    static const uint8_t seed[4] = {0, 0, 0x3C, 0};
    // Rate 15 uses 0x0080 instead of 0xE080 for the low word, and rate 17 uses 0x0003 instead of
    // 0x0007 for the high word. Rate 17 therefore gives an ability of 0x0003E080.
    uint32_t w31 = rate == 15 ? 0x0080 : 0xE080;
    uint32_t w47 = rate == 17 ? 0x0003 : 0x0007;
    uint32_t ability = w31 | w47 << 16;
    hal_pexa_cfgAnltAbility(c, l, 1, &ability, nullptr, 1, seed, 4, optA, optB);
}

void hal_pexa_cfgDeignateMaster(uint32_t c, uint32_t l, uint8_t b0, uint8_t b1, uint8_t count, const uint8_t *data)
{
    uint8_t blk[12] = {};
    // Without data the count becomes 0, and with data it is clipped to 9. Bytes 3 to 11 then hold
    // at most nine data bytes.
    if (!data || count > kMasterDataMax)
        count = data ? kMasterDataMax : 0;
    blk[0] = b0;
    blk[1] = b1;
    blk[2] = count;
    if (count)
        memcpy(&blk[3], data, count);
    hal_pexa_cfgFwifWriteParams(c, l, blk, sizeof blk);
    // Command 24 is sent after the parameters are written, with a wait of 10000.
    hal_pexa_cfgFwifSendCmd(c, l, 24, 10000);
}

uint32_t hal_pexa_cfgDeignateSlave(uint32_t c, uint32_t l, uint8_t b0, uint8_t b1, uint8_t b11)
{
    uint8_t blk[12] = {};
    blk[0] = b0;
    blk[1] = b1;
    blk[11] = b11;
    hal_pexa_cfgFwifWriteParams(c, l, blk, sizeof blk);
    // Command 25 gets a shorter wait of 1000, and its answer is returned.
    return hal_pexa_cfgFwifSendCmd(c, l, 25, 1000);
}

uint32_t hal_pexa_cfgStartRing(uint32_t c, uint32_t l) { return hal_pexa_cfgFwifSendCmd(c, l, 23, 10000); }

void hal_pexa_cfgAnltStart(uint32_t c, uint32_t l, uint32_t an, uint32_t lt)
{
    // A read-modify-write sets only the enable bit and keeps the rest of the control value.
    if (an == 1)
        SdsRegWr(c, l, kAnCtl, SdsRegRd(c, l, kAnCtl) | (1u << 9));
    if (lt == 1)
        SdsRegWr(c, l, kLtCtl, SdsRegRd(c, l, kLtCtl) | 1u);
    hal_pexa_cfgFwifSendCmd(c, l, 21, 10000);
}

uint32_t hal_pexa_getAnStatus(uint32_t c, uint32_t l) { return SdsRegRd(c, l, kAnStat); }
uint32_t hal_pexa_getLtStatus(uint32_t c, uint32_t l) { return SdsRegRd(c, l, kLtStat); }

void hal_pexa_getAnltStatus(uint32_t c, uint32_t l, uint32_t an, uint32_t lt)
{
    // Each pass starts with the delay. The only early return is when LT is polled and both
    // rx_trained and AN complete are set.
    for (uint32_t n = 0; n < kAnltPollMax; ++n) {
        hal_pipe_dly(kAnltPollUs);
        uint32_t as = 0;
        if (an == 1) {
            as = hal_pexa_getAnStatus(c, l);
            SDS_PR(0, "#INFO: mr_autoneg_complete:%d\n", int((as >> 5) & 1));
        }
        if (lt == 1) {
            uint32_t ls = hal_pexa_getLtStatus(c, l);
            SDS_PR(0, "#INFO: rx_trained:%d\n", int(ls & 1));
            SDS_PR(0, "#INFO: remote_rx_rdy:%d\n", int((ls >> 15) & 1));
            // as is read only when an is 1; otherwise it stays 0 and this test cannot pass.
            if ((ls & 1) && (as & (1u << 5)))
                return;
        }
    }
    // Reached after all passes. The function returns nothing either way, so a caller cannot tell a
    // timeout from success.
    SDS_PR(1, "#WARNING: ANLT timeout!\n");
}

uint32_t hal_pexa_getAnltResults(uint32_t c, uint32_t l)
{
    uint32_t r = hal_pexa_cfgFwifSendCmd(c, l, 22, 10000);
    // A command the firmware never acknowledged leaves an older answer in
    // the result register: that is no verdict.
    if (hal_pexa_getFwifError(c, l))
        return 0;
    // Only the exact answer 0x91 counts as success.
    return r == kAnltSuccess ? 1 : 0;
}
