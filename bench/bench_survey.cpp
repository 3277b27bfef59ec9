// bench_survey: a 50 × 50 survey in the survey window on the in-process simulated meter and
// a virtual clock, driven through the window's own handlers. Runs on the offscreen platform
// unless another one is chosen.
//
//   bench_survey [window width, default 1200] [window height, default 900]
//
// The survey is a smooth field with every cell measured; then, each to the repainted grid:
//   reading   a cell clicked and "Punkt messen": the reading through the measuring session
//             (inline, so that the reading has ended when the handler returns), the figures
//             and isolux lines worked out anew, the grid repainted (median of 50)
//   repaint   the grid alone repainted (median of 50)
//   view      figures and isolux lines worked out, nothing drawn (median of 50)
//   pdf       the PDF report written to memory (median of 10), and its size
#include "common/clock.h"
#include "common/progfolder.h"
#include "i18n/msgmanager.h"
#include "measuring/session.h"
#include "meter/simftdi.h"
#include "survey/surveyfile.h"
#include "ui/surveyform.h"
#include "ui/surveyreport.h"
#include "ui/surveyview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double MedianMs(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A hall under rows of luminaires: bright bands with a slow fall towards one wall.
tSurvey Hall(int64_t stampMs)
{
    tSurveySetup setup;
    setup.Rows = kSurveyMaxCount;
    setup.Columns = kSurveyMaxCount;
    setup.SpacingX = 0.5;
    setup.SpacingY = 0.5;
    setup.RequiredMean = 500;
    setup.RequiredU0 = 0.6;
    tSurvey survey(setup);
    for (int r = 0; r < setup.Rows; ++r)
        for (int c = 0; c < setup.Columns; ++c) {
            tSurveyCell cell;
            cell.State = tSurveyCell::tState::Measured;
            cell.Value = float(450 + 180 * std::sin(c / 4.0) * std::cos(r / 6.0) - 2.5 * r);
            cell.StampMs = stampMs;
            survey.SetCell(survey.IndexOf(r, c), cell);
        }
    survey.SetCurrent(-1);
    return survey;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int width = argc > 1 ? std::max(400, atoi(argv[1])) : 1200;
    const int height = argc > 2 ? std::max(300, atoi(argv[2])) : 900;
    QTemporaryDir folder;
    SetProgramPathForTesting(folder.filePath(QStringLiteral("quirrel2")));
    CreateMsgManager();

    tVirtualClock clock;
    tSimFtdi ftdi(502, clock);
    tMeasuringSession session(ftdi, clock, tMeasuringSession::tWorker::Inline);
    if (!session.Start() || !session.HasMeter()) return 1;
    TSurveyForm form(session);
    form.resize(width, height);
    form.show();

    const QString path = folder.filePath(QStringLiteral("hall.q2survey"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(SurveyFileBytes(Hall(clock.WallMs())));
    file.close();
    form.SetFileChooser([&path](QWidget*, tSurveyFileKind, bool) { return path; });
    form.OpenBtnclick();
    QApplication::processEvents();
    if (form.Survey().MeasuredCount() != kSurveyMaxCount * kSurveyMaxCount) return 1;

    int cell = 0;
    const double reading = MedianMs(50, [&] {
        form.GridCellClick(cell);
        cell = (cell + 51) % form.Survey().CellCount();
        form.MeasureBtnclick();
        form.Grid->repaint();
        clock.Pauses.clear();
    });
    const double repaint = MedianMs(50, [&] { form.Grid->repaint(); });
    const double view = MedianMs(50, [&] { (void)SurveyView(form.Survey()); });
    QByteArray pdf;
    const double report = MedianMs(10, [&] {
        pdf = SurveyReportPdf(form.Survey(), form.View(), clock.WallMs(), u'.');
    });

    std::printf("50 x 50 survey, grid %d x %d px, %zu isolux segments on %zu levels\n",
                form.Grid->width(), form.Grid->height(), form.View().Segments.size(),
                form.View().Levels.size());
    std::printf("%-10s %8s\n", "step", "ms");
    std::printf("%-10s %8.2f\n", "reading", reading);
    std::printf("%-10s %8.2f\n", "repaint", repaint);
    std::printf("%-10s %8.2f\n", "view", view);
    std::printf("%-10s %8.1f   (%lld bytes)\n", "pdf", report, static_cast<long long>(pdf.size()));
    FreeMsgManager();
    return 0;
}
