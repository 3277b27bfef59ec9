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

    tDisplayPlan Plan() const;
    tDisplayRecord Record() const;

private:
    struct tControls;
    tControls* F = nullptr;
};
