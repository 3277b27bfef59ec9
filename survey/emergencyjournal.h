// The emergency-lighting journal: the emergency window's record and checks also go into a
// file, so that a crash, a kill or a power cut loses no measured point and no reading of a
// switch-over or duration run, and the next start offers them back. It lies beside the
// reading journal of the same instance slot (its path plus ".emergency"), so the slot's lock
// keeps a second instance of the program away from it.
//
// The file is appended to, one self-checking line at a time (CRC-16 of the line in four hex
// digits at its end, as in the reading journal):
//   "quirrel2-emergency-journal;<format>;<check>"        first line
//   "doc;<generation>;<base64 of the compressed .q2emergency file>;<check>"
//                               the whole record: first, and after any change that is neither
//                               a grid point's nor a new timed reading (record, checks added
//                               or removed, a check's set-up, limits, the switch-over's mark)
//   "point;<generation>;<check>;<index>;<state>;<value>;<unit>;<factor>;<stamp>;<dark state>;
//    <dark value>;<dark stamp>;<current>;<check>"
//                               a grid point that changed, with where the walk stands then
//   "walk;<generation>;<check>;<current>;<check>"   the walk moved without a point's change
//   "reading;<generation>;<check>;<stamp>;<value>;<unit>;<overload>;<check>"
//                               a timed reading added at the end of a check's series
//   "saved;<generation>;<check>"  everything before it was saved as a .q2emergency file
// A duration run of three hours at one reading a second is thus 10,800 lines of about fifty
// bytes, never the whole series again per reading. Point, walk and reading lines belong to the
// record of their generation: after a damaged "doc" line those of its generation are skipped
// too. Any other damaged line (a line torn by the kill, say) costs only itself. The file is
// written anew (one "doc" line) when it has grown well beyond the record.
//
// Lines reach the system at once (a killed program keeps them); the disk is synced by a thread
// of its own, so a reading never waits for the disk. A file with damaged lines is set aside
// under a name of its own, never written over; a file of a newer format is left alone.
#pragma once

#include "survey/emergency.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class tBackgroundSync;

class QTimer;

constexpr int kEmergencyJournalFormat = 1;

// What a journal file holds.
struct tEmergencyJournalLeft {
    std::optional<tEmergencyDoc> Doc; // as last written; none without a sound "doc" line
    // Something changed after the last saved mark (or nothing was ever saved) and the record
    // holds a reading: the user has not decided about it.
    bool Unsaved = false;
    // The readings the record holds: grid points with a reading (or an overload) and timed
    // readings, all checks together.
    int Readings = 0;
    int Unreadable = 0; // damaged lines (and the lines of a damaged "doc" line): skipped
    bool Newer = false; // written by a newer format: nothing was read
    bool Damaged() const { return Unreadable > 0; }
    // Worth offering back at the start.
    bool Offer() const { return Doc.has_value() && Unsaved; }
};

// Reads a journal's bytes; never fails.
tEmergencyJournalLeft ReadEmergencyJournal(const QByteArray& bytes);

enum class tEmergencyJournalState {
    Off,     // no path: the instance has no journal slot
    Writing, // the file follows the record
    Failing, // a write (or setting a damaged file aside) failed: retried every few seconds and
             // with the next change, by writing the whole record anew
    Newer    // a newer program's journal lies there: left alone, nothing written
};

class tEmergencyJournal : public QObject {
    Q_OBJECT
public:
    // An empty path: Off, nothing is read or written.
    explicit tEmergencyJournal(const QString& path, QObject* parent = nullptr);
    ~tEmergencyJournal() override;

    QString Path() const { return FPath; }
    tEmergencyJournalState State() const;
    // The system's text of the last failure, while Failing.
    QString FailReason() const { return FFailReason; }
    // What the previous run left in the file (read when the journal was made).
    const tEmergencyJournalLeft& Left() const { return FLeft; }
    // Where the damaged file left was set aside, once it was; empty before and when sound.
    QString AsidePath() const { return FAside; }

    // After every change: what changed since the last call is written (a new grid point or
    // timed reading as a line of its own, anything else as the whole record). The first call
    // starts a new file (a damaged one left is set aside first).
    void Follow(const tEmergencyDoc& doc);
    // The record as last followed was saved.
    void MarkSaved();
    // The user decided about the record (closed it, or refused it at the start): the file
    // goes; a damaged one left is set aside instead. The next Follow starts a new file.
    void Discard();
    // Waits for the disk (at the end, and when the program is ended by a signal).
    void Sync();

signals:
    // Writing failed (the text says why); retried until it works again.
    void Failed(const QString& reason);
    // Writing works again: the file holds the record as last followed.
    void Resumed();

private:
    void Retry();
    bool Rewrite(const tEmergencyDoc& doc);
    bool Append(const QByteArray& bytes);
    bool SetAsideLeft();
    void Fail(const QString& reason);
    void Close();

    QString FPath;
    tEmergencyJournalLeft FLeft;
    bool FLeftPending = false; // the file left is still there, undecided
    QString FAside;
    QFile FFile;
    std::optional<tEmergencyDoc> FWritten; // the record as the file holds it
    std::optional<tEmergencyDoc> FWanted;  // the record as last followed, while Failing
    int FGeneration = 0;
    bool FSaved = false;    // the file's last mark covers FWritten
    bool FSavedDue = false; // a mark is owed once the retry succeeds
    qint64 FSize = 0;       // bytes of whole lines in the file
    qint64 FDocSize = 0;    // bytes of its last "doc" line
    bool FBroken = false;
    QString FFailReason;
    QTimer* FRetryTimer = nullptr;
    std::unique_ptr<tBackgroundSync> FSyncer;
};
