// The emergency-lighting window's dialog: the limits a check is judged by, as a preset the
// user may keep under its name. Shown by a function that returns what the user chose, or
// nothing when cancelled; texts from the forms and messages files.
#pragma once

#include "survey/emergency.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class TRoundButton;

// A preset's name as the lists show it: the shipped one's in the chosen language.
QString EmergencyPresetText(const tEmergencyLimits& limits);

struct tEmergencyLimitsChoice {
    tEmergencyLimits Limits;
    bool Keep = false; // kept in the user's presets file under its name
};

class TEmergencyLimitsForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmergencyLimitsForm(const tEmergencyLimits& limits, QWidget* parent = nullptr);
    // The limits as the fields hold them; none while a field is refused (it is marked).
    std::optional<tEmergencyLimits> Limits() const;
    // Marks the field at fault, and says why in the note; true when all are usable.
    bool MarkFields();
    void OkBtnclick();

    QLineEdit* NameEdit = nullptr;
    // In the order of the limits (route, open area, high-risk area, switch-over, duration).
    std::vector<QLineEdit*> Fields;
    QCheckBox* KeepBox = nullptr;
    QLabel* NoteLabel = nullptr;
    TRoundButton* OkBtn = nullptr;
    TRoundButton* CancelBtn = nullptr;

    // The field of a key of the presets file ("route_min_lx"), or none.
    QLineEdit* FieldOf(const QString& key) const;
};

std::optional<tEmergencyLimitsChoice> EditEmergencyLimits(const tEmergencyLimits& limits,
                                                          QWidget* parent = nullptr);
