// bench_save: "Liste speichern" as the user waits for it, from the button to the closed file.
// The real main window holds a list of N readings (every half second, across the change to
// summer time, in Europe/Berlin); its save button writes the list as text, as CSV and as a
// workbook (.xlsx) through the real writer and the safe save. A 1 ms timer on the window's
// thread records the longest gap of the event loop meanwhile. The baseline, in the same run:
// a plain writer that hands the very same bytes, formatted beforehand, to the same safe save
// (none for the workbook).
//
//   bench_save [--readings N (default 1000000)] [--runs R (default 3)] [--dir FOLDER]
//
// The files go to a temporary folder in FOLDER (default: the system's temporary folder); it
// should lie on a real disk, as the safe save syncs the file.
//
// "processor (s)" is the processor time of all threads during the window's save and during
// the plain writer's: on a busy machine, where the threads wait for a processor, the ratio of
// the times drifts towards the ratio of these.
#include "common/clock.h"
#include "common/filesave.h"
#include "common/progfolder.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "ui/listexport.h"
#include "ui/mainform.h"
#include "ui/savelist.h"
#include "ui/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// Processor seconds of every thread of this process so far, user and system.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Readings every 500 ms from Friday before the change to summer time; now and then a memory
// read-out of 100 readings with one stamp, and a factor that changes every 10,000 readings.
tMeasList Readings(int count)
{
    tMeasList list;
    const int64_t start =
        QDateTime(QDate(2026, 3, 27), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float value = float(seed >> 8) / float(1 << 24) * 2000.0f;
        const int64_t stamp = start + int64_t(i) * 500;
        if (i % 5000 < 100)
            list.Add(value, uint8_t(i % 4), stamp - (i % 5000) * 500, tReadingSource::Memory,
                     (i / 5000) % 11 - 1);
        else
            list.Add(value * 2.5f, UnitLux, stamp, tReadingSource::Continuous, kNoMemoryBank,
                     1.0f + float((i / 10000) % 3));
    }
    return list;
}

struct tRun {
    double Seconds = 0;
    double Processor = 0; // processor seconds of all threads meanwhile
    double LongestGapMs = 0;
    bool Same = false;
};

// One press of the button; the run ends when the window hears that the save has ended: the
// file is in place and closed, its folder synced.
tRun SaveThroughWindow(QApplication& app, TForm1& form, const QString& path,
                       const QByteArray& expected)
{
    QFile::remove(path);
    tRun run;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 pressed = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) run.LongestGapMs = std::max(run.LongestGapMs, double(now - last) / 1e6);
        last = now;
    });
    double processorAtPress = 0;
    const auto ended = [&] {
        run.Seconds = double(clock.nsecsElapsed() - pressed) / 1e9;
        run.Processor = ProcessorSeconds() - processorAtPress;
        probe.stop();
        app.exit(0);
    };
    form.SetSaveFileChooser([path](QWidget*) { return tChosenFile(path); });
    clock.start();
    probe.start();
    QTimer::singleShot(20, &form, [&] {
        pressed = clock.nsecsElapsed();
        processorAtPress = ProcessorSeconds();
        form.findChild<QPushButton*>(QStringLiteral("SaveListBtn"))->click();
        // A short list is saved before the click returns; a long one on its own thread.
        auto* save = form.findChild<tListSave*>();
        if (save)
            QObject::connect(save, &tListSave::Finished, &form, ended);
        else
            ended();
    });
    app.exec();
    // Whatever the window still does once the file is there (its report) runs too.
    QCoreApplication::processEvents();
    QFile file(path);
    run.Same = file.open(QIODevice::ReadOnly) && file.readAll() == expected;
    return run;
}

// The baseline: the same bytes, already formatted, handed to the same safe save in pieces of
// a megabyte as the window's writer makes them.
tRun PlainWriter(const QString& path, const QByteArray& expected)
{
    QFile::remove(path);
    tRun run;
    const double processor = ProcessorSeconds();
    QElapsedTimer clock;
    clock.start();
    constexpr qsizetype kPiece = 1 << 20;
    qsizetype at = 0;
    const tSaveOutcome saved = ReplaceFileInPieces(path, [&](QByteArray& piece) {
        const qsizetype n = std::min(kPiece, expected.size() - at);
        piece.append(expected.constData() + at, n);
        at += n;
        return at < expected.size();
    });
    run.Seconds = double(clock.nsecsElapsed()) / 1e9;
    run.Processor = ProcessorSeconds() - processor;
    if (!saved) std::printf("plain writer failed\n");
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QApplication app(argc, argv);
    int count = 1000000;
    int runs = 3;
    QString where = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--readings") && i + 1 < argc) count = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) where = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir program;
    SetProgramPathForTesting(program.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();
    QTemporaryDir folder(where + QStringLiteral("/bench_save-XXXXXX"));

    int result = 0;
    {
        tSimFtdi ftdi(508, RealClock());
        tMeasuringSession session(ftdi, RealClock());
        session.Readings().Restore(Readings(count));
        TForm1 form(session);
        // The CSV rows as the list export writes them; the comment lines above them name what
        // the window knows, so they are taken from the window's first file.
        const QByteArray csvRows = [&session] {
            tCsvContext context;
            context.Style = UserCsvStyle(); // the window's, as the user chose
            const QByteArray all = ReadingListCsv(session.List(), context);
            return all.mid(all.indexOf("\nindex") + 1);
        }();

        std::printf("%d readings, %d runs each, files in %s\n", count, runs,
                    qPrintable(folder.path()));
        std::printf("%-6s %8s %11s %10s %7s %15s %12s %15s\n", "file", "MB", "window (s)",
                    "plain (s)", "ratio", "longest gap ms", "format (s)", "processor (s)");
        for (const bool csv : {false, true}) {
            const QString path =
                folder.filePath(csv ? QStringLiteral("list.csv") : QStringLiteral("list.txt"));
            QByteArray expected = csv ? QByteArray() : ReadingListBytes(session.List(),
                                                                        LocaleDecimalPoint());
            std::vector<double> window, plain, gaps, format, windowProcessor, plainProcessor;
            bool same = true;
            for (int r = 0; r < runs + 1; ++r) {
                const tRun run = SaveThroughWindow(app, form, path, expected);
                if (csv && expected.isEmpty()) {
                    QFile file(path);
                    if (file.open(QIODevice::ReadOnly)) {
                        const QByteArray first = file.readAll();
                        expected = first.left(first.indexOf("\nindex;") + 1) + csvRows;
                        same = first == expected;
                    }
                } else {
                    same = same && run.Same;
                }
                if (r == 0) continue; // warm-up: caches, the first allocation of the bytes
                window.push_back(run.Seconds);
                windowProcessor.push_back(run.Processor);
                gaps.push_back(run.LongestGapMs);
                const tRun baseline = PlainWriter(folder.filePath(QStringLiteral("plain")), expected);
                plain.push_back(baseline.Seconds);
                plainProcessor.push_back(baseline.Processor);
                // For reference: the rows formatted in memory alone, on this thread, a piece
                // at a time into one buffer as the window's writer does, without the time the
                // system takes to hand out fresh memory.
                const tMeasList& list = session.List();
                tCsvRows csvRows(list, UserCsvStyle());
                tTextRows textRows(list, LocaleDecimalPoint());
                QByteArray piece;
                QElapsedTimer formatting;
                formatting.start();
                for (int first = 0; first < list.Count(); first += 16384) {
                    piece.resize(0);
                    const int end = std::min(list.Count(), first + 16384);
                    if (csv) csvRows.Append(piece, first, end);
                    else textRows.Append(piece, first, end);
                }
                format.push_back(double(formatting.nsecsElapsed()) / 1e9);
            }
            const double w = Median(window), p = Median(plain);
            std::printf("%-6s %8.1f %11.3f %10.3f %7.2f %15.1f %12.3f %7.3f/%.3f%s\n",
                        csv ? "CSV" : "text", double(expected.size()) / 1e6, w, p,
                        p > 0 ? w / p : 0, *std::max_element(gaps.begin(), gaps.end()),
                        Median(format), Median(windowProcessor), Median(plainProcessor),
                        same ? "" : "   WRONG BYTES");
            if (!same) result = 1;
        }
        // The workbook through the window as well. Its bytes differ from save to save (the
        // times inside the archive), so there is no plain writer to hold it against.
        {
            const QString path = folder.filePath(QStringLiteral("list.xlsx"));
            std::vector<double> window, gaps, windowProcessor;
            for (int r = 0; r < runs + 1; ++r) {
                const tRun run = SaveThroughWindow(app, form, path, QByteArray());
                if (r == 0) continue; // warm-up
                window.push_back(run.Seconds);
                windowProcessor.push_back(run.Processor);
                gaps.push_back(run.LongestGapMs);
            }
            const qint64 size = QFileInfo(path).size();
            std::printf("%-6s %8.1f %11.3f %10s %7s %15.1f %12s %7.3f%s\n", "xlsx",
                        double(size) / 1e6, Median(window), "-", "-",
                        *std::max_element(gaps.begin(), gaps.end()), "-",
                        Median(windowProcessor), size > 0 ? "" : "   NO FILE");
            if (size <= 0) result = 1;
        }
    }
    FreeMsgManager();
    return result;
}
