// Message lookup with German defaults that fill the messages file.
#include "common/progfolder.h"
#include "common/filesave.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"

#include "filebytes.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

namespace {

const QString kGeneral = QStringLiteral("general");

} // namespace

class TestMsgManager : public QObject {
    Q_OBJECT
private:
    // A fresh temporary folder for each test, so language files written by one test never reach
    // the next.
    std::unique_ptr<QTemporaryDir> Dir;
    bool LocalDisk = true;
    QString German() const { return Dir->filePath("QRXLANG.LMG"); }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        // The program path points into the temporary folder, so the QRXLANG files are looked for
        // and written beside it.
        SetProgramPathForTesting(Dir->filePath("quirrel2"));
        LocalDisk = true;
        // The lambda reads LocalDisk each time it is called, so a test can set LocalDisk to false
        // after init and the hook still sees the change.
        SetLocalDiskCheckForTesting([this](const QString&) { return LocalDisk; });
        LanguageIndex = 0;
    }
    void cleanup()
    {
        // The manager is freed before the hooks are cleared and the folder is deleted, so nothing
        // it holds outlives the paths it was made with.
        FreeMsgManager();
        SetLocalDiskCheckForTesting({});
        SetProgramPathForTesting({});
        Dir.reset();
    }

    void theFirstLookupCreatesTheGermanMessagesFile()
    {
        CreateMsgManager();
        // Creating the manager writes nothing; the file appears only when a lookup adds a default.
        QVERIFY(!QFile::exists(German()));
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "endmsg", "Bitte zunächst Messung beenden"),
                 QString("Bitte zunächst Messung beenden"));
        // The file is written with one byte per umlaut and CR LF line ends.
        QCOMPARE(ReadAll(German()), QByteArray("[general]\r\nendmsg=Bitte zun\xE4"
                                               "chst Messung beenden\r\n"));
    }

    void eachNewMessageAddsOneEntry()
    {
        CreateMsgManager();
        MsgManager->ReadMsg(kGeneral, "relmsg", "Meßwerte verwerfen ?");
        MsgManager->ReadMsg(kGeneral, "endmsg", "Bitte zunächst Messung beenden");
        // The key differs only in case from "relmsg", so it matches that entry and adds nothing.
        MsgManager->ReadMsg(kGeneral, "RELMSG", "Meßwerte verwerfen ?");
        // Entries come out in key order, so endmsg is written before relmsg even though relmsg was
        // added first.
        QCOMPARE(ReadAll(German()), QByteArray("[general]\r\n"
                                               "endmsg=Bitte zun\xE4"
                                               "chst Messung beenden\r\n"
                                               "relmsg=Me\xDF"
                                               "werte verwerfen ?\r\n"));
    }

    void aTranslatedEntryIsShownAndTheFileUntouched()
    {
        // The file uses LF line ends and has a comment line, yet the lookup still finds the entry
        // in it.
        const QByteArray file("; translated\n[GENERAL]\nrelmsg=Discard readings ?\n");
        WriteAll(Dir->filePath("QRXLANG.LME"), file);
        LanguageIndex = 1;
        CreateMsgManager();
        QCOMPARE(MsgManager->FileName(), Dir->filePath("QRXLANG.LME"));
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "relmsg", "Meßwerte verwerfen ?"),
                 QString("Discard readings ?"));
        // The file is unchanged byte for byte: a found entry is never written back.
        QCOMPARE(ReadAll(Dir->filePath("QRXLANG.LME")), file);
    }

    void anEmptyEntryIsReplacedByTheDefault()
    {
        // An entry with an empty value counts as missing, so the default is stored over it.
        WriteAll(German(), "[general]\r\nrelmsg=\r\n");
        CreateMsgManager();
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "relmsg", "Meßwerte verwerfen ?"),
                 QString("Meßwerte verwerfen ?"));
        QCOMPARE(ReadAll(German()), QByteArray("[general]\r\nrelmsg=Me\xDF"
                                               "werte verwerfen ?\r\n"));
    }

    void withoutADefaultNothingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("result");
        // No file is written for this row, and ReadAll reports a missing file as "<missing>".
        QTest::newRow("missing entry") << QByteArray() << "";
        QTest::newRow("empty entry") << QByteArray("[general]\r\nk=\r\n") << "";
        QTest::newRow("entry") << QByteArray("[general]\r\nk=text\r\n") << "text";
    }
    void withoutADefaultNothingIsWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, result);
        if (!file.isEmpty()) WriteAll(German(), file);
        CreateMsgManager();
        // A null default is never stored, whatever the file holds.
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "k", QString()), result);
        QCOMPARE(ReadAll(German()), file.isEmpty() ? QByteArray("<missing>") : file);
    }

    void aRefusedSaveStillShowsTheDefault()
    {
        // With the local-disk check refusing, the default is still shown but no file is created.
        LocalDisk = false;
        CreateMsgManager();
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "endmsg", "Bitte zunächst Messung beenden"),
                 QString("Bitte zunächst Messung beenden"));
        QVERIFY(!QFile::exists(German()));
    }

    void anEmptyKeyNeverRemovesTheSection()
    {
        WriteAll(German(), "[general]\r\nrelmsg=x\r\n");
        CreateMsgManager();
        // An empty key returns the default and leaves the rest of the section as it was.
        QCOMPARE(MsgManager->ReadMsg(kGeneral, QString(), "default"), QString("default"));
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "relmsg", "y"), QString("x"));
        QCOMPARE(ReadAll(German()), QByteArray("[general]\r\nrelmsg=x\r\n"));
    }

    void writeMsgStaysInMemoryUntilSaved()
    {
        CreateMsgManager();
        MsgManager->WriteMsg(kGeneral, "a", "1");
        MsgManager->WriteMsg("other", "b", "2");
        QVERIFY(!QFile::exists(German()));
        // Sections are counted in the order they were first written, so index 1 is "other".
        QCOMPARE(MsgManager->SectionCount(), 2);
        QCOMPARE(MsgManager->Sections(1)->Name(), QString("other"));
        // SaveToFile writes only the named copy; the manager's own file stays absent until
        // UpdateFile is called.
        QVERIFY(MsgManager->SaveToFile(Dir->filePath("copy.LMG")));
        QVERIFY(!QFile::exists(German()));
        QVERIFY(MsgManager->UpdateFile());
        const QByteArray expected("[general]\r\na=1\r\n[other]\r\nb=2\r\n");
        QCOMPARE(ReadAll(German()), expected);
        QCOMPARE(ReadAll(Dir->filePath("copy.LMG")), expected);
    }

    void aNewManagerRereadsTheFile()
    {
        CreateMsgManager();
        // A second manager on the same file changes it on disk; CreateMsgManager then builds a new
        // manager that reads the new text rather than keeping the old entries.
        TMsgManager editor(German());
        editor.WriteMsg(kGeneral, "relmsg", "Messwerte verwerfen?");
        QVERIFY(editor.UpdateFile());
        CreateMsgManager();
        QCOMPARE(MsgManager->ReadMsg(kGeneral, "relmsg", "Meßwerte verwerfen ?"),
                 QString("Messwerte verwerfen?"));
    }

    // A messages file far too big to be one: German texts, and the file as it was, however
    // many messages it lacks.
    void anOversizedFileGivesTheGermanDefaultsAndStaysAsItWas()
    {
        LanguageIndex = 1;
        const QString english = Dir->filePath("QRXLANG.LME");
        const QByteArray head("[general]\r\nendmsg=Please stop measuring first\r\n");
        WriteAll(english, head);
        {
            QFile file(english);
            // 50 << 20 is 52,428,800 bytes, which makes the file 50 MiB.
            QVERIFY(file.resize(50 << 20)); // sparse: quick to make, no disk used
        }
        const QDateTime stamp = QFileInfo(english).lastModified();

        CreateMsgManager();
        // The file's English endmsg is ignored: the oversized file is not read at all.
        QCOMPARE(Msg("endmsg", "Bitte zunächst Messung beenden"),
                 QString("Bitte zunächst Messung beenden"));
        QCOMPARE(Msg("relmsg", "Meßwerte verwerfen ?"), QString("Meßwerte verwerfen ?"));

        QCOMPARE(QFileInfo(english).size(), qint64(50 << 20));
        QCOMPARE(QFileInfo(english).lastModified(), stamp);
        QFile file(english);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(head.size()), head);
        // No copy, backup or temporary file is left beside the original.
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"QRXLANG.LME"});
    }
};

// No application object is created, so these tests use no widgets.
QTEST_APPLESS_MAIN(TestMsgManager)
#include "test_msgmanager.moc"
