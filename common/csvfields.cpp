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

// Powers of ten that a double holds exactly.
constexpr double kTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x * 10^k with one rounding.
double TimesTen(double x, int k)
{
    return k >= 0 ? x * kTens[k] : x / kTens[-k];
}

constexpr double kInverseTens[10] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

// The count digits of n (below 10^9) with a point after the first point of them (none when
// that is all of them) to out, which holds 16 bytes; returns their end.
inline char* PutDigits(char* out, uint32_t n, int count, int point)
{
    if (count == 9) {
        *out++ = char('0' + n / 100000000);
        n %= 100000000;
        --count;
        --point;
    }
    const uint64_t digits = EightDigits(n) >> (8 * (8 - count)); // without leading zeros
    PutWord(out, digits);
    if (point >= count) return out + count;
    out[point] = '.';
    PutWord(out + point + 1, digits >> (8 * point));
    return out + count + 1;
}

// The text of value, whose magnitude is v, from its shortest digits: best * 10^exponent, best
// ending in no zero. Fixed or scientific, whichever is shorter, as std::to_chars chooses.
// Returns the length.
int PutShortest(float value, double v, uint32_t best, int exponent, char* out)
{
    const int count = DigitCount(best);
    const int scientificExponent = exponent + count - 1;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 4; // floats: two exponent digits
    char* p = out;
    if (value < 0) *p++ = '-';
    // Fixed or scientific, whichever is shorter.
    if (exponent < 0 && scientificExponent >= 0) { // the most: a point among the digits
        p = PutDigits(p, best, count, scientificExponent + 1);
    } else if (exponent < 0 && 2 - exponent <= scientificLength) {
        const int zeros = -scientificExponent - 1;
        PutWord(p, 0x3030303030302E30); // "0.000000": fixed wins with at most three zeros
        p = PutDigits(p + 2 + zeros, best, count, count);
    } else if (exponent >= 0 && scientificExponent + 1 <= scientificLength) {
        // Every integer in the interval is as short: the float's own value when it is one.
        const uint64_t whole = uint64_t(v);
        if (double(whole) == v) {
            p = std::to_chars(p, p + 20, whole).ptr;
        } else {
            p = PutDigits(p, best, count, count);
            std::memset(p, '0', size_t(exponent));
            p += exponent;
        }
    } else {
        p = PutDigits(p, best, count, 1);
        *p++ = 'e';
        *p++ = scientificExponent < 0 ? '-' : '+';
        p = TwoDigitChars(p, scientificExponent < 0 ? -scientificExponent : scientificExponent);
    }
    return int(p - out);
}

// For each exponent of ShortDecimal's range, from 2^-10 to 2^23, the fewest decimals at which
// the float's rounding interval is wider than 1, so holds an integer, or 8.
struct tDecimalStart {
    int8_t Decimals[34];
    constexpr tDecimalStart() : Decimals()
    {
        double half = 1.0 / double(uint64_t(1) << 34); // half the ulp at 2^-10
        for (int e = 0; e < 34; ++e, half *= 2) {
            int d = 0;
            for (double width = half; width <= 0.5 && d < 8; width *= 10)
                ++d;
            Decimals[e] = int8_t(d);
        }
    }
};
inline constexpr tDecimalStart kDecimalStart{};

// The shortest text of a float of magnitude 2^-10 to 2^24 with at most eight decimals, as the
// readings are: the fewest decimals d at which the integer nearest to v * 10^d lies inside the
// float's rounding interval scaled alike; that integer is the shortest and the nearest. An
// integer inside at d gives one at d + 1, so the search goes down from where the interval is
// wide enough to hold one. Every step is exact in double (v has 24 bits, 10^8 = 2^8 * 5^8 adds
// 27), so inside is decided exactly; and inside by at least half the float's ulp over 10^8,
// the text also reads back through a double. A candidate on an edge (which std::to_chars may
// take), two equally near, and a power of two (whose interval is lopsided): false, for
// FastShortest to decide.
bool ShortDecimal(float value, char* out, int& length)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude - (uint32_t(127 - 10) << 23) >= (uint32_t(34) << 23) || (bits & 0x7FFFFF) == 0)
        return false;
    const double v = std::fabs(double(value));
    // Half the float's ulp.
    const uint64_t halfBits = uint64_t(int(magnitude >> 23) - 151 + 1023) << 52;
    double half = 0;
    std::memcpy(&half, &halfBits, sizeof half);
    constexpr double kRound = 4503599627370496.0; // 2^52: adding it rounds to an integer
    int d = kDecimalStart.Decimals[(magnitude >> 23) - (127 - 10)];
    double nearest = (v * kTens[d] + kRound) - kRound;
    double off = std::fabs(v * kTens[d] - nearest);
    if (!(off < half * kTens[d])) return false;
    while (d > 0) {
        const double scaled = v * kTens[d - 1];
        const double fewer = (scaled + kRound) - kRound;
        const double fewerOff = std::fabs(scaled - fewer);
        const double width = half * kTens[d - 1];
        if (fewerOff > width) break; // then none with fewer decimals either
        if (fewerOff == width) return false;
        --d;
        nearest = fewer;
        off = fewerOff;
    }
    if (off == 0.5 || nearest >= 1e9) return false;
    uint32_t best = uint32_t(nearest);
    const int count = DigitCount(best);
    if (d > 0 && count > d) { // the most: a point among the digits
        char* p = out;
        if (bits >> 31) *p++ = '-';
        length = int(PutDigits(p, best, count, count - d) - out);
        return true;
    }
    int exponent = -d;
    // A whole number may end in zeros; with decimals, one fewer would have been found.
    if (d == 0) {
        while (best % 10 == 0) {
            best /= 10;
            ++exponent;
        }
    }
    length = PutShortest(value, v, best, exponent, out);
    return true;
}

// What std::to_chars(value) gives, worked out in double precision for a normal float of
// magnitude 1e-13 to 1e29 (the readings' range and far beyond). The float is scaled by a
// power of ten to about nine integer digits; its rounding interval, scaled alike, is then
// exact to a ten-millionth of the last digit. A candidate closer than a hundred-thousandth to
// an edge, or two candidates equally near, cannot be told apart that way: false, and the
// caller asks std::to_chars. Any text this gives lies well inside the interval, so it also
// reads back through a double. out holds kShortestChars.
Q_NEVER_INLINE bool FastShortest(float value, char* out, int& length)
{
    const double v = std::fabs(double(value));
    if (!(v >= 1e-13 && v < 1e29)) return false; // also 0, NaN and the infinities
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int(bits >> 23) & 0xFF;
    // The float's ulp, as a double; below a power of two the lower neighbour is half as far.
    const uint64_t ulpBits = uint64_t(biased - 150 + 1023) << 52;
    double ulp = 0;
    std::memcpy(&ulp, &ulpBits, sizeof ulp);
    const double above = v + ulp / 2;
    const double below = v - ((bits & 0x7FFFFF) == 0 ? ulp / 4 : ulp / 2);

    // log10(v) lies within 0.302 above (biased - 127) * log10(2): scaled gets 9 or 10 digits,
    // then 9 (or 8, when it rounded up to 10^9).
    const int twos = biased - 127;
    const int tens = twos >= 0 ? twos * 78913 >> 18 : -((-twos * 78913 + (1 << 18) - 1) >> 18);
    int k = 8 - tens;
    double scaled = TimesTen(v, k);
    if (scaled >= 1e9) scaled = TimesTen(v, --k);
    if (k < -22 || k > 22) return false;
    const double high = TimesTen(above, k);
    const double low = TimesTen(below, k);
    // Integers closer than this to an edge of the interval count as undecided.
    constexpr double kMargin = 1e-5;
    const double lowFloor = double(int64_t(low)); // both positive
    const double highFloor = double(int64_t(high));
    if (low - lowFloor < kMargin || lowFloor + 1 - low < kMargin || high - highFloor < kMargin ||
        highFloor + 1 - high < kMargin)
        return false;
    // The integers inside, then the multiples of 10, 100, ... inside, as long as there are
    // any: the largest power of ten that has some gives the fewest digits.
    uint32_t first = uint32_t(lowFloor) + 1; // scaled is below 10^9 + 1
    uint32_t last = uint32_t(highFloor);
    if (first > last) return false;
    int power = 0;
    while ((first + 9) / 10 <= last / 10) {
        first = (first + 9) / 10;
        last /= 10;
        ++power;
    }
    // Of those, the nearest to the float; two equally near cannot be told apart here.
    const double at = power == 0 ? scaled : scaled * kInverseTens[power];
    const double nearest = double(int64_t(at + 0.5));
    if (std::fabs(at - nearest) > 0.5 - kMargin) return false;
    // best * 10^exponent; best ends in no zero, or 10^(power + 1) would have had a multiple.
    const uint32_t best = std::clamp(uint32_t(nearest), first, last);
    length = PutShortest(value, v, best, power - k, out);
    return true;
}

} // namespace

namespace {

// ShortestNumberChars for what FastShortest leaves.
Q_NEVER_INLINE int OtherShortestChars(float value, char* buf)
{
    if (value == 0) { // "0", "-0"
        char* p = buf;
        if (std::signbit(value)) *p++ = '-';
        *p++ = '0';
        return int(p - buf);
    }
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

} // namespace

int ShortestNumberChars(float value, char* buf)
{
    int length = 0;
    if (ShortDecimal(value, buf, length) || FastShortest(value, buf, length)) return length;
    return OtherShortestChars(value, buf);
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

QString ShortestNumber(double value, QChar decimalPoint)
{
    return ShortestNumber(value).replace(u'.', decimalPoint);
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

tCsvStyle CsvStyleOf(tCsvConvention convention, QChar languagePoint)
{
    switch (convention) {
    case tCsvConvention::Language:
        break;
    case tCsvConvention::SemicolonComma:
        return {';', ','};
    case tCsvConvention::CommaPoint:
        return {',', '.'};
    case tCsvConvention::SemicolonPoint:
        return {';', '.'};
    }
    return languagePoint == u',' ? tCsvStyle{';', ','} : tCsvStyle{',', '.'};
}

QString SheetDateTime(tLocalTimes& times, int64_t msSinceEpoch, const tCsvStyle& style)
{
    char text[tLocalTimes::kIsoChars + 1];
    const char* const end = times.Sheet(text, msSinceEpoch, style.Separator, style.DecimalPoint);
    return QString::fromUtf8(text, int(end - text));
}

QString SheetDateTime(int64_t msSinceEpoch, const tCsvStyle& style)
{
    tLocalTimes times;
    return SheetDateTime(times, msSinceEpoch, style);
}

QByteArray CsvStyleComments(const tCsvStyle& style)
{
    return QByteArray("# separator: ") + style.Separator + "\n# decimal: " + style.DecimalPoint +
           '\n';
}

char* tLocalTimes::SheetOther(char* out, const char* iso, const char* end, char separator,
                              char decimalPoint)
{
    if (end == iso) { // no stamp: both fields empty
        *out = separator;
        return out + 1;
    }
    // "<date>T<hh:mm:ss>.<zzz><offset>"
    const char* const t = static_cast<const char*>(std::memchr(iso, 'T', size_t(end - iso)));
    const char* const dot =
        t ? static_cast<const char*>(std::memchr(t, '.', size_t(end - t))) : nullptr;
    if (!t || !dot || end - dot < 4) { // not expected; the text as it is
        std::memcpy(out, iso, size_t(end - iso));
        return out + (end - iso);
    }
    const char* const zone = dot + 4;
    char* p = out;
    std::memcpy(p, iso, size_t(t - iso));
    p += t - iso;
    *p++ = ' ';
    std::memcpy(p, t + 1, size_t(dot - t - 1));
    p += dot - t - 1;
    *p++ = decimalPoint;
    std::memcpy(p, dot + 1, 3);
    p += 3;
    *p++ = separator;
    std::memcpy(p, zone, size_t(end - zone));
    return p + (end - zone);
}

QString CsvField(const QString& field)
{
    return CsvField(field, QLatin1Char(';'));
}

QString CsvField(const QString& field, QChar separator)
{
    const bool special = std::any_of(field.begin(), field.end(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\r' || c == u'\n';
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
    if (previous.atUtc.isValid())
        from = std::max<int64_t>(from, previous.atUtc.toMSecsSinceEpoch());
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

char* tLocalTimes::IsoOther(char* p, int64_t ms)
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
        char* d = TwoDigitChars(TwoDigitChars(FDate, year / 100), year % 100);
        *d++ = '-';
        d = TwoDigitChars(d, month);
        *d++ = '-';
        d = TwoDigitChars(d, day);
        *d = 'T';
    }
    std::memcpy(p, FDate, sizeof FDate);
    p += sizeof FDate;
    p = TwoDigitChars(p, rest / 3600000);
    rest %= 3600000;
    *p++ = ':';
    p = TwoDigitChars(p, rest / 60000);
    rest %= 60000;
    *p++ = ':';
    p = TwoDigitChars(p, rest / 1000);
    rest %= 1000;
    *p++ = '.';
    *p++ = char('0' + rest / 100);
    p = TwoDigitChars(p, rest % 100);
    if (offset != FZoneTextOffset) {
        FZoneTextOffset = offset;
        const int minutes = (offset < 0 ? -offset : offset) / 60;
        FZoneText[0] = offset < 0 ? '-' : '+';
        TwoDigitChars(FZoneText + 1, minutes / 60);
        FZoneText[3] = ':';
        TwoDigitChars(FZoneText + 4, minutes % 60);
    }
    std::memcpy(p, FZoneText, sizeof FZoneText);
    p += sizeof FZoneText;
    // Kept for the stamps to come in this second.
    const int64_t second = ms - ms % 1000;
    if (SecondInRun(second)) {
        FIsoSecond = second;
        std::memcpy(FIso, p - kIsoLength, kIsoLength);
    }
    return p;
}

char* tLocalTimes::ClockOther(char* p, int64_t ms)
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
    p = TwoDigitChars(p, h);
    *p++ = ':';
    p = TwoDigitChars(p, m);
    *p++ = ':';
    p = TwoDigitChars(p, s);
    const int64_t second = ms - ms % 1000;
    if (ms != kNoStamp && ms >= kOwnFrom && ms < kOwnUntil && SecondInRun(second)) {
        FClockSecond = second;
        std::memcpy(FClock, p - 8, 8);
    }
    return p;
}
