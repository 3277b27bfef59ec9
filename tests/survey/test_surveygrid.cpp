// The survey grid: its figures and the requirements, the serpentine walk with re-measuring
// and skipping, and where readings from the meter's memory go.
#include "surveyspec.h"
#include "survey/surveyfigures.h"

#include <QtTest>
#include <cmath>

// Exercises tSurvey's walk and the figures SurveyFigures computes from it, all on small grids
// built by SurveyOf from text and read back with SpecOf and CellText, which prints a cell as
// "row,column" counted from 0, or "none". Requirements are changed by copying Setup, editing the
// copy and handing it back with SetDetails. Place stores a reading at the current cell and moves
// along the serpentine walk to the next cell still lacking a value in the active pass. Skip moves
// on without one, and PlaceOverload marks the cell and stays. The metatypes let the optional
// values serve as data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Named empty optionals keep the data rows readable: no figure, no verdict.
constexpr std::optional<double> kNone;
constexpr std::optional<bool> kNoVerdict;

// Equal when both are empty, or both are set and less than 1e-9 apart, since a ratio computed in
// the code need not match 500.0 / 575 to the last bit.
bool Near(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || std::fabs(*a - *b) < 1e-9);
}

} // namespace

class TestSurveyGrid : public QObject {
    Q_OBJECT
private slots:
    // As the rows show, u0 is min / mean and ud is min / max. For 500 600 | 550 650 the mean is
    // 575, so u0 = 500 / 575 ≈ 0.87 and ud = 500 / 650 ≈ 0.77.
    void figures_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<std::optional<double>>("requiredMean");
        QTest::addColumn<std::optional<double>>("requiredU0");
        QTest::addColumn<int>("measured");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<std::optional<double>>("u0");
        QTest::addColumn<std::optional<double>>("ud");
        QTest::addColumn<std::optional<bool>>("meanMet");
        QTest::addColumn<std::optional<bool>>("u0Met");
        using D = std::optional<double>;
        using B = std::optional<bool>;
        QTest::newRow("nothing measured: no figures, no verdicts")
            << "- - | - -" << D(500) << D(0.6) << 0 << 0.0 << 0.0 << 0.0 << kNone << kNone
            << kNoVerdict << kNoVerdict;
        QTest::newRow("office task area met")
            << "500 600 | 550 650" << D(500) << D(0.6) << 4 << 575.0 << 500.0 << 650.0
            << D(500.0 / 575) << D(500.0 / 650) << B(true) << B(true);
        QTest::newRow("average met, uniformity not")
            << "200 900 | 800 900" << D(500) << D(0.6) << 4 << 700.0 << 200.0 << 900.0
            << D(200.0 / 700) << D(200.0 / 900) << B(true) << B(false);
        QTest::newRow("average not met, uniformity met")
            << "400 420 | 410 450" << D(500) << D(0.6) << 4 << 420.0 << 400.0 << 450.0
            << D(400.0 / 420) << D(400.0 / 450) << B(false) << B(true);
        // A figure equal to its requirement meets it, so the check is "at least".
        QTest::newRow("equal to the requirement is met")
            << "500 500" << D(500) << D(1.0) << 2 << 500.0 << 500.0 << 500.0 << D(1.0) << D(1.0)
            << B(true) << B(true);
        QTest::newRow("no requirements, no verdicts")
            << "100 300" << kNone << kNone << 2 << 200.0 << 100.0 << 300.0 << D(0.5)
            << D(1.0 / 3) << kNoVerdict << kNoVerdict;
        // Figures of what was measured, but no verdict while cells are missing.
        QTest::newRow("overload and empty cells are not measured")
            << "300 OVL | - 900" << D(100) << D(0.6) << 2 << 600.0 << 300.0 << 900.0 << D(0.5)
            << D(1.0 / 3) << kNoVerdict << kNoVerdict;
        // With a mean of 0, min / mean has no value, so there is neither a u0 nor a u0 verdict,
        // while the mean of 0 still fails 10.
        QTest::newRow("darkness: uniformity has no meaning")
            << "0 0 | 0 0" << D(10) << D(0.4) << 4 << 0.0 << 0.0 << 0.0 << kNone << kNone
            << B(false) << kNoVerdict;
    }
    void figures()
    {
        QFETCH(QString, grid);
        QFETCH(std::optional<double>, requiredMean);
        QFETCH(std::optional<double>, requiredU0);
        tSurvey survey = SurveyOf(grid);
        tSurveySetup setup = survey.Setup();
        setup.RequiredMean = requiredMean;
        setup.RequiredU0 = requiredU0;
        survey.SetDetails(setup);

        const tSurveyFigures f = SurveyFigures(survey);
        QTEST(f.Measured, "measured");
        // Total counts every cell of the grid, measured or not.
        QCOMPARE(f.Total, survey.CellCount());
        QTEST(f.Mean, "mean");
        QTEST(f.Min, "min");
        QTEST(f.Max, "max");
        QFETCH(std::optional<double>, u0);
        QFETCH(std::optional<double>, ud);
        QVERIFY(Near(f.U0, u0));
        QVERIFY(Near(f.Ud, ud));
        QTEST(f.MeanMet, "meanMet");
        QTEST(f.U0Met, "u0Met");
    }

    // The daylight pass: a cell counts with lit minus dark once it has both readings (never
    // below 0); a new installation is judged against its design value Ēm / maintenance factor.
    void daylightAndDesignValue_data()
    {
        QTest::addColumn<QString>("lit");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<std::optional<double>>("maintenanceFactor");
        QTest::addColumn<int>("measured");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("target");
        QTest::addColumn<std::optional<bool>>("meanMet");
        using D = std::optional<double>;
        using B = std::optional<bool>;
        QTest::newRow("no daylight pass, maintained")
            << "600 500" << "" << kNone << 2 << 550.0 << 500.0 << B(true);
        // The target is 500 / 0.8 = 625, and 550 falls short.
        QTest::newRow("new installation: 550 is below 500 / 0.8")
            << "600 500" << "" << D(0.8) << 2 << 550.0 << 625.0 << B(false);
        // (900 − 300 + 800 − 250) / 2 = 575.
        QTest::newRow("daylight subtracted")
            << "900 800" << "300 250" << kNone << 2 << 575.0 << 500.0 << B(true);
        // (450 + 450) / 2 = 450.
        QTest::newRow("daylight subtracted, now too little")
            << "700 650" << "250 200" << kNone << 2 << 450.0 << 500.0 << B(false);
        // Only the first cell has both readings, so the mean is 900 − 300 = 600, and with a cell
        // missing there is no verdict.
        QTest::newRow("dark reading missing: no value, no verdict")
            << "900 800" << "300 -" << kNone << 1 << 600.0 << 500.0 << kNoVerdict;
        QTest::newRow("dark overload: measured again")
            << "900 800" << "300 OVL" << kNone << 1 << 600.0 << 500.0 << kNoVerdict;
        // 400 − 450 is held at 0 and 800 − 300 = 500, so the mean is 250.
        QTest::newRow("daylight rose between the two: 0, not negative")
            << "400 800" << "450 300" << kNone << 2 << 250.0 << 500.0 << B(false);
    }
    void daylightAndDesignValue()
    {
        QFETCH(QString, lit);
        QFETCH(QString, dark);
        QFETCH(std::optional<double>, maintenanceFactor);
        tSurvey survey = SurveyOf(lit);
        tSurveySetup setup = survey.Setup();
        setup.RequiredMean = 500;
        setup.MaintenanceFactor = maintenanceFactor;
        survey.SetDetails(setup);
        if (!dark.isEmpty()) {
            survey.SetPass(tSurveyPass::Dark);
            // Switching to the dark pass turns the subtraction on and restarts the walk at the
            // first cell.
            QVERIFY(survey.Setup().SubtractDaylight);
            QCOMPARE(survey.Current(), 0);
            for (const QString& reading : dark.split(u' ')) {
                // An overload stays current, so the walk is moved on by hand; the dark spec lists
                // exactly one reading per cell.
                if (reading == QLatin1String("-")) survey.Skip();
                else if (reading == QLatin1String("OVL")) survey.PlaceOverload(0, 0), survey.Skip();
                else survey.Place(reading.toFloat(), 0, 1.0f, 0);
            }
            // The lit readings stay as they were.
            QCOMPARE(SpecOf(survey), lit);
        }
        const tSurveyFigures f = SurveyFigures(survey);
        QTEST(f.Measured, "measured");
        QTEST(f.Mean, "mean");
        // TargetMean is set here because every row requires 500; the lambda fetches the column
        // inside the expression.
        QCOMPARE(*f.TargetMean, [&] { QFETCH(double, target); return target; }());
        QTEST(f.MeanMet, "meanMet");
    }

    // The dark pass walks the cells without a dark reading, whatever their lit state, and the
    // lit pass comes back to the cells without a lit one.
    void passesWalkTheirOwnCells()
    {
        // Row 1 column 2 lacks a lit reading.
        tSurvey survey = SurveyOf("100 - | 300 400");
        survey.SetPass(tSurveyPass::Dark);
        // The dark pass fills the first two cells in walk order, the one without a lit value
        // included, and then moves to row 2 column 2.
        survey.Place(10, 0, 1.0f, 0);
        survey.Place(20, 0, 1.0f, 0);
        QCOMPARE(CellText(survey, survey.Current()), QStringLiteral("1,1"));
        survey.SetPass(tSurveyPass::Lit);
        // Back in the lit pass, the only cell without a lit reading becomes current.
        QCOMPARE(CellText(survey, survey.Current()), QStringLiteral("0,1"));
        survey.Place(200, 0, 1.0f, 0);
        // After 200 no cell lacks a lit reading, so there is no current cell, though the lower row
        // still lacks dark ones.
        QCOMPARE(survey.Current(), -1);
        QCOMPARE(survey.Cell(0, 1).DarkValue, 20.0f);
        QCOMPARE(survey.MeasuredCount(), 2); // both readings in two cells
        QVERIFY(!survey.Complete());
    }

    void serpentineWalk_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("walk");
        QTest::newRow("one cell") << 1 << 1 << "0,0 none";
        QTest::newRow("one row") << 1 << 4 << "0,0 0,1 0,2 0,3 none";
        QTest::newRow("one column") << 3 << 1 << "0,0 1,0 2,0 none";
        // The second row runs back from the last column, so the walk never jumps across the grid.
        QTest::newRow("back in the second row") << 2 << 3 << "0,0 0,1 0,2 1,2 1,1 1,0 none";
        QTest::newRow("forth again in the third")
            << 3 << 2 << "0,0 0,1 1,1 1,0 2,0 2,1 none";
    }
    // The current cell before each reading, and none once every cell holds a value.
    void serpentineWalk()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        tSurveySetup setup;
        setup.Rows = rows;
        setup.Columns = columns;
        tSurvey survey(setup);
        QStringList walk;
        // Records the current cell before each reading; the entry after the loop must be "none".
        for (int i = 0; i < rows * columns; ++i) {
            walk << CellText(survey, survey.Current());
            survey.Place(100.0f + i, 0, 1.0f, 0);
        }
        walk << CellText(survey, survey.Current());
        QTEST(walk.join(u' '), "walk");
        QCOMPARE(survey.MeasuredCount(), rows * columns);
        // The walk's order and the position of each cell on it agree.
        for (int i = 0; i < survey.CellCount(); ++i) QCOMPARE(survey.AtOrder(survey.OrderOf(i)), i);
    }

    // A clicked cell is measured again; the reading replaces its value and the walk goes on
    // where values are missing, never over a measured cell.
    void remeasureAndSkip()
    {
        tSurvey survey = SurveyOf("- - - | - - -");
        survey.Place(1, 0, 1.0f, 0); // 0,0
        survey.Skip();                // 0,1 stays empty
        // The skipped cell is passed over, and row 0 column 2 comes next.
        QCOMPARE(CellText(survey, survey.Current()), QStringLiteral("0,2"));
        // These fill 0,2, then 1,2, 1,1 and 1,0 in turn, which is why the second row reads
        // backwards.
        for (float v : {3.0f, 4.0f, 5.0f, 6.0f}) survey.Place(v, 0, 1.0f, 0);
        QCOMPARE(SpecOf(survey), QStringLiteral("1 - 3 | 6 5 4"));
        // After the last cell of the walk the skipped one comes back.
        QCOMPARE(CellText(survey, survey.Current()), QStringLiteral("0,1"));
        survey.Place(2, 0, 1.0f, 0);
        QCOMPARE(survey.Current(), -1);

        // Making a measured cell current by hand lets the next reading replace its value, factor
        // and time stamp.
        survey.SetCurrent(survey.IndexOf(1, 1));
        survey.Place(50, 0, 0.5f, 7);
        QCOMPARE(SpecOf(survey), QStringLiteral("1 2 3 | 6 50 4"));
        QCOMPARE(survey.Cell(1, 1).Factor, 0.5f);
        QCOMPARE(survey.Cell(1, 1).StampMs, int64_t(7));
        // With every cell measured, the walk has nowhere to go.
        QCOMPARE(survey.Current(), -1);
        survey.Skip(); // nothing to skip to
        QCOMPARE(survey.Current(), -1);
    }

    // An overload marks the cell, which holds no value and stays current for the next try;
    // skipping leaves it marked.
    void overloadStaysCurrent()
    {
        tSurvey survey = SurveyOf("- - -");
        survey.Place(10, 0, 1.0f, 0);
        survey.PlaceOverload(0, 0);
        QCOMPARE(SpecOf(survey), QStringLiteral("10 OVL -"));
        QCOMPARE(CellText(survey, survey.Current()), QStringLiteral("0,1"));
        // The overload is not counted as measured.
        QCOMPARE(survey.MeasuredCount(), 1);
        // The next reading lands on the overloaded cell, which was still current.
        survey.Place(20, 0, 1.0f, 0);
        QCOMPARE(SpecOf(survey), QStringLiteral("10 20 -"));
    }

    // The first value sets the unit; another unit is refused while values are there.
    void unitOfTheFirstValue()
    {
        tSurvey survey = SurveyOf("- -");
        // With no values yet, any unit is accepted.
        QVERIFY(survey.Accepts(2));
        survey.Place(10, 1, 1.0f, 0);
        QCOMPARE(survey.Setup().Unit, uint8_t(1));
        // Once a value in unit 1 exists, unit 0 is refused.
        QVERIFY(!survey.Accepts(0));
        // A reading in the refused unit is dropped, leaving the grid as it was.
        survey.Place(20, 0, 1.0f, 0);
        QCOMPARE(SpecOf(survey), QStringLiteral("10 -"));
        // Stored readings in the refused unit place nothing and return 0.
        QCOMPARE(survey.PlaceStored({1, 2}, 0, 0), 0);
    }

    // Stored readings follow the walk from the current cell over cells without a value, empty or
    // overloaded, and never go back before the current cell. From 0,0 in a 2 × 3 grid the walk is
    // 0,0 0,1 0,2 1,2 1,1 1,0, so four readings fill the first row and 1,2, leaving 1,1 current.
    void memoryPlacing_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("placed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("currentAfter");
        QTest::newRow("empty grid from the first cell")
            << "- - - | - - -" << "0,0" << 4 << 4 << "1 2 3 | - - 4" << "1,1";
        QTest::newRow("the walk's order, round the row end")
            << "- - - | - - -" << "0,2" << 2 << 2 << "- - 1 | - - 2" << "1,1";
        QTest::newRow("measured cells keep their values")
            << "- 99 - | - 98 -" << "0,0" << 3 << 3 << "1 99 2 | - 98 3" << "1,0";
        QTest::newRow("overloaded cells take a value")
            << "OVL - | - -" << "0,0" << 1 << 1 << "1 - | - -" << "0,1";
        // From 1,1 only 1,1 and 1,0 remain on the walk, so 2 of 5 fit; afterwards the first empty
        // cell, 0,0, is current.
        QTest::newRow("more readings than room: the rest is left")
            << "- - | - -" << "1,1" << 5 << 2 << "- - | 2 1" << "0,0";
        // 1,1 holds 9 and only 1,0 follows it, so one reading fits.
        QTest::newRow("no way back to the cells before the current one")
            << "- - | - 9" << "1,1" << 3 << 1 << "- - | 1 9" << "0,0";
        QTest::newRow("full grid: nothing") << "1 2" << "none" << 2 << 0 << "1 2" << "none";
    }
    void memoryPlacing()
    {
        QFETCH(QString, grid);
        QFETCH(QString, current);
        QFETCH(int, count);
        tSurvey survey = SurveyOf(grid);
        // Cleared first, so that the "none" row leaves no current cell.
        survey.SetCurrent(-1);
        for (int i = 0; i < survey.CellCount(); ++i)
            if (CellText(survey, i) == current) survey.SetCurrent(i);
        std::vector<float> values;
        for (int i = 1; i <= count; ++i) values.push_back(float(i));

        // PlaceableFromCurrent must predict the count PlaceStored then places; both are checked
        // against the same column.
        QTEST(survey.PlaceableFromCurrent(count), "placed");
        QTEST(survey.PlaceStored(values, 0, 5), "placed");
        QTEST(SpecOf(survey), "after");
        QTEST(CellText(survey, survey.Current()), "currentAfter");
    }

    void layAnew()
    {
        tSurvey survey = SurveyOf("1 2 | 3 4");
        // Laying a new grid clears every value and starts the walk at the first cell. Out-of-range
        // counts are clamped: 60 columns to kSurveyMaxCount, 0 rows to kSurveyMinCount.
        survey.Lay(3, 60);
        QCOMPARE(survey.Rows(), 3);
        QCOMPARE(survey.Columns(), kSurveyMaxCount);
        QCOMPARE(survey.MeasuredCount(), 0);
        QCOMPARE(survey.Current(), 0);
        survey.Lay(0, 2);
        QCOMPARE(survey.Rows(), kSurveyMinCount);
    }

    void setupChecks_data()
    {
        // A spacing and a required mean must be positive, but a spacing of 2000 m is refused where
        // a mean of 2000 is not. A required u0 may be at most 1. Not a number and infinity fail
        // all three checks.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("spacing");
        QTest::addColumn<bool>("mean");
        QTest::addColumn<bool>("u0");
        QTest::newRow("zero") << 0.0 << false << false << false;
        QTest::newRow("negative") << -1.0 << false << false << false;
        QTest::newRow("small") << 0.05 << true << true << true;
        QTest::newRow("one") << 1.0 << true << true << true;
        QTest::newRow("above one") << 1.5 << true << true << false;
        QTest::newRow("two kilometres") << 2000.0 << false << true << false;
        QTest::newRow("not a number") << std::nan("") << false << false << false;
        QTest::newRow("infinite") << HUGE_VAL << false << false << false;
    }
    void setupChecks()
    {
        QFETCH(double, value);
        QTEST(ValidSpacing(value), "spacing");
        QTEST(ValidRequiredMean(value), "mean");
        QTEST(ValidRequiredU0(value), "u0");
    }
};

QTEST_APPLESS_MAIN(TestSurveyGrid)
#include "test_surveygrid.moc"
