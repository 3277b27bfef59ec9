// The reading list file: Windows-1252 text, one "value;unit;time" line per reading.
#include "ui/savelist.h"

#include "common/valuetext.h"
#include "i18n/cp1252.h"
#include "i18n/filesave.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "ui/measlist.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTime>

namespace {

QString TimeText(const QDateTime& stamp)
{
    const QTime t = stamp.time();
    if (!t.isValid()) return QStringLiteral("00:00:00");
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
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

std::vector<tSavedReading> SavedReadingsOf(const tMeasList& list)
{
    std::vector<tSavedReading> readings;
    readings.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const tMeasRec rec = list.Get(i);
        readings.push_back({rec.Value, rec.UnitCode, rec.Stamp});
    }
    return readings;
}

tSaveOutcome SaveReadingList(const QString& path, const QByteArray& bytes)
{
    // A file the user marked read-only is not replaced behind his back, and a folder cannot
    // take the list: the save's own rules.
    return ReplaceFile(path, bytes);
}

QString& SDlgFileName()
{
    static QString name;
    return name;
}

QString SDlg(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Only the name is translated: the pattern stays out of the translators' hands.
    dialog.setNameFilter(Msg("txtFilterMsg", QStringLiteral("Text-Dateien")) +
                         QStringLiteral(" (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (!SDlgFileName().isEmpty()) dialog.selectFile(SDlgFileName());
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return QString();
    SDlgFileName() = chosen.first();
    return chosen.first();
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

bool SaveListWithDialog(QWidget* parent, const std::vector<tSavedReading>& readings,
                        const tChooseFile& choose)
{
    if (readings.empty()) return false;
    const QString path = choose(parent);
    if (path.isEmpty()) return false;
    const tSaveOutcome saved =
        SaveReadingList(path, ReadingListBytes(readings, LocaleDecimalPoint()));
    if (saved) return true;
    InfoBox(SaveErrorText() + u'\n' + SaveFailureReason(saved));
    return false;
}
