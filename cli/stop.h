// Stopping a measuring run from outside: SIGINT (Ctrl+C) and SIGTERM end it after the reading
// in progress, so that the output ends with a whole line.
#pragma once

#include <cstdint>

class tStopper {
public:
    virtual ~tStopper() = default;
    virtual bool Requested() const = 0;
    // Waits ms, or less when a stop comes; false when a stop was asked for.
    virtual bool Wait(int64_t ms) = 0;
};

// The signals of the running program. The handler only sets a flag and writes a byte into a
// pipe, the only things safe in it; the pipe wakes a wait at once. The handler then gives way
// to the default, so a second Ctrl+C ends a reading that hangs.
class tSignalStopper : public tStopper {
public:
    // Catches SIGINT and SIGTERM from now on. Once per program.
    void Install();
    bool Requested() const override;
    bool Wait(int64_t ms) override;
};
