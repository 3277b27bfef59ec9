// The built quirrel2-cli as a script runs it: every command on the built-in simulated meter
// and on the pseudo-terminal one (the real serial backend), exit codes, and SIGINT or SIGTERM
// in the middle of a run. This test waits on the real clock: a few seconds.
#include "tools/metersimprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

// tResult holds one finished run of the program, split up for checking.
struct tResult {
    // This is -1 when the process did not exit normally, for example after being killed on
    // timeout.
    int ExitCode = -1;
    QStringList Lines; // standard output, each without its LF
    QString Errors;
    bool WholeLines = true; // every byte of standard output belongs to a line ending in LF
};

// Environment copies the test's own environment but controls QUIRREL2_METER. The variable is
// always removed, so a value set in the calling shell cannot change a run, and it is set only when
// meter is non-empty.
QProcessEnvironment Environment(const QString& meter)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUIRREL2_METER"));
    if (!meter.isEmpty()) env.insert(QStringLiteral("QUIRREL2_METER"), meter);
    return env;
}

// Split cuts standard output at each LF and drops the piece after the last one. For "a\nb\n" that
// gives ["a", "b"], and for empty output it gives no lines. A trailing partial line is dropped
// too, but WholeLines then records false, so the loss is still caught.
tResult Split(int exitCode, const QByteArray& out, const QByteArray& err)
{
    tResult r;
    r.ExitCode = exitCode;
    // Standard error is decoded in the local 8-bit encoding, while standard output is decoded as
    // UTF-8.
    r.Errors = QString::fromLocal8Bit(err);
    r.WholeLines = out.isEmpty() || out.endsWith('\n');
    for (const QByteArray& line : out.split('\n'))
        r.Lines << QString::fromUtf8(line);
    r.Lines.removeLast(); // after the last LF
    return r;
}

// Run starts the program at the path in QUIRREL2_CLI and waits up to 60 s. A run still going then
// is killed, which gives a crash status, so ExitCode becomes -1 and the exit-code check fails
// instead of the test hanging.
tResult Run(const QStringList& arguments, const QString& meter = QString())
{
    QProcess p;
    p.setProcessEnvironment(Environment(meter));
    p.start(QStringLiteral(QUIRREL2_CLI), arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return Split(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                 p.readAllStandardOutput(), p.readAllStandardError());
}

// kStamp matches a local time with milliseconds and a numeric offset, such as
// 2026-03-04T06:06:07.089+01:00.
const QString kStamp =
    QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d");

// The pattern is wrapped in ^(?:…)$, so the whole line must match and '|' alternatives cover whole
// lines. STAMP is replaced in a copy of the pattern.
bool Matches(const QString& pattern, const QString& text)
{
    return QRegularExpression(QStringLiteral("^(?:%1)$")
                                  .arg(QString(pattern).replace(QStringLiteral("STAMP"), kStamp)))
        .match(text)
        .hasMatch();
}

} // namespace

class tCliProgramTest : public QObject {
    Q_OBJECT
private slots:
    // Each row holds the arguments, the meter selection, the exit code, and how many stdout lines
    // to expect (-1 skips the count). It also holds a pattern every line must match, with header
    // and data lines joined by '|', and text that stderr must contain; an empty message means
    // stderr must be empty.
    void onTheBuiltInMeter_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("meter"); // QUIRREL2_METER
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("line"); // the pattern of every data line; STAMP: a time
        QTest::addColumn<QString>("message");
        QTest::newRow("identify")
            << QStringList{"--sim", "502", "identify"} << "" << 0 << 3
            << "model: ORBITEL 7718 C / USB \\(502\\)|identification: KESTROM ORBITEL 7718 C / "
               "USB,502|version: VER .+"
            << "";
        // The meter comes from QUIRREL2_METER as "sim:" plus a model code, and the JSON identity
        // is a single line.
        QTest::newRow("identify, meter from the environment")
            << QStringList{"identify", "--format", "json"} << "sim:504" << 0 << 1
            << "\\{\"model\":\"ZENTA-Monitor\",\"code\":504,.*\\}"
            << "";
        // --count 3 gives the header plus three readings, four lines in all; --interval 0 reads as
        // fast as the meter allows.
        QTest::newRow("measure csv")
            << QStringList{"--sim",      "502", "measure",  "--count", "3",
                           "--interval", "0",   "--format", "csv"}
            << "" << 0 << 4 << "time;value;unit;state;late|STAMP;\\d+(\\.\\d+)?;lx;ok;0"
            << "";
        // Options come after the command, --sim included, and without --count a single reading is
        // written. The factor 0.001 scales that reading to below 1.
        QTest::newRow("measure text, weighted")
            << QStringList{"measure", "--factor", "0.001", "--sim", "503"} << "" << 0 << 1
            << "STAMP 0\\.\\d+ lx"
            << "";
        // A read of the whole memory gives the header plus five stored readings, each with an
        // empty bank field.
        QTest::newRow("memory read")
            << QStringList{"--sim", "502", "memory", "read", "--format", "csv"} << "" << 0 << 6
            << "bank;number;value;unit|;[1-5];\\d+(\\.\\d+)?;lx"
            << "";
        QTest::newRow("memory read, one bank")
            << QStringList{"--sim", "508", "memory", "read", "--bank", "4"} << "" << 0 << 3
            << "bank 4 [1-3] \\d+(\\.\\d+)? cd/m²"
            << "";
        // Commands that only change the meter write nothing to standard output when they succeed.
        QTest::newRow("memory clear")
            << QStringList{"--sim", "502", "memory", "clear", "--yes"} << "" << 0 << 0 << ""
            << "";
        QTest::newRow("unit") << QStringList{"--sim", "508", "unit", "fl"} << "" << 0 << 0 << ""
                              << "";
        QTest::newRow("range") << QStringList{"--sim", "503", "range", "4"} << "" << 0 << 0 << ""
                               << "";
        // Exit code 4 covers the usage errors in these rows, 2 means no meter was found, and 1
        // means output could not be opened or written.
        QTest::newRow("unit of the other quantity")
            << QStringList{"--sim", "502", "unit", "cd"} << "" << 4 << 0 << ""
            << "measures illuminance: use lx or fc";
        QTest::newRow("bad argument")
            << QStringList{"--sim", "502", "measure", "--count", "0"} << "" << 4 << 0 << ""
            << "--count needs";
        QTest::newRow("clear without --yes")
            << QStringList{"--sim", "502", "memory", "clear"} << "" << 4 << 0 << ""
            << "add --yes to confirm";
        QTest::newRow("unknown selection") << QStringList{"identify"} << "sim:999" << 4 << 0 << ""
                                           << "QUIRREL2_METER=sim:999 is not a known";
        QTest::newRow("no meter") << QStringList{"--port", "/nonexistent/ttyUSB9", "identify"} << ""
                                  << 2 << 0 << ""
                                  << "no meter found on /nonexistent/ttyUSB9";
        QTest::newRow("output file refused")
            << QStringList{"--sim", "502", "measure", "--output", "/nonexistent/log"} << "" << 1
            << 0 << ""
            << "cannot open /nonexistent/log";
        // /dev/full opens but refuses every write, which makes a different failure from the path
        // that cannot be opened.
        QTest::newRow("output file full")
            << QStringList{"--sim", "502", "measure", "--output", "/dev/full"} << "" << 1 << 0
            << ""
            << "cannot write to /dev/full";
        QTest::newRow("interval below the fastest reading")
            << QStringList{"--sim", "502", "measure", "--interval", "0.0001"} << "" << 4 << 0
            << ""
            << "--interval 0.0001 is shorter than the fastest reading of the ORBITEL 7718 C / "
               "USB, one every 0.15 s";
        // Help must exit with 0 and leave stderr empty; its length and content are not checked.
        QTest::newRow("help") << QStringList{"--help"} << "" << 0 << -1 << ".*"
                              << "";
    }
    void onTheBuiltInMeter()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, meter);
        QFETCH(int, exitCode);
        QFETCH(int, lines);
        QFETCH(QString, line);
        QFETCH(QString, message);
        const tResult r = Run(arguments, meter);
        // The exit code is checked first, with stderr in the failure message, because the later
        // checks mean little after a failed run.
        QVERIFY2(r.ExitCode == exitCode,
                 qPrintable(QStringLiteral("%1: %2").arg(r.ExitCode).arg(r.Errors)));
        QVERIFY(r.WholeLines);
        if (lines >= 0) QCOMPARE(r.Lines.size(), lines);
        for (const QString& l : r.Lines)
            QVERIFY2(Matches(line, l), qPrintable(l));
        if (message.isEmpty())
            QCOMPARE(r.Errors, QString());
        else
            QVERIFY2(r.Errors.contains(message), qPrintable(r.Errors));
    }

    // Standard output that cannot take the lines ends the run with 1, as the manual says.
    void unwritableStandardOutput()
    {
        if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
        QProcess p;
        p.setProcessEnvironment(Environment(QString()));
        // Every write the program makes to standard output fails, while stderr can still be read.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(QUIRREL2_CLI),
                {"--sim", "502", "measure", "--count", "3", "--interval", "0"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("cannot write to standard output"));
    }

    // Through the real serial backend; the meter keeps what one run set for the next.
    void onAPseudoTerminal()
    {
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
        // If the simulator cannot be started, the test is skipped with the reason left in error
        // rather than failed.
        tMeterSimProcess sim;
        QString error;
        // Model 503 with four stored readings; the memory read below expects exactly those four
        // lines.
        if (!sim.Start(QStringLiteral(QUIRREL2_METERSIM),
                       {QStringLiteral("--model"), QStringLiteral("503"),
                        QStringLiteral("--memory"), QStringLiteral("4")},
                       error))
            QSKIP(qPrintable(error));
        const QStringList port = {QStringLiteral("--port"), sim.Path};

        // Each Run is a separate process opening the port, so settings reach later runs only
        // because the simulator keeps them.
        tResult r = Run(port + QStringList{"identify"});
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Lines.value(0), QStringLiteral("model: ORBITEL 7718 B / USB (503)"));

        // The unit set to fc in this run must show up in the next run's JSON readings.
        QCOMPARE(Run(port + QStringList{"unit", "fc"}).ExitCode, 0);
        QCOMPARE(Run(port + QStringList{"range", "auto"}).ExitCode, 0);
        // Here the port is chosen through QUIRREL2_METER with the pseudo-terminal's path, instead
        // of --port.
        r = Run(QStringList{"measure", "--count", "2", "--interval", "0", "--format", "json"},
                sim.Path);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Lines.size(), 2);
        for (const QString& l : r.Lines)
            QVERIFY2(Matches("\\{\"time\":\"STAMP\",\"value\":[\\d.]+,\"unit\":\"fc\",\"state\":"
                             "\"ok\",\"late\":false\\}",
                             l),
                     qPrintable(l));

        r = Run(port + QStringList{"memory", "read"});
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Lines.size(), 4);
        // The stored readings print in lx even after the unit was set to fc.
        QVERIFY2(Matches("[1-4] [\\d.]+ lx", r.Lines[0]), qPrintable(r.Lines[0]));
        QCOMPARE(Run(port + QStringList{"memory", "clear", "--yes"}).ExitCode, 0);
        // After the clear, a CSV read gives only the header line and writes nothing to stderr.
        r = Run(port + QStringList{"memory", "read", "--format", "csv"});
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(r.Lines, QStringList{"bank;number;value;unit"});
        QCOMPARE(r.Errors, QString());
    }

    // A signal in the middle of an endless run: the lines so far are whole, the exit code 0.
    void signalEndsTheRun_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toFile");
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT, output file") << int(SIGINT) << true;
    }
    // The run is endless (--forever), so it stops only on the signal. For the file rows the lines
    // are counted in the log, and standard output must stay empty.
    void signalEndsTheRun()
    {
        QFETCH(int, signal);
        QFETCH(bool, toFile);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.csv"));
        QStringList arguments = {"--sim",      "502", "measure",  "--forever",
                                 "--interval", "0",   "--format", "csv"};
        if (toFile) arguments << QStringLiteral("--output") << log;
        QProcess p;
        p.setProcessEnvironment(Environment(QString()));
        p.start(QStringLiteral(QUIRREL2_CLI), arguments);
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // readAllStandardOutput drains the buffer, so output gathers in out across polls. The file
        // is re-read on each poll and counts 0 while it cannot be opened yet.
        const auto lines = [&] {
            if (!toFile) {
                out += p.readAllStandardOutput();
                return out.count('\n');
            }
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : qsizetype(0);
        };
        // QTRY processes events while it polls, which lets the QProcess buffers fill.
        QTRY_VERIFY_WITH_TIMEOUT(lines() >= 4, 20000); // the header and three readings
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(10000));
        // A normal exit with code 0 shows the program caught the signal and ended on its own.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        out += p.readAllStandardOutput();
        if (toFile) {
            QCOMPARE(out, QByteArray());
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            out = f.readAll();
        }
        // The exit code passed here only fills the struct; the real one was checked above.
        const tResult r = Split(0, out, p.readAllStandardError());
        QVERIFY(r.WholeLines);
        QCOMPARE(r.Errors, QString());
        QVERIFY(r.Lines.size() >= 4);
        QCOMPARE(r.Lines[0], QStringLiteral("time;value;unit;state;late"));
        for (const QString& l : r.Lines.mid(1))
            QVERIFY2(Matches("STAMP;\\d+(\\.\\d+)?;lx;ok;0", l), qPrintable(l));
    }

    // A switch-over run of the built program: a line on its standard input and SIGUSR1 each
    // write a mark among the readings; SIGINT ends it with the check. The built-in meter's
    // room stays lit, so the required 1 lx is there at once after the mark: met, exit 0.
    void switchOverMarksFromALineAndASignal()
    {
        QProcess p;
        p.setProcessEnvironment(Environment(QString()));
        p.start(QStringLiteral(QUIRREL2_CLI),
                {"--sim", "502", "switchover", "--required", "1", "--format", "csv"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // count gathers standard output into out and counts a substring over everything read so
        // far.
        const auto count = [&](const char* what) {
            out += p.readAllStandardOutput();
            return out.count(what);
        };
        // The test waits for the header and two readings so that the first mark falls among
        // readings.
        QTRY_VERIFY_WITH_TIMEOUT(count("\n") >= 3, 20000); // the header and two readings
        // "mark\n" is 5 bytes on the program's standard input.
        QCOMPARE(p.write("mark\n"), qint64(5));
        // Waiting for the first mark before sending SIGUSR1 keeps the two marks apart, so each can
        // be counted.
        QTRY_VERIFY_WITH_TIMEOUT(count(";mark;") == 1, 20000);
        ::kill(pid_t(p.processId()), SIGUSR1);
        QTRY_VERIFY_WITH_TIMEOUT(count(";mark;") == 2, 20000);
        // Three more lines must come after the second mark before SIGINT ends the run and the
        // check is written.
        const qsizetype before = count("\n");
        QTRY_VERIFY_WITH_TIMEOUT(count("\n") >= before + 3, 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        out += p.readAllStandardOutput();
        const tResult r = Split(p.exitCode(), out, p.readAllStandardError());
        QVERIFY2(r.ExitCode == 0,
                 qPrintable(QStringLiteral("%1: %2").arg(r.ExitCode).arg(r.Errors)));
        QVERIFY(r.WholeLines);
        QCOMPARE(r.Errors, QString());
        QCOMPARE(r.Lines.value(0), QStringLiteral("time;value;unit;state;late"));
        int marks = 0, readings = 0;
        QStringList comments;
        // A mark or reading seen after any '#' line fails, so the result's comment lines must all
        // come last.
        for (const QString& l : r.Lines.mid(1)) {
            if (l.startsWith(u'#')) {
                comments << l;
            } else if (Matches("STAMP;;;mark;0", l)) {
                QVERIFY(comments.isEmpty());
                ++marks;
            } else {
                QVERIFY2(Matches("STAMP;\\d+(\\.\\d+)?;lx;ok;0", l), qPrintable(l));
                QVERIFY(comments.isEmpty());
                ++readings;
            }
        }
        // There are exactly two marks: one from the stdin line and one from SIGUSR1.
        QCOMPARE(marks, 2);
        QVERIFY(readings >= 4);
        // The first reading after the mark has it: within one reading's time.
        QVERIFY2(comments.contains("# half_met: yes") && comments.contains("# full_met: yes") &&
                     !comments.filter(QRegularExpression("^# half_s: 0(\\.\\d+)?$")).isEmpty() &&
                     !comments.filter(QRegularExpression("^# full_s: 0(\\.\\d+)?$")).isEmpty(),
                 qPrintable(comments.join(u'\n')));
    }

    // The two simulators together, through the real serial backend: "mains off" on the
    // pseudo-terminal meter and SIGUSR1 to the run at the same moment. The emergency
    // luminaires' ramp (dark for 0.5 s, 3 lx after 3 s) sets when 0.5 lx and 1 lx come: not
    // before some 0.8 s and 1.1 s (the drift's 3 % and the last digit allowed for); later
    // only by the time the meter takes to see its command.
    void switchOverOnThePseudoTerminalMeter()
    {
        if (!QFile::exists(QStringLiteral("/dev/ptmx"))) QSKIP("no pseudo-terminals here");
        tMeterSimProcess sim;
        QString error;
        if (!sim.Start(QStringLiteral(QUIRREL2_METERSIM), {}, error)) QSKIP(qPrintable(error));
        QProcess p;
        p.setProcessEnvironment(Environment(QString()));
        p.start(QStringLiteral(QUIRREL2_CLI), {"--port", sim.Path, "switchover", "--required",
                                               "1", "--duration", "6", "--format", "json"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // JSON has no header, so two lines are two readings. out gathers the output across polls.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 2, 20000);
        // "mains off\n" is 10 bytes, and it must be fully written before the mark so that the ramp
        // starts no later than the mark.
        QCOMPARE(sim.Process.write("mains off\n"), qint64(10));
        QVERIFY(sim.Process.waitForBytesWritten(5000));
        ::kill(pid_t(p.processId()), SIGUSR1);
        // --duration 6 ends this run by itself, so no SIGINT is sent; 30 s leaves room.
        QVERIFY(p.waitForFinished(30000));
        out += p.readAllStandardOutput();
        const tResult r = Split(p.exitCode(), out, p.readAllStandardError());
        QVERIFY2(r.ExitCode == 0,
                 qPrintable(QStringLiteral("%1: %2").arg(r.ExitCode).arg(r.Errors)));
        QVERIFY(r.WholeLines);
        // The last line must be the result object.
        const QJsonObject result =
            QJsonDocument::fromJson(r.Lines.value(r.Lines.size() - 1).toUtf8()).object();
        QCOMPARE(result.value("state").toString(), QStringLiteral("result"));
        // The bounds 0.7 and 1.0 sit just below the 0.8 s and 1.1 s above. Only lower bounds are
        // checked, since a slow command can only make the times later.
        QVERIFY2(result.value("half_s").toDouble() >= 0.7, qPrintable(r.Lines.last()));
        QVERIFY2(result.value("full_s").toDouble() >= 1.0, qPrintable(r.Lines.last()));
        QVERIFY(result.value("half_met").toBool() && result.value("full_met").toBool());
        // Only SIGUSR1 makes a mark here, so exactly one mark line must appear.
        QCOMPARE(r.Lines.filter(QStringLiteral("\"state\":\"mark\"")).size(), 1);
    }
};

// The tests run under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tCliProgramTest)
#include "test_cliprogram.moc"
