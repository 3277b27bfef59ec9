// The figures of a display measurement with a luminance meter, without widgets: the grey
// scale against ITU-R BT.1886 or a power law, with gamma per level and overall; conformance to
// the grayscale standard display function of DICOM PS3.14; uniformity by ISO 12646 (and the
// nine points of IDMS / VESA FPDM); contrast full-on/full-off and by the 4 x 4 checkerboard
// (ANSI IT7.215, IDMS), never infinite; and the drift of a display warming up.
// Luminances are in the unit of the readings (cd/m² or fL); nothing here depends on which.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// ---- grey scale and gamma

// The reference a grey scale is judged against.
enum class tGreyReference : uint8_t {
    Bt1886,   // ITU-R BT.1886 through the measured black and white
    PowerLaw, // black + (white - black) * V^gamma, gamma the user's
};

struct tGreySettings {
    tGreyReference Reference = tGreyReference::Bt1886;
    double Gamma = 2.4; // the exponent of either reference
};

// One measured level: the signal V from 0 (black) to 1 (white) and its luminance.
struct tGreyLevel {
    double Signal = 0;
    double Luminance = 0;
};

// BT.1886: L = a * max(V + b, 0)^gamma with a = (Lw^(1/g) - Lb^(1/g))^g and
// b = Lb^(1/g) / (Lw^(1/g) - Lb^(1/g)); V from 0 to 1. Black 0 gives the plain power law.
double Bt1886Luminance(double signal, double white, double black, double gamma = 2.4);
// black + (white - black) * V^gamma.
double PowerLawLuminance(double signal, double white, double black, double gamma);

struct tGreyLevelFigures {
    double Signal = 0;
    double Luminance = 0;
    // log((L - Lk) / (Lw - Lk)) / log(V): none for black, white and a level not above black.
    std::optional<double> Gamma;
    double Reference = 0; // what the chosen reference gives at this signal
    // (L - reference) / reference * 100; none where the reference is 0.
    std::optional<double> DeviationPercent;
    bool Rises = true; // brighter than the level below it (the lowest level always rises)
};

struct tGreyFigures {
    bool Valid = false; // black (V 0) and white (V 1) measured, white brighter than black
    std::vector<tGreyLevelFigures> Levels; // in signal order
    double Black = 0;
    double White = 0;
    // The exponent of the BT.1886 form through the measured black and white that fits the
    // levels best (least squares of the log luminance); for a black of 0 this is the plain
    // power-law gamma. A BT.1886 display gives 2.4 whatever its black.
    std::optional<double> Gamma;
    bool Monotonic = true;          // every level rises
    double MaxDeviationPercent = 0; // the largest |deviation| of a level
};

// Levels in any order; the figures list them by signal.
tGreyFigures GreyFigures(const std::vector<tGreyLevel>& levels, const tGreySettings& settings);

// The n signal levels of a grey scale, evenly from 0 to 1 (9, 17, 33; 18 for DICOM), each
// rounded to the nearest 8-bit grey, as the screen shows it.
std::vector<double> GreySignals(int count);

// ---- DICOM PS3.14 grayscale standard display function

// Luminance (cd/m²) of JND index j (1 to 1023), and its inverse.
double GsdfLuminance(double jnd);
double GsdfJnd(double luminance);

// Conformance of a grey scale to the GSDF, as AAPM TG18 checks it: the contrast per JND of
// each step between neighbouring levels against what the GSDF gives for equal JND steps
// between the darkest and the brightest level. The room's light adds to every level:
// ambient luminance = reflection coefficient (cd/m² per lx) * illuminance.
struct tDicomFigures {
    bool Valid = false; // at least two levels, rising from a luminance above 0
    double AmbientLuminance = 0;
    // Per step between level i and i + 1: (measured - expected) / expected * 100.
    std::vector<double> StepDeviationPercent;
    double MaxDeviationPercent = 0; // the largest |deviation|
    double LimitPercent = 10;
    bool Met = false;
};
tDicomFigures DicomFigures(const std::vector<tGreyLevel>& levels, double ambientLuminance,
                           double limitPercent);

// ---- uniformity

// Where the points of an n x n uniformity measurement lie, in shares of width or height. The
// 3 x 3 points at 10, 50 and 90 % (IDMS, VESA FPDM); 5 x 5 and 7 x 7 at the centres of n equal
// fields (ISO 12646, ISO 14861). The centre point is index (n * n) / 2, points row by row.
// index is the column (for x) or the row (for y) from 0 to n - 1: point p lies at
// (UniformityPointShare(n, p % n), UniformityPointShare(n, p / n)).
double UniformityPointShare(int n, int index);

// Limits of ISO 12646, a preset the user may change.
struct tUniformityLimits {
    double ShallPercent = 10; // each point's deviation from the centre
    double ShouldPercent = 5;
    double ContrastLimit = 0.10; // T = |R / Rc - 1|, R = L(50 %) / L(100 %)
};

enum class tDisplayVerdict : uint8_t { NoVerdict, Met, Failed };

struct tUniformityFigures {
    int N = 0;
    bool Complete = false; // every point measured (at both levels when the 50 % pass is on)
    // Per point, row by row; none where not measured (or the centre reads 0).
    std::vector<std::optional<double>> Deviation100Percent; // (L - Lc) / Lc * 100
    std::vector<std::optional<double>> Deviation50Percent;
    std::vector<std::optional<double>> ContrastT;
    double MaxDeviation100Percent = 0; // largest |deviation|
    double MaxDeviation50Percent = 0;
    double MaxContrastT = 0;
    // 100 % * (1 - Lmin / Lmax); none when Lmax is 0.
    std::optional<double> NonUniformity100Percent;
    std::optional<double> NonUniformity50Percent;
    tDisplayVerdict Shall = tDisplayVerdict::NoVerdict;    // every |deviation| within ShallPercent
    tDisplayVerdict Should = tDisplayVerdict::NoVerdict;   // within ShouldPercent
    tDisplayVerdict Contrast = tDisplayVerdict::NoVerdict; // every T below the limit
};

// l100 and l50 hold n * n points row by row (l50 empty without the 50 % pass); a point not
// measured is none. No verdict while a point is missing.
tUniformityFigures UniformityFigures(int n, const std::vector<std::optional<double>>& l100,
                                     const std::vector<std::optional<double>>& l50,
                                     const tUniformityLimits& limits);

// ---- contrast

struct tContrast {
    enum class tKind : uint8_t {
        Ratio,          // white / black
        LowerBound,     // black below the meter's resolution: more than white / resolution
        Undefined,      // nothing to divide: white and black both read 0, no resolution known
        MeasuringError, // black as bright as white or brighter
    };
    tKind Kind = tKind::Undefined;
    double Ratio = 0; // the ratio, or the lower bound
    double White = 0;
    double Black = 0;
};
// resolution: the smallest step the meter reads at the black reading; 0 when unknown.
tContrast ContrastOf(double white, double black, double resolution);
// ANSI checkerboard: the mean of the light squares over the mean of the dark ones.
tContrast CheckerContrastOf(const std::vector<double>& light, const std::vector<double>& dark,
                            double resolution);

// ---- warm-up

struct tWarmUpSettings {
    double LimitPercent = 1;    // the drift that counts as stable ...
    int64_t WindowMs = 300000;  // ... over this long
    int64_t IntervalMs = 15000; // between readings
};

struct tWarmUpReading {
    int64_t Ms = 0; // on the session's clock, from the start of the warm-up
    double Luminance = 0;
};

struct tWarmUpState {
    // (max - min) / mean * 100 over the readings of the last window; none before the readings
    // cover a whole window.
    std::optional<double> DriftPercent;
    bool Stable = false; // the drift is known and within the limit
};
tWarmUpState WarmUpState(const std::vector<tWarmUpReading>& readings,
                         const tWarmUpSettings& settings);
