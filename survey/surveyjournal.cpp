#include "survey/surveyjournal.h"

#include "common/filesave.h"
#include "common/journalline.h"
#include "survey/surveyfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kRetryEveryMs = 5000;
// Files beyond this are not read (and count as damaged): a journal is written anew long
// before, so only garbage gets there.
constexpr qint64 kMostJournalBytes = qint64(256) * 1024 * 1024;
// The file is written anew (one "doc" line) once the lines since grow beyond the survey.
constexpr qint64 kGrowthAllowance = 1024 * 1024;
const QByteArray kHeaderTag = "quirrel2-survey-journal";
const QByteArray kDocTag = "doc";
const QByteArray kCellTag = "cell";
const QByteArray kWalkTag = "walk";
const QByteArray kSavedTag = "saved";

QByteArray FloatText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text));
}

QByteArray HeaderLine()
{
    return CheckedLine(kHeaderTag + ';' + QByteArray::number(kSurveyJournalFormat));
}

QByteArray DocLine(const tSurveyDoc& doc, int generation)
{
    // Compressed, the 50 × 50 areas' repeated field names cost little; base64 keeps the line a
    // line.
    return CheckedLine(kDocTag + ';' + QByteArray::number(generation) + ';' +
                   qCompress(SurveyFileBytes(doc), 1).toBase64());
}

QByteArray CellLine(int generation, int area, int index, const tSurveyCell& cell, int current)
{
    const tSurveyCell c = SavableCell(cell);
    QByteArray line = kCellTag;
    line.reserve(96);
    const auto add = [&line](const QByteArray& field) {
        line += ';';
        line += field;
    };
    add(QByteArray::number(generation));
    add(QByteArray::number(area));
    add(QByteArray::number(index));
    add(QByteArray::number(int(c.State)));
    add(FloatText(c.Value));
    add(QByteArray::number(c.Unit));
    add(FloatText(c.Factor));
    add(QByteArray::number(qlonglong(c.StampMs)));
    add(QByteArray::number(int(c.DarkState)));
    add(FloatText(c.DarkValue));
    add(QByteArray::number(qlonglong(c.DarkStampMs)));
    add(QByteArray::number(current));
    return CheckedLine(line);
}

QByteArray WalkLine(int generation, int area, int current)
{
    return CheckedLine(kWalkTag + ';' + QByteArray::number(generation) + ';' +
                   QByteArray::number(area) + ';' + QByteArray::number(current));
}

QByteArray SavedLine(int generation)
{
    return CheckedLine(kSavedTag + ';' + QByteArray::number(generation));
}

// Anything but the cells and the walk's position differs: the whole survey goes in.
bool OtherThanCells(const tSurveyDoc& a, const tSurveyDoc& b)
{
    if (!(a.Record == b.Record) || a.AreaCount() != b.AreaCount() || a.Active() != b.Active())
        return true;
    for (int i = 0; i < a.AreaCount(); ++i) {
        if (!(a.Area(i).Setup() == b.Area(i).Setup()) || a.Area(i).Pass() != b.Area(i).Pass() ||
            a.Area(i).CellCount() != b.Area(i).CellCount())
            return true;
    }
    return false;
}

// ---- reading

struct tSpan {
    const char* Begin = nullptr;
    const char* End = nullptr;
    bool Is(const QByteArray& text) const
    {
        return End - Begin == text.size() &&
               memcmp(Begin, text.constData(), size_t(text.size())) == 0;
    }
};

constexpr int kMostFields = 13;

bool Fields(const char* begin, const char* end, std::vector<tSpan>& fields)
{
    const char* bodyEnd = CheckedBodyEnd(begin, end);
    if (!bodyEnd) return false;
    fields.clear();
    const char* field = begin;
    for (const char* p = begin;; ++p) {
        if (p == bodyEnd || *p == ';') {
            if (int(fields.size()) == kMostFields) return false;
            fields.push_back(tSpan{field, p});
            if (p == bodyEnd) return true;
            field = p + 1;
        }
    }
}

bool ParseInt(tSpan text, int64_t lowest, int64_t highest, int64_t& value)
{
    if (text.Begin == text.End) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    return result.ec == std::errc() && result.ptr == text.End && value >= lowest &&
           value <= highest;
}

bool ParseFloat(tSpan text, float& value)
{
    if (text.Begin == text.End) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    return result.ec == std::errc() && result.ptr == text.End;
}

std::optional<tSurveyDoc> ParseDoc(tSpan text)
{
    const QByteArray packed = QByteArray::fromBase64(
        QByteArray::fromRawData(text.Begin, text.End - text.Begin));
    // qUncompress trusts the size in front; a size no survey file has is refused before.
    if (packed.size() < 4) return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(packed.constData());
    const quint32 size = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    if (size == 0 || size > quint32(kMaxSurveyFileBytes)) return std::nullopt;
    const QByteArray bytes = qUncompress(packed);
    if (bytes.isEmpty()) return std::nullopt;
    tSurveyFileResult read = ReadSurveyFile(bytes);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.Survey);
}

bool ParseState(tSpan text, tSurveyCell::tState& state)
{
    int64_t n = 0;
    if (!ParseInt(text, 0, 2, n)) return false;
    state = tSurveyCell::tState(n);
    return true;
}

// A cell line onto the survey of its generation; false when it does not fit it.
bool ApplyCell(const std::vector<tSpan>& f, tSurveyDoc& doc)
{
    if (f.size() != 13) return false;
    int64_t area = 0, index = 0, unit = 0, current = 0;
    tSurveyCell c;
    if (!ParseInt(f[2], 0, doc.AreaCount() - 1, area)) return false;
    tSurvey& survey = doc.EditArea(int(area));
    if (!ParseInt(f[3], 0, survey.CellCount() - 1, index) || !ParseState(f[4], c.State) ||
        !ParseFloat(f[5], c.Value) || !ParseInt(f[6], 0, 255, unit) ||
        !ParseFloat(f[7], c.Factor) || !ParseInt(f[8], INT64_MIN, INT64_MAX, c.StampMs) ||
        !ParseState(f[9], c.DarkState) || !ParseFloat(f[10], c.DarkValue) ||
        !ParseInt(f[11], INT64_MIN, INT64_MAX, c.DarkStampMs) ||
        !ParseInt(f[12], -1, survey.CellCount() - 1, current))
        return false;
    c.Unit = uint8_t(unit);
    // What the survey file would refuse is refused here too.
    if (SurveyUnitName(c.Unit).isEmpty()) return false;
    if (c.HasValue() && c.Unit != survey.Setup().Unit) return false;
    if (!(SavableCell(c) == c)) return false;
    survey.SetCell(int(index), c);
    survey.SetCurrent(int(current));
    return true;
}

bool ApplyWalk(const std::vector<tSpan>& f, tSurveyDoc& doc)
{
    if (f.size() != 4) return false;
    int64_t area = 0, current = 0;
    if (!ParseInt(f[2], 0, doc.AreaCount() - 1, area)) return false;
    tSurvey& survey = doc.EditArea(int(area));
    if (!ParseInt(f[3], -1, survey.CellCount() - 1, current)) return false;
    survey.SetCurrent(int(current));
    return true;
}

} // namespace

tSurveyJournalLeft ReadSurveyJournal(const QByteArray& bytes)
{
    tSurveyJournalLeft left;
    int64_t generation = -1; // of the survey read; cell lines of another do not fit it
    bool changed = false;    // since the last saved mark
    bool first = true;
    std::vector<tSpan> f;
    f.reserve(kMostFields);
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* feed = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* stop = feed ? feed : end;
        const bool firstLine = first;
        first = false;
        bool sound = Fields(p, stop, f) && f.size() >= 2;
        p = feed ? feed + 1 : end;
        int64_t lineGeneration = -1;
        if (sound && f[0].Is(kHeaderTag)) {
            int64_t format = 0;
            sound = firstLine && f.size() == 2 && ParseInt(f[1], 1, INT32_MAX, format);
            if (sound && format > kSurveyJournalFormat) {
                left = tSurveyJournalLeft();
                left.Newer = true;
                return left;
            }
        } else if (sound && !ParseInt(f[1], 0, INT32_MAX, lineGeneration)) {
            sound = false;
        } else if (sound && f[0].Is(kDocTag)) {
            std::optional<tSurveyDoc> doc = f.size() == 3 ? ParseDoc(f[2]) : std::nullopt;
            sound = doc.has_value();
            if (sound) {
                left.Survey = std::move(doc);
                generation = lineGeneration;
            }
            changed = true;
        } else if (sound && f[0].Is(kCellTag)) {
            sound = left.Survey && lineGeneration == generation && ApplyCell(f, *left.Survey);
            changed = true;
        } else if (sound && f[0].Is(kWalkTag)) {
            sound = left.Survey && lineGeneration == generation && ApplyWalk(f, *left.Survey);
            changed = true;
        } else if (sound && f[0].Is(kSavedTag)) {
            // Whatever came before was saved, even what could not be read here.
            sound = f.size() == 2;
            if (sound) changed = false;
        } else {
            sound = false;
        }
        if (!sound) {
            ++left.Unreadable;
            changed = changed || !firstLine; // it may have been anything
        }
    }
    left.Unsaved = changed && left.Survey && left.Survey->AnyValue();
    return left;
}

tSurveyJournal::tSurveyJournal(const QString& path, QObject* parent)
    : QObject(parent), FPath(path)
{
    FSyncer = std::make_unique<tBackgroundSync>();
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(kRetryEveryMs);
    connect(FRetryTimer, &QTimer::timeout, this, &tSurveyJournal::Retry);
    if (FPath.isEmpty()) return;
    QFile file(FPath);
    if (!file.exists()) return;
    FLeftPending = true;
    if (file.size() > kMostJournalBytes) {
        FLeft.Unreadable = 1;
        return;
    }
    if (file.open(QIODevice::ReadOnly)) {
        FLeft = ReadSurveyJournal(file.readAll());
    } else {
        FLeft.Unreadable = 1; // there, but not readable: never written over
    }
}

tSurveyJournal::~tSurveyJournal()
{
    Sync();
}

tSurveyJournalState tSurveyJournal::State() const
{
    if (FPath.isEmpty()) return tSurveyJournalState::Off;
    if (FLeft.Newer) return tSurveyJournalState::Newer;
    return FBroken ? tSurveyJournalState::Failing : tSurveyJournalState::Writing;
}

void tSurveyJournal::Follow(const tSurveyDoc& doc)
{
    if (State() == tSurveyJournalState::Off || State() == tSurveyJournalState::Newer) return;
    if (FBroken) {
        // A save marked meanwhile covers the survey as it was then, not this one.
        if (FWanted && !(*FWanted == doc)) FSavedDue = false;
        FWanted = doc;
        Retry();
        return;
    }
    if (!FWritten) {
        if (!Rewrite(doc)) FWanted = doc;
        return;
    }
    // A reading changes a cell or two: only they are compared and copied, never the survey.
    tSurveyDoc& was = *FWritten;
    QByteArray bytes;
    std::vector<std::pair<int, int>> cells; // area, index
    bool whole = OtherThanCells(was, doc);
    for (int a = 0; a < doc.AreaCount() && !whole; ++a) {
        const tSurvey& before = was.Area(a);
        const tSurvey& now = doc.Area(a);
        const qsizetype start = bytes.size();
        int changedCells = 0;
        for (int i = 0; i < now.CellCount(); ++i) {
            if (now.Cell(i) == before.Cell(i)) continue;
            // Many cells at once (memory readings into a large grid): the survey is shorter.
            if (++changedCells > std::max(64, now.CellCount() / 4)) {
                whole = true;
                break;
            }
            bytes += CellLine(FGeneration, a, i, now.Cell(i), now.Current());
            cells.emplace_back(a, i);
        }
        if (!whole && bytes.size() == start && now.Current() != before.Current())
            bytes += WalkLine(FGeneration, a, now.Current());
    }
    if (!whole && bytes.isEmpty()) return; // nothing changed
    // A file that grew well beyond the survey is written anew instead.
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
    for (const auto& [area, index] : cells)
        was.EditArea(area).SetCell(index, doc.Area(area).Cell(index));
    for (int a = 0; a < doc.AreaCount(); ++a) was.EditArea(a).SetCurrent(doc.Area(a).Current());
}

void tSurveyJournal::MarkSaved()
{
    if (FBroken) {
        FSavedDue = true;
        return;
    }
    if (!FWritten || FSaved) return;
    if (Append(SavedLine(FGeneration))) {
        FSaved = true;
    } else {
        FWanted = FWritten;
        FSavedDue = true;
    }
}

void tSurveyJournal::Discard()
{
    Close();
    FWritten.reset();
    FWanted.reset();
    FSaved = FSavedDue = false;
    FSize = FDocSize = 0;
    if (State() == tSurveyJournalState::Off || State() == tSurveyJournalState::Newer) return;
    if (FLeftPending && FLeft.Damaged()) {
        if (!SetAsideLeft()) return; // Failing: the retry sets it aside
    } else {
        QFile::remove(FPath);
        FLeftPending = false;
    }
    if (FBroken) {
        FBroken = false;
        FRetryTimer->stop();
        emit Resumed();
    }
}

void tSurveyJournal::Sync()
{
    if (FFile.isOpen()) ::fdatasync(FFile.handle());
}

void tSurveyJournal::Retry()
{
    if (!FBroken) return;
    if (FLeftPending && FLeft.Damaged() && !SetAsideLeft()) return;
    if (FWanted && !Rewrite(*FWanted)) return;
    FWanted.reset();
    FBroken = false;
    FRetryTimer->stop();
    emit Resumed();
}

// The whole survey into a new file by the safe save, so that the file as it was stays whole
// until the new one is.
bool tSurveyJournal::Rewrite(const tSurveyDoc& doc)
{
    if (FLeftPending && FLeft.Damaged() && !SetAsideLeft()) return false;
    Close();
    const QByteArray docLine = DocLine(doc, ++FGeneration);
    QByteArray bytes = HeaderLine() + docLine;
    const bool saved = FSavedDue || (FSaved && FWritten && *FWritten == doc);
    if (saved) bytes += SavedLine(FGeneration);
    const tSaveOutcome outcome = ReplaceFile(FPath, bytes);
    if (!outcome) {
        Fail(outcome.SystemError ? qt_error_string(outcome.SystemError)
                                 : QStringLiteral("%1").arg(int(outcome.Failure)));
        return false;
    }
    FLeftPending = false;
    FWritten = doc;
    FSaved = saved;
    FSavedDue = false;
    FSize = bytes.size();
    FDocSize = docLine.size();
    return true;
}

bool tSurveyJournal::Append(const QByteArray& bytes)
{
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
                reason = QFileInfo::exists(FPath) ? FFile.errorString()
                                                  : qt_error_string(ENOENT);
                Close();
            }
        }
    }
    qint64 done = 0;
    if (FFile.isOpen()) {
        for (int round = 0; round < 2 && done < bytes.size(); ++round) {
            const qint64 n = FFile.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) break;
            done += n;
        }
    }
    if (done != bytes.size()) {
        if (reason.isEmpty()) reason = FFile.errorString();
        Close();
        Fail(reason);
        return false;
    }
    FSize += bytes.size();
    FSyncer->Request();
    return true;
}

// A damaged file left goes under a name of its own, beside it.
bool tSurveyJournal::SetAsideLeft()
{
    const QFileInfo info(FPath);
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

void tSurveyJournal::Fail(const QString& reason)
{
    FFailReason = reason;
    if (!FRetryTimer->isActive()) FRetryTimer->start();
    if (FBroken) return; // said once
    FBroken = true;
    emit Failed(reason);
}

void tSurveyJournal::Close()
{
    FFile.close();
    FSyncer->Watch(-1);
}
