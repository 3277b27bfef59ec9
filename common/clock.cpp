#include "common/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

int64_t tClock::WallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void tRealClock::Sleep(uint32_t ms)
{
    if (ms > 0) QThread::msleep(ms);
}

void tRealClock::ProcessEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

int64_t tRealClock::NowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void tVirtualClock::Sleep(uint32_t ms)
{
    Pauses.push_back(ms);
    Now += ms;
}

void tVirtualClock::ProcessEvents()
{
    ++EventSteps;
    if (OnProcessEvents) OnProcessEvents();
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
