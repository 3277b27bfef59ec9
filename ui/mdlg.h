// The question whether readings already listed are discarded or kept when new ones come in
// (continuous measurement, reading the meter's memory).
#pragma once

#include <QDialog>

class TRadioGroup;
class TRoundButton;

class TmdlgForm : public QDialog {
    Q_OBJECT
public:
    // Translated from the current language's forms file on creation.
    explicit TmdlgForm(QWidget* parent = nullptr);

    TRadioGroup* mGrp = nullptr;
    TRoundButton* OkBtn = nullptr;
};

// Answers of AskDiscardOrAppend; callers discard only on kDiscardReadings.
constexpr int kDiscardReadings = 0;
constexpr int kAppendReadings = 1;

// Shows the dialog modally: the chosen item (0 discard, 1 append) after "OK", -1 when it was
// closed otherwise. Given the list's count, it asks about that many readings and says how many
// of them were not saved; with readings not saved, "append" comes chosen.
int AskDiscardOrAppend(QWidget* parent = nullptr, int count = 0, int unsaved = 0);
