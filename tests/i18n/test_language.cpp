// The language index in the settings file and the names of the language files.
#include "common/progfolder.h"
#include "common/filesave.h"
#include "i18n/language.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "filebytes.h"

#include <QtTest>


// Each test runs with a fresh temporary folder set as the program's path, so the settings and
// language files are looked for there.
class TestLanguage : public QObject {
    Q_OBJECT
private:
    // Created in init and destroyed in cleanup, so no file outlives a test.
    std::unique_ptr<QTemporaryDir> Dir;
    // The settings file the program is expected to use, beside its path.
    QString Settings() const { return Dir->filePath("quirrel2.INI"); }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        // SettingsFile and the language file names are all derived from this path.
        SetProgramPathForTesting(Dir->filePath("quirrel2"));
        // LanguageIndex is global, so each test starts from a known value.
        LanguageIndex = 0;
    }
    void cleanup()
    {
        // Full owner rights are given back to the folder, so a test that made it read-only cannot
        // block its removal.
        QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        SetProgramPathForTesting({});
        Dir.reset();
    }

    void theSettingsFileLiesBesideTheProgram() { QCOMPARE(SettingsFile(), Settings()); }

    void readLanguageIndex_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("index");
        // Each row is the whole settings file and the index ReadLanguageIndex must leave; any
        // unusable value falls back to 0.
        QTest::newRow("French") << QByteArray("[LANG]\r\nID=2\r\n") << 2;
        QTest::newRow("Spanish, LF and blanks") << QByteArray("[LANG]\nID = 3 \n") << 3;
        QTest::newRow("names in other case") << QByteArray("[lang]\nid=1") << 1;
        // A leading $ marks a hexadecimal number.
        QTest::newRow("hexadecimal") << QByteArray("[LANG]\r\nID=$1\r\n") << 1;
        // Only ID inside [LANG] counts; an ID in another section and other keys are passed over.
        QTest::newRow("among other sections")
            << QByteArray("; settings\r\n[Other]\r\nID=3\r\n\r\n[LANG]\r\nX=1\r\nID=2\r\n") << 2;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("no LANG section") << QByteArray("[Other]\r\nID=2\r\n") << 0;
        QTest::newRow("empty ID") << QByteArray("[LANG]\r\nID=\r\n") << 0;
        QTest::newRow("not a number") << QByteArray("[LANG]\r\nID=French\r\n") << 0;
        QTest::newRow("negative") << QByteArray("[LANG]\r\nID=-1\r\n") << 0;
        // Only indexes 0 to 3 are accepted.
        QTest::newRow("above 3") << QByteArray("[LANG]\r\nID=4\r\n") << 0;
        // A number beyond the range of int is refused, not wrapped.
        QTest::newRow("far too big") << QByteArray("[LANG]\r\nID=99999999999\r\n") << 0;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << 0;
    }
    void readLanguageIndex()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, index);
        WriteAll(Settings(), file);
        // Starting from 3 shows that a refused file resets the index to 0 rather than leaving it
        // alone.
        LanguageIndex = 3;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, index);
    }

    void noSettingsFileMeansGerman()
    {
        LanguageIndex = 2;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, 0);
    }

    void aFolderInPlaceOfTheSettingsFileMeansGerman()
    {
        QVERIFY(QDir(Dir->path()).mkdir("quirrel2.INI"));
        LanguageIndex = 2;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, 0);
        LanguageIndex = 1;
        WriteLanguageIndex(); // ignored
        // The folder in the file's place is left as it is.
        QVERIFY(QFileInfo(Settings()).isDir());
    }

    void anOversizedSettingsFileIsNeitherReadNorReplaced()
    {
        // 2 << 20 bytes, about 2 MiB, of padding follow a valid ID. The whole file is refused, so
        // it reads as 0 and is not rewritten.
        const QByteArray file = "[LANG]\r\nID=2\r\n; " + QByteArray(2 << 20, 'x') + "\r\n";
        WriteAll(Settings(), file);
        LanguageIndex = 3;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, 0);
        LanguageIndex = 1;
        WriteLanguageIndex();
        QCOMPARE(ReadAll(Settings()), file);
    }

    void theIndexSurvivesARestart()
    {
        LanguageIndex = 2;
        WriteLanguageIndex();
        // A file written from scratch has CRLF line ends.
        QCOMPARE(ReadAll(Settings()), QByteArray("[LANG]\r\nID=2\r\n"));
        LanguageIndex = 0;
        ReadLanguageIndex();
        QCOMPARE(LanguageIndex, 2);
    }

    void writingKeepsEverythingElse()
    {
        // With LF ends and lower-case names, writing keeps every other line in order, converts all
        // line ends to CRLF, and replaces the id line with ID=3.
        WriteAll(Settings(), "; my settings\n[Other]\nx=1\n\n[lang]\nid=0\nfoo=bar\n");
        LanguageIndex = 3;
        WriteLanguageIndex();
        QCOMPARE(
            ReadAll(Settings()),
            QByteArray("; my settings\r\n[Other]\r\nx=1\r\n\r\n[lang]\r\nID=3\r\nfoo=bar\r\n"));
    }

    void writingAddsTheKeyOrTheSection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A missing ID goes at the end of the LANG section, before the blank line that separates
        // it from the next section.
        QTest::newRow("key missing") << QByteArray("[LANG]\r\nfoo=bar\r\n\r\n[X]\r\n")
                                     << QByteArray("[LANG]\r\nfoo=bar\r\nID=1\r\n\r\n[X]\r\n");
        // A missing section is appended after a blank line, and the unterminated last line gets
        // its CRLF.
        QTest::newRow("section missing")
            << QByteArray("[X]\r\ny=2") << QByteArray("[X]\r\ny=2\r\n\r\n[LANG]\r\nID=1\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray("[LANG]\r\nID=1\r\n");
    }
    void writingAddsTheKeyOrTheSection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        WriteAll(Settings(), before);
        LanguageIndex = 1;
        WriteLanguageIndex();
        QCOMPARE(ReadAll(Settings()), after);
    }

    void aReadOnlySettingsFileIsLeftAlone()
    {
        WriteAll(Settings(), "[LANG]\r\nID=1\r\n");
        // With owner read only, the write is skipped and the file keeps ID=1.
        QVERIFY(QFile::setPermissions(Settings(), QFileDevice::ReadOwner));
        LanguageIndex = 2;
        WriteLanguageIndex();
        QCOMPARE(ReadAll(Settings()), QByteArray("[LANG]\r\nID=1\r\n"));
    }

    void anUnwritableFolderIsNoError()
    {
        // Without write permission on the folder, no settings file is created and the call does
        // not fail the test.
        QVERIFY(QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        LanguageIndex = 2;
        WriteLanguageIndex();
        QVERIFY(!QFile::exists(Settings()));
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("forms");
        QTest::addColumn<QString>("messages");
        // Each row gives an index and the expected forms and messages file names; indexes out of
        // range give the German names.
        QTest::newRow("German") << 0 << "QRXLANG.LCG"
                                << "QRXLANG.LMG";
        QTest::newRow("English") << 1 << "QRXLANG.LCE"
                                 << "QRXLANG.LME";
        QTest::newRow("French") << 2 << "QRXLANG.LCF"
                                << "QRXLANG.LMF";
        QTest::newRow("Spanish") << 3 << "QRXLANG.LCS"
                                 << "QRXLANG.LMS";
        QTest::newRow("out of range is German") << 7 << "QRXLANG.LCG"
                                                << "QRXLANG.LMG";
        QTest::newRow("negative is German") << -1 << "QRXLANG.LCG"
                                            << "QRXLANG.LMG";
    }
    void fileNames()
    {
        QFETCH(int, index);
        QFETCH(QString, forms);
        QFETCH(QString, messages);
        LanguageIndex = index;
        // Both files lie in the program's folder.
        QCOMPARE(FormsLanguageFile(), Dir->filePath(forms));
        QCOMPARE(MessagesLanguageFile(), Dir->filePath(messages));
    }
};

QTEST_APPLESS_MAIN(TestLanguage)
#include "test_language.moc"
