// Readings of several meters as test tables give them, and the values a meter gives for no
// reading and for an overload.
#pragma once

#include <cstdint>

struct tMeterReading {
    float Value;
    uint8_t Unit;
    uint8_t Meter;
};

constexpr float kGap = -2.0f;      // no reading: the meter did not answer
constexpr float kOverload = -1.0f; // the meter's overload
