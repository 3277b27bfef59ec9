// The FTDI converters present, as a person tells them apart: serial number, device path, USB
// path (bus and ports), the product text. One list for the window's chooser, the command line's
// "list" and the choice by serial number; where a port is chosen by serial, the serial
// backends find it here.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct tConverterInfo {
    QString Path;        // the device path, e.g. /dev/ttyUSB0
    QString Serial;      // the converter's USB serial number; empty when it has none
    QString UsbPath;     // where it is plugged: bus and port chain, e.g. "1-1.4"; may be empty
    QString Description; // the product text the converter gives, e.g. "FT232R USB UART"

    bool operator==(const tConverterInfo& o) const;
    bool operator!=(const tConverterInfo& o) const { return !(*this == o); }
};

// Lists the converters present; tests give their own.
using tConverterLister = std::function<std::vector<tConverterInfo>()>;

// The FTDI converters (USB vendor 0403) the system lists now, in the order Qt lists the
// serial ports.
std::vector<tConverterInfo> ListConverters();

// A mark that changes whenever a device comes or goes, from the device folders' change times;
// empty when none can be had or a change is too recent to trust (the converters are then to
// be listed every time).
QByteArray DeviceChangeMark();

// A converter chosen by its serial number: "serial:<number>" (as QUIRREL2_METER and the
// command line's --serial name it). The number, or empty when the text is no such choice.
QString SerialOfChoice(const QString& selection);
QString ChoiceOfSerial(const QString& serial);

// The device path of the converter with that serial number among those listed; empty when
// none has it.
QString PathOfSerial(const std::vector<tConverterInfo>& converters, const QString& serial);

// The sysfs folder of the USB device behind a serial port's device path: the folder with
// idVendor and serial, named by its bus and port chain ("1-1.4"). Empty when the port is no
// USB device. sysfs is the root of sysfs, /sys but in tests.
QString UsbDeviceFolderOf(const QString& devicePath, const QString& sysfs = QStringLiteral("/sys"));
