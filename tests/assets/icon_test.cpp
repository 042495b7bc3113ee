// Icons from sprite art: whole-number enlargement of the visible part, half
// steps with soft edges where that leaves the square too empty, block
// reduction below the art's size, black turned see-through; the Windows icon
// file and the generator's output.
#include "tools/assetgen/lib/icon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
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
  for (const Case c : {Case{4, 1}, Case{10, 2}, Case{16, 4}, Case{48, 12}}) {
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

TEST(Icon, DrawsHalfAStepLargerWithSoftEdgesWhereWholeStepsLeaveTheSquareEmpty) {
  // Two art pixels in a 3 px icon: 1x would fill two thirds, so they are
  // drawn 1.5x: enlarged 3x to 6x3 and halved to 3x2, the middle column
  // half of each, the bottom row cut by the art's edge half see-through.
  Image art(2, 1);
  art.set(0, 0, {200, 0, 0});
  art.set(1, 0, {0, 0, 200});
  const RgbaImage icon = makeIcon(art, 3);
  EXPECT_EQ(pixelAt(icon, 0, 0), (Rgba{200, 0, 0, 255}));
  EXPECT_EQ(pixelAt(icon, 1, 0), (Rgba{100, 0, 100, 255}));
  EXPECT_EQ(pixelAt(icon, 2, 0), (Rgba{0, 0, 200, 255}));
  EXPECT_EQ(pixelAt(icon, 0, 1), (Rgba{200, 0, 0, 128}));
  EXPECT_EQ(pixelAt(icon, 1, 1), (Rgba{100, 0, 100, 128}));
  EXPECT_EQ(pixelAt(icon, 0, 2), (Rgba{0, 0, 0, 0}));
}

Image shipArt() {
  ArtSource source;
  std::string error;
  Image ship;
  EXPECT_TRUE(loadArtSource(ZORVEX_ASSET_SOURCE_DIR "/sprites.txt", &source, &error)) << error;
  for (const ArtBlock& block : source.blocks) {
    if (block.name == "ship") {
      EXPECT_TRUE(renderBlock(block, &ship, &error)) << error;
    }
  }
  return ship;
}

// The rectangle of pixels that are not fully see-through.
Box iconBox(const RgbaImage& icon) {
  int left = icon.width, top = icon.height, right = -1, bottom = -1;
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      if (pixelAt(icon, x, y).a == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

TEST(Icon, TheShipFillsEverySizeAndKeepsItsArea) {
  const Image ship = shipArt();
  const Box box = visibleBox(ship);
  ASSERT_GT(box.width, 16);
  int drawn = 0;
  for (int y = 0; y < ship.height; ++y) {
    for (int x = 0; x < ship.width; ++x) drawn += !isTransparent565(ship.at(x, y));
  }
  // The art's scale at each size: whole numbers keep every pixel sharp (all
  // alpha 0 or 255); 48 px is drawn 1.5x rather than 1x, which would fill
  // only two thirds of its square.
  struct Case {
    int size;
    double scale;
  };
  for (const Case c : {Case{32, 1}, Case{48, 1.5}, Case{64, 2}, Case{128, 4}, Case{192, 6},
                       Case{256, 8}, Case{512, 16}}) {
    SCOPED_TRACE(c.size);
    const RgbaImage icon = makeIcon(ship, c.size);
    const Box filled = iconBox(icon);
    EXPECT_GE(filled.width * 100, c.size * 95);
    EXPECT_GE(filled.height * 100, c.size * 85);
    EXPECT_LE(filled.width, c.size);
    EXPECT_LE(filled.height, c.size);
    long alpha = 0;
    int partial = 0;
    for (int i = 3; i < c.size * c.size * 4; i += 4) {
      alpha += icon.rgba[i];
      partial += icon.rgba[i] != 0 && icon.rgba[i] != 255;
    }
    // Coverage is kept: each icon pixel's alpha is rounded by at most half a step.
    EXPECT_NEAR(alpha / 255.0, drawn * c.scale * c.scale, filled.width * filled.height / 510.0);
    EXPECT_EQ(partial > 0, c.scale != static_cast<int>(c.scale));
    EXPECT_EQ(pixelAt(icon, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(icon, c.size - 1, c.size - 1).a, 0);
  }
  const RgbaImage small = makeIcon(ship, 16);
  int opaque = 0;
  for (int i = 3; i < 16 * 16 * 4; i += 4) opaque += small.rgba[i] == 255;
  EXPECT_GT(opaque, drawn / 8);
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

const std::vector<uint8_t> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Checks an icon file's directory against the expected sizes: each entry
// inside the file, in order, without gaps or overlaps; 256 px as PNG, smaller
// ones as 32-bit bitmaps whose header, mask and colours agree with the image
// when one is given. Returns the entries' offsets.
std::vector<uint32_t> checkIcoDirectory(const std::vector<uint8_t>& ico,
                                        const std::vector<int>& sizes) {
  std::vector<uint32_t> offsets;
  EXPECT_GE(ico.size(), 6 + 16 * sizes.size());
  if (ico.size() < 6 + 16 * sizes.size()) return offsets;
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u);
  EXPECT_EQ(le16(ico, 4), sizes.size());
  uint32_t next = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const size_t e = 6 + 16 * i;
    const uint32_t side = sizes[i] == 256 ? 0 : sizes[i];
    EXPECT_EQ((std::array<uint32_t, 4>{ico[e], ico[e + 1], ico[e + 2], ico[e + 3]}),
              (std::array<uint32_t, 4>{side, side, 0, 0}));
    EXPECT_EQ(le16(ico, e + 4), 1u);
    EXPECT_EQ(le16(ico, e + 6), 32u);
    const uint32_t length = le32(ico, e + 8), offset = le32(ico, e + 12);
    EXPECT_EQ(offset, next);
    next = offset + length;
    offsets.push_back(offset);
    if (next > ico.size()) {
      ADD_FAILURE() << "entry runs past the end of the file";
      return offsets;
    }
    const std::vector<uint8_t> start(ico.begin() + offset, ico.begin() + offset + 8);
    if (sizes[i] == 256) {
      EXPECT_EQ(start, kPngSignature);
      continue;
    }
    const int w = sizes[i], maskStride = (w + 31) / 32 * 4;
    EXPECT_EQ(length, 40u + w * w * 4 + maskStride * w);
    EXPECT_EQ(le32(ico, offset), 40u);
    EXPECT_EQ(le32(ico, offset + 4), static_cast<uint32_t>(w));
    EXPECT_EQ(le32(ico, offset + 8), static_cast<uint32_t>(2 * w));
    EXPECT_EQ(le16(ico, offset + 14), 32u);
  }
  EXPECT_EQ(next, ico.size());
  return offsets;
}

TEST(Ico, BitmapEntriesHoldTheImageBottomUpWithItsMask) {
  // A 3x3 image: one red opaque pixel at the top left, one half see-through
  // blue pixel at the bottom right, the rest see-through.
  RgbaImage image{3, 3, std::vector<uint8_t>(3 * 3 * 4, 0)};
  const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 200, 128};
  std::copy(red.begin(), red.end(), image.rgba.begin());
  std::copy(blue.begin(), blue.end(), image.rgba.begin() + 8 * 4);
  std::vector<uint8_t> ico;
  std::string error;
  ASSERT_TRUE(encodeIco({image}, &ico, &error)) << error;
  const std::vector<uint32_t> offsets = checkIcoDirectory(ico, {3});
  ASSERT_EQ(offsets.size(), 1u);
  const size_t pixels = offsets[0] + 40, mask = pixels + 3 * 3 * 4;
  // Rows bottom-up in BGRA: the blue pixel is the third of the first row,
  // the red one the first of the last.
  EXPECT_EQ(std::vector<uint8_t>(ico.begin() + pixels + 8, ico.begin() + pixels + 12),
            (std::vector<uint8_t>{200, 0, 0, 128}));
  EXPECT_EQ(std::vector<uint8_t>(ico.begin() + pixels + 24, ico.begin() + pixels + 28),
            (std::vector<uint8_t>{0, 0, 255, 255}));
  // Mask rows bottom-up, four bytes each, the high bit first: set where
  // alpha is 0.
  EXPECT_EQ(std::vector<uint8_t>(ico.begin() + mask, ico.end()),
            (std::vector<uint8_t>{0xc0, 0, 0, 0, 0xe0, 0, 0, 0, 0x60, 0, 0, 0}));
}

TEST(Ico, RefusesWhatItCannotHold) {
  std::vector<uint8_t> ico;
  std::string error;
  EXPECT_FALSE(encodeIco({}, &ico, &error));
  EXPECT_FALSE(encodeIco({RgbaImage{4, 3, std::vector<uint8_t>(4 * 3 * 4)}}, &ico, &error));
  EXPECT_FALSE(encodeIco({RgbaImage{257, 257, std::vector<uint8_t>(257 * 257 * 4)}}, &ico, &error));
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(path, &bytes, &error)) << error;
  return bytes;
}

TEST(GenIcons, WritesEveryPngSizeAndTheWindowsIcon) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zorvex_icons_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(std::system((std::string(GEN_ICONS) + " " ZORVEX_ASSET_SOURCE_DIR "/sprites.txt " +
                         dir.string())
                            .c_str()),
            0);
  for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
    SCOPED_TRACE(size);
    // The PNG header: signature, then the IHDR chunk with big-endian width,
    // height, bit depth 8 and colour type 6 (RGBA).
    const std::vector<uint8_t> png = readBytes((dir / ("zorvex-" + std::to_string(size) + ".png")));
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8), kPngSignature);
    const auto be32 = [&](size_t at) {
      return static_cast<int>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    EXPECT_EQ((std::array{be32(16), be32(20), int{png[24]}, int{png[25]}}),
              (std::array{size, size, 8, 6}));
  }
  const std::vector<uint8_t> ico = readBytes(dir / "zorvex.ico");
  const std::vector<uint32_t> offsets = checkIcoDirectory(ico, {16, 32, 48, 256});
  // The 48 px entry is the soft-edged 1.5x ship: its alpha has more than the
  // two values of a whole-number scale.
  ASSERT_EQ(offsets.size(), 4u);
  std::set<uint8_t> alphas;
  for (int i = 0; i < 48 * 48; ++i) alphas.insert(ico[offsets[2] + 40 + i * 4 + 3]);
  EXPECT_GT(alphas.size(), 2u);
  fs::remove_all(dir);
}

}  // namespace
