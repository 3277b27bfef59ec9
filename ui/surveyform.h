// TSurveyForm: "Messraster", the survey window. A survey holds one or more areas (the task
// area, its surrounding, the background, or a whole room), each a grid measured cell by cell
// with the main window's meter and weighting factor, or filled from the meter's memory; with
// daylight in the room a second walk with the lights off takes it out. The window shows the
// active area's cells coloured by value with isolux lines, the figures Ē, Emin, Emax, U0 and
// Ud with the requirements met or not (no verdict while points are missing), keeps the
// measurement record, and saves the survey, a CSV file or a workbook, and a PDF report. Not
// modal, one at a time; it measures through the measuring session, and takes the factor, the
// quantity's unit and the device from it at the moment it needs them.
#pragma once

#include "survey/areatargets.h"
#include "survey/surveydoc.h"
#include "survey/surveypicture.h"

#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TRoundButton;
class TSteadyHolder;
class TSurveyGrid;
class tClock;
class tMeasuringSession;
struct tStoredReading;
class tSurveyJournal;

enum class tSurveyFileKind { Survey, Csv, Pdf };
// The file dialog: the chosen path, or empty when cancelled. Tests put their own in place.
using tSurveyFileChooser =
    std::function<QString(QWidget* parent, tSurveyFileKind kind, bool save)>;
QString ChooseSurveyFile(QWidget* parent, tSurveyFileKind kind, bool save);

// What the export (tSurveyFileKind::Csv) writes: the CSV file or the workbook.
enum class tSurveyExport { Csv, Workbook };
// The format a name gives: ".xlsx" the workbook, any other the CSV file.
tSurveyExport SurveyExportOf(const QString& path);
// The chosen name, with the ending of the chosen file type added when it has none of the
// exports' (".csv", ".txt", ".xlsx", in any case): "Raum 1.2" becomes "Raum 1.2.xlsx".
QString SurveyExportPath(const QString& chosen, tSurveyExport fileType);

// The user's own task presets: a file in the user's data folder. Tests put theirs elsewhere
// (an empty path restores the user's).
QString SurveyPresetsFile();
void SetSurveyPresetsFileForTesting(const QString& path);

class TSurveyForm : public QWidget {
    Q_OBJECT
public:
    explicit TSurveyForm(tMeasuringSession& session, QWidget* parent = nullptr);
    ~TSurveyForm() override;

    const tSurveyDoc& Doc() const { return FDoc; }
    // The active area: the one shown, that readings go into.
    const tSurvey& Survey() const { return FDoc.ActiveArea(); }
    const tSurveyView& View() const { return FView; }
    // Measurements that no survey file holds yet.
    bool Unsaved() const { return FUnsaved; }
    QString StatusText() const;
    // Closes without asking about unsaved values (the program is being ended); the journal
    // keeps the survey, since the user decided nothing.
    void Discard();
    void SetFileChooser(tSurveyFileChooser choose) { FChoose = std::move(choose); }
    // The journal that follows the survey (none: no journal); not owned.
    void SetJournal(tSurveyJournal* journal);
    // Shows a survey left by a previous run, unsaved, as if measured in this window.
    void Restore(const tSurveyDoc& doc);
    // The task presets offered: the shipped ones with the user's.
    const std::vector<tTaskPreset>& Presets() const { return FPresets; }


    // The controls, named as in the forms file.
    QComboBox* AreaCombo = nullptr;
    TRoundButton* AddAreaBtn = nullptr;
    TRoundButton* RemoveAreaBtn = nullptr;
    QComboBox* RoleCombo = nullptr;
    QLineEdit* NameEdit = nullptr;
    QSpinBox* RowsBox = nullptr;
    QSpinBox* ColumnsBox = nullptr;
    QLineEdit* SpacingXEdit = nullptr;
    QLineEdit* SpacingYEdit = nullptr;
    QLabel* MeanLabel = nullptr;
    QLineEdit* MeanEdit = nullptr;
    QLineEdit* U0Edit = nullptr;
    QComboBox* PresetCombo = nullptr; // item 0: the requirements as typed
    QLineEdit* FactorEdit = nullptr;  // maintenance factor; empty: maintained values
    QLabel* UnitLabel = nullptr;
    TSurveyGrid* Grid = nullptr;
    TRoundButton* MeasureBtn = nullptr;
    TRoundButton* SkipBtn = nullptr;
    TRoundButton* MemoryBtn = nullptr;
    QWidget* PassHolder = nullptr; // shows the button for the other pass
    TRoundButton* DarkPassBtn = nullptr;
    TRoundButton* LitPassBtn = nullptr;
    TRoundButton* PlanBtn = nullptr;
    TRoundButton* RecordBtn = nullptr;
    TRoundButton* PresetsBtn = nullptr;
    TRoundButton* OpenBtn = nullptr;
    TRoundButton* SaveBtn = nullptr;
    TRoundButton* CsvBtn = nullptr;
    TRoundButton* PdfBtn = nullptr;
    TRoundButton* CloseBtn = nullptr;
    QLabel* ResultsLabel = nullptr;
    TSteadyHolder* ResultsHolder = nullptr;
    bool FFitResults = true;
    QLabel* StatusLine = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Handlers of the controls.
    void MeasureBtnclick();
    void SkipBtnclick();
    void MemoryBtnclick();
    void OpenBtnclick();
    void SaveBtnclick();
    void CsvBtnclick();
    void PdfBtnclick();
    void GridCellClick(int index);
    void CountBoxChange();
    void SetupFieldEdit();
    void MarkSetupFields();
    void AreaComboChange(int index);
    void AddAreaBtnclick();
    void RemoveAreaBtnclick();
    void RoleComboChange(int item);
    void PresetComboChange(int item);
    void PlanBtnclick();
    void RecordBtnclick();
    void PresetsBtnclick();
    void DarkPassBtnclick();
    void LitPassBtnclick();
    void CreateControls();
    // After any change of the survey: the picture's view, the picture and the results.
    void Changed();
    void ShowSetup();
    void ShowUnit();
    void ShowResults();
    void ShowAreas();
    void ShowPresets();
    void ShowPass();
    void ReadPresets();
    // A change of the set-up of the active area; the derived requirements follow.
    void ApplySetup(const tSurveySetup& s);
    // Asks before a grid with values is laid anew; true when it may be.
    bool MayRelay();
    void FollowHostUnit();
    // The status is kept as how to say it, so that a language switch says it anew.
    void SetStatus(std::function<QString()> text);
    void Retranslate();
    void ShowNumbers();
    void KeepDesignSize();
    // Refuses (and says so) while the meter is busy or gone; true when refused.
    bool MeterRefused();
    void TakeResult(int area, int cell, float result, uint8_t unit);
    void MemoryRead(const std::vector<tStoredReading>& stored, bool failed);
    void RememberMeter();
    void Follow();
    bool SaveBytes(const QString& path, const QByteArray& bytes);
    int64_t NowMs() const;
    tClock& Clock() const;

    tMeasuringSession& FSession;
    tSurveyFileChooser FChoose = ChooseSurveyFile;
    tSurveyDoc FDoc;
    tSurveyView FView;
    bool FUnsaved = false;
    bool FDiscarding = false;
    tSurveyJournal* FJournal = nullptr;
    std::vector<tTaskPreset> FPresets;
    std::vector<tTaskPreset> FUserPresets;
    std::function<QString()> FStatus;
    bool FRetranslating = false;
};
