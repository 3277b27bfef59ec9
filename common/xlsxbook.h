// A spreadsheet workbook (.xlsx) as the program writes it: sheets of numbers, texts and
// date-times, a bold header row that stays in view, written through the safe save.
//
// libxlsxwriter writes a workbook only to a named file, so the book is made in a temporary
// file of its own and its bytes then go where the user wants them through ReplaceFile's rules
// (common/filesave.h). A fault of the library on any call is kept and ends the save as a
// failure, never as a file that looks saved; no temporary file stays behind either way.
//
// One thread at a time; it may be any thread (nothing here asks the locale or the messages).
#pragma once

#include "common/csvfields.h"
#include "common/filesave.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
class QTemporaryFile;
class tXlsxBook;

// The rows a sheet holds, its header row included.
constexpr int kXlsxSheetRows = 1048576;
// The longest text a cell holds, in characters.
constexpr int kXlsxCellChars = 32767;

// One sheet of a book. Writing to a sheet that could not be made does nothing: the book
// already keeps the fault. Rows and columns count from 0. A cell left empty is one not
// written (the file has no empty cells): an empty text, a number that is not finite and
// tLocalTimes::kNoStamp leave it so.
class tXlsxSheet {
public:
    bool Valid() const { return FSheet != nullptr; }

    // Text as it is, in UTF-8; an empty text leaves the cell empty.
    void Text(int row, int col, const QString& text);
    void Text(int row, int col, const QByteArray& utf8);
    // A bold text, as the header row has.
    void Bold(int row, int col, const QString& text);
    // The texts in bold in row 0 from column 0 on, kept in view while the rows scroll.
    void Header(const QStringList& texts);
    // A number shown with that many decimals (0 to 15), or in one of the ways below. A
    // value that is not finite leaves the cell empty, as a spreadsheet cannot hold it.
    static constexpr int kGeneral = -1;    // as the spreadsheet shows any number
    static constexpr int kScientific = -2; // seven significant digits, "1.234568E+07"
    void Number(int row, int col, double value, int decimals = kGeneral);
    // The local date and time of a moment (ms since the epoch) as a date-time cell:
    // "yyyy-mm-dd hh:mm:ss.000", the spreadsheet's serial of the local time in force then
    // (days since 1899-12-30 and the fraction of the day). tLocalTimes::kNoStamp leaves the
    // cell empty.
    void DateTime(int row, int col, int64_t msSinceEpoch);
    // A day without a time, "yyyy-mm-dd"; an invalid date leaves the cell empty.
    void Date(int row, int col, const QDate& date);
    // Keeps the first row in view.
    void FreezeHeader();
    // The width of columns first to last, in characters of the default font.
    void ColumnWidth(int first, int last, double width);

private:
    friend class tXlsxBook;
    tXlsxBook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
};

class tXlsxBook {
public:
    struct tOptions {
        // Rows go to the disk as they are written, so that a sheet of a million rows needs
        // little memory; each sheet's rows must then come in order (writing to a row once
        // left is a fault). Texts are then kept in their cells (no shared table).
        bool ConstantMemory = false;
        // Where the book and the library's own temporary files are made; empty: the system's
        // folder for them.
        QString TempFolder;
    };

    tXlsxBook();
    explicit tXlsxBook(const tOptions& options);
    ~tXlsxBook();
    tXlsxBook(const tXlsxBook&) = delete;
    tXlsxBook& operator=(const tXlsxBook&) = delete;

    // No fault so far.
    bool Ok() const { return FError == 0 && FSystemError == 0; }
    // The library's words for the first fault (English), for a log; empty when none.
    QString ErrorText() const;

    // A new sheet at the end. The name is made one a spreadsheet takes: the characters it
    // refuses ([]:*?/\) become '_', apostrophes at its ends go, it is cut to 31 characters,
    // and a name already used (in any case) gets " (2)", " (3)" ... The sheet lives as long
    // as the book.
    tXlsxSheet& AddSheet(const QString& name);
    // The name AddSheet gave the sheet.
    static QString SheetName(const QString& wanted, const QStringList& taken);

    // Closes the book and gives its bytes. Once only; afterwards nothing more is written.
    tSaveOutcome Finish(QByteArray& bytes);
    // Closes the book and writes it through the safe save (ReplaceFileInPieces): on any
    // failure, or when cancelled (asked before each piece), the target stays as it was. Once
    // only.
    tSaveOutcome Save(const QString& path, const std::function<bool()>& cancelled = {});

    // The spreadsheet's serial of a local time in ms since 1970-01-01 00:00 (local).
    static double Serial(int64_t localMs) { return double(localMs) / 86400000.0 + 25569.0; }

private:
    friend class tXlsxSheet;
    // Keeps the first fault of the library (errno at that moment when it tells one).
    void Note(int error);
    lxw_format* NumberFormat(int decimals);
    // Closes the workbook into the temporary file; the outcome.
    tSaveOutcome Close();

    std::unique_ptr<QTemporaryFile> FFile;
    QByteArray FTempFolder; // the library keeps a pointer to it
    lxw_workbook* FBook = nullptr;
    lxw_format* FBold = nullptr;
    lxw_format* FDateTime = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FDecimals[16] = {};
    lxw_format* FScientific = nullptr;
    std::vector<std::unique_ptr<tXlsxSheet>> FSheets;
    QStringList FNames;
    tXlsxSheet FNoSheet; // what AddSheet gives when it fails
    tLocalTimes FTimes;
    int FError = 0;       // lxw_error
    int FSystemError = 0; // errno of a failure outside the library
    bool FClosed = false;
};
