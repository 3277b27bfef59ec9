// The reading chart: drawing a part of the feed, the mouse and key gestures that choose the
// part, the reading under the mouse, and the picture for the clipboard or a file.
#include "ui/readingchart.h"

#include "common/valuetext.h"
#include "common/filesave.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/measlist.h"
#include "measuring/readings.h"
#include "meter/readingrule.h"

#include <QAction>
#include <QBuffer>
#include <QChart>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineF>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

void SetAxisWithRoundTicks(QValueAxis* axis, double min, double max, double minStep)
{
    const double step = RoundTickStep(max - min, minStep);
    const double old = axis->tickType() == QValueAxis::TicksDynamic ? axis->tickInterval() : 0;
    axis->setTickInterval(std::max(step, old));
    if (axis->tickAnchor() != 0) axis->setTickAnchor(0);
    if (axis->tickType() != QValueAxis::TicksDynamic) axis->setTickType(QValueAxis::TicksDynamic);
    axis->setRange(min, max);
    axis->setTickInterval(step);
    // Qt Charts lays the whole chart out anew whenever a label format is set, even the same
    // one: at every reading drawn, the larger part of the chart's cost.
    const QString format = QStringLiteral("%.") + QString::number(TickDecimals(step)) + u'f';
    if (axis->labelFormat() != format) axis->setLabelFormat(format);
}

namespace {

const QColor kSilver(192, 192, 192);
constexpr int kDefaultPlotWidth = 512; // a chart not laid out yet has no plot area
// Fewer points than this are drawn with a mark each, so that two readings do not pass for a
// trend.
constexpr int kMarkedPoints = 200;
constexpr double kWheelStep = 0.8; // the part's size after one notch of the wheel
constexpr int kDragStart = 4;      // pixels a press moves before it is a gesture
// The reading under the mouse is named while the mouse is at most this many pixels beside it.
constexpr double kNearPixels = 10;
constexpr double kMsPerSecond = 1000, kMsPerMinute = 60000, kMsPerHour = 3600000;
// The lines of meters after the first, in colours that stand apart from the first one's
// blue, from each other and from the silver background.
const QColor kMeterColours[] = {QColor(230, 100, 0),  QColor(0, 135, 50),  QColor(140, 40, 170),
                                QColor(0, 0, 0),      QColor(150, 75, 20), QColor(205, 0, 130),
                                QColor(0, 120, 135)};

// Qt Charts lays an axis and its labels out anew at every change of its range. With a long
// list a new reading moves the end of the axis by a small part of a pixel: the axis keeps its
// range until one of its ends would move by a quarter of a pixel (on a plot `pixels` long) or
// its ticks change, so that most readings of a long list leave the axis as it is.
void SetAxisUnlessUnseen(QValueAxis* axis, double min, double max, double minStep, double pixels)
{
    const double unseen = 0.25 * (max - min) / std::max(pixels, 1.0);
    if (axis->tickType() == QValueAxis::TicksDynamic &&
        axis->tickInterval() == RoundTickStep(max - min, minStep) &&
        std::fabs(axis->min() - min) < unseen && std::fabs(axis->max() - max) < unseen)
        return;
    SetAxisWithRoundTicks(axis, min, max, minStep);
}

QString TimeOfDay(int64_t stampMs)
{
    if (stampMs == kNoStampMs) return QStringLiteral("--:--:--.---");
    return QDateTime::fromMSecsSinceEpoch(stampMs).toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

// The line through many points. Qt Charts works out a series' stroked outline over the whole
// line at every change of a point or an axis, and even a plain stroke of every segment costs
// by the number of points: with a long list (up to four points a pixel column), the greater
// part of each reading's cost. This item draws the line a pixel column at a time instead: each
// column gets one bar over the height the line passes through there, as wide as the pen and
// reaching half the pen beyond it, as a stroke of that pen would. So the cost follows the
// plot's width, not the number of readings, and every point still lies within its column's
// bar. A point without a value breaks the line, as it does for a series.
class tChartLine : public QGraphicsItem {
public:
    tChartLine(QChart* chart, const QValueAxis* x, const QValueAxis* y)
        : QGraphicsItem(chart), FChart(chart), FX(x), FY(y)
    {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void Set(const QList<QPointF>& points, const QPen& pen)
    {
        FPoints = points;
        FPen = pen;
        Relayout();
    }
    // The plot area moved or changed its size.
    void Relayout()
    {
        const QRectF plot = FChart->plotArea();
        if (plot != FPlot) {
            prepareGeometryChange();
            FPlot = plot;
        }
        update();
    }
    // Where a point in the axes' units stands in the chart, as Qt Charts places it.
    QPointF Map(const QPointF& p) const
    {
        const QRectF plot = FChart->plotArea();
        const double dx = plot.width() / (FX->max() - FX->min());
        const double dy = plot.height() / (FY->max() - FY->min());
        return plot.topLeft() + QPointF((p.x() - FX->min()) * dx,
                                        (p.y() - FY->min()) * -dy + plot.height());
    }

    QRectF boundingRect() const override
    {
        const double margin = FPen.widthF() + 1;
        return FPlot.adjusted(-margin, -margin, margin, margin);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (FPoints.size() < 2 || FPlot.isEmpty()) return;
        const double dx = FPlot.width() / (FX->max() - FX->min());
        const double dy = FPlot.height() / (FY->max() - FY->min());
        if (!std::isfinite(dx) || !std::isfinite(dy)) return;
        const double x0 = FX->min(), y0 = FY->min();
        const QPointF pos = FPlot.topLeft();
        // The plot area's clip, widened by the fractions of a pixel that let lines along its
        // edges show, as for the chart's series.
        QRectF clip(QPointF(0, 0), FPlot.size());
        const double x1 = pos.x() - int(pos.x()), y1 = pos.y() - int(pos.y());
        const double x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
        const double y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
        clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
        clip.translate(pos);

        FBars.clear();
        tBars bars(FPen.widthF(), clip.adjusted(-2, -2, 2, 2), FBars);
        QPointF last;
        bool haveLast = false;
        for (const QPointF& p : FPoints) {
            const QPointF at(pos.x() + (p.x() - x0) * dx,
                             pos.y() + (p.y() - y0) * -dy + FPlot.height());
            const bool finite = std::isfinite(at.x()) && std::isfinite(at.y());
            if (finite && haveLast) bars.Segment(last, at);
            else bars.Break();
            last = at;
            haveLast = finite;
        }
        bars.Break();
        painter->save();
        painter->setClipRect(clip);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(FPen.color());
        painter->drawRects(FBars.data(), int(FBars.size()));
        painter->restore();
    }

private:
    // Gathers the line's segments into one bar a pixel column: the column whose pixels the
    // pen's left half covers at the line's x, the bar as wide as the pen and reaching half
    // the pen beyond the highest and lowest place the line passes through in that column.
    class tBars {
    public:
        // Bars are cut to `within`: the plot with a margin.
        tBars(double penWidth, const QRectF& within, std::vector<QRect>& out)
            : FHalf(std::max(penWidth, 1.0) / 2), FWidth(std::max(int(std::lround(penWidth)), 1)),
              FLeft(within.left()), FRight(within.right()), FTop(within.top()),
              FBottom(within.bottom()), FOut(out)
        {
        }
        // From a to b (a not right of b, as the points come).
        void Segment(QPointF a, QPointF b)
        {
            if (b.x() < a.x()) std::swap(a, b);
            if (b.x() < FLeft || a.x() > FRight) return Break();
            const auto yAt = [&](double x) {
                return b.x() == a.x() ? b.y()
                                      : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
            };
            // Only the part over the plot: a line running out far beyond it costs nothing.
            if (a.x() < FLeft) a = QPointF(FLeft, yAt(FLeft));
            if (b.x() > FRight) b = QPointF(FRight, yAt(FRight));
            int column = ColumnOf(a.x());
            const int end = ColumnOf(b.x());
            double from = a.y();
            while (column < end) {
                // Where the line leaves this column.
                const double to = yAt(column + FHalf + 0.5);
                Add(column, from, to);
                from = to;
                ++column;
            }
            Add(column, from, b.y());
        }
        // The line breaks: what is gathered is put out.
        void Break()
        {
            if (FAny) Put();
            FAny = false;
        }

    private:
        // The first pixel column the pen covers at x: pixel i is covered where its centre
        // i + 0.5 lies within x - half to x + half.
        int ColumnOf(double x) const { return int(std::floor(x - FHalf + 0.5)); }
        void Add(int column, double y0, double y1)
        {
            if (y0 > y1) std::swap(y0, y1);
            if (FAny && column == FColumn) {
                FLow = std::min(FLow, y0);
                FHigh = std::max(FHigh, y1);
                return;
            }
            Break();
            FColumn = column;
            FLow = y0;
            FHigh = y1;
            FAny = true;
        }
        void Put()
        {
            // A part of the line far above or below a plot zoomed in on the values would
            // not fit the pixels' numbers.
            if (FHigh < FTop || FLow > FBottom) return;
            // Rows top to bottom - 1.
            const int top = int(std::ceil(std::max(FLow, FTop) - FHalf - 0.5));
            const int bottom = int(std::ceil(std::min(FHigh, FBottom) + FHalf - 0.5));
            FOut.emplace_back(FColumn, top, FWidth, std::max(bottom - top, 1));
        }

        double FHalf;
        int FWidth;
        double FLeft, FRight, FTop, FBottom;
        std::vector<QRect>& FOut;
        bool FAny = false;
        int FColumn = 0;
        double FLow = 0, FHigh = 0;
    };

    QChart* FChart;
    const QValueAxis* FX;
    const QValueAxis* FY;
    QList<QPointF> FPoints;
    QPen FPen;
    QRectF FPlot;
    std::vector<QRect> FBars; // kept for the next paint
};

// One line of the chart: the series with marks for few points and the runs after each gap,
// the line drawn by the chart itself for many points; with several meters, the meter's feed.
struct TReadingChart::tLine {
    QLineSeries* Series = nullptr;
    std::vector<QLineSeries*> Runs; // made when gaps first need them
    tChartLine* Line = nullptr;
    QList<QPointF> Points;
    std::unique_ptr<tChartFeed> Feed;
};

TReadingChart::TReadingChart(QWidget* parent)
    : QChartView(new QChart, parent), FChart(chart()), FChooseFile(ChartPictureDialog)
{
    FChart->legend()->hide();
    FChart->setBackgroundBrush(kSilver);
    FChart->setBackgroundRoundness(0);
    auto* series = new QLineSeries(FChart);
    QPen pen = series->pen();
    pen.setWidth(2);
    series->setPen(pen);
    series->setMarkerSize(5);
    const QList<QGraphicsItem*> before = FChart->childItems();
    FChart->addSeries(series);
    // The line drawn by the chart itself lies where the series' own item lies: above the
    // grid and the axes.
    for (QGraphicsItem* item : FChart->childItems())
        if (!before.contains(item)) FLineZ = item->zValue();
    FXAxis = new QValueAxis(FChart);
    FXAxis->setLabelFormat(QStringLiteral("%d"));
    FXAxis->setRange(0, 10);
    FXAxis->setTickCount(6);
    FValueAxis = new QValueAxis(FChart);
    FValueAxis->setRange(0, 100);
    for (QValueAxis* axis : {FXAxis, FValueAxis}) {
        axis->setLineVisible(false);
        axis->setLabelsVisible(true);
    }
    FChart->addAxis(FXAxis, Qt::AlignBottom);
    FChart->addAxis(FValueAxis, Qt::AlignLeft);
    series->attachAxis(FXAxis);
    series->attachAxis(FValueAxis);
    auto first = std::make_unique<tLine>();
    first->Series = series;
    first->Line = new tChartLine(FChart, FXAxis, FValueAxis);
    first->Line->setZValue(FLineZ);
    FLines.push_back(std::move(first));
    connect(FChart, &QChart::plotAreaChanged, this, [this] {
        for (const std::unique_ptr<tLine>& line : FLines)
            if (line) line->Line->Relayout();
    });
    setBackgroundBrush(kSilver);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);

    FReadingLabel = new QLabel(this);
    FReadingLabel->setStyleSheet(QStringLiteral(
        "QLabel { font-family: Arial; font-size: 11px; background-color: rgba(255,255,224,220);"
        " border: 1px solid rgb(150,150,150); padding: 1px 3px; }"));
    FReadingLabel->setTextFormat(Qt::PlainText);
    FReadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FReadingLabel->hide();
    FReadingMark = new QGraphicsEllipseItem(-5, -5, 10, 10, FChart);
    FReadingMark->setPen(QPen(Qt::red, 2));
    FReadingMark->setZValue(100);
    FReadingMark->hide();
    FRubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());

    FCopyAction = new QAction(this);
    FCopyAction->setObjectName(QStringLiteral("ChartCopyAction"));
    FSaveAction = new QAction(this);
    FSaveAction->setObjectName(QStringLiteral("ChartSaveAction"));
    FResetAction = new QAction(this);
    FResetAction->setObjectName(QStringLiteral("ChartResetAction"));
    connect(FCopyAction, &QAction::triggered, this, &TReadingChart::CopyPicture);
    connect(FSaveAction, &QAction::triggered, this, &TReadingChart::SavePicture);
    connect(FResetAction, &QAction::triggered, this, &TReadingChart::ResetView);
}

TReadingChart::~TReadingChart()
{
    // The chart goes with the view's scene, its line item with it: no layout may reach the
    // line on the way.
    disconnect(FChart, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------------------
// Drawing.

void TReadingChart::Update(tChartFeed& feed, const tMeasList& list, int scaleMode)
{
    // A scaling chosen asks for the automatic view.
    if (&feed != FFeed || scaleMode != FScaleMode) FZoomed = false;
    // The meters' feeds follow one list.
    if (&list != FList)
        for (const std::unique_ptr<tLine>& line : FLines)
            if (line) line->Feed.reset();
    FFeed = &feed;
    FList = &list;
    FScaleMode = scaleMode;
    FBehind = false;
    Redraw();
    emit Redrawn();
}

void TReadingChart::Follow(const tReadings& readings)
{
    if (FReadings) disconnect(FReadings, nullptr, this, nullptr);
    FReadings = &readings;
    FOwnFeed = std::make_unique<tChartFeed>();
    FFeed = nullptr;
    connect(&readings, &tReadings::Appended, this, [this](int, int last) {
        const tMeasList& list = FReadings->List();
        // A hidden chart is not redrawn at every tick, and showing it later does not take
        // in a day of readings at once.
        if (!isVisible() && list.SourceAt(last) == tReadingSource::Continuous) {
            if (FFeed == FOwnFeed.get() && FList == &list) SyncFeeds();
            else FOwnFeed->Sync(list);
            FBehind = true;
            return;
        }
        Refresh(FScaleMode);
    });
    connect(&readings, &tReadings::Cleared, this, [this] { Refresh(FScaleMode); });
    // A name for the legend, or a second meter that is expected.
    connect(&readings, &tReadings::MeterNamed, this, [this] { Refresh(FScaleMode); });
    Refresh(FScaleMode);
}

void TReadingChart::Refresh(int scaleMode)
{
    if (FReadings) Update(*FOwnFeed, FReadings->List(), scaleMode);
}

void TReadingChart::showEvent(QShowEvent* event)
{
    QChartView::showEvent(event);
    setAccessibleDescription(GestureHints().join(u'\n')); // in the language chosen by now
    if (FBehind) Refresh(FScaleMode);
}

tChartView TReadingChart::AutoView() const
{
    tChartView view;
    // From the first plotted reading: on the number axis of several meters, its list index.
    const double first = FAxis == tChartAxis::Index && FFeed->Numbered() && !FFeed->Empty()
                             ? FFeed->XOf(*FList, FAxis, 0)
                             : 0;
    view.X0 = XShift(FAxis) + first;
    // At least two readings' or a second's width, so that one reading has an axis.
    view.X1 = view.X0 + std::max(FFeed->LastX(FAxis) - first,
                                 FAxis == tChartAxis::Index ? 1.0 : kMsPerSecond);
    const tAxisRange values = ChartValueRange(FScaleMode, FFeed->Min(), FFeed->Max());
    view.Y0 = values.Min;
    view.Y1 = values.Max;
    return view;
}

double TReadingChart::XShift(tChartAxis axis) const
{
    if (axis != tChartAxis::Index) return 0;
    // Several meters: x is the list index already.
    if (FFeed && FFeed->Numbered()) return 1;
    return 1 + (FFeed && !FFeed->Empty() ? FFeed->ListIndex(0) : 0);
}

double TReadingChart::XDivisor(double span) const
{
    if (FAxis == tChartAxis::Index) return 1;
    if (span <= 10 * kMsPerMinute) return kMsPerSecond;
    if (span <= 10 * kMsPerHour) return kMsPerMinute;
    return kMsPerHour;
}

QString TReadingChart::XTitle(double divisor) const
{
    if (FAxis == tChartAxis::Index) return Msg("chartIndexMsg", QString::fromUtf8("Meßwert Nr."));
    if (divisor == kMsPerSecond) return Msg("chartSecondsMsg", QStringLiteral("Zeit [s]"));
    if (divisor == kMsPerMinute) return Msg("chartMinutesMsg", QStringLiteral("Zeit [min]"));
    return Msg("chartHoursMsg", QStringLiteral("Zeit [h]"));
}

void TReadingChart::SyncFeeds()
{
    FFeed->Sync(*FList);
    if (!FFeed->Numbered()) return;
    for (int meter : FFeed->Meters()) {
        tLine& line = LineOf(meter);
        if (!line.Feed) {
            line.Feed = std::make_unique<tChartFeed>(FFeed->Buckets());
            line.Feed->SetMeter(meter);
        }
        line.Feed->Sync(*FList);
    }
}

TReadingChart::tLine& TReadingChart::LineOf(int meter)
{
    if (size_t(meter) >= FLines.size()) FLines.resize(size_t(meter) + 1);
    std::unique_ptr<tLine>& line = FLines[size_t(meter)];
    if (!line) {
        line = std::make_unique<tLine>();
        line->Series = NewSeries(LineColour(meter));
        line->Series->setMarkerSize(FLines[0]->Series->markerSize());
        line->Line = new tChartLine(FChart, FXAxis, FValueAxis);
        line->Line->setZValue(FLineZ);
    }
    return *line;
}

QLineSeries* TReadingChart::NewSeries(const QColor& colour)
{
    auto* series = new QLineSeries(FChart);
    FChart->addSeries(series);
    series->attachAxis(FXAxis);
    series->attachAxis(FValueAxis);
    QPen pen = FLines[0]->Series->pen();
    pen.setColor(colour);
    series->setPen(pen);
    series->setBrush(FLines[0]->Series->brush());
    // Named in the legend by ShowLegend only.
    for (QLegendMarker* marker : FChart->legend()->markers(series))
        marker->setVisible(false);
    return series;
}

std::vector<std::pair<int, const tChartFeed*>> TReadingChart::DrawnFeeds() const
{
    std::vector<std::pair<int, const tChartFeed*>> feeds;
    if (!FFeed) return feeds;
    if (!FFeed->Numbered()) {
        feeds.emplace_back(0, FFeed);
        return feeds;
    }
    for (int meter : FFeed->Meters()) {
        const tLine* line = size_t(meter) < FLines.size() ? FLines[size_t(meter)].get() : nullptr;
        if (line && line->Feed) feeds.emplace_back(meter, line->Feed.get());
    }
    return feeds;
}

void TReadingChart::Redraw()
{
    if (!FFeed) return;
    SyncFeeds();
    const bool several = FFeed->Numbered();
    // A part of readings that are gone, or of another unit, means nothing any more; nor one
    // on the number axis when the list comes to hold several meters (numbers of the list
    // instead of the unit's readings).
    if (FFeed->Count() < FDrawnCount || FFeed->Unit() != FDrawnUnit || several != FSeveral)
        FZoomed = false;
    FDrawnCount = FFeed->Count();
    FDrawnUnit = FFeed->Unit();
    FSeveral = several;
    FShown = FZoomed ? FView : AutoView();
    FResetAction->setEnabled(FZoomed);
    FDivisor = XDivisor(FShown.X1 - FShown.X0);

    int columns = int(FChart->plotArea().width());
    if (columns <= 0) columns = kDefaultPlotWidth;
    const double shift = XShift(FAxis);
    const std::vector<std::pair<int, const tChartFeed*>> feeds = DrawnFeeds();
    std::vector<QList<QPointF>> points;
    for (const auto& [meter, feed] : feeds)
        points.push_back(
            feed->Visible(*FList, FAxis, FShown.X0 - shift, FShown.X1 - shift, columns));

    // The chart works out the series' geometry again at every change of the series or of an
    // axis; emptying the series first makes the axis changes cheap and leaves one full pass.
    for (const std::unique_ptr<tLine>& line : FLines) {
        if (!line) continue;
        if (line->Series->count() > 0) line->Series->clear();
        for (QLineSeries* run : line->Runs)
            if (run->count() > 0) run->clear();
    }
    const QRectF plot = FChart->plotArea();
    SetAxisUnlessUnseen(FXAxis, FShown.X0 / FDivisor, FShown.X1 / FDivisor,
                        FAxis == tChartAxis::Index ? 1 : 1 / FDivisor, columns);
    SetAxisUnlessUnseen(FValueAxis, FShown.Y0, FShown.Y1, 0,
                        plot.height() > 0 ? plot.height() : kDefaultPlotWidth);
    const QString title = XTitle(FDivisor);
    if (FXAxis->titleText() != title) FXAxis->setTitleText(title);

    // Lines without readings now (of another unit, or a list cleared) are emptied.
    std::vector<bool> drawn(FLines.size(), false);
    std::vector<int> meters;
    for (size_t k = 0; k < feeds.size(); ++k) {
        const int meter = feeds[k].first;
        DrawLine(*FLines[size_t(meter)], std::move(points[k]), shift);
        drawn[size_t(meter)] = true;
        meters.push_back(meter);
    }
    for (size_t m = 0; m < FLines.size(); ++m)
        if (FLines[m] && !drawn[m]) DrawLine(*FLines[m], {}, shift);
    ShowLegend(several ? meters : std::vector<int>());
    if (FReadingIndex >= 0) ShowReadingAt(FReadingPos);
}

void TReadingChart::DrawLine(tLine& line, QList<QPointF> points, double shift)
{
    if (FDivisor != 1 || shift != 0)
        for (QPointF& p : points)
            p.rx() = (p.x() + shift) / FDivisor;
    // Few points go to the series, which marks each; more are drawn by the line item, whose
    // cost does not grow with a stroked outline of the whole line.
    const bool marked = points.size() < kMarkedPoints;
    if (line.Series->pointsVisible() != marked) line.Series->setPointsVisible(marked);
    line.Points = std::move(points);
    if (marked) SetMarkedPoints(line);
    line.Line->Set(marked ? QList<QPointF>() : line.Points, line.Series->pen());
}

// The legend names each meter's line; a list of one meter has none.
void TReadingChart::ShowLegend(const std::vector<int>& meters)
{
    QLegend* legend = FChart->legend();
    if (meters.empty()) {
        if (legend->isVisible()) legend->hide();
        return;
    }
    for (size_t m = 0; m < FLines.size(); ++m) {
        if (!FLines[m]) continue;
        const bool named = std::find(meters.begin(), meters.end(), int(m)) != meters.end();
        QLineSeries* series = FLines[m]->Series;
        if (named) {
            const QString name = MeterText(*FList, int(m));
            if (series->name() != name) series->setName(name);
        }
        for (QLegendMarker* marker : legend->markers(series))
            if (marker->isVisible() != named) marker->setVisible(named);
    }
    if (!legend->isVisible()) legend->show();
}

// Qt Charts would bridge a point without a value: the readings between two gaps go to a
// series each.
void TReadingChart::SetMarkedPoints(tLine& line)
{
    QList<QPointF> run;
    size_t runs = 0;
    bool first = true;
    const auto put = [&] {
        if (first) {
            line.Series->replace(run);
            first = false;
        } else {
            if (runs == line.Runs.size()) {
                QLineSeries* series = NewSeries(line.Series->pen().color());
                series->setMarkerSize(line.Series->markerSize());
                series->setPointsVisible(true);
                line.Runs.push_back(series);
            }
            line.Runs[runs++]->replace(run);
        }
        run.clear();
    };
    for (const QPointF& p : line.Points) {
        if (!std::isnan(p.y())) run.append(p);
        else if (!run.isEmpty()) put();
    }
    if (first || !run.isEmpty()) put();
}

const QList<QPointF>& TReadingChart::Points() const
{
    return FLines[0]->Points;
}

QLineSeries* TReadingChart::Series() const
{
    return FLines[0]->Series;
}

const std::vector<QLineSeries*>& TReadingChart::Runs() const
{
    return FLines[0]->Runs;
}

std::vector<int> TReadingChart::LineMeters() const
{
    std::vector<int> meters;
    if (FSeveral)
        for (const auto& [meter, feed] : DrawnFeeds())
            meters.push_back(meter);
    return meters;
}

QLineSeries* TReadingChart::SeriesOf(int meter) const
{
    if (meter < 0 || size_t(meter) >= FLines.size() || !FLines[size_t(meter)]) return nullptr;
    return FLines[size_t(meter)]->Series;
}

const std::vector<QLineSeries*>& TReadingChart::RunsOf(int meter) const
{
    static const std::vector<QLineSeries*> none;
    if (meter < 0 || size_t(meter) >= FLines.size() || !FLines[size_t(meter)]) return none;
    return FLines[size_t(meter)]->Runs;
}

const QList<QPointF>& TReadingChart::PointsOf(int meter) const
{
    static const QList<QPointF> none;
    if (meter < 0 || size_t(meter) >= FLines.size() || !FLines[size_t(meter)]) return none;
    return FLines[size_t(meter)]->Points;
}

QColor TReadingChart::LineColour(int meter) const
{
    if (meter <= 0) return FLines[0]->Series->pen().color();
    return kMeterColours[size_t(meter - 1) % std::size(kMeterColours)];
}

QString TReadingChart::MeterText(const tMeasList& list, int meter)
{
    const QString name = list.MeterName(meter);
    return name.isEmpty() ? Msg("chartMeterMsg", QString::fromUtf8("Meßgerät %1")).arg(meter + 1)
                          : name;
}

void TReadingChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    Redraw(); // another width: other pixel columns
}

// ---------------------------------------------------------------------------------------
// The part shown.

QRectF TReadingChart::PlotRect() const
{
    return viewportTransform().mapRect(FChart->mapRectToScene(FChart->plotArea()));
}

QPointF TReadingChart::ViewAt(const QPointF& viewportPos) const
{
    const QRectF plot = PlotRect();
    if (plot.width() <= 0 || plot.height() <= 0) return {FShown.X0, FShown.Y0};
    return {FShown.X0 + (viewportPos.x() - plot.left()) / plot.width() * (FShown.X1 - FShown.X0),
            FShown.Y1 - (viewportPos.y() - plot.top()) / plot.height() * (FShown.Y1 - FShown.Y0)};
}

void TReadingChart::SetZoomed(const tChartView& wanted)
{
    if (!FFeed) return;
    // No narrower than the axes can label: a few readings or milliseconds, a millionth of
    // the values; a zoom beyond that keeps the axis as it is.
    tChartView view = wanted;
    const double narrowestX = FAxis == tChartAxis::Index ? 2 : 10;
    const double narrowestY = 1e-6 * std::max({std::fabs(view.Y0), std::fabs(view.Y1), 1e-3});
    if (!(view.X1 - view.X0 >= narrowestX)) view.X0 = FShown.X0, view.X1 = FShown.X1;
    if (!(view.Y1 - view.Y0 >= narrowestY)) view.Y0 = FShown.Y0, view.Y1 = FShown.Y1;
    // Zoomed out over everything: follow new readings again.
    const tChartView all = AutoView();
    if (view.X0 <= all.X0 && view.X1 >= all.X1 && view.Y0 <= all.Y0 && view.Y1 >= all.Y1) {
        ResetView();
        return;
    }
    FView = view;
    FZoomed = true;
    Redraw();
}

void TReadingChart::ResetView()
{
    FZoomed = false;
    Redraw();
}

void TReadingChart::ZoomAt(const QPointF& viewportPos, double factor, Qt::Orientation axis)
{
    const QPointF at = ViewAt(viewportPos);
    tChartView view = FShown;
    if (axis == Qt::Horizontal) {
        view.X0 = at.x() - (at.x() - view.X0) * factor;
        view.X1 = at.x() + (view.X1 - at.x()) * factor;
    } else {
        view.Y0 = at.y() - (at.y() - view.Y0) * factor;
        view.Y1 = at.y() + (view.Y1 - at.y()) * factor;
    }
    SetZoomed(view);
}

void TReadingChart::ZoomToRect(const QRect& viewportRect)
{
    const QRect rect = viewportRect.normalized() & PlotRect().toAlignedRect();
    const bool wide = rect.width() >= kDragStart, tall = rect.height() >= kDragStart;
    if (!wide && !tall) return;
    const QPointF topLeft = ViewAt(rect.topLeft());
    const QPointF bottomRight = ViewAt(QPointF(rect.right(), rect.bottom()));
    tChartView view = FShown;
    if (wide) view.X0 = topLeft.x(), view.X1 = bottomRight.x();
    if (tall) view.Y0 = bottomRight.y(), view.Y1 = topLeft.y();
    SetZoomed(view);
}

void TReadingChart::PanBy(const QPointF& pixels)
{
    const QRectF plot = PlotRect();
    if (plot.width() <= 0 || plot.height() <= 0) return;
    const double dx = -pixels.x() / plot.width() * (FShown.X1 - FShown.X0);
    const double dy = pixels.y() / plot.height() * (FShown.Y1 - FShown.Y0);
    SetZoomed({FShown.X0 + dx, FShown.X1 + dx, FShown.Y0 + dy, FShown.Y1 + dy});
}

void TReadingChart::SetAxisMode(tChartAxis axis)
{
    if (axis == FAxis) return;
    // The same readings at the part's ends, placed on the other axis.
    if (FZoomed && FFeed && !FFeed->Empty()) {
        SyncFeeds();
        const double from = XShift(FAxis), to = XShift(axis);
        const int first = FFeed->Nearest(*FList, FAxis, FView.X0 - from);
        const int last = FFeed->Nearest(*FList, FAxis, FView.X1 - from);
        FView.X0 = FFeed->XOf(*FList, axis, first) + to;
        FView.X1 = FFeed->XOf(*FList, axis, last) + to;
        if (!(FView.X1 > FView.X0)) FZoomed = false;
    }
    FAxis = axis;
    HideReading();
}

// ---------------------------------------------------------------------------------------
// The reading under the mouse.

void TReadingChart::ShowReadingAt(const QPointF& viewportPos)
{
    const QRectF plot = PlotRect();
    if (!FFeed || !plot.contains(viewportPos)) return HideReading();
    SyncFeeds();
    const double shift = XShift(FAxis);
    const double atX = ViewAt(viewportPos).x() - shift;
    // Each line's reading nearest on the axis; of those near the mouse, the nearest to it.
    // Named only while the mouse is at it: a label left standing would name a reading the
    // mouse has long left.
    const tChartFeed* feed = nullptr;
    int index = -1;
    double x = 0, best = 0;
    for (const auto& [meter, candidate] : DrawnFeeds()) {
        const int i = candidate->Nearest(*FList, FAxis, atX);
        if (i < 0) continue;
        const double cx = candidate->XOf(*FList, FAxis, i) + shift;
        const double dx =
            std::fabs(plot.left() + (cx - FShown.X0) / (FShown.X1 - FShown.X0) * plot.width() -
                      viewportPos.x());
        if (!(dx <= kNearPixels)) continue;
        const float value = FList->ValueAt(candidate->ListIndex(i));
        const double dy =
            ReadingStateOf(value) == tReadingState::NoReading
                ? 0
                : plot.top() + (FShown.Y1 - value) / (FShown.Y1 - FShown.Y0) * plot.height() -
                      viewportPos.y();
        const double distance = std::hypot(dx, std::isfinite(dy) ? dy : 0);
        if (feed && !(distance < best)) continue;
        feed = candidate, index = i, x = cx, best = distance;
    }
    if (!feed) return HideReading();
    FReadingIndex = index;
    FReadingPos = viewportPos;
    const int at = feed->ListIndex(index);
    const float value = FList->ValueAt(at);
    const bool gap = ReadingStateOf(value) == tReadingState::NoReading;
    const QString time = TimeOfDay(FList->StampMsAt(at));
    QString text =
        gap ? Msg("chartGapMsg", QString::fromUtf8("Nr. %1: kein Meßwert, %2")).arg(at + 1).arg(time)
            : Msg("chartReadingMsg", QStringLiteral("Nr. %1: %2, %3"))
                  .arg(at + 1)
                  .arg(ValueText(value, FList->UnitAt(at), 2), time);
    if (FSeveral)
        text = Msg("chartOfMeterMsg", QStringLiteral("%1 (%2)"))
                   .arg(text, MeterText(*FList, FList->MeterAt(at)));
    FReadingLabel->setText(text);
    FReadingLabel->adjustSize();
    PlaceReadingLabel(viewportPos);
    FReadingLabel->show();
    FReadingLabel->raise();
    const QPointF mark = FLines[0]->Line->Map(QPointF(x / FDivisor, value));
    FReadingMark->setPos(mark);
    FReadingMark->setVisible(!gap && FChart->plotArea().adjusted(-1, -1, 1, 1).contains(mark));
}

// Below and right of the mouse, as a tooltip stands; turned to the other side where the
// view ends.
void TReadingChart::PlaceReadingLabel(const QPointF& viewportPos)
{
    const QPoint mouse = viewport()->mapTo(this, viewportPos.toPoint());
    const QSize size = FReadingLabel->size();
    int x = mouse.x() + 14, y = mouse.y() + 18;
    if (x + size.width() > width() - 2) x = mouse.x() - 8 - size.width();
    if (y + size.height() > height() - 2) y = mouse.y() - 8 - size.height();
    FReadingLabel->move(std::max(x, 0), std::max(y, 0));
}

void TReadingChart::HideReading()
{
    FReadingIndex = -1;
    FReadingLabel->hide();
    FReadingMark->hide();
}

QString TReadingChart::ReadingText() const
{
    return FReadingIndex >= 0 ? FReadingLabel->text() : QString();
}

void TReadingChart::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    HideReading();
}

void TReadingChart::hideEvent(QHideEvent* event)
{
    QChartView::hideEvent(event);
    HideReading(); // shown again, the mouse may be anywhere
}

// ---------------------------------------------------------------------------------------
// Mouse and keys.

// The wheel zooms the readings' axis, with Shift the value axis: zooming both at once sends
// the readings out of the view.
void TReadingChart::wheelEvent(QWheelEvent* event)
{
    const bool values = event->modifiers() & Qt::ShiftModifier;
    int delta = event->angleDelta().y();
    if (values && delta == 0) delta = event->angleDelta().x(); // some systems turn it sideways
    const double notches = delta / 120.0;
    if (notches == 0) return event->ignore();
    ZoomAt(event->position(), std::pow(kWheelStep, notches),
           values ? Qt::Vertical : Qt::Horizontal);
    event->accept();
}

void TReadingChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return event->ignore();
    FPressButton = event->button();
    FPressPos = FLastPos = event->position().toPoint();
    FDragged = false;
    event->accept();
}

void TReadingChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FPressButton == Qt::NoButton) {
        ShowReadingAt(pos);
        return;
    }
    if (!FDragged && (pos - FPressPos).manhattanLength() < kDragStart) return;
    if (!FDragged) HideReading();
    FDragged = true;
    if (FPressButton == Qt::LeftButton) {
        FRubberBand->setGeometry(QRect(FPressPos, pos).normalized());
        FRubberBand->show();
    } else {
        PanBy(pos - FLastPos);
    }
    FLastPos = pos;
}

void TReadingChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != FPressButton) return event->ignore();
    const bool dragged = FDragged;
    FPressButton = Qt::NoButton;
    FDragged = false;
    FRubberBand->hide();
    if (event->button() == Qt::LeftButton && dragged)
        ZoomToRect(QRect(FPressPos, event->position().toPoint()));
    // A right click that did not pan asks for the menu.
    if (event->button() == Qt::RightButton && !dragged)
        ShowContextMenu(event->globalPosition().toPoint());
    event->accept();
}

void TReadingChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return event->ignore();
    ResetView();
    event->accept();
}

void TReadingChart::keyPressEvent(QKeyEvent* event)
{
    const QRectF plot = PlotRect();
    const double stepX = plot.width() / 10, stepY = plot.height() / 10;
    switch (event->key()) {
    case Qt::Key_Left:
        PanBy({stepX, 0});
        break;
    case Qt::Key_Right:
        PanBy({-stepX, 0});
        break;
    case Qt::Key_Up:
        PanBy({0, stepY});
        break;
    case Qt::Key_Down:
        PanBy({0, -stepY});
        break;
    case Qt::Key_Plus:
        ZoomAt(plot.center(), kWheelStep);
        break;
    case Qt::Key_Minus:
        ZoomAt(plot.center(), 1 / kWheelStep);
        break;
    case Qt::Key_Home:
        ResetView();
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TReadingChart::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's right button pans; its click opens the menu on release.
    if (event->reason() != QContextMenuEvent::Mouse) ShowContextMenu(event->globalPos());
    event->accept();
}

QStringList TReadingChart::GestureHints()
{
    return {Msg("chartHintWheelMsg", QStringLiteral("Mausrad oder +/-: waagerechte Achse zoomen")),
            Msg("chartHintShiftWheelMsg", QStringLiteral("Umschalt+Mausrad: Werteachse zoomen")),
            Msg("chartHintRectMsg",
                QString::fromUtf8("Mit linker Maustaste ziehen: Ausschnitt vergrößern")),
            Msg("chartHintPanMsg",
                QStringLiteral("Mit rechter Maustaste ziehen oder Pfeiltasten: verschieben")),
            Msg("chartHintResetMsg", QString::fromUtf8("Doppelklick oder Pos1: alle Meßwerte"))};
}

void TReadingChart::ShowContextMenu(const QPoint& globalPos)
{
    HideReading();
    FCopyAction->setText(Msg("chartCopyMsg", QStringLiteral("Grafik kopieren")));
    FSaveAction->setText(Msg("chartSaveMsg", QString::fromUtf8("Grafik speichern…")));
    FResetAction->setText(Msg("chartResetMsg", QString::fromUtf8("Ansicht zurücksetzen")));
    if (!FMenu) FMenu = new QMenu(this);
    FMenu->clear();
    FMenu->addAction(FCopyAction);
    FMenu->addAction(FSaveAction);
    FMenu->addSeparator();
    FMenu->addAction(FResetAction);
    // The gestures, where the menu is looked for: greyed lines, nothing to choose.
    FMenu->addSeparator();
    for (const QString& hint : GestureHints())
        FMenu->addAction(hint)->setEnabled(false);
    FMenu->popup(globalPos);
}

// ---------------------------------------------------------------------------------------
// The picture.

QImage TReadingChart::Picture()
{
    const bool label = FReadingLabel->isVisible(), mark = FReadingMark->isVisible();
    FReadingLabel->hide();
    FReadingMark->hide();
    const QImage image = grab().toImage();
    FReadingLabel->setVisible(label);
    FReadingMark->setVisible(mark);
    return image;
}

QByteArray TReadingChart::SvgBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(viewport()->size());
    svg.setViewBox(QRect(QPoint(0, 0), viewport()->size()));
    const bool mark = FReadingMark->isVisible();
    FReadingMark->hide();
    {
        QPainter painter(&svg);
        render(&painter);
    }
    FReadingMark->setVisible(mark);
    return bytes;
}

void TReadingChart::CopyPicture()
{
    QGuiApplication::clipboard()->setImage(Picture());
}

bool TReadingChart::SavePicture()
{
    const QString path = FChooseFile ? FChooseFile(this) : QString();
    if (path.isEmpty()) return false;
    QByteArray bytes;
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        bytes = SvgBytes();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Picture().save(&buffer, "PNG");
    }
    const auto failed = [] {
        return Msg("chartSaveErrMsg", QStringLiteral("Die Grafik konnte nicht gespeichert werden"));
    };
    if (bytes.isEmpty()) {
        InfoBox(failed());
        return false;
    }
    return SaveFileOrReport(path, bytes, failed);
}

QString ChartPictureDialog(QWidget* parent)
{
    static QString lastName;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Only the names are translated: the patterns stay out of the translators' hands.
    const QString png =
        Msg("pngFilterMsg", QStringLiteral("PNG-Bild")) + QStringLiteral(" (*.png)");
    const QString svg =
        Msg("svgFilterMsg", QStringLiteral("SVG-Grafik")) + QStringLiteral(" (*.svg)");
    dialog.setNameFilters({png, svg});
    const auto suffixFor = [svg](const QString& filter) {
        return filter == svg ? QStringLiteral("svg") : QStringLiteral("png");
    };
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixFor](const QString& filter) {
            const QString suffix = suffixFor(filter);
            dialog.setDefaultSuffix(suffix);
            // A name with the other type's extension takes the chosen one.
            const QStringList names = dialog.selectedFiles();
            if (names.isEmpty()) return;
            const QFileInfo name(names.first());
            const QString other =
                suffix == QLatin1String("svg") ? QStringLiteral("png") : QStringLiteral("svg");
            if (name.suffix().compare(other, Qt::CaseInsensitive) == 0)
                dialog.selectFile(
                    QDir(name.path()).filePath(name.completeBaseName() + u'.' + suffix));
        });
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (!lastName.isEmpty()) {
        dialog.selectFile(lastName);
        if (QFileInfo(lastName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
            dialog.selectNameFilter(svg);
    }
    dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return QString();
    lastName = chosen.first();
    return lastName;
}
