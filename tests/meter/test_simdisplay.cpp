// The simulated display behind the luminance meters: what it gives for each kind of scene the
// test picture shows, and what the simulated meters read of it through the meter link.
#include "common/clock.h"
#include "common/displayscene.h"
#include "common/unit.h"
#include "meter/meter.h"
#include "meter/model.h"
#include "meter/simdisplay.h"
#include "meter/simftdi.h"

#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(tDisplayScene)

namespace {

constexpr int64_t kWarmMs = 3600000; // an hour after switching on: settled

tDisplayScene Field(double level, double x = 0.5, double y = 0.5)
{
    tDisplayScene s;
    s.Level = level;
    s.SpotX = x;
    s.SpotY = y;
    return s;
}

tDisplayScene WhitePatchOnBlack(double x, double y)
{
    tDisplayScene s = Field(1, x, y);
    s.Pattern = tScenePattern::Patch;
    s.Background = 0;
    s.PatchShare = 0.1;
    return s;
}

tDisplayScene WhiteChecker(int column, int row)
{
    tDisplayScene s = Field(1, CheckerCentre(column), CheckerCentre(row));
    s.Pattern = tScenePattern::Checker;
    return s;
}

struct tSimRig {
    explicit tSimRig(int model) : Ftdi(model, Clock), Meter(Ftdi, Clock) {}
    tSimMeter& Sim() { return Ftdi.Meter(); }
    tVirtualClock Clock;
    tSimFtdi Ftdi;
    tMeter Meter;
};

// How far a reading may lie from the display's luminance: the noise, and half the last digit
// of the range automatic ranging picks for it.
double Tolerance(int model, uint8_t unit, double expected)
{
    const tModelTraits& traits = *ModelOfIdCode(model);
    double step = ReadingStep(traits, unit);
    while (expected * (1 + tSimMeter::NoiseShare) / step > traits.MaxCounts)
        step *= 10;
    return expected * (tSimMeter::NoiseShare + 1e-6) + step / 2;
}

double InUnit(double candela, uint8_t unit)
{
    return unit == UnitFootlambert ? candela / tSimMeter::CandelaPerFootlambert : candela;
}

} // namespace

class tSimDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // Expected values worked out by hand from BT.1886 with Lw 250 and Lb 0.25 cd/m².
    void luminance_data()
    {
        QTest::addColumn<tDisplayScene>("scene");
        QTest::addColumn<qint64>("msSinceOn");
        QTest::addColumn<double>("expected");
        QTest::newRow("white, centre") << Field(1) << qint64(kWarmMs) << 250.0;
        QTest::newRow("black, centre") << Field(0) << qint64(kWarmMs) << 0.25;
        // Level 0.5 is drawn as grey 128 of 255.
        QTest::newRow("mid grey by BT.1886") << Field(0.5) << qint64(kWarmMs) << 54.4676140;
        QTest::newRow("white, top-left corner") << Field(1, 0, 0) << qint64(kWarmMs) << 240.0;
        QTest::newRow("white, bottom-right corner") << Field(1, 1, 1) << qint64(kWarmMs) << 240.0;
        QTest::newRow("mid grey near a corner")
            << Field(0.5, 0.1, 0.1) << qint64(kWarmMs) << 53.0732431;
        QTest::newRow("checker, dark square lit by glare")
            << WhiteChecker(1, 0) << qint64(kWarmMs) << 0.40816183;
        QTest::newRow("checker, light square") << WhiteChecker(0, 0) << qint64(kWarmMs) << 244.375;
        QTest::newRow("patch, white on black")
            << WhitePatchOnBlack(0.5, 0.5) << qint64(kWarmMs) << 250.0;
        QTest::newRow("patch, its black background")
            << WhitePatchOnBlack(0.5, 0.1) << qint64(kWarmMs) << 0.25402839;
        QTest::newRow("just switched on") << Field(1) << qint64(0) << 237.5;
        QTest::newRow("one time constant on") << Field(1) << qint64(90000) << 245.401507;
    }
    void luminance()
    {
        QFETCH(tDisplayScene, scene);
        QFETCH(qint64, msSinceOn);
        QFETCH(double, expected);
        const double got = SimDisplayLuminance(scene, msSinceOn);
        QVERIFY2(std::fabs(got - expected) <= expected * 1e-6, qPrintable(QString::number(got)));
    }

    // Through the link, in both units of both luminance meters, cold and warm: each reading is
    // the display's luminance at the moment it was asked for, within the noise and the last
    // digit, never wandering off as the room's drift does.
    void readingsThroughTheLink_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("unit");
        QTest::addColumn<tDisplayScene>("scene");
        QTest::addColumn<qint64>("warmUpMs");
        for (int model : {504, 508}) {
            for (int unit : {int(UnitCandela), int(UnitFootlambert)}) {
                const char* u = unit == UnitCandela ? "cd/m2" : "fL";
                QTest::addRow("%d %s white", model, u)
                    << model << unit << Field(1) << qint64(kWarmMs);
                QTest::addRow("%d %s black", model, u)
                    << model << unit << Field(0) << qint64(kWarmMs);
                QTest::addRow("%d %s mid grey", model, u)
                    << model << unit << Field(0.5) << qint64(kWarmMs);
                QTest::addRow("%d %s corner", model, u)
                    << model << unit << Field(1, 0.9, 0.1) << qint64(kWarmMs);
                QTest::addRow("%d %s checker dark", model, u)
                    << model << unit << WhiteChecker(2, 1) << qint64(kWarmMs);
                QTest::addRow("%d %s cold white", model, u)
                    << model << unit << Field(1) << qint64(0);
            }
        }
    }
    void readingsThroughTheLink()
    {
        QFETCH(int, model);
        QFETCH(int, unit);
        QFETCH(tDisplayScene, scene);
        QFETCH(qint64, warmUpMs);
        tSimRig rig(model);
        QVERIFY(rig.Meter.SetUnit(uint8_t(unit)));
        rig.Clock.Advance(warmUpMs);
        rig.Ftdi.ShowScene(scene);
        for (int i = 0; i < 20; ++i) {
            const int64_t at = rig.Clock.Now;
            uint8_t code = 9;
            const float value = rig.Meter.Measure(code);
            QCOMPARE(int(code), unit);
            const double expected = InUnit(SimDisplayLuminance(scene, at), uint8_t(unit));
            QVERIFY2(std::fabs(value - expected) <= Tolerance(model, uint8_t(unit), expected),
                     qPrintable(QStringLiteral("%1 against %2").arg(value).arg(expected)));
        }
    }

    // The spot meter's key mode: the reading it announces is the display's too.
    void keyModeReadsTheDisplay()
    {
        tSimRig rig(508);
        rig.Clock.Advance(kWarmMs);
        const tDisplayScene scene = Field(0.5, 0.2, 0.8);
        rig.Ftdi.ShowScene(scene);
        rig.Meter.KeyOn();
        for (int i = 1; i < tSimMeter::PollsPerKeyReading; ++i)
            QCOMPARE(rig.Meter.ReadStatus() & 0x40, 0);
        QCOMPARE(rig.Meter.ReadStatus() & 0x40, 0x40);
        const double expected = SimDisplayLuminance(scene, rig.Clock.Now);
        uint8_t code = 9;
        const float value = rig.Meter.FetchReading(code);
        QCOMPARE(int(code), int(UnitCandela));
        QVERIFY2(std::fabs(value - expected) <= Tolerance(508, UnitCandela, expected),
                 qPrintable(QString::number(value)));
        QVERIFY(!rig.Sim().NewReadingWaiting());
    }

    // Without a scene the meters read the room again; an illuminance meter never reads a scene.
    void withoutASceneTheRoom_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("readsScenes");
        QTest::newRow("504") << 504 << true;
        QTest::newRow("508") << 508 << true;
        QTest::newRow("502 takes no notice") << 502 << false;
    }
    void withoutASceneTheRoom()
    {
        QFETCH(int, model);
        QFETCH(bool, readsScenes);
        tSimRig rig(model);
        const uint8_t unit = rig.Sim().IsLuminanceMeter() ? UnitCandela : UnitLux;
        const double room = rig.Sim().Level(unit);
        const auto nearRoom = [&](float value) {
            return std::fabs(value - room) <= room * 0.031 + 0.5; // drift and last digit
        };
        rig.Clock.Advance(kWarmMs);
        rig.Ftdi.ShowScene(Field(0)); // black: far below any room's level
        uint8_t code = 9;
        const float shown = rig.Meter.Measure(code);
        if (readsScenes)
            QVERIFY2(std::fabs(shown - 0.25) <= Tolerance(model, unit, 0.25),
                     qPrintable(QString::number(shown)));
        else
            QVERIFY2(nearRoom(shown), qPrintable(QString::number(shown)));
        rig.Ftdi.HideScene();
        QVERIFY(!rig.Sim().Scene());
        for (int i = 0; i < 20; ++i) {
            const float value = rig.Meter.Measure(code);
            QVERIFY2(nearRoom(value), qPrintable(QString::number(value)));
        }
    }
};

QTEST_GUILESS_MAIN(tSimDisplayTest)
#include "test_simdisplay.moc"
