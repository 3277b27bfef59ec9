// The workbook as a spreadsheet reads it back: cell types, number formats, local date-times,
// the frozen header, valid sheet names, and saves that fail or are cancelled.
#include "common/xlsxbook.h"
#include "filebytes.h"
#include "xlsxread.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives milliseconds since the epoch for a UTC date and time, the form that DateTime cells take.
int64_t Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// The serial a spreadsheet gives that local date and time.
double LocalSerial(const QDate& date, int h, int mi, int s, int ms)
{
    // Counts days from 30 December 1899 and adds the time of day as a fraction of 86400 seconds.
    // For example, 1 January 1900 at 12:00 gives 2 + 0.5 = 2.5.
    return double(QDate(1899, 12, 30).daysTo(date)) +
           ((h * 60 + mi) * 60 + s + ms / 1000.0) / 86400.0;
}

// A small book of every kind of cell.
void FillSample(tXlsxBook& book)
{
    // Row 0 holds the header. Rows 1 to 3 hold numbers with and without decimals, date-times in
    // summer and in winter, text with a non-ASCII character, and three cells that must come back
    // blank.
    tXlsxSheet& sheet = book.AddSheet(QStringLiteral("Messwerte"));
    sheet.Header({QStringLiteral("Nr"), QStringLiteral("Zeit"), QStringLiteral("Wert"),
                  QStringLiteral("Einheit")});
    sheet.Number(1, 0, 1);
    sheet.DateTime(1, 1, Utc(2026, 7, 1, 10, 0, 0, 250)); // summer time, +02:00
    sheet.Number(1, 2, 123.456, 2);
    sheet.Text(1, 3, QString::fromUtf8("cd/m²"));
    sheet.Number(2, 0, 2);
    sheet.DateTime(2, 1, Utc(2026, 12, 31, 23, 30, 5, 999)); // winter, the next local day
    sheet.Number(2, 2, 7.0, 0);
    sheet.Text(2, 3, QStringLiteral(""));
    // A NaN number, like the empty text above and the missing stamp below, is expected to leave
    // its cell blank.
    sheet.Number(3, 2, std::nan(""), 2);
    // kScientific asks for the exponent format checked as 0.000000E+00 on read-back.
    sheet.Number(3, 3, 12345678.0, tXlsxSheet::kScientific);
    sheet.DateTime(3, 1, tLocalTimes::kNoStamp);
    sheet.ColumnWidth(1, 1, 24);
    tXlsxSheet& second = book.AddSheet(QStringLiteral("Protokoll"));
    second.Bold(0, 0, QStringLiteral("Programm"));
    second.Text(0, 1, QStringLiteral("Quirrel2"));
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file cannot go unnoticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestXlsxBook : public QObject {
    Q_OBJECT
private slots:
    void cellsReadBack_data()
    {
        // Each check runs once with the cells held in memory and once with rows written to the
        // temp folder as they come.
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("cells kept") << false;
        QTest::newRow("rows to the disk") << true;
    }
    void cellsReadBack()
    {
        QFETCH(bool, constantMemory);
        QTemporaryDir temp;
        tXlsxBook::tOptions options;
        options.ConstantMemory = constantMemory;
        options.TempFolder = temp.path();
        QByteArray bytes;
        {
            tXlsxBook book(options);
            FillSample(book);
            QVERIFY(book.Ok());
            QVERIFY(book.Finish(bytes));
        }
        // Once the book is destroyed, the temp folder must be empty in both modes.
        QVERIFY(FilesIn(temp.path()).isEmpty());
        const tXlsxRead read = ReadXlsx(bytes);
        QVERIFY2(read.Ok(), qPrintable(read.Error));
        QCOMPARE(read.Names(),
                 (QStringList{QStringLiteral("Messwerte"), QStringLiteral("Protokoll")}));
        // The reader counts rows and columns from 1 and also takes A1 references, so its row 1 is
        // the header that the writer put in row 0.
        const tXlsxReadSheet& sheet = read.Sheets[0];
        QVERIFY(sheet.HeaderFrozen);
        QVERIFY(!read.Sheets[1].HeaderFrozen);
        for (int col = 1; col <= 4; ++col) {
            QCOMPARE(sheet.Cell(1, col).Type, tXlsxCell::tType::String);
            QVERIFY(sheet.Cell(1, col).Bold);
        }
        // A number written without a decimals argument keeps the General format.
        QCOMPARE(sheet.Cell("A2").Type, tXlsxCell::tType::Number);
        QCOMPARE(sheet.Cell("A2").FormatCode, QStringLiteral("General"));
        QVERIFY(!sheet.Cell("A2").Bold);
        QCOMPARE(sheet.Cell("C2").Number, 123.456);
        QCOMPARE(sheet.Cell("C2").FormatCode, QStringLiteral("0.00"));
        QVERIFY(!sheet.Cell("C2").Date);
        // Zero decimals give the format 0, and two decimals give 0.00.
        QCOMPARE(sheet.Cell("C3").FormatCode, QStringLiteral("0"));
        QCOMPARE(sheet.Cell("D4").Number, 12345678.0);
        QCOMPARE(sheet.Cell("D4").FormatCode, QStringLiteral("0.000000E+00"));
        QVERIFY(!sheet.Cell("D4").Date);
        QCOMPARE(sheet.Cell("D2").Text, QString::fromUtf8("cd/m²"));
        for (const char* ref : {"B2", "B3"}) {
            QCOMPARE(sheet.Cell(ref).Type, tXlsxCell::tType::Number);
            QVERIFY(sheet.Cell(ref).Date);
            QCOMPARE(sheet.Cell(ref).FormatCode, QStringLiteral("yyyy-mm-dd hh:mm:ss.000"));
        }
        // 10:00:00.250 UTC on 1 July is 12:00:00.250 local time under the summer offset of +2.
        QCOMPARE(sheet.Cell("B2").Number, LocalSerial(QDate(2026, 7, 1), 12, 0, 0, 250));
        // 23:30:05.999 UTC on 31 December plus the winter offset of +1 is 00:30:05.999 local on 1
        // January 2027, so the serial moves to the next day.
        QCOMPARE(sheet.Cell("B3").Number, LocalSerial(QDate(2027, 1, 1), 0, 30, 5, 999));
        // Left empty: an empty text, a number that is not finite, no time.
        for (const char* ref : {"D3", "C4", "B4"})
            QCOMPARE(sheet.Cell(ref).Type, tXlsxCell::tType::Blank);
        QCOMPARE(read.Sheets[1].Cell("B1").Text, QStringLiteral("Quirrel2"));
        QVERIFY(read.Sheets[1].Cell("A1").Bold);
    }

    void sheetNames_data()
    {
        // Each row gives the wanted name, the names already in the book, and the name SheetName
        // should return.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as it is") << "Messwerte" << QStringList() << "Messwerte";
        QTest::newRow("refused characters")
            << "a[b]c:d*e?f/g\\h" << QStringList() << "a_b_c_d_e_f_g_h";
        QTest::newRow("apostrophes at the ends") << "'Raum 1'" << QStringList() << "Raum 1";
        // Names are cut to 31 characters.
        QTest::newRow("too long") << QString(40, u'x') << QStringList() << QString(31, u'x');
        QTest::newRow("empty") << "" << QStringList() << "_";
        // Names are compared without regard to case, including ä against Ä, and a clash appends
        // the first free number in parentheses.
        QTest::newRow("taken in another case")
            << "Fläche" << QStringList{QString::fromUtf8("FLÄCHE")}
            << QString::fromUtf8("Fläche (2)");
        // "A (2)" is taken because "a (2)" exists in another case, so the count goes on to 3.
        QTest::newRow("taken twice") << "A" << QStringList{"A", "a (2)"} << "A (3)";
        // The base is cut further, to 27 characters, so that " (2)" still fits within the
        // 31-character limit.
        QTest::newRow("long and taken")
            << QString(31, u'y') << QStringList{QString(31, u'y')} << QString(27, u'y') + " (2)";
    }
    void sheetNames()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QCOMPARE(tXlsxBook::SheetName(wanted, taken), expected);
    }

    // Names a spreadsheet refuses are made valid: the book still saves.
    void awkwardNamesSave()
    {
        tXlsxBook book;
        // "a/b" becomes "a_b". "A_B" then clashes with it regardless of case, so it gets " (2)".
        book.AddSheet(QStringLiteral("a/b")).Number(0, 0, 1);
        book.AddSheet(QStringLiteral("A_B")).Number(0, 0, 2);
        QByteArray bytes;
        QVERIFY(book.Finish(bytes));
        QCOMPARE(ReadXlsx(bytes).Names(), (QStringList{"a_b", "A_B (2)"}));
    }

    // A fault of the library is a failed save, never a file that looks saved.
    void libraryFaultFails_data()
    {
        // Fault 0 writes text longer than a cell holds and fault 1 writes a row beyond the sheet.
        // Fault 2 points TempFolder at a folder that does not exist. Fault 3 writes row 2 and then
        // row 1 in constant-memory mode, where row 1 has already gone to the disk.
        QTest::addColumn<int>("fault");
        QTest::newRow("text longer than a cell holds") << 0;
        QTest::newRow("row beyond the sheet") << 1;
        QTest::newRow("temporary folder missing") << 2;
        QTest::newRow("row gone to the disk written again") << 3;
    }
    void libraryFaultFails()
    {
        QFETCH(int, fault);
        QTemporaryDir temp;
        tXlsxBook::tOptions options;
        options.TempFolder = fault == 2 ? temp.filePath("missing") : temp.path();
        options.ConstantMemory = fault == 3;
        const QString target = temp.filePath("book.xlsx");
        // The target holds old content that a failed save must leave untouched.
        WriteAll(target, "old");
        {
            tXlsxBook book(options);
            tXlsxSheet& sheet = book.AddSheet(QStringLiteral("S"));
            sheet.Number(0, 0, 1);
            if (fault == 0) sheet.Text(1, 0, QString(kXlsxCellChars + 1, u'x'));
            if (fault == 1) sheet.Number(kXlsxSheetRows, 0, 1);
            if (fault == 3) {
                sheet.Number(2, 0, 1);
                sheet.Number(1, 0, 1);
            }
            // The fault is already known by the time the cells are written: Ok is false and
            // ErrorText is set before any save.
            QVERIFY(!book.Ok());
            QVERIFY(!book.ErrorText().isEmpty());
            const tSaveOutcome saved = book.Save(target);
            QCOMPARE(saved.Failure, tSaveFailure::WriteError);
            // Every library fault is reported as a write error with a nonzero system error code.
            QVERIFY(saved.SystemError != 0);
        }
        // After the book is gone, the old file is intact and no temporary file is left beside it.
        QCOMPARE(ReadAll(target), QByteArray("old"));
        QCOMPARE(FilesIn(temp.path()), QStringList{"book.xlsx"});
    }

    void saveReplacesOrLeaves_data()
    {
        // Kind 0 writes normally, kind 1 targets a missing folder, kind 2 targets a read-only
        // file, and kind 3 cancels through the callback.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("failure"); // tSaveFailure
        QTest::newRow("written") << 0 << int(tSaveFailure::None);
        QTest::newRow("folder missing") << 1 << int(tSaveFailure::NoFolder);
        QTest::newRow("read-only file") << 2 << int(tSaveFailure::Denied);
        QTest::newRow("cancelled") << 3 << int(tSaveFailure::Cancelled);
    }
    void saveReplacesOrLeaves()
    {
        QFETCH(int, kind);
        QFETCH(int, failure);
        QTemporaryDir temp, bookTemp;
        const QString target =
            kind == 1 ? temp.filePath("missing/book.xlsx") : temp.filePath("book.xlsx");
        if (kind != 1) WriteAll(target, "old");
        // The owner may only read the file, so replacing it is expected to be denied.
        if (kind == 2) QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
        tXlsxBook::tOptions options;
        options.TempFolder = bookTemp.path();
        {
            tXlsxBook book(options);
            FillSample(book);
            // Save asks the callback whether to cancel; it answers yes only for kind 3.
            const tSaveOutcome saved = book.Save(target, [kind] { return kind == 3; });
            QCOMPARE(int(saved.Failure), failure);
        }
        // Whatever the outcome, the book's own temp folder is empty afterwards.
        QVERIFY(FilesIn(bookTemp.path()).isEmpty());
        if (kind == 1) {
            // A save into a missing folder leaves no file in the outer folder.
            QVERIFY(FilesIn(temp.path()).isEmpty());
            return;
        }
        // In every other case exactly one file remains, the target, with no temporary file of the
        // save beside it.
        QCOMPARE(FilesIn(temp.path()), QStringList{"book.xlsx"});
        if (kind == 0) {
            const tXlsxRead read = ReadXlsxFile(target);
            QVERIFY2(read.Ok(), qPrintable(read.Error));
            QCOMPARE(read.Sheets[0].Cell("C2").Number, 123.456);
        } else {
            // A denied or cancelled save leaves the old content in place.
            QCOMPARE(ReadAll(target), QByteArray("old"));
        }
    }

    // A book dropped before it was finished leaves nothing behind.
    void unfinishedLeavesNothing()
    {
        QTemporaryDir temp;
        tXlsxBook::tOptions options;
        options.TempFolder = temp.path();
        // In constant-memory mode rows go to the temp folder as they come, so a book dropped
        // unfinished has files of its own to remove.
        options.ConstantMemory = true;
        {
            tXlsxBook book(options);
            FillSample(book);
        }
        QVERIFY(FilesIn(temp.path()).isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Date-times are written in local time: a zone with summer time, written out so that no
    // time zone data is needed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // tzset makes the C library take up the new TZ before the application or any conversion runs.
    tzset();
    QCoreApplication app(argc, argv);
    TestXlsxBook test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_xlsxbook.moc"
