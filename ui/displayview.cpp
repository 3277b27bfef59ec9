// The display measurement on the test picture: the scene in true greys, the target, the
// control panel kept clear of it, the warm-up on a timer of the session's clock, the steps
// with "Messen" or the spot meter's key, and the results at the end.
#include "ui/displayview.h"

#include "common/clock.h"
#include "common/unit.h"
#include "i18n/msgmanager.h"
#include "measuring/session.h"
#include "meter/meter.h"
#include "meter/readingrule.h"
#include "ui/displaycharts.h"
#include "ui/displayresults.h"
#include "ui/displaytexts.h"
#include "ui/ninepanel.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The meter target's sizes in pixels: ring radius, arm start and end measured from the centre, and
// pen width. The arms start outside the ring, so the centre stays open.
constexpr int kTargetRing = 44;
constexpr int kTargetArmFrom = 54;
constexpr int kTargetArmTo = 90;
constexpr int kTargetLine = 4;

// The panel's fixed width is also the width its height is computed for in ShowState.
constexpr int kPanelWidth = 330;
constexpr int kCurveHeight = 90;
// The warm-up looks at the clock this often; the readings follow the plan's interval.
constexpr int kWarmUpTickMs = 1000;

// The panel is silver with black text over light scenes, and black with dim grey text and buttons
// over dark ones; see SetPanelDark.
const QColor kSilver(192, 192, 192);
const QColor kDarkText(96, 96, 96);
// These rules are appended after each button's own style sheet, so they win over it.
const QString kDarkButtons = QStringLiteral(
    "TRoundButton { background-color: black; color: rgb(96,96,96); border-color: rgb(64,64,64); }"
    "TRoundButton:hover { color: rgb(96,96,160); }"
    "TRoundButton:pressed { background-color: rgb(32,32,32); }"
    "TRoundButton:disabled { color: rgb(56,56,56); }");

QColor GreyColour(double level)
{
    // GreyOfLevel is the same mapping the clipboard's 8-bit grey column uses.
    const int g = GreyOfLevel(level);
    return QColor(g, g, g);
}

// The scene as the screen shows it, from the same geometry the simulated meter reads.
void DrawScene(QPainter& painter, const tDisplayScene& scene, QSize size)
{
    const double w = size.width();
    const double h = size.height();
    const QRect all(QPoint(0, 0), size);
    switch (scene.Pattern) {
    case tScenePattern::Field:
        painter.fillRect(all, GreyColour(scene.Level));
        break;
    case tScenePattern::Patch: {
        painter.fillRect(all, GreyColour(scene.Background));
        // PatchShareRect works in fractions of the screen; they are scaled by width and height
        // here.
        const QRectF r = PatchShareRect(scene.PatchShare);
        painter.fillRect(QRectF(r.x() * w, r.y() * h, r.width() * w, r.height() * h).toRect(),
                         GreyColour(scene.Level));
        break;
    }
    case tScenePattern::Checker:
        for (int row = 0; row < kCheckerCells; ++row)
            for (int column = 0; column < kCheckerCells; ++column) {
                // Each cell edge is rounded from its own boundary rather than added as a fixed
                // width. Neighbouring cells therefore share edges with no gaps, and the last cell
                // ends exactly at the edge. For example, 1000 px in 3 cells gives edges at 0, 333,
                // 667 and 1000.
                const int x0 = int(std::lround(column * w / kCheckerCells));
                const int x1 = int(std::lround((column + 1) * w / kCheckerCells));
                const int y0 = int(std::lround(row * h / kCheckerCells));
                const int y1 = int(std::lround((row + 1) * h / kCheckerCells));
                painter.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), CheckerLight(scene, column, row)
                                                                      ? GreyColour(scene.Level)
                                                                      : QColor(Qt::black));
            }
        break;
    }
}

double SpotLevel(const tDisplayScene& scene)
{
    // The level under the meter target, in the scene's own fractions of the screen.
    return SceneLevelAt(scene, scene.SpotX, scene.SpotY);
}

// A lit panel would add its light to dark readings and to the checkerboard's black squares.
bool DarkScene(const tDisplayScene& scene)
{
    // The checkerboard always counts as dark. Other scenes count as dark when the spot or the mean
    // level is below half.
    return scene.Pattern == tScenePattern::Checker || SpotLevel(scene) < 0.5 ||
           SceneMeanLevel(scene) < 0.5;
}

// A plain area that keeps clicks to itself, so that a double click on it closes nothing.
class TViewPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the press and double click stops them reaching the view underneath.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

QString MinutesSeconds(int64_t ms)
{
    // Negative spans show as 0:00. For example, 125400 ms gives 125 s, shown as "2:05".
    const int64_t s = std::max<int64_t>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The luminance of the warm-up over time, small, in the control panel.
class TWarmUpCurve : public QWidget {
public:
    // Holds a reference to the view's run and draws from it on each paint, so update() is enough
    // to show new readings.
    TWarmUpCurve(const tDisplayRun& run, QWidget* parent) : QWidget(parent), FRun(run) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        DrawWarmUpChart(painter, QRectF(rect()), FRun);
    }

private:
    const tDisplayRun& FRun;
};

void DrawMeterTarget(QPainter& painter, const QPointF& centre, const QColor& ink)
{
    // save and restore keep the antialiasing and pen from affecting later drawing with the same
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, kTargetLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kTargetRing, kTargetRing);
    // Four arms point right, left, down and up, each from kTargetArmFrom to kTargetArmTo away from
    // the centre.
    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        painter.drawLine(centre + d * kTargetArmFrom, centre + d * kTargetArmTo);
    painter.restore();
}

void SetPanelDark(QWidget* panel, bool dark)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, dark ? QColor(Qt::black) : kSilver);
    p.setColor(QPalette::WindowText, dark ? kDarkText : QColor(Qt::black));
    panel->setPalette(p);
    // The buttons' own style sheet overrides any palette: the dark rules go after it.
    static const char* const kLightSheet = "lightStyleSheet";
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
        // The first call stores the button's own sheet in a dynamic property. Every later switch
        // starts from that sheet, so the dark rules are added once or removed, never piled up.
        if (!b->property(kLightSheet).isValid()) b->setProperty(kLightSheet, b->styleSheet());
        b->setStyleSheet(b->property(kLightSheet).toString() + (dark ? kDarkButtons : QString()));
    }
}

TDisplayView::TDisplayView(tMeasuringSession& session, const tDisplayPlan& plan, double resolution,
                           const tDisplayRecord& record, bool polls, QWidget* resultsParent,
                           QWidget* parent)
    : QWidget(parent), FSession(session), FRun(plan, resolution), FRecord(record), FPolls(polls),
      FResultsParent(resultsParent)
{
    // Object names let the widgets be found by name, for example with findChild.
    setObjectName(QStringLiteral("DisplayView"));
    // Keys reach the view first: Esc cancels the session, not the picture.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Msg("tbDispViewName", QStringLiteral("Displaymessung")));

    // The panel is a child of the view but not in a layout: ShowState sizes it and PlacePanel
    // moves it.
    Panel = new TViewPanel(this);
    Panel->setObjectName(QStringLiteral("DisplayPanel"));
    Panel->setAutoFillBackground(true);
    Panel->setFixedWidth(kPanelWidth);
    auto* column = new QVBoxLayout(Panel);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);

    const auto label = [this, column](const char* name) {
        auto* l = new QLabel(Panel);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(l);
        return l;
    };
    Prompt = label("DisplayPrompt");
    WarmUpInfo = label("WarmUpInfo");
    // The curve reads the view's run directly; it is shown only during the warm-up.
    Curve = new TWarmUpCurve(FRun, Panel);
    Curve->setObjectName(QStringLiteral("WarmUpCurve"));
    Curve->setFixedHeight(kCurveHeight);
    Curve->setAccessibleName(
        Msg("tbDispWarmUpCurve", QStringLiteral("Leuchtdichte beim Aufwärmen")));
    column->addWidget(Curve);
    ReadingInfo = label("ReadingInfo");

    const auto button = [this](const char* name, int height, void (TDisplayView::*handler)()) {
        auto* b = new TRoundButton(QString(), Panel, 13);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(height);
        // A click leaves the focus with the view: Space then presses nothing.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    MeasBtn = button("MeasBtn", 34, &TDisplayView::MeasBtnclick);
    MeasBtn->setText(Msg("tb9MeasBtn", QStringLiteral("Messen")));
    MeasBtn->setToolTip(Msg("tb9MeasBtnHint", QString::fromUtf8("Meßwert für das Ziel nehmen")));
    column->addWidget(MeasBtn);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    BackBtn = button("BackBtn", 28, &TDisplayView::BackBtnclick);
    BackBtn->setText(Msg("tb9BackBtn", QString::fromUtf8("Zurück")));
    BackBtn->setToolTip(
        Msg("tbDispBackBtnHint", QString::fromUtf8("Einen Schritt zurück (Rücktaste)")));
    SkipBtn = button("SkipBtn", 28, &TDisplayView::SkipBtnclick);
    SkipBtn->setText(Msg("tbDispSkipBtn", QString::fromUtf8("Überspringen")));
    SkipBtn->setToolTip(
        Msg("tbDispSkipBtnHint", QString::fromUtf8("Diesen Schritt ohne Messwert auslassen")));
    GoOnBtn = button("GoOnBtn", 28, &TDisplayView::GoOnBtnclick);
    GoOnBtn->setText(Msg("tbDispGoOnBtn", QStringLiteral("Weiter")));
    GoOnBtn->setToolTip(
        Msg("tbDispGoOnBtnHint", QString::fromUtf8("Das Aufwärmen beenden und mit der Messung "
                                                   "beginnen, auch wenn das Display noch nicht "
                                                   "stabil ist")));
    CancelBtn = button("CancelBtn", 28, &TDisplayView::CancelBtnclick);
    CancelBtn->setText(Msg("tb9CancelBtn", QStringLiteral("Abbrechen")));
    CancelBtn->setToolTip(
        Msg("tbDispCancelBtnHint", QString::fromUtf8("Die Displaymessung abbrechen (Esc)")));
    for (QPushButton* b : {BackBtn, SkipBtn, GoOnBtn, CancelBtn})
        row->addWidget(b);
    column->addLayout(row);

    // The timer is only set up here; BeginWarmUp starts it and the warm-up's end stops it.
    FWarmUpTimer = new QTimer(this);
    FWarmUpTimer->setObjectName(QStringLiteral("WarmUpTimer"));
    FWarmUpTimer->setInterval(kWarmUpTickMs);
    connect(FWarmUpTimer, &QTimer::timeout, this, &TDisplayView::WarmUpTick);

    // Measuring is allowed only while the session is idle, so the button follows its busy state.
    connect(&FSession, &tMeasuringSession::BusyChanged, this, &TDisplayView::SetButtonsEnabled);
}

TDisplayView::~TDisplayView() = default;

int64_t TDisplayView::MonotonicMs() const
{
    // The session's monotonic clock paces the warm-up; wall time is used only to stamp readings.
    return FSession.Clock().NowMs();
}

void TDisplayView::Start()
{
    setFocus();
    // A run that is already finished goes straight to the results.
    if (FRun.Finished()) {
        End(true);
        return;
    }
    if (FRun.InWarmUp()) {
        // The warm-up's start is recorded once, here. Going back into the warm-up later keeps it,
        // so the elapsed time runs on.
        FWarmUpBeganMs = MonotonicMs();
        BeginWarmUp();
    } else {
        ShowState();
    }
}

void TDisplayView::BeginWarmUp()
{
    // Due now, and the tick is called directly below, so the first reading is asked without
    // waiting a whole tick.
    FDueMs = MonotonicMs();
    ShowState();
    FWarmUpTimer->start();
    WarmUpTick();
}

QPoint TDisplayView::TargetPosition() const
{
    const tDisplayScene scene = FRun.Scene();
    // The spot is stored in fractions of the view, so the target follows any resize.
    return QPoint(int(std::lround(scene.SpotX * width())),
                  int(std::lround(scene.SpotY * height())));
}

QMessageBox* TDisplayView::CancelQuestion() const
{
    return FCancelQuestion;
}

bool TDisplayView::HoldsReadings() const
{
    // Decides whether cancelling must ask first. An ended view holds nothing, even if its run has
    // readings.
    if (FEnded) return false;
    if (!FRun.WarmUpSeries().empty()) return true;
    for (int i = 0; i < FRun.StepCount(); ++i)
        if (FRun.Reading(i)) return true;
    return false;
}

void TDisplayView::StopPolling()
{
    FPolls = false;
    // ShowState shows "Messen" again, because its visibility depends on whether the meter polls.
    ShowState();
}

// ---- the warm-up

void TDisplayView::WarmUpTick()
{
    // The timer stops itself once the view has ended or the warm-up is over; those paths may not
    // stop it.
    if (FEnded || !FRun.InWarmUp()) {
        FWarmUpTimer->stop();
        return;
    }
    // FAsked keeps a second request from going out while one is pending. A reading is asked only
    // once it is due and the session is idle.
    if (!FAsked && MonotonicMs() >= FDueMs && !FSession.Busy()) AskWarmUpReading();
    // The reading may have ended the warm-up, or the session.
    if (!FEnded && FRun.InWarmUp()) ShowWarmUpFigures();
}

void TDisplayView::AskWarmUpReading()
{
    FAsked = true;
    // The generation is captured so that a reading that arrives after going back, going on or
    // ending is dropped.
    const int generation = FGeneration;
    // With a worker on this thread the answer comes before MeasureFor returns.
    const bool asked = FSession.MeasureFor(this, [this, generation](float value, uint8_t unit) {
        // The pending flag is cleared even for a dropped answer; otherwise no further reading
        // would be asked.
        FAsked = false;
        if (generation == FGeneration && !FEnded) WarmUpMeasured(value, unit);
    });
    if (asked) return;
    // MeasureFor refused, so nothing is pending.
    FAsked = false;
    // Busy: the next tick asks again. Without a meter the user learns why nothing comes.
    if (!FSession.HasMeter())
        ShowState(Msg("tb9NoReading", QString::fromUtf8("Kein Meßwert. Bitte noch einmal.")));
}

void TDisplayView::WarmUpMeasured(float value, uint8_t unit)
{
    if (!FRun.InWarmUp()) return;
    ShowReading(value, unit);
    const int64_t now = MonotonicMs();
    // The interval is at least 1000 ms, so a zero or tiny setting cannot ask on every tick.
    const int64_t interval = std::max<int64_t>(1000, FRun.Plan().WarmUpSettings.IntervalMs);
    // The next due time sits on a grid counted from the warm-up's start, and slots already passed
    // are skipped. Began at 0 with a 30000 ms interval and read at 65000: 65000 / 30000 = 2, plus
    // 1 gives 3, so the next is due at 90000.
    FDueMs = FWarmUpBeganMs + ((now - FWarmUpBeganMs) / interval + 1) * interval;
    // Stamped with the date and time, as every reading is; the pace above keeps to the
    // monotonic clock.
    if (!FRun.AddWarmUp(FSession.Clock().WallMs(), value, unit)) {
        // The run refused the reading: the message names an overload, no reading, or a unit other
        // than the earlier readings'.
        ShowState(value == ReadingOverload
                      ? Msg("tb9Overload",
                            QString::fromUtf8("Überlauf: nicht gemessen. Bitte noch einmal."))
                  : value == ReadingNone
                      ? Msg("tb9NoReading", QString::fromUtf8("Kein Meßwert. Bitte noch einmal."))
                      : Msg("tbDispOtherUnit",
                            QString::fromUtf8("Andere Einheit als die Messwerte zuvor: nicht "
                                              "übernommen.")));
        return;
    }
    // A stable warm-up ends by itself only after FAutoEndFromMs, which going back pushes one
    // window ahead.
    if (FRun.WarmUp().Stable && now >= FAutoEndFromMs) {
        // Stable: the steps begin by themselves.
        FRun.EndWarmUp();
        // The generation is bumped so that a reading still pending for the warm-up cannot land on
        // the first step.
        ++FGeneration;
        FWarmUpTimer->stop();
        if (FRun.Finished()) return End(true);
        ShowState(Msg("tbDispWarmUpDone",
                      QStringLiteral("Das Display ist stabil. Die Messung beginnt.")));
        return;
    }
    ShowState();
}

void TDisplayView::ShowWarmUpFigures()
{
    const tWarmUpSettings& s = FRun.Plan().WarmUpSettings;
    const tWarmUpState state = FRun.WarmUp();
    // The warm-up's figures are formatted with the system locale's decimal point.
    const QLocale locale;
    const QString time = Msg("tbDispWarmUpTime", QString::fromUtf8("Aufwärmzeit: %1"))
                             .arg(MinutesSeconds(MonotonicMs() - FWarmUpBeganMs));
    const QString drift =
        state.DriftPercent
            ? Msg("tbDispWarmUpDrift", QStringLiteral("Drift: %1 % (Grenze %2 %)"))
                  .arg(locale.toString(*state.DriftPercent, 'f', 2),
                       locale.toString(s.LimitPercent, 'g', 3))
            : Msg("tbDispWarmUpNoDrift", QStringLiteral("Drift: bekannt nach %1 min"))
                  .arg(locale.toString(double(s.WindowMs) / 60000.0, 'g', 3));
    WarmUpInfo->setText(time + QLatin1Char('\n') + drift);
    Curve->setAccessibleDescription(
        DisplayChartDescription(tDisplayChart::WarmUp, FRun, NineDecimalPoint()));
    Curve->update();
}

void TDisplayView::GoOnBtnclick()
{
    if (FEnded || !FRun.InWarmUp()) return;
    // Not stable yet: the results will say the steps were measured cold.
    FRun.EndWarmUp();
    ++FGeneration;
    FWarmUpTimer->stop();
    if (FRun.Finished()) return End(true);
    ShowState();
}

// ---- the steps

void TDisplayView::Polled(float value, uint8_t unit)
{
    // The warm-up takes its own readings on its schedule; a key press then counts for nothing.
    if (FEnded || FRun.InWarmUp() || FRun.Finished()) return;
    // TakeStep also handles overloads, no reading and other units by showing why nothing was
    // taken.
    TakeStep(value, unit);
}

void TDisplayView::MeasBtnclick()
{
    // A step can only be measured outside the warm-up and before the run is finished.
    if (FEnded || FRun.InWarmUp() || FRun.Finished()) return;
    const int generation = FGeneration;
    // Busy or without a meter, nothing is measured, and the step says so.
    if (!FSession.MeasureFor(this, [this, generation](float value, uint8_t unit) {
            if (generation == FGeneration && !FEnded) TakeStep(value, unit);
        }))
        TakeStep(ReadingNone, UnitLux);
}

void TDisplayView::TakeStep(float value, uint8_t unit)
{
    ShowReading(value, unit);
    // The reading is stamped with wall time; the run decides whether it counts.
    switch (FRun.Take(value, unit, FSession.Clock().WallMs())) {
    case tNineTake::Taken:
        // Only a reading that was taken moves the run forward; the generation bump drops any
        // answer still pending for the old step.
        ++FGeneration;
        if (FRun.Finished()) return End(true);
        ShowState();
        break;
    case tNineTake::Overload:
        ShowState(
            Msg("tb9Overload", QString::fromUtf8("Überlauf: nicht gemessen. Bitte noch einmal.")));
        break;
    case tNineTake::NoReading:
        ShowState(Msg("tb9NoReading", QString::fromUtf8("Kein Meßwert. Bitte noch einmal.")));
        break;
    case tNineTake::OtherUnit:
        ShowState(Msg("tbDispOtherUnit",
                      QString::fromUtf8("Andere Einheit als die Messwerte zuvor: nicht "
                                        "übernommen.")));
        break;
    case tNineTake::Finished:
        // Reported when the run is already finished; nothing further happens.
        break;
    }
}

void TDisplayView::BackBtnclick()
{
    // When the run cannot go back, nothing changes, not even the generation.
    if (FEnded || !FRun.Back()) return;
    // A reading asked for the step left behind lands nowhere.
    ++FGeneration;
    if (FRun.InWarmUp()) {
        // Gone back on purpose: the warm-up watches a whole window of new readings before it
        // ends by itself again.
        FAutoEndFromMs = MonotonicMs() + FRun.Plan().WarmUpSettings.WindowMs;
        // This restarts the timer and asks a reading at once. FWarmUpBeganMs is left unchanged, so
        // the displayed time continues.
        BeginWarmUp();
    } else {
        ShowState();
    }
}

void TDisplayView::SkipBtnclick()
{
    // Skipping applies only to steps, never to the warm-up.
    if (FEnded || FRun.InWarmUp() || !FRun.Skip()) return;
    ++FGeneration;
    if (FRun.Finished()) return End(true);
    ShowState();
}

void TDisplayView::CancelBtnclick()
{
    if (FEnded) return;
    // With nothing to lose, cancelling ends at once without asking.
    if (!HoldsReadings()) return End(false);
    // One closed a moment ago may still wait to be deleted.
    if (FCancelQuestion && FCancelQuestion->isVisible()) return;
    // The question ends the measurement without results only when the user confirms.
    FCancelQuestion = OpenDropQuestion(
        this, QStringLiteral("CancelQuestion"),
        Msg("tbDispCancelAsk", QStringLiteral("Die Messwerte dieser Displaymessung gehen "
                                              "verloren. Messung trotzdem abbrechen?")),
        [this] { End(false); });
}

void TDisplayView::End(bool showResults)
{
    // The FEnded guard lets End run only once; any later call does nothing.
    if (FEnded) return;
    FEnded = true;
    // The bump drops every reading still pending.
    ++FGeneration;
    FWarmUpTimer->stop();
    if (FCancelQuestion) FCancelQuestion->close();
    // The results window gets the run and record here and keeps its own copy, so this view may
    // close after Finished.
    if (showResults) ShowDisplayResults(FRun, FRecord, FResultsParent);
    emit Finished();
}

// ---- what the view shows

void TDisplayView::ShowReading(float value, uint8_t unit)
{
    // "OVL" and "ERR" as the main window shows them, never the link's sentinel values.
    const tReadingOutcome reading =
        ApplyReadingRule(value, unit, 1.0f, tModel::None, tReadingMode::Single);
    FLastReading =
        reading.Listed ? NineValueText(value, unit, NineDecimalPoint()) : reading.Display;
}

void TDisplayView::SetButtonsEnabled()
{
    MeasBtn->setEnabled(!FSession.Busy());
    // Back is enabled outside the warm-up when there is an earlier step or a warm-up to return to.
    BackBtn->setEnabled(!FRun.InWarmUp() && (FRun.Step() > 0 || FRun.Plan().WarmUp));
}

void TDisplayView::ShowState(const QString& note)
{
    if (FEnded) return;
    const tDisplayScene scene = FRun.Scene();
    // The scene is sent to the session only when it changes, not on every prompt update.
    if (!FSceneShown || scene != FShownScene) {
        FSession.ShowScene(scene);
        FShownScene = scene;
        FSceneShown = true;
    }

    const bool warmUp = FRun.InWarmUp();
    QString title;
    QString hint;
    if (warmUp) {
        title = DisplayTestText(tDisplayTest::WarmUp);
        hint = Msg("tbDispWarmUpHint",
                   QString::fromUtf8("Messgerät auf das Ziel halten. Das Programm misst alle "
                                     "%1 s, bis die Leuchtdichte stabil ist; „Weiter“ beginnt "
                                     "die Messung schon vorher."))
                   .arg(QLocale().toString(double(FRun.Plan().WarmUpSettings.IntervalMs) / 1000,
                                           'g', 3));
    } else {
        title = DisplayStepText(FRun, FRun.Step());
        hint = FPolls ? Msg("tb9KeyHint", QString::fromUtf8("Messgerät auf das Ziel halten und "
                                                            "die Taste am Messgerät drücken."))
                      : Msg("tb9MeasHint", QString::fromUtf8("Messgerät auf das Ziel halten und "
                                                             "„Messen“ drücken."));
    }
    // The warm-up has no step count, so it shows no progress line.
    const QString progress = warmUp ? QString()
                                    : Msg("tbDispStepOf", QStringLiteral("Schritt %1 von %2"))
                                          .arg(FRun.Step() + 1)
                                          .arg(FRun.StepCount());
    // The label renders rich text, so every inserted text is HTML-escaped.
    QString text = QStringLiteral("<b style=\"font-size:14px\">%1</b>").arg(title.toHtmlEscaped());
    if (!progress.isEmpty()) text += QStringLiteral("<br>") + progress.toHtmlEscaped();
    // A note (why a reading was not taken, the warm-up's end) comes before what to do next.
    if (!note.isEmpty()) text += QStringLiteral("<br>") + note.toHtmlEscaped();
    text += QStringLiteral("<br>") + hint.toHtmlEscaped();
    Prompt->setText(text);
    ReadingInfo->setText(FLastReading.isEmpty()
                             ? QString()
                             : Msg("tbDispLastReading", QString::fromUtf8("Letzter Messwert: %1"))
                                   .arg(FLastReading));
    ReadingInfo->setVisible(!FLastReading.isEmpty());

    WarmUpInfo->setVisible(warmUp);
    Curve->setVisible(warmUp);
    GoOnBtn->setVisible(warmUp);
    SkipBtn->setVisible(!warmUp);
    // A polled meter brings its readings itself, when its key is pressed; the warm-up reads
    // by itself.
    MeasBtn->setVisible(!warmUp && !FPolls);
    SetButtonsEnabled();
    if (warmUp) ShowWarmUpFigures();
    // The panel turns dark over dark scenes; see DarkScene.
    SetPanelDark(Panel, DarkScene(scene));

    QLayout* layout = Panel->layout();
    layout->activate();
    // The labels wrap, so the height is computed for the fixed width when the layout supports it.
    // Otherwise the layout's size hint is used.
    const int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(kPanelWidth)
                                              : layout->totalSizeHint().height();
    Panel->resize(kPanelWidth, h);
    // Placement depends on the panel's new size, so it must follow the resize.
    PlacePanel();
    update();
}

void TDisplayView::PlacePanel()
{
    // PanelPlaceAwayFrom keeps the panel kTargetClearance away from the target.
    Panel->move(
        PanelPlaceAwayFrom(size(), Panel->size(), TargetPosition(), kTargetClearance).topLeft());
}

void TDisplayView::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    const tDisplayScene scene = FRun.Scene();
    DrawScene(painter, scene, size());
    // The target is drawn white over levels below half and black otherwise, so it shows against
    // the grey under it.
    DrawMeterTarget(painter, TargetPosition(),
                    SpotLevel(scene) < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
}

void TDisplayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The target's position scales with the view's size, so the panel is placed again.
    PlacePanel();
}

void TDisplayView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        CancelBtnclick();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        event->accept();
        BackBtnclick();
        return;
    }
    // Space or Return measures, so that a hand holding the meter to the screen needs no aim.
    const bool measureKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                            event->key() == Qt::Key_Enter;
    // Measuring by key works only while "Messen" is shown and enabled: outside the warm-up, with a
    // meter that does not poll, and an idle session.
    if (measureKey && MeasBtn->isVisible() && MeasBtn->isEnabled()) {
        event->accept();
        MeasBtnclick();
        return;
    }
    QWidget::keyPressEvent(event);
}
