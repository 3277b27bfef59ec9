// quirrel2-cli: the meter from scripts. Data goes to standard output (or --output), messages
// to standard error, and the exit code says how it went.
#include "cli/command.h"
#include "cli/linesink.h"
#include "cli/mark.h"
#include "cli/run.h"
#include "cli/stop.h"
#include "common/clock.h"
#include "meter/converters.h"
#include "meter/ftdi.h"
#include "meter/termiosftdi.h"

#include <QDateTime>
#include <cstdio>
#include <unistd.h>

namespace {

void Complain(const QString& message)
{
    std::fprintf(stderr, "quirrel2-cli: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const tParseResult parsed = ParseArguments(arguments);
    if (!parsed.Ok()) {
        Complain(parsed.Error);
        std::fputs("Try 'quirrel2-cli --help'.\n", stderr);
        return ExitBadArguments;
    }
    const tCliCommand& command = parsed.Command;
    if (command.Action == tCliAction::Help) {
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return ExitDone;
    }
    if (command.Action == tCliAction::Version) {
        std::puts("quirrel2-cli " QUIRREL2_VERSION);
        return ExitDone;
    }

    if (command.Action == tCliAction::List) {
        tFdSink out;
        return RunList(command, out, ListConverters, Complain);
    }

    // The converter is chosen like the window program's, unless the command line names it.
    const QString selection =
        command.Meter.isEmpty() ? qEnvironmentVariable("QUIRREL2_METER") : command.Meter;
    std::unique_ptr<tFtdi> ftdi = CreateConverter(selection, RealClock());
    if (!ftdi) {
        Complain(QStringLiteral("QUIRREL2_METER=%1 is not a known meter selection").arg(selection));
        return ExitBadArguments;
    }
    const auto* port = dynamic_cast<const tTermiosFtdi*>(ftdi.get());
    const bool autoPort = selection.isEmpty() || selection == u"auto";

    tFdSink out;
    QString error;
    if (!command.OutputFile.isEmpty() && !out.OpenFile(command.OutputFile, error)) {
        Complain(QStringLiteral("cannot open %1: %2").arg(command.OutputFile, error));
        return ExitOutputFailed;
    }

    // Only a measuring run has a reading to finish; any other command may simply die.
    const bool logging =
        command.Action == tCliAction::Measure || command.Action == tCliAction::SwitchOver;
    tSignalStopper stop;
    if (logging) stop.Install();
    // Before the meter is looked for: a mark sent early must not end the program, as
    // SIGUSR1 does by default.
    tLiveMarks marks;
    if (command.Action == tCliAction::SwitchOver) marks.Install(STDIN_FILENO);

    tCliContext context{*ftdi,
                        RealClock(),
                        stop,
                        out,
                        Complain,
                        [] { return QDateTime::currentDateTime(); },
                        [&]() -> QString {
                            if (!port) return QStringLiteral("the simulated meter");
                            return MeterWhere(selection, port->PortName(),
                                              autoPort ? port->Locate(0) : QString());
                        },
                        command.Action == tCliAction::SwitchOver ? &marks : nullptr,
                        ListConverters};
    return RunCommand(command, context);
}
