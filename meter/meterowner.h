// tMeterOwner: the one owner of the meter object. It makes and frees the meter, tells
// whether an operation is running (nothing may then start another one or free the meter),
// and says before and after it replaces or frees the meter, so that windows that borrow it
// let go in time.
#pragma once

#include "meter/meter.h"

#include <QObject>
#include <functional>
#include <memory>

class tClock;
class tFtdi;

class tMeterOwner : public QObject {
    Q_OBJECT
public:
    tMeterOwner(tFtdi& ftdi, tClock& clock, QObject* parent = nullptr);
    ~tMeterOwner() override;

    // The meter, borrowed; none before Connect() and after Release().
    tMeter* Meter() const { return FMeter.get(); }
    // The identified model's traits; nullptr without a meter or an identified model.
    const tModelTraits* Model() const { return FMeter ? FMeter->Traits() : nullptr; }
    // The clock the meter pauses on; borrowers stamp its readings by it.
    tClock& Clock() const { return FClock; }

    // True while work given to Run() goes on, or the meter is being replaced.
    bool Busy() const;

    // Makes a new meter object, which connects (replacing and freeing any present one).
    // StopWhenSilent gives up the connect sequence when the meter does not answer its
    // identification with one (silence or babble). Does nothing while Busy().
    enum tConnectMode { FullSequence, StopWhenSilent };
    bool Connect(tConnectMode mode = FullSequence);
    // Frees the meter. Does nothing while Busy(): false then.
    bool Release();
    // Takes a meter made elsewhere (tests), replacing any present one.
    void Adopt(std::unique_ptr<tMeter> meter);

    // Runs work with the meter when there is one and nothing else uses it; the meter is
    // marked busy meanwhile, also between the work's exchanges. False when nothing ran.
    bool Run(const std::function<void(tMeter& meter)>& work);

signals:
    // Before the meter object is replaced or freed: stop using it now.
    void AboutToRelease(tMeter* meter);
    // After: the new meter, or nullptr when it was freed.
    void Changed(tMeter* meter);
    // Work given to Run(), or a new meter's connecting, has ended: the meter may be free.
    void Finished();

private:
    void Replace(std::unique_ptr<tMeter> next, bool connect, tConnectMode mode = FullSequence);

    tFtdi& FFtdi;
    tClock& FClock;
    std::unique_ptr<tMeter> FMeter;
    bool FReplacing = false;
    int FWork = 0;
};
