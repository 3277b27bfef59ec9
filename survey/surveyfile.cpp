/*
 * Saves a survey document as JSON and reads it back, and writes it as CSV for spreadsheets.
 * Writing goes through RecordObject, AreaObject and CellObject. Each cell first passes through
 * SavableCell, so no value the reader would refuse is written, and only cells holding a lit or
 * dark reading are listed, by 1-based row and column. Reading goes through tReader: each method
 * checks one part and stops at the first fault, leaving the error and field path in the result.
 * ReadSurveyFile then hands back a default document. Version 1 files hold one grid at the top;
 * later versions hold a record and a list of areas.
 */
#include "survey/surveyfile.h"

#include "common/csvfields.h"
#include "survey/csvcomments.h"
#include "survey/jsonfields.h"
#include "survey/surveyfigures.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <iterator>
#include <set>

namespace {

// The mark Version checks in the "format" field; a file with any other mark fails with NotSurvey.
const QString kFormat = QStringLiteral("quirrel2-survey");
const QString kMeasured = QStringLiteral("measured");
const QString kOverload = QStringLiteral("overload");
const QString kEmpty = QStringLiteral("empty");
// Used only for the record's notes; every other text field is held to kMaxJsonTextLength.
constexpr int kMaxNotesLength = 20000;

// A name's position is its tAreaRole value in both directions: the reader turns the found index
// into the enum, and the writers index by int(s.Role).
const char* const kRoleNames[] = {"general", "task", "surrounding", "background"};

// A float as the double whose shortest text is the float's: 512.3f is written as 512.3,
// not as 512.29998779296875, and reads back to the same float.
double ShortestDouble(float value)
{
    return ShortestNumber(value).toDouble();
}

// A cell the file lists: it holds a lit or a dark reading (or an overload of either).
bool Holds(const tSurveyCell& c)
{
    return c.State != tSurveyCell::tState::Empty || c.DarkState != tSurveyCell::tState::Empty;
}

QString TimeText(int64_t ms)
{
    return IsoLocalDateTime(ms);
}

// Reads the fields of a survey file into a survey; the first fault ends it.
class tReader : public tJsonFields<tSurveyFileResult> {
public:
    explicit tReader(tSurveyFileResult& result) : tJsonFields(result) {}

    // A number that rounds to a finite float.
    bool Float(const QJsonObject& o, const QString& path, const char* key, double& exact,
               float& out)
    {
        if (!Number(o, path, key, exact)) return false;
        // Number has already refused non-finite input. Example: 3.4028235e38 passes and becomes
        // the float maximum, while 3.5e38 fails with BadValue.
        if (!(std::fabs(exact) < kFloatHalfwayToInfinity))
            return Fail(tSurveyFileError::BadValue, Path(path, key));
        // The double stays in exact, so callers can check the sign on the value as read.
        out = float(exact);
        return true;
    }

    bool OptionalNumber(const QJsonObject& o, const QString& path, const char* key,
                        std::optional<double>& out)
    {
        QJsonValue v;
        // The key must be present even when it has no value: null gives none, and anything else
        // must be a finite number.
        if (!Field(o, path, key, v)) return false;
        if (v.isNull()) {
            out.reset();
            return true;
        }
        double d = 0;
        return Number(o, path, key, d) && (out = d, true);
    }

    // An optional number within the check's range.
    bool Checked(const QJsonObject& o, const QString& path, const char* key,
                 std::optional<double>& out, bool (*valid)(double))
    {
        if (!OptionalNumber(o, path, key, out)) return false;
        // A null skips the range check and leaves the field empty.
        if (out && !valid(*out)) return Fail(tSurveyFileError::BadValue, Path(path, key));
        return true;
    }

    bool Stamp(const QJsonObject& o, const QString& path, const char* key, int64_t& out)
    {
        QString time;
        if (!Text(o, path, key, time)) return false;
        // The text must parse as an ISO date-time, milliseconds allowed; anything else fails with
        // BadValue rather than reading as a zero time.
        const QDateTime stamp = QDateTime::fromString(time, Qt::ISODateWithMs);
        if (!stamp.isValid()) return Fail(tSurveyFileError::BadValue, Path(path, key));
        out = stamp.toMSecsSinceEpoch();
        return true;
    }

    bool Unit(const QJsonObject& o, const QString& path, const char* key, uint8_t& out)
    {
        QString name;
        if (!Text(o, path, key, name)) return false;
        // The name must match the name of one of the unit codes SurveyUnitCode tries.
        const std::optional<uint8_t> code = SurveyUnitCode(name);
        if (!code) return Fail(tSurveyFileError::BadValue, Path(path, key));
        out = *code;
        return true;
    }

    bool Read(const QJsonObject& root);
    bool ReadArea(const QJsonObject& o, const QString& path, int version, tSurvey& area);
    bool ReadSetup(const QJsonObject& o, const QString& path, int version, tSurveySetup& setup);
    bool ReadCell(const QJsonObject& cell, const QString& path, int version, tSurvey& survey,
                  std::set<int>& seen);
    bool ReadDark(const QJsonObject& cell, const QString& path, tSurveyCell& out);
    bool ReadRecord(const QJsonObject& o, const QString& path, tSurveyRecord& record);
};

bool tReader::ReadSetup(const QJsonObject& o, const QString& path, int version, tSurveySetup& s)
{
    const QString& p = path;
    if (!Text(o, p, "name", s.Name)) return false;
    if (!Integer(o, p, "rows", s.Rows)) return false;
    if (!ValidCount(s.Rows)) return Fail(tSurveyFileError::BadValue, Path(p, "rows"));
    if (!Integer(o, p, "columns", s.Columns)) return false;
    if (!ValidCount(s.Columns)) return Fail(tSurveyFileError::BadValue, Path(p, "columns"));
    if (!Number(o, p, "spacing_x_m", s.SpacingX)) return false;
    if (!ValidSpacing(s.SpacingX)) return Fail(tSurveyFileError::BadValue, Path(p, "spacing_x_m"));
    if (!Number(o, p, "spacing_y_m", s.SpacingY)) return false;
    if (!ValidSpacing(s.SpacingY)) return Fail(tSurveyFileError::BadValue, Path(p, "spacing_y_m"));
    if (!Checked(o, p, "required_average", s.RequiredMean, ValidRequiredMean)) return false;
    if (!Checked(o, p, "required_u0", s.RequiredU0, ValidRequiredU0)) return false;
    if (!Unit(o, p, "unit", s.Unit)) return false;
    // A version 1 set-up ends at the unit; role, preset, maintenance factor, sides, band and
    // daylight keep tSurveySetup's defaults.
    if (version < 2) return true;

    QString role;
    if (!Text(o, p, "role", role)) return false;
    const auto known = std::find(std::begin(kRoleNames), std::end(kRoleNames), role);
    if (known == std::end(kRoleNames)) return Fail(tSurveyFileError::BadValue, Path(p, "role"));
    // The name's position in kRoleNames becomes the role.
    s.Role = tAreaRole(known - std::begin(kRoleNames));
    if (!Text(o, p, "preset", s.Preset)) return false;
    if (!Checked(o, p, "maintenance_factor", s.MaintenanceFactor, ValidMaintenanceFactor))
        return false;
    if (!Number(o, p, "length_m", s.Length)) return false;
    if (!ValidAreaSide(s.Length)) return Fail(tSurveyFileError::BadValue, Path(p, "length_m"));
    if (!Number(o, p, "width_m", s.Width)) return false;
    if (!ValidAreaSide(s.Width)) return Fail(tSurveyFileError::BadValue, Path(p, "width_m"));
    if (!Number(o, p, "band_m", s.Band)) return false;
    if (!ValidBand(s.Band)) return Fail(tSurveyFileError::BadValue, Path(p, "band_m"));
    return Bool(o, p, "subtract_daylight", s.SubtractDaylight);
}

bool tReader::ReadCell(const QJsonObject& o, const QString& path, int version, tSurvey& survey,
                       std::set<int>& seen)
{
    int row = 0, column = 0;
    if (!Integer(o, path, "row", row) || !Integer(o, path, "column", column)) return false;
    // The file counts rows and columns from 1, so 0, or anything past the grid, is a GridMismatch.
    if (row < 1 || row > survey.Rows() || column < 1 || column > survey.Columns())
        return Fail(tSurveyFileError::GridMismatch, path);
    const int index = survey.IndexOf(row - 1, column - 1);
    // A second entry for the same cell fails: two entries at row 2, column 3 stop the read at the
    // second.
    if (!seen.insert(index).second) return Fail(tSurveyFileError::GridMismatch, path);

    tSurveyCell cell;
    QString state;
    if (!Text(o, path, "state", state)) return false;
    // Only the daylight pass can leave a cell without its lit reading.
    if (state != kMeasured && state != kOverload && (version < 2 || state != kEmpty))
        return Fail(tSurveyFileError::BadValue, Path(path, "state"));
    // The check above leaves only these three names; "empty" gets here only from files of version
    // 2 or later.
    cell.State = state == kMeasured   ? tSurveyCell::tState::Measured
                 : state == kOverload ? tSurveyCell::tState::Overload
                                      : tSurveyCell::tState::Empty;
    // A state that carries a value needs a non-negative number that fits a float; any other state
    // needs an explicit null.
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
    // The unit must be the area's only when the cell holds a value; an overload may carry another
    // unit.
    if (cell.HasValue() && cell.Unit != survey.Setup().Unit)
        return Fail(tSurveyFileError::GridMismatch, Path(path, "unit"));
    double factor = 0;
    if (!Float(o, path, "factor", factor, cell.Factor)) return false;
    // A factor too small for a float would be saved as 0, which this reader refuses.
    if (!(cell.Factor > 0)) return Fail(tSurveyFileError::BadValue, Path(path, "factor"));
    if (!Stamp(o, path, "time", cell.StampMs)) return false;
    if (version >= 2) {
        QJsonValue dark;
        if (!Field(o, path, "dark", dark)) return false;
        // Null means no dark reading; the key itself must still be present.
        if (!dark.isNull()) {
            if (!dark.isObject()) return Fail(tSurveyFileError::WrongType, Path(path, "dark"));
            if (!ReadDark(dark.toObject(), Path(path, "dark"), cell)) return false;
        }
        // From version 2 on, a cell must hold a reading: state "empty" with dark null fails.
        if (!Holds(cell)) return Fail(tSurveyFileError::BadValue, Path(path, "state"));
    }
    survey.SetCell(index, cell);
    return true;
}

bool tReader::ReadDark(const QJsonObject& o, const QString& path, tSurveyCell& cell)
{
    QString state;
    if (!Text(o, path, "state", state)) return false;
    // The dark reading has no "empty" state, since its absence is written as a null "dark".
    if (state != kMeasured && state != kOverload)
        return Fail(tSurveyFileError::BadValue, Path(path, "state"));
    cell.DarkState =
        state == kMeasured ? tSurveyCell::tState::Measured : tSurveyCell::tState::Overload;
    if (cell.HasDark()) {
        double value = 0;
        if (!Float(o, path, "value", value, cell.DarkValue)) return false;
        if (value < 0) return Fail(tSurveyFileError::BadValue, Path(path, "value"));
    } else {
        QJsonValue v;
        if (!Field(o, path, "value", v)) return false;
        if (!v.isNull()) return Fail(tSurveyFileError::WrongType, Path(path, "value"));
    }
    return Stamp(o, path, "time", cell.DarkStampMs);
}

bool tReader::ReadRecord(const QJsonObject& o, const QString& p, tSurveyRecord& r)
{
    // The checks run in order, so the first missing or wrong field is the one named.
    if (!Text(o, p, "site", r.Site) || !Text(o, p, "room", r.Room) ||
        !Text(o, p, "client", r.Client) || !Text(o, p, "surveyor", r.Surveyor))
        return false;
    QJsonObject meter;
    const QString mp = Path(p, "meter");
    if (!Object(o, p, "meter", meter)) return false;
    if (!Text(meter, mp, "model", r.MeterModel) || !Text(meter, mp, "version", r.MeterVersion) ||
        !Text(meter, mp, "serial", r.MeterSerial))
        return false;
    QJsonValue date;
    if (!Field(meter, mp, "calibrated", date)) return false;
    if (!date.isNull()) {
        if (!date.isString()) return Fail(tSurveyFileError::WrongType, Path(mp, "calibrated"));
        // Null leaves CalibrationDate null; a string must parse as an ISO date.
        r.CalibrationDate = QDate::fromString(date.toString(), Qt::ISODate);
        if (!r.CalibrationDate.isValid())
            return Fail(tSurveyFileError::BadValue, Path(mp, "calibrated"));
    }
    // Every one of these keys must be present, with null allowed for the optional numbers.
    return Checked(o, p, "height_m", r.HeightM, ValidHeight) &&
           Checked(o, p, "temperature_c", r.TemperatureC, ValidTemperature) &&
           Checked(o, p, "mains_v", r.MainsVoltageV, ValidMainsVoltage) &&
           Checked(o, p, "burn_in_h", r.BurnInHours, ValidHours) &&
           Checked(o, p, "warm_up_min", r.WarmUpMinutes, ValidMinutes) &&
           Bool(o, p, "daylight_excluded", r.DaylightExcluded) &&
           Checked(o, p, "north_deg", r.NorthDeg, ValidNorth) &&
           Text(o, p, "notes", r.Notes, kMaxNotesLength);
}

bool tReader::ReadArea(const QJsonObject& o, const QString& path, int version, tSurvey& area)
{
    tSurveySetup setup;
    if (!ReadSetup(o, path, version, setup)) return false;
    // The grid is built from the set-up first, so the cell positions are checked against its rows
    // and columns.
    tSurvey survey(setup);

    const QString cellsPath = Path(path, "cells");
    QJsonArray list;
    if (!Array(o, path, "cells", list)) return false;
    // More entries than cells cannot all be distinct: a 3 × 4 grid refuses a 13th entry before any
    // cell is read.
    if (list.size() > survey.CellCount()) return Fail(tSurveyFileError::GridMismatch, cellsPath);
    std::set<int> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString cellPath = cellsPath + QStringLiteral("[%1]").arg(i);
        if (!list[i].isObject()) return Fail(tSurveyFileError::WrongType, cellPath);
        if (!ReadCell(list[i].toObject(), cellPath, version, survey, seen)) return false;
    }

    // Version 1 areas carry no pass and stay in the lit pass; only "dark" changes it.
    if (version >= 2) {
        QString pass;
        if (!Text(o, path, "pass", pass)) return false;
        if (pass != QLatin1String("lit") && pass != QLatin1String("dark"))
            return Fail(tSurveyFileError::BadValue, Path(path, "pass"));
        if (pass == QLatin1String("dark")) survey.SetPass(tSurveyPass::Dark);
    }

    const QString currentPath = Path(path, "current");
    QJsonValue current;
    if (!Field(o, path, "current", current)) return false;
    // Null means no current cell, held as index -1.
    if (current.isNull()) {
        survey.SetCurrent(-1);
    } else {
        if (!current.isObject()) return Fail(tSurveyFileError::WrongType, currentPath);
        int row = 0, column = 0;
        const QJsonObject at = current.toObject();
        if (!Integer(at, currentPath, "row", row) || !Integer(at, currentPath, "column", column))
            return false;
        if (row < 1 || row > survey.Rows() || column < 1 || column > survey.Columns())
            return Fail(tSurveyFileError::GridMismatch, currentPath);
        survey.SetCurrent(survey.IndexOf(row - 1, column - 1));
    }
    // The caller's area is replaced only after the whole area has been read.
    area = survey;
    return true;
}

bool tReader::Read(const QJsonObject& root)
{
    int version = 0;
    // Version fails on a wrong mark, on a version above kSurveyFileVersion (NewerVersion) or on
    // one below 1.
    if (!Version(root, kFormat, tSurveyFileError::NotSurvey, kSurveyFileVersion, version))
        return false;
    R.Version = version;

    tSurveyDoc doc;
    if (version == 1) {
        // One grid at the top, with the meter beside it.
        tSurvey area;
        if (!ReadArea(root, {}, version, area)) return false;
        QJsonObject meter;
        if (!Object(root, {}, "meter", meter)) return false;
        // The path is spelt out because the meter object sits at the top of a version 1 file.
        if (!Text(meter, QStringLiteral("meter"), "model", doc.Record.MeterModel)) return false;
        if (!Text(meter, QStringLiteral("meter"), "version", doc.Record.MeterVersion)) return false;
        // A version 1 record gets only the meter model and version; every other record field keeps
        // its default.
        doc.SetAreas({area}, 0);
        R.Survey = doc;
        return true;
    }

    QJsonObject record;
    if (!Object(root, {}, "record", record)) return false;
    if (!ReadRecord(record, QStringLiteral("record"), doc.Record)) return false;
    QJsonArray list;
    if (!Array(root, {}, "areas", list)) return false;
    // Between 1 and kMaxSurveyAreas areas; an empty list is refused rather than given a default
    // area.
    if (list.isEmpty() || list.size() > kMaxSurveyAreas)
        return Fail(tSurveyFileError::BadValue, QStringLiteral("areas"));
    std::vector<tSurvey> read;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = QStringLiteral("areas[%1]").arg(i);
        if (!list[i].isObject()) return Fail(tSurveyFileError::WrongType, path);
        tSurvey area;
        if (!ReadArea(list[i].toObject(), path, version, area)) return false;
        // Every area's values are in the survey's one unit.
        if (!read.empty() && area.AnyValue() && read.front().AnyValue() &&
            area.Setup().Unit != read.front().Setup().Unit)
            return Fail(tSurveyFileError::GridMismatch, path + QStringLiteral(".unit"));
        read.push_back(area);
    }
    int active = 0;
    if (!Integer(root, {}, "active_area", active)) return false;
    // active_area counts from 1 in the file and from 0 in the document.
    if (active < 1 || active > int(read.size()))
        return Fail(tSurveyFileError::BadValue, QStringLiteral("active_area"));
    doc.SetAreas(std::move(read), active - 1);
    R.Survey = doc;
    return true;
}

// The JSON object of one listed cell, in the shape ReadCell and ReadDark expect.
QJsonObject CellObject(const tSurvey& survey, int index, const tSurveyCell& c)
{
    const auto state = [](tSurveyCell::tState st) {
        return st == tSurveyCell::tState::Measured   ? kMeasured
               : st == tSurveyCell::tState::Overload ? kOverload
                                                     : kEmpty;
    };
    QJsonValue dark(QJsonValue::Null);
    // Without a dark reading, "dark" is written as null, which ReadCell takes as none.
    if (c.DarkState != tSurveyCell::tState::Empty) {
        dark = QJsonObject{{QStringLiteral("state"), state(c.DarkState)},
                           {QStringLiteral("value"), c.HasDark()
                                                         ? QJsonValue(ShortestDouble(c.DarkValue))
                                                         : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("time"), TimeText(c.DarkStampMs)}};
    }
    return QJsonObject{{QStringLiteral("row"), survey.RowOf(index) + 1},
                       {QStringLiteral("column"), survey.ColumnOf(index) + 1},
                       {QStringLiteral("state"), state(c.State)},
                       {QStringLiteral("value"), c.HasValue() ? QJsonValue(ShortestDouble(c.Value))
                                                              : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("unit"), SurveyUnitName(c.Unit)},
                       {QStringLiteral("factor"), ShortestDouble(c.Factor)},
                       {QStringLiteral("time"), TimeText(c.StampMs)},
                       {QStringLiteral("dark"), dark}};
}

// The JSON object of one area: its set-up, pass, current cell and the cells that hold a reading.
QJsonObject AreaObject(const tSurvey& survey)
{
    const tSurveySetup& s = survey.Setup();
    QJsonObject o;
    o.insert(QStringLiteral("name"), s.Name);
    // The role's enum value indexes kRoleNames, the same table the reader searches.
    o.insert(QStringLiteral("role"), QLatin1String(kRoleNames[int(s.Role)]));
    o.insert(QStringLiteral("preset"), s.Preset);
    o.insert(QStringLiteral("rows"), s.Rows);
    o.insert(QStringLiteral("columns"), s.Columns);
    o.insert(QStringLiteral("spacing_x_m"), s.SpacingX);
    o.insert(QStringLiteral("spacing_y_m"), s.SpacingY);
    o.insert(QStringLiteral("length_m"), s.Length);
    o.insert(QStringLiteral("width_m"), s.Width);
    o.insert(QStringLiteral("band_m"), s.Band);
    o.insert(QStringLiteral("required_average"), OptionalJson(s.RequiredMean));
    o.insert(QStringLiteral("required_u0"), OptionalJson(s.RequiredU0));
    o.insert(QStringLiteral("maintenance_factor"), OptionalJson(s.MaintenanceFactor));
    o.insert(QStringLiteral("unit"), SurveyUnitName(s.Unit));
    o.insert(QStringLiteral("subtract_daylight"), s.SubtractDaylight);
    o.insert(QStringLiteral("pass"),
             survey.Pass() == tSurveyPass::Dark ? QStringLiteral("dark") : QStringLiteral("lit"));
    // A current index of -1 is written as null, which ReadArea turns back into -1.
    if (survey.Current() < 0) {
        o.insert(QStringLiteral("current"), QJsonValue(QJsonValue::Null));
    } else {
        o.insert(QStringLiteral("current"),
                 QJsonObject{{QStringLiteral("row"), survey.RowOf(survey.Current()) + 1},
                             {QStringLiteral("column"), survey.ColumnOf(survey.Current()) + 1}});
    }
    QJsonArray cells;
    for (int i = 0; i < survey.CellCount(); ++i) {
        // SavableCell comes first, so a value the reader would refuse is written as an overload.
        const tSurveyCell c = SavableCell(survey.Cell(i));
        if (Holds(c)) cells.append(CellObject(survey, i, c));
    }
    o.insert(QStringLiteral("cells"), cells);
    return o;
}

// The record as nested JSON, with the meter's fields in their own object and a missing date
// written as null.
QJsonObject RecordObject(const tSurveyRecord& r)
{
    return QJsonObject{{QStringLiteral("site"), r.Site},
                       {QStringLiteral("room"), r.Room},
                       {QStringLiteral("client"), r.Client},
                       {QStringLiteral("surveyor"), r.Surveyor},
                       {QStringLiteral("meter"),
                        QJsonObject{{QStringLiteral("model"), r.MeterModel},
                                    {QStringLiteral("version"), r.MeterVersion},
                                    {QStringLiteral("serial"), r.MeterSerial},
                                    {QStringLiteral("calibrated"),
                                     r.CalibrationDate.isValid()
                                         ? QJsonValue(r.CalibrationDate.toString(Qt::ISODate))
                                         : QJsonValue(QJsonValue::Null)}}},
                       {QStringLiteral("height_m"), OptionalJson(r.HeightM)},
                       {QStringLiteral("temperature_c"), OptionalJson(r.TemperatureC)},
                       {QStringLiteral("mains_v"), OptionalJson(r.MainsVoltageV)},
                       {QStringLiteral("burn_in_h"), OptionalJson(r.BurnInHours)},
                       {QStringLiteral("warm_up_min"), OptionalJson(r.WarmUpMinutes)},
                       {QStringLiteral("daylight_excluded"), r.DaylightExcluded},
                       {QStringLiteral("north_deg"), OptionalJson(r.NorthDeg)},
                       {QStringLiteral("notes"), r.Notes}};
}

} // namespace

QJsonObject SurveyRecordJson(const tSurveyRecord& record)
{
    return RecordObject(record);
}

QJsonObject SurveyAreaJson(const tSurvey& area)
{
    return AreaObject(area);
}

bool ReadSurveyRecordJson(const QJsonObject& o, const QString& path, tSurveyRecord& record,
                          tSurveyFileResult& fault)
{
    // The reader writes any fault into fault and stops there.
    tReader reader(fault);
    return reader.ReadRecord(o, path, record);
}

bool ReadSurveyAreaJson(const QJsonObject& o, const QString& path, tSurvey& area,
                        tSurveyFileResult& fault)
{
    tReader reader(fault);
    // The fields of the newest version are required, so role, pass and dark keys must all be
    // present.
    return reader.ReadArea(o, path, kSurveyFileVersion, area);
}

// JSON has no infinity: a value beyond the float range (a reading times a large factor), or any
// value or factor the reader would refuse, is saved as an overload, which asks for the cell to
// be measured again, never as a file that cannot be opened again.
tSurveyCell SavableCell(const tSurveyCell& c)
{
    tSurveyCell out = c;
    // The factor must be positive and no larger than the float maximum; NaN fails both tests.
    const bool factor = c.Factor > 0 && c.Factor <= FLT_MAX;
    // Example: a measured value of infinity, or any reading with factor 0, becomes an overload
    // with value 0 and factor 1. A cell with an empty lit state keeps its fields.
    if (c.State != tSurveyCell::tState::Empty &&
        !(c.HasValue() ? c.Value >= 0 && c.Value <= FLT_MAX && factor : factor)) {
        out.State = tSurveyCell::tState::Overload;
        out.Value = 0;
        out.Factor = 1.0f;
    }
    // Only the dark value and state change; the dark time is kept.
    if (c.HasDark() && !(c.DarkValue >= 0 && c.DarkValue <= FLT_MAX)) {
        out.DarkState = tSurveyCell::tState::Overload;
        out.DarkValue = 0;
    }
    return out;
}

QString SurveyUnitName(uint8_t unitCode)
{
    return UnitSymbol(unitCode);
}

std::optional<uint8_t> SurveyUnitCode(const QString& name)
{
    // Tries codes 0 to 3 and returns the first whose name matches; none matches any other text.
    for (uint8_t code = 0; code < 4; ++code)
        if (SurveyUnitName(code) == name) return code;
    return std::nullopt;
}

QByteArray SurveyFileBytes(const tSurveyDoc& survey)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kSurveyFileVersion);
    root.insert(QStringLiteral("record"), RecordObject(survey.Record));
    QJsonArray areas;
    for (const tSurvey& area : survey.Areas())
        areas.append(AreaObject(area));
    root.insert(QStringLiteral("areas"), areas);
    // Written from 1, as the reader expects.
    root.insert(QStringLiteral("active_area"), survey.Active() + 1);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

tSurveyFileResult ReadSurveyFile(const QByteArray& bytes)
{
    tSurveyFileResult result;
    QJsonObject root;
    // The size limit and the object check come before any field is read.
    if (!JsonFileRoot(bytes, kMaxSurveyFileBytes, result, root)) return result;
    tReader reader(result);
    // On failure the document is reset, so no part-read survey is returned, while Error and Field
    // still name the fault.
    if (!reader.Read(root)) result.Survey = tSurveyDoc();
    return result;
}

double CellCentreM(int index, double spacing)
{
    // Example: index 2 with spacing 0.3 gives text "0.3", one decimal, scale 100, and a centre
    // rounded to 0.75 whatever noise the product carries.
    const double centre = (index + 0.5) * spacing;
    // The spacing's decimals as it was entered: its shortest text. Half a spacing has one more.
    const QString text = ShortestNumber(spacing);
    // An exponent in the text gives no decimal count, so the centre is returned unrounded.
    if (text.contains(u'e')) return centre;
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    const double scale = std::pow(10.0, decimals + 1);
    const double rounded = std::round(centre * scale) / scale;
    // A centre too large to scale keeps its unrounded value.
    return std::isfinite(rounded) ? rounded : centre;
}

QByteArray SurveyCsvBytes(const tSurveyDoc& survey, const tCsvStyle& style)
{
    const tCsvNumbers n(QChar(style.DecimalPoint));
    const QChar separator(style.Separator);
    QString text = QString::fromLatin1(CsvStyleComments(style));
    const tSurveyRecord& r = survey.Record;
    const tCsvComments comments(text, tCommentBreaks::Fold);
    comments.Record(r, QStringLiteral("surveyor"));
    comments.Add(QStringLiteral("height_m"), n.Text(r.HeightM));
    comments.Add(QStringLiteral("temperature_c"), n.Text(r.TemperatureC));
    comments.Add(QStringLiteral("mains_v"), n.Text(r.MainsVoltageV));
    comments.Add(QStringLiteral("burn_in_h"), n.Text(r.BurnInHours));
    comments.Add(QStringLiteral("warm_up_min"), n.Text(r.WarmUpMinutes));
    comments.Add(QStringLiteral("daylight_excluded"),
                 r.DaylightExcluded ? QStringLiteral("yes") : QStringLiteral("no"));
    // Without any reading, the first and last point are left blank.
    comments.Add(QStringLiteral("first_point"),
                 survey.FirstStampMs() ? IsoLocalDateTime(*survey.FirstStampMs()) : QString());
    comments.Add(QStringLiteral("last_point"),
                 survey.LastStampMs() ? IsoLocalDateTime(*survey.LastStampMs()) : QString());
    comments.Add(QStringLiteral("notes"), r.Notes);
    for (int a = 0; a < survey.AreaCount(); ++a) {
        const tSurvey& area = survey.Area(a);
        const tSurveySetup& s = area.Setup();
        const tSurveyFigures f = SurveyFigures(area);
        const QString number = QString::number(a + 1);
        comments.Add(
            QStringLiteral("area ") + number,
            s.Name + QStringLiteral("; role ") + QLatin1String(kRoleNames[int(s.Role)]) +
                QStringLiteral("; grid %1 x %2").arg(s.Columns).arg(s.Rows) +
                QStringLiteral("; daylight ") +
                (s.SubtractDaylight ? QStringLiteral("subtracted") : QStringLiteral("no")));
        // Shows the requirement, the maintenance factor and the target Ē is judged against, which
        // is the requirement divided by the factor.
        comments.Add(QStringLiteral("area ") + number + QStringLiteral(" required"),
                     QStringLiteral("average ") + n.Text(s.RequiredMean) + QStringLiteral("; u0 ") +
                         n.Text(s.RequiredU0) + QStringLiteral("; maintenance factor ") +
                         (s.MaintenanceFactor ? n.Text(*s.MaintenanceFactor)
                                              : QStringLiteral("none (maintained)")) +
                         QStringLiteral("; judged against ") + n.Text(f.TargetMean));
        comments.Add(QStringLiteral("area ") + number + QStringLiteral(" figures"),
                     QStringLiteral("measured %1 of %2").arg(f.Measured).arg(f.Total) +
                         (f.Measured > 0 ? QStringLiteral("; average ") + n.Figure(f.Mean) +
                                               QStringLiteral("; min ") + n.Figure(f.Min) +
                                               QStringLiteral("; max ") + n.Figure(f.Max) +
                                               QStringLiteral("; u0 ") + n.Figure(f.U0) +
                                               QStringLiteral("; ud ") + n.Figure(f.Ud)
                                         : QString()));
        comments.Add(QStringLiteral("area ") + number + QStringLiteral(" verdict"),
                     QStringLiteral("average ") + CsvVerdict(f.MeanMet) + QStringLiteral("; u0 ") +
                         CsvVerdict(f.U0Met));
    }
    // The header's semicolons become the chosen separator, so header and rows agree.
    text += QStringLiteral("row;col;x_m;y_m;value;unit;date_time;utc_offset;area;lit;dark\n")
                .replace(u';', separator);
    tLocalTimes times; // one zone lookup per run of equal offsets, not one per row
    for (int a = 0; a < survey.AreaCount(); ++a) {
        const tSurvey& area = survey.Area(a);
        const tSurveySetup& s = area.Setup();
        for (int i = 0; i < area.CellCount(); ++i) {
            const tSurveyCell c = SavableCell(area.Cell(i)); // the cells the file holds
            const std::optional<double> value = area.Effective(i);
            // A row is written only when the saved cell still holds a lit value and Effective
            // gives one; a cell saved as an overload gets no row.
            if (!c.HasValue() || !value) continue;
            const int row = area.RowOf(i);
            const int column = area.ColumnOf(i);
            // x comes from the column and y from the row, each offset by the band. The value
            // column gives Effective (lit minus dark) when daylight is subtracted, else the lit
            // reading; the lit and dark columns always give the raw readings.
            text += QString::number(row + 1) + separator + QString::number(column + 1) + separator +
                    n.Text(s.Band + CellCentreM(column, s.SpacingX)) + separator +
                    n.Text(s.Band + CellCentreM(row, s.SpacingY)) + separator +
                    (s.SubtractDaylight ? n.Figure(*value) : n.Figure(double(c.Value))) +
                    separator + CsvField(SurveyUnitName(c.Unit), separator) + separator +
                    SheetDateTime(times, c.StampMs, style) + separator + QString::number(a + 1) +
                    separator + n.Figure(double(c.Value)) + separator +
                    (c.HasDark() ? n.Figure(double(c.DarkValue)) : QString()) + u'\n';
        }
    }
    return text.toUtf8();
}
