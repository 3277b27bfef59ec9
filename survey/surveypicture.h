// The grid picture, for the window and the report alike: cells coloured by value with the
// value in them where it fits, the isolux lines with their levels, row and column numbers,
// the current cell framed, and the colour legend beside the grid.
#pragma once

#include "survey/isolux.h"
#include "survey/surveyfigures.h"

#include <QChar>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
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

// The isolux lines in pixels: the segments of each level joined into polylines, level by
// level, over the cells of grid (SurveyGridRect).
struct tIsoLine {
    double Level = 0;
    QPolygonF Points;
};
std::vector<tIsoLine> IsoLines(const QRectF& grid, const tSurvey& survey, const tSurveyView& view);
// How far a drawn line's ink reaches beyond its points, in the same units as textPx.
double IsoLineReach(double textPx);
// Strokes the lines. With `within`, only the pieces that can put ink into it, for a kept picture
// patched there (the caller clips to it): a repaint then strokes a few joins instead of all.
void DrawIsoLines(QPainter& painter, const std::vector<tIsoLine>& lines, double textPx,
                  const QRectF& within = QRectF());

// The picture under the texts: the cells, their grid lines and the isolux lines. With `within`,
// only what falls into it, for a kept picture patched there (the caller clips to it).
void DrawSurveyBase(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                    const tSurveyView& view, const tPictureStyle& style,
                    const std::vector<tIsoLine>& lines, const QRectF& within = QRectF());
// The cells' colours, a pixel a cell, as the picture shows them.
QImage SurveyCellColours(const tSurvey& survey, const tSurveyView& view);
double SurveyGridLineWidth(double textPx);

// DrawSurveyBase's picture drawn before, kept by a window between repaints: stroking the isolux
// lines with their round joins is by far the largest part of the picture.
struct tSurveyLayer {
    QImage Picture;              // transparent around the cells, placed at At
    QPointF At;
    std::vector<tIsoLine> Lines; // what it shows, for the level labels
};

// Without a layer the cells and lines are drawn here (the report, sharp at any zoom).
void DrawSurvey(QPainter& painter, const QRectF& area, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style,
                const tSurveyLayer* layer = nullptr);
