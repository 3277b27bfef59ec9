// Any bytes: the survey file reader either refuses them with a reason or gives a survey that
// is whole (one to sixteen areas, each within the limits, every cell's readings usable and its
// factor positive, its values in the survey's unit), and saving that survey and reading it
// back gives the same survey, to the bit of every float.
#include "survey/surveyfile.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

namespace {

void CheckArea(const tSurvey& s)
{
    if (!ValidCount(s.Rows()) || !ValidCount(s.Columns())) std::abort();
    if (s.CellCount() != s.Rows() * s.Columns()) std::abort();
    if (s.Current() < -1 || s.Current() >= s.CellCount()) std::abort();
    for (int i = 0; i < s.CellCount(); ++i) {
        const tSurveyCell& c = s.Cell(i);
        if (c.HasValue() && (!std::isfinite(c.Value) || c.Value < 0 || c.Unit != s.Setup().Unit))
            std::abort();
        if (c.HasDark() && (!std::isfinite(c.DarkValue) || c.DarkValue < 0)) std::abort();
        if (!(c.Factor > 0 && c.Factor <= FLT_MAX)) std::abort();
        const std::optional<double> e = s.Effective(i);
        if (e && !(std::isfinite(*e) && *e >= 0)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tSurveyFileResult read = ReadSurveyFile(bytes);
    if (!read.Ok()) {
        if (!(read.Survey == tSurveyDoc())) std::abort();
        return 0;
    }
    const tSurveyDoc& doc = read.Survey;
    if (doc.AreaCount() < 1 || doc.AreaCount() > kMaxSurveyAreas) std::abort();
    if (doc.Active() < 0 || doc.Active() >= doc.AreaCount()) std::abort();
    for (const tSurvey& area : doc.Areas()) CheckArea(area);
    const QByteArray saved = SurveyFileBytes(doc);
    const tSurveyFileResult again = ReadSurveyFile(saved);
    if (!again.Ok() || !(again.Survey == doc)) std::abort();
    for (int a = 0; a < doc.AreaCount(); ++a) {
        for (int i = 0; i < doc.Area(a).CellCount(); ++i) {
            const tSurveyCell& x = doc.Area(a).Cell(i);
            const tSurveyCell& y = again.Survey.Area(a).Cell(i);
            if (!SameBits(x.Value, y.Value) || !SameBits(x.Factor, y.Factor) ||
                !SameBits(x.DarkValue, y.DarkValue))
                std::abort();
        }
    }
    if (SurveyFileBytes(again.Survey) != saved) std::abort();
    return 0;
}
