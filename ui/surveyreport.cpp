/*
 * Builds the survey's result texts for the window and the report, and lays out the PDF report.
 * SurveyReportPdf computes one tSurveyView per area and hands ReportPdf a callback that runs
 * Layout. Layout writes the first page (record, meter, conditions, time span, area summary) and
 * then one AreaPage per area. Layout, FirstPage and AreaPage look up views[i] for doc.Area(i), so
 * the vector must hold one view per area, in area order. SurveyResultRows and SurveyVerdictText
 * are shared by the summary table, the area pages and the window. This keeps figures and verdicts
 * worded the same everywhere.
 */
#include "ui/surveyreport.h"

#include "common/unit.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readingstats.h"
#include "survey/surveydoc.h"
#include "survey/surveyfigures.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "ui/reportpages.h"
#include "ui/surveydialogs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <set>

namespace {

// Every mean, minimum, maximum and requirement in the report goes through here: the number
// formatted by StatsValueText with the given decimal point, then the unit's suffix.
QString WithUnit(double value, uint8_t unit, QChar point)
{
    return StatsValueText(value, point) + UnitSuffix(unit);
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

// Each of the four roles has its own message key with a German fallback; a value outside them
// yields an empty string.
QString RoleText(tAreaRole role)
{
    switch (role) {
    case tAreaRole::General:
        return Msg("surveyRoleGeneralMsg", QStringLiteral("Gesamter Raum"));
    case tAreaRole::Task:
        return Msg("surveyRoleTaskMsg", QStringLiteral("Aufgabenbereich"));
    case tAreaRole::Surrounding:
        return Msg("surveyRoleSurroundingMsg", QStringLiteral("Unmittelbarer Umgebungsbereich"));
    case tAreaRole::Background:
        return Msg("surveyRoleBackgroundMsg", QStringLiteral("Hintergrundbereich"));
    }
    return {};
}

// The typed name when there is one, otherwise the role's text, so two unnamed areas of the same
// role print the same name.
QString AreaName(const tSurvey& area)
{
    return area.Setup().Name.isEmpty() ? RoleText(area.Setup().Role) : area.Setup().Name;
}

// A record figure that may be absent: ValueNumber with that figure's fixed decimals plus its unit,
// or kReportNone when it was not recorded.
QString Optional(const std::optional<double>& value, int decimals, const char* unit, QChar point)
{
    return value ? ValueNumber(*value, decimals, point) + QString::fromUtf8(unit) : kReportNone;
}

QString Metres(double m, QChar point)
{
    return ValueNumber(m, 2, point);
}

// The factors of every value of every area: "1,00" or "0,90 – 1,10".
QString DocFactorText(const tSurveyDoc& doc, QChar point)
{
    // The set sorts and drops duplicates, so begin() is the lowest factor and rbegin() the
    // highest. Only cells with a value count, so empty cells never widen the range. For example,
    // factors 1.00, 0.90, 1.10 and 1.00 leave {0.90, 1.00, 1.10} and print as the range from 0.90
    // to 1.10.
    std::set<float> factors;
    for (const tSurvey& area : doc.Areas())
        for (int i = 0; i < area.CellCount(); ++i)
            if (area.Cell(i).HasValue()) factors.insert(area.Cell(i).Factor);
    // No measured cell in any area: no factor to report.
    if (factors.empty()) return kReportNone;
    const QString first = ValueNumber(*factors.begin(), 2, point);
    return factors.size() == 1
               ? first
               : first + QString::fromUtf8(" – ") + ValueNumber(*factors.rbegin(), 2, point);
}

QString DaylightText(const tSurveyDoc& doc)
{
    // A document-wide exclusion of daylight wins over any area's subtraction. Otherwise the names
    // of all subtracting areas are joined with ", "; with none, daylight was present and left in.
    if (doc.Record.DaylightExcluded)
        return Msg("surveyDaylightExcludedMsg",
                   QStringLiteral("ausgeschlossen (Messung ohne Tageslicht)"));
    QStringList subtracted;
    for (const tSurvey& area : doc.Areas())
        if (area.Setup().SubtractDaylight) subtracted << AreaName(area);
    if (subtracted.isEmpty())
        return Msg("surveyDaylightPresentMsg",
                   QStringLiteral("nicht ausgeschlossen, nicht abgezogen"));
    return Msg("surveyDaylightSubtractedMsg", QStringLiteral("abgezogen in: %1"))
        .arg(subtracted.join(QStringLiteral(", ")));
}

// Follows the same order of cases as SurveyVerdictText. Black while cells are missing. The not-met
// colour as soon as any judged requirement fails, even if the other is met. The met colour when at
// least one is judged and none failed. Black when no requirement exists.
QColor VerdictColour(const tSurveyFigures& f)
{
    if (!f.Complete()) return Qt::black;
    if ((f.MeanMet && !*f.MeanMet) || (f.U0Met && !*f.U0Met)) return kReportNotMet;
    if (f.MeanMet || f.U0Met) return kReportMet;
    return Qt::black;
}

void FirstPage(tReportWriter& w, const tSurveyDoc& doc, const std::vector<tSurveyView>& views,
               int64_t nowMs, QChar point)
{
    const tSurveyRecord& r = doc.Record;
    // Every free-text record field is passed through ReportRecordText before printing.
    const auto text = ReportRecordText;
    w.Paragraph(Msg("surveyReportTitleMsg", QStringLiteral("Messraster-Bericht")),
                ReportFont(18, true), 1);
    w.Paragraph(Msg("surveyReportStdMsg",
                    QStringLiteral("Beleuchtung von Arbeitsstätten in Innenräumen (EN 12464-1)")),
                ReportFont(10), 5);

    ReportPairs(w, Msg("surveySecObjectMsg", QStringLiteral("Objekt")),
                {{Msg("surveyRecSiteMsg", QStringLiteral("Standort")), text(r.Site)},
                 {Msg("surveyRecRoomMsg", QStringLiteral("Raum")), text(r.Room)},
                 {Msg("surveyRecClientMsg", QStringLiteral("Auftraggeber")), text(r.Client)},
                 {Msg("surveyRecSurveyorMsg", QStringLiteral("Gemessen von")), text(r.Surveyor)}});
    const QString calibrated = ReportDateText(r.CalibrationDate);
    ReportPairs(w, Msg("surveySecMeterMsg", QString::fromUtf8("Messgerät")),
                {{Msg("surveyRecMeterMsg", QString::fromUtf8("Modell")), text(r.MeterModel)},
                 {Msg("surveyRecVersionMsg", QStringLiteral("Version")), text(r.MeterVersion)},
                 {Msg("surveyRecSerialMsg", QStringLiteral("Seriennummer")), text(r.MeterSerial)},
                 {Msg("surveyRecCalibratedMsg", QStringLiteral("Kalibriert am")), calibrated},
                 {Msg("surveyRecFactorMsg", QStringLiteral("Bewertungsfaktor")),
                  DocFactorText(doc, point)}});
    ReportPairs(w, Msg("surveySecConditionsMsg", QStringLiteral("Messbedingungen")),
                {{Msg("surveyRecHeightMsg", QString::fromUtf8("Messhöhe")),
                  Optional(r.HeightM, 2, " m", point)},
                 {Msg("surveyRecTemperatureMsg", QStringLiteral("Umgebungstemperatur")),
                  Optional(r.TemperatureC, 1, " °C", point)},
                 {Msg("surveyRecMainsMsg", QStringLiteral("Netzspannung")),
                  Optional(r.MainsVoltageV, 0, " V", point)},
                 {Msg("surveyRecBurnInMsg", QStringLiteral("Betriebsstunden der Lampen")),
                  Optional(r.BurnInHours, 0, " h", point)},
                 {Msg("surveyRecWarmUpMsg", QString::fromUtf8("Einschaltdauer vor der Messung")),
                  Optional(r.WarmUpMinutes, 0, " min", point)},
                 {Msg("surveyRecDaylightMsg", QStringLiteral("Tageslicht")), DaylightText(doc)}});
    // Without any stamped cell the first and last points print as kReportNone; the report's own
    // time is always given.
    const std::optional<int64_t> first = doc.FirstStampMs();
    const std::optional<int64_t> last = doc.LastStampMs();
    ReportPairs(
        w, Msg("surveySecTimeMsg", QStringLiteral("Zeitraum")),
        {{Msg("surveyRecFirstMsg", QStringLiteral("Erster Messpunkt")),
          first ? ReportStampText(*first) : kReportNone},
         {Msg("surveyRecLastMsg", QStringLiteral("Letzter Messpunkt")),
          last ? ReportStampText(*last) : kReportNone},
         {Msg("surveyRecMadeMsg", QStringLiteral("Bericht erstellt")), ReportStampText(nowMs)}});
    ReportNotes(w, r.Notes);

    // Asks the writer for six heading lines' worth of room before the summary heading is written.
    w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 6);
    w.Paragraph(Msg("surveySummaryMsg", QString::fromUtf8("Übersicht der Bereiche")),
                ReportFont(10.5, true), 1);
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    // One table row per area, paired with views[i]. The points column reads measured over total,
    // e.g. "7 / 12". The mean appears only once at least one point is measured, and the required
    // U0 only when the area has one.
    for (int i = 0; i < doc.AreaCount(); ++i) {
        const tSurvey& area = doc.Area(i);
        const tSurveyFigures& f = views[size_t(i)].Figures;
        const uint8_t unit = area.Setup().Unit;
        rows.push_back(
            {QString::number(i + 1) + QStringLiteral(". ") + AreaName(area),
             RoleText(area.Setup().Role), QStringLiteral("%1 / %2").arg(f.Measured).arg(f.Total),
             f.Measured > 0 ? WithUnit(f.Mean, unit, point) : kReportNone,
             f.TargetMean ? WithUnit(*f.TargetMean, unit, point) : kReportNone,
             StatsRatioText(f.U0, point),
             area.Setup().RequiredU0 ? StatsRatioText(area.Setup().RequiredU0, point) : kReportNone,
             SurveyVerdictText(f)});
        // colours is filled in step with rows, one entry per area, so each row gets its own
        // verdict colour.
        colours.push_back(VerdictColour(f));
    }
    // Eight relative widths that add up to 1.00, one per header; the "required" header appears
    // twice, once after the mean and once after U0.
    ReportTable(w, {0.18, 0.17, 0.11, 0.12, 0.11, 0.06, 0.09, 0.16},
                {Msg("surveyColAreaMsg", QStringLiteral("Bereich")),
                 Msg("surveyColRoleMsg", QStringLiteral("Art")),
                 Msg("surveyColPointsMsg", QStringLiteral("Punkte")),
                 Msg("surveyColMeanMsg", QStringLiteral("Mittelwert")),
                 Msg("surveyColRequiredMsg", QStringLiteral("gefordert")), QStringLiteral("U0"),
                 Msg("surveyColRequiredMsg", QStringLiteral("gefordert")),
                 Msg("surveyColVerdictMsg", QStringLiteral("Ergebnis"))},
                rows, colours);
    w.Y += 1.5 * w.Mm;
    // The note on the design value Em / MF is printed only when some area has both a required mean
    // and a maintenance factor, i.e. is judged as a new installation.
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
    // save() and restore() keep the translation, rotation, pen, brush and font from leaking into
    // the rest of the page.
    painter.save();
    painter.translate(centre);
    QPen pen(Qt::black);
    // The stroke scales with the mark: at the 4 mm radius Plan uses, the pen is a third of a
    // millimetre.
    pen.setWidthF(radius / 12);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    // After this rotation the arrow's tip, drawn towards negative y, points deg degrees clockwise
    // from the top, since Qt's y axis points down.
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
    // The label is drawn in the rotated frame in a box from 2.2 to 1.0 radii above the centre,
    // just outside the circle, so it turns with the arrow.
    painter.drawText(QRectF(-radius, -radius * 2.2, 2 * radius, radius * 1.2), Qt::AlignCenter,
                     Msg("surveyNorthMsg", QStringLiteral("N")));
    painter.restore();
}

// The area's plan to scale (see DrawReportPlan) with the north mark under the legend.
void Plan(tReportWriter& w, const QRectF& box, const tSurveyDoc& doc, const tSurvey& area,
          const tSurveyView& view, QChar point)
{
    // DrawReportPlan returns a rectangle; the north mark is added only when that rectangle is
    // valid and a north direction is recorded. Its circle (4 mm radius) is centred 4 mm right of
    // the rectangle's centre and 12 mm below its bottom.
    const QRectF bar = DrawReportPlan(w, box, area, view, point, 24 * w.Mm);
    if (bar.isValid() && doc.Record.NorthDeg)
        NorthMark(w.Painter(), QPointF(bar.center().x() + 4 * w.Mm, bar.bottom() + 12 * w.Mm),
                  4 * w.Mm, *doc.Record.NorthDeg, ReportFont(8, true));
}

// An area's values as tables, as many columns as fit across the page at a time, rows and
// columns numbered as on the plan and in the window.
void ValueTables(tReportWriter& w, const tSurvey& area, QChar point)
{
    // Always starts a new page; the heading names the area and the note gives its unit (the suffix
    // trimmed of spaces).
    w.NewPage();
    w.Paragraph(Msg("surveyValuesHeadMsg", QStringLiteral("Messwerte: %1")).arg(AreaName(area)),
                ReportFont(12, true), 1);
    w.Paragraph(Msg("surveyValuesNoteMsg",
                    QString::fromUtf8("In %1; Reihen von oben, Spalten von links gezählt wie im "
                                      "Plan; – nicht gemessen."))
                    .arg(UnitSuffix(area.Setup().Unit).trimmed()),
                ReportFont(8), 2);
    ReportValueTables(
        w, area.Rows(), area.Columns(),
        [&](int row, int column) {
            // Each cell shows its effective value when it has one, "OVL" when overloaded, and
            // kReportNone otherwise, so unmeasured and overloaded points stay distinguishable.
            const int index = area.IndexOf(row, column);
            if (const std::optional<double> value = area.Effective(index))
                return SurveyValueText(*value, point);
            return area.Cell(index).State == tSurveyCell::tState::Overload ? QStringLiteral("OVL")
                                                                           : kReportNone;
        },
        5);
}

// One page per area: heading "area i+1 of n", role and preset, grid and area sizes, daylight
// handling and the basis of judgement. Below these come the plan filling the remaining height, the
// results, and value tables when the plan cannot hold the values.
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
    // The preset's name is appended to the role only when the area has one.
    if (!s.Preset.isEmpty()) role += QStringLiteral(" – ") + TaskPresetName(s.Preset);
    w.Paragraph(role, text, 1);
    w.Paragraph(
        Msg("surveyReportGridMsg", QString::fromUtf8("Raster: %1 × %2 Punkte, Abstand %3 m × %4 m"))
            .arg(s.Columns) // along the length first, as the plan proposes it
            .arg(s.Rows)
            .arg(Metres(s.SpacingX, point), Metres(s.SpacingY, point)),
        text, 1);
    w.Paragraph(
        Msg("surveyAreaSizeMsg", QString::fromUtf8("Fläche: %1 m × %2 m, Randstreifen %3 m"))
            .arg(Metres(area.AreaLength(), point), Metres(area.AreaWidth(), point),
                 Metres(s.Band, point)),
        text, 1);
    // Same precedence as DaylightText: the document-wide exclusion overrides this area's own
    // subtraction setting.
    const QString daylight =
        doc.Record.DaylightExcluded
            ? Msg("surveyDaylightExcludedMsg",
                  QStringLiteral("ausgeschlossen (Messung ohne Tageslicht)"))
        : s.SubtractDaylight
            ? Msg("surveyDaylightOnMsg",
                  QStringLiteral("abgezogen: die Werte sind die des Kunstlichts allein"))
            : Msg("surveyDaylightOffMsg", QStringLiteral("nicht abgezogen"));
    w.Paragraph(Msg("surveyAreaDaylightMsg", QStringLiteral("Tageslicht: %1")).arg(daylight), text,
                1);
    if (s.RequiredMean) {
        const QString symbol = MeanSymbol(s.Unit);
        // With a maintenance factor the target is the maintained value divided by it: a required
        // 500 with MF 0.80 prints 500 / 0.80 = 625.
        w.Paragraph(
            s.MaintenanceFactor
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
    // The results block's height is estimated in advance (1.6 heading lines, one row height per
    // result row, 3 mm). The plan takes what is left down to w.Bottom, but never less than 60 mm.
    const double rowHeight = w.LineHeight(ReportFont(9)) + 2 * w.Mm;
    const double results =
        w.LineHeight(ReportFont(11, true)) * 1.6 + rowHeight * rows.size() + 3 * w.Mm;
    const double planHeight = std::max(60 * w.Mm, w.Bottom - w.Y - results);
    const QRectF planBox(0, w.Y, w.Width, planHeight);
    // The plan is painted only when the writer is drawing, yet w.Y advances by the plan's height
    // either way, so the positions below it are the same on both kinds of run.
    if (w.Drawing()) Plan(w, planBox, doc, area, view, point);
    w.Y += planHeight + 2 * w.Mm;

    w.Paragraph(Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse")), ReportFont(11, true),
                1);
    ReportResults(w, 0.62, rows);

    // Cells too small on the plan for their values: the values follow as tables.
    const tReportPlan g = ReportPlanGeometry(w, planBox, area);
    // The plan's geometry is computed again for the same box. When it is valid and
    // SurveyValueBoxes finds no room for any value in the report's style, the values follow on a
    // page of their own.
    if (g.Ok && SurveyValueBoxes(g.Field, area, ReportPlanStyle(w, point)).empty())
        ValueTables(w, area, point);
}

// Area pages follow the first page in area order, each with the view of the same index.
void Layout(tReportWriter& w, const tSurveyDoc& doc, const std::vector<tSurveyView>& views,
            int64_t nowMs, QChar point)
{
    FirstPage(w, doc, views, nowMs, point);
    for (int i = 0; i < doc.AreaCount(); ++i)
        AreaPage(w, doc, i, views[size_t(i)], point);
}

} // namespace

// Six figure rows always come first: measured points, mean, min, max, U0 and Ud. Then come the
// requirements. A required mean with a maintenance factor gives two rows (the maintained value as
// a plain figure, then the design value with its verdict), without a factor one row; a required U0
// adds one more. At most nine rows, as kMostSurveyResultRows says. Mean, min and max read
// kReportNone until a point is measured.
QList<tSurveyResultRow> SurveyResultRows(const tSurvey& survey, const tSurveyFigures& f,
                                         QChar point)
{
    const uint8_t unit = survey.Setup().Unit;
    const bool any = f.Measured > 0;
    const bool luminance = IsLuminanceUnit(unit);
    QList<tSurveyResultRow> rows;
    rows << tSurveyResultRow{
        Msg("surveyMeasuredMsg", QStringLiteral("Gemessene Punkte")),
        Msg("surveyOfMsg", QStringLiteral("%1 von %2")).arg(f.Measured).arg(f.Total),
        {}};
    rows << tSurveyResultRow{
        Msg("surveyMeanMsg", QStringLiteral("Mittelwert %1")).arg(AverageSymbol(unit)),
        any ? WithUnit(f.Mean, unit, point) : kReportNone,
        {}};
    rows << tSurveyResultRow{luminance ? Msg("surveyMinLMsg", QStringLiteral("Minimum Lmin"))
                                       : Msg("surveyMinMsg", QStringLiteral("Minimum Emin")),
                             any ? WithUnit(f.Min, unit, point) : kReportNone,
                             {}};
    rows << tSurveyResultRow{luminance ? Msg("surveyMaxLMsg", QStringLiteral("Maximum Lmax"))
                                       : Msg("surveyMaxMsg", QStringLiteral("Maximum Emax")),
                             any ? WithUnit(f.Max, unit, point) : kReportNone,
                             {}};
    rows << tSurveyResultRow{
        (luminance ? Msg("surveyU0LMsg", QString::fromUtf8("Gleichmäßigkeit U0 = Lmin / %1"))
                   : Msg("surveyU0Msg", QString::fromUtf8("Gleichmäßigkeit U0 = Emin / %1")))
            .arg(AverageSymbol(unit)),
        StatsRatioText(f.U0, point),
        {}};
    rows << tSurveyResultRow{
        luminance ? Msg("surveyUdLMsg", QString::fromUtf8("Gleichmäßigkeit Ud = Lmin / Lmax"))
                  : Msg("surveyUdMsg", QString::fromUtf8("Gleichmäßigkeit Ud = Emin / Emax")),
        StatsRatioText(f.Ud, point),
        {}};
    // A requirement's verdict: none while cells are missing, so a half-measured room is never
    // passed or failed.
    const auto verdict = [&](const QString& caption, const std::optional<bool>& met,
                             const QString& figure) {
        // Three outcomes: while cells are missing, the measured part and no verdict. When complete
        // and judged, the met or not-met text with the figure, and Met set. When complete but not
        // judged, kReportNone with Met empty.
        if (!f.Complete())
            return tSurveyResultRow{caption, ReportPartText(f.Measured, f.Total), {}};
        return met ? tSurveyResultRow{caption, ReportMetText(*met, figure), met}
                   : tSurveyResultRow{caption, kReportNone, {}};
    };
    const tSurveySetup& s = survey.Setup();
    if (s.RequiredMean) {
        const QString symbol = MeanSymbol(unit);
        if (s.MaintenanceFactor) {
            rows << tSurveyResultRow{
                Msg("surveyReqMaintOnlyMsg", QStringLiteral("Anforderung %1 (Wartungswert)"))
                    .arg(symbol),
                WithUnit(*s.RequiredMean, unit, point),
                {}};
            rows << verdict(
                Msg("surveyReqDesignMsg",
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

// A failed requirement outweighs a met one. "Met" needs at least one judged requirement and no
// failure; a complete area with none says so.
QString SurveyVerdictText(const tSurveyFigures& f)
{
    if (!f.Complete()) return ReportPartText(f.Measured, f.Total);
    if ((f.MeanMet && !*f.MeanMet) || (f.U0Met && !*f.U0Met)) return ReportVerdictText(false);
    if (f.MeanMet || f.U0Met) return ReportVerdictText(true);
    return Msg("surveyNoRequirementMsg", QStringLiteral("keine Anforderung"));
}

QString SurveyCellName(const tSurvey& survey, int index)
{
    // An index outside the grid gives kReportNone. Otherwise row and column count from 1, so the
    // cell with RowOf 1 and ColumnOf 2 reads "Reihe 2, Spalte 3".
    if (index < 0 || index >= survey.CellCount()) return kReportNone;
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
        // The first cell with a value seeds both ends; later cells only widen them, so cells
        // without values never pull the range towards 0.
        low = any ? std::min(low, c.Factor) : c.Factor;
        high = any ? std::max(high, c.Factor) : c.Factor;
        any = true;
    }
    if (!any) return kReportNone;
    const QString first = ValueNumber(low, 2, point);
    // Equal ends print a single number, otherwise the lowest and highest joined by a dash.
    return low == high ? first : first + QString::fromUtf8(" – ") + ValueNumber(high, 2, point);
}

QByteArray SurveyReportPdf(const tSurveyDoc& doc, int64_t nowMs, QChar point)
{
    std::vector<tSurveyView> views;
    // The views are built in the order Areas() yields the areas; Layout later reads views[i]
    // alongside Area(i).
    views.reserve(size_t(doc.AreaCount()));
    for (const tSurvey& area : doc.Areas())
        views.push_back(SurveyView(area));

    // The site and room from the record go to ReportPdf together with the title; the layout
    // callback reads doc, views, nowMs and point by reference.
    return ReportPdf(Msg("surveyReportTitleMsg", QStringLiteral("Messraster-Bericht")),
                     doc.Record.Site, doc.Record.Room,
                     [&](tReportWriter& w) { Layout(w, doc, views, nowMs, point); });
}
