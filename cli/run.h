// Carries out one command of quirrel2-cli on a meter. Everything outside (converter, clock,
// signals, output, wall time) comes in from the caller, so that tests run it on a scripted
// converter and a virtual clock.
#pragma once

#include "cli/command.h"
#include "cli/exitcode.h"

#include <QDateTime>
#include <QString>
#include <functional>

class tClock;
class tFtdi;
class tLineSink;
class tMarkSource;
class tStopper;

struct tCliContext {
    tFtdi& Ftdi;
    tClock& Clock;
    tStopper& Stop;
    tLineSink& Out;
    std::function<void(const QString&)> Complain; // one message for standard error
    std::function<QDateTime()> WallTime;          // the stamp of a reading
    std::function<QString()> Where;               // the device path for messages, or empty
    tMarkSource* Marks = nullptr;                 // switchover: where its marks come from
};

// Identify, Measure, SwitchOver, MemoryRead, MemoryClear, Unit and Range; returns the exit
// code.
tExitCode RunCommand(const tCliCommand& command, tCliContext& context);
