// The reading list: every reading the window takes or reads from the meter's memory, in the
// order it was listed.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// Where a listed reading came from.
enum class tReadingSource : uint8_t {
    Single = 0,     // "Meßwert anzeigen"
    Continuous = 1, // a timer reading
    Memory = 2,     // read from the meter's memory
};

// A memory reading that came from the whole memory, not from one bank; also every live one.
constexpr int kNoMemoryBank = -1;

// The stamp of a reading listed without one.
constexpr int64_t kNoStampMs = std::numeric_limits<int64_t>::min();

struct tMeasRec {
    float Value = 0;      // in the unit of UnitCode
    uint8_t UnitCode = 0; // 0 lx, 1 fc, 2 cd/m², 3 fL
    QDateTime Stamp;      // local date and time of listing, to the millisecond
    tReadingSource Source = tReadingSource::Single;
    int Bank = kNoMemoryBank; // 0 to 9 for a memory reading from one bank
    float Factor = 1.0f;      // the weighting factor Value carries (1 for memory readings)
    uint8_t Meter = 0;        // which meter took it; 0 the first (and only one, mostly)
};

// The meters a list can tell apart: a meter index is one byte.
constexpr int kMeterCount = 256;

// A day of readings at half a second is 172,800 entries, so the fields are kept in five
// packed arrays (15 bytes a reading) instead of a list of records.
//
// Readings of several meters measuring side by side go into one list, each entry carrying
// the index of the meter that took it. An index stands for one meter for as long as the list
// keeps its names: a meter that takes the place of another gets an index of its own, so that
// the readings before it keep the name of the meter that took them.
class tMeasList {
public:
    // Appends a copy; returns its index.
    int Add(const tMeasRec& rec);
    // The same with the stamp in milliseconds since the epoch. A bank outside 0 to 9 is
    // kept as none.
    int Add(float value, uint8_t unitCode, int64_t stampMs,
            tReadingSource source = tReadingSource::Single, int bank = kNoMemoryBank,
            float factor = 1.0f, uint8_t meter = 0);
    // Empties the readings; the meters' names stay, as the meters are still there.
    void Clear();
    int Count() const { return int(FValues.size()); }
    // A copy of entry index; past the end (or before the start) a record of zeros: value 0,
    // unit code 0 and a null stamp.
    tMeasRec Get(int index) const;

    // Cheap single-field reads for the table and the chart; index must be in range.
    float ValueAt(int index) const { return FValues[size_t(index)]; }
    uint8_t UnitAt(int index) const { return FUnits[size_t(index)]; }
    int64_t StampMsAt(int index) const { return FStamps[size_t(index)]; }
    tReadingSource SourceAt(int index) const
    {
        return tReadingSource(FOrigins[size_t(index)] >> 4);
    }
    // Source and bank in one byte, equal for equal source and bank.
    uint8_t OriginAt(int index) const { return FOrigins[size_t(index)]; }
    int BankAt(int index) const
    {
        const int bank = FOrigins[size_t(index)] & 0x0F;
        return bank == 0x0F ? kNoMemoryBank : bank;
    }

    // The weighting factor entry index carries; in range.
    float FactorAt(int index) const;
    // The end of the run of equal factors that holds entry index: the first entry whose factor
    // may differ (Count() at most), so that a writer looks the factor up once per run.
    int FactorRunEnd(int index) const;

    // The meter that took entry index; in range.
    int MeterAt(int index) const { return FMeters[size_t(index)]; }

    // The name a person reads for a meter, e.g. "ORBITEL 7718 C, serial FT12AB"; empty when
    // unknown or for an index outside 0 to kMeterCount - 1. An empty name forgets the meter's.
    void SetMeterName(int meter, const QString& name);
    QString MeterName(int meter) const;
    // The names by meter index, as far as the highest named meter (empty where unknown).
    const std::vector<QString>& MeterNames() const { return FMeterNames; }
    // Whether the list holds or expects readings of more than one meter: a meter other than
    // the first has a name, or took a reading. A list of one meter is written out as it
    // always was, without a column of meters.
    bool SeveralMeters() const;

    // Changes at every Clear, so that a view that follows the list incrementally can tell a
    // list that was emptied and refilled from one that only grew.
    uint32_t Generation() const { return FGeneration; }

private:
    void KeepFactor(float factor);
    // The first run of factors that begins after entry index.
    std::vector<std::pair<int, float>>::const_iterator RunAfter(int index) const;

    std::vector<float> FValues;
    std::vector<uint8_t> FUnits;
    std::vector<int64_t> FStamps; // milliseconds since the epoch, or kNoStampMs
    std::vector<uint8_t> FOrigins; // source in the high nibble, bank (15: none) in the low
    std::vector<uint8_t> FMeters; // the meter that took each entry
    bool FOtherMeterReading = false; // an entry of a meter other than the first
    std::vector<QString> FMeterNames;
    // The factor changes seldom: one entry (first index, factor) per run of equal factors
    // instead of four bytes a reading.
    std::vector<std::pair<int, float>> FFactorRuns;
    uint32_t FGeneration = 0;
};
