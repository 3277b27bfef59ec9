// TSurveyGrid: the survey window's grid picture. It draws what the window worked out after
// the last change (tSurveyView), so that a repaint costs only the drawing, keeps the cells
// and lines as a picture between repaints, and makes a clicked cell the current one. Screen
// readers read it as a table: a cell per grid cell with its value, the row and column numbers,
// and the colour scale with the lines' levels as the table's description.
#pragma once

#include "survey/isolux.h"
#include "survey/surveypicture.h"

#include <QWidget>
#include <vector>

class tSurvey;
struct tSurveyView;

class TSurveyGrid : public QWidget {
    Q_OBJECT
public:
    explicit TSurveyGrid(QWidget* parent = nullptr);

    // The survey and its view, owned by the window; both must outlive the grid or be replaced.
    void Show(const tSurvey* survey, const tSurveyView* view);
    // The cell under a point of the widget, or -1.
    int CellAt(QPoint point) const;
    // The rectangle of a cell in widget coordinates (tests click it).
    QRect CellRect(int index) const;
    // What it shows; none before the first Show.
    const tSurvey* ShownSurvey() const { return FSurvey; }
    const tSurveyView* ShownView() const { return FView; }

    QSize sizeHint() const override { return {560, 420}; }
    QSize minimumSizeHint() const override { return {240, 180}; }

signals:
    void CellClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double TextPx() const;
    void UpdateLayer(const QRectF& grid, const tPictureStyle& style);

    const tSurvey* FSurvey = nullptr;
    const tSurveyView* FView = nullptr;
    int FShownCells = 0; // FSurvey's cells when it was shown
    // The cells with their grid and isolux lines as drawn last, with what they were drawn
    // from: a repaint copies them, and a reading redraws only around its cell and the squares
    // whose lines it moved.
    tSurveyLayer FLayer;
    QImage FLayerColours;
    std::vector<tIsoSegment> FLayerSegments;
    QRectF FLayerGrid;
    qreal FLayerRatio = 0;
};
