#include "measuring/measlist.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
uint8_t Origin(tReadingSource source, int bank)
{
    const int kept = bank >= 0 && bank <= 9 ? bank : 0x0F;
    return uint8_t((uint8_t(source) & 0x0F) << 4 | kept);
}
} // namespace

int tMeasList::Add(const tMeasRec& rec)
{
    FValues.push_back(rec.Value);
    FUnits.push_back(rec.UnitCode);
    FStamps.push_back(rec.Stamp.isValid() ? rec.Stamp.toMSecsSinceEpoch() : kNoStampMs);
    FOrigins.push_back(Origin(rec.Source, rec.Bank));
    KeepFactor(rec.Factor);
    return Count() - 1;
}

void tMeasList::Clear()
{
    // Give the memory back: a cleared day-long list should not keep its megabytes.
    std::vector<float>().swap(FValues);
    std::vector<uint8_t>().swap(FUnits);
    std::vector<int64_t>().swap(FStamps);
    std::vector<uint8_t>().swap(FOrigins);
    FFactorRuns.clear();
    ++FGeneration;
}

int tMeasList::Add(float value, uint8_t unitCode, int64_t stampMs, tReadingSource source,
                   int bank, float factor)
{
    FValues.push_back(value);
    FUnits.push_back(unitCode);
    FStamps.push_back(stampMs);
    FOrigins.push_back(Origin(source, bank));
    KeepFactor(factor);
    return Count() - 1;
}

tMeasRec tMeasList::Get(int index) const
{
    tMeasRec rec;
    if (index < 0 || index >= Count()) return rec;
    rec.Value = FValues[size_t(index)];
    rec.UnitCode = FUnits[size_t(index)];
    if (FStamps[size_t(index)] != kNoStampMs)
        rec.Stamp = QDateTime::fromMSecsSinceEpoch(FStamps[size_t(index)]);
    rec.Source = SourceAt(index);
    rec.Bank = BankAt(index);
    rec.Factor = FactorAt(index);
    return rec;
}

// Called after the entry was appended: the newest index is Count() - 1.
void tMeasList::KeepFactor(float factor)
{
    if (FFactorRuns.empty() || FFactorRuns.back().second != factor)
        FFactorRuns.emplace_back(Count() - 1, factor);
}

std::vector<std::pair<int, float>>::const_iterator tMeasList::RunAfter(int index) const
{
    return std::upper_bound(FFactorRuns.begin(), FFactorRuns.end(), index,
                            [](int i, const std::pair<int, float>& run) { return i < run.first; });
}

float tMeasList::FactorAt(int index) const
{
    const auto after = RunAfter(index);
    return after == FFactorRuns.begin() ? 1.0f : std::prev(after)->second;
}

int tMeasList::FactorRunEnd(int index) const
{
    const auto after = RunAfter(index);
    return after == FFactorRuns.end() ? Count() : after->first;
}
