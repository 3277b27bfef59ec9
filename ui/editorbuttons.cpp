// The translation editors' button row.
#include "ui/editorbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

// The dialog serves as context for the ok connection, which ends when the dialog is destroyed. The
// row is returned without a parent for the caller to add.
tEditorButtons MakeEditorButtons(QDialog* dialog, const std::function<void()>& ok)
{
    auto* okBtn = new QPushButton(QStringLiteral("OK"), dialog);
    okBtn->setObjectName(QStringLiteral("OkBtn"));
    okBtn->setDefault(true);
    QObject::connect(okBtn, &QPushButton::clicked, dialog, ok);
    auto* abortBtn = new QPushButton(QStringLiteral("abort"), dialog);
    abortBtn->setObjectName(QStringLiteral("AbortBtn"));
    // With autoDefault off, giving focus to abort does not make it the button that takes Enter.
    abortBtn->setAutoDefault(false);
    QObject::connect(abortBtn, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okBtn);
    row->addWidget(abortBtn);
    return {row, okBtn, abortBtn};
}
