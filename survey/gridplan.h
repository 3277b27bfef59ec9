// The measuring grid an area needs by the indoor-workplace lighting standard (EN 12464-1,
// its grid rule): the largest spacing p = 0.2 × 5^log10(d) m, at most 10 m, where d is the
// area's longer side, or its shorter side when the longer is at least twice as long; then
// n = ceil(l / p) points along a side of length l, each at the centre of its cell. A band along
// the walls (0.5 m unless a task area touches the wall) is left out before the rule applies.
#pragma once

// The band the standard leaves out along the walls.
constexpr double kWallBandM = 0.5;
// The rule's largest spacing.
constexpr double kMaxRuleSpacingM = 10.0;

struct tGridPlan {
    bool Valid = false;     // both sides longer than twice the band
    double RuleSpacing = 0; // p, in metres
    int Columns = 0;        // points along the length (x)
    int Rows = 0;           // points across, along the width (y)
    double SpacingX = 0;    // the points' spacing: (length − 2 × band) / Columns
    double SpacingY = 0;
    double FirstX = 0;      // the first point's distance from the wall, in metres
    double FirstY = 0;
    // More points than a grid holds (kSurveyMaxCount per side): the counts are capped and the
    // spacing widened; the area should be split.
    bool Capped = false;
};

// p for the measured extent of an area (sides after the band); 0 for a side of 0 or less.
double RuleSpacing(double length, double width);
// The proposed grid for an area of length × width metres with `band` metres left out along
// every wall.
tGridPlan PlanGrid(double length, double width, double band);
