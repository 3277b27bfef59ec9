// tReadings: the one owner of the reading list. Handlers only add and clear; the table, the
// chart and anything else that shows the list follow its signals.
#pragma once

#include "measuring/measlist.h"
#include "measuring/readingstats.h"

#include <QObject>
#include <cstdint>

class tClock;
struct tStoredReading;

class tReadings : public QObject {
    Q_OBJECT
public:
    // Readings are stamped with the clock's wall time.
    explicit tReadings(tClock& clock, QObject* parent = nullptr);

    const tMeasList& List() const { return FList; }
    int Count() const { return FList.Count(); }

    // The figures of the whole list, per unit.
    const tReadingStats& Stats() const { return FStats; }
    // The figures of each meter, per unit: for a list of several meters.
    const tMeterStats& MeterStats() const { return FMeterStats; }

    // Lists one live reading of the given meter, stamped now; value already carries the
    // weighting factor.
    void Add(float value, uint8_t unitCode, tReadingSource source = tReadingSource::Single,
             float factor = 1.0f, uint8_t meter = 0);
    // Lists readings from a meter's memory as they are (no factor), all with the time of
    // the read-out and the bank they came from (kNoMemoryBank: the whole memory); one signal
    // for all of them.
    void AddStored(const tStoredReading* readings, int count, int bank = kNoMemoryBank,
                   uint8_t meter = 0);
    // Lists readings kept elsewhere (a journal) with every field they had, their meters
    // included; one signal. Their meters' names are taken for meters this list has no name
    // for (a meter named here is one connected now).
    void Restore(const tMeasList& readings);
    // Empties the list; the meters' names stay.
    void Clear();

    // Names a meter for a person (see tMeasList::SetMeterName); said when it changed.
    void SetMeterName(int meter, const QString& name);

signals:
    // Entries first to last (indices in the list) were appended.
    void Appended(int first, int last);
    void Cleared();
    // A meter's name was set, changed or forgotten.
    void MeterNamed(int meter);

private:
    // Takes a listed reading into the figures of the list and of its meter.
    void Tally(float value, uint8_t unitCode, uint8_t meter);

    tClock& FClock;
    tMeasList FList;
    tReadingStats FStats;
    tMeterStats FMeterStats;
};
