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
