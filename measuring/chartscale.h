// The chart of the reading list: the value axis rule, and a reduced copy of the list for
// drawing that keeps every extreme, so a day of readings draws as fast as a minute of them.
#pragma once

#include "measuring/measlist.h"

#include <QList>
#include <QPointF>
#include <bitset>
#include <cstdint>
#include <vector>

struct tAxisRange {
    double Min = 0;
    double Max = 0;
};

// The value axis from the smallest and largest value shown (both 0 without values):
// scaleMode 0 ("0..max") 0 to max × 1.06, else ("min..max") min × 0.95 to max × 1.05.
// Reversed bounds are swapped; equal bounds are opened to a small positive span.
tAxisRange ChartValueRange(int scaleMode, double min, double max);

// A round tick step (1, 2 or 5 times a power of ten) that gives at most six steps over the
// span, and not less than minStep (1 on the index axis: no ticks between two readings).
double RoundTickStep(double span, double minStep);
// The digits after the point that a label of that step needs.
int TickDecimals(double step);


// What the horizontal axis shows: the reading's number among the plotted ones (0, 1, 2...;
// its list index once the list holds several meters) or its time, in milliseconds since the
// first plotted reading.
enum class tChartAxis : uint8_t { Index = 0, Time = 1 };

// The pixel column, 0 to columns - 1, that x falls into on a plot of `columns` columns over
// x0 to x1; x1 itself and anything beyond fall into the last one, anything before x0 into the
// first.
int PixelColumn(double x, double x0, double x1, int columns);

// Follows a reading list for the chart. Readings are gathered into at most `buckets`
// buckets of equal width (a power of two), each knowing its first, smallest, largest and
// last reading; a new reading costs the same however long the list is. For drawing, the
// buckets are joined into pixel columns, and each column gives those four readings as
// points at their own indices: every extreme and every jump the full line would show is
// kept, at most four points a column, and the axis range is that of all readings. While
// there are no more readings than columns, every reading is a point of its own.
//
// An entry the meter gave no reading for (ReadingStateOf: NoReading) is taken as a gap: it
// keeps its place among the readings but has no value (NaN), so the line is broken there, at
// every zoom: a bucket or a pixel column that holds a gap puts out a point without a value
// at it, among its four corners.
//
// On the time axis a reading stands at its stamp less that of the first plotted reading, so
// pauses show as what they were. Time never runs backwards on the chart: a reading stamped
// before the one ahead of it (the clock was set back), or listed without a stamp, stands at
// the time of the one ahead of it.
//
// A list of several meters (tMeasList::SeveralMeters) is drawn as a line per meter: a feed
// for all of them and one per meter (SetMeter). There a reading stands at its list index on
// the number axis, and every feed of the list starts its time at the first stamp of any
// meter's plotted readings, so that the lines share both axes.
class tChartFeed {
public:
    // Every meter's readings.
    static constexpr int kAnyMeter = -1;

    // Well above any plot width, so that a bucket never spans more than one pixel column.
    explicit tChartFeed(int buckets = 4096);

    void SetBuckets(int buckets); // the next Sync starts over
    int Buckets() const { return FColumns; }
    // Takes only the readings of this meter (kAnyMeter: of all); the others are passed over,
    // not counted as Others. The next Sync starts over.
    void SetMeter(int meter);
    int Meter() const { return FMeter; }

    // Takes in the readings added since the last call; starts over when the list was
    // cleared in between. Only readings in the unit of the list's newest reading are taken,
    // as points 0, 1, 2...; when the newest reading comes in another unit, the feed starts
    // over with that unit (once per change of unit). The unit is always the list's newest
    // reading's, whichever meter the feed takes.
    void Sync(const tMeasList& list);

    int Count() const { return FCount; } // readings taken
    uint8_t Unit() const { return FUnit; }
    int Others() const { return FOthers; } // readings left out: another unit
    bool Empty() const { return FCount == 0; }
    // Whether the list synced with holds several meters: on the number axis a reading then
    // stands at its list index.
    bool Numbered() const { return FNumbered; }
    // The meters of the readings taken, in rising order.
    std::vector<int> Meters() const;
    // Of the readings' values; gaps have none.
    double Min() const { return FValued ? FMin : 0; }
    double Max() const { return FValued ? FMax : 0; }
    int BucketWidth() const { return FWidth; }

    // The points to draw, in index order, for a plot `pixelColumns` wide over the indices 0
    // to Count() - 1; 0 gives the buckets' points without joining them. x as on the number
    // axis.
    QList<QPointF> Points(int pixelColumns = 0) const;

    // The queries below read the list the feed was last synced with (for the readings
    // inside a bucket); it must not have changed since.

    // The list index of plotted reading `index` (0 to Count() - 1).
    int ListIndex(int index) const
    {
        return FListIndices.empty() ? FStart + index : FListIndices[size_t(index)];
    }
    // Where plotted reading `index` stands on the axis.
    double XOf(const tMeasList& list, tChartAxis axis, int index) const;
    // Where the last reading stands (0 without readings).
    double LastX(tChartAxis axis) const;
    // The plotted reading nearest to x on the axis; -1 without readings.
    int Nearest(const tMeasList& list, tChartAxis axis, double x) const;

    // The points to draw for the part x0 to x1 of the axis on a plot `pixelColumns` wide:
    // for each pixel column the first, smallest, largest and last reading that falls into it
    // (PixelColumn), in index order, at their places on the axis. So at most four points a
    // column, and every extreme of the range and of each column is there. The readings just
    // before and just after the range come as one point each, so that the line runs on to
    // the plot's edges. On the number axis each column is joined from blocks of readings; on
    // the time axis whole buckets serve where they lie within one column, and the rest
    // (narrow ranges, the range's ends) is read from the list.
    QList<QPointF> Visible(const tMeasList& list, tChartAxis axis, double x0, double x1,
                           int pixelColumns) const;

private:
    // Values are NaN for a gap (an entry without a reading); GapAt is the first gap's
    // index, or -1.
    struct tBucket {
        int First, Last, MinAt, MaxAt;
        float FirstV, LastV, MinV, MaxV;
        int64_t FirstT, LastT, MinT, MaxT; // on the time axis, ms
        int GapAt;
        int64_t GapT;
        void Join(const tBucket& next);
    };
    static tBucket Single(int index, float value, int64_t time)
    {
        const bool gap = value != value;
        return {index, index, index, index, value, value, value, value,
                time,  time,  time,  time,  gap ? index : -1, time};
    }
    // The smallest and largest value and the first gap of a block of readings, as joining
    // them one by one gives; blocks of 16, 256 and 4096 readings let a range be joined from a
    // few blocks instead of every reading in it.
    struct tBlock {
        int MinAt, MaxAt, GapAt;
        float MinV, MaxV;
    };
    static constexpr int kBlockLevels = 3, kBlockShift = 4;
    class tColumns;
    // Where plotted reading `index` stands on the number axis.
    double NumberX(int index) const { return FNumbered ? double(ListIndex(index)) : index; }
    // One plotted reading as a point.
    QPointF PointAt(tChartAxis axis, int index, int64_t time, float value) const
    {
        return QPointF(axis == tChartAxis::Index ? NumberX(index) : double(time), double(value));
    }
    // The bucket's first, smallest, largest and last reading as points, in index order.
    void PutCorners(const tBucket& k, tChartAxis axis, QList<QPointF>& points) const;
    void Reset();
    void KeepListIndex(int listIndex);
    void Take(int index, float value, int64_t time);
    void Widen();
    // Joins the smallest, largest value and the first gap of readings from..to into run, in
    // index order, from the blocks of `level` and below (level 0: the list).
    void JoinRange(const tMeasList& list, int level, int from, int to, tBucket& run) const;
    // The time of a reading with that stamp after one at `previous`.
    int64_t NextTime(int64_t previous, int64_t stampMs) const;
    // The first plotted reading at x or beyond it (strictly beyond: `after`); Count() if none.
    int FirstFrom(const tMeasList& list, tChartAxis axis, double x, bool after) const;
    // Calls put(index, value, time) for the readings first to last, from the list; times
    // only on the time axis (else 0).
    template <class F>
    void ReadRange(const tMeasList& list, tChartAxis axis, int first, int last, F put) const;

    int FColumns;
    int FMeter = kAnyMeter;
    bool FNumbered = false;
    std::bitset<kMeterCount> FMeters; // the meters of the readings taken
    int FWidth = 1;
    int FCount = 0;
    int FSeen = 0;   // list entries looked at
    int FOthers = 0;
    int FStart = 0;  // list index of the first plotted reading
    // The list index of every plotted reading, kept only once a reading of another unit lies
    // between two plotted ones: until then they are FStart, FStart + 1...
    std::vector<int> FListIndices;
    bool FTimed = false;    // a reading with a stamp was taken: FOrigin holds
    int64_t FOrigin = 0;    // the first stamp taken
    int64_t FLastTime = 0;  // the time of the last reading taken
    uint8_t FUnit = 0;
    uint32_t FGeneration = 0;
    bool FValued = false; // a reading with a value was taken: FMin and FMax hold
    float FMin = 0, FMax = 0;
    std::vector<tBucket> FBuckets;
    std::vector<tBlock> FBlocks[kBlockLevels]; // widths 16, 256, 4096
};
