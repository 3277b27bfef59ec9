// The emergency-lighting file and CSV: a record with a check of every kind comes back from its
// file field for field; damaged files are refused, naming the field at fault; the CSV carries
// the record, each check's limits, figures and verdicts, and every point and timed reading in
// the style asked for.
#include "survey/emergencyfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <ctime>
#include <functional>

Q_DECLARE_METATYPE(tEmergencyFileError)

namespace {

constexpr int64_t kStartMs = 1780293600000; // 1 June 2026, 08:00 in Berlin

tEmergencyCheck Planned(tEmergencyKind kind, const QString& name, double length, double width)
{
    tEmergencyCheck c;
    c.Kind = kind;
    c.Name = name;
    c.LengthM = length;
    c.WidthM = width;
    return c;
}

// Readings into the grid in walk order: a number is a reading, "OVL" an overload left behind.
void Walk(tSurvey& points, const QStringList& values, int64_t at)
{
    for (const QString& v : values) {
        at += 1000;
        if (v == QLatin1String("OVL")) {
            points.PlaceOverload(0, at);
            points.Skip();
        } else {
            points.Place(v.toFloat(), 0, 1.0f, at);
        }
    }
}

tTimedReading Reading(int64_t at, float value, bool overload = false)
{
    tTimedReading r;
    r.StampMs = at;
    r.Value = overload ? 0 : value;
    r.Overload = overload;
    return r;
}

// A record with a check of each kind.
tEmergencyDoc Sample()
{
    tEmergencyDoc doc;
    tSurveyRecord& r = doc.Record;
    r.Site = QStringLiteral("Müller GmbH; Halle 3");
    r.Client = QStringLiteral("Stadt Kassel");
    r.Surveyor = QStringLiteral("A. Weber");
    r.MeterModel = QStringLiteral("ORBITEL 7718 C");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("77180412");
    r.CalibrationDate = QDate(2026, 3, 2);
    r.TemperatureC = 21.5;
    r.Notes = QStringLiteral("Netz am Unterverteiler getrennt.\nZweite Zeile.");

    // A route 6.5 m by 2 m with its band: three rows of three points 2 m apart.
    tEmergencyCheck route = Planned(tEmergencyKind::Route, QStringLiteral("Flur EG"), 6.5, 2);
    route.SpacingM = 2;
    route.BandPairs = true;
    route.Limits.Name = QStringLiteral("EN 1838 (Betreiber)");
    route.Limits.RouteMinLux = 2;
    PlanEmergencyGrid(route);
    Walk(route.Points, QStringList{"1.5", "2.25", "3", "4", "5.5", "6", "2.5", "OVL", "1.75"},
         kStartMs);

    // An open area with two of its points measured.
    tEmergencyCheck open = Planned(tEmergencyKind::OpenArea, QStringLiteral("Halle"), 10, 6);
    PlanEmergencyGrid(open);
    Walk(open.Points, QStringList{"0.8", "1.2"}, kStartMs + 60000);

    tEmergencyCheck risk = Planned(tEmergencyKind::HighRisk, QStringLiteral("Presse"), 3, 2);
    risk.NormalLux = 500;
    PlanEmergencyGrid(risk);
    QStringList all;
    for (int i = 0; i < risk.Points.CellCount(); ++i) all << QString::number(60 + 10 * i);
    Walk(risk.Points, all, kStartMs + 120000);

    // The supply cut at 08:10:02; half the light at 4 s, all of it at 6 s.
    tEmergencyCheck sw = Planned(tEmergencyKind::SwitchOver, QStringLiteral("Ausgang Süd"), 0, 0);
    sw.RequiredLux = 1;
    const int64_t cut = kStartMs + 600000;
    sw.MarkMs = cut + 2000;
    const float ramp[] = {1.5f, 1.5f, 0, 0.2f, 0.6f, 0, 1.1f};
    for (int i = 0; i < 7; ++i) sw.Series.push_back(Reading(cut + 1000 * i, ramp[i], i == 5));

    tEmergencyCheck run = Planned(tEmergencyKind::Duration, QStringLiteral("Dauer"), 0, 0);
    run.StartMs = kStartMs + 900000;
    run.IntervalMs = 10000;
    run.RequiredLux = 1;
    for (int i = 0; i < 3; ++i)
        run.Series.push_back(Reading(run.StartMs + 10000 * i, 1.25f - 0.125f * float(i)));

    doc.Checks = {route, open, risk, sw, run};
    return doc;
}

// Edits of a sample file's JSON at a path such as "checks[3].series[1][0]".
using tEdit = std::function<void(QJsonValue&)>;

QStringList Steps(const QString& path)
{
    QStringList steps;
    static const QRegularExpression step(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    auto it = step.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        steps << (m.captured(1).isEmpty() ? u'#' + m.captured(2) : m.captured(1));
    }
    return steps;
}

// Sets (or removes, for an undefined value) what the steps lead to.
void SetAt(QJsonValue& node, const QStringList& steps, int at, const QJsonValue& value)
{
    const QString& s = steps[at];
    const bool last = at + 1 == steps.size();
    if (s.startsWith(u'#')) {
        QJsonArray a = node.toArray();
        const int i = s.mid(1).toInt();
        if (last && value.isUndefined()) {
            a.removeAt(i);
        } else if (last) {
            a[i] = value;
        } else {
            QJsonValue child = a[i];
            SetAt(child, steps, at + 1, value);
            a[i] = child;
        }
        node = a;
    } else {
        QJsonObject o = node.toObject();
        if (last && value.isUndefined()) {
            o.remove(s);
        } else if (last) {
            o[s] = value;
        } else {
            QJsonValue child = o[s];
            SetAt(child, steps, at + 1, value);
            o[s] = child;
        }
        node = o;
    }
}

QByteArray Edited(const QString& path, const QJsonValue& value)
{
    QJsonValue root = QJsonDocument::fromJson(EmergencyFileBytes(Sample())).object();
    SetAt(root, Steps(path), 0, value);
    return QJsonDocument(root.toObject()).toJson();
}

QByteArray Removed(const QString& path)
{
    return Edited(path, QJsonValue(QJsonValue::Undefined));
}

} // namespace

class TestEmergencyFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("a check of every kind") << 0;
        QTest::newRow("nothing yet") << 1;
        QTest::newRow("no mark, no normal lighting, walk at its end") << 2;
    }
    void roundTrip()
    {
        QFETCH(int, variant);
        tEmergencyDoc doc = variant == 1 ? tEmergencyDoc() : Sample();
        if (variant == 2) {
            doc.Checks[2].NormalLux.reset();
            doc.Checks[3].MarkMs.reset();
            doc.Checks[0].Points.SetCurrent(-1);
        }
        const QByteArray bytes = EmergencyFileBytes(doc);
        const tEmergencyFileResult read = ReadEmergencyFile(bytes);
        QCOMPARE(read.Error, tEmergencyFileError::None);
        QVERIFY(read.Doc.Record == doc.Record);
        QCOMPARE(read.Doc.Checks.size(), doc.Checks.size());
        for (size_t i = 0; i < doc.Checks.size(); ++i)
            QVERIFY2(SameEmergencyCheck(read.Doc.Checks[i], doc.Checks[i]),
                     qPrintable(doc.Checks[i].Name));
        QVERIFY(SameEmergencyDoc(read.Doc, doc));
        QCOMPARE(EmergencyFileBytes(read.Doc), bytes);
        if (variant != 0) return;
        // Kinds by name, the preset's name, values as their shortest text.
        for (const char* kind : {"route", "open_area", "high_risk", "switch_over", "duration"})
            QVERIFY2(bytes.contains(QByteArray("\"kind\": \"") + kind + '"'), kind);
        QVERIFY(bytes.contains("\"name\": \"EN 1838 (Betreiber)\""));
        QVERIFY(bytes.contains("1.1,\n"));
        QVERIFY(!bytes.contains("1.10000"));
    }

    // What the file cannot hold is saved as it would be read: a reading that is not a finite
    // value of 0 or more as an overload, an overload without a value.
    void unsavableReadings_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("overload");
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << true;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << true;
        QTest::newRow("negative") << -0.5f << true;
        QTest::newRow("float maximum") << std::numeric_limits<float>::max() << false;
        QTest::newRow("overload keeping a value") << 3.0f << true;
    }
    void unsavableReadings()
    {
        QFETCH(float, value);
        QFETCH(bool, overload);
        tEmergencyDoc doc = Sample();
        tTimedReading& r = doc.Checks[4].Series[1];
        r.Value = value;
        r.Overload = value == 3.0f;
        const tEmergencyFileResult read = ReadEmergencyFile(EmergencyFileBytes(doc));
        QCOMPARE(read.Error, tEmergencyFileError::None);
        const tTimedReading& back = read.Doc.Checks[4].Series[1];
        QCOMPARE(back.Overload, overload);
        QCOMPARE(back.Value, overload ? 0.0f : value);
        QVERIFY(back == SavableReading(r));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<tEmergencyFileError>("error");
        QTest::addColumn<QString>("field");
        using E = tEmergencyFileError;
        const auto value = [](const QJsonValue& v) { return v; };
        QJsonArray many;
        for (int i = 0; i <= kMaxEmergencyChecks; ++i)
            many.append(QJsonDocument::fromJson(EmergencyFileBytes(Sample()))["checks"][0]);
        QTest::newRow("text") << QByteArray("Fluchtweg") << E::NotJson << "";
        QTest::newRow("cut off") << EmergencyFileBytes(Sample()).left(400) << E::NotJson << "";
        QTest::newRow("other JSON") << QByteArray("{\"rows\": 3}") << E::NotEmergency << "format";
        QTest::newRow("a survey file")
            << QByteArray("{\"format\": \"quirrel2-survey\", \"version\": 2}") << E::NotEmergency
            << "format";
        QTest::newRow("49 MB of garbage")
            << QByteArray(49 * 1024 * 1024, '\x7f') << E::TooLarge << "";
        QTest::newRow("newer version") << Edited("version", 2) << E::NewerVersion << "2";
        QTest::newRow("version 0") << Edited("version", 0) << E::BadValue << "version";
        QTest::newRow("no record") << Removed("record") << E::MissingField << "record";
        QTest::newRow("calibrated in month 13")
            << Edited("record.meter.calibrated", "2026-13-01") << E::BadValue
            << "record.meter.calibrated";
        QTest::newRow("no checks") << Removed("checks") << E::MissingField << "checks";
        QTest::newRow("checks as object") << Edited("checks", QJsonObject()) << E::WrongType << "checks";
        QTest::newRow("too many checks") << Edited("checks", many) << E::BadValue << "checks";
        QTest::newRow("a check as number") << Edited("checks[1]", 7) << E::WrongType << "checks[1]";
        QTest::newRow("unknown kind")
            << Edited("checks[0].kind", "corridor") << E::BadValue << "checks[0].kind";
        QTest::newRow("no name") << Removed("checks[0].name") << E::MissingField << "checks[0].name";
        QTest::newRow("no preset name")
            << Removed("checks[0].limits.name") << E::MissingField << "checks[0].limits.name";
        QTest::newRow("blank preset name")
            << Edited("checks[0].limits.name", " ") << E::BadValue << "checks[0].limits.name";
        QTest::newRow("route minimum 0")
            << Edited("checks[0].limits.route_min_lx", 0) << E::BadValue
            << "checks[0].limits.route_min_lx";
        QTest::newRow("band share above 1")
            << Edited("checks[0].limits.route_band_share", 1.5) << E::BadValue
            << "checks[0].limits.route_band_share";
        QTest::newRow("half later than full")
            << Edited("checks[3].limits.half_within_s", 70) << E::BadValue
            << "checks[3].limits.half_within_s";
        QTest::newRow("rated hours as text")
            << Edited("checks[4].limits.rated_hours", "3") << E::WrongType
            << "checks[4].limits.rated_hours";
        QTest::newRow("negative length")
            << Edited("checks[1].length_m", -10) << E::BadValue << "checks[1].length_m";
        QTest::newRow("spacing 0") << Edited("checks[0].spacing_m", 0) << E::BadValue << "checks[0].spacing_m";
        QTest::newRow("band pairs as text")
            << Edited("checks[0].band_pairs", "yes") << E::WrongType << "checks[0].band_pairs";
        QTest::newRow("normal lighting 0")
            << Edited("checks[2].normal_lx", 0) << E::BadValue << "checks[2].normal_lx";
        QTest::newRow("normal lighting as text")
            << Edited("checks[2].normal_lx", "500") << E::WrongType << "checks[2].normal_lx";
        QTest::newRow("no points") << Removed("checks[1].points") << E::MissingField << "checks[1].points";
        QTest::newRow("grid of 0 rows")
            << Edited("checks[0].points.rows", 0) << E::BadValue << "checks[0].points.rows";
        QTest::newRow("point outside the grid")
            << Edited("checks[0].points.cells[2].row", 9) << E::GridMismatch
            << "checks[0].points.cells[2]";
        QTest::newRow("point in foot-candles")
            << Edited("checks[2].points.cells[0].unit", "fc") << E::GridMismatch
            << "checks[2].points.cells[0].unit";
        QTest::newRow("no series") << Removed("checks[3].series") << E::MissingField << "checks[3].series";
        QTest::newRow("a reading as number")
            << Edited("checks[3].series[1]", 5) << E::WrongType << "checks[3].series[1]";
        QTest::newRow("a reading of two fields")
            << Removed("checks[3].series[1][2]") << E::BadValue << "checks[3].series[1]";
        QTest::newRow("a reading's time in between")
            << Edited("checks[3].series[1][0]", 1780294200000.5) << E::WrongType
            << "checks[3].series[1].time";
        QTest::newRow("a reading's time beyond 2^53 ms")
            << Edited("checks[3].series[1][0]", 1e16) << E::BadValue << "checks[3].series[1].time";
        QTest::newRow("a negative reading")
            << Edited("checks[3].series[1][1]", -1) << E::BadValue << "checks[3].series[1].value";
        QTest::newRow("a reading beyond the floats")
            << Edited("checks[3].series[1][1]", 1e39) << E::BadValue << "checks[3].series[1].value";
        QTest::newRow("a reading as text")
            << Edited("checks[3].series[1][1]", "1,5") << E::WrongType << "checks[3].series[1].value";
        QTest::newRow("a reading in lux spelt out")
            << Edited("checks[3].series[1][2]", "lux") << E::BadValue << "checks[3].series[1].unit";
        QTest::newRow("mark as text")
            << Edited("checks[3].mark_ms", "soon") << E::WrongType << "checks[3].mark_ms";
        QTest::newRow("no start") << Removed("checks[4].start_ms") << E::MissingField << "checks[4].start_ms";
        QTest::newRow("negative interval")
            << Edited("checks[4].interval_ms", -1) << E::BadValue << "checks[4].interval_ms";
        QTest::newRow("interval of a day and a bit")
            << Edited("checks[4].interval_ms", 86400001) << E::BadValue << "checks[4].interval_ms";
        QTest::newRow("interval in between")
            << Edited("checks[4].interval_ms", 2.5) << E::WrongType << "checks[4].interval_ms";
        QTest::newRow("required 0")
            << Edited("checks[4].required_lx", 0) << E::BadValue << "checks[4].required_lx";
        QTest::newRow("required as null")
            << Edited("checks[4].required_lx", value(QJsonValue::Null)) << E::WrongType
            << "checks[4].required_lx";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(tEmergencyFileError, error);
        QFETCH(QString, field);
        const tEmergencyFileResult read = ReadEmergencyFile(bytes);
        QCOMPARE(read.Error, error);
        QCOMPARE(read.Field, field);
        QVERIFY(!read.Ok());
        // Nothing half read comes out.
        QVERIFY(SameEmergencyDoc(read.Doc, tEmergencyDoc()));
    }

    void csvGerman()
    {
        const QByteArray expected =
            "# separator: ;\n"
            "# decimal: ,\n"
            "# site: Müller GmbH; Halle 3\n"
            "# room: \n"
            "# client: Stadt Kassel\n"
            "# tester: A. Weber\n"
            "# meter: ORBITEL 7718 C\n"
            "# meter_version: VER 1.07\n"
            "# meter_serial: 77180412\n"
            "# calibrated: 2026-03-02\n"
            "# first_reading: 2026-06-01T08:00:01.000+02:00\n"
            "# last_reading: 2026-06-01T08:15:20.000+02:00\n"
            "# notes: Netz am Unterverteiler getrennt. / Zweite Zeile.\n"
            "GOLDEN\n";
        const QByteArray csv = EmergencyCsvBytes(Sample(), tCsvStyle{';', ','});
        if (csv != expected) qWarning().noquote() << QString::fromUtf8(csv);
        QCOMPARE(csv, expected);
    }

    // With a decimal point the fields are divided by commas.
    void csvEnglish()
    {
        const QList<QByteArray> lines = EmergencyCsvBytes(Sample(), tCsvStyle{',', '.'}).split('\n');
        QVERIFY(lines.contains("check,kind,row,col,x_m,y_m,t_s,value,unit,date_time,utc_offset"));
        QVERIFY(lines.contains("4,switch_over,,,,,2,0.6,lx,2026-06-01 08:10:04.000,+02:00"));
    }
};

QTEST_GUILESS_MAIN(TestEmergencyFile)
#include "test_emergencyfile.moc"
