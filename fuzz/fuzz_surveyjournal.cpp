// Any bytes: the survey journal's reader never fails, and what it gives back is a survey the
// window can save and open again; a survey offered holds a reading.
#include "survey/surveyfile.h"
#include "survey/surveyjournal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tSurveyJournalLeft left = ReadSurveyJournal(bytes);
    if (left.Newer && (left.Survey || left.Unreadable != 0 || left.Unsaved)) std::abort();
    if (left.Unreadable < 0) std::abort();
    if (!left.Survey) {
        if (left.Unsaved) std::abort();
        return 0;
    }
    const tSurveyDoc& doc = *left.Survey;
    if (left.Unsaved && !doc.AnyValue()) std::abort();
    if (doc.AreaCount() < 1 || doc.AreaCount() > kMaxSurveyAreas) std::abort();
    for (const tSurvey& area : doc.Areas()) {
        if (area.Current() < -1 || area.Current() >= area.CellCount()) std::abort();
    }
    if (!ReadSurveyFile(SurveyFileBytes(doc)).Ok()) std::abort();
    return 0;
}
