// Nine-point measurement: point positions, the panel's place, the order of steps, the
// figures and the CSV file.
#include "measuring/ninepoint.h"

#include "common/csvfields.h"

#include "common/unit.h"
#include "meter/readingrule.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Column from the index: indices 0, 3, 6 give 10 %, indices 1, 4, 7 give 50 % and indices 2, 5, 8
// give 90 %. An index outside 0 .. 8 is clamped, so -1 counts as index 0 and 12 as index 8.
int PointPercentX(int point)
{
    return kPointPercents[size_t(std::clamp(point, 0, kNinePoints - 1) % 3)];
}

// Row from the index: the centre (index 4) is 4 / 3 = row 1, so 50 %.
int PointPercentY(int point)
{
    return kPointPercents[size_t(std::clamp(point, 0, kNinePoints - 1) / 3)];
}

// Adding 50 before dividing by 100 rounds half up. For example, 1366 pixels at 90 % give (122940 +
// 50) / 100 = 1229 for 1229.4.
QPoint NinePointPosition(int point, QSize area)
{
    // Integer rounding, so that the same screen gives the same pixels everywhere.
    return QPoint((area.width() * PointPercentX(point) + 50) / 100,
                  (area.height() * PointPercentY(point) + 50) / 100);
}

namespace {

// How far the target lies outside the rectangle, in the larger of the two directions.
int DistanceOutside(const QRect& r, QPoint p)
{
    // Zero on a side the point lies within. QRect's right() and bottom() are the last pixel
    // inside, so for a rectangle spanning x 0 .. 99, a target at x 105 lies 6 outside.
    const int dx = std::max({r.left() - p.x(), p.x() - r.right(), 0});
    const int dy = std::max({r.top() - p.y(), p.y() - r.bottom(), 0});
    return std::max(dx, dy);
}

} // namespace

QRect PanelPlaceAwayFrom(QSize area, QSize panel, QPoint target, int clearance)
{
    const int w = area.width(), h = area.height();
    const int pw = panel.width(), ph = panel.height();
    const int cx = (w - pw) / 2, cy = (h - ph) / 2;
    // The home at the bottom centre comes first, then the other candidates in the order the header
    // gives. Each candidate sits flush against an edge or a corner of the area.
    const QPoint places[] = {{cx, h - ph}, {cx, 0},          {0, cy}, {w - pw, cy},
                             {0, h - ph},  {w - pw, h - ph}, {0, 0},  {w - pw, 0}};
    QRect farthest;
    int farthestDistance = -1;
    for (const QPoint& place : places) {
        const QRect r(place, panel);
        const int distance = DistanceOutside(r, target);
        // Strictly more than clearance, so a distance equal to the clearance does not count as
        // keeping clear. The first candidate that keeps clear wins.
        if (distance > clearance) return r;
        // farthestDistance starts at -1, so the first candidate is always taken and the result is
        // never an empty rectangle. A strict comparison keeps the earlier candidate on a tie, so
        // the home wins over an equally distant corner.
        if (distance > farthestDistance) {
            farthest = r;
            farthestDistance = distance;
        }
    }
    return farthest;
}

// ---- the run

int tNinePointRun::Point() const
{
    // Steps 0 .. 8 mark their own point, step 9 (black) marks the centre, and step 10 (finished)
    // marks none.
    if (FStep < kNinePoints) return FStep;
    return OnBlack() ? kCentrePoint : -1;
}

tNineTake tNinePointRun::Take(float value, uint8_t unit, int64_t stampMs)
{
    if (Finished()) return tNineTake::Finished;
    const tReadingState state = ReadingStateOf(value); // not finite: no reading
    if (state == tReadingState::NoReading) return tNineTake::NoReading;
    if (state == tReadingState::Overload) return tNineTake::Overload;
    // Figures over readings in different units would mean nothing.
    if (FStep > 0 && FReadings[0] && FReadings[0]->Unit != unit) return tNineTake::OtherUnit;
    // FStep is below kSteps here, because the finished state returned above.
    FReadings[size_t(FStep)] = tNineReading{value, unit, stampMs};
    ++FStep;
    return tNineTake::Taken;
}

bool tNinePointRun::Back()
{
    // Clearing the slot gone back to keeps the rule that steps from the current one on are empty.
    // From the finished state, this clears the black step.
    if (FStep == 0) return false;
    --FStep;
    FReadings[size_t(FStep)].reset();
    return true;
}

void tNinePointRun::Restart()
{
    // Assigning a fresh run clears the step and every reading, but the meter's resolution is kept
    // across the restart.
    const double resolution = FResolution;
    *this = tNinePointRun();
    FResolution = resolution;
}

const std::optional<tNineReading>& tNinePointRun::Reading(int step) const
{
    // A static empty optional gives a reference that stays valid for any step outside 0 .. kSteps
    // - 1.
    static const std::optional<tNineReading> none;
    return step >= 0 && step < kSteps ? FReadings[size_t(step)] : none;
}

tNineResult tNinePointRun::Result() const
{
    // Before the run is finished, a missing point counts as 0, which then pulls Min and Mean down.
    std::array<float, kNinePoints> white{};
    for (int i = 0; i < kNinePoints; ++i)
        if (FReadings[size_t(i)]) white[size_t(i)] = FReadings[size_t(i)]->Value;
    const auto& black = FReadings[kBlackStep];
    // A missing black counts as 0, and with no readings at all the unit is 0.
    return NineResultOf(white, black ? black->Value : 0.0f,
                        FReadings[0] ? FReadings[0]->Unit : uint8_t(0), FResolution);
}

tNineResult NineResultOf(const std::array<float, kNinePoints>& white, float black, uint8_t unit,
                         double resolution)
{
    tNineResult r;
    r.White = white;
    r.Black = black;
    r.Unit = unit;
    r.Min = *std::min_element(white.begin(), white.end());
    r.Max = *std::max_element(white.begin(), white.end());
    double sum = 0;
    for (const float v : white)
        sum += v;
    r.Mean = sum / kNinePoints;
    // With a maximum of 0 or less the two ratios stay empty. For example, a minimum of 80 and a
    // maximum of 100 give a uniformity of 0.8 and a non-uniformity of 20 %.
    if (r.Max > 0) {
        r.Uniformity = double(r.Min) / r.Max;
        r.NonUniformityPercent = (double(r.Max) - r.Min) / r.Max * 100.0;
    }
    r.Contrast = ContrastOf(r.CentreWhite(), black, resolution);
    return r;
}

// ---- CSV

namespace {

// The rows of one file, in its style.
class tNineCsv {
public:
    explicit tNineCsv(const tCsvStyle& style) : FStyle(style) {}

    // item;point;x_percent;y_percent;field_percent;value;unit;date_time;utc_offset
    QByteArray Row(const QByteArray& item, const QByteArray& point, const QByteArray& x,
                   const QByteArray& y, const QByteArray& field, const QByteArray& value,
                   const QByteArray& unit, const QByteArray& time) const
    {
        // The eight arguments are joined by seven separators and end with a newline.
        const char s = FStyle.Separator;
        return item + s + point + s + x + s + y + s + field + s + value + s + unit + s + time +
               '\n';
    }

    QByteArray ReadingRow(const QByteArray& item, int point, int fieldPercent,
                          const tNineReading& reading) const
    {
        // The file numbers points 1 .. 9, while the indices run 0 .. 8.
        return Row(item, QByteArray::number(point + 1), QByteArray::number(PointPercentX(point)),
                   QByteArray::number(PointPercentY(point)), QByteArray::number(fieldPercent),
                   Number(reading.Value), Unit(reading.Unit),
                   SheetDateTime(reading.StampMs, FStyle).toUtf8());
    }

    // A figure: no time, so both time fields empty.
    QByteArray FigureRow(const QByteArray& item, const std::optional<double>& value,
                         const QByteArray& unit) const
    {
        // Passing a single separator as the time yields two empty fields, so a figure row keeps
        // the header's nine columns.
        return Row(item, {}, {}, {}, {}, value ? Number(float(*value)) : QByteArray(), unit,
                   QByteArray(1, FStyle.Separator));
    }

    QByteArray Number(float value) const
    {
        return ShortestNumber(value, QChar(FStyle.DecimalPoint)).toUtf8();
    }
    QByteArray Unit(uint8_t code) const
    {
        return CsvField(UnitSymbol(code), QChar(FStyle.Separator)).toUtf8();
    }

private:
    const tCsvStyle FStyle;
};

} // namespace

QByteArray NinePointCsv(const tNinePointRun& run, const tCsvStyle& style)
{
    const tNineCsv rows(style);
    // 2: the date and time as a spreadsheet reads them, the UTC offset a column of its own.
    QByteArray csv = "# Quirrel2 nine-point uniformity and contrast\n"
                     "# format 2\n" +
                     CsvStyleComments(style) +
                     QByteArray("item;point;x_percent;y_percent;field_percent;value;unit;date_time;"
                                "utc_offset\n")
                         .replace(';', style.Separator);
    // The steps are written in order and unfilled ones are skipped. The black step is written as
    // the centre point with a field of 0 %.
    for (int step = 0; step < tNinePointRun::kSteps; ++step) {
        const auto& reading = run.Reading(step);
        if (!reading) continue;
        const bool black = step == tNinePointRun::kBlackStep;
        csv += rows.ReadingRow("reading", black ? kCentrePoint : step, black ? 0 : 100, *reading);
    }
    // An unfinished run yields only its reading rows, without any figures.
    if (!run.Finished()) return csv;

    const tNineResult r = run.Result();
    const QByteArray unit = rows.Unit(r.Unit);
    csv += rows.FigureRow("Lmin", r.Min, unit);
    csv += rows.FigureRow("Lmax", r.Max, unit);
    csv += rows.FigureRow("mean", r.Mean, unit);
    csv += rows.FigureRow("uniformity", r.Uniformity, {});
    csv += rows.FigureRow("non_uniformity", r.NonUniformityPercent, "%");
    // A finished run holds a reading at every step, so both dereferences find one.
    csv += rows.ReadingRow("centre_white", kCentrePoint, 100, *run.Reading(kCentrePoint));
    csv +=
        rows.ReadingRow("centre_black", kCentrePoint, 0, *run.Reading(tNinePointRun::kBlackStep));
    // The contrast's kind chooses the row's item name, and only a ratio or a lower bound carries a
    // value.
    switch (r.Contrast.Kind) {
    case tContrast::tKind::Ratio:
        csv += rows.FigureRow("contrast", r.Contrast.Ratio, {});
        break;
    case tContrast::tKind::LowerBound:
        csv += rows.FigureRow("contrast_more_than", r.Contrast.Ratio, {});
        break;
    case tContrast::tKind::Undefined:
        csv += rows.FigureRow("contrast", std::nullopt, {});
        break;
    case tContrast::tKind::MeasuringError:
        csv += rows.FigureRow("contrast_measuring_error", std::nullopt, {});
        break;
    }
    return csv;
}
