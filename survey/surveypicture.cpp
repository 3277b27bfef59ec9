#include "survey/surveypicture.h"

#include "common/valuetext.h"
#include "survey/colourmap.h"
#include "survey/surveygrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kEmptyCell(225, 225, 225);
const QColor kOverloadCell(150, 150, 150);
const QColor kGridLine(120, 120, 120);
const QColor kCurrentFrame(220, 0, 0);

// Margins around the cells, in text heights: row numbers left, column numbers on top, the
// legend on the right.
constexpr double kLeftMargin = 2.2;
constexpr double kTopMargin = 1.6;
constexpr double kLegendWidth = 7.5;

double Scaled(const tSurveyView& view, double value)
{
    const tSurveyFigures& f = view.Figures;
    if (f.Measured == 0 || !(f.Max > f.Min)) return 0.5;
    return (value - f.Min) / (f.Max - f.Min);
}

QFont TextFont(double px, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(bold);
    return font;
}

QPointF At(const QRectF& grid, const tSurvey& survey, double x, double y)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    return {grid.left() + (x + 0.5) * w, grid.top() + (y + 0.5) * h};
}

void DrawCells(QPainter& painter, const QRectF& grid, const tSurvey& survey,
               const tSurveyView& view, const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    // One size for every cell's text, and none at all when the widest value does not fit.
    const double px = std::min(style.TextPx, h * 0.42);
    const QFont font = TextFont(px);
    const bool texts = QFontMetricsF(font).horizontalAdvance(QStringLiteral("8888.8")) < w - 2 &&
                       px >= 4;
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell& cell = survey.Cell(i);
        const QRectF r(grid.left() + survey.ColumnOf(i) * w, grid.top() + survey.RowOf(i) * h,
                       w, h);
        if (cell.HasValue()) {
            const double t = Scaled(view, cell.Value);
            painter.fillRect(r, SurveyColour(t));
            if (texts) {
                painter.setPen(SurveyTextColour(t));
                painter.drawText(r, Qt::AlignCenter, SurveyValueText(cell.Value, style.DecimalPoint));
                painter.setPen(Qt::NoPen);
            }
        } else if (cell.State == tSurveyCell::tState::Overload) {
            painter.fillRect(r, kOverloadCell);
            if (texts) {
                painter.setPen(Qt::white);
                painter.drawText(r, Qt::AlignCenter, QStringLiteral("OVL"));
                painter.setPen(Qt::NoPen);
            }
        } else {
            painter.fillRect(r, kEmptyCell);
        }
    }
    QPen line(kGridLine);
    line.setWidthF(std::max(1.0, style.TextPx / 16));
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    std::vector<QLineF> lines;
    for (int c = 0; c <= survey.Columns(); ++c)
        lines.emplace_back(grid.left() + c * w, grid.top(), grid.left() + c * w, grid.bottom());
    for (int r = 0; r <= survey.Rows(); ++r)
        lines.emplace_back(grid.left(), grid.top() + r * h, grid.right(), grid.top() + r * h);
    painter.drawLines(lines.data(), int(lines.size()));
}

void DrawNumbers(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                 const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    const QFont font = TextFont(style.TextPx * 0.8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double digitWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("88"));
    // Every k-th number, so that they never run into each other.
    const int kx = std::max(1, int(std::ceil((digitWidth + 2) / w)));
    const int ky = std::max(1, int(std::ceil(style.TextPx / h)));
    for (int c = 0; c < survey.Columns(); c += kx)
        painter.drawText(QRectF(grid.left() + c * w, grid.top() - style.TextPx * kTopMargin, w,
                                style.TextPx * kTopMargin),
                         Qt::AlignCenter, QString::number(c + 1));
    for (int r = 0; r < survey.Rows(); r += ky)
        painter.drawText(QRectF(grid.left() - style.TextPx * kLeftMargin, grid.top() + r * h,
                                style.TextPx * kLeftMargin - style.TextPx * 0.3, h),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(r + 1));
}

void DrawIsolux(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style)
{
    if (view.Segments.empty()) return;
    std::vector<QLineF> lines;
    lines.reserve(view.Segments.size());
    for (const tIsoSegment& s : view.Segments)
        lines.emplace_back(At(grid, survey, s.X1, s.Y1), At(grid, survey, s.X2, s.Y2));
    // Dark under light: the lines stay visible on both ends of the colour map.
    const double width = std::max(1.0, style.TextPx / 8);
    QPen under(QColor(0, 0, 0, 170));
    under.setWidthF(width * 2.6);
    under.setCapStyle(Qt::RoundCap);
    painter.setPen(under);
    painter.drawLines(lines.data(), int(lines.size()));
    QPen over(Qt::white);
    over.setWidthF(width);
    over.setCapStyle(Qt::RoundCap);
    painter.setPen(over);
    painter.drawLines(lines.data(), int(lines.size()));

    // Each level labelled once, in the middle of its run of segments.
    const QFont font = TextFont(style.TextPx * 0.85, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    size_t first = 0;
    while (first < view.Segments.size()) {
        size_t end = first;
        while (end < view.Segments.size() && view.Segments[end].Level == view.Segments[first].Level)
            ++end;
        const QLineF& middle = lines[(first + end) / 2];
        const QString text = SurveyValueText(view.Segments[first].Level, style.DecimalPoint);
        const double tw = metrics.horizontalAdvance(text) + style.TextPx * 0.4;
        const double th = metrics.height();
        const QRectF box(middle.center() - QPointF(tw / 2, th / 2), QSizeF(tw, th));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(box, th / 4, th / 4);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
        first = end;
    }
    painter.setBrush(Qt::NoBrush);
}

void DrawLegend(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style)
{
    const double px = style.TextPx;
    const QRectF bar(grid.right() + px * 1.2, grid.top(), px * 1.3, grid.height());
    const int steps = std::max(2, int(bar.height() / 2));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < steps; ++i) {
        const double t = 1.0 - (i + 0.5) / steps;
        painter.fillRect(QRectF(bar.left(), bar.top() + bar.height() * i / steps, bar.width(),
                                bar.height() / steps + 0.5),
                         view.Figures.Measured > 0 ? SurveyColour(t) : kEmptyCell);
    }
    QPen frame(kGridLine);
    frame.setWidthF(std::max(1.0, px / 16));
    painter.setPen(frame);
    painter.drawRect(bar);

    painter.setFont(TextFont(px * 0.85));
    painter.setPen(Qt::black);
    const QString unit = UnitSuffix(survey.Setup().Unit).trimmed();
    painter.drawText(QRectF(bar.left() - px, grid.top() - px * kTopMargin, px * 6, px * kTopMargin),
                     Qt::AlignLeft | Qt::AlignVCenter, unit);
    if (view.Figures.Measured == 0) return;
    const tSurveyFigures& f = view.Figures;
    const auto mark = [&](double value, bool bold) {
        const double y = bar.bottom() - Scaled(view, value) * bar.height();
        painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + px * 0.4, y));
        QFont font = TextFont(px * 0.85, bold);
        painter.setFont(font);
        painter.drawText(QRectF(bar.right() + px * 0.5, y - px, px * 5, px * 2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         SurveyValueText(value, style.DecimalPoint));
    };
    mark(f.Max, true);
    if (f.Max > f.Min) {
        mark(f.Min, true);
        // Levels too close to the ends would overwrite their numbers.
        for (const double level : view.Levels) {
            const double y = Scaled(view, level) * bar.height();
            if (y > px * 1.1 && y < bar.height() - px * 1.1) mark(level, false);
        }
    }
}

} // namespace

tSurveyView SurveyView(const tSurvey& survey)
{
    tSurveyView view;
    view.Figures = SurveyFigures(survey);
    if (HasMeasuredSquare(survey)) {
        view.Levels = IsoLevels(view.Figures.Min, view.Figures.Max);
        view.Segments = IsoSegments(survey, view.Levels);
    }
    return view;
}

QString SurveyValueText(double value, QChar decimalPoint)
{
    const double a = std::fabs(value);
    const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : 2;
    return ValueNumber(value, decimals, decimalPoint);
}

QRectF SurveyGridRect(const QRectF& area, const tSurvey& survey, double textPx)
{
    const QRectF room = area.adjusted(textPx * kLeftMargin, textPx * kTopMargin,
                                      -textPx * kLegendWidth, -textPx * 0.3);
    if (room.width() <= 0 || room.height() <= 0) return QRectF(room.topLeft(), QSizeF(0, 0));
    const double wide = survey.Columns() * survey.Setup().SpacingX;
    const double high = survey.Rows() * survey.Setup().SpacingY;
    double w = room.width();
    double h = w * high / wide;
    // A long narrow strip (a corridor, a road) still gets cells a finger can hit.
    if (h > room.height()) {
        h = room.height();
        w = h * wide / high;
    }
    return QRectF(room.left(), room.top(), w, h);
}

int SurveyCellAt(const QRectF& area, const tSurvey& survey, double textPx, QPointF point)
{
    const QRectF grid = SurveyGridRect(area, survey, textPx);
    if (grid.isEmpty() || !grid.contains(point)) return -1;
    const int column = std::min(survey.Columns() - 1,
                                int((point.x() - grid.left()) / grid.width() * survey.Columns()));
    const int row =
        std::min(survey.Rows() - 1, int((point.y() - grid.top()) / grid.height() * survey.Rows()));
    return survey.IndexOf(row, column);
}

void DrawSurvey(QPainter& painter, const QRectF& area, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style)
{
    const QRectF grid = SurveyGridRect(area, survey, style.TextPx);
    if (grid.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawCells(painter, grid, survey, view, style);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawIsolux(painter, grid, survey, view, style);
    DrawNumbers(painter, grid, survey, style);
    DrawLegend(painter, grid, survey, view, style);
    if (style.ShowCurrent && survey.Current() >= 0) {
        const double w = grid.width() / survey.Columns();
        const double h = grid.height() / survey.Rows();
        const int i = survey.Current();
        QPen pen(kCurrentFrame);
        const double width = std::max(2.0, std::min(w, h) / 8);
        pen.setWidthF(width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(grid.left() + survey.ColumnOf(i) * w, grid.top() + survey.RowOf(i) * h,
                                w, h)
                             .adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    painter.restore();
}
