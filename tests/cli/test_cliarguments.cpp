// The command line: every mistake is refused with a reason (exit code 4 in the program), and
// good command lines fill the command as the manual says.
#include "cli/command.h"

#include <QtTest>

namespace {

// Splits on single spaces and drops empty pieces, so "" gives an empty list (the "nothing" row)
// and doubled spaces give no empty arguments. Nothing is unquoted, so an argument can never hold a
// space; every row uses space-free values.
QStringList Split(const QString& line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// Refused rows check that the parse error contains a phrase. Accepted rows rebuild a summary
// string from the parsed command and compare it whole.
class tCliArgumentsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a command line with the expected error fragment. Only a substring is checked,
    // so a short fragment like "--count needs" covers 0, "five" and whatever else follows in the
    // message.
    void refused_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("reason"); // a part of the message
        QTest::newRow("nothing") << ""
                                 << "no command";
        QTest::newRow("unknown command") << "frobnicate"
                                         << "unknown command \"frobnicate\"";
        QTest::newRow("unknown option") << "measure --bogus"
                                        << "unknown option --bogus";
        QTest::newRow("value missing") << "measure --count"
                                       << "--count needs a value";
        // The summary for --forever shows a count of 0, yet an explicit 0 given here must be
        // refused.
        QTest::newRow("count 0") << "measure --count 0"
                                 << "--count needs";
        QTest::newRow("count not a number") << "measure --count five"
                                            << "--count needs";
        QTest::newRow("count and forever") << "measure --count 5 --forever"
                                           << "exclude";
        QTest::newRow("negative interval") << "measure --interval -1"
                                           << "--interval needs";
        QTest::newRow("interval nan") << "measure --interval nan"
                                      << "--interval needs";
        // 86401 is one second past a day (86400 s), so this row sits just over the allowed limit.
        QTest::newRow("interval over a day") << "measure --interval 86401"
                                             << "--interval needs";
        QTest::newRow("factor 0") << "measure --factor 0"
                                  << "--factor needs";
        QTest::newRow("unknown format") << "measure --format xml"
                                        << "--format needs";
        // The separator rows run under measure, memory read and identify, and each expects the
        // separator rule's own message: two characters, a point, a digit or a quote.
        QTest::newRow("separator of two") << "measure --separator ;;"
                                          << "--separator needs";
        QTest::newRow("separator a point") << "measure --separator ."
                                           << "--separator needs";
        QTest::newRow("separator a digit") << "memory read --separator 0"
                                           << "--separator needs";
        QTest::newRow("separator a quote") << "identify --separator \""
                                           << "--separator needs";
        // The two spellings "--count 2" and "--count=3" are the same option, so mixing them still
        // counts as giving it twice.
        QTest::newRow("option twice") << "measure --count 2 --count=3"
                                      << "given twice";
        QTest::newRow("flag with a value") << "memory clear --yes=1"
                                           << "takes no value";
        QTest::newRow("option of another command") << "identify --count 3"
                                                   << "--count does not go with identify";
        QTest::newRow("output for memory") << "memory read --output x"
                                           << "does not go with";
        QTest::newRow("word too many") << "identify now"
                                       << "unexpected \"now\"";
        QTest::newRow("memory alone") << "memory"
                                      << "read or clear";
        QTest::newRow("memory erase") << "memory erase"
                                      << "read or clear";
        // A bank alone is not enough: clearing is refused until --yes is given.
        QTest::newRow("clear without --yes") << "memory clear --bank 2"
                                             << "add --yes";
        QTest::newRow("bank 10") << "memory read --bank 10"
                                 << "--bank needs";
        QTest::newRow("bank and all banks") << "memory read --bank 1 --all-banks"
                                            << "exclude";
        QTest::newRow("unit missing") << "unit"
                                      << "lx, fc, cd or fl";
        QTest::newRow("unit cd/m2") << "unit cd/m2"
                                    << "lx, fc, cd or fl";
        QTest::newRow("range 5") << "range 5"
                                 << "auto or 0 to 4";
        // The "--" passes "-1" on as a word rather than an option, so the refusal comes from the
        // range check itself.
        QTest::newRow("range -1") << "range -- -1"
                                  << "auto or 0 to 4";
        // Meter options may stand before the command; --port and --sim still clash there.
        QTest::newRow("port and sim") << "--port /dev/ttyUSB0 --sim 502 identify"
                                      << "exclude";
        QTest::newRow("unknown model") << "--sim 509 identify"
                                       << "--sim needs a model";
        QTest::newRow("serial and port") << "--serial FT4XK2QZ --port /dev/ttyUSB0 identify"
                                         << "--serial and --port exclude each other";
        QTest::newRow("sim and serial") << "measure --sim 502 --serial=FT4XK2QZ"
                                        << "--sim and --serial exclude each other";
        // "--serial=" gives an empty value. It is refused with a message of its own, unlike the
        // missing value in the next row.
        QTest::newRow("serial empty") << "--serial= measure"
                                      << "--serial needs the converter's serial number";
        QTest::newRow("serial without its number") << "measure --serial"
                                                   << "--serial needs a value";
        QTest::newRow("list of one converter") << "list --serial FT4XK2QZ"
                                               << "--serial does not go with list";
        QTest::newRow("list on a port") << "--port /dev/ttyUSB0 list"
                                        << "--port does not go with list";
        QTest::newRow("list to a file") << "list --output x"
                                        << "--output does not go with list";
        QTest::newRow("list with a word too many") << "list all"
                                                   << "unexpected \"all\"";
        QTest::newRow("switchover at an interval") << "switchover --interval 1"
                                                   << "--interval does not go with switchover";
        QTest::newRow("switchover forever") << "switchover --forever"
                                            << "--forever does not go with switchover";
        QTest::newRow("required for measure") << "measure --required 1"
                                              << "--required does not go with measure";
        QTest::newRow("required 0") << "switchover --required 0"
                                    << "--required needs an illuminance";
        QTest::newRow("required negative") << "switchover --required -3"
                                           << "--required needs an illuminance";
        QTest::newRow("required in words") << "switchover --required one"
                                           << "--required needs an illuminance";
        QTest::newRow("limit without required") << "switchover --half-within 3"
                                                << "--half-within goes with --required";
        QTest::newRow("full limit without required") << "switchover --full-within 30"
                                                     << "--full-within goes with --required";
        // No --full-within is given, yet 70 is refused: the shipped full limit of 60 s (the "5/60"
        // in accepted summaries) applies, and 70 > 60.
        QTest::newRow("half later than the shipped full")
            << "switchover --required 1 --half-within 70"
            << "--half-within must not be longer than --full-within";
        // Only the full limit is given, so the shipped half limit of 5 s applies, and 5 > 4.
        QTest::newRow("half later than full") << "switchover --required 1 --full-within 4"
                                              << "must not be longer";
        QTest::newRow("limit nan") << "switchover --required 1 --full-within nan"
                                   << "--full-within needs seconds";
        QTest::newRow("duration 0") << "switchover --duration 0"
                                    << "--duration needs seconds";
        QTest::newRow("duration over a day") << "switchover --duration 86401"
                                             << "--duration needs seconds";
    }
    // If the error lacks the phrase, including when parsing succeeded and gave no error, the row
    // fails and prints the actual message.
    void refused()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, reason);
        const tParseResult r = ParseArguments(Split(arguments));
        QVERIFY2(r.Error.contains(reason), qPrintable(r.Error));
    }

    // What a good command line fills in, written as a short summary.
    void accepted_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("summary");
        // Defaults: one reading, 1000 ms interval, factor 1, text format, no output file and an
        // empty meter.
        QTest::newRow("measure defaults") << "measure"
                                          << "measure n1 1000ms x1 text out= meter=";
        // --interval=0.25 is in seconds and becomes 250 ms. --forever gives n0, and --sim 508
        // becomes the meter "sim:508".
        QTest::newRow("measure, everything")
            << "--sim 508 measure --forever --interval=0.25 --factor 1.5 --format json --output "
               "log.csv"
            << "measure n0 250ms x1.5 json out=log.csv meter=sim:508";
        // Options before the command still apply to it. An interval of 0 is accepted (0ms), unlike
        // a negative one.
        QTest::newRow("options before the command")
            << "--count 3 --port /dev/ttyUSB1 measure --interval 0"
            << "measure n3 0ms x1 text out= meter=/dev/ttyUSB1";
        // With no bank given, Bank stays NoBank and the summary shows "bank-".
        QTest::newRow("memory read") << "memory read --format csv"
                                     << "memory read bank- csv";
        QTest::newRow("memory read, comma") << "memory read --format csv --separator ,"
                                            << "memory read bank- csv/,";
        QTest::newRow("measure, tab") << "measure --separator=tab --format csv"
                                      << "measure n1 1000ms x1 csv/tab out= meter=";
        QTest::newRow("all banks") << "memory read --all-banks"
                                   << "memory read bank-all text";
        QTest::newRow("memory clear bank 3") << "memory clear --bank 3 --yes"
                                             << "memory clear bank3";
        // Units become codes: fl gives 3 and lx gives 0.
        QTest::newRow("unit fl") << "unit fl"
                                 << "unit 3";
        QTest::newRow("unit lx") << "unit lx"
                                 << "unit 0";
        QTest::newRow("range auto") << "range auto"
                                    << "range auto";
        // 0 is a real range, kept apart from RangeAuto.
        QTest::newRow("range 0 is a range") << "range 0"
                                            << "range 0";
        // Count 0 and duration 0 mean until stopped. No --required gives "req-". The shipped
        // limits are named "EN 1838" with 5 s half and 60 s full.
        QTest::newRow("switchover defaults: until stopped, not judged")
            << "switchover"
            << "switchover n0 0ms req- EN 1838 5/60 x1 text out=";
        QTest::newRow("switchover judged by the shipped limits")
            << "switchover --required 1 --format json --output bench.jsonl"
            << "switchover n0 0ms req1 EN 1838 5/60 x1 json out=bench.jsonl";
        // A given --half-within renames the limits to "command line" and keeps the full limit of
        // 60. --duration 120 becomes 120000 ms.
        QTest::newRow("switchover, everything")
            << "--sim 502 switchover --required=0.5 --half-within 3 --count 900 --duration 120 "
               "--factor 1.1 --format csv --separator ,"
            << "switchover n900 120000ms req0.5 command line 3/60 x1.1 csv/, out=";
        // Only the full limit changes to 90; the half limit stays at its shipped 5.
        QTest::newRow("switchover, a longer full time")
            << "switchover --full-within 90 --required 2"
            << "switchover n0 0ms req2 command line 5/90 x1 text out=";
        QTest::newRow("measure on the converter of a serial number")
            << "measure --serial FT4XK2QZ"
            << "measure n1 1000ms x1 text out= meter=serial:FT4XK2QZ";
        QTest::newRow("identify by serial number, after =") << "--serial=A50285BI identify"
                                                             << "identify meter=serial:A50285BI";
        QTest::newRow("list") << "list"
                              << "list text";
        QTest::newRow("list as json") << "list --format json"
                                      << "list json";
        QTest::newRow("list as csv, comma") << "list --format=csv --separator ,"
                                            << "list csv/,";
        // --help wins even over an unknown command that would otherwise be refused.
        QTest::newRow("help wins") << "frobnicate --help"
                                   << "help";
        QTest::newRow("version") << "--version"
                                 << "version";
    }
    void accepted()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, summary);
        const tParseResult r = ParseArguments(Split(arguments));
        // A refused line fails the row and prints the parser's message.
        QVERIFY2(r.Ok(), qPrintable(r.Error));
        const tCliCommand& c = r.Command;
        // Indexed by the format's enum value, so this array must follow its order: text, csv,
        // json.
        static const char* const formats[] = {"text", "csv", "json"};
        // ';' is the default separator and adds nothing, a tab shows as "/tab", and any other is
        // appended as given. For example, "--format csv --separator ," gives "csv/,".
        const QString format =
            QString::fromLatin1(formats[int(c.Format)]) +
            (c.Separator == u';'    ? QString()
             : c.Separator == u'\t' ? QStringLiteral("/tab")
                                    : QStringLiteral("/") + c.Separator);
        QString got;
        switch (c.Action) {
        case tCliAction::Measure:
            // Factor goes through QString::arg(double), so 1.5 prints as "1.5" and 1 as "1",
            // matching "x1.5" and "x1".
            got = QStringLiteral("measure n%1 %2ms x%3 %4 out=%5 meter=%6")
                      .arg(c.Count)
                      .arg(c.IntervalMs)
                      .arg(c.Factor)
                      .arg(format, c.OutputFile, c.Meter);
            break;
        case tCliAction::SwitchOver: {
            const std::optional<tEmergencyLimits> limits = SwitchOverLimits(c);
            QVERIFY(limits);
            got = QStringLiteral("switchover n%1 %2ms req%3 %4 %5/%6 x%7 %8 out=%9")
                      .arg(c.Count)
                      .arg(c.DurationMs)
                      .arg(c.RequiredLux ? QString::number(*c.RequiredLux) : QStringLiteral("-"),
                           limits->Name)
                      .arg(limits->HalfWithinS)
                      .arg(limits->FullWithinS)
                      .arg(c.Factor)
                      .arg(format, c.OutputFile);
            break;
        }
        case tCliAction::MemoryRead:
            // AllBanks wins and shows "-all". NoBank shows "-"; otherwise the bank number follows,
            // as in "bank3".
            got = QStringLiteral("memory read bank%1 %2")
                      .arg(c.AllBanks         ? QStringLiteral("-all")
                           : c.Bank == NoBank ? QStringLiteral("-")
                                              : QString::number(c.Bank),
                           format);
            break;
        case tCliAction::MemoryClear:
            // A clear command only parses with --yes, so Confirmed must be set on every accepted
            // clear.
            QVERIFY(c.Confirmed);
            got = QStringLiteral("memory clear bank%1").arg(c.Bank);
            break;
        case tCliAction::Unit:
            got = QStringLiteral("unit %1").arg(c.UnitCode);
            break;
        case tCliAction::Range:
            // RangeAuto prints as the word auto; any other value prints as its number, so "range
            // 0" keeps its 0.
            got = c.Range == RangeAuto ? QStringLiteral("range auto")
                                       : QStringLiteral("range %1").arg(c.Range);
            break;
        case tCliAction::Help:
            got = QStringLiteral("help");
            break;
        case tCliAction::Version:
            got = QStringLiteral("version");
            break;
        case tCliAction::List:
            // List never carries a meter, since --port and --serial are refused for it.
            QVERIFY(c.Meter.isEmpty());
            got = QStringLiteral("list ") + format;
            break;
        // Identify and any other action land here. For example, "--serial=A50285BI identify" gives
        // "identify meter=serial:A50285BI".
        default:
            got = QStringLiteral("identify meter=") + c.Meter;
        }
        QCOMPARE(got, summary);
    }
};

// Only parsing is tested, so the runner needs no GUI application.
QTEST_GUILESS_MAIN(tCliArgumentsTest)
#include "test_cliarguments.moc"
