// Eye histogram: configuration, clear, bin reads, accumulation to a sample
// target with the BER estimate; zero counts, VGA and termination, the CDR
// lock test and the mu and DFE sweeps that pick settings by eye width.
#include "sds_pexa.h"

#include <cstdlib>

// Magnitude limit on the CDR integrator byte for the lock test. At the default of 120 it matches
// the fixed '> 119' tests in the zero-count functions, which do not read this variable.
uint32_t g_u32SdsCdrLimit = 120;
// Nonzero makes hal_pexa_recnt0histnrz print its bins and its count.
uint32_t g_SdsPrintHistFlg = 0;

namespace {

constexpr uint32_t kHistCtl = 0x431414;
// Same index-to-address rule as hal_cpu_setLaneRegWr; bin b is read at kHistBin0 + 4*b.
constexpr uint32_t kHistBin0 = 0x400000 + 4 * 0xC506;
constexpr uint32_t kCdrIntg = 0x430A28;
constexpr uint32_t kCdrApply = 0x430A1C;
constexpr uint32_t kCdrMu = 0x430A14;
constexpr uint32_t kDfe = 0x430C40;
constexpr uint32_t kDfeLoad = 0x430C44;

// Bits 15..8 as a signed byte, range -128..127: 0x7F00 gives 127, 0x8000 gives -128, 0xE800 gives
// -24.
int32_t cdr_intg(uint32_t reg) { return int8_t((reg >> 8) & 0xFF); }

void read_bins(uint32_t c, uint32_t l, uint32_t bins[SDS_HIST_BINS])
{
    for (uint32_t b = 0; b < SDS_HIST_BINS; ++b)
        bins[b] = hal_pexa_getHistRead(c, l, b);
}

void cdr_apply_pulse(uint32_t c, uint32_t l)
{
    // A 1-then-0 pulse on bit 8 of kCdrApply, issued after each mu or DFE write in the sweeps.
    sds_fld_wr(c, l, kCdrApply, 8, 8, 1);
    sds_fld_wr(c, l, kCdrApply, 8, 8, 0);
}

void set_pattern_words(uint32_t c, uint32_t l, bool on)
{
    sds_fld_wr(c, l, 0x431408, 15, 0, on ? 0x5555 : 0);
    sds_fld_wr(c, l, 0x431404, 15, 0, on ? 0x5555 : 0);
}

} // namespace

void hal_pexa_cfgHist(uint32_t c, uint32_t l)
{
    // Leaves bit 8 of the control word at 1; the bin reads in hal_pexa_getHistCalcBer only follow
    // a hal_pexa_cfgHistClr pulse that returns it to 0.
    sds_fld_wr(c, l, kHistCtl, 7, 7, 1);
    sds_fld_wr(c, l, kHistCtl, 8, 8, 1);
    sds_fld_wr(c, l, kHistCtl, 6, 6, 0);
    sds_fld_wr(c, l, kHistCtl, 5, 5, 1);
    sds_fld_wr(c, l, kHistCtl, 4, 0, 1);
    sds_fld_wr(c, l, 0x431400, 1, 1, 1);
    sds_fld_wr(c, l, 0x431400, 0, 0, 1);
}

void hal_pexa_cfgHistClr(uint32_t c, uint32_t l)
{
    sds_fld_wr(c, l, kHistCtl, 8, 8, 1);
    sds_fld_wr(c, l, kHistCtl, 8, 8, 0);
}

uint32_t hal_pexa_getHistRead(uint32_t c, uint32_t l, uint32_t bin) { return SdsRegRd(c, l, kHistBin0 + 4 * bin); }

void hal_pexa_getHistCalcBer(uint32_t c, uint32_t l, double *bins, uint32_t count, const double thresholds[3],
                             double *ber, double target)
{
    // Null bins or a count beyond the bin array returns before anything is written, *ber included.
    if (!bins || count < 1 || count > SDS_HIST_BINS) {
        SDS_PR(2, "#ERROR: histogram bin count %u outside 1..%u\n", count, SDS_HIST_BINS);
        return;
    }
    hal_pexa_cfgHist(c, l);
    for (uint32_t b = 0; b < count; ++b)
        bins[b] = 0;
    double total = 0;
    // A pass that adds nothing (the signal is gone) ends the accumulation,
    // and so does a bounded number of passes: no endless loop.
    for (uint32_t pass = 0; pass < SDS_HIST_MAX_PASSES; ++pass) {
        // Each pass clears, waits 1 and reads, and only the low 16 bits of a bin count. With count
        // bins, one pass adds at most count × 65535. For 128 bins that is 8388480, so a target of
        // 20000000 needs at least three passes.
        hal_pexa_cfgHistClr(c, l);
        hal_pipe_dly(1);
        double added = 0;
        for (uint32_t b = 0; b < count; ++b) {
            double h = double(hal_pexa_getHistRead(c, l, b) & 0xFFFF);
            bins[b] += h;
            added += h;
        }
        total += added;
        // Zero samples in the first pass ends the loop with only the misconfiguration line below;
        // a later pass that adds nothing prints the stop error.
        if (total == 0 || total >= target)
            break;
        if (added == 0) {
            SDS_PR(2, "#ERROR: Histogram stopped counting at %.0f of %.0f samples\n", total, target);
            break;
        }
    }
    if (total == 0)
        SDS_PR(0, "#ERROR Histogram misconfiguration (0 samples)\n ");
    // The BER is estimated from the samples actually gathered, which may fall short of target.
    hist_est_ber(bins, int32_t(count), thresholds, ber, total);
}

void hal_pexa_getRxHistCalcBer(uint32_t c, uint32_t l, uint32_t nrz, double *bins, double *ber, double target)
{
    double local[SDS_HIST_BINS];
    const double pam4[3] = {e2h(-128, 1), e2h(0, 1), e2h(128, 1)};
    const double nrzt[3] = {-1, 64, -1};
    // Bit 8 of 0x430800 is set only for the measurement and cleared afterwards, whatever the
    // result.
    sds_fld_wr(c, l, 0x430800, 8, 8, 1);
    // A null bins uses the local array, so callers wanting only the BER pass nullptr. NRZ uses
    // {-1, 64, -1} as thresholds; PAM4 uses three e2h values.
    hal_pexa_getHistCalcBer(c, l, bins ? bins : local, SDS_HIST_BINS, nrz ? nrzt : pam4, ber, target);
    sds_fld_wr(c, l, 0x430800, 8, 8, 0);
    if (ber)
        SDS_PR(0, " Port %0d HBER: %.1e\n", int(l), *ber);
}

void hal_pexa_getRxHistCalc(uint32_t c, uint32_t l, uint32_t nrz)
{
    double ber = 0;
    // BER only, with a target of 20000000 samples. Bit 7 of 0x430C20 is then written only if it
    // reads clear.
    hal_pexa_getRxHistCalcBer(c, l, nrz, nullptr, &ber, 20000000.0);
    if (!(SdsRegRd(c, l, 0x430C20) & (1u << 7)))
        sds_fld_wr(c, l, 0x430C20, 7, 7, 1);
}

void hal_pexa_getRxHistRate(uint32_t c, uint32_t l, uint32_t rate)
{
    // Rates 11..14 load fixed pattern words. Rates 15 and 16 clear bit 7 of 0x430C20 when 0x430C74
    // has bit 15 set or is zero. Any other rate writes nothing.
    if (rate >= 11 && rate <= 14) {
        sds_fld_wr(c, l, 0x431404, 15, 0, 0xFFF7);
        sds_fld_wr(c, l, 0x431408, 15, 0, 0xFFFF);
    } else if (rate == 15 || rate == 16) {
        uint32_t v = SdsRegRd(c, l, 0x430C74);
        if ((v & 0x8000) || v == 0)
            sds_fld_wr(c, l, 0x430C20, 7, 7, 0);
    }
}

// ---- VGA, CDR lock, zero counts, sweeps ----

void hal_pexa_cfgLaneRxSweep(uint32_t c, uint32_t l, uint32_t, uint32_t vga, uint32_t cmterm)
{
    // One vga value goes to four 2-bit fields, so only its low two bits land; cmterm fills the
    // 3-bit field 10..8. The rate takes no part. hal_pexa_getVgaeRd reads back these same fields.
    sds_fld_wr(c, l, 0x4319D0, 5, 4, vga);
    sds_fld_wr(c, l, 0x4319D0, 3, 2, vga);
    sds_fld_wr(c, l, 0x4319D0, 7, 6, vga);
    sds_fld_wr(c, l, 0x4319D0, 9, 8, vga);
    sds_fld_wr(c, l, 0x4319C8, 10, 8, cmterm);
}

int32_t hal_pexa_getVgaeRd(uint32_t c, uint32_t l, T_SDS_VGAE_PARAMS *out)
{
    if (!out) {
        SDS_PR(2, "ptVgaeParams is NULL!\n");
        return -1;
    }
    uint32_t v = SdsRegRd(c, l, 0x4319D0);
    uint32_t t = SdsRegRd(c, l, 0x4319C8);
    out->rxbiasvgae = (v >> 4) & 3;
    out->rxbiasvgao = (v >> 2) & 3;
    out->rxrlvvgae = (v >> 6) & 3;
    out->rxrlvvgao = (v >> 8) & 3;
    out->Cmterm = (t >> 8) & 7;
    return 0;
}

uint32_t hal_pexa_cfgLaneCdrLockStatus(uint32_t c, uint32_t l)
{
    // An out-of-range chip or lane reads as unlocked.
    if (c >= SDS_CHIP_NUM || l >= SDS_LANE_NUM)
        return 0;
    bool locked = true;
    // Three samples, 1000 apart, and any sample at or above the limit clears the result. With a
    // limit of 120, samples 10, -125 and 5 give 0, since |-125| = 125.
    for (int i = 0; i < 3; ++i) {
        if (i)
            hal_pipe_dly(1000);
        int32_t v = cdr_intg(SdsRegRd(c, l, kCdrIntg));
        if (uint32_t(std::abs(v)) >= g_u32SdsCdrLimit)
            locked = false;
    }
    return locked ? 1 : 0;
}

int sds_hist_count_zeros(const uint32_t bins[SDS_HIST_BINS], bool verbose)
{
    int count = 0;
    bool run = false;
    // Looks in bins 5..122 for a run of zeros that starts right after a nonzero bin; the count
    // starts at 3 once three zeros are seen. A nonzero bin past 64 ends the run and returns the
    // count; a nonzero bin at 64 or below discards it. Example: bins[9] nonzero, bins 10..69 zero
    // and bins[70] nonzero opens a run at 12 with count 3. Adding the 57 zeros of bins 13..69
    // gives 60. A run still open at 122, or no run, returns 0.
    for (int i = 5; i <= 122; ++i) {
        if (run) {
            if (bins[i] == 0) {
                ++count;
                if (verbose)
                    SDS_PR(0, " hist %d is 0 \n  ", i);
            } else if (i > 64) {
                if (verbose)
                    SDS_PR(0, " hist %d is %d , stop counting ....\n  ", i, int(bins[i]));
                return count;
            } else {
                if (verbose)
                    SDS_PR(0, " End point didn't pass mid-point. Reset counter and start again  \n  ");
                run = false;
                count = 0;
            }
        } else if (bins[i] == 0 && bins[i - 1] == 0 && bins[i - 2] == 0 && bins[i - 3] != 0) {
            run = true;
            count = 3;
            if (verbose)
                SDS_PR(0, " hist %d is 2nd 0\n  ", i);
        }
    }
    return 0;
}

int hal_pexa_cfgLaneCnt0Hist(uint32_t c, uint32_t l, uint8_t selector)
{
    // An unlocked CDR returns 0, which the sweeps treat the same as a closed eye.
    uint32_t r = SdsRegRd(c, l, kCdrIntg) & 0xFFFF;
    int32_t v = cdr_intg(r);
    SDS_PR(0, "cdr_lock is 0x%x, %d, int_cdr_lock is 0x%x, %d ...\n ", r, int(r), uint32_t(v), int(v));
    if (std::abs(v) > 119) {
        SDS_PR(0, "CDR is unlocked. Return 0, exiting ...\n ");
        return 0;
    }
    uint32_t x = SdsRegRd(c, l, 0x430C74);
    // x > 0x7FFF means bit 15 is set; hal_pexa_recnt0histnrz makes the same test through a signed
    // 16-bit value <= 0.
    if (x > 0x7FFF || x == 0)
        sds_fld_wr(c, l, 0x430C20, 7, 7, 0);
    set_pattern_words(c, l, SdsRegRd(c, l, 0x430804) != 0);
    sds_fld_wr(c, l, kHistCtl, 5, 5, 0);
    // Any nonzero selector writes 1 to field 4..0.
    sds_fld_wr(c, l, kHistCtl, 4, 0, selector ? 1 : 0);
    sds_fld_wr(c, l, kHistCtl, 6, 6, 0);
    sds_fld_wr(c, l, kHistCtl, 7, 7, 1);
    // Bit 8 set then cleared restarts the counters; the bins are read after a 6000 delay.
    sds_fld_wr(c, l, kHistCtl, 8, 8, 1);
    SDS_PR(0, "Start counting histogram 0s ... \n ");
    sds_fld_wr(c, l, kHistCtl, 8, 8, 0);
    hal_pipe_dly(6000);
    uint32_t bins[SDS_HIST_BINS];
    read_bins(c, l, bins);
    int count = sds_hist_count_zeros(bins, true);
    SDS_PR(0, " There are  %d 0s in the histogram\n  ", count);
    return count;
}

int hal_pexa_recnt0histnrz(uint32_t c, uint32_t l)
{
    uint32_t r = SdsRegRd(c, l, kCdrIntg);
    if (std::abs(cdr_intg(r)) > 119) {
        SDS_PR(0, "CDR is unlocked. Return 0, regval:0x%x, exiting ...\n", r);
        return 0;
    }
    // Signed view of the low 16 bits: bit 15 set, or zero, gives x <= 0, matching
    // hal_pexa_cfgLaneCnt0Hist.
    int16_t x = int16_t(SdsRegRd(c, l, 0x430C74) & 0xFFFF);
    if (x <= 0)
        sds_fld_wr(c, l, 0x430C20, 7, 7, 0);
    // Here the pattern words follow bit 7 of 0x430804, where hal_pexa_cfgLaneCnt0Hist tests for
    // any nonzero word.
    set_pattern_words(c, l, (SdsRegRd(c, l, 0x430804) >> 7) & 1);
    sds_fld_wr(c, l, kHistCtl, 5, 5, 0);
    sds_fld_wr(c, l, kHistCtl, 4, 0, 0);
    sds_fld_wr(c, l, kHistCtl, 6, 6, 0);
    sds_fld_wr(c, l, kHistCtl, 7, 7, 1);
    sds_fld_wr(c, l, kHistCtl, 8, 8, 1);
    sds_fld_wr(c, l, kHistCtl, 8, 8, 0);
    hal_pipe_dly(10000);
    uint32_t bins[SDS_HIST_BINS];
    read_bins(c, l, bins);
    const bool show = g_SdsPrintHistFlg != 0;
    if (show) {
        SDS_PR(2, " chip%u_lane%u hist info:\n", c, l);
        // 16 rows of 8 print bins 0..127.
        for (uint32_t k = 0; k < 16; ++k) {
            const uint32_t *b = &bins[8 * k];
            SDS_PR(2, "   0x%x  0x%x  0x%x  0x%x  0x%x  0x%x  0x%x  0x%x  \n", b[0], b[1], b[2], b[3], b[4], b[5],
                   b[6], b[7]);
        }
    }
    int count = sds_hist_count_zeros(bins, false);
    if (show)
        SDS_PR(2, "There are count 0s in this histogram for chip%u_lane%u:%d.\n", c, l, count);
    return count;
}

void hal_pexa_histoptpropmu(uint32_t c, uint32_t l)
{
    // mu 4..8 go to bits 15..12 of kCdrMu, and only a strictly larger count replaces the choice.
    // Ties keep the smaller mu, and all-zero counts keep 4. The loop ends at mu 8, so the chosen
    // value is written and applied again.
    int best = 0;
    uint32_t chosen = 4;
    for (uint32_t mu = 4; mu <= 8; ++mu) {
        sds_fld_wr(c, l, kCdrApply, 7, 0, 0);
        sds_fld_wr(c, l, kCdrMu, 15, 12, mu);
        cdr_apply_pulse(c, l);
        int count = hal_pexa_recnt0histnrz(c, l);
        if (count > best) {
            best = count;
            chosen = mu;
        }
    }
    sds_fld_wr(c, l, kCdrApply, 7, 0, 0);
    sds_fld_wr(c, l, kCdrMu, 15, 12, chosen);
    cdr_apply_pulse(c, l);
    hal_pipe_dly(2000);
}

void hal_pexa_histoptdfe(uint32_t c, uint32_t l)
{
    // DFE values 0, 2, ..., 30 (16 settings) are each loaded, applied and given a 2000 delay
    // before counting. Ties keep the smaller value, and no eye keeps 0. The loop ends at 30, so
    // the winner is written again.
    int best = 0;
    uint32_t chosen = 0;
    for (uint32_t v = 0; v <= 30; v += 2) {
        sds_fld_wr(c, l, kDfe, 15, 0, v);
        sds_fld_wr(c, l, kDfeLoad, 0, 0, 1);
        sds_fld_wr(c, l, kCdrApply, 7, 0, 0);
        cdr_apply_pulse(c, l);
        hal_pipe_dly(2000);
        int count = hal_pexa_recnt0histnrz(c, l);
        if (count > best) {
            best = count;
            chosen = v;
        }
    }
    sds_fld_wr(c, l, kDfe, 15, 0, chosen);
    sds_fld_wr(c, l, kDfeLoad, 0, 0, 1);
    sds_fld_wr(c, l, kCdrApply, 7, 0, 0);
    cdr_apply_pulse(c, l);
    hal_pipe_dly(2000);
}
