// The program's message boxes. Titles and button captions come from the current language's
// messages file (section "general"); the German texts below are their defaults.
#pragma once

#include "common/textfault.h"

#include <QString>
#include <vector>

class QWidget;

// Results, as the callers compare them.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// "Information" with "OK": 1.
int InfoBox(const QString& text);
// "Bestätigung" with "&Ja", "&Nein", "Abbrechen": 6, 7, or 2 (also for Esc and closing).
int YesNoCancelBox(const QString& text);
// The same, centred on the screen and not enlarged for the screen's resolution.
int CenteredYesNoCancelBox(const QString& text);

// The information box without waiting for it: no event loop of its own runs and the caller
// goes on at once. It belongs to the parent window and goes when it is closed.
void ShowInfoBox(const QString& text, QWidget* parent);

// What the user is told of files left alone: each file named, with the reason.
QString LeftAloneText(const std::vector<tLeftAlone>& files);
// Refuses to edit a language file the store does not read as it stands, and says why in a
// box that does not wait: saving would write over the texts it could not read. True when
// refused.
bool RefusedForEditing(const QString& languageFile);
