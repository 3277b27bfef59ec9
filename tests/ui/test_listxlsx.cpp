// The reading list's workbook read back as a spreadsheet reads it: the readings as numbers
// and local date-times, the meters of a list of several, the record and the figures per unit,
// long lists over several sheets, and saves that fail or are cancelled.
#include "common/unit.h"
#include "filebytes.h"
#include "listcases.h"
#include "measuring/readingstats.h"
#include "meter/readingrule.h"
#include "ui/listxlsx.h"
#include "xlsxread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// Lets tSaveFailure serve as a QTest data column in failedOrCancelled_data.
Q_DECLARE_METATYPE(tSaveFailure)

namespace {

using listcases::Utc;
using tType = tXlsxCell::tType;

// The Protokoll sheet reads back this context: the program version, the meter text, the device
// version, factor 2.5 and interval 500 ms. An achieved interval of 0 leaves out the "Erreichtes
// Intervall" row.
const tCsvContext kContext{QStringLiteral("2.10"),
                           QStringLiteral("ZENTA-Monitor"),
                           QStringLiteral("VER 1.07"),
                           2.5f,
                           500,
                           0,
                           tCsvStyle{}};

// The spreadsheet's serial of the local date and time Qt gives the moment.
double ExpectedSerial(int64_t ms)
{
    // The local date counts days from 1899-12-30, and the local time adds the fraction of a day.
    // For example, noon on 1900-01-01 gives 2 + 0.5 = 2.5. The result follows whichever zone the
    // process uses, so it moves with UseZone.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return double(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / 86400000.0;
}

QString ExpectedOffset(int64_t ms)
{
    // offsetFromUtc gives seconds, turned here into minutes. For example, 345 minutes gives
    // "+05:45" and −150 gives "-02:30". std::abs keeps both the hour and minute parts positive.
    const int minutes = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() / 60;
    return QString::asprintf("%c%02d:%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                             std::abs(minutes) % 60);
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and System entries are listed too, so leftover temporary files whose names start with
    // a dot are not missed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Saves the list as a workbook into a folder of its own and reads it back.
struct tSaved {
    // Dir holds the workbook, and Temp is the folder given to the writer for its temporary files.
    // Both are removed with the tSaved.
    QTemporaryDir Dir, Temp;
    tSaveOutcome Outcome;
    tXlsxRead Book;
    tSaved(const tMeasList& list, const tCsvContext& context = kContext,
           int sheetRows = kXlsxSheetRows)
    {
        const QString path = Dir.filePath(QStringLiteral("list.xlsx"));
        // The empty progress callback never cancels. sheetRows caps a readings sheet's rows,
        // counting its header.
        Outcome = WriteListXlsx(path, list, context, ListXlsxTexts(), {}, sheetRows, Temp.path());
        // The workbook is read back even when the write failed. Each test checks Outcome before it
        // trusts Book.
        Book = ReadXlsxFile(path);
    }
};

} // namespace

class TestListXlsx : public QObject {
    Q_OBJECT
private slots:
    void readingRow_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("stamp");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("bank");
        QTest::addColumn<float>("factor");
        QTest::addColumn<QString>("format"); // of the value; empty: the value is a text
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("sourceText");
        const int single = int(tReadingSource::Single), live = int(tReadingSource::Continuous),
                  memory = int(tReadingSource::Memory);
        const qint64 winter = Utc(2026, 12, 13, 9, 23, 6, 332);
        // 22:30 UTC on 1 July is 00:30 on 2 July in the Berlin summer zone (+02:00). The serial
        // must therefore take the local date.
        const qint64 summer = Utc(2026, 7, 1, 22, 30, 0, 5); // the next local day
        QTest::newRow("single, winter")
            << 123.456f << int(UnitLux) << winter << single << kNoMemoryBank << 1.0f << "0.00"
            << "lx"
            << "Einzelmessung";
        QTest::newRow("continuous, factor, summer")
            << 0.9f << int(UnitFootcandle) << summer << live << kNoMemoryBank << 2.5f << "0.00"
            << "fc"
            << "kontinuierlich";
        QTest::newRow("memory bank")
            << 5.4321f << int(UnitFootlambert) << winter << memory << 3 << 1.0f << "0.00"
            << "fL"
            << "Speicher";
        QTest::newRow("memory as a whole")
            << 0.0f << int(UnitCandela) << winter << memory << kNoMemoryBank << 1.0f << "0.00"
            << QString::fromUtf8("cd/m²") << "Speicher";
        // A value with more than seven integer digits gets the scientific format.
        QTest::newRow("beyond seven digits") << 12345678.0f << int(UnitLux) << winter << single
                                             << kNoMemoryBank << 1.0f << "0.000000E+00"
                                             << "lx"
                                             << "Einzelmessung";
        QTest::newRow("overload, as the table shows it")
            << -1.0f << int(UnitLux) << winter << single << kNoMemoryBank << 1.0f << "0.00"
            << "lx"
            << "Einzelmessung";
        // -999 is the no-reading mark. It is written as text, which the empty format column marks.
        QTest::newRow("no reading")
            << -999.0f << int(UnitLux) << winter << live << kNoMemoryBank << 1.0f << ""
            << "lx"
            << "kontinuierlich";
        // Without a stamp, the date and offset cells stay blank.
        QTest::newRow("no stamp") << 7.0f << int(UnitLux) << qint64(kNoStampMs) << single
                                  << kNoMemoryBank << 1.0f << "0.00"
                                  << "lx"
                                  << "Einzelmessung";
    }
    void readingRow()
    {
        QFETCH(float, value);
        QFETCH(int, unit);
        QFETCH(qint64, stamp);
        QFETCH(int, source);
        QFETCH(int, bank);
        QFETCH(float, factor);
        QFETCH(QString, format);
        QFETCH(QString, unitText);
        QFETCH(QString, sourceText);
        tMeasList list;
        // A first reading fills row 2, so the reading under test sits in row 3 with number 2.
        list.Add(1.0f, UnitLux, Utc(2026, 1, 1, 0, 0));
        list.Add(value, uint8_t(unit), stamp, tReadingSource(source), bank, factor);
        const tSaved saved(list);
        QVERIFY(saved.Outcome);
        QVERIFY2(saved.Book.Ok(), qPrintable(saved.Book.Error));
        // The readings sheet comes first and the record sheet last.
        QCOMPARE(saved.Book.Names(),
                 (QStringList{QString::fromUtf8("Meßwerte"), QStringLiteral("Protokoll")}));
        const tXlsxReadSheet& sheet = saved.Book.Sheets[0];
        // The header row is frozen so it stays visible while scrolling.
        QVERIFY(sheet.HeaderFrozen);
        QCOMPARE(sheet.LastRow, 3);
        const QStringList header{
            "Nr.",     "Datum/Zeit", "UTC-Versatz",  QString::fromUtf8("Meßwert"),
            "Einheit", "Quelle",     "Speicherbank", "Faktor"};
        for (int col = 1; col <= header.size(); ++col) {
            QCOMPARE(sheet.Cell(1, col).Text, header[col - 1]);
            QVERIFY(sheet.Cell(1, col).Bold);
        }
        const auto cell = [&sheet](int col) { return sheet.Cell(3, col); };
        QCOMPARE(cell(1).Type, tType::Number);
        QCOMPARE(cell(1).Number, 2.0);
        if (stamp == kNoStampMs) {
            QCOMPARE(cell(2).Type, tType::Blank);
            QCOMPARE(cell(3).Type, tType::Blank);
        } else {
            QCOMPARE(cell(2).Type, tType::Number);
            QVERIFY(cell(2).Date);
            QCOMPARE(cell(2).FormatCode, QStringLiteral("yyyy-mm-dd hh:mm:ss.000"));
            QCOMPARE(cell(2).Number, ExpectedSerial(stamp));
            QCOMPARE(cell(3).Text, ExpectedOffset(stamp));
        }
        if (format.isEmpty()) {
            QCOMPARE(cell(4).Type, tType::String);
            QCOMPARE(cell(4).Text, QString::fromUtf8("– – –"));
        } else {
            QCOMPARE(cell(4).Type, tType::Number);
            QCOMPARE(cell(4).FormatCode, format);
            // The number the float stands for, not its binary neighbour (0.9, not 0.89999998).
            QCOMPARE(cell(4).Number, ShortestNumber(value).toDouble());
        }
        QCOMPARE(cell(5).Text, unitText);
        QCOMPARE(cell(6).Text, sourceText);
        // A negative bank leaves the cell blank. Otherwise the bank is written as a number.
        if (bank < 0)
            QCOMPARE(cell(7).Type, tType::Blank);
        else
            QCOMPARE(cell(7).Number, double(bank));
        // The factor is written as its shortest decimal, so 2.5 stays 2.5.
        QCOMPARE(cell(8).Number, ShortestNumber(factor).toDouble());
    }

    // Every stamp of the hard list as the local time and offset Qt gives it, in zones with
    // summer time, half and quarter hours; every value a number or the no-reading mark.
    void hardListInZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Lord Howe shifts by half an hour for summer time, and Kathmandu sits at +05:45. These
        // check offsets that are not whole hours.
        for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "Asia/Kathmandu"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void hardListInZones()
    {
        QFETCH(QByteArray, zone);
        // The guard lives for the whole row, around the zone change that follows.
        const listcases::tZoneGuard guard;
        listcases::UseZone(zone);
        const tMeasList list = listcases::HardList();
        const tSaved saved(list);
        QVERIFY(saved.Outcome);
        QVERIFY2(saved.Book.Ok(), qPrintable(saved.Book.Error));
        const tXlsxReadSheet& sheet = saved.Book.Sheets[0];
        // The sheet has one header row plus one row per reading.
        QCOMPARE(sheet.LastRow, list.Count() + 1);
        for (int i = 0; i < list.Count(); ++i) {
            const int row = i + 2;
            const int64_t stamp = list.StampMsAt(i);
            // Readings without a stamp have no date or offset to check.
            if (stamp != kNoStampMs) {
                QCOMPARE(sheet.Cell(row, 2).Number, ExpectedSerial(stamp));
                QCOMPARE(sheet.Cell(row, 3).Text, ExpectedOffset(stamp));
            }
            const tXlsxCell value = sheet.Cell(row, 4);
            if (ReadingStateOf(list.ValueAt(i)) == tReadingState::NoReading)
                QCOMPARE(value.Type, tType::String);
            else
                QCOMPARE(float(value.Number), list.ValueAt(i));
        }
    }

    // A list of several meters has the meter as the last column on every sheet, its name or
    // its number; a list of one meter, named or not, has no such column.
    void meterColumn_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("meters");
        QTest::addColumn<QStringList>("column"); // empty: none
        const QString orbitel = QStringLiteral("ORBITEL 7718 C, serial FT12AB");
        QTest::newRow("one meter") << QStringList{} << QList<int>{0, 0, 0, 0} << QStringList{};
        QTest::newRow("one meter, named")
            << QStringList{orbitel} << QList<int>{0, 0, 0, 0} << QStringList{};
        QTest::newRow("two meters")
            << QStringList{QStringLiteral("ZENTA-SPOT 2 USB"), orbitel} << QList<int>{0, 1, 1, 0}
            << QStringList{"ZENTA-SPOT 2 USB", orbitel, orbitel, "ZENTA-SPOT 2 USB"};
        // A meter without a name shows its number counted from 1, so meter 1 shows "2".
        QTest::newRow("a second meter unnamed") << QStringList{orbitel} << QList<int>{0, 1, 0, 1}
                                                << QStringList{orbitel, "2", orbitel, "2"};
    }
    void meterColumn()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, meters);
        QFETCH(QStringList, column);
        tMeasList list;
        for (int meter = 0; meter < names.size(); ++meter)
            list.SetMeterName(meter, names[meter]);
        for (int i = 0; i < meters.size(); ++i)
            list.Add(float(i), UnitLux, Utc(2026, 1, 1, 0, i), tReadingSource::Single,
                     kNoMemoryBank, 1.0f, uint8_t(meters[i]));
        // A cap of 3 rows leaves the header and two readings per sheet. Four readings take two
        // sheets, and Protokoll makes the third.
        const tSaved saved(list, kContext, 3); // two readings a sheet
        QVERIFY(saved.Outcome);
        QVERIFY2(saved.Book.Ok(), qPrintable(saved.Book.Error));
        QCOMPARE(saved.Book.Sheets.size(), 3);
        for (int i = 0; i < meters.size(); ++i) {
            // Reading i lands on sheet i / 2 at row 2 + i % 2. For example, i = 3 goes to sheet 1,
            // row 3.
            const tXlsxReadSheet& sheet = saved.Book.Sheets[i / 2];
            QCOMPARE(sheet.Cell(1, 8).Text, QStringLiteral("Faktor"));
            QCOMPARE(sheet.Cell(2 + i % 2, 4).Number, double(i));
            if (column.isEmpty()) {
                // With one meter, column 9 stays blank in the header and the rows, even when that
                // meter has a name.
                QCOMPARE(sheet.Cell(1, 9).Type, tType::Blank);
                QCOMPARE(sheet.Cell(2 + i % 2, 9).Type, tType::Blank);
            } else {
                QCOMPARE(sheet.Cell(1, 9).Text, QString::fromUtf8("Messgerät"));
                QVERIFY(sheet.Cell(1, 9).Bold);
                QCOMPARE(sheet.Cell(2 + i % 2, 9).Text, column[i]);
            }
        }
    }

    void shownDecimals_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("decimals");
        QTest::newRow("small") << 123.456f << 2;
        QTest::newRow("just below a million") << 999999.95f << 2;
        QTest::newRow("seven digits") << 9999999.0f << 2;
        // This value no longer fits seven integer digits once rounded, so it switches to
        // scientific.
        QTest::newRow("rounds to eight digits") << 9999999.5f << int(tXlsxSheet::kScientific);
        QTest::newRow("ten million") << 1e7f << int(tXlsxSheet::kScientific);
        QTest::newRow("huge") << 1e20f << int(tXlsxSheet::kScientific);
    }
    // As the reading table shows it: fixed with two decimals up to seven integer digits.
    void shownDecimals()
    {
        QFETCH(float, value);
        QFETCH(int, decimals);
        QCOMPARE(ShownValueDecimals(value), decimals);
    }

    void recordAndFigures_data()
    {
        QTest::addColumn<int>("achievedMs");
        QTest::newRow("interval kept") << 0;
        QTest::newRow("interval missed") << 640;
    }
    void recordAndFigures()
    {
        QFETCH(int, achievedMs);
        tMeasList list;
        for (const float lux : {100.0f, 200.0f, 300.0f, 400.0f})
            list.Add(lux, UnitLux, Utc(2026, 1, 1, 0, 0));
        // The overload is left out of the count, and the 0 fc reading forms a unit row of its own.
        list.Add(-1.0f, UnitLux, Utc(2026, 1, 1, 0, 0));       // an overload: not counted
        list.Add(0.0f, UnitFootcandle, Utc(2026, 1, 1, 0, 0)); // a mean of 0: no uniformity
        tCsvContext context = kContext;
        // The device version keeps its line break in the record.
        context.VersionText = QStringLiteral("VER 1.07\nBUILD 3");
        context.AchievedMs = achievedMs;
        const tSaved saved(list, context);
        QVERIFY(saved.Outcome);
        const tXlsxReadSheet* record = saved.Book.Sheet(QStringLiteral("Protokoll"));
        QVERIFY(record);
        QList<QPair<QString, QString>> texts{
            {"Programm", "Quirrel2 2.10"},
            {QString::fromUtf8("Messgerät"), "ZENTA-Monitor"},
            {QString::fromUtf8("Geräteversion"), "VER 1.07\nBUILD 3"}};
        int row = 1;
        for (const auto& [label, text] : texts) {
            QCOMPARE(record->Cell(row, 1).Text, label);
            QVERIFY(record->Cell(row, 1).Bold);
            QCOMPARE(record->Cell(row++, 2).Text, text);
        }
        QList<QPair<QString, double>> numbers{{"Faktor", 2.5},
                                              {QStringLiteral("Messintervall (ms)"), 500}};
        // The achieved-interval row is written only for a value above 0.
        if (achievedMs > 0) numbers.append({"Erreichtes Intervall (ms)", achievedMs});
        for (const auto& [label, number] : numbers) {
            QCOMPARE(record->Cell(row, 1).Text, label);
            QCOMPARE(record->Cell(row, 2).Type, tType::Number);
            QCOMPARE(record->Cell(row++, 2).Number, number);
        }
        // A blank row separates the record from the table of figures.
        QCOMPARE(record->Cell(row, 1).Type, tType::Blank);
        ++row;
        const QStringList heads{"Einheit",
                                "Anzahl",
                                "Minimum",
                                "Maximum",
                                "Mittelwert",
                                "Standardabweichung",
                                QString::fromUtf8("Gleichmäßigkeit U0"),
                                "Ud"};
        for (int col = 1; col <= heads.size(); ++col)
            QCOMPARE(record->Cell(row, col).Text, heads[col - 1]);
        ++row;
        // lx: 100 to 400, mean 250, sample deviation 129.10 (sqrt(50000 / 3)), each to the
        // readings' (float) precision.
        QCOMPARE(record->Cell(row, 1).Text, QStringLiteral("lx"));
        // Uniformity U0 is minimum over mean, 100 / 250 = 0.4. Ud is minimum over maximum, 100 /
        // 400 = 0.25.
        const double figures[] = {4, 100, 400, 250, std::sqrt(50000.0 / 3.0), 0.4, 0.25};
        const QString formats[] = {"0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
        for (int col = 2; col <= 8; ++col) {
            QCOMPARE(record->Cell(row, col).Type, tType::Number);
            // The figures are written from floats, so each expected value is first rounded to
            // float.
            QCOMPARE(record->Cell(row, col).Number,
                     ShortestNumber(float(figures[col - 2])).toDouble());
            QCOMPARE(record->Cell(row, col).FormatCode, formats[col - 2]);
        }
        ++row;
        QCOMPARE(record->Cell(row, 1).Text, QStringLiteral("fc"));
        // The fc row counts the single 0 reading. Its mean of 0 gives a dash instead of either
        // uniformity.
        QCOMPARE(record->Cell(row, 2).Number, 1.0);
        for (int col = 7; col <= 8; ++col)
            QCOMPARE(record->Cell(row, col).Text, QString::fromUtf8("–"));
        // The fc row is the last row of the record.
        QCOMPARE(record->LastRow, row);
    }

    // A list longer than a sheet holds goes on in further sheets with the same header; no
    // reading is left out and none comes twice.
    void longListInFurtherSheets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sheets");
        const QString readings = QString::fromUtf8("Meßwerte");
        QTest::newRow("fits") << 3 << QStringList{readings, "Protokoll"};
        QTest::newRow("one more") << 4 << QStringList{readings, readings + " 2", "Protokoll"};
        // Six readings fill exactly two sheets, and no empty third sheet is added.
        QTest::newRow("two sheets full")
            << 6 << QStringList{readings, readings + " 2", "Protokoll"};
        QTest::newRow("three sheets")
            << 7 << QStringList{readings, readings + " 2", readings + " 3", "Protokoll"};
    }
    void longListInFurtherSheets()
    {
        QFETCH(int, count);
        QFETCH(QStringList, sheets);
        tMeasList list;
        for (int i = 0; i < count; ++i)
            list.Add(float(i), UnitLux, Utc(2026, 1, 1, 0, 0, i));
        const tSaved saved(list, kContext, 4); // the header and three readings a sheet
        QVERIFY(saved.Outcome);
        QCOMPARE(saved.Book.Names(), sheets);
        int next = 0;
        // The last sheet is Protokoll, so it is skipped.
        for (int s = 0; s + 1 < sheets.size(); ++s) {
            const tXlsxReadSheet& sheet = saved.Book.Sheets[s];
            QVERIFY(sheet.HeaderFrozen);
            QCOMPARE(sheet.Cell("A1").Text, QStringLiteral("Nr."));
            for (int row = 2; row <= sheet.LastRow; ++row, ++next) {
                // Nr. keeps counting across sheets. For example, the first row of sheet 2 is Nr.
                // 4.
                QCOMPARE(sheet.Cell(row, 1).Number, double(next + 1));
                QCOMPARE(sheet.Cell(row, 4).Number, double(next));
            }
        }
        // Every reading was visited exactly once, in order.
        QCOMPARE(next, count);
    }

    // A save that fails or is cancelled leaves the old file and no temporary file, and says
    // why.
    void failedOrCancelled_data()
    {
        QTest::addColumn<QString>("name");
        // The callback returns false when the row count equals cancelAt, and that stops the save.
        // At 10000 the last row has been written but the file has not yet replaced the old one.
        QTest::addColumn<int>("cancelAt"); // progress says stop at these rows; -1 never
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<tSaveFailure>("failure");
        QTest::newRow("folder missing")
            << "missing/list.xlsx" << -1 << false << tSaveFailure::NoFolder;
        QTest::newRow("read-only file") << "list.xlsx" << -1 << true << tSaveFailure::Denied;
        QTest::newRow("cancelled at the start")
            << "list.xlsx" << 0 << false << tSaveFailure::Cancelled;
        QTest::newRow("cancelled midway")
            << "list.xlsx" << 8192 << false << tSaveFailure::Cancelled;
        QTest::newRow("cancelled before the file")
            << "list.xlsx" << 10000 << false << tSaveFailure::Cancelled;
    }
    void failedOrCancelled()
    {
        QFETCH(QString, name);
        QFETCH(int, cancelAt);
        QFETCH(bool, readOnly);
        QFETCH(tSaveFailure, failure);
        QTemporaryDir dir, temp;
        const QString path = dir.filePath(name);
        const QString old = dir.filePath(QStringLiteral("list.xlsx"));
        // The old file must still hold "old" after every outcome.
        WriteAll(old, "old");
        // With only the owner allowed to read, the save must end in Denied.
        if (readOnly) QVERIFY(QFile::setPermissions(old, QFile::ReadOwner));
        tMeasList list;
        for (int i = 0; i < 10000; ++i)
            list.Add(float(i), UnitLux, Utc(2026, 1, 1, 0, 0) + i * 500);
        const tSaveOutcome outcome = WriteListXlsx(
            path, list, kContext, ListXlsxTexts(),
            [cancelAt](int rows) { return rows != cancelAt; }, kXlsxSheetRows, temp.path());
        QCOMPARE(outcome.Failure, failure);
        QCOMPARE(ReadAll(old), QByteArray("old"));
        // Only the old file remains in the folder, with no partial workbook beside it.
        QCOMPARE(FilesIn(dir.path()), QStringList{"list.xlsx"});
        // The writer must leave its temporary folder empty.
        QCOMPARE(FilesIn(temp.path()), QStringList());
    }
};

int main(int argc, char** argv)
{
    // Date-times are written in local time: a zone with summer time.
    listcases::UseZone("Europe/Berlin");
    QCoreApplication app(argc, argv);
    // main is written out instead of using QTEST_MAIN, so the zone is set before the application
    // and the tests start.
    TestListXlsx test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_listxlsx.moc"
