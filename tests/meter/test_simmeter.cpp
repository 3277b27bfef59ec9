// The simulated meter as the meter link sees it: every reply it gives reads back, through
// the link's own grammar, as the model, reading, status or memory it meant.
#include "common/clock.h"
#include "common/valuetext.h"
#include "meter/meter.h"
#include "meter/replies.h"
#include "meter/simftdi.h"

#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// A connected meter on the simulated converter and a virtual clock.
struct tSimRig {
    // Members are built in their declared order, so Clock exists before Ftdi takes it and Ftdi
    // before Meter does; reordering the fields would hand unbuilt objects on. The default seed 1
    // gives every rig the same drift, as driftIsSeeded shows for equal seeds.
    explicit tSimRig(int model, uint32_t seed = 1) : Ftdi(model, Clock, seed), Meter(Ftdi, Clock) {}
    // Reaches the simulated meter behind the converter, so a test can set or inspect its state
    // directly without going through the link.
    tSimMeter& Sim() { return Ftdi.Meter(); }
    tVirtualClock Clock;
    tSimFtdi Ftdi;
    tMeter Meter;
};

// Builds the unit command for a unit code; the code indexes the name table directly, so only codes
// 0 to 3 have an entry, in the order LX, FC, CD_M2, FL.
QByteArray UnitCommand(uint8_t unit)
{
    static const char* const names[] = {"LX", "FC", "CD_M2", "FL"};
    return QByteArray("UNIT:PHO ") + names[unit];
}

// The drift stays within 3 %; rounding to the range's last digit adds a little.
bool NearLevel(float value, double level)
{
    // The bound grows with the level: at 500 lx it is 500 × 0.031 + 0.5 = 16 lx, and near zero it
    // is the half digit alone.
    return std::fabs(value - level) <= level * 0.031 + 0.5;
}

} // namespace

// Each slot builds its own rig or tSimMeter, so no unit, range, key mode or memory carries over
// from one row to the next.
class tSimMeterTest : public QObject {
    Q_OBJECT
private slots:
    void identification_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<tModel>("identified");
        QTest::newRow("ORBITEL 7718 C") << 502 << tModel::Orbitel7718C;
        QTest::newRow("ORBITEL 7718 B") << 503 << tModel::Orbitel7718B;
        QTest::newRow("ZENTA-Monitor") << 504 << tModel::ZentaMonitor;
        QTest::newRow("ZENTA-SPOT 2") << 508 << tModel::ZentaSpot2;
    }
    void identification()
    {
        QFETCH(int, model);
        QFETCH(tModel, identified);
        tSimRig rig(model);
        // Ready is 1 once the rig's meter has connected to the simulated converter during
        // construction.
        QCOMPARE(int(rig.Meter.Ready), 1);
        QCOMPARE(rig.Meter.Model, identified);      // construction: last code wins
        QCOMPARE(rig.Meter.Identify(), identified); // identification: first code wins
        QString text;
        rig.Meter.GetVersionText(text);
        // Exactly one of the four codes anywhere in the identification and version lines.
        QStringList found;
        // Each code is looked for anywhere in the combined text, so a second model's code slipping
        // into the version lines would also fail the comparison below.
        for (const char* code : {"502", "503", "504", "508"})
            if (text.contains(QLatin1String(code))) found << QLatin1String(code);
        QCOMPARE(found, QStringList{QString::number(model)});
        // Three line breaks in the text the link collected from the identification and version
        // replies.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 3);
    }

    // Every reading of every model, unit and range reads back as the value the meter meant,
    // in all three places the link reads one: after "MEASURE:PHOT?", after "?", in a dump.
    void readingsParseExactly_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("unit");
        for (int model : {502, 503}) {
            QTest::addRow("%d lx", model) << model << int(UnitLux);
            QTest::addRow("%d fc", model) << model << int(UnitFootcandle);
        }
        for (int model : {504, 508}) {
            QTest::addRow("%d cd/m2", model) << model << int(UnitCandela);
            QTest::addRow("%d fL", model) << model << int(UnitFootlambert);
        }
    }
    void readingsParseExactly()
    {
        QFETCH(int, model);
        QFETCH(int, unit);
        // Built directly with seed 3 and no link, so Answer and NextReading are driven by hand.
        tSimMeter sim(model, 3);
        // A unit command the meter accepts is answered with a bare OK line.
        QCOMPARE(sim.Answer(UnitCommand(uint8_t(unit))), QByteArray("OK\r\n"));
        int readings = 0, overloads = 0;
        // Range 0 is the only range whose readings are held to the room's level below; ranges 1 to
        // 4 may overload.
        for (int range = 0; range <= 4; ++range) {
            sim.Answer("RANGE " + QByteArray::number(range));
            for (int i = 0; i < 50; ++i) {
                const tSimMeter::tRecord r = sim.NextReading();
                const QByteArray text = tSimMeter::ReadingText(r);
                uint8_t measured = 9, fetched = 9;
                // The same reading text in two reply shapes: behind the "PHOT " prefix and bare;
                // the parser is told which shape it reads.
                const float m =
                    ParseReading(QString::fromLatin1("PHOT " + text + "\r\n"), 2, measured);
                const float f = ParseReading(QString::fromLatin1(text + "\r\n"), 1, fetched);
                if (r.Overload) {
                    ++overloads;
                    // Overloads compare exactly against the ReadingOverload value, in both shapes.
                    QCOMPARE(m, ReadingOverload);
                    QCOMPARE(f, ReadingOverload);
                    continue;
                }
                ++readings;
                // Exact float comparisons: the parsed value must equal r.Value() bit for bit, not
                // just come close.
                QCOMPARE(m, r.Value());
                QCOMPARE(f, r.Value());
                QCOMPARE(int(measured), unit);
                QCOMPARE(int(fetched), unit);
                // The "7:" prefix makes the text a numbered dump record, the form "mem:dat?"
                // replies use.
                const tStoredReading stored = ParseDumpRecord(QString::fromLatin1("7:" + text));
                QCOMPARE(stored.Value, r.Value());
                QCOMPARE(int(stored.Unit), unit);
                if (range == 0) QVERIFY2(NearLevel(m, sim.Level(uint8_t(unit))), text.constData());
            }
        }
        // The lowest range is too small for every model's level; automatic ranging never is.
        QVERIFY(readings >= 50);
        // Fifty readings per range over five ranges give 250 records; both counts reaching 50
        // shows overloads and real readings both occur.
        QVERIFY(overloads >= 50);
    }

    void readingTexts_data()
    {
        QTest::addColumn<int>("mantissa");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<float>("value");
        // The text is mantissa, "E", exponent and unit name; the value is mantissa × 10^exponent,
        // so 1234 E-1 gives 123.4.
        QTest::newRow("tenths") << 1234 << -1 << int(UnitLux) << QByteArray("1234 E-1 LX")
                                << 123.4f;
        QTest::newRow("units") << 520 << 0 << int(UnitFootcandle) << QByteArray("520 E0 FC")
                               << 520.0f;
        QTest::newRow("hundreds") << 1999 << 2 << int(UnitLux) << QByteArray("1999 E2 LX")
                                  << 199900.0f;
        QTest::newRow("thousandths")
            << 7 << -3 << int(UnitFootlambert) << QByteArray("7 E-3 FL") << 0.007f;
        // A zero mantissa keeps its exponent in the text; the unit name here is CD/M2, not the
        // CD_M2 of the unit command.
        QTest::newRow("zero") << 0 << -2 << int(UnitCandela) << QByteArray("0 E-2 CD/M2") << 0.0f;
    }
    void readingTexts()
    {
        QFETCH(int, mantissa);
        QFETCH(int, exponent);
        QFETCH(int, unit);
        QFETCH(QByteArray, text);
        QFETCH(float, value);
        tSimMeter::tRecord r;
        r.Mantissa = mantissa;
        r.Exponent = exponent;
        r.Unit = uint8_t(unit);
        QCOMPARE(tSimMeter::ReadingText(r), text);
        QCOMPARE(r.Value(), value);
        uint8_t code = 9;
        QCOMPARE(ParseReading(QString::fromLatin1("PHOT " + text + "\r\n"), 2, code), value);
        QCOMPARE(int(code), unit);
    }

    void measureThroughTheLink_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("unit");
        // The length of the one pause the link takes on the virtual clock per measurement; the
        // spot meter's row takes 2000 ms.
        QTest::addColumn<uint>("pause");
        QTest::newRow("502 lx") << 502 << int(UnitLux) << 100u;
        QTest::newRow("503 fc") << 503 << int(UnitFootcandle) << 100u;
        QTest::newRow("504 cd/m2") << 504 << int(UnitCandela) << 100u;
        QTest::newRow("508 fL") << 508 << int(UnitFootlambert) << 2000u;
    }
    void measureThroughTheLink()
    {
        QFETCH(int, model);
        QFETCH(int, unit);
        QFETCH(uint, pause);
        tSimRig rig(model);
        QVERIFY(rig.Meter.SetUnit(uint8_t(unit)));
        // Collects the distinct values, to show at the end that the readings are not all alike.
        QSet<float> seen;
        for (int i = 0; i < 20; ++i) {
            // Cleared each round so only this measurement's pauses are compared.
            rig.Clock.Pauses.clear();
            uint8_t code = 9;
            const float value = rig.Meter.Measure(code);
            QCOMPARE(int(code), unit);
            QVERIFY2(NearLevel(value, rig.Sim().Level(uint8_t(unit))),
                     qPrintable(QString::number(value)));
            // Exactly one pause per measurement; a read that waited for a reply would have added
            // more.
            QCOMPARE(rig.Clock.Pauses, std::vector<uint32_t>{pause}); // no read waited
            seen.insert(value);
        }
        QVERIFY(seen.size() > 1); // the level drifts
    }

    void driftIsSeeded()
    {
        // a and b share seed 7 and must answer alike; c has seed 8 and must differ at least once
        // in fifty replies.
        tSimMeter a(502, 7), b(502, 7), c(502, 8);
        bool differs = false;
        for (int i = 0; i < 50; ++i) {
            const QByteArray ra = a.Answer("MEASURE:PHOT?");
            QCOMPARE(b.Answer("MEASURE:PHOT?"), ra);
            differs = differs || c.Answer("MEASURE:PHOT?") != ra;
        }
        QVERIFY(differs);
        // Many readings, to show the seeded drift never leaves the bound NearLevel allows.
        for (int i = 0; i < 3000; ++i)
            QVERIFY(NearLevel(a.NextReading().Value(), a.Level(UnitLux)));
    }

    // With the room's lamps off only the daylight share is left, and it comes back with them.
    void lampsOff()
    {
        tSimMeter meter(502, 3);
        // Lamps off leaves the level scaled by DaylightShare for every reading.
        meter.SetLampsOn(false);
        for (int i = 0; i < 100; ++i)
            QVERIFY(NearLevel(meter.NextReading().Value(),
                              meter.Level(UnitLux) * tSimMeter::DaylightShare));
        meter.SetLampsOn(true);
        // Switching the lamps on again restores the full level at the very next reading.
        QVERIFY(NearLevel(meter.NextReading().Value(), meter.Level(UnitLux)));
    }

    // A mains cut: the reading follows the emergency luminaires' ramp on the clock, 0 at the
    // cut, half after 1.5 s, all of it (3 lx) from 3 s on, with the usual drift; read through
    // the link, whose command is answered at its moment.
    void emergencyLightAfterTheCut_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int64_t>("afterMs");
        QTest::addColumn<double>("share");
        // Rows sample the ramp by milliseconds after the cut; the 500 ms row still expects
        // nothing.
        QTest::newRow("at the cut") << 502 << int64_t(0) << 0.0;
        QTest::newRow("the luminaires notice the failure") << 502 << int64_t(500) << 0.0;
        QTest::newRow("a quarter") << 502 << int64_t(1000) << 0.25;
        QTest::newRow("half") << 502 << int64_t(1500) << 0.5;
        QTest::newRow("three quarters") << 502 << int64_t(2250) << 0.75;
        QTest::newRow("all") << 502 << int64_t(3000) << 1.0;
        QTest::newRow("a minute on") << 502 << int64_t(60000) << 1.0;
        QTest::newRow("the B model, half") << 503 << int64_t(1500) << 0.5;
        QTest::newRow("a luminance meter, all") << 504 << int64_t(3000) << 1.0;
    }
    void emergencyLightAfterTheCut()
    {
        QFETCH(int, model);
        QFETCH(int64_t, afterMs);
        QFETCH(double, share);
        tSimRig rig(model);
        const uint8_t unit = rig.Sim().IsLuminanceMeter() ? UnitCandela : UnitLux;
        const double full = rig.Sim().EmergencyLevel(unit);
        if (unit == UnitLux) QCOMPARE(full, 3.0);
        // The full emergency level lies between 0.3 and 5 in either unit.
        QVERIFY(full > 0.3 && full < 5);
        // The cut is placed at 7000 ms, not at clock zero, so afterMs counts from the cut itself.
        rig.Clock.Now = 7000;
        rig.Sim().SetMainsOn(false);
        rig.Clock.Now += afterMs;
        // qFuzzyCompare cannot compare against zero, so both sides are shifted by 1 for the rows
        // with share 0.
        QVERIFY(qFuzzyCompare(1 + rig.Sim().LightAt(unit, rig.Clock.Now), 1 + share * full));
        uint8_t code = 9;
        const float value = rig.Meter.Measure(code);
        QCOMPARE(int(code), int(unit));
        // The drift's 3 %, and the last digit of the lowest range.
        const double digit = model == 502 ? 0.1 : 0.01;
        // At share 0 the bound is digit / 2 + 1e-6, 0.050001 for the 502; at share 1 on the 502 it
        // is 3 × 0.031 + 0.05 + 1e-6.
        QVERIFY2(std::fabs(value - share * full) <= share * full * 0.031 + digit / 2 + 1e-6,
                 qPrintable(QString::number(value)));
    }

    // The mains back on bring the lamps back at once; a second cut starts the ramp again, a
    // repeated "off" does not.
    void mainsBackOn()
    {
        tSimRig rig(502);
        rig.Sim().SetMainsOn(false);
        rig.Clock.Now += 2000;
        // A second "off" 2000 ms after the first must not restart the ramp, so the light below is
        // still the 2000 ms share.
        rig.Sim().SetMainsOn(false);
        QVERIFY(!rig.Sim().MainsOn());
        // Compared exactly against 3 lx times EmergencyShare(2000).
        QCOMPARE(rig.Sim().LightAt(UnitLux, rig.Clock.Now), 3.0 * tSimMeter::EmergencyShare(2000));
        rig.Sim().SetMainsOn(true);
        uint8_t code = 9;
        // Mains back on: the measured reading is near the full level again at once, with no ramp.
        QVERIFY(NearLevel(rig.Meter.Measure(code), rig.Sim().Level(UnitLux)));
        rig.Sim().SetLampsOn(false);
        // Lamps off with mains on leaves only the daylight share, exactly.
        QCOMPARE(rig.Sim().LightAt(UnitLux, rig.Clock.Now),
                 rig.Sim().Level(UnitLux) * tSimMeter::DaylightShare);
        rig.Sim().SetMainsOn(false);
        // This cut starts a new ramp, so the light is 0 at its moment.
        QCOMPARE(rig.Sim().LightAt(UnitLux, rig.Clock.Now), 0.0);
        rig.Clock.Now += tSimMeter::EmergencyFullMs;
        // EmergencyFullMs after the new cut the emergency light is all there, 3 lx exactly.
        QCOMPARE(rig.Sim().LightAt(UnitLux, rig.Clock.Now), 3.0);
    }

    void overloadAboveTheRange()
    {
        tSimRig rig(502);
        uint8_t code = 9;
        QVERIFY(rig.Meter.SetRange(1)); // up to 199.9 lx, below the desk's level
        QCOMPARE(rig.Meter.Measure(code), ReadingOverload);
        // In range 4 the reading rounds to a whole number of hundreds, so the level reads exactly
        // 500.
        QVERIFY(rig.Meter.SetRange(4)); // hundreds of lux: one digit left
        QCOMPARE(rig.Meter.Measure(code), 500.0f);
        QCOMPARE(int(code), int(UnitLux));
        // All bits set selects automatic ranging.
        QVERIFY(rig.Meter.SetRange(uint32_t(-1))); // automatic
        QVERIFY(NearLevel(rig.Meter.Measure(code), rig.Sim().Level(UnitLux)));
        QVERIFY(rig.Meter.SetRange(1));
        QVERIFY(rig.Meter.SetRange(0)); // the window's "Auto" item
        QVERIFY(NearLevel(rig.Meter.Measure(code), rig.Sim().Level(UnitLux)));
    }

    // An illuminance meter cannot switch to luminance (and the other way round): it says
    // "ERR" and keeps its unit. The link does not look at the answer.
    void foreignUnitRefused()
    {
        tSimRig lux(502), spot(508);
        // SetUnit reports success for a unit of the other kind, since the link ignores the meter's
        // reply.
        QVERIFY(lux.Meter.SetUnit(UnitCandela));
        QVERIFY(spot.Meter.SetUnit(UnitLux));
        QCOMPARE(lux.Sim().Answer("UNIT:PHO FL"), QByteArray("ERR\r\n"));
        uint8_t code = 9;
        // Each meter still reports its own kind of unit after the refused switch.
        lux.Meter.Measure(code);
        QCOMPARE(int(code), int(UnitLux));
        spot.Meter.Measure(code);
        QCOMPARE(int(code), int(UnitCandela));
    }

    void commands_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        // The accepted lines include lowercase commands and a trailing space, so the meter's
        // grammar tolerates both.
        const QList<QByteArray> acks = {"*RST",
                                        "UNIT:PHOT LX",
                                        "UNIT:PHO FC ",
                                        "SENSE:PHOTRANGE:AUTO ON",
                                        "RANGE 3",
                                        "RANGE:AUTO ON",
                                        "KEY 1",
                                        "KEY 0",
                                        "MEM:CLE",
                                        "mem:free?",
                                        "mem:dat?",
                                        "VER?",
                                        "*IDN?",
                                        "RMS?",
                                        "?",
                                        "MEASURE:PHOT?"};
        for (const QByteArray& line : acks)
            QTest::newRow(line.constData()) << 502 << line << true;
        // Bank numbers are accepted on the 508; the 502 refuses them below.
        QTest::newRow("bank on the spot meter") << 508 << QByteArray("MEM:CLE 9") << true;
        // The 503 has a fifth range; the 502 refuses "RANGE 5".
        QTest::newRow("fifth range of the B") << 503 << QByteArray("RANGE 5") << true;
        QTest::newRow("unknown") << 502 << QByteArray("FOO?") << false;
        QTest::newRow("empty line") << 502 << QByteArray() << false;
        QTest::newRow("no fifth range") << 502 << QByteArray("RANGE 5") << false;
        QTest::newRow("key 2") << 508 << QByteArray("KEY 2") << false;
        QTest::newRow("unknown unit") << 502 << QByteArray("UNIT:PHO XX") << false;
        QTest::newRow("bank without banks") << 502 << QByteArray("mem:dat? 3") << false;
        // Bank numbers are single digits, so 10 is refused.
        QTest::newRow("two-digit bank") << 508 << QByteArray("mem:free? 10") << false;
    }
    void commands()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        tSimMeter sim(model);
        const QByteArray reply = sim.Answer(line);
        // Every reply, accepted or refused, is a single line ending in CR LF.
        QVERIFY(reply.endsWith("\r\n"));
        QCOMPARE(reply.count('\n'), 1);
        // Acceptance is read as the absence of "ERR" in the reply.
        QCOMPARE(!reply.contains("ERR"), accepted);
        uint8_t code = 9;
        // A refused reply must not parse as a reading of any kind.
        if (!accepted) QCOMPARE(ParseReading(QString::fromLatin1(reply), 2, code), ReadingNone);
    }

    void resetRestoresDefaults()
    {
        tSimMeter sim(508);
        sim.Answer("UNIT:PHO FL");
        sim.Answer("RANGE 2");
        sim.Answer("KEY 1");
        QCOMPARE(sim.Answer("*RST"), QByteArray("OK\r\n"));
        // After reset the unit is candela, the range 0 and key mode off, whatever was set before.
        QCOMPARE(int(sim.Unit()), int(UnitCandela));
        QCOMPARE(sim.Range(), 0);
        QVERIFY(!sim.KeyMode());
    }

    void keyModeAnnouncesReadings()
    {
        tSimRig rig(508);
        rig.Meter.KeyOn();
        QVERIFY(rig.Sim().KeyMode());
        for (int round = 0; round < 2; ++round) {
            // The status bit 0x40 stays clear for PollsPerKeyReading − 1 polls and is set on the
            // last one.
            for (int i = 1; i < tSimMeter::PollsPerKeyReading; ++i)
                QCOMPARE(rig.Meter.ReadStatus() & 0x40, 0);
            QCOMPARE(rig.Meter.ReadStatus() & 0x40, 0x40);
            // The bit stays set on further polls until the reading is fetched.
            QCOMPARE(rig.Meter.ReadStatus() & 0x40, 0x40); // waits until fetched
            uint8_t code = 9;
            QVERIFY(NearLevel(rig.Meter.FetchReading(code), rig.Sim().Level(UnitCandela)));
            QCOMPARE(int(code), int(UnitCandela));
            // Fetching clears the waiting reading; the second round shows the cycle starts over.
            QVERIFY(!rig.Sim().NewReadingWaiting());
        }
        rig.Meter.KeyOff();
        // After KeyOff the whole status byte stays 0 for three full cycles.
        for (int i = 0; i < 3 * tSimMeter::PollsPerKeyReading; ++i)
            QCOMPARE(int(rig.Meter.ReadStatus()), 0);
    }

    void memoryOfOneBankModels()
    {
        tSimRig rig(502);
        // The 502 starts with a preloaded bank 0 of at least three readings.
        const std::vector<tSimMeter::tRecord> stored = rig.Sim().Bank(0);
        QVERIFY(stored.size() >= 3);
        tStoredReadings readings;
        // Starts at −1 so the comparison proves ReadMemory wrote the count.
        int32_t count = -1;
        rig.Meter.ReadMemory(readings, count, NoBank);
        QCOMPARE(count, int32_t(stored.size()));
        for (int i = 0; i < count; ++i) {
            // Values compare exactly with what the simulated meter stored, in order.
            QCOMPARE(readings[i].Value, stored[i].Value());
            QCOMPARE(int(readings[i].Unit), int(UnitLux));
            QVERIFY(readings[i].Value > 0);
        }
        QVERIFY(rig.Meter.ClearMemory(NoBank));
        rig.Meter.ReadMemory(readings, count, NoBank);
        // After clearing, a read of the memory yields no records.
        QCOMPARE(count, 0);
        // A bank number on a meter without banks: an error reply, no readings.
        bool has = true;
        rig.Meter.MemoryHasReadings(has, 0);
        QVERIFY(!has);
    }

    void fullMemory()
    {
        tSimRig rig(502);
        // 101 readings fill bank 0, and the free reply reports 0 places left and 101 used.
        rig.Sim().FillBank(0, 101);
        QCOMPARE(rig.Sim().Answer("mem:free?"), QByteArray("FREE 0,101\r\n"));
        tStoredReadings readings;
        int32_t count = 0;
        rig.Meter.ReadMemory(readings, count, NoBank);
        QCOMPARE(count, 101);
        // Index 100 is the last of the 101 records, so the whole memory was read.
        QCOMPARE(readings[100].Value, rig.Sim().Bank(0)[100].Value());
        // Asking for 500 is capped at BankCapacity records.
        rig.Sim().FillBank(0, 500); // no more than the memory holds
        QCOMPARE(int(rig.Sim().Bank(0).size()), tSimMeter::BankCapacity);
    }

    void banksOfTheSpotMeter()
    {
        tSimRig rig(508);
        std::vector<tSimMeter::tRecord> records(3);
        // Each record is mantissa, exponent, unit and overload flag.
        records[0] = {1234, -1, UnitCandela, false};
        records[1] = {5, 0, UnitFootlambert, false};
        records[2] = {9999, -2, UnitCandela, false};
        rig.Sim().SetBank(7, records);
        rig.Sim().SetBank(2, {});
        // The dump reply names the bank and lists records numbered from 1, separated by
        // semicolons, in the reading text format.
        QCOMPARE(rig.Sim().Answer("mem:dat? 7"),
                 QByteArray("MEM:DAT 7 1:1234 E-1 CD/M2;2:5 E0 FL;3:9999 E-2 CD/M2\r\n"));
        // The spot meter has banks 0 to 9; the link's answer must match whether each bank holds
        // anything.
        for (int bank = 0; bank < 10; ++bank) {
            bool has = false;
            rig.Meter.MemoryHasReadings(has, uint32_t(bank));
            QCOMPARE(has, !rig.Sim().Bank(bank).empty());
        }
        tStoredReadings readings;
        int32_t count = 0;
        rig.Meter.ReadMemory(readings, count, 7);
        QCOMPARE(count, 3);
        QCOMPARE(readings[0].Value, 123.4f);
        QCOMPARE(int(readings[0].Unit), int(UnitCandela));
        QCOMPARE(readings[1].Value, 5.0f);
        QCOMPARE(int(readings[1].Unit), int(UnitFootlambert));
        // 9999 E-2 reads as 99.99.
        QCOMPARE(readings[2].Value, 99.99f);
        rig.Meter.ReadMemory(readings, count, 2);
        QCOMPARE(count, 0);

        // The whole memory: every bank in order.
        int total = 0;
        for (int bank = 0; bank < 10; ++bank)
            total += int(rig.Sim().Bank(bank).size());
        // NoBank reads the whole memory, every bank in turn, so the count is the sum of all bank
        // sizes.
        rig.Meter.ReadMemory(readings, count, NoBank);
        QCOMPARE(count, total);

        // Clearing bank 7 empties only that bank.
        QVERIFY(rig.Meter.ClearMemory(7));
        bool has = true;
        rig.Meter.MemoryHasReadings(has, 7);
        QVERIFY(!has);
        QVERIFY(!rig.Sim().Bank(0).empty()); // the other banks stay
        // NoBank clears every bank.
        QVERIFY(rig.Meter.ClearMemory(NoBank));
        for (int bank = 0; bank < 10; ++bank)
            QVERIFY(rig.Sim().Bank(bank).empty());
    }
};

// Runs the tests without a GUI application; the moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tSimMeterTest)
#include "test_simmeter.moc"
