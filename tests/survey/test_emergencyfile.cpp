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

// Registers the error enum with Qt's meta-type system so that refused_data can hold it in a QTest
// column and refused can read it back with QFETCH.
Q_DECLARE_METATYPE(tEmergencyFileError)

namespace {

// The base for every time stamp in Sample. Together with the time zone set in initTestCase, it
// fixes the clock times and the +02:00 offsets that csvGerman expects.
constexpr int64_t kStartMs = 1780293600000; // 1 June 2026, 08:00 in Berlin

// Sets only the kind, name and size of a check. Grid checks still need PlanEmergencyGrid, which
// must come after spacing and band are set. Switch-over and duration checks pass 0 by 0 and never
// get a grid.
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
    // The clock moves on 1000 ms before each value, so the first reading is stamped one second
    // after at. The route walked from kStartMs gets stamps from +1 s to +9 s. The CSV shows that
    // the walk snakes, with row 2 taken from its last column back to its first.
    for (const QString& v : values) {
        at += 1000;
        // An overload marks the current point, and Skip moves the walk on, so the next value goes
        // to the next point and the overload stays in the grid without a value.
        if (v == QLatin1String("OVL")) {
            points.PlaceOverload(0, at);
            points.Skip();
        } else {
            points.Place(v.toFloat(), 0, 1.0f, at);
        }
    }
}

// A timed reading as a check's series holds it. An overload keeps no value: it is stored as 0
// whatever value is passed, which is the form in which the file gives overloads back.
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
    // Every string field of the record is set, so the round trip and the CSV header cover them
    // all. Room is left empty, and the CSV prints it as "# room: " with nothing after it.
    tEmergencyDoc doc;
    tSurveyRecord& r = doc.Record;
    // The site contains ";", the German CSV separator. The CSV header line carries it unquoted.
    r.Site = QStringLiteral("Müller GmbH; Halle 3");
    r.Client = QStringLiteral("Stadt Kassel");
    r.Surveyor = QStringLiteral("A. Weber");
    r.MeterModel = QStringLiteral("ORBITEL 7718 C");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("77180412");
    r.CalibrationDate = QDate(2026, 3, 2);
    r.TemperatureC = 21.5;
    // The two-line notes come out of the CSV on one header line, joined by " / ".
    r.Notes = QStringLiteral("Netz am Unterverteiler getrennt.\nZweite Zeile.");

    // A route 6.5 m by 2 m with its band: three rows of three points 2 m apart.
    tEmergencyCheck route = Planned(tEmergencyKind::Route, QStringLiteral("Flur EG"), 6.5, 2);
    // Spacing and band must be set before planning. The band puts the rows at a quarter, a half
    // and three quarters of the 2 m width, which is y 0.5, 1 and 1.5 in the CSV.
    route.SpacingM = 2;
    route.BandPairs = true;
    // A preset of its own name with a stricter route minimum. The CSV shows "emin_lx 2" under that
    // name, and roundTrip looks for the name in the file.
    route.Limits.Name = QStringLiteral("EN 1838 (Betreiber)");
    route.Limits.RouteMinLux = 2;
    PlanEmergencyGrid(route);
    // Nine values for nine points, with the eighth, row 3 column 2, an overload. The centre row
    // reads 6, 5.5 and 4, giving Emin 4, Emax 6 and ratio 1.5, and the edges' lowest value is 1.5.
    // With one point unmeasured, every verdict in the CSV is "none".
    Walk(route.Points, QStringList{"1.5", "2.25", "3", "4", "5.5", "6", "2.5", "OVL", "1.75"},
         kStartMs);

    // An open area with two of its points measured.
    tEmergencyCheck open = Planned(tEmergencyKind::OpenArea, QStringLiteral("Halle"), 10, 6);
    // The open area's 10 by 6 m gives 60 points. With only two of them measured, the CSV shows
    // figures from those two and no verdicts.
    PlanEmergencyGrid(open);
    Walk(open.Points, QStringList{"0.8", "1.2"}, kStartMs + 60000);

    // The normal lighting of 500 lx sets the required minimum at 50 lx in the CSV. Variant 2 of
    // roundTrip removes it again.
    tEmergencyCheck risk = Planned(tEmergencyKind::HighRisk, QStringLiteral("Presse"), 3, 2);
    risk.NormalLux = 500;
    PlanEmergencyGrid(risk);
    QStringList all;
    // Readings of 60, 70 and so on up to 400 for all 35 points. They give Emin 60, Emax 400 and a
    // ratio of 400/60, which the CSV prints at float precision as 6,6666665. Everything is
    // measured, so all verdicts are met.
    for (int i = 0; i < risk.Points.CellCount(); ++i) all << QString::number(60 + 10 * i);
    Walk(risk.Points, all, kStartMs + 120000);

    // The supply cut at 08:10:02; half the light at 4 s, all of it at 6 s.
    tEmergencyCheck sw = Planned(tEmergencyKind::SwitchOver, QStringLiteral("Ausgang Süd"), 0, 0);
    sw.RequiredLux = 1;
    // The readings start at the cut, one a second, and the mark lies two seconds later. The two
    // readings before it, at 1.5 lx, still hold the normal lighting and show up with t_s -2 and -1
    // in the CSV.
    const int64_t cut = kStartMs + 600000;
    sw.MarkMs = cut + 2000;
    // Counted from the mark, 0.6 lx at 2 s is the first to reach half of 1 lx, and 1.1 lx at 4 s
    // the first to reach all of it. The overload at 3 s reaches nothing. These are the half_at_s 2
    // and full_at_s 4 of the CSV.
    const float ramp[] = {1.5f, 1.5f, 0, 0.2f, 0.6f, 0, 1.1f};
    for (int i = 0; i < 7; ++i) sw.Series.push_back(Reading(cut + 1000 * i, ramp[i], i == 5));

    tEmergencyCheck run = Planned(tEmergencyKind::Duration, QStringLiteral("Dauer"), 0, 0);
    run.StartMs = kStartMs + 900000;
    run.IntervalMs = 10000;
    run.RequiredLux = 1;
    // Three readings, 10 s apart, of 1.25, 1.125 and 1 lx. The run lasts 20 s of a rated hour, so
    // there is a lowest value of 1 lx, no last-minute value and no verdict.
    for (int i = 0; i < 3; ++i)
        run.Series.push_back(Reading(run.StartMs + 10000 * i, 1.25f - 0.125f * float(i)));

    // The order is relied on throughout. Checks[2] is the high-risk check, [3] the switch-over and
    // [4] the duration, and the paths in refused_data, the edits in roundTrip and
    // unsavableReadings all index by it.
    doc.Checks = {route, open, risk, sw, run};
    return doc;
}

// Edits of a sample file's JSON at a path such as "checks[3].series[1][0]".
using tEdit = std::function<void(QJsonValue&)>;

// Splits a path into steps. Names stay as they are, and an index becomes "#" followed by its
// number, so "checks[3].series[1][0]" gives checks, #3, series, #1, #0.
QStringList Steps(const QString& path)
{
    QStringList steps;
    // Each match is either a run of characters other than ".", "[" and "]", or a bracketed number.
    // The dots themselves are never matched, so they only separate steps.
    static const QRegularExpression step(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    auto it = step.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        // When the first group is empty, the match was the bracketed form, and its digits are in
        // the second group.
        steps << (m.captured(1).isEmpty() ? u'#' + m.captured(2) : m.captured(1));
    }
    return steps;
}

// Sets (or removes, for an undefined value) what the steps lead to.
void SetAt(QJsonValue& node, const QStringList& steps, int at, const QJsonValue& value)
{
    // Qt's JSON containers are values. Each level is therefore copied out, changed, and written
    // back into its parent on the way up. Without the a[i] = child, o[s] = child and node = ...
    // assignments, the edit would be lost.
    const QString& s = steps[at];
    const bool last = at + 1 == steps.size();
    if (s.startsWith(u'#')) {
        QJsonArray a = node.toArray();
        const int i = s.mid(1).toInt();
        // Removing an array element is how refused_data makes a reading with only two fields.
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
            // Assigning through a key adds the key when the object lacks it, so an edit may also
            // introduce a field.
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
    // Each edit starts from a freshly saved Sample. A refused row therefore differs from a
    // readable file in just the one field it names.
    QJsonValue root = QJsonDocument::fromJson(EmergencyFileBytes(Sample())).object();
    SetAt(root, Steps(path), 0, value);
    // Saved again as indented JSON, as the refused test reads it.
    return QJsonDocument(root.toObject()).toJson();
}

QByteArray Removed(const QString& path)
{
    // An undefined value is the signal for SetAt to remove the last step instead of setting it.
    return Edited(path, QJsonValue(QJsonValue::Undefined));
}

} // namespace

// Runs the emergency file and CSV checks described at the top of this file, each slot building its
// own document from Sample.
class TestEmergencyFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Pins the local time zone before any slot runs. The clock times and offsets in the CSV
        // depend on it, and tzset makes the C library take up the changed TZ.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("a check of every kind") << 0;
        QTest::newRow("nothing yet") << 1;
        QTest::newRow("no mark, no normal lighting, walk at its end, odd names") << 2;
    }
    void roundTrip()
    {
        QFETCH(int, variant);
        // Variant 1 saves an empty document, with no checks and a default record.
        tEmergencyDoc doc = variant == 1 ? tEmergencyDoc() : Sample();
        if (variant == 2) {
            // The indices follow Sample: the high-risk check loses its normal lighting, the
            // switch-over loses its mark, and the route's walk is set as the row's name describes.
            doc.Checks[2].NormalLux.reset();
            doc.Checks[3].MarkMs.reset();
            doc.Checks[0].Points.SetCurrent(-1);
            // Texts that look like the file's own parts stay texts.
            doc.Checks[3].Name = QStringLiteral("@series-3@");
            doc.Record.Notes = QStringLiteral("\"series\": \"@series-4@\"");
        }
        const QByteArray bytes = EmergencyFileBytes(doc);
        const tEmergencyFileResult read = ReadEmergencyFile(bytes);
        // Record, checks and document are compared separately, so a failure points to the part
        // that came back different. QVERIFY2 names the check at fault.
        QCOMPARE(read.Error, tEmergencyFileError::None);
        QVERIFY(read.Doc.Record == doc.Record);
        QCOMPARE(read.Doc.Checks.size(), doc.Checks.size());
        for (size_t i = 0; i < doc.Checks.size(); ++i)
            QVERIFY2(SameEmergencyCheck(read.Doc.Checks[i], doc.Checks[i]),
                     qPrintable(doc.Checks[i].Name));
        QVERIFY(SameEmergencyDoc(read.Doc, doc));
        // Saving what was read gives the same bytes, so re-saving an unchanged file changes
        // nothing.
        QCOMPARE(EmergencyFileBytes(read.Doc), bytes);
        if (variant != 0) return;
        // Kinds by name, the preset's name, values as their shortest text.
        for (const char* kind : {"route", "open_area", "high_risk", "switch_over", "duration"})
            QVERIFY2(bytes.contains(QByteArray("\"kind\": \"") + kind + '"'), kind);
        QVERIFY(bytes.contains("\"name\": \"EN 1838 (Betreiber)\""));
        // The last switch-over reading, cut + 6000 ms, is saved with its value as 1.1. It is the
        // last in its array, so no comma follows it.
        QVERIFY(bytes.contains("[1780294206000,1.1,\"lx\"]\n"));
        // The overload at cut + 5000 ms is saved with a null value.
        QVERIFY(bytes.contains("[1780294205000,null,\"lx\"],\n"));
        // Floats are written in their shortest form, never padded.
        QVERIFY(!bytes.contains("1.10000"));
    }

    // What the file cannot hold is saved as it would be read: a reading that is not a finite
    // value of 0 or more as an overload, an overload without a value.
    void unsavableReadings_data()
    {
        // The second column is whether the reading comes back as an overload.
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("overload");
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << true;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << true;
        QTest::newRow("negative") << -0.5f << true;
        QTest::newRow("float maximum") << std::numeric_limits<float>::max() << false;
        QTest::newRow("overload keeping a value") << 3.0f << true;
        // Negative zero stays a plain reading, but the signbit check below requires it to come
        // back as +0.
        QTest::newRow("negative zero") << -0.0f << false;
    }
    void unsavableReadings()
    {
        QFETCH(float, value);
        QFETCH(bool, overload);
        tEmergencyDoc doc = Sample();
        // The duration check's second reading is the one altered in each row.
        tTimedReading& r = doc.Checks[4].Series[1];
        r.Value = value;
        // Only the 3.0f row is saved as an overload keeping a value. Every other row is saved as a
        // plain reading, and it is the saver that turns the unfinite or negative ones into
        // overloads.
        r.Overload = value == 3.0f;
        const tEmergencyFileResult read = ReadEmergencyFile(EmergencyFileBytes(doc));
        QCOMPARE(read.Error, tEmergencyFileError::None);
        const tTimedReading& back = read.Doc.Checks[4].Series[1];
        QCOMPARE(back.Overload, overload);
        QCOMPARE(back.Value, overload ? 0.0f : value);
        QVERIFY(!std::signbit(back.Value));
        // SavableReading must give exactly what the round trip gives.
        QVERIFY(back == SavableReading(r));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<tEmergencyFileError>("error");
        QTest::addColumn<QString>("field");
        using E = tEmergencyFileError;
        // Passes a JSON null as the edit value for the last row.
        const auto value = [](const QJsonValue& v) { return v; };
        QJsonArray many;
        // One check more than kMaxEmergencyChecks allows, each a copy of the sample's route taken
        // from its own saved JSON.
        for (int i = 0; i <= kMaxEmergencyChecks; ++i)
            many.append(QJsonDocument::fromJson(EmergencyFileBytes(Sample()))["checks"][0]);
        QTest::newRow("text") << QByteArray("Fluchtweg") << E::NotJson << "";
        // 400 bytes of the saved file break off inside the JSON, so it cannot be parsed at all.
        QTest::newRow("cut off") << EmergencyFileBytes(Sample()).left(400) << E::NotJson << "";
        QTest::newRow("other JSON") << QByteArray("{\"rows\": 3}") << E::NotEmergency << "format";
        QTest::newRow("a survey file")
            << QByteArray("{\"format\": \"quirrel2-survey\", \"version\": 2}") << E::NotEmergency
            << "format";
        // The size alone refuses these bytes. They come back as TooLarge rather than NotJson, so
        // the size is checked before parsing.
        QTest::newRow("49 MB of garbage")
            << QByteArray(49 * 1024 * 1024, '\x7f') << E::TooLarge << "";
        // For a newer version, the field carries the version found rather than a field's name.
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
        // 70 s for half the light is more than the 60 s allowed for the full value.
        QTest::newRow("half later than full")
            << Edited("checks[3].limits.half_within_s", 70) << E::BadValue
            << "checks[3].limits.half_within_s";
        QTest::newRow("rated hours beyond reason")
            << Edited("checks[4].limits.rated_hours", 1e300) << E::BadValue
            << "checks[4].limits.rated_hours";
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
        // Row 9 lies outside the route's three rows. The field named is the cell, not its row.
        QTest::newRow("point outside the grid")
            << Edited("checks[0].points.cells[2].row", 9) << E::GridMismatch
            << "checks[0].points.cells[2]";
        // The high-risk check is in lux, so a point in foot-candles does not fit its grid.
        QTest::newRow("point in foot-candles")
            << Edited("checks[2].points.cells[0].unit", "fc") << E::GridMismatch
            << "checks[2].points.cells[0].unit";
        QTest::newRow("no series") << Removed("checks[3].series") << E::MissingField << "checks[3].series";
        QTest::newRow("a reading as number")
            << Edited("checks[3].series[1]", 5) << E::WrongType << "checks[3].series[1]";
        // Removing the unit leaves a reading of two fields. That is a bad value of the reading as
        // a whole, not a missing field.
        QTest::newRow("a reading of two fields")
            << Removed("checks[3].series[1][2]") << E::BadValue << "checks[3].series[1]";
        // The three fields of a reading are named time, value and unit in the field path. A
        // fractional millisecond count is the wrong type for the time.
        QTest::newRow("a reading's time in between")
            << Edited("checks[3].series[1][0]", 1780294200000.5) << E::WrongType
            << "checks[3].series[1].time";
        // 1e16 lies beyond 2^53, which is about 9.007e15, the largest integer a double holds
        // exactly.
        QTest::newRow("a reading's time beyond 2^53 ms")
            << Edited("checks[3].series[1][0]", 1e16) << E::BadValue << "checks[3].series[1].time";
        QTest::newRow("a negative reading")
            << Edited("checks[3].series[1][1]", -1) << E::BadValue << "checks[3].series[1].value";
        // 1e39 lies beyond the largest float, about 3.4e38.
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
        // One millisecond more than a day.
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
        // The error must also show in Ok, not just in Error.
        QVERIFY(!read.Ok());
        // Nothing half read comes out.
        QVERIFY(SameEmergencyDoc(read.Doc, tEmergencyDoc()));
    }

    void csvGerman()
    {
        // The points are listed row by row, not in walk order, so the times jump in row 2. Grids
        // are printed as columns x rows, as in "10 x 6". t_s is empty for points, counts from the
        // mark for the switch-over and from the start for the duration. first_reading and
        // last_reading are the earliest and latest stamps across all checks.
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
            "# check 1: route; Flur EG\n"
            "# check 1 set-up: length_m 6,5; width_m 2; grid 3 x 3; spacing_m 2; band_pairs yes\n"
            "# check 1 limits: EN 1838 (Betreiber); emin_lx 2; max_ratio 40; band_lx 1\n"
            "# check 1 figures: measured 8 of 9; emin_lx 4; emax_lx 6; ratio 1,5; band_min_lx 1,5\n"
            "# check 1 verdict: emin none; ratio none; band none; all none\n"
            "# check 2: open_area; Halle\n"
            "# check 2 set-up: length_m 10; width_m 6; grid 10 x 6; border_m 0,5\n"
            "# check 2 limits: EN 1838; emin_lx 0,5; max_ratio 40\n"
            "# check 2 figures: measured 2 of 60; emin_lx 0,8; emax_lx 1,2; ratio 1,5\n"
            "# check 2 verdict: emin none; ratio none; all none\n"
            "# check 3: high_risk; Presse\n"
            "# check 3 set-up: length_m 3; width_m 2; grid 7 x 5; normal_lx 500\n"
            "# check 3 limits: EN 1838; emin_lx 50; max_ratio 10\n"
            "# check 3 figures: measured 35 of 35; emin_lx 60; emax_lx 400; ratio 6,6666665\n"
            "# check 3 verdict: emin met; ratio met; all met\n"
            "# check 4: switch_over; Ausgang Süd\n"
            "# check 4 set-up: mark 2026-06-01T08:10:02.000+02:00\n"
            "# check 4 limits: EN 1838; required_lx 1; half_within_s 5; full_within_s 60\n"
            "# check 4 figures: readings 7; half_at_s 2; full_at_s 4; resolution_ms 1000\n"
            "# check 4 verdict: half met; full met\n"
            "# check 5: duration; Dauer\n"
            "# check 5 set-up: start 2026-06-01T08:15:00.000+02:00; interval_s 10\n"
            "# check 5 limits: EN 1838; required_lx 1; rated_h 1\n"
            "# check 5 figures: readings 3; run_s 20; rated_s 3600; lowest_lx 1; last_minute_lowest_lx none\n"
            "# check 5 verdict: none\n"
            "check;kind;row;col;x_m;y_m;t_s;value;unit;date_time;utc_offset\n"
            "1;route;1;1;1,25;0,5;;1,5;lx;2026-06-01 08:00:01,000;+02:00\n"
            "1;route;1;2;3,25;0,5;;2,25;lx;2026-06-01 08:00:02,000;+02:00\n"
            "1;route;1;3;5,25;0,5;;3;lx;2026-06-01 08:00:03,000;+02:00\n"
            "1;route;2;1;1,25;1;;6;lx;2026-06-01 08:00:06,000;+02:00\n"
            "1;route;2;2;3,25;1;;5,5;lx;2026-06-01 08:00:05,000;+02:00\n"
            "1;route;2;3;5,25;1;;4;lx;2026-06-01 08:00:04,000;+02:00\n"
            "1;route;3;1;1,25;1,5;;2,5;lx;2026-06-01 08:00:07,000;+02:00\n"
            "1;route;3;2;3,25;1,5;;overload;lx;2026-06-01 08:00:08,000;+02:00\n"
            "1;route;3;3;5,25;1,5;;1,75;lx;2026-06-01 08:00:09,000;+02:00\n"
            "2;open_area;1;1;0,95;0,9166666666666667;;0,8;lx;2026-06-01 08:01:01,000;+02:00\n"
            "2;open_area;1;2;1,85;0,9166666666666667;;1,2;lx;2026-06-01 08:01:02,000;+02:00\n"
            "3;high_risk;1;1;0,21428571428571427;0,2;;60;lx;2026-06-01 08:02:01,000;+02:00\n"
            "3;high_risk;1;2;0,6428571428571428;0,2;;70;lx;2026-06-01 08:02:02,000;+02:00\n"
            "3;high_risk;1;3;1,0714285714285714;0,2;;80;lx;2026-06-01 08:02:03,000;+02:00\n"
            "3;high_risk;1;4;1,5;0,2;;90;lx;2026-06-01 08:02:04,000;+02:00\n"
            "3;high_risk;1;5;1,9285714285714284;0,2;;100;lx;2026-06-01 08:02:05,000;+02:00\n"
            "3;high_risk;1;6;2,357142857142857;0,2;;110;lx;2026-06-01 08:02:06,000;+02:00\n"
            "3;high_risk;1;7;2,7857142857142856;0,2;;120;lx;2026-06-01 08:02:07,000;+02:00\n"
            "3;high_risk;2;1;0,21428571428571427;0,6;;190;lx;2026-06-01 08:02:14,000;+02:00\n"
            "3;high_risk;2;2;0,6428571428571428;0,6;;180;lx;2026-06-01 08:02:13,000;+02:00\n"
            "3;high_risk;2;3;1,0714285714285714;0,6;;170;lx;2026-06-01 08:02:12,000;+02:00\n"
            "3;high_risk;2;4;1,5;0,6;;160;lx;2026-06-01 08:02:11,000;+02:00\n"
            "3;high_risk;2;5;1,9285714285714284;0,6;;150;lx;2026-06-01 08:02:10,000;+02:00\n"
            "3;high_risk;2;6;2,357142857142857;0,6;;140;lx;2026-06-01 08:02:09,000;+02:00\n"
            "3;high_risk;2;7;2,7857142857142856;0,6;;130;lx;2026-06-01 08:02:08,000;+02:00\n"
            "3;high_risk;3;1;0,21428571428571427;1;;200;lx;2026-06-01 08:02:15,000;+02:00\n"
            "3;high_risk;3;2;0,6428571428571428;1;;210;lx;2026-06-01 08:02:16,000;+02:00\n"
            "3;high_risk;3;3;1,0714285714285714;1;;220;lx;2026-06-01 08:02:17,000;+02:00\n"
            "3;high_risk;3;4;1,5;1;;230;lx;2026-06-01 08:02:18,000;+02:00\n"
            "3;high_risk;3;5;1,9285714285714284;1;;240;lx;2026-06-01 08:02:19,000;+02:00\n"
            "3;high_risk;3;6;2,357142857142857;1;;250;lx;2026-06-01 08:02:20,000;+02:00\n"
            "3;high_risk;3;7;2,7857142857142856;1;;260;lx;2026-06-01 08:02:21,000;+02:00\n"
            "3;high_risk;4;1;0,21428571428571427;1,4;;330;lx;2026-06-01 08:02:28,000;+02:00\n"
            "3;high_risk;4;2;0,6428571428571428;1,4;;320;lx;2026-06-01 08:02:27,000;+02:00\n"
            "3;high_risk;4;3;1,0714285714285714;1,4;;310;lx;2026-06-01 08:02:26,000;+02:00\n"
            "3;high_risk;4;4;1,5;1,4;;300;lx;2026-06-01 08:02:25,000;+02:00\n"
            "3;high_risk;4;5;1,9285714285714284;1,4;;290;lx;2026-06-01 08:02:24,000;+02:00\n"
            "3;high_risk;4;6;2,357142857142857;1,4;;280;lx;2026-06-01 08:02:23,000;+02:00\n"
            "3;high_risk;4;7;2,7857142857142856;1,4;;270;lx;2026-06-01 08:02:22,000;+02:00\n"
            "3;high_risk;5;1;0,21428571428571427;1,8;;340;lx;2026-06-01 08:02:29,000;+02:00\n"
            "3;high_risk;5;2;0,6428571428571428;1,8;;350;lx;2026-06-01 08:02:30,000;+02:00\n"
            "3;high_risk;5;3;1,0714285714285714;1,8;;360;lx;2026-06-01 08:02:31,000;+02:00\n"
            "3;high_risk;5;4;1,5;1,8;;370;lx;2026-06-01 08:02:32,000;+02:00\n"
            "3;high_risk;5;5;1,9285714285714284;1,8;;380;lx;2026-06-01 08:02:33,000;+02:00\n"
            "3;high_risk;5;6;2,357142857142857;1,8;;390;lx;2026-06-01 08:02:34,000;+02:00\n"
            "3;high_risk;5;7;2,7857142857142856;1,8;;400;lx;2026-06-01 08:02:35,000;+02:00\n"
            "4;switch_over;;;;;-2;1,5;lx;2026-06-01 08:10:00,000;+02:00\n"
            "4;switch_over;;;;;-1;1,5;lx;2026-06-01 08:10:01,000;+02:00\n"
            "4;switch_over;;;;;0;0;lx;2026-06-01 08:10:02,000;+02:00\n"
            "4;switch_over;;;;;1;0,2;lx;2026-06-01 08:10:03,000;+02:00\n"
            "4;switch_over;;;;;2;0,6;lx;2026-06-01 08:10:04,000;+02:00\n"
            "4;switch_over;;;;;3;overload;lx;2026-06-01 08:10:05,000;+02:00\n"
            "4;switch_over;;;;;4;1,1;lx;2026-06-01 08:10:06,000;+02:00\n"
            "5;duration;;;;;0;1,25;lx;2026-06-01 08:15:00,000;+02:00\n"
            "5;duration;;;;;10;1,125;lx;2026-06-01 08:15:10,000;+02:00\n"
            "5;duration;;;;;20;1;lx;2026-06-01 08:15:20,000;+02:00\n";
        // The German style: fields divided by ";" and a decimal comma.
        const QByteArray csv = EmergencyCsvBytes(Sample(), tCsvStyle{';', ','});
        // On a mismatch, the whole CSV produced is printed, so it can be set against the expected
        // text line by line.
        if (csv != expected) qWarning().noquote() << QString::fromUtf8(csv);
        QCOMPARE(csv, expected);
    }

    // With a decimal point the fields are divided by commas.
    void csvEnglish()
    {
        // Checked line by line, so only the header and one switch-over reading are pinned in this
        // style.
        const QList<QByteArray> lines = EmergencyCsvBytes(Sample(), tCsvStyle{',', '.'}).split('\n');
        QVERIFY(lines.contains("check,kind,row,col,x_m,y_m,t_s,value,unit,date_time,utc_offset"));
        QVERIFY(lines.contains("4,switch_over,,,,,2,0.6,lx,2026-06-01 08:10:04.000,+02:00"));
    }
};

// Creates a QCoreApplication without a GUI for the test run.
QTEST_GUILESS_MAIN(TestEmergencyFile)
#include "test_emergencyfile.moc"
