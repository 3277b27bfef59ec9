#include "measuring/readings.h"

#include "common/clock.h"
#include "meter/meter.h"

tReadings::tReadings(tClock& clock, QObject* parent) : QObject(parent), FClock(clock) {}

void tReadings::Add(float value, uint8_t unitCode, tReadingSource source, float factor)
{
    const int index = FList.Add(value, unitCode, FClock.WallMs(), source, kNoMemoryBank, factor);
    FStats.Add(value, unitCode);
    emit Appended(index, index);
}

void tReadings::AddStored(const tStoredReading* readings, int count, int bank)
{
    if (count <= 0) return;
    const int64_t now = FClock.WallMs();
    const int first = FList.Count();
    for (int i = 0; i < count; ++i) {
        FList.Add(readings[i].Value, readings[i].Unit, now, tReadingSource::Memory, bank);
        FStats.Add(readings[i].Value, readings[i].Unit);
    }
    emit Appended(first, FList.Count() - 1);
}

void tReadings::Restore(const tMeasList& readings)
{
    if (readings.Count() == 0) return;
    const int first = FList.Count();
    for (int i = 0; i < readings.Count(); ++i) {
        FList.Add(readings.ValueAt(i), readings.UnitAt(i), readings.StampMsAt(i),
                  readings.SourceAt(i), readings.BankAt(i), readings.FactorAt(i));
        FStats.Add(readings.ValueAt(i), readings.UnitAt(i));
    }
    emit Appended(first, FList.Count() - 1);
}

void tReadings::Clear()
{
    FList.Clear();
    FStats.Clear();
    emit Cleared();
}
