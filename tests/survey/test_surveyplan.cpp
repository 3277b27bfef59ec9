// Planning a survey: the grid rule of EN 12464-1 for an area's size, the requirements the
// surrounding and background areas get from the task area, and the user's task presets.
#include "survey/areatargets.h"
#include "survey/gridplan.h"
#include "survey/surveydoc.h"

#include <QtTest>
#include <cmath>

// Checks survey planning. PlanGrid turns an area's length, width and wall band into point counts,
// spacings and a first-point offset. A tSurveyDoc fills its surrounding and background areas'
// requirements from its task area, and it keeps one unit across all its areas. Task presets are
// read from tab-separated text, written back, and merged with the shipped ones. Each slot takes
// its rows from the _data slot of the same name, and no state is shared between slots.
Q_DECLARE_METATYPE(std::optional<double>)

class TestSurveyPlan : public QObject {
    Q_OBJECT
private slots:
    void gridRule_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("band");
        QTest::addColumn<double>("ruleSpacing");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("spacingX");
        QTest::addColumn<double>("spacingY");
        QTest::addColumn<double>("firstX");
        QTest::addColumn<bool>("capped");
        // p = 0.2 × 5^log10(d): 5^log10(4) = 4^log10(5) = 2.6346...
        const double p4 = 0.2 * std::pow(5.0, std::log10(4.0));
        // For the corridor, d = 3 gives p3 ≈ 0.2 × 2.155 ≈ 0.431 m. 12 / 0.431 ≈ 27.8 and 3 /
        // 0.431 ≈ 6.96 round up to 28 and 7 points, so the spacing shrinks to 12/28 ≈ 0.43 m and
        // the first centre sits half a spacing in, at 6/28.
        const double p3 = 0.2 * std::pow(5.0, std::log10(3.0));
        // With d = 10, p = 0.2 × 5^1 = 1 m, so there are 10 points a side and the first centre is
        // half a spacing from the wall.
        QTest::newRow("10 × 10 m: 10 × 10 points at 1 m")
            << 10.0 << 10.0 << 0.0 << 1.0 << 10 << 10 << 1.0 << 1.0 << 0.5 << false;
        // With d = 1, 5^0 = 1 and p = 0.2 m, giving 5 points on each 1 m side.
        QTest::newRow("1 × 1 m: 5 × 5 points at 0.2 m")
            << 1.0 << 1.0 << 0.0 << 0.2 << 5 << 5 << 0.2 << 0.2 << 0.1 << false;
        // The band comes off both walls first, leaving 4 × 3 m, so d = 4 and p ≈ 0.527 m. 7.6 and
        // 5.7 round up to 8 and 6 points, the spacing becomes 0.5 m, and the first x is the 0.5 m
        // band plus half of 0.5.
        QTest::newRow("5 × 4 m office with the 0.5 m band: 8 × 6 at 0.5 m, first at 0.75 m")
            << 5.0 << 4.0 << 0.5 << p4 << 8 << 6 << 0.5 << 0.5 << 0.75 << false;
        // Long and narrow: the shorter side decides once the longer is twice as long.
        QTest::newRow("12 × 3 m corridor: d is the 3 m side")
            << 12.0 << 3.0 << 0.0 << p3 << 28 << 7 << 12.0 / 28 << 3.0 / 7 << 6.0 / 28 << false;
        // 5.9 m is under twice 3 m, so d stays 5.9 and p ≈ 0.692 m. 8.5 and 4.3 round up to 9 and
        // 5 points, with spacings 5.9/9 and 0.6.
        QTest::newRow("just under twice as long: d is the longer side")
            << 5.9 << 3.0 << 0.0 << 0.2 * std::pow(5.0, std::log10(5.9)) << 9 << 5 << 5.9 / 9
            << 0.6 << 5.9 / 18 << false;
        // More than 50 points a side: counts capped, spacing widened.
        QTest::newRow("hall of 1000 m: p capped at 10 m, then 50 points a side")
            << 1000.0 << 800.0 << 0.0 << 10.0 << 50 << 50 << 20.0 << 16.0 << 10.0 << true;
        // Here p ≈ 13 m is cut to 10 m, yet 40 × 30 points stay within 50 a side, so Capped, which
        // marks capped counts only, is false. In the hall above, 100 × 80 points were cut to 50
        // each, widening the spacing to 20 and 16 m.
        QTest::newRow("400 × 300 m: p capped at 10 m, 40 × 30 points")
            << 400.0 << 300.0 << 0.0 << 10.0 << 40 << 30 << 10.0 << 10.0 << 5.0 << false;
        // 60 m is over twice 1.2 m, so d = 1.2 and p ≈ 0.227 m. The 264 points along are cut to 50
        // at 1.2 m, while 5.3 across rounds up to 6 at 0.2 m.
        QTest::newRow("60 × 1.2 m: more than 50 points along, capped")
            << 60.0 << 1.2 << 0.0 << 0.2 * std::pow(5.0, std::log10(1.2)) << 50 << 6 << 1.2
            << 0.2 << 0.6 << true;
    }
    void gridRule()
    {
        QFETCH(double, length);
        QFETCH(double, width);
        QFETCH(double, band);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(bool, capped);
        const tGridPlan plan = PlanGrid(length, width, band);
        QVERIFY(plan.Valid);
        QVERIFY(std::fabs(plan.RuleSpacing - [&] { QFETCH(double, ruleSpacing); return ruleSpacing; }()) < 1e-9);
        QCOMPARE(plan.Capped, capped);
        QCOMPARE(plan.Columns, columns);
        QCOMPARE(plan.Rows, rows);
        QFETCH(double, spacingX);
        QFETCH(double, spacingY);
        QFETCH(double, firstX);
        QVERIFY(std::fabs(plan.SpacingX - spacingX) < 1e-9);
        QVERIFY(std::fabs(plan.SpacingY - spacingY) < 1e-9);
        QVERIFY(std::fabs(plan.FirstX - firstX) < 1e-9);
        // The rule's spacing is exceeded only where the counts were capped.
        QCOMPARE(plan.SpacingX > plan.RuleSpacing + 1e-9 || plan.SpacingY > plan.RuleSpacing + 1e-9,
                 capped);
    }

    void noPlan_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("band");
        QTest::newRow("no length") << 0.0 << 4.0 << 0.0;
        // 1 m less 0.5 m on each side leaves no width for a point.
        QTest::newRow("1 m wide with the band: nothing left") << 5.0 << 1.0 << 0.5;
        QTest::newRow("negative band") << 5.0 << 4.0 << -0.5;
        // NaN fails every comparison, and the length must still come out as no plan.
        QTest::newRow("not a number") << std::nan("") << 4.0 << 0.0;
    }
    void noPlan()
    {
        QFETCH(double, length);
        QFETCH(double, width);
        QFETCH(double, band);
        QVERIFY(!PlanGrid(length, width, band).Valid);
    }

    void derivedTargets_data()
    {
        QTest::addColumn<double>("task");
        QTest::addColumn<double>("surrounding");
        QTest::addColumn<double>("background");
        // The surrounding requirement steps down from the task's: 750 lx and above give 500, 500
        // gives 300, 300 gives 200 and 200 gives 150. In each row the background's is a third of
        // the surrounding's.
        QTest::newRow("1000 lx") << 1000.0 << 500.0 << 500.0 / 3;
        QTest::newRow("750 lx") << 750.0 << 500.0 << 500.0 / 3;
        QTest::newRow("500 lx") << 500.0 << 300.0 << 100.0;
        // A task between steps takes the step at or below it, so 400 lx is treated as 300.
        QTest::newRow("between steps: 400 lx") << 400.0 << 200.0 << 200.0 / 3;
        QTest::newRow("300 lx") << 300.0 << 200.0 << 200.0 / 3;
        QTest::newRow("200 lx") << 200.0 << 150.0 << 50.0;
        QTest::newRow("150 lx: as the task") << 150.0 << 150.0 << 50.0;
        QTest::newRow("100 lx: as the task") << 100.0 << 100.0 << 100.0 / 3;
    }
    // Through the survey: the surrounding and background areas follow the task area's
    // requirement and maintenance factor, a general area keeps its own.
    void derivedTargets()
    {
        QFETCH(double, task);
        tSurveyDoc doc;
        tSurveySetup s;
        s.Role = tAreaRole::Task;
        s.RequiredMean = task;
        s.RequiredU0 = 0.6;
        s.MaintenanceFactor = 0.8;
        doc.EditArea(0).SetDetails(s);
        tSurveySetup other;
        other.Role = tAreaRole::Surrounding;
        // AddArea returns the new area's index. The checks below read the derived values right
        // after adding, with no ApplyDerivedTargets call.
        const int surrounding = doc.AddArea(other);
        other.Role = tAreaRole::Background;
        const int background = doc.AddArea(other);
        other.Role = tAreaRole::General;
        // The general area's own 42 lx must survive, and it gains no maintenance factor, unlike
        // the background area, which takes the task's 0.8.
        other.RequiredMean = 42;
        const int general = doc.AddArea(other);
        QCOMPARE(*doc.Area(surrounding).Setup().RequiredMean, [&] { QFETCH(double, surrounding); return surrounding; }());
        QCOMPARE(*doc.Area(surrounding).Setup().RequiredU0, 0.40);
        QVERIFY(std::fabs(*doc.Area(background).Setup().RequiredMean -
                          [&] { QFETCH(double, background); return background; }()) < 1e-9);
        QCOMPARE(*doc.Area(background).Setup().RequiredU0, 0.10);
        QCOMPARE(doc.Area(background).Setup().MaintenanceFactor, std::optional<double>(0.8));
        QCOMPARE(*doc.Area(general).Setup().RequiredMean, 42.0);
        QVERIFY(!doc.Area(general).Setup().MaintenanceFactor);

        // A changed task requirement reaches them once applied.
        s.RequiredMean = 2000;
        doc.EditArea(0).SetDetails(s);
        // The surrounding value is checked only after ApplyDerivedTargets; 2000 lx falls in the
        // top step, so it gives 500.
        doc.ApplyDerivedTargets();
        QCOMPARE(*doc.Area(surrounding).Setup().RequiredMean, 500.0);
    }

    // Every area stays in the survey's one unit (the file refuses two): an empty area takes no
    // reading in another unit than the measured areas'.
    void oneUnitForAllAreas()
    {
        tSurveyDoc doc;
        QVERIFY(doc.Accepts(1)); // nothing measured: any unit
        doc.AddArea(tSurveySetup());
        // Once area 0 holds a reading, the document takes unit 0 only, even though the still empty
        // area 1 would take unit 1 on its own.
        doc.EditArea(0).Place(500, 0, 1.0f, 0);
        QVERIFY(doc.Accepts(0));
        QVERIFY(!doc.Accepts(1));
        QVERIFY(doc.Area(1).Accepts(1)); // which the area alone would take
    }

    void presetFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<int>>("badLines");
        // Each line holds name, mean and U0 separated by tabs. Lines starting with # and blank
        // lines are skipped, a CR before the line feed is dropped, and a decimal comma as in 100,5
        // is read as a number.
        QTest::newRow("two tasks, comment and blank line")
            << QByteArray("# mine\n\nLabor\t750\t0.7\r\nLager\t100,5\t0,4\n") << "Labor Lager"
            << QList<int>();
        // Bad lines are counted from 1: a missing U0, an empty name, a mean that is not a number,
        // a zero mean and a U0 above 1. Only D survives.
        QTest::newRow("faults are named by line")
            << QByteArray("Labor\t750\n\t500\t0.6\nA\tx\t0.6\nB\t0\t0.6\nC\t500\t1.5\nD\t500\t0.6\n")
            << "D" << QList<int>{1, 2, 3, 4, 5};
        // Two lines with one name leave one preset, the later one.
        QTest::newRow("a second line of a name replaces the first")
            << QByteArray("Labor\t500\t0.6\nLabor\t750\t0.7\n") << "Labor" << QList<int>();
    }
    void presetFile()
    {
        QFETCH(QByteArray, bytes);
        const tPresetFileResult read = ReadTaskPresets(bytes);
        QStringList names;
        for (const tTaskPreset& p : read.Presets) names << p.Name;
        QTEST(names.join(u' '), "names");
        // BadLines is copied into a QList<int> so that QTEST can compare it with the column's
        // type.
        QList<int> bad(read.BadLines.begin(), read.BadLines.end());
        QTEST(bad, "badLines");
        // Written and read again, the same presets.
        QVERIFY(ReadTaskPresets(TaskPresetBytes(read.Presets)).Presets == read.Presets);
    }

    // The user's presets change shipped ones by their German name or key and add the rest.
    void mergedPresets()
    {
        const std::vector<tTaskPreset> shipped = ShippedTaskPresets();
        // Archive ends up on the shipped preset keyed taskArchivePreset, and taskCadPreset matches
        // by its key. Labor matches neither and is appended at the end, hence one more preset than
        // shipped.
        const std::vector<tTaskPreset> merged = MergedTaskPresets(
            {{QStringLiteral("Archive"), 300, 0.5, {}},
             {QStringLiteral("taskCadPreset"), 750, 0.7, {}},
             {QStringLiteral("Labor"), 1000, 0.7, {}}});
        QCOMPARE(merged.size(), shipped.size() + 1);
        const auto find = [&](const QString& key) {
            return *std::find_if(merged.begin(), merged.end(),
                                 [&](const tTaskPreset& p) { return p.Key == key; });
        };
        QCOMPARE(find(QStringLiteral("taskArchivePreset")).Mean, 300.0);
        QCOMPARE(find(QStringLiteral("taskCadPreset")).Mean, 750.0);
        // A shipped preset the user did not touch keeps its own mean.
        QCOMPARE(find(QStringLiteral("taskWritingPreset")).Mean, 500.0);
        QCOMPARE(merged.back().Name, QStringLiteral("Labor"));
    }
};

// QTEST_APPLESS_MAIN creates no application object, as these checks need no event loop or signals.
QTEST_APPLESS_MAIN(TestSurveyPlan)
#include "test_surveyplan.moc"
