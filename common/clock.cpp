/*
 * The real clock sleeps the calling thread and measures time from one timer started on its first
 * use. The virtual clock never waits; each Sleep records the pause and advances Now. Its gate lets
 * a test hold a worker's pause: after Hold, the worker's Sleep marks Held and blocks,
 * WaitForHeldPause returns the pause's length, and Release lets it, and every later pause, go on.
 */
#include "common/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <mutex>

int64_t tClock::WallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void tRealClock::Sleep(uint32_t ms)
{
    if (ms > 0) QThread::msleep(ms);
}

int64_t tRealClock::NowMs()
{
    // The timer starts on the first call, so NowMs counts from then; a static local is initialised
    // once even when several threads call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

struct tVirtualClock::tGate {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Holding = false;
    bool Held = false;
    uint32_t HeldMs = 0;
};

void tVirtualClock::Sleep(uint32_t ms)
{
    if (FGate) {
        std::unique_lock<std::mutex> lock(FGate->Lock);
        if (FGate->Holding) {
            FGate->Held = true;
            FGate->HeldMs = ms;
            FGate->Changed.notify_all();
            // The wait drops the lock, so the test's thread can see Held and HeldMs while this one
            // blocks.
            FGate->Changed.wait(lock, [this] { return !FGate->Holding; });
            FGate->Held = false;
        }
    }
    // Recorded only after the gate lets the pause go, so a held pause advances no time until
    // Release.
    Pauses.push_back(ms);
    Now += ms;
    if (DuringPause) DuringPause(ms);
}

void tVirtualClock::Hold()
{
    if (!FGate) FGate = std::make_shared<tGate>();
    std::lock_guard<std::mutex> lock(FGate->Lock);
    FGate->Holding = true;
}

uint32_t tVirtualClock::WaitForHeldPause()
{
    if (!FGate) return 0;
    std::unique_lock<std::mutex> lock(FGate->Lock);
    // Also returns after Release; HeldMs then keeps the last held length, or 0 if none was held.
    FGate->Changed.wait(lock, [this] { return FGate->Held || !FGate->Holding; });
    return FGate->HeldMs;
}

void tVirtualClock::Release()
{
    if (!FGate) return;
    std::lock_guard<std::mutex> lock(FGate->Lock);
    FGate->Holding = false;
    FGate->Changed.notify_all();
}

int64_t tVirtualClock::DefaultWallStart()
{
    return QDateTime(QDate(2026, 6, 1), QTime(8, 0)).toMSecsSinceEpoch();
}

tClock& RealClock()
{
    static tRealClock clock;
    return clock;
}
