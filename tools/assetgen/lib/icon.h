// Desktop icons made from a sprite: the sprite's visible part, enlarged by a
// whole number so every art pixel stays a sharp square, centred on a
// see-through square. Sizes below the art's own are made by whole-number
// reduction instead (each output pixel stands for a block of art pixels).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/lib/image.h"

namespace zorvex::assetgen {

// The smallest rectangle holding every pixel the game draws (not black);
// width 0 when there is none.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Box visibleBox(const Image& art);

// A size x size icon of art's visible part. Black art pixels, which the game
// leaves see-through, become fully transparent.
RgbaImage makeIcon(const Image& art, int size);

}  // namespace zorvex::assetgen
