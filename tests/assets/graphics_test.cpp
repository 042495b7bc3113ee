// The sprite sheet and font strip as the build generates them, the rules their
// generators enforce, and the packs that carry them to the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets.h"
#include "pack/block_format.h"
#include "tools/assetgen/lib/bmp.h"
#include "tools/assetgen/lib/image.h"

namespace fs = std::filesystem;
using namespace zorvex::assetgen;

namespace {

// The directories come from compile-time definitions: the generated assets, the game directory
// that holds the packs, and the text sources that the generators read.
const std::string kAssetDir = ZORVEX_ASSET_DIR;
const std::string kGameDir = ZORVEX_GAME_DIR;
const std::string kSourceDir = ZORVEX_ASSET_SOURCE_DIR;

// A failed read records a non-fatal failure with the tool's message and returns what was read, so
// the calling test goes on to its own checks.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(path, &bytes, &error)) << error;
  return bytes;
}

// A decode failure is reported with the path and the decoder's message, and the test goes on with
// the returned image.
Image loadBmp(const std::string& path) {
  Image image;
  std::string error;
  EXPECT_TRUE(decodeBmp24(readBytes(path), &image, &error)) << path << ": " << error;
  return image;
}

// Little-endian read. The top byte is cast before its shift by 24 so that a byte of 128 or more
// cannot reach the sign bit of int. For example, 54 0 0 0 reads as 54.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Standard error is discarded because several tests expect a tool to fail. Only a zero or nonzero
// result is ever compared.
int run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str());
}

// A fresh directory per test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep concurrent tests and processes apart, and the remove_all
    // clears anything left by an earlier run that crashed.
    dir_ = fs::temp_directory_path() /
           ("zorvex_assets_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Returns the full path, so callers can pass it straight to a tool.
  std::string write(const std::string& name, const std::string& text) const {
    std::string error;
    EXPECT_TRUE(writeFileBytes(path(name), {text.begin(), text.end()}, &error)) << error;
    return path(name);
  }
  fs::path dir_;
};

// The rectangle must lie inside the image. Pixels are counted through the game's 565 transparency
// test, not by exact black.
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
  // The sheet only has to be at least as wide as its cuts need, while the font must be exactly one
  // glyph cell per glyph wide; the decoded width is checked after the loop.
  for (const Case& c : {Case{"grafik.bmp", SpriteSheetWidth(), kSpriteSize},
                        Case{"font.bmp", kGlyphCount * kGlyphSize, kGlyphSize}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = readBytes(kAssetDir + "/" + c.file);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The size field at offset 2 must equal the real file length.
    EXPECT_EQ(le32(bytes, 2), bytes.size());
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);  // bits per pixel
    EXPECT_EQ(le32(bytes, 30), 0u);             // no compression
    const int width = static_cast<int>(le32(bytes, 18));
    EXPECT_GE(width, c.minWidth);
    EXPECT_EQ(static_cast<int>(le32(bytes, 22)), c.height);
    // Rows are padded to whole 4-byte words. For example, width 3 gives 9 bytes, padded to 12.
    const size_t stride = (width * 3 + 3) / 4 * 4;
    // The pixel-data offset stored at byte 10, plus height padded rows, must end exactly at the
    // end of the file.
    EXPECT_EQ(bytes.size(), le32(bytes, 10) + stride * c.height);
  }
  EXPECT_EQ(loadBmp(kAssetDir + "/font.bmp").width, kGlyphCount * kGlyphSize);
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

  // Dropping a single trailing byte must make the decoder refuse the data.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(decodeBmp24(cut, &back, &error));
}

// True when sheet column x lies in the cut of another sprite than `cut`.
bool SharedColumn(const SpriteCut& cut, int x) {
  // Each cut covers the half-open column range from other.x up to other.x + kSpriteSize.
  for (const SpriteCut& other : kSpriteCuts) {
    if (other.number != cut.number && x >= other.x && x < other.x + kSpriteSize) return true;
  }
  return false;
}

// Every image of the sheet's source, as name -> "width height x y".
std::map<std::string, std::string> SourceImages() {
  // Only lines whose first word is "image" count. The rest after the name is kept verbatim, so its
  // spacing must match the string built in the test. A repeated name keeps its last line.
  std::ifstream source(kSourceDir + "/sprites.txt");
  std::map<std::string, std::string> images;
  std::string line;
  while (std::getline(source, line)) {
    std::istringstream words(line);
    std::string keyword, name, place;
    if (!(words >> keyword >> name) || keyword != "image") continue;
    std::getline(words >> std::ws, place);
    images[name] = place;
  }
  return images;
}

TEST(SpriteSheet, SourceImagesSitWhereTheGameCutsThem) {
  std::map<std::string, std::string> images = SourceImages();
  ASSERT_FALSE(images.empty());
  for (const SpriteCut& cut : kSpriteCuts) {
    SCOPED_TRACE(cut.image);
    const std::string size = std::to_string(kSpriteSize);
    // operator[] inserts an empty string for an image that is not in the source, so a missing
    // image fails this comparison instead of being skipped.
    EXPECT_EQ(images[cut.image], size + " " + size + " " + std::to_string(cut.x) + " 0");
    images.erase(cut.image);
  }
  // An image the game never cuts is dead weight or a forgotten cut.
  EXPECT_TRUE(images.empty()) << images.begin()->first << " is not cut by the game";
}

TEST(SpriteSheet, EveryCutShowsOnlyItsOwnImage) {
  const Image sheet = loadBmp(kAssetDir + "/grafik.bmp");
  ASSERT_GE(sheet.width, SpriteSheetWidth());
  // Raw RGB bytes of each cut. If the set ends with as many entries as there are cuts, no two
  // sprites are pixel-identical.
  std::set<std::vector<uint8_t>> distinct;
  for (const SpriteCut& cut : kSpriteCuts) {
    SCOPED_TRACE("sprite " + std::to_string(cut.number));
    // A real picture, not a speck.
    EXPECT_GE(opaqueCount(sheet, cut.x, 0, kSpriteSize, kSpriteSize), 60);
    // Columns that also lie in a neighbour's cut must stay black.
    for (int x = cut.x; x < cut.x + kSpriteSize; ++x) {
      if (SharedColumn(cut, x)) {
        EXPECT_EQ(opaqueCount(sheet, x, 0, 1, kSpriteSize), 0) << "shared column " << x;
      }
    }
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSpriteSize; ++y) {
      for (int x = 0; x < kSpriteSize; ++x) {
        const Rgb c = sheet.at(cut.x + x, y);
        pixels.insert(pixels.end(), {c.r, c.g, c.b});
      }
    }
    distinct.insert(pixels);
  }
  EXPECT_EQ(distinct.size(), kSpriteCuts.size());
}

// The game shrinks text to 12x12 by taking the nearest pixel; every glyph
// must keep a shape of its own there.
std::vector<bool> shrunkShape(const Image& font, int glyph) {
  // Each target pixel samples the source at (x*16+8)/12, the source pixel under its centre. For
  // example, x=0 reads 0, x=6 reads 8 and x=11 reads 15.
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
  ASSERT_EQ(font.width, kGlyphCount * kGlyphSize);
  ASSERT_EQ(font.height, kGlyphSize);
  std::set<std::vector<bool>> shapes;
  for (int i = 0; i < kGlyphCount; ++i) {
    SCOPED_TRACE("glyph " + std::to_string(kFirstGlyph + i));
    // More than 8 opaque pixels in the full 16x16 cell.
    EXPECT_GT(opaqueCount(font, i * 16, 0, 16, 16), 8);
    const std::vector<bool> shape = shrunkShape(font, i);
    EXPECT_NE(std::count(shape.begin(), shape.end(), true), 0);
    shapes.insert(shape);
  }
  // Equal counts mean no two glyphs collapse to the same 12x12 shape.
  EXPECT_EQ(shapes.size(), static_cast<size_t>(kGlyphCount));
}

TEST(FontStrip, BarGlyphHasNoGapWhenStretched) {
  // "I" stretched to 140 pixels makes the title bars and the energy gauge:
  // no row may be empty, or the bar shows a break, and between its rounded
  // ends every row must cover the same columns, or its edges wobble.
  const Image font = loadBmp(kAssetDir + "/font.bmp");
  // The strip starts at kFirstGlyph, so the cell of 'I' sits at its code minus that, times the
  // cell width.
  const int cell = ('I' - kFirstGlyph) * kGlyphSize;
  // Gives the first and last opaque column of row y, or {-1, -1} for an empty row. Gaps between
  // the two are not seen.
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
    // Rows 2 to 13 must match the middle span exactly; the outer two rows at each end only need to
    // be non-empty.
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
  // Each tool runs twice into separate files. Equal outputs show the tool gives the same bytes
  // each time, and a match with the asset directory shows the build's file comes from these same
  // sources.
  for (const Case& c :
       {Case{GEN_SPRITES, "sprites.txt", "grafik.bmp"}, Case{GEN_FONT, "font.txt", "font.bmp"}}) {
    SCOPED_TRACE(c.output);
    const std::string src = kSourceDir + "/" + c.source;
    for (const char* name : {"a.bmp", "b.bmp"}) {
      // Paths are single-quoted for the shell, so they must not contain a single quote.
      ASSERT_EQ(run(std::string(c.tool) + " '" + src + "' '" + path(name) + "'"), 0);
    }
    EXPECT_EQ(readBytes(path("a.bmp")), readBytes(path("b.bmp")));
    EXPECT_EQ(readBytes(path("a.bmp")), readBytes(kAssetDir + "/" + c.output));
  }
}

TEST_F(Generators, PlaceImagesAndRefuseBrokenSources) {
  // A sheet 8 wide and 2 high with two colour characters. Image a puts x at columns 2 and 3 of row
  // 1, which is what the pixel checks below read.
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
  // Only a nonzero exit is required, not a particular message, so a tool that fails for another
  // reason also passes.
  const Case broken[] = {
      {"image colours a column of its neighbour's cut", GEN_SPRITES, sheet + imageA + overlapping},
      {"pixel without a colour", GEN_SPRITES, "sheet 8 2\ncolour . 0 0 0\n" + imageA},
      {"row of the wrong width", GEN_SPRITES, sheet + "image a 4 2 0 0\n...\n....\n"},
      {"image outside the sheet", GEN_SPRITES, sheet + "image a 4 2 6 0\n....\n....\n"},
      {"missing rows", GEN_SPRITES, sheet + "image a 4 2 0 0\n....\n"},
      {"font without most glyphs", GEN_FONT, style + "image 0 7 7 mask\n" + fullMask},
      {"see-through outline", GEN_FONT, "gradient 255 255 0 255 0 0\noutline 7 3 7\n"},
  };
  // Every call overwrites the same source.txt and out.bmp.
  auto generate = [&](const char* tool, const std::string& source) {
    const std::string src = write("source.txt", source);
    return run(std::string(tool) + " '" + src + "' '" + path("out.bmp") + "'");
  };

  // The valid source must succeed first, so the failures that follow come from the broken lines
  // and not from the base text.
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
    // Extraction must give back the generated file byte for byte.
    ASSERT_EQ(run(std::string(ZPACK) + " extract '" + pack + "' '" + path(c.file) + "'"), 0);
    const std::vector<uint8_t> data = readBytes(original);
    EXPECT_EQ(readBytes(path(c.file)), data);

    // One member holding the whole file, compressed when that is smaller.
    const std::vector<uint8_t> packed = readBytes(pack);
    // Header plus stored size must fill the pack exactly, which leaves room for one member only;
    // the size limit allows no more than the raw bytes plus the header.
    ASSERT_GE(packed.size(), kMemberHeaderSize);
    const MemberHeader member = parseMemberHeader(packed.data());
    EXPECT_EQ(member.unpackedSize, data.size());
    EXPECT_EQ(kMemberHeaderSize + member.storedSize, packed.size());
    EXPECT_LE(packed.size(), kMemberHeaderSize + data.size());
    ++checked;
  }
  // Any file may be skipped above, so at least two must actually have been checked.
  EXPECT_GE(checked, 2);
  // The pictures compress well; a stored member would mean the encoder gave up.
  EXPECT_LT(fs::file_size(kGameDir + "/2"), fs::file_size(kAssetDir + "/grafik.bmp") / 2);
  EXPECT_LT(fs::file_size(kGameDir + "/3"), fs::file_size(kAssetDir + "/font.bmp") / 2);
}

TEST(MusicMarker, IsAnEmptyFileBesideThePacks) {
  // Only the file's presence beside the packs and its zero length are checked.
  const std::string marker = kGameDir + "/midas11.dll";
  ASSERT_TRUE(fs::exists(marker));
  EXPECT_EQ(fs::file_size(marker), 0u);
}

}  // namespace
