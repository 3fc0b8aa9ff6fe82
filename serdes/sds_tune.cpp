// ADC calibration read-out through the AFE port, and the CDR, AGC and TX
// PPM settings and receiver equalisation options of a lane.
#include "sds_pexa.h"

// Reads and prints a lane's ADC calibration, and sets its CDR, AGC and TX PPM fields. An AFE read
// writes entry plus offset into bits 6..0 of 0x431984 and the bank into bits 12..8, waits three
// pipe delays, then returns the low byte of 0x431854; the fifth argument is ignored.
// hal_pexa_getAdcCalData reads thirty-two data fields from registers, reads one offset-control
// value per index from AFE banks 9 and 8, and prints both with 64 subtracted.
uint16_t hal_pexa_getAfeIlvcfgRd(uint32_t c, uint32_t l, uint8_t entry, uint8_t bank, uint8_t, uint8_t offset)
{
    sds_fld_wr(c, l, 0x431984, 6, 0, uint32_t(entry) + offset);
    sds_fld_wr(c, l, 0x431984, 12, 8, bank);
    hal_pipe_dly(3);
    return uint16_t(SdsRegRd(c, l, 0x431854) & 0xFF);
}

int hal_pexa_cmpOffsetctlRd(uint32_t c, uint32_t l, uint8_t index)
{
    uint32_t hi = hal_pexa_getAfeIlvcfgRd(c, l, index, 9, 0x3F, 0);
    uint32_t lo = hal_pexa_getAfeIlvcfgRd(c, l, index, 8, 0x3F, 0);
    // Bank 9's low seven bits go through count1, which is weighted by sixteen, and bank 8's byte
    // is added: a count of 3 with lo 5 gives 53.
    return int(count1(hi & 0x7F) * 16 + lo);
}

void hal_pexa_getAdcCalData(uint32_t c, uint32_t l)
{
    int value[32];
    uint8_t cmp[32];
    for (uint32_t k = 0; k < 16; ++k) {
        // Each register at 0x430868 + 4k holds two 7-bit fields: bits 6..0 belong to index 2k and
        // bits 14..8 to index 2k+1.
        value[2 * k] = int(SdsRegRd(c, l, 0x430868 + 4 * k) & 0x7F);
        value[2 * k + 1] = int((SdsRegRd(c, l, 0x430868 + 4 * k) >> 8) & 0x7F);
    }
    SDS_PR(0, "\nADC status:\n");
    for (uint8_t i = 0; i < 32; ++i)
        cmp[i] = uint8_t(hal_pexa_cmpOffsetctlRd(c, l, i));
    SDS_PR(0, "afe adc caldata <%d>\n", int(l));
    for (int half = 0; half < 2; ++half) {
        const int first = 16 * half;
        SDS_PR(0, "i ");
        for (int i = first; i < first + 16; ++i)
            SDS_PR(0, "%02d  ", i);
        SDS_PR(0, "\nD");
        for (int i = first; i < first + 16; ++i)
            SDS_PR(0, "%3d ", value[i] - 64);
        SDS_PR(0, "\nA");
        for (int i = first; i < first + 16; ++i)
            SDS_PR(0, "%3d ", int(cmp[i]) - 64);
        SDS_PR(0, half == 0 ? "\n\n" : "\n");
    }
}

void hal_pexa_cfgLaneCdrMu(uint32_t c, uint32_t l, uint32_t mu)
{
    // Only the four-bit field 15..12 exists, so a larger value leaves it unchanged rather than
    // wrapping.
    if (mu <= 15)
        sds_fld_wr(c, l, 0x430A14, 15, 12, mu);
}

void hal_pexa_cfgLaneCdrScale(uint32_t c, uint32_t l, uint32_t scale)
{
    if (scale <= 3)
        sds_fld_wr(c, l, 0x430A18, 9, 8, scale);
}

void hal_pexa_cfgAgcTarg(uint32_t c, uint32_t l, uint32_t target) { sds_fld_wr(c, l, 0x430944, 5, 0, target); }

void hal_pexa_cfgLaneTxPpm(uint32_t c, uint32_t l, uint32_t rate)
{
    // Only rate 11 is handled. It sets bit 9, holds 0xD1 in the low byte of 0x43280C for 10000
    // pipe delays, then clears that byte.
    if (rate != 11)
        return;
    sds_fld_wr(c, l, 0x432808, 9, 9, 1);
    sds_fld_wr(c, l, 0x43280C, 7, 0, 0xD1);
    hal_pipe_dly(10000);
    sds_fld_wr(c, l, 0x43280C, 7, 0, 0);
}

void hal_pexa_cfgRxEqPhopt(uint32_t c, uint32_t l) { hal_pexa_cfgFwifSendCmd(c, l, 11, 10000); }
void hal_pexa_cfgRxEqCdrInlOpt(uint32_t c, uint32_t l) { hal_pexa_cfgFwifSendCmd(c, l, 13, 10000); }
void hal_pexa_cfgRxEqCdrBwOpt(uint32_t c, uint32_t l) { hal_pexa_cfgFwifSendCmd(c, l, 14, 10000); }
void hal_pexa_cfgRxEqPmvCfg(uint32_t c, uint32_t l) { hal_pexa_cfgFwifSendCmd(c, l, 15, 10000); }
