// Finding the converter's port: the serial ports are listed once, and again only when devices
// came or went, so that a start or an operation without a converter does not list them for
// every opening of the channel.
#include "common/clock.h"
#include "measuring/session.h"
#include "meter/portfinder.h"
#include "meter/portftdi.h"

#include "quietports.h"

#include <QtTest>
#include <memory>

namespace {

// The devices a test plugs in and out: what the lister finds, and the mark that changes
// with every plug.
struct tDevices {
    QStringList Ports;
    QByteArray Mark = "1";
    int Listings = 0;

    tPortFinder Finder(const QString& port = QStringLiteral("auto"))
    {
        return tPortFinder(
            port,
            [this] {
                ++Listings;
                return Ports;
            },
            [this] { return Mark; });
    }
    void Plug(const QString& path)
    {
        Ports << path;
        Mark += '+';
    }
};

// Serial ports that exist only in a list: every opening fails as if the device had gone.
class tListedPorts : public tQuietPorts {
public:
    explicit tListedPorts(tPortFinder finder) : tQuietPorts(std::move(finder)) {}
    QStringList Opened;

protected:
    FT_STATUS OpenPort(const QString& path) override
    {
        Opened << path;
        return Report(tOpenFailure::NoDevice, FT_DEVICE_NOT_FOUND);
    }
};

} // namespace

class TestPortFinder : public QObject {
    Q_OBJECT
private slots:
    // Openings in a row, the devices' mark before each ("" none to be had): listed again only
    // when it changed.
    void listsWhenDevicesChanged_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArrayList>("marks");
        QTest::addColumn<int>("listings");
        QTest::newRow("nothing came or went") << "auto" << QByteArrayList{"a", "a", "a", "a"} << 1;
        QTest::newRow("a device came") << "auto" << QByteArrayList{"a", "a", "b", "b"} << 2;
        QTest::newRow("no mark to be had") << "auto" << QByteArrayList{"", "", ""} << 3;
        QTest::newRow("empty selection is auto") << "" << QByteArrayList{"a", "a"} << 1;
        QTest::newRow("a port given by path") << "/dev/ttyUSB9" << QByteArrayList{"a", "b"} << 0;
        QTest::newRow("by serial number") << "serial:A1" << QByteArrayList{"a", "a", "b", "b"} << 2;
    }
    void listsWhenDevicesChanged()
    {
        QFETCH(QString, port);
        QFETCH(QByteArrayList, marks);
        QFETCH(int, listings);
        tDevices devices;
        tPortFinder finder = devices.Finder(port);
        for (const QByteArray& mark : marks) {
            devices.Mark = mark;
            QString tried = QStringLiteral("never");
            finder.Open(0, [&tried](const QString& path) {
                tried = path;
                return FT_DEVICE_NOT_FOUND;
            });
            QCOMPARE(tried, port.startsWith(u'/') ? port : QString());
        }
        QCOMPARE(devices.Listings, listings);
        QCOMPARE(finder.Listings(), listings);
    }

    // The start without a converter lists the ports once, not for each of its questions; an
    // operation lists them again when a converter was plugged in meanwhile, and finds it.
    void startAndOperationsListOnce()
    {
        tDevices devices;
        tListedPorts ftdi(devices.Finder());
        tVirtualClock clock;
        tMeasuringSession session(ftdi, clock, tMeasuringSession::tWorker::Inline);
        QVERIFY(session.Start());
        QCOMPARE(devices.Listings, 1);
        QVERIFY(!session.Condition().Reached);
        QVERIFY(session.AutoConfig());
        QCOMPARE(devices.Listings, 1);

        devices.Plug(QStringLiteral("/dev/ttyUSB3"));
        QVERIFY(session.ReadVersion());
        QCOMPARE(devices.Listings, 2);
        QCOMPARE(ftdi.Opened.value(0), QStringLiteral("/dev/ttyUSB3"));
        QVERIFY(session.AutoConfig());
        QCOMPARE(devices.Listings, 2);
        QCOMPARE(ftdi.PortListings(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPortFinder)
#include "test_portfinder.moc"
