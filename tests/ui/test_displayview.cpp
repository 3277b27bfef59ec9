// The display measurement through the test picture, on the built-in simulated luminance
// meters: the plan dialog, the warm-up on the virtual clock, every step's scene drawn and told
// to the meter, readings by "Messen" and by the spot meter's key, Back, Skip and Cancel, the
// results against what the simulated display gives, and the scene the plain picture tells.
#include "common/clock.h"
#include "common/displayscene.h"
#include "common/unit.h"
#include "measuring/session.h"
#include "meter/simdisplay.h"
#include "meter/simftdi.h"
#include "ui/displaydialogs.h"
#include "ui/displayresults.h"
#include "ui/displayview.h"
#include "ui/tb.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// The picture on a simulated meter, the session inline on a virtual clock, beside a main
// window that the results go to.
struct tDisplayRig {
    tVirtualClock Clock;
    tSimFtdi Ftdi;
    tMeasuringSession Session;
    QWidget MainWindow;
    QPointer<TtbForm> Form;
    int64_t StartWall = 0; // when the plan was accepted

    explicit tDisplayRig(int model)
        : Ftdi(model, Clock), Session(Ftdi, Clock, tMeasuringSession::tWorker::Inline)
    {
        LastDisplayPlan() = tDisplayPlan();
        LastDisplayRecord() = tDisplayRecord();
        Session.Start();
        Session.ChooseQuantity(0); // cd/m²
        Form = ShowTestPicture(Session, &MainWindow);
    }
    // The picture and the results go before the session they use.
    ~tDisplayRig()
    {
        delete Form;
        qDeleteAll(MainWindow.findChildren<TDisplayResultsForm*>());
    }

    TDisplayView* View() const { return Form ? Form->DisplayView() : nullptr; }
    const tDisplayRun& Run() const { return View()->Run(); }
    TDisplayResultsForm* Results() const { return MainWindow.findChild<TDisplayResultsForm*>(); }
    QPushButton* Button(const char* name) const
    {
        return View()->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // "Displaymessung" with this plan, accepted in the plan dialog.
    void Begin(const tDisplayPlan& plan)
    {
        LastDisplayPlan() = plan;
        Form->findChild<QPushButton*>(QStringLiteral("DisplayBtn"))->click();
        auto* dialog = Form->findChild<TDisplayPlanDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        StartWall = Clock.WallMs();
        dialog->accept();
        QVERIFY(View() && View()->isVisible());
        QCOMPARE(View()->geometry(), Form->rect());
        // The picture's own controls are out of reach of Tab and Space meanwhile.
        QVERIFY(Form->findChild<QWidget*>(QStringLiteral("Panel6"))->isHidden());
    }

    // The reading of the current step: "Messen", or the spot meter's key, which the poll
    // brings. Whether the step was taken: the next step or the end.
    void MeasureStep()
    {
        TDisplayView* view = View();
        QVERIFY(view);
        const int step = view->Run().Step();
        if (!Form->Polls()) {
            QVERIFY(Button("MeasBtn")->isVisible());
            Button("MeasBtn")->click();
        } else {
            QVERIFY(Button("MeasBtn")->isHidden());
            for (int i = 0; i < 2 * tSimMeter::PollsPerKeyReading && View() == view &&
                            view->Run().Step() == step;
                 ++i)
                Form->mTimerTimer();
        }
        QVERIFY(View() != view || view->Run().Step() == step + 1);
    }

    // The warm-up's timer ticking on the clock until the display is stable.
    void WarmUntilStable()
    {
        const int64_t end = Clock.Now + 3600000;
        while (View() && View()->Run().InWarmUp() && Clock.Now < end) {
            Clock.Advance(1000);
            QMetaObject::invokeMethod(View()->WarmUpTimer(), "timeout");
        }
        QVERIFY(View() && !View()->Run().InWarmUp());
    }

    // What the meter is told it is held against now.
    tDisplayScene Told()
    {
        const std::optional<tDisplayScene> scene = Ftdi.Meter().Scene();
        return scene ? *scene : tDisplayScene();
    }
};

// A short plan: nine grey levels on the full screen, uniformity at 100 % and 50 %, both
// contrasts; the warm-up over one minute.
tDisplayPlan ShortPlan(int uniformityN, bool warmUp = true)
{
    tDisplayPlan plan;
    plan.WarmUp = warmUp;
    plan.WarmUpSettings.LimitPercent = 1;
    plan.WarmUpSettings.WindowMs = 60000;
    plan.WarmUpSettings.IntervalMs = 10000;
    plan.GreyScale = true;
    plan.GreyLevels = 9;
    plan.Dicom = false;
    plan.GreyPatch = false;
    plan.Uniformity = true;
    plan.UniformityN = uniformityN;
    plan.UniformityHalf = true;
    plan.Contrast = true;
    plan.Checker = true;
    return plan;
}

// Only the full-on and full-off contrast.
tDisplayPlan ContrastPlan(bool warmUp)
{
    tDisplayPlan plan = ShortPlan(3, warmUp);
    plan.GreyScale = false;
    plan.Uniformity = false;
    plan.Checker = false;
    return plan;
}

QColor PixelAt(QWidget* w, QPoint p)
{
    return w->grab(QRect(p, QSize(1, 1))).toImage().pixelColor(0, 0);
}

QColor Grey(double level)
{
    const int g = GreyOfLevel(level);
    return QColor(g, g, g);
}

int Outside(const QRect& r, QPoint p)
{
    return std::max({r.left() - p.x(), p.x() - r.right(), r.top() - p.y(), p.y() - r.bottom(), 0});
}

// The step as the view shows it: the scene told to the meter, the screen plain at the spot
// in the scene's grey, the ring around it, the panel clear of it and dark on a dark scene.
void CheckShown(tDisplayRig& rig)
{
    TDisplayView* view = rig.View();
    const tDisplayScene scene = view->Run().Scene();
    QVERIFY(rig.Told() == scene);
    const QPoint spot = view->TargetPosition();
    QCOMPARE(spot, QPoint(int(std::lround(scene.SpotX * view->width())),
                          int(std::lround(scene.SpotY * view->height()))));
    const double level = SceneLevelAt(scene, scene.SpotX, scene.SpotY);
    QCOMPARE(PixelAt(view, spot + QPoint(20, 0)), Grey(level));
    QCOMPARE(PixelAt(view, spot + QPoint(44, 0)),
             level < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
    QWidget* panel = view->ControlPanel();
    QVERIFY(Outside(panel->geometry(), spot) > 100);
    const bool dark = panel->palette().color(QPalette::Window) == QColor(Qt::black);
    QCOMPARE(dark,
             scene.Pattern == tScenePattern::Checker || level < 0.5 || SceneMeanLevel(scene) < 0.5);
}

// Within 1 % and half the meter's last digit of what the simulated display gives.
void CheckNear(double got, double expected, double resolution, const char* what)
{
    QVERIFY2(
        std::fabs(got - expected) <= expected * 0.01 + resolution / 2 + 1e-9,
        qPrintable(
            QStringLiteral("%1: %2 against %3").arg(QLatin1String(what)).arg(got).arg(expected)));
}

void AnswerQuestion(QMessageBox* box, const QString& caption)
{
    QVERIFY(box && box->isVisible());
    for (QAbstractButton* button : box->buttons())
        if (button->text() == caption) return button->click();
    QFAIL("no such button");
}

} // namespace

class tDisplayViewTest : public QObject {
    Q_OBJECT
private slots:
    void wholeSession_data();
    void wholeSession();
    void goingOnBeforeStableMarksTheResultsCold();
    void backAndSkip();
    void cancel_data();
    void cancel();
    void readingInFlightBelongsToNothing_data();
    void readingInFlightBelongsToNothing();
    void quittingThePictureAsks_data();
    void quittingThePictureAsks();
    void pictureTellsItsScene();
};

void tDisplayViewTest::wholeSession_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("uniformityN");
    QTest::newRow("monitor meter, Messen, 3 x 3") << 504 << 3;
    QTest::newRow("spot meter, its key, 5 x 5") << 508 << 5;
}

void tDisplayViewTest::wholeSession()
{
    QFETCH(int, model);
    QFETCH(int, uniformityN);
    tDisplayRig rig(model);
    QCOMPARE(rig.Form->Polls(), model == 508);
    rig.Begin(ShortPlan(uniformityN));

    // The warm-up: the centre on white, read on the clock until the display is stable; the
    // spot meter's key counts for nothing meanwhile.
    QVERIFY(rig.Run().InWarmUp());
    CheckShown(rig);
    QVERIFY(rig.View()->WarmUpTimer()->isActive());
    QVERIFY(rig.Button("GoOnBtn")->isVisible());
    QVERIFY(rig.Button("MeasBtn")->isHidden());
    QCOMPARE(rig.Run().WarmUpSeries().size(), size_t(1)); // the first at once
    if (rig.Form->Polls()) {
        for (int i = 0; i < 2 * tSimMeter::PollsPerKeyReading; ++i)
            rig.Form->mTimerTimer();
        QVERIFY(rig.Run().InWarmUp());
        QCOMPARE(rig.Run().WarmUpSeries().size(), size_t(1));
    }
    rig.Clock.Advance(5000);
    QMetaObject::invokeMethod(rig.View()->WarmUpTimer(), "timeout");
    QCOMPARE(rig.Run().WarmUpSeries().size(), size_t(1)); // not due yet
    rig.WarmUntilStable();
    QVERIFY(!rig.View()->WarmUpTimer()->isActive());
    const tDisplayPlan plan = rig.Run().Plan();
    // One reading per interval, as near as the timer's second allows.
    const std::vector<tWarmUpReading>& series = rig.Run().WarmUpSeries();
    for (size_t i = 1; i < series.size(); ++i) {
        const int64_t gap = series[i].Ms - series[i - 1].Ms;
        QVERIFY2(std::abs(gap - plan.WarmUpSettings.IntervalMs) < 1000,
                 qPrintable(QString::number(gap)));
    }

    // Every step shown, told and measured.
    const double resolution = rig.Session.Resolution();
    std::vector<double> expected;
    while (rig.View()) {
        CheckShown(rig);
        expected.push_back(SimDisplayLuminance(rig.Run().Scene(), rig.Clock.Now));
        rig.MeasureStep();
        if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(rig.Form->Mode(), TtbForm::tMode::Picture);
    QVERIFY(rig.Form->findChild<QPushButton*>(QStringLiteral("DisplayBtn"))->isVisible());

    TDisplayResultsForm* results = rig.Results();
    QVERIFY(results);
    const tDisplayRun& run = results->Run();
    QCOMPARE(int(expected.size()), run.StepCount());
    QVERIFY(run.Finished());
    // The model and its version reply on one line.
    const QString meter = results->Record().Meter;
    QVERIFY(meter.startsWith(
        QString::fromLatin1(model == 504 ? "ZENTA-Monitor, " : "ZENTA-SPOT 2 USB, ")));
    QVERIFY2(!meter.contains(u'\n') && meter.contains(QStringLiteral("VER ")), qPrintable(meter));
    QCOMPARE(results->Record().StartMs, rig.StartWall);
    for (int i = 0; i < run.StepCount(); ++i) {
        QVERIFY(run.Reading(i));
        CheckNear(run.Reading(i)->Value, expected[size_t(i)], resolution, "step");
    }

    const tDisplayResults r = run.Results();
    QCOMPARE(int(r.Unit), int(UnitCandela));
    QVERIFY(!r.MeasuredCold);
    QVERIFY(r.WarmUp.Stable);
    const auto at = [&](tDisplayTest test, int index, bool half = false) {
        for (int i = 0; i < run.StepCount(); ++i) {
            const tDisplayStep& s = run.Steps()[size_t(i)];
            if (s.Test == test && s.Index == index && s.Half == half) return expected[size_t(i)];
        }
        return -1.0;
    };
    QVERIFY(r.Grey && r.Grey->Valid);
    QCOMPARE(int(r.Grey->Levels.size()), 9);
    for (int i = 0; i < 9; ++i)
        CheckNear(r.Grey->Levels[size_t(i)].Luminance, at(tDisplayTest::GreyScale, i), resolution,
                  "grey level");
    QVERIFY(r.FullContrast);
    CheckNear(r.FullContrast->White, at(tDisplayTest::Contrast, 0), resolution, "full-on");
    CheckNear(r.FullContrast->Black, at(tDisplayTest::Contrast, 1), resolution, "full-off");
    QVERIFY(r.CheckerContrast);
    double light = 0;
    double dark = 0;
    for (int square = 0; square < kCheckerCells * kCheckerCells; ++square) {
        const bool isLight = ((square % kCheckerCells) + (square / kCheckerCells)) % 2 == 0;
        (isLight ? light : dark) += at(tDisplayTest::Contrast, 2 + square) / 8;
    }
    CheckNear(r.CheckerContrast->White, light, resolution, "checker light");
    CheckNear(r.CheckerContrast->Black, dark, resolution, "checker dark");
    QVERIFY(r.Uniformity && r.Uniformity->Complete);
    QCOMPARE(r.Uniformity->N, uniformityN);
    const int centre = uniformityN * uniformityN / 2;
    for (int p = 0; p < uniformityN * uniformityN; ++p)
        for (bool half : {false, true}) {
            const double dev = (at(tDisplayTest::Uniformity, p, half) /
                                    at(tDisplayTest::Uniformity, centre, half) -
                                1) *
                               100;
            const std::optional<double>& got =
                (half ? r.Uniformity->Deviation50Percent
                      : r.Uniformity->Deviation100Percent)[size_t(p)];
            QVERIFY(got);
            QVERIFY2(std::fabs(*got - dev) <= 1.0, qPrintable(QString::number(*got)));
        }
}

void tDisplayViewTest::goingOnBeforeStableMarksTheResultsCold()
{
    tDisplayRig rig(504);
    rig.Begin(ContrastPlan(true));
    rig.Clock.Advance(10000);
    QMetaObject::invokeMethod(rig.View()->WarmUpTimer(), "timeout");
    QCOMPARE(rig.Run().WarmUpSeries().size(), size_t(2));
    QVERIFY(!rig.Run().WarmUp().Stable);
    rig.Button("GoOnBtn")->click();
    QVERIFY(!rig.Run().InWarmUp());
    QVERIFY(!rig.View()->WarmUpTimer()->isActive());
    QVERIFY(rig.Button("GoOnBtn")->isHidden());
    QVERIFY(rig.Button("MeasBtn")->isVisible());
    CheckShown(rig);
    rig.MeasureStep();
    rig.MeasureStep();
    QVERIFY(!rig.View());
    QVERIFY(rig.Results());
    const tDisplayResults r = rig.Results()->Run().Results();
    QVERIFY(r.MeasuredCold);
    QVERIFY(!r.WarmUp.Stable);
    QVERIFY(r.FullContrast);
}

void tDisplayViewTest::backAndSkip()
{
    tDisplayRig rig(504);
    rig.Begin(ShortPlan(3));
    rig.WarmUntilStable();
    const size_t warmUpReadings = rig.Run().WarmUpSeries().size();
    rig.MeasureStep();
    rig.MeasureStep();
    QCOMPARE(rig.Run().Step(), 2);

    // Back clears the step gone back to and shows its scene again.
    rig.Button("BackBtn")->click();
    QCOMPARE(rig.Run().Step(), 1);
    QVERIFY(!rig.Run().Reading(1));
    QVERIFY(rig.Run().Reading(0));
    CheckShown(rig);
    // Backspace does the same, wherever the focus is.
    QTest::keyClick(rig.Button("SkipBtn"), Qt::Key_Backspace);
    QCOMPARE(rig.Run().Step(), 0);
    QVERIFY(!rig.Run().Reading(0));

    // From the first step back into the warm-up, which reads on from where it was.
    QTest::keyClick(rig.View(), Qt::Key_Backspace);
    QVERIFY(rig.Run().InWarmUp());
    QVERIFY(rig.View()->WarmUpTimer()->isActive());
    QCOMPARE(rig.Run().WarmUpSeries().size(), warmUpReadings + 1); // one at once
    CheckShown(rig);
    QVERIFY(!rig.Button("BackBtn")->isEnabled());
    rig.Button("GoOnBtn")->click();

    // Skip leaves a step empty and goes on.
    rig.Button("SkipBtn")->click();
    QCOMPARE(rig.Run().Step(), 1);
    QVERIFY(!rig.Run().Reading(0));
    // Space measures, as "Messen" does.
    QTest::keyClick(rig.View(), Qt::Key_Space);
    QVERIFY(rig.Run().Reading(1));
    QCOMPARE(rig.Run().Step(), 2);
    // Skipping every step left ends the session with what was measured.
    while (rig.View())
        rig.Button("SkipBtn")->click();
    QVERIFY(rig.Results());
    QCOMPARE(rig.Form->Mode(), TtbForm::tMode::Picture);
}

void tDisplayViewTest::cancel_data()
{
    QTest::addColumn<bool>("measured");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::newRow("nothing measured: at once") << false << "button"
                                               << "";
    QTest::newRow("warm-up readings, Nein keeps them") << true << "Esc"
                                                       << "&Nein";
    QTest::newRow("warm-up readings, Ja drops them") << true << "button"
                                                     << "&Ja";
}

void tDisplayViewTest::cancel()
{
    QFETCH(bool, measured);
    QFETCH(QString, how);
    QFETCH(QString, answer);
    tDisplayRig rig(504);
    rig.Begin(ShortPlan(3, measured));
    QCOMPARE(rig.View()->HoldsReadings(), measured);
    QPointer<TDisplayView> view = rig.View();
    if (how == "Esc")
        QTest::keyClick(view, Qt::Key_Escape);
    else
        rig.Button("CancelBtn")->click();
    if (answer.isEmpty()) {
        QVERIFY(!view->CancelQuestion());
    } else {
        // The question is not modal: the warm-up goes on meanwhile.
        QVERIFY(view->CancelQuestion()->windowModality() != Qt::ApplicationModal);
        rig.Clock.Advance(10000);
        QMetaObject::invokeMethod(view->WarmUpTimer(), "timeout");
        QCOMPARE(view->Run().WarmUpSeries().size(), size_t(2));
        AnswerQuestion(view->CancelQuestion(), answer);
    }
    const bool dropped = answer != QLatin1String("&Nein");
    QCOMPARE(rig.View() == nullptr, dropped);
    QVERIFY(!rig.Results());
    if (dropped) {
        QCOMPARE(rig.Form->Mode(), TtbForm::tMode::Picture);
        QVERIFY(rig.Form->isVisible());
        // The picture's own scene again: its grey patch at the centre.
        QCOMPARE(int(rig.Told().Pattern), int(tScenePattern::Patch));
    }
}

void tDisplayViewTest::readingInFlightBelongsToNothing_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("one step back") << "back";
    QTest::newRow("skipped") << "skip";
}

void tDisplayViewTest::readingInFlightBelongsToNothing()
{
    QFETCH(QString, meanwhile);
    tDisplayRig rig(504);
    rig.Begin(ShortPlan(3, false));
    if (meanwhile == "back") rig.MeasureStep();
    const int step = rig.Run().Step();
    QPointer<TDisplayView> view = rig.View();
    // While the meter takes its time, the user acts.
    bool acted = false;
    rig.Clock.DuringPause = [&](uint32_t) {
        if (acted || !view) return;
        acted = true;
        if (meanwhile == "cancel")
            view->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        else if (meanwhile == "back")
            view->findChild<QPushButton*>(QStringLiteral("BackBtn"))->click();
        else
            view->findChild<QPushButton*>(QStringLiteral("SkipBtn"))->click();
    };
    rig.Button("MeasBtn")->click();
    rig.Clock.DuringPause = nullptr;
    QVERIFY(acted);
    if (meanwhile == "cancel") {
        QVERIFY(!rig.View());
        QVERIFY(!rig.Results());
        return;
    }
    const int now = meanwhile == "back" ? step - 1 : step + 1;
    QCOMPARE(view->Run().Step(), now);
    for (int i = 0; i <= std::max(step, now); ++i)
        QVERIFY(!view->Run().Reading(i));
}

void tDisplayViewTest::quittingThePictureAsks_data()
{
    QTest::addColumn<bool>("measured");
    QTest::newRow("readings held: asks") << true;
    QTest::newRow("nothing measured: quits") << false;
}

void tDisplayViewTest::quittingThePictureAsks()
{
    QFETCH(bool, measured);
    tDisplayRig rig(504);
    rig.Begin(ShortPlan(3, measured));
    // A double click on the screen, away from the panel.
    const QRect panel = rig.View()->ControlPanel()->geometry();
    const QPoint away = panel.top() > rig.View()->height() / 2
                            ? QPoint(10, 10)
                            : QPoint(10, rig.View()->height() - 10);
    QTest::mouseDClick(rig.View(), Qt::LeftButton, {}, away);
    if (!measured) {
        QVERIFY(!rig.Form || !rig.Form->isVisible());
        return;
    }
    QVERIFY(rig.Form->isVisible());
    AnswerQuestion(rig.Form->QuitQuestion(), QStringLiteral("&Nein"));
    QVERIFY(rig.View());
    QTest::mouseDClick(rig.View(), Qt::LeftButton, {}, away);
    AnswerQuestion(rig.Form->QuitQuestion(), QStringLiteral("&Ja"));
    QVERIFY(!rig.Form->isVisible());
    QVERIFY(!rig.Results());
}

void tDisplayViewTest::pictureTellsItsScene()
{
    tDisplayRig rig(504);
    auto* levels = rig.Form->findChild<TRadioGroup*>(QStringLiteral("colGrp"));
    QWidget* centre = rig.Form->findChild<QWidget*>(QStringLiteral("Panel5"));
    const double share = centre->width() * double(centre->height()) /
                         (rig.Form->width() * double(rig.Form->height()));
    struct tCase {
        int Item;
        tScenePattern Pattern;
        double Level;
        double Background;
    };
    for (const tCase c : {tCase{0, tScenePattern::Field, 0.0, 0.0},
                          tCase{1, tScenePattern::Patch, 128 / 255.0, 192 / 255.0},
                          tCase{2, tScenePattern::Patch, 1.0, 192 / 255.0}}) {
        levels->SetItemIndex(c.Item);
        const tDisplayScene told = rig.Told();
        QCOMPARE(int(told.Pattern), int(c.Pattern));
        QCOMPARE(told.Level, c.Level);
        QCOMPARE(told.SpotX, 0.5);
        QCOMPARE(told.SpotY, 0.5);
        if (c.Pattern == tScenePattern::Patch) {
            QCOMPARE(told.Background, c.Background);
            QVERIFY(std::fabs(told.PatchShare - share) < 1e-9);
            // The meter at the centre reads the centre patch.
            QCOMPARE(SceneLevelAt(told, 0.5, 0.5), c.Level);
        }
    }
    // Closed, the meter reads the room again.
    rig.Form->close();
    QVERIFY(!rig.Ftdi.Meter().Scene());
}

// A screen of full HD, the size a display measurement typically runs on.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("{\"screens\": [{\"name\": \"hd\", \"x\": 0, \"y\": 0, \"width\": 1920, "
               "\"height\": 1080, \"logicalDpi\": 96}]}");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    tDisplayViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_displayview.moc"
