// An installed copy: the program folder is not writable, so the settings and every language
// file the program writes live in the user's configuration folder, and the shipped files stay
// as they were. The whole start and end of the program run as the program runs them.
//
// The program folder is a read-only copy of the shipped language files; with
// QUIRREL2_PROGRAM set to an installed program's path (the fresh-system check sets it to the
// unpacked and to the installed Debian package), that program's own folder is used instead.
#include "common/progfolder.h"
#include "common/biginifile.h"
#include "ui/editgrid.h"
#include "common/filesave.h"
#include "i18n/language.h"
#include "ui/msgeditor.h"
#include "i18n/msgmanager.h"
#include "scriptedftdi.h"
#include "ui/mainform.h"
#include "ui/widgets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString kShippedLangDir = QStringLiteral(QUIRREL2_LANG_DIR);

// Each file of a folder with a hash of its bytes: what "unchanged" means for the folder.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray hash = "unreadable";
        if (f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        files.insert(QDir(folder).relativeFilePath(path), hash);
    }
    return files;
}

QString Shipped(const QString& file, const char* section, const char* key)
{
    const TBigInifile store(file);
    return store.ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("?"));
}

void MakeReadOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

void MakeWritable(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
}

} // namespace

class TestUserFiles : public QObject {
    Q_OBJECT

    QTemporaryDir FTemp;
    QString FProgramFolder; // read-only
    QString FConfigHome;    // XDG_CONFIG_HOME for one test
    QMap<QString, QByteArray> FShippedBefore;
    std::unique_ptr<tVirtualClock> FClock;
    std::unique_ptr<tScriptedFtdi> FFtdi;
    std::unique_ptr<tMeasuringSession> FSession;
    std::unique_ptr<TForm1> FForm;

    QString UserFile(const QString& name) const
    {
        return FConfigHome + QStringLiteral("/quirrel2/") + name;
    }

    // The program's start: language, message manager, the window shown on a meter.
    TForm1& Start()
    {
        ReadLanguageIndex();
        CreateMsgManager();
        FClock = std::make_unique<tVirtualClock>();
        FFtdi = std::make_unique<tScriptedFtdi>(*FClock);
        FFtdi->Responder = [](const QByteArray& line) -> QByteArray {
            if (line == "*IDN?") return "KESTROM METER,502\r\n";
            if (line == "VER?") return "VER 1.07\r\n";
            return "OK\r\n";
        };
        FSession = std::make_unique<tMeasuringSession>(*FFtdi, *FClock,
                                                       tMeasuringSession::tWorker::Inline);
        FForm = std::make_unique<TForm1>(*FSession);
        FForm->show();
        return *FForm;
    }
    // The program's end after the window closed.
    void Quit()
    {
        QVERIFY(FForm->close());
        WriteLanguageIndex();
        FreeMsgManager();
        FForm.reset();
        FSession.reset();
        FFtdi.reset();
        FClock.reset();
    }
    QString Caption(const char* button) const
    {
        return FForm->findChild<QPushButton*>(QLatin1String(button))->text();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FTemp.isValid());
        QString program = qEnvironmentVariable("QUIRREL2_PROGRAM");
        if (program.isEmpty()) {
            FProgramFolder = FTemp.filePath(QStringLiteral("program"));
            QVERIFY(QDir().mkpath(FProgramFolder));
            for (const QString& name : QDir(kShippedLangDir).entryList({"QRXLANG.*"}))
                QVERIFY(QFile::copy(kShippedLangDir + u'/' + name,
                                    FProgramFolder + u'/' + name));
            MakeReadOnly(FProgramFolder);
            program = FProgramFolder + QStringLiteral("/quirrel2");
        }
        FProgramFolder = QFileInfo(program).absolutePath();
        SetProgramPathForTesting(program);
        QVERIFY2(!ProgramFolderWritable(), "the program folder must not be writable");
        FShippedBefore = Snapshot(FProgramFolder);
    }
    void init()
    {
        static int n = 0;
        FConfigHome = FTemp.filePath(QStringLiteral("config%1").arg(++n));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfigHome));
        LanguageIndex = 0;
    }
    void cleanup()
    {
        if (FForm) Quit();
        // Nothing the program did touched the shipped files.
        QCOMPARE(Snapshot(FProgramFolder), FShippedBefore);
    }
    void cleanupTestCase()
    {
        SetProgramPathForTesting(QString());
        if (FProgramFolder.startsWith(FTemp.path())) MakeWritable(FProgramFolder);
    }

    void theLanguageIsRememberedInTheUsersFolder()
    {
        Start();
        QCOMPARE(LanguageIndex, 0);
        QCOMPARE(Caption("mBtn"), Shipped(FProgramFolder + "/QRXLANG.LCG", "TForm1", "mBtn"));
        TRadioGroup* languages = FForm->findChild<TRadioGroup*>(QStringLiteral("LangGrp"));
        QAbstractButton* french = languages->ItemButton(2);
        QTest::mouseClick(french, Qt::LeftButton, {}, QPoint(6, french->height() / 2));
        QCOMPARE(LanguageIndex, 2);
        Quit();
        QVERIFY(QFileInfo::exists(UserFile(QStringLiteral("quirrel2.INI"))));

        LanguageIndex = 0;
        Start();
        QCOMPARE(LanguageIndex, 2);
        const QString french_ = Shipped(FProgramFolder + "/QRXLANG.LCF", "TForm1", "mBtn");
        QVERIFY(french_ != Shipped(FProgramFolder + "/QRXLANG.LCG", "TForm1", "mBtn"));
        QCOMPARE(Caption("mBtn"), french_);
        // A file whose texts did not change is not copied, so that an update of the shipped
        // file reaches the user.
        QVERIFY(!QFileInfo::exists(UserFile(QStringLiteral("QRXLANG.LCG"))));
        QVERIFY(!QFileInfo::exists(UserFile(QStringLiteral("QRXLANG.LMG"))));
    }

    void englishIsShownFromTheShippedFiles()
    {
        QVERIFY(QDir().mkpath(FConfigHome + "/quirrel2"));
        QFile settings(UserFile(QStringLiteral("quirrel2.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[LANG]\r\nID=1\r\n");
        settings.close();
        Start();
        QCOMPARE(LanguageIndex, 1);
        QCOMPARE(Caption("mBtn"), Shipped(FProgramFolder + "/QRXLANG.LCE", "TForm1", "mBtn"));
        QCOMPARE(Caption("QuitBtn"),
                 Shipped(FProgramFolder + "/QRXLANG.LCE", "TForm1", "QuitBtn"));
    }

    void anEditedMessageGoesIntoTheUsersCopy()
    {
        ReadLanguageIndex();
        {
            TTrnsmsgForm editor(MessagesLanguageFile(), MessagesLanguageFile());
            const int row = editor.List().Keys.indexOf(QStringLiteral("endmsg"));
            QVERIFY(row >= 0);
            editor.Grid->item(row, 1)->setText(QStringLiteral("Erst die Messung beenden"));
            editor.StoreAll();
        }
        const QString copy = UserFile(QStringLiteral("QRXLANG.LMG"));
        QVERIFY(QFileInfo::exists(copy));
        // The copy holds the one change alone: everything else keeps coming from the shipped
        // file, also what a newer one adds.
        QCOMPARE(TBigInifile(copy).SaveToBytes(),
                 QByteArray("[general]\r\nendmsg=Erst die Messung beenden\r\n"));
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg("general", "endmsg", "x"),
                 QStringLiteral("Erst die Messung beenden"));
    }

    // Where the user's folder cannot take a file, the program still starts with its texts and
    // writes nothing anywhere.
    void aUserFolderThatCannotBeMade()
    {
        QFile blocker(FConfigHome);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
        blocker.close();
        Start();
        QCOMPARE(Caption("mBtn"), Shipped(FProgramFolder + "/QRXLANG.LCG", "TForm1", "mBtn"));
        MsgManager->WriteMsg("general", "endmsg", "changed");
        QVERIFY(!MsgManager->UpdateFile());
        Quit();
        QVERIFY(QFileInfo(FConfigHome).isFile());
    }

    void aReadOnlyUserCopyIsLeftAlone()
    {
        QVERIFY(QDir().mkpath(FConfigHome + "/quirrel2"));
        const QString copy = UserFile(QStringLiteral("QRXLANG.LMG"));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[general]\r\nendmsg=mine\r\n");
        file.close();
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner));
        TMsgManager messages(MessagesLanguageFile());
        QCOMPARE(messages.ReadMsg("general", "endmsg", "x"), QStringLiteral("mine"));
        QCOMPARE(messages.ReadMsg("general", "newkey", "Neu"), QStringLiteral("Neu"));
        QVERIFY(!messages.UpdateFile());
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                 QByteArray("[general]\r\nendmsg=mine\r\n"));
    }
};

QTEST_MAIN(TestUserFiles)
#include "test_userfiles.moc"
