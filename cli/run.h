// Carries out one command of quirrel2-cli on a meter. Everything outside (converter, clock,
// signals, output, wall time) comes in from the caller, so that tests run it on a scripted
// converter and a virtual clock.
#pragma once

#include "cli/command.h"
#include "cli/exitcode.h"
#include "meter/converters.h"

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
    tConverterLister Converters;                  // list: none given, ListConverters
};

// Identify, Measure, SwitchOver, MemoryRead, MemoryClear, Unit, Range and List; returns the
// exit code.
tExitCode RunCommand(const tCliCommand& command, tCliContext& context);

// "list", which needs no meter: the converters the lister gives (none given: ListConverters)
// in the command's format. None is no failure (exit code 0); in text the output stays empty
// and complain says so.
tExitCode RunList(const tCliCommand& command, tLineSink& out, const tConverterLister& lister,
                  const std::function<void(const QString&)>& complain);

// The converter as messages name it. selection: as CreateConverter takes it; portName: the
// device path of the last open, or empty; located: the device path "auto" found, or empty.
QString MeterWhere(const QString& selection, const QString& portName, const QString& located);
