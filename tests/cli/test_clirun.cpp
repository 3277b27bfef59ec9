// The commands on a scripted converter or the simulated meter with a virtual clock: what goes
// to the meter, what comes out, the exit codes of failures, and the pace of a measuring run.
#include "cli/linesink.h"
#include "cli/mark.h"
#include "cli/run.h"
#include "cli/schedule.h"
#include "cli/stop.h"
#include "common/clock.h"
#include "common/csvfields.h"
#include "common/valuetext.h"
#include "meter/simftdi.h"
#include "meter/termiosftdi.h"
#include "refusingftdi.h"
#include "scriptedftdi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A stop that a test raises at a chosen moment; waiting lets virtual time pass.
class tTestStop : public tStopper {
public:
    explicit tTestStop(tVirtualClock& clock) : FClock(clock) {}
    bool Requested() const override { return Stop; }
    bool Wait(int64_t ms) override
    {
        FClock.Advance(ms);
        return !Stop;
    }
    bool Stop = false;

private:
    tVirtualClock& FClock;
};

// Marks given at chosen moments of the virtual clock, as a signal or a line would give them:
// each is handed out once the clock has passed it.
class tTestMarks : public tMarkSource {
public:
    std::vector<int64_t> Take(int64_t nowMs) override
    {
        std::vector<int64_t> due;
        while (!At.empty() && At.front() <= nowMs) {
            due.push_back(At.front());
            At.erase(At.begin());
        }
        return due;
    }
    std::vector<int64_t> At;
};

class tCapture : public tLineSink {
public:
    bool Write(const QByteArray& line) override
    {
        Lines << line;
        return true;
    }
    bool Fresh() const override { return Lines.isEmpty(); }
    QByteArrayList Lines;
};

// One run of a command on a converter, with everything it said.
struct tRig {
    tVirtualClock Clock;
    tTestStop Stop{Clock};
    tCapture Out;
    QStringList Messages;

    tTestMarks Marks;
    tConverterLister Converters; // what "list" finds

    tExitCode Run(tFtdi& ftdi, const QString& arguments, tLineSink* out = nullptr)
    {
        const tParseResult parsed = ParseArguments(arguments.split(u' ', Qt::SkipEmptyParts));
        if (!parsed.Ok()) qFatal("bad test arguments: %s", qPrintable(parsed.Error));
        tCliContext context{
            ftdi,
            Clock,
            Stop,
            out ? *out : Out,
            [this](const QString& m) { Messages << m; },
            [this] {
                return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(Clock.Now);
            },
            [] { return QStringLiteral("/dev/ttyUSB7"); },
            &Marks,
            Converters};
        return RunCommand(parsed.Command, context);
    }

    // Milliseconds of each reading's stamp after the first, from CSV lines.
    QList<int64_t> StampOffsets() const
    {
        QList<int64_t> offsets;
        QDateTime first;
        for (const QByteArray& line : Out.Lines.mid(1)) {
            const QDateTime t =
                QDateTime::fromString(QString::fromLatin1(line.left(29)), Qt::ISODateWithMs);
            if (!first.isValid()) first = t;
            offsets << first.msecsTo(t);
        }
        return offsets;
    }
};

// A meter 502 that answers the identification and then, for "MEASURE:PHOT?", the given
// replies in turn; after the last one it is silent, as a meter that went away.
void AnswerMeasures(tScriptedFtdi& ftdi, const QByteArrayList& replies)
{
    auto next = std::make_shared<int>(0);
    ftdi.Responder = [replies, next](const QByteArray& line) -> QByteArray {
        if (*next >= replies.size()) return QByteArray();
        if (line == "*IDN?") return "KESTROM ORBITEL 7718 C / USB,502\r\n";
        if (line == "VER?") return "VER 2.31\r\n";
        if (line == "MEASURE:PHOT?") return replies[(*next)++];
        return "OK\r\n";
    };
}

// Two converters as the system lists them: the second without serial number or USB path, its
// product text with a comma.
std::vector<tConverterInfo> TwoConverters()
{
    return {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT4XK2QZ"), QStringLiteral("1-1.4"),
             QStringLiteral("FT232R USB UART")},
            {QStringLiteral("/dev/ttyUSB10"), QString(), QString(),
             QStringLiteral("Dual RS232, port A")}};
}

class tFullSink : public tLineSink {
public:
    bool Write(const QByteArray&) override { return false; }
    bool Fresh() const override { return true; }
};

// The wall time the rig stamps at virtual ms, as the lines write it.
QString StampAt(int64_t ms)
{
    return IsoLocalDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(ms));
}

// The emergency luminaires after a cut at cutMs, in whole lux: the room's 500 lx before it, 0
// at it, half of the 10 lx after 4 s, all of it after 61 s, in steps of 1 lx in between.
void AnswerRamp(tScriptedFtdi& ftdi, tVirtualClock& clock, int64_t cutMs)
{
    ftdi.Responder = [&clock, cutMs](const QByteArray& line) -> QByteArray {
        if (line == "*IDN?") return "KESTROM ORBITEL 7718 C / USB,502\r\n";
        if (line == "VER?") return "VER 2.31\r\n";
        if (line != "MEASURE:PHOT?") return "OK\r\n";
        const int64_t after = clock.Now - cutMs;
        const int64_t lux = after < 0      ? 500
                            : after < 4000 ? 5 * after / 4000
                                           : std::min<int64_t>(10, 5 + 5 * (after - 4000) / 57000);
        return "PHOT " + QByteArray::number(lux) + " E0 LX\r\n";
    };
}

QByteArrayList States(const QByteArrayList& csvLines)
{
    QByteArrayList states;
    for (const QByteArray& line : csvLines.mid(1))
        states << line.split(';').value(3);
    return states;
}

} // namespace

class tCliRunTest : public QObject {
    Q_OBJECT
private slots:
    // A command sends only what it needs: the unit an earlier run chose stays.
    void sendsOnlyItsOwnCommands_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QByteArrayList>("lines");
        const QByteArrayList id = {"*IDN?", "VER?"};
        QTest::newRow("unit fc") << "unit fc" << id + QByteArrayList{"UNIT:PHO FC "};
        QTest::newRow("range auto") << "range auto" << id + QByteArrayList{"RANGE:AUTO ON"};
        QTest::newRow("range 0") << "range 0" << id + QByteArrayList{"RANGE 0"};
        QTest::newRow("measure") << "measure" << id + QByteArrayList{"MEASURE:PHOT?"};
        QTest::newRow("memory clear") << "memory clear --yes" << id + QByteArrayList{"MEM:CLE"};
        QTest::newRow("identify") << "identify" << id;
        QTest::newRow("measure, chosen by serial number")
            << "--serial FT4XK2QZ measure" << id + QByteArrayList{"MEASURE:PHOT?"};
    }
    void sendsOnlyItsOwnCommands()
    {
        QFETCH(QString, arguments);
        QFETCH(QByteArrayList, lines);
        tRig rig;
        tScriptedFtdi ftdi(rig.Clock);
        AnswerMeasures(ftdi, {"PHOT 5234 E-1 FC\r\n"});
        QCOMPARE(rig.Run(ftdi, arguments), ExitDone);
        QCOMPARE(ftdi.Lines, lines);
        QCOMPARE(ftdi.OpenHandle, -1);
    }

    // "identify" prints what the connect's identification got: the meter is asked once (its
    // 250 ms of pauses), whether it answers as a known meter or not.
    void identifyAsksOnce_data()
    {
        QTest::addColumn<QByteArray>("idn");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("known meter")
            << QByteArray("KESTROM ORBITEL 7718 C / USB,502\r\n") << int(ExitDone)
            << QByteArray("{\"model\":\"ORBITEL 7718 C / USB\",\"code\":502,"
                          "\"identification\":\"KESTROM ORBITEL 7718 C / "
                          "USB,502\",\"version\":\"VER 2.31\"}\n");
        QTest::newRow("unknown device")
            << QByteArray("HELLO\r\n") << int(ExitNoMeter) << QByteArray();
    }
    void identifyAsksOnce()
    {
        QFETCH(QByteArray, idn);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, printed);
        tRig rig;
        tScriptedFtdi ftdi(rig.Clock);
        ftdi.Responder = [idn](const QByteArray& line) -> QByteArray {
            if (line == "*IDN?") return idn;
            return line == "VER?" ? "VER 2.31\r\n" : "OK\r\n";
        };
        QCOMPARE(int(rig.Run(ftdi, "identify --format json")), exitCode);
        QCOMPARE(ftdi.Lines.count("VER?"), 1);
        QCOMPARE(ftdi.Lines.count("*IDN?"), 1);
        QCOMPARE(rig.Out.Lines.join(), printed);
        int64_t paused = 0;
        for (const uint32_t ms : rig.Clock.Pauses)
            paused += ms;
        QCOMPARE(paused, int64_t(250));
    }

    // The spot meter's long measuring pause needs the model, which the run learns first.
    void spotMeterMeasuresWithItsPause()
    {
        tRig rig;
        tSimFtdi ftdi(508, rig.Clock);
        QCOMPARE(rig.Run(ftdi, "measure --format csv"), ExitDone);
        QCOMPARE(rig.Clock.Pauses.back(), 2000u);
        QVERIFY2(rig.Out.Lines.value(1).contains(";cd/m²;ok;0"), rig.Out.Lines.value(1));
    }

    void failuresToConnect_data()
    {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no converter") << "none" << int(ExitNoMeter) << "no meter found";
        QTest::newRow("no such port")
            << "ENOENT" << int(ExitNoMeter) << "no meter found on /dev/ttyUSB7";
        QTest::newRow("port held by another program")
            << "EBUSY" << int(ExitNoMeter) << "/dev/ttyUSB7 is in use by another program";
        QTest::newRow("permission denied")
            << "EACCES" << int(ExitPermissionDenied)
            << "permission denied on /dev/ttyUSB7: add your user to the dialout group (sudo "
               "usermod -aG dialout $USER, then log in again), or install the quirrel2 package";
        QTest::newRow("silent meter")
            << "silent" << int(ExitMeterSilent) << "the meter does not answer";
        QTest::newRow("not a meter") << "stranger" << int(ExitNoMeter) << "not as a known meter";
    }
    void failuresToConnect()
    {
        QFETCH(QString, converter);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        tRig rig;
        std::unique_ptr<tFtdi> ftdi;
        if (converter.startsWith(u'E')) {
            const int error = converter == u"ENOENT"  ? ENOENT
                              : converter == u"EBUSY" ? EBUSY
                                                      : EACCES;
            ftdi = std::make_unique<tRefusingFtdi>(error);
        } else {
            auto scripted = std::make_unique<tScriptedFtdi>(rig.Clock);
            if (converter == u"none") scripted->OpenStatus = FT_DEVICE_NOT_FOUND;
            if (converter == u"stranger")
                scripted->Responder = [](const QByteArray&) -> QByteArray { return "HELLO\r\n"; };
            ftdi = std::move(scripted);
        }
        QCOMPARE(int(rig.Run(*ftdi, "measure --count 3 --format csv")), exitCode);
        QCOMPARE(rig.Messages.size(), 1);
        QVERIFY2(rig.Messages[0].contains(message), qPrintable(rig.Messages[0]));
        QVERIFY(rig.Out.Lines.isEmpty());
    }

    // "list" prints what the lister finds and opens no converter; none is no failure.
    void listsTheConverters_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("message");
        QTest::newRow("text, aligned, a dash for what is missing")
            << "list" << true
            << QByteArray("/dev/ttyUSB0   FT4XK2QZ  1-1.4  FT232R USB UART\n"
                          "/dev/ttyUSB10  -         -      Dual RS232, port A\n")
            << "";
        QTest::newRow("csv, comma") << "list --format csv --separator ," << true
                                    << QByteArray("path,serial,usb_path,description\n"
                                                  "/dev/ttyUSB0,FT4XK2QZ,1-1.4,FT232R USB UART\n"
                                                  "/dev/ttyUSB10,,,\"Dual RS232, port A\"\n")
                                    << "";
        QTest::newRow("none, text") << "list" << false << QByteArray()
                                    << "no FTDI USB-serial converter is plugged in";
        QTest::newRow("none, csv") << "list --format csv" << false
                                   << QByteArray("path;serial;usb_path;description\n") << "";
        QTest::newRow("none, json") << "list --format json" << false << QByteArray("[]\n") << "";
    }
    void listsTheConverters()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, present);
        QFETCH(QByteArray, printed);
        QFETCH(QString, message);
        tRig rig;
        rig.Converters = [present] {
            return present ? TwoConverters() : std::vector<tConverterInfo>();
        };
        tScriptedFtdi ftdi(rig.Clock);
        QCOMPARE(rig.Run(ftdi, arguments), ExitDone);
        QCOMPARE(rig.Out.Lines.join(), printed);
        QCOMPARE(rig.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(ftdi.Lines.isEmpty());
        QCOMPARE(ftdi.OpenHandle, -1);
    }

    // The JSON is one valid document a script reads back to the same converters.
    void listAsJsonReadsBack()
    {
        tRig rig;
        rig.Converters = TwoConverters;
        tScriptedFtdi ftdi(rig.Clock);
        QCOMPARE(rig.Run(ftdi, "list --format json"), ExitDone);
        const QByteArray printed = rig.Out.Lines.join();
        QCOMPARE(printed.count('\n'), 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(printed, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(doc.isArray());
        std::vector<tConverterInfo> read;
        for (const QJsonValue& v : doc.array()) {
            const QJsonObject o = v.toObject();
            QCOMPARE(o.keys(), (QStringList{"description", "path", "serial", "usb_path"}));
            read.push_back({o[QStringLiteral("path")].toString(),
                            o[QStringLiteral("serial")].toString(),
                            o[QStringLiteral("usb_path")].toString(),
                            o[QStringLiteral("description")].toString()});
        }
        QVERIFY(read == TwoConverters());
    }

    void listThatCannotBeWritten()
    {
        tRig rig;
        rig.Converters = TwoConverters;
        tScriptedFtdi ftdi(rig.Clock);
        tFullSink full;
        QCOMPARE(rig.Run(ftdi, "list", &full), ExitOutputFailed);
        QCOMPARE(rig.Messages, QStringList{"cannot write to standard output"});
    }

    // How messages name the converter: a converter chosen by serial number by that number,
    // with its device path once an open found it.
    void meterNamedInMessages_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("located");
        QTest::addColumn<QString>("where");
        QTest::newRow("serial, not found") << "serial:FT4XK2QZ" << "" << ""
                                           << "the converter with serial number FT4XK2QZ";
        QTest::newRow("serial, found")
            << "serial:FT4XK2QZ" << "/dev/ttyUSB1" << ""
            << "the converter with serial number FT4XK2QZ (/dev/ttyUSB1)";
        QTest::newRow("port") << "/dev/ttyUSB3" << "/dev/ttyUSB3" << "" << "/dev/ttyUSB3";
        QTest::newRow("auto") << "auto" << "" << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("nothing chosen, none plugged in") << "" << "" << "" << "";
    }
    void meterNamedInMessages()
    {
        QFETCH(QString, selection);
        QFETCH(QString, portName);
        QFETCH(QString, located);
        QFETCH(QString, where);
        QCOMPARE(MeterWhere(selection, portName, located), where);
    }
    void absentSerialNumberIsNamed()
    {
        QCOMPARE(OpenFailureMessage(tOpenFailure::NoDevice, MeterWhere("serial:FT4XK2QZ", "", "")),
                 QStringLiteral("no meter found on the converter with serial number FT4XK2QZ"));
    }

    // An error reply or an overload is a line of its own; silence ends the run with exit 3,
    // after the whole lines taken so far.
    void readingStates_data()
    {
        QTest::addColumn<QByteArrayList>("replies");
        QTest::addColumn<QByteArrayList>("states");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("error reply")
            << QByteArrayList{"PHOT 5 E0 LX\r\n", "ERR\r\n", "PHOT 6 E0 LX\r\n"}
            << QByteArrayList{"ok", "ERR", "ok"} << int(ExitDone);
        QTest::newRow("overload") << QByteArrayList{"PHOT OVL LX\r\n", "PHOT 32767 E0 LX\r\n",
                                                    "PHOT 6 E0 LX\r\n"}
                                  << QByteArrayList{"OVL", "OVL", "ok"} << int(ExitDone);
        QTest::newRow("silent after two") << QByteArrayList{"PHOT 5 E0 LX\r\n", "PHOT 6 E0 LX\r\n"}
                                          << QByteArrayList{"ok", "ok"} << int(ExitMeterSilent);
        QTest::newRow("a line cut short") << QByteArrayList{"PHOT 5 E0 LX\r\n", "PHOT 6"}
                                          << QByteArrayList{"ok"} << int(ExitMeterSilent);
    }
    void readingStates()
    {
        QFETCH(QByteArrayList, replies);
        QFETCH(QByteArrayList, states);
        QFETCH(int, exitCode);
        tRig rig;
        tScriptedFtdi ftdi(rig.Clock);
        AnswerMeasures(ftdi, replies);
        QCOMPARE(int(rig.Run(ftdi, "measure --count 3 --interval 0 --format csv")), exitCode);
        QCOMPARE(States(rig.Out.Lines), states);
        for (const QByteArray& line : rig.Out.Lines)
            QVERIFY(line.endsWith('\n'));
        QCOMPARE(rig.Messages.isEmpty(), exitCode == ExitDone);
    }

    // 1,000 readings at 1 s: each starts on its own second, however long the readings take,
    // and the run ends one reading's time after the last second began.
    void longRunDoesNotDrift()
    {
        tRig rig;
        tSimFtdi ftdi(502, rig.Clock);
        const int64_t before = rig.Clock.Now;
        QCOMPARE(rig.Run(ftdi, "measure --count 1000 --interval 1 --format csv"), ExitDone);
        const QList<int64_t> offsets = rig.StampOffsets();
        QCOMPARE(offsets.size(), 1000);
        for (int k = 0; k < offsets.size(); ++k)
            QCOMPARE(offsets[k], int64_t(k) * 1000);
        const int64_t identifyMs = 250, readingMs = 100;
        const int64_t runMs = rig.Clock.Now - before - identifyMs;
        QVERIFY2(runMs >= 999000 && runMs <= 999000 + readingMs,
                 qPrintable(QString::number(runMs)));
        QVERIFY(!rig.Out.Lines.join().contains(",1\n"));
    }

    // A reading that overruns makes the next ones start at once, marked late, until the run
    // is back on its own pace.
    void lateReadingsCatchUp()
    {
        tRig rig;
        tScriptedFtdi ftdi(rig.Clock);
        AnswerMeasures(ftdi, QByteArrayList(5, "PHOT 5 E0 LX\r\n"));
        auto inner = ftdi.Responder;
        auto measured = std::make_shared<int>(0);
        ftdi.Responder = [&, inner, measured](const QByteArray& line) {
            if (line == "MEASURE:PHOT?" && ++*measured == 2) rig.Clock.Advance(2400);
            return inner(line);
        };
        QCOMPARE(rig.Run(ftdi, "measure --count 5 --interval 1 --format csv"), ExitDone);
        QCOMPARE(rig.StampOffsets(), (QList<int64_t>{0, 1000, 3500, 3600, 4000}));
        QByteArrayList late;
        for (const QByteArray& line : rig.Out.Lines.mid(1))
            late << line.trimmed().right(1);
        QCOMPARE(late, (QByteArrayList{"0", "0", "1", "1", "0"}));
    }

    // A reading is late only when it starts well after its due time: the moments the system
    // takes to run the program again (the first reading was marked late on a loaded machine)
    // are not lateness.
    void lateness_data()
    {
        QTest::addColumn<int64_t>("intervalMs");
        QTest::addColumn<int64_t>("k");
        QTest::addColumn<int64_t>("startedMs");
        QTest::addColumn<bool>("late");
        QTest::newRow("first, a moment after the start")
            << int64_t(1000) << int64_t(0) << int64_t(3) << false;
        QTest::newRow("a tenth of the interval after")
            << int64_t(1000) << int64_t(2) << int64_t(2100) << false;
        QTest::newRow("more than a tenth after")
            << int64_t(1000) << int64_t(2) << int64_t(2101) << true;
        QTest::newRow("back to back, long after")
            << int64_t(0) << int64_t(5) << int64_t(9000) << false;
    }
    void lateness()
    {
        QFETCH(int64_t, intervalMs);
        QFETCH(int64_t, k);
        QFETCH(int64_t, startedMs);
        QFETCH(bool, late);
        QCOMPARE(tSchedule(0, intervalMs).IsLate(k, startedMs), late);
    }

    // A stop during a reading lets that reading finish and be written; a stop while waiting
    // ends the run at once. Either way the exit code is 0.
    void stopEndsTheRunAfterTheReading_data()
    {
        QTest::addColumn<bool>("duringReading");
        QTest::newRow("during a reading") << true;
        QTest::newRow("while waiting") << false;
    }
    void stopEndsTheRunAfterTheReading()
    {
        QFETCH(bool, duringReading);
        tRig rig;
        tSimFtdi ftdi(502, rig.Clock);
        // Runs inside each pause, between a command and its reply: with the header and two
        // readings written, the third reading is under way.
        rig.Clock.DuringPause = [&](uint32_t) {
            if (duringReading && rig.Out.Lines.size() == 3) rig.Stop.Stop = true;
        };
        if (!duringReading) {
            tCapture* out = &rig.Out;
            struct tStopAfter : tLineSink {
                tCapture* Inner;
                tTestStop* Stop;
                bool Write(const QByteArray& l) override
                {
                    Inner->Write(l);
                    if (Inner->Lines.size() == 4) Stop->Stop = true; // header and 3 readings
                    return true;
                }
                bool Fresh() const override { return Inner->Fresh(); }
            } sink;
            sink.Inner = out;
            sink.Stop = &rig.Stop;
            QCOMPARE(rig.Run(ftdi, "measure --forever --interval 60 --format csv", &sink),
                     ExitDone);
        } else {
            QCOMPARE(rig.Run(ftdi, "measure --forever --interval 60 --format csv"), ExitDone);
        }
        QCOMPARE(rig.Out.Lines.size(), 4);
        QCOMPARE(States(rig.Out.Lines), (QByteArrayList{"ok", "ok", "ok"}));
        QVERIFY(rig.Messages.isEmpty());
    }

    // An interval shorter than the model's fastest reading is refused before anything is
    // written or measured, with that rate named; the fastest itself and 0 are kept. Without
    // --interval the pace is one the meter keeps.
    void intervalAgainstTheMeter_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("interval"); // empty: not given
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("spacingMs");   // of the two readings' stamps; -1: not looked at
        const QString orbitel = QStringLiteral(
            "--interval %1 is shorter than the fastest reading of the ORBITEL 7718 C / USB, one "
            "every 0.15 s: give 0.15 or more, or 0 for back to back");
        QTest::newRow("below a millisecond")
            << 502 << "0.0001" << int(ExitBadArguments) << orbitel.arg("0.0001") << -1;
        QTest::newRow("a millisecond short")
            << 502 << "0.149" << int(ExitBadArguments) << orbitel.arg("0.149") << -1;
        QTest::newRow("the fastest") << 502 << "0.15" << int(ExitDone) << "" << 150;
        QTest::newRow("back to back") << 502 << "0" << int(ExitDone) << "" << -1;
        QTest::newRow("default") << 502 << "" << int(ExitDone) << "" << 1000;
        QTest::newRow("the spot meter's pace")
            << 508 << "2" << int(ExitBadArguments)
            << "--interval 2 is shorter than the fastest reading of the ZENTA-SPOT 2 USB, one "
               "every 2.05 s: give 2.05 or more, or 0 for back to back"
            << -1;
        QTest::newRow("the spot meter's fastest") << 508 << "2.05" << int(ExitDone) << "" << 2050;
        QTest::newRow("the spot meter's default") << 508 << "" << int(ExitDone) << "" << 2050;
    }
    void intervalAgainstTheMeter()
    {
        QFETCH(int, model);
        QFETCH(QString, interval);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(int, spacingMs);
        tRig rig;
        tSimFtdi ftdi(model, rig.Clock);
        QString arguments = QStringLiteral("measure --count 2 --format csv");
        if (!interval.isEmpty()) arguments += " --interval " + interval;
        QCOMPARE(int(rig.Run(ftdi, arguments)), exitCode);
        QCOMPARE(rig.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        if (exitCode != ExitDone) {
            QVERIFY(rig.Out.Lines.isEmpty());
            QVERIFY(!rig.Clock.Pauses.empty());
            QCOMPARE(rig.Clock.Pauses.back(), 100u); // the identification's, no reading's
            return;
        }
        QCOMPARE(States(rig.Out.Lines), (QByteArrayList{"ok", "ok"}));
        QVERIFY(!rig.Out.Lines.join().contains(",1\n")); // none late
        if (spacingMs >= 0) QCOMPARE(rig.StampOffsets().value(1), int64_t(spacingMs));
    }

    // A switch-over run on a ramp: readings back to back, a mark line at each mark's own
    // moment among them, and at the end the times and verdicts as SwitchOver() gives them
    // (50 % at 4 s within 5 s; 100 % at 61 s, over the 60 s), with the exit code they make.
    void switchOverOnARamp_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QList<int64_t>>("marks"); // ms from the cut
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("end"); // the last lines; STAMP: a time, MARK: the mark's
        const QString run = QStringLiteral("switchover --duration 65 --required 10");
        QTest::newRow("text, a mark at the cut")
            << run << QList<int64_t>{0} << int(ExitCheckFailed)
            << QStringList{"STAMP result: 10 lx required (EN 1838), mark MARK; 50 % after 4 s: "
                           "met (limit 5 s); 100 % after 61 s: failed (limit 60 s); time "
                           "resolution 0.1 s"};
        QTest::newRow("csv")
            << run + " --format csv" << QList<int64_t>{0} << int(ExitCheckFailed)
            << QStringList{"# result: switch-over", "# mark: MARK", "# required_lx: 10",
                           "# limits: EN 1838",     "# half_within_s: 5", "# full_within_s: 60",
                           "# half_s: 4",           "# half_met: yes",    "# full_s: 61",
                           "# full_met: no",        "# resolution_s: 0.1"};
        QTest::newRow("json")
            << run + " --format json" << QList<int64_t>{0} << int(ExitCheckFailed)
            << QStringList{"{\"time\":\"STAMP\",\"state\":\"result\",\"mark\":\"MARK\","
                           "\"required_lx\":10,\"limits\":\"EN 1838\",\"half_within_s\":5,"
                           "\"full_within_s\":60,\"half_s\":4,\"half_met\":true,\"full_s\":61,"
                           "\"full_met\":false,\"resolution_s\":0.1}"};
        QTest::newRow("a longer full time given")
            << run + " --full-within 70" << QList<int64_t>{0} << int(ExitDone)
            << QStringList{"STAMP result: 10 lx required (command line), mark MARK; 50 % after "
                           "4 s: met (limit 5 s); 100 % after 61 s: met (limit 70 s); time "
                           "resolution 0.1 s"};
        // The mark comes during a reading: its line follows that reading, with its own time,
        // and the times count from it.
        QTest::newRow("a mark during a reading")
            << run << QList<int64_t>{50} << int(ExitCheckFailed)
            << QStringList{"STAMP result: 10 lx required (EN 1838), mark MARK; 50 % after "
                           "3.95 s: met (limit 5 s); 100 % after 60.95 s: failed (limit 60 s); "
                           "time resolution 0.1 s"};
        QTest::newRow("a second mark replaces the first")
            << run << QList<int64_t>{-1500, 0} << int(ExitCheckFailed)
            << QStringList{"STAMP result: 10 lx required (EN 1838), mark MARK; 50 % after 4 s: "
                           "met (limit 5 s); 100 % after 61 s: failed (limit 60 s); time "
                           "resolution 0.1 s"};
        QTest::newRow("no mark") << run << QList<int64_t>{} << int(ExitNoVerdict)
                                 << QStringList{"STAMP result: 10 lx required (EN 1838); no "
                                                "mark: no verdict"};
        QTest::newRow("ended before the minute")
            << "switchover --duration 30 --required 10" << QList<int64_t>{0} << int(ExitNoVerdict)
            << QStringList{"STAMP result: 10 lx required (EN 1838), mark MARK; 50 % after 4 s: "
                           "met (limit 5 s); 100 % not reached: no verdict yet (limit 60 s); "
                           "time resolution 0.1 s"};
        QTest::newRow("not judged without --required")
            << "switchover --count 700" << QList<int64_t>{0} << int(ExitDone) << QStringList{};
    }
    void switchOverOnARamp()
    {
        QFETCH(QString, arguments);
        QFETCH(QList<int64_t>, marks);
        QFETCH(int, exitCode);
        QFETCH(QStringList, end);
        tRig rig;
        tScriptedFtdi ftdi(rig.Clock);
        // The run starts after the identification's 250 ms, a reading every 100 ms (the
        // meter's pause): the cut falls on the 21st reading.
        const int64_t cut = 250 + 20 * 100;
        AnswerRamp(ftdi, rig.Clock, cut);
        for (const int64_t m : marks)
            rig.Marks.At.push_back(cut + m);
        QCOMPARE(int(rig.Run(ftdi, arguments)), exitCode);
        QVERIFY2(rig.Messages.isEmpty(), qPrintable(rig.Messages.join(u'\n')));

        const QByteArray all = rig.Out.Lines.join();
        QVERIFY(all.endsWith('\n'));
        QStringList lines = QString::fromUtf8(all.chopped(1)).split(u'\n');
        const bool csv = arguments.contains(u"csv"), json = arguments.contains(u"json");
        if (csv) QCOMPARE(lines.takeFirst(), QStringLiteral("time;value;unit;state;late"));
        QVERIFY(lines.size() >= end.size());
        const QStringList tail = lines.mid(lines.size() - end.size());
        lines = lines.mid(0, lines.size() - end.size());

        // Every record before the result: readings 100 ms apart, asked back to back, and the
        // marks at their own moments, in the order of time.
        QStringList markStamps, previous;
        int64_t readings = 0;
        for (const QString& l : lines) {
            QString stamp, state;
            if (json) {
                const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
                stamp = o.value("time").toString();
                state = o.value("state").toString();
            } else {
                stamp = l.left(29);
                state = csv ? l.section(u';', 3, 3) : l.mid(30) == u"mark" ? "mark" : "ok";
            }
            if (!previous.isEmpty()) QVERIFY2(previous.last() <= stamp, qPrintable(l));
            previous << stamp;
            if (state == u"mark") {
                markStamps << stamp;
                continue;
            }
            QCOMPARE(state, QStringLiteral("ok"));
            QCOMPARE(stamp, StampAt(250 + readings++ * 100));
        }
        QStringList expectedMarks;
        for (const int64_t m : marks)
            expectedMarks << StampAt(cut + m);
        QCOMPARE(markStamps, expectedMarks);

        for (int i = 0; i < end.size(); ++i) {
            QString pattern = QRegularExpression::escape(end[i]);
            pattern.replace(QStringLiteral("STAMP"), QStringLiteral("[-0-9T:.+]{29}"));
            if (!marks.isEmpty())
                pattern.replace(QStringLiteral("MARK"),
                                QRegularExpression::escape(StampAt(cut + marks.last())));
            QVERIFY2(QRegularExpression("^" + pattern + "$").match(tail[i]).hasMatch(),
                     qPrintable(tail[i]));
        }
    }

    // A luminance meter logs and marks but is not judged; a meter that stops answering ends
    // the run with 3, after the result of what was read.
    void switchOverEnds_data()
    {
        QTest::addColumn<int>("model"); // 0: a scripted 502 that answers three readings
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("luminance meter, judged")
            << 504 << "switchover --required 1 --count 3" << int(ExitBadArguments) << 0
            << "the ZENTA-Monitor measures luminance: a switch-over check with --required needs "
               "an illuminance meter";
        QTest::newRow("luminance meter, logging") << 504 << "switchover --count 3" << int(ExitDone)
                                                  << 3 << "";
        QTest::newRow("meter falls silent")
            << 0 << "switchover --required 1" << int(ExitMeterSilent) << 4
            << "the meter stopped answering (/dev/ttyUSB7)";
    }
    void switchOverEnds()
    {
        QFETCH(int, model);
        QFETCH(QString, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, lines);
        QFETCH(QString, message);
        tRig rig;
        std::unique_ptr<tFtdi> ftdi;
        if (model) {
            ftdi = std::make_unique<tSimFtdi>(model, rig.Clock);
        } else {
            auto scripted = std::make_unique<tScriptedFtdi>(rig.Clock);
            AnswerMeasures(*scripted, QByteArrayList(3, "PHOT 5 E0 LX\r\n"));
            ftdi = std::move(scripted);
        }
        QCOMPARE(int(rig.Run(*ftdi, arguments)), exitCode);
        QCOMPARE(rig.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(rig.Out.Lines.size(), lines);
        if (!model)
            QVERIFY2(rig.Out.Lines.last().endsWith(" result: 1 lx required (EN 1838); no mark: no "
                                                   "verdict\n"),
                     rig.Out.Lines.last());
    }

    // The live marks: SIGUSR1 and a line on the watched input each post a mark stamped with
    // the moment it came, on the run's clock.
    void liveMarksFromASignalAndALine()
    {
        int input[2];
        QCOMPARE(pipe(input), 0);
        tLiveMarks marks;
        marks.Install(input[0]);
        QVERIFY(marks.Fd() >= 0);
        QVERIFY(marks.Take(1000).empty());

        QCOMPARE(raise(SIGUSR1), 0); // the handler has run when raise returns
        std::vector<int64_t> taken = marks.Take(1000);
        QCOMPARE(taken.size(), size_t(1));
        QVERIFY2(taken[0] <= 1000 && taken[0] > 1000 - 5000, qPrintable(QString::number(taken[0])));

        QCOMPARE(write(input[1], "mark\n\n", 6), ssize_t(6)); // "mark" and a bare Enter
        for (size_t seen = 0; seen < 2;) {
            pollfd p{marks.Fd(), POLLIN, 0};
            QVERIFY2(poll(&p, 1, 10000) == 1, "no mark from the input's lines");
            const std::vector<int64_t> more = marks.Take(50000);
            for (const int64_t m : more)
                QVERIFY2(m <= 50000 && m > 50000 - 5000, qPrintable(QString::number(m)));
            seen += more.size();
            QVERIFY(seen <= 2);
        }
        ::close(input[1]); // the watching thread ends with its input
    }

    void memoryOfTheSpotMeter()
    {
        tRig rig;
        tSimFtdi ftdi(508, rig.Clock);
        for (int b = 0; b < 10; ++b)
            ftdi.Meter().SetBank(b, {});
        ftdi.Meter().FillBank(0, 2);
        ftdi.Meter().FillBank(3, 1);
        QCOMPARE(rig.Run(ftdi, "memory read --all-banks --format csv"), ExitDone);
        QCOMPARE(rig.Out.Lines.size(), 4);
        QCOMPARE(rig.Out.Lines[0], QByteArray("bank;number;value;unit\n"));
        QVERIFY(rig.Out.Lines[1].startsWith("0;1;"));
        QVERIFY(rig.Out.Lines[2].startsWith("0;2;"));
        QVERIFY(rig.Out.Lines[3].startsWith("3;1;"));
        QVERIFY(rig.Out.Lines[3].endsWith(";cd/m²\n"));

        QCOMPARE(rig.Run(ftdi, "memory clear --bank 3 --yes"), ExitDone);
        QVERIFY(ftdi.Meter().Bank(3).empty());
        QCOMPARE(ftdi.Meter().Bank(0).size(), size_t(2));
    }

    // Banks exist on the spot meter alone; the others would only answer "ERR".
    void noBanksOnTheOtherModels_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::newRow("read") << "memory read --bank 2";
        QTest::newRow("clear") << "memory clear --bank 2 --yes";
    }
    void noBanksOnTheOtherModels()
    {
        QFETCH(QString, arguments);
        tRig rig;
        tSimFtdi ftdi(503, rig.Clock);
        ftdi.Meter().FillBank(0, 2);
        QCOMPARE(rig.Run(ftdi, arguments), ExitBadArguments);
        QVERIFY2(rig.Messages.value(0).contains("ORBITEL 7718 B / USB has one memory"),
                 qPrintable(rig.Messages.value(0)));
        QCOMPARE(ftdi.Meter().Bank(0).size(), size_t(2));
    }

    void unitOfTheOtherQuantityIsRefused()
    {
        tRig rig;
        tSimFtdi ftdi(504, rig.Clock);
        QCOMPARE(rig.Run(ftdi, "unit lx"), ExitBadArguments);
        QCOMPARE(rig.Messages.value(0),
                 QStringLiteral("the ZENTA-Monitor measures luminance: use cd or fl"));
        QCOMPARE(rig.Run(ftdi, "unit fl"), ExitDone);
        QCOMPARE(int(ftdi.Meter().Unit()), int(UnitFootlambert));
    }

    // --output appends: a log that goes on gets no second header, and every line is whole.
    void outputFileAppends_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("headers");
        QTest::newRow("new file") << QByteArray() << 1;
        QTest::newRow("log that goes on")
            << QByteArray("time;value;unit;state;late\n2026-01-01T00:00:00.000+00:00;5;lx;ok;0\n")
            << 1;
    }
    void outputFileAppends()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, headers);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        tFdSink sink;
        QString error;
        QVERIFY2(sink.OpenFile(path, error), qPrintable(error));
        tRig rig;
        tSimFtdi ftdi(502, rig.Clock);
        QCOMPARE(rig.Run(ftdi, "measure --count 3 --interval 0 --format csv", &sink), ExitDone);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY(all.startsWith(before));
        QVERIFY(all.endsWith('\n'));
        QCOMPARE(int(all.count("time;value")), headers);
        QCOMPARE(int(all.count('\n')), int(before.count('\n')) + (before.isEmpty() ? 4 : 3));
    }
};

QTEST_GUILESS_MAIN(tCliRunTest)
#include "test_clirun.moc"
