// The workbook through libxlsxwriter: a temporary file, then the safe save.
#include "common/xlsxbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// The number formats "0", "0.0", "0.00" ... by decimals.
QByteArray DecimalsCode(int decimals)
{
    // Builds the code by appending a point and that many zeros, so 3 gives "0.000"; zero or a
    // negative count gives plain "0".
    QByteArray code("0");
    if (decimals > 0) code += '.' + QByteArray(decimals, '0');
    return code;
}

// A failure of the library as a save's failure: a full disk as such, anything else a write
// error with the system's word when it gave one.
tSaveOutcome FailureOf(int systemError)
{
    tSaveOutcome outcome;
    // A zero code becomes EIO, so every failure built here carries a nonzero system error; ENOSPC,
    // EDQUOT and EFBIG count as a full disk.
    outcome.SystemError = systemError != 0 ? systemError : EIO;
    outcome.Failure = systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG
                          ? tSaveFailure::NoSpace
                          : tSaveFailure::WriteError;
    return outcome;
}

} // namespace

void tXlsxSheet::Text(int row, int col, const QString& text)
{
    if (!text.isEmpty()) Text(row, col, text.toUtf8());
}

void tXlsxSheet::Text(int row, int col, const QByteArray& utf8)
{
    // A sheet that could not be made has no FSheet, so nothing is written. Each library result
    // goes through Note, which keeps only the first fault.
    if (!FSheet || utf8.isEmpty()) return;
    FBook->Note(
        worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), nullptr));
}

void tXlsxSheet::Bold(int row, int col, const QString& text)
{
    if (!FSheet || text.isEmpty()) return;
    // The temporary UTF-8 array lives until the end of the full expression, so constData stays
    // valid for the whole call.
    FBook->Note(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col),
                                       text.toUtf8().constData(), FBook->FBold));
}

void tXlsxSheet::Header(const QStringList& texts)
{
    for (int col = 0; col < texts.size(); ++col)
        Bold(0, col, texts[col]);
    FreezeHeader();
}

void tXlsxSheet::Number(int row, int col, double value, int decimals)
{
    // kGeneral and any other negative count get a null format from NumberFormat, which leaves the
    // library's default format.
    if (!FSheet || !std::isfinite(value)) return;
    FBook->Note(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value,
                                       FBook->NumberFormat(decimals)));
}

void tXlsxSheet::DateTime(int row, int col, int64_t msSinceEpoch)
{
    if (!FSheet || msSinceEpoch == tLocalTimes::kNoStamp) return;
    // The offset is in seconds, hence the factor 1000. Serial then maps local ms to days: 0 gives
    // 25569.0 and 86400000 gives 25570.0.
    const int64_t local = msSinceEpoch + int64_t(FBook->FTimes.OffsetAt(msSinceEpoch)) * 1000;
    FBook->Note(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col),
                                       tXlsxBook::Serial(local), FBook->FDateTime));
}

void tXlsxSheet::Date(int row, int col, const QDate& date)
{
    if (!FSheet || !date.isValid()) return;
    // The day count from 1899-12-30 matches Serial's offset, so Date(1970-01-01) and Serial(0)
    // both give 25569.
    const double serial = double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    FBook->Note(
        worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), serial, FBook->FDate));
}

void tXlsxSheet::FreezeHeader()
{
    // Freezes the panes below row 0 with no column frozen; its result is not passed to Note.
    if (FSheet) worksheet_freeze_panes(FSheet, 1, 0);
}

void tXlsxSheet::ColumnWidth(int first, int last, double width)
{
    if (FSheet)
        FBook->Note(
            worksheet_set_column(FSheet, lxw_col_t(first), lxw_col_t(last), width, nullptr));
}

tXlsxBook::tXlsxBook() : tXlsxBook(tOptions{}) {}

tXlsxBook::tXlsxBook(const tOptions& options)
{
    // The XXXXXX is replaced by QTemporaryFile to make the name unique, and the .xlsx ending is
    // kept.
    const QString folder = options.TempFolder.isEmpty() ? QDir::tempPath() : options.TempFolder;
    FTempFolder = QFile::encodeName(folder);
    FFile = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/quirrel2-XXXXXX.xlsx"));
    // Clearing errno first means a failed open that sets no errno is reported as EIO, not as a
    // stale value.
    errno = 0;
    if (!FFile->open()) {
        FSystemError = errno != 0 ? errno : EIO;
        return;
    }
    // The library writes it by its name when the book closes.
    FFile->close();
    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options.ConstantMemory ? LXW_TRUE : LXW_FALSE;
    lxwOptions.tmpdir = FTempFolder.data();
    FBook = workbook_new_opt(QFile::encodeName(FFile->fileName()).constData(), &lxwOptions);
    if (!FBook) {
        // With no FBook, AddSheet gives FNoSheet and Close fails with FSystemError, or EIO when
        // that is 0.
        Note(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    FBold = workbook_add_format(FBook);
    FDateTime = workbook_add_format(FBook);
    FDate = workbook_add_format(FBook);
    // A missing format leaves FBook alive but marks the book as failed, so Close still frees it
    // and then reports the failure.
    if (!FBold || !FDateTime || !FDate) {
        Note(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    format_set_bold(FBold);
    format_set_num_format(FDateTime, "yyyy-mm-dd hh:mm:ss.000");
    format_set_num_format(FDate, "yyyy-mm-dd");
}

tXlsxBook::~tXlsxBook()
{
    // Unfinished (cancelled, failed): nothing is written, the memory goes.
    if (FBook) lxw_workbook_free(FBook);
    // The temporary file goes with FFile.
}

void tXlsxBook::Note(int error)
{
    // Success codes are ignored, and once a fault is kept, later ones change nothing.
    if (error == LXW_NO_ERROR || FError != 0) return;
    FError = error;
    // The system's word counts only for a fault of the files; anything else would leave a
    // word of some earlier call.
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        FSystemError = errno;
        break;
    default:
        break;
    }
}

QString tXlsxBook::ErrorText() const
{
    // A library fault takes precedence over a system error when both were kept.
    if (FError != 0) return QString::fromUtf8(lxw_strerror(lxw_error(FError)));
    if (FSystemError != 0) return qt_error_string(FSystemError);
    return QString();
}

lxw_format* tXlsxBook::NumberFormat(int decimals)
{
    const bool scientific = decimals == tXlsxSheet::kScientific;
    // Counts above 15 share slot 15, the last of FDecimals' 16. Formats are made on first use and
    // cached, so each one is added to the workbook once.
    if ((decimals < 0 && !scientific) || !FBook) return nullptr;
    decimals = std::min(decimals, 15);
    lxw_format*& format = scientific ? FScientific : FDecimals[decimals];
    if (!format) {
        format = workbook_add_format(FBook);
        if (!format) {
            Note(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return nullptr;
        }
        format_set_num_format(format,
                              scientific ? "0.000000E+00" : DecimalsCode(decimals).constData());
    }
    return format;
}

QString tXlsxBook::SheetName(const QString& wanted, const QStringList& taken)
{
    constexpr int kMaxChars = 31;
    QString name = wanted;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // For example, "''" loses both apostrophes and would be empty, so it becomes "_".
    if (name.isEmpty()) name = QStringLiteral("_");
    const auto used = [&taken](const QString& candidate) {
        return std::any_of(taken.begin(), taken.end(), [&candidate](const QString& other) {
            return other.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    // For example, "Hall" with "hall" already taken becomes "Hall (2)", then "Hall (3)". A long
    // name is cut to 27 characters so that name and suffix stay within 31.
    QString result = name.left(kMaxChars);
    for (int n = 2; used(result); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        result = name.left(kMaxChars - int(suffix.size())) + suffix;
    }
    return result;
}

tXlsxSheet& tXlsxBook::AddSheet(const QString& name)
{
    // FNoSheet has no FSheet, and every sheet write checks FSheet before touching FBook, so writes
    // to it do nothing.
    if (!FBook || FClosed) return FNoSheet;
    const QString valid = SheetName(name, FNames);
    lxw_worksheet* sheet = workbook_add_worksheet(FBook, valid.toUtf8().constData());
    if (!sheet) {
        Note(LXW_ERROR_PARAMETER_VALIDATION);
        return FNoSheet;
    }
    FNames << valid;
    // Sheets are held by unique_ptr so the references AddSheet returns stay valid while FSheets
    // grows.
    auto added = std::make_unique<tXlsxSheet>();
    added->FBook = this;
    added->FSheet = sheet;
    FSheets.push_back(std::move(added));
    return *FSheets.back();
}

tSaveOutcome tXlsxBook::Close()
{
    // A second Close, and so a second Finish or Save, fails with EINVAL.
    if (FClosed) return FailureOf(EINVAL);
    FClosed = true;
    if (!FBook) return FailureOf(FSystemError);
    // Cleared so that Note picks up only an errno that workbook_close itself set.
    errno = 0;
    // Frees the workbook whatever it gives back.
    const lxw_error closed = workbook_close(FBook);
    FBook = nullptr;
    Note(closed);
    // Ok also covers faults kept from earlier sheet writes, so any earlier fault fails the save.
    if (!Ok()) return FailureOf(FSystemError);
    return tSaveOutcome{};
}

tSaveOutcome tXlsxBook::Finish(QByteArray& bytes)
{
    bytes.clear();
    const tSaveOutcome closed = Close();
    if (!closed) return closed;
    QFile file(FFile->fileName());
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) return FailureOf(errno);
    bytes = file.readAll();
    // A short read clears the bytes, so the caller never receives part of a book.
    if (bytes.size() != file.size()) {
        bytes.clear();
        return FailureOf(EIO);
    }
    return closed;
}

tSaveOutcome tXlsxBook::Save(const QString& path, const std::function<bool()>& cancelled)
{
    const tSaveOutcome closed = Close();
    if (!closed) return closed;
    QFile file(FFile->fileName());
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) return FailureOf(errno);
    const qint64 size = file.size();
    constexpr qint64 kPiece = 1 << 20;
    qint64 read = 0;
    bool readFailed = false;
    const tSaveOutcome saved = ReplaceFileInPieces(
        path,
        [&](QByteArray& piece) {
            // Pieces are at most 1 MiB. A 2.5 MiB file gives 1, 1 and 0.5 MiB. The return value
            // says whether more follows, so an empty file gives one empty piece and stops.
            piece.resize(qsizetype(std::min(kPiece, size - read)));
            if (file.read(piece.data(), piece.size()) != piece.size()) {
                // Going on asks cancelled again, which ends the save with the target as it was.
                readFailed = true;
                piece.clear();
                return true;
            }
            read += piece.size();
            return read < size;
        },
        [&] { return readFailed || (cancelled && cancelled()); });
    // A read failure is reported as EIO whatever ReplaceFileInPieces returned.
    if (readFailed) return FailureOf(EIO);
    return saved;
}
