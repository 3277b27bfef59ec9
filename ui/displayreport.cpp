/*
 * Builds the display measurement's report as a PDF. DisplayReportPdf computes the results from the
 * run and record once and bundles them in a tContext. ReportPdf then hands a writer to Layout.
 * Layout always writes the first page: the record, the measurement details and a summary table. It
 * then adds one page for each test that is planned and has at least one measured step, always in
 * the order warm-up, grey scale, uniformity, contrast. Each page moves the writer's Y downward as
 * it places text, charts and tables, and it ends with rows carrying figures and verdicts.
 */
#include "ui/displayreport.h"

#include "common/csvfields.h"
#include "common/displayscene.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "ui/displaycharts.h"
#include "ui/displaytexts.h"
#include "ui/reportpages.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// One line of a results section, handed to ReportResults.
struct tRow {
    QString Caption;
    QString Value;
    std::optional<bool> Met; // a requirement's row: its verdict; none for a plain figure
};

// Maps a verdict to three states: NoVerdict gives none, Met gives true, and every other verdict
// gives false. Both the rows and the summary colours use it.
std::optional<bool> MetOf(tDisplayVerdict verdict)
{
    if (verdict == tDisplayVerdict::NoVerdict) return std::nullopt;
    return verdict == tDisplayVerdict::Met;
}

// The value shown is the verdict's own text, and Met comes from MetOf, so a NoVerdict row carries
// no verdict at all.
tRow VerdictRow(const QString& caption, tDisplayVerdict verdict)
{
    return {caption, DisplayVerdictText(verdict), MetOf(verdict)};
}

// Formats with a fixed number of decimals, one by default, and appends a space and the percent
// sign.
QString Percent(double percent, QChar point, int decimals = 1)
{
    return ValueNumber(percent, decimals, point) + QStringLiteral(" %");
}

// Limits print in their shortest form rather than with fixed decimals, so a plain limit is not
// padded with zeros.
QString Limit(double value, QChar point)
{
    return ShortestNumber(value, point);
}

// Used both as the first page's heading and as the title passed to ReportPdf.
QString Title()
{
    return Msg("dispRepTitleMsg", QStringLiteral("Messbericht Bildschirm"));
}

// State that all page functions share. Run and Record are references, so the context lives only as
// long as DisplayReportPdf's call. Results is held by value, computed once, and read by every
// page.
struct tContext {
    const tDisplayRun& Run;
    const tDisplayRecord& Record;
    const tDisplayResults Results;
    int64_t NowMs;
    QChar Point;
    // A zero unit in the results counts as unset and falls back to the run's unit.
    uint8_t Unit() const { return Results.Unit ? Results.Unit : Run.Unit(); }
    QString Lum(double value) const { return LuminanceText(value, Unit(), Point); }
    QString UnitName() const
    {
        const QString name = UnitSuffix(Unit()).trimmed();
        // An empty suffix after trimming falls back to candela per square metre, so the table
        // heads never end in a bare slash.
        return name.isEmpty() ? QStringLiteral("cd/m²") : name;
    }
};

// Sets the order of the summary rows on the first page.
const tDisplayTest kTests[] = {tDisplayTest::WarmUp, tDisplayTest::GreyScale,
                               tDisplayTest::Uniformity, tDisplayTest::Contrast};

// A test counts as measured only when the plan includes it and at least one of its steps has a
// measurement. A planned test with no readings gets a "nicht gemessen" summary row and no page of
// its own.
bool Measured(const tContext& c, tDisplayTest test)
{
    return DisplayTestPlanned(c.Run.Plan(), test) && DisplayTestCount(c.Run, test).Measured > 0;
}

// What the plan measures, with the standards it judges by.
QString Subtitle(const tDisplayPlan& plan)
{
    // The grey and contrast parts change their wording with the Dicom and Checker options. An
    // empty plan gives an empty subtitle.
    QStringList parts;
    if (plan.WarmUp) parts << DisplayTestText(tDisplayTest::WarmUp);
    if (plan.GreyScale)
        parts << (plan.Dicom ? Msg("dispRepSubGreyDicomMsg",
                                   QStringLiteral("Graustufen nach DICOM PS3.14 und Gamma"))
                             : Msg("dispRepSubGreyMsg",
                                   QStringLiteral("Graustufen und Gamma (ITU-R BT.1886)")));
    if (plan.Uniformity)
        parts << Msg("dispRepSubUniMsg", QString::fromUtf8("Gleichmäßigkeit nach ISO 12646"));
    if (plan.Contrast)
        parts << (plan.Checker ? Msg("dispRepSubContrastCheckerMsg",
                                     QStringLiteral("Kontrast Vollbild und Schachbrett (ANSI)"))
                               : Msg("dispRepSubContrastMsg", QStringLiteral("Kontrast Vollbild")));
    return parts.join(QStringLiteral("; "));
}

void Heading(tReportWriter& w, const QString& text)
{
    w.Paragraph(text, ReportFont(14, true), 2);
}

void SubHeading(tReportWriter& w, const QString& text)
{
    // Room for four heading lines is requested, not just one, so that the subheading is kept
    // together with the start of what follows it.
    w.Ensure(w.LineHeight(ReportFont(11, true)) * 4);
    w.Paragraph(text, ReportFont(11, true), 1);
}

// A page's closing "Ergebnisse": its figures and verdicts.
void ResultsSection(tReportWriter& w, const QList<tRow>& rows)
{
    SubHeading(w, Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse")));
    ReportResults(w, 0.58, rows);
}

// A table whose head comes again on every page it runs onto; its cells are one line each.
void LongTable(tReportWriter& w, const std::vector<double>& shares, const QStringList& head,
               const std::vector<QStringList>& rows, const std::vector<QColor>& colours)
{
    // One row is a bold 9-point line plus 2 mm. For example, with 50 mm left and 5 mm rows, fit is
    // floor(10 − 1.1) = 8 rows. The 1.1 rows held back make room for the repeated head.
    const double rowHeight = w.LineHeight(ReportFont(9, true)) + 2 * w.Mm;
    size_t from = 0;
    while (from < rows.size()) {
        const int fit = int(std::floor((w.Bottom - w.Y) / rowHeight - 1.1)); // less the head
        // With fewer than three rows of room, a new page is started and the fit is worked out
        // again. The Y > 0 test keeps this from repeating once Y is already zero.
        if (fit < 3 && w.Y > 0) {
            w.NewPage();
            continue;
        }
        // At least one row is taken on each pass, so the loop always moves forward even when very
        // little fits.
        const size_t to = std::min(rows.size(), from + size_t(std::max(fit, 1)));
        // The colour slice is clamped to the colour list's size. A shorter or empty colour list
        // therefore gives a shorter or empty slice, never a read past its end.
        ReportTable(w, shares, head, {rows.begin() + long(from), rows.begin() + long(to)},
                    {colours.begin() + long(std::min(from, colours.size())),
                     colours.begin() + long(std::min(to, colours.size()))});
        from = to;
    }
}

// A chart across the page (or part of it) in the flow.
void Chart(tReportWriter& w, const tContext& c, tDisplayChart chart, double heightMm,
           double left = 0, double width = -1, bool advance = true)
{
    // The height comes in millimetres and is converted with w.Mm. A negative width means the full
    // page width.
    const double h = heightMm * w.Mm;
    // With advance false, the caller must ask for room and move Y itself. UniformityPage does this
    // to place two charts side by side.
    if (advance) w.Ensure(h);
    if (width < 0) width = w.Width;
    // Drawing happens only when the writer reports Drawing(), but Y still moves, so the layout is
    // the same whether or not anything is painted.
    if (w.Drawing())
        DrawDisplayChart(w.Painter(), QRectF(left, w.Y, width, h), chart, c.Run, c.Point);
    if (advance) w.Y += h + 2 * w.Mm;
}

void ColdNote(tReportWriter& w, const tContext& c)
{
    const QString cold = DisplayColdText(c.Results);
    // Nothing is written when the results give no cold text. Otherwise the text appears bold in
    // the not-met colour.
    if (!cold.isEmpty()) w.Paragraph(cold, ReportFont(9.5, true), 2, kReportNotMet);
}

void FirstPage(tReportWriter& w, const tContext& c)
{
    const tDisplayRecord& r = c.Record;
    const tDisplayPlan& plan = c.Run.Plan();
    w.Paragraph(Title(), ReportFont(18, true), 1);
    w.Paragraph(Subtitle(plan), ReportFont(10), 5);

    ReportPairs(
        w, Msg("dispRecDisplayMsg", QStringLiteral("Bildschirm")),
        {{Msg("dispRecNameMsg", QStringLiteral("Bezeichnung")), ReportRecordText(r.DisplayName)},
         {Msg("dispRecSettingsMsg", QStringLiteral("Einstellungen")),
          ReportRecordText(r.Settings)}});
    // The ambient illuminance is optional and shows as kReportNone when absent, with one decimal
    // and "lx" otherwise.
    QList<QPair<QString, QString>> measurement{
        {Msg("dispRecMeterMsg", QString::fromUtf8("Messgerät")), ReportRecordText(r.Meter)},
        {Msg("dispRecOperatorMsg", QStringLiteral("Bearbeiter")), ReportRecordText(r.Operator)},
        {Msg("dispRecAmbientMsg", QString::fromUtf8("Beleuchtungsstärke am Bildschirm")),
         r.AmbientLux ? ValueNumber(*r.AmbientLux, 1, c.Point) + QStringLiteral(" lx")
                      : kReportNone}};
    // The reflection row appears only when the grey scale is planned with DICOM. Both conditions
    // must hold.
    if (plan.GreyScale && plan.Dicom)
        measurement.append(
            {Msg("dispRecReflectionMsg", QStringLiteral("Reflexionskoeffizient des Bildschirms")),
             ShortestNumber(r.Reflection, c.Point) + QStringLiteral(" cd/m² / lx")});
    // A start time of zero or less counts as unset.
    measurement.append({Msg("dispRecStartMsg", QStringLiteral("Beginn")),
                        r.StartMs > 0 ? ReportStampText(r.StartMs) : kReportNone});
    measurement.append(
        {Msg("surveyRecMadeMsg", QStringLiteral("Bericht erstellt")), ReportStampText(c.NowMs)});
    ReportPairs(w, Msg("dispRepMeasurementMsg", QStringLiteral("Messung")), measurement);
    ReportNotes(w, r.Notes);

    // Room for six summary-heading lines is requested so that the heading and the start of the
    // table stay together.
    w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 6);
    w.Paragraph(Msg("dispRepSummaryMsg", QString::fromUtf8("Übersicht")), ReportFont(10.5, true),
                1);
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    // rows and colours grow in step, one colour per row. Tests that are not planned are skipped. A
    // planned test with no measurement gets a dash for its figure, "nicht gemessen" as its result,
    // and black.
    for (const tDisplayTest test : kTests) {
        if (!DisplayTestPlanned(plan, test)) continue;
        if (!Measured(c, test)) {
            rows.push_back({DisplayTestText(test), kReportNone,
                            Msg("dispRepNotMeasuredMsg", QStringLiteral("nicht gemessen"))});
            colours.push_back(Qt::black);
            continue;
        }
        // A measured test shows its main figure and verdict, coloured by ReportMetColour from
        // MetOf. A NoVerdict row therefore gets whatever colour ReportMetColour gives for none.
        const tDisplayVerdict verdict = DisplayTestVerdict(c.Run, c.Results, test);
        rows.push_back({DisplayTestText(test),
                        DisplayMainFigureText(c.Run, c.Results, test, c.Point),
                        DisplayVerdictText(verdict)});
        colours.push_back(ReportMetColour(MetOf(verdict)));
    }
    // With no planned test, a short paragraph replaces the table and the function returns, so no
    // cold note is written.
    if (rows.empty()) {
        w.Paragraph(Msg("dispRepNoTestsMsg", QStringLiteral("Keine Messungen.")), ReportFont(9.5),
                    1);
        return;
    }
    // The summary holds at most four rows, so it goes straight to ReportTable without LongTable's
    // page splitting. The three shares add up to 1.
    ReportTable(w, {0.22, 0.56, 0.22},
                {Msg("dispRepColTestMsg", QStringLiteral("Messung")),
                 Msg("emRepColFiguresMsg", QStringLiteral("Messergebnis")),
                 Msg("surveyColVerdictMsg", QStringLiteral("Ergebnis"))},
                rows, colours);
    w.Y += 3 * w.Mm;
    // The cold note follows the summary, after 3 mm of space.
    ColdNote(w, c);
}

void WarmUpPage(tReportWriter& w, const tContext& c)
{
    const tWarmUpSettings& s = c.Run.Plan().WarmUpSettings;
    const auto& series = c.Run.WarmUpSeries();
    w.NewPage();
    Heading(w, DisplayTestText(tDisplayTest::WarmUp));
    // The method text gives the interval in seconds and the window in minutes, both taken from
    // milliseconds. For example, IntervalMs 30000 gives 30 and WindowMs 300000 gives 5.
    w.Paragraph(Msg("dispRepWarmUpHowMsg",
                    QString::fromUtf8("Weißes Vollbild, Leuchtdichte in der Mitte alle %1 s; "
                                      "stabil, wenn die Drift (größter – kleinster Wert) / "
                                      "Mittelwert über %2 min höchstens %3 % beträgt."))
                    .arg(Limit(double(s.IntervalMs) / 1000.0, c.Point),
                         Limit(double(s.WindowMs) / 60000.0, c.Point),
                         Limit(s.LimitPercent, c.Point)),
                ReportFont(9.5), 2);
    Chart(w, c, tDisplayChart::WarmUp, 85);
    w.Paragraph(Msg("dispRepWarmUpKeyMsg",
                    QString::fromUtf8("Grün hinterlegt: die Driftgrenze um den letzten Messwert "
                                      "über die letzten %1 min."))
                    .arg(Limit(double(s.WindowMs) / 60000.0, c.Point)),
                ReportFont(8), 3, Qt::darkGray);

    // Counts every step of the run that has a reading and was taken cold, across all tests and not
    // only warm-up.
    int cold = 0;
    for (int i = 0; i < c.Run.StepCount(); ++i)
        if (c.Run.Reading(i) && c.Run.TakenCold(i)) ++cold;
    QList<tRow> rows;
    rows << tRow{
        Msg("dispRepReadingsMsg", QStringLiteral("Messwerte")), QString::number(series.size()), {}};
    // Duration and first and last values exist only when the series has readings. The duration
    // runs from the first timestamp to the last, in minutes with one decimal: 90000 ms apart gives
    // 1.5 min.
    if (!series.empty()) {
        rows << tRow{
            Msg("dispRepDurationMsg", QStringLiteral("Dauer")),
            ValueNumber(double(series.back().Ms - series.front().Ms) / 60000.0, 1, c.Point) +
                QStringLiteral(" min"),
            {}};
        rows << tRow{Msg("dispRepFirstMsg", QStringLiteral("Erster Messwert")),
                     c.Lum(series.front().Luminance),
                     {}};
        rows << tRow{Msg("dispRepLastMsg", QStringLiteral("Letzter Messwert")),
                     c.Lum(series.back().Luminance),
                     {}};
    }
    // The drift is optional. Until the results give one, the row says it cannot be determined yet.
    rows << tRow{Msg("dispRepDriftMsg", QStringLiteral("Drift über die letzten %1 min"))
                     .arg(Limit(double(s.WindowMs) / 60000.0, c.Point)),
                 c.Results.WarmUp.DriftPercent
                     ? Percent(*c.Results.WarmUp.DriftPercent, c.Point, 2)
                     : Msg("dispRepDriftOpenMsg", QStringLiteral("noch nicht bestimmbar")),
                 {}};
    rows << tRow{Msg("dispRepColdStepsMsg", QStringLiteral("Vor dem stabilen Zustand gemessen")),
                 QString::number(cold),
                 {}};
    // The only row with a verdict on this page. It is judged by DisplayTestVerdict against the
    // plan's limit.
    rows << VerdictRow(Msg("dispRepStableMsg", QStringLiteral("Stabil: Drift höchstens %1 %"))
                           .arg(Limit(s.LimitPercent, c.Point)),
                       DisplayTestVerdict(c.Run, c.Results, tDisplayTest::WarmUp));
    ResultsSection(w, rows);
}

void GreyPage(tReportWriter& w, const tContext& c)
{
    const tDisplayPlan& plan = c.Run.Plan();
    w.NewPage();
    Heading(w, Msg("dispRepGreyHeadMsg", QStringLiteral("Graustufen und Gamma")));
    // The count is the total of planned grey steps, whether measured or not.
    QString how =
        Msg("dispRepGreyHowMsg", QStringLiteral("%1 Stufen von Schwarz bis Weiß; Bezug: %2"))
            .arg(DisplayTestCount(c.Run, tDisplayTest::GreyScale).Total)
            .arg(GreyReferenceText(plan.Grey, c.Point));
    // The loop keeps overwriting patch, so the description follows the last grey-scale step only.
    // With no grey step it stays false and the text says full screen.
    bool patch = false;
    for (const tDisplayStep& step : c.Run.Steps())
        if (step.Test == tDisplayTest::GreyScale)
            patch = step.Scene.Pattern == tScenePattern::Patch;
    how += QStringLiteral("; ") +
           (patch ? Msg("dispRepPatchMsg",
                        QString::fromUtf8("Feld in der Mitte (%1 der Fläche) auf %2 Grau"))
                        .arg(SignalText(plan.PatchShare, c.Point),
                             SignalText(plan.PatchBackground, c.Point))
                  : Msg("dispRepFullScreenMsg", QStringLiteral("Vollbild")));
    w.Paragraph(how + QLatin1Char('.'), ReportFont(9.5), 2);
    // Grey curve first, then gamma, each across the full width, at 78 mm and 58 mm high.
    Chart(w, c, tDisplayChart::Grey, 78);
    Chart(w, c, tDisplayChart::Gamma, 58);

    const std::optional<tGreyFigures>& grey = c.Results.Grey;
    QList<tRow> rows;
    // Black, white, gamma and deviation rows appear only when the grey figures exist and are
    // Valid. Otherwise a single row explains that evaluation needs black and white, with white
    // brighter.
    if (grey && grey->Valid) {
        rows << tRow{Msg("dispRepBlackMsg", QStringLiteral("Schwarz")), c.Lum(grey->Black), {}};
        rows << tRow{Msg("dispRepWhiteMsg", QString::fromUtf8("Weiß")), c.Lum(grey->White), {}};
        rows << tRow{
            Msg("dispRepGammaFitMsg", QStringLiteral("Gamma (Ausgleich über alle Stufen)")),
            grey->Gamma ? GammaText(*grey->Gamma, c.Point) : kReportNone,
            {}};
        rows << tRow{Msg("dispRepGammaRefMsg", QStringLiteral("Gamma des Bezugs")),
                     GammaText(plan.Grey.Gamma, c.Point),
                     {}};
        rows << tRow{Msg("dispRepMaxDevMsg", QString::fromUtf8("Größte Abweichung vom Bezug")),
                     Percent(grey->MaxDeviationPercent, c.Point),
                     {}};
        // Monotonic is turned into Met or Failed, and its bool is also the row's verdict.
        rows << tRow{
            Msg("dispMonotonicMsg", QStringLiteral("Jede Stufe heller als die vorige")),
            DisplayVerdictText(grey->Monotonic ? tDisplayVerdict::Met : tDisplayVerdict::Failed),
            grey->Monotonic};
    } else {
        rows << tRow{Msg("dispRepGreyIncompleteMsg", QStringLiteral("Auswertung")),
                     Msg("dispRepNeedBlackWhiteMsg",
                         QString::fromUtf8("erst mit Schwarz und Weiß, Weiß heller als Schwarz")),
                     {}};
    }
    ResultsSection(w, rows);
    w.Y += 3 * w.Mm;

    // The per-level table appears whenever levels exist, even when the figures are not Valid. In
    // that case the reference column shows dashes.
    if (grey && !grey->Levels.empty()) {
        SubHeading(w, Msg("dispRepLevelsMsg", QStringLiteral("Messwerte je Stufe")));
        const QString unit = c.UnitName();
        std::vector<QStringList> table;
        std::vector<QColor> colours;
        for (const tGreyLevelFigures& l : grey->Levels) {
            table.push_back(
                {SignalText(l.Signal, c.Point), QString::number(GreyOfLevel(l.Signal)),
                 LuminanceNumber(l.Luminance, c.Point),
                 grey->Valid ? LuminanceNumber(l.Reference, c.Point) : kReportNone,
                 l.DeviationPercent ? DeviationText(*l.DeviationPercent, c.Point) : kReportNone,
                 l.Gamma ? GammaText(*l.Gamma, c.Point) : kReportNone,
                 l.Rises ? Msg("dispYesMsg", QStringLiteral("ja"))
                         : Msg("dispNoMsg", QStringLiteral("nein"))});
            // A level that does not rise over the previous one gets the not-met colour. All others
            // stay black.
            colours.push_back(l.Rises ? QColor(Qt::black) : kReportNotMet);
        }
        // The seven shares add up to 1.0. LongTable repeats this head on every page the levels run
        // onto.
        LongTable(w, {0.13, 0.12, 0.16, 0.16, 0.16, 0.12, 0.15},
                  {Msg("dispColSignalMsg", QStringLiteral("Signal / %")),
                   Msg("dispColGreyMsg", QStringLiteral("Grau (8 Bit)")),
                   QStringLiteral("L / ") + unit,
                   Msg("dispColRefMsg", QStringLiteral("Bezug / %1")).arg(unit),
                   Msg("dispColDevMsg", QStringLiteral("Abweichung / %")), QStringLiteral("Gamma"),
                   Msg("dispColRisesMsg", QStringLiteral("steigt"))},
                  table, colours);
        w.Y += 3 * w.Mm;
    }

    // The DICOM section depends on the plan alone. It appears even when there are no DICOM or grey
    // results, and then its rows show dashes and no verdict.
    if (plan.Dicom) {
        SubHeading(w, Msg("dispRepDicomHeadMsg",
                          QStringLiteral("DICOM PS3.14: Graustufen-Standardanzeigefunktion")));
        const std::optional<tDicomFigures>& d = c.Results.Dicom;
        QList<tRow> dicom;
        // The ambient luminance is always given in candela per square metre, whatever unit the
        // context uses.
        dicom << tRow{Msg("dispRepAmbientLumMsg",
                          QString::fromUtf8("Leuchtdichte des Raumlichts auf dem Bildschirm")),
                      d ? LuminanceText(d->AmbientLuminance, UnitCandela, c.Point) : kReportNone,
                      {}};
        // With valid results, the verdict is judged against the limit held in the results.
        // Otherwise the row shows the plan's DicomLimitPercent with no verdict.
        if (d && d->Valid) {
            dicom << tRow{Msg("dispRepDicomMaxMsg",
                              QString::fromUtf8("Größte Abweichung des Kontrasts je JND")),
                          Percent(d->MaxDeviationPercent, c.Point),
                          {}};
            dicom << VerdictRow(
                Msg("dispRepDicomLimitMsg", QStringLiteral("Abweichung höchstens %1 %"))
                    .arg(Limit(d->LimitPercent, c.Point)),
                d->Met ? tDisplayVerdict::Met : tDisplayVerdict::Failed);
        } else {
            dicom << VerdictRow(
                Msg("dispRepDicomLimitMsg", QStringLiteral("Abweichung höchstens %1 %"))
                    .arg(Limit(plan.DicomLimitPercent, c.Point)),
                tDisplayVerdict::NoVerdict);
        }
        // Written with ReportResults directly, so there is no second "Ergebnisse" subheading.
        ReportResults(w, 0.58, dicom);
        // The step table needs valid DICOM figures, grey figures, and at least one step deviation.
        if (d && d->Valid && grey && !d->StepDeviationPercent.empty()) {
            w.Y += 3 * w.Mm;
            std::vector<QStringList> table;
            std::vector<QColor> colours;
            // Row i covers levels i+1 to i+2, counted from one, with luminances from Levels[i] and
            // Levels[i+1]. For example, with 3 levels and 3 deviations, the third row "3 – 4" has
            // no second level, so it shows dashes.
            for (size_t i = 0; i < d->StepDeviationPercent.size(); ++i) {
                const double dev = d->StepDeviationPercent[i];
                // The deviation is compared by its absolute value. For example, −4 against a limit
                // of 5 is within and coloured as met.
                const bool within = std::fabs(dev) <= d->LimitPercent;
                QStringList row{QStringLiteral("%1 – %2").arg(i + 1).arg(i + 2)};
                if (i + 1 < grey->Levels.size())
                    row << LuminanceNumber(grey->Levels[i].Luminance, c.Point)
                        << LuminanceNumber(grey->Levels[i + 1].Luminance, c.Point);
                else
                    row << kReportNone << kReportNone;
                row << DeviationText(dev, c.Point);
                table.push_back(row);
                colours.push_back(within ? kReportMet : kReportNotMet);
            }
            const QString unit = c.UnitName();
            // The four shares add up to 1.0.
            LongTable(w, {0.2, 0.25, 0.25, 0.3},
                      {Msg("dispColStepMsg", QStringLiteral("Stufen")),
                       Msg("dispColFromMsg", QStringLiteral("L von / %1")).arg(unit),
                       Msg("dispColToMsg", QStringLiteral("L bis / %1")).arg(unit),
                       Msg("dispColJndDevMsg", QStringLiteral("Abweichung je JND"))},
                      table, colours);
        }
    }
}

void UniformityPage(tReportWriter& w, const tContext& c)
{
    const tDisplayPlan& plan = c.Run.Plan();
    const tUniformityLimits& l = plan.UniformityLimits;
    w.NewPage();
    Heading(w, Msg("dispRepUniHeadMsg", QString::fromUtf8("Gleichmäßigkeit (ISO 12646)")));
    // The method text fills in N twice for N × N points. With UniformityHalf it adds the 50 % grey
    // field and the T limit. The shall and should limits follow.
    w.Paragraph(Msg("dispRepUniHowMsg",
                    QString::fromUtf8("%1 × %1 Punkte auf weißem Vollbild%2; Abweichung von der "
                                      "Mitte höchstens %3 % (soll %4 %)."))
                    .arg(plan.UniformityN)
                    .arg(plan.UniformityHalf
                             ? Msg("dispRepUniHalfMsg",
                                   QString::fromUtf8(" und auf 50 % Grau; "
                                                     "Kontrastgleichmäßigkeit T unter %1"))
                                   .arg(ValueNumber(l.ContrastLimit, 2, c.Point))
                             : QString())
                    .arg(Limit(l.ShallPercent, c.Point), Limit(l.ShouldPercent, c.Point)),
                ReportFont(9.5), 2);
    // With the 50 % map, the two maps share the width less a 4 mm gap; a single map takes 65 % of
    // the width. The height is 9/16 of the map width plus 8 mm, converted back to millimetres for
    // Chart. For example, 170 mm width gives 83 mm maps that are 54.6875 mm high.
    const double gap = 4 * w.Mm;
    const double mapWidth = plan.UniformityHalf ? (w.Width - gap) / 2 : w.Width * 0.65;
    const double mapHeightMm = (mapWidth * 9 / 16 + 8 * w.Mm) / w.Mm;
    // Room is requested once for the whole row of maps, because Chart with advance false does not
    // ask for it.
    w.Ensure(mapHeightMm * w.Mm);
    // The 100 % map moves Y itself only when it stands alone. With two maps, both are drawn at the
    // same Y, and Y is then moved by hand by the height plus 2 mm, the same step Chart takes.
    Chart(w, c, tDisplayChart::Uniformity100, mapHeightMm, 0, mapWidth, !plan.UniformityHalf);
    if (plan.UniformityHalf) {
        Chart(w, c, tDisplayChart::Uniformity50, mapHeightMm, mapWidth + gap, mapWidth, false);
        w.Y += mapHeightMm * w.Mm + 2 * w.Mm;
    }
    w.Paragraph(
        Msg("dispRepUniKeyMsg",
            QString::fromUtf8("Grün: Abweichung höchstens %1 %, gelb: höchstens %2 %, "
                              "rot: darüber; darunter die Leuchtdichte in %3; – nicht gemessen."))
            .arg(Limit(l.ShouldPercent, c.Point), Limit(l.ShallPercent, c.Point), c.UnitName()),
        ReportFont(8), 3, Qt::darkGray);

    QList<tRow> rows;
    const std::optional<tUniformityFigures>& u = c.Results.Uniformity;
    const tDisplayTestCount count = DisplayTestCount(c.Run, tDisplayTest::Uniformity);
    // Shows measured points against all planned points, for example "20 von 25".
    rows << tRow{
        Msg("surveyMeasuredMsg", QStringLiteral("Gemessene Punkte")),
        Msg("surveyOfMsg", QStringLiteral("%1 von %2")).arg(count.Measured).arg(count.Total),
        {}};
    const auto optPercent = [&](const std::optional<double>& v) {
        return v ? Percent(*v, c.Point) : kReportNone;
    };
    // Figure and criterion rows need uniformity results. The non-uniformity values are optional
    // and show dashes when absent.
    if (u) {
        rows << tRow{Msg("dispRepUniMax100Msg",
                         QString::fromUtf8("Größte Abweichung von der Mitte bei 100 %")),
                     Percent(u->MaxDeviation100Percent, c.Point),
                     {}};
        rows << tRow{Msg("dispRepNonUni100Msg",
                         QString::fromUtf8("Ungleichmäßigkeit 1 – Lmin / Lmax bei 100 %")),
                     optPercent(u->NonUniformity100Percent),
                     {}};
        // The 50 % and contrast-T rows, and the T verdict below, appear only when the plan
        // measures 50 % grey.
        if (plan.UniformityHalf) {
            rows << tRow{Msg("dispRepUniMax50Msg",
                             QString::fromUtf8("Größte Abweichung von der Mitte bei 50 %")),
                         Percent(u->MaxDeviation50Percent, c.Point),
                         {}};
            rows << tRow{Msg("dispRepNonUni50Msg",
                             QString::fromUtf8("Ungleichmäßigkeit 1 – Lmin / Lmax bei 50 %")),
                         optPercent(u->NonUniformity50Percent),
                         {}};
            rows << tRow{Msg("dispRepMaxTMsg", QString::fromUtf8("Größte Kontrastabweichung T")),
                         ValueNumber(u->MaxContrastT, 3, c.Point),
                         {}};
        }
        rows << VerdictRow(
            Msg("dispRepShallMsg", QString::fromUtf8("Abweichung höchstens %1 % (muss)"))
                .arg(Limit(l.ShallPercent, c.Point)),
            u->Shall);
        rows << VerdictRow(
            Msg("dispRepShouldMsg", QString::fromUtf8("Abweichung höchstens %1 % (soll)"))
                .arg(Limit(l.ShouldPercent, c.Point)),
            u->Should);
        if (plan.UniformityHalf)
            rows << VerdictRow(
                Msg("dispRepContrastUniMsg", QStringLiteral("Kontrastgleichmäßigkeit T unter %1"))
                    .arg(ValueNumber(l.ContrastLimit, 2, c.Point)),
                u->Contrast);
    }
    // The overall verdict is always listed, even without uniformity results.
    rows << VerdictRow(Msg("dispRepOverallMsg", QStringLiteral("Gesamtergebnis")),
                       DisplayTestVerdict(c.Run, c.Results, tDisplayTest::Uniformity));
    ResultsSection(w, rows);
}

void ContrastPage(tReportWriter& w, const tContext& c)
{
    const tDisplayPlan& plan = c.Run.Plan();
    w.NewPage();
    Heading(w, DisplayTestText(tDisplayTest::Contrast));
    w.Paragraph(plan.Checker ? Msg("dispRepContrastHowCheckerMsg",
                                   QString::fromUtf8(
                                       "Vollbild Weiß und Schwarz in der Mitte; Schachbrett mit "
                                       "4 × 4 Feldern (ANSI IT7.215): Mittelwert der hellen "
                                       "Felder durch Mittelwert der dunklen."))
                             : Msg("dispRepContrastHowMsg",
                                   QString::fromUtf8("Vollbild Weiß und Schwarz in der Mitte.")),
                ReportFont(9.5), 2);
    std::vector<QStringList> table;
    bool lowerBound = false, error = false;
    // A missing contrast gives dashes and "nicht gemessen". The flags collect the kind of every
    // shown contrast, so each note below appears at most once, even when both rows need it.
    const auto row = [&](const QString& name, const std::optional<tContrast>& contrast) {
        if (!contrast) {
            table.push_back({name, kReportNone, kReportNone,
                             Msg("dispRepNotMeasuredMsg", QStringLiteral("nicht gemessen"))});
            return;
        }
        lowerBound |= contrast->Kind == tContrast::tKind::LowerBound;
        error |= contrast->Kind == tContrast::tKind::MeasuringError;
        table.push_back({name, c.Lum(contrast->White), c.Lum(contrast->Black),
                         ContrastText(*contrast, c.Point)});
    };
    row(Msg("dispFullHeadMsg", QStringLiteral("Vollbild Weiß / Schwarz")), c.Results.FullContrast);
    if (plan.Checker)
        row(Msg("dispCheckerHeadMsg", QStringLiteral("Schachbrett (ANSI)")),
            c.Results.CheckerContrast);
    // The colour list is empty, so ReportTable gets no colours for this table's rows.
    ReportTable(w, {0.3, 0.2, 0.2, 0.3},
                {Msg("dispRepColTestMsg", QStringLiteral("Messung")),
                 Msg("dispRepColWhiteMsg", QString::fromUtf8("Weiß")),
                 Msg("dispRepColBlackMsg", QStringLiteral("Schwarz")),
                 Msg("dispTestContrastMsg", QStringLiteral("Kontrast"))},
                table, {});
    w.Y += 2 * w.Mm;
    // The notes follow the table only when some row was a lower bound or a measuring error.
    if (lowerBound)
        w.Paragraph(Msg("dispRepLowerBoundMsg",
                        QString::fromUtf8("> : Schwarz lag unter der Auflösung des Messgeräts; "
                                          "der Kontrast ist mindestens so hoch.")),
                    ReportFont(8), 2, Qt::darkGray);
    if (error)
        w.Paragraph(Msg("dispRepErrorNoteMsg",
                        QString::fromUtf8("Schwarz hat mindestens so hell gemessen wie Weiß: "
                                          "Messort oder Bild prüfen und wiederholen.")),
                    ReportFont(8), 2, kReportNotMet);
}

void Layout(tReportWriter& w, const tContext& c)
{
    // The first page always comes first. Each test page is added only when Measured holds for its
    // test.
    FirstPage(w, c);
    if (Measured(c, tDisplayTest::WarmUp)) WarmUpPage(w, c);
    if (Measured(c, tDisplayTest::GreyScale)) GreyPage(w, c);
    if (Measured(c, tDisplayTest::Uniformity)) UniformityPage(w, c);
    if (Measured(c, tDisplayTest::Contrast)) ContrastPage(w, c);
}

} // namespace

QByteArray DisplayReportPdf(const tDisplayRun& run, const tDisplayRecord& record, int64_t nowMs,
                            QChar decimalPoint)
{
    // The results are computed once here and shared by every page. The context refers to run and
    // record, which outlive the ReportPdf call that uses it.
    const tContext context{run, record, run.Results(record), nowMs, decimalPoint};
    return ReportPdf(Title(), record.DisplayName, QString(),
                     [&](tReportWriter& w) { Layout(w, context); });
}
