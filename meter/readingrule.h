// The reading rule: what a result of the meter becomes on screen and in the reading list,
// as plain functions on values, the same for a single reading and for a timer tick.
#pragma once

#include "meter/model.h"

#include <QString>
#include <cstdint>

enum class tReadingMode : uint8_t { Single, Continuous };

// What a result of the meter is: a reading, an overload, or no reading at all (no converter,
// no reply, an error reply). Callers decide by this, never by the display text.
enum class tReadingState : uint8_t { Reading, Overload, NoReading };

// The state of a result as the meter link's Measure() gives it.
tReadingState ReadingStateOf(float result);

struct tReadingOutcome {
    tReadingState State = tReadingState::NoReading;
    QString Display;      // value text, "OVL" or "ERR"; empty: the display keeps its text
    bool Listed = false;  // Value goes into the reading list
    float Value = 0;      // weighted by the factor
    uint8_t Unit = 0;
};

// Continuous measuring reads once more after an overload.
bool MeasureAgain(float result, tReadingMode mode);

// result and unitCode as the meter link's Measure() gave them, the weighting factor, the
// device chosen in the window (tModel::None: none) and the measuring mode.
// A single reading shows "OVL" for an overload and "ERR" for no reading and lists neither;
// continuous measuring drops both without a word. Weighted readings keep two decimals in
// illuminance; luminance keeps about four digits, except that a single reading shows whole
// numbers unless the chosen device is the spot meter.
tReadingOutcome ApplyReadingRule(float result, uint8_t unitCode, float factor, tModel device,
                                 tReadingMode mode);

// Decimals of a luminance value: none from 1000, one from 100, two below, and footlambert
// a third below 10.
int LuminanceDecimals(uint8_t unitCode, float value);
