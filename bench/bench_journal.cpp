// bench_journal: what the reading journal costs. The list's owner with and without a journal
// following it, at 10^3 and 10^6 listed readings, and the time to read back a journal of
// 10^6 readings. The virtual clock advances half a second a reading, so the file is synced
// about every second reading, as at the shortest interval. Then the recovery of the largest
// journal, against a plain reader of the same file measured in the same run.
//
//   bench_journal [largest size, default 1000000]
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/msgmanager.h"
#include "measuring/journal.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "ui/mainform.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <vector>
#include <cstdio>
#include <functional>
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

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What any program reading this file would at least do: every line's check, every field
// parsed, into plain records.
int PlainRead(const QString& path)
{
    struct tRecord {
        int64_t Ms;
        float Value, Factor;
        int Unit, Source, Bank;
    };
    std::vector<tRecord> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* feed = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* stop = feed ? feed : end;
        if (stop - p > 5 && stop[-5] == ';') {
            uint check = 0;
            std::from_chars(stop - 4, stop, check, 16);
            if (check == qChecksum(QByteArrayView(p, stop - 5 - p))) {
                tRecord r{};
                const char* q = p;
                auto next = [&](auto& v) {
                    const auto res = std::from_chars(q, stop, v);
                    q = res.ptr + 1;
                };
                next(r.Ms);
                if (q[-1] == ';') { // a reading, not the header
                    next(r.Value);
                    next(r.Unit);
                    next(r.Source);
                    if (*q != ';') next(r.Bank); else ++q;
                    next(r.Factor);
                    records.push_back(r);
                }
            }
        }
        p = stop + 1;
    }
    return int(records.size());
}

} // namespace

// The window started on a folder that holds the journal: from the click on "Ja" to the
// restored list shown in the table and painted, wall ms. The read for the question comes
// before the click and is measured above.
double WindowAnswerMs(const QString& folder, int expected)
{
    tVirtualClock clock;
    tSimFtdi ftdi{502, clock};
    tMeasuringSession session{ftdi, clock, tMeasuringSession::tWorker::Inline};
    session.UseJournal(folder);
    QElapsedTimer sinceAnswer;
    std::function<void()> answer = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box)
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("Ja"))) {
                    sinceAnswer.start();
                    return b->click();
                }
        QTimer::singleShot(0, answer);
    };
    QTimer::singleShot(0, answer);
    TForm1 form{session};
    form.resize(800, 600);
    form.show();
    while (session.List().Count() < expected)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    form.findChild<TRadioGroup*>(QStringLiteral("RadioGroup1"))->ItemButton(0)->click(); // "Liste"
    QApplication::processEvents();
    form.repaint();
    const double ms = double(sinceAnswer.nsecsElapsed()) / 1e6;
    session.End(false);
    return ms;
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programFolder;
    SetProgramPathForTesting(programFolder.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();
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

    // The journal left by the largest run, as the next start meets it: read for the question,
    // then, from the answer, the list restored and the journal going on from where it ends.
    // The baseline in the same run: a plain reader of the same file with the same checksum
    // check, parsing into plain records.
    const QString path = folder.filePath(QStringLiteral("journal-0.q2j"));
    const double fileMb = double(QFile(path).size()) / 1e6;
    std::vector<double> reads, plains, answers;
    int count = 0;
    for (int round = 0; round < 5; ++round) {
        tVirtualClock clock;
        tJournal journal(folder.path(), clock);
        const double cpu0 = CpuMs();
        const tJournalContents left = journal.Left();
        reads.push_back(CpuMs() - cpu0);
        count = left.Readings.Count();

        const double cpu1 = CpuMs();
        const int plain = PlainRead(path);
        plains.push_back(CpuMs() - cpu1);
        if (plain != count) std::printf("plain reader found %d, journal %d\n", plain, count);

        const double cpu2 = CpuMs();
        tReadings restored(clock);
        restored.Restore(left.Readings);
        journal.Continue(left.Readings.Count(), left.SavedCount);
        journal.Follow(restored);
        answers.push_back(CpuMs() - cpu2);
    } // each round leaves the file as it found it
    const double read = Median(reads), plain = Median(plains);
    std::printf("recovery of %d readings (%.1f MB), CPU ms, median of 5:\n", count, fileMb);
    std::printf("  read for the question %.0f ms; plain reader %.0f ms; ratio %.2f\n", read,
                plain, read / plain);
    std::printf("  from the answer to the restored, journalled list %.0f ms\n", Median(answers));
    std::vector<double> windows;
    for (int round = 0; round < 3; ++round)
        windows.push_back(WindowAnswerMs(folder.path(), count));
    std::printf("  in the window, from the click on \"Ja\" to the painted table: %.0f ms wall, "
                "median of 3\n", Median(windows));
    FreeMsgManager();
    return 0;
}
