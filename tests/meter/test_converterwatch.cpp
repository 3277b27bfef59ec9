// The converter list the start page follows: it changes when a converter is plugged in or
// pulled out, and only then; between device changes it is not listed again.
#include "meter/converterwatch.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(std::vector<tConverterInfo>)

namespace {
const tConverterInfo kA{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTA1"),
                        QStringLiteral("1-1.2"), QStringLiteral("FT232R USB UART")};
const tConverterInfo kB{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("FTB2"),
                        QStringLiteral("1-1.3"), QStringLiteral("FT232R USB UART")};
// The same converter as kB in another USB port, under another device path.
const tConverterInfo kBMoved{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTB2"),
                             QStringLiteral("1-1.4"), QStringLiteral("FT232R USB UART")};
using tList = std::vector<tConverterInfo>;
} // namespace

class TestConverterWatch : public QObject {
    Q_OBJECT
private slots:
    // Each step: the converters present and the device mark (empty: none can be had); what
    // the watch shows after a look, and whether it said so.
    void FollowsPlugging_data()
    {
        QTest::addColumn<QList<tList>>("present");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QList<bool>>("changed");
        QTest::addColumn<QList<int>>("listings");
        QTest::newRow("first look tells, also of none")
            << QList<tList>{{}} << QStringList{"m1"} << QList<bool>{true} << QList<int>{1};
        QTest::newRow("plugged in, then pulled out")
            << QList<tList>{{kA}, {kA, kB}, {kA}} << QStringList{"m1", "m2", "m3"}
            << QList<bool>{true, true, true} << QList<int>{1, 2, 3};
        QTest::newRow("an unchanged mark lists nothing")
            << QList<tList>{{kA}, {kA, kB}} << QStringList{"m1", "m1"} << QList<bool>{true, false}
            << QList<int>{1, 1};
        QTest::newRow("a device that came and went: the same list is not told")
            << QList<tList>{{kA}, {kA}} << QStringList{"m1", "m2"} << QList<bool>{true, false}
            << QList<int>{1, 2};
        QTest::newRow("no mark: listed every time")
            << QList<tList>{{kA}, {kA}, {kB}} << QStringList{"", "", ""}
            << QList<bool>{true, false, true} << QList<int>{1, 2, 3};
        QTest::newRow("moved to another port")
            << QList<tList>{{kB}, {kBMoved}} << QStringList{"m1", "m2"} << QList<bool>{true, true}
            << QList<int>{1, 2};
    }
    void FollowsPlugging()
    {
        QFETCH(QList<tList>, present);
        QFETCH(QStringList, marks);
        QFETCH(QList<bool>, changed);
        QFETCH(QList<int>, listings);
        int step = 0;
        int listed = 0;
        tConverterWatch watch(
            [&] {
                ++listed;
                return present[step];
            },
            [&] { return marks[step].toUtf8(); });
        QSignalSpy told(&watch, &tConverterWatch::Changed);
        tList shown;
        for (step = 0; step < present.size(); ++step) {
            told.clear();
            const int before = listed;
            watch.Look();
            QCOMPARE(told.count(), changed[step] ? 1 : 0);
            QCOMPARE(listed, listings[step]);
            // What was listed last is shown: an unlisted step keeps the list before.
            if (listed > before) shown = present[step];
            QCOMPARE(watch.Converters(), shown);
        }
    }
};

QTEST_GUILESS_MAIN(TestConverterWatch)
#include "test_converterwatch.moc"
