// Language index and language file names.
#include "i18n/language.h"

#include "common/progfolder.h"
#include "common/filesave.h"
#include "common/memini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

int LanguageIndex = 0;

namespace {

const char* const kFormsExtensions[kLanguageCount] = {".LCG", ".LCE", ".LCF", ".LCS"};
const char* const kMessagesExtensions[kLanguageCount] = {".LMG", ".LME", ".LMF", ".LMS"};

int CurrentLanguage()
{
    return LanguageIndex >= 0 && LanguageIndex < kLanguageCount ? LanguageIndex : 0;
}

} // namespace

namespace {
QString SettingsBesideTheProgram()
{
    return ProgramPathWithExtension(QStringLiteral(".INI"));
}
} // namespace

QString SettingsFile()
{
    return WritePathOf(SettingsBesideTheProgram());
}

void ReadLanguageIndex()
{
    const tMyMemIniFile settings(ReadPathOf(SettingsBesideTheProgram()));
    const int id = settings.ReadInteger(QStringLiteral("LANG"), QStringLiteral("ID"), 0);
    LanguageIndex = id >= 0 && id < kLanguageCount ? id : 0;
}

void WriteLanguageIndex()
{
    tMyMemIniFile settings(SettingsFile());
    settings.WriteInteger(QStringLiteral("LANG"), QStringLiteral("ID"), LanguageIndex);
    settings.UpdateFile(); // a settings file that cannot be written keeps the old language
}

QString FormsLanguageFile()
{
    return ProgramFile(QStringLiteral("QRXLANG") +
                       QLatin1String(kFormsExtensions[CurrentLanguage()]));
}

QString MessagesLanguageFile()
{
    return ProgramFile(QStringLiteral("QRXLANG") +
                       QLatin1String(kMessagesExtensions[CurrentLanguage()]));
}

namespace {

// The locale whose number and date formats the windows show for each language.
const QLocale::Language kLocaleLanguages[kLanguageCount] = {QLocale::German, QLocale::English,
                                                             QLocale::French, QLocale::Spanish};
const QLocale::Territory kLocaleTerritories[kLanguageCount] = {
    QLocale::Germany, QLocale::UnitedStates, QLocale::France, QLocale::Spain};

// Qt's own texts for the current language; none for English, whose texts Qt has built in.
QTranslator* QtTranslator = nullptr;

} // namespace

void InstallLanguage(int index)
{
    LanguageIndex = index >= 0 && index < kLanguageCount ? index : 0;
    const QLocale locale(kLocaleLanguages[LanguageIndex], kLocaleTerritories[LanguageIndex]);
    QLocale::setDefault(locale);

    // Installing or removing a translator tells every widget of the change; when neither
    // happens (English after English, or a missing file) the widgets are told here, since
    // their language files' texts have changed all the same.
    bool told = false;
    QTranslator* translator = nullptr;
    if (locale.language() != QLocale::English) {
        translator = new QTranslator;
        if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator; // Qt's texts stay English
            translator = nullptr;
        }
    }
    if (QtTranslator) {
        told = QCoreApplication::removeTranslator(QtTranslator);
        delete QtTranslator;
    }
    QtTranslator = translator;
    if (translator) told = QCoreApplication::installTranslator(translator) || told;
    if (!told && QCoreApplication::instance()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }

    // A widget takes the default locale when it is made; the open ones take the new one now,
    // unless one was given its own.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!window->testAttribute(Qt::WA_SetLocale)) window->unsetLocale();
    }
}
