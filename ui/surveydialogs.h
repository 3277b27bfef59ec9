// The survey window's dialogs: planning an area's grid from its size, the measurement record,
// and the user's own task presets. Each is shown by a function that returns what the user
// chose, or nothing when the dialog was cancelled; texts from the forms and messages files.
#pragma once

#include "survey/areatargets.h"
#include "survey/gridplan.h"
#include "survey/surveydoc.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class TRoundButton;

// Shared by the window and its dialogs: a number as typed, with "." or "," as the decimal
// separator; its text in the chosen language; and a refused entry marked in red.
std::optional<double> SurveyFieldNumber(const QLineEdit* field);
QString SurveyFieldText(double value);
void MarkSurveyField(QWidget* field, bool bad);
// An entry the survey can use: an empty optional field gives none.
struct tSurveyEntry {
    bool Ok = false;
    std::optional<double> Value;
};
tSurveyEntry SurveyEntry(const QLineEdit* field, bool optional, bool (*valid)(double));

// The role's name in the chosen language.
QString SurveyRoleName(tAreaRole role);
// The roles in the order the lists offer them.
constexpr tAreaRole kSurveyRoles[] = {tAreaRole::Task, tAreaRole::Surrounding,
                                      tAreaRole::Background, tAreaRole::General};
int SurveyRoleItem(tAreaRole role);
// A preset's name in the chosen language (a shipped one's by its key).
QString TaskPresetName(const tTaskPreset& preset);
// The same for a preset saved by its name: a shipped one's in the chosen language.
QString TaskPresetName(const QString& name);

// ---------------------------------------------------------------------------------------
// "Raster planen": the area's length, width, wall band and role; the proposed grid shown as
// they are typed.

struct tSurveyPlanChoice {
    double Length = 0;
    double Width = 0;
    double Band = kWallBandM;
    tAreaRole Role = tAreaRole::General;
    tGridPlan Plan;
};

class TSurveyPlanForm : public QDialog {
    Q_OBJECT
public:
    explicit TSurveyPlanForm(const tSurveyPlanChoice& start, QWidget* parent = nullptr);
    // What the fields hold; Plan.Valid false while a side is not usable.
    tSurveyPlanChoice Choice() const;
    void ShowProposal();
    void OkBtnclick();

    QLineEdit* LengthEdit = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QComboBox* BandCombo = nullptr; // 0: 0,5 m; 1: none
    QComboBox* RoleCombo = nullptr;
    QLabel* ProposalLabel = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;
};

std::optional<tSurveyPlanChoice> AskSurveyPlan(const tSurveyPlanChoice& start,
                                               QWidget* parent = nullptr);

// ---------------------------------------------------------------------------------------
// "Messprotokoll": where, for whom, by whom, with which meter and in what conditions.

class TSurveyRecordForm : public QDialog {
    Q_OBJECT
public:
    explicit TSurveyRecordForm(const tSurveyRecord& record, QWidget* parent = nullptr);
    // The record as the fields hold it; none while a field holds a refused entry.
    std::optional<tSurveyRecord> Record() const;
    void MarkFields();
    // A serial typed again brings back its calibration date, unless one is typed.
    void SerialEntered();
    void OkBtnclick();

    QLineEdit* SiteEdit = nullptr;
    QLineEdit* RoomEdit = nullptr;
    QLineEdit* ClientEdit = nullptr;
    QLineEdit* SurveyorEdit = nullptr;
    QLabel* MeterLabel = nullptr; // model and version, from the meter
    QLineEdit* SerialEdit = nullptr;
    QLineEdit* CalibrationEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QLineEdit* TemperatureEdit = nullptr;
    QLineEdit* VoltageEdit = nullptr;
    QLineEdit* BurnInEdit = nullptr;
    QLineEdit* WarmUpEdit = nullptr;
    QCheckBox* DaylightBox = nullptr;
    QLineEdit* NorthEdit = nullptr;
    QPlainTextEdit* NotesEdit = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;

private:
    tSurveyRecord FStart; // keeps what the dialog does not edit (the meter)
};

std::optional<tSurveyRecord> EditSurveyRecord(const tSurveyRecord& record,
                                              QWidget* parent = nullptr);

// The calibration date last given for a meter serial, in the user's settings file; null when
// none. Remembering a null date forgets it.
QDate RememberedCalibration(const QString& serial);
void RememberCalibration(const QString& serial, const QDate& date);
// A date as the record's field shows it (ISO, unambiguous in every language), and as typed:
// ISO or day.month.year; none for anything else. Empty text: a null date.
QString CalibrationText(const QDate& date);
std::optional<QDate> CalibrationDate(const QString& text);

// ---------------------------------------------------------------------------------------
// "Vorgaben bearbeiten": the user's own task presets, a line each (name, Ēm in lx, U0).

class TSurveyPresetsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSurveyPresetsForm(const std::vector<tTaskPreset>& presets, QWidget* parent = nullptr);
    // The rows as presets; none while a row is not sound (its cells marked). Empty rows
    // are left out.
    std::optional<std::vector<tTaskPreset>> Presets() const;
    void AddBtnclick();
    void RemoveBtnclick();
    void OkBtnclick();

    QTableWidget* Table = nullptr;
    TRoundButton* AddBtn = nullptr;
    TRoundButton* RemoveBtn = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;
};

std::optional<std::vector<tTaskPreset>> EditTaskPresets(const std::vector<tTaskPreset>& presets,
                                                        QWidget* parent = nullptr);
