// Numeric estimators of the SerDes driver: least-squares fit, histogram BER
// estimate, phase-detector zero crossing, AFE gain, level-to-bin, bit count
// and linear interpolation. Free of register access.
#include "sds_pexa.h"

#include <cmath>

namespace {

constexpr int kMaxBins = int(SDS_HIST_BINS);
constexpr double kLn10 = 2.302585092994046;

double log10_of(double v) { return std::log(v) / kLn10; }

} // namespace

// Least-squares polynomial fit. b holds the sums of y times x^j and S the sums of x^k; the normal
// matrix S[r+c] is inverted by Gauss-Jordan elimination without row swaps; coef receives the
// coefficients from the constant term up. Returns 1 for null pointers, order 5 or more, or too few
// points, 2 on a zero pivot, and 0 otherwise. Example: (0,1), (1,3), (2,5) with order 1 give coef
// 1 and 2.
int32_t pfit(const double *x, const double *y, uint32_t n, uint32_t order, double *coef)
{
    if (!x || !y || !coef || n <= order || order >= 5)
        return 1;
    const uint32_t m = order + 1;
    double b[5] = {};
    double S[11] = {};
    S[0] = double(n);
    for (uint32_t i = 0; i < n; ++i) {
        double p = 1.0;
        for (uint32_t j = 0; j <= order; ++j) {
            b[j] += y[i] * p;
            p *= x[i];
        }
        p = x[i];
        for (uint32_t k = 1; k <= 2 * m; ++k) {
            S[k] += p;
            p *= x[i];
        }
    }
    double A[5][10] = {};
    for (uint32_t r = 0; r < m; ++r) {
        for (uint32_t c = 0; c < m; ++c)
            A[r][c] = S[r + c];
        // The identity in the right half becomes the inverse once the left half is reduced to the
        // identity.
        A[r][m + r] = 1.0;
    }
    for (uint32_t p = 0; p < m; ++p) {
        double piv = A[p][p];
        if (piv == 0.0)
            return 2;
        for (uint32_t c = 0; c < 2 * m; ++c)
            A[p][c] /= piv;
        for (uint32_t r = 0; r < m; ++r) {
            if (r == p)
                continue;
            double f = A[r][p];
            for (uint32_t c = 0; c < 2 * m; ++c)
                A[r][c] -= f * A[p][c];
        }
    }
    for (uint32_t r = 0; r < m; ++r) {
        double s = 0;
        for (uint32_t k = 0; k < m; ++k)
            s += b[k] * A[r][m + k];
        coef[r] = s;
    }
    return 0;
}

// Normalises bins in place by total, so the caller's counts become fractions. y holds log10 of
// each bin, with empty bins set to -20.
void hist_est_ber(double *bins, int32_t n, const double thresholds[3], double *ber, double total)
{
    // The working arrays hold 128 bins: any other count is refused.
    if (!bins || !thresholds || n < 1 || n > kMaxBins) {
        SDS_PR(2, "#ERROR: hist_est_ber bin count %d outside 1..%d\n", int(n), kMaxBins);
        if (ber)
            *ber = 0;
        return;
    }
    double pv[4] = {-1.0, -1.0, -1.0, -1.0};
    int pk[4] = {-1, -1, -1, -1};
    int tb[3] = {-1, -1, -1};
    double e[3] = {-1.0, -1.0, -1.0};
    double sum = 0;
    double x[kMaxBins], y[kMaxBins];
    if (ber)
        *ber = 0;
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        sum += bins[i];
        bins[i] = bins[i] / total;
        y[i] = bins[i] == 0 ? -20.0 : log10_of(bins[i]);
        // tb[r] is the bin at the rounded threshold and stays -1 when the threshold falls outside
        // 0..n-1.
        for (int r = 0; r < 3; ++r)
            if (i == int(std::round(thresholds[r])))
                tb[r] = i;
        const double t0 = thresholds[0], t1 = thresholds[1], t2 = thresholds[2];
        // The thresholds split the bins into four ranges, and a bin exactly on a threshold belongs
        // to none. On equal heights the earlier bin stays the peak.
        const bool in[4] = {i < t0, i > t0 && i < t1, i > t1 && i < t2, i > t2};
        for (int r = 0; r < 4; ++r)
            if (in[r] && bins[i] > pv[r]) {
                pv[r] = bins[i];
                pk[r] = i;
            }
    }
    for (int r = 0; r < 3; ++r)
        SDS_PR(0, "\t%s(): range:%d %3d %3d %3d\n", "hist_est_ber", r, pk[r], tb[r], pk[r + 1]);
    if (ber) {
        for (int r = 0; r < 3; ++r) {
            if (pk[r] < 0)
                continue;
            // left and right count the bins from peak to threshold bin and from there to the next
            // peak, both inclusive: peak 10, threshold 20 and next peak 35 give 11 and 16. Sides
            // of 2 points or fewer, including those with a missing peak or threshold bin, use the
            // peak height alone.
            int left = tb[r] - pk[r] + 1;
            int right = pk[r + 1] - tb[r] + 1;
            double a, b;
            if (left <= 2 || right <= 2) {
                a = bins[pk[r]];
                b = 0;
            } else {
                double c[3] = {};
                double t = thresholds[r];
                pfit(&x[pk[r]], &y[pk[r]], uint32_t(left), 2, c);
                // Each side's quadratic fit in log10 is evaluated at the threshold and turned back
                // into a fraction; the two tails add into that crossing's error.
                a = std::pow(10.0, c[0] + c[1] * t + c[2] * t * t);
                double d[3] = {};
                pfit(&x[tb[r]], &y[tb[r]], uint32_t(right), 2, d);
                b = std::pow(10.0, d[0] + d[1] * t + d[2] * t * t);
            }
            e[r] = a + b;
            *ber += e[r];
        }
    }
    for (int i = 0; i < n; ++i) {
        const char *marker = "";
        if (i == tb[0] || i == tb[1] || i == tb[2])
            marker = "--- ";
        else if (i == pk[0] || i == pk[1] || i == pk[2] || i == pk[3])
            marker = "======";
        SDS_PR(0, "\t%15s(): %3d: %15.0f (%.1e/%.2f) %s", "hist_est_ber", i, bins[i] * total, bins[i], y[i], marker);
        for (int r = 0; r < 3; ++r)
            if (tb[r] == i)
                SDS_PR(0, "%.1e", e[r]);
        SDS_PR(0, "\n");
    }
    SDS_PR(0, "\t%s(): samples: %.3e\n", "hist_est_ber", sum);

    // Eye peaks and edges; the second half starts at bin 64 and is looked
    // at only when the histogram reaches it.
    int h1 = 0;
    for (int i = 0; i < n / 2; ++i)
        if (bins[i] > bins[h1])
            h1 = i;
    int h2 = 64;
    for (int i = 64; i < n; ++i)
        if (bins[i] > bins[h2])
            h2 = i;
    double b2 = h2 < n ? bins[h2] : 0.0;
    SDS_PR(0, "\t H1:%3d, %.1e, H2:%3d, %.1e, delta-H:%3d\n", h1, bins[h1], h2, b2, h2 - h1);
    int h3 = 0;
    for (int i = 0; i < n / 2; ++i)
        if (bins[i] == 0) {
            h3 = i;
            break;
        }
    int h4 = 64;
    for (int i = 64; i < n; ++i)
        if (bins[i] != 0) {
            h4 = i;
            break;
        }
    double b4 = h4 < n ? bins[h4] : 0.0;
    SDS_PR(0, "\t H3:%3d, %.1e, H4:%3d, %.1e, delta-H:%3d\n", h3, bins[h3], h4, b4, h4 - h3);
}

// Scans counters[0..n] for the first fall from non-negative to negative, with entry 0 compared
// against entry n-1, and fits a line through that pair with x measured from index 2. Example:
// counters 5, 2, -1 fall at index 2 with slope -3, giving a crossing of -1/3. Offset 3 in mode 1
// then returns (3 - 0.333) * 32, about 85.3. Without a fall it returns 0.1875 in mode 1 or 6
// otherwise.
float conv_config(int16_t offset, const int16_t *counters, int32_t n, int32_t mode)
{
    const float scale = mode ? 32.0f : 1.0f;
    if (counters && n >= 1) {
        for (int32_t i = 0; i <= n; ++i) {
            int32_t prev = i == 0 ? n - 1 : i - 1;
            if (counters[i] < 0 && counters[prev] >= 0) {
                float s = float(counters[i] - counters[prev]);
                float q = float(counters[i]) - s * float(i - 2);
                float crossing = s == 0 ? float(counters[i]) : -q / s;
                return (float(offset) + crossing) * scale;
            }
        }
    }
    return mode ? 0.1875f : 6.0f;
}

void gain_est(uint8_t mode, uint16_t code)
{
    float f = float(double(code) / 127.0);
    float g = 0;
    if (mode == 0)
        g = 0.44668359f + (2.9853826f - 0.44668359f) * f;
    else if (mode == 1)
        g = 3.1622777f + (4.216965f - 3.1622777f) * f;
    SDS_PR(0, "\t %3.1f", g);
}

// Centres a level on bin 64 after dividing by 2^(3-shift): level 16 with shift 1 gives 16/4 + 64 =
// 68.
double e2h(int32_t level, int32_t shift) { return double(level) / double(1 << (3 - shift)) + 64.0; }

// Counts set bits in the low 48 bits only; higher bits are ignored.
uint16_t count1(uint64_t value) { return uint16_t(__builtin_popcountll(value & 0xFFFFFFFFFFFFull)); }

// Evaluates at x the line through (x1, y1) and (x2, y2): through (0, 0) and (10, 5), x = 4 gives
// 2.
double hal_pexa_setLintrp(double x, double x1, double y1, double x2, double y2)
{
    double slope = (y2 - y1) / (x2 - x1);
    return slope * x + (y2 - slope * x2);
}
