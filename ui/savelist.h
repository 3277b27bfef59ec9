// "Liste speichern": the reading list as a text file for spreadsheets or as a CSV file with
// named columns, written so that a failure never leaves a damaged file behind and is always
// reported.
#pragma once

#include "common/filesave.h"
#include "ui/listexport.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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
    QByteArray FPointBytes; // the separator in the file's code page
    tLocalTimes FTimes;
    QByteArray FUnits[256]; // the unit field per code
};

// Writes the file through the one safe save: a temporary file in the target's folder that
// replaces the target only when every byte was written and synced. On failure an existing
// file stays as it was and no temporary file remains; the outcome says why. A target that is
// a folder or a read-only file is refused.
tSaveOutcome SaveReadingList(const QString& path, const QByteArray& bytes);

// The two files "Liste speichern" writes.
enum class tListFormat : uint8_t { Text, Csv };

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

// The file a path gets: a name ending in ".csv" the CSV file and one ending in ".txt" the text
// file (in either case), whatever filter was chosen; any other name the chosen filter's.
tListFormat ListFormatFor(const QString& path, tListFormat filter);

// The save dialog: "Text-Dateien (*.txt)" first and chosen, then "CSV (*.csv)", their names
// from the messages file; the chosen filter's extension added to a name without one; no
// question before replacing a file; proposing the name and filter chosen last in this run.
// The chosen path and filter, an empty path when cancelled.
tChosenFile SDlg(QWidget* parent);
// The name SDlg proposes; tests start from a known state (an empty name proposes the text
// filter).
QString& SDlgFileName();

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

// The whole of "Liste speichern": nothing for an empty list; otherwise the dialog, the file
// in the format the chosen name and filter give, and the information box with the reason when
// the file could not be written. The file holds the list as it was when this was called,
// whatever comes in while the dialog is open; the list itself is never changed. True when a
// file was saved.
using tChooseFile = std::function<tChosenFile(QWidget* parent)>;
bool SaveListWithDialog(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                        const tChooseFile& choose = SDlg);
