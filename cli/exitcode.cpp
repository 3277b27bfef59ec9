/*
 * Turns a failed meter open into the program's exit code and its message for standard error. A
 * denied permission ends with its own code; every other failure ends with the no-meter code.
 */
#include "cli/exitcode.h"

tExitCode ExitCodeForOpenFailure(tOpenFailure failure)
{
    return failure == tOpenFailure::PermissionDenied ? ExitPermissionDenied : ExitNoMeter;
}

QString OpenFailureMessage(tOpenFailure failure, const QString& where)
{
    // An empty path means the first FTDI converter was looked for, so the messages name the
    // converter instead of a device.
    const QString port = where.isEmpty() ? QStringLiteral("the FTDI converter") : where;
    switch (failure) {
    case tOpenFailure::PermissionDenied:
        return QStringLiteral(
                   "permission denied on %1: add your user to the dialout group (sudo usermod "
                   "-aG dialout $USER, then log in again), or install the quirrel2 package, "
                   "whose udev rule grants access")
            .arg(port);
    case tOpenFailure::Busy:
        return QStringLiteral("no meter found: %1 is in use by another program").arg(port);
    case tOpenFailure::Other:
        return QStringLiteral("no meter found: %1 cannot be opened as a serial port").arg(port);
    // Every reason not listed above lands here. Without a path it reads as no converter being
    // plugged in; with one, as no meter on that path.
    default:
        return where.isEmpty()
                   ? QStringLiteral("no meter found: no FTDI USB-serial converter is plugged in")
                   : QStringLiteral("no meter found on %1").arg(where);
    }
}
