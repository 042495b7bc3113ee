// Two rows of the sharp scaler mixed in the browser. WebAssembly without its
// vector extension (which older browsers lack) has no byte vectors: two
// channels a multiply cost a third less there than the byte loop, with the
// same results.
#include "platform/core/sharp_scale.h"

void mixSharpScaleRows(const uint32_t* a, const uint32_t* b, int share, uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    out[i] = mixSharpScalePixels(a[i], b[i], static_cast<uint32_t>(share));
  }
}
