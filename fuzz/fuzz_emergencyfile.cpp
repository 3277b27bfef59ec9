// Any bytes: the emergency-lighting file reader either refuses them with a reason (and gives
// an empty record) or gives a record that is whole (each check within the limits, its grid
// sound, every timed reading usable), whose figures, verdicts and CSV can be worked out, and
// saving that record and reading it back gives the same record, to the bit of every float.
#include "survey/emergencyfile.h"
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

void CheckCheck(const tEmergencyCheck& c)
{
    if (!EmergencyLimitsValid(c.Limits)) std::abort();
    if (!ValidAreaSide(c.LengthM) || !ValidAreaSide(c.WidthM) || !ValidSpacing(c.SpacingM))
        std::abort();
    if (c.NormalLux && !(*c.NormalLux > 0 && std::isfinite(*c.NormalLux))) std::abort();
    if (!(c.RequiredLux > 0 && std::isfinite(c.RequiredLux))) std::abort();
    if (c.IntervalMs < 0) std::abort();
    const tSurvey& p = c.Points;
    if (!ValidCount(p.Rows()) || !ValidCount(p.Columns())) std::abort();
    if (p.CellCount() != p.Rows() * p.Columns()) std::abort();
    if (p.Current() < -1 || p.Current() >= p.CellCount()) std::abort();
    for (int i = 0; i < p.CellCount(); ++i)
        if (!(SavableCell(p.Cell(i)) == p.Cell(i))) std::abort();
    if (int(c.Series.size()) > kMaxTimedReadings) std::abort();
    for (const tTimedReading& r : c.Series)
        if (!(SavableReading(r) == r)) std::abort();
    // The figures of whatever the file holds.
    const tEmergencyFigures f = EmergencyFigures(c);
    if (f.Measured > f.Total) std::abort();
    SwitchOver(c);
    const int64_t now = c.Series.empty() ? c.StartMs : c.Series.back().StampMs;
    const tDurationResult d = Duration(c, now);
    if (!(d.Progress >= 0 && d.Progress <= 1)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tEmergencyFileResult read = ReadEmergencyFile(bytes);
    if (!read.Ok()) {
        if (!SameEmergencyDoc(read.Doc, tEmergencyDoc())) std::abort();
        return 0;
    }
    const tEmergencyDoc& doc = read.Doc;
    if (int(doc.Checks.size()) > kMaxEmergencyChecks) std::abort();
    for (const tEmergencyCheck& c : doc.Checks)
        CheckCheck(c);
    EmergencyCsvBytes(doc, tCsvStyle{';', ','});
    const QByteArray saved = EmergencyFileBytes(doc);
    const tEmergencyFileResult again = ReadEmergencyFile(saved);
    if (!again.Ok() || !SameEmergencyDoc(again.Doc, doc)) std::abort();
    for (size_t k = 0; k < doc.Checks.size(); ++k) {
        const tEmergencyCheck& x = doc.Checks[k];
        const tEmergencyCheck& y = again.Doc.Checks[k];
        for (size_t i = 0; i < x.Series.size(); ++i)
            if (!SameBits(x.Series[i].Value, y.Series[i].Value)) std::abort();
        for (int i = 0; i < x.Points.CellCount(); ++i)
            if (!SameBits(x.Points.Cell(i).Value, y.Points.Cell(i).Value) ||
                !SameBits(x.Points.Cell(i).Factor, y.Points.Cell(i).Factor))
                std::abort();
    }
    if (EmergencyFileBytes(again.Doc) != saved) std::abort();
    return 0;
}
