#include "survey/emergencypicture.h"

#include "common/csvfields.h"
#include "common/valuetext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor kAxis(60, 60, 60);
const QColor kGrid(225, 225, 225);
const QColor kCurve(20, 70, 170);
const QColor kLevel(0, 130, 0);
const QColor kHalf(210, 130, 0);
const QColor kLimit(200, 0, 0);
const QColor kLastMinute(250, 235, 200);

QFont TextFont(double px)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(px))));
    return font;
}

int Decimals(double step)
{
    return step >= 1 ? 0 : step >= 0.1 ? 1 : step >= 0.01 ? 2 : 3;
}

// A figure without needless zeros ("5", "0,5", "60"), for the limits' marks.
QString Short(double value, QChar point)
{
    return ShortestNumber(value, point);
}

bool Duration(const tEmergencyCheck& check)
{
    return check.Kind == tEmergencyKind::Duration;
}

// Where the time axis begins: the mark (switch-over) or the start (duration).
std::optional<int64_t> Origin(const tEmergencyCheck& check)
{
    if (Duration(check)) return check.StartMs;
    return check.MarkMs;
}

double LuxOf(const tTimedReading& r)
{
    return InLux(r.Value, r.Unit);
}

// Room for the numbers left of and below the plot, and above it for the limits' marks.
constexpr double kLeft = 4.2, kBottom = 2.6, kTop = 1.6, kRight = 1.0;

} // namespace

QRectF EmergencyCurvePlot(const QRectF& box, const tCurveStyle& style)
{
    const double px = style.TextPx;
    return box.adjusted(px * kLeft, px * kTop, -px * kRight, -px * kBottom);
}

double EmergencyCurveSpanS(const tEmergencyCheck& check)
{
    double span = 0;
    if (Duration(check)) {
        // Room past the rated end, so that its mark stands clear of the frame.
        span = check.Limits.RatedHours * 3600 * 1.05;
    } else {
        span = check.Limits.FullWithinS * 1.1;
    }
    if (const std::optional<int64_t> origin = Origin(check))
        for (const tTimedReading& r : check.Series)
            if (r.StampMs >= *origin) span = std::max(span, double(r.StampMs - *origin) / 1000.0);
    return span > 0 && std::isfinite(span) ? span : 1;
}

void DrawEmergencyCurve(QPainter& painter, const QRectF& box, const tEmergencyCheck& check,
                        const tCurveStyle& style)
{
    const QRectF plot = EmergencyCurvePlot(box, style);
    if (plot.width() <= 0 || plot.height() <= 0) return;
    const double px = style.TextPx;
    const QChar point = style.DecimalPoint;
    const bool duration = Duration(check);
    const std::optional<int64_t> origin = Origin(check);
    // The time axis in seconds for the switch-over, in minutes for a run of an hour or more.
    const double perUnit = duration ? 60.0 : 1.0;
    const double spanUnits = EmergencyCurveSpanS(check) / perUnit;
    const double xStep = NiceStep(spanUnits / 8);
    const double xMax = std::ceil(spanUnits / xStep - 1e-9) * xStep;
    const double required = check.RequiredLux > 0 ? check.RequiredLux : 1;
    double highest = required;
    // The scale from the readings that count: the one in progress at a switch-over's mark may
    // hold the normal lighting, hundreds of times the emergency light; it is drawn cut off.
    const int64_t counted = origin ? *origin + (duration ? 0 : SwitchOver(check).ResolutionMs) : 0;
    if (origin)
        for (const tTimedReading& r : check.Series)
            if (r.StampMs >= counted && !r.Overload && std::isfinite(r.Value))
                highest = std::max(highest, LuxOf(r));
    const double yStep = NiceStep(highest * 1.1 / 5);
    const double yMax = std::ceil(highest * 1.1 / yStep - 1e-9) * yStep;
    const auto x = [&](double units) { return plot.left() + units / xMax * plot.width(); };
    const auto y = [&](double lux) { return plot.bottom() - lux / yMax * plot.height(); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = TextFont(px);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());

    // The duration's last minute up to the rated end: the readings judged.
    if (duration) {
        const double end = check.Limits.RatedHours * 60;
        painter.fillRect(
            QRectF(QPointF(x(std::max(0.0, end - 1)), plot.top()), QPointF(x(end), plot.bottom())),
            kLastMinute);
    }

    // The grid and the axes' numbers.
    QPen thin(kGrid);
    thin.setWidthF(std::max(0.5, px / 14));
    const int xDecimals = Decimals(xStep), yDecimals = Decimals(yStep);
    for (int i = 0; i * xStep <= xMax + xStep * 1e-6; ++i) {
        const double at = x(i * xStep);
        painter.setPen(thin);
        painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
        painter.setPen(kAxis);
        painter.drawText(QRectF(at - px * 3, plot.bottom() + px * 0.3, px * 6, px * 1.2),
                         Qt::AlignHCenter | Qt::AlignTop, ValueNumber(i * xStep, xDecimals, point));
    }
    for (int i = 0; i * yStep <= yMax + yStep * 1e-6; ++i) {
        const double at = y(i * yStep);
        painter.setPen(thin);
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
        painter.setPen(kAxis);
        painter.drawText(QRectF(box.left(), at - px * 0.7, px * (kLeft - 0.4), px * 1.4),
                         Qt::AlignRight | Qt::AlignVCenter,
                         ValueNumber(i * yStep, yDecimals, point));
    }
    // The units: time under the axis's end, lux above the numbers.
    painter.drawText(
        QRectF(plot.right() - px * 8, plot.bottom() + px * 1.4, px * 8 + px * kRight, px * 1.2),
        Qt::AlignRight | Qt::AlignTop,
        duration ? QStringLiteral("t / min") : QStringLiteral("t / s"));
    painter.drawText(QRectF(box.left(), box.top(), px * (kLeft + 4), px * 1.2),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("E / lx"));
    QPen axis(kAxis);
    axis.setWidthF(std::max(0.8, px / 9));
    painter.setPen(axis);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // The levels: all of the required illuminance and, for the switch-over, half of it.
    const auto level = [&](double lux, const QColor& colour, const QString& label) {
        QPen pen(colour);
        pen.setWidthF(std::max(0.8, px / 9));
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(plot.left(), y(lux)), QPointF(plot.right(), y(lux)));
        // Named at the left, where the curve of a switch-over is still below its levels; on a
        // white ground, so that a curve running through stays readable.
        const QRectF at(plot.left() + px * 0.5, y(lux) - px * 1.35,
                        metrics.horizontalAdvance(label) + px * 0.4, px * 1.2);
        painter.fillRect(at, QColor(255, 255, 255, 220));
        painter.setPen(colour);
        painter.drawText(at, Qt::AlignCenter, label);
    };
    const QString lx = QStringLiteral(" lx");
    level(required, kLevel,
          QStringLiteral("100 % = ") + ValueNumber(required, required < 10 ? 2 : 1, point) + lx);
    if (!duration)
        level(required / 2, kHalf,
              QStringLiteral("50 % = ") + ValueNumber(required / 2, required < 10 ? 2 : 1, point) +
                  lx);

    // The limits' times as vertical marks, named above the plot.
    const auto mark = [&](double units, const QString& label) {
        if (!(units >= 0) || units > xMax) return;
        QPen pen(kLimit);
        pen.setWidthF(std::max(0.8, px / 8));
        pen.setStyle(Qt::DashDotLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(x(units), plot.top()), QPointF(x(units), plot.bottom()));
        painter.setPen(kLimit);
        const double w = metrics.horizontalAdvance(label) + px;
        painter.drawText(QRectF(x(units) - w / 2, plot.top() - px * 1.4, w, px * 1.2),
                         Qt::AlignCenter, label);
    };
    if (duration) {
        mark(check.Limits.RatedHours * 60,
             Short(check.Limits.RatedHours, point) + QStringLiteral(" h"));
    } else {
        mark(check.Limits.HalfWithinS,
             Short(check.Limits.HalfWithinS, point) + QStringLiteral(" s"));
        mark(check.Limits.FullWithinS,
             Short(check.Limits.FullWithinS, point) + QStringLiteral(" s"));
    }

    // The curve; a reading the meter could not give breaks it.
    if (origin) {
        QPen pen(kCurve);
        pen.setWidthF(style.LineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath path;
        bool open = false;
        for (const tTimedReading& r : check.Series) {
            if (r.StampMs < *origin) continue;
            if (r.Overload || !std::isfinite(r.Value)) {
                open = false;
                continue;
            }
            const QPointF p(x(double(r.StampMs - *origin) / 1000.0 / perUnit),
                            y(std::clamp(LuxOf(r), 0.0, yMax)));
            if (open)
                path.lineTo(p);
            else
                path.moveTo(p);
            open = true;
        }
        painter.drawPath(path);

        // Where the levels were reached.
        if (!duration) {
            const tSwitchOverResult result = SwitchOver(check);
            const auto reached = [&](const std::optional<double>& s, const std::optional<bool>& met,
                                     double lux) {
                if (!s) return;
                painter.setPen(Qt::NoPen);
                painter.setBrush(met && !*met ? kLimit : kLevel);
                painter.drawEllipse(QPointF(x(*s), y(lux)), px * 0.4, px * 0.4);
            };
            reached(result.HalfS, result.HalfMet, required / 2);
            reached(result.FullS, result.FullMet, required);
        }
    }
    painter.restore();
}
