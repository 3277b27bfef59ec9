/*
 * Paints the display test's charts with QPainter and can also render one to an image or describe
 * it in text. The charts are warm-up luminance over time, grey-level luminance on a logarithmic
 * axis with its reference curve, gamma per grey level, and the uniformity maps at 100 % and 50 %.
 * The curve charts share tPlot. It cuts the plot area out of the box in text heights and maps
 * values through its two tAxis ranges. It saves the painter's state when built and restores it
 * when destroyed. Each chart sets XAxis and YAxis before calling Axes, Legend and then drawing its
 * curves. DrawDisplayChart chooses the drawing function by chart kind.
 */
#include "ui/displaycharts.h"

#include "common/csvfields.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "ui/displaytexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor kAxis(60, 60, 60);
const QColor kGrid(225, 225, 225);
const QColor kMeasured(20, 70, 170);
const QColor kReference(0, 130, 0);
const QColor kFitted(210, 130, 0);
// kBand fills the warm-up drift band, and kBandLegend, a darker green, stands for it in the
// legend.
const QColor kBand(215, 240, 215);
const QColor kBandLegend(140, 200, 140);
// Fills of the uniformity cells: within the should limit, within the shall limit, beyond both, and
// cells without a deviation.
const QColor kWithinShould(190, 230, 190);
const QColor kWithinShall(250, 230, 150);
const QColor kBeyond(245, 180, 180);
const QColor kNotMeasured(245, 245, 245);

// Room for the numbers left of and below the plot, and above it for the title and legend, in
// text heights.
constexpr double kLeft = 4.6, kBottom = 2.8, kTop = 2.0, kRight = 1.2;

QChar PointOf(QChar point)
{
    // A null QChar leaves the decimal sign to ShownDecimalPoint.
    return point.isNull() ? ShownDecimalPoint() : point;
}

// The text height for a chart of that size: readable on screen and on paper alike.
double TextPx(const QRectF& rect)
{
    // The smaller of 1/55 of the width and 1/22 of the height, never below 7 px: a 1100 × 440 box
    // gives 20 px.
    return std::max(7.0, std::min(rect.width() / 55, rect.height() / 22));
}

QFont TextFont(double px, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size, rounded and at least 1, so the text scales with the plot's geometry rather
    // than with the device's resolution.
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(bold);
    return font;
}

int Decimals(double step)
{
    // Decimals enough to show the step: 0.2 gives 1, 0.05 gives 2 and 10 gives 0. The 1e-9 keeps
    // an exact power of ten like 0.1 at 1 instead of 2, and the result is clamped to 0 to 6.
    return std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

QString UnitSymbol(const tDisplayRun& run)
{
    const uint8_t unit = run.Unit();
    // A unit of 0 falls back to candela's suffix, trimmed so that "L / " is followed directly by
    // the symbol.
    const QString symbol = UnitSuffix(unit ? unit : uint8_t(UnitCandela)).trimmed();
    return symbol;
}

QString LuminanceAxis(const tDisplayRun& run)
{
    return QStringLiteral("L / ") + UnitSymbol(run);
}

QString SignalAxis()
{
    return Msg("dispChartSignalMsg", QStringLiteral("Signal / %"));
}

// A linear axis from Lo to Hi in round steps.
struct tAxis {
    double Lo = 0, Hi = 1, Step = 0.2;
    // Only Y honours Log; tPlot::X always maps linearly.
    bool Log = false; // Lo and Hi are powers of ten then
};

tAxis LinearAxis(double lo, double hi, int steps)
{
    // Non-finite ends, such as the ±infinity left by a min/max search over nothing, fall back to 0
    // to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
    // A range of no width is widened by 5 % of its value, at least 0.5 each way, so the step
    // cannot be zero: 3 to 3 becomes 2.5 to 3.5.
    if (hi - lo < 1e-12) {
        const double pad = std::max(std::fabs(hi) * 0.05, 0.5);
        lo -= pad;
        hi += pad;
    }
    tAxis a;
    // steps is the wanted number of intervals; NiceStep turns their width into the axis step.
    a.Step = NiceStep((hi - lo) / steps);
    // The ends are moved outward to whole steps; the 1e-9 keeps an end already on a step from
    // moving one more step out.
    a.Lo = std::floor(lo / a.Step + 1e-9) * a.Step;
    a.Hi = std::ceil(hi / a.Step - 1e-9) * a.Step;
    return a;
}

// The plot within the chart's box, with its axes and the painter's state.
class tPlot {
public:
    tPlot(QPainter& painter, const QRectF& box, QChar point)
        : P(painter), Box(box), Px(TextPx(box)), Point(point)
    {
        // Margins in text heights: with Px 20 that is 92 px left, 40 top, 24 right and 56 bottom.
        Area = box.adjusted(Px * kLeft, Px * kTop, -Px * kRight, -Px * kBottom);
        // Balanced by the destructor's restore, so every early return in a chart leaves the
        // painter as it was.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(TextFont(Px));
    }
    ~tPlot() { P.restore(); }

    // A box too small for its margins leaves no area, and the charts then draw nothing.
    bool Ok() const { return Area.width() > 1 && Area.height() > 1; }

    double X(double v) const
    {
        // Not clamped, unlike Y.
        return Area.left() + (v - XAxis.Lo) / (XAxis.Hi - XAxis.Lo) * Area.width();
    }
    double Y(double v) const
    {
        if (YAxis.Log) {
            const double lo = std::log10(YAxis.Lo), hi = std::log10(YAxis.Hi);
            // Non-positive values go to the bottom edge and values beyond the decades to the
            // nearer edge, so a black of 0 sits on the bottom line.
            const double at = v > 0 ? std::clamp(std::log10(v), lo, hi) : lo;
            return Area.bottom() - (at - lo) / (hi - lo) * Area.height();
        }
        // Clamping puts out-of-range values on the axis edge; DrawGammaChart's hollow dots rely on
        // this.
        return Area.bottom() - (std::clamp(v, YAxis.Lo, YAxis.Hi) - YAxis.Lo) /
                                   (YAxis.Hi - YAxis.Lo) * Area.height();
    }
    QPointF At(double x, double y) const { return {X(x), Y(y)}; }

    QPen Pen(const QColor& colour, double widthPx, Qt::PenStyle style = Qt::SolidLine) const
    {
        QPen pen(colour);
        // Widths below 0.8 px are raised to 0.8.
        pen.setWidthF(std::max(0.8, widthPx));
        pen.setStyle(style);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    // The grid, the numbers, the axes' titles and the frame.
    void Axes(const QString& xTitle, const QString& yTitle)
    {
        const QPen thin = Pen(kGrid, Px / 14);
        const int xDecimals = Decimals(XAxis.Step);
        // The tolerance of a millionth of a step keeps the last line at Hi despite rounding in Lo
        // + i * Step.
        for (int i = 0; XAxis.Lo + i * XAxis.Step <= XAxis.Hi + XAxis.Step * 1e-6; ++i) {
            const double v = XAxis.Lo + i * XAxis.Step;
            P.setPen(thin);
            P.drawLine(QPointF(X(v), Area.top()), QPointF(X(v), Area.bottom()));
            P.setPen(kAxis);
            P.drawText(QRectF(X(v) - Px * 3, Area.bottom() + Px * 0.3, Px * 6, Px * 1.2),
                       Qt::AlignHCenter | Qt::AlignTop, ValueNumber(v, xDecimals, Point));
        }
        const auto yLabel = [&](double v, int decimals) {
            P.setPen(kAxis);
            P.drawText(QRectF(Box.left(), Y(v) - Px * 0.7, Px * (kLeft - 0.4), Px * 1.4),
                       Qt::AlignRight | Qt::AlignVCenter, ValueNumber(v, decimals, Point));
        };
        if (YAxis.Log) {
            // Lo and Hi of a log axis are powers of ten, so rounding their logarithms gives whole
            // decades.
            const int lo = int(std::lround(std::log10(YAxis.Lo)));
            const int hi = int(std::lround(std::log10(YAxis.Hi)));
            for (int e = lo; e <= hi; ++e) {
                const double v = std::pow(10.0, e);
                P.setPen(thin);
                // Dotted minor lines at 2 and 5 times each decade, except for the top decade,
                // where they would fall above the axis.
                for (const int m : {2, 5})
                    if (e < hi) {
                        QPen minor = thin;
                        minor.setStyle(Qt::DotLine);
                        P.setPen(minor);
                        P.drawLine(QPointF(Area.left(), Y(m * v)), QPointF(Area.right(), Y(m * v)));
                    }
                P.setPen(thin);
                P.drawLine(QPointF(Area.left(), Y(v)), QPointF(Area.right(), Y(v)));
                // Decimals by decade: 0.01 gets 2, while 1 and above get 0.
                yLabel(v, std::max(0, -e));
            }
        } else {
            const int yDecimals = Decimals(YAxis.Step);
            for (int i = 0; YAxis.Lo + i * YAxis.Step <= YAxis.Hi + YAxis.Step * 1e-6; ++i) {
                const double v = YAxis.Lo + i * YAxis.Step;
                P.setPen(thin);
                P.drawLine(QPointF(Area.left(), Y(v)), QPointF(Area.right(), Y(v)));
                yLabel(v, yDecimals);
            }
        }
        P.setPen(kAxis);
        // The x title is right-aligned below the numbers; the y title sits at the box's top-left
        // corner, above the plot.
        P.drawText(QRectF(Area.right() - Px * 12, Area.bottom() + Px * 1.5, Px * 12 + Px * kRight,
                          Px * 1.2),
                   Qt::AlignRight | Qt::AlignTop, xTitle);
        P.drawText(QRectF(Box.left(), Box.top(), Px * 16, Px * 1.2), Qt::AlignLeft | Qt::AlignTop,
                   yTitle);
        P.setPen(Pen(kAxis, Px / 9));
        P.setBrush(Qt::NoBrush);
        P.drawRect(Area);
    }

    // Legend entries right-aligned above the plot: a short line in the entry's colour and its
    // text.
    void Legend(const QList<QPair<QColor, QString>>& entries)
    {
        const QFontMetricsF metrics(P.font(), P.device());
        double x = Area.right();
        const double y = Area.top() - Px * 0.8;
        // Placed from the right edge leftwards in reverse order, so the entries read left to right
        // in the order given.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            // Each entry takes its text's width, then 1.9 text heights for the line and the space
            // before the text, then 1.2 as the gap to the next entry.
            const double w = metrics.horizontalAdvance(it->second);
            x -= w;
            P.setPen(kAxis);
            P.drawText(QRectF(x, y - Px * 0.6, w + Px, Px * 1.2), Qt::AlignLeft | Qt::AlignVCenter,
                       it->second);
            x -= Px * 1.9;
            P.setPen(Pen(it->first, Px / 5));
            P.drawLine(QPointF(x, y), QPointF(x + Px * 1.5, y));
            x -= Px * 1.2;
        }
    }

    void Dot(const QPointF& at, const QColor& colour, bool filled = true)
    {
        P.setPen(Pen(colour, Px / 9));
        // A hollow dot is white inside, so it covers the curve beneath it; the charts use hollow
        // dots for points at the axis edge.
        P.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
        P.drawEllipse(at, Px * 0.3, Px * 0.3);
        // The brush is reset so that later drawRect calls draw no fill.
        P.setBrush(Qt::NoBrush);
    }

    QPainter& P;
    QRectF Box, Area;
    double Px;
    QChar Point;
    tAxis XAxis, YAxis;
};

tAxis SignalAxisRange()
{
    // The signal in percent, 0 to 100 in steps of 10, shared by the grey and gamma charts.
    tAxis a;
    a.Lo = 0;
    a.Hi = 100;
    a.Step = 10;
    return a;
}

std::optional<tGreyFigures> GreyOf(const tDisplayResults& results)
{
    return results.Grey;
}

// The reference luminance at a signal, through the measured black and white.
double ReferenceAt(const tGreySettings& settings, const tGreyFigures& g, double signal)
{
    // Either a plain power law or BT.1886, both tied to the measured white and black and the
    // plan's gamma.
    return settings.Reference == tGreyReference::PowerLaw
               ? PowerLawLuminance(signal, g.White, g.Black, settings.Gamma)
               : Bt1886Luminance(signal, g.White, g.Black, settings.Gamma);
}

// A uniformity pass's luminance per point, row by row.
std::vector<std::optional<double>> UniformityLuminances(const tDisplayRun& run, bool half, int n)
{
    // n × n slots, row by row; a negative n gives none.
    std::vector<std::optional<double>> values(size_t(std::max(0, n * n)));
    for (int i = 0; i < run.StepCount(); ++i) {
        const tDisplayStep& s = run.Steps()[size_t(i)];
        // Only steps of the wanted pass count. Indices outside the grid are ignored, steps without
        // a reading leave their slot empty, and a later step with the same index overwrites an
        // earlier one.
        if (s.Test != tDisplayTest::Uniformity || s.Half != half) continue;
        if (s.Index < 0 || size_t(s.Index) >= values.size()) continue;
        if (const auto& r = run.Reading(i)) values[size_t(s.Index)] = r->Value;
    }
    return values;
}

QString PercentFigure(double percent, QChar point)
{
    return ValueNumber(percent, 1, point) + QStringLiteral(" %");
}

} // namespace

void DrawWarmUpChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run, QChar point)
{
    tPlot plot(painter, rect, PointOf(point));
    if (!plot.Ok()) return;
    const auto& series = run.WarmUpSeries();
    const tWarmUpSettings& settings = run.Plan().WarmUpSettings;
    // Window in minutes: 300 000 ms gives 5.
    const double windowMin = double(settings.WindowMs) / 60000.0;
    double last = 0;
    double lo = INFINITY, hi = -INFINITY;
    for (const tWarmUpReading& r : series) {
        // last is the latest time in minutes, and the luminance range takes finite readings only.
        last = std::max(last, double(r.Ms) / 60000.0);
        if (std::isfinite(r.Luminance)) {
            lo = std::min(lo, r.Luminance);
            hi = std::max(hi, r.Luminance);
        }
    }
    // The band: the drift limit's width around the last reading, over the last window.
    const double band = series.empty() ? 0 : series.back().Luminance;
    // The limit's percentage of the last luminance, half on each side: 2 % of 100 gives ±1.
    const double halfBand = std::fabs(band) * settings.LimitPercent / 200;
    if (!series.empty()) {
        // Widening the range by the band keeps the whole band in view.
        lo = std::min(lo, band - halfBand);
        hi = std::max(hi, band + halfBand);
    }
    // The axis is at least one minute and at least one window long, so the band fits even early in
    // the run.
    plot.XAxis = LinearAxis(0, std::max({last, windowMin, 1.0}), 8);
    plot.XAxis.Lo = 0;
    if (hi >= lo) {
        // A pad of 15 % of the span, and at least 0.5 % of the top, so a flat series of 100 still
        // gets 99.5 to 100.5. A non-negative range stays at or above 0.
        const double pad = std::max((hi - lo) * 0.15, std::fabs(hi) * 0.005);
        plot.YAxis = LinearAxis(lo >= 0 ? std::max(0.0, lo - pad) : lo - pad, hi + pad, 5);
    } else {
        // Without any finite reading or band, lo and hi stay at ±infinity, hi is below lo, and a 0
        // to 100 axis is used.
        plot.YAxis = LinearAxis(0, 100, 5);
    }
    if (!series.empty()) {
        // The band covers the last window but starts no earlier than 0. It is filled before the
        // axes, so the grid and the curve draw over it.
        const double from = std::max(0.0, last - windowMin);
        painter.fillRect(QRectF(plot.At(from, band + halfBand), plot.At(last, band - halfBand)),
                         kBand);
    }
    plot.Axes(Msg("dispChartTimeMsg", QStringLiteral("t / min")), LuminanceAxis(run));
    plot.Legend({{kMeasured, Msg("dispChartMeasuredMsg", QStringLiteral("Messwerte"))},
                 {kBandLegend, Msg("dispChartBandMsg", QStringLiteral("Driftgrenze %1 %"))
                                   .arg(ShortestNumber(settings.LimitPercent, plot.Point))}});
    if (series.empty()) return;
    QPainterPath path;
    for (size_t i = 0; i < series.size(); ++i) {
        const QPointF p = plot.At(double(series[i].Ms) / 60000.0, series[i].Luminance);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.setPen(plot.Pen(kMeasured, plot.Px / 6));
    painter.drawPath(path);
    // Dots are drawn only up to 60 readings; with more, the line alone shows them.
    if (series.size() <= 60)
        for (const tWarmUpReading& r : series)
            plot.Dot(plot.At(double(r.Ms) / 60000.0, r.Luminance), kMeasured);
}

void DrawGreyChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run, QChar point)
{
    tPlot plot(painter, rect, PointOf(point));
    if (!plot.Ok()) return;
    const tDisplayResults results = run.Results();
    const std::optional<tGreyFigures> grey = GreyOf(results);
    const tGreySettings& settings = run.Plan().Grey;
    const bool reference = grey && grey->Valid;
    // hi starts at 0, so the check below can tell whether any positive value was taken.
    double lo = INFINITY, hi = 0;
    const auto take = [&](double v) {
        // Only positive finite values, because the axis is logarithmic.
        if (v > 0 && std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    if (grey)
        for (const tGreyLevelFigures& l : grey->Levels) {
            take(l.Luminance);
            // Reference values at signal 0 are not taken into the range.
            if (reference && l.Signal > 0) take(l.Reference);
        }
    // The reference at signal 1/64 is taken into the range too, near the low end of the dashed
    // curve.
    if (reference) take(ReferenceAt(settings, *grey, 1.0 / 64));
    // With nothing positive, the axis runs from 0.1 to 1000.
    if (!(hi > 0)) lo = 0.1, hi = 1000;
    // Decades are rounded outward: lo 0.03 and hi 250 give 10^-2 to 10^3.
    int loDecade = int(std::floor(std::log10(lo) + 1e-9));
    int hiDecade = int(std::ceil(std::log10(hi) - 1e-9));
    // At least one decade, for when lo and hi are the same exact power of ten: 100 and 100 give
    // 10^2 to 10^3.
    if (hiDecade <= loDecade) hiDecade = loDecade + 1;
    // Five decades at most below the white: a black of a few thousandths stays in view, a
    // reading of next to nothing does not flatten the curve.
    loDecade = std::max(loDecade, hiDecade - 6);
    plot.XAxis = SignalAxisRange();
    plot.YAxis.Log = true;
    plot.YAxis.Lo = std::pow(10.0, loDecade);
    plot.YAxis.Hi = std::pow(10.0, hiDecade);
    plot.Axes(SignalAxis(), LuminanceAxis(run));
    plot.Legend({{kMeasured, Msg("dispChartMeasuredMsg", QStringLiteral("Messwerte"))},
                 {kReference, GreyReferenceText(settings, plot.Point)}});
    if (!grey) return;
    if (reference) {
        QPainterPath path;
        constexpr int kSamples = 200;
        // 201 samples of the reference over signal 0 to 1, plotted at 0 to 100 %.
        for (int i = 0; i <= kSamples; ++i) {
            const double v = double(i) / kSamples;
            const QPointF p = plot.At(v * 100, ReferenceAt(settings, *grey, v));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(plot.Pen(kReference, plot.Px / 7, Qt::DashLine));
        painter.drawPath(path);
    }
    QPainterPath path;
    bool open = false;
    for (const tGreyLevelFigures& l : grey->Levels) {
        // The measured levels are joined in the order of grey->Levels.
        const QPointF p = plot.At(l.Signal * 100, l.Luminance);
        if (open)
            path.lineTo(p);
        else
            path.moveTo(p);
        open = true;
    }
    painter.setPen(plot.Pen(kMeasured, plot.Px / 8));
    painter.drawPath(path);
    // A dot is red where Rises is false.
    for (const tGreyLevelFigures& l : grey->Levels)
        // Below the axis (a black of 0): on its edge, hollow.
        plot.Dot(plot.At(l.Signal * 100, l.Luminance), l.Rises ? kMeasured : QColor(200, 0, 0),
                 l.Luminance >= plot.YAxis.Lo);
}

void DrawGammaChart(QPainter& painter, const QRectF& rect, const tDisplayRun& run, QChar point)
{
    tPlot plot(painter, rect, PointOf(point));
    if (!plot.Ok()) return;
    const tDisplayResults results = run.Results();
    const std::optional<tGreyFigures> grey = GreyOf(results);
    const double target = run.Plan().Grey.Gamma;
    // The range starts at the target, so the reference line is always inside it.
    double lo = target, hi = target;
    if (grey) {
        for (const tGreyLevelFigures& l : grey->Levels)
            if (l.Gamma && std::isfinite(*l.Gamma)) {
                lo = std::min(lo, *l.Gamma);
                hi = std::max(hi, *l.Gamma);
            }
        if (grey->Gamma && std::isfinite(*grey->Gamma)) {
            lo = std::min(lo, *grey->Gamma);
            hi = std::max(hi, *grey->Gamma);
        }
    }
    // The dark levels' gamma can run far off; the view keeps to a sensible range around the
    // reference and marks the points beyond it at its edge.
    lo = std::max(lo, target - 2.0);
    hi = std::min(hi, target + 2.0);
    plot.XAxis = SignalAxisRange();
    // Asks for at least 0.2 on each side of the target: with a target of 2.2 and every level at
    // 2.2, the axis covers at least 2.0 to 2.4.
    plot.YAxis = LinearAxis(std::min(lo, target - 0.2), std::max(hi, target + 0.2), 5);
    plot.Axes(SignalAxis(), QStringLiteral("Gamma"));
    QList<QPair<QColor, QString>> legend{
        {kMeasured, Msg("dispChartGammaLevelMsg", QStringLiteral("Gamma je Stufe"))},
        {kReference, Msg("dispChartGammaRefMsg", QStringLiteral("Bezug %1"))
                         .arg(GammaText(target, plot.Point))}};
    // The fitted gamma gets a legend entry only when there is one.
    if (grey && grey->Gamma)
        legend.append({kFitted, Msg("dispChartGammaFitMsg", QStringLiteral("Ausgleich %1"))
                                    .arg(GammaText(*grey->Gamma, plot.Point))});
    plot.Legend(legend);
    const auto level = [&](double gamma, const QColor& colour, Qt::PenStyle style) {
        painter.setPen(plot.Pen(colour, plot.Px / 7, style));
        painter.drawLine(plot.At(0, gamma), plot.At(100, gamma));
    };
    level(target, kReference, Qt::DashLine);
    if (!grey) return;
    if (grey->Gamma && std::isfinite(*grey->Gamma)) level(*grey->Gamma, kFitted, Qt::DotLine);
    QPainterPath path;
    bool open = false;
    for (const tGreyLevelFigures& l : grey->Levels) {
        // A level without a finite gamma breaks the line, and the next finite one starts a new
        // segment.
        if (!l.Gamma || !std::isfinite(*l.Gamma)) {
            open = false;
            continue;
        }
        const QPointF p = plot.At(l.Signal * 100, *l.Gamma);
        if (open)
            path.lineTo(p);
        else
            path.moveTo(p);
        open = true;
    }
    painter.setPen(plot.Pen(kMeasured, plot.Px / 8));
    painter.drawPath(path);
    for (const tGreyLevelFigures& l : grey->Levels)
        if (l.Gamma && std::isfinite(*l.Gamma))
            plot.Dot(plot.At(l.Signal * 100, *l.Gamma), kMeasured,
                     *l.Gamma >= plot.YAxis.Lo && *l.Gamma <= plot.YAxis.Hi);
}

void DrawUniformityMap(QPainter& painter, const QRectF& rect, const tDisplayRun& run, bool half,
                       QChar decimalPoint)
{
    const QChar point = PointOf(decimalPoint);
    // Larger than the curves' numbers: the values stand in the fields.
    const double px = std::max(7.0, std::min(rect.width() / 32, rect.height() / 16));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The title above, then the screen in 16 : 9 as large as fits.
    const QRectF title(rect.left(), rect.top(), rect.width(), px * 1.5);
    painter.setFont(TextFont(px, true));
    painter.setPen(kAxis);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     Msg("dispChartUniTitleMsg", QStringLiteral("Abweichung von der Mitte bei %1"))
                         .arg(half ? QStringLiteral("50 %") : QStringLiteral("100 %")));
    const QRectF room = rect.adjusted(px * 0.2, px * 1.8, -px * 0.2, -px * 0.2);
    // With too little room below the title, the painter is restored and nothing more is drawn.
    if (room.width() < 2 || room.height() < 2) {
        painter.restore();
        return;
    }
    double w = room.width(), h = w * 9 / 16;
    // 16 : 9 fitted by width, or by height when that would be too tall: an 800 × 400 room gives
    // about 711 × 400. The result is centred across and aligned to the top.
    if (h > room.height()) h = room.height(), w = h * 16 / 9;
    const QRectF screen(room.left() + (room.width() - w) / 2, room.top(), w, h);

    const tDisplayPlan& plan = run.Plan();
    const tDisplayResults results = run.Results();
    // Without a uniformity test n is 0, and only the screen frame is drawn; otherwise n is 1 to
    // 15.
    const int n = plan.Uniformity ? std::clamp(plan.UniformityN, 1, 15) : 0;
    const std::vector<std::optional<double>> luminance = UniformityLuminances(run, half, n);
    std::vector<std::optional<double>> deviation(luminance.size());
    if (results.Uniformity) {
        const auto& d =
            half ? results.Uniformity->Deviation50Percent : results.Uniformity->Deviation100Percent;
        // Deviations are copied only as far as both lists reach; cells left without one show a
        // dash on grey.
        for (size_t i = 0; i < std::min(d.size(), deviation.size()); ++i)
            deviation[i] = d[i];
    }
    const tUniformityLimits& limits = plan.UniformityLimits;
    QPen frame(kAxis);
    frame.setWidthF(std::max(0.8, px / 9));
    if (n > 0) {
        const double cw = screen.width() / n, ch = screen.height() / n;
        // The value text is no larger than the chart's text, 1/5.5 of a cell's width or 1/2.8 of
        // its height.
        const double valuePx = std::min({px, cw / 5.5, ch / 2.8});
        const QFont big = TextFont(valuePx, true);
        const QFont small = TextFont(valuePx * 0.85);
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column) {
                // Row-major index, matching UniformityLuminances.
                const size_t i = size_t(row * n + column);
                const QRectF cell(screen.left() + column * cw, screen.top() + row * ch, cw, ch);
                QColor fill = kNotMeasured;
                if (deviation[i]) {
                    const double off = std::fabs(*deviation[i]);
                    // The absolute deviation is compared with the plan's limits: within
                    // ShouldPercent, within ShallPercent, or beyond both.
                    fill = off <= limits.ShouldPercent  ? kWithinShould
                           : off <= limits.ShallPercent ? kWithinShall
                                                        : kBeyond;
                }
                painter.fillRect(cell, fill);
                QPen thin(QColor(255, 255, 255));
                thin.setWidthF(std::max(0.5, px / 12));
                painter.setPen(thin);
                painter.drawRect(cell);
                // Index n²/2 is the reference cell: for n = 3 that is 4, the middle of the grid.
                const bool centre = int(i) == (n * n) / 2;
                // The luminance goes below the deviation only when the cell is more than 2.6 value
                // heights tall; otherwise the deviation alone is centred.
                const bool two = ch > valuePx * 2.6;
                const QRectF upper = two ? cell.adjusted(0, 0, 0, -ch / 2) : cell;
                const QRectF lower = cell.adjusted(0, ch / 2, 0, 0);
                painter.setPen(kAxis);
                painter.setFont(big);
                // The reference cell shows the word for centre instead of its deviation.
                painter.drawText(
                    upper, Qt::AlignHCenter | (two ? Qt::AlignBottom : Qt::AlignVCenter),
                    deviation[i] ? (centre ? Msg("dispChartCentreMsg", QStringLiteral("Mitte"))
                                           : DeviationText(*deviation[i], point))
                                 : QString::fromUtf8("–"));
                if (two && luminance[i]) {
                    painter.setFont(small);
                    painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
                                     LuminanceNumber(*luminance[i], point));
                }
            }
        // The centre, which the others are compared with, framed.
        const int c = (n * n) / 2;
        QPen bold(kAxis);
        bold.setWidthF(std::max(1.0, px / 5));
        painter.setPen(bold);
        painter.setBrush(Qt::NoBrush);
        // The frame is inset by an eighth of a text height, so it stays inside the white cell
        // lines.
        painter.drawRect(QRectF(screen.left() + (c % n) * cw, screen.top() + (c / n) * ch, cw, ch)
                             .adjusted(px / 8, px / 8, -px / 8, -px / 8));
    }
    // The screen frame is drawn last, over all the cells.
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(screen);
    painter.restore();
}

void DrawDisplayChart(QPainter& painter, const QRectF& rect, tDisplayChart chart,
                      const tDisplayRun& run, QChar decimalPoint)
{
    switch (chart) {
    case tDisplayChart::WarmUp:
        DrawWarmUpChart(painter, rect, run, decimalPoint);
        break;
    case tDisplayChart::Grey:
        DrawGreyChart(painter, rect, run, decimalPoint);
        break;
    case tDisplayChart::Gamma:
        DrawGammaChart(painter, rect, run, decimalPoint);
        break;
    case tDisplayChart::Uniformity100:
        DrawUniformityMap(painter, rect, run, false, decimalPoint);
        break;
    case tDisplayChart::Uniformity50:
        DrawUniformityMap(painter, rect, run, true, decimalPoint);
        break;
    }
}

QImage DisplayChartImage(tDisplayChart chart, const tDisplayRun& run, QSize size)
{
    // An empty size gives a null image.
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawDisplayChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart, run);
    return image;
}

QString DisplayChartDescription(tDisplayChart chart, const tDisplayRun& run, QChar point)
{
    // Resolved once, so every number in the text uses the same sign.
    point = PointOf(point);
    const tDisplayResults results = run.Results();
    switch (chart) {
    case tDisplayChart::WarmUp: {
        const auto& series = run.WarmUpSeries();
        if (series.empty())
            return Msg("dispDescWarmUpNoneMsg",
                       QString::fromUtf8("Aufwärmkurve: noch keine Messwerte."));
        // The span from the first to the last reading, in minutes.
        const double minutes = double(series.back().Ms - series.front().Ms) / 60000.0;
        QString text = Msg("dispDescWarmUpMsg",
                           QString::fromUtf8("Aufwärmkurve: %1 Messwerte über %2 min, zuletzt %3"))
                           .arg(series.size())
                           .arg(ValueNumber(minutes, 1, point),
                                LuminanceText(series.back().Luminance, run.Unit(), point));
        // Drift and stability are added only once a drift percentage exists.
        if (results.WarmUp.DriftPercent)
            text += QStringLiteral("; ") +
                    DisplayMainFigureText(run, results, tDisplayTest::WarmUp, point) +
                    QStringLiteral(", ") +
                    (results.WarmUp.Stable
                         ? Msg("dispStableMsg", QStringLiteral("stabil"))
                         : Msg("dispNotStableMsg", QStringLiteral("noch nicht stabil")));
        return text + QLatin1Char('.');
    }
    case tDisplayChart::Grey:
    case tDisplayChart::Gamma: {
        const bool grey = chart == tDisplayChart::Grey;
        const QString what =
            grey ? Msg("dispDescGreyMsg",
                       QString::fromUtf8(
                           "Leuchtdichte je Graustufe, logarithmisch, mit dem Bezug %1"))
                       .arg(GreyReferenceText(run.Plan().Grey, point))
                 : Msg("dispDescGammaMsg", QStringLiteral("Gamma je Graustufe mit dem Bezug %1"))
                       .arg(GammaText(run.Plan().Grey.Gamma, point));
        // Without any levels, the chart's description ends with the note that there are no
        // readings yet.
        if (!results.Grey || results.Grey->Levels.empty())
            return what + QStringLiteral(": ") +
                   Msg("dispDescNoneMsg", QStringLiteral("noch keine Messwerte."));
        const tGreyFigures& g = *results.Grey;
        QString figures;
        // With a fitted gamma the text gives the gamma, the level count and the largest deviation;
        // otherwise it gives only the count.
        if (g.Gamma)
            figures = Msg("dispDescGammaLevelsMsg",
                          QString::fromUtf8("Gamma %1 über %2 Stufen; größte Abweichung %3"))
                          .arg(GammaText(*g.Gamma, point))
                          .arg(g.Levels.size())
                          .arg(PercentFigure(g.MaxDeviationPercent, point));
        else
            figures =
                Msg("dispDescLevelsMsg", QStringLiteral("%1 Stufen gemessen")).arg(g.Levels.size());
        if (!g.Monotonic)
            figures += QStringLiteral("; ") +
                       Msg("dispDescNotMonotonicMsg",
                           QStringLiteral("nicht jede Stufe ist heller als die vorige"));
        return what + QStringLiteral(": ") + figures + QLatin1Char('.');
    }
    case tDisplayChart::Uniformity100:
    case tDisplayChart::Uniformity50: {
        const bool half = chart == tDisplayChart::Uniformity50;
        const int n = run.Plan().UniformityN;
        const QString what =
            Msg("dispDescUniMsg", QString::fromUtf8("Gleichmäßigkeit bei %1, %2 × %2 Punkte"))
                .arg(half ? QStringLiteral("50 %") : QStringLiteral("100 %"))
                .arg(n);
        int measured = 0;
        for (const auto& v : UniformityLuminances(run, half, n))
            if (v) ++measured;
        // No planned test, no measured point, or no figures gives the no-readings text.
        if (!run.Plan().Uniformity || measured == 0 || !results.Uniformity)
            return what + QStringLiteral(": ") +
                   Msg("dispDescNoneMsg", QStringLiteral("noch keine Messwerte."));
        const tUniformityFigures& u = *results.Uniformity;
        return what + QStringLiteral(": ") +
               Msg("dispDescUniFiguresMsg",
                   QString::fromUtf8("%1 gemessen; größte Abweichung von der Mitte %2"))
                   .arg(measured)
                   .arg(PercentFigure(half ? u.MaxDeviation50Percent : u.MaxDeviation100Percent,
                                      point)) +
               QLatin1Char('.');
    }
    }
    // Reached only for a chart value outside the cases above.
    return {};
}
