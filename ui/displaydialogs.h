// The display measurement's plan dialog: the record (display, its settings, operator, notes,
// the room's illuminance and the screen's reflection) and what to measure (warm-up and its
// limit, grey scale, uniformity, contrast, with their options and limits). It returns the
// values; the caller opens it with open() and reads them when it is accepted.
#pragma once

#include "measuring/displayrun.h"

#include <QDialog>

class TDisplayPlanDialog : public QDialog {
    Q_OBJECT
public:
    TDisplayPlanDialog(const tDisplayPlan& plan, const tDisplayRecord& record,
                       QWidget* parent = nullptr);
    ~TDisplayPlanDialog() override;

    // What the fields hold; a field with a refused entry gives the value it was opened with.
    tDisplayPlan Plan() const;
    tDisplayRecord Record() const;

    // The note under the fields: why OK was refused, empty otherwise.
    QString Note() const;

private:
    // OK: accepted when every field in use holds an allowed number and a test is chosen;
    // otherwise the note names the first refused field, which gets the focus, and the dialog
    // stays open.
    void OkBtnclick();
    void Options();
    bool Check(bool report);

    struct tControls;
    tControls* F = nullptr;
};
