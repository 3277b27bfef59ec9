// The reading list: copies in insertion order, zero records past the end, clearing, the meter
// of every entry and the meters' names; and its owner, which stamps readings by the clock and
// tells what changed.
#include "common/clock.h"
#include "meter/meter.h"
#include "measuring/measlist.h"
#include "measuring/readings.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

tMeasRec Rec(float value, uint8_t unit, const QDateTime& stamp)
{
    tMeasRec r;
    r.Value = value;
    r.UnitCode = unit;
    r.Stamp = stamp;
    return r;
}

const QDateTime kNoon(QDate(2024, 5, 17), QTime(12, 0, 1, 250));

// Names set in order, "<meter>=<name>" ("1=" forgets meter 1's).
void SetNames(tMeasList& list, const QStringList& names)
{
    for (const QString& entry : names) {
        const qsizetype equals = entry.indexOf(u'=');
        list.SetMeterName(entry.left(equals).toInt(), entry.mid(equals + 1));
    }
}

} // namespace

class TestMeasList : public QObject {
    Q_OBJECT
private slots:
    void addKeepsOrderAndFields()
    {
        tMeasList list;
        QCOMPARE(list.Add(Rec(123.456f, 0, kNoon)), 0);
        QCOMPARE(list.Add(Rec(1.5f, 1, kNoon.addSecs(1))), 1);
        QCOMPARE(list.Add(Rec(7e6f, 3, kNoon.addSecs(2))), 2);
        QCOMPARE(list.Count(), 3);

        const tMeasRec second = list.Get(1);
        QCOMPARE(second.Value, 1.5f);
        QCOMPARE(second.UnitCode, uint8_t(1));
        QCOMPARE(second.Stamp, kNoon.addSecs(1));
        QCOMPARE(second.Stamp.time(), QTime(12, 0, 2, 250)); // local time as listed
        QCOMPARE(list.Get(0).Value, 123.456f);
        QCOMPARE(list.Get(2).UnitCode, uint8_t(3));
        QCOMPARE(list.ValueAt(2), 7e6f);
    }

    void pastTheEndIsZero_data()
    {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("index");
        QTest::newRow("empty list") << 0 << 0;
        QTest::newRow("at count") << 2 << 2;
        QTest::newRow("far past") << 2 << 1000000;
        QTest::newRow("before the start") << 2 << -1;
    }
    void pastTheEndIsZero()
    {
        QFETCH(int, readings);
        QFETCH(int, index);
        tMeasList list;
        for (int i = 0; i < readings; ++i)
            list.Add(Rec(5, 2, kNoon));
        const tMeasRec r = list.Get(index);
        QCOMPARE(r.Value, 0.0f);
        QCOMPARE(r.UnitCode, uint8_t(0));
        QVERIFY(r.Stamp.isNull());
        QCOMPARE(list.Count(), readings);
    }

    void clearEmptiesAndStartsOver()
    {
        tMeasList list;
        list.Add(Rec(1, 0, kNoon));
        list.Add(Rec(2, 0, kNoon));
        const uint32_t generation = list.Generation();
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.Get(0).Value, 0.0f);
        QVERIFY(list.Generation() != generation);
        QCOMPARE(list.Add(Rec(3, 1, kNoon)), 0);
        QCOMPARE(list.Get(0).Value, 3.0f);
        QCOMPARE(list.Count(), 1);
    }

    // The factor is kept per run of equal factors: every entry still answers its own, across
    // changes back and forth and after a clear; a bank outside 0 to 9 is none.
    void factorAndBankPerEntry()
    {
        tMeasList list;
        const float factors[] = {1, 1, 2.5f, 2.5f, 1, 0.5f};
        for (float f : factors)
            list.Add(1, 0, 0, tReadingSource::Continuous, kNoMemoryBank, f);
        const int runEnds[] = {2, 2, 4, 4, 5, 6};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(list.FactorAt(i), factors[i]);
            QCOMPARE(list.FactorRunEnd(i), runEnds[i]);
        }
        list.Add(1, 0, 0, tReadingSource::Memory, 12);
        QCOMPARE(list.BankAt(6), kNoMemoryBank);
        QCOMPARE(list.SourceAt(6), tReadingSource::Memory);
        list.Clear();
        list.Add(1, 0, 0, tReadingSource::Single, kNoMemoryBank, 3);
        QCOMPARE(list.FactorAt(0), 3.0f);
    }

    // Every entry keeps the meter that took it, through both ways of adding, across a clear;
    // the names outlast a clear, and the list counts as several meters' exactly when a meter
    // other than the first is named or took a reading.
    void metersPerEntryAndNames_data()
    {
        QTest::addColumn<QList<int>>("meters"); // of the readings, in order
        QTest::addColumn<QStringList>("names"); // set in order before the readings
        QTest::addColumn<QStringList>("kept");  // the names then, by meter
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("severalAfterClear");
        QTest::newRow("one meter, no name")
            << QList<int>{0, 0} << QStringList{} << QStringList{} << false << false;
        QTest::newRow("one meter named") << QList<int>{0, 0} << QStringList{"0=ZENTA-SPOT 2 USB"}
                                         << QStringList{"ZENTA-SPOT 2 USB"} << false << false;
        QTest::newRow("second named before its first reading")
            << QList<int>{0} << QStringList{"0=A", "1=B"} << QStringList{"A", "B"} << true << true;
        QTest::newRow("second's readings, no names")
            << QList<int>{0, 1, 0, 1} << QStringList{} << QStringList{} << true << false;
        QTest::newRow("only a later meter named")
            << QList<int>{0} << QStringList{"3=C"} << QStringList{"", "", "", "C"} << true << true;
        QTest::newRow("the second's name forgotten")
            << QList<int>{0} << QStringList{"0=A", "1=B", "1="} << QStringList{"A"} << false
            << false;
        QTest::newRow("renamed; outside the indices ignored")
            << QList<int>{255, 7} << QStringList{"0=A", "0=A2", "-1=X", "256=Y"}
            << QStringList{"A2"} << true << false;
    }
    void metersPerEntryAndNames()
    {
        QFETCH(QList<int>, meters);
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        QFETCH(bool, several);
        QFETCH(bool, severalAfterClear);
        tMeasList list;
        SetNames(list, names);
        for (int i = 0; i < meters.size(); ++i) {
            if (i % 2 == 0) {
                list.Add(float(i), 0, 1000 * i, tReadingSource::Memory, 2, 1.0f,
                         uint8_t(meters[i]));
            } else {
                tMeasRec rec = Rec(float(i), 1, kNoon);
                rec.Meter = uint8_t(meters[i]);
                list.Add(rec);
            }
        }
        for (int i = 0; i < meters.size(); ++i) {
            QCOMPARE(list.MeterAt(i), meters[i]);
            QCOMPARE(list.Get(i).Meter, uint8_t(meters[i]));
            QCOMPARE(list.ValueAt(i), float(i)); // the other fields where they were
        }
        QCOMPARE(list.Get(meters.size()).Meter, uint8_t(0));
        QCOMPARE(QStringList(list.MeterNames().begin(), list.MeterNames().end()), kept);
        for (int meter = -1; meter <= kMeterCount; ++meter)
            QCOMPARE(list.MeterName(meter), kept.value(meter));
        QCOMPARE(list.SeveralMeters(), several);

        list.Clear();
        QCOMPARE(QStringList(list.MeterNames().begin(), list.MeterNames().end()), kept);
        QCOMPARE(list.SeveralMeters(), severalAfterClear);
        list.Add(1, 0, 0);
        QCOMPARE(list.MeterAt(0), 0);
    }

    // A record listed without a time keeps having none, rather than a made-up one.
    void recordWithoutStamp()
    {
        tMeasList list;
        list.Add(Rec(4, 0, QDateTime()));
        QCOMPARE(list.Get(0).Value, 4.0f);
        QVERIFY(!list.Get(0).Stamp.isValid());
    }

    // Single readings carry their own time, a read-out one time for all its readings; each
    // change is said once, a read-out in one signal.
    void ownerStampsAndSignals()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        QSignalSpy appended(&readings, &tReadings::Appended);
        QSignalSpy cleared(&readings, &tReadings::Cleared);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(clock.WallStart);

        readings.Add(12.5f, 2, tReadingSource::Continuous, 2.5f);
        clock.Advance(1503);
        const tStoredReading stored[] = {{1, 0}, {2, 1}, {3, 0}};
        readings.AddStored(stored, 3, 4);
        readings.AddStored(stored, 0); // nothing read: nothing said
        QCOMPARE(readings.Count(), 4);
        QCOMPARE(appended.size(), 2);
        QCOMPARE(appended.at(0), QVariantList({0, 0}));
        QCOMPARE(appended.at(1), QVariantList({1, 3}));
        QCOMPARE(readings.List().Get(0).Stamp, start);
        QCOMPARE(readings.List().Get(0).UnitCode, uint8_t(2));
        QCOMPARE(readings.List().SourceAt(0), tReadingSource::Continuous);
        QCOMPARE(readings.List().BankAt(0), kNoMemoryBank);
        QCOMPARE(readings.List().FactorAt(0), 2.5f);
        for (int i = 1; i <= 3; ++i) {
            const tMeasRec rec = readings.List().Get(i);
            QCOMPARE(rec.Stamp, start.addMSecs(1503)); // to the millisecond
            QCOMPARE(rec.Value, float(i));             // as stored, no factor
            QCOMPARE(rec.Source, tReadingSource::Memory);
            QCOMPARE(rec.Bank, 4);
            QCOMPARE(rec.Factor, 1.0f); // memory readings carry no factor
        }
        // The figures follow the list: per unit, and gone with it.
        QCOMPARE(readings.Stats().Of(0).Count, int64_t(2));
        QCOMPARE(readings.Stats().Of(0).Max, 3.0);
        QCOMPARE(readings.Stats().Of(2).Mean, 12.5);

        readings.Clear();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(readings.Count(), 0);
        QVERIFY(readings.Stats().Empty());
        readings.Add(1, 0);
        QCOMPARE(appended.last(), QVariantList({0, 0}));
    }

    // The owner lists every reading with its meter, says a name once when it changes, keeps
    // the names through a clear, and restores a journal's readings with their meters; a
    // restored name never replaces the name of a meter connected now.
    void ownerKeepsMeters()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        QSignalSpy named(&readings, &tReadings::MeterNamed);
        readings.SetMeterName(0, QStringLiteral("ZENTA-SPOT 2 USB"));
        readings.SetMeterName(0, QStringLiteral("ZENTA-SPOT 2 USB"));
        readings.SetMeterName(2, QStringLiteral("ORBITEL 7718 C, serial FT12AB"));
        readings.SetMeterName(300, QStringLiteral("none"));
        QCOMPARE(named.size(), 2);
        QCOMPARE(named.at(1), QVariantList({2}));

        readings.Add(1, 0, tReadingSource::Continuous, 2.0f, 2);
        readings.Add(2, 0, tReadingSource::Continuous);
        const tStoredReading stored[] = {{3, 1}, {4, 1}};
        readings.AddStored(stored, 2, 5, 2);
        const QList<int> meters{2, 0, 2, 2};
        for (int i = 0; i < meters.size(); ++i)
            QCOMPARE(readings.List().MeterAt(i), meters[i]);
        QCOMPARE(readings.List().BankAt(3), 5);
        QCOMPARE(readings.List().FactorAt(0), 2.0f);

        readings.Clear();
        QCOMPARE(readings.List().MeterName(2), QStringLiteral("ORBITEL 7718 C, serial FT12AB"));

        tMeasList left;
        left.SetMeterName(0, QStringLiteral("left by meter 0"));
        left.SetMeterName(1, QStringLiteral("left by meter 1"));
        left.Add(5, 0, 100, tReadingSource::Single, kNoMemoryBank, 1.0f, 1);
        left.Add(6, 3, 200, tReadingSource::Memory, 4, 1.0f, 0);
        left.Add(7, 0, 300, tReadingSource::Single, kNoMemoryBank, 1.5f, 200);
        named.clear();
        readings.Restore(left);
        QCOMPARE(named.size(), 1); // meter 1's name only
        QCOMPARE(readings.List().MeterName(0), QStringLiteral("ZENTA-SPOT 2 USB"));
        QCOMPARE(readings.List().MeterName(1), QStringLiteral("left by meter 1"));
        QCOMPARE(readings.List().MeterName(2), QStringLiteral("ORBITEL 7718 C, serial FT12AB"));
        QCOMPARE(readings.Count(), 3);
        for (int i = 0; i < left.Count(); ++i) {
            QCOMPARE(readings.List().MeterAt(i), left.MeterAt(i));
            QCOMPARE(readings.List().BankAt(i), left.BankAt(i));
            QCOMPARE(readings.List().FactorAt(i), left.FactorAt(i));
        }
        QVERIFY(readings.List().SeveralMeters());
    }
};

QTEST_APPLESS_MAIN(TestMeasList)
#include "test_measlist.moc"
