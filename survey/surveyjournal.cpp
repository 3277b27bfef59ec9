#include "survey/surveyjournal.h"

#include "survey/surveyfile.h"

#include <algorithm>
#include <cstdint>

namespace {

// Files beyond this are not read (and count as damaged): a journal is written anew long
// before, so only garbage gets there.
constexpr qint64 kMostJournalBytes = qint64(256) * 1024 * 1024;
const QByteArray kHeaderTag = "quirrel2-survey-journal";
const QByteArray kCellTag = "cell";
const QByteArray kWalkTag = "walk";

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

std::optional<tSurveyDoc> ParseDoc(tJournalSpan text)
{
    const QByteArray bytes = UnpackJournalDoc(text, kMaxSurveyFileBytes);
    if (bytes.isEmpty()) return std::nullopt;
    tSurveyFileResult read = ReadSurveyFile(bytes);
    if (!read.Ok()) return std::nullopt;
    return std::move(read.Survey);
}

// A cell or walk line onto the survey of its generation; false when it does not fit it.
bool ApplyCell(const tJournalFields& f, tSurveyDoc& doc)
{
    int64_t area = 0;
    return ParseJournalGroup(f, 13, doc.AreaCount(), area) &&
           ApplyJournalCell(f, doc.EditArea(int(area)));
}

bool ApplyWalk(const tJournalFields& f, tSurveyDoc& doc)
{
    int64_t area = 0;
    return ParseJournalGroup(f, 4, doc.AreaCount(), area) &&
           ApplyJournalWalk(f, doc.EditArea(int(area)));
}

} // namespace

tSurveyJournalLeft ReadSurveyJournal(const QByteArray& bytes)
{
    tSurveyJournalLeft left;
    const tJournalRead read = ReadJournalLines(
        bytes, kHeaderTag, kSurveyJournalFormat,
        [&left](tJournalSpan packed) {
            std::optional<tSurveyDoc> doc = ParseDoc(packed);
            if (!doc) return false;
            left.Survey = std::move(doc);
            return true;
        },
        [&left](const tJournalFields& f, bool fits) {
            if (f[0].Is(kCellTag)) return JournalLineFit(fits && ApplyCell(f, *left.Survey));
            if (f[0].Is(kWalkTag)) return JournalLineFit(fits && ApplyWalk(f, *left.Survey));
            return tJournalLineFit::Unknown;
        });
    // A newer format's header is the first line: nothing else was read.
    left.Newer = read.Newer;
    left.Unreadable = read.Unreadable;
    left.Unsaved = read.Changed && left.Survey && left.Survey->AnyValue();
    return left;
}

tSurveyJournal::tSurveyJournal(const QString& path, QObject* parent)
    : tDocJournalOf(path, kHeaderTag, kSurveyJournalFormat, parent)
{
    ReadLeft(FLeft, kMostJournalBytes, &ReadSurveyJournal);
}

tSurveyJournalState tSurveyJournal::State() const
{
    return tSurveyJournalState(int(Status()));
}

QByteArray tSurveyJournal::DocLine(const tSurveyDoc& doc, int generation) const
{
    return JournalDocLine(generation, SurveyFileBytes(doc));
}

// A reading changes a cell or two: only they are compared and copied, never the survey.
bool tSurveyJournal::Changes(const tSurveyDoc& was, const tSurveyDoc& now, QByteArray& lines)
{
    FChangedCells.clear();
    if (OtherThanCells(was, now)) return false;
    for (int a = 0; a < now.AreaCount(); ++a) {
        const tSurvey& before = was.Area(a);
        const tSurvey& area = now.Area(a);
        const qsizetype start = lines.size();
        int changedCells = 0;
        for (int i = 0; i < area.CellCount(); ++i) {
            if (area.Cell(i) == before.Cell(i)) continue;
            // Many cells at once (memory readings into a large grid): the survey is shorter.
            if (++changedCells > std::max(64, area.CellCount() / 4)) return false;
            lines += JournalCellLine(kCellTag, FGeneration, a, i, area.Cell(i), area.Current());
            FChangedCells.emplace_back(a, i);
        }
        if (lines.size() == start && area.Current() != before.Current())
            lines += JournalWalkLine(kWalkTag, FGeneration, a, area.Current());
    }
    return true;
}

void tSurveyJournal::Take(tSurveyDoc& was, const tSurveyDoc& now)
{
    for (const auto& [area, index] : FChangedCells)
        was.EditArea(area).SetCell(index, now.Area(area).Cell(index));
    for (int a = 0; a < now.AreaCount(); ++a)
        was.EditArea(a).SetCurrent(now.Area(a).Current());
}
