// The survey's files: the ".q2survey" file (JSON, every field named, a format version) that
// saves and opens a survey with its record and areas, and the CSV export of its values.
// Files of format 1 (one grid, no record) still open, as a survey of one general area.
//
// The reader is a plain function on bytes: it takes nothing on trust (types, ranges, the
// cells against the grid) and gives either a whole survey or the reason it refused one, so
// that a window that opens a bad file changes nothing.
#pragma once

#include "common/csvfields.h"
#include "survey/surveydoc.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

constexpr int kSurveyFileVersion = 2;
// A 50 × 50 area takes about half a megabyte, with its daylight pass one; sixteen of them
// are the most a survey holds.
constexpr qsizetype kMaxSurveyFileBytes = 20 * 1024 * 1024;

enum class tSurveyFileError {
    None,
    TooLarge,     // more than kMaxSurveyFileBytes
    NotJson,      // no JSON object at all
    NotSurvey,    // JSON, but not marked as a survey
    NewerVersion, // a format version this program does not know yet
    MissingField,
    WrongType,
    BadValue,     // the right type, but outside what a survey can hold
    GridMismatch  // a cell outside the grid, twice, or in another unit than the survey
};

struct tSurveyFileResult {
    tSurveyFileError Error = tSurveyFileError::None;
    QString Field;   // the field at fault, e.g. "areas[0].cells[3].value"; the version for
                     // NewerVersion
    tSurveyDoc Survey; // valid only without an error
    int Version = 0;   // the format the file was written in
    bool Ok() const { return Error == tSurveyFileError::None; }
};

// Every value and factor is written as the shortest text that reads back to the same float
// (the float maximum as 3.4028235e+38), and the reader takes every number that rounds to a
// finite float. JSON has no infinity and no negative zero: a cell whose value is not finite
// (or that the reader would refuse otherwise) is saved as an overload, and -0 as 0.
QByteArray SurveyFileBytes(const tSurveyDoc& survey);
// A cell as the file holds it: a reading or factor the reader would refuse becomes an overload.
tSurveyCell SavableCell(const tSurveyCell& cell);
tSurveyFileResult ReadSurveyFile(const QByteArray& bytes);

// For files that hold a survey's record or a grid inside their own (the emergency-lighting
// file): the objects the survey file writes for them, and their readers, which take as little
// on trust and name the field at fault under path in fault (Error and Field).
QJsonObject SurveyRecordJson(const tSurveyRecord& record);
QJsonObject SurveyAreaJson(const tSurvey& area);
bool ReadSurveyRecordJson(const QJsonObject& o, const QString& path, tSurveyRecord& record,
                          tSurveyFileResult& fault);
bool ReadSurveyAreaJson(const QJsonObject& o, const QString& path, tSurvey& area,
                        tSurveyFileResult& fault);

// Unit names of the files: "lx", "fc", "cd/m²", "fL"; empty for an unknown code.
QString SurveyUnitName(uint8_t unitCode);
std::optional<uint8_t> SurveyUnitCode(const QString& name);

// "row;col;x_m;y_m;value;unit;date_time;utc_offset;area;lit;dark", its separator and decimal
// sign the style's (named in comment lines), the date and time as SheetDateTime writes them:
// one line per cell holding a value, area
// by area, row by row, rows and columns counted from 1, x and y the cell centre in metres from
// the area's corner (its wall, when a band is left out). `value` is what the figures count
// with (lit minus dark with the daylight pass), `lit` and `dark` the two readings. Comment
// lines ("# ") come first: the record, then per area its set-up, figures and verdicts.
QByteArray SurveyCsvBytes(const tSurveyDoc& survey, const tCsvStyle& style);
// The centre of cell `index` (0-based) along an axis of the given spacing, in metres, as the
// CSV file gives it: to the decimals the spacing has plus one, so that a spacing of 1.2 gives
// 1.8, not the binary 1.7999999999999998 of the product.
double CellCentreM(int index, double spacing);
