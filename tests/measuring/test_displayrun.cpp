// The display measurement's run: the steps of a plan, taking, going back and skipping, the
// warm-up and readings taken cold, the figures of a simulated display, and the CSV file.
#include "measuring/displayrun.h"

#include "common/unit.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// One reading offered to Take, with the answer Take must give.
struct tOffer {
    float Value;
    uint8_t Unit;
    tNineTake Expect;
};

// A BT.1886 display of 200 cd/m² and black 0.2, a little darker away from its centre.
double DisplayLuminance(const tDisplayScene& scene)
{
    // The level comes from the spot the meter sits on, so on a checkerboard the meter reads the
    // light or the dark square under it.
    const double level = SceneLevelAt(scene, scene.SpotX, scene.SpotY);
    // Light falls by 8 % per unit of distance from the centre, summed over x and y. A uniformity
    // corner at 0.1, 0.1 is 0.8 away and reads 6.4 % below the centre.
    const double falloff = 1 - 0.08 * (std::abs(scene.SpotX - 0.5) + std::abs(scene.SpotY - 0.5));
    // Full white reads 200 and full black 0.2, so every contrast of this display comes to 1000.
    return Bt1886Luminance(level, 200, 0.2) * falloff;
}

// Warm-up readings every 15 s for a window and a bit, at drift percent over the last window.
void WarmUp(tDisplayRun& run, int64_t startMs, double driftPercent)
{
    // The window length comes from the plan's warm-up settings, so the helper follows whatever
    // window the plan sets.
    const int64_t window = run.Plan().WarmUpSettings.WindowMs;
    // Readings run from 0 to one window plus a minute, 15 s apart.
    for (int64_t ms = 0; ms <= window + 60000; ms += 15000) {
        // Flat for the first minute, then a linear rise that reaches 1 at window + 60 s. The last
        // window, from 60 s to window + 60 s, therefore carries the whole driftPercent; with a
        // 300000 ms window, rise is 0 at 60000 and 1 at 360000.
        const double rise = std::max<double>(0, double(ms - 60000) / double(window));
        QVERIFY(
            run.AddWarmUp(startMs + ms, float(200 * (1 + driftPercent / 100 * rise)), UnitCandela));
    }
}

// Every step measured on the simulated display.
void MeasureAll(tDisplayRun& run, uint8_t unit = UnitCandela, int64_t stampMs = 0)
{
    // Each Taken moves the run on one step, so the loop ends once every step has a reading; any
    // other answer fails the row.
    while (!run.Finished())
        QCOMPARE(run.Take(float(DisplayLuminance(run.Current().Scene)), unit, stampMs),
                 tNineTake::Taken);
}

// The four tests are switched on or off; every other plan field keeps its default.
tDisplayPlan PlanOf(bool warmUp, bool grey, bool uniformity, bool contrast)
{
    tDisplayPlan plan;
    plan.WarmUp = warmUp;
    plan.GreyScale = grey;
    plan.Uniformity = uniformity;
    plan.Contrast = contrast;
    return plan;
}

// The records of a CSV text: fields, quotes undone; a comment line is one record holding
// the line.
QList<QStringList> ParseCsv(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    // `quoted` holds while inside double quotes; `atStart` holds on a line's first character, the
    // only place where `#` starts a comment.
    bool quoted = false, atStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A comment line becomes one record holding the whole line, quotes and separators
        // included.
        if (atStart && c == u'#') {
            const int end = text.indexOf(u'\n', i);
            records.append(QStringList{text.mid(i, end - i)});
            // Setting i to the line break lets the loop's ++i step past it, while atStart stays
            // true for the next line.
            i = end;
            continue;
        }
        atStart = false;
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            record.append(field);
            field.clear();
        } else if (c == u'\n') {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            atStart = true;
        } else {
            field += c;
        }
    }
    return records;
}

} // namespace

// Let plans and offer lists be passed as table columns.
Q_DECLARE_METATYPE(tDisplayPlan)
Q_DECLARE_METATYPE(std::vector<tOffer>)

class tdisplayrunTest : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void take_data();
    void take();
    void backAndSkip();
    void cold_data();
    void cold();
    void warmUpRefuses();
    void results();
    void resultsOfPartialRun();
    void dicomResults_data();
    void dicomResults();
    void csv_data();
    void csv();
    void csvWarmUpOnMonotonicClock();
};

void tdisplayrunTest::steps_data()
{
    QTest::addColumn<tDisplayPlan>("plan");
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("uniformity");
    QTest::addColumn<int>("contrast");

    // Defaults: 17 grey levels, 50 uniformity steps (5 x 5 at two levels), and 18 contrast steps
    // (full on, full off and 16 checker squares).
    QTest::newRow("default") << tDisplayPlan() << 17 << 50 << 18;
    tDisplayPlan dicom = PlanOf(false, true, false, false);
    dicom.Dicom = true;
    // With DICOM, the grey scale has 18 levels.
    QTest::newRow("DICOM") << dicom << 18 << 0 << 0;
    tDisplayPlan patch = PlanOf(false, true, false, true);
    patch.GreyPatch = true;
    patch.GreyLevels = 9;
    patch.PatchShare = 0.2;
    patch.PatchBackground = 0.1;
    patch.Checker = false;
    // Without the checkerboard, only full on and full off remain.
    QTest::newRow("9 levels on a patch, no checkerboard") << patch << 9 << 0 << 2;
    tDisplayPlan nine = PlanOf(true, false, true, false);
    nine.UniformityN = 3;
    nine.UniformityHalf = false;
    // 3 x 3 at full white only: one step per point, 9 in all; a warm-up adds no steps.
    QTest::newRow("3 x 3 at full white") << nine << 0 << 9 << 0;
    tDisplayPlan seven = PlanOf(false, true, true, false);
    seven.GreyLevels = 33;
    seven.UniformityN = 7;
    // 7 x 7 at two levels: 49 * 2 = 98.
    QTest::newRow("33 levels, 7 x 7 at two levels") << seven << 33 << 98 << 0;
    QTest::newRow("nothing") << PlanOf(true, false, false, false) << 0 << 0 << 0;
}

void tdisplayrunTest::steps()
{
    QFETCH(tDisplayPlan, plan);
    QFETCH(int, grey);
    QFETCH(int, uniformity);
    QFETCH(int, contrast);

    // Steps come in the order grey scale, uniformity, contrast, and `s` walks through them in that
    // order.
    const std::vector<tDisplayStep> steps = PlanDisplaySteps(plan);
    QCOMPARE(int(steps.size()), grey + uniformity + contrast);
    const tDisplayStep* s = steps.data();

    const std::vector<double> levels = GreySignals(grey);
    // A DICOM plan draws its levels on a patch as well.
    const bool patch = plan.GreyPatch || plan.Dicom;
    for (int i = 0; i < grey; ++i, ++s) {
        QCOMPARE(s->Test, tDisplayTest::GreyScale);
        QCOMPARE(s->Index, i);
        QCOMPARE(s->Scene.Level, levels[size_t(i)]); // from black to white
        QCOMPARE(s->Scene.Pattern, patch ? tScenePattern::Patch : tScenePattern::Field);
        if (patch) {
            QCOMPARE(s->Scene.Background, plan.PatchBackground);
            QCOMPARE(s->Scene.PatchShare, plan.PatchShare);
        }
        QCOMPARE(s->Scene.SpotX, 0.5);
        QCOMPARE(s->Scene.SpotY, 0.5);
    }

    const int n = plan.UniformityN;
    // With a 50 % pass each point has two steps, full white and then half, so the meter stays in
    // place between them.
    const int perPoint = plan.UniformityHalf ? 2 : 1;
    for (int i = 0; i < uniformity; ++i, ++s) {
        // Step i = 5 with two per point is point 2's 50 % pass.
        const int point = i / perPoint;
        QCOMPARE(s->Test, tDisplayTest::Uniformity);
        QCOMPARE(s->Index, point);
        QCOMPARE(s->Half, i % perPoint == 1); // the 50 % pass with the meter in place
        QCOMPARE(s->Scene.Pattern, tScenePattern::Field);
        QCOMPARE(s->Scene.Level, s->Half ? 0.5 : 1.0);
        // x follows the column, point % n, and y the row, point / n.
        QCOMPARE(s->Scene.SpotX, UniformityPointShare(n, point % n));
        QCOMPARE(s->Scene.SpotY, UniformityPointShare(n, point / n));
    }

    for (int i = 0; i < contrast; ++i, ++s) {
        QCOMPARE(s->Test, tDisplayTest::Contrast);
        QCOMPARE(s->Index, i);
        if (i < 2) { // full on, full off, at the centre
            QCOMPARE(s->Scene.Pattern, tScenePattern::Field);
            QCOMPARE(s->Scene.Level, i == 0 ? 1.0 : 0.0);
            QCOMPARE(s->Scene.SpotX, 0.5);
            QCOMPARE(s->Scene.SpotY, 0.5);
            continue;
        }
        // Checker squares are numbered row by row after the two full-field steps.
        const int square = i - 2, column = square % kCheckerCells, row = square / kCheckerCells;
        QCOMPARE(s->Scene.Pattern, tScenePattern::Checker);
        QCOMPARE(s->Scene.Level, 1.0);
        QCOMPARE(s->Scene.SpotX, CheckerCentre(column));
        QCOMPARE(s->Scene.SpotY, CheckerCentre(row));
        // Top left light, alternating: the meter reads the square it is on.
        QCOMPARE(SceneLevelAt(s->Scene, s->Scene.SpotX, s->Scene.SpotY),
                 (column + row) % 2 == 0 ? 1.0 : 0.0);
    }
    // A run built from the plan must count the same steps.
    QCOMPARE(tDisplayRun(plan).StepCount(), int(steps.size()));
}

void tdisplayrunTest::take_data()
{
    QTest::addColumn<std::vector<tOffer>>("offers");
    QTest::addColumn<int>("step"); // where the run stands afterwards

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A reading in cd/m² is taken and moves the run to step 1.
    QTest::newRow("reading") << std::vector<tOffer>{{120, UnitCandela, tNineTake::Taken}} << 1;
    QTest::newRow("footlambert") << std::vector<tOffer>{{35, UnitFootlambert, tNineTake::Taken}}
                                 << 1;
    // -1 stands for overload: the run stays on its step and the next reading is taken there.
    QTest::newRow("overload, then a reading")
        << std::vector<tOffer>{{-1, UnitCandela, tNineTake::Overload},
                               {120, UnitCandela, tNineTake::Taken}}
        << 1;
    // -999 and NaN both count as no reading and leave the step open.
    QTest::newRow("no reading") << std::vector<tOffer>{{-999, UnitCandela, tNineTake::NoReading},
                                                       {nan, UnitCandela, tNineTake::NoReading}}
                                << 0;
    // Lux is an illuminance, not a luminance, and is refused.
    QTest::newRow("an illuminance")
        << std::vector<tOffer>{{500, UnitLux, tNineTake::OtherUnit}} << 0;
    // The first reading fixes the unit: fL is then refused, and 0 cd/m² is still taken.
    QTest::newRow("another unit than the first")
        << std::vector<tOffer>{{120, UnitCandela, tNineTake::Taken},
                               {35, UnitFootlambert, tNineTake::OtherUnit},
                               {0, UnitCandela, tNineTake::Taken}}
        << 2;
}

void tdisplayrunTest::take()
{
    QFETCH(std::vector<tOffer>, offers);
    QFETCH(int, step);
    // A plan without a warm-up starts at the first grey step.
    tDisplayRun run(PlanOf(false, true, false, false));
    QVERIFY(!run.InWarmUp());
    int64_t stamp = 1000;
    for (const tOffer& offer : offers) {
        QCOMPARE(run.Take(offer.Value, offer.Unit, stamp), offer.Expect);
        ++stamp;
    }
    // Each Taken moves the run on one step, so the step stands at the count of readings taken.
    QCOMPARE(run.Step(), step);
    for (int i = 0; i < step; ++i)
        QVERIFY(run.Reading(i));
    QVERIFY(!run.Reading(step));
    // The run's unit is the first reading's, and 0 before any reading.
    QCOMPARE(run.Unit(), step ? run.Reading(0)->Unit : uint8_t(0));
}

void tdisplayrunTest::backAndSkip()
{
    tDisplayPlan plan = PlanOf(true, false, false, true);
    plan.Checker = false; // two steps: full on, full off
    tDisplayRun run(plan);

    // The warm-up: white at the centre, nothing to go back to, no steps taken.
    QVERIFY(run.InWarmUp());
    QVERIFY(!run.Finished());
    // During the warm-up the scene is the default, white at the centre.
    QCOMPARE(run.Scene(), tDisplayScene());
    QVERIFY(!run.Back());
    QVERIFY(!run.Skip());
    // Take answers Finished while the warm-up runs; readings go through AddWarmUp instead.
    QCOMPARE(run.Take(100, UnitCandela, 0), tNineTake::Finished);
    QVERIFY(run.AddWarmUp(5000, 100, UnitCandela));
    run.EndWarmUp();
    QVERIFY(!run.InWarmUp());
    // Once ended, the warm-up takes no more readings.
    QVERIFY(!run.AddWarmUp(6000, 100, UnitCandela));

    // Taking full on moves the run to full off, whose scene is shown next.
    QCOMPARE(run.Take(200, UnitCandela, 10), tNineTake::Taken);
    QCOMPARE(run.Scene(), run.Steps()[1].Scene);
    QVERIFY(run.Skip()); // full off left empty
    QVERIFY(run.Finished());
    QVERIFY(!run.Reading(1));
    QCOMPARE(run.Scene(), run.Steps()[1].Scene); // the last step's when finished
    QCOMPARE(run.Take(0.2f, UnitCandela, 11), tNineTake::Finished);
    QVERIFY(!run.Skip());

    // Back from the finished state lands on the last step.
    QVERIFY(run.Back()); // back onto full off
    QCOMPARE(run.Step(), 1);
    QCOMPARE(run.Take(0.2f, UnitCandela, 12), tNineTake::Taken);
    QVERIFY(run.Back());
    // Going back clears the reading of the step gone back to, so it must be taken again.
    QVERIFY(!run.Reading(1)); // gone back to: cleared
    QVERIFY(run.Back());
    QVERIFY(!run.Reading(0));
    QCOMPARE(run.Step(), 0);
    // From the first step back into the warm-up, which keeps its readings.
    QVERIFY(run.Back());
    QVERIFY(run.InWarmUp());
    QCOMPARE(run.WarmUpSeries().size(), size_t(1));
    QVERIFY(run.AddWarmUp(7000, 101, UnitCandela));
    // The first warm-up reading was at 5000, so 7000 is kept as 2000.
    QCOMPARE(run.WarmUpSeries().back().Ms, int64_t(2000)); // counted from the first

    // Without a warm-up there is nothing before the first step.
    tDisplayRun plain(PlanOf(false, false, false, true));
    QVERIFY(!plain.InWarmUp());
    QVERIFY(!plain.Back());
    // Without a warm-up the scene is that of the first step from the start.
    QCOMPARE(plain.Scene(), plain.Steps()[0].Scene);
}

void tdisplayrunTest::cold_data()
{
    QTest::addColumn<bool>("warmUp");
    QTest::addColumn<double>("drift"); // percent over the last window; NaN: too short
    QTest::addColumn<bool>("cold");

    // A run without a warm-up measures cold.
    QTest::newRow("no warm-up") << false << 0.0 << true;
    // A single warm-up reading is shorter than a window, so the drift is unknown and the readings
    // are cold.
    QTest::newRow("ended before a whole window") << true << std::nan("") << true;
    // 3 % drift over the last window is over the 1 % limit, so the readings are cold.
    QTest::newRow("ended drifting") << true << 3.0 << true;
    // 0.5 % is within the limit, so the readings are warm.
    QTest::newRow("ended stable") << true << 0.5 << false;
}

void tdisplayrunTest::cold()
{
    QFETCH(bool, warmUp);
    QFETCH(double, drift);
    QFETCH(bool, cold);

    tDisplayRun run(PlanOf(warmUp, false, false, true));
    if (warmUp) {
        if (std::isnan(drift))
            QVERIFY(run.AddWarmUp(0, 200, UnitCandela));
        else
            WarmUp(run, 0, drift);
        QCOMPARE(run.WarmUp().Stable, !cold);
        run.EndWarmUp();
    }
    QCOMPARE(run.Take(200, UnitCandela, 0), tNineTake::Taken);
    // Each reading records whether it was taken cold.
    QCOMPARE(run.TakenCold(0), cold);
    // An untaken step never counts as cold.
    QVERIFY(!run.TakenCold(1)); // not taken
    QCOMPARE(run.Results().MeasuredCold, cold);

    if (!warmUp) return;
    // Back into the warm-up and on until stable: what is measured now is warm.
    QVERIFY(run.Back());
    QVERIFY(run.Back());
    // The warm-up series holds times since its first reading, so the start is added back to get a
    // stamp 15 s after the last one.
    const int64_t from = run.WarmUpStartMs() + run.WarmUpSeries().back().Ms + 15000;
    WarmUp(run, from, 0.0);
    run.EndWarmUp();
    // Taken after a stable warm-up, the reading of step 0 is warm now.
    QCOMPARE(run.Take(200, UnitCandela, 0), tNineTake::Taken);
    QVERIFY(!run.TakenCold(0));
    QVERIFY(!run.Results().MeasuredCold);
}

void tdisplayrunTest::warmUpRefuses()
{
    tDisplayRun run(PlanOf(true, true, false, false));
    // -1 is overload, -999 no reading, and lux not a luminance: all three are refused.
    QVERIFY(!run.AddWarmUp(0, -1, UnitCandela));   // overload
    QVERIFY(!run.AddWarmUp(0, -999, UnitCandela)); // none
    QVERIFY(!run.AddWarmUp(0, 500, UnitLux));
    QVERIFY(run.WarmUpSeries().empty());
    // The start stays at -1 until a warm-up reading is taken.
    QCOMPARE(run.WarmUpStartMs(), int64_t(-1));
    // The first reading accepted, in fL, fixes the unit, so a later cd/m² is refused.
    QVERIFY(run.AddWarmUp(1000, 58, UnitFootlambert));
    QVERIFY(!run.AddWarmUp(2000, 200, UnitCandela));
    QCOMPARE(run.Unit(), uint8_t(UnitFootlambert));
    run.EndWarmUp();
    // The steps keep to the warm-up's unit.
    QCOMPARE(run.Take(200, UnitCandela, 0), tNineTake::OtherUnit);
    QCOMPARE(run.Take(58, UnitFootlambert, 0), tNineTake::Taken);
}

void tdisplayrunTest::results()
{
    // The second argument is the meter's resolution, which bounds a contrast whose black reads 0.
    tDisplayRun run(tDisplayPlan(), 0.01);
    // 0.2 % drift is under the 1 % limit, so the steps after it count as warm.
    WarmUp(run, 0, 0.2);
    run.EndWarmUp();
    MeasureAll(run);
    const tDisplayResults r = run.Results();

    QCOMPARE(r.Unit, uint8_t(UnitCandela));
    QVERIFY(!r.MeasuredCold);
    QVERIFY(r.WarmUp.Stable);
    QVERIFY(r.Grey && r.Grey->Valid && r.Grey->Monotonic);
    QCOMPARE(r.Grey->Levels.size(), size_t(17));
    QVERIFY(std::abs(*r.Grey->Gamma - 2.4) < 0.01);
    QVERIFY(r.Grey->MaxDeviationPercent < 0.5);
    QVERIFY(!r.Dicom);

    // The corners of the 5 x 5 read 6.4 % below the centre, at both levels alike.
    QVERIFY(r.Uniformity && r.Uniformity->Complete);
    QCOMPARE(r.Uniformity->N, 5);
    // The corner points at 0.1 and 0.9 lie 0.8 from the centre, and 0.08 * 0.8 = 6.4 %.
    QVERIFY(std::abs(r.Uniformity->MaxDeviation100Percent - 6.4) < 1e-3);
    QCOMPARE(r.Uniformity->Shall, tDisplayVerdict::Met);
    QCOMPARE(r.Uniformity->Should, tDisplayVerdict::Failed);
    QCOMPARE(r.Uniformity->Contrast, tDisplayVerdict::Met);

    QVERIFY(r.FullContrast && r.FullContrast->Kind == tContrast::tKind::Ratio);
    // Full on 200 over full off 0.2.
    QVERIFY(std::abs(r.FullContrast->Ratio - 1000) < 0.01);
    QVERIFY(r.CheckerContrast && r.CheckerContrast->Kind == tContrast::tKind::Ratio);
    QVERIFY(std::abs(r.CheckerContrast->Ratio - 1000) < 0.01);
}

void tdisplayrunTest::resultsOfPartialRun()
{
    // A uniformity point and a checker square skipped, black reads 0: figures of what is
    // there, no verdict, and a contrast bound by the meter's resolution.
    tDisplayRun run(PlanOf(false, false, true, true), 0.01);
    // Step Index is the point's number, so point 3 is skipped at both levels; contrast Index 5 is
    // a checker square.
    while (!run.Finished()) {
        const tDisplayStep& step = run.Current();
        if ((step.Test == tDisplayTest::Uniformity && step.Index == 3) ||
            (step.Test == tDisplayTest::Contrast && step.Index == 5)) {
            QVERIFY(run.Skip());
            continue;
        }
        // Full off reads 0, so full contrast becomes 200 / 0.01 = 20000, as a lower bound.
        const double l = step.Test == tDisplayTest::Contrast && step.Index == 1
                             ? 0
                             : DisplayLuminance(step.Scene);
        QCOMPARE(run.Take(float(l), UnitCandela, 0), tNineTake::Taken);
    }
    const tDisplayResults r = run.Results();
    QVERIFY(r.MeasuredCold); // no warm-up in the plan
    QVERIFY(!r.Grey);
    QVERIFY(r.Uniformity && !r.Uniformity->Complete);
    QVERIFY(!r.Uniformity->Deviation100Percent[3]);
    QVERIFY(r.Uniformity->Deviation100Percent[4]);
    QCOMPARE(r.Uniformity->Shall, tDisplayVerdict::NoVerdict);
    QVERIFY(r.FullContrast);
    QCOMPARE(r.FullContrast->Kind, tContrast::tKind::LowerBound);
    QVERIFY(std::abs(r.FullContrast->Ratio - 20000) < 0.01);
    // One skipped square leaves no checker contrast at all.
    QVERIFY(!r.CheckerContrast);
}

void tdisplayrunTest::dicomResults_data()
{
    QTest::addColumn<uint8_t>("unit");
    QTest::addColumn<double>("ambientLux");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<bool>("met");

    // Calibrated to the GSDF for 50 lx on a screen reflecting 0.01 cd/m² per lx.
    QTest::newRow("cd/m², the room's light known") << uint8_t(UnitCandela) << 50.0 << true << true;
    QTest::newRow("fL, the room's light known") << uint8_t(UnitFootlambert) << 50.0 << true << true;
    QTest::newRow("cd/m², judged without the room's light")
        << uint8_t(UnitCandela) << 50.0 << false << false;
}

void tdisplayrunTest::dicomResults()
{
    QFETCH(uint8_t, unit);
    QFETCH(double, ambientLux);
    QFETCH(bool, withRecord);
    QFETCH(bool, met);

    tDisplayPlan plan = PlanOf(false, true, false, false);
    plan.Dicom = true;
    tDisplayRun run(plan);
    tDisplayRecord record;
    record.AmbientLux = ambientLux;
    record.Reflection = 0.01;
    // 50 lx times 0.01 cd/m² per lx gives 0.5 cd/m² of reflected light.
    const double ambient = AmbientLuminance(record);
    QCOMPARE(ambient, 0.5);
    // The levels are spread evenly in JND between black and white with the room's light added,
    // then have it taken off, as GsdfDisplay does.
    const double j0 = GsdfJnd(0.1 + ambient), j1 = GsdfJnd(300 + ambient);
    // 1 fL is 3.4262591 cd/m², so readings in fL are divided by it.
    const double perUnit = unit == UnitFootlambert ? 1 / 3.4262591 : 1.0;
    for (int i = 0; i < run.StepCount(); ++i) {
        // i / 17 spreads the 18 DICOM levels from black to white.
        const double l = GsdfLuminance(j0 + (j1 - j0) * i / 17) - ambient;
        QCOMPARE(run.Take(float(l * perUnit), unit, 0), tNineTake::Taken);
    }
    // Without the record the ambient is taken as 0, so a display built for 0.5 cd/m² of room light
    // fails the steps.
    const tDisplayResults r = withRecord ? run.Results(record) : run.Results();
    QVERIFY(r.Grey && r.Dicom);
    QVERIFY(r.Dicom->Valid);
    QCOMPARE(r.Dicom->AmbientLuminance, withRecord ? ambient : 0.0);
    QCOMPARE(r.Dicom->StepDeviationPercent.size(), size_t(17));
    QCOMPARE(r.Dicom->Met, met);
}

void tdisplayrunTest::csv_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<char>("decimalPoint");
    QTest::newRow("semicolon, comma") << ';' << ',';
    QTest::newRow("comma, point") << ',' << '.';
}

void tdisplayrunTest::csv()
{
    QFETCH(char, separator);
    QFETCH(char, decimalPoint);
    // The style sets the field separator and the decimal mark.
    const tCsvStyle style{separator, decimalPoint};

    tDisplayPlan plan = PlanOf(true, true, true, true);
    plan.GreyLevels = 9;
    plan.UniformityN = 3;
    plan.Checker = false;
    tDisplayRun run(plan, 0.01);
    // A wall-clock stamp in ms since the epoch, so the readings get a date and time.
    const int64_t start = QDateTime(QDate(2026, 6, 1), QTime(8, 0)).toMSecsSinceEpoch();
    QVERIFY(run.AddWarmUp(start, 123.5f, UnitCandela));
    QVERIFY(run.AddWarmUp(start + 15000, 123.75f, UnitCandela));
    run.EndWarmUp(); // too short: what follows is cold
    while (!run.Finished()) {
        const tDisplayStep& step = run.Current();
        // Full off reads 0, giving a lower-bound contrast of 200 / 0.01.
        const double l = step.Test == tDisplayTest::Contrast && step.Index == 1
                             ? 0
                             : DisplayLuminance(step.Scene);
        QCOMPARE(run.Take(float(l), UnitCandela, start + 60000), tNineTake::Taken);
    }

    tDisplayRecord record;
    // The name holds a separator of each style, quotes and a line break, so quoting and the
    // break's replacement are both checked.
    record.DisplayName = QStringLiteral("Lab; \"main\"\nscreen, left");
    record.Operator = QStringLiteral("A. Meyer");
    record.AmbientLux = 12.5;
    record.StartMs = start;
    const QString text = QString::fromUtf8(DisplayCsv(run, record, style));
    // The lower bound is written as a number, and no figure comes out as an infinity or NaN.
    QVERIFY(!text.contains(QStringLiteral("inf")));
    QVERIFY(!text.contains(QStringLiteral("nan")));

    const QList<QStringList> records = ParseCsv(text, QLatin1Char(separator));
    QStringList comments;
    QList<QStringList> rows;
    for (const QStringList& r : records)
        (r.size() == 1 && r[0].startsWith(u'#') ? comments.append(r[0]) : rows.append(r));
    QVERIFY(comments.contains(QStringLiteral("# separator: ") + QLatin1Char(separator)));
    QVERIFY(comments.contains(QStringLiteral("# decimal: ") + QLatin1Char(decimalPoint)));
    QVERIFY(comments.contains(QStringLiteral("# operator: A. Meyer")));

    // The display's name on its comment line, as one field, its line break a " / ".
    const QString key = QStringLiteral("# display: ");
    const auto display = std::find_if(comments.begin(), comments.end(),
                                      [&](const QString& c) { return c.startsWith(key); });
    QVERIFY(display != comments.end());
    // The comment's value is parsed as one CSV field; the line break is appended because a record
    // only ends at one.
    const QList<QStringList> name =
        ParseCsv(display->mid(key.size()) + u'\n', QLatin1Char(separator));
    QCOMPARE(name.size(), 1);
    QCOMPARE(name[0], QStringList{QStringLiteral("Lab; \"main\" / screen, left")});

    const QStringList header = rows.takeFirst();
    QCOMPARE(header.join(u'|'), QStringLiteral("item|test|index|signal|x|y|value|unit|date_time|"
                                               "utc_offset|cold|elapsed_s|kind"));
    // Fields are looked up by header name, so the column order is fixed only by the header check
    // above.
    const auto column = [&](const char* name) { return int(header.indexOf(QLatin1String(name))); };
    int warmUps = 0, steps = 0;
    bool contrastSeen = false;
    const QString point = QString(QLatin1Char(decimalPoint));
    // The unit column holds nothing, %, or cd/m².
    const QStringList units{QString(), QStringLiteral("%"), QStringLiteral("cd/m²")};
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), header.size());
        // Every field in its column.
        bool isNumber = true;
        // The index is empty or a whole number.
        if (!row[column("index")].isEmpty()) row[column("index")].toInt(&isNumber);
        QVERIFY2(isNumber, qPrintable(row.join(u'|')));
        QVERIFY2(units.contains(row[column("unit")]), qPrintable(row.join(u'|')));
        if (row[0] == u"reading") {
            QCOMPARE(row[column("unit")], QStringLiteral("cd/m²"));
            // Every reading was stamped within the first minute after the start, so its local time
            // begins with that of the start.
            QVERIFY(row[column("date_time")].startsWith(QStringLiteral("2026-06-01 08:0")));
            QVERIFY(row[column("utc_offset")].startsWith(u'+') ||
                    row[column("utc_offset")].startsWith(u'-'));
            if (row[column("test")] == u"warm_up") {
                // The values are written with the style's decimal mark: 123.5 and 123.75.
                QCOMPARE(row[column("value")],
                         warmUps == 0 ? QStringLiteral("123") + point + u'5'
                                      : QStringLiteral("123") + point + QStringLiteral("75"));
                // Warm-up rows give the seconds since the first warm-up reading.
                QCOMPARE(row[column("elapsed_s")],
                         warmUps == 0 ? QStringLiteral("0") : QStringLiteral("15"));
                ++warmUps;
            } else {
                // The warm-up ended before a whole window, so every step reading is flagged cold.
                QCOMPARE(row[column("cold")], QStringLiteral("1"));
                ++steps;
            }
        }
        if (row[0] == u"contrast_full") {
            QCOMPARE(row[column("kind")], QStringLiteral("lower_bound"));
            QCOMPARE(row[column("value")], QStringLiteral("20000"));
            contrastSeen = true;
        }
        // The fitted gamma is near 2.4 and may print just below it, so both 2.4 and 2.3 prefixes
        // are accepted.
        if (row[0] == u"gamma")
            QVERIFY(row[column("value")].startsWith(QStringLiteral("2") + point + u'4') ||
                    row[column("value")].startsWith(QStringLiteral("2") + point + u'3'));
    }
    QCOMPARE(warmUps, 2);
    QCOMPARE(steps, run.StepCount());
    QVERIFY(contrastSeen);
}

void tdisplayrunTest::csvWarmUpOnMonotonicClock()
{
    // Warm-up stamps on a clock since boot: no date, only the time since the first reading.
    tDisplayRun run(PlanOf(true, false, false, false));
    // Stamps this small are taken as a clock since boot, not a date.
    QVERIFY(run.AddWarmUp(5000, 200, UnitCandela));
    QVERIFY(run.AddWarmUp(20000, 201, UnitCandela));
    tDisplayRecord record;
    record.StartMs = QDateTime(QDate(2026, 6, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const QList<QStringList> records =
        ParseCsv(QString::fromUtf8(DisplayCsv(run, record, tCsvStyle())), u';');
    int warmUps = 0;
    for (const QStringList& row : records) {
        // Only reading rows with enough fields are checked.
        if (row.size() < 12 || row[0] != u"reading") continue;
        // Fields by position, in the header's order: 8 is date_time, 9 utc_offset, 11 elapsed_s.
        QCOMPARE(row[8], QString()); // date_time
        QCOMPARE(row[9], QString()); // utc_offset
        // 20000 - 5000 = 15 s after the first reading.
        QCOMPARE(row[11], warmUps ? QStringLiteral("15") : QStringLiteral("0"));
        ++warmUps;
    }
    QCOMPARE(warmUps, 2);
}

QTEST_MAIN(tdisplayrunTest)
#include "test_displayrun.moc"
