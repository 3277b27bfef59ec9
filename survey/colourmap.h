// The colour map of the grid picture: viridis, perceptually uniform and readable in grey and
// by the colour-blind, from dark violet (low) to yellow (high).
#pragma once

#include <QColor>

// t from 0 to 1 (clamped); between the table's stops the colour is interpolated.
QColor SurveyColour(double t);
// Text on that colour: white on the dark end, black on the light end.
QColor SurveyTextColour(double t);
