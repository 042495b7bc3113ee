// 2D drawing on the back buffer: boxes, lines and single pixels in the
// current colour, always clipped to the screen.
#include <algorithm>
#include <cstdlib>

#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

uint16_t drawingColour = 0;

inline void plot(int64_t x, int64_t y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  backBuffer()[y * kScreenWidth + x] = drawingColour;
}

// Pixels of the line from (a, b) to (a + da * n, ...) along its long axis:
// step k (0..n) lies at long = a + sa * k and short = b + sb * round(k * m / n),
// halves rounded up, where m and n are the short and long lengths. Only the
// steps whose long coordinate is on the screen are visited, so a line with
// far-off end points costs no more than one across the screen.
template <bool kSteep>
void drawSpan(int64_t a, int64_t b, int64_t sa, int64_t sb, int64_t n, int64_t m, int64_t limit) {
  int64_t kFirst = 0;
  int64_t kLast = n;
  if (sa > 0) {
    kFirst = std::max<int64_t>(kFirst, -a);
    kLast = std::min<int64_t>(kLast, limit - 1 - a);
  } else {
    kFirst = std::max<int64_t>(kFirst, a - (limit - 1));
    kLast = std::min<int64_t>(kLast, a);
  }
  for (int64_t k = kFirst; k <= kLast; ++k) {
    const int64_t along = a + sa * k;
    // 128 bits: with end points at the ends of the int range 2 * k * m needs 65.
    const int64_t across =
        n == 0 ? b
               : b + sb * static_cast<int64_t>((static_cast<__int128>(2 * k) * m + n) / (2 * n));
    if constexpr (kSteep) {
      plot(across, along);
    } else {
      plot(along, across);
    }
  }
}

}  // namespace

bool beginDrawing() {
  return true;
}
void endDrawing() {}

void setDrawingColour(int red, int green, int blue) {
  drawingColour = packRgb565(red, green, blue);
}

void plotPixel(int x, int y) {
  plot(x, y);
}

void drawBox(int x, int y, int width, int height, Colour colour) {
  drawingColour = packRgb565(colour.red, colour.green, colour.blue);
  if (width <= 0 || height <= 0) return;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, kScreenWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, kScreenHeight);
  if (left >= right || top >= bottom) return;
  uint16_t* screen = backBuffer();
  for (int64_t row = top; row < bottom; ++row) {
    std::fill(screen + row * kScreenWidth + left, screen + row * kScreenWidth + right,
              drawingColour);
  }
}

void drawLine(int x1, int y1, int x2, int y2, Colour colour) {
  drawingColour = packRgb565(colour.red, colour.green, colour.blue);
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  const int64_t sx = dx < 0 ? -1 : 1;
  const int64_t sy = dy < 0 ? -1 : 1;
  if (std::llabs(dx) >= std::llabs(dy)) {
    drawSpan<false>(x1, y1, sx, sy, std::llabs(dx), std::llabs(dy), kScreenWidth);
  } else {
    drawSpan<true>(y1, x1, sy, sx, std::llabs(dy), std::llabs(dx), kScreenHeight);
  }
}
