/*
 * Checks DrawGlyphText against glyphs it builds itself. MakeSolidGlyphs gives each test character
 * a solid 16x16 sprite of its own colour, stored under its character code. SetUp then opens a 3D
 * sprite pass that stays open for the whole test and closes in TearDown. The tests read back lit
 * runs of columns to find where each cell lands, what size it has, and how it blends.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "render/glyph_text.h"

namespace {

// Packs 8-bit channels into RGB565 by dropping the low bits, the same way the expected colours
// below are built.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }
uint16_t At(int x, int y) { return backBufferPixels()[y * kScreenWidth + x]; }

// Solid 16x16 glyphs of distinct colours for the given characters.
void MakeSolidGlyphs(const char* characters) {
  // Shades start at 60 and rise by 30 per character, so S is 60, C 90, O 120, R 150, E 180, A 210
  // and B 240. The cast to uint8_t wraps ':' and 'I' round to 14 and 44.
  int shade = 60;
  for (const char* c = characters; *c; ++c, shade += 30) {
    fillBackBuffer(0, 0, 0);
    beginDrawing();
    drawBox(0, 0, 16, 16, Colour{static_cast<uint8_t>(shade), 255, 0});
    endDrawing();
    const int n = static_cast<unsigned char>(*c);
    // Each glyph is captured under its character code, so a character gets a glyph only if it
    // appears in the list given here.
    captureSprite(n, 0, 0, 16, 16, kTextureMode);
    sprite3DFromSprite(n, n);
  }
  // Clears the last glyph drawn so that tests start from a black buffer.
  fillBackBuffer(0, 0, 0);
}

// The columns of row y that are not black, as [first, last] runs.
std::vector<std::pair<int, int>> LitRuns(int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < kScreenWidth; ++x) {
    if (At(x, y) == 0) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.push_back({x, x});
    }
  }
  return runs;
}

class GlyphTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpPlatform();
    MakeSolidGlyphs("SCOREAB:I");
    // Every DrawGlyphText call in the tests needs this pass to be open.
    ASSERT_TRUE(beginSprite3DPass());
  }
  void TearDown() override {
    endSprite3DPass();
    shutDownPlatform();
  }
};

TEST_F(GlyphTextTest, FirstCellStartsOneGlyphWidthRightOfX) {
  // Cells 12 wide and 12 high, drawn fully opaque.
  DrawGlyphText("SCORE", 80, 102, 12, 12, 255);
  // Cells at 92, 104, 116, 128 and 140, abutting: one lit run 92..151, rows 102..113.
  EXPECT_EQ(LitRuns(102), (std::vector<std::pair<int, int>>{{92, 151}}));
  EXPECT_EQ(LitRuns(113), (std::vector<std::pair<int, int>>{{92, 151}}));
  EXPECT_TRUE(LitRuns(101).empty());
  EXPECT_TRUE(LitRuns(114).empty());
  // Each character shows its own glyph: S at 92..103, E at 140..151.
  EXPECT_EQ(At(92, 105), Rgb565(60, 255, 0));
  EXPECT_EQ(At(103, 105), Rgb565(60, 255, 0));
  EXPECT_EQ(At(140, 105), Rgb565(180, 255, 0));
  EXPECT_EQ(At(151, 105), Rgb565(180, 255, 0));
}

TEST_F(GlyphTextTest, CharacterWithoutGlyphLeavesItsCellEmpty) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> runs;  // lit columns of row 10, x = 0, 20x20 glyphs
  };
  // With x = 0 and 20-wide cells, the first character covers 20..39, the second 40..59 and the
  // third 60..79.
  const Case cases[] = {
      {"", {}},
      {"A-B", {{20, 39}, {60, 79}}},
      {"A B", {{20, 39}, {60, 79}}},
      {"A:B", {{20, 79}}},  // ':' is a glyph like any other
      {"a", {}},            // no lower case
  };
  for (const Case& c : cases) {
    fillBackBuffer(0, 0, 0);
    DrawGlyphText(c.text, 0, 0, 20, 20, 255);
    EXPECT_EQ(LitRuns(10), c.runs) << "text \"" << c.text << "\"";
  }
}

TEST_F(GlyphTextTest, BarsFollowTheirHeightAndVanishAtZeroOrBelow) {
  const int heights[] = {140, 1, 0, -5};
  for (int height : heights) {
    fillBackBuffer(0, 0, 0);
    // The top edge is 470 minus the height, so every lit bar ends on row 469. The cell starts at
    // 130 + 20 = 150.
    DrawGlyphText("I", 130, 470 - height, 20, height, 255);
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) lit += !LitRuns(y).empty();
    EXPECT_EQ(lit, height > 0 ? height : 0) << "height " << height;
    if (height > 0) {
      EXPECT_EQ(LitRuns(469), (std::vector<std::pair<int, int>>{{150, 169}}));
      EXPECT_TRUE(LitRuns(470).empty());
    }
  }
}

TEST_F(GlyphTextTest, SameGlyphAtTwoSizesInOneFrame) {
  // A 40x40 cell from x = 40 covers rows 0..39, and a 20x20 cell from x = 20 covers rows 100..119.
  DrawGlyphText("A", 0, 0, 40, 40, 255);
  DrawGlyphText("A", 0, 100, 20, 20, 255);
  EXPECT_EQ(LitRuns(39), (std::vector<std::pair<int, int>>{{40, 79}}));
  EXPECT_TRUE(LitRuns(40).empty());
  EXPECT_EQ(LitRuns(119), (std::vector<std::pair<int, int>>{{20, 39}}));
  EXPECT_TRUE(LitRuns(120).empty());
}

TEST_F(GlyphTextTest, AlphaBlendsOverWhatIsThere) {
  // A pure blue background: 248 in 8 bits is 31 in the 5-bit blue field.
  fillBackBuffer(0, 0, 248);
  DrawGlyphText("A", 0, 0, 16, 16, 255);
  DrawGlyphText("A", 100, 0, 16, 16, 125);
  const uint16_t opaque = At(20, 5);
  const uint16_t half = At(120, 5);
  EXPECT_EQ(opaque, Rgb565(210, 255, 0));  // "A" is the sixth solid glyph
  // About half glyph, half background in every channel.
  EXPECT_NEAR(half >> 11, (210 >> 3) * 125 / 255, 1);
  EXPECT_NEAR((half >> 5) & 63, 63 * 125 / 255, 1);
  // Blue comes only from the background here, weighted by 255 - 125 = 130.
  EXPECT_NEAR(half & 31, 31 * 130 / 255, 1);
}

}  // namespace
