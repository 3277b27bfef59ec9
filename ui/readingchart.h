// The chart of the reading list: draws the readings the feed keeps over their number or
// their time, lets the user zoom and pan with mouse and keys, names the reading under the
// mouse, and copies or saves itself as a picture.
#pragma once

#include "measuring/chartscale.h"
#include "ui/savelist.h"

#include <QChartView>
#include <QColor>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QGraphicsEllipseItem;
class tChartLine;
class QLabel;
class QLineSeries;
class QMenu;
class QRubberBand;
class QValueAxis;
class tReadings;

// Sets the axis to min..max with ticks at round steps, labelled with the digits they need.
// Qt Charts makes one tick item for every interval step over the range, at every single
// change: so no step of the way may pair the new range with an interval meant for a much
// shorter one (a chart shown after a long list grew in the table would otherwise make a tick
// item per reading). The wider of the old and the new interval goes in first.
void SetAxisWithRoundTicks(QValueAxis* axis, double min, double max, double minStep);

// A part of the chart on its axes: x as the chart places readings (their number as the
// table gives it, from 1, or milliseconds since the first), y as values.
struct tChartView {
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 1;
};

class TReadingChart : public QChartView {
    Q_OBJECT
public:
    explicit TReadingChart(QWidget* parent = nullptr);
    ~TReadingChart() override;

    // Brings the feed up to date with the list and draws it. Without zoom the chart shows
    // every reading, the value axis by ChartValueRange(scaleMode); a zoomed chart keeps its
    // part (new readings come in where they fall into it) until the view is reset, the list
    // is cleared or its unit changes, or another scaling is chosen. The feed and the list
    // are read again for zooming, panning and the reading under the mouse: both must live as
    // long as the chart or until the next Update.
    void Update(tChartFeed& feed, const tMeasList& list, int scaleMode);

    // From now on the chart follows the list's owner by itself, with a feed of its own:
    // every change is drawn, except continuous readings while the chart is hidden, which
    // only keep the feed up to date (at a constant cost) until it is shown again.
    void Follow(const tReadings& readings);
    tChartFeed& Feed() { return *FOwnFeed; }
    // Draws the followed list again with this scaling.
    void Refresh(int scaleMode);

    // The horizontal axis; a zoomed part is carried over to the same readings. Drawn at the
    // next Update.
    void SetAxisMode(tChartAxis axis);
    tChartAxis AxisMode() const { return FAxis; }

    bool Zoomed() const { return FZoomed; }
    // What is drawn now.
    tChartView Shown() const { return FShown; }
    // Back to every reading and the chosen scaling, following new readings again.
    void ResetView();
    // Zoom one axis by factor (below 1: in) around a point of the viewport: the horizontal
    // one as the mouse wheel does, the value axis as the wheel with Shift does. Zoomed out
    // over every reading, the chart is no longer zoomed: it follows new readings.
    void ZoomAt(const QPointF& viewportPos, double factor,
                Qt::Orientation axis = Qt::Horizontal);
    // Zoom to a rectangle of the viewport: both axes, or one where the rectangle is thin.
    void ZoomToRect(const QRect& viewportRect);
    // Move the view by pixels of the viewport, as a drag with the right button does.
    void PanBy(const QPointF& pixels);

    // "Nr. 12: 123.46 lx, 14:05:09.250" for the reading nearest to the point's place on the
    // horizontal axis, shown beside the mouse while it is near that reading; empty when none
    // is shown. A gap names its number and time ("kein Meßwert"). With several meters, the
    // reading nearest to the mouse of those of each line, its meter named after it
    // ("Nr. 12: 123.46 lx, 14:05:09.250 (Außen)").
    QString ReadingText() const;
    void ShowReadingAt(const QPointF& viewportPos);

    // The points drawn, in the axes' units (x divided as the axis shows it); a gap is a
    // point whose value is NaN. With several meters, those of the first meter's line.
    const QList<QPointF>& Points() const;
    // The series holds the points while they are few enough to be marked each, and Qt Charts
    // draws them; more points leave it empty and are drawn by the chart itself a pixel column
    // at a time, in the series' colour and width, to the series' pixels give or take one.
    // Few points with gaps: the series holds the readings up to the first gap, Runs() those
    // after each gap. With several meters, the first meter's line.
    QLineSeries* Series() const;
    const std::vector<QLineSeries*>& Runs() const;

    // A list of several meters (tMeasList::SeveralMeters) is drawn as a line per meter that
    // has readings in the unit shown, each in a colour of its own and named in the legend
    // (MeterText); on the number axis every line stands at the table's numbers of its
    // readings, on the time axis at their times since the first reading of any meter. A list
    // of one meter is one line, without legend.
    bool SeveralLines() const { return FSeveral; }
    // The meters drawn as lines of their own, in rising order; empty for a list of one meter.
    std::vector<int> LineMeters() const;
    // One meter's line, as Series(), Runs() and Points() give the first meter's; nullptr
    // and empty for a meter without a line.
    QLineSeries* SeriesOf(int meter) const;
    const std::vector<QLineSeries*>& RunsOf(int meter) const;
    const QList<QPointF>& PointsOf(int meter) const;
    // The colour of a meter's line: the first meter's is that of the one line.
    QColor LineColour(int meter) const;
    // What the legend and the reading under the mouse call a meter: its name in the list,
    // or "Meßgerät 2" without one.
    static QString MeterText(const tMeasList& list, int meter);
    QValueAxis* XAxis() const { return FXAxis; }
    QValueAxis* ValueAxis() const { return FValueAxis; }

    // The context menu's actions (also for tests): "Grafik kopieren", "Grafik speichern…",
    // "Ansicht zurücksetzen"; below them, greyed, the mouse and key gestures (GestureHints).
    QAction* CopyAction() const { return FCopyAction; }
    QAction* SaveAction() const { return FSaveAction; }
    QAction* ResetAction() const { return FResetAction; }
    // The gestures, one line each, in the chosen language.
    static QStringList GestureHints();
    // The menu while it is open.
    QMenu* Menu() const { return FMenu; }

    // The chart as a picture, without the marks of the reading under the mouse.
    QImage Picture();
    QByteArray SvgBytes();
    void CopyPicture();
    // Asks for a file (PNG or SVG by its extension) and writes the picture through the safe
    // save; a failure is reported in a message box. True when a file was written.
    bool SavePicture();
    // The desktop's file dialog (the chosen path, or empty); tests put their own in place.
    using tChoosePicture = std::function<QString(QWidget* parent)>;
    void SetPictureFileChooser(tChoosePicture choose) { FChooseFile = std::move(choose); }

signals:
    // The chart was drawn from the list anew: the unit it plots may have changed.
    void Redrawn();

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct tLine;
    void Redraw();
    // Brings the feed and, with several meters, each meter's feed up to date with the list.
    void SyncFeeds();
    tLine& LineOf(int meter);
    // The feeds drawn: the one feed, or each meter's with readings; with the line's meter.
    std::vector<std::pair<int, const tChartFeed*>> DrawnFeeds() const;
    void DrawLine(tLine& line, QList<QPointF> points, double shift);
    void ShowLegend(const std::vector<int>& meters);
    QLineSeries* NewSeries(const QColor& colour);
    tChartView AutoView() const;
    // The divisor from axis units to the view's x (1 for numbers, ms per s, min or h) and
    // the axis title for it.
    double XDivisor(double span) const;
    QString XTitle(double divisor) const;
    QRectF PlotRect() const; // the plot area in viewport coordinates
    QPointF ViewAt(const QPointF& viewportPos) const;
    // What the chart's x is more than the feed's: the table's number of the first plotted
    // reading on the number axis, 0 on the time axis.
    double XShift(tChartAxis axis) const;
    void SetZoomed(const tChartView& view);
    void HideReading();
    void ShowContextMenu(const QPoint& globalPos);
    void PlaceReadingLabel(const QPointF& viewportPos);
    void SetMarkedPoints(tLine& line);

    QChart* FChart;
    // By meter; the first one always there: the one line of a list of one meter.
    std::vector<std::unique_ptr<tLine>> FLines;
    double FLineZ = 4; // where the series' own items lie: above the grid and the axes
    QValueAxis* FXAxis;
    QValueAxis* FValueAxis;
    QLabel* FReadingLabel;
    QGraphicsEllipseItem* FReadingMark;
    QRubberBand* FRubberBand;
    QAction* FCopyAction;
    QAction* FSaveAction;
    QAction* FResetAction;
    QMenu* FMenu = nullptr;
    tChoosePicture FChooseFile;

    std::unique_ptr<tChartFeed> FOwnFeed;
    const tReadings* FReadings = nullptr;
    bool FBehind = false; // the feed took readings that are not drawn yet
    tChartFeed* FFeed = nullptr;
    const tMeasList* FList = nullptr;
    int FScaleMode = 0;
    tChartAxis FAxis = tChartAxis::Index;
    bool FZoomed = false;
    tChartView FView;  // the zoomed part
    tChartView FShown; // what is drawn
    double FDivisor = 1;
    int FDrawnCount = 0;    // the feed's length at the last drawing
    uint8_t FDrawnUnit = 0; // and its unit
    bool FSeveral = false;  // and whether it held several meters
    int FReadingIndex = -1; // the plotted reading named, or -1
    QPointF FReadingPos;    // where the mouse named it
    // Mouse gestures: a rectangle with the left button, a drag with the right one.
    QPoint FPressPos;
    QPoint FLastPos;
    Qt::MouseButton FPressButton = Qt::NoButton;
    bool FDragged = false;
};

// The save dialog for a chart picture: PNG and SVG, the extension of the chosen type added to
// a name without one, proposing the name chosen last in this run. Empty when cancelled.
QString ChartPictureDialog(QWidget* parent);
