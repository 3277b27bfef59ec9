// Emergency-lighting checks by EN 1838: escape routes, open (anti-panic) areas and high-risk
// task areas measured on a grid of points, the switch-over time at one point and the rated
// duration, each with its figures and verdicts. Widget-free: the window, the file, the
// journal and the report only show and keep what is here.
//
// The limits are the standard's as published commentaries give them; other countries and
// editions differ, so they are a preset the user can change, and every check keeps the limits
// it was judged by.
#pragma once

#include "survey/surveydoc.h"
#include "survey/surveygrid.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The five kinds of check. Stored by name in files; the order is that of the window's choice.
enum class tEmergencyKind : uint8_t { Route, OpenArea, HighRisk, SwitchOver, Duration };
constexpr int kEmergencyKinds = 5;
// "route", "open_area", "high_risk", "switch_over", "duration": the names in files.
const char* EmergencyKindName(tEmergencyKind kind);
std::optional<tEmergencyKind> EmergencyKindOf(const QString& name);
// A kind measured on a grid of points (route, open area, high-risk task area).
inline bool IsGridCheck(tEmergencyKind kind)
{
    return kind == tEmergencyKind::Route || kind == tEmergencyKind::OpenArea ||
           kind == tEmergencyKind::HighRisk;
}

// The limits a check is judged by, in lux and seconds.
struct tEmergencyLimits {
    QString Name = QStringLiteral("EN 1838"); // the preset's name, as the report names it
    // Escape routes up to 2 m wide: on the centre line Emin and Emax / Emin; the central band
    // (half the route's width) at least this share of the centre line's Emin.
    double RouteMinLux = 1.0;
    double RouteBandShare = 0.5;
    double RouteMaxRatio = 40;
    // Open (anti-panic) areas, a border left out along the walls.
    double OpenMinLux = 0.5;
    double OpenMaxRatio = 40;
    double OpenBorderM = 0.5;
    // High-risk task areas: a share of the normal lighting's maintained illuminance, but not
    // less than HighRiskMinLux; Emax / Emin.
    double HighRiskShare = 0.10;
    double HighRiskMinLux = 15;
    double HighRiskMaxRatio = 10;
    // Switch-over: half the required illuminance within HalfWithinS, all of it within
    // FullWithinS after the normal supply fails.
    double HalfWithinS = 5;
    double FullWithinS = 60;
    // The rated duration of the emergency supply.
    double RatedHours = 1;

    bool operator==(const tEmergencyLimits& o) const;
    bool operator!=(const tEmergencyLimits& o) const { return !(*this == o); }
};

// The shipped preset, and the user's presets (the shipped one first, then those of the user's
// file under other names; a user's preset of the shipped name replaces it).
tEmergencyLimits ShippedEmergencyLimits();
// The user's preset file: blocks of "key value" lines, each block starting with "name <text>";
// keys as in WriteEmergencyPresets. Lines that cannot be read are named in bad (1-based line
// numbers with a short reason), the rest is kept.
std::vector<tEmergencyLimits> ReadEmergencyPresets(const QByteArray& bytes, QStringList* bad);
QByteArray WriteEmergencyPresets(const std::vector<tEmergencyLimits>& presets);
std::vector<tEmergencyLimits> MergedEmergencyPresets(const std::vector<tEmergencyLimits>& own);
// Limits that carry the shipped preset's name with other values: a report must not name the
// standard for figures it does not give.
bool ShippedNameOtherValues(const tEmergencyLimits& limits);
// Limits that make sense: every figure above 0 and at most 10^6 (shares at most 1), half
// within no later than full; false with the first key at fault in field.
bool EmergencyLimitsValid(const tEmergencyLimits& limits, QString* field = nullptr);

// One reading of a timed check: when, the value (with the weighting factor) and its unit;
// Overload for a reading the meter could not give.
struct tTimedReading {
    int64_t StampMs = 0;
    float Value = 0;
    uint8_t Unit = 0;
    bool Overload = false;
    bool operator==(const tTimedReading& o) const
    {
        return StampMs == o.StampMs && Value == o.Value && Unit == o.Unit && Overload == o.Overload;
    }
};

// One check.
struct tEmergencyCheck {
    tEmergencyKind Kind = tEmergencyKind::Route;
    QString Name;
    tEmergencyLimits Limits;
    // The place measured, in metres (route: its length and width; areas: length and width).
    double LengthM = 0;
    double WidthM = 0;
    // Route: the spacing of the points along the centre line, and whether the two edges of
    // the central band are measured beside each centre-line point (three rows of points).
    double SpacingM = 1.0;
    bool BandPairs = false;
    // High-risk task area: the normal lighting's maintained illuminance, lux.
    std::optional<double> NormalLux;
    // Grid checks: the points. Route: one row (the centre line) or three (band edge, centre
    // line, band edge), a column per point along the route.
    tSurvey Points;
    // Timed checks: the readings in order, when the normal supply was cut (switch-over), when
    // the run began (duration), the interval asked for (duration; 0: as fast as the meter
    // gives them), and the illuminance the point requires, lux.
    std::vector<tTimedReading> Series;
    std::optional<int64_t> MarkMs;
    int64_t StartMs = 0;
    int IntervalMs = 0;
    double RequiredLux = 1.0;
};

// The grid a check of that kind gets for length × width metres (route: spacing and band
// pairs as given; open area: the border left out and the grid planned as a survey's; high-risk
// area: planned without a border). The points are laid empty, in lux. False when the size
// does not give a grid (a side of 0 or less, a border that leaves nothing).
bool PlanEmergencyGrid(tEmergencyCheck& check);

// A grid check whose points were laid (PlanEmergencyGrid, or read from a file): before that
// it has no points to measure or to count.
bool GridLaid(const tEmergencyCheck& check);

// The row of a route's centre line in its points (0 or 1).
int RouteCentreRow(const tSurvey& points);

// The illuminance a grid check requires as its Emin, lux; none for a high-risk area without
// its normal illuminance.
std::optional<double> RequiredMinLux(const tEmergencyCheck& check);
// The largest Emax / Emin a grid check allows.
double AllowedRatio(const tEmergencyCheck& check);

// A value in lux: lx as it is, fc converted (1 fc = 10.7639 lx).
double InLux(double value, uint8_t unitCode);

// The figures of a grid check, lux. Route: Emin, Emax and the ratio along the centre line; the
// band's lowest point (all points with band pairs) against RouteBandShare of the centre line's
// required Emin. No verdict while a point is missing (Measured < Total), nor without a
// requirement. A ratio with Emin 0 is none (unbounded) and fails.
struct tEmergencyFigures {
    int Measured = 0;
    int Total = 0;
    std::optional<double> Emin;
    std::optional<double> Emax;
    std::optional<double> Ratio; // Emax / Emin
    std::optional<double> RequiredMin;
    double AllowedRatio = 0;
    std::optional<bool> MinMet;
    std::optional<bool> RatioMet;
    // Route with band pairs.
    bool HasBand = false;
    std::optional<double> BandMin;
    std::optional<double> BandRequired;
    std::optional<bool> BandMet;
    // Every verdict there is met; none while any is none.
    std::optional<bool> AllMet() const;
};
tEmergencyFigures EmergencyFigures(const tEmergencyCheck& check);

// The switch-over: seconds from the mark to the first reading at or above half and at or
// above all of the required illuminance; the reading in progress at the mark does not count
// (a reading counts from one interval after the mark on), as it may hold the normal
// lighting's light. A verdict once reached, or once the readings run past its limit without
// reaching it (then failed); none before that, or without a mark. ResolutionMs: the median
// interval of the readings (0 with fewer than two), the curve's time resolution.
struct tSwitchOverResult {
    std::optional<double> HalfS;
    std::optional<double> FullS;
    std::optional<bool> HalfMet;
    std::optional<bool> FullMet;
    int ResolutionMs = 0;
};
tSwitchOverResult SwitchOver(const tEmergencyCheck& check);

// The duration run: time run, the rated time, the share done (0 to 1); the lowest reading of
// the whole run and of its last minute up to the rated end; met when the rated time is
// reached and the last minute's lowest reading is at least the required illuminance. A
// reading that overloaded counts as none. A run not begun (StartMs 0) has run no time.
struct tDurationResult {
    int64_t ElapsedMs = 0;
    int64_t RatedMs = 0;
    double Progress = 0;
    int64_t RemainingMs = 0;
    std::optional<double> Lowest;
    std::optional<double> LastMinuteLowest;
    std::optional<bool> Met;
};
tDurationResult Duration(const tEmergencyCheck& check, int64_t nowMs);

// The check's one verdict, as of nowMs: met when every verdict it has is met, failed as soon
// as one fails, none while any is still open (points missing, no mark, a run not ended).
std::optional<bool> EmergencyCheckMet(const tEmergencyCheck& check, int64_t nowMs);

// The whole record: what a survey's record holds (site, meter, serial, calibration date,
// tester, notes) and the checks in order.
struct tEmergencyDoc {
    tSurveyRecord Record;
    std::vector<tEmergencyCheck> Checks;
    // The earliest and latest reading of all checks; none without readings.
    std::optional<int64_t> FirstStampMs() const;
    std::optional<int64_t> LastStampMs() const;
};
