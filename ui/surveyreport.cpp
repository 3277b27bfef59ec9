#include "ui/surveyreport.h"

#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readingstats.h"
#include "survey/surveydoc.h"
#include "survey/surveyfigures.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "ui/surveydialogs.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int kDpi = 300;
const QColor kMet(0, 130, 0);
const QColor kNotMet(200, 0, 0);
const QColor kRule(200, 200, 200);
const QColor kHeadFill(235, 235, 235);
const QColor kBand(150, 150, 150);
const QString kNone = QString::fromUtf8("–");

QString WithUnit(double value, uint8_t unit, QChar point)
{
    return StatsValueText(value, point) + UnitSuffix(unit);
}

QString MetText(bool met, const QString& figure)
{
    return met ? Msg("surveyMetMsg", QString::fromUtf8("erfüllt (%1)")).arg(figure)
               : Msg("surveyNotMetMsg", QString::fromUtf8("nicht erfüllt (%1)")).arg(figure);
}

QString PartText(const tSurveyFigures& f)
{
    return Msg("surveyPartMsg", QStringLiteral("%1 von %2 gemessen")).arg(f.Measured).arg(f.Total);
}

// The symbol of the required mean: Ēm for illuminance, Lm for luminance.
QString MeanSymbol(uint8_t unit)
{
    return IsLuminanceUnit(unit) ? QStringLiteral("Lm") : QString::fromUtf8("Ēm");
}

// The symbol of the measured average, Ē or L̄: never the required Ēm it is judged against. Put
// in by the program, since the language files' code page has no macron.
QString AverageSymbol(uint8_t unit)
{
    return IsLuminanceUnit(unit) ? QString::fromUtf8("L\u0304") : QString::fromUtf8("Ē");
}

QFont ReportFont(double pt, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pt);
    font.setBold(bold);
    return font;
}

QString RoleText(tAreaRole role)
{
    switch (role) {
    case tAreaRole::General: return Msg("surveyRoleGeneralMsg", QStringLiteral("Gesamter Raum"));
    case tAreaRole::Task: return Msg("surveyRoleTaskMsg", QStringLiteral("Aufgabenbereich"));
    case tAreaRole::Surrounding:
        return Msg("surveyRoleSurroundingMsg", QStringLiteral("Unmittelbarer Umgebungsbereich"));
    case tAreaRole::Background: return Msg("surveyRoleBackgroundMsg", QStringLiteral("Hintergrundbereich"));
    }
    return {};
}

QString AreaName(const tSurvey& area)
{
    return area.Setup().Name.isEmpty() ? RoleText(area.Setup().Role) : area.Setup().Name;
}

// Dates and times the current language's way (InstallLanguage sets the default locale).
QString StampText(int64_t ms)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

QString Optional(const std::optional<double>& value, int decimals, const char* unit, QChar point)
{
    return value ? ValueNumber(*value, decimals, point) + QString::fromUtf8(unit) : kNone;
}

QString Metres(double m, QChar point)
{
    return ValueNumber(m, 2, point);
}

// The factors of every value of every area: "1,00" or "0,90 – 1,10".
QString DocFactorText(const tSurveyDoc& doc, QChar point)
{
    std::set<float> factors;
    for (const tSurvey& area : doc.Areas())
        for (int i = 0; i < area.CellCount(); ++i)
            if (area.Cell(i).HasValue()) factors.insert(area.Cell(i).Factor);
    if (factors.empty()) return kNone;
    const QString first = ValueNumber(*factors.begin(), 2, point);
    return factors.size() == 1 ? first
                               : first + QString::fromUtf8(" – ") +
                                     ValueNumber(*factors.rbegin(), 2, point);
}

QString DaylightText(const tSurveyDoc& doc)
{
    if (doc.Record.DaylightExcluded)
        return Msg("surveyDaylightExcludedMsg",
                   QStringLiteral("ausgeschlossen (Messung ohne Tageslicht)"));
    QStringList subtracted;
    for (const tSurvey& area : doc.Areas())
        if (area.Setup().SubtractDaylight) subtracted << AreaName(area);
    if (subtracted.isEmpty())
        return Msg("surveyDaylightPresentMsg", QStringLiteral("nicht ausgeschlossen, nicht abgezogen"));
    return Msg("surveyDaylightSubtractedMsg", QStringLiteral("abgezogen in: %1"))
        .arg(subtracted.join(QStringLiteral(", ")));
}

// Round steps for a plan's axes: 1, 2 or 5 times a power of ten, at least `least` metres.
double AxisStep(double least)
{
    if (!(least > 0)) return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (const double nice : {1.0, 2.0, 5.0})
        if (nice * magnitude >= least) return nice * magnitude;
    return 10 * magnitude;
}

// The pages: the same layout is run twice, first without a painter to count the pages for
// the footers ("Seite 2 von 5"), then to draw them. Text is measured on the writer itself, so
// both runs break the pages alike.
class tReportWriter {
public:
    tReportWriter(QPdfWriter& pdf, QPainter* painter, int pages, const QString& footer)
        : FPdf(pdf), FPainter(painter), FPages(pages), FFooter(footer)
    {
        Width = pdf.width();
        Mm = kDpi / 25.4;
        // The footer's line below the text.
        Bottom = pdf.height() - 9 * Mm;
    }

    double Width = 0, Bottom = 0, Mm = 1;
    double Y = 0;
    int Page = 1;
    bool Drawing() const { return FPainter != nullptr; }
    QPainter& Painter() { return *FPainter; }

    double Height(const QString& text, const QFont& font, double width) const
    {
        return QFontMetricsF(font, &FPdf)
            .boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text)
            .height();
    }
    double LineHeight(const QFont& font) const { return QFontMetricsF(font, &FPdf).height(); }
    QString Elided(const QString& text, const QFont& font, double width) const
    {
        return QFontMetricsF(font, &FPdf).elidedText(text, Qt::ElideRight, width);
    }

    void Draw(const QRectF& box, const QString& text, const QFont& font,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, const QColor& colour = Qt::black)
    {
        if (!FPainter) return;
        FPainter->setFont(font);
        FPainter->setPen(colour);
        FPainter->drawText(box, flags, text);
    }

    // A paragraph across the page (or from x on), wrapped; Y moves below it.
    void Paragraph(const QString& text, const QFont& font, double afterMm = 1.5, double x = 0)
    {
        const double h = Height(text, font, Width - x);
        Ensure(h);
        Draw(QRectF(x, Y, Width - x, h), text, font, Qt::AlignLeft | Qt::TextWordWrap);
        Y += h + afterMm * Mm;
    }

    void Rule(double y, const QColor& colour = kRule)
    {
        if (!FPainter) return;
        QPen pen(colour);
        pen.setWidthF(0.2 * Mm);
        FPainter->setPen(pen);
        FPainter->drawLine(QPointF(0, y), QPointF(Width, y));
    }

    // Room for `height` below Y on this page, else the next one.
    void Ensure(double height)
    {
        if (Y > 0 && Y + height > Bottom) NewPage();
    }
    void NewPage()
    {
        Footer();
        if (FPainter) FPdf.newPage();
        ++Page;
        Y = 0;
    }
    void Finish() { Footer(); }

private:
    void Footer()
    {
        if (!FPainter) return;
        const QFont font = ReportFont(8);
        const double top = FPdf.height() - 6 * Mm;
        Rule(top - 1 * Mm);
        const QRectF box(0, top, Width, 5 * Mm);
        const QString page = Msg("surveyPageMsg", QStringLiteral("Seite %1 von %2")).arg(Page).arg(FPages);
        const double pageWidth = QFontMetricsF(font, &FPdf).horizontalAdvance(page) + 2 * Mm;
        Draw(QRectF(0, top, Width - pageWidth, 5 * Mm), Elided(FFooter, font, Width - pageWidth),
             font, Qt::AlignLeft | Qt::AlignVCenter, Qt::darkGray);
        Draw(box, page, font, Qt::AlignRight | Qt::AlignVCenter, Qt::darkGray);
    }

    QPdfWriter& FPdf;
    QPainter* FPainter;
    int FPages;
    QString FFooter;
};

// A table of rows of cells, with a shaded head; the columns' widths as shares of the page.
// A cell's text wraps; the last column may have its own colour per row (a verdict).
void Table(tReportWriter& w, const std::vector<double>& shares, const QStringList& head,
           const std::vector<QStringList>& rows, const std::vector<QColor>& lastColour)
{
    const QFont text = ReportFont(9);
    const QFont bold = ReportFont(9, true);
    const double pad = 1 * w.Mm;
    const auto row = [&](const QStringList& cells, const QFont& font, const QColor& lastInk,
                         bool shaded) {
        const auto fontOf = [&](qsizetype c) {
            return c + 1 == cells.size() && lastInk != Qt::black ? bold : font;
        };
        double height = w.LineHeight(font);
        for (qsizetype c = 0; c < cells.size() && c < qsizetype(shares.size()); ++c)
            height = std::max(height, w.Height(cells[c], fontOf(c), shares[size_t(c)] * w.Width - 2 * pad));
        height += 2 * pad;
        w.Ensure(height);
        if (shaded && w.Drawing()) w.Painter().fillRect(QRectF(0, w.Y, w.Width, height), kHeadFill);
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

// Caption and value, two columns.
void Pairs(tReportWriter& w, const QString& title, const QList<QPair<QString, QString>>& pairs)
{
    const QFont head = ReportFont(10.5, true);
    const QFont text = ReportFont(9.5);
    const double captionWidth = w.Width * 0.34;
    w.Ensure(w.LineHeight(head) * 2.5);
    w.Paragraph(title, head, 1);
    for (const auto& pair : pairs) {
        const double h = std::max(w.LineHeight(text), w.Height(pair.second, text, w.Width - captionWidth));
        w.Ensure(h);
        w.Draw(QRectF(0, w.Y, captionWidth, h), pair.first, text, Qt::AlignLeft | Qt::AlignTop,
               Qt::darkGray);
        w.Draw(QRectF(captionWidth, w.Y, w.Width - captionWidth, h), pair.second, text,
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        w.Y += h + 0.8 * w.Mm;
    }
    w.Y += 2.5 * w.Mm;
}

QColor VerdictColour(const tSurveyFigures& f)
{
    if (!f.Complete()) return Qt::black;
    if ((f.MeanMet && !*f.MeanMet) || (f.U0Met && !*f.U0Met)) return kNotMet;
    if (f.MeanMet || f.U0Met) return kMet;
    return Qt::black;
}

void FirstPage(tReportWriter& w, const tSurveyDoc& doc, const std::vector<tSurveyView>& views,
               int64_t nowMs, QChar point)
{
    const tSurveyRecord& r = doc.Record;
    const auto text = [](const QString& s) { return s.trimmed().isEmpty() ? kNone : s.simplified(); };
    w.Paragraph(Msg("surveyReportTitleMsg", QStringLiteral("Messraster-Bericht")), ReportFont(18, true), 1);
    w.Paragraph(Msg("surveyReportStdMsg",
                    QStringLiteral("Beleuchtung von Arbeitsstätten in Innenräumen (EN 12464-1)")),
                ReportFont(10), 5);

    Pairs(w, Msg("surveySecObjectMsg", QStringLiteral("Objekt")),
          {{Msg("surveyRecSiteMsg", QStringLiteral("Standort")), text(r.Site)},
           {Msg("surveyRecRoomMsg", QStringLiteral("Raum")), text(r.Room)},
           {Msg("surveyRecClientMsg", QStringLiteral("Auftraggeber")), text(r.Client)},
           {Msg("surveyRecSurveyorMsg", QStringLiteral("Gemessen von")), text(r.Surveyor)}});
    const QString calibrated =
        r.CalibrationDate.isValid() ? QLocale().toString(r.CalibrationDate, QLocale::ShortFormat) : kNone;
    Pairs(w, Msg("surveySecMeterMsg", QString::fromUtf8("Messgerät")),
          {{Msg("surveyRecMeterMsg", QString::fromUtf8("Modell")), text(r.MeterModel)},
           {Msg("surveyRecVersionMsg", QStringLiteral("Version")), text(r.MeterVersion)},
           {Msg("surveyRecSerialMsg", QStringLiteral("Seriennummer")), text(r.MeterSerial)},
           {Msg("surveyRecCalibratedMsg", QStringLiteral("Kalibriert am")), calibrated},
           {Msg("surveyRecFactorMsg", QStringLiteral("Bewertungsfaktor")), DocFactorText(doc, point)}});
    Pairs(w, Msg("surveySecConditionsMsg", QStringLiteral("Messbedingungen")),
          {{Msg("surveyRecHeightMsg", QString::fromUtf8("Messhöhe")), Optional(r.HeightM, 2, " m", point)},
           {Msg("surveyRecTemperatureMsg", QStringLiteral("Umgebungstemperatur")),
            Optional(r.TemperatureC, 1, " °C", point)},
           {Msg("surveyRecMainsMsg", QStringLiteral("Netzspannung")), Optional(r.MainsVoltageV, 0, " V", point)},
           {Msg("surveyRecBurnInMsg", QStringLiteral("Betriebsstunden der Lampen")),
            Optional(r.BurnInHours, 0, " h", point)},
           {Msg("surveyRecWarmUpMsg", QString::fromUtf8("Einschaltdauer vor der Messung")),
            Optional(r.WarmUpMinutes, 0, " min", point)},
           {Msg("surveyRecDaylightMsg", QStringLiteral("Tageslicht")), DaylightText(doc)}});
    const std::optional<int64_t> first = doc.FirstStampMs();
    const std::optional<int64_t> last = doc.LastStampMs();
    Pairs(w, Msg("surveySecTimeMsg", QStringLiteral("Zeitraum")),
          {{Msg("surveyRecFirstMsg", QStringLiteral("Erster Messpunkt")), first ? StampText(*first) : kNone},
           {Msg("surveyRecLastMsg", QStringLiteral("Letzter Messpunkt")), last ? StampText(*last) : kNone},
           {Msg("surveyRecMadeMsg", QStringLiteral("Bericht erstellt")), StampText(nowMs)}});
    if (!r.Notes.trimmed().isEmpty()) {
        w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 2.5);
        w.Paragraph(Msg("surveyRecNotesMsg", QStringLiteral("Bemerkungen")), ReportFont(10.5, true), 1);
        w.Paragraph(r.Notes.trimmed(), ReportFont(9.5), 4);
    }

    w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 6);
    w.Paragraph(Msg("surveySummaryMsg", QString::fromUtf8("Übersicht der Bereiche")), ReportFont(10.5, true), 1);
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    for (int i = 0; i < doc.AreaCount(); ++i) {
        const tSurvey& area = doc.Area(i);
        const tSurveyFigures& f = views[size_t(i)].Figures;
        const uint8_t unit = area.Setup().Unit;
        rows.push_back({QString::number(i + 1) + QStringLiteral(". ") + AreaName(area),
                        RoleText(area.Setup().Role),
                        QStringLiteral("%1 / %2").arg(f.Measured).arg(f.Total),
                        f.Measured > 0 ? WithUnit(f.Mean, unit, point) : kNone,
                        f.TargetMean ? WithUnit(*f.TargetMean, unit, point) : kNone,
                        StatsRatioText(f.U0, point),
                        area.Setup().RequiredU0 ? StatsRatioText(area.Setup().RequiredU0, point) : kNone,
                        SurveyVerdictText(f)});
        colours.push_back(VerdictColour(f));
    }
    Table(w, {0.18, 0.17, 0.11, 0.12, 0.11, 0.06, 0.09, 0.16},
          {Msg("surveyColAreaMsg", QStringLiteral("Bereich")), Msg("surveyColRoleMsg", QStringLiteral("Art")),
           Msg("surveyColPointsMsg", QStringLiteral("Punkte")),
           Msg("surveyColMeanMsg", QStringLiteral("Mittelwert")),
           Msg("surveyColRequiredMsg", QStringLiteral("gefordert")), QStringLiteral("U0"),
           Msg("surveyColRequiredMsg", QStringLiteral("gefordert")),
           Msg("surveyColVerdictMsg", QStringLiteral("Ergebnis"))},
          rows, colours);
    w.Y += 1.5 * w.Mm;
    const bool anyNew = std::any_of(doc.Areas().begin(), doc.Areas().end(), [](const tSurvey& a) {
        return a.Setup().RequiredMean && a.Setup().MaintenanceFactor;
    });
    if (anyNew)
        w.Paragraph(Msg("surveySummaryNoteMsg",
                    QString::fromUtf8("Gefordert: der Wartungswert Em; bei einer Neuanlage der "
                                      "Planungswert Em / MF (Wartungsfaktor).")),
                ReportFont(8), 1);
}

// The north mark: an arrow pointing where north lies, `deg` clockwise from the plan's top.
void NorthMark(QPainter& painter, QPointF centre, double radius, double deg, const QFont& font)
{
    painter.save();
    painter.translate(centre);
    QPen pen(Qt::black);
    pen.setWidthF(radius / 12);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    painter.rotate(deg);
    QPainterPath arrow;
    arrow.moveTo(0, -radius * 0.85);
    arrow.lineTo(radius * 0.35, radius * 0.55);
    arrow.lineTo(0, radius * 0.3);
    arrow.lineTo(-radius * 0.35, radius * 0.55);
    arrow.closeSubpath();
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    painter.setFont(font);
    painter.drawText(QRectF(-radius, -radius * 2.2, 2 * radius, radius * 1.2), Qt::AlignCenter,
                     Msg("surveyNorthMsg", QStringLiteral("N")));
    painter.restore();
}

// Where a plan goes within its box: the room's outline to scale, and the points' field in it.
struct tPlanGeometry {
    bool Ok = false;
    double Scale = 1; // per metre
    QRectF Outline, Field;
    QPointF At(double x, double y) const
    {
        return {Outline.left() + x * Scale, Outline.top() + y * Scale};
    }
};

tPlanGeometry PlanGeometry(const tReportWriter& w, const QRectF& box, const tSurvey& area)
{
    const double mm = w.Mm;
    const double legendWidth = 28 * mm;
    const double left = 10 * mm, top = 7 * mm; // the axes' numbers
    const QRectF room(box.left() + left, box.top() + top, box.width() - left - legendWidth,
                      box.height() - top - 1 * mm);
    const double length = area.AreaLength();
    const double width = area.AreaWidth();
    tPlanGeometry g;
    if (!(length > 0) || !(width > 0) || room.width() <= 0 || room.height() <= 0) return g;
    g.Ok = true;
    g.Scale = std::min(room.width() / length, room.height() / width);
    g.Outline = QRectF(room.left(), room.top(), length * g.Scale, width * g.Scale);
    const tSurveySetup& s = area.Setup();
    g.Field = QRectF(g.At(s.Band, s.Band),
                     g.At(s.Band + area.Columns() * s.SpacingX, s.Band + area.Rows() * s.SpacingY));
    return g;
}

tPictureStyle PlanStyle(const tReportWriter& w, QChar point)
{
    tPictureStyle style;
    style.TextPx = 2.6 * w.Mm;
    style.DecimalPoint = point;
    style.ShowCurrent = false;
    style.MarkPoints = true;
    style.LeastCellTextPx = 1.6 * w.Mm; // about 4.5 pt
    return style;
}

// The area's plan to scale: the outline, the band the grid leaves out (hatched), the cells
// round each point with colours, values and isolux lines, metre axes, the legend beside it
// and the north mark under the legend.
void Plan(tReportWriter& w, const QRectF& box, const tSurveyDoc& doc, const tSurvey& area,
          const tSurveyView& view, QChar point)
{
    QPainter& painter = w.Painter();
    const double mm = w.Mm;
    const QFont axisFont = ReportFont(7.5);
    const tPlanGeometry g = PlanGeometry(w, box, area);
    if (!g.Ok) return;
    const double length = area.AreaLength();
    const double width = area.AreaWidth();
    const double scale = g.Scale;
    const QRectF& outline = g.Outline;
    const auto at = [&](double x, double y) { return g.At(x, y); };

    painter.save();
    // The band: hatched between the outline and the points' field.
    const tSurveySetup& s = area.Setup();
    const QRectF& field = g.Field;
    if (s.Band > 0) {
        painter.fillRect(outline, QBrush(kBand, Qt::BDiagPattern));
        painter.fillRect(field.intersected(outline), Qt::white);
    }
    const tPictureStyle style = PlanStyle(w, point);
    DrawSurveyCells(painter, field, area, view, style);
    QPen edge(Qt::black);
    edge.setWidthF(0.35 * mm);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);

    // Axes along the top and the left wall, in metres from the corner.
    painter.setFont(axisFont);
    QPen tick(Qt::black);
    tick.setWidthF(0.2 * mm);
    painter.setPen(tick);
    const double least = QFontMetricsF(axisFont, painter.device()).horizontalAdvance(QStringLiteral("88,8")) * 1.6;
    const double step = AxisStep(least / scale);
    const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
    for (double x = 0; x <= length + step * 1e-6; x += step) {
        const QPointF p = at(x, 0);
        painter.drawLine(p, p - QPointF(0, 1.2 * mm));
        painter.drawText(QRectF(p.x() - 8 * mm, p.y() - 5.5 * mm, 16 * mm, 4 * mm), Qt::AlignCenter,
                         ValueNumber(x, decimals, point));
    }
    for (double y = 0; y <= width + step * 1e-6; y += step) {
        const QPointF p = at(0, y);
        painter.drawLine(p, p - QPointF(1.2 * mm, 0));
        painter.drawText(QRectF(p.x() - 10 * mm, p.y() - 2 * mm, 8.3 * mm, 4 * mm),
                         Qt::AlignRight | Qt::AlignVCenter, ValueNumber(y, decimals, point));
    }
    // The axes' unit in the corner between them.
    painter.drawText(QRectF(outline.left() - 10 * mm, outline.top() - 5.5 * mm, 6 * mm, 4 * mm),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("m"));

    // The legend at least as tall as to space its numbers, and room for the north mark below.
    const QRectF bar(outline.right() + 9 * mm, outline.top(), 3.5 * mm,
                     std::min(std::max(outline.height(), 45 * mm), box.bottom() - outline.top() - 24 * mm));
    tPictureStyle legend = style;
    legend.TextPx = 2.8 * mm;
    DrawSurveyLegend(painter, bar, area, view, legend);
    if (doc.Record.NorthDeg)
        NorthMark(painter, QPointF(bar.center().x() + 4 * mm, bar.bottom() + 12 * mm), 4 * mm,
                  *doc.Record.NorthDeg, ReportFont(8, true));
    painter.restore();
}

// An area's values as tables, as many columns as fit across the page at a time, rows and
// columns numbered as on the plan and in the window.
void ValueTables(tReportWriter& w, const tSurvey& area, QChar point)
{
    const QFont font = ReportFont(7);
    const QFont bold = ReportFont(7, true);
    const double rowHeight = w.LineHeight(font) * 1.4;
    const double first = 9 * w.Mm;
    const double cellWidth = 12 * w.Mm;
    const int perBlock = std::max(1, int((w.Width - first) / cellWidth));
    w.NewPage();
    w.Paragraph(Msg("surveyValuesHeadMsg", QStringLiteral("Messwerte: %1")).arg(AreaName(area)),
                ReportFont(12, true), 1);
    w.Paragraph(Msg("surveyValuesNoteMsg",
                    QString::fromUtf8("In %1; Reihen von oben, Spalten von links gezählt wie im "
                                      "Plan; – nicht gemessen."))
                    .arg(UnitSuffix(area.Setup().Unit).trimmed()),
                ReportFont(8), 2);
    const auto text = [&](int index) {
        if (const std::optional<double> value = area.Effective(index))
            return SurveyValueText(*value, point);
        return area.Cell(index).State == tSurveyCell::tState::Overload ? QStringLiteral("OVL") : kNone;
    };
    for (int from = 0; from < area.Columns(); from += perBlock) {
        const int to = std::min(area.Columns(), from + perBlock);
        const auto head = [&] {
            if (w.Drawing())
                w.Painter().fillRect(QRectF(0, w.Y, first + (to - from) * cellWidth, rowHeight), kHeadFill);
            for (int c = from; c < to; ++c)
                w.Draw(QRectF(first + (c - from) * cellWidth, w.Y, cellWidth - 1 * w.Mm, rowHeight),
                       QString::number(c + 1), bold, Qt::AlignRight | Qt::AlignVCenter);
            w.Y += rowHeight;
        };
        w.Ensure(rowHeight * 4);
        head();
        for (int r = 0; r < area.Rows(); ++r) {
            // A block that runs onto the next page repeats its column numbers there.
            if (w.Y + rowHeight > w.Bottom) {
                w.NewPage();
                head();
            }
            w.Draw(QRectF(0, w.Y, first - 1 * w.Mm, rowHeight), QString::number(r + 1), bold,
                   Qt::AlignRight | Qt::AlignVCenter);
            for (int c = from; c < to; ++c)
                w.Draw(QRectF(first + (c - from) * cellWidth, w.Y, cellWidth - 1 * w.Mm, rowHeight),
                       text(area.IndexOf(r, c)), font, Qt::AlignRight | Qt::AlignVCenter);
            w.Y += rowHeight;
            if ((r + 1) % 5 == 0 && r + 1 < area.Rows()) w.Rule(w.Y);
        }
        w.Y += 3 * w.Mm;
    }
}

void AreaPage(tReportWriter& w, const tSurveyDoc& doc, int index, const tSurveyView& view,
              QChar point)
{
    const tSurvey& area = doc.Area(index);
    const tSurveySetup& s = area.Setup();
    w.NewPage();
    w.Paragraph(Msg("surveyAreaHeadMsg", QStringLiteral("Bereich %1 von %2: %3"))
                    .arg(index + 1)
                    .arg(doc.AreaCount())
                    .arg(AreaName(area)),
                ReportFont(14, true), 1);
    const QFont text = ReportFont(9.5);
    QString role = RoleText(s.Role);
    if (!s.Preset.isEmpty()) role += QStringLiteral(" – ") + TaskPresetName(s.Preset);
    w.Paragraph(role, text, 1);
    w.Paragraph(Msg("surveyReportGridMsg", QString::fromUtf8("Raster: %1 × %2 Punkte, Abstand %3 m × %4 m"))
                    .arg(s.Columns) // along the length first, as the plan proposes it
                    .arg(s.Rows)
                    .arg(Metres(s.SpacingX, point), Metres(s.SpacingY, point)),
                text, 1);
    w.Paragraph(Msg("surveyAreaSizeMsg", QString::fromUtf8("Fläche: %1 m × %2 m, Randstreifen %3 m"))
                    .arg(Metres(area.AreaLength(), point), Metres(area.AreaWidth(), point),
                         Metres(s.Band, point)),
                text, 1);
    const QString daylight =
        doc.Record.DaylightExcluded
            ? Msg("surveyDaylightExcludedMsg", QStringLiteral("ausgeschlossen (Messung ohne Tageslicht)"))
        : s.SubtractDaylight
            ? Msg("surveyDaylightOnMsg", QStringLiteral("abgezogen: die Werte sind die des Kunstlichts allein"))
            : Msg("surveyDaylightOffMsg", QStringLiteral("nicht abgezogen"));
    w.Paragraph(Msg("surveyAreaDaylightMsg", QStringLiteral("Tageslicht: %1")).arg(daylight), text, 1);
    if (s.RequiredMean) {
        const QString symbol = MeanSymbol(s.Unit);
        w.Paragraph(s.MaintenanceFactor
                        ? Msg("surveyJudgedNewMsg",
                              QString::fromUtf8("Neuanlage: die gemessenen Neuwerte gelten gegen den "
                                                "Planungswert %1 / MF = %2 / %3 = %4."))
                              .arg(symbol, WithUnit(*s.RequiredMean, s.Unit, point),
                                   ValueNumber(*s.MaintenanceFactor, 2, point),
                                   WithUnit(*s.RequiredMean / *s.MaintenanceFactor, s.Unit, point))
                        : Msg("surveyJudgedMaintMsg",
                              QStringLiteral("Bestandsanlage: die gemessenen Werte gelten gegen den "
                                             "Wartungswert %1 = %2."))
                              .arg(symbol, WithUnit(*s.RequiredMean, s.Unit, point)),
                    text, 1);
    }
    w.Y += 2 * w.Mm;

    const QList<tSurveyResultRow> rows = SurveyResultRows(area, view.Figures, point);
    const double rowHeight = w.LineHeight(ReportFont(9)) + 2 * w.Mm;
    const double results = w.LineHeight(ReportFont(11, true)) * 1.6 + rowHeight * rows.size() + 3 * w.Mm;
    const double planHeight = std::max(60 * w.Mm, w.Bottom - w.Y - results);
    const QRectF planBox(0, w.Y, w.Width, planHeight);
    if (w.Drawing()) Plan(w, planBox, doc, area, view, point);
    w.Y += planHeight + 2 * w.Mm;

    w.Paragraph(Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse")), ReportFont(11, true), 1);
    std::vector<QStringList> cells;
    std::vector<QColor> colours;
    for (const tSurveyResultRow& row : rows) {
        cells.push_back({row.Caption, row.Value});
        colours.push_back(row.Met ? (*row.Met ? kMet : kNotMet) : QColor(Qt::black));
    }
    Table(w, {0.62, 0.38}, {}, cells, colours);

    // Cells too small on the plan for their values: the values follow as tables.
    const tPlanGeometry g = PlanGeometry(w, planBox, area);
    if (g.Ok && SurveyValueBoxes(g.Field, area, PlanStyle(w, point)).empty()) ValueTables(w, area, point);
}

void Layout(tReportWriter& w, const tSurveyDoc& doc, const std::vector<tSurveyView>& views,
            int64_t nowMs, QChar point)
{
    FirstPage(w, doc, views, nowMs, point);
    for (int i = 0; i < doc.AreaCount(); ++i) AreaPage(w, doc, i, views[size_t(i)], point);
    w.Finish();
}

void SetUp(QPdfWriter& pdf, const QString& title)
{
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter));
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Quirrel2"));
}

} // namespace

QList<tSurveyResultRow> SurveyResultRows(const tSurvey& survey, const tSurveyFigures& f,
                                         QChar point)
{
    const uint8_t unit = survey.Setup().Unit;
    const bool any = f.Measured > 0;
    const bool luminance = IsLuminanceUnit(unit);
    QList<tSurveyResultRow> rows;
    rows << tSurveyResultRow{Msg("surveyMeasuredMsg", QStringLiteral("Gemessene Punkte")),
                             Msg("surveyOfMsg", QStringLiteral("%1 von %2"))
                                 .arg(f.Measured)
                                 .arg(f.Total),
                             {}};
    rows << tSurveyResultRow{Msg("surveyMeanMsg", QStringLiteral("Mittelwert %1"))
                                 .arg(AverageSymbol(unit)),
                             any ? WithUnit(f.Mean, unit, point) : kNone, {}};
    rows << tSurveyResultRow{luminance ? Msg("surveyMinLMsg", QStringLiteral("Minimum Lmin"))
                                       : Msg("surveyMinMsg", QStringLiteral("Minimum Emin")),
                             any ? WithUnit(f.Min, unit, point) : kNone, {}};
    rows << tSurveyResultRow{luminance ? Msg("surveyMaxLMsg", QStringLiteral("Maximum Lmax"))
                                       : Msg("surveyMaxMsg", QStringLiteral("Maximum Emax")),
                             any ? WithUnit(f.Max, unit, point) : kNone, {}};
    rows << tSurveyResultRow{
        (luminance ? Msg("surveyU0LMsg", QString::fromUtf8("Gleichmäßigkeit U0 = Lmin / %1"))
                   : Msg("surveyU0Msg", QString::fromUtf8("Gleichmäßigkeit U0 = Emin / %1")))
            .arg(AverageSymbol(unit)),
        StatsRatioText(f.U0, point), {}};
    rows << tSurveyResultRow{
        luminance ? Msg("surveyUdLMsg", QString::fromUtf8("Gleichmäßigkeit Ud = Lmin / Lmax"))
                  : Msg("surveyUdMsg", QString::fromUtf8("Gleichmäßigkeit Ud = Emin / Emax")),
        StatsRatioText(f.Ud, point), {}};
    // A requirement's verdict: none while cells are missing, so a half-measured room is never
    // passed or failed.
    const auto verdict = [&](const QString& caption, const std::optional<bool>& met,
                             const QString& figure) {
        if (!f.Complete()) return tSurveyResultRow{caption, PartText(f), {}};
        return met ? tSurveyResultRow{caption, MetText(*met, figure), met}
                   : tSurveyResultRow{caption, kNone, {}};
    };
    const tSurveySetup& s = survey.Setup();
    if (s.RequiredMean) {
        const QString symbol = MeanSymbol(unit);
        if (s.MaintenanceFactor) {
            rows << tSurveyResultRow{Msg("surveyReqMaintOnlyMsg", QStringLiteral("Anforderung %1 (Wartungswert)"))
                                         .arg(symbol),
                                     WithUnit(*s.RequiredMean, unit, point), {}};
            rows << verdict(Msg("surveyReqDesignMsg",
                                QStringLiteral("Planungswert %1 / MF (Neuanlage, MF %2) mindestens %3"))
                                .arg(symbol, ValueNumber(*s.MaintenanceFactor, 2, point),
                                     WithUnit(f.TargetMean.value_or(0), unit, point)),
                            f.MeanMet, WithUnit(f.Mean, unit, point));
        } else {
            rows << verdict(Msg("surveyReqMaintMsg",
                                QStringLiteral("Anforderung %1 (Wartungswert) mindestens %2"))
                                .arg(symbol, WithUnit(*s.RequiredMean, unit, point)),
                            f.MeanMet, WithUnit(f.Mean, unit, point));
        }
    }
    if (s.RequiredU0)
        rows << verdict(Msg("surveyReqU0Msg", QStringLiteral("Anforderung U0 mindestens %1"))
                            .arg(StatsRatioText(s.RequiredU0, point)),
                        f.U0Met, StatsRatioText(f.U0, point));
    return rows;
}

QString SurveyVerdictText(const tSurveyFigures& f)
{
    if (!f.Complete()) return PartText(f);
    if ((f.MeanMet && !*f.MeanMet) || (f.U0Met && !*f.U0Met))
        return Msg("surveyVerdictNotMetMsg", QStringLiteral("nicht erfüllt"));
    if (f.MeanMet || f.U0Met) return Msg("surveyVerdictMetMsg", QString::fromUtf8("erfüllt"));
    return Msg("surveyNoRequirementMsg", QStringLiteral("keine Anforderung"));
}

QString SurveyCellName(const tSurvey& survey, int index)
{
    if (index < 0 || index >= survey.CellCount()) return kNone;
    return Msg("surveyCellMsg", QStringLiteral("Reihe %1, Spalte %2"))
        .arg(survey.RowOf(index) + 1)
        .arg(survey.ColumnOf(index) + 1);
}

QString SurveyFactorText(const tSurvey& survey, QChar point)
{
    bool any = false;
    float low = 0, high = 0;
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell& c = survey.Cell(i);
        if (!c.HasValue()) continue;
        low = any ? std::min(low, c.Factor) : c.Factor;
        high = any ? std::max(high, c.Factor) : c.Factor;
        any = true;
    }
    if (!any) return kNone;
    const QString first = ValueNumber(low, 2, point);
    return low == high ? first : first + QString::fromUtf8(" – ") + ValueNumber(high, 2, point);
}

QByteArray SurveyReportPdf(const tSurveyDoc& doc, int64_t nowMs, QChar point)
{
    std::vector<tSurveyView> views;
    views.reserve(size_t(doc.AreaCount()));
    for (const tSurvey& area : doc.Areas()) views.push_back(SurveyView(area));

    const QString title = Msg("surveyReportTitleMsg", QStringLiteral("Messraster-Bericht"));
    QStringList place;
    for (const QString& part : {doc.Record.Site, doc.Record.Room})
        if (!part.trimmed().isEmpty()) place << part.simplified();
    const QString footer = place.isEmpty() ? title : title + QStringLiteral(" – ") + place.join(QStringLiteral(", "));

    // First without drawing, to know how many pages there are.
    int pages = 0;
    {
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&none);
        SetUp(pdf, footer);
        tReportWriter w(pdf, nullptr, 0, footer);
        Layout(w, doc, views, nowMs, point);
        pages = w.Page;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        SetUp(pdf, footer);
        QPainter painter(&pdf);
        tReportWriter w(pdf, &painter, pages, footer);
        Layout(w, doc, views, nowMs, point);
    }
    return buffer.data();
}
