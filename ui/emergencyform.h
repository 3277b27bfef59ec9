// TEmergencyForm: "Notbeleuchtung", the emergency-lighting window for illuminance meters. A
// list of checks (escape route, open area, high-risk task area on a grid of points; the
// switch-over time and the rated duration as timed readings at one point), each with the
// limits it is judged by and its figures and verdicts from survey/emergency.h; the record,
// the file, CSV and the PDF report. Not modal, one at a time; it measures through the
// measuring session and never waits for the meter: the next reading of a run is asked for
// when the last one has come.
#pragma once

#include "survey/emergency.h"
#include "survey/surveypicture.h"

#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QTimer;
class TRoundButton;
class TSteadyHolder;
class TSurveyGrid;
class tClock;
class tEmergencyJournal;
class tMeasuringSession;
struct tModelTraits;

enum class tEmergencyFileKind { Doc, Csv, Pdf };
// The file dialog: the chosen path, or empty when cancelled. Tests put their own in place.
using tEmergencyFileChooser =
    std::function<QString(QWidget* parent, tEmergencyFileKind kind, bool save)>;
QString ChooseEmergencyFile(QWidget* parent, tEmergencyFileKind kind, bool save);

// The user's own limits presets: a file in the user's data folder, beside the survey's
// presets. Tests put theirs elsewhere (an empty path restores the user's).
QString EmergencyLimitsFile();
void SetEmergencyLimitsFileForTesting(const QString& path);

// The shortest time between two readings the meter can give, ms: its pause after the
// measuring command and the command and its reply at 9600 baud (7E2, 11 bits a character).
int FastestReadingMs(const tModelTraits& model);

// The curve of a switch-over: the readings from the mark, the 50 % and 100 % lines. Screen
// readers get its figures as its name and description.
class TEmergencyCurve : public QWidget {
    Q_OBJECT
public:
    explicit TEmergencyCurve(QWidget* parent = nullptr);
    // The check shown (owned by the window; must outlive the curve or be replaced).
    void Show(const tEmergencyCheck* check);
    QSize sizeHint() const override { return {560, 300}; }
    QSize minimumSizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const tEmergencyCheck* FCheck = nullptr;
};

class TEmergencyForm : public QWidget {
    Q_OBJECT
public:
    explicit TEmergencyForm(tMeasuringSession& session, QWidget* parent = nullptr);
    ~TEmergencyForm() override;

    const tEmergencyDoc& Doc() const { return FDoc; }
    // The check shown, or -1 with none.
    int Current() const { return FCurrent; }
    // Measurements that no file holds yet.
    bool Unsaved() const { return FUnsaved; }
    QString StatusText() const;
    // A timed run is going (switch-over or duration).
    bool Running() const { return FRun != tRun::None; }
    // Closes without asking (the program is being ended); the journal keeps the checks.
    void Discard();
    void SetFileChooser(tEmergencyFileChooser choose) { FChoose = std::move(choose); }
    // The journal that follows the checks (none: no journal); not owned.
    void SetJournal(tEmergencyJournal* journal);
    // Shows checks left by a previous run, unsaved, as if measured in this window.
    void Restore(const tEmergencyDoc& doc);
    // The limits presets offered: the shipped one with the user's.
    const std::vector<tEmergencyLimits>& Presets() const { return FPresets; }
    // The duration run's timer ending: a reading when one is due, the progress shown (the
    // timer calls it; tests call it after moving the virtual clock on).
    void DurationTick();

    // The controls, named as in the forms file.
    QComboBox* CheckCombo = nullptr;
    QComboBox* KindCombo = nullptr;
    TRoundButton* AddBtn = nullptr;
    TRoundButton* RemoveBtn = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* PresetCombo = nullptr;
    TRoundButton* LimitsBtn = nullptr;
    QLabel* LimitsLabel = nullptr;
    QStackedWidget* Pages = nullptr;
    // Grid checks.
    QLineEdit* LengthEdit = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLabel* SpacingLabel = nullptr;
    QLineEdit* SpacingEdit = nullptr;
    QCheckBox* BandBox = nullptr;
    QLabel* NormalLabel = nullptr;
    QLineEdit* NormalEdit = nullptr;
    TRoundButton* PlanBtn = nullptr;
    TSurveyGrid* Grid = nullptr;
    TRoundButton* MeasureBtn = nullptr;
    TRoundButton* SkipBtn = nullptr;
    // Timed checks.
    QLineEdit* RequiredEdit = nullptr;
    QLabel* RateLabel = nullptr;
    TRoundButton* StartBtn = nullptr;
    TRoundButton* MarkBtn = nullptr;
    TRoundButton* StopBtn = nullptr;
    TEmergencyCurve* Curve = nullptr;
    QComboBox* RatedCombo = nullptr; // 1 h, 3 h, own
    QLineEdit* RatedEdit = nullptr;  // own, in h
    QComboBox* IntervalCombo = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* RemainingLabel = nullptr;
    QLabel* LastLabel = nullptr;
    // Both kinds.
    QLabel* ResultsLabel = nullptr;
    TRoundButton* RecordBtn = nullptr;
    TRoundButton* OpenBtn = nullptr;
    TRoundButton* SaveBtn = nullptr;
    TRoundButton* CsvBtn = nullptr;
    TRoundButton* PdfBtn = nullptr;
    TRoundButton* CloseBtn = nullptr;
    QLabel* StatusLine = nullptr;
    QTimer* DurationTimer = nullptr;

    // The intervals the duration run offers, ms.
    static constexpr int kIntervals[] = {5000, 10000, 30000, 60000};

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class tRun { None, SwitchOver, Duration };

    void CreateControls();
    void AddBtnclick();
    void RemoveBtnclick();
    void CheckComboChange(int index);
    void NameEdited();
    void PresetComboChange(int item);
    void LimitsBtnclick();
    void SizeEdited();
    void PlanBtnclick();
    void MeasureBtnclick();
    void SkipBtnclick();
    void GridCellClick(int index);
    void RequiredEdited();
    void RatedComboChange(int item);
    void RatedEdited();
    void IntervalComboChange(int item);
    void StartBtnclick();
    void MarkBtnclick();
    void StopBtnclick();
    void RecordBtnclick();
    void OpenBtnclick();
    void SaveBtnclick();
    void CsvBtnclick();
    void PdfBtnclick();

    // After any change of a check: the list, the page, the results; the journal follows.
    void Changed();
    void ShowChecks();
    void ShowCheck();
    void ShowPresets();
    void ShowResults();
    void ShowTimed();
    void ShowButtons();
    void Follow();
    void ReadPresets();
    void SetStatus(std::function<QString()> text);
    void Retranslate();
    bool MeterRefused();
    tEmergencyCheck* Check();
    const tEmergencyCheck* Check() const;
    int64_t NowMs() const;
    void RememberMeter();
    void TakePoint(int check, int cell, float result, uint8_t unit);
    // Timed runs.
    void AskReading();
    void TakeTimed(int check, float result, uint8_t unit);
    void EndRun(std::function<QString()> why);
    int64_t NextDue(const tEmergencyCheck& check) const;
    bool SaveBytes(const QString& path, const QByteArray& bytes);

    tMeasuringSession& FSession;
    tEmergencyFileChooser FChoose = ChooseEmergencyFile;
    tEmergencyDoc FDoc;
    int FCurrent = -1;
    tSurveyView FView;
    bool FUnsaved = false;
    bool FDiscarding = false;
    tEmergencyJournal* FJournal = nullptr;
    std::vector<tEmergencyLimits> FPresets;
    std::vector<tEmergencyLimits> FUserPresets;
    tEmergencyLimits FNewLimits; // what a new check is judged by
    std::function<QString()> FStatus;
    bool FRetranslating = false;
    // The run going: its kind and check, whether a reading was asked for and not yet come,
    // and (duration) when the next one is due.
    tRun FRun = tRun::None;
    int FRunCheck = -1;
    bool FAsked = false;
    // Raised when points are laid anew or checks go: a point reading asked before lands nowhere.
    uint32_t FLayout = 0;
    int64_t FDueMs = 0;
    int FMisses = 0; // failed readings in a row
};
