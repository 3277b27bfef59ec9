// Walking the meter's memory banks.
#include "measuring/memread.h"


#include <algorithm>

namespace {

bool Answered(const tMeter& meter)
{
    // An exchange counts as answered only when the converter was reached and the last reply came
    // whole.
    return meter.ConverterReached() && meter.LastReplyComplete();
}

// One read-out; the count is kept within the array whatever the meter sent.
int ReadOut(tMeter& meter, uint32_t bank, const tStoredReadingsSink& sink, bool& failed)
{
    tStoredReadings readings;
    int32_t count = 0;
    meter.ReadMemory(readings, count, bank);
    // A read-out that got no whole reply marks the whole walk as failed, but whatever count it
    // gave is still clamped and handed on.
    if (!Answered(meter)) failed = true;
    // The meter's count is not trusted: clamping keeps the sink within the array.
    count = std::clamp<int32_t>(count, 0, StoredReadingCapacity);
    // NoBank is reported to the sink as -1, so the sink sees the same bank numbering as the list.
    if (count > 0 && sink) sink(readings, count, bank == NoBank ? -1 : int(bank));
    return count;
}


bool HasBanks(tModel model)
{
    // A model without traits is treated as having no banks and is read whole.
    const tModelTraits* traits = ModelTraits(model);
    return traits && traits->HasBanks();
}

} // namespace

int ReadMemoryBanks(tMeter& meter, const tStoredReadingsSink& bank, bool* failed)
{
    bool notAnswered = false;
    bool filled[kMaxBanks] = {};
    // Every bank is asked before any is read, so failed covers the queries as well as the
    // read-outs.
    for (uint32_t n = 0; n < kMaxBanks; ++n) {
        meter.MemoryHasReadings(filled[n], n);
        if (!Answered(meter)) notAnswered = true;
    }
    int total = 0;
    for (uint32_t n = 0; n < kMaxBanks; ++n)
        if (filled[n]) total += ReadOut(meter, n, bank, notAnswered);
    if (failed) *failed = notAnswered;
    return total;
}

int ReadWholeMemory(tMeter& meter, const tStoredReadingsSink& readings, bool* failed)
{
    bool notAnswered = false;
    const int count = ReadOut(meter, NoBank, readings, notAnswered);
    if (failed) *failed = notAnswered;
    return count;
}

int ReadMeterMemory(tMeter& meter, tModel model, const tStoredReadingsSink& readings)
{
    return HasBanks(model) ? ReadMemoryBanks(meter, readings)
                                           : ReadWholeMemory(meter, readings);
}

bool ClearMeterMemory(tMeter& meter, tModel model)
{
    if (!HasBanks(model)) return meter.ClearMemory(NoBank);
    for (uint32_t n = 0; n < kMaxBanks; ++n)
        if (!meter.ClearMemory(n)) return false;
    return true;
}
