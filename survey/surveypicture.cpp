#include "survey/surveypicture.h"

#include "common/valuetext.h"
#include "survey/colourmap.h"
#include "survey/surveygrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <deque>
#include <map>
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

QColor CellColour(const tSurveyCell& cell, const tSurveyView& view)
{
    if (cell.HasValue()) return SurveyColour(Scaled(view, cell.Value));
    return cell.State == tSurveyCell::tState::Overload ? kOverloadCell : kEmptyCell;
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

// Whether the cells are large enough for their values, and the text size then.
double CellTextPx(const QRectF& grid, const tSurvey& survey, const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    const double px = std::min(style.TextPx, h * 0.42);
    const bool fits =
        QFontMetricsF(TextFont(px)).horizontalAdvance(QStringLiteral("8888.8")) < w - 2 && px >= 4;
    return fits ? px : 0;
}

void DrawCells(QPainter& painter, const QRectF& grid, const tSurvey& survey,
               const tSurveyView& view, const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    painter.setPen(Qt::NoPen);
    if (style.CellsAsImage) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(grid, SurveyCellColours(survey, view));
    } else {
        for (int i = 0; i < survey.CellCount(); ++i)
            painter.fillRect(QRectF(grid.left() + survey.ColumnOf(i) * w,
                                    grid.top() + survey.RowOf(i) * h, w, h),
                             CellColour(survey.Cell(i), view));
    }
    QPen line(kGridLine);
    line.setWidthF(SurveyGridLineWidth(style.TextPx));
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    std::vector<QLineF> lines;
    for (int c = 0; c <= survey.Columns(); ++c)
        lines.emplace_back(grid.left() + c * w, grid.top(), grid.left() + c * w, grid.bottom());
    for (int r = 0; r <= survey.Rows(); ++r)
        lines.emplace_back(grid.left(), grid.top() + r * h, grid.right(), grid.top() + r * h);
    painter.drawLines(lines.data(), int(lines.size()));
}

// The values over the isolux lines, each on a patch of its cell's colour: a line through a
// cell centre (a value right on a level) must not strike the value out.
void DrawCellTexts(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                   const tSurveyView& view, const tPictureStyle& style)
{
    const double px = CellTextPx(grid, survey, style);
    if (px <= 0) return;
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    const QFont font = TextFont(px);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell& cell = survey.Cell(i);
        if (cell.State == tSurveyCell::tState::Empty) continue;
        const QString text = cell.HasValue() ? SurveyValueText(cell.Value, style.DecimalPoint)
                                             : QStringLiteral("OVL");
        const QPointF centre(grid.left() + (survey.ColumnOf(i) + 0.5) * w,
                             grid.top() + (survey.RowOf(i) + 0.5) * h);
        const QSizeF size(metrics.horizontalAdvance(text) + px * 0.4, metrics.height());
        const QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
        painter.fillRect(box, CellColour(cell, view));
        painter.setPen(cell.HasValue() ? SurveyTextColour(Scaled(view, cell.Value))
                                       : QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, text);
    }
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

// The segments of one level joined into lines where they share ends (neighbouring squares
// work out a shared edge's crossing from the same two cells, so the ends are equal): far
// fewer strokes to draw, and joined corners instead of caps.
std::vector<std::vector<QPointF>> Chains(const std::vector<tIsoSegment>& segments, size_t first,
                                         size_t end)
{
    using tKey = std::pair<double, double>;
    std::map<tKey, std::vector<size_t>> ends;
    for (size_t i = first; i < end; ++i) {
        ends[{segments[i].X1, segments[i].Y1}].push_back(i);
        ends[{segments[i].X2, segments[i].Y2}].push_back(i);
    }
    std::vector<bool> used(end - first, false);
    // The unused segment at this end, and its other end.
    const auto next = [&](const tKey& at, tKey& other) {
        for (const size_t i : ends[at]) {
            if (used[i - first]) continue;
            used[i - first] = true;
            const tIsoSegment& s = segments[i];
            other = tKey(s.X1, s.Y1) == at ? tKey(s.X2, s.Y2) : tKey(s.X1, s.Y1);
            return true;
        }
        return false;
    };
    std::vector<std::vector<QPointF>> chains;
    for (size_t i = first; i < end; ++i) {
        if (used[i - first]) continue;
        used[i - first] = true;
        std::deque<QPointF> chain{{segments[i].X1, segments[i].Y1}, {segments[i].X2, segments[i].Y2}};
        tKey at(segments[i].X2, segments[i].Y2), other;
        while (next(at, other)) chain.emplace_back(other.first, other.second), at = other;
        at = tKey(segments[i].X1, segments[i].Y1);
        while (next(at, other)) chain.emplace_front(other.first, other.second), at = other;
        chains.emplace_back(chain.begin(), chain.end());
    }
    return chains;
}

} // namespace

std::vector<tIsoLine> IsoLines(const QRectF& grid, const tSurvey& survey, const tSurveyView& view)
{
    std::vector<tIsoLine> lines;
    for (size_t first = 0; first < view.Segments.size();) {
        size_t end = first;
        while (end < view.Segments.size() && view.Segments[end].Level == view.Segments[first].Level)
            ++end;
        for (const std::vector<QPointF>& chain : Chains(view.Segments, first, end)) {
            QPolygonF points;
            points.reserve(qsizetype(chain.size()));
            for (const QPointF& p : chain) points << At(grid, survey, p.x(), p.y());
            lines.push_back({view.Segments[first].Level, points});
        }
        first = end;
    }
    return lines;
}

namespace {

double LineWidth(double textPx)
{
    return std::max(1.0, textPx / 8);
}

} // namespace

double IsoLineReach(double textPx)
{
    // Half the dark pen, and a pixel of antialiasing.
    return LineWidth(textPx) * 2.2 / 2 + 1;
}

void DrawIsoLines(QPainter& painter, const std::vector<tIsoLine>& lines, double textPx,
                  const QRectF& within)
{
    // Only the pieces that reach into `within`, each with one more segment at either end: the
    // joins inside are then the whole line's, and the piece's own ends lie too far out to show.
    std::vector<QPolygonF> pieces;
    if (!within.isNull()) {
        const double reach = IsoLineReach(textPx);
        const QRectF near = within.adjusted(-reach, -reach, reach, reach);
        for (const tIsoLine& line : lines) {
            const QPolygonF& p = line.Points;
            const qsizetype n = p.size();
            std::vector<bool> wanted(size_t(n), false);
            for (qsizetype k = 0; k + 1 < n; ++k) {
                const QRectF span = QRectF(p[k], p[k + 1]).normalized();
                if (span.right() < near.left() || span.left() > near.right() ||
                    span.bottom() < near.top() || span.top() > near.bottom())
                    continue;
                for (qsizetype i = std::max<qsizetype>(0, k - 1); i <= std::min(n - 1, k + 2); ++i)
                    wanted[size_t(i)] = true;
            }
            for (qsizetype i = 0; i < n;) {
                if (!wanted[size_t(i)]) {
                    ++i;
                    continue;
                }
                qsizetype j = i;
                while (j < n && wanted[size_t(j)]) ++j;
                if (j - i >= 2) pieces.push_back(p.mid(i, j - i));
                i = j;
            }
        }
    }
    // Dark under light: the lines stay visible on both ends of the colour map.
    const double width = LineWidth(textPx);
    QPen under(QColor(40, 40, 40));
    under.setWidthF(width * 2.2);
    under.setCapStyle(Qt::RoundCap);
    under.setJoinStyle(Qt::RoundJoin);
    QPen over(Qt::white);
    over.setWidthF(width);
    over.setCapStyle(Qt::RoundCap);
    over.setJoinStyle(Qt::RoundJoin);
    for (const QPen& pen : {under, over}) {
        painter.setPen(pen);
        if (within.isNull())
            for (const tIsoLine& line : lines) painter.drawPolyline(line.Points);
        else
            for (const QPolygonF& piece : pieces) painter.drawPolyline(piece);
    }
}

namespace {

// Each level labelled once, half-way along the middle piece of its longest line: between
// cell centres, where no value stands.
void DrawLevelLabels(QPainter& painter, const std::vector<tIsoLine>& lines,
                     const tPictureStyle& style)
{
    const QFont font = TextFont(style.TextPx * 0.85, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (size_t i = 0; i < lines.size();) {
        size_t longest = i, j = i;
        for (; j < lines.size() && lines[j].Level == lines[i].Level; ++j)
            if (lines[j].Points.size() > lines[longest].Points.size()) longest = j;
        const QPolygonF& points = lines[longest].Points;
        const qsizetype k = (points.size() - 1) / 2;
        const QPointF middle = (points[k] + points[k + 1]) / 2;
        const QString text = SurveyValueText(lines[i].Level, style.DecimalPoint);
        const double tw = metrics.horizontalAdvance(text) + style.TextPx * 0.4;
        const double th = metrics.height();
        const QRectF box(middle - QPointF(tw / 2, th / 2), QSizeF(tw, th));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(box, th / 4, th / 4);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
        i = j;
    }
    painter.setBrush(Qt::NoBrush);
}

void DrawLegend(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style)
{
    const double px = style.TextPx;
    const QRectF bar(grid.right() + px * 1.2, grid.top(), px * 1.3, grid.height());
    if (view.Figures.Measured > 0) {
        // The map's own stops, so the gradient is the map itself.
        QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
        for (int i = 0; i <= 8; ++i) gradient.setColorAt(i / 8.0, SurveyColour(i / 8.0));
        painter.fillRect(bar, gradient);
    } else {
        painter.fillRect(bar, kEmptyCell);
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

QImage SurveyCellColours(const tSurvey& survey, const tSurveyView& view)
{
    QImage cells(survey.Columns(), survey.Rows(), QImage::Format_RGB32);
    for (int i = 0; i < survey.CellCount(); ++i)
        cells.setPixel(survey.ColumnOf(i), survey.RowOf(i), CellColour(survey.Cell(i), view).rgb());
    return cells;
}

void DrawSurveyBase(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                    const tSurveyView& view, const tPictureStyle& style,
                    const std::vector<tIsoLine>& lines, const QRectF& within)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawCells(painter, grid, survey, view, style);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawIsoLines(painter, lines, style.TextPx, within);
}

double SurveyGridLineWidth(double textPx)
{
    return std::max(1.0, textPx / 16);
}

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
                const tSurveyView& view, const tPictureStyle& style, const tSurveyLayer* layer)
{
    const QRectF grid = SurveyGridRect(area, survey, style.TextPx);
    if (grid.isEmpty()) return;
    painter.save();
    std::vector<tIsoLine> own;
    if (layer) {
        painter.drawImage(layer->At, layer->Picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
    } else {
        own = IsoLines(grid, survey, view);
        DrawSurveyBase(painter, grid, survey, view, style, own);
    }
    DrawCellTexts(painter, grid, survey, view, style);
    DrawLevelLabels(painter, layer ? layer->Lines : own, style);
    DrawNumbers(painter, grid, survey, style);
    DrawLegend(painter, grid, survey, view, style);
    if (style.ShowCurrent && survey.Current() >= 0) {
        const double w = grid.width() / survey.Columns();
        const double h = grid.height() / survey.Rows();
        const int i = survey.Current();
        QPen pen(kCurrentFrame);
        const double width = std::clamp(std::min(w, h) / 14, 2.0, style.TextPx / 3);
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
