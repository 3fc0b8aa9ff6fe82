// TX/RX start-up: PLL lock, TX datapath, ADC calibration and the RX
// equaliser start-up variants with their 16-byte parameter block.
#include "sds_pexa.h"

#include <cstring>

namespace {

// Field offsets in the RX equalisation block.
enum rxeq_byte {
    // These are byte offsets; LMS_ERR_THR occupies bytes 2 and 3, which is why LMS_OFFS is 4.
    RE_INIT = 0, AGC_TARG = 1, LMS_ERR_THR = 2, LMS_OFFS = 4, LMS_P1_TARG = 5, NITER = 6, ADC_CAL_FLTMU = 7,
    ADC_CAL_SHORTVGA = 8, PAM4 = 9, PMVOFFS = 10, PH_MIN = 11, PH_MAX = 12, START_STAGE = 13, STOP_STAGE = 14,
};

struct rxeq_block {
    // The block starts zeroed, so every byte a preset does not set stays 0, including RE_INIT,
    // LMS_OFFS, PAM4 and both stages.
    uint8_t b[SDS_RXEQ_BLOCK_LEN] = {};
    void thr(uint32_t v)
    {
        // Stores the threshold low byte first: 4000 is 0x0FA0, giving b[2] = 0xA0 and b[3] = 0x0F;
        // bits above 15 are dropped.
        b[LMS_ERR_THR] = uint8_t(v);
        b[LMS_ERR_THR + 1] = uint8_t(v >> 8);
    }
    // Rebuilds the same 16-bit value from the two bytes for printing.
    uint32_t thr() const { return b[LMS_ERR_THR] | uint32_t(b[LMS_ERR_THR + 1]) << 8; }
};

// The common preset: NRZ, phase window -24..24, stages 0..0.
rxeq_block preset(uint32_t agc)
{
    rxeq_block k;
    k.b[AGC_TARG] = uint8_t(agc);
    k.thr(4000);
    k.b[LMS_P1_TARG] = 64;
    k.b[NITER] = 20;
    k.b[ADC_CAL_FLTMU] = 7;
    k.b[PMVOFFS] = 9;
    k.b[PH_MIN] = 0xE8;
    k.b[PH_MAX] = 0x18;
    return k;
}

// ph_min and ph_max are not among the printed fields.
#define RXEQ_FIELDS_FMT                                                                                           \
    "re_init=>%d,agc_targ=>%d,lms_err_thr=>%d,lms_offs=>%d,lms_p1_targ=%d,niter=>%d,adc_cal_fltmu=>%d,"         \
    "adc_cal_shortvga=>%d,pam4=>%d,pmvoffs=>%d,start_stage=>%d,stop_stage=>%d\n"
#define RXEQ_FIELDS(k)                                                                                            \
    (k).b[RE_INIT], (k).b[AGC_TARG], int((k).thr()), (k).b[LMS_OFFS], (k).b[LMS_P1_TARG], (k).b[NITER],         \
        (k).b[ADC_CAL_FLTMU], (k).b[ADC_CAL_SHORTVGA], (k).b[PAM4], (k).b[PMVOFFS], (k).b[START_STAGE],          \
        (k).b[STOP_STAGE]

// Start-up and settle share one shape: optional block, one command, the
// abnormal line. False when the microcontroller left a command unanswered:
// *r is then an older command's answer.
bool rx_stage(uint32_t chip, uint32_t lane, const uint8_t *block, uint32_t opcode, uint32_t timeout, uint32_t *r)
{
    // Snapshot of the lost-command count; comparing it after the command shows whether any command
    // in this stage went unanswered.
    uint32_t lost = sds_fwif_lost(chip, lane);
    // The block is loaded with opcode 6 before the stage command, as hal_pexa_cfgRxAdcCal does.
    if (block) {
        hal_pexa_cfgFwifWriteParams(chip, lane, block, SDS_RXEQ_BLOCK_LEN);
        hal_pexa_cfgFwifSendCmd(chip, lane, 6, 10000);
    }
    *r = hal_pexa_cfgFwifSendCmd(chip, lane, opcode, timeout);
    // A changed count returns false before the abnormal print, so no warning is shown for an
    // answer that belongs to an older command.
    if (sds_fwif_lost(chip, lane) != lost)
        return false;
    hal_pexa_getRxAbnPrint(chip, lane, *r);
    return true;
}

void rx_front_end(uint32_t chip, uint32_t lane, uint32_t vga, uint32_t cmterm)
{
    // All-ones in either vga or cmterm skips the gain and termination writes; the writes after
    // this block happen in every case.
    if (vga != 0xFFFFFFFFu && cmterm != 0xFFFFFFFFu) {
        sds_fld_wr(chip, lane, 0x4319C8, 10, 8, cmterm);
        // The same vga value goes into four 2-bit fields of 0x4319D0.
        sds_fld_wr(chip, lane, 0x4319D0, 5, 4, vga);
        sds_fld_wr(chip, lane, 0x4319D0, 3, 2, vga);
        sds_fld_wr(chip, lane, 0x4319D0, 7, 6, vga);
        sds_fld_wr(chip, lane, 0x4319D0, 9, 8, vga);
    }
    // Bit 8 of 0x430A1C is cleared while the low byte gets 0x7F, and set again after bit 1 of
    // 0x430A30.
    sds_fld_wr(chip, lane, 0x430A1C, 8, 8, 0);
    sds_fld_wr(chip, lane, 0x430A1C, 7, 0, 0x7F);
    sds_fld_wr(chip, lane, 0x430A30, 1, 1, 1);
    sds_fld_wr(chip, lane, 0x430A1C, 8, 8, 1);
}

} // namespace

uint32_t hal_pexa_getPllStatus(uint32_t udChipId, uint32_t udLaneId)
{
    uint32_t v = 0;
    // Makes up to 1000 back-to-back reads with no delay, stops at the first with bit 0 set, and
    // returns 0 if none had it.
    for (int i = 0; i < 1000; ++i) {
        v = SdsRegRd(udChipId, udLaneId, 0x434000);
        if (v & 1)
            break;
    }
    return v & 1;
}

// The third argument is ignored; the FIR taps are written before the TX datapath reset pulse.
void hal_pexa_cfgTxdpInit(uint32_t udChipId, uint32_t udLaneId, uint32_t, uint32_t txfir)
{
    hal_pexa_cfgTxFirReg(udChipId, udLaneId, txfir);
    hal_pexa_cfgLaneTxdRst(udChipId, udLaneId);
}

void hal_pexa_cfgRxAdcCal(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block)
{
    if (block) {
        hal_pexa_cfgFwifWriteParams(udChipId, udLaneId, block, SDS_RXEQ_BLOCK_LEN);
        hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 6, 10000);
    }
    // Opcode 10 with a 50000 timeout; its answer is not checked.
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 10, 50000);
}

uint32_t hal_pexa_cfgRxEqStartup(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block)
{
    uint32_t r = 0;
    if (!rx_stage(udChipId, udLaneId, block, 7, 1200000, &r))
        return 1;
    // A result of 1 means failure, either an unanswered command or a code from 134 to 137; any
    // other answer gives 0.
    return r >= 134 && r <= 137 ? 1 : 0;
}

uint32_t hal_pexa_cfgRxEqSettle(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block)
{
    uint32_t r = 0;
    if (!rx_stage(udChipId, udLaneId, block, 9, 300000, &r))
        return 1;
    // Settle leaves out 134: a code of 134 is still printed by rx_stage, but this function returns
    // 0 for it.
    return r >= 135 && r <= 137 ? 1 : 0;
}

void hal_pexa_getRxAbnPrint(uint32_t udChipId, uint32_t udLaneId, uint32_t code)
{
    static const char *const lines[] = {
        "#WARNING: chip%u_lane%u [134]Rx data is not DC-balanced!\n",
        "#WARNING: chip%u_lane%u [135]Rx no signal!\n",
        "#WARNING: chip%u_lane%u [136]Rx CDR lost lock!\n",
        "#WARNING: chip%u_lane%u [137]Rx adaptation failure!\n",
    };
    // Code 136, for example, indexes lines[2]; codes outside 134..137 print nothing.
    if (code >= 134 && code <= 137)
        SDS_PR(1, lines[code - 134], udChipId, udLaneId);
}

uint32_t hal_pexa_cfgRxdpInit(uint32_t udChipId, uint32_t udLaneId, uint32_t agc)
{
    rxeq_block k = preset(agc);
    return hal_pexa_cfgRxEqStartup(udChipId, udLaneId, k.b);
}

uint32_t hal_pexa_cfgRxdpInit50G(uint32_t udChipId, uint32_t udLaneId, uint32_t agc, uint32_t lms_err_thr,
                                 uint32_t ph_min, uint32_t ph_max)
{
    rxeq_block k = preset(agc);
    k.thr(lms_err_thr);
    // Sets PAM4 and replaces the threshold and the window; ph_min and ph_max keep only their low
    // byte, so 0x1E8 becomes 0xE8.
    k.b[PAM4] = 1;
    k.b[PH_MIN] = uint8_t(ph_min);
    k.b[PH_MAX] = uint8_t(ph_max);
    SDS_PR(0, RXEQ_FIELDS_FMT, RXEQ_FIELDS(k));
    return hal_pexa_cfgRxEqStartup(udChipId, udLaneId, k.b);
}

uint32_t hal_pexa_cfgRxdpInitNolms(uint32_t udChipId, uint32_t udLaneId, uint32_t agc, uint32_t vga,
                                   uint32_t cmterm, uint32_t mode)
{
    rxeq_block k = preset(agc);
    // Mode 1 writes the front end first, then runs one start-up covering stages 0 to 6.
    if (mode == 1) {
        rx_front_end(udChipId, udLaneId, vga, cmterm);
        k.b[STOP_STAGE] = 6;
        SDS_PR(0, " chip%u_lane%u start Cpri 9.8Ghz lms " RXEQ_FIELDS_FMT, udChipId, udLaneId, RXEQ_FIELDS(k));
        return hal_pexa_cfgRxEqStartup(udChipId, udLaneId, k.b);
    }
    // Any other mode runs two passes: first stages 0..1 with threshold 0xFFFF and P1 target 0,
    // whose result is ignored, then stages 2..4.
    k.thr(0xFFFF);
    k.b[LMS_P1_TARG] = 0;
    k.b[STOP_STAGE] = 1;
    hal_pexa_cfgRxEqStartup(udChipId, udLaneId, k.b);
    k.b[RE_INIT] = 0;
    k.b[START_STAGE] = 2;
    k.b[STOP_STAGE] = 4;
    // The front end is written only between the two passes, so the first pass runs with the
    // earlier settings.
    rx_front_end(udChipId, udLaneId, vga, cmterm);
    uint32_t r = hal_pexa_cfgRxEqStartup(udChipId, udLaneId, k.b);
    // Histogram tuning runs after the second pass whatever it returned; that pass's result is the
    // return value.
    hal_pexa_histoptpropmu(udChipId, udLaneId);
    hal_pexa_histoptdfe(udChipId, udLaneId);
    return r;
}

void hal_pexa_cfgRxEqParams(uint32_t udChipId, uint32_t udLaneId, const uint8_t *in, uint8_t *out)
{
    // Opcode 6 echo: callers pass a null in to read the current block into out, and a null out to
    // write in.
    hal_pexa_cfgFwifEcho(udChipId, udLaneId, 6, in, out, SDS_RXEQ_BLOCK_LEN);
}

void hal_pexa_cfgRxEqMod(uint32_t udChipId, uint32_t udLaneId, uint32_t encoding)
{
    uint8_t k[SDS_RXEQ_BLOCK_LEN] = {};
    hal_pexa_cfgRxEqParams(udChipId, udLaneId, nullptr, k);
    // A read-modify-write that changes only the PAM4 byte; encoding 0, which is PAM4 in the rate
    // table, sets it to 1. Command 8 follows.
    k[PAM4] = encoding == 0 ? 1 : 0;
    hal_pexa_cfgRxEqParams(udChipId, udLaneId, k, nullptr);
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 8, 10000);
}

int32_t hal_pexa_getCdrPhRd(uint32_t udChipId, uint32_t udLaneId, uint32_t override_, uint8_t *pucPhMin,
                            uint8_t *pucPhMax)
{
    if (!pucPhMin || !pucPhMax) {
        SDS_PR(2, "pucPhMin or pucPhMax is NULL!\n");
        return -1;
    }
    // Override 1 returns 0 without reading and leaves both outputs as they were.
    if (override_ == 1)
        return 0;
    uint8_t k[SDS_RXEQ_BLOCK_LEN];
    // The block is zeroed before the read, and the window bytes are copied out unchanged.
    memset(k, 0, sizeof k);
    hal_pexa_cfgRxEqParams(udChipId, udLaneId, nullptr, k);
    *pucPhMin = k[PH_MIN];
    *pucPhMax = k[PH_MAX];
    return 0;
}
