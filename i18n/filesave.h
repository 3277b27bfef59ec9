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

// Replaces the file as a whole: the bytes go to a temporary file in the same folder, which
// is then renamed over the old file, so a failed write never leaves a damaged file behind.
// Refuses read-only files, read-only folders and targets that are not plain files.
// False when nothing was written.
bool ReplaceFile(const QString& path, const QByteArray& bytes);
// The same, but a file that already holds exactly these bytes is left alone (no write, no
// disk sync): true then as well.
bool ReplaceFileIfChanged(const QString& path, const QByteArray& bytes);
// The file exists and holds exactly these bytes.
bool FileHolds(const QString& path, const QByteArray& bytes);
