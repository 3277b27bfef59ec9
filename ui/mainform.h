// TForm1: the main window. A start page (device picture, version, device and language choice,
// "AutoConfig") and a measuring page (quantity and range, value display, readings as a table
// or a chart), with a bottom bar that switches between them. It owns the meter (through its
// owner object) and the reading list.
#pragma once

#include "ui/manual.h"
#include "ui/savelist.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QValueAxis;
class TDrwWin;
class TPanel;
class TRadioGroup;
class TReadingChart;
class TRoundButton;
class TStatsPanel;
class TSurveyForm;
class TValTableView;
class tChartFeed;
class tClock;
class tFtdi;
class tJournal;
class tMeasList;
class tMeter;
class tMeterOwner;
class tReadings;
class tValTableModel;
struct tModelTraits;
enum class tReadingMode : uint8_t;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The meter is connected through ftdi at the first showing; every pause of the window
    // and of the meter goes through clock.
    TForm1(tFtdi& ftdi, tClock& clock, QWidget* parent = nullptr);
    ~TForm1() override;

    // Called once the first showing has connected the meter, to take the splash away.
    void SetSplashCloser(std::function<void()> closeSplash);

    // What the window found and shows, for the windows that borrow the meter.
    tMeterOwner& MeterOwner() const { return *FMeter; }
    tMeter* CurrentMeter() const;
    int CurrentModelIndex() const { return ModelIndex; }
    uint8_t CurrentUnitCode() const { return UnitCode; }
    const QImage& CurrentDevicePicture() const { return DevicePicture; }
    // True while a meter operation runs (its exchange lets events in) or the meter is being
    // replaced: nothing may then start another operation or free the meter.
    bool MeterInUse() const;

    // The reading list (none before the first showing) and the measuring state.
    const tMeasList* CurrentReadings() const;
    tReadings* ReadingsOwner() const { return Readings.get(); }
    bool IsContinuous() const { return Continuous; }
    float CurrentFactor() const { return Factor; }
    // The meter's version text as the start page shows it after "Version".
    QString MeterVersionText() const;

    // Journals every listed reading in this folder from the first showing on, and offers
    // what a previous session left there (none: no journal; the program's start sets it).
    void UseJournal(const QString& folder) { FJournalFolder = folder; }
    tJournal* Journal() const { return FJournal.get(); }
    // The question about a previous session's readings; run once after the first showing.
    void OfferRecovery();

    // The desktop's file dialog and "open" action; tests put their own in place.
    void SetSaveFileChooser(tChooseFile choose) { FChooseSaveFile = std::move(choose); }
    void SetDocumentOpener(tOpenDocument open) { FOpenDocument = std::move(open); }

    // Handlers of the measuring page, the bottom bar and "Anleitung", run by their controls
    // and the timer (public so that tests can run a timer tick without waiting for it).
    void mBtnclick();
    void cbtnclick();
    void Timer1Timer();
    void setupBtnclick();
    void UpdateChart();
    void ScaleGrpClick();
    void XAxisGrpClick();
    void RadioGroup1Click();
    void NBK2PageChanged();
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
    TSurveyForm* SurveyWindow() const;

    // The hot keys, on key release anywhere in the window: Ctrl+F2 the form editor,
    // Ctrl+Shift+F2 the message editor (then the messages are read anew), Alt+F4 close.
    // True when the key was one of them.
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The two editors; tests put their own in place.
    void SetEditorOpeners(std::function<void()> formEditor, std::function<void()> msgEditor);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void WatchHotKeys();
    void CreateShortcuts();
    void CreateStartPage(QWidget* page);
    void CreateMeasuringPage(QWidget* page);
    void CreateTablePage(QWidget* page);
    void CreateChartPage(QWidget* page);
    void CreateBottomBar();

    void FormCreate();
    void FormShow();
    void ConfigBtnclick();
    void VersBtnclick();
    void InfoBtnclick();
    void MeaBtnclick();
    void LangGrpClick();
    void ImgWinPaint();

    // Device catalogue and range choice.
    void DeviceGrpClick();
    void qComboChange();
    void mbComboChange(int index);
    void UpdateRangeCombo();
    void SetAxisTitle();
    void SetAxisTitleFor(uint8_t unitCode);

    // Reading list, table and chart: the table and the chart follow the list.
    void CreateReadings();
    void ReadingsAppended();
    void ReadingsCleared();
    void ShowNewestRow();
    void ShowReadOut();
    void TakeReading(tMeter& meter, tReadingMode mode);
    // The status line: the meter as the last operation found it.
    void UpdateMeterStatus();
    void SetStatus(const QString& text);
    void ShowFactor();
    void TryHeldClose();
    void ShowMemoryOutcome(const QString& outcome);
    bool MeterReached() const;
    const tModelTraits* IdentifiedModel() const;
    void SetContinuousAxisTitle(uint8_t unitCode);
    void SetMeasuringControls();
    // Closes the survey window through its own question; false when it stays open.
    bool CloseSurveyWindow();

    std::function<void()> FOpenFormEditor, FOpenMsgEditor;
    tClock& FClock;
    std::unique_ptr<tMeterOwner> FMeter;
    std::function<void()> FCloseSplash;
    bool FShown = false;
    bool FCloseHeld = false; // a close asked for while the meter was in use
    uint8_t FAxisUnit = 0;   // the unit the value axis title names
    int FTimerPeriod = 5000; // ms; 0: no ticks
    tChooseFile FChooseSaveFile = SDlg;
    tOpenDocument FOpenDocument;
    QPointer<TSurveyForm> FSurvey;

    // Window state.
    float Factor = 1.0f;
    int32_t IntervalChoice = 2;
    double FreeInterval = 1.0 / 86400;
    int32_t GraphMode = 0;
    bool Continuous = false;
    int32_t ScaleMode = 0;
    bool MeasBusy = false;
    bool TimerBusy = false;
    std::unique_ptr<tReadings> Readings;
    // After the list: it goes first and keeps its file.
    std::unique_ptr<tJournal> FJournal;
    QString FJournalFolder;
    bool FReadingsDecided = false; // "Ende" was answered "Ja": the journal may go
    QImage DevicePicture;
    int32_t ModelIndex = 0;
    uint8_t UnitCode = 0;

    // Controls.
    QStackedWidget* NBK = nullptr;
    TDrwWin* ImgWin = nullptr;
    TRoundButton* VersBtn = nullptr;
    QLabel* Label1 = nullptr;
    TRoundButton* ManualBtn = nullptr;
    TRoundButton* ConfigBtn = nullptr;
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
    std::unique_ptr<tChartFeed> ChartFeed;
    QTimer* Timer1 = nullptr;
    TPanel* Panel1 = nullptr;
    QWidget* BarImage = nullptr;
    TRoundButton* InfoBtn = nullptr;
    TRoundButton* MeaBtn = nullptr;
    TRoundButton* SurveyBtn = nullptr;
    TRoundButton* tbBtn = nullptr;
    TRoundButton* QuitBtn = nullptr;
    QLabel* StatusLine = nullptr;
    TStatsPanel* StatsPanel = nullptr;
};
