// 2D drawing: the exact pixels of boxes, lines and single points, clipping at
// the screen edges, and the current colour.
#include <set>
#include <utility>

#include "screen_fixture.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the screen that is not black.
PixelSet drawnPixels() {
  PixelSet drawn;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (pixelAt(x, y) != 0) drawn.insert({x, y});
    }
  }
  return drawn;
}

constexpr Colour kWhite{255, 255, 255};

using DrawingTest = ScreenTest;

TEST_F(DrawingTest, BoxCoversExactlyItsRectangleClippedToTheScreen) {
  struct Case {
    int x, y, width, height;
    int left, top, right, bottom;  // expected, inclusive; right < left: nothing
  };
  const Case cases[] = {
      {1, 100, 799, 400, 1, 100, 799, 499},
      {10, 20, 1, 1, 10, 20, 10, 20},
      {-5, -3, 8, 6, 0, 0, 2, 2},
      {795, 595, 100, 100, 795, 595, 799, 599},
      {5, 5, 0, 4, 0, 0, -1, 0},
      {5, 5, 4, -1, 0, 0, -1, 0},
      {800, 0, 5, 5, 0, 0, -1, 0},
      {-2147483647, -2147483647, 2147483647, 2147483647, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    fillBackBuffer(0, 0, 0);
    drawBox(c.x, c.y, c.width, c.height, kWhite);
    PixelSet expected;
    for (int y = c.top; y <= c.bottom && c.right >= c.left; ++y) {
      for (int x = c.left; x <= c.right; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(drawnPixels(), expected);
  }
}

TEST_F(DrawingTest, LineIncludesBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expected;
  };
  const Case cases[] = {
      {3, 4, 3, 4, {{3, 4}}},
      {1, 100, 5, 100, {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}}},
      {5, 100, 1, 100, {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}}},
      {7, 2, 7, 5, {{7, 2}, {7, 3}, {7, 4}, {7, 5}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      // Shallow and steep: one pixel per step along the long axis.
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      // Partly off the screen: only the visible part is drawn.
      {-2, 5, 2, 5, {{0, 5}, {1, 5}, {2, 5}}},
      {797, 599, 803, 599, {{797, 599}, {798, 599}, {799, 599}}},
      {5, -10, 5, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    fillBackBuffer(0, 0, 0);
    drawLine(c.x1, c.y1, c.x2, c.y2, kWhite);
    EXPECT_EQ(drawnPixels(), c.expected);
  }
}

TEST_F(DrawingTest, LineWithFarEndPointsDrawsTheSamePixelsOnScreen) {
  // The visible part of a line must not depend on how far off screen it goes.
  drawLine(-1000000, 300, 1000000, 300, kWhite);
  PixelSet expected;
  for (int x = 0; x < kScreenWidth; ++x) expected.insert({x, 300});
  EXPECT_EQ(drawnPixels(), expected);

  fillBackBuffer(0, 0, 0);
  drawLine(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, kWhite);
  const PixelSet diagonal = drawnPixels();
  EXPECT_EQ(diagonal.size(), 600u);
  for (const auto& [x, y] : diagonal) EXPECT_EQ(x, y);
}

TEST_F(DrawingTest, ColourStaysCurrentAndPixelsOutsideAreIgnored) {
  drawBox(0, 0, 1, 1, Colour{255, 0, 0});
  plotPixel(10, 10);
  EXPECT_EQ(pixelAt(10, 10), rgb565(31, 0, 0));
  drawLine(0, 1, 0, 1, Colour{0, 255, 0});
  plotPixel(11, 10);
  EXPECT_EQ(pixelAt(11, 10), rgb565(0, 63, 0));

  // Each channel keeps its top bits; the star grey of the background.
  setDrawingColour(200, 200, 200);
  plotPixel(12, 10);
  EXPECT_EQ(pixelAt(12, 10), rgb565(25, 50, 25));

  const std::vector<uint16_t> before(backBufferPixels(),
                                     backBufferPixels() + kScreenWidth * kScreenHeight);
  for (auto [x, y] :
       {std::pair{-1, 0}, {800, 0}, {0, -1}, {0, 600}, {-2147483647 - 1, 2147483647}}) {
    plotPixel(x, y);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), backBufferPixels()));
}

TEST_F(DrawingTest, FillBackBufferUsesTheScreenFormat) {
  fillBackBuffer(0, 0, 40);
  EXPECT_EQ(pixelAt(0, 0), rgb565(0, 0, 5));
  EXPECT_EQ(pixelAt(799, 599), rgb565(0, 0, 5));
  fillBackBuffer(7, 3, 7);  // below one step of every channel: black, 0
  EXPECT_EQ(pixelAt(400, 300), 0);
}

}  // namespace
