/*
 * Turns the reading list into daylight-factor pairs, either in one pass over a list
 * (DaylightOfList) or as it grows (tDaylightRun), and writes the pairs as CSV. tDaylightRun
 * collects the inside and outside meters' lux readings into FIn and FOut as tReadings reports
 * appended ranges. It pairs them only in Points. Every change (new readings, a cleared list, other
 * meters, another tolerance) sets FDirty. Points re-pairs the whole run only while FDirty is set,
 * so a run of readings costs one pairing per call to Points, not one per reading.
 */
#include "measuring/daylightrun.h"

#include "common/csvfields.h"
#include "measuring/readings.h"
#include "meter/meter.h"

std::optional<double> DaylightLuxAt(const tMeasList& list, int index)
{
    // A reading is left out when it comes from memory, has no stamp, or holds the ReadingNone
    // value. ReadingNone is compared exactly, as a marker.
    if (list.SourceAt(index) == tReadingSource::Memory || list.StampMsAt(index) == kNoStampMs ||
        list.ValueAt(index) == ReadingNone)
        return std::nullopt;
    // This can still give none: a luminance unit or an unknown unit code has no lux value.
    return IlluminanceLux(list.ValueAt(index), list.UnitAt(index));
}

std::vector<tDaylightPoint> DaylightOfList(const tMeasList& list, int insideMeter, int outsideMeter,
                                           int64_t toleranceMs)
{
    std::vector<tLuxReading> inside, outside;
    for (int i = 0; i < list.Count(); ++i) {
        const int meter = list.MeterAt(i);
        if (meter != insideMeter && meter != outsideMeter) continue;
        if (const std::optional<double> lux = DaylightLuxAt(list, i))
            (meter == insideMeter ? inside : outside).push_back({list.StampMsAt(i), *lux});
    }
    return PairDaylight(inside, outside, toleranceMs);
}

tDaylightRun::tDaylightRun(const tReadings& readings, QObject* parent)
    : QObject(parent), FReadings(readings)
{
    // Appended hands over the first and last index of the new readings, the range Take reads.
    connect(&readings, &tReadings::Appended, this, &tDaylightRun::Take);
    // Both lists are emptied and FDirty is set, so the next Points returns no pairs instead of the
    // old ones.
    connect(&readings, &tReadings::Cleared, this, [this] {
        FIn.clear();
        FOut.clear();
        FDirty = true;
        emit Changed();
    });
}

void tDaylightRun::SetMeters(int inside, int outside)
{
    FInside = inside;
    FOutside = outside;
    FIn.clear();
    FOut.clear();
    FDirty = true;
    // The readings already collected belonged to the old meters, so the whole list is read again.
    // Take does nothing when either meter is -1 or both are the same.
    if (FReadings.Count() > 0) Take(0, FReadings.Count() - 1);
    emit Changed();
}

void tDaylightRun::SetToleranceMs(int64_t ms)
{
    FTolerance = ms;
    // Only the pairing depends on the tolerance: the collected readings stay, and the next Points
    // pairs them anew.
    FDirty = true;
    emit Changed();
}

void tDaylightRun::Take(int first, int last)
{
    if (!Active()) return;
    const tMeasList& list = FReadings.List();
    bool taken = false;
    // The `i < list.Count()` bound keeps a range that reaches past the list's end from being read.
    for (int i = first; i <= last && i < list.Count(); ++i) {
        const int meter = list.MeterAt(i);
        if (meter != FInside && meter != FOutside) continue;
        const std::optional<double> lux = DaylightLuxAt(list, i);
        if (!lux) continue;
        (meter == FInside ? FIn : FOut).push_back({list.StampMsAt(i), *lux});
        taken = true;
    }
    // Readings of other meters, or ones DaylightLuxAt rejects, raise no Changed, so they cause no
    // redraw.
    if (!taken) return;
    FDirty = true;
    emit Changed();
}

const std::vector<tDaylightPoint>& tDaylightRun::Points()
{
    if (FDirty) {
        // The whole run is paired again each time, but only when asked and only after a change.
        FPoints = Active() ? PairDaylight(FIn, FOut, FTolerance) : std::vector<tDaylightPoint>();
        FDirty = false;
    }
    return FPoints;
}

QByteArray DaylightCsv(const std::vector<tDaylightPoint>& points, const QString& insideName,
                       const QString& outsideName, int64_t toleranceMs, const tCsvStyle& style)
{
    const QChar point(style.DecimalPoint);
    const char s = style.Separator;
    // Meter names are flattened to one line and made one field, so a typed name cannot break the
    // file's lines or columns.
    const auto comment = [&style](const char* key, const QString& text) {
        return QByteArray("# ") + key + ": " +
               CsvField(OneLine(text), QChar(style.Separator)).toUtf8() + '\n';
    };
    QByteArray out = CsvStyleComments(style);
    out += comment("inside", insideName);
    out += comment("outside", outsideName);
    out += "# tolerance_ms: " + QByteArray::number(qlonglong(toleranceMs)) + '\n';
    // The header is written with ';' and then given the style's separator, so it splits the same
    // way as the rows.
    out += QByteArray("date_time;utc_offset;inside_lx;outside_lx;daylight_factor_percent\n")
               .replace(';', s);
    // As floats: the readings carry no more, and a factor worked out in double no more than
    // they do.
    for (const tDaylightPoint& p : points) {
        // SheetDateTime fills both the date_time and the utc_offset columns.
        out += SheetDateTime(p.StampMs, style).toUtf8() + s;
        out += ShortestNumber(float(p.Inside), point).toUtf8() + s;
        out += ShortestNumber(float(p.Outside), point).toUtf8() + s;
        // Without a factor the last field stays empty, but the row still ends with its newline.
        if (p.FactorPercent) out += ShortestNumber(float(*p.FactorPercent), point).toUtf8();
        out += '\n';
    }
    return out;
}
