// The lane glue around the SerDes IP macro: reset, clocks, PCS signals,
// status words, latches, frequency meters, and the lane sequences built on
// the IP layer (firmware process, rate configuration, adaptation, AN/LT).
#include "sds_pexa.h"

namespace {

// Count window written to each meter's window register before it starts; the result word is
// printed and handed back as Hz.
constexpr uint32_t kMeterWindow = 100000000;
constexpr uint32_t kMeterPollUs = 100;
// With kMeterPollUs, a meter is polled for at most 10002 × 100 = 1000200 units of hal_pipe_dly
// before it counts as unfinished.
constexpr uint32_t kMeterPollMax = 10002;
// Reads of the reset-done word after reset is released; the loop has no delay between reads, so
// this bounds reads, not elapsed time.
constexpr uint32_t kPorPollMax = 1000;

// Offsets of one meter: window length, start bit 0, done bit 0 and result word, plus the line
// printed when it finishes.
struct meter_regs {
    uint32_t window, start, done, result;
    const char *line;
};

// In the order of sds_meter.
const meter_regs kMeters[] = {
    {0x2c, 0x30, 0x34, 0x38, "#INFO: Refclk = %dHz\n"},
    {0x3c, 0x40, 0x44, 0x48, "#INFO: Txword = %dHz\n"},
    {0x4c, 0x50, 0x54, 0x58, "#INFO: Rxword = %dHz\n"},
};

// Resets the meter block by writing bit 0 of offset 0x00 as 0 then 1, loads the window, and writes
// the start bit as 0 then 1. It then polls bit 0 of the done word, and on completion reads and
// prints the result. The start bit is dropped again on both outcomes. On timeout *hz holds the
// last done word, not a frequency; the return value tells the two apart.
bool run_meter(uint32_t c, uint32_t l, const meter_regs &m, uint32_t *hz)
{
    sds_fld_wr(c, l, 0x00, 0, 0, 0);
    sds_fld_wr(c, l, 0x00, 0, 0, 1);
    SdsRegWr(c, l, m.window, kMeterWindow);
    sds_fld_wr(c, l, m.start, 0, 0, 0);
    sds_fld_wr(c, l, m.start, 0, 0, 1);
    uint32_t v = 0;
    bool done = false;
    for (uint32_t n = 0; n < kMeterPollMax && !done; ++n) {
        hal_pipe_dly(kMeterPollUs);
        v = SdsRegRd(c, l, m.done);
        done = (v & 1) != 0;
        if (done) {
            v = SdsRegRd(c, l, m.result);
            SDS_PR(0, m.line, int(v));
        }
    }
    sds_fld_wr(c, l, m.start, 0, 0, 0);
    *hz = v;
    return done;
}

// Returns whatever run_meter left in v, finished or not; callers that must know use
// sds_lane_meter's return value.
uint32_t meter_value(uint32_t c, uint32_t l, sds_meter which)
{
    uint32_t v = 0;
    sds_lane_meter(c, l, which, &v);
    return v;
}

// Reads the same latch register twice in a row and prints both words, first then second.
void latch_print(uint32_t c, uint32_t l, uint32_t off, const char *kind)
{
    uint32_t a = SdsRegRd(c, l, off);
    uint32_t b = SdsRegRd(c, l, off);
    SDS_PR(0, "#INFO: %s-latch status1: %x\n", kind, a);
    SDS_PR(0, "#INFO: %s-latch status2: %x\n", kind, b);
}

// The warning line for a rate code outside 11..19; true for such a code.
// The clock selections only warn; the lane sequences refuse such a rate
// before they write anything: half a set-up (PCS signals, taps, gearbox)
// would leave the lane in no rate.
bool rate_warn(uint32_t rate)
{
    if (sds_rate_known(rate))
        return false;
    SDS_PR(1, "#WARNING: SRDS_STATUS_CALL_INVAL\n");
    return true;
}

// True unless the reset-done word reads SDS_GLUE_RESET_DONE; the configuration, adaptation and
// AN/LT sequences check it before calling the IP layer.
bool in_reset(uint32_t c, uint32_t l) { return hal_cpu_getLaneResetChk(c, l) != 1; }

} // namespace

uint32_t sds_adpt_end(uint32_t c, uint32_t l, uint32_t lost, uint32_t r)
{
    // Ends an adaptation step. lost is the firmware counter sampled before the step; if it has
    // changed, the step is reported as SDS_ADPT_NO_ANSWER and the PCS signals are left alone.
    // Otherwise r == 0 raises all six PCS signal fields to 3, and any failure code sets them to 0.
    // r itself is passed back.
    if (sds_fwif_lost(c, l) != lost)
        return SDS_ADPT_NO_ANSWER;
    hal_cpu_cfgLanePcsSignal(c, l, r == 0 ? 3 : 0);
    return r;
}

void hal_cpu_cfgLaneFuncMode(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0xe8, 0, 0, v); }

void hal_cpu_cfgLaneRefclk(uint32_t c, uint32_t l, uint32_t rate)
{
    // The rate only selects the warning; bit 0 of 0xd8 is set to 1 for every rate, valid or not.
    rate_warn(rate);
    sds_fld_wr(c, l, 0xd8, 0, 0, 1);
}

void hal_cpu_cfgLaneDivclk(uint32_t c, uint32_t l, uint32_t rate)
{
    rate_warn(rate);
    // As with the refclk select, bit 1 of 0xd8 is cleared whatever the rate.
    sds_fld_wr(c, l, 0xd8, 1, 1, 0);
}

void hal_cpu_lane_refsel(uint32_t c, uint32_t l, uint32_t rate)
{
    hal_cpu_cfgLaneRefclk(c, l, rate);
    hal_cpu_cfgLaneDivclk(c, l, rate);
}

int32_t hal_cpu_cfgLanePor(uint32_t c, uint32_t l, uint32_t value)
{
    // Value 0, used by shutdown and at the start of the firmware process, returns at once. Any
    // other value waits for 0xd4 to read SDS_GLUE_RESET_DONE and returns -1 if kPorPollMax reads
    // pass without it.
    sds_fld_wr(c, l, 0xd0, 0, 0, value);
    if (value == 0)
        return 0;
    uint32_t v = 0;
    for (uint32_t n = 0; n < kPorPollMax; ++n) {
        v = SdsRegRd(c, l, 0xd4);
        if (v == SDS_GLUE_RESET_DONE) {
            SDS_PR(0, "#INFO: Chip%u Lane%0d reset done status/count: %0d/%0d!\n", c, int(l), int(v), int(n));
            hal_pipe_dly(1);
            return 0;
        }
    }
    SDS_PR(1, "#WARNING: Lane%0d reset done status/count: %0d/%0d!\n", int(l), int(v), int(kPorPollMax));
    return -1;
}

int32_t hal_cpu_getLaneResetChk(uint32_t c, uint32_t l) { return SdsRegRd(c, l, 0xd4) == SDS_GLUE_RESET_DONE ? 1 : 0; }

void hal_cpu_cfgLaneDevCtl(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0xdc, 4, 0, v); }

void hal_cpu_cfgLanePcsSignal(uint32_t c, uint32_t l, uint32_t v)
{
    // Six registers, 0x04 to 0x18 in steps of 4, get the same value in bits 1..0. 0 drops them
    // before rate setup; 3 raises them after a good adaptation or in loopback.
    for (uint32_t off = 0x04; off <= 0x18; off += 4)
        sds_fld_wr(c, l, off, 1, 0, v);
}

void hal_cpu_cfgLaneClkObsGateEn(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0xb4, 0, 0, v); }
void hal_cpu_cfgLaneClkObsMux(uint32_t c, uint32_t l, uint32_t v) { sds_fld_wr(c, l, 0xb8, 1, 0, v); }

void hal_cpu_setLaneRegWr(uint32_t c, uint32_t l, uint32_t reg, uint32_t value)
{
    // Register index to byte address: reg 0xC506 becomes 0x400000 + 0x31418 = 0x431418, the first
    // histogram bin.
    SdsRegWr(c, l, 0x400000 + 4 * reg, value);
}

int32_t hal_cpu_getLaneRegRd(uint32_t c, uint32_t l, uint32_t reg)
{
    return int32_t(SdsRegRd(c, l, 0x400000 + 4 * reg));
}

bool sds_lane_meter(uint32_t c, uint32_t l, sds_meter which, uint32_t *hz) { return run_meter(c, l, kMeters[which], hz); }
uint32_t hal_cpu_cfgLaneTxFreqMeter(uint32_t c, uint32_t l) { return meter_value(c, l, SDS_METER_TX); }
uint32_t hal_cpu_cfgLaneRxFreqMeter(uint32_t c, uint32_t l) { return meter_value(c, l, SDS_METER_RX); }
uint32_t hal_cpu_cfgLaneRefclkFreqMeter(uint32_t c, uint32_t l) { return meter_value(c, l, SDS_METER_REFCLK); }

void hal_cpu_getLaneRxLatch(uint32_t c, uint32_t l) { latch_print(c, l, 0x24, "Rx"); }
void hal_cpu_getLaneTxLatch(uint32_t c, uint32_t l) { latch_print(c, l, 0x28, "Tx"); }

void hal_cpu_getLaneStat(uint32_t c, uint32_t l)
{
    uint32_t tx = SdsRegRd(c, l, 0x1c);
    SDS_PR(0, "#INFO: sds pcs tx status: %x\n", tx);
    SDS_PR(0, "#INFO: csr pll lock status: %x\n", (tx >> 1) & 1);
    SDS_PR(0, "#INFO: csr tx ready status: %x\n", tx & 1);
    uint32_t rx = SdsRegRd(c, l, 0x20);
    SDS_PR(0, "#INFO: sds pcs rx status: %x\n", rx);
    SDS_PR(0, "#INFO: csr signal ok status: %x\n", (rx >> 3) & 1);
    SDS_PR(0, "#INFO: csr signal detect status: %x\n", (rx >> 2) & 1);
    SDS_PR(0, "#INFO: csr cdr lock status: %x\n", (rx >> 1) & 1);
    SDS_PR(0, "#INFO: csr rx ready status: %x\n", rx & 1);
}

void hal_cpu_getCodeVersion(void) { SDS_PR(0, "#INFO: The CPU version-1.0-2021.06.21\n"); }

// The third argument takes no part. The order is fixed: reset low, a 200 delay, then reset release
// with its done wait. Device control goes to 1 for the pre-load step and to 31 around the load
// itself. It goes back to 1 for restart, revision read and CRC check. Any failing step returns -1
// and leaves the lane where that step stopped.
int32_t hal_cpu_lane_fwif(uint32_t c, uint32_t l, uint32_t)
{
    SDS_PR(0, "#INFO: Chip%u Lane%0d entry firmware process!\n", c, int(l));
    if (sds_fw_image_refused(c, l))
        return -1;
    hal_cpu_cfgLanePor(c, l, 0);
    hal_pipe_dly(200);
    if (hal_cpu_cfgLanePor(c, l, 1) != 0) {
        SDS_PR(2, "serdesLane%u hal_cpu_cfgLanePor error.\n", l);
        return -1;
    }
    hal_pipe_dly(200);
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    hal_pexa_cfgFwifLoadPre(c, l);
    hal_cpu_cfgLaneDevCtl(c, l, 31);
    if (hal_pexa_cfgFwifLoad(c, l) != 0) {
        SDS_PR(2, "serdesLane%u hal_pexa_cfgFwifLoad error.\n", l);
        return -1;
    }
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    hal_pexa_cfgFwifRestart(c, l);
    hal_pexa_cfgFwifRdrev(c, l);
    int32_t crc = hal_pexa_cfgFwifChkCrc(c, l);
    if (crc != 0) {
        SDS_PR(2, "serdesLane%u FW Sram or CRC ERROR(sram:%u, crc:%u).\n", l, 0u, uint32_t(crc));
        return -1;
    }
    SDS_PR(0, "#INFO: Chip%u Lane%0d exit firmware process!\n", c, int(l));
    return 0;
}

int32_t hal_cpu_lane_fwifDumpSram(uint32_t c, uint32_t l, uint32_t compare, uint32_t)
{
    SDS_PR(0, "#INFO: Lane%0d Dump uC Sram Start...\n", int(l));
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    hal_pexa_cfgFwifLoadPre(c, l);
    hal_cpu_cfgLaneDevCtl(c, l, 31);
    hal_pexa_cfgFwifDumpSram(c, l, compare);
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    SDS_PR(0, "\n#INFO: Lane%0d Dump uC Sram End.\n", int(l));
    return 0;
}

void hal_cpu_lane_cnfg(uint32_t c, uint32_t l, uint32_t rate, uint32_t, uint32_t txfir)
{
    // Rate is checked before reset, so a bad rate warns even on a lane in reset; nothing is
    // written in either case.
    if (rate_warn(rate))
        return;
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [CNFG]Please deassert reset of lane%0d!\n", int(l));
        return;
    }
    // The PCS signals are dropped before the rate changes and stay at 0 until a successful
    // adaptation (sds_adpt_end) or loopback raises them.
    hal_cpu_cfgLanePcsSignal(c, l, 0);
    hal_pexa_cfgInitRate(c, l, rate, 0);
    hal_pexa_cfgInitPwrCtl(c, l, rate, 1, 2, 1, 1);
    // The encoding type drives both the transmit datapath setup and the TCC switch, so both follow
    // the rate.
    uint32_t enc = hal_pexa_getEncodTyp(rate);
    hal_pexa_cfgTxdpInit(c, l, enc, txfir);
    hal_pexa_cfgLaneTxPpm(c, l, rate);
    hal_pexa_cfgTccSwitch(c, l, enc);
}

void hal_cpu_lane_rxrst(uint32_t c, uint32_t l, uint32_t rate, uint32_t rx)
{
    // Receive-only re-init: rate and power control again, with rx as the last power-control
    // argument where the full configuration passes 1; no PCS, transmit or TCC steps.
    if (rate_warn(rate))
        return;
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [CNFG]Please deassert reset of lane%0d!\n", int(l));
        return;
    }
    hal_pexa_cfgInitRate(c, l, rate, 0);
    hal_pexa_cfgInitPwrCtl(c, l, rate, 1, 2, 1, rx);
}

uint32_t hal_cpu_lane_stat(uint32_t c, uint32_t l)
{
    // A lane in reset reports 0, the same as an unlocked PLL, so a caller waiting for 1 keeps
    // polling.
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [STAT]Please deassert reset!\n");
        return 0;
    }
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    return hal_pexa_getPllStatus(c, l);
}

// A lane held in reset has adapted nothing: its PCS signals are left alone.
uint32_t hal_cpu_lane_fg1(uint32_t c, uint32_t l, uint32_t rate, uint32_t vga, uint32_t cmterm)
{
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [FG1]Please deassert reset!\n");
        return SDS_ADPT_IN_RESET;
    }
    // The firmware lost counter is sampled before any firmware call, so sds_adpt_end can tell
    // whether it moved during this step.
    uint32_t lost = sds_fwif_lost(c, l);
    uint32_t r = 0;
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    // The sweep needs both overrides; 0xFFFFFFFF in either means none was configured.
    if (vga != 0xFFFFFFFFu && cmterm != 0xFFFFFFFFu)
        hal_pexa_cfgLaneRxSweep(c, l, rate, vga, cmterm);
    hal_pexa_cfgFwifMaintSet(c, l, 0);
    // Type 0 uses the init without LMS, which takes the VGA and termination values; types 1 and 2
    // use the plain init. Any other type runs no init, and r stays 0, counted as success.
    uint32_t type = hal_pexa_getRateTyp(rate);
    if (type == 0)
        r = hal_pexa_cfgRxdpInitNolms(c, l, 50, vga, cmterm, 0);
    else if (type == 1 || type == 2)
        r = hal_pexa_cfgRxdpInit(c, l, 50);
    return sds_adpt_end(c, l, lost, r);
}

uint32_t hal_cpu_lane_fg2(uint32_t c, uint32_t l, uint32_t rate, uint32_t agc, uint8_t ph_min, uint8_t ph_max)
{
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [FG2]Please deassert reset!\n");
        return SDS_ADPT_IN_RESET;
    }
    uint32_t lost = sds_fwif_lost(c, l);
    hal_cpu_cfgLaneDevCtl(c, l, 1);
    uint32_t type = hal_pexa_getRateTyp(rate);
    uint32_t r = 0;
    // Only types 1 to 3 equalize, and type 3 first runs the 50G init with the given CDR phase
    // window. Other types leave r at 0. The TCC back configuration runs for every type.
    if (type >= 1 && type <= 3) {
        if (type == 3)
            hal_pexa_cfgRxdpInit50G(c, l, 50, 8000, ph_min, ph_max);
        hal_pexa_cfgRxEqMod(c, l, hal_pexa_getEncodTyp(rate));
        r = hal_pexa_cfgRxEqSettle(c, l, nullptr);
    }
    hal_pexa_cfgTccBackCfg(c, l);
    r = sds_adpt_end(c, l, lost, r);
    if (r == SDS_ADPT_NO_ANSWER)
        return r;
    // Only the low byte of agc counts, and only 40..60 inclusive: 0x132 gives 0x32 = 50 and is
    // applied, while 0xFF gives 255 and is skipped. The target is set after sds_adpt_end, so it
    // never changes r.
    uint32_t target = agc & 0xFF;
    if (target >= 40 && target <= 60) {
        SDS_PR(0, "#INFO: Agc-Target %0d enabled!\n", int(target));
        hal_pexa_cfgAgcTarg(c, l, target);
        hal_pipe_dly(10);
    }
    return r;
}

void hal_cpu_cfgDeignateMode(uint32_t c, uint32_t l)
{
    static const uint8_t data[3] = {0x22, 0x33, 0x44};
    // Fixed arguments and a three-byte table go to the master designation; the ring starts only
    // after it.
    hal_pexa_cfgDeignateMaster(c, l, 17, 17, 0, data);
    hal_pexa_cfgStartRing(c, l);
}

void hal_cpu_anlt_cnfg(uint32_t c, uint32_t l, uint32_t rate, uint8_t p1, uint8_t p2)
{
    // Same guards as hal_cpu_lane_cnfg, but the PCS signals and transmit datapath are left alone;
    // it ends with master designation and the AN/LT init.
    if (rate_warn(rate))
        return;
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [ANLT-CNFG]Please deassert reset of lane%0d!\n", int(l));
        return;
    }
    hal_pexa_cfgInitRate(c, l, rate, 0);
    hal_pexa_cfgInitPwrCtl(c, l, rate, 1, 2, 1, 1);
    hal_cpu_cfgDeignateMode(c, l);
    hal_pexa_cfgAnltAbInit(c, l, rate, p1, p2);
}

void hal_cpu_cfgBundleStart(uint32_t c, uint32_t l)
{
    // A 100000-unit delay precedes every AN/LT start.
    hal_pipe_dly(100000);
    hal_pexa_cfgAnltStart(c, l, 1, 1);
}

void hal_cpu_anlt_start(uint32_t c, uint32_t l)
{
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [ANLT-START]Please deassert reset of lane%0d!\n", int(l));
        return;
    }
    // Firmware maintenance is switched off before the start, as in fg1.
    hal_pexa_cfgFwifMaintSet(c, l, 0);
    hal_cpu_cfgBundleStart(c, l);
}

void hal_cpu_getBundleStatus(uint32_t c, uint32_t l) { hal_pexa_getAnltStatus(c, l, 1, 1); }
uint32_t hal_cpu_getBundleResult(uint32_t c, uint32_t l) { return hal_pexa_getAnltResults(c, l); }

uint32_t hal_cpu_anlt_stat(uint32_t c, uint32_t l)
{
    // A lane in reset returns 0; otherwise the status is printed before the results are read.
    if (in_reset(c, l)) {
        SDS_PR(1, "#WARNING: [ANLT-STAT]Please deassert reset of lane%0d!\n", int(l));
        return 0;
    }
    hal_cpu_getBundleStatus(c, l);
    return hal_cpu_getBundleResult(c, l);
}
