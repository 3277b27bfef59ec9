/*
 * Gives each unit code its strings and its axis titles in four languages. UnitTraits returns the
 * row of kUnits at the code's index, so each row must sit at its own code's position.
 * IsLuminanceUnit and AxisTitle build on the same code range.
 */
#include "common/unit.h"

namespace {

// "UNIT:PHO FC " keeps the trailing space the meters have always been sent.
const tUnitTraits kUnits[kUnitCount] = {
    {UnitLux, " lx", " lx", "lx", "lx", "LX", "UNIT:PHO LX", false, false},
    {UnitFootcandle, " fc", " fC", "fC", "fc", "FC", "UNIT:PHO FC ", false, true},
    {UnitCandela, " cd/m\u00b2", " cd/m\u00b2", "cd/m\u00b2", "cd/m\u00b2", "CD/M2",
     "UNIT:PHO CD_M2", true, false},
    {UnitFootlambert, " fL", " fL", "fL", "fL", "FL", "UNIT:PHO FL", true, true},
};

} // namespace

const tUnitTraits* UnitTraits(uint8_t unitCode)
{
    // The code is unsigned, so only the upper bound needs checking.
    return unitCode < kUnitCount ? &kUnits[unitCode] : nullptr;
}

bool IsLuminanceUnit(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit && unit->Luminance;
}

QString AxisTitle(uint8_t unitCode, int language)
{
    // [unit code][language]: the photometric terms of each language.
    static const char16_t* const titles[kUnitCount][4] = {
        {u"Beleuchtungsstärke / lx", u"Illuminance / lx", u"éclairement lumineux / lx",
         u"iluminancia / lx"},
        {u"Beleuchtungsstärke / fc", u"Illuminance / fc", u"éclairement lumineux / fc",
         u"iluminancia / fc"},
        {u"Leuchtdichte / cd/m²", u"Luminance / cd/m²", u"luminance / cd/m²", u"luminancia / cd/m²"},
        {u"Leuchtdichte / fL", u"Luminance / fL", u"luminance / fL", u"luminancia / fL"},
    };
    if (unitCode >= kUnitCount) return QString();
    // Any other language number falls back to the first column. For example, language 7 with code
    // 0 gives "Beleuchtungsstärke / lx".
    if (language < 0 || language > 3) language = 0;
    return QString::fromUtf16(titles[unitCode][language]);
}
