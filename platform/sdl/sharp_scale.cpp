// Sharp scaling on the CPU: one pass across each source row, then one pass
// down that copies or mixes two of those wide rows.
#include "platform/sdl/sharp_scale.h"

#include <cstring>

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

void setUpSharpScaler(SharpScaler& scaler, int outWidth, int outHeight) {
  if (scaler.outWidth == outWidth && scaler.outHeight == outHeight) return;
  scaler.outWidth = outWidth;
  scaler.outHeight = outHeight;
  scaler.columns = makeSharpScaleAxis(kScreenWidth, outWidth);
  scaler.rows = makeSharpScaleAxis(kScreenHeight, outHeight);
  scaler.wideRows.assign(static_cast<size_t>(outWidth) * kScreenHeight, Bgrx{});
}

namespace {

// 5-6-5 to 8 bits a channel, the top bits repeated into the low ones so that
// full intensity stays 255.
Bgrx expand(uint16_t pixel) {
  const int r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
  return Bgrx{static_cast<uint8_t>(b << 3 | b >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
              static_cast<uint8_t>(r << 3 | r >> 2), 0};
}

// out = (a * share + b * (256 - share)) / 256 per byte; a plain loop over
// bytes, which the compiler turns into 16-bit vector multiplies.
void mixBytes(const uint8_t* a, const uint8_t* b, int share, uint8_t* out, int count) {
  const int rest = 256 - share;
  for (int i = 0; i < count; ++i) {
    out[i] = static_cast<uint8_t>((a[i] * share + b[i] * rest + 128) >> 8);
  }
}

}  // namespace

void sharpScale(SharpScaler& scaler, const uint16_t* pixels, uint8_t* out, int outPitch) {
  const int width = scaler.outWidth;
  const size_t wideBytes = static_cast<size_t>(width) * sizeof(Bgrx);
  const uint16_t* first = scaler.columns.first.data();
  const uint16_t* share = scaler.columns.share.data();
  Bgrx source[kScreenWidth + 1];
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* row = pixels + static_cast<size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) source[x] = expand(row[x]);
    source[kScreenWidth] = source[kScreenWidth - 1];  // read at share 256 only
    Bgrx* wide = &scaler.wideRows[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      const Bgrx a = source[first[x]];
      const int s = share[x];
      if (s == 256) {
        wide[x] = a;
        continue;
      }
      const Bgrx b = source[first[x] + 1];
      const int r = 256 - s;
      wide[x] = Bgrx{static_cast<uint8_t>((a.b * s + b.b * r + 128) >> 8),
                     static_cast<uint8_t>((a.g * s + b.g * r + 128) >> 8),
                     static_cast<uint8_t>((a.r * s + b.r * r + 128) >> 8), 0};
    }
  }
  for (int y = 0; y < scaler.outHeight; ++y) {
    const int top = scaler.rows.first[y];
    const int s = scaler.rows.share[y];
    const uint8_t* a =
        reinterpret_cast<const uint8_t*>(&scaler.wideRows[static_cast<size_t>(top) * width]);
    uint8_t* line = out + static_cast<size_t>(y) * outPitch;
    if (s == 256) {
      std::memcpy(line, a, wideBytes);
    } else {
      mixBytes(a, a + wideBytes, s, line, static_cast<int>(wideBytes));
    }
  }
}
