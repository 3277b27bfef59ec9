// tSerialFtdi: the converter on real hardware (or any serial device or pseudo-terminal)
// through Qt Serial Port. The program uses tTermiosFtdi; this one stays for comparison.
#pragma once

#include "meter/portftdi.h"

#include <memory>

class QSerialPort;

class tSerialFtdi : public tPortFtdi {
public:
    // port: "" or "auto" for the FTDI ports in the order Qt lists them, or a device path.
    explicit tSerialFtdi(const QString& port);
    ~tSerialFtdi() override;

    // Qt Serial Port's errors are not told apart here: only the statuses are compared.
    tOpenFailure LastOpenFailure() const override { return tOpenFailure::None; }

protected:
    FT_STATUS OpenPort(const QString& path) override;
    void ClosePort() override;
    bool PortUsable() const override;
    FT_STATUS ReadPort(void* buffer, uint32_t toRead, uint32_t* received) override;
    FT_STATUS WritePort(const void* buffer, uint32_t toWrite, uint32_t* written) override;
    bool SetSpeed(uint32_t baud) override;
    bool SetFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity) override;
    bool SetNoFlowControl() override;
    bool SetTimeouts(uint32_t readMs, uint32_t writeMs) override;

private:
    std::unique_ptr<QSerialPort> FSerial;
    uint32_t FReadTimeoutMs = 0;
    uint32_t FWriteTimeoutMs = 0;
};
