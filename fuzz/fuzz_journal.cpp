// Any journal must read without a crash into sound readings: each finite with a known unit,
// source and bank, a saved mark within the readings, and nothing read from a newer format.
#include "measuring/journal.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tJournalContents left =
        ReadJournalBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const tMeasList& r = left.Readings;
    if (left.Newer && (r.Count() > 0 || left.Unreadable > 0)) std::abort();
    if (left.SavedCount < 0 || left.SavedCount > r.Count() || left.Unreadable < 0) std::abort();
    for (int i = 0; i < r.Count(); ++i) {
        if (!std::isfinite(r.ValueAt(i)) || !std::isfinite(r.FactorAt(i)) || r.UnitAt(i) > 3 ||
            int(r.SourceAt(i)) > 2 || r.BankAt(i) < -1 || r.BankAt(i) > 9)
            std::abort();
    }
    return 0;
}
