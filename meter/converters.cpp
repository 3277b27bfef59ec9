// The converter list: Qt's serial port list for what the driver tells, sysfs for where the
// converter is plugged.
#include "meter/converters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr uint16_t FtdiVendorId = 0x0403;
const QLatin1String SerialPrefix("serial:");

} // namespace

// A converter plugged in or pulled out adds or removes its node in /dev (the kernel's), then
// its names under /dev/serial (udev's, once it has read the device): the folders' change
// times mark both. A change of the last two seconds is not trusted, as udev may still be
// describing the device that Qt's list reads.
QByteArray DeviceChangeMark()
{
    QByteArray mark;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    for (const char* folder : {"/dev", "/dev/serial", "/dev/serial/by-id"}) {
        struct stat st {};
        if (stat(folder, &st) != 0) {
            if (std::strcmp(folder, "/dev") == 0) return QByteArray();
            mark += '-';
            continue;
        }
        if (st.st_mtim.tv_sec > now.tv_sec - 2) return QByteArray();
        mark += QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
                QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ';
    }
    return mark;
}

bool tConverterInfo::operator==(const tConverterInfo& o) const
{
    return Path == o.Path && Serial == o.Serial && UsbPath == o.UsbPath &&
           Description == o.Description;
}

QString UsbDeviceFolderOf(const QString& devicePath, const QString& sysfs)
{
    const QString tty = QFileInfo(devicePath).fileName();
    if (tty.isEmpty()) return QString();
    QString dir = QFileInfo(QStringLiteral("%1/class/tty/%2/device").arg(sysfs, tty))
                      .canonicalFilePath();
    // The tty's device is a port (ftdi_sio) or an interface (1-1.4:1.0) of the USB device;
    // the first folder up with idVendor is the device itself.
    for (int up = 0; up < 4 && dir.size() > 1; ++up) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor"))) return dir;
        dir = QFileInfo(dir).path();
    }
    return QString();
}

std::vector<tConverterInfo> ListConverters()
{
    std::vector<tConverterInfo> converters;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != FtdiVendorId) continue;
        tConverterInfo c;
        c.Path = info.systemLocation();
        c.Serial = info.serialNumber().trimmed();
        c.Description = info.description().trimmed();
        const QString folder = UsbDeviceFolderOf(c.Path);
        if (!folder.isEmpty()) c.UsbPath = QFileInfo(folder).fileName();
        converters.push_back(c);
    }
    return converters;
}

QString SerialOfChoice(const QString& selection)
{
    if (!selection.startsWith(SerialPrefix)) return QString();
    return selection.mid(SerialPrefix.size());
}

QString ChoiceOfSerial(const QString& serial)
{
    // A converter without serial number cannot be chosen by it.
    if (serial.isEmpty()) return QString();
    return SerialPrefix + serial;
}

QString PathOfSerial(const std::vector<tConverterInfo>& converters, const QString& serial)
{
    if (serial.isEmpty()) return QString();
    for (const tConverterInfo& c : converters)
        if (c.Serial == serial) return c.Path;
    return QString();
}
