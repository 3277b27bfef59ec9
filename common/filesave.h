// Where and how the program may write its files beside itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Whether a folder lies on a local file system on a fixed (non-removable) device. Language
// files are never written onto network shares, optical media or removable devices, so that
// a copy run from such a place leaves its files untouched.
using tLocalDiskCheck = std::function<bool(const QString& folder)>;

bool RealLocalDiskCheck(const QString& folder);
// Tests put their own answer in place; an empty function restores the real check.
void SetLocalDiskCheckForTesting(tLocalDiskCheck check);

// The target's folder passes the local disk check.
bool OnFixedDisk(const QString& path);

// The file or folder exists and must not be written: no write permission for its owner,
// or none for us.
bool IsReadOnly(const QString& path);

// An installed program folder is not writable by a user, so the files the program writes
// beside itself (settings, language files) live in the user's configuration folder instead.
// A writable program folder (a build, a copy on a stick) keeps every file beside the program.
bool ProgramFolderWritable();
// "$XDG_CONFIG_HOME/quirrel2" (normally ~/.config/quirrel2), whatever the process is called.
QString UserConfigFolder();
// Where to read a file of the program folder: the user's copy when the folder is not writable
// and the user has one, else the file itself. Paths elsewhere are returned unchanged.
QString ReadPathOf(const QString& path);
// Where to write a file of the program folder: the user's copy when the folder is not
// writable (its folder is made when missing), else the file itself. Paths elsewhere are
// returned unchanged.
QString WritePathOf(const QString& path);

// Why a save wrote nothing.
enum class tSaveFailure {
    None,
    NoSpace,   // the disk or the user's quota is full, or the file is larger than allowed
    Denied,    // a read-only file or folder, or no permission
    NoFolder,  // the folder is missing, or the name is that of a folder or a device
    WriteError, // anything else; the system's error number tells more
    Cancelled   // the one who asked for the save stopped it
};

// The steps of a save that can fail once the temporary file exists, in their order.
enum class tSaveStep {
    Write, // the bytes go to the temporary file
    Sync,  // it is forced to the disk, where delayed allocation reports a full disk late
    Flush, // it is closed: network file systems hand over and report the rest only here
    Rename // it replaces the target
};

struct tSaveOutcome {
    tSaveFailure Failure = tSaveFailure::None;
    int SystemError = 0; // errno of the failed step; 0 when the rules refused the target
    bool Ok() const { return Failure == tSaveFailure::None; }
    explicit operator bool() const { return Ok(); }
};

// Tests make a step fail: the function returns the errno the step fails with, or 0 for a
// step that goes on. It is asked before each piece of a write. An empty function removes it.
using tSaveFault = std::function<int(tSaveStep step)>;
void SetSaveFaultForTesting(tSaveFault fault);

// Replaces the file as a whole: the bytes go to a temporary file in the same folder, which
// replaces the target only when its write, close and sync all succeeded. On any failure the
// target stays exactly as it was and the temporary file is removed. The file keeps the old
// file's permissions; a new one gets those the user's umask gives. Refuses read-only files,
// read-only folders and targets that are not plain files; a link is written where it leads.
tSaveOutcome ReplaceFile(const QString& path, const QByteArray& bytes);
// The same for a file made while it is written: next fills the piece it is given (emptied
// before each call) and returns false with the last one. Each piece goes to the disk while
// the next one is made. When cancelled (asked before each piece) returns true, the save ends
// as a failure would, with tSaveFailure::Cancelled: the target untouched, no temporary file.
using tSavePiece = std::function<bool(QByteArray& piece)>;
tSaveOutcome ReplaceFileInPieces(const QString& path, const tSavePiece& next,
                                 const std::function<bool()>& cancelled = {});
// The same, but a file that already holds exactly these bytes is left alone (no write, no
// disk sync): a success then as well.
tSaveOutcome ReplaceFileIfChanged(const QString& path, const QByteArray& bytes);
// The file exists and holds exactly these bytes.
bool FileHolds(const QString& path, const QByteArray& bytes);
