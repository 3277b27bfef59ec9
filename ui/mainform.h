// TForm1: the main window. A start page (device picture, version, device and language choice,
// "AutoConfig") and a measuring page (quantity and range, value display, readings as a table
// or a chart), with a bottom bar that switches between them. It shows the measuring session
// and drives it; the session owns the meter, the reading list and the measuring state.
#pragma once

#include "measuring/meterset.h"
#include "measuring/session.h"
#include "ui/manual.h"
#include "ui/savelist.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QTimer;
class QValueAxis;
class TDaylightForm;
class TDrwWin;
class TMetersDialog;
class tDaylightRun;
class TPanel;
class TRadioGroup;
class TReadingChart;
class TRoundButton;
class TStatsPanel;
class TEmergencyForm;
class TSurveyForm;
class TValTableView;
class tJournal;
class tConverterWatch;
class tSurveyDoc;
class tEmergencyJournal;
struct tEmergencyDoc;
class tSurveyJournal;
class tMeasList;
class tReadings;
class tValTableModel;
struct tModelTraits;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Shows and drives the session; the session outlives the window.
    explicit TForm1(tMeasuringSession& session, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start page's converter chooser lists what watch finds, with selection (the converter
    // the program opened) chosen; fixed: chosen outside the window (QUIRREL2_METER), shown
    // but not to be changed. Without this call the chooser is not shown.
    void FollowConverters(tConverterWatch& watch, const QString& selection, bool fixed);

    // Called once the first showing has connected the meter, to take the splash away.
    void SetSplashCloser(std::function<void()> closeSplash);

    tMeasuringSession& Session() const { return FSession; }
    // The window's meters: its own session's, and the further ones measuring beside it.
    tMeterSet& Meters() const { return *FMeters; }
    tDaylightRun& Daylight() const { return *FDaylight; }
    // Opens further meters at the start: a script's (fixed: shown, not to be changed in the
    // window), or those the window had open last time, when they are plugged in.
    void OpenFurtherMeters(const QStringList& selections, bool fixed);
    const QImage& CurrentDevicePicture() const { return DevicePicture; }
    // The meter's version text as the start page shows it after "Version".
    QString MeterVersionText() const;

    // The desktop's file dialog and "open" action; tests put their own in place.
    void SetSaveFileChooser(tChooseFile choose) { FChooseSaveFile = std::move(choose); }
    void SetDocumentOpener(tOpenDocument open) { FOpenDocument = std::move(open); }

    TSurveyForm* SurveyWindow() const;
    // The journal the survey window's survey goes into; none without a reading journal.
    tSurveyJournal* SurveyJournal() const { return FSurveyJournal.get(); }
    // The emergency-lighting window, and the journal its checks go into (none without a
    // reading journal).
    TEmergencyForm* EmergencyWindow() const;
    tEmergencyJournal* EmergencyJournal() const { return FEmergencyJournal.get(); }

    // A termination signal (logout, kill, Ctrl+C): measuring stops, the journal is synced
    // and kept for the next start, and the window closes without a question.
    void EndForTermination();

    // The hot keys, on key release anywhere in the window: Ctrl+F2 the form editor,
    // Ctrl+Shift+F2 the message editor (then the messages are read anew), Alt+F4 close.
    // True when the key was one of them.
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The two editors; tests put their own in place.
    void SetEditorOpeners(std::function<void()> formEditor, std::function<void()> msgEditor);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Handlers of the measuring page, the bottom bar and "Anleitung".
    void mBtnclick();
    void cbtnclick();
    void setupBtnclick();
    void UpdateChart();
    void ScaleGrpClick();
    void XAxisGrpClick();
    void RadioGroup1Click();
    void DelListBtnclick();
    void QuitBtnclick();
    void FormCloseQuery(bool& canClose);
    void MemBtnclick();
    void DelMemBtnclick();
    void SaveListBtnclick();
    void tbBtnclick();
    void ManualBtnclick();
    // "Messraster": opens the survey window, or brings the open one to the front.
    void SurveyBtnclick();
    // The question about a previous session's readings; once after the first showing.
    void OfferRecovery();
    // The question about a survey a previous run left unsaved; once, after the readings' or
    // before the survey window first opens.
    void OfferSurveyRecovery();
    // The survey window, with a survey left by a previous run when given, followed by the
    // survey journal.
    void MakeSurveyWindow(const tSurveyDoc* restored);
    // "Notbeleuchtung": the emergency-lighting window, as the survey's; its journal's question
    // once, after the survey's or before the window first opens.
    void EmergencyBtnclick();
    void OfferEmergencyRecovery();
    void MakeEmergencyWindow(const tEmergencyDoc* restored);
    // Only illuminance meters test emergency lighting: the button says so for the others.
    void ShowEmergencyBtn();

    // What the session reports.
    void Identified(tModel model);
    void ShowVersion(const QString& text);
    void ReadingTaken(const tReadingOutcome& reading, tReadingMode mode);
    void QuantityApplied(const QStringList& ranges, uint8_t unitCode);
    void MemoryReadDone(const tMemoryReadOut& readOut);
    void MemoryCleared(bool cleared);

    void CreateControls();
    void WatchHotKeys();
    void CreateShortcuts();
    void CreateStartPage(QWidget* page);
    void CreateMeasuringPage(QWidget* page);
    void CreateTablePage(QWidget* page);
    void CreateChartPage(QWidget* page);
    void CreateBottomBar();
    void CreateMeterPanel(QWidget* page);
    void CreateMetersStrip(QWidget* page);
    // The panel that says what is missing for a meter, and how to get one working.
    void ShowMeterPanel();
    // The meter gave no reading during continuous measuring, or gives them again.
    void ShowOutage();
    // The period continuous measuring keeps, when it is not the one chosen.
    void ShowPace();

    void FormCreate();
    void FormShow();
    void StartEnded();
    void ConfigBtnclick();
    void RestoreCursor();
    void VersBtnclick();
    void InfoBtnclick();
    void MeaBtnclick();
    void LangGrpClick();
    void ImgWinPaint();
    // The converter chooser: its entries anew, and the user's choice.
    void ShowConverters();
    void ConvComboChange(int index);
    // "Weitere Messgeräte" and what several meters show: each meter's last reading, the
    // daylight factor of the two marked inside and outside.
    void MetersBtnclick();
    void MetersToggled(const QString& selection, bool open);
    void ShowFurtherMeters();
    void ShowMeters();
    void MeterReading(int meter, const tReadingOutcome& reading);
    void AllMeasured(const std::vector<tReadingOutcome>& outcomes);
    void ShowMeterValues();
    void DaylightComboChange();
    void ShowDaylight();
    void DaylightBtnclick();
    QStringList FurtherSelections() const;

    // Device catalogue and range choice.
    void DeviceGrpClick();
    void qComboChange();
    void mbComboChange(int index);
    void UpdateRangeCombo();
    void SetAxisTitle();
    void SetAxisTitleFor(uint8_t unitCode);

    // Reading list, table and chart: the table and the chart follow the list.
    void CreateReadings();
    void ShowChartUnit();
    void ShowNewestRow();
    // The status line: the meter as the last operation found it.
    void UpdateMeterStatus();
    void SetStatus(const QString& text);
    void ShowJournalState();
    void ShowFactor();
    void ShowMemoryOutcome(const QString& outcome);
    bool RefusedBusy();
    bool AskedToDiscard();
    void ShowUndo(bool available);
    void UndoBtnclick();
    bool MeterReached() const;
    const tModelTraits* IdentifiedModel() const;
    void SetContinuousAxisTitle(uint8_t unitCode);
    void SetMeasuringControls();
    // Closes the survey window through its own question; false when it stays open.
    bool CloseSurveyWindow();
    bool CloseEmergencyWindow();

    std::function<void()> FOpenFormEditor, FOpenMsgEditor;
    tMeasuringSession& FSession;
    std::unique_ptr<tMeterSet> FMeters;
    std::unique_ptr<tDaylightRun> FDaylight;
    QPointer<TMetersDialog> FMetersDialog;
    QPointer<TDaylightForm> FDaylightForm;
    bool FMetersFixed = false;
    std::vector<QString> FMeterValues; // each meter's last reading as shown
    QTimer* FDaylightTimer = nullptr;
    std::function<void()> FCloseSplash;
    bool FShown = false;
    QPointer<tConverterWatch> FConverters;
    QString FConverterChoice;
    bool FConverterFixed = false;
    bool FQuitting = false;    // "Ende" was answered "Ja": the readings may go
    bool FTerminating = false; // a termination signal: no questions
    bool FWaitCursor = false;  // "AutoConfig" shows the busy cursor until it has ended
    uint8_t FAxisUnit = 0;     // the unit the value axis title names
    tChooseFile FChooseSaveFile = SDlg;
    tOpenDocument FOpenDocument;
    QPointer<TSurveyForm> FSurvey;
    std::unique_ptr<tSurveyJournal> FSurveyJournal;
    bool FSurveyOffered = false; // the survey journal's question was settled
    QPointer<TEmergencyForm> FEmergency;
    std::unique_ptr<tEmergencyJournal> FEmergencyJournal;
    bool FEmergencyOffered = false;

    // Window state; the measuring state lives in the session.
    int32_t IntervalChoice = 2;
    double FreeInterval = 1.0 / 86400;
    int32_t GraphMode = 0;
    int32_t ScaleMode = 0;
    QImage DevicePicture;

    // Controls.
    QStackedWidget* NBK = nullptr;
    TDrwWin* ImgWin = nullptr;
    TRoundButton* VersBtn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* ConvLabel = nullptr;
    QComboBox* ConvCombo = nullptr;
    TRoundButton* MetersBtn = nullptr;
    TRoundButton* ManualBtn = nullptr;
    TRoundButton* ConfigBtn = nullptr;
    TRoundButton* EmergencyBtn = nullptr;
    TRadioGroup* DeviceGrp = nullptr;
    TRadioGroup* LangGrp = nullptr;
    QLabel* qComboLabel = nullptr;
    QComboBox* qCombo = nullptr;
    QLabel* mbComboLabel = nullptr;
    QComboBox* mbCombo = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* FactorLabel = nullptr;
    TRoundButton* mBtn = nullptr;
    TRoundButton* cbtn = nullptr;
    TRoundButton* setupBtn = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    QStackedWidget* NBK2 = nullptr;
    TValTableView* ValTable = nullptr;
    QSpacerItem* TableGap = nullptr; // between the table and its buttons
    tValTableModel* ValTableModel = nullptr;
    TRoundButton* MemBtn = nullptr;
    TRoundButton* DelMemBtn = nullptr;
    TRoundButton* SaveListBtn = nullptr;
    TRoundButton* DelListBtn = nullptr;
    TReadingChart* Chart = nullptr;
    QValueAxis* ValueAxis = nullptr; // the chart's; its title names the unit
    TRoundButton* DelChartBtn = nullptr;
    TRadioGroup* XAxisGrp = nullptr;
    TRadioGroup* ScaleGrp = nullptr;
    TPanel* Panel1 = nullptr;
    QWidget* BarImage = nullptr;
    TRoundButton* InfoBtn = nullptr;
    TRoundButton* MeaBtn = nullptr;
    TRoundButton* SurveyBtn = nullptr;
    TRoundButton* tbBtn = nullptr;
    TRoundButton* QuitBtn = nullptr;
    QLabel* StatusLine = nullptr;
    QLabel* JournalWarning = nullptr;
    TRoundButton* UndoBtn = nullptr;
    QFrame* MeterPanel = nullptr;
    QLabel* MeterHelp = nullptr;
    TRoundButton* RetryBtn = nullptr;
    QLabel* PaceLabel = nullptr;
    TStatsPanel* StatsPanel = nullptr;
    QFrame* MetersStrip = nullptr;
    QLabel* MetersLine = nullptr;
    QLabel* InsideLabel = nullptr;
    QComboBox* InsideCombo = nullptr;
    QLabel* OutsideLabel = nullptr;
    QComboBox* OutsideCombo = nullptr;
    QLabel* DaylightValue = nullptr;
    TRoundButton* DaylightBtn = nullptr;
};
