// quirrel2-cli's exit codes, which scripts branch on.
#pragma once

#include "meter/ftdi.h"

#include <QString>

enum tExitCode : int {
    ExitDone = 0,
    ExitOutputFailed = 1, // the output could not be opened or written (disk full, say)
    ExitNoMeter = 2,
    ExitMeterSilent = 3, // the meter did not answer, or stopped answering
    ExitBadArguments = 4, // also what only the meter shows wrong: an interval it cannot keep
    ExitPermissionDenied = 5,
    ExitCheckFailed = 6, // switchover: a time over its limit, or not reached within it
    ExitNoVerdict = 7,   // switchover: no mark, or the run ended before a verdict
};

// An open that failed for this reason ends the program with this code.
tExitCode ExitCodeForOpenFailure(tOpenFailure failure);

// The message for standard error; where: the device path, or empty for the first FTDI
// converter that was looked for.
QString OpenFailureMessage(tOpenFailure failure, const QString& where);
