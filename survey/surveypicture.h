// The grid picture, for the window and the report alike: cells coloured by value with the
// value in them where it fits, the isolux lines with their levels, row and column numbers,
// the current cell framed, and the colour legend beside the grid.
#pragma once

#include "survey/colourmap.h"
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
    tSurveyFigures Figures;    // of what the cells count with (tSurvey::Effective)
    tColourScale Scale;        // SurveyColourScale of the figures: what the colours span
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
    // A dot at each cell's centre, where it was measured, its value just below: the report's
    // plan, which shows the points themselves.
    bool MarkPoints = false;
    // Values smaller than this are left out of the cells (on paper a few device pixels are
    // still no legible text).
    double LeastCellTextPx = 4;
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

// Where the cells' values are written, with the point's dot when the points are marked: one
// box per cell (empty where the cell shows nothing); none at all where the cells are too small
// for values. In the painter's units. Level labels keep off them.
std::vector<QRectF> SurveyValueBoxes(const QRectF& grid, const tSurvey& survey,
                                     const tPictureStyle& style);
// The isolux levels' labels: each level once, on one of its lines, where the label covers no
// value's box and no other label and stays within the grid; a level without such a place
// goes without a label (the legend names every level).
struct tLevelLabel {
    double Level = 0;
    QRectF Box;
};
std::vector<tLevelLabel> LevelLabels(const QRectF& grid, const tSurvey& survey,
                                     const tPictureStyle& style, const std::vector<tIsoLine>& lines);

// The cells with their values, grid, isolux lines and labels over a given rectangle (the
// report's plan places them in the room), without numbers or legend.
void DrawSurveyCells(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                     const tSurveyView& view, const tPictureStyle& style);
// The colour scale as a bar over `bar`, with the unit above it and the extremes and levels
// marked to its right.
void DrawSurveyLegend(QPainter& painter, const QRectF& bar, const tSurvey& survey,
                      const tSurveyView& view, const tPictureStyle& style);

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
