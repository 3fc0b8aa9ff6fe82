// Rate codes, PLL parameters, the rate and power commands, TX/RX data
// sources and the single datapath controls of a lane.
#include "sds_pexa.h"

#include <cstdio>

namespace {

// Valid rate codes form the closed range 11..19, with one kRates row each.
constexpr uint32_t kRateFirst = 11;
constexpr uint32_t kRateLast = 19;

// One rate entry: the line encoding, a class number, and the PLL parameters that are copied into
// the command block.
struct rate_row {
    uint8_t encoding;   // 1 NRZ, 0 PAM4
    uint8_t rate_class;
    T_SDS_RATE_PARA pll;
};

// Rows for codes 11 to 19.
const rate_row kRates[] = {
    {1, 0, {0, 80, 0, 8, 1}}, {1, 0, {0, 80, 0, 6, 1}}, {1, 0, {1, 55, 0, 5, 1}},
    {1, 0, {0, 85, 0, 5, 1}}, {1, 1, {1, 55, 0, 2, 1}}, {1, 1, {0, 85, 0, 2, 1}},
    {1, 2, {1, 55, 0, 0, 2}}, {1, 2, {0, 85, 0, 0, 3}}, {0, 3, {0, 85, 0, 0, 3}},
};

// The row index is rate minus 11: rate 19 gives kRates[8], which is PAM4 and class 3, while 10 or
// 20 give nullptr without a warning.
const rate_row *rate_lookup(uint32_t rate)
{
    if (rate < kRateFirst || rate > kRateLast)
        return nullptr;
    return &kRates[rate - kRateFirst];
}

// This is local to the anonymous namespace, so it does not clash with the same name in
// sds_prbs.cpp.
const char kCallInval[] = "#WARNING: SRDS_STATUS_CALL_INVAL\n";

// The rate's row, or the warning line and none.
const rate_row *rate_or_warn(uint32_t rate)
{
    const rate_row *row = rate_lookup(rate);
    if (!row)
        SDS_PR(1, "%s", kCallInval);
    return row;
}

// The 9-byte rate and power block; zero-initialised so no stray byte
// reaches the firmware.
struct rate_block {
    // The byte order is powerup, mode, pll, rx, tx, divhs, divls, df, divls_plus, as build_block
    // fills it.
    uint8_t b[9] = {};
};

// Refuses a rate without a PLL set: the firmware must not get a block
// built from nothing.
bool build_block(uint32_t rate, uint32_t powerup, uint32_t pll, uint32_t rx, uint32_t tx, rate_block *blk)
{
    // The rate check comes first, so an unknown rate leaves blk untouched and produces only the
    // warning.
    const rate_row *row = rate_or_warn(rate);
    if (!row)
        return false;
    // powerup, rx and tx are narrowed to 0 or 1, while pll is truncated to its low byte.
    blk->b[0] = powerup ? 1 : 0;
    blk->b[1] = row->pll.mode;
    blk->b[2] = uint8_t(pll);
    blk->b[3] = rx ? 1 : 0;
    blk->b[4] = tx ? 1 : 0;
    blk->b[5] = row->pll.divhs;
    blk->b[6] = row->pll.divls;
    blk->b[7] = row->pll.df;
    blk->b[8] = row->pll.divls_plus;
    return true;
}

} // namespace

uint32_t hal_pexa_getEncodTyp(uint32_t rate)
{
    const rate_row *row = rate_or_warn(rate);
    // Unknown rates warn and return 0, which is also the PAM4 encoding value, so 0 alone does not
    // prove a valid PAM4 rate.
    return row ? row->encoding : 0;
}

uint32_t hal_pexa_getRateTyp(uint32_t rate)
{
    const rate_row *row = rate_or_warn(rate);
    return row ? row->rate_class : 0;
}

void hal_pexa_getRatePara(uint32_t rate, T_SDS_RATE_PARA *para)
{
    // Unlike the other getters, this uses rate_lookup directly: an unknown rate or a null para
    // leaves *para unchanged and prints nothing.
    const rate_row *row = rate_lookup(rate);
    if (row && para)
        *para = row->pll;
}

uint32_t hal_pexa_cfgInitRatePp(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, const uint8_t block[9])
{
    // The block goes out first, then command 3 with a 10000 timeout, then the given opcode.
    hal_pexa_cfgFwifWriteParams(udChipId, udLaneId, block, 9);
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 3, 10000);
    // The longer 200000 timeout is used only when powerup (byte 0) and pll (byte 2) are both
    // non-zero; for example, powerup 1 with pll 2 waits 200000, and powerup 0 waits 40000. The
    // last command's answer is returned.
    return hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, opcode, block[0] && block[2] ? 200000 : 40000);
}

void hal_pexa_cfgInitRate(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t powerup)
{
    rate_block blk;
    // Uses a fixed pll of 2 with RX and TX on, sent as opcode 4, so powerup 1 always takes the
    // 200000 timeout.
    if (build_block(rate, powerup, 2, 1, 1, &blk))
        hal_pexa_cfgInitRatePp(udChipId, udLaneId, 4, blk.b);
}

void hal_pexa_cfgInitPwrCtl(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t powerup, uint32_t pll,
                            uint32_t tx, uint32_t rx)
{
    rate_block blk;
    if (!build_block(rate, powerup, pll, rx, tx, &blk))
        return;
    const uint8_t *b = blk.b;
    // The labels follow a different order from the block, so each byte is picked by name; for
    // example, tx is b[4] and rx is b[3].
    SDS_PR(0,
           "#INFO: powerup:d %0d tx:d %0d rx:d %0d pll:d %0d divhs:d %0d divls:d %0d divls_plus:d %0d df:d %0d "
           "mode:d %0d\n",
           b[0], b[4], b[3], b[2], b[5], b[6], b[8], b[7], b[1]);
    hal_pexa_cfgFwifWriteParams(udChipId, udLaneId, b, 9);
    // Unlike hal_pexa_cfgInitRatePp, no command 3 precedes opcode 5 here, and its answer is not
    // returned.
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 5, 1000000);
}

void hal_pexa_cfgTxSrc(uint32_t udChipId, uint32_t udLaneId, uint32_t source)
{
    // Bits 14:12 of 0x432800: 0 is mission, 1 PRBS, 2 pattern, 3 auto negotiation and 4 link
    // training, as hal_pexa_getTxSrc names them.
    sds_fld_wr(udChipId, udLaneId, 0x432800, 14, 12, source);
}

uint32_t hal_pexa_cfgRxSrc(uint32_t udChipId, uint32_t udLaneId, uint32_t source)
{
    // A single bit, 0 for mission and 1 for PRBS; the function returns 0 regardless of the write.
    sds_fld_wr(udChipId, udLaneId, 0x430804, 2, 2, source);
    return 0;
}

void hal_pexa_cfgFuncMode(uint32_t udChipId, uint32_t udLaneId, uint32_t mode)
{
    // Bit 5 of 0x433428, next to loopback bit 4, which hal_pexa_cfgLpbk sets.
    sds_fld_wr(udChipId, udLaneId, 0x433428, 5, 5, mode);
}

void hal_pexa_getTxSrc(uint32_t udChipId, uint32_t udLaneId)
{
    static const char *const names[] = {"#INFO: Mission", "#INFO: Prbs", "#INFO: Pattern",
                                        "#INFO: Auto negotiation", "#INFO: Link training"};
    uint32_t src = sds_fld_rd(udChipId, udLaneId, 0x432800, 14, 12);
    // The field is 3 bits wide, so values 5 to 7 have no name and produce the warning instead.
    if (src < 5)
        SDS_PR(0, "%s\n", names[src]);
    else
        SDS_PR(1, "%s", kCallInval);
}

void hal_pexa_getRxSrc(uint32_t udChipId, uint32_t udLaneId)
{
    uint32_t src = sds_fld_rd(udChipId, udLaneId, 0x430804, 2, 2);
    SDS_PR(0, "%s\n", src ? "#INFO: Prbs" : "#INFO: Mission");
}

// ---- datapath controls: one field each ----

void hal_pexa_cfgTxPolar(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x432800, 11, 11, v); }
void hal_pexa_cfgRxPolar(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x430800, 2, 2, v); }
// This is the same field as kTxGray in sds_prbs.cpp, which hal_pexa_cfgTccSwitch sets for PAM4.
void hal_pexa_cfgTxGrayEna(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x432800, 15, 15, v); }
// This is the same field as kRxGray in sds_prbs.cpp.
void hal_pexa_cfgRxGrayEna(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x430804, 5, 5, v); }
void hal_pexa_cfgTx1dEna(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x432804, 0, 0, v); }
void hal_pexa_cfgRx1dEna(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0x430804, 6, 6, v); }

void hal_pexa_cfgLaneClkPtn(uint32_t udChipId, uint32_t udLaneId)
{
    // All four 16-bit pattern words are set to 0x3333 before the source switches to the pattern.
    for (uint32_t off : {0x432844u, 0x432848u, 0x43284Cu, 0x432850u})
        sds_fld_wr(udChipId, udLaneId, off, 15, 0, 0x3333);
    sds_fld_wr(udChipId, udLaneId, 0x432840, 6, 3, 1);
    // Source 2 is the pattern entry in hal_pexa_getTxSrc's table; the mode fields at 0x432840 are
    // set on either side of it.
    sds_fld_wr(udChipId, udLaneId, 0x432800, 14, 12, 2);
    sds_fld_wr(udChipId, udLaneId, 0x432840, 2, 0, 2);
    // The TXD reset bit is written 0, 1, 0, so the sequence ends with the reset released even if
    // it had been left set.
    sds_fld_wr(udChipId, udLaneId, 0x433410, 0, 0, 0);
    sds_fld_wr(udChipId, udLaneId, 0x433410, 0, 0, 1);
    sds_fld_wr(udChipId, udLaneId, 0x433410, 0, 0, 0);
}

void hal_pexa_cfgLaneTxdRst(uint32_t udChipId, uint32_t udLaneId)
{
    // Asserts and releases the TX datapath reset in one call, the same pulse that
    // hal_pexa_cfgTccSwitch issues.
    sds_fld_wr(udChipId, udLaneId, 0x433410, 0, 0, 1);
    sds_fld_wr(udChipId, udLaneId, 0x433410, 0, 0, 0);
}

void hal_pexa_cfgLaneRxdRst(uint32_t udChipId, uint32_t udLaneId)
{
    sds_fld_wr(udChipId, udLaneId, 0x431810, 0, 0, 1);
    sds_fld_wr(udChipId, udLaneId, 0x431810, 0, 0, 0);
}

void hal_pexa_cfgLaneTxGboxRst(uint32_t udChipId, uint32_t udLaneId)
{
    // Bit 6 drops, bit 5 pulses, then bit 6 returns.
    sds_fld_wr(udChipId, udLaneId, 0x432838, 6, 6, 0);
    sds_fld_wr(udChipId, udLaneId, 0x432838, 5, 5, 1);
    sds_fld_wr(udChipId, udLaneId, 0x432838, 5, 5, 0);
    sds_fld_wr(udChipId, udLaneId, 0x432838, 6, 6, 1);
}
