// The "OK"/"abort" row of the two translation editors. The texts stay English: the editors
// serve the translators and are never translated themselves.
#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

struct tEditorButtons {
    QHBoxLayout* Row; // to be added to the dialog's layout: a stretch, then OK and abort
    QPushButton* Ok;
    QPushButton* Abort;
};

// OK is the default button, so Enter outside the table stores, and calls ok. Abort never
// takes Enter and calls the dialog's reject(), which asks before dropping the edits.
tEditorButtons MakeEditorButtons(QDialog* dialog, const std::function<void()>& ok);
