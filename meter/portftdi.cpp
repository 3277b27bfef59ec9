// The serial backends' common checks and handle bookkeeping.
#include "meter/portftdi.h"

tPortFtdi::tPortFtdi(const QString& port) : FPorts(port) {}

tPortFtdi::tPortFtdi(tPortFinder finder) : FPorts(std::move(finder)) {}

FT_STATUS tPortFtdi::Report(tOpenFailure why, FT_STATUS status)
{
    FFailure = why;
    return status;
}

// While a handle is open, any further open fails as Busy without asking the finder or the backend.
FT_STATUS tPortFtdi::FT_Open(int deviceIndex, FT_HANDLE* handle)
{
    // One channel at a time.
    if (FOpen > 0) return Report(tOpenFailure::Busy, FT_DEVICE_NOT_OPENED);
    // The finder may call OpenPath twice (the port found last, then a fresh lookup), so PortName
    // ends up with the path of the last attempt.
    FPath.clear();
    return FPorts.Open(deviceIndex, [&](const QString& path) { return OpenPath(path, handle); });
}

FT_STATUS tPortFtdi::OpenPath(const QString& path, FT_HANDLE* handle)
{
    FPath = path;
    // The finder passes an empty path when the index names no port; the backend is then never
    // called.
    if (path.isEmpty()) return Report(tOpenFailure::NoDevice, FT_DEVICE_NOT_FOUND);
    const FT_STATUS status = OpenPort(path);
    // A backend failure passes through unchanged, with the reason that OpenPort recorded through
    // Report.
    if (status != FT_OK) return status;
    // FNextHandle counts up from 1, so the first open gets handle 1 and the second gets 2. A
    // handle from an earlier open never matches again.
    FOpen = FNextHandle++;
    *handle = FOpen;
    return Report(tOpenFailure::None, FT_OK);
}

FT_STATUS tPortFtdi::FT_Close(FT_HANDLE handle)
{
    // A device gone from under the channel is still closed, so that it can be opened again.
    if (FOpen <= 0 || handle != FOpen) return FT_INVALID_HANDLE;
    // Unlike IsOpen, this does not ask PortUsable. Setting FOpen to -1 afterwards lets FT_Open
    // proceed again.
    ClosePort();
    FOpen = -1;
    return FT_OK;
}

FT_STATUS tPortFtdi::FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead, uint32_t* received)
{
    *received = 0;
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    // A zero-length request succeeds without reaching the backend, which may assume toRead above
    // 0.
    if (toRead == 0) return FT_OK;
    return ReadPort(buffer, toRead, received);
}

FT_STATUS tPortFtdi::FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                              uint32_t* written)
{
    *written = 0;
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    // A zero-length write likewise succeeds without reaching the backend.
    if (toWrite == 0) return FT_OK;
    return WritePort(buffer, toWrite, written);
}

FT_STATUS tPortFtdi::FT_SetBaudRate(FT_HANDLE handle, uint32_t baud)
{
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    return SetSpeed(baud) ? FT_OK : FT_IO_ERROR;
}

FT_STATUS tPortFtdi::FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength,
                                               uint8_t stopBits, uint8_t parity)
{
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    // A frame the port cannot set is refused before the backend sees it.
    if (!IsSupportedFrame(wordLength, stopBits, parity)) return FT_IO_ERROR;
    return SetFrame(wordLength, stopBits, parity) ? FT_OK : FT_IO_ERROR;
}

FT_STATUS tPortFtdi::FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t, uint8_t)
{
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    if (flow != FtFlowNone) return FT_IO_ERROR; // only the line without flow control is used
    return SetNoFlowControl() ? FT_OK : FT_IO_ERROR;
}

FT_STATUS tPortFtdi::FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs)
{
    if (!IsOpen(handle)) return FT_INVALID_HANDLE;
    return SetTimeouts(readMs, writeMs) ? FT_OK : FT_IO_ERROR;
}
