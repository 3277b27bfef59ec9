// "Weitere Messgeräte": the further meters that measure beside the window's own, each on a
// converter of its own. Ticking one opens it, unticking closes it; the dialog does not wait
// for an answer and never holds the window.
#pragma once

#include "ui/converterchoice.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TRoundButton;

class TMetersDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMetersDialog(QWidget* parent = nullptr);

    // The meters offered, those of them open now ticked; fixed: chosen by a script, shown only.
    void ShowEntries(const std::vector<tConverterEntry>& entries, const QStringList& opened,
                     bool fixed);

signals:
    // The user ticked (open) or unticked a meter.
    void Toggled(const QString& selection, bool open);

private:
    void ItemChanged(QListWidgetItem* item);

    QLabel* HintLabel;
    QListWidget* MetersList;
    TRoundButton* CloseBtn;
};
