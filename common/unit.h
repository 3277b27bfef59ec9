// The four units a meter reports, and how each is written: after a value on screen, in the
// reading table, in a saved list, on the meter's line. Everything else asks this table.
#pragma once

#include <QString>
#include <cstdint>

// Unit codes as the meter link reports them.
enum : uint8_t { UnitLux = 0, UnitFootcandle = 1, UnitCandela = 2, UnitFootlambert = 3 };
constexpr int kUnitCount = 4;

// 1 fc = 1 lm/ft², and the foot is 0.3048 m exactly.
constexpr double kLuxPerFootcandle = 1.0 / (0.3048 * 0.3048);

struct tUnitTraits {
    uint8_t Code;
    const char* Suffix;      // after a value on screen: " lx", " fc", " cd/m²", " fL"
    const char* TableSuffix; // in the reading table, footcandle with a capital C: " fC"
    const char* FileName;    // in a saved list: "lx", "fC", "cd/m²", "fL"
    const char* Symbol;      // in a CSV file and on the clipboard: "lx", "fc", "cd/m²", "fL"
    const char* Token;       // in the meter's replies: "LX", "FC", "CD/M2", "FL"
    const char* Command;     // the meter's unit command
    bool Luminance;          // cd/m² and fL; else lx and fc
    bool Imperial;           // fc and fL
};

// The traits of a unit code; nullptr for an unknown code.
const tUnitTraits* UnitTraits(uint8_t unitCode);

bool IsLuminanceUnit(uint8_t unitCode);

// Title of the chart's value axis for a unit code in a language (0 German, 1 English,
// 2 French, 3 Spanish; any other counts as German). Empty for an unknown unit code.
QString AxisTitle(uint8_t unitCode, int language);
