// Register dumps by field name and the AGC, CDR and LMS status prints.
#include "sds_pexa.h"

#include <cmath>
#include <cstdlib>

// Global gain record. hal_pexa_setFdgain overwrites all three fields on every call, and the HFFE
// and LMS printers read GF0, GFN and ratio right after their own call. Each print therefore shows
// the gains of the taps passed last.
fdgain_d_t fdgain_d;

namespace {

// One named register field. off is the register's byte offset, and hi and lo are the top and
// bottom bit positions handed to sds_fld_rd: {7, 0} names a byte and {14, 14} a single bit.
struct dump_field {
    const char *name;
    uint32_t off, hi, lo;
};

// Fields print in table order. Entries that share an offset each cost their own register read, and
// a field may sit in more than one table: txd_speed_ctl is in both the PLL and TX tables.
const dump_field kPllDump[] = {
    {"divls", 0x434060, 7, 0},          {"divls_plus", 0x434060, 14, 14},     {"divhs", 0x43405C, 10, 10},
    {"pll_fsm_locked", 0x434000, 0, 0}, {"pll_fsm_lol_cnt", 0x43408C, 7, 0}, {"pll_lol", 0x43408C, 8, 8},
    {"lpfcaldac", 0x43404C, 11, 8},     {"tx_clkmode", 0x433828, 7, 5},       {"rxclkmode", 0x431980, 2, 0},
    {"txd_core_speed_ctl", 0x433410, 5, 3}, {"txd_speed_ctl", 0x433410, 10, 8}, {"eq_os_dmx_en", 0x430804, 7, 7},
    {"eq_os_dmx_sel", 0x430804, 11, 10}, {"div_rifclk", 0x430100, 12, 8},
};

const dump_field kTxDump[] = {
    {"tx_data_nrz_en", 0x432DD4, 0, 0},  {"tx_prbs_nrz_en", 0x432800, 7, 7},
    {"tx_symbol_inv", 0x432838, 9, 9},   {"txd_data_inv", 0x432800, 11, 11},
    {"tx_lt_prbs_symbol_bf", 0x433C54, 5, 5}, {"tx_gray_en", 0x432800, 15, 15},
    {"tx_1d_en", 0x432804, 0, 0},        {"txinterpctlclk_mci", 0x432804, 1, 1},
    {"txinterpreset", 0x433414, 0, 0},   {"ppm_dir", 0x43280C, 8, 8},
    {"ppm_en", 0x432808, 8, 8},          {"ppm_mag", 0x43280C, 7, 0},
    {"tx_prbs_mode", 0x432800, 6, 4},    {"tx_prbsgen_en", 0x432800, 8, 8},
    {"txd_speed_ctl", 0x433410, 10, 8},  {"txd_core_speed_ctl", 0x433410, 5, 3},
    {"tx_sel_data", 0x432800, 14, 12},   {"txd_phasefsm_reverse_pd", 0x433418, 1, 1},
    {"txfir_eh_00", 0x43289C, 7, 0},     {"txfir_eh_01", 0x4328A0, 7, 0},
    {"txfir_eh_02", 0x4328A4, 7, 0},     {"txfir_eh_03", 0x4328A8, 7, 0},
    {"txfir_oh_00", 0x43289C, 15, 8},    {"txfir_oh_01", 0x4328A0, 15, 8},
    {"txfir_oh_02", 0x4328A4, 15, 8},    {"txfir_oh_03", 0x4328A8, 15, 8},
    {"tx_symbol_bf", 0x432838, 10, 10},
};

const dump_field kRxDump[] = {
    {"rx_data_nrz_en", 0x43182C, 0, 0}, {"rx_prbs_nrz_en", 0x430810, 3, 3}, {"rx_gray_en", 0x430804, 5, 5},
    {"rx_1d_en", 0x430804, 6, 6},       {"rx_symbol_inv", 0x430804, 3, 3},  {"rx_symbol_bf", 0x430804, 4, 4},
    {"rxd_data_inv", 0x430800, 2, 2},   {"rx_prbs_mode", 0x430810, 2, 0},   {"rx_prbschk_en", 0x430810, 5, 5},
    {"rx_prbschk_tracking", 0x430814, 11, 11}, {"rxclkmode", 0x431980, 2, 0}, {"rx_sel_data", 0x430804, 2, 2},
    {"rxbiasvgae", 0x4319D0, 5, 4},     {"rxbiasvgao", 0x4319D0, 3, 2},     {"rxrlvvgae", 0x4319D0, 7, 6},
    {"rxrlvvgao", 0x4319D0, 9, 8},      {"rxvcmtermctl", 0x4319C8, 10, 8},
};

const dump_field kCfgDump[] = {
    {"c2c_lpbk_en", 0x433428, 4, 4},     {"tx_lpbk_en", 0x432800, 10, 10},    {"tx_data_bf", 0x432838, 11, 11},
    {"rx_data_bf", 0x431828, 3, 3},      {"rx_rxd_mci", 0x433410, 15, 15},    {"program_counter", 0x430408, 15, 0},
    {"stack_pointer", 0x43040C, 15, 0},  {"ucr_state", 0x430414, 2, 0},
    {"mm2uc_scratch0", 0x43041C, 7, 0},  {"mm2uc_scratch1", 0x43041C, 15, 8},
    {"mm2uc_scratch2", 0x430420, 7, 0},  {"mm2uc_scratch3", 0x430420, 15, 8},
    {"mm2uc_scratch4", 0x430424, 7, 0},  {"mm2uc_scratch5", 0x430424, 15, 8},
    {"mm2uc_scratch6", 0x430428, 7, 0},  {"mm2uc_scratch7", 0x430428, 15, 8},
    {"uc2mm_scratch0", 0x43042C, 7, 0},  {"uc2mm_scratch1", 0x43042C, 15, 8},
    {"uc2mm_scratch2", 0x430430, 7, 0},  {"uc2mm_scratch3", 0x430430, 15, 8},
    {"uc2mm_scratch4", 0x430434, 7, 0},  {"uc2mm_scratch5", 0x430434, 15, 8},
    {"uc2mm_scratch6", 0x430438, 7, 0},  {"uc2mm_scratch7", 0x430438, 15, 8},
};

// The table is taken by array reference, so N is deduced and tables of any length work. Each value
// prints in hex and again as an int: a 16-bit field such as program_counter reading 0xFFFF shows
// 0xffff - 65535.
template <size_t N> void dump(uint32_t c, uint32_t l, const dump_field (&t)[N])
{
    for (const dump_field &f : t) {
        uint32_t v = sds_fld_rd(c, l, f.off, f.hi, f.lo);
        SDS_PR(0, "port %d register %-24s: 0x%x - %d\n", int(l), f.name, v, int(v));
    }
}

// A run of consecutive register word indices: {0xC060, 6} covers 0xC060 through 0xC065.
struct test_range {
    uint32_t first, count;
};

const test_range kTestRanges[] = {
    {0xC060, 6},  {0xC070, 32},  {0xC101, 22}, {0xC200, 42}, {0xC250, 11}, {0xC280, 95},
    {0xC300, 38}, {0xC500, 134}, {0xC600, 43}, {0xC640, 7},  {0xC660, 24}, {0xCA00, 777},
    {0xCE00, 20}, {0xCF00, 5},   {0xCF10, 7},  {0xD000, 38},
};

// Turns a word index into a byte offset above 0x400000. Index 0xC014 reads offset 0x400000 +
// 0x30050 = 0x430050, the same block the named field tables address.
inline uint32_t ip_reg(uint32_t c, uint32_t l, uint32_t n) { return SdsRegRd(c, l, 0x400000 + 4 * n); }

void test_range_dump(uint32_t c, uint32_t l, const test_range &r)
{
    // A count of 0 prints nothing; the last index read is first + count - 1, e.g. 0xCD08 for
    // {0xCA00, 777}.
    for (uint32_t n = r.first; n < r.first + r.count; ++n) {
        uint32_t v = ip_reg(c, l, n);
        SDS_PR(0, "port %d register  0x%x : 0x%x - %d\n", int(l), n, v, int(v));
    }
}

// Prints without a line break, each tap in a 6-character column; callers append the gains and the
// newline.
void print_taps(const int16_t *t, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        SDS_PR(0, "%6d", int(t[i]));
}

// Each heading cell " %4d " is six characters wide, matching the %6d of print_taps, so the 20
// indices and the GF0 and GFN labels sit over their columns.
void print_tap_header(const char *lead)
{
    SDS_PR(0, "%s", lead);
    for (int i = 0; i < 20; ++i)
        SDS_PR(0, " %4d ", i);
    SDS_PR(0, "  GF0 ");
    SDS_PR(0, "  GFN ");
    SDS_PR(0, "\n");
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int16_t gain_as_i16(float g) { return int16_t(int32_t(g)); }

} // namespace

void hal_pexa_getPllSetStatusDump(uint32_t c, uint32_t l) { dump(c, l, kPllDump); }
void hal_pexa_getTxSetStatusDump(uint32_t c, uint32_t l) { dump(c, l, kTxDump); }
void hal_pexa_getRxSetStatusDump(uint32_t c, uint32_t l) { dump(c, l, kRxDump); }
void hal_pexa_getConfigDump(uint32_t c, uint32_t l) { dump(c, l, kCfgDump); }

// Registers are printed in ascending index order: two single words, the sixteen runs of
// kTestRanges, 0xDFF0, then 246 words from 0xF000.
void hal_pexa_getTestDump(uint32_t c, uint32_t l)
{
    uint32_t v = ip_reg(c, l, 0xC014);
    SDS_PR(0, "port %d register 0xc014  : 0x%x - %d\n", int(l), v, int(v));
    v = ip_reg(c, l, 0xC040);
    SDS_PR(0, "port %d register 0xc040  : 0x%x - %d\n", int(l), v, int(v));
    for (const test_range &r : kTestRanges)
        test_range_dump(c, l, r);
    v = ip_reg(c, l, 0xDFF0);
    SDS_PR(0, "port %d register 0xdff0  : 0x%x - %d\n", int(l), v, int(v));
    test_range_dump(c, l, test_range{0xF000, 246});
}

void hal_pexa_getAgcPrintStat(uint32_t c, uint32_t l, uint32_t *signal)
{
    SDS_PR(0, "\nAGC status:");
    uint32_t r940 = SdsRegRd(c, l, 0x430940);
    uint32_t pk_mode = r940 & 1;
    uint32_t pk_target = SdsRegRd(c, l, 0x430944) & 0x3F;
    uint32_t lpf_mu = (SdsRegRd(c, l, 0x430940) >> 12) & 0xF;
    SDS_PR(0, "\n\tpk_mode:%2d\tpk_target:%3d\tlpf_mu:%2d\n", int(pk_mode), int(pk_target), int(lpf_mu));
    uint32_t lms_mu = (SdsRegRd(c, l, 0x430940) >> 4) & 0xF;
    uint32_t lms_en = SdsRegRd(c, l, 0x430950) & 3;
    uint32_t lms_ld = (SdsRegRd(c, l, 0x430950) >> 2) & 3;
    uint32_t lms_ld_val = SdsRegRd(c, l, 0x430954) & 0x7F;
    uint32_t ncyc = (SdsRegRd(c, l, 0x430940) >> 8) & 0xF;
    SDS_PR(0, "\tagc_lms_mu:%2d\tagc_lms_en:    %2d\tagc_lms_ld:    %2d\tagc_lms_ld_val: %d\tagc_peak_ncyc_exp:%2d\n",
           int(lms_mu), int(lms_en), int(lms_ld), int(lms_ld_val), int(ncyc));
    // Index 0 and 1 are the two AGC stages printed as columns. Both peaks share 0x430960 (bits 7:0
    // and 15:8), while ppeak and ctl take one register per stage.
    uint32_t peak[2], ppeak[2], ctl[2];
    peak[0] = SdsRegRd(c, l, 0x430960) & 0xFF;
    peak[1] = (SdsRegRd(c, l, 0x430960) >> 8) & 0xFF;
    ppeak[0] = SdsRegRd(c, l, 0x430964) & 0x3F;
    ppeak[1] = SdsRegRd(c, l, 0x430968) & 0x3F;
    ctl[0] = SdsRegRd(c, l, 0x430958) & 0x7F;
    ctl[1] = SdsRegRd(c, l, 0x43095C) & 0x7F;
    SDS_PR(0, "\n\tagc #         :");
    for (int i = 0; i < 2; ++i)
        SDS_PR(0, "\t%2d", i);
    SDS_PR(0, "\n\tagc_ctl       :");
    for (int i = 0; i < 2; ++i)
        SDS_PR(0, "\t%d", int(ctl[i]));
    SDS_PR(0, "\n\tagc_peak      :");
    // The peak code is shown in quarter steps: raw 100 prints 25.0.
    for (int i = 0; i < 2; ++i)
        SDS_PR(0, "\t%3.1f", peak[i] * 0.25);
    SDS_PR(0, "\n\tagc_ppeak     :");
    for (int i = 0; i < 2; ++i)
        SDS_PR(0, "\t%d", int(ppeak[i]));
    SDS_PR(0, "\n");
    SDS_PR(0, "\n\testimated AFE gain (peaking) :");
    SDS_PR(0, "\n\t low  frequency:");
    // gain_est maps the 7-bit control code linearly onto a gain range. Code 127 in the
    // low-frequency mode prints 3.0.
    gain_est(0, uint16_t(ctl[0]));
    SDS_PR(0, "\n\t high frequency:");
    gain_est(1, uint16_t(ctl[0]));
    SDS_PR(0, "\n\n");
    // Signal is reported lost (0) only when the first stage's control sits at 127, its 7-bit
    // maximum, and its raw peak is still below pk_target. Any other case gives 1, and a null
    // pointer only skips the report.
    if (signal)
        *signal = (ctl[0] == 127 && peak[0] < pk_target) ? 0 : 1;
}

// Converts the CDR integrator value to ppm. Bit 1 of 0x430A30 scales it by 4, and clock modes 1
// and 2 halve the result. With both off and intg 10: 10/32/128 = 0.00244, /64 = 3.81e-5, times 1e6
// gives about 38.1 ppm.
float hal_pexa_getIv2ppm(uint32_t c, uint32_t l, float intg)
{
    float m = (SdsRegRd(c, l, 0x430A30) & 2) ? 4.0f : 1.0f;
    uint32_t clkmode = SdsRegRd(c, l, 0x431980) & 7;
    double d = (clkmode == 1 || clkmode == 2) ? 2.0 : 1.0;
    float part = m * intg / 32.0f / 128.0f;
    return float(part / 64.0 * 1000000.0 / d);
}

void hal_pexa_getCdrPrintStat(uint32_t c, uint32_t l, uint32_t *locked)
{
    uint32_t prop_mu = (SdsRegRd(c, l, 0x430A14) >> 12) & 0xF;
    uint32_t intg_mu = SdsRegRd(c, l, 0x430A18) & 0xF;
    uint32_t prop_sc = (SdsRegRd(c, l, 0x430A18) >> 8) & 3;
    // Bits 9:8 of 0x430A54 land in mask bits 1:0, and bits 9:8 of 0x430A58 land in bits 17:16. At
    // most four of the 32 positions are masked, so fraction ranges from 28/32 = 0.875 to 1.
    uint32_t mask = ((SdsRegRd(c, l, 0x430A58) >> 8) & 3) << 16 | ((SdsRegRd(c, l, 0x430A54) >> 8) & 3);
    uint32_t unmasked = count1(uint64_t(~mask & 0xFFFFFFFFu));
    float fraction = float(unmasked) / 32.0f;
    // Example: intg_mu 4 gives kintg 1/1024. prop_mu 2 with prop_sc 1 gives kprop 0.25 * 1.25 =
    // 0.3125, and with nothing masked the printed kp/ki ratio is 320. A prop_sc of 0 or 3 leaves
    // kprop unscaled.
    float kintg = 1.0f / float(1u << (intg_mu + 6));
    float kprop = 1.0f / float(1u << prop_mu);
    if (prop_sc == 1)
        kprop *= 1.25f;
    else if (prop_sc == 2)
        kprop *= 1.5f;
    kprop *= fraction;
    SDS_PR(0, "\nCDR status:\n");
    SDS_PR(0, "\tprop(mu,sc):%2d,%1d\tintg_mu:%2d\tmsk-0:%d/%d (%4.2f)\n", int(prop_mu), int(prop_sc), int(intg_mu),
           int(unmasked), 32, fraction);
    uint32_t r18 = SdsRegRd(c, l, 0x430A18);
    SDS_PR(0, "\tflt_mu:%2d\t\tflt_en:%2d\tintg_en:%2d\tss_en:%2d\n", int((r18 >> 4) & 0xF), int((r18 >> 11) & 1),
           int((r18 >> 12) & 1), int((r18 >> 10) & 1));
    SDS_PR(0, "\tkprop: %.2e\t\tkintg:%.2e\tratio(kp/ki): %.2e\n", kprop, kintg, kprop / kintg);
    uint32_t r28 = SdsRegRd(c, l, 0x430A28);
    uint32_t raw = (r28 >> 8) & 0xFF;
    // The integrator byte is sign-extended, so raw 230 prints as -26 while raw 26 stays 26.
    int32_t intg = sds_sext(raw, 8);
    uint32_t ophase = r28 & 0xFF;
    // The low 16 bits are taken as a signed value, so 0xFFFF prints as -1.
    int32_t ph_err_flt = int16_t(SdsRegRd(c, l, 0x430A5C) & 0xFFFF);
    float ppm = hal_pexa_getIv2ppm(c, l, float(intg));
    SDS_PR(0, "\tph_err_flt: %d\n\tintg_val: %d\t(%.1f-ppm)\n\to-phase: %3d\n", int(ph_err_flt), int(intg), ppm,
           int(ophase));
    SDS_PR(0, "\n\t      ");
    for (int i = 0; i < 5; ++i)
        SDS_PR(0, " %6d", i);
    int16_t hcntr[5];
    const uint32_t hregs[5] = {0x430A04, 0x430A08, 0x430A0C, 0x430A10, 0x430A14};
    for (int i = 0; i < 5; ++i)
        hcntr[i] = int16_t(SdsRegRd(c, l, hregs[i]) & 0x3F);
    // The six-bit counters are stored raw and sign-extended in the print loop below, so a raw 0x3C
    // is shown, and passed to conv_config, as -4.
    uint32_t sh = SdsRegRd(c, l, 0x430A00) & 7;
    SDS_PR(0, "\n\thcntr:");
    for (int i = 0; i < 5; ++i) {
        hcntr[i] = int16_t(sds_sext(uint32_t(hcntr[i]), 6));
        SDS_PR(0, " %6d", int(hcntr[i]));
    }
    // In mode 1, conv_config returns the counters' zero crossing times 32, and the print divides
    // by 32 again. With no sign change it returns 0.1875, which prints as 0 and 0.00586.
    float pd = conv_config(int16_t(sh), hcntr, 4, 1);
    SDS_PR(0, "   sh:%2d\t=> pd-phase:%d (%8.5f)", int(sh), int(pd), pd * 0.03125);
    int16_t chest[5];
    double s = 0;
    for (int i = 0; i < 5; ++i) {
        chest[i] = int16_t(SdsRegRd(c, l, 0x430A40 + 4 * i) & 0xFFFF);
        s += std::abs(int(chest[i]));
    }
    SDS_PR(0, "\n\tchest:");
    // Each channel estimate prints as its share of the summed magnitudes: values 4, -2, 2, 0, 0
    // print 0.50 -0.25 0.25 0.00 0.00. An all-zero set prints zeros instead of dividing by zero.
    for (int i = 0; i < 5; ++i)
        SDS_PR(0, " %6.2f", s == 0 ? 0.0 : chest[i] / s);
    SDS_PR(0, "\n\n");
    // Lock is judged from the raw integrator byte: raw 0..26 or 230..255, i.e. signed values from
    // -26 to 26, counts as locked.
    if (locked)
        *locked = (raw <= 26 || raw >= 230) ? 1 : 0;
}

// For each of the 20 taps, bank 0 is selected in bits 12:8 of 0x430C34 and the tap index in bits
// 4:0 of 0x430C38, then 0x430C70 is read. The value read follows those two selects, and the
// caller's taps array receives the signed values.
void hal_pexa_getHffePrint(uint32_t c, uint32_t l, int16_t taps[20])
{
    SDS_PR(0, "HFFE :");
    for (uint32_t i = 0; i < 20; ++i) {
        sds_fld_wr(c, l, 0x430C34, 12, 8, 0);
        sds_fld_wr(c, l, 0x430C38, 4, 0, i);
        taps[i] = int16_t(SdsRegRd(c, l, 0x430C70) & 0xFFFF);
    }
    print_taps(taps, 20);
}

// Reads all 32 banks for each tap and keeps the 32-by-20 table for printing. taps receives the
// per-tap average, truncated toward zero: a sum of -33 gives -1.
void hal_pexa_getHffePrintMimo(uint32_t c, uint32_t l, int16_t taps[20])
{
    int16_t table[32][20];
    for (uint32_t i = 0; i < 20; ++i) {
        int32_t sum = 0;   // widened: 32 readings may leave 16 bits
        for (uint32_t j = 0; j < 32; ++j) {
            sds_fld_wr(c, l, 0x430C34, 12, 8, j);
            sds_fld_wr(c, l, 0x430C38, 4, 0, i);
            table[j][i] = int16_t(SdsRegRd(c, l, 0x430C70) & 0xFFFF);
            sum += table[j][i];
        }
        taps[i] = int16_t(sum / 32);
    }
    for (uint32_t j = 0; j < 32; ++j) {
        SDS_PR(0, "HFFE%02d:", int(j));
        print_taps(table[j], 20);
        // Each row's gains cover only taps 4 to 6 of that bank. The call overwrites fdgain_d, so
        // the averaged taps are passed again after the loop before the summary line prints GF0 and
        // GFN.
        hal_pexa_setFdgain(&table[j][4], 3);
        SDS_PR(0, "   %d", int(gain_as_i16(fdgain_d.GF0)));
        SDS_PR(0, "   %d", int(gain_as_i16(fdgain_d.GFN)));
        SDS_PR(0, "\n");
    }
    hal_pexa_setFdgain(taps, 20);
    SDS_PR(0, "\n\n");
    print_tap_header("        ");
    SDS_PR(0, "\nHFFE:  ");
    print_taps(taps, 20);
    SDS_PR(0, "   %d", int(gain_as_i16(fdgain_d.GF0)));
    SDS_PR(0, "   %d", int(gain_as_i16(fdgain_d.GFN)));
    SDS_PR(0, "\n");
}

void hal_pexa_getHdfePrint(uint32_t c, uint32_t l, int16_t *tap)
{
    SDS_PR(0, "\nHDFE  :");
    // A null tap still prints the value.
    int16_t v = int16_t(SdsRegRd(c, l, 0x430C74) & 0xFFFF);
    if (tap)
        *tap = v;
    SDS_PR(0, "\t%d", int(v));
}

// GF0 sums all taps; GFN subtracts even-indexed taps and adds odd ones. A sum whose integer part
// is 0 is replaced by 1e-9, so the ratio never divides by zero. Example: taps -1, 4, -1 give GF0
// 2, GFN 6 and a ratio of 20*log10(3), about 9.54 dB.
void hal_pexa_setFdgain(const int16_t *taps, uint16_t count)
{
    float gf0 = 0, gfn = 0;
    for (uint32_t i = 0; i < count; ++i) {
        gf0 += taps[i];
        gfn += (i % 2) ? taps[i] : -taps[i];
    }
    if (int32_t(gf0) == 0)
        gf0 = 0.000000001f;
    if (int32_t(gfn) == 0)
        gfn = 0.000000001f;
    fdgain_d.GF0 = gf0;
    fdgain_d.GFN = gfn;
    fdgain_d.ratio = 20.0 * (std::log(double(gfn) / double(gf0)) / 2.302585092994046);
}

// Reads the signed error sum and its shift (bits 11:8 of 0x430C78). While the sum is above 30000
// and the shift is nonzero, the shift is lowered by one, written back, and the sum re-read after a
// 2000 delay. The result undoes the scaling: 12000 with shift 2 gives 3000.
double hal_pexa_getErrsum(uint32_t c, uint32_t l)
{
    int32_t e = int16_t(SdsRegRd(c, l, 0x430C7C) & 0xFFFF);
    uint32_t s = (SdsRegRd(c, l, 0x430C78) >> 8) & 0xF;
    while (s > 0 && e > 30000) {
        --s;
        sds_fld_wr(c, l, 0x430C78, 11, 8, s);
        hal_pipe_dly(2000);
        e = int16_t(SdsRegRd(c, l, 0x430C7C) & 0xFFFF);
    }
    return double(e) / double(1u << s);
}

void hal_pexa_getLmsPrintStat(uint32_t c, uint32_t l)
{
    // MU fields: hffe comes from bits 11:8 of 0x430C1C, lkdelta from 15:12 and hdfe from 3:0; en
    // is bit 8 of 0x430C20.
    uint32_t r1c = SdsRegRd(c, l, 0x430C1C);
    uint32_t hdfe_en = (SdsRegRd(c, l, 0x430C20) >> 8) & 1;
    SDS_PR(0, "\nLMS status:");
    SDS_PR(0, "\n\tMU(hffe, lkdelta/en, hdfe): (%2d, %2d/%d, %2d)", int((r1c >> 8) & 0xF), int((r1c >> 12) & 0xF),
           int(hdfe_en), int(r1c & 0xF));
    // Each row gives its first register, how many consecutive words to read, the field mask and
    // the width for sign extension. vals has room for the longest row, four.
    const struct {
        const char *lead;
        uint32_t first, n, mask, width;
    } rows[] = {{"\n\tTARG: ", 0x430C48, 4, 0x3FF, 10}, {"\n\tTHR0: ", 0x430C58, 3, 0x1FF, 9},
                {"\n\tTHR1: ", 0x430C64, 3, 0x1FF, 9}};
    int32_t vals[3][4];
    for (int r = 0; r < 3; ++r)
        for (uint32_t i = 0; i < rows[r].n; ++i)
            vals[r][i] = sds_sext(SdsRegRd(c, l, rows[r].first + 4 * i) & rows[r].mask, rows[r].width);
    for (int r = 0; r < 3; ++r) {
        SDS_PR(0, "%s", rows[r].lead);
        for (uint32_t i = 0; i < rows[r].n; ++i)
            SDS_PR(0, "\t%d", int(vals[r][i]));
    }
    SDS_PR(0, "\n\tNRZ :  %s", (SdsRegRd(c, l, 0x430C20) & (1u << 6)) ? "on" : "off");
    print_tap_header("\n       ");
    int16_t taps[20];
    hal_pexa_getHffePrint(c, l, taps);
    hal_pexa_setFdgain(taps, 20);
    // The fdffe figure printed last is the ratio of these 20 HFFE taps.
    double ratio = fdgain_d.ratio;
    SDS_PR(0, "\t%d", int(gain_as_i16(fdgain_d.GF0)));
    SDS_PR(0, "\t%d", int(gain_as_i16(fdgain_d.GFN)));
    int16_t hdfe;
    hal_pexa_getHdfePrint(c, l, &hdfe);
    // The error sum, which may rewrite the shift register and wait, is taken only when the print
    // level is 0.
    if (g_udSdsPrntLv.load() == 0)
        SDS_PR(0, "\nesum: %6.2f\t", hal_pexa_getErrsum(c, l));
    SDS_PR(0, "fdffe: %5.2f-db\n", ratio);
    SDS_PR(0, "\n");
}
