// The reading list file byte for byte, the safe save and its failures, the save dialog and
// the file a name and filter give.
#include "common/progfolder.h"
#include "common/valuetext.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "languagefolder.h"
#include "listcases.h"
#include "measurerig.h"
#include "measuring/journal.h"
#include "measuring/readings.h"
#include "ui/savelist.h"
#include "xlsxread.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>

// Tests the reading-list save from the bytes of one line up to the window saving in the
// background, driving the real save functions, the file dialog and the tListSave worker.
// SetSaveFaultForTesting hooks each save step and returns an errno value to inject, or 0 to let
// the step pass, so failures can be forced at an exact write. OnNextModal queues code that finds
// and works the next modal dialog, so blocking calls such as SDlg or SaveListWithDialog can be
// driven from inside their own event loop. tHeldWrite uses that hook to park the worker thread at
// its first write, so the test can act while a save is in progress. cleanup() clears the dialog's
// remembered name and any fault hook after every test function so no case leaks into the next.
// Both enums are registered as metatypes so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(tSaveFailure)
Q_DECLARE_METATYPE(tListFormat)

namespace {

// Every stamp falls on the same day, so only the time of day differs, and that is all a written
// line shows.
QDateTime At(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 1), QTime(h, m, s));
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", the same sentinel refusedTargets starts its "before"
    // value with, so a save that must not create a file can be checked with a plain comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failing QVERIFY here returns only from this helper, but QtTest still records the failure for
// the running test.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Entries(const QString& folder)
{
    // Hidden entries are listed too, so a leftover dot-named temporary file would show up, and
    // sorting by name makes the list comparable with a fixed QStringList.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs `act` on the next modal window once it is up.
void OnNextModal(std::function<void(QWidget*)> act, int triesLeft = 200)
{
    QTimer::singleShot(0, [act, triesLeft] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) return act(w);
        if (triesLeft > 0) return OnNextModal(act, triesLeft - 1);
        qWarning("no modal window came up");
    });
}

// 123.456 is written as 123.46 and 5.4321 as 5.43, two decimals each; the lux and footlambert
// units become "lx" and "fL". Every line ends in CR LF, and this expectation uses '.' as the
// decimal point.
const std::vector<tSavedReading> kTwo = {{123.456f, UnitLux, At(14, 5, 9)},
                                         {5.4321f, UnitFootlambert, At(14, 5, 14)}};
const QByteArray kTwoBytes = "123.46;lx;14:05:09\r\n5.43;fL;14:05:14\r\n";

// Turns saved readings into a tMeasList, so the list overload of ReadingListBytes can be compared
// with the vector overload on the same data.
tMeasList ListOf(const std::vector<tSavedReading>& readings)
{
    tMeasList list;
    for (const tSavedReading& r : readings)
        list.Add(tMeasRec{r.Value, r.UnitCode, r.Stamp});
    return list;
}

// The context handed to every CSV and workbook write here; the expected CSV bytes are built with
// ReadingListCsv from the same context.
const tCsvContext kContext{QStringLiteral("2.10"),
                           QStringLiteral("ZENTA-Monitor"),
                           QStringLiteral("VER 1.07"),
                           1.0f,
                           5000,
                           0,
                           tCsvStyle{}};

// The German filter texts in the order the dialog lists them, which is the order of the indices 0,
// 1 and 2 that ChooseFilter takes.
const QString kTextFilter = QStringLiteral("Text-Dateien (*.txt)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kXlsxFilter = QStringLiteral("Excel-Arbeitsmappe (*.xlsx)");

// The workbook holds the list: one row a reading below the header, its values as numbers.
void CheckWorkbook(const QString& path, const tMeasList& list)
{
    const tXlsxRead book = ReadXlsxFile(path);
    QVERIFY2(book.Ok(), qPrintable(book.Error));
    QVERIFY(!book.Sheets.isEmpty());
    const tXlsxReadSheet& sheet = book.Sheets.first();
    // LastRow counts the header row, so a list of two readings must end on row 3.
    QCOMPARE(sheet.LastRow, list.Count() + 1);
    // Only the first and the last reading are checked; for a one-reading list both loop passes
    // look at row 2. Column 1 must hold the 1-based reading number and column 4 the value,
    // compared as float because the list stores floats.
    for (const int i : {0, list.Count() - 1}) {
        QCOMPARE(sheet.Cell(i + 2, 1).Number, double(i + 1));
        QCOMPARE(float(sheet.Cell(i + 2, 4).Number), list.ValueAt(i));
    }
}

// Holds the save's worker before its first write until Release(): the window's side can act
// while the file is being written.
struct tHeldWrite {
    QSemaphore Entered, Go;
    tHeldWrite()
    {
        // The hook returns 0, so nothing is injected; the held flag makes only the first Write
        // step pause, and every later write runs through.
        SetSaveFaultForTesting([this, held = true](tSaveStep step) mutable {
            if (step == tSaveStep::Write && held) {
                held = false;
                Entered.release();
                // The worker thread blocks here until Release(), so the test must call
                // WaitUntilWriting() before acting and Release() afterwards.
                Go.acquire();
            }
            return 0;
        });
    }
    // Removing the hook on destruction keeps later saves in the same process from pausing.
    ~tHeldWrite() { SetSaveFaultForTesting({}); }
    void WaitUntilWriting() { Entered.acquire(); }
    void Release() { Go.release(); }
};

// Reading i gets the value i/8, a unit code cycling through 0 to 3 and a stamp 500 ms after the
// previous one; for example i = 9 gives 1.125, unit 1 and base + 4500 ms. The float argument is
// 1.0 for the first half of the list and 2.0 for the rest.
tMeasList LongList(int count)
{
    tMeasList list;
    for (int i = 0; i < count; ++i)
        list.Add(float(i) / 8.0f, uint8_t(i % 4), int64_t(1780000000000) + int64_t(i) * 500,
                 tReadingSource::Continuous, kNoMemoryBank, i < count / 2 ? 1.0f : 2.0f);
    return list;
}

// Chooses a filter in the dialog as the user does, in its list of file types.
void ChooseFilter(QFileDialog* dialog, int index)
{
    // Goes through the combo box named "fileTypeCombo" in Qt's widget-based file dialog and moves
    // it with arrow keys, so the dialog reacts as it does to a user's choice, default suffix
    // included.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    while (types->currentIndex() < index)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index)
        QTest::keyClick(types, Qt::Key_Up);
}

} // namespace

class TestSaveList : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function; without it the name remembered by one dialog test would be
    // proposed in the next, and a hook left by a failed test would strike later saves.
    void cleanup()
    {
        SDlgFileName().clear();
        SetSaveFaultForTesting({});
    }

    void line_data();
    void line();
    void wholeFile();
    void severalMetersNameTheirs();
    void textAsLineByLine_data();
    void textAsLineByLine();
    void valuesAsLineByLine();
    void savesAndReplaces();
    void refusedTargets_data();
    void refusedTargets();
    void listFormatFor_data();
    void listFormatFor();
    void dialogHelper();
    void dialogFilterInTheLanguage_data();
    void dialogFilterInTheLanguage();
    void saveWithDialog();
    void nameAndFilterChooseTheFile_data();
    void nameAndFilterChooseTheFile();
    void aFailureIsToldWithItsReason_data();
    void aFailureIsToldWithItsReason();
    void savedOnItsOwnThread_data();
    void savedOnItsOwnThread();
    void cancelLeavesTheOldFile_data();
    void cancelLeavesTheOldFile();
    void failureMidwayLeavesTheOldFile_data();
    void failureMidwayLeavesTheOldFile();
    void progressBoxCancels();
    void windowSavesInTheBackground_data();
    void windowSavesInTheBackground();
};

void TestSaveList::line_data()
{
    // Unit codes 0 to 3 come out as lx, fC, cd/m² and fL, and cd/m² ends in the single byte 0xB2.
    // Negative values such as -999 and -1 are written like any other value, and seven-digit values
    // get no grouping separators.
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDateTime>("stamp");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("lux, decimal comma")
        << 123.456f << 0 << At(14, 5, 9) << QChar(u',') << QByteArray("123,46;lx;14:05:09\r\n");
    QTest::newRow("lux, C locale")
        << 123.456f << 0 << At(14, 5, 9) << QChar(u'.') << QByteArray("123.46;lx;14:05:09\r\n");
    QTest::newRow("footcandle is fC")
        << 12.0f << 1 << At(8, 0, 0) << QChar(u',') << QByteArray("12,00;fC;08:00:00\r\n");
    QTest::newRow("cd/m2 with byte B2") << 250.5f << 2 << At(23, 59, 59) << QChar(u',')
                                        << QByteArray("250,50;cd/m\xB2;23:59:59\r\n");
    QTest::newRow("footlambert") << 5.4321f << 3 << At(0, 0, 0) << QChar(u',')
                                 << QByteArray("5,43;fL;00:00:00\r\n");
    QTest::newRow("failed reading")
        << -999.0f << 0 << At(9, 7, 3) << QChar(u',') << QByteArray("-999,00;lx;09:07:03\r\n");
    QTest::newRow("overload from memory")
        << -1.0f << 2 << At(9, 7, 3) << QChar(u'.') << QByteArray("-1.00;cd/m\xB2;09:07:03\r\n");
    QTest::newRow("zero") << 0.0f << 0 << At(12, 30, 0) << QChar(u'.')
                          << QByteArray("0.00;lx;12:30:00\r\n");
    QTest::newRow("seven digits, no grouping") << 1234567.0f << 0 << At(1, 2, 3) << QChar(u',')
                                               << QByteArray("1234567,00;lx;01:02:03\r\n");
}

void TestSaveList::line()
{
    QFETCH(float, value);
    QFETCH(int, unit);
    QFETCH(QDateTime, stamp);
    QFETCH(QChar, point);
    QFETCH(QByteArray, bytes);
    // The point argument alone decides the decimal separator; the rows use both ',' and '.'.
    QCOMPARE(ReadingLine({value, uint8_t(unit), stamp}, point), bytes);
}

void TestSaveList::wholeFile()
{
    // An empty list yields empty bytes, with no line end. The last check feeds the same two
    // readings through the tMeasList overload and expects identical bytes.
    QCOMPARE(ReadingListBytes(kTwo, u'.'), kTwoBytes);
    QCOMPARE(ReadingListBytes(std::vector<tSavedReading>{kTwo[0]}, u','),
             QByteArray("123,46;lx;14:05:09\r\n"));
    QCOMPARE(ReadingListBytes(std::vector<tSavedReading>{}, u','), QByteArray());
    QCOMPARE(ReadingListBytes(ListOf(kTwo), u'.'), kTwoBytes);
}

// A list of several meters names each reading's meter in a last field, in the text file and
// in the CSV file written through the save; a separator in a name cannot split the text line.
void TestSaveList::severalMetersNameTheirs()
{
    // The last Add argument gives the two readings the meters 0 and 1, whose names are set below
    // by those numbers.
    tMeasList list;
    for (int i = 0; i < 2; ++i)
        list.Add(kTwo[size_t(i)].Value, kTwo[size_t(i)].UnitCode,
                 kTwo[size_t(i)].Stamp.toMSecsSinceEpoch(), tReadingSource::Single, kNoMemoryBank,
                 1.0f, uint8_t(i));
    list.SetMeterName(0, QStringLiteral("inside; north"));
    list.SetMeterName(1, QStringLiteral("outside"));
    // In the text line the name's ';' becomes a space, so "inside; north" turns into "inside
    // north" with two spaces and the line keeps four fields.
    QCOMPARE(ReadingListBytes(list, u'.'),
             QByteArray("123.46;lx;14:05:09;inside  north\r\n5.43;fL;14:05:14;outside\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.csv"));
    QVERIFY(WriteListFile(path, list, tListFormat::Csv, kContext, u'.', ListXlsxTexts()).Ok());
    const QList<QByteArray> lines = Read(path).split('\n');
    // Returns the first trimmed line that begins with the given text, or empty bytes; the header
    // row starts with "index" and may be separated by ',' or ';', so both endings are accepted.
    const auto row = [&](const char* start) {
        for (const QByteArray& line : lines)
            if (line.startsWith(start)) return line.trimmed();
        return QByteArray();
    };
    QVERIFY2(row("index").endsWith("factor,meter") || row("index").endsWith("factor;meter"),
             row("index").constData());
    // In the CSV the name keeps its semicolon inside double quotes.
    QVERIFY(Read(path).contains("\"inside; north\""));
    QVERIFY(Read(path).contains("outside"));
}

// The lines written straight into the bytes are those written line by line through
// QDateTime, in any zone, with the user's decimal separator, also a piece at a time.
void TestSaveList::textAsLineByLine_data()
{
    // One row for each zone from listcases, all with a decimal comma, plus two Berlin rows: a '.'
    // point and the Arabic decimal separator U+066B, which is not an ASCII character.
    listcases::AddZoneColumn();
    QTest::addColumn<QChar>("point");
    for (const QByteArray& zone : listcases::Zones())
        QTest::newRow(zone.constData()) << zone << QChar(u',');
    QTest::newRow("Europe/Berlin, point") << QByteArray("Europe/Berlin") << QChar(u'.');
    QTest::newRow("Europe/Berlin, Arabic separator")
        << QByteArray("Europe/Berlin") << QChar(u'\u066b');
}

void TestSaveList::textAsLineByLine()
{
    QFETCH(QByteArray, zone);
    QFETCH(QChar, point);
    const listcases::tZoneGuard guard;
    listcases::UseZone(zone);
    const tMeasList list = listcases::HardList();
    const QByteArray expected = listcases::TextLineByLine(list, point);
    const QByteArray bytes = ReadingListBytes(list, point);
    QVERIFY2(bytes == expected, listcases::FirstDifference(bytes, expected).constData());

    QByteArray pieces;
    // The list is written in ranges of 7001 rows, for example [0, 7001), [7001, 14002) and [14002,
    // count) for a count of 15000, and the joined pieces must match the whole-file bytes.
    tTextRows writer(list, point);
    for (int first = 0; first < list.Count(); first += 7001)
        writer.Append(pieces, first, std::min(first + 7001, list.Count()));
    QVERIFY(pieces == expected);
}

// Values of every size and sign, as random bit patterns: two decimals, rounded as before.
void TestSaveList::valuesAsLineByLine()
{
    // A fixed seed makes the 200000 values the same on every run, so a mismatch can be reproduced.
    QRandomGenerator random(20261213);
    tMeasList list;
    for (int i = 0; i < 200000; ++i) {
        // Half of them in the range readings have, the rest anywhere.
        float value = 0;
        if (i % 2) {
            // bounded(2e6) yields a double in [0, 2e6), so subtracting 1e6 gives values in [-1e6,
            // 1e6).
            value = float(random.bounded(2e6)) - 1e6f;
        } else {
            const uint32_t bits = random.generate();
            // Copying random bits into a float can produce any bit pattern, including NaN,
            // infinities, subnormals and values far beyond the readings' range.
            std::memcpy(&value, &bits, sizeof value);
        }
        // Stamps are i seconds after the epoch, all in lux; only the value part differs from line
        // to line.
        list.Add(value, UnitLux, int64_t(i) * 1000);
    }
    const QByteArray expected = listcases::TextLineByLine(list, u',');
    const QByteArray bytes = ReadingListBytes(list, u',');
    QVERIFY2(bytes == expected, listcases::FirstDifference(bytes, expected).constData());
}

void TestSaveList::savesAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.txt"));
    // The old content is longer than the new list, so the check shows the file is replaced
    // outright and not overwritten in place with a longer tail left over.
    Write(path, "an older list that is longer than the new one\r\n");

    QVERIFY(SaveReadingList(path, kTwoBytes));
    QCOMPARE(Read(path), kTwoBytes);
    QVERIFY(SaveReadingList(path, "1.00;lx;00:00:01\r\n"));
    QCOMPARE(Read(path), QByteArray("1.00;lx;00:00:01\r\n"));
    // The folder still holds only the target, so no temporary file from either save remains.
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("liste.txt")});
}

void TestSaveList::refusedTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<tSaveFailure>("failure");
    // A missing folder, a target that is itself a folder and an empty name all report NoFolder,
    // while a read-only file or a read-only folder reports Denied.
    QTest::newRow("folder missing") << "missing folder" << tSaveFailure::NoFolder;
    QTest::newRow("target is a folder") << "folder" << tSaveFailure::NoFolder;
    QTest::newRow("read-only file") << "read-only file" << tSaveFailure::Denied;
    QTest::newRow("read-only folder") << "read-only folder" << tSaveFailure::Denied;
    QTest::newRow("no name") << "empty" << tSaveFailure::NoFolder;
}

void TestSaveList::refusedTargets()
{
    QFETCH(QString, kind);
    QFETCH(tSaveFailure, failure);
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("sub"));
    // A subfolder whose permissions can be taken away without touching the temporary directory
    // itself.
    QVERIFY(QDir().mkpath(sub));
    QString path = QDir(sub).filePath(QStringLiteral("liste.txt"));
    QByteArray before = "<missing>";

    if (kind == "missing folder") {
        path = dir.filePath(QStringLiteral("nowhere/liste.txt"));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "read-only file") {
        before = "old\r\n";
        Write(path, before);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    } else if (kind == "read-only folder") {
        before = "old\r\n";
        Write(path, before);
        // Read and execute only: the file can still be read, but nothing in the folder can be
        // created, renamed or replaced.
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        path.clear();
    }
    const QStringList entriesBefore = Entries(sub);

    QCOMPARE(SaveReadingList(path, kTwoBytes).Failure, failure);

    // Write permission comes back before the checks so the temporary directory can be removed
    // afterwards; for cases where these paths do not exist the calls simply fail.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(QDir(sub).filePath(QStringLiteral("liste.txt")),
                          QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(Entries(sub), entriesBefore); // no temporary file left behind
    if (kind == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (!path.isEmpty())
        QCOMPARE(Read(path), before);
    // The save must not create the missing folder on its way.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
}

void TestSaveList::listFormatFor_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<tListFormat>("filter");
    QTest::addColumn<tListFormat>("format");
    const tListFormat text = tListFormat::Text, csv = tListFormat::Csv, xlsx = tListFormat::Xlsx;
    // A .txt, .csv or .xlsx extension decides in any letter case, whatever the filter; for example
    // "m.XLSX" under the CSV filter gives Xlsx. Any other extension, or none, leaves the filter's
    // format, and a ".xlsx" folder name does not count because only the file name's own extension
    // matters.
    QTest::newRow(".xlsx, text filter") << "/a/m.xlsx" << text << xlsx;
    QTest::newRow(".XLSX, CSV filter") << "/a/m.XLSX" << csv << xlsx;
    QTest::newRow(".csv, workbook filter") << "/a/m.csv" << xlsx << csv;
    QTest::newRow(".txt, workbook filter") << "/a/m.Txt" << xlsx << text;
    QTest::newRow("no extension, workbook filter") << "/a/m" << xlsx << xlsx;
    QTest::newRow("other extension, workbook filter") << "/a/m.xls" << xlsx << xlsx;
    QTest::newRow(".xls is no workbook of ours") << "/a/m.xls" << text << text;
    QTest::newRow("a folder named .xlsx") << "/a.xlsx/m" << csv << csv;
}

void TestSaveList::listFormatFor()
{
    QFETCH(QString, path);
    QFETCH(tListFormat, filter);
    QFETCH(tListFormat, format);
    QCOMPARE(ListFormatFor(path, filter), format);
}

void TestSaveList::dialogHelper()
{
    QTemporaryDir dir;
    QStringList filters;
    QString suffix, csvSuffix, xlsxSuffix;
    bool noOverwriteQuestion = false;
    // Records what the dialog offers, switches the filter to workbook and then to CSV to see the
    // default suffix follow, and accepts the bare name "messung", which should then come back with
    // ".csv".
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        // A modal that is not a file dialog is closed, so the test does not hang; the comparisons
        // after SDlg then fail.
        if (!dialog) {
            w->close();
            return;
        }
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        noOverwriteQuestion = dialog->testOption(QFileDialog::DontConfirmOverwrite);
        ChooseFilter(dialog, 2);
        xlsxSuffix = dialog->defaultSuffix();
        ChooseFilter(dialog, 1);
        csvSuffix = dialog->defaultSuffix();
        dialog->selectFile(dir.filePath(QStringLiteral("messung")));
        static_cast<QDialog*>(dialog)->accept(); // as the "Speichern" button does
    });
    const tChosenFile chosen = SDlg(nullptr);
    QCOMPARE(filters, (QStringList{kTextFilter, kCsvFilter, kXlsxFilter}));
    QCOMPARE(suffix, QStringLiteral("txt"));
    QCOMPARE(csvSuffix, QStringLiteral("csv"));
    QCOMPARE(xlsxSuffix, QStringLiteral("xlsx"));
    // The dialog carries DontConfirmOverwrite, so choosing an existing file brings up no overwrite
    // question from the dialog.
    QVERIFY(noOverwriteQuestion);
    QCOMPARE(chosen.Path, dir.filePath(QStringLiteral("messung.csv")));
    QCOMPARE(chosen.Filter, tListFormat::Csv);

    // The next time the same name and filter are proposed; cancelling gives nothing.
    QStringList proposed;
    QString proposedFilter;
    // The second dialog should open with the name and filter remembered from the first call;
    // rejecting it must give an empty path.
    OnNextModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            proposed = dialog->selectedFiles();
            proposedFilter = dialog->selectedNameFilter();
            suffix = dialog->defaultSuffix();
        }
        static_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(SDlg(nullptr).Path, QString());
    QCOMPARE(proposed, QStringList{dir.filePath(QStringLiteral("messung.csv"))});
    QCOMPARE(proposedFilter, kCsvFilter);
    QCOMPARE(suffix, QStringLiteral("csv"));
}

void TestSaveList::dialogFilterInTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("messages"); // the messages file; empty: none yet
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("xlsxFilter");
    // Language 0 without a messages file uses the German filter texts and writes them into a new
    // messages file, which the test reads back afterwards.
    QTest::newRow("German, new file") << 0 << QByteArray() << "Text-Dateien (*.txt)" << kXlsxFilter;
    QTest::newRow("French") << 2
                            << QByteArray("[general]\r\ntxtFilterMsg=Fichiers texte\r\n"
                                          "xlsxFilterMsg=Classeur Excel\r\n")
                            << "Fichiers texte (*.txt)"
                            << "Classeur Excel (*.xlsx)";
    QTest::newRow("Spanish") << 3
                             << QByteArray("[general]\r\ntxtFilterMsg=Archivos de texto\r\n"
                                           "xlsxFilterMsg=Libro de Excel\r\n")
                             << "Archivos de texto (*.txt)"
                             << "Libro de Excel (*.xlsx)";
}

// The filter's name follows the language; its pattern does not depend on the translation.
void TestSaveList::dialogFilterInTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QByteArray, messages);
    QFETCH(QString, filter);
    QFETCH(QString, xlsxFilter);
    const tLanguageFolder folder(language);
    if (!messages.isEmpty()) Write(MessagesLanguageFile(), messages);
    CreateMsgManager();

    QStringList filters;
    OnNextModal([&](QWidget* w) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) filters = dialog->nameFilters();
        static_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(SDlg(nullptr).Path, QString());
    // Only the text and workbook filter names are translated; the CSV filter stays "CSV (*.csv)"
    // in every language.
    QCOMPARE(filters, (QStringList{filter, kCsvFilter, xlsxFilter}));
    if (messages.isEmpty()) {
        QVERIFY(Read(MessagesLanguageFile()).contains("\r\ntxtFilterMsg=Text-Dateien\r\n"));
        QVERIFY(Read(MessagesLanguageFile()).contains("\r\nxlsxFilterMsg=Excel-Arbeitsmappe\r\n"));
    }
}

void TestSaveList::saveWithDialog()
{
    tLanguageFolder folder(0);
    QTemporaryDir& dir = folder.Dir;
    CreateMsgManager();

    int asked = 0;
    QString target;
    // Stands in for the dialog: counts how often it is asked and returns target, where an empty
    // target acts as a cancelled dialog.
    const tChooseFile choose = [&](QWidget*) {
        ++asked;
        return target;
    };

    // An empty list asks nothing; a cancelled dialog writes nothing.
    QVERIFY(!SaveListWithDialog(nullptr, tMeasList(), kContext, choose));
    QCOMPARE(asked, 0);
    const tMeasList list = ListOf(kTwo);
    QVERIFY(!SaveListWithDialog(nullptr, list, kContext, choose));
    QCOMPARE(asked, 1);

    // Saved with the user's decimal separator.
    target = dir.filePath(QStringLiteral("ok.txt"));
    QVERIFY(SaveListWithDialog(nullptr, list, kContext, choose));
    QCOMPARE(Read(target), ReadingListBytes(kTwo, LocaleDecimalPoint()));

    // What comes in while the dialog is open is not part of the file.
    tMeasList growing = ListOf(kTwo);
    target = dir.filePath(QStringLiteral("growing.csv"));
    // The chooser adds a third reading while the "dialog" is open; the file must still match the
    // CSV of the two-reading list, while growing itself ends with three readings.
    QVERIFY(SaveListWithDialog(nullptr, growing, kContext, [&](QWidget*) {
        growing.Add(tMeasRec{1.0f, UnitLux, At(15, 0, 0)});
        return target;
    }));
    QCOMPARE(Read(target), ReadingListCsv(list, kContext));
    QCOMPARE(growing.Count(), 3);

    // Undoes the message manager and the program path, so later tests start without them.
    FreeMsgManager();
    SetProgramPathForTesting(QString());
}

// The dialog as the user works it: a filter chosen, then a name typed. The extension decides;
// a name without one gets the filter's, any other extension keeps the filter's file.
void TestSaveList::nameAndFilterChooseTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter"); // 0 text, 1 CSV, 2 workbook
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("format"); // tListFormat
    const int text = int(tListFormat::Text), csv = int(tListFormat::Csv),
              xlsx = int(tListFormat::Xlsx);
    // The filter index is the position in the dialog's list: 0 text, 1 CSV, 2 workbook. Only the
    // last extension counts, so "messung.csv.txt" under the CSV filter is saved as text, and
    // "messung.dat" keeps its name and takes the filter's format.
    QTest::newRow("text filter, no extension") << "messung" << 0 << "messung.txt" << text;
    QTest::newRow("CSV filter, no extension") << "messung" << 1 << "messung.csv" << csv;
    QTest::newRow("workbook filter, no extension") << "messung" << 2 << "messung.xlsx" << xlsx;
    QTest::newRow(".csv under the text filter") << "messung.csv" << 0 << "messung.csv" << csv;
    QTest::newRow(".CSV in capitals") << "MESSUNG.CSV" << 0 << "MESSUNG.CSV" << csv;
    QTest::newRow(".txt under the CSV filter") << "messung.txt" << 1 << "messung.txt" << text;
    QTest::newRow(".xlsx under the text filter") << "messung.xlsx" << 0 << "messung.xlsx" << xlsx;
    QTest::newRow(".XlSx in mixed case") << "Messung.XlSx" << 1 << "Messung.XlSx" << xlsx;
    QTest::newRow(".csv under the workbook filter") << "messung.csv" << 2 << "messung.csv" << csv;
    QTest::newRow("other extension, text filter") << "messung.dat" << 0 << "messung.dat" << text;
    QTest::newRow("other extension, CSV filter") << "messung.dat" << 1 << "messung.dat" << csv;
    QTest::newRow("other extension, workbook filter")
        << "messung.dat" << 2 << "messung.dat" << xlsx;
    QTest::newRow("last extension counts") << "messung.csv.txt" << 1 << "messung.csv.txt" << text;
    QTest::newRow("last extension counts, workbook")
        << "messung.xlsx.csv" << 2 << "messung.xlsx.csv" << csv;
}

void TestSaveList::nameAndFilterChooseTheFile()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QFETCH(int, format);
    QTemporaryDir dir;
    const tMeasList list = ListOf(kTwo);
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        ChooseFilter(dialog, filter);
        dialog->selectFile(dir.filePath(typed));
        static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(SaveListWithDialog(nullptr, list, kContext));
    // The folder holds exactly the saved name, so an extension is added only when the typed name
    // has none, and nothing else is left behind.
    QCOMPARE(Entries(dir.path()), QStringList{saved});
    if (tListFormat(format) == tListFormat::Xlsx)
        CheckWorkbook(dir.filePath(saved), list);
    else
        QCOMPARE(Read(dir.filePath(saved)), tListFormat(format) == tListFormat::Csv
                                                ? ReadingListCsv(list, kContext)
                                                : ReadingListBytes(list, LocaleDecimalPoint()));
}

void TestSaveList::aFailureIsToldWithItsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("writeError"); // injected into the write, 0 for none
    QTest::addColumn<QString>("reason");
    // ENOSPC and EDQUOT both read as a full disk; EIO gets the general write-error text followed
    // by the system's text for that errno. The missing-folder rows inject nothing, because the
    // save fails before any write.
    QTest::newRow("disk full") << "ok.txt" << ENOSPC
                               << QString::fromUtf8("Der Datenträger ist voll.");
    QTest::newRow("quota exceeded")
        << "ok.txt" << EDQUOT << QString::fromUtf8("Der Datenträger ist voll.");
    QTest::newRow("no such folder")
        << "nowhere/x.txt" << 0
        << QString::fromUtf8("Den Ordner gibt es nicht, oder der Name gehört zu einem Ordner.");
    QTest::newRow("disk error") << "ok.txt" << EIO << "Schreibfehler: " + qt_error_string(EIO);
    QTest::newRow("CSV, disk full")
        << "ok.csv" << ENOSPC << QString::fromUtf8("Der Datenträger ist voll.");
    QTest::newRow("CSV, no such folder")
        << "nowhere/x.csv" << 0
        << QString::fromUtf8("Den Ordner gibt es nicht, oder der Name gehört zu einem Ordner.");
    QTest::newRow("CSV, disk error") << "ok.csv" << EIO << "Schreibfehler: " + qt_error_string(EIO);
    QTest::newRow("workbook, disk full")
        << "ok.xlsx" << ENOSPC << QString::fromUtf8("Der Datenträger ist voll.");
    QTest::newRow("workbook, no such folder")
        << "nowhere/x.xlsx" << 0
        << QString::fromUtf8("Den Ordner gibt es nicht, oder der Name gehört zu einem Ordner.");
    QTest::newRow("workbook, disk error")
        << "ok.xlsx" << EIO << "Schreibfehler: " + qt_error_string(EIO);
}

void TestSaveList::aFailureIsToldWithItsReason()
{
    QFETCH(QString, name);
    QFETCH(int, writeError);
    QFETCH(QString, reason);
    tLanguageFolder folder(0);
    QTemporaryDir& dir = folder.Dir;
    CreateMsgManager();
    // The file that was there before: the target itself, or one beside the missing folder.
    const QString oldName = name.contains(u'/') ? QStringLiteral("ok.txt") : name;
    const QString old = dir.filePath(oldName);
    Write(old, "7.00;lx;10:00:00\r\n");
    // A workbook's texts come before its save; the shipped messages files hold them.
    if (name.endsWith(QLatin1String(".xlsx"))) ListXlsxTexts();
    // Only the list's save fails: the messages file that the box fills is written after it.
    bool struck = false;
    SetSaveFaultForTesting([&](tSaveStep step) {
        // Only the first Write step gets writeError, and a value of 0 injects nothing.
        if (step != tSaveStep::Write || struck) return 0;
        struck = true;
        return writeError;
    });

    QString shown;
    OnNextModal([&](QWidget* w) {
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("message"))) shown = label->text();
        // Closes the box; if it has no label named "message", shown stays empty and the comparison
        // below fails.
        static_cast<QDialog*>(w)->done(1);
    });
    QVERIFY(!SaveListWithDialog(nullptr, ListOf(kTwo), kContext,
                                [&](QWidget*) { return dir.filePath(name); }));
    SetSaveFaultForTesting({});

    QCOMPARE(shown, "Die Liste konnte nicht gespeichert werden\n" + reason);
    QCOMPARE(Read(old), QByteArray("7.00;lx;10:00:00\r\n"));
    // The messages file is the one new entry of the folder: no temporary file is left.
    QCOMPARE(Entries(dir.path()), (QStringList{"QRXLANG.LMG", oldName}));
    QVERIFY(Read(MsgManager->FileName())
                .contains("saveErrMsg=Die Liste konnte nicht gespeichert werden"));

    FreeMsgManager();
    SetProgramPathForTesting(QString());
}

void TestSaveList::savedOnItsOwnThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text") << "list.txt";
    QTest::newRow("CSV") << "list.csv";
    QTest::newRow("workbook") << "list.xlsx";
}

// On its own thread, in pieces, the file is the one written at once; the old one is replaced
// and no temporary file stays.
void TestSaveList::savedOnItsOwnThread()
{
    QFETCH(QString, name);
    const listcases::tZoneGuard guard;
    listcases::UseZone("Europe/Berlin");
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    Write(path, "old\r\n");
    const tMeasList list = listcases::HardList();
    // The texts handed over are those for the format the path's extension selects, with the text
    // filter as fallback.
    auto* save = new tListSave(nullptr, list, tChosenFile(path), kContext,
                               ListXlsxTextsFor(ListFormatFor(path, tListFormat::Text)));
    // Finished carries the outcome as its first argument, true when the file was saved; the test
    // waits up to 60 s for it.
    QSignalSpy finished(save, &tListSave::Finished);
    save->Start(tListSave::tMode::Thread);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    if (name.endsWith(QLatin1String(".xlsx"))) {
        CheckWorkbook(path, list);
    } else {
        const QByteArray expected = name.endsWith(QLatin1String(".csv"))
                                        ? ReadingListCsv(list, kContext)
                                        : ReadingListBytes(list, LocaleDecimalPoint());
        QVERIFY(Read(path) == expected);
    }
    QCOMPARE(Entries(dir.path()), QStringList{name});
}

// A save cancelled before its end leaves the old file as it was, no temporary file and no
// box; it ends as not saved.
void TestSaveList::cancelLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << "list.csv";
    QTest::newRow("workbook") << "list.xlsx";
}

void TestSaveList::cancelLeavesTheOldFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    Write(path, "old\n");
    auto* save = new tListSave(nullptr, LongList(50000), tChosenFile(path), kContext,
                               ListXlsxTextsFor(ListFormatFor(path, tListFormat::Text)));
    QSignalSpy finished(save, &tListSave::Finished);
    // Cancelled before Start, so the worker still runs and must end by emitting Finished(false)
    // without touching the old file.
    save->Cancel();
    save->Start(tListSave::tMode::Thread);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(Read(path), QByteArray("old\n"));
    QCOMPARE(Entries(dir.path()), QStringList{name});
}

void TestSaveList::failureMidwayLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    // Counts only Write steps: 20 means the twentieth write fails, after nineteen pieces already
    // went to disk.
    QTest::addColumn<int>("failingWrite"); // the piece whose write fails
    QTest::newRow("text") << "list.txt" << 20;
    QTest::newRow("CSV") << "list.csv" << 20;
    QTest::newRow("workbook") << "list.xlsx" << 2;
}

// A long list whose pieces are made ahead of the disk: a write failing on a later piece ends
// the save with its reason, the old file as it was and no temporary file.
void TestSaveList::failureMidwayLeavesTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(int, failingWrite);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    Write(path, "old\n");
    int writes = 0;
    // Every Write step increments the counter, and only the step that reaches failingWrite returns
    // ENOSPC.
    SetSaveFaultForTesting([&](tSaveStep step) {
        return step == tSaveStep::Write && ++writes == failingWrite ? ENOSPC : 0;
    });
    const tMeasList list = LongList(100000);
    const tSaveOutcome outcome = WriteListFile(path, list, ListFormatFor(path, tListFormat::Text),
                                               kContext, u'.', ListXlsxTexts());
    // Shows the save really got as far as the chosen write, so the failure happened midway and not
    // before the first write.
    QVERIFY(writes >= failingWrite);
    SetSaveFaultForTesting({});
    // The injected ENOSPC must surface as NoSpace.
    QCOMPARE(outcome.Failure, tSaveFailure::NoSpace);
    QCOMPARE(Read(path), QByteArray("old\n"));
    QCOMPARE(Entries(dir.path()), QStringList{name});
}

// While the file is written the window holds a progress box in the user's language; its
// "Abbrechen" stops the save, and the old file stays.
void TestSaveList::progressBoxCancels()
{
    tLanguageFolder folder(0);
    CreateMsgManager();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    Write(path, "old\r\n");
    QWidget window;
    window.show();
    tHeldWrite held;
    auto* save = new tListSave(&window, LongList(50000), tChosenFile(path), kContext,
                               ListXlsxTextsFor(ListFormatFor(path, tListFormat::Text)));
    QSignalSpy finished(save, &tListSave::Finished);
    save->Start(tListSave::tMode::Thread);
    // Waits until the worker is parked at its first write, so Finished cannot have fired yet and
    // the box is shown during a save that is still running.
    held.WaitUntilWriting();
    QVERIFY(finished.isEmpty());
    save->ShowProgressBox();
    QProgressDialog* box = save->ProgressBox();
    QVERIFY(box && box->isVisible());
    // A window-modal box blocks only its parent window, not the whole application.
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->labelText().startsWith(QStringLiteral("Die Liste wird gespeichert")));
    QPushButton* cancel = box->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    // The cancel is clicked while the worker is still parked; only after Release() can the worker
    // notice it and end with false.
    cancel->click();
    held.Release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(Read(path), QByteArray("old\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("list.txt")});
    QVERIFY(!box || !box->isVisible());
    FreeMsgManager();
    SetProgramPathForTesting(QString());
}

void TestSaveList::windowSavesInTheBackground_data()
{
    QTest::addColumn<bool>("grows");
    QTest::newRow("list unchanged: saved mark") << false;
    QTest::newRow("reading listed meanwhile: no mark") << true;
}

// "Liste speichern" on a long list: the file is written while the window goes on; a second
// press meanwhile asks nothing; the journal's saved mark comes only when the file holds every
// listed reading.
void TestSaveList::windowSavesInTheBackground()
{
    QFETCH(bool, grows);
    tMeasureRig rig("502", 0, true);
    const QString path = rig.Folder.filePath(QStringLiteral("list.txt"));
    int asked = 0;
    rig.Form->SetSaveFileChooser([&](QWidget*) {
        ++asked;
        return tChosenFile(path);
    });
    // 500 rows more than kListSaveInlineRows; at this size the test expects the form to hold a
    // tListSave child while the file is written.
    rig.Session->Readings().Restore(LongList(kListSaveInlineRows + 500));
    // The file is compared later with this copy, taken before the press.
    const tMeasList snapshot = rig.List();
    QVERIFY(rig.Session->Journal()->Undecided());

    tHeldWrite held;
    rig.Press("SaveListBtn");
    held.WaitUntilWriting();
    auto* save = rig.Form->findChild<tListSave*>();
    QVERIFY(save);
    QSignalSpy finished(save, &tListSave::Finished);
    // A second press during the save must not ask for a file again, so the chooser count stays at
    // 1.
    rig.Press("SaveListBtn");
    QCOMPARE(asked, 1);
    // A reading measured during the write is not in the file, so the journal must stay undecided
    // and get no saved mark.
    if (grows) rig.Measure({"7 E0 LX"});
    held.Release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(Read(path) == ReadingListBytes(snapshot, LocaleDecimalPoint()));
    QCOMPARE(rig.Session->Journal()->Undecided(), grows);
    QCOMPARE(rig.Answers.Texts, QStringList());
}

// QTEST_MAIN creates the QApplication that the dialogs, widgets and modal event loops here need.
QTEST_MAIN(TestSaveList)
#include "test_savelist.moc"
