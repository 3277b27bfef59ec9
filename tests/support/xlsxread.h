// Reads a workbook (.xlsx) back for tests: what each cell holds, its type and number format,
// the sheets' names and whether their header row stays in view. Enough for the files the
// program writes; not a general reader.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct tXlsxCell {
    enum class tType { Blank, Number, String };
    tType Type = tType::Blank;
    double Number = 0;
    QString Text;
    QString FormatCode; // the cell's number format, "General" when it has none
    bool Date = false;  // the format shows a date or a time
    bool Bold = false;
};

struct tXlsxReadSheet {
    QString Name;
    QHash<QString, tXlsxCell> Cells; // by reference, "A1"
    bool HeaderFrozen = false;       // the first row stays in view, nothing else
    int LastRow = 0;                 // 1-based, of the last row with a cell; 0 when none
    // The cell at "B2"; a blank one when none.
    tXlsxCell Cell(const QString& reference) const { return Cells.value(reference); }
    // The cell at row and column, both from 1.
    tXlsxCell Cell(int row, int col) const;
};

struct tXlsxRead {
    QString Error;                // empty when the file was read
    QList<tXlsxReadSheet> Sheets; // in the workbook's order
    bool Ok() const { return Error.isEmpty(); }
    QStringList Names() const;
    // The sheet of that name; nullptr when none.
    const tXlsxReadSheet* Sheet(const QString& name) const;
};

// "A1" for row 1, column 1.
QString CellReference(int row, int col);

tXlsxRead ReadXlsx(const QByteArray& bytes);
tXlsxRead ReadXlsxFile(const QString& path);

// The files of a zip archive by name, inflated; the error in error (empty when none).
QHash<QString, QByteArray> UnzipAll(const QByteArray& zip, QString& error);
