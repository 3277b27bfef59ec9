/*
 * Holds the one tMeter and swaps it only through Replace, which signals AboutToRelease before the
 * old meter is freed and Changed once the new one exists. Connect, Release and Run refuse while
 * Busy(). Adopt does not check Busy(). Finished follows each Run and each connecting Replace.
 */
#include "meter/meterowner.h"

tMeterOwner::tMeterOwner(tFtdi& ftdi, tClock& clock, QObject* parent)
    : QObject(parent), FFtdi(ftdi), FClock(clock)
{
}

tMeterOwner::~tMeterOwner()
{
    // Borrowers get AboutToRelease so they drop the pointer before the unique_ptr frees the meter.
    // No Changed follows.
    if (FMeter) emit AboutToRelease(FMeter.get());
}

bool tMeterOwner::Busy() const
{
    return FReplacing || FWork > 0;
}

void tMeterOwner::Replace(std::unique_ptr<tMeter> next, bool connect, tConnectMode mode)
{
    // FReplacing keeps Busy() true for the whole swap, so a slot of AboutToRelease cannot start
    // Connect, Release or Run.
    FReplacing = true;
    if (FMeter) emit AboutToRelease(FMeter.get());
    FMeter.reset();
    // The new meter connects while no meter object exists.
    if (!connect) FMeter = std::move(next);
    else if (mode == StopWhenSilent)
        FMeter = std::make_unique<tMeter>(FFtdi, FClock, tMeter::tStopWhenSilent());
    else FMeter = std::make_unique<tMeter>(FFtdi, FClock);
    FReplacing = false;
    emit Changed(FMeter.get());
    if (connect) emit Finished();
}

bool tMeterOwner::Connect(tConnectMode mode)
{
    if (Busy()) return false;
    Replace(nullptr, true, mode);
    return true;
}

bool tMeterOwner::Release()
{
    if (Busy()) return false;
    // With no meter this returns true and emits nothing.
    if (FMeter) Replace(nullptr, false);
    return true;
}

void tMeterOwner::Adopt(std::unique_ptr<tMeter> meter)
{
    Replace(std::move(meter), false);
}

bool tMeterOwner::Run(const std::function<void(tMeter& meter)>& work)
{
    if (!FMeter || Busy()) return false;
    // Busy() is true from here, so a Run or Connect called from inside work returns false.
    ++FWork;
    work(*FMeter);
    --FWork;
    if (FWork == 0) emit Finished();
    return true;
}
