#include "tools/assetgen/lib/icon.h"

#include <algorithm>

namespace zorvex::assetgen {

Box visibleBox(const Image& art) {
  int left = art.width, top = art.height, right = -1, bottom = -1;
  for (int y = 0; y < art.height; ++y) {
    for (int x = 0; x < art.width; ++x) {
      if (isTransparent565(art.at(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

RgbaImage makeIcon(const Image& art, int size) {
  RgbaImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
  const Box box = visibleBox(art);
  if (box.width == 0 || size <= 0) return icon;
  const int longest = std::max(box.width, box.height);
  // Either every art pixel becomes grow x grow icon pixels, or every
  // shrink x shrink block of art pixels becomes one icon pixel.
  const int grow = std::max(1, size / longest);
  const int shrink = size >= longest ? 1 : (longest + size - 1) / size;
  const int width = (box.width * grow + shrink - 1) / shrink;
  const int height = (box.height * grow + shrink - 1) / shrink;
  const int left = (size - width) / 2, top = (size - height) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0, opaque = 0, total = 0;
      // The art pixels this icon pixel stands for: one when enlarging, a
      // shrink x shrink block (cut at the box edge) when reducing.
      const int ax0 = x * shrink / grow, ay0 = y * shrink / grow;
      for (int ay = ay0; ay < std::min(box.height, ay0 + shrink); ++ay) {
        for (int ax = ax0; ax < std::min(box.width, ax0 + shrink); ++ax) {
          const Rgb c = art.at(box.x + ax, box.y + ay);
          ++total;
          if (isTransparent565(c)) continue;
          r += c.r;
          g += c.g;
          b += c.b;
          ++opaque;
        }
      }
      // A reduced pixel is drawn when at least half of its block is, in the
      // mean colour of the drawn art pixels.
      if (opaque == 0 || opaque * 2 < total) continue;
      uint8_t* p = &icon.rgba[(static_cast<size_t>(top + y) * size + left + x) * 4];
      p[0] = static_cast<uint8_t>((r + opaque / 2) / opaque);
      p[1] = static_cast<uint8_t>((g + opaque / 2) / opaque);
      p[2] = static_cast<uint8_t>((b + opaque / 2) / opaque);
      p[3] = 255;
    }
  }
  return icon;
}

}  // namespace zorvex::assetgen
