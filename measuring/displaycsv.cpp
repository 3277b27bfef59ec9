// The display measurement as a CSV file in the user's style.
#include "measuring/displayrun.h"

#include "common/csvfields.h"
#include "common/unit.h"

namespace {

// The names for the test column. A value outside the four cases falls through the switch to an
// empty field.
const char* TestName(tDisplayTest test)
{
    switch (test) {
    case tDisplayTest::WarmUp:
        return "warm_up";
    case tDisplayTest::GreyScale:
        return "grey_scale";
    case tDisplayTest::Uniformity:
        return "uniformity";
    case tDisplayTest::Contrast:
        return "contrast";
    }
    return "";
}

// Names for the kind column of contrast figures, with the same empty fallback.
const char* KindName(tContrast::tKind kind)
{
    switch (kind) {
    case tContrast::tKind::Ratio:
        return "ratio";
    case tContrast::tKind::LowerBound:
        return "lower_bound";
    case tContrast::tKind::Undefined:
        return "undefined";
    case tContrast::tKind::MeasuringError:
        return "measuring_error";
    }
    return "";
}

// Verdict names, written into the kind column of the figures that carry a verdict.
const char* VerdictName(tDisplayVerdict verdict)
{
    switch (verdict) {
    case tDisplayVerdict::Met:
        return "met";
    case tDisplayVerdict::Failed:
        return "failed";
    case tDisplayVerdict::NoVerdict:
        return "no_verdict";
    }
    return "";
}

// The plan's switches are written as "on" or "off" in the comment lines.
const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

// The rows and comment lines of one file, in its style.
class tDisplayCsvRows {
public:
    // The style is stored as a copy (FStyle is a value, not a reference), so the rows do not
    // depend on how long the caller's style lives.
    explicit tDisplayCsvRows(const tCsvStyle& style) : FStyle(style) {}

    // item;test;index;signal;x;y;value;unit;date_time;utc_offset;cold;elapsed_s;kind
    static QByteArray HeaderRow(char separator)
    {
        // There are thirteen columns. The header is written with ';' and then given the style's
        // separator, like the rows.
        return QByteArray("item;test;index;signal;x;y;value;unit;date_time;utc_offset;cold;"
                          "elapsed_s;kind\n")
            .replace(';', separator);
    }

    // All fields are already formatted bytes. An empty field leaves its column empty, and Row
    // still writes its separator.
    struct tRow {
        QByteArray Item, Test, Index, Signal, X, Y, Value, Unit;
        QByteArray Time; // both time fields, the separator between them included
        QByteArray Cold, Elapsed, Kind;
    };

    QByteArray Row(const tRow& r) const
    {
        const char s = FStyle.Separator;
        // An empty Time becomes a single separator, so the two time columns stay in place. Item
        // through Unit (8), the two time fields, then Cold, Elapsed and Kind make the 13 fields of
        // the header.
        const QByteArray time = r.Time.isEmpty() ? QByteArray(1, s) : r.Time;
        return r.Item + s + r.Test + s + r.Index + s + r.Signal + s + r.X + s + r.Y + s + r.Value +
               s + r.Unit + s + time + s + r.Cold + s + r.Elapsed + s + r.Kind + '\n';
    }

    QByteArray Number(double value) const
    {
        // As a float: figures worked out in double carry no more than the readings do.
        return ShortestNumber(float(value), QChar(FStyle.DecimalPoint)).toUtf8();
    }
    // A missing value gives an empty field, not a zero.
    QByteArray Number(const std::optional<double>& value) const
    {
        return value ? Number(*value) : QByteArray();
    }
    QByteArray Unit(uint8_t code) const
    {
        // The unit symbol goes through CsvField with the separator, so it stays one field.
        return CsvField(UnitSymbol(code), QChar(FStyle.Separator)).toUtf8();
    }
    // SheetDateTime gives both time fields with the separator between them, the form tRow.Time
    // expects.
    QByteArray Time(int64_t ms) const { return SheetDateTime(ms, FStyle).toUtf8(); }

    // "# key: value"; a text the user typed stays on the line and one field.
    QByteArray Comment(const char* key, const QString& text) const
    {
        return QByteArray("# ") + key + ": " +
               CsvField(OneLine(text), QChar(FStyle.Separator)).toUtf8() + '\n';
    }
    // The value is already formatted bytes, so it is written as is, without CsvField.
    QByteArray Comment(const char* key, const QByteArray& value) const
    {
        return QByteArray("# ") + key + ": " + value + '\n';
    }
    // For fixed words such as "on", "off", "patch" or "field".
    QByteArray Comment(const char* key, const char* value) const
    {
        return Comment(key, QByteArray(value));
    }

    // A figure of a test: name, value and unit, and what it comes to.
    QByteArray Figure(const char* item, tDisplayTest test, const std::optional<double>& value,
                      const QByteArray& unit, const QByteArray& kind = {}) const
    {
        // A figure row leaves index, signal, x, y, the time fields, cold and elapsed empty.
        tRow r;
        r.Item = item;
        r.Test = TestName(test);
        r.Value = Number(value);
        r.Unit = unit;
        r.Kind = kind;
        return Row(r);
    }
    // A figure of one level, point or step.
    QByteArray IndexFigure(const char* item, tDisplayTest test, int index,
                           const std::optional<double>& value, const QByteArray& unit,
                           const QByteArray& kind = {}) const
    {
        // The same as Figure, plus the index of the level, point or step.
        tRow r;
        r.Item = item;
        r.Test = TestName(test);
        r.Index = QByteArray::number(index);
        r.Value = Number(value);
        r.Unit = unit;
        r.Kind = kind;
        return Row(r);
    }

private:
    const tCsvStyle FStyle;
};

} // namespace

// The file is laid out in this order: the fixed title and format lines, the style comments, the
// record, the plan, the header row, the warm-up readings, the step readings, and then the figures
// of each test that has results.
QByteArray DisplayCsv(const tDisplayRun& run, const tDisplayRecord& record, const tCsvStyle& style)
{
    const tDisplayCsvRows rows(style);
    const tDisplayPlan& plan = run.Plan();
    QByteArray csv = "# Quirrel2 display measurement\n"
                     "# format 1\n" +
                     CsvStyleComments(style);

    // The record.
    csv += rows.Comment("display", record.DisplayName);
    csv += rows.Comment("display_settings", record.Settings);
    csv += rows.Comment("meter", record.Meter);
    csv += rows.Comment("operator", record.Operator);
    csv += rows.Comment("notes", record.Notes);
    // A StartMs of 0 or below writes the start key with an empty value.
    csv += rows.Comment("start", record.StartMs > 0 ? IsoLocalDateTime(record.StartMs) : QString());
    csv += rows.Comment("ambient_lux", rows.Number(record.AmbientLux));
    csv += rows.Comment("reflection_cd_m2_per_lx", rows.Number(record.Reflection));

    // The plan.
    csv += rows.Comment("warm_up", OnOff(plan.WarmUp));
    csv += rows.Comment("warm_up_limit_percent", rows.Number(plan.WarmUpSettings.LimitPercent));
    // Milliseconds are written as seconds: a WindowMs of 60000 gives 60.
    csv += rows.Comment("warm_up_window_s", rows.Number(plan.WarmUpSettings.WindowMs / 1000.0));
    csv += rows.Comment("warm_up_interval_s", rows.Number(plan.WarmUpSettings.IntervalMs / 1000.0));
    csv += rows.Comment("grey_scale", OnOff(plan.GreyScale));
    // With DICOM on, the grey scale is written as 18 levels on the patch pattern, whatever
    // GreyLevels and GreyPatch hold.
    csv += rows.Comment("grey_levels", QByteArray::number(plan.Dicom ? 18 : plan.GreyLevels));
    csv += rows.Comment("grey_pattern", plan.GreyPatch || plan.Dicom ? "patch" : "field");
    csv += rows.Comment("patch_share", rows.Number(plan.PatchShare));
    csv += rows.Comment("patch_background", rows.Number(plan.PatchBackground));
    // Any reference other than Bt1886 is written as power_law.
    csv += rows.Comment("grey_reference",
                        plan.Grey.Reference == tGreyReference::Bt1886 ? "bt1886" : "power_law");
    csv += rows.Comment("grey_gamma", rows.Number(plan.Grey.Gamma));
    csv += rows.Comment("dicom", OnOff(plan.Dicom));
    csv += rows.Comment("dicom_limit_percent", rows.Number(plan.DicomLimitPercent));
    csv += rows.Comment("uniformity", OnOff(plan.Uniformity));
    csv += rows.Comment("uniformity_points", QByteArray::number(plan.UniformityN));
    csv += rows.Comment("uniformity_half", OnOff(plan.UniformityHalf));
    csv +=
        rows.Comment("uniformity_shall_percent", rows.Number(plan.UniformityLimits.ShallPercent));
    csv +=
        rows.Comment("uniformity_should_percent", rows.Number(plan.UniformityLimits.ShouldPercent));
    csv +=
        rows.Comment("uniformity_contrast_limit", rows.Number(plan.UniformityLimits.ContrastLimit));
    csv += rows.Comment("contrast", OnOff(plan.Contrast));
    csv += rows.Comment("checker", OnOff(plan.Checker));

    // The header row follows all comment lines, so every row after it is data.
    csv += tDisplayCsvRows::HeaderRow(style.Separator);

    // The readings: the warm-up's, then the steps'.
    const auto& warmUp = run.WarmUpSeries();
    // Stamps on a monotonic clock (time since boot) lie long before the session began.
    constexpr int64_t kDayMs = 86400000;
    // Warm-up stamps count as wall-clock time only when the session has a start and the warm-up
    // began no more than a day before it. A stamp taken since boot lies far below StartMs -
    // kDayMs, so its rows get no date.
    const bool wallClock = record.StartMs > 0 && run.WarmUpStartMs() >= record.StartMs - kDayMs;
    for (size_t i = 0; i < warmUp.size(); ++i) {
        tDisplayCsvRows::tRow r;
        r.Item = "reading";
        r.Test = TestName(tDisplayTest::WarmUp);
        r.Index = QByteArray::number(qulonglong(i));
        // Every warm-up row carries the same fixed signal 1 and spot 0.5, 0.5.
        r.Signal = rows.Number(1.0);
        r.X = rows.Number(0.5);
        r.Y = rows.Number(0.5);
        r.Value = rows.Number(warmUp[i].Luminance);
        r.Unit = rows.Unit(run.Unit());
        // Without wall-clock time the two time columns stay empty, and only the elapsed seconds
        // place the reading.
        if (wallClock) r.Time = rows.Time(run.WarmUpStartMs() + warmUp[i].Ms);
        r.Elapsed = rows.Number(warmUp[i].Ms / 1000.0);
        csv += rows.Row(r);
    }
    for (int step = 0; step < run.StepCount(); ++step) {
        const auto& reading = run.Reading(step);
        // Steps without a reading are skipped. The index column takes s.Index, so the indices
        // written can have gaps.
        if (!reading) continue;
        const tDisplayStep& s = run.Steps()[size_t(step)];
        tDisplayCsvRows::tRow r;
        r.Item = "reading";
        r.Test = TestName(s.Test);
        r.Index = QByteArray::number(s.Index);
        // The signal is the scene's level at the measuring spot.
        r.Signal = rows.Number(SceneLevelAt(s.Scene, s.Scene.SpotX, s.Scene.SpotY));
        r.X = rows.Number(s.Scene.SpotX);
        r.Y = rows.Number(s.Scene.SpotY);
        r.Value = rows.Number(double(reading->Value));
        r.Unit = rows.Unit(reading->Unit);
        r.Time = rows.Time(reading->StampMs);
        // Only step rows fill the cold column; warm-up rows leave it empty.
        r.Cold = run.TakenCold(step) ? "1" : "0";
        csv += rows.Row(r);
    }

    // The figures.
    const tDisplayResults results = run.Results(record);
    const QByteArray unit = rows.Unit(results.Unit);
    const QByteArray percent = "%";
    // The drift row is written when the plan asked for a warm-up or warm-up readings exist anyway.
    // Its kind is "unknown" when no drift could be worked out.
    if (plan.WarmUp || !warmUp.empty())
        csv +=
            rows.Figure("warm_up_drift", tDisplayTest::WarmUp, results.WarmUp.DriftPercent, percent,
                        !results.WarmUp.DriftPercent ? "unknown"
                        : results.WarmUp.Stable      ? "stable"
                                                     : "unstable");
    if (results.Grey) {
        const tGreyFigures& g = *results.Grey;
        const auto test = tDisplayTest::GreyScale;
        for (size_t i = 0; i < g.Levels.size(); ++i) {
            const tGreyLevelFigures& level = g.Levels[i];
            const int index = int(i);
            // A level's gamma has no unit. The reference luminance is only written when the grey
            // figures are valid.
            csv += rows.IndexFigure("level_gamma", test, index, level.Gamma, {});
            if (g.Valid)
                csv += rows.IndexFigure("level_reference", test, index, level.Reference, unit);
            csv += rows.IndexFigure("level_deviation", test, index, level.DeviationPercent, percent,
                                    level.Rises ? "rises" : "does_not_rise");
        }
        // Black and white are still written when the figures are not valid, but with an empty
        // value.
        csv += rows.Figure("black", test, g.Valid ? std::optional<double>(g.Black) : std::nullopt,
                           unit);
        csv += rows.Figure("white", test, g.Valid ? std::optional<double>(g.White) : std::nullopt,
                           unit);
        csv += rows.Figure("gamma", test, g.Gamma, {});
        csv += rows.Figure("max_deviation", test, g.MaxDeviationPercent, percent);
        // Monotonic carries no value; the answer goes into the kind column.
        csv += rows.Figure("monotonic", test, std::nullopt, {}, g.Monotonic ? "yes" : "no");
    }
    // The DICOM figures are written under the grey_scale test.
    if (results.Dicom) {
        const tDicomFigures& d = *results.Dicom;
        const auto test = tDisplayTest::GreyScale;
        csv += rows.Figure("dicom_ambient", test, d.AmbientLuminance, rows.Unit(UnitCandela));
        for (size_t i = 0; i < d.StepDeviationPercent.size(); ++i)
            csv += rows.IndexFigure("dicom_step_deviation", test, int(i), d.StepDeviationPercent[i],
                                    percent);
        // Without valid DICOM figures, the maximum deviation is empty and the verdict is
        // no_verdict.
        csv += rows.Figure("dicom_max_deviation", test,
                           d.Valid ? std::optional<double>(d.MaxDeviationPercent) : std::nullopt,
                           percent,
                           VerdictName(!d.Valid ? tDisplayVerdict::NoVerdict
                                       : d.Met  ? tDisplayVerdict::Met
                                                : tDisplayVerdict::Failed));
        csv += rows.Figure("dicom_limit", test, d.LimitPercent, percent);
    }
    if (results.Uniformity) {
        const tUniformityFigures& u = *results.Uniformity;
        const auto test = tDisplayTest::Uniformity;
        for (size_t i = 0; i < u.Deviation100Percent.size(); ++i)
            csv +=
                rows.IndexFigure("deviation_100", test, int(i), u.Deviation100Percent[i], percent);
        for (size_t i = 0; i < u.Deviation50Percent.size(); ++i)
            csv += rows.IndexFigure("deviation_50", test, int(i), u.Deviation50Percent[i], percent);
        for (size_t i = 0; i < u.ContrastT.size(); ++i)
            csv += rows.IndexFigure("contrast_t", test, int(i), u.ContrastT[i], {});
        csv += rows.Figure("max_deviation_100", test, u.MaxDeviation100Percent, percent);
        csv += rows.Figure("non_uniformity_100", test, u.NonUniformity100Percent, percent);
        // The 50 % deviation and contrast figures are only written when 50 % deviations were
        // measured.
        if (!u.Deviation50Percent.empty()) {
            csv += rows.Figure("max_deviation_50", test, u.MaxDeviation50Percent, percent);
            csv += rows.Figure("non_uniformity_50", test, u.NonUniformity50Percent, percent);
            csv += rows.Figure("max_contrast_t", test, u.MaxContrastT, {});
        }
        // The shall and should rows carry the plan's limit as their value and the verdict as their
        // kind.
        csv += rows.Figure("shall", test, plan.UniformityLimits.ShallPercent, percent,
                           VerdictName(u.Shall));
        csv += rows.Figure("should", test, plan.UniformityLimits.ShouldPercent, percent,
                           VerdictName(u.Should));
        if (!u.ContrastT.empty())
            csv += rows.Figure("contrast_uniformity", test, plan.UniformityLimits.ContrastLimit, {},
                               VerdictName(u.Contrast));
    }
    // A contrast is a ratio or a lower bound with its kind; nothing where it has no value.
    const auto contrastRows = [&](const char* item, const tContrast& c) {
        // Undefined and MeasuringError contrasts get an empty value but still name their kind. The
        // white and black rows are always written.
        const bool hasRatio =
            c.Kind == tContrast::tKind::Ratio || c.Kind == tContrast::tKind::LowerBound;
        QByteArray out;
        out += rows.Figure(item, tDisplayTest::Contrast,
                           hasRatio ? std::optional<double>(c.Ratio) : std::nullopt, {},
                           KindName(c.Kind));
        out += rows.Figure((QByteArray(item) + "_white").constData(), tDisplayTest::Contrast,
                           c.White, unit);
        out += rows.Figure((QByteArray(item) + "_black").constData(), tDisplayTest::Contrast,
                           c.Black, unit);
        return out;
    };
    if (results.FullContrast) csv += contrastRows("contrast_full", *results.FullContrast);
    if (results.CheckerContrast) csv += contrastRows("contrast_checker", *results.CheckerContrast);
    // The measured_cold row is written whenever the run has steps, under the warm_up test.
    if (run.StepCount() > 0)
        csv += rows.Figure("measured_cold", tDisplayTest::WarmUp, std::nullopt, {},
                           results.MeasuredCold ? "yes" : "no");
    return csv;
}
