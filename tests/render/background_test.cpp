/*
 * Checks the starfield background in the back buffer. Each test resets the global game state,
 * clears the buffer to black through Frame, then compares pixels and star fields after
 * DrawBackground. It covers the band, the stars' leftward move, their wrap to the right edge, and
 * how they draw over the lines.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "render/background.h"

namespace {

// RGB565 values: blue 40 only; red 200 with blue 240; and 200 in every channel.
constexpr uint16_t kBand = (40 >> 3);
constexpr uint16_t kPurple = (200 >> 3) << 11 | (240 >> 3);
constexpr uint16_t kGrey = (200 >> 3) << 11 | (200 >> 2) << 5 | (200 >> 3);

uint16_t At(int x, int y) { return backBufferPixels()[y * kScreenWidth + x]; }

class BackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpPlatform();
    gameState = GameState{};  // every star at x 0, speed 0: wraps to 800, never seen
  }
  void TearDown() override { shutDownPlatform(); }

  void Frame() {
    fillBackBuffer(0, 0, 0);
    DrawBackground();
  }
  void SetStar(int i, int x, int y, int speed) {
    gameState.starX[i] = x;
    gameState.starY[i] = y;
    gameState.starSpeed[i] = speed;
  }
};

TEST_F(BackgroundTest, BandLinesAndBlackMargins) {
  Frame();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      uint16_t expected = 0;
      // Column 0 stays black on every row, lines included.
      if (x >= 1 && (y == 100 || y == 500)) {
        expected = kPurple;
      } else if (x >= 1 && y > 100 && y < 500) {
        expected = kBand;
      }
      ASSERT_EQ(At(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(BackgroundTest, StarsMoveThenWrapBeyondTheRightEdge) {
  struct Case {
    int x, speed;
    int xAfter;  // starX after one call
    bool shown;  // plotted in that frame
  };
  // A star whose moved x would fall below 10 is set to 800 and not plotted that frame: 10-1 gives
  // 9 and wraps, 17-7 gives 10 and stays.
  const Case cases[] = {
      {10, 1, 800, false}, {16, 7, 800, false}, {17, 7, 10, true}, {800, 7, 793, true},
      {300, 3, 297, true},
  };
  for (const Case& c : cases) {
    gameState = GameState{};
    SetStar(5, c.x, 250, c.speed);
    Frame();
    EXPECT_EQ(gameState.starX[5], c.xAfter) << "from " << c.x;
    // A star at 800 is off screen, so there is no pixel to check.
    if (c.xAfter < kScreenWidth) {
      EXPECT_EQ(At(c.xAfter, 250) == kGrey, c.shown) << "from " << c.x;
    }
    EXPECT_EQ(gameState.starY[5], 250);
    EXPECT_EQ(gameState.starSpeed[5], c.speed);
  }
}

TEST_F(BackgroundTest, WrappedStarReturnsAtTheRightEdgeNextFrame) {
  // The first frame wraps the star from 10 to 800, so nothing is drawn at 799 until the second
  // frame moves it there.
  SetStar(1, 10, 300, 1);
  Frame();
  EXPECT_EQ(At(799, 300), kBand);
  Frame();
  EXPECT_EQ(gameState.starX[1], 799);
  EXPECT_EQ(At(799, 300), kGrey);
}

TEST_F(BackgroundTest, StarsShowGreyOnTheBorderLinesAndShareAPixel) {
  SetStar(1, 51, 100, 1);
  SetStar(2, 61, 500, 1);
  SetStar(3, 71, 200, 1);
  SetStar(199, 71, 200, 1);
  Frame();
  // Each star moves one pixel left before it is plotted, and grey wins over the purple line.
  EXPECT_EQ(At(50, 100), kGrey);
  EXPECT_EQ(At(60, 500), kGrey);
  EXPECT_EQ(At(70, 200), kGrey);
  // Stars 3 and 199 both land on 70, and the pixel they started on keeps the band colour.
  EXPECT_EQ(At(71, 200), kBand);
  EXPECT_EQ(gameState.starX[0], 0);  // indices 0 and 200 are never touched
  EXPECT_EQ(gameState.starX[200], 0);
}

}  // namespace
