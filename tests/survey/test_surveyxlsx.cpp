// The survey's workbook as a spreadsheet reads it back: each area's grid laid out as in the
// room, the points as a list with local date-times, the figures and verdicts per area and the
// record; numbers as numbers with the window's decimals, dates as dates.
#include "survey/surveydoc.h"
#include "survey/surveyfigures.h"
#include "survey/surveyxlsx.h"
#include "surveyspec.h"
#include "xlsxread.h"

#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

using tType = tXlsxCell::tType;

// Labels in English, so that a test sees which one went where.
tSurveyWorkbookTexts Texts()
{
    tSurveyWorkbookTexts t;
    t.GridSheet = QStringLiteral("Grid %1");
    t.PointsSheet = QStringLiteral("Points");
    t.FiguresSheet = QStringLiteral("Figures");
    t.RecordSheet = QStringLiteral("Record");
    // Indexed by role: the Office area, given no role, reads Room, Desk reads Task and the banded
    // area reads Surrounding.
    t.Roles = {QStringLiteral("Room"), QStringLiteral("Task"), QStringLiteral("Surrounding"),
               QStringLiteral("Background")};
    // Filled with the area's number, the area count and its name, as in Area 1 of 3: Office.
    t.AreaHead = QStringLiteral("Area %1 of %2: %3");
    t.GridNote = QStringLiteral("Values in %1");
    t.DaylightSubtracted = QStringLiteral("daylight subtracted");
    t.DaylightKept = QStringLiteral("daylight kept");
    t.Corner = QStringLiteral("y \\ x / m");
    t.Overload = QStringLiteral("OVL");
    t.Row = QStringLiteral("row");
    t.Column = QStringLiteral("col");
    t.X = QStringLiteral("x / m");
    t.Y = QStringLiteral("y / m");
    t.Value = QStringLiteral("value");
    t.Unit = QStringLiteral("unit");
    t.DateTime = QStringLiteral("date and time");
    t.UtcOffset = QStringLiteral("UTC offset");
    t.Area = QStringLiteral("area");
    t.Lit = QStringLiteral("lit");
    t.Dark = QStringLiteral("dark");
    t.Name = QStringLiteral("name");
    t.Role = QStringLiteral("role");
    t.Measured = QStringLiteral("measured");
    t.Total = QStringLiteral("points");
    t.Mean = QStringLiteral("mean");
    t.Min = QStringLiteral("min");
    t.Max = QStringLiteral("max");
    t.U0 = QStringLiteral("U0");
    t.Ud = QStringLiteral("Ud");
    t.RequiredMean = QStringLiteral("required mean");
    t.MaintenanceFactor = QStringLiteral("MF");
    t.JudgedAgainst = QStringLiteral("judged against");
    t.RequiredU0 = QStringLiteral("required U0");
    t.MeanVerdict = QStringLiteral("mean verdict");
    t.U0Verdict = QStringLiteral("U0 verdict");
    t.Met = QStringLiteral("met");
    t.NotMet = QStringLiteral("not met");
    // Filled with the measured and total counts; it stands in both verdict columns while a grid is
    // not whole.
    t.Part = QStringLiteral("%1 of %2 measured");
    t.Site = QStringLiteral("site");
    t.Room = QStringLiteral("room");
    t.Client = QStringLiteral("client");
    t.Surveyor = QStringLiteral("surveyor");
    t.Meter = QStringLiteral("meter");
    t.MeterVersion = QStringLiteral("version");
    t.Serial = QStringLiteral("serial");
    t.Calibrated = QStringLiteral("calibrated");
    t.Height = QStringLiteral("height");
    t.Temperature = QStringLiteral("temperature");
    t.Mains = QStringLiteral("mains");
    t.BurnIn = QStringLiteral("burn-in");
    t.WarmUp = QStringLiteral("warm-up");
    t.NoDaylight = QStringLiteral("no daylight");
    t.Yes = QStringLiteral("yes");
    t.No = QStringLiteral("no");
    t.FirstPoint = QStringLiteral("first point");
    t.LastPoint = QStringLiteral("last point");
    t.Notes = QStringLiteral("notes");
    return t;
}

int64_t Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    // Milliseconds since the epoch for a UTC date and time.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// The serial a spreadsheet gives a local date and time.
double Serial(const QDate& date, int h, int mi, int s, int ms)
{
    // Whole days from the spreadsheet's day zero plus the time of day as a fraction of 86400 s;
    // for example, 09:30:00.500 adds 34200.5 / 86400 ≈ 0.39584.
    return double(QDate(1899, 12, 30).daysTo(date)) +
           ((h * 60 + mi) * 60 + s + ms / 1000.0) / 86400.0;
}

// The earliest stamp in the sample, so it becomes the record's first point and the only one with
// offset +01:00.
const int64_t kWinterStamp = Utc(2026, 1, 15, 8, 30, 0, 500); // 09:30:00.500 in Berlin

// A room measured in part (an overload, an empty cell), with requirements: no verdict yet.
tSurvey Office()
{
    // Rows are split at |, OVL is an overload and - an empty cell, giving 2 × 3 cells.
    tSurvey area = SurveyOf("512.3 480 OVL | - 601.25 7"); // from 08:00:00 in Berlin
    tSurveySetup s = area.Setup();
    s.Name = QStringLiteral("Office");
    // Cell centres lie half a spacing in: x at 0.375, 1.125 and 1.875, y at 0.75 and 2.25.
    s.SpacingX = 0.75;
    s.SpacingY = 1.5;
    s.RequiredMean = 500;
    s.RequiredU0 = 0.6;
    area.SetDetails(s);
    // Cell (0,0) gets 250 ms more, so the Points sheet must keep milliseconds and show
    // 08:00:00.250.
    tSurveyCell cell = area.Cell(0, 0);
    cell.StampMs += 250;
    area.SetCell(0, cell);
    return area;
}

// A task area measured whole, a new installation: Ē 617.5 below 500 / 0.8, U0 0.84 enough.
tSurvey Desk()
{
    // The mean (600 + 650 + 700 + 520) / 4 = 617.5 falls short of 500 / 0.8 = 625, while U0 = 520
    // / 617.5 ≈ 0.84 passes 0.6.
    tSurvey area = SurveyOf("600 650 | 700 520");
    tSurveySetup s = area.Setup();
    s.Name = QStringLiteral("Desk");
    s.Role = tAreaRole::Task;
    s.RequiredMean = 500;
    s.RequiredU0 = 0.6;
    s.MaintenanceFactor = 0.8;
    area.SetDetails(s);
    tSurveyCell cell = area.Cell(1, 1);
    cell.StampMs = kWinterStamp;
    // IndexOf turns row 1, column 1 into the flat index that SetCell takes; this cell's winter
    // stamp gives Points row 9 its +01:00.
    area.SetCell(area.IndexOf(1, 1), cell);
    return area;
}

// The daylight pass, a wall band, no name and no requirement: lit minus dark where both were
// measured, an overload of the dark reading, a lit reading whose dark one is missing.
tSurvey Daylight()
{
    // With the 0.5 m band the centres read x 1 and 2; cell (1,1) is left empty.
    tSurvey area = SurveyOf("600 650 | 700 -");
    tSurveySetup s = area.Setup();
    s.Role = tAreaRole::Surrounding;
    s.Band = 0.5;
    s.SubtractDaylight = true;
    area.SetDetails(s);
    // For cell 0, lit 600 minus dark 120.5 gives 479.5 in both the grid and the points.
    tSurveyCell cell = area.Cell(0, 0);
    cell.DarkState = tSurveyCell::tState::Measured;
    cell.DarkValue = 120.5f;
    // Dark readings are stamped an hour after their lit ones, so the latest dark one becomes the
    // record's last point.
    cell.DarkStampMs = cell.StampMs + 3600000;
    area.SetCell(0, cell);
    // Cell 1's dark reading overloaded, so its grid cell shows OVL and it gets no point line. Cell
    // 2, lit 700, has no dark reading at all and stays blank.
    cell = area.Cell(0, 1);
    cell.DarkState = tSurveyCell::tState::Overload;
    cell.DarkStampMs = cell.StampMs + 3600000;
    area.SetCell(1, cell);
    return area;
}

tSurveyDoc Sample()
{
    tSurveyDoc doc;
    // The three areas in sheet order, with area 0 active.
    doc.SetAreas({Office(), Desk(), Daylight()}, 0);
    tSurveyRecord& r = doc.Record;
    r.Site = QString::fromUtf8("Müller GmbH, Hauptstraße 1");
    r.Room = QStringLiteral("2.14");
    r.Client = QStringLiteral("Stadt Kassel");
    r.Surveyor = QStringLiteral("A. Weber");
    r.MeterModel = QStringLiteral("ORBITEL 7718 C / USB");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("77180412");
    r.CalibrationDate = QDate(2026, 3, 2);
    // Mains is left unset, so its record row shows a blank value beside the unit.
    r.HeightM = 0.75;
    r.TemperatureC = 21.5;
    r.WarmUpMinutes = 20;
    r.DaylightExcluded = true;
    // The line feed inside the notes must reach the cell unchanged.
    r.Notes = QStringLiteral("Jalousien offen.\nZweite Zeile.");
    return doc;
}

// What a cell should hold: a number ("n:512.3"), a text ("t:OVL") or nothing ("").
void CheckCell(const tXlsxReadSheet& sheet, int row, int col, const QString& expected,
               const QString& format = QString())
{
    const tXlsxCell cell = sheet.Cell(row, col);
    const QString where = sheet.Name + u'!' + CellReference(row, col);
    // An empty expectation means a blank cell, t: means a text, and anything else means a number,
    // compared after the two-character prefix.
    if (expected.isEmpty()) {
        QVERIFY2(cell.Type == tType::Blank, qPrintable(where + QStringLiteral(" not blank")));
        return;
    }
    if (expected.startsWith(u't')) {
        QVERIFY2(cell.Type == tType::String, qPrintable(where + QStringLiteral(" no text")));
        QCOMPARE(cell.Text, expected.mid(2));
        return;
    }
    QVERIFY2(cell.Type == tType::Number, qPrintable(where + QStringLiteral(" no number")));
    // Readings as the meter gave them, 512.3, not the float's 512.29998779296875.
    QCOMPARE(cell.Number, expected.mid(2).toDouble());
    if (!format.isEmpty()) QCOMPARE(cell.FormatCode, format);
    // A plain number here; date-time cells go through CheckDateTime instead.
    QVERIFY(!cell.Date);
}

// A figure to the readings' precision.
void CheckFigure(const tXlsxCell& cell, double expected)
{
    QCOMPARE(cell.Type, tType::Number);
    // Compared as float, the readings' own precision, so rounding in the double figures below
    // float precision does not count.
    QCOMPARE(float(cell.Number), float(expected));
    QCOMPARE(cell.FormatCode, QStringLiteral("0.00"));
}

void CheckDateTime(const tXlsxCell& cell, double serial)
{
    QCOMPARE(cell.Type, tType::Number);
    QVERIFY(cell.Date);
    // The tolerance is half a millisecond expressed in days: 0.5 / 86400000.
    QVERIFY2(
        std::fabs(cell.Number - serial) < 0.5 / 86400000.0,
        qPrintable(
            QStringLiteral("%1, not %2").arg(cell.Number, 0, 'f', 10).arg(serial, 0, 'f', 10)));
}

} // namespace

class TestSurveyXlsx : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Berlin time is set and tzset called before the workbook is made, so the local times and
        // offsets (+01:00 in winter, +02:00 in summer) do not depend on the machine.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QByteArray bytes;
        // The workbook is made and read back once; every slot checks the parsed FBook.
        QVERIFY(SurveyWorkbook(Sample(), Texts(), bytes));
        FBook = ReadXlsx(bytes);
        QVERIFY2(FBook.Ok(), qPrintable(FBook.Error));
    }

    // Per area its grid, named by number and name (an unnamed area by its role); the header
    // rows stay in view.
    void sheets()
    {
        // Each grid sheet is named Grid with the area's number plus its name; the unnamed third
        // area takes its role's text.
        QCOMPARE(FBook.Names(), (QStringList{"Grid 1 Office", "Grid 2 Desk", "Grid 3 Surrounding",
                                             "Points", "Figures", "Record"}));
        // Only the Record sheet has no frozen header row.
        for (const tXlsxReadSheet& sheet : FBook.Sheets)
            QCOMPARE(sheet.HeaderFrozen, sheet.Name != QLatin1String("Record"));
    }

    // Rows from 1 as the reader counts them: the x heading in row 1, the grid's row r in r + 1.
    void grid_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells"); // columns A, B, ...
        QTest::newRow("x of the cell centres")
            << "Grid 1 Office" << 1 << QStringList{"t:y \\ x / m", "n:0.375", "n:1.125", "n:1.875"};
        QTest::newRow("first row: y, values, an overload")
            << "Grid 1 Office" << 2 << QStringList{"n:0.75", "n:512.3", "n:480", "t:OVL"};
        // Column A holds the row's y, 2.25; the fifth column lies past the three-cell grid and
        // must be blank too.
        QTest::newRow("second row: an empty cell stays blank")
            << "Grid 1 Office" << 3 << QStringList{"n:2.25", "", "n:601.25", "n:7", ""};
        // Row 4 stays empty below the two grid rows, and the notes start in row 5.
        QTest::newRow("below the grid: what it is")
            << "Grid 1 Office" << 5 << QStringList{"t:Area 1 of 3: Office"};
        QTest::newRow("its unit") << "Grid 1 Office" << 6 << QStringList{"t:Values in lx"};
        QTest::newRow("without the daylight pass")
            << "Grid 1 Office" << 7 << QStringList{"t:daylight kept"};
        // This grid has only two columns, so D is blank.
        QTest::newRow("centres past the wall band")
            << "Grid 3 Surrounding" << 1 << QStringList{"t:y \\ x / m", "n:1", "n:2", ""};
        QTest::newRow("lit minus dark; the dark pass overloaded")
            << "Grid 3 Surrounding" << 2 << QStringList{"n:1", "n:479.5", "t:OVL"};
        // Column C lies past this two-column grid.
        QTest::newRow("a lit reading without its dark one counts for nothing")
            << "Grid 3 Surrounding" << 3 << QStringList{"n:2", "", ""};
        QTest::newRow("daylight note")
            << "Grid 3 Surrounding" << 7 << QStringList{"t:daylight subtracted"};
    }
    void grid()
    {
        QFETCH(QString, sheet);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        const tXlsxReadSheet* s = FBook.Sheet(sheet);
        QVERIFY(s);
        for (int col = 0; col < cells.size(); ++col) {
            // Values with the window's two decimals; positions as they are.
            const bool value = row > 1 && col > 0;
            CheckCell(*s, row, col + 1, cells[col], value ? QStringLiteral("0.00") : "General");
        }
    }

    // One line per cell holding a value, area by area, row by row; the time local, its offset
    // beside it.
    void points_data()
    {
        QTest::addColumn<int>("row");
        // The columns are row, column, x, y, value, unit, date-time, UTC offset, area number, lit
        // and dark. The date-time at index 6 is checked on its own as a date.
        QTest::addColumn<QStringList>("cells"); // row .. utc_offset, area, lit, dark
        QTest::addColumn<double>("serial");
        const QDate summer(2026, 6, 1);
        // Office cell (0,0) has no daylight pass, so lit equals the value and dark is blank.
        QTest::newRow("first") << 2 << QStringList{"n:1",     "n:1",     "n:0.375", "n:0.75",
                                                   "n:512.3", "t:lx",    "",        "t:+02:00",
                                                   "n:1",     "n:512.3", ""}
                               << Serial(summer, 8, 0, 0, 250);
        // Sheet row 3 holds 480, and the overload and the empty cell get no line, so 601.25 comes
        // next, stamped four seconds after the first cell.
        QTest::newRow("past the empty cell")
            << 4 << QStringList{"n:2", "n:2",      "n:1.125", "n:2.25",   "n:601.25", "t:lx",
                                "",    "t:+02:00", "n:1",     "n:601.25", ""}
            << Serial(summer, 8, 0, 4, 0);
        // Desk's last cell lands in row 9, after Office's four points and Desk's first three, and
        // carries the winter stamp.
        QTest::newRow("in winter")
            << 9 << QStringList{"n:2", "n:2",      "n:1.5", "n:1.5", "n:520", "t:lx",
                                "",    "t:+01:00", "n:2",   "n:520", ""}
            << Serial(QDate(2026, 1, 15), 9, 30, 0, 500);
        // The daylight area's one line has value 600 − 120.5 and is timed by the lit reading, not
        // by the dark one an hour later.
        QTest::newRow("lit minus dark")
            << 10 << QStringList{"n:1", "n:1",      "n:1", "n:1",   "n:479.5", "t:lx",
                                 "",    "t:+02:00", "n:3", "n:600", "n:120.5"}
            << Serial(summer, 8, 0, 0, 0);
    }
    void points()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        QFETCH(double, serial);
        const tXlsxReadSheet* s = FBook.Sheet(QStringLiteral("Points"));
        QVERIFY(s);
        QCOMPARE(s->Cell(1, 7).Text, QStringLiteral("date and time"));
        // Nine points: Office's four values, Desk's four and one daylight cell. Overloads and lit
        // readings without a dark one are left out.
        QCOMPARE(s->LastRow, 10); // the header and 4 + 4 + 1 points
        for (int col = 0; col < cells.size(); ++col)
            if (col != 6) CheckCell(*s, row, col + 1, cells[col]);
        CheckDateTime(s->Cell(row, 7), serial);
        QCOMPARE(s->Cell(row, 5).FormatCode, QStringLiteral("0.00"));
    }

    // The figures of surveyfigures.h; a verdict only for a requirement and a whole grid.
    void figures_data()
    {
        QTest::addColumn<int>("area");
        // Columns A to F hold number, name, role, unit, measured and total cells, and G to K hold
        // mean, min, max, U0 and Ud. From L on come the requirement and the verdicts.
        QTest::addColumn<QStringList>("cells");    // area .. total
        QTest::addColumn<QStringList>("required"); // required mean .. verdicts
        // With no maintenance factor, judged against equals the required 500. Only 4 of 6 cells
        // hold values, so both verdicts give way to the part text.
        QTest::newRow("measured in part")
            << 0 << QStringList{"n:1", "t:Office", "t:Room", "t:lx", "n:4", "n:6"}
            << QStringList{"n:500", "", "n:500", "n:0.6", "t:4 of 6 measured", "t:4 of 6 measured"};
        // 625 is 500 / 0.8.
        QTest::newRow("whole, a new installation")
            << 1 << QStringList{"n:2", "t:Desk", "t:Task", "t:lx", "n:4", "n:4"}
            << QStringList{"n:500", "n:0.8", "n:625", "n:0.6", "t:not met", "t:met"};
        // Only cell 0 counts, 1 of 4, and with no requirement every column from L on is blank.
        QTest::newRow("no requirement")
            << 2 << QStringList{"n:3", "t:Surrounding", "t:Surrounding", "t:lx", "n:1", "n:4"}
            << QStringList{"", "", "", "", "", ""};
    }
    void figures()
    {
        QFETCH(int, area);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, required);
        const tXlsxReadSheet* s = FBook.Sheet(QStringLiteral("Figures"));
        QVERIFY(s);
        // Row 1 is the header, so area 0 sits in row 2.
        const int row = area + 2;
        for (int col = 0; col < cells.size(); ++col)
            CheckCell(*s, row, col + 1, cells[col]);
        // The expected figures come from SurveyFigures on a fresh sample, so the sheet is checked
        // against the same calculation rather than against fixed numbers.
        const tSurveyFigures f = SurveyFigures(Sample().Area(area));
        const double figures[] = {f.Mean, f.Min, f.Max, *f.U0, *f.Ud};
        for (int col = 0; col < 5; ++col)
            CheckFigure(s->Cell(row, col + 7), figures[col]);
        for (int col = 0; col < required.size(); ++col)
            CheckCell(*s, row, col + 12, required[col]);
    }

    void record_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells"); // label, value, unit
        QTest::newRow("text") << 1
                              << QStringList{"t:site",
                                             QString::fromUtf8("t:Müller GmbH, Hauptstraße 1"), ""};
        // The all-digit serial must stay text rather than become a number.
        QTest::newRow("typed serial stays text") << 7 << QStringList{"t:serial", "t:77180412", ""};
        QTest::newRow("height") << 9 << QStringList{"t:height", "n:0.75", "t:m"};
        QTest::newRow("temperature") << 10 << QStringList{"t:temperature", "n:21.5", "t:°C"};
        // No mains voltage is given, so the value is blank while the unit stays.
        QTest::newRow("mains not given") << 11 << QStringList{"t:mains", "", "t:V"};
        QTest::newRow("warm-up") << 13 << QStringList{"t:warm-up", "n:20", "t:min"};
        // DaylightExcluded is true, which shows as the yes text.
        QTest::newRow("daylight") << 14 << QStringList{"t:no daylight", "t:yes", ""};
        QTest::newRow("notes as typed")
            << 17 << QStringList{"t:notes", "t:Jalousien offen.\nZweite Zeile.", ""};
    }
    void record()
    {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        const tXlsxReadSheet* s = FBook.Sheet(QStringLiteral("Record"));
        QVERIFY(s);
        for (int col = 0; col < cells.size(); ++col)
            CheckCell(*s, row, col + 1, cells[col]);
        // Labels in column A are bold.
        QVERIFY(s->Cell(row, 1).Bold);
    }

    // The calibration day as a date, the first point (in winter) and the last as date-times.
    void recordDates()
    {
        const tXlsxReadSheet* s = FBook.Sheet(QStringLiteral("Record"));
        QVERIFY(s);
        QCOMPARE(s->Cell(8, 1).Text, QStringLiteral("calibrated"));
        // The calibration day is a date-time at midnight, formatted as a date only.
        CheckDateTime(s->Cell(8, 2), Serial(QDate(2026, 3, 2), 0, 0, 0, 0));
        QCOMPARE(s->Cell(8, 2).FormatCode, QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(s->Cell(15, 1).Text, QStringLiteral("first point"));
        // The first point is Desk's winter stamp, the earliest of all.
        CheckDateTime(s->Cell(15, 2), Serial(QDate(2026, 1, 15), 9, 30, 0, 500));
        QCOMPARE(s->Cell(15, 3).Text, QStringLiteral("+01:00"));
        // The last point is the latest dark reading: the daylight area's cell 1, lit at 08:00:01
        // summer time, plus an hour.
        CheckDateTime(s->Cell(16, 2), Serial(QDate(2026, 6, 1), 9, 0, 1, 0)); // a dark reading
        QCOMPARE(s->Cell(16, 3).Text, QStringLiteral("+02:00"));
    }

private:
    // Filled once in initTestCase and only read afterwards.
    tXlsxRead FBook;
};

// Creates a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestSurveyXlsx)
#include "test_surveyxlsx.moc"
