/*
 * Turns an area's sides into a proposed grid. The wall band is taken off each side, RuleSpacing
 * gives the largest spacing from what remains, and PlanGrid counts the points per side, caps the
 * counts and spreads the points evenly, each at its cell's centre.
 */
#include "survey/gridplan.h"

#include "survey/surveygrid.h"

#include <algorithm>
#include <cmath>

double RuleSpacing(double length, double width)
{
    if (!(length > 0) || !(width > 0) || !std::isfinite(length) || !std::isfinite(width)) return 0;
    const double longer = std::max(length, width);
    const double shorter = std::min(length, width);
    // Example: 6 × 2 m gives d = 2, since 6 ≥ 4; 5 × 4 m gives d = 5.
    const double d = longer >= 2 * shorter ? shorter : longer;
    return std::min(kMaxRuleSpacingM, 0.2 * std::pow(5.0, std::log10(d)));
}

namespace {

// ceil(l / p), without the float noise that would make 10 / 1.0000000001 eleven points.
int PointsAlong(double side, double p)
{
    return std::max(1, int(std::ceil(side / p - 1e-9)));
}

} // namespace

tGridPlan PlanGrid(double length, double width, double band)
{
    tGridPlan plan;
    if (!std::isfinite(band) || band < 0) return plan;
    const double l = length - 2 * band;
    const double w = width - 2 * band;
    plan.RuleSpacing = RuleSpacing(l, w);
    if (!(plan.RuleSpacing > 0)) return plan;
    plan.Valid = true;
    plan.Columns = PointsAlong(l, plan.RuleSpacing);
    plan.Rows = PointsAlong(w, plan.RuleSpacing);
    if (plan.Columns > kSurveyMaxCount || plan.Rows > kSurveyMaxCount) {
        plan.Capped = true;
        plan.Columns = std::min(plan.Columns, kSurveyMaxCount);
        plan.Rows = std::min(plan.Rows, kSurveyMaxCount);
    }
    // Example: l = 10 and p = 1.5 give 7 columns, 1.43 m apart, the first 0.71 m past the band.
    plan.SpacingX = l / plan.Columns;
    plan.SpacingY = w / plan.Rows;
    plan.FirstX = band + plan.SpacingX / 2;
    plan.FirstY = band + plan.SpacingY / 2;
    return plan;
}
