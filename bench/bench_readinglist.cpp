// bench_readinglist: the real main window on the in-process simulated meter and a virtual
// clock, driven through its own handlers, at 10^3 to 10^6 listed readings. Runs on the
// offscreen platform unless another one is chosen.
//
//   bench_readinglist [largest size, default 1000000]
//
// Every figure is the process's CPU time (all threads, so the paint and anything handed off
// count), through processEvents() and so through the repaint; "graph wall" is the graph tick's
// wall time beside it. Each size also measures a plain baseline in the same window: one repaint
// of an empty widget of the chart's size (median of 200); "ratio" is the graph tick over it.
// The chart's viewport must have been painted at every measured graph tick, or the bench says
// so. At the end, the graph tick at each size over that at 10^3.
//
// For each size n the window starts afresh, takes one single reading (the chart is drawn
// for one reading), switches to the table ("Liste") and measures continuously in table mode
// up to n readings (the session's timer ticks, given by the bench); then, each through to
// the repainted window:
//   table tick   one more timer tick in table mode (median of 200)
//   to chart     "Grafik" chosen after that growth in the table
//   graph tick   one more timer tick in graph mode (median of 200)
//   single       "Meßwert anzeigen" in graph mode, continuous measuring stopped (median of 50)
//   scale        "min..max" and back (median of 20 switches)
//   whole        the chart takes in the whole list afresh and draws it, as after its feed
//                started over (median of 5)
//   zoom         one notch of the mouse wheel over the chart, in and out by turns, two notches
//                into the list (median of 20)
//   pan          one step of the arrow keys, left and right by turns, ten notches into the
//                list, where a pixel column holds about one bucket (median of 20)
//   clear        the list deleted (answered "Ja")
//   memory       resident bytes per listed reading after the growth
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "ui/mainform.h"
#include "measuring/measlist.h"
#include "ui/readingchart.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

long ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double LastWallMs = 0; // of the last TimeMs

// CPU milliseconds of one run of the step with the event loop's layout and paint after it.
double TimeMs(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    step();
    QApplication::processEvents();
    LastWallMs = double(timer.nsecsElapsed()) / 1e6;
    return CpuMs() - cpu;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double MedianMs(tVirtualClock& clock, int runs, const std::function<void()>& step,
                double* wallMs = nullptr)
{
    std::vector<double> times, walls;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeMs(step));
        walls.push_back(LastWallMs);
        clock.Pauses.clear();
    }
    if (wallMs) *wallMs = Median(walls);
    return Median(times);
}

// Counts the paints of a widget.
class tPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

struct tWindow {
    tVirtualClock Clock;
    tSimFtdi Ftdi{502, Clock};
    // Inline: each reading has been listed when its handler returns, so that the figures
    // are the window's own work per reading, without the worker's hand-over.
    tMeasuringSession Session{Ftdi, Clock, tMeasuringSession::tWorker::Inline};
    TForm1 Form{Session};

    tWindow()
    {
        Form.resize(800, 600);
        Form.show();
        QApplication::processEvents();
    }
    template <class T> T* Find(const char* name)
    {
        return Form.findChild<T*>(QLatin1String(name));
    }
    void Pick(const char* group, int item)
    {
        if (auto* g = Find<TRadioGroup>(group)) g->ItemButton(item)->click();
    }
    void Press(const char* button) { Find<QPushButton>(button)->click(); }
    int Count() const { return Session.List().Count(); }
};

// Answers the next message box with "Ja".
void AnswerYes()
{
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("Ja"))) return b->click();
        }
        AnswerYes();
    });
}

void Wheel(TReadingChart* chart, const QPointF& at, int delta)
{
    QWheelEvent event(at, chart->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->viewport(), &event);
}

void Key(TReadingChart* chart, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(chart, &event);
}

std::vector<double> GraphTicks; // per size, for the ratio to 10^3

void RunSize(int n)
{
    tWindow w;
    w.Press("MeaBtn");
    w.Press("mBtn");               // one single reading: the chart is drawn for it
    w.Pick("RadioGroup1", 0);      // "Liste"
    // Continuous measuring without the timer: the bench gives the ticks itself.
    w.Session.SetTimerPeriod(0);
    w.Session.StartContinuous(); // as "kontinuierlich messen ein" after "neue Werte anhängen"
    QApplication::processEvents();
    w.Clock.Pauses.shrink_to_fit();
    const long before = ResidentBytes();
    QElapsedTimer grow;
    grow.start();
    // The event loop runs now and then, as it does between ticks: posted events must not
    // pile up and count as memory of the list.
    // The virtual clock keeps a record of every pause: it is emptied as it goes, or it would
    // count as the window's memory and time.
    while (w.Count() < n) {
        w.Session.Tick();
        if (w.Count() % 100 == 0) {
            QApplication::processEvents();
            w.Clock.Pauses.clear();
        }
    }
    QApplication::processEvents();
    const double growUs = double(grow.nsecsElapsed()) / 1e3 / std::max(n - 1, 1);
    const double bytes = double(ResidentBytes() - before) / n;

    const double tableTick = MedianMs(w.Clock, 200, [&] { w.Session.Tick(); });
    const double toChart = TimeMs([&] { w.Pick("RadioGroup1", 1); });
    auto* chart = w.Find<TReadingChart>("Chart");
    tPaintCounter painted;
    chart->viewport()->installEventFilter(&painted);
    double graphWall = 0;
    const double graphTick = MedianMs(w.Clock, 200, [&] { w.Session.Tick(); }, &graphWall);
    chart->viewport()->removeEventFilter(&painted);
    if (painted.Paints < 200)
        std::fprintf(stderr, "the chart was painted at %d of 200 graph ticks\n", painted.Paints);
    GraphTicks.push_back(graphTick);
    // The plain baseline: an empty widget of the chart's size, repainted.
    double baseline = 0;
    {
        QWidget plain(&w.Form);
        plain.setAutoFillBackground(true);
        plain.setGeometry(chart->geometry());
        plain.show();
        plain.raise();
        QApplication::processEvents();
        baseline = MedianMs(w.Clock, 200, [&] { plain.update(); });
    }
    QApplication::processEvents();
    w.Session.StopContinuous(); // "Meßwert anzeigen" is enabled again
    const double single = MedianMs(w.Clock, 50, [&] { w.Press("mBtn"); });
    int mode = 0;
    const double scale = MedianMs(w.Clock, 20, [&] { w.Pick("ScaleGrp", mode ^= 1); });
    // The chart's feed starts over, as after another unit or a cleared feed: the chart takes
    // in the whole list and draws it.
    const double whole = MedianMs(w.Clock, 5, [&] {
        chart->Feed().SetBuckets(chart->Feed().Buckets());
        chart->Refresh(mode);
    });
    const QPointF centre = chart->chart()->plotArea().center();
    Wheel(chart, centre, 240);
    int notch = -120;
    const double zoom = MedianMs(w.Clock, 20, [&] { Wheel(chart, centre, notch = -notch); });
    Wheel(chart, centre, 8 * 120); // ten notches in all
    int key = Qt::Key_Left;
    const double pan = MedianMs(w.Clock, 20, [&] {
        Key(chart, key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left);
    });
    Key(chart, Qt::Key_Home);
    AnswerYes();
    const double clear = TimeMs([&] { w.Press("DelListBtn"); });

    std::printf("%9d  %8.1f  %8.3f  %8.2f  %8.3f  %8.3f  %8.3f  %8.2f  %8.3f  %8.3f  %8.3f  %8.3f"
                "  %8.2f  %8.2f  %8.1f\n",
                n, growUs, tableTick, toChart, graphTick, graphWall, baseline,
                baseline > 0 ? graphTick / baseline : 0.0, single, scale, whole, zoom, pan, clear,
                bytes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir folder;
    SetProgramPathForTesting(folder.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();

    std::printf("The main window's handlers on the simulated meter, through to the repaint\n"
                "(ms of CPU time, medians; graph wall: wall time; baseline: an empty widget of\n"
                "the chart's size repainted; ratio: graph / baseline; grow: us per timer tick\n"
                "while the list grows in table mode, painted every 100)\n");
    std::printf("%9s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s  %8s\n",
                "readings", "grow us", "table", "to chart", "graph", "graphwall", "baseline",
                "ratio", "single", "scale", "whole", "zoom", "pan", "clear", "B/reading");
    std::vector<int> sizes;
    for (int n = 1000; n <= largest; n *= 10) {
        RunSize(n);
        sizes.push_back(n);
    }
    for (size_t i = 1; i < sizes.size(); ++i)
        std::printf("graph tick at %d over 10^3: %.3f\n", sizes[i],
                    GraphTicks[0] > 0 ? GraphTicks[i] / GraphTicks[0] : 0.0);
    FreeMsgManager();
    return 0;
}
