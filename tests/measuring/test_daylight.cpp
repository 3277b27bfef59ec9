// The daylight factor of two meters read together: the factor itself, the unit a reading comes
// in, and which inside reading is paired with which outside reading.
#include "measuring/daylight.h"

#include "common/unit.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Readings written "stamp:lux stamp:lux ...".
std::vector<tLuxReading> Readings(const QString& text)
{
    std::vector<tLuxReading> readings;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        readings.push_back({parts[0].toLongLong(), parts[1].toDouble()});
    }
    return readings;
}

// Pairs written "stamp:inside/outside=factor ...", the factor "-" when there is none.
QString Shown(const std::vector<tDaylightPoint>& points)
{
    QStringList items;
    for (const tDaylightPoint& p : points)
        items << QStringLiteral("%1:%2/%3=%4")
                     .arg(p.StampMs)
                     .arg(p.Inside)
                     .arg(p.Outside)
                     .arg(p.FactorPercent ? QString::number(*p.FactorPercent) : QStringLiteral("-"));
    return items.join(u' ');
}

} // namespace

class tdaylightTest : public QObject {
    Q_OBJECT
private slots:
    void factor_data()
    {
        QTest::addColumn<double>("inside");
        QTest::addColumn<double>("outside");
        QTest::addColumn<bool>("has");
        QTest::addColumn<double>("percent");
        QTest::newRow("ordinary") << 250.0 << 10000.0 << true << 2.5;
        QTest::newRow("dark room") << 0.0 << 8000.0 << true << 0.0;
        QTest::newRow("outside 0") << 120.0 << 0.0 << false << 0.0;
        QTest::newRow("both 0") << 0.0 << 0.0 << false << 0.0;
        QTest::newRow("outside below 0") << 120.0 << -5.0 << false << 0.0;
        QTest::newRow("inside below 0") << -1.0 << 5000.0 << false << 0.0;
        // A sensor in sunlight behind the glass reads more than the overcast sky outside.
        QTest::newRow("inside above outside") << 30000.0 << 12000.0 << true << 250.0;
        QTest::newRow("inside NaN") << kNaN << 10000.0 << false << 0.0;
        QTest::newRow("outside NaN") << 100.0 << kNaN << false << 0.0;
        QTest::newRow("outside infinite")
            << 100.0 << std::numeric_limits<double>::infinity() << false << 0.0;
    }
    void factor()
    {
        QFETCH(double, inside);
        QFETCH(double, outside);
        QFETCH(bool, has);
        QFETCH(double, percent);
        const std::optional<double> f = DaylightFactor(inside, outside);
        QCOMPARE(f.has_value(), has);
        if (has) QCOMPARE(*f, percent);
    }

    void inLux_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("has");
        QTest::addColumn<double>("lux");
        QTest::newRow("lux") << 432.5 << int(UnitLux) << true << 432.5;
        QTest::newRow("footcandle") << 1.0 << int(UnitFootcandle) << true << 10.763910416709722;
        QTest::newRow("footcandle 0") << 0.0 << int(UnitFootcandle) << true << 0.0;
        QTest::newRow("cd/m2 is no illuminance") << 1.0 << int(UnitCandela) << false << 0.0;
        QTest::newRow("fL is no illuminance") << 1.0 << int(UnitFootlambert) << false << 0.0;
        QTest::newRow("unknown unit") << 1.0 << 9 << false << 0.0;
    }
    void inLux()
    {
        QFETCH(double, value);
        QFETCH(int, unit);
        QFETCH(bool, has);
        QFETCH(double, lux);
        const std::optional<double> got = IlluminanceLux(value, uint8_t(unit));
        QCOMPARE(got.has_value(), has);
        if (has) QVERIFY2(std::fabs(*got - lux) < 1e-9, qPrintable(QString::number(*got, 'g', 17)));
    }

    void pairing_data()
    {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<qlonglong>("tolerance");
        QTest::addColumn<QString>("pairs");
        QTest::newRow("same stamps") << "1000:200 2000:300" << "1000:10000 2000:12000" << 0LL
                                     << "1000:200/10000=2 2000:300/12000=2.5";
        QTest::newRow("within the tolerance") << "1000:200" << "1400:8000" << 500LL
                                              << "1000:200/8000=2.5";
        QTest::newRow("at the tolerance") << "1000:200" << "500:8000" << 500LL
                                          << "1000:200/8000=2.5";
        QTest::newRow("beyond the tolerance") << "1000:200" << "1501:8000" << 500LL << "";
        QTest::newRow("negative tolerance") << "1000:200" << "1000:8000" << -1LL << "";
        QTest::newRow("no outside readings") << "1000:200" << "" << 500LL << "";
        // The second inside reading has no outside reading near it: left out, the rest stay.
        QTest::newRow("a missing outside reading")
            << "1000:100 2000:200 3000:300" << "1000:10000 3000:10000" << 200LL
            << "1000:100/10000=1 3000:300/10000=3";
        QTest::newRow("the nearest outside reading")
            << "1000:100" << "700:5000 1100:10000 1400:20000" << 500LL << "1000:100/10000=1";
        // One outside reading, two inside readings near it: the nearer one wins even though
        // it comes later, and the other takes the next outside reading within reach.
        QTest::newRow("competing, nearer wins") << "1000:100 1900:200" << "2000:10000" << 1000LL
                                                << "1900:200/10000=2";
        QTest::newRow("competing, loser takes the next")
            << "1000:100 1900:200" << "1500:10000 400:5000" << 1000LL
            << "1000:100/5000=2 1900:200/10000=2";
        // Greedy by inside order would give the first inside reading the 1500 reading and
        // leave the second one without.
        QTest::newRow("competing, each its own")
            << "1000:100 2000:200" << "1500:10000 2100:20000" << 600LL
            << "1000:100/10000=1 2000:200/20000=1";
        QTest::newRow("competing at equal distance, earlier inside wins")
            << "1000:100 2000:200" << "1500:10000" << 500LL << "1000:100/10000=1";
        QTest::newRow("inside halfway, earlier outside wins")
            << "1500:100" << "2000:20000 1000:10000" << 500LL << "1500:100/10000=1";
        QTest::newRow("equal inside stamps, first come first")
            << "1000:100 1000:200" << "1000:10000" << 0LL << "1000:100/10000=1";
        QTest::newRow("equal outside stamps, first come first")
            << "1000:100 1000:200" << "1000:10000 1000:20000" << 0LL
            << "1000:100/10000=1 1000:200/20000=1";
        // Each outside reading is used once: three inside readings, two outside readings.
        QTest::newRow("more inside than outside")
            << "1000:100 1100:110 1200:120" << "1000:10000 1200:12000" << 1000LL
            << "1000:100/10000=1 1200:120/12000=1";
        // Unsorted lists pair as sorted ones; the result keeps the order the inside readings
        // came in.
        QTest::newRow("unsorted input") << "3000:300 1000:100 2000:200"
                                        << "2050:20000 950:10000 3100:30000" << 200LL
                                        << "3000:300/30000=1 1000:100/10000=1 2000:200/20000=1";
        QTest::newRow("outside 0 pairs without a factor")
            << "1000:100 2000:200" << "1000:0 2000:10000" << 0LL
            << "1000:100/0=- 2000:200/10000=2";
    }
    void pairing()
    {
        QFETCH(QString, inside);
        QFETCH(QString, outside);
        QFETCH(qlonglong, tolerance);
        QFETCH(QString, pairs);
        QCOMPARE(Shown(PairDaylight(Readings(inside), Readings(outside), tolerance)), pairs);
    }

    // A footcandle meter inside and a lux meter outside: the inside readings go through the
    // conversion before they are paired.
    void footcandlesConverted()
    {
        const std::vector<tLuxReading> inside = {{1000, *IlluminanceLux(100.0, UnitFootcandle)}};
        const std::vector<tLuxReading> outside = {{1000, 10763.910416709722}};
        const std::vector<tDaylightPoint> points = PairDaylight(inside, outside, 0);
        QCOMPARE(points.size(), size_t(1));
        QVERIFY(points[0].FactorPercent);
        QVERIFY(std::fabs(*points[0].FactorPercent - 10.0) < 1e-9);
    }
};

QTEST_MAIN(tdaylightTest)
#include "test_daylight.moc"
