// The display the simulated luminance meters are held against: the luminance it gives at the
// meter's spot for a scene of the test picture. A pure function of the scene and the time since
// the display was switched on, so that tests can work out what the simulated meter should read.
#pragma once

#include "common/displayscene.h"

#include <cstdint>

// Its white and black in cd/m², with the gamma of ITU-R BT.1886.
constexpr double kSimDisplayWhite = 250.0;
constexpr double kSimDisplayBlack = 0.25;
constexpr double kSimDisplayGamma = 2.4;
// The corners read this share less than the centre; in between it falls with the square of the
// distance from the centre.
constexpr double kSimDisplayCornerFallOff = 0.04;
// The share of the light of the rest of the screen that reaches the spot as veiling glare.
constexpr double kSimDisplayGlare = 0.003;
// Just switched on, the display is this share dim, and settles with this time constant.
constexpr double kSimDisplayColdDim = 0.05;
constexpr double kSimDisplayWarmUpMs = 90000.0;

// The BT.1886 luminance of a signal level (0 to 1) in cd/m², at the centre, warmed up:
// a · max(V + b, 0)^2.4 through the display's black and white.
double SimDisplayLevelLuminance(double level);

// The luminance in cd/m² at the scene's spot msSinceOn after the display was switched on:
// (L(level at the spot) · (1 − 0.04 · r²) + glare) · (1 − 0.05 · e^(−t / 90 s)), where r² is the
// spot's squared distance from the centre, 1 at a corner, and glare is 0.003 · (L(the scene's
// mean level) − L(level at the spot)) where that is positive.
double SimDisplayLuminance(const tDisplayScene& scene, int64_t msSinceOn);
