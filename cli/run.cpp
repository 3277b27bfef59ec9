#include "cli/run.h"

#include "cli/lineformat.h"
#include "cli/linesink.h"
#include "cli/mark.h"
#include "cli/schedule.h"
#include "cli/stop.h"
#include "common/clock.h"
#include "common/csvfields.h"
#include "common/unit.h"
#include "meter/meter.h"
#include "meter/model.h"
#include "meter/readingrule.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kBankCount = 10;

class tRun {
public:
    tRun(const tCliCommand& command, tCliContext& context)
        : C(command), X(context), Meter(context.Ftdi, context.Clock, tMeter::tKeepSettings())
    {
    }

    tExitCode Go()
    {
        const tExitCode connected = Connect();
        if (connected != ExitDone) return connected;
        switch (C.Action) {
        case tCliAction::Identify:
            return Identify();
        case tCliAction::Measure:
            return Measure();
        case tCliAction::SwitchOver:
            return SwitchOver();
        case tCliAction::MemoryRead:
            return MemoryRead();
        case tCliAction::MemoryClear:
            return MemoryClear();
        case tCliAction::Unit:
            return Unit();
        case tCliAction::Range:
            return Range();
        default:
            return ExitBadArguments;
        }
    }

private:
    QString Where() const { return X.Where ? X.Where() : QString(); }

    // An open of its own tells a missing converter from a refused one; the meter link's
    // operations only see that no channel opened.
    tExitCode Connect()
    {
        if (!Meter.OpenChannel()) {
            const tOpenFailure why = X.Ftdi.LastOpenFailure();
            X.Complain(OpenFailureMessage(why, Where()));
            return ExitCodeForOpenFailure(why);
        }
        Meter.CloseChannel();
        // One identification serves the whole run, "identify" included: each asking costs the
        // meter's pauses (250 ms). The first code found wins, as in tMeter::Identify().
        Meter.GetVersionText(VersionText);
        if (const tModel found = FirstModelIn(VersionText); found != tModel::None) {
            Meter.Model = Model = found;
            return ExitDone;
        }
        // No reply line at all tells silence from a device that answers as no known meter.
        if (VersionText.isEmpty()) return Silent(QStringLiteral("the meter does not answer"));
        X.Complain(QStringLiteral("no meter found: the device on %1 answers, but not as a known "
                                  "meter")
                       .arg(Where().isEmpty() ? QStringLiteral("the FTDI converter") : Where()));
        return ExitNoMeter;
    }

    // The meter link gives one result for silence and for a refusal ("ERR", or an empty
    // memory); a second question tells them apart.
    bool Answers()
    {
        QString text;
        Meter.GetVersionText(text);
        return !text.isEmpty();
    }

    tExitCode Silent(const QString& what)
    {
        X.Complain(what + (Where().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Where())));
        return ExitMeterSilent;
    }

    bool Emit(const QByteArray& line)
    {
        if (line.isEmpty() || X.Out.Write(line)) return true;
        X.Complain(C.OutputFile.isEmpty() ? QStringLiteral("cannot write to standard output")
                                          : QStringLiteral("cannot write to %1").arg(C.OutputFile));
        return false;
    }

    tLineStyle Style() const { return {C.Format, C.Separator}; }

    tExitCode Identify()
    {
        return Emit(FormatIdentity(Style(), IdentityFromVersionText(Model, VersionText)))
                   ? ExitDone
                   : ExitOutputFailed;
    }

    // The meter's own pause after the measuring command, and what a reading takes besides:
    // its reply (some 20 characters, 23 ms at 9600 baud), the converter's latency and
    // opening and closing the channel.
    int64_t FastestMs() const
    {
        constexpr int64_t kReadingOverheadMs = 50;
        const tModelTraits* model = ModelTraits(Model);
        return model ? model->MeasureWaitMs + kReadingOverheadMs : 0;
    }

    // An interval given that the meter cannot keep is refused, not silently stretched: a
    // script that asks for a pace learns at once that it will not get it. 0 asks for back to
    // back.
    bool IntervalKept()
    {
        const double fastestS = FastestMs() / 1000.0;
        if (!C.IntervalGiven || C.IntervalS <= 0 || C.IntervalS >= fastestS) return true;
        X.Complain(QStringLiteral("--interval %1 is shorter than the fastest reading of the %2, "
                                  "one every %3 s: give %3 or more, or 0 for back to back")
                       .arg(QString::number(C.IntervalS), ModelName(Model), QString::number(fastestS)));
        return false;
    }

    tExitCode Measure()
    {
        if (!IntervalKept()) return ExitBadArguments;
        if (X.Out.Fresh() && !Emit(ReadingHeader(Style()))) return ExitOutputFailed;
        // The default pace is one the meter keeps, so that its lines are not all late.
        const int64_t intervalMs =
            C.IntervalGiven ? C.IntervalMs : std::max(C.IntervalMs, FastestMs());
        const tSchedule schedule(X.Clock.NowMs(), intervalMs);
        for (int64_t k = 0; C.Count == 0 || k < C.Count; ++k) {
            if (X.Stop.Requested()) break;
            const bool late = schedule.IsLate(k, X.Clock.NowMs());
            for (int64_t wait; (wait = schedule.WaitBefore(k, X.Clock.NowMs())) > 0;)
                if (!X.Stop.Wait(wait)) return ExitDone;
            const QDateTime stamp = X.WallTime();
            uint8_t unit = 0;
            const float value = Meter.Measure(unit);
            if (ReadingStateOf(value) == tReadingState::NoReading && !Answers())
                return Silent(QStringLiteral("the meter stopped answering"));
            if (!Emit(FormatReading(Style(), MakeReadingLine(stamp, value, unit, C.Factor, late))))
                return ExitOutputFailed;
        }
        return ExitDone;
    }

    // The marks that came since the last look, each a line stamped with its own moment; the
    // check keeps the last (a test repeated in one run is judged by its last cut).
    bool EmitMarks(tEmergencyCheck& check)
    {
        if (!X.Marks) return true;
        const int64_t now = X.Clock.NowMs();
        const std::vector<int64_t> marks = X.Marks->Take(now);
        if (marks.empty()) return true;
        const QDateTime wallNow = X.WallTime();
        for (const int64_t mark : marks) {
            if (!Emit(FormatMark(Style(), wallNow.addMSecs(mark - now)))) return false;
            check.MarkMs = mark;
        }
        return true;
    }

    // The switch-over result, when an illuminance is required, and the exit code it gives.
    tExitCode Judge(const tEmergencyCheck& check, tExitCode sofar)
    {
        if (!C.RequiredLux) return sofar;
        tSwitchOverLine line;
        line.Stamp = X.WallTime();
        if (check.MarkMs) line.Mark = line.Stamp.addMSecs(*check.MarkMs - X.Clock.NowMs());
        line.RequiredLux = check.RequiredLux;
        line.Limits = check.Limits;
        line.Result = ::SwitchOver(check);
        if (!Emit(FormatSwitchOver(Style(), line))) return ExitOutputFailed;
        if (sofar != ExitDone) return sofar;
        const tSwitchOverResult& r = line.Result;
        if ((r.HalfMet && !*r.HalfMet) || (r.FullMet && !*r.FullMet)) return ExitCheckFailed;
        return r.HalfMet && r.FullMet ? ExitDone : ExitNoVerdict;
    }

    // Readings back to back, each asked for as soon as the one before is in, with the marks
    // between them, until stopped, the count or the duration.
    tExitCode SwitchOver()
    {
        if (C.RequiredLux && MeasuresLuminance(Model)) {
            X.Complain(QStringLiteral("the %1 measures luminance: a switch-over check with "
                                      "--required needs an illuminance meter")
                           .arg(ModelName(Model)));
            return ExitBadArguments;
        }
        tEmergencyCheck check;
        check.Kind = tEmergencyKind::SwitchOver;
        check.Limits = SwitchOverLimits(C).value_or(ShippedEmergencyLimits());
        check.RequiredLux = C.RequiredLux.value_or(1.0);
        check.StartMs = X.Clock.NowMs();
        if (X.Out.Fresh() && !Emit(ReadingHeader(Style()))) return ExitOutputFailed;
        tExitCode ended = ExitDone;
        for (int64_t k = 0; C.Count == 0 || k < C.Count; ++k) {
            if (!EmitMarks(check)) return ExitOutputFailed;
            if (X.Stop.Requested()) break;
            const int64_t now = X.Clock.NowMs();
            if (C.DurationMs > 0 && now - check.StartMs >= C.DurationMs) break;
            const QDateTime stamp = X.WallTime();
            uint8_t unit = 0;
            const float value = Meter.Measure(unit);
            if (ReadingStateOf(value) == tReadingState::NoReading && !Answers()) {
                ended = Silent(QStringLiteral("the meter stopped answering"));
                break;
            }
            const tReadingLine line = MakeReadingLine(stamp, value, unit, C.Factor, false);
            if (!Emit(FormatReading(Style(), line))) return ExitOutputFailed;
            tTimedReading reading;
            reading.StampMs = now;
            reading.Overload = line.State != tReadingState::Reading;
            reading.Value = line.Value;
            reading.Unit = line.Unit;
            check.Series.push_back(reading);
        }
        // A mark that came during the last reading still belongs to the run.
        if (!EmitMarks(check)) return ExitOutputFailed;
        return Judge(check, ended);
    }

    bool HasBanks() const
    {
        const tModelTraits* model = ModelTraits(Model);
        return model && model->HasBanks();
    }

    bool BanksAllowed()
    {
        if (C.Bank == NoBank || HasBanks()) return true;
        X.Complain(QStringLiteral("the %1 has one memory without banks; leave out --bank")
                       .arg(ModelName(Model)));
        return false;
    }

    tExitCode MemoryRead()
    {
        if (!BanksAllowed()) return ExitBadArguments;
        if (!Emit(MemoryHeader(Style()))) return ExitOutputFailed;
        std::vector<uint32_t> banks{C.Bank};
        if (C.AllBanks && HasBanks()) {
            banks.clear();
            for (int b = 0; b < kBankCount; ++b)
                banks.push_back(uint32_t(b));
        }
        for (uint32_t bank : banks) {
            tStoredReadings readings;
            int32_t count = 0;
            Meter.ReadMemory(readings, count, bank);
            if (count == 0 && !Answers())
                return Silent(QStringLiteral("the meter stopped answering"));
            for (int32_t i = 0; i < count; ++i) {
                tMemoryLine line;
                line.Bank = bank == NoBank ? -1 : int(bank);
                line.Number = i + 1;
                line.Value = readings[i].Value;
                line.Unit = readings[i].Unit;
                if (!Emit(FormatMemory(Style(), line))) return ExitOutputFailed;
            }
        }
        return ExitDone;
    }

    tExitCode MemoryClear()
    {
        if (!BanksAllowed()) return ExitBadArguments;
        if (!Meter.ClearMemory(C.Bank)) return Silent(QStringLiteral("the meter did not answer"));
        return ExitDone;
    }

    tExitCode Unit()
    {
        // The meter would only answer "ERR"; saying why helps more.
        const bool luminance = C.UnitCode == UnitCandela || C.UnitCode == UnitFootlambert;
        if (luminance != MeasuresLuminance(Model)) {
            X.Complain(QStringLiteral("the %1 measures %2: use %3")
                           .arg(ModelName(Model),
                                MeasuresLuminance(Model) ? QStringLiteral("luminance")
                                                         : QStringLiteral("illuminance"),
                                MeasuresLuminance(Model) ? QStringLiteral("cd or fl")
                                                         : QStringLiteral("lx or fc")));
            return ExitBadArguments;
        }
        if (!Meter.SetUnit(C.UnitCode)) return Silent(QStringLiteral("the meter did not answer"));
        return ExitDone;
    }

    tExitCode Range()
    {
        if (!Meter.SetRange(C.Range)) return Silent(QStringLiteral("the meter did not answer"));
        return ExitDone;
    }

    const tCliCommand& C;
    tCliContext& X;
    tMeter Meter;
    tModel Model = tModel::None;
    QString VersionText; // the identification's reply lines, asked once when connecting
};

} // namespace

tExitCode RunCommand(const tCliCommand& command, tCliContext& context)
{
    if (command.Action == tCliAction::List)
        return RunList(command, context.Out, context.Converters, context.Complain);
    return tRun(command, context).Go();
}

tExitCode RunList(const tCliCommand& command, tLineSink& out, const tConverterLister& lister,
                  const std::function<void(const QString&)>& complain)
{
    const std::vector<tConverterInfo> converters = lister ? lister() : ListConverters();
    // Text for people says that none is there; CSV and JSON say it in their own form.
    if (converters.empty() && command.Format == tOutputFormat::Text) {
        complain(QStringLiteral("no FTDI USB-serial converter is plugged in"));
        return ExitDone;
    }
    if (out.Write(FormatConverters({command.Format, command.Separator}, converters)))
        return ExitDone;
    complain(QStringLiteral("cannot write to standard output"));
    return ExitOutputFailed;
}

QString MeterWhere(const QString& selection, const QString& portName, const QString& located)
{
    const QString serial = SerialOfChoice(selection);
    if (!serial.isEmpty()) {
        const QString which = QStringLiteral("the converter with serial number %1").arg(serial);
        return portName.isEmpty() ? which : QStringLiteral("%1 (%2)").arg(which, portName);
    }
    if (selection.isEmpty() || selection == u"auto") return located;
    return selection;
}
