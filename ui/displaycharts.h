// The display measurement's curves and maps, drawn into a rectangle of any painter: the
// results window shows them as pictures, the report prints them. Axes are labelled in the
// current language; the figures come from measuring/displayfigures.h.
#pragma once

#include "measuring/displayrun.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Luminance over time since the warm-up began, with the band of the drift limit around the
// last reading.
void DrawWarmUpChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run);
// Measured luminance per signal level against the reference curve, on a log scale.
void DrawGreyChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run);
// Gamma per level, with the reference's exponent as a line.
void DrawGammaChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run);
// The uniformity points as a map of the screen: each field coloured by its deviation from
// the centre, its value written in it. half: the 50 % pass.
void DrawUniformityMap(QPainter& painter, const QRectF& rect, const tDisplayRun& run, bool half);

// The same drawn on a white image of that size, for a window.
enum class tDisplayChart : uint8_t { WarmUp, Grey, Gamma, Uniformity100, Uniformity50 };
QImage DisplayChartImage(tDisplayChart chart, const tDisplayRun& run, QSize size);
// A sentence that says what the chart shows, for screen readers.
QString DisplayChartDescription(tDisplayChart chart, const tDisplayRun& run, QChar decimalPoint);
