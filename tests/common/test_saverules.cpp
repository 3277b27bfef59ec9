// When the language store may write its file, and how it replaces it.
#include "common/progfolder.h"
#include "common/biginifile.h"
#include "common/filesave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "filebytes.h"

#include <QtTest>

namespace {

// Owner, group and others; what the current user may do is left out.
QFileDevice::Permissions ModeOf(const QString& path)
{
    // The User bits tell what the user running the test may do, which depends on who runs it; only
    // the owner, group and other bits compare the same on every run.
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

const QByteArray kOld("[S]\r\nold=1\r\n");
// The new key comes before the old one, the order a save writes entries in, each line ending in CR
// LF.
const QByteArray kNew("[S]\r\nnew=2\r\nold=1\r\n");

} // namespace

class TestSaveRules : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> Dir;
    // Each folder the local-disk hook was asked about, in order, for tests to check which path a
    // save judged.
    QStringList CheckedFolders;
    // What the hook answers; a test sets it to false to make every folder count as network or
    // removable.
    bool LocalDisk = true;

    QString File(const QString& name = QStringLiteral("QRXLANG.LMG")) const
    {
        return Dir->filePath(name);
    }
    // A store on the file with one change that a save would write.
    std::unique_ptr<TBigInifile> ChangedStore(const QString& path)
    {
        // Constructing on the path reads the existing file first, so the one written key is the
        // only difference from what is on disk.
        auto ini = std::make_unique<TBigInifile>(path);
        ini->WriteString("S", "new", "2");
        return ini;
    }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        CheckedFolders.clear();
        LocalDisk = true;
        // Every test runs with this hook in place of the real check; cleanup clears it again.
        SetLocalDiskCheckForTesting([this](const QString& folder) {
            CheckedFolders << folder;
            return LocalDisk;
        });
        WriteAll(File(), kOld);
    }
    void cleanup()
    {
        SetLocalDiskCheckForTesting({});
        // Some tests make the folder read-only, and without write permission on it the temporary
        // folder's entries could not be deleted.
        QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        Dir.reset();
    }

    void aSaveOnALocalDiskReplacesTheFile()
    {
        QVERIFY(ChangedStore(File())->UpdateFile());
        QCOMPARE(ReadAll(File()), kNew);
        // The check is asked once and with the canonical path of the folder, not with the file's
        // path.
        QCOMPARE(CheckedFolders, QStringList{QFileInfo(Dir->path()).canonicalFilePath()});
        // Nothing is left beside it.
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"QRXLANG.LMG"});
    }

    void aNetworkOrRemovableFolderIsLeftAlone()
    {
        LocalDisk = false;
        auto ini = ChangedStore(File());
        QVERIFY(!ini->UpdateFile());
        QVERIFY(!ini->SaveToFile(File("other.LMG")));
        ini->WriteString({}, {}, {});
        QCOMPARE(ReadAll(File()), kOld);
        QVERIFY(!QFile::exists(File("other.LMG")));
        QCOMPARE(ini->ReadString("S", "new", {}), QString("2")); // the change stays in memory
    }

    void saveToFileJudgesItsOwnTarget()
    {
        QVERIFY(QDir(Dir->path()).mkdir("sub"));
        // Only the temporary folder itself counts as not local, so the copy in sub may be written
        // while the file beside it may not.
        SetLocalDiskCheckForTesting(
            [this](const QString& folder) { return folder != Dir->path(); });
        auto ini = ChangedStore(File());
        QVERIFY(ini->SaveToFile(File("sub/copy.LMG")));
        QVERIFY(!ini->UpdateFile());
        QCOMPARE(ReadAll(File("sub/copy.LMG")), kNew);
    }

    void aReadOnlyFileIsLeftAlone()
    {
        // Replacing by rename would need only the folder's write permission, yet a read-only file
        // is refused and keeps its mode.
        QVERIFY(QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(!ChangedStore(File())->UpdateFile());
        QCOMPARE(ReadAll(File()), kOld);
        QCOMPARE(ModeOf(File()), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }

    void aReadOnlyFolderIsLeftAlone()
    {
        auto ini = ChangedStore(File("new.LMG"));
        // The folder loses its write permission after the store was made, so no new file can be
        // created in it.
        QVERIFY(QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!ini->UpdateFile());
        QVERIFY(!QFile::exists(File("new.LMG")));
    }

    void aMissingFolderIsNoError()
    {
        // The folder "gone" does not exist; the save fails without creating it or the file.
        const QString path = File("gone/QRXLANG.LMG");
        auto ini = ChangedStore(path);
        QVERIFY(!ini->UpdateFile());
        QVERIFY(!QFile::exists(path));
    }

    void aFolderInPlaceOfTheFileIsLeftAlone()
    {
        // A folder named like the target must not be replaced by a file.
        QVERIFY(QDir(Dir->path()).mkdir("QRXLANG.LME"));
        QVERIFY(!ChangedStore(File())->SaveToFile(File("QRXLANG.LME")));
        QVERIFY(QFileInfo(File("QRXLANG.LME")).isDir());
    }

    void theFilesPermissionsAreKept()
    {
        const auto perms =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(File(), perms));
        QVERIFY(ChangedStore(File())->UpdateFile());
        QCOMPARE(ModeOf(File()), perms);
    }

    // Nothing changed, nothing written: the file keeps its inode, so no new file was renamed
    // over it.
    void anUnchangedStoreLeavesTheFileAlone()
    {
        const QByteArray sorted("[S]\r\nold=1\r\n");
        // A fixed old modification time shows whether the file was rewritten at all.
        const QDateTime old(QDate(2020, 1, 1), QTime(12, 0));
        {
            QFile file(File());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // A store with no change reports success without writing.
        QVERIFY(TBigInifile(File()).UpdateFile());
        QCOMPARE(QFileInfo(File()).lastModified(), old);
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"QRXLANG.LMG"});
        QCOMPARE(ReadAll(File()), sorted);
        // With a comment the bytes differ from what the store would write, so the update rewrites
        // the file to the plain sorted form and drops the comment.
        WriteAll(File(), "; comment\r\n" + sorted); // the same entries, other bytes
        QVERIFY(TBigInifile(File()).UpdateFile());
        QCOMPARE(ReadAll(File()), sorted);
    }

    // An installed copy: a shipped file the store could not read is neither overwritten nor
    // hidden behind a user's copy made of defaults.
    void anUnreadableShippedFileGetsNoUserCopy()
    {
        QTemporaryDir config;
        // The user's copy is made below this temporary configuration folder, in its quirrel2
        // subfolder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QVERIFY(QFile::remove(File()));
        // A folder in place of the shipped file leaves the store nothing it can read.
        QVERIFY(QDir(Dir->path()).mkdir("QRXLANG.LMG")); // no file to read
        WriteAll(File("QRXLANG.LME"), kOld);
        SetProgramPathForTesting(File("quirrel2"));
        // The program path lies in the folder, which is now read-only, so the program counts as an
        // installed copy.
        QVERIFY(QFile::setPermissions(Dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!ProgramFolderWritable());

        QVERIFY(!ChangedStore(File())->UpdateFile());
        QVERIFY(!QFileInfo::exists(config.filePath("quirrel2/QRXLANG.LMG")));
        // A readable shipped file with a change: the change alone goes into the user's copy.
        QVERIFY(ChangedStore(File("QRXLANG.LME"))->UpdateFile());
        // The user's copy holds only the changed key, not old=1 from the shipped file.
        QCOMPARE(ReadAll(config.filePath("quirrel2/QRXLANG.LME")),
                 QByteArray("[S]\r\nnew=2\r\n"));
        QCOMPARE(ReadAll(File("QRXLANG.LME")), kOld);
        // A fresh store on the shipped path sees the value from the user's copy, while the shipped
        // file still holds only kOld.
        QCOMPARE(TBigInifile(File("QRXLANG.LME")).ReadString("S", "new", {}), QString("2"));
        // Later tests must not see the program in this folder.
        SetProgramPathForTesting(QString());
    }

    void aLinkedFileIsWrittenWhereTheLinkLeads()
    {
        // After the save the link is still a link and the file it leads to holds the new content.
        QVERIFY(QFile::link(File(), File("link.LMG")));
        QVERIFY(ChangedStore(File("link.LMG"))->UpdateFile());
        QVERIFY(QFileInfo(File("link.LMG")).isSymLink());
        QCOMPARE(ReadAll(File()), kNew);
    }

    // The real check refuses a folder that does not exist.
    void theRealCheckRefusesAMissingFolder() { QVERIFY(!RealLocalDiskCheck(File("gone"))); }
};

QTEST_GUILESS_MAIN(TestSaveRules)
#include "test_saverules.moc"
