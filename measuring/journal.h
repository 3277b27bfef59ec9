// The reading journal: every listed reading also goes, as one self-checking line, into a
// file in the user's data folder, so that a crash, a kill or a power cut loses nothing that
// was measured. The journal goes away only once the user has decided about its readings.
//
// The file: a header line "quirrel2-journal;<format>;<check>", then one line per listed
// reading "<ms since epoch>;<value>;<unit>;<source>;<bank>;<factor>;<check>" in list order,
// and a line "saved;<count>;<check>" whenever the list was saved. <check> is the CRC-16 of
// the line before it, in four hex digits. A cleared list starts a new file.
#pragma once

#include "measuring/measlist.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QIODevice;
class QTimer;
class tClock;
class tReadings;

constexpr int kJournalFormat = 1;

// The lines, each with its line feed.
QByteArray JournalHeaderLine();
QByteArray JournalReadingLine(const tMeasList& list, int index);
QByteArray JournalSavedLine(int count);

struct tJournalContents {
    tMeasList Readings;  // every good reading line before the first damaged one
    int Unreadable = 0;  // lines from the first damaged one to the end
    bool Newer = false;  // written by a newer format: nothing was read
    int SavedCount = 0;  // readings a saved mark covered last
    // Readings that a saved mark does not cover: the user has not decided about them.
    bool Unsaved() const { return Readings.Count() > SavedCount; }
};

// Reads a journal as far as it is sound; never fails. Lines longer than any line the
// journal writes count as damaged, so a file of garbage costs a pass, not its size in memory.
tJournalContents ReadJournal(QIODevice& in);
tJournalContents ReadJournalBytes(const QByteArray& bytes);

// The folder journals live in: the user's data folder, or the program folder when no user
// folder can be made and the program folder is writable; empty when neither.
QString DefaultJournalFolder();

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

    // What the previous session left in this slot (empty when nothing).
    tJournalContents Left() const;
    // The file goes: its readings are decided (not wanted, cleared, or saved at the end).
    void Discard();

    // From now on the file follows the list: what it holds beyond the file is written at
    // once and after every append; a clear starts a new file.
    void Follow(tReadings& readings);
    bool Following() const { return FReadings != nullptr; }
    // Rewrites the file with these readings (a list restored from what was left), so that
    // they go on being journalled, as not saved.
    bool Adopt(const tMeasList& readings);
    // The list was saved: its readings so far are decided.
    void MarkSaved();
    // The list holds readings the user has not decided about: not saved since they came.
    bool Undecided() const;
    // A journal of a newer program that this instance left alone; empty when none.
    QString NewerLeft() const { return FNewerLeft; }

    // Syncs the file now, waiting for the disk (at a save and at the end).
    void Sync();

signals:
    // Writing failed; journalling stops until the list is cleared. The text says why.
    void Failed(const QString& reason);

private:
    void CatchUp();
    bool Open();
    void Write(const QByteArray& bytes);
    void SyncSoon();
    void Close();
    class tBackgroundSync;

    QString FFolder;
    QString FNewerLeft;
    tClock& FClock;
    std::unique_ptr<QLockFile> FLock;
    int FSlot = -1;
    QFile FFile;
    const tReadings* FReadings = nullptr;
    int FWritten = 0;     // list entries in the file
    int FSavedCount = 0;  // list entries that were saved
    bool FBroken = false; // a write failed: nothing more until a clear
    int64_t FLastSync = INT64_MIN / 2;
    QTimer* FSyncTimer = nullptr;
    std::unique_ptr<tBackgroundSync> FSyncer;
};
