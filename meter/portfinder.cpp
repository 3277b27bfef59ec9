// Finding the converter's port: QSerialPortInfo for the list, sysfs for the quick re-check,
// the device folders' change times for whether the list can still hold.
#include "meter/portfinder.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

// The USB vendor of the device behind a tty, read from sysfs; -1 when there is none.
int UsbVendorOf(const QString& path)
{
    const QString tty = QFileInfo(path).fileName();
    QString dir =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(tty)).canonicalFilePath();
    // The tty's device is a port or an interface of the USB device that carries the vendor.
    for (int up = 0; up < 4 && dir.size() > 1; ++up) {
        QFile file(dir + QStringLiteral("/idVendor"));
        if (file.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int vendor = file.readAll().trimmed().toInt(&ok, 16);
            return ok ? vendor : -1;
        }
        dir = QFileInfo(dir).path();
    }
    return -1;
}

QStringList FtdiPorts()
{
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (info.hasVendorIdentifier() && info.vendorIdentifier() == tPortFinder::FtdiVendorId)
            ports << info.systemLocation();
    return ports;
}

// A converter plugged in or pulled out adds or removes its node in /dev (the kernel's), then
// its names under /dev/serial (udev's, once it has read the device): the folders' change
// times mark both. A change of the last two seconds is not trusted, as udev may still be
// describing the device that Qt's list reads.
QByteArray DeviceMark()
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

} // namespace

tPortFinder::tPortFinder(const QString& port) : tPortFinder(port, FtdiPorts, DeviceMark) {}

tPortFinder::tPortFinder(const QString& port, tLister lister, tDeviceMark mark)
    : FPort(port), FLister(std::move(lister)), FMark(std::move(mark))
{
}

bool tPortFinder::IsAuto() const
{
    return FPort.isEmpty() || FPort == QLatin1String("auto");
}

const QStringList& tPortFinder::Ports() const
{
    // The mark is taken before the listing, so that a device that comes meanwhile changes it.
    const QByteArray mark = FMark ? FMark() : QByteArray();
    if (mark.isEmpty() || mark != FPortsMark) {
        FPorts = FLister ? FLister() : QStringList();
        FPortsMark = mark;
        ++FListings;
    }
    return FPorts;
}

QString tPortFinder::Locate(int deviceIndex) const
{
    if (deviceIndex < 0) return QString();
    if (!IsAuto()) return deviceIndex == 0 ? FPort : QString();
    return Ports().value(deviceIndex);
}

FT_STATUS tPortFinder::Open(int deviceIndex,
                            const std::function<FT_STATUS(const QString& path)>& open)
{
    if (!IsAuto()) return open(Locate(deviceIndex));
    if (!FFound.isEmpty() && FFoundIndex == deviceIndex && UsbVendorOf(FFound) == FtdiVendorId) {
        if (open(FFound) == FT_OK) return FT_OK;
    }
    FFound = Locate(deviceIndex);
    FFoundIndex = deviceIndex;
    const FT_STATUS status = open(FFound);
    if (status != FT_OK) FFound.clear();
    return status;
}
