// Any bytes: the survey file reader either refuses them with a reason or gives a survey that
// is whole (its size within the limits, every cell's value usable and its factor positive, its
// values in the survey's unit), and saving that survey and reading it back gives the same
// survey, to the bit of every float.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tSurveyFileResult read = ReadSurveyFile(bytes);
    if (!read.Ok()) {
        if (!(read.Survey == tSurvey())) std::abort();
        return 0;
    }
    const tSurvey& s = read.Survey;
    if (!ValidCount(s.Rows()) || !ValidCount(s.Columns())) std::abort();
    if (s.CellCount() != s.Rows() * s.Columns()) std::abort();
    if (s.Current() < -1 || s.Current() >= s.CellCount()) std::abort();
    for (int i = 0; i < s.CellCount(); ++i) {
        const tSurveyCell& c = s.Cell(i);
        if (c.HasValue() && (!std::isfinite(c.Value) || c.Value < 0 || c.Unit != s.Setup().Unit))
            std::abort();
        if (c.State != tSurveyCell::tState::Empty && !(c.Factor > 0 && c.Factor <= FLT_MAX))
            std::abort();
    }
    const QByteArray saved = SurveyFileBytes(s);
    const tSurveyFileResult again = ReadSurveyFile(saved);
    if (!again.Ok() || !(again.Survey == s)) std::abort();
    for (int i = 0; i < s.CellCount(); ++i) {
        const tSurveyCell& a = s.Cell(i);
        const tSurveyCell& b = again.Survey.Cell(i);
        if (!SameBits(a.Value, b.Value) || !SameBits(a.Factor, b.Factor)) std::abort();
    }
    if (SurveyFileBytes(again.Survey) != saved) std::abort();
    return 0;
}
