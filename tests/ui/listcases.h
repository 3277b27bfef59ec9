// Reading lists that are hard to write out (changes to and from summer time, offsets of half
// an hour, stamps outside the usual years, every unit, source and bank, odd values), the time
// zones to write them in, and the list files as they were written row by row, field by field
// through QDateTime: what the fast writers must give byte for byte.
#pragma once

#include "common/csvfields.h"
#include "common/unit.h"
#include "measuring/measlist.h"
#include "ui/listexport.h"
#include "ui/savelist.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>

namespace listcases {

inline void UseZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Restores the zone the test started with.
struct tZoneGuard {
    QByteArray Old = qgetenv("TZ");
    bool Had = qEnvironmentVariableIsSet("TZ");
    ~tZoneGuard()
    {
        if (Had)
            qputenv("TZ", Old);
        else
            qunsetenv("TZ");
        tzset();
    }
};

inline int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// The zones: with tz data and as POSIX rules, west and east, half and quarter hours, a
// summer time of half an hour.
inline void AddZoneColumn()
{
    QTest::addColumn<QByteArray>("zone");
}
inline QList<QByteArray> Zones()
{
    return {"Europe/Berlin",      "CET-1CEST,M3.5.0,M10.5.0/3", "America/St_Johns",
            "Australia/Lord_Howe", "Asia/Kathmandu",            "UTC0"};
}

// Readings every 7 minutes 13.5 seconds through a year (both changes of the clock, the new
// year), runs of equal stamps as a memory read-out gives them, stamps that go back, readings
// without a stamp and far outside the usual years, all units (and one unknown code), sources,
// banks and factors, and values that round either way.
inline tMeasList HardList()
{
    tMeasList list;
    const float values[] = {123.456f,  -999.0f, 0.0f,       -0.0f,     0.005f,     -0.004f,
                            0.125f,    2.675f,  99999.995f, 99999.99f, 999999.95f, 9999999.0f,
                            9999999.5f, 1e7f,   1.0f / 3.0f, 1e-30f,  -123456.79f, 5.4321f,
                            std::numeric_limits<float>::infinity(), std::nanf(""), 1e20f,
                            16777.217f, 65535.996f};
    const int kValues = int(sizeof values / sizeof values[0]);
    int64_t stamp = Utc(2025, 12, 30, 22, 0);
    for (int i = 0; i < 74000; ++i) {
        stamp += 433500;
        const float value = values[i % kValues] * (i % 3 == 0 ? 1.0f : float(i % 97) + 0.5f);
        const uint8_t unit = uint8_t(i % 53 == 0 ? 7 : i % 4);
        if (i % 1000 < 20)
            list.Add(value, unit, stamp - (i % 1000) * 1000, tReadingSource::Memory,
                     i % 1000 < 10 ? kNoMemoryBank : i % 10);
        else
            list.Add(value, unit, stamp, tReadingSource(i % 2), kNoMemoryBank,
                     i % 5000 < 2500 ? 1.0f : 2.5f);
    }
    // Around the changes to and from summer time in Europe, to the millisecond.
    for (const int64_t change : {Utc(2026, 3, 29, 1, 0), Utc(2026, 10, 25, 1, 0)})
        for (int64_t ms = change - 3; ms <= change + 3; ++ms)
            list.Add(1.5f, UnitLux, ms, tReadingSource::Single);
    // Every quarter of a second across the turn of ten seconds, a minute, an hour, a day, a
    // year and the change to summer time; then seconds 1, 1.999 and 2 apart.
    for (const int64_t turn : {Utc(2026, 5, 4, 10, 0, 9), Utc(2026, 5, 4, 10, 0, 59),
                               Utc(2026, 5, 4, 10, 59, 59),
                               Utc(2026, 5, 4, 21, 59, 59), Utc(2026, 12, 31, 22, 59, 59),
                               Utc(2026, 3, 29, 0, 59, 59)})
        for (int64_t ms = turn - 2250; ms <= turn + 2750; ms += 250)
            list.Add(4.25f, UnitLux, ms, tReadingSource::Continuous);
    for (const int64_t step : {1000, 1999, 2000, 1000, 1001})
        list.Add(4.5f, UnitLux, list.StampMsAt(list.Count() - 1) + step,
                 tReadingSource::Continuous);
    // Back in time, then forward again.
    list.Add(2.0f, UnitLux, Utc(2026, 3, 29, 0, 59, 59, 999), tReadingSource::Single);
    list.Add(2.0f, UnitLux, Utc(2026, 7, 1, 12, 0), tReadingSource::Single);
    list.Add(2.0f, UnitLux, Utc(2026, 1, 1, 0, 0), tReadingSource::Single);
    // No stamp; before 1970; the epoch; beyond the year 9999.
    for (const int64_t odd : {kNoStampMs, Utc(1969, 12, 31, 23, 59, 59, 999), int64_t(0),
                              Utc(1955, 6, 1, 12, 0), Utc(9999, 12, 31, 23, 0),
                              Utc(10000, 1, 2, 0, 0), int64_t(-1)})
        list.Add(3.0f, UnitFootcandle, odd, tReadingSource::Continuous, kNoMemoryBank, 0.1f);
    return list;
}

// The list with its readings taken by three meters in turn, two of them named (one name with
// the characters a CSV field must quote), the third not.
inline tMeasList WithThreeMeters(const tMeasList& list)
{
    tMeasList meters;
    meters.SetMeterName(0, QStringLiteral("ZENTA-SPOT 2 USB"));
    meters.SetMeterName(2, QString::fromUtf8("ORBITEL 7718 C; serial \"FT12AB\", ²"));
    for (int i = 0; i < list.Count(); ++i) {
        tMeasRec rec = list.Get(i);
        rec.Meter = uint8_t(i % 3);
        meters.Add(rec);
    }
    return meters;
}

// The date-time and offset fields from QDateTime's ISO text: "<date> <time>" with the
// decimal sign before the milliseconds, then the offset; two empty fields for no stamp.
inline QStringList SheetFieldsByHand(const QDateTime& stamp, const tCsvStyle& style)
{
    const QString iso = IsoLocalDateTime(stamp);
    if (iso.isEmpty()) return {QString(), QString()};
    const qsizetype t = iso.indexOf(u'T');
    const qsizetype dot = iso.indexOf(u'.', t);
    return {iso.left(t) + u' ' + iso.mid(t + 1, dot - t - 1) + QChar(style.DecimalPoint) +
                iso.mid(dot + 1, 3),
            iso.mid(dot + 4)};
}

// The CSV file's rows as they were written: a QDateTime, a string per field, each through
// CsvField; the meter last for a list of several meters.
inline QByteArray CsvRowsFieldByField(const tMeasList& list, const tCsvStyle& style = {})
{
    const QChar separator(style.Separator);
    const QChar point(style.DecimalPoint);
    QByteArray bytes;
    for (int i = 0; i < list.Count(); ++i) {
        const tMeasRec rec = list.Get(i);
        QStringList fields{QString::number(i + 1)};
        fields += SheetFieldsByHand(rec.Stamp, style);
        fields += QStringList{
            ShortestNumber(rec.Value, point), UnitSymbol(rec.UnitCode),
            CsvSourceName(rec.Source), rec.Bank >= 0 ? QString::number(rec.Bank) : QString(),
            ShortestNumber(rec.Factor, point),
        };
        if (list.SeveralMeters()) {
            const QString name = list.MeterName(rec.Meter);
            fields += name.isEmpty() ? QString::number(rec.Meter + 1) : name;
        }
        for (QString& field : fields)
            field = CsvField(field, separator);
        bytes += fields.join(separator).toUtf8();
        bytes += '\n';
    }
    return bytes;
}

// The text file as it was written: a QDateTime and a line per reading.
inline QByteArray TextLineByLine(const tMeasList& list, QChar point)
{
    QByteArray bytes;
    for (int i = 0; i < list.Count(); ++i) {
        const tMeasRec rec = list.Get(i);
        bytes += ReadingLine({rec.Value, rec.UnitCode, rec.Stamp}, point);
    }
    return bytes;
}

// The first line where two files part, for a readable failure.
inline QByteArray FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
    for (int i = 0; i < std::min(x.size(), y.size()); ++i)
        if (x[i] != y[i]) return "line " + QByteArray::number(i + 1) + ": " + x[i] + " | " + y[i];
    return x.size() == y.size() ? QByteArray() : "lengths differ";
}

} // namespace listcases
