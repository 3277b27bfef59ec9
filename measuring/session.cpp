/*
 * Every meter operation goes through Submit: its work part runs on the worker with the meter
 * owner, and its done part then copies the meter's condition, clears FBusy and lets Finished start
 * what waited, namely key commands, a pending tick and then a held close. Results pass from work
 * to done in a shared_ptr-held struct made for each operation. FTimer drives continuous measuring
 * through Tick and TakeTick, and ContinuousOutcome turns each outcome into outage and pace state.
 * The reading list and optional journal are handled only on the session's side: a cleared list is
 * kept for undo until the next Appended, and ResolveRecovery decides what a previous session's
 * journal becomes. AskClose and End hold or release the meter depending on FBusy.
 */
#include "measuring/session.h"

#include "common/clock.h"
#include "measuring/journal.h"
#include "measuring/memread.h"
#include "measuring/meterworker.h"
#include "measuring/readings.h"
#include "meter/meterowner.h"
#include "common/displayscene.h"
#include "meter/ftdi.h"
#include "meter/model.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Poll fetches a reading only when this bit is set in ReadStatus's result; otherwise done gets
// Ready false.
constexpr uint8_t kReadingReady = 0x40; // status bit: the meter holds a new reading

// Snapshot taken on the worker side after each operation; a null meter gives the default condition
// with Exists false, which makes Submit refuse later operations that need a meter.
tMeterCondition ConditionOf(const tMeter* meter)
{
    tMeterCondition c;
    if (!meter) return c;
    c.Exists = true;
    c.Reached = meter->ConverterReached();
    c.Answered = meter->LastReplyComplete();
    c.Silent = meter->Silent();
    c.Failure = meter->OpenFailure();
    c.Port = meter->PortName();
    c.DumpRecords = meter->LastDumpRecords();
    return c;
}

// The defaults are what done reports when the work did not measure: ReadingNone in UnitLux.
struct tResult {
    float Value = ReadingNone;
    uint8_t Unit = UnitLux;
};

} // namespace

// FChoosable is read from the converter once, here; ChooseConverter relies on it without asking
// again.
tMeasuringSession::tMeasuringSession(tFtdi& ftdi, tClock& clock, tWorker worker, QObject* parent)
    : QObject(parent), FClock(clock), FFtdi(ftdi), FOwner(std::make_unique<tMeterOwner>(ftdi, clock)),
      FWorker(std::make_unique<tMeterWorker>(
          worker == tWorker::Inline ? tMeterWorker::tMode::Inline : tMeterWorker::tMode::Thread)),
      FReadings(std::make_unique<tReadings>(clock)), FChoosable(ftdi.CanChoosePort())
{
    // Registration lets both types travel through queued signal connections.
    qRegisterMetaType<tReadingOutcome>();
    qRegisterMetaType<tMemoryReadOut>();
    // Parented to the session, so it is deleted with it; it only runs while continuous measuring
    // is on.
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("Timer1"));
    connect(FTimer, &QTimer::timeout, this, &tMeasuringSession::Tick);
    // A new reading ends the chance to take the cleared list back.
    connect(FReadings.get(), &tReadings::Appended, this, &tMeasuringSession::ForgetCleared);
    // A cleared list has nothing saved; ClearReadings keeps the old count in tCleared first.
    connect(FReadings.get(), &tReadings::Cleared, this, [this] { FSavedCount = 0; });
}

// The list as it stood before ClearReadings, with how many of its first readings were saved, so
// that UndoClear brings back both.
struct tMeasuringSession::tCleared {
    tMeasList List;
    int Saved = 0;
};

tMeasuringSession::~tMeasuringSession()
{
    // The worker's job uses the meter and posts to the list: it ends before either goes.
    FWorker.reset();
    // The journal goes next, while the reading list it follows still exists.
    FJournal.reset();
}

const tMeasList& tMeasuringSession::List() const
{
    return FReadings->List();
}

const tModelTraits* tMeasuringSession::Model() const
{
    return ModelTraits(FModel);
}

bool tMeasuringSession::PollsTestPicture() const
{
    const tModelTraits* model = Model();
    // True only when traits are known for FModel, they ask for polling, and the last condition has
    // a meter.
    return model && model->TestPicturePolls && HasMeter();
}

void tMeasuringSession::ShowScene(const tDisplayScene& scene)
{
    FFtdi.ShowScene(scene);
}

void tMeasuringSession::HideScene()
{
    FFtdi.HideScene();
}

double tMeasuringSession::Resolution() const
{
    const tModelTraits* model = Model();
    // 0 when ModelTraits gives nothing for FModel.
    return model ? ReadingStep(*model, FUnitCode) : 0;
}

// ---------------------------------------------------------------------------------------
// One operation at a time.

bool tMeasuringSession::Submit(tWork work, std::function<void()> done, bool needsMeter)
{
    // The meter check uses the condition from the last operation's done, not the owner as it is
    // now.
    if (FBusy || (needsMeter && !FCondition.Exists)) return false;
    FBusy = true;
    emit BusyChanged(true);
    // Written by the work part, read by the done part; the shared_ptr keeps it alive between the
    // two.
    auto condition = std::make_shared<tMeterCondition>();
    FWorker->Run(
        [this, work = std::move(work), condition, needsMeter] {
            // If the meter is gone by the time the work runs, the work is skipped, but the
            // condition is still taken.
            if (!needsMeter || FOwner->Meter()) work(*FOwner);
            *condition = ConditionOf(FOwner->Meter());
        },
        [this, done = std::move(done), condition] {
            FCondition = *condition;
            // FBusy is cleared before done runs, so done may submit a follow-up operation.
            FBusy = false;
            // The meter's condition first, so that what the operation tells is not
            // overwritten by it.
            emit ConditionChanged();
            done();
            // When done started another operation, BusyChanged(false) is not emitted, so the busy
            // state seen outside never drops in between.
            if (!FBusy) emit BusyChanged(false);
            Finished();
        });
    return true;
}

// What waited for the meter goes now: key commands, the first reading of continuous
// measuring, and then a held close.
void tMeasuringSession::Finished()
{
    // Each step below may start an operation; the remaining steps then wait for that operation's
    // own Finished.
    if (FBusy) return;
    RunKeys();
    if (FBusy) return;
    if (FTickPending) {
        FTickPending = false;
        TakeTick();
        if (FBusy) return;
    }
    // The close comes last, and only once no key command or tick has started an operation.
    if (FCloseHeld) {
        FCloseHeld = false;
        emit CloseDue();
    }
}

// ---------------------------------------------------------------------------------------
// Connecting and identifying.

void tMeasuringSession::AutoConfigWork(tMeterOwner& owner, tModel& model, QString& version)
{
    // The owner's meter is reset, connected and identified with pauses on FClock between the
    // steps.
    owner.Meter()->Reset();
    FClock.Sleep(500);
    owner.Connect();
    FClock.Sleep(750);
    model = owner.Meter()->Identify();
    // Cleared first so that the version never carries text from an earlier read.
    version.clear();
    owner.Meter()->GetVersionText(version);
}

bool tMeasuringSession::Start()
{
    // Shadows the class's tFound inside Start and adds Silent, which decides whether VersionRead
    // goes out.
    struct tFound {
        tModel Model = tModel::None;
        bool Silent = false;
        QString Version;
    };
    auto found = std::make_shared<tFound>();
    const bool submitted = Submit(
        [this, found](tMeterOwner& owner) {
            // A meter that does not answer its identification is not asked the rest of the
            // start's questions: the window is ready at once. "AutoConfig" asks them all.
            owner.Connect(tMeterOwner::StopWhenSilent);
            if (owner.Meter()->Silent()) {
                found->Silent = true;
                return;
            }
            AutoConfigWork(owner, found->Model, found->Version);
            // The version is read again after AutoConfigWork read it; the second text replaces the
            // first.
            found->Version.clear();
            owner.Meter()->GetVersionText(found->Version);
        },
        [this, found] {
            // A silent meter leaves Model at tModel::None, and Identified still reports that.
            FModel = found->Model;
            FVersion = found->Version;
            FStartState = tStartState::Done;
            emit Identified(FModel);
            if (!found->Silent) emit VersionRead(FVersion);
            emit Started();
        },
        false);
    // An inline worker has already ended the start.
    if (submitted && FStartState == tStartState::NotStarted) FStartState = tStartState::Starting;
    return submitted;
}

// What identifying the meter found, handed from the worker to the session's thread.
struct tMeasuringSession::tFound {
    tModel Model = tModel::None;
    QString Version;
};

void tMeasuringSession::TakeFound(const tFound& found)
{
    // MeterReplaced goes out before Identified and VersionRead, so listeners drop the old meter
    // before hearing the new model.
    FModel = found.Model;
    emit MeterReplaced();
    emit Identified(FModel);
    FVersion = found.Version;
    emit VersionRead(FVersion);
}

// Needs a meter, unlike Start and ChooseConverter.
bool tMeasuringSession::AutoConfig()
{
    auto found = std::make_shared<tFound>();
    return Submit(
        [this, found](tMeterOwner& owner) { AutoConfigWork(owner, found->Model, found->Version); },
        [this, found] { TakeFound(*found); });
}

bool tMeasuringSession::ChooseConverter(const QString& selection)
{
    // Refused at once, before Submit, when the converter cannot be chosen.
    if (!FChoosable) return false;
    auto found = std::make_shared<tFound>();
    return Submit(
        [this, found, selection](tMeterOwner& owner) {
            // The port is chosen on the worker's side, before the connect that uses it.
            FFtdi.ChoosePort(selection);
            // Without a meter there the window is ready at once, as at the start.
            owner.Connect(tMeterOwner::StopWhenSilent);
            // Returning here leaves found at tModel::None with an empty version, and TakeFound
            // reports exactly that.
            if (!owner.Meter() || owner.Meter()->Silent()) return;
            FClock.Sleep(750);
            found->Model = owner.Meter()->Identify();
            owner.Meter()->GetVersionText(found->Version);
        },
        [this, found] { TakeFound(*found); }, false);
}

bool tMeasuringSession::ReadVersion()
{
    auto text = std::make_shared<QString>();
    return Submit([text](tMeterOwner& owner) { owner.Meter()->GetVersionText(*text); },
                  [this, text] {
                      FVersion = *text;
                      emit VersionRead(FVersion);
                  });
}

bool tMeasuringSession::ChooseQuantity(int quantity)
{
    struct tApplied {
        QStringList Ranges;
        uint8_t Unit;
    };
    // The unit starts as the one in use, so an unknown model or quantity sends the same unit again
    // and reports an empty range list.
    auto applied = std::make_shared<tApplied>(tApplied{{}, FUnitCode});
    return Submit(
        [applied, quantity](tMeterOwner& owner) {
            tMeter& meter = *owner.Meter();
            // The model is identified anew on the meter, not taken from FModel.
            const tModelTraits* model = ModelTraits(meter.Identify());
            if (const tRangeList* list = model ? model->Quantity(quantity) : nullptr) {
                applied->Ranges = list->Ranges;
                applied->Unit = list->UnitCode;
            }
            meter.SetUnit(applied->Unit);
        },
        [this, applied] {
            FUnitCode = applied->Unit;
            emit QuantityApplied(applied->Ranges, applied->Unit);
        });
}

bool tMeasuringSession::ChooseRange(int index)
{
    // The done part is empty; only the condition update and Finished follow.
    return Submit([index](tMeterOwner& owner) { owner.Meter()->SetRange(uint32_t(index)); }, [] {});
}

// ---------------------------------------------------------------------------------------
// Readings.

bool tMeasuringSession::MeasureSingle()
{
    auto result = std::make_shared<tResult>();
    // The factor is taken when the operation is submitted, so a SetFactor during the reading does
    // not change it.
    const float factor = FFactor;
    return Submit(
        [result](tMeterOwner& owner) { result->Value = owner.Meter()->Measure(result->Unit); },
        [this, result, factor] {
            // The reading rule decides what is shown and whether it is listed; FDevice is read
            // when the reading comes back.
            const tReadingOutcome reading = ApplyReadingRule(result->Value, result->Unit, factor,
                                                             FDevice, tReadingMode::Single);
            if (reading.Listed)
                FReadings->Add(reading.Value, reading.Unit, tReadingSource::Single, factor);
            emit ReadingTaken(reading, tReadingMode::Single);
        });
}

void tMeasuringSession::SetTimerPeriod(int ms)
{
    FPeriod = ms;
    // While not measuring only the period is stored; StartContinuous uses it.
    if (!FContinuous) return;
    if (ms > 0)
        FTimer->start(ms);
    else
        FTimer->stop();
}

void tMeasuringSession::StartContinuous()
{
    if (FContinuous) return;
    FContinuous = true;
    // The pace starts afresh; with FPeriod 0 no timer runs and only the first reading is taken.
    FAchievedPeriod = 0;
    if (FPeriod > 0) FTimer->start(FPeriod);
    emit ContinuousChanged(true);
    // The first reading at once; after an operation that runs, as soon as it has ended.
    if (FBusy)
        FTickPending = true;
    else
        TakeTick();
}

void tMeasuringSession::StopContinuous()
{
    // The timer and a waiting tick are stopped even when continuous measuring was off.
    FTimer->stop();
    FTickPending = false;
    if (!FContinuous) return;
    FContinuous = false;
    FReadingTimes.clear();
    // An outage that was shown is ended, and OutageChanged tells it.
    const bool wasSilent = FSilentSinceMs != 0;
    FSilentSinceMs = 0;
    emit ContinuousChanged(false);
    if (wasSilent) emit OutageChanged();
}

// Whether the meter gives readings, and the pace it keeps: a meter that stopped answering is
// said so from its first missed reading, and the readings go on by themselves when it answers
// again.
void tMeasuringSession::ContinuousOutcome(const tReadingOutcome& reading)
{
    // A missed reading clears the reading times, so the pace is measured afresh once readings
    // return.
    if (reading.State == tReadingState::NoReading) {
        FReadingTimes.clear();
        // Only the first missed reading of an outage stamps the time and adds the gap entry; later
        // ones add nothing.
        if (FSilentSinceMs == 0) {
            FSilentSinceMs = FClock.WallMs();
            // One entry marks the gap in the list, the table, the chart and the files.
            FReadings->Add(ReadingNone, FUnitCode, tReadingSource::Continuous, FFactor);
            emit OutageChanged();
        }
        return;
    }
    if (FSilentSinceMs != 0) {
        FSilentSinceMs = 0;
        emit OutageChanged();
    }
    constexpr size_t kKept = 6;
    FReadingTimes.push_back(FClock.NowMs());
    if (FReadingTimes.size() > kKept) FReadingTimes.pop_front();
    // Three times give two gaps, the least a median is taken from.
    if (FReadingTimes.size() < 3) return;
    // A few gaps on the stack: this runs with every reading.
    std::array<int64_t, kKept - 1> gaps{};
    const size_t count = FReadingTimes.size() - 1;
    for (size_t i = 0; i < count; ++i)
        gaps[i] = FReadingTimes[i + 1] - FReadingTimes[i];
    // Example: times 0, 1000, 2100, 3000 give gaps 1000, 1100, 900; count 3, and index 1 after
    // partial sorting holds 1000. With four gaps index 2 picks the upper of the middle two.
    std::nth_element(gaps.begin(), gaps.begin() + count / 2, gaps.begin() + count);
    const int achieved = int(gaps[count / 2]);
    // Told again only when it changes by more than a twentieth: not at every reading.
    if (FAchievedPeriod != 0 && std::abs(achieved - FAchievedPeriod) * 20 <= FAchievedPeriod)
        return;
    FAchievedPeriod = achieved;
    emit PaceChanged();
}

bool tMeasuringSession::PeriodMissed() const
{
    // Integer form of achieved > 1.1 × period: with a period of 1000, 1100 is not missed and 1101
    // is; an achieved period of 0 never is.
    return FPeriod > 0 && FAchievedPeriod * 10 > FPeriod * 11;
}

// A tick while the meter still answers waits for it: ticks do not pile up (one waits at
// most), so a period shorter than the meter's answer gives readings as fast as it answers.
void tMeasuringSession::Tick()
{
    // A timeout that arrives after StopContinuous is ignored.
    if (!FContinuous) return;
    if (FBusy)
        FTickPending = true;
    else
        TakeTick();
}

void tMeasuringSession::TakeTick()
{
    auto result = std::make_shared<tResult>();
    const float factor = FFactor;
    // A refused Submit (no meter) takes no reading and leaves nothing pending.
    Submit(
        [result](tMeterOwner& owner) {
            tMeter& meter = *owner.Meter();
            result->Value = meter.Measure(result->Unit);
            // When MeasureAgain asks for it, a second Measure replaces the first value; only the
            // last one is used.
            if (MeasureAgain(result->Value, tReadingMode::Continuous))
                result->Value = meter.Measure(result->Unit);
        },
        [this, result, factor] {
            const tReadingOutcome reading = ApplyReadingRule(result->Value, result->Unit, factor,
                                                             FDevice, tReadingMode::Continuous);
            if (reading.Listed)
                FReadings->Add(reading.Value, reading.Unit, tReadingSource::Continuous, factor);
            // The pace and outage are updated before ReadingTaken, so its listeners see the new
            // state.
            ContinuousOutcome(reading);
            emit ReadingTaken(reading, tReadingMode::Continuous);
        });
}

bool tMeasuringSession::MeasureFor(QObject* context,
                                   std::function<void(float result, uint8_t unit)> done)
{
    auto result = std::make_shared<tResult>();
    return Submit(
        [result](tMeterOwner& owner) { result->Value = owner.Meter()->Measure(result->Unit); },
        [result, ctx = QPointer<QObject>(context), done = std::move(done)] {
            // The QPointer becomes null when context is deleted; done is then skipped. The reading
            // is never listed.
            if (ctx) done(result->Value, result->Unit);
        });
}

// ---------------------------------------------------------------------------------------
// Memory.

bool tMeasuringSession::ReadMemory()
{
    const tModelTraits* model = Model();
    auto out = std::make_shared<tMemoryReadOut>();
    // Banks are decided from FModel's traits on the session's side, when the operation is
    // submitted.
    out->Banks = model && model->HasBanks();
    return Submit(
        [this, out](tMeterOwner& owner) {
            tMeter& meter = *owner.Meter();
            if (out->Banks) {
                // The list grows bank by bank on screen while the next bank is read.
                out->Total = ReadMemoryBanks(
                    meter,
                    [this](const tStoredReading* readings, int count, int bank) {
                        // The posted job holds its own copy of the bank's readings, so it does not
                        // depend on the sink's pointer once the sink returns.
                        std::vector<tStoredReading> got(readings, readings + count);
                        FWorker->Post([this, got, bank] {
                            FReadings->AddStored(got.data(), int(got.size()), bank);
                        });
                    },
                    &out->Failed);
            } else {
                ReadWholeMemory(
                    meter,
                    [out](const tStoredReading* readings, int count, int) {
                        out->Stored.assign(readings, readings + count);
                    },
                    &out->Failed);
                // Without banks, Stored carries the readings to MemoryReadDone for the window to
                // list.
                out->Total = int(out->Stored.size());
            }
        },
        [this, out] { emit MemoryReadDone(*out); });
}

bool tMeasuringSession::ReadAllMemory(
    QObject* context, std::function<void(std::vector<tStoredReading> stored, bool failed)> done)
{
    auto out = std::make_shared<tMemoryReadOut>();
    return Submit(
        [out](tMeterOwner& owner) {
            tMeter& meter = *owner.Meter();
            const tStoredReadingsSink sink = [out](const tStoredReading* r, int count, int) {
                // Appends, so readings from all banks gather in bank order.
                out->Stored.insert(out->Stored.end(), r, r + count);
            };
            // All banks of a meter with banks, in bank order; the others' memory as a whole.
            const tModelTraits* model = meter.Traits();
            // Traits come from the meter itself here, not from FModel as in ReadMemory.
            if (model && model->HasBanks())
                ReadMemoryBanks(meter, sink, &out->Failed);
            else
                ReadWholeMemory(meter, sink, &out->Failed);
        },
        [out, ctx = QPointer<QObject>(context), done = std::move(done)] {
            if (ctx) done(std::move(out->Stored), out->Failed);
        });
}

bool tMeasuringSession::ClearMemory()
{
    auto cleared = std::make_shared<bool>(false);
    // The model is taken when the operation is submitted.
    const tModel model = FModel;
    return Submit([cleared, model](
                      tMeterOwner& owner) { *cleared = ClearMeterMemory(*owner.Meter(), model); },
                  [this, cleared] { emit MemoryCleared(*cleared); });
}

// ---------------------------------------------------------------------------------------
// The test picture.

void tMeasuringSession::SendKeys(bool on)
{
    // Key commands keep the order they were given in.
    FKeys.push_back(on);
    if (!FBusy) RunKeys();
}

void tMeasuringSession::RunKeys()
{
    // An accepted Submit ends the loop, and the rest waits for Finished; a refused one drops its
    // key and tries the next.
    while (!FKeys.empty() && !FBusy) {
        const bool on = FKeys.front();
        FKeys.pop_front();
        // Without a meter there is nothing to switch.
        if (Submit(
                [on](tMeterOwner& owner) {
                    if (on)
                        owner.Meter()->KeyOn();
                    else
                        owner.Meter()->KeyOff();
                },
                [] {}))
            return;
    }
}

bool tMeasuringSession::Poll(QObject* context,
                             std::function<void(bool ready, float result, uint8_t unit)> done)
{
    struct tPolled {
        bool Ready = false;
        tResult Reading;
    };
    auto polled = std::make_shared<tPolled>();
    return Submit(
        [polled](tMeterOwner& owner) {
            tMeter& meter = *owner.Meter();
            // Without the status bit, done gets Ready false and ReadingNone.
            if (!(meter.ReadStatus() & kReadingReady)) return;
            polled->Ready = true;
            polled->Reading.Value = meter.FetchReading(polled->Reading.Unit);
        },
        [polled, ctx = QPointer<QObject>(context), done = std::move(done)] {
            if (ctx) done(polled->Ready, polled->Reading.Value, polled->Reading.Unit);
        });
}

// ---------------------------------------------------------------------------------------
// The reading list and its journal.

void tMeasuringSession::ClearReadings()
{
    // Clearing an empty list keeps any earlier undo.
    if (FReadings->Count() == 0) return;
    auto cleared = std::make_unique<tCleared>();
    cleared->List = FReadings->List();
    cleared->Saved = FSavedCount;
    FReadings->Clear();
    FSavedCount = 0;
    // Replaces any list cleared before.
    FCleared = std::move(cleared);
    emit UndoChanged(true);
}

int tMeasuringSession::ClearedCount() const
{
    return FCleared ? FCleared->List.Count() : 0;
}

int tMeasuringSession::ClearedUnsaved() const
{
    // Example: 10 readings cleared with 4 saved gives 6.
    return FCleared ? FCleared->List.Count() - FCleared->Saved : 0;
}

bool tMeasuringSession::UndoClear()
{
    // Undo only goes into an empty list.
    if (!FCleared || FReadings->Count() > 0) return false;
    // FCleared is emptied before Restore, so ForgetCleared, if it is reached during the restore,
    // finds nothing to drop.
    const std::unique_ptr<tCleared> cleared = std::move(FCleared);
    FReadings->Restore(cleared->List);
    // Restores the saved count, capped by the list, and tells the journal.
    MarkSaved(cleared->Saved);
    emit UndoChanged(false);
    return true;
}

void tMeasuringSession::ForgetCleared()
{
    if (!FCleared) return;
    FCleared.reset();
    emit UndoChanged(false);
}

void tMeasuringSession::ListStored(const std::vector<tStoredReading>& stored)
{
    FReadings->AddStored(stored.data(), int(stored.size()));
}

void tMeasuringSession::UseJournal(const QString& folder)
{
    FJournalFolder = folder;
    // Replaces any journal used before.
    FJournal = std::make_unique<tJournal>(folder, FClock);
    connect(FJournal.get(), &tJournal::Failed, this, &tMeasuringSession::JournalStateChanged);
    connect(FJournal.get(), &tJournal::Resumed, this, &tMeasuringSession::JournalStateChanged);
}

tJournalState tMeasuringSession::JournalState() const
{
    return FJournal ? FJournal->State() : tJournalState::Off;
}

QString tMeasuringSession::JournalFailReason() const
{
    return FJournal ? FJournal->FailReason() : QString();
}

tJournalContents tMeasuringSession::LeftInJournal() const
{
    if (!FJournal) return tJournalContents();
    // Read from the journal once, then cached until ResolveRecovery resets it.
    if (!FLeft) FLeft = std::make_unique<tJournalContents>(FJournal->Left());
    return *FLeft;
}

QString tMeasuringSession::NewerJournalLeft() const
{
    return FJournal ? FJournal->NewerLeft() : QString();
}

bool tMeasuringSession::RecoveryOffered() const
{
    // True without a journal or once the journal follows the list, which is the state
    // ResolveRecovery leaves; ResolveRecovery then does nothing.
    return !FJournal || FJournal->Following();
}

void tMeasuringSession::ResolveRecovery(bool restore)
{
    if (!FJournal || FJournal->Following()) return;
    const tJournalContents left = LeftInJournal();
    // A damaged file is set aside whether or not the readings are restored.
    if (left.Damaged()) {
        FSetAside = FJournal->SetAside();
        if (FSetAside.isEmpty()) emit JournalStateChanged(); // the slot was left
    }
    if (restore) {
        FReadings->Restore(left.Readings);
        // Capped, so the saved count never exceeds the readings restored.
        FSavedCount = std::min(left.SavedCount, FReadings->Count());
        // A damaged journal is rewritten from the list; an intact one goes on from its counts.
        if (left.Damaged())
            FJournal->Adopt(FReadings->List());
        else
            FJournal->Continue(left.Readings.Count(), left.SavedCount);
    } else if (!left.Damaged()) {
        // A declined damaged file was already set aside, so nothing is discarded.
        FJournal->Discard(); // declined, or saved before
    }
    // From here on the journal follows the list, and FLeft is dropped.
    FJournal->Follow(*FReadings);
    FLeft.reset();
}

void tMeasuringSession::MarkSaved(int count)
{
    // Never lowers the count and caps it at the list's size: INT_MAX with 7 readings gives 7. The
    // journal gets the count as given.
    FSavedCount = std::max(FSavedCount, std::min(count, FReadings->Count()));
    if (FJournal) FJournal->MarkSaved(count);
}

// ---------------------------------------------------------------------------------------
// Closing.

tMeasuringSession::tCloseAnswer tMeasuringSession::AskClose(bool readingsDecided)
{
    if (FBusy) {
        // Carried out once the operation has ended, with the answer given now.
        FCloseHeld = true;
        // A "decided" answer, once held, stays until the close goes ahead.
        FCloseDecided = FCloseDecided || readingsDecided;
        return {tCloseVerdict::Held, readingsDecided};
    }
    // The request's answer is combined with a held one, and the held state is cleared.
    const bool decided = readingsDecided || FCloseDecided;
    FCloseDecided = false;
    FCloseHeld = false;
    if (FContinuous) return {tCloseVerdict::Continuous, decided};
    return {tCloseVerdict::Go, decided};
}

void tMeasuringSession::End(bool readingsDecided)
{
    StopContinuous();
    FKeys.clear();
    // Readings the user has not decided about (a close by the frame asks nothing) stay in
    // the journal for the next start; so does a previous session's journal that was not yet
    // offered (a close right at the start).
    if (FJournal && FJournal->Following() && (readingsDecided || !FJournal->Undecided()))
        FJournal->Discard();
    // While an operation runs the meter is not released, and the condition stays as it is.
    if (FBusy) return;
    FOwner->Release();
    // Nothing asks for the meter any more: a window left open finds none.
    FCondition = tMeterCondition();
    emit MeterReplaced();
    emit ConditionChanged();
}

void tMeasuringSession::EndForTermination()
{
    StopContinuous();
    FKeys.clear();
    FCloseHeld = false;
    // The journal is synced, not discarded; the meter is not released.
    if (FJournal) FJournal->Sync();
}

void tMeasuringSession::AdoptMeter(std::unique_ptr<tMeter> meter, tModel model)
{
    // Ignored while an operation runs.
    if (FBusy) return;
    FOwner->Adopt(std::move(meter));
    FModel = model;
    // The condition is read from the adopted meter on this side, without the worker.
    FCondition = ConditionOf(FOwner->Meter());
    emit MeterReplaced();
    emit ConditionChanged();
}
