// The reading rule without a window: what a meter result shows and lists, for a single
// reading and a timer reading, with the factor, the unit and the chosen device item.
#include "common/valuetext.h"
#include "meter/meter.h"
#include "meter/readingrule.h"

#include <QtTest>
#include <limits>

Q_DECLARE_METATYPE(tReadingMode)
Q_DECLARE_METATYPE(tReadingState)

namespace {

constexpr tReadingMode kSingle = tReadingMode::Single;
constexpr tReadingMode kTimer = tReadingMode::Continuous;
constexpr int kNoItem = -1;
constexpr int kMonitorItem = 2;
constexpr int kSpotItem = 3;
constexpr auto kReading = tReadingState::Reading;
constexpr auto kOverload = tReadingState::Overload;
constexpr auto kNoReading = tReadingState::NoReading;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

class TestReadingRule : public QObject {
    Q_OBJECT
private slots:
    void outcome_data()
    {
        QTest::addColumn<tReadingMode>("mode");
        QTest::addColumn<float>("result");
        QTest::addColumn<int>("unit");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("display"); // empty: the display keeps its text
        QTest::addColumn<bool>("listed");
        QTest::addColumn<float>("value");
        QTest::addColumn<tReadingState>("state");

        const auto row = [](const char* name, tReadingMode mode, float result, int unit,
                            float factor, int item, const char* display, bool listed,
                            float value, tReadingState state = kReading) {
            QTest::newRow(name) << mode << result << unit << factor << item
                                << QString::fromUtf8(display) << listed << value << state;
        };
        // Illuminance keeps two decimals in both modes, weighted by the factor.
        row("lx", kSingle, 123.456f, UnitLux, 1, 0, "123.46 lx", true, 123.456f);
        row("fc weighted", kSingle, 50, UnitFootcandle, 1.5f, 1, "75.00 fc", true, 75);
        row("timer lx", kTimer, 123.456f, UnitLux, 1, 0, "123.46 lx", true, 123.456f);
        row("zero", kSingle, 0, UnitLux, 1, 0, "0.00 lx", true, 0);
        // Luminance: about four digits on the spot meter, whole numbers on the others.
        row("spot below 100", kSingle, 12.3456f, UnitCandela, 1, kSpotItem, "12.35 cd/m²", true,
            12.3456f);
        row("spot below 1000", kSingle, 123.456f, UnitCandela, 1, kSpotItem, "123.5 cd/m²", true,
            123.456f);
        row("spot from 1000", kSingle, 2345.67f, UnitCandela, 1, kSpotItem, "2346 cd/m²", true,
            2345.67f);
        row("spot fL below 10", kSingle, 5.4321f, UnitFootlambert, 1, kSpotItem, "5.432 fL", true,
            5.4321f);
        row("spot fL below 100", kSingle, 54.321f, UnitFootlambert, 1, kSpotItem, "54.32 fL",
            true, 54.321f);
        row("monitor", kSingle, 12.3456f, UnitCandela, 1, kMonitorItem, "12 cd/m²", true,
            12.3456f);
        row("monitor fL", kSingle, 5.4321f, UnitFootlambert, 1, kMonitorItem, "5 fL", true,
            5.4321f);
        row("no device chosen", kSingle, 12.3456f, UnitCandela, 1, kNoItem, "12 cd/m²", true,
            12.3456f);
        // The decimals follow the weighted value.
        row("spot weighted over 100", kSingle, 60, UnitCandela, 2, kSpotItem, "120.0 cd/m²", true,
            120);
        // A timer reading keeps luminance decimals whatever device is chosen.
        row("timer monitor", kTimer, 12.3456f, UnitCandela, 1, kMonitorItem, "12.35 cd/m²", true,
            12.3456f);
        row("timer fL", kTimer, 5.4321f, UnitFootlambert, 1, kNoItem, "5.432 fL", true, 5.4321f);
        // What is not a reading: shown by a single reading, dropped by the timer.
        row("overload", kSingle, ReadingOverload, UnitLux, 1, 0, "OVL", false, 0, kOverload);
        row("no reading", kSingle, ReadingNone, UnitLux, 1, 0, "ERR", false, 0, kNoReading);
        row("timer overload", kTimer, ReadingOverload, UnitLux, 1, 0, "", false, 0, kOverload);
        row("timer no reading", kTimer, ReadingNone, UnitLux, 1, 0, "", false, 0, kNoReading);
        // Just below zero rounds to zero: an error for a single reading, listed by the timer.
        row("slightly negative", kSingle, -0.3f, UnitLux, 1, 0, "ERR", false, 0, kNoReading);
        row("timer slightly negative", kTimer, -0.3f, UnitLux, 1, 0, "-0.30 lx", true, -0.3f);
        // A value that is not finite is no reading, on every processor.
        row("not a number", kSingle, kNaN, UnitLux, 1, 0, "ERR", false, 0, kNoReading);
        row("timer not a number", kTimer, kNaN, UnitLux, 1, 0, "", false, 0, kNoReading);
        row("infinite", kSingle, kInfinity, UnitLux, 1, 0, "ERR", false, 0, kNoReading);
        row("timer infinite", kTimer, kInfinity, UnitLux, 1, 0, "", false, 0, kNoReading);
    }
    void outcome()
    {
        QFETCH(tReadingMode, mode);
        QFETCH(float, result);
        QFETCH(int, unit);
        QFETCH(float, factor);
        QFETCH(int, item);
        QFETCH(QString, display);
        QFETCH(bool, listed);
        QFETCH(float, value);
        QFETCH(tReadingState, state);
        const tReadingOutcome out = ApplyReadingRule(result, uint8_t(unit), factor, ModelOfDeviceItem(item), mode);
        QCOMPARE(out.Display, display.replace(u'.', LocaleDecimalPoint()));
        QCOMPARE(out.Listed, listed);
        QCOMPARE(out.State, state);
        // Callers without a display (the command line, the nine points) decide by the state
        // alone; for a single reading it is the outcome's.
        if (mode == kSingle) QCOMPARE(ReadingStateOf(result), state);
        if (listed) {
            QCOMPARE(out.Value, value);
            QCOMPARE(int(out.Unit), unit);
        }
    }

    // Only the timer reads once more after an overload.
    void measureAgain_data()
    {
        QTest::addColumn<tReadingMode>("mode");
        QTest::addColumn<float>("result");
        QTest::addColumn<bool>("again");
        QTest::newRow("timer overload") << kTimer << ReadingOverload << true;
        QTest::newRow("timer error") << kTimer << ReadingNone << false;
        QTest::newRow("timer reading") << kTimer << 12.0f << false;
        QTest::newRow("single overload") << kSingle << ReadingOverload << false;
    }
    void measureAgain()
    {
        QFETCH(tReadingMode, mode);
        QFETCH(float, result);
        QFETCH(bool, again);
        QCOMPARE(MeasureAgain(result, mode), again);
    }
};

QTEST_APPLESS_MAIN(TestReadingRule)
#include "test_readingrule.moc"
