// tMeasuringSession: one measuring session without widgets. It owns the meter (through its
// owner, talked to on a worker thread), the reading list with its journal, and the measuring
// state: weighting factor, continuous measuring and its period, the model "AutoConfig" found,
// the unit, the device chosen. The windows only show its signals and call its operations.
//
// One operation runs at a time. An operation asked for while one runs is refused (false), as
// a second press of a button is; one timer tick, the test picture's key commands and a close
// wait their turn, and go once the operation has ended.
#pragma once

#include "measuring/measlist.h"
#include "meter/ftdi.h"
#include "meter/meter.h"
#include "meter/readingrule.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class tClock;
struct tDisplayScene;
class tJournal;
class tMeterOwner;
class tMeterWorker;
class tReadings;
struct tJournalContents;
enum class tJournalState;
struct tModelTraits;

// The meter as the last operation found it.
struct tMeterCondition {
    bool Exists = false;   // a meter object (connected or not) is there
    bool Reached = false;  // the converter opened
    bool Answered = false; // the last exchange got a whole reply line
    bool Silent = false;   // the start gave up on a meter that did not answer
    tOpenFailure Failure = tOpenFailure::None;
    QString Port;
    int DumpRecords = 0; // records of the last memory dump, also those not kept
};

// A read-out of the meter's memory. With banks the readings are listed bank by bank while
// they come in; otherwise Stored holds them for the window to list after telling the user.
struct tMemoryReadOut {
    bool Banks = false;
    std::vector<tStoredReading> Stored;
    int Total = 0;
    bool Failed = false;
};

class tMeasuringSession : public QObject {
    Q_OBJECT
public:
    // Where the meter is talked to: a worker thread of the session's own, or inline on the
    // caller's thread (tests that step through operations on the virtual clock).
    enum class tWorker { Thread, Inline };
    tMeasuringSession(tFtdi& ftdi, tClock& clock, tWorker worker = tWorker::Thread,
                      QObject* parent = nullptr);
    ~tMeasuringSession() override;

    tClock& Clock() const { return FClock; }
    tReadings& Readings() const { return *FReadings; }
    const tMeasList& List() const;
    tJournal* Journal() const { return FJournal.get(); }

    // State.
    bool Busy() const { return FBusy; }
    bool Continuous() const { return FContinuous; }
    float Factor() const { return FFactor; }
    void SetFactor(float factor) { FFactor = factor; }
    int TimerPeriod() const { return FPeriod; }
    // ms; 0 gives no ticks. Applies at once, also while measuring.
    void SetTimerPeriod(int ms);
    // The model "AutoConfig" (or the start) found; tModel::None when it found none.
    tModel FoundModel() const { return FModel; }
    const tModelTraits* Model() const;
    // The unit of the quantity and range list in use.
    uint8_t UnitCode() const { return FUnitCode; }
    void SetUnitCode(uint8_t unit) { FUnitCode = unit; }
    // The device the user chose (tModel::None: none): the single reading's decimals follow it.
    tModel Device() const { return FDevice; }
    void SetDevice(tModel device) { FDevice = device; }
    QString VersionText() const { return FVersion; }
    const tMeterCondition& Condition() const { return FCondition; }
    bool HasMeter() const { return FCondition.Exists; }
    // The test picture polls the meter's own readings for the model "AutoConfig" found.
    bool PollsTestPicture() const;
    // What the test picture shows and where the meter reads: a simulated luminance meter's
    // readings follow it. Any time, also while an operation runs.
    void ShowScene(const tDisplayScene& scene);
    void HideScene();
    // The smallest step the meter found reads at the bottom of its lowest range in the unit
    // in use; 0 when not known.
    double Resolution() const;

    // Operations; false when refused.
    // The program's start: connects, and unless the meter stays silent runs "AutoConfig" and
    // reads the version once more. Started() follows. Submitted before the window is built, so
    // that the meter's pauses run meanwhile; a window made later catches up from StartState().
    bool Start();
    enum class tStartState { NotStarted, Starting, Done };
    tStartState StartState() const { return FStartState; }
    bool AutoConfig();
    // Connects to the converter selection names ("auto", "serial:<number>", a device path)
    // instead, and identifies the meter there, as "AutoConfig" does: MeterReplaced(),
    // Identified() and VersionRead() follow. False when refused, or when the converter in use
    // cannot be chosen (a simulated meter).
    bool ChooseConverter(const QString& selection);
    // Whether the converter in use can be chosen.
    bool ConverterChoosable() const { return FChoosable; }
    bool ReadVersion();
    bool MeasureSingle();
    // Continuous measuring: the first reading at once (as soon as the meter is free), then
    // one per period. Stopping takes no reading.
    void StartContinuous();
    void StopContinuous();
    // One timer reading now, as when the period ends. While the meter answers another
    // operation one tick waits for it; more do not pile up.
    void Tick();
    bool ReadMemory();
    bool ClearMemory();
    // Identifies the meter and applies the quantity (the range list and unit of the catalogue's
    // quantity table), then sends the unit. QuantityApplied() follows.
    bool ChooseQuantity(int quantity);
    bool ChooseRange(int index);
    // The test picture's "KEY 1" and "KEY 0": sent in turn, after an operation that runs.
    void SendKeys(bool on);
    // One poll: the status, and when a reading is ready, the reading. done gets whether one
    // was ready, the meter's result and its unit; it runs only while context lives.
    bool Poll(QObject* context, std::function<void(bool ready, float result, uint8_t unit)> done);
    // One reading that is not listed (survey, nine-point): the meter's result and unit.
    bool MeasureFor(QObject* context, std::function<void(float result, uint8_t unit)> done);
    // Every stored reading, banks in order, without listing them.
    bool ReadAllMemory(QObject* context,
                       std::function<void(std::vector<tStoredReading> stored, bool failed)> done);

    // The reading list.
    void ClearReadings();
    void ListStored(const std::vector<tStoredReading>& stored);

    // The journal: every listed reading also goes to a file in folder.
    void UseJournal(const QString& folder);
    // What a previous session left (empty without a journal).
    tJournalContents LeftInJournal() const;
    QString NewerJournalLeft() const;
    bool RecoveryOffered() const;
    // The answer: restore the readings left, or let them go; the journal follows the list. A
    // damaged file left is set aside under a name of its own first, never deleted.
    void ResolveRecovery(bool restore);
    // Where the damaged file left went; empty when none was set aside.
    QString SetAsideJournal() const { return FSetAside; }
    // What the journal does now (Off without one), its folder, and why a write failed.
    tJournalState JournalState() const;
    QString JournalFolder() const { return FJournalFolder; }
    QString JournalFailReason() const;
    // The list's first count readings were saved (all of them by default).
    void MarkSaved(int count = INT_MAX);
    // How many of the list's first readings were saved (by a save or before a restore).
    int SavedCount() const { return FSavedCount; }
    // A cleared list is kept until the next reading is listed: UndoClear() brings it back,
    // with what of it was saved. UndoChanged() follows both.
    bool CanUndoClear() const { return FCleared != nullptr; }
    int ClearedCount() const;
    int ClearedUnsaved() const;
    bool UndoClear();

    // Continuous measuring as it goes: since when (wall time, ms) the meter has given no
    // reading, 0 while it gives them (the list then holds one entry of no reading, stamped
    // then, for the gap); and the period it keeps, the median of the last gaps
    // between its readings (0 until three readings were taken).
    int64_t SilentSinceMs() const { return FSilentSinceMs; }
    int AchievedPeriod() const { return FAchievedPeriod; }
    // Readings come slower than the period asks for (more than a tenth slower).
    bool PeriodMissed() const;

    // Closing.
    enum class tCloseVerdict { Held, Continuous, Go };
    struct tCloseAnswer {
        tCloseVerdict Verdict;
        bool ReadingsDecided; // this request's, or a held one's
    };
    // A close request; readingsDecided: the user answered "Ja" to discarding the readings.
    // While an operation runs the request is held (CloseDue() follows), with its answer.
    tCloseAnswer AskClose(bool readingsDecided);
    // The window closes: the journal goes when the readings were decided (or nothing in it is
    // undecided); the meter is freed.
    void End(bool readingsDecided);
    // A termination signal: measuring stops, the journal is synced and kept for the next
    // start, no question is asked.
    void EndForTermination();

    // A meter made elsewhere, with the model found (tests).
    void AdoptMeter(std::unique_ptr<tMeter> meter, tModel model);

signals:
    void BusyChanged(bool busy);
    // The meter's condition changed (the status line).
    void ConditionChanged();
    // "AutoConfig" or the start identified this model (tModel::None: none).
    void Identified(tModel model);
    void VersionRead(const QString& text);
    // The first connect has ended.
    void Started();
    // The meter is replaced by a new object: nothing borrowed from the old one stays.
    void MeterReplaced();
    // A reading by the reading rule: shown (Display), and listed when Listed.
    void ReadingTaken(const tReadingOutcome& reading, tReadingMode mode);
    void ContinuousChanged(bool on);
    void QuantityApplied(const QStringList& ranges, uint8_t unitCode);
    void MemoryReadDone(const tMemoryReadOut& readOut);
    void MemoryCleared(bool cleared);
    // A held close may go ahead now.
    void CloseDue();
    // The journal's state changed: a write failed, writing works again.
    void JournalStateChanged();
    void UndoChanged(bool available);
    // Continuous measuring lost the meter (SilentSinceMs() set) or has it again.
    void OutageChanged();
    // The period continuous measuring keeps changed.
    void PaceChanged();

private:
    using tWork = std::function<void(tMeterOwner& owner)>;
    bool Submit(tWork work, std::function<void()> done, bool needsMeter = true);
    void Finished();
    void TakeTick();
    void RunKeys();
    void AutoConfigWork(tMeterOwner& owner, tModel& model, QString& version);
    struct tFound;
    void TakeFound(const tFound& found);
    void ContinuousOutcome(const tReadingOutcome& reading);
    void ForgetCleared();

    tClock& FClock;
    tFtdi& FFtdi;
    std::unique_ptr<tMeterOwner> FOwner;
    std::unique_ptr<tMeterWorker> FWorker;
    std::unique_ptr<tReadings> FReadings;
    bool FChoosable = false;
    std::unique_ptr<tJournal> FJournal;
    // What the previous session left, read once for the question and the answer.
    mutable std::unique_ptr<tJournalContents> FLeft;
    QString FJournalFolder;
    QString FSetAside;
    QTimer* FTimer = nullptr;
    int FSavedCount = 0;
    struct tCleared;
    std::unique_ptr<tCleared> FCleared;
    int64_t FSilentSinceMs = 0;
    std::deque<int64_t> FReadingTimes; // monotonic ms of the last continuous readings
    int FAchievedPeriod = 0;

    bool FBusy = false;
    bool FContinuous = false;
    bool FTickPending = false;
    std::deque<bool> FKeys; // key commands waiting for the meter
    bool FCloseHeld = false;
    bool FCloseDecided = false;

    float FFactor = 1.0f;
    int FPeriod = 5000;
    tModel FModel = tModel::Orbitel7718C;
    uint8_t FUnitCode = 0;
    tModel FDevice = tModel::Orbitel7718C;
    QString FVersion;
    tMeterCondition FCondition;
    tStartState FStartState = tStartState::NotStarted;
};

Q_DECLARE_METATYPE(tReadingOutcome)
Q_DECLARE_METATYPE(tMemoryReadOut)
