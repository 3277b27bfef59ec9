/*
 * Builds PDF reports on A4 pages at 300 dpi. ReportPdf runs one layout function twice over a
 * tReportWriter: first without a painter, only to count pages, then with a painter, so the footer
 * can say "page X of Y". The writer keeps a running Y in device pixels. Ensure starts a new page
 * when a block would pass Bottom, and the footer is drawn at each page break and at Finish. The
 * helpers lay out tables, caption–value pairs, notes, a scaled survey plan with metre axes and a
 * legend, and value grids split into column blocks; the rest turn stamps, dates and verdicts into
 * text.
 */
#include "ui/reportpages.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace {

// Every millimetre size is turned into device pixels through Mm, derived from this: 300 / 25.4 ≈
// 11.81 px per mm.
constexpr int kDpi = 300;
const QColor kRule(200, 200, 200);
const QColor kHatch(150, 150, 150);

// Both passes must set up the page the same way, or the page breaks counted in the first pass
// would not match those drawn in the second.
void SetUp(QPdfWriter& pdf, const QString& title)
{
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter));
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Quirrel2"));
}

} // namespace

QFont ReportFont(double pt, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pt);
    font.setBold(bold);
    return font;
}

// Bottom leaves 9 mm for the footer: its text starts 6 mm above the page's bottom and its rule 1
// mm higher still.
tReportWriter::tReportWriter(QPdfWriter& pdf, QPainter* painter, int pages, const QString& footer)
    : FPdf(pdf), FPainter(painter), FPages(pages), FFooter(footer)
{
    Width = pdf.width();
    Mm = kDpi / 25.4;
    Bottom = pdf.height() - 9 * Mm; // above the footer's line
}

// Measures wrapped text in a box too tall to clip it. The metrics come from the PDF device, so
// heights match the drawn text at 300 dpi.
double tReportWriter::Height(const QString& text, const QFont& font, double width) const
{
    return QFontMetricsF(font, &FPdf)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text)
        .height();
}

double tReportWriter::LineHeight(const QFont& font) const
{
    return QFontMetricsF(font, &FPdf).height();
}

double tReportWriter::TextWidth(const QString& text, const QFont& font) const
{
    return QFontMetricsF(font, &FPdf).horizontalAdvance(text);
}

// Does nothing in the counting pass, so layout code can call it in both passes alike.
void tReportWriter::Draw(const QRectF& box, const QString& text, const QFont& font, int flags,
                         const QColor& colour)
{
    if (!FPainter) return;
    FPainter->setFont(font);
    FPainter->setPen(colour);
    FPainter->drawText(box, flags, text);
}

// Ensure comes before drawing, so a paragraph that does not fit starts on the next page; the gap
// after it is given in mm.
void tReportWriter::Paragraph(const QString& text, const QFont& font, double afterMm,
                              const QColor& colour)
{
    const double h = Height(text, font, Width);
    Ensure(h);
    Draw(QRectF(0, Y, Width, h), text, font, Qt::AlignLeft | Qt::TextWordWrap, colour);
    Y += h + afterMm * Mm;
}

void tReportWriter::Rule(double y)
{
    if (!FPainter) return;
    QPen pen(kRule);
    pen.setWidthF(0.2 * Mm);
    FPainter->setPen(pen);
    FPainter->drawLine(QPointF(0, y), QPointF(Width, y));
}

// Y > 0 stops a block taller than a page from breaking again and again: at the top of a page it is
// drawn anyway and runs over.
void tReportWriter::Ensure(double height)
{
    if (Y > 0 && Y + height > Bottom) NewPage();
}

// The footer belongs to the page being left. Only the drawing pass starts a real PDF page, but
// both passes count Page, so the first pass ends with the total.
void tReportWriter::NewPage()
{
    Footer();
    if (FPainter) FPdf.newPage();
    ++Page;
    Y = 0;
}

// Must come once after the layout: it draws the last page's footer, and the first pass reads Page
// afterwards.
void tReportWriter::Finish()
{
    Footer();
}

// The page number is right-aligned. The footer text is elided to end 2 mm before it, so the two
// never overlap.
void tReportWriter::Footer()
{
    if (!FPainter) return;
    const QFont font = ReportFont(8);
    const double top = FPdf.height() - 6 * Mm;
    Rule(top - 1 * Mm);
    const QString page =
        Msg("surveyPageMsg", QStringLiteral("Seite %1 von %2")).arg(Page).arg(FPages);
    const double pageWidth = TextWidth(page, font) + 2 * Mm;
    Draw(QRectF(0, top, Width - pageWidth, 5 * Mm),
         QFontMetricsF(font, &FPdf).elidedText(FFooter, Qt::ElideRight, Width - pageWidth), font,
         Qt::AlignLeft | Qt::AlignVCenter, Qt::darkGray);
    Draw(QRectF(0, top, Width, 5 * Mm), page, font, Qt::AlignRight | Qt::AlignVCenter,
         Qt::darkGray);
}

// The footer is the title followed by the site and room that are not blank, each with its
// whitespace simplified. The layout must do the same thing in both runs: the page count from the
// first run is the "of N" of the second.
QByteArray ReportPdf(const QString& title, const QString& site, const QString& room,
                     const std::function<void(tReportWriter&)>& layout)
{
    QStringList place;
    for (const QString& part : {site, room})
        if (!part.trimmed().isEmpty()) place << part.simplified();
    const QString footer =
        place.isEmpty() ? title : title + QStringLiteral(" – ") + place.join(QStringLiteral(", "));

    // First without drawing, to know how many pages there are.
    int pages = 0;
    {
        // The counting pass writes into a buffer that is thrown away.
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&none);
        SetUp(pdf, footer);
        tReportWriter w(pdf, nullptr, 0, footer);
        layout(w);
        w.Finish();
        pages = w.Page;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        SetUp(pdf, footer);
        QPainter painter(&pdf);
        tReportWriter w(pdf, &painter, pages, footer);
        layout(w);
        w.Finish();
    }
    return buffer.data();
}

// shares are column widths as fractions of Width; cells beyond them are dropped. A row is as tall
// as its tallest wrapped cell, at least one line, plus 1 mm of padding above and below. The header
// is bold on a shaded fill. A row's last cell takes its colour from lastColour.
void ReportTable(tReportWriter& w, const std::vector<double>& shares, const QStringList& head,
                 const std::vector<QStringList>& rows, const std::vector<QColor>& lastColour)
{
    const QFont text = ReportFont(9);
    const QFont bold = ReportFont(9, true);
    const double pad = 1 * w.Mm;
    const auto row = [&](const QStringList& cells, const QFont& font, const QColor& lastInk,
                         bool shaded) {
        // The last cell turns bold only when its ink is not black, as with a met or failed
        // verdict.
        const auto fontOf = [&](qsizetype c) {
            return c + 1 == cells.size() && lastInk != Qt::black ? bold : font;
        };
        double height = w.LineHeight(font);
        for (qsizetype c = 0; c < cells.size() && c < qsizetype(shares.size()); ++c)
            height = std::max(height,
                              w.Height(cells[c], fontOf(c), shares[size_t(c)] * w.Width - 2 * pad));
        height += 2 * pad;
        // The break comes before the shading, so the fill and the cells land on the same page.
        w.Ensure(height);
        if (shaded && w.Drawing())
            w.Painter().fillRect(QRectF(0, w.Y, w.Width, height), kReportHeadFill);
        double x = 0;
        for (qsizetype c = 0; c < cells.size() && c < qsizetype(shares.size()); ++c) {
            const double cw = shares[size_t(c)] * w.Width;
            const bool last = c + 1 == cells.size();
            w.Draw(QRectF(x + pad, w.Y + pad, cw - 2 * pad, height - 2 * pad), cells[c], fontOf(c),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   last ? lastInk : QColor(Qt::black));
            x += cw;
        }
        w.Y += height;
        w.Rule(w.Y);
    };
    if (!head.isEmpty()) row(head, bold, Qt::black, true);
    for (size_t r = 0; r < rows.size(); ++r)
        row(rows[r], text, r < lastColour.size() ? lastColour[r] : QColor(Qt::black), false);
}

// Captions take 34% of the width in grey and do not wrap; the value wraps in the rest and sets the
// row height.
void ReportPairs(tReportWriter& w, const QString& title,
                 const QList<QPair<QString, QString>>& pairs)
{
    const QFont head = ReportFont(10.5, true);
    const QFont text = ReportFont(9.5);
    const double captionWidth = w.Width * 0.34;
    // Asks for 2.5 heading lines, so a heading is not left alone at the bottom of a page.
    w.Ensure(w.LineHeight(head) * 2.5);
    w.Paragraph(title, head, 1);
    for (const auto& pair : pairs) {
        const double h =
            std::max(w.LineHeight(text), w.Height(pair.second, text, w.Width - captionWidth));
        w.Ensure(h);
        w.Draw(QRectF(0, w.Y, captionWidth, h), pair.first, text, Qt::AlignLeft | Qt::AlignTop,
               Qt::darkGray);
        w.Draw(QRectF(captionWidth, w.Y, w.Width - captionWidth, h), pair.second, text,
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        w.Y += h + 0.8 * w.Mm;
    }
    w.Y += 2.5 * w.Mm;
}

void ReportNotes(tReportWriter& w, const QString& notes)
{
    // Blank notes leave no heading behind.
    if (notes.trimmed().isEmpty()) return;
    w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 2.5);
    w.Paragraph(Msg("surveyRecNotesMsg", QStringLiteral("Bemerkungen")), ReportFont(10.5, true), 1);
    w.Paragraph(notes.trimmed(), ReportFont(9.5), 4);
}

// Without a verdict the colour is black, which ReportTable draws without bold.
QColor ReportMetColour(const std::optional<bool>& met)
{
    return met ? (*met ? kReportMet : kReportNotMet) : QColor(Qt::black);
}

// Reserves 28 mm on the right for the legend, 10 mm on the left and 7 mm on top for the axis
// numbers. One scale serves both axes, so the plan keeps its proportions. Example: room 150×100
// mm, area 20×10 m gives min(7.5, 10) = 7.5 mm per metre and an outline of 150×75 mm.
tReportPlan ReportPlanGeometry(const tReportWriter& w, const QRectF& box, const tSurvey& grid)
{
    const double mm = w.Mm;
    const double right = 28 * mm;              // the legend
    const double left = 10 * mm, top = 7 * mm; // the axes' numbers
    const QRectF room(box.left() + left, box.top() + top, box.width() - left - right,
                      box.height() - top - 1 * mm);
    const double length = grid.AreaLength();
    const double width = grid.AreaWidth();
    tReportPlan g;
    // The negated comparisons also reject NaN sizes; Ok then stays false.
    if (!(length > 0) || !(width > 0) || room.width() <= 0 || room.height() <= 0) return g;
    g.Ok = true;
    g.Scale = std::min(room.width() / length, room.height() / width);
    g.Outline = QRectF(room.left(), room.top(), length * g.Scale, width * g.Scale);
    const tSurveySetup& s = grid.Setup();
    // The field of points starts one band in from the area's corner and spans the grid's columns
    // and rows at their spacing.
    g.Field = QRectF(g.At(s.Band, s.Band),
                     g.At(s.Band + grid.Columns() * s.SpacingX, s.Band + grid.Rows() * s.SpacingY));
    return g;
}

tPictureStyle ReportPlanStyle(const tReportWriter& w, QChar point)
{
    tPictureStyle style;
    style.TextPx = 2.6 * w.Mm;
    style.DecimalPoint = point;
    style.ShowCurrent = false;
    style.MarkPoints = true;
    style.LeastCellTextPx = 1.6 * w.Mm; // about 4.5 pt
    return style;
}

// Also sets the font and pen that ReportTick draws with. The step is the smallest of 5, 2 or 1
// times a power of ten that is at least 1.6 label widths in metres. Example: least 1.3 m gives
// magnitude 1; 5 and 2 fit, 1 does not, so the step is 2.
tReportAxis ReportAxis(tReportWriter& w, double scale)
{
    const QFont font = ReportFont(7.5);
    QPainter& painter = w.Painter();
    painter.setFont(font);
    QPen tick(Qt::black);
    tick.setWidthF(0.2 * w.Mm);
    painter.setPen(tick);
    tReportAxis axis;
    const double least = w.TextWidth(QStringLiteral("88,8"), font) * 1.6 / scale;
    if (least > 0) {
        // If none of 5, 2 or 1 reaches least (e.g. 0.7 m: 0.5, 0.2, 0.1), the step stays ten times
        // the magnitude, 1.
        const double magnitude = std::pow(10.0, std::floor(std::log10(least)));
        axis.Step = 10 * magnitude;
        for (const double nice : {5.0, 2.0, 1.0})
            if (nice * magnitude >= least) axis.Step = nice * magnitude;
    }
    axis.Decimals = axis.Step >= 1 ? 0 : axis.Step >= 0.1 ? 1 : 2;
    return axis;
}

// A top tick points up 1.2 mm with its number centred above it. A left tick points left, with its
// number right-aligned ending 1.7 mm left of the point.
void ReportTick(tReportWriter& w, QPointF p, const QString& number, bool top)
{
    QPainter& painter = w.Painter();
    const double mm = w.Mm;
    if (top) {
        painter.drawLine(p, p - QPointF(0, 1.2 * mm));
        painter.drawText(QRectF(p.x() - 8 * mm, p.y() - 5.5 * mm, 16 * mm, 4 * mm), Qt::AlignCenter,
                         number);
    } else {
        painter.drawLine(p, p - QPointF(1.2 * mm, 0));
        painter.drawText(QRectF(p.x() - 10 * mm, p.y() - 2 * mm, 8.3 * mm, 4 * mm),
                         Qt::AlignRight | Qt::AlignVCenter, number);
    }
}

// The unit stands above and left of the corner where the two axes meet.
void ReportAxisUnit(tReportWriter& w, QPointF corner)
{
    const double mm = w.Mm;
    w.Painter().drawText(QRectF(corner.x() - 10 * mm, corner.y() - 5.5 * mm, 6 * mm, 4 * mm),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("m"));
}

// Returns the legend bar's rectangle, or an empty one when the plan has no geometry. The painter's
// state is restored before returning.
QRectF DrawReportPlan(tReportWriter& w, const QRectF& box, const tSurvey& grid,
                      const tSurveyView& view, QChar point, double belowLegend)
{
    const tReportPlan g = ReportPlanGeometry(w, box, grid);
    if (!g.Ok) return {};
    QPainter& painter = w.Painter();
    const double mm = w.Mm;
    painter.save();
    // The band: hatched between the outline and the points' field.
    if (grid.Setup().Band > 0) {
        // Hatches the whole outline, then paints the field white, so only the band stays hatched.
        painter.fillRect(g.Outline, QBrush(kHatch, Qt::BDiagPattern));
        painter.fillRect(g.Field.intersected(g.Outline), Qt::white);
    }
    const tPictureStyle style = ReportPlanStyle(w, point);
    DrawSurveyCells(painter, g.Field, grid, view, style);
    QPen edge(Qt::black);
    edge.setWidthF(0.35 * mm);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(g.Outline);

    // Axes along the top and the left side, in metres from the corner.
    const tReportAxis axis = ReportAxis(w, g.Scale);
    const double step = axis.Step;
    // The small tolerance keeps the last tick, at the area's full length, from being lost to
    // rounding, e.g. 3 × 0.1 against 0.3.
    for (int i = 0; i * step <= grid.AreaLength() + step * 1e-6; ++i)
        ReportTick(w, g.At(i * step, 0), ValueNumber(i * step, axis.Decimals, point), true);
    for (int i = 0; i * step <= grid.AreaWidth() + step * 1e-6; ++i)
        ReportTick(w, g.At(0, i * step), ValueNumber(i * step, axis.Decimals, point), false);
    ReportAxisUnit(w, g.Outline.topLeft());

    // The legend at least as tall as to space its numbers.
    const QRectF bar(g.Outline.right() + 9 * mm, g.Outline.top(), 3.5 * mm,
                     std::min(std::max(g.Outline.height(), 45 * mm),
                              box.bottom() - g.Outline.top() - belowLegend));
    tPictureStyle legend = style;
    legend.TextPx = 2.8 * mm;
    DrawSurveyLegend(painter, bar, grid, view, legend);
    painter.restore();
    return bar;
}

QFont ReportValueFont(bool bold)
{
    return ReportFont(7, bold);
}

double ReportValueRowHeight(const tReportWriter& w)
{
    return w.LineHeight(ReportValueFont()) * 1.4;
}

// Columns are split into blocks as wide as the page allows: a 9 mm row-number column, then 12 mm
// per column. On 174 mm that is 13 columns, and never fewer than one. Each block asks for four
// rows before its header and repeats the header after every page break. A rule follows every
// ruleEvery rows, except after the last.
void ReportValueTables(tReportWriter& w, int rows, int columns,
                       const std::function<QString(int row, int column)>& text, int ruleEvery)
{
    const QFont font = ReportValueFont();
    const QFont bold = ReportValueFont(true);
    const double rowHeight = ReportValueRowHeight(w);
    const double first = 9 * w.Mm;
    const double cellWidth = 12 * w.Mm;
    const int perBlock = std::max(1, int((w.Width - first) / cellWidth));
    for (int from = 0; from < columns; from += perBlock) {
        const int to = std::min(columns, from + perBlock);
        const auto head = [&] {
            if (w.Drawing())
                w.Painter().fillRect(QRectF(0, w.Y, first + (to - from) * cellWidth, rowHeight),
                                     kReportHeadFill);
            for (int c = from; c < to; ++c)
                w.Draw(QRectF(first + (c - from) * cellWidth, w.Y, cellWidth - 1 * w.Mm, rowHeight),
                       QString::number(c + 1), bold, Qt::AlignRight | Qt::AlignVCenter);
            w.Y += rowHeight;
        };
        w.Ensure(rowHeight * 4);
        head();
        for (int r = 0; r < rows; ++r) {
            if (w.Y + rowHeight > w.Bottom) {
                w.NewPage();
                head();
            }
            w.Draw(QRectF(0, w.Y, first - 1 * w.Mm, rowHeight), QString::number(r + 1), bold,
                   Qt::AlignRight | Qt::AlignVCenter);
            for (int c = from; c < to; ++c)
                w.Draw(QRectF(first + (c - from) * cellWidth, w.Y, cellWidth - 1 * w.Mm, rowHeight),
                       text(r, c), font, Qt::AlignRight | Qt::AlignVCenter);
            w.Y += rowHeight;
            if (ruleEvery > 0 && (r + 1) % ruleEvery == 0 && r + 1 < rows) w.Rule(w.Y);
        }
        w.Y += 3 * w.Mm;
    }
}

// Milliseconds since the epoch, shown as local time in the locale's short format.
QString ReportStampText(int64_t ms)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

QString ReportDateText(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : kReportNone;
}

// Blank text becomes kReportNone; other text has its whitespace runs collapsed to single spaces.
QString ReportRecordText(const QString& text)
{
    return text.trimmed().isEmpty() ? kReportNone : text.simplified();
}

QString ReportMetText(bool met, const QString& figure)
{
    return met ? Msg("surveyMetMsg", QString::fromUtf8("erfüllt (%1)")).arg(figure)
               : Msg("surveyNotMetMsg", QString::fromUtf8("nicht erfüllt (%1)")).arg(figure);
}

QString ReportVerdictText(bool met)
{
    return met ? Msg("surveyVerdictMetMsg", QString::fromUtf8("erfüllt"))
               : Msg("surveyVerdictNotMetMsg", QString::fromUtf8("nicht erfüllt"));
}

QString ReportPartText(int measured, int total)
{
    return Msg("surveyPartMsg", QStringLiteral("%1 von %2 gemessen")).arg(measured).arg(total);
}
