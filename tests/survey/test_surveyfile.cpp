// The survey file: a survey comes back from its bytes exactly as it was saved, and anything
// else (wrong types, missing fields, a grid that does not match its values, garbage, a newer
// format) is refused with the field at fault. And the CSV export, byte for byte.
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

Q_DECLARE_METATYPE(tSurveyFileError)

namespace {

// Two rows of three, with an overload, an empty cell and values that are no short decimals
// in binary; requirements, a name with quotes and umlauts, the meter, the current cell.
tSurvey Sample()
{
    tSurvey survey = SurveyOf("512.3 0.01 OVL | - 123456.7 7", 0);
    tSurveySetup s = survey.Setup();
    s.Name = QString::fromUtf8("Büro \"2.14\"; Nordseite");
    s.SpacingX = 0.75;
    s.SpacingY = 1.5;
    s.RequiredMean = 500;
    s.RequiredU0 = 0.6;
    survey.SetDetails(s);
    tSurveyCell cell = survey.Cell(0, 0);
    cell.Factor = 0.93f;
    cell.StampMs += 250;
    survey.SetCell(0, cell);
    survey.SetCurrent(survey.IndexOf(1, 0));
    survey.MeterModel = QStringLiteral("ORBITEL 7718 C / USB");
    survey.MeterVersion = QStringLiteral("VER 1.07");
    return survey;
}

QJsonObject SampleObject()
{
    return QJsonDocument::fromJson(SurveyFileBytes(Sample())).object();
}

using tEdit = std::function<void(QJsonObject&)>;

tEdit Set(const char* key, const QJsonValue& value)
{
    return [=](QJsonObject& o) { o.insert(QLatin1String(key), value); };
}

tEdit Remove(const char* key)
{
    return [=](QJsonObject& o) { o.remove(QLatin1String(key)); };
}

// An edit of the first cell.
tEdit Cell(const std::function<void(QJsonObject&)>& edit, int index = 0)
{
    return [=](QJsonObject& o) {
        QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
        QJsonObject cell = cells[index].toObject();
        edit(cell);
        cells[index] = cell;
        o.insert(QStringLiteral("cells"), cells);
    };
}

} // namespace

class TestSurveyFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("requirements");
        QTest::addColumn<int>("current");
        QTest::newRow("requirements and a current cell") << true << 3;
        QTest::newRow("none of either") << false << -1;
    }
    void roundTrip()
    {
        QFETCH(bool, requirements);
        QFETCH(int, current);
        tSurvey survey = Sample();
        if (!requirements) {
            tSurveySetup s = survey.Setup();
            s.RequiredMean.reset();
            s.RequiredU0.reset();
            survey.SetDetails(s);
        }
        survey.SetCurrent(current);
        const QByteArray bytes = SurveyFileBytes(survey);
        const tSurveyFileResult read = ReadSurveyFile(bytes);
        QCOMPARE(read.Error, tSurveyFileError::None);
        QVERIFY(read.Survey == survey);
        QCOMPARE(SurveyFileBytes(read.Survey), bytes);
        // Values as their shortest text, not as the float's binary expansion.
        QVERIFY(bytes.contains("\"value\": 512.3\n"));
        QVERIFY(bytes.contains("\"time\": \"2026-06-01T08:00:00.250+02:00\""));
    }

    // Every number that rounds to a finite float is taken, as that float.
    void floatEdges_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<float>("value");
        QTest::newRow("float maximum as written") << 3.4028235e+38 << FLT_MAX;
        QTest::newRow("just below halfway to infinity")
            << std::nextafter(0x1.ffffffp127, 0.0) << FLT_MAX;
        QTest::newRow("smallest denormal as written")
            << 1e-45 << std::numeric_limits<float>::denorm_min();
        QTest::newRow("below half the smallest denormal") << 1e-46 << 0.0f;
    }
    void floatEdges()
    {
        QFETCH(double, number);
        QFETCH(float, value);
        QJsonObject o = SampleObject();
        Cell([&](QJsonObject& c) { c.insert(QStringLiteral("value"), number); })(o);
        const tSurveyFileResult read = ReadSurveyFile(QJsonDocument(o).toJson());
        QCOMPARE(read.Error, tSurveyFileError::None);
        const float back = read.Survey.Cell(0, 0).Value;
        QVERIFY2(back == value, qPrintable(QString::number(double(back), 'g', 9))); // exactly
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<tSurveyFileError>("error");
        QTest::addColumn<QString>("field");
        using E = tSurveyFileError;
        const auto edited = [](const tEdit& edit) {
            QJsonObject o = SampleObject();
            edit(o);
            return QJsonDocument(o).toJson();
        };
        QTest::newRow("text") << QByteArray("Messraster") << E::NotJson << "";
        QTest::newRow("cut off") << SurveyFileBytes(Sample()).left(300) << E::NotJson << "";
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << E::NotJson << "";
        QTest::newRow("other JSON") << QByteArray(R"({"rows": 3})") << E::NotSurvey << "format";
        QTest::newRow("10 MB of garbage")
            << QByteArray(10 * 1024 * 1024, '\x7f') << E::TooLarge << "";
        QTest::newRow("newer version") << edited(Set("version", 2)) << E::NewerVersion << "2";
        QTest::newRow("version 0") << edited(Set("version", 0)) << E::BadValue << "version";
        QTest::newRow("version as text") << edited(Set("version", "1")) << E::WrongType << "version";
        QTest::newRow("no rows") << edited(Remove("rows")) << E::MissingField << "rows";
        QTest::newRow("rows as text") << edited(Set("rows", "2")) << E::WrongType << "rows";
        QTest::newRow("rows 0") << edited(Set("rows", 0)) << E::BadValue << "rows";
        QTest::newRow("columns 51") << edited(Set("columns", 51)) << E::BadValue << "columns";
        QTest::newRow("columns 2.5") << edited(Set("columns", 2.5)) << E::WrongType << "columns";
        QTest::newRow("spacing 0") << edited(Set("spacing_x_m", 0)) << E::BadValue << "spacing_x_m";
        QTest::newRow("spacing negative")
            << edited(Set("spacing_y_m", -1)) << E::BadValue << "spacing_y_m";
        QTest::newRow("no spacing") << edited(Remove("spacing_y_m")) << E::MissingField
                                    << "spacing_y_m";
        QTest::newRow("required average as text")
            << edited(Set("required_average", "500")) << E::WrongType << "required_average";
        QTest::newRow("no required average (null is none)")
            << edited(Remove("required_average")) << E::MissingField << "required_average";
        QTest::newRow("required U0 above 1")
            << edited(Set("required_u0", 1.5)) << E::BadValue << "required_u0";
        QTest::newRow("unknown unit") << edited(Set("unit", "lux")) << E::BadValue << "unit";
        QTest::newRow("name as number") << edited(Set("name", 3)) << E::WrongType << "name";
        QTest::newRow("no meter") << edited(Remove("meter")) << E::MissingField << "meter";
        QTest::newRow("meter as text") << edited(Set("meter", "x")) << E::WrongType << "meter";
        QTest::newRow("no cells") << edited(Remove("cells")) << E::MissingField << "cells";
        QTest::newRow("cells as object") << edited(Set("cells", QJsonObject())) << E::WrongType
                                         << "cells";
        QTest::newRow("cell as number") << edited(Set("cells", QJsonArray{1})) << E::WrongType
                                        << "cells[0]";
        QTest::newRow("cell outside the grid")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("row"), 3); }))
            << E::GridMismatch << "cells[0]";
        QTest::newRow("cell row 0")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("row"), 0); }))
            << E::GridMismatch << "cells[0]";
        QTest::newRow("cell twice")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("column"), 1); }, 1))
            << E::GridMismatch << "cells[1]";
        QTest::newRow("more cells than the grid has")
            << edited([](QJsonObject& o) {
                   o.insert(QStringLiteral("rows"), 1);
                   o.insert(QStringLiteral("columns"), 2);
                   o.insert(QStringLiteral("current"), QJsonValue::Null);
               })
            << E::GridMismatch << "cells";
        QTest::newRow("value as text")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), "512"); }))
            << E::WrongType << "cells[0].value";
        QTest::newRow("value negative")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), -3); }))
            << E::BadValue << "cells[0].value";
        QTest::newRow("value beyond a float")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), 1e300); }))
            << E::BadValue << "cells[0].value";
        // From halfway between the float maximum and 2^128 on, a float would be infinite.
        QTest::newRow("value halfway to infinity")
            << edited(Cell(
                   [](QJsonObject& c) { c.insert(QStringLiteral("value"), 0x1.ffffffp127); }))
            << E::BadValue << "cells[0].value";
        QTest::newRow("overload with a value")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("value"), 5); }, 2))
            << E::WrongType << "cells[2].value";
        QTest::newRow("unknown state")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("state"), "ok"); }))
            << E::BadValue << "cells[0].state";
        QTest::newRow("no time")
            << edited(Cell([](QJsonObject& c) { c.remove(QStringLiteral("time")); }))
            << E::MissingField << "cells[0].time";
        QTest::newRow("time not a date")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("time"), "gestern"); }))
            << E::BadValue << "cells[0].time";
        QTest::newRow("value in another unit")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("unit"), "fc"); }))
            << E::GridMismatch << "cells[0].unit";
        QTest::newRow("factor 0")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("factor"), 0); }))
            << E::BadValue << "cells[0].factor";
        QTest::newRow("factor too small for a float")
            << edited(Cell([](QJsonObject& c) { c.insert(QStringLiteral("factor"), 1e-46); }))
            << E::BadValue << "cells[0].factor";
        QTest::newRow("current outside the grid")
            << edited(Set("current", QJsonObject{{"row", 1}, {"column", 4}})) << E::GridMismatch
            << "current";
        QTest::newRow("current as number") << edited(Set("current", 3)) << E::WrongType
                                           << "current";
        QTest::newRow("name of 10 000 characters")
            << edited(Set("name", QString(10000, u'x'))) << E::BadValue << "name";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        const tSurveyFileResult read = ReadSurveyFile(bytes);
        QTEST(read.Error, "error");
        QTEST(read.Field, "field");
        QVERIFY(read.Survey == tSurvey()); // nothing of the file is handed out
    }

    // Coordinates as the spacing was entered: the product's binary noise never reaches the
    // file, and a coordinate keeps every decimal it has.
    void cellCentres_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.2, second cell") << 1 << 1.2 << "1.8";
        QTest::newRow("0.1, third cell") << 2 << 0.1 << "0.25";
        QTest::newRow("0.35, second cell") << 1 << 0.35 << "0.525";
        QTest::newRow("0.7, 50th cell") << 49 << 0.7 << "34.65";
        QTest::newRow("whole metres") << 3 << 2.0 << "7";
        QTest::newRow("fine spacing") << 999 << 0.001 << "0.9995";
        QTest::newRow("tiny spacing in exponent form") << 0 << 1e-7 << "5e-08";
    }
    void cellCentres()
    {
        QFETCH(int, index);
        QFETCH(double, spacing);
        QFETCH(QString, text);
        QCOMPARE(ShortestNumber(CellCentreM(index, spacing)), text);
    }

    void csv()
    {
        const QByteArray expected =
            "# Büro \"2.14\"; Nordseite\n"
            "row;col;x_m;y_m;value;unit;date_time\n"
            "1;1;0.375;0.75;512.3;lx;2026-06-01T08:00:00.250+02:00\n"
            "1;2;1.125;0.75;0.01;lx;2026-06-01T08:00:01.000+02:00\n"
            "2;2;1.125;2.25;123456.7;lx;2026-06-01T08:00:04.000+02:00\n"
            "2;3;1.875;2.25;7;lx;2026-06-01T08:00:05.000+02:00\n";
        QCOMPARE(SurveyCsvBytes(Sample()), expected);
    }
};

QTEST_APPLESS_MAIN(TestSurveyFile)
#include "test_surveyfile.moc"
