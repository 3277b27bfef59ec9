/*
 * Turns a display run, its results and its record into the texts the user reads: names of tests
 * and verdicts, formatted numbers, the prompt for one step, a test's overall verdict and main
 * figure, and the whole result as tab-separated clipboard text. Every text goes through Msg with a
 * German fallback, and every number goes through ValueNumber or ShortestNumber with the decimal
 * point the caller passes in. DisplayClipboardText is built from the same helpers as the per-test
 * figures, so the clipboard and the other views agree. The only shared state is the constant dash
 * shown for missing values.
 */
#include "ui/displaytexts.h"

#include "common/csvfields.h"
#include "common/displayscene.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "ui/reportpages.h"

#include <algorithm>
#include <cmath>

namespace {

// The en dash that stands wherever a figure has nothing to show: a value that is not finite, no
// results yet, or no readings.
const QString kNone = QString::fromUtf8("–");

// A ratio: whole numbers from 100 up, else one or two decimals. A lower bound is rounded down
// so that "more than" stays true.
QString RatioNumber(double ratio, bool down, QChar point)
{
    // The number of decimals follows the size of the ratio: 1234.6 gets 0, 45.67 gets 1 and 3.456
    // gets 2.
    const int decimals = ratio >= 100 ? 0 : ratio >= 10 ? 1 : 2;
    const double scale = std::pow(10.0, decimals);
    // With down set, 45.67 becomes floor(456.7) / 10 = 45.6, so "> 45,6" stays below the true
    // bound. Without it, rounding is left to ValueNumber, which may round up.
    const double shown = down ? std::floor(ratio * scale) / scale : ratio;
    return ValueNumber(shown, decimals, point);
}

QString UnitName(uint8_t unit)
{
    // Trimmed so that the bare unit fits column heads such as "L / %1". LuminanceText appends the
    // untrimmed suffix directly after the number instead.
    return UnitSuffix(unit).trimmed();
}

// The warm-up's readings span, in minutes.
double WarmUpMinutes(const tDisplayRun& run)
{
    const auto& series = run.WarmUpSeries();
    // The span runs from the first reading's stamp to the last one's, not readings times interval.
    // First at 0 ms and last at 90000 ms gives 1.5 min; an empty series gives 0.
    return series.empty() ? 0 : double(series.back().Ms - series.front().Ms) / 60000.0;
}

QString YesNo(bool yes)
{
    // Used for the per-level "rises" cell and the overall monotonic line of the clipboard text.
    return yes ? Msg("dispYesMsg", QStringLiteral("ja")) : Msg("dispNoMsg", QStringLiteral("nein"));
}

} // namespace

QString DisplayTestText(tDisplayTest test)
{
    // A value outside the four cases falls through to the empty string below.
    switch (test) {
    case tDisplayTest::WarmUp:
        return Msg("dispTestWarmUpMsg", QString::fromUtf8("Aufwärmen"));
    case tDisplayTest::GreyScale:
        return Msg("dispTestGreyMsg", QStringLiteral("Graustufen"));
    case tDisplayTest::Uniformity:
        return Msg("dispTestUniformityMsg", QString::fromUtf8("Gleichmäßigkeit"));
    case tDisplayTest::Contrast:
        return Msg("dispTestContrastMsg", QStringLiteral("Kontrast"));
    }
    return {};
}

QString DisplayVerdictText(tDisplayVerdict verdict)
{
    // NoVerdict and any value not listed share the "no statement" text after the switch.
    switch (verdict) {
    case tDisplayVerdict::Met:
        return Msg("surveyVerdictMetMsg", QString::fromUtf8("erfüllt"));
    case tDisplayVerdict::Failed:
        return Msg("surveyVerdictNotMetMsg", QString::fromUtf8("nicht erfüllt"));
    case tDisplayVerdict::NoVerdict:
        break;
    }
    return Msg("dispVerdictNoneMsg", QStringLiteral("keine Aussage"));
}

QString ContrastText(const tContrast& contrast, QChar decimalPoint)
{
    // A Ratio or LowerBound whose ratio is infinite, NaN, zero or negative is not printed as a
    // number. It breaks out to the "not determinable" text at the end.
    const bool finite = std::isfinite(contrast.Ratio) && contrast.Ratio > 0;
    switch (contrast.Kind) {
    case tContrast::tKind::Ratio:
        if (finite)
            return RatioNumber(contrast.Ratio, false, decimalPoint) + QStringLiteral(" : 1");
        break;
    // A lower bound is rounded down before "> " is put in front of it.
    case tContrast::tKind::LowerBound:
        if (finite)
            return QStringLiteral("> ") + RatioNumber(contrast.Ratio, true, decimalPoint) +
                   QStringLiteral(" : 1");
        break;
    // A measuring error ignores the ratio entirely and explains itself.
    case tContrast::tKind::MeasuringError:
        return Msg("dispContrastErrorMsg", QString::fromUtf8("Meßfehler: Schwarz heller als Weiß"));
    case tContrast::tKind::Undefined:
        break;
    }
    return Msg("dispContrastUndefinedMsg", QStringLiteral("nicht bestimmbar"));
}

QString LuminanceNumber(double value, QChar decimalPoint)
{
    if (!std::isfinite(value)) return kNone;
    // Four significant digits, at least one decimal and at most four.
    const double size = std::fabs(value);
    // Decimals are 3 − floor(log10 |v|), clamped to 1..4. So 250 gives 1 ("250,0"), 0.1234 gives
    // 4, 0.00123 gives 6 clamped to 4 ("0,0012"), and 12345 gives −1 clamped to 1. Zero takes 1
    // decimal, because log10 is not taken for it.
    const int decimals = size > 0 ? std::clamp(3 - int(std::floor(std::log10(size))), 1, 4) : 1;
    return ValueNumber(value, decimals, decimalPoint);
}

QString LuminanceText(double value, uint8_t unit, QChar decimalPoint)
{
    return LuminanceNumber(value, decimalPoint) + UnitSuffix(unit);
}

QString DeviationText(double percent, QChar decimalPoint)
{
    if (!std::isfinite(percent)) return kNone;
    // The value is rounded to one decimal before the sign test, so 0.04 becomes 0.0 and gets no
    // "+", while 0.05 becomes 0.1 and shows "+0,1 %". Only values above zero get a plus added.
    const double shown = std::round(percent * 10) / 10;
    return (shown > 0 ? QStringLiteral("+") : QString()) + ValueNumber(shown, 1, decimalPoint) +
           QStringLiteral(" %");
}

QString GammaText(double gamma, QChar decimalPoint)
{
    return std::isfinite(gamma) ? ValueNumber(gamma, 2, decimalPoint) : kNone;
}

QString SignalText(double signal, QChar decimalPoint)
{
    // The signal is a fraction; × 10000, rounded, / 100 gives percent with at most two decimals.
    // For example, 0.0625 gives 625, then 6.25.
    return ShortestNumber(std::round(signal * 10000) / 100, decimalPoint) + QStringLiteral(" %");
}

QString GreyReferenceText(const tGreySettings& settings, QChar decimalPoint)
{
    // Gamma is rounded to three decimals before it is printed.
    const QString gamma = ShortestNumber(std::round(settings.Gamma * 1000) / 1000, decimalPoint);
    if (settings.Reference == tGreyReference::PowerLaw)
        return Msg("dispRefPowerMsg", QStringLiteral("Potenzgesetz Gamma %1")).arg(gamma);
    // Only BT.1886 with gamma 2.4 (within 1e-9) is shown without a gamma; any other gamma is
    // named.
    if (std::fabs(settings.Gamma - 2.4) < 1e-9) return QStringLiteral("BT.1886");
    return Msg("dispRefBt1886GammaMsg", QStringLiteral("BT.1886 mit Gamma %1")).arg(gamma);
}

QString DisplayStepText(const tDisplayRun& run, int step)
{
    const auto& steps = run.Steps();
    // An index outside the run's steps yields an empty prompt rather than an out-of-range access.
    if (step < 0 || step >= int(steps.size())) return {};
    const tDisplayStep& s = steps[size_t(step)];
    // Steps of the same test and the same Half are counted, so the 50 % uniformity pass numbers
    // its points apart from the 100 % pass. For contrast, only the checker squares (index 2 and
    // up) count.
    int of = 0;
    for (const tDisplayStep& other : steps)
        if (other.Test == s.Test && other.Half == s.Half &&
            (s.Test != tDisplayTest::Contrast || other.Index >= 2))
            ++of;
    switch (s.Test) {
    case tDisplayTest::GreyScale:
        return Msg("dispStepGreyMsg", QStringLiteral("Graustufe %1 von %2 (%3)"))
            .arg(s.Index + 1)
            .arg(of)
            .arg(SignalText(s.Scene.Level, ShownDecimalPoint()));
    case tDisplayTest::Uniformity:
        return Msg("dispStepPointMsg", QStringLiteral("Punkt %1 von %2 bei %3"))
            .arg(s.Index + 1)
            .arg(of)
            .arg(s.Half ? QStringLiteral("50 %") : QStringLiteral("100 %"));
    case tDisplayTest::Contrast:
        if (s.Index == 0) return Msg("dispStepFullOnMsg", QString::fromUtf8("Vollbild Weiß"));
        if (s.Index == 1) return Msg("dispStepFullOffMsg", QStringLiteral("Vollbild Schwarz"));
        {
            // Indices 0 and 1 are full white and full black, so the checker squares start at index
            // 2. They run row by row: column = square % kCheckerCells, row = square /
            // kCheckerCells.
            const int square = s.Index - 2;
            const bool light =
                CheckerLight(s.Scene, square % kCheckerCells, square / kCheckerCells);
            return Msg("dispStepCheckerMsg", QStringLiteral("Schachbrett: Feld %1 von %2 (%3)"))
                .arg(square + 1)
                .arg(kCheckerCells * kCheckerCells)
                .arg(light ? Msg("dispLightMsg", QStringLiteral("hell"))
                           : Msg("dispDarkMsg", QStringLiteral("dunkel")));
        }
    case tDisplayTest::WarmUp:
        break;
    }
    // The warm-up has no numbered steps, so its prompt is just the test's name.
    return DisplayTestText(s.Test);
}

tDisplayTestCount DisplayTestCount(const tDisplayRun& run, tDisplayTest test)
{
    tDisplayTestCount count;
    // The warm-up has no planned number of readings, so Measured and Total are both the size of
    // its series.
    if (test == tDisplayTest::WarmUp) {
        count.Measured = int(run.WarmUpSeries().size());
        count.Total = count.Measured;
        return count;
    }
    // Total counts every step of the test; Measured counts only those with a reading. Skipped
    // steps therefore count in Total but not in Measured.
    for (int i = 0; i < run.StepCount(); ++i)
        if (run.Steps()[size_t(i)].Test == test) {
            ++count.Total;
            if (run.Reading(i)) ++count.Measured;
        }
    return count;
}

bool DisplayTestPlanned(const tDisplayPlan& plan, tDisplayTest test)
{
    switch (test) {
    case tDisplayTest::WarmUp:
        return plan.WarmUp;
    case tDisplayTest::GreyScale:
        return plan.GreyScale;
    case tDisplayTest::Uniformity:
        return plan.Uniformity;
    case tDisplayTest::Contrast:
        return plan.Contrast;
    }
    return false;
}

tDisplayVerdict DisplayTestVerdict(const tDisplayRun& run, const tDisplayResults& results,
                                   tDisplayTest test)
{
    using V = tDisplayVerdict;
    switch (test) {
    case tDisplayTest::WarmUp:
        // Until a drift is known, stability is not judged.
        if (!results.WarmUp.DriftPercent) return V::NoVerdict;
        return results.WarmUp.Stable ? V::Met : V::Failed;
    case tDisplayTest::GreyScale:
        // When the plan asks for DICOM, the grey-scale verdict rests on DICOM conformance alone,
        // and monotony is not consulted.
        if (run.Plan().Dicom) {
            if (!results.Dicom || !results.Dicom->Valid) return V::NoVerdict;
            return results.Dicom->Met ? V::Met : V::Failed;
        }
        if (!results.Grey || !results.Grey->Valid) return V::NoVerdict;
        return results.Grey->Monotonic ? V::Met : V::Failed;
    case tDisplayTest::Uniformity: {
        if (!results.Uniformity) return V::NoVerdict;
        const tUniformityFigures& u = *results.Uniformity;
        const bool half = run.Plan().UniformityHalf;
        // Any required part failing fails the whole. Met needs the "shall" limit met and, with the
        // 50 % pass, the contrast uniformity met too. Anything else is no verdict; for example,
        // with the half pass, Shall Met and Contrast NoVerdict give NoVerdict.
        if (u.Shall == V::Failed || (half && u.Contrast == V::Failed)) return V::Failed;
        if (u.Shall == V::Met && (!half || u.Contrast == V::Met)) return V::Met;
        return V::NoVerdict;
    }
    // Contrast has no limit, so it never gets a verdict.
    case tDisplayTest::Contrast:
        break;
    }
    return V::NoVerdict;
}

QString DisplayMainFigureText(const tDisplayRun& run, const tDisplayResults& results,
                              tDisplayTest test, QChar point)
{
    switch (test) {
    case tDisplayTest::WarmUp: {
        const double limit = run.Plan().WarmUpSettings.LimitPercent;
        // With no drift yet, the text shows a dash when nothing was read, and otherwise the
        // minutes the readings span so far.
        if (!results.WarmUp.DriftPercent) {
            if (run.WarmUpSeries().empty()) return kNone;
            return Msg("dispWarmUpShortMsg", QStringLiteral("%1 min, Drift noch nicht bestimmbar"))
                .arg(ValueNumber(WarmUpMinutes(run), 1, point));
        }
        return Msg("dispDriftMsg", QStringLiteral("Drift %1 % (Grenze %2 %)"))
            .arg(ValueNumber(*results.WarmUp.DriftPercent, 2, point), ShortestNumber(limit, point));
    }
    case tDisplayTest::GreyScale: {
        if (!results.Grey || !results.Grey->Valid) return kNone;
        const tGreyFigures& g = *results.Grey;
        QString text =
            Msg("dispGreyMainMsg", QString::fromUtf8("Gamma %1 (%2); größte Abweichung %3"))
                .arg(g.Gamma ? GammaText(*g.Gamma, point) : kNone,
                     GreyReferenceText(run.Plan().Grey, point),
                     ValueNumber(g.MaxDeviationPercent, 1, point) + QStringLiteral(" %"));
        // The DICOM part is added only when planned and valid; the gamma part stands on its own
        // otherwise.
        if (run.Plan().Dicom && results.Dicom && results.Dicom->Valid)
            text += QStringLiteral("; ") +
                    Msg("dispDicomMainMsg", QString::fromUtf8("DICOM: größte Abweichung %1"))
                        .arg(ValueNumber(results.Dicom->MaxDeviationPercent, 1, point) +
                             QStringLiteral(" %"));
        return text;
    }
    case tDisplayTest::Uniformity: {
        // Results alone are not enough: with no uniformity step read, a dash is shown.
        if (!results.Uniformity || DisplayTestCount(run, test).Measured == 0) return kNone;
        const tUniformityFigures& u = *results.Uniformity;
        QString text =
            Msg("dispUniMainMsg", QString::fromUtf8("größte Abweichung von der Mitte %1"))
                .arg(ValueNumber(u.MaxDeviation100Percent, 1, point) + QStringLiteral(" %"));
        // The T part appears only when at least one point has a contrast value.
        if (std::any_of(u.ContrastT.begin(), u.ContrastT.end(),
                        [](const std::optional<double>& t) { return t.has_value(); }))
            text += QStringLiteral("; ") + Msg("dispUniMainTMsg", QStringLiteral("T höchstens %1"))
                                               .arg(ValueNumber(u.MaxContrastT, 3, point));
        return text;
    }
    case tDisplayTest::Contrast: {
        QStringList parts;
        // Full-screen and checker contrast each appear only when present, joined by "; ". With
        // neither, the text is a dash.
        if (results.FullContrast)
            parts << Msg("dispFullOnOffMsg", QStringLiteral("Vollbild %1"))
                         .arg(ContrastText(*results.FullContrast, point));
        if (results.CheckerContrast)
            parts << Msg("dispCheckerMsg", QStringLiteral("Schachbrett %1"))
                         .arg(ContrastText(*results.CheckerContrast, point));
        return parts.isEmpty() ? kNone : parts.join(QStringLiteral("; "));
    }
    }
    return kNone;
}

QString DisplayColdText(const tDisplayResults& results)
{
    // Callers test for the empty string to decide whether to show the warning.
    if (!results.MeasuredCold) return {};
    return Msg("dispColdMsg",
               QString::fromUtf8("Achtung: gemessen, bevor der Bildschirm stabil aufgewärmt war; "
                                 "die Werte können sich noch ändern."));
}

QString DisplayClipboardText(const tDisplayRun& run, const tDisplayRecord& record, QChar point)
{
    const QChar tab(u'\t');
    const QChar nl(u'\n');
    // The results are derived once from the record and shared by every section below.
    const tDisplayResults results = run.Results(record);
    // A unit of 0 in the results falls back to the run's own unit.
    const QString unit = UnitName(results.Unit ? results.Unit : run.Unit());
    const QString lum = Msg("dispLumHeadMsg", QStringLiteral("L / %1")).arg(unit);
    // Each call yields one row: cells joined by tabs, closed by a newline.
    const auto line = [&](const QStringList& cells) { return cells.join(tab) + nl; };

    QString text = line({Msg("dispTitleMsg", QStringLiteral("Bildschirmmessung"))});
    // simplified() turns line breaks and whitespace runs into single spaces, so a multi-line field
    // cannot break the rows or columns.
    text += line(
        {Msg("dispRecDisplayMsg", QStringLiteral("Bildschirm")), record.DisplayName.simplified()});
    text += line(
        {Msg("dispRecSettingsMsg", QStringLiteral("Einstellungen")), record.Settings.simplified()});
    text +=
        line({Msg("dispRecMeterMsg", QString::fromUtf8("Messgerät")), record.Meter.simplified()});
    text += line(
        {Msg("dispRecOperatorMsg", QStringLiteral("Bearbeiter")), record.Operator.simplified()});
    text +=
        line({Msg("dispRecAmbientMsg", QString::fromUtf8("Beleuchtungsstärke am Bildschirm")),
              record.AmbientLux ? ValueNumber(*record.AmbientLux, 1, point) + QStringLiteral(" lx")
                                : kNone});
    // The start stamp is written only when it is positive.
    if (record.StartMs > 0)
        text += line(
            {Msg("dispRecStartMsg", QStringLiteral("Beginn")), ReportStampText(record.StartMs)});
    // Notes that are empty or only whitespace are left out.
    if (!record.Notes.trimmed().isEmpty())
        text += line(
            {Msg("dispRecNotesMsg", QStringLiteral("Bemerkungen")), record.Notes.simplified()});
    const QString cold = DisplayColdText(results);
    if (!cold.isEmpty()) text += line({cold});

    // Every section's verdict comes from DisplayTestVerdict, so the clipboard agrees with the
    // per-test figures.
    const auto verdict = [&](tDisplayTest test) {
        return DisplayVerdictText(DisplayTestVerdict(run, results, test));
    };

    // The warm-up section appears only when planned and when at least one reading exists.
    if (run.Plan().WarmUp && !run.WarmUpSeries().empty()) {
        text += nl + line({DisplayTestText(tDisplayTest::WarmUp)});
        text += line({Msg("dispTimeHeadMsg", QStringLiteral("t / min")), lum});
        for (const tWarmUpReading& r : run.WarmUpSeries())
            text += line({ValueNumber(double(r.Ms) / 60000.0, 2, point),
                          LuminanceNumber(r.Luminance, point)});
        text += line({Msg("dispColFigureMsg", QStringLiteral("Kennwert")),
                      DisplayMainFigureText(run, results, tDisplayTest::WarmUp, point),
                      verdict(tDisplayTest::WarmUp)});
    }
    // Missing deviation or gamma values leave blank cells rather than dashes, so each row keeps
    // seven columns.
    if (results.Grey && !results.Grey->Levels.empty()) {
        const tGreyFigures& g = *results.Grey;
        text += nl + line({DisplayTestText(tDisplayTest::GreyScale),
                           GreyReferenceText(run.Plan().Grey, point)});
        text += line({Msg("dispColSignalMsg", QStringLiteral("Signal / %")),
                      Msg("dispColGreyMsg", QStringLiteral("Grau (8 Bit)")), lum,
                      Msg("dispColRefMsg", QStringLiteral("Bezug / %1")).arg(unit),
                      Msg("dispColDevMsg", QStringLiteral("Abweichung / %")),
                      QStringLiteral("Gamma"), Msg("dispColRisesMsg", QStringLiteral("steigt"))});
        for (const tGreyLevelFigures& l : g.Levels)
            text +=
                line({ShortestNumber(std::round(l.Signal * 10000) / 100, point),
                      QString::number(GreyOfLevel(l.Signal)), LuminanceNumber(l.Luminance, point),
                      LuminanceNumber(l.Reference, point),
                      l.DeviationPercent ? ValueNumber(*l.DeviationPercent, 1, point) : QString(),
                      l.Gamma ? GammaText(*l.Gamma, point) : QString(), YesNo(l.Rises)});
        text += line({QStringLiteral("Gamma"), g.Gamma ? GammaText(*g.Gamma, point) : kNone});
        text += line({Msg("dispMaxDevMsg", QString::fromUtf8("Größte Abweichung")),
                      ValueNumber(g.MaxDeviationPercent, 1, point) + QStringLiteral(" %")});
        text += line({Msg("dispMonotonicMsg", QStringLiteral("Jede Stufe heller als die vorige")),
                      YesNo(g.Monotonic)});
        // The DICOM line needs only the DICOM figures and the plan; its verdict cell is the
        // grey-scale verdict.
        if (run.Plan().Dicom && results.Dicom) {
            const tDicomFigures& d = *results.Dicom;
            text += line(
                {QStringLiteral("DICOM PS3.14"),
                 Msg("dispDicomMaxMsg", QString::fromUtf8("größte Abweichung %1 (Grenze %2 %)"))
                     .arg(ValueNumber(d.MaxDeviationPercent, 1, point) + QStringLiteral(" %"),
                          ShortestNumber(d.LimitPercent, point)),
                 verdict(tDisplayTest::GreyScale)});
        }
    }
    // The uniformity section appears only when at least one point was read.
    if (results.Uniformity && DisplayTestCount(run, tDisplayTest::Uniformity).Measured > 0) {
        const tUniformityFigures& u = *results.Uniformity;
        // Values are stored row by row in an N × N grid; with N = 5, row 2 and column 3 is index
        // 13. An index past the vector or an empty value leaves a blank cell.
        const auto grid = [&](const std::vector<std::optional<double>>& values,
                              const QString& head) {
            text += line({head});
            for (int row = 0; row < u.N; ++row) {
                QStringList cells;
                for (int column = 0; column < u.N; ++column) {
                    const size_t i = size_t(row * u.N + column);
                    cells << (i < values.size() && values[i] ? ValueNumber(*values[i], 1, point)
                                                             : QString());
                }
                text += line(cells);
            }
        };
        text += nl + line({DisplayTestText(tDisplayTest::Uniformity)});
        grid(u.Deviation100Percent,
             Msg("dispUniDevHeadMsg", QString::fromUtf8("Abweichung von der Mitte bei %1 / %"))
                 .arg(QStringLiteral("100 %")));
        // The 50 % grid follows only when the plan has the half pass.
        if (run.Plan().UniformityHalf)
            grid(u.Deviation50Percent,
                 Msg("dispUniDevHeadMsg", QString::fromUtf8("Abweichung von der Mitte bei %1 / %"))
                     .arg(QStringLiteral("50 %")));
        text += line({Msg("dispColFigureMsg", QStringLiteral("Kennwert")),
                      DisplayMainFigureText(run, results, tDisplayTest::Uniformity, point),
                      verdict(tDisplayTest::Uniformity)});
    }
    if (results.FullContrast || results.CheckerContrast) {
        text += nl + line({DisplayTestText(tDisplayTest::Contrast)});
        // The first head cell is empty, because each row starts with its name.
        text += line({QString(), Msg("dispColWhiteMsg", QString::fromUtf8("Weiß / %1")).arg(unit),
                      Msg("dispColBlackMsg", QStringLiteral("Schwarz / %1")).arg(unit),
                      Msg("dispTestContrastMsg", QStringLiteral("Kontrast"))});
        const auto row = [&](const QString& name, const tContrast& c) {
            text += line({name, LuminanceNumber(c.White, point), LuminanceNumber(c.Black, point),
                          ContrastText(c, point)});
        };
        if (results.FullContrast)
            row(Msg("dispFullHeadMsg", QStringLiteral("Vollbild Weiß / Schwarz")),
                *results.FullContrast);
        if (results.CheckerContrast)
            row(Msg("dispCheckerHeadMsg", QStringLiteral("Schachbrett (ANSI)")),
                *results.CheckerContrast);
    }
    return text;
}
