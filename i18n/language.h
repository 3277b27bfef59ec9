// The chosen language: kept in the settings file between runs, and the two language files
// that belong to it.
#pragma once

#include <QString>

// 0 German, 1 English, 2 French, 3 Spanish.
extern int LanguageIndex;
constexpr int kLanguageCount = 4;

// LanguageIndex := "ID" of section "LANG" of the settings file; German when it is missing,
// not a number or not one of the four languages.
void ReadLanguageIndex();
// Stores LanguageIndex in the settings file; a failure is ignored.
void WriteLanguageIndex();

// Makes language `index` (0..3; any other is German) the program's language: LanguageIndex,
// Qt's own texts (standard buttons, file dialogs, edit menus) from Qt's translations in place
// of those of the previous language, and the default QLocale, so that QLocale() formats
// numbers and dates the language's way. Every widget then receives QEvent::LanguageChange and
// the windows' locales follow the new default. Without Qt's translation file for the language
// Qt's texts stay English.
void InstallLanguage(int index);

// The current language's files in the program folder ("QRXLANG.LCG", "QRXLANG.LMG", ...);
// the language file store reads and writes the user's copies of them where it must.
QString FormsLanguageFile();
QString MessagesLanguageFile();

// The settings file the program writes: beside the program, or the user's own when the
// program folder is not writable.
QString SettingsFile();
