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

#include "survey/docjournal.h"
#include "survey/emergency.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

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

// Path(), FailReason(), AsidePath(), Follow(record), MarkSaved(), Discard(), Sync() and the
// Failed and Resumed signals come from the journals' common part (survey/docjournal.h). After
// every change Follow writes a new grid point or timed reading as a line of its own, anything
// else as the whole record.
class tEmergencyJournal : public tDocJournalOf<tEmergencyDoc> {
    Q_OBJECT
public:
    // An empty path: Off, nothing is read or written.
    explicit tEmergencyJournal(const QString& path, QObject* parent = nullptr);

    tEmergencyJournalState State() const;
    // What the previous run left in the file (read when the journal was made).
    const tEmergencyJournalLeft& Left() const { return FLeft; }

private:
    QByteArray DocLine(const tEmergencyDoc& doc, int generation) const override;
    bool Same(const tEmergencyDoc& a, const tEmergencyDoc& b) const override;
    bool Changes(const tEmergencyDoc& was, const tEmergencyDoc& now, QByteArray& lines) override;
    void Take(tEmergencyDoc& was, const tEmergencyDoc& now) override;

    tEmergencyJournalLeft FLeft;
    std::vector<std::pair<size_t, int>> FChangedPoints; // check, index: the last Changes' points
};
