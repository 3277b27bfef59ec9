// The requirements of an area, by the indoor-workplace lighting standard (EN 12464-1): a task
// area has its maintained illuminance Ēm and uniformity U0 from the task; its immediate
// surrounding (a band of at least 0.5 m round it) one step lower, U0 ≥ 0.40; the background
// (at least 3 m round the surrounding) at least a third of the surrounding's, U0 ≥ 0.10.
//
// The tasks come from named presets: a few common ones ship, and the user's own file (a line
// per task: name, Ēm, U0, divided by tabs) adds to them or changes them by name, since another
// country or edition of the standard may ask for other values.
#pragma once

#include "survey/surveygrid.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct tAreaTargets {
    std::optional<double> Mean; // Ēm, maintained, in the survey's unit
    std::optional<double> U0;
    bool operator==(const tAreaTargets& o) const { return Mean == o.Mean && U0 == o.U0; }
};

// The surrounding's Ēm for a task's: ≥ 750 → 500, ≥ 500 → 300, ≥ 300 → 200, ≥ 200 → 150,
// below that the task's own.
double SurroundingMean(double taskMean);
constexpr double kSurroundingU0 = 0.40;
constexpr double kBackgroundU0 = 0.10;
constexpr double kBackgroundShare = 1.0 / 3;

// The targets an area of this role gets from the task area's: the task's own, the surrounding's
// or the background's; none for a general area (its own are typed).
tAreaTargets DerivedTargets(tAreaRole role, const tAreaTargets& task);

struct tTaskPreset {
    QString Name;    // as the user's file names it; a shipped one's German name
    double Mean = 0; // Ēm in lx
    double U0 = 0;
    QString Key;     // a shipped preset's message key, for its name in the user's language
    bool operator==(const tTaskPreset& o) const
    {
        return Name == o.Name && Mean == o.Mean && U0 == o.U0 && Key == o.Key;
    }
};

// A few common office tasks with the values EN 12464-1 gives them, named in German with a
// message key for the other languages.
std::vector<tTaskPreset> ShippedTaskPresets();

struct tPresetFileResult {
    std::vector<tTaskPreset> Presets; // the lines that are sound
    std::vector<int> BadLines;        // 1-based numbers of lines that were skipped
};
// The user's file: blank lines and lines starting with '#' are skipped; a line with a name
// that is empty or too long, a number that is not one, Ēm not above 0 or U0 outside (0, 1] is
// skipped and named. A second line of the same name replaces the first.
tPresetFileResult ReadTaskPresets(const QByteArray& bytes);
QByteArray TaskPresetBytes(const std::vector<tTaskPreset>& presets);
// The shipped presets with the user's: a user's preset named as a shipped one (its German
// name or its key) takes its place, keeping the key; the others follow in the file's order.
std::vector<tTaskPreset> MergedTaskPresets(const std::vector<tTaskPreset>& user);
