/*
 * Chooses round contour levels and traces isolux segments over a survey grid by marching squares.
 * IsoLevels picks a step from the value range, and HasMeasuredSquare tells whether any 2 × 2 block
 * can carry a line. IsoSegments reads every cell's Effective value once. Then, for each level and
 * each square whose four corners hold values, it classes the corners against the level and emits
 * one or two segments, with ends interpolated along the crossed edges.
 */
#include "survey/isolux.h"

#include "survey/surveygrid.h"

#include <cmath>
#include <optional>

namespace {

struct tCorner {
    double X, Y, V;
};

// The point on the edge from p to q where the value crosses the level; the ends lie on
// either side of it, so their values differ.
void Crossing(const tCorner& p, const tCorner& q, double level, double& x, double& y)
{
    // t runs from 0 at p to 1 at q: values 100 and 300 with level 250 give t = 0.75. The callers
    // pass only edges whose ends fall on opposite sides of the level under the >= test, so the
    // divisor is never zero.
    const double t = (level - p.V) / (q.V - p.V);
    x = p.X + t * (q.X - p.X);
    y = p.Y + t * (q.Y - p.Y);
}

enum tEdge { Top, Right, Bottom, Left };

} // namespace

std::vector<double> IsoLevels(double min, double max, int wanted)
{
    std::vector<double> levels;
    // Empty on an empty or inverted range, a non-finite end, or fewer than one level wanted.
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || wanted < 1) return levels;
    const double raw = (max - min) / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Example: min 120, max 870 and wanted 6 give raw 125, magnitude 100 and step 200, the first
    // nice multiple not below raw. The loop below then yields 200, 400, 600 and 800. Ten times
    // magnitude covers a raw above five times magnitude.
    double step = 10 * magnitude;
    for (const double nice : {1.0, 2.0, 2.5, 5.0})
        if (nice * magnitude >= raw) {
            step = nice * magnitude;
            break;
        }
    for (double k = std::floor(min / step) + 1; k * step < max; ++k) {
        const double level = k * step;
        if (level > min) levels.push_back(level);
    }
    return levels;
}

bool HasMeasuredSquare(const tSurvey& survey)
{
    // The bounds stop one short so that r + 1 and c + 1 stay inside; a grid of one row or one
    // column has no square.
    for (int r = 0; r + 1 < survey.Rows(); ++r)
        for (int c = 0; c + 1 < survey.Columns(); ++c)
            if (survey.Effective(survey.IndexOf(r, c)) &&
                survey.Effective(survey.IndexOf(r, c + 1)) &&
                survey.Effective(survey.IndexOf(r + 1, c)) &&
                survey.Effective(survey.IndexOf(r + 1, c + 1)))
                return true;
    return false;
}

std::vector<tIsoSegment> IsoSegments(const tSurvey& survey, const std::vector<double>& levels)
{
    std::vector<tIsoSegment> segments;
    // What each cell counts with, looked up once rather than once per level and square.
    std::vector<std::optional<double>> values(size_t(survey.CellCount()));
    for (int i = 0; i < survey.CellCount(); ++i) values[size_t(i)] = survey.Effective(i);
    const auto value = [&](int r, int c) { return values[size_t(survey.IndexOf(r, c))]; };
    for (const double level : levels) {
        for (int r = 0; r + 1 < survey.Rows(); ++r) {
            for (int c = 0; c + 1 < survey.Columns(); ++c) {
                const std::optional<double> a = value(r, c);
                const std::optional<double> b = value(r, c + 1);
                const std::optional<double> cc = value(r + 1, c + 1);
                const std::optional<double> d = value(r + 1, c);
                if (!a || !b || !cc || !d) continue;
                // a top left, b top right, c bottom right, d bottom left.
                const tCorner corners[4] = {{double(c), double(r), *a},
                                            {double(c + 1), double(r), *b},
                                            {double(c + 1), double(r + 1), *cc},
                                            {double(c), double(r + 1), *d}};
                // One bit per corner at or above the level: a 8, b 4, c 2, d 1. A state and its
                // complement, such as 1 and 14, cut the same edges, so they share a case.
                const int state = (corners[0].V >= level ? 8 : 0) |
                                  (corners[1].V >= level ? 4 : 0) |
                                  (corners[2].V >= level ? 2 : 0) | (corners[3].V >= level ? 1 : 0);
                // All four corners lie on one side, so the level does not cross this square.
                if (state == 0 || state == 15) continue;
                const auto point = [&](tEdge edge, double& x, double& y) {
                    switch (edge) {
                    case Top: return Crossing(corners[0], corners[1], level, x, y);
                    case Right: return Crossing(corners[1], corners[2], level, x, y);
                    case Bottom: return Crossing(corners[3], corners[2], level, x, y);
                    case Left: return Crossing(corners[0], corners[3], level, x, y);
                    }
                };
                const auto add = [&](tEdge from, tEdge to) {
                    tIsoSegment s;
                    s.Level = level;
                    point(from, s.X1, s.Y1);
                    point(to, s.X2, s.Y2);
                    segments.push_back(s);
                };
                // The saddles (two opposite corners above) are told apart by the bilinear
                // surface's value in the middle of the square.
                const bool middleAbove =
                    (corners[0].V + corners[1].V + corners[2].V + corners[3].V) / 4 >= level;
                switch (state) {
                case 1: case 14: add(Left, Bottom); break;
                case 2: case 13: add(Bottom, Right); break;
                case 3: case 12: add(Left, Right); break;
                case 4: case 11: add(Top, Right); break;
                case 6: case 9: add(Top, Bottom); break;
                case 7: case 8: add(Left, Top); break;
                // Middle above: b and d join through the centre, so the line cuts off a (Left,
                // Top) and c (Bottom, Right) on their own; otherwise it cuts off b and d.
                case 5: // b and d above
                    if (middleAbove) { add(Left, Top); add(Bottom, Right); }
                    else { add(Top, Right); add(Left, Bottom); }
                    break;
                case 10: // a and c above
                    if (middleAbove) { add(Top, Right); add(Left, Bottom); }
                    else { add(Left, Top); add(Bottom, Right); }
                    break;
                default: break;
                }
            }
        }
    }
    return segments;
}
