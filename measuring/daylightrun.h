// tDaylightRun: the daylight factor over time while two illuminance meters measure side by
// side, one marked inside and one outside. It follows the reading list, keeps each meter's
// readings in lux as they come in, and pairs them only when asked for the points, so that a
// reading costs the same at any length of the run. Plain code without widgets.
#pragma once

#include "measuring/daylight.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class tMeasList;
class tReadings;
struct tCsvStyle;

// The reading at index in lux when it can take part in a daylight factor: a live reading with
// a value and a time, in an illuminance unit. Memory readings were taken at another time.
std::optional<double> DaylightLuxAt(const tMeasList& list, int index);

// The daylight factor over time from a list of readings of two illuminance meters: each
// reading of the inside meter with the outside meter's reading nearest in time, within
// toleranceMs. Readings in luminance units, and memory readings, are left out.
std::vector<tDaylightPoint> DaylightOfList(const tMeasList& list, int insideMeter, int outsideMeter,
                                           int64_t toleranceMs);


class tDaylightRun : public QObject {
    Q_OBJECT
public:
    // Readings of one meter count as taken together with the other's within this time.
    static constexpr int64_t kDefaultToleranceMs = 1000;

    explicit tDaylightRun(const tReadings& readings, QObject* parent = nullptr);

    // The two meters (indices in the list); -1 for none. The whole list is read anew.
    void SetMeters(int inside, int outside);
    int Inside() const { return FInside; }
    int Outside() const { return FOutside; }
    bool Active() const { return FInside >= 0 && FOutside >= 0 && FInside != FOutside; }
    void SetToleranceMs(int64_t ms);
    int64_t ToleranceMs() const { return FTolerance; }

    // The pairs of the whole run in time order, paired anew when readings came in since the
    // last call.
    const std::vector<tDaylightPoint>& Points();
    const tReadings& Readings() const { return FReadings; }

signals:
    // A reading of either meter came in, the list was cleared, or the meters changed.
    void Changed();

private:
    void Take(int first, int last);

    const tReadings& FReadings;
    int FInside = -1;
    int FOutside = -1;
    int64_t FTolerance = kDefaultToleranceMs;
    std::vector<tLuxReading> FIn, FOut;
    std::vector<tDaylightPoint> FPoints;
    bool FDirty = false;
};

// The run as a CSV file in the user's style: comment lines naming the style, the two meters
// and the time readings may lie apart, then
// date_time;utc_offset;inside_lx;outside_lx;daylight_factor_percent, a row per pair (the
// time the inside reading's; no factor where the outside one was 0).
QByteArray DaylightCsv(const std::vector<tDaylightPoint>& points, const QString& insideName,
                       const QString& outsideName, int64_t toleranceMs, const tCsvStyle& style);
