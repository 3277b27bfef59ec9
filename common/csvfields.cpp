#include "common/csvfields.h"

#include "common/unit.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The sign of a NaN carries nothing; "-nan" would only puzzle a reader.
QString NotANumber()
{
    return QStringLiteral("nan");
}

bool ReadsBackThroughDouble(const char* text, const char* end, float value)
{
    double wide = 0;
    const std::from_chars_result read = std::from_chars(text, end, wide);
    return read.ec == std::errc() && float(wide) == value;
}

} // namespace

int ShortestNumberChars(float value, char* buf)
{
    if (std::isnan(value)) {
        std::memcpy(buf, "nan", 3);
        return 3;
    }
    // Without a format std::to_chars gives the shortest text that reads back exactly, in
    // the "C" locale whatever the user's.
    const std::to_chars_result end = std::to_chars(buf, buf + kShortestChars, value);
    // A script reads it as a double and rounds that to a float. For one float in four billion
    // (7.038531e-26 and its negative) the double then lies past the midpoint to the neighbour:
    // then the shortest text that reads back both ways.
    if (!ReadsBackThroughDouble(buf, end.ptr, value)) {
        for (int digits = 1; digits <= 9; ++digits) {
            char other[32];
            const std::to_chars_result last = std::to_chars(other, other + sizeof other, value,
                                                            std::chars_format::general, digits);
            float direct = 0;
            const std::from_chars_result read = std::from_chars(other, last.ptr, direct);
            if (read.ec == std::errc() && direct == value &&
                ReadsBackThroughDouble(other, last.ptr, value)) {
                const int length = int(last.ptr - other);
                std::memcpy(buf, other, size_t(length));
                return length;
            }
        }
    }
    return int(end.ptr - buf);
}

QString ShortestNumber(float value)
{
    char buf[kShortestChars];
    return QString::fromLatin1(buf, ShortestNumberChars(value, buf));
}

QString ShortestNumber(double value)
{
    if (std::isnan(value)) return NotANumber();
    char buf[32];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(end.ptr - buf));
}

QString ShortestNumber(float value, QChar decimalPoint)
{
    return ShortestNumber(value).replace(u'.', decimalPoint);
}

QString IsoLocalDateTime(const QDateTime& stamp)
{
    if (!stamp.isValid()) return QString();
    const QDateTime local = stamp.toLocalTime();
    // Qt writes no offset for a local time: it is added here.
    const int offset = local.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           (offset < 0 ? u'-' : u'+') + QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString CsvField(const QString& field)
{
    const bool special = std::any_of(field.begin(), field.end(), [](QChar c) {
        return c == u';' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (!special) return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString OneLine(const QString& text)
{
    // Every line break a reader might split at, not only CR and LF.
    static const QRegularExpression breaks(
        QStringLiteral("\\s*[\\r\\n\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]+\\s*"));
    QString line = text.trimmed();
    line.replace(breaks, QStringLiteral(" / "));
    return line;
}

QString IsoLocalDateTime(int64_t msSinceEpoch)
{
    return IsoLocalDateTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch));
}

QString UnitSymbol(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit ? QString::fromUtf8(unit->Symbol) : QString();
}

namespace {

// Where tLocalTimes works the date out itself: from 1970 to the end of year 9999, which
// "yyyy" writes with four digits. Anything else goes through QDateTime as before.
constexpr int64_t kOwnFrom = int64_t(2) * 86400000;
constexpr int64_t kOwnUntil = int64_t(2932894) * 86400000; // 9999-12-30
constexpr int64_t kDayMs = 86400000;
constexpr int64_t kYearMs = int64_t(366) * kDayMs;

// The local time's offset as QDateTime gives it, which the files have always used.
int QtOffset(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
}

char* Two(char* p, int n)
{
    p[0] = char('0' + n / 10);
    p[1] = char('0' + n % 10);
    return p + 2;
}

// Year, month and day of a day count since 1970-01-01 (proleptic Gregorian).
void CivilDate(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

} // namespace

tLocalTimes::tLocalTimes() : FZone(QTimeZone::systemTimeZone()) {}

int tLocalTimes::OffsetAt(int64_t ms)
{
    if (ms >= FFrom && ms < FUntil) return FOffset;
    FOffset = QtOffset(ms);
    FFrom = ms;
    FUntil = ms + 1;
    if (!FZone.isValid()) return FOffset;
    // The run between the zone's transitions around the stamp (a year at most), checked at
    // both ends against the conversion the files have always used.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QTimeZone::OffsetData next = FZone.nextTransition(utc);
    const QTimeZone::OffsetData previous = FZone.previousTransition(utc.addMSecs(1));
    int64_t until = ms + kYearMs;
    int64_t from = ms - kYearMs;
    if (next.atUtc.isValid()) until = std::min<int64_t>(until, next.atUtc.toMSecsSinceEpoch());
    if (previous.atUtc.isValid()) from = std::max<int64_t>(from, previous.atUtc.toMSecsSinceEpoch());
    if (from <= ms && ms < until && QtOffset(until - 1) == FOffset && QtOffset(from) == FOffset) {
        FFrom = from;
        FUntil = until;
    }
    return FOffset;
}

bool tLocalTimes::LocalMs(int64_t ms, int64_t& local, int& offset)
{
    if (ms < kOwnFrom || ms >= kOwnUntil) return false;
    offset = OffsetAt(ms);
    local = ms + int64_t(offset) * 1000;
    return true;
}

char* tLocalTimes::Iso(char* p, int64_t ms)
{
    if (ms == kNoStamp) return p;
    int64_t local = 0;
    int offset = 0;
    if (!LocalMs(ms, local, offset)) {
        const QByteArray text = IsoLocalDateTime(QDateTime::fromMSecsSinceEpoch(ms)).toUtf8();
        const int length = int(std::min<qsizetype>(text.size(), kIsoChars)); // 30 or a few more
        std::memcpy(p, text.constData(), size_t(length));
        return p + length;
    }
    const int64_t days = local / kDayMs; // local is positive here
    int rest = int(local - days * kDayMs);
    if (days != FDay) {
        // The date changes once a day of readings: "yyyy-MM-ddT" is kept.
        FDay = days;
        int year = 0, month = 0, day = 0;
        CivilDate(days, year, month, day);
        char* d = Two(Two(FDate, year / 100), year % 100);
        *d++ = '-';
        d = Two(d, month);
        *d++ = '-';
        d = Two(d, day);
        *d = 'T';
    }
    std::memcpy(p, FDate, sizeof FDate);
    p += sizeof FDate;
    p = Two(p, rest / 3600000);
    rest %= 3600000;
    *p++ = ':';
    p = Two(p, rest / 60000);
    rest %= 60000;
    *p++ = ':';
    p = Two(p, rest / 1000);
    rest %= 1000;
    *p++ = '.';
    *p++ = char('0' + rest / 100);
    p = Two(p, rest % 100);
    if (offset != FZoneTextOffset) {
        FZoneTextOffset = offset;
        const int minutes = (offset < 0 ? -offset : offset) / 60;
        FZoneText[0] = offset < 0 ? '-' : '+';
        Two(FZoneText + 1, minutes / 60);
        FZoneText[3] = ':';
        Two(FZoneText + 4, minutes % 60);
    }
    std::memcpy(p, FZoneText, sizeof FZoneText);
    return p + sizeof FZoneText;
}

char* tLocalTimes::Clock(char* p, int64_t ms)
{
    int64_t local = 0;
    int offset = 0;
    int h = 0, m = 0, s = 0;
    if (ms == kNoStamp) {
    } else if (LocalMs(ms, local, offset)) {
        const int second = int((local / 1000) % 86400);
        h = second / 3600;
        m = second / 60 % 60;
        s = second % 60;
    } else {
        const QTime t = QDateTime::fromMSecsSinceEpoch(ms).time();
        if (t.isValid()) {
            h = t.hour();
            m = t.minute();
            s = t.second();
        }
    }
    p = Two(p, h);
    *p++ = ':';
    p = Two(p, m);
    *p++ = ':';
    return Two(p, s);
}
