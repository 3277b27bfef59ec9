// Any journal must read without a crash into sound readings: each with a known unit, source,
// bank and meter, a saved mark within the readings, names for meters that can be, and nothing
// read from a newer format. Values and factors come back as they were listed, an infinite one
// (an overflowing factor) too, so any float is sound.
#include "measuring/journal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tJournalContents left =
        ReadJournalBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const tMeasList& r = left.Readings;
    if (left.Newer && (r.Count() > 0 || left.Unreadable > 0 || !r.MeterNames().empty()))
        std::abort();
    if (r.MeterNames().size() > size_t(kMeterCount) ||
        (!r.MeterNames().empty() && r.MeterNames().back().isEmpty()))
        std::abort();
    if (left.SavedCount < 0 || left.SavedCount > r.Count() || left.Unreadable < 0) std::abort();
    for (int i = 0; i < r.Count(); ++i) {
        if (r.UnitAt(i) > 3 || int(r.SourceAt(i)) > 2 || r.BankAt(i) < -1 || r.BankAt(i) > 9 ||
            r.MeterAt(i) < 0 || r.MeterAt(i) >= kMeterCount)
            std::abort();
    }
    return 0;
}
