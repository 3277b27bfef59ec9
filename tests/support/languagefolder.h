// A program folder of its own, in a temporary folder, with a language chosen: the language
// files a test writes or copies there are the ones the program reads. The message manager,
// the language and the program path are put back when it goes.
#pragma once

#include "common/progfolder.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"

#include <QTemporaryDir>

struct tLanguageFolder {
    QTemporaryDir Dir;

    explicit tLanguageFolder(int language)
    {
        SetProgramPathForTesting(Dir.filePath(QStringLiteral("quirrel2")));
        LanguageIndex = language;
    }
    ~tLanguageFolder()
    {
        FreeMsgManager();
        LanguageIndex = 0;
        SetProgramPathForTesting(QString());
    }
    tLanguageFolder(const tLanguageFolder&) = delete;
    tLanguageFolder& operator=(const tLanguageFolder&) = delete;
};
