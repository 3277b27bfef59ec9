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

tSurvey::tSurvey(const tSurveySetup& setup) : FSetup(setup)
{
    Lay(setup.Rows, setup.Columns);
}

void tSurvey::SetDetails(const tSurveySetup& setup)
{
    const int rows = FSetup.Rows;
    const int columns = FSetup.Columns;
    FSetup = setup;
    FSetup.Rows = rows;
    FSetup.Columns = columns;
}

void tSurvey::Lay(int rows, int columns)
{
    FSetup.Rows = std::clamp(rows, kSurveyMinCount, kSurveyMaxCount);
    FSetup.Columns = std::clamp(columns, kSurveyMinCount, kSurveyMaxCount);
    FCells.assign(size_t(FSetup.Rows * FSetup.Columns), tSurveyCell());
    FCurrent = 0;
}

int tSurvey::MeasuredCount() const
{
    return int(std::count_if(FCells.begin(), FCells.end(),
                             [](const tSurveyCell& c) { return c.HasValue(); }));
}

void tSurvey::SetCurrent(int index)
{
    if (index >= -1 && index < CellCount()) FCurrent = index;
}

int tSurvey::OrderOf(int index) const
{
    const int row = RowOf(index);
    const int column = ColumnOf(index);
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
    for (int step = 1; step <= n; ++step) {
        const int cell = AtOrder((from + step) % n);
        if (!Cell(cell).HasValue()) return cell;
    }
    return -1;
}

void tSurvey::Place(float value, uint8_t unit, float factor, int64_t stampMs)
{
    if (FCurrent < 0 || !Accepts(unit)) return;
    if (!AnyValue()) FSetup.Unit = unit;
    FCells[size_t(FCurrent)] = {tSurveyCell::tState::Measured, value, unit, factor, stampMs};
    FCurrent = NextWithoutValue(FCurrent);
}

void tSurvey::PlaceOverload(uint8_t unit, int64_t stampMs)
{
    if (FCurrent < 0) return;
    FCells[size_t(FCurrent)] = {tSurveyCell::tState::Overload, 0, unit, 1.0f, stampMs};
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
    for (int position = OrderOf(FCurrent); position < CellCount() && free < count; ++position)
        if (!Cell(AtOrder(position)).HasValue()) ++free;
    return free;
}

int tSurvey::PlaceStored(const std::vector<float>& values, uint8_t unit, int64_t stampMs)
{
    if (FCurrent < 0 || values.empty() || !Accepts(unit)) return 0;
    if (!AnyValue()) FSetup.Unit = unit;
    size_t next = 0;
    int last = -1;
    for (int position = OrderOf(FCurrent); position < CellCount() && next < values.size();
         ++position) {
        const int cell = AtOrder(position);
        if (Cell(cell).HasValue()) continue;
        FCells[size_t(cell)] = {tSurveyCell::tState::Measured, values[next++], unit, 1.0f,
                                stampMs};
        last = cell;
    }
    if (last >= 0) FCurrent = NextWithoutValue(last);
    return int(next);
}
