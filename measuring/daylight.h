// The daylight factor from two illuminance meters read together, one inside the room and one
// outside under the unobstructed sky: DF = 100 % * E_inside / E_outside (as EN 17037 and the
// CIE define it). Plain code without widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// One reading of one meter, in lux (footcandles converted before).
struct tLuxReading {
    int64_t StampMs = 0; // date and time, ms since the epoch
    double Lux = 0;
};

// 100 * inside / outside; none when outside is not above 0 or either is not a number.
std::optional<double> DaylightFactor(double insideLux, double outsideLux);

struct tDaylightPoint {
    int64_t StampMs = 0; // the inside reading's time
    double Inside = 0;
    double Outside = 0;
    std::optional<double> FactorPercent;
};

// Pairs the two meters' readings taken at the same moment: each inside reading with the
// outside reading nearest in time, when it lies within toleranceMs; each reading is used at
// most once. In the inside readings' order.
std::vector<tDaylightPoint> PairDaylight(const std::vector<tLuxReading>& inside,
                                         const std::vector<tLuxReading>& outside,
                                         int64_t toleranceMs);
