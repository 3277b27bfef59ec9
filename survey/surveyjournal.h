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

#include "survey/surveydoc.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class tBackgroundSync;

class QTimer;

constexpr int kSurveyJournalFormat = 1;

// What a journal file holds.
struct tSurveyJournalLeft {
    std::optional<tSurveyDoc> Survey; // the survey as last written; none without a sound "doc"
    int Unreadable = 0;   // damaged lines (and cell lines of a damaged survey line): skipped
    bool Newer = false;   // written by a newer format: nothing was read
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

class tSurveyJournal : public QObject {
    Q_OBJECT
public:
    // An empty path: Off, nothing is read or written.
    explicit tSurveyJournal(const QString& path, QObject* parent = nullptr);
    ~tSurveyJournal() override;

    QString Path() const { return FPath; }
    tSurveyJournalState State() const;
    // The system's text of the last failure, while Failing.
    QString FailReason() const { return FFailReason; }
    // What the previous run left in the file (read when the journal was made).
    const tSurveyJournalLeft& Left() const { return FLeft; }
    // Where the damaged file left was set aside, once it was; empty before and when sound.
    QString AsidePath() const { return FAside; }

    // The file follows the survey: what changed since the last call is written. The first
    // call starts a new file (a damaged one left is set aside first).
    void Follow(const tSurveyDoc& doc);
    // The survey as last followed was saved.
    void MarkSaved();
    // The user decided about the survey (closed it, or refused it at the start): the file
    // goes; a damaged one left is set aside instead. The next Follow starts a new file.
    void Discard();
    // Waits for the disk (at the end, and when the program is ended by a signal).
    void Sync();

signals:
    // Writing failed (the text says why); retried until it works again.
    void Failed(const QString& reason);
    // Writing works again: the file holds the survey as last followed.
    void Resumed();

private:
    void Retry();
    bool Rewrite(const tSurveyDoc& doc);
    bool Append(const QByteArray& bytes);
    bool SetAsideLeft();
    void Fail(const QString& reason);
    void Recover();
    void Close();

    QString FPath;
    tSurveyJournalLeft FLeft;
    bool FLeftPending = false; // the file left is still there, undecided
    QString FAside;
    QFile FFile;
    std::optional<tSurveyDoc> FWritten; // the survey as the file holds it
    std::optional<tSurveyDoc> FWanted;  // the survey as last followed, while Failing
    int FGeneration = 0;
    bool FSaved = false;     // the file's last mark covers FWritten
    bool FSavedDue = false;  // a mark is owed once the retry succeeds
    qint64 FSize = 0;        // bytes of whole lines in the file
    qint64 FDocSize = 0;     // bytes of its last "doc" line
    bool FBroken = false;
    QString FFailReason;
    QTimer* FRetryTimer = nullptr;
    std::unique_ptr<tBackgroundSync> FSyncer;
};
