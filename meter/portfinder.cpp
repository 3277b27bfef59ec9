// Finding the converter's port: the converter list for the list, sysfs for the quick re-check,
// the device folders' change times for whether the list can still hold.
#include "meter/portfinder.h"

#include <QFile>

namespace {

// A text file of the USB device behind a tty (idVendor, serial), trimmed; null when there is
// none.
QString UsbDeviceFile(const QString& path, const QString& name)
{
    const QString folder = UsbDeviceFolderOf(path);
    if (folder.isEmpty()) return QString();
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll().trimmed());
}

} // namespace

tPortFinder::tPortFinder(const QString& port)
    : tPortFinder(port, tConverterLister(ListConverters), DeviceChangeMark)
{
}

tPortFinder::tPortFinder(const QString& port, tLister lister, tDeviceMark mark)
    : tPortFinder(port,
                  tConverterLister([lister = std::move(lister)] {
                      std::vector<tConverterInfo> converters;
                      if (lister)
                          for (const QString& path : lister())
                              converters.push_back(tConverterInfo{path, {}, {}, {}});
                      return converters;
                  }),
                  std::move(mark))
{
}

tPortFinder::tPortFinder(const QString& port, tConverterLister converters, tDeviceMark mark)
    : FPort(port), FSerial(SerialOfChoice(port)), FLister(std::move(converters)),
      FMark(std::move(mark))
{
}

void tPortFinder::Choose(const QString& port)
{
    FPort = port;
    FSerial = SerialOfChoice(port);
    FFound.clear();
    FFoundIndex = -1;
}

bool tPortFinder::IsAuto() const
{
    return FPort.isEmpty() || FPort == QLatin1String("auto");
}

bool tPortFinder::IsSerial() const
{
    // "serial:" without a number is a choice too, of no converter, never a path.
    return FPort.startsWith(QLatin1String("serial:"));
}

bool tPortFinder::StillThere(const QString& path) const
{
    bool ok = false;
    if (UsbDeviceFile(path, QStringLiteral("idVendor")).toInt(&ok, 16) != FtdiVendorId || !ok)
        return false;
    // Another converter may have taken the path since.
    return !IsSerial() ||
           (!FSerial.isEmpty() && UsbDeviceFile(path, QStringLiteral("serial")) == FSerial);
}

const std::vector<tConverterInfo>& tPortFinder::Converters() const
{
    // The mark is taken before the listing, so that a device that comes meanwhile changes it.
    const QByteArray mark = FMark ? FMark() : QByteArray();
    if (mark.isEmpty() || mark != FPortsMark) {
        FConverters = FLister ? FLister() : std::vector<tConverterInfo>();
        FPortsMark = mark;
        ++FListings;
    }
    return FConverters;
}

QString tPortFinder::Locate(int deviceIndex) const
{
    if (deviceIndex < 0) return QString();
    if (IsSerial()) {
        if (deviceIndex != 0 || FSerial.isEmpty()) return QString();
        return PathOfSerial(Converters(), FSerial);
    }
    if (!IsAuto()) return deviceIndex == 0 ? FPort : QString();
    const std::vector<tConverterInfo>& converters = Converters();
    return size_t(deviceIndex) < converters.size() ? converters[size_t(deviceIndex)].Path
                                                   : QString();
}

FT_STATUS tPortFinder::Open(int deviceIndex,
                            const std::function<FT_STATUS(const QString& path)>& open)
{
    if (!IsAuto() && !IsSerial()) return open(Locate(deviceIndex));
    if (!FFound.isEmpty() && FFoundIndex == deviceIndex && StillThere(FFound)) {
        if (open(FFound) == FT_OK) return FT_OK;
    }
    FFound = Locate(deviceIndex);
    FFoundIndex = deviceIndex;
    const FT_STATUS status = open(FFound);
    if (status != FT_OK) FFound.clear();
    return status;
}
