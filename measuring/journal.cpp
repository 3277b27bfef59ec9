#include "measuring/journal.h"

#include "common/clock.h"
#include "common/progfolder.h"
#include "common/filesave.h"
#include "measuring/readings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSlots = 8;
constexpr int kLongestLine = 200; // well above any line the journal writes
constexpr int64_t kSyncEveryMs = 1000;
const QByteArray kHeaderTag = "quirrel2-journal";
const QByteArray kSavedTag = "saved";

QByteArray Checked(QByteArray line)
{
    const quint16 check = qChecksum(QByteArrayView(line));
    line += ';';
    line += QByteArray::number(check, 16).rightJustified(4, '0');
    line += '\n';
    return line;
}

// The shortest text that reads back to the same float.
QByteArray FloatText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text));
}

bool ParseFloat(const QByteArray& text, float& value)
{
    if (text.isEmpty()) return false;
    const char* end = text.constData() + text.size();
    const auto result = std::from_chars(text.constData(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseInt(const QByteArray& text, int64_t lowest, int64_t highest, int64_t& value)
{
    if (text.isEmpty()) return false;
    const char* end = text.constData() + text.size();
    const auto result = std::from_chars(text.constData(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= lowest && value <= highest;
}

// The fields of a sound line without its check; none when the check fails.
bool Fields(const QByteArray& line, QList<QByteArray>& fields)
{
    const qsizetype cut = line.lastIndexOf(';');
    if (cut < 0 || line.size() - cut - 1 != 4) return false;
    bool ok = false;
    const uint check = line.mid(cut + 1).toUInt(&ok, 16);
    const QByteArray body = line.left(cut);
    if (!ok || check != qChecksum(QByteArrayView(body))) return false;
    fields = body.split(';');
    return true;
}

bool AddReading(const QList<QByteArray>& f, tMeasList& list)
{
    if (f.size() != 6) return false;
    int64_t ms = 0, unit = 0, source = 0, bank = kNoMemoryBank;
    float value = 0, factor = 1;
    if (!ParseInt(f[0], INT64_MIN + 1, INT64_MAX, ms) || !ParseFloat(f[1], value) ||
        !ParseInt(f[2], 0, kUnitCount - 1, unit) || !ParseInt(f[3], 0, 2, source) ||
        (!f[4].isEmpty() && !ParseInt(f[4], 0, 9, bank)) || !ParseFloat(f[5], factor))
        return false;
    list.Add(value, uint8_t(unit), ms, tReadingSource(source), int(bank), factor);
    return true;
}

// The folder's lock and journal of one slot.
QString SlotFile(const QString& folder, int slot, const char* extension)
{
    return QDir(folder).filePath(QStringLiteral("journal-%1.%2").arg(slot).arg(
        QLatin1String(extension)));
}

} // namespace

// Syncing a file to the disk takes milliseconds on a slow disk; the window must not wait for
// it. A thread of its own syncs the file when asked, on a duplicate of its handle, so that
// the journal may close or replace its file meanwhile.
class tJournal::tBackgroundSync {
public:
    tBackgroundSync() : FThread([this] { Loop(); }) {}
    ~tBackgroundSync()
    {
        {
            std::lock_guard<std::mutex> hold(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
        if (FFd >= 0) ::close(FFd);
    }
    // The file to sync from now on; -1: none.
    void Watch(int fd)
    {
        std::lock_guard<std::mutex> hold(FMutex);
        if (FFd >= 0) ::close(FFd);
        FFd = fd >= 0 ? ::dup(fd) : -1;
        FPending = false;
    }
    void Request()
    {
        {
            std::lock_guard<std::mutex> hold(FMutex);
            FPending = true;
        }
        FWake.notify_one();
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> hold(FMutex);
        for (;;) {
            FWake.wait(hold, [this] { return FStop || FPending; });
            if (FStop) return;
            FPending = false;
            const int fd = FFd >= 0 ? ::dup(FFd) : -1;
            hold.unlock();
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
            hold.lock();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    int FFd = -1;
    bool FPending = false;
    bool FStop = false;
    std::thread FThread;
};

QByteArray JournalHeaderLine()
{
    return Checked(kHeaderTag + ';' + QByteArray::number(kJournalFormat));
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
    return Checked(line);
}

QByteArray JournalSavedLine(int count)
{
    return Checked(kSavedTag + ';' + QByteArray::number(count));
}

tJournalContents ReadJournal(QIODevice& in)
{
    tJournalContents contents;
    bool header = false;
    bool damaged = false;
    QByteArray line;
    bool overlong = false;

    // One finished line (without its line feed); overlong lines come in cut short.
    auto take = [&](const QByteArray& text, bool tooLong) {
        if (damaged) {
            ++contents.Unreadable;
            return;
        }
        QList<QByteArray> f;
        bool sound = !tooLong && Fields(text, f);
        if (sound && !header) {
            int64_t format = 0;
            sound = f.size() == 2 && f[0] == kHeaderTag && ParseInt(f[1], 1, INT32_MAX, format);
            if (sound && format > kJournalFormat) {
                contents.Newer = true;
                return;
            }
            header = sound;
        } else if (sound && f.size() == 2 && f[0] == kSavedTag) {
            int64_t count = 0;
            sound = ParseInt(f[1], 0, contents.Readings.Count(), count);
            if (sound) contents.SavedCount = int(count);
        } else if (sound) {
            sound = AddReading(f, contents.Readings);
        }
        if (!sound) {
            damaged = true;
            ++contents.Unreadable;
        }
    };

    char chunk[65536];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got <= 0) break;
        const char* p = chunk;
        const char* end = chunk + got;
        while (p < end && !contents.Newer) {
            const char* feed = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            const char* stop = feed ? feed : end;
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
            take(line, overlong);
            line.clear();
            overlong = false;
            p = feed + 1;
        }
        if (contents.Newer) return contents;
    }
    if (!line.isEmpty() || overlong) take(line, overlong); // a torn last line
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
    return program.isDir() && program.isWritable() ? ProgramFolder() : QString();
}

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
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    for (int slot = 0; slot < kSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(SlotFile(folder, slot, "lock"));
        // A lock is stale only when its process is gone, however old it is: a program that
        // measures for days keeps its journal.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;
        FLock = std::move(lock);
        FSlot = slot;
        // A newer program's journal is left as it is; this instance takes another slot.
        if (Left().Newer) {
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
    FBroken = false;
    FSyncTimer->stop();
}

void tJournal::Follow(tReadings& readings)
{
    FReadings = &readings;
    connect(&readings, &tReadings::Appended, this, &tJournal::CatchUp);
    connect(&readings, &tReadings::Cleared, this, &tJournal::Discard);
    connect(&readings, &QObject::destroyed, this, [this] { FReadings = nullptr; });
    CatchUp();
}

bool tJournal::Adopt(const tMeasList& readings)
{
    if (!Active()) return false;
    Close();
    QByteArray bytes = JournalHeaderLine();
    bytes.reserve(qsizetype(readings.Count()) * 48 + bytes.size());
    for (int i = 0; i < readings.Count(); ++i)
        bytes += JournalReadingLine(readings, i);
    const tSaveOutcome saved = ReplaceFile(FilePath(), bytes);
    if (!saved) {
        FBroken = true;
        emit Failed(qt_error_string(saved.SystemError));
        return false;
    }
    FWritten = readings.Count();
    FSavedCount = 0;
    FBroken = false;
    return true;
}

void tJournal::MarkSaved()
{
    if (!FReadings) return;
    if (FWritten > 0 && FWritten == FReadings->Count()) {
        Write(JournalSavedLine(FWritten));
        Sync();
    }
    FSavedCount = FReadings->Count();
}

bool tJournal::Undecided() const
{
    return FReadings && FReadings->Count() > FSavedCount;
}

// Writes what the list holds beyond the file: normally the one reading just listed.
void tJournal::CatchUp()
{
    if (!Active() || FBroken || !FReadings) return;
    const tMeasList& list = FReadings->List();
    if (FWritten >= list.Count()) return;
    QByteArray bytes;
    for (int i = FWritten; i < list.Count(); ++i)
        bytes += JournalReadingLine(list, i);
    Write(bytes);
    if (!FBroken) FWritten = list.Count();
}

bool tJournal::Open()
{
    if (FFile.isOpen()) return true;
    FFile.setFileName(FilePath());
    // Unbuffered: every line reaches the system at once, so a killed program keeps it.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    FSyncer->Watch(FFile.handle());
    if (FFile.size() == 0) {
        const QByteArray header = JournalHeaderLine();
        if (FFile.write(header) != header.size()) return false;
    }
    return true;
}

void tJournal::Write(const QByteArray& bytes)
{
    if (!Open() || FFile.write(bytes) != bytes.size()) {
        FBroken = true;
        const QString reason = FFile.errorString();
        Close();
        emit Failed(reason);
        return;
    }
    SyncSoon();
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
