// The grid picture, for the window and the report alike: cells coloured by value with the
// value in them where it fits, the isolux lines with their levels, row and column numbers,
// the current cell framed, and the colour legend beside the grid.
#pragma once

#include "survey/isolux.h"
#include "survey/surveyfigures.h"

#include <QChar>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class tSurvey;

// What the picture shows beside the cells, worked out once per change of the survey, so that
// a repaint only draws.
struct tSurveyView {
    tSurveyFigures Figures;
    std::vector<double> Levels;        // none unless a 2 × 2 square of cells holds values
    std::vector<tIsoSegment> Segments;
};
tSurveyView SurveyView(const tSurvey& survey);

struct tPictureStyle {
    double TextPx = 12;       // the legend's and the numbers' text height in device pixels
    QChar DecimalPoint = u'.';
    bool ShowCurrent = true;  // the report shows no current cell
    // On screen the cells' colours go as one picture of a pixel per cell, stretched: one
    // drawing call instead of 2500. A report keeps them as shapes, sharp at any zoom.
    bool CellsAsImage = false;
};

// A value in a cell or on a line: about four digits.
QString SurveyValueText(double value, QChar decimalPoint);

// Where the cells lie within the area: as large as fits beside the legend and the numbers,
// with the spacing's proportions, so the picture looks like the room.
QRectF SurveyGridRect(const QRectF& area, const tSurvey& survey, double textPx);
// The cell under a point of the area, or -1.
int SurveyCellAt(const QRectF& area, const tSurvey& survey, double textPx, QPointF point);

void DrawSurvey(QPainter& painter, const QRectF& area, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style);
