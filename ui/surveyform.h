// TSurveyForm: "Messraster", the survey window. A grid laid over a room is measured cell by
// cell with the main window's meter and weighting factor, or filled from the meter's memory;
// the window shows the cells coloured by value with isolux lines, the figures Ē, Emin, Emax,
// U0 and Ud with the requirements met or not, and saves the survey, a CSV file and a PDF
// report. Not modal, one at a time; it measures through the measuring session, and takes the
// factor, the quantity's unit and the device from it at the moment it needs them.
#pragma once

#include "survey/surveygrid.h"
#include "survey/surveypicture.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QSpinBox;
class TRoundButton;
class TSteadyHolder;
class TSurveyGrid;
class tClock;
class tMeasuringSession;
struct tStoredReading;

enum class tSurveyFileKind { Survey, Csv, Pdf };
// The file dialog: the chosen path, or empty when cancelled. Tests put their own in place.
using tSurveyFileChooser =
    std::function<QString(QWidget* parent, tSurveyFileKind kind, bool save)>;
QString ChooseSurveyFile(QWidget* parent, tSurveyFileKind kind, bool save);

class TSurveyForm : public QWidget {
    Q_OBJECT
public:
    explicit TSurveyForm(tMeasuringSession& session, QWidget* parent = nullptr);
    ~TSurveyForm() override;

    const tSurvey& Survey() const { return FSurvey; }
    const tSurveyView& View() const { return FView; }
    // Measurements that no survey file holds yet.
    bool Unsaved() const { return FUnsaved; }
    QString StatusText() const;
    // Closes without asking about unsaved values (the program is being ended).
    void Discard();
    void SetFileChooser(tSurveyFileChooser choose) { FChoose = std::move(choose); }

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

    // The controls, named as in the forms file.
    QLineEdit* NameEdit = nullptr;
    QSpinBox* RowsBox = nullptr;
    QSpinBox* ColumnsBox = nullptr;
    QLineEdit* SpacingXEdit = nullptr;
    QLineEdit* SpacingYEdit = nullptr;
    QLineEdit* MeanEdit = nullptr;
    QLineEdit* U0Edit = nullptr;
    QLabel* UnitLabel = nullptr;
    TSurveyGrid* Grid = nullptr;
    TRoundButton* MeasureBtn = nullptr;
    TRoundButton* SkipBtn = nullptr;
    TRoundButton* MemoryBtn = nullptr;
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
    void CreateControls();
    // After any change of the survey: the picture's view, the picture and the results.
    void Changed();
    void ShowSetup();
    void ShowUnit();
    void ShowResults();
    void FollowHostUnit();
    // The status is kept as how to say it, so that a language switch says it anew.
    void SetStatus(std::function<QString()> text);
    void Retranslate();
    void ShowNumbers();
    void KeepDesignSize();
    // Refuses (and says so) while the meter is busy or gone; true when refused.
    bool MeterRefused();
    void TakeResult(int cell, float result, uint8_t unit);
    void MemoryRead(const std::vector<tStoredReading>& stored, bool failed);
    void RememberMeter();
    bool SaveBytes(const QString& path, const QByteArray& bytes);
    int64_t NowMs() const;
    tClock& Clock() const;

    tMeasuringSession& FSession;
    tSurveyFileChooser FChoose = ChooseSurveyFile;
    tSurvey FSurvey;
    tSurveyView FView;
    bool FUnsaved = false;
    std::function<QString()> FStatus;
    bool FRetranslating = false;
};
