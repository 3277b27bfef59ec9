// tPortFinder: the device path behind a converter's device index, shared by the serial
// backends. A port given by path is the one converter (index 0); "" or "auto" are the FTDI
// converters (USB vendor 0403) in the order Qt lists the serial ports; "serial:<number>" is
// the one FTDI converter with that serial number (index 0), wherever it is plugged now.
#pragma once

#include "meter/converters.h"
#include "meter/ftdi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class tPortFinder {
public:
    // The FTDI converters' device paths in the order Qt lists the serial ports.
    using tLister = std::function<QStringList()>;
    // A mark that changes whenever a device comes or goes; empty when none can be had (or a
    // change is too recent to trust), and the ports are then listed every time.
    using tDeviceMark = std::function<QByteArray()>;

    explicit tPortFinder(const QString& port);
    // With a lister and a mark of the test's own.
    tPortFinder(const QString& port, tLister lister, tDeviceMark mark);
    tPortFinder(const QString& port, tConverterLister converters, tDeviceMark mark);

    // From now on the port is the one port names (as the constructor's); the next Open looks
    // it up anew.
    void Choose(const QString& port);

    // The device path that the device index names now, or an empty text.
    QString Locate(int deviceIndex) const;

    // Opens the port that the device index names with open, which gets "" when there is
    // none. Listing the ports takes milliseconds, too long for every operation: for "auto"
    // the port found last is tried first while it is still an FTDI converter. Otherwise,
    // and when it cannot be opened, the port is looked up again, so that a converter plugged
    // in later is found. A converter chosen by serial number is found the same way, so that
    // it is reached again after being plugged into another USB port; the port found last is
    // tried first only while it still has that serial number.
    FT_STATUS Open(int deviceIndex, const std::function<FT_STATUS(const QString& path)>& open);

    // How often the ports were listed.
    int Listings() const { return FListings; }

    static constexpr uint16_t FtdiVendorId = 0x0403;

private:
    bool IsAuto() const;
    bool IsSerial() const;
    // Whether the port found last is still the converter asked for, from sysfs alone.
    bool StillThere(const QString& path) const;
    // The converters as listed last, listed anew only when devices came or went since: without
    // a converter every operation would list them again (about 7 ms each, six times at start).
    const std::vector<tConverterInfo>& Converters() const;

    QString FPort;
    QString FSerial; // of "serial:<number>"
    tConverterLister FLister;
    tDeviceMark FMark;
    QString FFound; // the port that "auto" or the serial number found last
    int FFoundIndex = -1;
    mutable std::vector<tConverterInfo> FConverters;
    mutable QByteArray FPortsMark; // the mark when they were listed; empty: list again
    mutable int FListings = 0;
};
