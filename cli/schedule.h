// When each reading of a measuring run is due. Reading k is due at start + k × interval,
// whatever the earlier readings took, so that a week-long run keeps its pace instead of
// drifting by the time of every reading. A reading that overran makes the next start at once,
// late; the one after keeps its own due time, so the run catches up.
#pragma once

#include <cstdint>

class tSchedule {
public:
    tSchedule(int64_t startMs, int64_t intervalMs) : FStart(startMs), FInterval(intervalMs) {}

    int64_t Due(int64_t k) const { return FStart + k * FInterval; }
    // How long reading k has to wait at nowMs; 0 when it is due or past due.
    int64_t WaitBefore(int64_t k, int64_t nowMs) const
    {
        return nowMs < Due(k) ? Due(k) - nowMs : 0;
    }
    // Past its due time at nowMs by more than a tenth of the interval: the few milliseconds
    // (more on a loaded machine) the system takes to run the program again are not a late
    // reading. Back-to-back readings (interval 0) are never late.
    bool IsLate(int64_t k, int64_t nowMs) const
    {
        return FInterval > 0 && nowMs > Due(k) + FInterval / 10;
    }

private:
    int64_t FStart, FInterval;
};
