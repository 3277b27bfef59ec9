// The figures of a series: per unit, with the uniformities undefined where they have no
// meaning, and running figures that agree with a recomputation over a long random series.
#include "measuring/readingstats.h"
#include "meterreadings.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One reading as fed to tReadingStats::Add: the value and the unit index that chooses which series
// it joins.
struct tReading {
    float Value;
    uint8_t Unit;
};

// The figures as the table below the list shows them, "count|min|max|mean|sd|U0|Ud".
QString Shown(const tSeriesStats& s)
{
    // A series with no readings shows its count alone, so rows with nothing in the series expect
    // just "0" and never a row of figures.
    if (s.Count == 0) return QStringLiteral("0");
    // Both ratios go to StatsRatioText as U0() and Ud() return them; the all-zero row expects "–"
    // for both, which is how a ratio with no value is shown.
    return QStringList{QString::number(s.Count), StatsValueText(s.Min, u'.'),
                       StatsValueText(s.Max, u'.'), StatsValueText(s.Mean, u'.'),
                       StatsValueText(s.StdDev(), u'.'), StatsRatioText(s.U0(), u'.'),
                       StatsRatioText(s.Ud(), u'.')}
        .join(u'|');
}

} // namespace

// Registers the vector types with Qt so they can be QTest data columns and be taken back out with
// QFETCH.
Q_DECLARE_METATYPE(std::vector<tReading>)
Q_DECLARE_METATYPE(std::vector<tMeterReading>)

class TestReadingStats : public QObject {
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<std::vector<tReading>>("readings");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << std::vector<tReading>{} << 0 << "0";
        // A single reading has a standard deviation of 0.00 and both ratios at 1.00, because min,
        // mean and max are all the same value.
        QTest::newRow("one reading") << std::vector<tReading>{{250, 0}} << 0
                                     << "1|250.00|250.00|250.00|0.00|1.00|1.00";
        QTest::newRow("equal readings")
            << std::vector<tReading>{{80, 0}, {80, 0}, {80, 0}} << 0
            << "3|80.00|80.00|80.00|0.00|1.00|1.00";
        // An office row: mean 500, U0 = 300 / 500, Ud = 300 / 700, sd of 300, 500, 700.
        QTest::newRow("office row")
            << std::vector<tReading>{{300, 0}, {500, 0}, {700, 0}} << 0
            << "3|300.00|700.00|500.00|200.00|0.60|0.43";
        // Worked: mean (0 + 10) / 2 = 5; the deviations are -5 and 5, so sd = sqrt(50 / 1) = 7.07
        // (divided by n - 1); U0 = 0 / 5 = 0.00 and Ud = 0 / 10 = 0.00.
        QTest::newRow("zero minimum") << std::vector<tReading>{{0, 2}, {10, 2}} << 2
                                      << "2|0.00|10.00|5.00|7.07|0.00|0.00";
        // With a mean and maximum of 0, min / mean and min / max have no value, unlike the
        // zero-minimum row, where the mean is 5.
        QTest::newRow("all zero: no uniformity")
            << std::vector<tReading>{{0, 1}, {0, 1}} << 1 << "2|0.00|0.00|0.00|0.00|–|–";
        // Two units are two series: lux readings do not move the footcandle figures.
        QTest::newRow("two units, lux")
            << std::vector<tReading>{{100, 0}, {9.29f, 1}, {300, 0}} << 0
            << "2|100.00|300.00|200.00|141.42|0.50|0.33";
        // Same readings as the row above, but asked for unit 1, whose series holds only the 9.29
        // reading.
        QTest::newRow("two units, footcandle")
            << std::vector<tReading>{{100, 0}, {9.29f, 1}, {300, 0}} << 1
            << "1|9.29|9.29|9.29|0.00|1.00|1.00";
        // Only unit 0's figures are checked, and the reading under unit 9 leaves them unchanged.
        QTest::newRow("unknown unit left out") << std::vector<tReading>{{5, 0}, {7, 9}} << 0
                                               << "1|5.00|5.00|5.00|0.00|1.00|1.00";
    }
    // Besides the figures, checks that Empty() is false exactly when any reading was added, and
    // that Clear() empties the stats, after which Of() still returns a series with a count of 0.
    void figures()
    {
        QFETCH(std::vector<tReading>, readings);
        QFETCH(int, unit);
        QFETCH(QString, shown);
        tReadingStats stats;
        for (const tReading& r : readings)
            stats.Add(r.Value, r.Unit);
        QCOMPARE(Shown(stats.Of(uint8_t(unit))), shown);
        QCOMPARE(stats.Empty(), readings.empty());
        stats.Clear();
        QVERIFY(stats.Empty());
        QCOMPARE(stats.Of(uint8_t(unit)).Count, int64_t(0));
    }

    // The figures of several meters side by side, in lux, kept apart per meter.
    void meterFigures_data()
    {
        QTest::addColumn<std::vector<tMeterReading>>("readings");
        QTest::addColumn<int>("meter");
        QTest::addColumn<QString>("shown");
        const std::vector<tMeterReading> interleaved{
            {100, 0, 0}, {10, 0, 1}, {300, 0, 0}, {30, 0, 1}, {20, 0, 1}};
        QTest::newRow("interleaved, first meter")
            << interleaved << 0 << "2|100.00|300.00|200.00|141.42|0.50|0.33";
        QTest::newRow("interleaved, second meter")
            << interleaved << 1 << "3|10.00|30.00|20.00|10.00|0.50|0.33";
        // A meter that gave no reading or an overload changes no one's figures.
        const std::vector<tMeterReading> gaps{
            {100, 0, 0}, {kGap, 0, 1}, {kOverload, 0, 1}, {300, 0, 0}, {50, 0, 1}, {kGap, 0, 0}};
        QTest::newRow("gaps, first meter")
            << gaps << 0 << "2|100.00|300.00|200.00|141.42|0.50|0.33";
        QTest::newRow("gaps, second meter") << gaps << 1 << "1|50.00|50.00|50.00|0.00|1.00|1.00";
        QTest::newRow("gaps alone") << std::vector<tMeterReading>{{kGap, 0, 1}} << 1 << "0";
        QTest::newRow("the last meter index")
            << std::vector<tMeterReading>{{4, 0, 255}, {6, 0, 255}} << 255
            << "2|4.00|6.00|5.00|1.41|0.80|0.67";
        QTest::newRow("a meter that listed nothing")
            << std::vector<tMeterReading>{{4, 0, 255}} << 7 << "0";
    }
    void meterFigures()
    {
        QFETCH(std::vector<tMeterReading>, readings);
        QFETCH(int, meter);
        QFETCH(QString, shown);
        tMeterStats stats;
        for (const tMeterReading& r : readings)
            stats.Add(r.Value, r.Unit, r.Meter);
        QCOMPARE(Shown(stats.Of(meter).Of(0)), shown);
        for (const tMeterReading& r : readings)
            QVERIFY(r.Meter < stats.Meters());
        stats.Clear();
        QCOMPARE(stats.Meters(), 0);
        QCOMPARE(stats.Of(meter).Of(0).Count, int64_t(0));
        QVERIFY(stats.Of(-1).Empty() && stats.Of(256).Empty());
    }

    // The running figures against a plain recomputation, on values near a large level where
    // a naive sum of squares loses the spread.
    void runningFiguresMatchRecomputation()
    {
        // A fixed seed gives the same series on every run, so a failure can be reproduced.
        QRandomGenerator random(20261212);
        tReadingStats stats;
        std::vector<double> values;
        for (int i = 0; i < 100000; ++i) {
            // Values lie in [150000, 150100). Each is rounded to float first, and that float is
            // stored as a double, so both sides work on the same inputs.
            const float v = float(150000.0 + random.bounded(100.0));
            stats.Add(v, 3);
            values.push_back(double(v));
        }
        // Two passes: the mean first, then the squared deviations from it. Subtracting the mean
        // before squaring keeps the spread of about 100 from vanishing next to a level of 150000.
        double sum = 0;
        for (double v : values) sum += v;
        const double mean = sum / double(values.size());
        double squares = 0;
        for (double v : values) squares += (v - mean) * (v - mean);
        // Divides by n - 1, the same sample deviation the figures rows expect (300, 500, 700 gives
        // 200).
        const double sd = std::sqrt(squares / double(values.size() - 1));
        const tSeriesStats& s = stats.Of(3);
        QCOMPARE(s.Count, int64_t(values.size()));
        QCOMPARE(s.Min, *std::min_element(values.begin(), values.end()));
        QCOMPARE(s.Max, *std::max_element(values.begin(), values.end()));
        // An absolute bound of 1e-6 on a mean near 150000 is roughly 7e-12 relative.
        QVERIFY(std::fabs(s.Mean - mean) < 1e-6);
        // The bound is relative to sd. For a spread of 100, sd is about 100 / sqrt(12) ≈ 28.9, so
        // the bound is about 2.9e-5.
        QVERIFY2(std::fabs(s.StdDev() - sd) < 1e-6 * sd,
                 qPrintable(QStringLiteral("%1 vs %2").arg(s.StdDev()).arg(sd)));
        // U0 is dereferenced here because the minimum is at least 150000, so min / mean has a
        // value.
        QVERIFY(std::fabs(*s.U0() - s.Min / mean) < 1e-12);
    }
};

// No application object is created, since these tests need no event loop.
QTEST_APPLESS_MAIN(TestReadingStats)
#include "test_readingstats.moc"
