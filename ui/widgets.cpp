/*
 * Implements the program's own controls and two helpers. The round button gets its whole look from
 * a style sheet with the pixel size filled in. The radio group keeps its buttons in a QButtonGroup
 * whose ids are their indexes and lays them out column by column in a grid. It holds the choice in
 * FIndex and emits Click only when that changes. The steady holder and elided label keep changing
 * texts from resizing the window, and the drop question is a box that deletes itself and runs a
 * callback only on "Ja".
 */
#include "ui/widgets.h"

#include "i18n/formcontrols.h"
#include "i18n/msgmanager.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

TRoundButton::TRoundButton(const QString& caption, QWidget* parent, int pixelSize)
    : QPushButton(caption, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
                      "TRoundButton { background-color: rgb(202,202,202); color: black;"
                      " font-family: Arial; font-weight: bold; font-size: %1px;"
                      " border: 1px solid rgb(160,160,160); border-radius: 8px; padding: 2px 6px; }"
                      "TRoundButton:hover { color: rgb(0,0,255); }"
                      "TRoundButton:pressed { background-color: rgb(180,180,180); }"
                      "TRoundButton:disabled { color: rgb(128,128,128); }")
                      .arg(pixelSize));
}

// Columns are clamped to at least 1 so that Relayout never divides by zero.
TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         int columns)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this)), FGrid(new QGridLayout(this)),
      FColumns(std::max(1, columns))
{
    MarkKind(this, tKind::RadioGroup);
    FGrid->setContentsMargins(8, 4, 8, 4);
    FGrid->setSpacing(2);
    // idClicked passes the button's id, which SetItems sets to its index, so Picked receives an
    // item index.
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Picked);
    SetItems(items);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton* b : FButtons)
        items << b->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // Existing item buttons are kept and only relabelled: new texts may be set from inside a
    // click on one of them (the language group translates itself).
    while (FButtons.size() > items.size())
        delete FButtons.takeLast();
    for (int i = 0; i < items.size(); ++i) {
        if (i < FButtons.size()) {
            FButtons[i]->setText(items[i]);
            continue;
        }
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QString()); // items are translated through the group, not alone
        // Buttons are only ever removed from the end, so each id stays equal to the button's
        // position in FButtons.
        FGroup->addButton(b, i);
        FButtons << b;
    }
    // A choice past the remaining items falls back to none without emitting Click; a choice still
    // in range is checked again on its relabelled button.
    if (FIndex >= FButtons.size()) FIndex = -1;
    if (FIndex >= 0) FButtons[FIndex]->setChecked(true);
    Relayout();
}

QString TRadioGroup::ItemText(int index) const
{
    return index >= 0 && index < FButtons.size() ? FButtons[index]->text() : QString();
}

void TRadioGroup::SetItemText(int index, const QString& text)
{
    if (index >= 0 && index < FButtons.size()) FButtons[index]->setText(text);
}

void TRadioGroup::SetItemIndex(int index)
{
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items, size - 1 is -1, so nothing is
    // chosen.
    if (index >= FButtons.size()) index = FButtons.size() - 1; // past the end: the last item
    if (index < -1) index = -1;
    if (index == FIndex) return;
    FIndex = index;
    if (index < 0) {
        // A button group cannot show "none chosen" while exclusive.
        FGroup->setExclusive(false);
        for (QAbstractButton* b : FButtons)
            b->setChecked(false);
        FGroup->setExclusive(true);
    } else {
        FButtons[index]->setChecked(true);
    }
    // Unlike the user's click on the chosen button, a choice made by the program here also reports
    // through Click, but only when it differs.
    emit Click();
}

void TRadioGroup::SetColumns(int columns)
{
    FColumns = std::max(1, columns);
    Relayout();
}

void TRadioGroup::Relayout()
{
    // Column-major order: 5 items in 2 columns give 3 rows, so item 4 (i % 3 = 1, i / 3 = 1) lands
    // in row 1, column 1.
    const int rows = (FButtons.size() + FColumns - 1) / FColumns;
    for (int i = 0; i < FButtons.size(); ++i) {
        // Removing first keeps a button that is already in the grid from being added a second
        // time.
        FGrid->removeWidget(FButtons[i]);
        FGrid->addWidget(FButtons[i], rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    }
}

void TRadioGroup::Picked(int index)
{
    // A click on the item that is already chosen emits nothing.
    if (index == FIndex) return;
    FIndex = index;
    emit Click();
}

TPanel::TPanel(QWidget* parent) : QLabel(parent)
{
    MarkKind(this, tKind::Panel);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
}

QFont ArialFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

TSteadyHolder::TSteadyHolder(QLabel* label, QWidget* parent) : QWidget(parent), FLabel(label)
{
    // The label's own changes go to this widget, which has no layout to redo.
    FLabel->setParent(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Refit();
}

void TSteadyHolder::Refit()
{
    // The height is passed on only when it differs, so an unchanged height starts no relayout.
    const int height = std::max(FLabel->sizeHint().height(), FLabel->minimumHeight());
    if (height != minimumHeight() || height != maximumHeight()) setFixedHeight(height);
}

void TSteadyHolder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label always covers the holder's whole area.
    FLabel->setGeometry(rect());
}

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

QSize TElidedLabel::minimumSizeHint() const
{
    // A width of 0 lets a long text never force its window wider; the height stays QLabel's.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A negative indent, QLabel's default, counts as no indent.
    const QRect room = contentsRect().adjusted(std::max(indent(), 0), 0, 0, 0);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

QMessageBox* OpenDropQuestion(QWidget* parent, const QString& objectName, const QString& text,
                              std::function<void()> yes)
{
    auto* box = new QMessageBox(QMessageBox::Question,
                                Msg("questionTitleMsg", QString::fromUtf8("Bestätigung")), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    QPushButton* yesBtn =
        box->addButton(Msg("yesBtnMsg", QStringLiteral("&Ja")), QMessageBox::YesRole);
    QPushButton* no = box->addButton(Msg("noBtnMsg", QStringLiteral("&Nein")), QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // finished comes for any answer; yes runs only for the "Ja" button and only when it holds a
    // callable.
    QObject::connect(box, &QDialog::finished, box, [box, yesBtn, yes = std::move(yes)] {
        if (box->clickedButton() == yesBtn && yes) yes();
    });
    // open() shows the box window-modal and returns at once.
    box->open();
    return box;
}
