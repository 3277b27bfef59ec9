// What the survey journal and the emergency-lighting journal share: a file of self-checking
// lines that follows a document (its header line, a "doc" line with the whole document, lines
// for what changed since, "saved" marks), written whole by the safe save, appended to line by
// line and synced by a thread of its own; a damaged file left is set aside, a failed write is
// retried every few seconds. What a journal's own lines hold stays with the journal.
#pragma once

#include "survey/surveygrid.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class tBackgroundSync;

class QTimer;

// ---- lines

// A field of a line, within the bytes read.
struct tJournalSpan {
    const char* Begin = nullptr;
    const char* End = nullptr;
    bool Is(const QByteArray& text) const
    {
        return End - Begin == text.size() &&
               memcmp(Begin, text.constData(), size_t(text.size())) == 0;
    }
};

using tJournalFields = std::vector<tJournalSpan>;

QByteArray JournalFloatText(float value);
bool ParseJournalInt(tJournalSpan text, int64_t lowest, int64_t highest, int64_t& value);
bool ParseJournalFloat(tJournalSpan text, float& value);
// The bytes of a "doc" line's field (base64 of qCompress); empty when they are not that, or
// would unpack to more than mostBytes (qUncompress trusts the size in front).
QByteArray UnpackJournalDoc(tJournalSpan text, qint64 mostBytes);

// "doc;<generation>;<base64 of the compressed file bytes>": the whole document. Compressed,
// a file's repeated field names cost little; base64 keeps the line a line.
QByteArray JournalDocLine(int generation, const QByteArray& fileBytes);
// "<tag>;<generation>;<group>;<index>;<cell>...;<current>": a grid cell that changed, with
// where the walk over its grid stands then.
QByteArray JournalCellLine(const QByteArray& tag, int generation, int group, int index,
                           const tSurveyCell& cell, int current);
// The group of a line of fieldCount fields (fields[2]), below count; false when it is none.
bool ParseJournalGroup(const tJournalFields& fields, size_t fieldCount, int64_t count,
                       int64_t& group);
// Fields from the index on onto the grid; false when the line does not fit it.
bool ApplyJournalCell(const tJournalFields& fields, tSurvey& grid);
// "<tag>;<generation>;<group>;<current>" onto the grid.
QByteArray JournalWalkLine(const QByteArray& tag, int generation, int group, int current);
bool ApplyJournalWalk(const tJournalFields& fields, tSurvey& grid);

// How a journal's own line (not the header, a "doc" or a "saved" line) fits.
enum class tJournalLineFit { Unknown, Sound, Unfit };

inline tJournalLineFit JournalLineFit(bool sound)
{
    return sound ? tJournalLineFit::Sound : tJournalLineFit::Unfit;
}

// What reading a journal's lines found, besides what the journal's own readers took.
struct tJournalRead {
    int Unreadable = 0;
    bool Newer = false;   // a newer format's header: nothing was read
    bool Changed = false; // something came after the last saved mark, or none was there
};

// Reads a journal's lines: the header (tag and format), "doc" lines through doc (the packed
// field; true when it was a document) and "saved" marks here; any other line with its fields
// through line, told whether its generation is that of the last sound document.
tJournalRead
ReadJournalLines(const QByteArray& bytes, const QByteArray& headerTag, int format,
                 const std::function<bool(tJournalSpan)>& doc,
                 const std::function<tJournalLineFit(const tJournalFields&, bool fits)>& line);

// ---- the file

// A journal's own state lists these in this order.
enum class tDocJournalState { Off, Writing, Failing, Newer };

class tDocJournal : public QObject {
    Q_OBJECT
public:
    ~tDocJournal() override;

    QString Path() const { return FPath; }
    // The system's text of the last failure, while Failing.
    QString FailReason() const { return FFailReason; }
    // Where the damaged file left was set aside, once it was; empty before and when sound.
    QString AsidePath() const { return FAside; }
    // Waits for the disk (at the end, and when the program is ended by a signal).
    void Sync();

signals:
    // Writing failed (the text says why); retried until it works again.
    void Failed(const QString& reason);
    // Writing works again: the file holds the document as last followed.
    void Resumed();

protected:
    // An empty path: Off, nothing is read or written.
    tDocJournal(const QString& path, const QByteArray& headerTag, int format, QObject* parent);

    // Reads the file the previous run left with read; one too large (beyond mostBytes) or not
    // readable counts as damaged and is never written over.
    template <class tLeft>
    void ReadLeft(tLeft& left, qint64 mostBytes, tLeft (*read)(const QByteArray&))
    {
        QByteArray bytes;
        const int got = LeftBytes(mostBytes, bytes);
        if (got < 0) return;
        if (got == 0)
            left.Unreadable = 1;
        else
            left = read(bytes);
        FLeftDamaged = left.Damaged();
        FLeftNewer = left.Newer;
    }

    tDocJournalState Status() const;
    // Sets a damaged file left aside and closes the file; false when that failed.
    bool BeginRewrite();
    // The header, the document's line and perhaps a saved mark into a new file by the safe
    // save, so that the file as it was stays whole until the new one is.
    bool WriteWhole(const QByteArray& docLine, bool saved);
    bool Append(const QByteArray& bytes);
    // While Failing: sets a damaged file left aside and writes the document anew.
    void Retry();
    // The file goes (a damaged one left is set aside instead); the next document starts anew.
    void DiscardFile();
    // The rest of a retry: the document as last followed written whole; false while that fails.
    virtual bool RewriteWanted() = 0;

    int FGeneration = 0;
    bool FSaved = false;    // the file's last mark covers the document it holds
    bool FSavedDue = false; // a mark is owed once the retry succeeds
    qint64 FSize = 0;       // bytes of whole lines in the file
    qint64 FDocSize = 0;    // bytes of its last "doc" line
    bool FBroken = false;

private:
    // -1: no file left; 0: there but not readable; 1: read.
    int LeftBytes(qint64 mostBytes, QByteArray& bytes);
    bool SetAsideLeft();
    void Fail(const QString& reason);
    void Close();

    QString FPath;
    QByteArray FHeader;
    bool FLeftPending = false; // the file left is still there, undecided
    bool FLeftDamaged = false;
    bool FLeftNewer = false;
    QString FAside;
    QFile FFile;
    QString FFailReason;
    QTimer* FRetryTimer = nullptr;
    std::unique_ptr<tBackgroundSync> FSyncer;
};

QByteArray DocJournalSavedLine(int generation);

// The part that knows the document's type: it keeps the document as the file holds it and
// writes what changed. A journal says how its document goes into lines.
template <class tDoc> class tDocJournalOf : public tDocJournal {
public:
    // The file follows the document: what changed since the last call is written. The first
    // call starts a new file (a damaged one left is set aside first).
    void Follow(const tDoc& doc)
    {
        const tDocJournalState state = Status();
        if (state == tDocJournalState::Off || state == tDocJournalState::Newer) return;
        if (FBroken) {
            // A save marked meanwhile covers the document as it was then, not this one.
            if (FWanted && !Same(*FWanted, doc)) FSavedDue = false;
            FWanted = doc;
            Retry();
            return;
        }
        if (!FWritten) {
            if (!Rewrite(doc)) FWanted = doc;
            return;
        }
        QByteArray bytes;
        bool whole = !Changes(*FWritten, doc, bytes);
        if (!whole && bytes.isEmpty()) return; // nothing changed
        // A file that grew well beyond the document is written anew instead.
        if (FSize > (whole ? 2 : 4) * FDocSize + kGrowthAllowance) {
            if (!Rewrite(doc)) FWanted = doc;
            return;
        }
        if (whole) bytes = DocLine(doc, FGeneration + 1);
        if (!Append(bytes)) {
            FWanted = doc;
            return;
        }
        FSaved = false;
        if (whole) {
            ++FGeneration;
            FDocSize = bytes.size();
            FWritten = doc;
            return;
        }
        Take(*FWritten, doc);
    }

    // The document as last followed was saved.
    void MarkSaved()
    {
        if (FBroken) {
            FSavedDue = true;
            return;
        }
        if (!FWritten || FSaved) return;
        if (Append(DocJournalSavedLine(FGeneration))) {
            FSaved = true;
        } else {
            FWanted = FWritten;
            FSavedDue = true;
        }
    }

    // The user decided about the document (closed it, or refused it at the start): the file
    // goes; a damaged one left is set aside instead. The next Follow starts a new file.
    void Discard()
    {
        FWritten.reset();
        FWanted.reset();
        DiscardFile();
    }

protected:
    using tDocJournal::tDocJournal;

    // The file is written anew (one "doc" line) once the lines since grow beyond the document.
    static constexpr qint64 kGrowthAllowance = 1024 * 1024;

    virtual QByteArray DocLine(const tDoc& doc, int generation) const = 0;
    virtual bool Same(const tDoc& a, const tDoc& b) const = 0;
    // The lines for what changed from was to now onto lines; false when only the whole
    // document will do.
    virtual bool Changes(const tDoc& was, const tDoc& now, QByteArray& lines) = 0;
    // What those lines wrote, from now onto was (only it, never the whole document).
    virtual void Take(tDoc& was, const tDoc& now) = 0;

private:
    bool RewriteWanted() override
    {
        if (FWanted && !Rewrite(*FWanted)) return false;
        FWanted.reset();
        return true;
    }

    bool Rewrite(const tDoc& doc)
    {
        if (!BeginRewrite()) return false;
        const QByteArray docLine = DocLine(doc, ++FGeneration);
        const bool saved = FSavedDue || (FSaved && FWritten && Same(*FWritten, doc));
        if (!WriteWhole(docLine, saved)) return false;
        FWritten = doc;
        return true;
    }

    std::optional<tDoc> FWritten; // the document as the file holds it
    std::optional<tDoc> FWanted;  // the document as last followed, while Failing
};
