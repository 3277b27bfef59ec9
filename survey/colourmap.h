// The colour map of the grid picture: viridis, perceptually uniform and readable in grey and
// by the colour-blind, from dark violet (low) to yellow (high).
#pragma once

#include <QColor>

// t from 0 to 1 (clamped); between the table's stops the colour is interpolated.
QColor SurveyColour(double t);
// Text on that colour: white on the dark end, black on the light end.
QColor SurveyTextColour(double t);

// The values the map's two ends stand for.
//
// The rule: the scale spans the measured range, but never less than half the mean (±25 % of
// it); it sits centred on the mean as far as the range allows, its ends are rounded outwards
// to a round step of about a tenth of the span, and it never reaches below 0.
// Stretching a small spread over the whole map would paint an even room (a 2 % spread) from
// violet to yellow and make it look patchy; with the rule such cells keep colours close
// together, and a room is only as colourful as it is uneven.
constexpr double kLeastScaleShare = 0.5; // of the mean: ±25 %
struct tColourScale {
    double Low = 0;
    double High = 1;
    // Where a value lies on the map, 0 to 1 (clamped).
    double At(double value) const;
};
tColourScale SurveyColourScale(double min, double max, double mean);
