/*
 * Keeps a survey's areas and the index of the active one, and keeps the surrounding and background
 * areas' requirements derived from the task area. Adding or removing an area reapplies the
 * derivation. SetAreas, for the file reader, only installs the areas and clamps the active index.
 * The record checks are closed ranges that also refuse NaN and infinity. The stamp scans take
 * every cell's lit and dark readings for the earliest or latest time.
 */
#include "survey/surveydoc.h"

#include <algorithm>
#include <cmath>

namespace {

bool Within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

bool ValidHeight(double metres) { return Within(metres, 0, 100); }
bool ValidTemperature(double celsius) { return Within(celsius, -50, 80); }
bool ValidMainsVoltage(double volts) { return Within(volts, 0, 1000); }
bool ValidHours(double hours) { return Within(hours, 0, 1e6); }
bool ValidMinutes(double minutes) { return Within(minutes, 0, 1e4); }
bool ValidNorth(double degrees) { return Within(degrees, 0, 360); }

// Room for every area from the start: an area added never moves the others, which a window
// may be showing.
tSurveyDoc::tSurveyDoc() : FAreas(1)
{
    FAreas.reserve(kMaxSurveyAreas);
}

void tSurveyDoc::SetActive(int index)
{
    if (index >= 0 && index < AreaCount()) FActive = index;
}

int tSurveyDoc::AddArea(const tSurveySetup& setup)
{
    if (AreaCount() >= kMaxSurveyAreas) return -1;
    tSurveySetup s = setup;
    // The new area takes the first area's unit, whatever the given set-up says, so all areas share
    // one unit.
    s.Unit = FAreas.front().Setup().Unit;
    FAreas.emplace_back(s);
    ApplyDerivedTargets();
    return AreaCount() - 1;
}

void tSurveyDoc::RemoveArea(int index)
{
    if (AreaCount() <= 1 || index < 0 || index >= AreaCount()) return;
    FAreas.erase(FAreas.begin() + index);
    // The active index follows its area: active 3 with area 1 removed becomes 2. Removing the
    // active area itself selects the one before it, or the new first area at index 0.
    if (FActive >= index && FActive > 0) --FActive;
    ApplyDerivedTargets();
}

void tSurveyDoc::SetAreas(std::vector<tSurvey> areas, int active)
{
    // An empty list gets one default area, so Area(FActive) always has an area to return.
    if (areas.empty()) areas.emplace_back();
    FAreas = std::move(areas);
    // The moved-in vector may have less capacity, so the reserve is made again to keep areas from
    // moving when one is added.
    FAreas.reserve(kMaxSurveyAreas);
    FActive = std::clamp(active, 0, AreaCount() - 1);
}

int tSurveyDoc::TaskArea() const
{
    for (int i = 0; i < AreaCount(); ++i)
        if (Area(i).Setup().Role == tAreaRole::Task) return i;
    return -1;
}

void tSurveyDoc::ApplyDerivedTargets()
{
    const int task = TaskArea();
    // Without a task area, the surrounding and background areas keep the requirements they have.
    if (task < 0) return;
    const tSurveySetup& t = Area(task).Setup();
    const tAreaTargets taskTargets{t.RequiredMean, t.RequiredU0};
    for (tSurvey& area : FAreas) {
        const tAreaRole role = area.Setup().Role;
        if (role != tAreaRole::Surrounding && role != tAreaRole::Background) continue;
        tSurveySetup s = area.Setup();
        const tAreaTargets derived = DerivedTargets(role, taskTargets);
        s.RequiredMean = derived.Mean;
        s.RequiredU0 = derived.U0;
        // Besides the targets, the task's maintenance factor and preset are copied too.
        s.MaintenanceFactor = t.MaintenanceFactor;
        s.Preset = t.Preset;
        area.SetDetails(s);
    }
}

bool tSurveyDoc::AnyValue() const
{
    return std::any_of(FAreas.begin(), FAreas.end(), [](const tSurvey& a) { return a.AnyValue(); });
}

bool tSurveyDoc::Accepts(uint8_t unit) const
{
    for (const tSurvey& area : FAreas)
        if (area.AnyValue()) return area.Setup().Unit == unit;
    return true;
}

namespace {

template <typename Pick>
std::optional<int64_t> Stamp(const std::vector<tSurvey>& areas, Pick pick)
{
    std::optional<int64_t> best;
    for (const tSurvey& area : areas) {
        for (int i = 0; i < area.CellCount(); ++i) {
            const tSurveyCell& c = area.Cell(i);
            // The optional starts empty: the first stamp is taken as it is, and later ones are
            // combined by pick. A cell without a lit reading still counts its dark stamp.
            if (c.State != tSurveyCell::tState::Empty) best = best ? pick(*best, c.StampMs) : c.StampMs;
            if (c.DarkState != tSurveyCell::tState::Empty)
                best = best ? pick(*best, c.DarkStampMs) : c.DarkStampMs;
        }
    }
    return best;
}

} // namespace

std::optional<int64_t> tSurveyDoc::FirstStampMs() const
{
    return Stamp(FAreas, [](int64_t a, int64_t b) { return std::min(a, b); });
}

std::optional<int64_t> tSurveyDoc::LastStampMs() const
{
    return Stamp(FAreas, [](int64_t a, int64_t b) { return std::max(a, b); });
}
