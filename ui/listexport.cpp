#include "ui/listexport.h"

#include "common/unit.h"
#include "i18n/msgmanager.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Raised when a column changes its meaning, so that a script can tell which file it reads.
// 2: the date and time as a spreadsheet reads them, the UTC offset a column of its own, the
// separator and decimal sign those of the user's language.
constexpr int kCsvFormat = 2;

// "# key: value", without a blank at the end when there is no value.
QByteArray CommentLine(const char* key, const QString& value)
{
    QByteArray line = QByteArray("# ") + key + ':';
    const QString text = OneLine(value);
    if (!text.isEmpty()) line += ' ' + text.toUtf8();
    return line + '\n';
}

} // namespace

QString CsvSourceName(tReadingSource source)
{
    switch (source) {
    case tReadingSource::Single:
        return QStringLiteral("single");
    case tReadingSource::Continuous:
        return QStringLiteral("continuous");
    case tReadingSource::Memory:
        return QStringLiteral("memory");
    }
    return QString();
}

QString ListMeterText(const tMeasList& list, int meter)
{
    const QString name = list.MeterName(meter);
    return name.isEmpty() ? QString::number(meter + 1) : name;
}

QByteArray ReadingListCsvHead(const tCsvContext& context, bool meterColumn)
{
    QByteArray bytes;
    bytes += CommentLine("program", QStringLiteral("Quirrel2 ") + context.ProgramVersion);
    bytes += CommentLine("format", QString::number(kCsvFormat));
    bytes += CsvStyleComments(context.Style);
    bytes += CommentLine("meter", context.ModelName);
    bytes += CommentLine("meter_version", context.VersionText);
    bytes +=
        CommentLine("factor", ShortestNumber(context.Factor, QChar(context.Style.DecimalPoint)));
    bytes += CommentLine("interval_ms", QString::number(context.IntervalMs));
    // What the meter kept, when it could not keep the interval asked for.
    if (context.AchievedMs > 0)
        bytes += CommentLine("interval_achieved_ms", QString::number(context.AchievedMs));
    QByteArray header = "index;date_time;utc_offset;value;unit;source;bank;factor";
    // The meter column last, so that the columns before it stay where they were.
    if (meterColumn) header += ";meter";
    header += '\n';
    bytes += header.replace(';', context.Style.Separator);
    return bytes;
}

QByteArray ReadingListCsv(const tMeasList& list, const tCsvContext& context)
{
    const bool meterColumn = list.SeveralMeters();
    QByteArray bytes = ReadingListCsvHead(context, meterColumn);
    bytes.reserve(bytes.size() + qsizetype(list.Count()) * 64);
    tCsvRows(list, context.Style, meterColumn).Append(bytes, 0, list.Count());
    return bytes;
}

// Replaces the decimal points of the number text from to end.
static void PutDecimal(char* from, char* end, char decimalPoint)
{
    if (decimalPoint == '.') return;
    if (char* const point = static_cast<char*>(std::memchr(from, '.', size_t(end - from))))
        *point = decimalPoint;
}

tCsvRows::tCsvRows(const tMeasList& list, const tCsvStyle& style, bool meterColumn)
    : FList(list), FStyle(style), FMeterColumn(meterColumn)
{
    const QChar separator(style.Separator);
    qsizetype unit = 0, source = 0;
    for (int code = 0; code < 256; ++code) {
        FUnits[code].Set(CsvField(UnitSymbol(uint8_t(code)), separator).toUtf8());
        unit = std::max(unit, FUnits[code].Room());
    }
    for (int code = 0; code < 16; ++code) {
        FSources[code].Set(CsvField(CsvSourceName(tReadingSource(code)), separator).toUtf8());
        source = std::max(source, FSources[code].Room());
    }
    // Four separators, a bank of up to two digits and the factor.
    FLongestTail = unit + source + 4 + 2 + kShortestChars;
    FTailText.resize(size_t(FLongestTail));
    if (FMeterColumn) {
        FMeters.resize(kMeterCount);
        for (int meter = 0; meter < kMeterCount; ++meter) {
            FMeters[size_t(meter)].Set(CsvField(ListMeterText(list, meter), separator).toUtf8());
            FLongestMeter = std::max(FLongestMeter, FMeters[size_t(meter)].Room());
        }
    }
}

void tCsvRows::MakeTail(int i)
{
    // Numbers and banks never hold a character that needs quotes; units and sources went
    // through CsvField above.
    char* const start = FTailText.data();
    const char separator = FStyle.Separator;
    char* p = start;
    *p++ = separator;
    p = FUnits[FList.UnitAt(i)].Put(p);
    *p++ = separator;
    p = FSources[int(FList.SourceAt(i)) & 0x0F].Put(p);
    *p++ = separator;
    const int bank = FList.BankAt(i);
    if (bank >= 0) p = UnsignedChars(p, uint32_t(bank));
    *p++ = separator;
    // The factor's run is looked up once, not with every change of unit or origin.
    if (i < FFactorFirst || i >= FFactorEnd) {
        FFactorFirst = i;
        FFactorEnd = FList.FactorRunEnd(i);
        FFactorLength = ShortestNumberChars(FList.FactorAt(i), FFactorText);
        PutDecimal(FFactorText, FFactorText + FFactorLength, FStyle.DecimalPoint);
    }
    std::memcpy(p, FFactorText, kShortestChars);
    p += FFactorLength;
    FTail.Set(start, int(p - start));
    FTailKey = FList.OriginAt(i) << 8 | FList.UnitAt(i);
    FTailEnd = FFactorEnd; // or a change of unit or origin
}

void tCsvRows::Append(QByteArray& out, int first, int end)
{
    // Rows go straight into the bytes; stamps never need quotes.
    const qsizetype rowMax = tRowNumber::kRoom + tLocalTimes::kIsoChars + 1 + kShortestChars +
                             std::max<qsizetype>(FLongestTail, FTail.kRoom) + 1 + FLongestMeter +
                             1 + 8;
    tRowNumber number;
    number.Set(first + 1);
    // What was kept holds for the entries after it.
    if (first < FFactorFirst) FFactorFirst = FFactorEnd = FTailEnd = 0;
    const char separator = FStyle.Separator;
    const char decimalPoint = FStyle.DecimalPoint;
    AppendRowsInBlocks(out, first, end, rowMax, [&](char* p, int i) {
        p = number.Put(p);
        number.Next();
        *p++ = separator;
        p = FTimes.Sheet(p, FList.StampMsAt(i), separator, decimalPoint);
        *p++ = separator;
        char* const value = p;
        p += ShortestNumberChars(FList.ValueAt(i), p);
        PutDecimal(value, p, decimalPoint);
        if ((FList.OriginAt(i) << 8 | FList.UnitAt(i)) != FTailKey || i >= FTailEnd) MakeTail(i);
        p = FTail.Put(p);
        if (FMeterColumn) {
            *p++ = separator;
            p = FMeters[size_t(FList.MeterAt(i))].Put(p);
        }
        *p++ = '\n';
        return p;
    });
}

QString ReadingSourceText(tReadingSource source, int bank)
{
    switch (source) {
    case tReadingSource::Single:
        return Msg("srcSingleMsg", QStringLiteral("Einzelmessung"));
    case tReadingSource::Continuous:
        return Msg("srcContinuousMsg", QStringLiteral("kontinuierlich"));
    case tReadingSource::Memory:
        if (bank >= 0) return Msg("srcBankMsg", QStringLiteral("Speicherbank %1")).arg(bank);
        return Msg("srcMemoryMsg", QStringLiteral("Speicher"));
    }
    return QString();
}

QString ReadingRowsText(const tMeasList& list, const std::vector<int>& entries, QChar decimalPoint)
{
    const QChar tab(u'\t');
    QString text = Msg("clipNumberMsg", QStringLiteral("Nr.")) + tab +
                   Msg("clipDateTimeMsg", QStringLiteral("Datum/Zeit")) + tab +
                   Msg("mval", QStringLiteral("Meßwert")) + tab +
                   Msg("clipUnitMsg", QStringLiteral("Einheit")) + tab +
                   Msg("clipSourceMsg", QStringLiteral("Quelle"));
    const bool meters = list.SeveralMeters();
    if (meters) text += tab + Msg("clipMeterMsg", QString::fromUtf8("Messgerät"));
    text += u'\n';
    for (const int i : entries) {
        if (i < 0 || i >= list.Count()) continue;
        const tMeasRec rec = list.Get(i);
        const QString stamp = rec.Stamp.isValid()
                                  ? rec.Stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                  : QString();
        text += QString::number(i + 1) + tab + stamp + tab +
                ShortestNumber(rec.Value, decimalPoint) + tab + UnitSymbol(rec.UnitCode) + tab +
                ReadingSourceText(rec.Source, rec.Bank);
        if (meters) text += tab + ListMeterText(list, rec.Meter);
        text += u'\n';
    }
    return text;
}
