// The fields of every CSV file the program writes (the reading list, the nine-point
// measurement, the survey), so that one script reads them all the same way.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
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
// ShortestNumber(value) as Latin-1 bytes into out, which holds at least kShortestChars; the
// number of bytes. For files of many numbers, without a string per number.
constexpr int kShortestChars = 32;
int ShortestNumberChars(float value, char* out);

// The two digits of n (0 to 99) to out; returns their end. For files of many numbers.
char* TwoDigitChars(char* out, int n);

// ISO 8601 local date and time with milliseconds and the UTC offset in force at that moment,
// e.g. "2026-06-01T08:00:00.250+02:00": a reader elsewhere, or after the clocks changed,
// still gets the moment right. Empty for an invalid stamp.
QString IsoLocalDateTime(const QDateTime& stamp);

// The field as it is, or in double quotes with inner quotes doubled when it holds ';', '"',
// CR or LF.
QString CsvField(const QString& field);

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
        const int ms = int(into);
        out[20] = char('0' + ms / 100);
        out[21] = char('0' + ms / 10 % 10);
        out[22] = char('0' + ms % 10);
        return out + kIsoLength;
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
    int64_t FFrom = 0;  // the run of FOffset: FFrom <= stamp < FUntil
    int64_t FUntil = 0;
    int FOffset = 0;
    int64_t FDay = -1; // the local day FDate names
    char FDate[11];    // "yyyy-MM-ddT"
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

// "lx", "fc", "cd/m²", "fL"; empty for an unknown code.
QString UnitSymbol(uint8_t unitCode);
