// The termios converter backend on a pseudo-terminal of the test's own: why an open fails,
// exclusive use during an operation, the line settings, the read time-out, stale input,
// and no lock file. The time-out rows wait on the real clock, a tenth of a second each.
#include "meter/serialftdi.h"
#include "meter/termiosftdi.h"
#include "refusingftdi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

Q_DECLARE_METATYPE(tOpenFailure)

namespace {

// A pseudo-terminal whose far end the test holds, with a hold on the device too, as the
// simulated meter keeps one: its settings then last from one open to the next.
struct tPty {
    int Master = -1;
    int Hold = -1;
    QString Path;

    bool Open()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return false;
        Path = QString::fromLocal8Bit(ptsname(Master));
        Hold = ::open(ptsname(Master), O_RDWR | O_NOCTTY);
        return Hold >= 0;
    }
    termios Settings() const
    {
        termios t{};
        tcgetattr(Hold, &t);
        return t;
    }
    ~tPty()
    {
        if (Hold >= 0) ::close(Hold);
        if (Master >= 0) ::close(Master);
    }
};


// The lock files Qt Serial Port would make for the device: LCK..pts_7 for /dev/pts/7.
QStringList LockFilesFor(const QString& path)
{
    const QString name = QStringLiteral("LCK..") + QString(path).remove(0, 5).replace(u'/', u'_');
    return QDir(QStringLiteral("/var/lock")).entryList({name}, QDir::Files | QDir::System);
}

} // namespace

class tTermiosFtdiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
    }

    void failureOfOpen_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<FT_STATUS>("status");
        QTest::addColumn<tOpenFailure>("failure");
        QTest::newRow("terminal") << "pty" << FT_STATUS(FT_OK) << tOpenFailure::None;
        QTest::newRow("no such path") << "/dev/quirrel2-no-such-port"
                                      << FT_STATUS(FT_DEVICE_NOT_FOUND) << tOpenFailure::NoDevice;
        QTest::newRow("no terminal")
            << "file" << FT_STATUS(FT_DEVICE_NOT_OPENED) << tOpenFailure::Other;
        QTest::newRow("held exclusively")
            << "held" << FT_STATUS(FT_DEVICE_NOT_OPENED) << tOpenFailure::Busy;
        if (tPortFinder(QStringLiteral("auto")).Locate(0).isEmpty())
            QTest::newRow("no FTDI converter")
                << "auto" << FT_STATUS(FT_DEVICE_NOT_FOUND) << tOpenFailure::NoDevice;
    }
    void failureOfOpen()
    {
        QFETCH(QString, device);
        QFETCH(FT_STATUS, status);
        QFETCH(tOpenFailure, failure);
        tPty pty;
        QVERIFY(pty.Open());
        QTemporaryFile file;
        QVERIFY(file.open());
        QString path = device;
        if (device == "pty" || device == "held") path = pty.Path;
        if (device == "file") path = file.fileName();
        // Another program's exclusive hold; root passes the kernel's check, and must not.
        if (device == "held") QCOMPARE(ioctl(pty.Hold, TIOCEXCL), 0);

        tTermiosFtdi ftdi(path);
        FT_HANDLE h = -1;
        QCOMPARE(ftdi.FT_Open(0, &h), status);
        QCOMPARE(ftdi.LastOpenFailure(), failure);
        QCOMPARE(h > 0, status == FT_OK);
        if (h > 0) QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
    }

    void refusedOpen_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<FT_STATUS>("status");
        QTest::addColumn<tOpenFailure>("failure");
        const FT_STATUS notFound = FT_DEVICE_NOT_FOUND, notOpened = FT_DEVICE_NOT_OPENED;
        QTest::newRow("ENOENT") << ENOENT << notFound << tOpenFailure::NoDevice;
        QTest::newRow("ENODEV") << ENODEV << notFound << tOpenFailure::NoDevice;
        QTest::newRow("ENXIO") << ENXIO << notFound << tOpenFailure::NoDevice;
        QTest::newRow("EACCES") << EACCES << notOpened << tOpenFailure::PermissionDenied;
        QTest::newRow("EPERM") << EPERM << notOpened << tOpenFailure::PermissionDenied;
        QTest::newRow("EBUSY") << EBUSY << notOpened << tOpenFailure::Busy;
        QTest::newRow("EIO") << EIO << notOpened << tOpenFailure::Other;
    }
    void refusedOpen()
    {
        QFETCH(int, error);
        QFETCH(FT_STATUS, status);
        QFETCH(tOpenFailure, failure);
        tRefusingFtdi ftdi(error);
        FT_HANDLE h = -1;
        QCOMPARE(ftdi.FT_Open(0, &h), status);
        QCOMPARE(h, -1);
        QCOMPARE(ftdi.LastOpenFailure(), failure);
    }

    // A device the user may not open. Root may open any, so as root the open is tried by a
    // child that has given up root.
    void permissionDenied()
    {
        tPty pty;
        QVERIFY(pty.Open());
        QCOMPARE(chmod(QFile::encodeName(pty.Path).constData(), 0), 0);
        tTermiosFtdi ftdi(pty.Path);
        FT_HANDLE h = -1;
        if (geteuid() != 0) {
            QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_DEVICE_NOT_OPENED));
            QCOMPARE(ftdi.LastOpenFailure(), tOpenFailure::PermissionDenied);
            return;
        }
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const gid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(100);
            const FT_STATUS status = ftdi.FT_Open(0, &h);
            _exit(int(status) * 10 + int(ftdi.LastOpenFailure()));
        }
        int result = 0;
        QCOMPARE(waitpid(child, &result, 0), child);
        QVERIFY(WIFEXITED(result));
        if (WEXITSTATUS(result) == 100) QSKIP("cannot give up root here");
        QCOMPARE(WEXITSTATUS(result),
                 int(FT_DEVICE_NOT_OPENED) * 10 + int(tOpenFailure::PermissionDenied));
    }

    // The device is ours alone during an operation and free again after it.
    void exclusiveDuringAnOperation()
    {
        tPty pty;
        QVERIFY(pty.Open());
        tTermiosFtdi first(pty.Path), second(pty.Path);
        FT_HANDLE a = -1, b = -1;
        QCOMPARE(first.FT_Open(0, &a), FT_STATUS(FT_OK));
        QCOMPARE(first.FT_Open(0, &b), FT_STATUS(FT_DEVICE_NOT_OPENED)); // one channel
        QCOMPARE(first.LastOpenFailure(), tOpenFailure::Busy);
        QCOMPARE(b, -1);
        QCOMPARE(second.FT_Open(0, &b), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(second.LastOpenFailure(), tOpenFailure::Busy);
        QCOMPARE(first.FT_Close(a), FT_STATUS(FT_OK));
        QCOMPARE(second.FT_Open(0, &b), FT_STATUS(FT_OK));
        QCOMPARE(second.LastOpenFailure(), tOpenFailure::None);
        QCOMPARE(first.FT_Open(0, &a), FT_STATUS(FT_DEVICE_NOT_OPENED));
        QCOMPARE(second.FT_Close(b), FT_STATUS(FT_OK));
        QCOMPARE(first.FT_Open(0, &a), FT_STATUS(FT_OK));
        QCOMPARE(first.FT_Close(a), FT_STATUS(FT_OK));
        QCOMPARE(first.FT_Close(a), FT_STATUS(FT_INVALID_HANDLE));
    }

    // The settings the meter link asks for, as the device has them; a pseudo-terminal may
    // refuse parts of the frame, and the status says so.
    void lineSettings()
    {
        tPty pty;
        QVERIFY(pty.Open());
        tTermiosFtdi ftdi(pty.Path);
        FT_HANDLE h = -1;
        for (int operation = 0; operation < 2; ++operation) { // an open keeps what was set
            QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK));
            QCOMPARE(ftdi.FT_SetBaudRate(h, 9600), FT_STATUS(FT_OK));
            const FT_STATUS frame =
                ftdi.FT_SetDataCharacteristics(h, FtBits7, FtStopBits2, FtParityEven);
            QCOMPARE(ftdi.FT_SetFlowControl(h, FtFlowNone, 0, 0), FT_STATUS(FT_OK));
            QCOMPARE(ftdi.FT_SetTimeouts(h, 1000, 0), FT_STATUS(FT_OK));
            const termios t = pty.Settings();
            QCOMPARE(cfgetospeed(&t), speed_t(B9600));
            QCOMPARE(cfgetispeed(&t), speed_t(B9600));
            const bool sevenE2 = (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & CSTOPB) &&
                                 (t.c_cflag & PARENB) && !(t.c_cflag & PARODD);
            QCOMPARE(frame == FT_OK, sevenE2);
            QCOMPARE(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD));
            QCOMPARE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(0));
            QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
            QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
            QCOMPARE(int(t.c_cc[VMIN]), 0);
            QCOMPARE(int(t.c_cc[VTIME]), 10);
            QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
        }
        QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(ftdi.FT_SetBaudRate(h, 9601), FT_STATUS(FT_IO_ERROR));
        QCOMPARE(ftdi.FT_SetDataCharacteristics(h, 9, FtStopBits2, FtParityEven),
                 FT_STATUS(FT_IO_ERROR));
        QCOMPARE(ftdi.FT_SetFlowControl(h, 0x100, 0, 0), FT_STATUS(FT_IO_ERROR));
        const termios kept = pty.Settings(); // refused settings change nothing
        QCOMPARE(cfgetospeed(&kept), speed_t(B9600));
        QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
    }

    void readTimeOut_data()
    {
        QTest::addColumn<uint32_t>("ms");
        QTest::addColumn<int>("tenths");
        QTest::newRow("none") << 0u << 0;
        QTest::newRow("1 ms, rounded up") << 1u << 1;
        QTest::newRow("100 ms") << 100u << 1;
        QTest::newRow("101 ms, rounded up") << 101u << 2;
        QTest::newRow("1 s") << 1000u << 10;
        QTest::newRow("25.5 s") << 25500u << 255;
        QTest::newRow("60 s, capped") << 60000u << 255;
        QTest::newRow("largest, capped") << 0xFFFFFFFFu << 255;
    }
    void readTimeOut()
    {
        QFETCH(uint32_t, ms);
        QFETCH(int, tenths);
        tPty pty;
        QVERIFY(pty.Open());
        tTermiosFtdi ftdi(pty.Path);
        FT_HANDLE h = -1;
        QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(ftdi.FT_SetTimeouts(h, ms, 0), FT_STATUS(FT_OK));
        QCOMPARE(int(pty.Settings().c_cc[VTIME]), tenths);
        if (tenths <= 1) { // silence: the read waits its time-out, no longer
            char byte = 0;
            uint32_t n = 9;
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(ftdi.FT_Read(h, &byte, 1, &n), FT_STATUS(FT_OK));
            QCOMPARE(n, 0u);
            if (tenths == 1) QVERIFY(timer.elapsed() >= 90);
            QVERIFY(timer.elapsed() < 1000);
        }
        QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
    }

    // A closed converter receives nothing; once open, a byte is read as soon as it is there.
    void onlyWhatComesWhileOpen()
    {
        tPty pty;
        QVERIFY(pty.Open());
        tTermiosFtdi ftdi(pty.Path);
        FT_HANDLE h = -1;
        QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK)); // raw from now on
        QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
        QCOMPARE(::write(pty.Master, "stale\r\n", 7), ssize_t(7));
        QCOMPARE(ftdi.FT_Open(0, &h), FT_STATUS(FT_OK));
        QCOMPARE(ftdi.FT_SetTimeouts(h, 100, 0), FT_STATUS(FT_OK));
        char buf[16] = {};
        uint32_t n = 9;
        QCOMPARE(ftdi.FT_Read(h, buf, sizeof buf, &n), FT_STATUS(FT_OK));
        QCOMPARE(n, 0u);

        QCOMPARE(ftdi.FT_SetTimeouts(h, 25000, 0), FT_STATUS(FT_OK));
        QCOMPARE(::write(pty.Master, "OK\r\n", 4), ssize_t(4));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ftdi.FT_Read(h, buf, sizeof buf, &n), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(buf, int(n)), QByteArray("OK\r\n"));
        QVERIFY(timer.elapsed() < 1000);

        QCOMPARE(ftdi.FT_Write(h, "*IDN?\n", 6, &n), FT_STATUS(FT_OK));
        QCOMPARE(n, 6u);
        QCOMPARE(::read(pty.Master, buf, sizeof buf), ssize_t(6));
        QCOMPARE(QByteArray(buf, 6), QByteArray("*IDN?\n"));
        QCOMPARE(ftdi.FT_Close(h), FT_STATUS(FT_OK));
    }

    // Qt Serial Port writes a lock file for every open (with a disk sync); this backend
    // writes none. The Qt row shows that the probe sees such a file.
    void noLockFile_data()
    {
        QTest::addColumn<bool>("termios");
        QTest::newRow("termios") << true;
        QTest::newRow("Qt Serial Port") << false;
    }
    void noLockFile()
    {
        QFETCH(bool, termios);
        if (!termios && !QFileInfo(QStringLiteral("/var/lock")).isWritable())
            QSKIP("Qt Serial Port keeps its lock files elsewhere here");
        tPty pty;
        QVERIFY(pty.Open());
        std::unique_ptr<tFtdi> ftdi;
        if (termios)
            ftdi = std::make_unique<tTermiosFtdi>(pty.Path);
        else
            ftdi = std::make_unique<tSerialFtdi>(pty.Path);
        FT_HANDLE h = -1;
        QCOMPARE(ftdi->FT_Open(0, &h), FT_STATUS(FT_OK));
        const QStringList locks = LockFilesFor(pty.Path);
        QCOMPARE(ftdi->FT_Close(h), FT_STATUS(FT_OK));
        QCOMPARE(locks.isEmpty(), termios);
        QVERIFY(LockFilesFor(pty.Path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tTermiosFtdiTest)
#include "test_termiosftdi.moc"
