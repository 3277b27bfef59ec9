// quirrel2-cli's command line as data: what to do, on which meter, and how to write it.
#pragma once

#include "meter/meter.h"
#include "survey/emergency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class tCliAction {
    Help,
    Version,
    Identify,
    Measure,
    MemoryRead,
    MemoryClear,
    Unit,
    Range,
    SwitchOver,
    List // the converters present; needs no meter
};
enum class tOutputFormat { Text, Csv, Json };

// The range number that selects automatic ranging ("RANGE:AUTO ON").
constexpr uint32_t RangeAuto = 0xFFFFFFFFu;

struct tCliCommand {
    tCliAction Action = tCliAction::Help;
    // The converter selection from --port, --sim or --serial; empty: QUIRREL2_METER decides.
    QString Meter;
    tOutputFormat Format = tOutputFormat::Text;
    QChar Separator = QLatin1Char(';'); // between CSV fields, as in the window's CSV files

    // measure
    int64_t Count = 1; // 0: until stopped (--forever)
    int64_t IntervalMs = 1000; // what the schedule keeps, to the millisecond
    double IntervalS = 1;      // as given: checked against the meter's fastest reading
    bool IntervalGiven = false; // else the default, stretched to a slower meter's pace
    double Factor = 1;
    QString OutputFile; // empty: standard output

    // switchover: readings back to back with marks, until stopped, Count readings or
    // DurationMs; judged when the illuminance required is given, by the shipped limits or
    // those given.
    int64_t DurationMs = 0; // 0: no limit
    std::optional<double> RequiredLux;
    std::optional<double> HalfWithinS, FullWithinS;

    // memory
    uint32_t Bank = NoBank;
    bool AllBanks = false;
    bool Confirmed = false; // --yes

    // unit, range
    uint8_t UnitCode = 0;
    uint32_t Range = RangeAuto;
};

struct tParseResult {
    tCliCommand Command;
    QString Error; // empty when the arguments were good
    bool Ok() const { return Error.isEmpty(); }
};

// Reads the arguments after the program name. Options may stand before or after the command
// words, and take their value as the next argument or after "=".
tParseResult ParseArguments(const QStringList& arguments);

// The limits a switch-over run is judged by: the shipped ones, with the times the command
// line gives; none when those do not make sense together.
std::optional<tEmergencyLimits> SwitchOverLimits(const tCliCommand& command);

// The text of --help.
QString UsageText();
