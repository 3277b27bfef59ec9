// The fields of every CSV file the program writes (the reading list, the nine-point
// measurement, the survey), so that one script reads them all the same way.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QtAlgorithms>
#include <QtEndian>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

// The shortest text that reads back as the same float, whether read as a float or as a double
// that is then rounded to a float (as a script does), e.g. "123.456", "-999", "1e+20",
// "3.4028235e+38" (the float maximum), "1e-45" (the smallest denormal), "-0". A value that is
// not finite is "inf", "-inf" or "nan", as strtod, std::from_chars and Python's float() read
// them. The decimal separator is a point unless another is given.
QString ShortestNumber(float value);
QString ShortestNumber(float value, QChar decimalPoint);
// The same for a figure worked out in double precision (a position, a mean).
QString ShortestNumber(double value);
QString ShortestNumber(double value, QChar decimalPoint);
// ShortestNumber(value) as Latin-1 bytes into out, which holds at least kShortestChars; the
// number of bytes. For files of many numbers, without a string per number.
constexpr int kShortestChars = 32;
int ShortestNumberChars(float value, char* out);

// Digits for files of many numbers: the pairs "00" to "99" back to back, and the triples
// "000" to "999" four bytes apart.
struct tDigitTable {
    char Two[200];
    char Three[4000];
    constexpr tDigitTable() : Two(), Three()
    {
        for (int n = 0; n < 100; ++n) {
            Two[2 * n] = char('0' + n / 10);
            Two[2 * n + 1] = char('0' + n % 10);
        }
        for (int n = 0; n < 1000; ++n) {
            Three[4 * n] = char('0' + n / 100);
            Three[4 * n + 1] = char('0' + n / 10 % 10);
            Three[4 * n + 2] = char('0' + n % 10);
        }
    }
};
inline constexpr tDigitTable kDigitTable{};

// The two digits of n (0 to 99) to out; returns their end.
inline char* TwoDigitChars(char* out, int n)
{
    std::memcpy(out, kDigitTable.Two + 2 * n, 2);
    return out + 2;
}

// The eight decimal digits of n (below 10^8), leading zeros included, as the bytes of a
// word, the first digit in the lowest: worked out in the word as two halves, four pairs,
// eight digits at once, and stored by PutWord without being read back.
inline uint64_t EightDigits(uint32_t n)
{
    // Quotients by 100 and 10 as multiplications: exact for these ranges.
    const uint64_t fours = n / 10000 | uint64_t(n % 10000) << 32;
    const uint64_t highPairs = (fours * 10486 >> 20) & 0x0000007F0000007F;
    const uint64_t pairs = highPairs | (fours - highPairs * 100) << 16;
    const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
    return (tens | (pairs - tens * 10) << 8) | 0x3030303030303030;
}

// The eight bytes of word to out, its lowest first.
inline void PutWord(char* out, uint64_t word)
{
    word = qToLittleEndian(word);
    std::memcpy(out, &word, sizeof word);
}

// The number of decimal digits of n.
inline int DigitCount(uint32_t n)
{
    static constexpr uint32_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
    // From the bit length: 1233 / 4096 is just above log10(2). Zero has a digit, as one.
    n |= 1;
    const int count = int(32 - qCountLeadingZeroBits(n)) * 1233 >> 12;
    return count + (n >= kPowers[count]);
}

// The decimal digits of n to out, which holds 10 bytes; returns their end.
inline char* UnsignedChars(char* out, uint32_t n)
{
    if (n < 10000) { // the most, in pairs
        if (n < 100) {
            if (n < 10) {
                *out = char('0' + n);
                return out + 1;
            }
            return TwoDigitChars(out, int(n));
        }
        const uint32_t high = n / 100;
        if (high < 10)
            *out++ = char('0' + high);
        else
            out = TwoDigitChars(out, int(high));
        return TwoDigitChars(out, int(n % 100));
    }
    if (n >= 100000000) return std::to_chars(out, out + 10, n).ptr;
    const int count = DigitCount(n);
    PutWord(out, EightDigits(n) >> (8 * (8 - count))); // without the leading zeros
    return out + count;
}

// ISO 8601 local date and time with milliseconds and the UTC offset in force at that moment,
// e.g. "2026-06-01T08:00:00.250+02:00": a reader elsewhere, or after the clocks changed,
// still gets the moment right. Empty for an invalid stamp.
QString IsoLocalDateTime(const QDateTime& stamp);

// How a CSV file divides its fields and writes its decimals. A spreadsheet reads a file as
// numbers and date-times only in the convention of its own language: where the decimal sign
// is a comma, fields are divided by ';' (a decimal point there is taken for a thousands
// separator, "123.456" lx for 123456); where it is a point, by ','.
struct tCsvStyle {
    char Separator = ';';
    char DecimalPoint = '.';
    friend bool operator==(const tCsvStyle& a, const tCsvStyle& b)
    {
        return a.Separator == b.Separator && a.DecimalPoint == b.DecimalPoint;
    }
};

// What the user chose for the files: the language's convention, or one of the fixed ones.
// Stored by number: the order stays.
enum class tCsvConvention : uint8_t { Language, SemicolonComma, CommaPoint, SemicolonPoint };
constexpr int kCsvConventions = 4;

// The style of a convention for a language whose decimal sign is languagePoint.
tCsvStyle CsvStyleOf(tCsvConvention convention, QChar languagePoint);

// A local date and time as a spreadsheet reads it, then the UTC offset in force at that
// moment as a field of its own: "2026-12-13 10:23:06.332,+01:00", or with a decimal comma
// "2026-12-13 10:23:06,332;+01:00" (spreadsheets of such languages take only their own
// decimal sign before the milliseconds). An invalid stamp gives two empty fields. The offset
// keeps the moment unambiguous when the clocks go back: UTC is date_time - utc_offset.
QString SheetDateTime(int64_t msSinceEpoch, const tCsvStyle& style);

// The lines a CSV file names its style with, "# separator: ;" and "# decimal: ,", each
// ending in LF.
QByteArray CsvStyleComments(const tCsvStyle& style);

// The field as it is, or in double quotes with inner quotes doubled when it holds ';', '"',
// CR or LF.
QString CsvField(const QString& field);
// The same for a file whose fields another separator divides.
QString CsvField(const QString& field, QChar separator);

// A text for a comment line: each run of line breaks becomes " / ", so that the comment stays
// one line.
QString OneLine(const QString& text);

// The same for a time stamp in milliseconds since the epoch.
QString IsoLocalDateTime(int64_t msSinceEpoch);

// Local times of many stamps, as IsoLocalDateTime and QDateTime's local time give them, with
// one time-zone lookup per run of stamps under the same UTC offset instead of one per stamp.
// The zone is the system's when the object is made. Not for sharing between threads.
class tLocalTimes {
public:
    tLocalTimes();
    // Writes IsoLocalDateTime(msSinceEpoch) as UTF-8 (nothing for kNoStamp) to out, which
    // holds at least kIsoChars; returns the end.
    static constexpr int kIsoChars = 64;
    char* Iso(char* out, int64_t msSinceEpoch)
    {
        // Stamps come in order, most in the second before: its text, new milliseconds.
        uint64_t into = uint64_t(msSinceEpoch) - uint64_t(FIsoSecond);
        if (into >= 1000) {
            if (into >= 2000 || !NextSecond(FIso + 17, FIsoSecond))
                return IsoOther(out, msSinceEpoch);
            into -= 1000;
        }
        std::memcpy(out, FIso, sizeof FIso);
        std::memcpy(out + 20, kDigitTable.Three + 4 * into, 3);
        return out + kIsoLength;
    }
    // Writes SheetDateTime(msSinceEpoch, {separator, decimalPoint}) as UTF-8 to out, which
    // holds at least kIsoChars + 1; returns the end.
    char* Sheet(char* out, int64_t msSinceEpoch, char separator, char decimalPoint)
    {
        char iso[kIsoChars];
        const char* const end = Iso(iso, msSinceEpoch);
        if (end - iso == kIsoLength && iso[10] == 'T') { // the common case
            std::memcpy(out, iso, 23);
            out[10] = ' ';
            out[19] = decimalPoint;
            out[23] = separator;
            std::memcpy(out + 24, iso + 23, 6);
            return out + 30;
        }
        return SheetOther(out, iso, end, separator, decimalPoint);
    }
    // Writes the local time of day "hh:mm:ss" ("00:00:00" for kNoStamp); returns the end.
    char* Clock(char* out, int64_t msSinceEpoch)
    {
        const uint64_t into = uint64_t(msSinceEpoch) - uint64_t(FClockSecond);
        if (into >= 1000 && (into >= 2000 || !NextSecond(FClock + 6, FClockSecond)))
            return ClockOther(out, msSinceEpoch);
        std::memcpy(out, FClock, sizeof FClock);
        return out + 8;
    }
    // The offset from UTC at that moment, in seconds.
    int OffsetAt(int64_t msSinceEpoch);

    static constexpr int64_t kNoStamp = std::numeric_limits<int64_t>::min();

private:
    // Milliseconds of local time, or false for a stamp outside the years it works out itself.
    bool LocalMs(int64_t msSinceEpoch, int64_t& local, int& offset);
    // Sheet for a text of another length: none, or a year of more than four digits.
    static char* SheetOther(char* out, const char* iso, const char* end, char separator,
                            char decimalPoint);
    // Iso and Clock for a stamp outside the second they keep.
    char* IsoOther(char* out, int64_t msSinceEpoch);
    char* ClockOther(char* out, int64_t msSinceEpoch);
    // The second of UTC from second to second + 999 ms lies in one run of equal offsets.
    bool SecondInRun(int64_t second) const { return second >= FFrom && second + 1000 <= FUntil; }
    // Moves a kept text on to the next second when that is in the same minute and run: its
    // seconds' digits "ss" and the second it names. False when it cannot.
    bool NextSecond(char* ss, int64_t& second) const
    {
        if ((ss[0] == '5' && ss[1] == '9') || !SecondInRun(second + 1000)) return false;
        if (ss[1] == '9') {
            ++ss[0];
            ss[1] = '0';
        } else {
            ++ss[1];
        }
        second += 1000;
        return true;
    }

    QTimeZone FZone;
    int64_t FFrom = 0; // the run of FOffset: FFrom <= stamp < FUntil
    int64_t FUntil = 0;
    int FOffset = 0;
    int64_t FDay = -1;        // the local day FDate names
    char FDate[11];           // "yyyy-MM-ddT"
    int FZoneTextOffset = -1; // the offset FZoneText names, seconds (never -1 s)
    char FZoneText[6];        // "+hh:mm"
    // The UTC second whose text FIso holds; Iso writes the milliseconds into it.
    static constexpr int kIsoLength = 29;
    int64_t FIsoSecond = kNoStamp;
    char FIso[32] = {};
    // The same for Clock.
    int64_t FClockSecond = kNoStamp;
    char FClock[8] = {};
};

// SheetDateTime with the zone lookups of times: for a file of many rows, one object for all.
QString SheetDateTime(tLocalTimes& times, int64_t msSinceEpoch, const tCsvStyle& style);

// "lx", "fc", "cd/m²", "fL"; empty for an unknown code.
QString UnitSymbol(uint8_t unitCode);
