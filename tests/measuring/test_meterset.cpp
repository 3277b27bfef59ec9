// Several meters side by side: each on its own converter, worker and clock, their readings in
// one list with the meter that took each, none lost or credited to another; a single reading
// of all meters with one time stamp; the daylight factor from two meters' readings.
#include "common/clock.h"
#include "common/csvfields.h"
#include "common/unit.h"
#include "measuring/journal.h"
#include "measuring/meterset.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meterrig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A meter of model code on a scripted converter and a clock of its own, whose readings count
// up from base: 101, 102, ... lx for base 100.
struct tCountingMeter : tMeterRig {
    std::unique_ptr<tMeasuringSession> Session;
    int Taken = 0;

    tCountingMeter(const QByteArray& code, int base, tMeasuringSession::tWorker worker)
    {
        Connect(code);
        Ftdi.Responder = [this, base](const QByteArray& line) -> QByteArray {
            if (line == "MEASURE:PHOT?")
                return "PHOT " + QByteArray::number(base + ++Taken) + " E0 LX\r\n";
            return "OK\r\n";
        };
        Session = std::make_unique<tMeasuringSession>(Ftdi, Clock, worker);
        Session->AdoptMeter(std::move(Meter), ModelOfIdCode(code.toInt())->Model);
        Session->SetTimerPeriod(0); // the test ticks
    }
};

constexpr auto kInline = tMeasuringSession::tWorker::Inline;
constexpr auto kThread = tMeasuringSession::tWorker::Thread;

// The values the list holds of one meter, in list order.
QList<float> ValuesOf(const tMeasList& list, int meter)
{
    QList<float> values;
    for (int i = 0; i < list.Count(); ++i)
        if (list.MeterAt(i) == meter) values << list.ValueAt(i);
    return values;
}

QList<float> Counting(int base, int count)
{
    QList<float> values;
    for (int i = 1; i <= count; ++i)
        values << float(base + i);
    return values;
}

} // namespace

class TestMeterSet : public QObject {
    Q_OBJECT
private slots:
    // Continuous measuring, the meters' ticks in the order given ('a' the first meter, 'b'
    // the second): every reading is listed once, in order, with its own meter.
    void continuousReadingsKeepTheirMeter_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::newRow("first meter faster") << QStringLiteral("aaabaaab");
        QTest::newRow("second meter faster") << QStringLiteral("bbbbbbab");
        QTest::newRow("alternating") << QStringLiteral("abababab");
        QTest::newRow("second meter only") << QStringLiteral("bbb");
    }
    void continuousReadingsKeepTheirMeter()
    {
        QFETCH(QString, ticks);
        tCountingMeter a("502", 100, kInline), b("503", 200, kInline);
        tMeterSet set(*a.Session);
        QCOMPARE(set.Add(*b.Session), 1);
        set.SetName(1, QStringLiteral("ORBITEL 7718 B, outside"));
        set.StartContinuous(); // one reading of each at once
        for (const QChar tick : ticks)
            (tick == u'a' ? a : b).Session->Tick();
        set.StopContinuous();

        const tMeasList& list = set.Readings().List();
        QCOMPARE(list.Count(), ticks.size() + 2);
        QCOMPARE(ValuesOf(list, 0), Counting(100, int(ticks.count(u'a')) + 1));
        QCOMPARE(ValuesOf(list, 1), Counting(200, int(ticks.count(u'b')) + 1));
        QVERIFY(list.SeveralMeters());
        QCOMPARE(list.MeterName(1), QStringLiteral("ORBITEL 7718 B, outside"));
        // The second meter's own list only passed its readings on.
        QCOMPARE(b.Session->Readings().Count(), 0);
    }

    // The journal of the one list keeps every meter's readings with their meter and names,
    // for the next start after a crash.
    void journalKeepsTheMeters()
    {
        QTemporaryDir folder;
        tCountingMeter a("502", 100, kInline), b("503", 200, kInline);
        a.Session->UseJournal(folder.path());
        a.Session->ResolveRecovery(false); // nothing was left: the journal follows the list
        tMeterSet set(*a.Session);
        set.Add(*b.Session);
        set.SetName(0, QStringLiteral("inside"));
        set.SetName(1, QStringLiteral("outside"));
        set.StartContinuous();
        b.Session->Tick();
        set.StopContinuous();
        QFile file(a.Session->Journal()->FilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const tJournalContents kept = ReadJournalBytes(file.readAll());
        QCOMPARE(kept.Unreadable, 0);
        QCOMPARE(ValuesOf(kept.Readings, 0), Counting(100, 1));
        QCOMPARE(ValuesOf(kept.Readings, 1), Counting(200, 2));
        QCOMPARE(kept.Readings.MeterName(1), QStringLiteral("outside"));
    }

    // A slow meter holds only its own worker: the other meter goes on reading meanwhile.
    void aSlowMeterDoesNotHoldTheOther()
    {
        tCountingMeter fast("502", 100, kThread), slow("508", 200, kThread);
        tMeterSet set(*fast.Session);
        set.Add(*slow.Session);
        QSignalSpy slowTaken(slow.Session.get(), &tMeasuringSession::ReadingTaken);
        QSignalSpy fastTaken(fast.Session.get(), &tMeasuringSession::ReadingTaken);
        slow.Clock.Hold();
        QVERIFY(slow.Session->MeasureSingle());
        QVERIFY(slow.Clock.WaitForHeldPause() > 0); // the spot meter waits for its reading
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(fast.Session->MeasureSingle());
            QVERIFY(fastTaken.wait(5000));
        }
        QCOMPARE(slowTaken.count(), 0);
        slow.Clock.Release();
        QVERIFY(slowTaken.wait(5000));
        const tMeasList& list = set.Readings().List();
        QCOMPARE(ValuesOf(list, 0), Counting(100, 3));
        QCOMPARE(ValuesOf(list, 1), Counting(200, 1));
        QCOMPARE(list.MeterAt(3), 1); // listed when it came, after the fast meter's three
    }

    // "Show reading" for all meters: one reading each, listed with one time stamp; a meter
    // without a connection gives none and holds up nothing.
    void allMetersAtOnce_data()
    {
        QTest::addColumn<bool>("secondConnected");
        QTest::newRow("both answer") << true;
        QTest::newRow("second not connected") << false;
    }
    void allMetersAtOnce()
    {
        QFETCH(bool, secondConnected);
        tCountingMeter a("502", 100, kInline);
        tVirtualClock lonelyClock;
        tScriptedFtdi lonely(lonelyClock);
        tCountingMeter b("503", 200, kInline);
        tMeasuringSession unconnected(lonely, lonelyClock, kInline);
        tMeterSet set(*a.Session);
        set.Add(secondConnected ? *b.Session : unconnected);
        a.Clock.Advance(1234);
        QSignalSpy measured(&set, &tMeterSet::AllMeasured);
        QVERIFY(set.MeasureAll());
        QCOMPARE(measured.count(), 1);
        const auto outcomes = measured.at(0).at(0).value<std::vector<tReadingOutcome>>();
        QCOMPARE(int(outcomes.size()), 2);
        QCOMPARE(outcomes[0].Value, 101.0f);
        QCOMPARE(outcomes[1].Listed, secondConnected);
        const tMeasList& list = set.Readings().List();
        QCOMPARE(list.Count(), secondConnected ? 2 : 1);
        QCOMPARE(list.StampMsAt(0), a.Clock.WallMs());
        if (secondConnected) {
            QCOMPARE(list.StampMsAt(1), list.StampMsAt(0));
            QCOMPARE(list.MeterAt(1), 1);
            QCOMPARE(list.ValueAt(1), 201.0f);
        }
    }

    // Meters the set opens itself: each on a converter of its own, named by number and model,
    // closed again with its readings kept; an index is never handed out twice.
    void openAndCloseMeters()
    {
        tCountingMeter a("502", 100, kInline);
        tMeterSet set(*a.Session);
        set.SetConverterMaker(
            [&a](const QString& selection) { return CreateConverter(selection, a.Clock); },
            kInline);
        QSignalSpy changed(&set, &tMeterSet::MetersChanged);
        QCOMPARE(set.Open(QStringLiteral("sim:999")), -1); // no such model
        const int spot = set.Open(QStringLiteral("sim:508"));
        QCOMPARE(spot, 1);
        QCOMPARE(set.Open(QStringLiteral("sim:508")), -1); // open already
        QCOMPARE(set.OpenedOn(QStringLiteral("sim:508")), 1);
        QCOMPARE(set.Session(spot).FoundModel(), tModel::ZentaSpot2);
        QCOMPARE(set.Readings().List().MeterName(0), QStringLiteral("1 ORBITEL 7718 C / USB"));
        QCOMPARE(set.Readings().List().MeterName(1), QStringLiteral("2 ZENTA-SPOT 2 USB"));

        QVERIFY(set.MeasureAll());
        QCOMPARE(set.Readings().Count(), 2);
        QVERIFY(!set.Close(0)); // the window's own meter stays
        QVERIFY(set.Close(spot));
        QVERIFY(!set.IsOpen(spot));
        QCOMPARE(set.OpenCount(), 1);
        QCOMPARE(set.Readings().List().MeterAt(1), 1); // its reading stays, with its meter
        QVERIFY(set.MeasureAll());
        QCOMPARE(set.Readings().Count(), 3);
        QCOMPARE(set.Open(QStringLiteral("sim:502")), 2);
        QCOMPARE(changed.count(), 3);
    }

    // The daylight factor from the list: inside meter 0, outside meter 1 (in footcandles);
    // memory readings, gaps and luminance readings are no partners.
    void daylightFromTheList()
    {
        tMeasList list;
        const int64_t t = 1'000'000;
        list.Add(300, 0, t, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 0);
        list.Add(float(10000 / kLuxPerFootcandle), 1, t + 200, tReadingSource::Continuous,
                 kNoMemoryBank, 1.0f, 1);
        list.Add(ReadingNone, 0, t + 1000, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 0);
        list.Add(500, 0, t + 2000, tReadingSource::Memory, kNoMemoryBank, 1.0f, 0);
        list.Add(80, 2, t + 3000, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 0);
        list.Add(250, 0, t + 5000, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 0);
        list.Add(5000, 0, t + 5300, tReadingSource::Continuous, kNoMemoryBank, 1.0f, 1);
        const std::vector<tDaylightPoint> points = DaylightOfList(list, 0, 1, 500);
        QCOMPARE(int(points.size()), 2);
        QCOMPARE(points[0].StampMs, t);
        QVERIFY(qAbs(*points[0].FactorPercent - 3.0) < 1e-3);
        QCOMPARE(points[1].StampMs, t + 5000);
        QVERIFY(qAbs(*points[1].FactorPercent - 5.0) < 1e-9);
    }

    // The run follows the list as it grows and is cleared, as the saved list's factor has it;
    // other meters' readings are no partners.
    void daylightRunFollowsTheList()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        tDaylightRun run(readings);
        QSignalSpy changed(&run, &tDaylightRun::Changed);
        const auto add = [&](float lux, int meter, int64_t advanceMs) {
            clock.Advance(advanceMs);
            readings.Add(lux, 0, tReadingSource::Continuous, 1.0f, uint8_t(meter));
        };
        add(200, 0, 0);
        add(10000, 2, 100); // a third meter
        add(8000, 1, 100);
        run.SetMeters(0, 1);
        QCOMPARE(int(run.Points().size()), 1);
        QVERIFY(qAbs(*run.Points()[0].FactorPercent - 2.5) < 1e-9);
        changed.clear();
        add(300, 0, 5000);
        add(999, 2, 100);
        QCOMPARE(changed.count(), 1); // the third meter's reading changes nothing
        QCOMPARE(int(run.Points().size()), 1); // no partner yet
        add(6000, 1, 300);
        QCOMPARE(int(run.Points().size()), 2);
        QVERIFY(qAbs(*run.Points()[1].FactorPercent - 5.0) < 1e-9);
        QCOMPARE(int(DaylightOfList(readings.List(), 0, 1, run.ToleranceMs()).size()), 2);
        readings.Clear();
        QVERIFY(run.Points().empty());
    }

    // The run's file: a name holding the separator stays one field, a pair without a factor
    // (outside 0 lx) keeps its row with the factor empty, numbers in the style's decimal sign.
    void daylightCsv()
    {
        const std::vector<tDaylightPoint> points{{0, 51.7, 517, 10.0}, {0, 20, 0, std::nullopt}};
        const QList<QByteArray> lines =
            DaylightCsv(points, QStringLiteral("Raum; Fenster"), QStringLiteral("Dach"), 1000,
                        tCsvStyle{';', ','})
                .split('\n');
        QVERIFY(lines.contains("# inside: \"Raum; Fenster\""));
        QVERIFY(lines.contains("# tolerance_ms: 1000"));
        const int head =
            int(lines.indexOf("date_time;utc_offset;inside_lx;outside_lx;daylight_factor_percent"));
        QVERIFY(head > 0);
        QVERIFY2(lines[head + 1].endsWith(";51,7;517;10"), lines[head + 1]);
        QVERIFY2(lines[head + 2].endsWith(";20;0;"), lines[head + 2]);
    }
};

QTEST_GUILESS_MAIN(TestMeterSet)
#include "test_meterset.moc"
