// The band the game is played in, and where each kind of object may be.
// Screen pixels; an object's position is the top-left corner of its image.
#pragma once

#include <cstdint>

// The band is drawn from row kPlayfieldTop to kPlayfieldBottom, framed by a
// line on each of the two rows; column 0 stays black.
constexpr int32_t kPlayfieldTop = 100;
constexpr int32_t kPlayfieldBottom = 500;
constexpr int32_t kPlayfieldLeft = 1;
constexpr int32_t kPlayfieldRight = 799;

// Inclusive bounds. The ship is held inside its box; shots and enemies
// outside theirs are removed. The enemies' box reaches far beyond the screen
// edges, where the waves enter.
struct Bounds {
  int32_t left, top, right, bottom;
};
constexpr Bounds kShipBounds{5, 105, 760, 465};
constexpr Bounds kShotBounds{0, 100, 800, 480};
constexpr Bounds kEnemyBounds{-70, 110, 900, 460};
// Bonuses drift left and are only removed beyond this column.
constexpr int16_t kBonusLeftLimit = -10;

// Stars are placed and wrap within these columns; a wrapped star waits one
// frame at kStarWrapX, just beyond the right edge.
constexpr int32_t kStarLeft = 10;
constexpr int32_t kStarRight = 790;
constexpr int32_t kStarWrapX = 800;
