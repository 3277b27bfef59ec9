// tPortFtdi: what the serial backends share. It finds the port behind a device index,
// numbers the handles, holds one channel at a time, and turns away what no port may be
// asked: a call on a handle that is not open, a frame it cannot set, flow control. The
// backends do only the device's part.
#pragma once

#include "meter/ftdi.h"
#include "meter/portfinder.h"

#include <QString>

class tPortFtdi : public tFtdi {
public:
    // port: "" or "auto" for the FTDI ports in the order Qt lists them, or a device path.
    explicit tPortFtdi(const QString& port);
    // With a port finder of the test's own.
    explicit tPortFtdi(tPortFinder finder);
    tPortFtdi(const tPortFtdi&) = delete;
    tPortFtdi& operator=(const tPortFtdi&) = delete;

    // The device path that the device index names now, or an empty text.
    QString Locate(int deviceIndex) const { return FPorts.Locate(deviceIndex); }
    // How often the ports were listed.
    int PortListings() const { return FPorts.Listings(); }
    tOpenFailure LastOpenFailure() const override { return FFailure; }
    QString PortName() const override { return FPath; }
    bool CanChoosePort() const override { return true; }
    void ChoosePort(const QString& selection) override { FPorts.Choose(selection); }

    FT_STATUS FT_Open(int deviceIndex, FT_HANDLE* handle) final;
    FT_STATUS FT_Close(FT_HANDLE handle) final;
    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead, uint32_t* received) final;
    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                       uint32_t* written) final;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud) final;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits,
                                        uint8_t parity) final;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon, uint8_t xoff) final;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs) final;

protected:
    // The device's part. Each is called only while the channel is open (OpenPort: while it
    // is not), with what the checks above let through.

    // Opens the device at path (never empty) and tells why not through Report.
    virtual FT_STATUS OpenPort(const QString& path) = 0;
    virtual void ClosePort() = 0;
    // False when the device went away under an open channel: the handle is then no longer
    // good for anything but FT_Close.
    virtual bool PortUsable() const { return true; }
    // toRead and toWrite are above 0; a read waits at most the read time-out.
    virtual FT_STATUS ReadPort(void* buffer, uint32_t toRead, uint32_t* received) = 0;
    virtual FT_STATUS WritePort(const void* buffer, uint32_t toWrite, uint32_t* written) = 0;
    // Each returns whether the device took the setting.
    virtual bool SetSpeed(uint32_t baud) = 0;
    virtual bool SetFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity) = 0; // supported
    virtual bool SetNoFlowControl() = 0;
    virtual bool SetTimeouts(uint32_t readMs, uint32_t writeMs) = 0;

    // Records why the open at hand failed (or tOpenFailure::None) and returns status.
    FT_STATUS Report(tOpenFailure why, FT_STATUS status);
    // The handle that is open, or -1: a backend closes it when it is destroyed.
    FT_HANDLE OpenHandle() const { return FOpen; }

private:
    bool IsOpen(FT_HANDLE handle) const { return FOpen > 0 && handle == FOpen && PortUsable(); }
    FT_STATUS OpenPath(const QString& path, FT_HANDLE* handle);

    tPortFinder FPorts;
    FT_HANDLE FOpen = -1;
    FT_HANDLE FNextHandle = 1; // handles are never used twice, so a stale one is refused
    tOpenFailure FFailure = tOpenFailure::None;
    QString FPath; // of the last open
};
