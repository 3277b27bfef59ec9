/*
 * Holds one measuring session per meter under an index. Index 0 is the caller's session and is not
 * owned; the others are opened here on a converter and owned through FOwned. Add grows FSessions,
 * FOwned and FOwnName together, and Close only nulls a slot, so an index keeps meaning the same
 * meter. Readings of every further meter are moved into the first session's list with the meter's
 * index, and the meters' names go to that list. Signals of the sessions are passed on with the
 * meter's index.
 */
#include "measuring/meterset.h"

#include "common/clock.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/ftdi.h"
#include "meter/meter.h"
#include "meter/model.h"

#include <memory>

tMeterSet::tOwned::~tOwned()
{
    // Reset in the body so that the session ends before any member of tOwned is destroyed.
    Session.reset(); // its worker talks to the converter until it ends
}

tMeterSet::tMeterSet(tMeasuringSession& first, QObject* parent)
    : QObject(parent),
      FMake([&first](const QString& selection) { return CreateConverter(selection, first.Clock()); })
{
    FSessions.push_back(&first);
    // The first meter's FOwned slot stays empty, so Close and SelectionOf refuse it.
    FOwned.emplace_back();
    FOwnName.push_back(false);
    Follow(0);
}

tMeterSet::~tMeterSet()
{
    // The meters it opened go first, while everything they could report to still stands.
    for (tMeasuringSession* session : FSessions)
        if (session) {
            // Cut off first, so that nothing the sessions send while they are destroyed reaches
            // this object.
            session->disconnect(this);
            session->Readings().disconnect(this);
        }
    // The owned sessions end here, in the body, before the object's members go.
    FOwned.clear();
}

int tMeterSet::OpenCount() const
{
    int open = 0;
    for (const tMeasuringSession* session : FSessions)
        open += session != nullptr;
    return open;
}

void tMeterSet::SetConverterMaker(tMakeConverter make, tMeasuringSession::tWorker worker)
{
    FMake = std::move(make);
    FWorker = worker;
}

int tMeterSet::OpenedOn(const QString& selection) const
{
    // Only owned meters have a selection, so the first meter never matches.
    for (size_t m = 0; m < FOwned.size(); ++m)
        if (FOwned[m] && FOwned[m]->Selection == selection) return int(m);
    return -1;
}

QString tMeterSet::SelectionOf(int meter) const
{
    if (!IsOpen(meter) || !FOwned[size_t(meter)]) return QString();
    return FOwned[size_t(meter)]->Selection;
}

int tMeterSet::Open(const QString& selection)
{
    // A selection that is already open is refused, so that two sessions never share one converter.
    if (Count() >= kMeterCount || OpenedOn(selection) >= 0) return -1;
    auto owned = std::make_unique<tOwned>();
    owned->Selection = selection;
    owned->Ftdi = FMake(selection);
    if (!owned->Ftdi) return -1;
    owned->Session = std::make_unique<tMeasuringSession>(*owned->Ftdi,
                                                         FSessions.front()->Clock(), FWorker);
    tMeasuringSession& session = *owned->Session;
    session.SetTimerPeriod(FSessions.front()->TimerPeriod());
    // Add appends an empty FOwned slot, which the next line fills.
    const int meter = Add(session);
    FOwned[size_t(meter)] = std::move(owned);
    session.Start();
    // Joining a run: it measures along once it has started.
    if (Continuous()) session.StartContinuous();
    emit MetersChanged();
    return meter;
}

bool tMeterSet::Close(int meter)
{
    if (!IsOpen(meter) || !FOwned[size_t(meter)]) return false;
    tMeasuringSession& session = Session(meter);
    // Refused while the meter measures, runs continuously or takes part in a measure-all round,
    // whose callbacks still use the session.
    if (session.Busy() || session.Continuous() || FMeasuringAll) return false;
    session.End(true); // its own list is always empty: nothing to keep
    // The slot is nulled, not erased, so that the later meters keep their indices.
    FSessions[size_t(meter)] = nullptr;
    FOwned[size_t(meter)].reset();
    emit MetersChanged();
    return true;
}

tReadings& tMeterSet::Readings() const
{
    return FSessions.front()->Readings();
}

int tMeterSet::Add(tMeasuringSession& session)
{
    const int meter = Count();
    FSessions.push_back(&session);
    FOwned.emplace_back();
    FOwnName.push_back(false);
    // Whatever it listed before joining comes along.
    if (session.Readings().Count() > 0) Forward(meter, 0, session.Readings().Count() - 1);
    connect(&session.Readings(), &tReadings::Appended, this,
            [this, meter](int first, int last) { Forward(meter, first, last); });
    Follow(meter);
    NameAll();
    return meter;
}

void tMeterSet::Follow(int meter)
{
    tMeasuringSession& session = Session(meter);
    // Identified renames the meters, as the default name uses the model found.
    connect(&session, &tMeasuringSession::Identified, this, [this] { NameAll(); });
    connect(&session, &tMeasuringSession::ReadingTaken, this,
            [this, meter](const tReadingOutcome& reading, tReadingMode mode) {
                emit MeterReading(meter, reading, mode);
            });
    connect(&session, &tMeasuringSession::ContinuousChanged, this,
            &tMeterSet::ContinuousChanged);
}

void tMeterSet::SetName(int meter, const QString& name)
{
    if (meter < 0 || meter >= Count()) return;
    // A name the user gave is marked so that NameAll never overwrites it.
    FOwnName[size_t(meter)] = true;
    Readings().SetMeterName(meter, name);
}

QString tMeterSet::DefaultName(int meter, tModel model)
{
    const tModelTraits* traits = ModelTraits(model);
    // Meter index 1 of a model named "X" gives "2 X"; with an unknown model, just "2".
    return traits ? QStringLiteral("%1 %2").arg(meter + 1).arg(QLatin1String(traits->Name))
                  : QString::number(meter + 1);
}

// One meter needs no name; from the second on every open meter is told by number and model.
void tMeterSet::NameAll()
{
    if (Count() < 2) return;
    for (int m = 0; m < Count(); ++m)
        if (IsOpen(m) && !FOwnName[size_t(m)])
            Readings().SetMeterName(m, DefaultName(m, Session(m).FoundModel()));
}

// The further meter's own list only passes its readings on: it is emptied at once, so that
// nothing is kept twice and a long run costs the memory of one list.
void tMeterSet::Forward(int meter, int first, int last)
{
    tReadings& own = Session(meter).Readings();
    const tMeasList& from = own.List();
    tMeasList moved;
    // Each copy carries the meter's index; the bound on Count() keeps a range past the list from
    // being read.
    for (int i = first; i <= last && i < from.Count(); ++i)
        moved.Add(from.ValueAt(i), from.UnitAt(i), from.StampMsAt(i), from.SourceAt(i),
                  from.BankAt(i), from.FactorAt(i), uint8_t(meter));
    // The own list is emptied after each batch, so the next Appended again starts at index 0.
    own.Clear();
    Readings().Restore(moved);
}

bool tMeterSet::Busy() const
{
    if (FMeasuringAll) return true;
    for (const tMeasuringSession* session : FSessions)
        if (session && session->Busy()) return true;
    return false;
}

bool tMeterSet::Continuous() const
{
    for (const tMeasuringSession* session : FSessions)
        if (session && session->Continuous()) return true;
    return false;
}

bool tMeterSet::MeasureAll()
{
    if (Busy()) return false;
    struct tRound {
        std::vector<float> Results;
        std::vector<uint8_t> Units;
        int Waiting = 0;
    };
    // The round is shared by every callback and by finish, so it lives until the last meter has
    // answered.
    auto round = std::make_shared<tRound>();
    const int meters = Count();
    round->Results.assign(size_t(meters), 0.0f);
    round->Units.assign(size_t(meters), 0);
    // Every meter, closed ones included, counts down exactly once, so finish runs once.
    round->Waiting = meters;
    FMeasuringAll = true;
    const auto finish = [this, round, meters] {
        FMeasuringAll = false;
        // One stamp for the whole round, so the meters' readings of one round line up.
        const int64_t stamp = FSessions.front()->Clock().WallMs();
        std::vector<tReadingOutcome> outcomes;
        tMeasList listed;
        for (int m = 0; m < meters; ++m) {
            if (!IsOpen(m)) {
                // A closed meter gets a default outcome, so that outcomes stay indexed by meter.
                outcomes.emplace_back();
                continue;
            }
            const tMeasuringSession& s = Session(m);
            const tReadingOutcome outcome =
                ApplyReadingRule(round->Results[size_t(m)], round->Units[size_t(m)], s.Factor(),
                                 s.Device(), tReadingMode::Single);
            // Only outcomes the reading rule lists go into the list, each with its session's
            // factor.
            if (outcome.Listed)
                listed.Add(outcome.Value, outcome.Unit, stamp, tReadingSource::Single,
                           kNoMemoryBank, s.Factor(), uint8_t(m));
            outcomes.push_back(outcome);
        }
        // The round's readings reach the shared list together, after the last answer.
        Readings().Restore(listed);
        emit AllMeasured(outcomes);
    };
    // Every meter is asked at once, each on its own worker; the round ends with the last.
    for (int m = 0; m < meters; ++m) {
        if (!IsOpen(m)) {
            // When every meter is closed or cannot be asked, finish runs before the loop ends.
            if (--round->Waiting == 0) finish();
            continue;
        }
        const bool asked =
            Session(m).MeasureFor(this, [round, m, finish](float result, uint8_t unit) {
                round->Results[size_t(m)] = result;
                round->Units[size_t(m)] = unit;
                if (--round->Waiting == 0) finish();
            });
        // A meter that cannot be asked (none connected) gives no reading.
        if (!asked) {
            // Takes the place of a result for the reading rule, since this meter was never asked.
            round->Results[size_t(m)] = ReadingNone;
            if (--round->Waiting == 0) finish();
        }
    }
    return true;
}

void tMeterSet::StartContinuous()
{
    for (tMeasuringSession* session : FSessions)
        if (session) session->StartContinuous();
}

void tMeterSet::StopContinuous()
{
    for (tMeasuringSession* session : FSessions)
        if (session) session->StopContinuous();
}

void tMeterSet::SetTimerPeriod(int ms)
{
    for (tMeasuringSession* session : FSessions)
        if (session) session->SetTimerPeriod(ms);
}
