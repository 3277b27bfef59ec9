// Isolux lines: contours of equal value over the grid, found by marching squares on the
// bilinear surface between the cell centres, over what each cell counts with
// (tSurvey::Effective: lit minus dark with the daylight pass). A square whose four corner
// cells do not all hold such a value is left out, so lines never run through guessed values.
#pragma once

#include <vector>

class tSurvey;

// A piece of a line, in cell coordinates: x is the column and y the row of a cell centre,
// so (0, 0) is the centre of the first cell and (1.5, 0) lies half-way between the second
// and the third cell of the first row.
struct tIsoSegment {
    double Level = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Round levels strictly between min and max: multiples of 1, 2, 2.5 or 5 times a power of
// ten, the step chosen for about `wanted` levels. None when max is not above min.
std::vector<double> IsoLevels(double min, double max, int wanted = 6);

// At least one square of 2 × 2 neighbouring cells holds values: only then are there lines.
bool HasMeasuredSquare(const tSurvey& survey);

// The segments of every level, level by level in the given order.
std::vector<tIsoSegment> IsoSegments(const tSurvey& survey, const std::vector<double>& levels);
