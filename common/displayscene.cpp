/*
 * Works out where a scene's patch and checkerboard squares lie and what level it shows at a point
 * or on average. SceneLevelAt and SceneMeanLevel take their geometry from PatchShareRect and
 * CheckerLight, so a point reading and the mean agree.
 */
#include "common/displayscene.h"

#include <algorithm>
#include <cmath>

bool tDisplayScene::operator==(const tDisplayScene& o) const
{
    return Pattern == o.Pattern && Level == o.Level && Background == o.Background &&
           PatchShare == o.PatchShare && CheckerDarkFirst == o.CheckerDarkFirst &&
           SpotX == o.SpotX && SpotY == o.SpotY;
}

int GreyOfLevel(double level)
{
    // The level is clamped to 0..1 first; 0.5 gives 127.5, which rounds to 128.
    return int(std::lround(std::clamp(level, 0.0, 1.0) * 255.0));
}

QRectF PatchShareRect(double patchShare)
{
    // The side is the square root of the area share, so the area matches it: share 0.25 gives side
    // 0.5, spanning 0.25 to 0.75.
    const double side = std::sqrt(std::clamp(patchShare, 0.0, 1.0));
    return QRectF((1 - side) / 2, (1 - side) / 2, side, side);
}

double CheckerCentre(int cell)
{
    return (cell + 0.5) / kCheckerCells;
}

bool CheckerLight(const tDisplayScene& scene, int column, int row)
{
    const bool even = (column + row) % 2 == 0;
    // With CheckerDarkFirst false, square (0,0) is light, and the squares alternate by the parity
    // of column + row.
    return even != scene.CheckerDarkFirst;
}

double SceneLevelAt(const tDisplayScene& scene, double x, double y)
{
    switch (scene.Pattern) {
    case tScenePattern::Field:
        return scene.Level;
    case tScenePattern::Patch: {
        const QRectF r = PatchShareRect(scene.PatchShare);
        // The patch holds its left and top edges but not its right and bottom ones.
        return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom() ? scene.Level
                                                                                : scene.Background;
    }
    case tScenePattern::Checker: {
        // The clamp puts x = 1, the right edge, in the last column instead of column 4.
        const int column = std::clamp(int(std::floor(x * kCheckerCells)), 0, kCheckerCells - 1);
        const int row = std::clamp(int(std::floor(y * kCheckerCells)), 0, kCheckerCells - 1);
        return CheckerLight(scene, column, row) ? scene.Level : 0.0;
    }
    }
    return 0;
}

double SceneMeanLevel(const tDisplayScene& scene)
{
    switch (scene.Pattern) {
    case tScenePattern::Field:
        return scene.Level;
    case tScenePattern::Patch: {
        const double share = std::clamp(scene.PatchShare, 0.0, 1.0);
        return share * scene.Level + (1 - share) * scene.Background;
    }
    case tScenePattern::Checker:
        // Of the 4 x 4 squares, 8 are light and 8 are black.
        return scene.Level / 2;
    }
    return 0;
}
