// The faithful-reading check and the files left alone in this run.
#include "common/textfault.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <initializer_list>
#include <utility>

QString EncodingName(tTextFault fault)
{
    switch (fault) {
    case tTextFault::Utf8Bom:
    case tTextFault::Utf8:
        return QStringLiteral("UTF-8");
    case tTextFault::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case tTextFault::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case tTextFault::Utf32LE:
        return QStringLiteral("UTF-32 LE");
    case tTextFault::Utf32BE:
        return QStringLiteral("UTF-32 BE");
    default:
        return QString();
    }
}

void tTextCheck::Feed(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = p + size;
    // Keeps the first four bytes of the whole text, however small the pieces, for the byte-order
    // marks that Finish compares.
    for (const unsigned char* h = p; h < end && FHeadSize < 4; ++h)
        FHead[FHeadSize++] = *h;
    for (; p < end; ++p) {
        const unsigned char b = *p;
        // FAfterCr carries over between pieces, so a CR at the end of one piece is judged by the
        // first byte of the next. A CR that is the very last byte leaves FLoneCr unset.
        if (FAfterCr && b != '\n') FLoneCr = true;
        FAfterCr = b == '\r';
        if (b == 0) FNul = true;
        // Once the text is known not to be UTF-8, only the CR and NUL checks go on.
        if (!FUtf8) continue;
        if (FPending > 0) {
            // Only the first continuation byte gets the narrowed range; after it the range goes
            // back to 0x80–0xBF. For example, E0 80 80 would be an overlong form and fails here,
            // because 0x80 is below 0xA0.
            if (b < FLow || b > FHigh) {
                FUtf8 = false;
                continue;
            }
            FLow = 0x80;
            FHigh = 0xBF;
            --FPending;
            continue;
        }
        if (b < 0x80) continue;
        FBeyondAscii = true;
        // Lead bytes and the narrower ranges of their second byte that keep out overlong
        // forms, surrogates and numbers beyond U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            FPending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            FPending = 2;
            if (b == 0xE0) FLow = 0xA0;
            if (b == 0xED) FHigh = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            FPending = 3;
            if (b == 0xF0) FLow = 0x90;
            // The narrower ranges do the same for four-byte sequences: F0 needs 0x90 or more, and
            // F4 allows at most 0x8F, so F4 90 would lie beyond U+10FFFF and fails.
            if (b == 0xF4) FHigh = 0x8F;
        } else {
            FUtf8 = false;
        }
    }
}

tTextFault tTextCheck::Finish() const
{
    // A mark matches only when at least that many bytes were seen. A two-byte file FF FE fails the
    // four-byte UTF-32 LE test and is reported as UTF-16 LE.
    const auto head = [this](std::initializer_list<unsigned char> mark) {
        if (FHeadSize < int(mark.size())) return false;
        int i = 0;
        for (unsigned char m : mark)
            if (FHead[i++] != m) return false;
        return true;
    };
    // The four-byte marks first: UTF-32 LE begins like UTF-16 LE.
    if (head({0xFF, 0xFE, 0x00, 0x00})) return tTextFault::Utf32LE;
    if (head({0x00, 0x00, 0xFE, 0xFF})) return tTextFault::Utf32BE;
    if (head({0xEF, 0xBB, 0xBF})) return tTextFault::Utf8Bom;
    if (head({0xFF, 0xFE})) return tTextFault::Utf16LE;
    if (head({0xFE, 0xFF})) return tTextFault::Utf16BE;
    // Comes after the marks, so UTF-16 and UTF-32 text, full of NULs, is reported by its encoding.
    if (FNul) return tTextFault::Nul;
    // Windows-1252 text in the program's languages is hardly ever valid UTF-8: a lower-case
    // accented letter or a "ß" followed by an ASCII character already breaks it.
    if (FUtf8 && FBeyondAscii && FPending == 0) return tTextFault::Utf8;
    // A lone CR is reported only when no encoding or NUL fault applies.
    if (FLoneCr) return tTextFault::LoneCr;
    return tTextFault::None;
}

tTextFault TextFaultOf(const QByteArray& bytes)
{
    tTextCheck check;
    check.Feed(bytes.constData(), bytes.size());
    return check.Finish();
}

// ---- files left alone

namespace {

struct tLeftAloneRecord {
    QMutex Lock;
    QSet<QString> Noted;
    std::vector<tLeftAlone> Pending;
    std::function<void()> Listener;
};

tLeftAloneRecord& Record()
{
    // A function-local static is made on first use, which also covers a note arriving before any
    // listener is set.
    static tLeftAloneRecord record;
    return record;
}

} // namespace

void NoteLeftAlone(const QString& path, tTextFault fault)
{
    tLeftAloneRecord& r = Record();
    std::function<void()> listener;
    {
        const QMutexLocker lock(&r.Lock);
        // The absolute path is the key, so one file reached by a relative and by an absolute name
        // is noted once.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (r.Noted.contains(absolute)) return;
        r.Noted.insert(absolute);
        r.Pending.push_back({QDir::toNativeSeparators(absolute), fault});
        listener = r.Listener;
    }
    // The listener is copied under the lock and called after it is released. It may then call
    // TakeLeftAlone, which takes the same lock, without blocking itself.
    if (listener) listener();
}

std::vector<tLeftAlone> TakeLeftAlone()
{
    tLeftAloneRecord& r = Record();
    const QMutexLocker lock(&r.Lock);
    // Pending is emptied, so each entry is handed out once. Noted keeps every path, so a file is
    // never noted again in this run.
    return std::exchange(r.Pending, {});
}

void SetLeftAloneListener(std::function<void()> listener)
{
    tLeftAloneRecord& r = Record();
    const QMutexLocker lock(&r.Lock);
    r.Listener = std::move(listener);
}
