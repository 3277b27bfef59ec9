// The termios converter backend. The descriptor blocks; reads end through VMIN 0 and VTIME,
// so the meter link gets each byte as soon as it is there and silence after the time-out.
#include "meter/termiosftdi.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

tOpenFailure FailureOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return tOpenFailure::NoDevice;
    case EACCES:
    case EPERM:
        return tOpenFailure::PermissionDenied;
    case EBUSY:
        return tOpenFailure::Busy;
    default:
        return tOpenFailure::Other;
    }
}

bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// Applies one change and tells whether the device took it: tcsetattr succeeds when any part
// was taken, so the result is read back. An unchanged setting is not written again; on a
// USB converter every write is a round trip to the device.
bool Change(int fd, const std::function<void(termios&)>& change)
{
    termios now;
    if (tcgetattr(fd, &now) != 0) return false;
    termios wanted = now;
    change(wanted);
    if (SameSettings(wanted, now)) return true;
    if (tcsetattr(fd, TCSANOW, &wanted) != 0 || tcgetattr(fd, &now) != 0) return false;
    return SameSettings(wanted, now);
}

speed_t SpeedOf(uint32_t baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// True when a read of nothing was the device going away (unplugged, the far end of a
// pseudo-terminal closed), not the time-out: such a device reads as empty at once.
bool HungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

tTermiosFtdi::tTermiosFtdi(const QString& port) : tPortFtdi(port) {}

tTermiosFtdi::~tTermiosFtdi()
{
    // Not in the base's destructor: ClosePort is out of its reach by then.
    if (OpenHandle() > 0) FT_Close(OpenHandle());
}

int tTermiosFtdi::OpenDevice(const QByteArray& path, int flags)
{
    return ::open(path.constData(), flags);
}

FT_STATUS tTermiosFtdi::OpenPort(const QString& path)
{
    // Non-blocking until CLOCAL is set: without carrier a blocking open of a modem line waits.
    int fd;
    do {
        fd = OpenDevice(QFile::encodeName(path), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const tOpenFailure why = FailureOf(errno);
        return Report(why,
                      why == tOpenFailure::NoDevice ? FT_DEVICE_NOT_FOUND : FT_DEVICE_NOT_OPENED);
    }
    termios t;
    int held = 0;
    if (tcgetattr(fd, &t) != 0) { // no terminal at all
        ::close(fd);
        return Report(tOpenFailure::Other, FT_DEVICE_NOT_OPENED);
    }
    // The kernel lets root past another program's TIOCEXCL; the flag still shows it.
    if (ioctl(fd, TIOCGEXCL, &held) == 0 && held) {
        ::close(fd);
        return Report(tOpenFailure::Busy, FT_DEVICE_NOT_OPENED);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return Report(FailureOf(errno), FT_DEVICE_NOT_OPENED);
    }
    // Raw bytes both ways, no modem lines, no flow control, and a read that returns with
    // what is there. Speed, frame and VTIME come from the setters and stay with the device
    // between operations, so that an open after the first changes nothing.
    Change(fd, [](termios& s) {
        const tcflag_t frame = s.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB);
        cfmakeraw(&s);
        s.c_cflag = (s.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS)) | frame;
        s.c_cflag |= CLOCAL | CREAD;
        s.c_iflag &= ~(IXON | IXOFF | IXANY);
        s.c_cc[VMIN] = 0;
    });
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A closed converter receives nothing: bytes left from an earlier session are dropped.
    tcflush(fd, TCIOFLUSH);
    FFd = fd;
    return FT_OK;
}

void tTermiosFtdi::ClosePort()
{
    // The flag outlives the descriptor while anyone else has the device open.
    ioctl(FFd, TIOCNXCL);
    ::close(FFd);
    FFd = -1;
}

FT_STATUS tTermiosFtdi::ReadPort(void* buffer, uint32_t toRead, uint32_t* received)
{
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, toRead);
        if (n > 0) {
            *received = uint32_t(n);
            return FT_OK;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return FT_IO_ERROR;
        return HungUp(FFd) ? FT_IO_ERROR : FT_OK;
    }
}

FT_STATUS tTermiosFtdi::WritePort(const void* buffer, uint32_t toWrite, uint32_t* written)
{
    const char* bytes = static_cast<const char*>(buffer);
    while (*written < toWrite) {
        const ssize_t n = ::write(FFd, bytes + *written, toWrite - *written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FT_IO_ERROR;
        *written += uint32_t(n);
    }
    // The meter link pauses after a command line for the meter to answer: the line must be
    // on the wire by then, not in a buffer. The bytes before the line feed only queue, back
    // to back as on the wire: the link writes one at a time, and on a USB converter each
    // drain is a round trip plus a poll of the converter's buffer, milliseconds a byte.
    if (std::memchr(bytes, '\n', toWrite)) {
        while (tcdrain(FFd) != 0)
            if (errno != EINTR) return FT_IO_ERROR;
    }
    return FT_OK;
}

bool tTermiosFtdi::SetSpeed(uint32_t baud)
{
    const speed_t speed = SpeedOf(baud);
    return speed != B0 && Change(FFd, [speed](termios& t) { cfsetspeed(&t, speed); });
}

bool tTermiosFtdi::SetFrame(uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    const tcflag_t size = sizes[wordLength - 5];
    // Each setting is tried even when an earlier one was refused (a pseudo-terminal may
    // refuse some); the status tells whether all were taken.
    bool ok = Change(FFd, [size](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | size; });
    ok = Change(FFd,
                [stopBits](termios& t) {
                    if (stopBits == FtStopBits2)
                        t.c_cflag |= CSTOPB;
                    else
                        t.c_cflag &= ~CSTOPB;
                }) &&
         ok;
    ok = Change(FFd,
                [parity](termios& t) {
                    t.c_cflag &= ~(PARENB | PARODD);
                    if (parity != 0) t.c_cflag |= PARENB;
                    if (parity == 1) t.c_cflag |= PARODD;
                }) &&
         ok;
    return ok;
}

bool tTermiosFtdi::SetNoFlowControl()
{
    return Change(FFd, [](termios& t) {
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
    });
}

bool tTermiosFtdi::SetTimeouts(uint32_t readMs, uint32_t)
{
    // Writes need no time-out: without flow control nothing holds the line.
    const uint32_t tenths = readMs / 100 + (readMs % 100 != 0);
    const cc_t vtime = cc_t(tenths > 255 ? 255 : tenths);
    return Change(FFd, [vtime](termios& t) { t.c_cc[VTIME] = vtime; });
}
