#include "measuring/chartscale.h"

#include "measuring/measlist.h"
#include "meter/readingrule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr float kGap = std::numeric_limits<float>::quiet_NaN();

// A listed entry as the chart plots it: an entry the meter gave no reading for is a gap.
// Called for every reading of a range read from the list: a plain reading (finite and not
// negative, never a gap) is let through by two comparisons.
float PlotValue(float value)
{
    if (value >= 0 && value <= std::numeric_limits<float>::max()) return value;
    return ReadingStateOf(value) == tReadingState::NoReading ? kGap : value;
}

} // namespace

tAxisRange ChartValueRange(int scaleMode, double min, double max)
{
    tAxisRange r;
    if (scaleMode == 0) {
        r = {0, max * 1.06};
    } else {
        r = {min * 0.95, max * 1.05};
    }
    if (r.Min > r.Max) std::swap(r.Min, r.Max);
    if (r.Min == r.Max) {
        // An axis without span cannot be drawn: open it upwards by 5 %, or to 1 around 0.
        const double span = r.Max != 0 ? std::fabs(r.Max) * 0.05 : 1.0;
        r.Max = r.Min + span;
    }
    return r;
}

double RoundTickStep(double span, double minStep)
{
    if (!(span > 0)) return std::max(minStep, 1.0);
    const double unit = std::pow(10.0, std::floor(std::log10(span / 6)));
    double step = unit * 10;
    for (double m : {1.0, 2.0, 5.0})
        if (span / (unit * m) <= 6) {
            step = unit * m;
            break;
        }
    return std::max(step, minStep);
}

int TickDecimals(double step)
{
    return std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
}


tChartFeed::tChartFeed(int buckets) : FColumns(std::max(buckets, 1)) {}

void tChartFeed::SetBuckets(int buckets)
{
    buckets = std::max(buckets, 1);
    if (buckets == FColumns) return;
    FColumns = buckets;
    Reset();
}

void tChartFeed::SetMeter(int meter)
{
    if (meter < 0 || meter >= kMeterCount) meter = kAnyMeter;
    if (meter == FMeter) return;
    FMeter = meter;
    Reset();
}

std::vector<int> tChartFeed::Meters() const
{
    std::vector<int> meters;
    for (int m = 0; m < kMeterCount; ++m)
        if (FMeters.test(size_t(m))) meters.push_back(m);
    return meters;
}

void tChartFeed::Reset()
{
    FBuckets.clear();
    for (std::vector<tBlock>& blocks : FBlocks)
        blocks.clear();
    FWidth = 1;
    FCount = 0;
    FSeen = 0;
    FOthers = 0;
    FStart = 0;
    std::vector<int>().swap(FListIndices);
    FTimed = false;
    FOrigin = 0;
    FLastTime = 0;
    FValued = false;
    FMin = FMax = 0;
    FMeters.reset();
}

void tChartFeed::Sync(const tMeasList& list)
{
    const bool numbered = list.SeveralMeters();
    if (list.Generation() != FGeneration || list.Count() < FSeen || numbered != FNumbered) {
        Reset();
        FGeneration = list.Generation();
        FNumbered = numbered;
    }
    if (list.Count() == FSeen) return;
    const uint8_t newest = list.UnitAt(list.Count() - 1);
    if (newest != FUnit) {
        Reset();
        FUnit = newest;
    }
    for (int i = FSeen; i < list.Count(); ++i) {
        const bool taken = FMeter == kAnyMeter || list.MeterAt(i) == FMeter;
        if (list.UnitAt(i) != FUnit) {
            if (taken) ++FOthers;
            continue;
        }
        // Any meter's first stamp: the lines of all meters share the time axis.
        const int64_t stamp = list.StampMsAt(i);
        if (!FTimed && stamp != kNoStampMs) {
            FTimed = true;
            FOrigin = stamp;
        }
        if (!taken) continue;
        FMeters.set(size_t(list.MeterAt(i)));
        KeepListIndex(i);
        FLastTime = NextTime(FLastTime, stamp);
        Take(FCount, PlotValue(list.ValueAt(i)), FLastTime);
    }
    FSeen = list.Count();
}

void tChartFeed::KeepListIndex(int listIndex)
{
    if (FCount == 0) {
        FStart = listIndex;
        return;
    }
    if (FListIndices.empty()) {
        if (listIndex == FStart + FCount) return;
        FListIndices.reserve(size_t(FCount) + 1);
        for (int k = 0; k < FCount; ++k)
            FListIndices.push_back(FStart + k);
    }
    FListIndices.push_back(listIndex);
}

int64_t tChartFeed::NextTime(int64_t previous, int64_t stampMs) const
{
    if (stampMs == kNoStampMs || !FTimed) return previous;
    return std::max(previous, stampMs - FOrigin);
}

void tChartFeed::tBucket::Join(const tBucket& next)
{
    Last = next.Last;
    LastV = next.LastV;
    LastT = next.LastT;
    // A bucket of gaps alone has no smallest or largest value: the next one's are taken.
    if (next.MinV < MinV || std::isnan(MinV)) MinV = next.MinV, MinAt = next.MinAt, MinT = next.MinT;
    if (next.MaxV > MaxV || std::isnan(MaxV)) MaxV = next.MaxV, MaxAt = next.MaxAt, MaxT = next.MaxT;
    if (GapAt < 0) GapAt = next.GapAt, GapT = next.GapT;
}

void tChartFeed::Take(int index, float value, int64_t time)
{
    if (std::isnan(value)) {
        // A gap: no value for the axis.
    } else if (!FValued) {
        FMin = FMax = value;
        FValued = true;
    } else {
        FMin = std::min(FMin, value);
        FMax = std::max(FMax, value);
    }
    FCount = index + 1;

    const bool gap = std::isnan(value);
    for (int level = 0; level < kBlockLevels; ++level) {
        std::vector<tBlock>& blocks = FBlocks[level];
        if (size_t(index >> (kBlockShift * (level + 1))) == blocks.size()) {
            blocks.push_back({index, index, gap ? index : -1, value, value});
            continue;
        }
        // As tBucket::Join takes a single reading.
        tBlock& k = blocks.back();
        if (value < k.MinV || std::isnan(k.MinV)) k.MinV = value, k.MinAt = index;
        if (value > k.MaxV || std::isnan(k.MaxV)) k.MaxV = value, k.MaxAt = index;
        if (k.GapAt < 0 && gap) k.GapAt = index;
    }

    if (size_t(index / FWidth) == FBuckets.size() && FBuckets.size() == size_t(FColumns))
        Widen();
    if (size_t(index / FWidth) == FBuckets.size()) FBuckets.push_back(Single(index, value, time));
    else FBuckets.back().Join(Single(index, value, time));
}

void tChartFeed::JoinRange(const tMeasList& list, int level, int from, int to, tBucket& run) const
{
    if (from > to) return;
    if (level == 0) {
        for (int i = from; i <= to; ++i) {
            const float v = PlotValue(list.ValueAt(ListIndex(i)));
            if (v < run.MinV || std::isnan(run.MinV)) run.MinV = v, run.MinAt = i;
            if (v > run.MaxV || std::isnan(run.MaxV)) run.MaxV = v, run.MaxAt = i;
            if (run.GapAt < 0 && std::isnan(v)) run.GapAt = i;
        }
        return;
    }
    const std::vector<tBlock>& blocks = FBlocks[level - 1];
    const int shift = kBlockShift * level;
    // The blocks wholly within from..to; the last block is whole up to the last reading.
    const int first = (from + (1 << shift) - 1) >> shift;
    const int last = to == FCount - 1 ? int(blocks.size()) - 1 : ((to + 1) >> shift) - 1;
    if (first > last) return JoinRange(list, level - 1, from, to, run);
    JoinRange(list, level - 1, from, (first << shift) - 1, run);
    for (int b = first; b <= last; ++b) {
        const tBlock& k = blocks[size_t(b)];
        if (k.MinV < run.MinV || std::isnan(run.MinV)) run.MinV = k.MinV, run.MinAt = k.MinAt;
        if (k.MaxV > run.MaxV || std::isnan(run.MaxV)) run.MaxV = k.MaxV, run.MaxAt = k.MaxAt;
        if (run.GapAt < 0) run.GapAt = k.GapAt;
    }
    JoinRange(list, level - 1, (last + 1) << shift, to, run);
}

// Doubles the bucket width by joining neighbours: the same buckets a fresh pass with the
// wider width would make.
void tChartFeed::Widen()
{
    const size_t n = FBuckets.size();
    size_t out = 0;
    for (size_t i = 0; i < n; i += 2, ++out) {
        tBucket k = FBuckets[i];
        if (i + 1 < n) k.Join(FBuckets[i + 1]);
        FBuckets[out] = k;
    }
    FBuckets.resize(out);
    FWidth *= 2;
}

void tChartFeed::PutCorners(const tBucket& k, tChartAxis axis, QList<QPointF>& points) const
{
    struct tCorner {
        int At;
        int64_t T;
        float V;
    } c[5] = {{k.First, k.FirstT, k.FirstV},
              {k.MinAt, k.MinT, k.MinV},
              {k.MaxAt, k.MaxT, k.MaxV},
              {k.Last, k.LastT, k.LastV},
              {k.GapAt, k.GapT, kGap}};
    // A gap among the readings comes as a point without a value, which breaks the line.
    const int n = k.GapAt >= 0 ? 5 : 4;
    std::sort(c, c + n, [](const tCorner& a, const tCorner& b) { return a.At < b.At; });
    for (int j = 0; j < n; ++j)
        if (j == 0 || c[j].At != c[j - 1].At) points.append(PointAt(axis, c[j].At, c[j].T, c[j].V));
}

QList<QPointF> tChartFeed::Points(int pixelColumns) const
{
    QList<QPointF> points;
    points.reserve(qsizetype(std::min(FBuckets.size(), size_t(std::max(pixelColumns, 1)))) * 4);
    auto put = [this, &points](const tBucket& k) { PutCorners(k, tChartAxis::Index, points); };

    if (pixelColumns <= 0 || FCount <= pixelColumns) {
        for (const tBucket& k : FBuckets)
            put(k);
        return points;
    }
    // Index i falls into pixel column i * pixelColumns / (FCount - 1), as the axis maps it,
    // the last index into the last column; a bucket goes with the column of its first
    // reading, which puts a reading at most one bucket (well below a pixel) off its column.
    const int64_t span = std::max(FCount - 1, 1);
    auto column = [&](int index) {
        return std::min<int64_t>(int64_t(index) * pixelColumns / span, pixelColumns - 1);
    };
    tBucket joined = FBuckets.front();
    int64_t at = column(joined.First);
    for (size_t i = 1; i < FBuckets.size(); ++i) {
        const int64_t c = column(FBuckets[i].First);
        if (c == at) {
            joined.Join(FBuckets[i]);
            continue;
        }
        put(joined);
        joined = FBuckets[i];
        at = c;
    }
    put(joined);
    return points;
}

int PixelColumn(double x, double x0, double x1, int columns)
{
    if (columns <= 1 || !(x1 > x0) || !(x > x0)) return 0;
    const double c = std::floor((x - x0) * columns / (x1 - x0));
    return c >= columns - 1 ? columns - 1 : int(c);
}

// Joins what falls into one pixel column and puts out its corners when the next column
// begins.
class tChartFeed::tColumns {
public:
    tColumns(const tChartFeed& feed, tChartAxis axis, double x0, double x1, int columns,
             QList<QPointF>& points)
        : FFeed(feed), FAxis(axis), FX0(x0), FX1(x1), FCount(columns), FPoints(points)
    {
    }
    int ColumnOf(double x) const { return PixelColumn(x, FX0, FX1, FCount); }
    int ColumnOfFirst(const tBucket& k) const
    {
        return PixelColumn(FFeed.PointAt(FAxis, k.First, k.FirstT, 0).x(), FX0, FX1, FCount);
    }
    bool WithinOneColumn(const tBucket& k) const
    {
        return ColumnOfFirst(k) ==
               PixelColumn(FFeed.PointAt(FAxis, k.Last, k.LastT, 0).x(), FX0, FX1, FCount);
    }
    // k lies within one column, after everything put so far.
    void Put(const tBucket& k)
    {
        const int column = ColumnOfFirst(k);
        if (FAny && column == FAt) {
            FJoined.Join(k);
            return;
        }
        Flush();
        FJoined = k;
        FAt = column;
        FAny = true;
    }
    void Flush()
    {
        if (FAny) FFeed.PutCorners(FJoined, FAxis, FPoints);
        FAny = false;
    }

private:
    const tChartFeed& FFeed;
    tChartAxis FAxis;
    double FX0, FX1;
    int FCount;
    QList<QPointF>& FPoints;
    bool FAny = false;
    int FAt = 0;
    tBucket FJoined{};
};

template <class F>
void tChartFeed::ReadRange(const tMeasList& list, tChartAxis axis, int first, int last,
                           F put) const
{
    if (first > last) return;
    if (axis == tChartAxis::Index) {
        for (int i = first; i <= last; ++i)
            put(i, PlotValue(list.ValueAt(ListIndex(i))), int64_t(0));
        return;
    }
    // Times run on from the start of the reading's bucket, the last time known.
    const tBucket& k = FBuckets[size_t(first / FWidth)];
    int64_t time = k.FirstT;
    for (int i = k.First + 1; i <= first; ++i)
        time = NextTime(time, list.StampMsAt(ListIndex(i)));
    for (int i = first; i <= last; ++i) {
        const int at = ListIndex(i);
        if (i > first) time = NextTime(time, list.StampMsAt(at));
        put(i, PlotValue(list.ValueAt(at)), time);
    }
}

double tChartFeed::XOf(const tMeasList& list, tChartAxis axis, int index) const
{
    if (axis == tChartAxis::Index) return NumberX(index);
    int64_t time = 0;
    ReadRange(list, axis, index, index, [&time](int, float, int64_t t) { time = t; });
    return double(time);
}

double tChartFeed::LastX(tChartAxis axis) const
{
    if (FCount == 0) return 0;
    return axis == tChartAxis::Index ? NumberX(FCount - 1) : double(FLastTime);
}

int tChartFeed::FirstFrom(const tMeasList& list, tChartAxis axis, double x, bool after) const
{
    if (axis == tChartAxis::Index) {
        double at = after ? std::floor(x) + 1 : std::ceil(x);
        if (FNumbered) {
            // List indices rise with the plotted readings.
            if (!FListIndices.empty())
                return int(std::partition_point(FListIndices.begin(), FListIndices.end(),
                                                [at](int listIndex) { return listIndex < at; }) -
                           FListIndices.begin());
            at -= FStart;
        }
        if (!(at > 0)) return 0;
        return at >= FCount ? FCount : int(at);
    }
    const auto beyond = [x, after](int64_t time) {
        return after ? double(time) > x : double(time) >= x;
    };
    // Buckets start in time order: the reading sought is the first of the first bucket
    // that starts beyond x, or one in the bucket before it.
    const auto next = std::partition_point(FBuckets.begin(), FBuckets.end(),
                                           [&](const tBucket& k) { return !beyond(k.FirstT); });
    if (next == FBuckets.begin()) return 0;
    const tBucket& k = *(next - 1);
    if (!beyond(k.LastT)) return next == FBuckets.end() ? FCount : next->First;
    int found = k.Last;
    ReadRange(list, axis, k.First, k.Last, [&](int i, float, int64_t time) {
        if (beyond(time) && i < found) found = i;
    });
    return found;
}

int tChartFeed::Nearest(const tMeasList& list, tChartAxis axis, double x) const
{
    if (FCount == 0) return -1;
    const int next = FirstFrom(list, axis, x, false);
    if (next >= FCount) return FCount - 1;
    if (next == 0) return 0;
    return x - XOf(list, axis, next - 1) <= XOf(list, axis, next) - x ? next - 1 : next;
}

QList<QPointF> tChartFeed::Visible(const tMeasList& list, tChartAxis axis, double x0, double x1,
                                   int pixelColumns) const
{
    QList<QPointF> points;
    if (FCount == 0 || !(x1 >= x0)) return points;
    pixelColumns = std::max(pixelColumns, 1);
    const int first = FirstFrom(list, axis, x0, false);
    const int last = FirstFrom(list, axis, x1, true) - 1;
    const auto single = [&](int index) {
        return QPointF(XOf(list, axis, index), double(PlotValue(list.ValueAt(ListIndex(index)))));
    };
    points.reserve(qsizetype(std::min(last - first + 1, 4 * pixelColumns)) + 2);
    if (first > 0) points.append(single(first - 1));
    if (first <= last) {
        tColumns columns(*this, axis, x0, x1, pixelColumns, points);
        if (axis == tChartAxis::Index) {
            // Column by column: its last reading is worked out from the column's width and
            // checked against PixelColumn, its readings are joined from the blocks. So a
            // column costs a few lookups, a few dozen blocks and readings at most, however
            // many readings it holds.
            const double perColumn = (x1 - x0) / pixelColumns;
            const auto value = [&](int i) { return PlotValue(list.ValueAt(ListIndex(i))); };
            for (int from = first; from <= last;) {
                const int column = columns.ColumnOf(NumberX(from));
                int end = last;
                if (column < pixelColumns - 1) {
                    // The last reading before the next column's first whole number.
                    const double next = std::ceil(x0 + (column + 1) * perColumn);
                    end = std::clamp(FirstFrom(list, axis, next - 1, true) - 1, from, last);
                    while (end < last && columns.ColumnOf(NumberX(end + 1)) == column)
                        ++end;
                    while (end > from && columns.ColumnOf(NumberX(end)) != column)
                        --end;
                }
                tBucket run = Single(from, value(from), 0);
                if (end > from) {
                    JoinRange(list, kBlockLevels, from + 1, end, run);
                    run.Last = end;
                    run.LastV = value(end);
                }
                columns.Put(run);
                from = end + 1;
            }
        } else {
            // On the time axis, whole buckets serve where they lie within one column; the
            // rest is read from the list.
            const auto read = [&](int from, int to) {
                ReadRange(list, axis, from, to, [&columns](int i, float value, int64_t time) {
                    columns.Put(Single(i, value, time));
                });
            };
            // The whole buckets: from the first that starts at `first` or later to the last
            // that ends at `last` or earlier.
            const int fromBucket = (first + FWidth - 1) / FWidth;
            const int toBucket =
                last == FCount - 1 ? int(FBuckets.size()) - 1 : (last + 1) / FWidth - 1;
            if (fromBucket > toBucket) {
                read(first, last);
            } else {
                read(first, FBuckets[size_t(fromBucket)].First - 1);
                for (int b = fromBucket; b <= toBucket; ++b) {
                    const tBucket& k = FBuckets[size_t(b)];
                    if (columns.WithinOneColumn(k)) columns.Put(k);
                    else read(k.First, k.Last);
                }
                read(FBuckets[size_t(toBucket)].Last + 1, last);
            }
        }
        columns.Flush();
    }
    if (last + 1 < FCount) points.append(single(last + 1));
    return points;
}
