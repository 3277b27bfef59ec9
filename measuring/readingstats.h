// The figures a lighting report asks of a series of readings: count, extremes, mean,
// standard deviation and the uniformities U0 = min / mean and Ud = min / max, one set per
// unit. Kept as running figures, so that a reading costs the same at any list length.
#pragma once

#include "common/unit.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct tSeriesStats {
    int64_t Count = 0;
    double Min = 0;
    double Max = 0;
    double Mean = 0;

    // The sample standard deviation (n - 1); 0 for a single reading.
    double StdDev() const;
    // Without a meaning (no readings, a mean or maximum of 0): none.
    std::optional<double> U0() const;
    std::optional<double> Ud() const;

    // Takes one more value in. Mean and spread are updated by Welford's rule, which keeps
    // its accuracy over a million readings of nearly equal values where a sum of squares
    // would cancel out.
    void Add(double value);

private:
    double FSpread = 0; // sum of squared deviations from the running mean
};

class tReadingStats {
public:
    // An unknown unit is left out, and so is a value that is no reading (a gap, an overload).
    void Add(float value, uint8_t unitCode);
    void Clear() { *this = tReadingStats(); }
    // The figures of one unit; a count of 0 when none was listed.
    const tSeriesStats& Of(uint8_t unitCode) const;
    bool Empty() const;

private:
    std::array<tSeriesStats, kUnitCount> FUnits{};
};

// The figures of each meter of a list of several meters, kept apart. A meter's figures are
// made when it first lists a reading, so that a list of one meter or a few costs no more
// than a few sets of figures, whatever index the meters have.
class tMeterStats {
public:
    // As tReadingStats::Add, into the figures of the given meter.
    void Add(float value, uint8_t unitCode, uint8_t meter);
    void Clear() { FMeters.clear(); }
    // The figures of one meter; empty ones for a meter that listed nothing (or no index).
    const tReadingStats& Of(int meter) const;
    // One past the highest meter that listed a reading: the meters to look at.
    int Meters() const { return int(FMeters.size()); }

private:
    std::vector<std::unique_ptr<tReadingStats>> FMeters; // by meter index; null: none yet
};

// How the figures are shown: values as the table shows them (two decimals) in the given
// decimal separator, uniformities with two decimals, "–" where a figure has no meaning.
QString StatsValueText(double value, QChar decimalPoint);
QString StatsRatioText(const std::optional<double>& ratio, QChar decimalPoint);
