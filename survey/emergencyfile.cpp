#include "survey/emergencyfile.h"

#include "common/unit.h"
#include "survey/surveyfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cfloat>
#include <cmath>

namespace {

const QString kFormat = QStringLiteral("quirrel2-emergency");
constexpr int kMaxTextLength = 1000;
// Stamps and marks as JSON numbers: integers beyond 2^53 would not come back exactly.
constexpr double kMostExactInteger = 9007199254740992.0;
// A day between readings is the most a duration run asks for.
constexpr int kMostIntervalMs = 24 * 3600 * 1000;
// Illuminances a record can hold, lux.
constexpr double kMostLux = 1e7;
// Beyond any preset's figure (lux, seconds, hours, metres), and small enough that the rated
// time in milliseconds stays an exact count.
constexpr double kMostLimit = 1e6;

// Below this a double rounds to a finite float (as in the survey file).
constexpr double kFloatHalfwayToInfinity = 0x1.ffffffp127;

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

QJsonValue Optional(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue Optional(const std::optional<int64_t>& value)
{
    return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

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
    return QStringLiteral("@series-%1@").arg(check);
}

// A series as JSON, one reading a line, at the depth of a check's field.
QByteArray SeriesText(const std::vector<tTimedReading>& series)
{
    if (series.empty()) return "[]";
    QByteArray text = "[\n";
    text.reserve(qsizetype(series.size()) * 40 + 32);
    char number[kShortestChars];
    for (size_t i = 0; i < series.size(); ++i) {
        const tTimedReading r = SavableReading(series[i]);
        text += "                [";
        text += QByteArray::number(qlonglong(r.StampMs));
        text += ',';
        if (r.Overload)
            text += "null";
        else
            text.append(number, ShortestNumberChars(r.Value, number));
        text += ",\"";
        text += SurveyUnitName(r.Unit).toUtf8();
        text += i + 1 < series.size() ? "\"],\n" : "\"]\n";
    }
    text += "            ]";
    return text;
}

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
    o.insert(QStringLiteral("normal_lx"), Optional(c.NormalLux));
    o.insert(QStringLiteral("points"), SurveyAreaJson(c.Points));
    o.insert(QStringLiteral("series"), SeriesMark(index));
    o.insert(QStringLiteral("mark_ms"), Optional(c.MarkMs));
    o.insert(QStringLiteral("start_ms"), qint64(c.StartMs));
    o.insert(QStringLiteral("interval_ms"), c.IntervalMs);
    o.insert(QStringLiteral("required_lx"), c.RequiredLux);
    return o;
}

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
class tReader {
public:
    explicit tReader(tEmergencyFileResult& result) : R(result) {}

    bool Read(const QJsonObject& root);

private:
    bool Fail(tEmergencyFileError error, const QString& field)
    {
        R.Error = error;
        R.Field = field;
        return false;
    }
    bool FailSurvey(const tSurveyFileResult& fault)
    {
        return Fail(FromSurvey(fault.Error), fault.Field);
    }

    static QString Path(const QString& path, const char* key)
    {
        return path.isEmpty() ? QLatin1String(key) : path + u'.' + QLatin1String(key);
    }

    bool Field(const QJsonObject& o, const QString& path, const char* key, QJsonValue& v)
    {
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd()) return Fail(tEmergencyFileError::MissingField, Path(path, key));
        v = *it;
        return true;
    }

    bool Number(const QJsonValue& v, const QString& path, double& out)
    {
        if (!v.isDouble()) return Fail(tEmergencyFileError::WrongType, path);
        out = v.toDouble();
        if (!std::isfinite(out)) return Fail(tEmergencyFileError::BadValue, path);
        return true;
    }

    bool Number(const QJsonObject& o, const QString& path, const char* key, double& out)
    {
        QJsonValue v;
        return Field(o, path, key, v) && Number(v, Path(path, key), out);
    }

    // A number within [lowest, highest].
    bool Ranged(const QJsonObject& o, const QString& path, const char* key, double lowest,
                double highest, double& out)
    {
        if (!Number(o, path, key, out)) return false;
        if (!(out >= lowest && out <= highest))
            return Fail(tEmergencyFileError::BadValue, Path(path, key));
        return true;
    }

    bool Integer(const QJsonValue& v, const QString& path, int64_t& out)
    {
        double d = 0;
        if (!Number(v, path, d)) return false;
        if (d != std::floor(d)) return Fail(tEmergencyFileError::WrongType, path);
        if (std::fabs(d) > kMostExactInteger) return Fail(tEmergencyFileError::BadValue, path);
        out = v.toInteger(int64_t(d));
        return true;
    }

    bool Integer(const QJsonObject& o, const QString& path, const char* key, int64_t& out)
    {
        QJsonValue v;
        return Field(o, path, key, v) && Integer(v, Path(path, key), out);
    }

    bool Text(const QJsonObject& o, const QString& path, const char* key, QString& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isString()) return Fail(tEmergencyFileError::WrongType, Path(path, key));
        out = v.toString();
        if (out.size() > kMaxTextLength)
            return Fail(tEmergencyFileError::BadValue, Path(path, key));
        return true;
    }

    bool Bool(const QJsonObject& o, const QString& path, const char* key, bool& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isBool()) return Fail(tEmergencyFileError::WrongType, Path(path, key));
        out = v.toBool();
        return true;
    }

    bool Object(const QJsonObject& o, const QString& path, const char* key, QJsonObject& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isObject()) return Fail(tEmergencyFileError::WrongType, Path(path, key));
        out = v.toObject();
        return true;
    }

    bool Array(const QJsonObject& o, const QString& path, const char* key, QJsonArray& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isArray()) return Fail(tEmergencyFileError::WrongType, Path(path, key));
        out = v.toArray();
        return true;
    }

    bool ReadLimits(const QJsonObject& o, const QString& path, tEmergencyLimits& l);
    bool ReadSeries(const QJsonArray& list, const QString& path,
                    std::vector<tTimedReading>& series);
    bool ReadCheck(const QJsonObject& o, const QString& path, tEmergencyCheck& c);

    tEmergencyFileResult& R;
};

bool tReader::ReadLimits(const QJsonObject& o, const QString& path, tEmergencyLimits& l)
{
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
    if (list.size() > kMaxTimedReadings) return Fail(tEmergencyFileError::BadValue, path);
    series.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = path + QStringLiteral("[%1]").arg(i);
        if (!list[i].isArray()) return Fail(tEmergencyFileError::WrongType, at);
        const QJsonArray fields = list[i].toArray();
        if (fields.size() != 3) return Fail(tEmergencyFileError::BadValue, at);
        tTimedReading r;
        if (!Integer(fields[0], at + QStringLiteral(".time"), r.StampMs)) return false;
        const QString valuePath = at + QStringLiteral(".value");
        if (fields[1].isNull()) {
            r.Overload = true;
        } else {
            double value = 0;
            if (!Number(fields[1], valuePath, value)) return false;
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
    if (!normal.isNull()) {
        double lux = 0;
        if (!Ranged(o, p, "normal_lx", DBL_MIN, kMostLux, lux)) return false;
        c.NormalLux = lux;
    }
    QJsonObject points;
    if (!Object(o, p, "points", points)) return false;
    tSurveyFileResult fault;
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
    if (interval < 0 || interval > kMostIntervalMs)
        return Fail(tEmergencyFileError::BadValue, Path(p, "interval_ms"));
    c.IntervalMs = int(interval);
    return Ranged(o, p, "required_lx", DBL_MIN, kMostLux, c.RequiredLux);
}

bool tReader::Read(const QJsonObject& root)
{
    const auto formatField = root.constFind(QStringLiteral("format"));
    if (formatField == root.constEnd() || formatField->toString() != kFormat)
        return Fail(tEmergencyFileError::NotEmergency, QStringLiteral("format"));
    int64_t version = 0;
    if (!Integer(root, {}, "version", version)) return false;
    if (version > kEmergencyFileVersion)
        return Fail(tEmergencyFileError::NewerVersion, QString::number(version));
    if (version < 1) return Fail(tEmergencyFileError::BadValue, QStringLiteral("version"));

    tEmergencyDoc doc;
    QJsonObject record;
    if (!Object(root, {}, "record", record)) return false;
    tSurveyFileResult fault;
    if (!ReadSurveyRecordJson(record, QStringLiteral("record"), doc.Record, fault))
        return FailSurvey(fault);
    QJsonArray checks;
    if (!Array(root, {}, "checks", checks)) return false;
    if (checks.size() > kMaxEmergencyChecks)
        return Fail(tEmergencyFileError::BadValue, QStringLiteral("checks"));
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const QString path = QStringLiteral("checks[%1]").arg(i);
        if (!checks[i].isObject()) return Fail(tEmergencyFileError::WrongType, path);
        tEmergencyCheck check;
        if (!ReadCheck(checks[i].toObject(), path, check)) return false;
        doc.Checks.push_back(std::move(check));
    }
    R.Doc = std::move(doc);
    return true;
}

} // namespace

tTimedReading SavableReading(const tTimedReading& reading)
{
    tTimedReading r = reading;
    if (!r.Overload && !(r.Value >= 0 && r.Value <= FLT_MAX)) r.Overload = true;
    if (r.Overload || r.Value == 0) r.Value = 0; // JSON has no -0 either
    if (SurveyUnitName(r.Unit).isEmpty()) r.Unit = UnitLux;
    return r;
}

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

tEmergencyFileResult ReadEmergencyFile(const QByteArray& bytes)
{
    tEmergencyFileResult result;
    if (bytes.size() > kMaxEmergencyFileBytes) {
        result.Error = tEmergencyFileError::TooLarge;
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !json.isObject()) {
        result.Error = tEmergencyFileError::NotJson;
        return result;
    }
    tReader reader(result);
    if (!reader.Read(json.object())) result.Doc = tEmergencyDoc();
    return result;
}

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
    if (!(a.Record == b.Record) || a.Checks.size() != b.Checks.size()) return false;
    for (size_t i = 0; i < a.Checks.size(); ++i)
        if (!SameEmergencyCheck(a.Checks[i], b.Checks[i])) return false;
    return true;
}

namespace {

// A comment line: "# key: value", on one line whatever the value holds.
void Comment(QString& text, const QString& key, const QString& value)
{
    text += QStringLiteral("# ") + key + QStringLiteral(": ") + OneLine(value).simplified() + u'\n';
}

QString Verdict(const std::optional<bool>& met)
{
    return !met ? QStringLiteral("none") : *met ? QStringLiteral("met") : QStringLiteral("not met");
}

// The numbers of one file, with its decimal sign.
class tCsvNumbers {
public:
    explicit tCsvNumbers(QChar decimalPoint) : FPoint(decimalPoint) {}
    QString Text(double value) const { return ShortestNumber(value, FPoint); }
    QString Text(const std::optional<double>& value) const
    {
        return value ? Text(*value) : QStringLiteral("none");
    }
    // A figure to the precision of the readings it comes from (floats).
    QString Figure(double value) const { return ShortestNumber(float(value), FPoint); }
    QString Figure(const std::optional<double>& value) const
    {
        return value ? Figure(*value) : QStringLiteral("none");
    }
    // Milliseconds as seconds.
    QString Seconds(int64_t ms) const { return Text(double(ms) / 1000); }

private:
    const QChar FPoint;
};

QString Stamp(const std::optional<int64_t>& ms)
{
    return ms ? IsoLocalDateTime(*ms) : QStringLiteral("none");
}

void CheckComments(QString& text, const tEmergencyCheck& c, int number, const tCsvNumbers& n)
{
    const QString head = QStringLiteral("check %1").arg(number);
    const tEmergencyLimits& l = c.Limits;
    Comment(text, head, QLatin1String(EmergencyKindName(c.Kind)) + QStringLiteral("; ") + c.Name);
    if (IsGridCheck(c.Kind)) {
        const tEmergencyFigures f = EmergencyFigures(c);
        QString setup =
            QStringLiteral("length_m ") + n.Text(c.LengthM) + QStringLiteral("; width_m ") +
            n.Text(c.WidthM) +
            QStringLiteral("; grid %1 x %2").arg(c.Points.Columns()).arg(c.Points.Rows());
        if (c.Kind == tEmergencyKind::Route)
            setup += QStringLiteral("; spacing_m ") + n.Text(c.SpacingM) +
                     QStringLiteral("; band_pairs ") +
                     (c.BandPairs ? QStringLiteral("yes") : QStringLiteral("no"));
        if (c.Kind == tEmergencyKind::OpenArea)
            setup += QStringLiteral("; border_m ") + n.Text(l.OpenBorderM);
        if (c.Kind == tEmergencyKind::HighRisk)
            setup += QStringLiteral("; normal_lx ") + n.Text(c.NormalLux);
        Comment(text, head + QStringLiteral(" set-up"), setup);
        QString limits = l.Name + QStringLiteral("; emin_lx ") + n.Text(f.RequiredMin) +
                         QStringLiteral("; max_ratio ") + n.Text(f.AllowedRatio);
        if (f.HasBand) limits += QStringLiteral("; band_lx ") + n.Text(f.BandRequired);
        Comment(text, head + QStringLiteral(" limits"), limits);
        QString figures = QStringLiteral("measured %1 of %2").arg(f.Measured).arg(f.Total) +
                          QStringLiteral("; emin_lx ") + n.Figure(f.Emin) +
                          QStringLiteral("; emax_lx ") + n.Figure(f.Emax) +
                          QStringLiteral("; ratio ") + n.Figure(f.Ratio);
        if (f.HasBand) figures += QStringLiteral("; band_min_lx ") + n.Figure(f.BandMin);
        Comment(text, head + QStringLiteral(" figures"), figures);
        QString verdict = QStringLiteral("emin ") + Verdict(f.MinMet) + QStringLiteral("; ratio ") +
                          Verdict(f.RatioMet);
        if (f.HasBand) verdict += QStringLiteral("; band ") + Verdict(f.BandMet);
        Comment(text, head + QStringLiteral(" verdict"),
                verdict + QStringLiteral("; all ") + Verdict(f.AllMet()));
    } else if (c.Kind == tEmergencyKind::SwitchOver) {
        const tSwitchOverResult r = SwitchOver(c);
        Comment(text, head + QStringLiteral(" set-up"), QStringLiteral("mark ") + Stamp(c.MarkMs));
        Comment(text, head + QStringLiteral(" limits"),
                l.Name + QStringLiteral("; required_lx ") + n.Text(c.RequiredLux) +
                    QStringLiteral("; half_within_s ") + n.Text(l.HalfWithinS) +
                    QStringLiteral("; full_within_s ") + n.Text(l.FullWithinS));
        Comment(text, head + QStringLiteral(" figures"),
                QStringLiteral("readings %1").arg(c.Series.size()) +
                    QStringLiteral("; half_at_s ") + n.Text(r.HalfS) +
                    QStringLiteral("; full_at_s ") + n.Text(r.FullS) +
                    QStringLiteral("; resolution_ms %1").arg(r.ResolutionMs));
        Comment(text, head + QStringLiteral(" verdict"),
                QStringLiteral("half ") + Verdict(r.HalfMet) + QStringLiteral("; full ") +
                    Verdict(r.FullMet));
    } else {
        // Judged as of its last reading: the file is a record after the fact.
        const int64_t now = c.Series.empty() ? c.StartMs : c.Series.back().StampMs;
        const tDurationResult r = Duration(c, now);
        Comment(text, head + QStringLiteral(" set-up"),
                QStringLiteral("start ") +
                    (c.StartMs > 0 ? IsoLocalDateTime(c.StartMs) : QString()) +
                    QStringLiteral("; interval_s ") + n.Seconds(c.IntervalMs));
        Comment(text, head + QStringLiteral(" limits"),
                l.Name + QStringLiteral("; required_lx ") + n.Text(c.RequiredLux) +
                    QStringLiteral("; rated_h ") + n.Text(l.RatedHours));
        Comment(text, head + QStringLiteral(" figures"),
                QStringLiteral("readings %1").arg(c.Series.size()) + QStringLiteral("; run_s ") +
                    n.Seconds(r.ElapsedMs) + QStringLiteral("; rated_s ") + n.Seconds(r.RatedMs) +
                    QStringLiteral("; lowest_lx ") + n.Figure(r.Lowest) +
                    QStringLiteral("; last_minute_lowest_lx ") + n.Figure(r.LastMinuteLowest));
        Comment(text, head + QStringLiteral(" verdict"), Verdict(r.Met));
    }
}

} // namespace

QByteArray EmergencyCsvBytes(const tEmergencyDoc& doc, const tCsvStyle& style)
{
    const tCsvNumbers n(QChar(style.DecimalPoint));
    const QChar sep(style.Separator);
    QString text = QString::fromLatin1(CsvStyleComments(style));
    const tSurveyRecord& r = doc.Record;
    Comment(text, QStringLiteral("site"), r.Site);
    Comment(text, QStringLiteral("room"), r.Room);
    Comment(text, QStringLiteral("client"), r.Client);
    Comment(text, QStringLiteral("tester"), r.Surveyor);
    Comment(text, QStringLiteral("meter"), r.MeterModel);
    Comment(text, QStringLiteral("meter_version"), r.MeterVersion);
    Comment(text, QStringLiteral("meter_serial"), r.MeterSerial);
    Comment(text, QStringLiteral("calibrated"),
            r.CalibrationDate.isValid() ? r.CalibrationDate.toString(Qt::ISODate) : QString());
    Comment(text, QStringLiteral("first_reading"),
            doc.FirstStampMs() ? IsoLocalDateTime(*doc.FirstStampMs()) : QString());
    Comment(text, QStringLiteral("last_reading"),
            doc.LastStampMs() ? IsoLocalDateTime(*doc.LastStampMs()) : QString());
    Comment(text, QStringLiteral("notes"), r.Notes);
    for (size_t k = 0; k < doc.Checks.size(); ++k)
        CheckComments(text, doc.Checks[k], int(k) + 1, n);

    text += QStringLiteral("check;kind;row;col;x_m;y_m;t_s;value;unit;date_time;utc_offset\n")
                .replace(u';', sep);
    const auto value = [&n](bool overload, float v) {
        return overload ? QStringLiteral("overload") : n.Figure(double(v));
    };
    for (size_t k = 0; k < doc.Checks.size(); ++k) {
        const tEmergencyCheck& c = doc.Checks[k];
        const QString head =
            QString::number(k + 1) + sep + QLatin1String(EmergencyKindName(c.Kind)) + sep;
        if (IsGridCheck(c.Kind)) {
            const tSurvey& p = c.Points;
            const tSurveySetup& s = p.Setup();
            for (int i = 0; i < p.CellCount(); ++i) {
                const tSurveyCell cell = SavableCell(p.Cell(i));
                if (cell.State == tSurveyCell::tState::Empty) continue;
                const int row = p.RowOf(i), column = p.ColumnOf(i);
                text += head + QString::number(row + 1) + sep + QString::number(column + 1) + sep +
                        n.Text(s.Band + CellCentreM(column, s.SpacingX)) + sep +
                        n.Text(s.Band + CellCentreM(row, s.SpacingY)) + sep + sep +
                        value(!cell.HasValue(), cell.Value) + sep +
                        CsvField(SurveyUnitName(cell.Unit), sep) + sep +
                        SheetDateTime(cell.StampMs, style) + u'\n';
            }
            continue;
        }
        // Seconds from the mark (none before it is set) or from the run's start.
        const std::optional<int64_t> zero =
            c.Kind == tEmergencyKind::SwitchOver ? c.MarkMs : std::optional<int64_t>(c.StartMs);
        for (const tTimedReading& reading : c.Series) {
            const tTimedReading t = SavableReading(reading);
            text += head + sep + sep + sep + sep +
                    (zero ? n.Seconds(t.StampMs - *zero) : QString()) + sep +
                    value(t.Overload, t.Value) + sep + CsvField(SurveyUnitName(t.Unit), sep) + sep +
                    SheetDateTime(t.StampMs, style) + u'\n';
        }
    }
    return text.toUtf8();
}
