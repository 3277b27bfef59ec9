// The survey file: a survey comes back from its bytes exactly as it was saved, record, areas
// and daylight pass included, files of the first format still open, and anything else (wrong
// types, missing fields, a grid that does not match its values, garbage, a newer format) is
// refused with the field at fault. And the CSV export, byte for byte.
#include "surveyspec.h"
#include "common/csvfields.h"
#include "survey/surveyfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <ctime>
#include <functional>

// Checks the survey file reader and writer against a two-area sample document, and against a
// broken copy of it for each refusal. Sample builds the tSurveyDoc in memory and SurveyFileBytes
// writes it. ReadSurveyFile returns a result whose Error, Field, Version and Survey the tests
// inspect, and SurveyCsvBytes writes the export. The tEdit helpers nest from the root down (Area
// wraps In, Cell wraps Area), so one edit changes one field at any depth of the saved JSON while
// the rest stays valid. initTestCase pins the time zone before any slot runs, which the expected
// offsets in saved times and in the CSV rely on; registering tSurveyFileError lets it serve as a
// data column.
Q_DECLARE_METATYPE(tSurveyFileError)

namespace {

// Two rows of three, with an overload, an empty cell and values that are no short decimals
// in binary; requirements, a name with quotes and umlauts, the current cell.
tSurvey SampleArea()
{
    // Rows are divided by the bar and cells by spaces, with "OVL" for an overload and "-" for an
    // empty cell, as SpecOf prints them back in the grid tests; here the second row begins with
    // the empty cell.
    tSurvey survey = SurveyOf("512.3 0.01 OVL | - 123456.7 7", 0);
    // The setup is edited as a local copy and only takes effect through SetDetails below.
    tSurveySetup s = survey.Setup();
    // The quotes and the semicolon must survive JSON escaping, and the name appears unquoted on
    // the CSV's area comment line even though ";" is that CSV's separator.
    s.Name = QString::fromUtf8("Büro \"2.14\"; Nordseite");
    s.SpacingX = 0.75;
    s.SpacingY = 1.5;
    s.RequiredMean = 500;
    s.RequiredU0 = 0.6;
    survey.SetDetails(s);
    // A factor of 0.93 has no exact float. The extra 250 ms give the saved time a fractional
    // second, which roundTrip finds as ".250" and the CSV shows on the first point.
    tSurveyCell cell = survey.Cell(0, 0);
    cell.Factor = 0.93f;
    cell.StampMs += 250;
    survey.SetCell(0, cell);
    // The cell in the second row, first column is empty, so the saved current cell is one without
    // a value.
    survey.SetCurrent(survey.IndexOf(1, 0));
    return survey;
}

// A task area planned in a 3 × 2 m room with the wall band, new installation, measured lit and
// dark (one cell dark only so far, one dark overload), in the dark pass.
tSurvey DaylightArea()
{
    // Lit readings in a 2 × 2 grid; the last cell has none.
    tSurvey area = SurveyOf("600 650 | 700 -", 0);
    tSurveySetup s = area.Setup();
    s.Name = QStringLiteral("Schreibtisch");
    s.Role = tAreaRole::Task;
    s.Preset = QStringLiteral("taskWritingPreset");
    s.RequiredMean = 500;
    s.RequiredU0 = 0.6;
    s.MaintenanceFactor = 0.8;
    s.Length = 3;
    s.Width = 2;
    s.Band = 0.5;
    area.SetDetails(s);
    // In the dark pass the walk restarts at the first cell, and readings go to the dark values
    // while the lit ones stay as they were.
    area.SetPass(tSurveyPass::Dark);
    // Dark reading of the first cell; its CSV point is 600 − 120.5 = 479.5.
    area.Place(120.5f, 0, 1.0f, 1780297200000);
    // An overload stays current, so the Skip below is needed to move on; the lit 650 of this cell
    // has no usable dark reading and gives no point.
    area.PlaceOverload(0, 1780297201000);
    area.Skip();
    // The serpentine walk of a 2 × 2 grid goes from row 1 column 2 to row 2 column 2, the cell
    // without a lit reading. This dark reading therefore stands alone, and the lit 700 in row 2
    // column 1 still lacks its dark one. Only one cell is a point, hence "measured 1 of 4".
    area.Place(80, 0, 1.0f, 1780297202000);
    return area;
}

tSurveyDoc Sample()
{
    tSurveyDoc doc;
    // In this order the plain area is "areas[0]" in the file and the daylight area "areas[1]",
    // which the refusal rows name.
    doc.SetAreas({SampleArea(), DaylightArea()}, 1);
    // Edited in place through the reference. Every field set here is compared after the round
    // trip, and all but NorthDeg appear on the CSV's comment lines.
    tSurveyRecord& r = doc.Record;
    r.Site = QString::fromUtf8("Müller GmbH, Hauptstraße 1");
    r.Room = QStringLiteral("2.14");
    r.Client = QStringLiteral("Stadt Kassel");
    r.Surveyor = QStringLiteral("A. Weber");
    r.MeterModel = QStringLiteral("ORBITEL 7718 C / USB");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("77180412");
    r.CalibrationDate = QDate(2026, 3, 2);
    // Written to the CSV as "0,75" in the comma-decimal style.
    r.HeightM = 0.75;
    r.TemperatureC = 21.5;
    r.MainsVoltageV = 229;
    r.BurnInHours = 120;
    r.WarmUpMinutes = 20;
    // False appears in the CSV as "no".
    r.DaylightExcluded = false;
    r.NorthDeg = 90;
    // The line break becomes a space on the CSV's single notes comment line.
    r.Notes = QStringLiteral("Jalousien offen.\nZweite Zeile.");
    return doc;
}

QJsonObject SampleObject()
{
    // Saved and parsed again, so every refusal row starts from a file the reader accepts and
    // differs from it only by its own edit.
    return QJsonDocument::fromJson(SurveyFileBytes(Sample())).object();
}

// A file as the first format wrote it: one grid at the top, the meter beside it.
const char* const kFormatOneFile =
    "{\"format\": \"quirrel2-survey\", \"version\": 1, \"name\": \"Halle\", \"rows\": 1,"
    " \"columns\": 2, \"spacing_x_m\": 2, \"spacing_y_m\": 1.5, \"required_average\": 300,"
    " \"required_u0\": null, \"unit\": \"lx\","
    " \"meter\": {\"model\": \"ORBITEL 7718 C / USB\", \"version\": \"VER 1.07\"},"
    " \"current\": {\"row\": 1, \"column\": 2},"
    " \"cells\": [{\"row\": 1, \"column\": 1, \"state\": \"measured\", \"value\": 312.5,"
    " \"unit\": \"lx\", \"factor\": 1, \"time\": \"2026-06-01T08:00:00.000+02:00\"}]}";

using tEdit = std::function<void(QJsonObject&)>;

tEdit Set(const char* key, const QJsonValue& value)
{
    // Overwrites the key or adds it. The value is captured by copy, so the edit can run long after
    // this call.
    return [=](QJsonObject& o) { o.insert(QLatin1String(key), value); };
}

tEdit Remove(const char* key)
{
    // A key that is absent leaves the object unchanged.
    return [=](QJsonObject& o) { o.remove(QLatin1String(key)); };
}

// An edit of an object below the root: the record, an area.
tEdit In(const char* key, const tEdit& edit, int index = -1)
{
    // QJsonObject and QJsonArray hand out copies, so the inner object is edited on its own and
    // then inserted back; without those writes the change would vanish. An index below zero means
    // the key holds an object, such as "record"; otherwise it holds an array and the index picks
    // its element.
    return [=](QJsonObject& o) {
        const QString k = QLatin1String(key);
        if (index < 0) {
            QJsonObject inner = o.value(k).toObject();
            edit(inner);
            o.insert(k, inner);
            return;
        }
        QJsonArray list = o.value(k).toArray();
        QJsonObject inner = list[index].toObject();
        edit(inner);
        list[index] = inner;
        o.insert(k, list);
    };
}

tEdit Area(const tEdit& edit, int area = 0)
{
    // Area 0 is Sample's plain area, area 1 the daylight one.
    return In("areas", edit, area);
}

// An edit of a cell of the first area.
tEdit Cell(const tEdit& edit, int index = 0, int area = 0)
{
    // Cells are addressed by their place in the area's "cells" array. The refusal rows use index 2
    // of area 0 as the overload, and indexes 0, 1 and 3 of area 1 as the cells with a dark
    // reading, a dark overload and a dark reading only.
    return Area(In("cells", edit, index), area);
}

} // namespace

// QtTest runs the private slots in declaration order, initTestCase first, and each "_data" slot
// feeds the slot of the same name once per row.
class TestSurveyFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Local times are written with their offset, so the expected "+02:00" in saved times and
        // in the CSV holds only with this zone fixed.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C runtime reread TZ; setting the variable alone would not change the
        // zone the process already loaded.
        tzset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("requirements");
        QTest::addColumn<int>("current");
        // Index 3 of the three-column grid. -1 stands for no current cell, the value Current
        // returns once a walk is done.
        QTest::newRow("requirements and a current cell") << true << 3;
        QTest::newRow("none of either") << false << -1;
    }
    // Save, read, compare, save again: the second save must give the same bytes, showing that
    // reading loses nothing and that writing depends only on the survey.
    void roundTrip()
    {
        QFETCH(bool, requirements);
        QFETCH(int, current);
        tSurveyDoc survey = Sample();
        if (!requirements) {
            tSurveySetup s = survey.Area(0).Setup();
            s.RequiredMean.reset();
            s.RequiredU0.reset();
            survey.EditArea(0).SetDetails(s);
            // A default record must round-trip too, with all its fields empty.
            survey.Record = tSurveyRecord();
        }
        survey.EditArea(0).SetCurrent(current);
        const QByteArray bytes = SurveyFileBytes(survey);
        const tSurveyFileResult read = ReadSurveyFile(bytes);
        QCOMPARE(read.Error, tSurveyFileError::None);
        // Record and daylight area are compared first, so a failure points at the part that
        // differs before the whole document is compared.
        QVERIFY(read.Survey.Record == survey.Record);
        QVERIFY(read.Survey.Area(1) == survey.Area(1));
        QVERIFY(read.Survey == survey);
        QCOMPARE(SurveyFileBytes(read.Survey), bytes);
        // Values as their shortest text, not as the float's binary expansion.
        QVERIFY(bytes.contains("\"value\": 512.3\n"));
        // The 250 ms come from SampleArea's StampMs, and the offset from the zone set in
        // initTestCase.
        QVERIFY(bytes.contains("\"time\": \"2026-06-01T08:00:00.250+02:00\""));
    }

    // Every number that rounds to a finite float is taken, as that float.
    void floatEdges_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<float>("value");
        // FLT_MAX's shortest decimal text must read back as FLT_MAX and not overflow.
        QTest::newRow("float maximum as written") << 3.4028235e+38 << FLT_MAX;
        // 0x1.ffffffp127 lies halfway between FLT_MAX and 2^128. The largest double below it still
        // rounds down to FLT_MAX, while the halfway value itself is refused in refused_data.
        QTest::newRow("just below halfway to infinity")
            << std::nextafter(0x1.ffffffp127, 0.0) << FLT_MAX;
        // 1e-45 is the text that rounds to the smallest denormal, about 1.4e-45.
        QTest::newRow("smallest denormal as written")
            << 1e-45 << std::numeric_limits<float>::denorm_min();
        // Less than half the smallest denormal rounds to zero, and a value of zero is taken,
        // unlike a factor that rounds to zero (see "factor too small for a float").
        QTest::newRow("below half the smallest denormal") << 1e-46 << 0.0f;
    }
    void floatEdges()
    {
        QFETCH(double, number);
        QFETCH(float, value);
        QJsonObject o = SampleObject();
        // With its default indexes, Cell edits the first cell of the first area, the one holding
        // 512.3.
        Cell([&](QJsonObject& c) { c.insert(QStringLiteral("value"), number); })(o);
        const tSurveyFileResult read = ReadSurveyFile(QJsonDocument(o).toJson());
        QCOMPARE(read.Error, tSurveyFileError::None);
        const float back = read.Survey.Area(0).Cell(0, 0).Value;
        // Nine significant digits are enough to tell any two floats apart in the failure message.
        QVERIFY2(back == value, qPrintable(QString::number(double(back), 'g', 9))); // exactly
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<tSurveyFileError>("error");
        QTest::addColumn<QString>("field");
        using E = tSurveyFileError;
        // Each row starts from a fresh valid object, so edits never carry over between rows.
        const auto edited = [](const tEdit& edit) {
            QJsonObject o = SampleObject();
            edit(o);
            return QJsonDocument(o).toJson();
        };
        // Rows without a field name expect the empty string, because the fault lies in the whole
        // input rather than in a field.
        QTest::newRow("text") << QByteArray("Messraster") << E::NotJson << "";
        // The first 300 bytes end inside the JSON, so parsing fails.
        QTest::newRow("cut off") << SurveyFileBytes(Sample()).left(300) << E::NotJson << "";
        // Valid JSON that is not an object still counts as NotJson, not NotSurvey.
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << E::NotJson << "";
        // An object without the "format" key is not a survey, and the field named is that key.
        QTest::newRow("other JSON") << QByteArray(R"({"rows": 3})") << E::NotSurvey << "format";
        // These bytes are not JSON either, yet the expected error is TooLarge, so the size is
        // judged before the content.
        QTest::newRow("21 MB of garbage")
            << QByteArray(21 * 1024 * 1024, '\x7f') << E::TooLarge << "";
        // For a newer version, the field carries the version number found instead of a key name.
        QTest::newRow("newer version") << edited(Set("version", 3)) << E::NewerVersion << "3";
        QTest::newRow("version 0") << edited(Set("version", 0)) << E::BadValue << "version";
        // A number written as text is not converted.
        QTest::newRow("version as text") << edited(Set("version", "1")) << E::WrongType << "version";
        QTest::newRow("no rows") << edited(Area(Remove("rows"))) << E::MissingField << "areas[0].rows";
        QTest::newRow("rows as text") << edited(Area(Set("rows", "2"))) << E::WrongType << "areas[0].rows";
        QTest::newRow("rows 0") << edited(Area(Set("rows", 0))) << E::BadValue << "areas[0].rows";
        QTest::newRow("columns 51") << edited(Area(Set("columns", 51))) << E::BadValue << "areas[0].columns";
        // A fractional count is a wrong type rather than a bad value, since counts must be whole
        // numbers.
        QTest::newRow("columns 2.5") << edited(Area(Set("columns", 2.5))) << E::WrongType << "areas[0].columns";
        QTest::newRow("spacing 0") << edited(Area(Set("spacing_x_m", 0))) << E::BadValue << "areas[0].spacing_x_m";
        QTest::newRow("spacing negative")
            << edited(Area(Set("spacing_y_m", -1))) << E::BadValue << "areas[0].spacing_y_m";
        QTest::newRow("no spacing") << edited(Area(Remove("spacing_y_m"))) << E::MissingField
                                    << "areas[0].spacing_y_m";
        QTest::newRow("required average as text")
            << edited(Area(Set("required_average", "500"))) << E::WrongType << "areas[0].required_average";
        // The key must be present; null is how a missing requirement is written.
        QTest::newRow("no required average (null is none)")
            << edited(Area(Remove("required_average"))) << E::MissingField << "areas[0].required_average";
        QTest::newRow("required U0 above 1")
            << edited(Area(Set("required_u0", 1.5))) << E::BadValue << "areas[0].required_u0";
        QTest::newRow("unknown unit") << edited(Area(Set("unit", "lux"))) << E::BadValue << "areas[0].unit";
        QTest::newRow("name as number") << edited(Area(Set("name", 3))) << E::WrongType << "areas[0].name";
        // In this format the meter lives inside the record, hence the dotted path.
        QTest::newRow("no meter") << edited(In("record", Remove("meter"))) << E::MissingField << "record.meter";
        QTest::newRow("meter as text") << edited(In("record", Set("meter", "x"))) << E::WrongType << "record.meter";
        QTest::newRow("no cells") << edited(Area(Remove("cells"))) << E::MissingField << "areas[0].cells";
        QTest::newRow("cells as object") << edited(Area(Set("cells", QJsonObject()))) << E::WrongType
                                         << "areas[0].cells";
        QTest::newRow("cell as number") << edited(Area(Set("cells", QJsonArray{1}))) << E::WrongType
                                        << "areas[0].cells[0]";
        // Row numbers in the file count from 1, so row 3 lies past the two rows and row 0 before
        // them.
        QTest::newRow("cell outside the grid")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("row"), 3); }))
            << E::GridMismatch << "areas[0].cells[0]";
        QTest::newRow("cell row 0")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("row"), 0); }))
            << E::GridMismatch << "areas[0].cells[0]";
        // Cell 1 is moved to column 1 of row 1, the position cell 0 already holds; the second
        // occurrence is the one named.
        QTest::newRow("cell twice")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("column"), 1); }, 1))
            << E::GridMismatch << "areas[0].cells[1]";
        // The grid shrinks to 1 × 2 while the area keeps all its cells. The current cell is
        // cleared so it cannot fall outside the grid too, which leaves the number of cells as the
        // only fault; the error names the whole list.
        QTest::newRow("more cells than the grid has")
            << edited(Area([](QJsonObject& o) {
                   o.insert(QStringLiteral("rows"), 1);
                   o.insert(QStringLiteral("columns"), 2);
                   o.insert(QStringLiteral("current"), QJsonValue::Null);
               }))
            << E::GridMismatch << "areas[0].cells";
        QTest::newRow("value as text")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), "512"); }))
            << E::WrongType << "areas[0].cells[0].value";
        QTest::newRow("value negative")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), -3); }))
            << E::BadValue << "areas[0].cells[0].value";
        // 1e300 is a finite double far beyond any float.
        QTest::newRow("value beyond a float")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), 1e300); }))
            << E::BadValue << "areas[0].cells[0].value";
        // From halfway between the float maximum and 2^128 on, a float would be infinite.
        QTest::newRow("value halfway to infinity")
            << edited(Cell(
                   [](QJsonObject& c) { c.insert(QStringLiteral("value"), 0x1.ffffffp127); }))
            << E::BadValue << "areas[0].cells[0].value";
        // Cell 2 of area 0 is the overload. An overload carries no value, so any value there is a
        // wrong type.
        QTest::newRow("overload with a value")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), 5); }, 2))
            << E::WrongType << "areas[0].cells[2].value";
        QTest::newRow("unknown state")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("state"), "ok"); }))
            << E::BadValue << "areas[0].cells[0].state";
        QTest::newRow("no time")
            << edited(Cell([](QJsonObject& c) { c.remove(QStringLiteral("time")); }))
            << E::MissingField << "areas[0].cells[0].time";
        QTest::newRow("time not a date")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("time"), "gestern"); }))
            << E::BadValue << "areas[0].cells[0].time";
        // A cell whose unit differs from its area's unit is a mismatch, not a bad value.
        QTest::newRow("value in another unit")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("unit"), "fc"); }))
            << E::GridMismatch << "areas[0].cells[0].unit";
        QTest::newRow("factor 0")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("factor"), 0); }))
            << E::BadValue << "areas[0].cells[0].factor";
        // 1e-46 rounds to a float zero, and a zero factor is refused, unlike a zero value in
        // floatEdges.
        QTest::newRow("factor too small for a float")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("factor"), 1e-46); }))
            << E::BadValue << "areas[0].cells[0].factor";
        // Column 4 of a three-column grid.
        QTest::newRow("current outside the grid")
            << edited(Area(Set("current", QJsonObject{{"row", 1}, {"column", 4}}))) << E::GridMismatch
            << "areas[0].current";
        QTest::newRow("current as number") << edited(Area(Set("current", 3))) << E::WrongType
                                           << "areas[0].current";
        QTest::newRow("name of 10 000 characters")
            << edited(Area(Set("name", QString(10000, u'x')))) << E::BadValue << "areas[0].name";
        // What the second format added.
        QTest::newRow("no areas") << edited(Remove("areas")) << E::MissingField << "areas";
        QTest::newRow("no area at all") << edited(Set("areas", QJsonArray())) << E::BadValue
                                        << "areas";
        // Sample holds two areas.
        QTest::newRow("active area 3 of 2") << edited(Set("active_area", 3)) << E::BadValue
                                            << "active_area";
        QTest::newRow("unknown role") << edited(Area(Set("role", "desk"))) << E::BadValue
                                      << "areas[0].role";
        // Area 1 is the one with a maintenance factor (0.8); 1.2 is refused.
        QTest::newRow("maintenance factor 1.2")
            << edited(Area(Set("maintenance_factor", 1.2), 1)) << E::BadValue
            << "areas[1].maintenance_factor";
        QTest::newRow("band negative") << edited(Area(Set("band_m", -0.5))) << E::BadValue
                                       << "areas[0].band_m";
        QTest::newRow("no daylight flag") << edited(Area(Remove("subtract_daylight")))
                                          << E::MissingField << "areas[0].subtract_daylight";
        QTest::newRow("unknown pass") << edited(Area(Set("pass", "night"))) << E::BadValue
                                      << "areas[0].pass";
        // Cell 0 of area 1 holds the dark 120.5.
        QTest::newRow("dark reading negative")
            << edited(Cell(In("dark", Set("value", -1)), 0, 1)) << E::BadValue
            << "areas[1].cells[0].dark.value";
        // Cell 1 of area 1 is the dark overload.
        QTest::newRow("dark overload with a value")
            << edited(Cell(In("dark", Set("value", 3)), 1, 1)) << E::WrongType
            << "areas[1].cells[1].dark.value";
        // Cell 3 of area 1 has only its dark reading, so nulling it leaves a cell with neither,
        // and the fault is reported on its state.
        QTest::newRow("a cell with neither reading")
            << edited(Cell(Set("dark", QJsonValue::Null), 3, 1)) << E::BadValue
            << "areas[1].cells[3].state";
        QTest::newRow("no record") << edited(Remove("record")) << E::MissingField << "record";
        QTest::newRow("calibration date not a date")
            << edited(In("record", In("meter", Set("calibrated", "März")))) << E::BadValue
            << "record.meter.calibrated";
        // A height of 1000 m is refused.
        QTest::newRow("height of a kilometre") << edited(In("record", Set("height_m", 1000)))
                                               << E::BadValue << "record.height_m";
        QTest::newRow("north 400") << edited(In("record", Set("north_deg", 400))) << E::BadValue
                                   << "record.north_deg";
        QTest::newRow("daylight excluded as text")
            << edited(In("record", Set("daylight_excluded", "ja"))) << E::WrongType
            << "record.daylight_excluded";
        // Every cell of area 1 and the area itself move to "fc" together, so area 1 is consistent
        // on its own. The refusal comes from the two areas differing and is named at the second.
        QTest::newRow("areas in two units")
            << edited(Area(
                   [](QJsonObject& area) {
                       QJsonArray cells = area.value(QStringLiteral("cells")).toArray();
                       for (qsizetype i = 0; i < cells.size(); ++i) {
                           QJsonObject cell = cells[i].toObject();
                           cell.insert(QStringLiteral("unit"), QStringLiteral("fc"));
                           cells[i] = cell;
                       }
                       area.insert(QStringLiteral("cells"), cells);
                       area.insert(QStringLiteral("unit"), QStringLiteral("fc"));
                   },
                   1))
            << E::GridMismatch << "areas[1].unit";
    }
    // Each QTEST compares against the current row's column of that name.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        const tSurveyFileResult read = ReadSurveyFile(bytes);
        QTEST(read.Error, "error");
        QTEST(read.Field, "field");
        // On every refusal the result holds a default document, not a partly read one.
        QVERIFY(read.Survey == tSurveyDoc()); // nothing of the file is handed out
    }

    // A file of the first format opens as a survey of one general area, the meter in the
    // record; its faults are still named by the fields the first format had.
    void formatOne()
    {
        // The C string converts to a QByteArray for the call.
        const tSurveyFileResult read = ReadSurveyFile(kFormatOneFile);
        QCOMPARE(read.Error, tSurveyFileError::None);
        // Version reports the format that was read, not the one the program writes.
        QCOMPARE(read.Version, 1);
        QCOMPARE(read.Survey.AreaCount(), 1);
        const tSurvey& area = read.Survey.Area(0);
        QCOMPARE(area.Setup().Name, QStringLiteral("Halle"));
        QCOMPARE(area.Setup().Role, tAreaRole::General);
        QCOMPARE(area.Setup().RequiredMean, std::optional<double>(300));
        // First-format files have no maintenance factor or band, so these come out unset and 0.
        QVERIFY(!area.Setup().MaintenanceFactor);
        QCOMPARE(area.Setup().Band, 0.0);
        QCOMPARE(area.Cell(0, 0).Value, 312.5f);
        // The file names the current cell as row 1, column 2, counted from 1; as an index counted
        // from 0 that is 1.
        QCOMPARE(area.Current(), 1);
        QCOMPARE(read.Survey.Record.MeterModel, QStringLiteral("ORBITEL 7718 C / USB"));
        QCOMPARE(read.Survey.Record.MeterVersion, QStringLiteral("VER 1.07"));
        // Saved again, it is a file of the present format that reads back the same.
        const QByteArray again = SurveyFileBytes(read.Survey);
        // Saving writes the present format, version 2.
        QVERIFY(again.contains("\"version\": 2"));
        // Comparing the second read with the first shows the conversion loses nothing on a further
        // pass.
        QVERIFY(ReadSurveyFile(again).Survey == read.Survey);

        // The first-format object is edited directly, since it has no "areas" or "record" to reach
        // through the helpers.
        QJsonObject o = QJsonDocument::fromJson(kFormatOneFile).object();
        o.remove(QStringLiteral("meter"));
        const tSurveyFileResult refused = ReadSurveyFile(QJsonDocument(o).toJson());
        QCOMPARE(refused.Error, tSurveyFileError::MissingField);
        // The field is the top-level "meter", without the "record." prefix the present format
        // uses.
        QCOMPARE(refused.Field, QStringLiteral("meter"));
        o = QJsonDocument::fromJson(kFormatOneFile).object();
        o.insert(QStringLiteral("rows"), 0);
        // Likewise "rows" without "areas[0].".
        QCOMPARE(ReadSurveyFile(QJsonDocument(o).toJson()).Field, QStringLiteral("rows"));
    }

    // Coordinates as the spacing was entered: the product's binary noise never reaches the
    // file, and a coordinate keeps every decimal it has.
    void cellCentres_data()
    {
        // Each centre is (index + 0.5) × spacing. The second cell at 1.2 m is 1.5 × 1.2 = 1.8, and
        // the 50th at 0.7 m is 49.5 × 0.7 = 34.65.
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.2, second cell") << 1 << 1.2 << "1.8";
        QTest::newRow("0.1, third cell") << 2 << 0.1 << "0.25";
        QTest::newRow("0.35, second cell") << 1 << 0.35 << "0.525";
        QTest::newRow("0.7, 50th cell") << 49 << 0.7 << "34.65";
        QTest::newRow("whole metres") << 3 << 2.0 << "7";
        QTest::newRow("fine spacing") << 999 << 0.001 << "0.9995";
        // 0.5 × 1e-7 = 5e-8, written in exponent form with a two-digit exponent.
        QTest::newRow("tiny spacing in exponent form") << 0 << 1e-7 << "5e-08";
    }
    void cellCentres()
    {
        QFETCH(int, index);
        QFETCH(double, spacing);
        QFETCH(QString, text);
        // Text is compared, not the double, so any binary noise in the product would show as extra
        // digits and fail.
        QCOMPARE(ShortestNumber(CellCentreM(index, spacing)), text);
    }

    // The record and each area's figures and verdicts as comment lines, then the points of
    // every area; with the daylight pass the value is lit minus dark, and a cell without its
    // dark reading yet is not a point. Positions from the wall where a band is left out.
    void csv()
    {
        // Area 2's required 500 is judged against 500 / 0.8 = 625, and its one point is lit 600
        // minus dark 120.5 = 479.5. Area 1's u0 is min / mean = 0.01 / 30994.004 ≈ 3.2e-7. Points
        // give row and column counted from 1 and centres as (index + 0.5) × spacing, e.g. 1.5 ×
        // 0.75 = 1.125. Area 1's overload and empty cell give no point, and neither area has a
        // verdict while cells are missing.
        const QByteArray expected =
            "# separator: ;\n"
            "# decimal: ,\n"
            "# site: Müller GmbH, Hauptstraße 1\n"
            "# room: 2.14\n"
            "# client: Stadt Kassel\n"
            "# surveyor: A. Weber\n"
            "# meter: ORBITEL 7718 C / USB\n"
            "# meter_version: VER 1.07\n"
            "# meter_serial: 77180412\n"
            "# calibrated: 2026-03-02\n"
            "# height_m: 0,75\n"
            "# temperature_c: 21,5\n"
            "# mains_v: 229\n"
            "# burn_in_h: 120\n"
            "# warm_up_min: 20\n"
            "# daylight_excluded: no\n"
            "# first_point: 2026-06-01T08:00:00.000+02:00\n"
            "# last_point: 2026-06-01T09:00:02.000+02:00\n"
            "# notes: Jalousien offen. Zweite Zeile.\n"
            "# area 1: Büro \"2.14\"; Nordseite; role general; grid 3 x 2; daylight no\n"
            "# area 1 required: average 500; u0 0,6; maintenance factor none (maintained); judged against 500\n"
            "# area 1 figures: measured 4 of 6; average 30994,004; min 0,01; max 123456,7; u0 3,2264305e-07; ud 8,100005e-08\n"
            "# area 1 verdict: average none; u0 none\n"
            "# area 2: Schreibtisch; role task; grid 2 x 2; daylight subtracted\n"
            "# area 2 required: average 500; u0 0,6; maintenance factor 0,8; judged against 625\n"
            "# area 2 figures: measured 1 of 4; average 479,5; min 479,5; max 479,5; u0 1; ud 1\n"
            "# area 2 verdict: average none; u0 none\n"
            "row;col;x_m;y_m;value;unit;date_time;utc_offset;area;lit;dark\n"
            "1;1;0,375;0,75;512,3;lx;2026-06-01 08:00:00,250;+02:00;1;512,3;\n"
            "1;2;1,125;0,75;0,01;lx;2026-06-01 08:00:01,000;+02:00;1;0,01;\n"
            "2;2;1,125;2,25;123456,7;lx;2026-06-01 08:00:04,000;+02:00;1;123456,7;\n"
            "2;3;1,875;2,25;7;lx;2026-06-01 08:00:05,000;+02:00;1;7;\n"
            "1;1;1;1;479,5;lx;2026-06-01 08:00:00,000;+02:00;2;600;120,5\n";
        // The style gives the field separator, then the decimal sign.
        const QByteArray csv = SurveyCsvBytes(Sample(), tCsvStyle{';', ','});
        // Prints the whole actual export when it differs, so it can be read in full beside the
        // expected text.
        if (csv != expected) qWarning().noquote() << QString::fromUtf8(csv);
        QCOMPARE(csv, expected);

        // With a decimal point the fields are divided by commas, and a field holding one is
        // quoted.
        const QList<QByteArray> english = SurveyCsvBytes(Sample(), tCsvStyle{',', '.'}).split('\n');
        // Third line of the export. The comma in the site stays unquoted because comment lines are
        // not split into fields.
        QCOMPARE(english.at(2), QByteArray("# site: Müller GmbH, Hauptstraße 1"));
        QVERIFY(english.contains("row,col,x_m,y_m,value,unit,date_time,utc_offset,area,lit,dark"));
        // The empty dark field ends the line.
        QVERIFY(english.contains("1,1,0.375,0.75,512.3,lx,2026-06-01 08:00:00.250,+02:00,1,512.3,"));
    }
};

// Runs the slots without an application object; JSON, strings and time handling need none.
QTEST_APPLESS_MAIN(TestSurveyFile)
#include "test_surveyfile.moc"
