// The display measurement's curves and maps, drawn into a rectangle of any painter: the
// results window shows them as pictures, the report prints them. Axes are labelled in the
// current language; the figures come from measuring/displayfigures.h.
#pragma once

#include "measuring/displayrun.h"

#include <QChar>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// Luminance over time since the warm-up began, with the band of the drift limit around the
// last reading.
// decimalPoint: the numbers' separator; none (the default) for the shown language's.
void DrawWarmUpChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run,
                     QChar decimalPoint = QChar());
// Measured luminance per signal level against the reference curve, on a log scale.
void DrawGreyChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run,
                   QChar decimalPoint = QChar());
// Gamma per level, with the reference's exponent as a line.
void DrawGammaChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run,
                    QChar decimalPoint = QChar());
// The uniformity points as a map of the screen: each field coloured by its deviation from
// the centre, its value written in it. half: the 50 % pass.
void DrawUniformityMap(QPainter& painter, const QRectF& rect, const tDisplayRun& run, bool half,
                       QChar decimalPoint = QChar());

// The same drawn on a white image of that size, for a window.
enum class tDisplayChart : uint8_t { WarmUp, Grey, Gamma, Uniformity100, Uniformity50 };
// A null image for an empty size.
QImage DisplayChartImage(tDisplayChart chart, const tDisplayRun& run, QSize size);
// Draws one of them into rect.
void DrawDisplayChart(QPainter& painter, const QRectF& rect, tDisplayChart chart,
                      const tDisplayRun& run, QChar decimalPoint = QChar());
// A sentence that says what the chart shows, for screen readers.
QString DisplayChartDescription(tDisplayChart chart, const tDisplayRun& run, QChar decimalPoint);
