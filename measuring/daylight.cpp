#include "measuring/daylight.h"

#include "common/unit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <tuple>

namespace {

// Indices of readings in time order; equal times keep the order they came in.
std::vector<size_t> ByTime(const std::vector<tLuxReading>& readings)
{
    std::vector<size_t> order(readings.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return readings[a].StampMs < readings[b].StampMs;
    });
    return order;
}

} // namespace

std::optional<double> IlluminanceLux(double value, uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    if (!unit || unit->Luminance) return std::nullopt;
    return unit->Imperial ? value * kLuxPerFootcandle : value;
}

std::optional<double> DaylightFactor(double insideLux, double outsideLux)
{
    if (!std::isfinite(insideLux) || !std::isfinite(outsideLux)) return std::nullopt;
    if (outsideLux <= 0 || insideLux < 0) return std::nullopt;
    return 100.0 * insideLux / outsideLux;
}

std::vector<tDaylightPoint> PairDaylight(const std::vector<tLuxReading>& inside,
                                         const std::vector<tLuxReading>& outside,
                                         int64_t toleranceMs)
{
    if (toleranceMs < 0 || inside.empty() || outside.empty()) return {};

    // The outside readings not used yet, by time; equal times in the order they came, so that
    // lower_bound finds the first of them.
    using tFree = std::multimap<int64_t, size_t>;
    tFree free;
    std::vector<tFree::iterator> freeAt(outside.size());
    for (size_t o : ByTime(outside)) freeAt[o] = free.emplace_hint(free.end(), outside[o].StampMs, o);

    // The nearest free outside reading of a time within the tolerance: the one at or after it
    // unless the one before is nearer or as near. none when there is none.
    auto nearest = [&](int64_t stamp) -> std::optional<std::pair<int64_t, size_t>> {
        std::optional<std::pair<int64_t, size_t>> best;
        const auto after = free.lower_bound(stamp);
        if (after != free.end() && after->first - stamp <= toleranceMs)
            best.emplace(after->first - stamp, after->second);
        if (after != free.begin()) {
            const auto before = free.lower_bound(std::prev(after)->first);
            const int64_t distance = stamp - before->first;
            if (distance <= toleranceMs && (!best || distance <= best->first))
                best.emplace(distance, before->second);
        }
        return best;
    };

    // Every inside reading keeps one candidate in the queue: its nearest free outside reading
    // when the candidate was found. Outside readings only ever get taken, so a candidate whose
    // outside reading is still free is still the nearest; a taken one is looked up again.
    // Nearest first; at equal distance the earlier inside reading (rank in time order).
    using tCandidate = std::tuple<int64_t, size_t, size_t>; // distance, rank, outside index
    std::priority_queue<tCandidate, std::vector<tCandidate>, std::greater<tCandidate>> queue;
    const std::vector<size_t> insideByTime = ByTime(inside);
    for (size_t rank = 0; rank < insideByTime.size(); ++rank)
        if (const auto c = nearest(inside[insideByTime[rank]].StampMs))
            queue.emplace(c->first, rank, c->second);

    std::vector<std::optional<size_t>> partner(inside.size());
    while (!queue.empty()) {
        const auto [distance, rank, o] = queue.top();
        queue.pop();
        const size_t i = insideByTime[rank];
        if (freeAt[o] == free.end()) {
            if (const auto c = nearest(inside[i].StampMs)) queue.emplace(c->first, rank, c->second);
            continue;
        }
        partner[i] = o;
        free.erase(freeAt[o]);
        freeAt[o] = free.end();
    }

    std::vector<tDaylightPoint> points;
    for (size_t i = 0; i < inside.size(); ++i) {
        if (!partner[i]) continue;
        tDaylightPoint p;
        p.StampMs = inside[i].StampMs;
        p.Inside = inside[i].Lux;
        p.Outside = outside[*partner[i]].Lux;
        p.FactorPercent = DaylightFactor(p.Inside, p.Outside);
        points.push_back(p);
    }
    return points;
}
