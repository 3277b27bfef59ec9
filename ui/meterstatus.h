// The status line's texts: what the user is told about the meter and about the last memory
// operation, in the current language.
#pragma once

#include "measuring/session.h"
#include "meter/ftdi.h"

#include <QString>

struct tModelTraits;

// The meter as the last operation found it: the identified model and the port it was
// reached on ("ORBITEL 7718 C / USB an /dev/ttyUSB0"); "Kein Messgerät gefunden" when no
// converter answered or no model was identified; that the meter does not answer when the
// converter opened but no whole reply came; for a converter the user may not open, the way
// to get access; for one another program holds, that it is in use.
QString MeterStatusText(const tModelTraits* model, bool reached, bool answered,
                        tOpenFailure failure, const QString& port);

// After "Speicher auslesen": how many readings were read, that the memory was empty, or that
// the read-out failed.
QString MemoryReadStatus(int count, bool failed);
// After "Speicher löschen": cleared, or failed.
QString MemoryClearStatus(bool cleared);
// What is missing for a working meter and how to get one: no converter found, one the user
// may not open, one another program holds, a meter that does not answer; and always how to
// choose a converter or start on the built-in simulated meter. Empty when the meter answers.
QString MeterHelpText(const tMeterCondition& meter);
// The status line while continuous measuring has no meter: "... seit 14:05:09".
QString OutageText(int64_t sinceWallMs);
// The value display while there is no current reading.
QString NoCurrentReadingText();
// "Erreicht: ein Meßwert alle 3,0 s (gewählt 1 s)", in the chosen language's numbers.
QString PaceText(int achievedMs, int chosenMs);

// "Kein Messgerät gefunden", "Messgerät antwortet nicht – eingeschaltet?".
QString NoMeterText();
QString SilentMeterText();
// "Das Messgerät ist beschäftigt – bitte gleich noch einmal.": an operation refused while the
// meter answers another one.
QString MeterBusyText();
// A dump with more records than are kept: "101 von 150 Werten ausgelesen".
QString MemoryTruncatedText(int read, int sent);

// Box texts: "12Werte ausgelesen", "Meßwertspeicher leer", "Der Meßwertspeicher wurde
// gelöscht ", looked up in the messages file.
QString MemoryReadText(int count);
QString MemoryEmptyText();
QString MemoryClearedText();
