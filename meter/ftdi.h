// The converter seam: the eight calls the meter link makes on the USB-serial converter.
// Backends: the first FTDI port (or a named port) on termios, the same through Qt Serial
// Port (kept for comparison), the built-in simulated meter, and the scripted converter of
// the tests.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class tClock;
struct tDisplayScene;

using FT_HANDLE = int32_t; // -1: none; a channel is open while the handle is above 0
using FT_STATUS = uint32_t;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
};

// Line settings the meter link passes.
enum : uint8_t { FtBits7 = 7, FtStopBits2 = 2, FtParityEven = 2 };
enum : uint16_t { FtFlowNone = 0 };

// A frame a serial backend can set: 5 to 8 data bits, 1 (0) or 2 stop bits, no, odd or even
// parity.
inline bool IsSupportedFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    return wordLength >= 5 && wordLength <= 8 && (stopBits == 0 || stopBits == FtStopBits2) &&
           parity <= FtParityEven;
}

// Why the last FT_Open failed, for the user: the statuses alone cannot tell a missing
// converter from one the user may not open or one another program holds.
enum class tOpenFailure : uint8_t {
    None,             // the last open worked, or the backend does not know
    NoDevice,         // no converter there (nothing found, unplugged, no such path)
    PermissionDenied, // the user may not open the device
    Busy,             // another program (or another channel of ours) holds it
    Other,
};

class tFtdi {
public:
    virtual ~tFtdi() = default;
    // Set by every FT_Open; the statuses the meter link sees do not depend on it.
    virtual tOpenFailure LastOpenFailure() const { return tOpenFailure::None; }
    // The port the last FT_Open reached or tried, for the user: a device path, "sim" for the
    // built-in meter, empty when no port was found or the backend does not say.
    virtual QString PortName() const { return QString(); }
    // The converter the next FT_Open opens: "auto", "serial:<number>" or a device path, as the
    // program's start chose it; only where CanChoosePort() (not a simulated meter). Called
    // only between exchanges, on the thread that talks to the meter.
    virtual bool CanChoosePort() const { return false; }
    virtual void ChoosePort(const QString& selection) { (void)selection; }
    // What the display the meter is held against shows now. Only a simulated meter makes
    // anything of it (its luminance follows the picture); called from any thread.
    virtual void ShowScene(const tDisplayScene& scene) { (void)scene; }
    // The display shows nothing of the program's any more.
    virtual void HideScene() {}
    virtual FT_STATUS FT_Open(int deviceIndex, FT_HANDLE* handle) = 0;
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;
    // Returns as soon as one byte is there, or with *received 0 after the read time-out.
    virtual FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t toRead,
                              uint32_t* received) = 0;
    virtual FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t toWrite,
                               uint32_t* written) = 0;
    virtual FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud) = 0;
    virtual FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength,
                                                uint8_t stopBits, uint8_t parity) = 0;
    virtual FT_STATUS FT_SetFlowControl(FT_HANDLE handle, uint16_t flow, uint8_t xon,
                                        uint8_t xoff) = 0;
    virtual FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readMs, uint32_t writeMs) = 0;
};

// The backend named by a selection text: "" or "auto" the first FTDI port (on termios), "sim" or
// "sim:502"/"sim:503"/"sim:504"/"sim:508" the built-in simulated meter, "sim:babble" a device
// that answers every command with endless noise, anything else a port path. Returns null for
// an unknown "sim:" model.
std::unique_ptr<tFtdi> CreateConverter(const QString& selection, tClock& clock);
