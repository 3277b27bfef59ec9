// The simulated display: BT.1886 grey scale, fall-off to the corners, veiling glare, warm-up.
#include "meter/simdisplay.h"

#include <algorithm>
#include <cmath>

double SimDisplayLevelLuminance(double level)
{
    // ITU-R BT.1886, Annex 1: a and b follow from the display's white and black.
    const double white = std::pow(kSimDisplayWhite, 1 / kSimDisplayGamma);
    const double black = std::pow(kSimDisplayBlack, 1 / kSimDisplayGamma);
    const double a = std::pow(white - black, kSimDisplayGamma);
    const double b = black / (white - black);
    return a * std::pow(std::max(std::clamp(level, 0.0, 1.0) + b, 0.0), kSimDisplayGamma);
}

double SimDisplayLuminance(const tDisplayScene& scene, int64_t msSinceOn)
{
    const double x = scene.SpotX, y = scene.SpotY;
    // The screen shows 8-bit greys: the level drawn, not the one asked for.
    const double own = SimDisplayLevelLuminance(GreyOfLevel(SceneLevelAt(scene, x, y)) / 255.0);
    const double r2 = ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5)) / 0.5;
    const double glare =
        kSimDisplayGlare * std::max(SimDisplayLevelLuminance(SceneMeanLevel(scene)) - own, 0.0);
    const double t = double(std::max<int64_t>(msSinceOn, 0));
    const double warm = 1 - kSimDisplayColdDim * std::exp(-t / kSimDisplayWarmUpMs);
    return (own * (1 - kSimDisplayCornerFallOff * r2) + glare) * warm;
}
