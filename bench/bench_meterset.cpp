// bench_meterset: does a meter keep its own reading rate beside another one?
//
// Continuous measuring as fast as each meter answers (the period shorter than any reading),
// through the termios backend against quirrel2-metersim on pseudo-terminals, each meter in
// a session of its own on its own worker thread, with real time:
//   alone         the ORBITEL 7718 C by itself;
//   side by side  the ORBITEL and a ZENTA-SPOT 2 USB at once, their readings in one list.
// It prints each meter's readings per minute and median gap, the ORBITEL's rate beside the
// spot meter against its rate alone, and checks that every reading each session took was
// listed once, with its own meter.
//
//   bench_meterset [--seconds N] [--metersim PATH]     (default 60 s each phase)
#include "common/clock.h"
#include "measuring/meterset.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/termiosftdi.h"
#include "tools/metersimprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct tRun {
    std::vector<int> Taken;  // listed readings each session reported
    std::vector<int> Listed; // entries of each meter in the one list
    std::vector<double> PerMinute;
    std::vector<double> MedianGapMs;
    bool Sound = true;
};

double MedianGap(const tMeasList& list, int meter)
{
    std::vector<int64_t> gaps;
    int64_t last = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.MeterAt(i) != meter) continue;
        const int64_t stamp = list.StampMsAt(i);
        if (last >= 0) gaps.push_back(stamp - last);
        last = stamp;
    }
    if (gaps.empty()) return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return double(gaps[gaps.size() / 2]);
}

// Runs the meters on the given device paths for seconds, all continuously.
tRun Measure(const QStringList& paths, int seconds)
{
    std::vector<std::unique_ptr<tTermiosFtdi>> ports;
    std::vector<std::unique_ptr<tMeasuringSession>> sessions;
    for (const QString& path : paths) {
        ports.push_back(std::make_unique<tTermiosFtdi>(path));
        sessions.push_back(std::make_unique<tMeasuringSession>(*ports.back(), RealClock()));
        sessions.back()->SetTimerPeriod(50); // shorter than any reading: as fast as it answers
    }
    tMeterSet set(*sessions.front());
    for (size_t i = 1; i < sessions.size(); ++i)
        set.Add(*sessions[i]);
    tRun run;
    run.Taken.assign(sessions.size(), 0);
    QElapsedTimer clock;
    int started = 0;
    for (size_t i = 0; i < sessions.size(); ++i) {
        tMeasuringSession& s = *sessions[i];
        QObject::connect(&s, &tMeasuringSession::ReadingTaken,
                         [&run, i](const tReadingOutcome& reading, tReadingMode) {
                             if (reading.Listed) ++run.Taken[i];
                         });
        QObject::connect(&s, &tMeasuringSession::Started, [&] {
            // Measuring starts once every meter is connected, for all at the same time.
            if (++started < int(sessions.size())) return;
            set.Readings().Clear();
            for (int& t : run.Taken)
                t = 0;
            clock.start();
            set.StartContinuous();
            QTimer::singleShot(seconds * 1000, [&] {
                set.StopContinuous();
                // What is still on its way is listed before the count.
                QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
            });
        });
        s.Start();
    }
    QCoreApplication::exec();
    const double minutes = double(std::max<qint64>(clock.elapsed() - 3000, 1)) / 60000.0;
    const tMeasList& list = set.Readings().List();
    for (size_t i = 0; i < sessions.size(); ++i) {
        int listed = 0;
        for (int k = 0; k < list.Count(); ++k)
            listed += list.MeterAt(k) == int(i) && list.ValueAt(k) != ReadingNone;
        run.Listed.push_back(listed);
        run.PerMinute.push_back(listed / minutes);
        run.MedianGapMs.push_back(MedianGap(list, int(i)));
        run.Sound = run.Sound && listed == run.Taken[i];
    }
    for (auto& s : sessions)
        s->End(true);
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 60;
    QString metersim = QStringLiteral(QUIRREL2_METERSIM);
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = std::max(5, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--metersim") == 0 && hasValue)
            metersim = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_meterset [--seconds N] [--metersim PATH]\n");
            return 2;
        }
    }
    QString error;
    tMeterSimProcess alone;
    if (!alone.Start(metersim, {QStringLiteral("--model"), QStringLiteral("502")}, error)) {
        std::fprintf(stderr, "bench_meterset: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("ORBITEL 7718 C alone, %d s ...\n", seconds);
    std::fflush(stdout);
    const tRun one = Measure({alone.Path}, seconds);
    alone.Stop();

    tMeterSimProcess pair;
    if (!pair.Start(metersim,
                    {QStringLiteral("--model"), QStringLiteral("502"), QStringLiteral("--model"),
                     QStringLiteral("508")},
                    error)) {
        std::fprintf(stderr, "bench_meterset: %s\n", qPrintable(error));
        return 1;
    }
    QStringList paths{pair.Path.section(u' ', 2)};
    while (!pair.Process.canReadLine() && pair.Process.waitForReadyRead(5000)) {
    }
    if (!pair.Process.canReadLine()) {
        std::fprintf(stderr, "bench_meterset: no second device path\n");
        return 1;
    }
    paths << QString::fromLocal8Bit(pair.Process.readLine()).trimmed().section(u' ', 2);
    std::printf("ORBITEL 7718 C and ZENTA-SPOT 2 USB side by side, %d s ...\n", seconds);
    std::fflush(stdout);
    const tRun two = Measure(paths, seconds);
    pair.Stop();

    std::printf("\n%-34s %12s %14s %8s\n", "", "readings/min", "median gap ms", "listed");
    std::printf("%-34s %12.1f %14.0f %8d\n", "ORBITEL alone", one.PerMinute[0], one.MedianGapMs[0],
                one.Listed[0]);
    std::printf("%-34s %12.1f %14.0f %8d\n", "ORBITEL beside the spot meter", two.PerMinute[0],
                two.MedianGapMs[0], two.Listed[0]);
    std::printf("%-34s %12.1f %14.0f %8d\n", "spot meter beside the ORBITEL", two.PerMinute[1],
                two.MedianGapMs[1], two.Listed[1]);
    const double ratio = one.PerMinute[0] > 0 ? two.PerMinute[0] / one.PerMinute[0] : 0;
    std::printf("\nORBITEL rate beside / alone: %.3f (%+.1f %%), target within 5 %%: %s\n", ratio,
                (ratio - 1) * 100, std::abs(ratio - 1) <= 0.05 ? "met" : "MISSED");
    std::printf("every reading listed once with its meter: %s\n",
                one.Sound && two.Sound ? "yes" : "NO");
    return one.Sound && two.Sound ? 0 : 1;
}
