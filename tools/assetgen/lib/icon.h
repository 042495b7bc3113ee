// Desktop icons made from a sprite: the sprite's visible part, enlarged by a
// whole number so every art pixel stays a sharp square, centred on a
// see-through square. Sizes below the art's own are made by whole-number
// reduction instead (each output pixel stands for a block of art pixels).
// Where the whole-number enlargement would leave much of the square empty
// (31 px of art in a 48 px icon), the art is drawn half a step larger with
// soft edges instead.
#pragma once

#include <cstdint>
#include <string>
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

// A Windows icon file holding the given square icons (1 to 256 px each, at
// most 255 of them): 256 px ones as PNG, smaller ones as 32-bit bitmaps with
// their transparency mask, which every version of Windows reads.
bool encodeIco(const std::vector<RgbaImage>& icons, std::vector<uint8_t>* out, std::string* error);

}  // namespace zorvex::assetgen
