// The settings dialog: weighting factor, measuring interval and the CSV files' convention, and
// the timer period that the interval gives.
//
// The factor field takes up to six digits, a decimal separator and two decimals. It shows
// the factor with the user's decimal separator, like the value display, and accepts "." as
// well as "," when typed: with no thousands separator there is nothing to confuse, and a
// user should not have to know which one the system expects. "OK" with an empty field, a
// value outside 0.01 to 9999 or no number leaves the dialog open with the field in red.
#pragma once

#include "common/csvfields.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QTimer;
class TRoundButton;

// The interval list's items, in index order; item 5 is the free interval.
QStringList IntervalItems();
constexpr int kFreeIntervalItem = 5;
// The CSV convention list's items, in the order of tCsvConvention.
QStringList CsvConventionItems();

// The timer period in ms for an interval choice; item 5 the free interval (a fraction of a
// day) in ms, rounded. No value for a choice outside 0 to 5: the period stays as it was.
std::optional<int> TimerPeriodMs(int intervalChoice, double freeInterval);

// Gives the timer its period and runs it when it should tick: a QTimer with period 0 would
// fire at every pass of the event loop, while a period of 0 here means no ticks at all.
void SetTimerPeriod(QTimer& timer, int periodMs, bool running);

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // Translated from the current language's forms file on creation.
    explicit TSettingsForm(QWidget* parent = nullptr);

    void SetValues(float factor, int intervalChoice, double freeInterval);
    void SetCsvConvention(tCsvConvention convention);
    // Valid after "OK" closed the dialog.
    float Factor() const { return FFactor; }
    int IntervalChoice() const;
    double FreeInterval() const;
    tCsvConvention CsvConvention() const;

    // The entry of the factor field, when it is a factor the dialog accepts.
    std::optional<float> FieldFactor() const;

    QLineEdit* factFld = nullptr;
    QComboBox* IntvCombo = nullptr;
    QTimeEdit* IntvFld = nullptr;
    QComboBox* CsvCombo = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;

private:
    void IntvComboChange();
    void OkBtnclick();
    void MarkFactor(bool bad);

    float FFactor = 1.0f;
};

// The CSV files' convention the user chose, kept in the settings file; the language's own
// unless changed.
tCsvConvention CsvConventionSetting();
void SetCsvConventionSetting(tCsvConvention convention);
// The converter the user chose on the start page, kept in the settings file: "auto" (the
// first FTDI converter found, also when none was chosen), "serial:<number>", or a device path
// for a converter without a serial number.
QString ConverterSetting();
void SetConverterSetting(const QString& selection);
// The further meters open when the window was last left: their converters' selections.
QStringList FurtherMetersSetting();
void SetFurtherMetersSetting(const QStringList& selections);

// The style every CSV file the windows write has: the setting's, for the window's language.
tCsvStyle UserCsvStyle();

// Shows the settings dialog with the three values and the CSV convention setting; after "OK"
// stores the edited values (the convention in the settings file) and returns true, otherwise
// leaves them as they were and returns false.
bool EditSettings(float& factor, int32_t& intervalChoice, double& freeInterval,
                  QWidget* parent = nullptr);
