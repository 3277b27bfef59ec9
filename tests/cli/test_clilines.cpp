// The lines scripts read: the same reading in each format, the states spelled out, numbers
// with a point in every locale, and fields quoted or escaped where the meter's own text needs it.
#include "cli/lineformat.h"
#include "common/valuetext.h"

#include <QtTest>

// Registering tOutputFormat as a metatype lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(tOutputFormat)

namespace {

// Stamp builds one fixed moment at a given UTC offset in seconds. Stamp(3600) is 05:06:07.089 at
// +01:00, and Stamp(0) is 05:06:07.089 UTC. The expected lines show each stamp moved to Berlin
// local time, which is +01:00 in March, so Stamp(0) prints as 06:06:07.089+01:00.
QDateTime Stamp(int offsetSeconds)
{
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace

class tCliLinesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A comma locale must not reach the numbers. Stamps are written in local time with
        // the offset in force then: the zone is fixed, so that every machine writes the same.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("TZ", "Europe/Berlin");
    }

    // Each row holds the format, the raw meter value, a unit code, the factor, the late flag, the
    // stamp's offset, and the expected line without its LF.
    void readings_data()
    {
        QTest::addColumn<tOutputFormat>("format");
        QTest::addColumn<float>("meterValue");
        // The unit is kept as an int column and narrowed to uint8_t when the line is built.
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("late");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("line");
        const auto text = tOutputFormat::Text, csv = tOutputFormat::Csv, json = tOutputFormat::Json;
        // With offset 3600 the stamp is already at +01:00, so the printed time stays 05:06:07.089.
        QTest::newRow("text") << text << 123.4f << int(UnitLux) << 1.0 << false << 3600
                              << "2026-03-04T05:06:07.089+01:00 123.4 lx";
        // The factor works on the single-precision reading without showing its float noise.
        QTest::newRow("text, factor, late") << text << 123.4f << int(UnitFootcandle) << 2.0 << true
                                            << 0 << "2026-03-04T06:06:07.089+01:00 246.8 fc late";
        // An overload prints only OVL, with no value or unit. Offset -19800 is -05:30:
        // 05:06:07.089 there is 10:36:07.089 UTC, printed as 11:36:07.089+01:00, so a stamp at any
        // offset comes out in local time.
        QTest::newRow("text overload") << text << ReadingOverload << int(UnitLux) << 1.0 << false
                                       << -19800 << "2026-03-04T11:36:07.089+01:00 OVL";
        // CSV uses ';' unless told otherwise, and its fields are time, value, unit, state, and
        // late as 0 or 1. The small value keeps its two decimals, and the non-ASCII unit comes out
        // as UTF-8.
        QTest::newRow("csv") << csv << 0.05f << int(UnitCandela) << 1.0 << false << 0
                             << "2026-03-04T06:06:07.089+01:00;0.05;cd/m²;ok;0";
        // With no reading, value and unit are empty and the state is ERR; the factor 3.0 has
        // nothing to scale. late prints as 1.
        QTest::newRow("csv error, late") << csv << ReadingNone << int(UnitLux) << 3.0 << true << 0
                                         << "2026-03-04T06:06:07.089+01:00;;;ERR;1";
        // A large value prints in full digits, with no exponent and no group separator, even under
        // the German default locale.
        QTest::newRow("csv large") << csv << 19990000.0f << int(UnitLux) << 1.0 << false << 0
                                   << "2026-03-04T06:06:07.089+01:00;19990000;lx;ok;0";
        // JSON writes the value as a bare number and late as a boolean.
        QTest::newRow("json") << json << 12.5f << int(UnitFootlambert) << 1.0 << true << 0
                              << "{\"time\":\"2026-03-04T06:06:07.089+01:00\",\"value\":12.5,"
                                 "\"unit\":\"fL\",\"state\":\"ok\",\"late\":true}";
        // With no value, JSON gives null for both value and unit rather than empty strings.
        QTest::newRow("json overload")
            << json << ReadingOverload << int(UnitLux) << 1.0 << false << 0
            << "{\"time\":\"2026-03-04T06:06:07.089+01:00\",\"value\":null,"
               "\"unit\":null,\"state\":\"OVL\",\"late\":false}";
    }
    // MakeReadingLine combines the stamp, raw value, unit, factor and late flag. FormatReading
    // renders the result with options that name only the format, so the separator is the default.
    // Every format ends its line with exactly one LF.
    void readings()
    {
        QFETCH(tOutputFormat, format);
        QFETCH(float, meterValue);
        QFETCH(int, unit);
        QFETCH(double, factor);
        QFETCH(bool, late);
        QFETCH(int, offset);
        QFETCH(QString, line);
        const tReadingLine r =
            MakeReadingLine(Stamp(offset), meterValue, uint8_t(unit), factor, late);
        QCOMPARE(QString::fromUtf8(FormatReading({format}, r)), line + u'\n');
    }

    // Only CSV writes a header, and it follows the chosen separator. JSON and text give an empty
    // header, so nothing is written before the first data line.
    void headers()
    {
        QCOMPARE(ReadingHeader({tOutputFormat::Csv}), QByteArray("time;value;unit;state;late\n"));
        QCOMPARE(ReadingHeader({tOutputFormat::Csv, u'\t'}), QByteArray("time\tvalue\tunit\tstate\tlate\n"));
        QCOMPARE(ReadingHeader({tOutputFormat::Json}), QByteArray());
        QCOMPARE(MemoryHeader({tOutputFormat::Csv}), QByteArray("bank;number;value;unit\n"));
        QCOMPARE(MemoryHeader({tOutputFormat::Text}), QByteArray());
    }

    // A mark is a reading line whose state says so, in every format and separator.
    void marks_data()
    {
        QTest::addColumn<tOutputFormat>("format");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("line");
        // Text ignores the separator, so passing ';' leaves the line as it is.
        QTest::newRow("text") << tOutputFormat::Text << QChar(u';')
                              << "2026-03-04T06:06:07.089+01:00 mark";
        // A CSV mark leaves value and unit empty and writes late as 0, so the tab separator shows
        // up as adjacent tabs.
        QTest::newRow("csv, tab") << tOutputFormat::Csv << QChar(u'\t')
                                  << "2026-03-04T06:06:07.089+01:00\t\t\tmark\t0";
        QTest::newRow("json") << tOutputFormat::Json << QChar(u';')
                              << "{\"time\":\"2026-03-04T06:06:07.089+01:00\",\"value\":null,"
                                 "\"unit\":null,\"state\":\"mark\",\"late\":false}";
    }
    void marks()
    {
        QFETCH(tOutputFormat, format);
        QFETCH(QChar, separator);
        QFETCH(QString, line);
        // FormatMark takes only a stamp; Stamp(0) prints as 06:06:07.089+01:00.
        QCOMPARE(QString::fromUtf8(FormatMark({format, separator}, Stamp(0))), line + u'\n');
    }

    // The result as judged: fractions with a point in a comma locale, and what is none (no
    // time reached, no verdict yet, one reading only) spelled as each format spells none.
    void switchOverResults_data()
    {
        QTest::addColumn<tOutputFormat>("format");
        QTest::addColumn<bool>("complete"); // else 100 % not reached, no verdict, one reading
        QTest::addColumn<QString>("lines");
        // Text puts the whole result on one line after the result's own stamp. It gives the
        // required level, the mark time, each threshold's time and verdict against its limit, and
        // the time resolution.
        QTest::newRow("text") << tOutputFormat::Text << true
                              << "2026-03-04T06:07:07.089+01:00 result: 0.5 lx required (EN "
                                 "1838), mark 2026-03-04T06:06:07.089+01:00; 50 % after 3.95 s: met "
                                 "(limit 5 s); 100 % after 61.05 s: failed (limit 60 s); time "
                                 "resolution 0.125 s";
        // When 100 % was never reached, text drops its time and the resolution and says there is
        // no verdict yet.
        QTest::newRow("text, incomplete")
            << tOutputFormat::Text << false
            << "2026-03-04T06:07:07.089+01:00 result: 0.5 lx required (EN 1838), mark "
               "2026-03-04T06:06:07.089+01:00; 50 % after 3.95 s: met (limit 5 s); 100 % not "
               "reached: no verdict yet (limit 60 s)";
        // CSV writes the result as '#' lines, one key each, so a reader that skips comments keeps
        // only the readings. A key with no value ends right after its colon. The expected block
        // spans several lines but still gets one final LF.
        QTest::newRow("csv, incomplete")
            << tOutputFormat::Csv << false
            << "# result: switch-over\n# mark: 2026-03-04T06:06:07.089+01:00\n# required_lx: "
               "0.5\n# limits: EN 1838\n# half_within_s: 5\n# full_within_s: 60\n# half_s: "
               "3.95\n# half_met: yes\n# full_s:\n# full_met:\n# resolution_s:";
        // JSON gives the result as one object with state "result", and the limits as whole
        // seconds.
        QTest::newRow("json") << tOutputFormat::Json << true
                              << "{\"time\":\"2026-03-04T06:07:07.089+01:00\",\"state\":\"result\","
                                 "\"mark\":\"2026-03-04T06:06:07.089+01:00\",\"required_lx\":0.5,"
                                 "\"limits\":\"EN 1838\",\"half_within_s\":5,\"full_within_s\":60,"
                                 "\"half_s\":3.95,\"half_met\":true,\"full_s\":61.05,"
                                 "\"full_met\":false,\"resolution_s\":0.125}";
        // In JSON a value that is none becomes null, never an empty string or zero.
        QTest::newRow("json, incomplete")
            << tOutputFormat::Json << false
            << "{\"time\":\"2026-03-04T06:07:07.089+01:00\",\"state\":\"result\","
               "\"mark\":\"2026-03-04T06:06:07.089+01:00\",\"required_lx\":0.5,\"limits\":"
               "\"EN 1838\",\"half_within_s\":5,\"full_within_s\":60,\"half_s\":3.95,"
               "\"half_met\":true,\"full_s\":null,\"full_met\":null,\"resolution_s\":null}";
    }
    // The result is stamped one minute after the mark. Only the 50 % fields are always set;
    // complete adds the 100 % fields and ResolutionMs 125, which prints as 0.125 s. Fields left
    // unset come out as none in each format.
    void switchOverResults()
    {
        QFETCH(tOutputFormat, format);
        QFETCH(bool, complete);
        QFETCH(QString, lines);
        tSwitchOverLine line;
        line.Stamp = Stamp(0).addSecs(60);
        line.Mark = Stamp(0);
        // 0.5 prints with a point despite the comma locale. The 5 s and 60 s limits and the named
        // limits are not set here, yet they appear in every row.
        line.RequiredLux = 0.5;
        line.Result.HalfS = 3.95;
        line.Result.HalfMet = true;
        if (complete) {
            line.Result.FullS = 61.05;
            line.Result.FullMet = false;
            line.Result.ResolutionMs = 125;
        }
        QCOMPARE(QString::fromUtf8(FormatSwitchOver({format}, line)), lines + u'\n');
    }

    // Bank -1 stands for a read of the whole memory. Text then omits the bank, CSV leaves the
    // first field empty, and JSON writes null.
    void memoryLines_data()
    {
        QTest::addColumn<tOutputFormat>("format");
        QTest::addColumn<int>("bank");
        QTest::addColumn<QString>("line");
        QTest::newRow("text, whole memory") << tOutputFormat::Text << -1 << "7 523.4 lx";
        QTest::newRow("text, bank") << tOutputFormat::Text << 3 << "bank 3 7 523.4 lx";
        QTest::newRow("csv, whole memory") << tOutputFormat::Csv << -1 << ";7;523.4;lx";
        // Bank 0 prints as 0, so only -1 is treated as none here.
        QTest::newRow("csv, bank") << tOutputFormat::Csv << 0 << "0;7;523.4;lx";
        QTest::newRow("json, whole memory")
            << tOutputFormat::Json << -1
            << "{\"bank\":null,\"number\":7,\"value\":523.4,\"unit\":\"lx\"}";
        QTest::newRow("json, bank") << tOutputFormat::Json << 9
                                    << "{\"bank\":9,\"number\":7,\"value\":523.4,\"unit\":\"lx\"}";
    }
    void memoryLines()
    {
        QFETCH(tOutputFormat, format);
        QFETCH(int, bank);
        QFETCH(QString, line);
        // Stored reading 7 of 523.4 lx is the same in every row; only the bank and format change.
        tMemoryLine m;
        m.Bank = bank;
        m.Number = 7;
        m.Value = 523.4f;
        m.Unit = UnitLux;
        QCOMPARE(QString::fromUtf8(FormatMemory({format}, m)), line + u'\n');
    }

    // The meter's identification holds a comma, and could hold a quote or a control byte.
    void identity()
    {
        // The reply's first line becomes Identification, and the line after the blank one becomes
        // Version. Both lose their CR LF, while the quote and the \x01 byte are kept.
        const tIdentity id = IdentityFromVersionText(
            tModel::ZentaMonitor, QStringLiteral("KESTROM ZENTA-MONITOR,504\r\n\r\nVER \"1.4\"\x01\r\n"));
        QCOMPARE(id.Identification, QStringLiteral("KESTROM ZENTA-MONITOR,504"));
        QCOMPARE(id.Version, QStringLiteral("VER \"1.4\"\x01"));
        // Text writes each field as it is, quote and control byte included.
        QCOMPARE(QString::fromUtf8(FormatIdentity({tOutputFormat::Text}, id)),
                 QStringLiteral("model: ZENTA-Monitor (504)\nidentification: KESTROM "
                                "ZENTA-MONITOR,504\nversion: VER \"1.4\"\x01\n"));
        // The window's separator leaves the comma alone; a comma separator quotes it.
        QCOMPARE(QString::fromUtf8(FormatIdentity({tOutputFormat::Csv}, id)),
                 QStringLiteral("model;code;identification;version\nZENTA-Monitor;504;KESTROM "
                                "ZENTA-MONITOR,504;\"VER \"\"1.4\"\"\x01\"\n"));
        QCOMPARE(QString::fromUtf8(FormatIdentity({tOutputFormat::Csv, u','}, id)),
                 QStringLiteral("model,code,identification,version\nZENTA-Monitor,504,\"KESTROM "
                                "ZENTA-MONITOR,504\",\"VER \"\"1.4\"\"\x01\"\n"));
        QCOMPARE(QString::fromUtf8(FormatIdentity({tOutputFormat::Json}, id)),
                 QStringLiteral("{\"model\":\"ZENTA-Monitor\",\"code\":504,\"identification\":"
                                "\"KESTROM ZENTA-MONITOR,504\",\"version\":\"VER "
                                "\\\"1.4\\\"\\u0001\"}\n"));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tCliLinesTest)
#include "test_clilines.moc"
