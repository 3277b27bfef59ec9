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

    // Lists one live reading, stamped now; value already carries the weighting factor.
    void Add(float value, uint8_t unitCode, tReadingSource source = tReadingSource::Single,
             float factor = 1.0f);
    // Lists readings from the meter's memory as they are (no factor), all with the time of
    // the read-out and the bank they came from (kNoMemoryBank: the whole memory); one signal
    // for all of them.
    void AddStored(const tStoredReading* readings, int count, int bank = kNoMemoryBank);
    // Lists readings kept elsewhere (a journal) with every field they had; one signal.
    void Restore(const tMeasList& readings);
    void Clear();

signals:
    // Entries first to last (indices in the list) were appended.
    void Appended(int first, int last);
    void Cleared();

private:
    tClock& FClock;
    tMeasList FList;
    tReadingStats FStats;
};
