#include "survey/colourmap.h"

#include <algorithm>
#include <cmath>

namespace {

// viridis at t = 0, 1/8, ..., 1.
constexpr int kStops[][3] = {{68, 1, 84},    {71, 44, 122},  {59, 81, 139},
                             {44, 113, 142}, {33, 144, 141}, {39, 173, 129},
                             {92, 200, 99},  {170, 220, 50}, {253, 231, 37}};
constexpr int kLast = int(sizeof kStops / sizeof kStops[0]) - 1;

} // namespace

QColor SurveyColour(double t)
{
    if (!std::isfinite(t)) t = 0;
    const double at = std::clamp(t, 0.0, 1.0) * kLast;
    const int i = std::min(int(at), kLast - 1);
    const double f = at - i;
    const auto mix = [&](int k) {
        return int(std::lround(kStops[i][k] + f * (kStops[i + 1][k] - kStops[i][k])));
    };
    return QColor(mix(0), mix(1), mix(2));
}

QColor SurveyTextColour(double t)
{
    const QColor c = SurveyColour(t);
    const double luma = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    return luma < 0.45 ? QColor(Qt::white) : QColor(Qt::black);
}

double tColourScale::At(double value) const
{
    if (!(High > Low) || !std::isfinite(value)) return 0.5;
    return std::clamp((value - Low) / (High - Low), 0.0, 1.0);
}

tColourScale SurveyColourScale(double min, double max, double mean)
{
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(mean) || max < min)
        return {};
    const double span = std::max(max - min, kLeastScaleShare * std::fabs(mean));
    // Nothing to spread (every value 0): one colour, the map's middle.
    if (!(span > 0)) return {min - 1, min + 1};
    // Centred on the mean, then moved just far enough to hold both extremes.
    const double low = std::clamp(mean - span / 2, max - span, min);
    // The ends on round values, a tenth of the span or a little more apart: the legend reads
    // better, and a reading that moves the mean a little leaves every other cell's colour
    // as it was (the window then repaints around that cell only).
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / 10)));
    double step = 10 * magnitude;
    for (const double nice : {1.0, 2.0, 2.5, 5.0})
        if (nice * magnitude >= span / 10) {
            step = nice * magnitude;
            break;
        }
    tColourScale scale{std::floor(low / step) * step, std::ceil((low + span) / step) * step};
    if (scale.Low < 0 && min >= 0) scale.Low = 0;
    return scale;
}
