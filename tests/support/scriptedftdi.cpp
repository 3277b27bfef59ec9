/*
 * Plays the converter for tests. FT_Write cuts written bytes into LF-ended command lines and adds
 * one scripted reply per line to the pending bytes. FT_Read hands those bytes out while moving the
 * virtual clock by their line time, or by a whole read time-out when nothing waits. FT_Open clears
 * what the last connection left behind. Every call other than FT_Read and FT_Write is logged to
 * Calls, and each call needs the handle of the open connection.
 */
#include "scriptedftdi.h"

#include <algorithm>

// A failing OpenStatus returns before Opens counts and leaves *handle unset. Each success gets the
// next handle (1, 2, 3 and so on), so a handle from an earlier open is refused afterwards.
FT_STATUS tScriptedFtdi::FT_Open(int deviceIndex, FT_HANDLE* handle)
{
    Calls << QStringLiteral("Open %1").arg(deviceIndex);
    if (OpenStatus != FT_OK) return OpenStatus;
    ++Opens;
    OpenHandle = FNextHandle++;
    *handle = OpenHandle;
    // Reply bytes, a pending fault and a half-written line from the last connection are dropped
    // here, while the queued Replies and the Responder stay.
    FPending.clear();
    FIoError = false;
    FLine.clear();
    return FT_OK;
}

FT_STATUS tScriptedFtdi::FT_Close(FT_HANDLE handle)
{
    Calls << QStringLiteral("Close %1").arg(handle);
    if (handle != OpenHandle) return FT_INVALID_HANDLE;
    OpenHandle = -1;
    return FT_OK;
}

FT_STATUS tScriptedFtdi::FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead,
                                 uint32_t* received)
{
    LargestRead = std::max(LargestRead, toRead);
    *received = 0;
    if (handle != OpenHandle || OpenHandle < 0) return FT_INVALID_HANDLE;
    if (!FPending.isEmpty()) {
        // Pending bytes are handed out up to toRead, and the rest waits for the next read.
        const uint32_t n = std::min<uint32_t>(toRead, FPending.size());
        std::copy_n(FPending.constData(), n, static_cast<char*>(buffer));
        FPending.remove(0, n);
        *received = n;
        // Only whole milliseconds reach the clock and the rest carries over. With UsPerByte 1042,
        // a 3-byte read adds 3126 us, advances the clock 3 ms and keeps 126 us.
        FLineUs += int64_t(n) * UsPerByte;
        FClock.Advance(FLineUs / 1000);
        FLineUs %= 1000;
        return FT_OK;
    }
    // The fault shows only once every pending byte is read, and it lasts until the next Open or
    // the next line that draws a reply.
    if (FIoError) return FT_IO_ERROR;
    FClock.Advance(ReadTimeoutMs); // silence: the read waits out its time-out
    return FT_OK;
}

FT_STATUS tScriptedFtdi::FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                                  uint32_t* written)
{
    LargestWrite = std::max(LargestWrite, toWrite);
    *written = 0;
    if (handle != OpenHandle || OpenHandle < 0) return FT_INVALID_HANDLE;
    const char* bytes = static_cast<const char*>(buffer);
    for (uint32_t i = 0; i < toWrite; ++i) {
        Written.append(bytes[i]);
        // A LF ends a command line, which goes to Lines without the LF and draws one reply. Bytes
        // after the last LF stay in FLine, so a line written in pieces still counts once.
        if (bytes[i] != '\n') {
            FLine.append(bytes[i]);
            continue;
        }
        Lines << FLine;
        const QByteArray line = FLine;
        FLine.clear();
        // A queued reply goes before the Responder. Its bytes join any unread ones, and its fault
        // flag replaces the current one.
        if (!Replies.empty()) {
            FPending += Replies.front().Bytes;
            FIoError = Replies.front().IoErrorAfter;
            Replies.pop_front();
        } else if (Responder) {
            FPending += Responder(line);
            FIoError = false;
        }
    }
    *written = toWrite;
    return FT_OK;
}

FT_STATUS tScriptedFtdi::FT_SetBaudRate(FT_HANDLE handle, uint32_t baud)
{
    // Setting calls are logged even with a wrong handle, and only FT_SetTimeouts can be made to
    // fail beyond that.
    Calls << QStringLiteral("SetBaudRate %1").arg(baud);
    return handle == OpenHandle ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS tScriptedFtdi::FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength,
                                                   uint8_t stopBits, uint8_t parity)
{
    Calls << QStringLiteral("SetDataCharacteristics %1 %2 %3").arg(wordLength).arg(stopBits).arg(parity);
    return handle == OpenHandle ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS tScriptedFtdi::FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon,
                                           uint8_t xoff)
{
    Calls << QStringLiteral("SetFlowControl %1 %2 %3").arg(flow).arg(xon).arg(xoff);
    return handle == OpenHandle ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS tScriptedFtdi::FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs)
{
    Calls << QStringLiteral("SetTimeouts %1 %2").arg(readMs).arg(writeMs);
    if (handle != OpenHandle) return FT_INVALID_HANDLE;
    return TimeoutsStatus;
}
