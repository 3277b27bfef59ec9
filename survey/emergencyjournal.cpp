/*
 * Replays and extends the emergency journal. ReadEmergencyJournal hands the file to
 * ReadJournalLines: a "doc" line gives the record through the .q2emergency reader, and point, walk
 * and reading lines are then applied onto that record. The tEmergencyJournal overrides tell the
 * common journal part how to write a whole record, how to compare two records and how to find
 * small changes. Changes fills FChangedPoints, and Take copies exactly those points, the walk
 * position and the new readings into the kept record, so Take belongs to the Changes call just
 * before it.
 */
#include "survey/emergencyjournal.h"

#include "common/journalline.h"
#include "survey/emergencyfile.h"
#include "survey/surveyfile.h"

#include <algorithm>
#include <cstdint>

namespace {

// Files beyond this are not read (and count as damaged): a journal is written anew long
// before, so only garbage gets there.
constexpr qint64 kMostJournalBytes = qint64(512) * 1024 * 1024;
// A line's first field names its kind, and the reader picks the Apply function by matching it
// against these tags.
const QByteArray kHeaderTag = "quirrel2-emergency-journal";
const QByteArray kPointTag = "point";
const QByteArray kWalkTag = "walk";
const QByteArray kReadingTag = "reading";
// Stamps beyond 2^53 ms would not survive the file's JSON numbers.
constexpr int64_t kMaxExactMs = int64_t(1) << 53;

// The reading goes through SavableReading first, because ApplyReading refuses any reading that
// SavableReading would alter; a raw infinite value would make an unreadable line.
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
    line += JournalFloatText(r.Value);
    line += ';';
    line += QByteArray::number(r.Unit);
    line += r.Overload ? ";1" : ";0";
    return CheckedLine(line);
}

// The check's set-up: everything but its points' readings, the walk and its series.
bool SameSetup(const tEmergencyCheck& a, const tEmergencyCheck& b)
{
    // Grid points are compared only by set-up, pass and count, not cell by cell. Any difference
    // here makes Changes fall back to the whole record.
    return a.Kind == b.Kind && a.Name == b.Name && a.Limits == b.Limits && a.LengthM == b.LengthM &&
           a.WidthM == b.WidthM && a.SpacingM == b.SpacingM && a.BandPairs == b.BandPairs &&
           a.NormalLux == b.NormalLux && a.Points.Setup() == b.Points.Setup() &&
           a.Points.Pass() == b.Points.Pass() && a.Points.CellCount() == b.Points.CellCount() &&
           a.MarkMs == b.MarkMs && a.StartMs == b.StartMs && a.IntervalMs == b.IntervalMs &&
           a.RequiredLux == b.RequiredLux;
}

// Filled cells plus timed readings, over all checks. For example, 3 measured points and a
// 100-reading series give 103.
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

std::optional<tEmergencyDoc> ParseDoc(tJournalSpan text)
{
    // Unpacking is capped at the file reader's own limit. An empty result counts as a refused
    // "doc" line.
    const QByteArray bytes = UnpackJournalDoc(text, kMaxEmergencyFileBytes);
    if (bytes.isEmpty()) return std::nullopt;
    tEmergencyFileResult read = ReadEmergencyFile(bytes);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.Doc);
}

// A point or walk line onto the record of its generation; false when it does not fit it.
bool ApplyPoint(const tJournalFields& f, tEmergencyDoc& doc)
{
    // 13 and 4 match the point and walk lines' fields before the check sum, as the header lists
    // them.
    int64_t check = 0;
    return ParseJournalGroup(f, 13, int64_t(doc.Checks.size()), check) &&
           ApplyJournalCell(f, doc.Checks[size_t(check)].Points);
}

bool ApplyWalk(const tJournalFields& f, tEmergencyDoc& doc)
{
    int64_t check = 0;
    return ParseJournalGroup(f, 4, int64_t(doc.Checks.size()), check) &&
           ApplyJournalWalk(f, doc.Checks[size_t(check)].Points);
}

bool ApplyReading(const tJournalFields& f, tEmergencyDoc& doc)
{
    // The check must index an existing check. The stamp must stay within JSON's exact range, and
    // the unit must fit in uint8_t.
    if (f.size() != 7) return false;
    int64_t check = 0, unit = 0, overload = 0;
    tTimedReading r;
    if (!ParseJournalInt(f[2], 0, int64_t(doc.Checks.size()) - 1, check) ||
        !ParseJournalInt(f[3], -kMaxExactMs, kMaxExactMs, r.StampMs) ||
        !ParseJournalFloat(f[4], r.Value) || !ParseJournalInt(f[5], 0, 255, unit) ||
        !ParseJournalInt(f[6], 0, 1, overload))
        return false;
    r.Unit = uint8_t(unit);
    r.Overload = overload == 1;
    std::vector<tTimedReading>& series = doc.Checks[size_t(check)].Series;
    // This refuses what the writer never writes, such as an overload with a nonzero value. It also
    // keeps the same series cap as the file reader.
    if (!(SavableReading(r) == r) || series.size() >= size_t(kMaxTimedReadings)) return false;
    series.push_back(r);
    return true;
}

} // namespace

tEmergencyJournalLeft ReadEmergencyJournal(const QByteArray& bytes)
{
    tEmergencyJournalLeft left;
    // When fits is false, the && skips the Apply call, so the line counts as not fitting and the
    // record is not touched.
    const tJournalRead read = ReadJournalLines(
        bytes, kHeaderTag, kEmergencyJournalFormat,
        [&left](tJournalSpan packed) {
            std::optional<tEmergencyDoc> doc = ParseDoc(packed);
            if (!doc) return false;
            left.Doc = std::move(doc);
            return true;
        },
        [&left](const tJournalFields& f, bool fits) {
            if (f[0].Is(kPointTag)) return JournalLineFit(fits && ApplyPoint(f, *left.Doc));
            if (f[0].Is(kWalkTag)) return JournalLineFit(fits && ApplyWalk(f, *left.Doc));
            if (f[0].Is(kReadingTag)) return JournalLineFit(fits && ApplyReading(f, *left.Doc));
            return tJournalLineFit::Unknown;
        });
    // A newer format's header is the first line: nothing else was read.
    left.Newer = read.Newer;
    left.Unreadable = read.Unreadable;
    left.Readings = left.Doc ? ReadingsOf(*left.Doc) : 0;
    // A record without any reading is never offered back, even if it changed after the last save.
    left.Unsaved = read.Changed && left.Readings > 0;
    return left;
}

tEmergencyJournal::tEmergencyJournal(const QString& path, QObject* parent)
    : tDocJournalOf(path, kHeaderTag, kEmergencyJournalFormat, parent)
{
    // The previous run's file is read once, here, and only up to kMostJournalBytes.
    ReadLeft(FLeft, kMostJournalBytes, &ReadEmergencyJournal);
}

tEmergencyJournalState tEmergencyJournal::State() const
{
    // The conversion works by position, so this enum must keep the order of the values Status
    // returns.
    return tEmergencyJournalState(int(Status()));
}

QByteArray tEmergencyJournal::DocLine(const tEmergencyDoc& doc, int generation) const
{
    return JournalDocLine(generation, EmergencyFileBytes(doc));
}

bool tEmergencyJournal::Same(const tEmergencyDoc& a, const tEmergencyDoc& b) const
{
    return SameEmergencyDoc(a, b);
}

// A reading adds a point or a timed reading: only they are compared and copied, never the
// record.
bool tEmergencyJournal::Changes(const tEmergencyDoc& was, const tEmergencyDoc& now,
                                QByteArray& lines)
{
    // This is cleared first, so that Take never replays the points of an earlier call after a
    // false return.
    FChangedPoints.clear();
    // A false return means the change is written as a whole record.
    if (!(was.Record == now.Record) || was.Checks.size() != now.Checks.size()) return false;
    for (size_t k = 0; k < now.Checks.size(); ++k) {
        const tEmergencyCheck& before = was.Checks[k];
        const tEmergencyCheck& check = now.Checks[k];
        if (!SameSetup(before, check)) return false;
        const qsizetype start = lines.size();
        int changedPoints = 0;
        for (int i = 0; i < check.Points.CellCount(); ++i) {
            if (check.Points.Cell(i) == before.Points.Cell(i)) continue;
            // Many points at once: the record is shorter.
            if (++changedPoints > std::max(64, check.Points.CellCount() / 4)) return false;
            lines += JournalCellLine(kPointTag, FGeneration, int(k), i, check.Points.Cell(i),
                                     check.Points.Current());
            FChangedPoints.emplace_back(k, i);
        }
        // A walk line is written only when no point line was, because each point line already
        // carries the current position.
        if (lines.size() == start && check.Points.Current() != before.Points.Current())
            lines += JournalWalkLine(kWalkTag, FGeneration, int(k), check.Points.Current());
        // Readings only ever join at the end; a series cut or changed is a new run.
        const size_t had = before.Series.size();
        // The size test comes first, so std::equal never reads past the end of the new series.
        if (check.Series.size() < had ||
            !std::equal(before.Series.begin(), before.Series.end(), check.Series.begin()))
            return false;
        for (size_t r = had; r < check.Series.size(); ++r)
            lines += ReadingLine(FGeneration, int(k), check.Series[r]);
    }
    return true;
}

void tEmergencyJournal::Take(tEmergencyDoc& was, const tEmergencyDoc& now)
{
    // Changes guaranteed that each new series starts with the old one, so the insert offset stays
    // within range.
    for (const auto& [check, index] : FChangedPoints)
        was.Checks[check].Points.SetCell(index, now.Checks[check].Points.Cell(index));
    for (size_t k = 0; k < now.Checks.size(); ++k) {
        tEmergencyCheck& c = was.Checks[k];
        c.Points.SetCurrent(now.Checks[k].Points.Current());
        const std::vector<tTimedReading>& series = now.Checks[k].Series;
        c.Series.insert(c.Series.end(), series.begin() + std::ptrdiff_t(c.Series.size()),
                        series.end());
    }
}
