#include "survey/emergencyjournal.h"

#include "common/filesave.h"
#include "common/journalline.h"
#include "survey/emergencyfile.h"
#include "survey/surveyfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kRetryEveryMs = 5000;
// Files beyond this are not read (and count as damaged): a journal is written anew long
// before, so only garbage gets there.
constexpr qint64 kMostJournalBytes = qint64(512) * 1024 * 1024;
// The file is written anew (one "doc" line) once the lines since grow beyond the record.
constexpr qint64 kGrowthAllowance = 1024 * 1024;
const QByteArray kHeaderTag = "quirrel2-emergency-journal";
const QByteArray kDocTag = "doc";
const QByteArray kPointTag = "point";
const QByteArray kWalkTag = "walk";
const QByteArray kReadingTag = "reading";
const QByteArray kSavedTag = "saved";

QByteArray FloatText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text));
}

QByteArray HeaderLine()
{
    return CheckedLine(kHeaderTag + ';' + QByteArray::number(kEmergencyJournalFormat));
}

QByteArray DocLine(const tEmergencyDoc& doc, int generation)
{
    return CheckedLine(kDocTag + ';' + QByteArray::number(generation) + ';' +
                       qCompress(EmergencyFileBytes(doc), 1).toBase64());
}

QByteArray PointLine(int generation, int check, int index, const tSurveyCell& cell, int current)
{
    const tSurveyCell c = SavableCell(cell);
    QByteArray line = kPointTag;
    line.reserve(112);
    const auto add = [&line](const QByteArray& field) {
        line += ';';
        line += field;
    };
    add(QByteArray::number(generation));
    add(QByteArray::number(check));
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

QByteArray WalkLine(int generation, int check, int current)
{
    return CheckedLine(kWalkTag + ';' + QByteArray::number(generation) + ';' +
                       QByteArray::number(check) + ';' + QByteArray::number(current));
}

QByteArray ReadingLine(int generation, int check, const tTimedReading& reading)
{
    const tTimedReading r = SavableReading(reading);
    QByteArray line = kReadingTag;
    line.reserve(64);
    line += ';';
    line += QByteArray::number(generation);
    line += ';';
    line += QByteArray::number(check);
    line += ';';
    line += QByteArray::number(qlonglong(r.StampMs));
    line += ';';
    line += FloatText(r.Value);
    line += ';';
    line += QByteArray::number(r.Unit);
    line += r.Overload ? ";1" : ";0";
    return CheckedLine(line);
}

QByteArray SavedLine(int generation)
{
    return CheckedLine(kSavedTag + ';' + QByteArray::number(generation));
}

// The check's set-up: everything but its points' readings, the walk and its series.
bool SameSetup(const tEmergencyCheck& a, const tEmergencyCheck& b)
{
    return a.Kind == b.Kind && a.Name == b.Name && a.Limits == b.Limits && a.LengthM == b.LengthM &&
           a.WidthM == b.WidthM && a.SpacingM == b.SpacingM && a.BandPairs == b.BandPairs &&
           a.NormalLux == b.NormalLux && a.Points.Setup() == b.Points.Setup() &&
           a.Points.Pass() == b.Points.Pass() && a.Points.CellCount() == b.Points.CellCount() &&
           a.MarkMs == b.MarkMs && a.StartMs == b.StartMs && a.IntervalMs == b.IntervalMs &&
           a.RequiredLux == b.RequiredLux;
}

int ReadingsOf(const tEmergencyDoc& doc)
{
    int n = 0;
    for (const tEmergencyCheck& c : doc.Checks) {
        for (int i = 0; i < c.Points.CellCount(); ++i)
            if (c.Points.Cell(i).State != tSurveyCell::tState::Empty) ++n;
        n += int(c.Series.size());
    }
    return n;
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
// Stamps beyond 2^53 ms would not survive the file's JSON numbers.
constexpr int64_t kMaxExactMs = int64_t(1) << 53;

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

std::optional<tEmergencyDoc> ParseDoc(tSpan text)
{
    const QByteArray packed =
        QByteArray::fromBase64(QByteArray::fromRawData(text.Begin, text.End - text.Begin));
    // qUncompress trusts the size in front; a size no record file has is refused before.
    if (packed.size() < 4) return std::nullopt;
    const auto* b = reinterpret_cast<const uchar*>(packed.constData());
    const quint32 size =
        (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    if (size == 0 || size > quint32(kMaxEmergencyFileBytes)) return std::nullopt;
    const QByteArray bytes = qUncompress(packed);
    if (bytes.isEmpty()) return std::nullopt;
    tEmergencyFileResult read = ReadEmergencyFile(bytes);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.Doc);
}

bool ParseState(tSpan text, tSurveyCell::tState& state)
{
    int64_t n = 0;
    if (!ParseInt(text, 0, 2, n)) return false;
    state = tSurveyCell::tState(n);
    return true;
}

// A point line onto the record of its generation; false when it does not fit it.
bool ApplyPoint(const std::vector<tSpan>& f, tEmergencyDoc& doc)
{
    if (f.size() != 13) return false;
    int64_t check = 0, index = 0, unit = 0, current = 0;
    tSurveyCell c;
    if (!ParseInt(f[2], 0, int64_t(doc.Checks.size()) - 1, check)) return false;
    tSurvey& points = doc.Checks[size_t(check)].Points;
    if (!ParseInt(f[3], 0, points.CellCount() - 1, index) || !ParseState(f[4], c.State) ||
        !ParseFloat(f[5], c.Value) || !ParseInt(f[6], 0, 255, unit) ||
        !ParseFloat(f[7], c.Factor) || !ParseInt(f[8], INT64_MIN, INT64_MAX, c.StampMs) ||
        !ParseState(f[9], c.DarkState) || !ParseFloat(f[10], c.DarkValue) ||
        !ParseInt(f[11], INT64_MIN, INT64_MAX, c.DarkStampMs) ||
        !ParseInt(f[12], -1, points.CellCount() - 1, current))
        return false;
    c.Unit = uint8_t(unit);
    // What the file would refuse is refused here too.
    if (SurveyUnitName(c.Unit).isEmpty()) return false;
    if (c.HasValue() && c.Unit != points.Setup().Unit) return false;
    if (!(SavableCell(c) == c)) return false;
    points.SetCell(int(index), c);
    points.SetCurrent(int(current));
    return true;
}

bool ApplyWalk(const std::vector<tSpan>& f, tEmergencyDoc& doc)
{
    if (f.size() != 4) return false;
    int64_t check = 0, current = 0;
    if (!ParseInt(f[2], 0, int64_t(doc.Checks.size()) - 1, check)) return false;
    tSurvey& points = doc.Checks[size_t(check)].Points;
    if (!ParseInt(f[3], -1, points.CellCount() - 1, current)) return false;
    points.SetCurrent(int(current));
    return true;
}

bool ApplyReading(const std::vector<tSpan>& f, tEmergencyDoc& doc)
{
    if (f.size() != 7) return false;
    int64_t check = 0, unit = 0, overload = 0;
    tTimedReading r;
    if (!ParseInt(f[2], 0, int64_t(doc.Checks.size()) - 1, check) ||
        !ParseInt(f[3], -kMaxExactMs, kMaxExactMs, r.StampMs) || !ParseFloat(f[4], r.Value) ||
        !ParseInt(f[5], 0, 255, unit) || !ParseInt(f[6], 0, 1, overload))
        return false;
    r.Unit = uint8_t(unit);
    r.Overload = overload == 1;
    std::vector<tTimedReading>& series = doc.Checks[size_t(check)].Series;
    if (!(SavableReading(r) == r) || series.size() >= size_t(kMaxTimedReadings)) return false;
    series.push_back(r);
    return true;
}

} // namespace

tEmergencyJournalLeft ReadEmergencyJournal(const QByteArray& bytes)
{
    tEmergencyJournalLeft left;
    int64_t generation = -1; // of the record read; other lines of another do not fit it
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
            if (sound && format > kEmergencyJournalFormat) {
                left = tEmergencyJournalLeft();
                left.Newer = true;
                return left;
            }
        } else if (sound && !ParseInt(f[1], 0, INT32_MAX, lineGeneration)) {
            sound = false;
        } else if (sound && f[0].Is(kDocTag)) {
            std::optional<tEmergencyDoc> doc = f.size() == 3 ? ParseDoc(f[2]) : std::nullopt;
            sound = doc.has_value();
            if (sound) {
                left.Doc = std::move(doc);
                generation = lineGeneration;
            }
            changed = true;
        } else if (sound && f[0].Is(kPointTag)) {
            sound = left.Doc && lineGeneration == generation && ApplyPoint(f, *left.Doc);
            changed = true;
        } else if (sound && f[0].Is(kWalkTag)) {
            sound = left.Doc && lineGeneration == generation && ApplyWalk(f, *left.Doc);
            changed = true;
        } else if (sound && f[0].Is(kReadingTag)) {
            sound = left.Doc && lineGeneration == generation && ApplyReading(f, *left.Doc);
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
    left.Readings = left.Doc ? ReadingsOf(*left.Doc) : 0;
    left.Unsaved = changed && left.Readings > 0;
    return left;
}

tEmergencyJournal::tEmergencyJournal(const QString& path, QObject* parent)
    : QObject(parent), FPath(path)
{
    FSyncer = std::make_unique<tBackgroundSync>();
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(kRetryEveryMs);
    connect(FRetryTimer, &QTimer::timeout, this, &tEmergencyJournal::Retry);
    if (FPath.isEmpty()) return;
    QFile file(FPath);
    if (!file.exists()) return;
    FLeftPending = true;
    if (file.size() > kMostJournalBytes) {
        FLeft.Unreadable = 1;
        return;
    }
    if (file.open(QIODevice::ReadOnly)) {
        FLeft = ReadEmergencyJournal(file.readAll());
    } else {
        FLeft.Unreadable = 1; // there, but not readable: never written over
    }
}

tEmergencyJournal::~tEmergencyJournal()
{
    Sync();
}

tEmergencyJournalState tEmergencyJournal::State() const
{
    if (FPath.isEmpty()) return tEmergencyJournalState::Off;
    if (FLeft.Newer) return tEmergencyJournalState::Newer;
    return FBroken ? tEmergencyJournalState::Failing : tEmergencyJournalState::Writing;
}

void tEmergencyJournal::Follow(const tEmergencyDoc& doc)
{
    if (State() == tEmergencyJournalState::Off || State() == tEmergencyJournalState::Newer) return;
    if (FBroken) {
        // A save marked meanwhile covers the record as it was then, not this one.
        if (FWanted && !SameEmergencyDoc(*FWanted, doc)) FSavedDue = false;
        FWanted = doc;
        Retry();
        return;
    }
    if (!FWritten) {
        if (!Rewrite(doc)) FWanted = doc;
        return;
    }
    // A reading adds a point or a timed reading: only they are compared and copied, never
    // the record.
    tEmergencyDoc& was = *FWritten;
    QByteArray bytes;
    std::vector<std::pair<size_t, int>> points; // check, index
    bool whole = !(was.Record == doc.Record) || was.Checks.size() != doc.Checks.size();
    for (size_t k = 0; k < doc.Checks.size() && !whole; ++k) {
        const tEmergencyCheck& before = was.Checks[k];
        const tEmergencyCheck& now = doc.Checks[k];
        if (!SameSetup(before, now)) {
            whole = true;
            break;
        }
        const qsizetype start = bytes.size();
        int changedPoints = 0;
        for (int i = 0; i < now.Points.CellCount(); ++i) {
            if (now.Points.Cell(i) == before.Points.Cell(i)) continue;
            // Many points at once: the record is shorter.
            if (++changedPoints > std::max(64, now.Points.CellCount() / 4)) {
                whole = true;
                break;
            }
            bytes += PointLine(FGeneration, int(k), i, now.Points.Cell(i), now.Points.Current());
            points.emplace_back(k, i);
        }
        if (whole) break;
        if (bytes.size() == start && now.Points.Current() != before.Points.Current())
            bytes += WalkLine(FGeneration, int(k), now.Points.Current());
        // Readings only ever join at the end; a series cut or changed is a new run.
        const size_t had = before.Series.size();
        if (now.Series.size() < had ||
            !std::equal(before.Series.begin(), before.Series.end(), now.Series.begin())) {
            whole = true;
            break;
        }
        for (size_t r = had; r < now.Series.size(); ++r)
            bytes += ReadingLine(FGeneration, int(k), now.Series[r]);
    }
    if (!whole && bytes.isEmpty()) return; // nothing changed
    // A file that grew well beyond the record is written anew instead.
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
    for (const auto& [check, index] : points)
        was.Checks[check].Points.SetCell(index, doc.Checks[check].Points.Cell(index));
    for (size_t k = 0; k < doc.Checks.size(); ++k) {
        tEmergencyCheck& c = was.Checks[k];
        c.Points.SetCurrent(doc.Checks[k].Points.Current());
        const std::vector<tTimedReading>& series = doc.Checks[k].Series;
        c.Series.insert(c.Series.end(), series.begin() + std::ptrdiff_t(c.Series.size()),
                        series.end());
    }
}

void tEmergencyJournal::MarkSaved()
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

void tEmergencyJournal::Discard()
{
    Close();
    FWritten.reset();
    FWanted.reset();
    FSaved = FSavedDue = false;
    FSize = FDocSize = 0;
    if (State() == tEmergencyJournalState::Off || State() == tEmergencyJournalState::Newer) return;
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

void tEmergencyJournal::Sync()
{
    if (FFile.isOpen()) ::fdatasync(FFile.handle());
}

void tEmergencyJournal::Retry()
{
    if (!FBroken) return;
    if (FLeftPending && FLeft.Damaged() && !SetAsideLeft()) return;
    if (FWanted && !Rewrite(*FWanted)) return;
    FWanted.reset();
    FBroken = false;
    FRetryTimer->stop();
    emit Resumed();
}

// The whole record into a new file by the safe save, so that the file as it was stays whole
// until the new one is.
bool tEmergencyJournal::Rewrite(const tEmergencyDoc& doc)
{
    if (FLeftPending && FLeft.Damaged() && !SetAsideLeft()) return false;
    Close();
    const QByteArray docLine = DocLine(doc, ++FGeneration);
    QByteArray bytes = HeaderLine() + docLine;
    const bool saved = FSavedDue || (FSaved && FWritten && SameEmergencyDoc(*FWritten, doc));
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

bool tEmergencyJournal::Append(const QByteArray& bytes)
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
                reason = QFileInfo::exists(FPath) ? FFile.errorString() : qt_error_string(ENOENT);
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
bool tEmergencyJournal::SetAsideLeft()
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

void tEmergencyJournal::Fail(const QString& reason)
{
    FFailReason = reason;
    if (!FRetryTimer->isActive()) FRetryTimer->start();
    if (FBroken) return; // said once
    FBroken = true;
    emit Failed(reason);
}

void tEmergencyJournal::Close()
{
    FFile.close();
    FSyncer->Watch(-1);
}
