// What a display under test shows and where on it the meter is held. The test picture draws a
// scene, and the simulated luminance meters read the luminance a display would give for it at
// the meter's place; both take the scene's geometry from here, so that they agree.
#pragma once

#include <QRectF>
#include <cstdint>

enum class tScenePattern : uint8_t {
    Field,   // the whole screen at one level
    Patch,   // a centred patch at one level on a background at another
    Checker, // a 4 x 4 checkerboard of light and dark squares (ANSI contrast)
};

struct tDisplayScene {
    tScenePattern Pattern = tScenePattern::Field;
    // Signal levels from 0 (black) to 1 (full white): the field, the patch, or the
    // checkerboard's light squares (its dark squares are black).
    double Level = 1;
    double Background = 0;         // around the patch
    double PatchShare = 0.1;       // the patch's share of the screen's area
    bool CheckerDarkFirst = false; // the top-left square dark
    // Where the meter reads, in shares of the screen's width and height (0.5, 0.5: centre).
    double SpotX = 0.5;
    double SpotY = 0.5;

    bool operator==(const tDisplayScene& o) const;
    bool operator!=(const tDisplayScene& o) const { return !(*this == o); }
};

constexpr int kCheckerCells = 4;

// The 8-bit grey a level is drawn in (0 to 255, rounded).
int GreyOfLevel(double level);
// The patch's rectangle in shares of the screen: centred, with the screen's aspect ratio.
QRectF PatchShareRect(double patchShare);
// The signal level the scene shows at a place (shares of width and height).
double SceneLevelAt(const tDisplayScene& scene, double x, double y);
// The scene's mean signal level over the whole screen, weighted by area.
double SceneMeanLevel(const tDisplayScene& scene);
// The centre of checkerboard square (column, row), in shares of the screen.
double CheckerCentre(int cell);
// Whether checkerboard square (column, row) is light.
bool CheckerLight(const tDisplayScene& scene, int column, int row);
