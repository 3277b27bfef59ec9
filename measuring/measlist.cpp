/*
 * Keeps the reading list as five parallel arrays that every Add appends to together and Clear
 * empties together, so that one index is valid in all of them at once. Source and bank share one
 * byte per reading. The weighting factor is stored only where it changes, as runs of (first index,
 * factor) sorted by index and searched by binary search. Meter names live apart from the readings
 * and survive Clear.
 */
#include "measuring/measlist.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
uint8_t Origin(tReadingSource source, int bank)
{
    // Source goes into the high nibble and the bank into the low one; any bank outside 0 to 9
    // becomes 15, which BankAt reads back as kNoMemoryBank. Memory (2) with bank 3 gives 0x23;
    // Continuous (1) with bank -1 gives 0x1F.
    const int kept = bank >= 0 && bank <= 9 ? bank : 0x0F;
    return uint8_t((uint8_t(source) & 0x0F) << 4 | kept);
}
} // namespace

int tMeasList::Add(const tMeasRec& rec)
{
    // An invalid stamp is stored as kNoStampMs, which Get turns back into a null QDateTime.
    return Add(rec.Value, rec.UnitCode,
               rec.Stamp.isValid() ? rec.Stamp.toMSecsSinceEpoch() : kNoStampMs, rec.Source,
               rec.Bank, rec.Factor, rec.Meter);
}

void tMeasList::Clear()
{
    // Give the memory back: a cleared day-long list should not keep its megabytes.
    std::vector<float>().swap(FValues);
    std::vector<uint8_t>().swap(FUnits);
    std::vector<int64_t>().swap(FStamps);
    std::vector<uint8_t>().swap(FOrigins);
    std::vector<uint8_t>().swap(FMeters);
    // Once set, the flag stays until Clear, so SeveralMeters answers without scanning FMeters.
    FOtherMeterReading = false;
    FFactorRuns.clear();
    ++FGeneration;
}

int tMeasList::Add(float value, uint8_t unitCode, int64_t stampMs, tReadingSource source, int bank,
                   float factor, uint8_t meter)
{
    FValues.push_back(value);
    FUnits.push_back(unitCode);
    FStamps.push_back(stampMs);
    FOrigins.push_back(Origin(source, bank));
    FMeters.push_back(meter);
    if (meter != 0) FOtherMeterReading = true;
    // KeepFactor takes the new index from Count() - 1, so it must come after the pushes.
    KeepFactor(factor);
    return Count() - 1;
}

tMeasRec tMeasList::Get(int index) const
{
    tMeasRec rec;
    // Out of range, the record keeps its defaults: meter 0, factor 1, source Single and no bank.
    if (index < 0 || index >= Count()) return rec;
    rec.Value = FValues[size_t(index)];
    rec.UnitCode = FUnits[size_t(index)];
    if (FStamps[size_t(index)] != kNoStampMs)
        rec.Stamp = QDateTime::fromMSecsSinceEpoch(FStamps[size_t(index)]);
    rec.Source = SourceAt(index);
    rec.Bank = BankAt(index);
    rec.Factor = FactorAt(index);
    rec.Meter = FMeters[size_t(index)];
    return rec;
}

void tMeasList::SetMeterName(int meter, const QString& name)
{
    if (meter < 0 || meter >= kMeterCount) return;
    if (size_t(meter) >= FMeterNames.size()) {
        // Forgetting a name beyond the stored ones changes nothing. A name for meter 5 while two
        // are stored grows the vector to six, with empty names at 2 to 4.
        if (name.isEmpty()) return;
        FMeterNames.resize(size_t(meter) + 1);
    }
    // Emptying the last name trims every empty name before it as well: {"A", "", "C"} with meter 2
    // emptied leaves {"A"}.
    FMeterNames[size_t(meter)] = name;
    // The names end with the highest named meter.
    while (!FMeterNames.empty() && FMeterNames.back().isEmpty())
        FMeterNames.pop_back();
}

QString tMeasList::MeterName(int meter) const
{
    return meter >= 0 && size_t(meter) < FMeterNames.size() ? FMeterNames[size_t(meter)]
                                                            : QString();
}

bool tMeasList::SeveralMeters() const
{
    // The names end with a named meter: more than one entry means one beyond the first.
    return FOtherMeterReading || FMeterNames.size() > 1;
}

// Called after the entry was appended: the newest index is Count() - 1.
void tMeasList::KeepFactor(float factor)
{
    // A run starts only when the factor differs from the last run's: factors 1, 1, 2, 2, 1 give
    // runs (0, 1), (2, 2), (4, 1).
    if (FFactorRuns.empty() || FFactorRuns.back().second != factor)
        FFactorRuns.emplace_back(Count() - 1, factor);
}

std::vector<std::pair<int, float>>::const_iterator tMeasList::RunAfter(int index) const
{
    // upper_bound finds the first run that begins after index.
    return std::upper_bound(FFactorRuns.begin(), FFactorRuns.end(), index,
                            [](int i, const std::pair<int, float>& run) { return i < run.first; });
}

float tMeasList::FactorAt(int index) const
{
    const auto after = RunAfter(index);
    // With runs (0, 1), (2, 2), (4, 1), index 3 finds (4, 1), so its run is (2, 2) and the factor
    // 2. Only an empty run list gives 1.
    return after == FFactorRuns.begin() ? 1.0f : std::prev(after)->second;
}

int tMeasList::FactorRunEnd(int index) const
{
    const auto after = RunAfter(index);
    // With the same runs, index 3 gives 4; an index in the last run gives Count().
    return after == FFactorRuns.end() ? Count() : after->first;
}
