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
    OpSingle, OpAutoConfig, OpVersion, OpReadMemory, OpClearMemory, OpQuantity, OpRange,
    OpPoll, OpMeasureFor, OpReadAllMemory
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
        Session->AdoptMeter(std::move(Meter), ModelOfIdCode(model.toInt())->Index());
        Forget();
    }

    bool Start(tOperation op)
    {
        tMeasuringSession& s = *Session;
        switch (op) {
        case OpSingle: return s.MeasureSingle();
        case OpAutoConfig: return s.AutoConfig();
        case OpVersion: return s.ReadVersion();
        case OpReadMemory: return s.ReadMemory();
        case OpClearMemory: return s.ClearMemory();
        case OpQuantity: return s.ChooseQuantity(0);
        case OpRange: return s.ChooseRange(1);
        case OpPoll: return s.Poll(&Context, [](bool, float, uint8_t) {});
        case OpMeasureFor: return s.MeasureFor(&Context, [](float, uint8_t) {});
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
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
