// tMeterSet: several meters measuring side by side, one session each (each on its own
// converter and worker thread, so that each keeps its own reading rate), with one reading
// list. The first session's list is that list, its journal the one journal; what a further
// session lists is moved into it at once, marked with the meter that took it and with the
// time it was taken. Plain code without widgets: the window shows the list and drives the set.
#pragma once

#include "measuring/daylightrun.h"
#include "measuring/session.h" // declares tReadingOutcome to Qt
#include "meter/readingrule.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tFtdi;
class tMeasList;
class tReadings;

class tMeterSet : public QObject {
    Q_OBJECT
public:
    // The first meter (index 0) and its list. The sessions outlive the set.
    explicit tMeterSet(tMeasuringSession& first, QObject* parent = nullptr);
    ~tMeterSet() override;

    // A further meter; its index (1, 2, ...). Its readings go into the one list from now on.
    int Add(tMeasuringSession& session);
    // Meter indices handed out so far, closed ones included: an index is never used twice,
    // so that the list's readings keep naming the meter that took them.
    int Count() const { return int(FSessions.size()); }
    // How many meters measure now.
    int OpenCount() const;
    bool IsOpen(int meter) const
    {
        return meter >= 0 && meter < Count() && FSessions[size_t(meter)] != nullptr;
    }
    // Only for an open meter.
    tMeasuringSession& Session(int meter) const { return *FSessions[size_t(meter)]; }
    tReadings& Readings() const;
    // What the list, its files and the chart call the meter.
    void SetName(int meter, const QString& name);

    // Further meters the set opens and owns itself: a converter of their own from the
    // selection ("sim:<code>", "serial:<number>", a device path), a session on its own worker,
    // started at once. How converters are made can be replaced (tests: scripted ones).
    using tMakeConverter = std::function<std::unique_ptr<tFtdi>(const QString& selection)>;
    void SetConverterMaker(tMakeConverter make,
                           tMeasuringSession::tWorker worker = tMeasuringSession::tWorker::Thread);
    // The new meter's index, or -1 when the selection names no converter or is open already.
    int Open(const QString& selection);
    // The meter the set opened on that selection; -1 when none is open on it.
    int OpenedOn(const QString& selection) const;
    QString SelectionOf(int meter) const;
    // Closes a meter the set opened (not the first, not one added from outside, not while
    // continuous measuring or an operation runs); its readings stay in the list.
    bool Close(int meter);

    bool Busy() const;
    bool Continuous() const;
    // One reading of every meter at once, listed with one time stamp, the time the last one
    // answered: AllMeasured() follows. Refused (false) while any meter is busy.
    bool MeasureAll();
    // Continuous measuring of every meter, each at its own pace.
    void StartContinuous();
    void StopContinuous();
    // The continuous measuring period of every meter; one opened later takes the first's.
    void SetTimerPeriod(int ms);

    // "2 ZENTA-SPOT 2 USB": the meter's number and the model it found (the number alone
    // before it found one). Every meter is named so once the set holds more than one.
    static QString DefaultName(int meter, tModel model);

signals:
    // A meter was opened or closed.
    void MetersChanged();
    // A meter's reading as its session took it (also those not listed).
    void MeterReading(int meter, const tReadingOutcome& reading, tReadingMode mode);
    // Continuous measuring began or ended for one of the meters.
    void ContinuousChanged();
    // The outcomes of MeasureAll(), in meter order.
    void AllMeasured(const std::vector<tReadingOutcome>& outcomes);

private:
    void Forward(int meter, int first, int last);
    void Follow(int meter);
    void NameAll();

    struct tOwned {
        QString Selection;
        std::unique_ptr<tFtdi> Ftdi;
        std::unique_ptr<tMeasuringSession> Session;
        ~tOwned();
    };
    std::vector<tMeasuringSession*> FSessions; // nullptr: closed
    std::vector<std::unique_ptr<tOwned>> FOwned; // per meter; nullptr: not the set's own
    std::vector<bool> FOwnName; // named by SetName: not named by number and model
    tMakeConverter FMake;
    tMeasuringSession::tWorker FWorker = tMeasuringSession::tWorker::Thread;
    bool FMeasuringAll = false;
};

Q_DECLARE_METATYPE(std::vector<tReadingOutcome>)
