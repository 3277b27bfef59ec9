// Message lookup with German defaults that fill the messages file.
#include "i18n/msgmanager.h"

#include "i18n/language.h"

TMsgManager* MsgManager = nullptr;

TMsgManager::TMsgManager(const QString& fileName) : FFileName(fileName), FStore(fileName) {}

QString TMsgManager::ReadMsg(const QString& section, const QString& key, const QString& def)
{
    // Missing and empty entries both come back empty here, so both get the default below.
    const QString entry = FStore.ReadString(section, key, QString());
    if (!def.isEmpty() && entry.isEmpty()) {
        // An empty key cannot hold a text: writing it would remove the whole section.
        if (key.isEmpty()) return def;
        FStore.WriteString(section, key, def);
        // The default is on disk once the first lookup returns, so later managers read it from the
        // file.
        FStore.UpdateFile();
        return def;
    }
    return entry;
}

void TMsgManager::WriteMsg(const QString& section, const QString& key, const QString& value)
{
    FStore.WriteString(section, key, value);
}

bool TMsgManager::UpdateFile()
{
    return FStore.UpdateFile();
}

bool TMsgManager::SaveToFile(const QString& path)
{
    return FStore.SaveToFile(path);
}

void CreateMsgManager()
{
    // Deleting the old manager first keeps one store per messages file; with none yet, delete of
    // null does nothing.
    FreeMsgManager();
    MsgManager = new TMsgManager(MessagesLanguageFile());
}

QString Msg(const char* key, const QString& def)
{
    return MsgManager
               ? MsgManager->ReadMsg(QStringLiteral("general"), QString::fromLatin1(key), def)
               : def;
}

void FreeMsgManager()
{
    delete MsgManager;
    // Reset to null, so Msg falls back to its defaults and a second call deletes nothing twice.
    MsgManager = nullptr;
}
