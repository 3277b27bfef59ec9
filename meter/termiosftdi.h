// tTermiosFtdi: the converter on real hardware (or any serial device or pseudo-terminal)
// through termios. Every operation opens and closes the port; this open costs no lock file
// and no disk write, unlike Qt Serial Port's, and takes the port for this program alone.
#pragma once

#include "meter/ftdi.h"
#include "meter/portfinder.h"

#include <QByteArray>
#include <QString>

class tTermiosFtdi : public tFtdi {
public:
    // port: "" or "auto" for the FTDI ports in the order Qt lists them, or a device path.
    explicit tTermiosFtdi(const QString& port);
    ~tTermiosFtdi() override;
    tTermiosFtdi(const tTermiosFtdi&) = delete;
    tTermiosFtdi& operator=(const tTermiosFtdi&) = delete;

    // The device path that the device index names now, or an empty text.
    QString Locate(int deviceIndex) const { return FPorts.Locate(deviceIndex); }
    tOpenFailure LastOpenFailure() const override { return FFailure; }

    FT_STATUS FT_Open(int deviceIndex, FT_HANDLE* handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead, uint32_t* received) override;
    // Returns with every byte taken; a block with a line feed returns when it is on the wire.
    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                       uint32_t* written) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                        uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon,
                                uint8_t xoff) override;
    // The read time-out becomes VTIME: tenths of a second, rounded up, at most 25.5 s. It
    // stays with the device between operations (none on a fresh one: a read returns at once).
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs) override;

protected:
    // open(2) of the device, with errno on failure. Tests replace it to be refused in ways
    // they cannot bring about for real (root opens any device).
    virtual int OpenDevice(const QByteArray& path, int flags);

private:
    bool IsOpen(FT_HANDLE handle) const { return FOpen > 0 && handle == FOpen; }
    FT_STATUS OpenPort(const QString& path, FT_HANDLE* handle);
    FT_STATUS Report(tOpenFailure why, FT_STATUS status); // of an open

    tPortFinder FPorts;
    int FFd = -1;
    FT_HANDLE FOpen = -1;
    FT_HANDLE FNextHandle = 1;
    tOpenFailure FFailure = tOpenFailure::None;
};
