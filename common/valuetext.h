// How readings are written for people: value numbers and value texts with unit suffixes.
#pragma once

#include "common/unit.h"

#include <QString>
#include <cstdint>

// Fixed-point from 7 significant digits with `decimals` decimals; beyond 7 integer digits
// scientific. decimalPoint defaults to the shown one (ShownDecimalPoint); no thousands
// separator.
QString ValueNumber(double value, int decimals);
QString ValueNumber(double value, int decimals, QChar decimalPoint);

// " lx", " fc", " cd/m²", " fL"; empty for an unknown code.
QString UnitSuffix(uint8_t unitCode);

// The value number with the shown decimal separator, followed by the unit suffix.
QString ValueText(double value, uint8_t unitCode, int decimals);

// The decimal separator of what people read in the windows, copy from them and print: the
// default locale's, which follows the chosen language.
QChar ShownDecimalPoint();
// The decimal separator of the system's locale, whatever language the window speaks: the
// saved reading list's, which other programs on this system read.
QChar LocaleDecimalPoint();

// A round step for an axis: 1, 2 or 5 times a power of ten, at least `least` (1 for a step
// that is not a positive number).
double NiceStep(double least);
