// The survey journal: the survey window's survey also goes into a file, so that a crash, a
// kill or a power cut loses no measured point and the next start offers the survey back.
// It lies beside the reading journal of the same instance slot (its path plus ".survey"), so
// the slot's lock keeps a second instance of the program away from it.
//
// The file is appended to, one self-checking line at a time (CRC-16 of the line in four hex
// digits at its end, as in the reading journal):
//   "quirrel2-survey-journal;<format>;<check>"           first line
//   "doc;<generation>;<base64 of the compressed survey file>;<check>"
//                                      the whole survey: first, and after any change that is
//                                      not a cell's (set-up, record, areas, the active area)
//   "cell;<generation>;<area>;<index>;<state>;<value>;<unit>;<factor>;<stamp>;<dark state>;
//    <dark value>;<dark stamp>;<current>;<pass>;<check>"   a cell that changed, with where
//                                      its area's walk stands then
//   "walk;<generation>;<area>;<current>;<pass>;<check>"   the walk moved without a cell change
//   "saved;<generation>;<check>"        everything before it was saved as a .q2survey file
// A reading thus costs one line of about a hundred bytes. Cell and walk lines belong to the
// whole survey of their generation: after a damaged "doc" line those of its generation are
// skipped too, as they may not fit the survey before it. Every other damaged line costs only
// itself. The file grows until it is written anew (one "doc" line) when it is much larger than
// the survey.
//
// Lines reach the system at once (a killed program keeps them); the disk is synced by a
// thread of its own, so a reading never waits for the disk. A file is written whole (by the
// safe save, which waits for the disk) only when a survey window first follows its survey,
// when the file has grown well beyond the survey, and when writing works again after a
// failure. A file with damaged lines is set
// aside under a name of its own, never written over; a file of a newer format is left alone.
#pragma once

#include "survey/docjournal.h"
#include "survey/surveydoc.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

constexpr int kSurveyJournalFormat = 1;

// What a journal file holds.
struct tSurveyJournalLeft {
    std::optional<tSurveyDoc> Survey; // the survey as last written; none without a sound "doc"
    int Unreadable = 0; // damaged lines (and cell lines of a damaged survey line): skipped
    bool Newer = false; // written by a newer format: nothing was read
    // Something changed after the last saved mark (or nothing was ever saved) and the survey
    // holds a reading: the user has not decided about it.
    bool Unsaved = false;
    bool Damaged() const { return Unreadable > 0; }
    // Worth offering back at the start.
    bool Offer() const { return Survey.has_value() && Unsaved; }
};

// Reads a journal's bytes; never fails.
tSurveyJournalLeft ReadSurveyJournal(const QByteArray& bytes);

enum class tSurveyJournalState {
    Off,     // no path: the instance has no journal slot
    Writing, // the file follows the survey
    Failing, // a write (or setting a damaged file aside) failed: retried every few seconds
             // and with the next change, by writing the whole survey anew
    Newer    // a newer program's journal lies there: left alone, nothing written
};

// Path(), FailReason(), AsidePath(), Follow(survey), MarkSaved(), Discard(), Sync() and the
// Failed and Resumed signals come from the journals' common part (survey/docjournal.h).
class tSurveyJournal : public tDocJournalOf<tSurveyDoc> {
    Q_OBJECT
public:
    // An empty path: Off, nothing is read or written.
    explicit tSurveyJournal(const QString& path, QObject* parent = nullptr);

    tSurveyJournalState State() const;
    // What the previous run left in the file (read when the journal was made).
    const tSurveyJournalLeft& Left() const { return FLeft; }

private:
    QByteArray DocLine(const tSurveyDoc& doc, int generation) const override;
    bool Same(const tSurveyDoc& a, const tSurveyDoc& b) const override { return a == b; }
    bool Changes(const tSurveyDoc& was, const tSurveyDoc& now, QByteArray& lines) override;
    void Take(tSurveyDoc& was, const tSurveyDoc& now) override;

    tSurveyJournalLeft FLeft;
    std::vector<std::pair<int, int>> FChangedCells; // area, index: the last Changes' cells
};
