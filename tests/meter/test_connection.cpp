// Construction, reset, version text and identification.
#include "meterrig.h"

#include <QtTest>

namespace {
using Pauses = std::vector<uint32_t>;
}

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // unitSent is false only in the rows whose model comes out as ZentaSpot2. The no-code row
    // gives tModel::None and still expects the unit command.
    void constructionSends_data()
    {
        QTest::addColumn<QByteArray>("idn");
        QTest::addColumn<tModel>("model");
        QTest::addColumn<bool>("unitSent");
        QTest::newRow("502") << QByteArray("KESTROM ORBITEL 502\r\n") << tModel::Orbitel7718C << true;
        QTest::newRow("503") << QByteArray("KESTROM ORBITEL 503\r\n") << tModel::Orbitel7718B << true;
        QTest::newRow("504") << QByteArray("KESTROM ZENTA 504\r\n") << tModel::ZentaMonitor << true;
        QTest::newRow("508 sends no lux") << QByteArray("KESTROM ZENTA 508\r\n") << tModel::ZentaSpot2 << false;
        QTest::newRow("last code wins") << QByteArray("508 503\r\n") << tModel::ZentaSpot2 << false;
        QTest::newRow("502 only alone") << QByteArray("502 504\n") << tModel::ZentaMonitor << true;
        QTest::newRow("no code") << QByteArray("SOMETHING\n") << tModel::None << true;
    }
    // Constructing tMeter runs the whole start-up exchange. The expected pause list gets one extra
    // 100 ms entry exactly when the unit command is sent.
    void constructionSends()
    {
        QFETCH(QByteArray, idn);
        QFETCH(tModel, model);
        QFETCH(bool, unitSent);
        tMeterRig rig;
        rig.Ftdi.Queue(idn);
        rig.Ftdi.Responder = [](const QByteArray&) { return QByteArray("OK\r\n"); };
        tMeter meter(rig.Ftdi, rig.Clock);
        QCOMPARE(meter.Model, model);
        // Construction ends Ready but with no handle held and none open at the converter.
        QVERIFY(meter.Ready);
        QCOMPARE(meter.Handle, -1);
        QCOMPARE(rig.Ftdi.OpenHandle, -1);

        QByteArrayList expected{"*IDN?"};
        if (unitSent) expected << "UNIT:PHOT LX";
        expected << "SENSE:PHOTRANGE:AUTO ON" << "SENSE:PHOTRANGE:AUTO ON" << "MEASURE:PHOT?"
                 << "*IDN?" << "VER?";
        QCOMPARE(rig.Ftdi.Lines, expected);

        Pauses pauses{500, 100};
        if (unitSent) pauses.push_back(100);
        for (uint32_t p : {50, 100, 50, 100, 50, 100, 100, 50, 100}) pauses.push_back(p);
        QCOMPARE(rig.Clock.Pauses, pauses);
        // The line is configured at construction and again when the version is read.
        QCOMPARE(rig.Ftdi.Calls.count("SetTimeouts 1000 0"), 2);
        QCOMPARE(rig.Ftdi.Opens, 2);
    }

    // When the converter cannot be opened, construction sends nothing and waits for nothing. The
    // later Reset, Identify and GetVersionText fail without reaching a line.
    void constructionWithoutConverter()
    {
        tMeterRig rig;
        rig.Ftdi.OpenStatus = FT_DEVICE_NOT_FOUND;
        tMeter meter(rig.Ftdi, rig.Clock);
        QVERIFY(!meter.Ready);
        QCOMPARE(meter.Handle, -1);
        QCOMPARE(meter.Model, tModel::None);
        QVERIFY(rig.Clock.Pauses.empty());
        QVERIFY(rig.Ftdi.Written.isEmpty());

        QVERIFY(!meter.Reset());
        QCOMPARE(meter.Identify(), tModel::None);
        QString text = QStringLiteral("before");
        meter.GetVersionText(text);
        // A version read that cannot open the channel leaves the caller's text as it was.
        QCOMPARE(text, QStringLiteral("before"));

        // A converter plugged in later is reached by the next operation.
        rig.Ftdi.OpenStatus = FT_OK;
        // One queued reply each for Identify's *IDN? and VER?. The 504 in the first reply gives
        // ZentaMonitor, and the successful open sets Ready again.
        rig.Ftdi.Queue("KESTROM 504\r\n");
        rig.Ftdi.Queue("VER 1\r\n");
        QCOMPARE(meter.Identify(), tModel::ZentaMonitor);
        QVERIFY(meter.Ready);
        QCOMPARE(meter.Model, tModel::ZentaMonitor);
    }

    void silentMeterAtConstruction()
    {
        tMeterRig rig; // no replies at all
        tMeter meter(rig.Ftdi, rig.Clock);
        QCOMPARE(meter.Model, tModel::None);
        // With no model identified, the unit command is still sent, as in the no-code construction
        // row.
        QVERIFY(rig.Ftdi.Lines.contains("UNIT:PHOT LX"));
        // Seven exchanges, each waiting out one read time-out.
        QCOMPARE(rig.Clock.Now, int64_t(500 + 150 + 7 * 100 + 7 * 1000 + 50));
    }

    // Destroying a meter that holds an open channel closes that handle last and writes nothing.
    void destructionClosesAnOpenChannel()
    {
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        const FT_HANDLE h = rig.Meter->Handle;
        rig.Meter.reset();
        QCOMPARE(rig.Ftdi.Calls.last(), QStringLiteral("Close %1").arg(h));
        QVERIFY(rig.Ftdi.Written.isEmpty());
    }

    void reset()
    {
        tMeterRig rig;
        rig.Connect();
        rig.Ftdi.Queue("OK\n");
        QVERIFY(rig.Meter->Reset());
        // Reset reports success only when a reply comes. Only one reply is queued, so the second
        // *RST goes unanswered, and each *RST takes a 100 ms pause.
        QVERIFY(!rig.Meter->Reset()); // no answer
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"*RST", "*RST"}));
        QCOMPARE(rig.Clock.Pauses, Pauses({100, 100}));
        QCOMPARE(rig.Ftdi.OpenHandle, -1);
    }

    void versionText_data()
    {
        QTest::addColumn<QByteArray>("idn");
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<QString>("text");
        // Worked: the IDN reply, then "\r\n", then the VER reply. If VER fails, the text is the
        // IDN reply alone. If IDN fails, the old text is kept and followed by "\r\n" and the VER
        // reply. If both fail, the text is unchanged.
        QTest::newRow("both") << QByteArray("KESTROM 508\r\n") << QByteArray("V 1.2\n")
                              << "KESTROM 508\r\n\r\nV 1.2\n";
        QTest::newRow("IDN fails") << QByteArray() << QByteArray("V 1.2\r\n") << "start\r\nV 1.2\r\n";
        QTest::newRow("VER fails") << QByteArray("KESTROM 502\n") << QByteArray() << "KESTROM 502\n";
        QTest::newRow("both fail") << QByteArray() << QByteArray() << "start";
    }
    void versionText()
    {
        QFETCH(QByteArray, idn);
        QFETCH(QByteArray, ver);
        QFETCH(QString, text);
        tMeterRig rig;
        rig.Connect();
        rig.Ftdi.Queue(idn);
        rig.Ftdi.Queue(ver);
        QString got = QStringLiteral("start");
        rig.Meter->GetVersionText(got);
        QCOMPARE(got, text);
        QCOMPARE(rig.Ftdi.Lines, QByteArrayList({"*IDN?", "VER?"}));
        QCOMPARE(rig.Clock.Pauses[1], 50u);
    }

    void identify_data()
    {
        QTest::addColumn<QByteArray>("idn");
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<tModel>("result");
        QTest::addColumn<tModel>("model");
        // A code in the IDN reply comes first. Otherwise a code in the VER reply is used. With no
        // code at all, Identify returns None and leaves Model as Connect("502") set it,
        // Orbitel7718C.
        QTest::newRow("first code wins") << QByteArray("503 508\n") << QByteArray("V\n")
                                         << tModel::Orbitel7718B << tModel::Orbitel7718B;
        QTest::newRow("code in VER") << QByteArray("X\n") << QByteArray("V 504\n")
                                     << tModel::ZentaMonitor << tModel::ZentaMonitor;
        QTest::newRow("none leaves model") << QByteArray("X\n") << QByteArray("V\n") << tModel::None
                                           << tModel::Orbitel7718C;
    }
    void identify()
    {
        QFETCH(QByteArray, idn);
        QFETCH(QByteArray, ver);
        QFETCH(tModel, result);
        QFETCH(tModel, model);
        tMeterRig rig;
        rig.Connect("502");
        rig.Ftdi.Queue(idn);
        rig.Ftdi.Queue(ver);
        QCOMPARE(rig.Meter->Identify(), result);
        QCOMPARE(rig.Meter->Model, model);
    }
};

// Creates a core application with no GUI.
QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
