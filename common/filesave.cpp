// Save rules for the files beside the program, and the safe whole-file replacement.
#include "common/filesave.h"

#include "common/progfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

tLocalDiskCheck& InstalledCheck()
{
    static tLocalDiskCheck check;
    return check;
}

// File system types that are shares, optical media or user-space mounts (f_type of statfs).
bool IsRemoteOrMediaFileSystem(unsigned long type)
{
    switch (type) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs, network drives mounted in user space)
    case 0x9660:     // ISO 9660
    case 0x15013346: // UDF
    case 0x564C:     // NCP
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x00C36400: // Ceph
        return true;
    default:
        return false;
    }
}

bool ReadsOne(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(8).trimmed() == "1";
}

// The kernel marks removable block devices; a partition carries the mark on its disk.
bool OnRemovableDevice(dev_t device)
{
    const QString node =
        QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
    const QString real = QFileInfo(node).canonicalFilePath();
    if (real.isEmpty()) return false; // no block device behind it (tmpfs, btrfs subvolume, ...)
    if (QFileInfo::exists(real + QStringLiteral("/removable")))
        return ReadsOne(real + QStringLiteral("/removable"));
    if (QFileInfo::exists(real + QStringLiteral("/partition")))
        return ReadsOne(QFileInfo(real).absolutePath() + QStringLiteral("/removable"));
    return false;
}

} // namespace

bool RealLocalDiskCheck(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct statfs fs;
    if (statfs(native.constData(), &fs) != 0) return false;
    if (IsRemoteOrMediaFileSystem(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul))
        return false;
    struct stat st;
    if (stat(native.constData(), &st) != 0) return false;
    return !OnRemovableDevice(st.st_dev);
}

void SetLocalDiskCheckForTesting(tLocalDiskCheck check)
{
    InstalledCheck() = std::move(check);
}

bool OnFixedDisk(const QString& path)
{
    if (path.isEmpty()) return false;
    QFileInfo info(path);
    const QString real = info.canonicalFilePath(); // a link is judged by where it leads
    if (!real.isEmpty()) info = QFileInfo(real);
    const QString folder = info.absolutePath();
    const tLocalDiskCheck& check = InstalledCheck();
    return check ? check(folder) : RealLocalDiskCheck(folder);
}

bool IsReadOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (stat(native.constData(), &st) != 0) return false;
    // The owner's write bit is the read-only mark; it counts even for a user who could
    // write anyway.
    return (st.st_mode & S_IWUSR) == 0 || access(native.constData(), W_OK) != 0;
}

bool ProgramFolderWritable()
{
    const QString folder = ProgramFolder();
    return QFileInfo(folder).isDir() && !IsReadOnly(folder);
}

QString UserConfigFolder()
{
    // Not AppConfigLocation: that follows the process name, and tests and helpers have other
    // names than the program whose files they handle.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quirrel2");
}

namespace {

// The user's copy of a file in a program folder that is not writable; empty otherwise.
QString UserCopyOf(const QString& path)
{
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    const QFileInfo programFolder(ProgramFolder());
    const bool inProgramFolder =
        folder.absoluteFilePath() == programFolder.absoluteFilePath() ||
        (folder.exists() && folder.canonicalFilePath() == programFolder.canonicalFilePath());
    if (!inProgramFolder || ProgramFolderWritable()) return QString();
    return QDir(UserConfigFolder()).filePath(info.fileName());
}

} // namespace

QString ReadPathOf(const QString& path)
{
    const QString copy = UserCopyOf(path);
    return !copy.isEmpty() && QFileInfo::exists(copy) ? copy : path;
}

QString WritePathOf(const QString& path)
{
    const QString copy = UserCopyOf(path);
    if (copy.isEmpty()) return path;
    QDir().mkpath(QFileInfo(copy).absolutePath()); // a failure shows as a refused save
    return copy;
}

namespace {

tSaveFault& InstalledFault()
{
    static tSaveFault fault;
    return fault;
}

int FaultAt(tSaveStep step)
{
    const tSaveFault& fault = InstalledFault();
    return fault ? fault(step) : 0;
}

// Runs a step unless a fault is injected there; the errno it failed with, or 0.
template <typename Run> int Step(tSaveStep step, Run&& run)
{
    if (const int injected = FaultAt(step)) return injected;
    return run() == 0 ? 0 : errno;
}

tSaveFailure FailureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return tSaveFailure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return tSaveFailure::Denied;
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
        return tSaveFailure::NoFolder;
    default:
        return tSaveFailure::WriteError;
    }
}

tSaveOutcome Failed(int error)
{
    return {FailureOf(error), error};
}

tSaveOutcome Refused(tSaveFailure why)
{
    return {why, 0};
}

// The file as it will be written (a link's target) goes to `target`; a refusal when the
// rules forbid writing it.
tSaveOutcome ReplaceableTarget(const QString& path, QString& target)
{
    if (path.isEmpty()) return Refused(tSaveFailure::NoFolder);
    QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile()) return Refused(tSaveFailure::NoFolder);
        if (IsReadOnly(path)) return Refused(tSaveFailure::Denied);
        const QString real = info.canonicalFilePath();
        if (!real.isEmpty()) info = QFileInfo(real);
    }
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) return Refused(tSaveFailure::NoFolder);
    if (IsReadOnly(folder)) return Refused(tSaveFailure::Denied);
    target = info.absoluteFilePath();
    return {};
}

// Writes every byte, in pieces so that a huge file is not one call and a fault can strike
// midway. 0, or the errno of the failed write.
int WriteAllBytes(int fd, const QByteArray& bytes)
{
    constexpr qsizetype kPiece = 64 << 10;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    do {
        if (const int injected = FaultAt(tSaveStep::Write)) return injected;
        if (left == 0) break;
        const ssize_t n = ::write(fd, p, size_t(std::min(left, kPiece)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC; // no progress: the file system takes nothing more
        p += n;
        left -= n;
    } while (left > 0);
    return 0;
}

QByteArray RandomSuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

// What a body that writes the temporary file returns when it was cancelled.
constexpr int kCancelled = -1;

// The one save routine: body writes the temporary file's bytes and returns 0, the errno it
// failed with or kCancelled. Qt's QSaveFile is not used: it ignores a failed sync and, when
// the buffered bytes fail to reach the disk only at commit, still renames the short
// temporary file over the target.
tSaveOutcome WriteWhole(const QString& target, const std::function<int(int fd)>& body)
{
    const QByteArray final = QFile::encodeName(target);
    struct stat old;
    const bool replacing = ::stat(final.constData(), &old) == 0;

    QByteArray temp;
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        temp = final + '.' + RandomSuffix();
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || tries >= 100)) return Failed(errno);
    }
    // From here on a failure removes the temporary file and leaves the target alone.
    const auto fail = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.constData());
        return error == kCancelled ? Refused(tSaveFailure::Cancelled) : Failed(error);
    };
    if (replacing) {
        // The old file's owner where we may set it (a save run as root), then its mode: a
        // change of owner clears the set-id bits.
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    }
    if (const int error = body(fd)) return fail(error);
    if (const int error = Step(tSaveStep::Sync, [&] { return ::fsync(fd); })) return fail(error);
    if (const int error = Step(tSaveStep::Flush, [&] {
            const int closed = ::close(fd);
            fd = -1; // closed even when close() reports an error
            return closed;
        }))
        return fail(error);
    if (const int error =
            Step(tSaveStep::Rename, [&] { return ::rename(temp.constData(), final.constData()); }))
        return fail(error);

    // The rename itself reaches the disk with the folder; the new file is in place already,
    // so a failure here changes nothing.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

tSaveOutcome WriteWhole(const QString& target, const QByteArray& bytes)
{
    return WriteWhole(target, [&bytes](int fd) { return WriteAllBytes(fd, bytes); });
}

} // namespace

void SetSaveFaultForTesting(tSaveFault fault)
{
    InstalledFault() = std::move(fault);
}

bool FileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly)) return false;
    return file.readAll() == bytes;
}

tSaveOutcome ReplaceFile(const QString& path, const QByteArray& bytes)
{
    QString target;
    const tSaveOutcome allowed = ReplaceableTarget(path, target);
    return allowed ? WriteWhole(target, bytes) : allowed;
}

tSaveOutcome ReplaceFileInPieces(const QString& path, const tSavePiece& next,
                                 const std::function<bool()>& cancelled)
{
    QString target;
    const tSaveOutcome allowed = ReplaceableTarget(path, target);
    if (!allowed) return allowed;
    return WriteWhole(target, [&](int fd) {
        QByteArray piece;
        off_t written = 0;
        for (bool more = true; more;) {
            if (cancelled && cancelled()) return kCancelled;
            piece.resize(0); // keeps the room for the next piece
            more = next(piece);
            if (const int error = WriteAllBytes(fd, piece)) return error;
            // The disk starts on this piece now instead of at the sync, while the next one is
            // made; a failure here shows at the sync.
            ::sync_file_range(fd, written, piece.size(), SYNC_FILE_RANGE_WRITE);
            written += piece.size();
        }
        return 0;
    });
}

tSaveOutcome ReplaceFileIfChanged(const QString& path, const QByteArray& bytes)
{
    QString target;
    const tSaveOutcome allowed = ReplaceableTarget(path, target);
    if (!allowed) return allowed;
    return FileHolds(target, bytes) ? tSaveOutcome{} : WriteWhole(target, bytes);
}
