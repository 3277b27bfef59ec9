// Any bytes: the emergency-lighting journal's reader never fails, and what it gives back is a
// record the window can save and open again, with as many readings as it says; a record
// offered holds a reading.
#include "survey/emergencyfile.h"
#include "survey/emergencyjournal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tEmergencyJournalLeft left = ReadEmergencyJournal(bytes);
    if (left.Newer && (left.Doc || left.Unreadable != 0 || left.Unsaved)) std::abort();
    if (left.Unreadable < 0) std::abort();
    if (!left.Doc) {
        if (left.Unsaved || left.Readings != 0) std::abort();
        return 0;
    }
    const tEmergencyDoc& doc = *left.Doc;
    if (left.Unsaved && left.Readings == 0) std::abort();
    int readings = 0;
    for (const tEmergencyCheck& c : doc.Checks) {
        if (c.Points.Current() < -1 || c.Points.Current() >= c.Points.CellCount()) std::abort();
        for (int i = 0; i < c.Points.CellCount(); ++i)
            readings += c.Points.Cell(i).State != tSurveyCell::tState::Empty;
        readings += int(c.Series.size());
    }
    if (readings != left.Readings) std::abort();
    const tEmergencyFileResult again = ReadEmergencyFile(EmergencyFileBytes(doc));
    if (!again.Ok() || !SameEmergencyDoc(again.Doc, doc)) std::abort();
    return 0;
}
