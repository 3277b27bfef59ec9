// Finding the converter's port: QSerialPortInfo for the list, sysfs for the quick re-check.
#include "meter/portfinder.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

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

} // namespace

tPortFinder::tPortFinder(const QString& port) : FPort(port) {}

bool tPortFinder::IsAuto() const
{
    return FPort.isEmpty() || FPort == QLatin1String("auto");
}

QString tPortFinder::Locate(int deviceIndex) const
{
    if (deviceIndex < 0) return QString();
    if (!IsAuto()) return deviceIndex == 0 ? FPort : QString();
    int n = 0;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != FtdiVendorId) continue;
        if (n++ == deviceIndex) return info.systemLocation();
    }
    return QString();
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
