// The program's own controls: the rounded flat button, the radio group and the panel.
// Form translation finds them by class name and reaches their texts through properties, so
// it needs no link to this library.
#pragma once

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <functional>

class QGridLayout;
class QMessageBox;

// The windows' font: Arial at a size in pixels, so that the layouts hold on any screen.
QFont ArialFont(int pixelSize, bool bold = false);

// The question whether to give up what was measured, opened without waiting for it: "Nein"
// (keep) is what a stray Return or Esc does, and it stands in front of a window that stays on
// top. yes runs when the user answers "Ja"; the box deletes itself when answered.
QMessageBox* OpenDropQuestion(QWidget* parent, const QString& objectName, const QString& text,
                              std::function<void()> yes);

// The widget with its object name, which form translation and the tests find it by.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Flat, light grey (202), bold caption, blue while the mouse is over it, rounded corners.
class TRoundButton : public QPushButton {
    Q_OBJECT
public:
    explicit TRoundButton(const QString& caption, QWidget* parent = nullptr, int pixelSize = 13);
};

// A captioned group of radio buttons laid out in columns; the chosen item is its item index
// (-1 none). Choosing an item, by the user or by program, emits `Click` when it changes the
// choice.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int columns READ Columns WRITE SetColumns)
public:
    explicit TRadioGroup(const QString& caption, const QStringList& items,
                         QWidget* parent = nullptr, int columns = 1);

    QStringList Items() const;
    // Replaces the items; the chosen index is kept when it is still in range.
    void SetItems(const QStringList& items);
    int ItemCount() const { return FButtons.size(); }
    QString ItemText(int index) const;
    void SetItemText(int index, const QString& text);
    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int index);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    QAbstractButton* ItemButton(int index) const { return FButtons.value(index); }

signals:
    void Click();

private:
    void Relayout();
    void Picked(int index);

    QList<QAbstractButton*> FButtons;
    QButtonGroup* FGroup;
    QGridLayout* FGrid;
    int FIndex = -1;
    int FColumns = 1;
};

// A plain area with a centred caption.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
};

// Holds a label whose text changes with every reading (results, a status line): a new text
// reaches no layout, so that it does not lay the whole window out anew. The holder gives the
// label its width and keeps the label's height, asked again by Refit() (a changed number of
// lines, another language or font) and only passed on when it differs.
class TSteadyHolder : public QWidget {
    Q_OBJECT
public:
    TSteadyHolder(QLabel* label, QWidget* parent);
    void Refit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* FLabel;
};

// A one-line label that shows what fits and ends with "…" when its room is too small, and
// never widens its window for a long text: text(), the tooltip and assistive technology keep
// the whole text.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
