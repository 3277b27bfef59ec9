// The reading journal: every listed reading also goes, as one self-checking line, into a
// file in the user's data folder, so that a crash, a kill or a power cut loses nothing that
// was measured. The journal goes away only once the user has decided about its readings.
//
// The file: a header line "quirrel2-journal;<format>;<check>", then one line per listed
// reading "<ms since epoch>;<value>;<unit>;<source>;<bank>;<factor>[;<meter>];<check>" in
// list order, and a line "saved;<count>;<check>" whenever the list was saved. <check> is the
// CRC-16 of the line before it, in four hex digits. A cleared list starts a new file.
//
// Format 2 added the meters: a reading of a meter other than the first (index 0) carries the
// meter's index as a field of its own after the factor; a reading of the first meter has no
// such field, as in format 1, which is still read (all its readings the first meter's). A
// line "meter;<index>;<name>;<check>" names a meter, written before the readings whenever the
// name was set or changed, and the last one of a meter counts; an empty name forgets it. In
// the name, "%", ";" and control characters are written as "%" and two hex digits (UTF-8).
//
// A damaged line costs that line only: the reader skips it and goes on, so every sound reading
// on either side comes back. A file with damaged lines is never deleted or written over: once
// the user has answered, it is set aside under a name of its own.
#pragma once

#include "measuring/measlist.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <climits>
#include <memory>
#include <vector>

class QIODevice;
class tBackgroundSync;
class QTimer;
class tClock;
class tReadings;

constexpr int kJournalFormat = 2;

// The lines, each with its line feed.
QByteArray JournalHeaderLine();
QByteArray JournalReadingLine(const tMeasList& list, int index);
QByteArray JournalSavedLine(int count);
// A name longer than a journal line holds is kept to its first characters.
QByteArray JournalMeterLine(int meter, const QString& name);

struct tJournalContents {
    tMeasList Readings;  // every sound reading line, in file order, and the meters' names
    int Unreadable = 0;  // damaged lines, header included: skipped
    bool Newer = false;  // written by a newer format: nothing was read
    int SavedCount = 0;  // readings a saved mark covered last
    // Readings that a saved mark does not cover: the user has not decided about them.
    bool Unsaved() const { return Readings.Count() > SavedCount; }
    int UnsavedCount() const { return Readings.Count() - SavedCount; }
    bool Damaged() const { return Unreadable > 0; }
};

// Reads a journal line by line, skipping damaged lines; never fails. A saved mark covers the
// sound readings before it (a damaged reading line cannot make it cover more). Lines longer
// than any line the journal writes count as damaged, so a file of garbage costs a pass, not its
// size in memory.
tJournalContents ReadJournal(QIODevice& in);
tJournalContents ReadJournalBytes(const QByteArray& bytes);

// The folder journals live in: the user's data folder, or the program folder when no user
// folder can be made and the program folder is writable. When neither, still the user's data
// folder, so that the journal can name the folder it could not use.
QString DefaultJournalFolder();

// What the journal does, for the window to say.
enum class tJournalState {
    Off,         // none asked for
    Writing,     // every listed reading is in the file
    Failing,     // a write failed: retried with every reading and every few seconds
    NoFolder,    // its folder could not be made
    FolderLocked // the folder is read-only, or every slot in it is taken
};

// One instance's journal. It takes the first free slot in the folder (a lock file per slot),
// so that a second instance of the program never reads or writes the first one's journal.
// It follows the reading list's owner once Follow() is called.
class tJournal : public QObject {
    Q_OBJECT
public:
    tJournal(const QString& folder, tClock& clock, QObject* parent = nullptr);
    ~tJournal() override;

    // False when no slot could be locked: this instance journals nothing.
    bool Active() const { return FLock != nullptr; }
    QString FilePath() const;
    QString Folder() const { return FFolder; }
    tJournalState State() const;
    // Why the last write failed (the system's text), while Failing.
    QString FailReason() const { return FFailReason; }

    // What the previous session left in this slot (empty when nothing).
    tJournalContents Left() const;
    // The file goes: its readings are decided (not wanted, cleared, or saved at the end).
    void Discard();

    // From now on the file follows the list: what it holds beyond the file is written at
    // once and after every append or change of a meter's name; a clear starts a new file.
    void Follow(tReadings& readings);
    bool Following() const { return FReadings != nullptr; }
    // Rewrites the file with these readings (a list restored from what was left), so that
    // they go on being journalled, as not saved.
    bool Adopt(const tMeasList& readings);
    // The file as left is sound and holds these readings (savedCount of them saved): it goes on
    // from where it ends, nothing rewritten.
    void Continue(int count, int savedCount);
    // Renames the file left (a damaged one) to a name no slot uses; the new path, or empty
    // when it could not be renamed: then this instance leaves the slot and journals nothing,
    // so that the file is never written over.
    QString SetAside();
    // The list's first count readings were saved (all of them by default): they are decided.
    // Readings listed after them, while the file was written, stay undecided.
    void MarkSaved(int count = INT_MAX);
    // The list holds readings the user has not decided about: not saved since they came.
    bool Undecided() const;
    // A journal of a newer program that this instance left alone; empty when none.
    QString NewerLeft() const { return FNewerLeft; }

    // Syncs the file now, waiting for the disk (at a save and at the end).
    void Sync();

signals:
    // Writing failed (the text says why); retried until it works again.
    void Failed(const QString& reason);
    // Writing works again, and every reading listed meanwhile is in the file.
    void Resumed();

private:
    void CatchUp();
    QByteArray Pending() const;
    bool Replace(const tMeasList& list);
    bool Open();
    bool Write(const QByteArray& bytes);
    void Fail(const QString& reason);
    void SyncSoon();
    void Close();

    QString FFolder;
    QString FNewerLeft;
    tClock& FClock;
    std::unique_ptr<QLockFile> FLock;
    int FSlot = -1;
    QFile FFile;
    const tReadings* FReadings = nullptr;
    int FWritten = 0;     // list entries in the file
    int FSavedCount = 0;  // list entries that were saved
    int FMarked = 0;      // list entries the file's last saved mark covers
    std::vector<QString> FNames; // the meters' names as the file gives them
    qint64 FGoodSize = -1; // bytes of whole lines in the file; -1: as it stands
    bool FBroken = false; // a write failed: retried
    bool FRewrite = false; // the file's contents are unknown: the retry writes it anew
    bool FFolderMissing = false;
    QString FFailReason;
    QTimer* FRetryTimer = nullptr;
    int64_t FLastSync = INT64_MIN / 2;
    QTimer* FSyncTimer = nullptr;
    std::unique_ptr<tBackgroundSync> FSyncer;
};
