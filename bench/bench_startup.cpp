// Start-up as the user waits for it: a whole process, from its start to the ready main window,
// with the real clock, beside the start of an empty Qt window measured in the same run. Each
// start is this program run again in a mode of its own (on the offscreen platform unless
// another one is set):
//
//   bench_startup                   runs everything below and prints the table
//   bench_startup --window SEL DIR  one start as the program makes it (converter SEL, language
//                                   index and messages, splash, measuring session with its
//                                   journal and the meter's start, main window, the splash gone
//                                   when the meter is identified); prints "ready
//                                   <pauses in ms>" then, and ends; DIR is the program's folder,
//                                   shared by the runs, with a start before them that writes
//                                   its files, as after an installation
//   bench_startup --empty           an empty QWidget shown; prints "ready 0" once it is
//
// The parent times each child from its start to the "ready" line. The pauses are those the
// start takes through its clock (the meter's protocol): what no program could save. Target
// for the start without a meter: at most 1.05 × (its pauses + the empty window's start).
#include "app/splash.h"
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "measuring/session.h"
#include "meter/ftdi.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The real clock, adding up the pauses taken on any thread.
class tCountingClock : public tClock {
public:
    void Sleep(uint32_t ms) override
    {
        Paused += ms;
        RealClock().Sleep(ms);
    }
    int64_t NowMs() override { return RealClock().NowMs(); }
    int64_t WallMs() override { return RealClock().WallMs(); }
    std::atomic<int64_t> Paused{0};
};

void Ready(int64_t pausedMs)
{
    std::printf("ready %lld\n", static_cast<long long>(pausedMs));
    std::fflush(stdout);
}

// The program's own start (app/main.cpp), up to the ready window.
int StartWindow(int argc, char* argv[], const QString& selection, const QString& folder)
{
    QApplication app(argc, argv);
    SetProgramPathForTesting(folder + QStringLiteral("/quirrel2"));
    QTemporaryDir journal;
    tCountingClock clock;
    std::unique_ptr<tFtdi> ftdi = CreateConverter(selection, clock);
    if (!ftdi) return 2;
    tMeasuringSession session(*ftdi, clock);
    session.Start();
    ReadLanguageIndex();
    InstallLanguage(LanguageIndex);
    CreateMsgManager();
    QPointer<tSplash> splash = new tSplash;
    splash->show();
    {
        session.UseJournal(journal.path());
        std::unique_ptr<TForm1> form;
        QTimer::singleShot(0, &app, [&] {
            form = std::make_unique<TForm1>(session);
            form->SetSplashCloser([splash] {
                if (splash) splash->CloseSoon();
            });
            QObject::connect(splash, &QObject::destroyed, &app, [&clock, &app] {
                Ready(clock.Paused);
                app.quit();
            });
            form->show();
        });
        app.exec();
        form.reset();
    }
    WriteLanguageIndex();
    FreeMsgManager();
    return 0;
}

int StartEmpty(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        Ready(0);
        app.quit();
    });
    return app.exec();
}

struct tRun {
    double ReadyMs = 0;
    double PausedMs = 0;
};

// One child from its start to its "ready" line.
tRun RunChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    tRun run;
    while (child.waitForReadyRead(30000)) {
        out += child.readAllStandardOutput();
        if (out.contains('\n')) break;
    }
    run.ReadyMs = timer.nsecsElapsed() / 1e6;
    if (!out.startsWith("ready ")) {
        std::fprintf(stderr, "%s gave no ready line\n", qPrintable(arguments.join(u' ')));
        std::exit(1);
    }
    run.PausedMs = out.mid(6).trimmed().toDouble();
    child.waitForFinished(30000);
    return run;
}

struct tCase {
    double Median = 0, Min = 0, Max = 0, Paused = 0;
};

tCase Measure(const QStringList& arguments, int runs)
{
    std::vector<tRun> results;
    for (int i = 0; i < runs; ++i) results.push_back(RunChild(arguments));
    std::sort(results.begin(), results.end(),
              [](const tRun& a, const tRun& b) { return a.ReadyMs < b.ReadyMs; });
    const tRun& median = results[results.size() / 2];
    return {median.ReadyMs, results.front().ReadyMs, results.back().ReadyMs, median.PausedMs};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 3 && std::strcmp(argv[1], "--window") == 0)
        return StartWindow(argc, argv, QString::fromLocal8Bit(argv[2]),
                           QString::fromLocal8Bit(argv[3]));
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) return StartEmpty(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const auto window = [&folder](const char* selection) {
        return QStringList{QStringLiteral("--window"), QString::fromLatin1(selection), folder.path()};
    };
    RunChild(window("auto")); // writes the program's files
    // The baseline before and after the starts, so that a busy machine shows in it.
    const tCase empty = Measure({QStringLiteral("--empty")}, 7);
    std::printf("Whole process start to the ready window, ms (median of the runs; min-max)\n");
    std::printf("%-32s %4s %8s %17s %8s %9s %6s\n", "start", "runs", "ready", "min-max",
                "pauses", "+empty", "ratio");
    const auto row = [&empty](const char* name, const tCase& c, int runs) {
        const double floor = c.Paused + empty.Median;
        std::printf("%-32s %4d %8.1f %8.1f-%-8.1f %8.0f %9.1f %6.3f\n", name, runs, c.Median,
                    c.Min, c.Max, c.Paused, floor, c.Median / floor);
    };
    std::printf("%-32s %4d %8.1f %8.1f-%-8.1f\n", "empty Qt window (baseline)", 7, empty.Median,
                empty.Min, empty.Max);
    row("no meter (no FTDI port found)", Measure(window("auto"), 7), 7);
    row("simulated ORBITEL 7718 C (502)",
        Measure(window("sim:502"), 3), 3);
    row("simulated ZENTA-SPOT 2 (508)",
        Measure(window("sim:508"), 3), 3);
    // Endless noise at 9600 baud for every command: the start gives up after the
    // identification.
    row("babbling device (sim:babble)",
        Measure(window("sim:babble"), 3), 3);
    const tCase emptyAfter = Measure({QStringLiteral("--empty")}, 7);
    std::printf("%-32s %4d %8.1f %8.1f-%-8.1f   (measured again at the end)\n",
                "empty Qt window (baseline)", 7, emptyAfter.Median, emptyAfter.Min, emptyAfter.Max);
    std::printf("ratio = ready / (pauses + empty window); target for no meter: <= 1.05\n");
    return 0;
}
