// The measuring session without a window: the meter on its worker thread while the caller
// stays free, one operation at a time (refused, skipped, waiting or held), and the order in
// which what waited goes once the meter is free.
#include "common/clock.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meterrig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

enum tOperation {
    OpSingle,
    OpAutoConfig,
    OpVersion,
    OpReadMemory,
    OpClearMemory,
    OpQuantity,
    OpRange,
    OpPoll,
    OpMeasureFor,
    OpReadAllMemory
};

// A connected meter of this model in a session; every line is answered.
struct tSessionRig : tMeterRig {
    std::unique_ptr<tMeasuringSession> Session;
    QObject Context;

    tSessionRig(const QByteArray& model, tMeasuringSession::tWorker worker)
    {
        Connect(model);
        Ftdi.Responder = [model](const QByteArray& line) -> QByteArray {
            if (line == "*IDN?") return "KESTROM METER " + model + "\r\n";
            if (line == "MEASURE:PHOT?") return "PHOT 250 E0 LX\r\n";
            if (line == "RMS?") return "RMS 40\r\n";
            return "OK\r\n";
        };
        Session = std::make_unique<tMeasuringSession>(Ftdi, Clock, worker);
        Session->AdoptMeter(std::move(Meter), ModelOfIdCode(model.toInt())->Model);
        Forget();
    }

    bool Start(tOperation op)
    {
        tMeasuringSession& s = *Session;
        switch (op) {
        case OpSingle:
            return s.MeasureSingle();
        case OpAutoConfig:
            return s.AutoConfig();
        case OpVersion:
            return s.ReadVersion();
        case OpReadMemory:
            return s.ReadMemory();
        case OpClearMemory:
            return s.ClearMemory();
        case OpQuantity:
            return s.ChooseQuantity(0);
        case OpRange:
            return s.ChooseRange(1);
        case OpPoll:
            return s.Poll(&Context, [](bool, float, uint8_t) {});
        case OpMeasureFor:
            return s.MeasureFor(&Context, [](float, uint8_t) {});
        case OpReadAllMemory:
            return s.ReadAllMemory(&Context, [](std::vector<tStoredReading>, bool) {});
        }
        return false;
    }
};

constexpr auto kInline = tMeasuringSession::tWorker::Inline;
constexpr auto kThread = tMeasuringSession::tWorker::Thread;

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    // On the worker thread the meter's 2000 ms pause holds only the worker: the caller goes on,
    // is refused a second reading and has its close held; when the meter answers, the
    // reading is listed and then the held close is due.
    void workerThreadLeavesTheCallerFree()
    {
        tSessionRig rig("508", kThread);
        tMeasuringSession& session = *rig.Session;
        QSignalSpy taken(&session, &tMeasuringSession::ReadingTaken);
        QSignalSpy closeDue(&session, &tMeasuringSession::CloseDue);
        rig.Clock.Hold();
        QVERIFY(session.MeasureSingle());
        QCOMPARE(rig.Clock.WaitForHeldPause(), 2000u); // the worker waits in the spot pause
        QVERIFY(session.Busy());
        QVERIFY(!session.MeasureSingle());
        QCOMPARE(session.AskClose(true).Verdict, tMeasuringSession::tCloseVerdict::Held);
        QCOMPARE(taken.count(), 0);

        rig.Clock.Release();
        QVERIFY(taken.wait(5000));
        QVERIFY(!session.Busy());
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"MEASURE:PHOT?"});
        QCOMPARE(session.List().Count(), 1);
        QCOMPARE(session.List().ValueAt(0), 250.0f);
        QCOMPARE(closeDue.count(), 1);
        // The held request's answer goes with the close it becomes.
        const tMeasuringSession::tCloseAnswer answer = session.AskClose(false);
        QCOMPARE(answer.Verdict, tMeasuringSession::tCloseVerdict::Go);
        QVERIFY(answer.ReadingsDecided);
    }

    // Whatever is asked for while an operation runs is refused, and sends nothing.
    void refusedWhileBusy_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("single reading") << int(OpSingle);
        QTest::newRow("AutoConfig") << int(OpAutoConfig);
        QTest::newRow("version") << int(OpVersion);
        QTest::newRow("read memory") << int(OpReadMemory);
        QTest::newRow("clear memory") << int(OpClearMemory);
        QTest::newRow("quantity") << int(OpQuantity);
        QTest::newRow("range") << int(OpRange);
        QTest::newRow("poll") << int(OpPoll);
        QTest::newRow("reading for a window") << int(OpMeasureFor);
        QTest::newRow("whole memory for a window") << int(OpReadAllMemory);
    }
    void refusedWhileBusy()
    {
        QFETCH(int, op);
        tSessionRig rig("502", kInline);
        int refused = 0, asked = 0;
        rig.Clock.DuringPause = [&](uint32_t) {
            ++asked;
            if (!rig.Start(tOperation(op))) ++refused;
        };
        QVERIFY(rig.Session->ReadVersion());
        rig.Clock.DuringPause = nullptr;
        QVERIFY(asked > 0);
        QCOMPARE(refused, asked);
        QCOMPARE(rig.Ftdi.Lines, (QByteArrayList{"*IDN?", "VER?"}));
        QVERIFY(rig.Start(tOperation(op))); // and goes once the meter is free
    }

    // What waited for the meter goes once it is free: the key commands in order, then the
    // first reading of continuous measuring; a tick that came meanwhile adds no second one.
    void waitingWorkGoesInOrder()
    {
        tSessionRig rig("508", kInline);
        tMeasuringSession& session = *rig.Session;
        bool once = false;
        rig.Clock.DuringPause = [&](uint32_t) {
            if (once) return;
            once = true;
            session.SendKeys(true);
            session.StartContinuous();
            session.Tick();
            session.SendKeys(false);
        };
        QVERIFY(session.ReadVersion());
        rig.Clock.DuringPause = nullptr;
        QCOMPARE(rig.Ftdi.Lines,
                 (QByteArrayList{"*IDN?", "VER?", "KEY 1", "KEY 0", "MEASURE:PHOT?"}));
        QCOMPARE(session.List().Count(), 1);
        QVERIFY(session.Continuous());
        session.StopContinuous();
    }

    // Once the session has ended, a window left open finds no meter: its poll is refused and
    // nothing is sent.
    void endedSessionHandsOutNoMeter()
    {
        tSessionRig rig("508", kInline);
        QSignalSpy replaced(rig.Session.get(), &tMeasuringSession::MeterReplaced);
        rig.Session->End(false);
        QCOMPARE(replaced.count(), 1);
        QVERIFY(!rig.Session->HasMeter());
        QVERIFY(!rig.Session->PollsTestPicture());
        QVERIFY(!rig.Start(OpPoll));
        QVERIFY(!rig.Start(OpSingle));
        QVERIFY(rig.Ftdi.Lines.isEmpty());
    }

    // Without a meter nothing is sent, and a close is never held for it.
    void withoutMeter()
    {
        tVirtualClock clock;
        tScriptedFtdi ftdi(clock);
        tMeasuringSession session(ftdi, clock, kInline);
        QVERIFY(!session.MeasureSingle());
        session.StartContinuous();
        QCOMPARE(session.List().Count(), 0);
        QCOMPARE(session.AskClose(false).Verdict, tMeasuringSession::tCloseVerdict::Continuous);
        session.StopContinuous();
        QCOMPARE(session.AskClose(false).Verdict, tMeasuringSession::tCloseVerdict::Go);
        QVERIFY(ftdi.Lines.isEmpty());
    }

    // A cleared list comes back, with what of it was saved, until the next reading is listed.
    void clearedListComesBackUntilTheNextReading()
    {
        tSessionRig rig("502", kInline);
        tMeasuringSession& s = *rig.Session;
        for (int i = 0; i < 3; ++i)
            QVERIFY(s.MeasureSingle());
        s.MarkSaved(1);
        QSignalSpy undo(&s, &tMeasuringSession::UndoChanged);
        s.ClearReadings();
        QCOMPARE(s.List().Count(), 0);
        QVERIFY(s.CanUndoClear());
        QCOMPARE(s.ClearedCount(), 3);
        QCOMPARE(s.ClearedUnsaved(), 2);
        QVERIFY(s.UndoClear());
        QCOMPARE(s.List().Count(), 3);
        QCOMPARE(s.SavedCount(), 1);
        QVERIFY(!s.CanUndoClear());

        s.ClearReadings();
        QVERIFY(s.MeasureSingle());
        QVERIFY(!s.CanUndoClear());
        QVERIFY(!s.UndoClear());
        QCOMPARE(s.List().Count(), 1);
        QCOMPARE(undo.count(), 4); // on, off (undone), on, off (a new reading)
    }

    // A meter that stops answering during continuous measuring: the session says since when,
    // lists one entry of no reading for the gap (left out of the figures), and goes on by
    // itself when the meter answers again.
    void lostMeterLeavesOneGapAndComesBack()
    {
        tSessionRig rig("502", kInline);
        tMeasuringSession& s = *rig.Session;
        auto answers = std::make_shared<bool>(true);
        auto inner = rig.Ftdi.Responder;
        rig.Ftdi.Responder = [inner, answers](const QByteArray& line) {
            return line == "MEASURE:PHOT?" && !*answers ? QByteArray() : inner(line);
        };
        QSignalSpy outage(&s, &tMeasuringSession::OutageChanged);
        s.SetTimerPeriod(1000);
        s.StartContinuous();
        QCOMPARE(s.List().Count(), 1);
        *answers = false;
        const int64_t lostAt = rig.Clock.WallMs();
        s.Tick();
        s.Tick();
        QCOMPARE(outage.count(), 1);
        QVERIFY(s.SilentSinceMs() >= lostAt);
        QCOMPARE(s.List().Count(), 2);
        QCOMPARE(ReadingStateOf(s.List().ValueAt(1)), tReadingState::NoReading);
        QCOMPARE(s.Readings().Stats().Of(0).Count, int64_t(1));
        *answers = true;
        s.Tick();
        QCOMPARE(outage.count(), 2);
        QCOMPARE(s.SilentSinceMs(), int64_t(0));
        QCOMPARE(s.List().Count(), 3);
        QCOMPARE(s.Readings().Stats().Of(0).Count, int64_t(2));
        s.StopContinuous();
    }

    // The pace continuous measuring keeps: the median gap of the last readings, against the
    // period asked for.
    void paceKept_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("missed");
        QTest::newRow("kept") << 5000 << 5000 << false;
        QTest::newRow("a slow meter") << 1000 << 3000 << true;
        QTest::newRow("back to back") << 0 << 3000 << false;
    }
    void paceKept()
    {
        QFETCH(int, period);
        QFETCH(int, gap);
        QFETCH(bool, missed);
        tSessionRig rig("502", kInline);
        tMeasuringSession& s = *rig.Session;
        s.SetTimerPeriod(period);
        s.StartContinuous();
        for (int i = 0; i < 4; ++i) {
            const int64_t start = rig.Clock.NowMs();
            s.Tick();
            rig.Clock.Advance(gap - (rig.Clock.NowMs() - start));
        }
        QVERIFY2(std::abs(s.AchievedPeriod() - gap) <= gap / 20,
                 qPrintable(QString::number(s.AchievedPeriod())));
        QCOMPARE(s.PeriodMissed(), missed);
        s.StopContinuous();
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
