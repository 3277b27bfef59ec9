// TDisplayView: the display measurement on the test picture. It covers the picture while a
// session runs: it draws the scene of the current step in true greys with the target where
// the meter reads, guides the warm-up (a reading every interval until the display is stable)
// and the steps, and shows the results when the last step is measured. The run itself
// (measuring/displayrun.h) decides the steps and the figures; the view only draws, asks the
// meter and hands readings in.
#pragma once

#include "measuring/displayrun.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMessageBox;
class QPainter;
class QPushButton;
class QTimer;
class TWarmUpCurve;
class tMeasuringSession;

// The target the test picture draws where the meter reads: a ring with a cross whose arms
// stop outside it, so that the area inside the ring is plain screen.
void DrawMeterTarget(QPainter& painter, const QPointF& centre, const QColor& ink);
// How far the control panel keeps from the target.
constexpr int kTargetClearance = 120;
// A control panel beside a dark scene goes dark, so that its light does not add to the
// reading; its texts stay readable up close.
void SetPanelDark(QWidget* panel, bool dark);

class TDisplayView : public QWidget {
    Q_OBJECT
public:
    // polls: the test picture polls the spot meter, whose readings come through Polled();
    // otherwise "Messen" takes them. resultsParent: the window the results go beside.
    TDisplayView(tMeasuringSession& session, const tDisplayPlan& plan, double resolution,
                 const tDisplayRecord& record, bool polls, QWidget* resultsParent, QWidget* parent);
    ~TDisplayView() override;

    // Shows the first scene and begins the warm-up (or the first step).
    void Start();

    const tDisplayRun& Run() const { return FRun; }
    const tDisplayRecord& Record() const { return FRecord; }
    // A reading of the polled spot meter: it goes to the current step, never to the warm-up.
    void Polled(float value, uint8_t unit);
    // The meter is no longer polled: the steps go on with "Messen".
    void StopPolling();
    bool Polls() const { return FPolls; }
    // Readings were taken that the user has not seen as a result yet.
    bool HoldsReadings() const;
    bool Ended() const { return FEnded; }
    // Where the target is drawn.
    QPoint TargetPosition() const;
    QWidget* ControlPanel() const { return Panel; }
    QTimer* WarmUpTimer() const { return FWarmUpTimer; }
    // The question whether to drop the readings, while it is open.
    QMessageBox* CancelQuestion() const;

signals:
    // The session is over (finished or cancelled): the picture comes back. The view takes no
    // more readings from here on.
    void Finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WarmUpTick();
    void MeasBtnclick();
    void BackBtnclick();
    void SkipBtnclick();
    void GoOnBtnclick();
    void CancelBtnclick();
    void AskWarmUpReading();
    void WarmUpMeasured(float value, uint8_t unit);
    void TakeStep(float value, uint8_t unit);
    void BeginWarmUp();
    void ShowState(const QString& note = QString());
    void ShowWarmUpFigures();
    void PlacePanel();
    void SetButtonsEnabled();
    void End(bool showResults);
    void ShowReading(float value, uint8_t unit);
    int64_t MonotonicMs() const;

    tMeasuringSession& FSession;
    tDisplayRun FRun;
    tDisplayRecord FRecord;
    bool FPolls = false;
    QPointer<QWidget> FResultsParent;
    bool FEnded = false;
    // Readings asked for before the last step change belong to nothing.
    int FGeneration = 0;
    // The warm-up: when this pass began (monotonic), when the next reading is due, and
    // whether one is asked for.
    int64_t FWarmUpBeganMs = 0;
    int64_t FDueMs = 0;
    bool FAsked = false;
    // Stable before this, the warm-up does not end by itself.
    int64_t FAutoEndFromMs = 0;
    bool FSceneShown = false;
    tDisplayScene FShownScene;
    QString FLastReading;
    QPointer<QMessageBox> FCancelQuestion;

    QWidget* Panel = nullptr;
    QLabel* Prompt = nullptr;
    QLabel* WarmUpInfo = nullptr;
    TWarmUpCurve* Curve = nullptr;
    QLabel* ReadingInfo = nullptr;
    QPushButton* MeasBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* SkipBtn = nullptr;
    QPushButton* GoOnBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* FWarmUpTimer = nullptr;
};
