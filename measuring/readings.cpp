/*
 * Keeps the one reading list and its running figures in step. Add, AddStored and Restore each
 * append to the list and tally every reading into the whole-list and per-meter figures. Each then
 * emits one Appended for the new index range, so listeners see figures that already include the
 * readings. Clear empties the list and both sets of figures.
 */
#include "measuring/readings.h"

#include "common/clock.h"
#include "meter/meter.h"

tReadings::tReadings(tClock& clock, QObject* parent) : QObject(parent), FClock(clock) {}

void tReadings::Add(float value, uint8_t unitCode, tReadingSource source, float factor,
                    uint8_t meter)
{
    const int index =
        FList.Add(value, unitCode, FClock.WallMs(), source, kNoMemoryBank, factor, meter);
    Tally(value, unitCode, meter);
    emit Appended(index, index);
}

void tReadings::AddStored(const tStoredReading* readings, int count, int bank, uint8_t meter)
{
    // With no readings, nothing is listed and no signal is emitted.
    if (count <= 0) return;
    // One time stamp for the whole read-out: the list's time of reading them, not the time the
    // meter measured.
    const int64_t now = FClock.WallMs();
    const int first = FList.Count();
    for (int i = 0; i < count; ++i) {
        FList.Add(readings[i].Value, readings[i].Unit, now, tReadingSource::Memory, bank, 1.0f,
                  meter);
        Tally(readings[i].Value, readings[i].Unit, meter);
    }
    emit Appended(first, FList.Count() - 1);
}

void tReadings::Restore(const tMeasList& readings)
{
    const std::vector<QString>& names = readings.MeterNames();
    // A journal's name fills only a slot that is empty here. The names are taken even when the
    // journal holds no readings, because the early return comes after this loop.
    for (int meter = 0; meter < int(names.size()); ++meter)
        if (FList.MeterName(meter).isEmpty() && !names[size_t(meter)].isEmpty())
            SetMeterName(meter, names[size_t(meter)]);
    if (readings.Count() == 0) return;
    const int first = FList.Count();
    for (int i = 0; i < readings.Count(); ++i) {
        FList.Add(readings.ValueAt(i), readings.UnitAt(i), readings.StampMsAt(i),
                  readings.SourceAt(i), readings.BankAt(i), readings.FactorAt(i),
                  uint8_t(readings.MeterAt(i)));
        Tally(readings.ValueAt(i), readings.UnitAt(i), uint8_t(readings.MeterAt(i)));
    }
    emit Appended(first, FList.Count() - 1);
}

void tReadings::Tally(float value, uint8_t unitCode, uint8_t meter)
{
    FStats.Add(value, unitCode);
    FMeterStats.Add(value, unitCode, meter);
}

void tReadings::SetMeterName(int meter, const QString& name)
{
    // An index outside 0 .. kMeterCount - 1 or an unchanged name is ignored and emits no signal.
    if (meter < 0 || meter >= kMeterCount || FList.MeterName(meter) == name) return;
    FList.SetMeterName(meter, name);
    emit MeterNamed(meter);
}

void tReadings::Clear()
{
    FList.Clear();
    FStats.Clear();
    FMeterStats.Clear();
    emit Cleared();
}
