// The reading list files: Windows-1252 text, one "value;unit;time" line per reading, or CSV;
// the dialog that chooses between them.
#include "ui/savelist.h"

#include "common/cp1252.h"
#include "common/filesave.h"
#include "common/valuetext.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "measuring/measlist.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

QString TimeText(const QDateTime& stamp)
{
    const QTime t = stamp.time();
    if (!t.isValid()) return QStringLiteral("00:00:00");
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

// ValueNumber(value, 2, point) for the values it gives in fixed notation: |value| below ten
// million, rounded half away from zero at the second decimal or at the seventh significant
// digit, whichever comes first. Writes it to out and returns the end; nullptr for anything
// else (the caller asks ValueNumber).
char* TwoDecimals(char* p, float value, const tRowField& point)
{
    const double magnitude = std::fabs(double(value));
    if (!(magnitude < 1e7)) return nullptr; // also NaN
    // Decimals kept: two below 10^5, then one, then none, so that at most seven digits stay.
    const int kept = magnitude < 1e5 ? 2 : magnitude < 1e6 ? 1 : 0;
    // A float times 100 is exact in a double (24 + 7 bits), so is its fraction.
    const double scaled = magnitude * (kept == 2 ? 100.0 : kept == 1 ? 10.0 : 1.0);
    const double whole = double(uint32_t(scaled)); // scaled is positive, below 10^7
    uint32_t units = uint32_t(whole) + (scaled - whole >= 0.5 ? 1 : 0);
    for (int k = kept; k < 2; ++k)
        units *= 10; // in hundredths
    const uint32_t integer = units / 100;
    if (integer >= 10000000) return nullptr; // rounded up to ten million: scientific
    if (value < 0 && units != 0) *p++ = '-';
    p = UnsignedChars(p, integer);
    p = point.Put(p);
    return TwoDigitChars(p, int(units % 100));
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

tTextRows::tTextRows(const tMeasList& list, QChar decimalPoint) : FList(list), FPoint(decimalPoint)
{
    FPointBytes.Set(EncodeCp1252(QString(decimalPoint)));
    for (int code = 0; code < 256; ++code) {
        FUnits[code].Set(EncodeCp1252(SavedUnitName(uint8_t(code))));
        FLongestUnit = std::max(FLongestUnit, FUnits[code].Room());
    }
    // Readings of several meters name theirs in a fourth field; the file of one meter keeps
    // its three. The field separator and line ends cannot stand in a name there.
    if (!list.SeveralMeters()) return;
    FMeters.resize(kMeterCount);
    for (int meter = 0; meter < kMeterCount; ++meter) {
        QString name = ListMeterText(list, meter);
        for (QChar& c : name)
            if (c == u';' || c == u'\r' || c == u'\n') c = u' ';
        FMeters[size_t(meter)].Set(EncodeCp1252(name));
        FLongestMeter = std::max(FLongestMeter, FMeters[size_t(meter)].Room());
    }
}

void tTextRows::Append(QByteArray& out, int first, int end)
{
    // Lines go straight into the bytes.
    constexpr int kValueMax = 64; // ValueNumber's longest, a scientific number, is about 20
    const qsizetype lineMax = kValueMax + FPointBytes.Room() + FLongestUnit + FLongestMeter + 13;
    AppendRowsInBlocks(out, first, end, lineMax, [this](char* p, int i) {
        const float value = FList.ValueAt(i);
        char* const fixed = TwoDecimals(p, value, FPointBytes);
        if (fixed) {
            p = fixed;
        } else {
            const QByteArray text = EncodeCp1252(ValueNumber(value, 2, FPoint));
            const qsizetype length = std::min<qsizetype>(text.size(), kValueMax);
            std::memcpy(p, text.constData(), size_t(length));
            p += length;
        }
        *p++ = ';';
        p = FUnits[FList.UnitAt(i)].Put(p);
        *p++ = ';';
        p = FTimes.Clock(p, FList.StampMsAt(i));
        if (!FMeters.empty()) {
            *p++ = ';';
            p = FMeters[size_t(FList.MeterAt(i))].Put(p);
        }
        *p++ = '\r';
        *p++ = '\n';
        return p;
    });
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
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return tListFormat::Xlsx;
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
        Msg("csvFilterMsg", QStringLiteral("CSV")) + QStringLiteral(" (*.csv)"),
        Msg("xlsxFilterMsg", QStringLiteral("Excel-Arbeitsmappe")) + QStringLiteral(" (*.xlsx)")};
    const QStringList suffixes{QStringLiteral("txt"), QStringLiteral("csv"),
                               QStringLiteral("xlsx")};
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
        tListFormat(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    SDlgFileName() = chosen.first();
    SDlgFilter() = filter;
    return tChosenFile(chosen.first(), filter);
}

tChosenPath ChooseFileOfTypes(QWidget* parent, bool save, const std::vector<tFileType>& types,
                              QString& lastFolder)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const tFileType& type : types)
        filters << type.Name + QStringLiteral(" (*.") + type.Suffix + u')';
    dialog.setNameFilters(filters);
    const auto suffixOf = [&types, filters](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        return i < 0 ? types.front().Suffix : types[size_t(i)].Suffix;
    };
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    dialog.setDefaultSuffix(types.front().Suffix);
    if (!lastFolder.isEmpty()) dialog.setDirectory(lastFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    tChosenPath chosen;
    chosen.Path = dialog.selectedFiles().first();
    chosen.Type = int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    lastFolder = QFileInfo(chosen.Path).absolutePath();
    return chosen;
}

QString SaveErrorText()
{
    return Msg("saveErrMsg", QStringLiteral("Die Liste konnte nicht gespeichert werden"));
}

QString SaveFailureReason(const tSaveOutcome& outcome)
{
    switch (outcome.Failure) {
    case tSaveFailure::None:
    case tSaveFailure::Cancelled: // the user knows why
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

namespace {

// Makes the pieces of a file on threads of their own, a few pieces ahead of the one who
// writes them: the rows of the next pieces are formatted while the system takes the one
// before. The buffers go round, so that no piece needs fresh memory.
class tPiecesAhead {
public:
    // make(worker, index, bytes) appends piece index to bytes (given empty); each worker
    // makes one piece at a time.
    using tMake = std::function<void(int worker, int index, QByteArray& bytes)>;
    tPiecesAhead(int pieces, int workers, tMake make) : FPieces(pieces), FMake(std::move(make))
    {
        for (int worker = 0; worker < workers; ++worker)
            FThreads.emplace_back([this, worker] { Run(worker); });
    }
    ~tPiecesAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    // As tSavePiece: the next piece into piece, false with the last one. The buffer given
    // goes back for a piece to come.
    bool Next(QByteArray& piece)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        const int slot = FHanded % kRing;
        FChanged.wait(lock, [this, slot] { return FMade[slot]; });
        std::swap(piece, FSlots[slot]);
        FMade[slot] = false;
        ++FHanded;
        const bool more = FHanded < FPieces;
        lock.unlock();
        FChanged.notify_all();
        return more;
    }

private:
    // Pieces made or being made ahead of the writer.
    static constexpr int kRing = 4;

    void Run(int worker)
    {
        for (;;) {
            int index = 0;
            QByteArray bytes;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FChanged.wait(lock, [this] {
                    return FStop || FClaimed >= FPieces || FClaimed < FHanded + kRing;
                });
                if (FStop || FClaimed >= FPieces) return;
                index = FClaimed++;
                bytes = std::move(FSlots[index % kRing]);
            }
            bytes.resize(0); // keeps its room
            FMake(worker, index, bytes);
            {
                const std::lock_guard<std::mutex> lock(FMutex);
                FSlots[index % kRing] = std::move(bytes);
                FMade[index % kRing] = true;
            }
            FChanged.notify_all();
        }
    }

    const int FPieces;
    const tMake FMake;
    std::mutex FMutex;
    std::condition_variable FChanged;
    QByteArray FSlots[kRing]; // piece i in slot i % kRing
    bool FMade[kRing] = {};
    int FClaimed = 0; // pieces a worker took
    int FHanded = 0;  // pieces the writer took
    bool FStop = false;
    std::vector<std::thread> FThreads; // last: they start once the rest is there
};

} // namespace

tListXlsxTexts ListXlsxTextsFor(tListFormat format)
{
    return format == tListFormat::Xlsx ? ListXlsxTexts() : tListXlsxTexts();
}

tSaveOutcome WriteListFile(const QString& path, const tMeasList& list, tListFormat format,
                           const tCsvContext& context, QChar decimalPoint,
                           const tListXlsxTexts& texts,
                           const std::function<bool(int rows)>& progress)
{
    if (format == tListFormat::Xlsx) return WriteListXlsx(path, list, context, texts, progress);
    // Pieces of about a megabyte; the first ones smaller, so that the disk starts early
    // instead of waiting for a whole megabyte to be formatted.
    constexpr int kPieceRows = 16384;
    constexpr int kFirstRows = 1024;
    const auto pieceStart = [](int index) {
        return index < 4 ? kFirstRows * ((1 << index) - 1)
                         : kFirstRows * 15 + (index - 4) * kPieceRows;
    };
    const int rows = list.Count();
    int pieces = 1;
    while (pieceStart(pieces) < rows)
        ++pieces;
    // Two threads format while the disk takes what they made: more would only wait.
    const int workers = pieces == 1 ? 1 : std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    const bool csv = format == tListFormat::Csv;
    // Readings of several meters name theirs in a last column; a one-meter file stays as ever.
    const bool meters = list.SeveralMeters();
    // Each worker keeps its own state: the day and second it wrote last.
    std::vector<std::unique_ptr<tCsvRows>> csvRows;
    std::vector<std::unique_ptr<tTextRows>> textRows;
    for (int worker = 0; worker < workers; ++worker) {
        if (csv)
            csvRows.push_back(std::make_unique<tCsvRows>(list, context.Style, meters));
        else
            textRows.push_back(std::make_unique<tTextRows>(list, decimalPoint));
    }
    const QByteArray head = csv ? ReadingListCsvHead(context, meters) : QByteArray();
    const auto make = [&](int worker, int index, QByteArray& bytes) {
        if (index == 0) bytes += head;
        const int first = pieceStart(index);
        const int end = std::min(rows, pieceStart(index + 1));
        if (csv)
            csvRows[size_t(worker)]->Append(bytes, first, end);
        else
            textRows[size_t(worker)]->Append(bytes, first, end);
    };
    int handed = 0; // pieces handed to the save
    bool stopped = false;
    const auto cancelled = [&] {
        stopped = stopped || (progress && !progress(std::min(rows, pieceStart(handed))));
        return stopped;
    };
    if (pieces == 1)
        return ReplaceFileInPieces(
            path,
            [&](QByteArray& piece) {
                make(0, 0, piece);
                ++handed;
                return false;
            },
            cancelled);
    // A longer file: its pieces are made while the ones before go to the disk.
    tPiecesAhead ahead(pieces, workers, make);
    return ReplaceFileInPieces(
        path,
        [&](QByteArray& piece) {
            ++handed;
            return ahead.Next(piece);
        },
        cancelled);
}

tListSave::tListSave(QWidget* parent, tMeasList snapshot, tChosenFile chosen, tCsvContext context,
                     tListXlsxTexts texts)
    : QObject(parent), FList(std::make_shared<const tMeasList>(std::move(snapshot))),
      FChosen(std::move(chosen)), FContext(std::move(context)), FTexts(std::move(texts))
{
}

void tListSave::Start(tMode mode)
{
    // Read here: the worker must not ask the locale or the messages.
    const QChar point = LocaleDecimalPoint();
    const tListFormat format = ListFormatFor(FChosen.Path, FChosen.Filter);
    const auto write = [this, point, format] {
        return WriteListFile(FChosen.Path, *FList, format, FContext, point, FTexts,
                             [this](int rows) {
                                 FRows = rows;
                                 return !FCancel;
                             });
    };
    if (mode == tMode::Inline) {
        Done(write());
        return;
    }
    FThread = QThread::create([this, write] {
        const tSaveOutcome outcome = write();
        // Dropped when this goes first: the window then is going as well.
        QMetaObject::invokeMethod(
            this, [this, outcome] { Done(outcome); }, Qt::QueuedConnection);
    });
    FTick = new QTimer(this);
    FTick->setInterval(100);
    connect(FTick, &QTimer::timeout, this, &tListSave::ShowProgress);
    QTimer::singleShot(kBoxDelayMs, this, &tListSave::ShowProgressBox);
    FThread->start();
}

tListSave::~tListSave()
{
    if (FThread) {
        FCancel = true;
        FThread->wait();
        delete FThread;
    }
    delete FBox;
}

void tListSave::ShowProgressBox()
{
    if (FBox || !FThread || FDone) return;
    auto* parent = qobject_cast<QWidget*>(this->parent());
    FBox = new QProgressDialog(parent);
    FBox->setObjectName(QStringLiteral("SaveProgress"));
    FBox->setWindowTitle(QApplication::applicationDisplayName());
    FBox->setLabelText(Msg("saveProgressMsg", QString::fromUtf8("Die Liste wird gespeichert …")));
    FBox->setCancelButtonText(Msg("cancelBtnMsg", QStringLiteral("Abbrechen")));
    FBox->setRange(0, std::max(1, FList->Count()));
    FBox->setAutoClose(false);
    FBox->setAutoReset(false);
    FBox->setMinimumDuration(0);
    connect(FBox, &QProgressDialog::canceled, this, &tListSave::Cancel);
    FBox->open(); // window-modal; no event loop of its own
    FTick->start();
    ShowProgress();
}

void tListSave::ShowProgress()
{
    if (FBox) FBox->setValue(std::min(FRows.load(), FBox->maximum()));
}

void tListSave::Done(const tSaveOutcome& outcome)
{
    FDone = true;
    if (FTick) FTick->stop();
    if (FBox) {
        FBox->hide();
        FBox->deleteLater();
    }
    if (!outcome && outcome.Failure != tSaveFailure::Cancelled)
        InfoBox(SaveErrorText() + u'\n' + SaveFailureReason(outcome));
    // No longer the window's running save.
    setParent(nullptr);
    emit Finished(bool(outcome));
    deleteLater();
}

tListSave* StartListSave(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                         const tChooseFile& choose, std::function<void(bool saved)> done)
{
    if (list.Count() == 0) return nullptr;
    // Continuous readings go on while the dialog is open.
    tMeasList snapshot = list;
    const tChosenFile chosen = choose(parent);
    if (chosen.Path.isEmpty()) return nullptr;
    const tListSave::tMode mode = snapshot.Count() <= kListSaveInlineRows
                                      ? tListSave::tMode::Inline
                                      : tListSave::tMode::Thread;
    auto* save = new tListSave(parent, std::move(snapshot), chosen, context,
                               ListXlsxTextsFor(ListFormatFor(chosen.Path, chosen.Filter)));
    QObject::connect(save, &tListSave::Finished, save, std::move(done));
    save->Start(mode);
    return mode == tListSave::tMode::Inline ? nullptr : save;
}

bool SaveListWithDialog(QWidget* parent, const tMeasList& list, const tCsvContext& context,
                        const tChooseFile& choose)
{
    if (list.Count() == 0) return false;
    // Continuous readings go on while the dialog is open.
    const tMeasList snapshot = list;
    const tChosenFile chosen = choose(parent);
    if (chosen.Path.isEmpty()) return false;
    const tListFormat format = ListFormatFor(chosen.Path, chosen.Filter);
    const tSaveOutcome saved = WriteListFile(chosen.Path, snapshot, format, context,
                                             LocaleDecimalPoint(), ListXlsxTextsFor(format));
    if (saved) return true;
    InfoBox(SaveErrorText() + u'\n' + SaveFailureReason(saved));
    return false;
}

bool SaveFileOrReport(const QString& path, const QByteArray& bytes,
                      const std::function<QString()>& failedText)
{
    const tSaveOutcome saved = ReplaceFile(path, bytes);
    if (saved) return true;
    InfoBox(failedText() + u'\n' + SaveFailureReason(saved));
    return false;
}
