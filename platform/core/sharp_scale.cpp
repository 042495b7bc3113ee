// Sharp scaling on the CPU: each output row copies one source row scaled
// across, or mixes two; each source row is scaled across once a frame.
#include "platform/core/sharp_scale.h"

#include <cstring>
#include <vector>

#include "platform/platform.h"

SharpScaleAxis makeSharpScaleAxis(int sourceSize, int outSize) {
  SharpScaleAxis axis;
  axis.first.resize(outSize);
  axis.share.resize(outSize);
  // Positions in units of 1/outSize of a source pixel: output pixel o covers
  // [o * sourceSize, (o + 1) * sourceSize), source pixel i covers
  // [i * outSize, (i + 1) * outSize). As outSize >= sourceSize an output pixel
  // meets at most two source pixels.
  for (int o = 0; o < outSize; ++o) {
    const int64_t begin = int64_t{o} * sourceSize;
    const int64_t end = begin + sourceSize;
    const int64_t first = begin / outSize;
    const int64_t firstEnd = (first + 1) * outSize;
    axis.first[o] = static_cast<uint16_t>(first);
    if (end <= firstEnd || first + 1 >= sourceSize) {
      axis.share[o] = 256;
    } else {
      // Rounded to 1/256; never 0 or 256 here, or the pixel would not mix.
      const int64_t share = ((firstEnd - begin) * 256 + sourceSize / 2) / sourceSize;
      axis.share[o] = static_cast<uint16_t>(share < 1 ? 1 : share > 255 ? 255 : share);
    }
  }
  return axis;
}

void setUpSharpScaler(SharpScaler& scaler, int outWidth, int outHeight, SharpScaleOrder order) {
  scaler.order = order;
  if (scaler.outWidth == outWidth && scaler.outHeight == outHeight) return;
  scaler.outWidth = outWidth;
  scaler.outHeight = outHeight;
  scaler.columns = makeSharpScaleAxis(kScreenWidth, outWidth);
  scaler.rows = makeSharpScaleAxis(kScreenHeight, outHeight);
  scaler.wideRows.assign(static_cast<size_t>(outWidth) * 2, 0);
}

namespace {

// 5-6-5 to opaque 8-8-8 in the given order, the top bits of each channel
// repeated into its low ones so that full intensity stays 255. A table: one
// load a pixel. The mixing below works on each byte alike, whatever it holds.
std::vector<uint32_t> makeExpansionTable(SharpScaleOrder order) {
  std::vector<uint32_t> t(65536);
  for (uint32_t p = 0; p < 65536; ++p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    const uint32_t red = r << 3 | r >> 2, green = g << 2 | g >> 4, blue = b << 3 | b >> 2;
    // Bytes R, G, B, A in memory are the little-endian word 0xAABBGGRR.
    t[p] = order == SharpScaleOrder::kArgbWords ? 0xFF000000u | red << 16 | green << 8 | blue
                                                : 0xFF000000u | blue << 16 | green << 8 | red;
  }
  return t;
}

const uint32_t* expansionTable(SharpScaleOrder order) {
  if (order == SharpScaleOrder::kArgbWords) {
    static const std::vector<uint32_t> argb = makeExpansionTable(order);
    return argb.data();
  }
  static const std::vector<uint32_t> rgba = makeExpansionTable(order);
  return rgba.data();
}

// Source row y scaled across, into whichever of the two slots holds the
// lower row (the one no longer needed).
const uint32_t* wideRow(SharpScaler& scaler, const uint16_t* pixels, int y) {
  const int width = scaler.outWidth;
  for (int slot = 0; slot < 2; ++slot) {
    if (scaler.wideRowOf[slot] == y) return &scaler.wideRows[static_cast<size_t>(slot) * width];
  }
  const int slot = scaler.wideRowOf[0] < scaler.wideRowOf[1] ? 0 : 1;
  scaler.wideRowOf[slot] = y;
  uint32_t* wide = &scaler.wideRows[static_cast<size_t>(slot) * width];
  const uint32_t* expand = expansionTable(scaler.order);
  const uint16_t* row = pixels + static_cast<size_t>(y) * kScreenWidth;
  uint32_t source[kScreenWidth];
  for (int x = 0; x < kScreenWidth; ++x) source[x] = expand[row[x]];
  const uint16_t* first = scaler.columns.first.data();
  const uint16_t* share = scaler.columns.share.data();
  for (int x = 0; x < width; ++x) {
    const uint32_t left = source[first[x]];
    wide[x] = share[x] == 256 ? left : mixSharpScalePixels(left, source[first[x] + 1], share[x]);
  }
  return wide;
}

}  // namespace

void sharpScale(SharpScaler& scaler, const uint16_t* pixels, uint32_t* out, int outPitch) {
  const int width = scaler.outWidth;
  scaler.wideRowOf[0] = scaler.wideRowOf[1] = -1;  // a new picture
  for (int y = 0; y < scaler.outHeight; ++y) {
    const int top = scaler.rows.first[y];
    const int share = scaler.rows.share[y];
    uint32_t* line = out + static_cast<size_t>(y) * outPitch;
    if (share == 256) {
      std::memcpy(line, wideRow(scaler, pixels, top),
                  static_cast<size_t>(width) * sizeof(uint32_t));
    } else {
      const uint32_t* upper = wideRow(scaler, pixels, top);
      mixSharpScaleRows(upper, wideRow(scaler, pixels, top + 1), share, line, width);
    }
  }
}
