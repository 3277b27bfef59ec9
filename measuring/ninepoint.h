// Nine-point uniformity and contrast of a display: where the nine measuring points lie on a
// screen, the order in which a guided measurement visits them, the figures of its result
// and the result as a CSV file. Plain code without widgets, so that the rules are tested on
// their own; the test picture only draws and wires them.
#pragma once

#include "common/csvfields.h"
#include "measuring/displayfigures.h"

#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

// The points form a 3 x 3 grid at 10, 50 and 90 % of the width and height, numbered row by
// row from the top left: point 1 is index 0, the centre (point 5) is index 4.
constexpr int kNinePoints = 9;
constexpr int kCentrePoint = 4;
constexpr std::array<int, 3> kPointPercents{10, 50, 90};

int PointPercentX(int point);
int PointPercentY(int point);
// The pixel of a point on an area of that size, rounded to the nearest pixel.
QPoint NinePointPosition(int point, QSize area);

// Where a panel goes on the area so that it keeps `clearance` pixels (in both directions)
// away from the target: its home at the bottom centre when it may stay there, else the first
// place that keeps clear among top centre, the middle of the left and right edge and the four
// corners. Where none does (a screen too small for panel and target), the place whose nearest
// edge lies farthest from the target.
QRect PanelPlaceAwayFrom(QSize area, QSize panel, QPoint target, int clearance);

// One reading kept for a step, in the meter's unit, with the time it was taken.
struct tNineReading {
    float Value = 0;
    uint8_t Unit = 0;
    int64_t StampMs = 0; // milliseconds since the epoch
};

// The figures of a finished measurement. A ratio is missing where it has no meaning: the
// uniformities when the brightest point reads 0. The contrast is never infinite: a black
// below the meter's resolution gives a lower bound, a black as bright as white an error.
struct tNineResult {
    std::array<float, kNinePoints> White{};
    float Black = 0;
    uint8_t Unit = 0;
    float Min = 0;
    float Max = 0;
    double Mean = 0;
    std::optional<double> Uniformity;           // Lmin / Lmax
    std::optional<double> NonUniformityPercent; // (Lmax - Lmin) / Lmax * 100
    tContrast Contrast;                         // centre white / centre black
    float CentreWhite() const { return White[kCentrePoint]; }
};

// resolution: the meter's smallest step at the black reading (0: unknown).
tNineResult NineResultOf(const std::array<float, kNinePoints>& white, float black, uint8_t unit,
                         double resolution = 0);

// What became of a reading offered to the measurement.
enum class tNineTake {
    Taken,     // stored for the current step; the next step is current now
    Overload,  // not measured: the point stays current
    NoReading, // the meter gave none: the point stays current
    OtherUnit, // not in the unit of the readings taken before: the point stays current
    Finished   // the measurement is complete; nothing more is taken
};

// The guided measurement: the nine points on a white field in their order, then the centre
// once more on a black field for the contrast. Going back clears the step gone back to, so
// that it is measured again; steps after the current one are always empty.
class tNinePointRun {
public:
    static constexpr int kBlackStep = kNinePoints;   // the centre on black
    static constexpr int kSteps = kNinePoints + 1;   // Step() == kSteps: finished

    int Step() const { return FStep; }
    bool OnBlack() const { return FStep == kBlackStep; }
    bool Finished() const { return FStep == kSteps; }
    // The point the target marks: the step's point, the centre on black, -1 when finished.
    int Point() const;

    // value and unit as the meter link returned them (-1 overload, -999 none).
    tNineTake Take(float value, uint8_t unit, int64_t stampMs);
    // One step back (from the finished state to the black step); false at the first step.
    bool Back();
    void Restart();
    // The meter's smallest step, for the contrast's lower bound when black reads 0.
    void SetResolution(double resolution) { FResolution = resolution; }

    // The reading of a step 0 .. kSteps - 1, when one is stored.
    const std::optional<tNineReading>& Reading(int step) const;
    // Meaningful only when Finished().
    tNineResult Result() const;

private:
    int FStep = 0;
    double FResolution = 0;
    std::array<std::optional<tNineReading>, kSteps> FReadings{};
};

// The CSV file of a finished measurement in the given style: one row per reading (the nine
// points on white, then the centre on black), then one row per figure, under one header row.
// The contrast row is "contrast" with the ratio, "contrast_more_than" with the lower bound
// when black read below the meter's resolution, "contrast_measuring_error" when black read as
// bright as white; a figure without meaning is an empty field.
QByteArray NinePointCsv(const tNinePointRun& run, const tCsvStyle& style);

