// Opening the converter and one command exchange: bytes, pauses, time-outs and faults.
#include "meterrig.h"

#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// A timer that is due at once: it fires only when events are processed.
class tDueAtOnce {
public:
    explicit tDueAtOnce(std::function<void()> handler = {})
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this, handler] {
            ++Fired;
            if (handler) handler();
        });
        FTimer.start();
    }
    int Fired = 0;

private:
    QTimer FTimer;
};

} // namespace

class TestChannel : public QObject {
    Q_OBJECT
private slots:
    void openConfiguresTheLine()
    {
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        QVERIFY(rig.Meter->Handle > 0);
        QVERIFY(rig.Meter->Ready);
        QCOMPARE(rig.Ftdi.Calls, QStringList({"Open 0", "SetBaudRate 9600",
                                              "SetDataCharacteristics 7 2 2",
                                              "SetFlowControl 0 0 0", "SetTimeouts 1000 0"}));
        // A second open closes the first channel: only one handle is ever held.
        const FT_HANDLE first = rig.Meter->Handle;
        QVERIFY(rig.Meter->OpenChannel());
        QCOMPARE(rig.Ftdi.Calls.mid(5, 2), QStringList({QStringLiteral("Close %1").arg(first), "Open 0"}));
        rig.Meter->CloseChannel();
        QCOMPARE(rig.Meter->Handle, -1);
        QCOMPARE(rig.Ftdi.OpenHandle, -1);
        rig.Meter->CloseChannel(); // harmless
    }

    void openFails()
    {
        tMeterRig rig;
        rig.Connect();
        rig.Ftdi.OpenStatus = FT_DEVICE_NOT_FOUND;
        QVERIFY(!rig.Meter->OpenChannel());
        QCOMPARE(rig.Meter->Handle, -1);
        QVERIFY(rig.Meter->Ready); // unchanged by a failed open
        rig.Meter->CloseChannel();
        QCOMPARE(rig.Ftdi.Calls, QStringList({"Open 0"}));
    }

    void timeoutSettingFailsClearsReady()
    {
        tMeterRig rig;
        rig.Connect();
        rig.Ftdi.TimeoutsStatus = FT_IO_ERROR;
        QVERIFY(rig.Meter->OpenChannel());
        QVERIFY(!rig.Meter->Ready);
        QString reply = QStringLiteral("old");
        QVERIFY(!rig.Meter->Transact(QStringLiteral("*IDN?"), reply, 100));
        QVERIFY(reply.isEmpty());
        QVERIFY(rig.Ftdi.Written.isEmpty());
        QVERIFY(rig.Clock.Pauses.empty());
        rig.Meter->CloseChannel();
    }

    void exchange_data()
    {
        QTest::addColumn<QByteArray>("replyBytes");
        QTest::addColumn<bool>("ioError");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("silentMs");
        QTest::newRow("LF") << QByteArray("ABC\n") << false << true << "ABC\n" << 0;
        QTest::newRow("CR LF kept") << QByteArray("ABC\r\n") << false << true << "ABC\r\n" << 0;
        QTest::newRow("stops at first LF") << QByteArray("A\nB\n") << false << true << "A\n" << 0;
        QTest::newRow("NUL adds nothing") << QByteArray("A\0B\n", 4) << false << true << "AB\n" << 0;
        QTest::newRow("no LF: partial after silence") << QByteArray("ABC") << false << false << "ABC" << 1000;
        QTest::newRow("silence") << QByteArray() << false << false << "" << 1000;
        QTest::newRow("I/O error mid-read") << QByteArray("AB") << true << false << "AB" << 0;
        QTest::newRow("latin-1 bytes") << QByteArray("\xb2\xff\n") << false << true
                                       << QString::fromLatin1("\xb2\xff\n") << 0;
    }
    void exchange()
    {
        QFETCH(QByteArray, replyBytes);
        QFETCH(bool, ioError);
        QFETCH(bool, ok);
        QFETCH(QString, reply);
        QFETCH(int, silentMs);
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        rig.Ftdi.Queue(replyBytes, ioError);
        const int64_t start = rig.Clock.Now;
        const tDueAtOnce due;
        QString got;
        QCOMPARE(rig.Meter->Transact(QStringLiteral("MEASURE:PHOT?"), got, 100), ok);
        QCOMPARE(got, reply);
        QCOMPARE(rig.Ftdi.Written, QByteArray("MEASURE:PHOT?\n"));
        QCOMPARE(rig.Ftdi.LargestWrite, 1u);
        QCOMPARE(rig.Ftdi.LargestRead, 1u);
        QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>{100});
        QCOMPARE(due.Fired, 0); // the pause runs no events
        QCOMPARE(rig.Clock.Now - start, int64_t(100 + silentMs));
    }

    void emptyCommandSendsLoneLF()
    {
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        rig.Ftdi.Queue("x\n");
        QString reply;
        QVERIFY(rig.Meter->Transact(QString(), reply, 200));
        QCOMPARE(rig.Ftdi.Written, QByteArray("\n"));
        QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>{200});
    }

    // Only the memory dump is long: every other reply is one short line, so a device that
    // keeps sending ends an exchange within the pause, a second and 400 ms, or at 256 bytes,
    // while a reply of a normal length still comes whole. A dump as long as the longest real
    // one comes whole; a meter that keeps sending a dump without a line end (NULs included)
    // holds the exchange no longer than the byte cap or, on a real line, the pause, a second
    // of silence and the longest dump's line time.
    void replyBoundsByCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("usPerByte");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("replySize"); // -1: not looked at
        QTest::addColumn<int>("maxMs");
        const QByteArray endless(200000, 'x');
        const QByteArray idn = "KESTROM ZENTA-SPOT 2 USB,508\r\n";
        QTest::newRow("identification") << "*IDN?" << idn << 1146 << true << int(idn.size()) << 200;
        QTest::newRow("a line of 255") << "VER?" << QByteArray(254, 'v') + '\n' << 1146 << true
                                       << 255 << 100 + 400;
        QTest::newRow("endless, identification, 9600 baud")
            << "*IDN?" << endless << 1146 << false << -1 << 100 + 400;
        QTest::newRow("endless, reading, at once")
            << "MEASURE:PHOT?" << endless << 0 << false << 256 << 100;
        QTest::newRow("endless, fill word") << "mem:free? 3" << endless << 1146 << false << 256
                                            << 100 + 400;
        QTest::newRow("a byte every 900 ms")
            << "RMS?" << endless << 900000 << false << -1 << 100 + 1000 + 400 + 1000;
        QTest::newRow("bank dump in capitals is long")
            << "MEM:DAT? 3" << QByteArray(3000, 'x') + '\n' << 1146 << true << 3001 << 100 + 4000;
        const int dumpMs = 100 + 1000 + 4000 + 2;
        const QByteArray endlessDump = QByteArray(200000, 'x') + '\n';
        const QByteArray endlessNuls = QByteArray(200000, '\0') + '\n';
        QTest::newRow("full dump") << "mem:dat?" << QByteArray(3000, 'x') + '\n' << 1146 << true
                                   << 3001 << dumpMs;
        QTest::newRow("endless dump") << "mem:dat?" << endlessDump << 0 << false << 8192 << dumpMs;
        QTest::newRow("endless NULs") << "mem:dat?" << endlessNuls << 0 << false << 0 << dumpMs;
        QTest::newRow("endless dump at 9600 baud")
            << "mem:dat?" << endlessDump << 1146 << false << -1 << dumpMs;
        QTest::newRow("endless NULs at 9600 baud")
            << "mem:dat?" << endlessNuls << 1146 << false << 0 << dumpMs;
    }
    void replyBoundsByCommand()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, sent);
        QFETCH(int, usPerByte);
        QFETCH(bool, complete);
        QFETCH(int, replySize);
        QFETCH(int, maxMs);
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        rig.Ftdi.UsPerByte = usPerByte;
        rig.Ftdi.Queue(sent);
        QString reply;
        const int64_t before = rig.Clock.Now;
        QCOMPARE(rig.Meter->Transact(command, reply, 100), complete);
        QCOMPARE(rig.Meter->LastReplyComplete(), complete);
        if (replySize >= 0) QCOMPARE(reply.size(), replySize);
        QVERIFY2(rig.Clock.Now - before <= maxMs,
                 qPrintable(QString::number(rig.Clock.Now - before)));
    }

    // A channel closed while the exchange waits for its reply gives no reply, even when
    // the converter still holds one.
    void handleClosedDuringThePause()
    {
        tMeterRig rig;
        rig.Connect();
        QVERIFY(rig.Meter->OpenChannel());
        rig.Ftdi.Queue("ABC\n");
        rig.Clock.DuringPause = [&](uint32_t) { rig.Meter->Handle = -1; };
        QString reply;
        QVERIFY(!rig.Meter->Transact(QStringLiteral("?"), reply, 100));
        QVERIFY(reply.isEmpty());
    }

    // A handler that is due during an exchange and starts operations of its own runs only
    // after the exchange: the exchange sends, pauses and reads exactly what it does without
    // the handler, and the handler then has the meter to itself.
    void handlersWaitForTheExchange()
    {
        struct tRun {
            float Value = 0;
            uint8_t Unit = 9;
            QByteArray Written;
            std::vector<uint32_t> Pauses;
            int Opens = 0;
        };
        const auto measure = [](tMeterRig& rig) {
            rig.Ftdi.Queue("PHOT 1234 E-1 CD/M2\r\n");
            const int opensBefore = rig.Ftdi.Opens;
            tRun run;
            run.Value = rig.Meter->Measure(run.Unit);
            run.Written = rig.Ftdi.Written;
            run.Pauses = rig.Clock.Pauses;
            run.Opens = rig.Ftdi.Opens - opensBefore;
            return run;
        };
        tMeterRig alone;
        alone.Connect("508");
        const tRun expected = measure(alone);
        QCOMPARE(expected.Value, 123.4f);
        QCOMPARE(int(expected.Unit), 2);

        tMeterRig rig;
        rig.Connect("508");
        qsizetype writtenWhenRun = -1;
        float handlerValue = 0;
        uint8_t handlerUnit = 0;
        bool handlerCleared = false;
        const tDueAtOnce due([&] {
            writtenWhenRun = rig.Ftdi.Written.size();
            rig.Ftdi.Queue("PHOT 56 E0 LX\r\n");
            handlerValue = rig.Meter->Measure(handlerUnit);
            handlerCleared = rig.Meter->ClearMemory(0);
        });
        const tRun got = measure(rig);
        QCOMPARE(due.Fired, 0);
        QCOMPARE(got.Value, expected.Value);
        QCOMPARE(int(got.Unit), int(expected.Unit));
        QCOMPARE(got.Written, expected.Written);
        QCOMPARE(got.Pauses, expected.Pauses);
        QCOMPARE(got.Opens, 1);
        QCOMPARE(rig.Meter->Model, tModel::ZentaSpot2);

        rig.Ftdi.Responder = [](const QByteArray&) -> QByteArray { return "OK\r\n"; };
        QCoreApplication::processEvents();
        QCOMPARE(due.Fired, 1);
        QCOMPARE(writtenWhenRun, got.Written.size());
        QCOMPARE(handlerValue, 56.0f);
        QCOMPARE(int(handlerUnit), 0);
        QVERIFY(handlerCleared);
        QVERIFY(rig.Ftdi.Written.startsWith(got.Written));
    }
};

QTEST_GUILESS_MAIN(TestChannel)
#include "test_channel.moc"
