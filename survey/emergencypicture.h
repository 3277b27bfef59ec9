// The curve of a timed emergency-lighting check, for the window and the report alike, drawn
// with any painter: the readings over time (switch-over: seconds from the mark; duration:
// minutes from the start), the required illuminance and its half as level lines, the limits'
// times as vertical marks and the moments the levels were reached. Widget-free: the texts it
// writes are numbers and units only, so that it needs no language files.
#pragma once

#include "survey/emergency.h"

#include <QChar>
#include <QRectF>

class QPainter;

struct tCurveStyle {
    double TextPx = 12;       // the numbers' text height in the painter's units
    double LineWidth = 1.5;   // the curve's pen
    QChar DecimalPoint = u'.';
};

// The plotting rectangle within box (box less the axes' numbers), where the curve goes.
QRectF EmergencyCurvePlot(const QRectF& box, const tCurveStyle& style);

// The time the curve's axis spans, in seconds: switch-over from the mark, duration from the
// start; at least the limits' times so that their marks show.
double EmergencyCurveSpanS(const tEmergencyCheck& check);

// Axes, grid, level lines, marks and the curve within box. A switch-over without a mark shows
// its axes and levels only.
void DrawEmergencyCurve(QPainter& painter, const QRectF& box, const tEmergencyCheck& check,
                        const tCurveStyle& style);
