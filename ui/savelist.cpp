// The reading list files: Windows-1252 text, one "value;unit;time" line per reading, or CSV;
// the dialog that chooses between them.
#include "ui/savelist.h"

#include "common/valuetext.h"
#include "i18n/cp1252.h"
#include "common/filesave.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/measlist.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTime>
#include <charconv>
#include <cmath>

namespace {

QString TimeText(const QDateTime& stamp)
{
    const QTime t = stamp.time();
    if (!t.isValid()) return QStringLiteral("00:00:00");
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

// ValueNumber(value, 2, point) for the values it gives in fixed notation: |value| below ten
// million, rounded half away from zero at the second decimal or at the seventh significant
// digit, whichever comes first. False for anything else (the caller asks ValueNumber).
bool AppendTwoDecimals(QByteArray& out, float value, const QByteArray& point)
{
    const double magnitude = std::fabs(double(value));
    if (!(magnitude < 1e7)) return false; // also NaN
    // Decimals kept: two below 10^5, then one, then none, so that at most seven digits stay.
    const int kept = magnitude < 1e5 ? 2 : magnitude < 1e6 ? 1 : 0;
    // A float times 100 is exact in a double (24 + 7 bits), so is its fraction.
    const double scaled = magnitude * (kept == 2 ? 100.0 : kept == 1 ? 10.0 : 1.0);
    const double whole = std::floor(scaled);
    int64_t units = int64_t(whole) + (scaled - whole >= 0.5 ? 1 : 0);
    for (int k = kept; k < 2; ++k)
        units *= 10; // in hundredths
    const int64_t integer = units / 100;
    if (integer >= 10000000) return false; // rounded up to ten million: scientific
    char buf[32];
    char* p = buf;
    if (value < 0 && units != 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, integer).ptr;
    out.append(buf, int(p - buf));
    out.append(point);
    const int hundredths = int(units % 100);
    const char decimals[2] = {char('0' + hundredths / 10), char('0' + hundredths % 10)};
    out.append(decimals, 2);
    return true;
}

// The filter SDlg proposes with the name chosen last.
tListFormat& SDlgFilter()
{
    static tListFormat filter = tListFormat::Text;
    return filter;
}

} // namespace

QString SavedUnitName(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit ? QString::fromUtf8(unit->FileName) : QString();
}

QByteArray ReadingLine(const tSavedReading& reading, QChar decimalPoint)
{
    QByteArray line;
    AppendCp1252(line, ValueNumber(reading.Value, 2, decimalPoint));
    line.append(';');
    AppendCp1252(line, SavedUnitName(reading.UnitCode));
    line.append(';');
    AppendCp1252(line, TimeText(reading.Stamp));
    line.append("\r\n");
    return line;
}

QByteArray ReadingListBytes(int count, const std::function<tSavedReading(int index)>& at,
                            QChar decimalPoint)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(ReadingLine(at(i), decimalPoint));
    return bytes;
}

QByteArray ReadingListBytes(const std::vector<tSavedReading>& readings, QChar decimalPoint)
{
    return ReadingListBytes(
        int(readings.size()), [&readings](int i) { return readings[size_t(i)]; }, decimalPoint);
}

QByteArray ReadingListBytes(const tMeasList& list, QChar decimalPoint)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(list.Count()) * 22);
    tTextRows(list, decimalPoint).Append(bytes, 0, list.Count());
    return bytes;
}

tTextRows::tTextRows(const tMeasList& list, QChar decimalPoint)
    : FList(list), FPoint(decimalPoint), FPointBytes(EncodeCp1252(QString(decimalPoint)))
{
    for (int code = 0; code < 256; ++code)
        FUnits[code] = EncodeCp1252(SavedUnitName(uint8_t(code)));
}

void tTextRows::Append(QByteArray& out, int first, int end)
{
    for (int i = first; i < end; ++i) {
        const float value = FList.ValueAt(i);
        if (!AppendTwoDecimals(out, value, FPointBytes))
            AppendCp1252(out, ValueNumber(value, 2, FPoint));
        out.append(';');
        out.append(FUnits[FList.UnitAt(i)]);
        out.append(';');
        FTimes.AppendClock(out, FList.StampMsAt(i));
        out.append("\r\n", 2);
    }
}

tSaveOutcome SaveReadingList(const QString& path, const QByteArray& bytes)
{
    // A file the user marked read-only is not replaced behind his back, and a folder cannot
    // take the list: the save's own rules.
    return ReplaceFile(path, bytes);
}

tListFormat ListFormatFor(const QString& path, tListFormat filter)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return tListFormat::Csv;
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) return tListFormat::Text;
    return filter;
}

QString& SDlgFileName()
{
    static QString name;
    return name;
}

tChosenFile SDlg(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Only the names are translated: the patterns stay out of the translators' hands. The
    // order is that of tListFormat.
    const QStringList filters{
        Msg("txtFilterMsg", QStringLiteral("Text-Dateien")) + QStringLiteral(" (*.txt)"),
        Msg("csvFilterMsg", QStringLiteral("CSV")) + QStringLiteral(" (*.csv)")};
    const QStringList suffixes{QStringLiteral("txt"), QStringLiteral("csv")};
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the one of the filter in view.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, suffixes](const QString& filter) {
                         dialog.setDefaultSuffix(
                             suffixes.value(filters.indexOf(filter), suffixes[0]));
                     });
    dialog.setDefaultSuffix(suffixes[0]);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (!SDlgFileName().isEmpty()) {
        const int last = int(SDlgFilter());
        dialog.selectNameFilter(filters[last]);
        dialog.setDefaultSuffix(suffixes[last]);
        dialog.selectFile(SDlgFileName());
    }
    if (dialog.exec() != QDialog::Accepted) return tChosenFile();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return tChosenFile();
    const tListFormat filter =
        filters.indexOf(dialog.selectedNameFilter()) == 1 ? tListFormat::Csv : tListFormat::Text;
    SDlgFileName() = chosen.first();
    SDlgFilter() = filter;
    return tChosenFile(chosen.first(), filter);
}

QString SaveErrorText()
{
    return Msg("saveErrMsg", QStringLiteral("Die Liste konnte nicht gespeichert werden"));
}

QString SaveFailureReason(const tSaveOutcome& outcome)
{
    switch (outcome.Failure) {
    case tSaveFailure::None:
        return QString();
    case tSaveFailure::NoSpace:
        return Msg("saveErrFullMsg", QString::fromUtf8("Der Datenträger ist voll."));
    case tSaveFailure::Denied:
        return Msg(
            "saveErrDeniedMsg",
            QString::fromUtf8("Keine Schreibberechtigung für diese Datei oder diesen Ordner."));
    case tSaveFailure::NoFolder:
        return Msg(
            "saveErrPathMsg",
            QString::fromUtf8("Den Ordner gibt es nicht, oder der Name gehört zu einem Ordner."));
    case tSaveFailure::WriteError:
        break;
    }
    return Msg("saveErrWriteMsg", QStringLiteral("Schreibfehler: %1"))
        .arg(qt_error_string(outcome.SystemError));
}

bool SaveListWithDialog(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                        const tChooseFile& choose)
{
    if (list.Count() == 0) return false;
    // Continuous readings go on while the dialog is open.
    const tMeasList snapshot = list;
    const tChosenFile chosen = choose(parent);
    if (chosen.Path.isEmpty()) return false;
    const QByteArray bytes = ListFormatFor(chosen.Path, chosen.Filter) == tListFormat::Csv
                                 ? ReadingListCsv(snapshot, context)
                                 : ReadingListBytes(snapshot, LocaleDecimalPoint());
    return SaveFileOrReport(chosen.Path, bytes, SaveErrorText);
}

bool SaveFileOrReport(const QString& path, const QByteArray& bytes,
                      const std::function<QString()>& failedText)
{
    const tSaveOutcome saved = ReplaceFile(path, bytes);
    if (saved) return true;
    InfoBox(failedText() + u'\n' + SaveFailureReason(saved));
    return false;
}
