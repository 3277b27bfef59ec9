/*
 * Draws a measured survey as a picture: coloured cells, isolux lines, the values, row and column
 * numbers, a colour legend and a frame round the current cell. SurveyView works out the figures,
 * colour scale, levels and iso segments once per survey state. SurveyGridRect fits the grid into
 * an area by the grid's physical proportions, and DrawSurvey then paints the cells and lines,
 * dots, values, level labels, numbers, legend and current frame in that order, each layer over the
 * one before. A caller may pass a ready layer (image plus lines) so that the cells and lines are
 * not painted again. SurveyCellAt maps a point back to a cell through the same rectangle.
 */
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

// Cells that count with nothing: light grey when empty, darker grey after an overload; the
// legend's bar also uses kEmptyCell before any reading.
const QColor kEmptyCell(225, 225, 225);
const QColor kOverloadCell(150, 150, 150);
const QColor kGridLine(120, 120, 120);
// Red frame of the cell the next reading goes into, drawn last by DrawSurvey.
const QColor kCurrentFrame(220, 0, 0);

// Margins around the cells, in text heights: row numbers left, column numbers on top, the
// legend on the right.
constexpr double kLeftMargin = 2.2;
constexpr double kTopMargin = 1.6;
// The legend's bar and its numbers must fit in this band: LegendBar starts 1.2 text heights right
// of the grid and is 1.3 wide, and the numbers begin 0.5 further right.
constexpr double kLegendWidth = 7.5;

// With a text height of 20 px the bar starts 24 px right of the grid, is 26 px wide and spans the
// grid's height.
QRectF LegendBar(const QRectF& grid, double px)
{
    return QRectF(grid.right() + px * 1.2, grid.top(), px * 1.3, grid.height());
}

// Grey for a lit reading still waiting for its daylight reading, and for the scale-end marks on
// the legend.
const QColor kPendingText(90, 90, 90);

// The value's place on the colour scale; the legend treats it as a fraction of the bar's height, 0
// at the bottom.
double Scaled(const tSurveyView& view, double value)
{
    return view.Scale.At(value);
}

// A cell's colour by what it counts with; a cell whose daylight reading is still missing
// counts with nothing yet and stays grey.
QColor CellColour(const tSurvey& survey, int index, const tSurveyView& view)
{
    // Effective gives nothing for an empty or overloaded cell and for one still missing its dark
    // reading; only overloads then get the darker grey.
    if (const std::optional<double> value = survey.Effective(index))
        return SurveyColour(Scaled(view, *value));
    return survey.Cell(index).State == tSurveyCell::tState::Overload ? kOverloadCell : kEmptyCell;
}

// The pixel size is rounded and kept at least 1, so a very small size such as 0.3 still gives a
// usable font.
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
    // With the points marked the value sits below the dot, in the lower half of the cell.
    const double px = std::min(style.TextPx, h * (style.MarkPoints ? 0.3 : 0.42));
    const bool fits =
        QFontMetricsF(TextFont(px)).horizontalAdvance(QStringLiteral("8888.8")) < w - 2 &&
        px >= style.LeastCellTextPx;
    return fits ? px : 0;
}

void DrawCells(QPainter& painter, const QRectF& grid, const tSurvey& survey,
               const tSurveyView& view, const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    painter.setPen(Qt::NoPen);
    // As an image each cell is one pixel stretched over the grid without smoothing, so every cell
    // stays a sharp block; otherwise each cell is filled as its own rectangle.
    if (style.CellsAsImage) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(grid, SurveyCellColours(survey, view));
    } else {
        for (int i = 0; i < survey.CellCount(); ++i)
            painter.fillRect(QRectF(grid.left() + survey.ColumnOf(i) * w,
                                    grid.top() + survey.RowOf(i) * h, w, h),
                             CellColour(survey, i, view));
    }
    // Grid lines go over the fills: Columns + 1 vertical and Rows + 1 horizontal lines, all drawn
    // in one call.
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

// A cell's text: what it counts with; the lit reading while its daylight reading is missing;
// "OVL" for an overload; nothing for an empty cell.
QString CellText(const tSurvey& survey, int index, QChar decimalPoint)
{
    const tSurveyCell& cell = survey.Cell(index);
    if (const std::optional<double> value = survey.Effective(index))
        return SurveyValueText(*value, decimalPoint);
    // A lit reading without its daylight reading still shows its value; DrawCellTexts writes it in
    // kPendingText.
    if (cell.HasValue()) return SurveyValueText(cell.Value, decimalPoint);
    return cell.State == tSurveyCell::tState::Overload ? QStringLiteral("OVL") : QString();
}

QPointF CellCentre(const QRectF& grid, const tSurvey& survey, int index)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    return {grid.left() + (survey.ColumnOf(index) + 0.5) * w,
            grid.top() + (survey.RowOf(index) + 0.5) * h};
}

// A point's dot: small in a small cell, never larger than a quarter of the text height.
double DotRadius(const QRectF& grid, const tSurvey& survey, const tPictureStyle& style)
{
    // Example: cells 80 × 60 px and TextPx 16 give min(60 × 0.05 = 3, 4) = 3 px.
    return std::min(std::min(grid.width() / survey.Columns(), grid.height() / survey.Rows()) * 0.05,
                    style.TextPx / 4);
}

// The box of a text of this size at a cell: centred, or just below the point's dot.
QRectF TextBox(const QRectF& grid, const tSurvey& survey, int index, const tPictureStyle& style,
               QSizeF size)
{
    const QPointF centre = CellCentre(grid, survey, index);
    // With points marked the box's top lies 1.5 dot radii below the centre, leaving half a radius
    // between the dot and the text.
    const double top = style.MarkPoints ? centre.y() + DotRadius(grid, survey, style) * 1.5
                                        : centre.y() - size.height() / 2;
    return QRectF(centre.x() - size.width() / 2, top, size.width(), size.height());
}

// The values over the isolux lines, each on a patch of its cell's colour: a line through a
// cell centre (a value right on a level) must not strike the value out.
void DrawCellTexts(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                   const tSurveyView& view, const tPictureStyle& style)
{
    // 0 means the cells are too small for any value, and none is written.
    const double px = CellTextPx(grid, survey, style);
    if (px <= 0) return;
    const QFont font = TextFont(px);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (int i = 0; i < survey.CellCount(); ++i) {
        const QString text = CellText(survey, i, style.DecimalPoint);
        if (text.isEmpty()) continue;
        // The patch is 0.2 text heights wider than the text on each side.
        const QSizeF size(metrics.horizontalAdvance(text) + px * 0.4, metrics.height());
        const QRectF box = TextBox(grid, survey, i, style, size);
        painter.fillRect(box, CellColour(survey, i, view));
        const std::optional<double> value = survey.Effective(i);
        // Counted values take the scale's text colour for their own colour; a pending lit value is
        // grey; anything else (only "OVL" reaches here) is white on the overload grey.
        painter.setPen(value ? SurveyTextColour(Scaled(view, *value))
                             : survey.Cell(i).HasValue() ? kPendingText : QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void DrawPoints(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style)
{
    // Every cell gets a dot, empty ones too: black where the cell counts with nothing yet.
    const double r = DotRadius(grid, survey, style);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < survey.CellCount(); ++i) {
        const std::optional<double> value = survey.Effective(i);
        painter.setBrush(value ? SurveyTextColour(Scaled(view, *value)) : QColor(Qt::black));
        painter.drawEllipse(CellCentre(grid, survey, i), r, r);
    }
    painter.setBrush(Qt::NoBrush);
}

void DrawNumbers(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                 const tPictureStyle& style)
{
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    const QFont font = TextFont(style.TextPx * 0.8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Columns are numbered every kx-th so two numbers never touch. Example: "88" 18 px wide in 12
    // px cells gives kx = ceil(20 / 12) = 2, so 1, 3, 5, ...; TextPx 16 over 10 px rows gives ky =
    // 2.
    const double digitWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("88"));
    // Every k-th number, so that they never run into each other.
    const int kx = std::max(1, int(std::ceil((digitWidth + 2) / w)));
    const int ky = std::max(1, int(std::ceil(style.TextPx / h)));
    // Column numbers are centred over their column in the top margin band.
    for (int c = 0; c < survey.Columns(); c += kx)
        painter.drawText(QRectF(grid.left() + c * w, grid.top() - style.TextPx * kTopMargin, w,
                                style.TextPx * kTopMargin),
                         Qt::AlignCenter, QString::number(c + 1));
    // Row numbers are right-aligned in the left margin, 0.3 text heights short of the grid.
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
    // Ends are keyed by exact coordinates, so only segments whose ends are equal doubles join;
    // each end lists every segment touching it within [first, end).
    std::map<tKey, std::vector<size_t>> ends;
    for (size_t i = first; i < end; ++i) {
        ends[{segments[i].X1, segments[i].Y1}].push_back(i);
        ends[{segments[i].X2, segments[i].Y2}].push_back(i);
    }
    // Indexed from `first`: segment i is used[i - first].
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
        // Each chain grows from its seed segment, forward from its second end, then backward from
        // its first. A loop of segments p0-p1, p1-p2, p2-p0 gives p0, p1, p2, p0: the backward
        // pass then finds every segment used, and the polyline closes.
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

// Runs of consecutive segments with equal Level are taken as one level's segments; each run's
// chains become that level's lines, mapped from grid units to pixels.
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

// Example: TextPx 24 gives a 3 px white line over a 6.6 px dark one; it is never under 1 px.
double LineWidth(double textPx)
{
    return std::max(1.0, textPx / 8);
}

} // namespace

// With a 3 px line this is 3.3 + 1 = 4.3 px.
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
    // A null `within` draws every line whole; otherwise only the pieces near it are collected.
    if (!within.isNull()) {
        const double reach = IsoLineReach(textPx);
        // Widened by the pen's reach, so a stroke whose edge paints into `within` counts although
        // its centre line lies outside.
        const QRectF near = within.adjusted(-reach, -reach, reach, reach);
        for (const tIsoLine& line : lines) {
            const QPolygonF& p = line.Points;
            const qsizetype n = p.size();
            std::vector<bool> wanted(size_t(n), false);
            for (qsizetype k = 0; k + 1 < n; ++k) {
                // A segment's bounding box is tested, which may take in a segment that only passes
                // near `within`; that costs a little drawing and loses nothing.
                const QRectF span = QRectF(p[k], p[k + 1]).normalized();
                if (span.right() < near.left() || span.left() > near.right() ||
                    span.bottom() < near.top() || span.top() > near.bottom())
                    continue;
                // A hit on segment k marks points k - 1 to k + 2. With 10 points and a hit on 4–5,
                // points 3 to 6 form a piece of three segments.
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
                // A run of one point would draw nothing and is dropped.
                if (j - i >= 2) pieces.push_back(p.mid(i, j - i));
                i = j;
            }
        }
    }
    // Dark under light: the lines stay visible on both ends of the colour map.
    const double width = LineWidth(textPx);
    // All dark strokes go down before any white one, so one line's dark pen never covers another
    // line's white where they meet.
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

void DrawLevelLabels(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                     const std::vector<tIsoLine>& lines, const tPictureStyle& style)
{
    // Bold at 0.85 of the text height, the font LevelLabels measured the boxes with, so each label
    // fits its box.
    const QFont font = TextFont(style.TextPx * 0.85, true);
    painter.setFont(font);
    for (const tLevelLabel& label : LevelLabels(grid, survey, style, lines)) {
        const double th = label.Box.height();
        painter.setPen(Qt::NoPen);
        // A mostly opaque white rounded patch keeps the label readable over lines and cell
        // colours.
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(label.Box, th / 4, th / 4);
        painter.setPen(Qt::black);
        painter.drawText(label.Box, Qt::AlignCenter,
                         SurveyValueText(label.Level, style.DecimalPoint));
    }
    painter.setBrush(Qt::NoBrush);
}

} // namespace

QImage SurveyCellColours(const tSurvey& survey, const tSurveyView& view)
{
    // One pixel per cell at its column and row, as DrawCells stretches it over the grid.
    QImage cells(survey.Columns(), survey.Rows(), QImage::Format_RGB32);
    for (int i = 0; i < survey.CellCount(); ++i)
        cells.setPixel(survey.ColumnOf(i), survey.RowOf(i), CellColour(survey, i, view).rgb());
    return cells;
}

void DrawSurveyBase(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                    const tSurveyView& view, const tPictureStyle& style,
                    const std::vector<tIsoLine>& lines, const QRectF& within)
{
    // Cells without antialiasing keep their edges crisp and unblended; the iso lines are drawn
    // with it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawCells(painter, grid, survey, view, style);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawIsoLines(painter, lines, style.TextPx, within);
}

double SurveyGridLineWidth(double textPx)
{
    // Example: TextPx 32 gives 2 px grid lines, half the iso lines' width.
    return std::max(1.0, textPx / 16);
}

tSurveyView SurveyView(const tSurvey& survey)
{
    tSurveyView view;
    view.Figures = SurveyFigures(survey);
    // The colour scale is set only once something is measured; levels and segments only when
    // HasMeasuredSquare holds, else the view has none and no iso lines are drawn.
    if (view.Figures.Measured > 0)
        view.Scale = SurveyColourScale(view.Figures.Min, view.Figures.Max, view.Figures.Mean);
    if (HasMeasuredSquare(survey)) {
        view.Levels = IsoLevels(view.Figures.Min, view.Figures.Max);
        view.Segments = IsoSegments(survey, view.Levels);
    }
    return view;
}

QString SurveyValueText(double value, QChar decimalPoint)
{
    const double a = std::fabs(value);
    // The sign is ignored for the choice: 523.4 gives "523", 45.67 "45.7", 3.456 "3.46".
    const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : 2;
    return ValueNumber(value, decimals, decimalPoint);
}

QRectF SurveyGridRect(const QRectF& area, const tSurvey& survey, double textPx)
{
    // Below the grid room for the lower half of the scale's last number, its comma included.
    const QRectF room = area.adjusted(textPx * kLeftMargin, textPx * kTopMargin,
                                      -textPx * kLegendWidth, -textPx * 0.7);
    // When the margins take up the whole area the grid is an empty rectangle at the room's corner,
    // and the drawing functions then do nothing.
    if (room.width() <= 0 || room.height() <= 0) return QRectF(room.topLeft(), QSizeF(0, 0));
    const double wide = survey.Columns() * survey.Setup().SpacingX;
    // The grid keeps the survey's physical proportions. In a 500 × 400 px room, 10 × 2 cells of 1
    // m give 500 × 100 px; 2 × 20 cells give h = 5000, limited to 400 with w = 40.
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
    // Points outside the grid, or any point when the grid has no size, hit no cell.
    if (grid.isEmpty() || !grid.contains(point)) return -1;
    // A point on the right or bottom edge would compute Columns or Rows; the min keeps it in the
    // last cell.
    const int column = std::min(survey.Columns() - 1,
                                int((point.x() - grid.left()) / grid.width() * survey.Columns()));
    const int row =
        std::min(survey.Rows() - 1, int((point.y() - grid.top()) / grid.height() * survey.Rows()));
    return survey.IndexOf(row, column);
}

std::vector<QRectF> SurveyValueBoxes(const QRectF& grid, const tSurvey& survey,
                                     const tPictureStyle& style)
{
    // A point's dot belongs to its value; where the cells are too small for values the dots
    // alone would leave a label no place, and a label over a dot hides no figure.
    const double px = CellTextPx(grid, survey, style);
    std::vector<QRectF> boxes;
    // No values drawn: an empty list, which LevelLabels' check then skips.
    if (px <= 0) return boxes;
    boxes.resize(size_t(survey.CellCount()));
    const QFontMetricsF metrics(TextFont(px));
    const double r = DotRadius(grid, survey, style);
    for (int i = 0; i < survey.CellCount(); ++i) {
        QRectF box;
        const QString text = CellText(survey, i, style.DecimalPoint);
        if (!text.isEmpty())
            box = TextBox(grid, survey, i, style,
                          QSizeF(metrics.horizontalAdvance(text) + px * 0.4, metrics.height()));
        // The dot joins its value's box; a cell with neither keeps an empty box.
        if (style.MarkPoints) {
            const QPointF c = CellCentre(grid, survey, i);
            box |= QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
        }
        boxes[size_t(i)] = box;
    }
    return boxes;
}

std::vector<tLevelLabel> LevelLabels(const QRectF& grid, const tSurvey& survey,
                                     const tPictureStyle& style, const std::vector<tIsoLine>& lines)
{
    std::vector<tLevelLabel> labels;
    // No lines or no grid: no labels.
    if (lines.empty() || grid.isEmpty()) return labels;
    const QFontMetricsF metrics(TextFont(style.TextPx * 0.85, true));
    const std::vector<QRectF> values = SurveyValueBoxes(grid, survey, style);
    const double w = grid.width() / survey.Columns();
    const double h = grid.height() / survey.Rows();
    // A value's box lies within its cell, so only the cells under a label and their
    // neighbours can hold one it meets.
    const auto free = [&](const QRectF& box) {
        if (!grid.contains(box)) return false;
        for (const tLevelLabel& other : labels)
            if (other.Box.intersects(box)) return false;
        if (values.empty()) return true;
        // Example: 50 px cells and a box starting 120 px into the grid give floor(2.4) - 1 =
        // column 1 as the first checked.
        const int c0 = std::max(0, int(std::floor((box.left() - grid.left()) / w)) - 1);
        const int c1 = std::min(survey.Columns() - 1, int((box.right() - grid.left()) / w) + 1);
        const int r0 = std::max(0, int(std::floor((box.top() - grid.top()) / h)) - 1);
        const int r1 = std::min(survey.Rows() - 1, int((box.bottom() - grid.top()) / h) + 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (values[size_t(survey.IndexOf(r, c))].intersects(box)) return false;
        return true;
    };
    // Lines come grouped by level, as IsoLines emits them; each level gets at most one label.
    for (size_t i = 0; i < lines.size();) {
        const double level = lines[i].Level;
        size_t end = i;
        while (end < lines.size() && lines[end].Level == level) ++end;
        // The longest lines first, on each the places nearest its middle first: the points
        // where it crosses between two cells and the middles of its pieces.
        std::vector<size_t> order;
        for (size_t j = i; j < end; ++j) order.push_back(j);
        // Lines with more points come first; stable_sort keeps ties in their given order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return lines[a].Points.size() > lines[b].Points.size();
        });
        const QString text = SurveyValueText(level, style.DecimalPoint);
        const QSizeF size(metrics.horizontalAdvance(text) + style.TextPx * 0.4, metrics.height());
        bool placed = false;
        for (size_t j = 0; j < order.size() && !placed; ++j) {
            const QPolygonF& p = lines[order[j]].Points;
            // Example: 4 points give 7 places and middle 3, tried in the order 3, 4, 2, 5, 1, 6,
            // 0; step 7 gives 7, which is out of range and skipped.
            const qsizetype places = 2 * p.size() - 1; // even: a point, odd: a piece's middle
            const qsizetype middle = places / 2;
            for (qsizetype step = 0; step <= places && !placed; ++step) {
                const qsizetype at = middle + (step % 2 ? (step + 1) / 2 : -step / 2);
                if (at < 0 || at >= places) continue;
                // An odd place is the middle of the segment from point at / 2 to the next one.
                const QPointF point = at % 2 ? (p[at / 2] + p[at / 2 + 1]) / 2 : p[at / 2];
                const QRectF box(point - QPointF(size.width() / 2, size.height() / 2), size);
                // A level where no place on any of its lines is free stays without a label.
                if (!free(box)) continue;
                labels.push_back({level, box});
                placed = true;
            }
        }
        i = end;
    }
    return labels;
}

void DrawSurveyCells(QPainter& painter, const QRectF& grid, const tSurvey& survey,
                     const tSurveyView& view, const tPictureStyle& style)
{
    // Draws cells, lines, dots, values and level labels only, without margins, legend or current
    // frame.
    if (grid.isEmpty()) return;
    painter.save();
    const std::vector<tIsoLine> lines = IsoLines(grid, survey, view);
    DrawSurveyBase(painter, grid, survey, view, style, lines);
    if (style.MarkPoints) DrawPoints(painter, grid, survey, view, style);
    DrawCellTexts(painter, grid, survey, view, style);
    DrawLevelLabels(painter, grid, survey, lines, style);
    painter.restore();
}

void DrawSurveyLegend(QPainter& painter, const QRectF& bar, const tSurvey& survey,
                      const tSurveyView& view, const tPictureStyle& style)
{
    const double px = style.TextPx;
    painter.save();
    // The bar shows the colour map from bottom (0) to top (1) through nine stops; with no reading
    // it stays empty grey.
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
    // The unit stands above the bar, in the top margin band.
    const QString unit = UnitSuffix(survey.Setup().Unit).trimmed();
    painter.drawText(QRectF(bar.left() - px, bar.top() - px * kTopMargin, px * 6, px * kTopMargin),
                     Qt::AlignLeft | Qt::AlignVCenter, unit);
    // No reading: only the empty bar and the unit.
    if (view.Figures.Measured == 0) {
        painter.restore();
        return;
    }
    const tSurveyFigures& f = view.Figures;
    // The extremes first, then the scale's ends, then the levels; a mark too close to one
    // written before would overwrite its number and is left out.
    std::vector<double> taken;
    // A mark lies where its value falls on the scale and is left out within 1.1 text heights of
    // one already written. Example: a 300 px bar at TextPx 16 puts Max at the top; a level at 0.97
    // lies 9 px below it, under 17.6 px, and is not written.
    const auto mark = [&](double value, bool bold, const QColor& colour) {
        const double y = bar.bottom() - Scaled(view, value) * bar.height();
        for (const double other : taken)
            if (std::fabs(other - y) < px * 1.1) return;
        taken.push_back(y);
        painter.setPen(colour);
        painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + px * 0.4, y));
        painter.setFont(TextFont(px * 0.85, bold));
        painter.drawText(QRectF(bar.right() + px * 0.5, y - px, px * 5, px * 2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         SurveyValueText(value, style.DecimalPoint));
    };
    mark(f.Max, true, Qt::black);
    mark(f.Min, true, Qt::black);
    // The scale's ends are marked only when the scale spans a range; with High equal to Low they
    // would stand on the extremes.
    if (view.Scale.High > view.Scale.Low) {
        mark(view.Scale.High, false, kPendingText);
        mark(view.Scale.Low, false, kPendingText);
    }
    for (const double level : view.Levels) mark(level, false, Qt::black);
    painter.restore();
}

void DrawSurvey(QPainter& painter, const QRectF& area, const tSurvey& survey,
                const tSurveyView& view, const tPictureStyle& style, const tSurveyLayer* layer)
{
    const QRectF grid = SurveyGridRect(area, survey, style.TextPx);
    if (grid.isEmpty()) return;
    painter.save();
    std::vector<tIsoLine> own;
    // A ready layer stands in for the cells and lines, drawn at its own position; antialiasing is
    // switched on here as DrawSurveyBase would have done, and the layer's lines place the labels.
    if (layer) {
        painter.drawImage(layer->At, layer->Picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
    } else {
        own = IsoLines(grid, survey, view);
        DrawSurveyBase(painter, grid, survey, view, style, own);
    }
    if (style.MarkPoints) DrawPoints(painter, grid, survey, view, style);
    DrawCellTexts(painter, grid, survey, view, style);
    DrawLevelLabels(painter, grid, survey, layer ? layer->Lines : own, style);
    DrawNumbers(painter, grid, survey, style);
    DrawSurveyLegend(painter, LegendBar(grid, style.TextPx), survey, view, style);
    // The current frame is drawn only when asked for and while some cell is still waiting for a
    // reading.
    if (style.ShowCurrent && survey.Current() >= 0) {
        const double w = grid.width() / survey.Columns();
        const double h = grid.height() / survey.Rows();
        const int i = survey.Current();
        QPen pen(kCurrentFrame);
        // Example: cells 70 × 42 px give 42 / 14 = 3 px, within 2 and TextPx / 3 (6 at TextPx 18).
        const double width = std::clamp(std::min(w, h) / 14, 2.0, style.TextPx / 3);
        pen.setWidthF(width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The rectangle is inset by half the pen width so the whole frame lies inside the cell and
        // does not cover its neighbours.
        painter.drawRect(QRectF(grid.left() + survey.ColumnOf(i) * w, grid.top() + survey.RowOf(i) * h,
                                w, h)
                             .adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    painter.restore();
}
