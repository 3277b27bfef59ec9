// The controls of a window as the language files see them: which named controls a window
// has, in creation order, what kind each one is, and its text, hint and items. Our own
// radio group and panel say what they are (MarkKind) and are reached through properties, so
// this needs no link to the windows themselves.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

enum class tKind {
    None,
    Notebook,      // QTabWidget: page captions
    Button,        // QPushButton, the rounded button included
    Panel,         // our panel, a QLabel marked as one
    RadioButton,   // a single QRadioButton
    RadioGroup,    // our radio group, a QGroupBox marked as one: caption, hint, items
    GroupBox,      // QGroupBox: caption
    CheckBox,      // QCheckBox
    Combo,         // QComboBox: hint, items
    TabSet,        // QTabBar: hint, tabs
    Header,        // QHeaderView: hint, sections
    AttachedLabel, // QLabel with a buddy
    Label,         // QLabel
};

// The kind a control marked itself with, else the first of Qt's kinds that fits, tested in a
// fixed order.
tKind KindOf(const QWidget* w);
// A control of the program's own says which kind it is, e.g. a radio group whose items are in
// its property "items" (its item buttons are its own parts, not controls of the window).
void MarkKind(QWidget* w, tKind kind);
// The integer property "tag"; none reads as 0. A label with a tag other than 0 is not
// translated from a forms file; one tagged kRunTimeTextTag is not written to it either.
int TagOf(const QWidget* w);
constexpr int kRunTimeTextTag = 2;

// The window's named controls in creation order (depth first), without Qt's own inner parts,
// the parts of controls that hold a list, and other windows parented to this one.
QList<QPointer<QWidget>> ControlsOf(QWidget* form);

// A control's own text (caption, title or label text) by kind; empty for kinds without one.
QString TextOf(const QWidget* w, tKind kind);
void SetTextOf(QWidget* w, tKind kind, const QString& text);

// The item texts of a control that holds a list: pages, radio items, combo items, tabs,
// header sections.
QStringList ItemsOf(const QWidget* w, tKind kind);
// Puts back the items that differ from `old`, in place and by index; the selection stays.
void SetItems(QWidget* w, tKind kind, const QStringList& old, const QStringList& items);
