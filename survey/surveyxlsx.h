// The survey as a spreadsheet workbook (.xlsx): per area a sheet of its grid laid out as in
// the room, a sheet of every point as a list, a sheet of the figures and verdicts per area and
// the measurement record. Numbers are numbers (with the decimals the window shows), dates and
// times real date-times of the local time.
//
// The texts a person reads come in translated, looked up on the window's thread: making the
// workbook asks neither the locale nor the messages, so it may run on any thread.
#pragma once

#include "common/filesave.h"

#include <QByteArray>
#include <QString>
#include <array>

class tSurveyDoc;

struct tSurveyWorkbookTexts {
    // Sheet names. GridSheet takes the area's number (%1); the area's name follows it.
    QString GridSheet;
    QString PointsSheet;
    QString FiguresSheet;
    QString RecordSheet;
    std::array<QString, 4> Roles; // by tAreaRole

    // Below a grid: its heading (%1 the area's number, %2 how many, %3 its name), what the
    // numbers are (%1 the unit), and whether daylight was taken out.
    QString AreaHead;
    QString GridNote;
    QString DaylightSubtracted;
    QString DaylightKept;
    QString Corner;   // above the rows' y and left of the columns' x
    QString Overload; // a cell whose reading overloaded the meter

    // The list of points, column by column.
    QString Row;
    QString Column;
    QString X;
    QString Y;
    QString Value;
    QString Unit;
    QString DateTime;
    QString UtcOffset;
    QString Area;
    QString Lit;
    QString Dark;

    // The figures, column by column (Area and Unit as above).
    QString Name;
    QString Role;
    QString Measured;
    QString Total;
    QString Mean;
    QString Min;
    QString Max;
    QString U0;
    QString Ud;
    QString RequiredMean;
    QString MaintenanceFactor;
    QString JudgedAgainst;
    QString RequiredU0;
    QString MeanVerdict;
    QString U0Verdict;
    // The verdicts; Part (%1 of %2 measured) stands in for one while points are missing.
    QString Met;
    QString NotMet;
    QString Part;

    // The record, line by line.
    QString Site;
    QString Room;
    QString Client;
    QString Surveyor;
    QString Meter;
    QString MeterVersion;
    QString Serial;
    QString Calibrated;
    QString Height;
    QString Temperature;
    QString Mains;
    QString BurnIn;
    QString WarmUp;
    QString NoDaylight;
    QString Yes;
    QString No;
    QString FirstPoint;
    QString LastPoint;
    QString Notes;
};

// The rows and columns of the sheets, counted from 0, for those who read them back.
// A grid's sheet: row 0 the cells' x (from column 1), column 0 their y (from row 1), the
// cell of row r and column c at (r + 1, c + 1); the notes two rows below the grid.
// The list: a header row, then one row per cell holding a value, area by area, row by row.
// The figures: a header row, then one row per area. The record: label, value, unit (for a
// date-time its UTC offset), one line each.
constexpr int kWorkbookValueDecimals = 2; // as the window shows values and ratios

// The workbook's bytes, made in a temporary file; the outcome tells why none were made.
tSaveOutcome SurveyWorkbook(const tSurveyDoc& survey, const tSurveyWorkbookTexts& texts,
                            QByteArray& bytes);
