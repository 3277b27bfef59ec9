/*
 * Checks the ranges a survey's set-up may take and keeps one area's grid of cells, stored row by
 * row but walked in a serpentine order: even rows left to right, odd rows right to left, as
 * OrderOf and AtOrder map it. Each cell holds a lit reading and, with daylight subtracted, a dark
 * one; the pass in force decides which half Put writes and what Done counts. FCurrent is the cell
 * the next reading goes to, or -1 for none. Place, PlaceStored and Skip move it on to a cell the
 * pass has not filled.
 */
#include "survey/surveygrid.h"

#include <algorithm>
#include <cmath>

bool ValidCount(int rowsOrColumns)
{
    return rowsOrColumns >= kSurveyMinCount && rowsOrColumns <= kSurveyMaxCount;
}

bool ValidSpacing(double metres)
{
    // A grid over a sports field is still far below a kilometre between points.
    return std::isfinite(metres) && metres > 0 && metres <= 1000;
}

bool ValidRequiredMean(double value)
{
    return std::isfinite(value) && value > 0;
}

bool ValidRequiredU0(double value)
{
    return std::isfinite(value) && value > 0 && value <= 1;
}

bool ValidMaintenanceFactor(double value)
{
    return std::isfinite(value) && value > 0 && value <= 1;
}

bool ValidBand(double metres)
{
    return std::isfinite(metres) && metres >= 0 && metres <= 100;
}

// A side of 0 means no fixed side; AreaLength and AreaWidth then derive it from the grid and band.
bool ValidAreaSide(double metres)
{
    return metres == 0 || ValidSpacing(metres);
}

tSurvey::tSurvey(const tSurveySetup& setup) : FSetup(setup)
{
    Lay(setup.Rows, setup.Columns);
}

void tSurvey::SetDetails(const tSurveySetup& setup)
{
    // Rows and columns are kept so that the cell vector stays in step with the grid; only Lay
    // changes them.
    const int rows = FSetup.Rows;
    const int columns = FSetup.Columns;
    FSetup = setup;
    FSetup.Rows = rows;
    FSetup.Columns = columns;
}

// Clears every reading and restarts in the lit pass at cell 0; counts out of range are clamped
// rather than refused.
void tSurvey::Lay(int rows, int columns)
{
    FPass = tSurveyPass::Lit;
    FSetup.Rows = std::clamp(rows, kSurveyMinCount, kSurveyMaxCount);
    FSetup.Columns = std::clamp(columns, kSurveyMinCount, kSurveyMaxCount);
    FCells.assign(size_t(FSetup.Rows * FSetup.Columns), tSurveyCell());
    FCurrent = 0;
}

int tSurvey::MeasuredCount() const
{
    const bool both = FSetup.SubtractDaylight;
    return int(std::count_if(FCells.begin(), FCells.end(), [both](const tSurveyCell& c) {
        // With the daylight pass a cell counts only once both of its readings are in.
        return c.HasValue() && (!both || c.HasDark());
    }));
}

bool tSurvey::AnyValue() const
{
    return std::any_of(FCells.begin(), FCells.end(),
                       [](const tSurveyCell& c) { return c.HasValue() || c.HasDark(); });
}

std::optional<double> tSurvey::Effective(int index) const
{
    const tSurveyCell& c = Cell(index);
    if (!c.HasValue()) return std::nullopt;
    if (!FSetup.SubtractDaylight) return double(c.Value);
    if (!c.HasDark()) return std::nullopt;
    // A dark reading above the lit one gives 0, not a negative value: lit 40, dark 55 gives 0.
    return std::max(0.0, double(c.Value) - double(c.DarkValue));
}

double tSurvey::AreaLength() const
{
    // For example, a band of 1 m and 4 columns at 2.5 m give 2 + 10 = 12 m.
    return FSetup.Length > 0 ? FSetup.Length : 2 * FSetup.Band + Columns() * FSetup.SpacingX;
}

double tSurvey::AreaWidth() const
{
    return FSetup.Width > 0 ? FSetup.Width : 2 * FSetup.Band + Rows() * FSetup.SpacingY;
}

bool tSurvey::Done(int index) const
{
    const tSurveyCell& c = Cell(index);
    return FPass == tSurveyPass::Lit ? c.HasValue() : c.HasDark();
}

void tSurvey::SetPass(tSurveyPass pass)
{
    FPass = pass;
    // A dark pass turns on the daylight subtraction, so Effective uses the dark readings it
    // collects.
    if (pass == tSurveyPass::Dark) FSetup.SubtractDaylight = true;
    // Moves to the first cell in walking order that this pass has not filled, or -1 when every
    // cell is filled.
    FCurrent = -1;
    for (int position = 0; position < CellCount(); ++position) {
        const int cell = AtOrder(position);
        if (!Done(cell)) {
            FCurrent = cell;
            break;
        }
    }
}

void tSurvey::Put(int index, tSurveyCell::tState state, float value, uint8_t unit, float factor,
                  int64_t stampMs)
{
    tSurveyCell& c = FCells[size_t(index)];
    if (FPass == tSurveyPass::Dark) {
        c.DarkState = state;
        c.DarkValue = value;
        c.DarkStampMs = stampMs;
        return;
    }
    c.State = state;
    c.Value = value;
    c.Unit = unit;
    c.Factor = factor;
    c.StampMs = stampMs;
}

void tSurvey::SetCurrent(int index)
{
    if (index >= -1 && index < CellCount()) FCurrent = index;
}

int tSurvey::OrderOf(int index) const
{
    const int row = RowOf(index);
    const int column = ColumnOf(index);
    // With 4 columns, cell (1,0) at index 4 is walked seventh: 1·4 + (4−1−0) = 7.
    return row * Columns() + (row % 2 == 0 ? column : Columns() - 1 - column);
}

int tSurvey::AtOrder(int position) const
{
    const int row = position / Columns();
    const int step = position % Columns();
    return IndexOf(row, row % 2 == 0 ? step : Columns() - 1 - step);
}

int tSurvey::NextWithoutValue(int index) const
{
    const int n = CellCount();
    const int from = OrderOf(index);
    // The search starts after index and wraps round, so step n reaches index itself. It returns -1
    // only when every cell is done in this pass.
    for (int step = 1; step <= n; ++step) {
        const int cell = AtOrder((from + step) % n);
        if (!Done(cell)) return cell;
    }
    return -1;
}

void tSurvey::Place(float value, uint8_t unit, float factor, int64_t stampMs)
{
    if (FCurrent < 0 || !Accepts(unit)) return;
    // The first reading of an empty area sets the survey's unit.
    if (!AnyValue()) FSetup.Unit = unit;
    Put(FCurrent, tSurveyCell::tState::Measured, value, unit, factor, stampMs);
    FCurrent = NextWithoutValue(FCurrent);
}

void tSurvey::PlaceOverload(uint8_t unit, int64_t stampMs)
{
    if (FCurrent < 0) return;
    // Unlike Place, this leaves FCurrent on the same cell.
    Put(FCurrent, tSurveyCell::tState::Overload, 0, unit, 1.0f, stampMs);
}

void tSurvey::Skip()
{
    if (FCurrent < 0) return;
    const int next = NextWithoutValue(FCurrent);
    if (next >= 0) FCurrent = next;
}

int tSurvey::PlaceableFromCurrent(int count) const
{
    if (FCurrent < 0) return 0;
    int free = 0;
    // Counts free cells from the current one to the end of the walk, without wrapping, up to
    // count.
    for (int position = OrderOf(FCurrent); position < CellCount() && free < count; ++position)
        if (!Done(AtOrder(position))) ++free;
    return free;
}

int tSurvey::PlaceStored(const std::vector<float>& values, uint8_t unit, int64_t stampMs)
{
    if (FCurrent < 0 || values.empty() || !Accepts(unit)) return 0;
    if (!AnyValue()) FSetup.Unit = unit;
    size_t next = 0;
    int last = -1;
    // Fills free cells in walking order from the current one without wrapping, so fewer values
    // than given may be placed. The return value is how many were placed.
    for (int position = OrderOf(FCurrent); position < CellCount() && next < values.size();
         ++position) {
        const int cell = AtOrder(position);
        if (Done(cell)) continue;
        Put(cell, tSurveyCell::tState::Measured, values[next++], unit, 1.0f, stampMs);
        last = cell;
    }
    // FCurrent moves on from the last filled cell and wraps round; it stays where it was when
    // nothing was placed.
    if (last >= 0) FCurrent = NextWithoutValue(last);
    return int(next);
}
