// The sprite sheet and font strip as the build generates them, the rules their
// generators enforce, and the packs that carry them to the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/lib/bmp.h"
#include "tools/assetgen/lib/image.h"

namespace fs = std::filesystem;
using namespace zorvex::assetgen;

namespace {

const std::string kAssetDir = ZORVEX_ASSET_DIR;
const std::string kGameDir = ZORVEX_GAME_DIR;
const std::string kSourceDir = ZORVEX_ASSET_SOURCE_DIR;

std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(path, &bytes, &error)) << error;
  return bytes;
}

Image loadBmp(const std::string& path) {
  Image image;
  std::string error;
  EXPECT_TRUE(decodeBmp24(readBytes(path), &image, &error)) << path << ": " << error;
  return image;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

int run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str());
}

// A fresh directory per test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("zorvex_assets_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::string error;
    EXPECT_TRUE(writeFileBytes(path(name), {text.begin(), text.end()}, &error)) << error;
    return path(name);
  }
  fs::path dir_;
};

int opaqueCount(const Image& image, int x0, int y0, int w, int h) {
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) count += !isTransparent565(image.at(x, y));
  }
  return count;
}

TEST(GeneratedBmp, HeadersDescribeUncompressed24BitImagesOfTheCutSizes) {
  struct Case {
    const char* file;
    int minWidth;
    int height;
  };
  for (const Case& c : {Case{"grafik.bmp", 222, 32}, Case{"font.bmp", 688, 16}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = readBytes(kAssetDir + "/" + c.file);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(le32(bytes, 2), bytes.size());
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);  // bits per pixel
    EXPECT_EQ(le32(bytes, 30), 0u);             // no compression
    const int width = static_cast<int>(le32(bytes, 18));
    EXPECT_GE(width, c.minWidth);
    EXPECT_EQ(static_cast<int>(le32(bytes, 22)), c.height);
    const size_t stride = (width * 3 + 3) / 4 * 4;
    EXPECT_EQ(bytes.size(), le32(bytes, 10) + stride * c.height);
  }
  EXPECT_EQ(loadBmp(kAssetDir + "/font.bmp").width, 688);
}

TEST(Bmp, RoundTripKeepsPixelsAndPadsRows) {
  Image image(3, 2);
  image.set(0, 0, {1, 2, 3});
  image.set(2, 0, {250, 128, 7});
  image.set(1, 1, {9, 200, 90});
  const std::vector<uint8_t> bytes = encodeBmp24(image);
  EXPECT_EQ(bytes.size(), 54u + 2 * 12);  // 9 bytes of pixels per row, padded to 12
  // The bottom row comes first: its middle pixel, as blue, green, red.
  EXPECT_EQ(bytes[54 + 3], 90);
  EXPECT_EQ(bytes[54 + 5], 9);
  Image back;
  std::string error;
  ASSERT_TRUE(decodeBmp24(bytes, &back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, image.rgb);

  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(decodeBmp24(cut, &back, &error));
}

// Where the game cuts each sprite, and which of its columns only it may
// colour; the others lie in a neighbour's cut as well.
struct SpriteCut {
  int number;
  int x;
  int firstOwn;  // columns of the cut, 0..31
  int lastOwn;
};
constexpr std::array<SpriteCut, 7> kCuts{{{1, 0, 0, 31},
                                          {6, 33, 0, 30},
                                          {10, 64, 1, 31},
                                          {4, 96, 0, 31},
                                          {7, 128, 0, 28},
                                          {8, 157, 3, 31},
                                          {9, 190, 0, 31}}};

TEST(SpriteSheet, EveryCutShowsOnlyItsOwnImage) {
  const Image sheet = loadBmp(kAssetDir + "/grafik.bmp");
  ASSERT_GE(sheet.width, 222);
  std::set<std::vector<uint8_t>> distinct;
  for (const SpriteCut& cut : kCuts) {
    SCOPED_TRACE("sprite " + std::to_string(cut.number));
    // A real picture, not a speck.
    EXPECT_GE(opaqueCount(sheet, cut.x, 0, 32, 32), 60);
    for (int col = 0; col < 32; ++col) {
      if (col < cut.firstOwn || col > cut.lastOwn) {
        EXPECT_EQ(opaqueCount(sheet, cut.x + col, 0, 1, 32), 0) << "shared column " << cut.x + col;
      }
    }
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const Rgb c = sheet.at(cut.x + x, y);
        pixels.insert(pixels.end(), {c.r, c.g, c.b});
      }
    }
    distinct.insert(pixels);
  }
  EXPECT_EQ(distinct.size(), kCuts.size());
}

// The game shrinks text to 12x12 by taking the nearest pixel; every glyph
// must keep a shape of its own there.
std::vector<bool> shrunkShape(const Image& font, int glyph) {
  std::vector<bool> shape;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      shape.push_back(
          !isTransparent565(font.at(glyph * 16 + (x * 16 + 8) / 12, (y * 16 + 8) / 12)));
    }
  }
  return shape;
}

TEST(FontStrip, EveryGlyphHasPixelsAndStaysDistinctAt12Pixels) {
  const Image font = loadBmp(kAssetDir + "/font.bmp");
  ASSERT_EQ(font.width, 688);
  ASSERT_EQ(font.height, 16);
  std::set<std::vector<bool>> shapes;
  for (int i = 0; i < 43; ++i) {
    SCOPED_TRACE("glyph " + std::to_string(48 + i));
    EXPECT_GT(opaqueCount(font, i * 16, 0, 16, 16), 8);
    const std::vector<bool> shape = shrunkShape(font, i);
    EXPECT_NE(std::count(shape.begin(), shape.end(), true), 0);
    shapes.insert(shape);
  }
  EXPECT_EQ(shapes.size(), 43u);
}

TEST(FontStrip, BarGlyphHasNoGapWhenStretched) {
  // "I" stretched to 140 pixels makes the title bars and the energy gauge:
  // no row may be empty, or the bar shows a break, and between its rounded
  // ends every row must cover the same columns, or its edges wobble.
  const Image font = loadBmp(kAssetDir + "/font.bmp");
  const int cell = ('I' - 48) * 16;
  auto span = [&](int y) {
    std::pair<int, int> s{-1, -1};
    for (int x = 0; x < 16; ++x) {
      if (isTransparent565(font.at(cell + x, y))) continue;
      if (s.first < 0) s.first = x;
      s.second = x;
    }
    return s;
  };
  const auto middle = span(8);
  EXPECT_GE(middle.second - middle.first + 1, 6);
  for (int y = 0; y < 16; ++y) {
    const auto row = span(y);
    EXPECT_GE(row.first, 0) << "row " << y;
    if (y >= 2 && y <= 13) {
      EXPECT_EQ(row, middle) << "row " << y;
    }
  }
}

using Generators = ScratchDir;

TEST_F(Generators, SameSourcesGiveTheSameBytes) {
  struct Case {
    const char* tool;
    const char* source;
    const char* output;
  };
  for (const Case& c :
       {Case{GEN_SPRITES, "sprites.txt", "grafik.bmp"}, Case{GEN_FONT, "font.txt", "font.bmp"}}) {
    SCOPED_TRACE(c.output);
    const std::string src = kSourceDir + "/" + c.source;
    for (const char* name : {"a.bmp", "b.bmp"}) {
      ASSERT_EQ(run(std::string(c.tool) + " '" + src + "' '" + path(name) + "'"), 0);
    }
    EXPECT_EQ(readBytes(path("a.bmp")), readBytes(path("b.bmp")));
    EXPECT_EQ(readBytes(path("a.bmp")), readBytes(kAssetDir + "/" + c.output));
  }
}

TEST_F(Generators, PlaceImagesAndRefuseBrokenSources) {
  const std::string sheet = "sheet 8 2\ncolour . 0 0 0\ncolour x 200 9 9\n";
  const std::string imageA = "image a 4 2 0 0\n....\n..xx\n";
  // A second image whose cut starts at column 3, where image a colours a pixel.
  const std::string overlapping = "image b 4 2 3 0\n....\n....\n";
  const std::string style = "gradient 255 255 0 255 0 0\noutline 40 10 80\n";
  std::string fullMask;
  for (int row = 0; row < 7; ++row) fullMask += "#######\n";
  struct Case {
    const char* what;
    const char* tool;
    std::string source;
  };
  const Case broken[] = {
      {"image colours a column of its neighbour's cut", GEN_SPRITES, sheet + imageA + overlapping},
      {"pixel without a colour", GEN_SPRITES, "sheet 8 2\ncolour . 0 0 0\n" + imageA},
      {"row of the wrong width", GEN_SPRITES, sheet + "image a 4 2 0 0\n...\n....\n"},
      {"image outside the sheet", GEN_SPRITES, sheet + "image a 4 2 6 0\n....\n....\n"},
      {"missing rows", GEN_SPRITES, sheet + "image a 4 2 0 0\n....\n"},
      {"font without most glyphs", GEN_FONT, style + "image 0 7 7 mask\n" + fullMask},
      {"see-through outline", GEN_FONT, "gradient 255 255 0 255 0 0\noutline 7 3 7\n"},
  };
  auto generate = [&](const char* tool, const std::string& source) {
    const std::string src = write("source.txt", source);
    return run(std::string(tool) + " '" + src + "' '" + path("out.bmp") + "'");
  };

  ASSERT_EQ(generate(GEN_SPRITES, sheet + imageA), 0);
  const Image placed = loadBmp(path("out.bmp"));
  ASSERT_EQ(placed.width, 8);
  EXPECT_EQ(placed.at(3, 1), (Rgb{200, 9, 9}));
  EXPECT_EQ(placed.at(3, 0), (Rgb{0, 0, 0}));
  for (const Case& c : broken) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(generate(c.tool, c.source), 0);
  }
}

using Packs = ScratchDir;

TEST_F(Packs, ExtractBackToTheGeneratedFiles) {
  struct Case {
    const char* pack;
    const char* file;
  };
  int checked = 0;
  for (const Case& c : {Case{"1", "game.mod"}, Case{"2", "grafik.bmp"}, Case{"3", "font.bmp"},
                        Case{"4", "s1.wav"}}) {
    SCOPED_TRACE(c.pack);
    const std::string original = kAssetDir + "/" + c.file;
    if (!fs::exists(original)) continue;  // the sound rules are not in this build
    const std::string pack = kGameDir + "/" + c.pack;
    ASSERT_TRUE(fs::exists(pack));
    ASSERT_EQ(run(std::string(ZPACK) + " extract '" + pack + "' '" + path(c.file) + "'"), 0);
    const std::vector<uint8_t> data = readBytes(original);
    EXPECT_EQ(readBytes(path(c.file)), data);

    // One member holding the whole file, compressed when that is smaller.
    const std::vector<uint8_t> packed = readBytes(pack);
    ASSERT_GE(packed.size(), 8u);
    EXPECT_EQ(le32(packed, 0), data.size());
    EXPECT_EQ(8 + le32(packed, 4), packed.size());
    EXPECT_LE(packed.size(), 8 + data.size());
    ++checked;
  }
  EXPECT_GE(checked, 2);
  // The pictures compress well; a stored member would mean the encoder gave up.
  EXPECT_LT(fs::file_size(kGameDir + "/2"), fs::file_size(kAssetDir + "/grafik.bmp") / 2);
  EXPECT_LT(fs::file_size(kGameDir + "/3"), fs::file_size(kAssetDir + "/font.bmp") / 2);
}

TEST(MusicMarker, IsAnEmptyFileBesideThePacks) {
  const std::string marker = kGameDir + "/midas11.dll";
  ASSERT_TRUE(fs::exists(marker));
  EXPECT_EQ(fs::file_size(marker), 0u);
}

}  // namespace
