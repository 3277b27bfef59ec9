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
    return unitCode < kUnitCount ? &kUnits[unitCode] : nullptr;
}

bool IsLuminanceUnit(uint8_t unitCode)
{
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit && unit->Luminance;
}
