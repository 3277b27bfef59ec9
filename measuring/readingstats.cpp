/*
 * Running figures per unit and per meter, fed one reading at a time. tMeterStats creates a
 * tReadingStats for a meter on its first reading. tReadingStats drops gaps, overloads and unknown
 * units, passing each other value to its unit's tSeriesStats, which updates the extremes, mean and
 * spread in constant time.
 */
#include "measuring/readingstats.h"

#include "common/valuetext.h"
#include "meter/readingrule.h"

#include <algorithm>
#include <cmath>

double tSeriesStats::StdDev() const
{
    // Rounding can leave the spread slightly below zero, hence the clamp. For example, the values
    // 1 and 3 give a mean of 2, a spread of 2 and a deviation of sqrt(2 / 1) ≈ 1.41.
    return Count > 1 ? std::sqrt(std::max(FSpread, 0.0) / double(Count - 1)) : 0.0;
}

std::optional<double> tSeriesStats::U0() const
{
    if (Count == 0 || Mean == 0) return std::nullopt;
    return Min / Mean;
}

std::optional<double> tSeriesStats::Ud() const
{
    if (Count == 0 || Max == 0) return std::nullopt;
    return Min / Max;
}

void tSeriesStats::Add(double value)
{
    ++Count;
    if (Count == 1) {
        Min = Max = Mean = value;
        FSpread = 0;
        return;
    }
    Min = std::min(Min, value);
    Max = std::max(Max, value);
    const double delta = value - Mean;
    Mean += delta / double(Count);
    // delta is taken against the old mean and (value - Mean) against the new one; their product is
    // the spread's exact increase.
    FSpread += delta * (value - Mean);
}

void tReadingStats::Add(float value, uint8_t unitCode)
{
    // A gap the meter left (no reading) or an overload is no value to count.
    if (unitCode < kUnitCount && ReadingStateOf(value) == tReadingState::Reading)
        FUnits[unitCode].Add(double(value));
}

const tSeriesStats& tReadingStats::Of(uint8_t unitCode) const
{
    static const tSeriesStats none;
    return unitCode < kUnitCount ? FUnits[unitCode] : none;
}

bool tReadingStats::Empty() const
{
    return std::all_of(FUnits.begin(), FUnits.end(),
                       [](const tSeriesStats& s) { return s.Count == 0; });
}

void tMeterStats::Add(float value, uint8_t unitCode, uint8_t meter)
{
    // The vector grows with null slots up to this index. A first reading from meter 3 makes four
    // slots and allocates only the last one.
    if (meter >= FMeters.size()) FMeters.resize(size_t(meter) + 1);
    std::unique_ptr<tReadingStats>& stats = FMeters[meter];
    if (!stats) stats = std::make_unique<tReadingStats>();
    stats->Add(value, unitCode);
}

const tReadingStats& tMeterStats::Of(int meter) const
{
    static const tReadingStats none;
    return meter >= 0 && meter < int(FMeters.size()) && FMeters[size_t(meter)]
               ? *FMeters[size_t(meter)]
               : none;
}

QString StatsValueText(double value, QChar decimalPoint)
{
    return ValueNumber(value, 2, decimalPoint);
}

QString StatsRatioText(const std::optional<double>& ratio, QChar decimalPoint)
{
    // An en dash stands for a ratio with no meaning.
    if (!ratio) return QString::fromUtf8("–");
    // Fixed two decimals, then the decimal point is put into the chosen separator.
    QString text = QString::number(*ratio, 'f', 2);
    text.replace(u'.', decimalPoint);
    return text;
}
