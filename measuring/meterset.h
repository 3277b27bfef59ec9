// tMeterSet: several meters measuring side by side, one session each (each on its own
// converter and worker thread, so that each keeps its own reading rate), with one reading
// list. The first session's list is that list, its journal the one journal; what a further
// session lists is moved into it at once, marked with the meter that took it and with the
// time it was taken. Plain code without widgets: the window shows the list and drives the set.
#pragma once

#include "measuring/daylight.h"
#include "measuring/session.h" // declares tReadingOutcome to Qt
#include "meter/readingrule.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class tMeasList;
class tReadings;

class tMeterSet : public QObject {
    Q_OBJECT
public:
    // The first meter (index 0) and its list. The sessions outlive the set.
    explicit tMeterSet(tMeasuringSession& first, QObject* parent = nullptr);
    ~tMeterSet() override;

    // A further meter; its index (1, 2, ...). Its readings go into the one list from now on.
    int Add(tMeasuringSession& session);
    int Count() const { return int(FSessions.size()); }
    tMeasuringSession& Session(int meter) const { return *FSessions[size_t(meter)]; }
    tReadings& Readings() const;
    // What the list, its files and the chart call the meter.
    void SetName(int meter, const QString& name);

    bool Busy() const;
    // One reading of every meter at once, listed with one time stamp, the time the last one
    // answered: AllMeasured() follows. Refused (false) while any meter is busy.
    bool MeasureAll();
    // Continuous measuring of every meter, each at its own pace.
    void StartContinuous();
    void StopContinuous();

signals:
    // The outcomes of MeasureAll(), in meter order.
    void AllMeasured(const std::vector<tReadingOutcome>& outcomes);

private:
    void Forward(int meter, int first, int last);

    std::vector<tMeasuringSession*> FSessions;
    bool FMeasuringAll = false;
};

// The daylight factor over time from a list of readings of two illuminance meters: each
// reading of the inside meter with the outside meter's reading nearest in time, within
// toleranceMs. Readings in luminance units, and memory readings, are left out.
std::vector<tDaylightPoint> DaylightOfList(const tMeasList& list, int insideMeter, int outsideMeter,
                                           int64_t toleranceMs);

Q_DECLARE_METATYPE(std::vector<tReadingOutcome>)
