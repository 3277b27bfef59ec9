// The serial converter backend. Reads and writes are synchronous: the meter link runs on
// the window thread and waits for each byte itself.
#include "meter/serialftdi.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

// A write time-out of 0 would mean "wait for ever"; a stuck port must not hang the window.
constexpr int DefaultWriteTimeoutMs = 1000;

} // namespace

tSerialFtdi::tSerialFtdi(const QString& port) : tPortFtdi(port) {}

tSerialFtdi::~tSerialFtdi()
{
    if (FSerial) FSerial->close();
}

bool tSerialFtdi::PortUsable() const
{
    return FSerial && FSerial->isOpen();
}

FT_STATUS tSerialFtdi::OpenPort(const QString& path)
{
    if (!FSerial) FSerial = std::make_unique<QSerialPort>();
    FSerial->setPortName(path);
    if (!FSerial->open(QIODevice::ReadWrite)) {
        const bool missing = FSerial->error() == QSerialPort::DeviceNotFoundError;
        FSerial->clearError();
        return missing ? FT_DEVICE_NOT_FOUND : FT_DEVICE_NOT_OPENED;
    }
    // A closed converter receives nothing: bytes left from an earlier session are dropped.
    FSerial->clear(QSerialPort::AllDirections);
    FReadTimeoutMs = 0;
    FWriteTimeoutMs = 0;
    return FT_OK;
}

void tSerialFtdi::ClosePort()
{
    FSerial->close();
    FSerial->clearError();
}

FT_STATUS tSerialFtdi::ReadPort(void* buffer, uint32_t toRead, uint32_t* received)
{
    const QDeadlineTimer deadline(FReadTimeoutMs);
    while (FSerial->bytesAvailable() == 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return FT_OK; // time-out: nothing received
        if (FSerial->waitForReadyRead(static_cast<int>(left))) continue;
        const QSerialPort::SerialPortError error = FSerial->error();
        FSerial->clearError();
        if (error == QSerialPort::TimeoutError) return FT_OK;
        // A vanished device (unplugged, the other end of a pseudo-terminal gone).
        if (error != QSerialPort::NoError || !FSerial->isOpen()) return FT_IO_ERROR;
    }
    const qint64 n = FSerial->read(static_cast<char*>(buffer), toRead);
    if (n < 0) {
        FSerial->clearError();
        return FT_IO_ERROR;
    }
    *received = static_cast<uint32_t>(n);
    return FT_OK;
}

FT_STATUS tSerialFtdi::WritePort(const void* buffer, uint32_t toWrite, uint32_t* written)
{
    if (FSerial->write(static_cast<const char*>(buffer), toWrite) != qint64(toWrite)) {
        FSerial->clearError();
        return FT_IO_ERROR;
    }
    // Push the bytes to the device now: the meter link pauses right after the line.
    const int timeout = FWriteTimeoutMs > 0 ? int(FWriteTimeoutMs) : DefaultWriteTimeoutMs;
    while (FSerial->bytesToWrite() > 0) {
        if (!FSerial->waitForBytesWritten(timeout)) {
            FSerial->clearError();
            return FT_IO_ERROR;
        }
    }
    *written = toWrite;
    return FT_OK;
}

bool tSerialFtdi::SetSpeed(uint32_t baud)
{
    const bool ok = FSerial->setBaudRate(static_cast<qint32>(baud));
    if (!ok) FSerial->clearError();
    return ok;
}

bool tSerialFtdi::SetFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity};
    // Each setting is tried even when an earlier one was refused (a pseudo-terminal may
    // refuse some); the status tells whether all were taken.
    bool ok = FSerial->setDataBits(static_cast<QSerialPort::DataBits>(wordLength));
    ok = FSerial->setStopBits(stopBits == FtStopBits2 ? QSerialPort::TwoStop
                                                      : QSerialPort::OneStop) &&
         ok;
    ok = FSerial->setParity(parities[parity]) && ok;
    FSerial->clearError();
    return ok;
}

bool tSerialFtdi::SetNoFlowControl()
{
    const bool ok = FSerial->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) FSerial->clearError();
    return ok;
}

bool tSerialFtdi::SetTimeouts(uint32_t readMs, uint32_t writeMs)
{
    FReadTimeoutMs = readMs;
    FWriteTimeoutMs = writeMs;
    return true;
}
