// TtbForm: the full-screen test picture for measuring displays. Uniform grey patches on a
// chosen level; with the spot meter it also shows the meter's own readings, polled every
// 200 ms. "9 Punkte" guides a nine-point measurement of uniformity and contrast over the
// screen and shows its result; "Displaymessung" runs a display measurement session (warm-up,
// grey scale, uniformity, contrast) over the picture.
#pragma once

#include "measuring/displayrun.h"
#include "measuring/ninepoint.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class TDisplayView;
class TNineResultPanel;
class TRadioGroup;
class tMeasuringSession;

class TtbForm : public QWidget {
    Q_OBJECT
public:
    // Measures through the session, which it outlives never: the main window's child.
    explicit TtbForm(tMeasuringSession& session, QWidget* parent = nullptr);
    ~TtbForm() override;

    // Places the patches and the control panel for the window's present size.
    void ArrangeControls();

    // Handlers.
    void colGrpClick();
    void mTimerTimer();
    void FormDblClick();
    void Button1Click();
    // The nine-point measurement: start (or start again), a reading on "Messen" for a meter
    // that is not polled, one point back, back to the picture, and the result's copy and save.
    void NineBtnclick();
    void MeasBtnclick();
    void BackBtnclick();
    void CancelBtnclick();
    void CopyBtnclick();
    void SaveBtnclick();
    // The display measurement: its plan dialog, then the session over the picture.
    void DisplayBtnclick();
    // Starts the session with this plan and record (what the plan dialog gave).
    void StartDisplay(const tDisplayPlan& plan, const tDisplayRecord& record);
    // The display measurement running, or nullptr.
    TDisplayView* DisplayView() const;

    // The grey-level picture, a guided nine-point measurement, or its result.
    enum class tMode { Picture, Guided, Result };
    tMode Mode() const { return FMode; }
    const tNinePointRun& NineRun() const { return FRun; }
    // Where the target of the current step is drawn.
    QPoint TargetPosition() const;

    // The window polls the meter's own readings when the model "AutoConfig" found is the one
    // whose readings the test picture shows (the spot meter); otherwise it only takes a
    // reading on "Messen". A meter replaced meanwhile is not polled.
    bool Polls() const { return FPolls; }
    bool IsQuitRequested() const { return QuitRequested; }
    // The question whether to drop the measured points, while it is open.
    QMessageBox* QuitQuestion() const;
    QTimer* PollTimer() const { return mTimer; }

    // Sends "KEY 1" before the window is shown; after the operation that runs, when the
    // meter is busy.
    void SwitchKeysOn();

    // Asks where to save the result as CSV; the path, or empty when cancelled. Tests put
    // their own answer in place.
    using tChooseCsvFile = std::function<QString(QWidget* parent)>;
    void SetCsvChooser(tChooseCsvFile choose) { FChooseCsv = std::move(choose); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void RequestQuit();
    // Quitting would drop measured points that were neither copied nor saved: asks first.
    void AskToQuit();
    bool HoldsUnkeptPoints() const;
    // The meter was replaced: it is not polled, and gets no "KEY 0".
    void ForgetMeter();
    void Polled(bool ready, float value, uint8_t unit);
    void Measured(float value, uint8_t unit);
    void ShowReading(float value, uint8_t unit);

    void ApplyGreyLevel();
    // Tells the session what the picture shows now, so that a simulated meter reads it.
    void TellScene();
    void DisplayEnded();
    void SetPanelLook();
    void ShowPicture();
    void ShowNineStep(const QString& note = QString());
    void ShowNineResult();
    void TakeReading(float value, uint8_t unit);
    int64_t NowMs() const;

    tMeasuringSession& FSession;
    bool FPolls = false;
    bool QuitRequested = false;

    tMode FMode = tMode::Picture;
    tNinePointRun FRun;
    tChooseCsvFile FChooseCsv;
    // The result went to the clipboard or a file since it was last measured.
    bool FResultKept = false;
    QPointer<QMessageBox> FQuitQuestion;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel5 = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Label1 = nullptr;
    TRadioGroup* colGrp = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* mTimer = nullptr;

    QPushButton* NineBtn = nullptr;
    QPushButton* DisplayBtn = nullptr;
    QPointer<TDisplayView> FDisplay;
    QPointer<QWidget> FPlanDialog;
    QLabel* NinePrompt = nullptr;
    QWidget* NineGuide = nullptr;
    QPushButton* MeasBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TNineResultPanel* NineResult = nullptr;
};

// The display measurement's plan and record as last accepted in this program run: the plan
// dialog opens with them.
tDisplayPlan& LastDisplayPlan();
tDisplayRecord& LastDisplayRecord();

// Creates the test picture full-screen on the screen that shows `mainWindow` (the primary
// screen without one), switches the spot meter's keys on when it polls, and shows the window.
// Returns at once; the window deletes itself when it closes.
TtbForm* ShowTestPicture(tMeasuringSession& session, QWidget* mainWindow = nullptr);
