// "Speicher auslesen" and "Speicher löschen": which banks of the meter's memory are read or
// cleared, and what the user is told. The window appends the readings to its list.
#pragma once

#include "meter/meter.h"

#include <QString>
#include <functional>

// Receives the stored readings of one read-out, in the meter's order; count is 1 to 101.
// bank is the bank read (0 to 9), or kNoMemoryBank (-1) for the whole memory.
using tStoredReadingsSink =
    std::function<void(const tStoredReading* readings, int count, int bank)>;

// Ten banks: asks every bank first, then reads those that hold readings, in bank order,
// handing each bank's readings over as soon as they are read. Returns the number of readings.
// failed (when given) tells whether any exchange got no whole reply, or the converter could
// not be opened: then an empty result is not an empty memory.
int ReadMemoryBanks(tMeter& meter, const tStoredReadingsSink& bank, bool* failed = nullptr);

// The whole memory in one read-out; `readings` is called only when there is at least one.
// Returns the number of readings; failed as above.
int ReadWholeMemory(tMeter& meter, const tStoredReadingsSink& readings, bool* failed = nullptr);

// The model's memory the way it is addressed: ten banks for a model with banks, else whole.
int ReadMeterMemory(tMeter& meter, tModel model, const tStoredReadingsSink& readings);

// Ten banks: bank 0, then 1 to 9 only while every clear before succeeded. Other models: the
// whole memory at once. True when every clear that was sent succeeded.
bool ClearMeterMemory(tMeter& meter, tModel model);
