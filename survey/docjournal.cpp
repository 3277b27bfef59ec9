/*
 * Turns a document and its changes into semicolon-separated journal lines, reads such lines back,
 * and keeps a journal file on disk in step with the document. ReadJournalLines handles the header,
 * "doc" and "saved" lines itself. It hands every other line to a caller's callback, saying whether
 * that line's generation matches the last readable document. tDocJournal owns the file: LeftBytes
 * reads what a previous run left, WriteWhole replaces the file through ReplaceFile, and Append
 * adds to an open unbuffered handle whose length must equal FSize. Every failure goes through
 * Fail, which starts a timer that calls Retry until the leftover file is dealt with and
 * RewriteWanted succeeds; FLeftPending and FLeftDamaged carry the decision about the leftover file
 * across these calls.
 */
#include "survey/docjournal.h"

#include "common/filesave.h"
#include "common/journalline.h"
#include "survey/surveyfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace {

// Retry is called every 5 s while writing fails.
constexpr int kRetryEveryMs = 5000;
const QByteArray kDocTag = "doc";
const QByteArray kSavedTag = "saved";
// A cell line is the widest: tag, generation, group, index, eight cell fields and current make 13.
constexpr int kMostFields = 13;

// Splits the body that CheckedBodyEnd gives (a null result refuses the line) at each ';' into
// spans. Empty fields are kept: "a;;b" gives three spans, the middle one empty, and an empty body
// gives one empty span.
bool Fields(const char* begin, const char* end, tJournalFields& fields)
{
    const char* bodyEnd = CheckedBodyEnd(begin, end);
    if (!bodyEnd) return false;
    fields.clear();
    const char* field = begin;
    for (const char* p = begin;; ++p) {
        if (p == bodyEnd || *p == ';') {
            // The check comes before each push, so 13 fields pass and a 14th refuses the line.
            if (int(fields.size()) == kMostFields) return false;
            fields.push_back(tJournalSpan{field, p});
            if (p == bodyEnd) return true;
            field = p + 1;
        }
    }
}

// Only 0 to 2 are taken; the number is then cast straight to the state enum.
bool ParseState(tJournalSpan text, tSurveyCell::tState& state)
{
    int64_t n = 0;
    if (!ParseJournalInt(text, 0, 2, n)) return false;
    state = tSurveyCell::tState(n);
    return true;
}

} // namespace

// ---- lines

QByteArray JournalFloatText(float value)
{
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float, so
    // ParseJournalFloat restores the value exactly.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text));
}

bool ParseJournalInt(tJournalSpan text, int64_t lowest, int64_t highest, int64_t& value)
{
    // from_chars would report an empty span as an error anyway; the early return keeps the rule
    // plain.
    if (text.Begin == text.End) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    // The whole span must be the number: "12x" stops before End and fails, as does an out-of-range
    // value, which from_chars reports as result_out_of_range.
    return result.ec == std::errc() && result.ptr == text.End && value >= lowest &&
           value <= highest;
}

bool ParseJournalFloat(tJournalSpan text, float& value)
{
    if (text.Begin == text.End) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    // As for integers, trailing bytes refuse the field.
    return result.ec == std::errc() && result.ptr == text.End;
}

QByteArray UnpackJournalDoc(tJournalSpan text, qint64 mostBytes)
{
    // qCompress output starts with the uncompressed size as four big-endian bytes. It is read
    // here, before qUncompress allocates; for example, 00 00 01 00 gives 256.
    const QByteArray packed =
        QByteArray::fromBase64(QByteArray::fromRawData(text.Begin, text.End - text.Begin));
    // Fewer than four bytes cannot even hold the size.
    if (packed.size() < 4) return QByteArray();
    const auto* b = reinterpret_cast<const uchar*>(packed.constData());
    const quint32 size =
        (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    if (size == 0 || size > quint64(mostBytes)) return QByteArray();
    return qUncompress(packed);
}

QByteArray JournalDocLine(int generation, const QByteArray& fileBytes)
{
    return CheckedLine(kDocTag + ';' + QByteArray::number(generation) + ';' +
                       qCompress(fileBytes, 1).toBase64());
}

QByteArray JournalCellLine(const QByteArray& tag, int generation, int group, int index,
                           const tSurveyCell& cell, int current)
{
    // The line holds what SavableCell keeps, and ApplyJournalCell refuses any cell SavableCell
    // would change, so a written line always reads back.
    const tSurveyCell c = SavableCell(cell);
    QByteArray line = tag;
    line.reserve(112);
    const auto add = [&line](const QByteArray& field) {
        line += ';';
        line += field;
    };
    // The order here fixes the field indices ApplyJournalCell reads: 1 generation, 2 group, 3
    // index, 4 to 11 the cell, 12 current.
    add(QByteArray::number(generation));
    add(QByteArray::number(group));
    add(QByteArray::number(index));
    add(QByteArray::number(int(c.State)));
    add(JournalFloatText(c.Value));
    add(QByteArray::number(c.Unit));
    add(JournalFloatText(c.Factor));
    add(QByteArray::number(qlonglong(c.StampMs)));
    add(QByteArray::number(int(c.DarkState)));
    add(JournalFloatText(c.DarkValue));
    add(QByteArray::number(qlonglong(c.DarkStampMs)));
    add(QByteArray::number(current));
    return CheckedLine(line);
}

bool ParseJournalGroup(const tJournalFields& fields, size_t fieldCount, int64_t count,
                       int64_t& group)
{
    // With count 0 the range is 0 to -1, so no group is accepted.
    return fields.size() == fieldCount && ParseJournalInt(fields[2], 0, count - 1, group);
}

bool ApplyJournalCell(const tJournalFields& f, tSurvey& grid)
{
    // Fields 0 to 2 (tag, generation, group) are not read here.
    if (f.size() != 13) return false;
    int64_t index = 0, unit = 0, current = 0;
    tSurveyCell c;
    // The index must lie in the grid, current also may be -1, the stamps take any 64-bit value and
    // the unit must fit a uint8_t.
    if (!ParseJournalInt(f[3], 0, grid.CellCount() - 1, index) || !ParseState(f[4], c.State) ||
        !ParseJournalFloat(f[5], c.Value) || !ParseJournalInt(f[6], 0, 255, unit) ||
        !ParseJournalFloat(f[7], c.Factor) ||
        !ParseJournalInt(f[8], INT64_MIN, INT64_MAX, c.StampMs) || !ParseState(f[9], c.DarkState) ||
        !ParseJournalFloat(f[10], c.DarkValue) ||
        !ParseJournalInt(f[11], INT64_MIN, INT64_MAX, c.DarkStampMs) ||
        !ParseJournalInt(f[12], -1, grid.CellCount() - 1, current))
        return false;
    c.Unit = uint8_t(unit);
    // What the file would refuse is refused here too.
    if (SurveyUnitName(c.Unit).isEmpty()) return false;
    // A cell holding a value must use the unit the grid is set up with.
    if (c.HasValue() && c.Unit != grid.Setup().Unit) return false;
    if (!(SavableCell(c) == c)) return false;
    // The grid is changed only after every field has passed, so a refused line leaves it
    // untouched.
    grid.SetCell(int(index), c);
    grid.SetCurrent(int(current));
    return true;
}

QByteArray JournalWalkLine(const QByteArray& tag, int generation, int group, int current)
{
    return CheckedLine(tag + ';' + QByteArray::number(generation) + ';' +
                       QByteArray::number(group) + ';' + QByteArray::number(current));
}

bool ApplyJournalWalk(const tJournalFields& f, tSurvey& grid)
{
    if (f.size() != 4) return false;
    int64_t current = 0;
    // Field 3 is the only one used; the group was read by the caller.
    if (!ParseJournalInt(f[3], -1, grid.CellCount() - 1, current)) return false;
    grid.SetCurrent(int(current));
    return true;
}

QByteArray DocJournalSavedLine(int generation)
{
    return CheckedLine(kSavedTag + ';' + QByteArray::number(generation));
}

tJournalRead
ReadJournalLines(const QByteArray& bytes, const QByteArray& headerTag, int format,
                 const std::function<bool(tJournalSpan)>& doc,
                 const std::function<tJournalLineFit(const tJournalFields&, bool fits)>& line)
{
    // Example: "hdr;1", "doc;4;…", "c;4;…", "saved;4" reads with Changed false, and the cell line
    // is told it fits; a following "c;3;…" would be told it does not.
    tJournalRead read;
    bool haveDoc = false;
    int64_t generation = -1; // of the document read; lines of another do not fit it
    bool first = true;
    tJournalFields f;
    f.reserve(kMostFields);
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        // A last line without '\n' is still read; a trailing '\n' leaves no empty line after it,
        // because p then equals end.
        const char* feed = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* stop = feed ? feed : end;
        const bool firstLine = first;
        first = false;
        // Every line needs a tag and at least one more field.
        bool sound = Fields(p, stop, f) && f.size() >= 2;
        p = feed ? feed + 1 : end;
        int64_t lineGeneration = -1;
        if (sound && f[0].Is(headerTag)) {
            int64_t version = 0;
            // The header counts only as the first line, with exactly two fields and a version of
            // at least 1. A version above format drops everything read so far.
            sound = firstLine && f.size() == 2 && ParseJournalInt(f[1], 1, INT32_MAX, version);
            if (sound && version > format) {
                read = tJournalRead();
                read.Newer = true;
                return read;
            }
        } else if (sound && !ParseJournalInt(f[1], 0, INT32_MAX, lineGeneration)) {
            sound = false;
        } else if (sound && f[0].Is(kDocTag)) {
            // Only a sound "doc" line moves generation, so later lines fit only the last readable
            // document. Even a refused one sets Changed, because it came after any save mark.
            sound = f.size() == 3 && doc(f[2]);
            if (sound) {
                haveDoc = true;
                generation = lineGeneration;
            }
            read.Changed = true;
        } else if (sound && f[0].Is(kSavedTag)) {
            // Whatever came before was saved, even what could not be read here.
            sound = f.size() == 2;
            // The mark's own generation is not compared; any well-formed mark clears Changed.
            if (sound) read.Changed = false;
        } else if (sound) {
            const tJournalLineFit fit = line(f, haveDoc && lineGeneration == generation);
            sound = fit == tJournalLineFit::Sound;
            // Unknown leaves Changed to the check below, which also counts such a line as
            // unreadable.
            if (fit != tJournalLineFit::Unknown) read.Changed = true;
        }
        if (!sound) {
            ++read.Unreadable;
            // Only an unreadable first line leaves Changed as it was; for example, a file of one
            // bad line reads as Unreadable 1, Changed false.
            read.Changed = read.Changed || !firstLine; // it may have been anything
        }
    }
    return read;
}

// ---- the file

tDocJournal::tDocJournal(const QString& path, const QByteArray& headerTag, int format,
                         QObject* parent)
    : QObject(parent), FPath(path),
      FHeader(CheckedLine(headerTag + ';' + QByteArray::number(format)))
{
    FSyncer = std::make_unique<tBackgroundSync>();
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(kRetryEveryMs);
    connect(FRetryTimer, &QTimer::timeout, this, &tDocJournal::Retry);
}

tDocJournal::~tDocJournal()
{
    // Lines already appended reach the disk before the object goes.
    Sync();
}

int tDocJournal::LeftBytes(qint64 mostBytes, QByteArray& bytes)
{
    if (FPath.isEmpty()) return -1;
    QFile file(FPath);
    if (!file.exists()) return -1;
    // Set once the file exists, even when it cannot be read, so a later rewrite or discard must
    // decide about it.
    FLeftPending = true;
    if (file.size() > mostBytes || !file.open(QIODevice::ReadOnly)) return 0;
    bytes = file.readAll();
    return 1;
}

tDocJournalState tDocJournal::Status() const
{
    if (FPath.isEmpty()) return tDocJournalState::Off;
    // Newer outranks a failing write: such a file is never written.
    if (FLeftNewer) return tDocJournalState::Newer;
    return FBroken ? tDocJournalState::Failing : tDocJournalState::Writing;
}

void tDocJournal::Sync()
{
    // With no file open there is nothing to wait for.
    if (FFile.isOpen()) ::fdatasync(FFile.handle());
}

void tDocJournal::DiscardFile()
{
    Close();
    // Resetting FSize to 0 lets the next Append accept only an empty file.
    FSaved = FSavedDue = false;
    FSize = FDocSize = 0;
    const tDocJournalState state = Status();
    // Off has no file, and a newer format's file is never removed.
    if (state == tDocJournalState::Off || state == tDocJournalState::Newer) return;
    if (FLeftPending && FLeftDamaged) {
        // On failure Fail has already started the timer, and Resumed is not sent.
        if (!SetAsideLeft()) return; // Failing: the retry sets it aside
    } else {
        QFile::remove(FPath);
        FLeftPending = false;
    }
    // A discard that worked ends a failing spell just as a retry does.
    if (FBroken) {
        FBroken = false;
        FRetryTimer->stop();
        emit Resumed();
    }
}

void tDocJournal::Retry()
{
    if (!FBroken) return;
    // The leftover must be out of the way before RewriteWanted overwrites the path. Only when both
    // succeed does the timer stop.
    if (FLeftPending && FLeftDamaged && !SetAsideLeft()) return;
    if (!RewriteWanted()) return;
    FBroken = false;
    FRetryTimer->stop();
    emit Resumed();
}

bool tDocJournal::BeginRewrite()
{
    if (FLeftPending && FLeftDamaged && !SetAsideLeft()) return false;
    // Closing makes the next Append reopen the path and check its length against the new FSize.
    Close();
    return true;
}

bool tDocJournal::WriteWhole(const QByteArray& docLine, bool saved)
{
    QByteArray bytes = FHeader + docLine;
    // The mark carries FGeneration, which Rewrite has just raised for docLine, so the mark and the
    // document share a generation.
    if (saved) bytes += DocJournalSavedLine(FGeneration);
    const tSaveOutcome outcome = ReplaceFile(FPath, bytes);
    if (!outcome) {
        // Gives the system's text when ReplaceFile reports an errno, and otherwise its failure
        // code as a number.
        Fail(outcome.SystemError ? qt_error_string(outcome.SystemError)
                                 : QStringLiteral("%1").arg(int(outcome.Failure)));
        return false;
    }
    // The whole write has replaced the leftover file, so nothing about it remains pending.
    FLeftPending = false;
    FSaved = saved;
    FSavedDue = false;
    FSize = bytes.size();
    FDocSize = docLine.size();
    return true;
}

bool tDocJournal::Append(const QByteArray& bytes)
{
    // Nothing to write succeeds without opening the file.
    if (bytes.isEmpty()) return true;
    QString reason;
    if (!FFile.isOpen()) {
        FFile.setFileName(FPath);
        // Unbuffered: every line reaches the system at once, so a killed program keeps it.
        if (FFile.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
            FSyncer->Watch(FFile.handle());
            // A line torn by a failed write goes; a file shorter than written lost lines and
            // is written anew.
            if (FFile.size() > FSize) FFile.resize(FSize);
            if (FFile.size() != FSize) {
                // A file gone meanwhile is reported as ENOENT, whose text says more than the QFile
                // error.
                reason = QFileInfo::exists(FPath) ? FFile.errorString() : qt_error_string(ENOENT);
                Close();
            }
        }
    }
    qint64 done = 0;
    if (FFile.isOpen()) {
        // A second write completes a short first one; a write of zero or less gives up at once.
        for (int round = 0; round < 2 && done < bytes.size(); ++round) {
            const qint64 n = FFile.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) break;
            done += n;
        }
    }
    if (done != bytes.size()) {
        if (reason.isEmpty()) reason = FFile.errorString();
        // Closing makes the next Append reopen and cut any torn tail back to FSize.
        Close();
        Fail(reason);
        return false;
    }
    // FSize grows only after every byte is written, so it always ends at a line boundary.
    FSize += bytes.size();
    FSyncer->Request();
    return true;
}

// A damaged file left goes under a name of its own, beside it.
bool tDocJournal::SetAsideLeft()
{
    const QFileInfo info(FPath);
    // The target is "<base>-damaged-<yyyyMMdd-HHmmss>.<suffix>", with "-2", "-3" and so on before
    // the suffix while the name is taken. baseName stops at the first dot, so "a.b.c" keeps "a"
    // and ".b.c".
    const QString base = info.dir().filePath(
        info.baseName() + QStringLiteral("-damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString suffix = QStringLiteral(".") + info.completeSuffix();
    QString target = base + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n) + suffix;
    QFile file(FPath);
    if (!file.exists()) {
        FLeftPending = false; // gone meanwhile: nothing to keep
        return true;
    }
    if (!file.rename(target)) {
        Fail(file.errorString());
        return false;
    }
    FAside = target;
    FLeftPending = false;
    return true;
}

void tDocJournal::Fail(const QString& reason)
{
    // The reason is updated on every failure, and the timer is started if it is not already
    // running; the signal goes out only on the first failure of a spell.
    FFailReason = reason;
    if (!FRetryTimer->isActive()) FRetryTimer->start();
    if (FBroken) return; // said once
    FBroken = true;
    emit Failed(reason);
}

void tDocJournal::Close()
{
    FFile.close();
    // Pairs with the Watch(handle) in Append.
    FSyncer->Watch(-1);
}
