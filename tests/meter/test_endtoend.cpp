// The meter link through the serial backends and a real pseudo-terminal, against the
// stand-alone simulated meter, which paces both directions like a 9600 baud line: the
// termios backend the program uses, and the Qt Serial Port one kept for comparison.
// This test waits on the real clock: a few seconds.
#include "common/clock.h"
#include "common/valuetext.h"
#include "meter/meter.h"
#include "meter/serialftdi.h"
#include "meter/termiosftdi.h"
#include "tools/metersimprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {

std::unique_ptr<tFtdi> Backend(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("termios")) return std::make_unique<tTermiosFtdi>(path);
    return std::make_unique<tSerialFtdi>(path);
}

void BackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("termios") << "termios";
    QTest::newRow("Qt Serial Port") << "qt";
}

} // namespace

class tEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void meterOnAPseudoTerminal_data() { BackendRows(); }
    void meterOnAPseudoTerminal()
    {
        QFETCH(QString, backend);
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
        tMeterSimProcess sim;
        QString error;
        if (!sim.Start(QStringLiteral(QUIRREL2_METERSIM),
                       {QStringLiteral("--model"), QStringLiteral("502"),
                        QStringLiteral("--memory"), QStringLiteral("4")},
                       error))
            QSKIP(qPrintable(error));

        const std::unique_ptr<tFtdi> converter = Backend(backend, sim.Path);
        tMeter meter(*converter, RealClock());
        QVERIFY(meter.Ready);
        QCOMPARE(meter.Model, tModel::Orbitel7718C);
        QCOMPARE(meter.Handle, -1);
        QCOMPARE(meter.Identify(), tModel::Orbitel7718C);
        QString version;
        meter.GetVersionText(version);
        QVERIFY2(version.startsWith(QStringLiteral("KESTROM ORBITEL 7718 C / USB,502\r\n\r\nVER ")),
                 qPrintable(version));

        uint8_t unit = 9;
        const float value = meter.Measure(unit);
        QCOMPARE(int(unit), int(UnitLux));
        QVERIFY2(value > 450 && value < 600, qPrintable(QString::number(value)));

        tStoredReadings readings;
        int32_t count = 0;
        meter.ReadMemory(readings, count, NoBank);
        QCOMPARE(count, 4);
        for (int i = 0; i < count; ++i) {
            QVERIFY(readings[i].Value > 300 && readings[i].Value < 800);
            QCOMPARE(int(readings[i].Unit), int(UnitLux));
        }
        QCOMPARE(meter.Handle, -1);
    }

    // A meter that keeps sending without a line end, even NULs, ends the exchange as failed
    // by the bound on one exchange: the pause, a second of silence and the longest reply's
    // line time, not after the tens of seconds the meter would go on for.
    void babblingMeter()
    {
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
        tMeterSimProcess sim;
        QString error;
        if (!sim.Start(QStringLiteral(QUIRREL2_METERSIM),
                       {QStringLiteral("--babble"), QStringLiteral("nul")}, error))
            QSKIP(qPrintable(error));
        tTermiosFtdi converter(sim.Path);
        tMeter meter(converter, RealClock(), tMeter::tKeepSettings());
        QVERIFY(meter.OpenChannel());
        QElapsedTimer timer;
        timer.start();
        QString reply;
        QVERIFY(!meter.Transact(QStringLiteral("MEASURE:PHOT?"), reply, 100));
        QVERIFY(reply.isEmpty());
        QVERIFY2(timer.elapsed() < 100 + 1000 + 4000 + 1000, qPrintable(QString::number(timer.elapsed())));
        meter.CloseChannel();
    }

    // Silence ends a read after its time-out; a vanished device is an I/O error at once.
    void silenceAndVanishedDevice_data() { BackendRows(); }
    void silenceAndVanishedDevice()
    {
        QFETCH(QString, backend);
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
        tMeterSimProcess sim;
        QString error;
        if (!sim.Start(QStringLiteral(QUIRREL2_METERSIM), {}, error)) QSKIP(qPrintable(error));

        const std::unique_ptr<tFtdi> converter = Backend(backend, sim.Path);
        tFtdi& ftdi = *converter;
        FT_HANDLE h = -1;
        QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK));
        QVERIFY(h > 0);
        QCOMPARE(ftdi.FT_SetTimeouts(h, 50, 0), FT_STATUS(FT_OK));
        char byte = 0;
        uint32_t n = 9;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ftdi.FT_Read(h, &byte, 1, &n), FT_STATUS(FT_OK));
        QCOMPARE(n, 0u);
        QVERIFY(timer.elapsed() >= 45);

        // A vanished device refuses settings too: the long time-out is set before.
        QCOMPARE(ftdi.FT_SetTimeouts(h, 1000, 0), FT_STATUS(FT_OK));
        sim.Process.kill();
        sim.Process.waitForFinished(2000);
        timer.start();
        QCOMPARE(ftdi.FT_Read(h, &byte, 1, &n), FT_STATUS(FT_IO_ERROR));
        QCOMPARE(n, 0u);
        QVERIFY(timer.elapsed() < 500);
        QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
    }
};

QTEST_GUILESS_MAIN(tEndToEndTest)
#include "test_endtoend.moc"
