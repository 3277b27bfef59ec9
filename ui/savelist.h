// "Liste speichern": the reading list as a text file for spreadsheets, as a CSV file with
// named columns or as a spreadsheet workbook, written so that a failure never leaves a damaged
// file behind and is always reported.
#pragma once

#include "common/filesave.h"
#include "ui/listexport.h"
#include "ui/listxlsx.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QThread;
class QTimer;
class QWidget;
class tMeasList;

// One line of the file.
struct tSavedReading {
    float Value = 0;
    uint8_t UnitCode = 0;
    QDateTime Stamp;
};

// "lx", "fC", "cd/m²", "fL"; empty for an unknown code.
QString SavedUnitName(uint8_t unitCode);

// value;unit;hh:nn:ss and CR LF, as Windows-1252 bytes. The value has 2 decimals and the
// given decimal separator.
QByteArray ReadingLine(const tSavedReading& reading, QChar decimalPoint);

// The whole file: one line per reading, in list order, nothing else.
QByteArray ReadingListBytes(int count, const std::function<tSavedReading(int index)>& at,
                            QChar decimalPoint);
QByteArray ReadingListBytes(const std::vector<tSavedReading>& readings, QChar decimalPoint);
QByteArray ReadingListBytes(const tMeasList& list, QChar decimalPoint);

// The text file's lines, a piece at a time: one local-time lookup per run of equal UTC
// offsets, the fields written straight into the bytes.
class tTextRows {
public:
    // The list must outlive this and not change meanwhile.
    tTextRows(const tMeasList& list, QChar decimalPoint);
    // Appends the lines of entries first to end - 1 (0-based, in range).
    void Append(QByteArray& out, int first, int end);

private:
    const tMeasList& FList;
    QChar FPoint;
    tRowField FPointBytes; // the separator in the file's code page
    tLocalTimes FTimes;
    tRowField FUnits[256];      // the unit field per code
    qsizetype FLongestUnit = 0; // its room
    // A list of several meters: the meter's field per index, and its room; none otherwise.
    std::vector<tRowField> FMeters;
    qsizetype FLongestMeter = 0;
};

// Writes the file through the one safe save: a temporary file in the target's folder that
// replaces the target only when every byte was written and synced. On failure an existing
// file stays as it was and no temporary file remains; the outcome says why. A target that is
// a folder or a read-only file is refused.
tSaveOutcome SaveReadingList(const QString& path, const QByteArray& bytes);

// The files "Liste speichern" writes.
enum class tListFormat : uint8_t { Text, Csv, Xlsx };

// What the save dialog gave: the path and the filter chosen in it. A chooser that knows only
// a path gives the text filter.
struct tChosenFile {
    tChosenFile() = default;
    tChosenFile(QString path, tListFormat filter = tListFormat::Text)
        : Path(std::move(path)), Filter(filter)
    {
    }
    QString Path;
    tListFormat Filter = tListFormat::Text;
};

// The file a path gets: a name ending in ".csv" the CSV file, one ending in ".xlsx" the workbook
// and one ending in ".txt" the text file (in any case), whatever filter was chosen; any other
// name the chosen filter's.
tListFormat ListFormatFor(const QString& path, tListFormat filter);

// The save dialog: "Text-Dateien (*.txt)" first and chosen, then "CSV (*.csv)" and
// "Excel-Arbeitsmappe (*.xlsx)", their names from the messages file; the chosen filter's extension
// added to a name without one; no question before replacing a file; proposing the name and filter
// chosen last in this run. The chosen path and filter, an empty path when cancelled.
tChosenFile SDlg(QWidget* parent);
// The name SDlg proposes; tests start from a known state (an empty name proposes the text
// filter).
QString& SDlgFileName();

// One type of a file dialog: its name in the user's language and its extension ("csv").
struct tFileType {
    QString Name;
    QString Suffix;
};
// What a file dialog of several types gave: the path (empty when cancelled) and the index of
// the type chosen.
struct tChosenPath {
    QString Path;
    int Type = 0;
};
// The open or save dialog of the given types, the first chosen: "name (*.suffix)" each, the
// patterns out of the translators' hands; a name typed without an extension gets the one of
// the type in view. It opens in lastFolder and keeps the chosen file's folder there.
tChosenPath ChooseFileOfTypes(QWidget* parent, bool save, const std::vector<tFileType>& types,
                              QString& lastFolder);

// The text of the box shown when saving failed.
QString SaveErrorText();
// Why, in the user's language: a full disk, no permission, no such folder, or the system's
// own words for anything else.
QString SaveFailureReason(const tSaveOutcome& outcome);

// Writes a file through the safe save; when that fails, an information box says failedText()
// and why. The text is asked for only then: a message lookup may write the messages file,
// which must not come before the user's file. The one way every window saves what the user
// asked for. True when written.
bool SaveFileOrReport(const QString& path, const QByteArray& bytes,
                      const std::function<QString()>& failedText);

// Writes the list file of the chosen format through the safe save, a piece of rows at a time;
// progress gets the rows written so far after each piece and returns false to stop the save
// (then tSaveFailure::Cancelled, the old file untouched). texts are the workbook's (only it
// reads them). Runs on any thread; the list must not change meanwhile.
tSaveOutcome WriteListFile(const QString& path, const tMeasList& list, tListFormat format,
                           const tCsvContext& context, QChar decimalPoint,
                           const tListXlsxTexts& texts,
                           const std::function<bool(int rows)>& progress = {});

// The workbook's texts when the file is one (looked up now, on the window's thread), else
// none.
tListXlsxTexts ListXlsxTextsFor(tListFormat format);

// One save of the list that runs on a thread of its own, on a copy of the list, while the
// window goes on: after a moment a progress box with "Abbrechen" holds the window (a
// cancelled save leaves the old file as it was). The outcome comes on the window's thread:
// the information box when the file could not be written, then Finished. Made by
// StartListSave as a child of the window; deleted after Finished, or with the window (which
// cancels the save and waits for its thread). Deletes itself once finished.
class tListSave : public QObject {
    Q_OBJECT
public:
    // texts: the workbook's, when the chosen file is one (ListXlsxTextsFor).
    tListSave(QWidget* parent, tMeasList snapshot, tChosenFile chosen, tCsvContext context,
              tListXlsxTexts texts);
    ~tListSave() override;

    // Thread: formatted and written on a thread of its own. Inline: at once on the caller's
    // thread, Finished before Start returns (no progress box). Once only.
    enum class tMode { Thread, Inline };
    void Start(tMode mode);

    // As "Abbrechen" does.
    void Cancel() { FCancel = true; }
    // Shows the progress box now, as kBoxDelayMs after the start does while the save runs.
    void ShowProgressBox();
    // The progress box, once shown.
    QProgressDialog* ProgressBox() const { return FBox; }

    // How long a save runs before the progress box comes up.
    static constexpr int kBoxDelayMs = 300;

signals:
    // saved: the file was written; false on a failure (after its box) or when cancelled.
    void Finished(bool saved);

private:
    void ShowProgress();
    void Done(const tSaveOutcome& outcome);

    const std::shared_ptr<const tMeasList> FList;
    const tChosenFile FChosen;
    const tCsvContext FContext;
    const tListXlsxTexts FTexts;
    std::atomic<bool> FCancel{false};
    std::atomic<int> FRows{0};
    QThread* FThread = nullptr;
    QTimer* FTick = nullptr;
    QPointer<QProgressDialog> FBox;
    bool FDone = false;
};

// Lists up to this long are saved inline: in well under a millisecond, before a progress box
// could even be seen.
constexpr int kListSaveInlineRows = 1000;

// The whole of "Liste speichern" for the window: nothing for an empty list; otherwise the
// dialog, then the save of the list as it was when this was called (inline for a short list,
// on its own thread otherwise, as tListSave tells) and the information box with the reason
// when the file could not be written. done gets whether the file was saved, once the save has
// ended; it is not called when nothing is saved for an empty list or a cancelled dialog. The
// save, or nullptr when none was started or it has ended already. A workbook's texts are looked
// up once the dialog has given the file.
using tChooseFile = std::function<tChosenFile(QWidget* parent)>;
tListSave* StartListSave(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                         const tChooseFile& choose, std::function<void(bool saved)> done);

// The whole of "Liste speichern": nothing for an empty list; otherwise the dialog, the file
// in the format the chosen name and filter give, and the information box with the reason when
// the file could not be written. The file holds the list as it was when this was called,
// whatever comes in while the dialog is open; the list itself is never changed. True when a
// file was saved. Everything happens before this returns.
bool SaveListWithDialog(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                        const tChooseFile& choose = SDlg);
