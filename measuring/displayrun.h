// A display measurement session without widgets: what the user chose to measure (the plan),
// the record it is measured for, the warm-up, the guided steps that follow it (each a picture
// on the screen and a place for the meter), the readings taken, and the figures of
// measuring/displayfigures.h for whatever has been measured. The test picture only shows the
// steps and hands in readings.
#pragma once

#include "common/csvfields.h"
#include "common/displayscene.h"
#include "measuring/displayfigures.h"
#include "measuring/ninepoint.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

enum class tDisplayTest : uint8_t { WarmUp, GreyScale, Uniformity, Contrast };

struct tDisplayPlan {
    bool WarmUp = true;
    tWarmUpSettings WarmUpSettings;

    bool GreyScale = true;
    // 9, 17 or 33 levels evenly from black to white, or 18 for DICOM PS3.14 (AAPM TG18-LN).
    int GreyLevels = 17;
    bool Dicom = false; // judge the grey scale against the GSDF (18 levels)
    // Full screen, or a centre patch of PatchShare of the screen on a background.
    bool GreyPatch = false;
    double PatchShare = 0.1;
    double PatchBackground = 0.2;
    tGreySettings Grey;
    double DicomLimitPercent = 10;

    bool Uniformity = true;
    int UniformityN = 5;        // 3, 5 or 7
    bool UniformityHalf = true; // also at 50 % grey (ISO 12646 contrast uniformity)
    tUniformityLimits UniformityLimits;

    bool Contrast = true;
    bool Checker = true; // the 4 x 4 checkerboard besides full-on/full-off
};

// Who measured what, and where: shown in the results, the CSV and the report.
struct tDisplayRecord {
    QString DisplayName;
    QString Settings; // the display's settings as the user notes them (mode, brightness, ...)
    QString Meter;    // model and version, as the session names them
    QString Operator;
    QString Notes;
    std::optional<double> AmbientLux; // the room's illuminance at the screen, entered
    double Reflection = 0.01;         // the screen's diffuse reflection, cd/m² per lx
    int64_t StartMs = 0;              // date and time the session began (ms since the epoch)
};

// The luminance the room's light adds on the screen, cd/m²: illuminance * reflection; 0 without
// an illuminance.
double AmbientLuminance(const tDisplayRecord& record);

// One guided step: the picture, the meter's place, and what the reading is for.
struct tDisplayStep {
    tDisplayTest Test = tDisplayTest::GreyScale;
    tDisplayScene Scene;
    // GreyScale: the level's index; Uniformity: the point's index (row by row);
    // Contrast: 0 full-on, 1 full-off, 2 + square (row by row) on the checkerboard.
    int Index = 0;
    bool Half = false; // Uniformity: the 50 % pass
};

// The steps of a plan in the order they are measured: the grey levels from black to white,
// the uniformity points row by row (at 100 % and then, with the meter still in place, at
// 50 %), full-on, full-off, and the checkerboard's sixteen squares. The warm-up is not a step.
std::vector<tDisplayStep> PlanDisplaySteps(const tDisplayPlan& plan);

struct tDisplayResults {
    uint8_t Unit = 0;
    std::optional<tGreyFigures> Grey; // when the plan has a grey scale with readings
    // When the plan asks for DICOM; worked out in cd/m² (the GSDF's unit) whatever the unit of
    // the readings, so its AmbientLuminance is in cd/m² too.
    std::optional<tDicomFigures> Dicom;
    std::optional<tUniformityFigures> Uniformity;
    std::optional<tContrast> FullContrast;    // both readings taken
    std::optional<tContrast> CheckerContrast; // all sixteen squares taken
    tWarmUpState WarmUp;
    // A step was measured before the warm-up was stable (or without a warm-up in the plan):
    // the result says so.
    bool MeasuredCold = false;
};

class tDisplayRun {
public:
    // resolution: the meter's smallest step at a black reading, in the readings' unit (0:
    // unknown); the contrast's lower bound comes from it.
    explicit tDisplayRun(const tDisplayPlan& plan = tDisplayPlan(), double resolution = 0);

    const tDisplayPlan& Plan() const { return FPlan; }
    const std::vector<tDisplayStep>& Steps() const { return FSteps; }

    // The warm-up: readings of the centre on white until the user goes on.
    bool InWarmUp() const { return FInWarmUp; }
    // A warm-up reading at ms on the session's clock; false when not taken (overload, none,
    // another unit, not a luminance, not in the warm-up). With wall-clock stamps (ms since the
    // epoch, not before the record's start) the CSV gives each warm-up reading its date and
    // time; on a monotonic clock only the time since the first.
    bool AddWarmUp(int64_t ms, float value, uint8_t unit);
    const std::vector<tWarmUpReading>& WarmUpSeries() const { return FWarmUp; }
    // The ms of the first warm-up reading (the series counts from it); -1 before one.
    int64_t WarmUpStartMs() const { return FWarmUpStartMs; }
    tWarmUpState WarmUp() const;
    // Ends the warm-up, stable or not; the steps follow.
    void EndWarmUp();

    // The guided steps, as tNinePointRun has them.
    int Step() const { return FStep; }
    int StepCount() const { return int(FSteps.size()); }
    bool Finished() const { return !FInWarmUp && FStep >= StepCount(); }
    // The current step; only while not finished and not in the warm-up.
    const tDisplayStep& Current() const;
    // The scene the screen shows now: the warm-up's white field, the current step's, or the
    // last step's when finished.
    tDisplayScene Scene() const;
    // Readings in another unit than the first, or not a luminance, are OtherUnit; in the
    // warm-up nothing is taken (Finished: AddWarmUp is for those).
    tNineTake Take(float value, uint8_t unit, int64_t stampMs);
    // One step back, clearing it; from the first step back into the warm-up when the plan
    // has one. False when there is nothing to go back to.
    bool Back();
    // Leaves the current step empty and goes on (a point the user cannot reach).
    bool Skip();

    const std::optional<tNineReading>& Reading(int step) const;
    // Whether a step was measured before the warm-up ended stable.
    bool TakenCold(int step) const;
    // The unit of the readings so far (that of the first), 0 without readings.
    uint8_t Unit() const;

    tDisplayResults Results() const;
    // The same with the room's light of the record added for the GSDF conformance.
    tDisplayResults Results(const tDisplayRecord& record) const;

private:
    tDisplayPlan FPlan;
    double FResolution = 0;
    std::vector<tDisplayStep> FSteps;
    std::vector<std::optional<tNineReading>> FReadings;
    std::vector<bool> FCold;
    std::vector<tWarmUpReading> FWarmUp;
    int64_t FWarmUpStartMs = -1;
    bool FInWarmUp = false;
    bool FWarmUpStable = false;
    uint8_t FWarmUpUnit = 0;
    int FStep = 0;
};

// The session as CSV in the given style: the record and the plan as comment lines, one row
// per reading (warm-up and steps), then one row per figure, under one header row. Texts the
// user typed are quoted as CSV needs; a contrast is never "inf" (its kind is a column).
QByteArray DisplayCsv(const tDisplayRun& run, const tDisplayRecord& record, const tCsvStyle& style);
