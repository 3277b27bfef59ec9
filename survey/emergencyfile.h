// The emergency-lighting record's files: the ".q2emergency" file (JSON, every field named, a
// format version) that saves and opens the record with its checks, and the CSV export of its
// points and readings.
//
// The reader is a plain function on bytes, as the survey file's: it takes nothing on trust
// and gives either a whole record or the reason it refused one, so that a window that opens a
// bad file changes nothing. It needs only the survey file's reader and the domain.
#pragma once

#include "common/csvfields.h"
#include "survey/emergency.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

constexpr int kEmergencyFileVersion = 1;
// A three-hour duration run at ten readings a second is some four megabytes; a record holds
// a few such runs besides its grids.
constexpr qsizetype kMaxEmergencyFileBytes = 48 * 1024 * 1024;
constexpr int kMaxEmergencyChecks = 64;
// A day at ten readings a second.
constexpr int kMaxTimedReadings = 864000;

enum class tEmergencyFileError {
    None,
    TooLarge,     // more than kMaxEmergencyFileBytes
    NotJson,      // no JSON object at all
    NotEmergency, // JSON, but not marked as an emergency-lighting record
    NewerVersion, // a format version this program does not know yet
    MissingField,
    WrongType,
    BadValue,    // the right type, but outside what a record can hold
    GridMismatch // a point outside its grid, twice, or in another unit than the grid
};

struct tEmergencyFileResult {
    tEmergencyFileError Error = tEmergencyFileError::None;
    QString Field;     // the field at fault, e.g. "checks[1].series[17].value"; the version
                       // for NewerVersion
    tEmergencyDoc Doc; // valid only without an error
    bool Ok() const { return Error == tEmergencyFileError::None; }
};

// Numbers as the survey file writes them: the shortest text that reads back to the same value.
// A timed reading is written as [time in ms since the epoch, value, unit], the value null for
// an overload, so that a long run stays small. JSON has no infinity: a reading that is not a
// finite value of 0 or more is saved as an overload (as SavableReading gives it), a grid point
// as the survey file saves a cell.
QByteArray EmergencyFileBytes(const tEmergencyDoc& doc);
tEmergencyFileResult ReadEmergencyFile(const QByteArray& bytes);
// A timed reading as the file holds it: an overload's value is 0; a value the reader would
// refuse makes an overload.
tTimedReading SavableReading(const tTimedReading& reading);

// The same record, field by field (the domain's types have no comparison of their own); the
// file's round trip and the journal's recovery are judged by it.
bool SameEmergencyCheck(const tEmergencyCheck& a, const tEmergencyCheck& b);
bool SameEmergencyDoc(const tEmergencyDoc& a, const tEmergencyDoc& b);

// The CSV export: comment lines ("# ") first, the style's, the record's, then per check its
// kind, name, limits (the preset's name), figures and verdicts; then one line per grid point
// holding a reading and per timed reading:
//   check;kind;row;col;x_m;y_m;t_s;value;unit;date_time;utc_offset
// checks counted from 1, rows and columns from 1 with x and y the point's centre in metres
// (grid checks), t_s the seconds from the mark (switch-over; empty before one is set) or from
// the run's start (duration). An overload's value is "overload". Separator and decimal sign
// are the style's, date and time as SheetDateTime writes them.
QByteArray EmergencyCsvBytes(const tEmergencyDoc& doc, const tCsvStyle& style);
