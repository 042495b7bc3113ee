// Sharp scaling of the 800x600 picture on the CPU, for screens where the
// renderer draws in software and scaling through it would cost too much (the
// desktop's software renderer, the browser's 2D canvas).
//
// The picture is fitted to an output of outWidth x outHeight pixels (at least
// 800x600) as if it were first enlarged by nearest pixel to a whole multiple
// and then reduced linearly: each output pixel takes the source pixels it
// covers in proportion to the area it covers. Every source pixel so covers the
// same area on screen, and only the output pixels on the edges between two
// source pixels mix them: an edge is softened by at most one screen pixel. At
// a whole scale every source pixel becomes an exact square block.
#pragma once

#include <cstdint>
#include <vector>

// For each output column (or row): the first source pixel it covers and that
// pixel's share of it in 1/256; the rest (if any) falls on the next source pixel.
struct SharpScaleAxis {
  std::vector<uint16_t> first;
  std::vector<uint16_t> share;
};

// How an output pixel is laid out: a word 0xAARRGGBB (SDL's ARGB8888), or the
// bytes R, G, B, A in memory order (a canvas's ImageData).
enum class SharpScaleOrder : uint8_t { kArgbWords, kRgbaBytes };

struct SharpScaler {
  SharpScaleOrder order = SharpScaleOrder::kArgbWords;
  int outWidth = 0;
  int outHeight = 0;
  SharpScaleAxis columns;
  SharpScaleAxis rows;
  // Two source rows scaled across (outWidth pixels each, in `order`), and
  // which rows they are (-1: none): small enough to stay in the cache, and
  // output rows ask for source rows in order, so each is made once a frame.
  std::vector<uint32_t> wideRows;
  int wideRowOf[2] = {-1, -1};
};

// Fills the tables for sourceSize -> outSize (outSize >= sourceSize).
SharpScaleAxis makeSharpScaleAxis(int sourceSize, int outSize);

// Prepares a scaler from 800x600 to outWidth x outHeight (each at least the
// source's), with output pixels laid out as `order` says.
void setUpSharpScaler(SharpScaler& scaler, int outWidth, int outHeight,
                      SharpScaleOrder order = SharpScaleOrder::kArgbWords);

// Scales a 5-6-5 picture of 800x600 into opaque pixels of the scaler's order
// (0xFFRRGGBB by default), rows `outPitch` pixels apart.
void sharpScale(SharpScaler& scaler, const uint16_t* pixels, uint32_t* out, int outPitch);

// For the scaler's own files.

// (a * share + b * (256 - share) + 128) / 256 in each byte of two pixels, two
// bytes at a time in 16-bit lanes: 255 * 256 + 128 still fits a lane.
inline uint32_t mixSharpScalePixels(uint32_t a, uint32_t b, uint32_t share) {
  const uint32_t rest = 256 - share;
  const uint32_t blueRed =
      ((a & 0x00FF00FFu) * share + (b & 0x00FF00FFu) * rest + 0x00800080u) >> 8 & 0x00FF00FFu;
  const uint32_t greenAlpha =
      ((a >> 8 & 0x00FF00FFu) * share + (b >> 8 & 0x00FF00FFu) * rest + 0x00800080u) & 0xFF00FF00u;
  return blueRed | greenAlpha;
}

// The same for two whole rows of count pixels. The build chooses how: byte by
// byte where the compiler makes vector multiplies of it
// (core/sharp_scale_rows.cpp), two channels a multiply in the browser
// (web/sharp_scale_rows_web.cpp).
void mixSharpScaleRows(const uint32_t* a, const uint32_t* b, int share, uint32_t* out, int count);
