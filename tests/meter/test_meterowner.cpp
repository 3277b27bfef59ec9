// The meter's owner: it says before and after it replaces or frees the meter, and refuses
// to do either, or to start work, while the meter is in use.
#include "meter/meterowner.h"
#include "scriptedftdi.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

struct tOwnerRig {
    tVirtualClock Clock;
    tScriptedFtdi Ftdi{Clock};
    QStringList Events; // "release <n>" and "changed <n>" for the n-th meter, in order
    tMeter* Current = nullptr;
    int Made = 0;
    tMeterOwner Owner{Ftdi, Clock}; // last: it announces its meter when it goes

    tOwnerRig()
    {
        Ftdi.Responder = [](const QByteArray& line) -> QByteArray {
            return line == "*IDN?" ? "KESTROM METER,508\r\n" : "OK\r\n";
        };
        QObject::connect(&Owner, &tMeterOwner::AboutToRelease, [this](tMeter* meter) {
            // The meter is still the owner's when it is announced.
            Events << QStringLiteral("release %1").arg(meter == Current ? Made - 1 : -1);
            QVERIFY(meter && meter == Owner.Meter());
        });
        QObject::connect(&Owner, &tMeterOwner::Changed, [this](tMeter* meter) {
            Current = meter;
            Events << (meter ? QStringLiteral("changed %1").arg(Made++)
                             : QStringLiteral("changed none"));
        });
    }
};

} // namespace

class TestMeterOwner : public QObject {
    Q_OBJECT
private slots:
    void replaceAndRelease()
    {
        tOwnerRig rig;
        QVERIFY(!rig.Owner.Meter());
        QVERIFY(!rig.Owner.Model());
        QVERIFY(rig.Owner.Connect());
        QVERIFY(rig.Owner.Meter());
        QCOMPARE(rig.Owner.Model()->Model, tModel::ZentaSpot2);
        QVERIFY(rig.Owner.Connect());
        QVERIFY(rig.Owner.Release());
        QVERIFY(!rig.Owner.Meter());
        QVERIFY(rig.Owner.Release()); // nothing to free: nothing said
        QCOMPARE(rig.Events, QStringList({"changed 0", "release 0", "changed 1", "release 1",
                                          "changed none"}));
    }

    // While the meter is being replaced and while work runs, pauses of its exchanges
    // included, the owner is busy: nothing else may start, replace or free the meter.
    void busy()
    {
        tOwnerRig rig;
        QStringList seen;
        const auto look = [&](const char* when) {
            QString line = QString::fromLatin1(when) + u':';
            if (rig.Owner.Busy()) line += QStringLiteral(" busy");
            if (rig.Owner.Run([](tMeter&) {})) line += QStringLiteral(" ran");
            if (rig.Owner.Connect()) line += QStringLiteral(" connected");
            if (rig.Owner.Release()) line += QStringLiteral(" released");
            seen << line;
        };
        rig.Clock.DuringPause = [&](uint32_t) { look("connecting"); };
        QVERIFY(rig.Owner.Connect());
        QVERIFY(!rig.Owner.Busy());

        rig.Clock.DuringPause = [&](uint32_t) { look("exchange"); };
        bool ran = false;
        QVERIFY(rig.Owner.Run([&](tMeter& meter) {
            ran = true;
            look("between exchanges");
            uint8_t unit = 0;
            meter.Measure(unit);
        }));
        QVERIFY(ran);
        rig.Clock.DuringPause = nullptr;
        QVERIFY(!seen.isEmpty());
        for (const QString& line : seen) QVERIFY2(line.endsWith(u"busy"), qPrintable(line));
        QVERIFY(rig.Owner.Meter());
    }

    // The start's connect gives up after the identification when that brings no clean reply
    // line, whatever came instead, and the whole start then takes no more than 3 s. A meter
    // that answers with a clean line is connected in full, also one of a model unknown here.
    void startGivesUpOnSilenceAndBabble_data()
    {
        QTest::addColumn<QByteArray>("reply"); // to every command; empty: a meter 508
        QTest::addColumn<int>("usPerByte");
        QTest::addColumn<bool>("givesUp");
        QTest::addColumn<bool>("lineComplete"); // the identification got a whole line
        QTest::addColumn<int>("takesMs");      // -1: at most 3000
        const QByteArray endless(200000, 'x');
        QTest::newRow("silent") << QByteArray("-") << 0 << true << false << 500 + 100 + 1000;
        QTest::newRow("noise without line end, 9600 baud")
            << endless << 1146 << true << false << -1;
        QTest::newRow("noise without line end, at once") << endless << 0 << true << false << -1;
        QTest::newRow("NULs without end, 9600 baud")
            << QByteArray(200000, '\0') << 1146 << true << false << -1;
        QTest::newRow("a byte every 999 ms") << endless << 999000 << true << false << -1;
        QTest::newRow("control characters")
            << QByteArray("\x15\x7f#\x02~\x1b[0m\r\n") << 1146 << true << true << -1;
        QTest::newRow("8-bit bytes around a model code")
            << QByteArray("\xb2\xff" "508\xe9\r\n") << 1146 << true << true << -1;
        QTest::newRow("CR inside the line")
            << QByteArray("KESTROM\rMETER,508\r\n") << 1146 << true << true << -1;
        QTest::newRow("identification cut short")
            << QByteArray("KESTROM METER,50") << 1146 << true << false << -1;
        QTest::newRow("sound meter") << QByteArray() << 1146 << false << true << -1;
        QTest::newRow("a model unknown here")
            << QByteArray("KESTROM METER,777\n") << 1146 << false << true << -1;
    }
    void startGivesUpOnSilenceAndBabble()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, usPerByte);
        QFETCH(bool, givesUp);
        QFETCH(bool, lineComplete);
        QFETCH(int, takesMs);
        tOwnerRig rig; // answers as a meter 508
        if (reply == "-")
            rig.Ftdi.Responder = nullptr;
        else if (!reply.isEmpty())
            rig.Ftdi.Responder = [reply](const QByteArray&) { return reply; };
        rig.Ftdi.UsPerByte = usPerByte;
        QVERIFY(rig.Owner.Connect(tMeterOwner::StopWhenSilent));
        tMeter* meter = rig.Owner.Meter();
        QVERIFY(meter);
        QCOMPARE(meter->Silent(), givesUp);
        QCOMPARE(rig.Ftdi.OpenHandle, -1);
        QVERIFY(!rig.Owner.Busy());
        if (!givesUp) {
            // The spot meter is not put into lux; an unknown one is.
            QCOMPARE(rig.Ftdi.Lines.size(), reply.isEmpty() ? 6 : 7);
            QCOMPARE(rig.Owner.Model() != nullptr, reply.isEmpty());
            return;
        }
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"*IDN?"});
        QCOMPARE(meter->LastReplyComplete(), lineComplete);
        QVERIFY(!rig.Owner.Model());
        if (takesMs >= 0)
            QCOMPARE(rig.Clock.Now, int64_t(takesMs));
        else
            QVERIFY2(rig.Clock.Now <= 3000, qPrintable(QString::number(rig.Clock.Now)));
    }

    // The built-in babbling device ("sim:babble") is given up on as quickly.
    void startGivesUpOnTheSimulatedBabbler()
    {
        tVirtualClock clock;
        const std::unique_ptr<tFtdi> ftdi = CreateConverter(QStringLiteral("sim:babble"), clock);
        QVERIFY(ftdi);
        tMeterOwner owner(*ftdi, clock);
        QVERIFY(owner.Connect(tMeterOwner::StopWhenSilent));
        QVERIFY(owner.Meter()->Silent());
        QVERIFY2(clock.Now > 500 && clock.Now <= 3000, qPrintable(QString::number(clock.Now)));
        // Another operation on it ends at its bound too.
        QString text = QStringLiteral("before");
        const int64_t before = clock.Now;
        owner.Meter()->GetVersionText(text);
        QCOMPARE(text, QStringLiteral("before"));
        QVERIFY2(clock.Now - before <= 2 * (100 + 1000 + 400) + 50,
                 qPrintable(QString::number(clock.Now - before)));
    }

    void noMeterNoWork()
    {
        tOwnerRig rig;
        bool ran = false;
        QVERIFY(!rig.Owner.Run([&](tMeter&) { ran = true; }));
        QVERIFY(!ran);
    }

    // Freeing the owner announces its meter, so that borrowers let go.
    void destructionAnnounces()
    {
        tVirtualClock clock;
        tScriptedFtdi ftdi{clock};
        QStringList events;
        {
            tMeterOwner owner(ftdi, clock);
            QObject::connect(&owner, &tMeterOwner::AboutToRelease,
                             [&](tMeter* meter) { events << (meter ? "release" : "none"); });
            owner.Connect();
        }
        QCOMPARE(events, QStringList{"release"});
    }
};

QTEST_APPLESS_MAIN(TestMeterOwner)
#include "test_meterowner.moc"
