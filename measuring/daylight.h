// The daylight factor from two illuminance meters read together, one inside the room and one
// outside under the unobstructed sky: DF = 100 % * E_inside / E_outside (as EN 17037 and the
// CIE define it, CIE S 017). Plain code without widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// One reading of one meter, in lux (footcandles converted before).
struct tLuxReading {
    int64_t StampMs = 0; // date and time, ms since the epoch
    double Lux = 0;
};

// A meter's value in lux: lx as it is, fc converted; none for the luminance units (cd/m², fL),
// which no daylight factor can be made of, and for an unknown unit code.
std::optional<double> IlluminanceLux(double value, uint8_t unitCode);

// 100 * inside / outside; none when outside is not above 0, inside is below 0 or either is not
// a finite number. Inside above outside is allowed (a sensor in sunlight reads more than the
// sky outside).
std::optional<double> DaylightFactor(double insideLux, double outsideLux);

struct tDaylightPoint {
    int64_t StampMs = 0; // the inside reading's time
    double Inside = 0;
    double Outside = 0;
    std::optional<double> FactorPercent;
};

// Pairs the two meters' readings taken at the same moment: each inside reading with the
// outside reading nearest in time, when it lies within toleranceMs; each reading is used at
// most once. The nearest pairs are made first, so of two inside readings competing for one
// outside reading the nearer one gets it; at equal distance the earlier inside reading wins,
// and an inside reading halfway between two outside readings takes the earlier one. Either list
// may come in any order. The result holds the paired inside readings in the order they came;
// an inside reading without a partner within the tolerance is left out. A pair whose outside
// reading is 0 has no factor.
std::vector<tDaylightPoint> PairDaylight(const std::vector<tLuxReading>& inside,
                                         const std::vector<tLuxReading>& outside,
                                         int64_t toleranceMs);
