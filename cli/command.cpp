/*
 * Turns the command-line arguments into one tCliCommand and rejects bad ones with an error text.
 * ParseArguments walks the arguments once, sorting them into command words and options; each
 * valued option is checked and stored by ReadValue as soon as it is met. --help and --version then
 * end the parse early. Otherwise ReadWords sets the action, and checks across options follow: one
 * meter choice at most, the options each command allows, pairs that exclude each other, and the
 * switch-over limits built by SwitchOverLimits. UsageText is the fixed help text for all of it.
 */
#include "cli/command.h"

#include "meter/converters.h"
#include "meter/model.h"
#include "survey/emergency.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Longest interval: a day. Longer waits are better left to a scheduler.
constexpr double kMaxIntervalS = 86400;
// Upper bound for --count. The error text prints this number, so the limit and the message always
// agree.
constexpr int64_t kMaxCount = 1000000000;

// Options that take a value, given either as "--name=value" or as the next argument; anything else
// starting with '-' must be in kFlags or is refused as unknown.
const QStringList kValueOptions = {"--port",        "--sim",        "--serial",   "--count",
                                   "--interval",    "--factor",     "--format",   "--output",
                                   "--bank",        "--separator",  "--duration", "--required",
                                   "--half-within", "--full-within"};
// The options that choose the meter; one at most.
const QStringList kMeterOptions = {"--port", "--sim", "--serial"};
// Flags carry no value: "--yes=1" is refused in ParseArguments.
const QStringList kFlags = {"--forever", "--all-banks", "--yes", "--help", "-h", "--version"};

// The options each command takes, besides those choosing the meter.
QStringList OptionsOf(tCliAction action)
{
    // Unit, Range, Help and Version fall to the default and allow nothing beyond the meter
    // options. Help and Version never reach the check that uses this list, because ParseArguments
    // returns before it.
    switch (action) {
    case tCliAction::Identify:
        return {"--format", "--separator"};
    case tCliAction::Measure:
        return {"--count",  "--forever", "--interval",  "--factor",
                "--format", "--output",  "--separator"};
    case tCliAction::SwitchOver:
        return {"--count",  "--duration", "--required", "--half-within", "--full-within",
                "--factor", "--format",   "--output",   "--separator"};
    case tCliAction::MemoryRead:
        return {"--bank", "--all-banks", "--format", "--separator"};
    case tCliAction::MemoryClear:
        return {"--bank", "--yes"};
    case tCliAction::List:
        return {"--format", "--separator"};
    default:
        return {};
    }
}

// Used only in the "does not go with" error text. The empty text for Help and Version is never
// printed, since those actions return before that check.
QString CommandName(tCliAction action)
{
    switch (action) {
    case tCliAction::Identify:
        return QStringLiteral("identify");
    case tCliAction::Measure:
        return QStringLiteral("measure");
    case tCliAction::MemoryRead:
        return QStringLiteral("memory read");
    case tCliAction::MemoryClear:
        return QStringLiteral("memory clear");
    case tCliAction::Unit:
        return QStringLiteral("unit");
    case tCliAction::Range:
        return QStringLiteral("range");
    case tCliAction::SwitchOver:
        return QStringLiteral("switchover");
    case tCliAction::List:
        return QStringLiteral("list");
    default:
        return QString();
    }
}

// Reads the command words; returns an error text or an empty one.
QString ReadWords(const QStringList& words, tCliCommand& c)
{
    // Reached when the arguments held only options, e.g. "--port /dev/ttyUSB0".
    if (words.isEmpty()) return QStringLiteral("no command given");
    const QString& first = words[0];
    int used = 1;
    if (first == u"identify") {
        c.Action = tCliAction::Identify;
    } else if (first == u"measure") {
        c.Action = tCliAction::Measure;
    } else if (first == u"switchover") {
        c.Action = tCliAction::SwitchOver;
    } else if (first == u"list") {
        c.Action = tCliAction::List;
    } else if (first == u"memory") {
        if (words.size() < 2) return QStringLiteral("memory needs read or clear");
        if (words[1] == u"read")
            c.Action = tCliAction::MemoryRead;
        else if (words[1] == u"clear")
            c.Action = tCliAction::MemoryClear;
        else
            return QStringLiteral("memory needs read or clear, not \"%1\"").arg(words[1]);
        // used counts the words this command takes, so the check at the end can refuse any extra
        // word, e.g. "memory read now" gives: unexpected "now".
        used = 2;
    } else if (first == u"unit") {
        static const QStringList units = {"lx", "fc", "cd", "fl"};
        if (words.size() < 2) return QStringLiteral("unit needs lx, fc, cd or fl");
        // The position in the list is the unit code sent on: lx 0, fc 1, cd 2, fl 3.
        const int code = units.indexOf(words[1]);
        if (code < 0)
            return QStringLiteral("unit needs lx, fc, cd or fl, not \"%1\"").arg(words[1]);
        c.Action = tCliAction::Unit;
        c.UnitCode = static_cast<uint8_t>(code);
        used = 2;
    } else if (first == u"range") {
        if (words.size() < 2) return QStringLiteral("range needs auto or 0 to 4");
        const QString& r = words[1];
        // A single digit becomes its value, e.g. "3" gives 3. "10" or "-1" fail the size or range
        // test and get the error text.
        if (r == u"auto")
            c.Range = RangeAuto;
        else if (r.size() == 1 && r[0] >= u'0' && r[0] <= u'4')
            c.Range = uint32_t(r[0].unicode() - u'0');
        else
            return QStringLiteral("range needs auto or 0 to 4, not \"%1\"").arg(r);
        c.Action = tCliAction::Range;
        used = 2;
    } else {
        return QStringLiteral("unknown command \"%1\"").arg(first);
    }
    if (words.size() > used) return QStringLiteral("unexpected \"%1\"").arg(words[used]);
    return QString();
}

// Reads the value of one option into the command; returns an error text or an empty one.
QString ReadValue(const QString& name, const QString& value, tCliCommand& c)
{
    bool ok = false;
    if (name == u"--port") {
        if (value.isEmpty()) return QStringLiteral("--port needs a device path");
        c.Meter = value;
    } else if (name == u"--sim") {
        // Comparing the model's code, turned back into text, with the value refuses spellings that
        // toInt still reads, such as "0502" for 502.
        const tModelTraits* model = ModelOfIdCode(value.toInt(&ok));
        if (!ok || !model || QString::number(model->IdCode) != value)
            return QStringLiteral("--sim needs a model: %1").arg(IdCodeList(u','));
        c.Meter = QStringLiteral("sim:") + value;
    } else if (name == u"--serial") {
        if (value.trimmed().isEmpty())
            return QStringLiteral("--serial needs the converter's serial number (see \"list\")");
        // The trimmed text is only for the emptiness test; ChoiceOfSerial gets the value as given.
        c.Meter = ChoiceOfSerial(value);
    } else if (name == u"--count") {
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < 1 || n > kMaxCount)
            return QStringLiteral("--count needs a whole number from 1 to %1").arg(kMaxCount);
        c.Count = n;
    } else if (name == u"--interval") {
        const double s = value.toDouble(&ok);
        if (!ok || !std::isfinite(s) || s < 0 || s > kMaxIntervalS)
            return QStringLiteral("--interval needs seconds from 0 to %1").arg(kMaxIntervalS);
        // Worked example: 1.5 s gives 1500 ms, and 0.0004 s rounds to 0 ms, which is back to back.
        // IntervalS keeps the exact seconds. IntervalGiven tells an interval that was given apart
        // from the field's default.
        c.IntervalMs = std::llround(s * 1000);
        c.IntervalS = s;
        c.IntervalGiven = true;
    } else if (name == u"--duration") {
        const double s = value.toDouble(&ok);
        if (!ok || !std::isfinite(s) || s <= 0 || s > kMaxIntervalS)
            return QStringLiteral("--duration needs seconds above 0, up to %1").arg(kMaxIntervalS);
        // Example: 0.0001 s passes the test above, but llround would give 0 ms; the max keeps the
        // duration at least 1 ms.
        c.DurationMs = std::max<int64_t>(1, std::llround(s * 1000));
    } else if (name == u"--required") {
        const double lux = value.toDouble(&ok);
        if (!ok || !std::isfinite(lux) || lux <= 0)
            return QStringLiteral("--required needs an illuminance in lx above 0");
        c.RequiredLux = lux;
    } else if (name == u"--half-within" || name == u"--full-within") {
        // Each bound alone is checked here. Half against full is checked later in ParseArguments,
        // through SwitchOverLimits, once both may be known.
        const double s = value.toDouble(&ok);
        if (!ok || !std::isfinite(s) || s <= 0 || s > kMaxIntervalS)
            return QStringLiteral("%1 needs seconds above 0, up to %2")
                .arg(name)
                .arg(kMaxIntervalS);
        (name == u"--half-within" ? c.HalfWithinS : c.FullWithinS) = s;
    } else if (name == u"--factor") {
        const double f = value.toDouble(&ok);
        if (!ok || !std::isfinite(f) || f <= 0)
            return QStringLiteral("--factor needs a number above 0");
        c.Factor = f;
    } else if (name == u"--format") {
        if (value == u"text")
            c.Format = tOutputFormat::Text;
        else if (value == u"csv")
            c.Format = tOutputFormat::Csv;
        else if (value == u"json")
            c.Format = tOutputFormat::Json;
        else
            return QStringLiteral("--format needs text, csv or json");
    } else if (name == u"--separator") {
        // One character the fields themselves never hold unquoted: not a digit, a letter, a
        // point, a sign, a colon (time stamps) or a quote.
        const QChar separator = value == u"tab" ? QChar(u'\t') : value.size() == 1 ? value[0] : QChar();
        // "tab" maps to a tab; any other text longer than one character gives a null QChar and is
        // refused. ";", "," and "|" pass, while "." or "a" fail.
        if (separator.isNull() || separator.isLetterOrNumber() || separator == u'"' ||
            separator == u'\r' || separator == u'\n' ||
            QStringLiteral(".+-:").contains(separator))
            return QStringLiteral("--separator needs one character such as ; , or | (or tab)");
        c.Separator = separator;
    } else if (name == u"--output") {
        if (value.isEmpty()) return QStringLiteral("--output needs a file name");
        c.OutputFile = value;
    } else if (name == u"--bank") {
        const int bank = value.toInt(&ok);
        // Only digits 0 to 9 are taken as banks.
        if (!ok || bank < 0 || bank > 9) return QStringLiteral("--bank needs a bank from 0 to 9");
        c.Bank = uint32_t(bank);
    }
    return QString();
}

} // namespace

tParseResult ParseArguments(const QStringList& arguments)
{
    tParseResult result;
    tCliCommand& c = result.Command;
    QStringList words;
    // A flag is recorded each time it appears, but a repeated valued option stops the parse at
    // once. Repeated flags are caught later by the count check.
    QStringList given; // option names in order, for the checks below
    bool optionsEnd = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A value read after an option name is never tested here. So "--factor -2" takes "-2" as
        // the factor, which ReadValue then refuses as not above 0.
        if (optionsEnd || !a.startsWith(u'-') || a == u"-") {
            words << a;
            continue;
        }
        if (a == u"--") {
            optionsEnd = true;
            continue;
        }
        // Splits at the first '=' only, so "--output=a=b" names the file "a=b".
        const int eq = a.indexOf(u'=');
        const QString name = eq < 0 ? a : a.left(eq);
        if (kFlags.contains(name)) {
            if (eq >= 0) {
                result.Error = QStringLiteral("%1 takes no value").arg(name);
                return result;
            }
            given << name;
            continue;
        }
        if (!kValueOptions.contains(name)) {
            result.Error = QStringLiteral("unknown option %1").arg(name);
            return result;
        }
        QString value;
        if (eq >= 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            result.Error = QStringLiteral("%1 needs a value").arg(name);
            return result;
        }
        // This check comes before ReadValue, so a second --count is reported as given twice even
        // if its value is bad.
        if (given.contains(name)) {
            result.Error = QStringLiteral("%1 is given twice").arg(name);
            return result;
        }
        given << name;
        // The first bad value ends the parse; later options are not examined.
        result.Error = ReadValue(name, value, c);
        if (!result.Ok()) return result;
    }

    // These are decided before the command words are read, so "--help bogus" still shows help
    // rather than an unknown command. When both are given, help wins over version.
    if (given.contains(u"--help") || given.contains(u"-h")) {
        c.Action = tCliAction::Help;
        return result;
    }
    if (given.contains(u"--version")) {
        c.Action = tCliAction::Version;
        return result;
    }
    result.Error = ReadWords(words, c);
    if (!result.Ok()) return result;

    // Names are collected in the order given and without repeats, so "--sim 502 --port X" reports
    // "--sim and --port exclude each other".
    QStringList meterOptions;
    for (const QString& name : given)
        if (kMeterOptions.contains(name) && !meterOptions.contains(name)) meterOptions << name;
    if (meterOptions.size() > 1) {
        result.Error =
            QStringLiteral("%1 and %2 exclude each other").arg(meterOptions[0], meterOptions[1]);
        return result;
    }
    // The list looks at every converter and opens none.
    const QStringList allowed =
        OptionsOf(c.Action) + (c.Action == tCliAction::List ? QStringList() : kMeterOptions);
    for (const QString& name : given) {
        // Repeats that can still appear here are flags, e.g. "--yes --yes".
        if (given.count(name) > 1) {
            result.Error = QStringLiteral("%1 is given twice").arg(name);
            return result;
        }
        if (!allowed.contains(name)) {
            result.Error =
                QStringLiteral("%1 does not go with %2").arg(name, CommandName(c.Action));
            return result;
        }
    }
    if (given.contains(u"--count") && given.contains(u"--forever")) {
        result.Error = QStringLiteral("--count and --forever exclude each other");
        return result;
    }
    // Count 0 is what --forever sets. Switch-over without --count takes the same 0 whatever the
    // field held before.
    if (given.contains(u"--forever")) c.Count = 0;
    if (c.Action == tCliAction::SwitchOver) {
        if (!given.contains(u"--count")) c.Count = 0;
        for (const char* limit : {"--half-within", "--full-within"}) {
            // A time limit alone, without --required, is refused because there is no illuminance
            // for it to measure against.
            if (given.contains(QLatin1String(limit)) && !c.RequiredLux) {
                result.Error = QStringLiteral("%1 goes with --required").arg(QLatin1String(limit));
                return result;
            }
        }
        // Each bound already passed the range test in ReadValue. The message names the order of
        // the two, as the case this check is meant to catch.
        if (!SwitchOverLimits(c).has_value()) {
            result.Error = QStringLiteral("--half-within must not be longer than --full-within");
            return result;
        }
    }
    if (given.contains(u"--bank") && given.contains(u"--all-banks")) {
        result.Error = QStringLiteral("--bank and --all-banks exclude each other");
        return result;
    }
    // Set only after the exclusion test above, so AllBanks and a chosen bank never come out
    // together.
    c.AllBanks = given.contains(u"--all-banks");
    c.Confirmed = given.contains(u"--yes");
    // Refused even when every other argument is right. Memory clear never runs without --yes.
    if (c.Action == tCliAction::MemoryClear && !c.Confirmed) {
        result.Error = QStringLiteral(
            "memory clear erases readings that exist nowhere else; add --yes to confirm");
        return result;
    }
    return result;
}

// Starts from the shipped preset and replaces only the bounds given. Example: with only
// --half-within 3, half becomes 3 s and full keeps the preset's value. Returns nullopt when
// EmergencyLimitsValid refuses the result; ParseArguments turns that into an error.
std::optional<tEmergencyLimits> SwitchOverLimits(const tCliCommand& command)
{
    tEmergencyLimits limits = ShippedEmergencyLimits();
    if (command.HalfWithinS || command.FullWithinS) {
        // No longer the preset as shipped: its name must not claim so.
        limits.Name = QStringLiteral("command line");
        limits.HalfWithinS = command.HalfWithinS.value_or(limits.HalfWithinS);
        limits.FullWithinS = command.FullWithinS.value_or(limits.FullWithinS);
    }
    if (!EmergencyLimitsValid(limits)) return std::nullopt;
    return limits;
}

// One fixed string, not built from OptionsOf or kValueOptions. A change to an option or a command
// there has to be written into this text by hand.
QString UsageText()
{
    return QStringLiteral(
        "usage: quirrel2-cli [--port PATH | --serial NUMBER | --sim MODEL] COMMAND [OPTIONS]\n"
        "       quirrel2-cli list [--format F]\n"
        "\n"
        "Commands:\n"
        "  identify [--format F]            the model, its identification and version lines\n"
        "  measure [--count N | --forever] [--interval SECONDS] [--factor F]\n"
        "          [--format F] [--output FILE]\n"
        "                                   readings, one line each (default: one reading,\n"
        "                                   interval 1 s); --output appends to FILE\n"
        "  switchover [--required LUX [--half-within S] [--full-within S]]\n"
        "          [--count N] [--duration SECONDS] [--factor F] [--format F] [--output FILE]\n"
        "                                   readings back to back, as fast as the meter gives\n"
        "                                   them, until stopped; SIGUSR1 or a line on standard\n"
        "                                   input (Enter) writes a mark: the supply was cut.\n"
        "                                   With --required: the switch-over times and verdicts\n"
        "                                   at the end (EN 1838: 50 % within 5 s, 100 % within\n"
        "                                   60 s of the mark, unless given)\n"
        "  memory read [--bank N | --all-banks] [--format F]\n"
        "                                   the readings stored in the meter\n"
        "  memory clear [--bank N] --yes    erases the meter's memory, or one bank\n"
        "  unit lx|fc|cd|fl                 the unit of the readings\n"
        "  range auto|0|1|2|3|4             the measuring range\n"
        "  list [--format F]                the FTDI converters plugged in, one line each:\n"
        "                                   device path, serial number, USB path (bus and\n"
        "                                   ports), product text. JSON: one array of {path,\n"
        "                                   serial, usb_path, description}. None plugged in:\n"
        "                                   exit code 0, no line (a note on standard error),\n"
        "                                   [] in JSON, the header alone in CSV\n"
        "\n"
        "F is text, csv or json. CSV fields are divided by ';' unless --separator C\n"
        "names another (tab: a tab). Banks (0 to 9) exist on the ZENTA-SPOT 2 USB only.\n"
        "The meter: --port PATH (a serial device), --serial NUMBER (the converter with\n"
        "that serial number, wherever it is plugged in; see list), --sim 502|503|504|508\n"
        "(the built-in simulated meter), else QUIRREL2_METER (auto: the first FTDI\n"
        "converter). Each run opens only its own converter, so runs on two converters go\n"
        "side by side.\n"
        "\n"
        "An interval shorter than the meter's fastest reading (0.15 s; 2.05 s on the\n"
        "ZENTA-SPOT 2 USB) is refused; 0 reads back to back. Without --interval the\n"
        "ZENTA-SPOT 2 USB reads every 2.05 s.\n"
        "\n"
        "Exit codes: 0 done, 1 output could not be written, 2 no meter found,\n"
        "3 the meter stopped answering, 4 bad arguments, 5 permission denied on the port,\n"
        "6 the switch-over check failed, 7 the switch-over check has no verdict (no mark,\n"
        "or the run ended too soon).\n");
}
