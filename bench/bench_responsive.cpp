// bench_responsive: how long the window's event loop goes without turning while a meter
// works. The real main window and measuring session, on the built-in simulated spot meter
// (ZENTA-SPOT 2 USB: 2000 ms pause per reading) and the real clock, start, go to the
// measuring page and measure continuously every 500 ms; a 5 ms timer on the window's thread
// records every gap between its ticks.
//
//   bench_responsive [--seconds S (default 12)] [--inline]
//
// --inline talks to the meter on the window's thread, as the program did before its session
// had a worker thread: every pause of the meter then stalls the window.
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kProbeMs = 5;

struct tGaps {
    std::vector<double> Ms; // beyond the probe's own period
    double Max() const { return Ms.empty() ? 0 : *std::max_element(Ms.begin(), Ms.end()); }
    double Percentile(double p) const
    {
        if (Ms.empty()) return 0;
        std::vector<double> sorted = Ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 12;
    bool inlineMeter = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--inline")) inlineMeter = true;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    }
    QTemporaryDir folder;
    SetProgramPathForTesting(folder.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();

    int result = 0;
    {
        tSimFtdi ftdi(508, RealClock());
        tMeasuringSession session(ftdi, RealClock(),
                                  inlineMeter ? tMeasuringSession::tWorker::Inline
                                              : tMeasuringSession::tWorker::Thread);
        session.SetTimerPeriod(500);
        TForm1 form(session);
        const auto press = [&form](const char* name) {
            form.findChild<QPushButton*>(QLatin1String(name))->click();
        };

        tGaps start, measuring;
        bool measuringNow = false;
        QElapsedTimer clock;
        qint64 last = -1;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(kProbeMs);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) {
                const double gap = double(now - last) / 1e6 - kProbeMs;
                (measuringNow ? measuring : start).Ms.push_back(std::max(gap, 0.0));
            }
            last = now;
        });
        QObject::connect(&session, &tMeasuringSession::Started, [&] {
            press("MeaBtn");
            press("cbtn");
            measuringNow = true;
        });
        clock.start();
        probe.start();
        QTimer::singleShot(0, &form, [&form] { form.show(); });
        // exit(), not quit(): quit() would close the window, which refuses while measuring.
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        probe.stop();
        session.StopContinuous();

        std::printf("meter on %s, %d s: %d readings\n",
                    inlineMeter ? "the window's thread" : "the session's worker thread", seconds,
                    session.List().Count());
        std::printf("%-22s %8s %8s %8s %8s\n", "event loop gaps (ms)", "ticks", "median", "p99",
                    "longest");
        for (const auto& [name, gaps] : {std::pair<const char*, const tGaps&>{"start", start},
                                         {"measuring", measuring}})
            std::printf("%-22s %8zu %8.2f %8.2f %8.2f\n", name, gaps.Ms.size(),
                        gaps.Percentile(0.5), gaps.Percentile(0.99), gaps.Max());
        result = session.List().Count() > 0 ? 0 : 1;
    }
    FreeMsgManager();
    return result;
}
