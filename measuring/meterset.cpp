#include "measuring/meterset.h"

#include "common/clock.h"
#include "measuring/readings.h"
#include "measuring/session.h"
#include "meter/meter.h"

#include <memory>

tMeterSet::tMeterSet(tMeasuringSession& first, QObject* parent) : QObject(parent)
{
    FSessions.push_back(&first);
}

tMeterSet::~tMeterSet() = default;

tReadings& tMeterSet::Readings() const
{
    return FSessions.front()->Readings();
}

int tMeterSet::Add(tMeasuringSession& session)
{
    const int meter = Count();
    FSessions.push_back(&session);
    // Whatever it listed before joining comes along.
    if (session.Readings().Count() > 0) Forward(meter, 0, session.Readings().Count() - 1);
    connect(&session.Readings(), &tReadings::Appended, this,
            [this, meter](int first, int last) { Forward(meter, first, last); });
    return meter;
}

void tMeterSet::SetName(int meter, const QString& name)
{
    Readings().SetMeterName(meter, name);
}

// The further meter's own list only passes its readings on: it is emptied at once, so that
// nothing is kept twice and a long run costs the memory of one list.
void tMeterSet::Forward(int meter, int first, int last)
{
    tReadings& own = Session(meter).Readings();
    const tMeasList& from = own.List();
    tMeasList moved;
    for (int i = first; i <= last && i < from.Count(); ++i)
        moved.Add(from.ValueAt(i), from.UnitAt(i), from.StampMsAt(i), from.SourceAt(i),
                  from.BankAt(i), from.FactorAt(i), uint8_t(meter));
    own.Clear();
    Readings().Restore(moved);
}

bool tMeterSet::Busy() const
{
    if (FMeasuringAll) return true;
    for (const tMeasuringSession* session : FSessions)
        if (session->Busy()) return true;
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
    auto round = std::make_shared<tRound>();
    const int meters = Count();
    round->Results.assign(size_t(meters), 0.0f);
    round->Units.assign(size_t(meters), 0);
    round->Waiting = meters;
    FMeasuringAll = true;
    const auto finish = [this, round, meters] {
        FMeasuringAll = false;
        const int64_t stamp = FSessions.front()->Clock().WallMs();
        std::vector<tReadingOutcome> outcomes;
        tMeasList listed;
        for (int m = 0; m < meters; ++m) {
            const tMeasuringSession& s = Session(m);
            const tReadingOutcome outcome =
                ApplyReadingRule(round->Results[size_t(m)], round->Units[size_t(m)], s.Factor(),
                                 s.Device(), tReadingMode::Single);
            if (outcome.Listed)
                listed.Add(outcome.Value, outcome.Unit, stamp, tReadingSource::Single,
                           kNoMemoryBank, s.Factor(), uint8_t(m));
            outcomes.push_back(outcome);
        }
        Readings().Restore(listed);
        emit AllMeasured(outcomes);
    };
    // Every meter is asked at once, each on its own worker; the round ends with the last.
    for (int m = 0; m < meters; ++m) {
        const bool asked =
            Session(m).MeasureFor(this, [round, m, finish](float result, uint8_t unit) {
                round->Results[size_t(m)] = result;
                round->Units[size_t(m)] = unit;
                if (--round->Waiting == 0) finish();
            });
        // A meter that cannot be asked (none connected) gives no reading.
        if (!asked) {
            round->Results[size_t(m)] = ReadingNone;
            if (--round->Waiting == 0) finish();
        }
    }
    return true;
}

void tMeterSet::StartContinuous()
{
    for (tMeasuringSession* session : FSessions)
        session->StartContinuous();
}

void tMeterSet::StopContinuous()
{
    for (tMeasuringSession* session : FSessions)
        session->StopContinuous();
}

std::vector<tDaylightPoint> DaylightOfList(const tMeasList& list, int insideMeter, int outsideMeter,
                                           int64_t toleranceMs)
{
    std::vector<tLuxReading> inside, outside;
    for (int i = 0; i < list.Count(); ++i) {
        // Memory readings were taken at another time; a gap's entry is no reading.
        if (list.SourceAt(i) == tReadingSource::Memory || list.StampMsAt(i) == kNoStampMs ||
            list.ValueAt(i) == ReadingNone)
            continue;
        const std::optional<double> lux = IlluminanceLux(list.ValueAt(i), list.UnitAt(i));
        if (!lux) continue;
        if (list.MeterAt(i) == insideMeter)
            inside.push_back({list.StampMsAt(i), *lux});
        else if (list.MeterAt(i) == outsideMeter)
            outside.push_back({list.StampMsAt(i), *lux});
    }
    return PairDaylight(inside, outside, toleranceMs);
}
