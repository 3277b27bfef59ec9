// Figures of a display measurement: grey scale and gamma, GSDF conformance, uniformity,
// contrast and warm-up drift.
#include "measuring/displayfigures.h"

#include <algorithm>
#include <cmath>

// ---- grey scale and gamma

double Bt1886Luminance(double signal, double white, double black, double gamma)
{
    // ITU-R BT.1886, Annex 1: the EOTF through the screen's white and black.
    const double g = gamma > 0 ? gamma : 2.4;
    // The g-th roots of white and black luminance; both are clamped at 0 first so a negative
    // reading cannot make pow return NaN.
    const double w = std::pow(std::max(white, 0.0), 1 / g);
    const double k = std::pow(std::max(black, 0.0), 1 / g);
    // When white is not above black, a and b below would divide by zero or go negative, so the
    // clamped black is returned for every signal.
    if (w <= k) return std::max(black, 0.0); // no range to spread the signal over
    const double a = std::pow(w - k, g);
    // The offset b makes signal 0 land on black: a * b^g = (w - k)^g * (k / (w - k))^g = k^g =
    // black. Signal 1 gives a * (1 + b)^g = w^g = white.
    const double b = k / (w - k);
    return a * std::pow(std::max(signal + b, 0.0), g);
}

double PowerLawLuminance(double signal, double white, double black, double gamma)
{
    // Signals below 0 are clamped and give black; signals above 1 are not clamped, so they
    // extrapolate past white.
    return black + (white - black) * std::pow(std::max(signal, 0.0), gamma);
}

namespace {

// The squared error of the log luminances against the BT.1886 form with exponent g.
double LogError(const std::vector<tGreyLevel>& mids, double white, double black, double g)
{
    double sum = 0;
    for (const tGreyLevel& level : mids) {
        const double model = Bt1886Luminance(level.Signal, white, black, g);
        // A model of 0 or NaN at any level makes the log undefined, so that exponent gets an
        // infinite error and never wins the scan.
        if (!(model > 0)) return HUGE_VAL;
        // GreyFigures only passes levels with luminance above 0 here, so this log is defined.
        const double d = std::log(level.Luminance) - std::log(model);
        sum += d * d;
    }
    return sum;
}

// The exponent that fits the levels between black and white best; none without any.
std::optional<double> FitGamma(const std::vector<tGreyLevel>& mids, double white, double black)
{
    if (mids.empty()) return std::nullopt;
    // A coarse scan finds the valley (the error need not have only one), golden section
    // then narrows it down.
    constexpr double kLow = 0.5, kHigh = 5.0, kStep = 0.01;
    double best = kLow, bestError = HUGE_VAL;
    // 451 exponents from 0.5 to 5.0. The 1e-9 slack keeps 5.0 in the scan despite rounding in i *
    // kStep.
    for (int i = 0; kLow + i * kStep <= kHigh + 1e-9; ++i) {
        const double g = kLow + i * kStep;
        const double e = LogError(mids, white, black, g);
        if (e < bestError) {
            bestError = e;
            best = g;
        }
    }
    // Every exponent gave an infinite error, so no fit exists.
    if (!std::isfinite(bestError)) return std::nullopt;
    // The golden-section bracket is one scan step either side of the best exponent, kept inside
    // the scanned range.
    double lo = std::max(kLow, best - kStep), hi = std::min(kHigh, best + kStep);
    const double r = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
    double e1 = LogError(mids, white, black, x1), e2 = LogError(mids, white, black, x2);
    // Each pass shrinks the bracket by r. From a width of 0.02, the width falls below 1e-9 after
    // about 35 passes, so the 60-pass cap only guards against a loop that does not end.
    for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
        // The minimum lies in [lo, x2]. The old x1 becomes the new x2 and keeps its error, so each
        // pass costs one LogError call.
        if (e1 <= e2) {
            hi = x2;
            x2 = x1;
            e2 = e1;
            x1 = hi - r * (hi - lo);
            e1 = LogError(mids, white, black, x1);
        } else {
            lo = x1;
            x1 = x2;
            e1 = e2;
            x2 = lo + r * (hi - lo);
            e2 = LogError(mids, white, black, x2);
        }
    }
    return (lo + hi) / 2;
}

} // namespace

tGreyFigures GreyFigures(const std::vector<tGreyLevel>& levels, const tGreySettings& settings)
{
    std::vector<tGreyLevel> sorted = levels;
    // A stable sort keeps levels with equal signals in the order given, which decides which
    // duplicate is taken as black or white below.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const tGreyLevel& a, const tGreyLevel& b) { return a.Signal < b.Signal; });

    tGreyFigures f;
    const tGreyLevel* black = nullptr;
    const tGreyLevel* white = nullptr;
    for (const tGreyLevel& level : sorted) {
        if (level.Signal <= 0 && !black) black = &level;
        if (level.Signal >= 1) white = &level;
    }
    if (black && white) {
        f.Black = black->Luminance;
        f.White = white->Luminance;
        f.Valid = f.White > f.Black;
    }

    std::vector<tGreyLevel> mids; // what the overall gamma is fitted to
    for (size_t i = 0; i < sorted.size(); ++i) {
        const tGreyLevel& level = sorted[i];
        tGreyLevelFigures lf;
        lf.Signal = level.Signal;
        lf.Luminance = level.Luminance;
        // Rising is strict, so two levels with equal luminance mark the scale as not monotonic.
        lf.Rises = i == 0 || level.Luminance > sorted[i - 1].Luminance;
        if (!lf.Rises) f.Monotonic = false;
        if (f.Valid) {
            const double V = level.Signal;
            // Worked example: black 0, white 100, V 0.5, L 21.8 give log(0.218) / log(0.5) ≈ 2.2.
            // Levels at or below black are skipped because their log is undefined.
            if (V > 0 && V < 1 && level.Luminance > f.Black)
                lf.Gamma =
                    std::log((level.Luminance - f.Black) / (f.White - f.Black)) / std::log(V);
            lf.Reference = settings.Reference == tGreyReference::Bt1886
                               ? Bt1886Luminance(V, f.White, f.Black, settings.Gamma)
                               : PowerLawLuminance(V, f.White, f.Black, settings.Gamma);
            // The reference is 0, for instance, at V 0 with a black of 0. Such a level gets no
            // deviation and does not count toward the maximum.
            if (lf.Reference != 0) {
                lf.DeviationPercent = (level.Luminance - lf.Reference) / lf.Reference * 100;
                f.MaxDeviationPercent =
                    std::max(f.MaxDeviationPercent, std::abs(*lf.DeviationPercent));
            }
            // Only levels strictly between black and white, with positive luminance, feed the
            // overall fit, which keeps LogError's logarithms defined.
            if (V > 0 && V < 1 && level.Luminance > 0) mids.push_back(level);
        }
        f.Levels.push_back(lf);
    }
    // A negative black reading is fitted as 0; with no mid levels the overall gamma stays none.
    if (f.Valid) f.Gamma = FitGamma(mids, f.White, std::max(f.Black, 0.0));
    return f;
}

std::vector<double> GreySignals(int count)
{
    std::vector<double> signals;
    if (count <= 0) return signals;
    // A single level is white alone.
    if (count == 1) return {1.0};
    // The levels an 8-bit picture can show, so that the signal judged is the one drawn.
    for (int i = 0; i < count; ++i)
        signals.push_back(std::round(255.0 * i / (count - 1)) / 255.0);
    return signals;
}

// ---- DICOM PS3.14 grayscale standard display function

double GsdfLuminance(double jnd)
{
    // DICOM PS3.14, the rational polynomial in ln j (Barten's model).
    constexpr double a = -1.3011877, b = -2.5840191e-2, c = 8.0242636e-2, d = -1.0320229e-1,
                     e = 1.3646699e-1, f = 2.8745620e-2, g = -2.5468404e-2, h = -3.1978977e-3,
                     k = 1.2992634e-4, m = 1.3635334e-3;
    // JND index 0, negative or NaN gives luminance 0 instead of the log of a non-positive number.
    if (!(jnd > 0)) return 0;
    const double x = std::log(jnd);
    const double num = a + x * (c + x * (e + x * (g + x * m)));
    const double den = 1 + x * (b + x * (d + x * (f + x * (h + x * k))));
    // The rational polynomial gives log10 of the luminance.
    return std::pow(10.0, num / den);
}

double GsdfJnd(double luminance)
{
    // DICOM PS3.14, the polynomial in log10 L that inverts the function above.
    constexpr double A = 71.498068, B = 94.593053, C = 41.912053, D = 9.8247004, E = 0.28175407,
                     F = -1.1878455, G = -0.18014349, H = 0.14710899, I = -0.017046845;
    // A luminance of 0, below 0 or NaN maps to JND 0.
    if (!(luminance > 0)) return 0;
    const double x = std::log10(luminance);
    return A + x * (B + x * (C + x * (D + x * (E + x * (F + x * (G + x * (H + x * I)))))));
}

namespace {

// Contrast of a step, 2 (L2 - L1) / (L2 + L1), per JND over dj JNDs.
double ContrastPerJnd(double l1, double l2, double dj)
{
    // The relative contrast of the step divided by its size in JNDs, so steps of different size
    // compare on one scale.
    return 2 * (l2 - l1) / (l2 + l1) / dj;
}

} // namespace

tDicomFigures DicomFigures(const std::vector<tGreyLevel>& levels, double ambientLuminance,
                           double limitPercent)
{
    tDicomFigures f;
    f.AmbientLuminance = ambientLuminance;
    f.LimitPercent = limitPercent;
    std::vector<tGreyLevel> sorted = levels;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const tGreyLevel& a, const tGreyLevel& b) { return a.Signal < b.Signal; });
    const size_t n = sorted.size();
    // With fewer than two levels there is no step to judge, and the figures stay invalid.
    if (n < 2) return f;
    std::vector<double> lum;
    for (const tGreyLevel& level : sorted)
        lum.push_back(level.Luminance + ambientLuminance); // what the eye sees (AAPM TG18)
    const double darkest = lum.front(), brightest = lum.back();
    // The GSDF is defined from JND 1 to 1023 only (about 0.05 to 4000 cd/m²).
    if (!(darkest > 0) || !(brightest > darkest) || darkest < GsdfLuminance(1) * 0.999 ||
        brightest > GsdfLuminance(1023) * 1.001)
        return f;
    // Only the end levels are checked. A step that falls between them gives a negative measured
    // contrast and a large deviation, not an invalid result.
    f.Valid = true;
    const double j0 = GsdfJnd(darkest);
    // Worked example: 18 levels from JND 100 to 700 give dj = 600 / 17 ≈ 35.3 JNDs per step.
    const double dj = (GsdfJnd(brightest) - j0) / double(n - 1); // equal JND steps
    double worst = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double measured = ContrastPerJnd(lum[i], lum[i + 1], dj);
        // The expected contrast comes from the GSDF at the same equal JND spacing, starting at the
        // darkest measured level.
        const double expected = ContrastPerJnd(GsdfLuminance(j0 + double(i) * dj),
                                               GsdfLuminance(j0 + double(i + 1) * dj), dj);
        const double deviation = (measured - expected) / expected * 100;
        f.StepDeviationPercent.push_back(deviation);
        worst = std::max(worst, std::abs(deviation));
    }
    f.MaxDeviationPercent = worst;
    // The limit is inclusive: a worst deviation exactly at limitPercent passes.
    f.Met = worst <= limitPercent;
    return f;
}

// ---- uniformity

double UniformityPointShare(int n, int index)
{
    // No grid falls back to the middle of the screen.
    if (n <= 0) return 0.5;
    index = std::clamp(index, 0, n - 1);
    // IDMS / VESA FPDM: the nine points at 10, 50 and 90 %; else the centres of n fields
    // (ISO 12646, ISO 14861).
    if (n == 3) return index == 0 ? 0.1 : index == 1 ? 0.5 : 0.9;
    // For n = 5, index 0 gives 0.1 and index 4 gives 0.9; for n = 7, index 3 gives 0.5.
    return (index + 0.5) / n;
}

namespace {

std::optional<double> At(const std::vector<std::optional<double>>& values, size_t i)
{
    // An index past the end counts as not measured, so shorter vectors than n * n do not overrun.
    return i < values.size() ? values[i] : std::nullopt;
}

// 100 % (1 - Lmin / Lmax) over the measured points.
std::optional<double> NonUniformity(const std::vector<std::optional<double>>& values)
{
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto& v : values) {
        if (!v) continue;
        // The first measured value seeds both the minimum and the maximum.
        lo = any ? std::min(lo, *v) : *v;
        hi = any ? std::max(hi, *v) : *v;
        any = true;
    }
    if (!any || !(hi > 0)) return std::nullopt;
    // Worked example: values from 90 to 100 give 100 * (1 - 0.9) = 10 %.
    return 100 * (1 - lo / hi);
}

} // namespace

tUniformityFigures UniformityFigures(int n, const std::vector<std::optional<double>>& l100,
                                     const std::vector<std::optional<double>>& l50,
                                     const tUniformityLimits& limits)
{
    tUniformityFigures f;
    f.N = n;
    if (n <= 0) return f;
    // For n = 3 there are 9 points and the centre is index 4.
    const size_t count = size_t(n) * size_t(n);
    const size_t centre = count / 2;
    // The 50 % pass is on exactly when l50 holds any entry; otherwise its per-point vectors stay
    // empty.
    const bool half = !l50.empty();
    f.Deviation100Percent.resize(count);
    f.Deviation50Percent.resize(half ? count : 0);
    f.ContrastT.resize(half ? count : 0);

    f.Complete = true;
    for (size_t i = 0; i < count; ++i)
        if (!At(l100, i) || (half && !At(l50, i))) f.Complete = false;

    const std::optional<double> c100 = At(l100, centre);
    const std::optional<double> c50 = half ? At(l50, centre) : std::nullopt;
    // Verdicts below need the centre read above 0 at each active level, since every deviation
    // divides by it.
    bool centresRead = c100 && *c100 > 0 && (!half || (c50 && *c50 > 0));
    for (size_t i = 0; i < count; ++i) {
        const auto v100 = At(l100, i);
        if (v100 && c100 && *c100 > 0) {
            f.Deviation100Percent[i] = (*v100 - *c100) / *c100 * 100;
            f.MaxDeviation100Percent =
                std::max(f.MaxDeviation100Percent, std::abs(*f.Deviation100Percent[i]));
        }
        if (!half) continue;
        const auto v50 = At(l50, i);
        if (v50 && c50 && *c50 > 0) {
            f.Deviation50Percent[i] = (*v50 - *c50) / *c50 * 100;
            f.MaxDeviation50Percent =
                std::max(f.MaxDeviation50Percent, std::abs(*f.Deviation50Percent[i]));
        }
        // ISO 12646: the ratio of 50 % to 100 % at each point against that of the centre.
        if (v50 && v100 && *v100 > 0 && c50 && c100 && *c100 > 0 && *c50 > 0) {
            const double r = *v50 / *v100, rc = *c50 / *c100;
            // Worked example: a point ratio of 0.21 against a centre ratio of 0.20 gives T = |1.05
            // - 1| = 0.05.
            f.ContrastT[i] = std::abs(r / rc - 1);
            f.MaxContrastT = std::max(f.MaxContrastT, *f.ContrastT[i]);
        }
    }
    f.NonUniformity100Percent = NonUniformity(l100);
    if (half) f.NonUniformity50Percent = NonUniformity(l50);

    // Deviations and maxima are still reported for a partial grid, but verdicts stay NoVerdict.
    if (!f.Complete || !centresRead) return f;
    // Without the 50 % pass MaxDeviation50Percent stays 0, so only the 100 % deviations decide.
    const double worst = std::max(f.MaxDeviation100Percent, f.MaxDeviation50Percent);
    f.Shall = worst <= limits.ShallPercent ? tDisplayVerdict::Met : tDisplayVerdict::Failed;
    f.Should = worst <= limits.ShouldPercent ? tDisplayVerdict::Met : tDisplayVerdict::Failed;
    if (half)
        f.Contrast =
            f.MaxContrastT < limits.ContrastLimit ? tDisplayVerdict::Met : tDisplayVerdict::Failed;
    return f;
}

// ---- contrast

tContrast ContrastOf(double white, double black, double resolution)
{
    tContrast c;
    c.White = white;
    c.Black = black;
    // Only a positive black reading can form a real ratio.
    if (black > 0) {
        if (black >= white) {
            c.Kind = tContrast::tKind::MeasuringError;
        } else {
            c.Kind = tContrast::tKind::Ratio;
            c.Ratio = white / black;
        }
    } else if (white > 0 && resolution > 0) {
        // Black reads 0: below the meter's finest step, so the ratio is at least this.
        c.Kind = tContrast::tKind::LowerBound;
        // Worked example: white 150 and resolution 0.01 give a contrast of at least 15000.
        c.Ratio = white / resolution;
    } else {
        // A black at or below 0 with no white above 0, or no known resolution, leaves nothing to
        // divide.
        c.Kind = tContrast::tKind::Undefined;
    }
    return c;
}

tContrast CheckerContrastOf(const std::vector<double>& light, const std::vector<double>& dark,
                            double resolution)
{
    // ANSI IT7.215 / IDMS: the means of the light and of the dark squares.
    if (light.empty() || dark.empty()) return tContrast{};
    double sumLight = 0, sumDark = 0;
    for (const double v : light)
        sumLight += v;
    for (const double v : dark)
        sumDark += v;
    return ContrastOf(sumLight / double(light.size()), sumDark / double(dark.size()), resolution);
}

// ---- warm-up

tWarmUpState WarmUpState(const std::vector<tWarmUpReading>& readings,
                         const tWarmUpSettings& settings)
{
    tWarmUpState state;
    if (readings.empty()) return state;
    // Readings may come in any order, so the span is taken from the earliest and latest times.
    int64_t first = readings.front().Ms, last = readings.front().Ms;
    for (const tWarmUpReading& r : readings) {
        first = std::min(first, r.Ms);
        last = std::max(last, r.Ms);
    }
    const int64_t windowMs = std::max<int64_t>(settings.WindowMs, 0);
    // Drift stays none, and Stable false, until the readings cover at least one window.
    if (last - first < windowMs) return state; // not a whole window yet
    const int64_t from = last - windowMs;
    double lo = 0, hi = 0, sum = 0;
    int count = 0;
    for (const tWarmUpReading& r : readings) {
        // Readings at or after last - window count. The latest reading always does, so count is at
        // least 1 and the mean below never divides by zero.
        if (r.Ms < from) continue;
        lo = count ? std::min(lo, r.Luminance) : r.Luminance;
        hi = count ? std::max(hi, r.Luminance) : r.Luminance;
        sum += r.Luminance;
        ++count;
    }
    const double mean = sum / count;
    // A mean of 0 or below makes the relative drift meaningless, so it is left none.
    if (!(mean > 0)) return state;
    state.DriftPercent = (hi - lo) / mean * 100;
    // Stable uses an inclusive limit: a drift exactly at LimitPercent is stable.
    state.Stable = *state.DriftPercent <= settings.LimitPercent;
    return state;
}
