// The CPU's sharp scaling: the tables give every source pixel the same
// share of the screen, and the scaled picture matches a float reference that
// takes each output pixel's light from the source areas it covers, in the
// desktop's pixel words and in a canvas's bytes.
#include "platform/core/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace {

struct Size {
  int source;
  int out;
};
// Whole scales, the fractions of common screens, and an awkward one.
constexpr Size kSizes[] = {{800, 800},  {800, 1600}, {600, 1200}, {800, 1440}, {600, 1080},
                           {800, 1920}, {600, 1440}, {800, 960},  {600, 720},  {800, 1067}};

TEST(SharpScaleTest, EverySourcePixelGetsTheSameShare) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.source << " -> " << size.out);
    const SharpScaleAxis axis = makeSharpScaleAxis(size.source, size.out);
    ASSERT_EQ(axis.first.size(), static_cast<size_t>(size.out));
    std::vector<int> covered(size.source, 0);
    int mixed = 0;
    for (int o = 0; o < size.out; ++o) {
      if (o > 0) {
        EXPECT_GE(axis.first[o], axis.first[o - 1]);
      }
      covered[axis.first[o]] += axis.share[o];
      if (axis.share[o] < 256) {
        ++mixed;
        ASSERT_LT(axis.first[o] + 1, size.source);
        covered[axis.first[o] + 1] += 256 - axis.share[o];
      }
    }
    // In 1/256 of an output pixel: out / source pixels each, give or take the
    // rounding of the two edges it shares with its neighbours.
    const double expected = 256.0 * size.out / size.source;
    for (int i = 0; i < size.source; ++i) EXPECT_NEAR(covered[i], expected, 1.0) << i;
    // Only edges mix, at most one output pixel each; none at a whole scale.
    EXPECT_LE(mixed, size.source - 1);
    if (size.out % size.source == 0) {
      EXPECT_EQ(mixed, 0);
    }
  }
}

// The light of output pixel o along one axis that falls on source pixel i.
double overlap(int o, int i, int source, int out) {
  const double begin = static_cast<double>(o) * source / out, end = begin + double(source) / out;
  const double lit = std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
  return std::max(lit, 0.0) * out / source;
}

TEST(SharpScaleTest, MatchesAnAreaWeightedReference) {
  std::vector<uint16_t> picture(kScreenWidth * kScreenHeight);
  srand(7);
  for (uint16_t& pixel : picture) pixel = static_cast<uint16_t>(rand());
  // Byte c of an output pixel (as a little-endian word): blue, green, red for
  // the desktop's words, red, green, blue for a canvas's bytes.
  SharpScaleOrder order = SharpScaleOrder::kArgbWords;
  auto channel = [&](int x, int y, int c) {
    const uint16_t p = picture[y * kScreenWidth + x];
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    const int red = r << 3 | r >> 2, green = g << 2 | g >> 4, blue = b << 3 | b >> 2;
    if (order == SharpScaleOrder::kRgbaBytes) return c == 0 ? red : c == 1 ? green : blue;
    return c == 0 ? blue : c == 1 ? green : red;
  };
  // The largest difference from the reference, in steps of 255: each pass
  // rounds its shares to 1/256 and its result to a step. At 1.28 (1024x768)
  // nearly every pixel is mixed across and down, and the two roundings may
  // add up to two steps.
  struct Screen {
    int width;
    int height;
    SharpScaleOrder order;
    int worst;
  };
  const Screen screens[] = {
      {1600, 1200, SharpScaleOrder::kArgbWords, 1}, {1440, 1080, SharpScaleOrder::kArgbWords, 1},
      {1920, 1440, SharpScaleOrder::kArgbWords, 1}, {1067, 800, SharpScaleOrder::kArgbWords, 1},
      {1440, 1080, SharpScaleOrder::kRgbaBytes, 1}, {1024, 768, SharpScaleOrder::kRgbaBytes, 2}};
  for (const Screen& screen : screens) {
    const int width = screen.width, height = screen.height;
    order = screen.order;
    SCOPED_TRACE(testing::Message()
                 << width << "x" << height << " order " << static_cast<int>(order));
    SharpScaler scaler;
    setUpSharpScaler(scaler, width, height, order);
    // Sentinel bytes after each row's picture check that nothing is written
    // past the width the caller gave.
    const int pitch = width + 4;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xA5A5A5A5u);
    sharpScale(scaler, picture.data(), out.data(), pitch);
    int worst = 0, sentinelsHit = 0;
    for (int y = 0; y < height; y += 7) {
      const int top = y * kScreenHeight / height;
      for (int x = 0; x < width; ++x) {
        const int left = x * kScreenWidth / width;
        for (int c = 0; c < 3; ++c) {
          double light = 0;
          for (int i = top; i <= std::min(top + 1, kScreenHeight - 1); ++i) {
            for (int j = left; j <= std::min(left + 1, kScreenWidth - 1); ++j) {
              light += overlap(y, i, kScreenHeight, height) * overlap(x, j, kScreenWidth, width) *
                       channel(j, i, c);
            }
          }
          const int got = out[static_cast<size_t>(y) * pitch + x] >> (8 * c) & 255;
          worst = std::max(worst, static_cast<int>(std::lround(std::abs(got - light))));
        }
      }
      for (int k = width; k < pitch; ++k) sentinelsHit += out[size_t(y) * pitch + k] != 0xA5A5A5A5u;
    }
    EXPECT_LE(worst, screen.worst);
    EXPECT_EQ(out[0] >> 24, 255u);  // opaque
    EXPECT_EQ(sentinelsHit, 0);
  }
}

}  // namespace
