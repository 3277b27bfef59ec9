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
        QTest::addColumn<bool>("answered");
        QTest::addColumn<tOpenFailure>("failure");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        const auto none = tOpenFailure::None;
        QTest::newRow("found") << 0 << true << true << none << "/dev/ttyUSB0"
                               << "ORBITEL 7718 C / USB an /dev/ttyUSB0";
        QTest::newRow("simulated") << 3 << true << true << none << "sim"
                                   << "ZENTA-SPOT 2 USB an Simulator";
        QTest::newRow("port unknown") << 2 << true << true << none << ""
                                      << "ZENTA-Monitor";
        QTest::newRow("no converter") << 0 << false << false << tOpenFailure::NoDevice << ""
                                      << "Kein Messgerät gefunden";
        QTest::newRow("not a meter") << -1 << true << true << none << "/dev/ttyUSB0"
                                     << "Kein Messgerät gefunden";
        QTest::newRow("silent meter") << -1 << true << false << none << "/dev/ttyUSB0"
                                      << "Messgerät antwortet nicht – eingeschaltet?";
        QTest::newRow("switched off later") << 1 << true << false << none << "/dev/ttyUSB0"
                                            << "Messgerät antwortet nicht – eingeschaltet?";
        QTest::newRow("permission")
            << -1 << false << false << tOpenFailure::PermissionDenied << "/dev/ttyUSB1"
            << "Kein Zugriff auf /dev/ttyUSB1: Benutzer zur Gruppe dialout hinzufügen und neu "
               "anmelden";
        QTest::newRow("busy") << 0 << false << false << tOpenFailure::Busy << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0 wird von einem anderen Programm benutzt";
        // A model found earlier is not claimed once the converter is gone.
        QTest::newRow("unplugged")
            << 1 << false << false << tOpenFailure::NoDevice << "/dev/ttyUSB0"
            << "Kein Messgerät gefunden";
    }
    void meterTexts()
    {
        QFETCH(int, model);
        QFETCH(bool, reached);
        QFETCH(bool, answered);
        QFETCH(tOpenFailure, failure);
        QFETCH(QString, port);
        QFETCH(QString, text);
        QCOMPARE(MeterStatusText(ModelTraits(ModelOfDeviceItem(model)), reached, answered, failure, port), text);
    }

    void memoryTexts()
    {
        QCOMPARE(MemoryReadStatus(12, false),
                 QStringLiteral("12 Meßwerte aus dem Messgerät ausgelesen"));
        QCOMPARE(MemoryReadStatus(0, false), QStringLiteral("Meßwertspeicher leer"));
        QCOMPARE(MemoryReadStatus(0, true), QStringLiteral("Speicher konnte nicht gelesen werden"));
        QCOMPARE(MemoryClearStatus(true), QStringLiteral("Der Meßwertspeicher wurde gelöscht"));
        QCOMPARE(MemoryClearStatus(false), QStringLiteral("Speicher konnte nicht gelöscht werden"));
        QCOMPARE(MemoryTruncatedText(101, 150), QStringLiteral("101 von 150 Werten ausgelesen"));
    }

    // The window at start: the meter found, none, or one the user may not open; without a
    // meter the panel on the measuring page says what is missing and how to get one working.
    void shownAtStart_data()
    {
        QTest::addColumn<QByteArray>("meter");
        QTest::addColumn<tOpenFailure>("failure"); // found by "AutoConfig" after the start
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("help"); // how the panel starts; empty: no panel
        QTest::newRow("found") << QByteArray("503") << tOpenFailure::None
                               << "ORBITEL 7718 B / USB an /dev/ttyUSB0" << QString();
        QTest::newRow("none") << QByteArray("none") << tOpenFailure::None
                              << "Kein Messgerät gefunden"
                              << "Kein Messgerät gefunden. Das Messgerät mit seinem USB-Kabel";
        QTest::newRow("no access")
            << QByteArray("none") << tOpenFailure::PermissionDenied
            << "Kein Zugriff auf /dev/ttyUSB0: Benutzer zur Gruppe dialout hinzufügen und neu "
               "anmelden"
            << "Der USB-Adapter /dev/ttyUSB0 ist da, aber dieses Programm darf ihn nicht öffnen.";
        QTest::newRow("in use by another program")
            << QByteArray("none") << tOpenFailure::Busy
            << "/dev/ttyUSB0 wird von einem anderen Programm benutzt"
            << "Der USB-Adapter /dev/ttyUSB0 wird von einem anderen Programm benutzt.";
    }
    void shownAtStart()
    {
        QFETCH(QByteArray, meter);
        QFETCH(tOpenFailure, failure);
        QFETCH(QString, text);
        tMeasureRig rig(meter);
        if (failure != tOpenFailure::None) {
            rig.Ftdi.Failure = failure;
            rig.Press("ConfigBtn");
        }
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), text);
        QVERIFY(rig.Find<QLabel>("StatusLine")->isVisible());
        QCOMPARE(rig.Find<QLabel>("Label2")->text(), QString()); // no reading yet
        QFETCH(QString, help);
        QCOMPARE(rig.Find<QWidget>("MeterPanel")->isVisible(), !help.isEmpty());
        const QString shown = rig.Find<QLabel>("MeterHelp")->text();
        QVERIFY2(shown.startsWith(help), qPrintable(shown));
        if (help.isEmpty()) return;
        QVERIFY(shown.contains(QStringLiteral("QUIRREL2_METER=sim:502")));
        QCOMPARE(rig.Find<QWidget>("MeterPanel")->accessibleName(), shown);
        // Continuous measuring does not start without a converter; the status line says why.
        rig.Press("cbtn");
        QVERIFY(!rig.Session->Continuous());
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), QStringLiteral("Kein Messgerät gefunden"));
    }

    // A reading or a read-out that finds no meter says so, not that the meter answered.
    void noMeterSaysSo()
    {
        tMeasureRig rig;
        rig.Ftdi.OpenStatus = FT_DEVICE_NOT_FOUND;
        rig.Press("mBtn");
        QCOMPARE(rig.Display(), QStringLiteral("– – –")); // not an "ERR" of the meter's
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

    // A meter that does not answer its identification at start is asked nothing more: the
    // window is ready a moment after that one unanswered exchange and says why. "AutoConfig"
    // later asks everything again.
    void silentMeterAtStart()
    {
        tFormRig rig;
        rig.Create();
        rig.Ftdi.Responder = nullptr; // switched off
        rig.Form->show();
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList{"*IDN?"});
        QCOMPARE(rig.Clock.Pauses, (std::vector<uint32_t>{500, 100}));
        QVERIFY(rig.Clock.Now <= 500 + 100 + 1000);
        QCOMPARE(rig.SplashCloses, 1);
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(),
                 QStringLiteral("Messgerät antwortet nicht – eingeschaltet?"));
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), -1);

        rig.SetMeter("504"); // switched on
        rig.Forget();
        rig.Press("ConfigBtn");
        QCOMPARE(rig.Ftdi.Lines.mid(0, 3), QByteArrayList({"*RST", "*IDN?", "UNIT:PHOT LX"}));
        QCOMPARE(rig.DeviceGrp()->ItemIndex(), 2);
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(),
                 QStringLiteral("ZENTA-Monitor an /dev/ttyUSB0"));
    }

    // Failure is not emptiness, and a long dump is not cut without a word.
    void memoryReadOutcomes_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("dumpAnswered");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("listed");
        QTest::newRow("empty") << 0 << true << "Meßwertspeicher leer" << 0;
        QTest::newRow("dump not answered")
            << 5 << false << "Speicher konnte nicht gelesen werden" << 0;
        QTest::newRow("more than kept") << 150 << true << "101 von 150 Werten ausgelesen" << 101;
    }
    void memoryReadOutcomes()
    {
        QFETCH(int, records);
        QFETCH(bool, dumpAnswered);
        QFETCH(QString, told);
        QFETCH(int, listed);
        tMeasureRig rig("502");
        rig.Banks[-1] = Records(records);
        if (!dumpAnswered) {
            const auto answer = rig.Ftdi.Responder;
            rig.Ftdi.Responder = [answer](const QByteArray& line) {
                return line.startsWith("mem:dat?") ? QByteArray() : answer(line);
            };
        }
        rig.Answers.Box(QStringLiteral("OK"));
        rig.Press("MemBtn");
        QCOMPARE(rig.Answers.Texts, QStringList{told});
        QCOMPARE(rig.Find<QLabel>("StatusLine")->text(), told);
        QCOMPARE(rig.List().Count(), listed);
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
