// bench_survey: a 50 × 50 survey in the survey window on the in-process simulated meter and
// a virtual clock, driven through the window's own handlers. Runs on the offscreen platform
// unless another one is chosen.
//
//   bench_survey [window width, default 900] [window height, default 620: the window's own size]
//                [report.pdf: the four areas' report written there, to look at]
//
// The survey is a smooth field with every cell measured; then, each to the repainted window
// (the handler, then the event loop until every pending paint is done and flushed), median
// wall and CPU time of the whole process:
//   reading   "Punkt messen" on the current cell: the reading through the measuring session
//             (inline, so that the reading has ended when the handler returns), the figures
//             and isolux lines worked out anew, the window repainted (median of 50)
//   click     a cell clicked: the current cell moves, the window repainted (median of 50)
//   repaint   the grid alone repainted, nothing changed (a window uncovered; median of 50)
//   relevel   the grid repainted for other levels, every isolux line drawn anew (median of 20)
//   view      figures and isolux lines worked out, nothing drawn (median of 50)
//   pdf       the PDF report of the window's survey written to memory (median of 10), and its size
//   report    the PDF report of an office with four areas of a realistic size (task 10 × 10,
//             surrounding 20 × 20, background 30 × 30, the whole room 50 × 50, all measured;
//             median of 5), and its size and pages
//   plain     baseline: a plain widget of the window's size repainted (a fill; median of 50)
// and the reading's ratio to the plain repaint.
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/msgmanager.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "survey/surveyfile.h"
#include "ui/surveyform.h"
#include "ui/surveyreport.h"
#include "ui/surveyview.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct tTimes {
    double Wall = 0, Cpu = 0; // medians, ms
};

// prepare runs untimed before each step.
tTimes Median(int runs, const std::function<void()>& step,
              const std::function<void()>& prepare = {})
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        step();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Counts the paints of a widget, so that a step is known to have repainted it.
class tPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// The baseline: what a repaint costs that only fills the widget.
class tPlainWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
};

// A hall under rows of luminaires: bright bands with a slow fall towards one wall.
tSurvey Hall(int64_t stampMs, int count = kSurveyMaxCount, double spacing = 0.5,
             tAreaRole role = tAreaRole::General, double level = 450)
{
    tSurveySetup setup;
    setup.Rows = count;
    setup.Columns = count;
    setup.SpacingX = spacing;
    setup.SpacingY = spacing;
    setup.Role = role;
    setup.RequiredMean = 500;
    setup.RequiredU0 = 0.6;
    tSurvey survey(setup);
    for (int r = 0; r < setup.Rows; ++r)
        for (int c = 0; c < setup.Columns; ++c) {
            tSurveyCell cell;
            cell.State = tSurveyCell::tState::Measured;
            cell.Value = float(level + 0.4 * level * std::sin(c / 4.0) * std::cos(r / 6.0) -
                               level / 180 * r);
            cell.StampMs = stampMs + (r * count + c) * 20000;
            survey.SetCell(survey.IndexOf(r, c), cell);
        }
    survey.SetCurrent(-1);
    return survey;
}

tSurveyDoc OneArea(const tSurvey& area)
{
    tSurveyDoc doc;
    doc.SetAreas({area}, 0);
    return doc;
}

// An office measured in four areas, with its record.
tSurveyDoc Office(int64_t stampMs)
{
    tSurveyDoc doc;
    tSurveyRecord& r = doc.Record;
    r.Site = QStringLiteral("Verwaltung, 2. OG");
    r.Room = QStringLiteral("Großraumbüro 2.01");
    r.Client = QStringLiteral("Muster GmbH");
    r.Surveyor = QStringLiteral("A. Lichtner");
    r.MeterModel = QStringLiteral("ORBITEL 7718");
    r.MeterVersion = QStringLiteral("VER 1.07");
    r.MeterSerial = QStringLiteral("40917");
    r.CalibrationDate = QDate(2026, 3, 31);
    r.HeightM = 0.75;
    r.TemperatureC = 21.5;
    r.MainsVoltageV = 229;
    r.BurnInHours = 120;
    r.WarmUpMinutes = 20;
    r.NorthDeg = 30;
    r.Notes = QStringLiteral("Jalousien geschlossen, Tageslicht ausgeschlossen.");
    r.DaylightExcluded = true;
    std::vector<tSurvey> areas{Hall(stampMs, 10, 0.2, tAreaRole::Task, 650),
                               Hall(stampMs, 20, 0.25, tAreaRole::Surrounding, 420),
                               Hall(stampMs, 30, 0.5, tAreaRole::Background, 250),
                               Hall(stampMs, 50, 0.4, tAreaRole::General, 450)};
    tSurveySetup task = areas[0].Setup();
    task.Name = QStringLiteral("Schreibtisch 4");
    task.MaintenanceFactor = 0.8;
    areas[0].SetDetails(task);
    tSurveySetup band = areas[3].Setup();
    band.Band = 0.5;
    band.RequiredMean.reset();
    band.RequiredU0.reset();
    areas[3].SetDetails(band);
    doc.SetAreas(std::move(areas), 0);
    doc.ApplyDerivedTargets();
    return doc;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    SetProgramPathForTesting(folder.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();

    tVirtualClock clock;
    tSimFtdi ftdi(502, clock);
    tMeasuringSession session(ftdi, clock, tMeasuringSession::tWorker::Inline);
    if (!session.Start() || !session.HasMeter()) return 1;
    TSurveyForm form(session);
    if (argc > 1) form.resize(std::max(400, atoi(argv[1])), form.height());
    if (argc > 2) form.resize(form.width(), std::max(300, atoi(argv[2])));
    form.show();

    const QString path = folder.filePath(QStringLiteral("hall.q2survey"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(SurveyFileBytes(OneArea(Hall(clock.WallMs()))));
    file.close();
    form.SetFileChooser([&path](QWidget*, tSurveyFileKind, bool) { return path; });
    form.OpenBtn->click();
    QApplication::processEvents();
    if (form.Survey().MeasuredCount() != kSurveyMaxCount * kSurveyMaxCount) return 1;

    tPaintCounter counter;
    form.Grid->installEventFilter(&counter);
    const auto repainted = [&counter](int before, const char* step) {
        if (counter.Paints > before) return;
        std::fprintf(stderr, "%s did not repaint the grid\n", step);
        std::exit(1);
    };

    int cell = 0;
    const tTimes reading = Median(
        50,
        [&] {
            const int before = counter.Paints;
            form.MeasureBtn->click();
            QApplication::processEvents();
            repainted(before, "reading");
        },
        [&] {
            emit form.Grid->CellClicked(cell);
            cell = (cell + 51) % form.Survey().CellCount();
            QApplication::processEvents();
            clock.Pauses.clear();
        });
    const tTimes click = Median(50, [&] {
        const int before = counter.Paints;
        emit form.Grid->CellClicked(cell);
        cell = (cell + 51) % form.Survey().CellCount();
        QApplication::processEvents();
        repainted(before, "click");
    });
    const tTimes repaint = Median(50, [&] { form.Grid->repaint(); });
    const tTimes view = Median(50, [&] { (void)SurveyView(form.Survey()); });
    QByteArray pdf;
    const tTimes report = Median(10, [&] {
        pdf = SurveyReportPdf(form.Doc(), clock.WallMs(), u'.');
    });
    const tSurveyDoc office = Office(clock.WallMs());
    QByteArray officePdf;
    const tTimes officeReport = Median(5, [&] {
        officePdf = SurveyReportPdf(office, clock.WallMs() + 3600000, u',');
    });
    if (argc > 3) {
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (out.open(QIODevice::WriteOnly)) out.write(officePdf);
    }

    // Another survey whose brightest cell moves every level.
    tSurvey brighter = form.Survey();
    tSurveyCell bright = brighter.Cell(0);
    bright.Value = 5000;
    brighter.SetCell(0, bright);
    const tSurveyView brighterView = SurveyView(brighter);
    bool other = false;
    const tTimes relevel = Median(20, [&] {
        other = !other;
        if (other) form.Grid->Show(&brighter, &brighterView);
        else form.Grid->Show(&form.Survey(), &form.View());
        form.Grid->repaint();
    });
    form.Grid->Show(&form.Survey(), &form.View());

    tPlainWidget plainWidget;
    plainWidget.resize(form.size());
    plainWidget.show();
    QApplication::processEvents();
    const tTimes plain = Median(50, [&] { plainWidget.repaint(); });

    std::printf("50 x 50 survey, window %d x %d px, grid %d x %d px, %zu isolux segments on %zu "
                "levels\n",
                form.width(), form.height(), form.Grid->width(), form.Grid->height(),
                form.View().Segments.size(), form.View().Levels.size());
    std::printf("%-10s %9s %9s\n", "step", "wall ms", "CPU ms");
    const auto row = [](const char* name, const tTimes& t) {
        std::printf("%-10s %9.2f %9.2f\n", name, t.Wall, t.Cpu);
    };
    row("reading", reading);
    row("click", click);
    row("repaint", repaint);
    row("relevel", relevel);
    row("view", view);
    std::printf("%-10s %9.1f %9.1f   (%lld bytes)\n", "pdf", report.Wall, report.Cpu,
                static_cast<long long>(pdf.size()));
    std::printf("%-10s %9.1f %9.1f   (%lld bytes, %d pages: areas of 10 x 10, 20 x 20, 30 x 30, "
                "50 x 50; target 1000 ms)\n",
                "report", officeReport.Wall, officeReport.Cpu,
                static_cast<long long>(officePdf.size()), int(officePdf.count("/Type /Page\n")));
    row("plain", plain);
    std::printf("reading / plain repaint: %.1f (wall), %.1f (CPU)\n", reading.Wall / plain.Wall,
                reading.Cpu / plain.Cpu);
    FreeMsgManager();
    return 0;
}
