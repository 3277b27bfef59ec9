/*
 * Lists the further meters as check items and reports each tick change as a Toggled signal
 * carrying the item's selection string. ShowEntries rebuilds the list from the offered entries and
 * the currently open selections. ItemChanged turns the list's itemChanged into Toggled. The close
 * button only closes the dialog.
 */
#include "ui/metersdialog.h"

#include "i18n/dialogtool.h"
#include "i18n/language.h"
#include "ui/editorhook.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

TMetersDialog::TMetersDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MetersDialog"));
    setWindowTitle(QString::fromUtf8("Weitere Messgeräte"));
    setFont(ArialFont(12));
    HintLabel = Named(new QLabel(QString::fromUtf8("Diese Messgeräte messen neben dem ersten "
                                                   "mit, jedes an seinem eigenen USB-Adapter:"),
                                 this),
                      "HintLabel");
    HintLabel->setWordWrap(true);
    MetersList = Named(new QListWidget(this), "MetersList");
    MetersList->setMinimumSize(420, 140);
    // The label's mnemonic moves keyboard focus into the list.
    HintLabel->setBuddy(MetersList);
    CloseBtn = Named(new TRoundButton(QString::fromUtf8("Schließen"), this), "CloseBtn");
    CloseBtn->setMinimumSize(100, 30);
    auto* page = new QVBoxLayout(this);
    page->addWidget(HintLabel);
    page->addWidget(MetersList, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CloseBtn);
    page->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(MetersList, &QListWidget::itemChanged, this, &TMetersDialog::ItemChanged);
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    // The dialog's title names the list for a screen reader.
    MetersList->setAccessibleName(windowTitle());
}

void TMetersDialog::ShowEntries(const std::vector<tConverterEntry>& entries,
                                const QStringList& opened, bool fixed)
{
    // Without the blocker, clearing the list and setting each item's check state would fire
    // itemChanged, and so Toggled, for every entry.
    const QSignalBlocker quiet(MetersList);
    MetersList->clear();
    for (const tConverterEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.Text, MetersList);
        // The selection string travels in UserRole, so ItemChanged reports it whatever text the
        // item shows.
        item->setData(Qt::UserRole, entry.Selection);
        // Without ItemIsUserCheckable the ticks show which meters are open but cannot be changed
        // by the user.
        item->setFlags(fixed ? Qt::ItemIsEnabled
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(opened.contains(entry.Selection) ? Qt::Checked : Qt::Unchecked);
    }
}

void TMetersDialog::ItemChanged(QListWidgetItem* item)
{
    emit Toggled(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
}
