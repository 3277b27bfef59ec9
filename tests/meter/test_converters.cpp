// The converter list and the choice of a converter by its serial number: the choice's text,
// the sysfs walk to where a converter is plugged, and the port found anew at every opening
// while the converter is plugged in and out.
#include "common/clock.h"
#include "meter/converters.h"
#include "meter/ftdi.h"
#include "meter/portfinder.h"
#include "meter/portftdi.h"
#include "meter/termiosftdi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "quietports.h"

#include <QtTest>
#include <memory>

namespace {

// "path=serial;path=serial": the converters plugged in at one step ("" none).
std::vector<tConverterInfo> ConvertersOf(const QString& step)
{
    std::vector<tConverterInfo> converters;
    for (const QString& entry : step.split(u';', Qt::SkipEmptyParts)) {
        tConverterInfo c;
        c.Path = entry.section(u'=', 0, 0);
        c.Serial = entry.section(u'=', 1);
        converters.push_back(c);
    }
    return converters;
}

// Converters that exist only in a list a test changes: a port opens while its path is listed.
class tListedConverters : public tQuietPorts {
public:
    explicit tListedConverters(const QString& choice)
        : tQuietPorts(tPortFinder(
              choice, tConverterLister([this] { return Plugged; }), [this] { return Mark; }))
    {
    }
    std::vector<tConverterInfo> Plugged;
    QByteArray Mark = "0";

    void Plug(const QString& step)
    {
        Plugged = ConvertersOf(step);
        Mark += '+';
    }

protected:
    FT_STATUS OpenPort(const QString& path) override
    {
        for (const tConverterInfo& c : Plugged)
            if (c.Path == path) return FT_OK;
        return Report(tOpenFailure::NoDevice, FT_DEVICE_NOT_FOUND);
    }
};

} // namespace

class tConvertersTest : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("serial");
        QTest::newRow("serial number") << "serial:FT4XK2QB"
                                       << "FT4XK2QB";
        QTest::newRow("kept as written") << "serial:ab 12"
                                         << "ab 12";
        QTest::newRow("no number") << "serial:" << "";
        QTest::newRow("prefix in capitals") << "Serial:FT4XK2QB" << "";
        QTest::newRow("auto") << "auto" << "";
        QTest::newRow("device path") << "/dev/ttyUSB0" << "";
        QTest::newRow("simulated meter") << "sim:502" << "";
    }
    // The number of a choice, and the choice of a number back; a converter without a number
    // cannot be chosen by it, and nothing but a serial choice yields a number.
    void choice()
    {
        QFETCH(QString, selection);
        QFETCH(QString, serial);
        QCOMPARE(SerialOfChoice(selection), serial);
        if (!serial.isEmpty()) QCOMPARE(ChoiceOfSerial(serial), selection);
        QCOMPARE(ChoiceOfSerial(QString()), QString());
        // A choice that names a number makes a serial backend; one that names none is refused.
        if (selection.startsWith(QLatin1String("serial:"))) {
            tVirtualClock clock;
            const std::unique_ptr<tFtdi> ftdi = CreateConverter(selection, clock);
            QCOMPARE(bool(dynamic_cast<tTermiosFtdi*>(ftdi.get())), !serial.isEmpty());
        }
    }

    void pathOfSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("path");
        QTest::newRow("the second") << "A1" << "/dev/ttyUSB1";
        QTest::newRow("the first of two alike") << "B2" << "/dev/ttyUSB0";
        QTest::newRow("case counts") << "a1" << "";
        QTest::newRow("a part is not the number") << "A" << "";
        QTest::newRow("none has it") << "C3" << "";
        QTest::newRow("empty is no number") << "" << "";
    }
    void pathOfSerial()
    {
        QFETCH(QString, serial);
        QFETCH(QString, path);
        const auto converters =
            ConvertersOf(QStringLiteral("/dev/ttyUSB0=B2;/dev/ttyUSB1=A1;/dev/ttyUSB2=;"
                                        "/dev/ttyUSB3=B2"));
        QCOMPARE(PathOfSerial(converters, serial), path);
    }

    void usbDeviceFolder_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("usbPath");
        QTest::newRow("ftdi_sio port behind a hub") << "/dev/ttyUSB0" << "1-1.4";
        QTest::newRow("tty on the interface") << "ttyACM0" << "1-2";
        QTest::newRow("no USB device") << "/dev/ttyS0" << "";
        QTest::newRow("no such tty") << "/dev/ttyUSB7" << "";
    }
    // From the tty up to the USB device, the first folder with a vendor: neither the interface
    // below it nor the hub above it.
    void usbDeviceFolder()
    {
        QFETCH(QString, device);
        QFETCH(QString, usbPath);
        QTemporaryDir sysfs;
        QVERIFY(sysfs.isValid());
        const QString root = sysfs.path();
        const QString usb = root + QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb1");
        const auto folder = [&](const QString& dir) { QVERIFY(QDir().mkpath(dir)); };
        const auto vendor = [&](const QString& dir, const char* id) {
            QFile file(dir + QStringLiteral("/idVendor"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(id);
        };
        const auto tty = [&](const QString& name, const QString& target) {
            folder(target);
            folder(root + QStringLiteral("/class/tty/") + name);
            QVERIFY(QFile::link(target, root + QStringLiteral("/class/tty/%1/device").arg(name)));
        };
        tty(QStringLiteral("ttyUSB0"), usb + QStringLiteral("/1-1/1-1.4/1-1.4:1.0/ttyUSB0"));
        tty(QStringLiteral("ttyACM0"), usb + QStringLiteral("/1-2/1-2:1.0"));
        tty(QStringLiteral("ttyS0"),
            root + QStringLiteral("/devices/platform/serial8250/serial8250:0/serial8250:0.0"));
        vendor(usb, "1d6b");
        vendor(usb + QStringLiteral("/1-1"), "05e3");
        vendor(usb + QStringLiteral("/1-1/1-1.4"), "0403");
        vendor(usb + QStringLiteral("/1-2"), "0403");

        const QString found = UsbDeviceFolderOf(device, root);
        QCOMPARE(QFileInfo(found).fileName(), usbPath);
        if (!found.isEmpty()) QVERIFY(QFile::exists(found + QStringLiteral("/idVendor")));
    }

    void openBySerial_data()
    {
        QTest::addColumn<QString>("choice");
        // The converters plugged in before each opening, and the path opened ("" none found).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("plugged into another port")
            << "serial:A1" << QStringList{"/dev/ttyUSB0=A1", "/dev/ttyUSB1=A1"}
            << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
        QTest::newRow("unplugged and back")
            << "serial:A1" << QStringList{"/dev/ttyUSB0=A1", "", "/dev/ttyUSB2=A1"}
            << QStringList{"/dev/ttyUSB0", "", "/dev/ttyUSB2"};
        QTest::newRow("two converters")
            << "serial:A1" << QStringList{"/dev/ttyUSB0=B2;/dev/ttyUSB1=A1"}
            << QStringList{"/dev/ttyUSB1"};
        QTest::newRow("another converter on its old path")
            << "serial:A1" << QStringList{"/dev/ttyUSB0=A1", "/dev/ttyUSB0=B2;/dev/ttyUSB1=A1"}
            << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"};
        QTest::newRow("only others plugged in")
            << "serial:A1" << QStringList{"/dev/ttyUSB0=B2"} << QStringList{""};
        QTest::newRow("no number, a converter without one")
            << "serial:" << QStringList{"/dev/ttyUSB0="} << QStringList{""};
    }
    // The port is looked up at every opening: the converter is reached wherever it is plugged,
    // and its absence is no device, never another converter.
    void openBySerial()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, opened);
        tListedConverters ftdi(choice);
        for (int i = 0; i < steps.size(); ++i) {
            ftdi.Plug(steps[i]);
            FT_HANDLE handle = -1;
            const FT_STATUS status = ftdi.FT_Open(0, &handle);
            QCOMPARE(ftdi.PortName(), opened[i]);
            if (opened[i].isEmpty()) {
                QCOMPARE(status, FT_STATUS(FT_DEVICE_NOT_FOUND));
                QCOMPARE(ftdi.LastOpenFailure(), tOpenFailure::NoDevice);
            } else {
                QCOMPARE(status, FT_STATUS(FT_OK));
                QCOMPARE(ftdi.FT_Close(handle), FT_STATUS(FT_OK));
            }
            // The one converter is index 0.
            QCOMPARE(ftdi.Locate(1), QString());
        }
    }
};

QTEST_GUILESS_MAIN(tConvertersTest)
#include "test_converters.moc"
