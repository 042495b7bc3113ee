// Two rows of the sharp scaler mixed byte by byte: a plain loop that the
// compiler turns into 16-bit vector multiplies (the desktop and Windows).
#include "platform/core/sharp_scale.h"

void mixSharpScaleRows(const uint32_t* a, const uint32_t* b, int share, uint32_t* out, int count) {
  const uint8_t* a8 = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* b8 = reinterpret_cast<const uint8_t*>(b);
  uint8_t* out8 = reinterpret_cast<uint8_t*>(out);
  const int rest = 256 - share;
  for (int i = 0; i < count * 4; ++i) {
    out8[i] = static_cast<uint8_t>((a8[i] * share + b8[i] * rest + 128) >> 8);
  }
}
