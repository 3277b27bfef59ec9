// tSurveyDoc: one survey as the user keeps it: the measurement record (where, for whom, by
// whom, with which meter and in what conditions) and one or more areas, each a grid with its
// role and requirements. The surrounding's and the background's requirements follow from the
// task area's (areatargets.h), so that only the task's are typed.
#pragma once

#include "survey/areatargets.h"
#include "survey/surveygrid.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int kMaxSurveyAreas = 16;

struct tSurveyRecord {
    QString Site;
    QString Room;
    QString Client;
    QString Surveyor;
    QString MeterModel;   // from the meter's identification
    QString MeterVersion; // likewise
    QString MeterSerial;  // typed: the meters do not tell it
    QDate CalibrationDate; // null when not given
    std::optional<double> HeightM;        // measuring height above the floor
    std::optional<double> TemperatureC;   // ambient
    std::optional<double> MainsVoltageV;
    std::optional<double> BurnInHours;    // lamps' operating hours before the survey
    std::optional<double> WarmUpMinutes;  // lighting switched on before the first point
    bool DaylightExcluded = false;        // measured in the dark (night, blinds): no daylight
    // Where north lies on the plans, in degrees clockwise from the plan's top; none: no mark.
    std::optional<double> NorthDeg;
    QString Notes;

    bool operator==(const tSurveyRecord& o) const
    {
        return Site == o.Site && Room == o.Room && Client == o.Client &&
               Surveyor == o.Surveyor && MeterModel == o.MeterModel &&
               MeterVersion == o.MeterVersion && MeterSerial == o.MeterSerial &&
               CalibrationDate == o.CalibrationDate && HeightM == o.HeightM &&
               TemperatureC == o.TemperatureC && MainsVoltageV == o.MainsVoltageV &&
               BurnInHours == o.BurnInHours && WarmUpMinutes == o.WarmUpMinutes &&
               DaylightExcluded == o.DaylightExcluded && NorthDeg == o.NorthDeg &&
               Notes == o.Notes;
    }
};

// Record checks, shared by the record's fields and the file reader.
bool ValidHeight(double metres);        // 0 to 100 m
bool ValidTemperature(double celsius);  // −50 to 80 °C
bool ValidMainsVoltage(double volts);   // 0 to 1000 V
bool ValidHours(double hours);          // 0 to 10^6 h
bool ValidMinutes(double minutes);      // 0 to 10^4 min
bool ValidNorth(double degrees);        // 0 to 360

class tSurveyDoc {
public:
    tSurveyDoc(); // one general area of the default set-up

    tSurveyRecord Record;

    int AreaCount() const { return int(FAreas.size()); }
    const tSurvey& Area(int index) const { return FAreas[size_t(index)]; }
    // Changes of an area go through here, so that the derived requirements follow.
    tSurvey& EditArea(int index) { return FAreas[size_t(index)]; }
    const std::vector<tSurvey>& Areas() const { return FAreas; }

    // The area readings go into.
    int Active() const { return FActive; }
    void SetActive(int index);
    const tSurvey& ActiveArea() const { return Area(FActive); }
    tSurvey& EditActive() { return EditArea(FActive); }

    // Adds an area (up to kMaxSurveyAreas) in the survey's unit; its index, or -1.
    int AddArea(const tSurveySetup& setup);
    // Removes one; the last area stays.
    void RemoveArea(int index);
    // For the file reader: the areas as saved (at least one).
    void SetAreas(std::vector<tSurvey> areas, int active);

    // The first area whose role is Task, or -1.
    int TaskArea() const;
    // Writes the requirements of the surrounding and background areas from the task area's
    // (and its maintenance factor): after any change of the task area's requirements.
    void ApplyDerivedTargets();

    // Any area holds a reading.
    bool AnyValue() const;
    // A reading in this unit may join the survey: any unit while no area holds a reading,
    // else only the unit of those that do, so that every area stays in the survey's one unit.
    bool Accepts(uint8_t unit) const;
    // The time of the first and last reading of any area and pass; none without one.
    std::optional<int64_t> FirstStampMs() const;
    std::optional<int64_t> LastStampMs() const;

    bool operator==(const tSurveyDoc& o) const
    {
        return Record == o.Record && FAreas == o.FAreas && FActive == o.FActive;
    }

private:
    std::vector<tSurvey> FAreas;
    int FActive = 0;
};
