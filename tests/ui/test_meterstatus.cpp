// The status line: what the user is told about the meter and the memory, as texts from the
// state the meter link reports; and the window showing them.
#include "measurerig.h"
#include "meter/model.h"
#include "ui/meterstatus.h"

#include <QtTest>

Q_DECLARE_METATYPE(tOpenFailure)

class TestMeterStatus : public QObject {
    Q_OBJECT
private slots:
    void meterTexts_data()
    {
        QTest::addColumn<int>("model"); // device item; -1 none identified
        QTest::addColumn<bool>("reached");
        QTest::addColumn<tOpenFailure>("failure");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        const auto none = tOpenFailure::None;
        QTest::newRow("found") << 0 << true << none << "/dev/ttyUSB0"
                               << "ORBITEL 7718 C / USB an /dev/ttyUSB0";
        QTest::newRow("simulated") << 3 << true << none << "sim" << "ZENTA-SPOT 2 USB an Simulator";
        QTest::newRow("port unknown") << 2 << true << none << "" << "ZENTA-Monitor";
        QTest::newRow("no converter") << 0 << false << tOpenFailure::NoDevice << ""
                                      << "Kein Messgerät gefunden";
        QTest::newRow("silent meter") << -1 << true << none << "/dev/ttyUSB0"
                                      << "Kein Messgerät gefunden";
        QTest::newRow("permission")
            << -1 << false << tOpenFailure::PermissionDenied << "/dev/ttyUSB1"
            << "Kein Zugriff auf /dev/ttyUSB1: Benutzer zur Gruppe dialout hinzufügen und neu "
               "anmelden";
        QTest::newRow("busy") << 0 << false << tOpenFailure::Busy << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0 wird von einem anderen Programm benutzt";
        // A model found earlier is not claimed once the converter is gone.
        QTest::newRow("unplugged") << 1 << false << tOpenFailure::NoDevice << "/dev/ttyUSB0"
                                   << "Kein Messgerät gefunden";
    }
    void meterTexts()
    {
        QFETCH(int, model);
        QFETCH(bool, reached);
        QFETCH(tOpenFailure, failure);
        QFETCH(QString, port);
        QFETCH(QString, text);
        QCOMPARE(MeterStatusText(ModelAtIndex(model), reached, failure, port), text);
    }

    void memoryTexts()
    {
        QCOMPARE(MemoryReadStatus(12, false),
                 QStringLiteral("12 Meßwerte aus dem Messgerät ausgelesen"));
        QCOMPARE(MemoryReadStatus(0, false), QStringLiteral("Meßwertspeicher leer"));
        QCOMPARE(MemoryReadStatus(0, true),
                 QStringLiteral("Meßwertspeicher konnte nicht ausgelesen werden"));
        QCOMPARE(MemoryClearStatus(true), QStringLiteral("Der Meßwertspeicher wurde gelöscht"));
        QCOMPARE(MemoryClearStatus(false),
                 QStringLiteral("Meßwertspeicher konnte nicht gelöscht werden"));
    }

    // The window at start: the meter found, none, or one the user may not open.
    void shownAtStart_data()
    {
        QTest::addColumn<QByteArray>("meter");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("text");
        QTest::newRow("found") << QByteArray("503") << false
                               << "ORBITEL 7718 B / USB an /dev/ttyUSB0";
        QTest::newRow("none") << QByteArray("none") << false << "Kein Messgerät gefunden";
        QTest::newRow("no access")
            << QByteArray("none") << true
            << "Kein Zugriff auf /dev/ttyUSB0: Benutzer zur Gruppe dialout hinzufügen und neu "
               "anmelden";
    }
    void shownAtStart()
    {
        QFETCH(QByteArray, meter);
        QFETCH(bool, permission);
        QFETCH(QString, text);
        tMeasureRig rig(meter);
        if (permission) {
            rig.Ftdi.Failure = tOpenFailure::PermissionDenied;
            rig.Press("ConfigBtn");
        }
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), text);
        QVERIFY(rig.Find<QLabel>("StatusLine")->isVisible());
        QCOMPARE(rig.Find<QLabel>("Label2")->text(), QString()); // no reading yet
    }

    // A reading or a read-out that finds no meter says so, not that the meter answered.
    void noMeterSaysSo()
    {
        tMeasureRig rig;
        rig.Ftdi.OpenStatus = FT_DEVICE_NOT_FOUND;
        rig.Press("mBtn");
        QCOMPARE(rig.Display(), QStringLiteral("ERR"));
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), QStringLiteral("Kein Messgerät gefunden"));
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Press("MemBtn");
        QCOMPARE(rig.Answers.Texts, QStringList{QStringLiteral("Kein Messgerät gefunden")});
        // Back again: the next operation finds it.
        rig.Ftdi.OpenStatus = FT_OK;
        rig.Measure({"5 E0 LX"});
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(),
                 QStringLiteral("ORBITEL 7718 C / USB an /dev/ttyUSB0"));
    }

    // The spot meter's bank read-out shows no box; the status line tells its outcome.
    void bankReadOutOutcome()
    {
        tMeasureRig rig("508");
        rig.Press("MemBtn");
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), QStringLiteral("Meßwertspeicher leer"));
        rig.Banks[3] = Records(4);
        rig.Press("MemBtn");
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(),
                 QStringLiteral("4 Meßwerte aus dem Messgerät ausgelesen"));
        QCOMPARE(rig.Answers.Texts, QStringList());
    }

    // A weighted value is marked as such.
    void factorShown()
    {
        tMeasureRig rig;
        QLabel* factor = rig.Find<QLabel>("FactorLabel");
        QVERIFY(factor->isHidden());
        rig.Settings(QStringLiteral("1,5"), 2);
        QVERIFY(!factor->isHidden());
        QCOMPARE(factor->text(), QStringLiteral("× ") + Local(QStringLiteral("1.50")));
        rig.Settings(QStringLiteral("1"), 2);
        QVERIFY(factor->isHidden());
    }
};

QTEST_MAIN(TestMeterStatus)
#include "test_meterstatus.moc"
