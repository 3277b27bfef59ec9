/*
 * Turns a float result from the meter into a state, a display text and a list value.
 * ReadingStateOf classifies the result, and ApplyReadingRule uses that state to answer with OVL or
 * ERR for a single reading or to drop the result when measuring continuously. Otherwise it weights
 * the result and picks the decimals, taking the model's traits for luminance.
 */
#include "meter/readingrule.h"

#include "common/valuetext.h"
#include "meter/model.h"

#include <cmath>

namespace {

bool IsOverload(float value)
{
    // Any value that rounds to -1, from -0.5 down to just above -1.5, counts as an overload.
    return std::lround(value) == -1;
}

} // namespace

tReadingState ReadingStateOf(float result)
{
    // Rounding a value that is not finite gives what the processor likes: decide first.
    if (!std::isfinite(result)) return tReadingState::NoReading;
    if (IsOverload(result)) return tReadingState::Overload;
    // A negative value that rounds to 0, such as -0.2, is still no reading.
    return std::lround(result) < 0 || result < 0 ? tReadingState::NoReading
                                                 : tReadingState::Reading;
}

bool MeasureAgain(float result, tReadingMode mode)
{
    return mode == tReadingMode::Continuous && IsOverload(result);
}

int LuminanceDecimals(uint8_t unitCode, float value)
{
    // The value given here is already weighted by the factor.
    if (value >= 1000) return 0;
    if (value >= 100) return 1;
    if (unitCode == UnitFootlambert && value < 10) return 3;
    return 2;
}

tReadingOutcome ApplyReadingRule(float result, uint8_t unitCode, float factor, tModel device,
                                 tReadingMode mode)
{
    tReadingOutcome out;
    out.State = ReadingStateOf(result);
    if (mode == tReadingMode::Single) {
        if (out.State == tReadingState::Overload) {
            out.Display = QStringLiteral("OVL");
            return out;
        }
        // No reading (no converter, no reply, an error reply): nothing to weight or keep.
        if (out.State == tReadingState::NoReading) {
            out.Display = QStringLiteral("ERR");
            return out;
        }
    } else if (!std::isfinite(result) || std::lround(result) < 0) {
        // The default outcome has an empty Display, so the screen keeps its text. An overload also
        // rounds to -1 and ends here.
        return out;
    }

    out.State = tReadingState::Reading;
    out.Listed = true;
    out.Value = result * factor;
    out.Unit = unitCode;
    int decimals = 2;
    if (IsLuminanceUnit(unitCode)) {
        const tModelTraits* traits = ModelTraits(device);
        // Continuous measuring always keeps fine decimals, while a single reading keeps them only
        // for models with FineLuminance. A weighted 150 cd/m² thus shows one decimal, and 5 fL
        // shows three.
        const bool fine = mode == tReadingMode::Continuous || (traits && traits->FineLuminance);
        decimals = fine ? LuminanceDecimals(unitCode, out.Value) : 0;
    }
    out.Display = ValueText(out.Value, unitCode, decimals);
    return out;
}
