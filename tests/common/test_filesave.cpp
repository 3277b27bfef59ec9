// The one save routine: a failure at any step leaves the target as it was and no temporary
// file behind, on injected faults and on a file system that is really full.
#include "common/filesave.h"

#include "filebytes.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(tSaveStep)
Q_DECLARE_METATYPE(tSaveFailure)

namespace {

const QByteArray kOld = "7.00;lx;10:00:00\r\n";

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

ino_t InodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What a save in a child process found; 0 when all was as it should be.
enum tChildResult {
    kChildPassed = 0,
    kChildSaved = 10,      // the save claimed success
    kChildNotFull,         // it failed, but not for want of space
    kChildTargetChanged,   // the old file is not what it was
    kChildLeftovers,       // a temporary file remained
    kChildSetupFailed,     // the fixture could not be made
    kChildCannotMount = 77 // no private mount namespace or no tmpfs for us
};

// Fills the file system of the folder up to the last byte.
bool FillUp(const QString& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

// Saves `size` bytes over a small old file and checks what is left.
int SaveOnto(const QString& folder, qsizetype size)
{
    const QString target = QDir(folder).filePath(QStringLiteral("liste.txt"));
    const QStringList before = Entries(folder);
    const tSaveOutcome saved = ReplaceFile(target, QByteArray(size, 'x'));
    if (saved) return kChildSaved;
    if (saved.Failure != tSaveFailure::NoSpace) return kChildNotFull;
    if (ReadAll(target) != kOld) return kChildTargetChanged;
    if (Entries(folder) != before) return kChildLeftovers;
    return kChildPassed;
}

int WriteOld(const QString& folder)
{
    QFile old(QDir(folder).filePath(QStringLiteral("liste.txt")));
    return old.open(QIODevice::WriteOnly) && old.write(kOld) == kOld.size() ? kChildPassed
                                                                            : kChildSetupFailed;
}

// In a child: a 64 KiB tmpfs over the folder, seen only by the child's own mount namespace,
// so nothing of it outlives the child. Too large a list on a nearly empty file system, then
// a small one on a file system without a free byte.
int FullTmpfs(const QString& folder)
{
    const QByteArray where = QFile::encodeName(folder);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("quirrel2-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0700") != 0)
        return kChildCannotMount;
    if (const int setup = WriteOld(folder)) return setup;
    if (const int big = SaveOnto(folder, 256 << 10)) return big;
    if (!FillUp(folder)) return kChildSetupFailed;
    return SaveOnto(folder, 100);
}

// In a child: the kernel's file size limit makes writes fail beyond 16 KiB, as a full disk
// does, without any privilege.
int FileSizeLimit(const QString& folder)
{
    if (const int setup = WriteOld(folder)) return setup;
    ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing the child
    const struct rlimit limit = {16 << 10, 16 << 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kChildSetupFailed;
    return SaveOnto(folder, 64 << 10);
}

int RunInChild(int (*run)(const QString&), const QString& folder)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(run(folder)); // no Qt clean-up of the parent's objects
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestFileSave : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString Target() const { return Dir->filePath(QStringLiteral("liste.txt")); }

private slots:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
    }
    void cleanup()
    {
        SetSaveFaultForTesting({});
        Dir.reset();
    }

    void aSaveRunsItsStepsInOrder()
    {
        QList<tSaveStep> steps;
        SetSaveFaultForTesting([&](tSaveStep step) {
            steps << step;
            return 0;
        });
        QVERIFY(ReplaceFile(Target(), "new\r\n"));
        QCOMPARE(ReadAll(Target()), QByteArray("new\r\n"));
        QCOMPARE(steps, (QList<tSaveStep>{tSaveStep::Write, tSaveStep::Sync, tSaveStep::Flush,
                                          tSaveStep::Rename}));
        QCOMPARE(Entries(Dir->path()), QStringList{"liste.txt"});
    }

    void aFailedStepChangesNothing_data()
    {
        QTest::addColumn<tSaveStep>("step");
        QTest::addColumn<int>("failingCall"); // the how-manieth call of that step fails
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<tSaveFailure>("failure");

        const auto full = tSaveFailure::NoSpace;
        QTest::newRow("write, disk full at once")
            << tSaveStep::Write << 1 << ENOSPC << true << full;
        QTest::newRow("write, disk full midway") << tSaveStep::Write << 3 << ENOSPC << true << full;
        QTest::newRow("write, new file")
            << tSaveStep::Write << 2 << EIO << false << tSaveFailure::WriteError;
        QTest::newRow("sync, full on delayed allocation")
            << tSaveStep::Sync << 1 << ENOSPC << true << full;
        QTest::newRow("sync, disk error")
            << tSaveStep::Sync << 1 << EIO << true << tSaveFailure::WriteError;
        QTest::newRow("flush, quota of a share") << tSaveStep::Flush << 1 << EDQUOT << true << full;
        QTest::newRow("flush, new file")
            << tSaveStep::Flush << 1 << EIO << false << tSaveFailure::WriteError;
        QTest::newRow("rename refused")
            << tSaveStep::Rename << 1 << EACCES << true << tSaveFailure::Denied;
        QTest::newRow("rename, new file")
            << tSaveStep::Rename << 1 << EBUSY << false << tSaveFailure::WriteError;
    }

    void aFailedStepChangesNothing()
    {
        QFETCH(tSaveStep, step);
        QFETCH(int, failingCall);
        QFETCH(int, error);
        QFETCH(bool, oldFile);
        QFETCH(tSaveFailure, failure);
        if (oldFile) {
            WriteAll(Target(), kOld);
            QVERIFY(QFile::setPermissions(Target(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup));
        }
        const QStringList before = Entries(Dir->path());
        const ino_t inode = InodeOf(Target());
        int calls = 0;
        bool later = false; // a step after the failed one was asked
        SetSaveFaultForTesting([&](tSaveStep asked) {
            if (asked > step) later = true;
            return asked == step && ++calls == failingCall ? error : 0;
        });

        // Several pieces of a write, so that a write can fail after some reached the file.
        const tSaveOutcome saved = ReplaceFile(Target(), QByteArray(200 << 10, 'n'));

        QVERIFY(!saved);
        QCOMPARE(saved.Failure, failure);
        QCOMPARE(saved.SystemError, error);
        QCOMPARE(calls, failingCall);
        QVERIFY(!later);
        QCOMPARE(Entries(Dir->path()), before);
        if (oldFile) {
            QCOMPARE(ReadAll(Target()), kOld);
            QCOMPARE(InodeOf(Target()), inode);
            QCOMPARE(ModeOf(Target()), mode_t(0640));
        }
    }

    // Unchanged bytes cost no step at all, so even a save that would fail succeeds.
    void unchangedContentIsNotWritten()
    {
        WriteAll(Target(), kOld);
        const ino_t inode = InodeOf(Target());
        SetSaveFaultForTesting([](tSaveStep) { return ENOSPC; });
        QVERIFY(ReplaceFileIfChanged(Target(), kOld));
        QCOMPARE(InodeOf(Target()), inode);
        QCOMPARE(ReplaceFileIfChanged(Target(), "other").Failure, tSaveFailure::NoSpace);
        QCOMPARE(ReadAll(Target()), kOld);
    }

    void modes_data()
    {
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("new file follows the umask") << 0 << 022 << 0644;
        QTest::newRow("new file, strict umask") << 0 << 077 << 0600;
        QTest::newRow("old mode kept over the umask") << 0640 << 077 << 0640;
        QTest::newRow("old mode kept, wider") << 0666 << 022 << 0666;
    }

    void modes()
    {
        QFETCH(int, oldMode);
        QFETCH(int, umask);
        QFETCH(int, mode);
        if (oldMode) {
            WriteAll(Target(), kOld);
            QCOMPARE(::chmod(QFile::encodeName(Target()).constData(), mode_t(oldMode)), 0);
        }
        const mode_t saved = ::umask(mode_t(umask));
        const tSaveOutcome outcome = ReplaceFile(Target(), "new\r\n");
        ::umask(saved);
        QVERIFY(outcome);
        QCOMPARE(ModeOf(Target()), mode_t(mode));
    }

    void aReallyFullFileSystem_data()
    {
        QTest::addColumn<bool>("tmpfs");
        QTest::newRow("64 KiB tmpfs") << true;
        QTest::newRow("file size limit") << false;
    }

    void aReallyFullFileSystem()
    {
        QFETCH(bool, tmpfs);
        const int result = RunInChild(tmpfs ? FullTmpfs : FileSizeLimit, Dir->path());
        if (result == kChildCannotMount)
            QSKIP("a small tmpfs needs the right to mount in a private mount namespace (root)");
        QCOMPARE(result, int(kChildPassed));
        if (!tmpfs) QCOMPARE(ReadAll(Target()), kOld); // the parent sees the child's folder
    }
};

QTEST_GUILESS_MAIN(TestFileSave)
#include "test_filesave.moc"
