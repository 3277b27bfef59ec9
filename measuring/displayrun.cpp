// The display measurement's plan, guided steps and readings, and the figures of what has
// been measured.
#include "measuring/displayrun.h"

#include "common/unit.h"
#include "meter/readingrule.h"

#include <algorithm>

double AmbientLuminance(const tDisplayRecord& record)
{
    // A negative entered illuminance counts as 0; for example, 200 lx with the default reflection
    // of 0.01 gives 2 cd/m², and a record without an illuminance gives 0.
    return record.AmbientLux ? std::max(*record.AmbientLux, 0.0) * record.Reflection : 0.0;
}

namespace {

// Builds a plain full-field scene, by default centred at (0.5, 0.5); callers switch Pattern
// afterwards for patches and checkerboards.
tDisplayScene FieldAt(double level, double x = 0.5, double y = 0.5)
{
    tDisplayScene scene;
    scene.Pattern = tScenePattern::Field;
    scene.Level = level;
    scene.SpotX = x;
    scene.SpotY = y;
    return scene;
}

int GreyLevelCount(const tDisplayPlan& plan)
{
    // With Dicom set, GreyLevels is ignored; otherwise a GreyLevels of 0 or 1 still yields 2
    // levels.
    return plan.Dicom ? 18 : std::max(plan.GreyLevels, 2); // 18: AAPM TG18-LN
}

int UniformityCount(const tDisplayPlan& plan)
{
    // Keeps at least one uniformity point: a UniformityN of 0 or less gives one point.
    return std::max(plan.UniformityN, 1);
}

// 1 fL = 1/π cd/ft²; the GSDF is in cd/m².
constexpr double kCandelaPerFootlambert = 3.4262590996;

} // namespace

std::vector<tDisplayStep> PlanDisplaySteps(const tDisplayPlan& plan)
{
    std::vector<tDisplayStep> steps;
    if (plan.GreyScale) {
        // The DICOM levels on a patch, as the TG18-LN pictures show them: a full field would
        // let the display's own light spread change the dark levels.
        const bool patch = plan.GreyPatch || plan.Dicom;
        // The steps are pushed in the order GreySignals returns the levels, and Index is that
        // position.
        const std::vector<double> levels = GreySignals(GreyLevelCount(plan));
        for (size_t i = 0; i < levels.size(); ++i) {
            tDisplayStep step;
            step.Test = tDisplayTest::GreyScale;
            step.Index = int(i);
            step.Scene = FieldAt(levels[i]);
            // A patch is used when GreyPatch is set or when Dicom forces it, even with GreyPatch
            // off.
            if (patch) {
                step.Scene.Pattern = tScenePattern::Patch;
                step.Scene.Background = plan.PatchBackground;
                step.Scene.PatchShare = plan.PatchShare;
            }
            steps.push_back(step);
        }
    }
    if (plan.Uniformity) {
        const int n = UniformityCount(plan);
        // Points run row by row: with n = 5, point 7 is column 2 (7 % 5), row 1 (7 / 5).
        for (int point = 0; point < n * n; ++point) {
            const double x = UniformityPointShare(n, point % n);
            const double y = UniformityPointShare(n, point / n);
            tDisplayStep step;
            step.Test = tDisplayTest::Uniformity;
            step.Index = point;
            step.Scene = FieldAt(1.0, x, y);
            steps.push_back(step);
            // The 50 % step is pushed right after its 100 % twin with the same Index and position,
            // so Results can file both under one point.
            if (plan.UniformityHalf) { // the meter stays where it is
                step.Half = true;
                step.Scene.Level = 0.5;
                steps.push_back(step);
            }
        }
    }
    // Index 0 is full-on and 1 is full-off; the checkerboard squares follow from 2, which Results
    // relies on to tell them apart.
    if (plan.Contrast) {
        tDisplayStep step;
        step.Test = tDisplayTest::Contrast;
        step.Index = 0;
        step.Scene = FieldAt(1.0);
        steps.push_back(step);
        step.Index = 1;
        step.Scene = FieldAt(0.0);
        steps.push_back(step);
        if (plan.Checker) {
            // For a 4 x 4 board, square 5 lies at column 1, row 1 and becomes Index 7.
            for (int square = 0; square < kCheckerCells * kCheckerCells; ++square) {
                step.Index = 2 + square;
                step.Scene = FieldAt(1.0, CheckerCentre(square % kCheckerCells),
                                     CheckerCentre(square / kCheckerCells));
                step.Scene.Pattern = tScenePattern::Checker;
                // Every square uses the same phase, so Results can decide light or dark from the
                // square's position alone through CheckerLight.
                step.Scene.CheckerDarkFirst = false;
                steps.push_back(step);
            }
        }
    }
    return steps;
}

// ---- the run

tDisplayRun::tDisplayRun(const tDisplayPlan& plan, double resolution)
    : FPlan(plan), FResolution(std::max(resolution, 0.0)), FSteps(PlanDisplaySteps(plan)),
      FReadings(FSteps.size()), FCold(FSteps.size(), false), FInWarmUp(plan.WarmUp)
{
}

bool tDisplayRun::AddWarmUp(int64_t ms, float value, uint8_t unit)
{
    // Rejects readings outside the warm-up, non-readings and non-luminances; the first accepted
    // reading fixes the unit for the rest of the series.
    if (!FInWarmUp) return false;
    if (ReadingStateOf(value) != tReadingState::Reading) return false;
    if (!IsLuminanceUnit(unit)) return false;
    if (!FWarmUp.empty() && unit != FWarmUpUnit) return false;
    if (FWarmUp.empty()) {
        FWarmUpUnit = unit;
        // The start is set only once, so after Back re-enters the warm-up the series keeps
        // counting from the first reading ever taken.
        if (FWarmUpStartMs < 0) FWarmUpStartMs = ms;
    }
    // Times are relative: a first reading at 10000 ms and a next one at 12500 ms are stored as 0
    // and 2500.
    FWarmUp.push_back(tWarmUpReading{ms - FWarmUpStartMs, double(value)});
    return true;
}

tWarmUpState tDisplayRun::WarmUp() const
{
    return WarmUpState(FWarmUp, FPlan.WarmUpSettings);
}

void tDisplayRun::EndWarmUp()
{
    if (!FInWarmUp) return;
    // Stability is frozen here; every step taken afterwards is marked cold unless it was stable at
    // this moment.
    FWarmUpStable = WarmUp().Stable;
    FInWarmUp = false;
}

const tDisplayStep& tDisplayRun::Current() const
{
    static const tDisplayStep none;
    if (FSteps.empty()) return none;
    // The clamp returns the last step once FStep has run past the end.
    return FSteps[size_t(std::clamp(FStep, 0, StepCount() - 1))];
}

tDisplayScene tDisplayRun::Scene() const
{
    // Without steps, or during the warm-up, the screen shows the centre on white.
    if (FInWarmUp || FSteps.empty()) return FieldAt(1.0); // the centre on white
    return Current().Scene;
}

tNineTake tDisplayRun::Take(float value, uint8_t unit, int64_t stampMs)
{
    if (FInWarmUp || Finished()) return tNineTake::Finished;
    const tReadingState state = ReadingStateOf(value);
    if (state == tReadingState::NoReading) return tNineTake::NoReading;
    if (state == tReadingState::Overload) return tNineTake::Overload;
    // Figures over readings in different units would mean nothing; an illuminance none.
    const uint8_t first = Unit();
    // Unit() falls back to the warm-up's unit, so step readings must also match the unit of the
    // warm-up readings.
    if (!IsLuminanceUnit(unit) || (first && IsLuminanceUnit(first) && unit != first))
        return tNineTake::OtherUnit;
    // Finished() was checked above, so FStep is a valid index here.
    FReadings[size_t(FStep)] = tNineReading{value, unit, stampMs};
    // With no warm-up in the plan FWarmUpStable stays false, so every step is marked cold.
    FCold[size_t(FStep)] = !FWarmUpStable;
    ++FStep;
    return tNineTake::Taken;
}

bool tDisplayRun::Back()
{
    if (FInWarmUp) return false;
    // Going back from the first step reopens the warm-up and drops its stability, so EndWarmUp
    // must be called again before any steps are taken.
    if (FStep == 0) {
        if (!FPlan.WarmUp) return false;
        FInWarmUp = true; // the warm-up goes on with the readings it has
        FWarmUpStable = false;
        return true;
    }
    // Back clears the step it returns to, not the one it leaves.
    --FStep;
    FReadings[size_t(FStep)].reset();
    FCold[size_t(FStep)] = false;
    return true;
}

bool tDisplayRun::Skip()
{
    if (FInWarmUp || Finished()) return false;
    // A skipped step loses any reading it already had, and Results leaves it out.
    FReadings[size_t(FStep)].reset();
    FCold[size_t(FStep)] = false;
    ++FStep;
    return true;
}

const std::optional<tNineReading>& tDisplayRun::Reading(int step) const
{
    static const std::optional<tNineReading> none;
    return step >= 0 && step < StepCount() ? FReadings[size_t(step)] : none;
}

bool tDisplayRun::TakenCold(int step) const
{
    // A step counts as cold only while it still holds a reading.
    return step >= 0 && step < StepCount() && FReadings[size_t(step)] && FCold[size_t(step)];
}

uint8_t tDisplayRun::Unit() const
{
    // This is the first reading in step order, not the earliest by time.
    for (const auto& reading : FReadings)
        if (reading) return reading->Unit;
    return FWarmUp.empty() ? uint8_t(0) : FWarmUpUnit;
}

tDisplayResults tDisplayRun::Results() const
{
    return Results(tDisplayRecord());
}

tDisplayResults tDisplayRun::Results(const tDisplayRecord& record) const
{
    tDisplayResults r;
    r.Unit = Unit();
    r.WarmUp = WarmUp();

    std::vector<tGreyLevel> grey;
    const int n = UniformityCount(FPlan);
    std::vector<std::optional<double>> l100, l50;
    if (FPlan.Uniformity) {
        // The vectors are indexed by the step's point Index, so points that were never measured
        // stay empty.
        l100.resize(size_t(n) * size_t(n));
        if (FPlan.UniformityHalf) l50.resize(l100.size());
    }
    bool anyUniformity = false;
    std::optional<double> white, black;
    std::vector<double> light, dark;
    int squares = 0;

    for (int i = 0; i < StepCount(); ++i) {
        const auto& reading = FReadings[size_t(i)];
        if (!reading) continue;
        if (FCold[size_t(i)]) r.MeasuredCold = true;
        const tDisplayStep& step = FSteps[size_t(i)];
        const double value = reading->Value;
        switch (step.Test) {
        case tDisplayTest::GreyScale:
            grey.push_back(tGreyLevel{step.Scene.Level, value});
            break;
        case tDisplayTest::Uniformity:
            (step.Half ? l50 : l100)[size_t(step.Index)] = value;
            anyUniformity = true;
            break;
        case tDisplayTest::Contrast:
            if (step.Index == 0) {
                white = value;
            } else if (step.Index == 1) {
                black = value;
            } else {
                const int square = step.Index - 2;
                const bool isLight =
                    CheckerLight(step.Scene, square % kCheckerCells, square / kCheckerCells);
                (isLight ? light : dark).push_back(value);
                ++squares;
            }
            break;
        case tDisplayTest::WarmUp:
            break;
        }
    }

    // The grey figures use only the levels that have readings, so skipped levels are simply
    // missing.
    if (!grey.empty()) {
        r.Grey = GreyFigures(grey, FPlan.Grey);
        if (FPlan.Dicom) {
            std::vector<tGreyLevel> candela = grey;
            // The GSDF works in cd/m²: for example, 10 fL becomes about 34.26 cd/m².
            if (r.Unit == UnitFootlambert)
                for (tGreyLevel& level : candela)
                    level.Luminance *= kCandelaPerFootlambert;
            r.Dicom = DicomFigures(candela, AmbientLuminance(record), FPlan.DicomLimitPercent);
        }
    }
    if (anyUniformity) r.Uniformity = UniformityFigures(n, l100, l50, FPlan.UniformityLimits);
    // Full-on/full-off contrast needs both readings; otherwise the result stays empty.
    if (white && black) r.FullContrast = ContrastOf(*white, *black, FResolution);
    // A partly measured checkerboard gives no checker contrast at all.
    if (squares == kCheckerCells * kCheckerCells)
        r.CheckerContrast = CheckerContrastOf(light, dark, FResolution);
    return r;
}
