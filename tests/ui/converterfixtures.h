// Two FTDI converters as the converter watch lists them; the scripted converter's port is the
// first one's.
#pragma once

#include "meter/converters.h"

namespace {
const tConverterInfo kA{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FTA1"),
                        QStringLiteral("1-1.2"), QStringLiteral("FT232R USB UART")};
const tConverterInfo kB{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("FTB2"),
                        QStringLiteral("1-1.3"), QStringLiteral("FT232R USB UART")};
} // namespace
