// Every pause goes through a clock, so that tests can run the meter link and the windows
// without real waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tClock {
public:
    virtual ~tClock() = default;
    virtual void Sleep(uint32_t ms) = 0;
    // Milliseconds on a monotonic scale.
    virtual int64_t NowMs() = 0;
    // The date and time, in milliseconds since the epoch: what readings are stamped with.
    virtual int64_t WallMs();
};

// Real sleeping.
class tRealClock : public tClock {
public:
    void Sleep(uint32_t ms) override;
    int64_t NowMs() override;
};

// Returns at once; records each pause and advances its own time. Pauses taken on a worker
// thread can be held, so that a test acts while the meter "waits" and then lets it go on.
class tVirtualClock : public tClock {
public:
    void Sleep(uint32_t ms) override;
    int64_t NowMs() override { return Now; }
    // A fixed start (1 June 2026, 08:00 local time) plus the virtual time.
    int64_t WallMs() override { return WallStart + Now; }

    // Time passing without a pause of the program's own (a read time-out, say).
    void Advance(int64_t ms) { Now += ms; }

    std::vector<uint32_t> Pauses;
    int64_t Now = 0;
    int64_t WallStart = DefaultWallStart();
    static int64_t DefaultWallStart();
    // Runs inside each pause, on the pausing thread: what the user does while the meter
    // waits for its answer (with an inline worker, on the window's own thread).
    std::function<void(uint32_t ms)> DuringPause;

    // Held pauses: from Hold() on, a pause taken on another thread waits until Release().
    void Hold();
    // Waits (without time passing) until a pause is held; returns its length.
    uint32_t WaitForHeldPause();
    // Lets the held pause, and every later one, go.
    void Release();

private:
    struct tGate;
    std::shared_ptr<tGate> FGate;
};

// The clock of the running program.
tClock& RealClock();
