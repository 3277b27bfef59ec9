// bench_journal: what the reading journal costs. The list's owner with and without a journal
// following it, at 10^3 and 10^6 listed readings, and the time to read back a journal of
// 10^6 readings. The virtual clock advances half a second a reading, so the file is synced
// about every second reading, as at the shortest interval.
//
//   bench_journal [largest size, default 1000000]
#include "common/clock.h"
#include "measuring/journal.h"
#include "measuring/readings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Microseconds per reading while the list grows from empty to n, and of the 1000 readings
// after n.
struct tCost {
    double Grow = 0;
    double AtN = 0;
};

tCost Run(int n, bool journalled, const QString& folder)
{
    tVirtualClock clock;
    tReadings readings(clock);
    std::unique_ptr<tJournal> journal;
    if (journalled) {
        journal = std::make_unique<tJournal>(folder, clock);
        journal->Follow(readings);
    }
    auto add = [&](int i) {
        clock.Advance(500);
        readings.Add(float(100 + i % 17), 0, tReadingSource::Continuous);
    };
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) add(i);
    tCost cost;
    cost.Grow = double(timer.nsecsElapsed()) / 1e3 / n;
    timer.restart();
    for (int i = 0; i < 1000; ++i) add(i);
    cost.AtN = double(timer.nsecsElapsed()) / 1e3 / 1000;
    if (journal) journal->Sync();
    return cost;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir folder;
    std::printf("us per listed reading (grow: from empty to n; at n: the next 1000)\n");
    std::printf("%9s  %10s  %10s  %10s  %10s\n", "readings", "grow off", "grow on", "at n off",
                "at n on");
    for (int n = 1000; n <= largest; n *= 1000) {
        const tCost off = Run(n, false, folder.path());
        QFile::remove(folder.filePath(QStringLiteral("journal-0.q2j")));
        const tCost on = Run(n, true, folder.path());
        std::printf("%9d  %10.2f  %10.2f  %10.2f  %10.2f\n", n, off.Grow, on.Grow, off.AtN,
                    on.AtN);
        std::fflush(stdout);
    }

    // The journal left by the largest run: read back as the next start does.
    tVirtualClock clock;
    tJournal journal(folder.path(), clock);
    QElapsedTimer timer;
    timer.start();
    const tJournalContents left = journal.Left();
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    tReadings restored(clock);
    restored.Restore(left.Readings);
    const double restoreMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    journal.Adopt(restored.List());
    const double adoptMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("recovery of %d readings (%.1f MB): read %.0f ms, list %.0f ms, rewrite %.0f ms\n",
                left.Readings.Count(),
                double(QFile(journal.FilePath()).size()) / 1e6, readMs, restoreMs, adoptMs);
    journal.Discard();
    return 0;
}
