// The manual launcher. The table is small and edited by hand, so it is read at every press.
#include "ui/manual.h"

#include "common/progfolder.h"
#include "common/memini.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

QString ManualSection(tModel model)
{
    const tModelTraits* traits = ModelTraits(model);
    return traits ? QString::fromLatin1(traits->ManualSection) : QString();
}

QString ManualKey(int languageIndex)
{
    switch (languageIndex) {
    case 0:
        return QStringLiteral("GER");
    case 1:
        return QStringLiteral("ENG");
    case 2:
        return QStringLiteral("FRA");
    case 3:
        return QStringLiteral("ESP");
    default:
        return QString();
    }
}

QString ManualPath(tModel model, int languageIndex)
{
    const QString section = ManualSection(model);
    const QString key = ManualKey(languageIndex);
    if (section.isEmpty() || key.isEmpty()) return QString();
    const tMyMemIniFile table(ProgramFile(QStringLiteral("QRX.INI")));
    QString value = table.ReadString(section, key, QString()); // trimmed by the reader
    value.replace(u'\\', u'/');
    if (value.isEmpty()) return QString();
    // Always below the program folder, as written in the table: nothing is added between.
    return ProgramFolder() + u'/' + value;
}

tManualResult OpenManual(tModel model, int languageIndex, const tOpenDocument& open)
{
    const QString path = ManualPath(model, languageIndex);
    if (path.isEmpty()) return tManualResult::NoEntry;
    // The desktop here says nothing about a missing document, so the program does.
    if (!QFileInfo::exists(path)) return tManualResult::NoDocument;
    const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    return opened ? tManualResult::Opened : tManualResult::NotOpened;
}

QString NoManualText()
{
    return Msg("manMsg", QString::fromUtf8("Keine Anleitung für dieses Gerät gefunden"));
}

QString ManualNotOpenedText(const QString& path)
{
    return Msg("manOpenErrMsg",
               QString::fromUtf8("Die Anleitung konnte nicht geöffnet werden: Auf diesem Rechner "
                                 "ist kein Programm für diese Art von Datei eingerichtet. Öffnen "
                                 "Sie die Datei von Hand, zum Beispiel in einem Webbrowser mit "
                                 "„Datei“ > „Öffnen“:")) +
           QStringLiteral("\n\n") + QDir::toNativeSeparators(QDir::cleanPath(path));
}

namespace {

// Without a loop of its own: the main window goes on while the box is up. The path can be
// selected and copied.
void ShowNotOpenedBox(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information,
                                Msg("infoTitleMsg", QStringLiteral("Information")), text,
                                QMessageBox::NoButton, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("ManualBox"));
    box->addButton(Msg("okBtnMsg", QStringLiteral("OK")), QMessageBox::AcceptRole);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace

void ShowManual(tModel model, int languageIndex, const tOpenDocument& open)
{
    switch (OpenManual(model, languageIndex, open)) {
    case tManualResult::Opened:
        return;
    case tManualResult::NotOpened:
        ShowNotOpenedBox(ManualNotOpenedText(ManualPath(model, languageIndex)));
        return;
    case tManualResult::NoEntry:
    case tManualResult::NoDocument:
        InfoBox(NoManualText());
        return;
    }
}
