#include "measuring/journal.h"

#include "common/clock.h"
#include "common/progfolder.h"
#include "common/filesave.h"
#include "common/journalline.h"
#include "measuring/readings.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kSlots = 8;
// A meter's name, as written, at most; a reading line is well below.
constexpr int kLongestName = 512;
constexpr int kLongestLine = kLongestName + 88; // above any line the journal writes
constexpr int64_t kSyncEveryMs = 1000;
constexpr int kRetryEveryMs = 5000;
const QByteArray kHeaderTag = "quirrel2-journal";
const QByteArray kSavedTag = "saved";
const QByteArray kMeterTag = "meter";

// The shortest text that reads back to the same float.
QByteArray FloatText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text));
}

// A field of a line, in place: the reader copies nothing per field.
struct tSpan {
    const char* Begin = nullptr;
    const char* End = nullptr;
    bool Empty() const { return Begin == End; }
    bool Is(const QByteArray& text) const
    {
        return End - Begin == text.size() && memcmp(Begin, text.constData(), size_t(text.size())) == 0;
    }
};

bool ParseFloat(tSpan text, float& value)
{
    if (text.Empty()) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    // An overflowing factor can list an infinite reading: it comes back as it was listed.
    return result.ec == std::errc() && result.ptr == text.End;
}

bool ParseInt(tSpan text, int64_t lowest, int64_t highest, int64_t& value)
{
    if (text.Empty()) return false;
    const auto result = std::from_chars(text.Begin, text.End, value);
    return result.ec == std::errc() && result.ptr == text.End && value >= lowest && value <= highest;
}

constexpr int kMostFields = 7;

// The fields of a sound line without its check; false when the check fails or the line has
// more fields than any line the journal writes.
bool Fields(const char* begin, const char* end, tSpan (&fields)[kMostFields], int& count)
{
    const char* bodyEnd = CheckedBodyEnd(begin, end);
    if (!bodyEnd) return false;
    count = 0;
    const char* field = begin;
    for (const char* p = begin;; ++p) {
        if (p == bodyEnd || *p == ';') {
            if (count == kMostFields) return false;
            fields[count++] = tSpan{field, p};
            if (p == bodyEnd) return true;
            field = p + 1;
        }
    }
}

bool AddReading(const tSpan (&f)[kMostFields], int count, tMeasList& list)
{
    if (count != 6 && count != 7) return false;
    int64_t ms = 0, unit = 0, source = 0, bank = kNoMemoryBank, meter = 0;
    float value = 0, factor = 1;
    if (!ParseInt(f[0], INT64_MIN + 1, INT64_MAX, ms) || !ParseFloat(f[1], value) ||
        !ParseInt(f[2], 0, kUnitCount - 1, unit) || !ParseInt(f[3], 0, 2, source) ||
        (!f[4].Empty() && !ParseInt(f[4], 0, 9, bank)) || !ParseFloat(f[5], factor) ||
        (count == 7 && !ParseInt(f[6], 0, kMeterCount - 1, meter)))
        return false;
    list.Add(value, uint8_t(unit), ms, tReadingSource(source), int(bank), factor, uint8_t(meter));
    return true;
}

bool NameMeter(const tSpan (&f)[kMostFields], tMeasList& list)
{
    int64_t meter = 0;
    if (!ParseInt(f[1], 0, kMeterCount - 1, meter)) return false;
    const QByteArray name = QByteArray::fromPercentEncoding(
        QByteArray::fromRawData(f[2].Begin, qsizetype(f[2].End - f[2].Begin)));
    list.SetMeterName(int(meter), QString::fromUtf8(name));
    return true;
}

// The name as a field: no ";" and no line break in it, and no longer than kLongestName,
// cut between two characters.
QByteArray NameField(const QString& name)
{
    const QByteArray text = name.toUtf8();
    QByteArray field;
    QByteArray character;
    for (qsizetype i = 0; i < text.size();) {
        character.clear();
        do {
            const uchar c = uchar(text[i]);
            if (c < 0x20 || c == 0x7F || c == '%' || c == ';') {
                character += '%';
                character += QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            } else {
                character += char(c);
            }
            ++i;
        } while (i < text.size() && (uchar(text[i]) & 0xC0) == 0x80); // continuation bytes
        if (field.size() + character.size() > kLongestName) break;
        field += character;
    }
    return field;
}

// The folder's lock and journal of one slot.
QString SlotFile(const QString& folder, int slot, const char* extension)
{
    return QDir(folder).filePath(QStringLiteral("journal-%1.%2").arg(slot).arg(
        QLatin1String(extension)));
}

} // namespace

QByteArray JournalHeaderLine()
{
    return CheckedLine(kHeaderTag + ';' + QByteArray::number(kJournalFormat));
}

QByteArray JournalReadingLine(const tMeasList& list, int index)
{
    const int bank = list.BankAt(index);
    QByteArray line = QByteArray::number(qlonglong(list.StampMsAt(index)));
    line += ';';
    line += FloatText(list.ValueAt(index));
    line += ';';
    line += char('0' + list.UnitAt(index));
    line += ';';
    line += char('0' + int(list.SourceAt(index)));
    line += ';';
    if (bank != kNoMemoryBank) line += char('0' + bank);
    line += ';';
    line += FloatText(list.FactorAt(index));
    // The first meter's readings read as they did before there were several.
    if (const int meter = list.MeterAt(index); meter != 0) {
        line += ';';
        line += QByteArray::number(meter);
    }
    return CheckedLine(line);
}

QByteArray JournalMeterLine(int meter, const QString& name)
{
    return CheckedLine(kMeterTag + ';' + QByteArray::number(meter) + ';' + NameField(name));
}

QByteArray JournalSavedLine(int count)
{
    return CheckedLine(kSavedTag + ';' + QByteArray::number(count));
}

tJournalContents ReadJournal(QIODevice& in)
{
    tJournalContents contents;
    bool first = true;
    QByteArray line; // a line that crosses the end of a chunk
    bool overlong = false;

    // One finished line (without its line feed); overlong lines come in cut short. A damaged
    // header is counted like any damaged line and the readings after it are read as this
    // format's: they check themselves.
    auto take = [&](const char* begin, const char* end, bool tooLong) {
        const bool firstLine = first;
        first = false;
        tSpan f[kMostFields];
        int count = 0;
        bool sound = !tooLong && Fields(begin, end, f, count);
        if (sound && count == 2 && f[0].Is(kHeaderTag)) {
            int64_t format = 0;
            sound = firstLine && ParseInt(f[1], 1, INT32_MAX, format);
            if (sound && format > kJournalFormat) contents.Newer = true;
        } else if (sound && count == 2 && f[0].Is(kSavedTag)) {
            // The mark counts every reading before it in the file; a damaged one among them
            // must not make it cover readings that came after, and more than were written
            // there makes the mark itself unsound.
            int64_t saved = 0;
            sound = ParseInt(f[1], 0, contents.Readings.Count() + contents.Unreadable, saved);
            if (sound) contents.SavedCount = int(std::min<int64_t>(saved, contents.Readings.Count()));
        } else if (sound && count == 3 && f[0].Is(kMeterTag)) {
            sound = NameMeter(f, contents.Readings);
        } else if (sound) {
            sound = AddReading(f, count, contents.Readings);
        }
        if (!sound) ++contents.Unreadable;
    };

    // A file of whole lines is read in place; only a line across two chunks is copied.
    std::vector<char> chunk(size_t(std::clamp<qint64>(in.bytesAvailable() + 1, 4096, 1 << 20)));
    for (;;) {
        const qint64 got = in.read(chunk.data(), qint64(chunk.size()));
        if (got <= 0) break;
        const char* p = chunk.data();
        const char* end = p + got;
        while (p < end && !contents.Newer) {
            const char* feed = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            const char* stop = feed ? feed : end;
            if (line.isEmpty() && !overlong && feed) {
                const bool tooLong = stop - p > kLongestLine;
                take(p, tooLong ? p : stop, tooLong);
                p = feed + 1;
                continue;
            }
            if (!overlong) {
                const qsizetype room = kLongestLine - line.size();
                if (stop - p > room) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(p, stop - p);
                }
            }
            if (!feed) break;
            take(line.constData(), line.constData() + line.size(), overlong);
            line.clear();
            overlong = false;
            p = feed + 1;
        }
        if (contents.Newer) return contents;
    }
    if (!line.isEmpty() || overlong) // a torn last line
        take(line.constData(), line.constData() + line.size(), overlong);
    return contents;
}

tJournalContents ReadJournalBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadJournal(buffer);
}

QString DefaultJournalFolder()
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!user.isEmpty() && QDir().mkpath(user)) return user;
    const QFileInfo program(ProgramFolder());
    if (program.isDir() && program.isWritable()) return ProgramFolder();
    return user.isEmpty() ? ProgramFolder() : user;
}

namespace {

// Whether the journal in this file was written by a newer program: its first line says so.
bool NewerJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray first = file.read(kLongestLine);
    const qsizetype feed = first.indexOf('\n');
    if (feed < 0) return false;
    first.truncate(feed + 1);
    return ReadJournalBytes(first).Newer;
}

} // namespace

tJournal::tJournal(const QString& folder, tClock& clock, QObject* parent)
    : QObject(parent), FFolder(folder), FClock(clock)
{
    FSyncer = std::make_unique<tBackgroundSync>();
    FSyncTimer = new QTimer(this);
    FSyncTimer->setSingleShot(true);
    connect(FSyncTimer, &QTimer::timeout, this, [this] {
        FSyncer->Request();
        FLastSync = FClock.NowMs();
    });
    // A disk that was full may have room again; the readings listed meanwhile go in then, even
    // when no reading comes.
    FRetryTimer = new QTimer(this);
    FRetryTimer->setInterval(kRetryEveryMs);
    connect(FRetryTimer, &QTimer::timeout, this, &tJournal::CatchUp);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        FFolderMissing = true;
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(SlotFile(folder, slot, "lock"));
        // A lock is stale only when its process is gone, however old it is: a program that
        // measures for days keeps its journal.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;
        FLock = std::move(lock);
        FSlot = slot;
        // A newer program's journal is left as it is; this instance takes another slot.
        if (NewerJournal(FilePath())) {
            FNewerLeft = FilePath();
            FLock.reset();
            FSlot = -1;
            continue;
        }
        return;
    }
}

tJournal::~tJournal()
{
    Sync();
}

void tJournal::Close()
{
    FFile.close();
    FSyncer->Watch(-1);
}

QString tJournal::FilePath() const
{
    return FSlot >= 0 ? SlotFile(FFolder, FSlot, "q2j") : QString();
}

tJournalState tJournal::State() const
{
    if (FFolderMissing) return tJournalState::NoFolder;
    if (!Active()) return tJournalState::FolderLocked;
    return FBroken ? tJournalState::Failing : tJournalState::Writing;
}

tJournalContents tJournal::Left() const
{
    QFile file(FilePath());
    if (!Active() || !file.open(QIODevice::ReadOnly)) return {};
    return ReadJournal(file);
}

void tJournal::Discard()
{
    Close();
    if (Active()) QFile::remove(FilePath());
    FWritten = 0;
    FSavedCount = 0;
    FMarked = 0;
    FNames.clear();
    FGoodSize = 0;
    FRewrite = false;
    FSyncTimer->stop();
    if (FBroken) {
        FBroken = false;
        FRetryTimer->stop();
        emit Resumed(); // a new file is tried with the next reading
    }
}

QString tJournal::SetAside()
{
    if (!Active()) return QString();
    Close();
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(FClock.WallMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QDir(FFolder).filePath(
        QStringLiteral("journal-%1-damaged-%2").arg(FSlot).arg(stamp));
    QString target = base + QStringLiteral(".q2j");
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QStringLiteral("-%1.q2j").arg(n);
    if (!QFile::rename(FilePath(), target)) {
        FLock.reset();
        FSlot = -1;
        return QString();
    }
    FWritten = FSavedCount = FMarked = 0;
    FNames.clear();
    FGoodSize = 0;
    return target;
}

void tJournal::Follow(tReadings& readings)
{
    FReadings = &readings;
    connect(&readings, &tReadings::Appended, this, &tJournal::CatchUp);
    connect(&readings, &tReadings::Cleared, this, &tJournal::Discard);
    connect(&readings, &tReadings::MeterNamed, this, &tJournal::CatchUp);
    connect(&readings, &QObject::destroyed, this, [this] { FReadings = nullptr; });
    CatchUp();
}

bool tJournal::Adopt(const tMeasList& readings)
{
    if (!Active()) return false;
    FSavedCount = FMarked = 0;
    if (Replace(readings)) return true;
    // The old file stays as it was; the retry writes the list anew.
    FWritten = 0;
    FRewrite = true;
    return false;
}

void tJournal::Continue(int count, int savedCount)
{
    if (!Active()) return;
    Close();
    FWritten = count;
    FSavedCount = FMarked = savedCount;
    // Not known without reading the file again: the names go in once more, which costs a
    // line each, as the last name of a meter counts.
    FNames.clear();
    FGoodSize = QFileInfo(FilePath()).size();
}

void tJournal::MarkSaved(int count)
{
    if (!FReadings) return;
    FSavedCount = std::clamp(count, FSavedCount, FReadings->Count());
    if (FSavedCount > FMarked && FWritten > 0) {
        CatchUp();
        Sync();
    }
}

bool tJournal::Undecided() const
{
    return FReadings && FReadings->Count() > FSavedCount;
}

// The names of the meters that the file does not give as the list does.
static QByteArray NameLines(const std::vector<QString>& names, const std::vector<QString>& written)
{
    QByteArray bytes;
    for (size_t meter = 0; meter < std::max(names.size(), written.size()); ++meter) {
        const QString name = meter < names.size() ? names[meter] : QString();
        if (name != (meter < written.size() ? written[meter] : QString()))
            bytes += JournalMeterLine(int(meter), name);
    }
    return bytes;
}

// What the list holds beyond the file, with a saved mark where one is due: normally the one
// reading just listed; after a failed write, everything listed since. A changed name goes in
// first, once the file has readings or gets some.
QByteArray tJournal::Pending() const
{
    const tMeasList& list = FReadings->List();
    const bool markDue = FSavedCount > FMarked;
    QByteArray bytes;
    if (FWritten > 0 || list.Count() > 0) bytes += NameLines(list.MeterNames(), FNames);
    // A mark for fewer readings than the file holds goes at its end: it covers the first
    // count, and the reader takes it so.
    if (markDue && FSavedCount <= FWritten) bytes += JournalSavedLine(FSavedCount);
    for (int i = FWritten; i < list.Count(); ++i) {
        if (markDue && FSavedCount > FWritten && i == FSavedCount)
            bytes += JournalSavedLine(FSavedCount);
        bytes += JournalReadingLine(list, i);
    }
    if (markDue && FSavedCount > FWritten && FSavedCount == list.Count())
        bytes += JournalSavedLine(FSavedCount);
    return bytes;
}

void tJournal::CatchUp()
{
    if (!Active() || !FReadings) return;
    if (FRewrite) {
        if (Replace(FReadings->List())) FRewrite = false;
    } else {
        const QByteArray bytes = Pending();
        if (bytes.isEmpty() || !Write(bytes)) return;
        FWritten = FReadings->Count();
        FNames = FReadings->List().MeterNames();
        FMarked = std::max(FMarked, FSavedCount);
    }
    if (FBroken && !FRewrite) {
        FBroken = false;
        FRetryTimer->stop();
        emit Resumed();
    }
}

// The whole list into a new file, by the safe save, with its saved mark: a restored list, and
// the retry after that failed.
bool tJournal::Replace(const tMeasList& list)
{
    QByteArray bytes = JournalHeaderLine();
    bytes += NameLines(list.MeterNames(), {});
    bytes.reserve(qsizetype(list.Count()) * 48 + bytes.size());
    for (int i = 0; i < list.Count(); ++i) {
        if (FSavedCount > 0 && i == FSavedCount) bytes += JournalSavedLine(FSavedCount);
        bytes += JournalReadingLine(list, i);
    }
    if (FSavedCount > 0 && FSavedCount == list.Count()) bytes += JournalSavedLine(FSavedCount);
    Close();
    const tSaveOutcome saved = ReplaceFile(FilePath(), bytes);
    if (!saved) {
        Fail(qt_error_string(saved.SystemError));
        return false;
    }
    FWritten = list.Count();
    FMarked = FSavedCount;
    FNames = list.MeterNames();
    FGoodSize = bytes.size();
    return true;
}

bool tJournal::Open()
{
    if (FFile.isOpen()) return true;
    FFile.setFileName(FilePath());
    // Unbuffered: every line reaches the system at once, so a killed program keeps it.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    FSyncer->Watch(FFile.handle());
    if (FGoodSize < 0) FGoodSize = FFile.size(); // a file followed as it stands
    // A line torn by a failed write goes, so that the lines written after it stay readable.
    if (FFile.size() > FGoodSize && !FFile.resize(FGoodSize)) return false;
    if (FFile.size() < FGoodSize) FGoodSize = FFile.size(); // shortened by someone else
    if (FGoodSize == 0) {
        const QByteArray header = JournalHeaderLine();
        if (FFile.write(header) != header.size()) return false;
        FGoodSize = header.size();
    }
    return true;
}

// False when it failed: then the journal is Failing and retries.
bool tJournal::Write(const QByteArray& bytes)
{
    qint64 done = 0;
    if (Open()) {
        // A short write is retried once, so that the error (no space, say) is known.
        for (int round = 0; round < 2 && done < bytes.size(); ++round) {
            const qint64 n = FFile.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0) break;
            done += n;
        }
    }
    if (done != bytes.size()) {
        const QString reason = FFile.errorString();
        Close();
        Fail(reason);
        return false;
    }
    FGoodSize += bytes.size();
    SyncSoon();
    return true;
}

void tJournal::Fail(const QString& reason)
{
    FFailReason = reason;
    if (!FRetryTimer->isActive()) FRetryTimer->start();
    if (FBroken) return; // said once
    FBroken = true;
    emit Failed(reason);
}

// Once a second is enough for a power cut to lose at most that second (a killed program
// loses nothing: every line is with the system at once); a last reading gets its sync from
// the timer.
void tJournal::SyncSoon()
{
    const int64_t now = FClock.NowMs();
    if (now - FLastSync >= kSyncEveryMs) {
        FSyncTimer->stop();
        FSyncer->Request();
        FLastSync = now;
        return;
    }
    if (!FSyncTimer->isActive()) FSyncTimer->start(int(kSyncEveryMs - (now - FLastSync)));
}

void tJournal::Sync()
{
    FSyncTimer->stop();
    if (FFile.isOpen()) ::fdatasync(FFile.handle());
    FLastSync = FClock.NowMs();
}
