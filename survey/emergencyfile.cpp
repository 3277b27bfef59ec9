/*
 * Writes the emergency record as JSON and as CSV, and reads the JSON back. Saving builds a
 * QJsonObject tree and lets QJsonDocument indent it. Each check's series is first written as a
 * placeholder string, then swapped for a hand-built array that puts one reading on a line. Reading
 * runs tReader (Read, then ReadCheck, ReadLimits and ReadSeries for each check); the first field
 * at fault ends it, and ReadEmergencyFile then hands back an empty doc. The CSV export writes
 * comment lines with each check's figures and verdicts, then one row per measured point or timed
 * reading; both writers pass readings through SavableReading.
 */
#include "survey/emergencyfile.h"

#include "common/unit.h"
#include "survey/csvcomments.h"
#include "survey/jsonfields.h"
#include "survey/surveyfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cfloat>
#include <cmath>

namespace {

// Written as the root's "format" and handed to Version when reading, together with NotEmergency as
// the error for a mismatch.
const QString kFormat = QStringLiteral("quirrel2-emergency");
// A day between readings is the most a duration run asks for.
constexpr int kMostIntervalMs = 24 * 3600 * 1000;
// Illuminances a record can hold, lux.
constexpr double kMostLux = 1e7;
// Beyond any preset's figure (lux, seconds, hours, metres), and small enough that the rated
// time in milliseconds stays an exact count.
constexpr double kMostLimit = 1e6;

// Pairs a file key with a pointer to a member of tEmergencyLimits, so one table drives both
// LimitsObject and ReadLimits. A limit field without a row here is neither saved nor read, and
// ReadLimits leaves it at whatever the target held.
struct tLimitKey {
    const char* Key;
    double tEmergencyLimits::*Field;
};
// The keys of the user's preset file, so that a record's limits read as a preset does.
const tLimitKey kLimitKeys[] = {
    {"route_min_lx", &tEmergencyLimits::RouteMinLux},
    {"route_band_share", &tEmergencyLimits::RouteBandShare},
    {"route_max_ratio", &tEmergencyLimits::RouteMaxRatio},
    {"open_min_lx", &tEmergencyLimits::OpenMinLux},
    {"open_max_ratio", &tEmergencyLimits::OpenMaxRatio},
    {"open_border_m", &tEmergencyLimits::OpenBorderM},
    {"high_risk_share", &tEmergencyLimits::HighRiskShare},
    {"high_risk_min_lx", &tEmergencyLimits::HighRiskMinLux},
    {"high_risk_max_ratio", &tEmergencyLimits::HighRiskMaxRatio},
    {"half_within_s", &tEmergencyLimits::HalfWithinS},
    {"full_within_s", &tEmergencyLimits::FullWithinS},
    {"rated_hours", &tEmergencyLimits::RatedHours},
};

// The name goes first, then one number per table key; ReadLimits requires every one of them back.
QJsonObject LimitsObject(const tEmergencyLimits& l)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), l.Name);
    for (const tLimitKey& k : kLimitKeys)
        o.insert(QLatin1String(k.Key), l.*k.Field);
    return o;
}

// Where a check's series goes in the indented text: QJsonDocument would spread each reading
// over five lines.
QString SeriesMark(size_t check)
{
    // The check's index makes each mark unique, so EmergencyFileBytes swaps each series into its
    // own check: check 3 gets "@series-3@".
    return QStringLiteral("@series-%1@").arg(check);
}

// A series as JSON, one reading a line, at the depth of a check's field.
QByteArray SeriesText(const std::vector<tTimedReading>& series)
{
    // An empty series stays on one line rather than an opening and a closing bracket line.
    if (series.empty()) return "[]";
    QByteArray text = "[\n";
    // A guess of about 40 bytes per reading, plus room for the brackets, so appending seldom
    // reallocates.
    text.reserve(qsizetype(series.size()) * 40 + 32);
    char number[kShortestChars];
    for (size_t i = 0; i < series.size(); ++i) {
        // Written as SavableReading leaves it: finite, not negative, a named unit. An overload is
        // written as null, which ReadSeries reads back as an overload.
        const tTimedReading r = SavableReading(series[i]);
        // Sixteen spaces match the depth of a check field's elements in the indented output: four
        // per level, through the root, the checks array, the check and the series array. The
        // closing bracket sits at twelve.
        text += "                [";
        text += QByteArray::number(qlonglong(r.StampMs));
        text += ',';
        if (r.Overload)
            text += "null";
        else
            text.append(number, ShortestNumberChars(r.Value, number));
        text += ",\"";
        text += SurveyUnitName(r.Unit).toUtf8();
        // A comma follows every reading but the last, since JSON allows no trailing comma.
        text += i + 1 < series.size() ? "\"],\n" : "\"]\n";
    }
    text += "            ]";
    return text;
}

// Every field is written whatever the kind, because ReadCheck requires each key. NormalLux and
// MarkMs go through OptionalJson, and ReadCheck reads a null there as none.
QJsonObject CheckObject(const tEmergencyCheck& c, size_t index)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QLatin1String(EmergencyKindName(c.Kind)));
    o.insert(QStringLiteral("name"), c.Name);
    o.insert(QStringLiteral("limits"), LimitsObject(c.Limits));
    o.insert(QStringLiteral("length_m"), c.LengthM);
    o.insert(QStringLiteral("width_m"), c.WidthM);
    o.insert(QStringLiteral("spacing_m"), c.SpacingM);
    o.insert(QStringLiteral("band_pairs"), c.BandPairs);
    o.insert(QStringLiteral("normal_lx"), OptionalJson(c.NormalLux));
    o.insert(QStringLiteral("points"), SurveyAreaJson(c.Points));
    // A placeholder string here; EmergencyFileBytes replaces it with SeriesText after indenting.
    o.insert(QStringLiteral("series"), SeriesMark(index));
    o.insert(QStringLiteral("mark_ms"), OptionalJson(c.MarkMs));
    o.insert(QStringLiteral("start_ms"), qint64(c.StartMs));
    o.insert(QStringLiteral("interval_ms"), c.IntervalMs);
    o.insert(QStringLiteral("required_lx"), c.RequiredLux);
    return o;
}

// The three survey faults that have a match keep their kind; any other survey fault becomes
// BadValue.
tEmergencyFileError FromSurvey(tSurveyFileError error)
{
    switch (error) {
    case tSurveyFileError::MissingField:
        return tEmergencyFileError::MissingField;
    case tSurveyFileError::WrongType:
        return tEmergencyFileError::WrongType;
    case tSurveyFileError::GridMismatch:
        return tEmergencyFileError::GridMismatch;
    default:
        return tEmergencyFileError::BadValue;
    }
}

// Reads the fields of an emergency file into a record; the first fault ends it.
class tReader : public tJsonFields<tEmergencyFileResult> {
public:
    explicit tReader(tEmergencyFileResult& result) : tJsonFields(result) {}

    bool Read(const QJsonObject& root);

private:
    // Keeps the survey reader's field path, so the fault names a field inside "record" or a
    // check's "points".
    bool FailSurvey(const tSurveyFileResult& fault)
    {
        return Fail(FromSurvey(fault.Error), fault.Field);
    }

    // A number within [lowest, highest].
    bool Ranged(const QJsonObject& o, const QString& path, const char* key, double lowest,
                double highest, double& out)
    {
        if (!Number(o, path, key, out)) return false;
        // Written negated so that a NaN fails as well as a value out of range.
        if (!(out >= lowest && out <= highest))
            return Fail(tEmergencyFileError::BadValue, Path(path, key));
        return true;
    }

    bool ReadLimits(const QJsonObject& o, const QString& path, tEmergencyLimits& l);
    bool ReadSeries(const QJsonArray& list, const QString& path,
                    std::vector<tTimedReading>& series);
    bool ReadCheck(const QJsonObject& o, const QString& path, tEmergencyCheck& c);
};

bool tReader::ReadLimits(const QJsonObject& o, const QString& path, tEmergencyLimits& l)
{
    // Every key is required. The name is read first, then each table figure, each capped at
    // kMostLimit. Only then are the limits checked as a whole, and the key at fault is joined to
    // the path, e.g. "checks[0].limits.full_within_s".
    if (!Text(o, path, "name", l.Name)) return false;
    for (const tLimitKey& k : kLimitKeys) {
        if (!Number(o, path, k.Key, l.*k.Field)) return false;
        if (l.*k.Field > kMostLimit) return Fail(tEmergencyFileError::BadValue, Path(path, k.Key));
    }
    QString field;
    if (!EmergencyLimitsValid(l, &field))
        return Fail(tEmergencyFileError::BadValue, path + u'.' + field);
    return true;
}

bool tReader::ReadSeries(const QJsonArray& list, const QString& path,
                         std::vector<tTimedReading>& series)
{
    // The size is capped before reserve, so an oversized array never reserves memory.
    if (list.size() > kMaxTimedReadings) return Fail(tEmergencyFileError::BadValue, path);
    series.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = path + QStringLiteral("[%1]").arg(i);
        if (!list[i].isArray()) return Fail(tEmergencyFileError::WrongType, at);
        const QJsonArray fields = list[i].toArray();
        // Each reading is exactly [time, value, unit], as SeriesText writes it.
        if (fields.size() != 3) return Fail(tEmergencyFileError::BadValue, at);
        tTimedReading r;
        if (!Integer(fields[0], at + QStringLiteral(".time"), r.StampMs)) return false;
        const QString valuePath = at + QStringLiteral(".value");
        // A null value is an overload; Value stays 0, as SavableReading would have written it.
        if (fields[1].isNull()) {
            r.Overload = true;
        } else {
            double value = 0;
            if (!Number(fields[1], valuePath, value)) return false;
            // Negatives and values at or above kFloatHalfwayToInfinity are refused before the
            // narrowing to float; the negated test also refuses NaN.
            if (!(value >= 0 && value < kFloatHalfwayToInfinity))
                return Fail(tEmergencyFileError::BadValue, valuePath);
            r.Value = float(value);
        }
        const QString unitPath = at + QStringLiteral(".unit");
        if (!fields[2].isString()) return Fail(tEmergencyFileError::WrongType, unitPath);
        const std::optional<uint8_t> unit = SurveyUnitCode(fields[2].toString());
        if (!unit) return Fail(tEmergencyFileError::BadValue, unitPath);
        r.Unit = *unit;
        series.push_back(r);
    }
    return true;
}

// Reads the fields in the order CheckObject writes them, all required for every kind. p is the
// check's path, such as "checks[2]", and each fault is reported under it.
bool tReader::ReadCheck(const QJsonObject& o, const QString& p, tEmergencyCheck& c)
{
    QString kind;
    if (!Text(o, p, "kind", kind)) return false;
    const std::optional<tEmergencyKind> known = EmergencyKindOf(kind);
    if (!known) return Fail(tEmergencyFileError::BadValue, Path(p, "kind"));
    c.Kind = *known;
    if (!Text(o, p, "name", c.Name)) return false;
    QJsonObject limits;
    if (!Object(o, p, "limits", limits) || !ReadLimits(limits, Path(p, "limits"), c.Limits))
        return false;
    if (!Number(o, p, "length_m", c.LengthM)) return false;
    if (!ValidAreaSide(c.LengthM)) return Fail(tEmergencyFileError::BadValue, Path(p, "length_m"));
    if (!Number(o, p, "width_m", c.WidthM)) return false;
    if (!ValidAreaSide(c.WidthM)) return Fail(tEmergencyFileError::BadValue, Path(p, "width_m"));
    if (!Number(o, p, "spacing_m", c.SpacingM)) return false;
    if (!ValidSpacing(c.SpacingM)) return Fail(tEmergencyFileError::BadValue, Path(p, "spacing_m"));
    if (!Bool(o, p, "band_pairs", c.BandPairs)) return false;
    QJsonValue normal;
    if (!Field(o, p, "normal_lx", normal)) return false;
    // A null means no normal illuminance. Otherwise it must run from DBL_MIN, the smallest
    // positive normal double, so 0 and negatives fail, up to kMostLux.
    if (!normal.isNull()) {
        double lux = 0;
        if (!Ranged(o, p, "normal_lx", DBL_MIN, kMostLux, lux)) return false;
        c.NormalLux = lux;
    }
    QJsonObject points;
    if (!Object(o, p, "points", points)) return false;
    tSurveyFileResult fault;
    // The points are read as a survey area, so their grid checks are the survey reader's.
    if (!ReadSurveyAreaJson(points, Path(p, "points"), c.Points, fault)) return FailSurvey(fault);
    QJsonArray series;
    if (!Array(o, p, "series", series) || !ReadSeries(series, Path(p, "series"), c.Series))
        return false;
    QJsonValue mark;
    if (!Field(o, p, "mark_ms", mark)) return false;
    if (!mark.isNull()) {
        int64_t ms = 0;
        if (!Integer(mark, Path(p, "mark_ms"), ms)) return false;
        c.MarkMs = ms;
    }
    if (!Integer(o, p, "start_ms", c.StartMs)) return false;
    int64_t interval = 0;
    if (!Integer(o, p, "interval_ms", interval)) return false;
    // From 0, meaning as fast as the meter gives readings, up to one day.
    if (interval < 0 || interval > kMostIntervalMs)
        return Fail(tEmergencyFileError::BadValue, Path(p, "interval_ms"));
    c.IntervalMs = int(interval);
    // The same range as normal_lx; the last field, so its result ends ReadCheck.
    return Ranged(o, p, "required_lx", DBL_MIN, kMostLux, c.RequiredLux);
}

// Checks the format and version first. The doc is built locally and moved into R.Doc only after
// every check has been read.
bool tReader::Read(const QJsonObject& root)
{
    int64_t version = 0;
    if (!Version(root, kFormat, tEmergencyFileError::NotEmergency, kEmergencyFileVersion, version))
        return false;

    tEmergencyDoc doc;
    QJsonObject record;
    if (!Object(root, {}, "record", record)) return false;
    tSurveyFileResult fault;
    if (!ReadSurveyRecordJson(record, QStringLiteral("record"), doc.Record, fault))
        return FailSurvey(fault);
    QJsonArray checks;
    if (!Array(root, {}, "checks", checks)) return false;
    // Too many checks fails as a whole, before any of them is read.
    if (checks.size() > kMaxEmergencyChecks)
        return Fail(tEmergencyFileError::BadValue, QStringLiteral("checks"));
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const QString path = QStringLiteral("checks[%1]").arg(i);
        // Each element must be an object; the path names its index.
        if (!checks[i].isObject()) return Fail(tEmergencyFileError::WrongType, path);
        tEmergencyCheck check;
        if (!ReadCheck(checks[i].toObject(), path, check)) return false;
        doc.Checks.push_back(std::move(check));
    }
    R.Doc = std::move(doc);
    return true;
}

} // namespace

// Makes a reading writable. A value that is negative, infinite or NaN (NaN fails both comparisons)
// becomes an overload, and an overload or a -0 is stored as 0. A unit with no name becomes lux.
// For example, Value -3 gives Overload true and Value 0.
tTimedReading SavableReading(const tTimedReading& reading)
{
    tTimedReading r = reading;
    if (!r.Overload && !(r.Value >= 0 && r.Value <= FLT_MAX)) r.Overload = true;
    if (r.Overload || r.Value == 0) r.Value = 0; // JSON has no -0 either
    if (SurveyUnitName(r.Unit).isEmpty()) r.Unit = UnitLux;
    return r;
}

// Builds and indents the whole tree with series placeholders, then swaps in each check's series
// text in a second pass.
QByteArray EmergencyFileBytes(const tEmergencyDoc& doc)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kEmergencyFileVersion);
    root.insert(QStringLiteral("record"), SurveyRecordJson(doc.Record));
    QJsonArray checks;
    for (size_t k = 0; k < doc.Checks.size(); ++k)
        checks.append(CheckObject(doc.Checks[k], k));
    root.insert(QStringLiteral("checks"), checks);
    QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Found with their key: no text of the user's holds an unescaped quote.
    for (size_t k = 0; k < doc.Checks.size(); ++k)
        text.replace("\"series\": \"" + SeriesMark(k).toUtf8() + '"',
                     "\"series\": " + SeriesText(doc.Checks[k].Series));
    return text;
}

// JsonFileRoot applies the size limit and parses; on failure result already holds the fault, and
// it is returned as is.
tEmergencyFileResult ReadEmergencyFile(const QByteArray& bytes)
{
    tEmergencyFileResult result;
    QJsonObject root;
    if (!JsonFileRoot(bytes, kMaxEmergencyFileBytes, result, root)) return result;
    tReader reader(result);
    // A failed read leaves no partly read doc beside the error.
    if (!reader.Read(root)) result.Doc = tEmergencyDoc();
    return result;
}

// Compares field by field, Limits through its own ==. A field added to tEmergencyCheck needs a
// term here, or two checks that differ only in that field count as the same.
bool SameEmergencyCheck(const tEmergencyCheck& a, const tEmergencyCheck& b)
{
    return a.Kind == b.Kind && a.Name == b.Name && a.Limits == b.Limits && a.LengthM == b.LengthM &&
           a.WidthM == b.WidthM && a.SpacingM == b.SpacingM && a.BandPairs == b.BandPairs &&
           a.NormalLux == b.NormalLux && a.Points == b.Points && a.Series == b.Series &&
           a.MarkMs == b.MarkMs && a.StartMs == b.StartMs && a.IntervalMs == b.IntervalMs &&
           a.RequiredLux == b.RequiredLux;
}

bool SameEmergencyDoc(const tEmergencyDoc& a, const tEmergencyDoc& b)
{
    // Checks are compared in order, so the same checks in another order differ.
    if (!(a.Record == b.Record) || a.Checks.size() != b.Checks.size()) return false;
    for (size_t i = 0; i < a.Checks.size(); ++i)
        if (!SameEmergencyCheck(a.Checks[i], b.Checks[i])) return false;
    return true;
}

namespace {

// The text "none" when no mark was set.
QString Stamp(const std::optional<int64_t>& ms)
{
    return ms ? IsoLocalDateTime(*ms) : QStringLiteral("none");
}

// Writes the comment lines of one check, headed "check N" with N 1-based: kind and name, set-up,
// limits, figures and verdict. Grid kinds take their figures from EmergencyFigures and switch-over
// from SwitchOver. The remaining kind, duration, takes them from Duration.
void CheckComments(const tCsvComments& comments, const tEmergencyCheck& c, int number,
                   const tCsvNumbers& n)
{
    const QString head = QStringLiteral("check %1").arg(number);
    const tEmergencyLimits& l = c.Limits;
    comments.Add(head, QLatin1String(EmergencyKindName(c.Kind)) + QStringLiteral("; ") + c.Name);
    if (IsGridCheck(c.Kind)) {
        const tEmergencyFigures f = EmergencyFigures(c);
        QString setup =
            QStringLiteral("length_m ") + n.Text(c.LengthM) + QStringLiteral("; width_m ") +
            n.Text(c.WidthM) +
            QStringLiteral("; grid %1 x %2").arg(c.Points.Columns()).arg(c.Points.Rows());
        // Only the line items that belong to the kind are added to the set-up: spacing and band
        // pairs for a route, the border for an open area, and the normal illuminance for a
        // high-risk area.
        if (c.Kind == tEmergencyKind::Route)
            setup += QStringLiteral("; spacing_m ") + n.Text(c.SpacingM) +
                     QStringLiteral("; band_pairs ") +
                     (c.BandPairs ? QStringLiteral("yes") : QStringLiteral("no"));
        if (c.Kind == tEmergencyKind::OpenArea)
            setup += QStringLiteral("; border_m ") + n.Text(l.OpenBorderM);
        if (c.Kind == tEmergencyKind::HighRisk)
            setup += QStringLiteral("; normal_lx ") + n.Text(c.NormalLux);
        comments.Add(head + QStringLiteral(" set-up"), setup);
        QString limits = l.Name + QStringLiteral("; emin_lx ") + n.Text(f.RequiredMin) +
                         QStringLiteral("; max_ratio ") + n.Text(f.AllowedRatio);
        if (f.HasBand) limits += QStringLiteral("; band_lx ") + n.Text(f.BandRequired);
        comments.Add(head + QStringLiteral(" limits"), limits);
        QString figures = QStringLiteral("measured %1 of %2").arg(f.Measured).arg(f.Total) +
                          QStringLiteral("; emin_lx ") + n.Figure(f.Emin) +
                          QStringLiteral("; emax_lx ") + n.Figure(f.Emax) +
                          QStringLiteral("; ratio ") + n.Figure(f.Ratio);
        if (f.HasBand) figures += QStringLiteral("; band_min_lx ") + n.Figure(f.BandMin);
        comments.Add(head + QStringLiteral(" figures"), figures);
        QString verdict = QStringLiteral("emin ") + CsvVerdict(f.MinMet) +
                          QStringLiteral("; ratio ") + CsvVerdict(f.RatioMet);
        if (f.HasBand) verdict += QStringLiteral("; band ") + CsvVerdict(f.BandMet);
        comments.Add(head + QStringLiteral(" verdict"),
                     verdict + QStringLiteral("; all ") + CsvVerdict(f.AllMet()));
    } else if (c.Kind == tEmergencyKind::SwitchOver) {
        const tSwitchOverResult r = SwitchOver(c);
        comments.Add(head + QStringLiteral(" set-up"), QStringLiteral("mark ") + Stamp(c.MarkMs));
        comments.Add(head + QStringLiteral(" limits"),
                     l.Name + QStringLiteral("; required_lx ") + n.Text(c.RequiredLux) +
                         QStringLiteral("; half_within_s ") + n.Text(l.HalfWithinS) +
                         QStringLiteral("; full_within_s ") + n.Text(l.FullWithinS));
        comments.Add(head + QStringLiteral(" figures"),
                     QStringLiteral("readings %1").arg(c.Series.size()) +
                         QStringLiteral("; half_at_s ") + n.Text(r.HalfS) +
                         QStringLiteral("; full_at_s ") + n.Text(r.FullS) +
                         QStringLiteral("; resolution_ms %1").arg(r.ResolutionMs));
        comments.Add(head + QStringLiteral(" verdict"),
                     QStringLiteral("half ") + CsvVerdict(r.HalfMet) + QStringLiteral("; full ") +
                         CsvVerdict(r.FullMet));
    } else {
        // Judged as of its last reading: the file is a record after the fact.
        const int64_t now = c.Series.empty() ? c.StartMs : c.Series.back().StampMs;
        // With no readings the check is judged at its start time.
        const tDurationResult r = Duration(c, now);
        comments.Add(head + QStringLiteral(" set-up"),
                     QStringLiteral("start ") +
                         (c.StartMs > 0 ? IsoLocalDateTime(c.StartMs) : QString()) +
                         QStringLiteral("; interval_s ") + n.Seconds(c.IntervalMs));
        comments.Add(head + QStringLiteral(" limits"),
                     l.Name + QStringLiteral("; required_lx ") + n.Text(c.RequiredLux) +
                         QStringLiteral("; rated_h ") + n.Text(l.RatedHours));
        comments.Add(head + QStringLiteral(" figures"),
                     QStringLiteral("readings %1").arg(c.Series.size()) +
                         QStringLiteral("; run_s ") + n.Seconds(r.ElapsedMs) +
                         QStringLiteral("; rated_s ") + n.Seconds(r.RatedMs) +
                         QStringLiteral("; lowest_lx ") + n.Figure(r.Lowest) +
                         QStringLiteral("; last_minute_lowest_lx ") + n.Figure(r.LastMinuteLowest));
        comments.Add(head + QStringLiteral(" verdict"), CsvVerdict(r.Met));
    }
}

} // namespace

// Writes the style's comments, the record's, the first and last reading and the notes, then each
// check's comments. After them come a header and the data rows, the header and rows split by the
// style's separator.
QByteArray EmergencyCsvBytes(const tEmergencyDoc& doc, const tCsvStyle& style)
{
    const tCsvNumbers n(QChar(style.DecimalPoint), QStringLiteral("none"));
    const QChar sep(style.Separator);
    QString text = QString::fromLatin1(CsvStyleComments(style));
    const tSurveyRecord& r = doc.Record;
    const tCsvComments comments(text, tCommentBreaks::Mark);
    comments.Record(r, QStringLiteral("tester"));
    comments.Add(QStringLiteral("first_reading"),
                 doc.FirstStampMs() ? IsoLocalDateTime(*doc.FirstStampMs()) : QString());
    comments.Add(QStringLiteral("last_reading"),
                 doc.LastStampMs() ? IsoLocalDateTime(*doc.LastStampMs()) : QString());
    comments.Add(QStringLiteral("notes"), r.Notes);
    for (size_t k = 0; k < doc.Checks.size(); ++k)
        CheckComments(comments, doc.Checks[k], int(k) + 1, n);

    // The header is written with ';' and every one is replaced by the style's separator.
    text += QStringLiteral("check;kind;row;col;x_m;y_m;t_s;value;unit;date_time;utc_offset\n")
                .replace(u';', sep);
    // An overload appears as the word "overload" rather than as a number.
    const auto value = [&n](bool overload, float v) {
        return overload ? QStringLiteral("overload") : n.Figure(double(v));
    };
    tLocalTimes times; // one zone lookup per run of equal offsets, not one per row
    for (size_t k = 0; k < doc.Checks.size(); ++k) {
        const tEmergencyCheck& c = doc.Checks[k];
        const QString head =
            QString::number(k + 1) + sep + QLatin1String(EmergencyKindName(c.Kind)) + sep;
        if (IsGridCheck(c.Kind)) {
            const tSurvey& p = c.Points;
            const tSurveySetup& s = p.Setup();
            // One row per cell that is not Empty, with 1-based row and column. x and y are the
            // cell's centre plus the setup's Band offset, and t_s is left empty.
            for (int i = 0; i < p.CellCount(); ++i) {
                const tSurveyCell cell = SavableCell(p.Cell(i));
                // Unmeasured cells give no row, so a partly measured grid lists only what was
                // read.
                if (cell.State == tSurveyCell::tState::Empty) continue;
                const int row = p.RowOf(i), column = p.ColumnOf(i);
                text += head + QString::number(row + 1) + sep + QString::number(column + 1) + sep +
                        n.Text(s.Band + CellCentreM(column, s.SpacingX)) + sep +
                        n.Text(s.Band + CellCentreM(row, s.SpacingY)) + sep + sep +
                        value(!cell.HasValue(), cell.Value) + sep +
                        CsvField(SurveyUnitName(cell.Unit), sep) + sep +
                        SheetDateTime(times, cell.StampMs, style) + u'\n';
            }
            continue;
        }
        // Seconds from the mark (none before it is set) or from the run's start.
        const std::optional<int64_t> zero =
            c.Kind == tEmergencyKind::SwitchOver ? c.MarkMs : std::optional<int64_t>(c.StartMs);
        for (const tTimedReading& reading : c.Series) {
            const tTimedReading t = SavableReading(reading);
            // Timed rows leave row, column, x and y empty. t_s counts from zero: a reading 2500 ms
            // after the mark gives n.Seconds(2500), and a switch-over without a mark leaves t_s
            // empty.
            text += head + sep + sep + sep + sep +
                    (zero ? n.Seconds(t.StampMs - *zero) : QString()) + sep +
                    value(t.Overload, t.Value) + sep + CsvField(SurveyUnitName(t.Unit), sep) + sep +
                    SheetDateTime(times, t.StampMs, style) + u'\n';
        }
    }
    // The whole sheet is encoded as UTF-8 at the end.
    return text.toUtf8();
}
