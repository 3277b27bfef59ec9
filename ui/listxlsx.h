// "Liste speichern" as a spreadsheet workbook (.xlsx): the readings as numbers and
// date-times a spreadsheet calculates with, and a sheet of where they came from and their
// figures per unit.
#pragma once

#include "common/filesave.h"
#include "common/xlsxbook.h"
#include "ui/listexport.h"

#include <QString>
#include <QStringList>
#include <functional>

class tMeasList;

// The texts of the workbook in the user's language. Made on the window's thread before the
// save, as the worker that writes the book must not ask the messages.
struct tListXlsxTexts {
    QString ReadingsSheet; // further sheets of a long list add " 2", " 3" ...
    QString RecordSheet;
    // index, date and time, UTC offset, value, unit, source, memory bank, factor
    QStringList Columns;
    QString MeterColumn; // the column after them, for a list of several meters
    QString Sources[3]; // by tReadingSource
    QString NoReading;  // the value of an entry the meter gave no reading for
    // The record: program, meter, meter version, factor, interval, interval achieved.
    QString Program, Meter, MeterVersion, Factor, Interval, Achieved;
    // unit, count, minimum, maximum, mean, standard deviation, U0, Ud
    QStringList Figures;
};

// The texts as the messages give them now.
tListXlsxTexts ListXlsxTexts();

// Writes the workbook through the safe save. Sheet 1 the readings, one a row below the
// header row that stays in view: index, local date and time (a date-time cell), UTC offset
// ("+01:00"), the value as a number with the decimals the reading table shows, unit, source,
// bank, factor; for a list of several meters (tMeasList::SeveralMeters) also the meter
// (ListMeterText), as the last column. A list longer than a sheet holds goes on in further sheets
// of the same columns (sheetRows: the rows a sheet holds, its header included; smaller in tests).
// Then the record (as the CSV file's comment lines tell it) and the figures per unit the window
// shows. progress gets the readings written so far now and then and returns false to stop
// the save (tSaveFailure::Cancelled, the old file untouched). Runs on any thread; the list
// must not change meanwhile. tempFolder: where the book is made (empty: the system's).
tSaveOutcome WriteListXlsx(const QString& path, const tMeasList& list, const tCsvContext& context,
                           const tListXlsxTexts& texts,
                           const std::function<bool(int rows)>& progress = {},
                           int sheetRows = kXlsxSheetRows, const QString& tempFolder = {});

// How the reading table shows a value: tXlsxSheet's decimals for its cell.
int ShownValueDecimals(float value);
