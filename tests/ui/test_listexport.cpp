// The reading list for other programs: the CSV file byte for byte and as Python's csv module
// reads it back, its fields, the clipboard text of chosen rows, and the meter column of a
// list of several meters.
#include "common/unit.h"
#include "listcases.h"
#include "modalanswer.h"
#include "ui/listexport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>

// Registers the type so std::vector<int> can serve as a QTest data column in clipboardText_data.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Central European time with its summer time rule, written out so that no time zone data
// is needed.
const QByteArray kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// tzset makes the C library read TZ again, so conversions to local time use the new zone right
// away.
void UseZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Moments are given in UTC, so the sample does not depend on the zone; the local times written are
// derived from them.
int64_t Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Live, continuous with a factor, memory with and without a bank, four units, values that
// need many digits, a failed reading, the new year and the change to summer time.
tMeasList SampleList()
{
    tMeasList list;
    // This reading, taken at 06:00:00.250 UTC, is written as 08:00:00,250 with offset +02:00 in
    // summer time.
    list.Add(123.456f, UnitLux, Utc(2026, 6, 1, 6, 0, 0, 250), tReadingSource::Single);
    // One third needs eight significant digits to read back as the same float: 0,33333334.
    list.Add(1.0f / 3.0f, UnitFootcandle, Utc(2026, 1, 15, 7, 0, 0, 5), tReadingSource::Continuous,
             kNoMemoryBank, 2.5f);
    list.Add(12345.678f, UnitCandela, Utc(2026, 12, 31, 23, 30, 0, 999), tReadingSource::Memory, 3);
    // Same moment as the row above but without a bank, so its bank field stays empty.
    list.Add(0.5f, UnitFootlambert, Utc(2026, 12, 31, 23, 30, 0, 999), tReadingSource::Memory);
    // Taken at 01:00 UTC on the day summer time begins, this reading is written as 03:00:00,000
    // with +02:00. Its factor 0.1 is written as 0,1.
    list.Add(-999.0f, UnitLux, Utc(2026, 3, 29, 1, 0, 0, 0), tReadingSource::Single, kNoMemoryBank,
             0.1f);
    return list;
}

// The sample list taken by two meters in turn, named as given in order (fewer names: the
// rest unnamed).
tMeasList SampleOfTwoMeters(const QStringList& names)
{
    const tMeasList sample = SampleList();
    tMeasList list;
    // Only the first names.size() meters get a name; an unnamed meter is written as its number,
    // meter index plus one, so meter 1 appears as "2".
    for (int meter = 0; meter < names.size(); ++meter)
        list.SetMeterName(meter, names[meter]);
    // Rows one and four come from meter 0 and the rest from meter 1, matching the meterFields
    // lists in csvWithMeters_data.
    const uint8_t meters[] = {0, 1, 1, 0, 1};
    for (int i = 0; i < sample.Count(); ++i) {
        // Each record is copied and only its meter is changed, so every other field matches the
        // one-meter sample.
        tMeasRec rec = sample.Get(i);
        rec.Meter = meters[i];
        list.Add(rec);
    }
    return list;
}

// A German user's file: fields divided by ';', a decimal comma.
const tCsvContext kContext{QStringLiteral("2.10"),
                           QStringLiteral("ZENTA-SPOT 2 USB"),
                           QStringLiteral("KESTROM METER,508\r\n\r\nVER 1.07\r\n"),
                           2.5f,
                           500,
                           0,
                           tCsvStyle{';', ','}};

// Lines end in LF, not CR LF. The meter version is made into one line with " / ", numbers and
// milliseconds use the decimal comma, units are UTF-8, the bank field is empty without a bank, and
// the third and fourth rows move into the next year in local time.
const QByteArray kSampleCsv = "# program: Quirrel2 2.10\n"
                              "# format: 2\n"
                              "# separator: ;\n"
                              "# decimal: ,\n"
                              "# meter: ZENTA-SPOT 2 USB\n"
                              "# meter_version: KESTROM METER,508 / VER 1.07\n"
                              "# factor: 2,5\n"
                              "# interval_ms: 500\n"
                              "index;date_time;utc_offset;value;unit;source;bank;factor\n"
                              "1;2026-06-01 08:00:00,250;+02:00;123,456;lx;single;;1\n"
                              "2;2026-01-15 08:00:00,005;+01:00;0,33333334;fc;continuous;;2,5\n"
                              "3;2027-01-01 00:30:00,999;+01:00;12345,678;cd/m\xC2\xB2;memory;3;1\n"
                              "4;2027-01-01 00:30:00,999;+01:00;0,5;fL;memory;;1\n"
                              "5;2026-03-29 03:00:00,000;+02:00;-999;lx;single;;0,1\n";

// Reads the file as a script would: the separator and decimal sign from the comment lines,
// the other comment lines skipped, csv.DictReader. Prints per row the index, the bits of value
// and factor as single floats, unit, source, bank and the moment in milliseconds since the
// epoch (which needs the offset).
const char* const kReadBack = R"(
import csv, struct, sys
from datetime import datetime, timedelta, timezone
epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    lines = f.readlines()
style = dict(l[2:].rstrip('\n').split(': ', 1) for l in lines if l.startswith('# ') and ': ' in l)
point = style['decimal']
number = lambda text: float(text.replace(point, '.'))
bits = lambda text: '%08x' % struct.unpack('<I', struct.pack('<f', number(text)))[0]
rows = [l for l in lines if not l.startswith('#')]
for r in csv.DictReader(rows, delimiter=style['separator']):
    moment = datetime.fromisoformat(r['date_time'].replace(point, '.') + r['utc_offset'])
    ms = (moment - epoch) // timedelta(milliseconds=1)
    meter = [r['meter']] if 'meter' in r else []
    print(r['index'], bits(r['value']), r['unit'], r['source'], r['bank'], bits(r['factor']),
          ms, *meter, sep='|')
)";

// Compares floats by their exact bit pattern as eight hex digits, the same form the Python script
// prints with struct.
QString Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1").arg(bits, 8, 16, QChar(u'0'));
}

} // namespace

class TestListExport : public QObject {
    Q_OBJECT
private slots:
    // A meter that could not keep the interval: the head records what it kept beside it.
    void achievedIntervalInTheHead()
    {
        tCsvContext context = kContext;
        // An achieved interval gives an extra head line right after interval_ms; with 0, as in
        // kContext, the line is absent.
        context.AchievedMs = 3012;
        QVERIFY(ReadingListCsvHead(context).contains(
            "# interval_ms: 500\n# interval_achieved_ms: 3012\nindex;"));
        QVERIFY(!ReadingListCsvHead(kContext).contains("achieved"));
    }
    void initTestCase()
    {
        // Both the old value and whether TZ was set at all are kept, so cleanupTestCase can either
        // restore the value or unset it.
        FOldZone = qgetenv("TZ");
        FHadZone = qEnvironmentVariableIsSet("TZ");
        UseZone(kZone);
    }
    void cleanupTestCase()
    {
        if (FHadZone)
            qputenv("TZ", FOldZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    // isoDateTime and csvRowsAsFieldByField set other zones; each test function starts again from
    // kZone.
    void cleanup() { UseZone(kZone); }

    void shortestNumber_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("text");
        const QChar dot(u'.'), comma(u',');
        QTest::newRow("three decimals") << 123.456f << dot << "123.456";
        QTest::newRow("eight digits") << 1.0f / 3.0f << dot << "0.33333334";
        QTest::newRow("nine digits") << 16777.217f << dot << "16777.217";
        QTest::newRow("whole number") << -999.0f << dot << "-999";
        QTest::newRow("zero") << 0.0f << dot << "0";
        QTest::newRow("tiny") << 1.5e-7f << dot << "1.5e-07";
        QTest::newRow("huge") << 1e20f << dot << "1e+20";
        QTest::newRow("largest") << 3.4028235e38f << dot << "3.4028235e+38";
        // Past 2^24 a float holds only whole numbers, and this one is written with all its digits
        // rather than in exponent form.
        QTest::newRow("whole past 2^24: every digit") << 123456792.0f << dot << "123456792";
        // 1e+05 is five characters against six for 100000, so the exponent form wins.
        QTest::newRow("power of ten: exponent shorter") << 100000.0f << dot << "1e+05";
        // 0.00012345 and 1.2345e-04 both have ten characters; at equal length the plain form is
        // kept.
        QTest::newRow("leading zeros as short as exponent") << 0.00012345f << dot << "0.00012345";
        QTest::newRow("just below one") << 0.99999994f << dot << "0.99999994";
        QTest::newRow("negative, rounded to the shortest") << -999999.94f << dot << "-999999.94";
        QTest::newRow("decimal comma") << 123.456f << comma << "123,456";
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << dot << "inf";
    }
    // Shortest, in any locale, and read back as the same float.
    void shortestNumber()
    {
        QFETCH(float, value);
        QFETCH(QChar, point);
        QFETCH(QString, text);
        QCOMPARE(ShortestNumber(value, point), text);
        // Without a point argument the text must use '.', because std::from_chars reads only that
        // and is independent of the locale.
        const QByteArray plain = ShortestNumber(value).toLatin1();
        float back = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), back);
        // Reading back must give the identical float, not merely a close one.
        QCOMPARE(Bits(back), Bits(value));
    }

    void isoDateTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("utcMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("summer time")
            << kZone << qint64(Utc(2026, 6, 1, 6, 0, 0, 250)) << "2026-06-01T08:00:00.250+02:00";
        QTest::newRow("winter time")
            << kZone << qint64(Utc(2026, 1, 15, 7, 0, 0, 5)) << "2026-01-15T08:00:00.005+01:00";
        QTest::newRow("new year in local time")
            << kZone << qint64(Utc(2026, 12, 31, 23, 30, 0, 0)) << "2027-01-01T00:30:00.000+01:00";
        QTest::newRow("UTC") << QByteArray("UTC0") << qint64(Utc(2026, 6, 1, 6, 0, 0, 1))
                             << "2026-06-01T06:00:00.001+00:00";
        // Zones with half-hour offsets must write the minutes; in summer this one is at -02:30.
        QTest::newRow("half an hour west")
            << QByteArray("NST3:30NDT,M3.2.0,M11.1.0") << qint64(Utc(2026, 7, 1, 12, 0, 0, 0))
            << "2026-07-01T09:30:00.000-02:30";
        QTest::newRow("half an hour east")
            << QByteArray("IST-5:30") << qint64(Utc(2026, 7, 1, 12, 0, 0, 0))
            << "2026-07-01T17:30:00.000+05:30";
    }
    void isoDateTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, utcMs);
        QFETCH(QString, text);
        UseZone(zone);
        QCOMPARE(IsoLocalDateTime(QDateTime::fromMSecsSinceEpoch(utcMs)), text);
        // The same moment given in another zone is written in local time all the same.
        QCOMPARE(IsoLocalDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)), text);
        // An invalid QDateTime gives an empty text.
        QCOMPARE(IsoLocalDateTime(QDateTime()), QString());
    }

    void csvField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "cd/m²"
                               << "cd/m²";
        QTest::newRow("empty") << ""
                               << "";
        // With no separator given, CsvField quotes for ';': a field is quoted when it holds ';',
        // '"', LF or CR, and a comma stays bare.
        QTest::newRow("semicolon") << "a;b"
                                   << "\"a;b\"";
        QTest::newRow("quotes doubled") << "say \"hi\""
                                        << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("comma stays bare") << "1,5"
                                          << "1,5";
    }
    void csvField()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(CsvField(field), written);
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // Each break, with the blanks and empty lines around it, becomes a single " / ", so the
        // blank line gives no second separator and the trailing CR LF leaves nothing.
        QTest::newRow("meter's CR LF lines") << "KESTROM METER,508\r\n\r\nVER 1.07\r\n"
                                             << "KESTROM METER,508 / VER 1.07";
        QTest::newRow("CR alone") << "a\rb"
                                  << "a / b";
        QTest::newRow("blanks around a break") << "a \n  b"
                                               << "a / b";
        QTest::newRow("Unicode line separator") << QString::fromUtf8("a\u2028b") << "a / b";
        QTest::newRow("form feed") << "a\fb"
                                   << "a / b";
        QTest::newRow("one line") << "VER 1.07"
                                  << "VER 1.07";
        QTest::newRow("empty") << ""
                               << "";
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(OneLine(text), line);
    }

    void csvFile()
    {
        const QByteArray bytes = ReadingListCsv(SampleList(), kContext);
        QCOMPARE(bytes, kSampleCsv);
        // A named meter alone is no reason for a column: the file stays as it was.
        tMeasList named = SampleList();
        named.SetMeterName(0, QStringLiteral("ZENTA-SPOT 2 USB, serial FT12AB"));
        QCOMPARE(ReadingListCsv(named, kContext), kSampleCsv);

        tMeasList empty;
        // A default context gives empty meter lines, written with no blank after the colon, factor
        // 1 and interval 0.
        tCsvContext none;
        none.ProgramVersion = QStringLiteral("2.10");
        none.Style = {',', '.'};
        QCOMPARE(ReadingListCsv(empty, none),
                 QByteArray("# program: Quirrel2 2.10\n# format: 2\n# separator: ,\n"
                            "# decimal: .\n# meter:\n# meter_version:\n"
                            "# factor: 1\n# interval_ms: 0\n"
                            "index,date_time,utc_offset,value,unit,source,bank,factor\n"));
    }

    // The convention of each language and each fixed choice, and a row as each writes it.
    void csvStyles_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QChar>("languagePoint");
        QTest::addColumn<QByteArray>("row");
        const auto row = [](tCsvConvention c, QChar point, const char* text) {
            // Each row is named after the convention number and the language's decimal sign.
            QTest::addRow("%d %c", int(c), point.toLatin1()) << int(c) << point << QByteArray(text);
        };
        // German, French, Spanish
        row(tCsvConvention::Language, u',', "1;2026-06-01 08:00:00,250;+02:00;123,456;lx;single;;1\n");
        // English
        row(tCsvConvention::Language, u'.', "1,2026-06-01 08:00:00.250,+02:00,123.456,lx,single,,1\n");
        // The fixed conventions ignore the language's sign: here '.' is given, yet the row uses a
        // decimal comma.
        row(tCsvConvention::SemicolonComma, u'.', "1;2026-06-01 08:00:00,250;+02:00;123,456;lx;single;;1\n");
        row(tCsvConvention::CommaPoint, u',', "1,2026-06-01 08:00:00.250,+02:00,123.456,lx,single,,1\n");
        row(tCsvConvention::SemicolonPoint, u',', "1;2026-06-01 08:00:00.250;+02:00;123.456;lx;single;;1\n");
    }
    void csvStyles()
    {
        QFETCH(int, convention);
        QFETCH(QChar, languagePoint);
        QFETCH(QByteArray, row);
        tCsvContext context = kContext;
        context.Style = CsvStyleOf(tCsvConvention(convention), languagePoint);
        const QByteArray bytes = ReadingListCsv(SampleList(), context);
        QVERIFY(bytes.contains(QByteArray("\n# separator: ") + context.Style.Separator +
                               "\n# decimal: " + context.Style.DecimalPoint + '\n'));
        // The first data row begins after the first line feed followed by '1', since the head
        // lines start with '#' or "index".
        QCOMPARE(bytes.mid(bytes.indexOf("\n1") + 1, row.size()), row);
        // A unit holding the separator is quoted.
        const QString quoted = CsvField(QStringLiteral("a,b"), QChar(context.Style.Separator));
        // With ',' as separator, "a,b" must be quoted; with ';' it stays bare.
        QCOMPARE(quoted.startsWith(u'"'), context.Style.Separator == ',');
    }

    // A list of several meters: the meter column last, its name (quoted where the separator
    // needs it) or its number, every other field as in the file of one meter.
    void csvWithMeters_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("meterFields"); // of the rows in order
        const QString zenta = QStringLiteral("ZENTA-SPOT 2 USB");
        const QString orbitel = QStringLiteral("ORBITEL 7718 C, serial FT12AB");
        const QString quoted = u'"' + orbitel + u'"';
        QTest::newRow("semicolons") << QChar(u';') << QStringList{zenta, orbitel}
                                    << QStringList{zenta, orbitel, orbitel, zenta, orbitel};
        QTest::newRow("commas: a comma in a name quoted")
            << QChar(u',') << QStringList{zenta, orbitel}
            << QStringList{zenta, quoted, quoted, zenta, quoted};
        QTest::newRow("unnamed: the number")
            << QChar(u';') << QStringList{zenta} << QStringList{zenta, "2", "2", zenta, "2"};
        QTest::newRow("none named")
            << QChar(u';') << QStringList{} << QStringList{"1", "2", "2", "1", "2"};
        QTest::newRow("quotes doubled")
            << QChar(u';') << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("x;y")}
            << QStringList{"\"say \"\"hi\"\"\"", "\"x;y\"", "\"x;y\"", "\"say \"\"hi\"\"\"",
                           "\"x;y\""};
    }
    void csvWithMeters()
    {
        QFETCH(QChar, separator);
        QFETCH(QStringList, names);
        QFETCH(QStringList, meterFields);
        tCsvContext context = kContext;
        // A decimal comma goes only with ';' and a point otherwise, so the decimal sign never
        // equals the separator.
        context.Style = {char(separator.unicode()), separator == u';' ? ',' : '.'};
        const QByteArray one = ReadingListCsv(SampleList(), context);
        const QByteArray several = ReadingListCsv(SampleOfTwoMeters(names), context);
        const QByteArray head = ReadingListCsvHead(context, true);
        QVERIFY(head.endsWith(QByteArray("factor") + char(separator.unicode()) + "meter\n"));
        // Removing the last separator and "meter" from the head for several meters gives exactly
        // the head for one meter.
        QCOMPARE(head.left(head.lastIndexOf(char(separator.unicode()))) + '\n',
                 ReadingListCsvHead(context));
        QVERIFY(several.startsWith(head));
        const QList<QByteArray> rowsOfOne = one.mid(ReadingListCsvHead(context).size()).split('\n');
        const QList<QByteArray> rows = several.mid(head.size()).split('\n');
        // Splitting after the final LF leaves one empty element, hence the one extra.
        QCOMPARE(rows.size(), meterFields.size() + 1);
        for (int i = 0; i < meterFields.size(); ++i)
            QCOMPARE(rows[i], rowsOfOne[i] + char(separator.unicode()) + meterFields[i].toUtf8());
    }

    // The rows written straight into the bytes are those written field by field through
    // QDateTime, in any zone, also when the list is written a piece at a time; with the
    // meter column too.
    void csvRowsAsFieldByField_data()
    {
        // Adds the zone column that csvRowsAsFieldByField fetches.
        listcases::AddZoneColumn();
        QTest::addColumn<bool>("meters");
        for (const QByteArray& zone : listcases::Zones())
            QTest::newRow(zone.constData()) << zone << false;
        QTest::newRow("Europe/Berlin, three meters") << QByteArray("Europe/Berlin") << true;
    }
    void csvRowsAsFieldByField()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, meters);
        UseZone(zone);
        const tMeasList list =
            meters ? listcases::WithThreeMeters(listcases::HardList()) : listcases::HardList();
        // The list built by WithThreeMeters must count as several meters, so its rows carry the
        // meter column.
        QCOMPARE(list.SeveralMeters(), meters);
        const QByteArray expected = listcases::CsvRowsFieldByField(list, kContext.Style);
        const QByteArray whole = ReadingListCsv(list, kContext);
        QCOMPARE(whole.left(whole.indexOf("\n1;") + 1), ReadingListCsvHead(kContext, meters));
        const QByteArray rows = whole.mid(whole.indexOf("\n1;") + 1);
        QVERIFY2(rows == expected, listcases::FirstDifference(rows, expected).constData());

        QByteArray pieces;
        tCsvRows writer(list, kContext.Style, meters);
        // Pieces of 4999 rows test that appending by ranges continues the rows exactly; the last
        // end is clamped to Count.
        for (int first = 0; first < list.Count(); first += 4999)
            writer.Append(pieces, first, std::min(first + 4999, list.Count()));
        QVERIFY(pieces == expected);
    }

    // Pieces as a worker may get them, not in order: long runs of equal rows but for the
    // factor, which changes between them.
    void csvRowsPieceByPiece()
    {
        tMeasList list;
        for (int i = 0; i < 3000; ++i)
            list.Add(float(i) / 8, UnitLux, Utc(2026, 5, 4, 10, 0, 0, 0) + i * 100,
                     tReadingSource::Continuous, kNoMemoryBank, i / 1000 == 1 ? 2.5f : 1.0f);
        const QByteArray whole = ReadingListCsv(list, kContext);
        const QByteArray expected = whole.mid(whole.indexOf("\n1;") + 1);
        QByteArray backwards;
        tCsvRows writer(list, kContext.Style);
        // first takes 2800, 2100, 1400, 700 and 0: the first piece holds the last 200 rows, and
        // the factor changes at rows 1000 and 2000 fall inside the pieces from 700 and from 1400.
        // Each piece is prepended, so the joined bytes are in order.
        for (int first = 2800; first >= 0; first -= 700) {
            QByteArray piece;
            writer.Append(piece, first, std::min(first + 700, list.Count()));
            backwards.prepend(piece);
        }
        QVERIFY2(backwards == expected, listcases::FirstDifference(backwards, expected).constData());
    }

    // What a script gets from the file: every value and factor as the same float, units,
    // sources, banks, the moments (the offsets included) and the meters' names.
    void csvFileReadByPython_data()
    {
        QTest::addColumn<QStringList>("names"); // empty: one meter
        QTest::newRow("one meter") << QStringList{};
        // Names holding ';', quotes, a comma and a non-ASCII sign check that the quoting survives
        // csv.DictReader.
        QTest::newRow("two meters") << QStringList{QStringLiteral("ZENTA-SPOT 2 USB; \"FT1\""),
                                                   QString::fromUtf8("ORBITEL, cd/m² FT2")};
    }
    void csvFileReadByPython()
    {
        QFETCH(QStringList, names);
        const tMeasList list = names.isEmpty() ? SampleList() : SampleOfTwoMeters(names);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ReadingListCsv(list, kContext));
        file.close();

        QProcess python;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes Python print UTF-8 whatever the system's locale, matching the UTF-8 decoding of
        // its output below.
        env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        python.setProcessEnvironment(env);
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kReadBack), path});
        QVERIFY2(python.waitForStarted(), "python3 is needed to read the CSV file back");
        QVERIFY(python.waitForFinished(60000));
        // A Python traceback shows up here as the failing text.
        QCOMPARE(QString::fromUtf8(python.readAllStandardError()), QString());
        QCOMPARE(python.exitCode(), 0);

        QStringList expected;
        // Indexed by list.UnitAt(i) and the int value of list.SourceAt(i) to build the text the
        // script should print.
        const char* const units[] = {"lx", "fc", "cd/m²", "fL"};
        const char* const sources[] = {"single", "continuous", "memory"};
        for (int i = 0; i < list.Count(); ++i)
            expected << QStringList{QString::number(i + 1),
                                    Bits(list.ValueAt(i)),
                                    QString::fromUtf8(units[list.UnitAt(i)]),
                                    QString::fromLatin1(sources[int(list.SourceAt(i))]),
                                    list.BankAt(i) >= 0 ? QString::number(list.BankAt(i)) : "",
                                    Bits(list.FactorAt(i)),
                                    QString::number(list.StampMsAt(i))}
                                .join(u'|') +
                            (names.isEmpty() ? QString()
                                             : QStringLiteral("|") + names[list.MeterAt(i)]);
        const QString out = QString::fromUtf8(python.readAllStandardOutput());
        QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts), expected);
    }

    void clipboardText_data()
    {
        QTest::addColumn<std::vector<int>>("entries");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("text");
        // Unlike the CSV file, the clipboard rows write the milliseconds with '.', and only the
        // value takes the given decimal sign.
        const QString header = QString::fromUtf8("Nr.\tDatum/Zeit\tMeßwert\tEinheit\tQuelle\n");
        const QString row[] = {
            "1\t2026-06-01 08:00:00.250\t123,456\tlx\tEinzelmessung\n",
            "2\t2026-01-15 08:00:00.005\t0,33333334\tfc\tkontinuierlich\n",
            QString::fromUtf8("3\t2027-01-01 00:30:00.999\t12345,678\tcd/m²\tSpeicherbank 3\n"),
            "4\t2027-01-01 00:30:00.999\t0,5\tfL\tSpeicher\n",
            "5\t2026-03-29 03:00:00.000\t-999\tlx\tEinzelmessung\n",
        };
        QTest::newRow("nothing chosen") << std::vector<int>{} << QChar(u',') << header;
        QTest::newRow("two rows") << std::vector<int>{0, 2} << QChar(u',')
                                  << header + row[0] + row[2];
        QTest::newRow("all rows") << std::vector<int>{0, 1, 2, 3, 4} << QChar(u',')
                                  << header + row[0] + row[1] + row[2] + row[3] + row[4];
        QTest::newRow("decimal point")
            << std::vector<int>{1} << QChar(u'.')
            << header + "2\t2026-01-15 08:00:00.005\t0.33333334\tfc\tkontinuierlich\n";
        // Entries -1 and 5 lie outside the five rows and are skipped, leaving row four.
        QTest::newRow("outside the list left out")
            << std::vector<int>{-1, 3, 5} << QChar(u',') << header + row[3];
    }
    void clipboardText()
    {
        QFETCH(std::vector<int>, entries);
        QFETCH(QChar, point);
        QFETCH(QString, text);
        QCOMPARE(ReadingRowsText(SampleList(), entries, point), text);
    }

    // A list of several meters: the meter last, its name or its number.
    void clipboardTextWithMeters()
    {
        // Only meter 0 is named, so the second row's meter is written as its number, "2".
        const tMeasList list = SampleOfTwoMeters({QStringLiteral("ZENTA-SPOT 2 USB")});
        QCOMPARE(
            ReadingRowsText(list, {0, 1}, u','),
            QString::fromUtf8("Nr.\tDatum/Zeit\tMeßwert\tEinheit\tQuelle\tMessgerät\n"
                              "1\t2026-06-01 08:00:00.250\t123,456\tlx\tEinzelmessung\t"
                              "ZENTA-SPOT 2 USB\n"
                              "2\t2026-01-15 08:00:00.005\t0,33333334\tfc\tkontinuierlich\t2\n"));
    }

    // Header and source words come from the messages file of the current language.
    void clipboardTextInTheLanguage()
    {
        tProgramFolder folder(1);
        // The messages file is written before CreateMsgManager reads it; srcBankMsg's %1 takes the
        // bank number, giving "Memory bank 3".
        folder.Write(".LME", QStringLiteral("[general]\r\nclipNumberMsg=No.\r\n"
                                            "clipDateTimeMsg=Date/time\r\nmval=Reading\r\n"
                                            "clipUnitMsg=Unit\r\nclipSourceMsg=Source\r\n"
                                            "srcBankMsg=Memory bank %1\r\n"
                                            "clipMeterMsg=Meter\r\n"));
        CreateMsgManager();
        QCOMPARE(
            ReadingRowsText(SampleList(), {2}, u'.'),
            QString::fromUtf8("No.\tDate/time\tReading\tUnit\tSource\n"
                              "3\t2027-01-01 00:30:00.999\t12345.678\tcd/m²\tMemory bank 3\n"));
        // The meter header word comes from clipMeterMsg; it is added whenever the list has several
        // meters, here with no rows chosen.
        QVERIFY(ReadingRowsText(SampleOfTwoMeters({}), {}, u'.')
                    .startsWith(QStringLiteral("No.\tDate/time\tReading\tUnit\tSource\tMeter\n")));
    }

private:
    // TZ as it was before the tests, restored in cleanupTestCase.
    QByteArray FOldZone;
    bool FHadZone = false;
};

QTEST_MAIN(TestListExport)
#include "test_listexport.moc"
