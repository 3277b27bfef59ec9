// tTermiosFtdi: the converter on real hardware (or any serial device or pseudo-terminal)
// through termios. Every operation opens and closes the port; this open costs no lock file
// and no disk write, unlike Qt Serial Port's, and takes the port for this program alone.
#pragma once

#include "meter/portftdi.h"

#include <QByteArray>

class tTermiosFtdi : public tPortFtdi {
public:
    // port: "" or "auto" for the FTDI ports in the order Qt lists them, "serial:<number>" for
    // the FTDI converter with that serial number, or a device path.
    explicit tTermiosFtdi(const QString& port);
    ~tTermiosFtdi() override;

protected:
    // open(2) of the device, with errno on failure. Tests replace it to be refused in ways
    // they cannot bring about for real (root opens any device).
    virtual int OpenDevice(const QByteArray& path, int flags);

    FT_STATUS OpenPort(const QString& path) override;
    void ClosePort() override;
    FT_STATUS ReadPort(void* buffer, uint32_t toRead, uint32_t* received) override;
    // Returns with every byte taken; a block with a line feed returns when it is on the wire.
    FT_STATUS WritePort(const void* buffer, uint32_t toWrite, uint32_t* written) override;
    bool SetSpeed(uint32_t baud) override;
    bool SetFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override;
    bool SetNoFlowControl() override;
    // The read time-out becomes VTIME: tenths of a second, rounded up, at most 25.5 s. It
    // stays with the device between operations (none on a fresh one: a read returns at once).
    bool SetTimeouts(uint32_t readMs, uint32_t writeMs) override;

private:
    int FFd = -1;
};
