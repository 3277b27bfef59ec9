// The chart: the value axis rule, and the reduced copy of the list it draws from, which must
// keep every extreme and look the same however the readings came in.
#include "measuring/chartscale.h"
#include "measuring/measlist.h"
#include "meter/meter.h"
#include "ui/readingchart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <random>

namespace {

void AddValues(tMeasList& list, const std::vector<float>& values)
{
    for (float v : values) {
        tMeasRec r;
        r.Value = v;
        list.Add(r);
    }
}

std::vector<float> RandomWalk(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> step(0, 3);
    std::vector<float> values;
    float v = 500;
    for (int i = 0; i < n; ++i)
        values.push_back(v = std::max(0.0f, v + step(gen)));
    return values;
}

// First, smallest, largest and last value of each run of equal column numbers, by hand.
// A gap (NaN) has no value: the smallest and largest are those of the values, the first gap
// is a point of its own, and a run of gaps alone gives its first and last entry.
QList<QPointF> ReducedByHand(const std::vector<float>& values,
                             const std::function<int64_t(size_t)>& columnOf)
{
    QList<QPointF> points;
    for (size_t start = 0, end = 0; start < values.size(); start = end) {
        for (end = start; end < values.size() && columnOf(end) == columnOf(start);)
            ++end;
        size_t lo = start, hi = start, gap = end;
        for (size_t i = start; i < end; ++i) {
            if (values[i] < values[lo] || std::isnan(values[lo])) lo = i;
            if (values[i] > values[hi] || std::isnan(values[hi])) hi = i;
            if (gap == end && std::isnan(values[i])) gap = i;
        }
        std::vector<size_t> at = {start, lo, hi, end - 1};
        if (gap < end) at.push_back(gap);
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        for (size_t i : at)
            points.append(QPointF(double(i), values[i]));
    }
    return points;
}

// A list with readings half a second apart, some later ones after pauses of ten minutes,
// and, when asked, every seventh reading in another unit (the last one in the plotted unit).
// The plotted readings' places on both axes and their values come back.
struct tPlotted {
    std::vector<double> Index, Time;
    std::vector<float> Values;
};
tPlotted FillWithPauses(tMeasList& list, int readings, bool otherUnits, unsigned seed)
{
    const std::vector<float> values = RandomWalk(readings, seed);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> jitter(0, 40);
    int64_t stamp = 1780000000000, first = 0;
    tPlotted plotted;
    for (int i = 0; i < readings; ++i) {
        stamp += 480 + jitter(gen) + (i % 7001 == 7000 ? 600000 : 0);
        const bool other = otherUnits && i % 7 == 3 && i != readings - 1;
        list.Add(values[size_t(i)], other ? 2 : 0, stamp);
        if (other) continue;
        if (plotted.Values.empty()) first = stamp;
        plotted.Time.push_back(double(stamp - first));
        plotted.Index.push_back(double(plotted.Values.size()));
        plotted.Values.push_back(values[size_t(i)]);
    }
    return plotted;
}

// Readings of several meters taken side by side, each reading of a meter chosen at random,
// otherwise as FillWithPauses. Each meter's plotted readings come back at their list index
// and their time since the first plotted reading of any meter.
std::vector<tPlotted> FillMeters(tMeasList& list, int readings, int meters, bool otherUnits,
                                 unsigned seed)
{
    const std::vector<float> values = RandomWalk(readings, seed);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> jitter(0, 40), meterOf(0, meters - 1);
    int64_t stamp = 1780000000000, first = -1;
    std::vector<tPlotted> plotted(static_cast<size_t>(meters));
    for (int i = 0; i < readings; ++i) {
        stamp += 480 + jitter(gen) + (i % 7001 == 7000 ? 600000 : 0);
        const int meter = meterOf(gen);
        const bool other = otherUnits && i % 7 == 3 && i != readings - 1;
        list.Add(values[size_t(i)], other ? 2 : 0, stamp, tReadingSource::Continuous,
                 kNoMemoryBank, 1.0f, uint8_t(meter));
        if (other) continue;
        if (first < 0) first = stamp;
        tPlotted& p = plotted[size_t(meter)];
        p.Time.push_back(double(stamp - first));
        p.Index.push_back(double(i));
        p.Values.push_back(values[size_t(i)]);
    }
    return plotted;
}

// What the chart must draw of x0..x1: per pixel column the first, smallest, largest and last
// reading, by hand, and the readings just outside.
QList<QPointF> VisibleByHand(const std::vector<double>& xs, const std::vector<float>& values,
                             double x0, double x1, int columns)
{
    QList<QPointF> points;
    size_t from = 0;
    while (from < xs.size() && xs[from] < x0)
        ++from;
    size_t to = from;
    while (to < xs.size() && xs[to] <= x1)
        ++to;
    if (from > 0) points.append(QPointF(xs[from - 1], values[from - 1]));
    const std::vector<float> inside(values.begin() + qsizetype(from),
                                    values.begin() + qsizetype(to));
    for (const QPointF& p : ReducedByHand(
             inside, [&](size_t i) { return int64_t(PixelColumn(xs[from + i], x0, x1, columns)); }))
        points.append(QPointF(xs[from + size_t(p.x())], p.y()));
    if (to < xs.size()) points.append(QPointF(xs[to], values[to]));
    return points;
}

// Points with a gap's NaN made comparable.
QList<QPointF> GapsMarked(QList<QPointF> points)
{
    for (QPointF& p : points)
        if (std::isnan(p.y())) p.setY(-1);
    return points;
}

} // namespace

class TestChartScale : public QObject {
    Q_OBJECT
private slots:
    void valueRange_data()
    {
        QTest::addColumn<int>("scaleMode");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("0..max, single 100") << 0 << 100.0 << 100.0 << 0.0 << 106.0;
        QTest::newRow("min..max, single 100") << 1 << 100.0 << 100.0 << 95.0 << 105.0;
        QTest::newRow("0..max, 20 to 200") << 0 << 20.0 << 200.0 << 0.0 << 212.0;
        QTest::newRow("min..max, 20 to 200") << 1 << 20.0 << 200.0 << 19.0 << 210.0;
        // Nothing to show, or only zeros: the axis keeps a span above 0.
        QTest::newRow("0..max, empty or zeros") << 0 << 0.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("min..max, empty or zeros") << 1 << 0.0 << 0.0 << 0.0 << 1.0;
        // Bounds that come out reversed are swapped.
        QTest::newRow("0..max, all below 0") << 0 << -20.0 << -10.0 << -10.6 << 0.0;
        QTest::newRow("min..max, single -10") << 1 << -10.0 << -10.0 << -10.5 << -9.5;
    }
    void valueRange()
    {
        QFETCH(int, scaleMode);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, low);
        QFETCH(double, high);
        const tAxisRange r = ChartValueRange(scaleMode, min, max);
        QVERIFY2(qFuzzyCompare(r.Min + 1, low + 1) || qFuzzyCompare(r.Min, low),
                 qPrintable(QString::number(r.Min)));
        QVERIFY2(qFuzzyCompare(r.Max + 1, high + 1) || qFuzzyCompare(r.Max, high),
                 qPrintable(QString::number(r.Max)));
        QVERIFY(r.Max > r.Min);
    }

    // Up to one reading per bucket every reading is drawn as it is.
    void shortListDrawsEveryReading()
    {
        tMeasList list;
        AddValues(list, {3, 1, 4, 1, 5});
        tChartFeed feed(8);
        feed.Sync(list);
        const QList<QPointF> expected = {{0, 3}, {1, 1}, {2, 4}, {3, 1}, {4, 5}};
        QCOMPARE(feed.Points(), expected);
        QCOMPARE(feed.Min(), 1.0);
        QCOMPARE(feed.Max(), 5.0);
    }

    // Growing reading by reading gives what one pass over the whole list gives, and every
    // bucket's extremes are drawn.
    void reducedCopy_data()
    {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("step");
        QTest::newRow("one bucket too many") << 65 << 64 << 1;
        QTest::newRow("a day, one by one") << 172800 << 1024 << 1;
        QTest::newRow("odd columns, in chunks") << 10007 << 97 << 333;
        QTest::newRow("single column") << 1000 << 1 << 7;
    }
    void reducedCopy()
    {
        QFETCH(int, readings);
        QFETCH(int, buckets);
        QFETCH(int, step);
        const std::vector<float> values = RandomWalk(readings, 7);
        tMeasList list;
        tChartFeed feed(buckets);
        for (int i = 0; i < readings; i += step) {
            AddValues(list, std::vector<float>(values.begin() + i,
                                               values.begin() + std::min(readings, i + step)));
            feed.Sync(list);
        }
        QCOMPARE(feed.Count(), readings);
        QVERIFY(feed.BucketWidth() * buckets >= readings);
        QVERIFY(feed.BucketWidth() == 1 || feed.BucketWidth() * buckets < 2 * readings);
        const int64_t width = feed.BucketWidth();
        QCOMPARE(feed.Points(),
                 ReducedByHand(values, [&](size_t i) { return int64_t(i) / width; }));
        QCOMPARE(feed.Max(), double(*std::max_element(values.begin(), values.end())));
        QCOMPARE(feed.Min(), double(*std::min_element(values.begin(), values.end())));
        QVERIFY(feed.Points().size() <= 4 * buckets);
    }

    // Where pixel columns and buckets line up, each pixel column gives exactly its first,
    // smallest, largest and last reading.
    void pixelColumns()
    {
        const int pixels = 256, readings = pixels * 64;
        const std::vector<float> values = RandomWalk(readings, 11);
        tMeasList list;
        AddValues(list, values);
        tChartFeed feed(4096);
        feed.Sync(list);
        QCOMPARE(feed.BucketWidth(), 4);
        const QList<QPointF> points = feed.Points(pixels);
        QCOMPARE(points, ReducedByHand(values, [&](size_t i) {
                     return std::min<int64_t>(int64_t(i) * pixels / (readings - 1), pixels - 1);
                 }));
        QVERIFY(points.size() <= 4 * pixels);
    }

    // Where they do not, a bucket goes with the column of its first reading, so an extreme
    // may be drawn up to one column plus one bucket away, but none is lost.
    void pixelColumnsKeepExtremes()
    {
        const int pixels = 450, readings = 100003;
        const std::vector<float> values = RandomWalk(readings, 5);
        tMeasList list;
        AddValues(list, values);
        tChartFeed feed;
        feed.Sync(list);
        const QList<QPointF> points = feed.Points(pixels);
        QVERIFY(points.size() <= 4 * (pixels + 1));
        for (int i = 1; i < points.size(); ++i)
            QVERIFY(points[i].x() > points[i - 1].x());
        for (const QPointF& p : points)
            QCOMPARE(float(p.y()), values[size_t(p.x())]);

        const int64_t w = feed.BucketWidth();
        const double perColumn = double(readings - 1) / pixels;
        for (int c = 0; c < pixels; ++c) {
            const int64_t from = int64_t(std::ceil(c * perColumn));
            const int64_t to = std::min<int64_t>(readings, int64_t(std::ceil((c + 1) * perColumn)));
            const auto [lo, hi] = std::minmax_element(values.begin() + from, values.begin() + to);
            double drawnLo = 1e30, drawnHi = -1e30;
            for (const QPointF& p : points)
                if (p.x() >= from - w - perColumn && p.x() < to + w + perColumn)
                    drawnLo = std::min(drawnLo, p.y()), drawnHi = std::max(drawnHi, p.y());
            QVERIFY2(drawnHi >= *hi && drawnLo <= *lo, qPrintable(QString::number(c)));
        }
        QCOMPARE(feed.Points(pixels).size(), points.size());
    }

    // A list emptied and filled again to the same length is not mistaken for the old one.
    void followsAClearedList()
    {
        tMeasList list;
        AddValues(list, {10, 20});
        tChartFeed feed;
        feed.Sync(list);
        list.Clear();
        AddValues(list, {7, 8});
        feed.Sync(list);
        const QList<QPointF> expected = {{0, 7}, {1, 8}};
        QCOMPARE(feed.Points(), expected);
        list.Clear();
        feed.Sync(list);
        QVERIFY(feed.Points().isEmpty());
        QCOMPARE(feed.Max(), 0.0);
    }

    // The feed plots the newest reading's unit alone, as consecutive points, and counts what
    // it leaves out; a change of unit starts it over with the other unit.
    void keepsToTheNewestUnit()
    {
        tMeasList list;
        const auto add = [&list](float value, uint8_t unit) { list.Add(value, unit, 0); };
        tChartFeed feed;
        add(10, 0);
        add(20, 0);
        feed.Sync(list);
        QCOMPARE(feed.Count(), 2);
        QCOMPARE(feed.Others(), 0);
        add(3, 1);
        feed.Sync(list);
        QCOMPARE(int(feed.Unit()), 1);
        QCOMPARE(feed.Count(), 1);
        QCOMPARE(feed.Others(), 2);
        QCOMPARE(feed.Points(), QList<QPointF>{QPointF(0, 3)});
        QCOMPARE(feed.Max(), 3.0);
        add(30, 0);
        add(40, 0);
        feed.Sync(list);
        QCOMPARE(int(feed.Unit()), 0);
        QCOMPARE(feed.Count(), 4);
        QCOMPARE(feed.Others(), 1);
        QCOMPARE(feed.Points(),
                 (QList<QPointF>{QPointF(0, 10), QPointF(1, 20), QPointF(2, 30), QPointF(3, 40)}));
    }

    void newBucketCountStartsOver()
    {
        tMeasList list;
        AddValues(list, RandomWalk(100, 3));
        tChartFeed feed(10);
        feed.Sync(list);
        QCOMPARE(feed.BucketWidth(), 16);
        feed.SetBuckets(200);
        feed.Sync(list);
        QCOMPARE(feed.BucketWidth(), 1);
        QCOMPARE(feed.Points().size(), 100);
    }

    // Zoomed or panned anywhere, on either axis, the part drawn holds every extreme of every
    // pixel column of it, and so of the whole part, at most four points a column; whole
    // buckets serve where they fit into a column, the list the rest.
    void visibleRange_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<bool>("otherUnits");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("from"); // parts of the whole axis
        QTest::addColumn<double>("to");
        for (int axis : {0, 1}) {
            for (bool others : {false, true}) {
                const char* a = axis ? "time" : "index";
                const char* o = others ? ", other units between" : "";
                QTest::addRow("%s, all%s", a, o) << axis << others << 4096 << 0.0 << 1.0;
                QTest::addRow("%s, all, wide buckets%s", a, o)
                    << axis << others << 64 << 0.0 << 1.0;
                QTest::addRow("%s, zoomed in%s", a, o) << axis << others << 4096 << 0.31 << 0.47;
                QTest::addRow("%s, zoomed far in%s", a, o)
                    << axis << others << 4096 << 0.5 << 0.5004;
                QTest::addRow("%s, panned past the end%s", a, o)
                    << axis << others << 4096 << 0.93 << 1.2;
                QTest::addRow("%s, panned before the start%s", a, o)
                    << axis << others << 64 << -0.1 << 0.05;
            }
        }
    }
    void visibleRange()
    {
        QFETCH(int, axis);
        QFETCH(bool, otherUnits);
        QFETCH(int, buckets);
        QFETCH(double, from);
        QFETCH(double, to);
        const int pixels = 450;
        tMeasList list;
        const tPlotted plotted = FillWithPauses(list, 100003, otherUnits, 9);
        const std::vector<double>& xs = axis ? plotted.Time : plotted.Index;
        tChartFeed feed(buckets);
        feed.Sync(list);
        QCOMPARE(feed.Count(), int(xs.size()));
        const double x0 = xs.back() * from, x1 = xs.back() * to;
        const QList<QPointF> points = feed.Visible(list, tChartAxis(axis), x0, x1, pixels);
        QCOMPARE(points, VisibleByHand(xs, plotted.Values, x0, x1, pixels));

        // So the part's own extremes are there, in at most four points a column.
        double lo = 1e30, hi = -1e30, drawnLo = 1e30, drawnHi = -1e30;
        for (size_t i = 0; i < xs.size(); ++i)
            if (xs[i] >= x0 && xs[i] <= x1) {
                lo = std::min(lo, double(plotted.Values[i]));
                hi = std::max(hi, double(plotted.Values[i]));
            }
        int inside = 0;
        for (const QPointF& p : points)
            if (p.x() >= x0 && p.x() <= x1)
                ++inside, drawnLo = std::min(drawnLo, p.y()), drawnHi = std::max(drawnHi, p.y());
        QCOMPARE(drawnLo, lo);
        QCOMPARE(drawnHi, hi);
        QVERIFY(inside <= 4 * pixels);
    }

    // Runs of gaps of any length, inside a block of readings, across blocks and over whole
    // pixel columns, give the points that joining the readings one by one gives.
    void gapRunsInAPart_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("from"); // parts of the whole axis
        QTest::addColumn<double>("to");
        QTest::newRow("all") << 4096 << 0.0 << 1.0;
        QTest::newRow("all, wide buckets") << 64 << 0.0 << 1.0;
        QTest::newRow("zoomed in") << 4096 << 0.58 << 0.66;
        QTest::newRow("zoomed in, wide buckets") << 64 << 0.123 << 0.61;
    }
    void gapRunsInAPart()
    {
        QFETCH(int, buckets);
        QFETCH(double, from);
        QFETCH(double, to);
        const int readings = 100003, pixels = 450;
        std::vector<float> values = RandomWalk(readings, 13);
        for (auto [at, length] : {std::pair(1000, 1), {20000, 15}, {30001, 17}, {47000, 300},
                                  {60000, 5000}, {99990, 12}})
            std::fill_n(values.begin() + at, length, std::nanf(""));
        tMeasList list;
        std::vector<double> xs;
        for (int i = 0; i < readings; ++i) {
            const float v = values[size_t(i)];
            list.Add(std::isnan(v) ? ReadingNone : v, 0, 1000 + int64_t(i) * 500);
            xs.push_back(i);
        }
        tChartFeed feed(buckets);
        feed.Sync(list);
        const double x0 = xs.back() * from, x1 = xs.back() * to;
        QCOMPARE(GapsMarked(feed.Visible(list, tChartAxis::Index, x0, x1, pixels)),
                 GapsMarked(VisibleByHand(xs, values, x0, x1, pixels)));
    }

    // On the time axis a reading stands at its stamp less the first one's: a pause is a gap.
    // Time never runs backwards, and a reading without a stamp stands with the one before.
    void timeAxis_data()
    {
        QTest::addColumn<QList<qint64>>("stamps"); // ms; -1: none
        QTest::addColumn<QList<double>>("places");
        QTest::newRow("steady") << QList<qint64>{5000, 5500, 6000} << QList<double>{0, 500, 1000};
        QTest::newRow("a pause of a minute")
            << QList<qint64>{5000, 5500, 65500, 66000} << QList<double>{0, 500, 60500, 61000};
        QTest::newRow("clock set back")
            << QList<qint64>{5000, 9000, 7000, 9500} << QList<double>{0, 4000, 4000, 4500};
        QTest::newRow("no stamp") << QList<qint64>{5000, -1, 6000} << QList<double>{0, 0, 1000};
        QTest::newRow("first without stamp")
            << QList<qint64>{-1, 5000, 5300} << QList<double>{0, 0, 300};
    }
    void timeAxis()
    {
        QFETCH(QList<qint64>, stamps);
        QFETCH(QList<double>, places);
        tMeasList list;
        for (int i = 0; i < stamps.size(); ++i)
            list.Add(float(10 + i), 0, stamps[i] < 0 ? kNoStampMs : stamps[i]);
        tChartFeed feed(2); // buckets of two and more: times inside a bucket are read anew
        feed.Sync(list);
        QList<QPointF> expected;
        for (int i = 0; i < places.size(); ++i) {
            expected.append(QPointF(places[i], 10 + i));
            QCOMPARE(feed.XOf(list, tChartAxis::Time, i), places[i]);
        }
        QCOMPARE(feed.Visible(list, tChartAxis::Time, 0, places.back(), 500), expected);
        QCOMPARE(feed.LastX(tChartAxis::Time), places.back());
    }

    // The reading under the mouse is the one nearest on the axis.
    void nearest_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        QTest::newRow("index, between") << 0 << 1.4 << 1;
        QTest::newRow("index, before all") << 0 << -3.0 << 0;
        QTest::newRow("index, after all") << 0 << 9.0 << 3;
        QTest::newRow("time, before the pause") << 1 << 20000.0 << 1;
        QTest::newRow("time, after the pause") << 1 << 40000.0 << 2;
        QTest::newRow("time, past the end") << 1 << 1e9 << 3;
    }
    void nearest()
    {
        QFETCH(int, axis);
        QFETCH(double, x);
        QFETCH(int, index);
        tMeasList list;
        for (qint64 stamp : {1000, 1500, 61500, 62000})
            list.Add(1, 0, stamp);
        tChartFeed feed;
        feed.Sync(list);
        QCOMPARE(feed.Nearest(list, tChartAxis(axis), x), index);
    }

    // Readings of another unit between the plotted ones: the feed still knows which list
    // entry each point is.
    void listIndexAcrossOtherUnits()
    {
        tMeasList list;
        for (uint8_t unit : {1, 0, 0, 1, 0, 1, 1, 0})
            list.Add(unit, unit, 0);
        tChartFeed feed;
        feed.Sync(list);
        QCOMPARE(feed.Count(), 4);
        const QList<int> expected = {1, 2, 4, 7};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(feed.ListIndex(i), expected[i]);
    }

    // An entry the meter gave no reading for is a gap: it keeps its place but has no value
    // for the axis, and comes as a point without a value, at its place, wherever it lies:
    // among every reading, in a bucket, in a pixel column, or in a part read from the list.
    void gapsBreakTheLine_data()
    {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("columns"); // 0: the buckets' points
        QTest::addColumn<bool>("zoomed"); // a part around the gap, read from the list
        QTest::addColumn<bool>("timed");
        QTest::newRow("every reading") << 50 << 20 << 0 << false << false;
        QTest::newRow("the first") << 50 << 0 << 0 << false << false;
        QTest::newRow("buckets") << 100003 << 50001 << 0 << false << false;
        QTest::newRow("pixel columns") << 100003 << 50001 << 450 << false << false;
        QTest::newRow("a part") << 100003 << 50001 << 450 << true << false;
        QTest::newRow("time axis") << 100003 << 50001 << 450 << false << true;
        QTest::newRow("time axis, a part") << 100003 << 50001 << 450 << true << true;
    }
    void gapsBreakTheLine()
    {
        QFETCH(int, readings);
        QFETCH(int, gap);
        QFETCH(int, columns);
        QFETCH(bool, zoomed);
        QFETCH(bool, timed);
        tMeasList list;
        const std::vector<float> values = RandomWalk(readings, 5);
        for (int i = 0; i < readings; ++i)
            list.Add(i == gap ? -999.0f : values[size_t(i)], 0, 1000 + int64_t(i) * 500);
        tChartFeed feed;
        feed.Sync(list);
        QCOMPARE(feed.Count(), readings);
        std::vector<float> real = values;
        real.erase(real.begin() + gap);
        QCOMPARE(feed.Min(), double(*std::min_element(real.begin(), real.end())));
        QCOMPARE(feed.Max(), double(*std::max_element(real.begin(), real.end())));

        const tChartAxis axis = timed ? tChartAxis::Time : tChartAxis::Index;
        const double at = feed.XOf(list, axis, gap);
        QList<QPointF> points;
        if (zoomed) {
            const double width = feed.XOf(list, axis, 200) - feed.XOf(list, axis, 0);
            points = feed.Visible(list, axis, at - width / 2, at + width / 2, columns);
        } else if (timed) {
            points = feed.Visible(list, axis, 0, feed.LastX(axis), columns);
        } else {
            points = feed.Points(columns);
        }
        int gaps = 0;
        for (int i = 0; i < points.size(); ++i) {
            QVERIFY(points[i].y() != -999.0);
            if (i > 0) QVERIFY(points[i].x() >= points[i - 1].x());
            if (!std::isnan(points[i].y())) continue;
            ++gaps;
            QCOMPARE(points[i].x(), at);
        }
        QCOMPARE(gaps, 1);
    }

    // The chart widget without zoom: the axes span every reading, the value axis by the
    // scaling, the series gets the points in one go; few points are marked.
    void chartShowsEverything_data()
    {
        QTest::addColumn<int>("scaleMode");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("0..max") << 0 << 0.0 << 212.0;
        QTest::newRow("min..max") << 1 << 19.0 << 210.0;
    }
    void chartShowsEverything()
    {
        QFETCH(int, scaleMode);
        QFETCH(double, low);
        QFETCH(double, high);
        TReadingChart chart;
        tMeasList list;
        AddValues(list, {20, 200, 50});
        tChartFeed feed;
        chart.Update(feed, list, scaleMode);
        QCOMPARE(chart.Series()->count(), 3);
        QCOMPARE(chart.Series()->at(1), QPointF(2, 200)); // numbered as in the table
        QVERIFY(chart.Series()->pointsVisible());
        QCOMPARE(chart.XAxis()->min(), 1.0);
        QCOMPARE(chart.XAxis()->max(), 3.0);
        QCOMPARE(chart.XAxis()->titleText(), QString::fromUtf8("Meßwert Nr."));
        QVERIFY(qFuzzyCompare(chart.ValueAxis()->min() + 1, low + 1));
        QVERIFY(qFuzzyCompare(chart.ValueAxis()->max(), high));

        AddValues(list, RandomWalk(300, 4));
        chart.Update(feed, list, scaleMode);
        QVERIFY(!chart.Series()->pointsVisible());

        list.Clear();
        chart.Update(feed, list, scaleMode);
        QCOMPARE(chart.Series()->count(), 0);
        QCOMPARE(chart.ValueAxis()->min(), 0.0);
        QCOMPARE(chart.ValueAxis()->max(), 1.0);
    }

    // Many points are drawn by the chart itself, not by its series, a pixel column at a time:
    // every point it keeps is on the picture, the line lies where the series would draw it
    // (to a pixel), and the rest of the picture is the same. A run of gaps leaves its columns
    // blank. With the whole list, a part whose line runs out over the plot's edges, and on the
    // time axis.
    void manyPointsShowEveryExtreme_data()
    {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("zoomed"); // 0: no, 1: the readings' axis, 2: the values
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("gapFrom"); // a run of gaps over a twentieth of the list; -1: none
        QTest::newRow("every reading") << 50000 << 0 << false << -1;
        QTest::newRow("a part") << 50000 << 1 << false << -1;
        QTest::newRow("a few values") << 50000 << 2 << false << -1;
        QTest::newRow("time axis") << 3000 << 0 << true << -1;
        QTest::newRow("gaps") << 50000 << 0 << false << 20000;
    }
    void manyPointsShowEveryExtreme()
    {
        QFETCH(int, readings);
        QFETCH(int, zoomed);
        QFETCH(bool, timed);
        QFETCH(int, gapFrom);
        const QSize size(640, 420);
        TReadingChart chart;
        chart.resize(size);
        chart.show();
        tMeasList list;
        const std::vector<float> values = RandomWalk(readings, 9);
        const int gapTo = gapFrom + readings / 20;
        for (size_t i = 0; i < values.size(); ++i) {
            const bool gap = int(i) >= gapFrom && int(i) < gapTo;
            list.Add(gap ? ReadingNone : values[i], 0,
                     1000 + int64_t(i) * 500 + (i > 1000 ? 600000 : 0));
        }
        tChartFeed feed;
        chart.SetAxisMode(timed ? tChartAxis::Time : tChartAxis::Index);
        chart.Update(feed, list, 1);
        QApplication::processEvents();
        chart.ResetView(); // over the laid out plot's columns
        if (zoomed == 1) chart.ZoomAt(chart.chart()->plotArea().center(), 0.3);
        // The line runs far out above and below the plot.
        if (zoomed == 2) chart.ZoomAt(chart.chart()->plotArea().center(), 0.05, Qt::Vertical);
        QApplication::processEvents();
        QVERIFY(chart.Points().size() >= 200);
        QCOMPARE(chart.Series()->count(), 0);
        QVERIFY(!chart.Series()->pointsVisible());

        const QImage own = chart.Picture();
        const QRgb line = chart.Series()->pen().color().rgb();
        const auto lineNear = [](const QImage& image, QRgb colour, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour)
                        return true;
            return false;
        };
        // Every point kept is drawn where the axes place it, extremes of its column included.
        const QRectF plot = chart.chart()->plotArea();
        const QValueAxis* xAxis = chart.XAxis();
        const QValueAxis* yAxis = chart.ValueAxis();
        int drawn = 0;
        for (const QPointF& p : chart.Points()) {
            const double x = plot.left() + (p.x() - xAxis->min()) / (xAxis->max() - xAxis->min()) *
                                               plot.width();
            const double y = plot.bottom() - (p.y() - yAxis->min()) /
                                                 (yAxis->max() - yAxis->min()) * plot.height();
            if (std::isnan(p.y()) || !plot.contains(x, y)) continue;
            QVERIFY2(lineNear(own, line, int(x), int(y)),
                     qPrintable(QStringLiteral("%1, %2 at %3, %4").arg(p.x()).arg(p.y()).arg(x).arg(y)));
            ++drawn;
        }
        QVERIFY2(drawn >= 50, qPrintable(QString::number(drawn)));

        if (gapFrom >= 0) {
            // The columns of the gaps, less a pixel and the pen's width at either end, are
            // blank from the plot's top to its bottom.
            const double x0 = plot.left() + (gapFrom + 1 - xAxis->min()) /
                                                (xAxis->max() - xAxis->min()) * plot.width();
            const double x1 = plot.left() + (gapTo - xAxis->min()) /
                                                (xAxis->max() - xAxis->min()) * plot.width();
            QVERIFY(x1 - x0 > 10);
            for (int x = int(x0) + 3; x < int(x1) - 3; ++x)
                for (int y = int(plot.top()); y < int(plot.bottom()); ++y)
                    QVERIFY2(own.pixel(x, y) != line, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            return;
        }

        // The same points and axes in a chart's series.
        TReadingChart bySeries;
        bySeries.resize(size);
        bySeries.show();
        tMeasList none;
        tChartFeed noFeed;
        bySeries.Update(noFeed, none, 1);
        for (auto [from, to] : {std::pair(chart.XAxis(), bySeries.XAxis()),
                                std::pair(chart.ValueAxis(), bySeries.ValueAxis())}) {
            to->setTickInterval(from->tickInterval());
            to->setTickAnchor(from->tickAnchor());
            to->setRange(from->min(), from->max());
            to->setLabelFormat(from->labelFormat());
            to->setTitleText(from->titleText());
        }
        bySeries.Series()->setPointsVisible(false);
        bySeries.Series()->replace(chart.Points());
        QApplication::processEvents();
        QCOMPARE(bySeries.chart()->plotArea(), chart.chart()->plotArea());
        const QImage expected = bySeries.Picture();
        // Where the pictures differ, one of them has the line within a pixel of it; all else
        // (background, grid, axes) is the same.
        int linePixels = 0, differ = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                linePixels += own.pixel(x, y) == line;
                if (own.pixel(x, y) == expected.pixel(x, y)) continue;
                ++differ;
                QVERIFY2(lineNear(own, line, x, y) && lineNear(expected, line, x, y),
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        QVERIFY2(linePixels > plot.width(), qPrintable(QString::number(linePixels)));
        QVERIFY2(differ < linePixels / 10, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(linePixels)));
    }

    // Qt Charts lays an axis out anew at every change of its range. A new reading of a long
    // list moves the end of the axis by a small part of a pixel: the axis follows it only
    // once its end would have moved by a quarter of a pixel, and never stands further off.
    void longListMovesTheAxisBySeenSteps()
    {
        TReadingChart chart;
        chart.resize(640, 420);
        chart.show();
        tMeasList list;
        AddValues(list, RandomWalk(100000, 5));
        tChartFeed feed;
        chart.Update(feed, list, 1);
        QApplication::processEvents();
        chart.ResetView();
        QSignalSpy moved(chart.XAxis(), &QValueAxis::rangeChanged);
        const double quarterPixel = 0.25 * 100000 / chart.chart()->plotArea().width();
        for (int i = 0; i < 200; ++i) {
            AddValues(list, {500});
            chart.Update(feed, list, 1);
            QCOMPARE(chart.Shown().X1, double(list.Count()));
            QVERIFY2(std::fabs(chart.XAxis()->max() - chart.Shown().X1) < quarterPixel,
                     qPrintable(QString::number(chart.XAxis()->max())));
        }
        QVERIFY2(moved.count() > 0 && moved.count() <= 200 / int(quarterPixel),
                 qPrintable(QString::number(moved.count())));
    }

    // On the time axis the unit of the axis follows the span shown.
    void timeAxisUnit_data()
    {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("lastX");
        QTest::newRow("two minutes") << qint64(120000) << "Zeit [s]" << 120.0;
        QTest::newRow("an hour") << qint64(3600000) << "Zeit [min]" << 60.0;
        QTest::newRow("a day") << qint64(86400000) << "Zeit [h]" << 24.0;
    }
    void timeAxisUnit()
    {
        QFETCH(qint64, span);
        QFETCH(QString, title);
        QFETCH(double, lastX);
        TReadingChart chart;
        tMeasList list;
        list.Add(5, 0, 1000);
        list.Add(6, 0, 1000 + span);
        tChartFeed feed;
        chart.SetAxisMode(tChartAxis::Time);
        chart.Update(feed, list, 0);
        QCOMPARE(chart.XAxis()->titleText(), title);
        QCOMPARE(chart.Series()->at(1), QPointF(lastX, 6));
        QCOMPARE(chart.XAxis()->max(), lastX);
    }

    // Qt Charts makes a tick item per interval step over the range at every change of
    // either: no change on the way from one range to another may ask for more than a
    // screenful, whichever way the range moves.
    void axisChangesNeverAskForManyTicks_data()
    {
        QTest::addColumn<double>("fromMax");
        QTest::addColumn<double>("toMin");
        QTest::addColumn<double>("toMax");
        QTest::addColumn<double>("minStep");
        QTest::newRow("short list, then a long one") << 10.0 << 0.0 << 999999.0 << 1.0;
        QTest::newRow("long list, then cleared") << 999999.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("values jump up") << 1.0 << 480.0 << 1.2e6 << 0.0;
        QTest::newRow("values fall") << 1.2e6 << 0.0 << 0.05 << 0.0;
    }
    void axisChangesNeverAskForManyTicks()
    {
        QFETCH(double, fromMax);
        QFETCH(double, toMin);
        QFETCH(double, toMax);
        QFETCH(double, minStep);
        QValueAxis axis;
        SetAxisWithRoundTicks(&axis, 0, fromMax, minStep);
        double most = 0;
        auto count = [&] {
            if (axis.tickType() == QValueAxis::TicksDynamic && axis.tickInterval() > 0)
                most = std::max(most, (axis.max() - axis.min()) / axis.tickInterval());
        };
        connect(&axis, &QValueAxis::rangeChanged, this, count);
        connect(&axis, &QValueAxis::tickIntervalChanged, this, count);
        connect(&axis, &QValueAxis::tickTypeChanged, this, count);
        SetAxisWithRoundTicks(&axis, toMin, toMax, minStep);
        QVERIFY2(most <= 6.5, qPrintable(QString::number(most)));
        QCOMPARE(axis.min(), toMin);
        QCOMPARE(axis.max(), toMax);
        QCOMPARE(axis.tickInterval(), RoundTickStep(toMax - toMin, minStep));
    }

    // A feed per meter of a list of several: each holds its meter's readings alone, at their
    // list index on the number axis and at their time since any meter's first reading on the
    // time axis, so that the lines share both axes; zoomed or panned, each keeps every
    // extreme of every pixel column, at most four points a column.
    void meterFeeds_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<bool>("otherUnits");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("from"); // parts of the whole axis
        QTest::addColumn<double>("to");
        for (int axis : {0, 1}) {
            const char* a = axis ? "time" : "index";
            QTest::addRow("%s, all", a) << axis << false << 4096 << 0.0 << 1.0;
            QTest::addRow("%s, all, wide buckets, other units", a)
                << axis << true << 64 << 0.0 << 1.0;
            QTest::addRow("%s, zoomed in, other units", a) << axis << true << 4096 << 0.31 << 0.47;
            QTest::addRow("%s, zoomed far in", a) << axis << false << 4096 << 0.5 << 0.5004;
            QTest::addRow("%s, panned past the end", a) << axis << true << 4096 << 0.93 << 1.2;
            QTest::addRow("%s, panned before the start", a) << axis << false << 64 << -0.1 << 0.05;
        }
    }
    void meterFeeds()
    {
        QFETCH(int, axis);
        QFETCH(bool, otherUnits);
        QFETCH(int, buckets);
        QFETCH(double, from);
        QFETCH(double, to);
        const int pixels = 450, meters = 3;
        tMeasList list;
        const std::vector<tPlotted> plotted = FillMeters(list, 100003, meters, otherUnits, 17);
        tChartFeed all;
        all.Sync(list);
        QVERIFY(all.Numbered());
        QCOMPARE(all.Meters(), (std::vector<int>{0, 1, 2}));
        const double end = all.LastX(tChartAxis(axis));
        const double x0 = end * from, x1 = end * to;
        double last = 0;
        int count = 0;
        for (int meter = 0; meter < meters; ++meter) {
            const tPlotted& p = plotted[size_t(meter)];
            const std::vector<double>& xs = axis ? p.Time : p.Index;
            tChartFeed feed(buckets);
            feed.SetMeter(meter);
            feed.Sync(list);
            QCOMPARE(feed.Count(), int(xs.size()));
            QCOMPARE(feed.Meters(), std::vector<int>{meter});
            QCOMPARE(feed.XOf(list, tChartAxis(axis), 0), xs.front());
            QCOMPARE(feed.Visible(list, tChartAxis(axis), x0, x1, pixels),
                     VisibleByHand(xs, p.Values, x0, x1, pixels));
            last = std::max(last, feed.LastX(tChartAxis(axis)));
            count += feed.Count();
        }
        // Together the readings of the feed of all meters, as far as it reaches.
        QCOMPARE(count, all.Count());
        QCOMPARE(last, end);
    }

    // A meter's feed counts its own readings of another unit as left out, not the other
    // meters' readings; the unit is the list's newest reading's. A list that comes to hold
    // several meters numbers its readings by their list index from then on.
    void meterFeedsCountTheirOwn()
    {
        tMeasList list;
        struct tEntry {
            uint8_t Meter, Unit;
            int64_t Stamp;
            float Value;
        };
        for (const tEntry& e : {tEntry{1, 0, 1000, 5}, {0, 0, 1500, 10}, {0, 1, 1600, 11},
                                {1, 1, 1700, 12}, {1, 0, 2000, 13}, {0, 0, 2500, 14}})
            list.Add(e.Value, e.Unit, e.Stamp, tReadingSource::Single, kNoMemoryBank, 1.0f,
                     e.Meter);
        tChartFeed all, first, second;
        first.SetMeter(0);
        second.SetMeter(1);
        for (tChartFeed* feed : {&all, &first, &second})
            feed->Sync(list);
        QCOMPARE(all.Count(), 4);
        QCOMPARE(all.Others(), 2);
        QCOMPARE(first.Others(), 1);
        QCOMPARE(second.Others(), 1);
        const auto visible = [&list](const tChartFeed& feed, tChartAxis axis) {
            return feed.Visible(list, axis, -1e9, 1e9, 500);
        };
        QCOMPARE(visible(first, tChartAxis::Index), (QList<QPointF>{{1, 10}, {5, 14}}));
        QCOMPARE(visible(first, tChartAxis::Time), (QList<QPointF>{{500, 10}, {1500, 14}}));
        QCOMPARE(visible(second, tChartAxis::Index), (QList<QPointF>{{0, 5}, {4, 13}}));
        QCOMPARE(visible(second, tChartAxis::Time), (QList<QPointF>{{0, 5}, {1000, 13}}));
        QCOMPARE(first.Nearest(list, tChartAxis::Index, 3.9), 1);
        QCOMPARE(second.Nearest(list, tChartAxis::Index, 1.9), 0);
        QCOMPARE(first.LastX(tChartAxis::Index), 5.0);

        // One meter, a reading of another unit between: numbered among the plotted ones.
        tMeasList one;
        for (uint8_t unit : {0, 1, 0})
            one.Add(float(10 + unit), unit, 1000);
        tChartFeed feed;
        feed.Sync(one);
        QVERIFY(!feed.Numbered());
        QCOMPARE(feed.Visible(one, tChartAxis::Index, 0, 2, 500),
                 (QList<QPointF>{{0, 10}, {1, 10}}));
        one.SetMeterName(1, QStringLiteral("B")); // a second meter is expected
        feed.Sync(one);
        QVERIFY(feed.Numbered());
        QCOMPARE(feed.Visible(one, tChartAxis::Index, 0, 2, 500),
                 (QList<QPointF>{{0, 10}, {2, 10}}));
    }

    void roundTickSteps_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("minStep");
        QTest::addColumn<double>("step");
        QTest::newRow("0..8") << 8.0 << 0.0 << 2.0;
        QTest::newRow("0..259.6") << 259.6 << 0.0 << 50.0;
        QTest::newRow("0..1.06") << 1.06 << 0.0 << 0.2;
        QTest::newRow("a million readings") << 999999.0 << 1.0 << 200000.0;
        QTest::newRow("two readings") << 1.0 << 1.0 << 1.0;
    }
    void roundTickSteps()
    {
        QFETCH(double, span);
        QFETCH(double, minStep);
        QFETCH(double, step);
        QVERIFY(qFuzzyCompare(RoundTickStep(span, minStep), step));
    }
};

QTEST_MAIN(TestChartScale)
#include "test_chartscale.moc"
