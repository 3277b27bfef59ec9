// tSurvey: a measuring grid laid over a room or a work area. The cells are measured at their
// centres; the current cell is where the next reading goes, and after each reading it moves
// on in serpentine order (left to right in the first row, right to left in the next, ...),
// the way a surveyor walks the grid.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int kSurveyMinCount = 1; // rows and columns each
constexpr int kSurveyMaxCount = 50;

struct tSurveyCell {
    enum class tState : uint8_t { Empty, Measured, Overload };
    tState State = tState::Empty;
    float Value = 0;     // with the weighting factor applied; a value only when Measured
    uint8_t Unit = 0;    // unit code of the reading
    float Factor = 1.0f; // the weighting factor the reading was taken with
    int64_t StampMs = 0; // when it was taken, ms since the epoch

    bool HasValue() const { return State == tState::Measured; }
    bool operator==(const tSurveyCell& o) const
    {
        return State == o.State && Value == o.Value && Unit == o.Unit && Factor == o.Factor &&
               StampMs == o.StampMs;
    }
};

// What the set-up fields hold.
struct tSurveySetup {
    QString Name;
    int Rows = 4;
    int Columns = 5;
    double SpacingX = 1.0; // m between cell centres, along a row
    double SpacingY = 1.0; // m between rows
    std::optional<double> RequiredMean; // in the survey's unit
    std::optional<double> RequiredU0;
    uint8_t Unit = 0; // the unit code every value of the survey is in

    bool operator==(const tSurveySetup& o) const
    {
        return Name == o.Name && Rows == o.Rows && Columns == o.Columns &&
               SpacingX == o.SpacingX && SpacingY == o.SpacingY &&
               RequiredMean == o.RequiredMean && RequiredU0 == o.RequiredU0 && Unit == o.Unit;
    }
};

// Set-up checks, shared by the set-up fields and the file reader.
bool ValidCount(int rowsOrColumns);
bool ValidSpacing(double metres);
bool ValidRequiredMean(double value);
bool ValidRequiredU0(double value);

class tSurvey {
public:
    // A grid of the set-up's size, every cell empty, the first cell current. Counts outside
    // 1 to 50 are brought into that range.
    explicit tSurvey(const tSurveySetup& setup = tSurveySetup());

    const tSurveySetup& Setup() const { return FSetup; }
    // Name, spacing, requirements and unit; the grid's size stays as laid.
    void SetDetails(const tSurveySetup& setup);
    // Lays the grid anew at another size: every cell empty, the first one current.
    void Lay(int rows, int columns);

    int Rows() const { return FSetup.Rows; }
    int Columns() const { return FSetup.Columns; }
    int CellCount() const { return int(FCells.size()); }
    int IndexOf(int row, int column) const { return row * Columns() + column; }
    int RowOf(int index) const { return index / Columns(); }
    int ColumnOf(int index) const { return index % Columns(); }
    const tSurveyCell& Cell(int index) const { return FCells[size_t(index)]; }
    const tSurveyCell& Cell(int row, int column) const { return Cell(IndexOf(row, column)); }
    int MeasuredCount() const;
    bool AnyValue() const { return MeasuredCount() > 0; }

    // The cell the next reading goes into; -1 when every cell holds a value.
    int Current() const { return FCurrent; }
    void SetCurrent(int index); // -1 or a cell; anything else is ignored

    // Serpentine order: the position of a cell on the walk, and the cell at a position.
    int OrderOf(int index) const;
    int AtOrder(int position) const;

    // A reading in this unit may join the grid: any unit while no cell holds a value (the
    // first value then sets the survey's unit), else only the survey's own.
    bool Accepts(uint8_t unit) const { return !AnyValue() || unit == FSetup.Unit; }

    // A reading into the current cell; the current cell then moves on to the next cell on the
    // walk that holds no value (round to the start, so that skipped cells come back), or to
    // none. Nothing without a current cell.
    void Place(float value, uint8_t unit, float factor, int64_t stampMs);
    // An overload: the current cell shows it and holds no value; it stays current, so that
    // it is measured again after the range was changed.
    void PlaceOverload(uint8_t unit, int64_t stampMs);
    // "Überspringen": the current cell stays as it is; the next cell without a value on the
    // walk becomes current.
    void Skip();

    // Memory readings go into the cells without a value from the current cell to the end of
    // the walk, in walk order: how many of `count` readings would find a cell.
    int PlaceableFromCurrent(int count) const;
    // Places them (values as they are, factor 1); returns how many were placed.
    int PlaceStored(const std::vector<float>& values, uint8_t unit, int64_t stampMs);

    // For the file reader: a cell as it was saved.
    void SetCell(int index, const tSurveyCell& cell) { FCells[size_t(index)] = cell; }

    // Where the grid's readings were taken with, for the report.
    QString MeterModel;
    QString MeterVersion;

    bool operator==(const tSurvey& o) const
    {
        return FSetup == o.FSetup && FCells == o.FCells && FCurrent == o.FCurrent &&
               MeterModel == o.MeterModel && MeterVersion == o.MeterVersion;
    }

private:
    // The first cell without a value after `index` on the walk, round to `index` itself.
    int NextWithoutValue(int index) const;

    tSurveySetup FSetup;
    std::vector<tSurveyCell> FCells;
    int FCurrent = 0;
};
