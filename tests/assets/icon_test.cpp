// Desktop icons from sprite art: whole-number enlargement of the visible part,
// block reduction below the art's size, black turned see-through.
#include "tools/assetgen/lib/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tools/assetgen/lib/text_art.h"

using namespace zorvex::assetgen;

namespace {

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

Rgba pixelAt(const RgbaImage& icon, int x, int y) {
  const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A 32x32 art whose visible part is the 4x2 box at (10, 20); (11, 21) is black
// inside it, so it must stay see-through.
Image smallArt() {
  Image art(32, 32);
  const Rgb colours[2][4] = {{{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}},
                             {{10, 100, 40}, {0, 0, 0}, {250, 250, 10}, {30, 60, 90}}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) art.set(10 + x, 20 + y, colours[y][x]);
  }
  return art;
}

TEST(Icon, EnlargesTheVisiblePartByAWholeNumberCentredOnTransparency) {
  const Image art = smallArt();
  const Box box = visibleBox(art);
  ASSERT_EQ((std::array{box.x, box.y, box.width, box.height}), (std::array{10, 20, 4, 2}));
  struct Case {
    int size, scale;
  };
  for (const Case c : {Case{4, 1}, Case{11, 2}, Case{16, 4}, Case{48, 12}}) {
    SCOPED_TRACE(c.size);
    const RgbaImage icon = makeIcon(art, c.size);
    ASSERT_EQ(icon.width, c.size);
    ASSERT_EQ(icon.height, c.size);
    const int left = (c.size - 4 * c.scale) / 2, top = (c.size - 2 * c.scale) / 2;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const int ax = x - left, ay = y - top;
        Rgba expected{0, 0, 0, 0};
        if (ax >= 0 && ay >= 0 && ax < 4 * c.scale && ay < 2 * c.scale) {
          const Rgb a = art.at(10 + ax / c.scale, 20 + ay / c.scale);
          if (!isTransparent565(a)) expected = {a.r, a.g, a.b, 255};
        }
        ASSERT_EQ(pixelAt(icon, x, y), expected) << x << ", " << y;
      }
    }
  }
}

TEST(Icon, ReducesByWholeBlocksDrawingThoseAtLeastHalfDrawn) {
  // The 4x2 box into a 2x2 icon: two 2x2 blocks side by side, in the top row
  // (the icon's height is 1, centred at row 0).
  Image art(4, 2);
  art.set(0, 0, {100, 0, 0});  // left block: two of four drawn, mean colour
  art.set(1, 1, {200, 40, 0});
  art.set(3, 0, {0, 0, 250});  // right block: one of four drawn, left out
  const RgbaImage icon = makeIcon(art, 2);
  EXPECT_EQ(pixelAt(icon, 0, 0), (Rgba{150, 20, 0, 255}));
  EXPECT_EQ(pixelAt(icon, 1, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(icon, 0, 1), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(icon, 1, 1), (Rgba{0, 0, 0, 0}));
}

TEST(Icon, AllBlackArtGivesAFullyTransparentIcon) {
  const RgbaImage icon = makeIcon(Image(32, 32), 16);
  EXPECT_EQ(visibleBox(Image(32, 32)).width, 0);
  EXPECT_EQ(icon.rgba, std::vector<uint8_t>(16 * 16 * 4, 0));
}

TEST(Icon, TheShipIsEnlargedAsFarAsEachThemeSizeAllows) {
  ArtSource source;
  std::string error;
  ASSERT_TRUE(loadArtSource(ZORVEX_ASSET_SOURCE_DIR "/sprites.txt", &source, &error)) << error;
  Image ship;
  for (const ArtBlock& block : source.blocks) {
    if (block.name == "ship") {
      ASSERT_TRUE(renderBlock(block, &ship, &error)) << error;
    }
  }
  const Box box = visibleBox(ship);
  ASSERT_GT(box.width, 16);
  int drawn = 0;
  for (int y = 0; y < ship.height; ++y) {
    for (int x = 0; x < ship.width; ++x) drawn += !isTransparent565(ship.at(x, y));
  }
  for (int size : {32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const int scale = size / std::max(box.width, box.height);
    const RgbaImage icon = makeIcon(ship, size);
    int opaque = 0;
    for (int i = 3; i < size * size * 4; i += 4) opaque += icon.rgba[i] == 255;
    EXPECT_EQ(opaque, drawn * scale * scale);
    EXPECT_EQ(pixelAt(icon, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(icon, size - 1, size - 1).a, 0);
  }
  const RgbaImage small = makeIcon(ship, 16);
  int opaque = 0;
  for (int i = 3; i < 16 * 16 * 4; i += 4) opaque += small.rgba[i] == 255;
  EXPECT_GT(opaque, drawn / 8);
}

}  // namespace
