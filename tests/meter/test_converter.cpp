// The converter backends behind the seam: choosing one, the serial backends' shared checks
// and handles, and the simulated and serial converters' handles, statuses and reads.
#include "common/clock.h"
#include "meter/ftdi.h"
#include "meter/portfinder.h"
#include "meter/portftdi.h"
#include "meter/serialftdi.h"
#include "meter/simftdi.h"
#include "meter/termiosftdi.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {

// A serial backend without a device: it records what reaches the device's part and refuses
// or loses the device on request.
class tRecordingPortFtdi : public tPortFtdi {
public:
    // The path reaches the device's part only through OpenPort, which logs it, so portHandles
    // expects every logged open to name /dev/ttyUSB7.
    tRecordingPortFtdi() : tPortFtdi(QStringLiteral("/dev/ttyUSB7")) {}

    // Every call that reached the device's part, in order; the tests clear it after opening so
    // that only the call under test is left.
    QStringList Calls;
    // Any other status makes OpenPort fail; portHandles sets FT_DEVICE_NOT_OPENED and then sees
    // that status back with LastOpenFailure reading Other.
    FT_STATUS OpenStatus = FT_OK;
    // A refused setting is still logged before it fails, which is why the refused rows in
    // portChecks expect both FT_IO_ERROR and the logged call.
    bool Refuse = false; // settings
    // With the device gone, portChecks expects FT_INVALID_HANDLE and nothing logged, so the check
    // comes before any device call.
    bool Gone = false;   // the device went away under the open channel

protected:
    // Logs before deciding, so failed opens show in Calls too; an index other than 0 and an open
    // while busy never get this far, which is why portHandles sees only three opens.
    FT_STATUS OpenPort(const QString& path) override
    {
        Calls << "open " + path;
        return OpenStatus == FT_OK ? FT_OK : Report(tOpenFailure::Other, OpenStatus);
    }
    // Logged even after the device went away or refused settings; portChecks requires exactly one
    // "close" in each case.
    void ClosePort() override { Calls << "close"; }
    bool PortUsable() const override { return !Gone; }
    // Always reports nothing received; a read of zero bytes never gets here, as the "read of
    // nothing" row expects an empty log.
    FT_STATUS ReadPort(void*, uint32_t toRead, uint32_t* received) override
    {
        Calls << QStringLiteral("read %1").arg(toRead);
        *received = 0;
        return FT_OK;
    }
    // Reports every byte written, so the count seen by the test on FT_OK equals the length it
    // asked for.
    FT_STATUS WritePort(const void*, uint32_t toWrite, uint32_t* written) override
    {
        Calls << QStringLiteral("write %1").arg(toWrite);
        *written = toWrite;
        return FT_OK;
    }
    bool SetSpeed(uint32_t baud) override { return Set(QStringLiteral("speed %1").arg(baud)); }
    // Only frames that pass the shared checks reach here: 9 or 4 data bits, stop code 1 and parity
    // 3 are rejected before, with FT_IO_ERROR.
    bool SetFrame(uint8_t bits, uint8_t stop, uint8_t parity) override
    {
        return Set(QStringLiteral("frame %1 %2 %3").arg(bits).arg(stop).arg(parity));
    }
    bool SetNoFlowControl() override { return Set(QStringLiteral("no flow control")); }
    // Only the read time-out is logged; the write time-out is ignored.
    bool SetTimeouts(uint32_t readMs, uint32_t) override
    {
        return Set(QStringLiteral("timeouts %1").arg(readMs));
    }

private:
    // Shared by all the settings: logs the call, then succeeds unless Refuse is set.
    bool Set(const QString& call)
    {
        Calls << call;
        return !Refuse;
    }
};

} // namespace

class tConverterTest : public QObject {
    Q_OBJECT
private slots:
    // Unset, "auto" and a port path all make the serial backend; "sim" and "sim:babble" default to
    // model 502; a misspelt word, an unknown model or an empty model give no converter.
    void selection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("model");
        QTest::newRow("unset") << QString() << "serial" << 0;
        QTest::newRow("auto") << "auto"
                              << "serial" << 0;
        QTest::newRow("port path") << "/dev/ttyUSB1"
                                   << "serial" << 0;
        QTest::newRow("sim") << "sim"
                             << "sim" << 502;
        QTest::newRow("sim:502") << "sim:502"
                                 << "sim" << 502;
        QTest::newRow("sim:503") << "sim:503"
                                 << "sim" << 503;
        QTest::newRow("sim:504") << "sim:504"
                                 << "sim" << 504;
        QTest::newRow("sim:508") << "sim:508"
                                 << "sim" << 508;
        QTest::newRow("babbling device") << "sim:babble"
                                         << "sim" << 502;
        QTest::newRow("babble misspelt") << "sim:babbel"
                                         << "none" << 0;
        QTest::newRow("unknown model") << "sim:509"
                                       << "none" << 0;
        QTest::newRow("empty model") << "sim:"
                                     << "none" << 0;
    }
    void selection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, kind);
        QFETCH(int, model);
        // A virtual clock, so no test here waits in real time.
        tVirtualClock clock;
        // For the "none" rows the result is a null pointer rather than a fallback backend.
        const std::unique_ptr<tFtdi> ftdi = CreateConverter(selection, clock);
        if (kind == "none") {
            QVERIFY(!ftdi);
        } else if (kind == "serial") {
            // termios for every port: Qt Serial Port writes a lock file on each open.
            QVERIFY(dynamic_cast<tTermiosFtdi*>(ftdi.get()));
        } else {
            auto* sim = dynamic_cast<tSimFtdi*>(ftdi.get());
            QVERIFY(sim);
            QCOMPARE(sim->Meter().Model(), model);
        }
    }

    // Handles count up from 1 over successful opens and are never used twice; one channel at
    // a time; a path names the one converter, index 0.
    void portHandles()
    {
        tRecordingPortFtdi port;
        // Set to -1 so the test can show that a failed open leaves the caller's handle untouched.
        FT_HANDLE h = -1, other = -1;
        // Only index 0 exists, and this failure is reported as NoDevice, not Other.
        QCOMPARE(port.FT_Open(1, &h), FT_STATUS(FT_DEVICE_NOT_FOUND));
        QCOMPARE(port.LastOpenFailure(), tOpenFailure::NoDevice);
        port.OpenStatus = FT_DEVICE_NOT_OPENED;
        QCOMPARE(port.FT_Open(0, &h), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(port.LastOpenFailure(), tOpenFailure::Other);
        QCOMPARE(h, -1);
        port.OpenStatus = FT_OK;
        // The earlier failed open used up no number, so the first handle is 1.
        QCOMPARE(port.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(port.LastOpenFailure(), tOpenFailure::None);
        QCOMPARE(h, 1);
        // A second open while a channel is held is Busy, and the open is never attempted.
        QCOMPARE(port.FT_Open(0, &other), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(port.LastOpenFailure(), tOpenFailure::Busy);
        QCOMPARE(other, -1);
        // Handle 2 was never issued, so it is refused.
        QCOMPARE(port.FT_Close(h + 1), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(port.FT_Close(h), FT_STATUS(FT_OK));
        QCOMPARE(port.FT_Close(h), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(port.FT_Open(0, &h), FT_STATUS(FT_OK));
        // After the close the next handle is 2: handle 1 is not reused.
        QCOMPARE(h, 2);
        QCOMPARE(port.Calls, QStringList({"open /dev/ttyUSB7", "open /dev/ttyUSB7", "close",
                                          "open /dev/ttyUSB7"}));
    }

    // What the device's part is asked, and the status of each call, on an open channel.
    void portChecks_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("device"); // "", "refuses", "gone"
        QTest::addColumn<bool>("staleHandle");
        QTest::addColumn<FT_STATUS>("status");
        QTest::addColumn<QString>("reached"); // what the device's part saw, or ""
        // Short names keep the rows below on one line each.
        const FT_STATUS ok = FT_OK, io = FT_IO_ERROR, invalid = FT_INVALID_HANDLE;
        QTest::newRow("speed") << "speed"
                               << "" << false << ok << "speed 9600";
        QTest::newRow("speed refused") << "speed"
                                       << "refuses" << false << io << "speed 9600";
        QTest::newRow("7E2") << "frame 7 2 2"
                             << "" << false << ok << "frame 7 2 2";
        QTest::newRow("8N1") << "frame 8 0 0"
                             << "" << false << ok << "frame 8 0 0";
        QTest::newRow("frame refused") << "frame 7 2 2"
                                       << "refuses" << false << io << "frame 7 2 2";
        // Frames the backends cannot express are refused before the device's part, so "reached" is
        // empty.
        QTest::newRow("9 data bits") << "frame 9 2 2"
                                     << "" << false << io << "";
        QTest::newRow("4 data bits") << "frame 4 0 0"
                                     << "" << false << io << "";
        QTest::newRow("1.5 stop bits") << "frame 8 1 0"
                                       << "" << false << io << "";
        QTest::newRow("mark parity") << "frame 8 0 3"
                                     << "" << false << io << "";
        QTest::newRow("no flow control") << "flow 0"
                                         << "" << false << ok << "no flow control";
        QTest::newRow("RTS/CTS") << "flow 256"
                                 << "" << false << io << "";
        QTest::newRow("time-outs") << "timeouts"
                                   << "" << false << ok << "timeouts 1000";
        QTest::newRow("time-outs refused") << "timeouts"
                                           << "refuses" << false << io << "timeouts 1000";
        QTest::newRow("read") << "read 8"
                              << "" << false << ok << "read 8";
        // A read or write of zero bytes succeeds without touching the device.
        QTest::newRow("read of nothing") << "read 0"
                                         << "" << false << ok << "";
        QTest::newRow("write") << "write 6"
                               << "" << false << ok << "write 6";
        QTest::newRow("write of nothing") << "write 0"
                                          << "" << false << ok << "";
        // Each of the six calls gets two more rows, 12 in all: a stale handle and a vanished
        // device both give FT_INVALID_HANDLE with nothing reached.
        for (const char* call :
             {"speed", "frame 7 2 2", "flow 0", "timeouts", "read 8", "write 6"}) {
            QTest::addRow("%s, stale handle", call) << call << "" << true << invalid << "";
            QTest::addRow("%s, device gone", call) << call << "gone" << false << invalid << "";
        }
    }
    void portChecks()
    {
        QFETCH(QString, call);
        QFETCH(QString, device);
        QFETCH(bool, staleHandle);
        QFETCH(FT_STATUS, status);
        QFETCH(QString, reached);
        tRecordingPortFtdi port;
        FT_HANDLE h = -1;
        // Opening is logged, so the log is cleared to leave only what the checked call reached.
        QCOMPARE(port.FT_Open(0, &h), FT_STATUS(FT_OK));
        port.Calls.clear();
        port.Refuse = device == "refuses";
        port.Gone = device == "gone";
        // h is 1 here, so the stale handle is 2, never issued.
        if (staleHandle) h += 1;
        const QStringList words = call.split(u' ');
        // A missing word gives an empty string and so 0; "frame 8 0 3" becomes bits 8, stop 0,
        // parity 3.
        const auto arg = [&words](int i) { return uint8_t(words.value(i).toUInt()); };
        // Seven bytes of text fill the 8-byte buffer; "write 6" sends the six bytes before the
        // NUL.
        char buffer[8] = "*IDN?\n";
        // Starts at 99 so the checks below prove the backend overwrote the count.
        uint32_t n = 99;
        FT_STATUS got = FT_OK;
        if (words[0] == "speed") got = port.FT_SetBaudRate(h, 9600);
        if (words[0] == "frame") got = port.FT_SetDataCharacteristics(h, arg(1), arg(2), arg(3));
        // The flow word is the mode number: 0 is accepted as no flow control, 256 is refused.
        if (words[0] == "flow") got = port.FT_SetFlowControl(h, words[1].toUShort(), 0, 0);
        if (words[0] == "timeouts") got = port.FT_SetTimeouts(h, 1000, 0);
        if (words[0] == "read") got = port.FT_Read(h, buffer, arg(1), &n);
        if (words[0] == "write") got = port.FT_Write(h, buffer, arg(1), &n);
        QCOMPARE(got, status);
        QCOMPARE(port.Calls, reached.isEmpty() ? QStringList() : QStringList{reached});
        if (words[0] == "read") QCOMPARE(n, 0u);
        // A failed write must report 0 bytes written, not the requested count.
        if (words[0] == "write") QCOMPARE(n, status == FT_OK ? arg(1) : 0u);
        // Whatever befell the device, the open handle is closed and the port free again.
        port.Calls.clear();
        // The real handle is restored so the close below shows the channel can still be freed.
        if (staleHandle) h -= 1;
        QCOMPARE(port.FT_Close(h), FT_STATUS(FT_OK));
        QCOMPARE(port.Calls, QStringList{"close"});
    }

    void simHandles()
    {
        tVirtualClock clock;
        // A simulated model 502 meter on the virtual clock; like the serial backend, only index 0
        // opens and handles are not reused.
        tSimFtdi sim(502, clock);
        FT_HANDLE h = -1, other = -1;
        QCOMPARE(sim.FT_Open(1, &h), FT_STATUS(FT_DEVICE_NOT_FOUND)); // one converter only
        QCOMPARE(sim.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(h, 1);
        QCOMPARE(sim.FT_Open(0, &other), FT_STATUS(FT_DEVICE_NOT_OPENED)); // already held
        QCOMPARE(other, -1);
        QCOMPARE(sim.FT_Close(h), FT_STATUS(FT_OK));
        QCOMPARE(sim.FT_Close(h), FT_STATUS(FT_INVALID_HANDLE));
        char byte = 'x';
        uint32_t n = 7;
        // A write on a closed handle is refused and also resets the count from 7 to 0.
        QCOMPARE(sim.FT_Write(h, &byte, 1, &n), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(n, 0u);
        QCOMPARE(sim.FT_SetTimeouts(h, 1000, 0), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(sim.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(h, 2);
        QCOMPARE(sim.FT_SetBaudRate(h, 9600), FT_STATUS(FT_OK));
        // Settings are accepted on an open handle, and as the last check shows, none of them
        // pauses the clock.
        QCOMPARE(sim.FT_SetDataCharacteristics(h, FtBits7, FtStopBits2, FtParityEven),
                 FT_STATUS(FT_OK));
        QCOMPARE(sim.FT_SetFlowControl(h, FtFlowNone, 0, 0), FT_STATUS(FT_OK));
        QVERIFY(clock.Pauses.empty());
    }

    void simReadsOneByteAtATime()
    {
        tVirtualClock clock;
        // Model 508 here; its identity reply is the expected text below.
        tSimFtdi sim(508, clock);
        FT_HANDLE h = -1;
        QCOMPARE(sim.FT_Open(0, &h), FT_STATUS(FT_OK));
        // The read time-out set here, 1000 ms, is the pause the clock records when the reply runs
        // out.
        QCOMPARE(sim.FT_SetTimeouts(h, 1000, 0), FT_STATUS(FT_OK));
        uint32_t n = 0;
        const QByteArray line = "*IDN?\n";
        QCOMPARE(sim.FT_Write(h, line.constData(), uint32_t(line.size()), &n), FT_STATUS(FT_OK));
        QCOMPARE(n, uint32_t(line.size()));
        QByteArray reply;
        char buf[8];
        // Reads until a read returns nothing; each read hands over exactly one byte even though
        // the buffer takes 8.
        for (;;) {
            QCOMPARE(sim.FT_Read(h, buf, sizeof buf, &n), FT_STATUS(FT_OK));
            if (n == 0) break;
            QCOMPARE(n, 1u);
            reply.append(buf[0]);
        }
        QCOMPARE(reply, QByteArray("KESTROM ZENTA-SPOT 2 USB,508\r\n"));
        // Silence costs the read time-out, on the clock.
        QCOMPARE(clock.Pauses, std::vector<uint32_t>{1000});
    }

    void simCloseDropsPendingReply()
    {
        tVirtualClock clock;
        tSimFtdi sim(502, clock);
        FT_HANDLE h = -1;
        uint32_t n = 0;
        sim.FT_Open(0, &h);
        // Nine bytes: the whole line "VER?\n" and then "MEAS" with no line end.
        sim.FT_Write(h, "VER?\nMEAS", 9, &n);
        sim.FT_Close(h);
        sim.FT_Open(0, &h);
        sim.FT_Write(h, "*IDN?\n", 6, &n); // the half line before the close is gone too
        char byte = 0;
        QCOMPARE(sim.FT_Read(h, &byte, 1, &n), FT_STATUS(FT_OK));
        // The identity reply's first byte comes first, so neither the pending reply nor the half
        // line survived the close.
        QCOMPARE(byte, 'K');
    }

    // The statuses the meter link relies on, the same from both serial backends.
    void serialOpenFailures_data()
    {
        QTest::addColumn<bool>("termios");
        QTest::newRow("termios") << true;
        QTest::newRow("Qt Serial Port") << false;
    }
    void serialOpenFailures()
    {
        QFETCH(bool, termios);
        // Builds the backend chosen by the row, so both go through the same checks.
        const auto make = [termios](const QString& port) -> std::unique_ptr<tFtdi> {
            if (termios) return std::make_unique<tTermiosFtdi>(port);
            return std::make_unique<tSerialFtdi>(port);
        };
        FT_HANDLE h = -1;
        // A path that does not exist is FT_DEVICE_NOT_FOUND and leaves h at -1.
        const auto missing = make(QStringLiteral("/dev/quirrel2-no-such-port"));
        QCOMPARE(missing->FT_Open(0, &h), FT_STATUS(FT_DEVICE_NOT_FOUND));
        QCOMPARE(h, -1);
        QCOMPARE(missing->FT_Open(1, &h), FT_STATUS(FT_DEVICE_NOT_FOUND)); // a path is one port
        const auto automatic = make(QStringLiteral("auto"));
        // Checked only when no port is found this way; otherwise the result depends on hardware
        // that is plugged in.
        if (tPortFinder(QStringLiteral("auto")).Locate(0).isEmpty())
            QCOMPARE(automatic->FT_Open(0, &h), FT_STATUS(FT_DEVICE_NOT_FOUND));

        QTemporaryFile file; // exists, but is no serial device
        QVERIFY(file.open());
        const auto notSerial = make(file.fileName());
        // A file that exists but is not a serial device gives FT_DEVICE_NOT_OPENED, a different
        // status from a missing path.
        QCOMPARE(notSerial->FT_Open(0, &h), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(h, -1);

        char byte = 0;
        uint32_t n = 5;
        // Handle 1 was never issued because the open failed, so every call refuses it and a read
        // or write resets the count to 0.
        QCOMPARE(notSerial->FT_Read(1, &byte, 1, &n), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(n, 0u);
        QCOMPARE(notSerial->FT_Write(1, &byte, 1, &n), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(n, 0u);
        QCOMPARE(notSerial->FT_SetTimeouts(1, 1000, 0), FT_STATUS(FT_INVALID_HANDLE));
        QCOMPARE(notSerial->FT_Close(1), FT_STATUS(FT_INVALID_HANDLE));
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(tConverterTest)
#include "test_converter.moc"
