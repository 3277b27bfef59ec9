/*
 * Builds the modal question whether listed readings are discarded or kept, and runs it. The
 * constructor lays out a fixed-size dialog with a two-item radio group and an OK button, centres
 * it on the primary screen and translates it. AskDiscardOrAppend then adds a question label when
 * readings are listed, moves the group and button down to make room for it, and returns the chosen
 * item index, or -1 when the dialog is closed without OK.
 */
#include "ui/mdlg.h"

#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "ui/editorhook.h"
#include "ui/widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TmdlgForm::TmdlgForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(297, 208);
    // With an available area at 0,0 of 1920×1040, the 297×208 dialog lands at x = (1920 − 297) / 2
    // = 811 and y = (1040 − 208) / 2 = 416. Without a primary screen, Qt places the dialog.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    mGrp = new TRadioGroup(
        QString(), {QStringLiteral("Meßwerte verwerfen"), QStringLiteral("neue Werte anhängen")},
        this);
    mGrp->setObjectName(QStringLiteral("mGrp"));
    mGrp->setGeometry(24, 16, 249, 97);
    mGrp->SetItemIndex(kDiscardReadings);

    OkBtn = new TRoundButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(105, 132, 81, 33);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    // Runs after both children have been created and given object names.
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
}

int AskDiscardOrAppend(QWidget* parent, int count, int unsaved)
{
    TmdlgForm form(parent);
    // With a count of zero or less, the dialog stays as the constructor built it: no question, and
    // discard chosen.
    if (count > 0) {
        // The question names what is at stake; readings not saved are kept unless the user
        // picks "discard" on purpose.
        auto* question = new QLabel(&form);
        question->setObjectName(QStringLiteral("mQuestion"));
        question->setProperty("tag", kRunTimeTextTag);
        question->setWordWrap(true);
        question->setText(
            unsaved > 0
                ? Msg("discardUnsavedMsg",
                      QString::fromUtf8("Die Liste enthält %1 Meßwerte, %2 davon nicht "
                                        "gespeichert. Verwerfen oder neue Werte anhängen?"))
                      .arg(count)
                      .arg(unsaved)
                : Msg("discardSavedMsg",
                      QString::fromUtf8("Die Liste enthält %1 gespeicherte Meßwerte. Verwerfen "
                                        "oder neue Werte anhängen?"))
                      .arg(count));
        // The question takes y 12 to 64, the group then 68 to 165 and the button 184 to 217, so
        // the form grows from 208 to 260 pixels high.
        question->setGeometry(24, 12, 249, 52);
        form.mGrp->move(24, 68);
        form.OkBtn->move(105, 184);
        form.resize(297, 260);
        question->setAccessibleName(question->text());
        if (unsaved > 0) form.mGrp->SetItemIndex(kAppendReadings);
    }
    // Closing by Escape or the title bar also ends here with -1, which callers do not treat as
    // discard.
    if (form.exec() != QDialog::Accepted) return -1;
    return form.mGrp->ItemIndex();
}
