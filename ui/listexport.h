// The reading list for other programs: a CSV file with named columns and the text of chosen
// rows for the clipboard. Plain functions on the list; the windows only hand it over.
#pragma once

#include "common/csvfields.h"
#include "measuring/measlist.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

// Appends rows first..end to out, a block at a time with room for rowMax bytes a row:
// row(p, i) writes row i at p and returns its end.
template <class tRow>
void AppendRowsInBlocks(QByteArray& out, int first, int end, qsizetype rowMax, tRow row)
{
    constexpr int kBlock = 4096;
    for (int block = first; block < end; block += kBlock) {
        const int blockEnd = std::min(end, block + kBlock);
        const qsizetype size = out.size();
        out.resize(size + (blockEnd - block) * rowMax);
        char* const start = out.data();
        char* p = start + size;
        for (int i = block; i < blockEnd; ++i)
            p = row(p, i);
        out.resize(p - start);
    }
}

// A field of a row, such as a unit, put with one move of fixed size: the row needs Room()
// bytes of room for it, at least kRoom, whatever its length.
template <int tRoom> class tRowFieldOf {
public:
    static constexpr int kRoom = tRoom;
    void Set(const QByteArray& bytes) { Set(bytes.constData(), int(bytes.size())); }
    void Set(const char* bytes, int length)
    {
        FLength = length;
        if (length > kRoom)
            FLong = QByteArray(bytes, length);
        else
            std::memcpy(FShort, bytes, size_t(length));
    }
    qsizetype Room() const { return std::max(FLength, kRoom); }
    char* Put(char* p) const
    {
        if (FLength > kRoom) {
            std::memcpy(p, FLong.constData(), size_t(FLength));
        } else {
            std::memcpy(p, FShort, kRoom);
        }
        return p + FLength;
    }

private:
    char FShort[kRoom] = {};
    int FLength = 0;
    QByteArray FLong;
};
using tRowField = tRowFieldOf<16>;

// The decimal text of a number that goes up by one a row.
class tRowNumber {
public:
    static constexpr int kRoom = 16;
    void Set(int number)
    {
        std::memset(FDigits, '0', sizeof FDigits);
        FLength = int(std::to_chars(FDigits, FDigits + 12, number).ptr - FDigits);
    }
    char* Put(char* p) const
    {
        std::memcpy(p, FDigits, kRoom);
        return p + FLength;
    }
    void Next()
    {
        int i = FLength - 1;
        while (i >= 0 && FDigits[i] == '9')
            FDigits[i--] = '0';
        if (i >= 0) {
            ++FDigits[i];
        } else { // 99 to 100: a one in front of the zeros
            FDigits[0] = '1';
            FDigits[FLength++] = '0';
        }
    }

private:
    char FDigits[kRoom] = {};
    int FLength = 0;
};

// What a CSV file says about where its readings came from, in its comment lines.
struct tCsvContext {
    QString ProgramVersion; // e.g. "2.10"
    QString ModelName;      // the meter model; empty when none is known
    QString VersionText;    // what the meter said about its version; may span lines
    float Factor = 1.0f;    // the weighting factor in force when the list was saved
    int IntervalMs = 0;     // the interval of continuous readings in force
    int AchievedMs = 0;     // the interval the meter kept in the last run; 0 not known
    tCsvStyle Style;        // the separator and decimal sign of the file
};

// "single", "continuous", "memory".
QString CsvSourceName(tReadingSource source);

// The text that names the meter of a reading in a written list: its name, or its number
// counting from 1 when it has none.
QString ListMeterText(const tMeasList& list, int meter);

// The CSV file, UTF-8 without a byte order mark, lines ending in LF, in the context's style:
// comment lines starting with "#" (program, format, separator, decimal sign, meter, its
// version, factor and interval), then the header row
//   index;date_time;utc_offset;value;unit;source;bank;factor
// and one row per reading in list order, the date and time as SheetDateTime writes them. No
// data row starts with "#", as the index comes first. A list of several meters
// (tMeasList::SeveralMeters) has one more column at the end, "meter", with ListMeterText;
// a list of one meter is written as it always was.
QByteArray ReadingListCsv(const tMeasList& list, const tCsvContext& context);
// Its comment lines and header row: everything before the first reading; with the meter
// column or without, as the rows have it.
QByteArray ReadingListCsvHead(const tCsvContext& context, bool meterColumn = false);

// The CSV file's data rows, a piece at a time: one local-time lookup per run of equal UTC
// offsets, the fields written straight into the bytes.
class tCsvRows {
public:
    // The list must outlive this and not change meanwhile. meterColumn: the rows end in the
    // meter column (and the head must say so).
    tCsvRows(const tMeasList& list, const tCsvStyle& style, bool meterColumn = false);
    // Appends the rows of entries first to end - 1 (0-based, in range).
    void Append(QByteArray& out, int first, int end);

private:
    // Makes FTail the end of entry i's row.
    void MakeTail(int i);

    const tMeasList& FList;
    const tCsvStyle FStyle;
    tLocalTimes FTimes;
    tRowField FUnits[256];       // the unit field per code
    tRowField FSources[16];      // the source field per code
    const bool FMeterColumn;
    std::vector<tRowField> FMeters; // the meter field per index, with the meter column
    qsizetype FLongestMeter = 0;
    qsizetype FLongestTail = 0;  // the room of the longest row end
    std::vector<char> FTailText; // where a row end is made
    // A row's end from the unit on, ";unit;source;bank;factor" (the meter column and the LF
    // follow), is mostly that of the row before: kept for the entries of unit and origin
    // FTailKey until FTailEnd.
    tRowFieldOf<48> FTail;
    int FTailKey = -1;
    int FTailEnd = 0;
    // The factor's text for its run of entries FFactorFirst to FFactorEnd - 1.
    int FFactorFirst = 0, FFactorEnd = 0;
    char FFactorText[kShortestChars] = {};
    int FFactorLength = 0;
};

// The source of a reading in the user's language; a memory reading with its bank.
QString ReadingSourceText(tReadingSource source, int bank);

// The text of the given list entries (0-based, in the order given; entries outside the list
// are left out) for the clipboard: a header row, then per entry the table's row number,
// "yyyy-MM-dd hh:mm:ss.zzz", the value with decimalPoint, the unit and the source, and for a
// list of several meters the meter (ListMeterText), separated by tabs, every line ending
// in LF.
QString ReadingRowsText(const tMeasList& list, const std::vector<int>& entries, QChar decimalPoint);
