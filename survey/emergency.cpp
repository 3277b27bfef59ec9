/*
 * Judges emergency-lighting checks against a named set of limits, and reads and writes those
 * limits as preset files. Route, OpenArea and HighRisk checks lay a grid of points with
 * PlanEmergencyGrid. EmergencyFigures turns the measured points into Emin, Emax, ratio and band
 * figures with their verdicts. SwitchOver and Duration judge a timed series of readings from a
 * mark or start time. EmergencyCheckMet picks one of these by kind and gives true, false or no
 * verdict yet. The kLimitKeys table links each preset key to a tEmergencyLimits field through a
 * member pointer, and the reader, writer, validity check and equality all walk it, which keeps
 * them in step.
 */
#include "survey/emergency.h"

#include "common/csvfields.h"
#include "common/unit.h"
#include "survey/gridplan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by int(kind), and EmergencyKindOf casts the index back, so the order must match
// tEmergencyKind.
const char* const kKindNames[kEmergencyKinds] = {"route", "open_area", "high_risk", "switch_over",
                                                 "duration"};

// The keys of the preset file, each with its figure.
struct tLimitKey {
    const char* Key;
    double tEmergencyLimits::*Field;
    bool Share; // at most 1
};
// This order is the order in which keys are written and checked; the first key that fails
// validation is the one reported.
const tLimitKey kLimitKeys[] = {
    {"route_min_lx", &tEmergencyLimits::RouteMinLux, false},
    {"route_band_share", &tEmergencyLimits::RouteBandShare, true},
    {"route_max_ratio", &tEmergencyLimits::RouteMaxRatio, false},
    {"open_min_lx", &tEmergencyLimits::OpenMinLux, false},
    {"open_max_ratio", &tEmergencyLimits::OpenMaxRatio, false},
    {"open_border_m", &tEmergencyLimits::OpenBorderM, false},
    {"high_risk_share", &tEmergencyLimits::HighRiskShare, true},
    {"high_risk_min_lx", &tEmergencyLimits::HighRiskMinLux, false},
    {"high_risk_max_ratio", &tEmergencyLimits::HighRiskMaxRatio, false},
    {"half_within_s", &tEmergencyLimits::HalfWithinS, false},
    {"full_within_s", &tEmergencyLimits::FullWithinS, false},
    {"rated_hours", &tEmergencyLimits::RatedHours, false},
};

// The length of the window at the end of a duration test whose readings decide it.
constexpr int64_t kMinuteMs = 60000;
constexpr int kMaxPresetName = 60;
// With RatedHours at most 1e6, the rated time is at most 3.6e12 ms, far inside int64_t.
constexpr double kMaxLimit = 1e6;

// A point's value in lux, when it holds one.
std::optional<double> PointLux(const tSurvey& points, int index)
{
    const tSurveyCell& cell = points.Cell(index);
    if (!cell.HasValue()) return std::nullopt;
    // Footcandles are converted, so all figures compare in lux.
    return InLux(cell.Value, cell.Unit);
}

std::optional<double> ReadingLux(const tTimedReading& r)
{
    // An overloaded or non-finite reading carries no light value, and every caller skips it.
    if (r.Overload || !std::isfinite(r.Value)) return std::nullopt;
    return InLux(r.Value, r.Unit);
}

} // namespace

const char* EmergencyKindName(tEmergencyKind kind)
{
    const int i = int(kind);
    // An out-of-range kind gives an empty name.
    return i >= 0 && i < kEmergencyKinds ? kKindNames[i] : "";
}

std::optional<tEmergencyKind> EmergencyKindOf(const QString& name)
{
    for (int i = 0; i < kEmergencyKinds; ++i)
        if (name == QLatin1String(kKindNames[i])) return tEmergencyKind(i);
    return std::nullopt;
}

bool tEmergencyLimits::operator==(const tEmergencyLimits& o) const
{
    if (Name != o.Name) return false;
    // The name is compared, and then each field listed in kLimitKeys with exact double comparison.
    for (const tLimitKey& k : kLimitKeys)
        if (this->*k.Field != o.*k.Field) return false;
    return true;
}

tEmergencyLimits ShippedEmergencyLimits()
{
    // The default-constructed limits are the shipped preset.
    return tEmergencyLimits();
}

bool ShippedNameOtherValues(const tEmergencyLimits& limits)
{
    const tEmergencyLimits shipped = ShippedEmergencyLimits();
    tEmergencyLimits renamed = limits;
    renamed.Name = shipped.Name;
    // True when the name, after collapsing whitespace, is the shipped one but some figure differs.
    // Renaming the copy first makes only the figures count.
    return limits.Name.simplified() == shipped.Name && renamed != shipped;
}

bool EmergencyLimitsValid(const tEmergencyLimits& limits, QString* field)
{
    // field may be null; then only the result is given.
    const auto fail = [field](const QString& key) {
        if (field) *field = key;
        return false;
    };
    if (limits.Name.trimmed().isEmpty() || limits.Name.size() > kMaxPresetName)
        return fail(QStringLiteral("name"));
    for (const tLimitKey& k : kLimitKeys) {
        const double v = limits.*k.Field;
        // Bounded, so that a rated time in ms and the sums with it stay in range.
        if (!std::isfinite(v) || !(v > 0) || v > kMaxLimit || (k.Share && v > 1))
            return fail(QLatin1String(k.Key));
    }
    // Equal times are allowed.
    if (limits.HalfWithinS > limits.FullWithinS) return fail(QStringLiteral("half_within_s"));
    return true;
}

// Reads blocks of "key value" lines, each opened by "name", skipping blank and '#' lines. Bad
// lines are listed as "line: key", and an invalid block as "name line: first failing field". Keys
// a block leaves out keep the default figures. A repeated name replaces the earlier preset in
// place; for example, two "name A" blocks give one preset A with the second block's values.
std::vector<tEmergencyLimits> ReadEmergencyPresets(const QByteArray& bytes, QStringList* bad)
{
    std::vector<tEmergencyLimits> presets;
    std::optional<tEmergencyLimits> open; // the block being read
    int openLine = 0;
    const auto close = [&] {
        if (!open) return;
        QString field;
        if (EmergencyLimitsValid(*open, &field)) {
            auto same =
                std::find_if(presets.begin(), presets.end(),
                             [&](const tEmergencyLimits& p) { return p.Name == open->Name; });
            if (same != presets.end())
                *same = *open;
            else
                presets.push_back(*open);
        } else if (bad) {
            *bad << QStringLiteral("%1: %2").arg(openLine).arg(field);
        }
        open.reset();
    };
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // trimmed also drops a '\r' left by CRLF line ends.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // Only a space ends the key; "route_min_lx\t1" reads as one unknown key.
        const qsizetype blank = line.indexOf(u' ');
        const QString key = blank < 0 ? line : line.left(blank);
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        const int number = int(i + 1);
        if (key == QLatin1String("name")) {
            close();
            open = tEmergencyLimits();
            open->Name = value;
            openLine = number;
            continue;
        }
        const auto k =
            std::find_if(std::begin(kLimitKeys), std::end(kLimitKeys),
                         [&](const tLimitKey& x) { return key == QLatin1String(x.Key); });
        bool ok = false;
        const double v = value.toDouble(&ok);
        // The line is reported whether it comes before any "name", has an unknown key or has no
        // number; the open block goes on.
        if (!open || k == std::end(kLimitKeys) || !ok) {
            if (bad) *bad << QStringLiteral("%1: %2").arg(number).arg(key);
            continue;
        }
        (*open).*(k->Field) = v;
    }
    // The last block has no following "name" to close it.
    close();
    return presets;
}

QByteArray WriteEmergencyPresets(const std::vector<tEmergencyLimits>& presets)
{
    QByteArray out = "# Quirrel2 emergency lighting limits: a block per preset, \"name\" first;\n"
                     "# illuminances in lx, times in s, the rated duration in h.\n";
    for (const tEmergencyLimits& p : presets) {
        // simplified turns any newline in a name into a space, so a name cannot break its block
        // apart.
        QString name = p.Name.simplified();
        out += "\nname " + name.toUtf8() + '\n';
        for (const tLimitKey& k : kLimitKeys)
            out += QByteArray(k.Key) + ' ' + ShortestNumber(p.*k.Field).toUtf8() + '\n';
    }
    return out;
}

std::vector<tEmergencyLimits> MergedEmergencyPresets(const std::vector<tEmergencyLimits>& own)
{
    // The shipped preset is always first. An own preset with exactly its name replaces it; the
    // others follow in order.
    std::vector<tEmergencyLimits> merged{ShippedEmergencyLimits()};
    for (const tEmergencyLimits& p : own) {
        if (p.Name == merged.front().Name)
            merged.front() = p;
        else
            merged.push_back(p);
    }
    return merged;
}

bool PlanEmergencyGrid(tEmergencyCheck& check)
{
    const double length = check.LengthM, width = check.WidthM;
    // The negated comparisons also refuse NaN.
    if (!(length > 0) || !(width > 0) || !std::isfinite(length) || !std::isfinite(width))
        return false;
    tSurveySetup s = check.Points.Setup();
    s.Unit = UnitLux;
    s.Length = length;
    s.Width = width;
    int rows = 0, columns = 0;
    if (check.Kind == tEmergencyKind::Route) {
        if (!(check.SpacingM > 0) || !std::isfinite(check.SpacingM)) return false;
        // The central band is half the route's width: its edges a quarter of the width either
        // side of the centre line, which lies half way. The grid's band puts them there, and
        // leaves as much out at the route's ends.
        rows = check.BandPairs ? 3 : 1;
        // Example: width 2 m with band pairs gives 3 rows, SpacingY 0.5 and Band 0.25.
        s.SpacingY = check.BandPairs ? width / 4 : width;
        s.Band = check.BandPairs ? width / 8 : 0;
        // Points at the centres of equal stretches no longer than the spacing.
        const double along = length - 2 * s.Band;
        if (!(along > 0)) return false;
        // The 1e-9 keeps an exact multiple such as 10 / 1 at 10 columns, despite rounding. The
        // result is held between 1 and kSurveyMaxCount.
        columns = std::clamp(int(std::ceil(along / check.SpacingM - 1e-9)), 1, kSurveyMaxCount);
        s.SpacingX = along / columns;
    } else if (IsGridCheck(check.Kind)) {
        // Only an open area keeps a border free of points.
        const double border = check.Kind == tEmergencyKind::OpenArea ? check.Limits.OpenBorderM : 0;
        const tGridPlan plan = PlanGrid(length, width, border);
        if (!plan.Valid) return false;
        rows = plan.Rows;
        columns = plan.Columns;
        s.SpacingX = plan.SpacingX;
        s.SpacingY = plan.SpacingY;
        s.Band = border;
    } else {
        return false;
    }
    // The details are set before Lay, so the grid is laid with them.
    check.Points.SetDetails(s);
    check.Points.Lay(rows, columns);
    return true;
}

bool GridLaid(const tEmergencyCheck& check)
{
    const tSurveySetup& s = check.Points.Setup();
    // Zero sizes mean the grid was never planned.
    return IsGridCheck(check.Kind) && s.Length > 0 && s.Width > 0;
}

int RouteCentreRow(const tSurvey& points)
{
    // Of three rows the middle one is the centre line; a single row is the centre line itself.
    return points.Rows() >= 3 ? 1 : 0;
}

std::optional<double> RequiredMinLux(const tEmergencyCheck& check)
{
    const tEmergencyLimits& l = check.Limits;
    switch (check.Kind) {
    case tEmergencyKind::Route:
        return l.RouteMinLux;
    case tEmergencyKind::OpenArea:
        return l.OpenMinLux;
    case tEmergencyKind::HighRisk:
        if (!check.NormalLux || !(*check.NormalLux > 0)) return std::nullopt;
        // Example: a share of 0.1 under 500 lx normal lighting gives 50 lx, which wins over a
        // minimum of 15.
        return std::max(l.HighRiskMinLux, l.HighRiskShare * *check.NormalLux);
    case tEmergencyKind::SwitchOver:
    case tEmergencyKind::Duration:
        // The timed kinds carry their required value in the check itself.
        return check.RequiredLux;
    }
    return std::nullopt;
}

double AllowedRatio(const tEmergencyCheck& check)
{
    switch (check.Kind) {
    case tEmergencyKind::Route:
        return check.Limits.RouteMaxRatio;
    case tEmergencyKind::OpenArea:
        return check.Limits.OpenMaxRatio;
    case tEmergencyKind::HighRisk:
        return check.Limits.HighRiskMaxRatio;
    default:
        // The timed kinds have no ratio.
        return 0;
    }
}

double InLux(double value, uint8_t unitCode)
{
    // Any code other than footcandles is taken as lux already.
    return unitCode == UnitFootcandle ? value * kLuxPerFootcandle : value;
}

std::optional<bool> tEmergencyFigures::AllMet() const
{
    // No verdict until each needed part has one; the band counts only on a route with a band.
    if (!MinMet || !RatioMet || (HasBand && !BandMet)) return std::nullopt;
    return *MinMet && *RatioMet && (!HasBand || *BandMet);
}

tEmergencyFigures EmergencyFigures(const tEmergencyCheck& check)
{
    tEmergencyFigures f;
    // No grid gives empty figures.
    if (!GridLaid(check)) return f;
    const tSurvey& points = check.Points;
    const bool route = check.Kind == tEmergencyKind::Route;
    const int centre = RouteCentreRow(points);
    f.Total = points.CellCount();
    f.RequiredMin = RequiredMinLux(check);
    f.AllowedRatio = AllowedRatio(check);
    f.HasBand = route && points.Rows() >= 3;
    for (int i = 0; i < points.CellCount(); ++i) {
        const std::optional<double> lux = PointLux(points, i);
        if (!lux) continue;
        ++f.Measured;
        // The band minimum covers the points of all three rows.
        if (f.HasBand) f.BandMin = f.BandMin ? std::min(*f.BandMin, *lux) : *lux;
        // A route's Emin and ratio are those of its centre line.
        if (route && points.RowOf(i) != centre) continue;
        f.Emin = f.Emin ? std::min(*f.Emin, *lux) : *lux;
        f.Emax = f.Emax ? std::max(*f.Emax, *lux) : *lux;
    }
    // Example: Emax 10 and Emin 2 give a ratio of 5; an Emin of 0 leaves no ratio.
    if (f.Emin && *f.Emin > 0) f.Ratio = *f.Emax / *f.Emin;
    if (f.HasBand && f.RequiredMin) f.BandRequired = check.Limits.RouteBandShare * *f.RequiredMin;
    // While any point is missing, the figures so far are given, but no verdicts.
    if (f.Measured < f.Total || !f.Emin) return f;
    if (f.RequiredMin) f.MinMet = *f.Emin >= *f.RequiredMin;
    // Emin 0 under any light is an unbounded ratio; no light at all, none to speak of.
    f.RatioMet = f.Ratio ? *f.Ratio <= f.AllowedRatio : *f.Emax <= 0;
    if (f.HasBand && f.BandRequired) f.BandMet = *f.BandMin >= *f.BandRequired;
    return f;
}

tSwitchOverResult SwitchOver(const tEmergencyCheck& check)
{
    tSwitchOverResult r;
    if (!check.MarkMs) return r;
    const int64_t mark = *check.MarkMs;
    const double required = check.RequiredLux;
    // The pace: the median interval of the readings, one after the other.
    std::vector<int> gaps;
    for (size_t i = 1; i < check.Series.size(); ++i) {
        const int64_t gap = check.Series[i].StampMs - check.Series[i - 1].StampMs;
        // Repeated or backward stamps give no gap; very long gaps are capped to fit an int.
        if (gap > 0) gaps.push_back(int(std::min<int64_t>(gap, INT32_MAX)));
    }
    if (!gaps.empty()) {
        // With an even count this takes the upper middle: gaps 400 and 600 give 600.
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        r.ResolutionMs = gaps[gaps.size() / 2];
    }
    // The reading in progress when the supply was cut may hold its light: a reading counts
    // once a whole interval has passed since the mark.
    const int64_t counted = mark + r.ResolutionMs;
    int64_t latest = mark;
    for (const tTimedReading& reading : check.Series) {
        if (reading.StampMs < mark) continue;
        // latest counts every reading after the mark, even one with no value, so the time observed
        // grows with each reading.
        latest = std::max(latest, reading.StampMs);
        const std::optional<double> lux = ReadingLux(reading);
        if (!lux || reading.StampMs < counted) continue;
        const double s = double(reading.StampMs - mark) / 1000.0;
        // The first qualifying reading in series order sets each time.
        if (!r.HalfS && *lux >= 0.5 * required) r.HalfS = s;
        if (!r.FullS && *lux >= required) r.FullS = s;
    }
    const double ran = double(latest - mark) / 1000.0;
    // Example, with 5 s allowed: reaching the level at 4 s passes. If it is not reached, readings
    // covering 3 s give no verdict, and readings covering 6 s fail.
    const auto verdict = [ran](const std::optional<double>& at, double within) {
        if (at) return std::optional<bool>(*at <= within);
        if (ran > within) return std::optional<bool>(false);
        return std::optional<bool>();
    };
    r.HalfMet = verdict(r.HalfS, check.Limits.HalfWithinS);
    r.FullMet = verdict(r.FullS, check.Limits.FullWithinS);
    return r;
}

tDurationResult Duration(const tEmergencyCheck& check, int64_t nowMs)
{
    tDurationResult r;
    // Example: 3 h gives 10,800,000 ms.
    r.RatedMs = int64_t(std::llround(check.Limits.RatedHours * 3600000.0));
    // A start of zero or less means the test has not begun, so no time has passed.
    r.ElapsedMs = check.StartMs > 0 ? std::max<int64_t>(0, nowMs - check.StartMs) : 0;
    r.Progress = r.RatedMs > 0 ? std::min(1.0, double(r.ElapsedMs) / double(r.RatedMs)) : 0;
    r.RemainingMs = std::max<int64_t>(0, r.RatedMs - r.ElapsedMs);
    const int64_t end = check.StartMs + r.RatedMs;
    for (const tTimedReading& reading : check.Series) {
        const std::optional<double> lux = ReadingLux(reading);
        if (!lux) continue;
        // The lowest value covers every reading in the series, whatever its time.
        r.Lowest = r.Lowest ? std::min(*r.Lowest, *lux) : *lux;
        // The window runs from a minute before the rated end up to it, both ends included.
        if (reading.StampMs >= end - kMinuteMs && reading.StampMs <= end)
            r.LastMinuteLowest = r.LastMinuteLowest ? std::min(*r.LastMinuteLowest, *lux) : *lux;
    }
    // Judged only once the rated time has passed.
    if (r.ElapsedMs >= r.RatedMs && r.RatedMs > 0) {
        // Without a reading in the last minute there is nothing to judge the end by.
        r.Met = r.LastMinuteLowest && *r.LastMinuteLowest >= check.RequiredLux;
    }
    return r;
}

std::optional<bool> EmergencyCheckMet(const tEmergencyCheck& check, int64_t nowMs)
{
    switch (check.Kind) {
    case tEmergencyKind::Route:
    case tEmergencyKind::OpenArea:
    case tEmergencyKind::HighRisk:
        return EmergencyFigures(check).AllMet();
    case tEmergencyKind::SwitchOver: {
        const tSwitchOverResult r = SwitchOver(check);
        // Either time failing fails the check at once; passing needs both times judged.
        if ((r.HalfMet && !*r.HalfMet) || (r.FullMet && !*r.FullMet)) return false;
        if (r.HalfMet && r.FullMet) return true;
        return std::nullopt;
    }
    case tEmergencyKind::Duration:
        return Duration(check, nowMs).Met;
    }
    return std::nullopt;
}

namespace {

// Every reading's time of all checks, to see.
template <class tSee> void EachStamp(const tEmergencyDoc& doc, tSee see)
{
    for (const tEmergencyCheck& c : doc.Checks) {
        // Empty cells hold no reading, so their stamps are skipped; every series reading is seen,
        // even one with no value.
        for (int i = 0; i < c.Points.CellCount(); ++i)
            if (c.Points.Cell(i).State != tSurveyCell::tState::Empty) see(c.Points.Cell(i).StampMs);
        for (const tTimedReading& r : c.Series)
            see(r.StampMs);
    }
}

} // namespace

std::optional<int64_t> tEmergencyDoc::FirstStampMs() const
{
    // There is no first stamp when no check holds a reading.
    std::optional<int64_t> first;
    EachStamp(*this, [&first](int64_t ms) { first = first ? std::min(*first, ms) : ms; });
    return first;
}

std::optional<int64_t> tEmergencyDoc::LastStampMs() const
{
    std::optional<int64_t> last;
    EachStamp(*this, [&last](int64_t ms) { last = last ? std::max(*last, ms) : ms; });
    return last;
}
