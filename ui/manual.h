// "Anleitung": the manual of the chosen meter model in the current language, named by the
// table "QRX.INI" beside the program and opened by the desktop.
#pragma once

#include "meter/model.h"

#include <QString>
#include <QUrl>
#include <functional>

// The model's section in the table ("ORBITEL", "ZENTAMON", "ZENTASPOT"); empty for none.
QString ManualSection(tModel model);
// "GER", "ENG", "FRA", "ESP" for languages 0 to 3; empty otherwise.
QString ManualKey(int languageIndex);

// The manual's path: the table's entry, trimmed, with "\" read as the folder separator,
// joined to the program folder. Empty when the table, the section or the key is missing or
// the entry is empty. The table is read anew on every call.
QString ManualPath(tModel model, int languageIndex);

// The desktop's "open" action; tests put their own in place.
using tOpenDocument = std::function<bool(const QUrl& url)>;

// NotOpened: the desktop could not open the document, typically for want of a program for
// its kind of file.
enum class tManualResult { Opened, NoEntry, NoDocument, NotOpened };

// Opens the manual of the device item in the language. Nothing is opened when the table has
// no entry or names a document that does not exist.
tManualResult OpenManual(tModel model, int languageIndex, const tOpenDocument& open = {});

// The button's whole work: opens the manual, or tells the user in a box that does not hold
// the window that there is none, or which file the desktop could not open.
void ShowManual(tModel model, int languageIndex, const tOpenDocument& open = {});

// The text of the box shown when there is no manual to open.
QString NoManualText();
// The text of the box shown when the desktop could not open the manual at that path: the
// file named, and how to open it by hand.
QString ManualNotOpenedText(const QString& path);
