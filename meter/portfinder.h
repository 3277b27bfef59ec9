// tPortFinder: the device path behind a converter's device index, shared by the serial
// backends. A port given by path is the one converter (index 0); "" or "auto" are the FTDI
// converters (USB vendor 0403) in the order Qt lists the serial ports.
#pragma once

#include "meter/ftdi.h"

#include <QString>
#include <functional>

class tPortFinder {
public:
    explicit tPortFinder(const QString& port);

    // The device path that the device index names now, or an empty text.
    QString Locate(int deviceIndex) const;

    // Opens the port that the device index names with open, which gets "" when there is
    // none. Listing the ports takes milliseconds, too long for every operation: for "auto"
    // the port found last is tried first while it is still an FTDI converter. Otherwise,
    // and when it cannot be opened, the ports are listed anew, so that a converter plugged
    // in later is found.
    FT_STATUS Open(int deviceIndex, const std::function<FT_STATUS(const QString& path)>& open);

    static constexpr uint16_t FtdiVendorId = 0x0403;

private:
    bool IsAuto() const;

    QString FPort;
    QString FFound; // the port that "auto" found last
    int FFoundIndex = -1;
};
