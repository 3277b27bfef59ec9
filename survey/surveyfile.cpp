#include "survey/surveyfile.h"

#include "common/csvfields.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <set>

namespace {

const QString kFormat = QStringLiteral("quirrel2-survey");
const QString kMeasured = QStringLiteral("measured");
const QString kOverload = QStringLiteral("overload");
constexpr int kMaxTextLength = 1000;

// Below this a double rounds to a finite float. The float maximum's shortest text,
// 3.4028235e+38, lies a little above the float maximum as a double and must read back to it;
// from halfway to 2^128 on the float would be infinite.
constexpr double kFloatHalfwayToInfinity = 0x1.ffffffp127;

// A float as the double whose shortest text is the float's: 512.3f is written as 512.3,
// not as 512.29998779296875, and reads back to the same float.
double ShortestDouble(float value)
{
    return ShortestNumber(value).toDouble();
}

// A cell as the file can hold it. JSON has no infinity: a value beyond the float range (a
// reading times a large factor), or any value or factor the reader would refuse, is saved as
// an overload, which asks for the cell to be measured again, never as a file that cannot be
// opened again.
tSurveyCell Savable(const tSurveyCell& c)
{
    const bool factor = c.Factor > 0 && c.Factor <= FLT_MAX;
    if (c.State == tSurveyCell::tState::Empty) return c;
    if (c.HasValue() ? c.Value >= 0 && c.Value <= FLT_MAX && factor : factor) return c;
    return {tSurveyCell::tState::Overload, 0, c.Unit, 1.0f, c.StampMs};
}

QJsonValue Optional(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString TimeText(int64_t ms)
{
    return IsoLocalDateTime(ms);
}

// Reads the fields of a survey file into a survey; the first fault ends it.
class tReader {
public:
    explicit tReader(tSurveyFileResult& result) : R(result) {}

    bool Fail(tSurveyFileError error, const QString& field)
    {
        R.Error = error;
        R.Field = field;
        return false;
    }

    bool Field(const QJsonObject& o, const QString& path, const char* key, QJsonValue& v)
    {
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd()) return Fail(tSurveyFileError::MissingField, Path(path, key));
        v = *it;
        return true;
    }

    bool Number(const QJsonObject& o, const QString& path, const char* key, double& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isDouble()) return Fail(tSurveyFileError::WrongType, Path(path, key));
        out = v.toDouble();
        if (!std::isfinite(out)) return Fail(tSurveyFileError::BadValue, Path(path, key));
        return true;
    }

    // A number that rounds to a finite float.
    bool Float(const QJsonObject& o, const QString& path, const char* key, double& exact,
               float& out)
    {
        if (!Number(o, path, key, exact)) return false;
        if (!(std::fabs(exact) < kFloatHalfwayToInfinity))
            return Fail(tSurveyFileError::BadValue, Path(path, key));
        out = float(exact);
        return true;
    }

    bool Integer(const QJsonObject& o, const QString& path, const char* key, int& out)
    {
        double d = 0;
        if (!Number(o, path, key, d)) return false;
        if (d != std::floor(d)) return Fail(tSurveyFileError::WrongType, Path(path, key));
        if (std::fabs(d) > 1e9) return Fail(tSurveyFileError::BadValue, Path(path, key));
        out = int(d);
        return true;
    }

    bool OptionalNumber(const QJsonObject& o, const QString& path, const char* key,
                        std::optional<double>& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (v.isNull()) {
            out.reset();
            return true;
        }
        double d = 0;
        return Number(o, path, key, d) && (out = d, true);
    }

    bool Text(const QJsonObject& o, const QString& path, const char* key, QString& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isString()) return Fail(tSurveyFileError::WrongType, Path(path, key));
        out = v.toString();
        if (out.size() > kMaxTextLength) return Fail(tSurveyFileError::BadValue, Path(path, key));
        return true;
    }

    bool Object(const QJsonObject& o, const QString& path, const char* key, QJsonObject& out)
    {
        QJsonValue v;
        if (!Field(o, path, key, v)) return false;
        if (!v.isObject()) return Fail(tSurveyFileError::WrongType, Path(path, key));
        out = v.toObject();
        return true;
    }

    bool Unit(const QJsonObject& o, const QString& path, const char* key, uint8_t& out)
    {
        QString name;
        if (!Text(o, path, key, name)) return false;
        const std::optional<uint8_t> code = SurveyUnitCode(name);
        if (!code) return Fail(tSurveyFileError::BadValue, Path(path, key));
        out = *code;
        return true;
    }

    static QString Path(const QString& path, const char* key)
    {
        return path.isEmpty() ? QLatin1String(key) : path + u'.' + QLatin1String(key);
    }

    bool Read(const QJsonObject& root);

private:
    bool ReadSetup(const QJsonObject& root, tSurveySetup& setup);
    bool ReadCell(const QJsonObject& cell, const QString& path, tSurvey& survey,
                  std::set<int>& seen);

    tSurveyFileResult& R;
};

bool tReader::ReadSetup(const QJsonObject& root, tSurveySetup& s)
{
    if (!Text(root, {}, "name", s.Name)) return false;
    if (!Integer(root, {}, "rows", s.Rows)) return false;
    if (!ValidCount(s.Rows)) return Fail(tSurveyFileError::BadValue, QStringLiteral("rows"));
    if (!Integer(root, {}, "columns", s.Columns)) return false;
    if (!ValidCount(s.Columns)) return Fail(tSurveyFileError::BadValue, QStringLiteral("columns"));
    if (!Number(root, {}, "spacing_x_m", s.SpacingX)) return false;
    if (!ValidSpacing(s.SpacingX))
        return Fail(tSurveyFileError::BadValue, QStringLiteral("spacing_x_m"));
    if (!Number(root, {}, "spacing_y_m", s.SpacingY)) return false;
    if (!ValidSpacing(s.SpacingY))
        return Fail(tSurveyFileError::BadValue, QStringLiteral("spacing_y_m"));
    if (!OptionalNumber(root, {}, "required_average", s.RequiredMean)) return false;
    if (s.RequiredMean && !ValidRequiredMean(*s.RequiredMean))
        return Fail(tSurveyFileError::BadValue, QStringLiteral("required_average"));
    if (!OptionalNumber(root, {}, "required_u0", s.RequiredU0)) return false;
    if (s.RequiredU0 && !ValidRequiredU0(*s.RequiredU0))
        return Fail(tSurveyFileError::BadValue, QStringLiteral("required_u0"));
    return Unit(root, {}, "unit", s.Unit);
}

bool tReader::ReadCell(const QJsonObject& o, const QString& path, tSurvey& survey,
                       std::set<int>& seen)
{
    int row = 0, column = 0;
    if (!Integer(o, path, "row", row) || !Integer(o, path, "column", column)) return false;
    if (row < 1 || row > survey.Rows() || column < 1 || column > survey.Columns())
        return Fail(tSurveyFileError::GridMismatch, path);
    const int index = survey.IndexOf(row - 1, column - 1);
    if (!seen.insert(index).second) return Fail(tSurveyFileError::GridMismatch, path);

    tSurveyCell cell;
    QString state;
    if (!Text(o, path, "state", state)) return false;
    if (state != kMeasured && state != kOverload)
        return Fail(tSurveyFileError::BadValue, Path(path, "state"));
    cell.State = state == kMeasured ? tSurveyCell::tState::Measured : tSurveyCell::tState::Overload;
    if (cell.HasValue()) {
        double value = 0;
        if (!Float(o, path, "value", value, cell.Value)) return false;
        if (value < 0) return Fail(tSurveyFileError::BadValue, Path(path, "value"));
    } else {
        QJsonValue v;
        if (!Field(o, path, "value", v)) return false;
        if (!v.isNull()) return Fail(tSurveyFileError::WrongType, Path(path, "value"));
    }
    if (!Unit(o, path, "unit", cell.Unit)) return false;
    if (cell.HasValue() && cell.Unit != survey.Setup().Unit)
        return Fail(tSurveyFileError::GridMismatch, Path(path, "unit"));
    double factor = 0;
    if (!Float(o, path, "factor", factor, cell.Factor)) return false;
    // A factor too small for a float would be saved as 0, which this reader refuses.
    if (!(cell.Factor > 0)) return Fail(tSurveyFileError::BadValue, Path(path, "factor"));
    QString time;
    if (!Text(o, path, "time", time)) return false;
    const QDateTime stamp = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!stamp.isValid()) return Fail(tSurveyFileError::BadValue, Path(path, "time"));
    cell.StampMs = stamp.toMSecsSinceEpoch();
    survey.SetCell(index, cell);
    return true;
}

bool tReader::Read(const QJsonObject& root)
{
    QString format;
    const auto formatField = root.constFind(QStringLiteral("format"));
    if (formatField == root.constEnd() || formatField->toString() != kFormat)
        return Fail(tSurveyFileError::NotSurvey, QStringLiteral("format"));
    int version = 0;
    if (!Integer(root, {}, "version", version)) return false;
    if (version > kSurveyFileVersion)
        return Fail(tSurveyFileError::NewerVersion, QString::number(version));
    if (version < 1) return Fail(tSurveyFileError::BadValue, QStringLiteral("version"));

    tSurveySetup setup;
    if (!ReadSetup(root, setup)) return false;
    tSurvey survey(setup);

    QJsonObject meter;
    if (!Object(root, {}, "meter", meter)) return false;
    if (!Text(meter, QStringLiteral("meter"), "model", survey.MeterModel)) return false;
    if (!Text(meter, QStringLiteral("meter"), "version", survey.MeterVersion)) return false;

    QJsonValue cells;
    if (!Field(root, {}, "cells", cells)) return false;
    if (!cells.isArray()) return Fail(tSurveyFileError::WrongType, QStringLiteral("cells"));
    const QJsonArray list = cells.toArray();
    if (list.size() > survey.CellCount())
        return Fail(tSurveyFileError::GridMismatch, QStringLiteral("cells"));
    std::set<int> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = QStringLiteral("cells[%1]").arg(i);
        if (!list[i].isObject()) return Fail(tSurveyFileError::WrongType, path);
        if (!ReadCell(list[i].toObject(), path, survey, seen)) return false;
    }

    QJsonValue current;
    if (!Field(root, {}, "current", current)) return false;
    if (current.isNull()) {
        survey.SetCurrent(-1);
    } else {
        if (!current.isObject()) return Fail(tSurveyFileError::WrongType, QStringLiteral("current"));
        int row = 0, column = 0;
        const QJsonObject at = current.toObject();
        if (!Integer(at, QStringLiteral("current"), "row", row) ||
            !Integer(at, QStringLiteral("current"), "column", column))
            return false;
        if (row < 1 || row > survey.Rows() || column < 1 || column > survey.Columns())
            return Fail(tSurveyFileError::GridMismatch, QStringLiteral("current"));
        survey.SetCurrent(survey.IndexOf(row - 1, column - 1));
    }
    R.Survey = survey;
    return true;
}

} // namespace

QString SurveyUnitName(uint8_t unitCode)
{
    return UnitSymbol(unitCode);
}

std::optional<uint8_t> SurveyUnitCode(const QString& name)
{
    for (uint8_t code = 0; code < 4; ++code)
        if (SurveyUnitName(code) == name) return code;
    return std::nullopt;
}

QByteArray SurveyFileBytes(const tSurvey& survey)
{
    const tSurveySetup& s = survey.Setup();
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kSurveyFileVersion);
    root.insert(QStringLiteral("name"), s.Name);
    root.insert(QStringLiteral("rows"), s.Rows);
    root.insert(QStringLiteral("columns"), s.Columns);
    root.insert(QStringLiteral("spacing_x_m"), s.SpacingX);
    root.insert(QStringLiteral("spacing_y_m"), s.SpacingY);
    root.insert(QStringLiteral("required_average"), Optional(s.RequiredMean));
    root.insert(QStringLiteral("required_u0"), Optional(s.RequiredU0));
    root.insert(QStringLiteral("unit"), SurveyUnitName(s.Unit));
    root.insert(QStringLiteral("meter"),
                QJsonObject{{QStringLiteral("model"), survey.MeterModel},
                            {QStringLiteral("version"), survey.MeterVersion}});
    if (survey.Current() < 0) {
        root.insert(QStringLiteral("current"), QJsonValue(QJsonValue::Null));
    } else {
        root.insert(QStringLiteral("current"),
                    QJsonObject{{QStringLiteral("row"), survey.RowOf(survey.Current()) + 1},
                                {QStringLiteral("column"), survey.ColumnOf(survey.Current()) + 1}});
    }
    QJsonArray cells;
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell c = Savable(survey.Cell(i));
        if (c.State == tSurveyCell::tState::Empty) continue;
        cells.append(QJsonObject{
            {QStringLiteral("row"), survey.RowOf(i) + 1},
            {QStringLiteral("column"), survey.ColumnOf(i) + 1},
            {QStringLiteral("state"), c.HasValue() ? kMeasured : kOverload},
            {QStringLiteral("value"),
             c.HasValue() ? QJsonValue(ShortestDouble(c.Value)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("unit"), SurveyUnitName(c.Unit)},
            {QStringLiteral("factor"), ShortestDouble(c.Factor)},
            {QStringLiteral("time"), TimeText(c.StampMs)}});
    }
    root.insert(QStringLiteral("cells"), cells);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

tSurveyFileResult ReadSurveyFile(const QByteArray& bytes)
{
    tSurveyFileResult result;
    if (bytes.size() > kMaxSurveyFileBytes) {
        result.Error = tSurveyFileError::TooLarge;
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        result.Error = tSurveyFileError::NotJson;
        return result;
    }
    tReader reader(result);
    if (!reader.Read(doc.object())) result.Survey = tSurvey();
    return result;
}

double CellCentreM(int index, double spacing)
{
    const double centre = (index + 0.5) * spacing;
    // The spacing's decimals as it was entered: its shortest text. Half a spacing has one more.
    const QString text = ShortestNumber(spacing);
    if (text.contains(u'e')) return centre;
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    const double scale = std::pow(10.0, decimals + 1);
    const double rounded = std::round(centre * scale) / scale;
    return std::isfinite(rounded) ? rounded : centre;
}

QByteArray SurveyCsvBytes(const tSurvey& survey)
{
    QString text;
    QString name = survey.Setup().Name.simplified(); // a comment is one line
    if (!name.isEmpty()) text += QStringLiteral("# ") + name + u'\n';
    text += QStringLiteral("row;col;x_m;y_m;value;unit;date_time\n");
    const tSurveySetup& s = survey.Setup();
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell c = Savable(survey.Cell(i)); // the cells the file holds
        if (!c.HasValue()) continue;
        const int row = survey.RowOf(i);
        const int column = survey.ColumnOf(i);
        text += QString::number(row + 1) + u';' + QString::number(column + 1) + u';' +
                ShortestNumber(CellCentreM(column, s.SpacingX)) + u';' +
                ShortestNumber(CellCentreM(row, s.SpacingY)) +
                u';' + ShortestNumber(c.Value) + u';' + CsvField(SurveyUnitName(c.Unit)) + u';' +
                CsvField(IsoLocalDateTime(c.StampMs)) + u'\n';
    }
    return text.toUtf8();
}
