// tSurvey: a measuring grid laid over one area of a room (a task area, its surrounding, the
// background, or a whole room). The cells are measured at their centres; the current cell is
// where the next reading goes, and after each reading it moves on in serpentine order (left to
// right in the first row, right to left in the next, ...), the way a surveyor walks the grid.
//
// With daylight in the room the grid is walked twice: lit, then with the lights off (the
// daylight pass). Each cell then holds both readings and counts with their difference.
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
    // The daylight pass's reading (lights off), in the survey's unit with the factor applied.
    tState DarkState = tState::Empty;
    float DarkValue = 0;
    int64_t DarkStampMs = 0;

    bool HasValue() const { return State == tState::Measured; }
    bool HasDark() const { return DarkState == tState::Measured; }
    bool operator==(const tSurveyCell& o) const
    {
        return State == o.State && Value == o.Value && Unit == o.Unit && Factor == o.Factor &&
               StampMs == o.StampMs && DarkState == o.DarkState && DarkValue == o.DarkValue &&
               DarkStampMs == o.DarkStampMs;
    }
};

// What an area is, by the indoor-workplace lighting standard (EN 12464-1): the task area, its
// immediate surrounding, the background round that; or a room measured as a whole.
enum class tAreaRole : uint8_t { General, Task, Surrounding, Background };

// The walk a reading goes into: the lit one, or the daylight pass with the lights off.
enum class tSurveyPass : uint8_t { Lit, Dark };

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

    tAreaRole Role = tAreaRole::General;
    QString Preset; // the named task the requirements came from; empty when typed
    // The requirement is the maintained value Ēm. With a maintenance factor the installation
    // is new and is judged against its design value Ēm / factor; without, as maintained.
    std::optional<double> MaintenanceFactor;
    // The area's size in metres (0: not given, the grid's own extent) and the band along its
    // edges that the grid leaves out: the first point lies Band + SpacingX / 2 from the wall.
    double Length = 0; // along a row (x)
    double Width = 0;  // across the rows (y)
    double Band = 0;
    // The cells count with lit minus dark: the daylight pass was asked for.
    bool SubtractDaylight = false;

    bool operator==(const tSurveySetup& o) const
    {
        return Name == o.Name && Rows == o.Rows && Columns == o.Columns &&
               SpacingX == o.SpacingX && SpacingY == o.SpacingY &&
               RequiredMean == o.RequiredMean && RequiredU0 == o.RequiredU0 && Unit == o.Unit &&
               Role == o.Role && Preset == o.Preset && MaintenanceFactor == o.MaintenanceFactor &&
               Length == o.Length && Width == o.Width && Band == o.Band &&
               SubtractDaylight == o.SubtractDaylight;
    }
};

// Set-up checks, shared by the set-up fields and the file reader.
bool ValidCount(int rowsOrColumns);
bool ValidSpacing(double metres);
bool ValidRequiredMean(double value);
bool ValidRequiredU0(double value);
bool ValidMaintenanceFactor(double value); // above 0, at most 1
bool ValidBand(double metres);             // 0 to 100 m
bool ValidAreaSide(double metres);         // 0 (not given) or a spacing's range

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
    // Cells holding a value the figures count (with the daylight pass: both readings).
    int MeasuredCount() const;
    bool AnyValue() const; // any lit or dark reading: the unit is then fixed
    bool Complete() const { return MeasuredCount() == CellCount(); }
    // What the cell counts with: the lit value, or lit minus dark with the daylight pass
    // (never below 0: daylight that rose between the two readings is no negative light).
    std::optional<double> Effective(int index) const;
    // The area's extent in metres: as given, or the grid's with its bands.
    double AreaLength() const;
    double AreaWidth() const;

    // The walk readings go into. Switching lays nothing anew: the current cell becomes the
    // first on the walk without a reading of that pass. The dark pass turns SubtractDaylight on.
    tSurveyPass Pass() const { return FPass; }
    void SetPass(tSurveyPass pass);
    // The cell has the current pass's reading.
    bool Done(int index) const;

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

    bool operator==(const tSurvey& o) const
    {
        return FSetup == o.FSetup && FCells == o.FCells && FCurrent == o.FCurrent &&
               FPass == o.FPass;
    }

private:
    // The first cell not Done after `index` on the walk, round to `index` itself.
    int NextWithoutValue(int index) const;
    // The reading of the current pass into a cell.
    void Put(int index, tSurveyCell::tState state, float value, uint8_t unit, float factor,
             int64_t stampMs);

    tSurveySetup FSetup;
    std::vector<tSurveyCell> FCells;
    int FCurrent = 0;
    tSurveyPass FPass = tSurveyPass::Lit;
};
